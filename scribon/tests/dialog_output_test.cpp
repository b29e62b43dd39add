// The output-option dialog: options set in its fields reach the saved control file, as the
// refinement program's reader reads it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;
using namespace editor_test_support;
using platform::Script;

// The PbSO4 example opened, the dialog run by script (which ends with OK or Cancel), the
// control file saved and read again by the refinement program.
void edit_and_reread(const fs::path& dir, Script script) {
  copy_example(dir);
  std::ofstream(dir / "pbso4.dat") << "";
  std::ofstream(dir / "PBSO4.XRA") << "";  // the data file its header comment names
  {
    Session s(dir, std::move(script));
    Start_Editor(Scribon(), {"pbso4"});
    ASSERT_TRUE(platform::Scripted.of("box").empty());
    Push_Button(Btn_Output);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    ASSERT_TRUE(Save_Control_File(Scribon()));
  }
  fs::current_path(dir);
  const std::string failure = tavrel_read("pbso4.pcr");
  fs::current_path(dir.parent_path());
  ASSERT_EQ(failure, "");
}

}  // namespace

TEST(OutputDialog, EditsReachTheFileTheRefinementProgramReads) {
  using namespace tavrel;
  struct Case {
    const char* what;
    Script script;
    std::function<void()> check;
  };
  auto ok = [](Script s) { return s.push(326, 1); };
  const Case cases[] = {
      {"summary of refined parameters", ok(Script{}.change(326, 1019, "1")), [] { EXPECT_EQ(tavrel::job::Current().Control.Rpa, 1); }},
      {"CIF wins over RPA", ok(Script{}.change(326, 1019, "1").change(326, 1020, "1")), [] { EXPECT_EQ(tavrel::job::Current().Control.Rpa, -1); }},
      {"symmetry operators", ok(Script{}.change(326, 1018, "1")), [] { EXPECT_EQ(tavrel::job::Current().Control.Sym, 1); }},
      {"a new control file instead", ok(Script{}.change(326, 1016, "2")), [] { EXPECT_EQ(tavrel::job::Current().Control.Pcr, 2); }},
      {"last cycle only, correlation matrix", ok(Script{}.change(108, 1031, "1").change(108, 1032, "2")),
       [] { auto& J = tavrel::job::Current(); EXPECT_EQ(J.Control.Sho, 1); EXPECT_EQ(J.Control.Mat, 1); }},
      {"reflection list before the cycles", ok(Script{}.change_cell(332, 1514, 1, 1, "1")), [] { EXPECT_EQ(tavrel::job::Current().Control.Ls1(1), 1); }},
      {"second wavelength checks integrated intensities", ok(Script{}.change_cell(332, 1514, 1, 6, "1")),
       [] { EXPECT_EQ(tavrel::job::Current().Control.Ioc(1), 2); }},
      {"no integrated intensities", ok(Script{}.change_cell(332, 1514, 1, 5, "0")), [] { EXPECT_EQ(tavrel::job::Current().Control.Ioc(1), 0); }},
      {"difference pattern file", ok(Script{}.change_cell(156, 1517, 1, 2, "1")), [] { EXPECT_EQ(tavrel::job::Current().Control.Ppl(1), 3); }},
      {"structure factors for SHELX", ok(Script{}.change_cell(288, 1518, 1, 2, "1")), [] { EXPECT_EQ(tavrel::job::Current().Control.Fou(1), 2); }},
      {"reflection file layout 4", ok(Script{}.change_cell(157, 1519, 1, 4, "1")), [] { EXPECT_EQ(tavrel::job::Current().Control.Hkl(1), 4); }},
      {"profile file replaces the one checked", ok(Script{}.change_cell(141, 1520, 1, 5, "1")),
       [] { EXPECT_EQ(tavrel::job::Current().Control.Prf(1), 5); }},
      {"profile unchecked", ok(Script{}.change_cell(141, 1520, 1, 1, "0")), [] { EXPECT_EQ(tavrel::job::Current().Control.Prf(1), 0); }},
      {"profiles of each phase with background", ok(Script{}.change_cell(155, 1521, 1, 2, "1")),
       [] { EXPECT_EQ(tavrel::job::Current().Control.Ipr(1), 3); }},
      {"reflection list over a range",
       ok(Script{}.change_cell(315, 1525, 1, 1, "1").change_cell(315, 1525, 2, 1, "20").change_cell(315, 1525, 3, 1, "60")),
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Rpa, 2);
         EXPECT_DOUBLE_EQ(J.Control.X_Limit_1(1), 20.0);
         EXPECT_DOUBLE_EQ(J.Control.X_Limit_2(1), 60.0);
       }},
      {"plot on screen over a range",
       ok(Script{}.change_cell(352, 1526, 1, 1, "1").change_cell(352, 1526, 2, 1, "15").change_cell(352, 1526, 3, 1, "45")),
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Ls2(1), 4);
         EXPECT_DOUBLE_EQ(J.Control.X_Limit_1(1), 15.0);
         EXPECT_DOUBLE_EQ(J.Control.X_Limit_2(1), 45.0);
       }},
      {"STRUPLO file", ok(Script{}.change_cell(350, 1523, 1, 2, "1")),
       [] { auto& J = tavrel::job::Current(); EXPECT_EQ(J.Control.Phase_Flags(1).Jvi, 2); EXPECT_EQ(J.Control.Phase_Flags(1).More, 1); }},
      {"geometric calculations",
       ok(Script{}.change_cell(318, 1524, 1, 1, "1").change_cell(318, 1524, 2, 1, "3.1").change_cell(318, 1524, 3, 1, "2.9")),
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Jdi, 3);
         EXPECT_NEAR(J.Control.Max_dst(1), 3.1, 1e-9);
         EXPECT_NEAR(J.Control.Max_Angle_Dist(1), 2.9, 1e-9);
       }},
      // A second cation column added after the names were typed moves the anion one place on.
      {"bond-valence sums with names",
       ok(Script{}
              .change_cell(318, 1524, 4, 1, "1")
              .change_cell(318, 1524, 5, 1, "1")
              .change_cell(318, 1524, 6, 1, "1")
              .change_cell(318, 1524, 7, 1, "5")
              .change_cell(318, 1524, 8, 1, "PB+2")
              .change_cell(318, 1524, 9, 1, "O-2")
              .change_cell(318, 1524, 5, 1, "2")
              .change_cell(318, 1524, 9, 1, "S+6")),
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Jdi, 4);
         EXPECT_EQ(J.Reader.Bvs_Flag(1), "BVS");
         EXPECT_EQ(J.Reader.N_Cations(1), 2);
         EXPECT_EQ(J.Reader.N_Anions(1), 1);
         EXPECT_NEAR(J.Reader.Bvs_Tolerance(1), 5.0, 1e-9);
         EXPECT_EQ(J.Reader.Cations(1, 1), "PB+2");
         EXPECT_EQ(J.Reader.Cations(2, 1), "S+6");
         EXPECT_EQ(J.Reader.Anions(1, 1), "O-2");
       }},
      // More names than a phase has places for: the grid and the counts stop at 16, and the
      // names typed into the sixteen places are kept.
      {"a cation count past the places of a phase",
       ok([] {
         Script s;
         s.change_cell(318, 1524, 4, 1, "1").change_cell(318, 1524, 5, 1, "20").change_cell(318, 1524, 6, 1, "1");
         for (int k = 1; k <= 16; ++k) s.change_cell(318, 1524, 7 + k, 1, "C" + std::to_string(k));
         s.change_cell(318, 1524, 24, 1, "O-2");
         return s;
       }()),
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Reader.N_Cations(1), 16);
         EXPECT_EQ(J.Reader.N_Anions(1), 1);
         EXPECT_EQ(J.Reader.Cations(1, 1), "C1");
         EXPECT_EQ(J.Reader.Cations(16, 1), "C16");
         EXPECT_EQ(J.Reader.Anions(1, 1), "O-2");
       }},
      {"corrected intensities and the plot on screen give the plot",
       ok(Script{}.change_cell(332, 1514, 1, 2, "1").change_cell(352, 1526, 1, 1, "1")),
       [] { EXPECT_EQ(tavrel::job::Current().Control.Ls2(1), 4); }},
      {"geometric and bond-valence calculations",
       ok(Script{}
              .change_cell(318, 1524, 1, 1, "1")
              .change_cell(318, 1524, 4, 1, "1")
              .change_cell(318, 1524, 5, 1, "1")
              .change_cell(318, 1524, 6, 1, "1")
              .change_cell(318, 1524, 8, 1, "PB+2")
              .change_cell(318, 1524, 9, 1, "O-2")),
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Jdi, 3);
         EXPECT_EQ(J.Reader.Bvs_Flag(1), "BVS");
       }},
      {"an atom file overrides the geometric calculations",
       ok(Script{}.change_cell(318, 1524, 1, 1, "1").change_cell(317, 1522, 1, 2, "1")),
       [] { EXPECT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Jdi, -1); }},
      {"atoms in a conventional cell", ok(Script{}.change_cell(317, 1522, 1, 3, "1")),
       [] { EXPECT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Jdi, 2); }},
      {"cancel keeps everything",
       Script{}.change(326, 1019, "1").change_cell(332, 1514, 1, 1, "1").change(326, 1299, "0").push(326, 2),
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Rpa, 0);
         EXPECT_EQ(J.Control.Ls1(1), 0);
         EXPECT_TRUE(J.Reader.Single_Layout);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("edit");
    edit_and_reread(dir, c.script);
    c.check();
  }
}

// Unticking the classical layout changes the layout and nothing else: the data file of the
// single pattern, which the classical file leaves to the run, stays blank, so the file saved
// names none and the refinement program says so.
TEST(OutputDialog, TheMultiPatternLayoutLeavesTheDataFileBlank) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("multi_layout");
  copy_example(dir);
  {
    Session s(dir, Script{}.change(326, 1299, "0").push(326, 1));
    Start_Editor(Scribon(), {"pbso4"});
    ASSERT_TRUE(platform::Scripted.of("box").empty());
    Push_Button(Btn_Output);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_FALSE(J.Reader.Single_Layout);
    EXPECT_EQ(J.Status.File_Names(1), "");
    ASSERT_TRUE(Save_Control_File(Scribon()));
  }
  const std::string text = read_file(dir / "pbso4.pcr");
  EXPECT_NE(text.find("NPATT"), std::string::npos) << text;
  EXPECT_EQ(tavrel_read(dir, "pbso4.pcr"), " The data file: .int does not exist! -> Pattern#  1");
}

// Without changes, OK gives back the switches the file had, also those a grid shows as no
// choice (Ipr 2 shows in the profile-per-phase grid, Hkl -2 as its second layout).
TEST(OutputDialog, OkWithoutChangesKeepsTheSwitches) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("unchanged");
  std::string text;
  {
    std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string flags = "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0";
  const auto at = text.find(flags);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, flags.size(), "   2   2   1   1   0   1   0   0   0   3  12   0   1  -2   3   0   1");
  fs::create_directories(dir);
  std::ofstream(dir / "pbso4.pcr") << text;
  {
    Session s(dir, Script{}.push(326, 1));
    Start_Editor(Scribon(), {"pbso4"});
    Push_Button(Btn_Output);
    ASSERT_TRUE(Save_Control_File(Scribon()));
  }
  fs::current_path(dir);
  ASSERT_EQ(tavrel_read("pbso4.pcr"), "");
  fs::current_path(dir.parent_path());
  using namespace tavrel;
  EXPECT_EQ(J.Control.Ipr(1), 2);
  EXPECT_EQ(J.Control.Ppl(1), 2);
  EXPECT_EQ(J.Control.Mat, 1);
  EXPECT_EQ(J.Control.Ls1(1), 1);
  EXPECT_EQ(J.Control.Prf(1), 3);
  EXPECT_EQ(J.Control.Sym, 1);
  EXPECT_EQ(J.Control.Hkl(1), 2);
  EXPECT_EQ(J.Control.Fou(1), 3);
  EXPECT_EQ(J.Control.Ana(1), 1);
}

// With two patterns the classical-layout box is disabled and unchecked; OK takes the word COMM,
// what stands before it and the character after it out of the title. With one pattern,
// checking the box on a title that holds COMM anywhere leaves the title as it is.
TEST(OutputDialog, ClassicalLayoutAndTheWordCommInTheTitle) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("layout");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks", dir, fs::copy_options::recursive);
  {
    Session s(dir, Script{}.push(326, 1));
    Start_Editor(Scribon(), {"twobanks"});
    J.Control.Title = "Old COMM Two banks";
    Push_Button(Btn_Output);
    EXPECT_EQ(J.Control.Title, "Two banks");
    EXPECT_FALSE(J.Reader.Single_Layout);
  }
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  Session s(dir, Script{}.push(326, 1).push(326, 1).change(326, 1299, "0").push(326, 1));
  Start_Editor(Scribon(), {"pbso4"});
  J.Control.Title = "Run COMMENTED";
  Push_Button(Btn_Output);
  EXPECT_EQ(J.Control.Title, "Run COMMENTED");
  EXPECT_TRUE(J.Reader.Single_Layout);
  // A title without the word takes it while the box is checked, and loses it when the box is
  // unchecked.
  J.Control.Title = "PbSO4 plain";
  Push_Button(Btn_Output);
  EXPECT_EQ(J.Control.Title, "COMM PbSO4 plain");
  EXPECT_TRUE(J.Reader.Single_Layout);
  Push_Button(Btn_Output);
  EXPECT_EQ(J.Control.Title, "PbSO4 plain");
  EXPECT_FALSE(J.Reader.Single_Layout);
}

namespace {

// The PbSO4 X-ray example written into dir as pbso4.pcr with the output flags of its pattern
// replaced by flags and the range line at the end reading 12 to 88.
void write_plotted_pbso4(const fs::path& dir, const std::string& flags) {
  std::string text;
  {
    std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string shipped = "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0";
  text.replace(text.find(shipped), shipped.size(), flags);
  const std::string range = "     10.000      160.000       1";
  text.replace(text.find(range), range.size(), "     12.000       88.000       1");
  std::ofstream(dir / "pbso4.pcr") << text;
}

}  // namespace

// Rpa = 2 in the file: OK without changes keeps the reflection list and its range; checking
// the summary box instead stores Rpa = 1 (the list is one switch for all patterns).
TEST(OutputDialog, ReflectionListOfTheFile) {
  auto& J = tavrel::job::Current();
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "summary checked" : "unchanged");
    const fs::path dir = scratch("sav");
    write_plotted_pbso4(dir, "   0   0   1   0   0   0   4   0   0   1  12   2   0   0   0   0   0");
    {
      Session s(dir, summary ? Script{}.change(326, 1019, "1").push(326, 1) : Script{}.push(326, 1));
      Start_Editor(Scribon(), {"pbso4"});
      ASSERT_EQ(J.Control.Rpa, 2);
      Push_Button(Btn_Output);
      ASSERT_TRUE(Save_Control_File(Scribon()));
    }
    fs::current_path(dir);
    ASSERT_EQ(tavrel_read("pbso4.pcr"), "");
    fs::current_path(dir.parent_path());
    EXPECT_EQ(J.Control.Rpa, summary ? 1 : 2);
    EXPECT_DOUBLE_EQ(J.Control.X_Limit_1(1), 12.0);
    EXPECT_DOUBLE_EQ(J.Control.X_Limit_2(1), 88.0);
  }
}

// A range typed into the reflection-list grid is kept when the plot grid of the same pattern
// is left as it was shown: the plot grid, stored last, does not put its old range back. Typed
// into by the user, even back to the range it showed, the plot grid's range is stored.
TEST(OutputDialog, ARangeTypedForTheReflectionListOutlivesTheUntouchedPlotGrid) {
  auto& J = tavrel::job::Current();
  struct Case { const char* what; bool retyped; double lo, hi; };
  for (const Case c : {Case{"plot grid untouched", false, 20.0, 60.0}, Case{"plot grid retyped", true, 12.0, 88.0}}) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("sav_plot");
    write_plotted_pbso4(dir, "   0   0   1   0   0   0   4   0   0   1  12   0   0   0   0   0   0");
    {
      Script script = Script{}
                          .change_cell(315, 1525, 1, 1, "1")
                          .change_cell(315, 1525, 2, 1, "20")
                          .change_cell(315, 1525, 3, 1, "60");
      if (c.retyped) script.change_cell(352, 1526, 2, 1, "30").change_cell(352, 1526, 2, 1, "12");
      Session s(dir, script.push(326, 1));
      Start_Editor(Scribon(), {"pbso4"});
      ASSERT_EQ(J.Control.Ls2(1), 4);
      Push_Button(Btn_Output);
    }
    EXPECT_EQ(J.Control.Rpa, 2);
    EXPECT_EQ(J.Control.Ls2(1), 4);
    EXPECT_DOUBLE_EQ(J.Control.X_Limit_1(1), c.lo);
    EXPECT_DOUBLE_EQ(J.Control.X_Limit_2(1), c.hi);
    fs::remove_all(dir);
  }
}

// A pattern past the seventh has a row of its own in the plot grid but no column in the
// general tab: its cleared box ends its plot on screen, its box left checked keeps it.
TEST(OutputDialog, APlotClearedForAPatternPastTheSeventhIsStored) {
  auto& J = tavrel::job::Current();
  for (const bool cleared : {false, true}) {
    SCOPED_TRACE(cleared ? "box cleared" : "box left checked");
    const fs::path dir = scratch("plot_ninth");
    copy_example(dir);
    {
      Script script;
      if (cleared) script.change_cell(352, 1526, 1, 9, "0");
      Session s(dir, script.push(326, 1));
      Start_Editor(Scribon(), {"pbso4"});
      J.Control.Pattern_Count = 9;
      J.Control.Ls2(9) = 4;
      J.Control.X_Limit_1(9) = 15.0;
      J.Control.X_Limit_2(9) = 75.0;
      Push_Button(Btn_Output);
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
    }
    EXPECT_EQ(J.Control.Ls2(9), cleared ? 0 : 4);
    EXPECT_DOUBLE_EQ(J.Control.X_Limit_1(9), 15.0);
    EXPECT_DOUBLE_EQ(J.Control.X_Limit_2(9), 75.0);
    fs::remove_all(dir);
  }
}

// OK without touching anything gives back every field but the title, which the classical
// layout marks with COMM; the PCR-update box shows 1 as its first entry and anything else as its
// second, so a value it has no entry for (0: no update) is stored as 2.
TEST(OutputDialog, OkUntouchedKeepsEveryFieldAndThePcrUpdate) {
  auto& J = tavrel::job::Current();
  struct Case {
    const char* pcr;
    platform::Script script;
    int expected;
  };
  const Case cases[] = {
      {"0", Script{}.push(326, 1), 2},
      {"1", Script{}.push(326, 1), 1},
      {"2", Script{}.push(326, 1), 2},
      {"0", Script{}.change(326, 1016, "1").push(326, 1), 1},
      {"0", Script{}.change(326, 1016, "2").push(326, 1), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Pcr ") + c.pcr + " -> " + std::to_string(c.expected));
    const fs::path dir = scratch("pcr");
    std::string text;
    {
      std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr");
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string flags = "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0";
    const auto at = text.find(flags);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, flags.size(), std::string("   0   0   1   0   ") + c.pcr + "   0   0   0   0   1  12   0   0   0   0   0   0");
    fs::create_directories(dir);
    std::ofstream(dir / "pbso4.pcr") << text;
    {
      Session s(dir, c.script);
      Start_Editor(Scribon(), {"pbso4"});
      ASSERT_EQ(J.Control.Pcr, std::stoi(c.pcr));
      const auto before = tavrel::testing::take_snapshot();
      Push_Button(Btn_Output);
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      EXPECT_EQ(J.Control.Pcr, c.expected);
      EXPECT_EQ(J.Control.Title.substr(0, 5), "COMM ");
      std::vector<std::string> differences;
      for (const std::string& d : tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-9))
        if (d.rfind("Title:", 0) != 0 && d.rfind("Pcr:", 0) != 0) differences.push_back(d);
      EXPECT_EQ(differences, std::vector<std::string>{});
      ASSERT_TRUE(Save_Control_File(Scribon()));
    }
    fs::current_path(dir);
    ASSERT_EQ(tavrel_read("pbso4.pcr"), "");
    fs::current_path(dir.parent_path());
    EXPECT_EQ(J.Control.Pcr, c.expected);
  }
}

// OK in the output or the general dialog with nothing changed leaves the control data as read
// (for the output dialog a title that holds COMM and a PCR-update switch of 1, which it shows as
// they are): no unsaved-changes question on exit, and a save keeps line 1 (the title).
TEST(OutputDialog, OkWithNothingChangedKeepsTheDataAndTheTitleLine) {
  struct Case {
    const char* what;
    int button;
    Script script;
  };
  const Case cases[] = {{"output", Btn_Output, Script{}.push(326, 1)}, {"general", Btn_General, Script{}.push(103, 1)}};
  std::string original = "COMM " + example("pbso4_xray/pbso4.pcr");
  const std::string flags = "   0   0   1   0   0   0   0   0   0   1  12";
  original.replace(original.find(flags), flags.size(), "   0   0   1   0   1   0   0   0   0   1  12");
  const std::string title_line = original.substr(0, original.find('\n'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = example_folder("untouched", "pbso4_xray");
    write_file(dir / "pbso4.pcr", original);
    {
      Session s(dir, c.script);
      Start_Editor(Scribon(), {"pbso4"});
      ASSERT_FALSE(Model_Changed(Scribon()));
      Push_Button(c.button);
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      EXPECT_FALSE(Model_Changed(Scribon()));
      EXPECT_EQ(box_texts(), std::vector<std::string>{});
      ASSERT_TRUE(Save_Control_File(Scribon()));
    }
    const std::string saved = read_file(dir / "pbso4.pcr");
    EXPECT_EQ(saved.substr(0, saved.find('\n')), title_line);
    fs::remove_all(dir);
  }
}

// Every example: OK in the general dialog with nothing changed changes at most the title (the
// text shown, with COMM before it in the classical layout); OK in the output dialog then changes
// at most the title (COMM in the classical layout) and a PCR-update switch other than 1 (stored
// as 2).
TEST(OutputDialog, OkWithNothingChangedKeepsEveryExample) {
  auto& J = tavrel::job::Current();
  for (const fs::path& example : example_control_files()) {
    SCOPED_TRACE(example.string());
    const fs::path dir = scratch("untouched_examples");
    fs::copy(example.parent_path(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    {
      Session s(dir, Script{}.push(103, 1).push(326, 1));
      Start_Editor(Scribon(), {example.stem().string()});
      ASSERT_EQ(box_texts(), std::vector<std::string>{});
      ASSERT_FALSE(Model_Changed(Scribon()));
      const auto read = tavrel::testing::take_snapshot();
      const std::string read_title = J.Control.Title;
      Push_Button(Btn_General);
      for (const std::string& d : tavrel::testing::compare_snapshots(read, tavrel::testing::take_snapshot(), 1e-9))
        EXPECT_EQ(d.rfind("Title:", 0), 0u) << "general: " << d;
      // The title shown: without a leading COMM word, at most 80 characters.
      auto left = [](const std::string& t, std::size_t n) {
        const auto b = t.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : fixfmt::trimmed(t.substr(b).substr(0, n));
      };
      std::string shown = left(read_title, 80);
      if (shown.rfind("COMM", 0) == 0) shown = left(left(read_title, 150).substr(4), 80);
      EXPECT_EQ(J.Control.Title, J.Reader.Single_Layout ? "COMM " + shown : shown) << "general";
      const auto before = tavrel::testing::take_snapshot();
      const std::string title = J.Control.Title;
      const int pcr = J.Control.Pcr;
      const bool classical = J.Reader.Single_Layout;
      Push_Button(Btn_Output);
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      std::vector<std::string> differences;
      for (const std::string& d : tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-9))
        if (d.rfind("Title:", 0) != 0 && d.rfind("Pcr:", 0) != 0) differences.push_back(d);
      EXPECT_EQ(differences, std::vector<std::string>{});
      EXPECT_EQ(J.Control.Pcr, pcr == 1 ? 1 : 2);
      EXPECT_EQ(J.Reader.Single_Layout, classical);
      if (classical && title.find("COMM") == std::string::npos) {
        EXPECT_EQ(J.Control.Title, ("COMM " + title).substr(0, 150));
      } else if (classical) {
        EXPECT_EQ(J.Control.Title, title);
      }
    }
    fs::remove_all(dir);
  }
}
