// The generic-graphics mode: its readers on files written here, the curve dialog of the
// sequential summaries and the window's commands through the scripted backend.
#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006_test_support.h"
#include "tests/scratch_folders.h"
#include "graviel2006/job/graviel2006_job.h"
#include "platform/pull_kit/pull_kit.h"

#include <optional>

namespace graviel2006::testing {
namespace {

const char* Two_Curves =
    "TITLE Cell volume against temperature\n"
    "N_PLOTS 2\n"
    "LEGEND_X T (K)\n"
    "LEGEND_Y V (A3)\n"
    "PLOT_TYPE ScatterPlot\n"
    "! a comment line: legend\n"
    "{/ first curve\n"
    "  errbar\n"
    "N_POINTS 3\n"
    "10 1.5 0.2\n"
    "20 2.5\n"
    "30\n"
    "  /}\n"
    "   {/second\n"
    "N_POINTS 1\n"
    "5 7 1\n"
    "legend\n"
    "/}\n";

TEST(GenericData, ReadsCurvesOptionsAndTexts) {
  Session session("gdf_read", {}, false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("two.gdf", Two_Curves);
  int status = 1;
  Read_GDF_File(G, "two.gdf", status);
  ASSERT_EQ(status, 0);
  const auto& g = G.Generic_Graphics.Generic;
  EXPECT_EQ(g.title, "Cell volume against temperature");
  EXPECT_EQ(g.legend_x, "T (K)");
  EXPECT_EQ(g.legend_y, "V (A3)");
  EXPECT_EQ(g.plot_type, "scatt");
  EXPECT_EQ(g.curve_count, 2);
  EXPECT_EQ(g.point_count[0], 3);
  EXPECT_EQ(g.point_count[1], 1);
  EXPECT_EQ(g.curve_name[0], "first curve");
  EXPECT_EQ(g.curve_name[1], "");  // written against the marker: its first word goes
  ASSERT_EQ(g.rows, 3);
  EXPECT_DOUBLE_EQ(g.x(1, 1), 10);
  EXPECT_DOUBLE_EQ(g.y(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(g.e(1, 1), 0.2);
  EXPECT_DOUBLE_EQ(g.y(2, 1), 2.5);
  EXPECT_DOUBLE_EQ(g.e(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(g.y(3, 1), 0.0);
  EXPECT_DOUBLE_EQ(g.x(1, 2), 5);
  EXPECT_DOUBLE_EQ(g.y(1, 2), 7);
  EXPECT_DOUBLE_EQ(g.e(1, 2), 1);
  EXPECT_DOUBLE_EQ(g.x(2, 2), 0.0);  // the shorter curve's column ends in zeros
  EXPECT_TRUE(g.errbar[0]);
  EXPECT_FALSE(g.legend[0]);
  EXPECT_TRUE(g.legend[1]);
  EXPECT_FALSE(g.marker[0] || g.marker[1]);
  // A second file without a plot type keeps "scatt"; its flags add to those set.
  write_file("one.gdf", "N_PLOTS 1\n{/ a\nmarker\nN_POINTS 2\n1 2\n3 4\n/}\n");
  Read_GDF_File(G, "one.gdf", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(g.plot_type, "scatt");
  EXPECT_EQ(g.title, "");
  EXPECT_TRUE(g.marker[0] && g.errbar[0]);
}

TEST(GenericData, PieLabelsReplaceTheCurveNames) {
  Session session("gdf_pie", {}, false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("pie.gdf", "N_PLOTS 1\nPLOT_TYPE piechart\n{/ phases\nN_POINTS 3\n1 50 PbSO4\n2 30 Quartz\n3 20\n/}\n");
  int status = 1;
  Read_GDF_File(G, "pie.gdf", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(G.Generic_Graphics.Generic.plot_type, "piech");
  EXPECT_EQ(G.Generic_Graphics.Generic.curve_name[0], "PbSO4");
  EXPECT_EQ(G.Generic_Graphics.Generic.curve_name[1], "Quartz");
  EXPECT_EQ(G.Generic_Graphics.Generic.curve_name[2], "");
  EXPECT_DOUBLE_EQ(G.Generic_Graphics.Generic.y(2, 1), 30);
  // A pie of more points than the store has names reads them all and names the first 40.
  std::vector<std::string> lines{"N_PLOTS 1", "PLOT_TYPE piech", "{/ many", "N_POINTS 41"};
  for (int i = 1; i <= 41; ++i) lines.push_back(std::to_string(i) + " 1 s" + std::to_string(i));
  lines.push_back("/}");
  std::string message;
  ASSERT_EQ(Read_GDF_Lines(G, lines, message), 0) << message;
  EXPECT_EQ(G.Generic_Graphics.Generic.point_count[0], 41);
  EXPECT_EQ(G.Generic_Graphics.Generic.curve_name[39], "s40");
  EXPECT_DOUBLE_EQ(G.Generic_Graphics.Generic.x(41, 1), 41);
}

// A pie line is read by its blank-separated items, a quote being a character of its item; a
// negative point count is stored and reads no point line; N_PLOTS is stored as written.
TEST(GenericData, PieItemsNegativeCountsAndTheStoredCurveCount) {
  Session session("gdf_items", {}, false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  const auto& g = G.Generic_Graphics.Generic;
  write_file("quoted.gdf", "N_PLOTS 1\nPLOT_TYPE piechart\n{/ a\nN_POINTS 2\n1 50 \"Fe\"\n2 30 \"Iron oxide\"\n/}\n");
  int status = 1;
  Read_GDF_File(G, "quoted.gdf", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(g.curve_name[0], "\"Fe\"");
  EXPECT_EQ(g.curve_name[1], "\"Iron");
  write_file("negative.gdf", "N_PLOTS 2\nPLOT_TYPE polyline\n{/ a\nN_POINTS 1\n4 5\n/}\n{/ b\nN_POINTS -3\n/}\n");
  Read_GDF_File(G, "negative.gdf", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(g.point_count[0], 1);
  EXPECT_EQ(g.point_count[1], -3);
  EXPECT_EQ(G.Generic_Graphics.Generic.drawable_points(2), 0);
  std::string message;
  // A count on a marker line beyond the file's lines takes part in the maximum only: the curve
  // reads its own count.
  ASSERT_EQ(Read_GDF_Lines(G, {"N_PLOTS 1", "{/ N_POINTS 5000", "N_POINTS 2", "1 2", "3 4", "/}"}, message), 0) << message;
  EXPECT_EQ(g.point_count[0], 2);
  EXPECT_EQ(g.curve_name[0], "N_POINTS 5000");
  EXPECT_DOUBLE_EQ(g.y(2, 1), 4.0);
  // Counts are the whole numbers the number reader gives, an exponent left aside: two curves of
  // one point each.
  ASSERT_EQ(Read_GDF_Lines(G, {"N_PLOTS 2.9E0", "{/ a", "N_POINTS 1E1", "1 2", "/}", "{/ b", "N_POINTS 1.5E1", "3 4", "/}"},
                           message), 0) << message;
  EXPECT_EQ(g.curve_count, 2);
  EXPECT_EQ(g.point_count[0], 1);
  EXPECT_EQ(g.point_count[1], 1);
  EXPECT_DOUBLE_EQ(g.y(1, 2), 4.0);
  EXPECT_EQ(Read_GDF_Lines(G, {"N_PLOTS -3"}, message), 1);
  EXPECT_EQ(message, "Number of plots to draw is zero!");
  EXPECT_EQ(g.curve_count, -3);
}

// The point lines follow the N_POINTS line itself, also when a word that is not a number stands
// after the count (here a comment), and the option line before it stays an option line.
TEST(GenericData, PointLinesFollowTheirCountLine) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  Reset_Generic_Store(G);
  const std::vector<std::string> lines = {"N_PLOTS 1", "{/ c", "legend", "N_POINTS 2 ! two points", "1 10", "2 20", "/}"};
  std::string message;
  ASSERT_EQ(Read_GDF_Lines(G, lines, message), 0) << message;
  const auto& g = G.Generic_Graphics.Generic;
  EXPECT_EQ(g.point_count[0], 2);
  EXPECT_DOUBLE_EQ(g.x(1, 1), 1);
  EXPECT_DOUBLE_EQ(g.y(1, 1), 10);
  EXPECT_DOUBLE_EQ(g.x(2, 1), 2);
  EXPECT_DOUBLE_EQ(g.y(2, 1), 20);
  EXPECT_TRUE(g.legend[0]);
}

TEST(GenericData, DamagedFilesAreRefusedWithTheirMessages) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "No lines could be read"},
      {"N_PLOTS two\n", "Error reading the number of Plots!"},
      {"N_PLOTS 1 2\n", "Error reading the number of Plots!"},
      {"N_PLOTS 0\n", "Number of plots to draw is zero!"},
      // A count is the whole number before the point: 1e17 counts one curve.
      {"N_PLOTS 1e17\n", "Plot information incompatible with the number of curves!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS nan\n1 1\n/}\n", "Error reading the maximum points for curves!"},
      {"N_PLOTS 2\n{/ a\nN_POINTS 1\n1 1\n/}\n", "Plot information incompatible with the number of curves!"},
      // The unclosed first block is not counted, but curve 1 is read from it.
      {"N_PLOTS 1\n{/ open\nN_POINTS 1\n1 1\n{/ b\nN_POINTS 1\n1 1\n/}\n", "Error reading the maximum points for curves!"},
      {"N_PLOTS 1\n{/ a\n1 1\n/}\n", "Error reading the maximum points for curves!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 2\n1 1\nx y\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 2000000000\n1 1\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\nPLOT_TYPE piechart\n{/ a\nN_POINTS 1\n1 big label\n/}\n", "Error reading data!"},
  };
  for (const Case& c : cases) {
    Reset_Generic_Store(G);
    std::string message;
    std::vector<std::string> lines;
    std::string text = c.text, line;
    for (char ch : text) {
      if (ch == '\n') lines.push_back(line), line.clear();
      else line += ch;
    }
    EXPECT_EQ(Read_GDF_Lines(G, lines, message), 1) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
    // Whatever stays in the store, a drawing reads inside the arrays.
    EXPECT_LE(G.Generic_Graphics.Generic.drawable_curves(), G.Generic_Graphics.Generic.cols);
  }
}

// A summary of three blocks with one phase and two parameters; block b at temperature 100 b.
std::string summary(int blocks) {
  std::string s;
  for (int b = 1; b <= blocks; ++b) {
    s += "NEW_REFINEMENT  run of a series\n";
    s += "NUMPAR  2\nN_PATT  1\nNPHASE  1\n";
    s += "PARVAL  file" + std::to_string(b) + ".dat  " + std::to_string(100 * b) + "\n";
    s += "GLOBAL_CHI_2  " + std::to_string(1.5 + b) + "\n";
    s += "1 R_Bragg(%): " + std::to_string(5 + b) + " 0.1\n";
    s += "1 Unit_Cell_Volume: " + std::to_string(300 + b) + " 0.0" + std::to_string(b) + "\n";
    s += "1 Weight_Fraction: 100.0 0.0\n";
    s += "1 Cell_a " + std::to_string(4 + 0.01 * b) + " 0.001\n";
    s += "2 Scale " + std::to_string(2 * b) + " 0.5\n";
  }
  return s;
}

TEST(SequentialSummary, NamesAndCurvesOfTheTickedVariables) {
  Session session("seq_read", platform::Script{}
                                  .change_cell(175, 1634, 1, 4, "1")
                                  .change_cell(175, 1634, 3, 4, "1")
                                  .change_cell(175, 1634, 1, 7, "1")
                                  .change_cell(175, 1634, 5, 7, "1")
                                  .push(175, 1)
                                  .change_cell(175, 1633, 1, 2, "1")  // X becomes chi2 alone
                                  .push(175, 1),
                  false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("run.seq", summary(3));
  int status = 1;
  Read_SEQ_File(G, "run.seq", true, status);
  ASSERT_EQ(status, 0);
  const auto& g = G.Generic_Graphics.Generic;
  EXPECT_EQ(g.var_names, (std::vector<std::string>{"Temperature", "Global Chi**2", "R_Bragg(%)", "Unit_Cell_Volume",
                                                   "Weight_Fraction", "Cell_a", "Scale"}));
  EXPECT_EQ(g.title, "run of a series");
  ASSERT_EQ(g.curve_count, 2);
  EXPECT_EQ(g.curve_name[0], "Unit_Cell_Volume");
  EXPECT_EQ(g.curve_name[1], "Scale");
  for (int b = 1; b <= 3; ++b) {
    EXPECT_DOUBLE_EQ(g.x(b, 1), 100.0 * b);
    EXPECT_DOUBLE_EQ(g.x(b, 2), 100.0 * b);
    EXPECT_DOUBLE_EQ(g.y(b, 1), 300.0 + b);
    EXPECT_DOUBLE_EQ(g.e(b, 1), 0.01 * b);
    EXPECT_DOUBLE_EQ(g.y(b, 2), 2.0 * b);
  }
  EXPECT_TRUE(g.errbar[0] && !g.legend[0]);
  EXPECT_TRUE(g.legend[1] && !g.errbar[1]);
  // The dialog again without reading: the X column now holds chi2 alone.
  Read_SEQ_File(G, "run.seq", false, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(g.sel_x, (std::vector<int>{0, 1, 0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(g.x(2, 1), 3.5);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A last block cut short before its parameter lines gives 0 for them; the file is not read past.
TEST(SequentialSummary, ALastBlockCutShortGivesZeros) {
  Session session("seq_cut", platform::Script{}.change_cell(175, 1634, 1, 7, "1").push(175, 1), false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  std::string text = summary(2);
  text.erase(text.rfind("1 Cell_a"));
  write_file("cut.seq", text);
  int status = 1;
  Read_SEQ_File(G, "cut.seq", true, status);
  ASSERT_EQ(status, 0);
  const auto& g = G.Generic_Graphics.Generic;
  ASSERT_EQ(g.curve_count, 1);
  EXPECT_DOUBLE_EQ(g.y(1, 1), 2.0);
  EXPECT_DOUBLE_EQ(g.e(1, 1), 0.5);
  EXPECT_DOUBLE_EQ(g.y(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(g.e(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(g.x(2, 1), 200.0);
}

// A value written in more than 50 characters is read whole: its first 50 would read 1, not 100.
TEST(SequentialSummary, AValueLongerThanAWordIsReadWhole) {
  Session session("seq_long", platform::Script{}.change_cell(175, 1634, 1, 7, "1").push(175, 1), false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  std::string text = summary(1);
  const std::string value = "1." + std::string(49, '0') + "E+02";
  ASSERT_GT(value.size(), 50u);
  text.replace(text.find("2 Scale 2 "), 10, "2 Scale " + value + " ");
  write_file("long.seq", text);
  int status = 1;
  Read_SEQ_File(G, "long.seq", true, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(G.Generic_Graphics.Generic.curve_count, 1);
  EXPECT_DOUBLE_EQ(G.Generic_Graphics.Generic.y(1, 1), 100.0);
}

// The error-bar and marker columns show the stored choices for a polyline only: after a
// histogram the dialog opens with them blank, and an OK as a polyline reads them back blank.
TEST(SequentialSummary, ErrorBarAndMarkerChoicesAreShownForAPolylineOnly) {
  Session session("seq_columns", platform::Script{}
                                     .change_cell(175, 1634, 1, 4, "1")
                                     .change_cell(175, 1634, 3, 4, "1")
                                     .change_cell(175, 1634, 4, 4, "1")
                                     .push(175, 1)
                                     .change(175, 1638, "0")
                                     .change(175, 1639, "1")
                                     .push(175, 1)
                                     .push(175, 1),
                  false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("columns.seq", summary(2));
  const auto& g = G.Generic_Graphics.Generic;
  int status = 1;
  Read_SEQ_File(G, "columns.seq", true, status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(g.errbar[0] && g.marker[0]);
  Read_SEQ_File(G, "columns.seq", false, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(g.plot_type, "histo");
  EXPECT_TRUE(g.errbar[0] && g.marker[0]);  // the choices of the last polyline
  Read_SEQ_File(G, "columns.seq", false, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(g.plot_type, "polyl");
  EXPECT_FALSE(g.errbar[0] || g.marker[0]);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// Moves between cells and fields change no choice: an arrow step down the X column keeps the X
// variable, and the focus leaving "PolyLine" after a histogram was picked leaves the error-bar
// and marker columns disabled.
TEST(SequentialSummary, MovesBetweenCellsAndFieldsChangeNoChoice) {
  Session session("seq_moves", platform::Script{}
                                   .move_cell(175, 1633, 1, 2)
                                   .move_cell(175, 1633, 1, 3)
                                   .change(175, 1639, "1")
                                   .focus(175, 1638, 1635)
                                   .push(175, 1),
                  false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("moves.seq", summary(2));
  int status = 1;
  Read_SEQ_File(G, "moves.seq", true, status);
  ASSERT_EQ(status, 0);
  const auto& g = G.Generic_Graphics.Generic;
  EXPECT_EQ(g.sel_x, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g.plot_type, "histo");
  std::string column3;
  for (const auto& r : platform::Scripted.of("cell"))
    if (r.detail.rfind("175/1634 column 3 ", 0) == 0) column3 = r.detail;
  EXPECT_NE(column3.find("state=0"), std::string::npos) << column3;
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A line is split into at most four words: a phase or parameter line with a fifth word is read
// by its first four. The phase count is checked only where it places parameter lines.
TEST(SequentialSummary, LinesAreReadByTheirFirstFourWordsAtTheirOffsets) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  std::string text = summary(2);
  for (std::size_t at = 0; (at = text.find(" 0.5\n", at)) != std::string::npos; at += 12) text.replace(at, 5, " 0.5 refined\n");
  text.replace(text.find("R_Bragg(%): 6 0.1"), 17, "R_Bragg(%): 6 0.1 (one)");
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\n') lines.push_back(line), line.clear();
    else line += ch;
  }
  std::string message;
  ASSERT_EQ(Read_SEQ_Lines(G, lines, message), 0) << message;
  auto& g = G.Generic_Graphics.Generic;
  EXPECT_EQ(g.var_names.back(), "Scale");
  // Without parameters the phase count places no line: any count is read.
  const std::vector<std::string> no_params{"NEW_REFINEMENT x", "NUMPAR 0", "N_PATT 1", "NPHASE 5000", "PARVAL a 1 0",
                                           "GLOBAL_CHI_2 1", "1 R: 1 0", "1 V: 2 0", "1 W: 3 0"};
  EXPECT_EQ(Read_SEQ_Lines(G, no_params, message), 0) << message;
  EXPECT_EQ(g.var_names.size(), 5u);
  // A negative phase count places the parameter lines before the phase lines, and they are read
  // there when they hold four words.
  const std::vector<std::string> back{"NEW_REFINEMENT run of series", "NUMPAR 1", "N_PATT 1", "NPHASE -2", "PARVAL a 1 0",
                                      "GLOBAL_CHI_2 1", "1 R: 1 0", "1 V: 2 0", "1 W: 3 0"};
  ASSERT_EQ(Read_SEQ_Lines(G, back, message), 0) << message;
  EXPECT_EQ(g.var_names.back(), "run");
  ASSERT_EQ(Read_SEQ_Lines(G, lines, message), 0) << message;
  g.sel_y.assign(g.var_names.size(), 0);
  g.sel_y[2] = 1, g.sel_y.back() = 1;
  Fill_SEQ_Curves(G);
  ASSERT_EQ(g.curve_count, 2);
  for (int b = 1; b <= 2; ++b) {
    EXPECT_DOUBLE_EQ(g.y(b, 1), 5.0 + b);
    EXPECT_DOUBLE_EQ(g.y(b, 2), 2.0 * b);
    EXPECT_DOUBLE_EQ(g.e(b, 2), 0.5);
  }
}

// The names are their words with trailing blanks removed: a quoted name keeps its leading
// blanks, a phase name is cut before its colon, and a word counts its first 50 characters.
TEST(SequentialSummary, NamesKeepTheirLeadingBlanks) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  const std::string long_name = "\"Occ" + std::string(60, ' ') + "x\"";
  const std::vector<std::string> lines{"NEW_REFINEMENT x", "NUMPAR 2", "N_PATT 1", "NPHASE 1", "PARVAL a 1 0",
                                       "GLOBAL_CHI_2 1", "1 \"  R_Bragg(%):\" 1 0", "1 V: 2 0", "1 W: 3 0",
                                       "1 \"  Scale  \" 4 0", "2 " + long_name + " 5 0"};
  std::string message;
  ASSERT_EQ(Read_SEQ_Lines(G, lines, message), 0) << message;
  EXPECT_EQ(G.Generic_Graphics.Generic.var_names,
            (std::vector<std::string>{"Temperature", "Global Chi**2", "  R_Bragg(%)", "V", "W", "  Scale", "Occ"}));
}

// The title and the axis legends typed in the dialog are texts of 132 characters: a longer one
// keeps its first 132, leading blanks included.
TEST(SequentialSummary, TypedTitleAndLegendsKeepTheirFirst132Characters) {
  const std::string title = "  " + std::string(140, 't'), legend_x = std::string(150, 'x'), legend_y = " y";
  Session session("seq_title", platform::Script{}
                                   .change(175, 1635, title)
                                   .change(175, 1636, legend_x)
                                   .change(175, 1637, legend_y)
                                   .push(175, 1),
                  false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("title.seq", summary(1));
  int status = 1;
  Read_SEQ_File(G, "title.seq", true, status);
  ASSERT_EQ(status, 0);
  const auto& g = G.Generic_Graphics.Generic;
  EXPECT_EQ(g.title, title.substr(0, 132));
  EXPECT_EQ(g.legend_x, legend_x.substr(0, 132));
  EXPECT_EQ(g.legend_y, " y");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A summary whose first read was refused has nothing to show again: the dialog is not offered
// over empty lists, the file is read again and refused again.
TEST(SequentialSummary, ShowingAgainARefusedSummaryReadsItAgain) {
  Session session("seq_again", platform::Script{}.box().box(), false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("bad.seq", "NUMPAR 2\n");
  int status = 0;
  Read_SEQ_File(G, "bad.seq", true, status);
  EXPECT_EQ(status, 1);
  status = 0;
  Read_SEQ_File(G, "bad.seq", false, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"No Sequential Blocks was found!", "No Sequential Blocks was found!"}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A summary refused at its phase or parameter lines after a good one leaves a name list of its
// own length over the choices of the good one: showing the dialog again reads the file again.
TEST(SequentialSummary, ShowingAgainASummaryRefusedAtItsLinesReadsItAgain) {
  Session session("seq_again_lines", platform::Script{}.push(175, 1).box().box(), false);
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  write_file("good.seq", summary(1));
  std::string longer = summary(1);
  longer.replace(longer.find("NUMPAR  2"), 9, "NUMPAR  9");
  write_file("longer.seq", longer);
  int status = 1;
  Read_SEQ_File(G, "good.seq", true, status);
  ASSERT_EQ(status, 0);
  Read_SEQ_File(G, "longer.seq", true, status);
  EXPECT_EQ(status, 1);
  status = 0;
  Read_SEQ_File(G, "longer.seq", false, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(session.errors(),
            (std::vector<std::string>{"Error reading the Plot Parameters!", "Error reading the Plot Parameters!"}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(SequentialSummary, DamagedSummariesAreRefused) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  struct Case {
    std::string text, message;
  };
  std::string no_phase = summary(1);
  no_phase.replace(no_phase.find("NPHASE  1"), 9, "NPHASE");
  std::string short_params = summary(1);
  short_params.replace(short_params.find("2 Scale 2 0.5"), 13, "2 Scale");
  const Case cases[] = {
      {"NUMPAR 2\n", "No Sequential Blocks was found!"},
      {"NEW_REFINEMENT x\nN_PATT 1\nNPHASE 1\n", "Error reading the number of Parameters!"},
      {"NEW_REFINEMENT x\nNUMPAR 1\nNPHASE 1\n", "Error reading the number of Patterns!"},
      {no_phase, "Error reading the number of Phases!"},
      {"NEW_REFINEMENT x\nNUMPAR 0\nN_PATT 1\nNPHASE 1\nPARVAL a 1\nGLOBAL_CHI_2 1\n1 R: 1\n",
       "Error reading the Phase Parameters!"},
      {short_params, "Error reading the Plot Parameters!"},
      // More parameters than lines: the phase lines are checked first.
      {"NEW_REFINEMENT x\nNUMPAR 100000\nN_PATT 1\nNPHASE 1\nPARVAL a 1\nGLOBAL_CHI_2 1\n1 R: 1\n",
       "Error reading the Phase Parameters!"},
      {"NEW_REFINEMENT x\nNUMPAR 100000\nN_PATT 1\nNPHASE 1\nPARVAL a 1\nGLOBAL_CHI_2 1\n1 R: 1 0\n1 V: 2 0\n1 W: 3 0\n",
       "Error reading the Plot Parameters!"},
      {"NEW_REFINEMENT x\nNUMPAR -1\nN_PATT 1\nNPHASE 1\nPARVAL a 1\nGLOBAL_CHI_2 1\n1 R: 1 0\n1 V: 2 0\n1 W: 3 0\n",
       "Error reading the Plot Parameters!"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    std::string line;
    for (char ch : c.text) {
      if (ch == '\n') lines.push_back(line), line.clear();
      else line += ch;
    }
    std::string message;
    EXPECT_EQ(Read_SEQ_Lines(G, lines, message), 1) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}

TEST(GenericMode, OpensTheBannerReadsAFileAndLeavesByExit) {
  write_file(scratch_folders::removed_after(std::filesystem::temp_directory_path() / "graviel2006_gdf_mode.gdf"), Two_Curves);
  Session session("generic_mode", platform::Script{}
                                      .event(platform::Event{platform::Event_Resize, 0, 1})
                                      .event(platform::Event{platform::Event_Menu, 40198, 1})  // reload = open
                                      .file((std::filesystem::temp_directory_path() / "graviel2006_gdf_mode.gdf").string())
                                      .event(platform::Event{platform::Event_Menu, 40200, 1})
                                      .file("notes.dat")
                                      .box()
                                      .event(platform::Event{platform::Event_Menu, 40203, 1})
                                      .event(platform::Event{platform::Event_Menu, 40205, 1}));
  Graviel2006_Job& G = session.G;
  Generic_Graphics_Main(G);
  std::filesystem::remove(std::filesystem::temp_directory_path() / "graviel2006_gdf_mode.gdf");
  EXPECT_EQ(G.Generic_Graphics.Generic_Window, 0);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Incompatible format for Graphics representation!"}));
  EXPECT_EQ(G.Generic_Graphics.Generic.curve_count, 0);  // Close reset the store
  bool banner = false, curve = false;
  for (const auto& r : platform::Scripted.of("draw")) {
    banner = banner || r.detail.find("Generic Graphics Mode") != std::string::npos;
    curve = curve || r.detail.find("line") != std::string::npos;
  }
  EXPECT_TRUE(banner);
  EXPECT_TRUE(curve);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The banner's texts are in the fixed-pitch family; after them the text font is the kit's
// default again, so a text drawn later without a font of its own is not in the banner's.
TEST(GenericMode, TheBannerLeavesTheKitsDefaultFont) {
  Session session("generic_banner_font");
  Graviel2006_Job& G = session.G;
  int win = 0;
  pull_kit::WindowOpenChild(win, pull_kit::Child_Window{"Generic", -1, -1, 800, 600});
  Draw_Generic_Banner(G);
  pull_kit::IGrCharOut(0.5, 0.9, "after");
  std::vector<int> families;
  for (const platform::Primitive& p : platform::window(win)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) families.push_back(p.font_family);
  EXPECT_EQ(families, (std::vector<int>{101, 101, 101, 0}));
}

// A name beyond 255 characters is stored whole, so that Reload reads the file opened again.
TEST(GenericMode, ReloadReadsAFileOfALongNameAgain) {
  const auto base = std::filesystem::temp_directory_path() / ("graviel2006_generic_long_" + std::to_string(::getpid()));
  const auto file = base / std::string(120, 'l') / std::string(120, 'm') / (std::string(40, 'n') + ".gdf");
  ASSERT_GT(file.string().size(), 255u);
  Session session("generic_long", platform::Script{}.file(file.string()));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(file.parent_path());
  write_file(file, Two_Curves);
  int status = 1;
  Generic_Graphics_Menu(G, 40200, status);
  ASSERT_EQ(status, 0);
  G.Generic_Graphics.Generic.curve_count = 0;
  Generic_Graphics_Menu(G, 40198, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_EQ(G.Generic_Graphics.Generic.curve_count, 2);
  std::filesystem::remove_all(base / std::string(120, 'l'));
}

// The reader is chosen by the last dot of the whole name, a folder's dot included.
TEST(GenericMode, OpenTakesTheExtensionFromTheLastDotOfTheName) {
  const auto base = std::filesystem::temp_directory_path() / ("graviel2006_generic_ext_" + std::to_string(::getpid()));
  Session session("generic_ext", platform::Script{}
                                     .event(platform::Event{platform::Event_Menu, 40200, 1})
                                     .file((base / "set.gdf" / "curves").string())
                                     .event(platform::Event{platform::Event_Menu, 40205, 1}));
  Graviel2006_Job& G = session.G;
  ASSERT_EQ(session.dir, base);
  std::filesystem::create_directories(base / "set.gdf");
  write_file(base / "set.gdf" / "curves", Two_Curves);
  Generic_Graphics_Main(G);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_EQ(G.Generic_Graphics.Generic.curve_count, 2);
}

TEST(GenericMode, ExportInADottedFolderTakesTheFormatAsExtension) {
  const auto base = std::filesystem::temp_directory_path() / ("graviel2006_generic_export_" + std::to_string(::getpid()));
  Session session("generic_export", platform::Script{}
                                        .event(platform::Event{platform::Event_Menu, 40195, 1})
                                        .file((base / "run.2" / "plot").string())
                                        .event(platform::Event{platform::Event_Menu, 40205, 1}));
  Graviel2006_Job& G = session.G;
  ASSERT_EQ(session.dir, base);
  std::filesystem::create_directories(base / "run.2");
  Generic_Graphics_Main(G);
  EXPECT_EQ(read_file(base / "run.2" / "plot.ps").substr(0, 4), "%!PS");
  EXPECT_FALSE(std::filesystem::exists(base / "run.ps"));  // what the folder's dot would give
}

// The export name loses its trailing blanks only: a leading blank is part of the file's name.
TEST(GenericMode, AnExportNameKeepsItsLeadingBlanks) {
  Session session("generic_export_blanks", platform::Script{}
                                               .event(platform::Event{platform::Event_Menu, 40195, 1})
                                               .file(" plot  ")
                                               .event(platform::Event{platform::Event_Menu, 40205, 1}));
  Graviel2006_Job& G = session.G;
  Generic_Graphics_Main(G);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_EQ(read_file(" plot.ps").substr(0, 4), "%!PS");
  EXPECT_FALSE(std::filesystem::exists("plot.ps"));
}

// An export the hardcopy could not write (its folder does not exist) says so, naming the file:
// the plot is not taken as saved.
TEST(GenericMode, AnExportNotWrittenIsReported) {
  Session session("generic_export_unwritten", platform::Script{}
                                                  .event(platform::Event{platform::Event_Menu, 40195, 1})
                                                  .file("missing/plot")
                                                  .box()
                                                  .event(platform::Event{platform::Event_Menu, 40205, 1}));
  Graviel2006_Job& G = session.G;
  Generic_Graphics_Main(G);
  EXPECT_FALSE(std::filesystem::exists("missing"));
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_EQ(session.errors()[0].rfind(" => Error writing file: missing/plot.ps", 0), 0u) << session.errors()[0];
}

// An export named onto the data file of a profile open is refused: the box names it and the
// data file keeps its content.
TEST(GenericMode, ExportOntoAnOpenDataFileIsRefused) {
  Session session("generic_export_input", platform::Script{}
                                              .event(platform::Event{platform::Event_Menu, 40195, 1})
                                              .file("scan.ps")
                                              .box()
                                              .event(platform::Event{platform::Event_Menu, 40205, 1}));
  Graviel2006_Job& G = session.G;
  write_file("scan.ps", "data\n");
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.Profiles[0].display.file_name = "scan.ps";
  Generic_Graphics_Main(G);
  EXPECT_EQ(read_file("scan.ps"), "data\n");
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_NE(session.errors()[0].find("Error writing file: scan.ps"), std::string::npos) << session.errors()[0];
}

TEST(GenericMode, PreferencesOpenOverTheWindowAndDrawingComesBack) {
  Session session("generic_prefs", platform::Script{}
                                       .event(platform::Event{platform::Event_Menu, 40206, 1})
                                       .push(115, 2)
                                       .event(platform::Event{platform::Event_Menu, 40203, 1})
                                       .event(platform::Event{platform::Event_Menu, 40205, 1}));
  Graviel2006_Job& G = session.G;
  Generic_Graphics_Main(G);
  const auto shows = platform::Scripted.of("dialog-show");
  ASSERT_FALSE(shows.empty());
  const std::string& show = shows.back().detail;
  ASSERT_EQ(show.rfind("115 Preferences semi-modeless owner ", 0), 0u) << show;
  const std::string owner = show.substr(show.rfind(' ') + 1);
  EXPECT_NE(owner, "0");  // the generic window
  // Close after the dialog draws the banner into that window again.
  int banners = 0;
  for (const auto& r : platform::Scripted.of("draw"))
    banners += r.detail.rfind(owner + " ", 0) == 0 && r.detail.find("Generic Graphics Mode") != std::string::npos;
  EXPECT_EQ(banners, 2);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// Close gives the window its start settings back: the banner goes into the generic window over
// its whole area, even when another window had become the target and the area was narrowed.
TEST(GenericMode, CloseGivesTheWindowItsStartSettingsBack) {
  Session session("generic_close_settings");
  Graviel2006_Job& G = session.G;
  pull_kit::WindowOpenChild(G.Generic_Graphics.Generic_Window, pull_kit::Child_Window{"Generic", -1, -1, 800, 600});
  const int generic = G.Generic_Graphics.Generic_Window;
  pull_kit::IGrArea(0.5, 0.5, 1, 1);
  int other = 0;
  pull_kit::WindowOpenChild(other, pull_kit::Child_Window{"Other", -1, -1, 400, 300});
  int status = 1;
  Generic_Graphics_Menu(G, 40203, status);
  EXPECT_EQ(status, 0);
  auto banner_in = [](int win) {
    for (const platform::Primitive& p : platform::window(win)->drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Text && p.text == "Generic Graphics Mode") return true;
    return false;
  };
  EXPECT_TRUE(banner_in(generic));
  EXPECT_FALSE(banner_in(other));
  const platform::Drawing& d = platform::window(generic)->drawing;
  EXPECT_EQ(d.area_low.x, 0.0);
  EXPECT_EQ(d.area_low.y, 0.0);
  EXPECT_EQ(d.area_high.x, 1.0);
  EXPECT_EQ(d.area_high.y, 1.0);
}

// A fresh store of n curves of three points: x = 1, 2, 3 and y = factor x i x j.
Generic_Plot_Store& three_point_curves(Graviel2006_Job& G, int n, double factor) {
  Reset_Generic_Store(G);
  auto& g = G.Generic_Graphics.Generic;
  g.curve_count = n;
  g.allocate(3, n);
  for (int j = 1; j <= n; ++j) {
    g.point_count[static_cast<std::size_t>(j - 1)] = 3;
    for (int i = 1; i <= 3; ++i) g.X[g.index(i, j)] = i, g.Y[g.index(i, j)] = factor * i * j;
  }
  return g;
}

// The mode's background is white, palette entry 0: an opaque title stands on a white box after
// Close and after the preferences, whatever another window set the entry to before.
TEST(GenericMode, CloseAndPreferencesSetTheWhiteBackground) {
  Session session("generic_white", platform::Script{}.push(115, 2));
  Graviel2006_Job& G = session.G;
  pull_kit::WindowOpenChild(G.Generic_Graphics.Generic_Window, pull_kit::Child_Window{"Generic", -1, -1, 800, 600});
  const int generic = G.Generic_Graphics.Generic_Window;
  auto title_box = [&] {
    auto& g = three_point_curves(G, 1, 1.0);
    g.title = "Opaque";
    auto& dp = G.Preferences.DisplayPreferences;
    dp.TitlePos = 3, dp.TitleStyle = 5;  // the style choice of an opaque text
    Draw_XY_Plot(G);
    for (const platform::Primitive& p : platform::window(generic)->drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Text && p.text == "Opaque") return p.text_background;
    return -2;
  };
  const int white = platform::rgb(255, 255, 255);
  for (int command : {40203, 40206}) {
    pull_kit::IGrPaletteRGB(0, 100, 162, 80);
    int status = 1;
    Generic_Graphics_Menu(G, command, status);
    EXPECT_EQ(title_box(), white) << command;
  }
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(GenericPlot, CurvesTakeTheLineStyleWidthAndMarkerOfTheirRow) {
  Session session("generic_styles");
  Graviel2006_Job& G = session.G;
  auto& g = three_point_curves(G, 13, 1.0);
  const int a = platform::rgb(1, 2, 3), b = platform::rgb(4, 5, 6), c = platform::rgb(7, 8, 9), d = platform::rgb(9, 9, 1);
  G.Preferences.DisplayPreferences.ProfileStyles[0] = {a, 2, 3, a, 1, 5};   // dashed, pitch 3, no marker
  G.Preferences.DisplayPreferences.ProfileStyles[1] = {b, -1, 1, c, 2, 5};  // "-None-" line, circles
  G.Preferences.DisplayPreferences.ProfileStyles[2] = {d, 1, 2, d, 1, 5};   // dotted, pitch 2, marker kind "-none-"
  g.marker[1] = g.marker[2] = true;
  g.legend[0] = true;
  Draw_XY_Plot(G);
  int dashed = 0, row2_lines = 0, circles = 0, dotted = 0, other = 0, row3_marks = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
    if (pr.kind == platform::Primitive_Kind::Line) {
      if (pr.colour == a && pr.line_style == platform::Line_Dashed && pr.line_width == 3) ++dashed;
      else if (pr.colour == b) ++row2_lines;
      else if (pr.colour == d && pr.line_style == platform::Line_Dotted && pr.line_width == 2) ++dotted;
      else if (pr.line_style != platform::Line_Solid || pr.line_width != 1) ++other;
    }
    circles += pr.kind == platform::Primitive_Kind::Circle && pr.colour == c;
    row3_marks += (pr.kind == platform::Primitive_Kind::Circle || pr.kind == platform::Primitive_Kind::Rectangle) && pr.colour == d;
  }
  EXPECT_EQ(dashed, 2 + 2 + 2);  // curves 1 and 13 (row 1 again) and their legend samples
  EXPECT_EQ(row2_lines, 0);      // row 2 draws no line, nor a sample in the legend ...
  EXPECT_EQ(circles, 3);         // ... but its circles in the marker colour
  EXPECT_EQ(dotted, 2 + 1);      // curve 3 and its legend sample
  EXPECT_EQ(row3_marks, 0);      // the marker flag with the kind "-none-" draws no marker
  EXPECT_EQ(other, 0);           // frame, scales and ticks stay plain

  // A row's line width beyond the dialog's 1 to 5 is drawn as it stands, on the curve, its error
  // bars and its legend sample.
  G.Preferences.DisplayPreferences.ProfileStyles[0] = {a, 0, 8, a, 1, 5};
  g.errbar[0] = true;
  Draw_XY_Plot(G);
  int wide = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    wide += pr.kind == platform::Primitive_Kind::Line && pr.colour == a && pr.line_width == 8;
  EXPECT_EQ(wide, 2 + 3 + 2 + 2);  // curve 1's two segments and three bars, curve 13, two legend samples
}

// The title stands by the title position (none, left, centre, right); the frame is black and
// of width 2.
TEST(GenericPlot, TitleByItsPositionAndAFrameOfWidthTwo) {
  Session session("generic_title");
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  auto& g = G.Generic_Graphics.Generic;
  g.title = "Cell volume";
  g.curve_count = 1;
  g.allocate(3, 1);
  g.point_count[0] = 3;
  for (int i = 1; i <= 3; ++i) g.X[g.index(i, 1)] = i, g.Y[g.index(i, 1)] = 2 * i;
  std::vector<double> at;
  for (int pos = 1; pos <= 4; ++pos) {
    G.Preferences.DisplayPreferences.TitlePos = pos;
    Draw_XY_Plot(G);
    int titles = 0, frames = 0;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == "Cell volume") ++titles, at.push_back(pr.points[0].x);
      frames += pr.kind == platform::Primitive_Kind::Rectangle && !pr.filled && pr.colour == 0 && pr.line_width == 2;
    }
    EXPECT_EQ(titles, pos == 1 ? 0 : 1) << pos;
    EXPECT_EQ(frames, 1) << pos;
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
}

// The title, the axis legends and the curve names lose their trailing blanks only: a leading
// blank typed into the dialog stays part of the text drawn.
TEST(GenericPlot, TextsKeepTheirLeadingBlanks) {
  Session session("generic_blanks");
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  auto& g = G.Generic_Graphics.Generic;
  g.title = "  Cell volume  ", g.legend_x = " T (K) ", g.legend_y = " V ";
  g.curve_count = 1;
  g.allocate(3, 1);
  g.point_count[0] = 3;
  g.curve_name[0] = " first ";
  g.legend[0] = true;
  for (int i = 1; i <= 3; ++i) g.X[g.index(i, 1)] = i, g.Y[g.index(i, 1)] = 2 * i;
  G.Preferences.DisplayPreferences.TitlePos = 3;
  Draw_XY_Plot(G);
  std::vector<std::string> texts;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text) texts.push_back(pr.text);
  for (const char* t : {"  Cell volume", " T (K)", " V", " first"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

// The axis legends stand by their position codes: none draws none, the x legend left, centred
// or right under the frame; the y legend none or beside the frame.
TEST(GenericPlot, AxisLegendsByTheirPositions) {
  Session session("generic_legend_pos");
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  auto& g = G.Generic_Graphics.Generic;
  g.legend_x = "Temperature", g.legend_y = "V";
  g.curve_count = 1;
  g.allocate(3, 1);
  g.point_count[0] = 3;
  for (int i = 1; i <= 3; ++i) g.X[g.index(i, 1)] = i, g.Y[g.index(i, 1)] = 2 * i;
  auto& dp = G.Preferences.DisplayPreferences;
  const auto texts = [&](const std::string& t) {
    std::vector<platform::Primitive> found;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == t) found.push_back(pr);
    return found;
  };
  std::vector<double> at;
  for (int pos = 1; pos <= 4; ++pos) {
    dp.LabelXPos = pos, dp.LabelYPos = pos == 1 ? 1 : 7;
    Draw_XY_Plot(G);
    const auto x = texts("Temperature");
    EXPECT_EQ(x.size(), pos == 1 ? 0u : 1u) << pos;
    EXPECT_EQ(texts("V").empty(), pos == 1) << pos;
    if (!x.empty()) at.push_back(x[0].points[0].x);
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
}

// Axis limits given to the XY plot and a radius limit given to the polar plot replace the ones
// computed from the curves.
TEST(GenericPlot, GivenLimitsReplaceTheComputedOnes) {
  Session session("generic_limits");
  Graviel2006_Job& G = session.G;
  three_point_curves(G, 1, 1.0);  // (1, 1), (2, 2), (3, 3)
  const int a = platform::rgb(1, 2, 3);
  G.Preferences.DisplayPreferences.ProfileStyles[0] = {a, 0, 1, a, 2, 5};
  // The right end of the curve's line on the page.
  const auto line_end = [&] {
    double x = -1e300;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Line && pr.colour == a)
        for (const auto& q : pr.points) x = std::max(x, q.x);
    return x;
  };
  Draw_XY_Plot(G);
  const double computed = line_end();  // x = 3 at the right edge of the frame
  double left = 1e300;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line && pr.colour == a)
      for (const auto& q : pr.points) left = std::min(left, q.x);
  Draw_XY_Plot(G, Generic_Axis_Limits{1.0, 5.0, 1.0, 5.0});
  EXPECT_NEAR(line_end(), 0.5 * (left + computed), 1e-6);  // x = 3 now halfway across

  // The markers of the polar plot: their farthest distance from the centre halves when the
  // radius limit doubles.
  const auto reach = [&] {
    std::vector<platform::Point> marks;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind != platform::Primitive_Kind::Line && pr.kind != platform::Primitive_Kind::Text && pr.colour == a &&
          !pr.points.empty())
        marks.push_back(pr.points[0]);
    return marks;
  };
  Draw_Polar_Plot(G);
  const auto own = reach();
  Draw_Polar_Plot(G, 6.0);
  const auto wide = reach();
  ASSERT_EQ(own.size(), wide.size());
  ASSERT_FALSE(own.empty());
  // The centre: the mark at radius 1 and angle 1 moves towards it by the same factor.
  const double cx = 2 * wide[0].x - own[0].x, cy = 2 * wide[0].y - own[0].y;
  for (std::size_t k = 1; k < own.size(); ++k) {
    EXPECT_NEAR(wide[k].x - cx, 0.5 * (own[k].x - cx), 1e-6) << k;
    EXPECT_NEAR(wide[k].y - cy, 0.5 * (own[k].y - cy), 1e-6) << k;
  }
}

// The legend box right of the frame, x 0.85 to 0.95 and y 0.5 to 0.85 of the target; polar curves
// draw markers of their row's kind ("-none-": none); the pie's key without a box of its own.
TEST(GenericPlot, LegendBoxPolarMarkersAndThePieKey) {
  Session session("generic_legend");
  Graviel2006_Job& G = session.G;
  auto& g = three_point_curves(G, 2, 30.0);
  g.curve_name[0] = "first", g.curve_name[1] = "second";
  g.legend[1] = true;
  const int a = platform::rgb(1, 2, 3), c = platform::rgb(7, 8, 9);
  G.Preferences.DisplayPreferences.ProfileStyles[0] = {a, 0, 1, a, 1, 5};  // marker kind "-none-"
  G.Preferences.DisplayPreferences.ProfileStyles[1] = {c, 0, 1, c, 2, 5};  // circles

  Draw_XY_Plot(G);
  std::optional<platform::Primitive> frame, box;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
    if (pr.kind != platform::Primitive_Kind::Rectangle || pr.filled || pr.colour != 0) continue;
    if (pr.line_width == 2) frame = pr;
    else if (pr.line_width == 1) box = pr;
  }
  ASSERT_TRUE(frame && box);
  // The frame is x and y 0.15 to 0.85: the target's units from it.
  const auto px = [&](double v) { return frame->points[0].x + (v - 0.15) * (frame->points[1].x - frame->points[0].x) / 0.7; };
  const auto py = [&](double v) { return frame->points[0].y + (v - 0.15) * (frame->points[1].y - frame->points[0].y) / 0.7; };
  EXPECT_NEAR(box->points[0].x, px(0.85), 1e-6);
  EXPECT_NEAR(box->points[1].x, px(0.95), 1e-6);
  EXPECT_NEAR(std::min(box->points[0].y, box->points[1].y), std::min(py(0.5), py(0.85)), 1e-6);
  EXPECT_NEAR(std::max(box->points[0].y, box->points[1].y), std::max(py(0.5), py(0.85)), 1e-6);

  Draw_Polar_Plot(G);
  int marks_a = 0, marks_c = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
    if (pr.kind == platform::Primitive_Kind::Line || pr.kind == platform::Primitive_Kind::Text) continue;
    marks_a += pr.colour == a, marks_c += pr.colour == c;
  }
  EXPECT_EQ(marks_a, 0);
  EXPECT_GT(marks_c, 0);

  g.plot_type = "piech";
  g.title = "Phases";
  Draw_Pie_Chart(G);
  int names = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text && (pr.text == "first" || pr.text == "second")) {
      ++names;
      // Not in a box of its own right of the pie (the kit's key takes the whole target).
      EXPECT_FALSE(pr.points[0].x > px(0.85) && pr.points[0].x < px(0.95)) << pr.text << " " << pr.points[0].x;
    }
  EXPECT_EQ(names, 2);
}

// The pie draws its title also when the store holds no curve it can draw (a file refused
// after its curve count was read); a pie of more segments than the 40 curve names keys the 40.
TEST(GenericPlot, APieWithoutCurvesKeepsItsTitleAndKeysAtMost40Names) {
  Session session("generic_pie_title");
  Graviel2006_Job& G = session.G;
  Reset_Generic_Store(G);
  auto& g = G.Generic_Graphics.Generic;
  g.plot_type = "piech";
  g.title = "Phases";
  g.curve_count = 2;  // the arrays were never made
  const auto texts = [] {
    std::vector<std::string> out;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text) out.push_back(pr.text);
    return out;
  };
  Draw_Pie_Chart(G);
  const auto first = texts();
  EXPECT_EQ(std::count(first.begin(), first.end(), "Phases"), 1);

  g.curve_count = 1;
  g.allocate(45, 1);
  g.point_count[0] = 45;
  for (int i = 1; i <= 45; ++i) g.Y[g.index(i, 1)] = i;
  for (int i = 1; i <= Max_Generic_Curves; ++i) g.curve_name[static_cast<std::size_t>(i - 1)] = "seg" + std::to_string(i);
  g.legend[0] = true;
  Draw_Pie_Chart(G);
  const auto t = texts();
  EXPECT_EQ(std::count(t.begin(), t.end(), "Phases"), 1);
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& x) { return x.rfind("seg", 0) == 0; }), 40);
}

}  // namespace
}  // namespace graviel2006::testing
