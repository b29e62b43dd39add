// The input file of the program: keyword lines interpreted in file order (title, space group,
// given little-group irreps, propagation vector, kind of vectors, atoms and sublattices).
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "modalix/modalix_data.h"
#include "modalix/zak_irreps.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace Modalix {
namespace {

namespace sym = KSX_Crystallographic_Symmetry;
using KSX_Math_General::set_epsg;
using KSX_Math_General::zbelongv;
using KSX_Math_General::modulo_lat;

std::string left_adjusted(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

// Columns from..to (1-based) of a line, left-adjusted and without trailing blanks.
std::string columns(const std::string& line, std::size_t from, std::size_t to) {
  if (line.size() < from) return {};
  std::string s = line.substr(from - 1, to - from + 1);
  return fixfmt::trimmed(left_adjusted(s));
}

// Words of a free-format list: separated by blanks or commas.
std::vector<std::string> free_words(std::string_view s) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == ',') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

// Reads the first n numbers of a free-format list; false when there are fewer or one of them is
// not a finite number.
bool read_numbers(std::string_view s, std::size_t n, std::vector<double>& v) {
  const auto w = free_words(s);
  v.assign(n, 0.0);
  if (w.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!fixfmt::parse_free_real(w[i], v[i]) || !std::isfinite(v[i])) return false;
  return true;
}

[[noreturn]] void input_error(Modalix_Job& M, int line_no, std::string_view what, const std::string& line) {
  const std::string msg = " => Error in the input file: " + M.Main.Input_File + ", line " +
                          std::to_string(line_no) + ": " + std::string(what);
  console(M, msg);
  console(M, "    " + fixfmt::trimmed(line));
  out(M, Bsr_Unit, msg);
  throw Run_Stop{1};
}

// A free-format list is read with blanks and commas as separators, so that a decimal comma would
// make two numbers of one ("KVEC 0,5 0 0" giving k = (0, 5, 0)) and the run would go on with a
// misread input: such a line is refused.
void refuse_decimal_comma(Modalix_Job& M, int line_no, std::string_view data, const std::string& line) {
  if (number_words::has_decimal_comma(data))
    input_error(M, line_no, "a number is written with a decimal comma (the decimal sign is \".\")", line);
}

std::string atom_label(const std::string& site_label, int j) {
  return fixfmt::trimmed(site_label) + "_" + std::to_string(j);
}

std::string packed_symop(const Mat3i& r, const Vec3& t) {
  std::string text;
  sym::get_symsymbi(r, t, text, 60);
  return KSX_String_Utilities::pack_string(text);
}

Vec3 image(Modalix_Job& M, int g, const Vec3& x) {
  const auto& r = M.Little_Group_Irreps.Rot_Gk[g];
  const auto& t = M.Little_Group_Irreps.Tr_Gk[g];
  Vec3 y{};
  for (int i = 0; i < 3; ++i) y[i] = r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2] + t[i];
  return y;
}

Vec3 diff(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The lattice letter of the space group ("P" when it has none).
std::string lattice_letter(const sym::SpaceGroup_Type& spg) {
  return spg.Lattice_Letter.empty() ? "P" : spg.Lattice_Letter.substr(0, 1);
}

// Builds site s from the position x: the images of x under the operators of G_k that are not
// lattice translates of atoms already in the site.
void Build_Site_Atoms(Modalix_Job& M, int cel_option, const Vec3& x, const std::string& label, int s) {
  const int si = s - 1;
  auto& pos = M.Sites.Site_Atom_Pos[si];
  pos[0] = x;
  M.Sites.Site_Atom_Label[si][0] = atom_label(label, 1);
  M.Sites.Site_Atom_Op[si][0] = "(" + fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[0]) + ")";
  M.Sites.Site_Atom_Symop[si][0] = fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[0]);
  int n = 1;
  const int nlat = M.Job.Spg.Num_Lattice;
  for (int g = 1; g < M.Little_Group_Irreps.N_Ops_Gk; ++g) {
    Vec3 y = image(M, g, x);
    Vec3 L{};
    for (int i = 0; i < 3; ++i) {
      // Whole cells at once: the same result as stepping by one, for any size of coordinate.
      L[i] = -std::floor(y[i]);
      y[i] += L[i];
      if (y[i] >= 1.0) y[i] -= 1.0, L[i] -= 1.0;
    }
    if (M.Job.Lat_Type != "P" && nlat > 1) {
      bool flag = true;
      for (int c = 1; c < nlat && flag; ++c) {
        const auto& v = M.Job.Spg.Lattice_Trans[c];
        Vec3 yv = diff(y, v);
        if (yv[0] < 0 || yv[1] < 0 || yv[2] < 0) {
          flag = false;
          continue;
        }
        y = yv;
        L = diff(L, v);
        break;
      }
    }
    bool known = false;
    for (int i = 0; i < n && !known; ++i)
      known = sym::lattice_trans(diff(pos[i], y), M.Job.Lat_Type, sym::lattice_translations(M.Job.Spg));
    if (known) continue;
    if (n >= Max_Site_Atoms) {
      console(M, " => Warning! more than 48 atoms in site " + std::to_string(s) + ": further images dropped");
      break;
    }
    const auto& r = M.Little_Group_Irreps.Rot_Gk[g];
    const auto& t = M.Little_Group_Irreps.Tr_Gk[g];
    if (cel_option == 0) {
      pos[n] = y;
      std::string lt;
      KSX_String_Utilities::frac_trans_1dig(L, lt);
      M.Sites.Site_Atom_Op[si][n] = "(" + fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[g]) + ") + " + fixfmt::trimmed(lt);
      M.Sites.Site_Atom_Symop[si][n] = packed_symop(r, {t[0] + L[0], t[1] + L[1], t[2] + L[2]});
    } else {
      pos[n] = diff(y, L);
      M.Sites.Site_Atom_Op[si][n] = "(" + fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[g]) + ")";
      M.Sites.Site_Atom_Symop[si][n] = packed_symop(r, t);
    }
    ++n;
    M.Sites.Site_Atom_Label[si][n - 1] = atom_label(label, n);
  }
  M.Sites.Site_N_Atoms[si] = n;
}

void atom_line(Modalix_Job& M, const std::string& line, int line_no) {
  std::string rest = line;
  KSX_String_Utilities::cutst(rest);
  std::string word;
  KSX_String_Utilities::cutst(rest, nullptr, &word);
  std::string label = word.substr(0, 5);
  KSX_String_Utilities::cutst(rest);
  std::vector<double> v;
  std::vector<int> iv;
  int count = 0;
  KSX_String_Utilities::GETNUM(rest, v, iv, count);
  if (count < 3) input_error(M, line_no, "ATOM needs: label, type, x y z", line);
  Vec3 x{v[0], v[1], v[2]};
  if (M.Job.Cel_Option == 0) x = modulo_lat(x);

  std::vector<int> ptr;
  for (int i = 0; i < M.Job.Gk_Group.Num_Gk_Ops; ++i) ptr.push_back(M.Job.Gk_Group.Op_List[i]);
  ptr.push_back(0);
  int mult = 0;
  std::vector<Vec3> orb;
  std::vector<int> ind;
  sym::get_suborbits(x, M.Job.Spg, ptr, mult, orb, ind);
  int nso = 1;
  std::vector<Vec3> reps{x};
  for (int i = 0; i < mult; ++i) {
    if (ind[i] > nso) {
      nso = ind[i];
      reps.push_back(orb[i]);
    }
  }
  if (nso > 1) {
    ++M.Sites.N_Split;
    M.Sites.Split_Messages.push_back("   -> The atom site: " + fixfmt::pad(label, 5) + " is split in " +
                             fixfmt::I(nso, 2) + " orbits");
    if (fixfmt::trimmed(label).size() < 5) label = fixfmt::trimmed(label) + "1";
  }
  ++M.Sites.N_Sites;
  if (M.Sites.N_Sites > Max_Sites) {
    M.Sites.Too_Many_Sites = true;
    return;
  }
  Build_Site_Atoms(M, M.Job.Cel_Option, x, label, M.Sites.N_Sites);
  for (int o = 2; o <= nso; ++o) {
    label = fixfmt::trimmed(label);
    label.back() = o >= 10 ? '*' : static_cast<char>('0' + o);
    ++M.Sites.N_Sites;
    if (M.Sites.N_Sites > Max_Sites) {
      M.Sites.Too_Many_Sites = true;
      break;
    }
    Build_Site_Atoms(M, M.Job.Cel_Option, reps[o - 1], label, M.Sites.N_Sites);
  }
  M.Sites.Atoms_Given = true;
}

// A SUBL block: the atoms of one site given explicitly.
void subl_block(Modalix_Job& M, int i, int line_no, const std::string& line) {
  // The site and its atoms must fit the tables (250 sites, 48 atoms): a further one would be
  // written past them.
  if (M.Sites.N_Sites >= Max_Sites) input_error(M, line_no, "too many sites (at most 250)", line);
  std::string rest = line;
  KSX_String_Utilities::cutst(rest);
  std::string word;
  KSX_String_Utilities::cutst(rest, nullptr, &word);
  const std::string label = word.substr(0, 5);
  refuse_decimal_comma(M, line_no, rest, line);
  // A count of 0 gives a site without atoms; a negative count would size the tables of the
  // site below zero (a crash) and is refused with the counts beyond them.
  std::vector<double> v;
  if (!read_numbers(rest, 1, v) || v[0] != std::floor(v[0]) || v[0] < 0 || v[0] > Max_Site_Atoms)
    input_error(M, line_no, "SUBL needs: label and a number of atoms from 0 to 48", line);
  const int n = static_cast<int>(v[0]);
  ++M.Sites.N_Sites;
  const int si = M.Sites.N_Sites - 1;
  M.Sites.Site_N_Atoms[si] = n;
  for (int m = 1; m <= n; ++m) {
    const std::size_t k = static_cast<std::size_t>(i + m);
    // A block cut by the end of the file has no line for its next position: it is an unreadable
    // position, not a read past the lines.
    const bool readable = k < M.Job.Input_Lines.size() && [&] {
      const std::string& pl = M.Job.Input_Lines[k];
      const std::string data = pl.size() >= 5 ? pl.substr(4) : std::string();
      refuse_decimal_comma(M, line_no + m, data, pl);
      return read_numbers(data, 3, v);
    }();
    if (!readable) {
      out(M, Bsr_Unit, "  ERROR! -> exception occurred when reading sublattice positions ");
      return;
    }
    M.Sites.Site_Atom_Pos[si][m - 1] = {v[0], v[1], v[2]};
    M.Sites.Site_Atom_Label[si][m - 1] = atom_label(label, m);
  }
  // The atoms must form one orbit of atom 1 under G_k.
  std::vector<bool> marked(n, false);
  int n_marked = 0;
  const Vec3 x1 = M.Sites.Site_Atom_Pos[si][0];
  for (int g = 0; g < M.Little_Group_Irreps.N_Ops_Gk && n_marked < n; ++g) {
    const Vec3 y = image(M, g, x1);
    for (int j = 0; j < n; ++j) {
      if (marked[j]) continue;
      const Vec3 d = diff(M.Sites.Site_Atom_Pos[si][j], y);
      if (!sym::lattice_trans(d, M.Job.Lat_Type, sym::lattice_translations(M.Job.Spg))) continue;
      marked[j] = true;
      ++n_marked;
      std::string dt;
      KSX_String_Utilities::frac_trans_1dig(d, dt);
      M.Sites.Site_Atom_Op[si][j] = "(" + fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[g]) + ") + " + fixfmt::trimmed(dt);
      const auto& t = M.Little_Group_Irreps.Tr_Gk[g];
      M.Sites.Site_Atom_Symop[si][j] =
          packed_symop(M.Little_Group_Irreps.Rot_Gk[g], {d[0] + t[0], d[1] + t[1], d[2] + t[2]});
      break;
    }
  }
  if (n_marked < n) {
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, " Fatal error: analysis for site " + fixfmt::I(M.Sites.N_Sites, 2));
    for (int j = 0; j < n; ++j) {
      if (marked[j]) continue;
      const auto& xj = M.Sites.Site_Atom_Pos[si][j];
      out(M, Bsr_Unit, " => The atom at (" + fixfmt::F(xj[0], 8, 4) + fixfmt::F(xj[1], 8, 4) +
                           fixfmt::F(xj[2], 8, 4) + ") does not belong to the same sublattice as that of (" +
                           fixfmt::F(x1[0], 8, 4) + fixfmt::F(x1[1], 8, 4) + fixfmt::F(x1[2], 8, 4) + ")");
    }
    console(M, " => The program has finished with errors!");
    throw Run_Stop{1};
  }
  M.Sites.Atoms_Given = true;
}

// The keyword of a line: its first word, cut to 12 characters, in upper case.
std::string keyword_of(const std::string& line) {
  std::string key = line.substr(0, line.find_first_of(" \t"));
  if (key.size() > 12) key.resize(12);
  return KSX_String_Utilities::u_case(key);
}

// The line left-adjusted over TABs too, with a TAB that ends its first word turned into a blank.
// Taken for part of the word, a TAB would hide the keyword ("BASIR<TAB>AXIAL" no BASIR line,
// polar vectors instead of the axial ones asked for) and the run would end normally with a
// result for other input.
std::string with_keyword_separator(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::string l = line.substr(first);
  const std::size_t end = l.find_first_of(" \t");
  if (end != std::string::npos && l[end] == '\t') l[end] = ' ';
  return l;
}

// Whether the matrix of an irrep (moduli and phases in turns, d x d) is unitary: D D+ = 1 within
// the tolerance of matrices written to four decimals. The characters, the decomposition and the
// projections onto basis functions hold for unitary matrices only.
bool unitary(const std::array<std::array<double, Max_Dim>, Max_Dim>& mod,
             const std::array<std::array<double, Max_Dim>, Max_Dim>& phase, int d) {
  constexpr double Unitary_Tolerance = 0.002;
  std::array<std::array<std::complex<double>, Max_Dim>, Max_Dim> m{};
  for (int r = 0; r < d; ++r)
    for (int c = 0; c < d; ++c) {
      // The entry of a real matrix (phase 0) may be negative, which std::polar does not take
      // (undefined behaviour): the same products, written out.
      const double a = 2.0 * std::numbers::pi * phase[r][c];
      m[r][c] = {mod[r][c] * std::cos(a), mod[r][c] * std::sin(a)};
    }
  for (int r = 0; r < d; ++r)
    for (int c = 0; c < d; ++c) {
      std::complex<double> sum = 0;
      for (int x = 0; x < d; ++x) sum += m[r][x] * std::conj(m[c][x]);
      if (std::abs(sum - (r == c ? 1.0 : 0.0)) > Unitary_Tolerance) return false;
    }
  return true;
}

// A line of the LITTLE_GROUP block whose numbers cannot be read ends the run.
[[noreturn]] void reading_error(Modalix_Job& M, const std::string& line) {
  console(M, " => Error reading " + fixfmt::trimmed(line));
  throw Run_Stop{1};
}

// The LITTLE_GROUP block: operators of G_k and the matrices of its irreps, read from the lines
// after the head line i.
void little_group_block(Modalix_Job& M, std::size_t i, const std::string& head) {
  const int head_no = static_cast<int>(i) + 1;
  M.Job.Lg_Given = true;
  const std::string head_data = head.size() > 12 ? head.substr(12) : std::string();
  refuse_decimal_comma(M, head_no, head_data, head);
  auto words = free_words(head_data);
  std::vector<int> nums;
  for (const auto& w : words) {
    double d;
    if (!fixfmt::parse_free_real(w, d) || d != std::floor(d) || std::fabs(d) > 1000) break;
    nums.push_back(static_cast<int>(d));
  }
  // The counts must fit the tables of the irreps (48 operators, 24 irreps, 6 x 6 matrices):
  // larger ones would be written past them.
  if (nums.size() < 2 || nums[0] < 1 || nums[0] > Max_Ops || nums[1] < 1 || nums[1] > Max_Irreps ||
      static_cast<int>(nums.size()) < 2 + nums[1])
    input_error(M, head_no, "LITTLE_GROUP needs: operators (1-48), irreps (1-24) and one dimension per irrep",
                head);
  auto& lg = M.Little_Group_Irreps;
  lg = Little_Group_Irreps_Type{};
  lg.N_Ops_Gk = nums[0];
  lg.N_Irreps = nums[1];
  M.Job.Lg_Op_Lines.assign(lg.N_Ops_Gk, 0);
  std::array<int, Max_Irreps> declared{};
  for (int j = 0; j < lg.N_Irreps; ++j) {
    declared[j] = nums[2 + j];
    if (declared[j] == 0 || std::abs(declared[j]) > Max_Dim)
      input_error(M, head_no, "irrep dimensions must be 1 to 6 (negative for complex irreps)", head);
  }
  std::size_t k = i;
  // The next line of the block. A block cut by the end of the file has no line to read: the
  // run ends there instead of reading past the lines.
  auto next_line = [&]() -> const std::string& {
    ++k;
    if (k >= M.Job.Input_Lines.size())
      input_error(M, static_cast<int>(M.Job.Input_Lines.size()), "LITTLE_GROUP block ends before its last line",
                  M.Job.Input_Lines.back());
    return M.Job.Input_Lines[k];
  };
  auto data_part = [](const std::string& l) { return l.size() > 9 ? l.substr(9) : std::string(); };
  // Reads the d x d numbers of one line of the block into matrix.
  auto matrix_line = [&](int d, auto& matrix) {
    std::vector<double> v;
    const std::string& ml = next_line();
    refuse_decimal_comma(M, static_cast<int>(k) + 1, data_part(ml), ml);
    if (!read_numbers(data_part(ml), d * d, v)) reading_error(M, ml);
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c) matrix[r][c] = v[r * d + c];
  };
  for (int s = 0; s < lg.N_Ops_Gk; ++s) {
    const std::string& op_line = next_line();
    const std::string op = fixfmt::trimmed(left_adjusted(data_part(op_line)).substr(0, 20));
    sym::read_xsym(op, 1, lg.Rot_Gk[s], lg.Tr_Gk[s]);
    M.Job.Lg_Op_Lines[s] = static_cast<int>(k) + 1;
    lg.Op_Label_Gk[s] = "SYMM_K(" + fixfmt::I(s + 1, 2) + ")";
    for (int j = 0; j < lg.N_Irreps; ++j) {
      const int d = std::abs(declared[j]);
      matrix_line(d, lg.Irrep_Mod[s][j]);
      const int mod_line = static_cast<int>(k) + 1;
      if (declared[j] < 0) matrix_line(d, lg.Irrep_Phase[s][j]);
      // A matrix that is not unitary is no matrix of an irrep as given: the decomposition and
      // the basis functions computed from it would be plainly wrong.
      if (!unitary(lg.Irrep_Mod[s][j], lg.Irrep_Phase[s][j], d))
        input_error(M, mod_line,
                    "the matrix of irrep " + std::to_string(j + 1) + " for operator " + std::to_string(s + 1) +
                        " is not unitary",
                    M.Job.Input_Lines[mod_line - 1]);
    }
  }
  for (int j = 0; j < lg.N_Irreps; ++j) lg.Irrep_Dim[j] = std::abs(declared[j]);
}

// The operators of a given little group form a group modulo the lattice translations of the
// space group (centring translations included, as the sites are built): every product is one of
// them. No operator repeats another but for a whole-cell translation (a centring translation may
// be listed as an operator of its own). A list that is no group would give the order of G_k
// wrong, and with it every multiplicity of the decomposition and the basis functions: it is
// refused at the line of the operator that shows it.
void check_little_group(Modalix_Job& M) {
  const auto& lg = M.Little_Group_Irreps;
  const std::string lat = lattice_letter(M.Job.Spg);
  const auto lattice = sym::lattice_translations(M.Job.Spg);
  const int n = lg.N_Ops_Gk;
  auto line_of = [&](int s) { return M.Job.Lg_Op_Lines[s]; };
  auto find_op = [&](const Mat3i& r, const Vec3& t, int upto, const std::string& letter) {
    for (int c = 0; c < upto; ++c)
      if (lg.Rot_Gk[c] == r && sym::lattice_trans(diff(t, lg.Tr_Gk[c]), letter, lattice)) return c;
    return -1;
  };
  for (int b = 1; b < n; ++b)
    if (const int c = find_op(lg.Rot_Gk[b], lg.Tr_Gk[b], b, "P"); c >= 0)
      input_error(M, line_of(b),
                  "operator " + std::to_string(b + 1) + " of LITTLE_GROUP repeats operator " + std::to_string(c + 1),
                  M.Job.Input_Lines[line_of(b) - 1]);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const auto& ra = lg.Rot_Gk[a];
      Mat3i r{};
      Vec3 t{};
      for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y)
          for (int z = 0; z < 3; ++z) r[x][y] += ra[x][z] * lg.Rot_Gk[b][z][y];
        t[x] = lg.Tr_Gk[a][x];
        for (int z = 0; z < 3; ++z) t[x] += ra[x][z] * lg.Tr_Gk[b][z];
      }
      if (find_op(r, t, n, lat) < 0) {
        const int last = std::max(a, b);
        input_error(M, line_of(last),
                    "the operators of LITTLE_GROUP do not form a group: the product of operators " +
                        std::to_string(a + 1) + " and " + std::to_string(b + 1) + " is none of them",
                    M.Job.Input_Lines[line_of(last) - 1]);
      }
    }
}

// The space group of a given little group: the SPGR text read as a Hall symbol, with its
// description and generators in the report; the block copied into the report.
void Read_Little_Group_Irreps(Modalix_Job& M) {
  int number = 0, n_gen = 0, err = 0;
  std::vector<Op24> gens;
  Get_Generators_From_Hall(M, Bsr_Unit, M.Job.Spg_Symbol, number, n_gen, gens, err, false, nullptr);
  check_little_group(M);
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "  ----------------------------------------------");
  out(M, Bsr_Unit, "  LIST OF READ LITTLE GROUP OPERATORS AND IRREPS");
  out(M, Bsr_Unit, "  ----------------------------------------------");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => The conventional k-vector is: (" + fixfmt::F(M.Job.Kvec[0], 9, 5) + fixfmt::F(M.Job.Kvec[1], 9, 5) +
                    fixfmt::F(M.Job.Kvec[2], 9, 5) + " )  with label: " + fixfmt::trimmed(M.Job.Bz_Label));
  out(M, Bsr_Unit, " ");
  const auto& lg = M.Little_Group_Irreps;
  std::size_t i = 0;
  while (i < M.Job.Input_Lines.size() && M.Job.Input_Lines[i].compare(0, 12, "LITTLE_GROUP") != 0) ++i;
  if (i >= M.Job.Input_Lines.size()) return;
  auto copy = [&](std::size_t n) { out(M, Bsr_Unit, fixfmt::pad(M.Job.Input_Lines[n], 130)); };
  copy(i);
  for (int s = 0; s < lg.N_Ops_Gk; ++s) {
    if (++i < M.Job.Input_Lines.size()) copy(i);
    for (int j = 0; j < lg.N_Irreps; ++j) {
      if (++i < M.Job.Input_Lines.size()) copy(i);
      bool phases = false;
      for (const auto& row : lg.Irrep_Phase[s][j])
        for (double p : row) phases = phases || p > 0;
      if (phases && ++i < M.Job.Input_Lines.size()) copy(i);
    }
  }
}

void kvec_line(Modalix_Job& M, const std::string& line, int line_no) {
  std::vector<double> v;
  const std::string rest = line.size() > 5 ? line.substr(5) : std::string();
  refuse_decimal_comma(M, line_no, rest, line);
  if (!read_numbers(rest, 3, v)) input_error(M, line_no, "KVEC needs three numbers kx ky kz", line);
  for (int i = 0; i < 3; ++i) {
    const double a = std::fabs(v[i]);
    for (double t : Frac_Values) {
      if (std::fabs(a - t) <= 0.001) {
        v[i] = v[i] >= 0 ? t : -t;
        break;
      }
    }
    M.Job.Kvec[i] = v[i];
  }
  const std::string tl = fixfmt::trimmed(line);
  M.Job.Bz_Label = tl.size() >= 2 ? tl.substr(tl.size() - 2) : tl;
  out(M, Bsr_Unit, " => Propagation vector: " + fixfmt::F(M.Job.Kvec[0], 8, 4) + fixfmt::F(M.Job.Kvec[1], 8, 4) +
                    fixfmt::F(M.Job.Kvec[2], 8, 4));
  out(M, Bsr_Unit, " => BZ-point labelled as " + M.Job.Bz_Label);
  if (!M.Job.Gen_Known && !M.Job.Spg_Given) {
    out(M, Bsr_Unit, " => No information on space group is given, please provide SPGR/GEN before KVEC !");
    throw Run_Stop{1};
  }
  if (!M.Job.Lg_Given) {
    out(M, Bsr_Unit, " => The representations of Gk will be calculated ");
    if (!M.Job.Gen_Known)
      Calc_Little_Group_Irreps(M, Bsr_Unit, M.Job.Kvec, 0, M.Job.Bz_Label, M.Job.Spg_Symbol, 0, false, nullptr);
    else if (!M.Job.Spg_Given)
      Calc_Little_Group_Irreps(M, Bsr_Unit, M.Job.Kvec, 0, M.Job.Bz_Label, M.Job.Gen_Text, 0, true, nullptr);
    else
      Calc_Little_Group_Irreps(M, Bsr_Unit, M.Job.Kvec, 0, M.Job.Bz_Label, M.Job.Spg_Symbol, 0, false, &M.Job.Spg_Symbol);
  } else {
    out(M, Bsr_Unit, " => The representations of Gk are read from the input file ");
    Read_Little_Group_Irreps(M);
  }
  M.Job.Lat_Type = lattice_letter(M.Job.Spg);
  for (auto& site : M.Sites.Site_Atom_Op) site.fill("");
  for (auto& site : M.Sites.Site_Atom_Symop) site.fill("");
  Write_Irreps_Symbolic(M);
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => Alternative evaluation of the propagation vector group. ");
  out(M, Bsr_Unit, "    The ordering of the symmetry operators may be different ");
  out(M, Bsr_Unit, "    than the sequence numbering given above                 ");
  out(M, Bsr_Unit, "    --------------------------------------------------------");
  KSX_Propagation_Vectors::Build_Little_Group_K(M.Job.Kvec, M.Job.Spg, M.Job.Gk_Group);
  KSX_Propagation_Vectors::Write_Group_K(M.Job.Gk_Group, Bsr_Unit);
  M.Job.K_Equiv_Minus_K = M.Job.Gk_Group.K_Equiv_Minus_K;
  M.Job.Kvec_Done = true;
}

void atoms_report(Modalix_Job& M) {
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "      DATA ABOUT ATOMS ");
  out(M, Bsr_Unit, "      ================ ");
  out(M, Bsr_Unit, "");
  if (M.Sites.N_Split > 0) {
    for (const auto& m : M.Sites.Split_Messages) out(M, Bsr_Unit, m);
    out(M, Bsr_Unit, "   -> The total number of sites has been increased consequently");
  }
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => No. of sites:" + fixfmt::I(M.Sites.N_Sites, 5));
  if (M.Sites.Too_Many_Sites) {
    out(M, Bsr_Unit, " ");
    out(M, Bsr_Unit, " => Too many sites! Diminish the input number of atoms!");
    out(M, Bsr_Unit, " => The number of sites is limited to: " + fixfmt::I(Max_Sites, 3));
    M.Sites.Atoms_Given = false;
    return;
  }
  if (!M.Job.Basir_Given) {
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, " => Warning no BASIR keyword given ... default calculation for polar vectors");
  }
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, M.Job.Vector_Type == 0 ? " => Calculation for axial vectors" : " => Calculation for polar vectors");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => List of atoms within a primitive unit cell: ");
  for (int s = 0; s < M.Sites.N_Sites; ++s) {
    out(M, Bsr_Unit, "                 X       Y       Z           for site: " + fixfmt::I(s + 1, 2));
    for (int j = 0; j < M.Sites.Site_N_Atoms[s]; ++j) {
      const auto& x = M.Sites.Site_Atom_Pos[s][j];
      out(M, Bsr_Unit, " -> " + fixfmt::pad(M.Sites.Site_Atom_Label[s][j], 8) + ": " + fixfmt::F(x[0], 8, 4) +
                        fixfmt::F(x[1], 8, 4) + fixfmt::F(x[2], 8, 4) + "  : " +
                        fixfmt::pad(M.Sites.Site_Atom_Op[s][j], 60));
    }
  }
}

}  // namespace

void Read_Modalix_Input(Modalix_Job& M, int n_lines) {
  out(M, Bsr_Unit, " ");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  out(M, Bsr_Unit, "   +++ PROGRAM:Modalix (Version 4.10, November 2012)+++");
  out(M, Bsr_Unit, "   +++                  (THK- Ostrel)                   +++");
  out(M, Bsr_Unit, "   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "  The calculation of the IRREPS of the little group is based in ");
  out(M, Bsr_Unit, "  the published program of Zak's procedure for the irreducible representations of space groups,");
  out(M, Bsr_Unit, "  described with its authors in the journal article of that procedure");
  out(M, Bsr_Unit, "  Program based in Kestrix (Kestrix Modules Library)");
  out(M, Bsr_Unit, "  Modalix -> (Version 4.10, November 2012), Ostrel-Hallvik  ");
  out(M, Bsr_Unit, " ");

  M.Job.Input_Lines.clear();
  for (int i = 0; i < n_lines; ++i) {
    std::string line;
    if (file_units::read_line(Input_Unit, line) != file_units::IO_OK) break;
    if (line.size() > 130) line.resize(130);
    M.Job.Input_Lines.push_back(left_adjusted(line));
  }
  file_units::close(Input_Unit);

  M.Sites.N_Sites = 0;
  M.Job.Vector_Type = 1;
  M.Job.Cel_Option = 1;
  set_epsg(0.001);
  for (std::size_t i = 0; i < M.Job.Input_Lines.size(); ++i) {
    const std::string line = with_keyword_separator(M.Job.Input_Lines[i]);
    const int line_no = static_cast<int>(i) + 1;
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::string key = keyword_of(line);
    if (key == "TITLE") {
      M.Job.Job_Title = columns(line, 6, 130);
      out(M, Bsr_Unit, " => Title:" + M.Job.Job_Title);
    } else if (key == "SPGR") {
      M.Job.Spg_Symbol = columns(line, 6, 25);
      out(M, Bsr_Unit, " => Symbol of the space group: " + M.Job.Spg_Symbol);
      M.Job.Spg_Given = true;
      M.Job.Gen_Known = false;
      std::string gen = M.Job.Gen_Text;
      KSX_Symmetry_Tables::get_generators(M.Job.Spg_Symbol, gen, 120);
      if (!KSX_Symmetry_Tables::Spg_Tables_Error) {
        M.Job.Gen_Text = fixfmt::trimmed(gen);
        out(M, Bsr_Unit, " => The given space group " + M.Job.Spg_Symbol + " is standard, IT generators will be used ");
        out(M, Bsr_Unit, " => List of space group generators: " + M.Job.Gen_Text);
        M.Job.Gen_Known = true;
      }
    } else if (key == "GEN") {
      M.Job.Gen_Text = columns(line, 6, 130).substr(0, 120);
      out(M, Bsr_Unit, " => List of space group generators: " + fixfmt::trimmed(M.Job.Gen_Text));
      M.Job.Gen_Known = true;
    } else if (key == "LITTLE_GROUP") {
      little_group_block(M, i, line);
    } else if (key == "KVEC") {
      kvec_line(M, line, line_no);
    } else if (key == "BASIR") {
      if (line.find("AXI") != std::string::npos) M.Job.Vector_Type = 0;
      if (line.find("CEL") != std::string::npos) M.Job.Cel_Option = 0;
      M.Job.Basir_Given = true;
    } else if (key == "ATOM") {
      atom_line(M, line, line_no);
    } else if (key == "SUBL") {
      subl_block(M, static_cast<int>(i), line_no, line);
    }
  }
  if (M.Sites.Atoms_Given) atoms_report(M);
}

}  // namespace Modalix
