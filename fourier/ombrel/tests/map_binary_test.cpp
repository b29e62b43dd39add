// The binary map that fourier writes for the PbSO4 example, read back: the job's settings, the
// cell, the density in its grid order (the Pb site is the top of the map), the peaks, and a file
// cut inside the density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_section.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "fourier/ombrel/tests/ombrel_test_support.h"

namespace fs = std::filesystem;
using namespace ombrel;

namespace {

using ombrel_test::trilinear;

struct Map_Binary_Test : ::testing::Test {
  ombrel::Ombrel_Job O;
  fs::path dir, start = fs::current_path();
  void SetUp() override {
    dir = fs::absolute("map_binary");
    // A home of its own: the settings and the last folder stay inside the test's folder.
    fs::create_directories(fs::absolute("home"));
    ::setenv("HOME", fs::absolute("home").c_str(), 1);
    ::unsetenv("TAVREL");
    if (!fs::exists(dir / "pbso4.bin")) {
      ombrel_test::run_pbso4_fourier(dir);
      if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(fs::exists(dir / "pbso4.bin"));
    fs::current_path(dir);
    ombrel_test::install_scripted(platform::Script{}.box());
    if (HasFatalFailure()) return;
    Init_Ombrel_State(O);
  }
  void TearDown() override { fs::current_path(start); }
};

TEST_F(Map_Binary_Test, PbSO4MapReadsWithItsSettingsDensityAndPeaks) {
  O.Shell.file_kind = 1;
  O.Job.bin_file = "pbso4.bin";
  Read_Map_Binary(O);
  ASSERT_FALSE(O.Shell.error_flag);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(O.Job.title.rfind("pbso4 single crystal", 0), 0u) << O.Job.title;  // fourier keeps it in lower case
  EXPECT_EQ(O.Map.map_version, "04.06");
  EXPECT_NEAR(O.Map.cell[0], 8.48, 1e-4);
  EXPECT_NEAR(O.Map.cell[2], 6.958, 1e-4);
  EXPECT_EQ(O.Job.input_file, "pbso4.inp");
  EXPECT_EQ(O.Job.n_peaks, 5);
  EXPECT_NEAR(O.Job.dist_max, 2.6, 1e-6);
  ASSERT_GT(O.Job.Nx * O.Job.Ny * O.Job.Nz, 0);
  EXPECT_EQ(O.Map.n1, O.Job.Nx);
  // The read statistics against the density read.
  double sum = 0, top = -1e30;
  for (double v : O.Map.cell_map) sum += v, top = std::max(top, v);
  EXPECT_NEAR(sum / static_cast<double>(O.Map.cell_map.size()), O.Map.rho_mean, 1e-3 * std::max(1.0, std::fabs(top)));
  // The Pb atom is the highest site of an observed map; a wrong grid order would miss it.
  EXPECT_GT(trilinear(O, 0.1879, 0.25, 0.1673), 0.7 * top);
  EXPECT_LT(trilinear(O, 0.5, 0.5, 0.5), 0.7 * top);
  // The whole-cell map repeats its first plane and keeps the extremes.
  EXPECT_EQ(O.Map.limits_at(O.Map.l1, 2, 3), O.Map.limits_at(1, 2, 3));
  EXPECT_EQ(O.Map.rho_max, top);
  // The atoms merged with the peaks (each of the five peaks lies on an atom site).
  EXPECT_GE(O.Map.atom_list.N_Atoms, 5);
  // The job holds the map's cell and its atoms with the peaks, for the input pages and Save.
  EXPECT_EQ(O.Job.cell, O.Map.cell);
  EXPECT_EQ(O.Job.atom_list.N_Atoms, O.Map.atom_list.N_Atoms);
  for (int id : {Cmd::Plot, Cmd::Calculations, Cmd::Edit, Cmd::Save, Cmd::Print_File, Cmd::Fourier_Program})
    EXPECT_TRUE(Menu_Item_Enabled(id)) << id;
}

TEST_F(Map_Binary_Test, FileCutInsideTheDensityIsReported) {
  fs::copy_file("pbso4.bin", "cut.bin", fs::copy_options::overwrite_existing);
  O.Shell.file_kind = 1;
  O.Job.bin_file = "pbso4.bin";
  Read_Map_Binary(O);
  ASSERT_FALSE(O.Shell.error_flag);
  const auto size = fs::file_size("cut.bin");
  const auto density_bytes = static_cast<std::uintmax_t>(O.Map.cell_map.size()) * 4;
  fs::resize_file("cut.bin", size - density_bytes / 2 - 1000);
  Init_Ombrel_State(O);
  O.Shell.file_kind = 1;
  O.Job.bin_file = "cut.bin";
  Read_Map_Binary(O);
  EXPECT_TRUE(O.Shell.error_flag);
  ASSERT_EQ(platform::Scripted.of("box").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "Error reading the binary file...(Density Map...)");

  Init_Ombrel_State(O);
  O.Job.bin_file = "none.bin";
  O.Shell.file_kind = 1;
  platform::use_scripted_backend(platform::Script{}.box());
  Read_Map_Binary(O);
  EXPECT_TRUE(O.Shell.error_flag);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "Error opening the binary file");
}

// A grid that no array can hold fails in the set-up as an allocation does: error_flag, no box.
TEST_F(Map_Binary_Test, GridTooLargeForAnyArrayIsRefused) {
  O.Shell.file_kind = 1;
  O.Job.bin_file = "pbso4.bin";
  Read_Map_Binary(O);
  ASSERT_FALSE(O.Shell.error_flag);
  std::ifstream in("pbso4.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::int32_t grid[3] = {O.Job.Nx, O.Job.Ny, O.Job.Nz};
  const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(grid), sizeof grid));
  ASSERT_NE(at, std::string::npos);
  // Far above the limit, and so large that the product of the three would overflow.
  for (const std::int32_t n : {1 << 15, 1 << 30}) {
    const std::int32_t big[3] = {n, n, n};
    std::string changed = bytes;
    changed.replace(at, sizeof big, reinterpret_cast<const char*>(big), sizeof big);
    std::ofstream("big.bin", std::ios::binary) << changed;
    Init_Ombrel_State(O);
    platform::use_scripted_backend(platform::Script{}.box());
    O.Shell.file_kind = 1;
    O.Job.bin_file = "big.bin";
    Read_Map_Binary(O);
    EXPECT_TRUE(O.Shell.error_flag) << n;
    EXPECT_TRUE(platform::Scripted.of("box").empty()) << n;
    EXPECT_FALSE(file_units::is_connected(Map_Unit)) << n;
  }
}

TEST_F(Map_Binary_Test, SectionThroughThePbAtomsAgreesWithTheInterpolatedMap) {
  O.Shell.file_kind = 1;
  O.Job.bin_file = "pbso4.bin";
  Read_Map_Binary(O);
  ASSERT_FALSE(O.Shell.error_flag);
  struct Limits {
    double x0, x1, y0, y1, z0, z1;
    int layer_y;  // the layer at y = 0.25, the mirror plane of the Pb atoms
  };
  ASSERT_EQ(O.Job.Ny % 4, 0);
  for (const Limits& l : {Limits{0, 1, 0, 1, 0, 1, O.Job.Ny / 4 + 1}, Limits{0.05, 0.4, 0.25, 0.75, -0.1, 0.35, 1}}) {
    SCOPED_TRACE(l.x0);
    O.Map.x_min = l.x0, O.Map.x_max = l.x1, O.Map.y_min = l.y0, O.Map.y_max = l.y1, O.Map.z_min = l.z0, O.Map.z_max = l.z1;
    O.Map.dx = (l.x1 - l.x0) / O.Job.Nx, O.Map.dy = (l.y1 - l.y0) / O.Job.Ny, O.Map.dz = (l.z1 - l.z0) / O.Job.Nz;
    Resample_Map_To_Limits(O);
    O.View = Map_View{};
    O.View.view_dir = 3;
    O.View.layer_y = l.layer_y;
    Build_Section(O);
    ASSERT_EQ(O.Current_Section.nh, O.Job.Nz + 1);
    ASSERT_EQ(O.Current_Section.nv, O.Job.Nx + 1);
    double top = -1e30;
    for (int j = 1; j <= O.Current_Section.nv; ++j)
      for (int i = 1; i <= O.Current_Section.nh; ++i) {
        const double want = trilinear(O, l.x0 + (j - 1) * O.Map.dx, 0.25, l.z0 + (i - 1) * O.Map.dz);
        EXPECT_NEAR(O.Current_Section.at(i, j), want, 1e-4 * (1 + std::fabs(want))) << i << " " << j;
        top = std::max(top, O.Current_Section.at(i, j));
      }
    // The section holds the Pb peak near its interpolated height.
    EXPECT_GT(top, 0.9 * trilinear(O, 0.1879, 0.25, 0.1673));
  }
}

TEST_F(Map_Binary_Test, FileNamedOnTheCommandLineIsOpenedInItsFolder) {
  // A binary map given with its folder, from another folder.
  fs::current_path(start);
  platform::use_scripted_backend(platform::Script{}.menu(Plot_Cmd::Exit));
  pull_kit::Reset_Kit();
  Start_Ombrel(O, {(dir / "pbso4.bin").string()});
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(fs::current_path(), dir);
  EXPECT_EQ(O.Job.work_dir, dir.string());
  EXPECT_EQ(O.Shell.file_kind, 1);
  EXPECT_EQ(O.Job.code, "pbso4");
  EXPECT_GT(O.Map.n1, 0);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Plot));
  // Reading the map leaves the status bar as the start-up set it.
  EXPECT_EQ(O.Status_Parts[1], "File: ");
  fs::copy_file(dir / "pbso4.bin", dir / "renamed.bin", fs::copy_options::overwrite_existing);
  // Closing the main window while that map is shown leaves the plot; the main loop then runs.
  platform::use_scripted_backend(platform::Script{}.event({platform::Event_Close_Request, 0, 0}).menu(Cmd::Exit));
  pull_kit::Reset_Kit();
  Start_Ombrel(O, {(dir / "renamed.bin").string()});
  fs::remove(dir / "renamed.bin");
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_EQ(platform::Scripted.remaining(), 1u);
  EXPECT_EQ(Run_Ombrel_Loop(O), 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);

  // A name without a file: the message, and the menus of a fresh start.
  platform::use_scripted_backend(platform::Script{}.box());
  pull_kit::Reset_Kit();
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/ombrel.res", platform::Resources));
  Start_Ombrel(O, {"abc"});
  EXPECT_TRUE(O.Shell.error_flag);
  ASSERT_EQ(platform::Scripted.of("box").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "Input Control File Not Found");
  EXPECT_EQ(O.Job.input_file, "");
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Plot));
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Open));

  // An unknown kind.
  std::ofstream("job.xyz") << "x\n";
  platform::use_scripted_backend(platform::Script{}.box());
  Start_Ombrel(O, {"job.xyz"});
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "Input file type is unknown");
}

TEST_F(Map_Binary_Test, OpenCommandLoadsAChosenBinaryMapAndCancelKeepsTheJob) {
  fs::current_path(start);
  platform::use_scripted_backend(
      platform::Script{}.menu(Cmd::Open).file((dir / "pbso4.bin").string()).menu(Plot_Cmd::Exit).menu(Cmd::Open).cancel_file().menu(Plot_Cmd::Exit).menu(Cmd::Quit));
  pull_kit::Reset_Kit();
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(fs::current_path(), dir);
  EXPECT_EQ(O.Shell.file_kind, 1);
  EXPECT_EQ(O.Job.bin_file, "pbso4.bin");
  EXPECT_GT(O.Map.n1, 0);
  EXPECT_EQ(O.Status_Parts[1], "File: pbso4.bin");
  // Open resets the job; the map's cell and atoms then come into it.
  EXPECT_NEAR(O.Job.cell[0], 8.48, 1e-4);
  EXPECT_NEAR(O.Job.cell[5], 90.0, 1e-4);
  EXPECT_GE(O.Job.atom_list.N_Atoms, 5);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Plot));
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Edit));
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Fourier_Program));
  // The second Open was cancelled: the map stays and is shown again, the job's folder is
  // forgotten.
  EXPECT_TRUE(O.Shell.cancelled);
  EXPECT_EQ(O.Job.work_dir, "");
  EXPECT_EQ(O.Job.bin_file, "pbso4.bin");
}

}  // namespace
