// The profile result files and multi-counter scans both plotting programs must read alike, read
// here through this program's loader: the points, reflections and axis of each layout, and damaged files refused
// with the file and the line named.
#include "graviel_fixture.h"
#include "patterns/tests/prf_cases.h"
#include "graviel/shell/graviel_job.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

bool load(graviel::Graviel_Job& G, const fs::path& p) {
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.run_Graviel_by_command_line = true;  // no folder listing, no plot-type dialog
  G.Data_Import.plot_intensity_stl = true;           // single crystal: intensities against sin(theta)/lambda
  G.Data_Import.plot_f2calc_f2obs = G.Data_Import.plot_flipping_ratio = G.Pattern_Readers.sort_by_x = false;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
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

}  // namespace
