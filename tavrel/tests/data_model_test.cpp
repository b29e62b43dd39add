/*
 * Checks the parts of the refinement job that other code builds on: the console message forms, the
 * profile-function numbers, the reading of tavrel.dim and the allocation of the global arrays.
 * Apart from the block test and the profile numbers, the tests set fields of the job that
 * job::Current() returns, call a service on it, then read back the job's fields or the lines a
 * Captured_Console collected. Dimensions and pattern count must be set before the arrays are
 * allocated, because shapes and byte totals follow from them. Impossible sizes end in a
 * Program_Stop exception, which the tests catch instead of ending the process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "test_support.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::Scratch_Folder;
using testing::write_file;

// ---- Message service ----

TEST(MessageService, LeadAndMarkRules) {
  // Blank text gives a bare two-blank line. Unmarked text gets the four-character lead " => " in
  // front of its own leading blanks, so "  x" becomes " =>   x". Text that already carries an
  // arrow mark keeps its form, and trailing blanks are dropped in both cases.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"", "  "},
      {" ", "  "},
      {"  x", " =>   x"},
      {"=> already marked   ", "=> already marked"},
      {" ==> Section", " ==> Section"},
      {" END ", " =>  END"},
      {"Reading", " => Reading"},
  };
  for (const auto& c : cases) EXPECT_EQ(Message_Line(job::Current(), c.text), c.line) << '"' << c.text << '"';
}

TEST(MessageService, NumberForms) {
  // The last argument picks the numbers shown: 1 the integer, 2 the real, 3 both, and 9 neither.
  // The lead here is three characters, " =>" or three blanks for text already marked, with no
  // blank added after it. The integer fills eight columns, so 12 follows "CYCLE:" after six
  // blanks, and reals show four decimals.
  Captured_Console con;
  Write_Message_Num(job::Current(), " ===================>>> CYCLE:", 12, 0.0, 1);
  Write_Message_Num(job::Current(), "Value", 0, 1234.5, 2);
  Write_Message_Num(job::Current(), "Both", 3, -0.25, 3);
  Write_Message_Num(job::Current(), "None", 3, 1.0, 9);
  ASSERT_EQ(con.lines.size(), 4u);
  EXPECT_EQ(con.lines[0], "    ===================>>> CYCLE:      12");
  EXPECT_EQ(con.lines[1], " =>Value       1234.5000");
  EXPECT_EQ(con.lines[2], " =>Both       3and          -0.2500");
  EXPECT_EQ(con.lines[3], " =>None");
}

TEST(MessageService, StopThrowsWithTextAndStatusWithoutWriting) {
  // The console counts separate raising a stop from reporting it. The call with false writes its
  // line and returns; the two calls with true write nothing and throw. The second line comes from
  // Report_Program_Stop, which also returns the exit status. Had the throwing calls written too,
  // the " END " text and the file error would raise the count above two.
  Captured_Console con;
  Write_Message_Stop(job::Current(), "Not a stop", false);
  ASSERT_EQ(con.lines.size(), 1u);
  try {
    Write_Message_Stop(job::Current(), " END ", true, Exit_Normal);
    FAIL() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " END ");
    EXPECT_EQ(s.Exit_Status, 0);
    EXPECT_EQ(Report_Program_Stop(job::Current(), s), 0);
  }
  // No status is passed here, so this checks that the default counts as a failure for the process.
  try {
    Write_Message_Stop(job::Current(), "=> Error opening file: abc.pcr Unit: 1", true);
    FAIL() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_NE(s.Exit_Status, 0);
  }
  ASSERT_EQ(con.lines.size(), 2u);
  EXPECT_EQ(con.lines[1], " =>  END");
}

// ---- Profile functions ----

// The additional shape line (Shp1, Shp2) of a phase's profile block belongs to the tripled
// pseudo-Voigt and to every profile function above the TCH pseudo-Voigt; the reader and the
// writer of control files both ask this.
TEST(ProfileFunctions, AdditionalShapeLineByProfileFunction) {
  // The rule is not a plain threshold: 4 has the shape line although it lies below 7, which has
  // none. The false entries around 4 and at 7 catch a test written as "4 and above" or "7 and
  // above".
  const struct {
    int npr;
    bool shape_line;
  } cases[] = {{0, false}, {3, false}, {Npr_Tripled_PV, true}, {Npr_Pseudo_Voigt, false},
               {Npr_Pearson_VII, false}, {Npr_TCH_PV, false}, {Npr_Numerical, true},
               {Npr_TOF_Exp_PV, true}, {Npr_TOF_Exp_PV_Thermal, true}, {Npr_Split_PV, true},
               {Npr_PV_Axial, true}, {Npr_TOF_Ikeda_Carpenter, true}};
  for (const auto& c : cases) EXPECT_EQ(npr_has_shape_line(c.npr), c.shape_line) << "Npr " << c.npr;
  // The names stand for the numbers of the control file.
  EXPECT_EQ(Npr_Tripled_PV, 4);
  // The table above takes its inputs from these same names, so a renumbered constant could still
  // pass there. Comparing with literals ties the names to the numbers.
  EXPECT_EQ(Npr_TCH_PV, 7);
  EXPECT_EQ(Npr_TOF_Ikeda_Carpenter, 13);
  EXPECT_EQ(Jbt_Crystal_Structure, 0);
  EXPECT_EQ(Jbt_Matching_Variable_Scale, 3);
  EXPECT_EQ(Jbt_Crystal_Magnetic, 10);
  EXPECT_EQ(Jbt_Modulated, 15);
}

// ---- Dimension file ----

struct Dim_Case {
  // Serves as the scratch folder's suffix and as the generated test's name, so it must be unique
  // among the cases and hold only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  const char* file;  // nullptr: no file
  // Filled by position: MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL, the same order as the lines of the
  // file.
  Run_Dimensions_Type expected;
  int warnings;  // warning lines written
};

class DimensionFile : public ::testing::TestWithParam<Dim_Case> {};

TEST_P(DimensionFile, ValuesAndWarnings) {
  auto& J = job::Current();
  const Dim_Case& c = GetParam();
  Scratch_Folder dir(std::string("dim_") + c.name);
  // A TAVREL folder set in the developer's environment could supply a dimension file of its own,
  // and the case without a file would then not see the standard values.
  unsetenv("TAVREL");
  if (c.file) write_file("tavrel.dim", c.file);
  Captured_Console con;
  // Starting from ones shows that the reader sets every dimension itself: with no file, 1 must
  // turn into 70000, 20000, 500 and 2024.
  J.Run_Dimensions = {1, 1, 1, 1};
  Read_Dimension_File(J);
  EXPECT_EQ(J.Run_Dimensions.MaxPOINT, c.expected.MaxPOINT);
  EXPECT_EQ(J.Run_Dimensions.MaxREFLX, c.expected.MaxREFLX);
  EXPECT_EQ(J.Run_Dimensions.MaxPARAM, c.expected.MaxPARAM);
  EXPECT_EQ(J.Run_Dimensions.MaxOVERL, c.expected.MaxOVERL);
  // One counted warning takes two console lines, so "bad_and_short" with its 4 warnings expects 8
  // lines.
  EXPECT_EQ(static_cast<int>(con.lines.size()), 2 * c.warnings);
}

// Lines count by position and a rejected line still uses up its place. In "no_bang" the first line
// lacks its "!", so MaxPOINT falls back to 70000 with one warning while the next three lines give
// 1000, 10 and 7. In "bad_and_short" the unreadable 1x0, the zero and the two absent lines make
// four warnings and leave four standard values.
INSTANTIATE_TEST_SUITE_P(
    Cases, DimensionFile,
    ::testing::Values(
        Dim_Case{"none", nullptr, {70000, 20000, 500, 2024}, 0},
        Dim_Case{"launcher",
                 "MaxPOINT  = 50000     ! Maximum number of data points per pattern\n"
                 "MaxREFLX  = 20000     ! Maximum number of reflections\n"
                 "MaxPARAM  =   300     ! Maximum number of free parameters\n"
                 "MaxOVERL  =  2000     ! Maximum number of reflections contributing\n"
                 "Window = 3 ! ignored\n",
                 {50000, 20000, 300, 2000},
                 0},
        // The "!" is required; the name before "=" plays no part.
        Dim_Case{"no_bang", "MaxPOINT = 90000\nX = 1000 !\nY= 10!\nZ =7!\n", {70000, 1000, 10, 7}, 1},
        Dim_Case{"bad_and_short", "A = 1x0 ! c\nB = 0 ! zero\n", {70000, 20000, 500, 2024}, 4},
        // Free format: the first item is the value, what follows it is not read.
        Dim_Case{"free_format", "a = 50000 points !\nb = 20000, 5 !\nc=300/ !\nd = +2000 !\n", {50000, 20000, 300, 2000}, 0},
        // The value stands between the first "=" and the first "!": a "!" before the "=" leaves none.
        Dim_Case{"bang_first", "MaxPOINT ! = 900 ! c\nb=1000!\nc=100!\nd=10!\n", {70000, 1000, 100, 10}, 1}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(DimensionFileSearch, CurrentFolderWinsOverTavrelFolder) {
  auto& J = job::Current();
  Scratch_Folder dir("dim_search");
  std::filesystem::create_directory("suite");
  write_file("suite/tavrel.dim", "a=1000!\nb=1000!\nc=100!\nd=10!\n");
  J.Status.OS_Tag = "LIN";
  // The folder is given first without and then with a closing slash; both must lead to
  // suite/tavrel.dim, whose values differ from the standard ones.
  setenv("TAVREL", (dir.path() / "suite").c_str(), 1);  // without a closing separator
  Captured_Console con;
  Read_Dimension_File(J);
  EXPECT_EQ(J.Run_Dimensions.MaxPOINT, 1000);
  setenv("TAVREL", ((dir.path() / "suite").string() + "/").c_str(), 1);
  Read_Dimension_File(J);
  EXPECT_EQ(J.Run_Dimensions.MaxPARAM, 100);
  // Now both places hold a file. The 2000 here against the 1000 in the suite folder tells which
  // one was read.
  write_file("tavrel.dim", "a=2000!\nb=2000!\nc=200!\nd=20!\n");
  Read_Dimension_File(J);
  EXPECT_EQ(J.Run_Dimensions.MaxPOINT, 2000);
  // The environment belongs to the process, not to the job, so a fresh job per test would not
  // clear it for later tests.
  unsetenv("TAVREL");
  EXPECT_TRUE(con.lines.empty());
}

// Dimensions that the arrays cannot be made with stop the reading of the dimension file with a
// message naming it: a limit beyond the 32-bit indices, arrays of more bytes than a process can
// address. A large MaxREFLX is taken: what it cannot index shows with the reflections.
TEST(DimensionLimits, ImpossibleDimensionsStopNamingTheFile) {
  auto& J = job::Current();
  Scratch_Folder dir("dim_limits");
  unsetenv("TAVREL");
  // The limit 1073741823 is 2^30 - 1 and is itself accepted. In the last case both dimensions of
  // 1000000000 pass that check, but MaxPARAM x MaxPARAM doubles take 8.0E+18 bytes and MaxOVERL x
  // MaxPARAM doubles as many again, 1.6E+19 together, beyond 2^63, about 9.22E+18.
  const struct {
    Run_Dimensions_Type dims;
    const char* says;  // nullptr: accepted
  } cases[] = {
      {{70000, 2792567, 500, 2024}, nullptr},
      {{2147483647, 20000, 500, 2024}, "MaxPOINT = 2147483647 is above 1073741823"},
      {{1073741823, 20000, 500, 2024}, nullptr},
      {{70000, 20000, 2000000000, 2024}, "MaxPARAM = 2000000000 is above 1073741823"},
      {{70000, 20000, 1000000000, 1000000000},
       "the arrays need more bytes than a process can address (MaxPARAM x MaxPARAM alone 8.0000E+18 bytes)"},
  };
  for (const auto& c : cases) {
    const Run_Dimensions_Type& d = c.dims;
    SCOPED_TRACE(::testing::Message() << d.MaxPOINT << " " << d.MaxREFLX << " " << d.MaxPARAM << " " << d.MaxOVERL);
    write_file("tavrel.dim", "MaxPOINT = " + std::to_string(d.MaxPOINT) + " !\nMaxREFLX = " + std::to_string(d.MaxREFLX) +
                                 " !\nMaxPARAM = " + std::to_string(d.MaxPARAM) + " !\nMaxOVERL = " + std::to_string(d.MaxOVERL) + " !\n");
    // A console per case keeps the line counts below from including an earlier case's message.
    Captured_Console con;
    if (!c.says) {
      EXPECT_NO_THROW(Read_Dimension_File(J));
      EXPECT_EQ(J.Run_Dimensions.MaxREFLX, d.MaxREFLX);
      EXPECT_TRUE(con.lines.empty());
      continue;
    }
    EXPECT_THROW(Read_Dimension_File(J), Program_Stop);
    // Nothing here reports the caught stop, so the explaining line must have been written before
    // the exception left the reader.
    ASSERT_EQ(con.lines.size(), 1u);
    EXPECT_EQ(con.lines[0].rfind(" => Error in the dimension file tavrel.dim: ", 0), 0u) << con.lines[0];
    EXPECT_NE(con.lines[0].find(c.says), std::string::npos) << con.lines[0];
  }
}

// ---- Global arrays ----

class GlobalArrays : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves a test early, so the arrays are released and a small
  // Memory_Limit set by a failure test does not stay in force.
  void TearDown() override {
    auto& J = job::Current();
    Deallocate_Global_Arrays(J);
    J.Arrays.Memory_Limit = 0;
    J.Run_Dimensions = Standard_Dimensions;
    J.Control.Pattern_Count = 1;
  }
};

TEST_F(GlobalArrays, ShapesFollowDimensionsAndPatterns) {
  auto& J = job::Current();
  // Four different sizes, so that swapped dimensions show up in the extents.
  J.Run_Dimensions = {300, 40, 7, 9};
  J.Control.Pattern_Count = 1;
  Allocate_Global_Arrays(J);
  EXPECT_EQ(J.Arrays.VAR.extent(2), 2);  // never fewer than two columns
  EXPECT_EQ(J.Arrays.Y.extent(2), 1);
  // Index 0 exists besides 1 to MaxPARAM, which gives eight elements for seven parameters and
  // explains the m + 1 in the byte count below.
  EXPECT_EQ(J.Arrays.VALX.lbound(1), 0);
  EXPECT_EQ(J.Arrays.VALX.ubound(1), 7);
  EXPECT_EQ(J.Arrays.RJAC.extent(1), 7);
  EXPECT_EQ(J.Arrays.DERSTO.extent(1), 9);
  EXPECT_EQ(J.Arrays.DERSTO.extent(2), 7);
  EXPECT_EQ(J.Arrays.REFS.extent(2), 6);
  EXPECT_EQ(J.Arrays.Code_ph.extent(2), 50);
  EXPECT_EQ(J.Arrays.Mhv.extent(1), 3);
  EXPECT_EQ(J.Arrays.Mhv.extent(2), 40);
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(1).Coeff[0], 0.2);
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(1).Coeff[5], 1.0 / 3.0);
  // Element sizes: reals 8 (double), integers 4 (KR 8), names 20, records and complex as stored.
  const std::int64_t m = 7, o = 9, r = 40, p = 300, n = 1;
  // With these sizes the four sums are 1136, 1280, 16612 and 18000 bytes, 37028 in total. A new
  // array, or a changed element type or extent, must be entered here as well.
  const std::int64_t param = 20 * m + 4 * 4 * m + 3 * 8 * m + 4 * m + 3 * 8 * m + 2 * 8 * (m + 1) + 8 * m * m;
  const std::int64_t overlap = 3 * 8 * o + 8 * o * m + 8 * m * 10;
  const std::int64_t refl = 2 * 4 * r * n + 120 * r * n + 52 * n + 3 * 4 * r * n + 50 * r +
                            16 * 8 * r * n + 48 * r * n + 48 * r;
  // The fixed factor 2 is VAR's minimum of two columns, so this sum does not carry over to more
  // than two patterns.
  const std::int64_t points = 4 * 8 * p * n + 8 * p * 2 + 8 * p * n + 4 * p * n;
  EXPECT_EQ(J.Arrays.Allocated_Memory, param + overlap + refl + points);
  Deallocate_Global_Arrays(J);
  EXPECT_EQ(J.Arrays.Allocated_Memory, 0);
  EXPECT_FALSE(Global_Array_Allocated(J, "RJAC"));
  EXPECT_EQ(J.Arrays.TXV.size(), 0u);
}

// The arrays block is sized from the dimensions it is given, not from those of the current
// job, and leaves the current job's arrays as they are.
TEST_F(GlobalArrays, BlockBuiltFromDimensionsMatchesTheJobsAllocation) {
  auto& J = job::Current();
  J.Run_Dimensions = {300, 40, 7, 9};
  J.Control.Pattern_Count = 2;
  Allocate_Global_Arrays(J);
  const std::int64_t job_memory = J.Arrays.Allocated_Memory;
  // The job's own settings are moved away first, so a block that took its sizes from the job would
  // differ from the remembered total.
  J.Run_Dimensions = Standard_Dimensions;
  J.Control.Pattern_Count = 1;
  {
    const job::Run_Arrays block(J, Run_Dimensions_Type{300, 40, 7, 9}, 2);
    EXPECT_EQ(block.Allocated_Memory, job_memory);
    EXPECT_EQ(block.Y.extent(1), 300);
    EXPECT_EQ(block.REFS.extent(3), 2);
    EXPECT_EQ(block.VALX.lbound(1), 0);
    EXPECT_DOUBLE_EQ(block.WGHT(2).Coeff[5], 1.0 / 3.0);
    const job::Run_Arrays small(J, Run_Dimensions_Type{20, 10, 5, 5}, 1);
    EXPECT_EQ(small.TXV.extent(1), 20);
  }
  EXPECT_EQ(J.Arrays.Allocated_Memory, job_memory);
  EXPECT_EQ(J.Arrays.Y.extent(2), 2);
  // A limit the block would pass stops as the job's allocation does, naming the array.
  Captured_Console con;
  // The last argument is a limit in bytes. Ten bytes cannot hold even the first array, NAMPAR,
  // which needs 20 x 7 = 140.
  EXPECT_THROW(job::Run_Arrays(job::Current(), Run_Dimensions_Type{300, 40, 7, 9}, 2, 10), Program_Stop);
  EXPECT_EQ(con.lines.at(0), " => Error allocating NAMPAR");
}

TEST_F(GlobalArrays, SecondJobStartsFromZeroWithItsOwnShapes) {
  auto& J = job::Current();
  J.Run_Dimensions = {100, 10, 5, 5};
  J.Control.Pattern_Count = 3;
  Allocate_Global_Arrays(J);
  const std::int64_t first = J.Arrays.Allocated_Memory;
  EXPECT_EQ(J.Arrays.VAR.extent(2), 3);
  Deallocate_Global_Arrays(J);
  J.Run_Dimensions = {100, 10, 5, 5};
  J.Control.Pattern_Count = 3;
  Allocate_Global_Arrays(J);
  // The release must bring the byte count back to zero, otherwise the same shapes would give a
  // larger total the second time.
  EXPECT_EQ(J.Arrays.Allocated_Memory, first);
  Deallocate_Global_Arrays(J);
  J.Control.Pattern_Count = 1;
  J.Run_Dimensions = {50, 10, 5, 5};
  Allocate_Global_Arrays(J);
  EXPECT_EQ(J.Arrays.TXV.extent(1), 50);
  EXPECT_EQ(J.Arrays.TXV.extent(2), 1);
}

// Allocating again without a release in between (the windowed editor and the tests do) must
// follow the new dimensions: growing arrays are reallocated, so the last element can be written.
TEST_F(GlobalArrays, AllocatingAgainFollowsChangedDimensions) {
  auto& J = job::Current();
  struct Case {
    Run_Dimensions_Type first, second;
    int patterns_first, patterns_second;
  };
  const Case cases[] = {
      {{100, 20, 5, 5}, {4000, 3000, 40, 30}, 1, 1},  // larger dimensions
      {{4000, 3000, 40, 30}, {100, 20, 5, 5}, 1, 1},  // smaller dimensions
      {{100, 20, 5, 5}, {100, 20, 5, 5}, 1, 3},       // more patterns
  };
  for (const Case& c : cases) {
    // A clean allocation with the second shape gives the byte total to compare with. The first
    // shape is then allocated and replaced by the second without a release, and must arrive at
    // that same total, with nothing of the old arrays still counted.
    Deallocate_Global_Arrays(J);
    J.Run_Dimensions = c.second;
    J.Control.Pattern_Count = c.patterns_second;
    Allocate_Global_Arrays(J);
    const std::int64_t fresh = J.Arrays.Allocated_Memory;
    Deallocate_Global_Arrays(J);
    J.Run_Dimensions = c.first;
    J.Control.Pattern_Count = c.patterns_first;
    Allocate_Global_Arrays(J);
    J.Arrays.REFS(J.Arrays.REFS.ubound(1), 6, J.Control.Pattern_Count) = 1.0;
    J.Run_Dimensions = c.second;
    J.Control.Pattern_Count = c.patterns_second;
    Allocate_Global_Arrays(J);
    const int p = c.second.MaxPOINT, r = c.second.MaxREFLX, m = c.second.MaxPARAM, n = J.Control.Pattern_Count;
    ASSERT_EQ(J.Arrays.REFS.extent(1), r);
    ASSERT_EQ(J.Arrays.REFS.extent(3), n);
    ASSERT_EQ(J.Arrays.Y.extent(1), p);
    ASSERT_EQ(J.Arrays.WGHT.size(), static_cast<std::size_t>(n));
    // Writes to the last element of each array named here, which would fall outside storage kept
    // from a smaller first shape.
    J.Arrays.REFS(r, 6, n) = 2.0;
    J.Arrays.FF(r, n) = 2.0;
    J.Arrays.IREFS(r, n) = 2;
    J.Arrays.Mhv(3, r) = 2.0;
    J.Arrays.Code_ph(r, 50) = 'x';
    J.Arrays.Y(p, n) = 2.0;
    // VAR has at least two columns, so with one pattern its last column is 2, not n.
    J.Arrays.VAR(p, std::max(n, 2)) = 2.0;
    J.Arrays.IWW(p, n) = 2;
    J.Arrays.RJAC(m, m) = 2.0;
    J.Arrays.VALX(m) = 2.0;
    J.Arrays.DERSTO(c.second.MaxOVERL, m) = 2.0;
    EXPECT_DOUBLE_EQ(J.Arrays.WGHT(n).Coeff[0], 0.2);
    EXPECT_EQ(J.Arrays.Allocated_Memory, fresh);
  }
}

TEST_F(GlobalArrays, NoParametersLeavesIndexZeroOnly) {
  auto& J = job::Current();
  // With MaxPARAM = 0 the arrays that start at index 0 keep one element, while NAMPAR has none and
  // still counts as allocated. An array's size therefore does not tell whether it was allocated.
  J.Run_Dimensions = {10, 10, 0, 5};
  Allocate_Global_Arrays(J);
  EXPECT_EQ(J.Arrays.VALX.size(), 1u);
  EXPECT_EQ(J.Arrays.SVALX.size(), 1u);
  EXPECT_EQ(J.Arrays.NAMPAR.size(), 0u);
  EXPECT_TRUE(Global_Array_Allocated(J, "NAMPAR"));
  EXPECT_EQ(J.Arrays.RJAC.size(), 0u);
}

TEST_F(GlobalArrays, FailureAtRjacReportsTheFourteenBeforeItAndReleasesAll) {
  auto& J = job::Current();
  J.Run_Dimensions = {10, 10, 100, 5};
  const std::int64_t m = 100;
  // Sums the fourteen arrays made before RJAC: for 100 parameters 2000 + 1600 + 2400 + 400 + 2400
  // + 1616 = 10416 bytes. RJAC needs 80000 more, so a limit of 90415 is one byte short, and RJAC
  // is the first to fail.
  const std::int64_t before = 20 * m + 4 * 4 * m + 3 * 8 * m + 4 * m + 3 * 8 * m + 2 * 8 * (m + 1);
  J.Arrays.Memory_Limit = before + 8 * m * m - 1;
  Captured_Console con;
  try {
    Allocate_Global_Arrays(J);
    FAIL() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_NE(s.Exit_Status, 0);
    EXPECT_EQ(s.Text, "    Deallocation of memory and stop proceeds");
  }
  ASSERT_EQ(con.lines.size(), 2u);
  EXPECT_EQ(con.lines[0], " => Error allocating RJAC");
  char expect[80];
  std::snprintf(expect, sizeof expect, " =>     Already allocated memory: %10lld bytes", static_cast<long long>(before));
  EXPECT_EQ(con.lines[1], expect);
  // The release happens before the exception arrives here, and it includes arrays such as VALX
  // that had been allocated successfully.
  EXPECT_EQ(J.Arrays.Allocated_Memory, 0);
  EXPECT_FALSE(Global_Array_Allocated(J, "VALX"));
}

TEST_F(GlobalArrays, SimAnnealProfileKeepsAColumnPerPattern) {
  auto& J = job::Current();
  J.Run_Dimensions = {20, 10, 5, 5};
  J.Control.Pattern_Count = 3;
  Allocate_Global_Arrays(J);
  const std::int64_t mem = J.Arrays.Allocated_Memory;
  // With three patterns Y already has the columns needed, so neither its shape nor the byte count
  // changes. With one pattern, further down, it grows to two columns.
  Allocate_SimAnneal_Profile(J);
  EXPECT_EQ(J.Arrays.Y.extent(1), 20);
  EXPECT_EQ(J.Arrays.Y.extent(2), 3);
  EXPECT_EQ(J.Arrays.Allocated_Memory, mem);
  Deallocate_Global_Arrays(J);
  J.Control.Pattern_Count = 1;
  Allocate_Global_Arrays(J);
  Allocate_SimAnneal_Profile(J);
  EXPECT_EQ(J.Arrays.Y.extent(2), 2);
  J.Arrays.Memory_Limit = J.Arrays.Allocated_Memory;  // no room for anything more
  // Allocating afresh brings Y back to one column, which fits under the limit just set. The limit
  // is then lowered to exactly what is in use, so the second column, 20 x 8 = 160 bytes, no longer
  // fits.
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Arrays.Memory_Limit = J.Arrays.Allocated_Memory;
  Captured_Console con;
  EXPECT_THROW(Allocate_SimAnneal_Profile(J), Program_Stop);
  EXPECT_EQ(con.lines.at(0), " => Error allocating Y_SimAnneal");
}

}  // namespace
}  // namespace tavrel
