// Cost of a trial configuration of the annealing: the intensities of the phase's reflections
// from the kernel its structure type selects, compared with integrated intensities (groups of
// reflections closed by an observed one) or with the points of a stored profile.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/search/global_search.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/rigid_bodies.h"

namespace tavrel {

namespace {

// The 24 scale slots of integrated data.
constexpr std::array<int, 24> Scale_Slots = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// Magnetic intensity of reflection r: the kernel the phase's flags choose, summed over the
// domains of its set or mixed by chirality. fundamental: the magnetic part of a reflection
// without propagation vector of a |Jbt| = 10 phase (no chirality terms, Hel not consulted).
double magnetic_intensity(job::Refinement_Job& J, int p, int r_hi, int r, int ph, int nsym, int nat, int offset, int cen,
                          const std::array<double, 3>& h, double s2, char& mode, bool fundamental) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  auto K = [&](bool conj, const Magnetic_Domain_Arg* dom) {
    double v = 0.0;
    if (!fundamental && f.Hel == 2)
      Calc_SF_Magnetic_Complex(J, p, r, ph, nsym, nat, offset, cen, h, s2, v, conj, dom);
    else if (f.Isy == -2)
      Calc_SF_Magnetic_Basis_Pol(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, v, conj, dom);
    else
      Calc_SF_Magnetic_Pol(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, v, conj, dom);
    return v;
  };
  Magnetic_Domain_Set* set = code_places::domain_set(J, ph);
  if (set) {
    if (set->Twin) mode = 'T';
    const int nd = code_places::domain_count(*set);
    double M = 0.0;
    for (int d = 1; d <= nd; ++d) {
      Magnetic_Domain_Arg arg;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          arg.P[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = set->Rotation(i + 1, j + 1, d);
      if (set->Translated)
        arg.shift = std::array<double, 3>{set->Translation(1, d), set->Translation(2, d), set->Translation(3, d)};
      arg.mode = mode;
      M += set->Population(1, d) * K(false, &arg);
      // The set's chirality is the reader's logical; true (held as -1, an odd value) gives each
      // domain a partner evaluated with the opposite chirality.
      if (!fundamental && set->Chiral) M += set->Population(2, d) * K(true, &arg);
    }
    return M;
  }
  if (!fundamental && J.Reader.Chiral_Flag(ph) != 0) {
    const double x = J.Control.Phase_Pattern_Params.Value(ph, 39, p);
    return (1.0 - x) * K(false, nullptr) + x * K(true, nullptr);
  }
  return K(false, nullptr);
}

double& magnetic_store(job::Refinement_Job& J, int r, int p) { return J.Arrays.BK(J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + r, p); }

}  // namespace

void Calc_SA_Cost(job::Refinement_Job& J, int pattern, int phase, int offset, int r_hi, int r_lo, double sum_obs, double& cost,
                  const char* mode_text) {
  const int p = pattern, ph = phase;
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int nsym = f.Nsym, nat = f.Nat, cen = f.Cen;
  char mode = 'N';
  Clear_Int_Mode_Positions(J, ph);
  Clear_Moments_Ready(J, ph);
  const bool store_mag = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + r_lo >= 1;
  for (int r = r_hi; r >= r_lo; --r) {
    int fph = 0, w = 0;
    std::array<int, 3> hi{};
    Unpack_Reflection(J.Arrays.IREFS(r, p), fph, w, hi[0], hi[1], hi[2]);
    std::array<double, 3> h = {double(hi[0]), double(hi[1]), double(hi[2])};
    const int n = J.Arrays.IHKL(r, p);
    if (n > 0 && n <= Max_Prop_Vectors)
      for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, n, ph);
    const double s2 = J.Arrays.REFS(r, 4, p) * J.Arrays.REFS(r, 4, p);
    double I = 0.0;
    switch (f.Jbt) {
      case Jbt_Crystal_Structure: Calc_SF_Int_Nuclear(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, I); break;
      case Jbt_Rigid_Body: Calc_SF_Rigid_Int(J, p, r, ph, nsym, nat, offset, cen, h, s2, I); break;
      case Jbt_Magnetic:
      case -Jbt_Magnetic:
        I = magnetic_intensity(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, mode, false);
        if (store_mag) magnetic_store(J, r, p) = I;
        break;
      case Jbt_Magnetic_User_Model:
      case -Jbt_Magnetic_User_Model:
        Calc_SF_Magnetic_J5(J, p, r, ph, nsym, nat, offset, cen, hi, h, s2, I);
        if (store_mag) magnetic_store(J, r, p) = I;
        break;
      case Jbt_Symmetry_Modes:
      case -Jbt_Symmetry_Modes: Calc_SF_Int_Modes(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, I); break;
      case Jbt_Crystal_Magnetic:
      case -Jbt_Crystal_Magnetic:
        if (J.Reflections.Int_Stats(ph, p).Itypdata == 2) {  // itypd of the phase in the pattern
          Calc_SF_Multipole(J, p, r, ph, nsym, nat, offset, cen, h, s2, I);
        } else if (n != 0) {
          I = magnetic_intensity(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, mode, false);
          if (store_mag) magnetic_store(J, r, p) = I;
        } else {
          Calc_SF_Int_Nuclear(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, I);
          if ((f.MagMat > 0 && f.Nvk == 0) || J.Reader.Mag_Symmetry_Below(ph) != 0) {
            const double M0 = magnetic_intensity(J, p, r_hi, r, ph, nsym, nat, offset, cen, h, s2, mode, true);
            if (store_mag) magnetic_store(J, r, p) = M0;
            I += M0;
          }
        }
        break;
      default: I = 0.0;  // no kernel for this structure type: the phase contributes nothing
    }
    J.Arrays.FF(r, p) = I;
  }

  const bool plot = mode_text && std::strcmp(mode_text, "plot") == 0;
  const bool chi2 = J.Reader.Accept_Negative;
  const auto& wg = J.Arrays.WGHT(p).Coeff;  // w2..w7
  if (J.Control.Ipr(p) == -1 || J.Control.Ipr(p) == -2) {
    // Profile points: y_c = S sum P(n - l) FF(r0 + l).
    double S = J.Control.Phase_Pattern_Params.Value(ph, 1, p);
    auto yc_of = [&](const Spr_Point& pt) {
      double y = 0.0;
      const int n = pt.N_Contrib, r0 = pt.Last_From_End;
      for (int l = 0; l < n; ++l) {
        const int r = r0 + l;
        if (r >= 1 && r <= J.Arrays.FF.extent(1)) y += pt.Contrib[static_cast<std::size_t>(n - 1 - l)] * J.Arrays.FF(r, p);
      }
      return S * y;
    };
    if (J.Control.Nscalef != 0) {
      double sc = 0.0;
      for (const Spr_Point& pt : J.Reader.Spr_Points) sc += yc_of(pt);
      if (sc != 0.0) {
        S *= J.Reader.Spr_Sum_Yobs / sc;
        J.Control.Phase_Pattern_Params.Value(ph, 1, p) = S;
      }
    }
    double num = 0.0;
    for (Spr_Point& pt : J.Reader.Spr_Points) {
      pt.Ycal = yc_of(pt);
      const double d = pt.Yobs - pt.Ycal;
      if (!chi2) {
        num += std::abs(d);
      } else {
        double wv = pt.Var;
        if (J.Control.Iwg(p) == 1) wv = J.Reader.Spr_Mean_Var;
        else if (J.Control.Iwg(p) == 2) wv = 0.04 * std::pow((pt.Yobs + 2.0 * pt.Ycal) / 3.0, 2) + pt.Var;
        else if (J.Control.Iwg(p) == 3) {
          const double P = wg[5] * pt.Yobs + (1.0 - wg[5]) * pt.Ycal;
          wv = (wg[0] * P) * (wg[0] * P) + pt.Var + wg[3] + wg[1] * P;
        }
        // A point with a zero or negative variance is dropped: it would divide by zero or add a
        // negative term that lowers the cost.
        num += wv > 0.0 ? d * d / wv : 0.0;
      }
    }
    const int np = static_cast<int>(J.Reader.Spr_Points.size());
    if (!chi2) cost = J.Reader.Spr_Sum_Yobs != 0.0 ? 100.0 * num / J.Reader.Spr_Sum_Yobs : 0.0;
    // Without degrees of freedom the sum is not divided: a zero divisor would give no number and
    // a negative one a negative cost, which the search would take for the best.
    else cost = np - J.Control.Nre > 0 ? num / (np - J.Control.Nre) : num;
    if (plot) {
      for (int i = 1; i <= std::min(np, J.Arrays.Y.extent(1)); ++i) {
        const Spr_Point& pt = J.Reader.Spr_Points[static_cast<std::size_t>(i - 1)];
        J.Arrays.Y(i, p) = pt.Yobs;
        J.Arrays.YC(i, p) = pt.Ycal;
        J.Arrays.TXV(i, p) = pt.X;
      }
      J.Control.NPTS(p) = std::min(np, J.Arrays.Y.extent(1));
    }
    return;
  }

  auto scale_of = [&](int r) {
    const int d = std::abs(J.Arrays.ICOD(r, p));
    return d >= 1 && d <= 24 ? J.Control.Phase_Pattern_Params.Value(ph, Scale_Slots[static_cast<std::size_t>(d - 1)], p) : 0.0;
  };
  if (J.Control.Nscalef != 0) {
    double sc = 0.0;
    for (int r = r_hi; r >= r_lo; --r)
      if (J.Arrays.ICOD(r, p) != 0) sc += scale_of(r) * J.Arrays.CORR(r, p) * J.Arrays.FF(r, p);
    // A block whose calculated sum is zero leaves the scales as they are.
    if (sc != 0.0)
      for (int s : Scale_Slots) J.Control.Phase_Pattern_Params.Value(ph, s, p) *= sum_obs / sc;
  }
  double Ic = 0.0, num = 0.0;
  int j = 0;
  const Integrated_Stats_Type& st = J.Reflections.Int_Stats(ph, p);
  for (int r = r_hi; r >= r_lo; --r) {
    if (J.Arrays.ICOD(r, p) == 0) continue;
    Ic += scale_of(r) * J.Arrays.CORR(r, p) * J.Arrays.FF(r, p);
    if (J.Arrays.FOBS(r, p) < 0.0) continue;
    const double Io = J.Arrays.FOBS(r, p), sg = J.Arrays.SIGM(r, p);
    if (!chi2) {
      num += std::abs(Io - Ic);
    } else {
      double wv = sg * sg, q = 1.0;
      const double s = J.Arrays.REFS(r, 4, p);
      switch (J.Control.Iwg(p)) {
        case 1: wv = st.MeanVariance; break;
        case 2: wv = sg * sg + 0.04 * std::pow((Io + 2.0 * Ic) / 3.0, 2); break;
        case 3: {
          const double P = wg[5] * Io + (1.0 - wg[5]) * Ic;
          wv = wg[4] * s + wg[3] + (wg[0] * P) * (wg[0] * P) + wg[1] * P + sg * sg;
          if (wg[2] < -0.0001) q = 1.0 - std::exp(wg[2] * s * s);
          else if (wg[2] > 0.0001) q = std::exp(wg[2] * s * s);
          break;
        }
        default: break;
      }
      // A reflection with a zero or negative variance is dropped: it would divide by zero or add a
      // negative term that lowers the cost.
      num += wv > 0.0 ? q * (Io - Ic) * (Io - Ic) / wv : 0.0;
    }
    if (plot && j < J.Arrays.Y.extent(1)) {
      ++j;
      J.Arrays.Y(j, p) = Io;
      J.Arrays.YC(j, p) = Ic;
      J.Arrays.TXV(j, p) = J.Arrays.REFS(r, 4, p);
    }
    Ic = 0.0;
  }
  if (plot) J.Control.NPTS(p) = j;
  if (!chi2) {
    cost = sum_obs != 0.0 ? 100.0 * num / sum_obs : 0.0;
  } else {
    // Not divided without degrees of freedom, as in the profile rule.
    const int dof = st.Nobs - J.Setup.Refined_Atom_Params(ph);
    cost = dof > 0 ? num / dof : num;
  }
}

}  // namespace tavrel
