// KSX_Crystallographic_Symmetry: changes of setting and of basis of a space group, and the text
// of a setting matrix with its origin shift.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;
using Mat4i = std::array<std::array<long long, 4>, 4>;

constexpr std::size_t table_text_length = 35;
constexpr std::size_t setting_text_length = 80;
constexpr std::size_t hm_length = 20;
constexpr std::size_t hall_length = 16;
constexpr int max_centring_vectors = 48;

std::string trim_right(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return trim_right(s);
}

Mat3 transposed(const Mat3& m) {
  Mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// "a'=..., b'=..., c'=..." from the operator text of the basis matrix, x y z becoming a b c,
// followed by two blanks, "-> Origin: " and the origin shift.
std::string basis_text(const Mat3& m, const Vec3& origin, std::size_t length) {
  std::string text;
  get_symsymbr(m, Vec3{}, text, length);
  text = trim_right(text);
  if (const auto first = text.find(','); first != std::string::npos) {
    text = "a'=" + text.substr(0, first + 1) + " b'=" + text.substr(first + 1);
    const auto last = text.rfind(',');
    text = text.substr(0, last + 1) + " c'=" + text.substr(last + 1);
  } else {
    text = "a'=" + text;
  }
  for (auto& c : text) c = c == 'x' ? 'a' : c == 'y' ? 'b' : c == 'z' ? 'c' : c;
  std::string shift;
  KSX_String_Utilities::frac_trans_2dig(origin, shift);
  return cut(text + " " + " -> Origin: " + trim_right(shift), length);
}

// The table text of a convention code for group number n; empty for "IT" and unknown codes.
bool table_text(const std::string& code, int n, std::string& text) {
  const auto& e = (*KSX_Symmetry_Tables::System_Equiv)[static_cast<std::size_t>(n - 1)];
  if (code == "ML") text = e.ml_text;
  else if (code == "KO") text = e.ko_text;
  else if (code == "BC") text = e.bc_text;
  else if (code == "ZA") text = e.za_text;
  else return false;
  return true;
}

bool known_code(const std::string& code) {
  return code == "IT" || code == "ML" || code == "KO" || code == "BC" || code == "ZA";
}

struct work_operator {
  Mat3i rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vec3 tr{};
};

// Reads a table text into op and its inverse into inv; false (with the error state set) when
// the transformation cannot be inverted or is not unimodular.
bool read_and_invert(const std::string& text, work_operator& op, work_operator& inv) {
  read_xsym(text, 1, op.rot, op.tr);
  inverse_symm(op.rot, op.tr, inv.rot, inv.tr);
  if (Symm_Error) return false;
  // A transformation of determinant other than +1 or -1 has no integer inverse: the rounded
  // one would give operators of no group.
  const int det = KSX_Math_3D::determ_a_i(op.rot);
  if (det != 1 && det != -1) {
    Symm_Error = true;
    Symm_Error_Text = cut(" Non-unimodular setting transformation: " + trim_right(text), 150);
    return false;
  }
  return true;
}

// Augmented 4x4 matrix, translation in 24ths: mod(n + 48, 24) with the sign of its first
// argument, so in 0 to 23 for every translation from -2 upward.
Mat4i augmented(const Mat3i& r, const Vec3& t) {
  Mat4i a{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = r[i][j];
    const long n = std::lround(24.0 * t[i]);
    a[i][3] = (n + 48) % 24;
  }
  a[3][3] = 1;
  return a;
}

Mat4i product(const Mat4i& a, const Mat4i& b) {
  Mat4i c{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// A translation component is acceptable when it is zero or within the window [lo, hi].
// The window limits and the component are compared as single-precision values, so that 1/6
// and 5/6 fall inside the window (1/6, 5/6).
struct window {
  double lo, hi;
};
bool acceptable(double t, const window& w) {
  if (t == 0.0) return true;
  const double tf = static_cast<float>(t);
  return tf >= static_cast<float>(w.lo) && tf <= static_cast<float>(w.hi);
}
bool acceptable(const Vec3& t, const window& w) {
  return acceptable(t[0], w) && acceptable(t[1], w) && acceptable(t[2], w);
}

Vec3 mat_vec(const Mat3& a, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
  return r;
}

Mat3 mat_mul(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Translation of the operator (R, t) in the new cell: P^-1 (t + (R - I) o), in [0, 1).
Vec3 new_translation(const Mat3& pinv, const Mat3i& r, const Vec3& t, const Vec3& o) {
  Vec3 v = t;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) v[i] += r[i][k] * o[k];
    v[i] -= o[i];
  }
  return KSX_Math_General::modulo_lat(mat_vec(pinv, v));
}

// The lattice letter of the centring vectors of the new cell.
char detect_lattice(const SpaceGroup_Type& spg, const Mat3& pinv, int det) {
  std::vector<Vec3> list(max_centring_vectors);
  int n = 0;
  const int nlat = std::min(spg.Num_Lattice, static_cast<int>(spg.Lattice_Trans.size()));
  for (int k = 2; k <= nlat && n < max_centring_vectors; ++k) {
    const Vec3 v = KSX_Math_General::modulo_lat(mat_vec(pinv, spg.Lattice_Trans[k - 1]));
    if (v[0] + v[1] + v[2] >= 0.0002) list[n++] = v;
  }
  if (det > 1) {
    const int wanted = n + det - 1;
    for (int i = 0; i < det && n < wanted && n < max_centring_vectors; ++i) {
      for (int j = 0; j < det && n < wanted && n < max_centring_vectors; ++j) {
        for (int k = 0; k < det && n < wanted && n < max_centring_vectors; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const Vec3 v = KSX_Math_General::modulo_lat(
              mat_vec(pinv, Vec3{static_cast<double>(i), static_cast<double>(j),
                                 static_cast<double>(k)}));
          if (v[0] + v[1] + v[2] < 0.0002) continue;
          bool known = false;
          for (int q = 0; q < n && !known; ++q)
            known = std::abs(v[0] - list[q][0]) + std::abs(v[1] - list[q][1]) +
                        std::abs(v[2] - list[q][2]) < 0.0002;
          if (!known) list[n++] = v;
        }
      }
    }
  }
  if (n >= 2) get_centring_vectors(n, std::span<Vec3>(list.data(), list.size()));
  if (n == 0) return 'P';
  bool a = false, b = false, c = false, i = false, r = false;
  for (int k = 0; k < n; ++k) {
    std::array<long, 3> v{};
    for (int m = 0; m < 3; ++m) v[m] = std::lround(12.0 * list[k][m]);
    if (v == std::array<long, 3>{0, 6, 6}) a = true;
    else if (v == std::array<long, 3>{6, 0, 6}) b = true;
    else if (v == std::array<long, 3>{6, 6, 0}) c = true;
    else if (v == std::array<long, 3>{6, 6, 6}) i = true;
    else if (v == std::array<long, 3>{8, 4, 4} || v == std::array<long, 3>{4, 8, 8}) r = true;
  }
  if ((a ? 1 : 0) + (b ? 1 : 0) + (c ? 1 : 0) >= 2) return 'F';
  char letter = 'P';
  if (a) letter = 'A';
  if (b) letter = 'B';
  if (c) letter = 'C';
  if (i) letter = 'I';
  if (r) letter = 'R';
  return letter;
}

window first_window(const std::string& system, char lattice) {
  if (system == "Triclinic") return {0.0, 1.0};
  if (system == "Monoclinic") return {0.5, 0.5};
  if (system == "Orthorhombic") return lattice == 'F' ? window{0.25, 0.75} : window{0.5, 0.5};
  if (system == "Tetragonal" || system == "Cubic") return {0.25, 0.75};
  if (system == "Rhombohedral" || system == "Hexagonal" || system == "Trigonal")
    return {1.0 / 6.0, 5.0 / 6.0};
  return {0.5, 0.5};
}

window second_window(int code, char lattice) {
  switch (code) {
    case 1: return {0.0, 1.0};
    case 2: return {0.5, 0.5};
    case 3: return lattice == 'F' ? window{0.25, 0.75} : window{0.5, 0.5};
    case 4: return {0.25, 0.75};
    case 5:
    case 6: return {1.0 / 6.0, 5.0 / 6.0};
    case 7: return {0.25, 0.75};
    default: return {0.0, 1.0};
  }
}

// Whether a generator text keeps its place after the screening by the crystal system.
bool passes_screen(const std::string& text, int code, const window& w) {
  Mat3i rot{};
  Vec3 tr{};
  read_xsym(text, 1, rot, tr);
  if (!acceptable(tr, w)) return false;
  const auto first = text.find(',');
  const auto last = text.rfind(',');
  const std::string c1 = first == std::string::npos ? text : text.substr(0, first + 1);
  const std::string c2 =
      first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  const std::string c3 = last == std::string::npos ? std::string() : text.substr(last);
  const auto has = [](const std::string& s, const char* chars) {
    return s.find_first_of(chars) != std::string::npos;
  };
  if (code >= 1 && code <= 3)
    return !(has(c1, "yz") || has(c2, "xz") || has(c3, "xy"));
  if (code >= 4 && code <= 6) return !(has(c1, "z") || has(c3, "xy"));
  return true;
}

}  // namespace

void get_setting_info(const std::array<std::array<double, 3>, 3>& Mat,
                      const std::array<double, 3>& Origin, std::string& Text,
                      std::optional<std::string_view> Code, std::size_t Text_Length) {
  Mat3 m = Mat;
  if (Code && Code->size() >= 2 && (Code->substr(0, 2) == "it" || Code->substr(0, 2) == "IT"))
    m = transposed(Mat);
  Text = basis_text(m, Origin, Text_Length);
}

void setting_change(std::string_view From, std::string_view To, SpaceGroup_Type& SpG,
                    std::string& Text1, std::string& Text2) {
  init_err_symm();
  KSX_Symmetry_Tables::set_system_equiv();
  std::string from = fixfmt::pad(From, 2), to = fixfmt::pad(To, 2);
  Text1.clear();
  Text2.clear();
  KSX_String_Utilities::ucase(from);
  KSX_String_Utilities::ucase(to);
  if (trim_right(from).empty() || trim_right(to).empty()) {
    Symm_Error = true;
    Symm_Error_Text = " Blank Option";
    return;
  }
  if (SpG.Number < 1 || SpG.Number > 230) {
    Symm_Error = true;
    Symm_Error_Text = " Space Group Not Defined...";
    return;
  }
  SpG.Setting = trim_right("Changed from " + from + " to " + to);
  from = trim_right(from);
  to = trim_right(to);

  work_operator o1, o2, o3, o4;
  const int n = SpG.Number;
  std::string text;
  if (known_code(from) && from == to) return;
  if (from == "IT" && table_text(to, n, text)) {
    Text1 = text;
    if (!read_and_invert(text, o1, o2)) return;
  } else if (table_text(from, n, text) && to == "IT") {
    Text1 = text;
    if (!read_and_invert(text, o2, o1)) return;
  } else if (table_text(from, n, text) && known_code(to)) {
    Text1 = text;
    if (!read_and_invert(text, o2, o1)) return;
    table_text(to, n, text);
    Text1 = text;
    if (!read_and_invert(text, o3, o4)) return;
  } else if (from == "IT") {
    // No table text belongs to the target code: the blank text cannot be inverted.
    if (!read_and_invert(std::string(), o1, o2)) return;
  }
  if (Text1.size() > table_text_length) Text1 = cut(Text1, table_text_length);

  get_symsymbi(o4.rot, o2.tr, Text2, table_text_length);

  Mat4i l = augmented(o1.rot, o1.tr), r = augmented(o2.rot, o2.tr);
  const Mat4i p = augmented(o3.rot, o3.tr), s = augmented(o4.rot, o4.tr);
  l = product(p, l);
  r = product(r, s);

  const int mult = std::min(SpG.Multiplicity, static_cast<int>(SpG.Ops.size()));
  for (int k = 0; k < mult; ++k) {
    SymOp_Type& op = SpG.Ops[k];
    const Mat4i w = product(product(l, augmented(op.Rotation, op.Translation)), r);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.Rotation[i][j] = static_cast<int>(w[i][j]);
      // In [0, 1) whenever w[i][3] is -240 or more.
      const double f = static_cast<double>(w[i][3]) / 24.0 + 10.0;
      op.Translation[i] = f - std::trunc(f);
    }
  }
  for (int k = 0; k < mult; ++k)
    get_symsymbi(SpG.Ops[k].Rotation, SpG.Ops[k].Translation, SpG.Op_Texts[k], 40);
}

void similar_transf_sg(const std::array<std::array<double, 3>, 3>& Mat,
                       const std::array<double, 3>& Origin, const SpaceGroup_Type& SpG,
                       SpaceGroup_Type& SpGn, std::optional<std::string_view> Matkind,
                       std::optional<std::string_view> Latt) {
  Symm_Error = false;
  Mat3 m = Mat;
  if (Matkind && (Matkind->substr(0, 2) == "IT" || Matkind->substr(0, 2) == "it"))
    m = transposed(Mat);
  const Mat3 p = transposed(m);

  const std::string setting = basis_text(m, Origin, setting_text_length);
  const std::string old_symbol = KSX_String_Utilities::pack_string(SpG.HM_Symbol);
  const int det = static_cast<int>(std::trunc(KSX_Math_3D::determ_a_r(Mat)));

  Mat3 pinv{};
  int ierr = 0;
  KSX_Math_3D::matrix_inverse(p, pinv, ierr);
  if (ierr != 0) {
    Symm_Error = true;
    Symm_Error_Text = "Inversion Matrix Failed on: similar_SG";
    return;
  }

  char lattice = ' ';
  if (Latt) lattice = Latt->empty() ? ' ' : (*Latt)[0];
  else lattice = detect_lattice(SpG, pinv, det);

  std::vector<std::string> gens;
  switch (lattice) {
    case 'A': gens.push_back("x,y+1/2,z+1/2"); break;
    case 'B': gens.push_back("x+1/2,y,z+1/2"); break;
    case 'C': gens.push_back("x+1/2,y+1/2,z"); break;
    case 'I': gens.push_back("x+1/2,y+1/2,z+1/2"); break;
    case 'F':
      gens.push_back("x+1/2,y+1/2,z");
      gens.push_back("x+1/2,y,z+1/2");
      break;
    case 'R': gens.push_back("x+2/3,y+1/3,z+1/3"); break;
    default: break;
  }

  // Transformed representative operators that stay conventional in the new cell.
  const window w1 = first_window(trim_right(SpG.Crystal_System), lattice);
  const int nops = std::min(SpG.Num_Ops, static_cast<int>(SpG.Ops.size()));
  for (int k = 2; k <= nops; ++k) {
    const SymOp_Type& op = SpG.Ops[k - 1];
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = op.Rotation[i][j];
    const Mat3 w = mat_mul(mat_mul(pinv, r), p);
    Mat3i wi{};
    bool keep = KSX_Math_General::zbelongm(w);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const long v = std::lround(w[i][j]);
        if (std::labs(v) > 1) keep = false;
        wi[i][j] = static_cast<int>(v);
      }
    }
    if (!keep) continue;
    const Vec3 t = new_translation(pinv, op.Rotation, op.Translation, Origin);
    if (!acceptable(t, w1)) continue;
    std::string text;
    get_symsymbi(wi, t, text, 40);
    gens.push_back(text);
  }

  // Crystal system of the generator rotations and the second screening.
  std::vector<Mat3i> rots(gens.size());
  for (std::size_t k = 0; k < gens.size(); ++k) read_xsym(gens[k], 1, rots[k]);
  int code = 0;
  std::string family;
  detail::crystal_system_of(static_cast<int>(rots.size()), rots, code, family);
  const window w2 = second_window(code, lattice);
  std::vector<std::string> kept;
  for (const auto& g : gens)
    if (passes_screen(g, code, w2)) kept.push_back(g);
  gens = kept;

  if (SpG.Centred != 1 && nops + 1 <= static_cast<int>(SpG.Ops.size())) {
    const SymOp_Type& inv = SpG.Ops[nops];
    Vec3 t = new_translation(pinv, inv.Rotation, inv.Translation, Origin);
    if (lattice_trans(t, std::string(1, lattice))) t = Vec3{};
    if (acceptable(t, w2)) {
      std::string text;
      get_symsymbi(inv.Rotation, t, text, 40);
      gens.push_back(text);
    }
  }

  const auto build = [&] {
    Set_SpaceGroup(" ", SpGn, &gens, static_cast<int>(gens.size()), "GEN");
  };
  build();
  // Pure translations of the rebuilt group that are no centring translation of its lattice
  // show a generator that does not belong to the new cell: the last one is dropped.
  for (;;) {
    bool bad = false;
    const int mult = std::min(SpGn.Multiplicity, static_cast<int>(SpGn.Ops.size()));
    for (int k = 0; k < mult && !bad; ++k) {
      std::string symbol;
      symmetry_symbol_op(SpGn.Ops[k], symbol, 40);
      if (!symbol.empty() && symbol[0] == 't' &&
          !lattice_trans(SpGn.Ops[k].Translation, SpGn.Lattice_Letter, lattice_translations(SpGn)))
        bad = true;
    }
    // Stop once no generator is left: popping from an empty list would be undefined and the
    // loop would never end on a group whose stray translation no generator explains.
    if (!bad || gens.empty()) break;
    gens.pop_back();
    build();
  }

  std::string hall;
  detail::hallsymb_of(SpGn, &hall);
  std::string hm = "From(" + old_symbol + ")";
  if (Latt) hm = "From(" + old_symbol + ") Lat:" + std::string(*Latt);
  SpGn.HM_Symbol = cut(hm, hm_length);
  SpGn.Hall_Symbol = cut(hall, hall_length);
  SpGn.Setting = setting;
}

}  // namespace KSX_Crystallographic_Symmetry
