// Tests of Laue intensity data on the set-up of examples/pbso4_laue (PbSO4, 704 observations of
// a synthetic list): the derivatives of every observation's calculated intensity through the
// whole chain (structure factor, scale, spectrum models, efficiency, extinction) against central
// differences, the corrections' edge values, the assignment to unique reflections, groups of
// observations in the normal equations, and the reader's marks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <array>
#include <functional>
#include <sstream>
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
    auto& J = job::Current();
    J.Status.File_Names(0) = "pbso4laue";
    J.Status.File_Names(1) = "pbso4laue";
    J.Status.Run_Error = false;
    Open_Run_File(J, 1, 1, 1);
    Open_Run_File(J, 2, 1, 1);
    J.Reader.Pcr_Error = 0;
    Read_Control_File(J);
    ASSERT_EQ(J.Reader.Pcr_Error, 0);
    Set_Run_Conditions(J);
    J.Control.Nref_Par = J.Control.Refined_Count;
    ASSERT_EQ(J.Control.Nref_Par, 20);
    base = Laue_Block_Base(J, 1, 1);
    top = base + J.Cycle.Nref_Obs(1, 1);
    ASSERT_EQ(J.Cycle.Nref_Obs(1, 1), 704);
  }
  void TearDown() override { Close_Run_Files(job::Current()); }

  // A parameter that the test adds: the next number, multiplier 1.
  int add_phase_parameter(int slot) {
    auto& J = job::Current();
    ++J.Control.Nref_Par;
    J.Control.Phase_Pattern_Params.Num(1, slot, 1) = J.Control.Nref_Par;
    J.Control.Phase_Pattern_Params.Code(1, slot, 1) = 1.0;
    return J.Control.Nref_Par;
  }
  int add_pattern_parameter(int slot) {
    auto& J = job::Current();
    ++J.Control.Nref_Par;
    J.Control.Pattern_Params.Num(slot, 1) = J.Control.Nref_Par;
    J.Control.Pattern_Params.Code(slot, 1) = 1.0;
    return J.Control.Nref_Par;
  }

  // Calculated intensity of observation i after a pass of the normal equations.
  double ical(int i) {
    auto& J = job::Current();
    normal_equations();
    double s = J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1);
    if (twinned) {
      // Scale 1 times the fraction of the observation's domain; the last one is 1 - the others.
      const double x1 = J.Control.Phase_Pattern_Params.Value(1, 2, 1);
      if (J.Control.Phase_Flags(1).N_Domains == 2) s *= J.Arrays.ICOD(i, 1) == 1 ? x1 : 1.0 - x1;
    }
    return J.Arrays.FF(i, 1) * s * J.Arrays.CORR(i, 1);
  }
  void normal_equations() {
    auto& J = job::Current();
    if (twinned) {
      Calc_Laue_Normal_Eqs_B(J, 1, J.Control.Nref_Par);
    } else {
      Calc_Laue_Normal_Eqs(J, 1, J.Control.Nref_Par);
    }
  }
  bool twinned = false;

  // dIcal/dx of every refined x for observation i alone: the only accepted observation, with
  // Io - Ic = 1 and weight 1, puts its derivative row into VX.
  std::vector<double> analytic_row(int i) {
    auto& J = job::Current();
    const double ic = ical(i);
    for (int j = base + 1; j <= top; ++j) {
      J.Arrays.FOBS(j, 1) = 0.0;
      J.Arrays.SIGM(j, 1) = 1.0;
    }
    J.Reader.RMub(1, 1) = 1.0;
    J.Arrays.FOBS(i, 1) = ic + 1.0;
    J.Control.W_PAT(1) = 1.0;
    for (int r = 1; r <= J.Control.Nref_Par; ++r) J.Arrays.VX(r) = 0.0;
    J.Arrays.RJAC.fill(0.0);
    normal_equations();
    std::vector<double> row(static_cast<std::size_t>(J.Control.Nref_Par) + 1, 0.0);
    for (int r = 1; r <= J.Control.Nref_Par; ++r) row[static_cast<std::size_t>(r)] = J.Arrays.VX(r);
    return row;
  }

  // Moves every place driven by parameter r by d times its multiplier.
  static void move(int r, double d) {
    code_places::for_each_place(job::Current(),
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
// The intensity files are read in the phase's own block of the listing, before its scattering
// tables, and assigned to their wavelengths after the last phase.
TEST_F(LaueJob, IntensitiesAreReadWithThePhaseBeforeItsScatteringTables) {
  Close_Run_Files(job::Current());
  const std::string out = testing::read_file("pbso4laue.out");
  const std::size_t phase = out.find("=>-------> Data for PHASE: 1"),
                    read = out.find(" => Reading Laue (or monochromatic) raw intensity data:"),
                    tables = out.find(" => Scattering lengths:"), names = out.find("SYMBOLIC NAMES");
  ASSERT_NE(names, std::string::npos) << out;
  EXPECT_LT(phase, read);
  EXPECT_LT(read, tables);
  EXPECT_LT(tables, names);
  EXPECT_FALSE(job::Current().Cycle.Laue_Refs.empty());
}

TEST_F(LaueJob, DerivativesOfEveryClassAgreeWithCentralDifferences) {
  auto& J = job::Current();
  auto& PV = J.Control.Phase_Pattern_Params.Value;
  auto& GV = J.Control.Pattern_Params.Value;
  // Two domains, every other observation in the second; the first fraction refined.
  const auto two_domains = [&](LaueJob& j) {
    auto& current_job = job::Current();
    j.twinned = true;
    current_job.Control.Phase_Flags(1).N_Domains = 2;
    PV(1, 2, 1) = 0.6;
    for (int i = j.base + 1; i <= j.top; i += 2) current_job.Arrays.ICOD(i, 1) = 2;
    return std::vector<int>{j.add_phase_parameter(2)};
  };
  const std::vector<Chain_Case> cases = {
      {"chebyshev spectrum", [](LaueJob&) { return std::vector<int>{}; }},
      {"isotropic extinction",
       [&](LaueJob& j) {
         job::Current().Control.Phase_Flags(1).Ext_Model = 1;
         PV(1, 13, 1) = 0.8;
         return std::vector<int>{j.add_phase_parameter(13)};
       }},
      {"anisotropic extinction",
       [&](LaueJob& j) {
         job::Current().Control.Phase_Flags(1).Ext_Model = 4;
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
         job::Current().Control.Det_Eff(1) = 1;
         std::vector<int> added;
         const double e[3] = {0.1, -0.05, 0.02};
         for (int m = 0; m < 3; ++m) {
           GV(1 + m, 1) = e[m];
           added.push_back(j.add_pattern_parameter(1 + m));
         }
         return added;
       }},
      {"twinned form: two domains", two_domains},
      {"twinned form: scale and fraction refined with multipliers other than 1",
       [&](LaueJob& j) {
         auto& current_job = job::Current();
         const std::vector<int> added = two_domains(j);
         current_job.Control.Phase_Pattern_Params.Code(1, 2, 1) = -0.5;
         EXPECT_GT(current_job.Control.Phase_Pattern_Params.Num(1, 1, 1), 0);
         current_job.Control.Phase_Pattern_Params.Code(1, 1, 1) = 0.25;
         return added;
       }},
      {"twinned form with isotropic extinction",
       [&](LaueJob& j) {
         auto& current_job = job::Current();
         j.twinned = true;
         current_job.Control.Phase_Flags(1).N_Domains = 1;
         current_job.Control.Phase_Flags(1).Ext_Model = 1;
         PV(1, 13, 1) = 0.05;
         return std::vector<int>{j.add_phase_parameter(13)};
       }},
      {"twinned form: the scale's number shared with the isotropic extinction",
       [&](LaueJob& j) {
         auto& current_job = job::Current();
         const std::vector<int> added = two_domains(j);
         current_job.Control.Phase_Flags(1).Ext_Model = 1;
         PV(1, 13, 1) = 0.05;
         auto& PP = current_job.Control.Phase_Pattern_Params;
         EXPECT_GT(PP.Num(1, 1, 1), 0);
         PP.Num(1, 13, 1) = PP.Num(1, 1, 1);
         PP.Code(1, 13, 1) = 0.5;
         return added;
       }},
      {"histogram spectrum",
       [&](LaueJob&) {
         auto& current_job = job::Current();
         // The refined slots 41..43 become the flux values of three knots.
         current_job.Control.Inc_Spect(1) = 3;
         const double x[3] = {0.8, 1.9, 3.2}, v[3] = {1.0, 1.4, 0.7};
         for (int m = 0; m < 3; ++m) {
           current_job.Control.Bkg_Pos(m + 1, 1) = x[m];
           GV(41 + m, 1) = v[m];
         }
         return std::vector<int>{};
       }},
  };
  const double hs = 1e-6;
  for (const Chain_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Close_Run_Files(J);
    load();
    twinned = false;
    if (HasFatalFailure()) return;
    c.setup(*this);
    // Observations spread over the list, at low and high sin(theta)/lambda and wavelength.
    for (int i : {top, top - 97, top - 311, top - 502, base + 3}) {
      const std::vector<double> row = analytic_row(i);
      const double ic = ical(i);
      for (int r = 1; r <= J.Control.Nref_Par; ++r) {
        const double h = hs * std::max(1.0, std::abs(J.Arrays.VALX(r)));
        move(r, h);
        const double up = ical(i);
        move(r, -2.0 * h);
        const double down = ical(i);
        move(r, h);
        const double numeric = (up - down) / (2.0 * h);
        EXPECT_NEAR(row[static_cast<std::size_t>(r)], numeric, 1e-5 * std::abs(numeric) + 1e-7 * ic)
            << J.Arrays.NAMPAR(r) << " (" << r << ") observation " << i;
      }
    }
  }
}

bool console_has(const Captured_Console& c, const std::string& text) {
  for (const std::string& l : c.lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

struct Edge_Case {
  std::string name;
  std::function<void(int i, std::array<double, 3>& hr, double& lambda)> setup;
  std::function<void(int i)> check;
};

TEST_F(LaueJob, CorrectionsAtTheirEdgeValues) {
  auto& J = job::Current();
  const int obs = top;
  auto& GV = J.Control.Pattern_Params.Value;
  const auto flux_nums = [] {
    std::vector<int> n;
    for (int s = 41; s <= 43; ++s) n.push_back(job::Current().Control.Pattern_Params.Num(s, 1));
    return n;
  };
  std::string shown;  // what the call wrote to standard output
  const std::vector<Edge_Case> cases = {
      {"without models only extinction and no Lorentz factor",
       [](int, std::array<double, 3>&, double&) { job::Current().Control.Inc_Spect(1) = 0; },
       [](int i) {
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.CORR(i, 1), 1.0);
         EXPECT_EQ(current_job.Cycle.Laue_Obs_Flux[1], 7.0);
         EXPECT_EQ(current_job.Cycle.Laue_Obs_Eff[1], 7.0);
       }},
      {"flux 1 at the normalisation wavelength",
       [&](int i, std::array<double, 3>&, double& lambda) {
         auto& current_job = job::Current();
         lambda = current_job.Control.Lambda_norm(1);
         GV(41, 1) = 0.6;
         GV(42, 1) = -0.35;
         current_job.Arrays.BETI(i, 1) = 0.0;
       },
       [&](int i) {
         auto& current_job = job::Current();
         EXPECT_NEAR(current_job.Cycle.Laue_Obs_Flux[1], 1.0, 1e-12);
         EXPECT_NEAR(current_job.Arrays.CORR(i, 1), current_job.Arrays.REFS(i, 3, 1), 1e-9 * current_job.Arrays.REFS(i, 3, 1));
         for (int n : flux_nums()) EXPECT_NEAR(current_job.Arrays.DERIV(n), 0.0, 1e-12);
       }},
      {"a first coefficient of 0 counts no coefficient",
       [&](int, std::array<double, 3>&, double&) {
         for (int s = 41; s <= 43; ++s) job::Current().Control.Pattern_Params.Num(s, 1) = 0;
         GV(41, 1) = 0.0;
         GV(42, 1) = 0.3;
       },
       [](int) { EXPECT_EQ(job::Current().Cycle.Laue_Obs_Flux[1], 1.0); }},
      {"detector at 60 degrees doubles the efficiency",
       [](int i, std::array<double, 3>&, double&) { job::Current().Arrays.BETI(i, 1) = 60.0; },
       [](int) { EXPECT_NEAR(job::Current().Cycle.Laue_Obs_Eff[1], 2.0, 1e-12); }},
      {"last knot of a histogram spectrum",
       [&](int, std::array<double, 3>&, double& lambda) {
         auto& current_job = job::Current();
         current_job.Control.Inc_Spect(1) = 3;
         const double x[3] = {0.8, 1.9, 3.2}, v[3] = {1.0, 1.4, 0.7};
         for (int m = 0; m < 3; ++m) {
           current_job.Control.Bkg_Pos(m + 1, 1) = x[m];
           GV(41 + m, 1) = v[m];
         }
         lambda = 3.2;
       },
       [&](int) {
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Cycle.Laue_Obs_Flux[1], 0.7);
         EXPECT_NEAR(current_job.Arrays.DERIV(current_job.Control.Pattern_Params.Num(43, 1)), 1.0 / 0.7, 1e-12);
         EXPECT_EQ(shown, "");
       }},
      {"just beyond the histogram",
       [&](int, std::array<double, 3>&, double& lambda) {
         auto& current_job = job::Current();
         current_job.Control.Inc_Spect(1) = 3;
         for (int m = 1; m <= 3; ++m) current_job.Control.Bkg_Pos(m, 1) = 0.8 + 1.2 * (m - 1);
         lambda = 3.2001;
       },
       [&](int) {
         EXPECT_EQ(job::Current().Cycle.Laue_Obs_Flux[1], 1.0);
         // The line goes to standard output alone, as it is, not through the message service.
         EXPECT_EQ(shown, "  Error in Incident_Spectrum_Interpolate\n");
         EXPECT_FALSE(console_has(console, "Error in Incident_Spectrum_Interpolate"));
       }},
      {"reflection 000 keeps the base factor",
       [](int, std::array<double, 3>& hr, double&) { hr = {0.0, 0.0, 0.0}; },
       [](int i) { auto& current_job = job::Current(); EXPECT_DOUBLE_EQ(current_job.Arrays.CORR(i, 1), current_job.Arrays.REFS(i, 3, 1)); }},
      {"negative isotropic extinction is reset",
       [](int, std::array<double, 3>&, double&) {
         auto& current_job = job::Current();
         current_job.Control.Phase_Flags(1).Ext_Model = 1;
         current_job.Control.Phase_Pattern_Params.Value(1, 13, 1) = -3.0;
       },
       [](int) { EXPECT_EQ(job::Current().Control.Phase_Pattern_Params.Value(1, 13, 1), 1.0e-5); }},
  };
  for (const Edge_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Close_Run_Files(J);
    load();
    console.lines.clear();
    J.Cycle.Laue_Obs_Flux[1] = J.Cycle.Laue_Obs_Eff[1] = 7.0;
    std::array<double, 3> hr = {2.0, 1.0, 1.0};
    double lambda = J.Arrays.REFS(obs, 5, 1);
    c.setup(obs, hr, lambda);
    for (int r = 1; r <= J.Control.Nref_Par; ++r) J.Arrays.DERIV(r) = 0.0;
    ::testing::internal::CaptureStdout();
    Incident_Spectrum_Interpolate(J, 1, obs, 1, hr, J.Arrays.REFS(obs, 4, 1), lambda, 50.0, 1);
    shown = ::testing::internal::GetCapturedStdout();
    c.check(obs);
  }
}

// Observation i of phase 1 moved to reflection h at wavelength lambda.
void set_observation(int i, const std::array<int, 3>& h, double s, double lambda) {
  auto& J = job::Current();
  J.Arrays.IREFS(i, 1) = (1 << 27) + (1 << 24) + 65536 * (h[0] + 128) + 256 * (h[1] + 128) + (h[2] + 128);
  J.Arrays.REFS(i, 4, 1) = s;
  J.Arrays.REFS(i, 5, 1) = lambda;
}

TEST_F(LaueJob, ObservationsFindTheirUniqueReflection) {
  auto& J = job::Current();
  Laue_Ref_List& list = Laue_List(J, 1);
  const int j = 40;
  const std::array<int, 3> H = list.Hkl[j - 1];
  const double s = list.Stl[j - 1];
  for (int i = base + 1; i <= top; ++i) J.Arrays.REFS(i, 5, 1) = 2.0;
  // The Friedel mate at the shortest wavelength, the reflection itself at the longest, one far
  // from its sin(theta)/lambda and a satellite.
  set_observation(top, {-H[0], -H[1], -H[2]}, s, J.Control.Lambda_min(1));
  set_observation(top - 1, H, s, J.Control.Lambda_max(1));
  set_observation(top - 2, H, s + 5.0 * J.Control.Delta_SinTL(1), 2.0);
  J.Arrays.IHKL(top - 3, 1) = 1;
  J.Arrays.KR(top - 3, 1) = 77;
  console.lines.clear();
  ::testing::internal::CaptureStdout();
  Write_Lambda_Histogram(J, 1);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(J.Arrays.KR(top, 1), j);
  EXPECT_EQ(J.Arrays.KR(top - 1, 1), j);
  EXPECT_EQ(J.Arrays.KR(top - 2, 1), 0);
  EXPECT_EQ(J.Arrays.KR(top - 3, 1), 77);
  EXPECT_EQ(J.Cycle.Lambda_Histogram[0], 1);
  EXPECT_EQ(J.Cycle.Lambda_Histogram[99], 1);
  int counted = 0;
  for (int c : J.Cycle.Lambda_Histogram) counted += c;
  EXPECT_EQ(counted, J.Cycle.Nref_Obs(1, 1) - 1);
  // The counts go to standard output alone, not through the message service.
  EXPECT_NE(shown.find(" => Unasigned    reflections:     1\n => Asigned      reflections: "), std::string::npos) << shown;
  EXPECT_FALSE(console_has(console, "reflections:"));
}

TEST_F(LaueJob, NegativeIntensitiesJoinTheNextMeasuredOne) {
  auto& J = job::Current();
  const int n_scale = J.Control.Phase_Pattern_Params.Num(1, Slot_Scale, 1);
  ASSERT_GT(n_scale, 0);
  const double S = J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1);
  Calc_Laue_Normal_Eqs(J, 1, J.Control.Nref_Par);
  const double sum = J.Arrays.FF(top, 1) * J.Arrays.CORR(top, 1) * S + J.Arrays.FF(top - 1, 1) * J.Arrays.CORR(top - 1, 1) * S +
                     J.Arrays.FF(top - 2, 1) * J.Arrays.CORR(top - 2, 1) * S;
  for (int i = base + 1; i <= top; ++i) {
    J.Arrays.FOBS(i, 1) = 0.0;
    J.Arrays.SIGM(i, 1) = 1.0;
  }
  J.Reader.RMub(1, 1) = 1.0;
  J.Control.W_PAT(1) = 1.0;
  const auto pass = [&](double closing) {
    auto& current_job = job::Current();
    current_job.Arrays.FOBS(top, 1) = current_job.Arrays.FOBS(top - 1, 1) = -1.0;
    current_job.Arrays.FOBS(top - 2, 1) = closing;
    current_job.Arrays.SIGM(top - 2, 1) = 2.0;
    for (int r = 1; r <= current_job.Control.Nref_Par; ++r) current_job.Arrays.VX(r) = 0.0;
    Calc_Laue_Normal_Eqs(current_job, 1, current_job.Control.Nref_Par);
    return current_job.Arrays.VX(n_scale);
  };
  // dIc/dS of the group is its sum over S; weight 1/sigma^2 of the closing observation.
  EXPECT_NEAR(pass(500.0), 0.25 * (500.0 - sum) * sum / S, 1e-9 * sum * sum);
  // A closing intensity below Rmub sigma discards the group.
  EXPECT_EQ(pass(1.0), 0.0);
  // So does an excluded closing observation (code 0), as its agreement factors leave it out.
  J.Arrays.ICOD(top - 2, 1) = 0;
  EXPECT_EQ(pass(500.0), 0.0);
  J.Arrays.ICOD(top - 2, 1) = 1;
  // The phase's chi2 scales the variances only once there is one: 0 before the first factors.
  J.Reader.RMuc(1, 1) = 1.0;
  J.Cycle.Chi2_Int(1, 1) = 0.0;
  EXPECT_NEAR(pass(500.0), 0.25 * (500.0 - sum) * sum / S, 1e-9 * sum * sum);
  J.Cycle.Chi2_Int(1, 1) = 2.0;
  EXPECT_NEAR(pass(500.0), 0.125 * (500.0 - sum) * sum / S, 1e-9 * sum * sum);
}

// The ratio of the observed to the calculated sums of a phase (structure factor and extinction,
// no Laue corrections): a list made with twice the calculated intensities gives 2.
TEST_F(LaueJob, ScaleRatioOfTheObservedToTheCalculatedSums) {
  auto& J = job::Current();
  Calc_Laue_Normal_Eqs(J, 1, J.Control.Nref_Par);
  std::vector<double> ratio;
  Calc_Int_Scale_Ratio(J, 1, ratio);
  const double S = J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1);
  for (int i = base + 1; i <= top; ++i) J.Arrays.FOBS(i, 1) = 2.0 * S * J.Arrays.FF(i, 1) * J.Arrays.CORR(i, 1);
  J.Reader.RMub(1, 1) = 0.0;
  Calc_Int_Scale_Ratio(J, 1, ratio);
  ASSERT_EQ(ratio.size(), 2u);
  EXPECT_NEAR(ratio[1], 2.0, 1e-12);
}

TEST_F(LaueJob, ReaderMarksRangeAbsencesAndEndsAtTheZeroReflection) {
  auto& J = job::Current();
  testing::write_file("marks.int",
                      "marks\n"
                      "! comment\n"
                      "  2 0 0  100.0 5.0 0.0 4.239 0.0 10.0 1.2 0.0 0.0\n"
                      "  0 2 0   80.0 4.0 0.0 2.699 0.0 10.0 0.8 0.0 0.0\n"
                      "  0 0 2   60.0 4.0 0.0 3.479 0.0 10.0 3.3 0.0 0.0\n"
                      "  1 0 0   40.0 4.0 0.0 8.478 0.0 10.0 1.5 0.0 0.0\n"
                      "  0 2 2   -1.0 0.0 0.0 2.100 0.0 10.0 1.5 0.0 0.0\n"
                      "  0 0 4   50.0 0.0 0.0 1.739 0.0 10.0 1.5 0.0 0.0\n"
                      "  0 0 0    0.0 0.0 0.0 0.000 0.0  0.0 0.0 0.0 0.0\n"
                      "  not read after the end\n");
  J.Control.Intensity_File_Names(1) = {"marks.int"};
  J.Control.Laue_Sets(1) = 1;
  J.Cycle.Laue_Files_Read(1) = 0;
  J.Cycle.Nref_Obs(1, 1) = 0;
  Read_Laue_Intensities(J, 1, 1);
  ASSERT_EQ(J.Cycle.Nref_Obs(1, 1), 6);
  const int maxr = J.Run_Dimensions.MaxREFLX;
  // First read at the top; the wavelength limit is inside, beyond it and the absence excluded.
  const std::vector<int> icod = {J.Arrays.ICOD(maxr, 1), J.Arrays.ICOD(maxr - 1, 1), J.Arrays.ICOD(maxr - 2, 1), J.Arrays.ICOD(maxr - 3, 1),
                                 J.Arrays.ICOD(maxr - 4, 1)};
  EXPECT_EQ(icod, (std::vector<int>{1, 1, 0, 0, 1}));
  EXPECT_EQ(J.Arrays.SIGM(maxr - 4, 1), 2.0);  // a group member without sigma
  // A measured intensity with sigma 0 is kept with sigma 2.0, and counted with it.
  EXPECT_EQ(J.Arrays.ICOD(maxr - 5, 1), 1);
  EXPECT_EQ(J.Arrays.SIGM(maxr - 5, 1), 2.0);
  EXPECT_EQ(J.Cycle.Nobs_Int(1, 1), 3);
  EXPECT_DOUBLE_EQ(J.Cycle.Sum_F2_Obs(1, 1), 230.0);
  EXPECT_DOUBLE_EQ(J.Cycle.Mean_Variance(1, 1), (25.0 + 16.0 + 4.0) / 3.0);
  EXPECT_NEAR(J.Arrays.REFS(maxr, 4, 1), 0.5 / 4.239, 1e-12);
  EXPECT_NEAR(J.Arrays.REFS(maxr, 3, 1), 4.0 * (4.239 / 1.2) * (4.239 / 1.2), 1e-9);

  // Monochromatic data give no wavelength range: no wavelength is excluded.
  J.Control.Lambda_min(1) = J.Control.Lambda_max(1) = 0.0;
  J.Cycle.Laue_Files_Read(1) = 0;
  J.Cycle.Nref_Obs(1, 1) = 0;
  Read_Laue_Intensities(J, 1, 1);
  EXPECT_EQ(J.Arrays.ICOD(maxr - 2, 1), 1);
  EXPECT_EQ(J.Arrays.ICOD(maxr - 3, 1), 0);

  // The phase's d limit: d equal to it is taken, smaller d are passed over.
  J.Control.Dlim(1, 1) = 2.699;
  J.Cycle.Laue_Files_Read(1) = 0;
  J.Cycle.Nref_Obs(1, 1) = 0;
  Read_Laue_Intensities(J, 1, 1);
  J.Control.Dlim(1, 1) = 0.0;
  ASSERT_EQ(J.Cycle.Nref_Obs(1, 1), 4);
  EXPECT_EQ(J.Arrays.HALFL(maxr - 1, 1), 2.699);
  EXPECT_EQ(J.Arrays.HALFL(maxr - 3, 1), 8.478);
}

// A line that cannot be read ends its file's data when no readable data line follows it, and an
// empty file holds none; a readable line after it stops the run at the unreadable line.
TEST_F(LaueJob, AnUnreadableLineEndsTheDataOnlyWhereNoDataFollow) {
  auto& J = job::Current();
  const std::string data = "  2 0 0  100.0 5.0 0.0 4.239 0.0 10.0 1.2 0.0 0.0\n"
                           "  0 2 0   80.0 4.0 0.0 2.699 0.0 10.0 0.8 0.0 0.0\n";
  // A line below the d limit is passed over whatever its d and wavelength.
  testing::write_file("short_end.int", "title\n" + data + "  0 0 6   10.0 1.0 0.0 0.000 0.0 10.0 0.0 0.0 0.0\n" +
                                           "  end of the list\n! remark\n   3  3\n");
  J.Control.Dlim(1, 1) = 0.5;
  testing::write_file("empty.int", "");
  J.Control.Intensity_File_Names(1) = {"short_end.int", "empty.int"};
  J.Control.Laue_Sets(1) = 2;
  J.Cycle.Laue_Files_Read(1) = 0;
  J.Cycle.Nref_Obs(1, 1) = 0;
  Read_Laue_Intensities(J, 1, 1);
  J.Control.Dlim(1, 1) = 0.0;
  EXPECT_EQ(J.Cycle.Nref_Obs(1, 1), 2);

  // A threshold factor below 0 takes a negative F^2, which adds 0 to the sum of |F|.
  testing::write_file("negative.int", "title\n" + data + "  0 0 2  -30.0 4.0 0.0 3.479 0.0 10.0 1.1 0.0 0.0\n");
  J.Control.Intensity_File_Names(1) = {"negative.int"};
  J.Control.Laue_Sets(1) = 1;
  J.Reader.RMub(1, 1) = -10.0;
  J.Cycle.Laue_Files_Read(1) = 0;
  J.Cycle.Nref_Obs(1, 1) = 0;
  Read_Laue_Intensities(J, 1, 1);
  EXPECT_EQ(J.Cycle.Nobs_Int(1, 1), 3);
  EXPECT_NEAR(J.Cycle.Sum_F_Obs(1, 1), 10.0 + std::sqrt(80.0), 1e-9);
  J.Reader.RMub(1, 1) = 1.0;

  testing::write_file("short_mid.int", "title\n  2 0 0  100.0\n" + data);
  J.Control.Intensity_File_Names(1) = {"short_mid.int"};
  J.Control.Laue_Sets(1) = 1;
  J.Cycle.Laue_Files_Read(1) = 0;
  J.Cycle.Nref_Obs(1, 1) = 0;
  EXPECT_THROW(Read_Laue_Intensities(J, 1, 1), Program_Stop);
  for (const char* f : {"short_end.int", "empty.int", "short_mid.int", "negative.int"}) std::filesystem::remove(f);
}

// Groups, rejections and the factors of a phase: a group (-1, 150), a single accepted
// observation and a rejected one below n sigma; every other observation rejected.
TEST_F(LaueJob, AgreementFactorsOfGroupsAndRejectedObservations) {
  auto& J = job::Current();
  Calc_Laue_Normal_Eqs(J, 1, J.Control.Nref_Par);
  const double S = J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1);
  const auto ic = [&](int i) { return J.Arrays.FF(i, 1) * S * J.Arrays.CORR(i, 1); };
  for (int i = base + 1; i <= top; ++i) {
    J.Arrays.FOBS(i, 1) = 0.0;
    J.Arrays.SIGM(i, 1) = 1.0;
  }
  J.Reader.RMub(1, 1) = 1.0;
  J.Arrays.FOBS(top, 1) = -1.0;
  J.Arrays.FOBS(top - 1, 1) = 150.0;
  J.Arrays.SIGM(top - 1, 1) = 3.0;
  J.Arrays.FOBS(top - 2, 1) = ic(top - 2) + 4.0;
  J.Arrays.SIGM(top - 2, 1) = 2.0;
  J.Arrays.FOBS(top - 3, 1) = 1.5;
  J.Arrays.SIGM(top - 3, 1) = 2.0;  // below n sigma
  const double d1 = 150.0 - ic(top) - ic(top - 1), d2 = 4.0;
  double chi2 = 0.0;
  // chi2 divides by the observations less the refined parameters of the phase, not of the run.
  J.Setup.Refined_Atom_Params(1) = 2;
  Calc_Rfactors_Int(J, 1, 1, 2, 1, chi2);
  J.Setup.Refined_Atom_Params(1) = 0;
  ASSERT_NE(J.Control.Nref_Par, 2);
  const double expected = (d1 * d1 / 9.0 + d2 * d2 / 4.0) / (J.Cycle.Nobs_Int(1, 1) - 2);
  EXPECT_NEAR(chi2, expected, 1e-9 * expected);
  EXPECT_NEAR(J.Cycle.Chi2_Int(1, 1), expected, 1e-9 * expected);
  EXPECT_NEAR(J.Cycle.Sum_F2w_Obs(1, 1), 150.0 * 150.0 / 9.0 + J.Arrays.FOBS(top - 2, 1) * J.Arrays.FOBS(top - 2, 1) / 4.0, 1e-6);

  // The final pass lists the member without its own Iobs, the rejected one as excluded, and
  // writes the group's Fourier lines (h k l Fc phi Fo sigma(Fo)).
  J.Control.Fou(1) = 1;
  Calc_Rfactors_Int(J, 1, 1, 1, 1, chi2);
  Close_Run_Files(J);
  const std::vector<std::string> fou = testing::lines_of(testing::read_file("pbso4laue.fou"));
  ASSERT_GE(fou.size(), 3u);
  EXPECT_EQ(fou[0].rfind(" Phase no.:   1 PbSO4", 0), 0u) << fou[0];
  for (int m = 0; m < 2; ++m) {
    std::istringstream in(fou[static_cast<std::size_t>(m + 1)]);
    double h, k, l, fc, phi, fo, sf;
    in >> h >> k >> l >> fc >> phi >> fo >> sf;
    const int i = top - m;
    EXPECT_NEAR(fc, std::sqrt(J.Arrays.FF(i, 1)), 1e-4);
    EXPECT_NEAR(fo, fc * std::sqrt(150.0 / (ic(top) + ic(top - 1))), 2e-4);
    EXPECT_NEAR(sf, fo * 3.0 / (2.0 * 150.0), 1e-4);  // sigma(Iobs) 3 of the closing one
  }
  const std::vector<std::string> out = testing::lines_of(testing::read_file("pbso4laue.out"));
  int members = 0, excluded = 0;
  for (const std::string& l : out) {
    if (l.size() > 40 && l.find(" Excl") != std::string::npos) ++excluded;
    if (l.size() == 4 * 4 + 6 + 13 + 13 + 14 + 14 + 12 + 5 + 14 + 14) {
      const std::string iobs = l.substr(22, 13);
      if (iobs.find_first_not_of(' ') == std::string::npos) ++members;
    }
  }
  EXPECT_EQ(members, 1);
  EXPECT_EQ(excluded, J.Cycle.Nref_Obs(1, 1) - 3);  // every rejected closing observation
  EXPECT_TRUE(fs::exists("correction_file.inf"));
  EXPECT_TRUE(fs::exists("pbso4laue_bad_refl.hkl"));

  // Kind 5 of data type 2: one line per group, the closing observation's indices with the
  // first member's Fc, phase and Fo, then 1e-6 and sin(theta)/lambda.
  J.Control.Fou(1) = -5;
  J.Reader.Itypd = 2;
  Calc_Rfactors_Int(J, 1, 1, 1, 1, chi2);
  Close_Run_Files(J);
  J.Reader.Itypd = 0;
  J.Control.Fou(1) = 0;
  const std::vector<std::string> fou5 = testing::lines_of(testing::read_file("pbso4laue.fou"));
  ASSERT_EQ(static_cast<int>(fou5.size()), J.Cycle.Nref_Obs(1, 1) - 1);  // one member joins its closing one
  {
    std::istringstream in(fou5[0]);
    int h, k, l;
    double fc, phi, fo, tiny, s;
    in >> h >> k >> l >> fc >> phi >> fo >> tiny >> s;
    const int a = std::abs(J.Arrays.IREFS(top - 1, 1));
    EXPECT_EQ(h, (a / 65536) % 256 - 128);
    EXPECT_EQ(l, a % 256 - 128);
    EXPECT_NEAR(fc, std::sqrt(J.Arrays.FF(top, 1)), 1e-5);
    EXPECT_NEAR(fo, fc * std::sqrt(150.0 / (ic(top) + ic(top - 1))), 2e-5);
    EXPECT_EQ(tiny, 1.0e-6);
    EXPECT_NEAR(s, J.Arrays.REFS(top - 1, 4, 1), 1e-6);
  }

  // The summary mode sends the factors as messages, the satellite ones for a phase with
  // propagation vectors.
  J.Control.Phase_Flags(1).Nvk = 1;
  Calc_Rfactors_Int(J, 1, 1, 0, 1, chi2);
  J.Control.Phase_Flags(1).Nvk = 0;
  for (const char* t : {" => Phase:", " =>    RF2 -factor : ", " =>    Chi2(Intens): ", " => RF2-satellites : ",
                        " => RF -satellites : "})
    EXPECT_TRUE(console_has(console, t)) << t;

  // With every observation rejected the phase's reflection file still has its title and header.
  for (int i = base + 1; i <= top; ++i) J.Arrays.FOBS(i, 1) = 0.5;
  J.Control.Fou(1) = 0;
  J.Control.Prf(1) = 1;
  Calc_Rfactors_Int(J, 1, 1, 1, 1, chi2);
  Close_Run_Files(J);
  J.Control.Prf(1) = 0;
  const std::vector<std::string> prf = testing::lines_of(testing::read_file("pbso4laue.prf"));
  ASSERT_EQ(prf.size(), 2u);
  EXPECT_EQ(prf[1].rfind(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv", 0), 0u);

  // A .prf that cannot be opened (a name too long for the file system) stops the run before
  // the observations are listed.
  const std::string run_code = J.Status.File_Names(0);
  J.Status.File_Names(0) = std::string(300, 'x');
  J.Control.Prf(1) = 1;
  ASSERT_EQ(file_units::open(Unit::Listing, "stop.out", file_units::Mode::Write), file_units::IO_OK);
  EXPECT_THROW(Calc_Rfactors_Int(J, 1, 1, 1, 1, chi2), Program_Stop);
  file_units::close(Unit::Listing);
  Close_Run_Files(J);
  J.Status.File_Names(0) = run_code;
  EXPECT_EQ(testing::read_file("stop.out").find("Ical= scale*Corr*F2"), std::string::npos);
  std::filesystem::remove("stop.out");

  // An observation of sigma 0: its variance is held at 1e-10, so the sums stay finite.
  J.Control.Prf(1) = 0;
  J.Arrays.FOBS(top - 1, 1) = 150.0;
  J.Arrays.SIGM(top - 1, 1) = 0.0;
  Calc_Rfactors_Int(J, 1, 1, 2, 1, chi2);
  EXPECT_TRUE(std::isfinite(chi2)) << chi2;
  EXPECT_GT(chi2, 0.0);
  EXPECT_TRUE(std::isfinite(J.Cycle.Sum_F2w_Obs(1, 1)));
}

// The final pass carries each observation's additional text: after two blanks at the end of a
// group member's listing line, and at the end of its .prf line. Without Cry the Fourier file of
// kind 1 or 2 gets the phase heading alone.
TEST_F(LaueJob, AdditionalTextsAndTheFourierHeadingWithoutCry) {
  auto& J = job::Current();
  Calc_Laue_Normal_Eqs(J, 1, J.Control.Nref_Par);
  for (int i = base + 1; i <= top; ++i) {
    J.Arrays.FOBS(i, 1) = 0.5;
    J.Arrays.SIGM(i, 1) = 1.0;
  }
  J.Reader.RMub(1, 1) = 1.0;
  J.Arrays.FOBS(top, 1) = -1.0;
  J.Arrays.FOBS(top - 1, 1) = 150.0;
  auto& text = J.Reflections.Extra_SX_Text;
  text.assign(2, {});
  text[1].assign(static_cast<std::size_t>(J.Run_Dimensions.MaxREFLX + 1), "");
  text[1][static_cast<std::size_t>(top)] = "member run 7";
  text[1][static_cast<std::size_t>(top - 1)] = "closing run 8";
  J.Control.Cry = 0;
  J.Control.Prf(1) = 1;
  for (int fou : {2, 3}) {
    fs::remove("pbso4laue.fou");
    J.Control.Fou(1) = fou;
    double chi2 = 0.0;
    Calc_Rfactors_Int(J, 1, 1, 1, 1, chi2);
    Close_Run_Files(J);
    if (fou == 3) {
      EXPECT_FALSE(fs::exists("pbso4laue.fou"));
      continue;
    }
    const std::vector<std::string> fou_lines = testing::lines_of(testing::read_file("pbso4laue.fou"));
    ASSERT_EQ(fou_lines.size(), 1u);
    EXPECT_EQ(fou_lines[0].rfind(" Phase no.:   1 PbSO4", 0), 0u) << fou_lines[0];
    int member = 0;
    for (const std::string& l : testing::lines_of(testing::read_file("pbso4laue.out")))
      if (l.size() == 121 + 2 + 12 && l.substr(121) == "  member run 7") ++member;
    EXPECT_EQ(member, 1);
    const std::vector<std::string> prf = testing::lines_of(testing::read_file("pbso4laue.prf"));
    ASSERT_EQ(prf.size(), 3u);
    EXPECT_EQ(prf[2].size(), 12u + 4 * 12 + 3 * 4 + 5 + 13) << prf[2];
    EXPECT_EQ(prf[2].substr(77), "closing run 8") << prf[2];
  }
  text.clear();
  J.Control.Prf(1) = 0;
  J.Control.Fou(1) = 0;
}

// The twinned form takes the extinction's wavelength from the observation with Jtyp = -1, else
// from the phase's intensity data; Laue files give none, and then the observation's own serves.
TEST_F(LaueJob, TwinnedExtinctionWavelength) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).N_Domains = 1;
  J.Control.Phase_Flags(1).Ext_Model = 1;
  const double E = 0.05;
  J.Control.Phase_Pattern_Params.Value(1, 13, 1) = E;
  J.Arrays.REFS(top, 6, 1) = 0.0;
  const auto expected = [&](double lambda) {
    const double s = J.Arrays.REFS(top, 4, 1), th = std::asin(s * lambda);
    const double X = 0.001 * J.Arrays.FF(top, 1) * lambda * lambda * lambda / std::sin(2.0 * th);
    return 1.0 / std::sqrt(1.0 + E * X);
  };
  const double own = J.Arrays.REFS(top, 5, 1), header = 0.5 * own;
  struct Case {
    int jtyp;
    double header, lambda;
  };
  for (const Case& c : {Case{1, 0.0, own}, Case{1, header, header}, Case{-1, header, own}}) {
    SCOPED_TRACE(c.jtyp);
    J.Control.Jtyp(1, 1) = c.jtyp;
    J.Reflections.Int_Stats(1, 1).Lambda = c.header;
    Calc_Laue_Normal_Eqs_B(J, 1, J.Control.Nref_Par);
    ASSERT_TRUE(std::isfinite(J.Arrays.CORR(top, 1)));
    EXPECT_NEAR(J.Arrays.CORR(top, 1), expected(c.lambda), 1e-6);
  }
  EXPECT_GT(std::abs(expected(own) - expected(header)), 1e-4);  // the cases tell them apart
}

// A fixed spectrum read from its file: linear between its points, its wavelengths the range of
// the pattern; a file out of order stops with its name and line.
TEST_F(LaueJob, FixedSpectrumFromItsFile) {
  auto& J = job::Current();
  testing::write_file("spectrum.dat", "! wavelength flux\n 0.7 2.0\n 1.5 4.0\n 3.5 1.0\n");
  J.Control.Inc_Spect(1) = 2;
  J.Control.Histogram_File_Name(1) = "spectrum.dat";
  Start_Laue_Patterns(J);
  EXPECT_EQ(J.Cycle.Spectrum_Points(1), 3);
  EXPECT_EQ(J.Control.Lambda_min(1), 0.7);
  EXPECT_EQ(J.Control.Lambda_max(1), 3.5);
  const int i = top;
  J.Arrays.BETI(i, 1) = 0.0;
  Incident_Spectrum_Interpolate(J, 1, i, 1, {2.0, 1.0, 1.0}, J.Arrays.REFS(i, 4, 1), 2.0, 50.0, 1);
  EXPECT_NEAR(J.Cycle.Laue_Obs_Flux[1], 4.0 - 3.0 * (0.5 / 2.0), 1e-12);
  EXPECT_NEAR(J.Arrays.CORR(i, 1), J.Arrays.REFS(i, 3, 1) * J.Cycle.Laue_Obs_Flux[1], 1e-9 * J.Arrays.CORR(i, 1));

  testing::write_file("spectrum.dat", " 0.7 2.0\n 1.5 4.0\n 1.2 1.0\n");
  try {
    Start_Laue_Patterns(J);
    ADD_FAILURE() << "a spectrum out of order was read";
  } catch (const Program_Stop& s) {
    EXPECT_NE(s.Text.find("wavelengths must ascend"), std::string::npos) << s.Text;
  }
  EXPECT_TRUE(console_has(console, "spectrum.dat  line: 3"));
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

// The three spectrum operations: Chebyshev terms on the wavelength range against Lambda_norm,
// and the flux between knots with the numbers and weights of the two knot values.
TEST_F(LaueJob, SpectrumOperationsByChebyshevTermsAndByKnots) {
  auto& J = job::Current();
  J.Control.Lambda_min(1) = 1.0, J.Control.Lambda_max(1) = 3.0, J.Control.Lambda_norm(1) = 2.0;
  // x = 0.5, x0 = 0: T1 gives 0.5 - 0, T2 gives -0.5 - (-1).
  double S = 0.0, flux = 0.0;
  std::vector<double> dS, dflux;
  Chebyshev_Sum(J, 2.5, 2, 1, {0.2, 0.4}, S, &dS);
  EXPECT_NEAR(S, 0.3, 1e-12);
  ASSERT_EQ(dS.size(), 2u);
  EXPECT_NEAR(dS[0], 0.5, 1e-12);
  EXPECT_NEAR(dS[1], 0.5, 1e-12);
  Flux_Chebyshev(J, 1, 2.5, 2, {0.2, 0.4}, flux, &dflux);
  EXPECT_NEAR(flux, std::exp(-0.3), 1e-12);
  ASSERT_EQ(dflux.size(), 2u);
  EXPECT_NEAR(dflux[1], -std::exp(-0.3) * 0.5, 1e-12);

  J.Control.Inc_Spect(1) = 3;
  auto& PP = J.Control.Pattern_Params;
  const std::array<double, 3> knot = {1.0, 2.0, 3.0}, value = {10.0, 20.0, 40.0};
  const std::array<int, 3> num = {0, 5, 6};
  for (int m = 1; m <= 3; ++m) {
    J.Control.Bkg_Pos(m, 1) = knot[static_cast<std::size_t>(m - 1)];
    PP.Value(40 + m, 1) = value[static_cast<std::size_t>(m - 1)];
    PP.Num(40 + m, 1) = num[static_cast<std::size_t>(m - 1)];
  }
  struct Case {
    double lambda, flux;
    int j1;
    double w1;
    int j2;
    double w2;
    bool ok;
  };
  for (const Case& c : {Case{2.5, 30.0, 5, 0.5, 6, 0.5, true}, Case{3.0, 40.0, 5, 0.0, 6, 1.0, true},
                        Case{1.0, 10.0, 0, 0.0, 5, 0.0, true}, Case{3.5, 1.0, 0, 0.0, 0, 0.0, false}}) {
    SCOPED_TRACE(c.lambda);
    int j1 = -1, j2 = -1;
    double w1 = -1.0, w2 = -1.0;
    bool ok = !c.ok;
    Flux_Knots(J, 1, c.lambda, flux, j1, w1, j2, w2, ok);
    EXPECT_NEAR(flux, c.flux, 1e-12);
    EXPECT_EQ(j1, c.j1);
    EXPECT_NEAR(w1, c.w1, 1e-12);
    EXPECT_EQ(j2, c.j2);
    EXPECT_NEAR(w2, c.w2, 1e-12);
    EXPECT_EQ(ok, c.ok);
  }
}

}  // namespace
}  // namespace tavrel
