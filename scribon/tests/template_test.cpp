// The simple-calculation template: the new data set of its OK, the type of calculation, a
// resolution file and its type, the imported mode that keeps the data held.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;

constexpr int Template = 213;

using editor_test_support::box_texts;
using editor_test_support::read_file;
using editor_test_support::write_file;

// A scratch folder of this file's tests.
fs::path scratch(const std::string& name) { return editor_test_support::scratch("scribon_template_" + name); }

// A scripted editor started without a file in folder dir; the working folder is put back after.
using Session = editor_test_support::Empty_Editor;


// A time-of-flight resolution file of type ireso written by the form's writer, with a title
// line as given.
void write_tof_irf(const fs::path& file, int ireso, const std::string& title) {
  Irf_Form f;
  f.Title = title;
  f.Ireso = ireso;
  f.Sigma_On = true;
  f.Sigma = {1.5, 2.5, 3.5};
  f.D2tof_On = true;
  f.D2tof = {7000.0, -2.0};
  std::vector<std::string> lines;
  std::string message;
  ASSERT_TRUE(Irf_File_Lines(f, lines, message)) << message;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_file(file, text);
}

}  // namespace

// OK outside imported mode: a new data set of one phase and one pattern, the job of the type
// chosen, the profile file flag and the plot line; the earlier data are offered for saving.
TEST(SimpleTemplate, TypesGiveTheirJobsOnANewDataSet) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("types");
  struct Case {
    int radio;  // 0: the initial choice
    int job, uni;
  };
  const Case cases[] = {{0, 2, 0}, {1379, 3, 0}, {1384, -3, 1}};
  // Each case's new data set asks before the one before, not saved, is dropped.
  platform::Script script;
  bool first = true;
  for (const Case& c : cases) {
    script.menu(Cmd::Simple_Calc);
    if (c.radio) script.change(Template, c.radio, "1");
    script.push(Template, 1);
    if (!first) script.box(platform::Answer_No);
    first = false;
  }
  Session s(dir, script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    ASSERT_EQ(type, platform::Event_Menu);
    ASSERT_TRUE(Menu_Command(m.value));
    EXPECT_EQ(J.Control.Pattern_Count, 1);
    EXPECT_EQ(J.Control.Nph, 1);
    EXPECT_EQ(J.Control.Job(1), c.job);
    EXPECT_EQ(J.Control.Uni(1), c.uni);
    EXPECT_EQ(J.Control.Ls2(1), 4);
    EXPECT_EQ(J.Control.Prf(1), 3);
    EXPECT_EQ(J.Control.Res(1), 0);
    EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 0);
    EXPECT_TRUE(J.Reader.Single_Layout);
    EXPECT_EQ(fixfmt::trimmed(J.Control.Title), "COMM");
    EXPECT_TRUE(Scribon().Editor_State.New_File);
    EXPECT_EQ(Scribon().Status_Parts[1], "Profiles:  1");
    EXPECT_EQ(Scribon().Status_Parts[2], "Phases:  1");
  }
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(box_texts().size(), 2u);
}

// A resolution file: an empty name is refused with the dialog left open; Browse adds ".irf"
// to a name without extension; the file's type (5) is read with the file, the instrument's
// profile values are cleared and the phase takes the profile of that type.
TEST(SimpleTemplate, ResolutionFileAndItsType) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("irf");
  write_tof_irf(dir / "bank.irf", 5, "Bank 1");
  write_file(dir / "upper.irf", "Bank 1 IRESO 5\nSIGMA 1 2 3\n");
  Session s(dir, platform::Script{}
                     .change(Template, 1384, "1")
                     .change(Template, 1450, "1")
                     .push(Template, 1).box()
                     .push(Template, 1105).file((dir / "bank").string())
                     .push(Template, 1)
                     // In imported mode, a file whose first line lacks the lower-case word.
                     .change(Template, 1384, "1")
                     .change(Template, 1450, "1")
                     .push(Template, 1105).file((dir / "upper.irf").string())
                     .push(Template, 1));
  Simple_Calculation_Template(Scribon());
  ASSERT_EQ(box_texts(), std::vector<std::string>{"Instrumental Resolution File is neccesary..."});
  EXPECT_EQ(J.Control.Res_File_Names(1), (dir / "bank.irf").string());
  EXPECT_EQ(J.Control.Res(1), 5);
  EXPECT_EQ(J.Control.Phase_Npr(1, 1), 9);
  EXPECT_EQ(J.Control.Job(1), -3);
  EXPECT_DOUBLE_EQ(J.Control.Resolution_Params(1).Sig1_i, 2.5);
  EXPECT_DOUBLE_EQ(J.Control.Resolution_Params(1).Dtt2_i, -2.0);
  for (int slot : {3, 4, 5, 15, 16, 34, 14, 35, 36, 37})
    EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, slot, 1), 0.0) << slot;
  const int npr = J.Control.Phase_Npr(1, 1);
  J.Control.Phase_Npr(1, 1) = 7;
  Simple_Calculation_Template(Scribon(), "cif");  // keeps the data held
  EXPECT_EQ(J.Control.Res(1), 0);
  EXPECT_EQ(J.Control.Phase_Npr(1, 1), 7);
  EXPECT_EQ(npr, 9);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// In imported mode a resolution file clears every instrument value of the phase in the pattern,
// the Lorentzian strain among them, and nothing else: the codes of the values stay.
TEST(SimpleTemplate, AResolutionFileClearsEveryInstrumentValue) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("irf_clear");
  write_tof_irf(dir / "bank.irf", 5, "Bank 1");
  Session s(dir, platform::Script{}
                     .change(Template, 1384, "1")
                     .change(Template, 1450, "1")
                     .push(Template, 1105).file((dir / "bank.irf").string())
                     .push(Template, 1));
  New_Control_File(Scribon());
  const int cleared[] = {3, 4, 5, 15, 16, 34, 14, 35, 36, 37, 33, 43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63};
  for (int slot = 1; slot <= 70; ++slot) {
    J.Control.Phase_Pattern_Params.Value(1, slot, 1) = 0.5;
    J.Control.Phase_Pattern_Params.Code(1, slot, 1) = 10.0 * slot + 1.0;
  }
  Simple_Calculation_Template(Scribon(), "cif");
  ASSERT_EQ(J.Control.Res(1), 5);
  for (int slot = 1; slot <= 70; ++slot) {
    const bool clear = std::find(std::begin(cleared), std::end(cleared), slot) != std::end(cleared);
    EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, slot, 1), clear ? 0.0 : 0.5) << slot;
    EXPECT_EQ(J.Control.Phase_Pattern_Params.Code(1, slot, 1), 10.0 * slot + 1.0) << slot;
  }
}

// Browse adds ".irf" only to a name without any "."; a name whose folder has one is kept as chosen.
TEST(SimpleTemplate, BrowseKeepsANameWithADotInItsFolder) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("irf_dotted");
  fs::create_directories(dir / "run.2");
  write_tof_irf(dir / "run.2" / "bank", 5, "Bank 1");
  Session s(dir, platform::Script{}
                     .change(Template, 1384, "1")
                     .change(Template, 1450, "1")
                     .push(Template, 1105).file((dir / "run.2" / "bank").string())
                     .push(Template, 1));
  New_Control_File(Scribon());
  Simple_Calculation_Template(Scribon(), "cif");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(J.Control.Res_File_Names(1), (dir / "run.2" / "bank").string());
  EXPECT_EQ(J.Control.Res(1), 5);
}

// Browse leaves the working folder where it was: the bare code of the control file held keeps
// naming the file beside it, and Save does not write over another job's file of that name in the
// resolution file's folder.
TEST(SimpleTemplate, BrowseLeavesTheWorkingFolder) {
  const fs::path dir = scratch("irf_folder");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "x.pcr");
  write_file(dir / "irfs" / "bank.irf", "Resolution of bank 1\n");
  write_file(dir / "irfs" / "x.pcr", "another job\n");
  Session s(dir, platform::Script{}
                     .cancel_file()
                     .change(Template, 1450, "1")
                     .push(Template, 1105).file((dir / "irfs" / "bank.irf").string())
                     .push(Template, 1));
  Scribon().Editor_State.File_Code = "x";
  Open_Control_File(Scribon());
  Menu_Command(Cmd::Cif_Pcr);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(fs::current_path(), dir);
  tavrel::job::Current().Control.Title = "Saved beside the file read";
  ASSERT_TRUE(Save_Control_File(Scribon()));
  EXPECT_EQ(read_file(dir / "irfs" / "x.pcr"), "another job\n");
  EXPECT_NE(read_file(dir / "x.pcr").find("Saved beside the file read"), std::string::npos);
}

// A resolution file whose type the first line gives but whose values the reader refuses: the
// reader's message is shown and the dialog stays open (taken over, the pattern would name a
// resolution that was never read); Cancel then leaves no resolution type.
TEST(SimpleTemplate, AResolutionFileTheReaderRefusesKeepsTheDialogOpen) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("irf_refused");
  write_file(dir / "bad.irf", "Bank ireso 1\nnot a number at all\n");
  Session s(dir, platform::Script{}
                     .change(Template, 1450, "1")
                     .push(Template, 1105).file((dir / "bad.irf").string())
                     .push(Template, 1).box()
                     .push(Template, 2));
  New_Control_File(Scribon());
  Simple_Calculation_Template(Scribon(), "cif");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_FALSE(box_texts()[0].empty());
  EXPECT_EQ(J.Control.Res(1), 0);
  EXPECT_FALSE(J.Status.Run_Error);
}

// The new data set of OK starts from the defaults: optimisation and automatic numbering off,
// whatever the file read before had; the main dialog's picture is not put back. It names no
// file and counts as not saved, so that neither Save nor Close writes it over the file read.
TEST(SimpleTemplate, NewDataSetHasTheSwitchesOfTheDefaults) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("switches");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  Session s(dir, platform::Script{}.push(Template, 1).box(platform::Answer_No));
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  ASSERT_TRUE(J.Control.Aut);
  ASSERT_TRUE(Save_Control_File(Scribon()));
  ASSERT_TRUE(Scribon().Editor_State.Saved);
  J.Control.Opt = true;
  auto pictures = [] {
    std::size_t n = 0;
    for (const auto& r : platform::Scripted.of("field")) n += r.detail.rfind("181/1287=", 0) == 0;
    return n;
  };
  const std::size_t before = pictures();
  Simple_Calculation_Template(Scribon());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_FALSE(J.Control.Aut);
  EXPECT_FALSE(J.Control.Opt);
  EXPECT_EQ(pictures(), before);
  EXPECT_FALSE(Scribon().Editor_State.Saved);
  EXPECT_EQ(Scribon().Editor_State.File_Code, "");
}

// Edits not saved are asked about once per template: an OK refused (no resolution file named)
// after the question has already put the new data set in place, and the next OK asks no more.
TEST(SimpleTemplate, EditsAreAskedAboutOnceAcrossARefusedOk) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("asked_once");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  Session s(dir, platform::Script{}
                     .change(Template, 1450, "1")
                     .push(Template, 1).box(platform::Answer_No).box()
                     .change(Template, 1245, "1")
                     .push(Template, 1));
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  J.Control.Title = "Edited, not saved";
  Simple_Calculation_Template(Scribon());
  EXPECT_EQ(box_texts(), (std::vector<std::string>{
                             "The control data of pbso4.pcr were changed.\r\nSave them before they are lost?",
                             "Instrumental Resolution File is neccesary..."}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(Scribon().Editor_State.File_Code, "");
  EXPECT_EQ(J.Control.Prf(1), 3);
}

// After CIF -> PCR with a cancelled selector the template shows the data held and OK keeps
// them: the type is set; what is typed into the cell grid, the atoms grid and the space-group
// field is not taken over, and the values shown keep their full precision.
TEST(SimpleTemplate, ImportedModeKeepsTheDataHeld) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("imported");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  Session s(dir, platform::Script{}
                     .cancel_file()
                     .change_cell(252, 1372, 1, 1, "9.99")
                     .change(252, 1373, "P 1")
                     .change_cell(259, 1374, 3, 3, "0.5")
                     .change(Template, 1379, "1")
                     .push(Template, 1));
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  const std::string title = J.Control.Title;
  const double a = J.Control.Cell_Constants(1, 1, 1), b = J.Control.Cell_Constants(1, 2, 1),
               x3 = J.Control.Atom_Params.Value(3, 1);
  Menu_Command(Cmd::Cif_Pcr);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(J.Control.Title, title);
  EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 5);
  EXPECT_EQ(J.Control.Cell_Constants(1, 1, 1), a);
  EXPECT_EQ(J.Control.Cell_Constants(1, 2, 1), b);
  EXPECT_EQ(J.Control.Atom_Params.Value(3, 1), x3);
  EXPECT_EQ(J.Control.Spg_Symbol(1), "P n m a");
  EXPECT_EQ(J.Control.Job(1), 3);
  EXPECT_EQ(J.Control.Ls2(1), 4);
}

// On a new data set, a cell and an atom row typed into the pages do not reach the control data.
TEST(SimpleTemplate, TypedGridsAreNotTakenOver) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("typed");
  Session s(dir, platform::Script{}
                     .change_cell(252, 1372, 1, 1, "5.7")
                     .change_cell(252, 1372, 4, 1, "91.5")
                     .change_cell(259, 1374, 1, 1, "Fe1")
                     .change_cell(259, 1374, 2, 1, "FE")
                     .change_cell(259, 1374, 3, 1, "0.125")
                     .push(Template, 1));
  Simple_Calculation_Template(Scribon());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_NE(J.Control.Cell_Constants(1, 1, 1), 5.7);
  EXPECT_NE(J.Control.Cell_Constants(1, 4, 1), 91.5);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 0);
  EXPECT_EQ(fixfmt::trimmed(J.Control.Atom_Label(1)), "");
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
}

// The pages show the structure held: the cell in its formats, the group and the atoms.
TEST(SimpleTemplate, PagesShowTheStructureHeld) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("pages");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  Session s(dir);
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  pull_kit::WDialogLoad(Template);
  Fill_Template_Pages();
  pull_kit::WDialogSelect(252);
  auto shown = [](const std::string& cell) { return cell.substr(cell.find_first_not_of(' ')); };
  std::string text;
  pull_kit::WGridGetCellString(1372, 1, 1, text);
  EXPECT_EQ(shown(text), shown(fixfmt::F(J.Control.Cell_Constants(1, 1, 1), 11, 6)));
  pull_kit::WGridGetCellString(1372, 6, 1, text);
  EXPECT_EQ(shown(text), "90.000");
  pull_kit::WDialogGetString(1373, text);
  EXPECT_EQ(text, "P n m a");
  pull_kit::WDialogSelect(259);
  EXPECT_EQ(pull_kit::WInfoGrid(1374, pull_kit::Grid_Rows), 5);
  pull_kit::WGridGetCellString(1374, 1, 3, text);
  EXPECT_EQ(text, "O1");
  pull_kit::WGridGetCellString(1374, 3, 3, text);
  EXPECT_EQ(shown(text), shown(fixfmt::F(J.Control.Atom_Params.Value(3, 1), 10, 5)));
  EXPECT_EQ(pull_kit::WInfoField(1395, pull_kit::Field_State), 0);
  // With the phases deleted, the pages show what the first phase's place still holds.
  J.Control.Nph = 0;
  Fill_Template_Pages();
  pull_kit::WDialogSelect(259);
  EXPECT_EQ(pull_kit::WInfoGrid(1374, pull_kit::Grid_Rows), 5);
  J.Control.Nph = 1;
  // A phase without atoms gives the atoms grid no row.
  J.Control.Phase_Flags(1).Nat = 0;
  Fill_Template_Pages();
  pull_kit::WDialogSelect(259);
  EXPECT_EQ(pull_kit::WInfoGrid(1374, pull_kit::Grid_Rows), 0);
  pull_kit::WDialogUnload(Template);
}

// The type on the first line of a resolution file.
TEST(SimpleTemplate, ResolutionTypeOfTheFirstLine) {
  const fs::path dir = scratch("ireso");
  const std::pair<const char*, int> cases[] = {{"Bank ireso 5", 5},        {"ireso    6", 6},   {"x=ireso 4 ", 4},
                                               {"IRESO 5", 0},             {"ireso 5 6", 0},    {"ireso", 0},
                                               {"title ireso x", 0},       {"no type", 0},      {"ireso 3 (new)", 3}};
  for (const auto& [line, type] : cases) {
    write_file(dir / "t.irf", std::string(line) + "\nWAVE 1 1 0\n");
    EXPECT_EQ(Get_Irf_Ireso((dir / "t.irf").string()), type) << line;
  }
  EXPECT_EQ(Get_Irf_Ireso((dir / "absent.irf").string()), 0);
}

// The magnetic-phase box opens the operator count, the count opens that many rows of the
// operator grid, and a change on the atoms page then opens the moment grid (the script fails
// on a field that is not enabled); none of it reaches the control data.
TEST(SimpleTemplate, MagneticPhaseFieldsFollowTheBox) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("magnetic");
  Session s(dir, platform::Script{}
                     .change_cell(259, 1374, 1, 1, "Fe1")  // not magnetic: the moment grid is closed
                     .change(252, 1375, "1")
                     .change(252, 1390, "3")
                     .change_cell(252, 1376, 2, 3, "x,y,z")
                     .change_cell(259, 1374, 2, 1, "Fe")
                     .change_cell(259, 1395, 1, 1, "2.5")
                     .push(Template, 1));
  Simple_Calculation_Template(Scribon());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 0);
  EXPECT_EQ(J.Control.Job(1), 2);
}
