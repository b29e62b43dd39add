// The condition blocks a control file selects: texts chosen by value, the .rpa and .sym files,
// the numerical profile, background files, integrated data, phase notes, soft constraints and
// the atom tables of the other structure kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refine_support/ksx_powderprofiles_finger.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/run_conditions.h"
#include "tavrel/setup/tests/setup_fixture.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::Setup_Job;
using testing::read_file;
using testing::write_file;
using testing::lines_of;

// Plain, case-sensitive substring test, so a heading is found wherever it stands in its line,
// whatever numbers follow it. An empty part is found in every text and would prove nothing.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A calculated X-ray job of PbSO4 over 10-30 degrees that selects many blocks at once.
class Blocks : public Setup_Job {
 protected:
  // The base SetUp runs before the assignments, so the values below are laid over whatever state
  // it prepares; in the reverse order it could overwrite them. The axial-divergence test also
  // calls this method itself, once per case, so it has to stand being run repeatedly within one
  // test.
  void SetUp() override {
    auto& J = job::Current();
    Setup_Job::SetUp();
    // Job = 2 is the X-ray pattern calculation: the first test looks for that text, and
    // Write_Calculation_Texts sets Xray_Flag for this value.
    J.Control.Job(1) = 2;
    J.Control.Jtyp(1, 1) = 2;
    J.Control.Thmin(1) = 10.0;
    J.Control.Thmax(1) = 30.0;
    J.Control.Step(1) = 0.05;
    J.Control.Lambda1(1) = 1.54056;
    J.Control.Lambda2(1) = 1.54439;
    J.Control.Ratio(1) = 0.5;
    // These two switches make the run write job.rpa and job.sym, which the first test reads back
    // once the run files are closed.
    J.Control.Rpa = 1;
    J.Control.Sym = 1;
  }
};

// Runs the whole of Set_Run_Conditions with many options switched on together, so it also shows
// that blocks chosen by different options can follow one another in a single listing without a
// stop.
TEST_F(Blocks, EveryBlockTheControlDataSelectIsListed) {
  auto& J = job::Current();
  J.Control.Npr(1) = 12;
  J.Control.Phase_Npr(1, 1) = 12;
  // The kind of background is held in two values, a size and a sign. 5 with the sign -1 selects
  // the 24-term Chebychev text below, while the .rpa record shows the bare 5.
  J.Control.Nba(1) = 5;
  J.Control.Nba_Sign(1) = -1;
  J.Control.Nor(1) = 1;
  J.Control.Ilo(1) = 2;
  J.Control.Ppl(1) = 3;
  J.Control.Ins(1) = 10;
  J.Control.Ls2(1) = -4;
  J.Control.muR(1) = 0.5;
  J.Control.Iabscor(1) = 2;
  J.Control.Phase_Flags(1).Dis = 1;
  // The operator code -5 and the shift 0.5 come out together as "(-5)     (-z,-x,-y) + {  0.5000
  // 0.0000  0.0000}". The minus sign applies the inversion to operator 5, which turns (z,x,y) into
  // (-z,-x,-y).
  J.Reader.Distance_Restraints(1) = {Distance_Restraint{"Pb", "O1", -5, {0.5, 0.0, 0.0}, 2.6, 0.01}};
  J.Control.Phase_Flags(1).More = 1;
  J.Control.Phase_Flags(1).Jvi = -11;
  // stop_of gives the text of the stop the callable ran into, and the empty text here means the
  // run went through to its end. The lambda captures nothing, so it asks for the current job
  // itself.
  EXPECT_EQ(stop_of([] { Set_Run_Conditions(job::Current()); }), "");
  const std::string out = listing();
  // Each heading is looked up on its own in one copy of the listing, so a missing block is named
  // in the failure and the others are still checked. The order of the blocks is not tested here.
  for (const char* head : {
           " => Pattern calculation, X-ray", "    Transmission Geometry (Flat Sample)",
           " => March-Dollase model for preferred orientation",
           " => Background adjusted by 24-terms Chebychev polynomials",
           " => Pseudo-Voigt function (ETA variable)", "    Finger, Cox and Jephcoat, J. Appl. Cryst. 27, 892 (1994).",
           " => Difference curve in file *.bac",
           " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:  1",
           " => Plot pattern at each cycle", " => Wavelengths:  1.54056 1.54439", " => Alpha2/Alpha1 ratio:   0.5000",
           " => AC : Cylinder Debye-Scherrer (Hewat formula)",
           " => Background parameters and codes for Chebychev polynomials ==>",
           " => Clusters of overlapped reflections is output for phase: 1",
           " => Further shape parameters (S_L and D_L):", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1",
           " => Constraints on distances for phase  1", "     (-5)     (-z,-x,-y) + {  0.5000  0.0000  0.0000}"})
    EXPECT_TRUE(contains(out, head)) << head;
  EXPECT_TRUE(contains(listing(Unit::Summary), "    (See output file *.OUT for symmetry details)"));
  // The run files are closed before they are read back, because text still held in an output
  // buffer would be missing from job.rpa and job.sym.
  Close_Run_Files(J);
  const std::string rpa = read_file("job.rpa");
  EXPECT_TRUE(contains(rpa, "TITL PbSO4 test job"));
  // Codes 1 to 3 of the record are Job = 2, Npr = 12 and Nba = 5. Code k ends in column 10+8(k-1),
  // that is in columns 10, 18 and 26, which fixes the number of blanks between them.
  EXPECT_TRUE(contains(rpa, "GLB1     2      12       5"));
  const std::string sym = read_file("job.sym");
  EXPECT_TRUE(contains(sym, " PbSO4 test job"));
  EXPECT_TRUE(contains(sym, "            SYMMETRY INFORMATION ON PHASE: 1"));
  EXPECT_TRUE(contains(sym, "  -> Information on Atom: Pb     at position:"));
  EXPECT_TRUE(contains(sym, "     --> Complete orbit of the atom: O3"));
}

// The axial-divergence tables are set up once the pattern's or a phase's profile function is 7
// or 12, and not for the other functions.
TEST_F(Blocks, AxialDivergenceTablesAreSetUpForItsProfiles) {
  // One row per combination of the pattern's function and the phase's. The rows {5, 12} and {5, 7}
  // show that the phase's function alone is enough to ask for the tables, and {5, 5} is the one
  // row that must leave them untouched.
  struct Case {
    int pattern_npr, phase_npr;
    bool ready;
  };
  for (const Case c : {Case{12, 12, true}, Case{7, 7, true}, Case{5, 12, true}, Case{5, 7, true}, Case{5, 5, false}}) {
    SCOPED_TRACE(::testing::Message() << c.pattern_npr << " " << c.phase_npr);
    // Each case starts from a fresh job. The test framework has already called SetUp before the
    // body and calls TearDown after it, so the pairs in this loop come on top of that and both
    // methods must tolerate the extra call.
    SetUp();
    auto& J = job::Current();
    J.Control.Npr(1) = c.pattern_npr;
    J.Control.Phase_Npr(1, 1) = c.phase_npr;
    // The flag and the weights are static and outlive a job. Without this reset the last case, {5,
    // 5}, would find the tables left by the case before it and fail.
    KSX_PowderProfiles_Finger::tables_ready = false;
    KSX_PowderProfiles_Finger::gl_weights.fill(0.0);
    EXPECT_EQ(stop_of([] { Set_Run_Conditions(job::Current()); }), "");
    EXPECT_EQ(KSX_PowderProfiles_Finger::tables_ready, c.ready);
    // The flag alone could be set without any work being done, so the first quadrature weight is
    // checked too: it was filled with 0.0 above and can differ from 0 only if the tables were
    // computed.
    EXPECT_EQ(KSX_PowderProfiles_Finger::gl_weights[0] != 0.0, c.ready);
    Close_Run_Files(J);
    TearDown();
  }
}

// Size, strain and shift models are listed before the reflections need them.
TEST_F(Blocks, MicrostructureModelsAreListed) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Size_Model = -2;
  // The indices are component, condition, phase. The loop sets the h multiplier of condition 1 and
  // the k multiplier of condition 2, and the first of them is looked for below as "1H +   0K +
  // 0L".
  for (int c = 1; c <= 2; ++c) J.Reader.Size_Conditions(c, c, 1) = 1;
  J.Control.Phase_Flags(1).Strain_Model = 7;
  J.Reader.Strain_Axis(3, 1) = 1.0;
  J.Control.ModS(1) = -2;
  // The 2 goes into the l component of the second condition and the first one is left at zeros.
  // The listing therefore shows "0H +   0K +   2L", and the first condition is the one counted in
  // Zero_Multiplier_Shifts at the end.
  J.Reader.Shift_Conditions(3, 2, 1) = 2;
  stop_of([] { Set_Run_Conditions(job::Current()); });  // the reflection generator may not know the models yet
  // The result of the call above is dropped on purpose of its note: the listing holds what was
  // written up to a stop, so the headings can be checked whether or not the run went on to its
  // end.
  const std::string out = listing();
  for (const char* head :
       {" => The -2th model for size is used", " =>  Broadening of Bragg reflections according to the expressions:",
        " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D):",
        "     1H +   0K +   0L =   0n +/-   0 ;    Size-param:", " => The  7th model for strain is used",
        " => Uniaxial strain along a direction [S1,S2,S3]", " => Microstrain axis:   0.0000  0.0000  1.0000",
        " => The -2th model for hkl-dependent Shift is used", " => Shift conditions and shift parameters",
        "     0H +   0K +   2L =   0n +/-   0 ;    Shift-param:"})
    EXPECT_TRUE(contains(out, head)) << head;
  EXPECT_EQ(J.Setup.Zero_Multiplier_Shifts(1), 1);  // the first condition has n1 = n2 = n3 = 0
}

// Checks the fixed columns of the .rpa records by calling Write_Rpa_Summary directly, between an
// explicit opening and closing of the file, without a full run.
TEST_F(Setup_Job, RunSummaryRecordsOfThePatterns) {
  auto& J = job::Current();
  J.Control.Rpa = 1;
  // File number 4 is the .rpa file, closed below as Unit::Rpa; the site symmetry test opens the
  // .sym file with 3.
  Open_Run_File(J, 4, 1, 1);
  J.Control.Pattern_Count = 3;
  for (int p = 1; p <= 3; ++p) J.Status.File_Names(p) = "data" + std::to_string(p);
  J.Control.Job(2) = -1;
  J.Control.Npr(2) = 13;
  J.Control.Title = "COMM a comment title";
  setup::Write_Rpa_Summary(J);
  Close_Run_File(J, Unit::Rpa);
  const std::vector<std::string> lines = lines_of(read_file("job.rpa"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TITL  a comment title");  // characters 5 on of the title
  // The label "FILES => DAT-files: " takes 20 characters and each of the three names a field of
  // 512, so the record has 1556 characters, trailing blanks included. The name of pattern 2 starts
  // after the label and one full field, at offset 532.
  EXPECT_EQ(lines[2].size(), 20u + 3 * 512);  // full 512-character fields
  EXPECT_EQ(lines[2].substr(20 + 512, 5), "data2");
  // The counter goes up only when the line starts with "GLB1 ", since the second operand is
  // skipped otherwise. Three patterns give four such records: one comes ahead of the patterns'
  // own, so the third record belongs to pattern 2. Offset 5 is column 6, code 1 (Job), and offset
  // 13 is column 14, code 2 (Npr).
  int glb1 = 0;
  for (const std::string& l : lines)
    if (l.rfind("GLB1 ", 0) == 0 && ++glb1 == 3) {  // pattern 2: value k in columns 6+8(k-1)..
      EXPECT_EQ(l.substr(5, 5), "   -1");
      EXPECT_EQ(l.substr(13, 5), "   13");
    }
  EXPECT_EQ(glb1, 4);
  // 25 patterns: codes 1..20 in the record, codes 21..25 in the next.
  Open_Run_File(J, 4, 1, 1);
  // With 20 names to a record, 25 patterns need two. The file is opened anew for this, and the
  // count of 2 also shows that the DAT-files record of the three patterns did not stay in it.
  J.Control.Pattern_Count = 25;
  setup::Write_Rpa_Summary(J);
  Close_Run_File(J, Unit::Rpa);
  int dat = 0;
  for (const std::string& l : lines_of(read_file("job.rpa"))) dat += l.rfind("FILES => DAT-files: ", 0) == 0;
  EXPECT_EQ(dat, 2);
}

// A negative code negates the three components of the positive one: 27 is (-x+y,-x,z), so -27 is
// (x-y,x,-z). Likewise -24 reads (z,y,x) because 24 is (-z,-y,-x). The codes 27 and 36 take their
// texts from the hexagonal table. The blanks inside the texts are part of the expected result.
TEST(SoftConstraints, OperatorTextsOfBothTables) {
  EXPECT_EQ(setup::Constraint_Operator_Text(1), "( x, y, z)");
  EXPECT_EQ(setup::Constraint_Operator_Text(-5), "(-z,-x,-y)");
  EXPECT_EQ(setup::Constraint_Operator_Text(-24), "( z, y, x)");
  EXPECT_EQ(setup::Constraint_Operator_Text(27), "(-x+y,-x  , z)");
  EXPECT_EQ(setup::Constraint_Operator_Text(-27), "( x-y, x  ,-z)");
  EXPECT_EQ(setup::Constraint_Operator_Text(36), "( x  , x-y,-z)");
}

TEST_F(Setup_Job, PatternTextsChosenByValue) {
  auto& J = job::Current();
  struct Case {
    int nba, sign;
    const char* text;
  };
  // The same Nba means different things under its two signs: 3 is a count of given points when
  // positive and the 12-term polynomial when negative. The values 1, 3 and 6 with the sign -1 are
  // three unrelated models, so the sign and the size have to be tested together.
  const Case cases[] = {{0, 1, " => Background refined by polynomial function"},
                        {1, 1, " => Background read from file"},
                        {1, -1, " => Background refined by Debye-like and Polynomial functions"},
                        {3, 1, " => Background linearly interpolated between the    3 points given"},
                        {3, -1, " => Background adjusted by 12-terms polynomial function"},
                        {6, -1, " => Background interpolated by cubic splines between the    6 points given"}};
  // The listing keeps growing from case to case. This is harmless because the six texts are all
  // different, so a line of an earlier case cannot satisfy a later one.
  for (const Case& c : cases) {
    J.Control.Nba(1) = c.nba;
    J.Control.Nba_Sign(1) = c.sign;
    setup::Write_Background_Kind(J, 1);
    EXPECT_TRUE(has_line(c.text)) << c.text;
  }
  // Write_Background_Kind does more than write: for Nba = 2 with the sign -1 it also sets Ppl to
  // 2, so it has to run before code that depends on Ppl.
  J.Control.Nba(1) = 2;
  J.Control.Nba_Sign(1) = -1;
  setup::Write_Background_Kind(J, 1);
  EXPECT_EQ(J.Control.Ppl(1), 2);
  // Job 1 has no geometry text; Job 2 sets the X-ray flag and gets one.
  J.Control.Job(1) = 1;
  J.Control.Ilo(1) = 0;
  setup::Write_Calculation_Texts(J, 1);
  // A missing text can only be tested before the call that writes it, as nothing is taken out of
  // the listing between calls. That is why Job = 1 comes first and Job = 2 after it.
  EXPECT_FALSE(contains(listing(), "Bragg-Brentano"));
  J.Control.Job(1) = 2;
  setup::Write_Calculation_Texts(J, 1);
  EXPECT_EQ(J.Setup.Xray_Flag(1), 1);
  EXPECT_TRUE(has_line("    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"));
  // A job type the function does not know ends in a stop rather than in a listing without a text.
  J.Control.Job(1) = 5;
  EXPECT_EQ(stop_of([&] { setup::Write_Calculation_Texts(J, 1); }), " Invalid JOBTYP ");
  // The low-angle note only for the listed geometries.
  J.Control.Job(1) = 0;
  // The angle is printed with two decimals, as "t0=    5.00". The geometry that gets no note, Ilo
  // = 1, is tried before Ilo = 3 for the same reason as above: the listing is cumulative.
  J.Control.Sent0(1) = 5.0;
  J.Control.Ilo(1) = 1;
  setup::Write_Low_Angle_Notes(J);
  EXPECT_FALSE(contains(listing(), "Low angle scale"));
  J.Control.Ilo(1) = 3;
  setup::Write_Low_Angle_Notes(J);
  EXPECT_TRUE(contains(listing(), "where t0=    5.00"));
  // Neutron time of flight: two kind-of-data lines.
  J.Control.Job(1) = -1;
  // Write_Job_Kind is checked on the summary unit, not on the main listing that has_line searches
  // by default.
  setup::Write_Job_Kind(J, 1);
  EXPECT_TRUE(has_line(" => Global Refinement of neutron powder data", Unit::Summary));
  EXPECT_TRUE(has_line(" => Neutron Time-Of-Flight data", Unit::Summary));
}

TEST_F(Setup_Job, NumericalProfileFileReadOncePerRun) {
  auto& J = job::Current();
  // Writes a file of a title, a line with the number of points, the 2 columns and their parameters
  // 0.1 and 0.2, then one row per point. After the abscissa a row holds a pair of numbers for each
  // column, value first: in "1 0 2 0" the value of column 2 is the 2 that is checked below.
  auto file = [](int points) {
    std::string t = "profile\n" + std::to_string(points) + " 2 0.1 0.2\n";
    for (int i = 1; i <= points; ++i) t += std::to_string(i * 0.1) + " 1 0 2 0\n";
    write_file("job.shp", t);
  };
  // The limit is tested from both sides: 151 points stop the run and 150 are accepted. The second
  // call also shows that a stopped read does not count as done, since the corrected file is still
  // read.
  file(151);
  EXPECT_EQ(stop_of([&] { setup::Read_Numerical_Profile(J, 1); }), " => Too many points in numerical profile!");
  file(150);
  EXPECT_EQ(stop_of([&] { setup::Read_Numerical_Profile(J, 1); }), "");
  EXPECT_EQ(J.Setup.Num_Prof_Points, 150);
  EXPECT_EQ(J.Setup.Num_Prof_Columns, 2);
  EXPECT_DOUBLE_EQ(J.Setup.Num_Prof_Column_Par(2), 0.2);
  EXPECT_DOUBLE_EQ(J.Setup.Num_Prof_Value(150, 2), 2.0);
  // With the file gone, another read would have to fail. The empty stop text therefore shows that
  // the data of the first successful read are kept and the file is not opened again.
  std::filesystem::remove("job.shp");
  EXPECT_EQ(stop_of([&] { setup::Read_Numerical_Profile(J, 1); }), "");  // not read again
}

// Goes through the layouts of a background file: abscissa and intensity pairs, plain intensities
// at a constant step, and the additional profiles with their default name and their two kinds of
// error.
TEST_F(Setup_Job, BackgroundFilesAndAdditionalProfiles) {
  auto& J = job::Current();
  J.Control.NPTS(1) = 4;
  J.Control.Constant_Step(1) = 0;
  // The value -1 marks points that the read does not touch. The file gives three records for four
  // points, so point 4 must still hold it afterwards.
  for (int i = 1; i <= 4; ++i) J.Arrays.BK(i, 1) = -1.0;
  // The title and the line starting with "!" are skipped without using up a point: 5, 6 and 7 go
  // to points 1, 2 and 3.
  write_file("job.bac", "title\n10 5\n! comment\n11 6\n12 7\n");
  setup::Read_Background_File(J, 1);
  EXPECT_EQ(J.Arrays.BK(1, 1), 5.0);
  EXPECT_EQ(J.Arrays.BK(3, 1), 7.0);
  EXPECT_EQ(J.Arrays.BK(4, 1), -1.0);  // fewer records than points: the rest keeps its content
  // With a constant step the records hold intensities alone, run on over the lines. The three
  // numbers 1, 2 and 3 fall short of the four points, and here that is a stop, unlike the short
  // file of pairs above.
  J.Control.Constant_Step(1) = 1;
  write_file("job.bac", "title\n1 2\n3\n");
  EXPECT_EQ(stop_of([&] { setup::Read_Background_File(J, 1); }), " End of file *.BAC ");
  // An unnamed second profile is read from <data>_2.bac.
  J.Reader.Pattern_More(1) = 2;
  J.Reader.Num_Bkg_Profiles(1) = 2;
  // The code "first" leads to first.bac. Profile 2 is left without a code and so takes the name
  // built from the data file and its number.
  J.Reader.Bkg_Profile_Codes(1, 1) = "first";
  write_file("first.bac", "head\n1 2 3 4\n");
  // The four values of a profile may be split over lines in any way: one line in first.bac, two
  // lines here. Point 3 of profile 2 is then the 7 that opens the second line.
  write_file("pbso4_2.bac", "head\n5 6\n7 8\n");
  J.Control.Pattern_Params.Value(291, 1) = 0.5;
  setup::Read_Additional_Backgrounds(J, 1);
  EXPECT_EQ(J.Setup.Bgr_Profiles(4, 1, 1), 4.0);
  EXPECT_EQ(J.Setup.Bgr_Profiles(3, 2, 1), 7.0);
  EXPECT_TRUE(has_line("    Background profile #2 read from file: pbso4_2.bac"));
  // Two values instead of four give a read error that names the file; a file that cannot be opened
  // gives a different message, ending in the system's reason. The profiles are read in order: in
  // the last call pbso4_2.bac is still too short, yet the stop is about first.bac.
  write_file("pbso4_2.bac", "head\n5 6\n");
  EXPECT_EQ(stop_of([&] { setup::Read_Additional_Backgrounds(J, 1); }),
            " Error reading background profile in the file: pbso4_2.bac");
  std::filesystem::remove("first.bac");
  EXPECT_EQ(stop_of([&] { setup::Read_Additional_Backgrounds(J, 1); }),
            " Error opening additional background file: first.bac (No such file or directory)");
}

// The profile storage is sized once, by the largest points and profile count of all patterns,
// and counted as 4 bytes a value; a pattern without profiles lists the count 0; a profile of
// an Ins = 10 data file nullifies a record it cannot read and goes on.
TEST_F(Setup_Job, AdditionalProfileStorageAndTheirListing) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 2;
  // The largest values come from pattern 2, with 5 points and 2 profiles, but the first call is
  // for pattern 1. The extents 5, 2 and 2 thus show that the sizing looks at all patterns and not
  // just at the one being read.
  J.Control.NPTS(1) = 3;
  J.Control.NPTS(2) = 5;
  J.Reader.Pattern_More(1) = 3;
  J.Reader.Num_Bkg_Profiles(1) = 0;
  J.Reader.Pattern_More(2) = 2;
  J.Reader.Num_Bkg_Profiles(2) = 2;
  // The memory count is a running total, so the growth is compared and not the total. It is 4 * 5
  // * 2 * 2 = 80 bytes, and the same difference after the second call shows that nothing was added
  // again.
  const std::int64_t before = J.Arrays.Allocated_Memory;
  setup::Read_Additional_Backgrounds(J, 1);
  EXPECT_EQ(J.Setup.Bgr_Profiles.extent(1), 5);
  EXPECT_EQ(J.Setup.Bgr_Profiles.extent(2), 2);
  EXPECT_EQ(J.Setup.Bgr_Profiles.extent(3), 2);
  EXPECT_EQ(J.Arrays.Allocated_Memory - before, 4 * 5 * 2 * 2);
  EXPECT_TRUE(has_line(" => Additional background profiles read :  0"));
  J.Control.Ins(2) = 10;
  J.Reader.Bkg_Profile_Codes(1, 2) = "one";
  J.Reader.Bkg_Profile_Codes(2, 2) = "two";
  // For Ins = 10 the file opens with six lines that are not data, followed by pairs of abscissa
  // and intensity.
  const std::string head = "1\n2\n3\n4\n5\n6\n";
  // The third record has a letter for its intensity. Point 3 becomes 0, and the reading stays in
  // step: the next record still goes to point 4, with the value 4.
  write_file("one.bac", head + "10 1\n11 2\n12 x\n13 4\n14 5\n");
  write_file("two.bac", head + "10 6\n11 7\n12 8\n13 9\n14 10\n");
  setup::Read_Additional_Backgrounds(J, 2);
  EXPECT_EQ(J.Setup.Bgr_Profiles(3, 1, 2), 0.0);
  EXPECT_EQ(J.Setup.Bgr_Profiles(4, 1, 2), 4.0);
  EXPECT_EQ(J.Setup.Bgr_Profiles(5, 2, 2), 10.0);
  EXPECT_TRUE(console_.has_line(" =>  Read background has been nullified at point:      3"));
  EXPECT_EQ(J.Arrays.Allocated_Memory - before, 4 * 5 * 2 * 2);  // sized once
  std::filesystem::remove("one.bac");
  std::filesystem::remove("two.bac");
}

TEST_F(Setup_Job, IntegratedPatternSpectrumModels) {
  auto& J = job::Current();
  J.Control.Uni(1) = 10;
  J.Control.Inc_Spect(1) = 5;
  // The positions run 0.75, 1.00, 1.25, 1.50, 1.75. Lambda_norm is expected halfway between the
  // first and the last, at 1.25.
  for (int k = 1; k <= 5; ++k) J.Control.Bkg_Pos(k, 1) = 0.5 + 0.25 * k;
  // A model number is given, but for Job = 0 the listing must not mention absorption.
  J.Control.Abs_Model(1) = 3;
  J.Control.Det_Eff(1) = 1;
  J.Control.Job(1) = 0;
  setup::Write_Integrated_Pattern(J, 1);
  EXPECT_DOUBLE_EQ(J.Control.Lambda_norm(1), (0.75 + 1.75) / 2.0);
  EXPECT_TRUE(has_line(" -> The First coefficient is the synchrotron polarisation: rho"));
  EXPECT_FALSE(contains(listing(), "absorption"));
  // Inc_Spect = 2 takes the spectrum from the named histogram file. The title, the "XY data" line
  // and the "!" line are no data points, which leaves three records: the limits are 0.8 and 1.2,
  // and the 20 of the second record arrives in BK(2, 1).
  J.Control.Inc_Spect(1) = 2;
  J.Control.Histogram_File_Name(1) = "spectrum.his";
  write_file("spectrum.his", "TITLE spectrum\nXY data\n! note\n0.8 10\n1.0 20\n1.2 30\n");
  setup::Write_Integrated_Pattern(J, 1);
  EXPECT_EQ(J.Setup.Hist_Count(1), 3);
  EXPECT_DOUBLE_EQ(J.Control.Lambda_max(1), 1.2);
  EXPECT_EQ(J.Arrays.BK(2, 1), 20.0);
  EXPECT_TRUE(contains(listing(), "    It contains     3 points between Lambda_min =   0.80000"));
}

TEST_F(Setup_Job, PhaseNotesAndTheJbtIrfRule) {
  auto& J = job::Current();
  struct Case {
    int jbt, irf;
    const char* text;  // a line of .out, or the stop
    bool stops;
  };
  // The two rows with Jbt = -3 differ only in Irf: the value 2 is accepted and listed, 0 is an
  // illegal pair. Jbt = 4 appears twice to check two lines of the same note.
  const Case cases[] = {
      {15, 0, " => Modulated structure description", false},
      {-15, 0, " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement", false},
      {-3, 2, " => Input data if irf=2: F(H)^2", false},
      {-3, 0, " Illegal JBT and IRF ", true},
      {4, 0, "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==", false},
      {4, 0, "     Written and kept by the developers of the refinement program of this suite", false},
      {5, 0, " ==> Comments on Magnetic Refinement of phase:  1", false},
      {0, -4, "    Partial Structure Factors, Fp=A+iB, read from file", false},
  };
  for (const Case& c : cases) {
    J.Control.Phase_Flags(1).Jbt = c.jbt;
    // Str is set back to 2 for every case, so the 0 expected for |Irf| = 4 must come from the
    // calls of that case.
    J.Control.Phase_Flags(1).Str = 2;
    J.Control.Irf(1, 1) = c.irf;
    // Both functions run inside one stop_of, so a stop in Write_Phase_Notes also keeps
    // Write_Matching_Notes from running, and either of them may be the source of the expected
    // text.
    const std::string stop = stop_of([&] {
      setup::Write_Phase_Notes(J, 1, 1);
      setup::Write_Matching_Notes(J, 1, 1);
    });
    if (c.stops) {
      EXPECT_EQ(stop, c.text);
    } else {
      EXPECT_EQ(stop, "");
      EXPECT_TRUE(contains(listing(), c.text)) << c.text;
    }
    if (std::abs(c.irf) == 4) {
      EXPECT_EQ(J.Control.Phase_Flags(1).Str, 0);
    }
  }
  // For Jbt = 2 the matching notes also switch the least squares off. Irf(1, 1) still has the
  // value -4 of the last case when this is called.
  J.Control.Phase_Flags(1).Jbt = 2;
  J.Control.Least_Squares_On = 1;
  setup::Write_Matching_Notes(J, 1, 1);
  EXPECT_EQ(J.Control.Least_Squares_On, 0);
}

TEST_F(Setup_Job, MagneticDomainsStartTheDomainFile) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(1);
  // The set is cleared first and then given two domains, each with the identity as its rotation. d
  // is a reference into the control data, so the later changes of Count and Chiral are seen by the
  // next call as well.
  d = Magnetic_Domain_Set{};
  d.Count = 2;
  d.Chiral = true;
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= 3; ++i) d.Rotation(i, i, k) = 1;
  // Without the reflection output, Hkl = 0, the domain file must not even be created. This is
  // checked before the call that creates it.
  J.Control.Hkl(1) = 0;
  setup::Write_Magnetic_Domains(J, 1, 1);
  EXPECT_FALSE(std::filesystem::exists("job_mdom.hkl"));
  J.Control.Hkl(1) = 10;
  setup::Write_Magnetic_Domains(J, 1, 1);
  // The unit is closed so that the text is complete on disk, and so that the later call starts
  // from a closed unit.
  file_units::close(Mdom_Unit);
  const std::vector<std::string> l = lines_of(read_file("job_mdom.hkl"));
  ASSERT_FALSE(l.empty());
  // After 31 blanks there is one label of ten columns per domain and, as Chiral is set, one for
  // each of the two chiralities: D: 1, D: 2, Ch: 1 and Ch: 2.
  EXPECT_EQ(l.back(), std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2");
  // The heading block: three blanks, the rule, the heading, the rule, the labels.
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[l.size() - 5], "   ");
  EXPECT_EQ(l[l.size() - 4], "  " + std::string(85, '='));
  EXPECT_TRUE(contains(read_file("job_mdom.hkl"), "  => Chirality domains are included for this phase"));
  // Without domains: the title lines, the separators, the heading and a label line of 31 blanks.
  d.Count = 0;
  d.Chiral = false;
  setup::Write_Magnetic_Domains(J, 1, 1);
  file_units::close(Mdom_Unit);
  const std::string rule = "  " + std::string(85, '=');
  // The whole file is compared, which also shows that the second call replaced the first content:
  // the line about chirality domains and the old label line are gone.
  EXPECT_EQ(lines_of(read_file("job_mdom.hkl")),
            (std::vector<std::string>{
                " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1",
                " => Calculations displayed only for the first cycle", "   ", rule,
                "  = h      k      l      F2mag                  F2-for each domain                    =", rule,
                std::string(31, ' ')}));
}

TEST_F(Setup_Job, SymmetryModesReportVectorsOfMissingAtoms) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jbt = 6;
  J.Control.Phase_Flags(1).Furth = 1;
  J.Control.Further_Param_Name(98, 1) = "GM1+";
  auto& v = J.Control.Phase_Model_Data(1).Pol_Vectors;
  v.clear();
  // The labels are compared with regard to case: "Pb" is an atom of the phase and "pb" is not. The
  // two vectors with the wrong label are each reported, which gives two warnings and not one per
  // label.
  for (const char* label : {"Pb", "pb", "pb"}) {
    Phase_Model_Data_Type::Polarisation_Vector p;
    p.Nm = 1;
    p.Atm = label;
    v.push_back(p);
  }
  setup::Write_Symmetry_Modes(J, 1);
  int warnings = 0;
  for (const std::string& l : console_.lines)
    warnings += contains(l, "W A R N I N G! The atom label pb is not in the asymmetric unit!");
  EXPECT_EQ(warnings, 2);
  // The three vectors all carry Nm = 1, so the number of modes listed is 1 and not the number of
  // vectors.
  EXPECT_TRUE(contains(listing(), "       Number of independent modes:    1"));
  // A phase of Jbt = -6 gets no mode listing.
  const std::size_t before = listing().size();
  J.Control.Phase_Flags(1).Jbt = -6;
  setup::Write_Symmetry_Modes(J, 1);
  EXPECT_EQ(listing().size(), before);
}

// The limits of a parameter driving a rigid-body angle go to radians with the angle, in a
// refinement as in an annealing run, once however many atoms use it; the limits of a
// parameter driving a length stay as they are.
TEST_F(Setup_Job, RigidBodyAnglesAndTheirLimitsToRadians) {
  auto& J = job::Current();
  // The two values of Cry stand for a refinement and an annealing run. Everything the conversion
  // changes is set again at the start of each pass, because the first pass leaves the angles, the
  // limits and the step in radians.
  for (int cry : {0, 3}) {
    J.Control.Phase_Flags(1).Jbt = 4;
    J.Control.Phase_Flags(1).Nat = 2;
    J.Control.Cry = cry;
    // The codes below are in their undecoded form, ten times the parameter number plus the
    // multiplier: 41.0 is parameter 4 with the multiplier 1, and 51.0 is parameter 5. The flag has
    // to say so, or the numbers would be taken for something else.
    J.Codes.Codes_Decoded = false;
    for (int a = 1; a <= 2; ++a) {
      J.Control.Atom_Label(a) = a == 1 ? "C1" : "C2";
      J.Control.Atom_Orient_Code(a) = 1;  // angles in degrees
      J.Control.Atom_Coord_Type(a) = 2;   // one internal angle, P10
      for (int s : {7, 8, 10, 15}) J.Control.Atom_Params.Value(a, s) = 90.0;
      J.Control.Atom_Params.Code(a, 10) = 41.0;  // both azimuths driven by parameter 4
      J.Control.Atom_Params.Code(a, 9) = 51.0;   // both radii by parameter 5
    }
    J.Control.Nre = 2;
    // Two numberings meet here. ILI leads from entry i of the list to the parameter number; VLIM1
    // and VLIM2 are indexed by the parameter (4 and 5), while DVX and VL_Ch are indexed by the
    // entry (1 and 2).
    J.Arrays.ILI(1) = 4;
    J.Arrays.ILI(2) = 5;
    J.Arrays.NAMPAR(4) = "TheIn_C1";
    for (int i : {1, 2}) {
      J.Arrays.VL_Ch(i) = 0;
      J.Arrays.DVX(i) = 10.0;
    }
    J.Arrays.VLIM1(4) = J.Arrays.VLIM1(5) = 0.0;
    J.Arrays.VLIM2(4) = J.Arrays.VLIM2(5) = 180.0;
    setup::Write_Rigid_Body_Table(J, 1);
    const double to_rad = 0.017453292519943295;
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 7), 90.0 * to_rad);  // orientation of the body's first atom
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, 7), 90.0);           // not the second's
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, 10), 90.0 * to_rad);
    // Both atoms use parameter 4, so a conversion made per atom would apply the factor twice and
    // give about 0.055 instead of 3.14159. VL_Ch(1) = 1 records that the limits of this entry have
    // been changed.
    EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(4), 180.0 * to_rad) << "Cry " << cry;  // once for both atoms
    EXPECT_DOUBLE_EQ(J.Arrays.DVX(1), 10.0 * to_rad);
    EXPECT_EQ(J.Arrays.VL_Ch(1), 1);
    // Parameter 5 drives the radii, which are lengths: its limit, its step and its VL_Ch entry
    // must come out unchanged.
    EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(5), 180.0);
    EXPECT_DOUBLE_EQ(J.Arrays.DVX(2), 10.0);
    EXPECT_EQ(J.Arrays.VL_Ch(2), 0);
    EXPECT_TRUE(contains(listing(), "Limits and step for Simulated Annealing: TheIn_C1"));
  }
  // The header: blank lines before it, after its title, before the column titles and after them.
  const std::vector<std::string> l = listing_lines();
  // The listing holds the header of both passes and find gives the first. The check below makes
  // sure that there is a line before it and that at[9] exists, as the iterator is indexed from -1
  // to 9.
  const auto at = std::find(l.begin(), l.end(), " => Initial parameters ==>");
  ASSERT_TRUE(at != l.begin() && l.end() - at > 10) << listing();
  EXPECT_EQ(at[-1], "");
  EXPECT_EQ(at[1], "");
  EXPECT_EQ(at[2], " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters");
  EXPECT_EQ(at[6], "");
  EXPECT_EQ(at[7].rfind(" Atom    Ntyp                  P1", 0), 0u);
  EXPECT_EQ(at[9], "");
}

TEST_F(Setup_Job, MagneticTableMarksTheVectorsOfMagneticAtoms) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jbt = -1;
  J.Control.Phase_Flags(1).Hel = 2;
  J.Control.Phase_Flags(1).Isy = -2;
  // The marks are cleared so that a mark found afterwards was set by this call. Atom 1 is magnetic
  // and uses vector 2, which gets marked; atom 2 names vector 3 but has no Atom_Imag set here, so
  // that vector stays unmarked.
  J.Setup.Vector_Used.fill(0);
  J.Control.Atom_Imag(1) = 1;
  J.Control.Atom_Ikv(1) = 2;
  J.Control.Atom_Ikv(2) = 3;
  setup::Write_Magnetic_Table(J, 1);
  EXPECT_EQ(J.Setup.Vector_Used(2, 1), 1);
  EXPECT_EQ(J.Setup.Vector_Used(3, 1), 0);
  EXPECT_TRUE(contains(listing(), "Mr        Mi        Chi"));
}

TEST_F(Setup_Job, SiteSymmetryBlocksOfTheSymmetryFile) {
  auto& J = job::Current();
  // The only symmetry besides the lattice is the inversion. Atom 1 at (0.1, 0.2, 0.3) is in a
  // general position with two equivalents, and atom 2 at (0.5, 0.5, 0.5) lies on a centre and has
  // one, which are the multiplicities set below.
  set_phase("P -1", {5.0, 6.0, 7.0}, {80.0, 85.0, 95.0});
  J.Control.Phase_Flags(1).Nat = 2;
  for (int k = 1; k <= 3; ++k) {
    J.Control.Atom_Params.Value(1, k) = 0.1 * k;
    J.Control.Atom_Params.Value(2, k) = 0.5;
  }
  J.Control.Atom_Mult(1) = 2;
  J.Control.Atom_Mult(2) = 1;
  Open_Run_File(J, 3, 1, 1);
  setup::Write_Sym_Site_Block(J, 1, 1);
  setup::Write_Sym_Site_Block(J, 2, 1);
  Close_Run_File(J, Unit::Sym);
  const std::vector<std::string> l = lines_of(read_file("job.sym"));
  int general = 0, operators = 0, orbit = 0;
  // Each comparison adds 0 or 1 to its counter. Orbit lines have no keyword, so they are
  // recognised by nine leading blanks together with an opening bracket.
  for (const std::string& s : l) {
    general += contains(s, "The above atom is in a general position");
    operators += s.rfind("     Operator ", 0) == 0;
    orbit += s.rfind("         ", 0) == 0 && contains(s, "(  ");
  }
  EXPECT_EQ(general, 1);
  EXPECT_EQ(operators, 1);
  EXPECT_EQ(orbit, 3);  // two positions of the general atom, one of the centre
}

TEST_F(Setup_Job, ShapeConditionsMendXYAndTheMarchDollaseOne) {
  auto& J = job::Current();
  J.Control.Phase_Npr(1, 1) = 7;
  // Only the negative one of the two is replaced: X goes from -0.01 to 0.001 and Y keeps its 0.02.
  // The change is reported on the console.
  J.Control.Phase_Pattern_Params.Value(1, Slot_PX, 1) = -0.01;
  J.Control.Phase_Pattern_Params.Value(1, Slot_PY, 1) = 0.02;
  J.Control.Nor(1) = 1;
  // The value is close to 1 without being equal to it, so the check must work within a tolerance.
  // A March-Dollase coefficient of 1 means no preferred orientation at all; the refinement is
  // started from 0.999 instead.
  J.Control.Phase_Pattern_Params.Value(1, Slot_Pref1, 1) = 1.000001;
  J.Control.Phase_Pattern_Params.Code(1, Slot_Pref1, 1) = 31.0;
  setup::Write_Phase_Profile(J, 1);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_PX, 1), 0.001);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_PY, 1), 0.02);
  bool told = false;
  for (const std::string& l : console_.lines) told = told || contains(l, "Input X and/or Y parameters negative!");
  EXPECT_TRUE(told);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_Pref1, 1), 0.999);
  EXPECT_TRUE(has_line("    S_L is source width/detector distance"));
}

TEST_F(Setup_Job, IntegratedPhaseScalesAndDomainFractions) {
  auto& J = job::Current();
  J.Control.Irf(1, 1) = 4;
  // The fractions are listed six to a line, so seven domains reach the second line, labelled (
  // 7:12).
  J.Control.Phase_Flags(1).N_Domains = 7;
  setup::Write_Integrated_Phase(J, 1, 1);
  bool second_empty = false;
  for (const std::string& l : listing_lines())
    if (l.rfind("                     ( 7:12):", 0) == 0) second_empty = fixfmt::trimmed(l).size() == 29;
  EXPECT_TRUE(second_empty);
  J.Control.Phase_Flags(1).N_Domains = 0;
  J.Control.Num_ScaleFact(1, 1) = 7;
  setup::Write_Integrated_Phase(J, 1, 1);
  EXPECT_TRUE(contains(listing(), " => Scale factors ( 7:12) :"));
  EXPECT_FALSE(contains(listing(), " => Scale factors (13:18) :"));
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

using testing::Setup_Job;

TEST_F(Setup_Job, NuclearAndMagneticAtomLines) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jbt = 10;
  J.Control.Phase_Flags(1).Nat = 2;
  J.Control.Atom_Typ(1) = "MULT";
  J.Control.Atom_N_t(1) = 4;
  J.Control.Atom_Spc(1) = 1;
  // The record is cleared first and then told to build its axes from atoms named in the text line,
  // instead of from an angle and an axis as in the next test.
  J.Control.Multipole_Frame_Lines(1) = Multipole_Frame_Line{};
  J.Control.Multipole_Frame_Lines(1).By_Atoms = true;
  J.Control.Multipole_Frame_Lines(1).Line = "1 2 Pb S Pb O1";
  J.Control.Atom_N_t(2) = 5;
  setup::Write_Nuclear_Magnetic_Table(J, 1);
  const std::string l = listing();
  std::size_t formf = 0;
  // The search goes on one character after each hit, so several form-factor groups on one line
  // would be counted as well.
  for (std::size_t at = l.find("Formf: "); at != std::string::npos; at = l.find("Formf: ", at + 1)) ++formf;
  EXPECT_EQ(formf, 5u + 2u);  // five groups for MULT, two for the N_t = 5 atom
  EXPECT_LT(l.find("Betas: "), l.rfind("Formf: "));  // betas before the form factor
  EXPECT_NE(l.find("  Local cartesian axes obtained from the following info:"), std::string::npos);
  // The frame from the atoms (built with the phase's profile block): a unit first axis along Pb->S.
  setup::Write_Phase_Profile(J, 1);
  const auto& m = J.Control.Multipole_Frame_Lines(1).Matrix;
  EXPECT_NEAR(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0], 1.0, 1e-12);
  EXPECT_EQ(J.Control.Atom_Mult(1), 4);
  // |Jbt| = 15: three displacement terms.
  J.Control.Phase_Flags(1).Jbt = 15;
  J.Control.Atom_N_t(1) = 0;
  J.Control.Atom_N_Dvec(1) = 3;
  // This value is looked for as "0.12500" on a displacement line, so that the terms are known to
  // be filled from the atom's parameters.
  J.Control.Atom_Params.Value(1, 39) = 0.125;
  setup::Write_Nuclear_Magnetic_Table(J, 1);
  std::size_t depla = 0;
  bool third = false;
  for (const std::string& s : listing_lines()) {
    depla += s.find("depla: ") != std::string::npos;
    third = third || (s.find("depla: ") != std::string::npos && s.find("   0.12500") != std::string::npos);
  }
  EXPECT_EQ(depla, 3u);
  EXPECT_TRUE(third);
}

TEST_F(Setup_Job, LocalFrameOfAMultipolarAtomFromAngleAndAxis) {
  auto& J = job::Current();
  // The local axes are the Cartesian axes turned by the angle about c: a vector along x has
  // local components (cos, -sin, 0). The profile block of the phase's first pattern builds and
  // lists the matrix, column by column; an MPOL atom has none.
  J.Control.Phase_Flags(1).Jbt = 10;
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Atom_Typ(1) = "DIPO";
  J.Control.Atom_N_t(1) = 4;
  J.Control.Atom_Spc(1) = 1;
  J.Control.Multipole_Frame_Lines(1) = Multipole_Frame_Line{};
  J.Control.Multipole_Frame_Lines(1).Angle = 30.0;
  J.Control.Multipole_Frame_Lines(1).Axis = {0, 0, 1};
  J.Control.Multipole_Frame_Lines(1).Exponents = {5, -2, 0, 0, 0, 0};
  setup::Write_Nuclear_Magnetic_Table(J, 1);
  // The line names the orbital's exponent n, the first of the record's integers.
  EXPECT_TRUE(has_line("   Radial Model (n):  5"));
  J.Control.Atom_Typ(2) = "MPOL";
  J.Control.Atom_Spc(2) = 1;
  setup::Write_Phase_Profile(J, 1);
  const auto& m = J.Control.Multipole_Frame_Lines(1).Matrix;
  // For 30 degrees the cosine is 0.8660 and the sine 0.5. The minus sign belongs to m[1][0]: it is
  // the axes that turn, so a fixed vector appears turned the other way. Swapping rows and columns
  // would move the sign and fail here.
  EXPECT_NEAR(m[0][0], std::cos(M_PI / 6), 1e-12);
  EXPECT_NEAR(m[1][0], -std::sin(M_PI / 6), 1e-12);
  EXPECT_NEAR(m[2][0], 0.0, 1e-12);
  EXPECT_NEAR(m[2][2], 1.0, 1e-12);
  const std::vector<std::string> l = listing_lines();
  const auto at = std::find(l.begin(), l.end(), " => Rotation matrix to local cartesian axis for atom: Pb      DIPO");
  ASSERT_TRUE(at != l.end() && l.end() - at >= 5) << listing();
  EXPECT_EQ(at[-1], "");
  // This line is column 0 of the matrix, (m[0][0], m[1][0], m[2][0]), which is why -0.5000 stands
  // in the first listed line.
  EXPECT_EQ(at[1], "      0.8660     -0.5000      0.0000");
  EXPECT_EQ(at[2], "      0.5000      0.8660      0.0000");
  EXPECT_EQ(at[3], "      0.0000      0.0000      1.0000");
  EXPECT_EQ(at[4], "");
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("local cartesian axis for atom") != std::string::npos; }), 1);
  // The matrix must come after the cell constraints. If that line were missing, find would return
  // the end of the list, whose position is beyond the matrix, and the check would fail too.
  EXPECT_LT(std::find(l.begin(), l.end(), " => Cell constraints according to Laue symmetry: mmm") - l.begin(), at - l.begin());
}

TEST_F(Setup_Job, SuppliedScatteringFactors) {
  auto& J = job::Current();
  // Entry 1 as the reader leaves it: its record and species 1 of the pattern.
  auto& S = J.Structure;
  J.Control.Nsc(1) = -1;
  J.Reader.Scatt_Entries(1, 1) = Scatt_Factor_Entry{};
  J.Reader.Scatt_Entries(1, 1).Kind = 1;
  S.Species_Code(1, 1) = "PB";
  S.Form_Points(1, 1) = 2;
  // The second of the two table points is at 100, and its value is left at zero, which gives the
  // row "100.00000       0.00000" looked for below.
  S.Form_S(2, 1, 1) = 100.0;
  setup::Write_Scattering_Factors(J, 1);
  EXPECT_TRUE(has_line("     *(Tables for Linear Interpolation)*"));
  EXPECT_TRUE(has_line("     100.00000       0.00000"));
  // Kind 2 takes the coefficients of the internal table, listed under the lower-case code.
  J.Control.Nsc(1) = 1;
  J.Reader.Scatt_Entries(1, 1).Kind = 2;
  // The correction is given before the call and must survive it: the internal table supplies the
  // coefficients but does not replace this value.
  S.Dfp(1, 1) = -4.0;
  setup::Write_Scattering_Factors(J, 1);
  EXPECT_EQ(S.Species_Code(1, 1), "pb");
  EXPECT_GT(S.Form_Values(10, 1, 1), 70.0);
  EXPECT_DOUBLE_EQ(S.Dfp(1, 1), -4.0);
  // The two lines are matched with the line break between them, so they must follow each other
  // directly. The coefficient is formatted from the stored value, so the check ties the listing to
  // the stored data and not to a number written here.
  EXPECT_NE(listing().find(" -> For pb   Dfp= -4.000000 Dfpp=  0.000000\n    Coefficients: " +
                           fixfmt::F(S.Form_Values(1, 1, 1), 10, 6)),
            std::string::npos)
      << listing();
  // Electron data: the Mott-formula note and f', f'' set to 0.
  J.Control.Job(1) = 4;
  J.Reader.Scatt_Entries(1, 1).Kind = 1;
  // The correction is held twice, in the reader's record and in the species data, and both copies
  // are set so that each can be seen to go to 0.
  J.Reader.Scatt_Entries(1, 1).A = 0.5;
  S.Dfp(1, 1) = 0.5;
  setup::Write_Scattering_Factors(J, 1);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).A, 0.0);
  EXPECT_EQ(S.Dfp(1, 1), 0.0);
  EXPECT_NE(listing().find(" => Electron diffraction, scattering factors calculated using the Mott formula"),
            std::string::npos);
  // Neutron lengths of kind 0: listed as lengths, their coefficients cleared.
  J.Control.Job(1) = 1;
  J.Reader.Scatt_Entries(1, 1).Kind = 0;
  J.Reader.Scatt_Entries(1, 1).F[0] = 3.0;
  S.Form_Values(1, 1, 1) = 3.0;
  // For a neutron job the real part of the length is taken from Dfp, here 0.94. The label "pb" in
  // the expected line is the lower-case code left by the Kind = 2 step above.
  S.Dfp(1, 1) = 0.94;
  setup::Write_Scattering_Factors(J, 1);
  EXPECT_TRUE(has_line(" => Scattering lengths (real & imaginary parts) ==>"));
  EXPECT_TRUE(has_line("    For pb     0.940000  0.000000"));
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).F[0], 0.0);
  EXPECT_EQ(S.Form_Values(1, 1, 1), 0.0);
}

TEST_F(Setup_Job, AngleAndMomentConstraints) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Ang = 1;
  // The two codes belong to the two outer atoms of the angle and are looked up separately: -5
  // gives an inverted operator of the first table and 27 one of the hexagonal table.
  J.Reader.Angle_Restraints(1) = {Angle_Restraint{"O1", "S", "O2", -5, 27, {}, {}, 109.5, 0.5}};
  J.Reader.Moment_Restraints(1) = {Moment_Restraint{"Fe", 4.5, 0.1}};
  setup::Write_Soft_Constraints(J, 1);
  const std::string l = listing();
  EXPECT_NE(l.find("     (-5)     (-z,-x,-y) + {"), std::string::npos);
  EXPECT_NE(l.find("     (27) (-x+y,-x  , z) + {"), std::string::npos);  // the hexagonal table
  EXPECT_NE(l.find("    Moment of Fe is    4.500 with standard error:  0.10000"), std::string::npos);
  int see = 0;
  for (const std::string& s : listing_lines(Unit::Summary)) see += s == "    (See output file *.OUT for symmetry details)";
  EXPECT_EQ(see, 1);  // after the angles, never after the moments
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

using testing::Setup_Job;

TEST_F(Setup_Job, PatternCoefficientsByAbscissaAndBackgroundKind) {
  auto& J = job::Current();
  J.Control.Uni(1) = 1;
  J.Control.Npr(1) = 9;
  J.Control.Nba(1) = 2;  // a point background: no coefficient lines
  J.Control.Nba_Sign(1) = 1;
  setup::Write_Pattern_Coefficients(J, 1);
  // Npr = 9 gives three such lines. The listing is not cleared, so the count after Npr = 10
  // contains them as well: the second call alone adds eight.
  EXPECT_EQ(count_lines(" and code") + count_lines("detector angle"), 3);
  J.Control.Npr(1) = 10;
  setup::Write_Pattern_Coefficients(J, 1);
  EXPECT_EQ(count_lines(" and code") + count_lines("detector angle"), 3 + 8);
  // Microabsorption only for the listed geometries; no window for a positive Nba = 2.
  J.Control.Uni(1) = 0;
  J.Reader.Pattern_More(1) = 3;
  // The geometry without microabsorption is tried first, while the count is still 0. After the
  // change to Ilo = 0 exactly one line is expected, so the earlier call cannot have contributed.
  J.Control.Ilo(1) = 1;
  J.Control.Nba(1) = 2;
  J.Control.Nba_Sign(1) = 1;
  setup::Write_Pattern_Coefficients(J, 1);
  EXPECT_EQ(count_lines("Microabsorption"), 0);
  EXPECT_EQ(count_lines("Window for Fourier"), 0);
  J.Control.Ilo(1) = 0;
  J.Control.Nba(1) = 1;
  setup::Write_Pattern_Coefficients(J, 1);
  EXPECT_EQ(count_lines(" => Microabsorption parameters P0,Cp,Tau:"), 1);
  EXPECT_EQ(count_lines("    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b"), 1);
  // The twelve-term polynomial: coefficients 7 to 12 on a line of their own (G15.6), then
  // their codes (F12.2).
  J.Control.Nba(1) = 3;
  J.Control.Nba_Sign(1) = -1;
  // Coefficients 7 to 12 are parameters 20 to 25. The values are 1.5 * (k - 19), from 1.5 to 9.0,
  // and the codes 10k + 1, from 201 to 251; as all differ, a misplaced one would show.
  for (int k = 20; k <= 25; ++k) {
    J.Control.Pattern_Params.Value(k, 1) = 1.5 * (k - 19);
    J.Control.Pattern_Params.Code(k, 1) = 10.0 * k + 1.0;
  }
  setup::Write_Pattern_Coefficients(J, 1);
  EXPECT_TRUE(has_line("    1.50000        3.00000        4.50000        6.00000        7.50000        9.00000"));
  EXPECT_TRUE(has_line("      201.00      211.00      221.00      231.00      241.00      251.00"));
}

TEST_F(Setup_Job, PolynomialOriginIsWrittenInItsEightColumns) {
  auto& J = job::Current();
  // F8.3 for every abscissa: a time-of-flight origin of 12000 us does not fit and shows asterisks.
  const struct {
    int uni;
    double origin;
    const char* field;
  } cases[] = {{0, 45.0, "  45.000"}, {0, 150.5, " 150.500"}, {1, 9999.5, "9999.500"},
               {1, 12000.0, "********"}, {2, 30.0, "  30.000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    J.Control.Uni(1) = c.uni;
    J.Control.Nba(1) = 0;
    J.Control.Nba_Sign(1) = 1;
    J.Control.Bkpos(1) = c.origin;
    setup::Write_Pattern_Coefficients(J, 1);
    const std::string want = std::string(" => Origin of polynomial at 2theta/TOF/E(KeV): ") + c.field;
    // The lines of the earlier cases are still in the listing, so the loop runs to the end and
    // keeps the last match, the one written for this case.
    std::string written;
    for (const std::string& l : listing_lines())
      if (l.starts_with(" => Origin of polynomial")) written = l;
    EXPECT_EQ(written.substr(0, want.size()), want);
    // Nothing but blanks may follow the field, otherwise a number that was written too wide could
    // pass the comparison of its first characters.
    EXPECT_EQ(written.find_first_not_of(' ', want.size()), std::string::npos) << written;
  }
}

TEST_F(Setup_Job, ChebyshevSpectrumListsSixtyCoefficients) {
  auto& J = job::Current();
  J.Control.Uni(1) = 10;
  J.Control.Inc_Spect(1) = 1;
  // Each parameter gets its own number as its value, so the listing shows directly which one was
  // printed where.
  for (int k = 41; k <= 100; ++k) J.Control.Pattern_Params.Value(k, 1) = k;
  setup::Write_Integrated_Pattern(J, 1);
  const std::vector<std::string> l = listing_lines();
  std::size_t at = 0;
  while (at < l.size() && l[at] != " -> Chebychev coefficients and refinement codes:  ") ++at;
  // Sixty coefficients at six to a line make ten lines, each followed by a line of codes. The last
  // coefficients start at 95 = 41 + 9 * 6, on line at + 1 + 2 * 9 = at + 19. The check also covers
  // their codes on the next line and stops the test if the heading was not found.
  ASSERT_LT(at + 20, l.size());
  EXPECT_EQ(l[at + 1], fixfmt::F(41, 12, 5) + fixfmt::F(42, 12, 5) + fixfmt::F(43, 12, 5) + fixfmt::F(44, 12, 5) +
                           fixfmt::F(45, 12, 5) + fixfmt::F(46, 12, 5));
  EXPECT_EQ(l[at + 19].substr(0, 12), fixfmt::F(95, 12, 5));
}

TEST_F(Setup_Job, HarmonicsOfAShapeAtom) {
  auto& J = job::Current();
  J.Control.Atom_N_t(1) = 4;
  J.Control.Atom_Typ(1) = "SASH";
  J.Control.Atom_Spc(1) = 1;
  J.Control.Shape_Records(1) = Shape_Record{};
  J.Control.Shape_Records(1).Kind = "klj";
  J.Control.Shape_Records(1).Terms = 2;
  // Index counts from 0, so this is the second term. The first one keeps the zeros of the cleared
  // record and is listed as "0  0" before "4  1".
  J.Control.Shape_Records(1).Index[1] = {4, 1, 0};
  setup::Write_Atom_Extra_Lines(J, 1);
  EXPECT_TRUE(has_line("  Indices of Klj (l,j):   0  0    4  1"));
  // The kind is compared with regard to case: "Klj" writes no line of indices, so the count stays
  // at the one line of "klj".
  J.Control.Shape_Records(1).Kind = "Klj";
  setup::Write_Atom_Extra_Lines(J, 1);
  int index_lines = 0;
  for (const std::string& l : listing_lines()) index_lines += l.find("Indices of") != std::string::npos;
  EXPECT_EQ(index_lines, 1);
}

}  // namespace
}  // namespace tavrel
