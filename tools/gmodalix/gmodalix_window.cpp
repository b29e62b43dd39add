// The representation-analysis front-end's window: dialog 101 as the job form, the menu
// commands, modalix started on the job and its output files shown in the kit's text editor.
#include "tools/gmodalix/gmodalix_window.h"

#include <algorithm>
#include <optional>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"
#include "text/window/ksx_message_window.h"
#include "tools/front_end/front_end.h"

namespace gmodalix {
namespace {

namespace PK = pull_kit;
namespace MW = KSX_Message_Window;
constexpr int Dlg = 101;
const std::string Real_Format = "(f9.5)";
// The editor takes every event until it closes: the window's commands are greyed meanwhile,
// with the reason on the status line.
const front_end::Editor_Lock Editor_Lock{
    {40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40010, 40011}, "Close the text editor to use the menu."};
using front_end::blank;
using front_end::cut;
using front_end::get_text;
using front_end::rtrim;

void fail(Gmodalix_State& S, const std::string& message) {
  MW::Show_Error_Box(message);
  S.Job.check_failed = -1;
}

void label_rows(int count) {
  PK::WGridRows(1013, count);
  for (int i = 1; i <= count; ++i) PK::WGridLabelRow(1013, i, front_end::row_label("Atom #", i, 14));
}

void set_names(Gmodalix_State& S, const std::string& name) {
  const auto dot = file_names::last_dot(name);
  S.Job.file_path = dot == std::string::npos ? name : name.substr(0, dot);
  const auto sep = S.Job.file_path.rfind(S.Path_Separator);
  S.Job.code = sep == std::string::npos ? S.Job.file_path : S.Job.file_path.substr(sep + 1);
}

// The form as last read from or written to the input file. The working folder (1022) is not
// written into it: choosing one is no edit to save.
const std::vector<int> Not_In_File{1022};
void remember_form(Gmodalix_State& S) { S.Saved_Form = front_end::form_contents(Dlg, Not_In_File); }

}  // namespace

void Get_Gmodalix_Argument(Gmodalix_State& S, const std::string& argument) {
  S.Job.argument = cut(argument, 250);
  S.Job.file_path.clear();
  S.Job.code.clear();
  // The first dot of the file's own name: a dot of a folder (run.1/x.smb) would take the job
  // "run" beside that folder, another job than the one named.
  const auto dot = file_names::first_dot(S.Job.argument);
  if (dot == std::string::npos) return;
  S.Job.file_path = S.Job.argument.substr(0, dot);
  const auto sep = S.Job.file_path.rfind(S.Path_Separator);
  S.Job.code = sep == std::string::npos ? S.Job.file_path : S.Job.file_path.substr(sep + 1);
}

void Open_Gmodalix_Window(Gmodalix_State& S) {
  front_end::open_main_window("Modalix Gui Interface", Dlg, 15, 15);
  PK::WGridLabelRow(1007, 1, "K-Vector");
  S.Suite_Folder = cut(PK::IOsVariable("TAVREL"), 150);
}

void Reset_Gmodalix_Job(Gmodalix_State& S) {
  const int sublattices = S.Job.sublattices;
  const std::string argument = S.Job.argument;
  S.Job = Gmodalix_Job{};
  S.Job.argument = argument;
  S.Job.sublattices = sublattices;
}

void Fill_Gmodalix_Dialog(Gmodalix_State& S) {
  PK::WDialogSelect(Dlg);
  PK::WDialogPutString(1002, rtrim(S.Job.code));
  PK::WDialogPutString(1022, PK::IOsDirName());
  PK::WDialogPutString(1004, rtrim(S.Job.title));
  PK::WDialogPutString(1006, rtrim(S.Job.space_group));
  for (int c = 0; c < 3; ++c) PK::WGridPutCellReal(1007, c + 1, 1, S.Job.kvec[c], Real_Format);
  PK::WDialogPutString(1012, rtrim(S.Job.zone_label));
  PK::WDialogPutRadioButton(S.Job.polar == 1 ? 1015 : 1016);
  PK::WDialogPutInteger(1020, S.Job.atom_count);
  PK::WDialogPutCheckBox(1017, S.Job.in_unit_cell);
  PK::WDialogPutCheckBox(1025, S.Job.sublattices);
  if (S.Job.atom_count == 0) {
    PK::WDialogFieldState(1013, 0);
    return;
  }
  PK::WDialogFieldState(1013, 1);
  label_rows(S.Job.atom_count);
  for (int i = 0; i < S.Job.atom_count; ++i) {
    const Gmodalix_Atom& a = S.Job.atoms[i];
    PK::WGridPutCellString(1013, 1, i + 1, rtrim(a.label));
    PK::WGridPutCellReal(1013, 2, i + 1, a.x, Real_Format);
    PK::WGridPutCellReal(1013, 3, i + 1, a.y, Real_Format);
    PK::WGridPutCellReal(1013, 4, i + 1, a.z, Real_Format);
  }
}

void Read_Gmodalix_Dialog(Gmodalix_State& S) {
  PK::WDialogSelect(Dlg);
  S.Job.check_failed = 0;
  if (get_text(1002, S.Job.code, 150)) fail(S, "Codefil isn't defined");
  get_text(1022, S.Job.working_folder, 150);
  if (!blank(S.Job.working_folder)) PK::IOsDirChange(rtrim(S.Job.working_folder));
  get_text(1004, S.Job.title, 80);
  if (get_text(1006, S.Job.space_group, 80)) fail(S, "Space Group isn't defined");
  PK::InfoError(1);
  for (int c = 0; c < 3; ++c) PK::WGridGetCellReal(1007, c + 1, 1, S.Job.kvec[c]);
  if (PK::InfoError(1) != 0) fail(S, "K-Vector isn't defined");
  if (get_text(1012, S.Job.zone_label, 2)) fail(S, "Brillouin zone isn't defined");
  int which = 1;
  PK::WDialogGetRadioButton(1015, which);
  S.Job.polar = which == 1 ? 1 : 0;
  PK::WDialogGetCheckBox(1017, S.Job.in_unit_cell);
  PK::WDialogGetCheckBox(1025, S.Job.sublattices);
  PK::WDialogGetInteger(1020, S.Job.atom_count);
  S.Job.atom_count = std::clamp(S.Job.atom_count, 0, 10);
  if (S.Job.atom_count < 1) return;
  PK::InfoError(1);
  for (int i = 0; i < S.Job.atom_count; ++i) {
    Gmodalix_Atom& a = S.Job.atoms[i];
    std::string label;
    PK::WGridGetCellString(1013, 1, i + 1, label);
    a.label = cut(label, 4);
    PK::WGridGetCellReal(1013, 2, i + 1, a.x);
    PK::WGridGetCellReal(1013, 3, i + 1, a.y);
    PK::WGridGetCellReal(1013, 4, i + 1, a.z);
  }
  if (PK::InfoError(1) != 0) fail(S, "Maybe some cells on Atoms informations aren't defined");
}

void Gmodalix_Count_Changed(int field) {
  if (field != 1020) return;
  PK::WDialogSelect(Dlg);
  int n = 0;
  PK::WDialogGetInteger(1020, n);
  if (n == 0) {
    PK::WGridRows(1013, 3);
    PK::WDialogFieldState(1013, 0);
    return;
  }
  PK::WDialogFieldState(1013, 1);
  label_rows(n);
}

void Browse_Gmodalix_Folder(Gmodalix_State& S) {
  const std::string start = blank(S.Job.working_folder) ? PK::IOsDirName() : rtrim(S.Job.working_folder);
  front_end::browse_working_folder(S.Job.working_folder, start, Dlg, 1022);
}

void Select_Modalix_Smb(Gmodalix_State& S) {
  const auto name = front_end::choose_file("Modalix Input File|*.smb|", 10, "Modalix Gui Interface");
  if (!name) return;
  front_end::follow_folder(*name, S.Path_Separator);
  set_names(S, *name);
}

void Read_Modalix_Smb(Gmodalix_State& S) {
  if (blank(S.Job.file_path)) return;
  if (!front_end::no_error(Read_Modalix_Smb(S.Job))) return;
  Fill_Gmodalix_Dialog(S);
  remember_form(S);
}

void Write_Modalix_Smb_As(Gmodalix_State& S) {
  if (const auto name = front_end::choose_file("Modalix Input File|*.smb|", 11, "Modalix Gui Interface", true)) {
    front_end::follow_folder(*name, S.Path_Separator);
    const auto dot = file_names::last_dot(*name);
    S.Job.file_path = dot == std::string::npos ? *name : name->substr(0, dot);
  }
  S.Job.code = S.Job.file_path;
  if (front_end::no_error(Write_Modalix_Smb(S.Job))) remember_form(S);
}

void View_Modalix_File(Gmodalix_State& S, const std::string& extension) {
  const std::string file = cut(rtrim(S.Job.code) + "." + rtrim(extension), 80);
  // A file that does not exist opens the editor empty, under its name.
  front_end::show_text_file(file, "Modalix Text Editor", Dlg, Editor_Lock);
}

bool Run_Modalix(Gmodalix_State& S, const std::string& program) {
  // A run that could not start or stopped with an error is told: the listing of an earlier run
  // is then not shown as if it were this one's (a failed run would pass for a success).
  PK::WCursorShape(platform::Cursor_Busy);
  const std::string failed = Run_Modalix(S.Job, program);
  PK::WCursorShape(platform::Cursor_Arrow);
  if (!failed.empty()) MW::Show_Error_Box(failed);
  return failed.empty();
}

void Open_Gmodalix_Help(Gmodalix_State& S) {
  front_end::open_help_file(S.Suite_Folder, S.Path_Separator, S.System_Tag == "WIND", "modalix.chm", "modalix.html");
}

namespace {

// Writes the job into its file; false, told, when it is not written.
bool Save_Modalix_Smb(Gmodalix_State& S) {
  if (!front_end::no_error(Write_Modalix_Smb(S.Job))) return false;
  remember_form(S);
  return true;
}

front_end::Job_Menu gmodalix_menu(Gmodalix_State& S) {
  return {
      .new_job =
          [&S] {
            Reset_Gmodalix_Job(S);
            Fill_Gmodalix_Dialog(S);
            remember_form(S);
          },
      .open_job =
          [&S] {
            Reset_Gmodalix_Job(S);
            Select_Modalix_Smb(S);
            Read_Modalix_Smb(S);
          },
      .read_form =
          [&S] {
            Read_Gmodalix_Dialog(S);
            return S.Job.check_failed == 0;
          },
      .save = [&S] { return Save_Modalix_Smb(S); },
      .save_as = [&S] { Write_Modalix_Smb_As(S); },
      .run =
          [&S] {
            if (Run_Modalix(S, "modalix")) View_Modalix_File(S, "bsr");
          },
      .after_run = {},
      .view_listing = [&S] { View_Modalix_File(S, "bsr"); },
      .view_other = [&S] { View_Modalix_File(S, "tv"); },
      .view_job_file = [&S] { View_Modalix_File(S, "smb"); },
      .help = [&S] { Open_Gmodalix_Help(S); },
  };
}

// Edits not saved are asked about before the window closes: Yes saves them (the window closes
// once they are written), No drops them, Cancel keeps the window.
bool may_close(Gmodalix_State& S) {
  const std::string name = blank(S.Job.code) ? std::string("the new job file") : rtrim(S.Job.code) + ".smb";
  return front_end::may_close_job_form(gmodalix_menu(S), Dlg, S.Saved_Form, name, Not_In_File);
}

}  // namespace

bool Gmodalix_Command(Gmodalix_State& S, int id) { return front_end::job_menu_command(gmodalix_menu(S), id); }

int Main_Gmodalix(Gmodalix_State& S, const std::vector<std::string>& args) {
  S.System_Tag = front_end::system_tag();
  S.Path_Separator = platform::os_info().separator;
  S.Job = Gmodalix_Job{};
  if (!args.empty()) Get_Gmodalix_Argument(S, args[0]);
  Open_Gmodalix_Window(S);
  Read_Modalix_Smb(S);
  remember_form(S);
  front_end::run_job_form([&S](int id) { return Gmodalix_Command(S, id); }, [&S] { Browse_Gmodalix_Folder(S); },
                          Gmodalix_Count_Changed, [&S] { return may_close(S); });
  return 0;
}

int Main_Gmodalix(const std::vector<std::string>& args) {
  Gmodalix_State S;
  return Main_Gmodalix(S, args);
}

}  // namespace gmodalix
