// The bond-valence front-end's window: dialog 101 as the job form, the menu commands, valsum
// started on the job and its output files shown in the kit's text editor.
#include "tools/gvalsum/gvalsum_window.h"

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/window/ksx_message_window.h"
#include "tools/front_end/front_end.h"

namespace gvalsum {
namespace {

namespace PK = pull_kit;
namespace MW = KSX_Message_Window;
constexpr int Dlg = 101;
constexpr int Running_Dlg = 105;
// The editor takes every event until it closes: the window's commands are greyed meanwhile,
// with the reason on the status line.
const front_end::Editor_Lock Editor_Lock{
    {40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40010, 40011, 40013, 40014},
    "Close the text editor to use the menu."};

using front_end::blank;
using front_end::cut;
using front_end::get_text;
using front_end::rtrim;

void fail(Gvalsum_State& S, const std::string& message) {
  MW::Show_Error_Box(message);
  S.Job.check_failed = -1;
}

// The first of the status bar's three parts.
void set_status(const std::string& text) {
  platform::set_status_text(0, 1, text);
}

// Rows, labels and state of a string grid holding count entries; its rows are labelled with stem
// and the row number written into label_width characters.
void size_grid(int grid, int count, const std::string& stem, std::size_t label_width, int empty_rows) {
  if (count == 0) {
    PK::WGridRows(grid, empty_rows);
    PK::WDialogFieldState(grid, 0);
    return;
  }
  PK::WDialogFieldState(grid, 1);
  PK::WGridRows(grid, count);
  for (int i = 1; i <= count; ++i) PK::WGridLabelRow(grid, i, front_end::row_label(stem, i, label_width));
}

// Folder and code of a name chosen in a selector; the chosen folder becomes the current one.
void take_chosen_name(Gvalsum_State& S, const std::string& name) {
  front_end::follow_folder(name, S.Path_Separator);
  Set_Names_From_File(S.Job, name, S.Path_Separator);
}

// The form as last read from or written to the job file. The working folder (1022) is not
// written into it: choosing one is no edit to save.
const std::vector<int> Not_In_File{1022};
void remember_form(Gvalsum_State& S) { S.Saved_Form = front_end::form_contents(Dlg, Not_In_File); }

}  // namespace

void Open_Gvalsum_Window(Gvalsum_State& S) {
  front_end::open_main_window("Valsum GU-Interface", Dlg, 15, 15);
  PK::WindowStatusBarParts(3, {6000, 3000, -1});
  S.Suite_Folder = cut(PK::IOsVariable("TAVREL"), 150);
}

void Fill_Gvalsum_Dialog(Gvalsum_State& S) {
  PK::WDialogSelect(Dlg);
  PK::WDialogPutString(1002, rtrim(S.Job.code));
  PK::WDialogPutString(1022, PK::IOsDirName());
  PK::WDialogPutString(1004, rtrim(S.Job.title));
  PK::WDialogPutString(1006, rtrim(S.Job.space_group));
  PK::WDialogPutString(1012, rtrim(S.Job.cell));
  PK::WDialogPutString(1016, S.Job.tolerance_text);
  PK::WDialogPutString(1014, S.Job.dmax_text);
  PK::WDialogPutCheckBox(1009, S.Job.distances);
  PK::WDialogPutCheckBox(1011, S.Job.restraints);
  PK::WDialogPutCheckBox(1028, S.Job.map);
  PK::WDialogPutInteger(1020, S.Job.atom_count);
  if (S.Job.atom_count != 0) {
    size_grid(1013, S.Job.atom_count, "Atom #", 14, 0);
    for (int i = 0; i < S.Job.atom_count && i < static_cast<int>(S.Job.atom_strings.size()); ++i)
      PK::WGridPutCellString(1013, 1, i + 1, rtrim(S.Job.atom_strings[i]));
  } else {
    PK::WDialogFieldState(1013, 0);
  }
  PK::WDialogPutString(1029, rtrim(S.Job.map_text));
  PK::WDialogPutInteger(1025, S.Job.parameter_count);
  if (S.Job.parameter_count == 0) {
    PK::WDialogFieldState(1015, 0);
  } else {
    size_grid(1015, S.Job.parameter_count, "BVSpar #", 12, 0);
    for (int j = 0; j < S.Job.parameter_count && j < static_cast<int>(S.Job.parameter_strings.size()); ++j)
      PK::WGridPutCellString(1015, 1, j + 1, rtrim(S.Job.parameter_strings[j]));
  }
}

void Read_Gvalsum_Dialog(Gvalsum_State& S) {
  PK::WDialogSelect(Dlg);
  S.Job.check_failed = 0;
  if (get_text(1002, S.Job.code, 150)) fail(S, "Codefil is not defined");
  get_text(1022, S.Job.working_folder, 150);
  if (!blank(S.Job.working_folder)) PK::IOsDirChange(rtrim(S.Job.working_folder));
  get_text(1004, S.Job.title, 80);
  if (get_text(1006, S.Job.space_group, 80)) fail(S, "Space Group is not defined");
  get_text(1012, S.Job.cell, 130);
  get_text(1016, S.Job.tolerance_text, 130);
  get_text(1014, S.Job.dmax_text, 130);
  PK::WDialogGetCheckBox(1009, S.Job.distances);
  PK::WDialogGetCheckBox(1011, S.Job.restraints);
  PK::WDialogGetCheckBox(1028, S.Job.map);
  PK::WDialogGetInteger(1020, S.Job.atom_count);
  if (S.Job.atom_count >= 1) {
    S.Job.atom_strings.resize(S.Job.atom_count);
    PK::InfoError(1);
    for (int i = 0; i < S.Job.atom_count; ++i) {
      std::string v;
      PK::WGridGetCellString(1013, 1, i + 1, v);
      S.Job.atom_strings[i] = cut(v, 130);
    }
    if (PK::InfoError(1) != 0) fail(S, "Maybe some cells on Atoms information are not defined");
  }
  get_text(1029, S.Job.map_text, 130);
  PK::WDialogGetInteger(1025, S.Job.parameter_count);
  if (S.Job.parameter_count >= 1) {
    S.Job.parameters_given = 1;
    S.Job.parameter_strings.resize(S.Job.parameter_count);
    PK::InfoError(1);
    for (int j = 0; j < S.Job.parameter_count; ++j) {
      std::string v;
      PK::WGridGetCellString(1015, 1, j + 1, v);
      S.Job.parameter_strings[j] = cut(v, 80);
    }
    if (PK::InfoError(1) != 0) fail(S, "Maybe some cells on BVS parameters are not defined");
  }
}

void Gvalsum_Count_Changed(Gvalsum_State& S, int field) {
  PK::WDialogSelect(Dlg);
  if (field == 1020) {
    int n = 0;
    PK::WDialogGetInteger(1020, n);
    if (n != 0) S.Job.atom_strings.resize(n);
    size_grid(1013, n, "Atom #", 14, 3);
  } else if (field == 1025) {
    int n = 0;
    PK::WDialogGetInteger(1025, n);
    if (n != 0) S.Job.parameter_strings.resize(n);
    size_grid(1015, n, "BVSpar #", 12, 2);
  }
}

void Browse_Gvalsum_Folder(Gvalsum_State& S) {
  S.Job.working_folder.clear();
  front_end::browse_working_folder(S.Job.working_folder, PK::IOsDirName(), Dlg, 1022);
}

void Select_Valsum_Kxf(Gvalsum_State& S) {
  if (const auto name = front_end::choose_file("Valsum Input File|*.kxf|", 10, "Valsum GU-Interface"))
    take_chosen_name(S, *name);
}

void Read_Valsum_Kxf(Gvalsum_State& S) {
  if (blank(S.Job.file_path)) return;
  const std::string msg = Read_Valsum_Kxf(S.Job);
  if (!msg.empty()) MW::Show_Error_Box(msg);
  if (msg == "Operation Cancelled: File does not exist") return;
  Fill_Gvalsum_Dialog(S);
  remember_form(S);
}

void Write_Valsum_Kxf_As(Gvalsum_State& S) {
  if (const auto name = front_end::choose_file("Valsum Input File|*.kxf|", 11, "Valsum GU-Interface", true))
    take_chosen_name(S, *name);
  const bool written = front_end::no_error(Write_Valsum_Kxf(S.Job));
  Fill_Gvalsum_Dialog(S);
  if (written) remember_form(S);
}

void Import_CIF_To_Kxf(Gvalsum_State& S) {
  const auto name = front_end::choose_file("Valsum Input File|*.cif|", 10, "Valsum GU-Interface");
  if (!name) {
    S.Job.code.clear();
    return;
  }
  front_end::follow_folder(*name, S.Path_Separator);
  const auto sep = name->rfind(S.Path_Separator);
  const std::string bare = sep == std::string::npos ? *name : name->substr(sep + 1);
  front_end::no_error(Import_CIF_To_Kxf(S.Job, bare));
}

void View_Valsum_File(Gvalsum_State& S, const std::string& extension, const std::optional<std::string>& name) {
  std::string file = name ? *name : cut(rtrim(S.Job.code) + "." + rtrim(extension), 80);
  if (!platform::file_exists(file)) {
    MW::Show_Info_Box("The file " + file + " does not exist!");
    return;
  }
  front_end::show_text_file(file, "Valsum Text Editor", Dlg, Editor_Lock);
}

bool Run_Valsum(Gvalsum_State& S, const std::string& program) {
  PK::WCursorShape(platform::Cursor_Busy);
  set_status("Valsum Program is running...");
  PK::WDialogLoad(Running_Dlg);
  PK::WDialogShow(-1, -1, 0, PK::Modeless);
  // A run that could not start or stopped with an error is told: the listing of an earlier run
  // is then not shown as if it were this one's (a failed run would pass for a success).
  const std::string failed = Run_Valsum(S.Job, program);
  PK::WDialogUnload(Running_Dlg);
  PK::WDialogSelect(Dlg);
  PK::WCursorShape(platform::Cursor_Arrow);
  set_status("");
  if (!failed.empty()) MW::Show_Error_Box(failed);
  return failed.empty();
}

void Open_Gvalsum_Help(Gvalsum_State& S) {
  front_end::open_help_file(S.Suite_Folder, S.Path_Separator, S.System_Tag == "WIND", "valsum.chm", "Valsum.html");
}

namespace {

// Writes the job into its file; false, told, when it is not written.
bool Save_Valsum_Kxf(Gvalsum_State& S) {
  if (!front_end::no_error(Write_Valsum_Kxf(S.Job))) return false;
  remember_form(S);
  return true;
}

front_end::Job_Menu gvalsum_menu(Gvalsum_State& S) {
  return {
      .new_job =
          [&S] {
            Reset_Gvalsum_Job(S.Job);
            Fill_Gvalsum_Dialog(S);
            remember_form(S);
          },
      .open_job =
          [&S] {
            Reset_Gvalsum_Job(S.Job);
            Select_Valsum_Kxf(S);
            if (!blank(S.Job.code)) Read_Valsum_Kxf(S);
          },
      .read_form =
          [&S] {
            Read_Gvalsum_Dialog(S);
            return S.Job.check_failed == 0;
          },
      .save = [&S] { return Save_Valsum_Kxf(S); },
      .save_as = [&S] { Write_Valsum_Kxf_As(S); },
      .run =
          [&S] {
            if (Run_Valsum(S, "valsum")) View_Valsum_File(S, "bvs");
          },
      .after_run = [&S] { Read_Valsum_Kxf(S); },
      .view_listing = [&S] { View_Valsum_File(S, "bvs"); },
      .view_other = [&S] { View_Valsum_File(S, "tpcr", std::string("KSX_Restraints.tpcr")); },
      .view_job_file = [&S] { View_Valsum_File(S, "kxf"); },
      .help = [&S] { Open_Gvalsum_Help(S); },
  };
}

// Edits not saved are asked about before the window closes: Yes saves them (the window closes
// once they are written), No drops them, Cancel keeps the window.
bool may_close(Gvalsum_State& S) {
  const std::string name = blank(S.Job.code) ? std::string("the new job file") : rtrim(S.Job.code) + ".kxf";
  return front_end::may_close_job_form(gvalsum_menu(S), Dlg, S.Saved_Form, name, Not_In_File);
}

}  // namespace

bool Gvalsum_Command(Gvalsum_State& S, int id) {
  switch (id) {
    case 40013:
      Reset_Gvalsum_Job(S.Job);
      Import_CIF_To_Kxf(S);
      if (!blank(S.Job.code)) Read_Valsum_Kxf(S);
      return true;
    case 40014:
      View_Valsum_File(S, "bvs", rtrim(S.Job.code) + "_sum.bvs");
      return true;
    default:
      return front_end::job_menu_command(gvalsum_menu(S), id);
  }
}

int Main_Gvalsum(const std::vector<std::string>& args) {
  Gvalsum_State S;
  S.System_Tag = front_end::system_tag();
  S.Path_Separator = platform::os_info().separator;
  if (!args.empty()) Get_Gvalsum_Argument(S.Job, args[0], S.Path_Separator);
  Open_Gvalsum_Window(S);
  Read_Valsum_Kxf(S);
  remember_form(S);
  front_end::run_job_form([&S](int id) { return Gvalsum_Command(S, id); }, [&S] { Browse_Gvalsum_Folder(S); },
                          [&S](int field) { Gvalsum_Count_Changed(S, field); }, [&S] { return may_close(S); });
  return 0;
}

}  // namespace gvalsum
