// The Nimrax input file written from the selected points through its three dialogs, read back
// by fixed columns as the searching program reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/links/dialog_builder.h"
#include "graviel/links/nimrax_input.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/plot_state.h"
#include "platform/core/resources.h"
#include "platform/scripted/scripted_backend.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("graviel_nimrax_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const platform::Record& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Column field (1-based first column, width) of a line as a number.
double col(const std::string& line, int first, int width) { return std::stod(line.substr(first - 1, width)); }

struct Nimrax : ::testing::Test {
  fs::path dir;
  void begin(const std::string& name, platform::Script script) {
    platform::use_scripted_backend(std::move(script));
    platform::Resources = platform::Resource_Set{};
    deallocate_arrays();
    MaxCourbes = 6;
    MaxPoints = 50;
    MaxRefl = 10;
    allocate_arrays();
    init_param();
    dir = scratch(name);
    data_directory = dir.string() + "/";
    nimrax_module = Nimrax_Input{};
    // One pattern (wavelength 1.5406, drawn) and three selected points in the next slot.
    Npat = 1;
    sup = 1;
    nb_pattern_to_plot = 1;
    num_file_on_screen = 1;
    longueur_d_onde(1) = 1.5406;
    trace_pattern(1) = 1;
    const double pts[] = {12.34567, 25.5, 101.25};
    for (int i = 1; i <= 3; ++i) X(i, 2) = pts[i - 1];
    selected_points_number = 3;
    npeak = 0;
    X_space = 1;
    data_2theta = true;
    data_title = "MnO satellites";
  }
};

TEST_F(Nimrax, CommensurateFileFromTheSelectedPoints) {
  begin("commensurate", platform::Script{});
  const fs::path out = dir / "mno.sat";
  platform::Scripted.script = platform::Script{}
                                  .dialog(Nimrax_Dialog, {{item(7), ""}, {item(9), "0"}, {item(14), "0"}, {item(16), "1"}}, 1)
                                  .dialog(Nimrax_Kvt0_Dialog, {{item(11), "0"}, {item(13), "0"}, {item(18), "1"}, {item(22), "0.01"}, {item(24), ""}}, 1)
                                  .file(out.string())
                                  .box();
  platform::Scripted.next = 0;
  save_points_for_nimrax();
  const std::vector<std::string> L = lines_of(out);
  ASSERT_EQ(L.size(), 15u);
  EXPECT_EQ(L[0], "MnO satellites");
  EXPECT_EQ(L[1], "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT");
  // Blank TOL and zero NSOL fall back to 0.03 and 5; 2theta; orthorhombic; commensurate.
  EXPECT_EQ(col(L[2], 2, 4), 3);
  EXPECT_EQ(col(L[2], 7, 7), 0.03);
  EXPECT_EQ(col(L[2], 15, 3), 5);
  EXPECT_EQ(col(L[2], 25, 1), 1);
  EXPECT_EQ(col(L[2], 48, 1), 3);
  EXPECT_EQ(col(L[2], 70, 1), 0);
  // The first use shows 5 A and 90 degrees, and the wavelength of the pattern on screen.
  const int cell_cols[] = {2, 13, 24, 35, 46, 57};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(col(L[4], cell_cols[i], 9), 5.0);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(col(L[4], cell_cols[i], 9), 90.0);
  EXPECT_NEAR(col(L[4], 68, 8), 1.5406, 1e-9);
  EXPECT_EQ(L[5], "! 2*theta (deg.)");
  EXPECT_NEAR(col(L[6], 1, 9), 12.34567, 1e-9);
  EXPECT_NEAR(col(L[7], 1, 9), 25.5, 1e-9);
  EXPECT_NEAR(col(L[8], 1, 9), 101.25, 1e-9);
  // i_max 5 5 5 at the first opening, NTRIALS 0 stored as 1, "6: hexagonal", blank delta_B 0.
  EXPECT_EQ(L[9], "!     IAmax   IBmax   ICmax");
  EXPECT_EQ(L[10], "       5       5       5");
  EXPECT_EQ(col(L[12], 6, 4), 1);
  EXPECT_EQ(col(L[12], 15, 4), 6);
  EXPECT_EQ(col(L[14], 3, 7), 0.01);
  EXPECT_EQ(col(L[14], 12, 7), 0.0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"mno.sat has been created"}));
}

TEST_F(Nimrax, IncommensurateFileWithConditions) {
  begin("incommensurate", platform::Script{});
  const fs::path out = dir / "k.sat";
  platform::Scripted.script =
      platform::Script{}
          .dialog(Nimrax_Dialog, {{item(5), "5"}, {item(18), "0"}, {item(19), "1"}, {item(22), "4.4, 9"}}, 1)
          .dialog(Nimrax_Kvt1_Dialog,
                  {{item(17), "1"}, {item(21), "1"}, {item(22), "1"}, {item(25), ""}, {item(31), "x"}, {item(38), "20"}},
                  1)
          .file(out.string())
          .box();
  platform::Scripted.next = 0;
  save_as_nimrax_file();
  const std::vector<std::string> L = lines_of(out);
  ASSERT_EQ(L.size(), 6u + 5 + 10);
  EXPECT_EQ(col(L[2], 2, 4), 5);
  EXPECT_EQ(col(L[2], 70, 1), 1);
  EXPECT_EQ(col(L[4], 2, 9), 4.4);  // the first number of the field
  // NOBS beyond the selection writes the entries that follow it in the slot.
  EXPECT_EQ(col(L[9], 1, 9), 0.0);
  EXPECT_EQ(L[13], "!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions");
  EXPECT_EQ(L[14], "   1 0 1 1 0 0 0 1");  // Ky = Kz and Kz = 0 ticked, ICOND on
  // A blank K limit is 1, an unreadable one 0; the others keep their start values.
  EXPECT_EQ(col(L[16], 1, 8), 1.0);
  EXPECT_EQ(col(L[16], 9, 8), 0.0);
  EXPECT_EQ(col(L[16], 21, 8), 0.0);
  EXPECT_EQ(col(L[16], 29, 8), 1.0);
  EXPECT_EQ(col(L[18], 5, 4), 20);
  EXPECT_EQ(col(L[18], 13, 4), 0);
  EXPECT_EQ(L[19], "! R_admis (max. value)");
}

TEST_F(Nimrax, RefusedValuesWriteNoFile) {
  struct Case {
    int field;
    std::string text, message;
  };
  const std::vector<Case> cases = {{item(28), "-90", "! Erroneous Alfa parameter value !"},
                                   {item(22), "0", "! Erroneous A parameter value !"},
                                   {item(26), "abc", "! Erroneous C parameter value !"},
                                   {item(34), "", "! Erroneous Wavelength value !"}};
  for (const Case& c : cases) {
    begin("refused", platform::Script{}.dialog(Nimrax_Dialog, {{item(7), "0.5"}, {c.field, c.text}}, 1).box());
    nimrax_module.a = 6.0;
    save_as_nimrax_file();
    EXPECT_EQ(box_texts(), (std::vector<std::string>{c.message}));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(nimrax_module.TOL, 0.5);  // stored before the cell check
    EXPECT_EQ(nimrax_module.a, 6.0);    // the cell only all together
  }
  // Nothing selected: the command refuses.
  begin("none", platform::Script{}.box());
  selected_points_number = 0;
  save_points_for_nimrax();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"!No selected points !"}));
}

}  // namespace
