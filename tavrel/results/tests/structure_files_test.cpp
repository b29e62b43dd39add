// The magnetic block of the viewer files in its moment models, the magnetic-domain files and
// the structure-drawing input, on small phases set through the data model. Moments are checked
// by their length in the cell's metric, computed here from the cell constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/results/structure_reports.h"
#include "tavrel/results/structure_viewer.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "tavrel/file_opening.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::lines_of;
using testing::Scratch_Folder;
using testing::Small_Model;

constexpr double Deg = 3.14159265358979323846 / 180.0;

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

void set_cell(int n, std::array<double, 3> len, std::array<double, 3> ang) {
  auto& J = job::Current();
  KSX_Crystal_Metrics::set_crystal_cell(len, ang, J.Control.Phase_Cells(n));
  for (int j = 0; j < 3; ++j) {
    J.Control.Cell_Constants(n, j + 1, 1) = len[j];
    J.Control.Cell_Constants(n, j + 4, 1) = ang[j];
  }
}

void set_atom(int k, const char* label, const char* typ, std::array<double, 3> x, std::array<double, 7> moment) {
  auto& J = job::Current();
  J.Control.Atom_Label(k) = label;
  J.Control.Atom_Typ(k) = typ;
  J.Control.Atom_N_t(k) = 1;
  J.Control.Atom_Imag(k) = 1;
  for (int j = 0; j < 3; ++j) J.Control.Atom_Params.Value(k, 1 + j) = x[j];
  for (int j = 0; j < 7; ++j) J.Control.Atom_Params.Value(k, 6 + j) = moment[j];
}

std::vector<std::string> write_phase(int n, int mode) {
  file_units::open(140, "phase.vzm", file_units::Mode::Write);
  Write_Phase_Vst(job::Current(), n, 0, 140, mode);
  file_units::close(140);
  return lines_of(testing::read_file("phase.vzm"));
}

std::vector<double> numbers_after(const std::string& line, std::size_t from) {
  std::istringstream in(line.substr(from));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Length of a vector given along the unit vectors of the cell axes.
double length_in_cell(const std::vector<double>& v, std::array<double, 3> ang) {
  const double c[3] = {std::cos(ang[0] * Deg), std::cos(ang[1] * Deg), std::cos(ang[2] * Deg)};
  const double G[3][3] = {{1, c[2], c[1]}, {c[2], 1, c[0]}, {c[1], c[0], 1}};
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += v[i] * G[i][j] * v[j];
  return std::sqrt(s);
}

std::vector<std::string> block_of(const std::vector<std::string>& l) {
  std::vector<std::string> b;
  bool in = false;
  for (const std::string& s : l) {
    if (s == "{") in = true;
    if (in) b.push_back(trimmed(s));
    if (s == "}") in = false;
  }
  return b;
}

TEST(StructureFiles, ConeMomentKeepsItsLengthInAMonoclinicCell) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_cone");
  Small_Model m(10, 1);
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 5;
  J.Control.Spg_Symbol(1) = "C 2/m";
  const std::array<double, 3> ang{90.0, 110.0, 90.0};
  set_cell(1, {5.0, 6.0, 10.0}, ang);
  for (int j = 1; j <= 3; ++j) J.Control.Prop_Vectors.Value(j, 1, 1) = j == 3 ? 0.25 : 0.0;
  J.Control.Irf(1, 1) = 0;
  // M = 2 on a cone of half angle 30 degrees about the axis phi = 0, theta = 0 (Cartesian z);
  // phase offset 0.1 and moment phase 0.05.
  set_atom(1, "Fe1", "MFE3", {0.1, 0.2, 0.4}, {2.0, 30.0, 0.1, 0.0, 0.0, 0.0, 0.05});
  const auto b = block_of(write_phase(1, -1));
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(b[1], "LATTICE C");
  EXPECT_EQ(b[2], "K     0.00000   0.00000   0.00000");
  EXPECT_EQ(b[3], "K     0.00000   0.00000   0.25000");
  EXPECT_EQ(b[4], "SYMM  x,y,z");
  EXPECT_EQ(b[5], "MSYM  u,v,w,0.0");
  EXPECT_EQ(b[6].substr(0, 26), "MATOM Fe1     FE      0.10");
  // The fixed part on the zero vector is M cos(psi) along Cartesian z, the rotating part
  // M sin(psi) along x (real) and y (imaginary), whatever the cell's obliquity.
  const auto fixed = numbers_after(b[7], 3), rotating = numbers_after(b[8], 3);
  ASSERT_EQ(fixed.size(), 9u);
  ASSERT_EQ(rotating.size(), 9u);
  EXPECT_EQ(fixed[0], 1);
  EXPECT_NEAR(length_in_cell({fixed[2], fixed[3], fixed[4]}, ang), 2.0 * std::cos(30 * Deg), 2e-5);
  EXPECT_EQ(rotating[0], 2);
  EXPECT_NEAR(length_in_cell({rotating[2], rotating[3], rotating[4]}, ang), 1.0, 2e-5);
  EXPECT_NEAR(length_in_cell({rotating[5], rotating[6], rotating[7]}, ang), 1.0, 2e-5);
  EXPECT_NEAR(rotating[8], 0.25 * 0.4 + 0.1 + 0.05, 1e-5);
  EXPECT_EQ(b[9], "}");
}

TEST(StructureFiles, SharedSitesEnvelopesAndTimeReversalPairs) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_general");
  Small_Model m(10, 1);
  J.Reader.Sym_Lines(1).clear();  // the operators come from the space group, not from stored lines
  J.Control.Spg_Symbol(1) = "P 2/m";
  set_cell(1, {5.0, 6.0, 7.0}, {90.0, 100.0, 90.0});
  J.Reader.Sym_Lines(1).clear();
  J.Control.Phase_Flags(1).Nat = 3;
  J.Control.Phase_Flags(1).Jbt = 1;
  J.Control.Phase_Flags(1).Nvk = 0;
  // Two moments on one site, then a third atom after an envelope instruction.
  set_atom(1, "Fe1", "MFE3", {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  set_atom(2, "Fe1b", "MFE3", {0.0, 0.0, 0.0}, {0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.25});
  set_atom(3, "Co1", "MCO2", {0.5, 0.0, 0.0}, {0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0});
  J.Control.Atom_Text(2) = "# ENVELOP 0.5 COLOR RED";
  J.Control.Atom_Text(3) = "# COLOR BLUE";
  auto b = block_of(write_phase(1, -1));
  ASSERT_EQ(b.size(), 11u);
  EXPECT_EQ(b[2], "K     0.00000   0.00000   0.00000");
  EXPECT_EQ(b[5].substr(0, 11), "MATOM Fe1  ");
  EXPECT_EQ(b[5].substr(b[5].size() - 6), " GROUP");
  EXPECT_EQ(b[6].substr(0, 12), "SKP         ");
  EXPECT_EQ(numbers_after(b[6], 3).at(2), 1.0);
  // The atom on the same site: its moment only, with no tail (the envelope instruction).
  EXPECT_EQ(b[7].substr(0, 3), "SKP");
  EXPECT_EQ(numbers_after(b[7], 3).at(3), 2.0);
  EXPECT_EQ(b[7].substr(b[7].size() - 7), "0.25000");
  EXPECT_EQ(b[8], "MATOM Co1     CO      0.50000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP 0.5 COLOR RED");
  EXPECT_EQ(b[9].substr(b[9].size() - 26), "COLOR  0.00 0.00 1.00 1.00");

  // Nuclear and magnetic in one, with time-reversal signs: one SYMM/MSYM pair per operator of
  // the centric group, the non-magnetic atom before a magnetic one on its site taking its line.
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 2/m", J.Control.Phase_Space_Groups(1));
  J.Control.Phase_Flags(1).Jbt = 10;
  J.Control.Phase_Flags(1).Time_Reversal = {1, -1, 1, -1};
  J.Control.Atom_N_t(1) = 0;
  J.Control.Atom_Text(2) = "";
  const auto l = write_phase(1, -10);
  b = block_of(l);
  std::vector<std::string> msym;
  for (const std::string& s : b)
    if (s.rfind("MSYM", 0) == 0) msym.push_back(s);
  ASSERT_EQ(msym.size(), 4u);
  EXPECT_EQ(msym[0], "MSYM u,v,w,0.0");
  EXPECT_EQ(msym[1], "MSYM u,-v,w,0.0");  // the twofold about b with time reversal
  int matoms = 0;
  for (const std::string& s : b) matoms += s.rfind("MATOM", 0) == 0;
  EXPECT_EQ(matoms, 1);  // Fe1b shares the site of the non-magnetic Fe1
  EXPECT_EQ(Get_Msym_Text({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, 1), "u,v,w               ");
  // With basis functions the atoms are already expanded over the operators: one identity pair.
  J.Control.Phase_Flags(1).Isy = -2;
  J.Control.Phase_Flags(1).Nsym = 2;
  b = block_of(write_phase(1, -10));
  int pairs = 0;
  for (const std::string& s : b) pairs += s.rfind("MSYM", 0) == 0;
  EXPECT_EQ(pairs, 1);
  EXPECT_NE(std::find(b.begin(), b.end(), "MSYM  u,v,w,0.0"), b.end());
}

TEST(StructureFiles, DomainFilesTurnMomentsAndMovePositions) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_domains");
  Small_Model m(10, 1);
  J.Control.Spg_Symbol(1) = "P 1";
  set_cell(1, {5.0, 5.0, 5.0}, {90.0, 90.0, 90.0});
  J.Control.Phase_Flags(1).Nat = 2;
  J.Control.Phase_Flags(1).Jbt = 1;
  set_atom(1, "Fe1", "MFE3", {0.1, 0.2, 0.3}, {1.0, 2.0, 3.0, 0.5, 0.0, 0.0, 0.0});
  set_atom(2, "Fe2", "MFE3", {0.1, 0.2, 0.3}, {0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0});
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  Magnetic_Domain_Set& set = J.Control.Magnetic_Domain_Sets(1);
  set = Magnetic_Domain_Set{};
  set.Count = 3;
  set.Translated = true;
  for (int i = 1; i <= 3; ++i) {
    set.Rotation(i, i, 1) = 1;
    set.Rotation(i, i, 2) = -1;
    set.Rotation(i, i, 3) = 1;
  }
  set.Translation(1, 3) = 0.5;
  Write_Domain_Vst(J, 1);
  std::vector<std::vector<std::string>> blocks;
  for (int e = 1; e <= 3; ++e) {
    const auto l = lines_of(testing::read_file("job_ph1_dom" + std::to_string(e) + ".vzm"));
    ASSERT_GT(l.size(), 3u);
    EXPECT_EQ(l[0], "!   FILE for Vistrel: Magnetic Domain # " + std::to_string(e));
    blocks.push_back(block_of(l));
    ASSERT_EQ(blocks.back().size(), 10u);  // both atoms on the site get their line
  }
  const auto R = [](const std::string& s, std::size_t i) { return numbers_after(s, 3).at(i); };
  EXPECT_EQ(R(blocks[0][6], 2), 1.0);
  EXPECT_EQ(R(blocks[1][6], 2), -1.0);
  EXPECT_EQ(R(blocks[1][6], 4), -3.0);
  EXPECT_EQ(R(blocks[1][6], 5), -0.5);
  EXPECT_EQ(blocks[0][5].substr(0, 33), "MATOM Fe1     FE      0.10000  0.");
  EXPECT_EQ(blocks[2][5].substr(0, 33), "MATOM Fe1     FE      0.60000  0.");
  EXPECT_EQ(blocks[2][7].substr(0, 33), "MATOM Fe2     FE      0.60000  0.");

  // A twin set gives no file.
  std::filesystem::remove("job_ph1_dom1.vzm");
  set.Twin = true;
  Write_Domain_Vst(J, 1);
  EXPECT_FALSE(std::filesystem::exists("job_ph1_dom1.vzm"));
}

TEST(StructureFiles, DrawingInputInBothLayouts) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_sch");
  Small_Model m(10, 1);
  J.Control.Spg_Symbol(1) = "F m -3 m";
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("F m -3 m", J.Control.Phase_Space_Groups(1));
  J.Control.Phase_Flags(1).Nsym = 2;
  J.Control.Phase_Flags(1).Cen = 2;
  J.Control.Phase_Flags(1).Nat = 4;
  const char* labels[4] = {"O1", "Fe12", "Cu", "O_1"};
  for (int k = 1; k <= 4; ++k) {
    J.Control.Atom_Label(k) = labels[k - 1];
    J.Control.Atom_Params.Value(k, 1) = 0.125 * k;
  }
  J.Control.Phase_Flags(1).Jvi = 1;
  Write_Sch_File(J, 1);
  auto l = lines_of(testing::read_file("job1.sch"));
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(l[1], "Remark: F m -3 m            ");
  EXPECT_EQ(l[3], "ATOM O1        0.12500   0.00000   0.00000");
  EXPECT_EQ(l[7], "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1");
  EXPECT_EQ(l[9], "DUPL  1-X,1-Y,1-Z");
  EXPECT_EQ(l[10], "DUPL X, 1/2+Y, 1/2+Z    ");
  EXPECT_EQ(l[12], "DUPL 1/2+X, 1/2+Y, Z    ");
  EXPECT_EQ(l[13], "BOX    0.05  0.05  0.05");

  J.Control.Phase_Flags(1).Jvi = 2;
  Write_Sch_File(J, 1);
  l = lines_of(testing::read_file("job1.sch"));
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(l[0].size(), 79u);
  EXPECT_EQ(l[0][78], 'F');
  EXPECT_EQ(l[12], "O 1     0.12500   0.00000   0.00000");
  EXPECT_EQ(l[13], "Fe 12   0.25000   0.00000   0.00000");
  EXPECT_EQ(l[14], "Cu  1   0.37500   0.00000   0.00000");
  EXPECT_EQ(l[15], "O_ 1    0.50000   0.00000   0.00000");
  // The lattice letter is the symbol's first character that is neither a blank nor "-".
  J.Control.Spg_Symbol(1) = " -I 4";
  Write_Sch_File(J, 1);
  l = lines_of(testing::read_file("job1.sch"));
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0].substr(75), "   I");
}

// Basis functions: each magnetic atom expanded over the operators, named with their number, at
// the transformed position, with the moment summed from real and imaginary coefficients.
TEST(StructureFiles, BasisModelExpandsOverTheOperators) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_basis");
  Small_Model m(10, 1);
  J.Control.Spg_Symbol(1) = "P 21/c";
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", J.Control.Phase_Space_Groups(1));
  set_cell(1, {5.0, 6.0, 7.0}, {90.0, 100.0, 90.0});
  J.Control.Phase_Flags(1).Nat = 2;
  J.Control.Phase_Flags(1).Jbt = 1;
  J.Control.Phase_Flags(1).Isy = -2;
  J.Control.Phase_Flags(1).Nsym = 2;
  J.Control.Phase_Flags(1).N_Bas = 2;
  J.Control.Phase_Flags(1).Basis_Imag = {0, 1};
  // Representation 1: per operator two basis vectors (real part, imaginary part).
  J.Reader.Basis_Functions(1) = {Operator_Basis{{{{1, 0, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {0, 0, 1}}}},
                        Operator_Basis{{{{-1, 0, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {0, 0, -1}}}}};
  set_atom(1, "O1", "O", {0.3, 0.3, 0.3}, {});
  J.Control.Atom_N_t(1) = 0;  // not magnetic: no line
  set_atom(2, "Fe1", "MFE3", {0.1, 0.2, 0.3}, {2.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  const auto b = block_of(write_phase(1, -1));
  ASSERT_EQ(b.size(), 10u);
  // Operator 2 of P 21/c: -x, y+1/2, -z+1/2.
  EXPECT_EQ(b[5], "MATOM Fe1_1       FE      0.10000  0.20000  0.30000  SCALE 1.0 GROUP");
  EXPECT_EQ(b[7], "MATOM Fe1_2       FE     -0.10000  0.70000  0.20000  SCALE 1.0 GROUP");
  // M = 2 (1,0,0) + 3i ((0,1,0) + i (0,0,1)) = (2, 0, -3) + i (0, 3, 0).
  EXPECT_EQ(numbers_after(b[6], 3), (std::vector<double>{1, 1, 2, 0, -3, 0, 3, 0, 0}));
  EXPECT_EQ(numbers_after(b[8], 3), (std::vector<double>{1, 1, -2, 0, 3, 0, 3, 0, 0}));
}

// A mode phase of one atom moved along c by one mode, in several groups: the arrows' moment
// operators, read back as operators, carry the rotations of the group's operators (trigonal and
// hexagonal groups included), and the atoms end at their final positions.
TEST(StructureFiles, ModeArrowsCarryTheRotationsOfEveryOperator) {
  auto& J = job::Current();
  namespace sym = KSX_Crystallographic_Symmetry;
  Scratch_Folder dir("struct_modes");
  for (const char* group : {"P 63/m m c", "R -3 m", "P 4/n b m", "F d -3 m", "P -3 1 c"}) {
    SCOPED_TRACE(group);
    Small_Model m(10, 1);
    file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
    file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write);
    J.Control.Spg_Symbol(1) = group;
    sym::Set_SpaceGroup(group, J.Control.Phase_Space_Groups(1));
    set_cell(1, {5.0, 5.0, 7.0}, {90.0, 90.0, 120.0});
    J.Control.Phase_Flags(1).Nat = 1;
    J.Control.Phase_Flags(1).Jbt = 6;
    J.Control.Atom_Label(1) = "Ti";
    J.Control.Atom_Typ(1) = "TI";
    J.Control.Atom_Params.Value(1, 3) = 0.25;
    J.Control.Phase_Model_Data(1).Pol_Vectors = {{1, "Ti", "GM2-", 0.5, {0.0, 0.0, 1.0}}};
    J.Control.Phase_Model_Data(1).Amp_Flags = {1};
    J.Reader.Amp_Count(1) = 1;
    J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.2;
    Write_Mode_Structures(J, 1, 1);
    file_units::close(Unit::Listing);
    file_units::close(Unit::Summary);
    EXPECT_NEAR(J.Control.Atom_Params.Value(1, 3), 0.25 + 0.2 * 0.5, 1e-12);
    const auto l = lines_of(testing::read_file("job_1_mode_1.vzm"));
    std::vector<std::string> symm, msym;
    for (const std::string& s : l) {
      if (s.rfind("SYMM ", 0) == 0) symm.push_back(trimmed(s.substr(5)));
      if (s.rfind("MSYM ", 0) == 0) msym.push_back(trimmed(s.substr(5)));
    }
    const auto& spg = J.Control.Phase_Space_Groups(1);
    ASSERT_EQ(static_cast<int>(symm.size()), spg.Centred == 1 ? spg.Num_Ops : 2 * spg.Num_Ops);
    ASSERT_EQ(msym.size(), symm.size());
    ASSERT_FALSE(symm.empty());
    for (std::size_t i = 0; i < symm.size(); ++i) {
      std::string text = msym[i];
      ASSERT_EQ(text.substr(text.size() - 5), ", 0.0") << text;
      text.erase(text.size() - 5);
      for (char& c : text) c = c == 'u' ? 'x' : c == 'v' ? 'y' : c == 'w' ? 'z' : c;
      std::array<std::array<int, 3>, 3> want{}, got{};
      sym::read_xsym(symm[i], 1, want);
      sym::read_xsym(text, 1, got);
      EXPECT_FALSE(sym::Symm_Error) << msym[i];
      EXPECT_EQ(got, want) << symm[i] << " / " << msym[i];
    }
    // The arrow of the moved atom: ten times its displacement in A along c.
    bool arrow = false;
    for (const std::string& s : l)
      if (s.rfind("SKP", 0) == 0) {
        EXPECT_NEAR(numbers_after(s, 3).at(4), 10.0 * 7.0 * 0.1, 1e-5);
        arrow = true;
      }
    EXPECT_TRUE(arrow);
    // The KXF file holds the final position.
    EXPECT_NE(testing::read_file("job_1.kxf").find("Atom Ti     TI     0.00000       0.00000       0.35000"),
              std::string::npos);
  }
}

// One Ti atom of a P 4 m m phase with the given polarisation vectors, the first mode fixed;
// the listing and summary are open.
void set_up_mode_phase(const std::vector<Phase_Model_Data_Type::Polarisation_Vector>& vectors) {
  auto& J = job::Current();
  file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
  file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write);
  J.Control.Spg_Symbol(1) = "P 4 m m";
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 4 m m", J.Control.Phase_Space_Groups(1));
  set_cell(1, {4.0, 4.0, 4.0}, {90.0, 90.0, 90.0});
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 6;
  J.Control.Atom_Label(1) = "Ti";
  J.Control.Atom_Typ(1) = "TI";
  J.Control.Phase_Model_Data(1).Pol_Vectors = vectors;
  J.Control.Phase_Model_Data(1).Amp_Flags.assign(vectors.size(), 0);
  J.Control.Phase_Model_Data(1).Amp_Flags[0] = -2;
  J.Reader.Amp_Count(1) = static_cast<int>(vectors.size());
}

// Grouped by representation: one file per representation with its own displaced positions, and
// the representation's global amplitude (the root of the sum of its squared amplitudes).
TEST(StructureFiles, ModeStructuresPerRepresentation) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_irreps");
  Small_Model m(10, 1);
  set_up_mode_phase({{1, "Ti", "GM1", 1.0, {0.0, 0.0, 0.25}},
                     {2, "Ti", "GM5", 1.0, {0.25, 0.0, 0.0}},
                     {3, "Ti", "GM5", 1.0, {0.0, 0.25, 0.0}}});
  const double amp[3] = {0.1, 0.3, 0.4};
  for (int k = 0; k < 3; ++k) J.Control.Phase_Pattern_Params.Value(1, 98 + k, 1) = amp[k];
  Write_Mode_Structures(J, 1, 1);
  file_units::close(Unit::Listing);
  file_units::close(Unit::Summary);
  const auto gm1 = lines_of(testing::read_file("job_1_Irrep_GM1.vzm"));
  const auto gm5 = lines_of(testing::read_file("job_1_Irrep_GM5.vzm"));
  ASSERT_EQ(gm1.size(), 5u);
  ASSERT_EQ(gm5.size(), 5u);
  EXPECT_EQ(numbers_after(gm1[4], 16), (std::vector<double>{0.0, 0.0, 0.025}));
  EXPECT_EQ(numbers_after(gm5[4], 16), (std::vector<double>{0.075, 0.1, 0.0}));
  const std::string sum = testing::read_file("job.sum");
  EXPECT_NE(sum.find("   => Global Amplitude of Representation GM5          :  0.50000"), std::string::npos) << sum;
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 1), 0.075, 1e-12);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 3), 0.025, 1e-12);
}

// A representation whose name holds a folder separator would name a file outside the job's
// folder: the run stops before any file of the phase is opened.
TEST(StructureFiles, RepresentationNameHoldingAFolderSeparatorStopsTheRun) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_irrep_path");
  std::filesystem::create_directory("inner");
  std::filesystem::current_path("inner");
  std::filesystem::create_directory("job_1_Irrep_");  // through which the name would climb
  Small_Model m(10, 1);
  set_up_mode_phase({{1, "Ti", "GM1", 1.0, {0.0, 0.0, 0.25}}, {2, "Ti", "/../../x", 1.0, {0.25, 0.0, 0.0}}});
  try {
    Write_Mode_Structures(J, 1, 1);
    ADD_FAILURE() << "the run went on";
  } catch (const Program_Stop& stop) {
    EXPECT_EQ(stop.Text, " => Irreducible representation /../../x of phase 1 cannot name a file: its name holds a "
                         "folder separator or a NUL byte");
  }
  file_units::close(Unit::Listing);
  file_units::close(Unit::Summary);
  EXPECT_FALSE(std::filesystem::exists("job_1_Irrep_GM1.vzm"));
  EXPECT_FALSE(std::filesystem::exists("../x.vzm"));
  // Not even the phase's structure file is opened: a unit left open by the stop would be closed
  // (and fail) with a later run's files.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find("kxf"), std::string::npos) << e.path();
  std::filesystem::current_path("..");
}

// Distance report: a group the library does not know ends the KXF file with the explanation and
// writes no report; a mode phase without its KXF file reports the read error in the listing.
// A report whose name is an input of the job is not written: the listing gives the report's
// message as it stands and the reason on a line of its own, and the job ends with the failure
// status.
TEST(StructureFiles, DistanceReportNamedAsAnInputIsRefused) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_dis_input");
  Small_Model m(10, 1);
  file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
  testing::write_file("job_1.kxf", "Title given\nCell  5.0 5.0 5.0 90.0 90.0 90.0\nSpGR  P 1\n"
                                   "Atom Fe     Fe    0.0 0.0 0.0 0.5 1.0\n");
  testing::write_file("job_1.dis", "kept\n");
  Record_Job_Input(J, "job_1.dis");
  J.Control.Phase_Flags(1).Jbt = 6;
  J.Control.Phase_Flags(1).Jdi = 4;
  Write_Distance_Report(J, 1);
  file_units::close(Unit::Listing);
  J.Files.Job_Inputs.clear();
  EXPECT_EQ(testing::read_file("job_1.dis"), "kept\n");
  EXPECT_TRUE(J.Status.Job_Abnormal_End);
  J.Status.Job_Abnormal_End = false;
  const std::vector<std::string> l = lines_of(testing::read_file("job.out"));
  const auto at = std::find(l.begin(), l.end(),
                            " => Error opening the file: job_1.dis, probably there are two instances of the program "
                            "running simultaneuously");
  ASSERT_NE(at, l.end()) << testing::read_file("job.out");
  ASSERT_GE(l.end() - at, 3);
  EXPECT_EQ(at[1].substr(0, 14), " => job_1.dis ") << at[1];
  EXPECT_EQ(at[2], " => No calculation of distances/angles/BVS have been performed ");
}

TEST(StructureFiles, DistanceReportFailures) {
  auto& J = job::Current();
  Scratch_Folder dir("struct_dis_fail");
  Small_Model m(10, 2);
  file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
  J.Control.Phase_Flags(1).Jdi = 4;
  J.Control.Phase_Space_Groups(1).HM_Symbol = "unknown";
  Write_Distance_Report(J, 1);
  const std::string kxf = testing::read_file("job_1.kxf");
  EXPECT_NE(kxf.find(" Space group unknown! Calculation impossible!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("job_1.dis"));
  J.Control.Phase_Flags(2).Jbt = 6;
  J.Control.Phase_Flags(2).Jdi = 4;
  Write_Distance_Report(J, 2);
  file_units::close(Unit::Listing);
  EXPECT_FALSE(std::filesystem::exists("job_2.dis"));
  const std::string out = testing::read_file("job.out");
  EXPECT_NE(out.find(" => PROGRAM VALSUM finished in error!"), std::string::npos) << out;
}

}  // namespace
}  // namespace tavrel
