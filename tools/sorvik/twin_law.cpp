// Twin laws: reading of the twin items, the final domain matrices and their listing, the
// contributions of the domains to one observation, and normal-beam scattering vectors.
#include "tools/sorvik/twin_law.h"

#include <cmath>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "refine_support/ksx_console_messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/sorvik/sorvik_detail.h"

namespace sorvik {

namespace {

using M3 = std::array<std::array<double, 3>, 3>;

M3 mul(const M3& a, const M3& b) {
  // The braces start the sum at zero, which the += below relies on.
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

M3 transpose(const M3& a) {
  M3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

// The inverse, or the zero matrix when the determinant vanishes (single-precision limit).
M3 inverse_of(const M3& a) {
  // Cofactor expansion along the first row, done here so that a singular matrix is caught before
  // invert_dp is called. Callers get no error for one, only the zero matrix.
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (std::fabs(det) <= 1.17549435e-38) return M3{};
  return KSX_Math_3D::invert_dp(a);
}

// Takes nine values row by row, so v[3] is the first element of the second row. The caller must
// have checked that nine were read.
M3 rows_of(const std::vector<double>& v) {
  M3 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = v[3 * r + c];
  return m;
}

std::string row(const std::array<double, 3>& r) {
  return fixfmt::F(r[0], 10, 5) + fixfmt::F(r[1], 10, 5) + fixfmt::F(r[2], 10, 5);
}

void put3(int unit, const M3& m) {
  for (const auto& r : m) detail::put(unit, std::string(19, ' ') + row(r));
}

// Stores the message in the law as well as printing it. It returns nothing so that the reader can
// leave with "return twin_error(...)"; read_ok is already false by then.
void twin_error(Twin_Law& tw, int screen_unit, const std::string& item) {
  tw.error = " => Error reading the TWIN law file, item: " + item;
  KSX_Console_Messages::Console_Error_Message(tw.error, screen_unit);
}

}  // namespace

// Reads items from lines[next] on, until TWIN_end or the end of the list, and leaves next just
// after the last line taken, so a caller can go on from there. read_ok turns true only at the very
// end, so each early return leaves it false. Fields without an item keep what the caller had in
// tw.
void Read_Twin_Law_Items(const std::vector<std::string>& lines, std::size_t& next, Twin_Law& tw, int screen_unit) {
  tw.read_ok = false;
  std::vector<double> v;
  while (next < lines.size()) {
    std::string l = detail::left_adjust(lines[next++]);
    if (l.size() > 132) l.resize(132);
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    // Padding lets a line shorter than eight characters be compared without reading past its end.
    // The comparison is case-sensitive, so a line starting with twin_mat matches no item and is
    // skipped.
    const std::string item = fixfmt::pad(l, 8);
    // A view into l, valid only until the next line is taken.
    const std::string_view value = l.size() > 8 ? std::string_view(l).substr(8) : std::string_view{};
    // next has already moved on, so this is the line's number counted from 1: lines[3] gives 4. A
    // reading that succeeds sets it back to 0.
    tw.error_line = next;
    // The first count numbers of the value; the rest of the line is ignored.
    auto numbers = [&](int count) { return detail::free_numbers(value, count, v) == count; };
    if (item == "TWIN_nam") {
      tw.name = fixfmt::trimmed(fixfmt::pad(value, 80));
    } else if (item == "TWIN_typ") {
      // After the count, the value itself is tested: 2.5 fails the truncation test, and the
      // negated range test also turns away a NaN, for which both comparisons are false.
      if (!numbers(1)) return twin_error(tw, screen_unit, "TWIN_typ");
      // The type is refused before any cast: a value beyond the integers cannot become one.
      if (!(v[0] >= 1.0 && v[0] <= 4.0) || v[0] != std::trunc(v[0])) {
        tw.error = " => Invalid type of twin law: " + fixfmt::trimmed(value);
        KSX_Console_Messages::Console_Error_Message(tw.error, screen_unit);
        return;
      }
      tw.type = static_cast<int>(v[0]);
      // Domain 1 of type 4 is the unrotated crystal and has no item of its own. Its slot is
      // reserved here, so TWIN_typ has to come before the TWIN_rot items: two rotations then give
      // three domains.
      if (tw.type == 4) tw.n_domains = 1;
    } else if (item == "TWIN_trf") {
      if (!numbers(9)) return twin_error(tw, screen_unit, "TWIN_trf");
      tw.trf = rows_of(v);
      tw.trf_given = true;
    } else if (item == "TWIN_rot" || item == "TWIN_mat") {
      if (!numbers(item == "TWIN_rot" ? 4 : 9)) return twin_error(tw, screen_unit, item);
      if (tw.n_domains >= Max_Domains) {
        tw.error = " => Too many domains in the TWIN law (at most 24)";
        KSX_Console_Messages::Console_Error_Message(tw.error, screen_unit);
        return;
      }
      // n is the zero-based slot of the new domain, and the test above keeps it below Max_Domains.
      const int n = tw.n_domains++;
      if (item == "TWIN_rot") {
        tw.axis[n] = {v[0], v[1], v[2]};
        tw.angle[n] = v[3];
        tw.rot[n] = KSX_Crystal_Metrics::rot_matrix(tw.axis[n], tw.angle[n]);
      } else {
        tw.direct[n] = rows_of(v);
      }
    } else if (item == "TWIN_ubm") {
      // Stored as read. TWIN_trf is applied later, in Calc_Twin_Domains, so the two items may come
      // in either order.
      if (!numbers(9)) return twin_error(tw, screen_unit, "TWIN_ubm");
      tw.ub = rows_of(v);
      tw.ub_given = true;
    } else if (item == "TWIN_spg") {
      tw.domain_spg = detail::left_adjust(value);
      if (tw.domain_spg.size() > 20) tw.domain_spg = fixfmt::trimmed(tw.domain_spg.substr(0, 20));
      tw.spg_given = true;
    } else if (item == "TWIN_end") {
      break;
    }  // TWIN_mac (the diffractometer's name) and lines that are no item are ignored
  }
  tw.error_line = 0;
  tw.read_ok = true;
}

// Lists the law as it was read, then replaces direct by the matrices that act on (hkl) and fills
// inverse. The work is done in place, and ub is multiplied by trf here too, so call it once after
// each reading and before Calc_Domain_Indices.
void Calc_Twin_Domains(Twin_Law& tw, int lun, const KSX_Crystal_Metrics::Cell_Type* cell, int screen_unit) {
  if (!tw.read_ok) return;
  using detail::put;
  put(lun, "");
  put(lun, "    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS");
  put(lun, "    ------------------------------------------");
  put(lun, "");
  put(lun, " => Name of the twin-law: " + fixfmt::trimmed(tw.name));
  static const std::array<std::vector<const char*>, 4> text = {{
      {" => Type of the twin-law:  TWIN_typ=1 ",
       "         The domains contributing to an observation have indices      ",
       "         obtained from the input (h,k,l) by multiplying the vector    ",
       "         (hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}   ",
       "         The domains contributing to each observation are those that  ",
       "         give integer indices (hkl)n after applying the matrix P.     ",
       "         The new indices are (hkl)n.                                  "},
      {" => Type of the twin-law:  TWIN_typ=2 ",
       "         The input indices are given w.r.t. the super-lattice. It is   ",
       "         supposed that a sub-lattice exist and the orientation of the  ",
       "         superlattice could have different orientational domains.      ",
       "         Each domain is entered as a matrix relating the superlattice  ",
       "         direct cell to the parent sub-lattice.                        "},
      {" => Type of the twin-law:  TWIN_typ=3 ",
       "         The input indices correspond to the first domain. The orientation ",
       "         of the first domain with respect to a cartesian frame is given    ",
       "         by the user as well as for the other domains.                     ",
       "         Each domain is given by the orientation in the Cartesian frame    ",
       "         of each cell parameter a, b, c. Only the direction is needed.      "},
      {" => Type of the twin-law:  TWIN_typ=4 ",
       "         The input indices correspond to the first domain. The orientation       ",
       "         of the n-domain (n/=1) is obtained by a rotation matrix for which       ",
       "         only the direction in the Busing-Levy cartesian frame attached to the   ",
       "         crystal and the value of the angle are given. The program calculates    ",
       "         the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to ",
       "         all equivalent reflections plus those that have a close value of        ",
       "         d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may       ",
       "         contribute to the total intensity.                                      ",
       "          "},
  }};
  if (tw.type >= 1 && tw.type <= 4)
    for (const char* l : text[tw.type - 1]) put(lun, l);
  put(lun, " => Epsilon for real/integer comparisons set to: " + fixfmt::F(0.001, 6, 3));
  // The 3-D vector routines compare with 0.001 from here on; the integer tests of the domain
  // indices keep the run's tolerance.
  KSX_Math_3D::set_eps(0.001);
  put(lun, " => Number of matrices describing the twin-law: " + fixfmt::I(tw.n_domains, 3));
  if (tw.type == 4) {
    // Starts at 2 because domain 1 has neither axis nor angle.
    for (int n = 2; n <= tw.n_domains; ++n) {
      put(lun, "");
      put(lun, " => Input axis and angle for domain Number: " + fixfmt::I(n, 3));
      put(lun, "            [uvw]=[" + row(tw.axis[n - 1]) + "]   ang=" + fixfmt::F(tw.angle[n - 1], 10, 5));
      put(lun, "    Rotation matrix: ");
      put3(lun, tw.rot[n - 1]);
    }
  } else {
    // The input matrices must be printed before the switch below, which overwrites direct for
    // types 2 and 3.
    for (int n = 1; n <= tw.n_domains; ++n) {
      put(lun, " => Input matrix for domain Number: " + fixfmt::I(n, 3));
      put3(lun, tw.direct[n - 1]);
    }
  }
  if (tw.ub_given) {
    put(lun, "");
    put(lun, "");
    put(lun, " => Input UB-Matrix:   ");
    put3(lun, tw.ub);
    if (tw.trf_given) {
      put(lun, " => Transformation Matrix:   ");
      put3(lun, tw.trf);
      // With trf on the right, indices are transformed first and then taken to the Cartesian frame
      // by the matrix as read. The inverse below must follow this step to match the final ub.
      tw.ub = mul(tw.ub, tw.trf);
      put(lun, " => Transformed UB-Matrix:   ");
      put3(lun, tw.ub);
    }
    tw.ub_inverse = inverse_of(tw.ub);
    put(lun, " => Inverse of UB-Matrix:   ");
    put3(lun, tw.ub_inverse);
  }
  const int nd = tw.n_domains;
  switch (tw.type) {
    case 1:
      for (int n = 0; n < nd; ++n) tw.inverse[n] = inverse_of(tw.direct[n]);
      break;
    case 2: {
      // Taken before the loop, because its first pass replaces direct[0] by the identity. With P1
      // = diag(2,1,1) and P2 = (0 2 0; 1 0 0; 0 0 1), domain 2 gets (0 2 0; 0.5 0 0; 0 0 1), which
      // turns (3,1,2) into (2,1.5,2).
      const M3 m = inverse_of(tw.direct[0]);
      for (int n = 0; n < nd; ++n) {
        tw.direct[n] = mul(tw.direct[n], m);
        tw.inverse[n] = inverse_of(tw.direct[n]);
      }
      break;
    }
    case 3: {
      if (!cell) {
        KSX_Console_Messages::Console_Error_Message(" => Error: fow TWIN_typ=3, cell must be given!", screen_unit);
        return;
      }
      M3 K{};
      for (int n = 0; n < nd; ++n) {
        // Rows of A are the cell edges of this domain in the Cartesian frame: the given direction,
        // scaled to the edge length. A row (0,0,2) with an edge of 7 becomes (0,0,7).
        M3 A{};
        for (int i = 0; i < 3; ++i) {
          const auto& r = tw.direct[n][i];
          const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
          // A direction row of zero length cannot be normalised: it gives a zero row, not NaNs.
          for (int j = 0; j < 3; ++j) A[i][j] = len > 0.0 ? r[j] / len * cell->cell_len[i] : 0.0;
        }
        // K is built from domain 1 alone and reused for the later ones, so the loop has to begin
        // with n = 0.
        if (n == 0) K = mul(transpose(A), cell->GR);
        const M3 E = mul(inverse_of(A), cell->GD);
        tw.direct[n] = mul(transpose(E), K);
        tw.inverse[n] = inverse_of(tw.direct[n]);
      }
      break;
    }
    case 4: {
      // Domain n is domain 1 turned by rot(n) in the Cartesian frame of the cell: its indices
      // are B^-1 rot(n)^T B h (the rotation matrix taken as Cartesian when there is no cell).
      for (int n = 0; n < nd; ++n) {
        if (n == 0) {
          tw.direct[0] = M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        } else if (cell) {
          tw.direct[n] = mul(cell->BL_Minv, mul(transpose(tw.rot[n]), cell->BL_M));
        } else {
          tw.direct[n] = transpose(tw.rot[n]);
        }
        tw.inverse[n] = inverse_of(tw.direct[n]);
      }
      // Leaves the function, so the final matrices of type 4 are not listed.
      return;
    }
    default:
      return;
  }
  put(lun, " => Final direct and inverse matrices acting on (hkl): ");
  for (int n = 1; n <= nd; ++n) {
    put(lun, " => Matrices for domain Number: " + fixfmt::I(n, 3));
    for (int i = 0; i < 3; ++i)
      put(lun, std::string(9, ' ') + row(tw.direct[n - 1][i]) + std::string(5, ' ') + row(tw.inverse[n - 1][i]));
  }
}

// Gives the indices of h in each domain and a flag: 1 when the domain contributes, 0 when it does
// not, -1 when its reflection is absent in spg. A null angles leaves out the comparison with the
// observed angles, a null spg the absence test. Entries of domain_hkl beyond the last domain are
// not written.
void Calc_Domain_Indices(const Twin_Law& tw, const std::array<double, 3>& h,
                         std::array<std::array<double, 3>, Max_Domains>& domain_hkl,
                         std::array<int, Max_Domains>& domain_flag, const std::array<double, 4>* angles,
                         const KSX_Crystallographic_Symmetry::SpaceGroup_Type* spg, int screen_unit) {
  domain_flag.fill(0);
  const int nd = std::min(tw.n_domains, Max_Domains);
  for (int n = 0; n < nd; ++n) {
    // Except in type 1, the input indices belong to domain 1, which contributes without a test. In
    // type 1 the first matrix is treated like the others.
    if (tw.type != 1 && n == 0) {
      domain_hkl[0] = h;
      domain_flag[0] = 1;
      continue;
    }
    const auto v = detail::mat_vec(tw.direct[n], h);
    domain_hkl[n] = v;
    if (KSX_Math_General::zbelongv(v)) {
      domain_flag[n] = 1;
      continue;
    }
    // Type 1 accepts integral indices only. The other types go on to the angles, which takes both
    // a UB matrix and observed angles.
    if (tw.type == 1 || !tw.ub_given || !angles) continue;
    // The nearest reflection is taken back to domain 1, whose frame ub describes. With direct
    // diag(0.5,1,1), h = (3,0,0) gives v = (1.5,0,0), rounded to (2,0,0), and the inverse makes w
    // = (4,0,0). domain_hkl keeps the unrounded 1.5.
    const auto ri = detail::nint3(v);
    const std::array<double, 3> w = detail::mat_vec(tw.inverse[n], {double(ri[0]), double(ri[1]), double(ri[2])});
    std::array<double, 3> z = detail::mat_vec(tw.ub, w);
    const double len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    std::array<double, 4> calc{};
    if (len >= 1e-5) {
      // The Bragg angle comes from the length of z before it is normalised (1/d): the length 1
      // of the normalised vector would give every reflection the same angle, arcsin(lambda/2)
      // (a plainly wrong result).
      for (double& c : z) c /= len;
      if (tw.wavelength * len / 2.0 > 1.0) {
        KSX_Console_Messages::Console_Error_Message(" => Reciprocal vector outside resolution sphere!", screen_unit);
      } else {
        // Bragg's law with len = 1/d. For len 0.4 and wavelength 1 the sine is 0.2, so theta is
        // about 11.54 degrees.
        const double th = KSX_Math_General::asind_dp(tw.wavelength * len / 2.0);
        double phi = 0.0, chi = 0.0;
        KSX_Math_General::rtan_dp(z[1], z[0], phi, "d");
        KSX_Math_General::rtan_dp(z[2], std::sqrt(z[0] * z[0] + z[1] * z[1]), chi, "d");
        // Omega equals theta, the bisecting setting. The order 2theta, omega, chi, phi must be
        // that of angles, as the two are compared element by element.
        calc = {2.0 * th, th, chi, phi};
      }
    }
    bool close = true;
    // One angle off by delta or more is enough to exclude the domain.
    for (int a = 0; a < 4; ++a) close = close && std::fabs((*angles)[a] - calc[a]) < tw.delta;
    if (close) domain_flag[n] = 1;
  }
  // Runs last so that -1 replaces whatever flag was set before, that of domain 1 included.
  if (spg)
    for (int n = 0; n < nd; ++n)
      if (KSX_Reflections_Utilities::hkl_absentr(domain_hkl[n], *spg)) domain_flag[n] = -1;
}

// Angles are in degrees and wl must not be zero. z4 is the diffracted minus the incident beam, the
// latter along the second axis, each of length 1/wl. For wl 1.5, gamma 60 and nu 0 it is (0.5774,
// -0.3333, 0), of length 0.6667.
std::array<double, 3> Calc_Z1_Normal_Beam(double wl, double gamma, double omega, double nu) {
  const double d = M_PI / 180.0;
  const std::array<double, 3> z4{std::sin(gamma * d) * std::cos(nu * d) / wl,
                                 (std::cos(gamma * d) * std::cos(nu * d) - 1.0) / wl, std::sin(nu * d) / wl};
  // Turns z4 by omega about the third axis, which changes neither its length nor its third
  // component.
  return {std::cos(omega * d) * z4[0] - std::sin(omega * d) * z4[1],
          std::sin(omega * d) * z4[0] + std::cos(omega * d) * z4[1], z4[2]};
}

}  // namespace sorvik
