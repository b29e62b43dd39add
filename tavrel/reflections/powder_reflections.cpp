// Powder reflection generation.
#include "tavrel/reflections/powder_reflections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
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

std::string laue_suffix(const std::string& laue) {
  const std::string l = fixfmt::trimmed(laue);
  static const std::pair<const char*, const char*> table[] = {
      {"-1", " -1"}, {"2/m", " 2/m"}, {"mmm", " m m m"}, {"4/m", " 4/m"}, {"4/mmm", " 4/m m m"},
      {"-3", " -3"}, {"-3m", " -3 m"}, {"6/m", " 6/m"}, {"6/mmm", " 6/m m m"}, {"m-3", " m -3"},
      {"m-3m", " m - 3 m"}};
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
                    double D, double S, double L, double nf, double pos) {
  const int uni = J.Control.Uni(p), npr = J.Control.Phase_Npr(f, p);
  const double lam = w == 1 ? J.Control.Lambda1(p) : J.Control.Lambda2(p);
  const double xi = ppv(J, f, Slot_LorStr, p), IG = ppv(J, f, Slot_GauSiz, p);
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
      const double HG2 = J.Arrays.GGI(n, p) + lt * lt / c2 + Vv * t + W + (U + (1 - xi) * (1 - xi) * D) * t * t + IG / c2;
      const double HG = root(HG2);
      const double HL = (S + Y) / cost + J.Arrays.CCI(n, p) + (X + xi * root(D)) * t;
      store_tch(J, n, p, HG, HL);
    } else {
      double H2 = U * t * t + Vv * t + W + IG / c2 + D * t * t;
      if (npr == Npr_Split_PV) {
        if (pos <= 90.0) H2 += ppv(J, f, Slot_Shp1, p) / (t * t);
        double R2 = IG / c2 + ppv(J, f, Slot_Vr, p) * t + ppv(J, f, Slot_Wr, p) + (ppv(J, f, Slot_Ur, p) + D) * t * t;
        if (pos > 90.0) R2 += ppv(J, f, Slot_Shp2, p) / (t * t);
        J.Arrays.HALFL(n, p) = root(R2);
      }
      J.Arrays.REFS(n, 1, p) = root(H2);
    }
  } else if (uni == 1) {
    const double s2v = ppv(J, f, Slot_Sig0, p) + (npr == Npr_TCH_PV ? std::pow(L * dtt1 * d, 2) / (8.0 * std::log(2.0)) : 0.0) +
                       J.Arrays.GGI(n, p) + ((ppv(J, f, Slot_Sig2, p) + IG) * d * d + ppv(J, f, Slot_Sig1, p) + (1 - xi) * (1 - xi) * D) * d * d;
    J.Arrays.HALFG(n, p) = s2v;
    const double HG = root(8.0 * std::log(2.0) * s2v);
    const double HL = (ppv(J, f, Slot_Gam2, p) + S) * d * d + ppv(J, f, Slot_Gam0, p) +
                      ((ppv(J, f, Slot_Gam1, p) + ppv(J, f, Slot_LStr, p)) + xi * root(D)) * d + J.Arrays.CCI(n, p);
    J.Arrays.HALFL(n, p) = HL;
    double H = 0.0, eta = 0.0;
    Calc_TCH_FWHM_Eta(HG, HL, H, eta);
    J.Arrays.REFS(n, 1, p) = H;
    J.Arrays.GAM(n, p) = eta;
    if (npr <= Npr_TCH_PV) {
      J.Arrays.REFS(n, 5, p) = J.Arrays.REFS(n, 6, p) = 0.0;
    } else if (J.Control.Npr(p) == Npr_TOF_Exp_PV) {
      J.Arrays.REFS(n, 5, p) = ppv(J, f, Slot_Alph0, p) + J.Arrays.ALFI(n, p) + ppv(J, f, Slot_Alph1, p) / d;
      J.Arrays.REFS(n, 6, p) = ppv(J, f, Slot_Beta0, p) + J.Arrays.BETI(n, p) + ppv(J, f, Slot_Beta1, p) / (d * d * d * d);
    } else if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      J.Arrays.REFS(n, 5, p) = 1.0 / ((ppv(J, f, Slot_Alph0, p) + ppv(J, f, Slot_Alph1, p) * d) * nf +
                             (ppv(J, f, Slot_Alph0t, p) - ppv(J, f, Slot_Alph1t, p) / d) * (1.0 - nf));
      J.Arrays.REFS(n, 6, p) = 1.0 / ((ppv(J, f, Slot_Beta0, p) + ppv(J, f, Slot_Beta1, p) * d) * nf +
                             (ppv(J, f, Slot_Beta0t, p) - ppv(J, f, Slot_Beta1t, p) / d) * (1.0 - nf));
    } else if (J.Control.Npr(p) == Npr_TOF_Ikeda_Carpenter) {
      J.Arrays.REFS(n, 5, p) = 1.0 / (ppv(J, f, Slot_Alph1, p) * gpv(J, Slot_Lambda, p) * d + ppv(J, f, Slot_Alph0, p)) + J.Arrays.ALFI(n, p);
      J.Arrays.REFS(n, 6, p) = 1.0 / ppv(J, f, Slot_Beta0, p) + J.Arrays.BETI(n, p);
    }
  } else if (uni == 2) {
    const double E = main;
    if (npr == Npr_TCH_PV) {
      const double HG = root((U + (1 - xi) * (1 - xi) * D) * E * E + Vv * E + W + IG + J.Arrays.GGI(n, p));
      const double HL = S + Y + J.Arrays.CCI(n, p) + E * (X + xi * root(D));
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

void Gen_Powder_Reflections(job::Refinement_Job& J, int pattern, int maxreflx, int phase) {
  const int p = pattern, f = phase;
  const int uni = J.Control.Uni(p);
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(f);
  const int jbt = std::abs(pf.Jbt);
  const SF_Nuclear_Pass sf_pass(J);  // the atoms stay as they are while the list is made
  // 1. Start.
  int n = 0, atoms_before = 0, spec_before = 0;
  for (int j = 1; j < f; ++j) {
    n += J.Control.Phase_Refl_Count(j, p);
    atoms_before += J.Control.Phase_Flags(j).Nat;
    spec_before += J.Control.Nsp_Ref(j, p);
  }
  const int n0 = n;
  const int nvk = std::min(std::abs(pf.Nvk), Max_Prop_Vectors);
  const bool eff = J.Reflections.Minus_K_Explicit(f) && J.Reflections.Eff_Moment(f);
  const double mom_mult = eff ? nvk : 1.0;
  const double tau = eff ? 1e-5 : 1e-4;
  const int npts = J.Control.NPTS(p);
  const double step = npts > 1 && J.Arrays.TXV.size() ? (J.Arrays.TXV(npts, p) - J.Arrays.TXV(1, p)) / (npts - 1) : J.Control.Step(p);
  const double zero = gpv(J, Slot_Zero, p) + J.Control.Zero_Shf(p);

  // 2. Generation space group.
  CS::SpaceGroup_Type grp;
  const CS::SpaceGroup_Type& own = J.Control.Phase_Space_Groups(f);
  if (pf.Isy == 0 && (jbt == Jbt_Crystal_Magnetic || jbt == Jbt_Modulated) && J.Reflections.Mag_Symbol(f)) {
    std::string symbol = fixfmt::trimmed(own.Lattice_Letter) + laue_suffix(own.Laue);
    CS::Set_SpaceGroup(symbol, grp);
    listing("");
    listing(" => Laue symmetry " + fixfmt::pad(grp.Laue, 5) + " will be used to generate HKL for pattern# " + fixfmt::I(p, 3));
    listing(" => Only Lattice reflection conditions are considered (magnetic phase)");
  } else {
    if (pf.Isy == 0) {
      grp = own;
    } else {
      std::string& sym = J.Control.Space_Group_Symbol(f);
      const std::string t = fixfmt::trimmed(sym);
      if ((jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model || jbt == Jbt_Crystal_Magnetic) && t.size() == 3 && t[1] == ' ' && t[2] == '1' &&
          std::string("PABCIFR").find(t[0]) != std::string::npos)
        sym = std::string(1, t[0]) + " -1";
      CS::Set_SpaceGroup(sym, grp);
    }
    listing("");
    listing(" => Laue symmetry " + fixfmt::pad(grp.Laue, 5) + " will be used to generate HKL for pattern# " + fixfmt::I(p, 3));
  }

  // 3. Limits.
  const auto& cell = J.Control.Phase_Cells(f);
  const double l1 = J.Control.Lambda1(p), l2 = J.Control.Lambda2(p);
  double s_min = 0.0, s_max = 0.0, d_max = 0.0, d_min = 0.0, x_min = 0.0, x_max = 0.0, K = 0.0;
  const double V = cell.cell_volume;
  const double dtt1 = gpv(J, Slot_Dtt1, p);
  const double dlim = J.Control.Dlim(p, f);
  switch (uni) {
    case 0: {
      const double thmin = J.Control.Thmin(p) * M_PI / 360.0, thmax = J.Control.Thmax(p) * M_PI / 360.0;
      s_min = std::max(std::sin(thmin) / l1, 0.001);
      double ext = 0.0;
      if (jbt != Jbt_Matching_Fixed_Scale) {
        const double th = 0.5 * thmax, t = std::tan(th), c = std::cos(th);
        const double H2 = (ppv(J, f, Slot_U, p) * t + ppv(J, f, Slot_V, p)) * t + ppv(J, f, Slot_W, p) +
                          ppv(J, f, Slot_GauSiz, p) / (c * c);
        double H = H2 < 1e-20 ? 1e-10 : std::sqrt(H2);
        if (J.Control.Phase_Npr(f, p) == Npr_TCH_PV) {
          double eta = 0.0, Ht = 0.0;
          Calc_TCH_FWHM_Eta(H, ppv(J, f, Slot_PX, p) * t + ppv(J, f, Slot_PY, p) / c, Ht, eta);
          H = Ht;
        }
        ext = H * J.Control.Wdt(p) * (nvk > 0 ? 6.0 : 2.0);
        if (l1 < 0.5) ext *= 0.5;
        if (l1 > 2.5) ext *= 3.0;
      }
      s_max = std::sin(std::min(thmax + ext * M_PI / 360.0, 1.5620697)) / l1;
      x_max = std::min(J.Control.Thmax(p) + ext, 179.0);
      if (l2 > l1) s_min *= l1 / l2;
      if (l2 > 0.0 && l2 < l1) s_max *= l1 / l2;
      x_min = J.Control.Thmin(p);
      K = V * 0.8772982 * step / (l1 * l1 * l1);
      d_max = 0.5 / s_min;
      d_min = 0.5 / s_max;
      break;
    }
    case 1: {
      double start = J.Control.Thmin(p);
      if (J.Control.Nex(p) >= 1 && J.Control.LowT(1, p) <= start && start <= J.Control.HighT(1, p)) start = J.Control.HighT(1, p);
      d_max = J.Control.Thmax(p) / (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal ? gpv(J, Slot_Dtt1t, p) : dtt1);
      const double d0 = start / dtt1;
      d_min = d0 < 0.5 ? d0 - 0.05 : d0 < 0.6 ? d0 - 0.08 : d0 < 0.7 ? d0 - 0.1 : d0 - 0.15;
      d_min = std::max(d_min, 0.1);
      s_min = 0.0;
      s_max = 0.5 / d_min;
      x_min = dtt1 * d_min;
      x_max = J.Control.Thmax(p);
      K = 4.0 * M_PI * V * step / dtt1;
      break;
    }
    case 2: {
      double end = J.Control.Thmax(p);
      const int ne = J.Control.Nex(p);
      if (ne >= 1 && ne <= Max_Excluded && J.Control.LowT(ne, p) <= end && end <= J.Control.HighT(ne, p)) end = J.Control.LowT(ne, p);
      d_max = dtt1 / J.Control.Thmin(p);
      d_min = dtt1 / end;
      s_min = 0.5 / d_max;
      s_max = 0.5 / d_min;
      x_min = J.Control.Thmin(p);
      x_max = J.Control.Thmax(p);
      K = 4.0 * M_PI * V * step / dtt1;
      break;
    }
    case 3:
      s_min = J.Control.Thmin(p) / (4.0 * M_PI), s_max = J.Control.Thmax(p) / (4.0 * M_PI);
      x_min = J.Control.Thmin(p), x_max = J.Control.Thmax(p);
      break;
    case 4:
      s_min = J.Control.Thmin(p) / 2.0, s_max = J.Control.Thmax(p) / 2.0;
      x_min = J.Control.Thmin(p), x_max = J.Control.Thmax(p);
      break;
    default: break;
  }
  if (dlim > 0.001 && uni <= 2) {
    s_max = std::min(s_max, 0.5 / dlim);
    if (uni == 1) d_min = std::max(d_min, dlim);
    if (uni == 2) d_min = 0.5 / s_max;
  }

  // 4. Generation.
  std::vector<RU::Refl_Short_Type> gen(static_cast<std::size_t>(std::max(maxreflx, 1)));
  int count = 0;
  RU::hkl_gen(cell, grp, true, s_min, s_max, count, gen);
  const auto fmt = [](double v) { return fixfmt::F(v, 8, 4); };
  listing(" => Reflections generated between S(1/d)min:" + fmt(d_max > 0 ? 1.0 / d_max : 0.0) +
          " A-1 and S(1/d)max:" + fmt(d_min > 0 ? 1.0 / d_min : 0.0) + " A-1");
  listing(" =>                                    dmax:" + fmt(d_max) + " A   and      dmin:" + fmt(d_min) + " A");
  listing(" => The number of reflections generated is: " + fixfmt::I(count, 6));
  listing(" => The max. scatt. variable (gen.ref.) is: " + fixfmt::F(x_max, 14, 4));
  if (pf.Isy != 0 && J.Control.Irf(f, p) == 0) {
    listing(" => A new file with relevant HKLs for the present model will be written");
    listing("    because isym/=0");
    listing("");
  } else if (pf.Isy != 0 && J.Control.Irf(f, p) < 0) {
    listing(" => (hkl) progenitors generated from space group symbol");
    listing("     a file with hkl-satellites relevant to the present model");
    listing("     will be written");
    listing("");
  }
  if (dlim > 0.001) {
    listing(" => Generation of reflections limited by user to d > dmin: " + fixfmt::F(dlim, 14, 6) + " Angstroms");
    if (uni == 0) {
      const double arg = l1 * 0.5 / dlim;
      const double asind = arg > 1.0 ? 90.0 : std::asin(arg) * Rad_To_Deg;
      x_max = std::min(x_max, 2.0 * asind);
      listing("                                         2Theta(max) = " + fixfmt::F(x_max, 14, 6) + " degrees ");
    } else if (uni == 1) {
      x_min = std::max(x_min, dtt1 * dlim);
      listing("                                         T.O.F.(min) = " + fixfmt::F(x_min, 14, 6) + " micro-seconds ");
    } else if (uni == 2) {
      x_max = std::min(x_max, dtt1 / dlim);
      listing("                                         Energy(max) = " + fixfmt::F(x_max, 14, 6) + " KeV ");
    }
  }

  // Stores of one scattering vector.
  const int nw = (std::abs(l2) >= 0.001 && std::abs(l2 - l1) >= 1e-6) ? 2 : 1;
  std::vector<V3> buffer;
  const int layer = J.Reflections.Layer_Axis(f), order = J.Reflections.Layer_Order(f);
  const double astar[3] = {cell.rcell_len[0], cell.rcell_len[1], cell.rcell_len[2]};
  auto too_many = [&]() {
    listing(" " + fixfmt::I(maxreflx, 4) + "  Too many reflections");
    Write_Message_Num(J, " Too many reflections", maxreflx, 0.0, 1);
    Write_Message_Stop(J, " Too many reflections ", true);
  };
  const bool satellites = nvk > 0;

  auto store = [&](const V3& x, int sign, int hh, int kk, int ll, int j, int mult, bool origin) {
    const double s = RU::hs_r(x, cell);
    const double inv_d = 2.0 * s, inv_d2 = inv_d * inv_d, d = inv_d > 0 ? 1.0 / inv_d : 0.0;
    for (int w = 1; w <= nw; ++w) {
      const double lam = w == 1 ? l1 : l2;
      double main = 0.0, shift = 0.0, zterm = zero, sin2 = 0.0, tant = 0.0, sint = 0.0, cost = 0.0;
      double nf = 0.0;
      if (uni == 0) {
        sin2 = s * s * lam * lam;  // s = sin(theta)/lambda
        if (!(sin2 >= 1e-10 && sin2 < 1.0)) continue;
        tant = std::sqrt(sin2 / (1.0 - sin2));
        const double two_theta = 2.0 * std::atan(tant);
        double sa = 0.0;
        Calc_Aniso_Shift(J, p, n + 1, w, x[0], x[1], x[2], f, tant, sa, inv_d2, cell, 0);
        main = two_theta * Rad_To_Deg + sa;
        sint = std::sqrt(sin2);
        cost = std::sqrt(1.0 - sin2);
        shift = gpv(J, Slot_SySin, p) * std::sin(two_theta) +
                gpv(J, Slot_SyCos, p) * (Displacement_Geometry(J, p) ? std::cos(two_theta) : cost);
      } else if (uni == 1) {
        double sa = 0.0;
        Calc_Aniso_Shift(J, p, n + 1, w, x[0], x[1], x[2], f, d, sa, inv_d2, cell, 0);
        if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
          nf = 0.5 * erfcc((gpv(J, Slot_Xcross, p) + J.Control.Xcross_Shf(p) - inv_d) * (gpv(J, Slot_Width, p) + J.Control.Wcross_Shf(p)));
          main = nf * (zero + dtt1 * d) +
                 (1.0 - nf) * (gpv(J, Slot_Zerot, p) + J.Control.Zerot_Shf(p) + gpv(J, Slot_Dtt1t, p) * d - gpv(J, Slot_Dtt2t, p) / d);
          shift = sa;
          zterm = 0.0;
        } else {
          main = dtt1 * d;
          shift = gpv(J, Slot_Dtt2, p) * d * d + sa;
        }
      } else if (uni == 2) {
        double sa = 0.0;
        Calc_Aniso_Shift(J, p, n + 1, w, x[0], x[1], x[2], f, inv_d, sa, inv_d2, cell, 0);
        main = dtt1 / d;
        shift = gpv(J, Slot_Dtt2, p) / (d * d) + sa;
      } else if (uni == 3) {
        main = 2.0 * M_PI * inv_d;
      } else if (uni == 4) {
        main = inv_d;
      }
      const double pos = zterm + shift + main;
      if ((pos < x_min || pos > x_max) && !satellites) continue;
      if (n > maxreflx - 2) too_many();
      ++n;
      if (satellites) buffer.push_back(x);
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
          J.Arrays.ICOD(n, p) = J.Control.Special_Refl_Base(f) + 1 + 3 * spec_before + 3 * static_cast<int>(e);
        }
      }
      double LP = 0.0;
      Calc_LP_Absorption(J, f, p, uni == 0 ? sin2 : d, sint, cost, main, LP, w);
      J.Arrays.GGI(n, p) = J.Arrays.CCI(n, p) = J.Arrays.ALFI(n, p) = J.Arrays.BETI(n, p) = 0.0;
      if (J.Control.Res(p) != 0) {
        if (uni == 0) Calc_Instr_Profile(J, p, w, n, main, tant * tant, tant, cost);
        else if (uni == 2) Calc_Instr_Profile(J, p, w, n, main, main * main, main, 1.0);
        else if (uni == 1) Interp_Resolution_Table(J, p, n, d);
      }
      double D = 0.0, S = 0.0;
      STRAIN(J, p, n, x[0], x[1], x[2], f, D, inv_d2, cell, 0);
      Calc_Aniso_Size(J, p, n, w, x[0], x[1], x[2], f, S, inv_d2, cell, 0);
      // Layer term and layer factor.
      double L = 0.0, g = 1.0;
      if (layer >= 1 && layer <= 3) {
        const int ax = layer - 1, o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
        const bool off_zero = std::lround(x[static_cast<std::size_t>(o1)]) == 0 && std::lround(x[static_cast<std::size_t>(o2)]) == 0;
        if (!off_zero) L = x[static_cast<std::size_t>(ax)] * astar[ax] * astar[ax] * d;
        if (off_zero && order >= 1 && std::lround(x[static_cast<std::size_t>(ax)]) % order == 0) g = order;
      }
      Initial_Widths(J, p, f, n, w, main, tant, cost, d, D, S, L, nf, pos);
      J.Arrays.REFS(n, 2, p) = main;
      J.Arrays.REFS(n, 3, p) = LP * mom_mult * g;
      Forget_Held_LP(J, p, n, n);
      J.Arrays.REFS(n, 4, p) = uni == 0 ? sin2 : d;
      // 10. Starting intensities of phases whose intensities are free.
      if (jbt == Jbt_Matching_Fixed_Scale) {
        if (pf.Nat > 0) {
          double F2 = 0.0;
          Calc_SF_Nuclear(J, p, n, f, pf.Nsym, pf.Nat, atoms_before, pf.Cen, x, s * s, F2);
          J.Arrays.FF(n, p) = F2;
        } else {
          double one = 1.0;
          if (uni == 0) Calc_Pref_Orient(J, p, w, n, f, inv_d2, s * s, x, cell.GR, sin2, one, 0);
          else if (uni == 1) Calc_Pref_Orient_TOF(J, p, n, f, inv_d2, s * s, x, cell.GR, one, 0);
          else if (uni == 2) Calc_Pref_Orient_ED(J, p, f, n, inv_d2, s * s, x, cell.GR, one, 0);
          int i = 1;
          if (J.Control.Constant_Step(p) == 1 && J.Control.Step(p) != 0.0) {
            i = static_cast<int>((pos - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5);
          } else if (npts >= 1) {
            // The point nearest from above by bisection.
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
          i = std::clamp(i, 1, std::max(npts, 1));
          const double P = uni == 0 ? K * sin2 * cost : uni == 1 ? K / (d * d * d * d) : uni == 2 ? K / (d * d) : 0.0;
          const double yb = (J.Arrays.Y.size() && J.Arrays.BK.size() && npts >= 1) ? std::abs(J.Arrays.Y(i, p) - J.Arrays.BK(i, p)) : 0.0;
          const double denom = LP * ppv(J, f, Slot_Scale, p) * J.Arrays.CORR(n, p) * J.Arrays.MLT(n, p);
          J.Arrays.FF(n, p) = std::max(yb * J.Arrays.REFS(n, 1, p) / std::max(1.0, P), 0.001) / (denom != 0.0 ? denom : 1.0);
        }
      }
    }
  };

  // 5. Walk over the generated list.
  bool origin_done = false;
  for (int e = 0; e < count; ++e) {
    const auto& r = gen[static_cast<std::size_t>(e)];
    const int hh = r.hkl[0], kk = r.hkl[1], ll = r.hkl[2];
    if (std::abs(hh) > 128 || std::abs(kk) > 128 || std::abs(ll) > 128) continue;
    if (layer >= 1 && layer <= 3 && order >= 1) {
      const int idx[3] = {hh, kk, ll};
      const int ax = layer - 1;
      if (idx[(ax + 1) % 3] == 0 && idx[(ax + 2) % 3] == 0 && idx[ax] % order != 0) continue;
    }
    if (!satellites) {
      store({double(hh), double(kk), double(ll)}, 1, hh, kk, ll, 0, r.mult, false);
      continue;
    }
    auto kvec = [&](int j) {
      return V3{J.Control.Prop_Vectors.Value(1, j, f), J.Control.Prop_Vectors.Value(2, j, f),
                J.Control.Prop_Vectors.Value(3, j, f)};
    };
    if (!origin_done) {
      origin_done = true;
      for (int j = 1; j <= nvk; ++j) {
        const V3 k = kvec(j);
        if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1e-5) continue;
        store(k, 1, 0, 0, 0, j, r.mult, true);
      }
    }
    auto attempt = [&](int sign, int j) {
      V3 x{double(sign * hh), double(sign * kk), double(sign * ll)};
      if (j > 0) {
        const V3 k = kvec(j);
        for (int c = 0; c < 3; ++c) x[static_cast<std::size_t>(c)] += k[static_cast<std::size_t>(c)];
      }
      for (const V3& v : buffer) {
        bool same = true, opposite = true;
        for (int c = 0; c < 3; ++c) {
          same = same && std::abs(x[static_cast<std::size_t>(c)] - v[static_cast<std::size_t>(c)]) < tau;
          opposite = opposite && std::abs(x[static_cast<std::size_t>(c)] + v[static_cast<std::size_t>(c)]) < tau;
        }
        if ((!eff && same) || opposite) return;
      }
      const double s = RU::hs_r(x, cell);
      if (s < s_min || s > s_max) return;
      if (n > maxreflx - 2 || static_cast<int>(buffer.size()) >= maxreflx) too_many();
      store(x, sign, hh, kk, ll, j, r.mult, false);
    };
    for (int j = J.Control.Irf(f, p) == -1 ? 1 : 0; j <= nvk; ++j) attempt(1, j);
    for (int j = 1; j <= nvk; ++j) attempt(-1, j);
  }

  // 11. End.
  if (dlim > 0.001) listing(" => The effective number of generated reflections is: " + fixfmt::I(n, 8));
  J.Control.Phase_Refl_Count(f, p) = n - n0;
  Sort_Reflections(J, p, maxreflx, f);
}

}  // namespace tavrel
