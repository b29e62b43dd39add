// The block of log_status and the types it is made of, without the routines
// (declared in graviel/base/log_status.h).
#pragma once

#include <string>
#include <vector>

namespace platform {
struct Window;
}

namespace graviel {

struct Graviel_Job;

struct Status_Item {
  int width = 0;
  std::string text;
};

// The log window and the status bar's layout.
struct Log_Status_Block {
  int log_file_window = 0;  // handle of the log window; 0 until the first line
  int nb_status_in_status_bar = 0;
  std::vector<Status_Item> status_items;
};

// A window's place as fractions of the screen: its left and top edges, its width and height.
// The default serves the windows whose place nothing fixes.
struct Screen_Place {
  double left = 0.2, top = 0.05, width = 0.6, height = 0.35;
};

}  // namespace graviel
