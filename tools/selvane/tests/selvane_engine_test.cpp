// Selection runs on reflection lists generated here from known groups, whose absences are the
// reflection conditions of International Tables written out by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "selvane_engine.h"

namespace {

namespace fs = std::filesystem;
using Cond = std::function<bool(int, int, int)>;  // true when (h, k, l) is forbidden

// The program's state the tests run on.
Selvane::Selvane_State Program;

// Points the program's three message outlets at vectors for as long as it lives. The hooks capture
// this and Program.Messages is one shared object, so a Recorder must stay where it was built, and
// of two alive at once the later one gets the messages.
struct Recorder {
  std::vector<std::string> errors, stops, info;
  Recorder() {
    Program.Messages.error_box = [this](const std::string& m) { errors.push_back(m); };
    Program.Messages.stop_box = [this](const std::string& m) { stops.push_back(m); };
    Program.Messages.info_line = [this](const std::string& m, int) { info.push_back(m); };
  }
  // Clears the hooks because they would point at a dead object after this. It clears them whoever
  // set them, so hooks a test installs on top of a Recorder go as well.
  ~Recorder() { Program.Messages = {}; }
};

// Gives each test a working folder of its own, so tests name their files relatively, and fresh
// settings for the job "job" on the reflections "refl". Program itself is shared: Last_Listed is
// not reset here and holds the result of an earlier run until a new one replaces it.
class SelvaneRun : public ::testing::Test {
 protected:
  fs::path dir, old;
  void SetUp() override {
    old = fs::current_path();
    // The process number and the test name keep tests that run side by side in separate processes
    // out of each other's folder.
    dir = fs::temp_directory_path() / ("selvane_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    fs::current_path(dir);
    Program.Settings = {};
    Program.Settings.code = "job";
    Program.Settings.reflection_file = "refl";
  }
  void TearDown() override {
    // The old folder is restored first, so that the process does not stand in the folder being
    // deleted.
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // Replaces an existing file of that name; the stream closes at the end of the statement, so a
  // run started next reads the whole text.
  static void write(const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
  }
  // SHELX list of every hkl in -3..3 (000 left out): strong when allowed, weak when forbidden.
  static int shelx(const std::string& name, const Cond& absent, double weak = 0.5) {
    std::ofstream out(name);
    int nabs = 0;
    char b[64];
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l) {
          if (!h && !k && !l) continue;
          bool a = absent(h, k, l);
          // A bool adds as 0 or 1, so nabs ends as the number of forbidden reflections written,
          // the figure a group with these conditions must reach.
          nabs += a;
          // Fixed columns: three indices of width 4, then intensity and sigma of width 8. Allowed
          // intensities run from 100 to 109 (h = 3 or -3), which sets the maximum that thresholds
          // are taken from; the default weak value of 0.5 is half its sigma.
          std::snprintf(b, sizeof b, "%4d%4d%4d%8.2f%8.2f\n", h, k, l, a ? weak : 100.0 + h * h, 1.0);
          out << b;
        }
    return nabs;
  }
  // A file that cannot be opened gives an empty vector, just as an empty file does; tests that
  // care about the difference ask fs::exists.
  static std::vector<std::string> lines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  // Looks for s anywhere in a line, so the blanks and digits inside the expected texts are what
  // pins the columns of the report.
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    for (auto& l : v)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SelvaneRun, TrueGroupRanksFirstWithItsAbsencesCounted) {
  // The conditions use x % 2 as a truth value: in C++ -3 % 2 is -1, which is also true, so
  // negative odd indices count as odd. For P21/c this gives 4 reflections 0k0 with k odd and 7 * 4
  // = 28 h0l with l odd, 32 absences in all.
  struct Case { const char* name; char sys; Cond absent; int number; };
  const std::vector<Case> cases = {
      {"P21/c", 'M', [](int h, int k, int l) { return (h == 0 && l == 0 && k % 2) || (k == 0 && l % 2); }, 14},
      {"P21", 'M', [](int h, int k, int l) { return h == 0 && l == 0 && k % 2; }, 4},
      {"C2/c", 'M', [](int h, int k, int l) { return (h + k) % 2 || (k == 0 && (h % 2 || l % 2)); }, 15},
      {"P212121", 'O', [](int h, int k, int l) {
         return (k == 0 && l == 0 && h % 2) || (h == 0 && l == 0 && k % 2) || (h == 0 && k == 0 && l % 2); }, 19},
      {"Pbca", 'O', [](int h, int k, int l) {
         // The screw axes need no terms of their own: 0k0 with k odd already falls under h = 0,
         // and the other two axes follow in the same way.
         return (h == 0 && k % 2) || (k == 0 && l % 2) || (l == 0 && h % 2); }, 61},
      {"Fm-3m", 'C', [](int h, int k, int l) { return (h + k) % 2 || (k + l) % 2; }, 225},
      {"Ia-3d", 'C', [](int h, int k, int l) {
         // The diagonal conditions hold for each choice of signs, so they compare absolute values.
         // Example: 1 -1 0 gives 2 * 1 + 0 = 2, not a multiple of 4, and is forbidden; 1 1 2 gives
         // 4 and is allowed.
         auto a = [](int x) { return x < 0 ? -x : x; };
         return (h + k + l) % 2 || (h == 0 && (k % 2 || l % 2)) || (k == 0 && (h % 2 || l % 2)) ||
                (l == 0 && (h % 2 || k % 2)) || (a(h) == a(k) && (2 * a(h) + l) % 4) ||
                (a(k) == a(l) && (2 * a(k) + h) % 4) || (a(h) == a(l) && (2 * a(h) + k) % 4) ||
                (h == 0 && k == 0 && l % 4) || (k == 0 && l == 0 && h % 4) || (h == 0 && l == 0 && k % 4); }, 230},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so the hooks are set before the run and dropped before the next
    // case.
    Recorder rec;
    int nabs = shelx("refl.hkl", c.absent);
    Program.Settings.crystal_system = c.sys;
    ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
    // Must stop the test when the list is empty, since the first entry is read next.
    ASSERT_FALSE(Program.Last_Listed.empty());
    // The best candidates explain every absence of the list; the true group is among them.
    EXPECT_EQ(Program.Last_Listed[0].absences, nabs);
    // The true group need not stand first, because groups can share their absences: F 2 3 and F m
    // -3 m, for one, have the same reflection conditions. It must only tie with the best.
    bool best = false;
    for (auto& g : Program.Last_Listed)
      if (g.absences == nabs && g.number == c.number) best = true;
    EXPECT_TRUE(best);
    // Every listed group explains no more absences than the list holds, and each number once.
    std::vector<int> seen;
    for (auto& g : Program.Last_Listed) {
      EXPECT_LE(g.absences, nabs);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), g.number), 0) << g.number;
      seen.push_back(g.number);
    }
    auto rep = lines("job.spg");
    EXPECT_TRUE(has(rep, "Absences"));
    // The maximum angle belongs to powder runs; the report of a single-crystal list must not
    // mention it.
    EXPECT_FALSE(has(rep, "Maximum angle"));
    EXPECT_TRUE(has(rep, "Goodness(1: good)"));
  }
}

// The information window gets fixed texts as they stand (the banner at its 75 characters, the
// blank separators, the table header) and lines built from values trimmed; no reflection list.
TEST_F(SelvaneRun, InformationWindowKeepsFixedTextsAndTrimsValueLines) {
  Recorder rec;
  std::vector<int> styles;
  // Takes the place of the Recorder's own hook to keep the style too. Both vectors grow together,
  // so styles[i] belongs to rec.info[i].
  Program.Messages.info_line = [&](const std::string& m, int style) {
    rec.info.push_back(m);
    styles.push_back(style);
  };
  shelx("refl.hkl", [](int h, int k, int l) { return h == 0 && l == 0 && k % 2; });
  ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
  // Stops here if the run said too little, as fixed positions up to 11 are read below.
  ASSERT_GT(rec.info.size(), 20u);
  EXPECT_EQ(rec.info[0], "    ");
  EXPECT_EQ(styles[0], 1);
  // Style 1 marks the opening line and no later one, hence the count from the second entry on.
  EXPECT_EQ(std::count(styles.begin() + 1, styles.end(), 1), 0);
  EXPECT_EQ(rec.info[1].size(), 75u);
  EXPECT_EQ(rec.info[8], "    ");
  EXPECT_EQ(rec.info[9], "   Conditions: ");
  EXPECT_EQ(rec.info[11], "                Crystal System      : Monoclinic");
  EXPECT_TRUE(std::find(rec.info.begin(), rec.info.end(),
                        "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences") !=
              rec.info.end());
  for (const auto& l : rec.info) {
    EXPECT_EQ(l.find("List of read reflections"), std::string::npos);
    // rfind with position 0 tests for a prefix: nine blanks and a 4, as in the table line of group
    // 4. Such a line is built from values and must not end in a blank.
    if (l.rfind("         4", 0) == 0) {
      EXPECT_NE(l.back(), ' ') << l;
    }
  }
}

TEST_F(SelvaneRun, UntickedBoxTestsPrimitiveSettingsButCountsTheWholeRange) {
  Recorder rec;
  // The forbidden reflections are those with h + k odd, the mark of C centring, which a primitive
  // group cannot explain as a whole.
  shelx("refl.hkl", [](int h, int k, int) { return (h + k) % 2 != 0 || (k == 0 && h % 2); });
  Program.Settings.test_centred = false;
  Program.Settings.centred_answer = 'N';
  ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
  // The first letter of the Hermann-Mauguin symbol is the lattice type, so P means that no centred
  // setting got into the list.
  for (auto& g : Program.Last_Listed) EXPECT_EQ(g.hm[0], 'P') << g.hm;
  EXPECT_TRUE(has(lines("job.spg"), "    Number of Space Group tested: 148"));
  // Ticked again: the centred group comes back on top.
  Program.Settings.test_centred = true;
  ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
  ASSERT_FALSE(Program.Last_Listed.empty());
  EXPECT_NE(Program.Last_Listed[0].hm[0], 'P');
}

// The threshold is a percentage of the strongest intensity. A reflection that a group forbids
// rejects the group when it lies above that limit and counts as an absence when it lies below.
TEST_F(SelvaneRun, ThresholdDecidesRejectionAndEqualityNeitherCountsNorRejects) {
  Recorder rec;
  // 0k0 with k odd forbidden by P21 have intensity 50; the maximum is 100 + 9 = 109.
  shelx("refl.hkl", [](int h, int k, int l) { return h == 0 && l == 0 && k % 2; }, 50.0);
  // At 10 % the limit is 10.9, so the intensity of 50 is observed and P21 drops out. At 100 % the
  // limit is 109 and the four reflections 0k0 with k = -3, -1, 1, 3 are absences. The third value
  // puts the limit at 50 itself: P21 stays, with none counted.
  auto& S = Program.Settings;
  struct Case { double threshold; bool p21_listed; int absences; };
  // 50 / 109 = 45.87 %: below it the 0k0 reflections are observed, above they are absences.
  for (Case c : {Case{10.0, false, 0}, Case{100.0, true, 4}, Case{5000.0 / 109.0, true, 0}}) {
    SCOPED_TRACE(c.threshold);
    S.threshold = c.threshold;
    ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
    // Group 4 may rightly be missing, so its presence is noted in the loop and compared with the
    // expectation afterwards.
    bool found = false;
    for (auto& g : Program.Last_Listed)
      if (g.number == 4) {
        found = true;
        EXPECT_EQ(g.absences, c.absences);
      }
    EXPECT_EQ(found, c.p21_listed);
  }
  // Threshold 100 rejects nothing: every monoclinic number 3 to 15 is listed.
  S.threshold = 100.0;
  Selvane::Select_Space_Groups(Program);
  EXPECT_EQ(Program.Last_Listed.size(), 13u);
}

// The first reflection of the file is judged as every other: a weak one is not good.
TEST_F(SelvaneRun, WeakFirstReflectionIsNotGood) {
  Recorder rec;
  write("refl.hkl",
        "   1   0   0    1.00    1.00\n   2   0   0  100.00    1.00\n   0   2   0  100.00    1.00\n"
        "   0   0   2  100.00    1.00\n   1   1   0  100.00    1.00\n   1   0   1  100.00    1.00\n");
  ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
  auto rep = lines("job.spg");
  EXPECT_TRUE(has(rep, "       1   0   0      1.0000      1.0000   0"));
  EXPECT_TRUE(has(rep, " => Number of good reflections  :     5"));
}

// The shipped example (complete simulated P n m a data with a weak, insignificant 0 0 1) gives
// P n m a first, and the same list whatever the order of the file: 0 0 1 first, last, or the
// whole file reversed.
TEST_F(SelvaneRun, ExampleGivesPnmaFirstInAnyOrderOfTheFile) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "selvane_pbso4";
  fs::copy_file(ex / "pbso4.kxf", "pbso4.kxf");
  std::vector<std::string> file = lines((ex / "pbso4_sim.hkl").string());
  // A prefix test on the fixed columns, so that the line is found whatever its intensity.
  const auto weak = std::find_if(file.begin(), file.end(),
                                 [](const std::string& l) { return l.rfind("   0   0   1", 0) == 0; });
  // Must end the test when the line is missing: reading or erasing at end() is undefined.
  ASSERT_NE(weak, file.end());
  // Copied before the erase, which invalidates the iterator.
  const std::string weak_line = *weak;
  file.erase(weak);
  std::vector<std::string> reversed(file.rbegin(), file.rend());
  // The weak line goes into the middle here, so the three orders try it at the start, at the end
  // and between strong reflections.
  reversed.insert(reversed.begin() + static_cast<std::ptrdiff_t>(reversed.size() / 2), weak_line);
  std::vector<std::string> first = file, last = file;
  first.insert(first.begin(), weak_line);
  last.push_back(weak_line);

  std::vector<std::vector<std::string>> lists;
  for (const auto* order : {&first, &last, &reversed}) {
    std::ofstream out("pbso4_sim.hkl");
    for (const auto& l : *order) out << l << "\n";
    // The stream lives until the end of the loop body; without this close its last lines could
    // still sit in the buffer when the run reads the file.
    out.close();
    Recorder rec;
    // Starts each order from default settings, so nothing read in the pass before can carry over.
    Program.Settings = {};
    Program.Settings.argument = "pbso4.kxf";
    Selvane::Read_Selvane_Kxf(Program);
    ASSERT_EQ(Program.Settings.error, 0);
    Program.Settings.code = "job";
    ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
    ASSERT_FALSE(Program.Last_Listed.empty());
    EXPECT_EQ(Program.Last_Listed[0].number, 62);
    EXPECT_EQ(Program.Last_Listed[0].absences, 44);
    std::vector<std::string> listed;
    // Number, Hall symbol and absences together identify an entry, since one number can stand for
    // several settings. The vectors are compared as they are, so the ranking must agree as well as
    // the contents.
    for (const auto& g : Program.Last_Listed)
      listed.push_back(std::to_string(g.number) + " " + g.hall + " " + std::to_string(g.absences));
    lists.push_back(listed);
  }
  EXPECT_EQ(lists[1], lists[0]);
  EXPECT_EQ(lists[2], lists[0]);
}

TEST_F(SelvaneRun, TooFewGoodReflectionsStopsAndTheReportEndsAfterTheList) {
  Recorder rec;
  // Two reflections, of which the second has 1 % of the maximum: a single good one is left, too
  // few to go on.
  write("refl.hkl", "   1   0   0  100.00    1.00\n   2   0   0    1.00    1.00\n");
  EXPECT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Too_Few_Reflections);
  ASSERT_EQ(rec.stops.size(), 1u);
  EXPECT_EQ(rec.stops[0], "Too few GOOD reflections! \r\nHumm..., re-measure your crystal!");
  auto rep = lines("job.spg");
  // The reflection list is written before the good ones are counted out, so it is in the report;
  // the line with their number is not.
  EXPECT_TRUE(has(rep, "       2   0   0      1.0000      1.0000   0"));
  EXPECT_FALSE(has(rep, "Number of good reflections"));
}

// A report that is the reflection file read (a link onto it) is refused by name and the
// reflections stay as they were.
TEST_F(SelvaneRun, AReportThatIsTheReflectionFileIsRefused) {
  Recorder rec;
  shelx("refl.hkl", [](int, int, int) { return false; });
  // Taken before the run, because the link would lead anything written to job.spg into this very
  // file.
  const std::vector<std::string> before = lines("refl.hkl");
  fs::create_symlink("refl.hkl", "job.spg");
  Selvane::Select_Space_Groups(Program);
  ASSERT_FALSE(rec.errors.empty());
  EXPECT_EQ(rec.errors[0], " => Error writing file: job.spg (it is the file refl.hkl read in this run)");
  EXPECT_EQ(lines("refl.hkl"), before);
  // Removes the link itself and not the file it leads to.
  fs::remove("job.spg");
}

// The report is written as the run goes: when the summary reaches the information window, the
// file already holds the conditions, the reflections and the summary; an older report of the
// code is replaced.
TEST_F(SelvaneRun, ReportIsWrittenAsTheRunGoes) {
  Recorder rec;
  write("job.spg", "an older report\n");
  shelx("refl.hkl", [](int, int, int) { return false; });
  std::vector<std::string> seen;
  // Reads the report from inside the run, at the moment the summary heading is announced. A second
  // stream sees just what has been flushed to disk by then.
  Program.Messages.info_line = [&](const std::string& m, int) {
    if (m.rfind(" => LIST OF POSSIBLE SPACE GROUPS", 0) == 0) seen = lines("job.spg");
  };
  EXPECT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
  EXPECT_TRUE(has(seen, " => List of read reflections:"));
  EXPECT_TRUE(has(seen, " => LIST OF POSSIBLE SPACE GROUPS"));
  // The table of groups comes after that heading, so its header must be missing here and present
  // once the run is done.
  EXPECT_FALSE(has(seen, "Hermann-Mauguin"));
  const auto rep = lines("job.spg");
  EXPECT_TRUE(has(rep, "Hermann-Mauguin"));
  EXPECT_FALSE(has(rep, "an older report"));
}

TEST_F(SelvaneRun, MissingReflectionFileWritesNoReport) {
  Recorder rec;
  EXPECT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Missing_File);
  // The setting is "refl": the run adds .hkl to a name without extension, and the message gives
  // the full name.
  EXPECT_EQ(rec.errors, std::vector<std::string>{"Sorry, not found the reflection file refl.hkl"});
  EXPECT_FALSE(fs::exists("job.spg"));
}

// A powder list is ranked by the positions of its cell: without a CELL that closes a cell the run
// is refused, saying so, and no report is written.
TEST_F(SelvaneRun, PowderRankingWithoutACellIsRefused) {
  // An all-zero cell stands for a missing CELL; the other has five usable values and a zero third
  // edge, which encloses no volume.
  for (const std::array<double, 6> cell : {std::array<double, 6>{}, std::array<double, 6>{5, 5, 0, 90, 90, 90}}) {
    Recorder rec;
    auto& S = Program.Settings;
    S.powder = true;
    S.reflection_file = "pow.int";
    S.wavelength = 1.5406;
    S.cell = cell;
    // A heading, the number of reflections, then one line for each: the indices, an integer,
    // intensity, sigma, two-theta and peak width. Eight reflections and a wavelength are enough
    // for a run, so the cell is the one thing left to refuse.
    write("pow.int", "Pattern Lambda: 1.5406\n8\n1 0 0 1 100. 1. 10. 0.1\n1 1 0 1 100. 1. 15.0 0.1\n1 1 1 1 100. 1. 20. 0.1\n"
                     "2 0 0 1 100. 1. 25. 0.1\n2 1 0 1 100. 1. 30. 0.1\n2 1 1 1 100. 1. 35. 0.1\n2 2 0 1 100. 1. 38. 0.1\n"
                     "2 2 1 1 100. 1. 39. 0.1\n");
    EXPECT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Bad_Cell) << cell[0];
    EXPECT_EQ(rec.errors, std::vector<std::string>{"A powder run needs the cell parameters (CELL) of a cell!"});
    EXPECT_FALSE(fs::exists("job.spg"));
  }
}

// A powder list's first reflection is good and counted whatever its neighbour; the second is
// good only when it stands clear of both of its own.
TEST_F(SelvaneRun, PowderFirstReflectionIsGoodWhateverItsNeighbour) {
  // At 10.05 the second peak is 0.05 from the first, half a peak width, and is not good; at 15.00
  // it has 5 degrees to either side and is.
  for (const auto& [second, good] : std::vector<std::pair<std::string, int>>{{"10.05", 0}, {"15.00", 1}}) {
    SCOPED_TRACE(second);
    Recorder rec;
    auto& S = Program.Settings;
    S.powder = true;
    S.reflection_file = "pow.int";
    S.wavelength = 1.5406;
    S.cell = {5.0, 5.0, 5.0, 90.0, 90.0, 90.0};  // the ranking needs a cell
    write("pow.int", "Pattern Lambda: 1.5406\n8\n1 0 0 1 100. 1. 10. 0.1\n1 1 0 1 100. 1. " + second +
                         " 0.1\n1 1 1 1 100. 1. 20. 0.1\n2 0 0 1 100. 1. 25. 0.1\n2 1 0 1 100. 1. 30. 0.1\n"
                         "2 1 1 1 100. 1. 35. 0.1\n2 2 0 1 100. 1. 38. 0.1\n2 2 1 1 100. 1. 39. 0.1\n");
    Selvane::Select_Space_Groups(Program);
    const auto rep = lines("job.spg");
    EXPECT_TRUE(has(rep, "       1   0   0    100.0000      1.0000     10.0000      0.1000   1"));
    // The report shows four decimals, so "10.05" appears as "10.0500"; the digit at the end is the
    // mark for good.
    EXPECT_TRUE(has(rep, "       1   1   0    100.0000      1.0000     " + second + "00      0.1000   " +
                             std::to_string(good)));
    // Six reflections are good in both passes; the second one makes it seven when it stands clear.
    EXPECT_TRUE(has(rep, " => Number of good reflections  :     " + std::to_string(6 + good)));
  }
}

TEST_F(SelvaneRun, PowderListStopsAtTheAngleLimit) {
  Recorder rec;
  auto& S = Program.Settings;
  S.powder = true;
  S.reflection_file = "pow.int";
  S.max_angle = 20.0;
  S.wavelength = 1.5406;
  // The limit of 20 falls between the second peak at 15 and the third at 30. The strong third one
  // is beyond it, and the reading stops there although the file announces five.
  write("pow.int", "Pattern Lambda: 1.5406\n5\n1 0 0 1 10. 1. 10. 0.1\n1 1 0 1 20. 1. 15. 0.1\n"
                   "1 1 1 1 999. 1. 30. 0.1\n2 0 0 1 5. 1. 35. 0.1\n2 1 0 1 5. 1. 40. 0.1\n");
  EXPECT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Too_Few_Reflections);
  ASSERT_EQ(rec.stops.size(), 1u);
  // A powder run words this stop differently from a single-crystal run and names the separation
  // factor in force, here the default of 1.5.
  EXPECT_EQ(rec.stops[0], "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW=   1.5000");
  auto rep = lines("job.spg");
  EXPECT_TRUE(has(rep, "       1   0   0     10.0000"));
  EXPECT_FALSE(has(rep, "       1   1   0"));
  EXPECT_TRUE(has(rep, "                Maximum angle       :  20.0000"));
  // Without a wavelength the run is refused before anything is read or written.
  fs::remove("job.spg");
  S.wavelength = 0.0;
  // One Recorder serves the three runs of this test, so earlier messages are dropped before each
  // new expectation.
  rec.errors.clear();
  EXPECT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::No_Wavelength);
  EXPECT_EQ(rec.errors.size(), 1u);
  EXPECT_FALSE(fs::exists("job.spg"));
  // Put back so that the next run gets past the wavelength check and reaches the count.
  S.wavelength = 1.5406;
  // A count below 5: error box and an empty report.
  write("pow.int", "Pattern\n4\n");
  rec.errors.clear();
  EXPECT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Bad_Count);
  EXPECT_EQ(rec.errors, std::vector<std::string>{"The number of reflections read  4 is too low!"});
  EXPECT_TRUE(lines("job.spg").empty());
}

TEST_F(SelvaneRun, SelectionFileKeywords) {
  // text is the selection file, sys, cent and centred the settings expected after reading it, and
  // stop the message expected, "" for none. Lower-case letters come out as capitals, and a CENT
  // answer of X as 'Y'. The two refused files leave centred_answer at a small 'y', where an
  // accepted one gives 'Y' or 'N'.
  struct Case { const char* text; char sys, cent; bool centred; const char* stop; };
  const std::vector<Case> cases = {
      {"SYST t\nCENT n\n", 'T', 'N', false, ""},
      {"SYST O\nCENT X\n", 'O', 'Y', true, ""},
      {"TITLE a job\n", 'M', 'Y', true, ""},
      {"SYST\n", ' ', 'y', true, "Crystallographic system was undefined!"},
      {"SYST Z\n", 'Z', 'y', true, "Illegal crystal system: Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Recorder rec;
    Program.Settings = {};
    // Set by hand so that the file without SYST shows the system being kept, and the bare SYST
    // shows it being blanked.
    Program.Settings.crystal_system = 'M';
    write("sel.kxf", c.text);
    Program.Settings.argument = "sel.kxf";
    Selvane::Read_Selvane_Kxf(Program);
    const auto& S = Program.Settings;
    EXPECT_EQ(S.crystal_system, c.sys);
    EXPECT_EQ(S.centred_answer, c.cent);
    EXPECT_EQ(S.test_centred, c.centred);
    // *c.stop is the first character of the text, zero for "", so an error is expected exactly
    // where a message is.
    EXPECT_EQ(S.error, *c.stop ? 1 : 0);
    EXPECT_EQ(rec.stops, *c.stop ? std::vector<std::string>{c.stop} : std::vector<std::string>{});
  }
  // Has to come after the loop: each Recorder in there clears the hooks when it ends, and would
  // have cut this one off.
  Recorder rec;
  Program.Settings = {};
  // The blanks before the title are dropped, the folder is taken off the file name, and a keyword
  // in small letters is understood.
  write("sel.kxf", "TITL  My job\nFILE data/x.hkl\nthre 5.5\nCELL 5 6 7 90 100 90\nPOWD\nHKL_ 1\n");
  Program.Settings.argument = "sel.kxf";
  Selvane::Read_Selvane_Kxf(Program);
  const auto& S = Program.Settings;
  EXPECT_EQ(S.title, "My job");
  EXPECT_EQ(S.reflection_file, "x.hkl");
  EXPECT_DOUBLE_EQ(S.threshold, 5.5);
  EXPECT_DOUBLE_EQ(S.cell[4], 100.0);
  EXPECT_TRUE(S.powder);
  EXPECT_EQ(S.format, 1);
  Program.Settings.argument = "none.kxf";
  Selvane::Read_Selvane_Kxf(Program);
  EXPECT_EQ(rec.errors, std::vector<std::string>{"Error opening the file: none.kxf"});
  EXPECT_EQ(Program.Settings.error, 1);
}

TEST_F(SelvaneRun, FreeAndCifFormsReadTheSameList) {
  Recorder rec;
  // Free form takes commas or blanks between values, and a reflection may run over into the next
  // line, as 2 0 0 does.
  write("free.hkl", "1,0,0 10 1\n2 0 0\n 20 1\n");
  write("l.cif", "data_x\nloop_\n_refln_index_h\n_refln_F_squared_sigma\n_refln_other\n"
                 "   1    0    0     1000      100\n   2    0    0     2000      100\n"
                 "   0    0    0        0        0\n   3    0    0     3000      100\n");
  // Used for both readings, so the second must replace the count and maximum of the first and not
  // add to them.
  Selvane::Reflection_List L;
  Program.Settings.format = 1;
  ASSERT_TRUE(Selvane::Read_Reflections(Program, "free.hkl", L));
  EXPECT_EQ(L.count, 2);
  EXPECT_DOUBLE_EQ(L.intensity[1], 20.0);
  EXPECT_EQ(L.capacity, 100);
  Program.Settings.format = 2;
  ASSERT_TRUE(Selvane::Read_Reflections(Program, "l.cif", L));
  EXPECT_EQ(L.count, 2);  // the 0 0 0 line ends the list and is not kept
  // CIF intensities come out divided by 100: 2000 in the file is 20 here. Were the 3 0 0 behind
  // the end mark read, the maximum would be 30.
  EXPECT_DOUBLE_EQ(L.intensity[1], 20.0);
  EXPECT_DOUBLE_EQ(L.max_intensity, 20.0);
}

// The merit of a group is the number of distinct positions the cell allows divided by the number
// the group allows. Here the limits leave N = h^2+k^2+l^2 up to 15: 13 values for any hkl (7 and
// 15 are no sum of three squares) and 7 even ones for body centring, so 13 / 7 = 1.857 is
// expected.
TEST_F(SelvaneRun, PowderRankingByDistinctPositions) {
  Recorder rec;
  auto& S = Program.Settings;
  const double a = 4.0, lambda = 1.5406, tmax = 100.0;
  S.powder = true;
  S.crystal_system = 'C';
  S.reflection_file = "bcc.int";
  S.max_angle = tmax;
  S.dfwhm = 1.5;
  S.wavelength = lambda;
  S.cell = {a, a, a, 90, 90, 90};
  // The largest sin(theta)/lambda in range: sin 50 degrees / 1.5406 = 0.497. With sqrt(N) / 8 for
  // this cell, N ends at 15.
  const double smax = std::sin(tmax / 2 * M_PI / 180) / lambda;
  // Distinct h^2+k^2+l^2 in 0.01 <= sqrt(N)/(2a) <= smax, for all hkl and for h+k+l even.
  auto positions = [&](bool body_centred) {
    std::vector<int> ns;
    for (int n = 1; n < 400; ++n) {
      double st = std::sqrt(double(n)) / (2 * a);
      if (st < 0.01 || st > smax) continue;
      bool found = false;
      for (int h = 0; h * h <= n && !found; ++h)
        for (int k = 0; h * h + k * k <= n && !found; ++k) {
          // l is the rounded root of what h and k leave over; the test l * l == l2 then throws out
          // remainders that are no square.
          int l2 = n - h * h - k * k, l = int(std::lround(std::sqrt(double(l2))));
          if (l * l == l2 && (!body_centred || (h + k + l) % 2 == 0)) found = true;
        }
      if (found) ns.push_back(n);
    }
    return ns;
  };
  auto bcc = positions(true);
  const double merit_i = double(positions(false).size()) / double(bcc.size());
  {
    // The enclosing block closes the stream before the run reads the file.
    std::ofstream out("bcc.int");
    out << "Pattern Lambda: 1.5406\n" << bcc.size() << "\n";
    for (int n : bcc) {
      int hkl[3] = {0, 0, 0};
      bool done = false;
      for (int h = 0; h * h <= n && !done; ++h)
        for (int k = 0; h * h + k * k <= n && !done; ++k) {
          int l2 = n - h * h - k * k, l = int(std::lround(std::sqrt(double(l2))));
          // Keeps the first indices that give n with an even sum; done ends both loops, so each
          // position is written once.
          if (l * l == l2 && (h + k + l) % 2 == 0) hkl[0] = h, hkl[1] = k, hkl[2] = l, done = true;
        }
      // Bragg's law solved for two-theta in degrees: N = 2 gives sin(theta) = 0.272 and a position
      // near 31.6.
      double tt = 2 * std::asin(std::sqrt(double(n)) / (2 * a) * lambda) * 180 / M_PI;
      out << hkl[0] << ' ' << hkl[1] << ' ' << hkl[2] << " 1 100. 1. " << tt << " 0.05\n";
    }
  }
  ASSERT_EQ(Selvane::Select_Space_Groups(Program), Selvane::Run_Outcome::Done);
  ASSERT_FALSE(Program.Last_Listed.empty());
  bool found = false;
  for (auto& g : Program.Last_Listed)
    if (g.number == 229) {
      found = true;
      EXPECT_NEAR(g.merit, merit_i, 1e-9);
    }
  EXPECT_TRUE(found);
  EXPECT_GE(Program.Last_Listed.front().merit, merit_i - 1e-9);
  // The list ends with groups that forbid no position in range: 13 / 13 = 1.
  EXPECT_NEAR(Program.Last_Listed.back().merit, 1.0, 1e-9);
  for (size_t i = 1; i < Program.Last_Listed.size(); ++i)
    EXPECT_GE(Program.Last_Listed[i - 1].merit, Program.Last_Listed[i].merit - 1e-12);
  auto rep = lines("job.spg");
  EXPECT_TRUE(has(rep, "Hall Symbol         Merit "));
  EXPECT_TRUE(has(rep, "  Good?"));
}

TEST(SelvaneCif, ItemValueFromTheStartOfTheOpenFile) {
  const struct {
    const char* text;
    const char* value;
    bool found;
  } cases[] = {{"_symmetry_cell_setting   orthorhombic\n", "orthorhombic", true},
               {"_symmetry_cell_setting 'monoclinic'\n", "monoclinic", true},
               {"_symmetry_cell_setting ?\n", "", false},
               {"_symmetry_cell_setting\n", "", false},
               {"data_x\n_cell_length_a 5\n", "", false},
               // Line by line: the first line that begins with the name gives its value, a
               // value on the next line is not seen, and only single quotes are removed.
               {"# _symmetry_cell_setting cubic\n_symmetry_cell_setting\n  tetragonal\n", "", false},
               {"  _symmetry_cell_setting  hexagonal \n_symmetry_cell_setting cubic\n", "hexagonal", true},
               {"_symmetry_cell_setting \"cubic\"\n", "\"cubic\"", true}};
  for (const auto& c : cases) {
    std::istringstream in(std::string("data_x\n") + c.text);
    std::string line;
    // This leaves the stream with its end and fail flags set, so the lookup has to clear them
    // before it can go back to the top.
    while (std::getline(in, line)) {}  // read to the end first: the lookup starts again at the top
    // Neither start value can pass for a result: value must be emptied when nothing is found, and
    // found starts as the opposite of what is expected.
    std::string value = "old";
    bool found = !c.found;
    Selvane::Read_CIF_Item_Value(in, "_symmetry_cell_setting", value, found);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(found, c.found) << c.text;
  }
}

TEST(SelvaneCif, WavelengthFromItsLineOrTheFirstRowOfItsLoop) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {{"_diffrn_radiation_wavelength   0.71073\n", "0.71073"},
               {"_diffrn_radiation_wavelength ?\n", ""},
               {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n 0.71073 1\n", "0.71073"},
               {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n", ""},
               {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_type\n0.71 x\n", ""},
               // The identifier first: its line is the first that begins with the name.
               {"loop_\n_diffrn_radiation_wavelength_id\n_diffrn_radiation_wavelength\n1 0.71073\n", "_id"},
               {"_cell_length_a 5\n", ""}};
  for (const auto& c : cases) {
    std::istringstream in(std::string("data_x\n") + c.text);
    std::string value = "old";
    // The mode is accepted in either case. The second call gets the stream as the first left it,
    // so the lookup must start again from the top by itself.
    for (const char* mode : {"wave", "WAVE"}) {
      Selvane::Read_CIF_Header_Items(in, mode, value);
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(SelvaneCif, ReflectionItemsLeaveTheFileAtTheFirstDataLine) {
  const struct {
    const char* text;
    bool cosines;
    const char* next;  // the next line read, "" at the end of the file
  } cases[] = {
      {"loop_\n_refln_index_h\n_refln_F_squared_sigma\n_refln_x\n   1   0   0\n", false, "   1   0   0"},
      {"loop_\n_refln_F_squared_sigma\n_refln_nonius_diffracted_cos_cstar\n   2   0   0\n", true, "   2   0   0"},
      {"loop_\n_refln_F_squared_sigma\n_refln_nonius_diffracted_cos_cstar_x\n   3   0   0\n", false, "   3   0   0"},
      {"loop_\n_refln_index_h\n   1   0   0\n", false, ""}};
  for (const auto& c : cases) {
    std::istringstream in(std::string("data_x\n") + c.text);
    std::string line;
    std::getline(in, line);
    // Starts as the opposite of the expected answer, so the call has to set it both ways. The
    // exact cosine item counts; the same name with _x behind it does not.
    bool cosines = !c.cosines;
    Selvane::Read_CIF_Reflection_Items(in, cosines);
    EXPECT_EQ(cosines, c.cosines) << c.text;
    // Needed for the last case: getline on a stream already at its end leaves the string
    // untouched, and the old "data_x" would be compared.
    line.clear();
    std::getline(in, line);
    EXPECT_EQ(line, c.next) << c.text;
  }
}

}  // namespace
