// Raw multi-detector step scans written here in each layout, with PbSO4 counts as the counts.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

std::vector<double> pbso4(std::size_t n) {
  std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA");
  std::string l;
  std::getline(in, l);
  std::getline(in, l);
  std::vector<double> v;
  for (double c; v.size() < n && in >> c;) v.push_back(c);
  return v;
}

// One K57 count record: 70 counts on one line.
std::string seventy_counts() {
  std::string r;
  for (int k = 0; k < 70; ++k) r += "1 ";
  return r;
}

bool load(graviel::Graviel_Job& G, const fs::path& p, int format) {
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

void start(graviel::Graviel_Job& G, int patterns, int points) {
  platform::Script s;
  for (int i = 0; i < 20; ++i) s.box();
  graviel_test::start(G, std::move(s), patterns, points);
}

TEST(GravielMultiDetector, AnalysersAndCounters) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 80, 1000);
  const auto dir = graviel_test::scratch("multidet");
  const std::vector<double> c = pbso4(2000);
  // Analysers: 10 columns give 4 patterns sharing x; "#" lines are skipped.
  std::ostringstream a;
  for (int i = 0; i < 5; ++i) {
    if (i == 2) a << "# comment\n";
    a << 5.0 + 0.01 * i << " 1 2.5 3";
    for (int j = 0; j < 4; ++j) a << " " << c[static_cast<std::size_t>(4 * i + j)];
    a << " 7 8\n";
  }
  graviel_test::write_file(dir / "a.dat", a.str());
  ASSERT_TRUE(load(G, dir / "a.dat", 51));
  ASSERT_EQ(G.Plot_State.Npat, 4);
  EXPECT_TRUE(G.Plot_State.file_type.analyser_mode);  // until the store is reset
  call_reinitialisation(G);
  EXPECT_FALSE(G.Plot_State.file_type.analyser_mode);
  ASSERT_TRUE(load(G, dir / "a.dat", 51));
  for (int j = 1; j <= 4; ++j) {
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(j), 5);
    EXPECT_EQ(G.Graviel_Params.data_file(j).title, "analyser_" + std::to_string(j));
    EXPECT_EQ(G.Graviel_Params.sigma(j), 0);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_NEAR(G.Graviel_Params.X(i, j), 5.0 + 0.01 * (i - 1), 1e-9);
      EXPECT_EQ(G.Graviel_Params.Y(i, j), c[static_cast<std::size_t>(4 * (i - 1) + j - 1)]);
    }
  }

  // 7W4: twenty shifts on line 5, 100 records (run over two lines) give 99 points.
  std::ostringstream w;
  w << "head\n lambda : 1.2255\n3\n4\n";
  for (int k = 0; k < 20; ++k) w << " " << 0.1 * k;
  w << "\n6\n7\n8\n9\n10\n11\n12\n";
  for (int i = 0; i < 100; ++i) {
    w << 10.0 + 0.05 * i;
    for (int k = 0; k < 20; ++k) w << (k == 10 ? "\n" : " ") << c[static_cast<std::size_t>(20 * i + k)];
    w << " 0.0\n";
  }
  graviel_test::write_file(dir / "b.7w4", w.str());
  ASSERT_TRUE(load(G, dir / "b.7w4", 52));
  ASSERT_EQ(G.Plot_State.Npat, 20);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(20), 1.2255);
  EXPECT_DOUBLE_EQ(G.Settings.alpha1, 1.2255);  // the current wavelength
  {  // without "lambda :" the current wavelength stays and the counters carry it
    std::string t = w.str();
    t.replace(t.find(" lambda : 1.2255"), 16, " no wavelength");
    graviel_test::write_file(dir / "n.7w4", t);
    G.Settings.alpha1 = 1.5406;
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load(G, dir / "n.7w4", 52));
    EXPECT_DOUBLE_EQ(G.Settings.alpha1, 1.5406);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(7), 1.5406);
  }
  for (int k = 1; k <= 20; ++k) {
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(k), 99);
    EXPECT_EQ(G.Graviel_Params.data_file(k).title, "counter_" + std::to_string(k));
  }
  EXPECT_NEAR(G.Graviel_Params.X(3, 7), 10.1 - 0.6, 1e-9);
  EXPECT_EQ(G.Graviel_Params.Y(3, 7), c[2 * 20 + 6]);
  {  // a record that cannot be read does not stop the reading: ten records, the third bad, give
     // eight points from the nine good ones
    std::ostringstream b;
    b << "head\n2\n3\n4\n";
    for (int k = 0; k < 20; ++k) b << " " << 0.1 * k;
    b << "\n6\n7\n8\n9\n10\n11\n12\n";
    for (int i = 0; i < 10; ++i) {
      b << 10.0 + 0.05 * i;
      for (int k = 0; k < 20; ++k) b << " " << (i == 2 && k == 4 ? std::string("zz") : std::to_string(100 * i + k));
      b << " 0.0\n";
    }
    graviel_test::write_file(dir / "bad.7w4", b.str());
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load(G, dir / "bad.7w4", 52));
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 8);
    EXPECT_NEAR(G.Graviel_Params.X(3, 1), 10.15, 1e-9);
    EXPECT_EQ(G.Graviel_Params.Y(3, 5), 304.0);
    EXPECT_EQ(G.Graviel_Params.Y(8, 5), 804.0);
    // the load goes on, but the record left out is said, on a box of its own naming its line
    ASSERT_FALSE(graviel_test::box_texts().empty());
    EXPECT_EQ(graviel_test::box_texts().back(), "1 record of the data could not be read and is left out\n(line 15)");
    const std::size_t shown = graviel_test::box_texts().size();
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load(G, dir / "b.7w4", 52));
    EXPECT_EQ(graviel_test::box_texts().size(), shown);  // a whole file: no word
  }
  {  // a file that ends before its shifts is refused with the label of the missing line
    graviel_test::write_file(dir / "head.7w4", "head\n2\n3\n");
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    EXPECT_FALSE(load(G, dir / "head.7w4", 52));
    ASSERT_FALSE(graviel_test::box_texts().empty());
    EXPECT_EQ(graviel_test::box_texts().back().rfind(" line #4: detectors efficiency", 0), 0u) << graviel_test::box_texts().back();
  }

  // K57: counter 11 is the first of module 2 at t2, counter 10 at t1 + 18.
  std::ostringstream m;
  for (int k = 0; k < 7; ++k) m << "header " << k << "\n";
  for (int s = 0; s < 3; ++s) {
    m << s << " 1.0";
    for (int t = 0; t < 7; ++t) m << " " << 5.0 + 20.0 * t + 0.1 * s;
    m << "\n";
    for (int k = 0; k < 70; ++k) m << c[static_cast<std::size_t>(70 * s + k)] << (k % 10 == 9 ? "\n" : " ");
  }
  graviel_test::write_file(dir / "c.mpd", m.str());
  ASSERT_TRUE(load(G, dir / "c.mpd", 53));
  ASSERT_EQ(G.Plot_State.Npat, 70);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(70), 3);
  EXPECT_NEAR(G.Graviel_Params.X(2, 11), 25.1, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.X(2, 10), 5.1 + 18.0, 1e-9);
  EXPECT_EQ(G.Graviel_Params.Y(3, 11), c[140 + 10]);
}

// Analysers: a number that cannot be read stops the load, also on a line shorter than the first;
// a shorter line of numbers ends the scan.
TEST(GravielMultiDetector, AnalyserLineWithAWordFails) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 80, 1000);
  const auto dir = graviel_test::scratch("multidet51");
  graviel_test::write_file(dir / "short.dat", "1 2 3 4 5 6 7\n1.1 2 3 4 6 6 7\n1 2\n");
  ASSERT_TRUE(load(G, dir / "short.dat", 51));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  graviel_test::write_file(dir / "word.dat", "1 2 3 4 5 6 7\n1 2 x\n");
  EXPECT_FALSE(load(G, dir / "word.dat", 51));
  const auto box = platform::Scripted.of("box").back().box;
  EXPECT_NE(box.text.find("Error reading \"ESRF multi analysers\" format\n(line 2)"), std::string::npos) << box.text;
  // The second, fourth and the last two items of a line are integers.
  for (const char* text : {"1 2.5 3 4 5 6 7\n", "1 2 3 4 5 6 7\n1 2 3 4 5 6.0 7\n"}) {
    SCOPED_TRACE(text);
    graviel_test::write_file(dir / "real.dat", text);
    EXPECT_FALSE(load(G, dir / "real.dat", 51));
    EXPECT_NE(platform::Scripted.of("box").back().box.text.find("Error reading \"ESRF multi analysers\" format"),
              std::string::npos);
  }
}

// Analysers: the first line's columns are its blank-separated fields; a comma between two numbers
// does not part two columns, though the steps read both numbers.
TEST(GravielMultiDetector, AnalyserColumnsAreTheBlankSeparatedFields) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 80, 1000);
  const auto dir = graviel_test::scratch("multidet51c");
  struct Case {
    const char* text;
    int analysers;  // 0: no analyser column, the load fails
  };
  for (const Case& t : {Case{"5.0 1 2.5 3 10,20 7 8\n5.1 1 2.5 3 11,21 7 8\n", 1},
                        Case{"5.0,1,2.5,3,10,20,7,8\n5.1,1,2.5,3,11,21,7,8\n", 0},
                        Case{"5.0 1 2.5 3 10 20 7 8\n5.1 1 2.5 3 11 21 7 8\n", 2}}) {
    SCOPED_TRACE(t.text);
    call_reinitialisation(G);
    graviel_test::write_file(dir / "c.dat", t.text);
    ASSERT_EQ(load(G, dir / "c.dat", 51), t.analysers > 0);
    if (t.analysers == 0) {
      EXPECT_NE(platform::Scripted.of("box").back().box.text.find("No analyser column"), std::string::npos);
      continue;
    }
    ASSERT_EQ(G.Plot_State.Npat, t.analysers);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
    EXPECT_EQ(G.Graviel_Params.Y(2, 1), 11.0);
    EXPECT_NEAR(G.Graviel_Params.X(2, 1), 5.1, 1e-9);
  }
  fs::remove_all(dir);
}

TEST(GravielMultiDetector, SingleDetectorFilesAndFailures) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 6, 1000);
  const auto dir = graviel_test::scratch("multidet1");
  const std::vector<double> c = pbso4(400);
  // K53: 50 lines of 8 cells, the first angle from columns 19 to 25 of line 7.
  std::ostringstream k;
  k << "  PbSO4 K53 title   \n2\n3\n4\n5\n6\n" << std::string(18, ' ') << "  12000\n";
  for (int l = 0; l < 50; ++l) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", l);
    k << buf;
    for (int j = 0; j < 8; ++j) {
      std::snprintf(buf, sizeof buf, "%9.0f", c[static_cast<std::size_t>(8 * l + j)]);
      k << buf;
    }
    k << "\n";
  }
  graviel_test::write_file(dir / "d.00", k.str());
  ASSERT_TRUE(load(G, dir / "d.00", 54));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 400);
  const double x1 = (12000.0 + 343.0 - 22300.0) / 100.0;
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), x1, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.X(400, 1), x1 + 399 * 0.2, 1e-9);
  EXPECT_EQ(G.Graviel_Params.Y(17, 1), c[16]);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "  PbSO4 K53 title");  // only the trailing blanks go
  EXPECT_EQ(G.Graviel_Params.sigma(1), 1);

  // 9W2: x in hundredths of a degree; sigma 1 for a count of 0, 2 for 4.
  graviel_test::write_file(dir / "e.dat", "head\nFILE x\n1\n2\n3\n4\n5\n6\n1000 1 2 3 0\n1005 1 2 3 4\n1010 1 2 3 9\n");
  ASSERT_TRUE(load(G, dir / "e.dat", 55));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 3);
  EXPECT_NEAR(G.Graviel_Params.X(2, 2), 10.05, 1e-9);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 2.0);

  struct Case {
    const char* name;
    int format;
    std::string text;
    const char* words;
  } cases[] = {
      {"nofile.dat", 55, "a\nb\n", "=> Erroneous format !"},
      {"bad9w2.dat", 55, "FILE\n1\n2\n3\n4\n5\n6\n1000 1 2 3 x\n", "line 8"},
      {"bad.00", 54, "t\n2\n3\n4\n5\n6\n7\n  1      abc\n", "line 8"},
      // The end of the file in the header is no read error: no cell follows it.
      {"head.00", 54, "t\n2\n3\n", "! Erroneous format: 0 cells (400 or 800 expected) !"},
      // Columns 1 to 3 of a count line are an integer field, read though not used.
      {"badint.00", 54, "t\n2\n3\n4\n5\n6\n7\n1.5        1\n", "line 8"},
      // The three items after the angle of a 9W2 step, and the first of a K57 step, are integers.
      {"real9w2.dat", 55, "FILE\n1\n2\n3\n4\n5\n6\n1000 1.5 2 3 4\n", "! Problem !"},
      {"real.mpd", 53, "1\n2\n3\n4\n5\n6\n7\n1.5 1.0 10 2 3 4 5 6 7\n", "! Problem !"},
      {"big.mpd", 53, "1\n2\n3\n4\n5\n6\n7\n1 1.0 360.5 2 3 4 5 6 7\n" + seventy_counts() + "\n", "2THETA > 360."},  // last: it makes the store again
  };
  for (const Case& b : cases) {
    SCOPED_TRACE(b.name);
    graviel_test::write_file(dir / b.name, b.text);
    EXPECT_FALSE(load(G, dir / b.name, b.format));
    const auto box = platform::Scripted.of("box").back().box;
    EXPECT_NE((box.title + box.text).find(b.words), std::string::npos) << box.title << " | " << box.text;
    if (b.format == 53) {  // the store made again for the counters stays, without the earlier patterns
      EXPECT_EQ(G.Graviel_Params.MaxCourbes, 75);
      EXPECT_EQ(G.Graviel_Params.MaxPoints, 2500);
      EXPECT_EQ(G.Plot_State.Npat, 0);
      continue;
    }
    EXPECT_EQ(G.Plot_State.Npat, 2);
    EXPECT_EQ(G.Graviel_Params.MaxCourbes, 6);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 400);
    EXPECT_EQ(G.Graviel_Params.Y(17, 1), c[16]);
  }
}

// A K53 file whose title line is blank, or reads as a comment, keeps its seven header lines and
// its 400 cells.
// A 9W2 file that ends within the six lines after "FILE", and a K57 file that ends within its
// seven header lines, hold no step: the load gives patterns of no points, with no box.
TEST(GravielMultiDetector, FilesEndingInTheirHeaderLinesLoadNoPoints) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 6, 1000);
  const auto dir = graviel_test::scratch("multidet_head");
  const std::size_t boxes = platform::Scripted.of("box").size();
  graviel_test::write_file(dir / "short9w2.dat", "FILE x\n1\n2\n3\n");
  EXPECT_TRUE(load(G, dir / "short9w2.dat", 55));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
  graviel_test::write_file(dir / "short.mpd", "1\n2\n3\n");
  EXPECT_TRUE(load(G, dir / "short.mpd", 53));
  EXPECT_EQ(G.Plot_State.Npat, 70);
  for (int k = 1; k <= 70; ++k) EXPECT_EQ(G.Graviel_Params.nombre_de_points(k), 0);
  EXPECT_EQ(platform::Scripted.of("box").size(), boxes);
}

TEST(GravielMultiDetector, CellFileWithABlankTitleKeepsItsHeaderAndCells) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 6, 1000);
  const auto dir = graviel_test::scratch("multidet_k53_title");
  for (const char* title : {"", "! note"}) {
    SCOPED_TRACE(title);
    std::ostringstream k;
    k << title << "\n2\n3\n4\n5\n6\n" << std::string(18, ' ') << "  12000\n";
    for (int l = 0; l < 50; ++l) {
      char field[16];
      std::snprintf(field, sizeof field, "%9d", l + 1);
      k << "  1" << field << std::string(63, ' ') << "\n";
    }
    graviel_test::write_file(dir / "t.00", k.str());
    ASSERT_TRUE(load(G, dir / "t.00", 54)) << platform::Scripted.of("box").back().box.text;
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 400);
    EXPECT_EQ(G.Graviel_Params.Y(1, G.Plot_State.Npat), 1.0);
    EXPECT_EQ(G.Graviel_Params.Y(393, G.Plot_State.Npat), 50.0);
    EXPECT_NEAR(G.Graviel_Params.X(1, G.Plot_State.Npat), (12000.0 + 343.0 - 22300.0) / 100.0, 1e-9);
  }
}

// Single-detector (9W2) files of more steps than the store: the first MaxPoints steps load
// without a message, and a bad line after them is not reached.
TEST(GravielMultiDetector, SingleDetectorFilesLongerThanTheStoreKeepTheirFirstSteps) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("multidet_long");
  std::string w = "FILE x\n1\n2\n3\n4\n5\n6\n";
  for (int i = 0; i < 8; ++i) w += std::to_string(1000 + 5 * i) + " 1 2 3 " + std::to_string(10 + i) + "\n";
  graviel_test::write_file(dir / "long.dat", w);
  graviel_test::write_file(dir / "cut.dat", w + "1040 1 2 3 x\n");
  for (const char* name : {"long.dat", "cut.dat"}) {
    SCOPED_TRACE(name);
    start(G, 6, 5);
    ASSERT_TRUE(load(G, dir / name, 55));
    EXPECT_TRUE(platform::Scripted.of("box").empty());
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
    EXPECT_NEAR(G.Graviel_Params.X(5, 1), 10.20, 1e-9);
    EXPECT_EQ(G.Graviel_Params.Y(5, 1), 14.0);
    EXPECT_EQ(G.Graviel_Params.MaxPoints, 5);
  }
}

// HRMPD: the steps after the first MaxPoints are not read, so a bad record among them is not
// reached; 9W2: blank lines among the steps hold no step.
TEST(GravielMultiDetector, StepsBeyondTheStoreAndBlankLinesAreNotRead) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("multidet_unread");
  std::ostringstream m;
  for (int k = 0; k < 7; ++k) m << "header " << k << "\n";
  for (int s = 0; s < 3; ++s) {
    m << s << " 1.0";
    for (int t = 0; t < 7; ++t) m << " " << 5.0 + 20.0 * t + 0.01 * s;
    m << "\n";
    for (int k = 0; k < 70; ++k) m << 100 * s + k << (k % 10 == 9 ? "\n" : " ");
  }
  m << "3 1.0 x\n";
  graviel_test::write_file(dir / "cut.mpd", m.str());
  start(G, 80, 3);
  ASSERT_TRUE(load(G, dir / "cut.mpd", 53));
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(70), 3);
  graviel_test::write_file(dir / "blank.dat", "FILE x\n1\n2\n3\n4\n5\n6\n1000 1 2 3 4\n\n1005 1 2 3 9\n\n");
  start(G, 6, 50);
  ASSERT_TRUE(load(G, dir / "blank.dat", 55));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 9.0);
  fs::remove_all(dir);
}

// A 9W2 step line of fewer than five numbers is refused, not read on into the next step; a K57
// count record is read whole however long its line (70 counts of ten columns here).
TEST(GravielMultiDetector, ShortStepLinesRefusedAndCountRecordsReadWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("multidet_free");
  start(G, 6, 50);
  // Read on, the first step would be 10.00 degrees with the count 1 of the next line.
  graviel_test::write_file(dir / "short.dat", "FILE x\n1\n2\n3\n4\n5\n6\n1000 1 2\n1005 1 2 3 25\n");
  EXPECT_FALSE(load(G, dir / "short.dat", 55));
  ASSERT_FALSE(platform::Scripted.of("box").empty());
  EXPECT_EQ(platform::Scripted.of("box").back().box.text.rfind("! Problem !", 0), 0u);
  // A step line is read whole, past 132 characters.
  graviel_test::write_file(dir / "wide.dat", "FILE x\n1\n2\n3\n4\n5\n6\n1000 1 2 3" + std::string(130, ' ') + "25\n");
  ASSERT_TRUE(load(G, dir / "wide.dat", 55));
  EXPECT_EQ(G.Graviel_Params.Y(1, G.Plot_State.Npat), 25.0);
  std::ostringstream m;
  for (int k = 0; k < 7; ++k) m << "header " << k << "\n";
  for (int s = 0; s < 2; ++s) {
    m << s << " 1.0";
    for (int t = 0; t < 7; ++t) m << " " << 5.0 + 20.0 * t;
    m << "\n";
    for (int k = 0; k < 70; ++k) m << std::string(6, ' ') << 1000 * (s + 1) + k;
    m << "\n";
  }
  graviel_test::write_file(dir / "long.mpd", m.str());
  start(G, 80, 50);
  ASSERT_TRUE(load(G, dir / "long.mpd", 53));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(70), 2);
  EXPECT_EQ(G.Graviel_Params.Y(1, 70), 1069.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 2000.0);
}

// Multicounter files of more steps than the store holds (the store given, or the one enlarged
// for the counters): the HRMPD file keeps its first MaxPoints steps without a message; the 7W4
// file is refused with the box of MaxPoints, as the store does not grow.
TEST(GravielMultiDetector, MulticounterFilesLongerThanTheStore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("multidet_counters");
  const auto counts = [](int step, int counter) { return 100.0 * step + counter; };
  const auto w7 = [&](int steps) {
    std::ostringstream w;
    w << "head\n lambda : 1.2255\n3\n4\n";
    for (int k = 0; k < 20; ++k) w << " " << 0.1 * k;
    w << "\n6\n7\n8\n9\n10\n11\n12\n";
    for (int i = 0; i < steps; ++i) {
      w << 10.0 + 0.01 * i;
      for (int k = 0; k < 20; ++k) w << " " << counts(i, k);
      w << " 0.0\n";
    }
    return w.str();
  };
  const auto mpd = [&](int steps) {
    std::ostringstream m;
    for (int k = 0; k < 7; ++k) m << "header " << k << "\n";
    for (int s = 0; s < steps; ++s) {
      m << s << " 1.0";
      for (int t = 0; t < 7; ++t) m << " " << 5.0 + 20.0 * t + 0.01 * s;
      m << "\n";
      for (int k = 0; k < 70; ++k) m << counts(s, k) << (k % 10 == 9 ? "\n" : " ");
    }
    return m.str();
  };
  struct Case {
    const char* name;
    int format, patterns, points, steps, counters, kept;
  } cases[] = {
      {"short.7w4", 52, 80, 10, 12, 20, 0},   // the store as given (11 points)
      {"long.7w4", 52, 6, 10, 5002, 20, 0},   // the store enlarged for the counters (5001 points)
      {"short.mpd", 53, 80, 10, 12, 70, 10},
      {"long.mpd", 53, 6, 10, 2501, 70, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graviel_test::write_file(dir / c.name, c.format == 52 ? w7(c.steps) : mpd(c.steps));
    start(G, c.patterns, c.points);
    if (c.format == 52) {
      EXPECT_FALSE(load(G, dir / c.name, c.format));
      ASSERT_FALSE(graviel_test::box_texts().empty());
      const int during = c.patterns < 50 ? 5000 : c.points;  // the store while the file is read
      EXPECT_EQ(graviel_test::box_texts().back(), "! NPTS = " + std::to_string(during) +
                                                      ". Please increase MaxPoints in \"graviel.set !");
      EXPECT_EQ(G.Plot_State.Npat, 0);
      continue;
    }
    ASSERT_TRUE(load(G, dir / c.name, c.format));
    EXPECT_TRUE(platform::Scripted.of("box").empty());
    ASSERT_EQ(G.Plot_State.Npat, c.counters);
    const int last = c.kept;
    for (int k : {1, c.counters}) {
      ASSERT_EQ(G.Graviel_Params.nombre_de_points(k), c.kept);
      EXPECT_EQ(G.Graviel_Params.Y(last, k), counts(last - 1, k - 1));
    }
    EXPECT_NEAR(G.Graviel_Params.X(last, 1), c.format == 52 ? 10.0 + 0.01 * (last - 1) : 5.0 + 0.01 * (last - 1), 1e-9);
  }
}

// A store made again for the counters reads the settings again and then sets the plot state's
// defaults, which put back the start values of what the settings give (here the tick rows of
// profile plots); the run driven by the command line stays one.
TEST(GravielMultiDetector, DefaultsFollowTheSettingsWhenTheStoreIsMadeAgain) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 6, 10);
  const auto dir = graviel_test::scratch("redim_settings");
  graviel_test::write_file(dir / "graviel.set", "[SHIFT AND OFFSET]\nprf_tics = 7.0 2.0\n");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  std::ostringstream m;
  for (int k = 0; k < 7; ++k) m << "header " << k << "\n";
  for (int s = 0; s < 2; ++s) {
    m << s << " 1.0";
    for (int t = 0; t < 7; ++t) m << " " << 5.0 + 20.0 * t + 0.01 * s;
    m << "\n";
    for (int k = 0; k < 70; ++k) m << 100 + k << (k % 10 == 9 ? "\n" : " ");
  }
  graviel_test::write_file(dir / "two.mpd", m.str());
  G.Plot_State.run_Graviel_by_command_line = true;
  ASSERT_TRUE(load(G, dir / "two.mpd", 53));
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 75);
  EXPECT_DOUBLE_EQ(G.Plot_State.tics_shift, 20.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.tics_interval, 1.0);
  EXPECT_TRUE(G.Plot_State.run_Graviel_by_command_line);
  G.Plot_State.run_Graviel_by_command_line = false;
  G.Plot_State.graviel_file_setup.clear();
}

// A failed multi-counter load clears the mode of its own format only: the mode that an earlier
// load of the other format left stays set.
TEST(GravielMultiDetector, AFailedLoadClearsTheModeOfItsOwnFormatOnly) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 80, 100);  // room for the counters: the store is not made again
  const auto dir = graviel_test::scratch("failed_mode");
  // Format 52 fails within its header; a K57 file that ends there holds no step and loads, so
  // its failing file has an angle line that is not a number after the header.
  graviel_test::write_file(dir / "head.raw", "head\n2\n3\n");
  graviel_test::write_file(dir / "angle.mpd", "head\n2\n3\n4\n5\n6\n7\nnot a number\n");
  for (const int format : {52, 53}) {
    SCOPED_TRACE(format);
    G.Plot_State.file_type.MPD = G.Plot_State.file_type.RAW = true;
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    EXPECT_FALSE(load(G, dir / (format == 52 ? "head.raw" : "angle.mpd"), format));
    EXPECT_EQ(G.Plot_State.file_type.MPD, format != 53);
    EXPECT_EQ(G.Plot_State.file_type.RAW, format != 52);
    EXPECT_EQ(G.Plot_State.Npat, 0);  // only the slot the load took is given back
  }
}

// K57: the first module's angle is checked once the step's counts are read: a step the file ends
// within is dropped, whatever its angle, and a count that is no number is the count's fault.
TEST(GravielMultiDetector, TheAngleIsCheckedOnceTheStepsCountsAreRead) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 80, 100);
  const auto dir = graviel_test::scratch("mpd_angle");
  std::ostringstream good;
  good << "1\n2\n3\n4\n5\n6\n7\n1 1.0 10 30 50 70 90 110 130\n";
  for (int k = 0; k < 70; ++k) good << 100 + k << (k % 10 == 9 ? "\n" : " ");
  graviel_test::write_file(dir / "cut.mpd", good.str() + "2 1.0 400 2 3 4 5 6 7\n1 2 3\n");
  ASSERT_TRUE(load(G, dir / "cut.mpd", 53));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(70), 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 11), 30.0);
  graviel_test::write_file(dir / "count.mpd", good.str() + "2 1.0 400 2 3 4 5 6 7\n1 x\n");
  EXPECT_FALSE(load(G, dir / "count.mpd", 53));
  const auto box = platform::Scripted.of("box").back().box;
  EXPECT_EQ(box.text.substr(0, 11), "! Problem !") << box.text;
  // The failed load leaves the counters loaded before as they were, their count too.
  EXPECT_EQ(G.Plot_State.Npat, 70);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(70), 1);
  EXPECT_EQ(G.Graviel_Params.data_file(11).title, "counter_11");
  graviel_test::fs::remove_all(dir);
}

// 7W4: the end of the file within the header lines after the shifts ends the reading, without a
// box: the counters load with no point, carrying line 2's wavelength.
TEST(GravielMultiDetector, SevenW4EndingAfterItsShiftsLoadsNoPoints) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G, 80, 1000);
  const auto dir = graviel_test::scratch("multidet_7w4_head");
  std::string head = "head\n lambda : 1.2255\n3\n4\n";
  for (int k = 0; k < 20; ++k) head += " " + std::to_string(k);
  head += "\n";
  for (const int extra : {0, 1, 6}) {
    SCOPED_TRACE(extra);
    std::string t = head;
    for (int k = 0; k < extra; ++k) t += std::to_string(6 + k) + "\n";
    graviel_test::write_file(dir / "h.7w4", t);
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    const std::size_t shown = graviel_test::box_texts().size();
    ASSERT_TRUE(load(G, dir / "h.7w4", 52));
    EXPECT_EQ(graviel_test::box_texts().size(), shown);
    ASSERT_EQ(G.Plot_State.Npat, 20);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(20), 0);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.2255);
  }
  fs::remove_all(dir);
}

}  // namespace
