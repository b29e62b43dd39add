// The profile result files and multi-counter scans both plotting programs must read alike, read
// here through this program's loader: the points, reflections and axis of each layout, and damaged files refused
// with the file and the line named.
#include "graviel_fixture.h"
#include "patterns/tests/prf_cases.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// A load of a command line (no folder listing, no plot-type dialog, no reading box), or with
// interactive true one of the refinement run's profile file (no folder listing either).
bool load(graviel::Graviel_Job& G, const fs::path& p, bool interactive = false) {
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.run_Graviel_by_command_line = !interactive;
  G.Data_Import.refinement_prf_mode = interactive;
  G.Data_Import.plot_intensity_stl = true;           // single crystal: intensities against sin(theta)/lambda
  G.Data_Import.plot_f2calc_f2obs = G.Data_Import.plot_flipping_ratio = G.Pattern_Readers.sort_by_x = false;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  G.Data_Import.refinement_prf_mode = false;
  return G.Plot_State.Lecture_ok;
}

TEST(GravielPrfLayouts, EveryLayoutGivesTheCaseResult) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_table");
  for (const prf_cases::Case& c : prf_cases::all()) {
    SCOPED_TRACE(c.name);
    graviel_test::write_file(dir / "case.prf", c.text);
    graviel_test::start(G, platform::Script(), 6, 100, 10);
    ASSERT_TRUE(load(G, dir / "case.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), c.npts);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), c.nrefl);
    EXPECT_EQ(G.Data_Import.n_phases, std::max(c.nphases, c.name == "single crystal" ? 1 : 0));
    EXPECT_EQ(G.Plot_State.data_tof, c.axis == prf_cases::Axis::Time_Of_Flight);
    EXPECT_EQ(G.Plot_State.data_energy, c.axis == prf_cases::Axis::Energy);
    if (c.lambda1 != 0.0) {
      EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), c.lambda1);
    }
    for (const auto& q : c.points) {
      EXPECT_NEAR(G.Graviel_Params.X(q.index + 1, 1), q.x, 1e-6) << q.index;
      EXPECT_NEAR(G.Graviel_Params.Y(q.index + 1, 1), q.yobs, 1e-6) << q.index;
      EXPECT_NEAR(G.Graviel_Params.Y(q.index + 1, 2), q.ycalc, 1e-6) << q.index;
    }
    for (const auto& f : c.reflections) {
      EXPECT_NEAR(G.Graviel_Params.X(f.index + 1, 4), f.position, 1e-6) << f.index;
      if (f.phase != 0) {
        EXPECT_EQ(G.Graviel_Params.H_ref(f.index + 1).i_phase, f.phase) << f.index;
      }
      if (!f.hkl.empty()) {
        EXPECT_EQ(G.Graviel_Params.H_ref(f.index + 1).hkl.substr(0, 11), f.hkl) << f.index;
      }
    }
  }
}

TEST(GravielPrfLayouts, DamagedFilesNameTheFileAndTheLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_damaged");
  for (const prf_cases::Case& c : prf_cases::all())
    for (const prf_cases::Damaged& d : c.damaged) {
      if (d.profile_whole) continue;  // this program goes on at the end of such a file
      SCOPED_TRACE(c.name + ": " + d.name);
      graviel_test::write_file(dir / "broken.prf", d.text);
      graviel_test::start(G, platform::Script().box().box().box().box(), 6, 100, 10);
      EXPECT_FALSE(load(G, dir / "broken.prf"));
      EXPECT_EQ(G.Plot_State.Npat, 0);
      EXPECT_EQ(G.Data_Import.data_line, d.line);
      const auto boxes = platform::Scripted.of("box");
      ASSERT_FALSE(boxes.empty());
      EXPECT_NE(boxes.front().box.title.find("broken.prf"), std::string::npos) << boxes.front().box.title;
      // The single-crystal reader names the line in the log only.
      if (c.name != "single crystal") {
        EXPECT_NE(boxes.front().box.text.find("(line " + std::to_string(d.line) + ")"), std::string::npos)
            << boxes.front().box.text;
      }
    }
}

// A profile file of the current layout +3: two phases, three points, three reflections.
std::string plus3_file(const std::string& title, const std::string& x1, const char* heights[3]) {
  using prf_cases::detail::fmt;
  std::string t = title + "\n" + fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 2, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  t += "     2     1     0     0     0\n";
  std::string heading = " 2Theta      Yobs      Ycal   Yobs-Ycal   Backg";
  heading.resize(45, ' ');
  t += heading + "|\n";  // 46 columns: the +3 layout
  const char* xs[3] = {x1.c_str(), "     10.1000", "     10.2000"};
  for (int i = 0; i < 3; ++i) t += fmt("%s %8.0f %8.0f %8.0f %8.0f\n", xs[i], 100.0 + i, 90.0 + i, 10.0, 5.0);
  const int waves[3] = {1, 2, 1};
  for (int j = 0; j < 3; ++j)
    t += fmt("%12.4f%37s%s (%3d%3d%3d) %3d%3d\n", 10.05 + 0.05 * j, "", heights[j], j + 1, 0, 1, 0, waves[j]);
  return t;
}

TEST(GravielPrfLayouts, CurrentLayoutRowsFromTickHeightsAndFixedFields) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_rows");
  // Three heights for two phases: the rows are the first two heights in decreasing order; the
  // third height, beyond them, gives no row (its reflection keeps the row it had). Heights with
  // decimals; an x field without a point has four decimals.
  const char* heights[3] = {"   20.25", "   10.00", "    35.5"};
  graviel_test::write_file(dir / "rows.prf", plus3_file("A title of 19 charsCELL: 5.1 5.1 5.1", "      100000", heights));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  G.Graviel_Params.H_ref(3).i_phase = 7;
  G.Data_Import.exclude_cell_from_title = true;
  ASSERT_TRUE(load(G, dir / "rows.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  G.Data_Import.exclude_cell_from_title = false;
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "A title of 19 chars");
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).i_phase, 1);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_phase, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).i_phase, 7);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.H_ref(2).wave, 1.5444);  // component 2
  EXPECT_DOUBLE_EQ(G.Graviel_Params.H_ref(3).wave, 1.5406);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(  2  0  1)");
}

TEST(GravielPrfLayouts, IgorTextBlocksWithoutBeginAndBeyondTheStore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_igor");
  // In the order of the file, each WAVES line without its BEGIN line gives its box (that line is
  // dropped) and each point beyond the store its box (the point is skipped); the read ends well
  // at the "X" line.
  std::string text = "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\n";
  for (int i = 0; i < 6; ++i) text += std::to_string(10.0 + i) + " " + std::to_string(100 + i) + " 90 10\n";
  text += "END\nWAVES     Phase1, tik1\n  10.5   -5\n  11.5   -5\n  12.5   -5\nEND\nX Silent 1\n";
  graviel_test::write_file(dir / "igor.prf", text);
  platform::Script script;
  for (int i = 0; i < 6; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 4, 10);
  ASSERT_TRUE(load(G, dir / "igor.prf"));
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{"! Erroneous format!", "! NPTS = 4. Please increase MaxPoints in \"graviel.set !",
                                      "! Erroneous format!"}));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 4);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 11.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(4, 1), 14.0);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  EXPECT_TRUE(G.Plot_State.data_2theta);
  // Points past the store in a longer block: a box for each.
  std::string longer = "IGOR\nWAVES     TwoTheta,       Icalc\nBEGIN\n";
  for (int i = 0; i < 7; ++i) longer += std::to_string(10.0 + i) + " 90\n";
  graviel_test::write_file(dir / "longer.prf", longer + "END\nX Silent 1\n");
  graviel_test::start(G, platform::Script().box().box().box().box(), 6, 4, 10);
  ASSERT_TRUE(load(G, dir / "longer.prf"));
  EXPECT_EQ(graviel_test::box_texts(),
            std::vector<std::string>(3, "! NPTS = 4. Please increase MaxPoints in \"graviel.set !"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 4);
  // A file that ends before the BEGIN line of a block names the block's WAVES line.
  graviel_test::write_file(dir / "cut.prf", "IGOR\nWAVES     TwoTheta,       Icalc\n");
  graviel_test::start(G, platform::Script().box().box().box(), 6, 4, 10);
  EXPECT_FALSE(load(G, dir / "cut.prf"));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front().rfind("Error reading \"WAVES     TwoTheta,       Icalc\" line !", 0), 0u)
      << graviel_test::box_texts().front();
  // A text without profile points is refused, not loaded empty.
  graviel_test::write_file(dir / "empty.prf", "IGOR\nWAVES     Phase1, tik1\nBEGIN\n  10.5   -5\nEND\nX Silent 1\n");
  graviel_test::start(G, platform::Script().box().box().box(), 6, 4, 10);
  EXPECT_FALSE(load(G, dir / "empty.prf"));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "! Erroneous format!");
}

// The value lines of the IGOR text hold all their values, also those not kept: a point line
// x, Yobs, Ycalc and the difference, a tick line the position and a value, a region line a limit
// and a value.
TEST(GravielPrfLayouts, IgorValueLinesHoldAllTheirValues) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_igor_values");
  const std::string profile = "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n10.0 100 90 10\n";
  const struct {
    std::string text, message;
  } bad[] = {
      {profile + "10.1 101 91\nEND\nX\n", "Error reading \"X Yobs Ycalc Ydiff\" line !\n(line 5)"},
      {profile + "END\nWAVES     Phase1, tik1\nBEGIN\n10.5\nEND\nX\n", "Error reading \"X_ref    Ydiff\" line !\n(line 8)"},
      {profile + "END\nWAVES Excrg1, excl1\nBEGIN\n10.2\n10.3 0\nEND\nX\n", "Error reading \"ALOW Ydiff\" line !\n(line 8)"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.message);
    graviel_test::write_file(dir / "igor.prf", c.text);
    graviel_test::start(G, platform::Script().box().box().box(), 6, 100, 10);
    EXPECT_FALSE(load(G, dir / "igor.prf"));
    ASSERT_FALSE(graviel_test::box_texts().empty());
    EXPECT_EQ(graviel_test::box_texts().front(), c.message);
  }
}

bool load_scan(graviel::Graviel_Job& G, const fs::path& p) {
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = 52;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

TEST(GravielPrfLayouts, MultiCounterScansGiveTheCaseResult) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("counter_layouts_table");
  for (const prf_cases::Counter_Case& c : prf_cases::counter_cases()) {
    SCOPED_TRACE(c.name);
    graviel_test::write_file(dir / "case.7w4", c.text);
    platform::Script script;
    for (int i = 0; i < 5; ++i) script.box();
    graviel_test::start(G, std::move(script), 80, 1000);
    ASSERT_TRUE(load_scan(G, dir / "case.7w4"));
    ASSERT_EQ(G.Plot_State.Npat, c.counters);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), c.wavelength);
    // The plot leaves out the scan's last record: npts records give npts - 1 points.
    for (int k = 1; k <= c.counters; ++k) ASSERT_EQ(G.Graviel_Params.nombre_de_points(k), c.npts - 1) << k;
    for (const auto& q : c.points) {
      if (q.index + 1 >= c.npts) continue;
      EXPECT_NEAR(G.Graviel_Params.X(q.index + 1, q.counter), q.x, 1e-9) << q.counter;
      EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(q.index + 1, q.counter), q.y) << q.counter;
    }
    for (const prf_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(d.name);
      // Here the end of the file after the shifts ends the reading (GravielMultiDetector).
      if (d.name == std::string("ends after line 6")) continue;
      graviel_test::write_file(dir / "broken.7w4", d.text);
      platform::Script boxes;
      for (int i = 0; i < 5; ++i) boxes.box();
      graviel_test::start(G, std::move(boxes), 80, 1000);
      EXPECT_FALSE(load_scan(G, dir / "broken.7w4"));
      const auto shown = platform::Scripted.of("box");
      ASSERT_FALSE(shown.empty());
      EXPECT_NE(shown.front().box.title.find("broken.7w4"), std::string::npos) << shown.front().box.title;
      EXPECT_NE(shown.front().box.text.find("(line " + std::to_string(d.line) + ")"), std::string::npos)
          << shown.front().box.text;
    }
  }
}

// The lines of the older layout with one propagation vector on the line given; its first
// reflection belongs to it.
std::vector<std::string> blocks_with_vector(const std::string& vector) {
  using prf_cases::detail::fmt;
  std::vector<std::string> l = prf_cases::detail::lines(prf_cases::blocks_energy().text);
  l[4] = fmt("%5d%5d", 2, 1);
  l.push_back(vector);
  l.push_back(fmt("%3d%3d", 1, 0));
  return l;
}

// An end of file in a line the reader tests goes on with the values it has: an old-layout file
// that ends after its reflections is loaded, and what it did not give stays as the store held
// it; a file without its first or second line is in no layout.
TEST(GravielPrfLayouts, FileEndingInItsLastListsKeepsWhatItHas) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_end");
  // Lines 12 and 13 the excluded count and region, 14 the vector, 15 the vector indices.
  const std::vector<std::string> l = blocks_with_vector("  0.5  0.0  0.5");
  ASSERT_EQ(l.size(), 15u);
  const struct {
    std::size_t lines;
    int regions;
    double low;
    const char* vector;
    int vk;
  } cases[] = {{15, 1, 18.5, "[  0.5  0.0  0.5               ]", 1}, {14, 1, 18.5, "[  0.5  0.0  0.5               ]", 5},
               {13, 1, 18.5, "[held]", 5},             {12, 1, 7.0, "[held]", 5},
               {11, 2, 7.0, "[held]", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    graviel_test::write_file(dir / "end.prf", prf_cases::detail::join(l, c.lines));
    graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
    G.Plot_Driver.nombre_de_regions_exclues = 2;
    G.Graviel_Params.ALOW(1) = 7.0;
    G.Graviel_Params.vecteur_k(1, 1) = "[held]";
    G.Graviel_Params.H_ref(1).i_vk = 5;
    ASSERT_TRUE(load(G, dir / "end.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
    EXPECT_TRUE(graviel_test::box_texts().empty());
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 10);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 4), 15.25);
    EXPECT_EQ(G.Plot_Driver.nombre_de_regions_exclues, c.regions);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.ALOW(1), c.low);
    EXPECT_EQ(G.Graviel_Params.vecteur_k(1, 1), c.vector);
    EXPECT_EQ(G.Graviel_Params.H_ref(1).i_vk, c.vk);
  }
  // Cut in its counts the same file is refused (its points are not there), at its last line.
  graviel_test::write_file(dir / "end.prf", prf_cases::detail::join(l, 4));
  graviel_test::start(G, platform::Script().box().box().box(), 6, 100, 10);
  EXPECT_FALSE(load(G, dir / "end.prf"));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "Error reading reflexions and K numbers for each phase\n(line 4)");
  // No line, or a title only: blank lines, in no layout; the layout's box names the file.
  for (const char* text : {"", "A title\n"}) {
    SCOPED_TRACE(text);
    graviel_test::write_file(dir / "end.prf", text);
    graviel_test::start(G, platform::Script().box().box().box(), 6, 100, 10);
    EXPECT_FALSE(load(G, dir / "end.prf"));
    EXPECT_EQ(G.Plot_State.Npat, 0);
    EXPECT_EQ(graviel_test::box_texts(),
              (std::vector<std::string>{"Error reading the " + (dir / "end.prf").string() + " PRF file (IPL2=+/- 3)",
                                        "Problem reading the data file: erroneous format ?"}));
  }
}

// Propagation-vector lines are texts, kept as the labels of their vectors; every line is read as
// its first 128 characters.
TEST(GravielPrfLayouts, VectorLinesAreTextsAndLinesAre128Characters) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_texts");
  // The older layout with one vector, written as a text that holds no three numbers.
  std::vector<std::string> l = blocks_with_vector("k = (1/2, 0, 1/2) of the magnetic phase");
  graviel_test::write_file(dir / "old.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "old.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  EXPECT_EQ(G.Graviel_Params.vecteur_k(1, 1), "[k = (1/2, 0, 1/2) of the magne]");
  EXPECT_EQ(G.Graviel_Params.H_ref(1).i_vk, 1);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_vk, 0);
  // The current layout: a heading line with a note past column 128 still has its 46 characters.
  const char* heights[3] = {"   35.00", "   20.00", "   35.00"};
  l = prf_cases::detail::lines(plus3_file("two phases", "     10.0000", heights));
  l[3] += std::string(130 - l[3].size(), ' ') + "note";
  graviel_test::write_file(dir / "long.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "long.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_phase, 2);
}

// The older layout with three reflections whose code line is given (eight fields of 10 a line).
std::string blocks_with_codes(const std::string& code_line) {
  using prf_cases::detail::fmt;
  std::string t = "three reflections\n" + fmt("3111   1.0000%9.4f\n", 0.0);
  t += fmt("%8.3f%8.3f%8.5f%8d%8d\n", 10.2, 10.0, 0.1, 8, 0);
  t += fmt("%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f\n", 2, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0);
  t += fmt("%5d%5d%5d%5d\n", 1, 2, 0, 0);
  t += "  100.0   101.0   102.0 \n   90.0    91.0    92.0 \n" + code_line + "\n";
  t += fmt("%8.3f%8.3f%8.3f\n%8d\n", 10.05, 10.1, 10.15, 0);
  return t;
}

TEST(GravielPrfLayouts, BlockLayoutCodesAreReadByTheirFieldsOfTen) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_codes");
  auto code = [](int phase, int wave, int h, int k, int l) {
    return phase * (1 << 27) + wave * (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  };
  // A blank first field is a code of 0: the two codes after it are the second and third
  // reflections, not the first two with the third taken from the line of positions.
  graviel_test::write_file(dir / "blank.prf", blocks_with_codes(prf_cases::detail::fmt("%10s%10d%10d", "", code(1, 2, 1, 0, 0), code(2, 1, 0, 2, 1))));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "blank.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).code, 0);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_phase, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.H_ref(2).wave, 1.5444);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).i_phase, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).hkl, "(  0  2  1)");
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 4), 10.15);
  // A code line that cannot be read fails the load at its line (the reflections of the file
  // read before are not drawn as this file's).
  graviel_test::write_file(dir / "stars.prf", blocks_with_codes(prf_cases::detail::fmt("%10d**********%10d", code(1, 1, 1, 0, 0), code(2, 1, 0, 2, 1))));
  graviel_test::start(G, platform::Script().box().box().box(), 6, 100, 10);
  EXPECT_FALSE(load(G, dir / "stars.prf"));
  EXPECT_EQ(G.Data_Import.data_line, 8);
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_NE(graviel_test::box_texts().front().find("Error reading reflection codes"), std::string::npos) << graviel_test::box_texts().front();
}

// Six phases with propagation vectors in phases 1 and 6: the count line as the refinement
// program writes it (16i5), every vector count in its own field of 5. A vector's text is its
// line's first 30 columns between brackets.
TEST(GravielPrfLayouts, BlockLayoutCountsOfSixPhasesWithVectors) {
  using prf_cases::detail::fmt;
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_six_phases");
  auto code = [](int phase, int h, int k, int l) { return phase * (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128); };
  std::string t = "six phases\n" + fmt("3111   1.0000%9.4f\n", 0.0);
  t += fmt("%8.3f%8.3f%8.5f%8d%8d\n", 10.2, 10.0, 0.1, 8, 0);
  t += fmt("%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f\n", 6, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0);
  for (int v : {2, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1}) t += fmt("%5d", v);
  t += "\n  100.0   101.0   102.0 \n   90.0    91.0    92.0 \n";
  t += fmt("%10d%10d%10d\n", code(1, 1, 0, 0), code(1, 2, 0, 0), code(6, 0, 0, 1));
  t += fmt("%8.3f%8.3f%8.3f\n%8d\n", 10.05, 10.1, 10.15, 0);
  t += "  0.5  0.0  0.5\n  0.0  0.0 0.25\n" + fmt("%3d%3d%3d\n", 1, 0, 1);
  graviel_test::write_file(dir / "six.prf", t);
  graviel_test::start(G, platform::Script().box().box(), 8, 100, 10);
  ASSERT_TRUE(load(G, dir / "six.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).i_phase, 6);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).i_vk, 1);
  EXPECT_EQ(G.Graviel_Params.vecteur_k(1, 1), "[  0.5  0.0  0.5               ]");
  EXPECT_EQ(G.Graviel_Params.vecteur_k(6, 1), "[  0.0  0.0 0.25               ]");
}

// A result file that fails to load leaves the reading box as it was shown for its reading; a good
// one leaves it with the processing text.
TEST(GravielPrfLayouts, FailedResultFileLeavesTheReadingBox) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_box");
  graviel_test::write_file(dir / "bad.prf", blocks_with_codes("**********"));
  graviel_test::start(G, platform::Script().box().box().box().box(), 6, 100, 10);
  EXPECT_FALSE(load(G, dir / "bad.prf", true));
  ASSERT_NE(platform::loaded_dialog(reading_data_box), nullptr);
  EXPECT_EQ(platform::loaded_dialog(reading_data_box)->fields[0].text, "Graviel is reading the data");
  graviel_test::write_file(dir / "good.prf", blocks_with_codes("         1         2         3"));
  EXPECT_TRUE(load(G, dir / "good.prf", true));
  ASSERT_NE(platform::loaded_dialog(reading_data_box), nullptr);
  EXPECT_EQ(platform::loaded_dialog(reading_data_box)->fields[0].text, "Processing data for plot. Please wait ...");
  close_reading_data_box();
}

// Fields read in their columns: an index of the older layout's code that does not fit its three
// columns is written as asterisks; the current layout's excluded limits are F14.5 fields (no
// point: five decimals); the heading's length counts to its last blank, a tab being no blank.
TEST(GravielPrfLayouts, FieldsReadAndWrittenInTheirColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_columns");
  const int code = (1 << 27) + (1 << 24) + 0 * 65536 + 128 * 256 + 129;  // h = -128, k = 0, l = 1
  graviel_test::write_file(dir / "index.prf", blocks_with_codes(prf_cases::detail::fmt("%10d%10d%10d", code, code, code)));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "index.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(***  0  1)");
  const char* heights[3] = {"   35.00", "   20.00", "   35.00"};
  std::vector<std::string> l = prf_cases::detail::lines(plus3_file("one region", "     10.0000", heights));
  l[2] = "     2     1     0     0     1";
  l.insert(l.begin() + 3, "        100000       1020000");
  graviel_test::write_file(dir / "region.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "region.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  ASSERT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.ALOW(1), 1.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.AHIGH(1), 10.2);
  l = prf_cases::detail::lines(plus3_file("tabbed heading", "     10.0000", heights));
  l[3] = l[3].substr(0, 45) + "\t";
  graviel_test::write_file(dir / "tab.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "tab.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
}

// The current layout's counts are integers in free format: a count written as a real does not
// read; a negative excluded-region count reads no region.
TEST(GravielPrfLayouts, CurrentLayoutCountsAreIntegersAsWritten) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_counts");
  const char* heights[3] = {"   35.00", "   20.00", "   35.00"};
  std::vector<std::string> l = prf_cases::detail::lines(plus3_file("counts", "     10.0000", heights));
  l[2] = "     2     1     0     0    -1";
  graviel_test::write_file(dir / "negative.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "negative.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  EXPECT_LE(G.Plot_Driver.nombre_de_regions_exclues, 0);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
  l[2] = "     2.    1     0     0     0";
  graviel_test::write_file(dir / "real.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box().box(), 6, 100, 10);
  EXPECT_FALSE(load(G, dir / "real.prf"));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "Error reading num. of reflections & Propagation vectors\n(line 3)");
  // A header of no point is refused: there would be no value to place the difference curve and
  // the ticks from.
  l = prf_cases::detail::lines(plus3_file("no point", "     10.0000", heights));
  l[1] = prf_cases::detail::fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d", 2, 0, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  graviel_test::write_file(dir / "none.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box().box(), 6, 100, 10);
  EXPECT_FALSE(load(G, dir / "none.prf"));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front().rfind("Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code", 0), 0u)
      << graviel_test::box_texts().front();
}

// The header's wavelength is taken before the counts are read: a counts line that cannot be read
// fails the load with the wavelength and its flag already set (both layouts).
TEST(GravielPrfLayouts, HeaderWavelengthIsTakenBeforeTheCounts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_wavelength");
  const char* heights[3] = {"   35.00", "   20.00", "   35.00"};
  std::vector<std::string> current = prf_cases::detail::lines(plus3_file("counts", "     10.0000", heights));
  current[2] = "     2     x     0     0     0";
  std::vector<std::string> blocks = prf_cases::detail::lines(blocks_with_codes("    1    2    3"));
  blocks[4] = "    1    x    0    0";
  const std::vector<std::string>* files[] = {&current, &blocks};
  for (const auto* f : files) {
    SCOPED_TRACE((*f)[1]);
    graviel_test::write_file(dir / "w.prf", prf_cases::detail::join(*f));
    graviel_test::start(G, platform::Script().box().box().box(), 6, 100, 10);
    G.Data_Import.wavelength_known = false;
    G.Graviel_Params.longueur_d_onde(1) = G.Graviel_Params.longueur_d_onde(4) = 0.0;
    EXPECT_FALSE(load(G, dir / "w.prf"));
    EXPECT_TRUE(G.Data_Import.wavelength_known);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(4), 1.5406);
  }
  fs::remove_all(dir);
}

// A window kept from another file that holds none of this file's points: the difference curve
// and the ticks are placed from the whole pattern, not some 1.0E9 away.
TEST(GravielPrfLayouts, KeptWindowWithoutPointsPlacesFromTheWholePattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_window");
  const char* heights[3] = {"   35.00", "   20.00", "   35.00"};
  graviel_test::write_file(dir / "window.prf", plus3_file("window", "     10.0000", heights));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  G.Data_Import.keep_x_window = true;
  G.Data_Import.x_plot_min = 100.0, G.Data_Import.x_plot_max = 200.0;
  ASSERT_TRUE(load(G, dir / "window.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  G.Data_Import.keep_x_window = false;
  EXPECT_LT(std::fabs(G.Graviel_Params.Y(1, 3)), 1000.0);
  EXPECT_LT(std::fabs(G.Graviel_Params.Y(1, 4)), 1000.0);
  EXPECT_LT(G.Graviel_Params.Y(1, 4), 90.0);  // below the lowest intensity
}

// A seven-item header of a 2theta file clears a time-of-flight kind the file before left set: its
// abscissae are corrected as 2theta (x less glb1 + glb8 cos(x/2)), not as times of flight.
TEST(GravielPrfLayouts, SevenItemHeaderClearsTheOtherKinds) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_seven");
  const char* heights[3] = {"   35.00", "   20.00", "   35.00"};
  std::vector<std::string> l = prf_cases::detail::lines(plus3_file("seven items", "     10.0000", heights));
  l[1] = prf_cases::detail::fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f", 2, 3, 1.5406, 1.5444, 0.0, 1.0, 0.0);
  graviel_test::write_file(dir / "seven.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  G.Plot_State.data_tof = G.Plot_State.data_energy = true;
  ASSERT_TRUE(load(G, dir / "seven.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  EXPECT_TRUE(G.Plot_State.data_2theta);
  EXPECT_FALSE(G.Plot_State.data_tof);
  EXPECT_FALSE(G.Plot_State.data_energy);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 10.0 - std::cos(5.0 * std::acos(-1.0) / 180.0), 1e-9);
}

// The older layout's excluded-region count is taken as written: a negative one reads no region.
TEST(GravielPrfLayouts, BlockLayoutNegativeExcludedCountReadsNoRegion) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_layouts_excluded");
  std::vector<std::string> l = prf_cases::detail::lines(blocks_with_codes("         1         2         3"));
  l.back() = "      -2";
  graviel_test::write_file(dir / "negative.prf", prf_cases::detail::join(l));
  graviel_test::start(G, platform::Script().box().box(), 6, 100, 10);
  ASSERT_TRUE(load(G, dir / "negative.prf")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().front());
  EXPECT_LE(G.Plot_Driver.nombre_de_regions_exclues, 0);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
}

}  // namespace
