// UXD, DQL, PANalytical and Philips files written here in each layout from the PbSO4 counts of
// the examples, loaded through the loader and compared point by point; bad files are refused
// with the file and line named and the patterns loaded before kept.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "patterns/ksx_diffraction_patterns.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

constexpr double Start = 10.0, Step = 0.025;

// The first n counts of the PbSO4 X-ray data (ten counts a line after two header lines).
std::vector<double> pbso4_counts(std::size_t n) {
  std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA");
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> v;
  for (double c; v.size() < n && in >> c;) v.push_back(c);
  return v;
}

bool load(graviel::Graviel_Job& G, const fs::path& path, int format) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

void start_store(graviel::Graviel_Job& G, int max_patterns = 6, int max_points = 400) {
  platform::Script script;
  for (int i = 0; i < 40; ++i) script.box();  // answers to the boxes of the bad files
  graviel_test::start(G, std::move(script), max_patterns, max_points);
  G.Raw_Readers.cps_asked = true;  // counts, without the question
  G.Raw_Readers.cps_display = false;
  G.Raw_Readers.step_time = 0.0;
}

// The slot holds the counts on the regular grid with sigmas sqrt(count) (1 for 0) in column 1.
void expect_counts(graviel::Graviel_Job& G, int slot, const std::vector<double>& c, double start, double step) {
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(slot), static_cast<int>(c.size()));
  for (std::size_t i = 0; i < c.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    EXPECT_NEAR(G.Graviel_Params.X(k, slot), start + i * step, 1e-9) << "point " << k;
    EXPECT_EQ(G.Graviel_Params.Y(k, slot), c[i]) << "point " << k;
  }
}

void expect_sigmas(graviel::Graviel_Job& G, const std::vector<double>& c) {
  for (std::size_t i = 0; i < c.size(); ++i)
    EXPECT_NEAR(G.Graviel_Params.sigY(static_cast<int>(i) + 1, 1), c[i] > 0 ? std::sqrt(c[i]) : 1.0, 1e-9);
}

std::string uxd(const std::vector<double>& c, const std::string& block, int per_line, const std::string& sep,
                double start = Start, const std::string& extra = "") {
  std::ostringstream o;
  o << "; PbSO4 scan\n_SAMPLE='PbSO4'\n_WL1=1.5406\n_START=" << start << "\n_STEPSIZE=" << Step
    << "\n_STEPTIME=2.0\n_STEPCOUNT=" << c.size() << "\n" << extra << block << "\n";
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (block.rfind("_2THETA", 0) == 0 && i % per_line == 0) o << start + i * Step << sep;
    o << c[i] << ((i + 1) % per_line == 0 || i + 1 == c.size() ? "\n" : sep);
  }
  return o.str();
}

TEST(GravielUXD, LayoutsGiveTheSamePointsAsTheLibraryReader) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G);
  const auto dir = graviel_test::scratch("uxd");
  const std::vector<double> c = pbso4_counts(300);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"blank8.uxd", uxd(c, "_COUNTS", 8, " ")},
      {"semicolon.uxd", uxd(c, "_COUNTS", 2, ";", Start, "_TEMPERATURE=295.5\n")},
      {"theta_tab.uxd", uxd(c, "_2THETACOUNTS", 1, "\t")},
      {"theta_blank.uxd", uxd(c, "_2THETACOUNTS", 4, " ")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    graviel_test::write_file(dir / k.name, k.text);
    const int before = G.Plot_State.Npat;
    ASSERT_TRUE(load(G, dir / k.name, 9));
    EXPECT_EQ(G.Plot_State.Npat, before + 1);
    expect_counts(G, G.Plot_State.Npat, c, Start, Step);
    expect_sigmas(G, c);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(G.Plot_State.Npat), 1.5406);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Moniteur(G.Plot_State.Npat), 2.0);
    EXPECT_EQ(G.Graviel_Params.TV_format(G.Plot_State.Npat), 9);
    EXPECT_EQ(G.Text_Fonts.legend_main.text, "'PbSO4'");
    if (std::string(k.name) == "semicolon.uxd") { EXPECT_DOUBLE_EQ(G.Graviel_Params.temperature(G.Plot_State.Npat), 295.5); }
  }
  // The library's reader of the same format finds the same points.
  KSX_Diffraction_Patterns::Diffraction_Pattern p;
  KSX_Diffraction_Patterns::Read_Diffraction_Pattern((dir / "blank8.uxd").string(), p, "SOCABIM");
  ASSERT_FALSE(KSX_Diffraction_Patterns::Pattern_Error) << KSX_Diffraction_Patterns::Pattern_Error_Text;
  ASSERT_EQ(p.npts, G.Graviel_Params.nombre_de_points(1));
  for (int i = 0; i < p.npts; ++i) {
    EXPECT_NEAR(p.x[i], G.Graviel_Params.X(i + 1, 1), 1e-6);
    EXPECT_NEAR(p.y[i], G.Graviel_Params.Y(i + 1, 1), 1e-6);
  }
}

TEST(GravielUXD, CountsPerSecondDriveAndTwoRanges) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G);
  const auto dir = graviel_test::scratch("uxd_cps");
  // Counts shown per second: 100 counts in 2 s are 50 per second with sigma sqrt(100)/2.
  G.Raw_Readers.cps_display = true;
  graviel_test::write_file(dir / "cps.uxd", "_DRIVE='OMEGA'\n_START=5\n_STEPSIZE=0.5\n_STEPTIME=2.0\n_COUNTS\n100 0\n");
  ASSERT_TRUE(load(G, dir / "cps.uxd", 9));
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 50.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), 5.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 5.5);
  EXPECT_EQ(G.Plot_State.X_space, 6);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_omega);
  // Counts per second without a step time are refused.
  G.Raw_Readers.step_time = 0.0;
  graviel_test::write_file(dir / "notime.uxd", "_START=5\n_STEPSIZE=0.5\n_COUNTS\n100 0\n");
  EXPECT_FALSE(load(G, dir / "notime.uxd", 9));
  EXPECT_EQ(graviel_test::box_texts().back(), " \"STEP_TIME\" item not defined in the .UXD file !");
  EXPECT_EQ(G.Plot_State.Npat, 1);
  G.Raw_Readers.cps_display = false;

  // Two ranges: the first only as format 9 (and one box), both as format 56.
  const std::vector<double> c = pbso4_counts(40);
  const std::vector<double> a(c.begin(), c.begin() + 24), b(c.begin() + 24, c.end());
  graviel_test::write_file(dir / "two.uxd", uxd(a, "_COUNTS", 8, " ") + uxd(b, "_CPS", 8, " ", 20.0));
  const std::size_t boxes = graviel_test::box_texts().size();
  ASSERT_TRUE(load(G, dir / "two.uxd", 9));
  expect_counts(G, 2, a, Start, Step);
  ASSERT_EQ(graviel_test::box_texts().size(), boxes + 1);
  EXPECT_EQ(graviel_test::box_texts().back(), " ! Only the first scan of this multiple scan file can be displayed  !");
  ASSERT_TRUE(load(G, dir / "two.uxd", 56));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  expect_counts(G, 1, a, Start, Step);
  // The second block is in counts per second: shown as counts, times the step time.
  std::vector<double> b_counts;
  for (double v : b) b_counts.push_back(v * 2.0);
  expect_counts(G, 2, b_counts, 20.0, Step);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "scan_#1");
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "scan_#2");
}

TEST(GravielDQL, OnePointAndAFinalEmptyLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G);
  const auto dir = graviel_test::scratch("dql");
  const std::string text = "Alpha1=1.5406\n[Data]\nAngle, Counts,\n10.00,250,\n";
  graviel_test::write_file(dir / "a.dql", text);
  ASSERT_TRUE(load(G, dir / "a.dql", 9));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 250.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), std::sqrt(250.0));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  graviel_test::write_file(dir / "b.dql", text + "\n");
  EXPECT_FALSE(load(G, dir / "b.dql", 9));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  // x is read in free format from the text before the first comma: its first number.
  graviel_test::write_file(dir / "c.dql", "[Data]\nAngle, Counts,\n10.00 2.5,250,\n10.02 2.6,260,\n");
  ASSERT_TRUE(load(G, dir / "c.dql", 9));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 2);
  EXPECT_EQ(G.Graviel_Params.X(2, G.Plot_State.Npat), 10.02);
  EXPECT_EQ(G.Graviel_Params.Y(2, G.Plot_State.Npat), 260.0);
  // A data line that cannot be read fails the load with a box naming its line (it would end the
  // points there and the load would succeed, the rest of the file dropped without a word).
  graviel_test::write_file(dir / "d.dql", "[Data]\nAngle, Counts,\n10.00,250,\n10.02,x,\n10.04,270,\n");
  EXPECT_FALSE(load(G, dir / "d.dql", 9));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_NE(graviel_test::box_texts().back().find("(line 4)"), std::string::npos) << graviel_test::box_texts().back();
}

// The text of the last box shown (empty: none), to say why a load failed.
std::string last_box_text() { return graviel_test::box_texts().empty() ? std::string() : graviel_test::box_texts().back(); }

// Loads a format-13 file and checks its point count and some of its counts (point, count).
void expect_counts(graviel::Graviel_Job& G, const fs::path& file, int n, std::initializer_list<std::pair<int, double>> counts) {
  ASSERT_TRUE(load(G, file, 13)) << last_box_text();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), n);
  for (const auto& [i, y] : counts) EXPECT_EQ(G.Graviel_Params.Y(i, G.Plot_State.Npat), y) << file << " point " << i;
}

std::string udf(const std::vector<double>& c, double step) {
  std::ostringstream o;
  o << "SampleIdent,PbSO4 ,/\nLabdaAlpha1,          1.54060,/\nLabdaAlpha2,          1.54443,/\n"
    << "RatioAlpha21,0.5,/\nDataAngleRange," << Start << "," << Start + (c.size() - 1) * step << ",/\n"
    << "ScanStepSize," << step << ",/\nRawScan\n";
  for (std::size_t i = 0; i < c.size(); ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8.0f", c[i]);
    o << buf << ((i + 1) % 8 == 0 || i + 1 == c.size() ? "\n" : ",");
  }
  return o.str();
}

std::string csv(const std::vector<double>& c) {
  std::ostringstream o;
  o << "Title 1,PbSO4\nK-Alpha1 wavelength,1.5406\nK-Alpha2 wavelength,1.5444\nRatio K-Alpha2/K-Alpha1,0.5\n"
    << "Data angle range," << Start << "," << Start + (c.size() - 1) * Step << "\nScan step size," << Step
    << "\nNo. of points," << c.size() << "\n[Scan points]\nAngle,Intensity\n";
  for (std::size_t i = 0; i < c.size(); ++i) o << Start + i * Step << "," << c[i] << "\n";
  return o.str();
}

std::string jcp(const std::vector<double>& c, const std::string& lastx = "## LASTX= 17.475") {
  std::ostringstream o;
  o << "## TITLE=PbSO4\n##$WAVELENGTH ALPHA1=1.5406\n## FIRSTX=" << Start << "\n" << lastx << "\n## DELTAX=" << Step
    << "\n## NPOINTS=" << c.size() << "\n## XYDATA= X++<Y..Y>\n";
  for (std::size_t i = 0; i < c.size(); i += 5) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%9.3f ", Start + i * Step);
    o << buf;
    for (std::size_t j = i; j < i + 5; ++j) {
      std::snprintf(buf, sizeof buf, "%11.3f", j < c.size() ? c[j] : 0.0);
      o << buf;
    }
    o << "\n";
  }
  o << "## END=\n";
  return o.str();
}

std::string xrdml(const std::vector<std::vector<double>>& scans) {
  std::ostringstream o;
  o << "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<xrdMeasurement>\n<usedWavelength>\n"
    << "  <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n  <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
    << "  <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n  <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
    << "</usedWavelength>\n";
  double start = Start;
  int n = 0;
  for (const auto& s : scans) {
    o << "<scan>\n<dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>" << start
      << "</startPosition>\n<endPosition>" << start + (s.size() - 1) * Step << "</endPosition>\n</positions>\n"
      << "<commonCountingTime unit=\"seconds\">" << ++n << ".00</commonCountingTime>\n<intensities unit=\"counts\">";
    for (double v : s) o << v << " ";
    o << "</intensities>\n</dataPoints>\n</scan>\n";
    start += 10.0;
  }
  o << "</xrdMeasurement>\n</xrdMeasurements>\n";
  return o.str();
}

TEST(GravielPANalytical, EachLayoutGivesThePbSO4Points) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G, 8, 400);
  const auto dir = graviel_test::scratch("pan");
  const std::vector<double> c = pbso4_counts(300);
  const std::vector<double> c300(c.begin(), c.begin() + 300);
  graviel_test::write_file(dir / "a.udf", udf(c, Step));
  graviel_test::write_file(dir / "a.csv", csv(c));
  graviel_test::write_file(dir / "a.jcp", jcp(c));
  graviel_test::write_file(dir / "a.XRDML", xrdml({c}));
  // UDF, CSV and JCP files give the program's two wavelengths and their ratio (the first is the
  // wavelength of later patterns without one); an XRDML file keeps its wavelength in its pattern.
  const struct {
    const char* name;
    double alpha1, alpha2, ratio;
  } layouts[] = {{"a.udf", 1.5406, 1.54443, 0.5}, {"a.csv", 1.5406, 1.5444, 0.5}, {"a.jcp", 1.5406, 9.0, 9.0},
                 {"a.XRDML", 9.0, 9.0, 9.0}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.name);
    G.Settings.alpha1 = G.Settings.alpha2 = G.Settings.ratio_I = 9.0;
    ASSERT_TRUE(load(G, dir / l.name, 13));
    expect_counts(G, G.Plot_State.Npat, c, Start, Step);
    expect_sigmas(G, c);
    EXPECT_NEAR(G.Graviel_Params.longueur_d_onde(G.Plot_State.Npat), 1.5406, 1e-5);
    EXPECT_EQ(G.Graviel_Params.TV_format(G.Plot_State.Npat), 13);
    EXPECT_NEAR(G.Settings.alpha1, l.alpha1, 1e-9);
    EXPECT_NEAR(G.Settings.alpha2, l.alpha2, 1e-9);
    EXPECT_NEAR(G.Settings.ratio_I, l.ratio, 1e-9);
  }
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Graviel_Params.Ymax(4), c.back());  // the last intensity, as the file gives it
  // The library reads the same files to the same counts.
  for (const char* name : {"a.udf", "a.csv", "a.jcp", "a.XRDML"}) {
    SCOPED_TRACE(name);
    KSX_Diffraction_Patterns::Diffraction_Pattern p;
    KSX_Diffraction_Patterns::Read_Diffraction_Pattern((dir / name).string(), p, "PANALYTICAL");
    ASSERT_FALSE(KSX_Diffraction_Patterns::Pattern_Error) << KSX_Diffraction_Patterns::Pattern_Error_Text;
    ASSERT_EQ(p.npts, static_cast<int>(c.size()));
    for (int i = 0; i < p.npts; ++i) EXPECT_NEAR(p.y[i], c[i], 1e-6);
  }
  // The UDF count from the range and step: 10 to 80 by 0.02 is 3501 points.
  start_store(G, 4, 4000);
  std::vector<double> big(3501, 7.0);
  graviel_test::write_file(dir / "big.udf", udf(big, 0.02));
  ASSERT_TRUE(load(G, dir / "big.udf", 13));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3501);
  EXPECT_NEAR(G.Graviel_Params.X(3501, 1), 80.0, 1e-9);
  // The UDF wavelengths are read from column 23 on, past what columns 13 to 22 hold.
  graviel_test::write_file(dir / "w.udf", "LabdaAlpha1,1.6       1.7,/\nDataAngleRange,10.0,12.0,/\nScanStepSize,1.0,/\n"
                                          "RawScan\n       1,       2,       3/\n");
  ASSERT_TRUE(load(G, dir / "w.udf", 13));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(G.Plot_State.Npat), 1.7);
  // The UDF counts stand in fixed fields, eight a line and then the rest: a blank field reads
  // as 0 and the counts after it keep their places.
  start_store(G, 4, 4000);
  graviel_test::write_file(dir / "f.udf", "DataAngleRange,10.0,10.18,/\nScanStepSize,0.02,/\nRawScan\n"
                                          "       1,       2,        ,       4,       5,       6,       7,       8,\n"
                                          "       9,      10/\n");
  expect_counts(G, dir / "f.udf", 10, {{2, 2.0}, {3, 0.0}, {4, 4.0}, {10, 10.0}});
  // "## LASTX=" without its blank is not the keyword: x_end keeps its value.
  G.Data_Import.x_end = -1.0;
  graviel_test::write_file(dir / "b.jcp", jcp(c, "## LASTX=17.475"));
  ASSERT_TRUE(load(G, dir / "b.jcp", 13));
  EXPECT_EQ(G.Data_Import.x_end, -1.0);
  // A CSV step of 0 or below is taken as written: the points carry their own angles.
  for (const char* step : {"0", "-0.02"}) {
    start_store(G, 4, 4000);
    std::string text = csv({4.0, 9.0});
    const std::size_t at = text.find("Scan step size,") + 15;
    text.replace(at, text.find('\n', at) - at, step);
    graviel_test::write_file(dir / "s.csv", text);
    ASSERT_TRUE(load(G, dir / "s.csv", 13)) << step << ": " << last_box_text();
    EXPECT_EQ(G.Data_Import.x_step, std::stod(step));
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 2);
  }
  // A CSV zero count has sigma 1.
  start_store(G, 4, 4000);
  graviel_test::write_file(dir / "z.csv", csv({4.0, 0.0, 9.0}));
  ASSERT_TRUE(load(G, dir / "z.csv", 13));
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 2.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 1.0);
  // A JCP data line is read in its fixed columns: a blank count field, and one past the end of a
  // short line, read as 0.
  start_store(G, 4, 4000);
  graviel_test::write_file(dir / "blank.jcp", "## DELTAX=0.02\n## NPOINTS=5\n## XYDATA= X++<Y..Y>\n   10.000 " +
                                                  std::string("     16.000") + std::string(11, ' ') + "     25.000\n## END=\n");
  expect_counts(G, dir / "blank.jcp", 5, {{1, 16.0}, {2, 0.0}, {3, 25.0}, {5, 0.0}});
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(5, G.Plot_State.Npat), 10.08);
  // JCP keyword lines after the data are read too: a later title and wavelength replace the
  // earlier ones and a later count keeps that many points, never more than the data give.
  start_store(G, 4, 4000);
  for (const auto& [count, kept] : {std::pair{12, 12}, std::pair{3000, static_cast<int>(c.size())}}) {
    SCOPED_TRACE(count);
    std::string after = jcp(c);
    after.insert(after.find("## END="),
                 "## TITLE=Later title\n##$WAVELENGTH ALPHA1=1.7\n## NPOINTS=" + std::to_string(count) + "\n");
    graviel_test::write_file(dir / "after.jcp", after);
    ASSERT_TRUE(load(G, dir / "after.jcp", 13));
    EXPECT_EQ(G.Text_Fonts.legend_main.text, "Later title");
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(G.Plot_State.Npat), 1.7);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), kept);
  }
  // Lines are read as their first 132 characters: a note past them is not part of the title.
  std::string noted = jcp(c);
  noted.replace(0, noted.find('\n'), "## TITLE=PbSO4" + std::string(130, ' ') + "note");
  graviel_test::write_file(dir / "noted.jcp", noted);
  ASSERT_TRUE(load(G, dir / "noted.jcp", 13));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "PbSO4");
  // A later count of the store's size is taken; one above it fails the load, the store's count
  // in the box.
  start_store(G, 4, 4000);
  std::string over = jcp(c);
  over.insert(over.find("## END="), "## NPOINTS=4000\n");
  graviel_test::write_file(dir / "over.jcp", over);
  ASSERT_TRUE(load(G, dir / "over.jcp", 13));
  over.replace(over.find("## NPOINTS=4000"), 15, "## NPOINTS=4001");
  graviel_test::write_file(dir / "over.jcp", over);
  const std::size_t boxes = platform::Scripted.of("box").size();
  EXPECT_FALSE(load(G, dir / "over.jcp", 13));
  ASSERT_GT(platform::Scripted.of("box").size(), boxes);
  EXPECT_EQ(platform::Scripted.of("box")[boxes].box.text, "! NPTS = 4000. Please increase MaxPoints in \"graviel.set !");
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 4000);
  // The title stands in fixed columns and is kept as it stands: a leading blank stays, and the
  // UDF value ends two characters before the end of its line.
  auto retitled = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const std::vector<double> c10(c.begin(), c.begin() + 10);
  const struct {
    const char* name;
    std::string text, title;
  } titles[] = {{"t.udf", retitled(udf(c10, Step), "SampleIdent,PbSO4 ,/", "SampleIdent, Pb SO4,/"), " Pb SO4"},
                {"t.csv", retitled(csv(c10), "Title 1,PbSO4", "Title 1, PbSO4 x"), " PbSO4 x"},
                {"t.jcp", retitled(jcp(c10), "## TITLE=PbSO4", "## TITLE=  PbSO4"), "  PbSO4"}};
  for (const auto& k : titles) {
    SCOPED_TRACE(k.name);
    graviel_test::write_file(dir / k.name, k.text);
    G.Text_Fonts.legend_main.text.clear();
    ASSERT_TRUE(load(G, dir / k.name, 13));
    EXPECT_EQ(G.Text_Fonts.legend_main.text, k.title);
  }
}

TEST(GravielPANalytical, PointCountAboveTheStoreFailsAtItsLineAndARangeWithoutItsCommaFailsQuietly) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G, 6, 50);
  const auto dir = graviel_test::scratch("pan_count");
  // A count above the store's ends the load at its line, the store's count in the box, whatever
  // the lines after it hold (here fewer counts or points than the count).
  const struct {
    const char* name;
    std::string text;
  } over[] = {
      {"o.udf", "DataAngleRange,10.0,80.0,/\nScanStepSize,0.02,/\nRawScan\n       1,       2,       3/\n"},
      {"o.csv", "Title 1,x\nNo. of points,100\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,6\n"},
  };
  for (const auto& k : over) {
    SCOPED_TRACE(k.name);
    graviel_test::write_file(dir / k.name, k.text);
    const std::size_t boxes = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / k.name, 13));
    const auto all = platform::Scripted.of("box");
    ASSERT_EQ(all.size(), boxes + 1);
    EXPECT_EQ(all[boxes].box.text, "! NPTS = 50. Please increase MaxPoints in \"graviel.set !");
  }
  // The values stand in fixed columns: a UDF value ends two columns before the line's end (here
  // without its ",/"), a CSV value starts in the column after the key's comma, whatever it holds.
  start_store(G, 6, 50);
  const struct {
    const char* name;
    std::string text;
    double alpha2, ratio;
  } columns[] = {
      {"v.udf", "RatioAlpha21,0.75\nDataAngleRange,10.0,12.0,/\nScanStepSize,1.0,/\nRawScan\n       1,       2,       3/\n", 9.0, 0.0},
      {"v.csv", "K-Alpha2 wavelength: 1.5444\nNo. of points,2\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,6\n", 1.5444, 9.0},
  };
  for (const auto& k : columns) {
    SCOPED_TRACE(k.name);
    G.Settings.alpha2 = G.Settings.ratio_I = 9.0;
    graviel_test::write_file(dir / k.name, k.text);
    ASSERT_TRUE(load(G, dir / k.name, 13)) << last_box_text();
    EXPECT_EQ(G.Settings.alpha2, k.alpha2);
    EXPECT_EQ(G.Settings.ratio_I, k.ratio);
  }
  // The count is that of the file's range, also where the range follows the step; the range
  // held from before would give 101 points here.
  G.Data_Import.x_start = 0.0;
  G.Data_Import.x_end = 100.0;
  graviel_test::write_file(dir / "r.udf", "ScanStepSize,1.0,/\nDataAngleRange,10.0,12.0,/\nRawScan\n       1,       2,       3/\n");
  ASSERT_TRUE(load(G, dir / "r.udf", 13)) << last_box_text();
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 3);
  EXPECT_EQ(G.Graviel_Params.X(3, G.Plot_State.Npat), 12.0);
  // The header lines read before a fault keep what they set: the wavelength and the range.
  G.Settings.alpha1 = 9.0;
  G.Data_Import.x_start = -1.0;
  graviel_test::write_file(dir / "cut.udf", "LabdaAlpha1,          1.70000,/\nDataAngleRange,10.0,12.0,/\nScanStepSize,1.0,/\n"
                                            "RawScan\n");
  EXPECT_FALSE(load(G, dir / "cut.udf", 13));
  EXPECT_EQ(G.Settings.alpha1, 1.7);
  EXPECT_EQ(G.Data_Import.x_start, 10.0);
  // A range without its comma fails the load without a box.
  graviel_test::write_file(dir / "c.udf", "DataAngleRange,10.0 12.0,/\nScanStepSize,1.0,/\nRawScan\n       1,       2,       3/\n");
  const std::size_t boxes = platform::Scripted.of("box").size();
  const int loaded = G.Plot_State.Npat;
  EXPECT_FALSE(load(G, dir / "c.udf", 13));
  EXPECT_EQ(platform::Scripted.of("box").size(), boxes);
  EXPECT_EQ(G.Plot_State.Npat, loaded);
}

// A CSV count not above 0 reads no point line, a JCP count below 1 reads the one data line that
// covers it and a UDF range and step giving a count below 1 read the counts' lines of that count
// (none for 0, the one line of the rest for -3498): the load succeeds with a pattern of no
// points.
TEST(GravielPANalytical, CountsNotAboveZeroLoadAPatternOfNoPoints) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("pan_empty");
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"z.csv", "Title 1,x\nNo. of points,0\n[Scan points]\nAngle,Intensity\n"},
      {"n.csv", "Title 1,x\nNo. of points,-3\n[Scan points]\nAngle,Intensity\n10.0,5\n"},
      {"z.jcp", "## DELTAX=0.02\n## NPOINTS=0\n## XYDATA= X++<Y..Y>\n   10.000     12.000\n## END=\n"},
      {"n.jcp", "## DELTAX=0.02\n## NPOINTS=-2\n## XYDATA= X++<Y..Y>\n   10.000     12.000\n## END=\n"},
      {"z.udf", "DataAngleRange,10.00,9.98,/\nScanStepSize,0.02,/\nRawScan\n"},
      {"n.udf", "DataAngleRange,80.0,10.0,/\nScanStepSize,0.02,/\nRawScan\n       1\n"},
  };
  for (const auto& k : files) {
    SCOPED_TRACE(k.name);
    start_store(G, 4, 400);
    graviel_test::write_file(dir / k.name, k.text);
    const std::size_t boxes = platform::Scripted.of("box").size();
    ASSERT_TRUE(load(G, dir / k.name, 13));
    EXPECT_EQ(platform::Scripted.of("box").size(), boxes);
    EXPECT_EQ(G.Plot_State.Npat, 1);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
  }
  // The lines those counts read are still read: a file that ends before them fails.
  const struct {
    const char* name;
    std::string text;
  } short_files[] = {
      {"h.csv", "Title 1,x\nNo. of points,0\n[Scan points]\n"},
      {"h.udf", "DataAngleRange,80.0,10.0,/\nScanStepSize,0.02,/\nRawScan\n"},
  };
  for (const auto& k : short_files) {
    SCOPED_TRACE(k.name);
    start_store(G, 4, 400);
    graviel_test::write_file(dir / k.name, k.text);
    const std::size_t boxes = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / k.name, 13));
    ASSERT_GT(platform::Scripted.of("box").size(), boxes);
    EXPECT_EQ(platform::Scripted.of("box")[boxes].box.text.rfind("! Erroneous format !", 0), 0u);
  }
}

// The x and y of a CSV point are free-format numbers: blank lines are passed over and a point's
// y may stand on the line after its x; the file ending before the last y is a short file.
TEST(GravielPANalytical, CsvPointsRunOverLines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("pan_lines");
  start_store(G, 4, 400);
  graviel_test::write_file(dir / "c.csv", "No. of points,3\n[Scan points]\nAngle,Intensity\n10.0,5\n\n10.1\n6\n10.2,7,9\n");
  ASSERT_TRUE(load(G, dir / "c.csv", 13));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 10.1);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 6.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 7.0);
  start_store(G, 4, 400);
  graviel_test::write_file(dir / "s.csv", "No. of points,2\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1\n\n");
  const std::size_t boxes = platform::Scripted.of("box").size();
  EXPECT_FALSE(load(G, dir / "s.csv", 13));
  ASSERT_GT(platform::Scripted.of("box").size(), boxes);
  EXPECT_EQ(platform::Scripted.of("box").back().box.text.rfind("! Erroneous format !", 0), 0u);
  fs::remove_all(dir);
}

// A header value is a free-format read: one that meets the end of its text short of its numbers
// keeps those it holds and leaves the rest as they were, and the load goes on (a CSV range of
// one angle, an empty CSV step, empty JCP wavelengths and range); one that holds a text that is
// no number fails the load at its line.
TEST(GravielPANalytical, HeaderValuesShortOfTheirNumbersLeaveTheRest) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("pan_short");
  const struct {
    const char* name;
    std::string text;
    double x_start, x_end, x_step, alpha1;
  } kept[] = {
      {"r.csv", "Data angle range,10.0\nScan step size,\nNo. of points,2\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,6\n",
       10.0, -2.0, -3.0, -4.0},
      {"e.csv", "K-Alpha1 wavelength,\nData angle range,\nNo. of points,1\n[Scan points]\nAngle,Intensity\n10.0,5\n",
       -1.0, -2.0, -3.0, -4.0},
      {"e.jcp",
       "##$WAVELENGTH ALPHA1=\n## FIRSTX=\n## LASTX= \n## DELTAX=0.02\n## NPOINTS=1\n## XYDATA= X++<Y..Y>\n"
       "   10.000     12.000\n## END=\n",
       -1.0, -2.0, 0.02, -4.0},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(k.name);
    start_store(G, 4, 400);
    G.Data_Import.x_start = -1.0, G.Data_Import.x_end = -2.0, G.Data_Import.x_step = -3.0, G.Settings.alpha1 = -4.0;
    graviel_test::write_file(dir / k.name, k.text);
    ASSERT_TRUE(load(G, dir / k.name, 13)) << last_box_text();
    EXPECT_EQ(G.Data_Import.x_start, k.x_start);
    EXPECT_EQ(G.Data_Import.x_end, k.x_end);
    EXPECT_EQ(G.Data_Import.x_step, k.x_step);
    EXPECT_EQ(G.Settings.alpha1, k.alpha1);
    EXPECT_EQ(G.Graviel_Params.Y(1, 1), 5.0 + 7.0 * (k.name[2] == 'j'));
  }
  const struct {
    const char* name;
    std::string text, message;
  } refused[] = {
      {"b.csv", "Data angle range,10.0 x\nNo. of points,1\n[Scan points]\nAngle,Intensity\n10.0,5\n",
       "Error reading the \"Data angle range\" line"},
      {"b.jcp", "## FIRSTX=x\n## DELTAX=0.02\n## NPOINTS=1\n## XYDATA= X++<Y..Y>\n   10.000     12.000\n## END=\n",
       "Error reading the \"## FIRSTX=\" line"},
      // An empty step or count is no value kept: the step or count of an earlier file would serve.
      {"d.jcp", "## DELTAX=\n## NPOINTS=1\n## XYDATA= X++<Y..Y>\n   10.000     12.000\n## END=\n",
       "Error reading the \"## DELTAX=\" line"},
      {"n.jcp", "## DELTAX=0.02\n## NPOINTS= \n## XYDATA= X++<Y..Y>\n   10.000     12.000\n## END=\n",
       "Error reading the \"## NPOINTS=\" line"},
  };
  for (const auto& k : refused) {
    SCOPED_TRACE(k.name);
    start_store(G, 4, 400);
    graviel_test::write_file(dir / k.name, k.text);
    const std::size_t boxes = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / k.name, 13));
    ASSERT_GT(platform::Scripted.of("box").size(), boxes);
    EXPECT_EQ(platform::Scripted.of("box").back().box.text.rfind(k.message, 0), 0u) << platform::Scripted.of("box").back().box.text;
  }
  fs::remove_all(dir);
}

// Where the file gives no point count the count the slot held from before is not used: a CSV
// file without "No. of points" gives the points it holds, and a JCP data block before its
// "## NPOINTS=" line (or a file without a data block) fails the load.
TEST(GravielPANalytical, NoCountInTheFileTakesNoCountFromBefore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("pan_nocount");
  start_store(G, 4, 400);
  graviel_test::write_file(dir / "c.csv", "Title 1,x\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,6\n10.2,7\n");
  G.Graviel_Params.nombre_de_points(1) = 50;  // what an earlier pattern left in the slot
  ASSERT_TRUE(load(G, dir / "c.csv", 13));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 7.0);
  for (const char* text : {"## DELTAX=0.02\n## XYDATA= X++<Y..Y>\n   10.000     12.000\n## NPOINTS=1\n## END=\n",
                           "## TITLE=x\n## DELTAX=0.02\n## NPOINTS=1\n## END=\n"}) {
    SCOPED_TRACE(text);
    start_store(G, 4, 400);
    G.Graviel_Params.nombre_de_points(1) = 50;
    graviel_test::write_file(dir / "d.jcp", text);
    const std::size_t boxes = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / "d.jcp", 13));
    EXPECT_GT(platform::Scripted.of("box").size(), boxes);
  }
}

// A JCP step of 0 is the file's own: the points of each data line stand at its x. A data block
// without any step still fails, as the step of an earlier file would place its points.
TEST(GravielPANalytical, JcpStepOfZeroIsTakenAsWritten) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("pan_zero_step");
  start_store(G, 4, 400);
  graviel_test::write_file(dir / "z.jcp", "## DELTAX=0\n## NPOINTS=7\n## XYDATA= X++<Y..Y>\n"
                                          "   10.000      1.000      2.000      3.000      4.000      5.000\n"
                                          "   12.000      6.000      7.000\n## END=\n");
  G.Data_Import.x_step = 0.5;  // what an earlier file left
  ASSERT_TRUE(load(G, dir / "z.jcp", 13)) << last_box_text();
  const int p = G.Plot_State.Npat;
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(p), 7);
  EXPECT_EQ(G.Data_Import.x_step, 0.0);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(i, p), i <= 5 ? 10.0 : 12.0) << i;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(i, p), i);
  }
  start_store(G, 4, 400);
  G.Data_Import.x_step = 0.5;
  graviel_test::write_file(dir / "n.jcp", "## NPOINTS=2\n## XYDATA= X++<Y..Y>\n   10.000      1.000      2.000\n## END=\n");
  const std::size_t boxes = platform::Scripted.of("box").size();
  EXPECT_FALSE(load(G, dir / "n.jcp", 13));
  EXPECT_GT(platform::Scripted.of("box").size(), boxes);
  fs::remove_all(dir);
}

// A file of another format loaded after a .jcp file stands on its first data line, past its
// comment lines: only the .jcp file of the load itself is read from its start.
TEST(GravielPANalytical, AFileAfterAJcpFileIsReadPastItsComments) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("pan_then_cpi");
  start_store(G, 4, 400);
  const std::vector<double> c = pbso4_counts(10);
  graviel_test::write_file(dir / "a.jcp", jcp(c));
  ASSERT_TRUE(load(G, dir / "a.jcp", 13)) << last_box_text();
  ASSERT_TRUE(G.Plot_State.PAN_file.JCP);
  graviel_test::write_file(dir / "b.cpi", "! measured again\n\nSIETRONICS XRD SCAN\n10.0\n10.1\n0.025\nCu\n1.5406\n"
                                          "SCANDATA\n1\n2\n3\n4\n5\n");
  ASSERT_TRUE(load(G, dir / "b.cpi", 12)) << last_box_text();
  const int p = G.Plot_State.Npat;
  EXPECT_EQ(p, 2);
  expect_counts(G, p, {1, 2, 3, 4, 5}, 10.0, 0.025);
  fs::remove_all(dir);
}

// A scan whose counts, split over many lines, hold more than 256,000 characters keeps every
// count: cut there, the counts past the cut would be dropped without a word.
TEST(GravielPANalytical, XrdmlCountsPastTheBufferLengthAreKept) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::size_t n = 28001;  // 10 characters each: 280,010 characters
  start_store(G, 2, static_cast<int>(n) + 10);
  const auto dir = graviel_test::scratch("pan_long");
  std::string text = xrdml({std::vector<double>(n, 0.0)});
  const std::size_t at = text.find("<intensities unit=\"counts\">") + 27;
  std::string v;
  std::vector<double> c;
  for (std::size_t i = 0; i < n; ++i) {
    c.push_back(100000000.0 + static_cast<double>(i));
    v += std::to_string(100000000 + i) + ((i % 1000 == 999 && i + 1 < n) ? " !\n" : " ");
  }
  text.replace(at, text.find("</intensities>") - at, v);
  graviel_test::write_file(dir / "long.xrdml", text);
  ASSERT_TRUE(load(G, dir / "long.xrdml", 13));
  expect_counts(G, 1, c, Start, Step);
}

TEST(GravielPANalytical, MultiscanXrdmlAndOldPhilips) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G, 8, 400);
  const auto dir = graviel_test::scratch("pan_multi");
  const std::vector<double> c = pbso4_counts(90);
  const std::vector<std::vector<double>> scans = {{c.begin(), c.begin() + 30}, {c.begin() + 30, c.begin() + 60},
                                                  {c.begin() + 60, c.end()}};
  graviel_test::write_file(dir / "m.xrdml", xrdml(scans));
  ASSERT_TRUE(load(G, dir / "m.xrdml", 58));
  ASSERT_EQ(G.Plot_State.Npat, 3);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    expect_counts(G, k, scans[k - 1], Start + 10.0 * (k - 1), Step);
    EXPECT_EQ(G.Graviel_Params.Moniteur(k), k);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(k), 1.540598);
    EXPECT_EQ(G.Graviel_Params.data_file(k).title, "scan_#" + std::to_string(k));
  }
  // A second measurement of another wavelength: its scans take the file's first wavelength too.
  std::string two = xrdml({scans[0]});
  std::string second = xrdml({scans[1]});
  second = second.substr(second.find("<xrdMeasurement>"));
  const std::size_t w = second.find("1.5405980");
  second.replace(w, 9, "1.7889960");
  two = two.substr(0, two.rfind("</xrdMeasurements>")) + second;
  graviel_test::write_file(dir / "two.xrdml", two);
  start_store(G, 8, 400);
  ASSERT_TRUE(load(G, dir / "two.xrdml", 58));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(2), 1.540598);
  start_store(G, 8, 400);
  ASSERT_TRUE(load(G, dir / "m.xrdml", 58));
  // Through the extension only the first scan.
  ASSERT_TRUE(load(G, dir / "m.xrdml", 13));
  EXPECT_EQ(G.Plot_State.Npat, 4);
  expect_counts(G, 4, scans[0], Start, Step);
  // A store of three patterns takes two scans, with the warning (no blank before "in").
  start_store(G, 3, 400);
  ASSERT_TRUE(load(G, dir / "m.xrdml", 58));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  const std::vector<platform::Record> boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "!! Max_Patterns =   3in Graviel.set !!");
  EXPECT_EQ(boxes[0].box.title, "Graviel warning:");
  // The warning comes when the counter reaches the store's size, also when no scan is left.
  start_store(G, 3, 400);
  graviel_test::write_file(dir / "m2.xrdml", xrdml({scans[0], scans[1]}));
  ASSERT_TRUE(load(G, dir / "m2.xrdml", 58));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  ASSERT_EQ(platform::Scripted.of("box").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "!! Max_Patterns =   3in Graviel.set !!");
  // The store's size stands in three digits: asterisks when it does not fit.
  start_store(G, 1000, 2);
  graviel_test::write_file(dir / "many.xrdml", xrdml(std::vector<std::vector<double>>(1000, {1.0, 2.0})));
  ASSERT_TRUE(load(G, dir / "many.xrdml", 58));
  EXPECT_EQ(G.Plot_State.Npat, 999);
  ASSERT_EQ(platform::Scripted.of("box").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "!! Max_Patterns = ***in Graviel.set !!");
  // Intensities over several lines, each but the last ending with "!".
  start_store(G, 8, 400);
  std::string split = xrdml({scans[0]});
  const std::size_t at = split.find("<intensities unit=\"counts\">") + 27;
  std::ostringstream v;
  for (std::size_t i = 0; i < 30; ++i) v << scans[0][i] << ((i % 10 == 9 && i < 29) ? " !\n" : " ");
  split.replace(at, split.find("</intensities>") - at, v.str());
  graviel_test::write_file(dir / "split.xrdml", split);
  ASSERT_TRUE(load(G, dir / "split.xrdml", 13));
  expect_counts(G, 1, scans[0], Start, Step);

  // Old Philips: numbers one a line; m steps give m + 1 points, the step over m + 1 - 1.5.
  start_store(G, 8, 400);
  std::ostringstream o;
  for (int s = 1; s <= 3; ++s) {
    o << 9 << "\n" << s << "\n" << 1.5 << "\n" << 100.0 * s << "\n" << 100.0 * s + 85.0 << "\n";
    for (int i = 0; i < 10; ++i) o << c[static_cast<std::size_t>(10 * (s - 1) + i)] << "\n";
  }
  graviel_test::write_file(dir / "philips", o.str());
  ASSERT_TRUE(load(G, dir / "philips", 13));
  ASSERT_EQ(G.Plot_State.Npat, 3);
  for (int s = 1; s <= 3; ++s) {
    SCOPED_TRACE(s);
    const std::vector<double> part(c.begin() + 10 * (s - 1), c.begin() + 10 * s);
    expect_counts(G, s, part, 10.0 * s, 8.5 / 8.5);
    EXPECT_EQ(G.Graviel_Params.data_file(s).title, "scan_#" + std::to_string(s));
  }
}

// The extension is what follows the last "." of the whole name: a Philips file without extension
// in a folder whose name holds a "." is refused. A failed load of any format clears the UXD
// and XRDML modes.
TEST(GravielRawReaders, ExtensionOfTheWholeNameAndModesClearedByAFailure) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G, 8, 50);
  const auto dir = graviel_test::scratch("raw_dotted");
  fs::create_directories(dir / "run.2");
  graviel_test::write_file(dir / "run.2" / "philips", "3\n1\n1.0\n100\n130\n1\n2\n3\n");
  EXPECT_FALSE(load(G, dir / "run.2" / "philips", 13));
  EXPECT_EQ(platform::Scripted.of("box").back().box.text, "Extension and data file format not compatible");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  G.Plot_State.file_type.UXD = true;
  G.Plot_State.PAN_file.XRDML = true;
  graviel_test::write_file(dir / "bad.dat", "abc\n");
  EXPECT_FALSE(load(G, dir / "bad.dat", 2));
  EXPECT_FALSE(G.Plot_State.file_type.UXD);
  EXPECT_FALSE(G.Plot_State.PAN_file.XRDML);
}

TEST(GravielRawReaders, BadFilesNameFileAndLineAndKeepLoadedPatterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start_store(G, 8, 50);
  const auto dir = graviel_test::scratch("raw_bad");
  graviel_test::write_file(dir / "good.xy", "1 10\n2 20\n3 30\n");
  ASSERT_TRUE(load(G, dir / "good.xy", 1));
  struct Case {
    const char* name;
    int format;
    std::string text;
    const char* words;  // in the box text
  } cases[] = {
      {"nodata.uxd", 9, "_START=1\n_STEPSIZE=1\n", "Erroneous format"},
      {"badcount.uxd", 9, "_START=1\n_STEPSIZE=1\n_COUNTS\n1 2\n3 nan\n", "line 5"},
      {"badstart.uxd", 9, "_START=abc\n_COUNTS\n1\n", "line 1"},
      {"alpha.dql", 9, "! exported\n\nAlpha1=Cu\n[Data]\nAngle, Counts,\n10,5,\n", "\"Alpha1=\" value\n(line 3)"},
      {"nan.dql", 9, "Alpha1=1.5406\n[Data]\nAngle, Counts,\n10,5,\n11,nan,\n", "data line\n(line 5)"},
      // A multiscan load of a file that holds no line after its comments reads no scan.
      {"none.uxd", 56, "; only a comment\n", "Erroneous format"},
      {"multi.uxd", 56, "_START=1\n_STEPSIZE=1\n_COUNTS\n1 2\n;\n_START=1\n_COUNTS\n1 q\n", "line 8"},
      {"a.udf", 13, "SampleIdent,x,/\nDataAngleRange,10.0,12.0,/\nScanStepSize,1.0,/\nRawScan\n       1,      zz,       3\n", "line 5"},
      {"a.csv", 13, "No. of points,2\n[Scan points]\nAngle,Counts\n1,2\n", "Erroneous format"},
      {"a.jcp", 13, "## NPOINTS=1\n## XYDATA= X++<Y..Y>\n   10.000      12.000\n", "Erroneous format"},
      {"a.xrdml", 58, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                      "<commonCountingTime>1</commonCountingTime>\n<intensities unit=\"counts\">1 2\n",
       "Erroneous format"},
      {"b.xrdml", 13, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n<xrdMeasurements>\n</xrdMeasurements>\n",
       "\"<startPosition>\" string has not been found \n(line 3)"},
      {"c.xrdml", 58, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n<xrdMeasurements>\n</xrdMeasurements>\n",
       "\"<startPosition>\" string has not been found \n(line 3)"},
      // A multiscan load of a file that ends at its wavelength line reads no scan.
      {"d.xrdml", 58, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n", "\"<startPosition>\" string has not been found "},
      // Intensities split over lines without the "!" that ends each; the "counts" element of
      // later schemas and prefixed names are not looked for.
      {"split.xrdml", 13, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                          "<commonCountingTime>1</commonCountingTime>\n<intensities unit=\"counts\">1 2\n3 4</intensities>\n",
       "Erroneous format"},
      {"counts.xrdml", 58, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                           "<commonCountingTime>1</commonCountingTime>\n<counts unit=\"counts\">1 2 3</counts>\n",
       "\"<intensities unit=\"counts\">\" string has not been found \n(line 6)"},
      // An intensities element with no value has no last intensity to take.
      {"empty.xrdml", 13, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                          "<commonCountingTime>1</commonCountingTime>\n<intensities unit=\"counts\"></intensities>\n",
       "Erroneous format"},
      // Values separated by commas as well as blanks: counted by the blanks, some would be lost.
      {"commas.xrdml", 13, "<kAlpha1 unit=\"A\">1.54</kAlpha1>\n<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                           "<commonCountingTime>1</commonCountingTime>\n<intensities unit=\"counts\">1,2 3,4</intensities>\n",
       "Erroneous format"},
      {"prefix.xrdml", 13, "<x:kAlpha1 unit=\"A\">1.54</x:kAlpha1>\n", "\"<kAlpha1\" string has not been found "},
      // The wavelengths of a UDF file stand from column 23 on; a CSV file needs its header.
      {"w.udf", 13, "LabdaAlpha1,          1.54x60,/\nDataAngleRange,10.0,12.0,/\nScanStepSize,1.0,/\nRawScan\n       1,       2,       3/\n",
       "Error reading the \"LabdaAlpha1\" value\n(line 1)"},
      // An angle of the UDF range that is no number is named: the 2Thmin before the comma, the
      // 2Thmax after it.
      {"min.udf", 13, "DataAngleRange,1x.0,12.0,/\nScanStepSize,1.0,/\nRawScan\n       1,       2,       3/\n",
       "Error reading the \"2Thmin\" value\n(line 1)"},
      {"max.udf", 13, "DataAngleRange,10.0,12.y,/\nScanStepSize,1.0,/\nRawScan\n       1,       2,       3/\n",
       "Error reading the \"2Thmax\" value\n(line 1)"},
      {"points.csv", 13, "10.0,5\n10.1,6\n", "Erroneous format"},
      {"philips", 13, "3\n1\n1.0\n100\n130\nabc\n", "line 6"},
      {"a.raw", 13, "1 2\n", "Extension and data file format not compatible"},
      // Refused before the comment lines are looked at; and a name whose extension belongs to
      // another maker's format, or a UXD/DQL load of a name without extension, reads nothing.
      {"c.raw", 13, "! only a comment\n", "Extension and data file format not compatible"},
      {"r.txt", 13, "1 2\n", "Extension and data file format not compatible"},
      {"scan", 9, "1 2\n", "Extension and data file format not compatible"},
      {"s.xrdml", 9, "1 2\n", "Extension and data file format not compatible"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    graviel_test::write_file(dir / k.name, k.text);
    const std::size_t boxes = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / k.name, k.format));
    const auto all = platform::Scripted.of("box");
    ASSERT_GT(all.size(), boxes);
    std::string seen;
    for (std::size_t i = boxes; i < all.size(); ++i) seen += all[i].box.title + " | " + all[i].box.text + "\n";
    EXPECT_NE(seen.find(k.words), std::string::npos) << seen;
    if (std::string(k.words).rfind("Extension", 0) != 0) { EXPECT_NE(seen.find(k.name), std::string::npos) << seen; }
    EXPECT_EQ(G.Plot_State.Npat, 1);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
    EXPECT_EQ(G.Graviel_Params.Y(3, 1), 30.0);
    EXPECT_EQ(G.Graviel_Params.X(3, 1), 3.0);
  }
}

}  // namespace
