// The editor's settings file, the programs it starts and its output-option dialog.
#pragma once

#include <string>
#include <vector>

namespace scribon {

struct Scribon_State;

// Settings file scribon.set: read once at start-up (also the system flavour, the separator,
// the suite and help folders), written once at exit.
std::string Settings_File_Name(Scribon_State& S);
void Read_Settings(Scribon_State& S);
void Write_Settings(Scribon_State& S);
// The refinement program started when the settings name none.
std::string Default_Tavrel(const Scribon_State& S);

// Starts argv[0] with its arguments (never through a shell), in folder when it is not blank,
// waiting for its end when wait is true. A program that cannot be started is shown in the
// error box with the reason; false then.
bool Start_Program(const std::vector<std::string>& argv, bool wait, const std::string& folder = "");
// Tools > Tavrel: saves when needed, runs the refinement program on the control file and its
// data file, waits and offers to reload the control file it rewrote.
void Run_Tavrel(Scribon_State& S);

// The output-option dialog and its tabs ("F" fill, "S" store, "M" a field change). Loading
// fills it from the control data and leaves it selected, not shown.
void Edit_Output_Info(Scribon_State& S);
bool Load_Output_Dialog(Scribon_State& S);
void Output_General_Tab(Scribon_State& S, const std::string& mode);
void Output_Patterns_Tab(Scribon_State& S, const std::string& mode);
void Output_Phases_Tab(Scribon_State& S, const std::string& mode);

}  // namespace scribon
