// The viewer's main window: the command line, the menu commands of the file menu, mouse
// rotation and zoom of the view, and the event loop.
#pragma once

#include <string>
#include <vector>

#include "vistrel/scene.h"

namespace vistrel {

// The structure file named by the first argument: surrounding double quotes removed, ".vzm"
// appended unless the name holds ".vzm" or ".kxf" (in any case). Blank without arguments.
std::string Structure_File_Name(const std::vector<std::string>& args);

// Runs the viewer on state S until Exit or the window's close; returns the exit status.
int Main_Viewer(Vistrel_State& S, const std::vector<std::string>& args);
// The same on a state of its own, made for the run.
int Main_Viewer(const std::vector<std::string>& args);

}  // namespace vistrel
