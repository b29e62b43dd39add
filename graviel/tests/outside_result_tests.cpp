// Result files of the profile fit and of three outside refinement programs, written here in
// their layouts, read back into the slots of a result plot.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graviel/import/pattern_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

bool load_result(graviel::Graviel_Job& G, const fs::path& p, int format) {
  G.Plot_State.Npat = 0;
  G.Plot_State.nb_pattern_to_plot = 0;
  G.Data_Import.cvx_loaded = G.Data_Import.fit_profile_loaded = G.Data_Import.pat_loaded = G.Data_Import.gra_loaded = G.Data_Import.xnd_loaded = G.Data_Import.prf_loaded = false;
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = format;
  G.Plot_State.run_Graviel_by_command_line = true;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  return G.Plot_State.Lecture_ok;
}

std::string last_box() {
  const auto t = graviel_test::box_texts();
  return t.empty() ? std::string() : t.back();
}

// Slot 3 is observed minus calculated, shifted by one constant.
void expect_difference(graviel::Graviel_Job& G, int n) {
  const double shift = G.Graviel_Params.Y(1, 3) - (G.Graviel_Params.Y(1, 1) - G.Graviel_Params.Y(1, 2));
  for (int i = 1; i <= n; ++i) ASSERT_NEAR(G.Graviel_Params.Y(i, 3) - (G.Graviel_Params.Y(i, 1) - G.Graviel_Params.Y(i, 2)), shift, 1.0E-9);
}

// A Rietan plot file of three points, two phases and two excluded regions.
std::string rietan_plot_file() {
  std::string t = "IGOR\nWAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n";
  t += "10.0 100 90 10 5\nNaN NaN NaN NaN NaN\n10.1 120 125 -5 5\n10.2 80 70 10 5\nEND\n";
  t += "WAVES/O xrefl, yrefl\nBEGIN\n1 2\nEND\n";
  t += "WAVES/O xphase_1\nBEGIN\n10.05 0 0\n10.15 0 0\nEND\nWAVES/B/O h_1\nBEGIN\n  1   1   1\n  2   0   0\nEND\n";
  t += "WAVES/O xphase_2\nBEGIN\n10.12 0 0\nEND\nWAVES/B/O h_2\nBEGIN\n  0 -1  10\nEND\n";
  t += "WAVES Excrg1\nBEGIN\n 10.19 0\n 10.17 0\nEND\nWAVES Excrg2\nBEGIN\n 5 0\n 6 0\nEND\nX\nWAVES/O garbage after the end\n";
  return t;
}

// The reading box goes with an interactive load of a result file ("read", then "process"); a
// load of a command line or a command file shows none.
TEST(GravielOutsideResults, ReadingBoxOnlyOutsideSilentLoads) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("rietan_box");
  graviel_test::write_file(dir / "r.pat", rietan_plot_file());
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    graviel_test::start(G, platform::Script(), 6, 50, 20);
    G.Plot_State.current_file_name = (dir / "r.pat").string();
    G.Plot_State.Num_file_format = 103;
    G.Plot_State.run_Graviel_by_command_line = silent;
    lecture_rietveld_file(G);
    G.Plot_State.run_Graviel_by_command_line = false;
    ASSERT_TRUE(G.Plot_State.Lecture_ok) << last_box();
    EXPECT_EQ(platform::Scripted.of("dialog-show").size(), silent ? 0u : 2u);
    EXPECT_EQ(platform::loaded_dialog(reading_data_box) != nullptr, !silent);
  }
}

// Every profile file shown (formats 100 to 106), not only the refinement program's, takes the
// file-name option of profile files: off, the names of a Rietan plot are not written.
TEST(GravielOutsideResults, ProfileFileNamesFollowTheProfileOption) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  const auto dir = graviel_test::scratch("rietan_names");
  graviel_test::write_file(dir / "r.pat", rietan_plot_file());
  ASSERT_TRUE(load_result(G, dir / "r.pat", 103)) << last_box();
  for (const bool prf_names : {false, true}) {
    SCOPED_TRACE(prf_names);
    G.Text_Fonts.legend_filename.write = !prf_names;
    G.Text_Fonts.legend_PRF_filename.write = prf_names;
    dessin(G);
    EXPECT_EQ(G.Text_Fonts.legend_filename.write, prf_names);
    bool name_drawn = false;
    for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Text && p.text == (dir / "r.pat").string()) name_drawn = true;
    EXPECT_EQ(name_drawn, prf_names);
  }
}

TEST(GravielOutsideResults, RietanPlotFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  const auto dir = graviel_test::scratch("rietan");
  graviel_test::write_file(dir / "r.pat", rietan_plot_file());
  ASSERT_TRUE(load_result(G, dir / "r.pat", 103)) << last_box();
  EXPECT_EQ(G.Plot_State.Npat, 4);
  // The file's name goes to the slot the load took; its other curves are only labelled.
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, (dir / "r.pat").string());
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(G.Graviel_Params.data_file(k).name, "") << k;
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");
  EXPECT_EQ(G.Graviel_Params.data_file(4).format, 103);
  // The file-name list: the file's path on the first row, the other three rows without a name.
  G.Text_Fonts.legend_filename.write = true;
  G.Text_Fonts.legend_PRF_filename.write = true;
  dessin(G);
  for (int k = 0; k < 4; ++k) {
    const double y = 1.0 - (G.Text_Fonts.legend_filename.position_Y + 0.035 * k);
    const platform::Primitive* row = nullptr;
    for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Text && std::fabs(p.points[0].y - y) < 1e-12) row = &p;
    ASSERT_NE(row, nullptr) << k;
    EXPECT_EQ(row->text, k == 0 ? (dir / "r.pat").string() : "") << k;
  }
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);  // the NaN line is passed over
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 10.1);
  EXPECT_EQ(G.Graviel_Params.Y(2, 2), 125.0);
  EXPECT_EQ(G.Graviel_Params.X(3, 3), 10.2);
  expect_difference(G, 3);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
  EXPECT_EQ(G.Graviel_Params.X(3, 4), 10.12);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).i_phase, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(  1  1  1)");
  EXPECT_EQ(G.Graviel_Params.H_ref(3).hkl, "(  0 -1 10)");
  EXPECT_EQ(G.Data_Import.n_phases, 2);
  EXPECT_LT(G.Graviel_Params.Y(3, 4), G.Graviel_Params.Y(1, 4));  // the second phase's row lies below the first
  ASSERT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 2);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 10.17);  // given in reverse order
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 10.19);
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");
  EXPECT_TRUE(G.Data_Import.pat_loaded);

  // A profile line short of ycal: the file and the line named, nothing loaded.
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
  graviel_test::write_file(dir / "bad.pat", "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 100\nEND\nX\n");
  EXPECT_FALSE(load_result(G, dir / "bad.pat", 103));
  const auto boxes = platform::Scripted.of("box");
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.text, "Error readind X, Y, background values\n(line 3)");
  EXPECT_NE(boxes[0].box.title.find("bad.pat"), std::string::npos);
  EXPECT_EQ(boxes[1].box.text, "Problem reading the data file: erroneous format ?");
  EXPECT_EQ(G.Plot_State.Npat, 0);

  // A line outside the blocks that is none of theirs: only the dispatch's message.
  graviel_test::start(G, platform::Script().box(1), 6, 50, 20);
  graviel_test::write_file(dir / "stray.pat", "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 100 90 10 5\nEND\nstray\nX\n");
  EXPECT_FALSE(load_result(G, dir / "stray.pat", 103));
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Problem reading the data file: erroneous format ?"}));
  EXPECT_EQ(G.Plot_State.Npat, 0);

  // A block without its "BEGIN" line: the box, and the file is read on.
  graviel_test::start(G, platform::Script().box(1), 6, 50, 20);
  graviel_test::write_file(dir / "nobegin.pat",
                           "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 100 90 10 5\n10.1 120 125 -5 5\nEND\n"
                           "WAVES Excrg1\nbegin\n 10.0 0\n 10.05 0\nEND\nX\n");
  ASSERT_TRUE(load_result(G, dir / "nobegin.pat", 103)) << last_box();
  EXPECT_EQ(graviel_test::box_texts().front(), "! Erroneous format!");
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  ASSERT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 1);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 10.05);
}

// Files of no point: no last x is read for the plot limits, which stay as they were.
TEST(GravielOutsideResults, FilesOfNoPointLeaveThePlotLimits) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("no_point");
  struct Case {
    const char* name;
    const char* text;
    int format;
  };
  const Case cases[] = {{"e.gra", "", 104}, {"e.PLG", "# title only\n", 106}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graviel_test::write_file(dir / c.name, c.text);
    graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
    G.Data_Import.x_plot_min = 5.0;
    G.Data_Import.x_plot_max = 7.0;
    load_result(G, dir / c.name, c.format);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
    EXPECT_EQ(G.Data_Import.x_plot_min, 5.0);
    EXPECT_EQ(G.Data_Import.x_plot_max, 7.0);
  }
  fs::remove_all(dir);
}

TEST(GravielOutsideResults, VavudeAndXndFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 600, 20);
  const auto dir = graviel_test::scratch("gra");
  std::string g;
  for (int i = 0; i < 500; ++i) {
    char b[96];
    // Every tenth point runs over two lines.
    std::snprintf(b, sizeof b, i % 10 == 0 ? "%.2f %d\n%d %d\n" : "%.2f %d %d %d\n", 10.0 + 0.02 * i, 100 + i, 90 + i, 7);
    g += b;
  }
  graviel_test::write_file(dir / "v.gra", g);
  G.Plot_State.sup = 1;  // a derived curve of the plot before: dropped by the load
  ASSERT_TRUE(load_result(G, dir / "v.gra", 104)) << last_box();
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_EQ(G.Plot_State.Npat, 4);
  for (int k = 1; k <= 4; ++k) ASSERT_EQ(G.Graviel_Params.nombre_de_points(k), 500);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(500, 4), 10.0 + 0.02 * 499);
  EXPECT_EQ(G.Graviel_Params.Y(500, 1), 599.0);
  EXPECT_EQ(G.Graviel_Params.Y(11, 4), 7.0);  // the background column is kept, not replaced by ticks
  expect_difference(G, 500);
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Background_points");
  // A GRA file's four curves all take the name of slot 1.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(G.Graviel_Params.data_file(k).name, (dir / "v.gra").string()) << k;
  // A file that ends inside a point loads its whole points: the pass that meets the end of the
  // file adds none.
  graviel_test::write_file(dir / "h.gra", "10.0 100 90 7\n10.1 110 100 8\n10.2 120 110 9\n10.3 130\n");
  ASSERT_TRUE(load_result(G, dir / "h.gra", 104)) << last_box();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(G.Graviel_Params.nombre_de_points(k), 3) << k;
  EXPECT_EQ(G.Graviel_Params.X(3, 4), 10.2);
  EXPECT_EQ(G.Data_Import.x_plot_max, 10.2);

  // XND without a reflection file: four columns, the fourth is slot 4.
  graviel_test::write_file(dir / "x.PLG", "# my sample\n20.0 10 9 1\n20.1 12 13 2\n# restart\n30.0 5 4 3\n30.1 6 5 4\n30.2 7 6 5\n");
  ASSERT_TRUE(load_result(G, dir / "x.PLG", 106)) << last_box();
  EXPECT_FALSE(G.Data_Import.xnd_reflections);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);  // the points after the last comment
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 30.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 4), 5.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "my sample");
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Background_points");
  // A first line of "#" alone gives a blank title; without a first comment the title stays.
  graviel_test::write_file(dir / "z.PLG", "#\n20.0 10 9 1\n20.1 12 13 2\n");
  ASSERT_TRUE(load_result(G, dir / "z.PLG", 106)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "");
  G.Text_Fonts.legend_main.text = "kept";
  graviel_test::write_file(dir / "z.PLG", "20.0 10 9 1\n20.1 12 13 2\n");
  ASSERT_TRUE(load_result(G, dir / "z.PLG", 106)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "kept");

  // With its reflection file: three columns and the reflections in slot 4.
  graviel_test::write_file(dir / "y.PLG", "# s\n20.0 10 9\n20.1 12 13\n20.2 11 11\n");
  auto hkl_line = [](int phase, int h, int k, int l, int wave, double x) {
    char b[64];
    std::snprintf(b, sizeof b, "%6s%1d %3d%3d%3d  %1d %8.4f\n", "", phase, h, k, l, wave, x);
    return std::string(b);
  };
  graviel_test::write_file(dir / "y.hkl", "header 1\nheader 2\n" + hkl_line(0, 1, 1, 1, 1, 20.05) + hkl_line(1, 2, 0, 0, 2, 20.15));
  ASSERT_TRUE(load_result(G, dir / "y.PLG", 106)) << last_box();
  EXPECT_TRUE(G.Data_Import.xnd_reflections);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  EXPECT_EQ(G.Graviel_Params.X(2, 4), 20.15);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).i_phase, 1);  // phase index 0
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_phase, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_wave, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(  2  0  0)");
  EXPECT_EQ(G.Data_Import.n_phases, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");

  // The last curve is tested: a single reflection is refused as a single point is (before, a
  // single reflection was loaded and only the profile was tested).
  platform::Scripted.script.box().box();
  graviel_test::write_file(dir / "y.hkl", "header 1\nheader 2\n" + hkl_line(0, 1, 1, 1, 1, 20.05));
  EXPECT_FALSE(load_result(G, dir / "y.PLG", 106));
  ASSERT_GE(graviel_test::box_texts().size(), 2u);
  EXPECT_EQ(graviel_test::box_texts()[graviel_test::box_texts().size() - 2], "! Erroneous format: NPTS = 1 ! ");
  platform::Scripted.script.box().box();
  graviel_test::write_file(dir / "z.PLG", "# s\n20.0 10 9\n");
  graviel_test::write_file(dir / "z.hkl", "header 1\nheader 2\n" + hkl_line(0, 1, 1, 1, 1, 20.05));
  EXPECT_FALSE(load_result(G, dir / "z.PLG", 106));
  const auto texts = graviel_test::box_texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "! Erroneous format: NPTS = 1 ! ");
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

// Lines read as their blocks give them: a value on a position or region limit line is a number,
// the index fields are integers; an XND reflection file that ends within its two header lines holds no
// reflection and the load goes on.
TEST(GravielOutsideResults, RietanLinesAndShortXndReflectionFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("rietan_lines");
  const std::string profile = "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 100 90 10 5\n10.1 120 125 -5 5\nEND\n";
  const struct {
    const char* block;
    const char* text;
  } bad[] = {
      {"WAVES/O xphase_1\nBEGIN\n10.05 0 zero\nEND\nX\n", "Error reading \"X_ref Ydiff\" line !\n(line 8)"},
      {"WAVES/B/O h_1\nBEGIN\n1.0   1   1\nEND\nX\n", "Error reading \"h k l\" line !\n(line 8)"},
      {"WAVES Excrg1\nBEGIN\n 10.0 zero\n 10.05 0\nEND\nX\n", "Error reading \"ALOW Ydiff\" line !\n(line 8)"},
      // Region 0 has no slot.
      {"WAVES Excrg0\nBEGIN\n 10.0 0\n 10.05 0\nEND\nX\n",
       "Error reading line !\n(the region number in column 12 is out of range)\n(line 6)"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.block);
    graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
    graviel_test::write_file(dir / "r.pat", profile + c.block);
    EXPECT_FALSE(load_result(G, dir / "r.pat", 103));
    ASSERT_FALSE(graviel_test::box_texts().empty());
    EXPECT_EQ(graviel_test::box_texts().front(), c.text);
  }
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  graviel_test::write_file(dir / "s.PLG", "# s\n20.0 10 9\n20.1 12 13\n20.2 11 11\n");
  graviel_test::write_file(dir / "s.hkl", "header 1\n");
  ASSERT_TRUE(load_result(G, dir / "s.PLG", 106)) << last_box();
  EXPECT_TRUE(G.Data_Import.xnd_reflections);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 0);
}

// More reflection positions or index lines in a Rietan file than the reflection store holds fail
// the read with their message; the store is not written past its end.
TEST(GravielOutsideResults, RietanReflectionsBeyondTheStoreAreRefused) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("rietan_many");
  const std::string profile = "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 100 90 10 5\n10.1 120 125 -5 5\nEND\n";
  auto block = [](const char* header, int n, const char* line) {
    std::string b = std::string(header) + "\nBEGIN\n";
    for (int i = 0; i < n; ++i) b += line;
    return b + "END\n";
  };
  struct Case {
    std::string blocks;
    const char* text;
  } cases[] = {
      {block("WAVES/O xphase_1", 20, "10.05 0 0\n"), nullptr},
      {block("WAVES/O xphase_1", 21, "10.05 0 0\n"), "! NPTS = 21. Please increase MaxPoints in \"graviel.set !"},
      {block("WAVES/B/O h_1", 21, "  1   1   1\n"), "Error reading \"h k l\" line !\n(more reflections than Max_Refl)\n(line 28)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks.size());
    graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
    graviel_test::write_file(dir / "r.pat", profile + c.blocks + "X\n");
    if (!c.text) {
      ASSERT_TRUE(load_result(G, dir / "r.pat", 103)) << last_box();
      EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 20);
      continue;
    }
    EXPECT_FALSE(load_result(G, dir / "r.pat", 103));
    ASSERT_FALSE(graviel_test::box_texts().empty());
    EXPECT_EQ(graviel_test::box_texts().front(), c.text);
  }
}

// A result file holds fewer points than the store: the point whose count reaches MaxPoints fails
// the read with the box of MaxPoints; the store does not grow.
// The labelling rule is chosen by the loaded flags: a flag left from an earlier load (the store
// not reset) labels a GRA file as a powder profile, and a profile-fit file's last slot by its name.
TEST(GravielOutsideResults, LabelsFollowTheFlagsLeftByAnEarlierLoad) {
  const auto dir = graviel_test::scratch("labels");
  std::string g;
  for (int i = 0; i < 6; ++i) g += std::to_string(10.0 + 0.1 * i) + " " + std::to_string(100 + i) + " " + std::to_string(90 + i) + " 7\n";
  graviel_test::write_file(dir / "v.gra", g);
  std::string c = "fit\ndata: q.dat\nformat: 1\nwavelength: 1.5406\nNumber of points : 6\nNumber of peaks: 1\ncolumns\n";
  for (int i = 1; i <= 6; ++i) {
    char b[160];
    if (i == 1)
      std::snprintf(b, sizeof b, "%10.4f%10.2f%10.2f%10.2f%10.2f%10.4f%10.2f %10.2f%8.4f%8.4f\n", 20.0 + 0.01 * i, 101.0, 100.0, 1.0, 50.0,
                    20.03, -5.0, 1000.0, 0.1, 0.5);
    else
      std::snprintf(b, sizeof b, "%10.4f%10.2f%10.2f%10.2f%10.2f\n", 20.0 + 0.01 * i, 101.0, 100.0, 1.0, 50.0);
    c += b;
  }
  graviel_test::write_file(dir / "q.CVX", c);
  struct Case {
    const char* file;
    int format;
    bool Data_Import_Block::*left;
    int slot;
    const char* title;
  };
  const Case cases[] = {
      {"v.gra", 104, &Data_Import_Block::pat_loaded, 4, "Bragg_position"},
      {"v.gra", 104, &Data_Import_Block::prf_loaded, 4, "Bragg_position"},
      {"q.CVX", 100, &Data_Import_Block::jana_loaded, 5, ""},  // the slot's own file name: a later slot holds none
      {"q.CVX", 100, &Data_Import_Block::gra_loaded, 4, "Background_points"},  // cleared by the load: its own rule
  };
  for (const Case& k : cases) {
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    graviel_test::start(G, platform::Script(), 6, 100, 20);
    G.Data_Import.*k.left = true;
    G.Plot_State.current_file_name = (dir / k.file).string();
    G.Plot_State.Num_file_format = k.format;
    G.Plot_State.run_Graviel_by_command_line = true;
    lecture_rietveld_file(G);
    ASSERT_TRUE(G.Plot_State.Lecture_ok) << k.file << " " << last_box();
    EXPECT_EQ(G.Graviel_Params.data_file(k.slot).title, k.title) << k.file << " " << k.slot;
  }
}

// A result format without a reader fails with the dispatch's box, not loaded as an empty
// success, also after a load that went well.
TEST(GravielOutsideResults, AFormatWithoutReaderIsRefused) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(1), 6, 100, 20);
  const auto dir = graviel_test::scratch("result_format");
  graviel_test::write_file(dir / "x.res", "1 2\n");
  G.Plot_State.Lecture_ok = true;
  EXPECT_FALSE(load_result(G, dir / "x.res", 107));
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Problem reading the data file: erroneous format ?"}));
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_FALSE(G.Data_Import.result_file_loaded);
}

TEST(GravielOutsideResults, MorePointsThanTheStoreAreRefused) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("gra_long");
  const auto gra = [](int n) {
    std::string g;
    for (int i = 0; i < n; ++i) g += std::to_string(10.0 + 0.02 * i) + " " + std::to_string(100 + i) + " 90 7\n";
    return g;
  };
  graviel_test::write_file(dir / "v.gra", gra(99));
  graviel_test::start(G, platform::Script(), 6, 100, 20);
  ASSERT_TRUE(load_result(G, dir / "v.gra", 104)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 99);
  EXPECT_EQ(G.Graviel_Params.Y(99, 1), 198.0);
  graviel_test::write_file(dir / "v.gra", gra(100));
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 100, 20);
  EXPECT_FALSE(load_result(G, dir / "v.gra", 104));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "! NPTS = 100. Please increase MaxPoints in \"graviel.set !");
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 100);
  // A Rietan profile block tests its count before it converts a line: the line after the
  // hundredth point gives the store's report, also when it would not convert.
  std::string pat = "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n";
  for (int i = 0; i < 100; ++i) pat += std::to_string(10.0 + 0.02 * i) + " 100 90 10 5\n";
  for (const char* next : {"12.0 100 90 10 5\n", "12.0 one\n"}) {
    SCOPED_TRACE(next);
    graviel_test::write_file(dir / "r.pat", pat + next + "END\nX\n");
    graviel_test::start(G, platform::Script().box(1).box(1), 6, 100, 20);
    EXPECT_FALSE(load_result(G, dir / "r.pat", 103));
    ASSERT_FALSE(graviel_test::box_texts().empty());
    EXPECT_EQ(graviel_test::box_texts().front(), "! NPTS = 100. Please increase MaxPoints in \"graviel.set !");
  }
  // A block too long for the store fails the read also when a later profile block would fit.
  graviel_test::write_file(dir / "r.pat", pat + "12.0 100 90 10 5\nEND\n" + "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10 1 2 3 4\nEND\nX\n");
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 100, 20);
  EXPECT_FALSE(load_result(G, dir / "r.pat", 103));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "! NPTS = 100. Please increase MaxPoints in \"graviel.set !");
}

TEST(GravielOutsideResults, ProfileFitFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 200, 20);
  const auto dir = graviel_test::scratch("cvx");
  std::string t = "fit of quartz\ndata: q.dat\nformat: 1\nwavelength: 1.5406\nNumber of points : 100\nNumber of peaks: 3\ncolumns\n";
  for (int i = 1; i <= 100; ++i) {
    char b[160];
    const double x = 20.0 + 0.01 * i, yo = 100.0 + i, yc = 99.0 + i;
    if (i <= 3)
      std::snprintf(b, sizeof b, "%10.4f%10.2f%10.2f%10.2f%10.2f%10.4f%10.2f %10.2f%8.4f%8.4f\n", x, yo, yc, yo - yc, 50.0,
                    20.3 + i, -5.0, 1000.0 * i, 0.1, 0.5);
    else
      std::snprintf(b, sizeof b, "%10.4f%10.2f%10.2f%10.2f%10.2f\n", x, yo, yc, yo - yc, 50.0);
    t += b;
  }
  graviel_test::write_file(dir / "q.CVX", t);
  ASSERT_TRUE(load_result(G, dir / "q.CVX", 100)) << last_box();
  EXPECT_EQ(G.Plot_State.Npat, 5);
  for (int k = 1; k <= 4; ++k) ASSERT_EQ(G.Graviel_Params.nombre_de_points(k), 100);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(5), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(100, 4), 21.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(100, 3), 1.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 5), 22.3);
  ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), 3u);
  EXPECT_DOUBLE_EQ(G.Pattern_Readers.cvx_peaks[2].intensity, 3000.0);
  EXPECT_DOUBLE_EQ(G.Pattern_Readers.cvx_peaks[2].eta, 0.5);
  EXPECT_EQ(G.Graviel_Params.data_file(5).title, "Bragg_position");
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Background_points");
  // Only labelled: the file's name and format stay on the slot the load took.
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, (dir / "q.CVX").string());
  EXPECT_EQ(G.Graviel_Params.data_file(1).format, 100);
  for (int k = 2; k <= 5; ++k) {
    EXPECT_EQ(G.Graviel_Params.data_file(k).name, "") << k;
    EXPECT_EQ(G.Graviel_Params.data_file(k).format, 0) << k;
  }
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "fit of quartz");

  graviel_test::start(G, platform::Script().box(1).box(1), 6, 200, 20);
  graviel_test::write_file(dir / "n.CVX", "t\nd\nf\nw\nno colon 100\n");
  EXPECT_FALSE(load_result(G, dir / "n.CVX", 100));
  EXPECT_EQ(graviel_test::box_texts().front(), "! Erroneous format !");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  // A count of 0 points and 0 peaks loads five empty curves; a negative count is refused.
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 200, 20);
  graviel_test::write_file(dir / "z.CVX", "t\nd\nf\nw\npoints: 0\npeaks: 0\ncolumns\n");
  ASSERT_TRUE(load_result(G, dir / "z.CVX", 100)) << last_box();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(G.Graviel_Params.nombre_de_points(k), 0) << k;
  EXPECT_TRUE(G.Pattern_Readers.cvx_peaks.empty());
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 200, 20);
  graviel_test::write_file(dir / "m.CVX", "t\nd\nf\nw\npoints: -3\npeaks: 0\ncolumns\n");
  EXPECT_FALSE(load_result(G, dir / "m.CVX", 100));
  EXPECT_EQ(graviel_test::box_texts().front(), "Error reading line 5: number of points\n(line 5)");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  // A negative peak count is told with the line that holds it.
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 200, 20);
  graviel_test::write_file(dir / "p.CVX", "t\nd\nf\nw\npoints: 3\npeaks: -1\ncolumns\n");
  EXPECT_FALSE(load_result(G, dir / "p.CVX", 100));
  EXPECT_EQ(graviel_test::box_texts().front(), "Error reading line 6: number of peaks\n(line 6)");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  // A file shorter than its point count is refused, not shown with the store's earlier points.
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 200, 20);
  graviel_test::write_file(dir / "s.CVX", t.substr(0, t.rfind('\n', t.find("20.0400")) + 1));
  EXPECT_FALSE(load_result(G, dir / "s.CVX", 100));
  EXPECT_NE(graviel_test::box_texts().front().find("the file ends before point 4 of 100"), std::string::npos)
      << graviel_test::box_texts().front();
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

}  // namespace

namespace {

using namespace graviel;

std::string crystal_line(double stl, double obs, double calc, int h, int k, int l, const std::string& text) {
  char b[200];
  std::snprintf(b, sizeof b, "%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d%s\n", stl, obs, calc, 0.0, 0.0, h, k, l, text.c_str());
  return b;
}

TEST(GravielSingleCrystalResults, PlotTypes) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xtal");
  const std::string file = "YbMnO3 integrated intensities\n Sinthet/lamb   F2obs   F2calc\n" +
                           crystal_line(0.30, 200.0, 190.0, 1, 0, 0, "  first   ") + crystal_line(0.20, 200.0, 210.0, 0, 0, 2, "third") +
                           "\n" + crystal_line(0.10, 50.0, 60.0, 0, 1, 0, "") + "\n";  // blank lines: no reflections
  graviel_test::write_file(dir / "x.prf", file);
  struct Case {
    bool stl, flip, sort;
    int slots, x_space;
    std::vector<double> x;
    const char* label1;
    const char* x_legend;
  };
  const std::vector<Case> cases = {
      {true, false, false, 3, 4, {0.30, 0.20, 0.10}, "F2obs", "sinTheta / lambda (\xC5-1)"},
      {false, true, true, 3, -2, {1, 2, 3}, "R+/-_obs", "reflection number"},
      // F2obs 200 (first), 200 (third), 50: the exchange sort puts "third" before "first".
      {false, false, true, 1, -1, {50.0, 200.0, 200.0}, "F2calc", "F2obs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label1);
    graviel_test::start(G, platform::Script(), 6, 50, 20);
    G.Data_Import.plot_intensity_stl = c.stl;
    G.Data_Import.plot_flipping_ratio = c.flip;
    G.Data_Import.plot_f2calc_f2obs = !c.stl && !c.flip;
    G.Pattern_Readers.sort_by_x = c.sort;
    ASSERT_TRUE(load_result(G, dir / "x.prf", 101)) << last_box();
    EXPECT_TRUE(G.Data_Import.single_crystal_prf);
    EXPECT_EQ(G.Plot_State.Npat, c.slots);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(G.Graviel_Params.X(i, 1), c.x[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(G.Plot_State.X_space, c.x_space);
    EXPECT_EQ(G.Graviel_Params.data_file(1).title, c.label1);
    EXPECT_EQ(G.Text_Fonts.legend_X.text, c.x_legend);
    if (c.slots == 3) {
      EXPECT_EQ(G.Graviel_Params.Y(1, 2), 190.0);
      expect_difference(G, 3);
      EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(  1  0  0)  first");
    } else {
      EXPECT_EQ(G.Graviel_Params.Y(1, 1), 60.0);
      EXPECT_EQ(G.Graviel_Params.Y(2, 1), 210.0);
      EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(  0  0  2)third");
      EXPECT_EQ(G.Graviel_Params.H_ref(3).hkl, "(  1  0  0)  first");
      EXPECT_EQ(G.Text_Fonts.legend_Y.text, "F2calc");
    }
  }
  G.Data_Import.plot_intensity_stl = G.Data_Import.plot_flipping_ratio = G.Data_Import.plot_f2calc_f2obs = G.Pattern_Readers.sort_by_x = false;

  // The plot-type dialog when the program is not driven by a command file; Cancel loads nothing
  // and shows no message.
  graviel_test::start(G, platform::Script().dialog(3527, {{101, "0"}, {102, "1"}, {104, "1"}}, 1).dialog(3527, {}, 2), 6,
                      50, 20);
  G.Plot_State.current_file_name = (dir / "x.prf").string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  lecture_rietveld_file(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok) << last_box();
  EXPECT_TRUE(G.Data_Import.plot_intensity_stl);
  EXPECT_TRUE(G.Pattern_Readers.sort_by_x);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 0.10);  // sorted
  EXPECT_EQ(G.Plot_State.Npat, 3);
  lecture_rietveld_file(G);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 0);  // no curve of before counts as loaded
  EXPECT_FALSE(G.Data_Import.single_crystal_prf);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  G.Data_Import.plot_intensity_stl = G.Pattern_Readers.sort_by_x = false;

  // A bad reflection line is refused.
  graviel_test::start(G, platform::Script().box(1).box(1).box(1), 6, 50, 20);
  graviel_test::write_file(dir / "bad.prf", "t\n Sinthet/lamb\n" + crystal_line(0.3, 1, 2, 1, 0, 0, "") + "     0.2xx\n");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  EXPECT_FALSE(load_result(G, dir / "bad.prf", 101));
  G.Plot_State.log_file = false;
  EXPECT_EQ(graviel_test::box_texts().front(), "! Problem !");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  // A file cut short: the reader's message whole, why and where on lines of their own.
  graviel_test::start(G, platform::Script().box(1).box(1).box(1), 6, 50, 20);
  graviel_test::write_file(dir / "cut.CVX", "title\nfile\nformat\n");
  EXPECT_FALSE(load_result(G, dir / "cut.CVX", 100));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "Error reading line 4: wavelength\n(the file ends here)\n(line 4)");
  // The log line is the reader's own, the line of the file on a line after it.
  std::ifstream log(dir / "graviel.log");
  std::vector<std::string> lines;
  for (std::string l; std::getline(log, l);) lines.push_back(l);
  const auto at = std::find(lines.begin(), lines.end(), " => Problem to read PRF file for single crystal data");
  ASSERT_NE(at, lines.end());
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), " (line 4)");
}

// The menu rules read the plot kind the single-crystal reader sets: an observed-against-calculated
// plot greys the X-space conversions and offers the y = x line; an intensity against
// sin(theta)/lambda plot leaves the conversions to the X space and offers no y = x line.
TEST(GravielSingleCrystalResults, TheMenusFollowThePlotTypeRead) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xtal_menus");
  graviel_test::write_file(dir / "x.prf", "t\n Sinthet/lamb   F2obs   F2calc\n" + crystal_line(0.30, 200.0, 190.0, 1, 0, 0, "") +
                                              crystal_line(0.20, 100.0, 110.0, 0, 0, 2, ""));
  const auto greyed = [](int id) {
    const platform::Menu_Item* m = platform::Resources.menus.at(Main_Menu).item(id);
    return m && m->greyed;
  };
  for (const bool stl : {false, true}) {
    SCOPED_TRACE(stl);
    graviel_test::start(G, platform::Script(), 6, 50, 20);
    G.Data_Import.plot_intensity_stl = stl;
    G.Data_Import.plot_f2calc_f2obs = !stl;
    G.Data_Import.plot_flipping_ratio = false;
    G.Plot_State.prof_fit_type.Tavrel = true;
    ASSERT_TRUE(load_result(G, dir / "x.prf", 101)) << last_box();
    G.Plot_State.X_space = 1;
    modification_menus(G);
    EXPECT_EQ(greyed(707), stl);
    EXPECT_EQ(greyed(502), !stl);
    EXPECT_EQ(greyed(507), !stl);
  }
  G.Data_Import.plot_intensity_stl = G.Data_Import.plot_f2calc_f2obs = false;
  G.Plot_State.prof_fit_type.Tavrel = false;
}

// With no plot type set the points are F2calc against F2obs in one slot, and are labelled so.
TEST(GravielSingleCrystalResults, NoPlotTypeSetIsTheF2Plot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xtal_none");
  graviel_test::write_file(dir / "n.prf", "t\n Sinthet/lamb\n" + crystal_line(0.30, 200.0, 190.0, 1, 0, 0, "") +
                                              crystal_line(0.20, 50.0, 60.0, 0, 0, 2, ""));
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  G.Data_Import.plot_intensity_stl = G.Data_Import.plot_flipping_ratio = G.Data_Import.plot_f2calc_f2obs = false;
  ASSERT_TRUE(load_result(G, dir / "n.prf", 101)) << last_box();
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 50.0);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "F2calc");
  EXPECT_EQ(G.Plot_State.X_space, -1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "F2obs");  // not the 2theta legend of another kind of data
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "F2calc");
}

// The reflection lines are read by their columns: a value without a decimal point takes the
// field's implied decimals, an index too wide for three columns shows asterisks in the label;
// a line past MaxPoints fails the load with the store's report (not dropped without a word).
TEST(GravielSingleCrystalResults, ColumnsAsWritten) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("xtal_columns");
  std::string line2 = crystal_line(0.25, 0.0, 70.0, 1000, 0, 1, "");
  line2.replace(12, 12, "       12345");  // F2obs in F12.2 without its point: 123.45
  const std::string lines = "t\n Sinthet/lamb\n" + crystal_line(0.30, 200.0, 190.0, 1, 0, 0, "") + line2 +
                            crystal_line(0.35, 1.0, 2.0, 0, 0, 2, "");
  graviel_test::write_file(dir / "more.prf", lines + crystal_line(0.40, 1.0, 2.0, 0, 0, 3, "") + "\n");
  graviel_test::start(G, platform::Script().box(1).box(1).box(1).box(1), 6, 3, 20);
  G.Data_Import.plot_intensity_stl = true;
  EXPECT_FALSE(load_result(G, dir / "more.prf", 101));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "! NPTS = 4. Please increase MaxPoints in \"graviel.set !");
  // Nor past the reflection store, when it is the smaller.
  graviel_test::start(G, platform::Script().box(1).box(1).box(1).box(1), 6, 50, 2);
  EXPECT_FALSE(load_result(G, dir / "more.prf", 101));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "! Problem !\n(more reflections than Max_Refl)");
  graviel_test::write_file(dir / "c.prf", lines + "\n");  // a blank line after the last reflection
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 3, 20);
  G.Data_Import.plot_intensity_stl = true;
  ASSERT_TRUE(load_result(G, dir / "c.prf", 101)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 0.25);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 123.45);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 2), 70.0);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(***  0  1)");
  G.Data_Import.plot_intensity_stl = false;
}

}  // namespace

namespace {

using namespace graviel;

// A reflection line: indices in 4 columns, a 5-column real, the phase, then groups of a, b and
// the unused values.
std::string jana_reflection(const std::vector<int>& hkl, int phase, const std::vector<std::pair<double, double>>& groups,
                            bool three_values) {
  std::string s;
  char b[64];
  for (int v : hkl) {
    std::snprintf(b, sizeof b, "%4d", v);
    s += b;
  }
  std::snprintf(b, sizeof b, "%4.0f.%4d", 1.0, phase);
  s += b;
  for (const auto& g : groups) {
    std::snprintf(b, sizeof b, "%10.4f%10.4f", g.first, g.second);
    s += b;
    if (three_values) {
      std::snprintf(b, sizeof b, "%10.4f", 0.5);
      s += b;
    }
    std::snprintf(b, sizeof b, "%15.4E", 1.0);
    s += b;
  }
  return s + "\n";
}

TEST(GravielJanaResults, LayoutsReflectionsAndExcludedRegions) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("jana");
  // 2006 layout, two components, two phases with 3 and 4 indices, X kind 2 (shown in d).
  std::string t = "Block 1\n 2 1 2 2 3 4\n 2 1 2 2 3 4\n";
  t += jana_reflection({1, 1, 1, 0}, 1, {{30.1234, 0.01}, {30.2, 0.0}}, true);
  t += jana_reflection({2, 0, 0, 1}, 2, {{35.0, 0.0}, {35.1, 0.1}}, true);
  t += " 999\n";
  const double prof[][6] = {{0, 10, 9, 1, 30.0, 0}, {0, 12, 11, 1, 30.1, 0}, {0, 14, 15, 1, 30.2, 1},
                            {0, 16, 15, 1, 30.3, 0}, {0, 13, 12, 1, 30.4, 1}, {0, 11, 11, 1, 30.5, 0}};
  for (const auto& p : prof) {
    char b[128];
    std::snprintf(b, sizeof b, "%g %g %g %g %g %g\n", p[0], p[1], p[2], p[3], p[4], p[5]);
    t += b;
  }
  t += "   999.\n";
  graviel_test::write_file(dir / "j.prf", t);
  graviel_test::start(G, platform::Script().box(1), 6, 50, 20);
  ASSERT_TRUE(load_result(G, dir / "j.prf", 102)) << last_box();
  EXPECT_EQ(graviel_test::box_texts().front(), " ! Only the first data block of the Jana PRF file will be displayed  !");
  EXPECT_EQ(G.Plot_State.Npat, 4);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 4);  // two entries per line
  EXPECT_NEAR(G.Graviel_Params.X(1, 4), 30.1134, 1.0E-9);
  EXPECT_NEAR(G.Graviel_Params.X(4, 4), 35.0, 1.0E-9);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_wave, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).i_phase, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(  1  1  1  0)");
  EXPECT_EQ(G.Data_Import.n_phases, 2);
  EXPECT_TRUE(G.Plot_State.data_tof);
  EXPECT_FALSE(G.Plot_State.data_2theta);
  EXPECT_EQ(G.Plot_State.X_space, 3);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 6);
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 15.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 1.0);
  expect_difference(G, 6);
  // Runs of flag 0: points 1-2, 4 and 6 (closed by the last point).
  ASSERT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 3);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 30.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 30.1);
  EXPECT_EQ(G.Graviel_Params.ALOW(2), 30.3);
  EXPECT_EQ(G.Graviel_Params.AHIGH(2), 30.3);
  EXPECT_EQ(G.Graviel_Params.ALOW(3), 30.5);
  EXPECT_EQ(G.Graviel_Params.AHIGH(3), 30.5);
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");

  // 2000 layout: the indices probed from the first "." (column 17: three indices); no flag
  // column, a zero sigma excludes the point.
  std::string u = " 1 0\n 1 0\n";
  u += jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}}, true) + jana_reflection({1, 1, 0}, 1, {{28.5, 0.5}}, true) + " 999\n";
  u += "0 10 9 1 20.0\n0 10 9 0 20.1\n0 10 9 1 20.2\n999.\n";
  graviel_test::write_file(dir / "k.prf", u);
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  ASSERT_TRUE(load_result(G, dir / "k.prf", 102)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  EXPECT_EQ(G.Graviel_Params.X(2, 4), 28.0);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(  1  1  0)");
  ASSERT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 1);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 20.1);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 20.1);
  // Lines are read as their first 128 characters: a note past them is no flag column.
  u.replace(u.find("0 10 9 1 20.0\n"), 14, "0 10 9 1 20.0" + std::string(120, ' ') + "1\n");
  graviel_test::write_file(dir / "k.prf", u);
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  ASSERT_TRUE(load_result(G, dir / "k.prf", 102)) << last_box();
  ASSERT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 1);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 20.1);

  // An index too wide for its three columns of the label shows asterisks.
  std::string w = " 1 0\n 1 0\n";
  w += jana_reflection({-100, 0, 1}, 1, {{20.0, 0.0}}, true) + jana_reflection({1, 1, 0}, 1, {{28.5, 0.5}}, true) + " 999\n";
  w += "0 10 9 1 20.0\n0 10 9 1 20.1\n999.\n";
  graviel_test::write_file(dir / "w.prf", w);
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  ASSERT_TRUE(load_result(G, dir / "w.prf", 102)) << last_box();
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(***  0  1)");
  // Header errors.
  struct Bad {
    std::string header;
    std::string message;
  };
  const std::vector<Bad> bad = {
      {" 2 0 0 16 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3\n", "Max. number of phases > 15 !\n(line 1)"},
      {" 2 0 0 2 3 0\n", "Error reading first line of Jana PRF file !\n(line 1)"},
      {" 2 0 0 -1 3\n", "Error reading first line of Jana PRF file !\n(line 1)"},
      {" 2 0 0 2 -3 -1\n", "Error reading first line of Jana PRF file !\n(line 1)"},
      {" 1 0\n 1 0\n" + std::string(31, ' ') + "1.\n", "Dimension limited to 6 !\n(line 3)"},
      {" 1 0\n 1 0\n" + std::string(17, ' ') + "1.\n", "Error reading first line of Jana PRF file !\n(line 3)"},
  };
  // A 2006 header may give more than six indices: only a probed count is limited to six.
  std::string seven = " 2 0 0 1 7\n 2 0 0 1 7\n";
  seven += jana_reflection({1, 0, 0, 1, -1, 2, 3}, 1, {{20.0, 0.0}}, true) +
           jana_reflection({1, 1, 0, 1, -1, 2, 3}, 1, {{20.05, 0.0}}, true) + " 999\n0 10 9 1 20.0\n0 10 9 1 20.1\n999.\n";
  graviel_test::write_file(dir / "seven.prf", seven);
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  ASSERT_TRUE(load_result(G, dir / "seven.prf", 102)) << last_box();
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(  1  0  0  1 -1  2  3)");
  EXPECT_EQ(G.Graviel_Params.X(1, 4), 20.0);
  // Only a phase of 0 indices is refused: with another phase of three, a negative count leaves
  // three indices to read.
  std::string negative = " 2 0 0 2 -1 3\n 2 0 0 2 -1 3\n";
  negative += jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}}, true) + jana_reflection({1, 1, 0}, 2, {{20.05, 0.0}}, true) +
              " 999\n0 10 9 1 20.0\n0 10 9 1 20.1\n999.\n";
  graviel_test::write_file(dir / "negative.prf", negative);
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  ASSERT_TRUE(load_result(G, dir / "negative.prf", 102)) << last_box();
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(  1  0  0)");
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
    graviel_test::write_file(dir / "bad.prf", b.header + b.header);
    EXPECT_FALSE(load_result(G, dir / "bad.prf", 102));
    EXPECT_EQ(graviel_test::box_texts().front(), b.message);
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
}

// A profile of no points: no last x is read for the plot limits, which stay as they were (the
// result file, holding no point, is then refused).
TEST(GravielJanaResults, ProfileOfNoPointsLeavesThePlotLimits) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("jana_empty");
  graviel_test::write_file(dir / "e.prf", " 2 0 0 1 3\n 2 0 0 1 3\n" +
                                              jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}}, false) + " 999\n999.\n");
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
  G.Data_Import.x_plot_min = 5.0;
  G.Data_Import.x_plot_max = 7.0;
  EXPECT_FALSE(load_result(G, dir / "e.prf", 102));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
  EXPECT_EQ(G.Data_Import.x_plot_min, 5.0);
  EXPECT_EQ(G.Data_Import.x_plot_max, 7.0);
  fs::remove_all(dir);
}

// The lines whose fields a Jana reader counts warn of a "-NaN" field; the first value of a
// profile line is not kept, so a NaN there loads, while one among the kept values is refused.
TEST(GravielJanaResults, CountedLinesWarnOfNaN) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("jana_nan");
  const std::string head = " 2 0 0 1 3\n 2 0 0 1 3\n" + jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}}, false) +
                           jana_reflection({1, 1, 0}, 1, {{20.05, 0.0}}, false) + " 999\n";
  graviel_test::write_file(dir / "a.prf", head + "-NaN 10 9 1 20.0\n-NaN 11 9 1 20.1\n999.\n");
  graviel_test::start(G, platform::Script().box(1).box(1).box(1), 6, 50, 20);
  ASSERT_TRUE(load_result(G, dir / "a.prf", 102)) << last_box();
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{" ==> Error reading: string  1 is -NaN !!"}));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 20.1);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 11.0);

  graviel_test::write_file(dir / "b.prf", head + "0 10 -NaN 1 20.0\n0 11 9 1 20.1\n999.\n");
  graviel_test::start(G, platform::Script().box(1).box(1).box(1), 6, 50, 20);
  EXPECT_FALSE(load_result(G, dir / "b.prf", 102));
  const auto boxes = graviel_test::box_texts();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], " ==> Error reading: string  3 is -NaN !!");
  EXPECT_EQ(boxes[1], "Error reading \"X Yobs Ycalc\" line !\n(line 6)");
  fs::remove_all(dir);
}

// A value that is no finite number is refused at its line, in every layout, and so is a Jana
// profile line short of its values.
TEST(GravielOutsideResults, NonFiniteOrMissingValuesAreRefusedAtTheirLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("nonfinite");
  struct Row {
    const char* file;
    int format;
    std::string text;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"n.pat", 103, "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 100 90 10 5\n10.1 NaN 90 10 5\nEND\nX\n",
       "Error readind X, Y, background values\n(line 4)"},
      {"n.gra", 104, "10.0 100 90 7\n10.1 inf 90 7\n", "Error reading \"X Yobs Ycalc ...\" line !\n(line 2)"},
      {"n.PLG", 106, "# s\n20.0 10 9 1\n20.1 nan 9 1\n", "Error reading \"X Yobs Ycalc ...\" line !\n(line 3)"},
      {"n.prf", 102, " 2 0 0 1 3\n 2 0 0 1 3\n 999\n0 10 9 1 20.0\n0 10 Infinity 1 20.1\n999.\n",
       "Error reading \"X Yobs Ycalc\" line !\n(line 5)"},
      // A Jana profile line short of its x is refused as well.
      {"s.prf", 102, " 2 0 0 1 3\n 2 0 0 1 3\n 999\n0 10 9 1 20.0\n0 10 9 1\n999.\n",
       "Error reading \"X Yobs Ycalc\" line !\n(line 5)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
    graviel_test::write_file(dir / r.file, r.text);
    EXPECT_FALSE(load_result(G, dir / r.file, r.format));
    EXPECT_EQ(graviel_test::box_texts().front(), r.message);
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
}

}  // namespace
