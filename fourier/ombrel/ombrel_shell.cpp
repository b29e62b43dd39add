// Start-up, menu commands, menu states, the start screen and the exit questions of the main
// window.
#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_shell.h"

#include <ctime>

#include "fourier/ombrel/ombrel_input_dialog.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/core/menu_state.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace ombrel {

namespace {

// The items whose states Save_Menu_States keeps, in its order.
constexpr std::array<int, 5> Saved_Items = {Cmd::Edit, Cmd::Plot, Cmd::Save, Cmd::Print_File, Cmd::Fourier_Program};

// Searches depth first, testing an item before its submenu. The pointer leads into the caller's
// menu tree and is good only while that tree is unchanged; nullptr means the id is nowhere in it.
const platform::Menu_Item* find_item(const std::vector<platform::Menu_Item>& items, int id) {
  for (const platform::Menu_Item& m : items) {
    if (m.id == id) return &m;
    if (const platform::Menu_Item* sub = find_item(m.items, id)) return sub;
  }
  return nullptr;
}

// The answer is fetched through WInfoDialog, so no other dialog may come between the box and that
// call. Closing the box without Yes counts as No.
bool ask(const std::string& question) {
  pull_kit::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Question, 1, question, "Question");
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) == platform::Answer_Yes;
}

// The plot window for the loaded map. On Unix the start screen is drawn again when the main
// window comes back.
void show_map(Ombrel_Job& O) {
  Plot_Map_Window(O);
  if (O.Shell.os_kind == "UNIX") Draw_Start_Screen();
}

}  // namespace

void Show_Status(Ombrel_Job& O) {
  // Lets callers report status before the main window exists. Status bar parts count from 1,
  // Status_Parts from 0.
  if (platform::Windows.find(0) == platform::Windows.end()) return;
  for (std::size_t k = 0; k < O.Status_Parts.size(); ++k) platform::set_status_text(0, static_cast<int>(k + 1), O.Status_Parts[k]);
}

std::string Status_Date(int day, int month, int year) {
  return fixfmt::I(day, 2) + "-" + fixfmt::I(month, 2) + "-" + fixfmt::I(year, 4);
}

void Set_Menu_Item(int id, bool enabled) { pull_kit::WMenuSetState(id, 1, enabled ? 1 : 0); }

// An unknown id, or a main menu that is not loaded, counts as disabled.
bool Menu_Item_Enabled(int id) {
  auto menu = platform::Resources.menus.find(Main_Menu);
  if (menu == platform::Resources.menus.end()) return false;
  const platform::Menu_Item* m = find_item(menu->second.items, id);
  return m != nullptr && !m->greyed;
}

// Stores the states by position in Saved_Items, and Restore_Menu_States reads them back by the
// same position. A change to that list needs saved_menu_states to have the matching size.
void Save_Menu_States(Ombrel_Job& O) {
  for (std::size_t k = 0; k < Saved_Items.size(); ++k) O.Shell.saved_menu_states[k] = Menu_Item_Enabled(Saved_Items[k]) ? 1 : 0;
}

void Restore_Menu_States(Ombrel_Job& O) {
  for (std::size_t k = 0; k < Saved_Items.size(); ++k) Set_Menu_Item(Saved_Items[k], O.Shell.saved_menu_states[k] == 1);
}

// Sets area and units back to the full window, 0 to 1 both ways, before clearing, so that the
// clear covers all of it.
void Reset_Drawing_Area() {
  pull_kit::IGrArea(0.0, 0.0, 1.0, 1.0);
  pull_kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  pull_kit::IGrAreaClear();
}

// Positions are fractions of the window, which is why the units are set to 0 to 1 before the text.
// Font and colour are set again at the end so that later drawing does not inherit the title's.
void Draw_Start_Screen() {
  pull_kit::WindowSelect(0);
  pull_kit::IGrClear();
  pull_kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  pull_kit::IGrColour(Rgb_Integer({0, 0, 255}));
  pull_kit::WGrTextFont(103, 3, 0.04, 0.1);
  pull_kit::IGrCharOut(0.5, 0.6, "Ombrel Program " + Ombrel_Version);
  pull_kit::WGrTextFont(103, 2, 0.018, 0.05);
  pull_kit::IGrCharOut(0.5, 0.5, "A graphical tool for Fourier Maps");
  pull_kit::IGrCharOut(0.5, 0.45, "(X-ray & Neutron Data)");
  pull_kit::WGrTextFont(101, 0, 0.013333, 0.04);
  pull_kit::IGrColour(0);
}

void Show_About() {
  if (!pull_kit::WDialogLoad(About_Dialog)) return;
  pull_kit::WDialogPutString(1058, "March - 2007");
  pull_kit::WDialogPutString(1033, Ombrel_Version);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  pull_kit::WDialogUnload(About_Dialog);
}

// With the check off, a blank suite_dir still gives a name, one that begins with the separator.
// The result is cut to 512 characters.
std::string Help_File_Name(Ombrel_Job& O, bool check_suite_dir) {
  const std::string dir = fixfmt::trimmed(O.Shell.suite_dir);
  if (check_suite_dir && dir.empty()) return {};
  const std::string sep(1, O.Shell.path_sep);
  const std::string name = O.Shell.os_kind == "WIND" ? dir + sep + "Help" + sep + "fourier.chm"
                                                    : dir + sep + "Html" + sep + "fourier.html";
  return name.substr(0, 512);
}

void Show_Help(Ombrel_Job& O, bool check_suite_dir) {
  const std::string name = Help_File_Name(O, check_suite_dir);
  // An empty name means the folder was checked and found blank; the command then does nothing.
  if (!name.empty()) pull_kit::WHelpFile(name);
}

// Cancelling either the file selector or the print options ends the command before anything is
// printed.
void Print_Fourier_File() {
  std::string name;
  pull_kit::WSelectFile("Fourier files|*.inp;*.out;*.fout|", 34, name, "Print Fourier Files");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  pull_kit::WHardCopyOptionsText();
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  pull_kit::IGrHardCopyTextFile(name);
}

// Opens the main window as well as reading the settings. The window and menu come first because
// the menu states, status bar and palette calls that follow act on them.
void Read_Ombrel_Settings(Ombrel_Job& O) {
  pull_kit::WindowOpen("Graphic Fourier Program", 800, 600, Main_Menu);
  pull_kit::WindowStatusBarParts(3, {5000, 3000, -1});
  pull_kit::WMenu(Main_Menu);
  pull_kit::WMenuToolbar(Main_Toolbar);
  for (int id : {Cmd::Edit, Cmd::Calculations, Cmd::Plot, Cmd::Save, Cmd::Fourier_Program, Cmd::Output_Fourier})
    Set_Menu_Item(id, false);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // std::tm counts months from 0 and years from 1900: 2 and 126 become 3 and 2026.
  O.Status_Parts = {" ", "File: ", "Date: " + Status_Date(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900)};
  Show_Status(O);
  // Defaults go in before the file is read, so whatever ombrel.set leaves out has the values of
  // set 1. Clearing Colours after Reset_Level_Colours would wipe the level palette.
  O.Colours = Colour_Settings{};
  Reset_Level_Colours(O);
  Reload_Ombrel_Settings(O);
  // Without a settings file, entries 0 and 120 of the array are still zero, so the drawing layer
  // keeps its own colours for them.
  if (O.Colours.palette_background_set) {
    const Rgb b = Rgb_From_Integer(O.Colours.palette[0]), f = Rgb_From_Integer(O.Colours.palette[120]);
    pull_kit::IGrPaletteRGB(0, b.red, b.green, b.blue);
    pull_kit::IGrPaletteRGB(120, f.red, f.green, f.blue);
  }
  for (int i = 197; i <= 216; ++i) {
    const Rgb c = Rgb_From_Integer(O.Colours.palette[static_cast<std::size_t>(i)]);
    pull_kit::IGrPaletteRGB(i, c.red, c.green, c.blue);
  }
}

// Init_Ombrel_State must run first: the settings paths depend on os_kind, and it clears the job,
// so the code from the command line can be set only afterwards.
void Start_Ombrel(Ombrel_Job& O, const std::vector<std::string>& args) {
  Init_Ombrel_State(O);
  Read_Ombrel_Settings(O);
  Reset_Plot_Parameters_Start(O);
  if (!args.empty()) O.Job.code = fixfmt::trimmed(args[0].substr(0, 150));
  if (!O.Job.code.empty()) {
    Open_Ombrel_File(O);
    // Each step runs only if the one before left error_flag clear; after a failure the program
    // stays open with no map shown.
    if (!O.Shell.error_flag) Read_Map_Binary(O);
    if (!O.Shell.error_flag) show_map(O);
    else if (O.Shell.os_kind == "UNIX") Draw_Start_Screen();
  } else {
    // The saved folder is restored only when no file was named.
    Set_Ombrel_Last_Directory(O, "read");
    Draw_Start_Screen();
  }
}

// A failed save of the settings is shown in a box but does not stop the exit, and the last folder
// is written whatever the answers were.
void Exit_Sequence(Ombrel_Job& O) {
  if (O.Shell.modified && ask("Do you want to save the last modifications?")) Write_Fourier_Input(O);
  if (O.Shell.settings_changed && ask("Do you want to save the present settings?")) {
    if (!Write_Ombrel_Settings(O, "OMBREL"))
      pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, O.Settings_Error_Text, "Error Message");
  }
  Set_Ombrel_Last_Directory(O, "write");
}

void Save_Fourier_Input(Ombrel_Job& O) { Write_Fourier_Input(O); }

// Returns false only for Exit and Quit, after the exit questions have run; Run_Ombrel_Loop ends on
// that. An id without a case is ignored and the loop goes on.
bool Menu_Command(Ombrel_Job& O, int id) {
  switch (id) {
    case Cmd::Open:
      Load_Ombrel_Input(O);
      // Kind 0 is an input file and brings no map, so the plot window opens only for the map and
      // grid kinds.
      if (!O.Shell.error_flag && O.Shell.file_kind >= 1) show_map(O);
      break;
    case Cmd::Plot: show_map(O); break;
    case Cmd::Save: Save_Fourier_Input(O); break;
    case Cmd::New: New_Fourier_Input(O); break;
    case Cmd::Title: Edit_Input_Page(O, -1); break;
    case Cmd::Data_Files: Edit_Input_Page(O, 102); break;
    case Cmd::Cell: Edit_Input_Page(O, 103); break;
    case Cmd::Space_Group: Edit_Input_Page(O, 104); break;
    case Cmd::Atoms: Edit_Input_Page(O, 118); break;
    case Cmd::List_Info: Edit_Input_Page(O, 105); break;
    case Cmd::Procedure: Edit_Input_Page(O, 106); break;
    case Cmd::Reflections: Edit_Input_Page(O, 115); break;
    case Cmd::Scan_Peaks: Edit_Input_Page(O, 109); break;
    case Cmd::Print_File: Print_Fourier_File(); break;
    case Cmd::Fourier_Program:
      Run_Fourier(O);
      // Run_Fourier clears fourier_ran at its start, so a cancelled or failed run cannot lead to
      // the map of an earlier one being read here.
      if (O.Shell.fourier_ran) {
        Read_Map_Binary(O);
        if (!O.Shell.error_flag) show_map(O);
      }
      break;
    case Cmd::Output_Fourier: View_Fourier_Output(O); break;
    case Cmd::Help: Show_Help(O); break;
    case Cmd::About: Show_About(); break;
    case Cmd::Exit:
    case Cmd::Quit: Exit_Sequence(O); return false;
    default: break;
  }
  return true;
}

// Handles one message at a time. It ends through a menu command that returns false or a close
// request for window 0, and both ways run Exit_Sequence exactly once.
int Run_Ombrel_Loop(Ombrel_Job& O) {
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Menu) {
      if (!Menu_Command(O, m.value)) break;
    } else if (type == platform::Event_Push_Button) {
      if (m.value == 9) Show_Help(O, false);
    } else if (type == platform::Event_Expose || type == platform::Event_Resize) {
      // Drawing goes to the selected window, which may be the listing window at this point, so the
      // main window is selected first.
      pull_kit::WindowSelect(0);
      if (type == platform::Event_Resize) Reset_Drawing_Area();
      Draw_Start_Screen();
    } else if (type == platform::Event_Close_Request) {
      if (m.win == 0) {
        Exit_Sequence(O);
        break;
      }
      // A close request for another window closes the listing window. The handle must go back to
      // -1, because View_Fourier_Output opens a new window only when it is negative.
      if (O.Shell.listing_window >= 0) pull_kit::WindowCloseChild(O.Shell.listing_window);
      O.Shell.listing_window = -1;
    }
  }
  return 0;
}

// O holds the state of the whole run and is passed by reference everywhere, so it must outlive the
// loop.
int Main_Ombrel(const std::vector<std::string>& args) {
  Ombrel_Job O;
  Start_Ombrel(O, args);
  return Run_Ombrel_Loop(O);
}

}  // namespace ombrel
