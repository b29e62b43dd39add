// The plotting program's UXD loads: the start keys and header values every program reads alike,
// the wavelength of the file's header in every range, and damaged files refused with the line.
#include <string>

#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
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

// Only _START gives the start ("_2THETA" and "2THETA " lines are passed over); a scan is loaded
// as written (fewer counts than _STEPCOUNT, a step of 0); the wavelength of the file's header
// holds for each range.
TEST(GravielUxdLayout, StartKeysRangesAndDamage) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_uxd(G);
  const auto dir = graviel_test::scratch("uxd_layout");
  const struct {
    const char* name;
    std::string text;
    int points;
    double x1, x2;
  } loads[] = {
      {"theta.uxd", "_2THETA=12.5\n2THETA 14.0\n_STEPSIZE=0.5\n_STEPTIME=1\n_COUNTS\n4 9 16\n", 3, 5.0, 5.5},
      {"short.uxd", "_START=1\n_STEPSIZE=1\n_STEPTIME=1\n_STEPCOUNT=5\n_COUNTS\n1 2\n3\n", 3, 1.0, 2.0},
      {"step.uxd", "_START=1\n_STEPSIZE=0\n_STEPTIME=1\n_COUNTS\n1 2\n", 2, 1.0, 1.0},
      // Blank-separated data: a comma or a tab within a later line separates counts too (counted
      // by the blanks alone, 5 and 7 would be dropped).
      {"mixed.uxd", "_START=1\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS\n1 2\n3,4 5\n6\t7\n", 7, 1.0, 2.0},
  };
  for (const auto& l : loads) {
    SCOPED_TRACE(l.name);
    G.Data_Import.x_start = 5.0;
    const std::size_t boxes = graviel_test::box_texts().size();
    graviel_test::write_file(dir / l.name, l.text);
    ASSERT_TRUE(load_uxd(G, dir / l.name, 9));
    EXPECT_EQ(graviel_test::box_texts().size(), boxes);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), l.points);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, G.Plot_State.Npat), l.x1);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, G.Plot_State.Npat), l.x2);
  }

  graviel_test::write_file(dir / "ranges.uxd",
                           "_WL1=1.5406\n; (Data for Range number 1)\n_START=10\n_STEPSIZE=1\n_STEPTIME=3\n_TEMPERATURE=300\n"
                           "_COUNTS\n1 2\n; (Data for Range number 2)\n_START=20\n_COUNTS\n3 4\n");
  // Values an earlier load left in the second slot.
  G.Graviel_Params.longueur_d_onde(2) = 0.7;
  G.Graviel_Params.Moniteur(2) = 0.0;
  G.Graviel_Params.step_size(2) = 0.05;
  G.Graviel_Params.temperature(2) = 10.0;
  ASSERT_TRUE(load_uxd(G, dir / "ranges.uxd", 56));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  // The second range is read with the step and step time of the first, and its slot has them.
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(2), 1.5406);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Moniteur(2), 3.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.step_size(2), 1.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.temperature(2), 300.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 2), 21.0);
  // Only the last scan carries sigmas: the earlier scans' were not kept.
  EXPECT_EQ(G.Graviel_Params.sigma(1), 0);
  EXPECT_EQ(G.Graviel_Params.sigma(2), 1);

  // The title line begins "_SAMPLE=" and its text is kept as written; a "_CPS" line with a value
  // is followed by its data at once (the other data keywords pass over one line).
  G.Text_Fonts.legend_main.text = "kept";
  graviel_test::write_file(dir / "blank.uxd", "_SAMPLE = other\n_START=1\n_STEPSIZE=1\n_STEPTIME=2\n_CPS=1\n3 4\n");
  ASSERT_TRUE(load_uxd(G, dir / "blank.uxd", 9));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "kept");
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, G.Plot_State.Npat), 6.0);  // a rate of 3 over 2 s shown as counts
  graviel_test::write_file(dir / "sample.uxd", "_SAMPLE='PbSO4'\n_START=1\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS=2\nnames\n3 4\n");
  ASSERT_TRUE(load_uxd(G, dir / "sample.uxd", 9));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "'PbSO4'");
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 2);

  // Rates shown as counts need the step time.
  G.Raw_Readers.step_time = 0.0;
  graviel_test::write_file(dir / "rates.uxd", "_START=1\n_STEPSIZE=1\n_CPS\n1 2\n");
  EXPECT_FALSE(load_uxd(G, dir / "rates.uxd", 9));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().back(), " \"STEP_TIME\" item not defined in the .UXD file !");
  EXPECT_EQ(platform::Scripted.of("box").back().box.title, "Graviel message: ");
  // The step time is looked at before the first data line is read: a file that ends at its data
  // keyword is refused for the step time first.
  graviel_test::write_file(dir / "nodata.uxd", "_START=1\n_STEPSIZE=1\n_CPS\n");
  EXPECT_FALSE(load_uxd(G, dir / "nodata.uxd", 9));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().back(), " \"STEP_TIME\" item not defined in the .UXD file !");
}

// A multiscan file: a bad data line ends its scan and the next scan is read (each bad scan has
// its box); at the limit of the store the count stays at Max_Patterns.
TEST(GravielUxdLayout, MultiscanReadsOnAndStopsAtTheLimit) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_uxd(G);
  const auto dir = graviel_test::scratch("uxd_multi");
  const std::string scan = "; scan\n_START=10\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS\n";
  graviel_test::write_file(dir / "bad.uxd", scan + "1 2\n" + scan + "1 nan\n" + scan + "3 nan\n" + scan + "5 6\n");
  const std::size_t before = graviel_test::box_texts().size();
  EXPECT_FALSE(load_uxd(G, dir / "bad.uxd", 56));
  EXPECT_EQ(graviel_test::box_texts().size(), before + 2);

  std::string many;
  for (int k = 0; k < 8; ++k) many += scan + "1 2\n";
  graviel_test::write_file(dir / "many.uxd", many);
  G.Graviel_Params.nombre_de_points(G.Graviel_Params.MaxCourbes) = 2;  // left by an earlier load
  ASSERT_TRUE(load_uxd(G, dir / "many.uxd", 56));
  EXPECT_EQ(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Graviel_Params.MaxCourbes), 0);
  EXPECT_NE(graviel_test::box_texts().back().find("!! Max_Patterns = "), std::string::npos);

  // A scan that reaches MaxPoints ends there and the next scans are read: a bad line of the
  // last one has its box too; the load has failed.
  start_uxd(G);
  G.Graviel_Params.MaxPoints = 4;
  graviel_test::write_file(dir / "full.uxd", scan + "1 2 3 4 5\n" + scan + "1 2\n" + scan + "3 x\n");
  const std::size_t at = graviel_test::box_texts().size();
  EXPECT_FALSE(load_uxd(G, dir / "full.uxd", 56));
  const auto texts = graviel_test::box_texts();
  ASSERT_GE(texts.size(), at + 2);
  EXPECT_EQ(texts[at], "! NPTS = 4. Please increase MaxPoints in \"graviel.set !");
  EXPECT_EQ(texts[at + 1].rfind(" >>  3 x", 0), 0u) << texts[at + 1];

  // The lines after the one that reached MaxPoints are read as a further scan's header: reaching
  // the end of the file there is the header's fault.
  graviel_test::write_file(dir / "rest.uxd", scan + "1 2 3 4\n5 6\n");
  const std::size_t from = graviel_test::box_texts().size();
  EXPECT_FALSE(load_uxd(G, dir / "rest.uxd", 56));
  const auto rest = graviel_test::box_texts();
  ASSERT_EQ(rest.size(), from + 2);
  EXPECT_EQ(rest[from], "! NPTS = 4. Please increase MaxPoints in \"graviel.set !");
  EXPECT_EQ(rest[from + 1].rfind("! Erroneous format !", 0), 0u) << rest[from + 1];
  graviel_test::write_file(dir / "exact.uxd", scan + "1 2 3 4\n");
  const std::size_t exact = graviel_test::box_texts().size();
  EXPECT_FALSE(load_uxd(G, dir / "exact.uxd", 56));
  EXPECT_EQ(graviel_test::box_texts().size(), exact + 1);
  std::filesystem::remove_all(dir);
}

// A multiscan file that fails after its first scans leaves the patterns loaded before whole:
// their points, names and count.
TEST(GravielUxdLayout, FailedMultiscanLeavesTheEarlierPatternsWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_uxd(G);
  const auto dir = graviel_test::scratch("uxd_multi_failed");
  const std::string scan = "; scan\n_START=10\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS\n";
  graviel_test::write_file(dir / "one.uxd", scan + "7 8 9\n");
  ASSERT_TRUE(load_uxd(G, dir / "one.uxd", 9));
  graviel_test::write_file(dir / "bad.uxd", scan + "1 2\n" + scan + "3 4\n" + scan + "5 x\n");
  EXPECT_FALSE(load_uxd(G, dir / "bad.uxd", 56));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 7.0);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "one.uxd");
  std::filesystem::remove_all(dir);
}

// Lines are read as their first 512 characters and the title as its first 256; the scan count
// of the limit's warning is written in three columns; in a multiscan file every line after the
// comment line that ended a scan begins a further scan, which must reach its data keyword.
TEST(GravielUxdLayout, LineLengthsCountColumnsAndLinesAfterTheLastScan) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_uxd(G);
  const auto dir = graviel_test::scratch("uxd_lengths");
  std::string counts;
  for (int k = 0; k < 130; ++k) counts += "   1";  // 520 columns: the last two counts are cut
  const std::string title(300, 'T');
  graviel_test::write_file(dir / "long.uxd", "_SAMPLE=" + title + "\n_START=1\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS\n" + counts + "\n");
  ASSERT_TRUE(load_uxd(G, dir / "long.uxd", 9));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 128);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, title.substr(0, 256));

  const std::string scan = "; scan\n_START=10\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS\n1 2\n";
  graviel_test::write_file(dir / "end.uxd", scan + scan + "; end\n");
  ASSERT_TRUE(load_uxd(G, dir / "end.uxd", 56));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  const std::size_t before = graviel_test::box_texts().size();
  graviel_test::write_file(dir / "more.uxd", scan + scan + "; end\n; more\n");
  EXPECT_FALSE(load_uxd(G, dir / "more.uxd", 56));
  ASSERT_GT(graviel_test::box_texts().size(), before);
  EXPECT_EQ(graviel_test::box_texts()[before], "! Erroneous format !\n(line 14)");

  G.Graviel_Params.MaxCourbes = 1000;
  readers::max_patterns_warning(G);
  EXPECT_EQ(graviel_test::box_texts().back(), "!! Max_Patterns = *** in Graviel.set !!");
  G.Graviel_Params.MaxCourbes = 6;
  std::filesystem::remove_all(dir);
}

// A data keyword with a value whose column-name line is missing (blank lines up to the end of the
// file) is a fault of the header: reported before the unit question, which is then not asked.
TEST(GravielUxdLayout, MissingColumnNamesAreReportedBeforeTheUnitQuestion) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;  // boxes only: the unit question is not to come
  for (int i = 0; i < 4; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 400);
  G.Raw_Readers.cps_asked = false;
  G.Raw_Readers.cps_display = false;
  const auto dir = graviel_test::scratch("uxd_column_names");
  graviel_test::write_file(dir / "names.uxd", "_START=1\n_STEPSIZE=1\n_STEPTIME=1\n_COUNTS=2\n\n\n");
  const std::size_t before = graviel_test::box_texts().size();
  EXPECT_FALSE(load_uxd(G, dir / "names.uxd", 9));
  EXPECT_FALSE(G.Raw_Readers.cps_asked);
  ASSERT_GT(graviel_test::box_texts().size(), before);
  EXPECT_EQ(graviel_test::box_texts()[before].rfind("! Erroneous format !", 0), 0u);
  std::filesystem::remove_all(dir);
}

// A data value that cannot be read is a read error of its line: the box names the count or the
// line as the reader composes it, the scan keeps the points before it and the load fails.
TEST(GravielUxdLayout, UnreadableDataValueFailsTheLoadWithItsMessage) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("uxd_data_values");
  const std::string head = "_START=1\n_STEPSIZE=1\n_STEPTIME=1\n";
  const struct {
    const char* name;
    std::string data;
    std::string message;
    int points;
  } cases[] = {
      {"counts", "_COUNTS\n1 2\n3 x\n", " >>  3 x", 2},
      {"next keyword", "_COUNTS\n1 2\n_START=20\n", " >>  _START=20", 2},
      {"2theta counts", "_2THETACOUNTS\n10.0 1 2\n10.1 y\n", " >>      2", 2},
      {"separated count", "_COUNTS\n1;2;3\n4;z;6\n", "n =      5", 4},
      {"last separated count", "_COUNTS\n1;2\n3;w\n", "     4", 3},
      // A separator that closes the line leaves a blank last count, which cannot be read.
      {"closing separator", "_COUNTS\n1;2;\n3;4;\n", "     3", 2},
      {"closing tab after 2theta", "_2THETACOUNTS\n10.0\t5\t\n", "     2", 1},
      {"separated 2theta", "_2THETACOUNTS\n10.0\t1\nten\t2\n", "", 1},
      // A line without the separator has no text before one: no 2theta value is read.
      {"2theta line without separator", "_2THETACOUNTS\n10.0\t1\n10.1 2\n", "", 1},
      {"no data line", "_COUNTS\n", "", 0},  // the file ends before its first data line
      {"blank first line", "_COUNTS\n\n1;2\n", " >>  1;2", 0},  // no separator in it: free format
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_uxd(G);
    graviel_test::write_file(dir / "bad.uxd", head + c.data);
    EXPECT_FALSE(load_uxd(G, dir / "bad.uxd", 9));
    ASSERT_FALSE(graviel_test::box_texts().empty());
    const std::string text = graviel_test::box_texts().back();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.message) << text;
    EXPECT_NE(platform::Scripted.of("box").back().box.title.find("ERROR in file"), std::string::npos);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), c.points);  // the slot filled, given back
  }
  // A bad line after the count has reached the store's size is not read: the store's report only.
  start_uxd(G);
  std::string full = head + "_COUNTS\n";
  for (int k = 0; k < 40; ++k) full += "1 1 1 1 1 1 1 1 1 1\n";  // the store's 400 points
  graviel_test::write_file(dir / "full.uxd", full + "x\n");
  const std::size_t before = graviel_test::box_texts().size();
  EXPECT_FALSE(load_uxd(G, dir / "full.uxd", 9));
  const std::vector<std::string> texts = graviel_test::box_texts();
  ASSERT_EQ(texts.size(), before + 1);
  EXPECT_EQ(texts.back().find(" >>  x"), std::string::npos) << texts.back();
  // Nor is the line that heads a second scan: no box about the first scan.
  start_uxd(G);
  graviel_test::write_file(dir / "full2.uxd", full + "; second scan\n_START=1\n_COUNTS\n1\n");
  const std::size_t before2 = graviel_test::box_texts().size();
  EXPECT_FALSE(load_uxd(G, dir / "full2.uxd", 9));
  const std::vector<std::string> texts2 = graviel_test::box_texts();
  ASSERT_EQ(texts2.size(), before2 + 1);
  EXPECT_EQ(texts2.back(), "! NPTS = 400. Please increase MaxPoints in \"graviel.set !");
}

// The header and the separated lines as this program reads them: a negative _STEPCOUNT is a
// whole number like any other (the data give the count), _WL2 and _WLRATIO are not its keywords,
// any line beginning "_DRIVE" with a "=" names the drive (its value read as a character item,
// double quotes or apostrophes removed), and after the 2-theta field as many
// counts are read as the first data line had separators, then the rest of the line.
TEST(GravielUxdLayout, HeaderKeywordsAndSeparatedTwoThetaLines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("uxd_header_keys");
  const std::string head = "_START=1\n_STEPSIZE=1\n_STEPTIME=1\n";
  const struct {
    const char* name;
    std::string text;
    int points;
    double last_y;
    int x_space;
  } cases[] = {
      {"negative count", head + "_STEPCOUNT=-1\n_COUNTS\n1 2\n", 2, 2.0, 1},
      {"second wavelength", "_WL2=none\n_WLRATIO=x\n" + head + "_COUNTS\n1 2\n", 2, 2.0, 1},
      {"drive", "_DRIVE1 = 'OMEGA'\n" + head + "_COUNTS\n1 2\n", 2, 2.0, 6},
      {"quoted drive", "_DRIVE=\"PHI\"\n" + head + "_COUNTS\n1 2\n", 2, 2.0, 8},
      // A quoted value runs to its closing quote, blanks included, and is then left-adjusted.
      {"quoted words", "_DRIVE=\"PHI SCAN\"\n" + head + "_COUNTS\n1 2\n", 2, 2.0, 8},
      {"leading blank", "_DRIVE= ' OMEGA'\n" + head + "_COUNTS\n1 2\n", 2, 2.0, 6},
      {"more separators", head + "_2THETACOUNTS\n10.0;5;6\n10.1;7;8;9\n", 5, 9.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_uxd(G);
    G.Plot_State.X_space = 1;
    graviel_test::write_file(dir / "head.uxd", c.text);
    if (!load_uxd(G, dir / "head.uxd", 9)) {
      ADD_FAILURE() << "the load failed";
      continue;
    }
    const int p = G.Plot_State.Npat;
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(p), c.points);
    if (G.Graviel_Params.nombre_de_points(p) != c.points) continue;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(c.points, p), c.last_y);
    EXPECT_EQ(G.Plot_State.X_space, c.x_space);
  }
  // The date is the text after the "=" of any line beginning "_DATEMEASURED".
  start_uxd(G);
  graviel_test::write_file(dir / "date.uxd", "_DATEMEASURED (UTC) ='03-Jan-2027'\n" + head + "_COUNTS\n1 2\n");
  ASSERT_TRUE(load_uxd(G, dir / "date.uxd", 9));
  EXPECT_EQ(G.Raw_Readers.work_text, "'03-Jan-2027'");
  // _STEPCOUNT is an integer: a count written with a point does not read.
  start_uxd(G);
  graviel_test::write_file(dir / "real.uxd", head + "_STEPCOUNT=2.0\n_COUNTS\n1 2\n");
  EXPECT_FALSE(load_uxd(G, dir / "real.uxd", 9));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "Error reading the \"_STEPCOUNT\" value\n(line 4)");
  std::filesystem::remove_all(dir);
}

// A _STEPCOUNT above the store's size ends the read at its line with the store's report, also
// when the header is damaged after it.
TEST(GravielUxdLayout, StepCountAboveTheStoreEndsTheHeader) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("uxd_step_count");
  start_uxd(G);
  graviel_test::write_file(dir / "count.uxd", "_START=1\n_STEPCOUNT=500\n_STEPSIZE=x\n");
  EXPECT_FALSE(load_uxd(G, dir / "count.uxd", 9));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().back(), "! NPTS = 400. Please increase MaxPoints in \"graviel.set !");
  // The header's values before the _STEPCOUNT line are taken, those after it are not.
  G.Text_Fonts.legend_main.text = "kept";
  graviel_test::write_file(dir / "before.uxd", "_STEPTIME=2\n_STEPCOUNT=500\n_SAMPLE=late\n_START=x\n");
  EXPECT_FALSE(load_uxd(G, dir / "before.uxd", 9));
  EXPECT_DOUBLE_EQ(G.Raw_Readers.step_time, 2.0);
  graviel_test::write_file(dir / "after.uxd", "_STEPCOUNT=500\n_STEPTIME=3\n_SAMPLE=late\n_COUNTS\n1 2\n");
  EXPECT_FALSE(load_uxd(G, dir / "after.uxd", 9));
  EXPECT_DOUBLE_EQ(G.Raw_Readers.step_time, 2.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "kept");
  EXPECT_EQ(graviel_test::box_texts().back(), "! NPTS = 400. Please increase MaxPoints in \"graviel.set !");
  std::filesystem::remove_all(dir);
}

}  // namespace
