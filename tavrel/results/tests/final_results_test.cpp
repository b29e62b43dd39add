#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/final_results.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/results/tof_resolution_file.h"
#include "tavrel/run_driver.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::Scratch_Folder;
using testing::Small_Model;

int line_count(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A refinement result of one phase (or more, without reflections of their own): YC without
// background, as the cycle leaves it.
struct Run_Model : Small_Model {
  explicit Run_Model(int phases = 1) : Small_Model(200, phases) {
    auto& J = job::Current();
    Add(1, 1, 1, 1, 15.0, 0.3, 80.0);
    Add(1, 2, 0, 0, 22.0, 0.3, 60.0);
    Set_Profiles(1.1);
    J.Control.Prf(1) = 3;
    J.Control.Ppl(1) = 2;
    J.Control.Phase_Volume_Stats(1, 1, 1) = 318.5;
    J.Control.ATZ(1) = 1213.04;
    file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
    file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write);
  }
  ~Run_Model() {
    file_units::close(Unit::Listing);
    file_units::close(Unit::Summary);
  }
};

TEST(FinalResults, RefinementRunWritesItsFiles) {
  auto& J = job::Current();
  Scratch_Folder dir("final_run");
  Run_Model m;
  Captured_Console con;
  Write_Final_Results(J, 16);
  const std::string prf = testing::read_file("job.prf");
  EXPECT_EQ(line_count(prf), 4 + 200 + 2);
  EXPECT_EQ(line_count(testing::read_file("job.bac")), 1 + 20);
  EXPECT_TRUE(std::filesystem::exists("job1.vzm"));
  for (int i : {1, 50, 200}) {
    EXPECT_DOUBLE_EQ(J.Arrays.YC(i, 1), m.Net[i - 1] + J.Arrays.BK(i, 1));  // the background is in YC now
    EXPECT_DOUBLE_EQ(J.Arrays.Y(i, 1), J.Arrays.BK(i, 1) + 1.1 * m.Net[i - 1]);
  }
  EXPECT_NEAR(J.Results.R_Bragg(1, 1), 100.0 * 0.1 / 1.1, 0.02);
  EXPECT_DOUBLE_EQ(J.Results.Weight_Fraction(1), 100.0);
  file_units::flush(Unit::Listing);
  EXPECT_NE(testing::read_file("job.out").find("BRAGG R-Factors and weight fractions for Pattern #  1"),
            std::string::npos);
}

// The intensity threshold of the reflection analysis is 1e-6 times the largest count that the
// data reader recorded, not of the counts as they stand at the end: with a recorded maximum so
// large that no point passes it, every observed intensity is the calculated one.
TEST(FinalResults, IntensityThresholdFollowsTheRecordedMaximum) {
  auto& J = job::Current();
  Scratch_Folder dir("final_threshold");
  Run_Model m;
  Captured_Console con;
  J.Control.Ymax(1) = 1.0e12;
  Write_Final_Results(J, 16);
  J.Control.Ymax(1) = 0.0;
  EXPECT_NEAR(J.Results.R_Bragg(1, 1), 0.0, 1e-6);
}

TEST(FinalResults, SimulationTakesTheCalculatedPatternWithNoise) {
  auto& J = job::Current();
  Scratch_Folder dir("final_sim");
  Run_Model m;
  Captured_Console con;
  J.Control.Job(1) = 2;
  J.Control.Dum = 1;
  Write_Final_Results(J, 16);
  EXPECT_TRUE(std::filesystem::exists("job.sim"));
  EXPECT_EQ(J.Results.R_Bragg(1, 1), 0.0);
  double diff = 0.0;
  for (int i = 1; i <= 200; ++i) {
    EXPECT_EQ(J.Arrays.Y(i, 1), std::round(J.Arrays.Y(i, 1)));
    diff += J.Arrays.Y(i, 1) - J.Arrays.YC(i, 1);
  }
  EXPECT_LT(std::fabs(diff / 200.0), 4.0 * std::sqrt(60.0 / 200.0));  // counts around YC
}

// Fou 4: a spin-density map for each phase whose data in the first pattern are flipping ratios
// (the phase's own data kind), whatever the control file's single-crystal line said; of two
// phases, only the one of flipping ratios gets its map.
TEST(FinalResults, SpinDensityMapFollowsThePhasesOwnDataKind) {
  struct Case {
    std::vector<int> phase_kinds;  // data kind of each phase in pattern 1
    int line_kind;
    std::vector<bool> maps;        // map written, per phase
  };
  const Case cases[] = {{{2}, 0, {true}}, {{0}, 2, {false}}, {{0, 2}, 0, {false, true}},
                        {{2, 0}, 2, {true, false}}};
  for (const Case& c : cases) {
    const int nph = static_cast<int>(c.phase_kinds.size());
    SCOPED_TRACE(::testing::Message() << nph << " phases, line kind " << c.line_kind);
    auto& J = job::Current();
    Scratch_Folder dir("final_spin_density");
    Run_Model m(nph);
    Captured_Console con;
    J.Control.Fou(1) = 4;
    J.Reader.Itypd = c.line_kind;
    for (int k = 1; k <= nph; ++k) J.Reflections.Int_Stats(k, 1).Itypdata = c.phase_kinds[k - 1];
    Write_Final_Results(J, 16);
    J.Reader.Itypd = 0;
    int maps = 0;
    for (int k = 1; k <= nph; ++k) {
      J.Reflections.Int_Stats(k, 1).Itypdata = 0;
      const std::string stem = "job_dens_" + std::to_string(k);
      EXPECT_EQ(std::filesystem::exists(stem + ".bin"), c.maps[k - 1]) << k;
      EXPECT_EQ(std::filesystem::exists(stem + ".vts"), c.maps[k - 1]) << k;
      maps += c.maps[k - 1];
    }
    int said = 0;
    for (const std::string& l : con.lines) said += l.find("Generating binary file with calculated spin density") != std::string::npos;
    EXPECT_EQ(said, maps);
  }
}

// The map and the atom keyword file go phase by phase: an atom keyword file of phase 1 that
// cannot be opened (here: it is an input of the job) stops the run before the map of phase 2
// is written.
TEST(FinalResults, SpinDensityMapAndAtomFileGoPhaseByPhase) {
  auto& J = job::Current();
  Scratch_Folder dir("final_map_then_atm");
  testing::write_file("job1.atm", "input\n");
  Run_Model m(2);
  Record_Job_Input(J, "job1.atm");
  Captured_Console con;
  J.Control.Fou(1) = 4;
  J.Control.Phase_Flags(1).Jdi = 1;
  J.Reflections.Int_Stats(2, 1).Itypdata = 2;
  EXPECT_THROW(Write_Final_Results(J, 16), Program_Stop);
  Discard_Run_Files(J);
  J.Files.Job_Inputs.clear();
  J.Control.Phase_Flags(1).Jdi = 0;
  J.Reflections.Int_Stats(2, 1).Itypdata = 0;
  EXPECT_FALSE(std::filesystem::exists("job_dens_2.bin"));
}

// A Job 4 pattern keeps its observed counts until Dum asks for counting noise, which it then
// gets like a simulation; a Prf value of another writer leaves an existing .prf alone.
// A Prf value without a writer of its own (8) still opens the .prf file, which stays empty.
TEST(FinalResults, RefinementKeepsObservedCountsAndAnotherPrfValueLeavesAnEmptyPrf) {
  auto& J = job::Current();
  Scratch_Folder dir("final_job4");
  testing::write_file("job.prf", "previous prf\n");
  Run_Model m;
  Captured_Console con;
  J.Control.Job(1) = 4;
  J.Control.Dum = 1;
  J.Control.Prf(1) = 8;
  Write_Final_Results(J, 16);
  EXPECT_TRUE(std::filesystem::exists("job.sim"));
  EXPECT_EQ(J.Arrays.Y(7, 1), std::round(J.Arrays.Y(7, 1)));
  EXPECT_NEAR(J.Arrays.Y(7, 1), J.Arrays.BK(7, 1) + 1.1 * m.Net[6], 8.0 * std::sqrt(J.Arrays.BK(7, 1) + 1.1 * m.Net[6] + 1.0));
  EXPECT_EQ(testing::read_file("job.prf"), "");
}

// A run that fails while its result files are written leaves the earlier files as they were.
TEST(FinalResults, FailedWriteKeepsThePreviousFiles) {
  Scratch_Folder dir("final_fail");
  testing::write_file("job.prf", "previous prf\n");
  testing::write_file("job.bac", "previous bac\n");
  for (int failing_unit : {Unit::Background, Unit::Prf}) {
    Run_Model m;
    Captured_Console con;
    job::Current().Results.Background_Override = [failing_unit](int i, int p) {
      if (file_units::is_connected(failing_unit) && i > 10) throw Program_Stop{"disk full", 1};
      return job::Current().Arrays.BK(i, p);
    };
    EXPECT_THROW(Write_Final_Results(job::Current(), 16), Program_Stop);
    Discard_Run_Files(job::Current());
    EXPECT_EQ(testing::read_file("job.prf"), "previous prf\n");
    if (failing_unit == Unit::Background) {
      EXPECT_EQ(testing::read_file("job.bac"), "previous bac\n");
    }
  }
}

// The regrouped intensities (Jvi 12: the .pow file) are written for a profile-matching phase
// only; another phase with the same Jvi writes none.
TEST(FinalResults, RegroupedIntensitiesOnlyForProfileMatchingPhases) {
  auto& J = job::Current();
  const struct {
    int jbt;
    bool pow;
  } cases[] = {{2, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Jbt " + std::to_string(c.jbt));
    Scratch_Folder dir("final_regrouped");
    Run_Model m;
    Captured_Console con;
    J.Control.Phase_Flags(1).Jbt = c.jbt;
    J.Control.Phase_Flags(1).Jvi = 12;
    Write_Final_Results(J, 16);
    J.Control.Phase_Flags(1).Jvi = 0;
    EXPECT_EQ(std::filesystem::exists("job.pow"), c.pow);
  }
}

// A profile-matching phase leaves its per-phase reflection file: the header the reflection
// reader skips, then one line per reflection of the first wavelength with the intensity
// (Jbt = 2) or the modulus (Jbt = -2) of the partition and its sigma; with propagation vectors
// the vector number follows the indices.
TEST(FinalResults, ProfileMatchingPhaseWritesItsReflectionFile) {
  auto& J = job::Current();
  const struct {
    int jbt, nvk;
  } cases[] = {{2, 0}, {-2, 0}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Jbt " + std::to_string(c.jbt) + " Nvk " + std::to_string(c.nvk));
    Scratch_Folder dir("final_phase_hkl");
    Run_Model m;
    Captured_Console con;
    J.Control.Prf(1) = 0;
    J.Control.Ppl(1) = 0;
    J.Control.Phase_Flags(1).Jbt = c.jbt;
    J.Control.Phase_Flags(1).Nvk = c.nvk;
    J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
    J.Arrays.IHKL(2, 1) = c.nvk;
    J.Arrays.IREFS(2, 1) = testing::Pack_Refl_Code(1, 1, 2, 0, 0);
    J.Arrays.IREFS(1, 1) = testing::Pack_Refl_Code(1, 2, 1, 1, 1);  // second wavelength: no line
    J.Control.Lambda1(1) = 1.54056;
    J.Control.Numor(1) = 4711;
    J.Control.Tsample(1) = 295.5;
    Write_Final_Results(J, 16);
    const std::vector<std::string> l = testing::lines_of(testing::read_file("job1.hkl"));
    ASSERT_EQ(l.size(), c.nvk ? 5u : 3u);
    EXPECT_EQ(l[0],
              " Pattern#  1 Phase No:   1 Phase 1              Lambda:  1.540560 CELL:     8.4800    5.3980    6.9590"
              "   90.0000   90.0000   90.0000");
    EXPECT_EQ(l[1], "       2    4711  295.50  SPGr: P n m a  <-- The number of effective reflections may be lower");
    if (c.nvk) {
      EXPECT_EQ(l[2], " Number of propagation vectors:  1");
      EXPECT_EQ(l[3], "  1     0.50000   0.00000   0.00000");
    }
    // Observed counts 1.1 times the calculated ones: the value lies between Icalc and Iobs.
    const double k = 60.0, dp = std::sqrt(1.0 / 1.1);
    const double value = c.jbt > 0 ? k / dp : std::sqrt(k / dp);
    const std::string line = l.back();
    const std::string head = c.nvk ? "   2   0   0   1    4" : "   2   0   0    4";
    EXPECT_EQ(line.substr(0, head.size()), head) << line;
    std::istringstream in(line.substr(head.size()));
    double v = 0, sigma = 0, pos = 0, width = 0;
    in >> v >> sigma >> pos >> width;
    EXPECT_NEAR(v, value, 0.002 * value);
    EXPECT_GE(sigma, 0.002);  // at least the floor
    EXPECT_DOUBLE_EQ(pos, 22.0);
    EXPECT_DOUBLE_EQ(width, 0.3);
  }
}

// An integrated phase: the pattern's .hkl is opened, and a profile-matching one gets its
// reflection file with the header, unless that file is the list its intensities were read from.
TEST(FinalResults, IntegratedPhaseFiles) {
  auto& J = job::Current();
  for (const bool own_input : {false, true}) {
    SCOPED_TRACE(own_input ? "the reflection file is the phase's input" : "a new reflection file");
    Scratch_Folder dir("final_integrated");
    Run_Model m;
    Captured_Console con;
    J.Control.Prf(1) = 0;
    J.Control.Ppl(1) = 0;
    J.Control.Hkl(1) = 1;
    J.Control.Irf(1, 1) = 4;
    J.Control.Phase_Flags(1).Jbt = 2;
    if (own_input) {
      testing::write_file("job1.hkl", "the integrated intensities\n");
      Record_Job_Input(J, "job1.hkl", 10);
    }
    Write_Final_Results(J, 16);
    EXPECT_TRUE(std::filesystem::exists("job.hkl"));
    const std::vector<std::string> l = testing::lines_of(testing::read_file("job1.hkl"));
    if (own_input) {
      EXPECT_EQ(l, std::vector<std::string>{"the integrated intensities"});
      EXPECT_TRUE(con.has_line(" => job1.hkl holds the integrated intensities of phase 1: not replaced by its reflection file"));
    } else {
      ASSERT_EQ(l.size(), 2u);
      EXPECT_EQ(l[0].substr(0, 26), " Pattern#  1 Phase No:   1");
    }
    EXPECT_FALSE(file_units::is_connected(Unit::Hkl_Phase));
  }
  J.Control.Irf(1, 1) = 0;
  J.Control.Phase_Flags(1).Jbt = 0;
  J.Control.Hkl(1) = 0;
}

// The final agreement factors of a Laue or monochromatic phase show progress as the end of a
// calculation does, with 1, whatever cycle the run reached.
TEST(FinalResults, FinalAgreementFactorsOfIntegratedDataShowTheEndOfTheCalculation) {
  auto& J = job::Current();
  Scratch_Folder dir("final_laue_progress");
  Run_Model m;
  Captured_Console con;
  J.Control.Prf(1) = 0;
  J.Control.Ppl(1) = 0;
  J.Control.Uni(1) = 10;
  J.Control.Irf(1, 1) = 4;
  J.Control.Ls2(1) = 4;
  J.Control.Ipr(1) = 0;
  J.Cycle.Cycle_Number = 7;
  std::vector<int> shown;
  J.Status.Show_Progress_Hook = [&shown](job::Refinement_Job&, int& n) { shown.push_back(n); };
  Write_Final_Results(J, 16);
  J.Status.Show_Progress_Hook = nullptr;
  EXPECT_EQ(shown, std::vector<int>{1});
  J.Control.Uni(1) = 0;
  J.Control.Irf(1, 1) = 0;
  J.Control.Ls2(1) = 0;
  J.Cycle.Cycle_Number = 0;
}

// A result file that cannot be moved into place (a folder has its name) is reported with the
// system's reason and ends the job with the failure status; the other results are written.
TEST(FinalResults, ResultFileThatCannotBeReplacedEndsTheJobAbnormally) {
  auto& J = job::Current();
  const std::string reason = " (" + std::system_category().message(EISDIR) + ")";
  const struct {
    const char* file;
    std::string message;
  } cases[] = {{"job.bac", " => Error replacing file: job.bac" + reason},
               {"job1.vzm", " => Error replacing file: job1.vzm" + reason},
               {"job.new", " => Error writing file: job.new" + reason}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Scratch_Folder dir("final_blocked");
    std::filesystem::create_directory(c.file);
    Run_Model m;
    J.Control.Pcr = 2;  // the control file goes to job.new
    Captured_Console con;
    J.Status.Job_Abnormal_End = false;
    Write_Final_Results(J, 16);
    EXPECT_TRUE(con.has_line(c.message));
    EXPECT_TRUE(J.Status.Job_Abnormal_End);
    for (const char* other : {"job.prf", "job.bac", "job1.vzm", "job.new"})
      if (std::string(other) != c.file) {
        EXPECT_TRUE(std::filesystem::is_regular_file(other)) << other;
      }
    J.Status.Job_Abnormal_End = false;
  }
}

// The time-of-flight resolution file is opened before the main pass: a name that cannot be
// opened (here one of the run's inputs) is reported then, and the input stays as it was.
TEST(FinalResults, TimeOfFlightResolutionFileIsOpenedBeforeThePass) {
  auto& J = job::Current();
  Scratch_Folder dir("final_tof_irf");
  Run_Model m;
  J.Control.Res(1) = 0;
  J.Control.Uni(1) = 1;
  {
    Captured_Console con;
    Open_Tof_Resolution_File(J);
    Tof_Resolution_Bank_Header(J, 1);
    Tof_Resolution_Bank_End(J, 1);
    Close_Tof_Resolution_File(J);
    EXPECT_TRUE(con.lines.empty());
  }
  const std::string written = testing::read_file("TOF_irf_file.irf");
  std::istringstream in(written);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[2], "! ----------------------------------------------------  Bank 1");
  EXPECT_EQ(lines[13], "NPOINTS     0   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  EXPECT_EQ(lines[14], "END");

  Record_Job_Input(J, "TOF_irf_file.irf");
  Captured_Console con;
  J.Status.Job_Abnormal_End = false;
  Open_Tof_Resolution_File(J);
  ASSERT_EQ(con.lines.size(), 1u);
  EXPECT_EQ(con.lines[0].rfind(" => Error opening file: TOF_irf_file.irf", 0), 0u) << con.lines[0];
  EXPECT_TRUE(J.Status.Job_Abnormal_End);
  Tof_Resolution_Bank_Header(J, 1);
  Tof_Resolution_Bank_End(J, 1);
  Close_Tof_Resolution_File(J);
  EXPECT_EQ(con.lines.size(), 1u);
  EXPECT_EQ(testing::read_file("TOF_irf_file.irf"), written);
  J.Files.Job_Inputs.clear();
  J.Status.Job_Abnormal_End = false;
}

TEST(FinalResults, ControlFileGoesToNewFileWhenChi2ExceedsTheLimit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double initial, final_;
    bool to_new;
  } cases[] = {{10.0, 11.9, false}, {10.0, 12.0, true}, {10.0, 12.1, true}, {10.0, 30.0, true},
               {nan, 5.0, true},    {10.0, nan, true},  {3.0, 1.0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Parameters_To_New_File(c.initial, c.final_), c.to_new) << c.initial << " " << c.final_;
}

}  // namespace
}  // namespace tavrel
