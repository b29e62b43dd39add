// The reciprocal-space grid of a numor against a direct binning written here over the library's
// detector geometry, and the detector viewer's panel through the scripted backend: instrument
// choice, directory scan, reading numors, frame stepping and leaving.
#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "formats/ksx_diffractometer_geometry.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006_test_support.h"
#include "platform/core/bitmaps.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

namespace ID = KSX_Instrm_Data;
namespace DG = KSX_Diffractometer_Geometry;

ID::SXTAL_Numor_Type omega_scan(int numor, int np, int nf, double count) {
  ID::SXTAL_Numor_Type n;
  n.numor = numor;
  n.scan_type = "omega";
  n.angles = {0.0, 0.0, 20.0, 40.0, 0.0};
  n.wave = 1.0;
  n.n_frames = nf;
  n.n_pixels = np;
  n.frame_values = ksx::Array<double, 2>(4, nf);
  n.counts = ksx::Array<double, 2>(np, nf);
  for (int f = 1; f <= nf; ++f) {
    n.frame_values(2, f) = 1000.0;
    n.frame_values(4, f) = 19.0 + 0.5 * f;
    for (int p = 1; p <= np; ++p) n.counts(p, f) = count + (p % 5) + 3 * f;
  }
  n.hmin = {0.0, 0.0, 0.0};
  n.hmax = {0.0, 0.0, 0.0};
  return n;
}

std::array<double, 3> hkl(const ID::SXTAL_Numor_Type& n, int row, int col, int f) {
  DG::Vec3f z{};
  DG::Get_Scan_Frame_Angles(row, col, f, n, z);
  const auto& u = ID::Current_Orientation.ubinv;
  std::array<double, 3> h{};
  for (int i = 0; i < 3; ++i) h[i] = u[i][0] * z[0] + u[i][1] * z[1] + u[i][2] * z[2];
  return h;
}

// Builds the grid of the current numor and reads the three h-steps it prints into step.
void build_and_read_steps(Graviel2006_Job& G, std::array<double, 3>& step) {
  ::testing::internal::CaptureStdout();
  Build_HKL_Grid(G);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string label = "     h-steps(r.l.u.) : ";
  const auto at = out.find(label);
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream line(out.substr(at + label.size()));
  for (double& v : step) line >> v;
}

TEST(HklGrid, ExtentSpacingAndMeanCountsMatchADirectBinning) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  const int rows = 6, cols = 8, nf = 5;
  ID::Set_Current_Orientation(1.0, {{{0.2, 0, 0}, {0, 0.25, 0}, {0, 0, 0.15}}});
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, cols, rows, 2);
  G.Detector.Viewer = Detector_Viewer_State{};
  G.Detector.Viewer.Numors = {omega_scan(7, rows * cols, nf, 7.9)};
  G.Detector.Viewer.Current_Numor = 1;
  Build_HKL_Grid(G);
  const auto& n = G.Detector.Viewer.Numors[0];
  // Extent: the numor's limits (here the origin) widened by the eight corners.
  std::array<double, 3> lo{0, 0, 0}, hi{0, 0, 0};
  for (int r : {1, rows})
    for (int c : {1, cols})
      for (int f : {1, nf}) {
        const auto h = hkl(n, r, c, f);
        for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], h[i]), hi[i] = std::max(hi[i], h[i]);
      }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(G.Detector.Viewer.HKL_Min[i], lo[i], 1e-12);
    EXPECT_NEAR(G.Detector.Viewer.HKL_Max[i], hi[i], 1e-12);
    ASSERT_GT(G.Detector.Viewer.HKL_Step[i], 0);
    // The axes run from the minimum to the maximum in N_Div points.
    EXPECT_NEAR(G.Detector.Viewer.N_Div[i], std::lround((hi[i] - lo[i]) / G.Detector.Viewer.HKL_Step[i]) + 1, 0);
  }
  // About one cell per pixel measurement.
  const double cells = (G.Detector.Viewer.N_Div[0] - 1.0) * (G.Detector.Viewer.N_Div[1] - 1.0) * (G.Detector.Viewer.N_Div[2] - 1.0);
  EXPECT_GT(cells, 0.2 * rows * cols * nf);
  EXPECT_LT(cells, 5.0 * rows * cols * nf);
  EXPECT_DOUBLE_EQ(G.Detector.Viewer.H_Axis.front(), lo[0]);
  EXPECT_NEAR(G.Detector.Viewer.H_Axis.back(), lo[0] + (G.Detector.Viewer.N_Div[0] - 1) * G.Detector.Viewer.HKL_Step[0], 1e-12);
  // Direct binning: every measurement to its nearest grid point, whole counts, means per cell.
  // Pixel p of a frame's counts lies at column c and row r with p = (r - 1) x columns + c.
  std::map<std::array<int, 3>, std::pair<double, int>> bins;
  for (int f = 1; f <= nf; ++f)
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r) {
        const int p = c + (r - 1) * cols;
        const auto h = hkl(n, r, c, f);
        std::array<int, 3> j{};
        for (int i = 0; i < 3; ++i) j[i] = static_cast<int>(std::lround((h[i] - lo[i]) / G.Detector.Viewer.HKL_Step[i])) + 1;
        auto& b = bins[j];
        b.first += std::floor(n.counts(p, f)), b.second += 1;
      }
  int filled = 0;
  for (int l = 1; l <= G.Detector.Viewer.N_Div[2]; ++l)
    for (int k = 1; k <= G.Detector.Viewer.N_Div[1]; ++k)
      for (int h = 1; h <= G.Detector.Viewer.N_Div[0]; ++h) {
        const auto it = bins.find({h, k, l});
        const double expected = it == bins.end() ? 0.0 : it->second.first / it->second.second;
        filled += it != bins.end();
        ASSERT_NEAR(G.Detector.Viewer.volume(h, k, l), expected, 1e-9) << h << " " << k << " " << l;
      }
  EXPECT_EQ(filled, static_cast<int>(bins.size()));  // every measurement fell inside the grid
  // Counts of 7.9 enter as 7: a cell holds a mean of whole counts.
  const double first = G.Detector.Viewer.volume(bins.begin()->first[0], bins.begin()->first[1], bins.begin()->first[2]);
  EXPECT_DOUBLE_EQ(first, bins.begin()->second.first / bins.begin()->second.second);
}

// The grid of an omega scan of three frames on a 4 x 4 detector of the given type, with the
// numor's hkl limits lo and hi; the report on the standard output is returned.
std::string grid_of(Graviel2006_Job& G, const std::array<double, 3>& lo, const std::array<double, 3>& hi, int type = 2) {
  ID::Set_Current_Orientation(1.0, {{{0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}});
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 4, type);
  G.Detector.Viewer = Detector_Viewer_State{};
  auto n = omega_scan(8, 16, 3, 10.0);
  n.hmin = lo, n.hmax = hi;
  G.Detector.Viewer.Numors = {n};
  G.Detector.Viewer.Current_Numor = 1;
  ::testing::internal::CaptureStdout();
  Build_HKL_Grid(G);
  const std::string out = ::testing::internal::GetCapturedStdout();
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 4, 2);
  return out;
}

TEST(HklGrid, LimitsThatHoldEveryCornerAreKept) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  grid_of(G, {-50, -50, -50}, {50, 50, 50});
  EXPECT_EQ(G.Detector.Viewer.HKL_Min, (std::array<double, 3>{-50, -50, -50}));
  EXPECT_EQ(G.Detector.Viewer.HKL_Max, (std::array<double, 3>{50, 50, 50}));
}

// The report's divisions are whole numbers written with every digit, also beyond a million.
TEST(HklGrid, InitialDivisionsAreReportedAsWholeNumbers) {
  const auto job = std::make_unique<Graviel2006_Job>();
  const std::string out = grid_of(*job, {-50000, -50000, -50000}, {50000, 50000, 50000});
  const std::string label = "   Initial divisions : ";
  const auto at = out.find(label);
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream line(out.substr(at + label.size(), out.find('\n', at) - at - label.size()));
  std::string word;
  int values = 0;
  while (line >> word) {
    ++values;
    EXPECT_EQ(word.find_first_not_of("0123456789"), std::string::npos) << word;
    EXPECT_GT(word.size(), 6u) << word;  // beyond a million
  }
  EXPECT_EQ(values, 3);
}

// A direction that the numor does not cover (no division) still gives a grid: a flat axis of
// one point, finite steps, and every measurement averaged into its cell.
TEST(HklGrid, AFlatDirectionGivesAnAxisOfOnePoint) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  // A detector type the geometry does not know: every pixel is seen at the origin.
  grid_of(G, {-1, -1, 0}, {1, 1, 0}, 9);
  const auto& v = G.Detector.Viewer;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(v.HKL_Step[i]) && v.HKL_Step[i] > 0) << i << " " << v.HKL_Step[i];
    EXPECT_GE(v.N_Div[i], 1) << i;
  }
  EXPECT_EQ(v.N_Div[2], 1);
  ASSERT_EQ(v.L_Axis.size(), 1u);
  EXPECT_EQ(v.L_Axis[0], 0.0);
  double total = 0;
  for (double c : v.HKL_Volume) total += c;
  EXPECT_GT(total, 0);
}

// A numor that holds the counts of fewer pixels than the detector has: the pixels it holds are
// binned, the others are not read.
TEST(HklGrid, PixelsBeyondTheNumorsCountsAreNotRead) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  grid_of(G, {0, 0, 0}, {0, 0, 0});
  std::vector<double> whole = G.Detector.Viewer.HKL_Volume;
  auto n = G.Detector.Viewer.Numors[0];
  ksx::Array<double, 2> half(8, n.n_frames);
  for (int f = 1; f <= n.n_frames; ++f)
    for (int p = 1; p <= 8; ++p) half(p, f) = n.counts(p, f);
  n.counts = half;
  G.Detector.Viewer.Numors = {n};
  Build_HKL_Grid(G);
  const auto& v = G.Detector.Viewer;
  ASSERT_EQ(v.HKL_Volume.size(), whole.size());  // the same grid: its extent comes from the geometry
  // Every cell holds a mean of counts of the first eight pixels, which run 10..17 plus 3 a frame.
  int filled = 0;
  for (double c : v.HKL_Volume) {
    if (c == 0) continue;
    ++filled;
    EXPECT_GE(c, 10 + 3);
    EXPECT_LE(c, 14 + 3 * 3);
  }
  EXPECT_GT(filled, 0);
}

// Without a current numor, on a detector of no pixel or for a numor of no frame, no grid is
// built and nothing is read; a numor of one frame takes its steps from the pixel neighbours of
// its only frame (a frame 0 that it does not hold would make the centre the origin and the step
// the whole h, k, l).
TEST(HklGrid, NoNumorNoPixelAndOneFrame) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  auto& v = G.Detector.Viewer;
  ID::Set_Current_Orientation(1.0, {{{0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}});
  for (const int numor : {0, 2}) {
    DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 4, 2);
    v = Detector_Viewer_State{};
    v.Numors = {omega_scan(8, 16, 3, 10.0)};
    v.Current_Numor = numor;
    ::testing::internal::CaptureStdout();
    Build_HKL_Grid(G);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << numor;
    EXPECT_TRUE(v.HKL_Volume.empty()) << numor;
  }
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 0, 4, 2);
  v.Current_Numor = 1;
  Build_HKL_Grid(G);
  EXPECT_TRUE(v.HKL_Volume.empty());
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 4, 2);
  v.Numors = {omega_scan(8, 16, 0, 10.0)};
  ::testing::internal::CaptureStdout();
  Build_HKL_Grid(G);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(v.HKL_Volume.empty() && v.H_Axis.empty());
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 4, 2);
  v.Numors = {omega_scan(8, 16, 1, 10.0)};
  std::array<double, 3> steps{};
  ASSERT_NO_FATAL_FAILURE(build_and_read_steps(G, steps));
  const auto& n = v.Numors[0];
  const auto h0 = hkl(n, 2, 2, 1), across = hkl(n, 2, 3, 1), down = hkl(n, 3, 2, 1);
  for (int i = 0; i < 3; ++i) {
    const double step = steps[static_cast<std::size_t>(i)];
    const double want = std::max(std::fabs(across[i] - h0[i]), std::fabs(down[i] - h0[i]));
    ASSERT_GT(want, 0) << i;
    EXPECT_NEAR(step, want, 1e-5 * want) << i;
  }
  double total = 0;
  for (double c : v.HKL_Volume) total += c;
  EXPECT_GT(total, 0);
}

// A detector one pixel wide still takes its centre at column np1 / 2 = 0 and the neighbour at
// column 1: the steps are the largest moves from that centre to its three neighbours.
TEST(HklGrid, ADetectorOneColumnWideTakesItsCentreAtColumnZero) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  auto& v = G.Detector.Viewer;
  ID::Set_Current_Orientation(1.0, {{{0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}});
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 1, 4, 2);
  v = Detector_Viewer_State{};
  v.Numors = {omega_scan(8, 4, 3, 10.0)};
  v.Current_Numor = 1;
  std::array<double, 3> steps{};
  ASSERT_NO_FATAL_FAILURE(build_and_read_steps(G, steps));
  const auto& n = v.Numors[0];
  const auto h0 = hkl(n, 2, 0, 1), across = hkl(n, 2, 1, 1), down = hkl(n, 3, 0, 1), next = hkl(n, 2, 0, 2);
  for (int i = 0; i < 3; ++i) {
    const double step = steps[static_cast<std::size_t>(i)];
    const double want =
        std::max({std::fabs(across[i] - h0[i]), std::fabs(down[i] - h0[i]), std::fabs(next[i] - h0[i])});
    ASSERT_GT(want, 0) << i;
    EXPECT_NEAR(step, want, 1e-5 * want) << i;
  }
}

// A data directory with three numors and a stray file; the instrument choice scans it.
TEST(DetectorViewer, InstrumentChoiceSetsTheDetectorAndScansTheDataDirectory) {
  Session session("viewer");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  KSX_Instrm_Data::Reset_Data_Directories();
  KSX_Instrm_Data::Set_Data_Directory("");  // a blank root: the session's current directory
  const auto data = session.dir / "data" / "QE8";
  std::filesystem::create_directories(data);
  for (const char* f : {"1005", "1003", "1009", "notes.txt"}) write_file(data / f, "x\n");
  std::filesystem::create_directories(data / "2000");  // a folder, not a numor file
  pull_kit::WDialogLoad(165);
  Panel_Field_Changed(G, 1577, 1577);  // item 1: nothing known
  EXPECT_FALSE(G.Detector.Viewer.Detector_Known);
  pull_kit::WDialogPutOption(1577, 4);  // "QE8new": QE8 with 128 x 128
  Panel_Field_Changed(G, 1577, 1577);
  EXPECT_EQ(G.Detector.Viewer.Instrm_Name2D, "QE8");
  EXPECT_EQ(G.Detector.Viewer.NPix_X, 128);
  EXPECT_EQ(G.Detector.Viewer.NPix_Frame, 128 * 128);
  EXPECT_EQ(G.Detector.Viewer.Detector_Image.size(), 128u * 128u);
  int first = 0, last = 0, from = 0, to = 0;
  pull_kit::WDialogGetInteger(1580, first);
  pull_kit::WDialogGetInteger(1581, last);
  pull_kit::WDialogGetInteger(1582, from);
  pull_kit::WDialogGetInteger(1583, to);
  EXPECT_EQ(first, 1003);
  EXPECT_EQ(last, 1009);
  EXPECT_EQ(from, 1003);
  EXPECT_EQ(to, 1005);  // the second of the four names listed: position 4/2
  EXPECT_EQ(pull_kit::WInfoField(1584, 1), platform::Field_Enabled);
  // The data folders are relative to the current folder, which the scan leaves alone: the
  // next instrument's folder is found and listed (no error box), not reported missing.
  const auto here = std::filesystem::current_path();
  const auto qf4 = session.dir / "data" / "QF4";
  std::filesystem::create_directories(qf4);
  write_file(qf4 / "2001", "x\n");
  pull_kit::WDialogPutOption(1577, 5);
  Panel_Field_Changed(G, 1577, 1577);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_EQ(std::filesystem::current_path(), here);
  pull_kit::WDialogGetInteger(1580, first);
  pull_kit::WDialogGetInteger(1581, last);
  EXPECT_EQ(first, 2001);
  EXPECT_EQ(last, 2001);
  pull_kit::WDialogPutOption(1577, 7);  // QM2: no known detector
  Panel_Field_Changed(G, 1577, 1577);
  EXPECT_FALSE(G.Detector.Viewer.Detector_Known);
  EXPECT_EQ(G.Detector.Viewer.NPix_Frame, 0);
  EXPECT_TRUE(G.Detector.Viewer.Detector_Image.empty());
  EXPECT_EQ(G.Detector.Viewer.X_Range, (std::array<double, 2>{1, 1}));
  // Only non-numeric files (in the folder of QF4, the last known instrument): numor initial
  // the largest integer, final -1.
  std::filesystem::remove_all(qf4);
  std::filesystem::create_directories(qf4);
  write_file(qf4 / "readme", "x\n");
  write_file(qf4 / "notes", "x\n");
  pull_kit::WDialogPutInteger(1582, 1003);
  pull_kit::WDialogPutInteger(1583, 1005);
  Scan_Data_Directory(G, false);
  pull_kit::WDialogGetInteger(1580, first);
  pull_kit::WDialogGetInteger(1581, last);
  EXPECT_EQ(first, 2147483647);
  EXPECT_EQ(last, -1);
  // The spins are still set from the scan: numor initial, and the number of the name at
  // position 2/2 of the listing ("notes", -1).
  pull_kit::WDialogGetInteger(1582, from);
  pull_kit::WDialogGetInteger(1583, to);
  EXPECT_EQ(from, 2147483647);
  EXPECT_EQ(to, -1);
  // A signed name is a whole number too: "-7" alone is the numor final.
  std::filesystem::remove(qf4 / "readme");
  std::filesystem::remove(qf4 / "notes");
  write_file(qf4 / "-7", "x\n");
  Scan_Data_Directory(G, true);
  pull_kit::WDialogGetInteger(1580, first);
  pull_kit::WDialogGetInteger(1581, last);
  EXPECT_EQ(first, 2147483647);
  EXPECT_EQ(last, -7);
}

// Pixel counts of the instrument file below 1 give no detector: two negative counts multiply to
// a positive size but no image can be made of them.
TEST(DetectorViewer, InstrumentFileSizesBelowOneGiveNoDetector) {
  Graviel2006_Job G;
  const ID::Diffractometer_Type saved = ID::Current_Instrm;
  struct Case { int nx, ny, frame; };
  for (const Case c : {Case{-2, -3, 0}, Case{0, 128, 0}, Case{-1, 128, -128}}) {
    G.Detector.Viewer = Detector_Viewer_State{};
    G.Detector.Viewer.Load_Instrm_Settings = true;
    ID::Current_Instrm.np_horiz = c.nx, ID::Current_Instrm.np_vert = c.ny;
    EXPECT_NO_THROW(Setup_Detector_Arrays(G)) << c.nx << " x " << c.ny;
    EXPECT_TRUE(G.Detector.Viewer.Detector_Known);
    EXPECT_EQ(G.Detector.Viewer.NPix_Frame, c.frame) << c.nx << " x " << c.ny;
    EXPECT_EQ(G.Detector.Viewer.X_Range, (std::array<double, 2>{1, 1}));
    EXPECT_EQ(G.Detector.Viewer.Y_Range, (std::array<double, 2>{1, 1}));
    EXPECT_TRUE(G.Detector.Viewer.X_Axis.empty());
    EXPECT_TRUE(G.Detector.Viewer.Detector_Image.empty());
  }
  ID::Current_Instrm = saved;
}

// Only trailing blanks are dropped: a data folder whose name starts with a blank is the one
// listed, and the instrument file's name keeps its leading blank and its 12 characters.
TEST(DetectorViewer, LeadingBlanksOfTheDataFolderAndTheInstrumentNameAreKept) {
  Session session("viewer_blanks");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  std::filesystem::create_directories(session.dir / " d");
  std::filesystem::create_directories(session.dir / "d");
  write_file(session.dir / " d" / "41", "x\n");
  write_file(session.dir / "d" / "77", "x\n");
  pull_kit::WDialogLoad(165);
  const std::string saved_dir = ID::Instrm_Dir;
  ID::Instrm_Dir = " d/  ";
  Scan_Data_Directory(G, false);
  int first = 0, last = 0;
  pull_kit::WDialogGetInteger(1580, first);
  pull_kit::WDialogGetInteger(1581, last);
  EXPECT_EQ(first, 41);
  EXPECT_EQ(last, 41);
  ID::Instrm_Dir = saved_dir;

  const ID::Diffractometer_Type saved = ID::Current_Instrm;
  G.Detector.Viewer.Load_Instrm_Settings = true;
  ID::Current_Instrm.np_horiz = 4, ID::Current_Instrm.np_vert = 2;
  for (const auto& [name, kept] : std::vector<std::pair<std::string, std::string>>{{" QX", " QX"}, {" D19-detector", " D19-detecto"}}) {
    ID::Current_Instrm.name = name;
    Setup_Detector_Arrays(G);
    EXPECT_EQ(G.Detector.Viewer.Instrm_Name2D, kept);
  }
  ID::Current_Instrm = saved;
}

// The title page shows the program title, version and date cut to 30 characters each, without
// their trailing blanks; their leading blanks stay.
TEST(DetectorViewer, TheTitlePageCutsItsTextsToThirtyCharacters) {
  Session session("viewer_title_page");
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = G.Detector.Viewer;
  v = Detector_Viewer_State{};
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  G.Config.ProgramTitle = " Graviel-2006" + std::string(20, ' ') + "TAIL";
  G.Config.ProgramVersion = " Version: 0.50  ";
  G.Config.ProgramDate = " June 2013" + std::string(20, ' ') + "X";
  Title_Page(G);
  std::vector<std::string> texts;
  for (const platform::Primitive& pr : platform::window(v.Win2D_Handle)->drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text) texts.push_back(pr.text);
  EXPECT_EQ(texts, (std::vector<std::string>{" Graviel-2006", "2D/3D Image Visualisation of 2D-detectors",
                                             " Version: 0.50   June 2013"}));
}

TEST(DetectorViewer, OpensOnItsTitlePageAndLeavesToTheEmptyMainWindow) {
  Session session("viewer_loop", platform::Script{}
                                     .menu(40169)
                                     .change(165, 1656, "1")
                                     .event(platform::Event{platform::Event_Close_Request, 0})
                                     .box()
                                     .menu(Cmd::Exit)
                                     .box());
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  G.Detector.Viewer.Plot_Shown = true;  // reset by every start
  // The viewer's close request names its own window.
  platform::Scripted.script.steps[2].event.window = 1;
  EXPECT_EQ(Message_Loop(G), 0);
  EXPECT_FALSE(G.Detector.Viewer.Plot_Shown);
  EXPECT_TRUE(G.Detector.Viewer.Load_Instrm_Settings);
  std::vector<std::string> infos;
  for (const auto& r : platform::Scripted.of("box"))
    if (r.box.title == "Information Message") infos.push_back(r.box.text);
  EXPECT_EQ(infos, (std::vector<std::string>{" Leaving 2D mode"}));
  // The panel filled the left pane of the viewer's window (window 1) while it ran.
  bool in_pane = false;
  for (const auto& r : platform::Scripted.of("dialog-show")) in_pane = in_pane || (r.detail.find("165 ") == 0 && r.detail.find(" modeless pane 1") != std::string::npos);
  EXPECT_TRUE(in_pane);
  EXPECT_EQ(G.Store.Plot_Mode, "none");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}


// Every push button that arrives while the viewer runs goes to the panel's handler, also one of
// another window's dialog: ">>" of dialog 140 steps to the last frame.
TEST(DetectorViewer, PushButtonsOfAnyDialogGoToThePanel) {
  platform::Event other{platform::Event_Push_Button, 2020};
  other.dialog = 140, other.window = 7;
  Session session("viewer_buttons", platform::Script{}
                                        .menu(40169)
                                        .event(other)
                                        .event(platform::Event{platform::Event_Close_Request, 0})
                                        .box()
                                        .menu(Cmd::Exit)
                                        .box());
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  G.Detector.Viewer.N_Frames = 4, G.Detector.Viewer.Current_Frame = 1;
  platform::Scripted.script.steps[2].event.window = 1;
  EXPECT_EQ(Message_Loop(G), 0);
  EXPECT_EQ(G.Detector.Viewer.Current_Frame, 4);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(DetectorImages, ProjectionTitlesScalesAndReciprocalSections) {
  Session session("viewer_images");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  v.Instrm_Name2D = "QE8", v.NPix_X = 4, v.NPix_Y = 3, v.Detector_Known = true;
  auto n = omega_scan(12345, 12, 3, 0.0);
  for (int f = 1; f <= 3; ++f) {
    for (int p = 1; p <= 12; ++p) n.counts(p, f) = 0;
    n.counts(1, f) = f;        // pixel 1: column 1, row 1
    n.counts(6, f) = 10 * f;   // pixel 6: column 2, row 2 (columns fastest)
    n.frame_values(3, f) = f == 1 ? 0.5 : f == 2 ? 0.0 : 4.0;
  }
  v.Numors = {n}, v.Numors_Read = true, v.Current_Numor = 1, v.N_Frames = 3, v.Current_Frame = 7;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  Plot_Frame_Contour(G);
  EXPECT_EQ(v.Plot_Title, "2D contour plot, Numor:   12345  Frame:   7");
  v.Current_Frame = 1000;  // wider than its three characters
  Plot_Frame_Contour(G);
  EXPECT_EQ(v.Plot_Title, "2D contour plot, Numor:   12345  Frame: ***");
  v.Projection_All = true;
  Plot_Frame_Contour(G);
  EXPECT_EQ(v.Plot_Title, "2D contour plot of projection for all frames");
  EXPECT_DOUBLE_EQ(v.Detector_Image[0], 6.0);
  EXPECT_DOUBLE_EQ(v.Detector_Image[1 + 4 * 1], 60.0);
  EXPECT_EQ(v.Image_Range_Shown, (std::array<double, 4>{1, 4, 1, 3}));
  EXPECT_EQ(v.Plot_Zone[0].z_range, (std::array<double, 2>{0, 60}));  // zone 1 keeps the Z range drawn
  EXPECT_EQ(v.Plot_Zone[0].plot_units, v.Image_Range_Shown);
  double zlo = -1, zhi = -1, units_x = -1;
  Plot_Zone_Outputs z_out{};
  z_out[18] = &zlo, z_out[19] = &zhi, z_out[6] = &units_x;
  Get_Plot_Zone(v, 1, z_out);
  EXPECT_EQ((std::array<double, 3>{zlo, zhi, units_x}), (std::array<double, 3>{0, 60, 1200}));
  EXPECT_TRUE(In_Frame_Range(G, 4, 3));
  EXPECT_FALSE(In_Frame_Range(G, 4.01, 3));
  // The intensity scales, cell by cell.
  struct Case { int scale; double in, out; };
  for (const Case& c : std::vector<Case>{{1, 0.5, 0}, {1, 0, 0}, {1, -2, 0}, {1, 1, 0}, {1, std::exp(1.0), 1},
                                         {2, 4, 2}, {2, -1, 0}, {0, -1, -1}}) {
    v.Intensity_Scale = c.scale;
    v.Detector_Image = {c.in};
    Apply_Intensity_Scale(G);
    EXPECT_NEAR(v.Detector_Image[0], c.out, 1e-12) << c.scale << " " << c.in;
  }
  // The omega scan: the third frame value, logarithmic.
  v.Intensity_Scale = 1, v.Display_Mode = 1;
  Calc_Section_Profile(G);
  ASSERT_EQ(v.Scan_Values.size(), 3u);
  EXPECT_NEAR(v.Scan_Values[0], std::log(0.5), 1e-12);
  EXPECT_EQ(v.Scan_Values[1], 0.0);
  Plot_Scan_Profile(G);
  // The y label stands vertical; both axes carry five numbers each.
  int vertical = 0, numbers = 0;
  auto count = [&](const platform::Drawing& d) {
    for (const platform::Primitive& pr : d.primitives) {
      if (pr.kind != platform::Primitive_Kind::Text) continue;
      vertical += pr.text == "Intensity" && pr.angle == 90;
      numbers += !pr.text.empty() && (std::isdigit(static_cast<unsigned char>(pr.text[0])) || pr.text[0] == '-') && pr.text.find('.') != std::string::npos;
    }
  };
  for (const auto& [id, w] : platform::Windows) count(w.drawing);
  for (const auto& [id, b] : platform::Bitmaps) count(b.drawing);
  EXPECT_EQ(vertical, 1);
  EXPECT_GE(numbers, 10);
  EXPECT_EQ(v.Image_Range_Shown[0], 1.0);
  EXPECT_EQ(v.Image_Range_Shown[1], 3.0);
  v.Instrm_Name2D = "QJ9";  // no curves for that instrument
  v.Intensity_Scale = 0;
  Calc_Section_Profile(G);
  EXPECT_NEAR(v.Scan_Values[0], std::log(0.5), 1e-12);
  // A grid of 10 x 20 x 30 seen along H: 20 x 30 cells; a section and a projection.
  v.Recip_Space = true, v.Projection_All = false, v.Display_Mode = 0, v.Intensity_Scale = 0;
  v.N_Div = {10, 20, 30};
  v.H_Axis.resize(10), v.K_Axis.resize(20), v.L_Axis.resize(30);
  for (int i = 0; i < 30; ++i) {
    if (i < 10) v.H_Axis[i] = -1 + 0.2 * i;
    if (i < 20) v.K_Axis[i] = 0.1 * i;
    v.L_Axis[i] = 2 + 0.05 * i;
  }
  v.HKL_Volume.assign(6000, 1.0);
  v.volume(3, 5, 7) = 9.0;
  v.View_L = false, v.View_K = false, v.View_H = true;
  v.Current_Frame = 3;
  Plot_Frame_Contour(G);
  EXPECT_EQ(v.NPix_Frame, 600);
  EXPECT_EQ(v.X_Axis.size(), 20u);
  EXPECT_DOUBLE_EQ(v.Detector_Image[(5 - 1) + 20 * (7 - 1)], 9.0);
  EXPECT_EQ(v.Plot_Title, "Reciprocal Space contour plot cut at qH:  -0.600");
  // The title and the labels in the colours of their text settings.
  int title = 0, label = 0;
  for (const auto& [id, b] : platform::Bitmaps)
    for (const platform::Primitive& pr : b.drawing.primitives) {
      if (pr.kind != platform::Primitive_Kind::Text) continue;
      title += pr.text == v.Plot_Title && pr.colour == G.Preferences.DisplayPreferences.TitleColour;
      label += pr.text == " K-(r.l.u.)" && pr.colour == G.Preferences.DisplayPreferences.LabelXColour;
    }
  EXPECT_GE(title, 1);
  EXPECT_GE(label, 1);
  EXPECT_EQ(v.X_Range, (std::array<double, 2>{v.K_Axis.front(), v.K_Axis.back()}));
  v.Projection_All = true;
  Plot_Frame_Contour(G);
  EXPECT_DOUBLE_EQ(v.Detector_Image[(5 - 1) + 20 * (7 - 1)], 9.0 + 9 * 1.0);
  EXPECT_EQ(v.Plot_Title, "Reciprocal Space contour plot projection along H:");
}


// The viewer with its graphics pane open and a 4 x 3 image counting 0, 1, 2, ... by cell.
Detector_Viewer_State& counting_image(Graviel2006_Job& G) {
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  v.NPix_X = 4, v.NPix_Y = 3;
  Setup_Detector_Arrays(G);
  for (std::size_t k = 0; k < v.Detector_Image.size(); ++k) v.Detector_Image[k] = static_cast<double>(k);
  return v;
}

// A frame's image is drawn at the detector size the viewer holds: the instrument record is read
// only when the detector arrays are set up (instrument choice, change of space), not at every
// frame. An image left from a section is replaced by the detector's before the frame is summed.
TEST(DetectorImages, AFrameKeepsTheDetectorSizeAndReplacesASectionsImage) {
  Session session("viewer_frame_size");
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = counting_image(G);
  auto n = omega_scan(7, 12, 2, 0.0);
  for (int p = 1; p <= 12; ++p) n.counts(p, 2) = p;
  v.Numors = {n}, v.Numors_Read = true, v.Current_Numor = 1, v.N_Frames = 2, v.Current_Frame = 2;
  const ID::Diffractometer_Type kept = ID::Current_Instrm;
  ID::Current_Instrm.np_horiz = 8, ID::Current_Instrm.np_vert = 8, ID::Current_Instrm.name = "D19";
  v.Load_Instrm_Settings = true;
  v.Detector_Image.assign(12, 5.0);
  Plot_Frame_Contour(G);
  ID::Current_Instrm = kept;
  EXPECT_EQ((std::array<int, 2>{v.NPix_X, v.NPix_Y}), (std::array<int, 2>{4, 3}));
  ASSERT_EQ(v.Detector_Image.size(), 12u);
  EXPECT_DOUBLE_EQ(v.Detector_Image[0], 1.0);  // the earlier cells were set to 0 first
  EXPECT_DOUBLE_EQ(v.Detector_Image[11], 12.0);
  // A section's image and axes (2 x 5 cells) in place while the viewer is in detector space.
  v.Detector_Image.assign(10, 1.0), v.X_Axis = {0.1, 0.2}, v.Y_Axis = {0, 1, 2, 3, 4};
  Plot_Frame_Contour(G);
  ASSERT_EQ(v.Detector_Image.size(), 12u);
  EXPECT_EQ(v.X_Axis, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_DOUBLE_EQ(v.Detector_Image[11], 12.0);
}

// The image's title is the preferences' contour title: a frame fills it, and a later drawing of
// the image (a zoom, a repaint) shows whatever the title holds then, such as one the user applied
// in the preferences meanwhile.
TEST(DetectorImages, TheDrawingShowsTheContourTitleAsItStands) {
  Session session("viewer_title");
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = counting_image(G);
  v.Projection_All = true;
  G.Preferences.DisplayPreferences.TitlePos = 3;
  Plot_Frame_Contour(G);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ContourTitle, "2D contour plot of projection for all frames");
  G.Preferences.DisplayPreferences.ContourTitle = "Applied title";
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ContourTitle, "Applied title");
  int applied = 0;
  for (const platform::Primitive& pr : platform::Bitmaps[G.Detector.Image_Bitmap].drawing.primitives)
    applied += pr.kind == platform::Primitive_Kind::Text && pr.text == "Applied title";
  EXPECT_EQ(applied, 1);
  // The title is a field of 120 characters: blanks typed after it are not part of it, so a
  // title flush right or centred stands where it stands without them.
  G.Preferences.DisplayPreferences.TitlePos = 4;
  G.Preferences.DisplayPreferences.ContourTitle = "Applied title   ";
  // The image's background colour is palette entry 0: an opaque title is boxed in it.
  G.Preferences.DisplayPreferences.ContourBackColour = platform::rgb(10, 20, 30);
  G.Preferences.DisplayPreferences.TitleStyle = 5;  // "Opaque"
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  applied = 0;
  for (const platform::Primitive& pr : platform::Bitmaps[G.Detector.Image_Bitmap].drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text && pr.text == "Applied title") {
      ++applied;
      EXPECT_EQ(pr.text_background, platform::rgb(10, 20, 30));
    }
  EXPECT_EQ(applied, 1);
}

TEST(DetectorImages, AxisLabelsStandAtTheirPositionCodes) {
  Session session("viewer_labels");
  Graviel2006_Job& G = session.G;
  counting_image(G);
  auto& dp = G.Preferences.DisplayPreferences;
  auto text = [&](const std::string& t) {
    for (const platform::Primitive& pr : platform::Bitmaps.at(G.Detector.Image_Bitmap).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == t) return pr;
    return platform::Primitive{};
  };
  // The x label under the plot area at its left edge, centre or right edge; the y label turned
  // a quarter beside the middle of the left margin, read downwards (6) or upwards (7).
  const struct {
    int x_pos, y_pos, x_justify;
    double x_anchor, y_angle;
  } cases[] = {{2, 6, 0, 180, -90}, {3, 7, 1, 600, 90}, {4, 6, 2, 1020, -90}};
  for (const auto& c : cases) {
    dp.LabelXPos = c.x_pos, dp.LabelYPos = c.y_pos;
    Plot_Detector_Frame(G, 1, 4, 1, 3);
    const platform::Primitive x = text("X-Horizontal PIXEL"), y = text("Y-Vertical PIXEL");
    ASSERT_FALSE(x.points.empty()) << c.x_pos;
    ASSERT_FALSE(y.points.empty()) << c.y_pos;
    EXPECT_EQ(x.justify, c.x_justify) << c.x_pos;
    EXPECT_DOUBLE_EQ(x.points[0].x, c.x_anchor) << c.x_pos;
    EXPECT_LT(x.points[0].y, 120) << c.x_pos;  // below the plot area
    EXPECT_EQ(y.angle, c.y_angle) << c.y_pos;
    EXPECT_EQ(y.justify, 1) << c.y_pos;
    EXPECT_LT(y.points[0].x, 180) << c.y_pos;  // in the left margin
    EXPECT_EQ(x.colour, dp.LabelXColour);
  }
  // Position 5: the y label as a column of its letters; position 1: no label at all.
  dp.LabelXPos = 1, dp.LabelYPos = 5;
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  EXPECT_TRUE(text("X-Horizontal PIXEL").points.empty());
  EXPECT_TRUE(text("Y-Vertical PIXEL").points.empty());
  EXPECT_GT(text("Y").points.at(0).y, text("V").points.at(0).y);
  dp.LabelYPos = 1;
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  EXPECT_TRUE(text("Y").points.empty());
}

// The image's texts come as the steps draw them: the title, the x and the y label, then the
// numbers of the scales; the plot area has no border drawn around it.
TEST(DetectorImages, TitleLabelsThenScalesAndNoBorder) {
  Session session("viewer_order");
  Graviel2006_Job& G = session.G;
  counting_image(G);
  G.Preferences.DisplayPreferences.ContourTitle = "Frame title";
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  const auto& prims = platform::Bitmaps.at(G.Detector.Image_Bitmap).drawing.primitives;
  auto first = [&](auto&& is) {
    for (std::size_t k = 0; k < prims.size(); ++k)
      if (is(prims[k])) return static_cast<long>(k);
    return -1L;
  };
  using P = platform::Primitive;
  const long title = first([](const P& p) { return p.kind == platform::Primitive_Kind::Text && p.text == "Frame title"; });
  const long x_label = first([](const P& p) { return p.kind == platform::Primitive_Kind::Text && p.text == "X-Horizontal PIXEL"; });
  const long y_label = first([](const P& p) { return p.kind == platform::Primitive_Kind::Text && p.text == "Y-Vertical PIXEL"; });
  const long number = first([](const P& p) {
    return p.kind == platform::Primitive_Kind::Text && !p.text.empty() && std::isdigit(static_cast<unsigned char>(p.text[0]));
  });
  ASSERT_GE(title, 0);
  EXPECT_LT(title, x_label);
  EXPECT_LT(x_label, y_label);
  EXPECT_LT(y_label, number);
  for (const P& p : prims)
    EXPECT_FALSE(p.kind == platform::Primitive_Kind::Rectangle && !p.filled && p.colour == 0) << "a border";
}

// Custom fill: the levels are zmin + i (zmax - zmin) / n, so an image of one value lies on
// every level and takes the colour of the highest band, as it does in the main window.
TEST(DetectorImages, CustomFillOfAnImageOfOneValue) {
  Session session("viewer_flat");
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = counting_image(G);
  std::fill(v.Detector_Image.begin(), v.Detector_Image.end(), 5.0);
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ContourType = 5, dp.FillColourCount = 4;
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  std::map<int, int> fills;
  for (const auto& p : platform::Bitmaps.at(G.Detector.Image_Bitmap).drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Polygon && p.filled) ++fills[p.colour];
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills.begin()->first, dp.FillColours[3]);
}

// Over a detector of 4 columns and 3 rows the read-out gives the h, k, l of the pixel at the
// cursor's column and row; a press of button 1 in the cross-section window selects nothing.
TEST(DetectorImages, MouseReadOutOfHklAndPressesInAnotherWindow) {
  Session session("viewer_hkl");
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = counting_image(G);
  pull_kit::WindowStatusBarParts(4, {4500, 2500, 1500, -1});
  ID::Set_Current_Orientation(1.0, {{{0.2, 0, 0}, {0, 0.25, 0}, {0, 0, 0.15}}});
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 3, 2);
  v.Numors = {omega_scan(9, 12, 2, 10.0)};
  v.Current_Numor = 1, v.Current_Frame = 2, v.Detector_Known = true;
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  // The image area runs from 180 to 1020 across (x 1..4) and 120 to 680 up (y 1..3).
  auto gx = [](double x) { return 180 + (x - 1) / 3.0 * 840; };
  auto gy = [](double y) { return 120 + (y - 1) / 2.0 * 560; };
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(4), gy(1));
  const auto h = hkl(v.Numors[0], 1, 4, 2);  // row 1, column 4
  char want[80];
  std::snprintf(want, sizeof want, " Last (h,k,l)-real :%10.3f%10.3f%10.3f", h[0], h[1], h[2]);
  EXPECT_EQ(platform::window(v.Win2D_Handle)->status_parts[0].text, want);
  pull_kit::WindowOpenChild(v.WinSection_Handle, pull_kit::Child_Window{"Cross Section", 0, 0, 220, 280});
  Detector2D_Mouse(G, platform::Event_Mouse_Down, 1, v.WinSection_Handle, gx(2), gy(2));
  EXPECT_FALSE(G.Detector.Rubber);
  Detector2D_Mouse(G, platform::Event_Mouse_Up, 1, v.WinSection_Handle, gx(3), gy(3));
  EXPECT_EQ(v.Image_Range_Shown, (std::array<double, 4>{1, 4, 1, 3}));
  DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 4, 2);
}

// The intensity under the cursor is that of the nearest cell: X = 2.5 is column 3. A drawn
// range wider than the image reads its edge cells there, never beyond the image; button 3 goes
// back to the whole image.
TEST(DetectorImages, TheReadOutTakesTheNearestCellAndStaysInTheImage) {
  Session session("viewer_read_out");
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = counting_image(G);  // cell (i, j) holds (i - 1) + 4 (j - 1)
  pull_kit::WindowStatusBarParts(4, {4500, 2500, 1500, -1});
  Plot_Detector_Frame(G, 0, 5, 0, 4);
  auto gx = [](double x) { return 180 + x / 5.0 * 840; };
  auto gy = [](double y) { return 120 + y / 4.0 * 560; };
  const struct { double x, y; const char* want; } cases[] = {
      {2.5, 1.4, " Int=       2.00"}, {3.6, 2.4, " Int=       7.00"},
      {0.2, 0.2, " Int=       0.00"}, {4.8, 3.9, " Int=      11.00"}};
  for (const auto& c : cases) {
    Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(c.x), gy(c.y));
    EXPECT_EQ(platform::window(v.Win2D_Handle)->status_parts[1].text, c.want) << c.x << " " << c.y;
  }
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(5.5), gy(1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(platform::window(v.Win2D_Handle)->status_parts[k].text, "") << k;
  // Button 3 resets to the whole image: the reciprocal axes' ends, the detector's pixels while
  // those axes are not built.
  v.Recip_Space = true, v.View_L = true;
  v.X_Axis = {-0.5, 0.0, 0.5, 1.0}, v.Y_Axis = {0.1, 0.2, 0.3};
  Detector2D_Mouse(G, platform::Event_Mouse_Down, 3, v.Win2D_Handle, gx(1), gy(1));
  EXPECT_EQ(v.Zoom_Window, (std::array<double, 4>{-0.5, 1.0, 0.1, 0.3}));
  v.X_Axis.clear(), v.Y_Axis.clear();
  Detector2D_Mouse(G, platform::Event_Mouse_Down, 3, v.Win2D_Handle, gx(1), gy(1));
  EXPECT_EQ(v.Zoom_Window, (std::array<double, 4>{1, 4, 1, 3}));
}

// An image not set up yet is not drawn, and a reversed range draws its first cell: neither
// reads beyond the image.
TEST(DetectorImages, NoImageOrAReversedRangeReadsNothingBeyondTheImage) {
  Session session("viewer_no_image");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  pull_kit::WindowOpenChild(G.Detector.Viewer.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  Plot_Detector_Frame(G, 1, 4, 1, 3);
  EXPECT_EQ(G.Detector.Viewer.Image_Range_Shown, (std::array<double, 4>{1, 4, 1, 3}));
  EXPECT_EQ(G.Detector.Image_Bitmap, 0);
  Detector_Viewer_State& v = counting_image(G);
  Plot_Detector_Frame(G, 3, 2, 2, 2);
  EXPECT_EQ(v.Plot_Zone[0].z_range, (std::array<double, 2>{6, 6}));  // cell (3, 2) alone
}

// A scan whose frames all hold the same intensity draws a finite curve and stores a Y range
// that the zone's conversions can divide by.
TEST(DetectorImages, AScanOfOneValueDrawsAFiniteCurve) {
  Session session("viewer_flat_scan");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  v.Display_Mode = 1, v.N_Frames = 3;
  v.Scan_Values = {0.0, 0.0, 0.0};
  Plot_Scan_Profile(G);
  int curve = 0;
  for (const platform::Primitive& pr : platform::Windows.at(v.Win2D_Handle).drawing.primitives) {
    if (pr.kind != platform::Primitive_Kind::Line || pr.colour != 33667) continue;
    ++curve;
    for (const auto& p : pr.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  EXPECT_GT(curve, 0);
  // The title and the x label are centred across the target.
  int centred = 0;
  for (const platform::Primitive& pr : platform::Windows.at(v.Win2D_Handle).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text && (pr.text == "Omega Scan" || pr.text == "Frames")) {
      EXPECT_EQ(pr.justify, 1) << pr.text;
      EXPECT_DOUBLE_EQ(pr.points.at(0).x, 600) << pr.text;
      ++centred;
    }
  EXPECT_EQ(centred, 2);
  EXPECT_EQ(v.Image_Range_Shown, (std::array<double, 4>{1, 3, 0, 0}));
  EXPECT_GT(v.Plot_Zone[1].plot_units[3], v.Plot_Zone[1].plot_units[2]);
}

// A scan of negative values (logarithms of intensities below 1) has a Y range from 0.9 x the
// smallest to 1.1 x the largest value, running downwards; it is not empty, and stays as it is.
TEST(DetectorImages, AScanOfNegativeValuesKeepsItsYRange) {
  Session session("viewer_negative_scan");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  v.Display_Mode = 1, v.N_Frames = 3;
  v.Scan_Values = {-1.0, -1.0, -0.95};
  Plot_Scan_Profile(G);
  EXPECT_DOUBLE_EQ(v.Plot_Zone[1].plot_units[2], -0.9);
  EXPECT_DOUBLE_EQ(v.Plot_Zone[1].plot_units[3], 1.1 * -0.95);
  EXPECT_DOUBLE_EQ(v.Image_Range_Shown[2], -0.9);
  EXPECT_DOUBLE_EQ(v.Image_Range_Shown[3], 1.1 * -0.95);
  for (const platform::Primitive& pr : platform::Windows.at(v.Win2D_Handle).drawing.primitives) {
    if (pr.kind != platform::Primitive_Kind::Line || pr.colour != 33667) continue;
    for (const auto& p : pr.points) EXPECT_TRUE(std::isfinite(p.y));
  }
}

// A cross section of positive values: its Y range starts at 0, and the curve is drawn over the
// axes, after their tick marks and numbers.
TEST(DetectorImages, ACrossSectionOfPositiveValuesStartsAtZeroAndLiesOverTheAxes) {
  Session session("viewer_section_range");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  v.Display_Mode = 0;
  for (int k = 0; k < 50; ++k) v.Section_Points[k] = {3.0 + k, 7.0}, v.Section_Values[k] = 10.0 + k;
  Plot_Scan_Profile(G);
  const Plot_Zone_Record& z = v.Plot_Zone[2];
  EXPECT_EQ((std::array<double, 4>{z.plot_units[0], z.plot_units[1], z.plot_units[2], z.plot_units[3]}),
            (std::array<double, 4>{3.0, 52.0, 0.0, 1.1 * 59.0}));
  std::ptrdiff_t last_axis = -1, first_curve = -1;
  const auto& prims = platform::Windows.at(v.Win2D_Handle).drawing.primitives;
  for (std::size_t i = 0; i < prims.size(); ++i) {
    const platform::Primitive& pr = prims[i];
    const bool number = pr.kind == platform::Primitive_Kind::Text && !pr.text.empty() &&
                        std::isdigit(static_cast<unsigned char>(pr.text[0]));
    if (number || (pr.kind == platform::Primitive_Kind::Line && pr.colour == 0)) last_axis = static_cast<std::ptrdiff_t>(i);
    if (first_curve < 0 && pr.kind == platform::Primitive_Kind::Line && pr.colour == 33667) first_curve = static_cast<std::ptrdiff_t>(i);
  }
  ASSERT_GE(first_curve, 0);
  EXPECT_GT(first_curve, last_axis);
}

TEST(DetectorImages, PlotZoneFieldsAreStoredAndReadOneByOne) {
  Detector_Viewer_State s;
  // A reset record: 0 in odd fields, 1 in even ones; absent inputs leave a field as it is.
  Plot_Zone_Inputs in{};
  in[0] = 0.25, in[9] = 7, in[19] = 99.5;
  Set_Plot_Zone(s, 2, in);
  std::array<double, 20> got{};
  Plot_Zone_Outputs out{};
  for (std::size_t i = 0; i < got.size(); ++i) out[i] = &got[i];
  Get_Plot_Zone(s, 2, out);
  std::array<double, 20> want{};
  for (std::size_t i = 0; i < want.size(); ++i) want[i] = i % 2 == 0 ? 0 : 1;
  want[0] = 0.25, want[9] = 7, want[19] = 99.5;
  EXPECT_EQ(got, want);
  EXPECT_EQ(s.Plot_Zone[1].unused[1], 7);  // fields 9 and 10 are integers
  EXPECT_EQ(s.Plot_Zone[0].area[0], 0.0);  // the other zones are untouched
  // Absent outputs are skipped; a zone that is not one of the three reads and stores nothing.
  double only = -1, kept = -1;
  Plot_Zone_Outputs one{};
  one[19] = &only;
  Get_Plot_Zone(s, 2, one);
  Get_Plot_Zone(s, 4, Plot_Zone_Outputs{&kept});
  Set_Plot_Zone(s, 0, in);
  EXPECT_EQ(only, 99.5);
  EXPECT_EQ(kept, -1);
}

// The viewer with its OpenGL window open and a 10 x 10 image counting 0, 1, 2, ... by cell.
Detector_Viewer_State& surface_viewer(Graviel2006_Job& G) {
  pull_kit::Reset_Gl_Kit();
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  pull_kit::WindowOpenChild(v.WinGL_Handle, pull_kit::Child_Window{"3D Plot", 0, 0, 220, 280});
  v.NPix_X = 10, v.NPix_Y = 10;
  Setup_Detector_Arrays(G);
  for (std::size_t k = 0; k < v.Detector_Image.size(); ++k) v.Detector_Image[k] = static_cast<double>(k);
  return v;
}

TEST(DetectorImages, ZoneSurfaceOfFourByFourCellsAndTooSmallAZone) {
  Session session("viewer_surface", platform::Script{}.box().event(platform::Event{platform::Event_Close_Request, 0}));
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = surface_viewer(G);
  v.Zoom_Window = {2, 4, 2, 6};  // 3 columns: too narrow
  Plot_Zone_Surface3D(G);
  EXPECT_EQ(session.errors().size(), 0u);
  EXPECT_EQ(platform::Scripted.of("box").size(), 1u);
  EXPECT_EQ(pull_kit::W3dInfo(1), 15);  // the zone's vertices reached the model before the check
  EXPECT_EQ(pull_kit::W3dInfo(2), 0);
  EXPECT_GT(v.WinGL_Handle, 0);
  v.Zoom_Window = {3, 6, 5, 8};  // 4 x 4 cells: 16 vertices, 9 facets; closed by the script
  Plot_Zone_Surface3D(G);
  EXPECT_EQ(pull_kit::W3dInfo(1), 16);
  EXPECT_EQ(pull_kit::W3dInfo(2), 9);
  EXPECT_DOUBLE_EQ(pull_kit::Model_3D().vertices[5].z, v.Detector_Image[(4 - 1) + 10 * (6 - 1)]);
  EXPECT_EQ(v.WinGL_Handle, -1);
}


// Two drags of a quarter turn each: about the second axis of the rotation, then about the first
// axis of the turned rotation; the eye is on the turned third axis at d, aimed at the zone centre.
TEST(DetectorImages, ZoneSurfaceTurnsAboutItsOwnAxesWithTheEyeOnTheThirdAxis) {
  constexpr double W = 600;  // the view measure: the width of the scripted OpenGL view
  using platform::Event;
  Session session("viewer_surface_turn", platform::Script{}
                                             .event(Event{platform::Event_Mouse_Down, 1, 0, 300, 100})
                                             .event(Event{platform::Event_Mouse_Move, 0, 0, 300 - W / 2, 100})
                                             .event(Event{platform::Event_Mouse_Move, 0, 0, 300 - W / 2, 100 + W / 2})
                                             .event(Event{platform::Event_Mouse_Up, 1, 0, 300 - W / 2, 100 + W / 2})
                                             .event(Event{platform::Event_Close_Request, 0}));
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = surface_viewer(G);
  pull_kit::WglSelect(pull_kit::Gl_Window, v.WinGL_Handle);
  ASSERT_EQ(pull_kit::W3dInfo(4), W);
  v.Zoom_Window = {3, 6, 5, 8};
  pull_kit::WMessageEnable(platform::Event_Mouse_Down, 1);  // as the viewer's mouse has them
  pull_kit::WMessageEnable(platform::Event_Mouse_Move, 1);
  Plot_Zone_Surface3D(G);
  // Turned about fixed axes the third axis would stay at (1, 0, 0); about its own, (0, -1, 0).
  const auto& m = pull_kit::Model_3D();
  const double d = 3 * 99.0;
  EXPECT_NEAR(m.observer.x, 0, 1e-9);
  EXPECT_NEAR(m.observer.y, -d, 1e-9);
  EXPECT_NEAR(m.observer.z, 0, 1e-9);
  EXPECT_NEAR(m.target.x, 4.5, 1e-12);
  EXPECT_NEAR(m.target.y, 6.5, 1e-12);
  EXPECT_NEAR(m.target.z, 0, 1e-12);
  EXPECT_EQ(v.WinGL_Handle, -1);
}

// A drag in an OpenGL view of no width turns by a finite angle: the view measure is taken as 1.
TEST(DetectorImages, ZoneSurfaceInAViewOfNoWidthTurnsByAFiniteAngle) {
  using platform::Event;
  Session session("viewer_surface_no_width", platform::Script{}
                                                 .event(Event{platform::Event_Mouse_Down, 1, 0, 300, 100})
                                                 .event(Event{platform::Event_Mouse_Move, 0, 0, 290, 110})
                                                 .event(Event{platform::Event_Mouse_Up, 1, 0, 290, 110})
                                                 .event(Event{platform::Event_Close_Request, 0}));
  Graviel2006_Job& G = session.G;
  Detector_Viewer_State& v = surface_viewer(G);
  platform::Scripted.gl_size = {0, 0};
  v.Zoom_Window = {3, 6, 5, 8};
  pull_kit::WMessageEnable(platform::Event_Mouse_Down, 1);
  pull_kit::WMessageEnable(platform::Event_Mouse_Move, 1);
  Plot_Zone_Surface3D(G);
  const auto& m = pull_kit::Model_3D();
  EXPECT_TRUE(std::isfinite(m.observer.x) && std::isfinite(m.observer.y) && std::isfinite(m.observer.z));
  EXPECT_EQ(v.WinGL_Handle, -1);
}

// An empty image (no axes yet) with a zone given backwards: no vertex, and the distance starts
// at minus the largest real.
TEST(DetectorImages, ZoneSurfaceOfAnEmptyImageStartsAtMinusTheLargestReal) {
  Session session("viewer_surface_empty", platform::Script{}.event(platform::Event{platform::Event_Close_Request, 0}));
  Detector_Viewer_State& v = surface_viewer(session.G);
  v.X_Axis.clear(), v.Y_Axis.clear(), v.Detector_Image.clear();
  v.Zoom_Window = {6, 1, 6, 1};
  Plot_Zone_Surface3D(session.G);
  EXPECT_EQ(pull_kit::W3dInfo(1), 0);
  EXPECT_EQ(pull_kit::Model_3D().observer.z, -std::numeric_limits<double>::max());
  EXPECT_EQ(v.WinGL_Handle, -1);
}

TEST(DetectorImages, CrossSectionInterpolatesAndTheToolbarTogglesIt) {
  Session session("viewer_section");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  pull_kit::WindowSelect(v.Win2D_Handle);
  pull_kit::WMenuToolbar(30107, 1);
  v.Instrm_Name2D = "QE8", v.NPix_X = 20, v.NPix_Y = 20;
  Setup_Detector_Arrays(G);
  for (int j = 1; j <= 20; ++j)
    for (int i = 1; i <= 20; ++i) v.Detector_Image[(i - 1) + 20 * (j - 1)] = 10.0 * j + 0.5 * i;
  // A horizontal line at y = 10.5: halfway between rows 10 and 11 at every point.
  for (int k = 0; k < 50; ++k) v.Section_Points[k] = {2.0 + 15.0 * k / 49.0, 10.5};
  v.Display_Mode = 0;
  Calc_Section_Profile(G);
  for (int k = 0; k < 50; ++k) EXPECT_NEAR(v.Section_Values[k], 105.0 + 0.5 * v.Section_Points[k][0], 1e-9) << k;
  // An instrument without the curves leaves them as they were.
  v.Instrm_Name2D = "QJ9";
  for (auto& p : v.Section_Points) p[1] = 3.0;
  Calc_Section_Profile(G);
  EXPECT_NEAR(v.Section_Values[0], 105.0 + 1.0, 1e-9);
  // The name is compared blank-padded: a leading blank makes another name, trailing ones do not.
  v.Instrm_Name2D = " QE8";
  Calc_Section_Profile(G);
  EXPECT_NEAR(v.Section_Values[0], 105.0 + 1.0, 1e-9);
  v.Instrm_Name2D = "QE8   ";
  Calc_Section_Profile(G);
  EXPECT_NEAR(v.Section_Values[0], 31.0, 1e-9);
  // A reciprocal-space section wider than the detector: a point in its third column and row is
  // interpolated in the cell that holds it, not in the detector's last cell.
  v.Instrm_Name2D = "QE8", v.NPix_X = 2, v.NPix_Y = 2;
  v.X_Axis = v.Y_Axis = {0.0, 0.1, 0.2, 0.3};
  v.Detector_Image.assign(16, 0.0);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) v.Detector_Image[(i - 1) + 4 * (j - 1)] = 1.0 * i * i;
  for (auto& p : v.Section_Points) p = {0.25, 0.25};
  Calc_Section_Profile(G);
  EXPECT_NEAR(v.Section_Values[0], 0.5 * (9.0 + 16.0), 1e-9);
  // "Cross Section Plot" twice: back to rectangles and no extra plot.
  Detector2D_Toolbar(G, 40181);
  EXPECT_EQ(v.Second_Plot, 1);
  EXPECT_EQ(v.Select_Line, 1);
  Detector2D_Toolbar(G, 40181);
  EXPECT_EQ(v.Second_Plot, 0);
  EXPECT_EQ(v.Select_Line, 0);
  // In the omega scan the two extra plots do nothing.
  v.Display_Mode = 1;
  Detector2D_Toolbar(G, 40182);
  EXPECT_EQ(v.Second_Plot, 0);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// The reflection of the numor in the panel: indices in four characters, a q-scan's ends in five
// with one decimal, asterisks for what does not fit.
TEST(NumorPanelInfo, ReflectionTextsInTheirFixedColumns) {
  Session session("viewer_reflection_text");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  auto n = omega_scan(101, 4, 2, 0.0);
  n.hmin = {1.5, -2.5, 10000.0};
  v.Numors = {n}, v.Current_Numor = 1;
  pull_kit::WDialogLoad(165);
  auto text = [] {
    std::string t;
    pull_kit::WDialogSelect(165);
    pull_kit::WDialogGetString(1641, t);
    return t;
  };
  Show_Numor_Info(G);
  EXPECT_EQ(text(), " ===> hkl: (   2  -3****)");
  v.Numors[0].scan_type = "q-scan";
  v.Numors[0].hmin = {0.5, -1.0, -100.0};
  v.Numors[0].hmax = {1.0, 2.4, 3.0};
  Show_Numor_Info(G);
  EXPECT_EQ(text(), " => Q-scan: (  0.5 -1.0*****) --> (  1.0  2.4  3.0)");
}

}  // namespace
}  // namespace graviel2006::testing
