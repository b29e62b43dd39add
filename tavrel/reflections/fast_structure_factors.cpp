// Structure factors of the searches and of the simulation of single-crystal intensities: the
// atom-reflection table of scattering and magnetic form factors (the first two columns of VAR),
// filled once per phase and block, and the nuclear and symmetry-mode kernels that read it, so
// that a trial configuration costs only the operator sums.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/fast_structure_factors.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// Calculates nuclear intensities of single reflections from form factors tabulated beforehand, so
// that moving atoms does not require evaluating the form factors again. Fill_Atom_Refl_Table must
// run first for the phase; it writes VAR and the extinction corrections. The two intensity
// routines then pass their atom positions to one shared operator sum, which finds its table
// entries from r_hi and nat, so both must equal those of the fill. The mode routine also keeps
// displaced positions in the job's search state until Clear_Int_Mode_Positions marks them stale.
constexpr double Two_Pi = 2.0 * M_PI;

// Indices of reflection r with its propagation vector added: 1 1 1 with k = 0 0 0.3 becomes 1 1
// 1.3. A vector number of 0 or out of range leaves the integers as they are.
std::array<double, 3> real_indices(job::Refinement_Job& J, int ph, int p, int r) {
  int f = 0, w = 0, h = 0, k = 0, l = 0;
  Unpack_Reflection(J.Arrays.IREFS(r, p), f, w, h, k, l);
  std::array<double, 3> x = {double(h), double(k), double(l)};
  const int v = J.Arrays.IHKL(r, p);
  if (v > 0 && v <= Max_Prop_Vectors)
    for (int c = 0; c < 3; ++c) x[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, v, ph);
  return x;
}

// The operator sums of steps 1-5 of the nuclear kernel, with the positions of the atoms given by
// pos (three per atom of the phase) or slots 1-3 when pos is null.
void nuclear_sum(job::Refinement_Job& J, int p, int r_hi, int r, int ph, int nsym, int nat, int offset, int cen,
                 const std::array<double, 3>& h, double s2, double& intensity,
                 const std::array<double, 3>* pos) {
  const auto& grp = J.Control.Phase_Space_Groups(ph);
  // The sums run over the nsym operators; the sines only for a phase without a centre at the
  // origin (Cen 1). The phase's intensity factor multiplies the squared sums.
  const int nops = std::min(std::clamp(nsym, 0, 192), static_cast<int>(grp.Ops.size()));
  // With a centre at the origin the sine terms cancel, so S, Bp and Bpp stay 0.
  const bool acentric = cen == 1;
  const double factor = ph >= 1 && ph <= NPHT ? J.Reader.Cen_Lat_Factor_Sq(ph) : 1.0;
  // Rotated indices and the phase of the translation of every operator.
  std::array<std::array<double, 4>, 192> hr;  // only the first nops are set and read
  // Rotating the indices once per operator spares rotating each atom's position: h.(Rx + t) equals
  // (hR).x + h.t, and o[3] keeps the h.t part.
  for (int j = 0; j < nops; ++j) {
    const auto& op = grp.Ops[static_cast<std::size_t>(j)];
    auto& o = hr[static_cast<std::size_t>(j)];
    for (int c = 0; c < 3; ++c)
      o[static_cast<std::size_t>(c)] = h[0] * op.Rotation[0][static_cast<std::size_t>(c)] +
                                       h[1] * op.Rotation[1][static_cast<std::size_t>(c)] +
                                       h[2] * op.Rotation[2][static_cast<std::size_t>(c)];
    o[3] = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
  }
  double Ap = 0.0, Bp = 0.0, App = 0.0, Bpp = 0.0;
  for (int i = 1; i <= nat; ++i) {
    const int a = offset + i;
    std::array<double, 19> v;
    for (int s = 1; s <= 18; ++s) v[static_cast<std::size_t>(s)] = J.Control.Atom_Params.Value(a, s);
    const std::array<double, 3> x = pos ? pos[i - 1] : std::array<double, 3>{v[1], v[2], v[3]};
    // The fill runs from r_hi downwards with nat entries per reflection: for r_hi = 100, nat = 5,
    // reflection 98 and atom 2 the entry is 2 * 5 + 2 = 12.
    const double f = J.Arrays.VAR((r_hi - r) * nat + i, 1);
    // The absolute value lets a negative species code still find its Dfpp, although the fill gives
    // such an atom f = 0.
    const int n = std::abs(J.Structure.Atom_Species(a, 1, p));
    const double fpp = n >= 1 && n <= N_SPE ? J.Structure.Dfpp(n, p) : 0.0;
    const double T = v[5] * std::exp(-v[4] * s2);
    const bool aniso = v[13] != 0.0 || v[14] != 0.0 || v[15] != 0.0 || v[16] != 0.0 || v[17] != 0.0 || v[18] != 0.0;
    double C = 0.0, S = 0.0;
    for (int j = 0; j < nops; ++j) {
      const auto& o = hr[static_cast<std::size_t>(j)];
      double tau = 1.0;
      // The anisotropic exponent uses the rotated indices, since each operator turns the
      // displacement tensor too; it therefore belongs inside the operator loop.
      if (aniso)
        tau = std::exp(-(v[13] * o[0] * o[0] + v[14] * o[1] * o[1] + v[15] * o[2] * o[2] +
                         2.0 * v[16] * o[0] * o[1] + 2.0 * v[17] * o[0] * o[2] + 2.0 * v[18] * o[1] * o[2]));
      // The phase in cycles, reduced to [-1/2, 1/2] before the trigonometric functions.
      double cyc = o[3] + o[0] * x[0] + o[1] * x[1] + o[2] * x[2];
      cyc -= std::nearbyint(cyc);
      const double phi = Two_Pi * cyc;
      if (acentric) {
        double sn = 0.0, cs = 0.0;
        ::sincos(phi, &sn, &cs);
        C += tau * cs;
        S += tau * sn;
      } else {
        C += tau * std::cos(phi);
      }
    }
    Ap += f * T * C;
    App += fpp * T * C;
    Bp += f * T * S;
    Bpp += fpp * T * S;
  }
  const int irf = J.Control.Irf(ph, p);
  // For these Irf values ASFA and BSFA are an input, a fixed contribution added to the sums. They
  // must not be overwritten here, or the next trial would add the previous result. In the other
  // cases they receive the total real and imaginary parts, without the intensity factor.
  if (irf == 3 || irf == -4) {
    Ap += J.Arrays.ASFA(r, p);
    Bp += J.Arrays.BSFA(r, p);
  } else {
    J.Arrays.ASFA(r, p) = Ap - Bpp;
    J.Arrays.BSFA(r, p) = Bp + App;
  }
  double I = Ap * Ap + Bp * Bp + App * App + Bpp * Bpp;
  // The four squares alone are the mean over hkl and -h-k-l; the cross term restores the intensity
  // of this one reflection. With Ap = 3, Bp = 1, App = 0.5, Bpp = 0.2 the squares give 10.29 and
  // the term -0.2, which is 2.8^2 + 1.5^2 = 10.09.
  if (std::abs(irf) == 4 && std::abs(J.Reflections.Int_Data_Type(ph, p)) < 2) I += 2.0 * (Bp * App - Ap * Bpp);
  intensity = factor * I;
}

}  // namespace

std::array<std::array<double, 3>, 3> Table_Metric(job::Refinement_Job& J, int phase, int pattern) {
  const auto v = [&](int slot) { return J.Control.Phase_Pattern_Params.Value(phase, slot, pattern); };
  std::array<std::array<double, 3>, 3> m{};
  m[0][0] = v(6), m[1][1] = v(7), m[2][2] = v(8);
  // The off-diagonal entries hold whole cross-term coefficients, so the quadratic form of the fill
  // takes each once, without a factor 2.
  m[1][2] = v(9), m[0][2] = v(10), m[0][1] = v(11);
  return m;
}

void Fill_Atom_Refl_Table(job::Refinement_Job& J, int pattern, int phase, int offset, int r_hi, int r_lo,
                          const std::array<std::array<double, 3>, 3>& metric) {
  const int p = pattern, ph = phase;
  const int nat = J.Control.Phase_Flags(ph).Nat;
  // The product is formed in 64 bits so that it cannot wrap around before it is compared with the
  // table size.
  const long long N = static_cast<long long>(r_hi - r_lo + 1) * nat;
  if (N > J.Run_Dimensions.MaxPOINT) {
    Write_Message_Num(J, "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", static_cast<int>(N), 0.0,
                      1);
    Write_Message_Stop(J, " To overcome this problem increase MaxPOINT above NATM x NREF in tavrel.dim", true);
  }
  if (r_hi < r_lo) return;
  const int nsc = J.Control.Nsc(p);
  int e = 0;
  for (int r = r_hi; r >= r_lo; --r) {
    const std::array<double, 3> h = real_indices(J, ph, p, r);
    // s2 is 1/(4 d^2), the square of sin(theta)/lambda: A = 0.0625 and 2 0 0 give 0.0625, so s =
    // 0.25 and d = 2.
    const double s2 = 0.25 * (metric[0][0] * h[0] * h[0] + metric[1][1] * h[1] * h[1] + metric[2][2] * h[2] * h[2] +
                              metric[1][2] * h[1] * h[2] + metric[0][2] * h[0] * h[2] + metric[0][1] * h[0] * h[1]);
    // Time-of-flight reflections each carry their own wavelength in REFS column 5; the others
    // share that of the file header.
    const double lambda = J.Control.Jtyp(ph, p) == -1 ? J.Arrays.REFS(r, 5, p) : J.Reflections.Int_Stats(ph, p).Lambda;
    // The extinction uses FF as it stands at the fill. The kernels below do not renew it for a
    // trial configuration.
    Calc_Extinction(J, p, r, ph, h, s2, lambda);
    const double s = std::sqrt(std::max(s2, 0.0));
    for (int i = 1; i <= nat; ++i) {
      ++e;
      const int a = offset + i;
      const int n = J.Structure.Atom_Species(a, 1, p);
      double f = 0.0;
      if (n > 0 && n <= N_SPE) {
        // A negative Nsc gives the number of leading species that may have tabulated form factors;
        // a species without points falls back to the Gaussian sum.
        if (nsc < 0 && n <= -nsc && J.Structure.Form_Points(n, p) > 0) {
          Interp_FormFactor_Table(J, p, 2000.0 * s, n, f);
          f += J.Structure.Dfp(n, p);
        } else {
          for (int k = 0; k < 4; ++k) f += J.Structure.Form_Values(2 * k + 1, n, p) * std::exp(-J.Structure.Form_Values(2 * k + 2, n, p) * s2);
          f += J.Structure.Form_Values(9, n, p) + J.Structure.Dfp(n, p);
          // Electrons: the Mott-Bethe formula (an s2 of 0 would divide by zero: the X-ray factor
          // is kept for the origin).
          if (std::abs(J.Control.Jtyp(ph, p)) == 4 && s2 > 0.0) f = 0.023934 * (J.Structure.Form_Values(11, n, p) - f) / s2;
        }
      }
      J.Arrays.VAR(e, 1) = f;
      const int mspec = J.Structure.Atom_Species(a, 2, p);
      // Column 2 is written just for atoms with a valid magnetic species; for the others the entry
      // keeps its earlier content and has no meaning.
      if (mspec > 0 && mspec <= N_SPE) {
        double g = 0.0;
        if (nsc < 0 && mspec <= -nsc) {
          Interp_FormFactor_Table(J, p, 2000.0 * s, mspec, g);
        } else {
          const auto c = [&](int k) { return J.Structure.Form_Values(k, mspec, p); };
          g = c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
        }
        J.Arrays.VAR(e, 2) = g;
      }
    }
  }
}

void Calc_SF_Int_Nuclear(job::Refinement_Job& J, int pattern, int r_hi, int r, int phase, int nsym, int nat, int offset, int cen,
                         const std::array<double, 3>& hkl, double s2, double& intensity) {
  // The null position pointer makes the sum read the atom parameters afresh, so a moved atom
  // counts at the next call without any clearing.
  nuclear_sum(J, pattern, r_hi, r, phase, nsym, nat, offset, cen, hkl, s2, intensity, nullptr);
}

void Clear_Int_Mode_Positions(job::Refinement_Job& J, int phase) {
  auto& mode_ready = J.Search.mode_ready;
  if (phase <= 0) mode_ready.fill(false);
  else if (phase <= NPHT) mode_ready[static_cast<std::size_t>(phase)] = false;
}

void Calc_SF_Int_Modes(job::Refinement_Job& J, int pattern, int r_hi, int r, int phase, int nsym, int nat, int offset, int cen,
                       const std::array<double, 3>& hkl, double s2, double& intensity) {
  const int ph = phase;
  auto& mode_positions = J.Search.mode_positions;
  auto& mode_ready = J.Search.mode_ready;
  // The displaced positions are built once and reused for all reflections. After a change of an
  // amplitude or an atom position, Clear_Int_Mode_Positions must be called, or the old positions
  // stay in use.
  if (!mode_ready[static_cast<std::size_t>(ph)]) {
    const auto& model = J.Control.Phase_Model_Data(ph);
    for (int i = 1; i <= nat; ++i) {
      const int a = offset + i;
      std::array<double, 3> x = {J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2), J.Control.Atom_Params.Value(a, 3)};
      for (const auto& pv : model.Pol_Vectors) {
        // Vectors are matched to atoms by label, and several matches add up. The amplitude comes
        // from pattern 1 whichever pattern is calculated. With x = 0.25, Coeff = 0.5, V = 0.1 and
        // q = 0.2 the coordinate becomes 0.26.
        if (fixfmt::trimmed(pv.Atm) == fixfmt::trimmed(J.Control.Atom_Label(a))) {
          const double q = J.Control.Phase_Pattern_Params.Value(ph, 97 + pv.Nm, 1);
          for (int c = 0; c < 3; ++c) x[static_cast<std::size_t>(c)] += pv.Coeff * pv.V[static_cast<std::size_t>(c)] * q;
        }
      }
      mode_positions[static_cast<std::size_t>(a)] = x;
    }
    mode_ready[static_cast<std::size_t>(ph)] = true;
  }
  // Positions are stored under the atom's overall number, while the sum counts from 0 within the
  // phase: with offset 10 the pointer starts at element 11.
  nuclear_sum(J, pattern, r_hi, r, ph, nsym, nat, offset, cen, hkl, s2, intensity, mode_positions.data() + offset + 1);
}

}  // namespace tavrel
