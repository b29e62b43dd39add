// Structure factors of rigid-body phases: free atoms with their own displacement factors, group
// atoms placed by the set-up, TLS atoms with the displacement tensor of their group at their
// position, and the derivatives of the squared modulus with respect to every parameter that
// places the atoms (origins, angles, internal coordinates, Z-matrix values) or moves them (TLS).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_3d.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/object_form_factors.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

// Jacobians of molecule atom positions (rgb_molecules.cpp), refreshed with every set-up.
const std::vector<Molecule_Jacobian_Entry>& Molecule_Jacobians(job::Refinement_Job& J, int phase);

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Two_Pi = 2.0 * Pi;
constexpr double Two_Pi2 = 2.0 * Pi * Pi;
constexpr double Four_Pi2 = 4.0 * Pi * Pi;

RB_Vec3 cross(const RB_Vec3& a, const RB_Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const RB_Vec3& a, const RB_Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
RB_Vec3 add(const RB_Vec3& a, const RB_Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
RB_Vec3 sub(const RB_Vec3& a, const RB_Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
RB_Vec3 transposed_apply(const RB_Mat3& m, const RB_Vec3& v) {
  return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2], m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
          m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}
RB_Mat3 sym(const std::array<double, 6>& t) {
  return {{{t[0], t[3], t[4]}, {t[3], t[1], t[5]}, {t[4], t[5], t[2]}}};
}
RB_Mat3 full_s(const std::array<double, 9>& s) {
  return {{{s[0], s[3], s[4]}, {s[6], s[1], s[5]}, {s[7], s[8], s[2]}}};
}

using namespace rigid_body_kernel;

Kernel_Work& work(job::Refinement_Job& J) { return J.Caches.Rigid_Body; }

void add_deriv(job::Refinement_Job& J, int n, double code, double v) {
  if (n <= 0 || n > J.Arrays.DERIV.ubound(1)) return;
  // The whole multiplier, as the shift rule applies it (its sign alone would be no derivative
  // by the parameter where its places differ in size: a plainly wrong result).
  J.Arrays.DERIV(n) += code * v;
}
void add_atom(job::Refinement_Job& J, int a, int slot, double v) {
  add_deriv(J, J.Control.Atom_Params.Num(a, slot), J.Control.Atom_Params.Code(a, slot), v);
}

// Scattering factor f (with f') and f'' of an atom in the pattern.
void scattering(job::Refinement_Job& J, int p, int phase, int a, double s2, double& f, double& fpp) {
  const int k = J.Structure.Atom_Species(a, 1, p);
  const int ns = std::clamp(J.Structure.N_Species(p), 0, N_SPE);
  f = 1.0;
  fpp = 0.0;
  if (k < 0) {
    double fi = 0.0;
    Get_Object_FF(J, p, phase, k, a, s2, {0.0, 0.0, 0.0}, f, fi);
    return;
  }
  if (k == 0 || k > ns) return;
  fpp = J.Structure.Dfpp(k, p);
  const int ntab = J.Control.Nsc(p) < 0 ? -J.Control.Nsc(p) : 0;
  if (k <= ntab && J.Structure.Form_Points(k, p) > 0) {
    double t = 0.0;
    Interp_FormFactor_Table(J, p, 2000.0 * std::sqrt(s2), k, t);
    f = t + J.Structure.Dfp(k, p);
    return;
  }
  const double* fv = &J.Structure.Form_Values(1, k, p);
  f = fv[8];
  for (int i = 0; i < 4; ++i) f += fv[2 * i] * std::exp(-fv[2 * i + 1] * s2);
  f += J.Structure.Dfp(k, p);
  if (std::abs(J.Control.Jtyp(phase, p)) == 4) f = 0.023934 * (fv[10] - f) / s2;
}

// Kinds, positions and displacement tensors of the phase's atoms.
void prepare_atoms(job::Refinement_Job& J, Kernel_Work& wk, int phase, int nat, int offset) {
  wk.atoms.assign(static_cast<std::size_t>(nat), Atom_Work{});
  const auto& O = J.Control.Phase_Cells(phase).Orth_Cr_cel;
  int g = phase == 1 ? 0 : J.Structure.Phase_Group_Offset(phase);
  for (int i = 1; i <= nat; ++i) {
    const int a = offset + i;
    Atom_Work& w = wk.atoms[static_cast<std::size_t>(i - 1)];
    w.x = {J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2), J.Control.Atom_Params.Value(a, 3)};
    w.occ = J.Control.Atom_Params.Value(a, 5);
    if (J.Structure.Atom_Group_Seq(a) == 0) {
      w.kind = Free;
      for (int k = 0; k < 6; ++k) w.beta[static_cast<std::size_t>(k)] = J.Control.Atom_Params.Value(a, 9 + k);
      continue;
    }
    if (J.Structure.Atom_Group_Seq(a) == 1) ++g;
    w.group = g;
    w.kind = Group;
    if (g < 1 || g > Max_RB_Groups) continue;
    const int t = std::abs(J.Structure.Group_Type(g));
    const int ref = J.Structure.Group_Ref_Group(g);
    // The TLS position is taken from the centre (r - Com): the motion is about the centre of
    // mass, and adding the centre instead would give every atom the wrong tensor.
    if (t == 5) {
      w.kind = TLS;
      w.tls = g;
      w.r = sub(J.Structure.Atom_Local_Cart(a), J.Structure.Group_Com(g));
    } else if (t == 2 && ref >= 1 && std::abs(J.Structure.Group_Type(ref)) == 5) {
      w.kind = TLS;
      w.tls = ref;
      const int a1 = J.Structure.Group_Ref_Atoms(g)[0];
      w.r = sub(add(J.Structure.Atom_Local_Cart(a), J.Structure.Atom_Local_Cart(a1)), J.Structure.Group_Com(ref));
    }
    // Both kernels take the TLS motion: the integrated-data kernel without it would give a TLS
    // phase other intensities than the model's (those the refinement of the same data uses).
    // beta = 2 pi^2 O U O^T with O = Orth_Cr_cel (x_frac = O x_cart, so the Cartesian
    // scattering vector is O^T h'); O^T U O would be wrong in any non-orthogonal cell.
    if (w.kind == TLS) {
      const auto U = TLS_U_Tensor(J.Structure.Group_T(w.tls), J.Structure.Group_L(w.tls), J.Structure.Group_S(w.tls), w.r);
      const RB_Mat3 u = sym(U);
      RB_Mat3 b{};
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) b[p][q] += O[p][k] * u[k][l] * O[q][l];
      w.beta = {Two_Pi2 * b[0][0], Two_Pi2 * b[1][1], Two_Pi2 * b[2][2],
                Two_Pi2 * b[0][1], Two_Pi2 * b[0][2], Two_Pi2 * b[1][2]};
    }
  }
}

void write_check_file(job::Refinement_Job& J, int phase, int nat, int offset, const Kernel_Work& wk) {
  const int unit = 139 + phase;
  if (file_units::is_connected(unit)) {
    using fixfmt::F;
    using fixfmt::I;
    for (int i = 1; i <= nat; ++i) {
      const Atom_Work& w = wk.atoms[static_cast<std::size_t>(i - 1)];
      if (w.kind == Group) continue;
      const std::string t = fixfmt::pad(J.Control.Atom_Typ(offset + i), 2).substr(0, 2);
      file_units::write_line(unit, "ATOM      " + t + I(i, 2) + F(w.x[0], 8, 5) + F(w.x[1], 8, 5) + F(w.x[2], 8, 5));
      std::string l = "BETA      " + t + I(i, 2) + " ";
      for (double b : w.beta) l += F(b, 8, 5);
      file_units::write_line(unit, l);
    }
    file_units::close(unit);
  }
  J.Structure.Ort_File_Done = true;
}

// The sums of the phase and, with deriv, their derivative pieces.
void symmetry_sums(job::Refinement_Job& J, Kernel_Work& wk, int phase, int nsym, int cen, const std::array<double, 3>& h, bool deriv) {
  const auto& grp = J.Control.Phase_Space_Groups(phase);
  const auto& O = J.Control.Phase_Cells(phase).Orth_Cr_cel;
  const int nred = std::clamp(nsym, 0, 96);
  const int nops = cen == 0 ? std::min(2 * nred, 192) : nred;
  const bool acentric = cen != 2;
  for (auto& w : wk.atoms) {
    RB_Mat3 L{}, S{};
    if (w.kind == TLS) {
      L = sym(J.Structure.Group_L(w.tls));
      S = full_s(J.Structure.Group_S(w.tls));
    }
    for (int o = 0; o < nops; ++o) {
      const auto& op = grp.Ops[static_cast<std::size_t>(o)];
      RB_Vec3 hp{};
      for (int j = 0; j < 3; ++j) hp[j] = h[0] * op.Rotation[0][j] + h[1] * op.Rotation[1][j] + h[2] * op.Rotation[2][j];
      const double ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
      const double phi = Two_Pi * (dot(hp, w.x) + ht);
      const double c = std::cos(phi), s = std::sin(phi);
      double E = 0.0;
      RB_Vec3 sv{}, wv{};
      if (w.kind != Group) {
        const auto& b = w.beta;
        E = b[0] * hp[0] * hp[0] + b[1] * hp[1] * hp[1] + b[2] * hp[2] * hp[2] +
            2.0 * (b[3] * hp[0] * hp[1] + b[4] * hp[0] * hp[2] + b[5] * hp[1] * hp[2]);
      }
      const double T = E == 0.0 ? 1.0 : std::exp(-E);
      const double Tc = T * c, Ts = T * s;
      w.C += Tc;
      if (acentric) w.S += Ts;
      if (!deriv) continue;
      for (int j = 0; j < 3; ++j) {
        w.dCx[j] -= Two_Pi * hp[j] * Ts;
        if (acentric) w.dSx[j] += Two_Pi * hp[j] * Tc;
      }
      if (w.kind == Free) {
        const double pr[6] = {hp[0] * hp[0], hp[1] * hp[1], hp[2] * hp[2],
                              2.0 * hp[0] * hp[1], 2.0 * hp[0] * hp[2], 2.0 * hp[1] * hp[2]};
        for (int k = 0; k < 6; ++k) {
          w.dCb[k] -= pr[k] * Tc;
          if (acentric) w.dSb[k] -= pr[k] * Ts;
        }
      } else if (w.kind == TLS) {
        std::array<double, 21> d{};
        Calc_TLS_Derivs(hp, O, w.r[0], w.r[1], w.r[2], d);
        for (int k = 0; k < 21; ++k) {
          w.dCt[k] += d[k] * Tc;
          if (acentric) w.dSt[k] += d[k] * Ts;
        }
        // The tensor follows the atom: -grad_r E = -(s x g), g = 4 pi^2 (L w + S s), w = r x s.
        sv = transposed_apply(O, hp);
        wv = cross(w.r, sv);
        RB_Vec3 g{};
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k) g[i] += Four_Pi2 * (L[i][k] * wv[k] + S[i][k] * sv[k]);
        const RB_Vec3 gr = cross(sv, g);
        for (int j = 0; j < 3; ++j) {
          w.dCr[j] -= gr[j] * Tc;
          if (acentric) w.dSr[j] -= gr[j] * Ts;
        }
      }
    }
  }
}

// The common part of both kernels: set-up, sums, storage and |F|^2. Returns the four parts.
struct Sf_Terms {
  double Ar = 0, Am = 0, Br = 0, Bm = 0, m = 1, m2 = 1;
  bool single = false;
};

Sf_Terms structure_factor(job::Refinement_Job& J, int p, int i, int phase, int nsym, int nat, int offset, int cen,
                       const std::array<double, 3>& h, double s2, bool deriv, bool powder, double& result) {
  Ensure_Rigid_Groups(J, p, phase, nat, offset, powder);
  Kernel_Work& wk = work(J);
  prepare_atoms(J, wk, phase, nat, offset);
  symmetry_sums(J, wk, phase, nsym, cen, h, deriv);
  if (powder && !J.Structure.Ort_File_Done) write_check_file(J, phase, nat, offset, wk);
  Sf_Terms P;
  P.m = Phase_Lattice_Count(J, phase) * (cen == 2 ? 2.0 : 1.0);
  P.m2 = P.m * P.m;
  for (int k = 1; k <= nat; ++k) {
    Atom_Work& w = wk.atoms[static_cast<std::size_t>(k - 1)];
    const int a = offset + k;
    scattering(J, p, phase, a, s2, w.f, w.fpp);
    w.tiso = std::exp(-s2 * J.Control.Atom_Params.Value(a, 4));
    const double fr = w.f * w.occ * w.tiso, fi = w.fpp * w.occ * w.tiso;
    P.Ar += fr * w.C;
    P.Am += fi * w.C;
    P.Br += fr * w.S;
    P.Bm += fi * w.S;
  }
  const int irf = J.Control.Irf(phase, p);
  if (irf == 3 || irf == -4) {
    P.Ar += J.Arrays.ASFA(i, p) / P.m;
    P.Br += J.Arrays.BSFA(i, p) / P.m;
  } else {
    J.Arrays.ASFA(i, p) = (P.Ar - P.Bm) * P.m;
    J.Arrays.BSFA(i, p) = (P.Am + P.Br) * P.m;
  }
  P.single = std::abs(irf) == 4 && std::abs(J.Reflections.Int_Data_Type(phase, p)) < 2;
  const double A = P.Ar - P.Bm, B = P.Am + P.Br;
  const double f2 = P.single ? A * A + B * B : P.Ar * P.Ar + P.Bm * P.Bm + P.Am * P.Am + P.Br * P.Br;
  result = f2 * P.m2;
  return P;
}

}  // namespace

std::array<double, 6> TLS_U_Tensor(const std::array<double, 6>& T, const std::array<double, 6>& L,
                                   const std::array<double, 9>& S, const RB_Vec3& r) {
  // U = T + A L A^T + A S + S^T A^T with A v = v x r.
  const RB_Mat3 Lm = sym(L), Sm = full_s(S);
  const RB_Mat3 A = {{{0.0, r[2], -r[1]}, {-r[2], 0.0, r[0]}, {r[1], -r[0], 0.0}}};
  RB_Mat3 U = sym(T);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double v = 0.0;
      for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) v += A[i][k] * Lm[k][l] * A[j][l];
        v += A[i][k] * Sm[k][j] + Sm[k][i] * A[j][k];
      }
      U[i][j] += v;
    }
  return {U[0][0], U[1][1], U[2][2], U[0][1], U[0][2], U[1][2]};
}

void Calc_TLS_Derivs(const RB_Vec3& hp, const RB_Mat3& M, double x, double y, double z,
                     std::array<double, 21>& d) {
  const RB_Vec3 s = transposed_apply(M, hp);
  const RB_Vec3 w = cross({x, y, z}, s);
  constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 6; ++k) {
    const auto [i, j] = pairs[k];
    const double f = i == j ? 1.0 : 2.0;
    d[static_cast<std::size_t>(k)] = -Two_Pi2 * f * s[i] * s[j];
    d[static_cast<std::size_t>(6 + k)] = -Two_Pi2 * f * w[i] * w[j];
  }
  auto dS = [&](int i, int j) { return Four_Pi2 * w[i] * s[j]; };
  // S11 and S33 move S22 = -(S11 + S33) with them; S22 is not free.
  d[12] = -(dS(0, 0) - dS(1, 1));
  d[13] = 0.0;
  d[14] = -(dS(2, 2) - dS(1, 1));
  d[15] = -dS(0, 1);
  d[16] = -dS(0, 2);
  d[17] = -dS(1, 2);
  d[18] = -dS(1, 0);
  d[19] = -dS(2, 0);
  d[20] = -dS(2, 1);
}

void Calc_Spher_Jacobian(double theta, double phi, double chi, double r, double ta, double pa,
                         std::array<RB_Vec3, 6>& J) {
  const RB_Mat3 R = RB_Mul(RB_Rz(phi), RB_Ry(theta));
  const RB_Mat3 dRt = RB_Mul(RB_Rz(phi), RB_Mat3{{{-std::sin(theta), 0.0, std::cos(theta)}, {0.0, 0.0, 0.0},
                                                   {-std::cos(theta), 0.0, -std::sin(theta)}}});
  const RB_Mat3 dRp = RB_Mul(RB_Mat3{{{-std::sin(phi), -std::cos(phi), 0.0}, {std::cos(phi), -std::sin(phi), 0.0},
                                      {0.0, 0.0, 0.0}}},
                             RB_Ry(theta));
  const double az = chi + pa;
  const RB_Vec3 u = {std::sin(ta) * std::cos(az), std::sin(ta) * std::sin(az), std::cos(ta)};
  const RB_Vec3 v = {r * u[0], r * u[1], r * u[2]};
  const RB_Vec3 dta = {r * std::cos(ta) * std::cos(az), r * std::cos(ta) * std::sin(az), -r * std::sin(ta)};
  const RB_Vec3 daz = {-r * std::sin(ta) * std::sin(az), r * std::sin(ta) * std::cos(az), 0.0};
  J[0] = RB_Apply(dRt, v);
  J[1] = RB_Apply(dRp, v);
  J[2] = RB_Apply(R, daz);
  J[3] = RB_Apply(R, u);
  J[4] = RB_Apply(R, dta);
  J[5] = RB_Apply(R, daz);
}

int Calc_Group_Atom_Jacobian(job::Refinement_Job& J, int g, int n, std::array<RB_Vec3, 6>& jac) {
  const RB_Vec3& q = J.Structure.Atom_Local_Sph(n);
  const double r = q[0], t = q[1], p = q[2];
  const RB_Vec3 v = {r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p), r * std::cos(t)};
  jac[0] = RB_Apply(J.Structure.Group_dRot_Theta(g), v);
  jac[1] = RB_Apply(J.Structure.Group_dRot_Phi(g), v);
  jac[2] = RB_Apply(J.Structure.Group_dRot_Chi(g), v);
  const int kind = J.Control.Atom_Coord_Type(n);
  std::array<RB_Vec3, 3> w{};
  if (kind == 1) {
    w = {RB_Vec3{1, 0, 0}, RB_Vec3{0, 1, 0}, RB_Vec3{0, 0, 1}};
  } else if (kind == 2) {
    const double rho = J.Control.Atom_Params.Value(n, 9), psi = J.Control.Atom_Params.Value(n, 10);
    w = {RB_Vec3{std::cos(psi), std::sin(psi), 0.0}, RB_Vec3{-rho * std::sin(psi), rho * std::cos(psi), 0.0},
         RB_Vec3{0.0, 0.0, 1.0}};
  } else {
    w = {RB_Vec3{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)},
         RB_Vec3{r * std::cos(t) * std::cos(p), r * std::cos(t) * std::sin(p), -r * std::sin(t)},
         RB_Vec3{-r * std::sin(t) * std::sin(p), r * std::sin(t) * std::cos(p), 0.0}};
  }
  for (int k = 0; k < 3; ++k) jac[static_cast<std::size_t>(3 + k)] = RB_Apply(J.Structure.Group_Rot(g), w[static_cast<std::size_t>(k)]);
  return kind;
}

void list_tl_eigen_blocks(const std::string& label, const std::array<double, 6>& T, const std::array<double, 6>& L,
                          int group, int unit1, int unit2, bool second, bool closing_blank) {
  using fixfmt::F;
  const std::string header = "    Eigen Value ---->    Eigen vector(Orth. syst.)";
  auto put = [&](int unit, const std::string& l) { file_units::write_line(unit, fixfmt::trim_right(l)); };
  auto block = [&](const std::array<double, 6>& t, double factor, const std::string& title) {
    const RB_Mat3 m = sym({factor * t[0], factor * t[1], factor * t[2], factor * t[3], factor * t[4], factor * t[5]});
    std::array<double, 3> values{};
    RB_Mat3 vectors{};
    KSX_Math_3D::matrix_diageigen(m, values, vectors);
    const std::string head = title + fixfmt::I(group, 2) + "(" + label + ")";
    put(unit1, head);
    put(unit1, header);
    if (second) {
      put(unit2, head);
      put(unit2, header);
    }
    for (int j = 0; j < 3; ++j) {
      std::string l = "   " + F(values[static_cast<std::size_t>(j)], 10, 4) + "   ----";
      for (int c = 0; c < 3; ++c) l += " " + F(vectors[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)], 10, 5);
      put(unit1, l);
      if (second) put(unit2, l);
    }
  };
  if (second) {
    put(unit2, "");
    put(unit2, " => TL-tensors of RBG defined for the refined phase(s) below:");
    put(unit2, "");
  }
  block(T, 100.0, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.");
  block(L, 3282.8064, " => Diagonalization of L-tensor(degrees**2) of RBG no.");
  if (second && closing_blank) file_units::write_line(unit2, " ");  // a record of one blank
}

void List_TL_Eigen(const std::string& label, const std::array<double, 6>& T,
                   const std::array<double, 6>& L, int group, int unit1, int unit2, int k1, int k2) {
  list_tl_eigen_blocks(label, T, L, group, unit1, unit2, k1 == k2, true);
}

void Calc_SF_Rigid_Int(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset,
                       int cen, const std::array<double, 3>& h, double s2, double& result) {
  structure_factor(J, pattern, reflection, phase, nsym, nat, offset, cen, h, s2, false, false, result);
}

void Calc_SF_Rigid(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<double, 3>& h, double s2, double& result) {
  const int p = pattern, i = reflection;
  const bool deriv = J.Control.Nref_Par != 0 && std::abs(J.Control.Cry) < Cry_Global_Search && J.Control.Fixed_Structure(phase) == 0 && nat > 0;
  const Sf_Terms P = structure_factor(J, p, i, phase, nsym, nat, offset, cen, h, s2, deriv, true, result);
  const double A = P.Ar - P.Bm, B = P.Am + P.Br;
  // The phase angle also when the reflections go to the results file (Rpa = -1), as for the
  // other kernels: that file lists it with each reflection, and without it a rigid-body
  // phase's reflections would be listed with a phase that is not theirs.
  if (J.Control.Fou(p) != 0 || J.Control.Rpa == -1) {
    const double q = A * A + B * B;
    const double sphi = std::abs(q) < 1e-5 ? 0.0 : std::clamp(B / std::sqrt(q), -1.0, 1.0);
    double ang = q > 0.0 ? std::asin(sphi) : 0.0;
    if (A < 0.0) ang = Pi - ang;
    if (ang < 0.0) ang += Two_Pi;
    J.Arrays.FHASEN(i, p) = ang;
  }
  if (!deriv) return;

  // dF^2 = Wc dC + Ws dS for every atom, with the partial derivatives of F^2 over the parts.
  // Where F^2 carries the anomalous cross term (single-crystal data, |Irf| = 4) these are the
  // derivatives of that F^2: those of the Friedel mean would be the derivatives of another
  // value than the one returned, a plainly wrong slope.
  const double gAr = P.single ? 2.0 * A : 2.0 * P.Ar, gBm = P.single ? -2.0 * A : 2.0 * P.Bm;
  const double gAm = P.single ? 2.0 * B : 2.0 * P.Am, gBr = P.single ? 2.0 * B : 2.0 * P.Br;
  const double m2 = P.m2;
  Kernel_Work& wk = work(J);
  const auto& O = J.Control.Phase_Cells(phase).Orth_Cr_cel;
  std::vector<RB_Vec3> D(static_cast<std::size_t>(nat));
  std::vector<RB_Vec3> G(static_cast<std::size_t>(nat));  // Cartesian gradients of group atoms
  bool groups = false;
  for (int k = 1; k <= nat; ++k) {
    const Atom_Work& w = wk.atoms[static_cast<std::size_t>(k - 1)];
    const int a = offset + k;
    const double fr = w.f * w.tiso, fi = w.fpp * w.tiso;  // without the occupancy
    const double Wc1 = gAr * fr + gAm * fi, Ws1 = gBr * fr + gBm * fi;
    const double Wc = Wc1 * w.occ, Ws = Ws1 * w.occ;
    RB_Vec3& d = D[static_cast<std::size_t>(k - 1)];
    for (int j = 0; j < 3; ++j) d[j] = Wc * w.dCx[j] + Ws * w.dSx[j];
    const double G0 = Wc * w.C + Ws * w.S;
    add_atom(J, a, 4, m2 * (-s2 * G0));
    add_atom(J, a, 5, m2 * (Wc1 * w.C + Ws1 * w.S));
    if (w.kind == Free) {
      for (int j = 0; j < 3; ++j) add_atom(J, a, 1 + j, m2 * d[j]);
      for (int q = 0; q < 6; ++q) add_atom(J, a, 9 + q, m2 * (Wc * w.dCb[q] + Ws * w.dSb[q]));
      continue;
    }
    groups = true;
    RB_Vec3 g = transposed_apply(O, d);
    if (w.kind == TLS) {
      const int b = J.Structure.Group_TLS_Block(w.tls);
      for (int q = 0; q < 21; ++q) {
        const int pos = b + 1 + q;
        if (b <= 0 || pos > MPAR) break;
        add_deriv(J, J.Control.Phase_Pattern_Params.Num(phase, pos, p), J.Control.Phase_Pattern_Params.Code(phase, pos, p),
                  m2 * (Wc * w.dCt[q] + Ws * w.dSt[q]));
      }
      for (int j = 0; j < 3; ++j) g[j] += Wc * w.dCr[j] + Ws * w.dSr[j];
    }
    G[static_cast<std::size_t>(k - 1)] = g;
  }
  if (!groups) return;

  // A TLS centre at the centre of mass moves with every atom of the group and of its
  // satellites: the gradients of the TLS term are shared out by mass.
  const int g0 = phase == 1 ? 0 : J.Structure.Phase_Group_Offset(phase);
  for (int j = g0 + 1; j <= J.Structure.Group_Count; ++j) {
    if (std::abs(J.Structure.Group_Type(j)) != 5 || J.Structure.Group_Com_Flag(j) != 1 || J.Structure.Group_Mass(j) <= 0.0) continue;
    RB_Vec3 sum{};
    for (int k = 1; k <= nat; ++k) {
      const Atom_Work& w = wk.atoms[static_cast<std::size_t>(k - 1)];
      if (w.kind != TLS || w.tls != j) continue;
      const double Wc = (gAr * w.f + gAm * w.fpp) * w.tiso * w.occ, Ws = (gBr * w.f + gBm * w.fpp) * w.tiso * w.occ;
      for (int c = 0; c < 3; ++c) sum[c] += Wc * w.dCr[c] + Ws * w.dSr[c];
    }
    for (int k = 1; k <= nat; ++k) {
      const Atom_Work& w = wk.atoms[static_cast<std::size_t>(k - 1)];
      if (w.group != j && !(w.group >= 1 && J.Structure.Group_Ref_Group(w.group) == j)) continue;
      std::string symbol = fixfmt::pad(J.Control.Atom_Typ(offset + k), 2).substr(0, 2);
      double mass = 0.0;
      int err = 0;
      Get_Atomic_Mass(symbol, mass, err);
      for (int c = 0; c < 3; ++c) G[static_cast<std::size_t>(k - 1)][c] -= mass / J.Structure.Group_Mass(j) * sum[c];
    }
  }

  // Satellites, last group first: their own chi and internal coordinates directly; what they
  // owe to their reference atoms a1 (their origin, and the start of their TLS position) and to
  // the direction a1 - a2 (their theta and phi) is handed to those atoms' gradients, or with
  // a2 = 0 to the reference group's angles. A satellite's frame is set by a1 - a2 (or by the
  // reference angles themselves) and its origin is a1, so this chain is what moves its atoms;
  // the reference group's spherical Jacobian taken at a1 minus the atom does not follow such a
  // frame and gave the satellite atoms a wrong share of the reference angles' derivatives.
  const auto& Cm = J.Control.Phase_Cells(phase).Cr_Orth_cel;
  for (int j = J.Structure.Group_Count; j > g0; --j) {
    const int ref = J.Structure.Group_Ref_Group(j);
    if (ref < 1) continue;
    const int k1 = J.Structure.Group_Ref_Atoms(j)[0] - offset, k2 = J.Structure.Group_Ref_Atoms(j)[1] - offset;
    if (k1 < 1 || k1 > nat) continue;
    const bool pair = J.Structure.Group_Ref_Atoms(j)[1] != 0 && k2 >= 1 && k2 <= nat;
    RB_Vec3 dth{}, dph{};  // d(theta)/dc, d(phi)/dc of c = Cr_Orth (x1 - x2)
    bool turn = false;
    if (pair) {
      const RB_Vec3 c = RB_Apply(Cm, sub(RB_Vec3{J.Control.Atom_Params.Value(offset + k1, 1), J.Control.Atom_Params.Value(offset + k1, 2),
                                                 J.Control.Atom_Params.Value(offset + k1, 3)},
                                         RB_Vec3{J.Control.Atom_Params.Value(offset + k2, 1), J.Control.Atom_Params.Value(offset + k2, 2),
                                                 J.Control.Atom_Params.Value(offset + k2, 3)}));
      const double rho2 = c[0] * c[0] + c[1] * c[1], r2 = rho2 + c[2] * c[2], rho = std::sqrt(rho2);
      if (rho > 1e-12) {
        turn = true;
        dth = {c[0] * c[2] / (r2 * rho), c[1] * c[2] / (r2 * rho), -rho / r2};
        dph = {-c[1] / rho2, c[0] / rho2, 0.0};
      }
    }
    int head = 0, ref_head = 0;
    for (int k = 1; k <= nat; ++k) {
      if (J.Structure.Atom_Group_Seq(offset + k) != 1) continue;
      if (wk.atoms[static_cast<std::size_t>(k - 1)].group == j) head = offset + k;
      if (wk.atoms[static_cast<std::size_t>(k - 1)].group == ref) ref_head = offset + k;
    }
    for (int k = 1; k <= nat; ++k) {
      if (wk.atoms[static_cast<std::size_t>(k - 1)].group != j) continue;
      const int n = offset + k;
      const RB_Vec3 g = G[static_cast<std::size_t>(k - 1)];
      Calc_Group_Atom_Jacobian(J, j, n, J.Structure.Atom_Pos_Jacobian);
      const double st = dot(J.Structure.Atom_Pos_Jacobian[0], g), sp = dot(J.Structure.Atom_Pos_Jacobian[1], g);
      if (head > 0) add_atom(J, head, 15, m2 * dot(J.Structure.Atom_Pos_Jacobian[2], g));
      for (int c = 0; c < 3; ++c) add_atom(J, n, 9 + c, m2 * dot(J.Structure.Atom_Pos_Jacobian[static_cast<std::size_t>(3 + c)], g));
      auto& D1 = D[static_cast<std::size_t>(k1 - 1)];
      auto& G1 = G[static_cast<std::size_t>(k1 - 1)];
      D1 = add(D1, D[static_cast<std::size_t>(k - 1)]);
      G1 = add(G1, g);
      if (pair && turn) {
        RB_Vec3 q{};
        for (int c = 0; c < 3; ++c) q[c] = st * dth[c] + sp * dph[c];
        const RB_Vec3 qf = transposed_apply(Cm, q), qc = transposed_apply(O, qf);
        D1 = add(D1, qf);
        G1 = add(G1, qc);
        D[static_cast<std::size_t>(k2 - 1)] = sub(D[static_cast<std::size_t>(k2 - 1)], qf);
        G[static_cast<std::size_t>(k2 - 1)] = sub(G[static_cast<std::size_t>(k2 - 1)], qc);
      } else if (!pair && ref_head > 0) {
        add_atom(J, ref_head, 7, m2 * st);
        add_atom(J, ref_head, 8, m2 * sp);
      }
    }
  }

  // Origins: the sum of the fractional gradients of the group's atoms (those of its
  // satellites came in through their reference atoms).
  for (int j = g0 + 1; j <= J.Structure.Group_Count; ++j) J.Structure.Group_Trans_Grad(j) = {0.0, 0.0, 0.0};
  for (int k = 1; k <= nat; ++k) {
    const Atom_Work& w = wk.atoms[static_cast<std::size_t>(k - 1)];
    if (w.kind == Free || w.group < 1) continue;
    J.Structure.Atom_Cart_Grad(offset + k) = G[static_cast<std::size_t>(k - 1)];
    if (J.Structure.Group_Ref_Group(w.group) >= 1) continue;
    J.Structure.Group_Trans_Grad(w.group) = add(J.Structure.Group_Trans_Grad(w.group), D[static_cast<std::size_t>(k - 1)]);
  }
  int first = 0;
  for (int k = 1; k <= nat; ++k) {
    const Atom_Work& w = wk.atoms[static_cast<std::size_t>(k - 1)];
    const int n = offset + k;
    if (w.kind == Free || w.group < 1) continue;
    const int j = w.group;
    if (J.Structure.Atom_Group_Seq(n) == 1) first = n;
    if (J.Structure.Group_Ref_Group(j) >= 1) continue;  // satellites: above
    const int t = std::abs(J.Structure.Group_Type(j));
    if (J.Structure.Atom_Group_Seq(n) == 1) {
      for (int c = 0; c < 3; ++c) add_atom(J, n, 12 + c, m2 * J.Structure.Group_Trans_Grad(j)[c]);
    }
    if (t == 4) continue;  // molecules: through their position Jacobians below
    const RB_Vec3& g = G[static_cast<std::size_t>(k - 1)];
    Calc_Group_Atom_Jacobian(J, j, n, J.Structure.Atom_Pos_Jacobian);
    const int angles[3] = {7, 8, 15};
    for (int c = 0; c < 3; ++c) {
      if (first > 0) add_atom(J, first, angles[c], m2 * dot(J.Structure.Atom_Pos_Jacobian[static_cast<std::size_t>(c)], g));
      add_atom(J, n, 9 + c, m2 * dot(J.Structure.Atom_Pos_Jacobian[static_cast<std::size_t>(3 + c)], g));
    }
  }
  // Molecule atoms: every parameter that places them, through the Jacobians of their positions.
  for (const auto& e : Molecule_Jacobians(J, phase)) {
    const int k = e.atom - offset;
    if (k < 1 || k > nat) continue;
    add_atom(J, e.param_atom, e.slot, m2 * dot(D[static_cast<std::size_t>(k - 1)], e.dx));
  }
}

}  // namespace tavrel
