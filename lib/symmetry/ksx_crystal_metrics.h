// KSX_Crystal_Metrics: the crystal cell of the library. Set-up of Cell_Type from six constants
// (reciprocal cell, metric tensors, Cartesian frames, Busing-Levy matrices, volumes), Cartesian
// vectors and rotations from the cell, derivatives of the orthogonalisation matrix, volume
// standard deviations, conversions between displacement-parameter conventions, the cell binary
// record and text report, Niggli reduction, cell transformations, lattice twofold axes and the
// conventional cell found from them, the crystal family and the basis of a lattice plane.
//
// Lengths are in the caller's unit (angstrom throughout the suite), reciprocal lengths in the
// inverse unit without 2 pi, angles in degrees; derivatives with respect to angles are per
// radian. 3 x 3 matrices are std::array<std::array<double,3>,3> with m[i][j] the element
// (i+1, j+1). A transformation matrix between cells is in the row convention unless a routine
// says otherwise: row i holds the i-th new basis vector along the old a, b, c.
//
// A routine that fails sets Crys_Error and Crys_Error_Text and returns; the caller tests the flag.
// The routines serve one thread.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "math/ksx_array.h"
#include "text/file_units.h"

namespace KSX_Crystal_Metrics {

// Module error state.
inline bool Crys_Error = false;
inline std::string Crys_Error_Text;

// Sets Crys_Error false and blanks Crys_Error_Text.
void init_err_crys();

// ---- Cell record and set-up ----

// The crystal cell: set up by set_crystal_cell, then only read. A plain value.
struct Cell_Type {
  std::array<double, 3> cell_len{};      // a, b, c
  std::array<double, 3> cell_ang{};      // alpha, beta, gamma (degrees)
  std::array<double, 3> cell_len_std{};  // standard deviations of a, b, c
  std::array<double, 3> cell_ang_std{};  // standard deviations of the angles (degrees)
  std::array<double, 3> rcell_len{};     // a*, b*, c*
  std::array<double, 3> rcell_ang{};     // alpha*, beta*, gamma* (degrees)
  std::array<std::array<double, 3>, 3> GD{};           // direct metric tensor
  std::array<std::array<double, 3>, 3> GR{};           // reciprocal metric tensor
  std::array<std::array<double, 3>, 3> Cr_Orth_cel{};  // x_Cartesian = Cr_Orth_cel x_fractional
  std::array<std::array<double, 3>, 3> Orth_Cr_cel{};  // its inverse
  std::array<std::array<double, 3>, 3> BL_M{};         // Busing-Levy B: h_Cartesian = BL_M h
  std::array<std::array<double, 3>, 3> BL_Minv{};      // inverse of BL_M
  double cell_volume = 0.0;   // V
  double rcell_volume = 0.0;  // 1 / V
  // One character naming the Cartesian frame: "A" or "a" x along a, anything else z along c;
  // "C" when the caller named none. Empty for a blank character.
  std::string cart_frame = "C";
};

// Reciprocal constants and the two volumes; V = sqrt(|D|) a b c, reciprocal angles clamped to
// 0 or 180 degrees when their cosines leave [-1, 1].
void recip(const std::array<double, 3>& a, const std::array<double, 3>& ang,
           std::array<double, 3>& ar, std::array<double, 3>& angr, double& vol, double& volr);

// Metric tensor of six constants (direct constants give GD, reciprocal ones GR).
std::array<std::array<double, 3>, 3> metrics(const std::array<double, 3>& a,
                                             const std::array<double, 3>& ang);

// Crystal-to-Cartesian matrix. First character of cartype "A" or "a": x along a, y in the ab
// plane; absent or anything else: z along c, y in the bc plane.
void get_cryst_orthog_matrix(const std::array<double, 3>& cellv, const std::array<double, 3>& ang,
                             std::array<std::array<double, 3>, 3>& crystort,
                             const std::optional<std::string>& cartype = std::nullopt);

// Sets up every field of celda. Angles below 1e-5 are taken as 90. Sigmas are copied only when
// both arrays are given, otherwise all six are 0. Fails with " Bad cell parameters" when the
// orthogonalisation matrix is singular or not finite, or when the angles close no cell or a flat
// one (1 - cos2 a - cos2 b - cos2 g + 2 cos a cos b cos g not above 1e-10): GD, GR, BL_M and
// BL_Minv then keep their former contents. The same message when the B matrix of an
// x-along-a frame cannot be inverted (the record is otherwise complete).
void set_crystal_cell(const std::array<double, 3>& cellv, const std::array<double, 3>& angl,
                      Cell_Type& celda, const std::optional<std::string>& cartype = std::nullopt,
                      const std::optional<std::array<double, 3>>& scell = std::nullopt,
                      const std::optional<std::array<double, 3>>& sangl = std::nullopt);

// ---- Vectors and matrices from the cell ----

// Cartesian components of v. Mode (trailing blanks ignored): "d"/"D" direct vector,
// "r"/"R" reciprocal vector (Cr_Orth_cel GR v), "bl"/"BL" reciprocal vector in the Busing-Levy
// frame (BL_M v), "bld"/"BLD" direct vector in that frame (BL_M GD v). Any other mode gives the
// zero vector.
std::array<double, 3> cart_vector(const std::string& mode, const std::array<double, 3>& v,
                                  const Cell_Type& celda);
// The same divided by its length; a zero vector is returned unchanged.
std::array<double, 3> cart_u_vector(const std::string& mode, const std::array<double, 3>& v,
                                    const Cell_Type& celda);

// Right-handed rotation by angle degrees about a Cartesian axis, or (with a cell) about the
// direct-lattice axis taken to Cartesian components. A null axis is taken as (0, 0, 1).
std::array<std::array<double, 3>, 3> rot_matrix(const std::array<double, 3>& axis, double angle);
std::array<std::array<double, 3>, 3> rot_matrix(const std::array<double, 3>& axis, double angle,
                                                const Cell_Type& celda);

// Derivatives D(i, j, k) of Cr_Orth_cel(i, j), as get_cryst_orthog_matrix builds it for the
// frame, with respect to parameter k = a, b, c, alpha, beta, gamma (angles in radians). The
// array becomes D(1:3, 1:3, 1:6).
void get_deriv_orth_cell(const Cell_Type& cellp, ksx::Array<double, 3>& de_orthcell,
                         const std::optional<std::string>& cartype = std::nullopt);

// Standard deviation of the volume of a set-up cell, from its sigmas (0 without sigmas).
double cell_volume_sigma(const Cell_Type& cell);

// Volume a b c sqrt(D) and its standard deviation by first-order propagation.
void volume_sigma_from_cell(const std::array<double, 3>& a, const std::array<double, 3>& ang,
                            const std::array<double, 3>& sa, const std::array<double, 3>& sang,
                            double& vol, double& sigma);

// ---- Displacement-parameter conventions ----
// Six parameters in the order 11, 22, 33, 12, 13, 23. B = 8 pi^2 U; beta_ij = 2 pi^2 a*_i a*_j
// U_ij = B_ij a*_i a*_j / 4.

std::array<double, 6> convert_b_betas(const std::array<double, 6>& b, const Cell_Type& cell);
std::array<double, 6> convert_betas_b(const std::array<double, 6>& beta, const Cell_Type& cell);
std::array<double, 6> convert_u_betas(const std::array<double, 6>& u, const Cell_Type& cell);
std::array<double, 6> convert_betas_u(const std::array<double, 6>& beta, const Cell_Type& cell);
std::array<double, 6> convert_b_u(const std::array<double, 6>& b);
std::array<double, 6> convert_u_b(const std::array<double, 6>& u);
// beta equivalent to an isotropic B: (B/4) GR.
std::array<double, 6> get_betas_from_biso(double biso, const Cell_Type& cell);
// Equivalent isotropic U of an anisotropic U.
double u_equiv(const Cell_Type& cell, const std::array<double, 6>& th_u);

// ---- Cell binary record and metric report ----

// The 297-byte record: the fields of Cell_Type in order, reals as little-endian 4-byte IEEE
// numbers, matrices column by column, cart_frame as one byte. For units opened for stream access.
void write_bin_crystal_cell(const Cell_Type& celda, int lun);
// ok false when a field cannot be read in full: the fields before it hold the values read, that
// field and the ones after it are not touched.
void read_bin_crystal_cell(Cell_Type& celda, int lun, bool& ok);
// Text report of the whole metric.
void write_crystal_cell(const Cell_Type& celda, int lun = file_units::Stdout_Unit);

// ---- Niggli reduction ----
// Niggli matrix n[i][j] = N(i+1, j+1): row 1 A = a^2, B = b^2, C = c^2; row 2 the half scalar
// products b c cos(alpha), a c cos(beta), a b cos(gamma). Niggli point: A/C, B/C, xi/C, eta/C,
// zeta/C of the reduced matrix with xi, eta, zeta twice the row-2 values. trans: integers from
// -2 to 2, determinant +1, row i the i-th reduced basis vector in the given basis. Absent
// optional outputs are null pointers.

// Reduces n_mat in place (also when the pass limit is reached, " The limit of iterations in
// Niggli_Cell_NiggliMat has been reached!", which leaves the other outputs unwritten). trans is
// written only together with celln; it is the identity when no matrix of the search reproduces
// the reduced cell. Does not reset the error state on entry.
void Niggli_Cell_NiggliMat(std::array<std::array<double, 3>, 2>& n_mat,
                           std::array<double, 5>* niggli_point = nullptr,
                           Cell_Type* celln = nullptr,
                           std::array<std::array<double, 3>, 3>* trans = nullptr);
// Six constants a, b, c, alpha, beta, gamma, replaced by the reduced ones on success.
void niggli_cell_abc(std::array<double, 6>& cellv, std::array<double, 5>* niggli_point = nullptr,
                     Cell_Type* celln = nullptr,
                     std::array<std::array<double, 3>, 3>* trans = nullptr);
// Six scalars; with celln they are left unchanged and celln gets the reduced cell, without it
// they receive the reduced constants. Resets the error state; fails with " The provided angles
// cannot set a unit cell!" when one angle plus 1 degree exceeds the sum of the other two.
void niggli_cell_params(double& a, double& b, double& c, double& alpha, double& beta,
                        double& gamma, std::array<double, 5>* niggli_point = nullptr,
                        Cell_Type* celln = nullptr,
                        std::array<std::array<double, 3>, 3>* trans = nullptr);
// A set-up cell; the reduced cell goes to celln when given, otherwise replaces cell. Resets the
// error state.
void niggli_cell_type(Cell_Type& cell, std::array<double, 5>* niggli_point = nullptr,
                      Cell_Type* celln = nullptr,
                      std::array<std::array<double, 3>, 3>* trans = nullptr);
// Three Cartesian basis vectors; fails with " The three input vectors are nor linearly
// independent!" when their determinant is below 1e-4 in magnitude. Does not reset the error
// state on entry.
void niggli_cell_vect(const std::array<double, 3>& t1, const std::array<double, 3>& t2,
                      const std::array<double, 3>& t3,
                      std::array<double, 5>* niggli_point = nullptr, Cell_Type* celln = nullptr,
                      std::array<std::array<double, 3>, 3>* trans = nullptr);

// ---- Cell transformations ----

// The cell of the new basis given by mat (row convention; the column convention of the
// International Tables when matkind begins with "it" or "IT"). The new cell is in the default
// frame with zero sigmas. A singular mat fails in the set-up (" Bad cell parameters").
void change_setting_cell(const Cell_Type& cell, const std::array<std::array<double, 3>, 3>& mat,
                         Cell_Type& cellt, const std::optional<std::string>& matkind = std::nullopt);

// First integer matrix (elements -2..2, determinant +1, fixed enumeration order) taking cella to
// a cell whose constants differ from those of cellb by less than tol in sum (lengths and degrees
// added). When none does, ok is false and trm is the zero matrix.
void get_transfm_matrix(const Cell_Type& cella, const Cell_Type& cellb,
                        std::array<std::array<double, 3>, 3>& trm, bool& ok, double tol = 0.3);

// Primitive cell of a cell centred A, B, C, I, R (obverse hexagonal axes) or F (first character
// of lat_type, either case) and its row-convention matrix; other types copy the cell with the
// identity.
void get_primitive_cell(const std::string& lat_type, const Cell_Type& centred_cell,
                        Cell_Type& primitive_cell, std::array<std::array<double, 3>, 3>& transfm);

// ---- Lattice twofold axes ----

// Twofold axes of a lattice; entries 1..n_axes (index 0..n_axes-1) in increasing axis_len, the
// rest zero. Axis k is axis_cart[k-1] etc.
struct Twofold_List_Type {
  int n_axes = 0;
  double angle_tol = 3.0;                            // degrees
  std::array<std::array<double, 3>, 12> axis_cart{};  // Cartesian direct lattice vector
  std::array<std::array<int, 3>, 12> axis_uvw{};      // direct indices [u v w]
  std::array<std::array<int, 3>, 12> axis_hkl{};      // parallel reciprocal row (h k l)
  std::array<int, 12> axis_dot{};                     // |u h + v k + w l|, 1 or 2
  std::array<double, 12> axis_angle{};                // obliquity, degrees
  std::array<double, 12> axis_len{};                  // length of the direct vector
  std::array<double, 3> basis_a{};                    // Cartesian a, b, c of the cell
  std::array<double, 3> basis_b{};
  std::array<double, 3> basis_c{};
};

// Twofold axes of the lattice of cell with obliquity at most tol degrees (indices -2..2).
void get_twofold_axes(const Cell_Type& cell, double tol, Twofold_List_Type& twofold);

// Conventional cell from the twofold axes: the cell, the integer row-convention matrix from the
// cell of the list to it, a text naming the lattice (written only where a result or a failure
// has one; otherwise message keeps its contents) and ok. On failure cell keeps its contents,
// except after "Error in monoclinic cell".
void get_conventional_cell(const Twofold_List_Type& twofold, Cell_Type& cell,
                           std::array<std::array<int, 3>, 3>& tr, std::string& message, bool& ok,
                           double length_tol = 0.2);

// ---- Crystal family and lattice-plane basis ----

// Family, one-letter lattice symbol and crystal system implied by the equalities of the six
// constants (differences up to 1e-4). Fails with " Error obtaining Crystal Familiy", the texts
// blank. Sets the error state but never resets it.
void get_cryst_family(const Cell_Type& cell, std::string& car_family, std::string& car_symbol,
                      std::string& car_system);

// Basis of a lattice plane.
struct Zone_Basis_Type {
  int layer = 0;
  std::array<int, 3> zone_uvw{};  // the row given
  std::array<int, 3> basis_1{};   // shortest lattice vector of the plane
  std::array<int, 3> basis_2{};   // shortest one not parallel to basis_1
};

// The two shortest non-parallel lattice vectors v with u . v = 0 for the row uvw, of length at
// most 1/dmin in reciprocal space (mode absent) or dmin in direct space (mode present, its value
// unused). ok false when fewer than two are found.
void get_basis_from_uvw(double dmin, const std::array<int, 3>& uvw, const Cell_Type& cell,
                        Zone_Basis_Type& zone_b, bool& ok,
                        const std::optional<std::string>& mode = std::nullopt);

}  // namespace KSX_Crystal_Metrics
