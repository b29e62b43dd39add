#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/search/global_search.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "test_support.h"
#include "tests/clock_lines.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using job::Refinement_Job;

TEST(RefinementJob, EachTestRunsInAFreshJobOfItsOwn) {
  Refinement_Job& J = job::Current();
  // A fresh job holds the declared values, whatever an earlier test of the process left.
  EXPECT_EQ(J.Cycle.Cycle_Number, 1);
  EXPECT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_EQ(J.Arrays.Y.size(), 0u);
  EXPECT_FALSE(J.Status.Run_Error);
  // Leave marks for a later test to trip over if the job were shared.
  J.Cycle.Cycle_Number = 99;
  J.Control.Pattern_Count = 7;
  J.Status.Run_Error = true;
}

TEST(RefinementJob, EachTestRunsInAFreshJobOfItsOwnAgain) {
  Refinement_Job& J = job::Current();
  EXPECT_EQ(J.Cycle.Cycle_Number, 1);
  EXPECT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_FALSE(J.Status.Run_Error);
  J.Cycle.Cycle_Number = 98;
}

TEST(RefinementJob, AllocationAndResetWorkOnTheJob) {
  auto& J = job::Current();
  testing::Reset_Model_State();
  Deallocate_Global_Arrays(J);
  J.Run_Dimensions = {100, 40, 7, 9};
  J.Control.Pattern_Count = 2;
  Allocate_Global_Arrays(J);
  Refinement_Job& j = job::Current();
  EXPECT_EQ(j.Arrays.Y.extent(1), 100);
  EXPECT_EQ(j.Arrays.Y.extent(2), 2);
  EXPECT_EQ(j.Arrays.REFS.extent(1), 40);
  EXPECT_EQ(j.Arrays.RJAC.extent(1), 7);
  EXPECT_EQ(j.Arrays.TANN.size(), 9u);
  EXPECT_GT(j.Arrays.Allocated_Memory, 0);

  j.Control.Lambda1(1) = 0.7;
  j.Control.Ratio(2) = 0.3;
  j.Arrays.Y(5, 2) = 12.5;
  Init_Run_Globals(J);
  EXPECT_EQ(j.Control.Lambda1(1), 1.54056);
  EXPECT_EQ(j.Control.Ratio(2), 0.0);
  EXPECT_EQ(j.Arrays.Y(5, 2), 0.0);
  EXPECT_EQ(j.Arrays.Y.extent(1), 100);  // the reset keeps the allocation

  Deallocate_Global_Arrays(J);
  EXPECT_EQ(j.Arrays.Y.size(), 0u);
  EXPECT_EQ(j.Arrays.Allocated_Memory, 0);
  J.Run_Dimensions = Standard_Dimensions;
  J.Control.Pattern_Count = 1;
  testing::Reset_Model_State();
}

TEST(RefinementJob, JobOnTheHeapStartsFromTheDeclaredValuesAndIsItsOwn) {
  auto& J = job::Current();
  testing::Reset_Model_State();
  const double default_lambda = J.Control.Lambda1(1);
  const std::string default_tag = J.Status.OS_Tag;
  const int default_cycle = J.Cycle.Cycle_Number;

  auto j = std::make_unique<Refinement_Job>();
  EXPECT_EQ(j->Run_Dimensions.MaxPOINT, Standard_Dimensions.MaxPOINT);
  EXPECT_EQ(j->Run_Dimensions.MaxPARAM, Standard_Dimensions.MaxPARAM);
  EXPECT_EQ(j->Control.Pattern_Count, 1);
  ASSERT_EQ(j->Control.Pattern_Flag.size(), static_cast<std::size_t>(NPATT));
  for (int p = 1; p <= NPATT; ++p) EXPECT_EQ(j->Control.Pattern_Flag(p), 1) << p;
  EXPECT_EQ(j->Control.Atom_Params.Value.extent(1), NATS);
  EXPECT_EQ(j->Arrays.Y.size(), 0u);  // the dynamic arrays wait for the allocation
  EXPECT_EQ(j->Cycle.Cycle_Number, 1);
  EXPECT_EQ(j->Status.OS_Tag, "LIN");
  EXPECT_EQ(j->Search.Cost_Label, "<R-factor(F2)> ");
  EXPECT_EQ(j->Structure.Group_Setup_Cycle, -1);
  EXPECT_FALSE(j->Status.Run_Error);

  j->Control.Lambda1(1) = 0.5;
  j->Status.OS_Tag = "WIN";
  j->Cycle.Cycle_Number = 7;
  j->Run_Dimensions.MaxPOINT = 3;
  EXPECT_EQ(J.Control.Lambda1(1), default_lambda);
  EXPECT_EQ(J.Status.OS_Tag, default_tag);
  EXPECT_EQ(J.Cycle.Cycle_Number, default_cycle);
}

// ---- Whole jobs, one after another and side by side ----

namespace fs = std::filesystem;

// Copies a control file of the examples into the current folder.
bool copy_example(const char* folder, const char* file) {
  const fs::path from = fs::path(KSX_EXAMPLES_DIR) / folder / file;
  if (!fs::exists(from)) return false;
  fs::copy_file(from, file, fs::copy_options::overwrite_existing);
  return true;
}

// Puts the pattern drawn once from the same control file and kept with the whole-program tests
// (<sim>_counts.sim) in place of the sim.sim a simulation just wrote: each simulation draws its
// own counting noise, and a fit of it must not depend on the draw (a rare draw makes a fit fail).
void use_kept_draw(const std::string& sim) {
  const fs::path kept = fs::path(KSX_PROGRAM_TEST_DATA) / (sim + "_counts.sim");
  ASSERT_TRUE(fs::exists(kept)) << kept;
  fs::copy_file(kept, sim + ".sim", fs::copy_options::overwrite_existing);
}

// Runs the program's job loop on args in job j (the current job again afterwards) and returns the
// files of the run named code.ext for each ext, without their clock lines.
std::vector<std::string> run_in(Refinement_Job& j, const std::vector<std::string>& args, const std::string& code) {
  int status = -1;
  {
    const job::Job_Scope scope(j);
    testing::Captured_Console console;
    status = Main_Console(args);
  }
  EXPECT_EQ(status, 0) << args.front();
  std::vector<std::string> files;
  for (const char* ext : {".out", ".sum", ".prf", ".sim"}) {
    const fs::path f = code + ext;
    files.push_back(fs::exists(f) ? test_clock::without_clock_lines(testing::read_file(f)) : std::string("(no file)"));
  }
  return files;
}

TEST(RefinementJob, TwoJobsInARowGiveTheResultsOfSeparateRuns) {
  if (!copy_example("pbso4_simulation", "pbso4sim.pcr") || !copy_example("mno_magnetic", "mnosim.pcr"))
    GTEST_SKIP() << "the example control files are absent";
  // Each job first, then after the other, each time in a job of its own.
  std::vector<std::vector<std::string>> pbso4, mno;
  for (int round = 0; round < 2; ++round) {
    auto a = std::make_unique<Refinement_Job>();
    pbso4.push_back(run_in(*a, {"pbso4sim"}, "pbso4sim"));
    auto b = std::make_unique<Refinement_Job>();
    mno.push_back(run_in(*b, {"mnosim"}, "mnosim"));
  }
  auto b = std::make_unique<Refinement_Job>();
  mno.push_back(run_in(*b, {"mnosim"}, "mnosim"));
  ASSERT_NE(pbso4[0][0].find("PbSO4"), std::string::npos);
  ASSERT_NE(mno[0][0], pbso4[0][0]);
  // The listing and the summary are the same; the profile and simulated-pattern files carry the
  // counting noise each run draws afresh, so of those the layout is compared (their lines).
  const char* exts[] = {".out", ".sum", ".prf", ".sim"};
  const auto same = [](const std::string& x, const std::string& y, int f) {
    return f < 2 ? x == y : testing::lines_of(x).size() == testing::lines_of(y).size();
  };
  for (int f = 0; f < 4; ++f) {
    EXPECT_TRUE(same(pbso4[1][f], pbso4[0][f], f)) << "pbso4sim" << exts[f];
    EXPECT_TRUE(same(mno[1][f], mno[0][f], f)) << "mnosim" << exts[f];
    EXPECT_TRUE(same(mno[2][f], mno[0][f], f)) << "mnosim after itself" << exts[f];
  }
}

TEST(RefinementJob, AJobKeptAliveIsUnchangedByAnotherJobRun) {
  if (!copy_example("pbso4_simulation", "pbso4sim.pcr") || !copy_example("pbso4_simulation", "pbso4fit.pcr") ||
      !copy_example("mno_magnetic", "mnosim.pcr"))
    GTEST_SKIP() << "the example control files are absent";
  auto sim = std::make_unique<Refinement_Job>();
  run_in(*sim, {"pbso4sim"}, "pbso4sim");
  use_kept_draw("pbso4sim");
  auto fit = std::make_unique<Refinement_Job>();
  const std::vector<std::string> fit_files = run_in(*fit, {"pbso4fit", "pbso4sim.sim"}, "pbso4fit");
  const Refinement_Job& kept = *fit;
  ASSERT_GT(kept.Arrays.Y.size(), 0u);
  const auto title = kept.Control.Title;
  const auto atoms = kept.Control.Atom_Params;
  const auto phases = kept.Control.Phase_Pattern_Params;
  const auto patterns = kept.Control.Pattern_Params;
  const auto y = kept.Arrays.Y, yc = kept.Arrays.YC, bk = kept.Arrays.BK;
  const auto refs = kept.Arrays.REFS;
  const auto points = kept.Control.NPTS;
  const double chi2 = kept.Control.Global_Chi2;
  const auto dims = kept.Run_Dimensions;

  auto other = std::make_unique<Refinement_Job>();
  run_in(*other, {"mnosim"}, "mnosim");

  EXPECT_EQ(kept.Control.Title, title);
  EXPECT_TRUE(kept.Control.Atom_Params.Value == atoms.Value);
  EXPECT_TRUE(kept.Control.Atom_Params.Code == atoms.Code);
  EXPECT_TRUE(kept.Control.Phase_Pattern_Params.Value == phases.Value);
  EXPECT_TRUE(kept.Control.Pattern_Params.Value == patterns.Value);
  EXPECT_TRUE(kept.Arrays.Y == y);
  EXPECT_TRUE(kept.Arrays.YC == yc);
  EXPECT_TRUE(kept.Arrays.BK == bk);
  EXPECT_TRUE(kept.Arrays.REFS == refs);
  EXPECT_TRUE(kept.Control.NPTS == points);
  EXPECT_EQ(kept.Control.Global_Chi2, chi2);
  EXPECT_EQ(kept.Run_Dimensions.MaxPOINT, dims.MaxPOINT);
  EXPECT_EQ(kept.Run_Dimensions.MaxREFLX, dims.MaxREFLX);
  // The kept job's run, made again after the other, gives the same files.
  auto again = std::make_unique<Refinement_Job>();
  EXPECT_EQ(run_in(*again, {"pbso4fit", "pbso4sim.sim"}, "pbso4fit"), fit_files);
}

// ---- A job of its own for every run ----

// Writes the simulated pattern of the lead-sulphate example and a series of n copies of it
// (d1.sim ... dn.sim) beside the example's fit, as ser.pcr; false when the examples are absent.
// With from, the pattern simulated there is taken (each simulation draws its own noise).
bool write_series(int n, const fs::path* from = nullptr) {
  if (!copy_example("pbso4_simulation", "pbso4sim.pcr") || !copy_example("pbso4_simulation", "pbso4fit.pcr"))
    return false;
  if (from) {
    fs::copy_file(*from / "pbso4sim.sim", "pbso4sim.sim", fs::copy_options::overwrite_existing);
  } else {
    auto sim = std::make_unique<Refinement_Job>();
    run_in(*sim, {"pbso4sim"}, "pbso4sim");
    if (fs::exists("pbso4sim.sim")) use_kept_draw("pbso4sim");
  }
  if (!fs::exists("pbso4sim.sim")) return false;
  for (int k = 1; k <= n; ++k) fs::copy_file("pbso4sim.sim", "d" + std::to_string(k) + ".sim", fs::copy_options::overwrite_existing);
  fs::copy_file("pbso4fit.pcr", "ser.pcr", fs::copy_options::overwrite_existing);
  return true;
}

// The files a series keeps: each job's profile file and the control file the last job left.
std::vector<std::string> series_files(int n) {
  std::vector<std::string> files;
  for (int k = 1; k <= n; ++k) {
    const std::string f = "d" + std::to_string(k) + ".prf";
    files.push_back(fs::exists(f) ? test_clock::without_clock_lines(testing::read_file(f)) : std::string("(no file)"));
  }
  files.push_back(test_clock::without_clock_lines(testing::read_file("ser.pcr")));
  return files;
}

TEST(RefinementJob, SeriesInOneProcessGivesTheFilesOfItsJobsRunOneByOne) {
  const fs::path top = fs::current_path();
  fs::create_directories("whole");
  fs::create_directories("one_by_one");
  std::vector<std::string> whole, one_by_one;
  {
    fs::current_path(top / "whole");
    if (!write_series(3)) GTEST_SKIP() << "the example control files are absent";
    auto j = std::make_unique<Refinement_Job>();
    {
      const job::Job_Scope scope(*j);
      testing::Captured_Console console;
      EXPECT_EQ(Main_Console({"seq", "ser", "d.sim", "1", "3", "ynnnnn"}), 0);
    }
    whole = series_files(3);
  }
  {
    // Each job a series of its own in a fresh job, starting from the control file the job
    // before it left.
    fs::current_path(top / "one_by_one");
    const fs::path whole_dir = top / "whole";
    ASSERT_TRUE(write_series(3, &whole_dir));
    for (const char* k : {"1", "2", "3"}) {
      auto j = std::make_unique<Refinement_Job>();
      const job::Job_Scope scope(*j);
      testing::Captured_Console console;
      EXPECT_EQ(Main_Console({"seq", "ser", "d.sim", k, k, "ynnnnn"}), 0) << k;
    }
    one_by_one = series_files(3);
  }
  fs::current_path(top);
  ASSERT_NE(whole[0], "(no file)");
  // The jobs refined the control file: each started from the values the one before left.
  ASSERT_NE(whole.back(), test_clock::without_clock_lines(testing::read_file(top / "whole" / "pbso4fit.pcr")));
  for (std::size_t f = 0; f < whole.size(); ++f) EXPECT_EQ(whole[f], one_by_one[f]) << f;
}

// A kept copy of a series is a result as well: a numbered name that is a link onto the job's own
// data is refused with its reason, and the data stays as it was.
TEST(RefinementJob, SeriesCopyLinkedOntoTheDataIsRefused) {
  const fs::path top = fs::current_path();
  fs::create_directories("linked_copy");
  fs::current_path(top / "linked_copy");
  if (!write_series(1)) {
    fs::current_path(top);
    GTEST_SKIP() << "the example control files are absent";
  }
  const std::string data = testing::read_file("d1.sim");
  fs::create_symlink("d1.sim", "d1.prf");
  std::vector<std::string> lines;
  {
    auto j = std::make_unique<Refinement_Job>();
    const job::Job_Scope scope(*j);
    testing::Captured_Console console;
    Main_Console({"seq", "ser", "d.sim", "1", "1", "ynnnnn"});
    lines = console.lines;
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), " => Error copying file: ser.prf to d1.prf (the same file as the input d1.sim)"),
            lines.end())
      << ::testing::PrintToString(lines);
  EXPECT_EQ(testing::read_file("d1.sim"), data);
  EXPECT_TRUE(fs::is_symlink("d1.prf"));
  fs::current_path(top);
  fs::remove_all(top / "linked_copy");
}

// A job of a series whose result cannot be written (a folder in the place of its profile file)
// is said on a line of its own below the file's line, which stays as it is; the series ends
// with the failure status.
TEST(RefinementJob, SeriesJobThatEndsAbnormallyIsSaidOnALineOfItsOwn) {
  const fs::path top = fs::current_path();
  fs::create_directories("abnormal_job");
  fs::current_path(top / "abnormal_job");
  if (!write_series(1)) {
    fs::current_path(top);
    GTEST_SKIP() << "the example control files are absent";
  }
  fs::create_directories("ser.prf");
  std::vector<std::string> shown;
  int status = 0;
  {
    auto j = std::make_unique<Refinement_Job>();
    const job::Job_Scope scope(*j);
    testing::Captured_Console console;
    status = Main_Console({"seq", "ser", "d.sim", "1", "1", "nnnnnn"});
    shown = console.prompts;
  }
  fs::current_path(top);
  EXPECT_NE(status, 0);
  std::size_t at = shown.size();
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i].find(" ## Tavrel processing d1.sim") != std::string::npos) at = i;
  ASSERT_LT(at + 1, shown.size()) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown[at].find("abnormal"), std::string::npos) << shown[at];
  EXPECT_EQ(shown[at + 1], "      ## d1.sim: the job ended abnormally, details in ser.log\n");
  fs::remove_all(top / "abnormal_job");
}

// Runs the program twice through the prompts from caller's job (current) and returns the jobs
// current while each run read its control file.
std::vector<const Refinement_Job*> jobs_of_two_prompted_runs(Refinement_Job& caller) {
  std::vector<const Refinement_Job*> seen;
  testing::Captured_Console console({"pbso4sim", "", "a", "pbso4sim", "", "n"});
  auto keep = caller.Status.Message_Output;
  caller.Status.Message_Output = [&](job::Refinement_Job& J, const std::string& line) {
    if (line.find("Reading control file") != std::string::npos) seen.push_back(job::Current_Job);
    keep(J, line);
  };
  EXPECT_EQ(Main_Console({}), 0);
  EXPECT_NE(console.lines.size(), 0u);
  caller.Status.Message_Output = keep;
  return seen;
}

TEST(RefinementJob, EachRunHasAJobOfItsOwnAndLeavesTheCallersCurrent) {
  if (!copy_example("pbso4_simulation", "pbso4sim.pcr")) GTEST_SKIP() << "the example control files are absent";
  Refinement_Job& caller = job::Current();
  const std::vector<const Refinement_Job*> seen = jobs_of_two_prompted_runs(caller);
  EXPECT_EQ(job::Current_Job, &caller);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], &caller);
  EXPECT_NE(seen[1], &caller);
  // The finished run's results are the caller's.
  EXPECT_GT(caller.Arrays.Y.size(), 0u);
}

TEST(RefinementJob, TheProgramWithoutACurrentJobRunsInItsOwnAndLeavesNone) {
  if (!copy_example("pbso4_simulation", "pbso4sim.pcr")) GTEST_SKIP() << "the example control files are absent";
  Refinement_Job* const test_job = job::Current_Job;
  job::Current_Job = nullptr;
  ::testing::internal::CaptureStdout();
  const int status = Main_Console({"pbso4sim"});
  const std::string shown = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(job::Current_Job, nullptr);
  job::Current_Job = test_job;
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find("END"), std::string::npos);
  EXPECT_TRUE(fs::exists("pbso4sim.sim"));
}

// The date lines of the listing and the summary hold the whole 70-character date text, at the
// head of the run and after " => Run finished at: ".
TEST(RefinementJob, DateLinesHoldTheWholeDateText) {
  if (!copy_example("pbso4_simulation", "pbso4sim.pcr")) GTEST_SKIP() << "the example control files are absent";
  Refinement_Job& J = job::Current();
  J.Status.Clock_Now = [] { return Local_Time{2012, 3, 7, 0, 14, 5, 9, 375}; };
  {
    testing::Captured_Console console;
    EXPECT_EQ(Main_Console({"pbso4sim"}), 0);
  }
  J.Status.Clock_Now = nullptr;
  const std::string date = fixfmt::pad("    Date: 07/03/2012  Time: 14:05:09.375", 70);
  for (const char* f : {"pbso4sim.out", "pbso4sim.sum"}) {
    std::vector<std::string> lines;
    std::istringstream in(testing::read_file(f));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GT(lines.size(), 11u) << f;
    EXPECT_EQ(lines[10], date) << f;
    EXPECT_EQ(lines[11], "") << f;
    EXPECT_NE(std::find(lines.begin(), lines.end(), " => Run finished at: " + date), lines.end()) << f;
  }
}

// A job that the program built for its runs and marked so takes its first run itself (the
// console program builds one job per run); the runs after it have jobs of their own.
TEST(RefinementJob, AJobMarkedForItsRunsTakesTheFirstRunItself) {
  if (!copy_example("pbso4_simulation", "pbso4sim.pcr")) GTEST_SKIP() << "the example control files are absent";
  Refinement_Job& caller = job::Current();
  caller.Status.Run_In_Place = true;
  const std::vector<const Refinement_Job*> seen = jobs_of_two_prompted_runs(caller);
  EXPECT_EQ(job::Current_Job, &caller);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], &caller);
  EXPECT_NE(seen[1], &caller);
  EXPECT_FALSE(caller.Status.Run_In_Place);
  EXPECT_GT(caller.Arrays.Y.size(), 0u);
}

// What the second job of a series finds when it starts: the session the series set up and
// the settings that the reset leaves, but nothing else of the first job.
TEST(RefinementJob, TheSecondJobOfASeriesStartsFromTheCarriedSettingsOnly) {
  if (!write_series(2)) GTEST_SKIP() << "the example control files are absent";
  struct Start {
    int seq_mode, message_unit, processed;
    std::string data_name;
    bool write_calc;
    double anneal;           // search setting that the reset leaves
    int ang;                 // third value of a phase line, left by the reset
    std::size_t points;      // dynamic arrays: allocated by the first job
    int max_point;           // dimensions
    int current_cycle;       // cycle state
    std::string bank_binning;  // data-reader state
  };
  std::vector<Start> starts;
  Refinement_Job& caller = job::Current();
  testing::Captured_Console console;
  auto keep = caller.Status.Message_Output;
  caller.Status.Message_Output = [&](job::Refinement_Job&, const std::string& line) {
    auto& J = job::Current();
    if (line.find("Reading control file") != std::string::npos) {
      starts.push_back({J.Status.Seq_Mode, J.Status.Message_Unit, J.Status.Processed_Count,
                        fixfmt::trimmed(J.Status.File_Names(1)), J.Status.Write_Calc_Files, J.Control.Anneal,
                        J.Control.Phase_Flags(2).Ang, J.Arrays.Y.size(), J.Run_Dimensions.MaxPOINT,
                        J.Cycle.Cycle_Number, J.Files.GSAS_BINTYP});
      // Marks left by the first job: settings that a series carries and a field it must not.
      if (starts.size() == 1) {
        J.Control.Anneal = 0.85;
        J.Control.Phase_Flags(2).Ang = 3;
        J.Files.GSAS_BINTYP = "MARK";
      }
    }
    keep(J, line);
  };
  EXPECT_EQ(Main_Console({"seq", "ser", "d.sim", "1", "2", "nnnnyn"}), 0);
  ASSERT_EQ(starts.size(), 2u);
  const Start& first = starts[0];
  const Start& second = starts[1];
  EXPECT_GT(caller.Arrays.Y.size(), 0u);
  // Carried: the series' session and the settings that the reset leaves.
  EXPECT_EQ(second.seq_mode, 1);
  EXPECT_EQ(second.message_unit, Log_Unit);
  EXPECT_EQ(second.processed, 1);
  EXPECT_EQ(first.data_name, "d1");
  EXPECT_EQ(second.data_name, "d2");
  EXPECT_TRUE(second.write_calc);
  EXPECT_EQ(second.anneal, 0.85);
  EXPECT_EQ(second.ang, 3);
  // Not carried: the second job starts from the declared values, as the first did.
  EXPECT_EQ(second.points, 0u);
  EXPECT_EQ(second.max_point, Standard_Dimensions.MaxPOINT);
  EXPECT_EQ(second.current_cycle, first.current_cycle);
  EXPECT_EQ(second.bank_binning, first.bank_binning);
}

// Examples whose structures use what the structure-factor routines keep between calls (the
// moments prepared for magnetic phases, the nuclear phase tables, rigid groups, symmetry modes,
// modulated phases reduced to their fractional part). Each runs twice, each time in a job of
// its own: the second run finds a job of the same shape (same phases, same cycles) before it,
// which is kept alive, and must give the files of the first.
TEST(RefinementJob, ASecondJobOfTheSameShapeGivesTheFilesOfTheFirst) {
  struct Case {
    const char* folder;
    std::vector<const char*> files;
    std::vector<std::string> before;  // a run that makes the input of the case
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"mno_magnetic", {"mnosim.pcr", "mnofit_spherical.pcr"}, {"mnosim"}, {"mnofit_spherical", "mnosim.sim"}},
      {"mno_magnetic", {"mnosim.pcr", "mnofit_complex.pcr"}, {"mnosim"}, {"mnofit_complex", "mnosim.sim"}},
      {"pbso4_rigid", {"pbso4r.pcr", "PBSO4.CWN"}, {}, {"pbso4r", "PBSO4.CWN"}},
      {"symmetry_modes", {"batio3sim.pcr", "batio3fit.pcr"}, {"batio3sim"}, {"batio3fit", "batio3sim.sim"}},
      {"modulated_chain", {"chainsim.pcr", "chainfit.pcr"}, {"chainsim"}, {"chainfit", "chainsim.sim"}},
  };
  const char* exts[] = {".out", ".sum", ".prf", ".sim"};
  for (const Case& c : cases) {
    // The control files as shipped before each run (a fit writes its refined values back).
    const auto copy_files = [&c] {
      bool present = true;
      for (const char* f : c.files) present = copy_example(c.folder, f) && present;
      return present;
    };
    if (!copy_files()) {
      ADD_FAILURE() << c.folder << ": the example files are absent";
      continue;
    }
    if (!c.before.empty()) {
      auto maker = std::make_unique<Refinement_Job>();
      run_in(*maker, c.before, c.before.front());
      use_kept_draw(c.before.front());
    }
    auto first = std::make_unique<Refinement_Job>();
    const std::vector<std::string> files = run_in(*first, c.args, c.args.front());
    ASSERT_NE(files[0], "(no file)") << c.folder;
    const auto atoms = first->Control.Atom_Params.Value;
    const auto phases = first->Control.Phase_Pattern_Params.Value;
    copy_files();
    auto second = std::make_unique<Refinement_Job>();
    const std::vector<std::string> again = run_in(*second, c.args, c.args.front());
    for (int f = 0; f < 4; ++f) EXPECT_TRUE(again[f] == files[f]) << c.args.front() << exts[f];
    EXPECT_TRUE(first->Control.Atom_Params.Value == atoms) << c.folder;
    EXPECT_TRUE(first->Control.Phase_Pattern_Params.Value == phases) << c.folder;
  }
}

}  // namespace
}  // namespace tavrel
