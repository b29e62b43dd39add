// The main window of the windowed Fourier program: start-up, the menu commands, the menu states,
// the start screen and the exit questions.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace ombrel {

struct Ombrel_Job;

// Menu and toolbar commands of the main window.
namespace Cmd {
inline constexpr int File_Popup = 40001, Edit = 40011, Calculations = 40021, Help_Popup = 40023;
inline constexpr int New = 40025, Open = 40026, Save = 40027, Print_File = 40028, Exit = 40007;
inline constexpr int Title = 40010, Data_Files = 40017, Cell = 40013, Space_Group = 40014,
                     Atoms = 40009, List_Info = 40019, Procedure = 40015, Reflections = 40012,
                     Scan_Peaks = 40020;
inline constexpr int Fourier_Program = 40005, Output_Fourier = 40008, Plot = 40022;
inline constexpr int Help = 40029, About = 40016, Quit = 40024;
}  // namespace Cmd

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int About_Dialog = 113;

// Shows Status_Parts in the main window's status bar.
void Show_Status(Ombrel_Job& O);

// The program: start-up, then the event loop until the exit sequence ends it.
int Main_Ombrel(const std::vector<std::string>& args);
// Start-up steps without the event loop (the tests drive the loop themselves).
void Start_Ombrel(Ombrel_Job& O, const std::vector<std::string>& args);
// The event loop; returns after the exit sequence.
int Run_Ombrel_Loop(Ombrel_Job& O);
// One menu command; false when it ended the program.
bool Menu_Command(Ombrel_Job& O, int id);

void Read_Ombrel_Settings(Ombrel_Job& O);
void Draw_Start_Screen();
void Reset_Drawing_Area();
void Show_About();
// The help file's name for the present state, blank when suite_dir is blank and checked.
std::string Help_File_Name(Ombrel_Job& O, bool check_suite_dir = true);
void Show_Help(Ombrel_Job& O, bool check_suite_dir = true);
void Print_Fourier_File();
// File/Save: the job written to its input file.
void Save_Fourier_Input(Ombrel_Job& O);
void Save_Menu_States(Ombrel_Job& O);
void Restore_Menu_States(Ombrel_Job& O);
void Set_Menu_Item(int id, bool enabled);
bool Menu_Item_Enabled(int id);
// The status bar's date part: day-month-year with the numbers right-justified (" 5- 3-2026").
std::string Status_Date(int day, int month, int year);
// Runs the exit questions and writes the last folder.
void Exit_Sequence(Ombrel_Job& O);

}  // namespace ombrel

namespace ombrel {

inline constexpr int Wait_Dialog = 107;
// Runs fourier on the job's input file, waiting for it; fourier_ran on success, error_flag when
// it could not be started or ended in failure (said in a box).
void Run_Fourier(Ombrel_Job& O);
// Shows fourier's listing of the job in the listing window.
void View_Fourier_Output(Ombrel_Job& O);
// Names the job after the file in code: its folder, its names and its kind (error_flag when the
// file is missing or of an unknown kind).
void Name_Ombrel_File(Ombrel_Job& O);
// The start-up with a file named on the command line: clears error_flag and names the file.
void Open_Ombrel_File(Ombrel_Job& O);
// The Open command: a file chosen in the selector becomes the job.
void Load_Ombrel_Input(Ombrel_Job& O);

}  // namespace ombrel
