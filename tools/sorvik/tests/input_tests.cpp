// Control-file keywords, the reflection layouts with their re-indexing and floors, and bad input:
// a clear message naming the file and line, a failure status, and earlier results kept.
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <map>

#include "math/ksx_math_general.h"
#include "sorvik_test_support.h"

namespace {

using namespace sorvik_tests;

// Checks the reader of control and reflection files at two levels. Two tests call
// Read_Reduction_Control, and one of them also Read_Reflections, in this process and look into the
// filled Run_Data; the others start whole runs with run_sorvik and judge them by exit status,
// screen text and the files left in the folder. Tables of cases drive most of the checking: a loop
// writes a case's files, runs it and compares, with SCOPED_TRACE naming the case that failed. The
// in-process tests move the process's current folder to their scratch folder, so they must put it
// back for the tests that follow.
TEST(SorvikControl, KeywordsAsTheReaderTakesThem) {
  const fs::path dir = scratch("control");
  // Near misses stand beside real keywords here: CELLS after cell, KVECT for KVEC, and a SCALE 7
  // behind an exclamation mark. TWIN comes before WAVE on purpose, because the twin data take the
  // wavelength known at that moment, so moving the WAVE line up would change the value expected
  // below.
  write_file(dir / "c.red",
             "TITLE keywords\nINPFIL   data.hkl\nOUTFIL  res\n"
             "cell 4,5,6 90,90,90\nCELLS 9 9 9 90 90 90\n"
             "TRANSF 0.5 0 0 0 1 0 0 0 1\n"
             "! SCALE 7\n\nSCALE 2\nTWIN\nTWIN_nam law\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
             "TWIN_ubm 1 0 0 0 1 0 0 0 1\nTWIN_end\nSCALE 3\nWAVE 1.1\nKVECT 1 1 1\nNFRDL\nSPGR   P 21 21 21\n");
  const fs::path old = fs::current_path();
  // The control file is named without a folder, so the name resolves against the process's current
  // folder. That folder is shared by the whole test program, hence the saved path and its return
  // right after the read.
  fs::current_path(dir);
  sorvik::Run_Data run;
  sorvik::Read_Reduction_Control("c.red", run);
  fs::current_path(old);
  const auto& o = run.opt;
  // The first line is the title as a whole: the word TITLE is part of the text and is not cut off
  // as a keyword would be.
  EXPECT_EQ(o.title, "TITLE keywords");
  EXPECT_EQ(o.input_file, "data.hkl");
  EXPECT_EQ(o.output_code, "res");
  EXPECT_TRUE(o.cell_given);
  EXPECT_DOUBLE_EQ(o.cell.cell_len[0], 4.0);  // CELLS is not CELL
  EXPECT_DOUBLE_EQ(o.cell.cell_len[2], 6.0);  // commas that part the numbers are separators
  EXPECT_TRUE(o.trans_given);
  EXPECT_DOUBLE_EQ(o.trans[0][0], 0.5);
  EXPECT_DOUBLE_EQ(o.scale, 3.0);  // the later SCALE, after the twin block
  EXPECT_TRUE(o.twin);
  EXPECT_TRUE(run.twin.read_ok);
  // One TWIN_mat line makes one domain; TWIN_ubm carries a matrix too but adds no domain.
  EXPECT_EQ(run.twin.n_domains, 1);
  EXPECT_DOUBLE_EQ(run.twin.wavelength, 0.0);  // the wavelength known at the TWIN line
  EXPECT_DOUBLE_EQ(o.wavelength, 1.1);
  // KVECT has one letter more than KVEC, so its three numbers must leave the vector unset. A
  // reader that compared just the first four letters would fail here.
  EXPECT_FALSE(o.kvec_given);
  EXPECT_FALSE(o.friedel);
  EXPECT_EQ(o.spgr_symbol, "P 21 21 21");
  // No HKL_T line is given, so this is the value a control file gets by default: the free list of
  // format 1. Tests below that leave HKL_T out rely on it.
  EXPECT_EQ(o.hkl_type, 1);
  EXPECT_DOUBLE_EQ(o.warn, 0.25);
}

// One reflection file in one layout, with the reflections that must survive reading, in file
// order. The format number goes into the HKL_T line and the keywords are appended after it, so
// they have to be complete lines ending in a line feed.
struct Read_Case {
  const char* name;
  int format;
  const char* keywords;
  const char* file;
  std::vector<std::array<double, 5>> expected;  // h k l intensity sigma
};

// Runs the control reader and then the reflection reader on each layout, without the averaging and
// writing of a whole run, so the stored indices, intensities and sigmas can be compared directly.
// The control files have no SPGR line: the control reader lets that pass here, while a whole run
// stops with a message.
TEST(SorvikFormats, LayoutsReindexingAndFloors) {
  // Shared by cases of layouts 0, 1 and 2. The column files of layouts 4 and 5 are read with no
  // CELL or WAVE line at all, which their empty keywords show.
  const char* cell = "CELL 5 5 5 90 90 90\nWAVE 1.0\n";
  // In the first case -3.00 is raised to 0.0001 and the zero sigma becomes sqrt(0.0001) = 0.01;
  // the 0 0 0 line ends the list, so 3 0 0 is never stored. In the integer test 1.004 is stored as
  // 1, while 0.4999 and 0.5 drop their lines. A KVEC line keeps l = 0.5, and so does a TRANS
  // matrix: h = 1 times 0.5 stays 0.5. In the two-line layout the dropped reflection must still
  // use up its second line, or that text would be read as the next reflection.
  const std::vector<Read_Case> cases = {
      {"shelx-like, zero line ends, floors 0.0001 and sqrt|I|", 0, cell,
       "   1   2   3  -3.00   0.00\n   2   0   0 100.00   5.00\n   0   0   0   1.00   1.00\n   3   0   0  10.00   1.00\n",
       {{1, 2, 3, 0.0001, 0.01}, {2, 0, 0, 100, 5}}},
      {"free list, integer test", 1, cell, "0.4999 0 0 10 1\n1.004 2 3 20 2\n1 2 0.5 30 3\n",
       {{1, 2, 3, 20, 2}}},
      {"free list with a propagation vector", 1, "CELL 5 5 5 90 90 90\nWAVE 1.0\nKVEC 0 0 0.5\n", "1 2 0.5 30 3\n",
       {{1, 2, 0.5, 30, 3}}},
      {"halving matrix, no test after it", 1, "CELL 5 5 5 90 90 90\nWAVE 1.0\nTRANS 0.5 0 0 0 1 0 0 0 1\n",
       "2 0 0 10 1\n1 0 0 20 2\n", {{1, 0, 0, 10, 1}, {0.5, 0, 0, 20, 2}}},
      {"column file, numor 0 ends, floors 0.001 and 0.004", 4, "",
       "     1   1   0   0      0.00     -1.00   10.00    5.00    0.00    0.00\n"
       "     2   0   1   0     10.00      2.00   11.00    5.00    0.00    0.00\n"
       "     0   2   0   0     10.00      9.00   20.00    5.00    0.00    0.00\n",
       {{1, 0, 0, 0.001, 0.004}, {0, 1, 0, 10, 2}}},
      {"real-index column file, second layout", 5, "",
       "    12  1.000  2.000  3.000    100.00      5.00   20.00    0.00    0.00    0.00\n", {{1, 2, 3, 100, 5}}},
      {"real-index column file, first layout", 5, "", "    12  1.00  2.00  3.00     100   5   20.00    0.00    0.00    0.00\n",
       {{1, 2, 3, 100, 5}}},
      {"two lines per reflection, dropped one skips its second line", 2, cell,
       "     1  0.500  0.000  0.000     10.00      1.00    0.00    0.00    0.00\nsecond line\n"
       "     2  1.000  1.000  0.000     20.00      2.00    0.00    0.00    0.00\nsecond line\n",
       {{1, 1, 0, 20, 2}}},
  };
  for (const Read_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("formats");
    write_file(dir / "r.dat", c.file);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    sorvik::Run_Data run;
    run.opt.hkl_type = c.format;
    run.opt.input_file = "r.dat";
    const std::string red = std::string("T\nINPFIL r.dat\nOUTFIL o\nHKL_T ") + std::to_string(c.format) + "\n" + c.keywords;
    write_file("r.red", red);
    sorvik::Read_Reduction_Control("r.red", run);
    // The tolerance is a setting of the math module and not an argument of the reader, so it has
    // to be set before Read_Reflections. With 0.01 the index 1.004 is 0.004 from an integer and
    // passes.
    KSX_Math_General::set_epsg(0.01);
    // Read_Reflections gets its units ready made: the caller opens the reflection file on
    // Input_Unit and points screen_unit at an open unit. Both are closed again after the read,
    // since the next case opens the same unit numbers.
    file_units::open(61, "screen.txt", file_units::Mode::Write);
    run.screen_unit = 61;
    ASSERT_EQ(file_units::open(sorvik::Input_Unit, "r.dat", file_units::Mode::Read), 0);
    sorvik::Read_Reflections(run);
    file_units::close(sorvik::Input_Unit);
    file_units::close(61);
    // The folder is put back before the count is asserted, because a failed ASSERT leaves the test
    // at once and would skip any later clean-up.
    fs::current_path(old);
    // This has to stop the test and not just note a failure: the loop below runs to refl.n and
    // indexes the expected list with it, so a surplus reflection would read past its end.
    ASSERT_EQ(run.refl.n, static_cast<int>(c.expected.size()));
    for (int k = 0; k < run.refl.n; ++k) {
      // Indices are compared to within rounding of a double, which is what proves that 1.004 was
      // replaced by 1 and not merely accepted. Intensities and sigmas get a small absolute
      // tolerance, as some come from a square root.
      for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(run.refl.hkl[k][j], c.expected[k][j]) << k;
      EXPECT_NEAR(run.refl.intensity[k], c.expected[k][3], 1e-9) << k;
      EXPECT_NEAR(run.refl.sigma[k], c.expected[k][4], 1e-9) << k;
    }
  }
}

TEST(SorvikFormats, TwoThetaFromTheCellAnd180BeyondTheSphere) {
  const fs::path dir = scratch("two_theta");
  // d(100) = 5: 2theta = 2 asin(1.2 / 10); (0 0 9) with lambda 1.2 lies beyond the sphere: 180.
  write_file(dir / "r.hkl", "1 0 0 10 1\n0 0 9 10 1\n0 1 0 10 1\n0 0 1 10 1\n");
  // P 1 has no symmetry that would merge the three axial reflections, so all four lines of the
  // data must come out separately.
  write_file(dir / "r.red", "T\nINPFIL r.hkl\nOUTFIL o\nCELL 5 5 5 90 90 90\nWAVE 1.2\nSPGR P 1\n");
  const Run_Result r = run_sorvik(dir, {"r"});
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(" => Total number of reflections read:      4"), std::string::npos);
  const auto got = read_int(dir / "o.int");
  ASSERT_EQ(got.size(), 4u);
  // 2 asin(0.12) is about 13.78 degrees. The tolerance is half a unit of the second decimal, the
  // most that rounding to two decimals can take away.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k].sort_key, 2 * std::asin(1.2 / 10) * 180 / M_PI, 0.005);
  // For (0 0 9) the spacing is 5/9, so sin(theta) = 1.2 * 9 / 10 = 1.08, which has no arcsine. It
  // is the second line of the data but the last of the output, because the list is sorted by this
  // angle.
  EXPECT_DOUBLE_EQ(got[3].sort_key, 180.0);
  // P 1 without Friedel pairs: (0 1 0) and (1 0 0) stay apart; the .int header carries the wavelength.
  EXPECT_EQ(lines_of(read_file(dir / "o.int"))[2], "  1.20000   0   0");
}

// One faulty input and the texts the screen must show for it. The messages are searched one by one
// as parts of the screen text, so their order is not checked and a message may be given without
// its tail.
struct Bad_Case {
  const char* name;
  std::string red;   // control file "b.red" ("" none)
  std::string data;  // reflection file "b.hkl"
  std::vector<std::string> messages;
};

// Puts old results in place, runs the faulty input, and asks for a failure status, the messages,
// and a folder in which neither the old results nor the inputs have changed. A new kind of bad
// input needs only a new entry in the table.
TEST(SorvikBadInput, ClearMessageFailureStatusAndEarlierResultsKept) {
  const std::string head = "T\nINPFIL b.hkl\nOUTFIL res\nCELL 5 5 5 90 90 90\nWAVE 1\n";
  // Three reflections are enough for a run, as the tests with the same kind of list show, while
  // two are refused. A case that uses this list therefore fails through its control file alone.
  const std::string good = "1 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n";
  // Some limits worked out: 2e10 with four decimals takes 16 characters and the intensity field
  // has 14; 0.000001 in f9.5 prints as 0.00000; angles of 120 120 120 give 1 - 3/4 - 1/4 = 0 for
  // the squared volume factor; in the TRANS matrix 1 0 0, 0 1 0, 1 1 0 the third row is the sum of
  // the other two. 1e308 is still a finite double and is refused for its size, whereas 1e400
  // cannot be held at all.
  const std::vector<Bad_Case> cases = {
      {"missing control file", "", good, {" => File: b.red not found!"}},
      {"missing reflection file", "T\nINPFIL nothere.hkl\nOUTFIL res\nSPGR P 1\n", good,
       {" => File: nothere.hkl not found!"}},
      {"truncated control file", "T\nINPFIL b.hkl\n", good, {" => File: b.red has 2 lines"}},
      {"non-numeric reflection line", head + "SPGR P 1\n", "1 0 0 10 1\n0 1 0 ten 1\n0 0 1 10 1\n",
       {" => Error reading the reflection file: b.hkl, line: 2", " => Last read line: 0 1 0 ten 1"}},
      {"non-numeric keyword value", head + "SCALE two\nSPGR P 1\n", good,
       {" => Error reading the value of the keyword SCALE", " => In file: b.red, line: 6"}},
      {"unreadable propagation vector", head + "KVEC 0 0 x\n", good,
       {" => Error reading the propagation vector", " => In file: b.red, line: 6"}},
      {"wrong space-group symbol", head + "SPGR Q 9 9\n", good,
       {" => The space group \"Q 9 9\" cannot be built:", " => In file: b.red, line: 6"}},
      {"no space group", head, good, {" => No SPGR line in file: b.red"}},
      {"empty reflection list", head + "SPGR P 1\n", "",
       {" => Total number of reflections read:      0", " => The number of reflections is TOO LOW! ... there is a problem!"}},
      {"two reflections", head + "SPGR P 1\n", "1 0 0 10 1\n0 1 0 10 1\n",
       {" => Total number of reflections read:      2", " => Last read line: 0 1 0 10 1"}},
      {"format needing a cell", "T\nINPFIL b.hkl\nOUTFIL res\nSPGR P 1\n", good,
       {" => UNIT CELL not GIVEN! Modify your input file."}},
      {"format needing a wavelength", "T\nINPFIL b.hkl\nOUTFIL res\nSPGR P 1\nCELL 5 5 5 90 90 90\n", good,
       {" => WAVELENGTH not GIVEN! Modify your input file."}},
      // Decimal commas would be read as separators and shift the values: refused at their line;
      // a line trimmed of trailing blanks still shows its comma.
      {"decimal commas", head + "SPGR P 1\n", "1 0 0 10 1\n0 1 0 1234,5 74,66\n0 0 1 10 1\n",
       {" => Error reading the reflection file: b.hkl, line: 2", " => Last read line: 0 1 0 1234,5 74,66",
        " => A decimal comma: the numbers of a reflection are written with a decimal point"}},
      {"decimal comma in an index", head + "SPGR P 1\n", "1 0 0 10 1\n-1,5 1 0 10 1\n0 0 1 10 1\n",
       {" => Error reading the reflection file: b.hkl, line: 2",
        " => A decimal comma: the numbers of a reflection are written with a decimal point"}},
      {"intensity too large to be averaged", head + "SPGR P 1\n", "1 0 0 10 1\n0 1 0 1e308 1\n0 0 1 10 1\n",
       {" => Error reading the reflection file: b.hkl, line: 2", " => Last read line: 0 1 0 1e308 1",
        " => The intensity or its sigma is not a finite number of a size that can be averaged"}},
      {"intensity beyond the real range", head + "SPGR P 1\n", "1 0 0 1e400 1\n0 1 0 10 1\n0 0 1 10 1\n",
       {" => Error reading the reflection file: b.hkl, line: 1", " => Last read line: 1 0 0 1e400 1"}},
      {"sigma too small for a weight", "T\nINPFIL b.hkl\nOUTFIL res\nHKL_T 4\nSPGR P 1\n",
       "     1   1   0   0     10.00  1.0E-300   10.00    0.00    0.00    0.00\n",
       {" => Error reading the reflection file: b.hkl, line: 1",
        " => The intensity or its sigma is not a finite number of a size that can be averaged"}},
      {"infinite intensity in a column file", "T\nINPFIL b.hkl\nOUTFIL res\nHKL_T 4\nSPGR P 1\n",
       "     1   1   0   0  Infinity     10.00   10.00    0.00    0.00    0.00\n",
       {" => Error reading the reflection file: b.hkl, line: 1"}},
      {"average too large for the .int file", head + "SPGR P 1\n", "1 0 0 10 1\n0 1 0 2e10 1\n0 0 1 10 1\n",
       {" => A value does not fit its field in the file: res.int"}},
      {"scale factor that overflows", head + "SPGR P 1\nSCALE 1e300\n", good,
       {" => The SCALE factor of file: b.red makes an intensity or its sigma too large or too small to be averaged"}},
      {"a folder as reflection file", "T\nINPFIL .\nOUTFIL res\nSPGR P 1\n" + std::string("CELL 5 5 5 90 90 90\nWAVE 1\n"), good,
       {" => Error opening file: . (Is a directory)"}},
      {"wavelength too long for the .int file", head + "SPGR P 1\nWAVE 1e308\n", good,
       {" => Wrong value of the keyword WAVE: the wavelength does not fit the field f9.5 of the .int file",
        " => In file: b.red, line: 7"}},
      {"wavelength written as zero", head + "SPGR P 1\nWAVE 0.000001\n", good,
       {" => Wrong value of the keyword WAVE: the wavelength does not fit the field f9.5", " => In file: b.red, line: 7"}},
      {"zero wavelength", head + "SPGR P 1\nWAVE 0\n", good,
       {" => Wrong value of the keyword WAVE: the wavelength must be positive", " => In file: b.red, line: 7"}},
      {"negative wavelength", head + "SPGR P 1\nWAVE -1.54\n", good,
       {" => Wrong value of the keyword WAVE: the wavelength must be positive", " => In file: b.red, line: 7"}},
      {"wavelength not a number", head + "SPGR P 1\nWAVE nan\n", good,
       {" => Error reading the value of the keyword WAVE", " => In file: b.red, line: 7"}},
      {"zero scale", head + "SPGR P 1\nSCALE 0\n", good,
       {" => Wrong value of the keyword SCALE: the scale factor must be positive", " => In file: b.red, line: 7"}},
      {"negative scale", head + "SPGR P 1\nSCALE -2\n", good,
       {" => Wrong value of the keyword SCALE: the scale factor must be positive", " => In file: b.red, line: 7"}},
      {"negative tolerance", head + "SPGR P 1\nEPSIL -0.01\n", good,
       {" => Wrong value of the keyword EPSIL: the tolerance must not be negative", " => In file: b.red, line: 7"}},
      {"singular change of indexation", head + "SPGR P 1\nTRANS 1 0 0 0 1 0 1 1 0\n", good,
       {" => Wrong value of the keyword TRANS: the matrix is singular", " => In file: b.red, line: 7"}},
      {"transformed indices beyond the .int file's columns", head + "SPGR P 1\nTRANS 1e300 0 0 0 1 0 0 0 1\n", good,
       {" => Error reading the reflection file: b.hkl, line: 1",
        " => The indices transformed by the TRANS matrix are not below 10000 in size"}},
      {"indices beyond the .int file's columns", head + "SPGR P 1\n", "1 0 0 10 1\n1e10 1 0 10 1\n0 0 1 10 1\n",
       {" => Error reading the reflection file: b.hkl, line: 2", " => The indices are not below 10000 in size"}},
      {"cell angle beyond 180 degrees", "T\nINPFIL b.hkl\nOUTFIL res\nCELL 5 5 5 90 90 1e300\nWAVE 1\nSPGR P 1\n", good,
       {" => Wrong value of the keyword CELL: the angles of a cell lie between 0 and 180 degrees",
        " => In file: b.red, line: 4"}},
      {"wavelength of an .int file too long for its field", "T\nINPFIL b.hkl\nOUTFIL res\nHKL_T 3\nSPGR P 1\n",
       "title\n(3i4,2F14.4,i5,4f8.2)\n  1e308   0   0\n   1   0   0       10.0000        1.0000    1   10.00    0.00    0.00    0.00\n",
       {" => Error reading the reflection file: b.hkl, line: 3",
        " => The wavelength is not a positive number that fits the field f9.5 of the .int file"}},
      {"unreadable twin law", head + "SPGR P 1\nTWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0\nTWIN_end\n", good,
       {" => Error reading the TWIN law file, item: TWIN_mat", " => In file: b.red, line: 9"}},
      {"unknown reflection format reads nothing", head + "SPGR P 1\nHKL_T 99\n", good,
       {" => Total number of reflections read:      0", " => The number of reflections is TOO LOW! ... there is a problem!"}},
      {"cell of no volume", "T\nINPFIL b.hkl\nOUTFIL res\nCELL 8.48 5.398 6.958 120 120 120\nWAVE 1\nSPGR P 1\n", good,
       {" => Wrong value of the keyword CELL: the angles give no cell of positive volume", " => In file: b.red, line: 4"}},
      {"negative cell edge", "T\nINPFIL b.hkl\nOUTFIL res\nCELL -8.48 5.398 6.958 90 90 90\nWAVE 1\nSPGR P 1\n", good,
       {" => Wrong value of the keyword CELL: the edges of a cell must be positive", " => In file: b.red, line: 4"}},
      // A decimal comma in a keyword's numbers would be read as a separator (a = 8, b = 48).
      {"decimal comma in the cell", "T\nINPFIL b.hkl\nOUTFIL res\nCELL 8,48 5.398 6.958 90 90 90\nWAVE 1\nSPGR P 1\n", good,
       {" => A number of the keyword CELL is written with a decimal comma (the decimal sign is \".\")\n => In file: b.red, line: 4\n"}},
      {"decimal comma in the wavelength", head + "SPGR P 1\nWAVE 1,54\n", good,
       {" => A number of the keyword WAVE is written with a decimal comma", " => In file: b.red, line: 7"}},
      {"zero cell angle", "T\nINPFIL b.hkl\nOUTFIL res\nCELL 5 5 5 0 90 90\nWAVE 1\nSPGR P 1\n", good,
       {" => Wrong value of the keyword CELL: the angles of a cell lie between 0 and 180 degrees",
        " => In file: b.red, line: 4"}},
  };
  for (const Bad_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("bad");
    write_file(dir / "b.hkl", c.data);
    // An empty control text means no b.red is written, which is how the case of the missing
    // control file is made.
    if (!c.red.empty()) write_file(dir / "b.red", c.red);
    // All three outputs exist beforehand with known text, so a run that truncates, replaces or
    // deletes one before it fails is caught by the comparison after it.
    for (const char* ext : {".out", ".int", ".rej"}) write_file(dir / (std::string("res") + ext), "earlier result\n");
    const Run_Result r = run_sorvik(dir, {"b"});
    EXPECT_NE(r.status, 0);
    for (const auto& m : c.messages) EXPECT_NE(r.screen.find(m), std::string::npos) << m << "\n" << r.screen;
    for (const char* ext : {".out", ".int", ".rej"})
      EXPECT_EQ(read_file(dir / (std::string("res") + ext)), "earlier result\n") << ext;
    // The inputs stay, and no temporary file is left behind.
    EXPECT_EQ(read_file(dir / "b.hkl"), c.data);
    if (!c.red.empty()) {
      EXPECT_EQ(read_file(dir / "b.red"), c.red);
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // A file named just ".out" would mean that the listing was opened with an empty output code,
    // for instance when the control file ends before its OUTFIL line.
    EXPECT_FALSE(fs::exists(dir / ".out"));
  }
}

// No result replaces a file the run reads, whether it is named alike or reached through a link:
// the run stops before it writes anything, and every file stays as it was.
TEST(SorvikBadInput, AnOutputThatIsAnInputIsRefused) {
  const std::string data = "1 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n";
  // The function prepares the clash in the folder, after the ordinary files are written; cases
  // whose clash lies in the INPFIL name alone pass an empty one. The message is the first of two
  // lines the screen must show.
  const struct {
    const char* name;
    std::string input;  // the INPFIL name
    std::function<void(const fs::path&)> make;
    std::string message;
  } cases[] = {
      {"reflections named as the listing", "res.out", [](const fs::path&) {},
       " => The output file: res.out (OUTFIL, line 3 of file: b.red) is the reflection file of INPFIL (line 2): res.out"},
      {"the .int file a link to the reflections", "b.hkl",
       [](const fs::path& d) { fs::create_symlink("b.hkl", d / "res.int"); },
       " => The output file: res.int (OUTFIL, line 3 of file: b.red) is the reflection file of INPFIL (line 2): b.hkl"},
      {"the reject file a hard link of the reflections", "b.hkl",
       [](const fs::path& d) { fs::create_hard_link(d / "b.hkl", d / "res.rej"); },
       " => The output file: res.rej (OUTFIL, line 3 of file: b.red) is the reflection file of INPFIL (line 2): b.hkl"},
      {"reflections through another spelling of the path", "./sub/../res.int",
       [](const fs::path& d) { fs::create_directory(d / "sub"); },
       " => The output file: res.int (OUTFIL, line 3 of file: b.red) is the reflection file of INPFIL (line 2): ./sub/../res.int"},
      {"the listing a link to the control file", "b.hkl",
       [](const fs::path& d) { fs::create_symlink("b.red", d / "res.out"); },
       " => The output file: res.out (OUTFIL, line 3 of file: b.red) is the control file: b.red"},
      {"two outputs one file", "b.hkl",
       [](const fs::path& d) {
         // The target is written first so that the link leads to an existing file. Neither name is
         // an input here: the clash is that the listing and the .int file would overwrite each
         // other.
         write_file(d / "res.out", "earlier listing\n");
         fs::create_symlink("res.out", d / "res.int");
       },
       " => The output files: res.out and res.int (OUTFIL, line 3 of file: b.red) are one file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("same_file");
    const std::string red = "T\nINPFIL " + c.input + "\nOUTFIL res\nCELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\n";
    write_file(dir / "b.red", red);
    write_file(dir / "b.hkl", data);
    // When INPFIL points at one of the output names, the reflections must really be there, or the
    // run would stop at a missing file instead. For "./sub/../res.int" the file is written as
    // res.int, because the folder sub does not exist until the next step.
    for (const char* f : {"res.out", "res.int", "res.rej"})
      if (c.input == f || std::string("./sub/../") + f == c.input) write_file(dir / f, data);
    // Must come after the files are written: a hard link can be made only to a file that exists.
    c.make(dir);
    // The files of the folder (through their links), without the run's own screen and keyboard.
    auto files = [&dir] {
      // Keyed by name, so two snapshots compare equal whatever order the folder is listed in. The
      // test for a regular file follows links, which puts a linked output in the map under its own
      // name with the contents of its target.
      std::map<std::string, std::string> f;
      for (const auto& e : fs::directory_iterator(dir))
        if (const std::string n = e.path().filename().string();
            fs::is_regular_file(e.path()) && n != "screen.txt" && n != "keyboard.txt")
          f[n] = read_file(e.path());
      return f;
    };
    const auto before = files();
    const Run_Result r = run_sorvik(dir, {"b"});
    EXPECT_EQ(r.status, 1);
    // The message and the closing advice are searched as one text, so nothing may stand between
    // the two lines.
    EXPECT_NE(r.screen.find(c.message + "\n => Nothing is written: give another output code\n"), std::string::npos)
        << c.message << "\n" << r.screen;
    // Compares names as well as contents, so a file that was added or removed fails the test just
    // as a changed one does.
    EXPECT_EQ(files(), before);
    EXPECT_EQ(read_file(dir / "b.red"), red);
    fs::remove_all(dir);
  }
}

// A TAB is no blank: "CELL" followed by a TAB is no CELL keyword, as CELLS is none.
TEST(SorvikControl, ATabAfterAKeywordIsNoBlank) {
  const fs::path dir = scratch("tabs");
  write_file(dir / "r.hkl", "1 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n");
  write_file(dir / "t.red", "T\nINPFIL r.hkl\nOUTFIL o\nCELL\t5 5 5 90 90 90\nWAVE 1\nSPGR P 1\n");
  const Run_Result r = run_sorvik(dir, {"t"});
  // With CELL not recognised no cell is given, and the default free list needs one, so the run
  // stops there instead of warning about the odd line.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => UNIT CELL not GIVEN! Modify your input file."), std::string::npos) << r.screen;
}

// Commas that part the numbers of a free list are separators: the list reads as with blanks.
TEST(SorvikFormats, CommasPartingAFreeListAreSeparators) {
  const fs::path dir = scratch("commas");
  const std::string red = "T\nINPFIL r.hkl\nOUTFIL o\nCELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\n";
  std::string ints[2];
  for (int commas = 0; commas < 2; ++commas) {
    SCOPED_TRACE(commas ? "commas" : "blanks");
    // Both texts hold the same five numbers per line. Here commas part all of them, unlike the
    // refused line "0 1 0 1234,5 74,66" above, where blanks part the numbers and the commas stand
    // inside them.
    write_file(dir / "r.hkl", commas ? "1,0,0,10.5,1\n0,1,0,20,1.5\n0,0,1,30,2\n" : "1 0 0 10.5 1\n0 1 0 20 1.5\n0 0 1 30 2\n");
    write_file(dir / "t.red", red);
    const Run_Result r = run_sorvik(dir, {"t"});
    // Without a successful run there may be no o.int to read, so the test ends here instead of
    // comparing empty texts.
    ASSERT_EQ(r.status, 0) << r.screen;
    // Kept in memory because the second run writes to the same file name.
    ints[commas] = read_file(dir / "o.int");
  }
  EXPECT_EQ(ints[0], ints[1]);
  fs::remove_all(dir);
}

// Keywords and twin items the program does not know, comments and blank lines are ignored
// without a word: the run gives what the file without them gives.
TEST(SorvikControl, UnknownKeywordsAreIgnoredWithoutAWord) {
  const fs::path dir = scratch("unknown");
  write_file(dir / "r.hkl", "1 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n");
  const std::string head = "T\nINPFIL r.hkl\nOUTFIL o\nCELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\n";
  std::string ints[2];
  for (int with = 0; with < 2; ++with) {
    SCOPED_TRACE(with ? "with unknown lines" : "plain");
    // The valid twin block is in both files, so the unknown lines are the only difference between
    // the two runs.
    const std::string twin = "TWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n";
    // Each stray line would show if it were taken for its neighbour: CELLS would change the cell,
    // SCALR 2 would double the intensities, and TWIN_mta would exchange h and k. The second
    // TWIN_end stands after the block is closed and must be ignored too.
    write_file(dir / "u.red", head + (with ? "! a comment\n\nCELLS 9 9 9 90 90 90\nSCALR 2\n" + twin +
                                                "TWIN_mta 0 1 0 1 0 0 0 0 1\nTWIN_mac D9\nTWIN_end\nTWIN_end\n"
                                          : twin + "TWIN_end\n"));
    const Run_Result r = run_sorvik(dir, {"u"});
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.screen.find("Warning"), std::string::npos) << r.screen;
    ints[with] = read_file(dir / "o.int");
  }
  EXPECT_EQ(ints[1], ints[0]);
}

// The code is the first word up to its first blank, and ".red" is always appended.
TEST(SorvikControl, TheCodeEndsAtItsFirstBlankAndGetsRed) {
  const fs::path dir = scratch("code");
  write_file(dir / "r.hkl", "1 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n");
  for (const char* name : {"my.red", "job.red"})
    write_file(dir / name, "T\nINPFIL r.hkl\nOUTFIL o\nCELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\n");
  // The second text is the file that must be reported missing, empty where the run must succeed.
  // "my job" is cut to "my" and finds my.red; leading blanks leave an empty code and so ".red";
  // "job.red" asks for job.red.red although job.red is there.
  for (const auto& [arg, missing] : std::vector<std::pair<std::string, std::string>>{
           {"my job", ""}, {"job", ""}, {"  my job", ".red"}, {"job.red", "job.red.red"}}) {
    SCOPED_TRACE(arg);
    const Run_Result r = run_sorvik(dir, {arg});
    if (missing.empty()) {
      EXPECT_EQ(r.status, 0) << r.screen;
      EXPECT_EQ(read_int(dir / "o.int").size(), 3u);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.screen.find(" => File: " + missing + " not found!\n"), std::string::npos) << r.screen;
    }
    // Removed after each run so that a later success cannot be credited to an old result. Where
    // the run failed there is nothing to remove, which fs::remove accepts without an error.
    fs::remove(dir / "o.int");
  }
}

// A control or reflection file that is there but is no file says what it is (a FIFO is refused
// before it is opened: the run would wait for a writer); a missing one is not found.
TEST(SorvikBadInput, AnInputThatIsNoFileSaysWhatItIs) {
  // Ways to occupy the input's path with something that cannot be read as a file. The function
  // receives the full path, which must still be free; an empty reason stands for the plain "not
  // found" message.
  const struct {
    const char* kind;
    std::function<void(const fs::path&)> make;
    std::string reason;
  } kinds[] = {
      {"missing", [](const fs::path&) {}, ""},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
      {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"symbolic-link loop",
       [](const fs::path& p) {
         // The two links name each other, p to p.loop and back, so following either never reaches
         // a file. Their targets are bare names, which resolve in the folder that holds the links.
         fs::create_symlink(p.filename().string() + ".loop", p);
         fs::create_symlink(p.filename(), p.string() + ".loop");
       },
       "Too many levels of symbolic links"},
  };
  for (const char* input : {"b.red", "b.hkl"}) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(input) + " " + k.kind);
      const fs::path dir = scratch("no_file");
      // The control file is written only when it is not itself the object under test, as its path
      // must stay free then. These same lines with a readable b.hkl stop at the missing cell, so
      // the case also shows that a bad reflection file is reported ahead of that.
      if (std::string(input) != "b.red") write_file(dir / "b.red", "T\nINPFIL b.hkl\nOUTFIL res\nSPGR P 1\n");
      k.make(dir / input);
      const Run_Result r = run_sorvik(dir, {"b"});
      EXPECT_EQ(r.status, 1);
      const std::string message = k.reason.empty() ? " => File: " + std::string(input) + " not found!"
                                                   : " => Error opening file: " + std::string(input) + " (" + k.reason + ")";
      // The line feed is part of the search, so the message has to end there and nothing may
      // follow the reason.
      EXPECT_NE(r.screen.find(message + "\n"), std::string::npos) << message << "\n" << r.screen;
      // The listing must not be created before both inputs have proved readable.
      EXPECT_FALSE(fs::exists(dir / "res.out"));
      fs::remove_all(dir);
    }
  }
}

TEST(SorvikQuestions, AnswersFromTheKeyboard) {
  const fs::path dir = scratch("questions");
  // A column file of format 4, chosen because it needs neither a cell nor a wavelength, which the
  // answers below do not supply.
  write_file(dir / "q.col",
             "     1   1   0   0    100.00     10.00   10.00    0.00    0.00    0.00\n"
             "     2  -1   0   0    140.00     10.00   10.00    0.00    0.00    0.00\n"
             "     3   0   0   2     50.00      5.00   20.00    0.00    0.00    0.00\n");
  // Input file, output code, no propagation vector, no new indices, format 4, the group, and
  // the Friedel question of an acentric group answered no; then the final keypress.
  const Run_Result r = run_sorvik(dir, {}, "q.col\nqq\nn\nn\n4\nP 1\nn\n\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(" => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): "), std::string::npos);
  EXPECT_EQ(read_int(dir / "qq.int").size(), 3u);  // h and -h apart without Friedel's law
  EXPECT_NE(read_file(dir / "qq.out").find(" Control file: interactive"), std::string::npos);
  // The same answers up to the format, but the free list needs a cell and none was given, so the
  // run stops before it asks for the group. The answers can therefore end here.
  const Run_Result cell = run_sorvik(dir, {}, "q.col\nqq\nn\nn\n1\n");
  EXPECT_NE(cell.status, 0);
  EXPECT_NE(cell.screen.find(" => UNIT CELL not GIVEN! Modify your input file."), std::string::npos);
  // A format that does not exist reads nothing; a vector that cannot be read stops the run.
  const std::string earlier = read_file(dir / "qq.int");
  for (const auto& [answers, message] : std::vector<std::pair<std::string, std::string>>{
           {"q.col\nqq\nn\nn\n99\n", " => The number of reflections is TOO LOW! ... there is a problem!"},
           {"q.col\nqq\ny\n0 0 x\n", " => 3 numbers expected in the answer: 0 0 x"}}) {
    const Run_Result bad = run_sorvik(dir, {}, answers);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.screen.find(message), std::string::npos) << bad.screen;
    EXPECT_EQ(read_file(dir / "qq.int"), earlier);
    EXPECT_FALSE(fs::exists(dir / ".int"));
  }
}

}  // namespace
