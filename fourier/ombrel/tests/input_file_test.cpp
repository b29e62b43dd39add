// The Fourier input file in the front-end: the PbSO4 job opened into the job record, saved and
// read back by fourier's own reader; the writer's layout cases and the reader's leniencies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fourier/ombrel/ombrel_input_dialog.h"
#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/file_units.h"
#include "fourier/ombrel/tests/ombrel_test_support.h"

namespace fs = std::filesystem;
using namespace ombrel;

namespace {

struct Input_File_Test : ::testing::Test {
  ombrel::Ombrel_Job O;
  fs::path dir, start = fs::current_path();
  void SetUp() override {
    // A dotted folder: its dot is never taken for the extension of a file in it.
    dir = fs::absolute(std::string("ombrel.input/") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("HOME", dir.c_str(), 1);
    ::unsetenv("TAVREL");
    for (const char* f : {"pbso4.inp", "pbso4.fou"})
      fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier" / f, dir / f, fs::copy_options::overwrite_existing);
    fs::current_path(dir);
    begin(platform::Script{});  // no message box or record left by an earlier test
  }
  void TearDown() override { fs::current_path(start); }
  void begin(platform::Script script) {
    ombrel_test::install_scripted(std::move(script));
  }
  // Reads name into lines of the reader under test.
  void load(const std::string& text) {
    std::ofstream("job.inp") << text;
    Init_Ombrel_State(O);
    ASSERT_EQ(file_units::open(Input_Unit, "job.inp", file_units::Mode::Read), file_units::IO_OK);
    Load_Fourier_Input(O);
    file_units::close(Input_Unit);
  }
};

TEST_F(Input_File_Test, OpenedJobIsSavedAndReadBackByFourier) {
  begin(platform::Script{}.menu(Cmd::Open).file((dir / "pbso4.inp").string()).menu(Cmd::Save).file((dir / "copy").string()).menu(Cmd::Quit));
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(O.Job.title, "pbso4 single crystal, refinement of simulated neutron f2 with extinction");
  EXPECT_DOUBLE_EQ(O.Job.cell[1], 5.398);
  EXPECT_EQ(O.Job.spg_symbol, "P N M A");
  ASSERT_EQ(O.Job.atom_list.N_Atoms, 5);
  EXPECT_EQ(O.Job.atom_list.Atom[2].Label, "o1");
  EXPECT_EQ(O.Job.atom_list.Atom[0].Chem_Symbol.substr(0, 2), "Pb");
  EXPECT_DOUBLE_EQ(O.Job.atom_list.Atom[4].X[1], 0.0265);
  EXPECT_DOUBLE_EQ(O.Job.atom_list.Atom[4].Occ, 1.0);
  EXPECT_EQ(O.Job.synthesis, 1);
  EXPECT_EQ(O.Job.refl_columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
  EXPECT_EQ(O.Job.refl_file, "pbso4.fou");
  EXPECT_EQ(O.Job.list_option, 2);
  EXPECT_DOUBLE_EQ(O.Job.angle_dmax, 2.6);  // fourier keeps 0 here
  EXPECT_EQ(O.Job.n_peaks, 5);
  EXPECT_TRUE(O.Job.write_binary && O.Job.search_peaks && O.Job.atoms_given && O.Job.cell_given);
  EXPECT_EQ(O.Job.input_file, (dir / "copy.inp").string());
  ASSERT_TRUE(fs::exists(dir / "copy.inp"));

  // fourier reads the saved file to the same job.
  fourier::Init_Fourier_Defaults();
  fourier::Fourier_Run.input_file = "copy.inp";
  fourier::Fourier_Run.listing_file = "copy.out";
  fourier::Open_Fourier_Input();
  ASSERT_EQ(fourier::Fourier_Run.Err, 0);
  fourier::Read_Fourier_Input();
  const fourier::Fourier_Run_Type& R = fourier::Fourier_Run;
  ASSERT_EQ(R.Err, 0);
  EXPECT_EQ(R.title.substr(0, O.Job.title.size()), O.Job.title);
  EXPECT_NEAR(R.cell.cell_len[2], 6.958, 1e-9);
  EXPECT_EQ(R.spg.Number, 62);
  ASSERT_EQ(R.atoms.N_Atoms, 5);
  for (int k = 0; k < 5; ++k)
    for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(R.atoms.Atom[k].X[a], O.Job.atom_list.Atom[k].X[a], 5e-5);
  EXPECT_EQ(R.kind, 1);
  EXPECT_EQ(R.refl_columns, O.Job.refl_columns);
  EXPECT_TRUE(R.bin_given);
  EXPECT_NEAR(R.dist_max, 2.6, 1e-9);
  EXPECT_EQ(R.npeaks, 5);
  fourier::Close_Fourier_Files();
}

TEST_F(Input_File_Test, WriterLayoutCases) {
  Init_Ombrel_State(O);
  O.Job.synthesis = 4;
  O.Job.f000_value = 12;
  O.Job.sigma_limit = 3;
  O.Job.refl_columns = {1, 2, 3, 5, 0, 0, 0, 0, 0};
  O.Job.title = std::string(80, 'T');
  auto has = [](const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  std::vector<std::string> lines = Fourier_Input_Lines(O);
  EXPECT_TRUE(has(lines, " Fourier patterson fosq"));
  EXPECT_TRUE(has(lines, " F000    12.0000    1.0000"));
  EXPECT_TRUE(has(lines, " Reflec Sigma     3.0000"));
  EXPECT_TRUE(has(lines, " Title  " + std::string(80, 'T')));
  // A column that no quantity uses leaves no trace: fourier reads Fo in column 4.
  EXPECT_TRUE(has(lines, " Form h k l fo"));
  for (const auto& l : lines) {
    EXPECT_NE(l.rfind(" Grid", 0), 0u);
    EXPECT_NE(l.rfind(" Reflec Srange", 0), 0u);
  }
  EXPECT_EQ(lines.back(), " End ");
  O.Job.refl_columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  O.Job.Nx = 64, O.Job.Ny = 32, O.Job.Nz = 48;
  O.Job.list_option = 3;
  O.Job.dist_max = 3.2;
  lines = Fourier_Input_Lines(O);
  EXPECT_TRUE(has(lines, " Form h k l fo fc ph"));
  EXPECT_TRUE(has(lines, " Grid   64  32  48"));
  EXPECT_TRUE(has(lines, " List atom"));
  EXPECT_TRUE(has(lines, " List dist   0.000  3.200  0.000"));
  O.Job.refl_columns = {};
  EXPECT_TRUE(has(Fourier_Input_Lines(O), " Form h k l fo fc phase"));
}

TEST_F(Input_File_Test, ReaderIsLenientAndStopsAtMalformedArguments) {
  load("Title\nAtom Fe1 0.1 0.2 0.3\nFourier patterson what\nForm h k l xx fo\nSpgr p 21/c\nList dist 2.6 0.6\nEnd\n");
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_EQ(O.Job.title, " !****  Fourier Maps Calculations Program ****!");
  ASSERT_EQ(O.Job.atom_list.N_Atoms, 1);
  EXPECT_EQ(O.Job.atom_list.Atom[0].Label, "fe1");
  EXPECT_EQ(O.Job.atom_list.Atom[0].Occ, 0.0);
  EXPECT_EQ(O.Job.synthesis, 1);  // an unknown Patterson word changes nothing
  EXPECT_EQ(O.Job.refl_columns, (std::array<int, 9>{1, 2, 3, 5, 0, 0, 0, 0, 0}));  // xx keeps its place
  EXPECT_EQ(O.Job.spg_symbol, "P 21/C");
  EXPECT_EQ(O.Job.dist_min, 0.6);
  EXPECT_EQ(O.Job.angle_dmax, 2.6);
  // Malformed arguments end the reading silently; what came before stays.
  for (const char* bad : {"Cell 5 5 5 90 90 90\nGrid 32 32\nScan 4\n", "Cell 5 5 5 90 90 90\nAtom 12 0 0 0\nScan 4\n",
                          "Cell 5 5 5 90 90 90\nAtom X 0 0\nScan 4\n", "Cell 5 5 5 90 90 90\nReflec smax\nScan 4\n"}) {
    load(bad);
    EXPECT_TRUE(O.Shell.error_flag) << bad;
    EXPECT_EQ(O.Job.cell[0], 5.0);
    EXPECT_EQ(O.Job.n_peaks, 0);
    EXPECT_TRUE(platform::Scripted.of("box").empty());
  }
}

// Numbers are read up to the first word that is not one: a trailing remark does no harm. F000
// with no number sets F000 to 0; a form line counts its first 15 words only.
TEST_F(Input_File_Test, ReaderNumbersF000FormWordsAndMatrixRows) {
  load("Cell 5 6 7 90 90 90 edges\nGrid 32 32 48 auto\nScan 4 peaks\nReflec Sigma 3 times\nList dist 0.6 2.6 limits\nEnd\n");
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_EQ(O.Job.cell[1], 6.0);
  EXPECT_EQ(O.Job.Nz, 48);
  EXPECT_EQ(O.Job.n_peaks, 4);
  EXPECT_EQ(O.Job.sigma_limit, 3.0);
  EXPECT_EQ(O.Job.dist_max, 2.6);
  load("F000 12 2\nF000\nEnd\n");
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_EQ(O.Job.f000_value, 0.0);
  EXPECT_EQ(O.Job.scale, 2.0);
  load("Form h k l fo fc ph x x x x x x x x x b\nEnd\n");
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_EQ(O.Job.refl_columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));  // the 16th word b is not read
  // A matrix row is a line too: read as its first 120 characters.
  load("Tran matr\n1 0 0" + std::string(120, ' ') + "5\n0 1 0\n0 0 1\nScan 4\nEnd\n");
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_EQ(O.Job.n_peaks, 4);
}

}  // namespace

namespace {

std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}

TEST_F(Input_File_Test, NewJobIsTypedIntoTheInputDialogCheckedAndWritten) {
  platform::Script s;
  s.menu(Cmd::New)
      .push(116, 1)  // OK with an empty code stays on the dialog
      .box()
      .change(102, 1028, "mnjob")
      .switch_tab(116, 1002, 103)
      .change(103, 1008, "5.5")
      .change(103, 1009, "6.5")
      .change(103, 1010, "7.5")
      .change(103, 1011, "90")
      .change(103, 1012, "101.5")
      .change(103, 1013, "90")
      .switch_tab(116, 1002, 104)
      .change(104, 1020, "14")
      .switch_tab(116, 1002, 118)
      .change(118, 1005, "1")
      .change(118, 1268, "2")
      .change_cell(118, 1007, 1, 1, "Mn1")
      .change_cell(118, 1007, 2, 1, "0.25")
      .change_cell(118, 1007, 3, 1, "0.5")
      .change_cell(118, 1007, 4, 1, "0.125")
      .change_cell(118, 1007, 5, 1, "1")
      .change_cell(118, 1007, 6, 1, "0.4")
      .change_cell(118, 1007, 1, 2, "O1")
      .change_cell(118, 1007, 2, 2, "0.1")
      .switch_tab(116, 1002, 106)
      .change(106, 1024, "1")
      .change(106, 1025, "32")
      .change(106, 1026, "40")
      .change(106, 1027, "48")
      .switch_tab(116, 1002, 115)
      .push(116, 1)  // the cells of atom 2 that hold no number
      .box()
      .switch_tab(116, 1002, 118)
      .change_cell(118, 1007, 3, 2, "0.2")
      .change_cell(118, 1007, 4, 2, "0.3")
      .change_cell(118, 1007, 5, 2, "0.5")
      .change_cell(118, 1007, 6, 2, "0.6")
      .push(116, 1)  // no reflection file yet
      .box()
      .switch_tab(116, 1002, 115)
      .change(115, 1050, "pbso4.fou")
      .switch_tab(116, 1002, 109)
      .change(109, 1031, "1")
      .change(109, 1030, "7")
      .push(116, 1)
      .file((dir / "mnjob.inp").string())
      .menu(Cmd::Quit);
  begin(s);
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Some fields are undefined on Data File Dialog", "Some fields on Atoms informations are undefined",
                                                   "You need select a reflection file"}));
  EXPECT_FALSE(O.Shell.cancelled);
  // Number 14 stores the symbol of the first setting with that number.
  KSX_Symmetry_Tables::set_spgr_info();
  std::string first14;
  for (const auto& t : *KSX_Symmetry_Tables::Spgr_Info)
    if (t.spg_number == 14) {
      first14 = t.hm_symbol;
      break;
    }
  EXPECT_EQ(O.Job.spg_symbol, first14);
  EXPECT_EQ(O.Job.Nz, 48);
  ASSERT_EQ(O.Job.atom_list.N_Atoms, 2);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Fourier_Program));
  // fourier reads what the dialog stored.
  ASSERT_TRUE(fs::exists(dir / "mnjob.inp"));
  fourier::Init_Fourier_Defaults();
  fourier::Fourier_Run.input_file = "mnjob.inp";
  fourier::Fourier_Run.listing_file = "mnjob.out";
  fourier::Open_Fourier_Input();
  fourier::Read_Fourier_Input();
  const fourier::Fourier_Run_Type& R = fourier::Fourier_Run;
  ASSERT_EQ(R.Err, 0);
  EXPECT_NEAR(R.cell.cell_ang[1], 101.5, 1e-9);
  EXPECT_EQ(R.spg.Number, 14);
  ASSERT_EQ(R.atoms.N_Atoms, 2);
  EXPECT_EQ(R.atoms.Atom[0].Label.substr(0, 3), "Mn1");
  EXPECT_NEAR(R.atoms.Atom[0].X[2], 0.125, 1e-9);
  EXPECT_EQ(R.grid, (std::array<int, 3>{32, 40, 48}));
  EXPECT_EQ(R.npeaks, 7);
  EXPECT_EQ(R.refl_columns, (std::array<int, 9>{1, 2, 3, 4, 5, 6, 7, 0, 0}));
  fourier::Close_Fourier_Files();
}

TEST_F(Input_File_Test, EditCommandMarksTheJobModifiedAndQuitAsksToSaveIt) {
  begin(platform::Script{}
            .menu(Cmd::Open)
            .file((dir / "pbso4.inp").string())
            .menu(Cmd::Cell)
            .change(103, 1009, "5.5")
            .push(116, 1)
            .menu(Cmd::Save)
            .file((dir / "edited").string())
            .menu(Cmd::Quit)
            .box(platform::Answer_No));
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  // Saving keeps the mark: Quit still asks.
  fs::remove(dir / "edited.inp");
  EXPECT_DOUBLE_EQ(O.Job.cell[1], 5.5);
  EXPECT_EQ(O.Job.spg_symbol, "P N M A");  // shown by its table entry and read back from it
  EXPECT_TRUE(O.Shell.modified);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Save));
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Plot));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Do you want to save the last modifications?"});
}


TEST_F(Input_File_Test, TitleCommandAndCancelAfterAFailedOk) {
  begin(platform::Script{}
            .menu(Cmd::Open)
            .file((dir / "pbso4.inp").string())
            .menu(Cmd::Title)
            .change(116, 1147, "Lead sulphate")
            .push(116, 1)
            .menu(Cmd::Reflections)
            .switch_tab(116, 1002, 103)
            .change(103, 1008, "9.0")
            .switch_tab(116, 1002, 115)
            .change(115, 1050, "")
            .push(116, 1)
            .box()
            .push(116, 2)
            .menu(Cmd::Quit));
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  EXPECT_EQ(O.Job.title, "Lead sulphate");
  // The second Edit command cleared the mark of the first, and it was cancelled: no question.
  EXPECT_EQ(box_texts(), std::vector<std::string>{"You need select a reflection file"});
  EXPECT_FALSE(O.Shell.modified);
  // The pages read before the failing one keep what they stored.
  EXPECT_DOUBLE_EQ(O.Job.cell[0], 9.0);
  EXPECT_TRUE(O.Shell.cancelled);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The Fourier page shows the job's synthesis as the job holds it: a number of no entry (one a
// foreign binary map carried) selects none, rather than standing for the first or the last kind.
TEST_F(Input_File_Test, FourierPageShowsTheSynthesisAsHeld) {
  for (const auto& [synthesis, shown] : {std::pair{3, 3}, {6, 6}, {0, 0}, {7, 0}}) {
    SCOPED_TRACE(synthesis);
    ASSERT_TRUE(pull_kit::WDialogLoad(116));
    O.Job.synthesis = synthesis;
    Fourier_Page(O, "write");
    int option = -1;
    pull_kit::WDialogSelect(106);
    pull_kit::WDialogGetOption(1016, option);
    EXPECT_EQ(option, shown);
  }
}

// Each kind 1 to 6 writes its own line; a number of no kind writes no Fourier line at all.
TEST_F(Input_File_Test, WriterSynthesisLines) {
  Init_Ombrel_State(O);
  const std::pair<int, const char*> cases[] = {{1, " Fourier fobs"},
                                               {2, " Fourier fcalc"},
                                               {3, " Fourier difference"},
                                               {4, " Fourier patterson fosq"},
                                               {5, " Fourier patterson fcsq"},
                                               {6, " Fourier aabb"},
                                               {0, nullptr},
                                               {7, nullptr},
                                               {-1, nullptr}};
  for (const auto& [synthesis, line] : cases) {
    SCOPED_TRACE(synthesis);
    O.Job.synthesis = synthesis;
    std::vector<std::string> fourier;
    for (const auto& l : Fourier_Input_Lines(O))
      if (l.rfind(" Fourier ", 0) == 0) fourier.push_back(l);
    if (line) EXPECT_EQ(fourier, std::vector<std::string>{line});
    else EXPECT_TRUE(fourier.empty());
  }
}

TEST_F(Input_File_Test, CloseRequestInTheInputDialogIsIgnored) {
  // Only OK or Cancel ends the dialog: the close request leaves it open, and the title typed
  // after it is stored by OK.
  begin(platform::Script{}
            .menu(Cmd::Open)
            .file((dir / "pbso4.inp").string())
            .menu(Cmd::Title)
            .event({platform::Event_Close_Request, 0, 0})
            .change(116, 1147, "After the close")
            .push(116, 1)
            .menu(Cmd::Quit)
            .box(platform::Answer_No));
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  EXPECT_EQ(O.Job.title, "After the close");
  EXPECT_FALSE(O.Shell.cancelled);
  EXPECT_TRUE(O.Shell.modified);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
