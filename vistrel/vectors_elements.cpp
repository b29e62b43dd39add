// Vector helpers and the default colours and radii of the elements.
#include <cmath>

#include "vistrel/scene.h"

namespace vistrel {

// Supplies small vector arithmetic and looks up how an element is drawn by default. The vector
// functions take and return plain values and share no state; normalising and the spherical angles
// both build on the same norm. The colour and radius lookups both go through one search of a
// constant table, and each falls back to a neutral default when the symbol is unknown or its row
// is flagged as having no value of its own.
double Vec3_Norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double Vec3_Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The order of the arguments sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them
// gives (0,0,-1). Parallel vectors give the zero vector.
Vec3 Vec3_Cross_sp(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The vector must have a length above zero: there is no test for it here, and a zero vector would
// give 0/0, not a number, in all three components.
Vec3 Vec3_Normalize(const Vec3& v) {
  const double d = Vec3_Norm(v);
  return {v[0] / d, v[1] / d, v[2] / d};
}
// Returns length, azimuth and elevation, both angles in degrees. The azimuth is counted from x
// towards y, the elevation from the xy plane: (1,1,0) gives 45 and 0, (0,0,-2) gives 0 and 90 -
// 180 = -90. The test of x and y fixes the azimuth at 0 on the z axis, and the test of r avoids
// dividing by zero, so the zero vector gives 0, 0, 90.
Vec3 Vec3_Spherical_Angles(const Vec3& v) {
  constexpr double deg = 57.29578;
  const double r = Vec3_Norm(v);
  const double azimuth = (v[0] == 0.0 && v[1] == 0.0) ? 0.0 : std::atan2(v[1], v[0]) * deg;
  const double elevation = 90.0 - (r == 0.0 ? 0.0 : std::acos(v[2] / r) * deg);
  return {r, azimuth, elevation};
}

namespace {

// The two flags decide whether the numbers of a row are used at all; where a flag is false, the
// lookups below return their own default instead of the value in the row.
struct Element_Entry {
  const char* symbol;
  double r, g, b, radius;
  bool own_colour, own_radius;
};

// H to Rn in order of atomic number; Ne has no colour of its own, Au no radius of its own.
constexpr Element_Entry element_table[] = {
    {"H", 0.8, 0.8, 0.8, 0.37, true, true},  {"He", 0.8, 0.8, 0.8, 0.32, true, true},
    {"Li", 0.8, 0.2, 0.45, 0.9, true, true},  {"Be", 0.1, 0.5, 0.65, 0.5, true, true},
    {"B", 0.4, 0.9, 0.25, 0.32, true, true},  {"C", 0.6, 0.6, 0.6, 0.77, true, true},
    {"N", 0.2, 0.7, 0.2, 0.75, true, true},  {"O", 0.8, 0.1, 0.1, 1.26, true, true},
    {"F", 0.23, 0.23, 0.89, 1.18, true, true},  {"Ne", 0.5, 0.5, 0.5, 0.38, false, true},
    {"Na", 0.7, 0.7, 0.15, 1.21, true, true},  {"Mg", 0.7, 0.0, 0.74, 0.86, true, true},
    {"Al", 0.0, 0.4, 0.94, 0.6, true, true},  {"Si", 0.5, 0.5, 0.24, 1.11, true, true},
    {"P", 0.0, 0.56, 0.14, 1.06, true, true},  {"S", 0.9, 0.9, 0.05, 1.84, true, true},
    {"Cl", 0.05, 0.9, 0.1, 1.67, true, true},  {"Ar", 0.1, 0.7, 0.23, 0.71, true, true},
    {"K", 0.1, 0.7, 0.23, 1.52, true, true},  {"Ca", 0.75, 0.1, 0.74, 1.2, true, true},
    {"Sc", 0.78, 0.98, 0.24, 0.95, true, true},  {"Ti", 0.28, 0.38, 0.48, 0.74, true, true},
    {"V", 0.68, 0.22, 0.11, 0.81, true, true},  {"Cr", 0.18, 0.45, 0.87, 0.75, true, true},
    {"Mn", 0.68, 0.07, 0.68, 0.81, true, true},  {"Fe", 0.62, 0.31, 0.01, 0.75, true, true},
    {"Co", 0.78, 0.18, 0.28, 0.78, true, true},  {"Ni", 0.28, 0.68, 0.81, 0.7, true, true},
    {"Cu", 0.05, 0.05, 0.59, 0.7, true, true},  {"Zn", 0.85, 0.15, 0.59, 0.88, true, true},
    {"Ga", 0.05, 0.15, 0.49, 0.69, true, true},  {"Ge", 0.45, 0.45, 0.49, 1.22, true, true},
    {"As", 0.75, 0.75, 0.79, 1.19, true, true},  {"Se", 0.95, 0.15, 0.59, 1.98, true, true},
    {"Br", 0.45, 0.75, 0.19, 1.95, true, true},  {"Kr", 0.95, 0.65, 0.89, 0.88, true, true},
    {"Rb", 0.55, 0.05, 0.59, 1.7, true, true},  {"Sr", 0.75, 0.65, 0.29, 1.35, true, true},
    {"Y", 0.85, 0.65, 0.59, 1.09, true, true},  {"Zr", 0.95, 0.15, 0.89, 0.86, true, true},
    {"Nb", 0.15, 0.35, 0.59, 0.82, true, true},  {"Mo", 0.45, 0.55, 0.39, 0.78, true, true},
    {"Tc", 0.45, 0.15, 0.69, 0.72, true, true},  {"Ru", 0.35, 0.95, 0.19, 0.76, true, true},
    {"Rh", 0.75, 0.15, 0.19, 0.74, true, true},  {"Pd", 0.85, 0.15, 0.39, 0.9, true, true},
    {"Ag", 0.95, 0.15, 0.79, 1.08, true, true},  {"Cd", 0.05, 0.15, 0.89, 1.09, true, true},
    {"In", 0.05, 0.65, 0.79, 0.94, true, true},  {"Sn", 0.05, 0.85, 0.49, 1.41, true, true},
    {"Sb", 0.25, 0.85, 0.79, 1.38, true, true},  {"Te", 0.15, 0.45, 0.39, 2.21, true, true},
    {"I", 0.75, 0.85, 0.19, 2.06, true, true},  {"Xe", 0.05, 0.45, 0.59, 1.08, true, true},
    {"Cs", 0.15, 0.35, 0.59, 1.85, true, true},  {"Ba", 0.65, 0.65, 0.59, 1.52, true, true},
    {"La", 0.85, 0.05, 0.89, 1.4, true, true},  {"Ce", 0.95, 0.05, 0.29, 1.3, true, true},
    {"Pr", 0.05, 0.95, 0.59, 1.2, true, true},  {"Nd", 0.15, 0.15, 0.89, 1.18, true, true},
    {"Pm", 0.45, 0.45, 0.59, 1.17, true, true},  {"Sm", 0.25, 0.85, 0.09, 1.15, true, true},
    {"Eu", 0.85, 0.15, 0.59, 1.25, true, true},  {"Gd", 0.15, 0.75, 0.19, 1.13, true, true},
    {"Tb", 0.55, 0.55, 0.59, 1.12, true, true},  {"Dy", 0.85, 0.85, 0.06, 1.1, true, true},
    {"Ho", 0.35, 0.45, 0.59, 1.1, true, true},  {"Er", 0.45, 0.75, 0.59, 1.08, true, true},
    {"Tm", 0.75, 0.15, 0.09, 1.07, true, true},  {"Yb", 0.12, 0.65, 0.49, 1.15, true, true},
    {"Lu", 0.85, 0.85, 0.59, 1.05, true, true},  {"Hf", 0.95, 0.35, 0.69, 0.85, true, true},
    {"Ta", 0.55, 0.15, 0.59, 0.83, true, true},  {"W", 0.75, 0.95, 0.79, 0.76, true, true},
    {"Re", 0.55, 0.45, 0.59, 0.72, true, true},  {"Os", 0.85, 0.95, 0.59, 0.7, true, true},
    {"Ir", 0.05, 0.05, 0.59, 0.76, true, true},  {"Pt", 0.55, 0.05, 0.59, 0.82, true, true},
    {"Au", 0.55, 0.45, 0.59, 1.0, true, false},  {"Hg", 0.45, 0.45, 0.59, 1.16, true, true},
    {"Tl", 0.15, 0.05, 0.59, 1.48, true, true},  {"Pb", 0.05, 0.75, 0.59, 1.33, true, true},
    {"Bi", 0.85, 0.65, 0.59, 1.46, true, true},  {"Po", 0.35, 0.35, 0.59, 1.08, true, true},
    {"At", 0.15, 0.65, 0.89, 0.76, true, true},  {"Rn", 0.35, 0.35, 0.59, 1.2, true, true},
};

// The two-character field of a symbol (trailing blanks insignificant): a one-letter key matches
// its capital followed by a blank, a two-letter key its usual form and its capitals.
const Element_Entry* find_element(const std::string& symbol) {
  // Only the first two characters count, so "Fe3+" is found as Fe, but "C1" stays "C1" and finds
  // nothing. Leading blanks are kept and prevent a match.
  std::string s = symbol.substr(0, 2);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  for (const Element_Entry& e : element_table) {
    const std::string key = e.symbol;
    if (s == key) return &e;
    // Capitals are compared by shifting the second letter of the key, so "CA" finds Ca and "CO"
    // finds Co, not C. The length tests come first because both second characters are read.
    if (key.size() == 2 && s.size() == 2 && s[0] == key[0] && s[1] == key[1] - 'a' + 'A') return &e;
  }
  return nullptr;
}

}  // namespace

// Unknown elements and rows without a colour of their own give mid grey; the fourth component is
// 1.0 in either case.
RGBA Element_Colour(const std::string& symbol) {
  const Element_Entry* e = find_element(symbol);
  if (e == nullptr || !e->own_colour) return {0.5, 0.5, 0.5, 1.0};
  return {e->r, e->g, e->b, 1.0};
}

double Element_Radius(const std::string& symbol) {
  const Element_Entry* e = find_element(symbol);
  return (e == nullptr || !e->own_radius) ? 1.0 : e->radius;
}

}  // namespace vistrel
