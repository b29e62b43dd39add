// KSX_PowderProfiles_Finger: pseudo-Voigt peak of a constant-wavelength powder pattern broadened
// by axial divergence. The symmetric pseudo-Voigt is averaged, by Gauss-Legendre quadrature, over
// the angles 2phi at which the cone of a reflection meets the detector, with the geometric
// weight of each angle. The asymmetry is set by two ratios to the diffractometer radius: S_L
// (sample half-height) and D_L (detector half-height).
//
// Angles and widths are in degrees of 2theta except where a routine says radians.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace KSX_PowderProfiles_Finger {

// Quadrature orders N, and the start of each order's block in the tables (the sum of N/2 over
// the lower orders). Block i (from 1) holds entries gl_offsets(i) + 1 .. gl_offsets(i) + N_i/2,
// that is gl_abscissae[gl_offsets[i-1]] .. gl_abscissae[gl_offsets[i-1] + N_i/2 - 1].
inline constexpr std::array<int, 14> gl_orders = {6,   10,  20,  40,  60,  80,  100,
                                                  150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int, 14> gl_offsets = {0,   3,   8,   18,  38,  68,  108,
                                                   158, 233, 333, 483, 683, 983, 1383};
// For each order in turn, its N/2 positive Gauss-Legendre abscissae on [-1, 1] in increasing
// order and their weights (constants: the roots found by Newton's method on the Legendre
// recurrence, written out exactly, so that no run pays for finding them again).
extern const std::array<double, 1883> gl_abscissae;
extern const std::array<double, 1883> gl_weights;

// False at start; init_prof_val makes the quadrature tables ready for the asymmetric profiles
// and sets it. The caller tests it and calls init_prof_val only while it is false.
inline bool tables_ready = false;
void init_prof_val();

// Normalised Gaussian of FWHM gamma at x - x0 (0, with zero derivatives, beyond 6 FWHM).
void gaussian(double x, double x0, double gamma, double& dgdt, double& dgdg, double& g);
// Normalised Lorentzian of FWHM gamma at x - x0.
void lorentzian(double x, double x0, double gamma, double& dldt, double& dldg, double& l);
// Pseudo-Voigt (1 - eta) G + eta L with its derivatives with respect to x0, gamma and eta.
void psvoigtian(double x, double x0, double eta, double gamma, double& dprdt, double& dprdg,
                double& dprde, double& p);

// Closed-form integrals of the weight function (angles in radians): dfunc_int of the angle
// 2phi for the peak position 2theta0, and extra_int of the angle phi.
double dfunc_int(double twopsi, double twoth0);
double extra_int(double psi);

// Geometry of the last peak that a caller computed with asymmetry, keyed by its position, the
// two ratios and how they are read (S_L and D_L, or their sum and difference). The caller holds
// one record for its sequence of peaks and passes it to every prof_val call; prof_val rebuilds
// it when the key changes by more than 1e-6.
struct Finger_Geometry_Type {
  // One part of the range of angles delta reached by the cone, with its own Gauss-Legendre
  // rule. The weight has a kink at the inflection angle, so that a single rule across it would
  // give slopes that jump each time one of its points passes the kink; and it grows as one over
  // the square root of the distance to the peak, so the rule runs in v = sqrt|2theta0 - delta|,
  // in which the integrand is smooth. The ends move with S_L, D_L and the peak position.
  struct piece {
    bool flat = false;  // beyond the inflection angle (weight 2 min(S_L, D_L) F / |k|)
    double far = 0.0;   // v at the end away from the peak
    double near = 0.0;  // v at the end towards the peak
    // Slopes of the ends with respect to S_L, D_L and the peak position.
    double far_ds = 0.0, far_dd = 0.0, far_dt = 0.0;
    double near_ds = 0.0, near_dd = 0.0, near_dt = 0.0;
    int half = 0;    // N/2 of its rule
    int offset = 0;  // start of the rule's block in the tables
  };
  // A point of the quadrature: the angle delta, its weight omega (rule weight times the weight
  // function), and their slopes with respect to 2theta0, S_L and D_L.
  struct node {
    double delta = 0.0;
    double delta_t = 0.0, delta_s = 0.0, delta_d = 0.0;
    double omega = 0.0;
    double omega_t = 0.0, omega_s = 0.0, omega_d = 0.0;
  };

  bool valid = false;
  double twoth0 = 0.0;
  double asym1 = 0.0;
  double asym2 = 0.0;
  bool use_hps = false;
  double c0 = 0.0;         // cos 2theta0
  double s0 = 0.0;         // sin 2theta0
  double dc0 = 0.0;        // its slope with respect to 2theta0 (degrees)
  double sl = 0.0;         // S_L
  double dl = 0.0;         // D_L
  double a = 0.0;          // S_L + D_L
  double side = 1.0;       // +1 when the cone reaches below the peak (below 90 degrees), else -1
  bool one_ratio = false;  // S_L or D_L is 0 (the other not): the limit of the weight
  int pieces = 0;          // 0 where the range is empty (at 90 degrees)
  std::array<piece, 2> part;
  std::vector<node> nodes;
  // Sums of the weights and of their slopes with respect to 2theta0, S_L and D_L.
  double sum_w = 0.0, sum_wt = 0.0, sum_ws = 0.0, sum_wd = 0.0;
  // The nodes in single precision for prof_val_sp, eight to a block (each field of the block's
  // nodes side by side, delta taken from 2theta0); built by its first call after the nodes.
  std::vector<float> sp_nodes;
  bool sp_ready = false;
};

// Peak value at twoth for the peak at twoth0, with the derivatives with respect to twoth0,
// gamma, eta, asym1 and asym2. Without use_asym it is the pseudo-Voigt at twoth - twoth0. With
// use_hps off, asym1 = S_L and asym2 = D_L; with it on, asym1 = S_L + D_L, asym2 = D_L - S_L,
// and the derivatives are with respect to these two.
// The geometry of the peak is taken from saved, or built there when saved holds another peak.
void prof_val(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
              double twoth, double twoth0, double& dprdt, double& dprdg, double& dprde,
              double& dprds, double& dprdd, double& profval, bool use_asym, bool use_hps);
// prof_val with the quadrature over the cone taken in single precision, eight nodes at a time:
// the same geometry, values and derivatives to single precision. Without the asymmetry, and
// where the cone has no range, it is the pseudo-Voigt with its Gaussian's exponential in single
// precision.
void prof_val_sp(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                 double twoth, double twoth0, double& dprdt, double& dprdg, double& dprde,
                 double& dprds, double& dprdd, double& profval, bool use_asym, bool use_hps);

// Where prof_val_points writes the derivatives of each point (arrays of its m points).
struct Finger_Slopes {
  double* dt;  // with respect to twoth0
  double* dg;  // gamma
  double* de;  // eta
  double* ds;  // asym1
  double* dd;  // asym2
};
// prof_val at the m points twoth[0 .. m-1] of one peak: profval[q] and, when slopes is given,
// the derivatives, with the same bits as m calls of prof_val in turn, and the same geometry left
// in saved. Without the asymmetry (or where the cone has no range) the pseudo-Voigt is taken
// several points at a time.
void prof_val_points(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                     const double* twoth, std::size_t m, double twoth0, double* profval, const Finger_Slopes* slopes,
                     bool use_asym, bool use_hps);
// prof_val_sp at the m points of one peak: the values and slopes of prof_val to single
// precision (the pseudo-Voigt without the quadrature eight points at a time), the same geometry
// left in saved.
void prof_val_points_sp(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                        const double* twoth, std::size_t m, double twoth0, double* profval,
                        const Finger_Slopes* slopes, bool use_asym, bool use_hps);

}  // namespace KSX_PowderProfiles_Finger
