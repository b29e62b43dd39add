// The editor's reading of control files: the listing a title asks for, its limits and messages,
// and the data-file names of the multi-pattern layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;
using namespace editor_test_support;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string i4(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

// pbso4.pcr with n excluded regions after its background points.
std::string pbso4_with_excluded(int n) {
  std::string regions;
  for (int i = 0; i < n; ++i) regions += "  " + std::to_string(200 + i) + ".0  " + std::to_string(200 + i) + ".5\n";
  std::string text = replaced(example("pbso4_xray/pbso4.pcr"), "   0   5   1  20   0", "   0   5   1  20" + i4(n));
  return replaced(text, "  160.0000    203.000    221.00\n", "  160.0000    203.000    221.00\n" + regions);
}

}  // namespace

// A title holding print_pcr in any case writes debug_PCR.lst with the title and the lines read;
// it is complete also when the read fails. Without the word no listing is written.
TEST(EditorReadingFiles, TheListingATitleAsksFor) {
  const fs::path dir = scratch("listing");
  const std::string text = example("pbso4_xray/pbso4.pcr");
  write_file(dir / "plain.pcr", text);
  write_file(dir / "listed.pcr", "PbSO4 Print_PCR" + text.substr(text.find('\n')));
  write_file(dir / "failed.pcr", "PbSO4 PRINT_pcr" + pbso4_with_excluded(31).substr(text.find('\n')));
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"plain"});
  EXPECT_FALSE(fs::exists(dir / "debug_PCR.lst"));
  Scribon().Editor_State.File_Code = "listed";
  Open_Control_File(Scribon());
  ASSERT_TRUE(box_texts().empty());
  std::string listing = read_file(dir / "debug_PCR.lst");
  EXPECT_EQ(listing.substr(0, listing.find('\n')), "PbSO4 Print_PCR");
  EXPECT_NE(listing.find("   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"), std::string::npos);
  Scribon().Editor_State.File_Code = "plain";
  Open_Control_File(Scribon());
  Scribon().Editor_State.File_Code = "failed";
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 1u);
  listing = read_file(dir / "debug_PCR.lst");
  EXPECT_EQ(listing.substr(0, listing.find('\n')), "PbSO4 PRINT_pcr");
  EXPECT_NE(listing.find("   0   5   1  20  31"), std::string::npos) << listing;
}

// At most 30 excluded regions a pattern: 30 are read, 31 are refused with the reader's lines.
TEST(EditorReadingFiles, ExcludedRegionLimit) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("excluded");
  write_file(dir / "thirty.pcr", pbso4_with_excluded(30));
  write_file(dir / "many.pcr", pbso4_with_excluded(31));
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"thirty"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(J.Control.Nex(1), 30);
  EXPECT_DOUBLE_EQ(J.Control.HighT(30, 1), 229.5);
  Scribon().Editor_State.File_Code = "many";
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(box_texts()[0].substr(0, box_texts()[0].find("\r Too many excluded regions\r")),
            "          Number of excl. regions/pattern:   31\r  Maximum number of excl. regions/pattern:   30");
}

// A file without an NPATT line is read without a question, its data file the header comment's; in the
// multi-pattern layout a name without extension takes ".dat" when that file exists, and the
// message of a missing one names the ".int" file.
TEST(EditorReadingFiles, DataFileNames) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("data_names");
  write_file(dir / "pbso4.pcr", example("pbso4_xray/pbso4.pcr"));
  std::string two = example("tof_two_banks/twobanks.pcr");
  two = replaced(two, "pbso4_banks.dat\npbso4_banks.dat\n", "abc\nabc\n");
  write_file(dir / "two.pcr", two);
  Session s(dir, platform::Script{}.box().box());
  Start_Editor(Scribon(), {"pbso4"});
  ASSERT_TRUE(box_texts().empty());
  // The header comment does not name the data file: it stays as Open left it.
  EXPECT_EQ(J.Status.File_Names(1), "");
  EXPECT_EQ(J.Status.Data_Ext(1), "");
  EXPECT_TRUE(J.Reader.Single_Layout);
  Scribon().Editor_State.File_Code = "two";
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find(" The data file: abc.int does not exist! -> Pattern#  1"), std::string::npos) << box_texts()[0];
  // The file of a calculated pattern is checked as well.
  write_file(dir / "calc.pcr", replaced(two, "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt# 1",
                                        "   2   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt# 1"));
  Scribon().Editor_State.File_Code = "calc";
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 2u);
  EXPECT_NE(box_texts()[1].find(" The data file: abc.int does not exist! -> Pattern#  1"), std::string::npos) << box_texts()[1];
  write_file(dir / "abc.dat", "");
  Scribon().Editor_State.File_Code = "two";
  Open_Control_File(Scribon());
  EXPECT_EQ(box_texts().size(), 2u);
  EXPECT_FALSE(J.Reader.Single_Layout);
  EXPECT_EQ(J.Status.Data_Ext(2), ".dat");
}

// The editor reads a pattern of any x unit (below 1 with the 10-value instrument line, from 1 up
// with the 3-value line; the refinement program reads the 10-value line for every unit but time of
// flight, energy and integrated data), and checks the data file of a pattern of Uni 10 as of any
// other.
TEST(EditorReadingFiles, AnyXUnitAndTheDataFileOfEveryPattern) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("any_unit", "tof_two_banks");
  const std::string flags = "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::string instrument =
      " 1.540560 1.544330  0.50000   70.000  8.0000  1.0000  0.0000   60.00    0.0000  0.0000\n";
  const std::string xray = example("pbso4_xray/pbso4.pcr");
  write_file(dir / "unit_m1.pcr", replaced(xray, flags, replaced(flags, "   0   0   0   0\n", "  -1   0   0   0\n")));
  write_file(dir / "unit5.pcr",
             replaced(replaced(xray, flags, replaced(flags, "   0   0   0   0\n", "   5   0   0   0\n")), instrument, "   70.000  8.0000  0\n"));
  const std::string two = example("tof_two_banks/twobanks.pcr");
  write_file(dir / "unit10.pcr", replaced(replaced(two, "   1   0   0   0  !-> Patt# 2", "  10   0   0   0  !-> Patt# 2"),
                                          "pbso4_banks.dat\npbso4_banks.dat\n", "pbso4_banks.dat\nlaue_set\n"));
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {});
  const struct {
    const char* code;
    int uni;
    double bkpos;
  } opened[] = {{"unit_m1", -1, 70.0}, {"unit5", 5, 70.0}};
  for (const auto& c : opened) {
    SCOPED_TRACE(c.code);
    Scribon().Editor_State.File_Code = c.code;
    Open_Control_File(Scribon());
    ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
    EXPECT_EQ(J.Control.Uni(1), c.uni);
    EXPECT_DOUBLE_EQ(J.Control.Bkpos(1), c.bkpos);
    EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 160.0);
  }
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.0);  // the 3-value line leaves no wavelength
  Scribon().Editor_State.File_Code = "unit10";
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find(" The data file: laue_set.int does not exist! -> Pattern#  2"), std::string::npos)
      << box_texts()[0];
  fs::remove_all(dir);
}

// With a resolution file the wavelengths, Ratio, Cthm and Rpolarz that it gives stay; the
// instrument line's values for them are dropped, its other values taken.
TEST(EditorReadingFiles, ValuesOfTheResolutionFileStay) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("res_values");
  std::string text = replaced(example("pbso4_xray/pbso4.pcr"),
                              "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n",
                              "   0   5   1  20   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\ninst.irf\n");
  write_file(dir / "res.pcr", text);
  write_file(dir / "inst.irf", "Instrument\nWAVE 1.2 1.3 0.4\nCTHM 0.8\nRKK 0.33\n0.01 -0.02 0.03 0.001 0.002 0.0\n");
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"res"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(J.Control.Res(1), 1);
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.2);
  EXPECT_DOUBLE_EQ(J.Control.Lambda2(1), 1.3);
  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 0.4);
  EXPECT_DOUBLE_EQ(J.Control.Cthm(1), 0.8);
  EXPECT_DOUBLE_EQ(J.Control.Rpolarz(1), 0.33);
  EXPECT_DOUBLE_EQ(J.Control.Bkpos(1), 70.0);
  EXPECT_DOUBLE_EQ(J.Control.Wdt(1), 8.0);
}

// The editor applies neither FIX_ nor SAME: the codes of the species named and the stored SAME
// line (its minus sign included) are saved as the file gave them.
TEST(EditorReadingFiles, FixAndSameLinesLeaveTheCodes) {
  const fs::path dir = scratch("fix_same");
  write_file(dir / "cmd.pcr", replaced(example("pbso4_xray/pbso4.pcr"), "\nPbSO4\n",
                                       "\nPbSO4\nCOMMANDS\nFIX_SPC PB\nSAME_BISO O -0.5\nEND\n"));
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"cmd"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  ASSERT_TRUE(Save_Control_File(Scribon()));
  const std::string saved = read_file(dir / "cmd.pcr");
  EXPECT_NE(saved.find("SAME_BISO O -0.5"), std::string::npos) << saved;
  EXPECT_NE(saved.find("301.00     0.00   311.00   411.00"), std::string::npos) << saved;
}

// The editor's own reading of the instrument and range lines: a pattern of Uni 10 keeps Cry 0
// and reads the 3-value line, its range and its background; WGHT lines are not read, so the
// first one fails; a Laue file's file lines fail as well.
TEST(EditorReadingFiles, LinesTheEditorDoesNotRead) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("own_lines");
  const std::string flags = "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n";
  std::string laue_unit = replaced(example("pbso4_xray/pbso4.pcr"), flags,
                                   "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0  10   0   0   0\n");
  laue_unit = replaced(laue_unit, " 1.540560 1.544330  0.50000   70.000  8.0000  1.0000  0.0000   60.00    0.0000  0.0000\n",
                       "   70.000  8.0000  0\n");
  write_file(dir / "unit10.pcr", laue_unit);
  write_file(dir / "wght.pcr", replaced(example("pbso4_xray/pbso4.pcr"), flags,
                                        "   0   5   1  20   0   0   0   0   3   0   0   0   0   0   0   0   0   0   0\n"
                                        "WGHT 0.1 0 0 0 0 0.33\n"));
  const fs::path laue = example_folder("own_lines_laue", "pbso4_laue");
  fs::copy_file(laue / "pbso4laue.pcr", dir / "pbso4laue.pcr");
  Session s(dir, platform::Script{}.box().box());
  Start_Editor(Scribon(), {"unit10"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(J.Control.Cry, 0);
  EXPECT_EQ(J.Reader.Int_Data(1), 0);
  EXPECT_DOUBLE_EQ(J.Control.Bkpos(1), 70.0);
  EXPECT_DOUBLE_EQ(J.Control.Wdt(1), 8.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.025);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 160.0);
  EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(20, 1), 160.0);
  const struct {
    const char* code;
    const char* message;
  } refused[] = {
      {"wght", " => Please check your input file at line: "},
      {"pbso4laue", " => Please check your input file at line: "},
  };
  std::size_t shown = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.code);
    Scribon().Editor_State.File_Code = c.code;
    Open_Control_File(Scribon());
    ASSERT_EQ(box_texts().size(), ++shown);
    EXPECT_NE(box_texts().back().find(c.message), std::string::npos) << box_texts().back();
  }
  fs::remove_all(laue);
}

// The editor checks only that a resolution file exists: one that cannot be read is reported by
// the opener of the resolution-file reader, and a missing one with the reader's message.
TEST(EditorReadingFiles, AResolutionFileNeedOnlyExistForItsNameLine) {
  const fs::path dir = scratch("res_exists");
  write_file(dir / "res.pcr", replaced(example("pbso4_xray/pbso4.pcr"),
                                       "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n",
                                       "   0   5   1  20   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\ninst.irf\n"));
  Session s(dir, platform::Script{}.box().box());
  Start_Editor(Scribon(), {"res"});
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find(" The IRF file: inst.irf does not exist! -> Pattern#  1"), std::string::npos) << box_texts()[0];
  fs::create_directories(dir / "inst.irf");
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 2u);
  EXPECT_EQ(box_texts()[1].find(" The IRF file: "), std::string::npos) << box_texts()[1];
  EXPECT_NE(box_texts()[1].find("Error opening Instrumental Resolution File: inst.irf"), std::string::npos) << box_texts()[1];
}

// The resolution-file and .spr name lines are read in 512 characters: what follows them is no
// part of the name.
TEST(EditorReadingFiles, NameLinesAreReadIn512Characters) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("names_512");
  const std::string tail = std::string(502, ' ') + "old.irf\n";
  std::string text = replaced(example("pbso4_xray/pbso4.pcr"),
                              "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n",
                              "   0   5   1  20   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\n"
                              "  inst.irf" + tail);
  write_file(dir / "res.pcr", text);
  write_file(dir / "spr.pcr", replaced(text, "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0\n",
                                       "  -2   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0\n"
                                       "  prof.spr" + tail));
  write_file(dir / "inst.irf", "Instrument\nWAVE 1.2 1.3 0.4\n0.01 -0.02 0.03 0.001 0.002 0.0\n");
  Session s(dir, platform::Script{}.box().box());
  Start_Editor(Scribon(), {"res"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(J.Control.Res_File_Names(1), "inst.irf");
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.2);
  // No prof.spr is on disk: the name is taken before its file is looked for.
  Scribon().Editor_State.File_Code = "spr";
  Open_Control_File(Scribon());
  EXPECT_EQ(J.Reader.Spr_File_Names(1), "prof.spr");
  fs::remove_all(dir);
}

// The range line at the end is read in 512 characters: numbers beyond them are not read, and
// the limits stay as they were.
TEST(EditorReadingFiles, TheRangeLineIsReadIn512Characters) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("range_512");
  std::string text = replaced(example("pbso4_xray/pbso4.pcr"), "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0\n",
                              "   0   0   1   0   0   0   4   0   0   1  12   0   0   0   0   0   0\n");
  write_file(dir / "near.pcr", replaced(text, "     10.000      160.000       1", "     15.000      120.000       1"));
  write_file(dir / "far.pcr", replaced(text, "     10.000      160.000       1", std::string(512, ' ') + "15.000 120.000 1"));
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"near"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_DOUBLE_EQ(J.Control.X_Limit_1(1), 15.0);
  EXPECT_DOUBLE_EQ(J.Control.X_Limit_2(1), 120.0);
  Scribon().Editor_State.File_Code = "far";
  Open_Control_File(Scribon());
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_DOUBLE_EQ(J.Control.X_Limit_1(1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.X_Limit_2(1), 0.0);
  fs::remove_all(dir);
}

// A calculated pattern whose range gives no point is read as it stands: the editor calculates
// nothing, and the range can be mended in its dialog.
TEST(EditorReadingFiles, ARangeWithoutPointsIsRead) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("no_points");
  std::string text = replaced(example("pbso4_xray/pbso4.pcr"),
                              "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n",
                              "   2   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n");
  write_file(dir / "calc.pcr", replaced(text, "10.0000   0.025000   160.0000", "10.0000   0.025000     5.0000"));
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"calc"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(J.Control.Job(1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 5.0);
  EXPECT_GT(J.Control.Phase_Flags(1).Nat, 0);
}

// The scale factors and codes of a pattern's additional background profiles (values 291 to 300 of
// the pattern's record) are read into the editor's record and saved with their file codes.
TEST(EditorReadingFiles, AdditionalBackgroundProfilesAreKept) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("add_back");
  write_file(dir / "addback.pcr",
             replaced(example("pbso4_xray/pbso4.pcr"),
                      "  0.0000  21.00  0.00000  491.00  0.00000    0.00 0.000000    0.00   0\n",
                      "  0.0000  21.00  0.00000  491.00  0.00000    0.00 0.000000    0.00   2\n"
                      "   2   1.5000   2.2500\n"
                      "   0.00   81.00\n"
                      "! Codes of files containing additional background profiles\n"
                      "bkone bktwo\n"));
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"addback"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(J.Reader.Num_Bkg_Profiles(1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(291, 1), 1.5);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(292, 1), 2.25);
  EXPECT_EQ(J.Control.Phase_Name(1), "PbSO4");
  ASSERT_TRUE(Save_Control_File(Scribon()));
  Scribon().Editor_State.File_Code = "addback";
  Open_Control_File(Scribon());
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(291, 1), 1.5);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(292, 1), 2.25);
  EXPECT_NE(read_file(dir / "addback.pcr").find("bkone"), std::string::npos) << read_file(dir / "addback.pcr");
  fs::remove_all(dir);
}

// The editor takes the file's number of refined parameters as it stands, a negative one or one
// beyond the parameters the run could hold too: it runs nothing and numbers the codes anew.
TEST(EditorReadingFiles, AnyNumberOfRefinedParametersIsRead) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("refined_count");
  for (const char* count : {"   -5", "99999999"}) {
    SCOPED_TRACE(count);
    write_file(dir / "count.pcr", replaced(example("pbso4_xray/pbso4.pcr"), "   50    !Number of refined parameters",
                                           std::string(count) + "    !Number of refined parameters"));
    Session s(dir, platform::Script{}.box());
    Start_Editor(Scribon(), {"count"});
    ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
    EXPECT_EQ(J.Control.Phase_Name(1), "PbSO4");
  }
  fs::remove_all(dir);
}

// On an X-ray pattern the name of a type-0 scattering factor is made lower case as it is read:
// the name the dialogs show and the writer writes is that one, not the name as typed.
TEST(EditorReadingFiles, AnXRayTypeZeroScatteringNameIsLowerCase) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("scattering_names");
  std::string text = replaced(example("pbso4_xray/pbso4.pcr"), "   0   5   1  20   0   0", "   0   5   1  20   0   2");
  text = replaced(text, "  160.0000    203.000    221.00\n",
                  "  160.0000    203.000    221.00\n"
                  "FE3+   0.10   0.20   0\n"
                  "  11.0 5.0 1.0 2.0 3.0 4.0 5.0 6.0 7.0\n"
                  "PB     0.00   0.00   2\n");
  write_file(dir / "named.pcr", text);
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"named"});
  ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(J.Control.Nsc(1), 2);
  EXPECT_EQ(J.Control.Scatt_Factor_Names(1, 1), "fe3+");
  EXPECT_EQ(J.Control.Scatt_Factor_Names(2, 1), "PB");
}
