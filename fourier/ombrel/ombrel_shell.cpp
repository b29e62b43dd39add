// Start-up, menu commands, menu states, the start screen and the exit questions of the main
// window.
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

const platform::Menu_Item* find_item(const std::vector<platform::Menu_Item>& items, int id) {
  for (const platform::Menu_Item& m : items) {
    if (m.id == id) return &m;
    if (const platform::Menu_Item* sub = find_item(m.items, id)) return sub;
  }
  return nullptr;
}

bool ask(const std::string& question) {
  pull_kit::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Question, 1, question, "Question");
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) == platform::Answer_Yes;
}

// The plot window for the loaded map; false when it ended the program there. On Unix the start
// screen is drawn again when the main window comes back.
bool show_map() {
  Plot_Map_Window();
  if (Shell.ending) return false;
  if (Shell.os_kind == "UNIX") Draw_Start_Screen();
  return true;
}

}  // namespace

void Show_Status() {
  if (platform::Windows.find(0) == platform::Windows.end()) return;
  for (std::size_t k = 0; k < Status_Parts.size(); ++k) platform::set_status_text(0, static_cast<int>(k + 1), Status_Parts[k]);
}

std::string Status_Date(int day, int month, int year) {
  return fixfmt::I(day, 2) + "-" + fixfmt::I(month, 2) + "-" + fixfmt::I(year, 4);
}

void Set_Menu_Item(int id, bool enabled) { pull_kit::WMenuSetState(id, 1, enabled ? 1 : 0); }

bool Menu_Item_Enabled(int id) {
  auto menu = platform::Resources.menus.find(Main_Menu);
  if (menu == platform::Resources.menus.end()) return false;
  const platform::Menu_Item* m = find_item(menu->second.items, id);
  return m != nullptr && !m->greyed;
}

void Save_Menu_States() {
  for (std::size_t k = 0; k < Saved_Items.size(); ++k) Shell.saved_menu_states[k] = Menu_Item_Enabled(Saved_Items[k]) ? 1 : 0;
}

void Restore_Menu_States() {
  for (std::size_t k = 0; k < Saved_Items.size(); ++k) Set_Menu_Item(Saved_Items[k], Shell.saved_menu_states[k] == 1);
}

void Reset_Drawing_Area() {
  pull_kit::IGrArea(0.0, 0.0, 1.0, 1.0);
  pull_kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  pull_kit::IGrAreaClear();
}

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

std::string Help_File_Name(bool check_suite_dir) {
  const std::string dir = fixfmt::trimmed(Shell.suite_dir);
  if (check_suite_dir && dir.empty()) return {};
  const std::string sep(1, Shell.path_sep);
  const std::string name = Shell.os_kind == "WIND" ? dir + sep + "Help" + sep + "fourier.chm"
                                                    : dir + sep + "Html" + sep + "fourier.html";
  return name.substr(0, 512);
}

void Show_Help(bool check_suite_dir) {
  const std::string name = Help_File_Name(check_suite_dir);
  if (!name.empty()) pull_kit::WHelpFile(name);
}

void Print_Fourier_File() {
  std::string name;
  pull_kit::WSelectFile("Fourier files|*.inp;*.out;*.fout|", 34, name, "Print Fourier Files");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  pull_kit::IGrHardCopyTextFile(name);
}

void Read_Ombrel_Settings() {
  pull_kit::WindowOpen("Graphic Fourier Program", 800, 600, Main_Menu);
  pull_kit::WindowStatusBarParts(3, {5000, 3000, -1});
  pull_kit::WMenu(Main_Menu);
  pull_kit::WMenuToolbar(Main_Toolbar);
  for (int id : {Cmd::Edit, Cmd::Calculations, Cmd::Plot, Cmd::Save, Cmd::Fourier_Program, Cmd::Output_Fourier})
    Set_Menu_Item(id, false);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  Status_Parts = {" ", "File: ", "Date: " + Status_Date(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900)};
  Show_Status();
  Colours = Colour_Settings{};
  Reset_Level_Colours();
  Reload_Ombrel_Settings();
  if (Colours.palette_background_set) {
    const Rgb b = Rgb_From_Integer(Colours.palette[0]), f = Rgb_From_Integer(Colours.palette[120]);
    pull_kit::IGrPaletteRGB(0, b.red, b.green, b.blue);
    pull_kit::IGrPaletteRGB(120, f.red, f.green, f.blue);
  }
  for (int i = 197; i <= 216; ++i) {
    const Rgb c = Rgb_From_Integer(Colours.palette[static_cast<std::size_t>(i)]);
    pull_kit::IGrPaletteRGB(i, c.red, c.green, c.blue);
  }
}

void Start_Ombrel(const std::vector<std::string>& args) {
  Init_Ombrel_State();
  Read_Ombrel_Settings();
  Reset_Plot_Parameters_Start();
  if (!args.empty()) Job.code = fixfmt::trimmed(args[0].substr(0, 150));
  if (!Job.code.empty()) {
    Open_Ombrel_File();
    if (!Shell.error_flag) Read_Map_Binary();
    if (!Shell.error_flag) show_map();
    else if (Shell.os_kind == "UNIX") Draw_Start_Screen();
  } else {
    Set_Ombrel_Last_Directory("read");
    Draw_Start_Screen();
  }
}

void Exit_Sequence() {
  if (Shell.modified && ask("Do you want to save the last modifications?")) Write_Fourier_Input();
  if (Shell.settings_changed && ask("Do you want to save the present settings?")) {
    if (!Write_Ombrel_Settings("OMBREL"))
      pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, Settings_Error_Text, "Error Message");
  }
  Set_Ombrel_Last_Directory("write");
}

void Save_Fourier_Input() { Write_Fourier_Input(); }

bool Menu_Command(int id) {
  switch (id) {
    case Cmd::Open:
      Load_Ombrel_Input();
      if (!Shell.error_flag && !Shell.cancelled && Shell.file_kind >= 1) return show_map();
      break;
    case Cmd::Plot: return show_map();
    case Cmd::Save: Save_Fourier_Input(); break;
    case Cmd::New: New_Fourier_Input(); break;
    case Cmd::Title: Edit_Input_Page(-1); break;
    case Cmd::Data_Files: Edit_Input_Page(102); break;
    case Cmd::Cell: Edit_Input_Page(103); break;
    case Cmd::Space_Group: Edit_Input_Page(104); break;
    case Cmd::Atoms: Edit_Input_Page(118); break;
    case Cmd::List_Info: Edit_Input_Page(105); break;
    case Cmd::Procedure: Edit_Input_Page(106); break;
    case Cmd::Reflections: Edit_Input_Page(115); break;
    case Cmd::Scan_Peaks: Edit_Input_Page(109); break;
    case Cmd::Print_File: Print_Fourier_File(); break;
    case Cmd::Fourier_Program:
      Run_Fourier();
      if (Shell.fourier_ran) {
        Read_Map_Binary();
        if (!Shell.error_flag) return show_map();
      }
      break;
    case Cmd::Output_Fourier: View_Fourier_Output(); break;
    case Cmd::Help: Show_Help(); break;
    case Cmd::About: Show_About(); break;
    case Cmd::Exit:
    case Cmd::Quit: Exit_Sequence(); return false;
    default: break;
  }
  return true;
}

int Run_Ombrel_Loop() {
  // The map shown at start-up may already have ended the program.
  if (Shell.ending) return 0;
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Menu) {
      if (!Menu_Command(m.value)) break;
    } else if (type == platform::Event_Push_Button) {
      if (m.value == 9) Show_Help(false);
    } else if (type == platform::Event_Expose || type == platform::Event_Resize) {
      pull_kit::WindowSelect(0);
      if (type == platform::Event_Resize) Reset_Drawing_Area();
      Draw_Start_Screen();
    } else if (type == platform::Event_Close_Request) {
      if (m.win == 0) {
        Exit_Sequence();
        break;
      }
      if (Shell.listing_window >= 0) pull_kit::WindowCloseChild(Shell.listing_window);
      Shell.listing_window = -1;
    }
  }
  return 0;
}

int Main_Ombrel(const std::vector<std::string>& args) {
  Start_Ombrel(args);
  return Run_Ombrel_Loop();
}

}  // namespace ombrel
