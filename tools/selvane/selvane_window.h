// The shell of selvane: start-up, the start argument and its one dialog (102) with its events.
#pragma once

#include <string>
#include <vector>

#include "tools/selvane/selvane_engine.h"

namespace Selvane {

void Init_Selvane(Selvane_State& St);
// args: the command-line words after the program name.
void Get_Selvane_Argument(Selvane_State& St, const std::vector<std::string>& args);
void Show_Selvane_Settings(const Selvane_State& St);
void Read_Selvane_Dialog(Selvane_State& St);
// Shows dialog 102 and handles its events until Exit or a close request. False when the
// selection file given at start failed or a run stopped the program.
bool Selvane_Dialog(Selvane_State& St);
int Main_Selvane(const std::vector<std::string>& args);

}  // namespace Selvane
