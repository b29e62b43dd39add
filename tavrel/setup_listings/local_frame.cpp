// Local Cartesian frame of a multipolar atom, from two vectors between atoms of its phase.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/setup_listings/listing_output.h"
#include "tavrel/setup_listings/setup_listings.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

// Builds orthonormal axes from two directions by normalising the first and taking cross products.
// Calc_Local_Frame reads axis numbers and atom labels from a text line, turns the atom pairs into
// Cartesian vectors and falls back to the unit matrix with a warning when any step fails.
// Orthonormal_Frame does the same construction on vectors given directly and reports through a
// flag.
constexpr double Tiny = 1.0e-7;

Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vector3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Vector3 scaled(const Vector3& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }

Matrix3 unit_matrix() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Integer of a free-format word; false when the word is not one.
bool read_int(const std::string& w, int& v) {
  const std::optional<int> x = number_words::whole_int(w);
  // The target keeps its old value when the word is not an integer.
  if (x) v = *x;
  return x.has_value();
}

// The frame from the line, or false when the line cannot be used.
bool frame_from_line(job::Refinement_Job& J, int first_minus_one, int ph, const std::string& line, Matrix3& m) {
  std::vector<std::string> words(10);
  int count = 0;
  KSX_String_Utilities::getword(line, words, count);
  // Six words are needed: two axis numbers, then four atom labels forming two pairs.
  if (count < 6) return false;
  int ia = 0, ip = 0;
  if (!read_int(words[0], ia) || !read_int(words[1], ip)) return false;
  if (ia < 1 || ia > 3 || ip < 1 || ip > 3 || ia == ip) return false;
  // The axis not named, which is 6 - ia - ip: axes 1 and 3 add to 4 and leave 2.
  const int third = ia + ip == 4 ? 2 : ia + ip == 5 ? 1 : 3;
  Vector3 P[4];
  const int nat = J.Control.Phase_Flags(ph).Nat;
  for (int k = 0; k < 4; ++k) {
    // Both labels are padded and cut to six characters, so trailing blanks do not matter and
    // longer labels match on their first six.
    const std::string want = fixfmt::pad(words[static_cast<std::size_t>(k + 2)], 6).substr(0, 6);
    int found = 0;
    // Just the atoms of this phase are searched, and the first match wins when a label is
    // repeated.
    for (int a = first_minus_one + 1; a <= first_minus_one + nat && a <= NATS; ++a)
      if (fixfmt::pad(J.Control.Atom_Label(a), 6).substr(0, 6) == want) {
        found = a;
        break;
      }
    if (found == 0) return false;
    P[k] = {J.Control.Atom_Params.Value(found, Slot_X), J.Control.Atom_Params.Value(found, Slot_Y),
            J.Control.Atom_Params.Value(found, Slot_Z)};
  }
  // Fractional differences to Cartesian vectors with the crystal-to-orthonormal matrix.
  const auto& c = J.Control.Phase_Cells(ph).Cr_Orth_cel;
  auto cart = [&](const Vector3& a, const Vector3& b) {
    Vector3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)] += c[i][j] * d[static_cast<std::size_t>(j)];
    return r;
  };
  const Vector3 u = cart(P[0], P[1]), w = cart(P[2], P[3]);
  const double nu = norm(u);
  if (nu < Tiny) return false;
  const Vector3 e1 = scaled(u, 1.0 / nu);
  const Vector3 x = cross(e1, w);
  const double nx = norm(x);
  // Parallel vectors, or a second pair at one position, span no plane and leave the third axis
  // undefined.
  if (nx < Tiny) return false;
  const Vector3 e3 = scaled(x, 1.0 / nx);
  // Already of unit length, because e3 and e1 are perpendicular unit vectors.
  const Vector3 e2 = cross(e3, e1);
  // The axes are stored as columns: the first vector in column ia, the in-plane one in column ip.
  for (int i = 0; i < 3; ++i) {
    m[i][ia - 1] = e1[static_cast<std::size_t>(i)];
    m[i][ip - 1] = e2[static_cast<std::size_t>(i)];
    m[i][third - 1] = e3[static_cast<std::size_t>(i)];
  }
  return true;
}

}  // namespace

void Calc_Local_Frame(job::Refinement_Job& J, int first_minus_one, int ph, const std::string& line, int length,
                      Matrix3& rotation) {
  rotation = unit_matrix();
  // A negative length counts as 0, and one past the end takes the whole line.
  const std::string text = line.substr(0, static_cast<std::size_t>(std::max(0, length)));
  Matrix3 m = unit_matrix();
  if (frame_from_line(J, first_minus_one, ph, text, m)) {
    rotation = m;
    return;
  }
  listings::lst("");
  listings::lst("  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
  listings::lst("     The input line is:" + fixfmt::trimmed(text) +
                " -> The rotation matrix is fixed to be the unit matrix");
  listings::lst("");
}

// Changes its arguments in place. For p = (2,0,0) and q = (1,1,0) it gives p = (1,0,0), r =
// (0,0,1), q = (0,1,0) and flag 0. Flag 1 means p is null or q is parallel to it; p and r may have
// been overwritten by then.
void Orthonormal_Frame(Vector3& p, Vector3& q, Vector3& r, int& flag) {
  flag = 1;
  const double np = norm(p);
  if (np < Tiny) return;
  p = scaled(p, 1.0 / np);
  r = cross(p, q);
  const double nr = norm(r);
  if (nr < Tiny) return;
  r = scaled(r, 1.0 / nr);
  q = cross(r, p);
  flag = 0;
}

}  // namespace tavrel
