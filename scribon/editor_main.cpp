// Start-up, menus, toolbar, status bar and the message loop of the editor.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/menu_state.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_info.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/imports.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace scribon {

namespace {

const int File_Items[] = {Cmd::Close, Cmd::Save, Cmd::Save_As, Cmd::Reload, Cmd::Print,
                          Cmd::Editor_Popup, Cmd::View_Pcr, Cmd::View_Out, Cmd::Tavrel};
const int Main_Buttons[] = {Btn_General, Btn_Patterns, Btn_Phases, Btn_Refinement,
                            Btn_Constraints, Btn_Restraints, Btn_Output};

void grey(int item, bool enabled) { pull_kit::WMenuSetState(item, 1, enabled ? 1 : 0); }

void select_main_dialog() { pull_kit::WDialogSelect(Main_Dialog); }

void info_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, text, "Information Message");
}

// The numbers of a date or time, each right-aligned in its width.
std::string num(int v, int w) { return fixfmt::I(v, w); }

// The editor's dialogs are not part of this program yet; their buttons say so.

// Starts a companion program or a user tool without waiting for it.
void start_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return;
  Start_Program(argv, false);
}

// A user tool's command as the user wrote it: words split at blanks, double quotes grouping.
std::vector<std::string> command_words(const std::string& command) {
  std::vector<std::string> words;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) words.push_back(cur);
  return words;
}

platform::Menu_Item* find_popup(std::vector<platform::Menu_Item>& items, int id) {
  for (platform::Menu_Item& m : items) {
    if (m.popup && m.id == id) return &m;
    if (platform::Menu_Item* sub = find_popup(m.items, id)) return sub;
  }
  return nullptr;
}

}  // namespace

void Get_Command_Line_Code(Scribon_State& S, const std::vector<std::string>& args) {
  S.Editor_State.File_Code.clear();
  if (args.empty()) return;
  // The argument is kept whole, not cut to a buffer of 250 characters: a longer path cut there
  // would leave part of a folder's name or of the file's, and the editor would open another
  // control file than the one named, or report the named one missing.
  std::string a = args[0];
  const auto sep = a.find_last_of(S.Editor_State.Dir_Sep);
  if (sep != std::string::npos) a = a.substr(sep + 1);
  const auto dot = a.find('.');
  if (dot != std::string::npos) a = a.substr(0, dot);
  S.Editor_State.File_Code = fixfmt::trimmed(a);
}

void Set_File_Menu_State(bool enabled) {
  for (int item : File_Items) grey(item, enabled);
}

void Set_Main_Buttons_State(bool enabled) {
  pull_kit::WDialogSelect(Main_Dialog);
  for (int b : Main_Buttons) pull_kit::WDialogFieldState(b, enabled ? 1 : 0);
}

void Update_Status_Bar(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  pull_kit::WindowSelect(0);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  S.Status_Parts[0] = S.Editor_State.File_Code.empty() ? " " : fixfmt::trimmed(S.Editor_State.File_Code);
  S.Status_Parts[1] = "Profiles: " + num(J.Control.Pattern_Count, 2);
  S.Status_Parts[2] = "Phases: " + num(J.Control.Nph, 2);
  S.Status_Parts[3] = num(t.tm_mday, 2) + "/" + num(t.tm_mon + 1, 2) + "/" + num(t.tm_year + 1900, 4);
  S.Status_Parts[4] = num(t.tm_hour, 2) + ":" + num(t.tm_min, 2) + ":" + num(t.tm_sec, 2);
  if (platform::Windows.find(0) == platform::Windows.end()) return;
  for (std::size_t k = 0; k < S.Status_Parts.size(); ++k)
    pull_kit::WindowOutStatusBar(static_cast<int>(k) + 1, S.Status_Parts[k]);
}

void Open_Main_Window(Scribon_State& S) {
  // The root window at 15,15 of the screen, of the kit's size for what it holds: the main dialog
  // is its client area, between the toolbar and the status bar.
  pull_kit::WindowOpenAt("Editor of PCR Files", 15, 15, 0, 0, Root_Menu);
  pull_kit::WMenuToolbar(Root_Toolbar);
  pull_kit::WDialogLoad(Main_Dialog);
  pull_kit::WDialogShowInMainWindow();
  pull_kit::WindowStatusBarParts(5, {6400, 900, 900, 900, 900});
  Update_Status_Bar(S);
  if (!S.Editor_State.File_Code.empty()) Show_Structure_Picture(S);
}

void Build_Tools_Menu(Scribon_State& S) {
  if (S.Editor_State.N_Tools == 0) {
    grey(Cmd::User_Defined, false);
    return;
  }
  S.Editor_State.Tools[0].Menu_Id = Cmd::User_First;
  for (int i = 2; i <= S.Editor_State.N_Tools; ++i) S.Editor_State.Tools[static_cast<std::size_t>(i - 1)].Menu_Id = 40143 + i;
  // Tool 1 takes the caption of the "Empty" item; each further tool goes directly below it.
  auto menu = platform::Resources.menus.find(Root_Menu);
  platform::Menu_Item* popup = menu == platform::Resources.menus.end() ? nullptr : find_popup(menu->second.items, Cmd::User_Defined);
  if (popup == nullptr) return;
  auto& items = popup->items;
  std::erase_if(items, [](const platform::Menu_Item& m) { return m.id > 40143 && m.id <= 40153; });
  auto first = std::find_if(items.begin(), items.end(), [](const platform::Menu_Item& m) { return m.id == Cmd::User_First; });
  if (first == items.end()) return;
  first->text = fixfmt::trimmed(S.Editor_State.Tools[0].Menu_Text);
  const std::size_t at = static_cast<std::size_t>(first - items.begin()) + 1;
  for (int i = 2; i <= S.Editor_State.N_Tools; ++i) {
    platform::Menu_Item m;
    m.id = S.Editor_State.Tools[static_cast<std::size_t>(i - 1)].Menu_Id;
    m.text = fixfmt::trimmed(S.Editor_State.Tools[static_cast<std::size_t>(i - 1)].Menu_Text);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), m);
  }
  grey(Cmd::User_Defined, true);
  if (platform::Windows.count(0)) platform::changed(0, platform::Change::Menu);
}

void Show_About() {
  pull_kit::WDialogLoad(About_Dialog);
  pull_kit::WDialogPutString(1351, "Scribon (version 2.00)");
  pull_kit::WDialogPutString(1312, "Apr-2005");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  pull_kit::WDialogUnload(About_Dialog);
}

void Push_Button(int button) {
  Scribon_State& S = Scribon();
  switch (button) {
    case Btn_General:
      Edit_General_Info(S);
      break;
    case Btn_Output: Edit_Output_Info(S); break;
    case Btn_Restraints: Edit_Restraints(S); break;
    case Btn_Refinement: Edit_Refinement_Info(S); break;
    case Btn_Constraints: Edit_Constraints(S); break;
    case Btn_Patterns:
      Edit_Patterns_Info(S);
      Update_Status_Bar(S);
      break;
    case Btn_Phases:
      Edit_Phases_Info(S);
      Update_Status_Bar(S);
      break;
    case Btn_Help:
      dialog_support::help(S, "dialog_main.htm");
      break;
    default: return;
  }
  select_main_dialog();
}

bool Menu_Command(int command) {
  Scribon_State& S = Scribon();
  auto& J = tavrel::job::Current();
  switch (command) {
    case Cmd::New:
      if (Keep_Unsaved_Model(S)) New_Control_File(S);
      break;
    case Cmd::Open: Select_And_Open(S); break;
    case Cmd::Close: Close_Control_File(S); break;
    case Cmd::Save: Save_Control_File(S); break;
    case Cmd::Save_As: Save_Control_File_As(S); break;
    case Cmd::Reload: Reload_Control_File(S); break;
    case Cmd::Print: Print_File(); break;
    case Cmd::Exit: case Cmd::Exit_Bar:
      // Edits not saved are asked about before the program ends with them: ended without a
      // word, the work typed and not saved would be lost.
      return !Keep_Unsaved_Model(S);
    case Cmd::View_Pcr: View_Run_File(S, "pcr"); break;
    case Cmd::View_Dat: View_Run_File(S, "dat"); break;
    case Cmd::View_Irf: View_Run_File(S, "irf"); break;
    case Cmd::View_Shp: View_Run_File(S, "shp"); break;
    case Cmd::View_Cor: View_Run_File(S, "cor"); break;
    case Cmd::View_Mic: View_Run_File(S, "mic"); break;
    case Cmd::View_Unsaved: View_Unsaved_Control_File(S); break;
    case Cmd::View_Out: View_Run_File(S, "out"); break;
    case Cmd::View_Sum: View_Run_File(S, "sum"); break;
    case Cmd::View_Bac: View_Run_File(S, "bac"); break;
    case Cmd::View_Sub: View_Run_File(S, "sub"); break;
    case Cmd::View_Hkl: View_Run_File(S, "hkl"); break;
    case Cmd::View_Int: View_Run_File(S, "int"); break;
    case Cmd::View_Sym: View_Run_File(S, "sym"); break;
    case Cmd::View_Atm: View_Run_File(S, "atm"); break;
    case Cmd::View_Dis: View_Run_File(S, "dis"); break;
    case Cmd::View_Inp: View_Run_File(S, "inp"); break;
    case Cmd::Pellix: case Cmd::Vantor: info_box("Sorry! This option is under construction!"); break;
    case Cmd::Modalix: start_detached({platform::suite_program("gmodalix")}); break;
    case Cmd::Ombrel: start_detached({platform::suite_program("ombrel")}); break;
    case Cmd::Tavrel:
      Run_Tavrel(S);
      Update_View_Menu(S);
      break;
    case Cmd::Cif_Pcr: case Cmd::Ins_Pcr: case Cmd::Simple_Calc:
      if (command == Cmd::Cif_Pcr) Select_Cif_File(S);
      if (command == Cmd::Ins_Pcr) Select_Shelx_File(S);
      if (command == Cmd::Simple_Calc) Simple_Calculation_Template(S);
      else Simple_Calculation_Template(S, command == Cmd::Cif_Pcr ? "cif" : "shelx");
      select_main_dialog();
      if (J.Control.Pattern_Count >= 1 && J.Control.Nph >= 1) {
        Set_File_Menu_State(true);
        Set_Main_Buttons_State(true);
        Update_Status_Bar(S);
      }
      break;
    case Cmd::Irf_Template:
      Irf_Template_Dialog(S);
      select_main_dialog();
      break;
    case Cmd::Manual: dialog_support::help(S, "index.htm"); break;
    case Cmd::About:
      Show_About();
      select_main_dialog();
      break;
    default: break;
  }
  for (int i = 1; i <= S.Editor_State.N_Tools; ++i) {
    const Tool_Entry& t = S.Editor_State.Tools[static_cast<std::size_t>(i - 1)];
    if (t.Menu_Id == command) start_detached(command_words(fixfmt::trimmed(t.Command)));
  }
  return true;
}

namespace {

// The message writer of the shared modules inside the editor: the line is dropped.
void Discard_Message(tavrel::job::Refinement_Job&, const std::string&) {}

// A fatal condition's text is dropped as well. A stop itself reaches the command that read the
// file as tavrel::Program_Stop and is reported there like any failure; the process does not end.
// Ended there, the editor would vanish in good order without a word, the file not read (a
// failure passed over in silence), and the data it held would go with it.
void Error_Stop(tavrel::job::Refinement_Job&, const std::string&) {}

}  // namespace

void Reset_Editor(Scribon_State& S) {
  S.Editor_State = Editor_State_Type{};
  S.Status_Parts = {};
  Reset_File_State(S);
}

int Editor_Main(const std::vector<std::string>& args) {
  // The state of this run, current while the editor runs (on the heap: its blocks are large).
  const auto state = std::make_unique<Scribon_State>();
  const Scribon_Scope current(*state);
  Start_Editor(*state, args);
  return Run_Editor_Loop(*state);
}

void Start_Editor(Scribon_State& S, const std::vector<std::string>& args) {
  auto& J = tavrel::job::Current();
  Reset_Editor(S);
  // Inside the editor the shared modules print nothing.
  J.Status.Message_Output = Discard_Message;
  J.Status.Stop_Message_Output = Error_Stop;
  // Values the dialogs mark for refinement get their numbers when the codes are decoded.
  J.Codes.Editor_Numbering = true;
  Get_Command_Line_Code(S, args);
  Read_Settings(S);
  Open_Main_Window(S);
  Build_Tools_Menu(S);
  Set_File_Menu_State(false);
  Set_Main_Buttons_State(false);
  if (S.Editor_State.Op_System == "UNIX") pull_kit::WHelpBrowser(fixfmt::trimmed(S.Editor_State.Browser));
  Open_Control_File(S);
  select_main_dialog();
}

int Run_Editor_Loop(Scribon_State& S) {
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Menu) {
      if (!Menu_Command(m.value)) break;
    } else if (type == platform::Event_Push_Button) {
      Push_Button(m.value);
    } else if (type == platform::Event_Expose || type == platform::Event_Resize) {
      Update_Status_Bar(S);
      Show_Structure_Picture(S);
      select_main_dialog();
    } else if (type == platform::Event_Close_Request) {
      // Asked about as at Exit; Cancel keeps the window.
      if (Keep_Unsaved_Model(S)) break;
    }
    External_Change_Check(S);
  }
  Write_Settings(S);
  tavrel::job::Current().Status.Message_Output = nullptr;
  tavrel::job::Current().Status.Stop_Message_Output = nullptr;
  return 0;
}

}  // namespace scribon
