// The readers of the Fourier program: commands of the input file, the reflection file, the
// ranges and the grid, and the peak table's columns.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using fourier::Fourier_Run;

struct Scratch {
  fs::path dir, old;
  Scratch() : dir(fs::temp_directory_path() / ("fourier_readers_" + std::to_string(getpid()))), old(fs::current_path()) {
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  ~Scratch() {
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Reads the input text (and the reflection file text, when given, as r.fou) as a run does up to
// the reflections (when with_reflections); returns the listing.
std::string run_input(const std::string& inp, const std::string& fou = "", bool with_reflections = false) {
  std::ofstream("r.inp") << inp;
  if (!fou.empty()) std::ofstream("r.fou") << fou;
  fourier::Init_Fourier_Defaults();
  fourier::Get_Fourier_Command_Line({"r"});
  fourier::Open_Fourier_Input();
  if (Fourier_Run.Err == 0) fourier::Read_Fourier_Input();
  if (Fourier_Run.Err == 0 && with_reflections) fourier::Read_Fourier_Atoms_Reflections();
  // The listing holds the messages of the steps: it is kept (a failed run drops it).
  const int err = Fourier_Run.Err;
  Fourier_Run.Err = 0;
  fourier::Close_Fourier_Files();
  Fourier_Run.Err = err;
  return slurp("r.fout");
}

const std::string Head = "cell 10 5 7 90 90 90\nspgr P 1\n";
const std::string Bad_Cell =
    "Cell Parameters in Input File\n => The edges must be positive and the angles those of a cell of positive volume; in file: r.inp, line: 5";

// One command line each: what it sets, or the message that stops the reading.
TEST(FourierReaders, CommandsOfTheInputFile) {
  Scratch s;
  struct Case {
    std::string line, message;
    std::function<void()> check;
  };
  const auto& R = Fourier_Run;
  const std::vector<Case> cases = {
      {"Title Iron oxide", "", [&] { EXPECT_EQ(R.title, "iron oxide"); }},
      {"TITL", "", [&] { EXPECT_EQ(R.title, " !****  Fourier Maps Calculations Program ****!"); }},
      {"title " + std::string(100, 'x'), "", [&] { EXPECT_EQ(R.title, std::string(74, 'x')); }},
      {"Fourier patterson fosq", "", [&] { EXPECT_EQ(R.kind, 4); }},
      {"four user", "", [&] { EXPECT_EQ(R.kind, 6); }},
      {"Fourier Patt", "Patterson type wrong", {}},
      {"four fobz", "Fourier Synthesis Type Wrong", {}},
      {"Reflec Srange 0.5 0.1", "", [&] { EXPECT_EQ(R.s_min, 0.1); EXPECT_EQ(R.s_max, 0.5); }},
      {"refl smax", "Write the value for Smax", {}},
      {"refl what 1", "In reflections limits", {}},
      {"Atom Fe1A 0.1 0.2 0.3", "", [&] { ASSERT_EQ(R.atoms.N_Atoms, 1); EXPECT_EQ(R.atoms.Atom[0].Label, "Fe1A"); }},
      {"Atom Fe1Abc 0.1 0.2 0.3 0.5", "", [&] { EXPECT_EQ(R.atoms.Atom[0].Label, "Fe1A"); }},
      {"Atom 12 0.1 0.2 0.3", "Name of the atom not found", {}},
      {"Atom O1 0.1 0.2", "Coordinates of the atom are wrong", {}},
      {"Form h k l fobs fcalc phase", "", [&] { EXPECT_EQ(R.refl_columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0})); }},
      {"form h k l a b fo sig", "", [&] { EXPECT_EQ(R.refl_columns, (std::array<int, 9>{1, 2, 3, 6, 0, 7, 0, 4, 5})); }},
      {"form h k x", "In the format instructions", {}},
      {"form", "You are using an incorrect format for reading data...", {}},
      {"list dist 0.6 2.6", "", [&] { EXPECT_EQ(R.dist_min, 0.6); EXPECT_EQ(R.dist_max, 2.6); EXPECT_EQ(R.angle_dmax, 0.0); }},
      {"list dist 3.0 1.0 2.2", "", [&] { EXPECT_EQ(R.dist_min, 1.0); EXPECT_EQ(R.dist_max, 3.0); EXPECT_EQ(R.angle_dmax, 2.2); }},
      {"list dist 3.0", "In List Dist values", {}},
      {"list atom", "", [&] { EXPECT_EQ(R.list_option, 1); }},
      {"grid 64 64 48", "", [&] { EXPECT_EQ(R.grid, (std::array<int, 3>{64, 64, 48})); }},
      {"grid 64 64", "In Grid values", {}},
      {"f000 12 0.5", "", [&] { EXPECT_EQ(R.f000, 12.0); EXPECT_EQ(R.scale, 0.5); }},
      {"f000 1 2 3", "F000 Parameters in Input File", {}},
      {"scan 7 peaks", "", [&] { EXPECT_EQ(R.npeaks, 7); EXPECT_TRUE(R.scan_given); }},
      {"scan", "You need indicate the number of peaks to found...", {}},
      {"file bin map", "", [&] { EXPECT_EQ(R.bin_file, "map.bin"); EXPECT_TRUE(R.bin_given); }},
      {"file fou missing.hkl", "Opening the HKL - F's Data File: missing.hkl", {}},
      {"file what", "In File command...", {}},
      {"four fobs mem x.den sflist", "File with Maximum Entropy Density doesn't exist!", [&] { EXPECT_EQ(R.mem_file, "x.den sflist"); }},
      {"tran matr 1 0 0\n0 1 0\n0 0 1", "", [&] { EXPECT_EQ(R.Err, 0); }},
      {"tran matr 1 0 0\n0 1 0\n0 0", "Invalid format for transformation U matrix", {}},
      {"tran matr\n1 0 0", "Reading the Matrix...", {}},
      {"tran matr 1 0", "In U transformation matrix", {}},
      {"xyz", "Unknown command name: xyz", {}},
      {"end\nxyz", "", [&] { EXPECT_EQ(R.Err, 0); }},
      {"endless", "Unknown command name: endl", {}},
      {"atom O1 0 0 0\nfile atom a.atm", "Atom command incompatible with atoms file", {}},
      // Cells the cell set-up refuses give its message; an angle left out (0) is 90 degrees.
      {"cell 8.48 0 6.958 90 90 90", " Bad cell parameters", {}},
      {"cell 8.48 5.398 6.958 120 120 120", " Bad cell parameters", {}},
      {"cell 8.48 5.398 6.958 60 60 130", " Bad cell parameters", {}},
      {"cell 8.48 5.398 6.958 0 90 90", "", [&] { EXPECT_EQ(R.cell.cell_ang[0], 90.0); }},
      // Cells it takes that are none: a negative edge (its volume comes out negative, which
      // would turn the sign of the density), an angle beyond 180 degrees.
      {"cell -8.48 5.398 6.958 90 90 90", Bad_Cell, {}},
      {"cell 8.48 5.398 6.958 90 190 90", Bad_Cell, {}},
      {"cell 8.48 5.398 6.958 90 120 90", "", [&] { EXPECT_NEAR(R.cell.cell_volume, 8.48 * 5.398 * 6.958 * std::sqrt(0.75), 1e-9); }},
      // A TAB is a blank wherever a line is read.
      {"list\tdist 0.6\t2.6", "", [&] { EXPECT_EQ(R.dist_min, 0.6); EXPECT_EQ(R.dist_max, 2.6); }},
      {"f000 12\t0.5", "", [&] { EXPECT_EQ(R.f000, 12.0); EXPECT_EQ(R.scale, 0.5); }},
      {"titl\tiron\toxide", "", [&] { EXPECT_EQ(R.title, "iron oxide"); }},
      {"\tatom\tFe1\t0.1 0.2\t0.3", "", [&] { ASSERT_EQ(R.atoms.N_Atoms, 1); EXPECT_NEAR(R.atoms.Atom[0].X[2], 0.3, 1e-12); }},
      {"cell\t8 9 10 90\t90 90", "", [&] { EXPECT_EQ(R.cell.cell_len[2], 10.0); }},
      {"file\tbin\tmap", "", [&] { EXPECT_EQ(R.bin_file, "map.bin"); }},
      {"end\t\nxyz", "", [&] { EXPECT_EQ(R.Err, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string listing = run_input("! comment\n\n" + Head + c.line + "\n");
    if (c.message.empty()) {
      EXPECT_EQ(Fourier_Run.Err, 0) << listing;
    } else {
      EXPECT_NE(Fourier_Run.Err, 0);
      EXPECT_NE(listing.find(" => Message Error: " + c.message + "\n"), std::string::npos) << listing;
    }
    if (c.check) c.check();
  }
  KSX_Crystal_Metrics::Cell_Type negative;
  KSX_Crystal_Metrics::set_crystal_cell({-8.48, 5.398, 6.958}, {90, 90, 90}, negative);
  EXPECT_FALSE(KSX_Crystal_Metrics::Crys_Error);
  EXPECT_LT(negative.cell_volume, 0.0);
}

// A maximum-entropy density file that is there but is no file that reads says what it is; a FIFO
// is not opened (it would wait for a writer).
TEST(FourierReaders, MaximumEntropyFileThatCannotBeReadSaysWhy) {
  Scratch s;
  fs::create_directory("folder.den");
  ASSERT_EQ(::mkfifo("fifo.den", 0600), 0);
  fs::create_symlink("loop2.den", "loop.den");
  fs::create_symlink("loop.den", "loop2.den");
  const std::pair<std::string, std::string> cases[] = {
      {"none.den", "File with Maximum Entropy Density doesn't exist!"},
      {"folder.den", "File with Maximum Entropy Density doesn't exist!"},
      {"fifo.den", "File with Maximum Entropy Density doesn't exist!"},
      {"loop.den", "File with Maximum Entropy Density doesn't exist!"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    const std::string listing = run_input(Head + "four fobs mem " + name + "\n");
    EXPECT_NE(Fourier_Run.Err, 0);
    EXPECT_NE(listing.find(" => Message Error: " + message + "\n"), std::string::npos) << listing;
  }
}

// The reflection file through the columns of the input: derived moduli and phases, signed
// amplitudes, phase reduction, the end of the list, headers, and the ranges and grid.
TEST(FourierReaders, ReflectionFileRangesAndGrid) {
  Scratch s;
  const auto& R = Fourier_Run;
  const std::string base = Head + "four fobs\nfile fou r.fou\n";
  run_input(base + "form h k l a b fo\n", " 1 0 0 3 4 5\n 0 1 0 0 4 4\n 2 0 0 1 1 1\n", true);
  ASSERT_EQ(R.Err, 0);
  ASSERT_EQ(R.refl.size(), 3u);
  EXPECT_NEAR(R.refl[0].fcalc, 5.0, 1e-12);
  EXPECT_NEAR(R.refl[0].phase, 53.130102, 1e-5);
  EXPECT_NEAR(R.refl[1].fcalc, 4.0, 1e-12);
  EXPECT_EQ(R.refl[1].phase, 0.0);
  EXPECT_NEAR(R.refl[2].stl, 0.1, 1e-12);  // 2/(2 x 10 A)

  run_input(Head + "four fobs msf\nfile fou r.fou\n", " 1 0 0 -12.5 0 0\n 0 1 0 3 1 -90\n", true);
  ASSERT_EQ(R.refl.size(), 2u);
  EXPECT_EQ(R.refl[0].fobs, 12.5);
  EXPECT_EQ(R.refl[0].fcalc, 12.5);
  EXPECT_EQ(R.refl[0].phase, 180.0);
  run_input(base, " 0 1 0 3 1 -90\n 1 1 1 2 2 -3590\n", true);
  EXPECT_EQ(R.refl[0].phase, 270.0);
  EXPECT_NEAR(R.refl[1].phase, 10.0, 1e-9);

  // Three headers anywhere are taken, a fourth is refused; 0 0 0 ends the list.
  const std::string three = run_input(base, "head 1\n! comment\nhead 2\n 1 0 0 1 1 0\nhead 3\n 0 0 0 0 0 0\n 2 0 0 1 1 0\n", true);
  EXPECT_EQ(R.Err, 0);
  EXPECT_EQ(R.refl.size(), 1u);
  EXPECT_EQ(three.find(" => Message Error: "), std::string::npos) << three;
  const std::string four = run_input(base, "h1\nh2\nh3\nh4\n 1 0 0 1 1 0\n", true);
  EXPECT_NE(four.find(" => Message Error: In the Reflections File...\n"), std::string::npos) << four;
  // A file without reflections gives no map: an error naming the file (a flat F000 map would
  // look like a result).
  for (const std::string& none : {std::string("! nothing\n"), std::string("head\n 0 0 0 0 0 0\n 1 0 0 1 1 0\n")}) {
    const std::string empty = run_input(base, none, true);
    EXPECT_NE(R.Err, 0);
    EXPECT_TRUE(R.refl.empty());
    EXPECT_NE(empty.find(" => Message Error: No reflections read from the Reflections File\n => In file: r.fou, line: "),
              std::string::npos) << empty;
  }
  // A reflection line with a word among its numbers is no heading line: it is refused at its line,
  // also before the first reflection; a heading line after the reflections is still taken.
  for (const std::string& damaged : {std::string(" 1 0 0 1 1 0\n 2x 0 0 1 1 0\n 3 0 0 1 1 0\n"),
                                     std::string("head\n ? 0 0 1 1 0\n 3 0 0 1 1 0\n")}) {
    const std::string listing = run_input(base, damaged, true);
    EXPECT_NE(R.Err, 0);
    EXPECT_NE(listing.find(" => Message Error: In the Reflections File...\n => In file: r.fou, line: 2 "), std::string::npos)
        << listing;
  }
  run_input(base, " 1 0 0 1 1 0\nF 2 0 0\n 3 0 0 1 1 0\n", true);
  EXPECT_EQ(R.Err, 0);
  EXPECT_EQ(R.refl.size(), 2u);
  // A line with "Phase" from the sixth counted line on starts another phase's block.
  (void)
      run_input(base, " 1 0 0 1 1 0\n 2 0 0 1 1 0\n 3 0 0 1 1 0\n 4 0 0 1 1 0\n 5 0 0 1 1 0\n Phase no.:  2\n 6 0 0 1 1 0\n", true);
  EXPECT_EQ(R.refl.size(), 5u);
  // TABs between the numbers of a reflection line are blanks.
  run_input(base, "\t1\t0\t0\t3\t4\t5\n 2 0 0 1 1 0\t\n", true);
  ASSERT_EQ(R.refl.size(), 2u);
  EXPECT_EQ(R.refl[0].fobs, 3.0);
  EXPECT_EQ(R.refl[0].phase, 5.0);

  // Grid: 10 A with |h| <= 12 gives 64 (40 raised), 5 A with |k| <= 15 gives 31 raised to 32.
  const std::string wide = " 12 15 1 1 1 0\n -3 -2 -1 1 1 0\n";
  run_input(base, wide, true);
  EXPECT_EQ(R.grid, (std::array<int, 3>{64, 32, 32}));
  EXPECT_EQ(R.hmin, (std::array<int, 3>{-3, -2, -1}));
  EXPECT_EQ(R.hmax, (std::array<int, 3>{12, 15, 1}));
  const std::string modified = run_input(base + "grid 20 40 40\n", wide, true);
  EXPECT_EQ(R.grid, (std::array<int, 3>{64, 32, 32}));
  EXPECT_NE(modified.find(" => Modifying your Grid dimensions: Grid > 2 H max"), std::string::npos);
  run_input(base + "grid 30 33 9\n", wide, true);
  EXPECT_EQ(R.grid, (std::array<int, 3>{32, 64, 16}));
  run_input(base + "grid 32 64 16\n", wide, true);
  EXPECT_EQ(R.grid, (std::array<int, 3>{32, 64, 16}));

  // Limits: a sigma factor alone keeps the list's range; given limits are tightened to it.
  run_input(base + "refl sigm 2\n", " 1 0 0 1 1 0\n 4 0 0 1 1 0\n", true);
  EXPECT_NEAR(R.s_min, 0.05, 1e-12);
  EXPECT_NEAR(R.s_max, 0.2, 1e-12);
  run_input(base + "refl smin 0.01\nrefl smax 0.1\n", " 1 0 0 1 1 0\n 4 0 0 1 1 0\n", true);
  EXPECT_NEAR(R.s_min, 0.05, 1e-12);
  EXPECT_NEAR(R.s_max, 0.1, 1e-12);
}

// Missing commands stop the step with their message.
TEST(FourierReaders, RequiredCommands) {
  Scratch s;
  struct Case {
    std::string inp, message;
  };
  for (const Case& c : {Case{"spgr P 1\nfour fobs\n", "You must provide cell parameters"},
                        Case{"cell 5 5 5 90 90 90\nfour fobs\n", "You must provide the symbol of the Space Group"},
                        Case{Head, "You need give the type of Fourier synthesis"},
                        Case{Head + "four fobs\n", "You must provide a Reflections File"},
                        Case{Head + "four fobs\nfile fou r.fou\nform fo fc ph\n", "No defined HKL-index"}}) {
    SCOPED_TRACE(c.message);
    const std::string listing = run_input(c.inp, " 1 0 0 1 1 0\n", true);
    EXPECT_NE(Fourier_Run.Err, 0);
    EXPECT_NE(listing.find(" => Message Error: " + c.message), std::string::npos) << listing;
  }
}

// The peak table: the count, the heads at their columns, labels right-justified in 11.
TEST(FourierReaders, PeakTableColumns) {
  Scratch s;
  auto& R = Fourier_Run;
  R.npeaks_found = 10;
  R.peaks.assign(10, {0.5, 0.25, 0.0, 1.0, -1.23456});
  file_units::open(31, "t.pks", file_units::Mode::Write);
  fourier::Write_Peaks_Table(31);
  file_units::close(31);
  std::istringstream in(slurp("t.pks"));
  std::vector<std::string> l;
  for (std::string x; std::getline(in, x);) l.push_back(x);
  ASSERT_EQ(l.size(), 14u);
  EXPECT_EQ(l[0], "       Number of Peaks =    10");
  EXPECT_EQ(l[2], "       Peak    x/a       y/b       z/c      Occ      Density");
  EXPECT_EQ(l[13], "      Pk_10    0.5000    0.2500    0.0000    1.0000   -1.2346");
  R.npeaks_found = 0;
  R.peaks.clear();
}

}  // namespace

namespace {

// An atom file replaces the atoms (labels of 10 characters), each atom's occupancy is that of its
// site; every line of the file is an atom line, so a trailing blank line is refused.
TEST(FourierReaders, AtomFileAndSiteOccupancies) {
  Scratch s;
  const auto& R = Fourier_Run;
  std::ofstream("a.atm") << "Fe_long_label 0 0 0\nO1 0.1 0.2 0.3\n";
  const std::string inp = "cell 5 5 5 90 90 90\nspgr P -1\nfile atom a.atm\nfour fobs\nfile fou r.fou\n";
  run_input(inp, " 1 0 0 1 1 0\n", true);
  ASSERT_EQ(R.Err, 0);
  ASSERT_EQ(R.atoms.N_Atoms, 2);
  EXPECT_EQ(R.atoms.Atom[0].Label, "Fe_long_la");
  EXPECT_EQ(R.atoms.Atom[0].Occ, 0.5);  // on the inversion centre
  EXPECT_EQ(R.atoms.Atom[1].Occ, 1.0);
  // The reverse order of the two file commands reads both files as well.
  run_input("cell 5 5 5 90 90 90\nspgr P -1\nfile fou r.fou\nfile atom a.atm\nfour fobs\n", " 1 0 0 1 1 0\n", true);
  EXPECT_EQ(R.Err, 0);
  EXPECT_EQ(R.file_mode, 3);
  std::ofstream("a.atm") << "Fe1 0 0 0\n\n";
  const std::string listing = run_input(inp, " 1 0 0 1 1 0\n", true);
  EXPECT_NE(listing.find(" => Message Error: In coordinates of the atom\n"), std::string::npos)
      << listing;
}

// A maximum-entropy density on the whole cell is taken as stored; one on half of the cell along
// a is completed by the inversion images to twice the points along a.
TEST(FourierReaders, MaximumEntropyDensity) {
  Scratch s;
  const auto& R = Fourier_Run;
  const auto write_den = [](const std::string& upper_a) {
    std::ofstream f("m.den");
    f << "density\n   2   2   2\n 0.000 " << upper_a << "\n 0.000 1.000\n 0.000 1.000\ntext\n";
    f << "     1.000     2.000     3.000     4.000     5.000     6.000     7.000     8.000\n";
  };
  write_den("1.000");
  run_input("cell 5 5 5 90 90 90\nspgr P -1\nfour fobs mem m.den\n", "", true);
  ASSERT_EQ(R.Err, 0);
  fourier::Load_MEM_Density();
  ASSERT_EQ(R.Err, 0);
  EXPECT_EQ(R.grid, (std::array<int, 3>{2, 2, 2}));
  EXPECT_EQ(R.rho(2, 1, 1), 2.0);
  EXPECT_EQ(R.rho(1, 2, 2), 7.0);
  EXPECT_EQ(R.rho_max, 8.0);
  write_den("0.500");
  run_input("cell 5 5 5 90 90 90\nspgr P -1\nfour fobs mem m.den\n", "", true);
  fourier::Load_MEM_Density();
  ASSERT_EQ(R.Err, 0);
  EXPECT_EQ(R.grid, (std::array<int, 3>{4, 2, 2}));
  EXPECT_EQ(R.limits[1], 1.0);
  // Point (x, y, z) = (3/4, 1/2, 1/2) is the image of (1/4, 1/2, 1/2), the stored value 8.
  EXPECT_EQ(R.rho(4, 2, 2), 8.0);
  EXPECT_EQ(R.rho(3, 1, 1), 0.0);  // (1/2, 0, 0) is no image of a stored point
  write_den("0.000");
  run_input("cell 5 5 5 90 90 90\nspgr P -1\nfour fobs mem m.den\n", "", true);
  fourier::Load_MEM_Density();
  EXPECT_NE(R.Err, 0);
}

}  // namespace
