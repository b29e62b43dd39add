// Fixture of the cycle-listing tests: run arrays for a small job, the listing, summary and
// .rpa files open in a scratch folder, and a PbSO4-like model of one phase and one pattern.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {

// Gives each cycle-listing test a freshly allocated job with its three output files open, and puts
// the shared state back afterwards. Tests work on the global job::Current(), fill it through
// pbso4_model and refine, run the listing code and then check the text returned by file. What a
// test changes in the job beyond the arrays and dimensions is not undone by TearDown.
class Listing : public ::testing::Test {
 protected:
  testing::Scratch_Folder dir_{"listing"};
  void SetUp() override {
    auto& J = job::Current();
    J.Run_Dimensions = {200, 100, 20, 50};
    J.Control.Pattern_Count = 1;
    J.Control.Pattern_Flag(1) = 1;
    // The dimensions are set first because the arrays are sized from them. A test that needs other
    // sizes changes them and repeats this pair of calls.
    Deallocate_Global_Arrays(J);
    Allocate_Global_Arrays(J);
    testing::Reset_Model_State();
    // Set after the model reset; tests that refine fewer parameters lower both counts themselves.
    J.Control.Refined_Count = J.Control.Nref_Par = 10;
    file_units::open(Unit::Listing, "t.out", file_units::Mode::Write);
    file_units::open(Unit::Summary, "t.sum", file_units::Mode::Write);
    file_units::open(Unit::Rpa, "t.rpa", file_units::Mode::Write);
  }
  void TearDown() override {
    for (int u : {Unit::Listing, Unit::Summary, Unit::Rpa}) file_units::close(u);
    Deallocate_Global_Arrays(job::Current());
    job::Current().Run_Dimensions = Standard_Dimensions;
  }
  std::string file(const char* name) {
    // Flushing first brings buffered records into the files, so a test can read them while they
    // are still open.
    for (int u : {Unit::Listing, Unit::Summary, Unit::Rpa}) file_units::flush(u);
    return testing::read_file(name);
  }
  // A PbSO4-like model: one phase of five atoms in Pnma, one X-ray pattern.
  void pbso4_model() {
    auto& J = job::Current();
    J.Control.Nph = 1;
    J.Control.Phase_Flags(1).Nat = 5;
    J.Control.Phase_Name(1) = "PbSO4";
    J.Control.Spg_Symbol(1) = "P n m a";
    J.Control.Contrib(1, 1) = 1;
    J.Control.Phase_Npr(1, 1) = 7;
    const char* labels[] = {"Pb", "S", "O1", "O2", "O3"};
    const double xyz[5][3] = {{0.1879, 0.25, 0.1673}, {0.0633, 0.25, 0.6842},
                              {0.9083, 0.25, 0.5958}, {0.1943, 0.25, 0.5433},
                              {0.0810, 0.0265, 0.8089}};
    for (int a = 1; a <= 5; ++a) {
      J.Control.Atom_Label(a) = labels[a - 1];
      for (int k = 1; k <= 3; ++k) J.Control.Atom_Params.Value(a, k) = xyz[a - 1][k - 1];
      J.Control.Atom_Params.Value(a, Slot_Biso) = 1.0;
      // With 0.5 each, the O1 and O2 occupancies sum to 1, which the tied-occupancy test relies
      // on.
      J.Control.Atom_Params.Value(a, Slot_Occ) = 0.5;
      J.Control.Atom_Mult(a) = 4;
    }
    J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 2.0;
    const double cell[3] = {8.48, 5.398, 6.958};
    for (int i = 0; i < 3; ++i) {
      // An orthorhombic cell has metric coefficients of one over the squared length: 8.48 gives
      // about 0.013906. The lengths and right angles are stored beside them and must agree.
      J.Control.Phase_Pattern_Params.Value(1, Slot_Cell + i, 1) = 1.0 / (cell[i] * cell[i]);
      J.Control.Cell_Constants(1, i + 1, 1) = cell[i];
      J.Control.Cell_Constants(1, i + 4, 1) = 90.0;
    }
  }
  static void refine(Param_Block_2& b, int i, int j, int n, double m) {
    // Parameter number and multiplier belong together: two entries with number 6 and multipliers 1
    // and -1 move by opposite amounts.
    b.Num(i, j) = n;
    b.Code(i, j) = m;
  }
};

}  // namespace tavrel
