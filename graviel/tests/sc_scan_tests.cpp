// 9W6 single-crystal scan files written here: one pattern per scan, stepping through the scans
// of one file or through numbered files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/hklrama.h"
#include "platform/core/dialogs.h"
#include "graviel_fixture.h"
#include "graviel/base/macros.h"
#include "graviel/plot/info_windows.h"
#include "graviel/shell/startup.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// A scan block: kind, reference hkl and its records.
std::string block(int kind, const double ref[3], const std::vector<std::string>& records, const char* colon = ":") {
  std::ostringstream o;
  o << "FILE scan of " << ref[0] << " " << ref[1] << " " << ref[2] << "\nline 1\n " << records.size()
    << " points\nline 3\nscan kind" << colon << " " << kind << "\nline 5\nline 6\n 1 2 3 4 " << ref[0] << " " << ref[1]
    << " " << ref[2] << "\n";
  for (const std::string& r : records) o << r << "\n";
  return o.str();
}

std::string q_record(double h, double k, double l, int count, double monitor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%7.3f%7.3f%7.3f%6d%7.0f", h, k, l, count, monitor);
  return buf;
}

// The numbered files s.001 ... s.(n) of one kind-1 point each, at 10 k degrees for file k.
void write_numbered_scans(const fs::path& dir, int n) {
  const double r[3] = {2, 0, 0};
  for (int k = 1; k <= n; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "s.%03d", k);
    graviel_test::write_file(dir / name, block(1, r, {std::to_string(1000 * k) + " 0 0 0 4"}));
  }
}

bool load(graviel::Graviel_Job& G, const fs::path& p) {
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = G.Plot_State.file_format.SC_9W6;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

void start(graviel::Graviel_Job& G, platform::Script s = platform::Script()) {
  for (int i = 0; i < 20; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  G.Raw_Readers.reuse_slot = false;
}

TEST(GravielScans, SeveralScansInOneFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, platform::Script().dialog(3418, {{101, "2"}}, 1));
  const auto dir = graviel_test::scratch("sc");
  const double r1[3] = {1, 0, -2}, r2[3] = {0, 2, 0}, r3[3] = {3, 1, 1};
  // Scan 1: a Q scan moving k by 0.5; monitors 1000 and 3000 for two counts of 100.
  const std::string text = block(0, r1, {q_record(1.0, -0.25, -2.0, 100, 1000), q_record(1.0, 0.25, -2.0, 100, 3000)}) +
                           "between scans\n" + block(2, r2, {"1 1234 0 0 57", "2 1244 0 0 64"}) +
                           block(1, r3, {"1500 1 0 0 9", "1510 1 0 0 16", "1520 1 0 0 0"});
  graviel_test::write_file(dir / "multi.dat", text);
  G.Links.fichier_reduit = "other.dat";
  ASSERT_TRUE(load(G, dir / "multi.dat"));
  EXPECT_TRUE(G.Raw_Readers.reuse_slot);
  // The file's folder and name become the current ones.
  EXPECT_EQ(G.Links.fichier_reduit, "multi.dat");
  EXPECT_EQ(fs::path(G.Data_Import.current_folder), fs::path(dir.string() + "/"));
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 6);   // 2 x 3 scans
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 6);    // 2 x the longest scan
  ASSERT_EQ(G.Plot_State.Npat, 3);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "#1 (   1   0  -2)");
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "#2 (   0   2   0)");
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "#3 (   3   1   1)");
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), -0.25);  // against k
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 200.0);
  EXPECT_NEAR(G.Graviel_Params.Y(2, 1), 66.6667, 1e-4);
  EXPECT_NEAR(G.Graviel_Params.sigY(1, 1), 20.0, 1e-9);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 2), 12.34);
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), 57.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 2), 8.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 3), 15.2);
  EXPECT_EQ(G.Graviel_Params.sigY(3, 3), 1.0);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "Neutrons count (a.u.)");
  // Scan 1 alone on screen, in red.
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);
  EXPECT_EQ(G.Graviel_Params.pattern(1).color, 255);
  EXPECT_TRUE(G.Appearance_Dialogs.modif_pattern_color);  // drawn in that colour, not the settings'
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(1));
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(2));
  EXPECT_EQ(G.Text_Fonts.legend_main.text.rfind("FILE", 0), 0u);
  int at_end = -1;
  plot_another_hkl(G, -1, at_end);  // previous on scan 1 stays on it
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);
  plot_another_hkl(G, 5, at_end);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 3);
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(3));
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(1));
  EXPECT_EQ(G.Data_Import.x_start, 15.0);
  EXPECT_EQ(G.Data_Import.reference_npts, 3);
  EXPECT_EQ(at_end, -1);  // not written with the scans in the store
  // The hkl buttons of the tool bar step through the scans.
  G.Plot_State.file_type.SC_9W6 = true;  // as the raw-data open command marks these scans
  ASSERT_TRUE(rw_control(G, 2013));
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 2);
  ASSERT_TRUE(rw_control(G, 2014));
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 3);
  // Picking scan #2 from the list shows it.
  select_hkl_reflexion(G);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 2);
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(2));
  // A step back past scan 1 by more than one shows scan 1, not a pattern below it.
  plot_another_hkl(G, -5, at_end);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(1));
}

// A scan of no points is shown without a first or last x: the range of the scan shown before
// stays, but the empty scan becomes the reference pattern.
TEST(GravielScans, AScanOfNoPointsKeepsTheRangeShownBefore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("sc_empty");
  const double r[3] = {2, 0, 0};
  graviel_test::write_file(dir / "two.dat", block(1, r, {}) + block(1, r, {"1000 0 0 0 4", "1010 0 0 0 9"}));
  G.Data_Import.x_start = -7.0;
  G.Data_Import.reference_npts = 99;
  G.Data_Import.reference_title = "earlier";
  ASSERT_TRUE(load(G, dir / "two.dat"));
  ASSERT_EQ(G.Plot_State.num_file_on_screen, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
  EXPECT_EQ(G.Data_Import.x_start, -7.0);
  // The empty scan is still the reference: none of its points, its own title.
  EXPECT_EQ(G.Data_Import.reference_npts, 0);
  EXPECT_EQ(G.Data_Import.reference_title, G.Graviel_Params.data_file(1).comment);
  int at_end = 0;
  plot_another_hkl(G, 1, at_end);
  EXPECT_EQ(G.Data_Import.x_start, 10.0);
}

// A file of several scans leaves its scans in the store for stepping; a file loaded after it
// into the emptied store takes slot 1.
TEST(GravielScans, AFileLoadedAfterAMultiScanFileTakesSlotOne) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("sc_after_multi");
  const double r1[3] = {1, 0, 0}, r2[3] = {0, 1, 0};
  graviel_test::write_file(dir / "multi.dat", block(1, r1, {"1500 1 0 0 9"}) + block(1, r2, {"1600 1 0 0 16"}));
  ASSERT_TRUE(load(G, dir / "multi.dat"));
  ASSERT_TRUE(G.Raw_Readers.reuse_slot);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;  // the store emptied for the next file
  // Stepping then shows no scan: nothing of the emptied store becomes the scan on screen.
  G.Text_Fonts.legend_main.text = "none shown";
  G.Graviel_Params.sigma(1) = 0;
  for (const int step : {1, -1, 3}) {
    int at_end = 0;
    plot_another_hkl(G, step, at_end);
    EXPECT_EQ(G.Text_Fonts.legend_main.text, "none shown");
    EXPECT_EQ(G.Graviel_Params.sigma(1), 0);
  }
  write_numbered_scans(dir, 1);
  ASSERT_TRUE(load(G, dir / "s.001"));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 10.0);
}

// The hkl of a label stand in four columns each, asterisks when they do not fit; the four
// numbers before the count of a kind 1 or 2 record are integers.
TEST(GravielScans, LabelFieldsAndIntegerRecords) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("sc_fields");
  const double wide[3] = {12345, -999, 7};
  graviel_test::write_file(dir / "wide.001", block(1, wide, {"1000 0 0 0 4"}));
  ASSERT_TRUE(load(G, dir / "wide.001"));
  EXPECT_EQ(G.Graviel_Params.data_file(G.Plot_State.Npat).title, "#1 (****-999   7)");
  const double r[3] = {1, 0, 0};
  for (const int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    graviel_test::write_file(dir / "real.001", block(kind, r, {"1000 0 0 0 4", "1010 0.5 0 0 4"}));
    const std::size_t boxes = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / "real.001"));
    ASSERT_GT(platform::Scripted.of("box").size(), boxes);
    EXPECT_EQ(platform::Scripted.of("box").back().box.text.rfind("! Problem !", 0), 0u);
  }
}

TEST(GravielScans, NumberedFilesAndBadScans) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("sc_num");
  const double r[3] = {2, 0, 0};
  graviel_test::write_file(dir / "s.009", block(1, r, {"1000 0 0 0 4", "1010 0 0 0 9"}));
  graviel_test::write_file(dir / "s.010", block(1, r, {"2000 0 0 0 25"}));
  std::string short_scan = block(1, r, {"3000 0 0 0 25", "3010 0 0 0 36"});
  short_scan.replace(short_scan.find(" 2 points"), 9, " 5 points");  // the file ends after 2 of 5
  graviel_test::write_file(dir / "t.000", short_scan);
  graviel_test::write_file(dir / "p.xy", "1 10\n2 20\n");
  G.Plot_State.current_file_name = (dir / "p.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  // One scan: the slot the loader took, the store as it was, the sigmas in that slot's column.
  set_powder_toolbar(G);
  ASSERT_TRUE(load(G, dir / "s.009"));
  dessin(G);
  EXPECT_EQ(platform::Window_Toolbars[0][1].id, Single_Crystal_Toolbar);  // the scan's tool bar, from its redraw
  EXPECT_FALSE(G.Raw_Readers.reuse_slot);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 6);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 2), 3.0);
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "#2 (   2   0   0)");
  int at_end = -1;
  // The next file as after an open command: the file-information window shown again, the
  // extra-pattern count and the peak and background editing reset.
  display_file_infos(G);
  G.Plot_State.sup = 2;
  G.Plot_State.peak_search = G.Plot_State.background_search = true;
  plot_another_hkl(G, 1, at_end);
  EXPECT_EQ(at_end, 0);
  EXPECT_EQ(trim(G.Plot_State.current_file_name), (dir / "s.010").string());
  ASSERT_NE(platform::window(G.Info_Windows.file_infos_window), nullptr);
  EXPECT_NE(platform::window(G.Info_Windows.file_infos_window)->text.find("   1  " + G.Graviel_Params.data_file(1).title.substr(0, 12)), std::string::npos)
      << platform::window(G.Info_Windows.file_infos_window)->text;
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_FALSE(G.Plot_State.peak_search || G.Plot_State.background_search);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 20.0);
  ASSERT_TRUE(load(G, dir / "t.000"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 2);
  plot_another_hkl(G, -1, at_end);
  EXPECT_EQ(at_end, 1);
  EXPECT_EQ(trim(G.Plot_State.current_file_name), (dir / "t.000").string());

  // Bad scans: refused with the file named, the store as it was.
  const int before = G.Plot_State.Npat;
  const double q[3] = {1, 1, 1};
  struct Case {
    const char* name;
    std::string text;
    const char* words;
  } cases[] = {
      {"mon.dat", block(0, q, {q_record(1, 1, 1.5, 10, 0)}), "! Problem with monitor value !"},
      {"flat.dat", block(0, q, {q_record(1, 1, 1, 10, 100)}), "! Problem with Q scan"},
      {"rec.dat", block(1, q, {"1 2 x 4 5"}), "! Problem !"},
      {"colon.dat", block(1, q, {"1 2 3 4 5"}, ";"), "=> Erroneous format !"},
      {"two.dat", block(1, q, {"1 2 3 4 5"}) + block(1, q, {"1 2 3 4 x"}), "line 18"},
      {"kind.dat", block(5, q, {"1 2 3 4 5"}), "=> Erroneous format !"},
      // Line 7 is a header line, not a data record.
      {"hkl.dat", [&] {
         std::string t = block(1, q, {"1 2 3 4 5"});
         return t.replace(t.find(" 1 2 3 4 1 1 1"), 14, " 1 2 3 4 x 1 1");
       }(), "=> Erroneous format !\n(line 8)"},
      // Told at the line that holds the fault; a value that is no finite number is no reading.
      {"colon5.dat", block(1, q, {"1 2 3 4 5"}, ";"), "=> Erroneous format !\n(line 5)"},
      {"kind5.dat", block(5, q, {"1 2 3 4 5"}), "=> Erroneous format !\n(line 5)"},
      {"none.dat", "no scan here\n", "! No scan (\"FILE\" line) in the file !"},
      {"nan.dat", block(1, q, {"1 2 3 4 5", "1 2 3 4 nan"}), "! Problem !\n(line 10)"},
      {"monitor.dat", block(0, q, {"  1.000  1.000  1.500    10    NaN"}), "! Problem !\n(line 9)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    graviel_test::write_file(dir / k.name, k.text);
    EXPECT_FALSE(load(G, dir / k.name));
    const auto b = platform::Scripted.of("box").back().box;
    EXPECT_NE((b.title + b.text).find(k.words), std::string::npos) << b.title << " | " << b.text;
    EXPECT_NE((b.title + b.text).find(k.name), std::string::npos) << b.title << " | " << b.text;
    if (std::string(k.words).rfind("=> Erroneous", 0) == 0) {
      EXPECT_EQ(b.title, "Graviel message: 9W6 data");
    }
    EXPECT_EQ(G.Plot_State.Npat, before);
    EXPECT_EQ(G.Graviel_Params.MaxCourbes, 6);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, before), 30.0);
  }
  // The reset brings the powder tool bar back, and powder data keep it.
  ASSERT_EQ(platform::Window_Toolbars[0][1].id, Single_Crystal_Toolbar);
  reinitialisation(G);
  EXPECT_EQ(platform::Window_Toolbars[0][1].id, Powder_Toolbar);
  EXPECT_FALSE(G.Plot_State.data_single_crystal);
  G.Plot_State.current_file_name = (dir / "p.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  dessin(G);
  EXPECT_EQ(platform::Window_Toolbars[0][1].id, Powder_Toolbar);
}

// A count beyond what the file holds asks for no room it does not need.
TEST(GravielScans, CountBeyondTheFileInAMultiScanFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("sc_cut");
  const double r1[3] = {1, 0, 0}, r2[3] = {0, 1, 0};
  std::string text = block(1, r1, {"1000 0 0 0 4", "1010 0 0 0 9"}) + block(1, r2, {"2000 0 0 0 16"});
  text.replace(text.rfind(" 1 points"), 9, " 2000000000 points");  // the file ends after its first point
  graviel_test::write_file(dir / "cut.dat", text);
  ASSERT_TRUE(load(G, dir / "cut.dat"));
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 4);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 4);  // 2 x the longest scan the file holds
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 2), 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 2), 4.0);
}

// A Q scan that the end of the file cuts short: the points read, normalised to the mean of
// their own monitors (not over the count the header gives).
TEST(GravielScans, QScanCutShortKeepsThePointsRead) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("sc_qcut");
  const double r[3] = {1, 0, -2};
  std::string text = block(0, r, {q_record(1.0, -0.25, -2.0, 100, 1000), q_record(1.0, 0.25, -2.0, 100, 3000)});
  text.replace(text.find(" 2 points"), 9, " 3 points");
  graviel_test::write_file(dir / "q.dat", text);
  ASSERT_TRUE(load(G, dir / "q.dat"));
  const int p = G.Plot_State.Npat;
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(p), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, p), 200.0);
  EXPECT_NEAR(G.Graviel_Params.Y(2, p), 66.6667, 1e-4);
  fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// The automatic sequence: through numbered files it shows one after the other and ends at the
// first missing file; in a file of several scans it keeps stepping until the Stop button; "stop"
// only sets the step to 0.
TEST(GravielScans, HklramaStepsUntilStopOrTheLastFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.timer(Hklrama_Timer).timer(Hklrama_Timer).timer(Hklrama_Timer);  // s.002, s.003, then none
  s.timer(Hklrama_Timer).push(Hklrama_Box, Hklrama_Stop_Button);     // one step back, then Stop
  start(G, std::move(s));
  const auto dir = graviel_test::scratch("hklrama");
  write_numbered_scans(dir, 3);
  ASSERT_TRUE(load(G, dir / "s.001"));
  ASSERT_TRUE(rw_control(G, 2033));
  EXPECT_EQ(trim(G.Plot_State.current_file_name), (dir / "s.003").string());
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 30.0);
  EXPECT_EQ(G.Hklrama.hklrama_step, 1);
  EXPECT_EQ(platform::loaded_dialog(Hklrama_Box), nullptr);  // the Stop box is gone at the end
  const std::vector<platform::Record> shown = platform::Scripted.of("dialog-show");
  // The Stop box was shown (the readers' reading box comes and goes with each file).
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const platform::Record& rec) {
    return rec.detail.substr(0, 4) == std::to_string(Hklrama_Box);
  }));

  const double r1[3] = {1, 0, 0}, r2[3] = {0, 1, 0}, r3[3] = {0, 0, 1};
  graviel_test::write_file(dir / "multi.dat", block(1, r1, {"1000 0 0 0 4"}) + block(1, r2, {"2000 0 0 0 4"}) +
                                                  block(1, r3, {"3000 0 0 0 4"}));
  ASSERT_TRUE(load(G, dir / "multi.dat"));
  ASSERT_TRUE(G.Raw_Readers.reuse_slot);
  G.Plot_State.num_file_on_screen = 3;
  ASSERT_TRUE(rw_control(G, 2031));  // back to scan 2, a pause, scan 1, then Stop in the pause
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);
  EXPECT_TRUE(G.Hklrama.hklrama_stop);
  EXPECT_EQ(platform::loaded_dialog(Hklrama_Box), nullptr);
  ASSERT_TRUE(rw_control(G, 2032));
  EXPECT_EQ(G.Hklrama.hklrama_step, 0);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);
  EXPECT_EQ(platform::Scripted.remaining(), 20u);  // only the boxes the start-up offered are left
}

// Stop pressed during the pause: the sequence shows one more scan before it ends, since the
// stop flag is looked at after each scan shown.
TEST(GravielScans, HklramaStoppedInThePauseShowsOneMoreScan) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.push(Hklrama_Box, Hklrama_Stop_Button);  // Stop in the pause after s.002
  start(G, std::move(s));
  const auto dir = graviel_test::scratch("hklrama_stop");
  write_numbered_scans(dir, 4);
  ASSERT_TRUE(load(G, dir / "s.001"));
  ASSERT_TRUE(rw_control(G, 2033));
  EXPECT_EQ(trim(G.Plot_State.current_file_name), (dir / "s.003").string());
  EXPECT_TRUE(G.Hklrama.hklrama_stop);
  // The numbered file fills slot 1 again, the one pattern drawn.
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
}

}  // namespace
