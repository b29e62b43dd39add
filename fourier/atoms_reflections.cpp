// Atoms and reflections of the synthesis: the required commands, the atom file, site
// occupancies, the reflection file, the index and sin(theta)/lambda ranges, and the grid.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "reflections/ksx_reflections_utilities.h"
#include "reflections/ksx_scattering_tables.h"
#include "refine_support/ksx_console_messages.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace fourier {

namespace {

namespace fu = file_units;
namespace CS = KSX_Crystallographic_Symmetry;
using KSX_Console_Messages::Console_Info_Message;
constexpr double Pi = 3.14159265358979323846;

void close_unit(int& unit) {
  if (unit > 0) fu::close(unit);
  unit = 0;
}

// The size of one grid axis: one point per 0.25 A, more than twice the largest index, raised to a
// power of two from 8 to 2^20.
int axis_size(double length, int m) {
  int n = static_cast<int>(std::min(length / 0.25 + 0.5, 1073741824.0));
  if (n <= 2 * m) n = 2 * m + 1;
  if (n > (1 << 20)) return n;
  int p = 8;
  while (p < n) p *= 2;
  return p;
}

// The number of blank-separated words of the line that each read as one number.
int number_words(const std::string& line) {
  std::vector<double> v;
  std::vector<int> iv;
  int count = 0;
  std::string rest = line, word;
  while (true) {
    KSX_String_Utilities::cutst(rest, nullptr, &word);
    if (word.empty()) return count;
    if (Read_Numbers(word, v, iv) == 1) ++count;
  }
}

int raise_power_of_two(int n) {
  if (n > (1 << 20)) return n;
  int p = 8;
  while (p < n) p *= 2;
  return p;
}

void read_atom_file() {
  Fourier_Run_Type& R = Fourier_Run;
  std::vector<double> v;
  std::vector<int> iv;
  R.atoms.N_Atoms = 0;
  std::string line;
  while (R.Err == 0) {
    const int st = fu::read_line(R.atom_unit, line);
    if (st == fu::IO_EOF) break;
    Blank_Tabs(line);
    if (st != fu::IO_OK) {
      Step_Error("Reading the Atom File...");
      break;
    }
    if (line.size() > 80) line.resize(80);
    std::string rest = line, label;
    KSX_String_Utilities::cutst(rest, nullptr, &label);
    if (label.size() > 10) label.resize(10);
    if (!label.empty() && Read_Numbers(label, v, iv) > 0) {
      Step_Error("Name of the atom not found");
      break;
    }
    if (Read_Numbers(rest, v, iv) < 3) {
      Step_Error("In coordinates of the atom");
      break;
    }
    Add_Atom(label, v, "You have exceeded the maximum number of atoms");
  }
  close_unit(R.atom_unit);
  if (R.Err == 0) R.atoms_given = true;
}

void read_reflections() {
  Fourier_Run_Type& R = Fourier_Run;
  std::vector<double> v;
  std::vector<int> iv;
  const std::array<int, 9>& c = R.refl_columns;
  const auto col = [&](int which) -> double { return c[which] > 0 ? v[static_cast<std::size_t>(c[which] - 1)] : 0.0; };
  int counted = 0, headers = 0, line_number = 0;
  std::string line;
  // Each error names the reflection file and the line it stands on, on a line of its own.
  const auto fail = [&](const std::string& message, const std::string& reason = std::string()) {
    Step_Error(message, "In file: " + fixfmt::trimmed(R.hkl_file) + ", line: " + std::to_string(line_number) + reason);
  };
  while (true) {
    const int st = fu::read_line(R.hkl_unit, line);
    if (st == fu::IO_EOF) break;
    ++line_number;
    Blank_Tabs(line);
    if (st != fu::IO_OK) {
      fail("In the Reflections File");
      break;
    }
    if (line.size() > 80) line.resize(80);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    ++counted;
    if (counted >= 6 && line.find("Phase") != std::string::npos) {
      break;
    }
    const int n = Read_Numbers(line, v, iv);
    // A line of five or more numbers with a word among them that is not one (a damaged index or
    // value) is a reflection that cannot be read: taken as a heading line it would be dropped
    // without a word and the map computed without it (a failure reported as success).
    if (n < 5 && number_words(line) >= 5) {
      fail("In the Reflections File...", " (a word of the line is not a number)");
      break;
    }
    if (n < 5) {
      // After the reflections began, a short line of numbers is a cut reflection line, except
      // a line 0 0 0 that ends the list.
      if (!R.refl.empty() && n >= 3 && v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0) {
        break;
      }
      if ((!R.refl.empty() && n > 0) || ++headers > 3) {
        fail("In the Reflections File...");
        break;
      }
      continue;
    }
    // A column beyond the numbers of the line is as malformed as a missing number.
    int needed = 0;
    for (int k : c) needed = std::max(needed, k);
    if (needed > n) {
      fail("In the Reflections File...");
      break;
    }
    // Indices far beyond any diffraction experiment are a damaged line, not a reflection.
    bool indices_ok = true;
    for (int k = 0; k < 3; ++k) indices_ok = indices_ok && std::abs(col(Col_H + k)) <= 99999.0;
    if (!indices_ok) {
      fail("In the Reflections File...");
      break;
    }
    // A fractional index is no reflection: taken as its nearest integer it would put the
    // amplitude on another reflection of the map without a word.
    for (int k = 0; k < 3 && indices_ok; ++k) indices_ok = std::floor(col(Col_H + k)) == col(Col_H + k);
    if (!indices_ok) {
      fail("In the Reflections File...", " (the indices must be whole numbers)");
      break;
    }
    Refl_Type r;
    for (int k = 0; k < 3; ++k) r.hkl[k] = static_cast<int>(std::lround(col(Col_H + k)));
    if (r.hkl[0] == 0 && r.hkl[1] == 0 && r.hkl[2] == 0) {
      break;
    }
    r.fobs = col(Col_Fo);
    r.fcalc = col(Col_Fc);
    r.sfobs = col(Col_Sigma);
    double phase = col(Col_Phase);
    r.f_real = col(Col_A);
    r.f_imag = col(Col_B);
    if (c[Col_Fc] == 0 && (r.f_real != 0.0 || r.f_imag != 0.0)) r.fcalc = std::hypot(r.f_real, r.f_imag);
    if (c[Col_Phase] == 0 && std::abs(r.f_real) > 0.0) phase = std::atan2(r.f_imag, r.f_real) * 180.0 / Pi;
    if (R.msf_mode) {
      phase = r.fobs >= 0.0 ? 0.0 : 180.0;
      r.fcalc = r.fobs = std::abs(r.fobs);
    }
    // Every value must be finite and fit the single precision of the map and its binary file.
    bool values_ok = std::isfinite(phase) && std::abs(phase) <= 1.0e6;
    for (double x : {r.fobs, r.fcalc, r.sfobs, r.f_real, r.f_imag})
      values_ok = values_ok && std::isfinite(x) && std::abs(x) <= std::numeric_limits<float>::max();
    if (!values_ok) {
      fail("In the Reflections File...");
      break;
    }
    if (static_cast<int>(R.refl.size()) >= Max_Reflections) {
      Console_Info_Message("You have more than " + std::to_string(Max_Reflections) + " reflections", R.listing_unit);
      break;
    }
    r.phase = std::fmod(phase + 3600.0, 360.0);
    r.stl = KSX_Reflections_Utilities::hs_i(r.hkl, R.cell);
    r.mult = KSX_Reflections_Utilities::hkl_multi(r.hkl, R.spg, false);
    r.aux1 = 1.0;
    R.refl.push_back(r);
  }
  close_unit(R.hkl_unit);
  // A file without one reflection (empty, or ended before its list) gives a flat map of the F000
  // level that looks like a result: it is an error, not a map (a failure reported as success).
  if (R.Err == 0 && R.refl.empty()) fail("No reflections read from the Reflections File");
}

}  // namespace

void Read_Fourier_Atoms_Reflections() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  if (!R.cell_given) {
    Step_Error("You must provide cell parameters");
    return;
  }
  if (!R.spgr_given) {
    Step_Error("You must provide the symbol of the Space Group");
    return;
  }
  if (R.file_mode & 2) {
    read_atom_file();
    if (R.Err != 0) return;
  }
  if (R.atoms_given)
    for (int i = 0; i < R.atoms.N_Atoms; ++i) {
      KSX_Atoms::Xtal_Atom_Type& a = R.atoms.Atom[static_cast<std::size_t>(i)];
      a.Occ = CS::get_occ_site(a.X, R.spg);
    }
  R.atoms.Atom.resize(static_cast<std::size_t>(R.atoms.N_Atoms));
  if (!R.four_given) {
    Step_Error("You need give the type of Fourier synthesis");
    return;
  }
  if (R.mem_mode) return;
  if (!(R.file_mode & 1)) {
    Step_Error("You must provide a Reflections File");
    return;
  }
  R.refl.clear();
  if (!R.form_given) R.refl_columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  if (R.refl_columns[Col_H] == 0 || R.refl_columns[Col_K] == 0 || R.refl_columns[Col_L] == 0) {
    close_unit(R.hkl_unit);
    Step_Error("No defined HKL-index");
    return;
  }
  read_reflections();
  const int err = R.Err;

  // Ranges over the list.
  R.hmin = {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
  R.hmax = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
  R.s_list_min = std::numeric_limits<double>::max();
  R.s_list_max = -std::numeric_limits<double>::max();
  for (const Refl_Type& r : R.refl) {
    for (int k = 0; k < 3; ++k) {
      R.hmin[k] = std::min(R.hmin[k], r.hkl[k]);
      R.hmax[k] = std::max(R.hmax[k], r.hkl[k]);
    }
    R.s_list_min = std::min(R.s_list_min, r.stl);
    R.s_list_max = std::max(R.s_list_max, r.stl);
  }
  const double in_min = R.s_min, in_max = R.s_max;
  R.s_min = R.smin_given ? std::max(in_min, R.s_list_min) : R.s_list_min;
  R.s_max = R.smax_given ? std::min(in_max, R.s_list_max) : R.s_list_max;

  // Grid.
  // The largest index along each axis, also over the symmetry images that the synthesis places
  // on the grid (in groups that exchange axes they reach beyond the list's own range).
  std::array<int, 3> m{};
  for (int k = 0; k < 3; ++k)
    m[k] = R.refl.empty() ? 0 : std::max(std::abs(R.hmin[k]), std::abs(R.hmax[k]));
  for (const Refl_Type& r : R.refl)
    for (int op = 0; op < R.spg.Multiplicity; ++op) {
      const CS::SymOp_Type& o = R.spg.Ops[static_cast<std::size_t>(op)];
      for (int q = 0; q < 3; ++q)
        m[q] = std::max(m[q], std::abs(r.hkl[0] * o.Rotation[0][q] + r.hkl[1] * o.Rotation[1][q] + r.hkl[2] * o.Rotation[2][q]));
    }
  bool compute = !R.grid_given;
  if (R.grid_given) {
    for (int k = 0; k < 3; ++k)
      if (2 * m[k] >= R.grid[k]) compute = true;
    if (compute) Console_Info_Message("Modifying your Grid dimensions: Grid > 2 H max", R.listing_unit);
  }
  for (int k = 0; k < 3; ++k)
    R.grid[k] = compute ? axis_size(R.cell.cell_len[k], m[k]) : raise_power_of_two(R.grid[k]);
  R.Err = err;
}

void Set_Synthesis_Coefficients() {
  Fourier_Run_Type& R = Fourier_Run;
  for (Refl_Type& r : R.refl) {
    const double c = std::cos(r.phase * Pi / 180.0), s = std::sin(r.phase * Pi / 180.0);
    switch (R.kind) {
      case 1: r.aux2 = r.aux1 * r.fobs * c, r.aux3 = r.aux1 * r.fobs * s; break;
      case 2: r.aux2 = r.aux1 * r.fcalc * c, r.aux3 = r.aux1 * r.fcalc * s; break;
      case 3: r.aux2 = (r.fobs - r.fcalc) * c, r.aux3 = (r.fobs - r.fcalc) * s; break;
      case 4: r.aux2 = r.fobs * r.fobs, r.aux3 = 0.0; break;
      case 5: r.aux2 = r.fcalc * r.fcalc, r.aux3 = 0.0; break;
      default: r.aux2 = r.f_real, r.aux3 = r.f_imag;
    }
  }
}

void Blank_Tabs(std::string& line) { std::replace(line.begin(), line.end(), '\t', ' '); }

int Read_Numbers(const std::string& text, std::vector<double>& v, std::vector<int>& iv) {
  v.assign(15, 0.0);
  iv.assign(15, 0);
  int n = 0;
  KSX_String_Utilities::GETNUM(text, v, iv, n);
  KSX_String_Utilities::init_err_string();
  return n;
}

bool Add_Atom(const std::string& label, const std::vector<double>& x, const std::string& full_message) {
  Fourier_Run_Type& R = Fourier_Run;
  if (R.atoms.N_Atoms >= Max_Atoms) {
    Console_Info_Message(full_message, R.listing_unit);
    return false;
  }
  KSX_Atoms::Xtal_Atom_Type& a = R.atoms.Atom[static_cast<std::size_t>(R.atoms.N_Atoms)];
  a = KSX_Atoms::Xtal_Atom_Type{};
  a.Label = label;
  KSX_Scattering_Tables::Lookup_Chem_Symbol(label, a.Chem_Symbol);
  a.X = {x[0], x[1], x[2]};
  a.Active = true;
  ++R.atoms.N_Atoms;
  return true;
}

}  // namespace fourier
