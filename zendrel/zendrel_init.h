// Start-up, settings, main window, status bar, file selection, About box and the event loop with
// its window, menu, mouse and dialog handlers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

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
std::string Settings_Path(bool reading);

void LOAD_SETTINGS_ZENDREL();
void LINE_ARGUMENTS(const std::vector<std::string>& args);
void MAIN_WINDOW();
void CREATE_STATUSBAR();
void WRITE_CELL_STATUSBAR(const KSX_Crystal_Metrics::Cell_Type& cell);
void WRITE_SPGR_STATUSBAR(const KSX_Crystallographic_Symmetry::SpaceGroup_Type& group);
void WRITE_HKL_STATUSBAR(const std::array<int, 3>& hkl);
// Blanks the three value parts of the status bar.
void Clear_Status_Values();
void SELECT_FILE();
void ABOUT();
void SAVE_SETTINGS_ZENDREL();

// The event loop and its handlers.
void GENERAL_PROC();
// The loop's set-up (state reset, messages, title screen, menu states); GENERAL_PROC runs it
// first.
void START_LOOP();
// One message of the loop; false when the loop ends.
bool HANDLE_MESSAGE(int type, int value, int window, double x, double y, int value2, int field);
void EVENTO_MENU(int id);
// The Open command after its file dialog: reads Input_File and enters the plane or lattice view.
void LOAD_JOB();
void EVENTO_MOUSEBUTDOWN(int button, int window, double x, double y);
void EVENTO_MOUSEBUTUP(int window);
void EVENTO_MOUSEMOVE(int window, double x, double y, int state);
void EVENTO_EXPOSE();
void EVENTO_RESIZE();
void EVENTO_PUSHBUTTON(int dialog, int button);
void EVENTO_FIELDCHANGED(int dialog, int field_left, int field_entered);
void REDO_PLOT_2D();
void REDO_PLOT_3D();

// Menu states of an identifier (menu item and toolbar button alike).
bool Item_Checked(int id);
bool Item_Enabled(int id);
void Set_Item_Checked(int id, bool on);

// Settings dialogs: -1 cancelled, 0 confirmed (VIEW_ZONE_AXIS also 1: no plane basis).
int DIALOG_CELL();
int DIALOG_SPACEGROUP();
int DIALOG_DMIN();
int DIALOG_LIMITS_XYZ();
int VIEW_ZONE_AXIS();
void DIALOG_RESOLUTION_CIRCLES();
void DIALOG_RECIP_CELLS();
void READ_DIALOG_RECIP_CELLS();
void DIALOG_DYNAMIC_CELL();
void DIALOG_ED_ANGLES();
void READ_DIALOG_ED_ANGLES();

// The whole program: settings, command line, window, loop, settings.
int Main_Zendrel(const std::vector<std::string>& args);

}  // namespace zendrel
