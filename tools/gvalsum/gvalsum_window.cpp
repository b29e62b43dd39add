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

void fail(const std::string& message) {
  MW::Show_Error_Box(message);
  Job.check_failed = -1;
}

void set_status(const std::string& text) {
  platform::Window* w = platform::window(0);
  if (!w) return;
  w->status = text;
  platform::changed(0, platform::Change::Status);
}

// Rows, labels and state of a string grid holding count entries; label is "Atom #" or "BVSpar #".
void size_grid(int grid, int count, const std::string& label, int empty_rows) {
  if (count == 0) {
    PK::WGridRows(grid, empty_rows);
    PK::WDialogFieldState(grid, 0);
    return;
  }
  PK::WDialogFieldState(grid, 1);
  PK::WGridRows(grid, count);
  for (int i = 1; i <= count; ++i) PK::WGridLabelRow(grid, i, label + std::to_string(i));
}

// Folder and code of a name chosen in a selector; the chosen folder becomes the current one.
void take_chosen_name(const std::string& name) {
  const auto sep = name.rfind(Path_Separator);
  if (sep != std::string::npos) PK::IOsDirChange(name.substr(0, sep + 1));
  Set_Names_From_File(Job, name, Path_Separator);
}

// The form as last read from or written to the job file.
std::string Saved_Form;
void remember_form() { Saved_Form = front_end::form_contents(Dlg); }

}  // namespace

void Open_Gvalsum_Window() {
  front_end::open_main_window("Valsum GU-Interface", Dlg, 15, 15);
  Suite_Folder = cut(PK::IOsVariable("TAVREL"), 150);
}

void Fill_Gvalsum_Dialog() {
  PK::WDialogSelect(Dlg);
  PK::WDialogPutString(1002, rtrim(Job.code));
  PK::WDialogPutString(1022, PK::IOsDirName());
  PK::WDialogPutString(1004, rtrim(Job.title));
  PK::WDialogPutString(1006, rtrim(Job.space_group));
  PK::WDialogPutString(1012, rtrim(Job.cell));
  PK::WDialogPutString(1016, Job.tolerance_text);
  PK::WDialogPutString(1014, Job.dmax_text);
  PK::WDialogPutCheckBox(1009, Job.distances);
  PK::WDialogPutCheckBox(1011, Job.restraints);
  PK::WDialogPutCheckBox(1028, Job.map);
  PK::WDialogPutInteger(1020, Job.atom_count);
  if (Job.atom_count != 0) {
    size_grid(1013, Job.atom_count, "Atom #", 0);
    for (int i = 0; i < Job.atom_count && i < static_cast<int>(Job.atom_strings.size()); ++i)
      PK::WGridPutCellString(1013, 1, i + 1, rtrim(Job.atom_strings[i]));
  } else {
    PK::WDialogFieldState(1013, 0);
  }
  PK::WDialogPutString(1029, rtrim(Job.map_text));
  PK::WDialogPutInteger(1025, Job.parameter_count);
  if (Job.parameter_count == 0) {
    PK::WDialogFieldState(1015, 0);
  } else {
    size_grid(1015, Job.parameter_count, "BVSpar #", 0);
    for (int j = 0; j < Job.parameter_count && j < static_cast<int>(Job.parameter_strings.size()); ++j)
      PK::WGridPutCellString(1015, 1, j + 1, rtrim(Job.parameter_strings[j]));
  }
}

void Read_Gvalsum_Dialog() {
  PK::WDialogSelect(Dlg);
  Job.check_failed = 0;
  if (get_text(1002, Job.code, 150)) fail("Codefil is not defined");
  get_text(1022, Job.working_folder, 150);
  if (!blank(Job.working_folder)) PK::IOsDirChange(rtrim(Job.working_folder));
  get_text(1004, Job.title, 80);
  if (get_text(1006, Job.space_group, 80)) fail("Space Group is not defined");
  get_text(1012, Job.cell, 130);
  get_text(1016, Job.tolerance_text, 130);
  get_text(1014, Job.dmax_text, 130);
  PK::WDialogGetCheckBox(1009, Job.distances);
  PK::WDialogGetCheckBox(1011, Job.restraints);
  PK::WDialogGetCheckBox(1028, Job.map);
  PK::WDialogGetInteger(1020, Job.atom_count);
  if (Job.atom_count >= 1) {
    Job.atom_strings.resize(Job.atom_count);
    PK::InfoError(1);
    for (int i = 0; i < Job.atom_count; ++i) {
      std::string v;
      PK::WGridGetCellString(1013, 1, i + 1, v);
      Job.atom_strings[i] = cut(v, 130);
    }
    if (PK::InfoError(1) != 0) fail("Maybe some cells on Atoms information are not defined");
  }
  get_text(1029, Job.map_text, 130);
  PK::WDialogGetInteger(1025, Job.parameter_count);
  if (Job.parameter_count >= 1) {
    Job.parameters_given = 1;
    Job.parameter_strings.resize(Job.parameter_count);
    PK::InfoError(1);
    for (int j = 0; j < Job.parameter_count; ++j) {
      std::string v;
      PK::WGridGetCellString(1015, 1, j + 1, v);
      Job.parameter_strings[j] = cut(v, 80);
    }
    if (PK::InfoError(1) != 0) fail("Maybe some cells on BVS parameters are not defined");
  }
}

void Gvalsum_Count_Changed(int field) {
  PK::WDialogSelect(Dlg);
  if (field == 1020) {
    int n = 0;
    PK::WDialogGetInteger(1020, n);
    if (n != 0) Job.atom_strings.resize(n);
    size_grid(1013, n, "Atom #", 3);
  } else if (field == 1025) {
    int n = 0;
    PK::WDialogGetInteger(1025, n);
    if (n != 0) Job.parameter_strings.resize(n);
    size_grid(1015, n, "BVSpar #", 2);
  }
}

void Browse_Gvalsum_Folder() {
  Job.working_folder.clear();
  std::string folder = PK::IOsDirName();
  PK::WSelectDir(72, folder, "Select Working Directory");
  if (PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !blank(folder)) {
    PK::IOsDirChange(folder);
    Job.working_folder = cut(folder, 150);
  }
  PK::WDialogSelect(Dlg);
  PK::WDialogPutString(1022, rtrim(Job.working_folder));
}

void Select_Valsum_Kxf() {
  std::string name;
  PK::WSelectFile("Valsum Input File|*.kxf|", 10, name, "Valsum GU-Interface");
  if (PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !blank(name)) take_chosen_name(name);
}

void Read_Valsum_Kxf() {
  if (blank(Job.file_path)) return;
  const std::string msg = Read_Valsum_Kxf(Job);
  if (!msg.empty()) MW::Show_Error_Box(msg);
  if (msg == "Operation Cancelled: File does not exist") return;
  Fill_Gvalsum_Dialog();
  remember_form();
}

void Write_Valsum_Kxf_As() {
  std::string name;
  PK::WSelectFile("Valsum Input File|*.kxf|", 11, name, "Valsum GU-Interface", true);
  if (PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !blank(name)) take_chosen_name(name);
  const std::string msg = Write_Valsum_Kxf(Job);
  if (!msg.empty()) MW::Show_Error_Box(msg);
  Fill_Gvalsum_Dialog();
  if (msg.empty()) remember_form();
}

void Import_CIF_To_Kxf() {
  std::string name;
  PK::WSelectFile("Valsum Input File|*.cif|", 10, name, "Valsum GU-Interface");
  if (PK::WInfoDialog(PK::Exit_Confirmed) != 1 || blank(name)) {
    Job.code.clear();
    return;
  }
  const auto sep = name.rfind(Path_Separator);
  if (sep != std::string::npos) PK::IOsDirChange(name.substr(0, sep + 1));
  const std::string bare = sep == std::string::npos ? name : name.substr(sep + 1);
  const std::string msg = Import_CIF_To_Kxf(Job, bare);
  if (!msg.empty()) MW::Show_Error_Box(msg);
}

void View_Valsum_File(const std::string& extension, const std::optional<std::string>& name) {
  std::string file = name ? *name : cut(rtrim(Job.code) + "." + rtrim(extension), 80);
  if (!platform::file_exists(file)) {
    MW::Show_Info_Box("The file " + file + " does not exist!");
    return;
  }
  front_end::show_text_file(file, "Valsum Text Editor", Dlg, Editor_Lock);
}

void Run_Valsum(const std::string& program) {
  set_status("Valsum Program is running...");
  PK::WDialogLoad(Running_Dlg);
  PK::WDialogShow(-1, -1, 0, PK::Modeless);
  const std::string why = Run_Valsum(Job, program);
  PK::WDialogUnload(Running_Dlg);
  PK::WDialogSelect(Dlg);
  set_status("");
  // The exit code is not looked at; a program that cannot be started at all is told.
  if (!why.empty()) MW::Show_Error_Box(why);
}

void Open_Gvalsum_Help() {
  front_end::open_help_file(Suite_Folder, Path_Separator, System_Tag == "WIND", "valsum.chm", "Valsum.html");
}

namespace {

// Writes the job into its file; false, told, when it is not written.
bool Save_Valsum_Kxf() {
  const std::string msg = Write_Valsum_Kxf(Job);
  if (msg.empty()) {
    remember_form();
    return true;
  }
  MW::Show_Error_Box(msg);
  return false;
}

const front_end::Job_Menu Gvalsum_Menu{
    .new_job =
        [] {
          Reset_Gvalsum_Job(Job);
          Fill_Gvalsum_Dialog();
          remember_form();
        },
    .open_job =
        [] {
          Reset_Gvalsum_Job(Job);
          Select_Valsum_Kxf();
          if (!blank(Job.code)) Read_Valsum_Kxf();
        },
    .read_form =
        [] {
          Read_Gvalsum_Dialog();
          return Job.check_failed == 0;
        },
    .save = Save_Valsum_Kxf,
    .save_as = Write_Valsum_Kxf_As,
    .run =
        [] {
          Run_Valsum("valsum");
          View_Valsum_File("bvs");
        },
    .after_run = [] { Read_Valsum_Kxf(); },
    .view_listing = [] { View_Valsum_File("bvs"); },
    .view_other = [] { View_Valsum_File("tpcr", std::string("KSX_Restraints.tpcr")); },
    .view_job_file = [] { View_Valsum_File("kxf"); },
    .help = Open_Gvalsum_Help,
};

// Edits not saved are asked about before the window closes: Yes saves them (the window closes
// once they are written), No drops them, Cancel keeps the window.
bool may_close() {
  const std::string name = blank(Job.code) ? std::string("the new job file") : rtrim(Job.code) + ".kxf";
  return front_end::may_close_edited(front_end::form_contents(Dlg) != Saved_Form, name, [] {
    front_end::job_menu_command(Gvalsum_Menu, 40008);
    return front_end::form_contents(Dlg) == Saved_Form;
  });
}

}  // namespace

bool Gvalsum_Command(int id) {
  switch (id) {
    case 40013:
      Reset_Gvalsum_Job(Job);
      Import_CIF_To_Kxf();
      if (!blank(Job.code)) Read_Valsum_Kxf();
      return true;
    case 40014:
      View_Valsum_File("bvs", rtrim(Job.code) + "_sum.bvs");
      return true;
    default:
      return front_end::job_menu_command(Gvalsum_Menu, id);
  }
}

int Main_Gvalsum(const std::vector<std::string>& args) {
  const platform::OS_Info os = platform::os_info();
  System_Tag = os.type == 6 ? "WIND" : (os.variant == 14 ? "LINU" : "MACO");
  Path_Separator = os.separator;
  Job = Gvalsum_Job{};
  if (!args.empty()) Get_Gvalsum_Argument(Job, args[0], Path_Separator);
  Open_Gvalsum_Window();
  Read_Valsum_Kxf();
  remember_form();
  front_end::run_event_loop([](int type, int value, int value2) {
    if (type == platform::Event_Menu) return Gvalsum_Command(value);
    if (type == platform::Event_Push_Button) Browse_Gvalsum_Folder();
    else if (type == platform::Event_Field_Changed) Gvalsum_Count_Changed(value2);
    return true;
  }, may_close);
  return 0;
}

}  // namespace gvalsum
