// F^2 of Laue reflections of magnetic, symmetry-mode and rigid-body phases: the derivatives
// that the intensity routine leaves in DERIV (kernels, domain populations, chiral fraction)
// against central differences of its F^2, the averages over magnetic domains and
// chiralities, and the lines of the domain file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/tests/mn_phase_model.h"
#include "tavrel/tests/test_support.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/file_units.h"

namespace tavrel {
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

using namespace tavrel;
using tavrel::cycle_testing::mn_atoms;

namespace {

void arrays() {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Run_Dimensions = Run_Dimensions_Type{2000, 200, 40, 200};
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  Clear_Moments_Ready(J);
  J.Control.Nph = 1;
  J.Control.Pattern_Flag(1) = 1;
  J.Control.Job(1) = 1;
  J.Control.Uni(1) = 10;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Irf(1, 1) = 4;
  J.Control.Jtyp(1, 1) = 1;
  J.Control.Phase_Pattern_Params.Value.fill(0.0);
  J.Control.Pattern_Params.Value.fill(0.0);
  J.Control.Nref_Par = 0;
}

// The two-Mn2+ magnetic phase of the profile derivative tests (one incommensurate vector), with
// its moments as components or, for complex, as complex Fourier components.
void magnetic_phase(bool complex) {
  arrays();
  mn_atoms(1, 1, complex ? 2 : 0, 2, "P 1");
  const double cplx[2][5] = {{2.2, 1.4, 25.0, 40.0, 65.0}, {1.7, 0.8, -30.0, 110.0, 20.0}};
  if (complex)
    for (int a = 1; a <= 2; ++a)
      for (int s = 0; s < 5; ++s) job::Current().Control.Atom_Params.Value(a, 6 + s) = cplx[a - 1][s];
  Set_Scattering_Tables(job::Current(), 1, 1, 2, 0, 3, 1);
}

// Two magnetic domains, the second its mirror image across the plane normal to b; chiral: each also has
// its chirality domain.
Magnetic_Domain_Set& two_domains(bool chiral, bool twin = false) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(1);
  d = Magnetic_Domain_Set{};
  d.Count = 2;
  d.Chiral = chiral;
  d.Twin = twin;
  const int P2[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      d.Rotation(i, j, 1) = i == j ? 1 : 0;
      d.Rotation(i, j, 2) = P2[i - 1][j - 1];
    }
  if (chiral) {
    d.Population(1, 1) = 0.3, d.Population(2, 1) = 0.2, d.Population(1, 2) = 0.35, d.Population(2, 2) = 0.15;
  } else {
    d.Population(1, 1) = 0.7, d.Population(1, 2) = 0.3;
  }
  return d;
}

// The sulfate of PbSO4 as a rigid tetrahedron with TLS beside a free Pb (as in the profile
// derivative tests), neutrons.
constexpr int Tls_First = 98;
void rigid_phase() {
  auto& J = job::Current();
  arrays();
  Reset_Rigid_Body_Groups(J);
  J.Structure.Ort_File_Done = true;
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = 4;
  f.Furth = 21;
  f.Nat = 6;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  f.Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
  f.Cen = J.Control.Phase_Space_Groups(1).Centred;
  KSX_Crystal_Metrics::set_crystal_cell({8.478, 5.398, 6.958}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Phase_Cell_Set(1) = 1;
  struct Site {
    const char* label;
    const char* type;
    double v[16];
    int kind;
  };
  const Site sites[] = {
      {"Pb", "PB", {0.1879, 0.25, 0.1673, 1.4, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"S1", "S", {0, 0, 0, 0.3, 0.5, 5.0, 0.05, 0.02, 0, 0, 0, 0.0633, 0.25, 0.6842, 0.03, 0}, 1},
      {"S2", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, -1.3144, 0.0, -0.6151, 0, 0, 0, 0, 0}, 1},
      {"S3", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, 1.1109, 0.0, -0.9804, 0, 0, 0, 0, 0}, 1},
      {"S4", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, 0.1501, -1.2065, 0.8677, 0, 0, 0, 0, 0}, 1},
      {"S5", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, 0.1501, 1.2065, 0.8677, 0, 0, 0, 0, 0}, 1}};
  for (int a = 1; a <= 6; ++a) {
    const Site& st = sites[a - 1];
    J.Control.Atom_Label(a) = st.label;
    J.Control.Atom_Typ(a) = st.type;
    J.Control.Atom_N_t(a) = 0;
    for (int k = 1; k <= 16; ++k) J.Control.Atom_Params.Value(a, k) = st.v[k - 1];
    J.Control.Atom_Coord_Type(a) = st.kind;
  }
  const double tls[21] = {0.010, 0.014, 0.009, 0.001, 0.0, 0.0, 0.004, 0.006, 0.003, 0.0, 0.0005, 0.0,
                          0.001, 0.0, 0.0008, 0.0006, 0.0, 0.0, 0.0004, 0.0, 0.0};
  for (int k = 0; k < 21; ++k) J.Control.Phase_Pattern_Params.Value(1, Tls_First + k, 1) = tls[k];
  Set_Scattering_Tables(J, 1, 1, 6, 0, 3, 1);
}

// PbSO4 in P n m a described by two symmetry-mode amplitudes over the atoms' positions (each
// mode moves two atoms; O3 moves with both), neutrons.
void modes_phase() {
  auto& J = job::Current();
  arrays();
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = 6;
  f.Furth = 2;
  f.Nat = 5;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  f.Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
  f.Cen = J.Control.Phase_Space_Groups(1).Centred;
  KSX_Crystal_Metrics::set_crystal_cell({8.478, 5.398, 6.958}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Phase_Cell_Set(1) = 1;
  auto& modes = J.Control.Phase_Model_Data(1).Pol_Vectors;
  modes.clear();
  modes.push_back({1, "O3", "GM2+", 1.0, {0.2, 0.1, -0.3}});
  modes.push_back({1, "Pb", "GM2+", 1.0, {0.1, 0.0, 0.2}});
  modes.push_back({2, "O3", "GM3+", 0.5, {0.0, 0.3, 0.1}});
  modes.push_back({2, "S", "GM3+", 1.0, {0.15, 0.0, 0.05}});
  const char* labels[5] = {"Pb", "S", "O1", "O2", "O3"};
  const char* types[5] = {"PB", "S", "O", "O", "O"};
  const double v[5][5] = {{0.1879, 0.25, 0.1673, 1.4, 0.5}, {0.0633, 0.25, 0.6842, 0.6, 0.5},
                          {0.9083, 0.25, 0.5958, 1.9, 0.5}, {0.1943, 0.25, 0.5433, 1.5, 0.5},
                          {0.0810, 0.0265, 0.8089, 1.3, 1.0}};
  for (int a = 1; a <= 5; ++a) {
    J.Control.Atom_Label(a) = labels[a - 1];
    J.Control.Atom_Typ(a) = types[a - 1];
    J.Control.Atom_N_t(a) = 0;
    for (int k = 1; k <= 5; ++k) J.Control.Atom_Params.Value(a, k) = v[a - 1][k - 1];
  }
  J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.02;
  J.Control.Phase_Pattern_Params.Value(1, 99, 1) = -0.015;
  Clear_Mode_Positions(J);
  Set_Scattering_Tables(J, 1, 1, 5, 0, 3, 1);
}

struct Laue_Refl {
  std::array<int, 3> H;
  int v;  // 0 main reflection, 1 satellite H + k
};

double laue_f2(int i, const Laue_Refl& r, bool derivs) {
  auto& J = job::Current();
  std::array<double, 3> hr{static_cast<double>(r.H[0]), static_cast<double>(r.H[1]), static_cast<double>(r.H[2])};
  if (r.v != 0)
    for (int c = 0; c < 3; ++c) hr[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, r.v, 1);
  const auto& G = J.Control.Phase_Cells(1).GR;
  double q = 0.0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) q += hr[static_cast<std::size_t>(a)] * G[a][b] * hr[static_cast<std::size_t>(b)];
  for (int k = 1; k <= std::max(J.Control.Nref_Par, 1); ++k) J.Arrays.DERIV(k) = 0.0;
  const int n = J.Control.Nref_Par;
  if (!derivs) J.Control.Nref_Par = 0;
  Clear_Moments_Ready(J);
  Clear_Mode_Positions(J);
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  double f2 = 0.0;
  Calc_Refl_Int_Laue(J, 1, i, 1, f.Nsym, f.Nat, 0, f.Cen, r.H, hr, q / 4.0, f2, r.v);
  J.Control.Nref_Par = n;
  return f2;
}

// A refined quantity: its place and how a step moves the model (a population moves its
// dependent partner the other way).
struct Refined {
  std::string name;
  std::function<void(double)> move;
};

int next_number() { return ++job::Current().Control.Nref_Par; }
Refined atom_param(int atom, int slot) {
  auto& J = job::Current();
  J.Control.Atom_Params.Num(atom, slot) = next_number();
  J.Control.Atom_Params.Code(atom, slot) = 1.0;
  return {J.Control.Atom_Label(atom) + " slot " + std::to_string(slot),
          [=](double d) { job::Current().Control.Atom_Params.Value(atom, slot) += d; }};
}
Refined phase_param(int slot) {
  auto& J = job::Current();
  J.Control.Phase_Pattern_Params.Num(1, slot, 1) = next_number();
  J.Control.Phase_Pattern_Params.Code(1, slot, 1) = 1.0;
  return {"phase slot " + std::to_string(slot), [=](double d) { job::Current().Control.Phase_Pattern_Params.Value(1, slot, 1) += d; }};
}
// Population k (1 domain, 2 chirality domain) of domain m; (dk, dm) the dependent one.
Refined population(int k, int m, int dk, int dm) {
  Magnetic_Domain_Set& s = job::Current().Control.Magnetic_Domain_Sets(1);
  s.Num(k, m) = next_number();
  s.Code(k, m) = 1.0;
  return {"population " + std::to_string(k) + "," + std::to_string(m), [=](double d) {
            auto& J = job::Current();
            J.Control.Magnetic_Domain_Sets(1).Population(k, m) += d;
            J.Control.Magnetic_Domain_Sets(1).Population(dk, dm) -= d;
          }};
}

struct Kernel_Case {
  std::string name;
  std::function<std::vector<Refined>()> setup;
  std::vector<Laue_Refl> refls;
};

TEST(LaueKernels, DerivativesOfMagneticAndRigidPhasesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  const std::vector<Laue_Refl> satellites = {{{0, 0, 0}, 1}, {{1, 0, 1}, 1}, {{-1, 2, 0}, 1}, {{2, 1, -2}, 1}};
  const std::vector<Kernel_Case> cases = {
      {"moments, one domain",
       [] {
         magnetic_phase(false);
         return std::vector<Refined>{atom_param(1, 6), atom_param(2, 11), atom_param(2, 1)};
       },
       satellites},
      {"moments, two domains",
       [] {
         magnetic_phase(false);
         two_domains(false);
         return std::vector<Refined>{atom_param(1, 6), atom_param(2, 8), population(1, 1, 1, 2)};
       },
       satellites},
      {"moments, two twin domains",
       [] {
         magnetic_phase(false);
         two_domains(false, true);
         return std::vector<Refined>{atom_param(1, 7), population(1, 1, 1, 2)};
       },
       satellites},
      {"moments, two domains with chirality domains",
       [] {
         magnetic_phase(false);
         two_domains(true);
         return std::vector<Refined>{atom_param(1, 6), atom_param(2, 10), population(1, 1, 2, 2),
                                     population(2, 1, 2, 2), population(1, 2, 2, 2)};
       },
       satellites},
      {"helix with its chiral fraction",
       [] {
         auto& current_job = job::Current();
         magnetic_phase(true);
         current_job.Reader.Chiral_Flag(1) = 1;
         current_job.Control.Phase_Pattern_Params.Value(1, 39, 1) = 0.35;
         return std::vector<Refined>{atom_param(1, 6), atom_param(2, 8), phase_param(39)};
       },
       satellites},
      {"helix, two domains",
       [] {
         magnetic_phase(true);
         two_domains(false);
         return std::vector<Refined>{atom_param(1, 7), population(1, 1, 1, 2)};
       },
       satellites},
      {"symmetry modes",
       [] {
         modes_phase();
         return std::vector<Refined>{phase_param(98), phase_param(99), atom_param(3, Slot_X), atom_param(5, Slot_Biso)};
       },
       {{{1, 1, 1}, 0}, {{2, 0, 3}, 0}, {{3, 2, 1}, 0}, {{0, 4, 4}, 0}}},
      {"rigid sulfate with TLS",
       [] {
         rigid_phase();
         return std::vector<Refined>{atom_param(2, 7), atom_param(2, 12), atom_param(5, 9), atom_param(1, 1),
                                     phase_param(Tls_First), phase_param(Tls_First + 7),
                                     phase_param(Tls_First + 15)};
       },
       {{{1, 1, 1}, 0}, {{2, 0, 3}, 0}, {{3, 2, 1}, 0}, {{0, 4, 4}, 0}}},
  };
  for (const Kernel_Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Refined> refined;
    try {
      refined = c.setup();
    } catch (const Program_Stop& s) {
      FAIL() << "stop: " << s.Text;
    }
    int i = 0;
    std::vector<double> largest(static_cast<std::size_t>(J.Control.Nref_Par) + 1, 0.0);
    for (const Laue_Refl& r : c.refls) {
      ++i;
      const double f2 = laue_f2(i, r, true);
      ASSERT_GT(f2, 0.0);
      std::vector<double> analytic(static_cast<std::size_t>(J.Control.Nref_Par) + 1);
      for (int k = 1; k <= J.Control.Nref_Par; ++k) analytic[static_cast<std::size_t>(k)] = J.Arrays.DERIV(k);
      for (int k = 1; k <= J.Control.Nref_Par; ++k) {
        const Refined& x = refined[static_cast<std::size_t>(k - 1)];
        const double h = 1e-6;
        x.move(h);
        const double up = laue_f2(i, r, false);
        x.move(-2.0 * h);
        const double down = laue_f2(i, r, false);
        x.move(h);
        const double numeric = (up - down) / (2.0 * h);
        EXPECT_NEAR(analytic[static_cast<std::size_t>(k)], numeric, 1e-5 * std::abs(numeric) + 1e-6 * f2)
            << x.name << " reflection " << i;
        largest[static_cast<std::size_t>(k)] = std::max(largest[static_cast<std::size_t>(k)], std::abs(numeric) / f2);
      }
    }
    for (int k = 1; k <= J.Control.Nref_Par; ++k)
      EXPECT_GT(largest[static_cast<std::size_t>(k)], 1e-4) << refined[static_cast<std::size_t>(k - 1)].name
                                                            << ": F^2 does not depend on it";
  }
}

// The domain average weights each domain's intensity by its population; the chiral fraction
// mixes the two chiralities; the magnetic part goes beside the points.
TEST(LaueKernels, DomainAndChiralityAverages) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  const Laue_Refl r{{2, 1, -2}, 1};
  // Each domain alone: the whole population on it.
  magnetic_phase(false);
  const int at = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + 3;
  Magnetic_Domain_Set& d = two_domains(false);
  d.Population(1, 1) = 1.0, d.Population(1, 2) = 0.0;
  const double I1 = laue_f2(3, r, false);
  d.Population(1, 1) = 0.0, d.Population(1, 2) = 1.0;
  const double I2 = laue_f2(3, r, false);
  ASSERT_GT(std::abs(I1 - I2), 1e-3 * I1) << "the two domains must differ";
  d.Population(1, 1) = 0.7, d.Population(1, 2) = 0.3;
  EXPECT_NEAR(laue_f2(3, r, false), 0.7 * I1 + 0.3 * I2, 1e-9 * I1);
  EXPECT_NEAR(J.Arrays.BK(at, 1), 0.7 * I1 + 0.3 * I2, 1e-9 * I1);

  // A helix: x = 0 and x = 1 are the two chiralities, x = 0.5 their mean.
  magnetic_phase(true);
  J.Reader.Chiral_Flag(1) = 1;
  J.Control.Phase_Pattern_Params.Value(1, 39, 1) = 0.0;
  const double left = laue_f2(3, r, false);
  J.Control.Phase_Pattern_Params.Value(1, 39, 1) = 1.0;
  const double right = laue_f2(3, r, false);
  ASSERT_GT(std::abs(left - right), 1e-3 * left) << "the two chiralities must differ";
  J.Control.Phase_Pattern_Params.Value(1, 39, 1) = 0.5;
  EXPECT_NEAR(laue_f2(3, r, false), 0.5 * (left + right), 1e-9 * left);
}

// A nuclear and magnetic phase with a magnetic matrix and no vector: a main reflection gets
// nuclear plus magnetic F^2, the magnetic part alone kept beside the points; without the
// magnetic matrix the reflection is nuclear only.
TEST(LaueKernels, MainReflectionOfANuclearAndMagneticPhase) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  magnetic_phase(false);
  J.Control.Phase_Flags(1).Nvk = 0;
  J.Control.Phase_Flags(1).Jbt = 10;
  const Laue_Refl r{{1, 1, 0}, 0};
  const int at = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + 2;
  const double total = laue_f2(2, r, false);
  const double magnetic = J.Arrays.BK(at, 1);
  ASSERT_GT(magnetic, 0.0);
  J.Control.Phase_Flags(1).MagMat = 0;
  J.Arrays.BK(at, 1) = -1.0;
  const double nuclear = laue_f2(2, r, false);
  EXPECT_GT(nuclear, 0.0);
  EXPECT_EQ(J.Arrays.BK(at, 1), -1.0);
  EXPECT_NEAR(total, nuclear + magnetic, 1e-9 * total);
  // A phase of magnetic moments only keeps the same magnetic part as its whole F^2.
  J.Control.Phase_Flags(1).MagMat = 1;
  J.Control.Phase_Flags(1).Jbt = 1;
  EXPECT_NEAR(laue_f2(2, r, false), magnetic, 1e-9 * magnetic);
}

}  // namespace

namespace {

// In the first cycle with Hkl = 10 every reflection of a phase with domains adds a line to the
// domain file: H', the domain average and each domain's intensity (3F7.2, 48F10.4); beyond 48
// values the format starts again on the next line.
TEST(LaueKernels, DomainFileLines) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  tavrel::testing::Scratch_Folder dir{"laue_mdom"};
  magnetic_phase(false);
  Magnetic_Domain_Set& d = two_domains(false);
  J.Control.Hkl(1) = 10;
  J.Cycle.Cycle_Number = 1;
  ASSERT_EQ(file_units::open(Mdom_Unit, "mdom.hkl", file_units::Mode::Write), file_units::IO_OK);
  const Laue_Refl r{{2, 1, -2}, 1};
  d.Population(1, 1) = 1.0, d.Population(1, 2) = 0.0;
  const double I1 = laue_f2(1, r, false);
  d.Population(1, 1) = 0.0, d.Population(1, 2) = 1.0;
  const double I2 = laue_f2(1, r, false);
  d.Population(1, 1) = 0.7, d.Population(1, 2) = 0.3;
  const double f2 = laue_f2(1, r, false);
  // All 24 domains of a set with chirality: 49 values after the indices.
  d.Count = 24;
  d.Chiral = true;
  for (int m = 1; m <= 24; ++m) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) d.Rotation(i, j, m) = i == j ? 1 : 0;
    d.Population(1, m) = d.Population(2, m) = 1.0 / 48.0;
  }
  const double many = laue_f2(1, r, false);
  J.Cycle.Cycle_Number = 2;
  laue_f2(1, r, false);  // no line after the first cycle
  file_units::close(Mdom_Unit);
  J.Cycle.Cycle_Number = 1;
  J.Control.Hkl(1) = 0;
  std::ifstream in("mdom.hkl");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u);
  auto values = [](const std::string& l, std::size_t first, int n7) {
    std::vector<double> v;
    std::size_t at = 0;
    for (int c = 0; c < n7; ++c, at += 7) v.push_back(std::stod(l.substr(at, 7)));
    for (; at + 10 <= l.size(); at += 10) v.push_back(std::stod(l.substr(at, 10)));
    return std::vector<double>(v.begin() + static_cast<long>(first), v.end());
  };
  const std::vector<double> head = values(lines[2], 0, 3);
  ASSERT_EQ(head.size(), 6u);
  EXPECT_NEAR(head[0], 2.13, 1e-9);
  EXPECT_NEAR(head[1], 1.0, 1e-9);
  EXPECT_NEAR(head[2], -1.71, 1e-9);
  EXPECT_NEAR(head[3], f2, 1e-4);
  EXPECT_NEAR(head[4], I1, 1e-4);
  EXPECT_NEAR(head[5], I2, 1e-4);
  // 3 indices and 48 values (the average, then I_1, I'_1, ...), then the 49th value, the last
  // chirality domain's (all domains alike here), in an F7.2 field alone.
  const std::vector<double> first = values(lines[3], 3, 3);
  ASSERT_EQ(first.size(), 48u);
  EXPECT_NEAR(first[0], many, 1e-4);
  EXPECT_NEAR(first[1], I1, 1e-4);
  ASSERT_EQ(lines[4].size(), 7u);
  EXPECT_NEAR(std::stod(lines[4]), first[2], 0.005);
}

}  // namespace
