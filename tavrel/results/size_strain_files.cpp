/*
 * Scans the directions on and above the xy plane in whole degrees and turns the peak broadening
 * calculated along each one into a size or a strain with its standard deviation. Both writers take
 * the same path: direction gives the reciprocal components, broadening evaluates the model,
 * tch_with_sigma joins the Gaussian and Lorentzian widths, and the result goes to a text line and
 * to a table. Once the text file is closed, finish scales that table in place and passes it to the
 * binary writer, so the text keeps the unscaled values. Parameters, deviations and names are read
 * through Phase_Values.
 */
#include "tavrel/results/size_strain_files.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/ksx_atoms.h"
#include "math/ksx_math_3d.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/refl_derivatives.h"
#include "tavrel/exports/plot_files.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double Deg = 3.14159265358979323846 / 180.0;
constexpr double Pi = 3.14159265358979323846;
// Minus the derivative of Q = eta / Pi + (1 - eta) / 2.1289341 with respect to eta (0.46972 -
// 0.31831); both writers use it to carry the deviation of eta into their result.
constexpr double Eta_Weight = 0.15140873;  // 1/sqrt(pi/ln2) - 1/pi
// Slots of the time-of-flight widths and of the strain mixing parameter.
constexpr int Slot_Xi = 33, Slot_Sig1 = 4, Slot_Gam1 = 47, Slot_LStr = 49;

// View of one phase q in one pattern n. It holds a reference to the job, so it must not outlive J.
struct Phase_Values {
  job::Refinement_Job& J;
  int q, n;
  double value(int slot) const { return J.Control.Phase_Pattern_Params.Value(q, slot, n); }
  int number(int slot) const { return J.Control.Phase_Pattern_Params.Num(q, slot, n); }
  // A slot without a positive parameter number, or with one beyond the array, counts as exact: its
  // deviation is 0.0 and it adds nothing to the error sums.
  double sigma(int slot) const {
    const int k = number(slot);
    return k > 0 && k <= static_cast<int>(J.Arrays.SVALX.extent(1)) - 1 ? J.Arrays.SVALX(k) : 0.0;
  }
  std::string name(int slot) const {
    const int k = number(slot);
    return k > 0 && k <= static_cast<int>(J.Arrays.NAMPAR.extent(1)) ? J.Arrays.NAMPAR(k) : std::string();
  }
};

// The number takes one column below 10 and two from there on, so no blank enters the file name:
// phase 3 ends in "_size_3", phase 12 in "_size_12".
std::string stem_of(job::Refinement_Job& J, const char* kind, int q) {
  return fixfmt::trimmed(J.Status.File_Names(0)) + kind + fixfmt::I(q, q < 10 ? 1 : 2);
}

void write_cell(job::Refinement_Job& J, int unit, int q) {
  const auto& c = J.Control.Phase_Cells(q);
  file_units::write_line(unit, " => Unit cell parameters: ");
  file_units::write_line(unit, fixfmt::write("(6f10.4)", c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0],
                                             c.cell_ang[1], c.cell_ang[2]));
}

// The parameters must lie in consecutive slots; P(1) is the slot first itself. The callers pass 9
// for size and 15 for strain.
void write_parameter_lines(int unit, const Phase_Values& v, int first, int count) {
  for (int i = 1; i <= count; ++i) {
    const int slot = first + i - 1;
    file_units::write_line(unit, fixfmt::write("(a,i2,a,f12.6,a,f12.6,a)", "             P(", i, ")  : ", v.value(slot),
                                               "   +/-", v.sigma(slot), "    " + fixfmt::trimmed(v.name(slot))));
  }
}

// Direction u of (theta, phi) and its reciprocal-lattice components h = GD Orth_Cr_cel u.
struct Direction {
  std::array<double, 3> u, h;
};
// The components h are left as real numbers, not rounded to a reflection, so the model is
// evaluated in directions where no reflection lies. Theta = 90, phi = 0 gives u along x.
Direction direction(job::Refinement_Job& J, int q, int theta, int phi) {
  Direction d;
  const double st = std::sin(theta * Deg), ct = std::cos(theta * Deg);
  d.u = {st * std::cos(phi * Deg), st * std::sin(phi * Deg), ct};
  const auto& c = J.Control.Phase_Cells(q);
  std::array<double, 3> x{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x[i] += c.Orth_Cr_cel[i][j] * d.u[j];
  d.h = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d.h[i] += c.GD[i][j] * x[j];
  return d;
}

// The quadratic form h GR h. The sum visits both off-diagonal halves, so GR has to be the full
// matrix and not a triangle.
double inverse_d2(job::Refinement_Job& J, int q, const std::array<double, 3>& h) {
  const auto& g = J.Control.Phase_Cells(q).GR;
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[i] * g[i][j] * h[j];
  return s;
}

// One call serves both writers: the size file reads Z and dZ of the result, the strain file S and
// dS.
Refl_Broadening broadening(job::Refinement_Job& J, const Phase_Values& v, const std::array<double, 3>& h) {
  std::array<double, 6> cf;
  for (int j = 0; j < 6; ++j) cf[static_cast<std::size_t>(j)] = v.value(Slot_Cell + j);
  return refl_broadening(J, v.n, 1, 1, h[0], h[1], h[2], v.q, 0.0, inverse_d2(J, v.q, h), cf);
}

// TCH width and mixing of (HG, HL) with the deviations of both from those of HG and HL; all
// zero for vanishing widths.
void tch_with_sigma(double hg, double hl, double s_hg, double s_hl, double& H, double& eta, double& s_H,
                    double& s_eta) {
  // Cleared before the early return, so the callers always get defined values. With H = 0 and eta
  // = 0 they find Q = 0.4697, which leads to a size of 99999 or a strain of 0.
  H = eta = s_H = s_eta = 0.0;
  if (std::fabs(hl) + std::fabs(hg) < 1.0e-6) return;
  Calc_TCH_FWHM_Eta(hg, hl, H, eta);
  double dH_dG = 0, dH_dL = 0, de_dG = 0, de_dL = 0;
  TCH_PV_Derivs(hg, hl, H, dH_dG, dH_dL, de_dG, de_dL);
  // The two contributions are added in squares without a cross term, so HG and HL are treated as
  // uncorrelated.
  s_H = std::sqrt(std::pow(dH_dG * s_hg, 2) + std::pow(dH_dL * s_hl, 2));
  s_eta = std::sqrt(std::pow(de_dG * s_hg, 2) + std::pow(de_dL * s_hl, 2));
}

// Columns follow the headings of the callers: h, k, l are the reciprocal components and Hc, Kc, Lc
// the Cartesian unit vector.
void write_direction(int unit, int theta, int phi, double value, double sigma, const Direction& d) {
  file_units::write_line(unit, fixfmt::write("(2f8.2,2f10.4,3f8.3,6x,3f9.5)", static_cast<double>(theta),
                                             static_cast<double>(phi), value, sigma, d.h[0], d.h[1], d.h[2], d.u[0],
                                             d.u[1], d.u[2]));
}

// The table scaled by 1.05 times its largest value, then the map.
void finish(job::Refinement_Job& J, ksx::Array<double, 2>& table, const char* kind, const std::string& stem, int q) {
  // With a largest value of 400 the divisor is 420 and the peak becomes 0.952, so the surface
  // stays inside the -1 to 1 cube of the map. One direction at 99999 sets the scale for all the
  // others. A table of zeros is passed on undivided.
  double top = 0.0;
  for (int t = 0; t <= 90; ++t)
    for (int p = 0; p <= 360; ++p) top = std::max(top, table(t, p));
  if (top > 0.0)
    for (int t = 0; t <= 90; ++t)
      for (int p = 0; p <= 360; ++p) table(t, p) /= 1.05 * top;
  Write_Size_Strain_Bin(J, table, kind, stem, q);
}

// Both ends are stored, 91 by 361 values, so an azimuth rounded to 360 has its own entry and needs
// no wrapping.
ksx::Array<double, 2> direction_table() { return ksx::Array<double, 2>(ksx::Bounds{0, 90}, ksx::Bounds{0, 360}); }

}  // namespace

void Write_Siz_File(job::Refinement_Job& J, int q, int n) {
  const Phase_Values v{J, q, n};
  const std::string stem = stem_of(J, "_size_", q);
  const int unit = Open_Own_Result_File(J, stem + ".siz");
  auto put = [unit](const std::string& l) { file_units::write_line(unit, l); };
  put("  FILE containing size/correlation length (Angstroms) along any direction in space");
  put("  --------------------------------------------------------------------------------");
  put("  ");
  write_cell(J, unit, q);
  put(" => Size parameters:  ");
  put(fixfmt::write("(2(a,f10.6))", "        Isotropic   Gaussian size parameter: ", v.value(Slot_GauSiz), "   +/-",
                    v.sigma(Slot_GauSiz)));
  put(fixfmt::write("(2(a,f10.6))", "        Isotropic Lorentzian size parameter: ", v.value(Slot_PY), "   +/-",
                    v.sigma(Slot_PY)));
  put("    Anisotropic size parameters  : ");
  write_parameter_lines(unit, v, Slot_LorSiz, 9);
  put("");
  put("  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");
  put(" --------------------------------------------------------------------------------------------");

  ksx::Array<double, 2> table = direction_table();
  // The Gaussian parameter is a squared width, hence the root and a deviation divided by 2 hg:
  // 0.04 +/- 0.004 gives hg = 0.2 +/- 0.01. A vanishing hg gets deviation 0 instead of a division
  // by zero.
  const double gs = v.value(Slot_GauSiz), hg = std::sqrt(std::fabs(gs));
  const double s_hg = hg > 1.0e-9 ? v.sigma(Slot_GauSiz) / (2.0 * hg) : 0.0;
  // Without a wavelength K is 0, so beta is 0 and each direction gets the size 99999.
  const double K = J.Control.Lambda1(n) != 0.0 ? 0.008726646 / J.Control.Lambda1(n) : 0.0;
  // Stands in for a negative anisotropic width until a direction has given a valid one.
  double previous = 10.0;
  for (int t = 0; t <= 90; ++t)
    for (int p = 0; p <= 360; ++p) {
      const Direction d = direction(J, q, t, p);
      const Refl_Broadening b = broadening(J, v, d.h);
      double F = b.Z;
      // A negative width is replaced by the one of the direction before it in scan order, also
      // across the step to the next theta: 3.2 followed by -0.1 uses 3.2 twice. The loop order
      // therefore affects the result.
      if (F < 0.0) F = previous;
      previous = F;
      const double hl = F + v.value(Slot_PY);
      // Variance of hl: the isotropic term plus nine anisotropic ones, each weighted with its
      // derivative; correlations between the parameters are not included.
      double var_l = std::pow(v.sigma(Slot_PY), 2);
      for (int i = 0; i < 9; ++i) var_l += std::pow(b.dZ[static_cast<std::size_t>(i)] * v.sigma(Slot_LorSiz + i), 2);
      double H, eta, s_H, s_eta;
      tch_with_sigma(hg, hl, s_hg, std::sqrt(var_l), H, eta, s_H, s_eta);
      // For a pseudo-Voigt of full width H, H / Q is twice the integral breadth. Q runs from
      // 0.4697 for a pure Gaussian to 0.3183 for a pure Lorentzian.
      const double Q = eta / Pi + (1.0 - eta) / 2.1289341;
      const double beta = Q != 0.0 ? H * K / Q : 0.0;
      // Kept when beta is under 1.0e-5, where the inverse would exceed 100000; the deviation is
      // then 0.
      double size = 99999.0, sigma = 0.0;
      if (beta >= 1.0e-5) {
        size = 1.0 / beta;
        // Derivatives of size = Q / (K H) by H and by eta. For example H = 0.2, eta = 0 and a
        // wavelength of 1.5 give beta = 0.00248 and a size of about 404.
        sigma = std::sqrt(std::pow(Q / (K * H * H), 2) * s_H * s_H + std::pow(Eta_Weight / (K * H), 2) * s_eta * s_eta);
      }
      write_direction(unit, t, p, size, sigma, d);
      table(t, p) = size;
    }
  Close_Result_File(J, unit);
  finish(J, table, "size", stem, q);
}

void Write_Str_File(job::Refinement_Job& J, int q, int n) {
  const Phase_Values v{J, q, n};
  const bool tof = J.Control.Uni(n) == 1;
  const std::string stem = stem_of(J, "_strain_", q);
  const int unit = Open_Own_Result_File(J, stem + ".str");
  auto put = [unit](const std::string& l) { file_units::write_line(unit, l); };
  const double g_iso = v.value(tof ? Slot_Sig1 : Slot_U), s_g = v.sigma(tof ? Slot_Sig1 : Slot_U);
  // For time of flight the Lorentzian part is the sum of two slots, otherwise the single slot
  // Slot_PX.
  const double l_iso = tof ? v.value(Slot_Gam1) + v.value(Slot_LStr) : v.value(Slot_PX);
  const double s_l = tof ? (v.number(Slot_LStr) > 0 ? v.sigma(Slot_LStr) : v.sigma(Slot_Gam1)) : v.sigma(Slot_PX);
  const double xi = v.value(Slot_Xi), s_xi = v.sigma(Slot_Xi);
  put("  FILE containing strain along any direction in space");
  put("  ---------------------------------------------------");
  put("  ");
  write_cell(J, unit, q);
  put(" => Strain parameters:  ");
  put(fixfmt::write("(2(a,f10.6))", "        Isotropic   Gaussian strain: ", g_iso, "   +/-", s_g));
  put(fixfmt::write("(2(a,f10.6))", "        Isotropic Lorentzian strain: ", l_iso, "   +/-", s_l));
  put(fixfmt::write("(2(a,f10.6))", "    Anisotropic mixing parameter Xi: ", xi, "   +/-", s_xi));
  put("    Anisotropic strain parameters  : ");
  write_parameter_lines(unit, v, Slot_Str1, 15);
  put("");
  put("  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  put(" --------------------------------------------------------------------------------------------");

  ksx::Array<double, 2> table = direction_table();
  // 2.35482 is 2 sqrt(2 ln 2), which turns a Gaussian standard deviation into a full width; it is
  // applied for time of flight only.
  const double g = tof ? 2.35482 : 1.0;
  // Values of Uni other than 0 and 1 leave Fs at 0, and then each strain and its deviation are
  // written as 0.
  const double Fs = J.Control.Uni(n) == 0 ? 21.816616 : tof ? 1250.0 : 0.0;
  for (int t = 0; t <= 90; ++t)
    for (int p = 0; p <= 360; ++p) {
      const Direction d = direction(J, q, t, p);
      const Refl_Broadening b = broadening(J, v, d.h);
      // S is a squared width that xi divides: its root times xi goes to the Lorentzian part, the
      // rest to the Gaussian part, where squares are added. S = 0.04 and xi = 0.25 without
      // isotropic terms give hl = 0.05 and, for g = 1, hg = 0.15. The absolute values keep the
      // roots real if S turns negative.
      const double dst2 = b.S;
      const double hl = std::sqrt(std::fabs(dst2)) * xi + l_iso;
      const double hg = g * std::sqrt(std::fabs(dst2 * (1.0 - xi) * (1.0 - xi) + g_iso));
      double s_dst2 = 0.0;
      if (dst2 > 0.0) {
        for (int i = 0; i < 15; ++i) s_dst2 += std::pow(b.dS[static_cast<std::size_t>(i)] * v.sigma(Slot_Str1 + i), 2);
        // From here on this is the variance of sqrt(S), not of S: a deviation of 0.004 on S = 0.04
        // gives 0.0001, that is 0.01 on the root 0.2. It stays 0 when S is not positive.
        s_dst2 /= 4.0 * dst2;
      }
      const double s_hg =
          hg > 0.0 ? (g / 2.0) *
                         std::sqrt((4.0 * dst2 * dst2 * s_xi * s_xi + s_dst2 * (1.0 - xi) * (1.0 - xi)) * (1.0 - xi) * (1.0 - xi) +
                                   s_g * s_g) /
                         hg
                   : 0.0;
      // Propagation through hl = sqrt(S) xi + l_iso, one term each for xi, l_iso and sqrt(S).
      const double s_hl = std::sqrt(std::fabs(dst2) * s_xi * s_xi + s_l * s_l + s_dst2 * xi * xi);
      double H, eta, s_H, s_eta;
      tch_with_sigma(hg, hl, s_hg, s_hl, H, eta, s_H, s_eta);
      const double Q = eta / Pi + (1.0 - eta) / 2.1289341;
      double strain = 0.0, sigma = 0.0;
      if (Q != 0.0 && Fs != 0.0) {
        strain = H * Fs / Q;
        sigma = std::sqrt(std::pow(Fs / Q, 2) * s_H * s_H + std::pow(Eta_Weight * H * Fs / (Q * Q), 2) * s_eta * s_eta);
      }
      write_direction(unit, t, p, strain, sigma, d);
      table(t, p) = strain;
    }
  Close_Result_File(J, unit);
  finish(J, table, "strain", stem, q);
}

void Write_Size_Strain_Bin(job::Refinement_Job& J, const ksx::Array<double, 2>& table, const std::string& kind, const std::string& stem,
                           int q) {
  // The file is a plain stream of bytes without separators, so the order and width of each item
  // are the format: adding, dropping or resizing one shifts all that follows.
  const int unit = Open_Own_Result_File(J, stem + ".bin", 0, file_units::Access::Stream);
  auto text = [unit](const std::string& s, std::size_t n) {
    const std::string f = fixfmt::pad(s, n);
    file_units::write_bytes(unit, f.data(), f.size());
  };
  auto f32 = [unit](std::initializer_list<double> v) {
    for (double x : v) file_units::write_f32(unit, static_cast<float>(x));
  };
  auto i32 = [unit](std::initializer_list<int> v) {
    for (int x : v) file_units::write_i32(unit, x);
  };
  text(kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram", 80);
  text("04.06", 5);
  // The map is drawn in this cube whatever the cell of the phase; only the space group written
  // next comes from the phase.
  KSX_Crystal_Metrics::Cell_Type cell;
  // A fixed cube: it cannot fail.
  KSX_Crystal_Metrics::set_crystal_cell({5.0, 5.0, 5.0}, {90.0, 90.0, 90.0}, cell, std::string("A"));
  KSX_Crystal_Metrics::write_bin_crystal_cell(cell, unit);
  KSX_Crystallographic_Symmetry::write_bin_spacegroup(J.Control.Phase_Space_Groups(q), unit);
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  KSX_Atoms::Init_Atom_List(1, atoms);
  if (!atoms.Atom.empty()) {
    atoms.Atom[0].Label = "Fedum";
    atoms.Atom[0].Chem_Symbol = "Fe";
    atoms.Atom[0].Species = "Fe";
  }
  KSX_Atoms::Save_Bin_Atom_List(atoms, unit);
  for (int i = 0; i < 4; ++i) text("", 150);
  for (int i = 0; i < 9; ++i) i32({0});
  i32({0});
  f32({2.0, 2.0, 0.0});
  f32({0.0, 0.0});
  i32({1});
  f32({0.0, 1.0, 2.0});
  i32({0});
  // The 61 points per axis, the steps of 1/60 in the next line and the loops below belong together
  // and must change together.
  i32({61, 61, 61});
  f32({0.0, 5.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0});
  f32({5.0, 0.0});
  // The third axis runs fastest. Index 31 is the origin, and indices 1 and 61 are -1 and +1.
  for (int ix = 1; ix <= 61; ++ix)
    for (int iy = 1; iy <= 61; ++iy)
      for (int iz = 1; iz <= 61; ++iz) {
        const std::array<double, 3> x = {-1.0 + (ix - 1) * 2.0 / 60.0, -1.0 + (iy - 1) * 2.0 / 60.0,
                                         -1.0 + (iz - 1) * 2.0 / 60.0};
        double r = 0.0, theta = 0.0, phi = 0.0;
        KSX_Math_3D::get_spheric_coord_dp(x, r, theta, phi, std::string("D"));
        // The table holds the upper hemisphere; a direction below it has the value of its
        // opposite direction (the broadening of h and -h is the same). Its mirror image
        // through the xy plane (180 - theta alone) would draw another direction's value in
        // every cell without a mirror normal to z.
        if (theta > 90.0) {
          // A point at theta = 120, phi = 30 reads the entry for 60, 210.
          theta = 180.0 - theta;
          phi += 180.0;
        }
        if (phi < 0.0) phi += 360.0;
        // Azimuths from 360 up to 360.5 are left alone because they round to 360, which the table
        // has; 480 becomes 120.
        if (phi >= 360.5) phi -= 360.0;
        const int t = std::clamp(static_cast<int>(std::lround(theta)), 0, 90);
        const int p = std::clamp(static_cast<int>(std::lround(phi)), 0, 360);
        // 5 marks a point inside the surface or on it, 0 one outside. Corners, at r = 1.73, are
        // outside, and an all-zero table marks just the centre.
        file_units::write_f32(unit, r <= table(t, p) ? 5.0f : 0.0f);
      }
  Close_Result_File(J, unit);
}

}  // namespace tavrel
