// The data of dialogs/launches: the job's block and the types it is made of.
#pragma once

#include <string>
#include <vector>

#include "graviel2006/model/mouse_modes_types.h"

namespace graviel2006 {

// Outside programs and the editor window.
struct Launches_Block {
  std::string ExplorerCommand = "nautilus";
  std::string ConsoleCommand = "xterm";
  // The addresses of the suite's home page and download page (100 characters each), fixed at
  // start-up.
  std::string HomePageUrl, DownloadUrl;
  int TextEditorWindow = 0;
};

}  // namespace graviel2006
