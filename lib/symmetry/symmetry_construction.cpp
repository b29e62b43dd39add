// KSX_Crystallographic_Symmetry: construction of a space group. Set_SpaceGroup decides what kind
// of text it received (number, Hermann-Mauguin or Hall symbol, generators, full operator list),
// looks the setting up in the table of 612 settings, lets the matching interpreter build the
// reduced set of operators and completes the group record: inversion and centring copies,
// operator texts, Laue class and point group, the centre text and the special Wyckoff orbits.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;
namespace tables = KSX_Symmetry_Tables;
namespace su = KSX_String_Utilities;

constexpr int max_ops = 192;
constexpr int max_texts = 48;

constexpr std::array<const char*, 7> system_names = {
    "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};
constexpr std::array<const char*, 8> bravais_texts = {
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};
constexpr std::array<const char*, 3> centre_texts = {"Centric (-1 not at origin)", "Acentric",
                                                     "Centric (-1 at origin)"};
constexpr Mat3i inversion_rot{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr Mat3i identity_rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

std::string_view adjust_left(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

// The first n characters of a field, trailing blanks dropped.
std::string field(std::string_view s, std::size_t n) {
  return std::string(trim_right(s.substr(0, std::min(n, s.size()))));
}

// Whether a translation is a centring one in twelfths: some component, reduced into the cell, is
// not the nearest twelfth 0.
bool centring_in_twelfths(const Vec3& t) {
  for (const double c : t) {
    const long v = std::lround(12.0 * c) % 12;
    if (v != 0) return true;
  }
  return false;
}

double fraction_of(double q) {
  double f = q - std::floor(q);
  if (f > 1.0 - 1.0e-6) f = 0.0;  // a rounding residue just below 1 is the origin
  return f;
}

// The first item of a text read as an integer, as a list-directed read does it.
bool read_list_integer(std::string_view text, int& value) {
  std::string_view item = adjust_left(text);
  item = item.substr(0, item.find_first_of(" ,/"));
  if (item.empty()) return false;
  std::size_t k = 0;
  bool negative = false;
  if (item[0] == '+' || item[0] == '-') {
    negative = item[0] == '-';
    k = 1;
  }
  if (k >= item.size()) return false;
  long long v = 0;
  for (; k < item.size(); ++k) {
    if (item[k] < '0' || item[k] > '9') return false;
    v = v * 10 + (item[k] - '0');
    if (v > 2147483647LL) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

int find_by_number(int number) {
  const auto& info = *tables::Spgr_Info;
  for (std::size_t i = 0; i < info.size(); ++i)
    if (info[i].spg_number == number) return static_cast<int>(i);
  return -1;
}

// The first row of the settings table for each key (key_of the row), filed once when first needed
// (a function-local static).
template <class Key_Of>
std::unordered_map<std::string, int> rows_by_key(Key_Of key_of) {
  std::unordered_map<std::string, int> index;
  const auto& info = *tables::Spgr_Info;
  for (std::size_t i = 0; i < info.size(); ++i) index.emplace(key_of(info[i]), static_cast<int>(i));
  return index;
}

// Row of the settings table whose key (key_of the row) is key, the first such row; -1 if none.
// A row found in the index is checked against the table, and a table whose row no longer carries
// the key is searched in full.
template <class Key_Of>
int find_row(const std::unordered_map<std::string, int>& index, const std::string& key, Key_Of key_of) {
  const auto& info = *tables::Spgr_Info;
  const auto it = index.find(key);
  if (it == index.end()) return -1;
  if (static_cast<std::size_t>(it->second) < info.size() && key_of(info[it->second]) == key)
    return it->second;
  for (std::size_t i = 0; i < info.size(); ++i)
    if (key_of(info[i]) == key) return static_cast<int>(i);
  return -1;
}

std::string hm_key(const tables::Spgr_Setting_Type& row) { return field(row.hm_symbol, 12); }
std::string hall_key(const tables::Spgr_Setting_Type& row) { return field(su::u_case(row.hall_symbol), 16); }

int find_by_hm(const std::string& work) {
  static const std::unordered_map<std::string, int> index = rows_by_key(hm_key);
  return find_row(index, field(work, 12), hm_key);
}

int find_by_hall(const std::string& work) {
  static const std::unordered_map<std::string, int> index = rows_by_key(hall_key);
  return find_row(index, field(work, 16), hall_key);
}

// The settings that the Hermann-Mauguin interpreter does not build: they are taken from their
// Hall symbols (rows 211, 213, 215, 375, 429, 457 and 463).
bool built_from_hall(int index) {
  static constexpr int rows[] = {211, 213, 215, 375, 429, 457, 463};
  return std::find(std::begin(rows), std::end(rows), index + 1) != std::end(rows);
}

int generators_of_number(int number) {
  if (number <= 2) return 0;
  if (number <= 15) return 1;
  if (number <= 74) return 2;
  if (number <= 88) return 1;
  if (number <= 142) return 2;
  if (number <= 148) return 1;
  if (number <= 167) return 2;
  if (number <= 176) return 1;
  if (number <= 194) return 2;
  return 3;
}

// The record every call starts from, and that a failed call returns.
void reset_record(SpaceGroup_Type& SpG) {
  // Copied from one blank record, so that the texts keep their storage.
  static const SpaceGroup_Type blank = [] {
    SpaceGroup_Type b;
    for (auto& row : b.Asym_Unit) row[1] = 1.0;
    return b;
  }();
  SpG = blank;
}

// Copies the identification of table row index into the record.
void copy_table_row(SpaceGroup_Type& SpG, int index) {
  const auto& row = (*tables::Spgr_Info)[index];
  SpG.Number = row.spg_number;
  SpG.HM_Symbol = field(row.hm_symbol, 12);
  SpG.Hall_Symbol = field(row.hall_symbol, 16);
  SpG.Info = field(row.setting_info, 5);
  std::string laue = SpG.Laue, pg = SpG.Point_Group;
  get_laue_str(row.laue_num, laue);
  get_pointgroup_str(row.pg_num, pg);
  SpG.Laue = laue;
  SpG.Point_Group = pg;
  for (int i = 0; i < 3; ++i) {
    SpG.Asym_Unit[i][0] = row.asu_24[i] / 24.0;
    SpG.Asym_Unit[i][1] = row.asu_24[i + 3] / 24.0;
  }
}

// What an interpreter returned, copied into the record: the operators being built (operator k
// is Work_Rot[k-1], Work_Tr[k-1]) and the lattice the interpreter decoded.
struct interpreted {
  int system = 0;
  int centred = 1;
  int lattice = 0;
  int n = 0;
  std::string lattice_symbol;
  Vec3 centre{};
  std::array<Mat3i, 48> Work_Rot{};
  std::array<Vec3, 48> Work_Tr{};
  Work_Lattice_Type Work_Lattice;
};

void copy_interpreted(SpaceGroup_Type& SpG, const interpreted& r) {
  if (r.system >= 1 && r.system <= 7) SpG.Crystal_System = system_names[r.system - 1];
  const Work_Lattice_Type& L = r.Work_Lattice;
  SpG.Lattice_Letter = L.Work_Lattice_Letter;
  SpG.Num_Lattice = L.Work_Num_Lattice;
  SpG.Lattice_Trans = {};
  for (int k = 0; k < std::min(L.Work_Num_Lattice, 12); ++k)
    SpG.Lattice_Trans[k] = L.Work_Lattice_Trans[k];
  SpG.Lattice_Symbol = field(r.lattice_symbol, 2);
  if (r.lattice >= 1 && r.lattice <= 8) SpG.Bravais = bravais_texts[r.lattice - 1];
  if (r.centred >= 0 && r.centred <= 2) SpG.Centre = centre_texts[r.centred];
  SpG.Centred = r.centred;
  SpG.Centre_Coord = r.centre;
  SpG.Num_Ops = r.n;
}

// Reads Gen[0 .. count-1] into the working operators; false with the error of the first text
// that does not read (or of a list that does not fit).
bool read_texts(const std::vector<std::string>& Gen, int count, interpreted& r) {
  if (count > max_texts) {
    set_error(" More than 48 operator texts given to Set_SpaceGroup");
    return false;
  }
  if (count > static_cast<int>(Gen.size())) {
    set_error(" Fewer operator texts given to Set_SpaceGroup than their number says");
    return false;
  }
  for (int k = 0; k < count; ++k) {
    read_xsym(Gen[k], 1, r.Work_Rot[k], r.Work_Tr[k], true);
    if (Symm_Error) return false;
  }
  return true;
}

// True when every translation of the first count working operators is a whole number of
// twelfths (the grid on which the generator completion works).
bool on_twelfths_grid(int count, const interpreted& r) {
  for (int k = 0; k < count; ++k)
    for (double t : r.Work_Tr[k])
      if (std::fabs(12.0 * t - std::round(12.0 * t)) > 0.0024) return false;
  return true;
}

// Whether the operators of the record form a group: every product is, up to a whole cell
// translation, one of them, and no two of them are equal in that sense.
bool forms_group(const SpaceGroup_Type& SpG) {
  const int m = SpG.Multiplicity;
  auto same_site = [](const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i) {
      const double d = a[i] - b[i];
      if (std::fabs(d - std::round(d)) > 0.0005) return false;
    }
    return true;
  };
  // The operators filed by rotation: at most one per centring translation share one.
  std::map<Mat3i, std::vector<int>> by_rotation;
  for (int k = 0; k < m; ++k) by_rotation[SpG.Ops[k].Rotation].push_back(k);
  auto count_equal = [&](const SymOp_Type& op) {
    const auto it = by_rotation.find(op.Rotation);
    if (it == by_rotation.end()) return 0;
    int n = 0;
    for (const int k : it->second)
      if (same_site(SpG.Ops[k].Translation, op.Translation)) ++n;
    return n;
  };
  for (int i = 0; i < m; ++i)
    if (count_equal(SpG.Ops[i]) != 1) return false;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      if (count_equal(product_symop(SpG.Ops[i], SpG.Ops[j])) == 0) return false;
  return true;
}

// The special Wyckoff orbits of the record from the Wyckoff table.
void build_wyckoff(SpaceGroup_Type& SpG) {
  // The first row whose key equals the first 12 characters of the group's symbol; a setting
  // whose symbol has no row of its own gets no special positions.
  const std::string key = field(SpG.HM_Symbol, 12);
  const tables::Wyckoff_Table_Type* found = nullptr;
  for (const auto& row : *tables::Wyckoff_Info)
    if (field(row.HM_Symbol, 12) == key) {
      found = &row;
      break;
    }
  if (found == nullptr) return;
  SpG.Wyckoff.Num_Orbits = std::clamp(found->Num_Orbits, 0, 26);
  const int nl = std::max(SpG.Num_Lattice, 1);
  const int reps = SpG.Multiplicity / nl;
  for (int k = 0; k < SpG.Wyckoff.Num_Orbits; ++k) {
    Wyckoff_Orbit_Type& orbit = SpG.Wyckoff.Orbits[k];
    orbit.Positions.fill(std::string{});
    orbit.Num_Positions = 0;
    const std::string text = std::string(adjust_left(field(found->Orbit_Texts[k], 15)));
    if (!text.empty()) {
      orbit.Positions[0] = text;
      orbit.Num_Positions = 1;
      Mat3i P{};
      Vec3 p{};
      read_xsym(text, 1, P, p, false);
      init_err_symm();
      auto has = [&orbit](const std::string& t) {
        for (int q = 0; q < orbit.Num_Positions; ++q)
          if (orbit.Positions[q] == t) return true;
        return false;
      };
      std::string image, shifted;
      for (int j = 1; j < reps && orbit.Num_Positions < 48; ++j) {
        const SymOp_Type& op = SpG.Ops[j];
        Mat3 R{};
        Vec3 t{};
        for (int a = 0; a < 3; ++a) {
          double v = op.Translation[a];
          for (int b = 0; b < 3; ++b) {
            double s = 0.0;
            for (int c = 0; c < 3; ++c) s += op.Rotation[a][c] * P[c][b];
            R[a][b] = s;
            v += op.Rotation[a][b] * p[b];
          }
          t[a] = fraction_of(v);
        }
        get_symsymbr(R, t, image, 40);
        bool known = has(image);
        for (int m = 1; m < nl && !known; ++m) {
          Vec3 u;
          for (int a = 0; a < 3; ++a) u[a] = fraction_of(t[a] + SpG.Lattice_Trans[m][a]);
          get_symsymbr(R, u, shifted, 40);
          known = has(shifted);
        }
        if (!known) orbit.Positions[orbit.Num_Positions++] = image;
      }
    }
    orbit.Multiplicity = orbit.Num_Positions * SpG.Num_Lattice;
  }
}

// The interpretation failed: the record is cleared, the error kept.
bool construction_failed(SpaceGroup_Type& SpG) {
  if (!Symm_Error) return false;
  const std::string text = Symm_Error_Text;
  reset_record(SpG);
  Symm_Error = true;
  Symm_Error_Text = text;
  return true;
}

void run_hall(SpaceGroup_Type& SpG, interpreted& r, std::string_view hall) {
  r.Work_Lattice = get_so_from_hall(r.system, r.centred, r.lattice, r.n, r.Work_Rot, r.Work_Tr,
                                    r.lattice_symbol, r.centre, SpG.Num_Gen, hall);
  SpG.Num_Gen = std::max(SpG.Num_Gen, 0);
}

void run_gener(SpaceGroup_Type& SpG, interpreted& r, int count) {
  r.n = count;
  std::string letter;
  r.Work_Lattice = get_so_from_gener(r.system, r.centred, r.lattice, r.n, r.Work_Rot, r.Work_Tr,
                                     r.lattice_symbol, r.centre, SpG.Num_Gen, letter);
  SpG.Num_Gen = std::max(SpG.Num_Gen, 0);
}

// Step 2: the table row of the symbol (-1 when none) and, without a mode, the mode that builds
// it; false (error set) for a number out of range.
bool recognise_symbol(std::string& work, std::string& mode, bool has_generators, bool Use_Hall, int& index) {
  index = -1;
  if (mode == "HMS") {
    index = find_by_hm(work);
  } else if (mode == "ITC") {
    int number = 0;
    if (read_list_integer(field(work, 12), number)) {
      index = find_by_number(number);
    } else {
      index = find_by_hm(work);
    }
  } else if (mode == "HAL") {
    index = find_by_hall(work);
  } else if (mode.empty()) {
    std::vector<double> values;
    std::vector<int> integers;
    int count = 0;
    su::GETNUM(work, values, integers, count);
    if (count == 1) {
      const int number = integers[0];
      if (number < 1 || number > 230) {
        set_error(" Number of Space Group out of limits");
        return false;
      }
      index = find_by_number(number);
      if (index >= 0) work = su::u_case(field((*tables::Spgr_Info)[index].hall_symbol, 16));
      mode = "HAL";
    } else {
      index = find_by_hm(work);
      if (index >= 0) {
        mode = "HMS";
        if (Use_Hall || built_from_hall(index)) {
          work = field((*tables::Spgr_Info)[index].hall_symbol, 16);
          mode = "HAL";
        }
      } else {
        index = find_by_hall(work);
        if (index >= 0) {
          mode = "HAL";
        } else {
          mode = has_generators ? "GEN" : "HAL";
        }
      }
    }
  }
  return true;
}

// Step 3, modes FIX and GEN: the operators from the given texts.
bool build_from_operators(SpaceGroup_Type& SpG, interpreted& r, const std::vector<std::string>* Gen,
                          std::optional<int> Ngen, bool fix) {
  if (Gen == nullptr || !Ngen) {
    set_error(fix ? " Generators should be provided if FIX option is Used"
                  : " Generators should be provided in GEN calling Set_SpaceGroup");
    return false;
  }
  const int count = std::max(*Ngen, 0);
  if (!read_texts(*Gen, count, r)) {
    construction_failed(SpG);
    return false;
  }
  if (fix) {
    // The working lattice holds 11 centring translations besides the null one: a list with
    // more would be taken with some of them dropped from the group's lattice, without a word.
    int pure_translations = 0;
    for (int k = 0; k < count; ++k)
      if (r.Work_Rot[k] == identity_rot && centring_in_twelfths(r.Work_Tr[k])) ++pure_translations;
    if (pure_translations > 11) {
      set_error(" More than 11 centring translations among the given operators");
      return false;
    }
    std::string letter;
    r.Work_Lattice = get_so_from_fix(r.system, r.centred, r.lattice, count, r.Work_Rot,
                                     r.Work_Tr, r.lattice_symbol, r.centre, letter);
    if (construction_failed(SpG)) return false;
    r.n = count;
    SpG.Num_Gen = std::max(count - 1, 0);
  } else {
    // The generator completion works in twelfths: a translation off that grid would be
    // rounded onto it and give the operators of another group.
    if (!on_twelfths_grid(count, r)) {
      set_error(" Generator translations must be multiples of 1/12");
      return false;
    }
    run_gener(SpG, r, count);
    if (construction_failed(SpG)) return false;
  }
  SpG.Setting = "Non-Conventional (user-given operators)";
  copy_interpreted(SpG, r);
  return true;
}

// Step 3, mode HAL.
bool build_from_hall(SpaceGroup_Type& SpG, interpreted& r, std::string_view work, int index) {
  run_hall(SpG, r, work);
  if (construction_failed(SpG)) return false;
  if (index >= 0) {
    copy_table_row(SpG, index);
  } else {
    SpG.Hall_Symbol = field(work, 16);
  }
  SpG.Setting = "Generated from Hall symbol";
  copy_interpreted(SpG, r);
  return true;
}

// Step 3, mode HMS.
bool build_from_hm(SpaceGroup_Type& SpG, interpreted& r, std::string_view Symbol, std::string_view passed,
                   int index) {
  const bool has_colon = Symbol.find(':') != std::string_view::npos;
  r.centre = {0.0, 0.0, 0.0};
  if (has_colon && index >= 0) {
    run_hall(SpG, r, field((*tables::Spgr_Info)[index].hall_symbol, 16));
    if (construction_failed(SpG)) return false;
    SpG.Setting = "Generated from Hall symbol";
  } else {
    std::string_view hm = passed;
    if (const std::size_t colon = Symbol.find(':'); colon != std::string_view::npos) {
      hm = adjust_left(Symbol.substr(0, colon));
      hm = hm.substr(0, std::min<std::size_t>(20, hm.size()));
    }
    r.Work_Lattice = get_so_from_hms(r.system, r.centred, r.lattice, r.n, r.Work_Rot, r.Work_Tr,
                                     r.lattice_symbol, hm);
    if (construction_failed(SpG)) return false;
    SpG.Setting = "IT (Generated from Hermann-Mauguin symbol)";
    SpG.Num_Gen = 0;
  }
  if (index >= 0) {
    copy_table_row(SpG, index);
    if (!has_colon) SpG.Num_Gen = generators_of_number(SpG.Number);
  } else {
    SpG.HM_Symbol = std::string(trim_right(passed));
  }
  copy_interpreted(SpG, r);
  return true;
}

// Step 3, mode ITC: the standard generators of the number or symbol.
bool build_from_it_generators(SpaceGroup_Type& SpG, interpreted& r, std::string_view work,
                              std::string_view passed, int& index) {
  std::string text;
  tables::get_generators(trim_right(work), text, 130);
  if (tables::Spg_Tables_Error) {
    set_error(" Problems in SpaceGroup: " + std::string(trim_right(work)) +
              " => the HM symbol or the number is incorrect ");
    return false;
  }
  // A number selects the standard generators; the setting that goes with them is the table
  // row of the generator row's symbol. For a group with two origin choices the first row of
  // the number describes the other origin, and its identification would not fit the
  // operators (its Hall symbol and special orbits are those of another origin, a plainly
  // wrong result).
  if (index >= 0) {
    const int number = (*tables::Spgr_Info)[index].spg_number;
    const std::string_view row = tables::IT_Generators[number - 1];
    const int same_setting = find_by_hm(su::u_case(field(row, 10)));
    const auto& info = *tables::Spgr_Info;
    if (same_setting >= 0 && info[same_setting].spg_number == number &&
        field(info[same_setting].hall_symbol, 16) != field(info[index].hall_symbol, 16))
      index = same_setting;
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = text.find(';', start);
    const std::string_view piece = std::string_view(text).substr(
        start, semi == std::string::npos ? std::string::npos : semi - start);
    // Each generator is cut to 20 characters, blanks after the ";" included, and then read.
    pieces.push_back(field(piece, 20));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  if (!read_texts(pieces, static_cast<int>(pieces.size()), r)) {
    construction_failed(SpG);
    return false;
  }
  run_gener(SpG, r, static_cast<int>(pieces.size()));
  if (construction_failed(SpG)) return false;
  if (index >= 0) {
    copy_table_row(SpG, index);
    SpG.Setting = "Generated from explicit IT generators";
  } else {
    SpG.HM_Symbol = std::string(trim_right(passed));
  }
  copy_interpreted(SpG, r);
  return true;
}

// Step 4, the operators: the inversion and centring copies (a FIX list stays as given), checked
// to form a group where they were given or not tabulated. Returns the operator whose text
// follows "Gen(-1):" (-1 when none) in inversion_op; false (error set, record cleared) on failure.
bool complete_operators(SpaceGroup_Type& SpG, const interpreted& r, bool fix, bool check_group,
                        bool user_operators, int& inversion_op) {
  const int n = SpG.Num_Ops;
  SpG.Hexagonal = is_hexa(n, std::span<const Mat3i>(r.Work_Rot.data(), std::max(n, 0)));
  Work_Hexagonal = SpG.Hexagonal;
  for (int k = 0; k < n; ++k) {
    SpG.Ops[k].Rotation = r.Work_Rot[k];
    SpG.Ops[k].Translation = r.Work_Tr[k];
  }
  inversion_op = -1;
  if (fix) {
    // The list stays as given; the inversion named in the centre text is the one through the
    // centre found (the operator after the list, which a full list has not, would leave the
    // text naming no operator).
    SpG.Multiplicity = n;
    for (int k = 0; k < n && inversion_op < 0; ++k) {
      if (SpG.Ops[k].Rotation != inversion_rot) continue;
      bool through_centre = true;
      for (int i = 0; i < 3; ++i) {
        const double d = SpG.Ops[k].Translation[i] - 2.0 * SpG.Centre_Coord[i];
        through_centre = through_centre && std::fabs(d - std::round(d)) < 0.0005;
      }
      if (through_centre) inversion_op = k;
    }
  } else {
    int count = n;
    if (SpG.Centred == 0 || SpG.Centred == 2) {
      for (int k = 0; k < n; ++k) {
        SymOp_Type& op = SpG.Ops[n + k];
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) op.Rotation[i][j] = -SpG.Ops[k].Rotation[i][j];
          const double shift = SpG.Centred == 0 ? 2.0 * SpG.Centre_Coord[i] : 0.0;
          op.Translation[i] = fraction_of(shift - SpG.Ops[k].Translation[i]);
        }
      }
      count = 2 * n;
      inversion_op = n;
    }
    if (SpG.Centred < 0 || SpG.Centred > 2) {
      SpG.Multiplicity = 0;
    } else {
      // Every centring translation gets its block of copies: copying only three blocks while
      // Multiplicity counts all of them would leave counted operators unset.
      if (count * std::max(SpG.Num_Lattice, 1) > max_ops) {
        set_error(" The group has more than 192 operators");
        reset_record(SpG);
        Symm_Error = true;
        return false;
      }
      for (int m = 1; m < SpG.Num_Lattice; ++m) {
        for (int k = 0; k < count; ++k) {
          SymOp_Type& op = SpG.Ops[m * count + k];
          op.Rotation = SpG.Ops[k].Rotation;
          for (int i = 0; i < 3; ++i)
            op.Translation[i] = fraction_of(SpG.Ops[k].Translation[i] + SpG.Lattice_Trans[m][i]);
        }
      }
      SpG.Multiplicity = count * std::max(SpG.Num_Lattice, 1);
    }
  }
  // Operators given by the user, and those of a symbol that is not tabulated, are checked to
  // form a group: a list that does not close would be taken as a space group and give wrong
  // equivalent positions and structure factors downstream.
  if (check_group && !forms_group(SpG)) {
    set_error(user_operators
                  ? " The given operators do not form a group (a centring translation may be missing)"
                  : " The operators of the symbol do not form a group");
    reset_record(SpG);
    Symm_Error = true;
    return false;
  }
  return true;
}

// Step 4, the rest of the record: operator texts, Laue class and point group when the table
// gives none, the centre text, the special orbits.
void complete_record(SpaceGroup_Type& SpG, int index, int inversion_op) {
  for (int i = 0; i < std::min(SpG.Multiplicity, max_ops); ++i)
    get_symsymbi(SpG.Ops[i].Rotation, SpG.Ops[i].Translation, SpG.Op_Texts[i], 40);

  // Laue class and point group from the operators when the table gives none. An error here
  // does not stop the construction; it is kept for the caller.
  bool laue_error = false;
  std::string laue_text;
  if (index < 0) {
    std::string laue, pg;
    get_laue_pg(SpG, laue, pg);
    SpG.Laue = laue;
    SpG.Point_Group = pg;
    laue_error = Symm_Error;
    laue_text = Symm_Error_Text;
  }

  if (SpG.Centred == 0 && inversion_op >= 0) {
    std::string centre =
        std::string(trim_right(SpG.Centre)) + "  Gen(-1):" + SpG.Op_Texts[inversion_op];
    SpG.Centre = field(centre, 80);
  }

  if (!trim_right(SpG.HM_Symbol).empty()) {
    build_wyckoff(SpG);
    std::string hm = SpG.HM_Symbol;
    for (std::size_t k = 1; k < hm.size() && k < 20; ++k)
      if (hm[k] >= 'A' && hm[k] <= 'Z') hm[k] = static_cast<char>(hm[k] - 'A' + 'a');
    SpG.HM_Symbol = hm;
  }
  if (laue_error) {
    Symm_Error = true;
    Symm_Error_Text = laue_text;
  }
}

}  // namespace

void Set_SpaceGroup(std::string_view Symbol, SpaceGroup_Type& SpG,
                    const std::vector<std::string>* Gen, std::optional<int> Ngen,
                    std::optional<std::string_view> Mode, bool Use_Hall) {
  // 1. Start.
  init_err_symm();
  reset_record(SpG);
  tables::set_spgr_info();
  tables::set_wyckoff_info();
  // The symbol as passed (left-adjusted, its first 20 characters) and the working symbol. The
  // leading blanks are dropped first: kept, they would make a tabulated symbol match no row and
  // go to the Hall interpreter, which reads some of them as another group (" P 3 2 1" would be
  // built as P 3 1 2).
  const std::string_view adjusted = adjust_left(Symbol);
  const std::string_view passed = adjusted.substr(0, std::min<std::size_t>(20, adjusted.size()));
  std::string work = su::u_case(trim_right(passed));
  std::string mode;
  if (Mode) mode = su::u_case(trim_right(Mode->substr(0, std::min<std::size_t>(3, Mode->size()))));

  // 2. Recognising the symbol.
  int index = -1;
  if (!recognise_symbol(work, mode, Gen != nullptr, Use_Hall, index)) return;

  // 3. Building, by mode.
  interpreted r;
  const bool fix = mode == "FIX";
  const bool user_operators = fix || mode == "GEN";
  bool built = false;
  if (user_operators) {
    built = build_from_operators(SpG, r, Gen, Ngen, fix);
  } else if (mode == "HAL") {
    built = build_from_hall(SpG, r, work, index);
  } else if (mode == "HMS") {
    built = build_from_hm(SpG, r, Symbol, passed, index);
  } else if (mode == "ITC") {
    built = build_from_it_generators(SpG, r, work, passed, index);
  } else {
    set_error(" Problems in SpaceGroup");
  }
  if (!built) return;

  // 4. Completion.
  int inversion_op = -1;  // the operator whose text follows "Gen(-1):"
  if (!complete_operators(SpG, r, fix, user_operators || index < 0, user_operators, inversion_op)) return;
  complete_record(SpG, index, inversion_op);
}

}  // namespace KSX_Crystallographic_Symmetry
