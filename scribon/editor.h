// The control-file editor: start-up, menus, status bar, message loop and the commands on the
// control file it holds in the refinement program's control data.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scribon/editor_state.h"

namespace scribon {

struct Scribon_State;

// Start-up and loop.
int Editor_Main(const std::vector<std::string>& args);  // returns the exit status
// The start-up before the loop, and the loop until exit.
void Start_Editor(Scribon_State& S, const std::vector<std::string>& args);
int Run_Editor_Loop(Scribon_State& S);
void Get_Command_Line_Code(Scribon_State& S, const std::vector<std::string>& args);
void Open_Main_Window(Scribon_State& S);
void Build_Tools_Menu(Scribon_State& S);
void Set_File_Menu_State(bool enabled);
void Set_Main_Buttons_State(bool enabled);
void Update_Status_Bar(Scribon_State& S);
void Show_About();
// Runs one menu command or main-dialog button; false when the command ends the program.
bool Menu_Command(int command);
void Push_Button(int button);
// Puts the editor back into its state before start-up (tests).
void Reset_Editor(Scribon_State& S);

// Control data.
void Control_Data_Defaults();
// The data of New (defaults, no file, no pattern, no phase) without its buttons and picture.
void New_Data_Set(Scribon_State& S);
void New_Control_File(Scribon_State& S);

// Files.
// The path before its last "." when that dot lies in the file's own name, after the last
// separator; the whole path when the name holds no dot.
std::string name_without_extension(const Scribon_State& S, const std::string& path);
// The path before its last separator; empty when it holds none.
std::string folder_of(const Scribon_State& S, const std::string& path);
void Open_Control_File(Scribon_State& S);
void Select_And_Open(Scribon_State& S);
void Reload_Control_File(Scribon_State& S);
// False when nothing was written (cancelled selector or a write error, which has been shown).
bool Save_Control_File(Scribon_State& S);
// The symmetry constraints applied again and the codes decoded, as before every save.
void Reapply_Symmetry_Constraints();
void Save_Control_File_As(Scribon_State& S);
void Close_Control_File(Scribon_State& S);
void External_Change_Check(Scribon_State& S);
void Update_View_Menu(const Scribon_State& S);
void View_Run_File(Scribon_State& S, const std::string& ext);
void View_Unsaved_Control_File(Scribon_State& S);
void Show_Structure_Picture(const Scribon_State& S);
void Print_File();

// The file stamp: size (-1 when missing), year, month, day, hour, minute, second (local time).
std::array<int, 7> File_Stamp(const std::string& path);
// True when the model differs from what was last read or saved.
bool Model_Changed(const Scribon_State& S);
void Reset_File_State(Scribon_State& S);
// Asks before edits not saved are dropped (Yes saves them, No drops them, Cancel keeps them);
// false when they are to be kept. Without edits nothing is asked.
bool Keep_Unsaved_Model(Scribon_State& S);

}  // namespace scribon
