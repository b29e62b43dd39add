// KSX_Crystallographic_Symmetry: names of operators: the symmetry-element symbol of an operator
// with the location of its element, the texts of the tabulated point operations (vector
// transformation, element symbol, label) and the Seitz symbols.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "math/ksx_math_3d.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;

// Compared with single coordinates, coefficients and glide components. The closest entries it has
// to tell apart, such as 1/8 and 1/6 in get_seitz, differ by about 0.04, so a value can match one
// entry at most.
constexpr double eps_symbol = 0.0002;
// Bound for the sum of three absolute components, hence three times the tolerance of a single one.
constexpr double eps_identity = 0.0006;
constexpr std::size_t location_length = 30;

std::string trim_right(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

// Drops blanks at both ends, so callers can test the first character for a sign; a blank text
// gives an empty one.
std::string left_adjusted(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : trim_right(s.substr(first));
}

std::string fraction(double v) {
  std::string f;
  KSX_String_Utilities::get_fraction_2dig(v, f);
  return f;
}

// Blanks that the cut leaves at the end are removed too, so the result may be shorter than n.
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return trim_right(s);
}

// Product a b, in which b acts first on a column vector; c must start at zero because the loop
// accumulates into it.
Mat3i mat_mul(const Mat3i& a, const Mat3i& b) {
  Mat3i c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Vec3 mat_vec(const Mat3i& a, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
  return r;
}

// Turns the fixed-point condition W x + t = x into the linear system (W - I) x = -t that solve
// takes. The matrix comes by value, so the caller's rotation stays as it was.
Mat3i minus_identity(Mat3i a) {
  for (int i = 0; i < 3; ++i) a[i][i] -= 1;
  return a;
}

// Solution set of A x = b: particular solution, coefficients, free-parameter indexes.
struct solution_set {
  // Coordinate j of a solution is p[j] + c[j] * u, where u is the free coordinate named by f[j].
  Vec3 p{};
  Vec3 c{};
  // Counted from 1 (1 = x, 2 = y, 3 = z); a value outside 1 to 3 marks a coordinate fixed at p[j].
  std::array<int, 3> f{};
};

solution_set solve(const Mat3i& a, const Vec3& b) {
  solution_set s;
  KSX_Math_3D::resolv_sist_3x3(a, b, s.p, s.c, s.f);
  return s;
}

std::string location_text(const solution_set& s) {
  std::string text;
  get_string_resolv(s.p, s.c, s.f, text);
  return text;
}

// Zero coefficients send each component through the constant branch of get_string_resolv, so the
// zero indexes are not used and the plain numbers are written.
std::string vector_text(const Vec3& v) {
  std::string text;
  get_string_resolv(v, Vec3{}, std::array<int, 3>{}, text);
  return text;
}

// Sense of a rotation about the axis s: the sign of the turn that the operator (W, t) gives a
// point Q off the axis, seen along the axis direction; true for "+".
bool positive_sense(const solution_set& s, const Mat3i& w, const Vec3& t) {
  // Two points of the axis, for the free parameter 0 and 1. The starting values double as the
  // parameter: a coordinate the loop has not reached yet still holds 0 or 1 when another one
  // refers to it. The axis (x,-x,0), with c = (1,-1,0) and f = (1,1,0), gives p1 = (0,0,0) and p2
  // = (1,-1,0).
  Vec3 p1{0.0, 0.0, 0.0}, p2{1.0, 1.0, 1.0};
  for (int j = 0; j < 3; ++j) {
    if (s.f[j] < 1 || s.f[j] > 3) {
      p1[j] = s.p[j];
      p2[j] = s.p[j];
    } else {
      const int m = s.f[j] - 1;
      p1[j] = s.p[j] + s.c[j] * p1[m];
      p2[j] = s.p[j] + s.c[j] * p2[m];
    }
  }
  // Picks the coordinate of p2 that the construction of q divides by; it must not be zero.
  int k = -1;
  for (int j = 0; j < 3; ++j) {
    if (p2[j] > 0.0) {
      k = j;
      break;
    }
  }
  // An axis point with no positive coordinate cannot arise from the solver's convention; the
  // first non-zero coordinate serves then, so that no division by zero can occur.
  if (k < 0) {
    for (int j = 0; j < 3; ++j) {
      if (p2[j] != 0.0) {
        k = j;
        break;
      }
    }
  }
  // With p2 at the origin there is no coordinate to divide by, and the answer is "-".
  if (k < 0) return false;
  // Chooses q with p2·q = 0 in plain coordinates: two components are set freely with the unequal
  // factors 0.5 and 0.7, and the third, at index k, balances the sum. For p2 = (1,1,1) this gives
  // q = (-1.2, 0.7, 0.5).
  Vec3 q{};
  if (k == 0) {
    q[2] = 0.5 * p2[2];
    q[1] = 0.7 * p2[1];
    q[0] = (p2[1] * q[1] + p2[2] * q[2]) / (-p2[0]);
  } else if (k == 1) {
    q[0] = 0.5 * p2[0];
    q[2] = 0.7 * p2[2];
    q[1] = (p2[0] * q[0] + p2[2] * q[2]) / (-p2[1]);
  } else {
    q[0] = 0.5 * p2[0];
    q[1] = 0.7 * p2[1];
    q[2] = (p2[0] * q[0] + p2[1] * q[1]) / (-p2[2]);
  }
  // Moves q away from p1 wherever a coordinate coincides, by a different amount for each. For the
  // axis (0,0,z) the construction gives q = 0, which lies on the axis and would make the
  // determinant vanish; these lines turn it into (0.5, 1, 1.5).
  if (std::abs(q[0] - p1[0]) <= eps_symbol) q[0] = q[0] * q[0] + 0.5;
  if (std::abs(q[1] - p1[1]) <= eps_symbol) q[1] = q[1] * q[1] + 1.0;
  if (std::abs(q[2] - p1[2]) <= eps_symbol) q[2] = q[2] * q[2] + 1.5;
  Vec3 r = mat_vec(w, q);
  for (int i = 0; i < 3; ++i) r[i] += t[i];
  // The sign of the triple product of axis direction, q and its image r is the sense of the turn.
  // A screw shift in t adds only a multiple of the first row to the third, so it does not alter
  // the result. For (-y,x,z) about z, q = (0.5,1,1.5) goes to (-1,0.5,1.5) and the determinant is
  // 1.25, hence "+".
  std::array<std::array<double, 3>, 3> m{};
  for (int i = 0; i < 3; ++i) {
    m[0][i] = p2[i] - p1[i];
    m[1][i] = q[i] - p1[i];
    m[2][i] = r[i] - p1[i];
  }
  return KSX_Math_3D::determ_a_r(m) > 0.0;
}

bool near(double a, double b) { return std::abs(a - b) <= eps_symbol; }

// Glide letter of the glide vector g.
char glide_letter(const Vec3& g) {
  struct row {
    char letter;
    Vec3 v;
  };
  // Compared with g as given, signs included; only the d tests below work on reduced components.
  static constexpr std::array<row, 10> plain{{{'a', {0.5, 0.0, 0.0}},
                                              {'b', {0.0, 0.5, 0.0}},
                                              {'c', {0.0, 0.0, 0.5}},
                                              {'n', {0.5, 0.5, 0.0}},
                                              {'n', {0.0, 0.5, 0.5}},
                                              {'n', {0.5, 0.0, 0.5}},
                                              {'n', {0.5, 0.5, 0.5}},
                                              {'n', {-0.5, 0.5, 0.5}},
                                              {'n', {0.5, -0.5, 0.5}},
                                              {'n', {0.5, 0.5, -0.5}}}};
  // Stays 'g' when neither table matches. The plain rows need components of 0 or 1/2 in size and
  // the d rows at least two of 1/4, so the two tables cannot both match.
  char letter = 'g';
  for (const auto& r : plain)
    if (near(g[0], r.v[0]) && near(g[1], r.v[1]) && near(g[2], r.v[2])) letter = r.letter;

  // Brings each component into the range above -1/2 up to 1/2. The added 10 keeps the argument of
  // trunc positive for components above -10: 0.75 becomes 10.75, then 0.75, then -0.25.
  Vec3 r{};
  for (int i = 0; i < 3; ++i) {
    r[i] = (g[i] + 10.0) - std::trunc(g[i] + 10.0);
    if (r[i] > 0.5) r[i] -= 1.0;
  }
  // 'q' stands for 1/4 of either sign, 'Q' for +1/4, 'M' for -1/4, '0' for zero.
  const auto holds = [&](char spec, double x) {
    switch (spec) {
      case 'q': return near(std::abs(x), 0.25);
      case 'Q': return near(x, 0.25);
      case 'M': return near(x, -0.25);
      default: return near(x, 0.0);
    }
  };
  // One character per component: "Qq0" accepts (1/4, 1/4, 0) and (1/4, -1/4, 0). The last three
  // rows cover vectors with a negative quarter.
  static constexpr std::array<const char*, 9> d_tests{"Qq0", "0Qq", "q0Q", "QQq", "qQQ",
                                                      "QqQ", "MQq", "qMQ", "QqM"};
  for (const char* test : d_tests)
    if (holds(test[0], r[0]) && holds(test[1], r[1]) && holds(test[2], r[2])) letter = 'd';
  return letter;
}

// ---- Tables of the point operations ----

// Point-operation texts (Jones-faithful), cubic numbering (10 characters) and hexagonal
// numbering (14 characters).
constexpr std::array<std::string_view, 48> seitz_cubic{
    "( x, y, z)", "(-x,-y, z)", "(-x, y,-z)", "( x,-y,-z)", "( z, x, y)", "( z,-x,-y)",
    "(-z,-x, y)", "(-z, x,-y)", "( y, z, x)", "(-y, z,-x)", "( y,-z,-x)", "(-y,-z, x)",
    "( y, x,-z)", "(-y,-x,-z)", "( y,-x, z)", "(-y, x, z)", "( x, z,-y)", "(-x, z, y)",
    "(-x,-z,-y)", "( x,-z, y)", "( z, y,-x)", "( z,-y, x)", "(-z, y, x)", "(-z,-y,-x)",
    "(-x,-y,-z)", "( x, y,-z)", "( x,-y, z)", "(-x, y, z)", "(-z,-x,-y)", "(-z, x, y)",
    "( z, x,-y)", "( z,-x, y)", "(-y,-z,-x)", "( y,-z, x)", "(-y, z, x)", "( y, z,-x)",
    "(-y,-x, z)", "( y, x, z)", "(-y, x,-z)", "( y,-x,-z)", "(-x,-z, y)", "( x,-z,-y)",
    "( x, z, y)", "(-x, z,-y)", "(-z,-y, x)", "(-z, y,-x)", "( z,-y,-x)", "( z, y, x)"};
constexpr std::array<std::string_view, 24> seitz_hexagonal{
    "( x  ,   y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)", "(-x  ,  -y, z)",
    "(   y,-x+y, z)", "( x-y, x  , z)", "(   y, x  ,-z)", "( x-y,  -y,-z)",
    "(-x  ,-x+y,-z)", "(  -y,-x  ,-z)", "(-x+y,   y,-z)", "( x  , x-y,-z)",
    "(-x  ,  -y,-z)", "(   y,-x+y,-z)", "( x-y, x  ,-z)", "( x  ,   y,-z)",
    "(  -y, x-y,-z)", "(-x+y,-x  ,-z)", "(  -y,-x  , z)", "(-x+y,   y, z)",
    "( x  , x-y, z)", "(   y, x  , z)", "( x-y,  -y, z)", "(-x  ,-x+y, z)"};

// Short symmetry-element symbols of the Seitz-symbol writer.
constexpr std::array<std::string_view, 48> short_symbol_cubic{
    "1",      "4x",      "4x-1",  "4y",      "4y-1",   "4z",      "4z-1",   "2x",
    "2y",     "2z",      "2xy",   "2-xy",    "2yz",    "2-yz",    "2xz",    "2-xz",
    "3xyz",   "3xyz-1",  "3-xyz", "3-xyz-1", "3x-yz",  "3x-yz-1", "3xy-z",  "3xy-z-1",
    "-1",     "-4x",     "-4x-1", "-4y",     "-4y-1",  "-4z",     "-4z-1",  "mx",
    "my",     "mz",      "mxy",   "m-xy",    "myz",    "m-yz",    "mxz",    "m-xz",
    "-3xyz",  "-3xyz-1", "-3-xyz", "-3-xyz-1", "-3x-yz", "-3x-yz-1", "-3xy-z", "-3xy-z-1"};
// The order differs from that of seitz_hexagonal: entry 2 is 6z here, but (-y, x-y, z) there.
constexpr std::array<std::string_view, 24> short_symbol_hexagonal{
    "1",  "6z",  "3z",  "2z", "3z-1",  "6z-1",  "2x", "2xy", "2y", "21", "22", "23",
    "-1", "-6z", "-3z", "mz", "-3z-1", "-6z-1", "mx", "mxy", "my", "m1", "m2", "m3"};

// Element symbols (14 characters) and labels of the rotation table, in the positions of the
// rotation table (cubic 1-24 and their negatives 25-48; hexagonal 1-12 and negatives 13-24).
constexpr std::array<std::string_view, 48> element_cubic{
    "  1",            "  2 ( 0, 0, z)", "  2 ( 0, y, 0)", "  2 ( x, 0, 0)", " 3+ ( x, x, x)",
    " 3+ (-x, x,-x)", " 3+ ( x,-x,-x)", " 3+ (-x,-x, x)", " 3- ( x, x, x)", " 3- ( x,-x,-x)",
    " 3- (-x,-x, x)", " 3- (-x, x,-x)", "  2 ( x, x, 0)", "  2 ( x,-x, 0)", " 4- ( 0, 0, z)",
    " 4+ ( 0, 0, z)", " 4- ( x, 0, 0)", "  2 ( 0, y, y)", "  2 ( 0, y,-y)", " 4+ ( x, 0, 0)",
    " 4+ ( 0, y, 0)", "  2 ( x, 0, x)", " 4- ( 0, y, 0)", "  2 (-x, 0, x)", " -1",
    "  m ( x, y, 0)", "  m ( x, 0, z)", "  m ( 0, y, z)", "-3+ ( x, x, x)", "-3+ (-x, x,-x)",
    "-3+ ( x,-x,-x)", "-3+ (-x,-x, x)", "-3- ( x, x, x)", "-3- ( x,-x,-x)", "-3- (-x,-x, x)",
    "-3- (-x, x,-x)", "  m ( x,-x, z)", "  m ( x, x, z)", "-4- ( 0, 0, z)", "-4+ ( 0, 0, z)",
    "-4- ( x, 0, 0)", "  m ( x, y,-y)", "  m ( x, y, y)", "-4+ ( x, 0, 0)", "-4+ ( 0, y, 0)",
    "  m (-x, y, x)", "-4- ( 0, y, 0)", "  m ( x, y, x)"};
constexpr std::array<std::string_view, 24> element_hexagonal{
    "  1",            " 3+ ( 0, 0, z)", " 3- ( 0, 0, z)", "  2 ( 0, 0, z)", " 6- ( 0, 0, z)",
    " 6+ ( 0, 0, z)", "  2 ( x, x, 0)", "  2 ( x, 0, 0)", "  2 ( 0, y, 0)", "  2 ( x,-x, 0)",
    "  2 ( x,2x, 0)", "  2 (2x, x, 0)", " -1",            "-3+ ( 0, 0, z)", "-3- ( 0, 0, z)",
    "  m ( x, y, 0)", "-6- ( 0, 0, z)", "-6+ ( 0, 0, z)", "  m ( x,-x, z)", "  m ( x,2x, z)",
    "  m (2x, x, z)", "  m ( x, x, z)", "  m ( x, 0, z)", "  m ( 0, y, z)"};
// Indexed by list position, not by label: position 2, the twofold axis along z, has label 4. The
// second half repeats the first with 24 added, so a change in one half needs the same change in
// the other.
constexpr std::array<int, 48> label_cubic{1,  4,  3,  2,  9,  10, 12, 11, 5,  7,  6,  8,
                                          16, 13, 15, 14, 20, 18, 17, 19, 24, 23, 22, 21,
                                          25, 28, 27, 26, 33, 34, 36, 35, 29, 31, 30, 32,
                                          40, 37, 39, 38, 44, 42, 41, 43, 48, 47, 46, 45};
// Built like label_cubic, with 12 added in the second half.
constexpr std::array<int, 24> label_hexagonal{1,  3,  5,  4,  6,  2,  11, 9,  7,  8,  12, 10,
                                              13, 15, 17, 16, 18, 14, 23, 21, 19, 20, 24, 22};

// Position in the cubic list (hexagonal = false) or the hexagonal list of the result s of a
// search of the rotation table; 0 when s is 0.
int list_position(int s, bool& hexagonal) {
  const int k = std::abs(s);
  hexagonal = k >= 25;
  if (s == 0) return 0;
  // A negative s means the negated matrix of entry k, kept 24 places further on: s = 5 gives 5 and
  // s = -5 gives 29.
  if (!hexagonal) return s > 0 ? k : 24 + k;
  // Hexagonal entries start at 25 in the search numbering: s = 26 gives position 2 and s = -26
  // gives 14, which is 12 places further on.
  return s > 0 ? k - 24 : k - 12;
}

// Vector-transformation text of a rotation, in the cubic or the hexagonal layout.
std::string moment_text(const Mat3i& r, bool hexagonal) {
  static constexpr std::array<const char*, 3> names{"Mx", "My", "Mz"};
  std::string text = "(";
  for (int i = 0; i < 3; ++i) {
    std::string comp;
    if (!hexagonal || i == 2) {
      for (int j = 0; j < 3; ++j) {
        // A row in this layout has a single non-zero element, so the assignment replaces nothing;
        // with several, only the last would remain.
        if (r[i][j] != 0) comp = std::string(r[i][j] < 0 ? "-" : " ") + names[j];
      }
    } else {
      // The x and y parts each take three characters, blank when absent, so that the columns line
      // up: the row (-1,1,0) gives "-Mx+My" and (0,-1,0) gives three blanks and "-My".
      std::string mx = "   ", my = "   ";
      if (r[i][0] != 0) mx = std::string(r[i][0] < 0 ? "-" : " ") + "Mx";
      if (r[i][1] != 0) {
        const char sign = r[i][1] < 0 ? '-' : (r[i][0] != 0 ? '+' : ' ');
        my = std::string(1, sign) + "My";
      }
      comp = mx + my;
    }
    text += comp;
    text += i < 2 ? "," : ")";
  }
  return text;
}

}  // namespace

// ---- Symmetry-element symbols ----

void get_string_resolv(const std::array<double, 3>& p, const std::array<double, 3>& c,
                       const std::array<int, 3>& f, std::string& Text) {
  std::array<double, 3> coef = c;
  // A free parameter can be rescaled without changing the line or plane, so one coefficient of 1/2
  // doubles them all: (1/2, 1, 0) on y reads y,2y,0 rather than 1/2y,y,0. The constant parts p do
  // not depend on the parameter and stay unscaled.
  bool half = false;
  for (int j = 0; j < 3; ++j)
    if (fraction(coef[j]).find("1/2") != std::string::npos) half = true;
  if (half)
    for (auto& x : coef) x *= 2.0;

  std::string work;
  for (int j = 0; j < 3; ++j) {
    std::string comp;
    if (std::abs(coef[j]) <= eps_symbol) {
      comp = left_adjusted(fraction(p[j]));
      if (!comp.empty() && comp[0] == '+') comp.erase(0, 1);
    } else {
      std::string ct = left_adjusted(fraction(coef[j]));
      // A coefficient of 1 is left out and -1 leaves only its sign, giving x and -x instead of 1x
      // and -1x.
      if (std::abs(std::abs(coef[j]) - 1.0) <= eps_symbol) {
        if (ct == "+1") ct.clear();
        else if (ct == "-1") ct = "-";
      } else if (!ct.empty() && ct[0] == '+') {
        ct.erase(0, 1);
      }
      comp = ct;
      if (f[j] >= 1 && f[j] <= 3) comp += "xyz"[f[j] - 1];
      // The sign is kept here, unlike in the constant branch, because it joins the shift to the
      // variable, as in x+1/4.
      if (std::abs(p[j]) > 0.0) comp += left_adjusted(fraction(p[j]));
    }
    if (j > 0) work += ", ";
    work += comp;
  }
  // The limit counts the blank after each comma, since packing follows the cut.
  Text = KSX_String_Utilities::pack_string(cut(work, location_length));
}

// The sign and size of axes_rotation select the kind of element. Each case then splits the
// translation into an intrinsic part, written as a screw or glide vector, and a rest that fixes
// where the element lies. A value without a case leaves the symbol empty.
void symmetry_symbol_str(const std::array<std::array<int, 3>, 3>& Rot,
                         const std::array<double, 3>& Tr, std::string& Symbol,
                         std::size_t Symbol_Length) {
  const Mat3i& w = Rot;
  const Vec3& t = Tr;
  const int n = axes_rotation(w);
  std::string s;
  switch (n) {
    case 1:
      if (std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2]) <= eps_identity) s = "1";
      else s = "t (" + vector_text(t) + ")";
      break;
    case -1: {
      // The fixed point of -x + t = x is t/2, so t = (1/2,0,0) puts the centre at 1/4,0,0.
      const Vec3 centre{0.5 * t[0], 0.5 * t[1], 0.5 * t[2]};
      s = "-1 " + vector_text(centre);
      break;
    }
    case 2:
    case 3:
    case 4:
    case 6: {
      // Sums t + W t + ... + W^(n-1) t, the translation of the operator applied n times. As W^n is
      // the identity, the sum lies along the axis and is n times the screw part.
      Vec3 sum = t;
      Mat3i power = w;
      for (int k = 1; k < n; ++k) {
        const Vec3 wt = mat_vec(power, t);
        for (int i = 0; i < 3; ++i) sum[i] += wt[i];
        power = mat_mul(w, power);
      }
      const bool pure = std::abs(sum[0]) <= eps_symbol && std::abs(sum[1]) <= eps_symbol &&
                        std::abs(sum[2]) <= eps_symbol;
      Vec3 screw{};
      // The screw part has to come off before solving: with it, no point stays fixed and the
      // system has no solution. For W = (-x,-y,z) and t = (1/2,0,1/2) the sum is (0,0,1), the
      // screw (0,0,1/2) and the rest (1/2,0,0), which puts the axis at 1/4,0,z.
      Vec3 loc = t;
      if (!pure) {
        for (int i = 0; i < 3; ++i) {
          screw[i] = sum[i] / n;
          loc[i] = t[i] - screw[i];
        }
      }
      const solution_set axis = solve(minus_identity(w), Vec3{-loc[0], -loc[1], -loc[2]});
      const bool plus = positive_sense(axis, w, t);
      s = std::to_string(n);
      // A half turn is the same in both directions, so a twofold axis carries no sense and plus
      // goes unused.
      if (n != 2) s += plus ? '+' : '-';
      if (pure) s += " " + location_text(axis);
      else s += " (" + vector_text(screw) + ") " + location_text(axis);
      break;
    }
    case -3:
    case -4:
    case -6: {
      const solution_set point = solve(minus_identity(w), Vec3{-t[0], -t[1], -t[2]});
      const Vec3 wt = mat_vec(w, t);
      // The axis as a whole is not fixed by W but is by W², a proper rotation about the same line;
      // its equation is (W² - I) x = -(W t + t).
      const Vec3 rhs{-(wt[0] + t[0]), -(wt[1] + t[1]), -(wt[2] + t[2])};
      const solution_set axis = solve(minus_identity(mat_mul(w, w)), rhs);
      const bool plus = positive_sense(axis, w, t);
      s = std::to_string(n);
      // The signs are swapped because the inversion carries the image of q to the opposite side,
      // which reverses the determinant of the rotation part.
      s += plus ? '-' : '+';
      s += " " + location_text(axis) + "; " + location_text(point);
      break;
    }
    case -2: {
      const Vec3 wt = mat_vec(w, t);
      Vec3 v{};
      // Translation of the operator applied twice. It is zero for a mirror and otherwise twice the
      // glide vector.
      for (int i = 0; i < 3; ++i) v[i] = wt[i] + t[i];
      const bool mirror = std::abs(v[0]) <= eps_symbol && std::abs(v[1]) <= eps_symbol &&
                          std::abs(v[2]) <= eps_symbol;
      if (mirror) {
        const solution_set plane = solve(minus_identity(w), Vec3{-t[0], -t[1], -t[2]});
        s = "m " + location_text(plane);
      } else {
        // For W = (x,-y,z) and t = (0,1/2,1/2), v = (0,0,1) and g = (0,0,1/2), hence letter c; the
        // rest (0,1/2,0) puts the plane at x,1/4,z.
        const Vec3 g{0.5 * v[0], 0.5 * v[1], 0.5 * v[2]};
        const solution_set plane =
            solve(minus_identity(w), Vec3{-(t[0] - g[0]), -(t[1] - g[1]), -(t[2] - g[2])});
        const char letter = glide_letter(g);
        s = std::string(1, letter);
        // These letters already determine the glide vector; n, d and g stand for several, so the
        // vector is written out.
        if (letter == 'a' || letter == 'b' || letter == 'c')
          s += " " + location_text(plane);
        else
          s += " (" + vector_text(g) + ") " + location_text(plane);
      }
      break;
    }
    default:
      break;
  }
  Symbol = cut(s, Symbol_Length);
}

void symmetry_symbol_op(const SymOp_Type& Op, std::string& Symbol, std::size_t Symbol_Length) {
  symmetry_symbol_str(Op.Rotation, Op.Translation, Symbol, Symbol_Length);
}

void symmetry_symbol_xyz(std::string_view Text, std::string& Symbol, std::size_t Symbol_Length) {
  Mat3i rot{};
  Vec3 tr{};
  read_xsym(Text, 1, rot, tr);
  symmetry_symbol_str(rot, tr, Symbol, Symbol_Length);
}

// ---- Texts of the tabulated point operations ----

void decodmatmag(const std::array<std::array<int, 3>, 3>& R, std::string& Text) {
  int s = 0;
  // Searches both lists whatever Work_Hexagonal says; the entry found decides the layout.
  searchop(R, 1, 36, s);
  if (s == 0) {
    Text.clear();
    return;
  }
  bool hexagonal = false;
  // Called for the hexagonal flag only.
  list_position(s, hexagonal);
  Text = moment_text(R, hexagonal);
}

void get_symel(const std::array<std::array<int, 3>, 3>& R, std::string& Text) {
  int s = 0;
  // Some matrices, the identity among them, stand in both lists, so the setting has to choose
  // which one is searched.
  if (Work_Hexagonal) searchop(R, 25, 36, s);
  else searchop(R, 1, 24, s);
  bool hexagonal = false;
  const int pos = list_position(s, hexagonal);
  if (pos == 0) {
    Text.clear();
    return;
  }
  Text = std::string(hexagonal ? element_hexagonal[pos - 1] : element_cubic[pos - 1]);
}

void get_symkov(const std::array<std::array<int, 3>, 3>& R, std::string& Text) {
  int s = 0;
  if (Work_Hexagonal) searchop(R, 25, 36, s);
  else searchop(R, 1, 24, s);
  bool hexagonal = false;
  const int pos = list_position(s, hexagonal);
  if (pos == 0) {
    Text.clear();
    return;
  }
  const std::string_view symbol = hexagonal ? element_hexagonal[pos - 1] : element_cubic[pos - 1];
  const int label = hexagonal ? label_hexagonal[pos - 1] : label_cubic[pos - 1];
  // Entries such as "  1" are shorter than 14 characters; padding keeps the arrows of successive
  // texts in one column.
  Text = fixfmt::pad(symbol, 14) + " -> " + fixfmt::A("h" + std::to_string(label), 3);
}

// ---- Seitz symbols ----

void get_seitz(int N, const std::array<double, 3>& T, std::string& Text) {
  const bool hexagonal = Work_Hexagonal;
  const int size = hexagonal ? 24 : 48;
  // An entry outside the table has no point-operation text: nothing to write.
  if (N < 1 || N > size) {
    Text.clear();
    return;
  }
  std::string s = "{";
  // Takes the text without its parentheses: 12 of 14 characters here, 8 of 10 in the cubic table.
  if (hexagonal) s += seitz_hexagonal[N - 1].substr(1, 12);
  else s += seitz_cubic[N - 1].substr(1, 8);
  s += "|";
  struct known {
    double v;
    const char* text;
  };
  // Each text has three characters and is matched by absolute value, with the sign written in
  // front. A component thus takes four characters and needs no separator: (1/2, 0, -1/4) gives "
  // 1/2  0 -1/4". One that matches no entry adds nothing.
  static constexpr std::array<known, 16> fractions{{{0.0, " 0 "},
                                                   {1.0 / 2.0, "1/2"},
                                                   {1.0 / 3.0, "1/3"},
                                                   {2.0 / 3.0, "2/3"},
                                                   {1.0 / 4.0, "1/4"},
                                                   {3.0 / 4.0, "3/4"},
                                                   {1.0 / 6.0, "1/6"},
                                                   {5.0 / 6.0, "5/6"},
                                                   {1.0 / 8.0, "1/8"},
                                                   {3.0 / 8.0, "3/8"},
                                                   {5.0 / 8.0, "5/8"},
                                                   {7.0 / 8.0, "7/8"},
                                                   {1.0, "1  "},
                                                   {2.0, "2  "},
                                                   {3.0, "3  "},
                                                   {4.0, "4  "}}};
  for (int i = 0; i < 3; ++i) {
    for (const auto& f : fractions) {
      if (std::abs(f.v - std::abs(T[i])) < eps_symbol) {
        s += T[i] < 0.0 ? "-" : " ";
        s += f.text;
        break;
      }
    }
  }
  s += "}";
  // The text ends at "}": what an earlier text held after that position is not kept, so a
  // shorter symbol never shows the tail of a longer one.
  Text = s;
}

// N counts in the order of the short_symbol tables, not in that of get_seitz: cubic entry 2 is 4x
// here and (-x,-y, z) there. An N outside the table leaves the symbol part empty, while the
// translation is still written.
void get_seitz_symbol(int N, int Inv, const std::array<double, 3>& T, std::string& Text) {
  const bool hexagonal = Work_Hexagonal;
  const int size = hexagonal ? 24 : 48;
  std::string symbol;
  if (N >= 1 && N <= size)
    symbol = std::string(hexagonal ? short_symbol_hexagonal[N - 1] : short_symbol_cubic[N - 1]);

  std::string tr;
  // Each pass adds a comma, so the last one is removed below.
  for (int i = 0; i < 3; ++i) tr = trim_right(tr) + trim_right(fraction(T[i])) + ",";
  tr = trim_right(tr);
  if (!tr.empty() && tr.back() == ',') tr.pop_back();
  for (auto& ch : tr)
    if (ch == '+') ch = ' ';
  Text = KSX_String_Utilities::pack_string("(" + trim_right(symbol) + " | " + trim_right(tr) + ")");
  if (Inv == -1) Text += "'";
}

}  // namespace KSX_Crystallographic_Symmetry
