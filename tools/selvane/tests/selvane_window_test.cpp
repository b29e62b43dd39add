#include <algorithm>
// The selection dialog through the scripted backend: what it shows, the format switch, the
// checks of Run and a run from the dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "selvane_engine.h"
#include "selvane_window.h"
#include "text/window/ksx_message_window.h"

namespace {

namespace fs = std::filesystem;
namespace PK = pull_kit;
using platform::Script;

// The program's state the tests run on.
Selvane::Selvane_State Program;

class SelvaneDialog : public ::testing::Test {
 protected:
  fs::path dir, old;
  void SetUp() override {
    old = fs::current_path();
    dir = fs::temp_directory_path() / ("selvane_w_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    fs::current_path(dir);
    platform::Resources = {};
    ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/selvane.res", platform::Resources))
        << platform::Resource_Error_Text;
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  static void start(Script s) {
    platform::use_scripted_backend(std::move(s.event(platform::Event{platform::Event_Close_Request, 0})));
    PK::Reset_Kit();
    KSX_Message_Window::Info_Window_State = {};  // no report of an earlier run is open
    Selvane::Init_Selvane(Program);
  }
  static std::string text(int field) {
    std::string v;
    PK::WDialogSelect(102);
    PK::WDialogGetString(field, v);
    return v;
  }
  static double real(int field) {
    double v = -1;
    PK::WDialogSelect(102);
    PK::WDialogGetReal(field, v);
    return v;
  }
  static int state(int field) {
    PK::WDialogSelect(102);
    return PK::WInfoField(field, 1);
  }
  static std::vector<std::string> boxes() {
    std::vector<std::string> v;
    for (auto& r : platform::Scripted.records)
      if (r.kind == "box") v.push_back(r.box.text);
    return v;
  }
};

TEST_F(SelvaneDialog, StartsWithTheStartValuesAndSwitchesFormat) {
  start(Script{});
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  EXPECT_EQ(text(1008), "");
  EXPECT_EQ(text(1020), "");
  EXPECT_DOUBLE_EQ(real(1012), 3.0);
  EXPECT_DOUBLE_EQ(real(1027), 3.0);
  int opt = 0, box = 0;
  PK::WDialogGetOption(1005, opt);
  EXPECT_EQ(opt, 1);
  PK::WDialogGetCheckBox(1006, box);
  EXPECT_EQ(box, 1);
  PK::WDialogGetOption(1024, opt);
  EXPECT_EQ(opt, 1);
  EXPECT_EQ(state(1010), 0);
  EXPECT_EQ(state(1027), 1);
  // The real fields show their values in their formats (F8.2 and F4.2).
  std::vector<std::string> puts;
  for (auto& r : platform::Scripted.of("field")) puts.push_back(r.detail);
  EXPECT_NE(std::find(puts.begin(), puts.end(), "102/1012=3 shown \"3.00\""), puts.end());
  EXPECT_NE(std::find(puts.begin(), puts.end(), "102/1027=3 shown \"3.00\""), puts.end());

  // The form is the main window's client area, so no second, empty window stands behind it.
  std::vector<std::string> shown;
  for (auto& r : platform::Scripted.of("dialog-show")) shown.push_back(r.detail);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(" main window"), std::string::npos) << shown[0];

  start(Script{}.change(102, 1024, "4"));
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  EXPECT_TRUE(Program.Settings.powder);
  EXPECT_EQ(state(1010), 1);
  EXPECT_EQ(state(1015), 1);
  EXPECT_EQ(state(1027), 0);
}

TEST_F(SelvaneDialog, RunRefusesABadCellOrABlankFile) {
  start(Script{}.change(102, 1020, "5 6 7 90 100").push(102, 1028).box()
            .change(102, 1020, "5 6 7 90 100 90").push(102, 1028).box());
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Bad Cell Parameters!",
                                                "Please, Check your Input Information. Try again!"}));
  EXPECT_FALSE(fs::exists("job.spg"));
}

// A job file and a reflection file of an orthorhombic cell in folder sub.
void write_orthorhombic_job() {
  fs::create_directories("sub");
  std::ofstream("sub/job.kxf") << "TITL  Monoclinic test\nFILE other/refl\nSYST O\nCENT n\nCELL 5 6 7 90 90 90\nTHRE 4\n";
  std::ofstream out("sub/refl.hkl");
  char b[64];
  for (int h = 0; h <= 3; ++h)
    for (int k = 0; k <= 3; ++k)
      for (int l = 0; l <= 3; ++l) {
        if (!h && !k && !l) continue;
        std::snprintf(b, sizeof b, "%4d%4d%4d%8.2f%8.2f\n", h, k, l, 100.0, 1.0);
        out << b;
      }
}

TEST_F(SelvaneDialog, StartArgumentPresetsTheDialogAndRunWritesTheReport) {
  write_orthorhombic_job();
  start(Script{}.push(102, 1028));
  Selvane::Get_Selvane_Argument(Program, {(dir / "sub" / "job").string()});
  EXPECT_EQ(Program.Settings.code, "job");
  EXPECT_EQ(Program.Settings.argument, "job.kxf");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir / "sub"));
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  EXPECT_EQ(text(1018), "Monoclinic test");
  EXPECT_EQ(text(1002), "refl");
  EXPECT_EQ(text(1020), "  5.0000  6.0000  7.0000  90.000  90.000  90.000");
  int opt = 0, box = 1;
  PK::WDialogGetOption(1005, opt);
  EXPECT_EQ(opt, 2);
  PK::WDialogGetCheckBox(1006, box);
  EXPECT_EQ(box, 0);
  // No absences and no centring tested: every primitive orthorhombic number is possible.
  std::ifstream rep("job.spg");
  ASSERT_TRUE(rep);
  bool summary = false;
  for (std::string l; std::getline(rep, l);)
    if (l.find("                Crystal System      : Orthorhombic") != std::string::npos) summary = true;
  EXPECT_TRUE(summary);
  for (auto& g : Program.Last_Listed) EXPECT_EQ(g.hm[0], 'P');
  EXPECT_FALSE(Program.Last_Listed.empty());
}

// Closing the report (the Info Window of a run) closes that window only: the form stays, takes
// what is typed and runs again, which opens a new report.
TEST_F(SelvaneDialog, ClosingTheReportKeepsTheFormAndClosingTheFormEnds) {
  write_orthorhombic_job();
  start(Script{}
            .push(102, 1028)
            .event(platform::Event{platform::Event_Close_Request, 0, 1})
            .change(102, 1018, "After the report")
            .push(102, 1028));
  Selvane::Get_Selvane_Argument(Program, {(dir / "sub" / "job").string()});
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  EXPECT_EQ(text(1018), "After the report");
  std::vector<std::string> windows;
  for (auto& r : platform::Scripted.of("window"))
    if (r.detail.find("Info Window") != std::string::npos) windows.push_back(r.detail);
  // The new report is a window of its own, with a handle never given before.
  EXPECT_EQ(windows, (std::vector<std::string>{"1 Info Window", "2 Info Window"}));
  EXPECT_TRUE(KSX_Message_Window::Info_Window_State.Open);
  KSX_Message_Window::Close_Info_Window();

  // Closing the form by its frame (a Cancel from the layer) ends the program, as Exit does; a
  // step after it is never reached.
  platform::Event frame_close{platform::Event_Push_Button, 2};
  frame_close.dialog = frame_close.window = 102;
  start(Script{}.event(frame_close).change(102, 1018, "never typed"));
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  EXPECT_FALSE(platform::dialog_open(102));
}

TEST_F(SelvaneDialog, MissingSelectionFileStopsAtOnce) {
  start(Script{}.box());
  Selvane::Get_Selvane_Argument(Program, {"absent"});
  EXPECT_FALSE(Selvane::Selvane_Dialog(Program));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error opening the file: absent.kxf"});
}

TEST_F(SelvaneDialog, BrowseTakesTheFormCellWavelengthAndSystemFromTheFile) {
  std::ofstream(dir / "pow.hkl") << "Pattern of x Lambda: 1.5406 CELL: 5.1 5.1 7 90 90 90\n"
                                    "SPGr: P 4/m m m <- from the run\n";
  start(Script{}.push(102, 1003).file((dir / "pow.hkl").string()));
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  int opt = 0;
  PK::WDialogGetOption(1024, opt);
  EXPECT_EQ(opt, 4);
  EXPECT_TRUE(Program.Settings.powder);
  EXPECT_DOUBLE_EQ(Program.Settings.wavelength, 1.5406);
  EXPECT_EQ(text(1020), "5.1 5.1 7 90 90 90");
  EXPECT_EQ(text(1008), "pow");
  EXPECT_EQ(Program.Settings.reflection_file, "pow.hkl");
  PK::WDialogGetOption(1005, opt);
  EXPECT_EQ(opt, 3);
  EXPECT_EQ(state(1010), 1);

  // The second line is read in 150 characters: a symbol behind them is not seen.
  std::ofstream(dir / "far.hkl") << "Pattern\n" << std::string(146, ' ') << "SPGr: P 4/m m m <- x\n";
  start(Script{}.push(102, 1003).file((dir / "far.hkl").string()));
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  PK::WDialogGetOption(1005, opt);
  EXPECT_EQ(opt, 1);

  // A CIF named in capitals; the system from its cell setting, the wavelength from a loop.
  std::ofstream(dir / "X.CIF") << "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                                  "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                  "_symmetry_cell_setting 'orthorhombic'\nloop_\n_diffrn_radiation_wavelength\n"
                                  "_diffrn_radiation_wavelength_id\n0.71073 1\n";
  start(Script{}.push(102, 1003).file((dir / "X.CIF").string()));
  ASSERT_TRUE(Selvane::Selvane_Dialog(Program));
  EXPECT_TRUE(Program.Settings.cif);
  PK::WDialogGetOption(1024, opt);
  EXPECT_EQ(opt, 3);
  PK::WDialogGetOption(1005, opt);
  EXPECT_EQ(opt, 2);
  EXPECT_NEAR(Program.Settings.wavelength, 0.71073, 1e-12);
  std::ifstream cif(dir / "X.CIF");
  std::string v;
  Selvane::Read_CIF_Header_Items(cif, "SYMMETRY", v);
  EXPECT_EQ(v, "orthorhombic");
}

}  // namespace
