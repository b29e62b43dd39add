// The plot window on maps made in the test: contour lines and filled bands of a sum of Gaussians
// checked against the field itself, the iso-surface of a spherical field against the sphere,
// the PostScript export read back, the geometry routines and the view commands.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_section.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "text/fixed_format.h"
#include "platform/core/bitmaps.h"
#include "platform/core/contour.h"
#include "platform/core/resources.h"
#include "platform/core/toolbar.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "fourier/ombrel/tests/ombrel_test_support.h"

namespace fs = std::filesystem;
using namespace ombrel;

namespace {

std::string fixfmt_trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

constexpr double Pi = 3.14159265358979323846;

struct Gaussian {
  std::array<double, 3> centre;  // fractional
  double height, width;          // width in Angstrom
};

struct Field {
  std::array<double, 3> cell;  // orthogonal cell edges
  std::vector<Gaussian> peaks;
  double operator()(double x, double y, double z) const {
    double v = 0;
    for (const Gaussian& g : peaks) {
      const double dx = (x - g.centre[0]) * cell[0], dy = (y - g.centre[1]) * cell[1], dz = (z - g.centre[2]) * cell[2];
      v += g.height * std::exp(-(dx * dx + dy * dy + dz * dz) / (2 * g.width * g.width));
    }
    return v;
  }
};

// A map of the whole cell on an n1 x n2 x n3 grid from the field, with its statistics.
void load_map(Ombrel_Job& O, const Field& f, int n1, int n2, int n3) {
  O.Map = Fourier_Map{};
  KSX_Crystal_Metrics::set_crystal_cell(f.cell, {90, 90, 90}, O.Map.cell_record);
  O.Map.cell = {f.cell[0], f.cell[1], f.cell[2], 90, 90, 90};
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1", O.Map.group_record);
  Allocate_Map_Arrays(O, n1, n2, n3);
  double sum = 0, sum2 = 0;
  for (int k = 1; k <= n3; ++k)
    for (int j = 1; j <= n2; ++j)
      for (int i = 1; i <= n1; ++i) {
        const double v = f(double(i - 1) / n1, double(j - 1) / n2, double(k - 1) / n3);
        O.Map.cell_at(i, j, k) = v;
        sum += v, sum2 += v * v;
      }
  const double n = double(n1) * n2 * n3;
  O.Map.rho_mean = sum / n;
  O.Map.rho_sigma = std::sqrt(sum2 / n - O.Map.rho_mean * O.Map.rho_mean);
  O.Map.x_max = O.Map.y_max = O.Map.z_max = 1;
  O.Map.dx = 1.0 / n1, O.Map.dy = 1.0 / n2, O.Map.dz = 1.0 / n3;
  Resample_Map_To_Limits(O);
}

struct Plot_Test : ::testing::Test {
  ombrel::Ombrel_Job O;
  fs::path home, start = fs::current_path();
  void SetUp() override {
    home = fs::absolute(std::string("plot_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("TAVREL");
    ::unsetenv("OMBREL");
  }
  void TearDown() override { fs::current_path(start); }
  void begin(platform::Script script = {}) {
    ombrel_test::install_scripted(std::move(script));
    Start_Ombrel(O, {});
    fs::current_path(home);
    Reset_Plot_Parameters_Start(O);
    // Level colours the test can tell apart.
    for (int i = 1; i <= 20; ++i) O.Colours.palette[static_cast<std::size_t>(196 + i)] = platform::rgb(i, 100, 50);
  }
};

const std::vector<platform::Primitive>& window_primitives() { return platform::Windows.at(0).drawing.primitives; }

int level_of(int colour) {
  for (int i = 1; i <= 20; ++i)
    if (colour == platform::rgb(i, 100, 50)) return i;
  return 0;
}

// The plot frame (the stroked rectangle in the foreground colour) and the data range it spans.
struct Frame {
  double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  double hmin = 0, hmax = 1, vmin = 0, vmax = 1;
  std::array<double, 2> data(const platform::Point& p) const {
    return {hmin + (p.x - x0) / (x1 - x0) * (hmax - hmin), vmin + (p.y - y0) / (y1 - y0) * (vmax - vmin)};
  }
};

Frame find_frame(const std::vector<platform::Primitive>& prims) {
  Frame f;
  for (const auto& p : prims)
    if (p.kind == platform::Primitive_Kind::Rectangle && !p.filled && p.colour == platform::rgb(255, 255, 255)) {
      f.x0 = std::min(p.points[0].x, p.points[1].x), f.x1 = std::max(p.points[0].x, p.points[1].x);
      f.y0 = std::min(p.points[0].y, p.points[1].y), f.y1 = std::max(p.points[0].y, p.points[1].y);
    }
  return f;
}

// Bilinear value in the x-y plane of grid layer k of the field sampled on the n1 x n2 grid.
double grid_bilinear(const Field& f, int n1, int n2, double z, double x, double y) {
  const double u = x * n1, v = y * n2;
  const int i = std::min(static_cast<int>(std::floor(u)), n1 - 1), j = std::min(static_cast<int>(std::floor(v)), n2 - 1);
  const double a = u - i, b = v - j;
  auto g = [&](int p, int q) { return f(double(p) / n1, double(q) / n2, z); };
  return (1 - a) * (1 - b) * g(i, j) + a * (1 - b) * g(i + 1, j) + (1 - a) * b * g(i, j + 1) + a * b * g(i + 1, j + 1);
}

const Field Two_Peaks{{10, 8, 6}, {{{0.3, 0.375, 0.5}, 1.0, 0.8}, {{0.7, 0.625, 0.5}, 0.6, 0.8}}};

TEST_F(Plot_Test, ContourLinesOfTwoGaussiansLieOnTheirLevelsAndCloseAroundTheMaxima) {
  begin();
  load_map(O, Two_Peaks, 40, 32, 12);
  O.View.layer_z = 7;  // z = 0.5
  O.Plot.Plot_Kind = 1;
  Open_Plot_Window(O);
  const auto& prims = window_primitives();
  const Frame fr = find_frame(prims);
  ASSERT_GT(fr.x1, fr.x0);
  // Equal Angstrom on both axes: the frame is 10 : 8 in pixels of the picture.
  const auto& w = platform::Windows.at(0);
  const platform::Bitmap* b = platform::find_bitmap(O.Plot.bitmap);
  ASSERT_NE(b, nullptr);
  const double px = (fr.x1 - fr.x0) / (w.drawing.x1 - w.drawing.x0) * b->width;
  const double py = (fr.y1 - fr.y0) / (w.drawing.y1 - w.drawing.y0) * b->height;
  EXPECT_NEAR(px / py, 10.0 / 8.0, 0.01);

  // 20 levels evenly inside the range of the map: lo + k (hi - lo) / 21.
  const double lo = *std::min_element(O.Map.cell_map.begin(), O.Map.cell_map.end());
  const double hi = *std::max_element(O.Map.cell_map.begin(), O.Map.cell_map.end());
  for (int k = 1; k <= 20; ++k) EXPECT_NEAR(O.Levels.levels[static_cast<std::size_t>(k - 1)], lo + k * (hi - lo) / 21, 1e-12);

  std::map<int, std::map<std::pair<long long, long long>, int>> ends;
  int segments = 0;
  for (const auto& p : prims) {
    const int level = level_of(p.colour);
    if (p.kind != platform::Primitive_Kind::Line || level == 0) continue;
    ++segments;
    const double target = O.Levels.levels[static_cast<std::size_t>(level - 1)];
    for (const auto& q : p.points) {
      const auto [x, y] = fr.data(q);
      EXPECT_NEAR(grid_bilinear(Two_Peaks, 40, 32, 0.5, x, y), target, 1e-9);
      // The field between the grid points: within the interpolation error h^2/8 f''.
      EXPECT_NEAR(Two_Peaks(x, y, 0.5), target, 0.25 * 0.25 / 8 / (0.8 * 0.8) * 1.2);
      ends[level][{std::llround(q.x * 1e7), std::llround(q.y * 1e7)}]++;
    }
  }
  EXPECT_GT(segments, 200);
  ASSERT_EQ(ends.size(), 20u);
  // Closed curves: every end point is shared by two segments.
  for (const auto& [level, points] : ends)
    for (const auto& [pt, n] : points) EXPECT_EQ(n % 2, 0) << "level " << level;
  // Levels above the lower maximum only circle the higher one.
  for (const auto& p : prims)
    if (p.kind == platform::Primitive_Kind::Line && level_of(p.colour) >= 14) {
      const auto [x, y] = fr.data(p.points[0]);
      EXPECT_LT(std::hypot((x - 0.3) * 10, (y - 0.375) * 8), 1.5);
    }
}

double shoelace(const std::vector<std::array<double, 2>>& pts) {
  double a = 0;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    const auto& p = pts[k];
    const auto& q = pts[(k + 1) % pts.size()];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return std::fabs(a) / 2;
}

TEST_F(Plot_Test, ResizeClearsTheWindowBeforeTheNewPictureIsCopied) {
  begin();
  load_map(O, Two_Peaks, 40, 32, 12);
  Open_Plot_Window(O);
  platform::Scripted.records.clear();
  Redraw_After_Resize(O);
  std::vector<std::string> draws;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "draw" && r.detail.rfind("0 ", 0) == 0) draws.push_back(r.detail);
  // The whole area filled with the background, then the picture put over it.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws.front(), "0 rectangle 0,0 1,1 colour=0 filled");
  Close_Plot_Window(O);
}

TEST_F(Plot_Test, FilledBandsCoverTheAreasAboveTheirLevels) {
  begin();
  load_map(O, Two_Peaks, 40, 32, 12);
  O.View.layer_z = 7;
  O.Plot.Plot_Kind = 2;
  O.Levels.n_levels = 5;
  Open_Plot_Window(O);
  const auto& prims = window_primitives();
  const Frame fr = find_frame(prims);
  std::array<double, 6> band_area{};  // Angstrom^2, by level
  for (const auto& p : prims) {
    const int level = level_of(p.colour);
    if (p.kind != platform::Primitive_Kind::Polygon || !p.filled || level == 0) continue;
    std::vector<std::array<double, 2>> pts;
    for (const auto& q : p.points) {
      const auto d = fr.data(q);
      pts.push_back({d[0] * 10, d[1] * 8});
    }
    band_area[static_cast<std::size_t>(level)] += shoelace(pts);
  }
  // The area where the field is at least level k, by a fine sampling of the field itself.
  for (int k = 1; k <= 5; ++k) {
    double above = 0;
    const int m = 800;
    for (int a = 0; a < m; ++a)
      for (int b = 0; b < m; ++b)
        if (Two_Peaks((a + 0.5) / m, (b + 0.5) / m, 0.5) >= O.Levels.levels[static_cast<std::size_t>(k - 1)]) above += 80.0 / m / m;
    double bands = 0;
    for (int j = k; j <= 5; ++j) bands += band_area[static_cast<std::size_t>(j)];
    EXPECT_NEAR(bands, above, 0.03 * above + 0.05) << "level " << k;
  }
}

// An export named onto a file of the job open (the map file, through a link) is refused by
// name and the file stays as it was.
TEST_F(Plot_Test, AnExportOntoTheMapFileIsRefused) {
  begin(platform::Script{}.file("pic.ps").box());
  load_map(O, Two_Peaks, 40, 32, 12);
  { std::ofstream(home / "two.bin") << "map\n"; }
  fs::create_symlink("two.bin", home / "pic.ps");
  O.Job.bin_file = "two.bin";
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Postscript);
  ASSERT_EQ(platform::Scripted.of("box").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, " => Error writing file: pic.ps (it is the file two.bin open in the window)");
  std::ifstream in(home / "two.bin");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "map\n");
  fs::remove(home / "pic.ps");
  fs::remove(home / "two.bin");
}

TEST_F(Plot_Test, PostScriptExportHoldsTheContoursOfThePicture) {
  begin(platform::Script{}.file("maps/two.final.eps"));
  load_map(O, Two_Peaks, 40, 32, 12);
  O.View.layer_z = 7;
  O.Levels.n_levels = 4;
  Open_Plot_Window(O);
  const auto& prims = window_primitives();
  std::map<int, int> drawn;
  for (const auto& p : prims)
    if (p.kind == platform::Primitive_Kind::Line && level_of(p.colour)) drawn[level_of(p.colour)]++;
  fs::create_directories(home / "maps");
  Plot_Command(O, Plot_Cmd::Postscript);
  // Everything after the first full stop of the name is replaced.
  ASSERT_TRUE(fs::exists(home / "maps" / "two.ps"));
  std::ifstream in(home / "maps" / "two.ps");
  std::string line;
  std::map<int, int> read;
  std::array<double, 3> rgb{};
  std::vector<std::array<double, 4>> segments_1;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    if (line.find("setrgbcolor") != std::string::npos) {
      s >> rgb[0] >> rgb[1] >> rgb[2];
    } else if (line.rfind("newpath", 0) == 0 && line.find("lineto stroke") != std::string::npos &&
               std::count(line.begin(), line.end(), 'l') == 1) {
      const int level = level_of(platform::rgb(int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)),
                                               int(std::lround(rgb[2] * 255))));
      if (level) read[level]++;
    }
  }
  EXPECT_EQ(read, drawn);
  EXPECT_EQ(drawn.size(), 4u);
}

TEST_F(Plot_Test, IsoSurfaceOfASphericalFieldLiesOnTheSphereAndEnclosesItsVolume) {
  begin();
  // One Gaussian in a cubic cell: the level 0.5 is the sphere of radius w sqrt(2 ln 2).
  const Field ball{{10, 10, 10}, {{{0.5, 0.5, 0.5}, 1.0, 1.5}}};
  load_map(O, ball, 40, 40, 40);
  O.Map.rho_mean = 0, O.Map.rho_sigma = 1;
  O.Iso.iso_level = 0.5;
  Open_Plot_Window(O);
  Show_Isosurface(O);
  ASSERT_EQ(O.Plot.Plot_Kind, 4);
  ASSERT_GT(O.Iso.Iso_Mesh.size(), 100u);
  const double r = 1.5 * std::sqrt(2 * std::log(2.0)), h = 10.0 / 40;
  // Vertices centred on their mean: the sphere's centre (5, 5, 5) less iso_centre.
  std::array<double, 3> c{};
  for (std::size_t k = 0; k < 3; ++k) c[k] = 5.0 - O.Iso.iso_centre[k];
  EXPECT_NEAR(O.Iso.iso_centre[0], 5, 0.01);
  for (const auto& v : O.Iso.Iso_Mesh) EXPECT_NEAR(std::hypot(v[0] - c[0], v[1] - c[1], v[2] - c[2]), r, h);
  // Volume by the divergence theorem over the figures, each turned outwards.
  static const int used[7] = {1, 3, 4, 7, 10, 4, 7};
  static const std::vector<std::vector<int>> polys[7] = {
      {}, {{0, 1, 2}}, {{0, 1, 2, 3}}, {{0, 1, 2}, {3, 4, 5, 6}}, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9}}, {{0, 1, 2}}, {{0, 1, 2}, {3, 4, 5}}};
  double volume = 0;
  std::size_t figures = 0;
  for (std::size_t i = 0; i < O.Iso.Iso_Mesh.size();) {
    const int code = static_cast<int>(std::lround(O.Iso.Iso_Mesh[i][3]));
    ASSERT_TRUE(code >= 1 && code <= 6);
    ++figures;
    for (const auto& poly : polys[code]) {
      std::array<double, 3> area{}, centroid{};
      const auto& o = O.Iso.Iso_Mesh[i + static_cast<std::size_t>(poly[0])];
      for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
        const auto& a = O.Iso.Iso_Mesh[i + static_cast<std::size_t>(poly[k])];
        const auto& b = O.Iso.Iso_Mesh[i + static_cast<std::size_t>(poly[k + 1])];
        const std::array<double, 3> u{a[0] - o[0], a[1] - o[1], a[2] - o[2]}, w{b[0] - o[0], b[1] - o[1], b[2] - o[2]};
        area[0] += 0.5 * (u[1] * w[2] - u[2] * w[1]);
        area[1] += 0.5 * (u[2] * w[0] - u[0] * w[2]);
        area[2] += 0.5 * (u[0] * w[1] - u[1] * w[0]);
      }
      for (int k : poly)
        for (std::size_t a = 0; a < 3; ++a) centroid[a] += (O.Iso.Iso_Mesh[i + static_cast<std::size_t>(k)][a] - c[a]) / poly.size();
      volume += std::fabs(centroid[0] * area[0] + centroid[1] * area[1] + centroid[2] * area[2]) / 3;
    }
    i += static_cast<std::size_t>(used[code]);
  }
  const double sphere = 4.0 / 3.0 * Pi * r * r * r;
  // Within the shell of half a grid step that the vertices may stray by.
  EXPECT_NEAR(volume, sphere, 4 * Pi * r * r * h / 2);
  // The picture: one filled polygon per triangle or quadrilateral, shaded by depth (83..95).
  int filled = 0;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Polygon && p.filled) ++filled;
  EXPECT_GE(filled, static_cast<int>(figures));
  // The commands that make no sense for a surface are off, and Contour 2D brings them back.
  EXPECT_FALSE(Menu_Item_Enabled(Plot_Cmd::Next_View));
  Plot_Command(O, Plot_Cmd::Contour_2D);
  EXPECT_EQ(O.Plot.Plot_Kind, 1);
}

TEST_F(Plot_Test, GeometryRoutines) {
  begin();
  load_map(O, Two_Peaks, 4, 4, 4);
  KSX_Crystal_Metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, O.Map.cell_record);
  EXPECT_EQ(Frac_To_Cart(O, {0.00001, 0, 0}), (std::array<double, 3>{0, 0, 0}));
  const auto c = Frac_To_Cart(O, {0.2, 0.4, 0.6});
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[2], 3, 1e-12);
  const auto f = Cart_To_Frac(O, c);
  EXPECT_NEAR(f[1], 0.4, 1e-12);
  struct Case {
    std::array<double, 3> (*rot)(const std::array<double, 3>&, double);
    std::array<double, 3> in, out;
  };
  for (const Case& t : {Case{Rotate_About_Z, {1, 0, 0}, {0, -1, 0}}, Case{Rotate_About_X, {0, 1, 0}, {0, 0, -1}},
                        Case{Rotate_About_Y, {1, 0, 0}, {0, 0, 1}}}) {
    const auto r = t.rot(t.in, 90);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(r[k], t.out[k], 1e-12);
  }
  EXPECT_EQ(Depth_Colour(0, 0, 2), 95);
  EXPECT_EQ(Depth_Colour(2, 0, 2), 83);
  EXPECT_EQ(Depth_Colour(1, 0, 2), 89);
  EXPECT_EQ(Depth_Colour(-1, 0, 2), 95);
  EXPECT_EQ(Depth_Colour(4, 0, 2), 71);
  EXPECT_EQ(Depth_Colour(1, 1, 1), 95);  // a flat mesh
  // The section under the pointer: a grid point gives its value, halfway the mean.
  O.View.layer_z = 2;
  Build_Section(O);
  EXPECT_DOUBLE_EQ(Interpolate_Section(O, 0.25, 0.5), O.Current_Section.at(2, 3));
  EXPECT_NEAR(Interpolate_Section(O, 0.375, 0.5), (O.Current_Section.at(2, 3) + O.Current_Section.at(3, 3)) / 2, 1e-12);
  EXPECT_EQ(Export_Name("map.final.eps", "ps"), "map.ps");
  EXPECT_EQ(Export_Name("plot  ", "wmf"), "plot.wmf");
  EXPECT_EQ(Export_Name("/data/v1.2/plot", "asc"), "/data/v1.2/plot.asc");
}

TEST_F(Plot_Test, LayerAndViewCommandsWithTheirStatusLine) {
  begin();
  load_map(O, Two_Peaks, 10, 8, 6);
  Open_Plot_Window(O);
  EXPECT_EQ(O.Status_Parts[0], " Layer Z:   1/  7           Z:  0.0000");
  Plot_Command(O, Plot_Cmd::Layer_Down);
  EXPECT_EQ(O.View.layer_z, 1);
  for (int k = 0; k < 10; ++k) Plot_Command(O, Plot_Cmd::Layer_Up);
  EXPECT_EQ(O.View.layer_z, 7);
  Plot_Command(O, Plot_Cmd::Layer_Down);
  EXPECT_EQ(O.Status_Parts[0], " Layer Z:   6/  7           Z:  0.8333");
  Plot_Command(O, Plot_Cmd::Next_View);
  Plot_Command(O, Plot_Cmd::Next_View);
  EXPECT_EQ(O.View.view_dir, 3);
  Plot_Command(O, Plot_Cmd::Show_All);
  EXPECT_EQ(O.View.layer_y, 9);
  EXPECT_FALSE(O.Levels.legends);
  Plot_Command(O, Plot_Cmd::Next_View);
  EXPECT_EQ(O.View.view_dir, 1);
  // With legends the plot is narrower and a key of the levels is drawn.
  Plot_Command(O, Plot_Cmd::Legends);
  EXPECT_TRUE(O.Levels.legends);
  const std::string label = O.Levels.labels[0];
  ASSERT_EQ(label.size(), 15u);
  EXPECT_EQ(label.substr(10), "     ");
  bool keyed = false;
  const platform::Drawing& d = platform::Windows.at(0).drawing;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Text && p.text.find(label.substr(0, 10).substr(label.find_first_not_of(' '))) != std::string::npos) {
      keyed = true;
      // In the legend box at the right of the drawable.
      EXPECT_GE(p.points[0].x, d.x0 + 0.85 * (d.x1 - d.x0) - 1e-9);
      EXPECT_LE(p.points[0].x, d.x0 + 0.98 * (d.x1 - d.x0) + 1e-9);
    }
  EXPECT_TRUE(keyed);
  // Leaving the plot gives the main window back its menu and title.
  EXPECT_FALSE(Plot_Command(O, Plot_Cmd::Exit));
  Close_Plot_Window(O);
  EXPECT_EQ(platform::Windows.at(0).title, "Graphic Fourier Program");
  EXPECT_EQ(platform::Windows.at(0).menu, Main_Menu);
}

TEST_F(Plot_Test, LayerDialogWrapsItsIntervalIntoTheCellAndSumsTheLayers) {
  struct Case {
    const char* from;
    const char* to;
    int ranges;
    std::array<double, 2> r1, r2;
    const char* message;
  };
  const Case cases[] = {
      {"0.8", "1.3", 2, {0.8, 1}, {0, 0.3}, nullptr},   {"-0.2", "0.3", 2, {0, 0.3}, {0.8, 1}, nullptr},
      {"-0.4", "-0.1", 1, {0.6, 0.9}, {}, nullptr},    {"1.2", "1.5", 1, {0.2, 0.5}, {}, nullptr},
      {"0.2", "0.6", 1, {0.2, 0.6}, {}, nullptr},      {"-0.5", "1.6", 0, {}, {}, "Interval exceedes 2 units"},
      {"-0.5", "1.2", 0, {}, {}, "Upper conditions exceedes the unit"},
  };
  for (const Case& c : cases) {
    platform::Script script;
    script.dialog(108, {{1115, c.from}, {1173, c.to}}, 1);
    if (c.message) script.box();
    begin(script);
    load_map(O, Two_Peaks, 10, 8, 20);
    Open_Plot_Window(O);
    Plot_Command(O, Plot_Cmd::Add_Layers);
    EXPECT_TRUE(O.View.add_layers);
    if (c.message) {
      ASSERT_EQ(platform::Scripted.of("box").size(), 1u);
      EXPECT_EQ(platform::Scripted.of("box")[0].box.text, c.message);
      continue;
    }
    ASSERT_EQ(O.View.n_ranges, c.ranges) << c.from << " " << c.to;
    EXPECT_NEAR(O.View.range_from[0], c.r1[0], 1e-9);
    EXPECT_NEAR(O.View.range_to[0], c.r1[1], 1e-9);
    if (c.ranges == 2) {
      EXPECT_NEAR(O.View.range_from[1], c.r2[0], 1e-9);
      EXPECT_NEAR(O.View.range_to[1], c.r2[1], 1e-9);
    }
  }
  // Depth 0.0 to 0.1 with dz = 0.05 sums layers 1 and 2 (0 / 0.05 rounds to 0, taken as 1),
  // and the level limits are those of the sum.
  begin(platform::Script{}.dialog(108, {{1115, "0.0"}, {1173, "0.1"}}, 1));
  load_map(O, Two_Peaks, 10, 8, 20);
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Add_Layers);
  ASSERT_EQ(O.Current_Section.nh, 11);
  double hi = -1e300;
  for (int j = 1; j <= 9; ++j)
    for (int i = 1; i <= 11; ++i) {
      // The last point of each axis repeats the first (the map is periodic).
      const double x = ((i - 1) % 10) / 10.0, y = ((j - 1) % 8) / 8.0;
      const double sum = Two_Peaks(x, y, 0.0) + Two_Peaks(x, y, 0.05);
      EXPECT_NEAR(O.Current_Section.at(i, j), sum, 1e-12) << i << " " << j;
      hi = std::max(hi, sum);
    }
  const double lo = *std::min_element(O.Current_Section.values.begin(), O.Current_Section.values.end());
  EXPECT_NEAR(O.Levels.levels[19], lo + (hi - lo) * 20 / 21, 1e-12);
  EXPECT_EQ(O.Status_Parts[0], " Add Layers Z            0.0000 <-> 0.1000");
  // A layer step ends the sum.
  Plot_Command(O, Plot_Cmd::Layer_Up);
  EXPECT_FALSE(O.View.add_layers);
}

TEST_F(Plot_Test, PlaneThroughThreePointsCutsTheMapInItsOwnFrame) {
  // Points that need no plane, points on one line, then the plane y = z through the maximum.
  begin(platform::Script{}
            .dialog(101, {{1095, "0 0 0"}, {1096, "1 0 0"}, {1097, "0 1 0"}}, 1)
            .box()
            .dialog(101, {{1095, "0 0 0"}, {1096, "0.5 0.5 0.5"}, {1097, "1 1 1"}}, 1)
            .box()
            .dialog(101, {{1095, "0 0 0"}, {1096, "1 0 0"}, {1097, "0 1 1"}, {1059, "6"}}, 1));
  const Field ball{{10, 10, 10}, {{{0.5, 0.5, 0.5}, 1.0, 1.5}}};
  load_map(O, ball, 20, 20, 20);
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Plane);
  Plot_Command(O, Plot_Cmd::Plane);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.text, "For these points you don't need define a plane");
  EXPECT_EQ(boxes[1].box.text, "The points aren't defining a plane");
  EXPECT_FALSE(O.Plot.plane_mode);
  Plot_Command(O, Plot_Cmd::Plane);
  ASSERT_TRUE(O.Plot.plane_mode);
  // The normal turns into the w axis and the frame turns back exactly.
  const auto n = Rotate_Plane_Frame(O, O.Plane.normal);
  EXPECT_NEAR(n[0], 0, 1e-9);
  EXPECT_NEAR(n[1], 0, 1e-9);
  const auto back = Unrotate_Plane_Frame(O, Rotate_Plane_Frame(O, {1.5, -2.0, 0.7}));
  EXPECT_NEAR(back[0], 1.5, 1e-12);
  EXPECT_NEAR(back[2], 0.7, 1e-12);
  EXPECT_NEAR(O.Plane.u_max - O.Plane.u_min, 12, 1e-9);
  EXPECT_EQ(fixfmt_trim(O.Plane.texts[2]), "0.0000         1.0000         1.0000");
  EXPECT_EQ(O.Plane.texts[2].size(), 40u);
  // Every point of the 50 x 50 grid lies on y = z, and its value is the map interpolated there.
  ASSERT_EQ(O.Current_Section.nh, 50);
  double top = 0;
  for (int j = 1; j <= 50; ++j)
    for (int k = 1; k <= 50; ++k) {
      const double u = O.Plane.u_min + (j - 1) * 12.0 / 49, v = O.Plane.v_min + (k - 1) * 12.0 / 49;
      const auto c = Unrotate_Plane_Frame(O, {u, v, O.Plane.w0});
      EXPECT_NEAR(c[1], c[2], 1e-9);
      std::array<double, 3> f{};
      int lo[3];
      double w[3];
      for (int a = 0; a < 3; ++a) {
        const double t = (c[static_cast<std::size_t>(a)] / 10 + 10 - std::floor(c[static_cast<std::size_t>(a)] / 10 + 10)) * 20;
        lo[a] = static_cast<int>(std::floor(t)) % 20;
        w[a] = t - std::floor(t);
        f[static_cast<std::size_t>(a)] = t;
      }
      double expected = 0;
      for (int q = 0; q < 8; ++q)
        expected += ((q & 1) ? w[0] : 1 - w[0]) * ((q & 2) ? w[1] : 1 - w[1]) * ((q & 4) ? w[2] : 1 - w[2]) *
                    O.Map.cell_at((lo[0] + (q & 1)) % 20 + 1, (lo[1] + ((q >> 1) & 1)) % 20 + 1, (lo[2] + ((q >> 2) & 1)) % 20 + 1);
      EXPECT_NEAR(O.Current_Section.at(j, k), expected, 2e-4);
      top = std::max(top, O.Current_Section.at(j, k));
    }
  EXPECT_GT(top, 0.95);  // the plane passes through the maximum
  // The status line's equation holds for the three points.
  EXPECT_EQ(O.Status_Parts[0].rfind("Plane ", 0), 0u);
  std::istringstream eq(O.Status_Parts[0].substr(6));
  std::string tok;
  std::vector<double> coef;
  double sign = 1;
  while (eq >> tok) {
    if (tok == "+") sign = 1;
    else if (tok == "X" || tok == "Y" || tok == "Z" || tok == "=" || tok == "0") continue;
    else coef.push_back(sign * std::stod(tok)), sign = 1;
  }
  ASSERT_EQ(coef.size(), 4u);
  for (const auto& p : {std::array<double, 3>{0, 0, 0}, {10, 0, 0}, {0, 10, 10}})
    EXPECT_NEAR(coef[0] * p[0] + coef[1] * p[1] + coef[2] * p[2] + coef[3], 0, 1e-2);
  // A layer step moves the plane by 0.1 Angstrom; a new view direction leaves the plane.
  const double w0 = O.Plane.w0;
  Plot_Command(O, Plot_Cmd::Layer_Up);
  EXPECT_NEAR(O.Plane.w0, w0 + 0.1, 1e-12);
  Plot_Command(O, Plot_Cmd::Next_View);
  EXPECT_FALSE(O.Plot.plane_mode);
}

// A Minimum above the Maximum is refused with its reason and the dialog stays open; the limits
// mended, OK takes them.
// Limits the wrong way round are taken as given: the levels lie between them all the same.
TEST_F(Plot_Test, LevelLimitsTheWrongWayRoundAreTakenAndGiveLevelsBetweenThem) {
  begin(platform::Script{}.menu(Plot_Cmd::Levels).change(114, 1089, "5").change(114, 1090, "1").push(114, 1));
  load_map(O, Two_Peaks, 20, 16, 12);
  O.View.layer_z = 7;
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_TRUE(O.Levels.user_limits);
  EXPECT_FALSE(O.Levels.use_sigma);
  EXPECT_DOUBLE_EQ(O.Levels.density_min, 5.0);
  EXPECT_DOUBLE_EQ(O.Levels.density_max, 1.0);
  const int n = O.Levels.n_levels;
  for (int i = 1; i <= n; ++i) EXPECT_DOUBLE_EQ(O.Levels.levels[static_cast<std::size_t>(i - 1)], 5.0 - 4.0 * i / (n + 1)) << i;
}

// On a map whose sigma is 0 the sigma pair is shown and taken in density units: no field shows
// an infinity or NaN, and the limits typed are kept.
TEST_F(Plot_Test, SigmaLimitsOfAFlatMapAreInDensityUnits) {
  begin(platform::Script{}.menu(Plot_Cmd::Levels).change(114, 1180, "1").change(114, 1089, "-2").change(114, 1090, "4")
            .push(114, 1));
  load_map(O, Two_Peaks, 20, 16, 12);
  O.Map.rho_sigma = 0.0;
  O.View.layer_z = 7;
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_TRUE(O.Levels.use_sigma);
  EXPECT_DOUBLE_EQ(O.Levels.sigma_min, -2.0);
  EXPECT_DOUBLE_EQ(O.Levels.sigma_max, 4.0);
}

TEST_F(Plot_Test, LevelDialogsStoreLimitsColourSetsAndLineStyles) {
  begin(platform::Script{}
            // Sigma values -2..4 with 6 levels.
            .menu(Plot_Cmd::Levels)
            .change(114, 1180, "1")
            .change(114, 1088, "6")
            .change(114, 1089, "-2")
            .change(114, 1090, "4")
            .push(114, 1)
            // Reopened: the fields show -2 and 4 again, and OK keeps the limits.
            .menu(Plot_Cmd::Levels)
            .push(114, 1)
            // Set #2 chosen, then Cancel: the colours stay, the count comes back.
            .menu(Plot_Cmd::Levels)
            .change(114, 1088, "9")
            .push(114, 1243)
            .change(112, 1221, "1")
            .push(112, 1)
            .push(114, 2)
            // Level 3 in dashes of width 2 (OK), level 5 in dots (Finish).
            .menu(Plot_Cmd::Levels)
            .push(114, 1244)
            .change(117, 1246, "3")
            .change(117, 1245, "2")
            .change(117, 1249, "1")
            .push(117, 1)
            .change(117, 1246, "5")
            .change(117, 1248, "1")
            .push(117, 1254)
            .push(114, 1));
  load_map(O, Two_Peaks, 20, 16, 12);
  O.Map.rho_sigma = 0.5;
  O.View.layer_z = 7;
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_TRUE(O.Levels.user_limits && O.Levels.use_sigma);
  EXPECT_EQ(O.Levels.n_levels, 6);
  EXPECT_DOUBLE_EQ(O.Levels.sigma_min, -1.0);
  EXPECT_DOUBLE_EQ(O.Levels.sigma_max, 2.0);
  EXPECT_NEAR(O.Levels.levels[0], -1.0 + 3.0 / 7, 1e-12);
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_DOUBLE_EQ(O.Levels.sigma_min, -1.0);
  EXPECT_DOUBLE_EQ(O.Levels.sigma_max, 2.0);
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_EQ(O.Levels.n_levels, 6);
  EXPECT_EQ(O.Colours.colour_set, 2);
  EXPECT_EQ(O.Colours.palette[197], Rgb_Integer(Level_Colour_Set(2)[0]));
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_EQ(O.Colours.level_style[2].line_type, 3);
  EXPECT_EQ(O.Colours.level_style[2].line_width, 2);
  EXPECT_EQ(O.Colours.level_style[4].line_type, 2);
  EXPECT_EQ(O.Colours.level_style[3].line_type, 0);
  EXPECT_TRUE(O.Shell.settings_changed);
  // The contour lines of level 3 are drawn dashed.
  int dashed = 0;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Line && p.colour == O.Colours.palette[199]) {
      EXPECT_EQ(p.line_style, platform::Line_Dashed);
      ++dashed;
    }
  EXPECT_GT(dashed, 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST_F(Plot_Test, ContourSurfaceIsGraduatedAlongItsCubeWithTitlesAndDensity) {
  begin();
  load_map(O, Two_Peaks, 40, 32, 12);
  O.View.layer_z = 7;
  O.Plot.Plot_Kind = 3;
  Open_Plot_Window(O);
  std::vector<std::string> texts;
  std::vector<int> colours;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Text) texts.push_back(p.text), colours.push_back(p.colour);
  // Eleven graduations from the top of each range down (x/a and y/b both 0..1 here), then the
  // vertical axis's numbers, the titles of the swapped axes and "Density".
  const std::vector<std::string> tenths = {"1", "0.9", "0.8", "0.7", "0.6", "0.5", "0.4", "0.3", "0.2", "0.1", "0"};
  ASSERT_GE(texts.size(), 2 * tenths.size() + 3);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 11), tenths);
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 11, texts.begin() + 22), tenths);
  const std::vector<std::string> titles(texts.end() - 3, texts.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"y/b", "x/a", "Density"}));
  // The vertical axis's numbers in palette colour 60 (the layer's grey 60 where the program
  // defines none), between the floor scales and the titles.
  ASSERT_GT(texts.size(), 25u);
  for (std::size_t k = 22; k + 3 < texts.size(); ++k) EXPECT_EQ(colours[k], platform::rgb(60, 60, 60)) << texts[k];
  EXPECT_EQ(colours.back(), O.Colours.palette[120]);
}

// The axis-text sizes are set after the scales: the numbers of the scales keep the backend's
// default size (0), the titles take the sizes.
TEST_F(Plot_Test, AxisTitlesOfTheSectionAndOfTheSurfaceTakeTheirOwnSizes) {
  begin();
  load_map(O, Two_Peaks, 40, 32, 12);
  O.View.layer_z = 7;
  Open_Plot_Window(O);
  // The heights asked: factor x the layer's axis-text height of the graphics area (the frame of
  // the section; the surface is drawn over the same area), as fractions of the window's height.
  const platform::Drawing& d = platform::Windows.at(0).drawing;
  const Frame fr = find_frame(d.primitives);
  const double area = (fr.y1 - fr.y0) / std::abs(d.y1 - d.y0);
  ASSERT_GT(area, 0.1);
  auto height = [&](double factor) { return factor * pull_kit::Axis_Text_Height * area; };
  // Section: "x/a" at 0.65 and "y/b" at 0.45; the numbers round the frame at the default size.
  int numbers = 0, titles = 0;
  for (const auto& p : d.primitives) {
    if (p.kind != platform::Primitive_Kind::Text) continue;
    const double x = p.points[0].x, y = p.points[0].y;
    if (p.text == "x/a") {
      EXPECT_NEAR(p.char_height, height(0.65), 1e-9);
      ++titles;
    } else if (p.text == "y/b") {
      EXPECT_NEAR(p.char_height, height(0.45), 1e-9);
      // The y title reads upwards, centred along the left edge of the frame.
      EXPECT_EQ(p.angle, 90.0);
      EXPECT_LT(x, fr.x0);
      EXPECT_NEAR(y, 0.5 * (fr.y0 + fr.y1), 1e-9);
      ++titles;
    } else if (y < fr.y0 || x < fr.x0) {
      EXPECT_EQ(p.char_height, 0.0) << p.text;
      ++numbers;
    }
  }
  EXPECT_EQ(titles, 2);
  EXPECT_GE(numbers, 8);
  // Surface: the floor titles at 0.3 and "Density" at 0.7; the numbers at the default size.
  Set_Plot_Kind(O, 3);
  std::vector<const platform::Primitive*> texts;
  for (const auto& p : d.primitives)
    if (p.kind == platform::Primitive_Kind::Text) texts.push_back(&p);
  ASSERT_GT(texts.size(), 25u);
  ASSERT_EQ(texts.back()->text, "Density");
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string& t = texts[k]->text;
    const double want = t == "Density" ? height(0.7) : (t == "x/a" || t == "y/b") ? height(0.3) : 0.0;
    EXPECT_NEAR(texts[k]->char_height, want, 1e-9) << k << " " << t;
  }
}

TEST_F(Plot_Test, SwatchClicksEditTheUserColourSet) {
  const int first = 10 + 256 * 20 + 65536 * 30, second = 200 + 256 * 100 + 65536 * 50;
  begin(platform::Script{}
            // A click while Set #1 stands asks nothing; with "Use Set User" it asks the colour;
            // a cancelled choice keeps the swatch.
            .menu(Plot_Cmd::Levels)
            .push(114, 1243)
            .click_picture(112, 1225)
            .change(112, 1242, "1")
            .click_picture(112, 1225)
            .colour(first)
            .click_picture(112, 1230)
            .cancel_colour()
            .push(112, 1)
            .push(114, 1)
            // The user set already chosen: an edited swatch is saved all the same.
            .menu(Plot_Cmd::Levels)
            .push(114, 1243)
            .click_picture(112, 1222)
            .colour(second)
            .push(112, 1)
            .push(114, 1));
  load_map(O, Two_Peaks, 20, 16, 12);
  O.View.layer_z = 7;
  const Rgb kept = O.Colours.user_colours[8];
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_EQ(O.Colours.colour_set, 3);
  EXPECT_TRUE(O.Levels.user_set_defined);
  EXPECT_EQ(Rgb_Integer(O.Colours.user_colours[3]), first);
  EXPECT_EQ(Rgb_Integer(O.Colours.user_colours[8]), Rgb_Integer(kept));
  EXPECT_EQ(O.Colours.palette[200], first);  // level 4 uses entry 196 + 4
  // The swatch was painted in its new colour.
  bool painted = false;
  for (const auto& r : platform::Scripted.of("field-draw"))
    if (r.detail.rfind("112/1225", 0) == 0) painted = true;
  EXPECT_TRUE(painted);
  O.Shell.settings_changed = false;
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_EQ(Rgb_Integer(O.Colours.user_colours[0]), second);
  EXPECT_EQ(O.Colours.palette[197], second);
  EXPECT_TRUE(O.Shell.settings_changed);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST_F(Plot_Test, ObliqueSectionOfAHexagonalCellIsSampledOnItsCartesianGrid) {
  begin();
  // A periodic field in a hexagonal cell: cosine waves along a and b.
  O.Map = Fourier_Map{};
  KSX_Crystal_Metrics::set_crystal_cell({8, 8, 6}, {90, 90, 120}, O.Map.cell_record);
  O.Map.cell = {8, 8, 6, 90, 90, 120};
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1", O.Map.group_record);
  const int n = 12;
  Allocate_Map_Arrays(O, n, n, 6);
  auto field = [](double x, double y, double z) { return std::cos(2 * Pi * x) + 0.5 * std::cos(2 * Pi * (x + y)) + 0.2 * z; };
  for (int k = 1; k <= 6; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) O.Map.cell_at(i, j, k) = field(double(i - 1) / n, double(j - 1) / n, double(k - 1) / 6);
  O.Map.x_max = O.Map.y_max = O.Map.z_max = 1;
  O.Map.dx = O.Map.dy = 1.0 / n, O.Map.dz = 1.0 / 6;
  Resample_Map_To_Limits(O);
  EXPECT_EQ(O.Map.oblique, (std::array<bool, 3>{true, false, false}));
  O.View.layer_z = 3;
  Open_Plot_Window(O);
  ASSERT_EQ(O.Current_Section.nh, 2 * n + 1);
  ASSERT_EQ(O.Current_Section.nv, 2 * n + 1);
  const Section_Geometry g = Current_Geometry(O);
  ASSERT_TRUE(g.oblique);
  const auto& m = O.Map.cell_record.Orth_Cr_cel;
  const double z_cart = O.Map.cell_record.Cr_Orth_cel[2][2] * (2.0 / 6);
  for (int i = 1; i <= 2 * n + 1; ++i)
    for (int j = 1; j <= 2 * n + 1; ++j) {
      const double X = g.umin + (i - 1) * g.du, Y = g.wmin + (j - 1) * g.dw;
      double f[2];
      for (int a = 0; a < 2; ++a) f[a] = m[a][0] * X + m[a][1] * Y + m[a][2] * z_cart;
      // Periodic bilinear value in grid plane 3 of the cell map.
      int lo[2];
      double w[2];
      for (int a = 0; a < 2; ++a) {
        double t = (f[a] - std::floor(f[a])) * n;
        if (t > n - 1e-9) t = 0;
        lo[a] = static_cast<int>(std::floor(t + 1e-9));
        w[a] = std::max(0.0, t - lo[a]);
      }
      auto at = [&](int p, int q) { return O.Map.cell_at(p % n + 1, q % n + 1, 3); };
      const double expected = (1 - w[0]) * (1 - w[1]) * at(lo[0], lo[1]) + w[0] * (1 - w[1]) * at(lo[0] + 1, lo[1]) +
                              (1 - w[0]) * w[1] * at(lo[0], lo[1] + 1) + w[0] * w[1] * at(lo[0] + 1, lo[1] + 1);
      EXPECT_NEAR(O.Current_Section.at(i, j), expected, 2e-3) << i << " " << j;
    }
  // The parts of the box outside the parallelogram are painted over in the background colour.
  int masks = 0;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Polygon && p.filled && p.points.size() == 3 && p.colour == O.Colours.palette[0]) ++masks;
  EXPECT_EQ(masks, 2);
  // The end values of the vertical edge alone are right-aligned, ending left of the frame.
  std::vector<std::string> right;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Text && p.justify == 2) right.push_back(p.text);
  EXPECT_EQ(right, (std::vector<std::string>{fixfmt::F(g.vmin, 4, 1), fixfmt::F(g.vmax, 4, 1)}));
  // The y title reads upwards beside the frame, as on a rectangular section.
  std::vector<std::string> upwards;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Text && p.angle == 90.0) upwards.push_back(p.text);
  EXPECT_EQ(upwards.size(), 1u);
  // The atoms of the overlay are drawn at their Cartesian places in the oblique plot: three
  // atoms of the layer, at Cartesian X = 6.93 x, Y = 8 y - 4 x (Y 0, 5 and 1; in fractions of b
  // they would stand at 0.25, 0.75 and 0.5).
  KSX_Atoms::Init_Atom_List(3, O.Map.atom_list);
  O.Map.atom_list.N_Atoms = 3;
  const std::array<std::array<double, 2>, 3> xy = {{{0.5, 0.25}, {0.25, 0.75}, {0.75, 0.5}}};
  for (std::size_t k = 0; k < 3; ++k) {
    O.Map.atom_list.Atom[k].Label = "A" + std::to_string(k);
    O.Map.atom_list.Atom[k].X = {xy[k][0], xy[k][1], 2.0 / 6};
  }
  O.Plot.overlay = true;
  Draw_Map_Contours(O);
  std::map<std::string, platform::Point> at;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Text && p.text.size() == 2 && p.text[0] == 'A') at[p.text] = p.points[0];
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR((at["A0"].x - at["A1"].x) / (at["A2"].x - at["A1"].x), 0.5, 1e-6);
  EXPECT_NEAR((at["A0"].y - at["A1"].y) / (at["A2"].y - at["A1"].y), 1.25, 1e-6);
  O.Plot.overlay = false;
  // gamma within 1e-4 of 90 degrees stays rectangular.
  O.Map.cell[5] = 90.00005;
  Resample_Map_To_Limits(O);
  Draw_Map_Contours(O);
  EXPECT_EQ(O.Current_Section.nh, n + 1);
}

// A ball of density at the cell's centre (sigma 1, mean 0) and two atoms, the job named code,
// the iso-surface level 0.5.
void ball_with_two_atoms(Ombrel_Job& O, const std::string& code) {
  load_map(O, Field{{10, 10, 10}, {{{0.5, 0.5, 0.5}, 1.0, 1.5}}}, 20, 20, 20);
  O.Map.rho_mean = 0, O.Map.rho_sigma = 1;
  KSX_Atoms::Init_Atom_List(2, O.Map.atom_list);
  O.Map.atom_list.N_Atoms = 2;
  O.Map.atom_list.Atom[0].X = {0.5, 0.5, 0.5};
  O.Map.atom_list.Atom[1].X = {0.6, 0.5, 0.7};
  O.Job.code = code;
  O.Iso.iso_level = 0.5;
}

TEST_F(Plot_Test, IsoSurfaceIsDrawnAgainOnAMoveWithNoButtonAndTurnsOnlyWithOne) {
  begin();
  ball_with_two_atoms(O, "none");
  Open_Plot_Window(O);
  Show_Isosurface(O);
  ASSERT_FALSE(O.Iso.Iso_Mesh.empty());
  const auto mesh = O.Iso.Iso_Mesh;
  platform::Scripted.records.clear();
  Mouse_Button_Up(O);
  Track_Map_Pointer(O, 0.3, 0.2);
  EXPECT_EQ(O.Iso.Iso_Mesh, mesh);
  int draws = 0;
  for (const auto& r : platform::Scripted.records) draws += r.kind == "draw" && r.detail.rfind("0 ", 0) == 0;
  EXPECT_EQ(draws, 1);
  Close_Plot_Window(O);
}

TEST_F(Plot_Test, IsoLimitsKeepTheCompanionAtomsInTheFrameOfTheMesh) {
  // Two boxes in turn: after each, an atom's centred position plus the centre is its own
  // Cartesian position, as for the mesh's vertices.
  begin(platform::Script{}
            .dialog(121, {{1261, "0.5"}, {1262, "0.5"}, {1263, "0.5"}, {1260, "3"}}, 1)
            .dialog(121, {{1261, "0.4"}, {1262, "0.5"}, {1263, "0.6"}, {1260, "3"}}, 1));
  ball_with_two_atoms(O, "box");
  std::ofstream("box.enl") << "! two atoms\n1 1 1 2\n2 1 0\n";
  Open_Plot_Window(O);
  Show_Isosurface(O);
  ASSERT_TRUE(O.Companion.present);
  for (int command = 1; command <= 2; ++command) {
    Plot_Command(O, Plot_Cmd::Limits);
    for (std::size_t e = 0; e < 2; ++e) {
      const auto c = Frac_To_Cart(O, O.Companion.frac_pos[e]);
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(O.Companion.cart_pos[e][k] + O.Iso.iso_centre[k], c[k], 1e-9) << "command " << command << ", atom " << e;
    }
  }
  EXPECT_NEAR(O.Iso.iso_centre[0], 4.0, 1e-9);
  fs::remove("box.enl");
  Close_Plot_Window(O);
}

TEST_F(Plot_Test, CompanionStructureIsCentredAndDrawnWithTheSurfaceAndTurnsWithIt) {
  begin(platform::Script{}
            .dialog(120, {{1256, "0.5"}}, 1)
            .dialog(120, {{1256, "0.5"}}, 1)
            .event(platform::Event{platform::Event_Mouse_Down, 1, 0, 0.0, 0.0})
            .event(platform::Event{platform::Event_Mouse_Move, 0, 0, 0.3, 0.0})
            .event(platform::Event{platform::Event_Mouse_Up, 1, 0, 0.3, 0.0})
            .menu(Plot_Cmd::Exit));
  ball_with_two_atoms(O, "ball");
  // One line only: nothing is read.
  std::ofstream("ball.enl") << "1 1 0\n";
  Open_Plot_Window(O);
  Show_Isosurface(O);
  EXPECT_FALSE(O.Companion.present);
  Set_Plot_Kind(O, 1);
  // A comment and three entries: atom 1 bonded to entries 2 and 3, atom 2 to entry 1.
  std::ofstream("ball.enl") << "! the companion of the ball\n1 1 2 2 3\n 2 1 1 1\n1 1 0\n";
  Show_Isosurface(O);
  ASSERT_TRUE(O.Companion.present);
  ASSERT_EQ(O.Companion.count, 3);
  // Centred on the mean of the Cartesian positions: (5, 5, 5), (6, 5, 7), (5, 5, 5).
  EXPECT_NEAR(O.Iso.iso_centre[0], 16.0 / 3, 1e-9);
  EXPECT_NEAR(O.Iso.iso_centre[2], 17.0 / 3, 1e-9);
  EXPECT_NEAR(O.Companion.cart_pos[1][0], 6 - 16.0 / 3, 1e-9);
  // Extents: the x range of the atoms widened by 20 % on each side.
  EXPECT_NEAR(O.Iso.umin, -1.0 / 3 - 0.2, 1e-9);
  EXPECT_NEAR(O.Iso.umax, 2.0 / 3 + 0.2, 1e-9);
  // The mesh keeps the structure's centre: its vertices still lie on the sphere about (5, 5, 5).
  const double r = 1.5 * std::sqrt(2 * std::log(2.0));
  ASSERT_GT(O.Iso.Iso_Mesh.size(), 100u);
  for (const auto& v : O.Iso.Iso_Mesh)
    EXPECT_NEAR(std::hypot(v[0] + O.Iso.iso_centre[0] - 5, v[1] + O.Iso.iso_centre[1] - 5, v[2] + O.Iso.iso_centre[2] - 5), r, 0.5);
  // Bonds go from each atom to its partners that are not lower: 1-2 and 1-3 (same height), not 2-1.
  int bonds = 0;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Line && p.colour == O.Colours.palette[120]) ++bonds;
  EXPECT_GE(bonds, 2);
  // The same level again rebuilds nothing; a new level rebuilds the mesh.
  const std::size_t vertices = O.Iso.Iso_Mesh.size();
  O.Iso.Iso_Mesh.pop_back();
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_EQ(O.Iso.Iso_Mesh.size(), vertices - 1);
  O.Iso.iso_level = 0.4;
  Plot_Command(O, Plot_Cmd::Levels);
  EXPECT_EQ(O.Iso.iso_level, 0.5);
  EXPECT_EQ(O.Iso.Iso_Mesh.size(), vertices);
  // A drag with the left button turns the atoms and the mesh together about y.
  const auto atom = O.Companion.cart_pos[1];
  const auto vertex = O.Iso.Iso_Mesh[0];
  const double apart = std::hypot(atom[0] - vertex[0], atom[1] - vertex[1], atom[2] - vertex[2]);
  Plot_Map_Window(O);
  const auto atom2 = O.Companion.cart_pos[1];
  const auto vertex2 = O.Iso.Iso_Mesh[0];
  EXPECT_GT(std::fabs(atom2[0] - atom[0]), 0.01);
  EXPECT_NEAR(atom2[1], atom[1], 1e-12);
  EXPECT_NEAR(std::hypot(atom2[0], atom2[2]), std::hypot(atom[0], atom[2]), 1e-9);
  EXPECT_NEAR(std::hypot(atom2[0] - vertex2[0], atom2[1] - vertex2[1], atom2[2] - vertex2[2]), apart, 1e-9);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A companion of one atom gives the 3-D drawing extents of no width: a drag still turns the
// scene by finite angles, and every vertex and the atom keep finite coordinates.
// A companion line of two numbers is an atom and its operator with no partners: it is an
// entry, so the entries after it keep their numbers and the bonds their partners.
TEST_F(Plot_Test, CompanionLineWithoutAPartnerCountIsAnEntry) {
  begin();
  ball_with_two_atoms(O, "short");
  std::ofstream("short.enl") << "! three entries\n2 1\n1 1 1 3\n2 1 0\n";
  Open_Plot_Window(O);
  Show_Isosurface(O);
  ASSERT_TRUE(O.Companion.present);
  ASSERT_EQ(O.Companion.count, 3);
  EXPECT_EQ(O.Companion.entries[0].atom, 2);
  EXPECT_EQ(O.Companion.entries[0].n_partners, 0);
  EXPECT_EQ(O.Companion.entries[1].atom, 1);
  ASSERT_EQ(O.Companion.entries[1].n_partners, 1);
  EXPECT_EQ(O.Companion.entries[1].partners[0], 3);
  EXPECT_EQ(O.Companion.entries[2].atom, 2);
  fs::remove("short.enl");
  Close_Plot_Window(O);
}

TEST_F(Plot_Test, DragOverExtentsOfNoWidthKeepsTheSceneFinite) {
  begin(platform::Script{}
            .event(platform::Event{platform::Event_Mouse_Down, 1, 0, 0.0, 0.0})
            .event(platform::Event{platform::Event_Mouse_Move, 0, 0, 0.3, 0.2})
            .event(platform::Event{platform::Event_Mouse_Up, 1, 0, 0.3, 0.2})
            .menu(Plot_Cmd::Exit));
  ball_with_two_atoms(O, "one");
  std::ofstream("one.enl") << "! one atom\n1 1 0\n";
  Open_Plot_Window(O);
  Show_Isosurface(O);
  ASSERT_TRUE(O.Companion.present);
  ASSERT_EQ(O.Iso.umax - O.Iso.umin, 0.0);
  ASSERT_EQ(O.Iso.wmax - O.Iso.wmin, 0.0);
  ASSERT_FALSE(O.Iso.Iso_Mesh.empty());
  Plot_Map_Window(O);
  for (const auto& v : O.Iso.Iso_Mesh)
    ASSERT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]));
  for (double c : O.Companion.cart_pos[0]) EXPECT_TRUE(std::isfinite(c));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  fs::remove("one.enl");
}

TEST_F(Plot_Test, WindowEventsColoursDragsPointerPrintAndMetafile) {
  begin(platform::Script{}
            .colour(platform::rgb(0, 0, 128))  // background
            .menu(Plot_Cmd::Pointer)
            .event(platform::Event{platform::Event_Mouse_Move, 0, 0, 0.3, 0.375})
            .menu(Plot_Cmd::Pointer)
            .menu(Plot_Cmd::Contour_3D)
            .event(platform::Event{platform::Event_Mouse_Down, 1, 0, 0.5, 0.5})
            .event(platform::Event{platform::Event_Mouse_Move, 0, 0, 0.5, 0.2})  // straight down
            .event(platform::Event{platform::Event_Mouse_Move, 0, 0, 0.5, 0.9})  // straight up
            .event(platform::Event{platform::Event_Mouse_Up, 1, 0, 0.5, 0.9})
            .menu(Plot_Cmd::Contour_2D)
            .menu(Plot_Cmd::Print)
            .menu(Plot_Cmd::Metafile)
            .file((home / "view").string())
            .tool(Plot_Cmd::Exit));
  load_map(O, Two_Peaks, 40, 32, 12);
  O.View.layer_z = 7;
  Open_Plot_Window(O);
  Plot_Command(O, Plot_Cmd::Background);
  EXPECT_EQ(O.Plot.background_colour, platform::rgb(0, 0, 128));
  EXPECT_TRUE(O.Shell.settings_changed);
  Plot_Map_Window(O);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  // The pointer read-out at the higher maximum: its coordinates and the density there.
  bool read_out = false;
  for (const auto& r : platform::Scripted.of("status-part"))
    if (r.detail.rfind("0 1 ", 0) == 0 && r.detail.find("X:  0.300   Y:  0.375   Z:  0.500   Density:    1.000") != std::string::npos) read_out = true;
  EXPECT_TRUE(read_out);
  // The cross-hair cursor while the pointer is on, the arrow after it and after the window.
  std::vector<std::string> cursors;
  for (const auto& r : platform::Scripted.of("cursor")) cursors.push_back(r.detail);
  EXPECT_EQ(cursors, (std::vector<std::string>{"3", "0", "0"}));
  // Kind 3: vertical drags still turn the azimuth by one degree per move (-90 - 2 = -92, as
  // the remainder keeps its sign), the elevation moves by 0.75 within 0..45.
  EXPECT_DOUBLE_EQ(O.Plot.azimuth, -92);
  EXPECT_DOUBLE_EQ(O.Plot.elevation, 22.5);
  EXPECT_FALSE(platform::Scripted.of("print").empty());
  ASSERT_TRUE(fs::exists(home / "view.wmf"));
  std::ifstream wmf(home / "view.wmf", std::ios::binary);
  unsigned char key[4] = {};
  wmf.read(reinterpret_cast<char*>(key), 4);
  EXPECT_EQ(key[0], 0xD7);
  EXPECT_EQ(key[3], 0x9A);
  // Leaving the plot gives the main window back its title; a new opening is black on white.
  EXPECT_EQ(platform::Windows.at(0).title, "Graphic Fourier Program");
  Open_Plot_Window(O);
  EXPECT_EQ(O.Plot.background_colour, 0);
  EXPECT_EQ(O.Colours.palette[0], 0);
  // Iso-surface box: 3 Angstrom around (0.5, 0.5, 0.5) of a 10 Angstrom edge is 0.35..0.65.
  begin(platform::Script{}.dialog(121, {{1261, "0.5"}, {1262, "0.5"}, {1263, "0.5"}, {1260, "3"}}, 1));
  const Field ball{{10, 10, 10}, {{{0.5, 0.5, 0.5}, 1.0, 1.5}}};
  load_map(O, ball, 20, 20, 20);
  O.Map.rho_mean = 0, O.Map.rho_sigma = 1;
  O.Iso.iso_level = 0.5;
  Open_Plot_Window(O);
  Show_Isosurface(O);
  Plot_Command(O, Plot_Cmd::Limits);
  EXPECT_NEAR(O.Iso.iso_box[0], 0.35, 1e-12);
  EXPECT_NEAR(O.Iso.iso_box[1], 0.65, 1e-12);
  EXPECT_TRUE(O.Iso.iso_box_set);
  EXPECT_FALSE(O.Iso.Iso_Mesh.empty());
}

TEST_F(Plot_Test, AtomOverlayLimitsAndReset) {
  begin(platform::Script{}.box(platform::Answer_No).dialog(110, {{1071, "0.2"}, {1074, "0.5"}}, 1));
  load_map(O, Two_Peaks, 10, 8, 6);
  KSX_Atoms::Init_Atom_List(2, O.Map.atom_list);
  O.Map.atom_list.N_Atoms = 2;
  O.Map.atom_list.Atom[0].Label = "Fe1";
  O.Map.atom_list.Atom[0].X = {0, 0.5, 0};
  O.Map.atom_list.Atom[1].Label = "pk3";
  O.Map.atom_list.Atom[1].X = {0.5, 0.5, 0};
  Open_Plot_Window(O);
  // Answered No: the atom at x = 0 is drawn at x = 0 and at x = 1, the peak not at all.
  Plot_Command(O, Plot_Cmd::Atoms);
  ASSERT_TRUE(O.Plot.overlay);
  EXPECT_FALSE(O.Plot.overlay_peaks);
  const Frame fr = find_frame(window_primitives());
  std::vector<double> xs;
  for (const auto& p : window_primitives()) {
    EXPECT_NE(p.text, "pk3");
    if (p.kind == platform::Primitive_Kind::Text && p.text == "Fe1") xs.push_back(fr.data(p.points[0])[0]);
  }
  ASSERT_EQ(xs.size(), 2u);
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], 0, 1e-9);
  EXPECT_NEAR(xs[1], 1, 1e-9);
  // New limits 0.2..0.5 on x: the limits map is interpolated there; Reset brings back the cell.
  Plot_Command(O, Plot_Cmd::Limits);
  EXPECT_NEAR(O.Map.dx, 0.03, 1e-12);
  EXPECT_NEAR(O.Map.limits_at(2, 1, 1), 0.7 * O.Map.cell_at(3, 1, 1) + 0.3 * O.Map.cell_at(4, 1, 1), 1e-9);
  Plot_Command(O, Plot_Cmd::Reset);
  EXPECT_EQ(O.Map.x_min, 0);
  EXPECT_EQ(O.Map.x_max, 1);
  EXPECT_NEAR(O.Map.limits_at(2, 1, 1), O.Map.cell_at(2, 1, 1), 1e-12);
  EXPECT_FALSE(O.Plot.overlay);
}

}  // namespace

TEST_F(Plot_Test, MainMenuMakesWayForThePlotWhoseLoopIgnoresCommandsOutsideItsTable) {
  begin(platform::Script{}
            .menu(Cmd::About)
            .tool(Plot_Cmd::Layer_Up)
            .menu(Cmd::New)
            .menu(Cmd::Open)
            .menu(Cmd::Exit)
            .menu(Cmd::Quit)
            .tool(Plot_Cmd::Layer_Up)
            .tool(Plot_Cmd::Exit));
  load_map(O, Two_Peaks, 40, 32, 12);
  Set_Menu_Item(Cmd::Edit, true);
  Set_Menu_Item(Cmd::Fourier_Program, false);
  O.View.layer_z = 3;
  Open_Plot_Window(O);
  // While the map is shown the main menu and its toolbar are gone: the plot's toolbars stand
  // in positions 1 and 2.
  EXPECT_EQ(platform::Windows.at(0).menu, 0);
  EXPECT_EQ(platform::Window_Toolbars.at(0).at(1).id, Plot_Toolbar_1);
  EXPECT_EQ(platform::Window_Toolbars.at(0).at(2).id, Plot_Toolbar_2);
  Close_Plot_Window(O);
  Plot_Map_Window(O);
  // About, New, Open, Exit and Quit did nothing in the plot: no dialog, no question, both layer
  // steps taken, and the plot's own Exit left it.
  EXPECT_TRUE(platform::Scripted.of("dialog").empty());
  EXPECT_TRUE(ombrel_test::boxes().empty());
  EXPECT_EQ(O.View.layer_z, 5);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  // The main window's menu, toolbar and the saved states come back.
  EXPECT_EQ(platform::Windows.at(0).menu, Main_Menu);
  EXPECT_EQ(platform::Window_Toolbars.at(0).at(1).id, Main_Toolbar);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Edit));
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Fourier_Program));
}

TEST_F(Plot_Test, ClosingTheMainWindowLeavesThePlotAndTheProgramGoesOn) {
  // Plot from the main window, a layer step in the map, the close button: the plot is left and
  // the main loop goes on to the next command (About), then Exit ends it with its question.
  fs::remove(home / ".tvs" / "ombrel.set");
  begin(platform::Script{}
            .menu(Cmd::Plot)
            .tool(Plot_Cmd::Layer_Up)
            .event(platform::Event{platform::Event_Close_Request, 0, 0})
            .menu(Cmd::About)
            .dialog(About_Dialog, {}, 1)
            .menu(Cmd::Exit)
            .box(platform::Answer_Yes));
  load_map(O, Two_Peaks, 40, 32, 12);
  Set_Menu_Item(Cmd::Plot, true);
  O.View.layer_z = 3;
  O.Shell.settings_changed = true;
  EXPECT_EQ(Run_Ombrel_Loop(O), 0);
  EXPECT_EQ(O.View.layer_z, 4);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_FALSE(platform::Scripted.of("dialog").empty());
  EXPECT_EQ(platform::Scripted.of("dialog")[0].detail.rfind(std::to_string(About_Dialog) + " ", 0), 0u);
  EXPECT_EQ(ombrel_test::boxes(), std::vector<std::string>{"Do you want to save the present settings?"});
  EXPECT_TRUE(fs::exists(home / ".tvs" / "ombrel.set"));
  // The main window has its title, menu and toolbar back.
  EXPECT_EQ(platform::Windows.at(0).title, "Graphic Fourier Program");
  EXPECT_EQ(platform::Windows.at(0).menu, Main_Menu);
  EXPECT_EQ(platform::Window_Toolbars.at(0).at(1).id, Main_Toolbar);
}

TEST_F(Plot_Test, LayerButtonsHaveNoKeysAndContourLinesNoTexts) {
  begin();
  load_map(O, Two_Peaks, 40, 32, 12);
  O.View.layer_z = 7;
  O.Levels.n_levels = 5;
  Open_Plot_Window(O);
  platform::Toolbar& bar = platform::Window_Toolbars.at(0).at(1);
  ASSERT_EQ(bar.id, Plot_Toolbar_1);
  ASSERT_NE(bar.button(Plot_Cmd::Layer_Up), nullptr);
  ASSERT_NE(bar.button(Plot_Cmd::Layer_Down), nullptr);
  EXPECT_EQ(bar.button(Plot_Cmd::Layer_Up)->key, "");
  EXPECT_EQ(bar.button(Plot_Cmd::Layer_Down)->key, "");
  // The levels are drawn as lines only: no text in a level's colour, in either 2-D kind.
  for (int kind : {1, 2}) {
    Set_Plot_Kind(O, kind);
    int lines = 0;
    for (const auto& p : window_primitives()) {
      if (p.kind == platform::Primitive_Kind::Text) {
        EXPECT_EQ(level_of(p.colour), 0) << kind;
      }
      if (p.kind == platform::Primitive_Kind::Line && level_of(p.colour)) ++lines;
    }
    if (kind == 1) {
      EXPECT_GT(lines, 0);
    }
  }
  Close_Plot_Window(O);
}

TEST_F(Plot_Test, IsoSurfaceFiguresTakeTheDepthColourOfTheirFirstVertexInThePlotExtents) {
  begin();
  load_map(O, Field{{10, 10, 10}, {{{0.5, 0.5, 0.5}, 1.0, 1.5}}}, 10, 10, 10);
  O.Companion = Companion_Structure{};
  Open_Plot_Window(O);
  Show_Isosurface(O);
  // A mesh of every figure code, figure f lying at x = 10 f .. 10 f + 2, its vertices at the depths
  // given; the depth range is 0..4, so Depth_Colour gives 95 at z = 0, 92 at 1, 89 at 2, 86 at 3,
  // 83 at 4.
  struct Figure {
    int code;
    std::vector<double> z;  // per vertex
    int colour;             // palette entry of all its polygons and its line
    std::vector<std::size_t> polygons;  // vertex counts of its polygons
    bool line;
  };
  const std::vector<Figure> figures = {
      {1, {0, 0, 0}, 95, {3}, false},
      {2, {4, 4, 4, 4}, 83, {4}, false},
      {7, {2}, 0, {}, false},  // a code of 7 or more, or 0, skips its vertex
      {0, {2}, 0, {}, false},
      {3, {2, 4, 4, 4, 0, 0, 0}, 89, {3, 4}, false},
      {4, {3, 3, 3, 1, 1, 1, 2, 2, 2, 2}, 86, {3, 3, 4}, false},
      {5, {1, 1, 1, 1}, 92, {3}, true},
      {6, {3, 0, 0, 4, 4, 4, 2}, 86, {3, 3}, true},
  };
  O.Iso.Iso_Mesh.clear();
  for (std::size_t f = 0; f < figures.size(); ++f)
    for (std::size_t k = 0; k < figures[f].z.size(); ++k)
      O.Iso.Iso_Mesh.push_back({10.0 * f + (k % 3 == 1 ? 2 : 0), k % 3 == 2 ? 2.0 : 0.0, figures[f].z[k],
                              k == 0 ? double(figures[f].code) : 0.0});
  // Extents of another shape than the window's: they are the units as they stand.
  O.Iso.umin = -5, O.Iso.umax = 85, O.Iso.wmin = -1, O.Iso.wmax = 3;
  Draw_Isosurface_Scene(O);
  const platform::Drawing& d = platform::Windows.at(0).drawing;
  EXPECT_EQ((std::array<double, 4>{d.x0, d.y0, d.x1, d.y1}), (std::array<double, 4>{-5, -1, 85, 3}));
  auto grey = [](int entry) { return platform::rgb(entry, entry, entry); };
  std::map<std::size_t, std::vector<std::size_t>> polygons;  // figure -> vertex counts drawn
  std::map<std::size_t, int> lines;
  for (const auto& p : d.primitives) {
    // Only the figures: no cell edges, axes or their names.
    if (p.kind == platform::Primitive_Kind::Text) ADD_FAILURE() << "a text is drawn: " << p.text;
    if (p.kind != platform::Primitive_Kind::Polygon && p.kind != platform::Primitive_Kind::Line) continue;
    const auto f = static_cast<std::size_t>(std::floor(p.points[0].x / 10));
    ASSERT_LT(f, figures.size());
    EXPECT_EQ(p.colour, grey(figures[f].colour)) << "figure " << f;
    if (p.kind == platform::Primitive_Kind::Line) {
      ++lines[f];
    } else {
      EXPECT_TRUE(p.filled);
      polygons[f].push_back(p.points.size());
    }
  }
  for (std::size_t f = 0; f < figures.size(); ++f) {
    std::vector<std::size_t> drawn = polygons[f], want = figures[f].polygons;
    std::sort(drawn.begin(), drawn.end()), std::sort(want.begin(), want.end());
    EXPECT_EQ(drawn, want) << "figure " << f;
    EXPECT_EQ(lines[f], figures[f].line ? 1 : 0) << "figure " << f;
  }
  // With no vertices nothing but the cleared picture is left.
  O.Iso.Iso_Mesh.clear();
  Draw_Isosurface_Scene(O);
  for (const auto& p : window_primitives())
    EXPECT_TRUE(p.kind == platform::Primitive_Kind::Clear || p.background) << "a figure of an empty mesh";
  // A last figure cut short by the end of the mesh (a code 4 with two vertices) is not drawn.
  O.Iso.Iso_Mesh = {{0, 0, 0, 1}, {2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 4}, {2, 0, 1, 0}};
  Draw_Isosurface_Scene(O);
  int cut = 0;
  for (const auto& p : window_primitives()) cut += p.kind == platform::Primitive_Kind::Polygon;
  EXPECT_EQ(cut, 1);
  Close_Plot_Window(O);
}

TEST_F(Plot_Test, IsoSurfaceIsPaintedFromItsFarSideToItsNearSideHoweverItIsTurned) {
  begin();
  load_map(O, Field{{10, 10, 10}, {{{0.5, 0.5, 0.5}, 1.0, 1.5}}}, 40, 40, 40);
  O.Map.rho_mean = 0, O.Map.rho_sigma = 1;
  O.Iso.iso_level = 0.5;
  O.Companion = Companion_Structure{};
  Open_Plot_Window(O);
  Show_Isosurface(O);
  ASSERT_GT(O.Iso.Iso_Mesh.size(), 100u);
  // Two triangles over each other, the near one (z = 4) first in the mesh: the far one is
  // painted first, the near one over it.
  const auto mesh = O.Iso.Iso_Mesh;
  O.Iso.Iso_Mesh = {{0, 0, 4, 1}, {1, 0, 4, 0}, {0, 1, 4, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}};
  Draw_Isosurface_Scene(O);
  std::vector<int> order;
  for (const auto& p : window_primitives())
    if (p.kind == platform::Primitive_Kind::Polygon) order.push_back(p.colour);
  EXPECT_EQ(order, (std::vector<int>{platform::rgb(95, 95, 95), platform::rgb(83, 83, 83)}));
  // The ball turned half round about the vertical: the mesh's order now runs from the near side
  // to the far one, yet at points inside its outline (off the grid's lines) the last face painted
  // is of the near side (83 at its nearest point, 84 or 85 around it; the far side is 92 to 95).
  O.Iso.Iso_Mesh = mesh;
  Mouse_Button_Down(O, 1, 0, 0);
  Track_Map_Pointer(O, 4 * (O.Iso.umax - O.Iso.umin), 0);
  Mouse_Button_Up(O);
  int faces = 0;
  for (const auto& p : window_primitives()) faces += p.kind == platform::Primitive_Kind::Polygon;
  ASSERT_GT(faces, 100);
  for (int a = -2; a <= 2; ++a)
    for (int b = -2; b <= 2; ++b) {
      const platform::Point at{(O.Iso.umin + O.Iso.umax) / 2 + 0.1 + 0.37 * a, (O.Iso.wmin + O.Iso.wmax) / 2 + 0.13 + 0.29 * b};
      int last = -1;
      for (const auto& p : window_primitives()) {
        if (p.kind != platform::Primitive_Kind::Polygon) continue;
        bool inside = false;  // even-odd rule
        for (std::size_t i = 0, j = p.points.size() - 1; i < p.points.size(); j = i++)
          if ((p.points[i].y > at.y) != (p.points[j].y > at.y) &&
              at.x < p.points[i].x + (at.y - p.points[i].y) * (p.points[j].x - p.points[i].x) / (p.points[j].y - p.points[i].y))
            inside = !inside;
        if (inside) last = p.colour & 255;
      }
      EXPECT_TRUE(last >= 83 && last <= 86) << "at (" << at.x << ", " << at.y << "): " << last;
    }
  Close_Plot_Window(O);
}
