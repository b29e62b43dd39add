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
  int lineno = 0;
  std::string line;
  while (R.Err == 0) {
    const int st = fu::read_line(R.atom_unit, line);
    if (st == fu::IO_EOF) break;
    ++lineno;
    Blank_Tabs(line);
    const std::string where = File_Line(R.atom_file, lineno) + (st == fu::IO_OK && !line.empty() ? ": " + line : "");
    if (st != fu::IO_OK) {
      Step_Error("Reading the Atom File...", where);
      break;
    }
    if (line.size() > 80) line.resize(80);
    std::string rest = line, label;
    KSX_String_Utilities::cutst(rest, nullptr, &label);
    if (label.size() > 10) label.resize(10);
    if (!label.empty() && Read_Numbers(label, v, iv) > 0) {
      Step_Error("Name of the atom not found", where);
      break;
    }
    if (Read_Numbers(rest, v, iv) < 3) {
      Step_Error("In coordinates of the atom", where);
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
  int counted = 0, headers = 0, lineno = 0;
  std::vector<int> headings;  // lines left out as heading lines
  std::string stop;           // why the reading stopped before the end of the file
  std::string line;
  while (true) {
    const int st = fu::read_line(R.hkl_unit, line);
    if (st == fu::IO_EOF) break;
    ++lineno;
    Blank_Tabs(line);
    const std::string where = File_Line(R.hkl_file, lineno) + (st == fu::IO_OK ? ": " + line.substr(0, 80) : "");
    const auto failed = [&](const std::string& message) {
      Step_Error(message, where);
      stop = "the line is in error";
    };
    if (st != fu::IO_OK) {
      failed("In the Reflections File");
      break;
    }
    if (line.size() > 80) line.resize(80);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    ++counted;
    if (counted >= 6 && line.find("Phase") != std::string::npos) {
      stop = "a line with \"Phase\" starts the block of another phase";
      break;
    }
    const int n = Read_Numbers(line, v, iv);
    if (n < 5) {
      // After the reflections began, a short line of numbers is a cut reflection line, except
      // a line 0 0 0 that ends the list.
      if (!R.refl.empty() && n >= 3 && v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0) {
        stop = "0 0 0 ends the reflections";
        break;
      }
      if ((!R.refl.empty() && n > 0) || ++headers > 3) {
        failed("In the Reflections File...");
        break;
      }
      headings.push_back(lineno);
      continue;
    }
    // A column beyond the numbers of the line is as malformed as a missing number.
    int needed = 0;
    for (int k : c) needed = std::max(needed, k);
    if (needed > n) {
      failed("In the Reflections File...");
      break;
    }
    // Indices far beyond any diffraction experiment are a damaged line, not a reflection.
    bool indices_ok = true;
    for (int k = 0; k < 3; ++k) indices_ok = indices_ok && std::abs(col(Col_H + k)) <= 99999.0;
    if (!indices_ok) {
      failed("In the Reflections File...");
      break;
    }
    Refl_Type r;
    for (int k = 0; k < 3; ++k) r.hkl[k] = static_cast<int>(std::lround(col(Col_H + k)));
    if (r.hkl[0] == 0 && r.hkl[1] == 0 && r.hkl[2] == 0) {
      stop = "0 0 0 ends the reflections";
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
      failed("In the Reflections File...");
      break;
    }
    if (static_cast<int>(R.refl.size()) >= Max_Reflections) {
      Console_Info_Message("You have more than " + std::to_string(Max_Reflections) + " reflections", R.listing_unit);
      stop = "the list holds " + std::to_string(Max_Reflections) + " reflections";
      break;
    }
    r.phase = std::fmod(phase + 3600.0, 360.0);
    if (r.phase < 0.0) r.phase += 360.0;
    r.stl = KSX_Reflections_Utilities::hs_i(r.hkl, R.cell);
    r.mult = KSX_Reflections_Utilities::hkl_multi(r.hkl, R.spg, false);
    r.aux1 = 1.0;
    R.refl.push_back(r);
  }
  close_unit(R.hkl_unit);
  // What was read, and what was not: a count that differs from the file's is never silent.
  const std::string count = std::to_string(R.refl.size()) + (R.refl.size() == 1 ? " reflection" : " reflections");
  std::string ending = "the reading stopped at line " + std::to_string(lineno) + ": " + stop;
  if (stop.empty()) ending = lineno == 0 ? "a file without lines" : "up to the end of the file (line " + std::to_string(lineno) + ")";
  Step_Info(count + " read from " + R.hkl_file + ", " + ending);
  if (!headings.empty()) {
    std::string list;
    for (int h : headings) list += (list.empty() ? "" : ", ") + std::to_string(h);
    Step_Info("Lines of " + R.hkl_file + " left out as heading lines (fewer than five numbers): " + list);
  }
}

}  // namespace

void Read_Fourier_Atoms_Reflections() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  if (!R.cell_given) {
    Step_Error("You must provide cell parameters", "In file " + R.input_file);
    return;
  }
  if (!R.spgr_given) {
    Step_Error("You must provide the symbol of the Space Group", "In file " + R.input_file);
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
    Step_Error("You need give the type of Fourier synthesis", "In file " + R.input_file);
    return;
  }
  if (R.mem_mode) return;
  if (!(R.file_mode & 1)) {
    Step_Error("You must provide a Reflections File", "In file " + R.input_file);
    return;
  }
  R.refl.clear();
  if (!R.form_given) R.refl_columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  if (R.refl_columns[Col_H] == 0 || R.refl_columns[Col_K] == 0 || R.refl_columns[Col_L] == 0) {
    close_unit(R.hkl_unit);
    Step_Error("No defined HKL-index", "In file " + R.input_file);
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
  const std::array<int, 3> asked = R.grid;
  for (int k = 0; k < 3; ++k)
    R.grid[k] = compute ? axis_size(R.cell.cell_len[k], m[k]) : raise_power_of_two(R.grid[k]);
  // The transform's grid is raised to powers of two: a grid that differs from the one asked for
  // is said, in the listing and on the console.
  if (R.grid_given && R.grid != asked) {
    const std::string text = "Grid used for the map: " + std::to_string(R.grid[0]) + " " + std::to_string(R.grid[1]) + " " +
                             std::to_string(R.grid[2]) + " (asked for " + std::to_string(asked[0]) + " " +
                             std::to_string(asked[1]) + " " + std::to_string(asked[2]) + ")";
    Step_Info(text);
  }
  R.Err = err;
  // A reflection file without one reflection (empty, or cut before its list) is an error: its
  // map would be a flat F000 level that looks like a result of the structure.
  if (R.Err == 0 && R.refl.empty()) {
    Step_Error("No reflections read from the Reflections File", "In file " + R.hkl_file);
  }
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
