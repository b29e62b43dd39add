// The block of batch_mode and the types it is made of, without the routines
// (declared in graviel/shell/batch_mode.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/backend.h"

namespace graviel {

struct Graviel_Job;

struct Batch_Mode_Block {
  // The command file being run and its line (0 before the first line, or at start-up).
  std::string batch_file;
  int batch_line = 0;
  // Set by a message with a warning or stop icon, a dialog or a file selector while unattended.
  bool batch_error = false;
};

}  // namespace graviel
