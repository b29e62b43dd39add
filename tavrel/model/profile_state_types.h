// What the profile routines of the points keep from one call to the next: the derivative rows
// of the overlap slots, the parameter classes, the constants of each reflection in a pass, the
// summed normal-equation terms and the ring of per-point sums of a pass, the values of the
// axial-divergence quadrature and the geometry of its last peak, and the values of the
// time-of-flight and energy-dispersive passes. Kept in the refinement job
// (tavrel/job/profile_state.h).
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "refine_support/ksx_powderprofiles_finger.h"

namespace tavrel {

// The inner derivatives of the reflection in overlap slot s, as the non-zero entries of its
// DERSTO row, contiguous for the point loop.
struct Ring_Row {
  std::vector<int> index;
  std::vector<double> value;
  // The same entries split by their class in the class table of the reflection's phase: those
  // of the intensity class (factor 1) and the others with their class; built on first use for
  // a class table (split_version 0: not built).
  std::vector<int> plain_index, other_index;
  std::vector<double> plain_value, other_value;
  std::vector<unsigned char> other_class;
  std::vector<std::size_t> plain_runs;  // starts of the runs of consecutive plain_index, and the end
  unsigned split_version = 0;
  int split_phase = 0, split_pattern = 0;
};

// Non-zero entries of one time-of-flight or energy-dispersive reflection's derivative row
// (parameter numbers, values, classes).
struct Tof_Ed_Row {
  std::vector<int> index;
  std::vector<double> value;
  std::vector<unsigned char> cls;
  // Factors of the class TE_Mixed beside the position's: for energy, those of HG^2, HL and eta;
  // for time of flight, those of alpha and beta (per unit of the position entry).
  std::array<double, 3> mixed{};
};

namespace profile_cw {

// The class of every refined parameter of one phase in one pattern.
struct Class_Table {
  bool valid = false;
  std::vector<unsigned char> cls;
};

// Trigonometric terms of the position correction of the reflection in each overlap slot, kept
// while the slot holds the same reflection at the same angle.
struct Slot_Angles {
  int k = -1, n = -1, shift = -1;
  double two_theta = 0.0, sin_2theta = 0.0, sycos = 0.0;
};

// The normal-equation terms of the points of a pass are summed into a compact copy of the
// elements that the points reach, as long as consecutive points have the same non-zero
// derivatives (the same reflections and background terms in reach): the copy is read from RJAC
// and VX a few points into such a run and written back when it ends or the pass closes.
// Each element still takes one addition per point in the point order, so the sums are those of
// adding to RJAC directly; the copy's columns are short and contiguous.
struct Normal_Block {
  bool open = false;
  double* rjac = nullptr;
  std::ptrdiff_t ld = 0;
  double* vx = nullptr;
  std::vector<int> nz;    // the parameter numbers
  // The upper triangle by columns: c[off[b] + a] is RJAC(nz[a], nz[b]), a <= b; each column's
  // length b + 1 is rounded up to a multiple of eight, so that four points' terms go eight
  // elements at a time without a remainder (the rest of a column is never written back).
  std::vector<double> c;
  std::vector<std::size_t> off;
  std::vector<double> v;  // v[b] is VX(nz[b]), padded like a column
  std::vector<double> g;  // the four points' derivatives times their weights, padded like v
  std::vector<int> last_nz;  // the numbers of the last point added directly
  std::size_t last_count = 0;  // the points in a row with those numbers
  // Per parameter number j (from 1, at j - 1): all bits set when j is one of nz, else 0.
  std::vector<long long> mask;
  // Up to three points held back to be added together with the next (derivatives padded with
  // zeros like v, weight, residual).
  int pending = 0;
  std::vector<double> pend_dz[3];
  double pend_ww[3] = {0.0, 0.0, 0.0}, pend_r[3] = {0.0, 0.0, 0.0};
  // In the single-precision modes the products of every four points go to a triangle of
  // floats laid out like c, added to c every few fours and when the block closes; dzf holds
  // the four points' derivatives as floats, each padded with zeros to a multiple of eight.
  bool sp = false;
  std::vector<float> cf, dzf;
  int quads = 0;
};

// What the fast structure-factor kernel gave a reflection of the first wavelength in a pass:
// its twin of the second wavelength (the same phase and indices, hence the same (sin theta /
// lambda)^2) takes the same values (the ring's keys, the packed codes, are kept apart).
struct Twin_Factor {
  int pattern = 0;
  unsigned pass = 0;
  double I = 0.0, asfa = 0.0, bsfa = 0.0, fhasen = 0.0;
  std::vector<int> num;      // the derivative numbers the kernel added to
  std::vector<double> add;   // and what it added
};

// The profile of codes 7 and 12 (with axial divergence or, beyond AsyLim, without) of each
// reflection at the points of its window, with the derivatives. With the axial divergence they
// are kept from pass to pass while the reflection's values stay the same; without it, while the
// points are in the window. The quadrature of the library keeps the geometry of the last
// reflection it was given, so points taken reflection by reflection spare its recomputation at
// every point, and a window is taken several points at a time; the values are those of the same
// calls. Kept by pattern and reflection, not by overlap slot: the many
// reflections that share a slot would push each other out at every pass.
struct Axial_Values {
  double value, d2theta, dfwhm, deta, dsl, ddl;
};
struct Axial_Refl {
  int k = -1, n = -1, code = -1, first = 0;
  // Points first to direct_end - 1 are taken without keeping them, a few at a time through
  // Profile_State::axial_chunks: the window did not fit in the bound of what is kept.
  int direct_end = 0;
  unsigned long taken = 0;  // which taking of the values these are (Profile_State::axial_taken)
  bool asym = false, hps = false;
  double eta = 0.0, H = 0.0, sl = 0.0, dl = 0.0, peak = 0.0;
  std::vector<double> x;
  std::vector<Axial_Values> v;
};

// Constants of the reflection in an overlap slot that do not depend on the point: read or
// derived from the reflection's values and the parameters once per reflection and profile pass
// (outside a pass, again at every point), with the same operations as at the point.
struct Refl_Consts {
  int k = -1, n = -1;
  unsigned pass = 0, stamp = 0;
  bool skip = true;
  int ph = 0, code = 0;
  bool asym = false, sol = false, size7 = false, disp_low = false;
  double Hk = 0.0, tk = 0.0, eta = 0.0, eta_r = 0.0, peak_eta = 0.0, P = 0.0, W2 = 0.0;
  double SL = 0.0, DL = 0.0, HR = 0.0, norm11 = 0.0, tanth = 0.0, t2 = 0.0;
  double tri_shift = 0.0, tri_y = 0.0, tri_x = 0.0;
  double L = 0.0, scale = 0.0, ffc = 0.0;
  double asy1 = 0.0, asy2 = 0.0, asy3 = 0.0, asy4 = 0.0, xi = 0.0, hss = 0.0;
  // The pseudo-Voigt (code 5) at a point: 1/H; the weights of the Gaussian and the Lorentzian
  // in the value (g_val, l_val) and in -d/d(x^2) of it (g_der, l_der); L Scale; the asymmetry
  // sum A = Fa a_fa + Fb a_fb.
  double inv_H = 0.0, g_val = 0.0, l_val = 0.0, g_der = 0.0, l_der = 0.0, LS = 0.0;
  double a_fa = 0.0, a_fb = 0.0;
  // TCH pseudo-Voigt (code 7): the Gaussian and Lorentzian widths and the slopes of H and eta
  // with respect to them (those of TCH_PV_Derivs, the same at every point).
  double HG = 0.0, HL = 0.0, dH_dHG = 0.0, dH_dHL = 0.0, de_dHG = 0.0, de_dHL = 0.0;
  int sp_num[3] = {0, 0, 0};   // a special reflection's own parameter numbers
  int vec_num[3] = {0, 0, 0};  // a satellite's propagation-vector parameter numbers
  bool special = false, satellite = false;
  const std::vector<unsigned char>* cls = nullptr;  // the class table of the phase
};

// The pseudo-Voigt (code 5) pass by reflections, and in the single-precision modes that of the
// TCH pseudo-Voigt with axial divergence (code 7): inside a profile pass, each reflection is taken
// once, when the first point that it may reach comes, over all the points of its window: its
// profile values and class factors at those points, then its Bragg term and its derivative row
// times them added to a ring of per-point sums, one contiguous run of points for each entry of
// the row. A point then reads its Bragg sum and its derivatives from the ring. The reflections
// are taken in their order, so that every sum takes its terms in the order of the point loop
// (the same operations, the same values). Any other case (another shape, a special reflection
// or a satellite, a row stored again during the pass, points out of order) leaves the rest of
// the pass to the point-by-point path.
struct Window_Pass {
  bool on = false;
  int n = 0, np = 0;
  int last_point = 0;  // the last point taken from the ring
  int done = 0;        // the reflections added to the ring (1..done)
  std::size_t R = 0;   // ring length (a power of two), columns by point number modulo R
  // The distance between rows: R and one cache line, so that the rows of one column do not
  // all fall in the same few sets of the cache.
  std::size_t RS = 0;
  std::vector<double> D;  // (np + 1) rows of RS: row 0 the Bragg sum, row j the derivative j
  // In the fast calculation modes (Single_Precision_Mode) the sums are held in single
  // precision, in Df of the same layout, and D stays empty.
  bool sp = false;
  std::vector<float> Df;
  std::vector<int> tag;   // the point whose sums a column holds (0: none, the column is zero)
  // Per overlap slot, the reflection added from it (0: none) and the last point of its window.
  std::vector<int> slot_k, slot_end;
  // Counts the changes of slot_k; the overlap range of the last point whose slots were found
  // to hold its reflections (and the slot of its last one), at that count (a later point of
  // the same range and count holds them too).
  unsigned slot_changes = 0, held_changes = 0;
  int held_k1 = 0, held_k2 = 0, held_s2 = 0;
  // The overlap range of each point (1..NPTS) from KR: first and last reflection, and for a
  // point without reflections a first above every number.
  std::vector<int> kf, kl;
  // Scratch of one reflection's window: included points, value, class factors.
  std::vector<unsigned char> inc;
  std::vector<double> dl, z, x2, ga, ea, V, width2, pos, cell, asa, asb, eta_f, ones, zeros;
  // The same in single precision, for Df.
  std::vector<float> f_V, f_width2, f_pos, f_cell, f_asa, f_asb, f_eta, f_ones, f_zeros;
  // The TCH pseudo-Voigt (code 7) in single precision: its Lorentzian, strain, S_L and D_L
  // class factors, and the profile values and slopes of the window (six rows of doubles).
  std::vector<float> f_lor, f_strain, f_lorstr, f_px, f_sl, f_dl;
  std::vector<double> tch;
  // For the window width W2 (the squared Wdt) of the last reflection: log2(1 + 4 W2) of the
  // cuts of negligible Gaussian terms, and the cut of the unit Gaussian against the unit
  // Lorentzian, which depends on it alone.
  double cut_W2 = -1.0, cut_lg_lz = 0.0, cut_unit = 0.0;
};

}  // namespace profile_cw

}  // namespace tavrel
