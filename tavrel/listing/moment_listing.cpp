// Magnetic block of the cycle listing: the domain populations, the moment parameters of every
// magnetic atom with the clamps and angle reductions of the phase's moment form, the helix
// constraint, the modulus or the cell-axis components of each moment with their deviations, and
// the sums of the moment restraints.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/listing/restraint_sums.h"
#include "tavrel/messages.h"
#include "tavrel/setup/setup_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::I;
using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

constexpr double Deg_Rad = 0.017453292;

std::size_t su(int i) { return static_cast<std::size_t>(i); }

// Remainder of the truncated division by 360 (keeps the sign).
double mod360(double v) { return std::fmod(v, 360.0); }

long long trunc_int(double v) { return static_cast<long long>(std::trunc(v)); }

double cosd(double a) { return std::cos(a * Deg_Rad); }
double sind(double a) { return std::sin(a * Deg_Rad); }

enum class Form { User, Basis, Cartesian, Mr_Mi, Spherical };

// The state of one atom's moment slots in this call.
struct Atom_Slots {
  job::Refinement_Job& J;
  int a = 0;
  std::array<double, 16> shift{}, sigma{};
  double v(int k) const { return J.Control.Atom_Params.Value(a, k); }
  int n(int k) const { return J.Control.Atom_Params.Num(a, k); }
  double m(int k) const { return Code_Multiplier(J.Control.Atom_Params.Code(a, k), n(k)); }
};

// Covariance of the parameters behind slots ks of the atom: mult x mult x RJAC, 0 for a slot that
// is not refined.
Mat3 covariance(job::Refinement_Job& J, const Atom_Slots& s, const std::array<int, 3>& ks) {
  Mat3 c{};
  const int P = Listing_NPAR(J);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int ni = s.n(ks[su(i)]), nj = s.n(ks[su(j)]);
      if (ni <= 0 || nj <= 0 || ni > P || nj > P) continue;
      c[su(i)][su(j)] = s.m(ks[su(i)]) * s.m(ks[su(j)]) * J.Arrays.RJAC(ni, nj);
    }
  return c;
}

struct Cell_Frame {
  Vec3 L{};           // a, b, c
  Mat3 Cr_Orth{}, Orth_Cr{};
  Mat3 G{};           // metric with unit diagonal
};

Vec3 mat_vec(const Mat3& m, const Vec3& x) {
  Vec3 y{};
  for (int i = 0; i < 3; ++i) y[su(i)] = m[su(i)][0] * x[0] + m[su(i)][1] * x[1] + m[su(i)][2] * x[2];
  return y;
}

// Modulus of a moment given by components along the cell axes, and its deviation.
void cartesian_modulus(job::Refinement_Job& J, const Atom_Slots& s, int first, const Cell_Frame& c, bool real, double& M, double& sM) {
  const Vec3 m = {s.v(first), s.v(first + 1), s.v(first + 2)};
  const Vec3 X = mat_vec(c.Cr_Orth, {m[0] / c.L[0], m[1] / c.L[1], m[2] / c.L[2]});
  M = std::sqrt(X[0] * X[0] + X[1] * X[1] + X[2] * X[2]);
  const Vec3 D = mat_vec(c.G, m);
  const Mat3 V = covariance(J, s, {first, first + 1, first + 2});
  double var = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) var += D[su(i)] * D[su(j)] * V[su(i)][su(j)];
  if (real && var < 0.0) Write_Message(J, " Something is going wrong in magnetic moment!");
  sM = M > 0.0 ? std::sqrt(std::abs(var)) / M : 0.0;
}

// Components along the cell axes of a moment given by modulus and angles (slots first .. +2),
// with their deviations.
void spherical_components(job::Refinement_Job& J, const Atom_Slots& s, int first, const Cell_Frame& c, Vec3& K, Vec3& sK) {
  const double mom = s.v(first), ph = s.v(first + 1), th = s.v(first + 2);
  auto to_cell = [&](const Vec3& x) {
    const Vec3 y = mat_vec(c.Orth_Cr, x);
    return Vec3{c.L[0] * y[0], c.L[1] * y[1], c.L[2] * y[2]};
  };
  K = to_cell({mom * sind(th) * cosd(ph), mom * sind(th) * sind(ph), mom * cosd(th)});
  Vec3 dmom{};
  if (std::abs(mom) >= 1.0e-12)
    for (int i = 0; i < 3; ++i) dmom[su(i)] = K[su(i)] / mom;
  Vec3 dph = to_cell({-mom * sind(th) * sind(ph), mom * sind(th) * cosd(ph), 0.0});
  Vec3 dth = to_cell({mom * cosd(th) * cosd(ph), mom * cosd(th) * sind(ph), -mom * sind(th)});
  for (int i = 0; i < 3; ++i) {
    dph[su(i)] *= Deg_Rad;
    dth[su(i)] *= Deg_Rad;
  }
  const Mat3 V = covariance(J, s, {first, first + 1, first + 2});
  for (int i = 0; i < 3; ++i) {
    const Vec3 jac = {dmom[su(i)], dph[su(i)], dth[su(i)]};
    double var = 0.0;
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) var += jac[su(p)] * jac[su(q)] * V[su(p)][su(q)];
    sK[su(i)] = std::sqrt(std::abs(var));
  }
}

std::string value_sigma_f6(double v, double s) { return F(v, 8, 3) + "(" + F(s, 6, 3) + ")"; }

// The headings of the moment form, to the listing and to the summary.
void headings(Form form, const Phase_Flags_Type& fl, bool listed, bool final) {
  std::string out, sum;
  switch (form) {
    case Form::User:
      out = "\n =>   User-defined Magnetic Parameters :\n"
            " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8\n"
            "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11\n"
            "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14\n"
            "              P15      dP15      sP15\n";
      sum = "\n ==>  User-defined Magnetic Parameters\n\n"
            " Name       P6       P7        P8        P9       P10       P11\n"
            "           sP6      sP7       sP8       sP9      sP10      sP11\n"
            "           P12      P13       P14       P15                    \n"
            "          sP12     sP13      sP14      sP15     \n";
      break;
    case Form::Basis: {
      out = "\n =>   Coefficients of basis vectors, shifts, and standard deviations:\n"
            " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3\n"
            "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6\n"
            "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9\n"
            "          MPhas     dMPhas   sMPhas\n";
      std::string ind = std::string(6, ' ');
      const int nb = std::clamp(fl.N_Bas, 0, 12);
      for (int i = 1; i <= nb; ++i) {
        if (i == 10) ind += "\n";
        ind += "  C" + I(i, 1) + ":" + I(fl.Basis_Imag[su(i - 1)], 1) + "  ";
      }
      sum = "\n\n ==>  COEFFICIENTS OF BASIS VECTORS: \n\n"
            "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients\n" +
            ind + "\n ";
      break;
    }
    case Form::Cartesian:
      out = "\n\n => Magnetic moment parameters, shifts, and standard deviations\n\n"
            " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas";
      sum = "\n ==> MAGNETIC MOMENT PARAMETERS:\n\n"
            "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas\n";
      break;
    case Form::Mr_Mi:
      out = "\n\n => Magnetic moment parameters, shifts, and standard deviations\n"
            "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi\n"
            "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas";
      sum = "\n\n => Magnetic moment parameters and standard deviations\n"
            "   Atom       Mr        Mi       Chi       Phi     Theta      Phas\n"
            "             sMr       sMi      sChi      sPhi    sTheta     sPhas";
      break;
    case Form::Spherical:
      out = "\n\n => Magnetic moment parameters, shifts, and standard deviations\n\n"
            " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas sMPhas ";
      sum = "\n ==> MAGNETIC MOMENT PARAMETERS:\n\n"
            "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas\n"
            "          Mx      sMx      My      sMy      Mz      sMz\n";
      break;
  }
  if (listed) Out_Line(out);
  if (final) Sum_Line(sum);
}

// Domain populations: shift, renormalisation so that they sum to 1, records and listing.
void domain_populations(job::Refinement_Job& J, int ph, Listing_Call& call) {
  const int set = J.Control.Phase_Flags(ph).MagDom_Set;
  if (set < 1 || set > Max_Magnetic_Domain_Sets) return;
  Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(set);
  const int nd = std::min(d.Count, Max_Magnetic_Domains);
  if (nd < 1) return;
  std::array<std::array<double, Max_Magnetic_Domains + 1>, 3> shift{}, sigma{};
  for (int i = 1; i <= nd; ++i)
    for (int j = 1; j <= 2; ++j) {
      const int n = static_cast<int>(std::lround(d.Num(j, i)));
      Shift_Value(J, d.Population(j, i), n, Code_Multiplier(d.Code(j, i), n), J.Control.R_pr, shift[su(j)][su(i)],
                  sigma[su(j)][su(i)], call);
    }
  double sum1 = 0.0, sum2 = 0.0;
  for (int i = 1; i < nd; ++i) sum1 += d.Population(1, i);
  for (int i = 1; i < nd; ++i) sum2 += d.Population(2, i);
  if (d.Chiral)
    d.Population(2, nd) = 1.0 - (sum1 + d.Population(1, nd)) - sum2;
  else
    d.Population(1, nd) = 1.0 - sum1;
  // The records follow the renormalisation: a record made before it would keep, for a refined
  // last population, a value the model no longer holds, which the parameter list and the
  // linear restraints read.
  for (int i = 1; i <= nd; ++i)
    for (int j = 1; j <= 2; ++j) {
      const int n = static_cast<int>(std::lround(d.Num(j, i)));
      Record_Shift(J, d.Population(j, i), n, Code_Multiplier(d.Code(j, i), n), shift[su(j)][su(i)], sigma[su(j)][su(i)],
                   call);
    }
  auto lines = [&](bool with_shift) {
    std::string l;
    for (int i = 1; i <= nd; ++i)
      for (int j = 1; j <= (d.Chiral ? 2 : 1); ++j) {
        l += std::string(j == 1 ? "      Domain #" : " Chir-Domain #") + I(i, 2) + " Pop:" + F(d.Population(j, i), 12, 5);
        if (with_shift) l += F(shift[su(j)][su(i)], 12, 5);
        l += F(sigma[su(j)][su(i)], 12, 5) + "\n";
      }
    return l + " ";
  };
  if (call.Listed) Out_Line("\n\n ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): \n\n" + lines(true));
  if (call.Final) Sum_Line("\n\n ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): \n\n" + lines(false));
}

// The cell frame of the phase with the angles of the first pattern in use that holds it.
Cell_Frame cell_frame(job::Refinement_Job& J, int ph) {
  const KSX_Crystal_Metrics::Cell_Type& cell = J.Control.Phase_Cells(ph);
  Cell_Frame c;
  c.L = cell.cell_len;
  c.Cr_Orth = cell.Cr_Orth_cel;
  c.Orth_Cr = cell.Orth_Cr_cel;
  Vec3 ang = cell.cell_ang;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Pattern_Flag(p) != 0 && J.Control.Contrib(ph, p) != 0) {
      ang = {J.Control.Cell_Constants(ph, 4, p), J.Control.Cell_Constants(ph, 5, p), J.Control.Cell_Constants(ph, 6, p)};
      break;
    }
  const double ca = cosd(ang[0]), cb = cosd(ang[1]), cg = cosd(ang[2]);
  c.G = {{{1.0, cg, cb}, {cg, 1.0, ca}, {cb, ca, 1.0}}};
  return c;
}

// True when the atom's moment belongs to a propagation vector equivalent to -k.
// An atom of the symmetry-mode phase that carries the positions of a magnetic phase.
struct Mode_Position {
  std::string label;
  std::array<double, 3> x;
};

// The atoms of the first earlier phase of symmetry modes whose name holds "magph" and its
// own number (one digit and a blank, or two digits), each at its stored position moved by the
// modes of that phase; empty without such a phase.
std::vector<Mode_Position> mode_positions(job::Refinement_Job& J, int ph) {
  std::vector<Mode_Position> out;
  if (!J.Reader.Modes_Present || ph <= 1) return out;
  int offset = 0;
  for (int q = 1; q < ph; ++q) {
    const Phase_Flags_Type& f = J.Control.Phase_Flags(q);
    const std::string tag = "magph" + (q <= 9 ? std::to_string(q) + " " : std::to_string(q));
    if (std::abs(f.Jbt) == Jbt_Symmetry_Modes && (J.Control.Phase_Name(q) + " ").find(tag) != std::string::npos) {
      for (int k = offset + 1; k <= offset + f.Nat; ++k) {
        Mode_Position m{fixfmt::trimmed(J.Control.Atom_Label(k)), {}};
        for (int c = 0; c < 3; ++c) m.x[su(c)] = J.Control.Atom_Params.Value(k, 1 + c);
        for (const auto& v : J.Control.Phase_Model_Data(q).Pol_Vectors)
          if (fixfmt::trimmed(v.Atm) == m.label)
            for (int c = 0; c < 3; ++c)
              m.x[su(c)] += v.Coeff * v.V[su(c)] * J.Control.Phase_Pattern_Params.Value(q, 97 + v.Nm, 1);
        out.push_back(m);
      }
      return out;
    }
    offset += f.Nat;
  }
  return out;
}

bool k_equivalent(job::Refinement_Job& J, int a, int ph) {
  const int vek = J.Control.Atom_Ikv(a);
  if (vek == 0) return false;
  int k = vek;
  if (vek < 0) {
    const int h = std::abs(J.Control.Phase_Flags(ph).Nvk) / 2;
    k = fixfmt::trimmed(J.Control.Minus_K_Flag(ph)) == "Y" ? h + std::abs(vek) : std::abs(vek) + 1;
  }
  return k >= 1 && k <= 48 && J.Setup.KmK_Flag(k, ph) == 1;
}

}  // namespace

namespace {

// The work of the magnetic block of one phase that its steps share: the phase's flags, whether
// the call lists the cycle and the final values and writes the keyword file, the moment form,
// |Jbt| and the phase's cell frame.
struct Moment_Listing {
  const Phase_Flags_Type& fl;
  Listing_Call& call;
  bool listed = false, final = false, rpa = false, spherical = false;
  int ajbt = 0;
  Form head = Form::Cartesian;
  Cell_Frame cell;
};

// The moment form by the phase's structure type and flags.
Form moment_form(const Phase_Flags_Type& fl) {
  const bool spherical = fl.Jbt < 0;
  if (std::abs(fl.Jbt) == Jbt_Magnetic_User_Model) return Form::User;
  if (!spherical && fl.Isy == -2) return Form::Basis;
  if (!spherical) return Form::Cartesian;
  if (fl.Hel == 2) return Form::Mr_Mi;
  return Form::Spherical;
}

// Value, shift and sigma of slot k, and of a list of slots in turn.
std::vector<double> triple(const Atom_Slots& s, int k) { return std::vector<double>{s.v(k), s.shift[su(k)], s.sigma[su(k)]}; }
std::vector<double> triples(const Atom_Slots& s, std::initializer_list<int> ks) {
  std::vector<double> x;
  for (int k : ks) {
    const auto t = triple(s, k);
    x.insert(x.end(), t.begin(), t.end());
  }
  return x;
}

// Step 2: the shifts of the atom's moment slots 6 to kmax with the clamps and angle reductions
// of the moment form.
void shift_moment_slots(job::Refinement_Job& J, const Moment_Listing& W, Atom_Slots& s) {
  const Phase_Flags_Type& fl = W.fl;
  const int a = s.a;
  const int kmax = (W.head == Form::User || W.head == Form::Basis) ? 15 : 12;
  for (int k = 6; k <= kmax; ++k) {
    double& v = J.Control.Atom_Params.Value(a, k);
    Shift_Value(J, v, s.n(k), s.m(k), J.Control.R_at, s.shift[su(k)], s.sigma[su(k)], W.call);
    if (fl.Hel == 2) {
      for (int r : {6, 7})
        if (std::abs(J.Control.Atom_Params.Value(a, r)) < 0.0001) J.Control.Atom_Params.Value(a, r) = 0.0001;
      if (k >= 8 && k <= 10) v = mod360(v);
    } else {
      if (W.spherical && k > 6 && k != 9 && k != 12) v = mod360(v);
      if (fl.Jbt < 0 && std::abs(J.Control.Atom_Params.Value(a, 6)) < 0.001) J.Control.Atom_Params.Value(a, 6) = 0.001;
      if (fl.Jbt == Jbt_Magnetic_User_Model) {
        if (k == 7 || k >= 9) v = mod360(v);
      } else if (k == 12) {
        v -= std::trunc(v);
      }
    }
    Record_Shift(J, v, s.n(k), s.m(k), s.shift[su(k)], s.sigma[su(k)], W.call);
  }
}

// Step 3: a helix's imaginary part perpendicular to its real part.
void helix_constraint(job::Refinement_Job& J, const Moment_Listing& W, const Atom_Slots& s) {
  const Phase_Flags_Type& fl = W.fl;
  const int a = s.a;
  if (!(fl.Hel == 1 && fl.Isy != -2)) return;
  if (fl.Jbt == Jbt_Magnetic && s.n(8) != 0) {
    const double R1 = s.v(6), R2 = s.v(7), R3 = s.v(8), I1 = s.v(9), I2 = s.v(10);
    const double cg = W.cell.G[0][1], cb = W.cell.G[0][2], ca = W.cell.G[1][2];
    const double den = R3 + R1 * cb + R2 * ca;
    // A zero divisor leaves I3 as it is rather than put a value that is no number.
    if (den != 0.0)
      J.Control.Atom_Params.Value(a, 11) = -(R1 * I1 + R2 * I2 + cg * (R1 * I2 + R2 * I1) + R3 * (I1 * cb + I2 * ca)) / den;
  } else if (fl.Jbt == -Jbt_Magnetic && s.n(7) != 0) {
    const double phr = s.v(7), thr = s.v(8), thi = s.v(11);
    if (std::abs(thr - thi) > 90.0) {
      J.Control.Atom_Params.Value(a, 10) = phr;
      J.Control.Atom_Params.Value(a, 11) = thr + 90.0;
    } else {
      const double x = -std::cos(thr * Deg_Rad) / std::sin(thr * Deg_Rad) * std::cos(thi * Deg_Rad) /
                       std::sin(thi * Deg_Rad);
      J.Control.Atom_Params.Value(a, 10) = phr + std::acos(std::clamp(x, -1.0, 1.0)) / Deg_Rad;
    }
  }
}

// Steps 4 and 5, user model: the fifteen slots.
void list_user_model(const Moment_Listing& W, const Atom_Slots& s, const std::string& label) {
  if (W.listed)
    Out_Line(fixfmt::write("(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", label,
                           triples(s, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15})));
  if (W.final) {
    std::vector<double> x;
    for (int k = 6; k <= 11; ++k) x.push_back(s.v(k));
    for (int k = 6; k <= 11; ++k) x.push_back(s.sigma[su(k)]);
    for (int k = 12; k <= 15; ++k) x.push_back(s.v(k));
    for (int k = 12; k <= 15; ++k) x.push_back(s.sigma[su(k)]);
    Sum_Line(fixfmt::write("(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4),/,9X,4(1X,F9.4),/,9X,4(1X,F9.4))", label, x));
  }
}

// Steps 4 and 5, moduli and angles of the real and imaginary parts (Hel = 2).
void list_mr_mi(const Moment_Listing& W, const Atom_Slots& s, const std::string& label) {
  if (W.listed)
    Out_Line(fixfmt::write("(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", label,
                           triples(s, {6, 7, 8, 9, 10, 12})));
  if (W.final) {
    std::vector<double> x;
    for (int k : {6, 7, 8, 9, 10, 12}) x.push_back(s.v(k));
    for (int k : {6, 7, 8, 9, 10, 12}) x.push_back(s.sigma[su(k)]);
    Sum_Line(fixfmt::write("(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", label, x));
  }
}

// Steps 4 and 5, basis-function coefficients.
void list_basis(const Moment_Listing& W, const Atom_Slots& s, const std::string& label) {
  if (W.listed)
    Out_Line(fixfmt::write("(3X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", label,
                           triples(s, {6, 7, 8, 9, 10, 11, 13, 14, 15, 12})));
  if (W.final) {
    std::string l = "   " + label;
    const int ck[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
    for (int c = 1; c <= 9; ++c) {
      if (c == 4 || c == 7) l += "\n" + std::string(9, ' ');
      l += " C" + I(c, 1) + "=" + F(s.v(ck[c - 1]), 9, 4) + "(" + I(std::lround(1.0e4 * s.sigma[su(ck[c - 1])]), 4) + ")";
    }
    l += "\n" + std::string(10, ' ') + "Phase/2pi=" + F(s.v(12), 9, 4) + "(" + I(std::lround(1.0e4 * s.sigma[12]), 4) + ")";
    Sum_Line(l);
  }
}

// Steps 4 and 5, modulus and angles: the components along the cell axes with their sigmas.
void list_spherical(job::Refinement_Job& J, const Moment_Listing& W, const Atom_Slots& s, const std::string& label, bool imaginary) {
  const bool rpa = W.rpa;
  if (W.listed) Out_Line(fixfmt::write("(1X,A,2X,3(3F8.3,1X),3F7.4)", label, triples(s, {6, 7, 8, 12})));
  Vec3 K{}, sK{};
  spherical_components(J, s, 6, W.cell, K, sK);
  if (W.final) {
    Sum_Line(" " + label + " " + value_sigma_f6(s.v(6), s.sigma[6]) + " " + value_sigma_f6(s.v(7), s.sigma[7]) + " " +
             value_sigma_f6(s.v(8), s.sigma[8]) + " " + "  " + F(s.v(12), 7, 4) + "(" +
             I(trunc_int(1.0e4 * s.sigma[12]), 4) + ")");
    if (rpa) {
      Rpa_Line("SPHR " + label + F(s.v(6), 10, 5) + F(s.v(7), 10, 5) + F(s.v(8), 10, 5) + F(s.v(12), 10, 5));
      Rpa_Line("SIGM     " + F(s.sigma[6], 10, 5) + F(s.sigma[7], 10, 5) + F(s.sigma[8], 10, 5) + F(s.sigma[12], 10, 5));
    }
    std::string l = "     ";
    for (int c = 0; c < 3; ++c) l += " " + value_sigma_f6(K[su(c)], sK[su(c)]);
    Sum_Line(l);
  }
  if (!imaginary) return;
  if (W.listed) Out_Line(fixfmt::write("(9X,3(3F8.3,1X),A)", triples(s, {9, 10, 11}), "-> Imaginary components"));
  Vec3 KI{}, sKI{};
  spherical_components(J, s, 9, W.cell, KI, sKI);
  if (W.final) {
    std::string l = std::string(8, ' ');
    for (int k = 9; k <= 11; ++k) l += value_sigma_f6(s.v(k), s.sigma[su(k)]) + " ";
    Sum_Line(l + "-> Imag. components");
    if (rpa) {
      Rpa_Line("SPHI " + label + F(s.v(9), 10, 5) + F(s.v(10), 10, 5) + F(s.v(11), 10, 5));
      Rpa_Line("SIGM     " + F(s.sigma[9], 10, 5) + F(s.sigma[10], 10, 5) + F(s.sigma[11], 10, 5));
    }
    std::string c = std::string(6, ' ');
    for (int j = 0; j < 3; ++j) c += value_sigma_f6(KI[su(j)], sKI[su(j)]) + " ";
    Sum_Line(c + "-> Imag. components\n");
  }
}

// Steps 4 and 5, components: the modulus with its sigma.
void list_cartesian(job::Refinement_Job& J, const Moment_Listing& W, const Atom_Slots& s, const std::string& label, bool imaginary) {
  const bool rpa = W.rpa;
  double M = 0.0, sM = 0.0;
  cartesian_modulus(J, s, 6, W.cell, true, M, sM);
  auto comp = [&](int k) { return F(s.v(k), 7, 3) + "(" + I(trunc_int(1000.0 * s.sigma[su(k)]), 3) + ") "; };
  if (W.final) {
    Sum_Line(" " + label + " " + comp(6) + comp(7) + comp(8) + "  " + F(M, 7, 4) + "(" + I(trunc_int(1.0e4 * sM), 4) +
             ")   " + F(s.v(12), 7, 4) + "(" + I(trunc_int(1.0e4 * s.sigma[12]), 4) + ")");
    if (rpa) {
      Rpa_Line("MOMR " + label + F(s.v(6), 10, 5) + F(s.v(7), 10, 5) + F(s.v(8), 10, 5) + F(M, 10, 5) + F(s.v(12), 10, 5));
      Rpa_Line("SIGM     " + F(s.sigma[6], 10, 5) + F(s.sigma[7], 10, 5) + F(s.sigma[8], 10, 5) + F(sM, 10, 5) +
               F(s.sigma[12], 10, 5));
    }
  }
  if (W.listed) {
    std::vector<double> x = triples(s, {6, 7, 8});
    x.insert(x.end(), {M, sM});
    const auto t = triple(s, 12);
    x.insert(x.end(), t.begin(), t.end());
    Out_Line(fixfmt::write("(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)", label, x));
  }
  if (!imaginary) return;
  double MI = 0.0, sMI = 0.0;
  cartesian_modulus(J, s, 9, W.cell, false, MI, sMI);
  if (MI < 1.0e-12) MI = sMI = 0.0;
  if (W.final) {
    Sum_Line(std::string(6, ' ') + comp(9) + comp(10) + comp(11) + "  " + F(MI, 7, 4) + "(" +
             I(trunc_int(1.0e4 * sMI), 4) + ")" + "-> Imag. components");
    if (rpa) {
      Rpa_Line("MOMI " + label + F(s.v(9), 10, 5) + F(s.v(10), 10, 5) + F(s.v(11), 10, 5) + F(MI, 10, 5));
      Rpa_Line("SIGM     " + F(s.sigma[9], 10, 5) + F(s.sigma[10], 10, 5) + F(s.sigma[11], 10, 5) + F(sMI, 10, 5));
    }
  }
  if (W.listed) {
    std::vector<double> x = triples(s, {9, 10, 11});
    x.insert(x.end(), {MI, sMI});
    const auto t = triple(s, 12);
    x.insert(x.end(), t.begin(), t.end());
    Out_Line(fixfmt::write("(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)", x, "-> Imaginary components"));
  }
}

// Steps 4 and 5 by the moment form of the phase.
void list_moment(job::Refinement_Job& J, const Moment_Listing& W, const Atom_Slots& s, const std::string& label, bool imaginary) {
  const Phase_Flags_Type& fl = W.fl;
  if (W.ajbt == Jbt_Magnetic_User_Model)
    list_user_model(W, s, label);
  else if (fl.Hel == 2)
    list_mr_mi(W, s, label);
  else if (W.ajbt == Jbt_Magnetic && fl.Isy == -2)
    list_basis(W, s, label);
  else if (W.spherical)
    list_spherical(J, W, s, label, imaginary);
  else
    list_cartesian(J, W, s, label, imaginary);
}

// Step 6: the sums of the phase's moment restraints.
void moment_restraint_sums(job::Refinement_Job& J, const Moment_Listing& W, int ph) {
  if (W.fl.Mom == 0) return;
  const std::string l = Restraint_Sums_Lines(J, {" => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/",
                                              "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", "    S2=     Sum{w(yobs-ycal)**2} =",
                                              "   Rms=Sqrt{Sum[Mobs-Mcal]**2/"},
                                             J.Cycle.Restraint_Sums(Restraint_Moment, ph), 2);
  if (W.listed) Out_Line(l);
  if (W.final) Sum_Line(l);
}

}  // namespace

void List_Moment_Shifts(job::Refinement_Job& J, int ph, Listing_Call& call) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const bool listed = call.Listed, final = call.Final;
  const bool rpa = final && J.Control.Rpa > 0;
  const bool spherical = fl.Jbt < 0;
  const int ajbt = std::abs(fl.Jbt);

  domain_populations(J, ph, call);

  const Form head = moment_form(fl);
  headings(head, fl, listed, final);

  const Moment_Listing W{fl, call, listed, final, rpa, spherical, ajbt, head, cell_frame(J, ph)};
  const std::vector<Mode_Position> positions = mode_positions(J, ph);
  int offset = 0;
  for (int q = 1; q < ph; ++q) offset += J.Control.Phase_Flags(q).Nat;
  for (int i = 1; i <= fl.Nat; ++i) {
    Atom_Slots s{J};
    s.a = offset + i;
    const int a = s.a;
    if (J.Control.Atom_N_t(a) == 0 || J.Control.Atom_N_t(a) == 2) continue;
    const bool equivalent = k_equivalent(J, a, ph);
    const std::string label = fixfmt::pad(J.Control.Atom_Label(a), 6);
    // The position of the same atom in the mode phase, first match by label.
    for (const Mode_Position& m : positions)
      if (m.label == fixfmt::trimmed(J.Control.Atom_Label(a))) {
        for (int c = 0; c < 3; ++c) J.Control.Atom_Params.Value(a, 1 + c) = m.x[su(c)];
        break;
      }
    shift_moment_slots(J, W, s);
    helix_constraint(J, W, s);
    list_moment(J, W, s, label, !equivalent && fl.Moment_Kind == 2);
  }
  moment_restraint_sums(J, W, ph);
}

}  // namespace tavrel
