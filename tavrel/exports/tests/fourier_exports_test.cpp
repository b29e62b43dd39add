// Tests of the exports of the first phase: the SHELX instruction file read back by the library's
// SHELX reader, the Fourier input parsed by its keyword rules, and the keyword files of the
// charge-flipping and density-analysis programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/fourier_exports.h"
#include "tavrel/exports/tests/writer_fixtures.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_driver.h"
#include "tavrel/run_state.h"
#include "text/fixed_format.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
namespace sym = KSX_Crystallographic_Symmetry;
using testing::lines_of;
using testing::read_file;
using testing::Scratch_Folder;

constexpr double Pi = 3.14159265358979323846;

struct Test_Atom {
  std::string label, species;
  double x, y, z, biso, occ;
  std::array<double, 6> beta{};  // anisotropic when beta[0] is not 0
};

// Phase 1 as the control-file reader and the set-up leave it: group, cell, atoms with their
// site multiplicities and species of pattern 1 numbered by first occurrence.
void set_phase(const std::string& symbol, const std::array<double, 6>& cell, const std::vector<Test_Atom>& atoms) {
  auto& J = job::Current();
  testing::reset_model();
  J.Status.File_Names(0) = "exp";
  J.Control.Title = "Exported structure";
  J.Control.Lambda1(1) = 1.5406;
  J.Control.Nph = 1;
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Nat = static_cast<int>(atoms.size());
  f.Isy = 0;
  J.Control.Spg_Symbol(1) = symbol;
  sym::init_err_symm();
  sym::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(1));
  ASSERT_FALSE(sym::Symm_Error) << symbol << ": " << sym::Symm_Error_Text;
  Read_Pcr_Basis_Functions(J, 1, symbol);
  KSX_Crystal_Metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, J.Control.Phase_Cells(1));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Test_Atom& t = atoms[i];
    const int a = static_cast<int>(i) + 1;
    J.Control.Atom_Label(a) = t.label;
    J.Control.Atom_Typ(a) = t.species;
    const double v[5] = {t.x, t.y, t.z, t.biso, t.occ};
    for (int k = 1; k <= 5; ++k) J.Control.Atom_Params.Value(a, k) = v[k - 1];
    J.Control.Atom_N_t(a) = t.beta[0] != 0.0 ? 2 : 0;
    for (int k = 0; k < 6; ++k) J.Control.Atom_Params.Value(a, Slot_Beta + k) = t.beta[static_cast<std::size_t>(k)] * 1.0e-4;
    J.Control.Atom_Mult(a) = sym::get_multip_pos({t.x, t.y, t.z}, J.Control.Phase_Space_Groups(1));
    auto it = std::find(names.begin(), names.end(), t.species);
    if (it == names.end()) {
      names.push_back(t.species);
      it = names.end() - 1;
    }
    const int s = static_cast<int>(it - names.begin()) + 1;
    J.Structure.Atom_Species(a, 1, 1) = s;
    J.Structure.Species_Code(s, 1) = t.species;
  }
  J.Structure.N_Species(1) = static_cast<int>(names.size());
}

struct Shelx_Read {
  KSX_Crystal_Metrics::Cell_Type cell;
  sym::SpaceGroup_Type group;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
};

Shelx_Read read_shelx(const std::string& name) {
  Shelx_Read r;
  KSX_Structure_Input::Input_Error = false;
  KSX_Structure_Input::Read_Xtal_Structure_File(name, r.cell, r.group, r.atoms, "shx");
  EXPECT_FALSE(KSX_Structure_Input::Input_Error) << KSX_Structure_Input::Input_Error_Text;
  return r;
}

// The points of the orbit of x, each reduced into [0, 1) and rounded, as a set.
std::set<std::array<long, 3>> orbit(const sym::SpaceGroup_Type& g, const std::array<double, 3>& x) {
  std::set<std::array<long, 3>> s;
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& op = g.Ops[static_cast<std::size_t>(k)];
    std::array<long, 3> p{};
    for (int i = 0; i < 3; ++i) {
      double v = op.Translation[i];
      for (int j = 0; j < 3; ++j) v += op.Rotation[i][j] * x[j];
      v -= std::floor(v);
      p[i] = std::lround(v * 1.0e5) % 100000;
    }
    s.insert(p);
  }
  return s;
}

std::vector<std::string> cards(const std::vector<std::string>& lines, const std::string& key) {
  std::vector<std::string> c;
  for (const std::string& l : lines)
    if (l.rfind(key, 0) == 0) c.push_back(l);
  return c;
}

const std::array<double, 6> Pbso4_Cell{8.4797, 5.3978, 6.9569, 90.0, 90.0, 90.0};

std::vector<Test_Atom> pbso4_atoms() {
  return {{"Pb", "PB", 0.1879, 0.25, 0.1673, 1.30, 0.5, {28.0, 68.0, 40.0, 0.0, -3.0, 0.0}},
          {"S", "S", 0.0633, 0.25, 0.6842, 0.50, 0.5},
          {"O1", "O", 0.9083, 0.25, 0.5958, 2.00, 0.5},
          {"O2", "O", 0.1943, 0.25, 0.5433, 1.50, 0.5},
          {"O3", "O", 0.0810, 0.0265, 0.8089, 0.78957, 1.0}};
}

// ---- SHELX instruction file ----

// Lattice card by group, read back by the library's reader to the same group: the inversion is
// implied only when it lies at the origin, so groups with the centre elsewhere (origin choice 1)
// list their inverted operators and keep a negative lattice number.
TEST(ShelxIns, LatticeCardAndOperatorsRebuildTheSameGroup) {
  const struct {
    const char* symbol;
    int latt, symm;
  } cases[] = {{"P 21/c", 1, 1},      {"P 21 21 21", -1, 3}, {"C 2/c", 7, 1},   {"F d -3 m", 4, 23},
               {"I 4", -2, 3},        {"P 1", -1, 0},        {"I 41/a:1", -2, 7}, {"P 4/n:1", -1, 7},
               {"R -3 c", 3, 5}};
  const std::array<double, 3> general{0.1234, 0.2345, 0.3456};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    Scratch_Folder dir("shelx_latt");
    set_phase(c.symbol, {8.0, 8.0, 8.0, 90.0, 90.0, 90.0}, {{"Fe1", "FE", general[0], general[1], general[2], 0.5, 1.0}});
    Write_Shelx_Ins(job::Current(), 1);
    const std::vector<std::string> l = lines_of(read_file("exp.ins"));
    ASSERT_EQ(cards(l, "LATT").size(), 1u);
    EXPECT_EQ(cards(l, "LATT")[0], "LATT " + fixfmt::I(c.latt, 3));
    EXPECT_EQ(static_cast<int>(cards(l, "SYMM").size()), c.symm);
    const Shelx_Read r = read_shelx("exp.ins");
    const sym::SpaceGroup_Type& g = job::Current().Control.Phase_Space_Groups(1);
    EXPECT_EQ(r.group.Multiplicity, g.Multiplicity);
    EXPECT_EQ(orbit(r.group, general), orbit(g, general));
    // One atom of full occupancy on the general position: the cell holds M of them.
    EXPECT_EQ(cards(l, "UNIT")[0], "UNIT " + fixfmt::I(g.Multiplicity, 4));
  }
}

// The PbSO4 structure with anisotropic Pb comes back from the library's reader with the same
// cell, coordinates, occupancies, displacements and species; every card fits SHELX's 80
// columns, the atoms precede HKLF and END ends the file.
TEST(ShelxIns, StructureReadsBackThroughTheLibraryReader) {
  auto& J = job::Current();
  Scratch_Folder dir("shelx_pbso4");
  set_phase("P n m a", Pbso4_Cell, pbso4_atoms());
  J.Control.Title = "COMM PbSO4 export";
  J.Structure.Atom_Species(2, 1, 1) = -2;  // a species stored with its sign: written by its number
  Write_Shelx_Ins(J, 1);
  const std::vector<std::string> l = lines_of(read_file("exp.ins"));
  for (const std::string& s : l) EXPECT_LE(s.size(), 80u) << s;
  EXPECT_EQ(l.front(), "TITL  PbSO4 export");
  EXPECT_EQ(l[1], "CELL   1.5406    8.4797    5.3978    6.9569   90.0000   90.0000   90.0000");
  EXPECT_EQ(l[2], "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000");
  EXPECT_EQ(cards(l, "SFAC"), std::vector<std::string>{"SFAC  PB  S  O"});
  EXPECT_EQ(cards(l, "UNIT"), std::vector<std::string>{"UNIT    4   4  16"});
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], "HKLF 3");
  EXPECT_EQ(l.back(), "END  ");
  const auto fvar = std::find(l.begin(), l.end(), "FVAR  1.0");
  ASSERT_NE(fvar, l.end());
  ASSERT_GE(l.end() - fvar, 9);
  // Anisotropic Pb: its card ends in "=" within 80 columns, U33 U23 U13 U12 follow.
  EXPECT_EQ((fvar + 1)->substr(0, 10), "Pb      1 ");
  EXPECT_EQ((fvar + 1)->substr(76), " = ");
  EXPECT_EQ(*(fvar + 3), "S       2      0.06330     0.25000     0.68420    10.50000     0.00633");
  EXPECT_EQ(*(fvar + 6), "O3      3      0.08100     0.02650     0.80890    11.00000     0.01000");

  const Shelx_Read r = read_shelx("exp.ins");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r.cell.cell_len[i], Pbso4_Cell[static_cast<std::size_t>(i)], 1.0e-4);
    EXPECT_NEAR(r.cell.cell_ang[i], 90.0, 1.0e-4);
  }
  EXPECT_EQ(r.group.Multiplicity, 8);
  EXPECT_EQ(orbit(r.group, {0.11, 0.22, 0.33}), orbit(J.Control.Phase_Space_Groups(1), {0.11, 0.22, 0.33}));
  const std::vector<Test_Atom> in = pbso4_atoms();
  ASSERT_EQ(r.atoms.N_Atoms, 5);
  const char* symbols[] = {"PB", "S", "O", "O", "O"};
  for (int i = 0; i < 5; ++i) {
    const KSX_Atoms::Xtal_Atom_Type& a = r.atoms.Atom[static_cast<std::size_t>(i)];
    const Test_Atom& t = in[static_cast<std::size_t>(i)];
    SCOPED_TRACE(t.label);
    EXPECT_EQ(a.Label, t.label);
    EXPECT_EQ(a.Chem_Symbol, symbols[i]);
    EXPECT_NEAR(a.X[0], t.x, 1.0e-5);
    EXPECT_NEAR(a.X[1], t.y, 1.0e-5);
    EXPECT_NEAR(a.X[2], t.z, 1.0e-5);
    EXPECT_NEAR(a.Occ, t.occ, 1.0e-5);
    if (i == 0) {
      ASSERT_EQ(a.Thermal_Type, "aniso");
      // The reader turns U back into betas: those of the model.
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.U[static_cast<std::size_t>(k)] * 1.0e4, t.beta[static_cast<std::size_t>(k)], 0.02) << k;
    } else {
      EXPECT_NEAR(a.Biso, t.biso, 5.0e-4);
    }
  }
}

// Occupancies are scaled to a full first site; contents count whole atoms even where the
// occupancy is a rounded third; species of the same kind share one SFAC entry.
TEST(ShelxIns, OccupanciesAndContents) {
  auto& J = job::Current();
  Scratch_Folder dir("shelx_occ");
  // P 63/m, 4f (1/3, 2/3, z): M = 12, Occ = 4/12 written 0.33333; the cell holds 4 atoms.
  set_phase("P 63/m", {5.0, 5.0, 8.0, 90.0, 90.0, 120.0},
            {{"Ca1", "CA", 1.0 / 3.0, 2.0 / 3.0, 0.02, 0.5, 0.33333},
             {"Ca2", "CA", 0.1, 0.2, 0.25, 0.5, 0.5},
             {"O1", "O", 0.3, 0.1, 0.4, 0.5, 0.5}});  // half a general site
  Write_Shelx_Ins(J, 1);
  const std::vector<std::string> l = lines_of(read_file("exp.ins"));
  EXPECT_EQ(cards(l, "SFAC"), std::vector<std::string>{"SFAC  CA  O"});
  EXPECT_EQ(cards(l, "UNIT"), std::vector<std::string>{"UNIT   10   6"});
  const Shelx_Read r = read_shelx("exp.ins");
  ASSERT_EQ(r.atoms.N_Atoms, 3);
  EXPECT_NEAR(r.atoms.Atom[0].Occ, 0.33333, 2.0e-5);
  EXPECT_NEAR(r.atoms.Atom[2].Occ, 0.5, 2.0e-5);

  // A first atom that fills half of its site: every occupancy doubles.
  set_phase("P n m a", Pbso4_Cell, {{"Pb", "PB", 0.19, 0.25, 0.17, 1.0, 0.25}, {"O3", "O", 0.08, 0.03, 0.81, 1.0, 0.5}});
  Write_Shelx_Ins(J, 1);
  const Shelx_Read h = read_shelx("exp.ins");
  ASSERT_EQ(h.atoms.N_Atoms, 2);
  EXPECT_NEAR(h.atoms.Atom[0].Occ, 0.5, 1.0e-5);
  EXPECT_NEAR(h.atoms.Atom[1].Occ, 1.0, 1.0e-5);
}

// Sixteen species of four-letter names do not fit one SFAC card of 80 columns: they continue on
// a second card, and UNIT keeps one count for each.
TEST(ShelxIns, LongSpeciesListContinuesOnASecondCard) {
  Scratch_Folder dir("shelx_sfac");
  std::vector<Test_Atom> atoms;
  for (int i = 0; i < 16; ++i)
    atoms.push_back({"A" + std::to_string(i + 1), "X" + std::string(1, static_cast<char>('A' + i)) + "3+",
                     0.05 * i + 0.01, 0.2, 0.3, 0.5, 1.0});
  set_phase("P 1", {5.0, 6.0, 7.0, 90.0, 90.0, 90.0}, atoms);
  Write_Shelx_Ins(job::Current(), 1);
  const std::vector<std::string> l = lines_of(read_file("exp.ins"));
  const std::vector<std::string> sfac = cards(l, "SFAC");
  ASSERT_EQ(sfac.size(), 2u);
  std::vector<std::string> names;
  for (const std::string& c : sfac) {
    EXPECT_LE(c.size(), 80u) << c;
    std::istringstream in(c.substr(4));
    for (std::string w; in >> w;) names.push_back(w);
  }
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names.front(), "XA3+");
  EXPECT_EQ(names.back(), "XP3+");
  std::string unit = "UNIT ";
  for (int i = 0; i < 16; ++i) unit += "   1";
  EXPECT_EQ(cards(l, "UNIT")[0], unit);
}

// A file that cannot be written whole is reported with the system's reason and the earlier
// file stays as it was; one that cannot be opened stops the run naming it.
TEST(ShelxIns, FailedWriteKeepsTheEarlierFile) {
  auto& J = job::Current();
  Scratch_Folder dir("shelx_fail");
  set_phase("P n m a", Pbso4_Cell, pbso4_atoms());
  testing::write_file("exp.ins", "earlier file\n");
  testing::Captured_Console console;
  J.Status.Job_Abnormal_End = false;
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const rlimit small{200, saved.rlim_max};
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  Write_Shelx_Ins(J, 1);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(J.Status.Job_Abnormal_End);
  EXPECT_TRUE(console.has_line(" => Error writing file: exp.ins (" + std::system_category().message(EFBIG) + ")"));
  EXPECT_EQ(read_file("exp.ins"), "earlier file\n");
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  J.Status.Job_Abnormal_End = false;

  J.Status.File_Names(0) = "no_such_folder/exp";
  try {
    Write_Shelx_Ins(J, 1);
    ADD_FAILURE() << "the run goes on without its file";
  } catch (const Program_Stop& stop) {
    EXPECT_NE(stop.Text.find("Error opening file: no_such_folder/exp.ins"), std::string::npos) << stop.Text;
  }
}

// ---- Fourier input ----

// What the Fourier program takes from its input file (first four letters of each command, case
// blind, "!" lines and empty lines skipped).
struct Fourier_Input {
  std::string title, symbol, kind, file, form;
  std::vector<double> cell;
  struct Atom {
    std::string label;
    double x, y, z, occ;
  };
  std::vector<Atom> atoms;
  int scan = -1;
  bool ended = false;
};

Fourier_Input parse_fourier(const std::string& name) {
  Fourier_Input in;
  for (std::string line : lines_of(read_file(name))) {
    line = line.substr(0, 80);
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos || line[b] == '!') continue;
    line = line.substr(b);
    const std::size_t sp = line.find(' ');
    std::string key = line.substr(0, std::min<std::size_t>(4, sp));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t r = sp == std::string::npos ? std::string::npos : line.find_first_not_of(' ', sp);
    std::string rest = r == std::string::npos ? "" : line.substr(r);
    std::istringstream words(rest);
    if (key == "titl") {
      in.title = rest;
    } else if (key == "cell") {
      for (double v; words >> v;) in.cell.push_back(v);
    } else if (key == "atom") {
      Fourier_Input::Atom a;
      words >> a.label >> a.x >> a.y >> a.z >> a.occ;
      in.atoms.push_back(a);
    } else if (key == "spgr") {
      in.symbol = rest.substr(0, 12);
    } else if (key == "four") {
      in.kind = rest;
    } else if (key == "file") {
      std::string what, file;
      words >> what >> file;
      if (what == "fou") in.file = file;
    } else if (key == "form") {
      in.form = rest;
    } else if (key == "scan") {
      words >> in.scan;
    } else if (key == "end") {
      in.ended = true;
      break;
    }
  }
  return in;
}

TEST(FourierTemplate, PbSO4InputReadsBackToThePhase) {
  Scratch_Folder dir("fourier_pbso4");
  set_phase("P n m a", Pbso4_Cell, pbso4_atoms());
  job::Current().Control.Fou(1) = 4;
  Write_Fourier_Template(job::Current(), 1);
  const Fourier_Input in = parse_fourier("exp.inp");
  EXPECT_TRUE(in.ended);
  EXPECT_EQ(in.title, "Exported structure");
  ASSERT_EQ(in.cell.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(in.cell[static_cast<std::size_t>(k)], Pbso4_Cell[static_cast<std::size_t>(k)], 1.0e-4);
  EXPECT_EQ(in.symbol, "P n m a     ");
  EXPECT_EQ(in.kind, "Fobs ");
  EXPECT_EQ(in.file, "exp.fou");
  EXPECT_EQ(in.form, "h k l fo fc phase");
  EXPECT_EQ(in.scan, 5);
  const std::vector<Test_Atom> atoms = pbso4_atoms();
  ASSERT_EQ(in.atoms.size(), atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    EXPECT_EQ(in.atoms[i].label, atoms[i].label);
    EXPECT_NEAR(in.atoms[i].x, atoms[i].x, 1.0e-5);
    EXPECT_NEAR(in.atoms[i].y, atoms[i].y, 1.0e-5);
    EXPECT_NEAR(in.atoms[i].z, atoms[i].z, 1.0e-5);
    EXPECT_NEAR(in.atoms[i].occ, 1.0, 1.0e-5);  // every site of PbSO4 is full
  }
  // The lines around the cell and the group, blank lines included.
  const std::vector<std::string> l = lines_of(read_file("exp.inp"));
  EXPECT_EQ(l[0], "  ! Template file to be used with the program FOURIER");
  EXPECT_EQ(l[2], "Titl  Exported structure");
  EXPECT_EQ(l[5], "Cell      8.4797    5.3978    6.9569   90.0000   90.0000   90.0000");
  EXPECT_EQ(l[7], "  ! Atoms in the asymmetric unit ");
  EXPECT_EQ(l[8], "Atom  Pb       0.18790   0.25000   0.16730   1.00000");
  EXPECT_EQ(l[15], "Spgr P n m a" + std::string(13, ' '));
}

// The switches and phases that change the file: synthesis kind, column layout, file name, peak
// count and occupancies.
TEST(FourierTemplate, SwitchesAndOccupancies) {
  auto& J = job::Current();
  const struct {
    const char* name;
    int fou, jbt, patterns, pattern;
    std::vector<Test_Atom> atoms;
    std::string kind, form, file;
    int scan;
    std::vector<double> occ;
  } cases[] = {
      {"Fou 3", 3, 0, 1, 1, {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 1.0}}, "Fobs ", "h k l   A  B  fo ", "exp.fou", 5, {1.0}},
      {"Fou 5", 5, 0, 1, 1, {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 1.0}}, "Fobs ", "", "exp.fou", 5, {1.0}},
      // The file of Fou 6 holds the coefficients A and B of the map.
      {"Fou 6", -6, 0, 1, 1, {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 1.0}}, "aabb", "h k l   A  B", "exp.fou", 5, {1.0}},
      {"profile matching", 4, 2, 1, 1, {}, "Patt FOSQ", "h k l fo fc phase", "exp.fou", 5, {}},
      {"pattern 2 of 2", 4, 0, 2, 2, {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 1.0}}, "Fobs ", "h k l fo fc phase", "exp_2.fou", 5, {1.0}},
      // Mixed Fe/Co on the first site (chemical 0.6 and 0.4) and a full general site.
      {"shared first site", 4, 0, 1, 1,
       {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 0.6}, {"Co", "CO", 0.1, 0.2, 0.3, 0.5, 0.4}, {"O", "O", 0.3, 0.1, 0.2, 0.5, 1.0}},
       "Fobs ", "h k l fo fc phase", "exp.fou", 5, {0.6, 0.4, 1.0}},
      // A first atom with half of its site: every occupancy doubles.
      {"half first site", 4, 0, 1, 1, {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 0.5}, {"O", "O", 0.3, 0.1, 0.2, 0.5, 0.25}},
       "Fobs ", "h k l fo fc phase", "exp.fou", 5, {1.0, 0.5}},
      // An empty first site: the occupancies stay as they are, with no NaN.
      {"empty first site", 4, 0, 1, 1, {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 0.0}, {"O", "O", 0.3, 0.1, 0.2, 0.5, 0.5}},
       "Fobs ", "h k l fo fc phase", "exp.fou", 5, {0.0, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder dir("fourier_switches");
    set_phase("P -1", {5.0, 6.0, 7.0, 80.0, 85.0, 95.0}, c.atoms);  // M = 2: a general site has Occ 1
    J.Control.Fou(c.pattern) = c.fou;
    J.Control.Phase_Flags(1).Jbt = c.jbt;
    J.Control.Pattern_Count = c.patterns;
    J.Files.Pattern_Suffix_On = c.patterns > 1;
    Write_Fourier_Template(J, c.pattern);
    J.Files.Pattern_Suffix_On = false;
    const Fourier_Input in = parse_fourier("exp.inp");
    EXPECT_EQ(in.kind, c.kind);
    EXPECT_EQ(in.form, c.form);
    EXPECT_EQ(in.file, c.file);
    EXPECT_EQ(in.scan, c.scan);
    ASSERT_EQ(in.atoms.size(), c.occ.size());
    for (std::size_t i = 0; i < c.occ.size(); ++i) EXPECT_NEAR(in.atoms[i].occ, c.occ[i], 1.0e-5) << i;
    const std::vector<std::string> l = lines_of(read_file("exp.inp"));
    const auto form = std::find(l.begin(), l.end(), "  ! Format of the Fourier-reflection file");
    ASSERT_NE(form, l.end());
    EXPECT_EQ(*(form + 1), c.form.empty() ? "  ! List distances" : "Form    " + c.form);
    if (c.atoms.empty()) {
      // No atom lines: the cell line, two empty lines, then the group's comment.
      EXPECT_EQ(l[6], "");
      EXPECT_EQ(l[7], "");
      EXPECT_EQ(l[8], "  ! Space group symbol");
    }
  }
  // Twelve atoms: twelve peaks.
  Scratch_Folder dir("fourier_scan");
  std::vector<Test_Atom> many;
  for (int i = 0; i < 12; ++i) many.push_back({"C" + std::to_string(i + 1), "C", 0.05 * i + 0.01, 0.2, 0.3, 0.5, 1.0});
  set_phase("P -1", {5.0, 6.0, 7.0, 80.0, 85.0, 95.0}, many);
  J.Control.Fou(1) = 3;
  Write_Fourier_Template(J, 1);
  EXPECT_NE(read_file("exp.inp").find("\nScan  12\n"), std::string::npos);
}

// ---- charge-flipping and density-analysis keyword files ----

// The operator lines, with their commas replaced by two blanks, back into operator texts.
std::vector<std::string> operators_between(const std::vector<std::string>& l, std::size_t& at) {
  std::vector<std::string> ops;
  while (at < l.size() && l[at] != "symmetry") ++at;
  for (++at; at < l.size() && l[at] != "endsymmetry"; ++at) {
    EXPECT_EQ(l[at].size(), 48u) << l[at];
    std::istringstream in(l[at]);
    std::string op, part;
    while (in >> part) op += (op.empty() ? "" : ",") + part;
    ops.push_back(op);
  }
  return ops;
}

TEST(SuperflipAndEdma, CrystalDataReadBackToThePhase) {
  auto& J = job::Current();
  Scratch_Folder dir("superflip");
  // Fe and O on general sites of P 21/c: 8 Fe and 12 O in the cell.
  set_phase("P 21/c", {5.0, 6.0, 7.0, 90.0, 100.0, 90.0},
            {{"Fe1", "FE", 0.1, 0.2, 0.3, 0.5, 1.0},
             {"O1", "O", 0.3, 0.1, 0.2, 0.5, 1.0},
             {"Fe2", "FE", 0.6, 0.7, 0.8, 0.5, 1.0},
             {"O2", "O", 0.2, 0.4, 0.1, 0.5, 1.0},
             {"O3", "O", 0.7, 0.6, 0.4, 0.5, 1.0}});
  Write_Superflip_Input(J, 1);
  Write_Edma_Input(J, 1);
  for (const char* name : {"exp.spf", "edma.input"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> l = lines_of(read_file(name));
    EXPECT_NE(std::find(l.begin(), l.end(), "composition   Fe8  O12"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "cell     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "# Space group  P 21/c"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "title Exported structure"), l.end());
    std::size_t at = 0;
    std::vector<std::string> ops = operators_between(l, at);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(l[at - 4].substr(0, 7), "x  y  z");
    sym::SpaceGroup_Type g;
    sym::init_err_symm();
    sym::Set_SpaceGroup("", g, &ops, static_cast<int>(ops.size()), "FIX");
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    EXPECT_EQ(orbit(g, {0.11, 0.22, 0.33}), orbit(job::Current().Control.Phase_Space_Groups(1), {0.11, 0.22, 0.33}));
  }
  const std::vector<std::string> spf = lines_of(read_file("exp.spf"));
  EXPECT_EQ(spf.front(), "# Superflip input file from Tavrel");
  EXPECT_EQ(spf[spf.size() - 2], "fbegin  exp.fou");
  EXPECT_EQ(spf.back(), "endf");
  const std::vector<std::string> edma = lines_of(read_file("edma.input"));
  EXPECT_EQ(edma.front(), "# EDMA input file from Tavrel");
  EXPECT_EQ(edma.back(), "endsymmetry");
}

// Element names from the species names; whole atoms from rounded thirds; a phase without atoms
// gets the comment line in both files.
TEST(SuperflipAndEdma, CompositionLine) {
  auto& J = job::Current();
  const struct {
    const char* name;
    std::vector<Test_Atom> atoms;
    std::string line;
  } cases[] = {
      {"ions", {{"Cu", "CU2+", 0.1, 0.2, 0.3, 0.5, 1.0}, {"O", "O", 0.3, 0.1, 0.2, 0.5, 1.0}}, "composition   Cu2+2  O2"},
      {"empty", {}, "#composition C62 H46 N14 (cell content !)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder dir("composition");
    set_phase("P -1", {5.0, 6.0, 7.0, 80.0, 85.0, 95.0}, c.atoms);
    Write_Superflip_Input(J, 1);
    Write_Edma_Input(J, 1);
    for (const char* f : {"exp.spf", "edma.input"}) {
      const std::vector<std::string> l = lines_of(read_file(f));
      EXPECT_NE(std::find(l.begin(), l.end(), c.line), l.end()) << f;
    }
  }
  Scratch_Folder dir("composition_third");
  set_phase("P 63/m", {5.0, 5.0, 8.0, 90.0, 90.0, 120.0}, {{"Ca1", "CA", 1.0 / 3.0, 2.0 / 3.0, 0.02, 0.5, 0.33333}});
  Write_Edma_Input(J, 1);
  const std::vector<std::string> l = lines_of(read_file("edma.input"));
  EXPECT_NE(std::find(l.begin(), l.end(), "composition   Ca4"), l.end());
}

}  // namespace
}  // namespace tavrel
