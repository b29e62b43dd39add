// The ASCII section file of the PbSO4 map read back against the map's interpolated values, and
// MAP grids converted into binary maps through the Open command, with the refused files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

struct Ascii_Test : ::testing::Test {
  ombrel::Ombrel_Job O;
  fs::path dir, start = fs::current_path();
  void SetUp() override {
    dir = fs::absolute("ascii_maps");
    fs::create_directories(fs::absolute("home_ascii"));
    ::setenv("HOME", fs::absolute("home_ascii").c_str(), 1);
    ::unsetenv("TAVREL");
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override { fs::current_path(start); }
  void begin(platform::Script script) {
    ombrel_test::install_scripted(std::move(script));
  }
  static std::vector<std::string> boxes() { return ombrel_test::boxes(); }
};

TEST_F(Ascii_Test, SectionFileOfThePbSO4MapHoldsTheMapAtTheLayer) {
  if (!fs::exists("pbso4.bin")) {
    ombrel_test::run_pbso4_fourier(dir);
    if (HasFatalFailure()) return;
  }
  // Open the map, step to layer 5 of view direction 2 (y-z sections along x), export, leave.
  begin(platform::Script{}
            .menu(Cmd::Open)
            .file((dir / "pbso4.bin").string())
            .menu(Plot_Cmd::Next_View)
            .menu(Plot_Cmd::Layer_Up)
            .menu(Plot_Cmd::Layer_Up)
            .menu(Plot_Cmd::Layer_Up)
            .menu(Plot_Cmd::Layer_Up)
            .menu(Plot_Cmd::Ascii)
            .file((dir / "section.yz.txt").string())
            .menu(Plot_Cmd::Exit)
            .menu(Cmd::Quit));
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  EXPECT_TRUE(boxes().empty());
  ASSERT_TRUE(fs::exists(dir / "section.asc"));
  std::ifstream in(dir / "section.asc");
  std::string title, cell, line;
  std::getline(in, title);
  std::getline(in, cell);
  EXPECT_EQ(title.size(), 80u);
  EXPECT_EQ(title.substr(0, O.Job.title.size()), O.Job.title);
  ASSERT_EQ(cell.substr(0, 5), "CELL ");
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(std::stod(cell.substr(5 + 12 * k, 12)), O.Map.cell[static_cast<std::size_t>(k)], 6e-6);
  const double x = 4.0 / O.Map.n1;  // layer 5
  int lines = 0;
  while (std::getline(in, line)) {
    // Two fields of 10, three blanks and a field of 15.
    ASSERT_EQ(line.size(), 38u);
    const double y = std::stod(line.substr(0, 10)), z = std::stod(line.substr(10, 10)), rho = std::stod(line.substr(23));
    // Horizontal (y) outermost, vertical (z) innermost.
    const double y_grid = (lines / (O.Map.n3 + 1)) * 1.0 / O.Map.n2, z_grid = (lines % (O.Map.n3 + 1)) * 1.0 / O.Map.n3;
    EXPECT_NEAR(y, y_grid, 5.1e-5);
    EXPECT_NEAR(z, z_grid, 5.1e-5);
    EXPECT_NEAR(rho, trilinear(O, x, y_grid, z_grid), 5.1e-4) << line;
    ++lines;
  }
  EXPECT_EQ(lines, (O.Map.n2 + 1) * (O.Map.n3 + 1));
}

TEST_F(Ascii_Test, MapGridIsConvertedIntoABinaryMapAndShown) {
  // A 4 x 4 x 4 grid, first index fastest, spread over lines with commas and blanks.
  std::ofstream out("grid.map");
  out << "MAP file of the test\nFour by four\n5.0 6.0 7.0 90.0 90.0 90.0\n4 4 4\n1 2 3 4 5 6\n";
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 4; ++j) {
      for (int i = 1; i <= 4; ++i) out << i + 10 * j + 100 * k << (i % 2 ? ", " : " ");
      out << "\n";
    }
  out.close();
  begin(platform::Script{}.menu(Cmd::Open).file((dir / "grid.map").string()).menu(Plot_Cmd::Exit).menu(Cmd::Quit));
  // The atoms of a map shown before: the converted map carries the job's atoms, not these.
  KSX_Atoms::Init_Atom_List(1, O.Map.atom_list);
  O.Map.atom_list.N_Atoms = 1;
  O.Map.atom_list.Atom[0].Label = "Old1";
  Start_Ombrel(O, {});
  Run_Ombrel_Loop(O);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(O.Shell.file_kind, 3);
  EXPECT_EQ(O.Job.spg_symbol, "P 1");
  EXPECT_EQ(O.Map.atom_list.N_Atoms, 0);
  EXPECT_EQ(O.Job.bin_file, "grid.bin");
  ASSERT_TRUE(fs::exists(dir / "grid.bin"));
  EXPECT_EQ(O.Job.title, "Four by four");
  EXPECT_EQ(O.Job.n_peaks, 0);
  EXPECT_NEAR(O.Map.cell[2], 7.0, 1e-6);
  ASSERT_EQ(O.Map.n1, 4);
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(O.Map.cell_at(i, j, k), i + 10 * j + 100 * k);
  // In the binary file the density runs with the last index fastest: rho(2,1,1) is value 17.
  const auto size = fs::file_size(dir / "grid.bin");
  std::ifstream bin(dir / "grid.bin", std::ios::binary);
  bin.seekg(static_cast<std::streamoff>(size - 64 * 4 + 16 * 4));
  float v = 0;
  bin.read(reinterpret_cast<char*>(&v), 4);
  EXPECT_EQ(v, 2 + 10 + 100);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Plot));
}

// The ASCII channel opens the job's input file, made empty when it does not exist; an existing
// file stays as it is.
TEST_F(Ascii_Test, AsciiChannelOpensTheInputMadeWhenMissing) {
  ombrel_test::install_scripted(platform::Script{});
  Init_Ombrel_State(O);
  std::ofstream("kept.asc") << "one line\n";
  for (const char* name : {"made.asc", "kept.asc"}) {
    O.Job.input_file = name;
    O.Shell.error_flag = false;
    Open_Map_Ascii(O);
    EXPECT_FALSE(O.Shell.error_flag) << name;
    EXPECT_TRUE(fs::exists(name)) << name;
  }
  std::ifstream kept("kept.asc");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "one line");
  EXPECT_TRUE(ombrel_test::boxes().empty());
  fs::remove("made.asc");
  fs::remove("kept.asc");
}

TEST_F(Ascii_Test, BadMapGridsAreRefusedWithTheirMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"x\nt\nCELL 5 6 7 90 90 90\n1 1 1 0 0 0 0 0 0\n1\n", "Not found the Cell Parameters in the MAP File!"},
      {"x\nt\n5 6 7 90 90\n1 1 1 0 0 0 0 0 0\n1\n", "Not found the Cell Parameters in the MAP File!"},
      {"x\nt\n5 6 0 90 90 90\n1 1 1 0 0 0 0 0 0\n1\n", "bad.map: the cell parameters of line 3 are not a cell: Bad cell parameters"},
      {"x\nt\n5 6 7 90 90 90\n2 0 2 0 0 0 0 0 0\n1\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"x\nt\n5 6 7 90 90 90\n2 2 two\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
      // Too many points, and a grid whose product of extents overflows.
      {"x\nt\n5 6 7 90 90 90\n65536 65536 65536 0 0 0 0 0 0\n1\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"x\nt\n5 6 7 90 90 90\n45 1777777777777009023 45 0 0 0 0 0 0\n1\n",
       "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"x\nt\n5 6 7 90 90 90\n2 2 2 0 0 0 0 0 0\n1 2 3 4 5 6 7\n", "Error reading the Ascii File in MAP format (data)"},
      // Each item is one whole number: text run on to a value, a grid number with a point and
      // two values written together are no items.
      {"x\nt\n5 6 7 90 90 90\n2 2 2 0 0 0 0 0 0\n1 2 3 4 5 6 7 8x\n", "Error reading the Ascii File in MAP format (data)"},
      {"x\nt\n5 6 7 90 90 90\n2 2 2 0 0 0 0 0 0\n1 2 3 4 5 6 7 8-1\n", "Error reading the Ascii File in MAP format (data)"},
      {"x\nt\n5 6 7 90 90 90\n2 2 2 0 0 0 0 0 0\n1 2 3 4 5 6 7 inf\n", "Error reading the Ascii File in MAP format (data)"},
      {"x\nt\n5 6 7 90 90 90\n2 2 2 0 0 0 0 0 0.5\n1 2 3 4 5 6 7 8\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"x\nt\n", "bad.map: the MAP file ends before its cell line"},
  };
  for (const Case& c : cases) {
    std::ofstream("bad.map") << c.text;
    begin(platform::Script{}.menu(Cmd::Open).file((dir / "bad.map").string()).box().menu(Cmd::Quit));
    Start_Ombrel(O, {});
    Run_Ombrel_Loop(O);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.message}) << c.text;
    EXPECT_TRUE(O.Shell.error_flag);
  }
}

}  // namespace
