// The viewer through the scripted backend: the job file and its errors, the estimated reflections
// against independent enumerations, reciprocal vectors of measured angles against a geometry
// solved in the test, the plane and lattice views, the mouse, the dialogs and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "zendrel/zendrel_init.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_plot.h"
#include "zendrel/zendrel_proc.h"
#include "zendrel/tests/zendrel_scripted_fixture.h"

namespace fs = std::filesystem;
using namespace zendrel;
using Vec3 = std::array<double, 3>;

namespace {

constexpr double deg = M_PI / 180.0;

struct Viewer : ::testing::Test {
  std::unique_ptr<Zendrel_State> state = std::make_unique<Zendrel_State>();  // the run's data
  Zendrel_State& S = *state;
  fs::path home, start = fs::current_path();
  void SetUp() override {
    home = zendrel_test::fresh_home("viewer_");
    fs::current_path(home);
  }
  void TearDown() override { zendrel_test::leave_home(start, home); }
  void begin(platform::Script script) {
    zendrel_test::install_scripted(S, std::move(script));
    MAIN_WINDOW(S);
    START_LOOP(S);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(home / name) << text; }
  void run_events() { zendrel_test::run_events(S); }
  static std::vector<std::string> boxes() { return zendrel_test::boxes(); }
  static std::vector<platform::Primitive> circles(int colour, bool filled) {
    std::vector<platform::Primitive> out;
    for (const auto& p : platform::Windows[0].drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Circle && p.colour == colour && p.filled == filled) out.push_back(p);
    return out;
  }
  // Reads a job file through the reader, capturing its listing.
  std::string read_job(const std::string& name) {
    S.Run.Input_File = name;
    testing::internal::CaptureStdout();
    READ_INPUT_FILE(S);
    return testing::internal::GetCapturedStdout();
  }
};

KSX_Crystal_Metrics::Cell_Type make_cell(double a, double b, double c, double al, double be, double ga) {
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

double metric_dot(const Vec3& x, const Vec3& y, const KSX_Crystal_Metrics::Cell_Type& c) {
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += x[i] * c.GR[i][j] * y[j];
  return s;
}

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// ---- The job file ----

TEST_F(Viewer, JobFileKeywordsCellsAndDataFiles) {
  begin(platform::Script{});
  // The sigma of the last line stands past column 80, which is not read: four numbers.
  const std::string long_line = " 0 0 3 30.0" + std::string(69, ' ') + "1.0";
  write("refl.hkl", "  h  k  l  Fobs sigma\n 1 0 0 10.0 1.0\n 0 2 0 20.0 2.0 1.5\n" + long_line + "\n");
  write("obs.ref", "0.1 0.2 0.3 55.0\nnot a record\n1.0 0.0 0.0\n1 1 1 7\n");
  write("job.kxf",
        "TITLE Test of the reader\n"
        "CELL 4.0 5.0 6.0 90 90 90\n"
        "SPGR P 1\n"
        "CELL 3 3 3 90 90 90\n"
        "CELL 7 7 7 90 90 120\n"
        "CELL 9 9 9 90 90 90\n"
        "D_MIN 0.8 0.9\n"
        "DMIN 3.0\n"
        "WAVE 0.7\n"
        "RADIATION Neutrons\n"
        "HKLFIL refl.hkl\n"
        "REFFIL obs.ref\n");
  const std::string listing = read_job("job.kxf");
  EXPECT_FALSE(S.Run.Error_Flag);
  EXPECT_NE(listing.find("-----  Output screen of the program Zendrel  -----"), std::string::npos);
  EXPECT_EQ(S.Job.Title, "Test of the reader");
  EXPECT_EQ(S.Job.Num_Cells, 3);  // the fourth CELL line is ignored
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[1], 5.0, 1e-9);
  EXPECT_NEAR(S.Job.Extra_Cells[0].cell_len[0], 3.0, 1e-9);
  EXPECT_NEAR(S.Job.Extra_Cells[1].cell_ang[2], 120.0, 1e-9);
  EXPECT_DOUBLE_EQ(S.Job.Dmin, 0.8);  // the first number of the first D_MIN, no complaint
  EXPECT_NEAR(S.Job.Xyz_Limits[2][1], 1.25, 1e-12);
  EXPECT_DOUBLE_EQ(S.Job.Wavelength, 0.7);
  EXPECT_EQ(S.Job.Radiation, "neutrons");
  EXPECT_EQ(S.Job.Geometry, -1);
  // The header line is an empty record that keeps its place.
  ASSERT_EQ(S.Job.Reflections.nref, 4);
  const auto& r = *S.Job.Reflections.refl;
  EXPECT_EQ(r[0].hkl, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(r[3].hkl, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(r[1].hkl, (std::array<int, 3>{1, 0, 0}));
  EXPECT_DOUBLE_EQ(r[1].fobs, 10.0);
  EXPECT_DOUBLE_EQ(r[2].fcalc, 20.0 * 0 + 2.0);  // six numbers: h k l obs calc sigma
  EXPECT_DOUBLE_EQ(r[2].sfobs, 1.5);
  EXPECT_NEAR(r[1].stl, 1.0 / (2 * 4.0), 1e-12);  // sin(theta)/lambda of (1 0 0)
  // Only the lines with exactly four numbers are observed records.
  ASSERT_EQ(S.Job.Num_Reffil, 2);
  // The busy cursor while the observed records are read, the normal one after.
  std::vector<std::string> cursors;
  for (const auto& rec : platform::Scripted.of("cursor")) cursors.push_back(rec.detail);
  EXPECT_EQ(cursors, (std::vector<std::string>{"1", "0"}));
  EXPECT_DOUBLE_EQ(S.Job.Reffil_Records[0][2], 0.3);
  EXPECT_DOUBLE_EQ(S.Job.Reffil_Records[1][6], 7.0);
}

// Closing a job (the reset the close and the start make) forgets what its file gave: a second
// file without a cell, a group or atoms shows none of the first's.
TEST_F(Viewer, ANextJobFileStartsFromNoneOfTheLastFilesStructure) {
  begin(platform::Script{});
  write("first.kxf",
        "TITLE first\nCELL 18 18 18 90 90 90\nSPGR F m -3 m\nATOM Na1 Na 0 0 0 0.5 1\nD_MIN 2.0\n"
        "psd_data\nname_inst D19\n");
  read_job("first.kxf");
  ASSERT_FALSE(S.Run.Error_Flag);
  ASSERT_NEAR(S.Job.Current_Cell.cell_volume, 18.0 * 18.0 * 18.0, 1e-6);
  ASSERT_EQ(S.Job.Space_Group.Multiplicity, 192);
  ASSERT_GT(S.Job.Reflections.nref, 0);
  ASSERT_EQ(S.Job.Area_Detector.name, "D19");
  INIT_GLOBAL_PARAMETERS(S);
  write("second.kxf", "TITLE second\nD_MIN 2.0\n");
  read_job("second.kxf");
  EXPECT_EQ(S.Job.Title, "second");
  EXPECT_EQ(S.Job.Current_Cell.cell_volume, 0.0);
  EXPECT_EQ(S.Job.Space_Group.Multiplicity, 0);
  EXPECT_EQ(S.Job.Atom_List.N_Atoms, 0);
  EXPECT_EQ(S.Job.Reflections.nref, 0);
  // The detector of the closed file stays: only psd_data sets it.
  EXPECT_EQ(S.Job.Area_Detector.name, "D19");
}

TEST_F(Viewer, JobFileErrorsAreShownAndStopTheRead) {
  struct Case {
    std::string body;
    std::string message;  // "" when no box is expected
  };
  const std::vector<Case> cases{
      {"CELL 4 4 4 90 90\n", "The number of items for defining the Cell Parameters is wrong"},
      {"CELL 4 4 4 90 90 90\nCELL 5 5 0 90 90 90\n", "The Cell Parameters of line 2 make no cell: Bad cell parameters"},
      {"CELL 4 4 4 90 90 90\nWAVE 1.5 1.6\n", "Error reading the Wavelength"},
      {"CELL 4 4 4 90 90 90\n\nD_MIN 0\n", "The resolution d_min must be positive: job.kxf, line 3"},
      {"CELL 4 4 4 90 90 90\nATOM Na1 Na 0 0 0 0.5 1\nD_MIN 0.01\n",
       "Too many reflections to generate: the resolution d_min is too small!"},
      {"CELL 4 4 4 90 90 90\nHKLFIL missing.hkl\n", "Reflection file not found. Please check it!"},
      {"CELL 4 4 4 90 90 90\nHKLFIL empty.hkl\n", "No lines could be read for empty.hkl"},
      {"CELL 4 4 4 90 90 90\nREFFIL words.ref\n", "No valid reflections information could be read for words.ref"},
      {"CELL 4 4 4 90 90 90\nDETSAMP 1 2\n", "Error reading the Distance between Detector and Sample"},
      {"CELL 4 4 4 90 90 90\nDIFGEOM 1 2\n", "Error reading the Diffractometer Geometry"},
      {"CELL 4 4 4 90 90 90\nELDFIL none.eld\n", "Electron diffraction file not found. Please check it!"},
      {"CELL 4 4 4 90 90 90\nANGFIL ang.txt\n", "Diffractometer Geometry not known!"},
      {"CELL 4 4 4 90 90 90\nDIFGEOM 0\nANGFIL ang.txt\n", "Error reading the angles for (bisecting geometry)"},
      {"CELL 4 4 4 90 90 90\nDIFGEOM 2\nANGFIL ang.txt\n", "Error reading the angles for (4C+2D)"},
      {"CELL 4 4 4 90 90 90\nDIFGEOM 4\nANGFIL ang.txt\n", "Error reading the angles for (NB+2D)"},
      {"CELL 4 4 4 90 90 90\nDIFGEOM 1\nANGFIL ang.txt\n", ""},
      {"garbage\n  cell abc\n",
       "The file job.kxf was not taken: the cell of line 2 cannot be used (Bad Cell Parameters...)"},
      {"CELL 0 4 4 90 90 90\n",
       "The file job.kxf was not taken: the cell of line 1 cannot be used (Bad cell parameters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    platform::Script s;
    if (!c.message.empty()) s.box();
    begin(s);
    write("empty.hkl", "");
    write("words.ref", "one two three\n1 2 3\n");
    write("ang.txt", "20.0 10.0 30.0 40.0\n");
    write("job.kxf", c.body);
    read_job("job.kxf");
    EXPECT_EQ(S.Run.Error_Flag, !c.message.empty());
    const std::vector<std::string> b = boxes();
    if (c.message.empty()) EXPECT_TRUE(b.empty());
    else ASSERT_EQ(b, std::vector<std::string>{c.message});
    EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);  // never left busy
  }
  // An empty job gives no lines: every keyword is absent and the defaults hold, without error.
  begin(platform::Script{});
  write("job.kxf", "");
  read_job("job.kxf");
  EXPECT_FALSE(S.Run.Error_Flag);
  EXPECT_DOUBLE_EQ(S.Job.Dmin, 1.0);
  EXPECT_DOUBLE_EQ(S.Job.Wavelength, 1.54056);
  EXPECT_EQ(S.Job.Geometry, -1);
  // A title with the word cell before the CELL lines ends the cell search at once.
  write("job.kxf", "TITLE Unit Cell test\nCELL 4 4 4 90 90 90\nCELL 5 5 5 90 90 90\n");
  read_job("job.kxf");
  EXPECT_FALSE(S.Run.Error_Flag);
  EXPECT_EQ(S.Job.Num_Cells, 0);
  // A cancelled Open leaves a blank name: failure without a box.
  begin(platform::Script{});
  read_job("");
  EXPECT_TRUE(S.Run.Error_Flag);
  EXPECT_TRUE(boxes().empty());
}

// ---- Estimated reflections ----

TEST_F(Viewer, PlaneListAgainstAnEnumerationOfThePlane) {
  begin(platform::Script{});
  struct Case {
    KSX_Crystal_Metrics::Cell_Type cell;
    Vec3 u1, u2;
    double dmin;
  };
  const std::vector<Case> cases{
      {make_cell(4, 4, 4, 90, 90, 90), {1, 0, 0}, {0, 1, 0}, 1.5},
      {make_cell(5.1, 6.3, 7.2, 82, 97, 111), {1, 0, 0}, {0, 1, 1}, 1.2},
      {make_cell(4.5, 4.5, 9.0, 90, 90, 120), {0, 0, 1}, {1, 1, 0}, 1.0},
  };
  for (const Case& c : cases) {
    S.Job.Current_Cell = c.cell;
    LIST_REFLEC_PLANE(S, c.u1, c.u2, c.dmin);
    ASSERT_FALSE(S.Run.Error_Flag);
    // Every node i u1 + j u2 (0 excluded) with d >= dmin, found over a box far wider than needed.
    std::set<std::array<int, 3>> want;
    for (int i = -40; i <= 40; ++i)
      for (int j = -40; j <= 40; ++j) {
        if (!i && !j) continue;
        const Vec3 x{i * c.u1[0] + j * c.u2[0], i * c.u1[1] + j * c.u2[1], i * c.u1[2] + j * c.u2[2]};
        if (1.0 / std::sqrt(metric_dot(x, x, c.cell)) >= c.dmin - 1e-12)
          want.insert({int(std::lround(x[0])), int(std::lround(x[1])), int(std::lround(x[2]))});
      }
    std::set<std::array<int, 3>> got;
    const Vec3 a = S.Points.Plane_Refl_XY[0];
    for (int n = 0; n < S.Points.Plane_Refl_List.nref; ++n) {
      const auto& r = (*S.Points.Plane_Refl_List.refl)[n];
      got.insert(r.hkl);
      const Vec3 x{double(r.hkl[0]), double(r.hkl[1]), double(r.hkl[2])};
      EXPECT_NEAR(r.stl, 1.0 / std::sqrt(metric_dot(x, x, c.cell)), 1e-9);
      // The frame keeps lengths and angles of the metric and lies in z = 0.
      const Vec3& p = S.Points.Plane_Refl_XY[n];
      EXPECT_NEAR(p[2], 0.0, 1e-9);
      EXPECT_NEAR(dot(p, p), metric_dot(x, x, c.cell), 1e-9);
      const auto& r0 = (*S.Points.Plane_Refl_List.refl)[0];
      EXPECT_NEAR(dot(p, a), metric_dot(x, Vec3{double(r0.hkl[0]), double(r0.hkl[1]), double(r0.hkl[2])}, c.cell), 1e-9);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(int(got.size()), S.Points.Plane_Refl_List.nref);  // each node once
  }
  // The hand-worked cubic case: 20 nodes, (1 0 0) at (0.25, 0, 0).
  S.Job.Current_Cell = make_cell(4, 4, 4, 90, 90, 90);
  LIST_REFLEC_PLANE(S, {1, 0, 0}, {0, 1, 0}, 1.5);
  EXPECT_EQ(S.Points.Plane_Refl_List.nref, 20);
  for (int n = 0; n < S.Points.Plane_Refl_List.nref; ++n)
    if ((*S.Points.Plane_Refl_List.refl)[n].hkl == std::array<int, 3>{1, 0, 0}) {
      EXPECT_NEAR(S.Points.Plane_Refl_XY[n][0], 0.25, 1e-12);
      EXPECT_NEAR(S.Points.Plane_Refl_XY[n][1], 0.0, 1e-12);
    }
}

TEST_F(Viewer, SphereListAndPointListOfTheInputReflections) {
  begin(platform::Script{});
  S.Job.Current_Cell = make_cell(5.1, 6.3, 7.2, 82, 97, 111);
  S.Job.Dmin = 1.3;
  KSX_Reflections_Utilities::init_reflist(S.Job.Reflections, 3);
  (*S.Job.Reflections.refl)[0].hkl = {1, 2, 3};
  (*S.Job.Reflections.refl)[0].fobs = 4.0;
  (*S.Job.Reflections.refl)[0].stl = 0.25;
  (*S.Job.Reflections.refl)[1].hkl = {-2, 0, 1};
  (*S.Job.Reflections.refl)[2].hkl = {0, 0, 0};
  S.View_2D.Intensity_Kind = 0;
  LIST_REFLEC_3D(S);
  int want = 0;
  for (int h = -30; h <= 30; ++h)
    for (int k = -30; k <= 30; ++k)
      for (int l = -30; l <= 30; ++l) {
        if (!h && !k && !l) continue;
        const Vec3 x{double(h), double(k), double(l)};
        if (1.0 / std::sqrt(metric_dot(x, x, S.Job.Current_Cell)) >= S.Job.Dmin) ++want;
      }
  EXPECT_EQ(S.Points.Plane_Refl_List.nref, want);
  ASSERT_EQ(S.Points.Num_Reflec, 3);
  EXPECT_EQ(S.Points.Reflec_Capacity, 3);
  const Vec3 h0{1, 2, 3}, h1{-2, 0, 1};
  const Vec3 p0{S.Points.Reflec_Cart[0][0], S.Points.Reflec_Cart[0][1], S.Points.Reflec_Cart[0][2]}, p1{S.Points.Reflec_Cart[1][0], S.Points.Reflec_Cart[1][1], S.Points.Reflec_Cart[1][2]};
  EXPECT_NEAR(dot(p0, p1), metric_dot(h0, h1, S.Job.Current_Cell), 1e-9);
  EXPECT_NEAR(dot(p0, p0), metric_dot(h0, h0, S.Job.Current_Cell), 1e-9);
  EXPECT_DOUBLE_EQ(S.Points.Reflec_Cart[0][3], 4.0);
  EXPECT_DOUBLE_EQ(S.Points.Reflec_Cart[0][4], 4.0);  // 1/s
  EXPECT_TRUE(std::isinf(S.Points.Reflec_Cart[1][4]));  // s = 0
  EXPECT_EQ(S.Points.Reflec_Hkl[1], (std::array<int, 3>{-2, 0, 1}));

  // Layer limits of the input indices.
  (*S.Job.Reflections.refl)[2].hkl = {0, 4, 5};
  (*S.Job.Reflections.refl)[1].hkl = {-2, 1, -3};
  REFLEC_OBS_LIMITS(S);
  EXPECT_EQ(S.View_2D.Layer_Limits[0][2], -3);
  EXPECT_EQ(S.View_2D.Layer_Limits[1][2], 5);
  EXPECT_EQ(S.View_2D.Layer[2], 0);
  EXPECT_EQ(S.View_2D.Layer[1], 1);
  EXPECT_EQ(S.View_2D.Layer[0], 0);
}

// ---- Reciprocal vectors of measured angles ----

namespace {

// Rotation by angle (degrees) about a unit axis (Rodrigues), written out for the test.
std::array<Vec3, 3> axis_rotation(const Vec3& n, double angle) {
  const double c = std::cos(angle * deg), s = std::sin(angle * deg), t = 1 - c;
  return {{{t * n[0] * n[0] + c, t * n[0] * n[1] - s * n[2], t * n[0] * n[2] + s * n[1]},
           {t * n[0] * n[1] + s * n[2], t * n[1] * n[1] + c, t * n[1] * n[2] - s * n[0]},
           {t * n[0] * n[2] - s * n[1], t * n[1] * n[2] + s * n[0], t * n[2] * n[2] + c}}};
}

Vec3 times(const std::array<Vec3, 3>& m, const Vec3& v) {
  return {dot(m[0], v), dot(m[1], v), dot(m[2], v)};
}

}  // namespace

TEST_F(Viewer, VectorsFromDiffractometerAnglesAgainstASolvedGeometry) {
  // UB of a monoclinic crystal in a known orientation: B from the cell, U a turn of 37 degrees
  // about an oblique axis.
  const auto cell = make_cell(5.2, 7.1, 8.3, 90, 104, 90);
  const double lambda = 0.9;
  const Vec3 axis{0.48, -0.6, 0.64};
  const auto U = axis_rotation(axis, 37.0);
  const std::vector<std::array<int, 3>> hkls{{1, 0, 0}, {0, 2, 1}, {-1, 1, 2}, {2, -1, -1}, {1, 1, 1}};
  std::ostringstream bisect, fourc, area;
  for (auto* o : {&bisect, &fourc, &area}) o->precision(12);
  std::vector<Vec3> want;
  for (const auto& h : hkls) {
    const Vec3 hb = times(std::array<Vec3, 3>{cell.BL_M[0], cell.BL_M[1], cell.BL_M[2]}, {double(h[0]), double(h[1]), double(h[2])});
    const Vec3 hc = times(U, hb);
    want.push_back(hc);
    // Solve the bisecting setting: phi brings the vector into the xz-plane on the -x side, chi
    // then lays it on -x, and omega = theta puts it on the bisector of the incident and
    // diffracted beams (the beam along +y, the detector arm turning about z).
    const double len = std::sqrt(dot(hc, hc));
    const double theta = std::asin(lambda * len / 2) / deg;
    const double phi = std::atan2(hc[1], -hc[0]) / deg;  // Rz(phi) zeroes y with x negative
    const Vec3 v = times(axis_rotation({0, 0, 1}, phi), hc);
    const double chi = std::atan2(-v[2], -v[0]) / deg;  // Ry(chi) zeroes z, x stays negative
    bisect << theta << " " << chi << " " << phi << "\n";
    fourc << 2 * theta << " " << theta << " " << chi << " " << phi << "\n";
    // The same reflection on an area detector: the arm 3 degrees short, the spot off its centre.
    const double D = 100.0;
    const double off = std::tan(3.0 * deg) * D;
    area << 2 * theta - 3.0 << " " << theta << " " << chi << " " << phi << " " << -off << " 0\n";
  }
  struct Case {
    int geometry;
    std::string lines;
  };
  for (const Case& c : {Case{0, bisect.str()}, Case{1, fourc.str()}, Case{2, area.str()}}) {
    SCOPED_TRACE(c.geometry);
    begin(platform::Script{});
    write("angles.dat", c.lines);
    write("job.kxf", "CELL 5.2 7.1 8.3 90 104 90\nWAVE 0.9\nDETSAMP 100\nDIFGEOM " + std::to_string(c.geometry) +
                         "\nANGFIL angles.dat\n");
    read_job("job.kxf");
    ASSERT_FALSE(S.Run.Error_Flag);
    EXPECT_TRUE(S.Job.Angles_Mode);
    REFLEC_ANG_3D(S);
    ASSERT_EQ(S.Points.Num_Reflec, int(hkls.size()));
    for (std::size_t i = 0; i < hkls.size(); ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(S.Job.Angfil_Records[i][7 + k], want[i][k], 2e-6) << i;
      EXPECT_NEAR(S.Points.Reflec_Cart[i][4], 1.0 / std::sqrt(dot(want[i], want[i])), 1e-5);
      EXPECT_DOUBLE_EQ(S.Points.Reflec_Cart[i][3], 100.0);
    }
  }
  // Bisecting with omega = theta, chi = phi = 0: -(2 sin(theta)/lambda) along x.
  begin(platform::Script{});
  S.Job.Geometry = 0;
  S.Job.Wavelength = 1.5;
  S.Job.Angfil_Records.assign(1, {});
  S.Job.Angfil_Records[0][2] = 20.0;
  S.Job.Num_Reffil = 1;
  S.Job.Xyz_Limits = {{{-1, 1}, {-1, 1}, {-1, 1}}};
  REFLEC_ANG_3D(S);
  EXPECT_NEAR(S.Points.Reflec_Cart[0][0], -2 * std::sin(20 * deg) / 1.5, 1e-12);
  EXPECT_NEAR(S.Points.Reflec_Cart[0][1], 0.0, 1e-12);
  // A point on a limit is inside; a rotation given afterwards keeps the flag.
  S.Job.Xyz_Limits[0][0] = S.Points.Reflec_Cart[0][0];
  const Mat3 turn{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  REFLEC_ANG_3D(S, turn);
  EXPECT_TRUE(S.Points.Reflec_Inside[0]);
  EXPECT_NEAR(S.Points.Reflec_Cart[0][1], -2 * std::sin(20 * deg) / 1.5, 1e-12);
  // Records that were never read are not read: an empty list.
  S.Job.Angfil_Records.clear();
  S.Job.Num_Reffil = 4;
  REFLEC_ANG_3D(S);
  EXPECT_EQ(S.Points.Num_Reflec, 0);
}

TEST_F(Viewer, StructureFactorsOfTheListedOrTheGeneratedReflections) {
  begin(platform::Script{});
  const std::string atoms =
      "CELL 5.6402 5.6402 5.6402 90 90 90\nSPGR F m -3 m\n"
      "ATOM Na1 Na 0.0 0.0 0.0 0.5 0.0208333\nATOM Cl1 Cl 0.5 0.5 0.5 0.5 0.0208333\nRADIATION neutrons\nD_MIN 1.0\n";
  // Five numbers on the last line: the listed reflections get |F|^2 of the atoms.
  write("five.hkl", "2 0 0 10.0 1.0\n1 1 1 5.0 1.0\n");
  write("five.kxf", atoms + "HKLFIL five.hkl\n");
  read_job("five.kxf");
  ASSERT_FALSE(S.Run.Error_Flag);
  ASSERT_EQ(S.Job.Reflections.nref, 2);
  // Rock salt by hand: F(200) = 4 (b_Na + b_Cl) and F(111) = 4 (b_Na - b_Cl), each with
  // exp(-B s^2), s = sin(theta)/lambda, scattering lengths 0.363 and 0.9577 (10^-12 cm).
  const double bna = 0.363, bcl = 0.9577, a = 5.6402;
  auto f2 = [&](double f, double hh) {
    const double s = std::sqrt(hh) / (2 * a);
    return std::pow(4 * f * std::exp(-0.5 * s * s), 2);
  };
  EXPECT_NEAR((*S.Job.Reflections.refl)[0].fcalc, f2(bna + bcl, 4), 2e-3 * f2(bna + bcl, 4));
  EXPECT_NEAR((*S.Job.Reflections.refl)[1].fcalc, f2(bna - bcl, 3), 2e-3 * f2(bna - bcl, 3));
  // Six numbers on the last line: the generated list of every present reflection up to
  // sin(theta)/lambda = 1/d_min replaces it.
  write("six.hkl", "2 0 0 10.0 9.0 1.0\n");
  write("six.kxf", atoms + "HKLFIL six.hkl\n");
  read_job("six.kxf");
  int want = 0;
  for (int h = -12; h <= 12; ++h)
    for (int k = -12; k <= 12; ++k)
      for (int l = -12; l <= 12; ++l) {
        const bool present = (h % 2 == 0 && k % 2 == 0 && l % 2 == 0) || (h % 2 != 0 && k % 2 != 0 && l % 2 != 0);
        const double s = std::sqrt(double(h * h + k * k + l * l)) / (2 * a);
        if (present && s >= 0.0001 && s <= 1.0) ++want;
      }
  EXPECT_EQ(S.Job.Reflections.nref, want);
  // Without atoms the listed reflections stay as read; a group-less job takes LAUE.
  write("bare.kxf", "CELL 4 4 4 90 90 90\nLAUE m-3m\nHKLFIL six.hkl\n");
  S.Job.Space_Group = KSX_Crystallographic_Symmetry::SpaceGroup_Type{};
  read_job("bare.kxf");
  ASSERT_EQ(S.Job.Reflections.nref, 1);
  EXPECT_DOUBLE_EQ((*S.Job.Reflections.refl)[0].fcalc, 9.0);
  EXPECT_EQ(S.Job.Laue_Class, "m-3m");
}

TEST_F(Viewer, DetectorBlockNormalBeamAnglesAndAnEmptyEstimate) {
  begin(platform::Script{}.box());
  write("nb.dat", "30.0 10.0 5.0\n-20.0 4.0 0.0\n");
  write("job.kxf",
        "CELL 4 4 4 90 90 90\nWAVE 1.2\nDIFGEOM 3\nANGFIL nb.dat\n"
        "psd_data\nname_inst  D19-banana-detector\nnh_nv_pixels 320 128\n");
  read_job("job.kxf");
  ASSERT_FALSE(S.Run.Error_Flag);
  EXPECT_EQ(S.Job.Area_Detector.name, "D19-banana-d");  // 12 characters
  EXPECT_EQ(S.Job.Area_Detector.n_h, 320);
  EXPECT_EQ(S.Job.Area_Detector.n_v, 128);
  EXPECT_DOUBLE_EQ(S.Job.Area_Detector.distance, 764.0);
  // Pixel counts that cannot be read as two integers take 640 and 256.
  for (const char* counts : {"320 99999999999", "320.5 128", "320"}) {
    SCOPED_TRACE(counts);
    write("px.kxf", std::string("CELL 4 4 4 90 90 90\npsd_data\nnh_nv_pixels ") + counts + "\n");
    read_job("px.kxf");
    EXPECT_EQ(S.Job.Area_Detector.n_h, 640);
    EXPECT_EQ(S.Job.Area_Detector.n_v, 256);
  }
  read_job("job.kxf");
  // Normal beam, point detector: both angles turn the diffracted beam about the vertical, and
  // the vector stays in the laboratory frame.
  REFLEC_ANG_3D(S);
  for (int p = 0; p < 2; ++p) {
    const double t = (S.Job.Angfil_Records[p][0] + S.Job.Angfil_Records[p][1]) * deg;
    const Vec3 s{-std::sin(t) / 1.2, (std::cos(t) - 1) / 1.2, 0.0};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(S.Points.Reflec_Cart[p][k], s[k], 1e-12);
  }
  // A d_min of zero leaves nothing to estimate: the box and the flag, the lists untouched.
  const int before = S.Points.Plane_Refl_List.nref;
  LIST_REFLEC_PLANE(S, {1, 0, 0}, {0, 1, 0}, 0.0);
  EXPECT_TRUE(S.Run.Error_Flag);
  EXPECT_EQ(S.Points.Plane_Refl_List.nref, before);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Number of estimated reflections was zero!"});
  // A d_min so small that the sphere would not fit in memory is refused the same way.
  platform::Scripted.script.box();
  S.Run.Error_Flag = false;
  S.Job.Dmin = 0.0005;
  LIST_REFLEC_3D(S);
  EXPECT_TRUE(S.Run.Error_Flag);
  EXPECT_EQ(boxes().back(), "Too many reflections to estimate: the resolution d_min is too small!");
}
