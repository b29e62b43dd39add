// The information text windows: what each list window shows and keeps, and the table of the
// loaded patterns.
#include <sstream>

#include "graviel/calc/calc_state.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/point_picking.h"
#include "graviel_fixture.h"
#include "graviel/base/macros.h"
#include "graviel/testing/all_units.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;

using graviel_test::lines_of;

TEST(GravielInfoWindows, BackgroundAndPeakLists) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Info_Windows.background_window = G.Info_Windows.peaks_window = 0;
  G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>(2);
  G.Calc_State.background_X(1) = 10.5, G.Calc_State.background_Y(1) = 3.25;
  G.Calc_State.background_X(2) = 1.0e9, G.Calc_State.background_Y(2) = 4.0;  // too wide for its field
  G.Calc_State.peaks_search_on = true;
  G.Calc_State.BG_num = 0;
  write_background_window(G, 2);
  EXPECT_EQ(G.Info_Windows.background_window, 0);  // not shown during a peak search
  EXPECT_EQ(G.Calc_State.BG_num, 0);
  G.Calc_State.peaks_search_on = false;
  write_background_window(G, 2);
  EXPECT_EQ(G.Calc_State.BG_num, 2);
  EXPECT_EQ(platform::window(G.Info_Windows.background_window)->title, "Background points:");
  EXPECT_EQ(lines_of(G.Info_Windows.background_window),
            (std::vector<std::string>{" ", "!         background_position   background_value",
                                      "    1      10.50000       3.25000", "    2  ************       4.00000"}));

  G.Graviel_Params.position_pic = G.Graviel_Params.intensite_pic = G.Graviel_Params.background_pic = ksx::Array<double, 1>(1000);
  for (int k = 1; k <= 1000; ++k) G.Graviel_Params.position_pic(k) = k, G.Graviel_Params.intensite_pic(k) = 2.0 * k, G.Graviel_Params.background_pic(k) = 1.0;
  write_peaks_window(G, 1);
  write_peaks_window(G, 1000);  // the window keeps both lists
  const std::vector<std::string> p = lines_of(G.Info_Windows.peaks_window);
  ASSERT_EQ(p.size(), 3u + 1002u);
  EXPECT_EQ(platform::window(G.Info_Windows.peaks_window)->title, "Automatic peaks search results:");
  EXPECT_EQ(p[2], "    1       1.00000       2.00000       1.00000");
  EXPECT_EQ(p[3], " ");
  EXPECT_EQ(p[4], "! peak    peak_position   peak_intensity   background");
  EXPECT_EQ(p.back().substr(0, 5), "  ***");
}

TEST(GravielInfoWindows, TheTableOfTheLoadedPatterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Info_Windows.file_infos_window = 0;
  // A file and a peak-search result: the table gives their short names (the result's differs
  // from its file's).
  G.Plot_State.Npat = 2;
  G.Graviel_Params.data_file(1).name = "/data/a_rather_long_name.dat";
  G.Graviel_Params.data_file(1).title = "a_rather_long_name.dat";
  G.Graviel_Params.data_file(2).name = "/data/peak.aps";
  G.Graviel_Params.data_file(2).title = "peaks.aps";
  for (int p = 1; p <= 2; ++p) {
    G.Graviel_Params.data_file(p).format = 1;
    G.Graviel_Params.nombre_de_points(p) = 3;
    for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, p) = 10.0 * i, G.Graviel_Params.Y(i, p) = 1.5 * i;
    G.Graviel_Params.trace_pattern(p) = 1;
  }
  calcul_extrema(G);
  G.Plot_State.X_space = 1;
  G.Plot_State.data_2theta = true;
  // The format name is the table's entry cut to 22 characters, its leading blank kept.
  const std::string format = " 1. X,Y data + INSTRM=";
  rw_control(G, 116);
  std::vector<std::string> l = lines_of(G.Info_Windows.file_infos_window);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(platform::window(G.Info_Windows.file_infos_window)->title, "Constant wavelength data: plot in 2theta (deg.) space:");
  std::string values;
  for (double v : {1.5, 4.5, 10.0, 30.0, 9.0}) values += "  " + fixfmt::F(v, 15, 5);
  EXPECT_EQ(l[2], "   1  a_rather_lon  " + format + "       3" + values);
  EXPECT_EQ(l[3], "   2  peaks.aps     " + format + "       3" + values);
  EXPECT_EQ(l[0], "      File_name     data_format             points           Ymin             Ymax             Xmin             Xmax");
  // Values too wide for their columns fill them with asterisks; the window comes to the front.
  G.Graviel_Params.nombre_de_points(1) = 1000000;
  G.Graviel_Params.Ymax(1) = 98765432109.5;
  rw_control(G, 116);
  l = lines_of(G.Info_Windows.file_infos_window);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_NE(l[2].find("  ******  "), std::string::npos) << l[2];
  EXPECT_NE(l[2].find("  " + std::string(15, '*')), std::string::npos) << l[2];
  const auto fronts = platform::Scripted.of("front");
  ASSERT_FALSE(fronts.empty());
  EXPECT_EQ(fronts.back().detail, std::to_string(G.Info_Windows.file_infos_window));
}

// The family of the format names follows the kind of file loaded: an ordinary data file read by
// the loader (which enables the profile fitting) keeps the data-file names and the sum column; a
// file of the raw formats takes the raw-data names.
TEST(GravielInfoWindows, FormatNamesOfTheKindOfFileLoaded) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Plot_State.run_graviel_by_command_file = true;
  const auto dir = graviel_test::scratch("file_infos_kind");
  graviel_test::write_file(dir / "a.xy", "10 1\n20 2\n30 3\n");
  G.Plot_State.current_file_name = (dir / "a.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_TRUE(G.Data_Import.raw_data_loaded);
  calcul_extrema(G);
  const std::string data_name = " 1. X,Y data + INSTRM=";
  const std::string raw_name = "51. ESRF multi analyse";  // the first 22 characters
  display_file_infos(G);
  std::vector<std::string> l = lines_of(G.Info_Windows.file_infos_window);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2].substr(0, 6 + 12 + 2 + 22), "   1  a.xy          " + data_name);
  EXPECT_EQ(l[2].size(), 6 + 12 + 2 + 22 + 8 + 5 * 17u);  // with the sum of the intensities
  G.Plot_State.file_type.RAW = true;
  G.Graviel_Params.data_file(1).format = 51;
  display_file_infos(G);
  l = lines_of(G.Info_Windows.file_infos_window);
  EXPECT_EQ(l[2].substr(20, 22), raw_name);
  EXPECT_EQ(l[2].size(), 6 + 12 + 2 + 22 + 8 + 4 * 17u);
  // A format number the raw-data table does not hold gives a blank format name.
  G.Graviel_Params.data_file(1).format = 1;
  display_file_infos(G);
  l = lines_of(G.Info_Windows.file_infos_window);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2].substr(20, 22), std::string(22, ' '));
  G.Plot_State.file_type.RAW = false;
}

}  // namespace
