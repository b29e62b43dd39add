// The powder-pattern calculator's window: the form shows one job; New, Template and Open make or
// read it, Save, Save as and Close write it, Pattern Calculation computes the pattern and starts
// the plotting program on it, View Results shows the report.
#include "tools/varnel/varnel_window.h"

#include <ctime>

#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/window/ksx_message_window.h"
#include "tools/front_end/front_end.h"

namespace varnel {
namespace {

namespace PK = pull_kit;
namespace MW = KSX_Message_Window;
namespace CS = KSX_Crystallographic_Symmetry;
constexpr int Dlg = 102;
const std::string Job_Filter = "Powder Pattern Calculation File|*.kxf;*.cif|";

// The five menu items that need a job, and the fields of the form.
constexpr int Job_Items[] = {40005, 40003, 40006, 40007, 40009};
constexpr int Form_Fields[] = {1002, 1013, 1004, 1037, 1031, 1028, 1033, 1034, 1017, 1014, 1015,
                               1018, 1019, 1023, 1038, 1039, 1042, 1044, 1045, 1036, 1046};
constexpr int Shown_Fields[] = {1002, 1013, 1004, 1037, 1033, 1017, 1014, 1015, 1018,
                                1019, 1023, 1038, 1039, 1042, 1044, 1045, 1036, 1046};
// The editor takes every event until it closes: the window's commands are greyed meanwhile,
// with the reason on the status line.
const front_end::Editor_Lock Editor_Lock{
    {40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40011, 40012, 40013, 40014},
    "Close the text editor to use the menu."};

// What the form holds of the job file (the work folder and the pattern file's name are not in it).
std::string job_form() { return front_end::form_contents(Dlg, {1042, 1045}); }
void remember_form(Varnel_State& S) { S.Saved_Form = job_form(); }

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
using front_end::cut;

void set_menu(bool on) {
  for (int item : Job_Items) PK::WMenuSetState(item, 1, on ? 1 : 0);
}

void disable_form() {
  set_menu(false);
  PK::WDialogSelect(Dlg);
  for (int f : Form_Fields) PK::WDialogFieldState(f, 0);
}

void enable_form() {
  set_menu(true);
  PK::WDialogSelect(Dlg);
  for (int f : Shown_Fields) PK::WDialogFieldState(f, 1);
  for (int f : {1031, 1028, 1034}) PK::WDialogFieldState(f, 0);
}

// True when the kit reports an unreadable field since the last check (and clears it).
bool unreadable() { return PK::InfoError(1) != 0; }

bool form_error(Varnel_State& S, const std::string& message) {
  MW::Show_Error_Box(message);
  S.Data.state = 1;
  return false;
}

void supercell_fields(bool on) {
  for (int f : {1031, 1028, 1036}) PK::WDialogFieldState(f, on ? 1 : 0);
}

// The atom grid after a change of the number of atoms: at least 9 rows, rows beyond n read-only.
void atom_grid_for(int n) {
  if (n == 0) {
    PK::WDialogFieldState(1034, 0);
    return;
  }
  PK::WDialogFieldState(1034, 1);
  PK::WGridRows(1034, std::max(n, 9));
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= 7; ++c) PK::WGridStateCell(1034, c, r, 1);
  if (n <= 8)
    for (int r = n + 1; r <= 9; ++r)
      for (int c = 1; c <= 7; ++c) PK::WGridStateCell(1034, c, r, 2);
}

// The file's name behind its last separator (the whole name without one).
std::string behind_separator(Varnel_State& S, const std::string& name) {
  const auto sep = name.rfind(S.Path_Separator);
  return sep == std::string::npos ? name : name.substr(sep + 1);
}

// The folder of a chosen file becomes the current folder.
void follow_folder(Varnel_State& S, const std::string& name) {
  const auto sep = name.rfind(S.Path_Separator);
  if (sep != std::string::npos) PK::IOsDirChange(name.substr(0, sep + 1));
}

// Writes the job under the code, or under a name asked for when the code is blank; false when
// nothing was written.
bool write_job(Varnel_State& S) {
  if (trim(S.Data.code).empty()) {
    std::string name;
    PK::WSelectFile(Job_Filter, 0, name, "Powder Pattern Calculation", true);
    if (PK::WInfoDialog(PK::Exit_Confirmed) != 1 || trim(name).empty()) return false;
    follow_folder(S, name);
    S.Data.file_name = behind_separator(S, trim(name));
  }
  if (!Write_Varnel_Kxf(S.Data)) return false;
  remember_form(S);
  return true;
}

void open_job(Varnel_State& S) {
  std::string name = trim(PK::IOsDirName()) + S.Path_Separator + "*.kxf";
  PK::WSelectFile(Job_Filter, 0, name, "Powder Pattern Calculation");
  // A cancelled selector leaves the job-file name blank: the reader then ends the program.
  S.Data.file_name.clear();
  if (PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !trim(name).empty()) {
    follow_folder(S, name);
    S.Data.file_name = behind_separator(S, trim(name));
  }
  const auto dot = S.Data.file_name.rfind('.');
  S.Data.code = dot == std::string::npos ? trim(S.Data.file_name) : S.Data.file_name.substr(0, dot);
  Read_Varnel_Input(S.Data);
  Show_Varnel_Job(S);
}

void template_job(Varnel_State& S) {
  std::string name = "SrTiO3_Template.kxf";
  PK::WSelectFile("KXF file|*.kxf;*.cif|", 0, name, "Saving Template for Powder Pattern Calculation", true);
  // A cancelled selector writes nothing; the current job file is read again and shown (none
  // ends the program).
  if (PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !trim(name).empty()) {
    follow_folder(S, name);
    Write_Varnel_Template(S.Data, behind_separator(S, trim(name)));
  }
  Read_Varnel_Input(S.Data);
  Show_Varnel_Job(S);
}

void calculate(Varnel_State& S) {
  Read_Varnel_Form(S);
  if (S.Data.state != 0) return;
  Calc_Powder_Pattern(S.Data, static_cast<unsigned>(std::time(nullptr)));
  if (S.Data.state != 0) return;
  const std::string file = trim(S.Data.powfile);
  if (!platform::file_exists(file)) {
    MW::Show_Error_Box("Sorry, the file " + file + " was not found");
    return;
  }
  // The plotting program runs beside the calculator, which does not wait for it.
  PK::IOsCommand({"graviel-2006", file}, false, false);
}

void view_results(Varnel_State& S) {
  const std::string report = trim(S.Data.code) + ".powder";
  if (!platform::file_exists(report)) {
    MW::Show_Info_Box("The file " + report + " does not exist!");
    return;
  }
  front_end::show_text_file(report, "Varnel Text Editor", Dlg, Editor_Lock);
}

void browse_folder(Varnel_State& S) {
  S.Data.work_dir = PK::IOsDirName();
  std::string folder = S.Data.work_dir;
  PK::WSelectDir(0, folder, "Selecting Work Directory for PowderPattern");
  S.Data.work_dir = PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !trim(folder).empty() ? cut(folder, 255)
                                                                                    : PK::IOsDirName();
  PK::WDialogSelect(Dlg);
  PK::WDialogPutString(1042, trim(S.Data.work_dir));
}

void command(Varnel_State& S, int id) {
  switch (id) {
    case 40004: Reset_Varnel_Job(S); break;
    case 40014: template_job(S); break;
    case 40002: open_job(S); break;
    case 40005:
      Read_Varnel_Form(S);
      // A job that was not written (no name chosen, a failed write) stays in the form: resetting
      // it would destroy the work typed and not saved.
      if (S.Data.state == 0 && write_job(S)) {
        Reset_Varnel_Job(S);
        disable_form();
        remember_form(S);
      }
      break;
    case 40003:
      Read_Varnel_Form(S);
      if (S.Data.state == 0) write_job(S);
      break;
    case 40006:
      Read_Varnel_Form(S);
      if (S.Data.state == 0) {
        S.Data.code.clear();
        write_job(S);
      }
      break;
    case 40008: S.Data.state = -1; break;
    case 40009: calculate(S); break;
    case 40013: view_results(S); break;
    default: break;  // Print, About and Manual have no action
  }
}

// Edits not saved are asked about before the window closes: Yes saves them (the window closes
// once they are written), No drops them, Cancel keeps the window.
bool may_close(Varnel_State& S) {
  S.Data.state = 0;
  const std::string name = !trim(S.Data.code).empty()       ? trim(S.Data.code) + ".kxf"
                           : !trim(S.Data.file_name).empty() ? trim(S.Data.file_name)
                                                           : std::string("the new job file");
  return front_end::may_close_edited(job_form() != S.Saved_Form, name, [&S] {
    Read_Varnel_Form(S);
    const bool saved = S.Data.state == 0 && write_job(S);
    S.Data.state = 0;
    return saved;
  });
}

}  // namespace

void Read_Varnel_Form(Varnel_State& S) {
  auto& d = S.Data;
  auto& j = d.job;
  PK::WDialogSelect(Dlg);
  PK::InfoError(1);
  std::string text;
  PK::WDialogGetString(1002, text);
  j.title = cut(text, 140);
  PK::WDialogGetString(1013, text);
  d.spg_symbol = cut(text, 40);
  CS::init_err_symm();
  CS::Set_SpaceGroup(trim(d.spg_symbol), d.spg);
  const bool bad_group = CS::Symm_Error;
  const std::string group_message = trim(CS::Symm_Error_Text);

  std::array<double, 3> len{}, ang{};
  PK::InfoError(1);
  for (int c = 0; c < 3; ++c) PK::WGridGetCellReal(1004, c + 1, 1, len[c]);
  for (int c = 0; c < 3; ++c) PK::WGridGetCellReal(1004, c + 4, 1, ang[c]);
  if (unreadable()) return (void)form_error(S, "Problems reading cell parameters!");
  KSX_Crystal_Metrics::set_crystal_cell(len, ang, d.cell);
  // Six numbers that give no cell (the set-up refuses them) would leave no metrics to compute
  // with, and the pattern would be computed from a cell that is none (a plainly wrong result):
  // the reading ends here, as for an unreadable cell.
  if (KSX_Crystal_Metrics::Crys_Error) return (void)form_error(S, "The cell parameters give no cell!");

  int box = 0;
  PK::WDialogGetCheckBox(1037, box);
  d.supercell = box != 0;
  if (d.supercell) {
    PK::InfoError(1);
    PK::WDialogGetReal(1031, d.random_distortion);
    if (unreadable()) return (void)form_error(S, "Problem reading Random distortion parameter!");
    PK::WGridGetCellInteger(1028, 1, 1, d.n1);
    PK::WGridGetCellInteger(1028, 2, 1, d.n2);
    PK::WGridGetCellInteger(1028, 3, 1, d.n3);
    if (unreadable()) return (void)form_error(S, "Problem reading the Nimrax dimensions!");
  }

  int n = 0;
  PK::WDialogGetInteger(1033, n);
  if (n <= 0) return (void)form_error(S, "No atoms was defined!");
  KSX_Atoms::Init_Atom_List(n, d.atoms);
  PK::InfoError(1);
  for (int i = 0; i < n; ++i) {
    auto& a = d.atoms.Atom[i];
    const int r = i + 1;
    std::string s;
    PK::WGridGetCellString(1034, 1, r, s);
    a.Label = cut(trim(s), 10);
    PK::WGridGetCellString(1034, 2, r, s);
    a.Chem_Symbol = cut(trim(s), 2);
    a.Species = a.Chem_Symbol;
    for (int c = 0; c < 3; ++c) PK::WGridGetCellReal(1034, c + 3, r, a.X[c]);
    PK::WGridGetCellReal(1034, 6, r, a.Biso);
    PK::WGridGetCellReal(1034, 7, r, a.Occ);
    if (unreadable()) return (void)form_error(S, "Problem reading atoms parameters!");
  }

  PK::WDialogGetReal(1017, j.lambda);
  if (unreadable()) return (void)form_error(S, "Problem reading wavelength value!");
  int radio = 1;
  PK::WDialogGetRadioButton(1014, radio);
  j.radiation = radio - 1;
  PK::WGridGetCellReal(1018, 1, 1, j.u);
  PK::WGridGetCellReal(1018, 2, 1, j.v);
  PK::WGridGetCellReal(1018, 3, 1, j.w);
  PK::WGridGetCellReal(1018, 4, 1, j.x);
  if (unreadable()) return (void)form_error(S, "Problem reading UVW, X parameters!");
  PK::WGridGetCellReal(1019, 1, 1, j.thmin);
  PK::WGridGetCellReal(1019, 2, 1, j.step);
  PK::WGridGetCellReal(1019, 3, 1, j.thmax);
  if (unreadable()) return (void)form_error(S, "Problem reading Thmin, Step, Thmax parameters!");
  Update_Max_Stl(j);
  PK::WDialogGetReal(1023, j.bkg);
  if (unreadable()) return (void)form_error(S, "Problem reading Background level!");
  PK::WDialogGetReal(1038, j.ls);
  PK::WDialogGetReal(1039, j.gs);
  if (unreadable()) return (void)form_error(S, "Problem reading Lorentzian/Gaussian size parameter!");

  PK::WDialogGetString(1042, text);
  d.work_dir = cut(text, 255);
  if (!trim(d.work_dir).empty()) PK::IOsDirChange(trim(d.work_dir));
  PK::WDialogGetString(1045, text);
  d.powfile = Pattern_File_Name(cut(text, 80), d.code);
  if (d.supercell) {
    PK::WDialogGetCheckBox(1036, box);
    d.atoms_list = box != 0;
  }
  PK::WDialogGetCheckBox(1046, box);
  d.refl_list = box != 0;
  // A symbol the library rejects is reported with its message once the form is read, so that
  // nothing is computed or saved on it.
  if (bad_group) form_error(S, group_message.empty() ? "Problem with the space group symbol!" : group_message);
}

void Show_Varnel_Job(Varnel_State& S) {
  const auto& d = S.Data;
  const auto& j = d.job;
  enable_form();
  PK::WDialogPutString(1002, trim(j.title));
  PK::WDialogPutString(1013, trim(cut(d.spg.HM_Symbol, 20)));
  for (int c = 0; c < 3; ++c) PK::WGridPutCellReal(1004, c + 1, 1, d.cell.cell_len[c], "(f14.5)");
  for (int c = 0; c < 3; ++c) PK::WGridPutCellReal(1004, c + 4, 1, d.cell.cell_ang[c], "(f8.3)");
  if (d.supercell) {
    PK::WDialogPutCheckBox(1037, 1);
    supercell_fields(true);
    PK::WDialogPutReal(1031, d.random_distortion);
    PK::WGridPutCellInteger(1028, 1, 1, d.n1);
    PK::WGridPutCellInteger(1028, 2, 1, d.n2);
    PK::WGridPutCellInteger(1028, 3, 1, d.n3);
  } else {
    supercell_fields(false);
  }
  const int n = std::max(d.atoms.N_Atoms, 0);
  PK::WDialogPutInteger(1033, n);
  PK::WGridRows(1034, std::max(n, 5));
  if (n > 0) {
    PK::WDialogFieldState(1034, 1);
    for (int i = 0; i < n; ++i) {
      const auto& a = d.atoms.Atom[i];
      const int r = i + 1;
      for (int c = 1; c <= 7; ++c) PK::WGridStateCell(1034, c, r, 1);
      PK::WGridPutCellString(1034, 1, r, a.Label);
      PK::WGridPutCellString(1034, 2, r, cut(a.Chem_Symbol, 2));
      for (int c = 0; c < 3; ++c) PK::WGridPutCellReal(1034, c + 3, r, a.X[c], "(f10.4)");
      PK::WGridPutCellReal(1034, 6, r, a.Biso, "(f12.4)");
      PK::WGridPutCellReal(1034, 7, r, a.Occ, "(f10.4)");
    }
    for (int r = n + 1; r <= 5; ++r)
      for (int c = 1; c <= 7; ++c) PK::WGridStateCell(1034, c, r, 2);
  } else {
    PK::WDialogFieldState(1034, 0);
  }
  PK::WDialogPutReal(1017, j.lambda);
  PK::WDialogPutRadioButton(j.radiation != 0 ? 1015 : 1014);
  PK::WGridPutCellReal(1018, 1, 1, j.u, "(f10.5)");
  PK::WGridPutCellReal(1018, 2, 1, j.v, "(f10.5)");
  PK::WGridPutCellReal(1018, 3, 1, j.w, "(f10.5)");
  PK::WGridPutCellReal(1018, 4, 1, j.x, "(f10.5)");
  PK::WGridPutCellReal(1019, 1, 1, j.thmin, "(f12.2)");
  PK::WGridPutCellReal(1019, 2, 1, j.step, "(f12.4)");
  PK::WGridPutCellReal(1019, 3, 1, j.thmax, "(f12.2)");
  PK::WDialogPutReal(1023, j.bkg);
  PK::WDialogPutReal(1038, j.ls);
  PK::WDialogPutReal(1039, j.gs);
  S.Data.work_dir = PK::IOsDirName();
  PK::WDialogPutString(1042, S.Data.work_dir);
  if (!trim(d.powfile).empty()) PK::WDialogPutString(1045, trim(d.powfile));
  else if (!trim(d.code).empty()) PK::WDialogPutString(1045, trim(d.code) + "_varnel.dat");
  PK::WDialogPutCheckBox(1036, d.atoms_list ? 1 : 0);
  PK::WDialogPutCheckBox(1046, d.refl_list ? 1 : 0);
  remember_form(S);
}

void Reset_Varnel_Job(Varnel_State& S) {
  auto& d = S.Data;
  d.file_name.clear();
  d.code.clear();
  d.powfile.clear();
  d.work_dir.clear();
  Set_Start_Values(d.job);
  enable_form();
  for (int f : {1002, 1013, 1004}) PK::WDialogClearField(f);
  PK::WDialogPutCheckBox(1037, 0);
  for (int c = 1; c <= 3; ++c) PK::WGridPutCellInteger(1028, c, 1, 1);
  PK::WDialogClearField(1031);
  PK::WDialogPutInteger(1033, 0);
  PK::WDialogClearField(1034);
  PK::WDialogClearField(1017);
  PK::WDialogPutRadioButton(1014);
  for (int f : {1018, 1019, 1023, 1038, 1039}) PK::WDialogClearField(f);
  d.work_dir = PK::IOsDirName();
  PK::WDialogPutString(1042, d.work_dir);
  PK::WDialogClearField(1045);
  PK::WDialogPutCheckBox(1036, 0);
  PK::WDialogPutCheckBox(1046, 0);
  remember_form(S);
}

bool Handle_Varnel_Message(Varnel_State& S, int type, int value, int value2) {
  if (type == platform::Event_Close_Request) return false;
  if (type == platform::Event_Menu) {
    command(S, value);
    if (S.Data.state == -1) return false;
    S.Data.state = 0;
  } else if (type == platform::Event_Push_Button && value == 1044) {
    browse_folder(S);
  } else if (type == platform::Event_Field_Changed && value == value2) {
    PK::WDialogSelect(Dlg);
    int v = 0;
    if (value == 1037) {
      PK::WDialogGetCheckBox(1037, v);
      supercell_fields(v != 0);
    } else if (value == 1033) {
      PK::WDialogGetInteger(1033, v);
      atom_grid_for(v);
    } else if (value == 1036) {
      PK::WDialogGetCheckBox(1036, v);
      S.Data.atoms_list = v != 0;
    } else if (value == 1046) {
      PK::WDialogGetCheckBox(1046, v);
      S.Data.refl_list = v != 0;
    }
  }
  return true;
}

void Varnel_Menu_Loop(Varnel_State& S) {
  S.Data = Varnel_Data{};
  Set_Start_Values(S.Data.job);
  S.Data.error_box = [](const std::string& m) { MW::Show_Error_Box(m); };
  disable_form();
  remember_form(S);
  front_end::run_event_loop(
      [&S](int type, int value, int value2) { return Handle_Varnel_Message(S, type, value, value2); },
      [&S] { return may_close(S); });
}

int Main_Varnel(Varnel_State& S) {
  S.Path_Separator = platform::os_info().separator;
  front_end::open_main_window("Powder Pattern Calculator", Dlg);
  Varnel_Menu_Loop(S);
  return 0;
}

int Main_Varnel() {
  Varnel_State S;
  return Main_Varnel(S);
}

}  // namespace varnel
