// The data of dialogs/launches: the job's block and the types it is made of.
#pragma once

#include <string>
#include <vector>

#include "graviel2006/model/mouse_modes_types.h"

namespace graviel2006 {

// Outside programs and the editor window.
struct Launches_Block {
  std::string Explorer_Command = "nautilus";
  std::string Console_Command = "xterm";
  std::string Home_Page_Url, Download_Url;
  int TextEditorWindow = 0;
};

}  // namespace graviel2006
