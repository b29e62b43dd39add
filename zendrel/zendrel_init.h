// Start-up, settings, main window, status bar, file selection, About box and the event loop with
// its window, menu, mouse and dialog handlers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "zendrel/zendrel_param.h"

namespace zendrel {

// Menu, toolbar and dialog identifiers.
namespace Cmd {
inline constexpr int About = 40005, Help = 40006, Open = 40007, Export_PS = 40008, Export_EMF = 40009,
                     Close = 40010, Res_Circles_Dialog = 40012, I_Obs = 40013, I_Calc = 40014,
                     I_Diff = 40017, Open_Editor = 40018, Change_Cells = 40019, Change_Group = 40020,
                     Change_Dmin = 40021, List_Reflections = 40022, ED_Angles = 40023,
                     Dynamic_Cell = 40024, Limits_XYZ = 40025, Determine_Cell = 40027;
inline constexpr int View_B = 40101, View_C = 40102, View_User = 40103, Up = 40104, Observed = 40105,
                     Absences = 40106, Print = 40107, Help_Tool = 40108, Recip_Cell = 40109,
                     Down = 40110, Circles_Toggle = 40111, View_3D = 40112, Exit = 40113, View_A = 40114,
                     Edit_Input = 40115, Rot_Z = 40116, View_2D = 40117, Rot_XY = 40118, Zoom = 40119,
                     Translate = 40120, New_Centre = 40122;
}  // namespace Cmd
inline constexpr int Main_Menu = 30001, File_Toolbar = 30101, Toolbar_2D = 30102, Toolbar_3D = 30103;

// Where the settings are read (reading) or written.
std::string Settings_Path(Zendrel_State& S, bool reading);

void LOAD_SETTINGS_ZENDREL(Zendrel_State& S);
void LINE_ARGUMENTS(Zendrel_State& S, const std::vector<std::string>& args);
void MAIN_WINDOW(Zendrel_State& S);
void CREATE_STATUSBAR();
void WRITE_CELL_STATUSBAR(const KSX_Crystal_Metrics::Cell_Type& cell);
void WRITE_SPGR_STATUSBAR(const KSX_Crystallographic_Symmetry::SpaceGroup_Type& group);
void WRITE_HKL_STATUSBAR(const std::array<int, 3>& hkl);
// Blanks the three value parts of the status bar.
void Clear_Status_Values();
void SELECT_FILE(Zendrel_State& S);
void ABOUT();
void SAVE_SETTINGS_ZENDREL(Zendrel_State& S);

// The event loop and its handlers.
void GENERAL_PROC(Zendrel_State& S);
// The loop's set-up (state reset, messages, title screen, menu states); GENERAL_PROC runs it
// first.
void START_LOOP(Zendrel_State& S);
// One message of the loop; false when the loop ends.
bool HANDLE_MESSAGE(Zendrel_State& S, int type, int value, int window, double x, double y, int value2, int field);
void EVENTO_MENU(Zendrel_State& S, int id);
// The Open command after its file dialog: reads Input_File and enters the plane or lattice view.
void LOAD_JOB(Zendrel_State& S);
void EVENTO_MOUSEBUTDOWN(Zendrel_State& S, int button, int window, double x, double y);
void EVENTO_MOUSEBUTUP(Zendrel_State& S, int window);
void EVENTO_MOUSEMOVE(Zendrel_State& S, int window, double x, double y, int state);
void EVENTO_EXPOSE(Zendrel_State& S);
void EVENTO_RESIZE(Zendrel_State& S);
void EVENTO_PUSHBUTTON(Zendrel_State& S, int dialog, int button);
void EVENTO_FIELDCHANGED(Zendrel_State& S, int dialog, int field_left, int field_entered);
void REDO_PLOT_2D(Zendrel_State& S);
void REDO_PLOT_3D(Zendrel_State& S);

// Menu states of an identifier (menu item and toolbar button alike).
bool Item_Checked(Zendrel_State& S, int id);
bool Item_Enabled(Zendrel_State& S, int id);
void Set_Item_Checked(Zendrel_State& S, int id, bool on);

// Settings dialogs: -1 cancelled, 0 confirmed (VIEW_ZONE_AXIS also 1: no plane basis).
int DIALOG_CELL(Zendrel_State& S);
int DIALOG_SPACEGROUP(Zendrel_State& S);
int DIALOG_DMIN(Zendrel_State& S);
int DIALOG_LIMITS_XYZ(Zendrel_State& S);
int VIEW_ZONE_AXIS(Zendrel_State& S);
void DIALOG_RESOLUTION_CIRCLES(Zendrel_State& S);
void DIALOG_RECIP_CELLS(Zendrel_State& S);
void READ_DIALOG_RECIP_CELLS(Zendrel_State& S);
void DIALOG_DYNAMIC_CELL(Zendrel_State& S);
void DIALOG_ED_ANGLES(Zendrel_State& S);
void READ_DIALOG_ED_ANGLES(Zendrel_State& S);

// The whole program: settings, command line, window, loop, settings, on the run's state S.
int Main_Zendrel(Zendrel_State& S, const std::vector<std::string>& args);
// The same on a fresh state of its own.
int Main_Zendrel(const std::vector<std::string>& args);

}  // namespace zendrel
