/*
 * Evaluates real spherical harmonics, and cubic harmonics built as fixed sums of them, from angles
 * in degrees or from a direction vector. Both routes end in the same product of harmonic_factor,
 * Assoc_Legendre and azimuthal, where a positive p selects the cosine type and any other p the
 * sine type. The cubic functions find a table row by degree and selector, then add its weighted
 * terms. An invalid degree or order gives 0 and leaves the error state alone; pikout_lj_cubic,
 * which lists the pairs allowed for a point group, clears that state on entry and sets it for an
 * unknown symbol.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "refine_support/ksx_harmonics.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Harmonics {

// Indexed [type][l][m], type 0 for p > 0 and 1 otherwise, with l and m from 0 to 10.
// Real_Harmonic_Norm multiplies the harmonic by the entry; the unused places (m > l, and m = 0 of
// the sine type) hold 0.
const std::array<std::array<std::array<double, 11>, 11>, 2> Harmonic_Density_Norms = {{
    // cosine type, m = 0 .. l
    {{{0.28209481, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0.65147001, 0.65146995, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0.65552908, 0.68646836, 0.68646848, 0, 0, 0, 0, 0, 0, 0, 0},
      {0.65613419, 0.70087814, 0.69189525, 0.71929145, 0, 0, 0, 0, 0, 0, 0},
      {0.65620995, 0.70847464, 0.69879586, 0.70616263, 0.74899834, 0, 0, 0, 0, 0, 0},
      {0.65617186, 0.71306634, 0.70407319, 0.70547533, 0.72266084, 0.77591383, 0, 0, 0, 0, 0},
      {0.65610999, 0.71609592, 0.70801049, 0.70703244, 0.71554822, 0.73945147, 0.80047959, 0, 0, 0, 0},
      {0.65604913, 0.71822089, 0.71099448, 0.70896578, 0.71344924, 0.72696209, 0.75586903, 0.82308108, 0, 0, 0},
      {0.65599412, 0.71977967, 0.71331161, 0.71081293, 0.71311975, 0.72154731, 0.73882592, 0.77168250, 0.84402764, 0, 0},
      {0.65595061, 0.72096467, 0.71514851, 0.71247137, 0.71349585, 0.71902430, 0.73046678, 0.75072247, 0.78682709, 0.86356682, 0},
      {0.65590489, 0.72189069, 0.71663243, 0.71390414, 0.71415144, 0.71787423, 0.72590035, 0.73974365, 0.76244813, 0.80130792, 0.88188988}}},
    // sine type, m = 1 .. l (no m = 0 entry)
    {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0.65147001, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0.68646836, 0.68646848, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0.70087820, 0.69189525, 0.71929127, 0, 0, 0, 0, 0, 0, 0},
      {0, 0.70847464, 0.69879586, 0.70616245, 0.74899846, 0, 0, 0, 0, 0, 0},
      {0, 0.71306634, 0.70407319, 0.70547515, 0.72266090, 0.77591366, 0, 0, 0, 0, 0},
      {0, 0.71609598, 0.70801049, 0.70703226, 0.71554828, 0.73945135, 0.80047959, 0, 0, 0, 0},
      {0, 0.71822095, 0.71099448, 0.70896560, 0.71344930, 0.72696197, 0.75586903, 0.82308108, 0, 0, 0},
      {0, 0.71977973, 0.71331161, 0.71081281, 0.71311980, 0.72154719, 0.73882592, 0.77168250, 0.84402764, 0, 0},
      {0, 0.72096473, 0.71514851, 0.71247119, 0.71349597, 0.71902418, 0.73046678, 0.75072247, 0.78682709, 0.86356676, 0},
      {0, 0.72189075, 0.71663243, 0.71390396, 0.71415150, 0.71787411, 0.72590035, 0.73974365, 0.76244813, 0.80130792, 0.88188988}}},
}};

namespace {

constexpr double Deg = 0.017453292519943295;  // pi / 180

// One term c y(l, m) of a cubic harmonic.
struct Term {
  int m;
  double c;
};

// A row of the cubic-harmonic table: degree, selector (0 any j, 1 j = 1, 2 any other j),
// azimuthal type of all its terms, and the terms in the order they are added.
struct Cubic_Row {
  int l;
  int sel;
  int type;
  // Number of leading entries of terms that are summed; at most 6, and the entries after it are
  // zero-filled.
  int count;
  std::array<Term, 6> terms;
};

// A degree has either one row with selector 0 or a pair with selectors 1 and 2. The squared
// coefficients of a row sum to 1 (l = 4: 0.5833 + 0.4167), so a sum of orthonormal harmonics stays
// normalized; an edited coefficient must keep this.
constexpr Cubic_Row Cubic_Rows[] = {
    {0, 0, 1, 1, {{{0, 1.0}}}},
    {3, 0, -1, 1, {{{2, 1.0}}}},
    {4, 0, 1, 2, {{{0, 0.7637626}, {4, 0.6454972}}}},
    {6, 1, 1, 2, {{{0, 0.35355338}, {4, -0.9354144}}}},
    {6, 2, 1, 2, {{{2, 0.8291562}, {6, -0.559017}}}},
    {7, 0, -1, 2, {{{2, 0.7359801}, {6, 0.6770032}}}},
    {8, 0, 1, 3, {{{0, 0.7180703}, {4, 0.3818813}, {8, 0.5818433}}}},
    {9, 1, -1, 2, {{{2, 0.4330127}, {6, -0.9013878}}}},
    {9, 2, -1, 2, {{{4, 0.8416254}, {8, -0.5400617}}}},
    {10, 1, 1, 3, {{{0, 0.41142535}, {4, -0.586302}, {8, -0.6978389}}}},
    {10, 2, 1, 3, {{{2, 0.8020157}, {6, 0.15728822}, {10, -0.5762215}}}},
    {12, 1, 1, 4, {{{0, 0.69550264}, {4, 0.31412554}, {8, 0.34844953}, {12, 0.54422796}}}},
    {12, 2, 1, 3, {{{4, 0.5589794}, {8, -0.8062675}, {12, 0.193584}}}},
    {14, 0, 1, 4, {{{0, 0.44009644}, {4, -0.45768183}, {8, -0.4911323}, {12, -0.59634846}}}},
    {16, 1, 1, 5, {{{0, 0.6813617}, {4, 0.275868}, {8, 0.29048988}, {12, 0.32756975}, {16, 0.5176454}}}},
    {16, 2, 1, 4, {{{4, 0.6370482}, {8, -0.32999033}, {12, -0.64798075}, {16, 0.25572816}}}},
    {18, 1, 1, 5, {{{0, 0.45791513}, {4, -0.38645598}, {8, -0.40209463}, {12, -0.43746594}, {16, -0.5365715}}}},
    {18, 2, 1, 4, {{{4, 0.1487275}, {8, -0.63774604}, {12, 0.72334164}, {16, -0.21894515}}}},
    {20, 1, 1, 6, {{{0, 0.671415}, {4, 0.2498262}, {8, 0.25782847}, {12, 0.27469334}, {16, 0.31248918}, {20, 0.49719957}}}},
    {20, 2, 1, 5, {{{4, 0.6629954}, {8, -0.11295259}, {12, -0.4273844}, {16, -0.5281043}, {20, 0.29347435}}}},
};

// Returns a pointer into the constant table, or null for a degree without a row, such as 1, 2, 5
// or 11; callers turn null into 0.
const Cubic_Row* cubic_row(int l, int j) {
  for (const Cubic_Row& row : Cubic_Rows) {
    if (row.l != l) continue;
    // Selector 0 ignores j. Otherwise j = 1 takes the selector 1 row and every other j the
    // selector 2 row: l = 6 with j = 3 gives the same row as j = 2.
    if (row.sel == 0 || (row.sel == 1) == (j == 1)) return &row;
  }
  return nullptr;
}

// N(l, m): sqrt((2l+1)/(4 pi)) for m = 0, sqrt((2l+1) (l-m)! / ((l+m)! 2 pi)) otherwise.
double harmonic_factor(int l, int m) {
  double e = 2.0 * l + 1.0;
  if (m == 0) return std::sqrt(e / (4.0 * std::numbers::pi));
  // Dividing by l-m+1 .. l+m gives (l-m)!/(l+m)! without forming either factorial. For l = 2, m =
  // 1: 5/(2*3) = 0.8333, and the result is 0.3642.
  for (int i = l - m + 1; i <= l + m; ++i) e /= i;
  return std::sqrt(e / (2.0 * std::numbers::pi));
}

// The azimuthal factor A(m phi), phi in radians.
double azimuthal(int m, int p, double phi) {
  // With m = 0 the sine type is 0 for any phi, so only the cosine type is useful there.
  return p > 0 ? std::cos(m * phi) : std::sin(m * phi);
}

struct Group_Entry {
  const char* symbol;
  const char* title;
  const char* count_line;
  int n;
  // (l, j) pairs, of which the first n count; j is passed on as the selector argument of the cubic
  // functions.
  std::array<std::array<int, 2>, 11> pairs;
};

constexpr Group_Entry Cubic_Groups[] = {
    {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients", 11,
     {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}}},
    {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients", 7,
     {{{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}}},
    {"432", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients", 6,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}}},
    {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients",
     8, {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}}},
    {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients", 5,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}}},
};

}  // namespace

// Climbs in degree at fixed m, starting from P(m, m). The sign (-1)**m is included, so y(1, 1) of
// cosine type is -0.4886 along +x.
double Assoc_Legendre(int l, int m, double x) {
  if (m < 0 || l < m || std::fabs(x) > 1.0) return 0.0;
  double p = 1.0;
  // The factored form keeps digits near |x| = 1, where 1 - x*x would lose them.
  const double root = std::sqrt((1.0 - x) * (1.0 + x));
  double f = 1.0;
  // Builds P(m, m) with f running through 1, 3, 5 and one sign change per pass; m = 2 gives 3
  // root**2.
  for (int i = 1; i <= m; ++i) {
    p = -p * f * root;
    f += 2.0;
  }
  if (l == m) return p;
  double q = x * (2.0 * m + 1.0) * p;
  if (l == m + 1) return q;
  double r = 0.0;
  // On entry to a pass p and q hold degrees ll-2 and ll-1. For l = 2, m = 0, x = 0.5: (0.5*3*0.5 -
  // 1*1)/2 = -0.125.
  for (int ll = m + 2; ll <= l; ++ll) {
    r = (x * (2.0 * ll - 1.0) * q - (ll + m - 1.0) * p) / (ll - m);
    p = q;
    q = r;
  }
  return r;
}

double Real_Spher_Harmonic_Ang(int l, int m, int p, double theta, double phi) {
  if (l < 0 || m < 0 || m > l) return 0.0;
  const double cos_theta = std::cos(theta * Deg);
  const double a = azimuthal(m, p, phi * Deg);
  return harmonic_factor(l, m) * (Assoc_Legendre(l, m, cos_theta) * a);
}

double Real_Spher_Harmonic(int l, int m, int p, const std::array<double, 3>& u) {
  if (l < 0 || m < 0 || m > l) return 0.0;
  std::array<double, 3> v = u;
  const double r2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // The tolerance applies to the squared length. Vectors outside it are rescaled, so (0, 0, 2)
  // becomes (0, 0, 1), while one too short to define a direction gives 0 even for y(0, 0).
  if (std::fabs(r2 - 1.0) > 2.0e-5) {
    if (r2 <= 1.0e-5) return 0.0;
    const double r = std::sqrt(r2);
    for (double& c : v) c /= r;
  }
  // A direction on the z axis may carry a z component a little beyond 1 (a vector taken as
  // unit within the tolerance, or rounding): it is the pole. Passed on as it is, the Legendre
  // function would make every harmonic 0 there, y(0, 0) too, which is 1/sqrt(4 pi) everywhere.
  const double cos_theta = std::clamp(v[2], -1.0, 1.0);
  double phi = 0.0;
  // Near either pole x and y are too small to fix an azimuth reliably, so phi stays 0.
  if (!(std::fabs(v[2] - 1.0) < 1.0e-5 || std::fabs(v[2] + 1.0) < 1.0e-5))
    phi = std::atan2(v[1], v[0]);
  const double a = azimuthal(m, p, phi);
  return harmonic_factor(l, m) * (Assoc_Legendre(l, m, cos_theta) * a);
}

double Real_Harmonic_Norm(int l, int m, int p, const std::array<double, 3>& u) {
  // Keeps the indices inside the 11 x 11 tables; a negative l is caught too, since m >= 0 and m <=
  // l cannot both hold.
  if (l > 10 || m > 10 || m > l || m < 0) return 0.0;
  return Real_Spher_Harmonic(l, m, p, u) * Harmonic_Density_Norms[p > 0 ? 0 : 1][l][m];
}

double Cubic_Harmonic_Ang(int l, int j, double theta, double phi) {
  // This limit applies to the angle form only; Cubic_Harmonic_Value accepts the table's degrees up
  // to 20.
  if (l > 10) return 0.0;
  const Cubic_Row* row = cubic_row(l, j);
  if (row == nullptr) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < row->count; ++i)
    sum += row->terms[i].c * Real_Spher_Harmonic_Ang(l, row->terms[i].m, row->type, theta, phi);
  return sum;
}

// u need not be a unit vector, as Real_Spher_Harmonic rescales it for each term. Along z with l =
// 4 the m = 4 term vanishes, leaving 0.7637626 * 0.8463 = 0.6464.
double Cubic_Harmonic_Value(int l, int j, const std::array<double, 3>& u) {
  const Cubic_Row* row = cubic_row(l, j);
  if (row == nullptr) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < row->count; ++i)
    sum += row->terms[i].c * Real_Spher_Harmonic(l, row->terms[i].m, row->type, u);
  return sum;
}

// Trailing blanks of group are ignored, but case and leading blanks matter. For an unknown symbol
// lj and n keep their previous values, so test Harmonics_Error before using them.
void pikout_lj_cubic(const std::string& group, ksx::Matrix<int>& lj, int& n,
                     std::optional<int> unit) {
  Init_Err_Harmonics();
  std::string symbol = group;
  while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
  for (const Group_Entry& g : Cubic_Groups) {
    if (symbol != g.symbol) continue;
    n = g.n;
    // A matrix that is large enough and based at 1 is reused, and its columns beyond n keep their
    // old contents; read only columns 1 to n.
    if (lj.lbound(1) != 1 || lj.lbound(2) != 1 || lj.extent(1) < 2 || lj.extent(2) < g.n)
      lj = ksx::Matrix<int>(2, g.n);
    std::string list;
    for (int i = 0; i < g.n; ++i) {
      lj(1, i + 1) = g.pairs[i][0];
      lj(2, i + 1) = g.pairs[i][1];
      list += "  (" + fixfmt::I(g.pairs[i][0], 3) + fixfmt::I(g.pairs[i][1], 3) + ")";
    }
    // The listing is optional: no unit, or one below 1, fills lj and n silently.
    if (unit && *unit >= 1) {
      file_units::write_line(*unit, g.title);
      file_units::write_line(*unit, g.count_line);
      file_units::write_line(*unit, list);
    }
    return;
  }
  Harmonics_Error = true;
  Harmonics_Error_Text = " Wrong cubic point group passed to subroutine: pikout_lj_cubic ";
}

void Init_Err_Harmonics() {
  Harmonics_Error = false;
  Harmonics_Error_Text.clear();
}

}  // namespace KSX_Harmonics
