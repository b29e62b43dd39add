// Gridded magnetisation densities: their numerical Fourier transform against the form factors
// of the same atoms (which also checks that each integrates to its population), hand values,
// and the density-map files of a phase.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "multipole_test_support.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "tavrel/structure_factors/multipole_densities.h"
#include "tavrel/structure_factors/multipole_form_factors.h"

namespace {

using namespace multipole_tests;
namespace fs = std::filesystem;
using cd = std::complex<double>;

// Density of atom 1 on an N^3 grid over the cubic cell of edge a (atom at the centre).
Density_Grid atom_density(int N) {
  Density_Grid G = Make_Density_Grid(N, N, N);
  const std::string t = tavrel::job::Current().Control.Atom_Typ(1);
  const std::array<double, 2> l = {0.0, 1.0};
  if (t == "DIPO") Calc_Dipo_Density(job::Current(), 1, 1, l, l, l, N, N, N, G);
  if (t == "QUAD") Calc_Quad_Density(job::Current(), 1, 1, l, l, l, N, N, N, G);
  if (t == "HXAP") Calc_Hxap_Density(job::Current(), 1, 1, l, l, l, N, N, N, G);
  if (t == "DISP") Calc_Disp_Density(job::Current(), 1, 1, l, l, l, N, N, N, G);
  if (t == "MULT") Calc_Mult_Density(job::Current(), 1, 1, l, l, l, N, N, N, G);
  return G;
}

// Sum of rho e^(iQ.r) dV over the distinct grid points, r from the atom (cell edge a).
cd transform(const Density_Grid& G, int N, double a, const std::array<double, 3>& Q) {
  const double h = a / (N - 1);
  cd s{};
  for (int i = 0; i < N - 1; ++i)
    for (int j = 0; j < N - 1; ++j)
      for (int k = 0; k < N - 1; ++k) {
        const double x = i * h - a / 2, y = j * h - a / 2, z = k * h - a / 2;
        const double ph = Q[0] * x + Q[1] * y + Q[2] * z;
        s += G(i, j, k) * cd(std::cos(ph), std::sin(ph));
      }
  return s * h * h * h;
}

cd form_factor(double s2, const std::array<double, 3>& u) {
  double re = 0, im = 0;
  const std::string t = tavrel::job::Current().Control.Atom_Typ(1);
  if (t == "DIPO") Calc_Dipo_FormFactor(job::Current(), 1, 1, s2, u, re, im);
  if (t == "QUAD") Calc_Quad_FormFactor(job::Current(), 1, 1, s2, u, re, im);
  if (t == "HXAP") Calc_Hxap_FormFactor(job::Current(), 1, 1, s2, u, re, im);
  if (t == "DISP") Calc_Disp_FormFactor(job::Current(), 1, s2, u, re, im);
  if (t == "MULT") Calc_Mult_FormFactor(job::Current(), 1, s2, u, re, im);
  return {re, im};
}

struct Transform_Case {
  std::string typ;
  std::vector<double> p;
  std::array<int, 6> ints;
};

TEST(MultipoleDensities, NumericalTransformOfTheGridGivesTheFormFactor) {
  const double a = 10.0;
  const int N = 101;
  const Mat3 L = rotation({0.3, -0.5, 0.8}, 37.0);
  const std::vector<Transform_Case> cases = {
      {"DIPO", {0.9, 0.5, 0.4, 30, 0.3, -70, 1.6}, {0, -1}},
      {"QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 2.0}, {0, -2}},
      {"HXAP", {1.2, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 2.5}, {0, -3}},
      {"HXAP", {1.2, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 5.0}, {0, 4}},
      // Slater powers 2 and 1: <j6> of r^4 and <j4> of r^2 are orders above 2N + 1.
      {"HXAP", {1.2, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 2.0}, {0, -2}},
      {"QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 2.0}, {0, -1}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 1.7, 1.8}, {1, 1, -1}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 1.5, 1.4}, {2, 2, 2}},  // hydrogen-like 2s-2p
      // Hydrogen-like 3p with 2s and 2p with 3s: the shells are np and ns, the third integer
      // only selects the model.
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, 2.0}, {3, 2, 2}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 2.0, 3.0}, {2, 3, 4}},
      {"MULT", {0.6, 1.9, 0.3, 2.0, 0.2, -0.1, 0.3, 1.9, 0.1, 0.2, -0.3, 0.25, 0.05, 2.0, 0.1, -0.2, 0.05,
                0.3, 0.1, 0.02, -0.1, 2.1, 0.1, 0.05, -0.1, 0.2, 0.3, -0.05, 0.1, 0.02, 0.15, 2.2},
       {2, 3, 2, 3, 3, 4}},
      // Powers below l - 1 (n 1 with l 2, n 2 with l 4).
      {"MULT", {0.6, 1.9, 0.3, 2.0, 0.2, -0.1, 0.3, 1.9, 0.1, 0.2, -0.3, 0.25, 0.05, 2.0, 0.1, -0.2, 0.05,
                0.3, 0.1, 0.02, -0.1, 2.1, 0.1, 0.05, -0.1, 0.2, 0.3, -0.05, 0.1, 0.02, 0.15, 2.2},
       {2, 3, 2, 1, 2, 2}},
  };
  const std::array<double, 3> dir = {0.36, -0.48, 0.8};
  for (const Transform_Case& c : cases) {
    SCOPED_TRACE(c.typ + " " + std::to_string(c.ints[0]) + " " + std::to_string(c.ints[1]) + " " +
                 std::to_string(c.ints[2]));
    reset_phase({a, a, a});
    set_atom(1, c.typ, c.p, c.ints, L);
    const Density_Grid G = atom_density(N);
    const double pop = c.typ == "MULT" ? c.p[0] + c.p[2] : c.p[0];
    // An s density has a cusp at the nucleus, which the grid sum resolves to about 0.1 %.
    const double tol = (c.typ == "DISP" && c.ints[2] >= 0 ? 2e-3 : 2e-4) * pop;
    EXPECT_NEAR(transform(G, N, a, {0, 0, 0}).real(), pop, tol);
    for (double s2 : {0.02, 0.08}) {
      const double q = 4 * M_PI * std::sqrt(s2);
      const std::array<double, 3> Q = {q * dir[0], q * dir[1], q * dir[2]};
      const cd num = transform(G, N, a, Q);
      const cd ff = form_factor(s2, mul(L, dir));
      EXPECT_NEAR(num.real(), ff.real(), tol) << s2;
      EXPECT_NEAR(num.imag(), ff.imag(), tol) << s2;
    }
  }
}

TEST(MultipoleDensities, HandValuesAndSilentCases) {
  const std::array<double, 2> l = {0.0, 1.0};
  // p_x Slater orbital, zeta 1, 1 A along x: y11^2 (2^5/4!) e^-2.
  reset_phase({10, 10, 10});
  set_atom(1, "DIPO", {1.0, 1.0, 0, 0, 0, 0, 1.0}, {0, -1}, Identity, {0, 0, 0});
  Density_Grid G = Make_Density_Grid(11, 11, 11);
  Calc_Dipo_Density(job::Current(), 1, 1, l, l, l, 11, 11, 11, G);
  EXPECT_NEAR(G(1, 0, 0), 0.2387324 * 1.3333333 * 0.1353353, 1e-7);
  EXPECT_NEAR(G(9, 0, 0), G(1, 0, 0), 1e-12);  // nearest image
  EXPECT_EQ(G(10, 0, 0), 0.0);                  // the repeated plane is left to the writer
  // An atom at x = 0.95 seen from the point x = 0: 0.5 A away, not 9.5 A.
  reset_phase({10, 10, 10});
  set_atom(1, "DIPO", {1.0, 1.0, 0, 0, 0, 0, 1.0}, {0, -1}, Identity, {0.95, 0, 0});
  G = Make_Density_Grid(11, 11, 11);
  Calc_Dipo_Density(job::Current(), 1, 1, l, l, l, 11, 11, 11, G);
  const double d05 = 0.2387324 * 1.3333333 * 0.25 * std::exp(-1.0);
  EXPECT_NEAR(G(0, 0, 0), d05, 1e-7);
  // Silent or empty cases: no population, no radial function, all powers 0.
  const std::vector<Transform_Case> empty = {
      {"DIPO", {0.0, 1.0, 0, 0, 0, 0, 1.0}, {0, -1}},
      {"QUAD", {1.0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2.0}, {0, 2}},
      {"DISP", {1.0, 0.5, 0, 0, 0, 0, 0.5, 0, 2, 2}, {1, 1, 1}},
      {"MULT", {0.6, 1.6, 0.3, 1.3}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Transform_Case& c : empty) {
    reset_phase({10, 10, 10});
    set_atom(1, c.typ, c.p, c.ints);
    G = atom_density(11);
    double s = 0;
    for (double v : G) s += std::abs(v);
    EXPECT_EQ(s, 0.0) << c.typ;
  }
}

TEST(MultipoleDensities, HydrogenLikeRadialFunctionIsNormalisedInAngstrom) {
  // 2p: R = 2Z sqrt(Z 0! 3!)/4 e^(-rho/2) rho/6 in units of the Bohr radius.
  const double a0 = 0.52917725, Z = 2.3, r = 0.4;
  const double rho = 2 * Z * r / (2 * a0);
  EXPECT_NEAR(Hydrogenic_Radial_Value(1, 2, Z, r),
              2 * Z * std::sqrt(Z * 6.0) / 4 * std::exp(-rho / 2) * rho / 6 * std::pow(a0, -1.5), 1e-12);
  for (auto [l, n] : {std::pair{0, 1}, {1, 3}, {2, 4}, {3, 4}}) {
    double s = 0, h = 1e-3;
    for (int i = 1; i < 40000; ++i) {
      const double R = Hydrogenic_Radial_Value(l, n, 3.0, i * h);
      s += R * R * i * h * i * h * h;
    }
    EXPECT_NEAR(s, 1.0, 1e-6) << n << l;
  }
}

// ---- Map files ----

struct Map_File {
  int Na = 0, Nb = 0, Nc = 0;
  std::vector<float> rho;
  std::vector<char> bytes;
};

// The grid sizes and values at the end of a map file (no peaks follow them).
Map_File read_map(const fs::path& f, int Na, int Nb, int Nc) {
  Map_File m;
  std::ifstream in(f, std::ios::binary);
  m.bytes.assign(std::istreambuf_iterator<char>(in), {});
  const std::size_t n = static_cast<std::size_t>(Na) * Nb * Nc;
  const std::size_t tail = n * 4 + (2 + 3 + 6 + 2) * 4 + 3 * 4;
  if (m.bytes.size() < tail) return m;
  const char* p = m.bytes.data() + m.bytes.size() - tail;
  std::int32_t s[3];
  std::memcpy(s, p, 12);
  m.Na = s[0];
  m.Nb = s[1];
  m.Nc = s[2];
  m.rho.resize(n);
  std::memcpy(m.rho.data(), m.bytes.data() + m.bytes.size() - n * 4, n * 4);
  return m;
}

class DensityMap : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("forms_map_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DensityMap, NamesSizesAndEmptyPhases) {
  auto& J = tavrel::job::Current();
  reset_phase({3.9, 3.9, 9.7});
  J.Status.File_Names(0) = (dir_ / "abc").string() + "  ";
  set_atom(1, "OCTU", {1.0});
  set_atom(2, "Fe", {});
  Write_Density_Map(job::Current(), 1, 0, 2);
  J.Control.Phase_Cells(10) = J.Control.Phase_Cells(1);
  J.Control.Phase_Space_Groups(10) = J.Control.Phase_Space_Groups(1);
  Write_Density_Map(job::Current(), 10, 0, 2);
  EXPECT_TRUE(fs::exists(dir_ / "abc_dens_1.bin"));
  EXPECT_TRUE(fs::exists(dir_ / "abc_dens_1.vts"));
  EXPECT_TRUE(fs::exists(dir_ / "abc_dens_10.bin"));
  EXPECT_TRUE(fs::exists(dir_ / "abc_dens_10.vts"));
  const Map_File m = read_map(dir_ / "abc_dens_1.bin", 32, 32, 48);
  EXPECT_EQ(m.Na, 32);
  EXPECT_EQ(m.Nb, 32);
  EXPECT_EQ(m.Nc, 48);
  double s = 0;
  for (float v : m.rho) s += std::abs(v);
  EXPECT_EQ(s, 0.0);
  // The OCTU atom is listed in the file although it adds no density.
  const std::string bytes(m.bytes.begin(), m.bytes.end());
  EXPECT_NE(bytes.find("Mag1"), std::string::npos);
  EXPECT_EQ(bytes.find("Mag2"), std::string::npos);
  EXPECT_EQ(bytes.substr(0, 31), std::string(" Magnetization Density map") + "     ");
  EXPECT_EQ(bytes.substr(80, 5), "04.06");
}

TEST_F(DensityMap, AMapThatCannotBeWrittenStopsTheRunNamingTheFile) {
  reset_phase({5, 5, 5});
  tavrel::job::Current().Status.File_Names(0) = (dir_ / "missing_folder" / "job").string();
  try {
    Write_Density_Map(job::Current(), 1, 0, 0);
    ADD_FAILURE() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_NE(s.Text.find("job_dens_1.bin"), std::string::npos) << s.Text;
  }
}

TEST_F(DensityMap, SymmetryCopiesOrderAndPeriodicPlanes) {
  // I 1 centring (1/2,1/2,1/2) on 33-point axes (32 steps): the copy lies 16 steps away.
  reset_phase({8, 8, 8}, "I 1");
  tavrel::job::Current().Status.File_Names(0) = (dir_ / "sym").string();
  set_atom(1, "DIPO", {1.0, 0.2, 0.5, 30, 0.8, 60, 1.5}, {0, -1}, Identity, {0.125, 0.25, 0.0625});
  const int N = 33;
  Write_Density_Map(job::Current(), 1, 0, 1, std::array<int, 3>{N, N, N});
  const Map_File m = read_map(dir_ / "sym_dens_1.bin", N, N, N);
  ASSERT_EQ(m.Na, N);
  Density_Grid G = Make_Density_Grid(N, N, N);
  const std::array<double, 2> l = {0.0, 1.0};
  Calc_Dipo_Density(job::Current(), 1, 1, l, l, l, N, N, N, G);
  auto at = [&](int i, int j, int k) { return m.rho[static_cast<std::size_t>((i * N + j) * N + k)]; };
  // Atom at grid point (4, 8, 2); its copy at (20, 24, 18); k varies fastest in the file.
  for (auto [i, j, k] : {std::array<int, 3>{4, 8, 2}, {5, 8, 3}, {4, 9, 1}}) {
    const double expect = G(i, j, k) + G((i + 16) % 32, (j + 16) % 32, (k + 16) % 32);
    EXPECT_NEAR(at(i, j, k), expect, 1e-5 * std::abs(expect) + 1e-9);
    EXPECT_NEAR(at(i + 16, j + 16, k + 16), expect, 1e-5 * std::abs(expect) + 1e-9);
  }
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) {
      EXPECT_EQ(at(N - 1, a, b), at(0, a, b));
      EXPECT_EQ(at(a, N - 1, b), at(a, 0, b));
      EXPECT_EQ(at(a, b, N - 1), at(a, b, 0));
    }
}

}  // namespace
