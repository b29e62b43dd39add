// The shell of selvane: start-up, the start argument and its one dialog (102) with its events.
#pragma once

#include <string>
#include <vector>

namespace Selvane {

void Init_Selvane();
// args: the command-line words after the program name.
void Get_Selvane_Argument(const std::vector<std::string>& args);
void Show_Selvane_Settings();
void Read_Selvane_Dialog();
// Shows dialog 102 and handles its events until Exit or a close request. False when the
// selection file given at start failed or a run stopped the program.
bool Selvane_Dialog();
int Main_Selvane(const std::vector<std::string>& args);

}  // namespace Selvane
