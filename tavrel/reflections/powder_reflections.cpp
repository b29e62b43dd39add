// Powder reflection generation.
#include "tavrel/reflections/powder_reflections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/microstructure.h"
#include "tavrel/reflections/peak_widths.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/reflections/reflections_detail.h"
#include "tavrel/reflections/reflection_sort.h"
#include "tavrel/resolution/instrument_profile.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/model/scattering_tables_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

namespace {

namespace RU = KSX_Reflections_Utilities;
namespace CS = KSX_Crystallographic_Symmetry;
using V3 = std::array<double, 3>;

constexpr double Rad_To_Deg = 180.0 / M_PI;
constexpr double Two_Theta_Factor = 114.59155;  // 360 / pi
// Pattern slots of the time-of-flight terms.
constexpr int Slot_Dtt1 = 2, Slot_Dtt2 = 3, Slot_Zerot = 4, Slot_Dtt1t = 5, Slot_Dtt2t = 6,
              Slot_Xcross = 7, Slot_Width = 8;
// Phase slots of the time-of-flight profile and of the second-half widths.
constexpr int Slot_Sig2 = 3, Slot_Sig1 = 4, Slot_Sig0 = 5, Slot_LorStr = 33, Slot_Gam2 = 46,
              Slot_Gam1 = 47, Slot_Gam0 = 48, Slot_LStr = 49, Slot_Alph0 = 14, Slot_Alph1 = 36,
              Slot_Beta0 = 35, Slot_Beta1 = 37, Slot_Alph0t = 60, Slot_Beta0t = 61,
              Slot_Alph1t = 62, Slot_Beta1t = 63, Slot_Ur = 46, Slot_Vr = 47, Slot_Wr = 48;

void listing(const std::string& s) { file_units::write_line(Listing_Unit, s); }

double erfcc(double x) {
  const double z = std::abs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double r =
      t * std::exp(-z * z - 1.26551223 +
                   t * (1.00002368 + t * (0.37409196 + t * (0.09678418 + t * (-0.18628806 +
                   t * (0.27886807 + t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 +
                   t * 0.17087277)))))))));
  return x >= 0.0 ? r : 2.0 - r;
}

// The Laue-class part of the symbol a magnetic phase generates with, from its own group. The
// table's cubic entry is " m -3 m" (written " m - 3 m" it is no symbol and gave an empty group).
// The class -3m has two settings on hexagonal axes, and a bare " -3 m" is a symbol only with the
// R lattice: the phase's own setting is taken (" -3 m 1" or " -3 1 m"), R keeps " -3 m".
std::string laue_suffix(const CS::SpaceGroup_Type& own) {
  const std::string l = fixfmt::trimmed(own.Laue);
  if (l == "-3m" || l == "-3m1" || l == "-31m") {
    if (fixfmt::trimmed(own.Lattice_Letter) == "R") return " -3 m";
    const std::string pg = fixfmt::trimmed(own.Point_Group);
    return l == "-31m" || pg == "312" || pg == "31m" || pg == "-31m" ? " -3 1 m" : " -3 m 1";
  }
  static const std::pair<const char*, const char*> table[] = {
      {"-1", " -1"}, {"2/m", " 2/m"}, {"mmm", " m m m"}, {"4/m", " 4/m"}, {"4/mmm", " 4/m m m"},
      {"-3", " -3"}, {"6/m", " 6/m"}, {"6/mmm", " 6/m m m"}, {"m-3", " m -3"}, {"m-3m", " m -3 m"}};
  for (const auto& [k, v] : table)
    if (l == k) return v;
  return " -1";
}

double ppv(job::Refinement_Job& J, int phase, int slot, int pattern) { return J.Control.Phase_Pattern_Params.Value(phase, slot, pattern); }
double gpv(job::Refinement_Job& J, int slot, int pattern) { return J.Control.Pattern_Params.Value(slot, pattern); }

// HALFG and HALFL, and the total width and mixing of their TCH combination.
void store_tch(job::Refinement_Job& J, int n, int p, double HG, double HL) {
  J.Arrays.HALFG(n, p) = HG;
  J.Arrays.HALFL(n, p) = HL;
  double H = 0.0, eta = 0.0;
  Calc_TCH_FWHM_Eta(HG, HL, H, eta);
  J.Arrays.REFS(n, 1, p) = H;
  J.Arrays.GAM(n, p) = eta;
}

}  // namespace

void Initial_Widths(job::Refinement_Job& J, int p, int f, int n, int w, double main, double tant, double cost, double d,
                    double D, double S, double L, double nf, double pos, bool listed) {
  const int uni = J.Control.Uni(p), npr = J.Control.Phase_Npr(f, p);
  const double lam = w == 1 ? J.Control.Lambda1(p) : J.Control.Lambda2(p);
  const double xi = ppv(J, f, Slot_LorStr, p), IG = ppv(J, f, Slot_GauSiz, p);
  // A listed reflection of 2theta or energy data has no Lorentzian part of the strain: its whole
  // term is Gaussian.
  const double xs = listed ? 0.0 : xi;
  const double dtt1 = gpv(J, Slot_Dtt1, p), inv_d = d > 0.0 ? 1.0 / d : 0.0;
  const bool l2uvw = w == 2 && J.Control.Lambda2_UVW(p);
  const double U = ppv(J, f, l2uvw ? 43 : Slot_U, p), Vv = ppv(J, f, l2uvw ? 44 : Slot_V, p),
               W = ppv(J, f, l2uvw ? 45 : Slot_W, p);
  const double X = ppv(J, f, Slot_PX, p), Y = ppv(J, f, Slot_PY, p);
  auto root = [](double v) { return v < 0.0 ? 0.0 : std::sqrt(v); };
  if (uni == 0) {
    const double t = tant, c2 = cost * cost;
    if (npr == Npr_TCH_PV) {
      const double lt = L * Two_Theta_Factor * lam;
      const double HG2 = J.Arrays.GGI(n, p) + lt * lt / c2 + Vv * t + W + (U + (1 - xs) * (1 - xs) * D) * t * t + IG / c2;
      const double HG = root(HG2);
      const double HL = (S + Y) / cost + J.Arrays.CCI(n, p) + (X + xs * root(D)) * t;
      store_tch(J, n, p, HG, HL);
    } else {
      double H2 = U * t * t + Vv * t + W + IG / c2 + D * t * t;
      if (listed) H2 += std::pow(L * Two_Theta_Factor * lam, 2) / c2;
      if (npr == Npr_Split_PV) {
        if (pos <= 90.0) H2 += ppv(J, f, Slot_Shp1, p) / (t * t);
        double R2 = IG / c2 + ppv(J, f, Slot_Vr, p) * t + ppv(J, f, Slot_Wr, p) + (ppv(J, f, Slot_Ur, p) + D) * t * t;
        if (pos > 90.0) R2 += ppv(J, f, Slot_Shp2, p) / (t * t);
        J.Arrays.HALFL(n, p) = root(R2);
      }
      J.Arrays.REFS(n, 1, p) = root(H2);
    }
  } else if (uni == 1) {
    // The phase's time-of-flight values plus the instrument's of the resolution file.
    const Resolution_Params_Type& ri = J.Control.Resolution_Params(p);
    const auto tof = [&](int slot, double inst) { return ppv(J, f, slot, p) + inst; };
    const double s2v = tof(Slot_Sig0, ri.Sig0_i) + (npr == Npr_TCH_PV || listed ? std::pow(L * dtt1 * d, 2) / (8.0 * std::log(2.0)) : 0.0) +
                       J.Arrays.GGI(n, p) + ((tof(Slot_Sig2, ri.Sig2_i) + IG) * d * d + tof(Slot_Sig1, ri.Sig1_i) + (1 - xi) * (1 - xi) * D) * d * d;
    J.Arrays.HALFG(n, p) = s2v;
    const double HG = root(8.0 * std::log(2.0) * s2v);
    const double HL = (tof(Slot_Gam2, ri.Gamma2_i) + S) * d * d + tof(Slot_Gam0, ri.Gamma0_i) +
                      ((tof(Slot_Gam1, ri.Gamma1_i) + ppv(J, f, Slot_LStr, p)) + xi * root(D)) * d + J.Arrays.CCI(n, p);
    J.Arrays.HALFL(n, p) = HL;
    double H = 0.0, eta = 0.0;
    Calc_TCH_FWHM_Eta(HG, HL, H, eta);
    J.Arrays.REFS(n, 1, p) = H;
    J.Arrays.GAM(n, p) = eta;
    if (npr <= Npr_TCH_PV) {
      J.Arrays.REFS(n, 5, p) = J.Arrays.REFS(n, 6, p) = 0.0;
    } else if (J.Control.Npr(p) == Npr_TOF_Exp_PV) {
      J.Arrays.REFS(n, 5, p) = tof(Slot_Alph0, ri.Alpha0_i) + J.Arrays.ALFI(n, p) + tof(Slot_Alph1, ri.Alpha1_i) / d;
      J.Arrays.REFS(n, 6, p) = tof(Slot_Beta0, ri.Beta0_i) + J.Arrays.BETI(n, p) + tof(Slot_Beta1, ri.Beta1_i) / (d * d * d * d);
    } else if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      J.Arrays.REFS(n, 5, p) = 1.0 / ((tof(Slot_Alph0, ri.Alpha0_i) + tof(Slot_Alph1, ri.Alpha1_i) * d) * nf +
                             (tof(Slot_Alph0t, ri.Alpha0t_i) - tof(Slot_Alph1t, ri.Alpha1t_i) / d) * (1.0 - nf));
      J.Arrays.REFS(n, 6, p) = 1.0 / ((tof(Slot_Beta0, ri.Beta0_i) + tof(Slot_Beta1, ri.Beta1_i) * d) * nf +
                             (tof(Slot_Beta0t, ri.Beta0t_i) - tof(Slot_Beta1t, ri.Beta1t_i) / d) * (1.0 - nf));
    } else if (J.Control.Npr(p) == Npr_TOF_Ikeda_Carpenter) {
      J.Arrays.REFS(n, 5, p) = 1.0 / (tof(Slot_Alph1, ri.Alpha1_i) * gpv(J, Slot_Lambda, p) * d + tof(Slot_Alph0, ri.Alpha0_i)) + J.Arrays.ALFI(n, p);
      J.Arrays.REFS(n, 6, p) = 1.0 / tof(Slot_Beta0, ri.Beta0_i) + J.Arrays.BETI(n, p);
    }
  } else if (uni == 2) {
    const double E = listed ? pos : main;
    if (npr == Npr_TCH_PV) {
      const double HG = root((U + (1 - xs) * (1 - xs) * D) * E * E + Vv * E + W + IG + J.Arrays.GGI(n, p));
      const double HL = S + Y + J.Arrays.CCI(n, p) + E * (X + xs * root(D));
      store_tch(J, n, p, HG, HL);
    } else {
      J.Arrays.REFS(n, 1, p) = root((U + D) * E * E + Vv * E + W + IG + S);
    }
  } else if ((uni == 3 || uni == 4) && npr != Npr_TCH_PV) {
    const double q = inv_d;
    const double H = U * q * q + (Vv + D) * q + W + IG + S;
    J.Arrays.REFS(n, 1, p) = std::abs(uni == 3 ? 2.0 * M_PI * H : H);
  }
}

bool Displacement_Geometry(job::Refinement_Job& J, int pattern) {
  return J.Control.Job(pattern) == 1 || J.Control.Job(pattern) == 3 || J.Control.Ilo(pattern) == 3 || J.Control.Ilo(pattern) == -2;
}

namespace {

// What the steps of one phase's powder reflection list share.
struct Powder_Gen {
  Powder_Gen(job::Refinement_Job& j, int pattern, int maxr, int phase)
      : J(j), p(pattern), f(phase), maxreflx(maxr), uni(j.Control.Uni(pattern)), pf(j.Control.Phase_Flags(phase)),
        jbt(std::abs(pf.Jbt)), cell(j.Control.Phase_Cells(phase)), l1(j.Control.Lambda1(pattern)),
        l2(j.Control.Lambda2(pattern)), dtt1(gpv(j, Slot_Dtt1, pattern)), dlim(j.Control.Dlim(pattern, phase)) {}
  job::Refinement_Job& J;
  const int p, f, maxreflx, uni;
  const Phase_Flags_Type& pf;
  const int jbt;
  // 1. Start: the reflections, atoms and special reflections of the earlier phases.
  int n = 0, atoms_before = 0, spec_before = 0, n0 = 0;
  int nvk = 0;
  bool eff = false;
  double mom_mult = 1.0, tau = 1e-4;
  int npts = 0;
  double step = 0.0, zero = 0.0;
  // 2-3. The generation group and the limits.
  CS::SpaceGroup_Type grp;
  const KSX_Crystal_Metrics::Cell_Type& cell;
  const double l1, l2, dtt1, dlim;
  double s_min = 0.0, s_max = 0.0, d_max = 0.0, d_min = 0.0, x_min = 0.0, x_max = 0.0, K = 0.0;
  // 4. The generated list.
  std::vector<RU::Refl_Short_Type> gen;
  int count = 0;
  // What the stores of the scattering vectors use.
  int nw = 1;
  std::vector<V3> buffer;
  int layer = 0, order = 0;
  std::array<double, 3> astar{};
  bool satellites = false;
  void too_many() const {
    listing(" " + fixfmt::I(maxreflx, 4) + "  Too many reflections");
    Write_Message_Num(J, " Too many reflections", maxreflx, 0.0, 1);
    Write_Message_Stop(J, " Too many reflections ", true);
  }
  V3 kvec(int j) const {
    return V3{J.Control.Prop_Vectors.Value(1, j, f), J.Control.Prop_Vectors.Value(2, j, f),
              J.Control.Prop_Vectors.Value(3, j, f)};
  }
};

// 1. Start.
void start_generation(Powder_Gen& G) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, f = G.f;
  for (int j = 1; j < f; ++j) {
    G.n += J.Control.Phase_Refl_Count(j, p);
    G.atoms_before += J.Control.Phase_Flags(j).Nat;
    G.spec_before += J.Control.Nsp_Ref(j, p);
  }
  G.n0 = G.n;
  G.nvk = std::min(std::abs(G.pf.Nvk), Max_Prop_Vectors);
  G.eff = J.Reflections.Minus_K_Explicit(f) && J.Reflections.Eff_Moment(f);
  G.mom_mult = G.eff ? G.nvk : 1.0;
  G.tau = G.eff ? 1e-5 : 1e-4;
  G.npts = J.Control.NPTS(p);
  const int npts = G.npts;
  G.step = npts > 1 && J.Arrays.TXV.size() ? (J.Arrays.TXV(npts, p) - J.Arrays.TXV(1, p)) / (npts - 1) : J.Control.Step(p);
  G.zero = gpv(J, Slot_Zero, p) + J.Control.Zero_Shf(p);
}

// 2. Generation space group.
void generation_group(Powder_Gen& G) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, f = G.f, jbt = G.jbt;
  CS::SpaceGroup_Type& grp = G.grp;
  const CS::SpaceGroup_Type& own = J.Control.Phase_Space_Groups(f);
  if (G.pf.Isy == 0 && (jbt == Jbt_Crystal_Magnetic || jbt == Jbt_Modulated) && J.Reflections.Mag_Symbol(f)) {
    std::string symbol = fixfmt::trimmed(own.Lattice_Letter) + laue_suffix(own);
    CS::Set_SpaceGroup(symbol, grp);
    // A lattice letter and a Laue class that make no group together ("R m m m", "C -3", "C 6/m")
    // would generate the reflections of an empty group: the run stops instead.
    if (CS::Symm_Error)
      Write_Message_Stop(J, " => The Laue symbol \"" + symbol + "\" of phase " + std::to_string(f) + " gives no group" +
                                Reason_Suffix(CS::Symm_Error_Text),
                         true);
    listing("");
    listing(" => Laue symmetry " + fixfmt::pad(grp.Laue, 5) + " will be used to generate HKL for pattern# " + fixfmt::I(p, 3));
    listing(" => Only Lattice reflection conditions are considered (magnetic phase)");
    return;
  }
  if (G.pf.Isy == 0) {
    grp = own;
  } else {
    std::string& sym = J.Control.Spg_Symbol(f);
    const std::string t = fixfmt::trimmed(sym);
    if ((jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model || jbt == Jbt_Crystal_Magnetic) && t.size() == 3 && t[1] == ' ' && t[2] == '1' &&
        std::string("PABCIFR").find(t[0]) != std::string::npos)
      sym = std::string(1, t[0]) + " -1";
    CS::Set_SpaceGroup(sym, grp);
    // The symbol of a phase with its operators listed is read as written: an unknown one would
    // generate the reflections of an empty group.
    if (CS::Symm_Error)
      Write_Message_Stop(J, " => Unknown space group symbol \"" + fixfmt::trimmed(sym) + "\" of phase " + std::to_string(f) +
                                " (it gives the Laue class of the reflections generated)" + Reason_Suffix(CS::Symm_Error_Text),
                         true);
  }
  listing("");
  listing(" => Laue symmetry " + fixfmt::pad(grp.Laue, 5) + " will be used to generate HKL for pattern# " + fixfmt::I(p, 3));
}

// 3. Limits of a constant-wavelength pattern: the last angle widened by a few peak widths.
void limits_cw(Powder_Gen& G) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, f = G.f;
  const double l1 = G.l1, l2 = G.l2;
  const double thmin = J.Control.Thmin(p) * M_PI / 360.0, thmax = J.Control.Thmax(p) * M_PI / 360.0;
  G.s_min = std::max(std::sin(thmin) / l1, 0.001);
  double ext = 0.0;
  if (G.jbt != Jbt_Matching_Fixed_Scale) {
    const double th = 0.5 * thmax, t = std::tan(th), c = std::cos(th);
    const double H2 = (ppv(J, f, Slot_U, p) * t + ppv(J, f, Slot_V, p)) * t + ppv(J, f, Slot_W, p) +
                      ppv(J, f, Slot_GauSiz, p) / (c * c);
    double H = H2 < 1e-20 ? 1e-10 : std::sqrt(H2);
    if (J.Control.Phase_Npr(f, p) == Npr_TCH_PV) {
      double eta = 0.0, Ht = 0.0;
      Calc_TCH_FWHM_Eta(H, ppv(J, f, Slot_PX, p) * t + ppv(J, f, Slot_PY, p) / c, Ht, eta);
      H = Ht;
    }
    ext = H * J.Control.Wdt(p) * (G.nvk > 0 ? 6.0 : 2.0);
    if (l1 < 0.5) ext *= 0.5;
    if (l1 > 2.5) ext *= 3.0;
  }
  G.s_max = std::sin(std::min(thmax + ext * M_PI / 360.0, 1.5620697)) / l1;
  G.x_max = std::min(J.Control.Thmax(p) + ext, 179.0);
  if (l2 > l1) G.s_min *= l1 / l2;
  if (l2 > 0.0 && l2 < l1) G.s_max *= l1 / l2;
  G.x_min = J.Control.Thmin(p);
  G.K = G.cell.cell_volume * 0.8772982 * G.step / (l1 * l1 * l1);
  G.d_max = 0.5 / G.s_min;
  G.d_min = 0.5 / G.s_max;
}

// 3. Limits of a time-of-flight pattern: the first time past an excluded region at the start.
void limits_tof(Powder_Gen& G) {
  job::Refinement_Job& J = G.J;
  const int p = G.p;
  const double dtt1 = G.dtt1;
  double start = J.Control.Thmin(p);
  if (J.Control.Nex(p) >= 1 && J.Control.LowT(1, p) <= start && start <= J.Control.HighT(1, p)) start = J.Control.HighT(1, p);
  G.d_max = J.Control.Thmax(p) / (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal ? gpv(J, Slot_Dtt1t, p) : dtt1);
  const double d0 = start / dtt1;
  G.d_min = d0 < 0.5 ? d0 - 0.05 : d0 < 0.6 ? d0 - 0.08 : d0 < 0.7 ? d0 - 0.1 : d0 - 0.15;
  G.d_min = std::max(G.d_min, 0.1);
  G.s_min = 0.0;
  G.s_max = 0.5 / G.d_min;
  G.x_min = dtt1 * G.d_min;
  G.x_max = J.Control.Thmax(p);
  G.K = 4.0 * M_PI * G.cell.cell_volume * G.step / dtt1;
}

// 3. Limits of an energy-dispersive pattern: the last energy before an excluded region at the end.
void limits_ed(Powder_Gen& G) {
  job::Refinement_Job& J = G.J;
  const int p = G.p;
  double end = J.Control.Thmax(p);
  const int ne = J.Control.Nex(p);
  if (ne >= 1 && ne <= Max_Excluded && J.Control.LowT(ne, p) <= end && end <= J.Control.HighT(ne, p)) end = J.Control.LowT(ne, p);
  G.d_max = G.dtt1 / J.Control.Thmin(p);
  G.d_min = G.dtt1 / end;
  G.s_min = 0.5 / G.d_max;
  G.s_max = 0.5 / G.d_min;
  G.x_min = J.Control.Thmin(p);
  G.x_max = J.Control.Thmax(p);
  G.K = 4.0 * M_PI * G.cell.cell_volume * G.step / G.dtt1;
}

// 3. Limits.
void set_limits(Powder_Gen& G) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, uni = G.uni;
  switch (uni) {
    case 0: limits_cw(G); break;
    case 1: limits_tof(G); break;
    case 2: limits_ed(G); break;
    case 3:
      G.s_min = J.Control.Thmin(p) / (4.0 * M_PI), G.s_max = J.Control.Thmax(p) / (4.0 * M_PI);
      G.x_min = J.Control.Thmin(p), G.x_max = J.Control.Thmax(p);
      break;
    case 4:
      G.s_min = J.Control.Thmin(p) / 2.0, G.s_max = J.Control.Thmax(p) / 2.0;
      G.x_min = J.Control.Thmin(p), G.x_max = J.Control.Thmax(p);
      break;
    default: break;  // any other unit: all limits 0, so no reflection is generated
  }
  if (G.dlim > 0.001 && uni <= 2) {
    G.s_max = std::min(G.s_max, 0.5 / G.dlim);
    if (uni == 1) G.d_min = std::max(G.d_min, G.dlim);
    if (uni == 2) G.d_min = 0.5 / G.s_max;
  }
}

// 4. Generation, and its listing.
void generate_list(Powder_Gen& G) {
  G.gen.assign(static_cast<std::size_t>(std::max(G.maxreflx, 1)), RU::Refl_Short_Type{});
  G.count = 0;
  RU::hkl_gen(G.cell, G.grp, true, G.s_min, G.s_max, G.count, G.gen);
  const auto fmt = [](double v) { return fixfmt::F(v, 8, 4); };
  listing(" => Reflections generated between S(1/d)min:" + fmt(G.d_max > 0 ? 1.0 / G.d_max : 0.0) +
          " A-1 and S(1/d)max:" + fmt(G.d_min > 0 ? 1.0 / G.d_min : 0.0) + " A-1");
  listing(" =>                                    dmax:" + fmt(G.d_max) + " A   and      dmin:" + fmt(G.d_min) + " A");
  listing(" => The number of reflections generated is: " + fixfmt::I(G.count, 6));
  listing(" => The max. scatt. variable (gen.ref.) is: " + fixfmt::F(G.x_max, 14, 4));
  const int irf = G.J.Control.Irf(G.f, G.p);
  if (G.pf.Isy != 0 && irf == 0) {
    listing(" => A new file with relevant HKLs for the present model will be written");
    listing("    because isym/=0");
    listing("");
  } else if (G.pf.Isy != 0 && irf < 0) {
    listing(" => (hkl) progenitors generated from space group symbol");
    listing("     a file with hkl-satellites relevant to the present model");
    listing("     will be written");
    listing("");
  }
}

// 4. The d limit of the user, in the pattern's scattering variable.
void apply_d_limit(Powder_Gen& G) {
  const double dlim = G.dlim;
  if (dlim <= 0.001) return;
  listing(" => Generation of reflections limited by user to d > dmin: " + fixfmt::F(dlim, 14, 6) + " Angstroms");
  if (G.uni == 0) {
    const double arg = G.l1 * 0.5 / dlim;
    const double asind = arg > 1.0 ? 90.0 : std::asin(arg) * Rad_To_Deg;
    G.x_max = std::min(G.x_max, 2.0 * asind);
    listing("                                         2Theta(max) = " + fixfmt::F(G.x_max, 14, 6) + " degrees ");
  } else if (G.uni == 1) {
    G.x_min = std::max(G.x_min, G.dtt1 * dlim);
    listing("                                         T.O.F.(min) = " + fixfmt::F(G.x_min, 14, 6) + " micro-seconds ");
  } else if (G.uni == 2) {
    G.x_max = std::min(G.x_max, G.dtt1 / dlim);
    listing("                                         Energy(max) = " + fixfmt::F(G.x_max, 14, 6) + " KeV ");
  }
}

// One scattering vector: its s = sin(theta)/lambda, 1/d, 1/d^2 and d.
struct Vector_Terms {
  double s, inv_d, inv_d2, d;
};

// The position of a scattering vector at wavelength w and its terms.
struct Peak_Place {
  double main = 0.0, shift = 0.0, zterm = 0.0, sin2 = 0.0, tant = 0.0, sint = 0.0, cost = 0.0, nf = 0.0, pos = 0.0;
  double two_theta = 0.0;  // degrees, without the anisotropic shift
};

// The position of vector x at wavelength w (the anisotropic shift of the next reflection
// included); false for a constant-wavelength vector beyond 180 degrees or of no angle.
bool peak_place(Powder_Gen& G, const V3& x, const Vector_Terms& v, int w, Peak_Place& q) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, f = G.f, uni = G.uni;
  const double lam = w == 1 ? G.l1 : G.l2, d = v.d, inv_d = v.inv_d, dtt1 = G.dtt1, zero = G.zero;
  q.zterm = zero;
  if (uni == 0) {
    // s = sin(theta)/lambda, so sin^2(theta) = s^2 lambda^2; 4 s^2 lambda^2 (lambda^2 / d^2) would
    // be four times too large and put every reflection at a wrong angle.
    q.sin2 = v.s * v.s * lam * lam;
    if (!(q.sin2 >= 1e-10 && q.sin2 < 1.0)) return false;
    q.tant = std::sqrt(q.sin2 / (1.0 - q.sin2));
    const double two_theta = 2.0 * std::atan(q.tant);
    double sa = 0.0;
    Calc_Aniso_Shift(J, p, G.n + 1, w, x[0], x[1], x[2], f, q.tant, sa, v.inv_d2, G.cell, 0);
    q.two_theta = two_theta * Rad_To_Deg;
    q.main = q.two_theta + sa;
    q.sint = std::sqrt(q.sin2);
    q.cost = std::sqrt(1.0 - q.sin2);
    q.shift = gpv(J, Slot_SySin, p) * std::sin(two_theta) +
              gpv(J, Slot_SyCos, p) * (Displacement_Geometry(J, p) ? std::cos(two_theta) : q.cost);
  } else if (uni == 1) {
    double sa = 0.0;
    Calc_Aniso_Shift(J, p, G.n + 1, w, x[0], x[1], x[2], f, d, sa, v.inv_d2, G.cell, 0);
    if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      q.nf = 0.5 * erfcc((gpv(J, Slot_Xcross, p) + J.Control.Xcross_Shf(p) - inv_d) * (gpv(J, Slot_Width, p) + J.Control.Wcross_Shf(p)));
      q.main = q.nf * (zero + dtt1 * d) +
               (1.0 - q.nf) * (gpv(J, Slot_Zerot, p) + J.Control.Zerot_Shf(p) + gpv(J, Slot_Dtt1t, p) * d - gpv(J, Slot_Dtt2t, p) / d);
      q.shift = sa;
      q.zterm = 0.0;
    } else {
      q.main = dtt1 * d;
      q.shift = gpv(J, Slot_Dtt2, p) * d * d + sa;
    }
  } else if (uni == 2) {
    double sa = 0.0;
    Calc_Aniso_Shift(J, p, G.n + 1, w, x[0], x[1], x[2], f, inv_d, sa, v.inv_d2, G.cell, 0);
    q.main = dtt1 / d;
    q.shift = gpv(J, Slot_Dtt2, p) / (d * d) + sa;
  } else if (uni == 3) {
    q.main = 2.0 * M_PI * inv_d;
  } else if (uni == 4) {
    q.main = inv_d;
  }
  q.pos = q.zterm + q.shift + q.main;
  return true;
}

// Packed indices, multiplicity and code of reflection n; a special reflection (the last
// matching entry decides) gets the code of its parameters.
void store_codes(Powder_Gen& G, int w, int sign, int hh, int kk, int ll, int j, int mult, bool origin) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, f = G.f, n = G.n;
  J.Arrays.IREFS(n, p) = Pack_Reflection(f, w, origin ? 0 : sign * hh, origin ? 0 : sign * kk, origin ? 0 : sign * ll);
  J.Arrays.MLT(n, p) = origin ? (J.Reflections.Minus_K_Explicit(f) ? 1 : 2) : mult;
  J.Arrays.SPEC_REF(n, p) = 0;
  J.Arrays.IHKL(n, p) = j;
  // Special reflections: the last matching entry decides ICOD.
  const std::array<int, 4> key = origin ? std::array<int, 4>{0, 0, 0, j}
                                        : std::array<int, 4>{sign * hh, sign * kk, sign * ll, j};
  const auto& special = J.Reflections.Special_Hkl(f, p);
  for (std::size_t e = 0; e < special.size() && static_cast<int>(e) < J.Control.Nsp_Ref(f, p); ++e) {
    int diff = 0;
    for (int c = 0; c < 4; ++c) diff += std::abs(special[e][static_cast<std::size_t>(c)] - key[static_cast<std::size_t>(c)]);
    if (diff <= 0) {
      J.Arrays.SPEC_REF(n, p) = -1;
      J.Arrays.ICOD(n, p) = J.Control.Last_Further_Slot(f) + 1 + 3 * G.spec_before + 3 * static_cast<int>(e);
    }
  }
}

// Lorentz-polarisation factor, instrumental, strain, size and layer terms, and the starting
// widths and position of reflection n; gives LP.
double store_profile(Powder_Gen& G, const V3& x, const Vector_Terms& v, int w, const Peak_Place& q) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, f = G.f, n = G.n, uni = G.uni;
  const double d = v.d;
  double LP = 0.0;
  Calc_LP_Absorption(J, f, p, uni == 0 ? q.sin2 : d, q.sint, q.cost, q.main, LP, w);
  J.Arrays.GGI(n, p) = J.Arrays.CCI(n, p) = J.Arrays.ALFI(n, p) = J.Arrays.BETI(n, p) = 0.0;
  if (J.Control.Res(p) != 0) {
    if (uni == 0) Calc_Instr_Profile(J, p, w, n, q.two_theta, q.tant * q.tant, q.tant, q.cost);
    else if (uni == 2) Calc_Instr_Profile(J, p, w, n, q.main, q.main * q.main, q.main, 1.0);
    else if (uni == 1) Interp_Resolution_Table(J, p, n, d);
  }
  double D = 0.0, S = 0.0;
  STRAIN(J, p, n, x[0], x[1], x[2], f, D, v.inv_d2, G.cell, 0);
  Calc_Aniso_Size(J, p, n, w, x[0], x[1], x[2], f, S, v.inv_d2, G.cell, 0);
  // Layer term and layer factor.
  double L = 0.0, g = 1.0;
  const int layer = G.layer, order = G.order;
  if (layer >= 1 && layer <= 3) {
    const int ax = layer - 1, o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
    const bool off_zero = std::lround(x[static_cast<std::size_t>(o1)]) == 0 && std::lround(x[static_cast<std::size_t>(o2)]) == 0;
    if (!off_zero) L = x[static_cast<std::size_t>(ax)] * G.astar[static_cast<std::size_t>(ax)] * G.astar[static_cast<std::size_t>(ax)] * d;
    if (off_zero && order >= 1 && std::lround(x[static_cast<std::size_t>(ax)]) % order == 0) g = order;
  }
  Initial_Widths(J, p, f, n, w, q.main, q.tant, q.cost, d, D, S, L, q.nf, q.pos);
  J.Arrays.REFS(n, 2, p) = q.main;
  J.Arrays.REFS(n, 3, p) = LP * G.mom_mult * g;
  Forget_Held_LP(J, p, n, n);
  J.Arrays.REFS(n, 4, p) = uni == 0 ? q.sin2 : d;
  return LP;
}

// The point of the pattern at pos: from the step on equal-step data, else the point nearest
// from above by bisection; kept in 1..NPTS.
int point_at(Powder_Gen& G, double pos) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, npts = G.npts;
  int i = 1;
  if (J.Control.Constant_Step(p) == 1 && J.Control.Step(p) != 0.0) {
    i = static_cast<int>((pos - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5);
  } else if (npts >= 1) {
    int lo = 1, hi = npts;
    if (pos <= J.Arrays.TXV(1, p)) i = 1;
    else if (pos >= J.Arrays.TXV(npts, p)) i = npts;
    else {
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (pos > J.Arrays.TXV(mid, p)) lo = mid; else hi = mid;
      }
      i = lo;
    }
  }
  return std::clamp(i, 1, std::max(npts, 1));
}

// 10. Starting intensity of reflection n of a phase whose intensities are free: from its
// structure factor when the phase has atoms, else from the net counts at its position.
void starting_intensity(Powder_Gen& G, const V3& x, const Vector_Terms& v, int w, const Peak_Place& q, double LP) {
  job::Refinement_Job& J = G.J;
  const int p = G.p, f = G.f, n = G.n, uni = G.uni, npts = G.npts;
  const double s = v.s, inv_d2 = v.inv_d2, d = v.d, sin2 = q.sin2, K = G.K;
  if (G.pf.Nat > 0) {
    double F2 = 0.0;
    Calc_SF_Nuclear(J, p, n, f, G.pf.Nsym, G.pf.Nat, G.atoms_before, G.pf.Cen, x, s * s, F2);
    J.Arrays.FF(n, p) = F2;
    return;
  }
  double one = 1.0;
  if (uni == 0) Calc_Pref_Orient(J, p, w, n, f, inv_d2, s * s, x, G.cell.GR, sin2, one, 0);
  else if (uni == 1) Calc_Pref_Orient_TOF(J, p, n, f, inv_d2, s * s, x, G.cell.GR, one, 0);
  else if (uni == 2) Calc_Pref_Orient_ED(J, p, f, n, inv_d2, s * s, x, G.cell.GR, one, 0);
  const int i = point_at(G, q.pos);
  const double P = uni == 0 ? K * sin2 * q.cost : uni == 1 ? K / (d * d * d * d) : uni == 2 ? K / (d * d) : 0.0;
  const double yb = (J.Arrays.Y.size() && J.Arrays.BK.size() && npts >= 1) ? std::abs(J.Arrays.Y(i, p) - J.Arrays.BK(i, p)) : 0.0;
  const double denom = LP * ppv(J, f, Slot_Scale, p) * J.Arrays.CORR(n, p) * J.Arrays.MLT(n, p);
  J.Arrays.FF(n, p) = std::max(yb * J.Arrays.REFS(n, 1, p) / std::max(1.0, P), 0.001) / (denom != 0.0 ? denom : 1.0);
}

// Stores scattering vector x (indices sign*(hh,kk,ll) plus vector j) once per wavelength whose
// position lies in the pattern's range (satellites wherever they fall).
void store_vector(Powder_Gen& G, const V3& x, int sign, int hh, int kk, int ll, int j, int mult, bool origin) {
  Vector_Terms v;
  v.s = RU::hs_r(x, G.cell);
  v.inv_d = 2.0 * v.s, v.inv_d2 = v.inv_d * v.inv_d, v.d = v.inv_d > 0 ? 1.0 / v.inv_d : 0.0;
  for (int w = 1; w <= G.nw; ++w) {
    Peak_Place q;
    if (!peak_place(G, x, v, w, q)) continue;
    if ((q.pos < G.x_min || q.pos > G.x_max) && !G.satellites) continue;
    if (G.n >= G.maxreflx) G.too_many();  // no store beyond the list
    ++G.n;
    if (G.satellites) G.buffer.push_back(x);
    store_codes(G, w, sign, hh, kk, ll, j, mult, origin);
    const double LP = store_profile(G, x, v, w, q);
    if (G.jbt == Jbt_Matching_Fixed_Scale) starting_intensity(G, x, v, w, q, LP);
  }
}

// 5. A satellite sign*H + k_j of generated reflection r, unless it repeats (or, without the
// effective moment, opposes) one stored before or falls outside the limits.
void store_satellite(Powder_Gen& G, const RU::Refl_Short_Type& r, int sign, int j) {
  const int hh = r.hkl[0], kk = r.hkl[1], ll = r.hkl[2];
  const double tau = G.tau;
  V3 x{double(sign * hh), double(sign * kk), double(sign * ll)};
  if (j > 0) {
    const V3 k = G.kvec(j);
    for (int c = 0; c < 3; ++c) x[static_cast<std::size_t>(c)] += k[static_cast<std::size_t>(c)];
  }
  for (const V3& v : G.buffer) {
    bool same = true, opposite = true;
    for (int c = 0; c < 3; ++c) {
      same = same && std::abs(x[static_cast<std::size_t>(c)] - v[static_cast<std::size_t>(c)]) < tau;
      opposite = opposite && std::abs(x[static_cast<std::size_t>(c)] + v[static_cast<std::size_t>(c)]) < tau;
    }
    if ((!G.eff && same) || opposite) return;
  }
  const double s = RU::hs_r(x, G.cell);
  if (s < G.s_min || s > G.s_max) return;
  if (G.n > G.maxreflx - 2 || static_cast<int>(G.buffer.size()) >= G.maxreflx) G.too_many();
  store_vector(G, x, sign, hh, kk, ll, j, r.mult, false);
}

// 5. Walk over the generated list.
void walk_list(Powder_Gen& G) {
  job::Refinement_Job& J = G.J;
  const int layer = G.layer, order = G.order, nvk = G.nvk;
  bool origin_done = false;
  for (int e = 0; e < G.count; ++e) {
    const auto& r = G.gen[static_cast<std::size_t>(e)];
    const int hh = r.hkl[0], kk = r.hkl[1], ll = r.hkl[2];
    if (std::abs(hh) > 128 || std::abs(kk) > 128 || std::abs(ll) > 128) continue;
    if (layer >= 1 && layer <= 3 && order >= 1) {
      const int idx[3] = {hh, kk, ll};
      const int ax = layer - 1;
      if (idx[(ax + 1) % 3] == 0 && idx[(ax + 2) % 3] == 0 && idx[ax] % order != 0) continue;
    }
    if (!G.satellites) {
      if (J.Control.Irf(G.f, G.p) == -1) continue;  // satellites only, and the phase has none
      if (G.n > G.maxreflx - 2) G.too_many();
      store_vector(G, {double(hh), double(kk), double(ll)}, 1, hh, kk, ll, 0, r.mult, false);
      continue;
    }
    if (!origin_done) {
      origin_done = true;
      for (int j = 1; j <= nvk; ++j) {
        const V3 k = G.kvec(j);
        if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1e-5) continue;
        store_vector(G, k, 1, 0, 0, 0, j, r.mult, true);
      }
    }
    for (int j = J.Control.Irf(G.f, G.p) == -1 ? 1 : 0; j <= nvk; ++j) store_satellite(G, r, 1, j);
    for (int j = 1; j <= nvk; ++j) store_satellite(G, r, -1, j);
  }
}

}  // namespace

void Gen_Powder_Reflections(job::Refinement_Job& J, int pattern, int maxreflx, int phase) {
  const SF_Nuclear_Pass sf_pass(J);  // the atoms stay as they are while the list is made
  Powder_Gen G(J, pattern, maxreflx, phase);
  start_generation(G);
  generation_group(G);
  set_limits(G);
  generate_list(G);
  apply_d_limit(G);

  // What the stores of one scattering vector use.
  G.nw = (std::abs(G.l2) >= 0.001 && std::abs(G.l2 - G.l1) >= 1e-6) ? 2 : 1;
  G.layer = J.Reflections.Layer_Axis(phase), G.order = J.Reflections.Layer_Order(phase);
  G.astar = {G.cell.rcell_len[0], G.cell.rcell_len[1], G.cell.rcell_len[2]};
  G.satellites = G.nvk > 0;
  walk_list(G);

  // 11. End.
  if (G.dlim > 0.001) listing(" => The effective number of generated reflections is: " + fixfmt::I(G.n, 8));
  J.Control.Phase_Refl_Count(phase, pattern) = G.n - G.n0;
  Sort_Reflections(J, pattern, maxreflx, phase);
}

}  // namespace tavrel
