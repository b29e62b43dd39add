// Loading free-format XY files into the pattern store.
#include <cmath>

#include "graviel_fixture.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// Loads path as format 1 through the loader.
bool load(graviel::Graviel_Job& G, const fs::path& path, int format = 1) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

TEST(GravielXY, TwoAndThreeColumnFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("xy");
  // Comments, a repeated X (dropped) and a trailing blank line.
  graviel_test::write_file(dir / "a.xy", "! comment\n# another\nrem third\n\n10.0 100\n10.0 999\n10.5\t144\n11.0 0.0\n\n");
  ASSERT_TRUE(load(G, dir / "a.xy"));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 100.0);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 10.5);  // tab-separated columns read as blank-separated
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 144.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), 10.0);  // computed sigma sqrt|Y|
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), 12.0);
  EXPECT_EQ(G.Graviel_Params.sigY(3, 1), 1.0);  // at or below the floor
  EXPECT_EQ(G.Graviel_Params.TV_format(1), 10);
  EXPECT_EQ(G.Graviel_Params.raw_sigma(1), 0);
  EXPECT_EQ(G.Graviel_Params.sigma(1), 1);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "a.xy");
  EXPECT_EQ(G.Graviel_Params.data_file(1).format, 1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "2 Theta (deg.)");
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), G.Settings.alpha1);  // the file gives none

  // With sigmas: the file's values, 0 and 1.0E-6 replaced by 1.
  graviel_test::write_file(dir / "b.dat", "20.0 50.0 3.5\n20.1 60.0 0.0\n20.2 70.0 1.0E-6\n");
  ASSERT_TRUE(load(G, dir / "b.dat"));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 3);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 3.5);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.sigY(3, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.raw_sigma(2), 1);
  // Pattern 1 is untouched.
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 100.0);

  // The same three columns as format 16: the third column against the first.
  ASSERT_TRUE(load(G, dir / "b.dat", 16));
  EXPECT_EQ(G.Graviel_Params.Y(1, 3), 3.5);
  EXPECT_EQ(G.Graviel_Params.Y(2, 3), 0.0);
}

TEST(GravielXY, YOnlyAndMultiColumnFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(3741, {}, 2));  // the columns to draw: Cancel
  const auto dir = graviel_test::scratch("xy_multi");
  std::string y_only;
  for (int i = 1; i <= 100; ++i) y_only += std::to_string(i * 2) + "\n";
  graviel_test::write_file(dir / "y.dat", y_only);
  ASSERT_TRUE(load(G, dir / "y.dat"));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 100);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.X(100, 1), 100.0);
  EXPECT_EQ(G.Graviel_Params.Y(100, 1), 200.0);
  // Five columns loaded after one pattern: slots 1 to 4, all with the X of column 1.
  graviel_test::write_file(dir / "m.dat", "1 10 20 30 40\n2 11 21 31 41\n3 12 22 32 42\n");
  ASSERT_TRUE(load(G, dir / "m.dat"));
  EXPECT_EQ(G.Plot_State.Npat, 4);
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(k), 3);
    EXPECT_EQ(G.Graviel_Params.X(3, k), 3.0);
    EXPECT_EQ(G.Graviel_Params.Y(2, k), 11.0 + 10.0 * (k - 1));
  }
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "column  2");
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "column  5");
}

// The loader itself asks which columns of a multicolumn file are drawn, whatever command asked
// for the load; a run driven by a command file is not asked.
TEST(GravielXY, MultiColumnLoadAsksTheColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const int Select_Files = 3741;  // the pattern-selection dialog
  graviel_test::start(G, platform::Script().dialog(Select_Files, {{101, "0"}, {103, "1"}, {105, "0"}}, 1));
  const auto dir = graviel_test::scratch("xy_multi_ask");
  graviel_test::write_file(dir / "m.dat", "1 10 20 30\n2 11 21 31\n");
  ASSERT_TRUE(load(G, dir / "m.dat"));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(1));
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(2));
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  graviel_test::start(G, platform::Script());
  G.Plot_State.run_graviel_by_command_file = true;
  ASSERT_TRUE(load(G, dir / "m.dat"));
  G.Plot_State.run_graviel_by_command_file = false;
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 3);
}

TEST(GravielXY, XYDataAndTitledLayouts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("xy_layouts");
  graviel_test::write_file(dir / "t.xy", "XYDATA\nMy title\nh1\nh2\nh3\nh4\n! c1\n! c2\n5.0 1.0\n6.0 2.0\n");
  ASSERT_TRUE(load(G, dir / "t.xy"));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "My title");
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 5.0);
  graviel_test::write_file(dir / "d.xy", "A title line\n----------\n7.0 3.0\n8.0 4.0\n9.0 5.0\n");
  ASSERT_TRUE(load(G, dir / "d.xy"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 3);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 7.0);
  // The title is the pattern title's 256 characters of the line.
  const std::string long_title(256, 'T');
  graviel_test::write_file(dir / "l.xy", "XYDATA\n" + long_title + "cut off\nh1\nh2\nh3\nh4\n5.0 1.0\n6.0 2.0\n");
  ASSERT_TRUE(load(G, dir / "l.xy"));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, long_title);
}

TEST(GravielXY, ChiIgorAndGeneralLayouts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box());
  const auto dir = graviel_test::scratch("xy_more");
  // .chi: three header lines, the count on line 4, then that many pairs (more lines are ignored).
  graviel_test::write_file(dir / "a.chi", "title\nh2\nh3\n3\n1.0 10\n2.0 20\n3.0 30\n4.0 40\n");
  ASSERT_TRUE(load(G, dir / "a.chi"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 30.0);
  // IGOR text of an .int file: pairs up to END, repeated X dropped.
  graviel_test::write_file(dir / "b.int", "IGOR\nWAVES x y\nBEGIN\n5 1\n5 9\n6 2\nEND\nX junk\n");
  ASSERT_TRUE(load(G, dir / "b.int"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  EXPECT_EQ(G.Graviel_Params.Y(2, 2), 2.0);
  // GENERAL header of an .int file: data from line 3.
  graviel_test::write_file(dir / "c.int", "GENERAL\nsecond\n7 3\n8 4\n");
  ASSERT_TRUE(load(G, dir / "c.int"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(3), 2);
  EXPECT_EQ(G.Graviel_Params.X(1, 3), 7.0);
  // A .chi file whose points repeat an X is refused.
  graviel_test::write_file(dir / "d.chi", "t\nh\nh\n2\n1.0 1\n1.0 2\n");
  EXPECT_FALSE(load(G, dir / "d.chi"));
  EXPECT_EQ(graviel_test::box_texts().at(0), "!! Continuous points have same X =      1.00000 values !!");
  // An X too wide for its twelve columns is written as asterisks.
  graviel_test::write_file(dir / "e.chi", "t\nh\nh\n2\n1234567.0 1\n1234567.0 2\n");
  EXPECT_FALSE(load(G, dir / "e.chi"));
  EXPECT_EQ(graviel_test::box_texts().at(1), "!! Continuous points have same X = ************ values !!");
  EXPECT_EQ(G.Plot_State.Npat, 3);
}

TEST(GravielXY, ChiCountIsTheFirstNumberOfItsLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("xy_chi_count");
  // Line 4 is read in free format: the count is its first number, words after it are passed over.
  graviel_test::write_file(dir / "w.chi", "title\nh2\nh3\n  2  points\n1.0 10\n2.0 20\n");
  ASSERT_TRUE(load(G, dir / "w.chi"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 20.0);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  // A negative count reads as a count: no pairs are read and no read error is shown.
  graviel_test::write_file(dir / "n.chi", "title\nh2\nh3\n-3\n1.0 10\n");
  EXPECT_TRUE(load(G, dir / "n.chi"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 0);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
}

TEST(GravielXY, ChiPairsAreReadInFreeFormat) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("xy_chi_pairs");
  // A blank line among the pairs is passed over, a Y on the line after its X completes the pair,
  // and items after a pair are passed over.
  graviel_test::write_file(dir / "f.chi", "title\nh2\nh3\n3\n1.0 10\n\n2.0\n20\n3.0 30 99\n");
  ASSERT_TRUE(load(G, dir / "f.chi"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 2.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 20.0);
  EXPECT_EQ(G.Graviel_Params.X(3, 1), 3.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 30.0);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
}

TEST(GravielXY, EachPatternKeepsItsSigmasWhenAskedFor) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Data_Import.keep_sigmas = true;
  allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
  const auto dir = graviel_test::scratch("xy_sig");
  graviel_test::write_file(dir / "a.xy", "1 1 0.5\n2 2 0.6\n");
  graviel_test::write_file(dir / "b.xy", "1 1 7.5\n2 2 8.5\n");
  ASSERT_TRUE(load(G, dir / "a.xy"));
  ASSERT_TRUE(load(G, dir / "b.xy"));
  EXPECT_EQ(G.Graviel_Params.sigY(1, 2), 7.5);  // pattern 2's own column
  EXPECT_EQ(G.Graviel_Params.sigY(2, 2), 8.5);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 0.5);  // column 1 holds pattern 1's again
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 0.6);
  G.Data_Import.keep_sigmas = false;
}

TEST(GravielXY, BadFilesAreRefusedAndTheLoadedPatternsStay) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xy_bad");
  graviel_test::write_file(dir / "good.xy", "10 1\n11 2\n");
  struct Case {
    const char* name;
    std::string text;
    const char* title;    // box title expected
    const char* message;  // box text expected
    int format = 1;
  };
  const Case cases[] = {
      {"nonnum.xy", "10 1\n11 abc\n", "Graviel message: ERROR in file ", "Error reading X and Y data\n(line 2)"},
      // A title line that is no comment is the first data line, and it is no number.
      {"titled.xy", "Corundum standard\n10 1\n11 2\n", "Graviel message: ERROR in file ", "Error reading X and Y data\n(line 1)"},
      {"sig.xy", "10 1 1\n11 x 2\n", "Graviel message: ERROR in file ", "Error reading X, Y and sigmas data\n(line 2)"},
      {"empty.xy", "! only\n# comments\n\nREM here\n", "Graviel message:", " file contains no data !!"},
      {"tof.xy", "1500 1\n1510 2\n", "Graviel message: ",
       "! Constant wavelength data cannot be mixed with time of flight data !"},
      {"missing.xy", "", "Graviel message:", " FILE !"},
      // Y only: the first line or a later one; a value that is not a finite number is no number.
      {"y1.dat", "5\n6\n\n7x\n", "Graviel message: ERROR in file ", "Error reading Y data\n(line 4)"},
      {"ynan.dat", "5\nnan\n", "Graviel message: ERROR in file ", "Error reading Y data\n(line 2)"},
      {"inf.xy", "10 1\n11 inf\n", "Graviel message: ERROR in file ", "Error reading X and Y data\n(line 2)"},
      // .chi: no count line, or fewer pairs than the count.
      {"short.chi", "t\nh\nh\n", "Graviel message: ERROR in file ", "Error reading the number of points (line 4)"},
      {"rows.chi", "t\nh\nh\n3\n1 1\n2 2\n", "Graviel message: ERROR in file ", "Error reading X and Y data\n(line 7)"},
      // A line is read as its first 512 characters: a Y past them is not on the line.
      {"long.xy", "9 4\n10" + std::string(600, ' ') + "5\n", "Graviel message: ERROR in file ",
       "Error reading X and Y data\n(line 2)"},
      // IGOR text: a pair that does not read as two numbers names the X and Y data.
      {"bad.int", "IGOR\nWAVES x y\nBEGIN\n5 1\n6 q\nEND\n", "Graviel message: ERROR in file ",
       "Error reading X and Y data\n(line 5)"},
      // Several Y columns: a bad row refuses the file without touching pattern 1.
      {"m.dat", "1 10 20 30\n2 11 x 31\n", "Graviel message: ERROR in file ", "Error reading X and Y data\n(line 2)"},
      // DIFFAX .spc (format 16): its first line, then a later one.
      {"a.spc", "1 x 3\n2 4 5\n", "Graviel message: ERROR in file ", "Error reading .spc DIFFAX data\n(line 1)", 16},
      {"b.spc", "1 2 3\n2 y 5\n", "Graviel message: ERROR in file ", "Error reading X, Y and sigmas data\n(line 2)", 16},
  };
  for (const Case& c : cases) {
    graviel_test::start(G, platform::Script().box(), 6, 10);
    ASSERT_TRUE(load(G, dir / "good.xy"));
    if (std::string(c.name) != "missing.xy") graviel_test::write_file(dir / c.name, c.text);
    EXPECT_FALSE(load(G, dir / c.name, c.format)) << c.name;
    EXPECT_EQ(G.Plot_State.Npat, 1) << c.name;
    EXPECT_EQ(G.Graviel_Params.X(1, 1), 10.0) << c.name;
    EXPECT_EQ(G.Graviel_Params.Y(1, 1), 1.0) << c.name;
    EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1) << c.name;
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2) << c.name;
    EXPECT_EQ(G.Graviel_Params.Y(2, 1), 2.0) << c.name;
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_NE(boxes[0].box.title.find(c.title), std::string::npos) << c.name << ": " << boxes[0].box.title;
    EXPECT_NE(boxes[0].box.text.find(c.message), std::string::npos) << c.name << ": " << boxes[0].box.text;
    // The message names the file.
    EXPECT_NE((boxes[0].box.title + boxes[0].box.text).find(c.name), std::string::npos)
        << c.name << ": " << boxes[0].box.title;
  }
}

TEST(GravielXY, BufferListsLoadEveryFileOrNone) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xy_buf");
  graviel_test::write_file(dir / "a.xy", "10 1\n11 2\n");
  graviel_test::write_file(dir / "b.xy", "10 3\n11 4\n12 5\n");
  graviel_test::write_file(dir / "c.xy", "10 6\n");
  graviel_test::write_file(dir / "bad.xy", "10 x\n");
  graviel_test::write_file(dir / "list.buf", "! three files\nTITLE Three runs\na.xy\nb.xy, comment\n\"c.xy\"\n\nd.xy\n");
  graviel_test::write_file(dir / "broken.buf", "a.xy\nbad.xy\nc.xy\n");
  graviel_test::start(G, platform::Script().file((dir / "list.buf").string()).dialog(3520, {}, 1));
  EXPECT_TRUE(rw_control(G, 110));
  EXPECT_EQ(G.Plot_State.Npat, 3);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 3);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 3);
  EXPECT_EQ(G.Graviel_Params.Y(1, 3), 6.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "Three runs");
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, (dir / "b.xy").string());
  EXPECT_FALSE(G.Plot_State.fichier_tampon);
  graviel_test::start(G, platform::Script().file((dir / "broken.buf").string()).dialog(3520, {}, 1).box());
  EXPECT_TRUE(rw_control(G, 110));
  EXPECT_EQ(G.Plot_State.Npat, 0);  // one file of the list fails: nothing stays loaded
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0], "Error reading X and Y data\n(line 1)");
}

// The reading box comes up once the comment lines are passed: a file of comments only has none;
// a good load ends with it saying "process".
TEST(GravielXY, ReadingBoxAfterTheCommentLines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  const auto dir = graviel_test::scratch("xy_reading_box");
  graviel_test::write_file(dir / "c.xy", "! only\n# comments\n");
  graviel_test::write_file(dir / "g.xy", "! head\n10 1\n11 2\n");
  EXPECT_FALSE(load(G, dir / "c.xy"));
  EXPECT_TRUE(platform::Scripted.of("dialog-show").empty());
  ASSERT_TRUE(load(G, dir / "g.xy"));
  EXPECT_EQ(platform::Scripted.of("dialog-show").size(), 2u);
  ASSERT_NE(platform::loaded_dialog(reading_data_box), nullptr);
  EXPECT_EQ(platform::loaded_dialog(reading_data_box)->fields[0].text, "Processing data for plot. Please wait ...");
  close_reading_data_box();
  fs::remove_all(dir);
}

TEST(GravielXY, TimeOfFlightFirstPatternSetsTheAxis) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("xy_tof");
  graviel_test::write_file(dir / "t.xy", "1500 1\n1510 2\n");
  ASSERT_TRUE(load(G, dir / "t.xy"));
  EXPECT_TRUE(G.Plot_State.data_tof);
  EXPECT_FALSE(G.Plot_State.data_2theta);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "t.o.f. (microsec.)");
}

// Constant-wavelength columns after a time-of-flight pattern are refused before any slot is
// written: the loaded pattern keeps its points.
TEST(GravielXY, MultiColumnFileRefusedAfterTimeOfFlightLeavesTheStore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  const auto dir = graviel_test::scratch("xy_tof_multi");
  graviel_test::write_file(dir / "t.xy", "1500 1\n1510 2\n");
  graviel_test::write_file(dir / "m.dat", "10 5 6 7\n11 8 9 10\n12 11 12 13\n");
  ASSERT_TRUE(load(G, dir / "t.xy"));
  EXPECT_FALSE(load(G, dir / "m.dat"));
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "! Constant wavelength data cannot be mixed with time of flight data !");
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_TRUE(G.Plot_State.data_tof);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 1500.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 2.0);
}

TEST(GravielXY, OpenPatternCommandLoadsAndDraws) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xy_cmd");
  graviel_test::write_file(dir / "c.xy", "10 1\n11 4\n12 9\n");
  graviel_test::start(G, platform::Script().dialog(3520, {}, 1).file((dir / "c.xy").string()));
  EXPECT_TRUE(rw_control(G, 101));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  const auto dialogs = platform::Scripted.of("file-dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].detail.find("Select a data file:"), std::string::npos);
  EXPECT_FALSE(platform::window(0)->drawing.primitives.empty());
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 10.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, 12.0);
  // The DIFFAX format chosen in the format chooser: the third column against the first.
  graviel_test::write_file(dir / "s.spc", "10 7 1\n11 8 4\n");
  platform::Script s;
  s.dialog(3520, {{103, "0"}, {118, "1"}}, 1).file((dir / "s.spc").string());
  const platform::Window w = *platform::window(0);
  platform::use_scripted_backend(s);
  platform::open_window(w);
  EXPECT_TRUE(rw_control(G, 101));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).format, 16);
  EXPECT_EQ(G.Graviel_Params.Y(2, 2), 4.0);
}

}  // namespace

// A profile fit borrows the store; pattern 1 comes back from the copies its load kept.
TEST(GravielXY, PatternOneIsPutBackAfterTheStoreWasBorrowed) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("xy_back");
  graviel_test::write_file(dir / "first.xy", "10.0 100 4\n10.5 144 5\n11.0 81 6\n");
  G.Text_Fonts.legend_main.text = "PbSO4 run";
  G.Links.fichier_reduit = "chosen.xy  ";  // the name last chosen in a file dialog
  ASSERT_TRUE(load(G, dir / "first.xy"));
  EXPECT_EQ(G.Data_Import.reference_set_name, "chosen.xy");  // kept with pattern 1
  graviel_test::write_file(dir / "second.xy", "30.0 7\n30.5 8\n");
  G.Links.fichier_reduit = "second.xy";
  ASSERT_TRUE(load(G, dir / "second.xy"));
  EXPECT_EQ(G.Data_Import.reference_set_name, "chosen.xy");  // a later pattern leaves it
  // What a fit leaves: other points in slot 1, a TOF axis, another title and X space.
  G.Graviel_Params.nombre_de_points(1) = 2;
  G.Graviel_Params.X(1, 1) = 5000.0, G.Graviel_Params.Y(1, 1) = 1.0, G.Graviel_Params.sigY(1, 1) = 9.0;
  G.Plot_State.data_2theta = false, G.Plot_State.data_tof = true;
  G.Graviel_Params.data_file(1).name = "fit.cvx", G.Graviel_Params.data_file(1).title = "fit.cvx";
  G.Text_Fonts.legend_main.text = "fit";
  G.Plot_State.X_space = 3;
  G.Plot_State.Lecture_ok = G.Data_Import.raw_data_loaded = false;

  harvel_file_features(G);
  EXPECT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_TRUE(G.Data_Import.raw_data_loaded);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  const double x[] = {10.0, 10.5, 11.0}, y[] = {100.0, 144.0, 81.0}, s[] = {4.0, 5.0, 6.0};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(G.Graviel_Params.X(i, 1), x[i - 1]);
    EXPECT_EQ(G.Graviel_Params.Y(i, 1), y[i - 1]);
    EXPECT_EQ(G.Graviel_Params.sigY(i, 1), s[i - 1]);
  }
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, (dir / "first.xy").string());
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "first.xy");
  EXPECT_TRUE(G.Plot_State.data_2theta);
  EXPECT_FALSE(G.Plot_State.data_tof);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "2 Theta (deg.)");
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "PbSO4 run");
}

// Scans of a single crystal loaded before leave their switch set; a later pattern file still
// keeps pattern 1's copies and moves its sigmas to its own column.
TEST(GravielXY, PatternOneIsKeptAfterSingleCrystalScans) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("xy_after_scans");
  G.Plot_State.file_type.SC_9W6 = true;  // as a load of scans leaves it
  G.Data_Import.keep_sigmas = true;      // one sigma column per pattern
  allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
  graviel_test::write_file(dir / "first.xy", "10.0 100 4\n10.5 144 5\n");
  graviel_test::write_file(dir / "second.xy", "30.0 7 2\n30.5 8 3\n");
  ASSERT_TRUE(load(G, dir / "first.xy"));
  ASSERT_TRUE(load(G, dir / "second.xy"));
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 4.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 5.0);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 2), 2.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 2), 3.0);
  // A fit borrows slot 1; its end puts this file's pattern 1 back.
  G.Graviel_Params.nombre_de_points(1) = 1;
  G.Graviel_Params.X(1, 1) = 5000.0, G.Graviel_Params.Y(1, 1) = 1.0;
  harvel_file_features(G);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 144.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 5.0);
}

namespace {

// A blank line ends the two-, three- and multi-column data, without a word; three columns keep
// the file's sigmas (not above 1.0E-5 taken as 1, also when every sigma is 0); an XYDATA heading
// is six lines and "!" lines, the fourth to sixth passed over whatever they hold.
TEST(GravielXY, BlankLinesSigmasAndXydataHeadings) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xy_blank");
  struct Case {
    const char* file;
    std::string text;
    std::vector<double> x, sigma;  // sigma empty: counting sigmas
    int raw_sigma;
  };
  const Case cases[] = {
      {"two.xy", "10 1\n11 4\n12 9\n\n13 4\n14 5\n", {10, 11, 12}, {}, 0},
      {"multi.xy", "! head\n10 1 2 3\n11 2 3 4\n\n \n12 5 6 7\n\n", {10, 11}, {}, 0},
      {"tail.xy", "10 1\n11 2\n\n\n", {10, 11}, {}, 0},
      {"three.xy", "10 1 2\n11 4 1e-6\n12 9 0.5\n\n13 4 1\n", {10, 11, 12}, {2, 1, 0.5}, 1},
      {"zeros.xy", "10 4 0\n11 9 0\n", {10, 11}, {1, 1}, 1},
      {"head.xys", "XYDATA\nTITLE t\nCOND: x\nno INTER here\nINTER 2.0 10.0 0 0\nTEMP 1\n! a\n! b\n10 4 2\n11 9 3\n",
       {10, 11}, {2, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::Script script;
    if (std::string(c.file) == "multi.xy") script.dialog(3741, {}, 2);  // the columns to draw: Cancel
    graviel_test::start(G, std::move(script));
    graviel_test::write_file(dir / c.file, c.text);
    ASSERT_TRUE(load(G, dir / c.file)) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts()[0]);
    EXPECT_TRUE(graviel_test::box_texts().empty());
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), static_cast<int>(c.x.size()));
    for (std::size_t k = 0; k < c.x.size(); ++k) {
      const int i = static_cast<int>(k) + 1;
      EXPECT_DOUBLE_EQ(G.Graviel_Params.X(i, 1), c.x[k]);
      const double s = c.sigma.empty() ? std::sqrt(std::fabs(G.Graviel_Params.Y(i, 1))) : c.sigma[k];
      EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(i, 1), s);
    }
    EXPECT_EQ(G.Graviel_Params.raw_sigma(1), c.raw_sigma);
  }
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "TITLE t");
  // A bad line: the quoted message whole, the line below it.
  graviel_test::start(G, platform::Script().box());
  graviel_test::write_file(dir / "bad.xy", "10 1 2\n11 x 2\n");
  EXPECT_FALSE(load(G, dir / "bad.xy"));
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0], "Error reading X, Y and sigmas data\n(line 2)");
  fs::remove_all(dir);
}

}  // namespace
