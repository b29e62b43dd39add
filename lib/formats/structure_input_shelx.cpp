// SHELX cards and structure reader: CELL, ZERR, LATT, SYMM, SFAC/UNIT, FVAR, TITL and atom lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "text/ksx_string_utilities.h"
#include "text/fixed_format.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;
namespace cs = KSX_Crystallographic_Symmetry;

constexpr double Eight_Pi2 = 78.95683;
constexpr int Max_Ops = 192;
constexpr int Max_Types = 15;
constexpr int Max_Fvar = 10;
constexpr int Max_Read = 15;  // numbers kept of FVAR and UNIT

// The line of the card and the text after it (without surrounding blanks): the first line from
// n_ini on whose first word is the card name (case-blind). The keyword search would take the
// name anywhere in a line, so that a remark ("REM cell 0.7 5.1 6.1 7.1 90 90 90") or a title
// before the card would be read as the card, and the result would change without a word.
bool find_card(const std::vector<std::string>& lines, int n_ini, int n_end, std::string_view key,
               int& hit, std::string& rest) {
  const int last = std::min(n_end, static_cast<int>(lines.size()));
  for (int i = std::max(n_ini, 1); i <= last; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i) - 1];
    const auto p = line.find_first_not_of(" \t");
    if (p == std::string::npos) continue;
    const auto q = std::min(line.find_first_of(" \t", p), line.size());
    if (q - p != key.size() || su::l_case(line.substr(p, q - p)) != su::l_case(key)) continue;
    hit = i;
    const auto b = line.find_first_not_of(" \t", q);
    rest = b == std::string::npos ? std::string() : line.substr(b, line.find_last_not_of(" \t") - b + 1);
    return true;
  }
  return false;
}

// Numbers after the card (GETNUM; a found card moves n_ini to its line when they read without
// error): count and values, 0 when it is absent.
int key_numbers(const std::vector<std::string>& lines, int& n_ini, int n_end, const char* key,
                std::vector<double>& v, std::vector<int>& iv) {
  v.assign(Max_Read, 0.0);
  iv.assign(Max_Read, 0);
  int n = 0, hit = 0;
  std::string rest;
  if (!find_card(lines, n_ini, n_end, key, hit, rest)) return 0;
  su::GETNUM(su::l_case(rest), v, iv, n);
  if (!su::String_Error) n_ini = hit;
  return std::max(n, 0);
}

// Text after the card (blank when the card is absent); a found card moves n_ini to its line.
void key_text(const std::vector<std::string>& lines, int& n_ini, int n_end, const char* key,
              std::string& text) {
  text.clear();
  int hit = 0;
  if (find_card(lines, n_ini, n_end, key, hit, text)) n_ini = hit;
}

// True when word reads as exactly one number (within the range of reals: 1e999 does not read).
bool one_number(const std::string& word, double& value, int* integer = nullptr) {
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::GETNUM(word, v, iv, n);
  if (su::String_Error || n != 1 || v.empty() || !std::isfinite(v[0])) return false;
  value = v[0];
  if (integer) *integer = iv.empty() ? 0 : iv[0];
  return true;
}

std::string first_chars(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }


bool is_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

void Get_Shx_Cell(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                  std::array<double, 6>& Cell, std::array<double, 6>* Std_Cell, double* Lambda,
                  int* Z) {
  Cell.fill(0.0);
  if (Std_Cell) Std_Cell->fill(0.0);
  if (Lambda) *Lambda = 0.0;
  if (Z) *Z = 0;
  std::vector<double> v;
  std::vector<int> iv;
  if (key_numbers(Lines, N_Ini, N_End, "CELL", v, iv) == 7) {
    if (Lambda) *Lambda = v[0];
    for (int k = 0; k < 6; ++k) Cell[k] = v[k + 1];
  }
  if (key_numbers(Lines, N_Ini, N_End, "ZERR", v, iv) == 7) {
    if (Z) *Z = iv[0];
    if (Std_Cell)
      for (int k = 0; k < 6; ++k) (*Std_Cell)[k] = v[k + 1];
  }
}

void Get_Shx_Sfac_Unit(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                       int& N_Elem_Type, std::vector<std::string>& Elem_Type,
                       std::vector<double>* N_Elem) {
  N_Elem_Type = 0;
  for (auto& e : Elem_Type) e.clear();
  if (N_Elem) std::fill(N_Elem->begin(), N_Elem->end(), 0.0);
  std::string text;
  key_text(Lines, N_Ini, N_End, "SFAC", text);
  if (!is_blank(text)) {
    int n = 0;
    su::getword(text, Elem_Type, n);
    N_Elem_Type = std::clamp(n, 0, static_cast<int>(Elem_Type.size()));
  }
  if (N_Elem) {
    std::vector<double> v;
    std::vector<int> iv;
    const int n = std::min(key_numbers(Lines, N_Ini, N_End, "UNIT", v, iv), Max_Read);
    if (n >= 1)
      for (std::size_t k = 0; k < N_Elem->size(); ++k)
        (*N_Elem)[k] = static_cast<int>(k) < n ? v[k] : 0.0;
  }
}

void Get_Shx_Fvar(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Fvar,
                  std::vector<double>& Fvar) {
  N_Fvar = 1;
  std::fill(Fvar.begin(), Fvar.end(), 1.0);
  std::vector<double> v;
  std::vector<int> iv;
  const int n = std::min(key_numbers(Lines, N_Ini, N_End, "FVAR", v, iv), Max_Read);
  if (n >= 1) {
    N_Fvar = n;
    for (std::size_t k = 0; k < Fvar.size(); ++k) Fvar[k] = static_cast<int>(k) < n ? v[k] : 0.0;
  }
}

void Get_Shx_Latt(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& Latt) {
  Latt = 1;
  std::vector<double> v;
  std::vector<int> iv;
  if (key_numbers(Lines, N_Ini, N_End, "LATT", v, iv) == 1) Latt = iv[0];
}

void Get_Shx_Symm(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Symm,
                  std::vector<std::string>& Text) {
  N_Symm = 0;
  for (auto& t : Text) t.clear();
  int hit = N_Ini;
  std::string text;
  key_text(Lines, hit, N_End, "SYMM", text);
  text = fixfmt::trimmed(first_chars(text, 80));
  while (!text.empty()) {
    // Cards beyond the caller's room are passed over, not stored.
    if (N_Symm < static_cast<int>(Text.size())) Text[N_Symm++] = text;
    N_Ini = hit + 1;
    hit = N_Ini;
    text.clear();
    if (hit > N_End) break;
    key_text(Lines, hit, N_End, "SYMM", text);
    text = fixfmt::trimmed(first_chars(text, 80));
  }
}

void Get_Shx_Title(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                   std::string& Title) {
  Title.clear();
  key_text(Lines, N_Ini, N_End, "TITL", Title);
  Title = fixfmt::trimmed(Title);
}

void Get_Shx_Atoms(const std::vector<std::string>& Lines, int N_Ini, int N_End, int N_Fvar,
                   const std::vector<double>& Fvar, const std::vector<std::string>& Elem_Type,
                   const Cell_Type& Cell, Xtal_Atom_List_Type& Atoms) {
  Atoms.Atom.clear();
  Atoms.N_Atoms = 0;
  const int first = std::max(N_Ini, 1);
  const int last = std::min(N_End, static_cast<int>(Lines.size()));
  std::vector<Xtal_Atom_Type> read;
  std::vector<std::string> words(15);
  for (int i = first; i <= last; ++i) {
    const std::string line = first_chars(Lines[i - 1], 80);
    if (is_blank(line)) continue;
    for (auto& w : words) w.clear();
    int nw = 0;
    su::getword(line, words, nw);
    if (su::String_Error || nw < 5 || nw > 9) continue;
    for (int k = 0; k < nw; ++k) words[k] = first_chars(words[k], 30);
    double t = 0.0;
    int type = 0;
    if (!one_number(words[1], t, &type)) continue;
    const int needed = nw == 9 ? 8 : nw == 8 ? 7 : nw;  // last word that must be a number
    std::array<double, 9> val{};
    bool ok = true;
    for (int k = 2; k < needed && ok; ++k) ok = one_number(words[k], val[k]);
    if (!ok) continue;
    Xtal_Atom_Type a;
    if (nw == 9) {
      if (i >= static_cast<int>(Lines.size())) continue;  // no next line
      std::vector<double> v;
      std::vector<int> iv;
      int n = 0;
      su::GETNUM(Lines[i], v, iv, n);
      const bool four = !su::String_Error && n == 4 && v.size() >= 4;
      ++i;  // the continuation line is consumed either way
      if (!four) continue;
      a.U = {val[6], val[7], v[0], v[3], v[2], v[1]};
      a.Thermal_Type = "aniso";
    } else if (nw >= 7) {
      a.Ueq = val[6];
      a.Thermal_Type = "isotr";
    }
    a.X = {val[2], val[3], val[4]};
    if (nw >= 6) a.Occ = val[5];
    a.U_Kind = "u_ij";
    a.Label = first_chars(words[0], 4);
    // A type number outside the SFAC list gives a blank symbol.
    if (type >= 1 && type <= static_cast<int>(Elem_Type.size())) a.Chem_Symbol = Elem_Type[type - 1];
    read.push_back(std::move(a));
  }

  KSX_Atoms::Init_Atom_List(static_cast<int>(read.size()), Atoms);
  Atoms.Atom = std::move(read);
  Atoms.N_Atoms = static_cast<int>(Atoms.Atom.size());

  // Free variables beyond the values held are never read.
  const int n_fv = std::min(N_Fvar, static_cast<int>(Fvar.size()));
  for (int i = 0; i < Atoms.N_Atoms; ++i) {
    Xtal_Atom_Type& a = Atoms.Atom[i];
    for (auto& x : a.X)
      if (x >= 10.0) x -= 10.0;
    const double mag = std::fabs(a.Occ);
    if (a.Occ >= 10.0 && a.Occ <= 20.0) {
      a.Occ -= 10.0;
    } else if (mag > 10.0 && n_fv >= 2) {
      for (int m = 2; m <= n_fv; ++m) {
        if (10.0 * m < mag && mag < 10.0 * (m + 1)) {
          const double p = mag - 10.0 * m;
          a.Occ = a.Occ > 0.0 ? p * Fvar[m - 1] : p * (Fvar[m - 1] - 1.0);
          break;
        }
      }
    }
    if (a.Thermal_Type == "aniso") {
      a.Ueq = KSX_Crystal_Metrics::u_equiv(Cell, a.U);
      a.Biso = a.Ueq * Eight_Pi2;
    } else if (a.Ueq >= -5.0 && a.Ueq <= -0.5 && i > 0) {
      for (int j = i - 1; j >= 0; --j) {
        const std::string& s = Atoms.Atom[j].Chem_Symbol;
        if (s != "H" && s != "h") {
          a.Ueq = std::fabs(a.Ueq) * Atoms.Atom[j].Ueq;
          a.Biso = a.Ueq * Eight_Pi2;
          break;
        }
      }
    }
  }
}

void Read_Shx_Structure(const std::vector<std::string>& Lines, int N_Lines, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> CarType) {
  // The error state is not cleared: one the caller left set ends the reading after the atoms.
  Atoms.Atom.clear();
  Atoms.N_Atoms = 0;
  const int n_end = std::min(N_Lines, static_cast<int>(Lines.size()));
  int start = 1;

  // Cell and its standard deviations.
  std::array<double, 6> c{}, s{};
  Get_Shx_Cell(Lines, start, n_end, c, &s);
  if (c[0] <= 0.0) {
    // Without a cell the structure would be built on zero lengths and angles and handed back
    // as read: the lines hold no structure, and that is said.
    Input_Error = true;
    Input_Error_Text = " => No CELL card with six constants in the SHELX lines";
    return;
  }
  KSX_Crystal_Metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, Cell,
                                        CarType ? *CarType : std::string("A"),
                                        std::array<double, 3>{s[0], s[1], s[2]},
                                        std::array<double, 3>{s[3], s[4], s[5]});

  // Lattice code and operators; nothing is added once the operator array is full.
  int latt = 1;
  Get_Shx_Latt(Lines, start, n_end, latt);
  std::vector<std::string> ops(Max_Ops);
  int n_ops = 0;
  Get_Shx_Symm(Lines, start, n_end, n_ops, ops);
  for (int k = 0; k < n_ops; ++k) ops[k] = fixfmt::trimmed(first_chars(ops[k], 60));
  auto add = [&](const char* op) {
    if (n_ops < Max_Ops) ops[n_ops++] = op;
  };
  if (latt > 0) add("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: add("X+1/2,Y+1/2,Z+1/2"); break;
    case 3: add("X+2/3,Y+1/3,Z+1/3"); add("X+1/3,Y+2/3,Z+2/3"); break;
    case 4: add("X,Y+1/2,Z+1/2"); add("X+1/2,Y,Z+1/2"); add("X+1/2,Y+1/2,Z"); break;
    case 5: add("X,Y+1/2,Z+1/2"); break;
    case 6: add("X+1/2,Y,Z+1/2"); break;
    case 7: add("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  ops.resize(n_ops);
  // A group that cannot be built is reported in the symmetry module's own error state.
  cs::init_err_symm();
  cs::Set_SpaceGroup("", SpG, &ops, n_ops, "gen");

  // Scattering types (2 characters) and free variables.
  std::vector<std::string> types(Max_Types);
  int n_types = 0;
  Get_Shx_Sfac_Unit(Lines, start, n_end, n_types, types);
  for (auto& t : types) t = first_chars(t, 2);
  std::vector<double> fvar(Max_Fvar, 1.0);
  int n_fvar = 1;
  Get_Shx_Fvar(Lines, start, n_end, n_fvar, fvar);

  Get_Shx_Atoms(Lines, start, n_end, n_fvar, fvar, types, Cell, Atoms);
  if (Input_Error) return;

  for (int i = 0; i < Atoms.N_Atoms; ++i) {
    Xtal_Atom_Type& a = Atoms.Atom[i];
    a.Mult = cs::get_multip_pos(a.X, SpG);
    if (a.Thermal_Type == "isotr") {
      a.Biso = a.Ueq * Eight_Pi2;
    } else if (a.Thermal_Type == "aniso") {
      a.Ueq = KSX_Crystal_Metrics::u_equiv(Cell, a.U);
      a.Biso = a.Ueq * Eight_Pi2;
      a.U = KSX_Crystal_Metrics::convert_u_betas(a.U, Cell);
      a.U_Kind = "beta";
    }
  }
}

}  // namespace KSX_Structure_Input
