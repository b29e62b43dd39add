// Which lines the optional groups of a control file take: size and strain lines, peak-shift
// lines, background models and weighting lines. A group that takes one line too few or too
// many moves every later line; the range line at the end of the file shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;

std::vector<std::string> fixture_lines() {
  std::ifstream in(std::filesystem::path(KSX_TEST_DATA) / "pbso4_xray.pcr");
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Only the start of a line is compared, leading spaces included, and the first match wins. A line
// that is not found is a non-fatal failure: the test goes on with index 0.
int index_of(const std::vector<std::string>& v, const std::string& start) {
  for (std::size_t k = 0; k < v.size(); ++k)
    if (v[k].rfind(start, 0) == 0) return static_cast<int>(k);
  ADD_FAILURE() << "no line " << start;
  return 0;
}

std::vector<std::string> zeros(int n) { return std::vector<std::string>(n, " 0 0 0 0 0 0 0 0 0 0"); }

class BlockLinesTest : public ::testing::Test {
 protected:
  // One folder per test: ctest runs the tests of this file side by side.
  tavrel::testing::Scratch_Folder dir{std::string("reader_blocks_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // The job state is reached through job::Current() and outlives a single test, so the file names
  // are cleared before the two needed ones are set. The empty message handler keeps reader output
  // off the console.
  void SetUp() override {
    auto& J = job::Current();
    J.Status.Message_Output = [](job::Refinement_Job&, const std::string&) {};
    J.Status.File_Names.fill("");
    J.Status.File_Names(0) = "job";
    J.Status.File_Names(1) = "data";
    J.Status.Seq_Mode = 0;
  }
  void TearDown() override {
    job::Current().Status.Message_Output = nullptr;
    Deallocate_Global_Arrays(job::Current());
  }
  // The unit is closed again so that a test can call this many times with the same file name. The
  // arrays are freed only in TearDown, so a second read in one test starts from the job the first
  // one left. A failed ASSERT leaves this helper only, not the test that called it.
  void read(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    tavrel::testing::write_file("job.pcr", text);
    ASSERT_EQ(file_units::open(Pcr_Unit, "job.pcr", file_units::Mode::Read), file_units::IO_OK);
    Read_Control_File(job::Current());
    file_units::close(Pcr_Unit);
  }
  std::string messages() const {
    std::string s;
    for (const auto& m : job::Current().Reader.Pcr_Messages) s += m + "\n";
    return s;
  }
  // Pcr_Error alone is not enough: a leftover line of zeros can be read as numbers without an
  // error. Only the values 10 and 160 show that the range line was reached in its right place.
  void expect_range_line_read() {
    auto& J = job::Current();
    EXPECT_EQ(J.Reader.Pcr_Error, 0) << messages();
    EXPECT_DOUBLE_EQ(J.Reader.Plot_Range(1, 1), 10.0);
    EXPECT_DOUBLE_EQ(J.Reader.Plot_Range(2, 1), 160.0);
  }
};

// The X-ray file with Str, Size-Model, Strain-Model and Sol set and extra lines placed after
// the asymmetry codes line.
std::vector<std::string> profile_variant(int str, int size_model, int strain_model, int sol,
                                         const std::vector<std::string>& extra) {
  std::vector<std::string> v = fixture_lines();
  // Str is the tenth number of the phase line and sol the last. When sol is set, a further line
  // has to follow directly. It is inserted before the searches below, which therefore return
  // positions in the longer file.
  const int flags = index_of(v, "   5   0   0 0.0");
  v[static_cast<std::size_t>(flags)] = "   5   0   0 0.0 0.0 1.0   0   0   0 " +
                                       std::to_string(str) + "   0  1213.04   0   7 " +
                                       (sol ? "1" : "0");
  if (sol)
    v.insert(v.begin() + flags + 1, "   0   0   0   1   0   0  1.0 0.0 0.0 0.0   0   0   0   0");
  // The strain model is the seventh number of the scale line, and the size model the eighth of the
  // line starting with 0.008.
  const int row1 = index_of(v, "  1.0000       0.10000");
  v[static_cast<std::size_t>(row1)] = "  1.0 0.1 0.0 0.0 0.0 0.0 " + std::to_string(strain_model);
  const int row4 = index_of(v, "   0.008000");
  v[static_cast<std::size_t>(row4)] = "   0.008 -0.005 0.005 0.0 0.05 0.0 0.0 " +
                                      std::to_string(size_model);
  // With the extra lines placed here, the optional groups are read straight after the asymmetry
  // codes. Their number must be exactly what the chosen models take.
  const int asym = index_of(v, "     0.00     0.00     0.00     0.00     0.00     0.00   251.00");
  v.insert(v.begin() + asym + 1, extra.begin(), extra.end());
  return v;
}

TEST_F(BlockLinesTest, SizeAndStrainGroupsTakeTheirLines) {
  // The sum in lines lists the groups in the order they are read. Strain model 13 with Str 1 takes
  // 2 lines and model 1 takes 6, each plus the Lorentzian line. Str 2 together with size model 30
  // still takes only one pair. All inserted lines are zeros, so this table checks the total count
  // and not which group got which line.
  struct Row {
    const char* name;
    int str, size_model, strain_model, lines;
  };
  // Npr is 7 in this file: every non-zero strain model adds the Lorentzian strain line.
  const Row rows[] = {
      {"no model", 0, 0, 0, 0},
      {"quartic m3", 1, 0, 13, 2 + 1},
      {"harmonic -1", 4, 0, 1, 4 + 1},
      {"quartic -1", 1, 0, 1, 6 + 1},
      {"quadratic size then 4/mmm", -1, 0, 5, 2 + 2 + 1},
      {"selective sizes then extra strain", 0, -3, 9, 3 + 2 + 1},
      {"strain axis then quadratic size", 0, 30, 7, 1 + 2 + 1},
      {"quadratic size once", 2, 30, 0, 2},
      {"harmonic size 16 then general strain", 4, 16, 0, 2 + 2 + 4},
      {"Str 5 with quadratic size", 5, 30, 0, 2},
      {"Str 3", 3, 0, 3, 6 + 1},
      {"needle size", 0, 1, 0, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    read(profile_variant(r.str, r.size_model, r.strain_model, 0, zeros(r.lines)));
    expect_range_line_read();
  }
}

// The first two lines are the values and codes of the quartic terms, and the third is the
// Lorentzian strain line. Model 13 has two terms, so they fill slots 18 and 19 and slot 20 stays
// zero. The value 0.01 from the third line goes to slot 33, apart from them.
TEST_F(BlockLinesTest, QuarticStrainValuesGoFromSlot18) {
  auto& J = job::Current();
  read(profile_variant(1, 0, 13, 0, {" 0.1 0.2", " 1.0 2.0", " 0.01 0.0"}));
  expect_range_line_read();
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 18, 1), 0.1);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 19, 1), 0.2);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 20, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 19, 1), 2.0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 33, 1), 0.01);
  EXPECT_EQ(J.Reader.IstrainModel(1), 13);
}

TEST_F(BlockLinesTest, PeakShiftGroupsTakeTheirLines) {
  auto& J = job::Current();
  struct Row {
    int mods, lines;  // lines after the shift line and its codes line
  };
  // Small negative numbers take as many lines as their size: -3 takes 3 and -10 takes 10, the
  // largest count accepted. The limit is not a plain lower bound, since -102 is valid and takes 6
  // lines. Both 50 and 115 take none.
  const Row rows[] = {{0, 0}, {-3, 3}, {-10, 10}, {101, 8}, {-102, 6}, {1, 1}, {-1, 1}, {50, 0},
                      {115, 0}, {114, 4}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mods);
    // The shift number is the fourth on its line. The line is read because profile_variant gets
    // sol = 1.
    std::vector<std::string> extra = {" 0.0 0.0 0.0 " + std::to_string(r.mods), " 0 0 0"};
    for (const auto& l : zeros(r.lines)) extra.push_back(l);
    read(profile_variant(0, 0, 0, 1, extra));
    expect_range_line_read();
    EXPECT_EQ(J.Control.ModS(1), r.mods);
  }
  // One more than the ten lines allowed is refused with error 100. The range line is not checked,
  // as the read is meant to fail.
  read(profile_variant(0, 0, 0, 1, {" 0.0 0.0 0.0 -11", " 0 0 0"}));
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_EQ(J.Reader.Pcr_Messages.front(), " Too many shift conditions! ");
}

TEST_F(BlockLinesTest, BackgroundModelsTakeTheirLines) {
  auto& J = job::Current();
  struct Row {
    const char* name;
    int nba;
    std::vector<std::string> lines;
    int coefficients;  // last slot - 13 holding a value read
  };
  // No number here is zero, so the last coefficient slot can be told from an unused one. In the
  // rows below, a comment line stands in for each group of six terms left out: one for 12 of 18
  // cosine terms, two for 12 of 24 Chebyshev terms.
  const std::string v6 = " 1 2 3 4 5 6";
  const Row rows[] = {
      {"polynomial", 0, {v6, v6}, 6},
      {"transformed", 1, {" 1 2 3 4", " 0 0 0 0"}, 4},
      {"Debye-like", -1, {v6, v6, v6, v6, v6, v6}, 24},
      {"Fourier filter", -2, {" 5.0"}, 0},
      {"9th degree", -3, {v6, v6, v6, v6}, 12},
      {"cosine series, 12 terms", -4, {v6, v6, v6, v6, "! end"}, 12},
      {"cosine series, 18 terms", -4, {v6, v6, v6, v6, v6, v6}, 18},
      {"Chebyshev, 24 terms", -5, {v6, v6, v6, v6, v6, v6, v6, v6}, 24},
      {"Chebyshev, 12 terms", -5, {v6, v6, v6, v6, "!", "!"}, 12},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> v = fixture_lines();
    const int flags = index_of(v, "   0   7   1   0");
    v[static_cast<std::size_t>(flags)] =
        "   0   7   1 " + std::to_string(r.nba) + "   1   0   0   0   0   0   0   0   0   0   0   0   0   0   1";
    // The two background lines of the fixture, values and codes, make way for the lines of the
    // row.
    const int coeff = index_of(v, "  150.000");
    v.erase(v.begin() + coeff, v.begin() + coeff + 2);
    v.insert(v.begin() + coeff, r.lines.begin(), r.lines.end());
    read(v);
    expect_range_line_read();
    // The reader splits the number into size and sign; zero counts as positive.
    EXPECT_EQ(J.Control.Nba(1), std::abs(r.nba));
    EXPECT_EQ(J.Control.Nba_Sign(1), r.nba < 0 ? -1 : 1);
    // Coefficients start at slot 14. For the polynomial, slot 19 holds the 6 and slot 20 must be
    // zero; it would hold 1 if the codes line were taken for more coefficients. Rows with 24 terms
    // come before rows with 12, so a value left over from an earlier read would show too.
    if (r.coefficients > 0) {
      EXPECT_NE(J.Control.Pattern_Params.Value(13 + r.coefficients, 1), 0.0);
      EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(14 + r.coefficients, 1), 0.0);
    }
  }
}

TEST_F(BlockLinesTest, WeightingLines) {
  auto& J = job::Current();
  std::vector<std::string> v = fixture_lines();
  const int flags = index_of(v, "   0   7   1   0");
  // The ninth number, 3, makes the reader expect weighting lines after the flags.
  v[static_cast<std::size_t>(flags)] =
      "   0   7   1   0   1   0   0   0   3   0   0   0   0   0   0   0   0   0   1";
  // The last of several lines wins; a comment between them does not end them.
  v.insert(v.begin() + flags + 1, {"WGHT 1 2 3 4 5 6 refine", "! between", "  wght 6 5 4 3 2 1 Refine"});
  read(v);
  expect_range_line_read();
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(1).Coeff[0], 6.0);
  EXPECT_TRUE(J.Arrays.WGHT(1).Refine);  // switched on by the first line, "Refine" leaves it
  // Six numbers without a closing word: the defaults of the single layout.
  v.erase(v.begin() + flags + 1, v.begin() + flags + 4);
  // The values 1 to 6 must not be stored: without the closing word the line counts as another
  // layout. Refine must also fall back to false after the earlier read set it.
  v.insert(v.begin() + flags + 1, "WGHT 1 2 3 4 5 6");
  read(v);
  expect_range_line_read();
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(1).Coeff[0], 0.1);
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(1).Coeff[5], 1.0 / 3.0);
  EXPECT_FALSE(J.Arrays.WGHT(1).Refine);
  // A line is read in 132 columns: a closing word after them is not on the line.
  std::string longer = "WGHT 1 2 3 4 5 6";
  // The text is 16 characters long, so 116 spaces follow and the word starts in column 133.
  longer += std::string(132 - longer.size(), ' ') + "refine";
  v[static_cast<std::size_t>(flags + 1)] = longer;
  read(v);
  expect_range_line_read();
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(1).Coeff[0], 0.1);
  EXPECT_FALSE(J.Arrays.WGHT(1).Refine);
}

}  // namespace

namespace {

TEST_F(BlockLinesTest, ExplicitOperatorsOfANuclearPhaseAreKeptAsListed) {
  auto& J = job::Current();
  std::vector<std::string> v = fixture_lines();
  const int flags = index_of(v, "   5   0   0 0.0");
  // The ninth number, -1, tells the reader to take the operators from the file.
  v[static_cast<std::size_t>(flags)] = "   5   0   0 0.0 0.0 1.0   0   0  -1   0   0  1213.04   0   7   0";
  const int sg = index_of(v, "P n m a");
  v[static_cast<std::size_t>(sg)] = "I 2 2 2";
  // The count of 4 includes the body-centring copies: two rotations, each given once without and
  // once with the shift of 1/2. The comment between them is not counted.
  v.insert(v.begin() + sg + 1, {"!Nsym Cen Laue MagMat", "   4   1   3   0", "SYMM x,y,z",
                                "! the body-centring copy", "SYMM x+1/2,y+1/2,z+1/2",
                                "SYMM -x,-y,z", "SYMM -x+1/2,-y+1/2,z+1/2"});
  read(v);
  expect_range_line_read();
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 4);
  // Operators 1 and 2 share the rotation code of the identity and differ only in translation,
  // which shows that the centring copy was kept as an operator of its own.
  EXPECT_EQ(J.Reader.Sym_Op_Code(1, 1), 1);
  EXPECT_EQ(J.Reader.Sym_Op_Code(2, 1), 1);
  EXPECT_DOUBLE_EQ(J.Reader.Sym_Op_Trans(1, 2, 1), 0.5);
  EXPECT_EQ(J.Reader.Sym_Lines(1).size(), 4u);  // the operator lines, not the comment
  EXPECT_DOUBLE_EQ(J.Reader.Cen_Lat_Factor(1), 2.0);
  EXPECT_EQ(J.Reader.Symmetry_Source(1), 2);
}

}  // namespace

namespace {

TEST_F(BlockLinesTest, OperatorsFromTheSymbolLeaveOutCentringAndInversion) {
  auto& J = job::Current();
  struct Row {
    const char* symbol;
    int nsym, cen, laue;
    double factor;
  };
  const Row rows[] = {{"P n m a", 4, 2, 3, 2.0},
                      {"I m m m", 4, 2, 3, 4.0},
                      {"F m -3 m", 24, 2, 14, 8.0},
                      {"P 63/m m c", 12, 2, 12, 2.0},
                      {"P 21 21 21", 4, 1, 3, 1.0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.symbol);
    std::vector<std::string> v = fixture_lines();
    v[static_cast<std::size_t>(index_of(v, "P n m a"))] = r.symbol;
    read(v);
    expect_range_line_read();
    EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, r.nsym);
    EXPECT_EQ(J.Control.Phase_Flags(1).Cen, r.cen);
    EXPECT_EQ(J.Control.Phase_Flags(1).Laue, r.laue);
    EXPECT_DOUBLE_EQ(J.Reader.Cen_Lat_Factor(1), r.factor);
    // Each operator up to Nsym must have been filled in, not just counted.
    for (int j = 1; j <= r.nsym; ++j) EXPECT_NE(J.Reader.Sym_Op_Code(j, 1), 0) << j;
  }
}

}  // namespace
