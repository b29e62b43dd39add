// The input dialog of the job: its eight pages with their modes (init, write, read, modify,
// button), the checks made at OK, the Edit commands that open it on one page, and the New
// command.
#include <algorithm>
#include <cctype>

#include "fourier/ombrel/ombrel_input_dialog.h"
#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/file_names.h"
#include "text/fixed_format.h"

namespace ombrel {

namespace pk = pull_kit;

namespace {

// These numbers, like the field numbers in the pages below, are the identifiers by which the
// dialog kit finds a dialog, its tab control or a field. They must agree with the dialog
// definition that WDialogLoad brings in.
constexpr int Input_Dialog = 116, Tabs = 1002, Title_Field = 1147;
// Edit_Fourier_Input fills and reads the pages in this order. At OK the first page that fails
// stops the reading, so the order also decides which error is shown first. A number added here
// needs its case in run_page, or the page is silently passed over.
constexpr std::array<int, 8> Pages = {102, 103, 104, 106, 118, 115, 109, 105};

// A page reports a bad field through error_flag rather than a return value: the OK branch of
// Edit_Fourier_Input tests the flag after each page and keeps the dialog open when it is set.
void fail(Ombrel_Job& O, const std::string& text) {
  pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, text, "Error Message");
  O.Shell.error_flag = true;
}

void state(int field, bool on) { pk::WDialogFieldState(field, on ? 1 : 0); }

// The separator at the end makes the proposal a folder and not a file name: "/data" with the
// separator "/" gives "/data/". Without a working directory the result is blank, with no lone
// separator that would point to the root.
std::string start_folder(Ombrel_Job& O) {
  const std::string d = fixfmt::trimmed(O.Job.work_dir);
  return d.empty() ? std::string() : d + O.Shell.path_sep;
}

// The table is loaded on first use and again after remove_spgr_info has dropped it, so callers
// need no set-up of their own. The reference returned is valid only until that removal.
const std::vector<KSX_Symmetry_Tables::Spgr_Setting_Type>& settings() {
  if (!KSX_Symmetry_Tables::Spgr_Info) KSX_Symmetry_Tables::set_spgr_info();
  return *KSX_Symmetry_Tables::Spgr_Info;
}

// Both menus are filled in table order, so option p of either one stands for table[p - 1].
// Space_Group_Page relies on this when it copies a position from one menu to the other.
void load_group_lists() {
  std::vector<std::string> hm, hall;
  for (const auto& s : settings()) hm.push_back(s.hm_symbol), hall.push_back(s.hall_symbol);
  pk::WDialogPutMenu(1017, hm, -1, 1);
  pk::WDialogPutMenu(1018, hall, -1, 1);
}

// The grid keeps at least three rows. With n = 2, rows 1 and 2 are labelled and get cell state 1,
// while row 3 gets state 2; with n = 5 there are five rows, all labelled.
void atom_grid(int n) {
  state(1007, true);
  pk::WGridRows(1007, std::max(n, 3));
  for (int r = 1; r <= std::max(n, 3); ++r) {
    if (r <= n) {
      pk::WGridLabelRow(1007, r, "Atom " + std::to_string(r));
      for (int c = 1; c <= 6; ++c) pk::WGridStateCell(1007, c, r, 1);
    } else {
      for (int c = 1; c <= 6; ++c) pk::WGridStateCell(1007, c, r, 2);
    }
  }
}

}  // namespace

// Only the first letter counts, in either case: "write" and "W" both give 'w'. An empty mode gives
// a blank, which matches no case, so the page does nothing. The cast to unsigned char is needed
// because tolower is undefined for negative char values.
char Input_Page_Mode(const std::string& mode) {
  return mode.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(mode[0])));
}

void Data_Files_Page(Ombrel_Job& O, const std::string& mode) {
  pk::WDialogSelect(102);
  switch (Input_Page_Mode(mode)) {
    case 'i':
      for (int f : {1028, 1078, 1049}) pk::WDialogPutString(f, "");
      pk::WDialogPutCheckBox(1063, 0);
      break;
    case 'w':
      pk::WDialogPutString(1028, fixfmt::trimmed(O.Job.code));
      pk::WDialogPutCheckBox(1063, O.Job.write_binary ? 1 : 0);
      pk::WDialogPutString(1078, fixfmt::trimmed(O.Job.work_dir));
      pk::WDialogPutString(1049, fixfmt::trimmed(O.Job.output_file));
      break;
    case 'b': {
      // The choice goes into the field only. O.Job.work_dir takes it over in read mode, so leaving
      // the dialog by Cancel at this point keeps the earlier directory.
      std::string folder = fixfmt::trimmed(O.Job.work_dir);
      pk::WSelectDir(64, folder, "Working Directory");
      if (pk::WInfoDialog(pk::Exit_Confirmed) == 1) pk::WDialogPutString(1078, folder);
      break;
    }
    case 'r': {
      // Asking for the error state here discards what earlier calls left behind, so that the same
      // question after the reads speaks for this page's fields alone. The other pages' read modes
      // start in the same way.
      pk::InfoError(1);
      int binary = 0;
      pk::WDialogGetString(1028, O.Job.code);
      pk::WDialogGetString(1078, O.Job.work_dir);
      pk::WDialogGetCheckBox(1063, binary);
      O.Job.write_binary = binary != 0;
      pk::WDialogGetString(1049, O.Job.output_file);
      // The code may not be blank, since the names of the input file and the peaks file are built
      // from it.
      if (pk::InfoError(1) != 0 || fixfmt::trimmed(O.Job.code).empty()) fail(O, "Some fields are undefined on Data File Dialog");
      break;
    }
    default: break;
  }
}

void Cell_Page(Ombrel_Job& O, const std::string& mode) {
  pk::WDialogSelect(103);
  constexpr std::array<int, 6> fields = {1008, 1009, 1010, 1011, 1012, 1013};
  switch (Input_Page_Mode(mode)) {
    case 'i':
      for (int f : fields) pk::WDialogClearField(f);
      O.Job.cell_given = false;
      break;
    case 'w':
      for (std::size_t k = 0; k < 6; ++k) pk::WDialogPutReal(fields[k], O.Job.cell[k]);
      break;
    case 'r':
      pk::InfoError(1);
      // All six fields are read before the error is tested, so one message covers however many of
      // them are undefined.
      for (std::size_t k = 0; k < 6; ++k) pk::WDialogGetReal(fields[k], O.Job.cell[k]);
      if (pk::InfoError(1) != 0) fail(O, "Some fields are undefined on Cell parameters");
      break;
    default: break;
  }
}

// The group can be given by number (1020), by Hermann-Mauguin symbol (1017) or by Hall symbol
// (1018). Radio buttons 1021, 1022 and 1023 open one of these fields and close the other two, and
// modify mode carries a change in one field over to the others.
void Space_Group_Page(Ombrel_Job& O, const std::string& mode, int changed) {
  pk::WDialogSelect(104);
  const auto& table = settings();
  // Several settings can share one group number; the first in the table is taken. A match at index
  // 0 gives option 1, and a number not in the table leaves pos at 0, meaning no choice.
  auto choose_number = [&](int number) {
    int pos = 0;
    for (std::size_t k = 0; k < table.size(); ++k)
      if (table[k].spg_number == number) {
        pos = static_cast<int>(k) + 1;
        break;
      }
    pk::WDialogPutOption(1017, pos);
    pk::WDialogPutOption(1018, pos);
  };
  switch (Input_Page_Mode(mode)) {
    case 'i':
      load_group_lists();
      pk::WDialogPutRadioButton(1021);
      pk::WDialogPutOption(1017, 0);
      pk::WDialogPutOption(1018, 0);
      state(1017, false), state(1018, false);
      break;
    case 'w': {
      load_group_lists();
      pk::WDialogPutRadioButton(1022);
      state(1020, false), state(1018, false);
      std::string symbol = O.Job.spg_symbol;
      // The job's own symbol is changed to capitals, not just a copy for the search: "p 21/c"
      // becomes "P 21/C". The table's symbols are compared as they are stored, apart from outer
      // blanks.
      for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      O.Job.spg_symbol = symbol;
      int pos = 0;
      for (std::size_t k = 0; k < table.size(); ++k)
        if (fixfmt::trimmed(table[k].hm_symbol) == fixfmt::trimmed(symbol)) {
          pos = static_cast<int>(k) + 1;
          break;
        }
      if (pos == 0) {
        // An unknown symbol is only announced here. error_flag stays as it was, so the dialog
        // still opens and a group can be picked from the menus.
        pk::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, "Space Group undetermined", "Info Message");
      } else {
        pk::WDialogPutInteger(1020, table[static_cast<std::size_t>(pos - 1)].spg_number);
        pk::WDialogPutOption(1017, pos);
        pk::WDialogPutOption(1018, pos);
      }
      break;
    }
    case 'm': {
      int pos = 0;
      if (changed == 1017 || changed == 1018) {
        pk::WDialogGetOption(changed, pos);
        pk::WDialogPutInteger(1020, pos >= 1 ? table[static_cast<std::size_t>(pos - 1)].spg_number : 0);
        // The same position fits the other menu because both follow the table. Picking entry 3 in
        // 1017 sets 1018 to 3 and 1020 to the number of table[2].
        pk::WDialogPutOption(changed == 1017 ? 1018 : 1017, pos);
      } else if (changed == 1020) {
        int number = 0;
        pk::WDialogGetInteger(1020, number);
        choose_number(number);
      } else if (changed == 1021) {
        state(1020, true), state(1017, false), state(1018, false);
      } else if (changed == 1022) {
        state(1017, true), state(1020, false), state(1018, false);
      } else if (changed == 1023) {
        state(1018, true), state(1020, false), state(1017, false);
      }
      break;
    }
    case 'r': {
      pk::InfoError(1);
      // Clearing the symbol first makes a failed lookup visible: an unknown number or an empty
      // menu choice leaves it blank, and the test at the end of this case rejects the page.
      O.Job.spg_symbol.clear();
      int which = 0;
      pk::WDialogGetRadioButton(1021, which);
      if (which == 1) {
        int number = 0;
        pk::WDialogGetInteger(1020, number);
        for (const auto& s : table)
          if (s.spg_number == number) {
            O.Job.spg_symbol = s.hm_symbol;
            break;
          }
      } else {
        // This branch serves the Hall choice as well. Menu 1017 was moved along with 1018 in
        // modify mode, so its position already names the chosen setting.
        int pos = 0;
        pk::WDialogGetOption(1017, pos);
        if (pos >= 1 && pos <= static_cast<int>(table.size())) O.Job.spg_symbol = table[static_cast<std::size_t>(pos - 1)].hm_symbol;
      }
      // After this call the reference table no longer points to anything valid and must not be
      // used in this case. If a later page rejects the OK, the next call of this page loads the
      // table again through settings().
      KSX_Symmetry_Tables::remove_spgr_info();
      if (pk::InfoError(1) != 0 || fixfmt::trimmed(O.Job.spg_symbol).empty()) fail(O, "The SpaceGroup Information is undefined");
      break;
    }
    default: break;
  }
}

void Fourier_Page(Ombrel_Job& O, const std::string& mode, int changed) {
  pk::WDialogSelect(106);
  auto grid_fields = [](bool on) { state(1025, on), state(1026, on), state(1027, on); };
  switch (Input_Page_Mode(mode)) {
    case 'i':
      pk::WDialogPutOption(1016, 1);
      pk::WDialogPutRadioButton(1019);
      grid_fields(false);
      break;
    case 'w':
      pk::WDialogPutOption(1016, O.Job.synthesis);
      pk::WDialogPutReal(1014, O.Job.f000_value);
      pk::WDialogPutReal(1015, O.Job.scale);
      // One zero is enough to count as no grid given: 64, 64, 0 selects button 1019 and closes all
      // three fields.
      if (O.Job.Nx == 0 || O.Job.Ny == 0 || O.Job.Nz == 0) {
        pk::WDialogPutRadioButton(1019);
        grid_fields(false);
      } else {
        pk::WDialogPutRadioButton(1024);
        grid_fields(true);
        pk::WDialogPutInteger(1025, O.Job.Nx);
        pk::WDialogPutInteger(1026, O.Job.Ny);
        pk::WDialogPutInteger(1027, O.Job.Nz);
      }
      break;
    case 'm':
      if (changed == 1019) grid_fields(false);
      if (changed == 1024) grid_fields(true);
      break;
    case 'r': {
      pk::InfoError(1);
      // The zeros stand unless button 1024, the second of its group, is chosen. They are also how
      // write mode recognises the choice of 1019 when the dialog is opened again.
      O.Job.Nx = O.Job.Ny = O.Job.Nz = 0;
      pk::WDialogGetOption(1016, O.Job.synthesis);
      pk::WDialogGetReal(1014, O.Job.f000_value);
      pk::WDialogGetReal(1015, O.Job.scale);
      int which = 1;
      pk::WDialogGetRadioButton(1019, which);
      if (which == 2) {
        pk::WDialogGetInteger(1025, O.Job.Nx);
        pk::WDialogGetInteger(1026, O.Job.Ny);
        pk::WDialogGetInteger(1027, O.Job.Nz);
      }
      if (pk::InfoError(1) != 0) fail(O, "Some fields on Fourier FFT are undefined");
      break;
    }
    default: break;
  }
}

// Buttons 1003, 1004 and 1005 choose between no atoms, an atoms file, and atoms typed into the
// grid. The helper set opens the fields of one choice and closes the rest; the grid also stays
// closed while the atom count is 0.
void Atoms_Page(Ombrel_Job& O, const std::string& mode, int changed) {
  pk::WDialogSelect(118);
  auto set = [](bool file, bool count, bool grid) {
    state(1006, file), state(1271, file), state(1268, count), state(1007, grid);
  };
  switch (Input_Page_Mode(mode)) {
    case 'i': set(false, false, false); break;
    case 'b': {
      std::string name = start_folder(O);
      pk::WSelectFile("Fourier Atoms File|*.atm|", 10, name, "Load Atoms File");
      if (pk::WInfoDialog(pk::Exit_Confirmed) == 1) pk::WDialogPutString(1006, name);
      break;
    }
    case 'm':
      if (changed == 1003) set(false, false, false);
      if (changed == 1004) set(true, false, false);
      if (changed == 1005) {
        int n = 0;
        pk::WDialogGetInteger(1268, n);
        set(false, true, n != 0);
      }
      if (changed == 1268) {
        int n = 0;
        pk::WDialogGetInteger(1268, n);
        // atom_grid opens the grid itself, so only a count of zero needs the explicit closing.
        if (n == 0) state(1007, false);
        else atom_grid(n);
      }
      break;
    case 'w': {
      const int n = O.Job.atom_list.N_Atoms;
      if (n <= 0) {
        pk::WDialogPutRadioButton(1003);
        set(false, false, false);
      } else if (!fixfmt::trimmed(O.Job.atoms_file).empty()) {
        pk::WDialogPutRadioButton(1004);
        set(true, false, false);
        pk::WDialogPutString(1006, fixfmt::trimmed(O.Job.atoms_file));
      } else {
        pk::WDialogPutRadioButton(1005);
        state(1006, false), state(1271, false), state(1268, true);
        pk::WDialogPutInteger(1268, n);
        atom_grid(n);
        for (int r = 1; r <= n; ++r) {
          const auto& a = O.Job.atom_list.Atom[static_cast<std::size_t>(r - 1)];
          // Labels go into the grid exactly ten characters wide: "Fe1" gets seven blanks and a
          // longer label is cut. Read mode trims the blanks off again.
          pk::WGridPutCellString(1007, 1, r, fixfmt::pad(a.Label, 10).substr(0, 10));
          pk::WGridPutCellReal(1007, 2, r, a.X[0], "(f8.4)");
          pk::WGridPutCellReal(1007, 3, r, a.X[1], "(f8.4)");
          pk::WGridPutCellReal(1007, 4, r, a.X[2], "(f8.4)");
          pk::WGridPutCellReal(1007, 5, r, a.Occ, "(f8.4)");
          pk::WGridPutCellReal(1007, 6, r, a.Biso, "(f8.4)");
        }
      }
      break;
    }
    case 'r': {
      pk::InfoError(1);
      int which = 1;
      pk::WDialogGetRadioButton(1003, which);
      // A blank file name is not a field error to the kit, so it is remembered separately and
      // joined with InfoError at the end.
      bool bad = false;
      if (which == 1) {
        O.Job.atoms_given = false;
      } else if (which == 2) {
        pk::WDialogGetString(1006, O.Job.atoms_file);
        bad = fixfmt::trimmed(O.Job.atoms_file).empty();
      } else {
        int n = 0;
        pk::WDialogGetInteger(1268, n);
        if (n <= 0) {
          O.Job.atom_list = KSX_Atoms::Xtal_Atom_List_Type{};
        } else {
          // The list is set up anew only when it is too short. With room for 10 atoms and n = 4
          // the storage stays and N_Atoms becomes 4, so Atom.size() may exceed the number of atoms
          // in use; loops must go by N_Atoms.
          if (static_cast<int>(O.Job.atom_list.Atom.size()) < n) KSX_Atoms::Init_Atom_List(n, O.Job.atom_list);
          O.Job.atom_list.N_Atoms = n;
          for (int r = 1; r <= n; ++r) {
            auto& a = O.Job.atom_list.Atom[static_cast<std::size_t>(r - 1)];
            pk::WGridGetCellString(1007, 1, r, a.Label);
            a.Label = fixfmt::trimmed(a.Label);
            pk::WGridGetCellReal(1007, 2, r, a.X[0]);
            pk::WGridGetCellReal(1007, 3, r, a.X[1]);
            pk::WGridGetCellReal(1007, 4, r, a.X[2]);
            pk::WGridGetCellReal(1007, 5, r, a.Occ);
            pk::WGridGetCellReal(1007, 6, r, a.Biso);
          }
        }
      }
      if (bad || pk::InfoError(1) != 0) fail(O, "Some fields on Atoms informations are undefined");
      break;
    }
    default: break;
  }
}

void Reflections_Page(Ombrel_Job& O, const std::string& mode) {
  pk::WDialogSelect(115);
  // The order matters, not the numbers: columns[k] is the field of O.Job.refl_columns[k] in both
  // write and read mode. Sorting this list would swap the column assignments of the job.
  constexpr std::array<int, 9> columns = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
  constexpr std::array<int, 3> limits = {1077, 1149, 1150};
  auto enable = [&](bool on) {
    for (int f : columns) state(f, on);
    for (int f : limits) state(f, on);
  };
  switch (Input_Page_Mode(mode)) {
    // In a new job the columns and limits stay closed until a reflection file has been chosen with
    // the button.
    case 'i': enable(false); break;
    case 'b': {
      std::string name = start_folder(O);
      pk::WSelectFile("Fourier Reflections File|*.fou|", 10, name, "Load Reflections File");
      if (pk::WInfoDialog(pk::Exit_Confirmed) == 1) {
        pk::WDialogPutString(1050, name);
        enable(true);
      }
      break;
    }
    case 'w':
      pk::WDialogPutString(1050, fixfmt::trimmed(O.Job.refl_file));
      pk::WDialogPutReal(1077, O.Job.s_min);
      pk::WDialogPutReal(1149, O.Job.s_max);
      pk::WDialogPutReal(1150, O.Job.sigma_limit);
      for (std::size_t k = 0; k < 9; ++k) pk::WDialogPutInteger(columns[k], O.Job.refl_columns[k]);
      break;
    case 'r': {
      pk::InfoError(1);
      pk::WDialogGetString(1050, O.Job.refl_file);
      bool blank = fixfmt::trimmed(O.Job.refl_file).empty();
      if (blank) {
        fail(O, "You need select a reflection file");
      } else {
        pk::WDialogGetReal(1077, O.Job.s_min);
        pk::WDialogGetReal(1149, O.Job.s_max);
        pk::WDialogGetReal(1150, O.Job.sigma_limit);
        for (std::size_t k = 0; k < 9; ++k) pk::WDialogGetInteger(columns[k], O.Job.refl_columns[k]);
      }
      if (pk::InfoError(1) != 0) fail(O, "Some fields are undefined on Reflections Information");
      break;
    }
    default: break;
  }
}

void Peaks_Page(Ombrel_Job& O, const std::string& mode, int changed) {
  pk::WDialogSelect(109);
  switch (Input_Page_Mode(mode)) {
    case 'i': state(1030, false); break;
    case 'm':
      if (changed == 1031) {
        int on = 0;
        pk::WDialogGetCheckBox(1031, on);
        state(1030, on != 0);
        pk::WDialogPutString(1123, on ? "codefil.pks" : "");
      }
      break;
    case 'w':
      if (O.Job.n_peaks == 0) {
        pk::WDialogPutCheckBox(1031, 0);
      } else {
        pk::WDialogPutCheckBox(1031, 1);
        pk::WDialogPutInteger(1030, O.Job.n_peaks);
        pk::WDialogPutString(1123, fixfmt::trimmed(O.Job.code) + ".pks");
      }
      break;
    case 'r': {
      pk::InfoError(1);
      // An unticked box therefore gives n_peaks = 0, the value from which write mode decides to
      // leave the box unticked. The file name in 1123 is for display and is not read back.
      O.Job.n_peaks = 0;
      int on = 0;
      pk::WDialogGetCheckBox(1031, on);
      O.Job.search_peaks = on != 0;
      if (O.Job.search_peaks) pk::WDialogGetInteger(1030, O.Job.n_peaks);
      if (pk::InfoError(1) != 0) fail(O, "Some fields are undefined on Peaks Dialog");
      break;
    }
    default: break;
  }
}

void Output_Page(Ombrel_Job& O, const std::string& mode, int changed) {
  pk::WDialogSelect(105);
  auto fields = [](bool on) { state(1119, on), state(1122, on), state(1126, on); };
  switch (Input_Page_Mode(mode)) {
    case 'i': fields(false); break;
    case 'm':
      if (changed == 1118) {
        int on = 0;
        pk::WDialogGetCheckBox(1118, on);
        fields(on != 0);
      }
      break;
    case 'w':
      if (O.Job.list_option == 0) fields(false);
      if (O.Job.list_option & 1) pk::WDialogPutCheckBox(1064, 1);
      if (O.Job.list_option & 2) {
        pk::WDialogPutCheckBox(1118, 1);
        fields(true);
        pk::WDialogPutReal(1119, O.Job.dist_min);
        pk::WDialogPutReal(1122, O.Job.dist_max);
        pk::WDialogPutReal(1126, O.Job.angle_dmax);
      }
      break;
    case 'r': {
      pk::InfoError(1);
      int atoms = 0, geometry = 0;
      pk::WDialogGetCheckBox(1064, atoms);
      pk::WDialogGetCheckBox(1118, geometry);
      // The two boxes are kept as bits: 1064 adds 1 and 1118 adds 2, so both ticked give 3. Write
      // mode tests the same bits, and a further option would need the next free one, 4.
      O.Job.list_option = (atoms ? 1 : 0) + (geometry ? 2 : 0);
      pk::WDialogGetReal(1119, O.Job.dist_min);
      pk::WDialogGetReal(1122, O.Job.dist_max);
      pk::WDialogGetReal(1126, O.Job.angle_dmax);
      if (pk::InfoError(1) != 0) fail(O, "Some fields are undefined on List Information");
      break;
    }
    default: break;
  }
}

namespace {

// The default of 0 for changed matches no field number, so it suits the modes that do not look at
// it.
void run_page(Ombrel_Job& O, int page, const std::string& mode, int changed = 0) {
  switch (page) {
    case 102: Data_Files_Page(O, mode); break;
    case 103: Cell_Page(O, mode); break;
    case 104: Space_Group_Page(O, mode, changed); break;
    case 106: Fourier_Page(O, mode, changed); break;
    case 118: Atoms_Page(O, mode, changed); break;
    case 115: Reflections_Page(O, mode); break;
    case 109: Peaks_Page(O, mode, changed); break;
    case 105: Output_Page(O, mode, changed); break;
    default: break;
  }
}

}  // namespace

// Without a page the dialog starts a new job with init mode; with one it shows the present job
// with write mode, and a page above 0 also chooses the tab. Pages store their fields in O.Job only
// at OK. The outcome is passed on in O.Shell: cancelled after Cancel, modified after an accepted
// OK of an edit.
void Edit_Fourier_Input(Ombrel_Job& O, std::optional<int> page) {
  if (page) O.Shell.modified = false;
  if (!pk::WDialogLoad(Input_Dialog)) return;
  for (int p : Pages) run_page(O, p, page ? "write" : "init");
  pk::WDialogSelect(Input_Dialog);
  if (page && *page > 0) {
    pk::WDialogPutString(Title_Field, fixfmt::trimmed(O.Job.title));
    pk::WDialogSetTab(Tabs, *page);
  }
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  // Field-change messages are switched on only after the pages have been filled, and off again
  // before the dialog is unloaded.
  pk::WMessageEnable(pk::Field_Changed, 1);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    int shown = 0;
    // The page functions leave their own page selected, so the outer dialog has to be selected
    // again before its tab control can be asked which page is shown.
    pk::WDialogSelect(Input_Dialog);
    pk::WDialogGetTab(Tabs, shown);
    if (type == platform::Event_Push_Button) {
      if (m.value == 1082 && shown == 102) {
        // Button 1271 occurs on both the atoms and the reflections page; the page shown decides
        // which file selector opens.
        Data_Files_Page(O, "button");
      } else if (m.value == 1271 && (shown == 118 || shown == 115)) {
        run_page(O, shown, "button");
      } else if (m.value == 2) {
        O.Shell.cancelled = true;
        break;
      } else if (m.value == 1) {
        pk::WDialogSelect(Input_Dialog);
        pk::WDialogGetString(Title_Field, O.Job.title);
        O.Shell.error_flag = false;
        // Reading stops at the first page that fails, so the user meets one error at a time. The
        // pages before it have already stored their values in O.Job.
        for (int p : Pages) {
          run_page(O, p, "read");
          if (O.Shell.error_flag) break;
        }
        if (O.Shell.error_flag) {
          // The error has been shown and the dialog goes on; clearing the flag keeps a refused OK
          // from looking like an error to the caller if the user then cancels.
          O.Shell.error_flag = false;
        } else {
          if (page) O.Shell.modified = true;
          break;
        }
      }
    } else if (type == platform::Event_Field_Changed) {
      // A change is passed on only when both values of the message name the same field. The cell
      // page has no modify mode and is left out.
      if (m.value == m.value2 && shown != 103) run_page(O, shown, "modify", m.value);
    }
    // Every other event, a close request of the main window included, is ignored: the dialog
    // ends only by its OK or Cancel (closing its own frame is a Cancel).
    pk::WDialogSelect(Input_Dialog);
  }
  pk::WMessageEnable(pk::Field_Changed, 0);
  pk::WDialogUnload(Input_Dialog);
}

// Clearing cancelled first matters, because the dialog only ever sets it and an earlier Cancel
// would otherwise hide this edit. If the dialog cannot be loaded, modified stays false and the
// menu is left alone. Page 0 keeps the Plot item as it is.
void Edit_Input_Page(Ombrel_Job& O, int page) {
  O.Shell.cancelled = false;
  Edit_Fourier_Input(O, page);
  if (!O.Shell.cancelled && O.Shell.modified) {
    for (int id : {Cmd::Fourier_Program, Cmd::Save, Cmd::Print_File}) Set_Menu_Item(id, true);
    if (page > 0) Set_Menu_Item(Cmd::Plot, false);
  }
}

void New_Fourier_Input(Ombrel_Job& O) {
  O.Shell.cancelled = false;
  Edit_Fourier_Input(O, std::nullopt);
  Draw_Start_Screen();
  if (O.Shell.cancelled) return;
  const std::string folder = fixfmt::trimmed(O.Job.work_dir);
  // The input file name below is given no folder of its own, so the change of directory has to
  // come before the file is written.
  if (!folder.empty()) pk::IOsDirChange(folder);
  const std::string code = fixfmt::trimmed(O.Job.code);
  const auto dot = file_names::first_dot(code);
  // Anything from the first dot on is replaced: "quartz" and "quartz.v2" both give "quartz.inp".
  O.Job.input_file = dot == std::string::npos ? code + ".inp" : code.substr(0, dot + 1) + "inp";
  O.Shell.file_kind = 0;
  Write_Fourier_Input(O);
  // A failed or cancelled write ends the command here, before the status line names the file and
  // the menu items that work on it are enabled.
  if (O.Shell.error_flag || O.Shell.cancelled) return;
  O.Status_Parts[1] = "File: " + O.Job.input_file;
  Show_Status(O);
  for (int id : {Cmd::Edit, Cmd::Calculations, Cmd::Fourier_Program}) Set_Menu_Item(id, true);
}

}  // namespace ombrel
