// Flipping ratio of one reflection of a phase whose magnetic atoms carry multipolar, orbital or
// refinable spherical form factors: nuclear and magnetic structure factors, the intensities of
// the two spin states (with extinction per state when the phase has a model), and dR/dp.
#include <cmath>
#include <complex>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "refine_support/ksx_console_messages.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/multipole_detail.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/object_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

using namespace multipole_detail;
using cd = std::complex<double>;
using multipole_kernel::Atom_Sums;

bool is_multipolar(const std::string& t) {
  return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "OCTU" || t == "DISP" || t == "MULT";
}

bool is_object(const std::string& t) {
  for (int m = 0; m < 8; ++m)
    if (t == Object_Codes[static_cast<std::size_t>(m)]) return true;
  return false;
}

void add_deriv(job::Refinement_Job& J, int num, double code, double value) {
  if (num < 1 || num > J.Arrays.DERIV.ubound(1)) return;
  // The whole multiplier, as the shift rule applies it (its sign alone would be no derivative
  // by the parameter where its places differ in size: a plainly wrong result).
  J.Arrays.DERIV(num) += code * value;
}


// Adds the derivatives of w e(phi) (e the operator's term as the sums take it: e^(i phi) for
// acentric phases, cos(phi) otherwise) with respect to x_c and to the six betas (off-diagonal
// ones doubled as in T).
void add_structural(cd w, double phi, int ic, const std::array<double, 3>& H, cd e,
                    std::array<cd, 3>& dx, std::array<cd, 6>& db) {
  const cd de = ic == 1 ? cd(-std::sin(phi), std::cos(phi)) : cd(-std::sin(phi), 0.0);
  for (int c = 0; c < 3; ++c) dx[static_cast<std::size_t>(c)] += w * de * (2.0 * Pi * H[static_cast<std::size_t>(c)]);
  const double m[6] = {H[0] * H[0], H[1] * H[1], H[2] * H[2], 2 * H[0] * H[1], 2 * H[0] * H[2], 2 * H[1] * H[2]};
  for (int j = 0; j < 6; ++j) db[static_cast<std::size_t>(j)] -= w * e * m[j];
}

}  // namespace

namespace {

// The work of one flipping ratio that its steps share: the call's arguments, the nuclear and
// magnetic structure factors, the magnetic scale, and the two intensities with their partial
// derivatives by A_M, B_M (with the extinction factors' own dependence), by A_N, B_N and by the
// three extinction factors.
struct Flipping_Work {
  int pattern = 0, reflection = 0, phase = 0, nsym = 0, nat = 0, first = 0, ic = 0;
  std::array<double, 3> h{};
  double s2 = 0.0;
  bool derivs = false, ext = false;
  cd N{}, M{};
  double AN = 0, BN = 0, AM = 0, BM = 0, k = 0.0;
  int kslot = 0;
  double M2 = 0, N2 = 0, NM = 0;
  double Ip = 0, Im = 0, R = 0;
  double dIp_dA = 0, dIp_dB = 0, dIm_dA = 0, dIm_dB = 0;
  double dIp_dAN = 0, dIp_dBN = 0, dIm_dAN = 0, dIm_dBN = 0;
  std::array<double, 3> dIp_dy{}, dIm_dy{};
  std::array<double, 6> dyp{}, dym{}, dysf{}, dmag{};
};

// Step 2: the sums of atom i over the operators, added to the nuclear and magnetic structure
// factors.
void atom_sums(job::Refinement_Job& J, Flipping_Work& K, int i, Atom_Sums& as) {
  const int pattern = K.pattern, phase = K.phase, ic = K.ic;
  const bool derivs = K.derivs;
  const double s2 = K.s2;
  const std::array<double, 3>& h = K.h;
  const KSX_Crystallographic_Symmetry::SpaceGroup_Type& G = J.Control.Phase_Space_Groups(phase);
  const KSX_Crystal_Metrics::Cell_Type& cell = J.Control.Phase_Cells(phase);
  const int a = K.first + i + 1;
  as.mpol = false;
  as.op_sum = {};
  if (derivs) {
    as.dF.fill(cd{});
    as.dmpol.clear();
    as.n_dx.fill(cd{});
    as.m_dx.fill(cd{});
    as.n_db.fill(cd{});
    as.m_db.fill(cd{});
  }
  const std::string& typ = J.Control.Atom_Typ(a);
  const double DW = std::exp(-s2 * J.Control.Atom_Params.Value(a, Slot_Biso));
  const double occ = J.Control.Atom_Params.Value(a, Slot_Occ);
  const int j = J.Structure.Atom_Species(a, 1, pattern);
  const int sp = std::abs(j);
  const cd S = sp >= 1 && sp <= N_SPE ? cd(J.Structure.Dfp(sp, pattern), J.Structure.Dfpp(sp, pattern)) : cd{};
  double fM = 0.0;
  bool unit_F = false, multipolar = false;
  if (j <= 0) {
    if (typ == "MPOL") {
      int status = 0;
      const int ms = std::abs(J.Structure.Atom_Species(a, 2, pattern));
      if (ms >= 1 && ms <= N_SPE)
        Calc_Exp_FormFactor(J, pattern, ms, a, s2, fM, status, derivs ? &as.dmpol : nullptr);
      unit_F = true;
      as.mpol = true;
    } else {
      fM = 1.0;
      multipolar = is_multipolar(typ);
    }
  }
  const std::array<std::array<double, 3>, 3> L = local_matrix(J, a);
  const std::array<double, 3> x = {J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2), J.Control.Atom_Params.Value(a, 3)};
  const double b11 = J.Control.Atom_Params.Value(a, Slot_Beta), b22 = J.Control.Atom_Params.Value(a, Slot_Beta + 1),
               b33 = J.Control.Atom_Params.Value(a, Slot_Beta + 2), b12 = J.Control.Atom_Params.Value(a, Slot_Beta + 3),
               b13 = J.Control.Atom_Params.Value(a, Slot_Beta + 4), b23 = J.Control.Atom_Params.Value(a, Slot_Beta + 5);
  cd nsum{}, msum{};
  FF_Derivs dre, dim;
  for (int o = 0; o < K.nsym; ++o) {
    const auto& op = G.Ops[static_cast<std::size_t>(o)];
    std::array<double, 3> H{};
    for (int c = 0; c < 3; ++c)
      H[static_cast<std::size_t>(c)] = h[0] * op.Rotation[0][static_cast<std::size_t>(c)] +
                                       h[1] * op.Rotation[1][static_cast<std::size_t>(c)] +
                                       h[2] * op.Rotation[2][static_cast<std::size_t>(c)];
    const double phi = 2.0 * Pi *
                       (H[0] * x[0] + H[1] * x[1] + H[2] * x[2] + h[0] * op.Translation[0] +
                        h[1] * op.Translation[1] + h[2] * op.Translation[2]);
    const double T = std::exp(-(b11 * H[0] * H[0] + b22 * H[1] * H[1] + b33 * H[2] * H[2] +
                                2.0 * (b12 * H[0] * H[1] + b13 * H[0] * H[2] + b23 * H[1] * H[2])));
    const cd e(std::cos(phi), ic == 1 ? std::sin(phi) : 0.0);
    if (!J.Structure.Nuclear_SF_Given) {
      cd of(1.0, 0.0);
      // Only shaped and anomalous objects have an object form factor of their own.
      if (j < 0 && is_object(typ)) {
        double ore = 1.0, oim = 0.0;
        Get_Object_FF(J, pattern, phase, j, a, s2, H, ore, oim);
        of = cd(ore, oim);
      }
      nsum += of * T * e;
      if (derivs) add_structural(of * T, phi, ic, H, e, as.n_dx, as.n_db);
    }
    cd F = unit_F ? cd(1.0, 0.0) : cd{};
    if (multipolar && j < 0) {
      // The copy of the atom made by this operator has its density turned by the operator:
      // its form factor at h is the atom's own at H = h R, taken in the local frame. Rotating
      // the local direction by R itself (after L) would turn 3-, 4- and 6-fold copies the
      // wrong way and give them wrong form factors.
      const std::array<double, 3> uc = KSX_Reflections_Utilities::unit_cart_hklr(H, cell);
      std::array<double, 3> u{};
      for (int r = 0; r < 3; ++r)
        u[static_cast<std::size_t>(r)] = L[static_cast<std::size_t>(r)][0] * uc[0] +
                                         L[static_cast<std::size_t>(r)][1] * uc[1] +
                                         L[static_cast<std::size_t>(r)][2] * uc[2];
      double Fr = 0.0, Fi = 0.0;
      Calc_Multipole_Terms(J, pattern, a, s2, u, Fr, Fi, derivs ? &dre : nullptr, derivs ? &dim : nullptr);
      F = cd(Fr, Fi);
      // Every operator's derivative is kept, also where F itself is (near) zero: a
      // coefficient that starts at zero has a derivative all the same, and dropping it would
      // leave its column of the normal matrix empty.
      if (derivs)
        for (int p = 19; p <= 64; ++p)
          as.dF[static_cast<std::size_t>(p - 1)] += cd(dre(p), dim(p)) * T * e;
    }
    msum += F * T * e;
    if (derivs) add_structural(F * T, phi, ic, H, e, as.m_dx, as.m_db);
  }
  as.fm = occ * DW * fM;
  as.fn = occ * DW * S;
  as.n_sum = nsum;
  as.m_sum = msum;
  if (as.mpol) as.op_sum = msum;
  K.N += occ * DW * S * nsum;
  K.M += as.fm * msum;
}

// Steps 3 and 4: the nuclear parts (from the data when they come with it), the magnetic scale
// factor of the reflection, the scaled magnetic parts, and the stored parts.
void scaled_parts(job::Refinement_Job& J, Flipping_Work& K) {
  const int reflection = K.reflection, pattern = K.pattern, ic = K.ic;
  K.AN = K.N.real(), K.BN = K.N.imag();
  if (J.Structure.Nuclear_SF_Given) {
    K.AN = J.Arrays.REFS(reflection, 5, pattern);
    K.BN = J.Arrays.REFS(reflection, 6, pattern);
  }
  // Magnetic scale factor of the reflection.
  const int isc = std::abs(J.Arrays.ICOD(reflection, pattern));
  K.kslot = 0;
  if (isc >= 1 && isc <= 5) K.kslot = isc;
  if (isc == 6) K.kslot = 12;
  K.k = 0.0;
  if (K.kslot == 0)
    KSX_Console_Messages::Console_Error_Message(
        "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  else
    K.k = J.Control.Phase_Pattern_Params.Value(K.phase, K.kslot, pattern);
  K.AM = K.k * K.M.real(), K.BM = K.k * K.M.imag();
  const double AN = K.AN, BN = K.BN, AM = K.AM, BM = K.BM;
  J.Arrays.GGI(reflection, pattern) = ic * AN;
  J.Arrays.CCI(reflection, pattern) = ic * BN;
  J.Arrays.ASFA(reflection, pattern) = ic * AM;
  J.Arrays.BSFA(reflection, pattern) = ic * BM;
  K.M2 = AM * AM + BM * BM, K.N2 = AN * AN + BN * BN, K.NM = AN * AM + BN * BM;
  const int bk_point = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + reflection;
  if (bk_point >= 1 && bk_point <= J.Arrays.BK.ubound(1)) J.Arrays.BK(bk_point, pattern) = K.M2;
}

// Step 5 with the phase's extinction model: the two intensities with their own extinction and
// their partial derivatives.
void intensities_with_extinction(job::Refinement_Job& J, Flipping_Work& K) {
  const double q2 = J.Arrays.GAM(K.reflection, K.pattern);
  const double P = J.Reader.Polarp, e = J.Reader.Polarm;
  const double AN = K.AN, BN = K.BN, AM = K.AM, BM = K.BM, M2 = K.M2, N2 = K.N2, NM = K.NM;
  double yp = 1, ym = 1, ysf = 1;
  Calc_Polarised_Extinction(J, K.pattern, K.reflection, K.phase, K.h, K.s2, AN, BN, AM, BM, yp, ym, ysf, K.dyp,
                            K.dym, K.dysf, K.dmag);
  const auto& dmag = K.dmag;
  auto& dIp_dy = K.dIp_dy;
  auto& dIm_dy = K.dIm_dy;
  const double Sp = (yp * (1 + P) + ym * (1 - P)) / 2, Dp = (yp * (1 + P) - ym * (1 - P)) / 2;
  const double Sm = (yp * (1 - e) + ym * (1 + e)) / 2, Dm = (yp * (1 - e) - ym * (1 + e)) / 2;
  const double Qsf = q2 * (1 - q2) * M2;
  const double base = N2 + q2 * q2 * M2;
  K.Ip = base * Sp + 2 * q2 * Dp * NM + ysf * Qsf;
  K.Im = base * Sm + 2 * q2 * Dm * NM + ysf * Qsf;
  dIp_dy = {(base + 2 * q2 * NM) * (1 + P) / 2, (base - 2 * q2 * NM) * (1 - P) / 2, Qsf};
  dIm_dy = {(base + 2 * q2 * NM) * (1 - e) / 2, (base - 2 * q2 * NM) * (1 + e) / 2, Qsf};
  K.dIp_dA = 2 * q2 * q2 * AM * Sp + 2 * q2 * Dp * AN + ysf * 2 * q2 * (1 - q2) * AM;
  K.dIp_dB = 2 * q2 * q2 * BM * Sp + 2 * q2 * Dp * BN + ysf * 2 * q2 * (1 - q2) * BM;
  K.dIm_dA = 2 * q2 * q2 * AM * Sm + 2 * q2 * Dm * AN + ysf * 2 * q2 * (1 - q2) * AM;
  K.dIm_dB = 2 * q2 * q2 * BM * Sm + 2 * q2 * Dm * BN + ysf * 2 * q2 * (1 - q2) * BM;
  K.dIp_dA += dIp_dy[0] * dmag[0] + dIp_dy[1] * dmag[2] + dIp_dy[2] * dmag[4];
  K.dIp_dB += dIp_dy[0] * dmag[1] + dIp_dy[1] * dmag[3] + dIp_dy[2] * dmag[5];
  K.dIm_dA += dIm_dy[0] * dmag[0] + dIm_dy[1] * dmag[2] + dIm_dy[2] * dmag[4];
  K.dIm_dB += dIm_dy[0] * dmag[1] + dIm_dy[1] * dmag[3] + dIm_dy[2] * dmag[5];
  // With respect to the nuclear parts: directly and through the factors of models 1 and 4
  // (dy/dI = (y^3 - y) / 2I of the state's intensity, as for the magnetic parts).
  K.dIp_dAN = 2 * AN * Sp + 2 * q2 * Dp * AM;
  K.dIp_dBN = 2 * BN * Sp + 2 * q2 * Dp * BM;
  K.dIm_dAN = 2 * AN * Sm + 2 * q2 * Dm * AM;
  K.dIm_dBN = 2 * BN * Sm + 2 * q2 * Dm * BM;
  const int model = J.Control.Phase_Flags(K.phase).Ext_Model;
  if (model == 1 || model == 4) {
    const double Iplus = N2 + q2 * (M2 + 2 * NM), Iminus = N2 + q2 * (M2 - 2 * NM);
    const double lim = model == 1 ? 0.001 : 1e-5;
    auto dydI = [&](double y, double I) {
      return (model == 1 ? std::abs(I) > lim : I >= lim) ? (y * y * y - y) / (2 * I) : 0.0;
    };
    const double gp = dydI(yp, Iplus), gm = dydI(ym, Iminus);
    const double dyp_dAN = gp * 2 * (AN + q2 * AM), dyp_dBN = gp * 2 * (BN + q2 * BM);
    const double dym_dAN = gm * 2 * (AN - q2 * AM), dym_dBN = gm * 2 * (BN - q2 * BM);
    K.dIp_dAN += dIp_dy[0] * dyp_dAN + dIp_dy[1] * dym_dAN;
    K.dIp_dBN += dIp_dy[0] * dyp_dBN + dIp_dy[1] * dym_dBN;
    K.dIm_dAN += dIm_dy[0] * dyp_dAN + dIm_dy[1] * dym_dAN;
    K.dIm_dBN += dIm_dy[0] * dyp_dBN + dIm_dy[1] * dym_dBN;
  }
}

// Step 5 without extinction: the two intensities and their partial derivatives.
void intensities_without_extinction(job::Refinement_Job& J, Flipping_Work& K) {
  const double q2 = J.Arrays.GAM(K.reflection, K.pattern);
  const double P = J.Reader.Polarp, e = J.Reader.Polarm;
  const double AN = K.AN, BN = K.BN, AM = K.AM, BM = K.BM, M2 = K.M2, N2 = K.N2, NM = K.NM;
  K.Ip = N2 + q2 * M2 + 2 * P * q2 * NM;
  K.Im = N2 + q2 * M2 - 2 * e * q2 * NM;
  K.dIp_dA = 2 * q2 * AM + 2 * P * q2 * AN;
  K.dIp_dB = 2 * q2 * BM + 2 * P * q2 * BN;
  K.dIm_dA = 2 * q2 * AM - 2 * e * q2 * AN;
  K.dIm_dB = 2 * q2 * BM - 2 * e * q2 * BN;
  K.dIp_dAN = 2 * AN + 2 * P * q2 * AM;
  K.dIp_dBN = 2 * BN + 2 * P * q2 * BM;
  K.dIm_dAN = 2 * AN - 2 * e * q2 * AM;
  K.dIm_dBN = 2 * BN - 2 * e * q2 * BM;
}

// Step 6: the phase of the magnetic structure factor for the Fourier files.
void magnetic_phase(job::Refinement_Job& J, const Flipping_Work& K) {
  if (J.Control.Fou(K.pattern) == 0) return;
  const double AM = K.AM, BM = K.BM, M2 = K.M2;
  double psi = 0.0;
  if (K.ic == 1) {
    const double mod = std::sqrt(M2);
    double sn = M2 < 1e-5 ? 0.0 : BM / mod;
    sn = std::max(-1.0, std::min(1.0, sn));
    psi = M2 < 1e-6 ? 0.0 : std::asin(sn);
    if (AM < 0.0) psi = Pi - psi;
    if (psi < 0.0) psi += 2.0 * Pi;
  } else {
    psi = AM < 0.0 ? Pi : 0.0;
  }
  J.Arrays.FHASEN(K.reflection, K.pattern) = psi;
}

double ratio_deriv(const Flipping_Work& K, double dIp, double dIm) { return (dIp - K.R * dIm) / K.Im; }

// Step 7, the phase's parameters: the selected scale factor and the extinction parameters.
void scale_and_extinction_derivs(job::Refinement_Job& J, const Flipping_Work& K) {
  const int phase = K.phase, pattern = K.pattern, kslot = K.kslot;
  const double dR_dA = ratio_deriv(K, K.dIp_dA, K.dIm_dA), dR_dB = ratio_deriv(K, K.dIp_dB, K.dIm_dB);
  if (kslot != 0 && K.k > 1e-4) {
    const int num = J.Control.Phase_Pattern_Params.Num(phase, kslot, pattern);
    if (num != 0)
      add_deriv(J, num, J.Control.Phase_Pattern_Params.Code(phase, kslot, pattern), (K.AM * dR_dA + K.BM * dR_dB) / K.k);
  }
  if (!K.ext) return;
  for (int jx = 0; jx < 6; ++jx) {
    const int num = J.Control.Phase_Pattern_Params.Num(phase, 13 + jx, pattern);
    if (num == 0) continue;
    const std::size_t u = static_cast<std::size_t>(jx);
    const double dIp = K.dIp_dy[0] * K.dyp[u] + K.dIp_dy[1] * K.dym[u] + K.dIp_dy[2] * K.dysf[u];
    const double dIm = K.dIm_dy[0] * K.dyp[u] + K.dIm_dy[1] * K.dym[u] + K.dIm_dy[2] * K.dysf[u];
    add_deriv(J, num, J.Control.Phase_Pattern_Params.Code(phase, 13 + jx, pattern), ratio_deriv(K, dIp, dIm));
  }
}

// Step 7, the atoms: positions, displacements and occupancies of every atom (the nuclear part
// only when it is computed here, not taken from the data): without them a coded position or
// displacement of such a phase would get a zero derivative and an empty column of the normal
// matrix. Then the form-factor parameters 19 to 64 of the atoms with N_t > 3.
void atom_derivs(job::Refinement_Job& J, const Flipping_Work& K, const std::vector<Atom_Sums>& sums) {
  const double s2 = K.s2, k = K.k;
  const double dR_dA = ratio_deriv(K, K.dIp_dA, K.dIm_dA), dR_dB = ratio_deriv(K, K.dIp_dB, K.dIm_dB);
  const double dR_dAN = ratio_deriv(K, K.dIp_dAN, K.dIm_dAN), dR_dBN = ratio_deriv(K, K.dIp_dBN, K.dIm_dBN);
  for (int i = 0; i < K.nat; ++i) {
    const int a = K.first + i + 1;
    const Atom_Sums& as = sums[static_cast<std::size_t>(i)];
    const double occ = J.Control.Atom_Params.Value(a, Slot_Occ);
    auto add = [&](int slot, cd dN, cd dM) {
      const int num = J.Control.Atom_Params.Num(a, slot);
      if (num == 0) return;
      if (J.Structure.Nuclear_SF_Given) dN = {};
      dM *= k;
      add_deriv(J, num, J.Control.Atom_Params.Code(a, slot),
                dR_dAN * dN.real() + dR_dBN * dN.imag() + dR_dA * dM.real() + dR_dB * dM.imag());
    };
    for (int c = 0; c < 3; ++c)
      add(c + 1, as.fn * as.n_dx[static_cast<std::size_t>(c)], as.fm * as.m_dx[static_cast<std::size_t>(c)]);
    add(Slot_Biso, -s2 * as.fn * as.n_sum, -s2 * as.fm * as.m_sum);
    if (occ != 0.0) add(Slot_Occ, as.fn * as.n_sum / occ, as.fm * as.m_sum / occ);
    for (int j = 0; j < 6; ++j)
      add(Slot_Beta + j, as.fn * as.n_db[static_cast<std::size_t>(j)], as.fm * as.m_db[static_cast<std::size_t>(j)]);
  }
  for (int i = 0; i < K.nat; ++i) {
    const int a = K.first + i + 1;
    if (J.Control.Atom_N_t(a) <= 3) continue;
    const Atom_Sums& as = sums[static_cast<std::size_t>(i)];
    for (int p = 19; p <= 64; ++p) {
      const int num = J.Control.Atom_Params.Num(a, p);
      if (num == 0) continue;
      // d(k M)/dp of this atom: the intensities use the scaled M, so k enters the chain rule
      // (leaving it out makes these derivatives low by k).
      cd dM;
      if (as.mpol) {
        const double occDW = J.Control.Atom_Params.Value(a, Slot_Occ) * std::exp(-s2 * J.Control.Atom_Params.Value(a, Slot_Biso));
        dM = k * occDW * as.dmpol(p) * as.op_sum;
      } else {
        dM = k * as.fm * as.dF[static_cast<std::size_t>(p - 1)];
      }
      add_deriv(J, num, J.Control.Atom_Params.Code(a, p), dR_dA * dM.real() + dR_dB * dM.imag());
    }
  }
}

}  // namespace

void Calc_SF_Multipole(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int first,
                       int ic, const std::array<double, 3>& h, double s2, double& R) {
  Flipping_Work K;
  K.pattern = pattern, K.reflection = reflection, K.phase = phase, K.nsym = nsym, K.nat = nat, K.first = first, K.ic = ic;
  K.h = h;
  K.s2 = s2;
  K.derivs = J.Control.Nref_Par > 0 && std::abs(J.Control.Cry) < Cry_Global_Search;
  // Working sums kept between calls (the kernel is not re-entrant).
  std::vector<Atom_Sums>& sums = J.Caches.Multipole.sums;
  sums.resize(static_cast<std::size_t>(std::max(nat, 0)));
  for (int i = 0; i < nat; ++i) atom_sums(J, K, i, sums[static_cast<std::size_t>(i)]);
  scaled_parts(J, K);
  K.ext = J.Control.Phase_Flags(phase).Ext_Model != 0;
  if (K.ext)
    intensities_with_extinction(J, K);
  else
    intensities_without_extinction(J, K);
  K.R = K.Ip / K.Im;
  R = K.R;
  magnetic_phase(J, K);
  if (!K.derivs) return;
  scale_and_extinction_derivs(J, K);
  atom_derivs(J, K, sums);
}

}  // namespace tavrel
