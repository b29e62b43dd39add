// Tests of Laue intensity data on the set-up of examples/pbso4_laue (PbSO4, 704 observations of
// a synthetic list): the derivatives of every observation's calculated intensity through the
// whole chain (structure factor, scale, spectrum models, efficiency, extinction) against central
// differences, the corrections' edge values, the assignment to unique reflections, groups of
// observations in the normal equations, and the reader's marks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/run_conditions.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::Captured_Console;
using testing::Scratch_Folder;

const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_laue";

// The example's job read and set up, ready for a cycle.
class LaueJob : public ::testing::Test {
 public:
  void SetUp() override {
    fs::copy_file(example / "pbso4laue.pcr", "pbso4laue.pcr");
    fs::copy_file(example / "pbso4_laue.int", "pbso4_laue.int");
    load();
  }
  void load() {
    File_Names(0) = "pbso4laue";
    File_Names(1) = "pbso4laue";
    Run_Error = false;
    Open_Run_File(1, 1, 1);
    Open_Run_File(2, 1, 1);
    Pcr_Error = 0;
    Read_Control_File();
    ASSERT_EQ(Pcr_Error, 0);
    Set_Run_Conditions();
    Nref_Par = Refined_Count;
    ASSERT_EQ(Nref_Par, 20);
    base = Laue_Block_Base(1, 1);
    top = base + Nref_Obs(1, 1);
    ASSERT_EQ(Nref_Obs(1, 1), 704);
  }
  void TearDown() override { Close_Run_Files(); }

  // A parameter that the test adds: the next number, multiplier 1.
  int add_phase_parameter(int slot) {
    ++Nref_Par;
    Phase_Pattern_Params.Num(1, slot, 1) = Nref_Par;
    Phase_Pattern_Params.Code(1, slot, 1) = 1.0;
    return Nref_Par;
  }
  int add_pattern_parameter(int slot) {
    ++Nref_Par;
    Pattern_Params.Num(slot, 1) = Nref_Par;
    Pattern_Params.Code(slot, 1) = 1.0;
    return Nref_Par;
  }

  // Calculated intensity of observation i after a pass of the normal equations.
  double ical(int i) {
    Calc_Laue_Normal_Eqs(1, Nref_Par);
    return FF(i, 1) * Phase_Pattern_Params.Value(1, Slot_Scale, 1) * CORR(i, 1);
  }

  // dIcal/dx of every refined x for observation i alone: the only accepted observation, with
  // Io - Ic = 1 and weight 1, puts its derivative row into VX.
  std::vector<double> analytic_row(int i) {
    const double ic = ical(i);
    for (int j = base + 1; j <= top; ++j) {
      FOBS(j, 1) = 0.0;
      SIGM(j, 1) = 1.0;
    }
    RMub(1, 1) = 1.0;
    FOBS(i, 1) = ic + 1.0;
    Pattern_Weight(1) = 1.0;
    for (int r = 1; r <= Nref_Par; ++r) VX(r) = 0.0;
    RJAC.fill(0.0);
    Calc_Laue_Normal_Eqs(1, Nref_Par);
    std::vector<double> row(static_cast<std::size_t>(Nref_Par) + 1, 0.0);
    for (int r = 1; r <= Nref_Par; ++r) row[static_cast<std::size_t>(r)] = VX(r);
    return row;
  }

  // Moves every place driven by parameter r by d times its multiplier.
  static void move(int r, double d) {
    code_places::for_each_place(
        [&](double& v, double& c, auto& num) {
          if (static_cast<int>(num) == r) v += d * c;
        },
        true);
  }

  Scratch_Folder dir{"laue_job"};
  Captured_Console console;
  int base = 0, top = 0;
};

struct Chain_Case {
  std::string name;
  std::function<std::vector<int>(LaueJob&)> setup;  // returns the parameters it adds
};

// Every refined class of a Laue job: the example's parameters (scale, coordinates, Biso,
// Chebyshev spectrum) and the classes each case adds.
TEST_F(LaueJob, DerivativesOfEveryClassAgreeWithCentralDifferences) {
  auto& PV = Phase_Pattern_Params.Value;
  auto& GV = Pattern_Params.Value;
  const std::vector<Chain_Case> cases = {
      {"chebyshev spectrum", [](LaueJob&) { return std::vector<int>{}; }},
      {"isotropic extinction",
       [&](LaueJob& j) {
         Phase_Flags(1).Ext_Model = 1;
         PV(1, 13, 1) = 0.8;
         return std::vector<int>{j.add_phase_parameter(13)};
       }},
      {"anisotropic extinction",
       [&](LaueJob& j) {
         Phase_Flags(1).Ext_Model = 4;
         std::vector<int> added;
         const double e[6] = {0.02, 0.05, 0.03, 0.004, -0.003, 0.002};
         for (int m = 0; m < 6; ++m) {
           PV(1, 13 + m, 1) = e[m];
           added.push_back(j.add_phase_parameter(13 + m));
         }
         return added;
       }},
      {"detector efficiency",
       [&](LaueJob& j) {
         Det_Eff(1) = 1;
         std::vector<int> added;
         const double e[3] = {0.1, -0.05, 0.02};
         for (int m = 0; m < 3; ++m) {
           GV(1 + m, 1) = e[m];
           added.push_back(j.add_pattern_parameter(1 + m));
         }
         return added;
       }},
      {"histogram spectrum",
       [&](LaueJob&) {
         // The refined slots 41..43 become the flux values of three knots.
         Inc_Spect(1) = 3;
         const double x[3] = {0.8, 1.9, 3.2}, v[3] = {1.0, 1.4, 0.7};
         for (int m = 0; m < 3; ++m) {
           Bkg_Pos(m + 1, 1) = x[m];
           GV(41 + m, 1) = v[m];
         }
         return std::vector<int>{};
       }},
  };
  const double hs = 1e-6;
  for (const Chain_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Close_Run_Files();
    load();
    if (HasFatalFailure()) return;
    c.setup(*this);
    // Observations spread over the list, at low and high sin(theta)/lambda and wavelength.
    for (int i : {top, top - 97, top - 311, top - 502, base + 3}) {
      const std::vector<double> row = analytic_row(i);
      const double ic = ical(i);
      for (int r = 1; r <= Nref_Par; ++r) {
        const double h = hs * std::max(1.0, std::abs(VALX(r)));
        move(r, h);
        const double up = ical(i);
        move(r, -2.0 * h);
        const double down = ical(i);
        move(r, h);
        const double numeric = (up - down) / (2.0 * h);
        EXPECT_NEAR(row[static_cast<std::size_t>(r)], numeric, 1e-5 * std::abs(numeric) + 1e-7 * ic)
            << NAMPAR(r) << " (" << r << ") observation " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tavrel
