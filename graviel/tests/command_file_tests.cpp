// Command files written by the tests: loading, converting, shifting, subtracting and writing
// without dialogs; the results are read back with the program's XY reader.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "graviel/calc/calc_state.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/command_file.h"
#include "graviel/shell/command_line.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/startup.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;
using graviel_test::fs::path;
namespace fs = std::filesystem;
using graviel_test::peak;
using platform::Script;

constexpr double pi = 3.14159265358979323846;

struct Point {
  double x, y;
};

// An XY file of the points.
void write_xy(const path& p, const std::vector<Point>& pts) {
  std::ostringstream t;
  t.precision(17);
  for (const Point& q : pts) t << q.x << " " << q.y << "\n";
  graviel_test::write_file(p, t.str());
}

std::vector<Point> sample(double x0, double dx, int n, double (*f)(double)) {
  std::vector<Point> v;
  for (int i = 0; i < n; ++i) v.push_back({x0 + i * dx, f(x0 + i * dx)});
  return v;
}

double line(double x) { return 10.0 + 0.5 * x; }

void begin(graviel::Graviel_Job& G, Script s) {
  graviel_test::start_for_commands(G, std::move(s));
  G.Calc_State.wl = G.Calc_State.coef_p1 = 0;
  G.Plot_State.run_Graviel_by_command_line = false;
}

// The points of an XY file read back by the program's reader into a fresh state.
std::vector<Point> read_back(graviel::Graviel_Job& G, const path& p) {
  begin(G, Script());
  G.Plot_State.Num_file_format = 1;
  G.Plot_State.current_file_name = p.string();
  lecture_fichier(G);
  std::vector<Point> v;
  if (!G.Plot_State.Lecture_ok || G.Plot_State.Npat < 1) return v;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(G.Plot_State.Npat); ++i) v.push_back({G.Graviel_Params.X(i, G.Plot_State.Npat), G.Graviel_Params.Y(i, G.Plot_State.Npat)});
  return v;
}

TEST(Command_File, Load_Shift_Scale_Convert_And_Save_As_Xy) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdfile");
  const auto pts = sample(20.0, 0.5, 41, peak);
  write_xy(dir / "Run.xy", pts);
  // Format first on the FILE line; the file name keeps its case.
  graviel_test::write_file(dir / "job.cmd", "FILE 1 " + (dir / "Run.xy").string() +
                                                "\noffset_x 0.05\nMULTIPLY_Y 2\nWAVE\n"
                                                "TRANSF_2THETA_TO_D\nSAVE_AS_XY\n");
  begin(G, Script());
  run_command_file(G, (dir / "job.cmd").string());
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  const auto back = read_back(G, dir / "Run_gvl.xy");
  ASSERT_EQ(back.size(), pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    const double d = 1.5406 / (2.0 * std::sin((pts[i].x + 0.05) * pi / 360.0));
    EXPECT_NEAR(back[i].x, d, 1e-5) << i;
    EXPECT_NEAR(back[i].y, 2.0 * pts[i].y, 1e-4) << i;
  }
}

// The writer of a command file writes every point: a pattern shifted past the range that FILE
// set keeps its last points.
TEST(Command_File, Save_As_Xy_Writes_Every_Point_Of_A_Shifted_Pattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdfile_shifted");
  const auto pts = sample(20.0, 0.5, 11, line);
  write_xy(dir / "a.xy", pts);
  write_xy(dir / "s.xy", pts);
  // The second pattern, the one written, moves by 1.25 past the end of the range read.
  graviel_test::write_file(dir / "s.cmd", "FILE " + (dir / "a.xy").string() + " 1\nFILE " + (dir / "s.xy").string() +
                                              " 1\nSHIFT_X 1.25\nSAVE_AS_XY\n");
  begin(G, Script());
  EXPECT_TRUE(run_command_file(G, (dir / "s.cmd").string()));
  EXPECT_DOUBLE_EQ(G.Saving_Dialogs.Theta_fin, 25.0);
  const auto back = read_back(G, dir / "s_gvl.xy");
  ASSERT_EQ(back.size(), pts.size());
  EXPECT_NEAR(back.front().x, 21.25, 1e-5);
  EXPECT_NEAR(back.back().x, 26.25, 1e-5);
  EXPECT_NEAR(back.back().y, line(25.0), 1e-4);
}

// FILE gives the saving dialogs the pattern's range and mean step, and the drawing its patterns.
TEST(Command_File, File_Sets_The_Range_Step_And_Patterns_Drawn) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdfile_range");
  write_xy(dir / "a.xy", sample(20.0, 0.5, 41, peak));
  write_xy(dir / "b.xy", sample(10.0, 0.25, 9, peak));
  graviel_test::write_file(dir / "r.cmd", "FILE " + (dir / "a.xy").string() + " 1\nFILE " + (dir / "b.xy").string() + " 1\n");
  begin(G, Script());
  G.Plot_Driver.first_file = G.Plot_Driver.step_file = 7;
  EXPECT_TRUE(run_command_file(G, (dir / "r.cmd").string()));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Saving_Dialogs.Theta_ini, 10.0);
  EXPECT_DOUBLE_EQ(G.Saving_Dialogs.Theta_fin, 12.0);
  EXPECT_DOUBLE_EQ(G.Saving_Dialogs.Theta_step, 0.25);
  EXPECT_EQ(G.Plot_Driver.first_file, 1);
  EXPECT_EQ(G.Plot_Driver.last_file, 2);
  EXPECT_EQ(G.Plot_Driver.step_file, 1);
  // The name of the last file read is split into its bare name and its folder.
  EXPECT_EQ(G.Links.fichier_reduit, "b.xy");
  EXPECT_EQ(G.Plot_State.scroll_name.selected, (dir / "b.xy").string());
}

TEST(Command_File, Substract_Writes_The_Difference_With_Its_Factor) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdsub");
  const auto a = sample(10.0, 1.0, 11, peak), b = sample(10.0, 1.0, 11, line);
  write_xy(dir / "a.xy", a);
  write_xy(dir / "b.xy", b);
  struct Case {
    std::string factor;
    double f;
  };
  for (const Case& c : {Case{"", 1.0}, Case{" 0.5", 0.5}}) {
    graviel_test::write_file(dir / "sub.cmd", "SUBSTRACT " + (dir / "a.xy").string() + " " +
                                                  (dir / "b.xy").string() + " 1" + c.factor + "\n");
    begin(G, Script());
    run_command_file(G, (dir / "sub.cmd").string());
    EXPECT_TRUE(graviel_test::box_texts().empty());
    EXPECT_EQ(G.Plot_State.Npat, 0);
    const auto back = read_back(G, dir / "a_substract.xy");
    ASSERT_EQ(back.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(back[i].x, a[i].x, 1e-5);
      EXPECT_NEAR(back[i].y, c.f * (a[i].y - b[i].y), 1e-3) << i;
    }
  }
}

TEST(Command_File, Conversions_With_And_Without_To_Agree) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdtransf");
  write_xy(dir / "s.xy", {{0.2, 1}, {0.4, 2}, {0.5, 3}});
  for (const char* k : {"TRANSF_S_TO_STL", "TRANSF_S_STL"}) {
    graviel_test::write_file(dir / "t.cmd", "FILE " + (dir / "s.xy").string() + " 1\n" + k + "\n");
    begin(G, Script());
    run_command_file(G, (dir / "t.cmd").string());
    ASSERT_EQ(G.Plot_State.Npat, 1) << k;
    EXPECT_NEAR(G.Graviel_Params.X(1, 1), 0.1, 1e-12) << k;  // sin theta/lambda = s / 2
    EXPECT_NEAR(G.Graviel_Params.X(3, 1), 0.25, 1e-12) << k;
  }
}

// A command file runs unattended: its messages go to standard error with the file and the line,
// never into a box, and an error ends the run as failed.
TEST(Command_File, Errors_Name_The_File_And_Line_And_Keep_The_Patterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmderr");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 5, line));
  graviel_test::write_file(dir / "bad.xy", "10 1\n11 x\n12 3\n");
  const std::string load = "FILE " + (dir / "a.xy").string() + " 1\n";
  const std::string cmd = (dir / "bad.cmd").string();
  begin(G, Script());
  const double wave = G.Settings.alpha1;
  struct Case {
    std::string second_line;
    std::string message;
  };
  const Case cases[] = {
      {"FILE " + (dir / "a.xy").string(), " ! Error reading 'FILE' arguments in " + cmd + " !"},
      {"FILE " + (dir / "a.xy").string() + " 77", "! Erroneous Graviel format number !"},
      {"FILE 500 1", " ==> 500 does not exist in the current directory"},  // file first, then format
      {"FILE " + (dir / "none.xy").string() + " 1",
       " ==> " + (dir / "none.xy").string() + " does not exist in the current directory"},
      {"FILE " + dir.string() + " 1", " ==> " + dir.string() + " cannot be read (Is a directory)"},
      {"SUBSTRACT a b", " ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !"},
      {"SUBSTRACT a b 14", "! Wrong format (#14) for SUBSTRACT routine !"},
      {"SUBSTRACT a b 1 x", " ! Error reading 'REMOVE_FILES' argument in " + cmd + " !"},
      {"SHIFT_X 1 2 3 4 5 6 7 8 9 10 11", " Too much arguments in the commandSHIFT_X !!"},
      {"SHIFT_Z 1", " ! Unknown keyword in the command file: SHIFT_Z !"},
      // More values than the keyword takes: a decimal comma or a tab separates two of them.
      {"MULTIPLY_Y 2,5", " ! \"MULTIPLY_Y\" takes 1 argument, the line holds 2 !"},
      {"MULTIPLY_Y\t2\t5", " ! \"MULTIPLY_Y\" takes 1 argument, the line holds 2 !"},
      {"SAVE_AS_XY now", " ! \"SAVE_AS_XY\" takes 0 arguments, the line holds 1 !"},
      {"FILE " + (dir / "a.xy").string() + " 1 2", " ! \"FILE\" takes 2 arguments, the line holds 3 !"},
      {"FIT_SINGLE_PEAK 20.6", " ! \"FIT_SINGLE_PEAK\" takes two values or none, the line holds 1 !"},
      {"PLOT 10 12 14", " ! \"PLOT\" takes two values or none, the line holds 3 !"},
      // Values that do not read as finite numbers.
      {"MULTIPLY_Y 2x", " ! Error reading the value of \"MULTIPLY_Y\": 2x !"},
      {"MULTIPLY_Y abc", " ! Error reading the value of \"MULTIPLY_Y\": abc !"},
      {"MULTIPLY_Y nan", " ! Error reading the value of \"MULTIPLY_Y\": nan !"},
      {"MULTIPLY_Y inf", " ! Error reading the value of \"MULTIPLY_Y\": inf !"},
      {"MULTIPLY_Y 1e308", " ! \"MULTIPLY_Y 1e308\" gives a value that is not finite at point 1 !"},
      {"SHIFT_X abc", " ! Error reading the value of \"SHIFT_X\": abc !"},
      {"OFFSET_Y 1..2", " ! Error reading the value of \"OFFSET_Y\": 1..2 !"},
      {"FIT_SINGLE_PEAK 20.6x 21.2", " ! Error reading the value of \"FIT_SINGLE_PEAK\": 20.6x !"},
      {"PLOT 10 1.2.3", " ! Error reading the value of \"PLOT\": 1.2.3 !"},
      {"WAVE 1.5x", " ! Error reading the value of \"WAVE\": 1.5x !"},
      {"WAVE 0", " ! Wrong wavelength in \"WAVE\": 0 !"},
      {"WAVE -1.5406", " ! Wrong wavelength in \"WAVE\": -1.5406 !"},
      {"WAVE 0.0005", " ! Wrong wavelength in \"WAVE\": 0.0005 !"},
      {"SUBSTRACT a b 1 nan", " ! Error reading 'REMOVE_FILES' argument in " + cmd + " !"},
      {"FILE " + (dir / "bad.xy").string() + " 1", ""},   // the reader's own message
  };
  for (const Case& c : cases) {
    graviel_test::write_file(dir / "bad.cmd", load + c.second_line + "\nMULTIPLY_Y 3\n");
    begin(G, Script());  // a box would fail the test: the script answers none
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_command_file(G, cmd)) << c.second_line;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(G.Command_File.command_file_ok);
    const std::string where = " (" + cmd + ", line 2)";
    if (!c.message.empty()) {
      const std::string text = c.message.substr(c.message.find_first_not_of(' '));
      EXPECT_NE(err.find("graviel: " + text + where + "\n"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.rfind("graviel: ", 0), 0u) << err;
      EXPECT_NE(err.find(where + "\n"), std::string::npos) << err;
    }
    ASSERT_GE(G.Plot_State.Npat, 1) << c.second_line;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), line(10.0)) << "the run ended at line 2";
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 10.0) << c.second_line;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), wave) << c.second_line;
  }
}

// A tab is a blank between the words of a command, and a Fortran D exponent reads as E.
TEST(Command_File, Tabs_Separate_And_D_Exponents_Read) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdvalues");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 5, line));
  write_xy(dir / "b.xy", sample(10.0, 1.0, 5, peak));
  graviel_test::write_file(dir / "v.cmd", "FILE\t" + (dir / "a.xy").string() + "\t1\nFILE " + (dir / "b.xy").string() +
                                              " 1\nSHIFT_X 1.0D0\nMULTIPLY_Y\t2.5\nWAVE\t0.70930D0\n");
  begin(G, Script());
  EXPECT_TRUE(run_command_file(G, (dir / "v.cmd").string()));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 2), 11.0);  // the second pattern staggered by the shift
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 2), 2.5 * peak(10.0));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(2), 0.7093);
  fs::remove_all(dir);
}

// The bytes of a file ("" when it is not there).
std::string bytes_of(const path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the command file, which must fail; what it wrote on standard error.
std::string failed_run(graviel::Graviel_Job& G, const path& cmd) {
  begin(G, Script());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(run_command_file(G, cmd.string()));
  return testing::internal::GetCapturedStderr();
}

// A result that is not a number its column holds is refused at its line, and the file of an
// earlier run stays as it was.
TEST(Command_File, Values_No_Column_Holds_Are_Not_Written) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdhuge");
  write_xy(dir / "m.xy", {{10.0, 1.0}, {11.0, 1.5}});
  const std::string earlier = "! m.xy\n10.0 1.0\n";
  struct Case {
    std::string commands;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"MULTIPLY_Y 1e308\nMULTIPLY_Y 1e308\nSAVE_AS_XY\n", 3, "! \"MULTIPLY_Y 1e308\" gives a value that is not finite at point 1 !"},
      {"MULTIPLY_Y 1e308\nSAVE_AS_XY\n", 3, "=> Error writing file: " + (dir / "m_gvl.xy").string() + " (point 1 is not a number"},
      {"MULTIPLY_X 1e10\nSAVE_AS_XY\n", 3, "=> Error writing file: " + (dir / "m_gvl.xy").string() + " (point 1 is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    graviel_test::write_file(dir / "m_gvl.xy", earlier);
    graviel_test::write_file(dir / "h.cmd", "FILE " + (dir / "m.xy").string() + " 1\n" + c.commands);
    const std::string err = failed_run(G, dir / "h.cmd");
    EXPECT_NE(err.find("graviel: " + c.message), std::string::npos) << err;
    EXPECT_NE(err.find("(" + (dir / "h.cmd").string() + ", line " + std::to_string(c.line) + ")\n"), std::string::npos) << err;
    EXPECT_EQ(bytes_of(dir / "m_gvl.xy"), earlier);
  }
  fs::remove_all(dir);
}

// The commands that write a file of the pattern (its data, its picture, its normalised scans)
// or fit it, with no pattern (none read, or none since a RESET), fail at their line with a
// message and write nothing; after a FILE SAVE_AS_XY writes the pattern.
TEST(Command_File, File_Commands_Without_A_Pattern_Fail_At_Their_Line) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdnoxy");
  write_xy(dir / "m.xy", {{10.0, 1.0}, {11.0, 1.5}});
  const std::string load = "FILE " + (dir / "m.xy").string() + " 1\n";
  const std::pair<std::string, std::string> commands_of[] = {
      {"SAVE_AS_XY", "write"}, {"SAVE_AS_INSTRM_0", "write"},     {"EPS", "write"},
      {"SAVE_AS_BMP", "write"}, {"NORM_XRDML", "write"},          {"FIT_SINGLE_PEAK", "fit"},
      {"FIT_SINGLE_PEAK 10 11", "fit"}, {"FIT_SINGLE_DOUBLET_CU", "fit"}};
  for (const auto& [command, what] : commands_of) {
    const std::string keyword = command.substr(0, command.find(' '));
    const std::pair<std::string, int> cases[] = {{command + "\n", 1}, {load + "RESET\n" + command + "\n", 3}};
    for (const auto& [commands, line] : cases) {
      SCOPED_TRACE(commands);
      graviel_test::write_file(dir / "n.cmd", commands);
      const std::string err = failed_run(G, dir / "n.cmd");
      EXPECT_NE(err.find("graviel: ! \"" + keyword + "\": no pattern to " + what +
                         " (no FILE read since the start or the last RESET) !"),
                std::string::npos) << err;
      EXPECT_NE(err.find("(" + (dir / "n.cmd").string() + ", line " + std::to_string(line) + ")\n"), std::string::npos) << err;
      std::vector<std::string> files;
      for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, (std::vector<std::string>{"m.xy", "n.cmd"}));
    }
  }
  graviel_test::write_file(dir / "n.cmd", load + "SAVE_AS_XY\n");
  begin(G, Script());
  EXPECT_TRUE(run_command_file(G, (dir / "n.cmd").string()));
  EXPECT_TRUE(fs::exists(dir / "m_gvl.xy"));
  fs::remove_all(dir);
}

// SUBSTRACT writes a difference only when every point of the first file has its point in the
// second; otherwise the run fails at its line and writes nothing.
TEST(Command_File, Substract_Of_Different_X_Writes_Nothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdsubx");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 11, peak));
  write_xy(dir / "shifted.xy", sample(10.5, 1.0, 11, line));
  write_xy(dir / "short.xy", sample(10.0, 1.0, 6, line));
  const std::string earlier = "! an earlier difference\n";
  struct Case {
    std::string second, message;
  };
  const Case cases[] = {
      {"shifted.xy", "graviel: ! X values are not identical !"},
      {"short.xy", "graviel: ! \"SUBSTRACT\": 5 of the 11 points of " + (dir / "a.xy").string() + " have no point at their X in " +
                       (dir / "short.xy").string() + " !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    graviel_test::write_file(dir / "a_substract.xy", earlier);
    graviel_test::write_file(dir / "sub.cmd", "SUBSTRACT " + (dir / "a.xy").string() + " " + (dir / c.second).string() + " 1\n");
    const std::string err = failed_run(G, dir / "sub.cmd");
    EXPECT_NE(err.find(c.message + " (" + (dir / "sub.cmd").string() + ", line 1)\n"), std::string::npos) << err;
    EXPECT_EQ(bytes_of(dir / "a_substract.xy"), earlier);
  }
  fs::remove_all(dir);
}

// No result of a run replaces a file the run reads (the command file or a data file), also
// when another name leads to it.
TEST(Command_File, A_Result_Never_Replaces_An_Input) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdsame");
  const auto pts = sample(10.0, 1.0, 5, line);
  for (const char* f : {"a.xy", "b.xy", "a_gvl.xy", "a_substract.xy", "a_INSTRM0.dat", "graviel_eps.EPS"}) write_xy(dir / f, pts);
  fs::create_symlink(dir / "a.xy", dir / "c_gvl.xy");
  write_xy(dir / "c.xy", pts);
  write_xy(dir / "ms_INSTRM10.dat", pts);
  graviel_test::write_file(dir / "ms.uxd", "; scan\n_START=10\n_STEPSIZE=0.5\n_STEPTIME=1\n_COUNTS\n10\n40\n90\n");
  const auto at = [&dir](const char* f) { return (dir / f).string(); };
  struct Case {
    std::string cmd_name, commands, output, input;
  };
  const Case cases[] = {
      {"s.cmd", "FILE " + at("a_gvl.xy") + " 1\nFILE " + at("a.xy") + " 1\nSAVE_AS_XY\n", "a_gvl.xy", "a_gvl.xy"},
      {"s.cmd", "FILE " + at("a.xy") + " 1\nFILE " + at("c.xy") + " 1\nSAVE_AS_XY\n", "c_gvl.xy", "a.xy"},
      {"s.cmd", "FILE " + at("a_substract.xy") + " 1\nSUBSTRACT " + at("a.xy") + " " + at("b.xy") + " 1\n", "a_substract.xy",
       "a_substract.xy"},
      {"s.cmd", "FILE " + at("a_INSTRM0.dat") + " 1\nFILE " + at("a.xy") + " 1\nSAVE_AS_INSTRM_0\n", "a_INSTRM0.dat",
       "a_INSTRM0.dat"},
      {"s.cmd", "FILE " + at("graviel_eps.EPS") + " 1\nEPS\n", "graviel_eps.EPS", "graviel_eps.EPS"},
      {"s.cmd", "FILE " + at("ms_INSTRM10.dat") + " 1\nFILE " + at("ms.uxd") + " 56\nNORM_UXD\n", "ms_INSTRM10.dat",
       "ms_INSTRM10.dat"},
      {"b_gvl.xy", "FILE " + at("b.xy") + " 1\nSAVE_AS_XY\n", "b_gvl.xy", "b_gvl.xy"},  // the command file itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    graviel_test::write_file(dir / c.cmd_name, c.commands);
    const std::string before = bytes_of(dir / c.output);
    const std::string err = failed_run(G, dir / c.cmd_name);
    EXPECT_NE(err.find("graviel: => Error writing file: " + at(c.output.c_str()) + " (it is the file " + at(c.input.c_str()) +
                       " read in this run)"),
              std::string::npos)
        << err;
    EXPECT_EQ(bytes_of(dir / c.output), before);
    EXPECT_TRUE(fs::is_symlink(dir / "c_gvl.xy"));
    fs::remove(dir / c.cmd_name);
  }
  fs::remove_all(dir);
}

TEST(Command_File, Empty_Line_Ends_And_Comments_Are_Skipped) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdempty");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 5, line));
  graviel_test::write_file(dir / "e.cmd", "FILE " + (dir / "a.xy").string() +
                                              " 1\n! a comment\nSHIFT_X 0\nMULTIPLY_X 2\n\nMULTIPLY_X 5\n");
  begin(G, Script());
  EXPECT_TRUE(run_command_file(G, (dir / "e.cmd").string()));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 20.0);  // shifted by nothing, doubled once
  begin(G, Script());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(run_command_file(G, (dir / "missing.cmd").string()));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string missing = (dir / "missing.cmd").string();
  EXPECT_EQ(err, "graviel: ! " + missing + " command file does not exist ! (" + missing + ")\n");
}

// A command takes the values of its own line: all of them, also past its 256th character, and
// none of an earlier line.
TEST(Command_File, A_Command_Takes_The_Values_Of_Its_Own_Line) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdlong");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 5, line));
  graviel_test::write_file(dir / "l.cmd", "FILE " + (dir / "a.xy").string() + " 1\nMULTIPLY_Y" +
                                              std::string(260, ' ') + "2\n");
  begin(G, Script());
  EXPECT_TRUE(run_command_file(G, (dir / "l.cmd").string()));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 2.0 * line(10.0));
  // An indented keyword has its values after it, not at its length from the first column.
  graviel_test::write_file(dir / "i.cmd", "FILE " + (dir / "a.xy").string() + " 1\n   MULTIPLY_Y 3\n");
  begin(G, Script());
  EXPECT_TRUE(run_command_file(G, (dir / "i.cmd").string()));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 3.0 * line(10.0));
  // An OFFSET_X or MULTIPLY_X without its value does nothing: it does not take the 2 of the line
  // before.
  graviel_test::write_file(dir / "k.cmd", "FILE " + (dir / "a.xy").string() + " 1\nMULTIPLY_Y 2\nOFFSET_X\nMULTIPLY_X\n");
  begin(G, Script());
  EXPECT_TRUE(run_command_file(G, (dir / "k.cmd").string()));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_DOUBLE_EQ(G.Settings.offset_x, 0.0);
  fs::remove_all(dir);
}

// A command file that is there but is no file says what it is; a FIFO is not opened (it would
// wait for a writer).
TEST(Command_File, A_Command_File_That_Is_No_File_Says_What_It_Is) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdnofile");
  fs::create_directory(dir / "folder.cmd");
  ASSERT_EQ(::mkfifo((dir / "fifo.cmd").c_str(), 0600), 0);
  fs::create_symlink(dir / "loop2.cmd", dir / "loop.cmd");
  fs::create_symlink(dir / "loop.cmd", dir / "loop2.cmd");
  const struct {
    const char* name;
    std::string what;
  } cases[] = {
      {"missing.cmd", "command file does not exist"},
      {"folder.cmd", "command file cannot be read (Is a directory)"},
      {"fifo.cmd", "command file cannot be read (not a regular file)"},
      {"loop.cmd", "command file cannot be read (Too many levels of symbolic links)"},
  };
  for (const auto& c : cases) {
    const std::string name = (dir / c.name).string();
    begin(G, Script());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_command_file(G, name)) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "graviel: ! " + name + " " + c.what + " ! (" + name + ")\n");
  }
  fs::remove_all(dir);
}

TEST(Command_File, Shift_Staggers_The_Later_Patterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdshift");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 5, line));
  write_xy(dir / "b.xy", sample(10.0, 1.0, 5, peak));
  graviel_test::write_file(dir / "s.cmd", "FILE " + (dir / "a.xy").string() + " 1\nFILE " + (dir / "b.xy").string() +
                                              " 1\nSHIFT_Y 0\nSHIFT_Y 10\n");
  begin(G, Script());
  run_command_file(G, (dir / "s.cmd").string());
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(3, 1), line(12.0));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(3, 2), peak(12.0) + 10.0);
}

TEST(Command_File, Named_On_The_Command_Line_Runs_And_Stops) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdmain");
  write_xy(dir / "m.xy", sample(10.0, 1.0, 5, line));
  graviel_test::write_file(dir / "ok.cmd", "FILE " + (dir / "m.xy").string() + " 1\nMULTIPLY_Y 3\nSAVE_AS_XY\n");
  graviel_test::write_file(dir / "bad.cmd", "FILE " + (dir / "none.xy").string() + " 1\n");
  // RESET starts over and the run stays unattended.
  graviel_test::write_file(dir / "reset.cmd", "FILE " + (dir / "m.xy").string() + " 1\nRESET\nFILE " +
                                                  (dir / "m.xy").string() + " 1\nMULTIPLY_Y 3\nSAVE_AS_XY\n");
  struct Case {
    std::string file;
    int status;
  };
  // No box at all, from the start-up on; the start-up's message (neither GRAVIEL nor TAVREL is
  // set) goes to standard error instead.
  for (const Case& c : {Case{"ok.cmd", 0}, Case{"bad.cmd", 1}, Case{"reset.cmd", 0}}) {
    platform::use_scripted_backend(Script());
    platform::Resources = platform::Resource_Set{};
    ASSERT_TRUE(platform::load_program_resources("graviel.res"));
    ::unsetenv("GRAVIEL");
    ::unsetenv("TAVREL");
    G.Plot_State.run_graviel_by_command_file = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(graviel_main(G, {(dir / c.file).string()}), c.status) << c.file;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(graviel_test::box_texts().empty()) << c.file;
    EXPECT_NE(err.find("environment variable has not been set"), std::string::npos) << err;
    if (c.status != 0) { EXPECT_NE(err.find("does not exist"), std::string::npos) << err; }
    EXPECT_EQ(platform::window(0), nullptr) << "no window in command mode";
  }
  const auto back = read_back(G, dir / "m_gvl.xy");
  ASSERT_EQ(back.size(), 5u);
  EXPECT_NEAR(back[2].y, 3 * line(12.0), 1e-4);
  G.Plot_State.run_graviel_by_command_file = G.Plot_State.run_Graviel_by_command_line = false;
}

// A scratch folder dir with one peak in p.xy and the command file x.cmd that loads it and then
// runs the commands given; the job begun for commands.
path peak_and_commands(graviel::Graviel_Job& G, const std::string& name, const std::string& commands) {
  const path dir = graviel_test::scratch(name);
  write_xy(dir / "p.xy", sample(20.0, 0.5, 41, peak));
  graviel_test::write_file(dir / "x.cmd", "FILE " + (dir / "p.xy").string() + " 1\n" + commands);
  begin(G, Script());
  return dir;
}

TEST(Command_File, Postscript_Export_Writes_The_Plot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = peak_and_commands(G, "cmdeps", "EPS\n");
  run_command_file(G, (dir / "x.cmd").string());
  EXPECT_TRUE(graviel_test::box_texts().empty());
  // The default picture of command mode, in the data's folder; the data file stays current.
  std::ifstream in(dir / "graviel_eps.EPS");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("%!PS", 0), 0u) << first;
  EXPECT_FALSE(fs::exists(dir / "p.eps"));
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "p.xy").string());
}

// A picture between the load and the normalisation of multi-scan data: the normalised pattern of
// each data file is still written under that file's own name, not under the picture's, which is
// the same for every file of the folder (the second run would write over the first one's result).
TEST(Command_File, A_Normalisation_After_A_Picture_Keeps_The_Name_Of_Its_Data_File) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdpicnorm");
  for (const std::string data : {"a", "b"}) {
    graviel_test::write_file(dir / (data + ".uxd"), "; scan\n_START=10\n_STEPSIZE=0.5\n_STEPTIME=1\n_COUNTS\n10\n40\n90\n");
    graviel_test::write_file(dir / "n.cmd", "FILE " + (dir / (data + ".uxd")).string() + " 56\nEPS\nNORM_UXD\n");
    begin(G, Script());
    EXPECT_TRUE(run_command_file(G, (dir / "n.cmd").string()));
    EXPECT_TRUE(fs::exists(dir / (data + "_INSTRM10.dat"))) << data;
  }
  EXPECT_FALSE(fs::exists(dir / "graviel_eps_INSTRM10.dat"));
  G.Plot_State.run_graviel_by_command_file = G.Plot_State.run_Graviel_by_command_line = false;
  fs::remove_all(dir);
}

// The program started in dir on a command file there, without a display and without any
// variable of the suite, standard error into dir/err.txt; its process, or 0.
pid_t start_graviel(const path& dir, const std::string& command_file) {
  fs::create_directories(dir / "home");
  std::vector<std::string> env = {"HOME=" + (dir / "home").string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = GRAVIEL_EXE, arg = command_file;
  char* argv[] = {exe.data(), arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string err_file = (dir / "err.txt").string();
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const path old = fs::current_path();
  fs::current_path(dir);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = 0;
  fs::current_path(old);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status of the process; nothing when it ends by a signal or waits (for a user) over
// a minute, when it is killed.
std::optional<int> exit_status(pid_t pid) {
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 600 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) usleep(100000);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

std::vector<std::string> lines_of(const path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Every picture command builds the main window again: with the log on, each writes the log's
// opening lines before its picture.
TEST(Command_File, Each_Picture_Command_Builds_The_Main_Window) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = peak_and_commands(G, "cmdpictures", "EPS\nPS\n");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  EXPECT_TRUE(run_command_file(G, (dir / "x.cmd").string()));
  int headers = 0;
  for (const std::string& l : lines_of(dir / "graviel.log")) headers += l.find("a graphic tool for powder diffraction") != std::string::npos;
  EXPECT_EQ(headers, 2);
  EXPECT_TRUE(fs::exists(dir / "graviel_eps.EPS"));
}

// A log whose name is a file the run reads (here the pattern itself) is not appended to: its
// lines go to the log window alone and the pattern stays as it was.
TEST(Command_File, The_Log_Is_Never_Appended_To_A_File_Of_The_Run) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdlogin");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 5, line));
  const std::string before = bytes_of(dir / "a.xy");
  graviel_test::write_file(dir / "l.cmd", "FILE " + (dir / "a.xy").string() + " 1\nEPS\n");
  begin(G, Script());
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "a.xy").string();
  EXPECT_TRUE(run_command_file(G, (dir / "l.cmd").string()));
  EXPECT_EQ(bytes_of(dir / "a.xy"), before);
  const platform::Window* w = platform::window(G.Log_Status.log_file_window);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->text.find("a graphic tool for powder diffraction"), std::string::npos);
  fs::remove_all(dir);
}

// The program itself on a command file: it never waits, and its status and standard error tell
// how the run went; a picture that cannot be written is reported with the system's reason.
TEST(Command_File, Runs_Unattended_Without_A_Display) {
  const path dir = graviel_test::scratch("cmdexe");
  write_xy(dir / "a.xy", sample(10.0, 1.0, 5, line));
  fs::create_directories(dir / "b" / "graviel_eps.EPS");  // in the way of the pictures of b/b.xy
  fs::create_directories(dir / "b" / "graviel_bmp.BMP");
  write_xy(dir / "b" / "b.xy", sample(10.0, 1.0, 5, line));
  graviel_test::write_file(dir / "ok.cmd", "FILE a.xy 1\nMULTIPLY_Y 2\nSAVE_AS_XY\nEPS\nBMP\nPLOT\n");
  graviel_test::write_file(dir / "bad.cmd", "FILE a.xy 1\nFILE gone.xy 1\nSAVE_AS_XY\n");
  graviel_test::write_file(dir / "eps.cmd", "FILE b/b.xy 1\nEPS\n");
  graviel_test::write_file(dir / "bmp.cmd", "FILE b/b.xy 1\nBMP\n");
  struct Case {
    std::string file;
    int status;
    std::string error;  // a line of standard error, or blank
  };
  const std::string in_the_way = " (" + std::system_category().message(EISDIR) + ")";
  for (const Case& c : {Case{"ok.cmd", 0, ""},
                        Case{"bad.cmd", 1, "graviel: ==> gone.xy does not exist in the current directory (bad.cmd, line 2)"},
                        Case{"eps.cmd", 1, "graviel: => Error writing file: b/graviel_eps.EPS" + in_the_way + " (eps.cmd, line 2)"},
                        Case{"bmp.cmd", 1, "graviel: => Error writing file: b/graviel_bmp.BMP" + in_the_way + " (bmp.cmd, line 2)"}}) {
    fs::remove(dir / "a_gvl.xy");
    const pid_t pid = start_graviel(dir, c.file);
    ASSERT_NE(pid, 0);
    const std::optional<int> status = exit_status(pid);
    ASSERT_TRUE(status) << c.file << " waited for a user or ended by a signal";
    EXPECT_EQ(*status, c.status) << c.file;
    const std::vector<std::string> lines = lines_of(dir / "err.txt");
    if (c.error.empty()) {
      EXPECT_TRUE(fs::exists(dir / "a_gvl.xy"));
      EXPECT_TRUE(fs::exists(dir / "graviel_eps.EPS"));
      // Only the program's own messages on standard error, nothing of the window system's.
      for (const std::string& l : lines) EXPECT_EQ(l.rfind("graviel: ", 0), 0u) << l;
      // The bitmap is the plot alone: its top row holds no grey of a menu bar.
      std::ifstream bmp_file(dir / "graviel_bmp.BMP", std::ios::binary);
      const std::string bmp((std::istreambuf_iterator<char>(bmp_file)), std::istreambuf_iterator<char>());
      ASSERT_GT(bmp.size(), 54u);
      ASSERT_EQ(bmp.substr(0, 2), "BM");
      const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16;
      };
      const std::uint32_t width = u32(18), height = u32(22), row = (3 * width + 3) & ~3u;
      ASSERT_EQ(bmp.size(), 54u + row * height);
      int grey = 0;
      const std::size_t top = 54 + static_cast<std::size_t>(row) * (height - 1);  // bottom-up rows
      for (std::uint32_t x = 0; x < width; ++x) grey += u32(top + 3 * x) == 0xEFEFEF;
      EXPECT_EQ(grey, 0);
    } else {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.error), lines.end()) << c.file << ": " << testing::PrintToString(lines);
      EXPECT_FALSE(fs::exists(dir / "a_gvl.xy")) << "the run ended at the error";
    }
  }
}

// Every result of a command-file run goes through the one check: each output of the commands
// linked onto the pattern (or the command file, or another result of the run) is refused by
// name, the run ends with status 1 and the file it leads to is as it was.
TEST(Command_File, Every_Result_Linked_Onto_An_Input_Is_Refused_By_The_Program) {
  const path dir = graviel_test::scratch("cmdlinks");
  struct Case {
    std::string commands, output, target, reason;
  };
  const std::string pattern = "it is the file a.xy read in this run";
  const Case cases[] = {
      {"SAVE_AS_XY", "a_gvl.xy", "a.xy", pattern},
      {"SUBSTRACT a.xy b.xy 1", "a_substract.xy", "a.xy", pattern},
      {"SAVE_AS_INSTRM_0", "a_INSTRM0.dat", "a.xy", pattern},
      {"EPS", "graviel_eps.EPS", "a.xy", pattern},
      {"BMP", "graviel_bmp.BMP", "a.xy", pattern},
      {"FIT_SINGLE_PEAK 25 35", "a_pf.out", "a.xy", pattern},
      {"FIT_SINGLE_PEAK 25 35", "a.CVX", "a.xy", pattern},
      {"FIT_SINGLE_PEAK 25 35", "a.NEW", "a.xy", pattern},
      {"FIT_SINGLE_DOUBLET_CU 25 35", "a.CVX", "a.xy", pattern},
      {"FIT_SINGLE_DOUBLET_CU 25 35", "a.NEW", "s.cmd", "it is the file s.cmd read in this run"},
      {"FIT_SINGLE_PEAK 25 35", "a.NEW", "a_pf.out", "it is the file a_pf.out written in this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands + " " + c.output);
    const auto pts = sample(20.0, 0.05, 400, graviel_test::peak);
    write_xy(dir / "a.xy", pts);
    write_xy(dir / "b.xy", pts);
    graviel_test::write_file(dir / "s.cmd", "FILE a.xy 1\n" + c.commands + "\n");
    fs::create_symlink(c.target, dir / c.output);
    const std::string before = bytes_of(dir / c.target);
    const pid_t pid = start_graviel(dir, "s.cmd");
    ASSERT_NE(pid, 0);
    EXPECT_EQ(exit_status(pid), std::optional<int>(1));
    const std::vector<std::string> lines = lines_of(dir / "err.txt");
    const std::string said = "graviel: => Error writing file: " + c.output + " (" + c.reason + ") (s.cmd, line 2)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << testing::PrintToString(lines);
    EXPECT_TRUE(fs::is_symlink(dir / c.output));
    // An input is as it was; a result of the run that another result leads to is the run's own.
    if (c.target != "a_pf.out") {
      EXPECT_EQ(bytes_of(dir / c.target), before);
    }
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "home") fs::remove_all(e.path());
  }
  fs::remove_all(dir);
}

// A result of a fit that cannot be put in place (a folder of its name) stops the run before the
// fit writes any: the files of an earlier fit, each of the three, stay as they were.
TEST(Command_File, A_Fit_Result_That_Cannot_Be_Put_In_Place_Keeps_Every_Earlier_Result) {
  const path dir = graviel_test::scratch("cmdfitblocked");
  const std::vector<std::string> results = {"a_pf.out", "a.CVX", "a.NEW"};
  for (const std::string& blocked : results) {
    SCOPED_TRACE(blocked);
    write_xy(dir / "a.xy", sample(20.0, 0.05, 400, graviel_test::peak));
    graviel_test::write_file(dir / "s.cmd", "FILE a.xy 1\nFIT_SINGLE_PEAK 25 35\n");
    for (const std::string& r : results) graviel_test::write_file(dir / r, "earlier\n");
    fs::remove(dir / blocked);
    fs::create_directory(dir / blocked);
    const pid_t pid = start_graviel(dir, "s.cmd");
    ASSERT_NE(pid, 0);
    EXPECT_EQ(exit_status(pid), std::optional<int>(1));
    const std::vector<std::string> lines = lines_of(dir / "err.txt");
    const std::string said = "graviel: => Error writing file: " + blocked + " (Is a directory) (s.cmd, line 2)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << testing::PrintToString(lines);
    for (const std::string& r : results)
      if (r != blocked) {
        EXPECT_EQ(bytes_of(dir / r), "earlier\n") << r;
      }
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "home") fs::remove_all(e.path());
  }
  fs::remove_all(dir);
}

// Every file that the program writes goes through the check of base/output_files.cpp: a direct
// write elsewhere in graviel/ is one of the listed exceptions, each with its reason. A new
// writer that opens its file itself fails here.
TEST(Command_File, Every_Writer_Goes_Through_The_Checked_Opener) {
  const path root = path(KSX_EXAMPLES_DIR).parent_path();
  // (file, the call and what follows it up to the first ")", or a stream's ";"): writes outside
  // the check.
  const std::set<std::pair<std::string, std::string>> exceptions = {
      // The checked writers themselves.
      {"graviel/base/output_files.cpp", "file_units::open(unit, name, mode)"},
      {"graviel/base/output_files.cpp", "platform::write_text_file(path, text)"},
      {"graviel/base/output_files.cpp", "platform::copy_file(from, to)"},
      // The picture, written by the windowing layer after the check (picture in data_writers.cpp).
      {"graviel/plotfiles/data_writers.cpp", "platform::hardcopy(0, r)"},
      // The log, appended to after the check of its name (write_log_file).
      {"graviel/base/log_status.cpp", "std::ofstream file;"},
      // The history of the refinement program's control files, appended beside them by the
      // menu's refinement run: no command-file run writes it.
      {"graviel/links/tavrel_run.cpp", "std::ofstream out(path, std::ios::app);"},
      // The messages to a running refinement in its own temporary folder, no file of a run.
      {"graviel/links/stop_file.cpp", "platform::write_text_file(tavrel_tmp_path()"},
  };
  std::set<std::pair<std::string, std::string>> found;
  for (const auto& e : fs::recursive_directory_iterator(root / "graviel")) {
    const std::string rel = fs::relative(e.path(), root).generic_string();
    if (!e.is_regular_file() || rel.find("/tests/") != std::string::npos || rel.find("/smoke/") != std::string::npos) continue;
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    const std::string text = bytes_of(e.path());
    for (const std::string call : {"file_units::open(", "file_units::replace_file(", "std::ofstream ", "std::fstream ", "fopen(",
                                   "platform::write_text_file(", "platform::copy_file(", "platform::hardcopy("})
      for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        const std::size_t end = text.find_first_of(call.back() == ' ' ? ";" : ")", at);
        found.insert({rel, text.substr(at, end - at + 1)});
      }
  }
  for (const auto& f : found) EXPECT_TRUE(exceptions.count(f)) << f.first << ": " << f.second;
  for (const auto& x : exceptions) EXPECT_TRUE(found.count(x)) << "listed but not found: " << x.first << ": " << x.second;
}

// A run ended by SIGTERM, SIGINT or SIGHUP while it writes a file leaves no temporary file
// beside it, and ends by that signal.
TEST(Command_File, A_Signal_Leaves_No_Temporary_File) {
  const path dir = graviel_test::scratch("cmdsignal");
  write_xy(dir / "big.xy", sample(10.0, 0.001, 14000, line));
  std::string commands = "FILE big.xy 1\n";
  for (int k = 0; k < 2000; ++k) commands += "SAVE_AS_XY\n";  // the same file, again and again
  graviel_test::write_file(dir / "w.cmd", commands);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const pid_t pid = start_graviel(dir, "w.cmd");
    ASSERT_NE(pid, 0);
    // The signal comes while a temporary file is there.
    bool seen = false;
    int status = 0;
    for (int i = 0; i < 60000 && !seen; ++i) {
      seen = fs::exists(dir / "big_gvl.xy.tmp0");
      if (!seen && waitpid(pid, &status, WNOHANG) == pid) break;
      if (!seen) usleep(500);
    }
    if (seen) kill(pid, sig);
    if (!seen) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(seen) << "no temporary file was seen";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  fs::remove_all(dir);
}

// A command file whose lines end in lone carriage returns (old Mac files), or in CR LF after a
// byte-order mark, runs all its commands as one with LF line ends does.
TEST(Command_File, Lone_Carriage_Returns_End_Lines_And_A_Byte_Order_Mark_Is_Skipped) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdends");
  write_xy(dir / "m.xy", sample(10.0, 1.0, 5, line));
  const std::string file = "FILE " + (dir / "m.xy").string() + " 1";
  for (const std::string& text : {file + "\rMULTIPLY_Y 3\rSAVE_AS_XY\r", file + "\rMULTIPLY_Y 3\rSAVE_AS_XY",
                                  "\xEF\xBB\xBF" + file + "\r\nMULTIPLY_Y 3\r\nSAVE_AS_XY\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    fs::remove(dir / "m_gvl.xy");
    graviel_test::write_file(dir / "mac.cmd", text);
    begin(G, Script());
    EXPECT_TRUE(run_command_file(G, (dir / "mac.cmd").string()));
    EXPECT_TRUE(graviel_test::box_texts().empty());
    const auto back = read_back(G, dir / "m_gvl.xy");
    ASSERT_EQ(back.size(), 5u);
    EXPECT_NEAR(back[2].y, 3 * line(12.0), 1e-4);
  }
}

// A command file's PLOT with a display: closing the window (its close button or File > Exit)
// ends the plot without a question, and the run goes on to its end.
TEST(Command_File, Closing_The_Plot_Window_Ends_The_Plot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const path dir = graviel_test::scratch("cmdplotclose");
  write_xy(dir / "p.xy", sample(10.0, 1.0, 5, line));
  graviel_test::write_file(dir / "j.cmd", "FILE " + (dir / "p.xy").string() + " 1\nPLOT\nMULTIPLY_Y 2\nSAVE_AS_XY\n");
  const char* const qpa_now = std::getenv("QT_QPA_PLATFORM");
  const std::optional<std::string> qpa = qpa_now ? std::optional<std::string>(qpa_now) : std::nullopt;
  ::unsetenv("QT_QPA_PLATFORM");  // the window is shown
  for (const platform::Event& close : {platform::Event{platform::Event_Close_Request}, platform::Event{platform::Event_Menu, Exit_Command}}) {
    SCOPED_TRACE(close.type);
    fs::remove(dir / "p_gvl.xy");
    ::setenv("GRAVIEL", dir.string().c_str(), 1);
    platform::use_scripted_backend(Script().event(close));
    platform::Resources = platform::Resource_Set{};
    ASSERT_TRUE(platform::load_program_resources("graviel.res"));
    testing::internal::CaptureStderr();
    const int status = graviel_main(G, {(dir / "j.cmd").string()});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err.find("Do you really want to quit Graviel?"), std::string::npos) << err;
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(read_back(G, dir / "p_gvl.xy").size(), 5u);
    G.Plot_State.run_graviel_by_command_file = G.Plot_State.run_Graviel_by_command_line = false;
  }
  ::unsetenv("GRAVIEL");
  if (qpa) ::setenv("QT_QPA_PLATFORM", qpa->c_str(), 1);
}

}  // namespace
