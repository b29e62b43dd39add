// The plotting program's UXD loads: the start keys and header values every program reads alike,
// the wavelength of the file's header in every range, and damaged files refused with the line.
#include <string>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

bool load_uxd(graviel::Graviel_Job& G, const std::filesystem::path& path, int format) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

void start_uxd(graviel::Graviel_Job& G) {
  platform::Script script;
  for (int i = 0; i < 20; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 400);
  G.Raw_Readers.cps_asked = true;
  G.Raw_Readers.cps_display = false;
  G.Raw_Readers.step_time = 0.0;
  G.Data_Import.x_start = G.Data_Import.x_step = 0.0;
}

TEST(GravielUxdLayout, StartKeysRangesAndDamage) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_uxd(G);
  const auto dir = graviel_test::scratch("uxd_layout");
  // _2THETA= as the diffractometer software writes it.
  graviel_test::write_file(dir / "theta.uxd", "_2THETA=12.5\n_STEPSIZE=0.5\n_STEPTIME=1\n_COUNTS\n4 9 16\n");
  ASSERT_TRUE(load_uxd(G, dir / "theta.uxd", 9));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, G.Plot_State.Npat), 12.5);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, G.Plot_State.Npat), 13.5);

  // The wavelength of the file's header holds for each range.
  graviel_test::write_file(dir / "ranges.uxd",
                           "_WL1=1.5406\n; (Data for Range number 1)\n_START=10\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS\n1 2\n"
                           "; (Data for Range number 2)\n_START=20\n_COUNTS\n3 4\n");
  ASSERT_TRUE(load_uxd(G, dir / "ranges.uxd", 56));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(2), 1.5406);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 2), 21.0);

  struct Row {
    const char* name;
    std::string text;
    const char* words;
  } rows[] = {
      {"short.uxd", "_START=1\n_STEPSIZE=1\n_STEPTIME=1\n_STEPCOUNT=5\n_COUNTS\n1 2\n3\n",
       "_STEPCOUNT announces 5 points, the data block holds 3\n(line 7)"},
      {"step.uxd", "_START=1\n_STEPSIZE=0\n_STEPTIME=1\n_COUNTS\n1 2\n", "Error reading the \"_STEPSIZE\" value\n(line 2)"},
      // Rates shown as counts need the step time too.
      {"rates.uxd", "_START=1\n_STEPSIZE=1\n_CPS\n1 2\n", " \"STEP_TIME\" item not defined in the .UXD file !"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    G.Raw_Readers.step_time = 0.0;
    graviel_test::write_file(dir / r.name, r.text);
    const std::size_t boxes = graviel_test::box_texts().size();
    EXPECT_FALSE(load_uxd(G, dir / r.name, 9));
    const auto texts = graviel_test::box_texts();
    ASSERT_GT(texts.size(), boxes);
    EXPECT_NE(texts.back().find(r.words), std::string::npos) << texts.back();
  }
}

}  // namespace
