// Plot files (.gvz) saved and read back, the quit check's last plot and pending points, and the
// File-menu writers and exports, driven by command files, the dispatcher and the scripted
// backend; the files written are read back with the program's own readers.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/dialogs/saving_dialogs.h"
#include "graviel/import/raw_readers.h"
#include "graviel/plot/point_picking.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/command_file.h"
#include "graviel/shell/command_line.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/option_dialogs.h"
#include "graviel/shell/startup.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"
#include "patterns/tests/prf_cases.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace {

using namespace graviel;
using graviel_test::fs::path;
using graviel_test::peak;
using platform::Script;

constexpr int OK = 1;

double slope(double x) { return 10.0 + 0.5 * x; }

void write_xy(const path& p, double x0, double dx, int n, double (*f)(double)) {
  std::ostringstream t;
  t.precision(17);
  for (int i = 0; i < n; ++i) t << x0 + i * dx << " " << f(x0 + i * dx) << "\n";
  graviel_test::write_file(p, t.str());
}

std::string text_of(const path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void begin(graviel::Graviel_Job& G, Script s) {
  graviel_test::start_for_commands(G, std::move(s));
  G.Plot_State.graviel_path_name.clear();
  G.Calc_State.BG_num = G.Calc_State.selected_points_number = G.Calc_State.nb_peaks = 0;
  G.Plot_State.peak_search = false;
  G.Plot_State.skip_exit_message = true;
  G.Plot_State.zoom = G.Plot_Driver.focus = false;
}

// The file read by the reader of format into a fresh state; true when it was read.
bool read_again(graviel::Graviel_Job& G, const path& file, int format) {
  begin(G, Script());
  G.Plot_State.Num_file_format = format;
  G.Plot_State.current_file_name = file.string();
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

// Two XY patterns loaded by a command file.
void load_two(graviel::Graviel_Job& G, const path& dir) {
  write_xy(dir / "a.xy", 20.0, 0.5, 41, peak);
  write_xy(dir / "b.xy", 20.0, 0.5, 41, slope);
  graviel_test::write_file(dir / "load.cmd", "FILE " + (dir / "a.xy").string() + " 1\nFILE 1 " +
                                                 (dir / "b.xy").string() + "\n");
  ASSERT_TRUE(run_command_file(G, (dir / "load.cmd").string()));
  G.Plot_State.run_Graviel_by_command_line = G.Plot_State.run_graviel_by_command_file = false;  // the plot goes on interactively
  ASSERT_EQ(G.Plot_State.Npat, 2);
}

// What a plot file should bring back.
struct Plot_State {
  int npat, selected, x_space;
  bool log_scale, zoomed, shown2;
  double zx0, zx1, zy0, zy1, x5;
  int color1, style2, pen2, marker1, ngrad, frame_thickness;
  double size1, frame;
  std::string main_text, x_text;
  bool main_write;
  int main_color;
  double main_x, y_angle;
  Text_Font title_font;
  int excluded_colour;
};

Plot_State snapshot(graviel::Graviel_Job& G) {
  return Plot_State{G.Plot_State.Npat, G.Plot_State.num_file_on_screen, G.Plot_State.X_space, G.Plot_State.scale_Y.LOG, G.Plot_State.zoom, G.Graviel_Params.trace_pattern(2) != 0,
                    G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax, G.Plot_State.zoom_Ymin, G.Plot_State.zoom_Ymax, G.Graviel_Params.X(5, 1), G.Graviel_Params.pattern(1).color, G.Graviel_Params.pattern(2).style,
                    G.Graviel_Params.pattern(2).pen_width, G.Graviel_Params.pattern(1).type, G.Plot_Driver.x_nb_grad, G.Plot_Driver.frame_line_thickness, G.Graviel_Params.pattern(1).size,
                    G.Plot_Driver.frame_width_set, G.Text_Fonts.legend_main.text, G.Text_Fonts.legend_X.text, G.Text_Fonts.legend_main.write, G.Text_Fonts.legend_main.color,
                    G.Text_Fonts.legend_main.position_X, G.Text_Fonts.legend_Y.rotation, G.Text_Fonts.legend_main.font, G.Settings.excluded_region_color};
}

void expect_same(const Plot_State& a, const Plot_State& b) {
  EXPECT_EQ(a.npat, b.npat);
  EXPECT_EQ(a.selected, b.selected);
  EXPECT_EQ(a.x_space, b.x_space);
  EXPECT_EQ(a.log_scale, b.log_scale);
  EXPECT_EQ(a.zoomed, b.zoomed);
  EXPECT_EQ(a.shown2, b.shown2);
  EXPECT_NEAR(a.zx0, b.zx0, 1e-9);
  EXPECT_NEAR(a.zx1, b.zx1, 1e-9);
  EXPECT_NEAR(a.zy0, b.zy0, 1e-9);
  EXPECT_NEAR(a.zy1, b.zy1, 1e-9);
  EXPECT_NEAR(a.x5, b.x5, 1e-12);
  EXPECT_EQ(a.color1, b.color1);
  EXPECT_EQ(a.style2, b.style2);
  EXPECT_EQ(a.pen2, b.pen2);
  EXPECT_EQ(a.marker1, b.marker1);
  EXPECT_NEAR(a.size1, b.size1, 1e-3);
  EXPECT_EQ(a.ngrad, b.ngrad);
  EXPECT_EQ(a.frame_thickness, b.frame_thickness);
  EXPECT_NEAR(a.frame, b.frame, 1e-9);
  EXPECT_EQ(a.main_text, b.main_text);
  EXPECT_EQ(a.x_text, b.x_text);
  EXPECT_EQ(a.main_write, b.main_write);
  EXPECT_EQ(a.main_color, b.main_color);
  EXPECT_NEAR(a.main_x, b.main_x, 1e-3);
  EXPECT_NEAR(a.y_angle, b.y_angle, 1e-1);
  EXPECT_EQ(a.title_font.face, b.title_font.face);
  EXPECT_EQ(a.title_font.size, b.title_font.size);
  EXPECT_EQ(a.title_font.bold, b.title_font.bold);
  EXPECT_EQ(a.excluded_colour, b.excluded_colour);
}

TEST(Plot_Files, A_Saved_Plot_Reads_Back_To_The_Same_State) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvzround");
  const path plot = dir / "My plot";  // no extension: ".gvz" is added
  begin(G, Script().file(plot.string()).file((dir / "My plot.gvz").string()));
  load_two(G, dir);
  // The user's changes: d space, log scale, pattern 2 hidden, features, legends, zoom, frame.
  rw_control(G, 504);
  ASSERT_EQ(G.Plot_State.X_space, 3);
  rw_control(G, 303);
  ASSERT_TRUE(G.Plot_State.scale_Y.LOG);
  G.Graviel_Params.trace_pattern(2) = 0;
  G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.pattern(1) = Curve_Features{255, 3, 1.5, 0, 2};
  G.Graviel_Params.pattern(2) = Curve_Features{65280, 0, 0.0, 2, 3};
  G.Text_Fonts.legend_main.text = "PbSO4, run 12";
  G.Text_Fonts.legend_main.write = true;
  G.Text_Fonts.legend_main.color = 16711680;
  G.Text_Fonts.legend_main.position_X = 0.321;
  G.Text_Fonts.legend_Y.rotation = 85.0;
  G.Text_Fonts.legend_main.font = Text_Font{"Courier New", 14, false, false, false, true};
  G.Plot_State.grad_auto_X = false;
  G.Plot_Driver.x_nb_grad = 7;
  G.Plot_Driver.frame_line_thickness = 5;
  G.Plot_Driver.frame_width_set = 0.55;
  G.Settings.excluded_region_color = 1234567;
  G.Plot_State.zoom_Xmin = 2.1, G.Plot_State.zoom_Xmax = 3.3, G.Plot_State.zoom_Ymin = 1.9, G.Plot_State.zoom_Ymax = 2.2;
  G.Plot_State.zoom = true;
  G.Plot_State.back_screen_color = 0x102030;
  const Plot_State saved = snapshot(G);
  rw_control(G, 126);
  ASSERT_TRUE(graviel_test::fs::exists(dir / "My plot.gvz"));
  EXPECT_TRUE(graviel_test::box_texts().empty());

  // A fresh program reads it through File > open .Gvz file ...
  begin(G, Script().file((dir / "My plot.gvz").string()));
  ASSERT_NE(platform::window(0)->background, 0x102030);
  rw_control(G, 112);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  expect_same(snapshot(G), saved);
  EXPECT_TRUE(G.Plot_Files.fichier_gvz);
  // The main window's background brush is made from the file's screen colour.
  EXPECT_EQ(G.Plot_State.back_screen_color, 0x102030);
  EXPECT_EQ(platform::window(0)->background, 0x102030);
  // ... and through a command file's FILE line with the plot-file number.
  graviel_test::write_file(dir / "plot.cmd", "FILE \"" + (dir / "My plot.gvz").string() + "\" -1\n");
  begin(G, Script());
  ASSERT_TRUE(run_command_file(G, (dir / "plot.cmd").string()));
  // FILE then selects the last pattern and its X range, as after any file.
  Plot_State expected = saved;
  expected.selected = 2;
  expected.zx0 = G.Graviel_Params.X(41, 2);  // d falls as 2theta rises
  expected.zx1 = G.Graviel_Params.X(1, 2);
  expect_same(snapshot(G), expected);
}

// A damaged plot file opened from the File menu: the plot was reset before the chooser, the box
// names the file, and the reader keeps the line and what is wrong with it.
TEST(Plot_Files, Damaged_Plot_Files_Are_Refused_With_Their_Line) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvzbad");
  begin(G, Script());
  load_two(G, dir);
  ASSERT_TRUE(write_gvz_file(G, (dir / "good.gvz").string()));
  const std::string good = text_of(dir / "good.gvz");
  // Line 2 holds PATTERNS, line 3 the first FILE line.
  std::vector<std::string> lines;
  {
    std::istringstream in(good);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  ASSERT_GE(lines.size(), 6u);
  const auto with = [&](std::size_t at, const std::string& replacement) {
    std::string t;
    for (std::size_t k = 0; k < lines.size(); ++k) t += (k == at ? replacement : lines[k]) + "\n";
    return t;
  };
  std::string no_end = good.substr(0, good.rfind("END"));
  // Data files that are there but are no files that read (a FIFO is not opened: it would wait).
  graviel_test::fs::create_directory(dir / "folder.xy");
  ASSERT_EQ(::mkfifo((dir / "fifo.xy").c_str(), 0600), 0);
  graviel_test::fs::create_symlink(dir / "loop2.xy", dir / "loop.xy");
  graviel_test::fs::create_symlink(dir / "loop.xy", dir / "loop2.xy");
  struct Case {
    std::string text;
    int line;
    std::string what;
  } cases[] = {
      {"a plot\n" + good, 1, "not a Graviel plot file"},
      {with(1, "PATTERNS 99"), 2, "bad pattern count \"99\""},
      {with(2, "FILE 77 " + (dir / "a.xy").string()), 3, "bad format number 77"},
      {with(2, "FILE -1 " + (dir / "good.gvz").string()), 3, "bad format number -1"},  // no plot file in a plot file
      {with(2, "FILE 1"), 3, "FILE without a file name"},
      {with(2, "FILE 1 " + (dir / "gone.xy").string()), 3,
       "the data file " + (dir / "gone.xy").string() + " does not exist"},
      {with(2, "FILE 1 " + (dir / "folder.xy").string()), 3,
       "the data file " + (dir / "folder.xy").string() + " cannot be read (Is a directory)"},
      {with(2, "FILE 1 " + (dir / "fifo.xy").string()), 3,
       "the data file " + (dir / "fifo.xy").string() + " cannot be read (not a regular file)"},
      {with(2, "FILE 1 " + (dir / "loop.xy").string()), 3,
       "the data file " + (dir / "loop.xy").string() + " cannot be read (Too many levels of symbolic links)"},
      {with(4, "PATTERN 1 Y 0 0"), 5, "PATTERN needs 7 values"},
      {with(4, "PATTERN 3 Y 0 0 0 0 0 0"), 5, "pattern number beyond PATTERNS"},
      {with(4, "PATTERN 1 Y nan 0 0 0 0 0"), 5, "bad colour \"nan\""},
      {with(4, "ZOOM Y 3 2 1 4"), 5, "empty zoom window"},
      {with(4, "Y_SCALE CUBIC"), 5, "bad Y scale CUBIC"},
      {with(4, "BANANA 1"), 5, "unknown keyword BANANA"},
      {no_end, static_cast<int>(lines.size()), "the file ends before END"},
  };
  for (const Case& c : cases) {
    graviel_test::write_file(dir / "bad.gvz", c.text);
    begin(G, Script().file((dir / "bad.gvz").string()).box());
    load_two(G, dir);
    rw_control(G, 112);
    ASSERT_EQ(graviel_test::box_texts().size(), 1u) << c.what;
    EXPECT_EQ(graviel_test::box_texts()[0], "! Error reading the bad.gvz file ! ");
    EXPECT_EQ(G.Plot_Files.gvz_error_line, c.line) << c.what;
    EXPECT_EQ(G.Plot_Files.gvz_error_text, c.what);
    EXPECT_EQ(G.Plot_State.Npat, 0) << c.what;
    EXPECT_FALSE(G.Plot_Files.fichier_gvz);
  }
}

// A font line with a blank size and no bold flag is read blank-padded, not refused.
TEST(Plot_Files, A_Short_Font_Line_Of_A_Plot_File_Is_Read_Padded) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvzfont");
  begin(G, Script());
  load_two(G, dir);
  G.Text_Fonts.legend_main.font = Text_Font{"Courier New", 14, true, false, false, true};
  ASSERT_TRUE(write_gvz_file(G, (dir / "good.gvz").string()));
  std::istringstream in(text_of(dir / "good.gvz"));
  std::string text;
  bool replaced = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("#    MAIN TITLE:", 0) == 0) {
      l = "#    MAIN TITLE:  Courier New" + std::string(9 + 5 + 3, ' ');
      for (const char* flag : {"T", "F", "F"}) l += std::string(10, ' ') + flag;
      replaced = true;
    }
    text += l + "\n";
  }
  ASSERT_TRUE(replaced);
  graviel_test::write_file(dir / "short.gvz", text);
  begin(G, Script().file((dir / "short.gvz").string()));
  load_two(G, dir);
  rw_control(G, 112);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_TRUE(G.Plot_Files.fichier_gvz);
  EXPECT_EQ(G.Text_Fonts.legend_main.font.face, "Courier New");
  EXPECT_EQ(G.Text_Fonts.legend_main.font.size, 0);
  EXPECT_TRUE(G.Text_Fonts.legend_main.font.italic);
  EXPECT_FALSE(G.Text_Fonts.legend_main.font.bold);
}

TEST(Plot_Files, Quit_Offers_The_Points_And_Keeps_The_Plot_As_Last) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvzquit");
  // Background points pending: offered (Yes, a file), then the plot written as last.gvz.
  begin(G, Script().box(platform::Answer_Yes).file((dir / "bg").string()));
  load_two(G, dir);
  G.Plot_State.graviel_path_name = dir.string();
  G.Calc_State.background_X = ksx::Array<double, 1>(3);
  G.Calc_State.background_Y = ksx::Array<double, 1>(3);
  for (int k = 1; k <= 3; ++k) G.Calc_State.background_X(k) = 20.0 + 5.0 * k, G.Calc_State.background_Y(k) = 100.0 + k;
  G.Calc_State.BG_num = 3;
  G.Graviel_Params.pattern(2).color = 4242;
  shutdown_check(G);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Save the background points?"});
  // The points file read back as an XY file.
  ASSERT_TRUE(read_again(G, dir / "bg.bgr", 1));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_NEAR(G.Graviel_Params.X(2, 1), 30.0, 1e-5);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 1), 103.0, 1e-4);
  // The command-line word "last" loads last.gvz from the program's folder.
  begin(G, Script());
  G.Plot_State.graviel_path_name = dir.string();
  G.Plot_State.current_file_name = (dir / "last.gvz").string();
  int error = 0;
  lecture_fichier_cmd(G, G.Plot_State.file_format.gvz, error);
  EXPECT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 4242);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 1), peak(20.0), 1e-9);

  // Nothing loaded: no last.gvz; the points refused (No) are not written.
  graviel_test::fs::remove(dir / "last.gvz");
  begin(G, Script().box(platform::Answer_No));
  G.Plot_State.graviel_path_name = dir.string();
  G.Calc_State.background_X = ksx::Array<double, 1>(1);
  G.Calc_State.background_Y = ksx::Array<double, 1>(1);
  G.Calc_State.BG_num = 1;
  shutdown_check(G);
  EXPECT_FALSE(graviel_test::fs::exists(dir / "last.gvz"));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  // Answering No to the quit question writes nothing and offers nothing.
  begin(G, Script().box(platform::Answer_No));
  load_two(G, dir);
  G.Plot_State.graviel_path_name = dir.string();
  G.Plot_State.skip_exit_message = false;
  G.Calc_State.BG_num = 1;
  shutdown_check(G);
  EXPECT_FALSE(graviel_test::fs::exists(dir / "last.gvz"));
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Do you really want to quit Graviel?"});
}

// The main routine twice: a data file shown and closed (Yes), then the word "last"; the
// program's folder named by GRAVIEL, or by TAVREL alone.
TEST(Plot_Files, The_Word_Last_Shows_The_Plot_Closed_Before) {
  for (const char* variable : {"GRAVIEL", "TAVREL"}) {
    SCOPED_TRACE(variable);
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    const path dir = graviel_test::scratch("gvzlast");
    write_xy(dir / "Scan1.xy", 20.0, 0.5, 41, peak);
    const auto run = [&](const std::vector<std::string>& args) {
      ::unsetenv("GRAVIEL");
      ::unsetenv("TAVREL");
      ::setenv(variable, dir.string().c_str(), 1);
      G.Calc_State.BG_num = G.Calc_State.selected_points_number = 0;
      platform::use_scripted_backend(
          Script().event(platform::Event{platform::Event_Close_Request}).box(platform::Answer_Yes));
      platform::Resources = platform::Resource_Set{};
      EXPECT_TRUE(platform::load_program_resources("graviel.res"));
      EXPECT_EQ(graviel_main(G, args), 0);
    };
    run({(dir / "Scan1.xy").string()});
    EXPECT_TRUE(graviel_test::fs::exists(dir / "last.gvz"));
    run({"LAST"});
    EXPECT_TRUE(G.Plot_State.run_Graviel_by_command_line);
    EXPECT_EQ(G.Plot_State.Npat, 1);
    EXPECT_NEAR(G.Graviel_Params.Y(21, 1), peak(30.0), 1e-9);
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Do you really want to quit Graviel?"});
    ::unsetenv(variable);
    G.Plot_State.run_Graviel_by_command_line = false;
  }
}

TEST(Plot_Files, A_Failed_Write_Keeps_The_Earlier_File) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvzfail");
  begin(G, Script().box());
  load_two(G, dir);
  // A folder where the file should be: the write fails and is reported.
  graviel_test::fs::create_directories(dir / "taken.gvz");
  EXPECT_FALSE(write_gvz_file(G, (dir / "taken.gvz").string()));
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0].rfind(" => Error writing file: " + (dir / "taken.gvz").string() + " (", 0),
            0u);
  EXPECT_TRUE(graviel_test::fs::is_directory(dir / "taken.gvz"));
}

TEST(Plot_Files, A_Prf_Template_Carries_The_Features_To_Another_Plot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvztpl");
  begin(G, Script().file((dir / "style").string()).file((dir / "style.TPL").string()));
  load_two(G, dir);
  G.Graviel_Params.PRF_pattern(1) = Curve_Features{255, 5, 2.5, 1, 3};
  G.Text_Fonts.legend_X.position_X = 0.444;
  G.Plot_Driver.frame_width_set = 0.6;
  rw_control(G, 708);
  ASSERT_TRUE(graviel_test::fs::exists(dir / "style.TPL"));
  EXPECT_EQ(text_of(dir / "style.TPL").rfind("# PRF template file created by Graviel\n", 0), 0u);
  // Another plot takes the features; its data stay.
  G.Graviel_Params.PRF_pattern(1) = Curve_Features{};
  G.Text_Fonts.legend_X.position_X = 0.9;
  G.Plot_Driver.frame_width_set = 0.7;
  G.Graviel_Params.Y(2, 1) = 555.0;
  G.Links.fichier_reduit.clear();
  rw_control(G, 709);
  EXPECT_EQ(G.Links.fichier_reduit, "style.TPL");  // the bare name of the chosen template
  EXPECT_EQ(G.Plot_State.scroll_name.TPL, (dir / "style.TPL").string());
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).color, 255);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).pen_width, 3);
  EXPECT_NEAR(G.Text_Fonts.legend_X.position_X, 0.444, 1e-9);
  EXPECT_NEAR(G.Plot_Driver.frame_width_set, 0.6, 1e-9);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 555.0);
  // A plot file is no template, and a template names no data file: neither is applied, and the
  // command shows no message of its own.
  graviel_test::write_file(dir / "bad.TPL", "# PRF template file created by Graviel\nPATTERNS 1\nFILE 1 a.xy\nEND\n");
  begin(G, Script().file((dir / "My.gvz").string()).file((dir / "My.gvz").string()).file((dir / "bad.TPL").string()));
  load_two(G, dir);
  rw_control(G, 126);
  G.Text_Fonts.legend_X.position_X = 0.9;
  rw_control(G, 709);
  // The Y scale in force is applied again after the template, read or not.
  G.Plot_State.scale_Y = {};
  G.Plot_State.scale_Y.SQRT = true;
  G.Text_Fonts.legend_Y.text = "left by hand";
  rw_control(G, 709);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_NEAR(G.Text_Fonts.legend_X.position_X, 0.9, 1e-9);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text.rfind("SQRT[", 0), 0u);
  EXPECT_TRUE(G.Plot_State.scale_Y.SQRT);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_TRUE(G.Plot_State.Lecture_ok);
}

TEST(Plot_Files, Wired_Commands_Start_Their_Programs_And_Dialogs) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("wired");
  begin(G, Script().cancel_file());
  G.Plot_State.wdicvol04_file_setup = (dir / "wdicvol04.ini").string();
  G.Plot_State.wtreor90_file_setup.clear();
  G.Plot_State.graviel_path_name.clear();
  rw_control(G, 800);  // the reflection file's selector, cancelled
  rw_control(G, 915);
  rw_control(G, 916);  // no file: nothing
  rw_control(G, 927);
  rw_control(G, 2021);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  const auto started = platform::Scripted.of("process");
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].argv.back(), (dir / "wdicvol04.ini").string());
  // The editor's command lies in the program's folder, here blank: the separator stands first.
  EXPECT_EQ(started[1].argv, std::vector<std::string>{std::string(1, path_separator()) + "scribon"});
  EXPECT_EQ(started[2].argv, std::vector<std::string>{"quorbar"});
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_EQ(platform::Scripted.of("file-dialog").size(), 1u);
  G.Plot_State.wdicvol04_file_setup.clear();
}

// Raw data opened while the plot is in d space: read in 2theta, shown in d like the rest.
TEST(Plot_Files, Raw_Data_Join_The_Plot_In_Its_X_Space) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("rawopen");
  graviel_test::write_file(dir / "scan.uxd", "_WL1=1.5406\n_START=20\n_STEPSIZE=0.5\n_STEPTIME=1.0\n_COUNTS\n100 200 300 400\n");
  Script s;
  s.dialog(Raw_Format_Dialog, {{108, "1"}}, OK).file((dir / "scan.uxd").string()).dialog(0, {}, OK);  // the reader asks counts or CPS
  // With time-of-flight data: refused, the chooser again, then cancelled.
  s.dialog(Raw_Format_Dialog, {{108, "1"}}, OK).box().dialog(Raw_Format_Dialog, {}, 2);
  begin(G, s);
  load_two(G, dir);
  rw_control(G, 504);
  ASSERT_EQ(G.Plot_State.X_space, 3);
  const double lambda = G.Graviel_Params.longueur_d_onde(1);
  rw_control(G, 102);
  ASSERT_EQ(G.Plot_State.Npat, 1);  // the multiscan reader takes the store for its scans
  EXPECT_TRUE(G.Plot_State.file_type.RAW);
  EXPECT_EQ(G.Plot_State.X_space, 3);
  const double d = lambda / (2.0 * std::sin(21.0 * 3.14159265358979323846 / 360.0));  // 21 degrees 2theta
  EXPECT_NEAR(G.Graviel_Params.X(3, 1), d, 1e-4);  // in d, not 21 degrees
  EXPECT_NEAR(G.Graviel_Params.Y(3, 1), 300.0, 1e-9);
  G.Plot_State.data_tof = true;
  rw_control(G, 102);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(graviel_test::box_texts(),
            std::vector<std::string>{"! Constant wavelength data cannot be mixed with time of flight data: please reset !"});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  G.Plot_State.data_tof = false;
}

// A raw data file that cannot be read ends the command: the menus are left as they were.
TEST(Plot_Files, A_Failed_Raw_Read_Leaves_The_Menus) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("rawfail");
  graviel_test::write_file(dir / "scan.uxd", "_WL1=1.5406\n_START=20\n_STEPSIZE=x\n_COUNTS\nnot numbers\n");
  Script s;
  s.dialog(Raw_Format_Dialog, {{108, "1"}}, OK).file((dir / "scan.uxd").string()).box();
  begin(G, s);
  load_two(G, dir);
  push_kit::Grey_Menu_Item(113, true);
  rw_control(G, 102);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_FALSE(G.Plot_State.file_type.RAW);
  const platform::Menu_Item* m = platform::Resources.menus.at(Main_Menu).item(113);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->greyed);
}

// A powder CIF of three diffractograms opened from the File menu: the previous/next buttons are
// shown and step through them.
TEST(Plot_Files, A_Several_Diffractogram_Cif_Shows_Its_Browse_Buttons) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cifopen");
  graviel_test::write_file(dir / "m.cif", graviel_test::three_profile_cif());
  begin(G, Script().dialog(0, {}, OK).file((dir / "m.cif").string()));
  G.Data_Import.refinement_prf_mode = false;
  G.Format_Dialogs.profile_format_last = 105 - 99;  // the chooser shows the CIF format chosen before
  rw_control(G, 103);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_TRUE(G.Plot_State.PRF_buttons);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 100.0);
  rw_control(G, 2016);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 200.0);
  G.Data_Import.refinement_prf_mode = false;
}

TEST(Plot_Files, A_Plot_State_File_Reloads_Its_Files_And_Shifts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvl");
  begin(G, Script().file((dir / "state").string()).file((dir / "state.gvl").string()));
  load_two(G, dir);
  shift_calc(G, "Y", 10.0);  // pattern 2 raised by 10, as the stacking leaves it
  G.Plot_Series.total_shift_y = 10.0;
  G.Plot_Series.total_shift_x = 0.5E-6;  // too small to apply
  G.Text_Fonts.legend_main.text = "two scans";
  G.Text_Fonts.legend_Y.position_X = 0.071;
  G.Plot_Driver.frame_width_set = 0.65;
  G.Plot_State.back_screen_color = 0x405060;
  rw_control(G, 125);
  ASSERT_TRUE(graviel_test::fs::exists(dir / "state.gvl"));
  begin(G, Script().file((dir / "state.gvl").string()));
  ASSERT_NE(platform::window(0)->background, 0x405060);
  rw_control(G, 111);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  ASSERT_EQ(G.Plot_State.Npat, 2);
  // The main window's background brush is made from the file's screen colour.
  EXPECT_EQ(platform::window(0)->background, 0x405060);
  // The chosen file is the selected one, as for every open.
  EXPECT_EQ(G.Plot_State.scroll_name.selected, (dir / "state.gvl").string());
  EXPECT_EQ(G.Plot_State.scroll_name.gvl, (dir / "state.gvl").string());
  EXPECT_NEAR(G.Graviel_Params.Y(3, 1), peak(21.0), 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 2), slope(21.0) + 10.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.X(3, 2), 21.0, 1e-12);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "two scans");
  EXPECT_NEAR(G.Text_Fonts.legend_Y.position_X, 0.071, 1e-9);
  EXPECT_NEAR(G.Plot_Driver.frame_width_set, 0.65, 1e-9);
  EXPECT_DOUBLE_EQ(G.Plot_Series.total_shift_y, 10.0);
  // A damaged one: the plot is reset first, the box quotes the offending line.
  std::string text = text_of(dir / "state.gvl");
  text.replace(text.find("[Shifts and offsets]: "), 22, "[Shifts and offsets]: x ");
  graviel_test::write_file(dir / "bad.gvl", text);
  begin(G, Script().file((dir / "bad.gvl").string()).box());
  load_two(G, dir);
  rw_control(G, 111);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0].rfind("! Error reading the bad.gvl file: [Shifts and offsets]: x ", 0), 0u);
  EXPECT_EQ(graviel_test::box_texts()[0].substr(graviel_test::box_texts()[0].size() - 7), " line !");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_FALSE(G.Plot_Files.fichier_gvl);
  // A data file that is gone: the box quotes its line.
  text = text_of(dir / "state.gvl");
  text.replace(text.find("b.xy"), 4, "gone.xy");
  graviel_test::write_file(dir / "gone.gvl", text);
  begin(G, Script().file((dir / "gone.gvl").string()).box());
  load_two(G, dir);
  rw_control(G, 111);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_NE(graviel_test::box_texts()[0].find("gone.xy line !"), std::string::npos) << graviel_test::box_texts()[0];
  EXPECT_EQ(G.Plot_State.Npat, 0);
  // A cancelled file dialog leaves the plot reset.
  begin(G, Script().cancel_file());
  load_two(G, dir);
  rw_control(G, 111);
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

// The reader of a plot-state file puts its list and count into the job; the command then reads
// entry by entry into the slots the list gives, and a file of the list that does not read leaves
// only the patterns read before it.
TEST(Plot_Files, A_Plot_State_File_Gives_Its_List_And_Reads_It_Entry_By_Entry) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvllist");
  begin(G, Script().file((dir / "state.gvl").string()));
  load_two(G, dir);
  rw_control(G, 125);
  ASSERT_TRUE(graviel_test::fs::exists(dir / "state.gvl"));
  begin(G, Script());
  graviel::reinitialisation(G);
  G.Plot_State.current_file_name = (dir / "state.gvl").string();
  graviel::lecture_fichier_gvl(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(1).format, 1);
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, (dir / "b.xy").string());
  EXPECT_FALSE(G.Plot_State.file_type.RIETVELD);
  EXPECT_FALSE(G.Plot_State.file_type.MIC);
  // Opened: both read, the list switch off again.
  begin(G, Script().file((dir / "state.gvl").string()));
  rw_control(G, 111);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 2);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 41);
  EXPECT_FALSE(G.Plot_State.fichier_tampon);
  EXPECT_FALSE(G.Plot_Files.fichier_gvl);
  // The second file no longer reads: pattern 1 alone stays loaded.
  graviel_test::write_file(dir / "b.xy", "not a pattern\n");
  begin(G, Script().file((dir / "state.gvl").string()).box().box().box());
  rw_control(G, 111);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  EXPECT_FALSE(G.Plot_State.fichier_tampon);
}

// A Rietveld plot saved as a plot-state file lists its profile file once, and reads it back.
TEST(Plot_Files, A_Rietveld_Plot_State_Reads_Its_Profile_File_Back) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("gvlprf");
  graviel_test::write_file(dir / "r.prf", prf_cases::columns_plus3().text);
  begin(G, Script().dialog(0, {}, OK).file((dir / "r.prf").string()).file((dir / "r.gvl").string()));
  G.Format_Dialogs.profile_format_last = 101 - 99;
  rw_control(G, 103);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 4);
  const double y6 = G.Graviel_Params.Y(6, 1);
  rw_control(G, 125);
  EXPECT_NE(text_of(dir / "r.gvl").find("[Files]: 1\n101 "), std::string::npos) << text_of(dir / "r.gvl");
  begin(G, Script().file((dir / "r.gvl").string()));
  rw_control(G, 111);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 12);
  EXPECT_EQ(G.Graviel_Params.Y(6, 1), y6);
}

// ---- Writers and exports of the File menu ----

TEST(File_Writers, Xy_In_A_Range_And_Instrm0_On_A_Grid_Read_Back) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("writers");
  Script s;
  s.dialog(Limits_XY_Dialog, {{102, "25"}, {104, "30"}, {105, "1"}}, OK).file((dir / "part").string());
  s.dialog(Limits_Instrm0_Dialog, {{102, "21"}, {104, "29"}, {106, "0.2"}}, OK).file((dir / "grid").string());
  begin(G, s);
  load_two(G, dir);
  G.Plot_State.num_file_on_screen = 1;
  rw_control(G, 121);
  rw_control(G, 122);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  // The XY file: the points from 25 to 30, read back by the XY reader.
  ASSERT_TRUE(read_again(G, dir / "part.xy", 1));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 11);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 25.0, 1e-5);
  EXPECT_NEAR(G.Graviel_Params.Y(11, 1), peak(30.0), 1e-4);
  // The INSTRM_0 file: 41 values from 21 to 29 by 0.2, between the 0.5 steps of the data.
  ASSERT_TRUE(read_again(G, dir / "grid_INSTRM0.dat", 2));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 41);
  for (int i : {1, 2, 18, 41}) {
    const double x = 21.0 + 0.2 * (i - 1);
    const double x0 = 20.0 + 0.5 * std::floor((x - 20.0) / 0.5 + 1e-9);
    const double expected = peak(x0) + (peak(x0 + 0.5) - peak(x0)) * (x - x0) / 0.5;
    EXPECT_NEAR(G.Graviel_Params.X(i, 1), x, 1e-6) << i;
    EXPECT_NEAR(G.Graviel_Params.Y(i, 1), expected, 2e-3) << i;
  }
}

// A tiny typed step passes the dialog's checks; a grid of more points than an int counts is not
// written, and the export ends without a file.
TEST(File_Writers, Instrm0_Grid_Too_Fine_To_Count_Is_Not_Written) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("finegrid");
  Script s;
  s.dialog(Limits_Instrm0_Dialog, {{102, "21"}, {104, "29"}, {106, "1e-300"}}, OK).file((dir / "fine").string());
  begin(G, s);
  load_two(G, dir);
  G.Plot_State.num_file_on_screen = 1;
  rw_control(G, 122);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_FALSE(std::filesystem::exists(dir / "fine_INSTRM0.dat"));
}

// A typed step of Infinity passes the dialog's checks: the grid is its one point at 2theta_min,
// which is also the grid's end.
TEST(File_Writers, Instrm0_Infinite_Step_Writes_The_Point_At_The_Start) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("infgrid");
  Script s;
  s.dialog(Limits_Instrm0_Dialog, {{102, "21"}, {104, "29"}, {106, "Infinity"}}, OK).file((dir / "one").string());
  begin(G, s);
  load_two(G, dir);
  G.Plot_State.num_file_on_screen = 1;
  rw_control(G, 122);
  std::istringstream text(text_of(dir / "one_INSTRM0.dat"));
  std::string head, values;
  std::getline(text, head);
  std::getline(text, values);
  EXPECT_EQ(head.substr(0, 12), fixfmt::F(21.0, 12, 6)) << head;
  EXPECT_EQ(head.substr(24, 12), fixfmt::F(21.0, 12, 6)) << head;
  EXPECT_EQ(values, fixfmt::F(peak(21.0), 12, 3));
}

TEST(File_Writers, Xyy_Holds_The_Ticked_Patterns_In_Their_Columns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("xyyout");
  begin(G, Script().dialog(Save_Columns_YY_Dialog, {}, OK).file((dir / "both").string()));
  load_two(G, dir);
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(2); ++i) G.Graviel_Params.X(i, 2) += 0.25;  // the second pattern on its own X
  rw_control(G, 120);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  begin(G, Script());
  G.Plot_State.current_file_name = (dir / "both.xyy").string();
  G.Plot_State.Num_file_format = G.Plot_State.file_format.XYY;
  lecture_fichier_xyy(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 41);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 41);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "a.xy");
  for (int i : {1, 17, 41}) {
    const double x = 20.0 + 0.5 * (i - 1);
    EXPECT_NEAR(G.Graviel_Params.X(i, 1), x, 1e-5);
    EXPECT_NEAR(G.Graviel_Params.Y(i, 1), peak(x), 1e-5);
    EXPECT_NEAR(G.Graviel_Params.X(i, 2), x + 0.25, 1e-5);
    EXPECT_NEAR(G.Graviel_Params.Y(i, 2), slope(x), 1e-5);
  }
}

TEST(File_Writers, Multicolumns_Hold_The_Ticked_Columns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("xynout");
  // Pattern 2 gives no X column: X1, Y1, Y2 on each line.
  begin(G, Script().dialog(Save_Columns_Dialog, {{106, "0"}}, OK).file((dir / "cols").string()));
  load_two(G, dir);
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(2); ++i) G.Graviel_Params.Y(i, 2) = -G.Graviel_Params.Y(i, 2);
  G.Graviel_Params.nombre_de_points(2) = 40;  // one point fewer: its last field stays blank
  rw_control(G, 119);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  std::istringstream in(text_of(dir / "cols.XYN"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "! X(1) Y(1) Y(2)");
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::vector<double> v;
    for (double d; f >> d;) v.push_back(d);
    rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), 41u);
  ASSERT_EQ(rows[6].size(), 3u);
  EXPECT_NEAR(rows[6][0], 23.0, 1e-5);
  EXPECT_NEAR(rows[6][1], peak(23.0), 1e-5);
  EXPECT_NEAR(rows[6][2], -slope(23.0), 1e-5);
  EXPECT_EQ(rows[40].size(), 2u);
}

TEST(File_Writers, Command_File_Saves_As_Instrm0_And_Normalises_Scans) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdinstrm");
  write_xy(dir / "r.xy", 10.0, 1.0, 11, slope);
  graviel_test::write_file(dir / "i.cmd", "FILE " + (dir / "r.xy").string() + " 1\nSAVE_AS_INSTRM_0\n");
  begin(G, Script());
  ASSERT_TRUE(run_command_file(G, (dir / "i.cmd").string()));
  ASSERT_TRUE(read_again(G, dir / "r_INSTRM0.dat", 2));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 11);
  EXPECT_NEAR(G.Graviel_Params.Y(11, 1), slope(20.0), 1e-3);
  // Two UXD scans normalised to one counting time: the merged file beside the data, the scans kept.
  graviel_test::write_file(dir / "ms.uxd", "; scan\n_START=10\n_STEPSIZE=0.5\n_STEPTIME=1\n_COUNTS\n10\n40\n90\n"
                                           "; scan\n_START=11\n_STEPSIZE=0.5\n_STEPTIME=3\n_COUNTS\n30\n120\n300\n");
  graviel_test::write_file(dir / "n.cmd", "FILE " + (dir / "ms.uxd").string() + " 56\nNORM_UXD\n");
  begin(G, Script());
  G.Raw_Readers.cps_asked = true;
  G.Raw_Readers.cps_display = false;
  ASSERT_TRUE(run_command_file(G, (dir / "n.cmd").string()));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  std::istringstream merged(text_of(dir / "ms_INSTRM10.dat"));
  int points = 0;
  for (std::string l; std::getline(merged, l);) points += !l.empty() && l[0] != '!';
  EXPECT_EQ(points, 5);  // x = 11 in both scans gives one line
}

TEST(File_Writers, Exports_Write_Postscript_And_Hpgl_Of_The_Plot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("exports");
  Script s;
  s.dialog(0, {}, OK).file((dir / "plot").string()).dialog(0, {}, 2);  // orientation, name, no viewer
  s.dialog(0, {}, OK).file((dir / "plot.hgl").string()).dialog(0, {}, 2);
  begin(G, s);
  load_two(G, dir);
  G.Frame_Dialogs.orientation_paysage = true;  // the orientation box opens on "Lanscape"
  rw_control(G, 132);
  rw_control(G, 133);
  const std::string ps = text_of(dir / "plot.eps");
  // Encapsulated PostScript: its header, the box of the landscape picture in the page's axes.
  std::istringstream lines(ps);
  std::string first, second, third;
  std::getline(lines, first), std::getline(lines, second), std::getline(lines, third);
  EXPECT_EQ(first, "%!PS-Adobe-3.0 EPSF-3.0");
  EXPECT_EQ(third, "%%BoundingBox: 19 36 559 756");
  EXPECT_NE(ps.find("showpage"), std::string::npos);
  // The X title "2θ (°)": theta from the Symbol font, the degree sign as its Latin-1 byte, and
  // no UTF-8 byte anywhere in the file; the legend's font is a bold italic one.
  ASSERT_TRUE(G.Text_Fonts.legend_X.font.bold && G.Text_Fonts.legend_X.font.italic);
  EXPECT_NE(ps.find("[ /Helvetica-BoldOblique (2) /Symbol (q) /Helvetica-BoldOblique ( \\(\\260\\)) ]"), std::string::npos);
  EXPECT_NE(ps.find("/Encoding ISOLatin1Encoding def"), std::string::npos);
  EXPECT_EQ(std::count_if(ps.begin(), ps.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }), 0);
  EXPECT_EQ(G.Plot_State.scroll_name.ps, (dir / "plot.eps").string());
  const std::string hpgl = text_of(dir / "plot.hgl");
  EXPECT_EQ(hpgl.rfind("IN;", 0), 0u);
  EXPECT_NE(hpgl.find("PD"), std::string::npos);  // the curves are drawn
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(File_Writers, Bitmap_Export_And_The_Calculated_Curve) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("bmpsup");
  begin(G, Script().file((dir / "pic").string()).box().file((dir / "sup").string()));
  load_two(G, dir);
  // The bitmap is the plot as drawn, at the size of the drawing area; the scripted backend
  // renders nothing, so the request is recorded and the failure reported, in the log once marked.
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  rw_control(G, 134);
  G.Plot_State.log_file = false;
  const auto shots = platform::Scripted.of("image");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].detail.rfind((dir / "pic.bmp").string() + " 600x400 (", 0), 0u);
  EXPECT_TRUE(platform::Scripted.of("screenshot").empty());
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{" => Error writing file: " + (dir / "pic.bmp").string()});
  const std::string log = text_of(dir / "graviel.log");
  EXPECT_EQ(log, " => Error writing file: " + (dir / "pic.bmp").string() + "\n \n");
  // A calculated curve after the loaded patterns: "save Sup file" writes it with its comment.
  G.Graviel_Params.nombre_de_points(3) = 2;
  G.Graviel_Params.X(1, 3) = 20.0, G.Graviel_Params.Y(1, 3) = 5.0;
  G.Graviel_Params.X(2, 3) = 20.5, G.Graviel_Params.Y(2, 3) = -7.25;
  G.Plot_State.sup = 1;
  G.Calc_State.sup_comment = "! difference of a.xy and b.xy";
  rw_control(G, 117);
  std::istringstream in(text_of(dir / "sup.xy"));
  std::string head;
  std::getline(in, head);
  EXPECT_EQ(head, G.Calc_State.sup_comment);
  double x, y;
  ASSERT_TRUE(in >> x >> y >> x >> y);
  EXPECT_DOUBLE_EQ(x, 20.5);
  EXPECT_DOUBLE_EQ(y, -7.25);
  // Nothing calculated and two patterns drawn: nothing.
  G.Plot_State.sup = 0;
  rw_control(G, 117);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  G.Calc_State.sup_comment.clear();
}

TEST(File_Writers, Point_And_Peak_Commands_Refuse_Or_Save) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("points");
  begin(G, Script().box().box().file((dir / "peaks").string()));
  rw_control(G, 406);
  rw_control(G, 408);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"!No selected background points !", "!No selected points !"}));
  rw_control(G, 402);  // no peak search shown: nothing
  G.Plot_State.peak_search = true;
  G.Calc_State.nb_peaks = 2;
  G.Graviel_Params.position_pic = ksx::Array<double, 1>(2);
  G.Graviel_Params.intensite_pic = ksx::Array<double, 1>(2);
  G.Graviel_Params.background_pic = ksx::Array<double, 1>(2);
  G.Graviel_Params.position_pic(1) = 21.5, G.Graviel_Params.intensite_pic(1) = 300, G.Graviel_Params.background_pic(1) = 10;
  G.Graviel_Params.position_pic(2) = 35.25, G.Graviel_Params.intensite_pic(2) = 120, G.Graviel_Params.background_pic(2) = 12;
  rw_control(G, 402);
  std::istringstream in(text_of(dir / "peaks.pks"));
  std::string head;
  std::getline(in, head);
  double p, i, b;
  ASSERT_TRUE(in >> p >> i >> b);
  EXPECT_DOUBLE_EQ(p, 21.5);
  ASSERT_TRUE(in >> p >> i >> b);
  EXPECT_DOUBLE_EQ(p, 35.25);
  EXPECT_DOUBLE_EQ(b, 12.0);
}

TEST(File_Writers, Excluded_Region_Colour_Is_Chosen) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().colour(4567).cancel_colour());
  rw_control(G, 217);
  EXPECT_EQ(G.Settings.excluded_region_color, 4567);
  rw_control(G, 217);
  EXPECT_EQ(G.Settings.excluded_region_color, 4567);
}

}  // namespace
