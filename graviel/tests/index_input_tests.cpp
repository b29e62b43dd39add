// The input files of the indexing and search programs written from the point list through their
// dialogs, read back by fixed columns as those programs read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <unistd.h>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/links/index_inputs.h"
#include "graviel/links/nimrax_input.h"
#include "graviel/plot/help_texts.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/text_commands.h"
#include "platform/core/resources.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/scratch_folders.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  return scratch_folders::make(fs::temp_directory_path() /
                               ("graviel_nimrax_" + name + "_" + std::to_string(::getpid())));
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

struct IndexInputs : ::testing::Test {
  std::unique_ptr<graviel::Graviel_Job> job = std::make_unique<graviel::Graviel_Job>();
  graviel::Graviel_Job& G = *job;
  fs::path dir;
  fs::path old_cwd = fs::current_path();
  // The indexing-program inputs are written in the current working folder.
  void TearDown() override { fs::current_path(old_cwd); }
  void begin(const std::string& name, platform::Script script) {
    platform::use_scripted_backend(std::move(script));
    platform::Resources = platform::Resource_Set{};
    deallocate_arrays(G);
    G.Graviel_Params.MaxCourbes = 6;
    G.Graviel_Params.MaxPoints = 50;
    G.Graviel_Params.MaxRefl = 10;
    allocate_arrays(G);
    init_param(G);
    dir = scratch(name);
    fs::current_path(dir);
    G.Plot_State.data_directory = dir.string() + "/";
    G.Nimrax_Input.nimrax_module = Nimrax_Input{};
    // One pattern (wavelength 1.5406, drawn) and three selected points in the next slot.
    G.Plot_State.Npat = 1;
    G.Plot_State.sup = 1;
    G.Plot_State.nb_pattern_to_plot = 1;
    G.Plot_State.num_file_on_screen = 1;
    G.Graviel_Params.longueur_d_onde(1) = 1.5406;
    G.Graviel_Params.trace_pattern(1) = 1;
    const double pts[] = {12.34567, 25.5, 101.25};
    for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, 2) = pts[i - 1];
    G.Calc_State.selected_points_number = 3;
    G.Calc_State.npeak = 0;
    G.Plot_State.X_space = 1;
    G.Plot_State.data_2theta = true;
    G.Text_Fonts.legend_main.text = "MnO satellites";
    G.Plot_State.peak_search = false;
    G.Plot_State.peak_search_jobtyp = 1;
  }
  // Twenty selected points 11 .. 30 in the slot after the pattern, the least ITO and McMaille take.
  void twenty_points() {
    G.Plot_State.Npat = 2;
    G.Graviel_Params.nombre_de_points(2) = 20;
    for (int i = 1; i <= 20; ++i) G.Graviel_Params.X(i, 2) = 10.0 + i;
    G.Calc_State.selected_points_number = 20;
  }
  // The width and height of each dialog the commands show, in turn, each dialog cancelled.
  std::vector<std::pair<int, int>> cancelled_dialog_sizes(std::initializer_list<void (*)(graviel::Graviel_Job&)> commands) {
    platform::Backend& b = platform::backend();
    const auto keep = b.run_dialog;
    std::vector<std::pair<int, int>> sizes;
    b.run_dialog = [&sizes](platform::Dialog_Store& d) {
      sizes.emplace_back(d.width, d.height);
      return 2;
    };
    for (auto* command : commands) command(G);
    b.run_dialog = keep;
    return sizes;
  }
};

TEST_F(IndexInputs, CommensurateFileFromTheSelectedPoints) {
  begin("commensurate", platform::Script{});
  const fs::path out = dir / "mno.sat";
  platform::Scripted.script = platform::Script{}
                                  .dialog(Nimrax_Dialog, {{item(7), ""}, {item(9), "0"}, {item(14), "0"}, {item(16), "1"}}, 1)
                                  .dialog(Nimrax_Kvt0_Dialog, {{item(11), "0"}, {item(13), "0"}, {item(18), "1"}, {item(22), "0.01"}, {item(24), ""}}, 1)
                                  .file(out.string())
                                  .box();
  platform::Scripted.next = 0;
  platform::Backend& b = platform::backend();
  const auto keep = b.select_file;
  std::string filter;
  b.select_file = [&](const platform::File_Request& r) {
    filter = r.filter;
    return keep(r);
  };
  save_points_for_nimrax(G);
  b.select_file = keep;
  EXPECT_EQ(filter, "*.sat");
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

// With several patterns drawn the wavelength is that of the first drawn one in the drawing order.
TEST_F(IndexInputs, NimraxWavelengthOfTheFirstDrawnPatternInTheOrder) {
  begin("nimrax_wave", platform::Script{});
  G.Plot_State.nb_pattern_to_plot = 2;
  G.Graviel_Params.longueur_d_onde(3) = 0.7093;
  G.Graviel_Params.trace_pattern(3) = 1;
  G.Graviel_Params.trace_pattern(2) = 0;
  G.Plot_Driver.first_file = 3;
  G.Plot_Driver.last_file = 1;
  G.Plot_Driver.step_file = -1;
  platform::Scripted.script = platform::Script{}.dialog(Nimrax_Dialog, {}, 1);
  platform::Scripted.next = 0;
  dialog_box_nimrax(G);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Nimrax_Input.nimrax_module.Wavelength, 0.7093);
}

TEST_F(IndexInputs, IncommensurateFileWithConditions) {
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
  save_as_nimrax_file(G);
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

// The two search-mode dialogs are shown in the program's dialog font, their section labels in
// its bold font (the heading and the incommensurate "* line_7:" in the dialog font).
TEST_F(IndexInputs, NimraxDialogsUseTheDialogFonts) {
  begin("kvt_fonts", platform::Script{});
  G.Text_Fonts.dialog_box_font.face = "Courier New";
  G.Text_Fonts.dialog_box_font.size = 13;
  G.Text_Fonts.bold_font.face = "Verdana";
  G.Text_Fonts.bold_font.size = 9;
  G.Text_Fonts.bold_font.bold = true;
  struct Case {
    int dialog;
    void (*show)(graviel::Graviel_Job&);
    std::vector<int> bold;
  };
  const Case cases[] = {{Nimrax_Dialog, dialog_box_nimrax, {1, 3, 20}},
                        {Nimrax_Kvt0_Dialog, dialog_box_kvt_0, {2, 9, 20}},
                        {Nimrax_Kvt1_Dialog, dialog_box_kvt_1, {2, 11, 36, 43}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    platform::Scripted.script = platform::Script{}.dialog(c.dialog, {}, 2);
    platform::Scripted.next = 0;
    c.show(G);
    const platform::Dialog_Store& d = platform::Resources.dialogs.at(c.dialog);
    EXPECT_EQ(std::make_pair(d.font, d.font_size), std::make_pair(std::string("Courier New"), 13));
    for (const platform::Field& f : d.fields) {
      if (f.kind != platform::Field_Kind::Label) continue;
      const bool bold = std::find(c.bold.begin(), c.bold.end(), f.id - 100) != c.bold.end();
      SCOPED_TRACE(f.text);
      EXPECT_EQ(f.font_bold, bold);
      if (bold) {
        EXPECT_EQ(std::make_pair(f.font_name, f.font_size), std::make_pair(std::string("Verdana"), 9));
      }
    }
  }
}

TEST_F(IndexInputs, RefusedValuesWriteNoFile) {
  struct Case {
    int field;
    std::string text, message;
  };
  const std::vector<Case> cases = {{item(28), "-90", "! Erroneous Alfa parameter value !"},
                                   {item(22), "0", "! Erroneous A parameter value !"},
                                   {item(26), "abc", "! Erroneous C parameter value !"},
                                   {item(34), "", "! Erroneous Wavelength value !"},
                                   // A number past the 256 characters of the tested text.
                                   {item(24), std::string(256, ' ') + "5", "! Erroneous B parameter value !"}};
  for (const Case& c : cases) {
    begin("refused", platform::Script{}.dialog(Nimrax_Dialog, {{item(7), "0.5"}, {c.field, c.text}}, 1).box());
    G.Nimrax_Input.nimrax_module.a = 6.0;
    save_as_nimrax_file(G);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{c.message}));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(G.Nimrax_Input.nimrax_module.TOL, 0.5);  // stored before the cell check
    EXPECT_EQ(G.Nimrax_Input.nimrax_module.a, 6.0);    // the cell only all together
  }
  // Nothing selected: the command refuses.
  begin("none", platform::Script{}.box());
  G.Calc_State.selected_points_number = 0;
  save_points_for_nimrax(G);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"!No selected points !"}));
  EXPECT_EQ(platform::Scripted.of("box").at(0).box.title, "Graviel message: ");
}

// DICVOL06: the point list of the last pattern, the run values and the comment lines.
TEST_F(IndexInputs, DicvolFileFromThePointList) {
  begin("dicvol", platform::Script{});
  G.Graviel_Params.data_file(1).title = "my.run.dat";
  G.Graviel_Params.TV_format(1) = 7;
  // The input file goes into the working folder, where the editor and the program start, not
  // into the folder the program was started in.
  fs::create_directories(dir / "data");
  G.Plot_State.data_directory = (dir / "data").string() + "/";
  G.Plot_State.Npat = 2;
  G.Plot_State.sup = 0;
  G.Graviel_Params.nombre_de_points(2) = 4;
  G.Graviel_Params.X(4, 2) = 140.0;
  G.Calc_State.selected_points_number = 4;
  G.Plot_State.peak_search = false;
  G.Plot_State.peak_search_jobtyp = 2;
  platform::Scripted.script = platform::Script{}
                                  .dialog(Dicvol_Dialog, {{item(2), ""}, {item(4), "50"}, {item(19), "1000"},
                                                          {item(13), "1"}, {item(34), "1.5406"}, {item(47), "-3"}}, 1)
                                  .box()
                                  .box(platform::Answer_No)
                                  .box(platform::Answer_No);
  platform::Scripted.next = 0;
  G.Links.file_name.DIC = "older.dic";
  save_points_for_dicvol(G);
  EXPECT_EQ(G.Links.file_name.DIC, "older.dic");  // the last DICVOL file chosen stays the default of its dialogs
  EXPECT_FALSE(fs::exists(dir / "my.dic"));
  const std::vector<std::string> L = lines_of(dir / "data" / "my.dic");
  ASSERT_EQ(L.size(), 10u + 4);
  EXPECT_EQ(L[0], "# Input file for WDICVOL06 (created by Graviel)");
  EXPECT_EQ(L[1].substr(0, 22), "# created by Graviel: ");
  EXPECT_EQ(L[2], "! DATA FILE: my.run.dat");
  EXPECT_EQ(L[3], "! INSTRM:  7");
  EXPECT_EQ(L[4], "! WAVE:   1.54060  1.54439   0.5");
  EXPECT_EQ(L[5], "  DICVOL input parameters:");
  // N cut to the points there are; 2theta preselected; only hexagonal ticked.
  EXPECT_EQ(L[6], "   4   2   0   0   1   0   0   0" + std::string(22, ' ') + "! N,ITYPE,JC,JT,JH,JO,JM,JTR ");
  EXPECT_EQ(L[7].substr(0, 12), " *****  25.0");
  EXPECT_EQ(col(L[8], 2, 8), 1.5406);
  // EPS 0.03 (angular data), FOM 10, N_IMP -3, zero search off, refinement on, option off, ISUP 0.
  EXPECT_EQ(L[9].substr(0, 38), "    0.030   10.000  -3   0   1   0   0");
  EXPECT_NEAR(col(L[10], 3, 12), 12.34567, 1e-9);
  EXPECT_NEAR(col(L[13], 3, 12), 140.0, 1e-9);
  EXPECT_EQ(box_texts()[0], "my.dic file has been created");
  EXPECT_EQ(box_texts()[1], "Edit DICVOL06 input file ?");
  EXPECT_EQ(box_texts()[2], "Run DICVOL06 ?");
  EXPECT_TRUE(platform::Scripted.of("process").empty());

  // With the automatic peaks shown: three values per point and ISUP 2.
  begin("dicvol_peaks", platform::Script{});
  G.Graviel_Params.data_file(1).title = "pk.dat";
  G.Graviel_Params.nombre_de_points(1) = 2;
  G.Calc_State.selected_points_number = 2;
  G.Plot_State.peak_search = G.Calc_State.peaks_search_on = true;  // as the automatic search leaves them
  G.Graviel_Params.position_pic = G.Graviel_Params.intensite_pic = G.Graviel_Params.background_pic = ksx::Array<double, 1>(2);  // as the peak search leaves them
  G.Graviel_Params.position_pic(1) = 21.5, G.Graviel_Params.intensite_pic(1) = 1000.25, G.Graviel_Params.background_pic(1) = 12.5;
  G.Graviel_Params.position_pic(2) = 30.125, G.Graviel_Params.intensite_pic(2) = 250.0, G.Graviel_Params.background_pic(2) = 10.0;
  platform::Scripted.script =
      platform::Script{}.dialog(Dicvol_Dialog, {{item(47), "0"}}, 1).box().box(platform::Answer_No).box(platform::Answer_No);
  platform::Scripted.next = 0;
  save_points_for_dicvol(G);
  const std::vector<std::string> P = lines_of(dir / "pk.dic");
  ASSERT_EQ(P.size(), 10u + 2);
  EXPECT_EQ(col(P[9], 35, 4), 2);  // ISUP
  EXPECT_EQ(P[10], "      21.50000    1000.25000      12.50000");
  EXPECT_EQ(P[11], "      30.12500     250.00000      10.00000");
  G.Calc_State.peaks_search_on = false;

  // As many impurity lines as lines, or more (the most negative integer too): refused, but the
  // wavelength is taken.
  for (const char* impurities : {"-3", "-2147483648"}) {
    SCOPED_TRACE(impurities);
    begin("dicvol_refused", platform::Script{});
    G.Graviel_Params.data_file(1).title = "lab.dat";
    G.Graviel_Params.nombre_de_points(1) = 3;
    G.Calc_State.selected_points_number = 3;
    platform::Scripted.script = platform::Script{}.dialog(Dicvol_Dialog, {{item(34), "0.7093"}, {item(47), impurities}}, 1).box();
    platform::Scripted.next = 0;
    save_points_for_dicvol(G);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"! Number of impurity lines = Number of peaks !"}));
    EXPECT_FALSE(fs::exists(dir / "lab.dic"));
    EXPECT_EQ(G.Graviel_Params.longueur_d_onde(1), 0.7093);
  }
}

// DICVOL and TREOR take the background of the automatic search beside the data file, named
// after it up to the last dot of its own name; a name without its own dot gets no copy.
TEST_F(IndexInputs, TheSearchBackgroundGoesBesideTheData) {
  begin("handover", platform::Script{});
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::ofstream(dir / "background.xy") << "10.0 1.0\n20.0 2.0\n";
  fs::create_directories(dir / "v1.2");
  struct Case {
    std::string data, copy;
    bool treor;
  };
  for (const Case& c : {Case{(dir / "run.1.dat").string(), (dir / "run.1_background.xy").string(), false},
                        Case{(dir / "scan.xy").string(), (dir / "scan_background.xy").string(), true},
                        Case{(dir / "v1.2" / "pat.dat").string(), (dir / "v1.2" / "pat_background.xy").string(), false},
                        Case{(dir / "v1.2" / "run").string(), "", false}}) {
    SCOPED_TRACE(c.data);
    G.Graviel_Params.data_file(1).name = c.data;
    G.Plot_State.scroll_name.background.clear();
    platform::Scripted.script = platform::Script{}.dialog(c.treor ? Treor_Dialog : Dicvol_Dialog, {}, 2);
    platform::Scripted.next = 0;
    c.treor ? save_points_for_treor(G) : save_points_for_dicvol(G);
    EXPECT_EQ(G.Plot_State.scroll_name.background, c.copy);
    if (!c.copy.empty()) {
      EXPECT_EQ(lines_of(c.copy), (std::vector<std::string>{"10.0 1.0", "20.0 2.0"}));
      EXPECT_TRUE(G.Index_Inputs.logical_info);  // the copy's result
    }
  }
  EXPECT_FALSE(fs::exists(dir / "v1_background.xy"));
  // A data name whose copy name runs past 256 characters gives the copy its whole name: cut
  // there, it would be the user's file "user" below, which the copy would overwrite.
  {
    const fs::path deep = dir / std::string(120, 'd');
    fs::create_directories(deep);
    const std::string user = (deep / std::string(256 - deep.string().size() - 1, 'u')).string();
    ASSERT_EQ(user.size(), 256u);
    std::ofstream(user) << "user data\n";
    G.Graviel_Params.data_file(1).name = user + "x.dat";
    platform::Scripted.script = platform::Script{}.dialog(Dicvol_Dialog, {}, 2);
    platform::Scripted.next = 0;
    save_points_for_dicvol(G);
    EXPECT_EQ(G.Plot_State.scroll_name.background, user + "x_background.xy");
    EXPECT_EQ(lines_of(user), std::vector<std::string>{"user data"});
    EXPECT_EQ(lines_of(user + "x_background.xy"), (std::vector<std::string>{"10.0 1.0", "20.0 2.0"}));
  }
  // Without the search's background the copy fails, unreported, and its result says so.
  fs::remove(dir / "background.xy");
  G.Graviel_Params.data_file(1).name = (dir / "none.dat").string();
  platform::Scripted.script = platform::Script{}.dialog(Dicvol_Dialog, {}, 2);
  platform::Scripted.next = 0;
  save_points_for_dicvol(G);
  EXPECT_FALSE(G.Index_Inputs.logical_info);
  EXPECT_TRUE(box_texts().empty());
  fs::current_path(before);
}

// With help texts on, the program's guide stands beside the DICVOL and TREOR dialogs; it goes
// when the dialog is cancelled and once the file is written, before the edit question, and stays
// after a refusal.
TEST_F(IndexInputs, HelpTextBesideTheDicvolAndTreorDialogs) {
  auto records = [] {
    std::vector<std::string> v;
    for (const platform::Record& r : platform::Scripted.records)
      if (r.kind == "window" || r.kind == "close") v.push_back(r.kind);
      else if (r.kind == "box") v.push_back(r.box.text);
    return v;
  };
  struct Case {
    std::string name, guide;
    int dialog;
    std::vector<std::pair<int, std::string>> set;
    int button;
    void (*run)(Graviel_Job&);
    int Help_Texts_Block::*window;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"dicvol_cancel", "wdicvol04.ins", Dicvol_Dialog, {}, 2, dialog_box_dicvol06, &Help_Texts_Block::windic_ins_window, {"window", "close"}},
      {"dicvol_refused", "wdicvol04.ins", Dicvol_Dialog, {{item(47), "-3"}}, 1, dialog_box_dicvol06, &Help_Texts_Block::windic_ins_window,
       {"window", "! Number of impurity lines = Number of peaks !"}},
      {"dicvol", "wdicvol04.ins", Dicvol_Dialog, {{item(47), "0"}}, 1, dialog_box_dicvol06, &Help_Texts_Block::windic_ins_window,
       {"window", "lab.dic file has been created", "close", "Edit DICVOL06 input file ?", "Run DICVOL06 ?"}},
      {"treor_cancel", "treor.ins", Treor_Dialog, {}, 2, dialog_box_treor, &Help_Texts_Block::treor_ins_window, {"window", "close"}},
      {"treor", "treor.ins", Treor_Dialog, {}, 1, dialog_box_treor, &Help_Texts_Block::treor_ins_window,
       {"window", "lab.inp file has been created", "close", "Edit WTREOR90 input file ?", "Run WTREOR90 ?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(c.name, platform::Script{});
    fs::create_directories(dir / "docs");
    std::ofstream(dir / "docs" / c.guide) << "guide\n";
    G.Plot_State.graviel_path_name = dir.string();
    G.Text_Commands.help_files = true;
    G.Help_Texts = Help_Texts_Block{};
    G.Graviel_Params.data_file(1).title = "lab.dat";
    G.Graviel_Params.nombre_de_points(1) = 3;
    G.Calc_State.selected_points_number = 3;
    platform::Scripted.script =
        platform::Script{}.dialog(c.dialog, c.set, c.button).box().box(platform::Answer_No).box(platform::Answer_No);
    platform::Scripted.next = 0;
    c.run(G);
    G.Text_Commands.help_files = false;
    G.Plot_State.graviel_path_name.clear();
    EXPECT_EQ(records(), c.seen);
    EXPECT_EQ(G.Help_Texts.*c.window != 0, c.name == "dicvol_refused");
  }
}

// TREOR90: the keyword lines after the points, with the defaults of every call.
TEST_F(IndexInputs, TreorFileWithItsKeywordLines) {
  struct Case {
    std::vector<std::pair<int, std::string>> set;
    std::vector<std::string> keywords;  // the lines after the blank line
  };
  const std::vector<Case> cases = {
      {{}, {"  CHOICE=3,", "  WAVE= 1.54060,", "  MONO=125.00,", "  VOL=  1500.,", "  CEM=  20.,", "  MERIT=  10.,", "  END*"}},
      {{{item(11), "0"}, {item(13), "0"}, {item(21), "0"}, {item(16), "0"}},
       {"  CHOICE=3,", "  WAVE= 1.54060,", "  VOL=  1500.,", "  CEM=  20.,", "  END*"}},
  };
  for (const Case& c : cases) {
    begin("treor", platform::Script{});
    G.Graviel_Params.data_file(1).title = "lab6.xy";
    G.Graviel_Params.longueur_d_onde(1) = 0.0;  // replaced by Cu Ka1 before the dialog
    G.Plot_State.Npat = 2;
    G.Graviel_Params.nombre_de_points(2) = 2;
    platform::Scripted.script = platform::Script{}.dialog(Treor_Dialog, c.set, 1).box().box(platform::Answer_No).box(platform::Answer_No);
    platform::Scripted.next = 0;
    G.Links.file_name.TREOR = "older.inp";
    save_points_for_treor(G);
    EXPECT_EQ(G.Links.file_name.TREOR, "older.inp");  // the last TREOR file chosen stays the default of its dialogs
    const std::vector<std::string> L = lines_of(dir / "lab6.inp");
    ASSERT_EQ(L.size(), 3u + 1 + 2 + 1 + c.keywords.size());
    EXPECT_EQ(L[2], "! WAVE:   1.54060  1.54060  1.0");
    EXPECT_EQ(L[3], " MnO satellites");
    EXPECT_NEAR(col(L[4], 3, 12), 12.34567, 1e-9);
    EXPECT_EQ(L[6], " ");
    EXPECT_EQ(std::vector<std::string>(L.begin() + 7, L.end()), c.keywords);
    EXPECT_EQ(G.Graviel_Params.longueur_d_onde(1), 1.540598);
  }
  // A zero shift that is not a number stops the command though it is written nowhere.
  begin("treor_zero", platform::Script{});
  G.Graviel_Params.data_file(1).title = "lab6.xy";
  platform::Scripted.script = platform::Script{}.dialog(Treor_Dialog, {{item(18), "x"}}, 1);
  platform::Scripted.next = 0;
  save_points_for_treor(G);
  EXPECT_FALSE(fs::exists(dir / "lab6.inp"));
  EXPECT_TRUE(box_texts().empty());
}

// An input file that cannot be written (its name is taken by a folder) is said; it is not reported
// as created, and neither the editor nor the program is offered.
TEST_F(IndexInputs, AnInputFileThatCannotBeWrittenIsSaid) {
  struct Case {
    int dialog;
    void (*command)(graviel::Graviel_Job&);
    std::string file;
  };
  for (const Case& c : {Case{Dicvol_Dialog, save_points_for_dicvol, "lab6.dic"}, Case{Treor_Dialog, save_points_for_treor, "lab6.inp"}}) {
    SCOPED_TRACE(c.file);
    begin("unwritable", platform::Script{});
    G.Graviel_Params.data_file(1).title = "lab6.xy";
    fs::create_directory(dir / c.file);
    platform::Scripted.script = platform::Script{}.dialog(c.dialog, {}, 1).box();
    platform::Scripted.next = 0;
    c.command(G);
    const std::vector<std::string> boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], " => Error writing file: " + (dir / c.file).string());
    EXPECT_FALSE(G.Plot_State.click_on_ok);
    EXPECT_TRUE(platform::Scripted.of("process").empty());
  }
  // ITO and McMaille: the same message, and no "has been created".
  for (const Case& c : {Case{Ito_Dialog, save_points_for_ito, "lab6.ito"}, Case{Mcmaille_Dialog, save_points_for_mcmaille, "lab6_mcmy.dat"}}) {
    SCOPED_TRACE(c.file);
    begin("unwritable", platform::Script{});
    G.Graviel_Params.data_file(1).title = "lab6.xy";
    twenty_points();
    fs::create_directory(dir / c.file);
    platform::Scripted.script = platform::Script{}.dialog(c.dialog, {}, 1).box();
    platform::Scripted.next = 0;
    c.command(G);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{" => Error writing file: " + (dir / c.file).string()}));
  }
}

// ITO and McMaille: fixed control values, the positions, and their refusals.
TEST_F(IndexInputs, ItoAndMcmailleFiles) {
  begin("ito", platform::Script{});
  G.Graviel_Params.data_file(1).title = "my.run.dat";
  twenty_points();
  // Both files go into the working folder, not into the folder the program runs in.
  fs::create_directories(dir / "work");
  G.Plot_State.data_directory = (dir / "work").string() + "/";
  platform::Scripted.script = platform::Script{}.dialog(Ito_Dialog, {{item(2), ""}, {item(7), "-0.05"}}, 1).box();
  platform::Scripted.next = 0;
  G.Links.file_name.ITO = "older.ito";
  save_points_for_ito(G);
  EXPECT_EQ(G.Links.file_name.ITO, "older.ito");  // the last ITO file chosen stays the default of its dialogs
  EXPECT_FALSE(fs::exists(dir / "my.ito"));
  std::vector<std::string> L = lines_of(dir / "work" / "my.ito");
  ASSERT_EQ(L.size(), 3u + 20 + 2);
  EXPECT_EQ(L[0], "NAME=  ITO input parameters:");
  EXPECT_EQ(L[1], "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0");
  EXPECT_EQ(L[2], "  -0.05000   4.00000  14.00000   0.00000");
  EXPECT_EQ(L[3], "  11.00000");
  EXPECT_EQ(L[22], "  30.00000");
  EXPECT_EQ(L[23], "0.0 ");
  EXPECT_EQ(L[24], "END");

  // McMaille: a typed wavelength of 0 becomes Cu Ka1; the hidden list gets the intensity 100.
  platform::Scripted.script = platform::Script{}.dialog(Mcmaille_Dialog, {{item(2), ""}, {item(5), "0"}}, 1).box();
  platform::Scripted.next = 0;
  platform::Scripted.records.clear();
  save_points_for_mcmaille(G);
  EXPECT_FALSE(fs::exists(dir / "my_mcmy.dat"));
  L = lines_of(dir / "work" / "my_mcmy.dat");
  ASSERT_EQ(L.size(), 4u + 20);
  EXPECT_EQ(L[0], " McMaille input parameters:");
  EXPECT_EQ(L[2], "  1.540598   0.000  3");
  EXPECT_EQ(L[4], "  11.00000   100.0");
  EXPECT_EQ(G.Graviel_Params.longueur_d_onde(1), 1.540598);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"my_mcmy.dat file has been created"}));

  // The refusals of the commands.
  const std::vector<std::tuple<int, int, void (*)(graviel::Graviel_Job&), std::string>> refusals = {
      {19, 1, save_points_for_ito, "!20 selected peaks are necessary to run ITO!"},
      {0, 1, save_points_for_ito, "!No selected peaks !"},
      {25, 3, save_points_for_mcmaille, "! Data have to be displayed in 2theta! "},
      {19, 1, save_points_for_mcmaille, "!20 selected peaks are necessary to run McMaille!"},
  };
  for (const auto& [count, space, command, text] : refusals) {
    begin("refusals", platform::Script{}.box());
    G.Calc_State.selected_points_number = count;
    G.Plot_State.X_space = space;
    command(G);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{text}));
    EXPECT_EQ(platform::Scripted.of("box").at(0).box.title, "Graviel message: ");
  }
}

// McMaille with the mouse selection shown: position and intensity of each point; the editor
// keeps no name of the file (the last-file record of McMaille inputs stays as it was); a zero
// shift that is not a number ends the editor without a file, the typed wavelength kept.
TEST_F(IndexInputs, McmailleShownListAndAnUnreadableZeroShift) {
  begin("mcmaille_shown", platform::Script{});
  G.Graviel_Params.data_file(1).title = "shown.dat";
  twenty_points();
  G.Plot_State.peak_search = true;
  G.Calc_State.peaks_search_on = false;
  G.Point_Picking.select_point_X = ksx::Array<double, 1>(20);
  G.Point_Picking.select_point_Y = ksx::Array<double, 1>(20);
  for (int i = 1; i <= 20; ++i) G.Point_Picking.select_point_X(i) = 20.0 + i, G.Point_Picking.select_point_Y(i) = 1000.5 * i;
  G.Links.file_name.MCMY = "older_mcmy.dat";
  platform::Scripted.script =
      platform::Script{}.dialog(Mcmaille_Dialog, {{item(2), "  Lab6 run  "}, {item(5), "1.5406"}, {item(7), "0"}}, 1).box();
  platform::Scripted.next = 0;
  dialog_box_mcmaille(G);
  const std::vector<std::string> L = lines_of(dir / "shown_mcmy.dat");
  ASSERT_EQ(L.size(), 4u + 20);
  EXPECT_EQ(L[0], "  Lab6 run");
  EXPECT_EQ(L[1], "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)");
  EXPECT_EQ(L[2], "  1.540600   0.000  3");
  EXPECT_EQ(L[3], "! List of 2theta positions, intensity (min.=20)");
  EXPECT_EQ(L[4], "      21.00000    1000.50000");
  EXPECT_EQ(L[23], "      40.00000   20010.00000");
  EXPECT_EQ(G.Links.file_name.MCMY, "older_mcmy.dat");
  fs::remove(dir / "shown_mcmy.dat");

  platform::Scripted.script = platform::Script{}.dialog(Mcmaille_Dialog, {{item(5), "1.2"}, {item(7), "zero"}}, 1);
  platform::Scripted.next = 0;
  platform::Scripted.records.clear();
  dialog_box_mcmaille(G);
  EXPECT_FALSE(fs::exists(dir / "shown_mcmy.dat"));
  EXPECT_TRUE(box_texts().empty());
  EXPECT_EQ(G.Graviel_Params.longueur_d_onde(1), 1.2);
}

// The DICVOL dialog is 450 x 285 dialog units, the TREOR dialog 300 x 185.
TEST_F(IndexInputs, DicvolAndTreorDialogSizes) {
  begin("treor_size", platform::Script{});
  G.Graviel_Params.data_file(1).title = "size.dat";
  G.Plot_State.Npat = 2;
  G.Graviel_Params.nombre_de_points(2) = 3;
  G.Calc_State.selected_points_number = 3;
  G.Plot_State.data_directory = dir.string() + "/";
  EXPECT_EQ(cancelled_dialog_sizes({dialog_box_dicvol06, dialog_box_treor}), (std::vector<std::pair<int, int>>{{450, 285}, {300, 185}}));
}

// The ITO and McMaille dialogs are 250 x 80 dialog units; a wavelength of 0 writes the line "9"
// and stays the pattern's wavelength.
TEST_F(IndexInputs, ItoDialogSizeAndAZeroWavelength) {
  begin("ito_size", platform::Script{});
  G.Graviel_Params.data_file(1).title = "zero.dat";
  twenty_points();
  G.Plot_State.data_directory = dir.string() + "/";
  EXPECT_EQ(cancelled_dialog_sizes({save_points_for_ito, save_points_for_mcmaille}), (std::vector<std::pair<int, int>>{{250, 80}, {250, 80}}));
  EXPECT_FALSE(fs::exists(dir / "zero.ito"));  // cancelled: nothing written
  platform::Scripted.script = platform::Script{}.dialog(Ito_Dialog, {{item(5), "0"}}, 1).box();
  platform::Scripted.next = 0;
  save_points_for_ito(G);
  const std::vector<std::string> L = lines_of(dir / "zero.ito");
  ASSERT_GE(L.size(), 3u);
  EXPECT_EQ(L[1], "9");
  EXPECT_EQ(G.Graviel_Params.longueur_d_onde(1), 0.0);
}

// With no curve on screen there is no wavelength entry to set: the typed wavelength is written
// in the file and no pattern's entry changes.
TEST_F(IndexInputs, ItoWithNoCurveOnScreenSetsNoPatternsWavelength) {
  begin("ito_no_curve", platform::Script{});
  twenty_points();
  G.Plot_State.num_file_on_screen = 0;
  for (int p = 1; p <= G.Graviel_Params.MaxCourbes; ++p) G.Graviel_Params.longueur_d_onde(p) = 0.5 * p;
  platform::Scripted.script = platform::Script{}.dialog(Ito_Dialog, {{item(5), "1.3"}}, 1).box();
  platform::Scripted.next = 0;
  dialog_box_ito(G);
  const std::vector<std::string> L = lines_of(dir / ".ito");
  ASSERT_GE(L.size(), 2u);
  EXPECT_EQ(L[1].substr(20, 10), "   1.30000");
  for (int p = 1; p <= G.Graviel_Params.MaxCourbes; ++p) EXPECT_EQ(G.Graviel_Params.longueur_d_onde(p), 0.5 * p);
  fs::remove(dir / ".ito");
}

// The same for the DICVOL editor: the typed wavelength goes into the file only.
TEST_F(IndexInputs, DicvolWithNoCurveOnScreenSetsNoPatternsWavelength) {
  begin("dicvol_no_curve", platform::Script{});
  G.Plot_State.num_file_on_screen = 0;
  for (int p = 1; p <= G.Graviel_Params.MaxCourbes; ++p) G.Graviel_Params.longueur_d_onde(p) = 0.5 * p;
  platform::Scripted.script = platform::Script{}
                                  .dialog(Dicvol_Dialog, {{item(34), "1.3"}, {item(47), "0"}}, 1)
                                  .box()
                                  .box(platform::Answer_No)
                                  .box(platform::Answer_No);
  platform::Scripted.next = 0;
  dialog_box_dicvol06(G);
  const std::vector<std::string> L = lines_of(dir / ".dic");
  EXPECT_TRUE(std::any_of(L.begin(), L.end(), [](const std::string& l) { return l.rfind("  1.30000 ", 0) == 0; }));
  for (int p = 1; p <= G.Graviel_Params.MaxCourbes; ++p) EXPECT_EQ(G.Graviel_Params.longueur_d_onde(p), 0.5 * p);
  fs::remove(dir / ".dic");
}

// Neither the ITO nor the McMaille editor sets the result flag: it stays as it stood, whether
// the dialog is cancelled or the file written.
TEST_F(IndexInputs, ItoAndMcmailleLeaveTheResultFlagAsItStands) {
  begin("ito_flag", platform::Script{});
  G.Graviel_Params.data_file(1).title = "flag.dat";
  twenty_points();
  const struct {
    int dialog;
    void (*editor)(Graviel_Job&);
    const char* file;
  } editors[] = {{Ito_Dialog, dialog_box_ito, "flag.ito"}, {Mcmaille_Dialog, dialog_box_mcmaille, "flag_mcmy.dat"}};
  for (const auto& e : editors)
    for (const bool before : {true, false}) {
      SCOPED_TRACE(e.file);
      G.Plot_State.click_on_ok = before;
      platform::Scripted.script = platform::Script{}.dialog(e.dialog, {}, 2);
      platform::Scripted.next = 0;
      e.editor(G);
      EXPECT_EQ(G.Plot_State.click_on_ok, before) << "cancelled";
      EXPECT_FALSE(fs::exists(dir / e.file));
      platform::Scripted.script = platform::Script{}.dialog(e.dialog, {}, 1).box();
      platform::Scripted.next = 0;
      e.editor(G);
      EXPECT_EQ(G.Plot_State.click_on_ok, before) << "written";
      EXPECT_TRUE(fs::exists(dir / e.file));
      fs::remove(dir / e.file);
    }
}

}  // namespace
