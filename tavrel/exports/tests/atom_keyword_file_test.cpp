// The cell multipliers of modulated phases and the displacement of an atom's copies by its
// displacement waves.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/exports/atom_keyword_file.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/modulated_kernel.h"
#include "tavrel/messages.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

// One row of the table below. The vectors are stored in order from slot 1. Only the first count of
// them are offered to the calculation, so count may be smaller than the number of vectors listed.
struct Multiplier_Case {
  const char* what;
  std::vector<std::array<double, 3>> vectors;
  int magnetic_vector;  // vector (1-based) that carries magnetic atoms, 0 none
  int count;
  std::array<int, 3> expected;
};

TEST(CellMultipliers, LeastCommonDenominatorsPerAxis) {
  auto& J = job::Current();
  const std::vector<Multiplier_Case> cases = {
      {"half along c", {{0, 0, 0.5}}, 0, 1, {1, 1, 2}},
      {"thirds and a quarter", {{1.0 / 3, 1.0 / 3, 0}, {0, 0, 0.25}}, 0, 2, {3, 3, 4}},
      {"0.3335 is a third", {{0.3335, 0, 0}}, 0, 1, {3, 1, 1}},
      {"negative by magnitude", {{-1.0 / 3, 0, 0}}, 0, 1, {3, 1, 1}},
      {"half and third give six", {{0.5, 0, 0}, {1.0 / 3, 0, 0}}, 0, 2, {6, 1, 1}},
      {"magnetic vector counts as whole", {{0.5, 0.5, 0.5}, {0, 0, 0.25}}, 1, 2, {1, 1, 4}},
      {"no vectors", {{0.5, 0.5, 0.5}}, 0, 0, {1, 1, 1}},
      {"0.4 gives five", {{0.4, 0, 0}}, 0, 1, {5, 1, 1}},
      // The smallest numerator first: 2/2 lies within 0.001 of 0.9995.
      {"0.9995 gives two", {{0.9995, 0, 0}}, 0, 1, {2, 1, 1}},
      {"above one", {{1.5, 0, 0}}, 0, 1, {2, 1, 1}},
  };
  for (const Multiplier_Case& c : cases) {
    Init_Run_Globals(J);
    // All cases share one job, so the flag set by the magnetic case has to be cleared here. Left
    // standing, it would make vector 1 of the 0.4 case count as whole and give 1 instead of 5.
    J.Reader.Mag_Vector_Flag.fill(0);
    for (std::size_t v = 0; v < c.vectors.size(); ++v)
      for (int j = 0; j < 3; ++j) J.Control.Prop_Vectors.Value(j + 1, static_cast<int>(v) + 1, 1) = c.vectors[v][static_cast<std::size_t>(j)];
    if (c.magnetic_vector) J.Reader.Mag_Vector_Flag(1, c.magnetic_vector) = 1;
    // Starts at zero, so an expected multiplier of 1 must have been written by the call.
    std::array<int, 3> m{};
    Calc_Cell_Multipliers(J, 1, c.count, m);
    EXPECT_EQ(m, c.expected) << c.what;
  }
}

// One wave Rx = 0.01 a along k = (1/2 0 0) on atom 1 of a phase with a = 5 A.
void one_wave(int dep_rot) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  J.Control.Cell_Constants(1, 1, 1) = 5.0;
  J.Control.Cell_Constants(1, 2, 1) = 6.0;
  J.Control.Cell_Constants(1, 3, 1) = 7.0;
  J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
  J.Control.Atom_Nki(1) = 1;
  J.Control.Atom_Dep(1, 1) = 1;
  J.Control.Atom_Dvek(1, 1) = 1;
  // Clears the wave's parameter slots before slot 19 is set; the loop includes slot 19, so the
  // order matters.
  for (int k = 19; k <= 25; ++k) J.Control.Atom_Params.Value(1, k) = 0.0;
  // 0.05 A on an axis of 5 A is the fractional shift 0.05 / 5 = 0.01 that the test expects.
  J.Control.Atom_Params.Value(1, 19) = 0.05;  // Rx in A
  // Dep_Rot and Dep_Phase are indexed from 0, unlike the accessors above, which count from 1.
  J.Control.Phase_Model_Data(1).Dep_Rot[0][0] = dep_rot;
  J.Control.Phase_Model_Data(1).Dep_Phase[0][0] = 0.0;
}

TEST(AtomDisplacement, WaveFollowsTheTranslationAndTheMatrixSign) {
  auto& J = job::Current();
  struct Case {
    int dep_rot, t1;
    double expected_x;
  };
  // With k = 1/2 along a and zero phase the shift goes as cos(pi t1): +0.01 at t1 = 0, -0.01 after
  // one cell, +0.01 again after two. The last case stays at t1 = 0, so its minus sign comes from
  // dep_rot alone.
  for (const Case& c : std::vector<Case>{{1, 0, 0.01}, {1, 1, -0.01}, {1, 2, 0.01}, {-1, 0, -0.01}}) {
    one_wave(c.dep_rot);
    std::array<double, 3> d{};
    Calc_Atom_Displacement(J, d, 1, 1, 1, c.t1, 0, 0);
    EXPECT_NEAR(d[0], c.expected_x, 1e-12) << c.dep_rot << " " << c.t1;
    EXPECT_NEAR(d[1], 0.0, 1e-12);
    EXPECT_NEAR(d[2], 0.0, 1e-12);
  }
  // An atom without waves stays where it is.
  one_wave(1);
  // Must come after one_wave, which sets this count to 1. The other wave data stay in place, so
  // the count alone has to switch the wave off.
  job::Current().Control.Atom_Nki(1) = 0;
  // Filled with ones so that the zeros below prove the call overwrites its output.
  std::array<double, 3> d{1, 1, 1};
  Calc_Atom_Displacement(J, d, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(d, (std::array<double, 3>{0, 0, 0}));
}

// An atom file that cannot be opened stops the run with the opening service's message.
TEST(AtomKeywordFile, UnopenableFileStopsTheRun) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  testing::Scratch_Folder dir("atm_open");
  // The folder part does not exist, so opening the file fails. The name in the message is this
  // stem followed by 1 and .atm.
  J.Status.File_Names(0) = "no_such_folder/exp";
  J.Control.Nph = 1;
  J.Control.Phase_Flags(1).Nat = 0;
  J.Control.Spg_Symbol(1) = "P 1";
  testing::Captured_Console console;
  try {
    Write_Atm_File(J, 1, 0);
    ADD_FAILURE() << "the run goes on without its file";
  } catch (const Program_Stop& stop) {
    EXPECT_NE(stop.Text.find("Error opening file: no_such_folder/exp1.atm"), std::string::npos) << stop.Text;
  }
  // The job outlives this test, so the bad path is replaced for whatever runs next. The checks
  // above are non-fatal, so a mismatch in the message still reaches this line.
  J.Status.File_Names(0) = "job";
}

// A cone-model moment of 1 uB along x (cone angle 90, Phi 0, Theta 0) in a monoclinic cell:
// its components along the cell axes, taken back to Cartesian, keep its length and direction.
TEST(AtomKeywordFile, ConeMomentKeepsItsCartesianLengthInAnObliqueCell) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  testing::Scratch_Folder dir("atm_cone");
  J.Status.File_Names(0) = "job";
  J.Control.Nph = 1;
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Nat = 1, f.Jbt = 5, f.Jdi = -1, f.Isy = 0, f.Cen = 1, f.Nvk = 1;
  J.Control.Irf(1, 1) = 1;
  J.Control.Spg_Symbol(1) = "P 1";
  KSX_Crystallographic_Symmetry::init_err_symm();
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1", J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({5.0, 6.0, 7.0}, {90.0, 110.0, 90.0}, J.Control.Phase_Cells(1));
  const double cell[6] = {5.0, 6.0, 7.0, 90.0, 110.0, 90.0};
  // The same cell as in Phase_Cells, entered a second time; the two must agree, because the check
  // below converts with the matrix of Phase_Cells and divides by these lengths.
  for (int j = 1; j <= 6; ++j) J.Control.Cell_Constants(1, j, 1) = cell[j - 1];
  J.Control.Atom_Label(1) = "Fe";
  J.Control.Atom_Typ(1) = "MFE3";
  J.Control.Atom_Ikv(1) = 1;
  const double v[10] = {0.1, 0.2, 0.3, 0.5, 1.0, 1.0, 90.0, 0.0, 0.0, 0.0};
  for (int k = 1; k <= 10; ++k) J.Control.Atom_Params.Value(1, k) = v[k - 1];
  Write_Atm_File(J, 1, 0);
  std::ifstream in("job1.atm");
  std::string line, mk;
  while (std::getline(in, line))
    if (line.rfind("MK_P", 0) == 0) mk = line;
  // Fatal on purpose: substr at position 9 of an empty line would throw.
  ASSERT_FALSE(mk.empty());
  std::array<double, 3> along{};
  // The three components sit in fields 9 characters wide from position 9. The matrix columns carry
  // the axis lengths, so each component is divided by its own length first: 1 along a becomes 0.2,
  // and 0.2 times 5 restores 1.
  for (int i = 0; i < 3; ++i) along[static_cast<std::size_t>(i)] = std::stod(mk.substr(9 + 9 * i, 9)) / cell[i];
  const auto& m = J.Control.Phase_Cells(1).Cr_Orth_cel;
  std::array<double, 3> cart{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cart[static_cast<std::size_t>(i)] += m[i][j] * along[static_cast<std::size_t>(j)];
  // All three components are checked, since the length alone would not reveal a turned moment. The
  // tolerance leaves room for the rounding of the printed fields.
  EXPECT_NEAR(cart[0], 1.0, 2e-3);
  EXPECT_NEAR(cart[1], 0.0, 2e-3);
  EXPECT_NEAR(cart[2], 0.0, 2e-3);
}

}  // namespace
}  // namespace tavrel
