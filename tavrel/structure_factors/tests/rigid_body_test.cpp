// Rigid-body phases in a triclinic cell: generated positions against a direct transformation,
// the structure factor against the nuclear kernel fed with the generated atoms (TLS atoms with
// their tensor from the explicit component formula), derivatives of every parameter class
// against central differences, the group-code decoding and the set-up's stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "text/file_units.h"

#include "formats/ksx_structure_geometry.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "tavrel/tests/test_support.h"

namespace {

using namespace tavrel;
using Vec = std::array<double, 3>;
using Mat = std::array<std::array<double, 3>, 3>;

constexpr double Pi = 3.14159265358979323846;

struct Atom {
  const char* label;
  const char* type;
  std::array<double, 16> v;  // slots 1..16
  int kind;
};

// Pb free with betas; a standard group (P6 -1) whose atoms use spherical, Cartesian and
// cylindrical internal coordinates; a TLS group with its centre of mass (P6 5.01); a Z-matrix
// molecule of four atoms (P6 4) with references in slots 6-8.
std::vector<Atom> atoms() {
  return {
      {"Pb", "PB", {0.12, 0.31, 0.27, 0.6, 0.9, 0, 0, 0, 0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003, 0, 0}, 0},
      {"C1", "C", {0, 0, 0, 0.5, 1.0, -1.0, 0.7, 0.4, 0, 0, 0, 0.41, 0.22, 0.63, 0.3, 0}, 0},
      {"C2", "C", {0, 0, 0, 0.8, 0.7, 0, 0, 0, 1.45, 1.1, 0.6, 0, 0, 0, 0, 0}, 0},
      {"C3", "N", {0, 0, 0, 0.9, 1.0, 0, 0, 0, 0.4, -1.2, 0.7, 0, 0, 0, 0, 0}, 1},
      {"C4", "O", {0, 0, 0, 0.4, 0.8, 0, 0, 0, 1.3, 2.2, -0.5, 0, 0, 0, 0, 0}, 2},
      {"O1", "S", {0, 0, 0, 0.0, 1.0, 5.01, 0.5, -0.8, 0.0, 0.0, 0.0, 0.71, 0.15, 0.35, 1.1, 0}, 0},
      {"O2", "O", {0, 0, 0, 0.0, 1.0, 0, 0, 0, 1.48, 0.9, 0.3, 0, 0, 0, 0, 0}, 0},
      {"O3", "O", {0, 0, 0, 0.0, 0.9, 0, 0, 0, 1.52, 2.0, 2.4, 0, 0, 0, 0, 0}, 0},
      {"N1", "N", {0, 0, 0, 0.7, 1.0, 4.0, 0.6, 1.3, 0, 0, 0, 0.55, 0.72, 0.12, -0.4, 0}, 0},
      {"N2", "C", {0, 0, 0, 0.7, 1.0, 1, 0, 0, 1.39, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"N3", "C", {0, 0, 0, 0.7, 1.0, 2, 1, 0, 1.41, 118.0 * Pi / 180, 0, 0, 0, 0, 0, 0}, 0},
      {"N4", "O", {0, 0, 0, 0.7, 1.0, 3, 2, 1, 1.25, 121.0 * Pi / 180, 200.0 * Pi / 180, 0, 0, 0, 0, 0}, 0},
      // A satellite of the standard group on the pair C2-C3, and one of the TLS group on O2 alone.
      {"D1", "C", {0, 0, 0, 0.6, 1.0, 2.01, 0, 0, 1.2, 0.8, 0.3, 0, 0, 0, 0.4, 3.04}, 0},
      {"D2", "N", {0, 0, 0, 0.6, 0.9, 0, 0, 0, 1.1, 1.9, -0.7, 0, 0, 0, 0, 0}, 0},
      {"E1", "C", {0, 0, 0, 0.0, 1.0, 2.02, 0, 0, 1.3, 0.6, 1.0, 0, 0, 0, -0.3, 7.0}, 0},
      {"E2", "O", {0, 0, 0, 0.0, 1.0, 0, 0, 0, 1.05, 2.3, 0.2, 0, 0, 0, 0, 0}, 0},
  };
}
constexpr int Tls_Block = 97;  // positions 98..118 of phase 1, pattern 1
const double Tls[21] = {0.011, 0.014, 0.009, 0.002, -0.001, 0.0015, 0.004, 0.003, 0.005, 0.0007, -0.0004,
                        0.0006, 0.002, 0.0, 0.001, 0.0012, -0.0008, 0.0005, 0.0009, -0.0011, 0.0004};

// The first nat atoms of the list: 8 without the molecule, 12 without the satellites.
void load(const std::string& group, int nat = 16) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  Reset_Rigid_Body_Groups(J);
  J.Structure.Ort_File_Done = true;
  J.Arrays.ASFA = ksx::Array<double, 2>(20, NPATT);
  J.Arrays.BSFA = ksx::Array<double, 2>(20, NPATT);
  J.Arrays.FHASEN = ksx::Array<double, 2>(20, NPATT);
  J.Arrays.DERIV = ksx::Array<double, 1>(10);
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(group, J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({6.1, 7.3, 8.2}, {78.0, 101.0, 94.0}, J.Control.Phase_Cells(1));
  const auto list = atoms();
  J.Control.Phase_Flags(1).Jbt = 4;
  J.Control.Phase_Flags(1).Furth = 21;  // the TLS block
  J.Control.Phase_Flags(1).Nat = nat;
  J.Control.Phase_Flags(1).Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
  J.Control.Phase_Flags(1).Cen = J.Control.Phase_Space_Groups(1).Centred;
  J.Control.Jtyp(1, 1) = 0;
  for (int a = 1; a <= nat; ++a) {
    const Atom& at = list[static_cast<std::size_t>(a - 1)];
    J.Control.Atom_Label(a) = at.label;
    J.Control.Atom_Typ(a) = at.type;
    for (int s = 1; s <= 16; ++s) J.Control.Atom_Params.Value(a, s) = at.v[static_cast<std::size_t>(s - 1)];
    J.Control.Atom_Coord_Type(a) = at.kind;
  }
  for (int k = 0; k < 21; ++k) J.Control.Phase_Pattern_Params.Value(1, Tls_Block + 1 + k, 1) = Tls[k];
  Set_Scattering_Tables(J, 1, 1, nat, 0, 3, 0);
}

double s2_of(const Vec& h) {
  const auto& O = job::Current().Control.Phase_Cells(1).Orth_Cr_cel;
  Vec s{};
  for (int k = 0; k < 3; ++k) s[k] = O[0][k] * h[0] + O[1][k] * h[1] + O[2][k] * h[2];
  return (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / 4.0;
}

double rigid(const Vec& h) {
  double r = 0.0;
  const auto& f = job::Current().Control.Phase_Flags(1);
  Calc_SF_Rigid(job::Current(), 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2_of(h), r);
  return r;
}

Mat rz(double a) { return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }
Mat ry(double a) { return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}}; }
Mat mul(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
Vec app(const Mat& a, const Vec& v) {
  Vec r{};
  for (int i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
  return r;
}
Vec pos(int a) { auto& J = job::Current(); return {J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2), J.Control.Atom_Params.Value(a, 3)}; }

TEST(RigidBodyGroups, PositionsFollowADirectTransformationOfTheInternalCoordinates) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  load("P 1");
  rigid({1, 0, 0});
  const auto list = atoms();
  const auto& O = J.Control.Phase_Cells(1).Orth_Cr_cel;
  const auto& C = J.Control.Phase_Cells(1).Cr_Orth_cel;
  // Standard group: R = Rz(phi) Ry(theta) Rz(chi) applied to the internal vector of each atom.
  const auto& head = list[1].v;
  const Mat R = mul(mul(rz(head[7]), ry(head[6])), rz(head[14]));
  for (int a = 2; a <= 5; ++a) {
    const auto& v = list[static_cast<std::size_t>(a - 1)].v;
    Vec local{};
    if (list[static_cast<std::size_t>(a - 1)].kind == 0)
      local = {v[8] * std::sin(v[9]) * std::cos(v[10]), v[8] * std::sin(v[9]) * std::sin(v[10]), v[8] * std::cos(v[9])};
    else if (list[static_cast<std::size_t>(a - 1)].kind == 1)
      local = {v[8], v[9], v[10]};
    else
      local = {v[8] * std::cos(v[9]), v[8] * std::sin(v[9]), v[10]};
    const Vec x = app(O, app(R, local));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pos(a)[k], head[11 + k] + x[k], 1e-12) << "atom " << a;
  }
  EXPECT_EQ(J.Structure.Group_Type(1), -1);
  EXPECT_EQ(J.Structure.Group_Type(2), 5);
  EXPECT_EQ(J.Structure.Group_Com_Flag(2), 1);
  EXPECT_EQ(J.Structure.Phase_Molecule_Count(1), 1);
  // The molecule: its first atom on the centre, the Z-matrix distances, angles and torsions
  // measured back from the Cartesian positions.
  auto cart = [&](int a) { return app(C, pos(a)); };
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pos(9)[k], list[8].v[11 + k], 1e-12);
  auto dist = [&](int a, int b) {
    const Vec p = cart(a), q = cart(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
  };
  EXPECT_NEAR(dist(10, 9), 1.39, 1e-10);
  EXPECT_NEAR(dist(11, 10), 1.41, 1e-10);
  EXPECT_NEAR(dist(12, 11), 1.25, 1e-10);
  // Satellites: from their first reference atom, turned to the direction a1 - a2 (D), or as
  // their reference group with a2 = 0 (E), then by their own chi.
  auto satellite = [&](int first, int a1, double theta, double phi) {
    const double chi = list[static_cast<std::size_t>(first - 1)].v[14];
    const Mat Rs = mul(mul(rz(phi), ry(theta)), rz(chi));
    for (int a = first; a <= first + 1; ++a) {
      const auto& v = list[static_cast<std::size_t>(a - 1)].v;
      const Vec local = {v[8] * std::sin(v[9]) * std::cos(v[10]), v[8] * std::sin(v[9]) * std::sin(v[10]),
                         v[8] * std::cos(v[9])};
      const Vec x = app(O, app(Rs, local));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pos(a)[k], pos(a1)[k] + x[k], 1e-12) << "satellite atom " << a;
    }
  };
  const Vec c = app(C, {pos(3)[0] - pos(4)[0], pos(3)[1] - pos(4)[1], pos(3)[2] - pos(4)[2]});
  satellite(13, 3, std::acos(c[2] / std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2])), std::atan2(c[1], c[0]));
  satellite(15, 7, list[5].v[6], list[5].v[7]);
  // A torsion of 200 degrees is -160: the atom lies on the side that its sine says.
  EXPECT_NEAR(KSX_Structure_Geometry::Calc_Torsion_Angle(cart(12), cart(11), cart(10), cart(9)), -160.0, 1e-8);
}

TEST(RigidBodyGroups, TlsTensorMatchesTheExplicitComponents) {
  const std::array<double, 6> T = {0.011, 0.014, 0.009, 0.002, -0.001, 0.0015};
  const std::array<double, 6> L = {0.004, 0.003, 0.005, 0.0007, -0.0004, 0.0006};
  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  const std::array<double, 9> S = {0.002, -0.003, 0.001, 0.0012, -0.0008, 0.0005, 0.0009, -0.0011, 0.0004};
  const double x = 0.7, y = -1.1, z = 0.45;
  const double L11 = L[0], L22 = L[1], L33 = L[2], L12 = L[3], L13 = L[4], L23 = L[5];
  const double S11 = S[0], S22 = S[1], S33 = S[2], S12 = S[3], S13 = S[4], S23 = S[5], S21 = S[6], S31 = S[7],
               S32 = S[8];
  const double want[6] = {
      T[0] + L22 * z * z + L33 * y * y - 2 * L23 * y * z + 2 * (S21 * z - S31 * y),
      T[1] + L11 * z * z + L33 * x * x - 2 * L13 * x * z + 2 * (S32 * x - S12 * z),
      T[2] + L11 * y * y + L22 * x * x - 2 * L12 * x * y + 2 * (S13 * y - S23 * x),
      T[3] - L33 * x * y + L23 * x * z + L13 * y * z - L12 * z * z + (S22 - S11) * z + S31 * x - S32 * y,
      T[4] - L22 * x * z + L23 * x * y + L12 * y * z - L13 * y * y + (S11 - S33) * y + S23 * z - S21 * x,
      T[5] - L11 * y * z + L12 * x * z + L13 * x * y - L23 * x * x + (S33 - S22) * x + S12 * y - S13 * z};
  const auto U = TLS_U_Tensor(T, L, S, {x, y, z});
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(U[static_cast<std::size_t>(k)], want[k], 1e-15) << k;
}

// The generated atoms through the nuclear kernel: group atoms as plain atoms, TLS atoms with
// beta from U at their place relative to the centre of mass, in both centric and acentric groups.
TEST(RigidBodyKernel, GeneratedAtomsThroughTheNuclearKernelGiveTheSameIntensity) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  for (const char* group : {"P 1", "P -1"}) {
    SCOPED_TRACE(group);
    load(group, 12);
    const std::vector<Vec> hs = {{1, 2, -1}, {3, -1, 2}, {0, 4, 1}, {2, 2, 5}};
    std::vector<double> want;
    for (const Vec& h : hs) want.push_back(rigid(h));
    // Masses of the TLS group's atoms (S, O, O) and its centre of mass.
    const auto& C = J.Control.Phase_Cells(1).Cr_Orth_cel;
    const auto& O = J.Control.Phase_Cells(1).Orth_Cr_cel;
    const Vec origin = {0.71, 0.15, 0.35};
    const double m[3] = {32.06, 16.00, 16.00};
    Vec com{};
    double M = 0;
    for (int a = 6; a <= 8; ++a) {
      const Vec d = app(C, {pos(a)[0] - origin[0], pos(a)[1] - origin[1], pos(a)[2] - origin[2]});
      for (int k = 0; k < 3; ++k) com[k] += m[a - 6] * d[k];
      M += m[a - 6];
    }
    for (double& c : com) c /= M;
    std::array<std::array<double, 6>, 9> beta{};
    for (int a = 6; a <= 8; ++a) {
      const Vec d = app(C, {pos(a)[0] - origin[0], pos(a)[1] - origin[1], pos(a)[2] - origin[2]});
      const Vec r = {d[0] - com[0], d[1] - com[1], d[2] - com[2]};
      std::array<double, 6> T, L;
      std::array<double, 9> S;
      for (int k = 0; k < 6; ++k) T[k] = Tls[k], L[k] = Tls[6 + k];
      S = {Tls[12], -(Tls[12] + Tls[14]), Tls[14], Tls[15], Tls[16], Tls[17], Tls[18], Tls[19], Tls[20]};
      const auto U = TLS_U_Tensor(T, L, S, r);
      const Mat u = {{{U[0], U[3], U[4]}, {U[3], U[1], U[5]}, {U[4], U[5], U[2]}}};
      Mat b{};
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) b[p][q] += O[p][k] * u[k][l] * O[q][l];
      const double f = 2 * Pi * Pi;
      beta[static_cast<std::size_t>(a)] = {f * b[0][0], f * b[1][1], f * b[2][2], f * b[0][1], f * b[0][2], f * b[1][2]};
    }
    // The same atoms as a plain phase.
    const int nat = J.Control.Phase_Flags(1).Nat;
    std::vector<std::array<double, 18>> keep(static_cast<std::size_t>(nat + 1));
    for (int a = 1; a <= nat; ++a)
      for (int s = 1; s <= 18; ++s) keep[static_cast<std::size_t>(a)][static_cast<std::size_t>(s - 1)] = J.Control.Atom_Params.Value(a, s);
    for (int a = 1; a <= nat; ++a)
      for (int s = 6; s <= 18; ++s) J.Control.Atom_Params.Value(a, s) = 0.0;
    for (int q = 0; q < 6; ++q) J.Control.Atom_Params.Value(1, Slot_Beta + q) = keep[1][static_cast<std::size_t>(8 + q)];
    for (int a = 6; a <= 8; ++a)
      for (int q = 0; q < 6; ++q) J.Control.Atom_Params.Value(a, Slot_Beta + q) = beta[static_cast<std::size_t>(a)][static_cast<std::size_t>(q)];
    for (std::size_t i = 0; i < hs.size(); ++i) {
      double got = 0.0;
      Calc_SF_Nuclear(J, 1, 2, 1, J.Control.Phase_Flags(1).Nsym, nat, 0, J.Control.Phase_Flags(1).Cen, hs[i], s2_of(hs[i]), got);
      EXPECT_NEAR(got, want[i], 1e-9 * want[i]) << i;
    }
  }
}

struct Deriv_Row {
  const char* name;
  int atom;  // 0: a TLS position (slot)
  int slot;
  double step;
};

TEST(RigidBodyKernel, DerivativesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  const Deriv_Row rows[] = {
      {"free x", 1, 1, 1e-5},          {"free Biso", 1, 4, 1e-4},     {"free occ", 1, 5, 1e-4},
      {"free beta12", 1, 12, 1e-5},    {"group B", 3, 4, 1e-4},       {"group occ", 3, 5, 1e-4},
      {"X0", 2, 12, 1e-5},             {"Y0", 2, 13, 1e-5},           {"Z0", 2, 14, 1e-5},
      {"theta", 2, 7, 1e-5},           {"phi", 2, 8, 1e-5},           {"chi", 2, 15, 1e-5},
      {"spherical r", 3, 9, 1e-5},     {"spherical theta", 3, 10, 1e-5}, {"spherical phi", 3, 11, 1e-5},
      {"Cartesian xc", 4, 9, 1e-5},    {"Cartesian zc", 4, 11, 1e-5}, {"cylindrical rho", 5, 9, 1e-5},
      {"cylindrical phi", 5, 10, 1e-5}, {"cylindrical z", 5, 11, 1e-5},
      {"TLS X0", 6, 12, 1e-5},         {"TLS theta", 6, 7, 1e-5},     {"TLS chi", 6, 15, 1e-5},
      {"TLS atom r", 7, 9, 1e-5},      {"TLS atom phi", 8, 11, 1e-5},
      {"T11", 0, 1, 1e-5},             {"T12", 0, 4, 1e-5},           {"T23", 0, 6, 1e-5},
      {"L11", 0, 7, 1e-5},             {"L23", 0, 12, 1e-5},          {"S11", 0, 13, 1e-5},
      {"S33", 0, 15, 1e-5},            {"S12", 0, 16, 1e-5},          {"S21", 0, 19, 1e-5},
      {"S32", 0, 21, 1e-5},
      {"molecule X0", 9, 12, 1e-5},    {"molecule theta", 9, 7, 1e-5}, {"molecule phi", 9, 8, 1e-5},
      {"molecule chi", 9, 15, 1e-5},   {"molecule distance", 10, 9, 1e-5},
      {"molecule bond angle", 11, 10, 1e-5}, {"molecule torsion", 12, 11, 1e-5},
      {"satellite chi", 13, 15, 1e-5},  {"satellite atom r", 14, 9, 1e-5},
      {"satellite atom phi", 14, 11, 1e-5}, {"TLS satellite chi", 15, 15, 1e-5},
      {"TLS satellite atom theta", 16, 10, 1e-5}, {"C3 (second reference atom) zc", 4, 11, 1e-5},
      {"TLS phi (satellite on one atom)", 6, 8, 1e-5},
  };
  // A multiplier of 0.5: the derivative by the parameter moves the value by half its step.
  constexpr double Mult = 0.5;
  for (const char* group : {"P 1", "P -1"}) {
    for (const Deriv_Row& row : rows) {
      SCOPED_TRACE(std::string(group) + ": " + row.name);
      load(group);
      J.Control.Nref_Par = 1;
      double* value = nullptr;
      if (row.atom > 0) {
        J.Control.Atom_Params.Num(row.atom, row.slot) = 1;
        J.Control.Atom_Params.Code(row.atom, row.slot) = Mult;
        value = &J.Control.Atom_Params.Value(row.atom, row.slot);
      } else {
        J.Control.Phase_Pattern_Params.Num(1, Tls_Block + row.slot, 1) = 1;
        J.Control.Phase_Pattern_Params.Code(1, Tls_Block + row.slot, 1) = Mult;
        value = &J.Control.Phase_Pattern_Params.Value(1, Tls_Block + row.slot, 1);
      }
      double largest = 0.0;  // the parameter moves the intensities at all
      for (const Vec& h : {Vec{1, 2, -1}, Vec{3, -1, 2}, Vec{2, 2, 5}}) {
        J.Arrays.DERIV.fill(0.0);
        const double f2 = rigid(h);
        const double analytic = J.Arrays.DERIV(1);
        const double v0 = *value;
        *value = v0 + row.step;
        const double up = rigid(h);
        *value = v0 - row.step;
        const double down = rigid(h);
        *value = v0;
        const double numeric = Mult * (up - down) / (2 * row.step);
        largest = std::max(largest, std::abs(numeric) / f2);
        EXPECT_NEAR(analytic, numeric, 1e-5 * std::max(std::abs(numeric), 1e-3 * f2))
            << h[0] << " " << h[1] << " " << h[2];
      }
      EXPECT_GT(largest, 1e-4);
    }
  }
}

TEST(RigidBodyGroups, LabelsAndGroupCodes) {
  auto& J = job::Current();
  struct Row {
    const char* label;
    const char* prefix;
    int number;
  };
  for (const Row& r : {Row{"C1", "C ", 1}, Row{"C12", "C ", 12}, Row{"C 3", "C ", 3}, Row{"OW", "OW", 0},
                       Row{"Fe23", "Fe", 23}}) {
    std::string p;
    int n = -1;
    ASSERT_TRUE(Split_Atom_Label(r.label, p, n)) << r.label;
    EXPECT_EQ(p, r.prefix) << r.label;
    EXPECT_EQ(n, r.number) << r.label;
  }
  std::string p;
  int n = 0;
  EXPECT_FALSE(Split_Atom_Label("C1A", p, n));
  std::string s = "fe";
  double m = 0;
  int err = 1;
  Get_Atomic_Mass(s, m, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(s, "FE");
  EXPECT_DOUBLE_EQ(m, 55.85);
  s = "O2";
  Get_Atomic_Mass(s, m, err);
  EXPECT_EQ(err, 1);
  // P6 0 gives a standard group and is stored as 1; 2.5 is a converted group with n = 50
  // (stops: there is no second point here? it is given), -1.01 lists with a centre of mass.
  tavrel::testing::Captured_Console console;
  load("P 1", 8);
  J.Control.Atom_Params.Value(2, 6) = 0.0;
  rigid({1, 0, 0});
  EXPECT_EQ(J.Structure.Group_Type(1), 1);
  EXPECT_EQ(J.Control.Atom_Params.Value(2, 6), 1.0);
  load("P 1", 8);
  J.Control.Atom_Params.Value(2, 6) = -1.01;
  rigid({1, 0, 0});
  EXPECT_EQ(J.Structure.Group_Type(1), -1);
  EXPECT_EQ(J.Structure.Group_Com_Flag(1), 1);
  EXPECT_GT(J.Structure.Group_Mass(1), 0.0);
}

TEST(RigidBodyGroups, SetUpStopsOnBadGroups) {
  tavrel::testing::Captured_Console console;
  struct Row {
    const char* name;
    void (*change)();
    const char* stop;
  };
  const Row rows[] = {
      {"prefix", [] { job::Current().Control.Atom_Label(3) = "D2"; }, "  Atoms in a group must have the same label"},
      {"type", [] { job::Current().Control.Atom_Params.Value(2, 6) = 7.0; }, " abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
      {"satellite", [] { auto& J = job::Current(); J.Control.Atom_Params.Value(6, 6) = 2.05; J.Control.Atom_Params.Value(6, 16) = 3.0; },
       " Satellite group without ref. group"},
      {"mass", [] { job::Current().Control.Atom_Typ(7) = "Xx"; }, " Problem with IPG=1 option"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    load("P 1", 8);
    r.change();
    try {
      rigid({1, 0, 0});
      ADD_FAILURE() << "no stop";
    } catch (const Program_Stop& s) {
      EXPECT_EQ(s.Text, r.stop);
    }
  }
}

}  // namespace

namespace {

// Cartesian Uij of a free atom (flag 1 in slot 15) become betas once, with Dum set; in an
// orthogonal cell beta11 = 2 pi^2 U11 / a^2.
TEST(RigidBodyGroups, FreeAtomUijAreConvertedIntoBetasOnce) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  load("P 1", 8);
  KSX_Crystal_Metrics::set_crystal_cell({5.0, 6.0, 7.0}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  const double U[6] = {0.01, 0.02, 0.015, 0.0, 0.0, 0.0};
  for (int k = 0; k < 6; ++k) J.Control.Atom_Params.Value(1, 9 + k) = U[k];
  J.Control.Atom_Params.Value(1, 15) = 1.0;
  J.Control.Dum = 0;
  rigid({1, 0, 0});
  const double f = 2 * Pi * Pi;
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 9), f * 0.01 / 25.0, 1e-12);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 10), f * 0.02 / 36.0, 1e-12);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 11), f * 0.015 / 49.0, 1e-12);
  EXPECT_EQ(J.Control.Atom_Params.Value(1, 15), 0.0);
  EXPECT_EQ(J.Control.Dum, 1);
  const double b11 = J.Control.Atom_Params.Value(1, 9);
  J.Control.Atom_Params.Value(1, 4) += 0.1;  // a new set-up leaves the betas as they are
  rigid({1, 0, 0});
  EXPECT_EQ(J.Control.Atom_Params.Value(1, 9), b11);
  // Any other flag stops the run.
  J.Control.Atom_Params.Value(1, 15) = 2.0;
  J.Control.Atom_Params.Value(1, 4) += 0.1;
  try {
    rigid({1, 0, 0});
    ADD_FAILURE() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, "Parameter xl(iat,15) is 1 (Uij)");
  }
}

// The kernel for integrated data sees the same structure, TLS included; a fixed part read with
// the list is added to F; a centric group keeps only the f'' part in B.
TEST(RigidBodyKernel, PhaseAngleAlsoForTheResultsFileOfTheReflections) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  load("P 1", 8);
  const Vec h = {2, -1, 3};
  const int rpa = J.Control.Rpa;
  J.Control.Fou(1) = 0;
  for (const int r : {-1, 0}) {
    SCOPED_TRACE(r);
    J.Control.Rpa = r;
    J.Arrays.FHASEN(1, 1) = -7.0;
    rigid(h);
    if (r == -1) {
      const double want = std::atan2(J.Arrays.BSFA(1, 1), J.Arrays.ASFA(1, 1));
      EXPECT_NEAR(J.Arrays.FHASEN(1, 1), want < 0.0 ? want + 2.0 * Pi : want, 1e-9);
    } else {
      EXPECT_EQ(J.Arrays.FHASEN(1, 1), -7.0);  // not asked for
    }
  }
  J.Control.Rpa = rpa;
}

TEST(RigidBodyKernel, AnomalousSingleCrystalDerivativesAreThoseOfTheValueReturned) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  load("P 1", 8);
  J.Control.Irf(1, 1) = 4;
  J.Reflections.Int_Data_Type(1, 1) = 0;
  J.Control.Nref_Par = 1;
  J.Control.Atom_Params.Num(1, 1) = 1;
  J.Control.Atom_Params.Code(1, 1) = 1.0;
  double& x = J.Control.Atom_Params.Value(1, 1);
  for (const Vec& h : {Vec{1, 2, -1}, Vec{3, -1, 2}}) {
    J.Arrays.DERIV.fill(0.0);
    const double f2 = rigid(h);
    const double analytic = J.Arrays.DERIV(1), x0 = x, step = 1e-5;
    x = x0 + step;
    const double up = rigid(h);
    x = x0 - step;
    const double down = rigid(h);
    x = x0;
    EXPECT_NEAR(analytic, (up - down) / (2 * step), 1e-5 * std::max(std::abs(analytic), 1e-3 * f2));
  }
  J.Control.Irf(1, 1) = 0;
}

TEST(RigidBodyKernel, IntegratedKernelFixedPartAndCentricStorage) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  load("P 1");
  const Vec h = {2, -1, 3};
  const double powder = rigid(h);
  double integrated = 0.0;
  const auto& f = J.Control.Phase_Flags(1);
  Calc_SF_Rigid_Int(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2_of(h), integrated);
  EXPECT_NEAR(integrated, powder, 1e-12 * powder);
  const double A = J.Arrays.ASFA(1, 1), B = J.Arrays.BSFA(1, 1);
  J.Control.Irf(1, 1) = 3;
  J.Arrays.ASFA(1, 1) = 2.0 * A;
  J.Arrays.BSFA(1, 1) = 2.0 * B;
  const double with_fixed = rigid(h);
  EXPECT_EQ(J.Arrays.ASFA(1, 1), 2.0 * A);  // kept
  EXPECT_GT(with_fixed, 2.0 * powder);
  load("P -1");
  rigid(h);
  EXPECT_NE(J.Arrays.BSFA(1, 1), 0.0);  // f'' of the Cu column
  for (int k = 1; k <= N_SPE; ++k) J.Structure.Dfpp(k, 1) = 0.0;
  rigid(h);
  EXPECT_EQ(J.Arrays.BSFA(1, 1), 0.0);  // no sine sums in a centric group
}

TEST(RigidBodyKernel, IntegratedSetUpPlacesEveryGroupAsThePowderOne) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  // The integrated kernel sets the groups up first: satellites with their chi (D1 0.4, E1 -0.3)
  // and the TLS group's atoms in their places, and the TLS motion in the intensity.
  load("P 1");
  const Vec h = {2, -1, 3};
  double integrated = 0.0;
  const auto& f = J.Control.Phase_Flags(1);
  Calc_SF_Rigid_Int(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2_of(h), integrated);
  std::vector<Vec> placed;
  for (int a = 1; a <= 16; ++a) placed.push_back(pos(a));
  load("P 1");
  const double powder = rigid(h);
  EXPECT_NEAR(integrated, powder, 1e-12 * powder);
  for (int a = 1; a <= 16; ++a)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(placed[static_cast<std::size_t>(a - 1)][c], pos(a)[c], 1e-13) << a;
  EXPECT_NE(pos(6)[0], 0.0);  // a TLS group's atom, generated
}

TEST(RigidBodyGroups, PrincipalAxesAndStandardGroupJacobian) {
  const std::string file = "/tmp/tl_eigen_" + std::to_string(::getpid()) + ".txt";
  const std::string file2 = file + "2";
  file_units::open(92, file, file_units::Mode::Write);
  file_units::open(93, file2, file_units::Mode::Write);
  List_TL_Eigen("S ", {0.01, 0.02, 0.03, 0, 0, 0}, {0.001, 0.002, 0.003, 0, 0, 0}, 4, 92, 93, 1, 2);
  file_units::close(92);
  file_units::close(93);
  std::ifstream in(file), in2(file2);
  const std::string text((std::istreambuf_iterator<char>(in)), {}), text2((std::istreambuf_iterator<char>(in2)), {});
  EXPECT_NE(text.find(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 4(S )"), std::string::npos) << text;
  EXPECT_NE(text.find("       2.0000   ----    0.00000    1.00000    0.00000"), std::string::npos) << text;
  EXPECT_NE(text.find("       9.8484   ----    0.00000    0.00000    1.00000"), std::string::npos) << text;
  EXPECT_TRUE(text2.empty()) << text2;  // k1 and k2 differ: nothing on the second unit
  // k1 = k2: the second unit gets the heading between empty records, both blocks and, last, a
  // record of one blank.
  file_units::open(92, file, file_units::Mode::Write);
  file_units::open(93, file2, file_units::Mode::Write);
  List_TL_Eigen("S ", {0.01, 0.02, 0.03, 0, 0, 0}, {0.001, 0.002, 0.003, 0, 0, 0}, 4, 92, 93, 2, 2);
  file_units::close(92);
  file_units::close(93);
  std::ifstream in3(file2);
  const std::string text3((std::istreambuf_iterator<char>(in3)), {});
  EXPECT_EQ(text3.rfind("\n => TL-tensors of RBG defined for the refined phase(s) below:\n\n", 0), 0u) << text3;
  EXPECT_NE(text3.find(" => Diagonalization of L-tensor(degrees**2) of RBG no. 4(S )"), std::string::npos) << text3;
  ASSERT_GE(text3.size(), 3u);
  EXPECT_EQ(text3.substr(text3.size() - 3), "\n \n") << text3;
  std::remove(file.c_str());
  std::remove(file2.c_str());

  tavrel::testing::Captured_Console console;
  load("P 1", 8);
  rigid({1, 0, 0});
  std::array<RB_Vec3, 6> J{};
  EXPECT_EQ(Calc_Group_Atom_Jacobian(job::Current(), 1, 4, J), 1);  // C3 has Cartesian internal coordinates
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(J[static_cast<std::size_t>(3 + c)][r], job::Current().Structure.Group_Rot(1)[r][c], 1e-15);
}

}  // namespace

namespace {

// P6 3: the group's frame comes from its first atom, a second point and the origin; the atoms
// stay where they were given, the angles and spherical internal coordinates are written back,
// and from the next set-up on it is a standard group that puts them at the same places.
TEST(RigidBodyGroups, ConvertedGroupKeepsItsAtomsAndBecomesStandard) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  load("P 1", 8);
  const Vec given[3] = {{0.52, 0.36, 0.27}, {0.31, 0.42, 0.18}, {0.47, 0.21, 0.33}};
  for (int a = 2; a <= 5; ++a)
    for (int s = 1; s <= 16; ++s)
      if (s != 4 && s != 5) J.Control.Atom_Params.Value(a, s) = 0.0;
  J.Control.Atom_Params.Value(2, 6) = -3.0;
  for (int k = 0; k < 3; ++k) {
    J.Control.Atom_Params.Value(2, 9 + k) = Vec{0.45, 0.55, 0.12}[k];   // the second point
    J.Control.Atom_Params.Value(2, 12 + k) = Vec{0.40, 0.30, 0.20}[k];  // the origin
  }
  J.Control.Atom_Label(5) = "C";  // atom 5 becomes a free atom: the group is C1 to C3
  for (int a = 2; a <= 4; ++a)
    for (int k = 0; k < 3; ++k) J.Control.Atom_Params.Value(a, 1 + k) = given[a - 2][k];
  rigid({1, 0, 0});
  EXPECT_EQ(J.Structure.Group_Type(1), -3);
  EXPECT_EQ(J.Control.Atom_Params.Value(2, 6), -1.0);
  for (int a = 2; a <= 4; ++a) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(J.Control.Atom_Params.Value(a, 1 + k), given[a - 2][k], 1e-12) << a;
    EXPECT_EQ(J.Control.Atom_Coord_Type(a), 0) << a;
  }
  // The next set-up reads the written angles and spherical coordinates as a standard group.
  for (int a = 2; a <= 4; ++a)
    for (int k = 0; k < 3; ++k) J.Control.Atom_Params.Value(a, 1 + k) = 0.0;
  rigid({1, 0, 0});
  EXPECT_EQ(J.Structure.Group_Type(1), -1);
  for (int a = 2; a <= 4; ++a)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(J.Control.Atom_Params.Value(a, 1 + k), given[a - 2][k], 1e-9) << a;
}

}  // namespace

namespace {

// A real as a classic Fw.d field: right-justified, the zero before the point dropped when the
// number would not fit otherwise.
std::string fw(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", d, v);
  std::string s = buf;
  if (static_cast<int>(s.size()) > w) {
    const std::size_t z = s.find("0.");
    if (z == 0 || (z == 1 && s[0] == '-')) s.erase(z, 1);
  }
  return std::string(static_cast<std::size_t>(std::max(0, w - static_cast<int>(s.size()))), ' ') + s;
}

std::vector<std::string> lines_of_file(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// The group listing in its formats: the TLS tensors in the listing's frame and in the screen's
// narrower one (T, L in degrees^2 and S in degrees.A, row by row), and a satellite's lines with
// the labels in their 6-character fields.
TEST(RigidBodyGroups, ListedGroupsKeepTheirLayouts) {
  auto& J = job::Current();
  const std::string file = "/tmp/rgb_listing_" + std::to_string(::getpid()) + ".out";
  tavrel::testing::Captured_Console console;
  load("P 1");
  J.Control.Atom_Params.Value(6, 6) = -5.01;   // the TLS group O, listed
  J.Control.Atom_Params.Value(13, 6) = -2.01;  // the satellite D on C2-C3, listed
  file_units::open(Listing_Unit, file, file_units::Mode::Write);
  rigid({1, 0, 0});
  file_units::close(Listing_Unit);
  const auto out = lines_of_file(file);
  std::remove(file.c_str());
  const auto& screen = console.lines;

  int g = 0;
  for (int j = 1; j <= J.Structure.Group_Count; ++j)
    if (std::abs(J.Structure.Group_Type(j)) == 5) g = j;
  ASSERT_GT(g, 0);
  const auto& T = J.Structure.Group_T(g);
  const auto& L = J.Structure.Group_L(g);
  const auto& S = J.Structure.Group_S(g);
  const double k = 3282.8064, d = 57.29578;
  // T 11 12 13 / 22 23 / 33, L likewise, S 11 12 13 / 21 22 23 / 31 32 33.
  const std::string t1 = fw(T[0], 6, 4) + " " + fw(T[3], 6, 4) + " " + fw(T[4], 6, 4) + " ";
  const std::string l1 = fw(k * L[0], 6, 2) + " " + fw(k * L[3], 6, 2) + " " + fw(k * L[4], 6, 2) + " ";
  const std::string s1 = fw(d * S[0], 6, 4) + " " + fw(d * S[3], 6, 4) + " " + fw(d * S[4], 6, 4) + " ";
  const std::string t2 = fw(T[1], 6, 4) + " " + fw(T[5], 6, 4) + " ";
  const std::string l2 = fw(k * L[1], 6, 2) + " " + fw(k * L[5], 6, 2) + " ";
  const std::string s2 = fw(d * S[6], 6, 4) + " " + fw(d * S[1], 6, 4) + " " + fw(d * S[5], 6, 4) + " ";
  const std::string t3 = fw(T[2], 6, 4) + " ", l3 = fw(k * L[2], 6, 2) + " ";
  const std::string s3 = fw(d * S[7], 6, 4) + " " + fw(d * S[8], 6, 4) + " " + fw(d * S[2], 6, 4) + " ";
  const std::string blank14(14, ' ');
  EXPECT_TRUE(has(out, "    |" + t1 + "|    |" + l1 + "|    |" + s1 + "|"));
  EXPECT_TRUE(has(out, " T= |       " + t2 + "| L= |       " + l2 + "| S= |" + s2 + "|"));
  EXPECT_TRUE(has(out, "    |" + blank14 + t3 + "|    |" + blank14 + l3 + "|    |" + s3 + "|"));
  // Screen lines go through the message service, which marks them.
  EXPECT_TRUE(has(screen, Message_Line(J, "   |" + t1 + "|   |" + l1 + "|   |" + s1 + "|")));
  EXPECT_TRUE(has(screen, Message_Line(J, " T=|       " + t2 + "| L=|       " + l2 + "| S=|" + s2 + "|")));
  EXPECT_TRUE(has(screen, Message_Line(J, "   |" + blank14 + t3 + "|   |" + blank14 + l3 + "|   |" + s3 + "|")));

  // The satellite's head line, and its atoms' rows D(n-1) with the angle at the first
  // reference atom (row B): x, y, z, B, distance, angle and the azimuth in their fields.
  const std::string head = " ==> Satellite group D  Nr  4  -> reference atoms : (C2    ,C3    ) of group Nr  1";
  EXPECT_TRUE(has(screen, Message_Line(J, head)));
  EXPECT_TRUE(has(out, head));
  const int a = 14;  // D2
  const Vec x = pos(a), p1 = J.Structure.Group_Ref_Point1(4), p2 = J.Structure.Group_Ref_Point2(4);
  const auto& C = J.Control.Phase_Cells(1).Cr_Orth_cel;
  auto dist = [&](const Vec& u, const Vec& v) {
    const Vec c = app(C, {u[0] - v[0], u[1] - v[1], u[2] - v[2]});
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  };
  const double d1 = dist(x, p1), d2 = dist(p1, p2), d3 = dist(x, p2);
  const double alpha = std::acos((d1 * d1 + d2 * d2 - d3 * d3) / (2 * d1 * d2)) * 180.0 / Pi;
  char row[200];
  std::snprintf(row, sizeof row, "  2%s%s%s%s D( 2- 2) :%s ( 2- 2- 3) :%s RZ:%s", fw(x[0], 6, 3).c_str(),
                fw(x[1], 6, 3).c_str(), fw(x[2], 6, 3).c_str(), fw(J.Control.Atom_Params.Value(a, 4), 8, 3).c_str(),
                fw(d1, 6, 3).c_str(), fw(alpha, 8, 3).c_str(), fw(J.Structure.Atom_Local_Sph(a)[2], 6, 3).c_str());
  EXPECT_TRUE(has(screen, Message_Line(J, row))) << row;
  EXPECT_TRUE(has(out, row)) << row;
}

}  // namespace

namespace {

// A listed TLS group writes its principal axes to the summary in the last cycle only: the
// " => TL-tensors" line once, both eigen-analyses, and no closing blank record.
TEST(RigidBodyGroups, ListedTlsGroupReachesTheSummaryInTheLastCycle) {
  auto& J = job::Current();
  const std::string out_file = "/tmp/rgb_tls_" + std::to_string(::getpid()) + ".out";
  const std::string sum_file = "/tmp/rgb_tls_" + std::to_string(::getpid()) + ".sum";
  for (const int cycle : {2, 3}) {
    tavrel::testing::Captured_Console console;
    load("P 1");
    J.Control.Atom_Params.Value(6, 6) = -5.01;  // the TLS group O, listed
    J.Control.NCY = 3;
    J.Cycle.Cycle_Number = cycle;
    file_units::open(Listing_Unit, out_file, file_units::Mode::Write);
    file_units::open(8, sum_file, file_units::Mode::Write);
    rigid({1, 0, 0});
    file_units::close(Listing_Unit);
    file_units::close(8);
    const auto sum = lines_of_file(sum_file);
    std::remove(out_file.c_str());
    std::remove(sum_file.c_str());
    if (cycle < 3) {
      EXPECT_TRUE(sum.empty());
      continue;
    }
    EXPECT_EQ(std::count(sum.begin(), sum.end(), " => TL-tensors of RBG defined for the refined phase(s) below:"), 1);
    EXPECT_TRUE(has(sum, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 2(O )"));
    EXPECT_TRUE(has(sum, " => Diagonalization of L-tensor(degrees**2) of RBG no. 2(O )"));
    ASSERT_FALSE(sum.empty());
    EXPECT_NE(sum.back().find("   ----"), std::string::npos) << sum.back();
  }
}

}  // namespace

namespace {

// An atom of a standard group with a KIND other than 0, 1, 2: the set-up of the refinement
// keeps its spherical coordinates (zero before the first set-up), that of integrated data
// reads columns 9-11 as spherical.
TEST(RigidBodyGroups, UnknownKindIsSphericalOnlyForIntegratedData) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  for (const bool integrated : {false, true}) {
    load("P 1", 8);
    J.Control.Atom_Coord_Type(3) = 3;  // C2
    if (integrated)
      Set_Atom_Groups_Int(J, 1, 8, 0);
    else
      Set_Rigid_Body_Groups(J, 1, 1, 8, 0);
    const Vec want = integrated ? Vec{1.45, 1.1, 0.6} : Vec{0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(J.Structure.Atom_Local_Sph(3)[c], want[c]) << integrated << c;
  }
}

}  // namespace

namespace {

// The molecules are listed three times (Z-matrix, Cartesian, fractional) by the first set-up of
// the first cycle, whichever kernel makes it, and not in later cycles.
TEST(RigidBodyGroups, MoleculesAreListedInTheFirstCycleByEitherKernel) {
  auto& J = job::Current();
  const std::string file = "/tmp/rgb_molecules_" + std::to_string(::getpid()) + ".out";
  for (const bool integrated : {false, true})
    for (const int cycle : {1, 2}) {
      SCOPED_TRACE(std::to_string(integrated) + " " + std::to_string(cycle));
      tavrel::testing::Captured_Console console;
      load("P 1", 12);
      J.Cycle.Cycle_Number = cycle;
      file_units::open(Listing_Unit, file, file_units::Mode::Write);
      const Vec h = {1, 2, 0};
      double r = 0.0;
      const auto& f = J.Control.Phase_Flags(1);
      if (integrated)
        Calc_SF_Rigid_Int(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2_of(h), r);
      else
        Calc_SF_Rigid(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2_of(h), r);
      file_units::close(Listing_Unit);
      const auto out = lines_of_file(file);
      std::remove(file.c_str());
      EXPECT_EQ(std::count(out.begin(), out.end(), " =>  MOLECULE of name :  RGB_N"), cycle == 1 ? 3 : 0);
    }
}

}  // namespace
