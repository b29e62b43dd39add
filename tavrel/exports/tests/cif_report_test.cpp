// The structure report of a small hexagonal model: the cell of the hexagonal classes (b the
// text of a, the angles without uncertainty), the title of a COMM line, a block name without
// blanks, an atom without scattering species, and two phases that share a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/exports/cif_files.h"
#include "tavrel/messages.h"
#include "tavrel/exports/tests/writer_fixtures.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::Scratch_Folder;

// The value after the item name on the line that begins with it ("" when there is none).
std::string value_of(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& l : lines)
    if (l.rfind(name + " ", 0) == 0) {
      const std::size_t v = l.find_first_not_of(' ', name.size());
      return v == std::string::npos ? std::string() : l.substr(v, l.find_last_not_of(' ') - v + 1);
    }
  return "";
}

void hexagonal_phase(int ph, int first_atom) {
  auto& J = job::Current();
  J.Control.Phase_Name(ph) = "Mg metal";
  Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  f.Nat = 1;
  f.Laue = 12;
  J.Control.Spg_Symbol(ph) = "P 63/m m c";
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 63/m m c", J.Control.Phase_Space_Groups(ph));
  const double cell[6] = {3.2, 3.2, 5.2, 90.0, 90.0, 120.0};
  for (int k = 1; k <= 6; ++k) J.Control.Cell_Constants(ph, k, 1) = cell[k - 1];
  J.Control.Phase_Pattern_Params.Num(ph, Slot_Cell, 1) = 1;      // a
  J.Control.Phase_Pattern_Params.Num(ph, Slot_Cell + 1, 1) = 1;  // b = a
  J.Control.Phase_Pattern_Params.Num(ph, Slot_Cell + 2, 1) = 2;  // c
  J.Control.Jtyp(ph, 1) = 0;
  const int a = first_atom;
  J.Control.Atom_Label(a) = "Mg";
  J.Control.Atom_Typ(a) = "MG";
  J.Control.Atom_Params.Value(a, Slot_X) = 1.0 / 3.0;
  J.Control.Atom_Params.Value(a, Slot_Y) = 2.0 / 3.0;
  J.Control.Atom_Params.Value(a, Slot_Z) = 0.25;
  J.Control.Atom_Params.Value(a, Slot_Biso) = 0.6;
  J.Control.Atom_Params.Value(a, Slot_Occ) = 2.0 / 24.0;
  J.Control.Atom_Mult(a) = 2;
  J.Structure.Atom_Species(a, 1, 1) = 0;  // no scattering species (another test may have set one)
  J.Setup.Occ_Scale(ph) = 1.0;
}

TEST(CifReport, HexagonalCellTitleAndBlockNames) {
  auto& J = job::Current();
  testing::reset_model();
  J.Structure.Atom_Species.fill(0);  // no scattering species, whatever a job before this one read
  Scratch_Folder dir("cif_report_hexagonal");
  J.Control.Title = "COMM hexagonal test";
  J.Control.Pattern_Count = 1;
  J.Control.Nph = 2;
  hexagonal_phase(1, 1);
  hexagonal_phase(2, 2);
  J.Arrays.VALX(1) = 3.20940;
  J.Arrays.SVALX(1) = 0.00012;
  J.Arrays.VALX(2) = 5.21013;
  J.Arrays.SVALX(2) = 0.00031;
  Write_Cif_Report(J, "hex.cif", 2, 1);
  const std::vector<std::string> lines = lines_of(read_file("hex.cif"));
  ASSERT_FALSE(lines.empty());

  EXPECT_EQ(value_of(lines, "_cell_length_a"), "3.20940(12)");
  EXPECT_EQ(value_of(lines, "_cell_length_b"), "3.20940(12)");
  EXPECT_EQ(value_of(lines, "_cell_length_c"), "5.2101(3)");
  EXPECT_EQ(value_of(lines, "_cell_angle_alpha"), "90.00000");
  EXPECT_EQ(value_of(lines, "_cell_angle_gamma"), "120.00000");
  EXPECT_EQ(value_of(lines, "_symmetry_cell_setting"), "Hexagonal");

  // The title without its COMM keyword, the blank after it kept inside the quotes.
  const auto title = std::find(lines.begin(), lines.end(), "_publ_section_title");
  ASSERT_NE(title, lines.end());
  EXPECT_EQ(*(title + 1), "; ' hexagonal test'");

  // Block names: no blank, and the second phase of the same name made unique.
  std::vector<std::string> blocks;
  for (const std::string& l : lines)
    if (l.rfind("data_", 0) == 0) blocks.push_back(l);
  EXPECT_EQ(blocks, (std::vector<std::string>{"data_Mg_metal", "data_Mg_metal_2"}));

  // No species: no atom-type loop (a loop without rows), the atom row stays; the occupancy
  // over m/M (2/24) is the site's 1.
  for (const std::string& l : lines) EXPECT_EQ(l.find("_atom_type_symbol"), std::string::npos);
  int rows = 0;
  for (const std::string& l : lines)
    if (l.rfind(" Mg ", 0) == 0) {
      ++rows;
      EXPECT_EQ(l, " Mg  0.33333  0.66667  0.25000  0.00760  1.00000 Uiso MG");
    }
  EXPECT_EQ(rows, 2);
}

// The equivalent U of an anisotropic atom of a monoclinic cell is a third of the trace of its
// Cartesian tensor (not the mean of U11, U22 and U33), and its six U follow from the betas.
TEST(CifReport, EquivalentUOfAMonoclinicAtomIsATraceOfItsCartesianTensor) {
  auto& J = job::Current();
  testing::reset_model();
  Scratch_Folder dir("cif_report_monoclinic");
  J.Control.Title = "monoclinic";
  J.Control.Pattern_Count = 1;
  J.Control.Nph = 1;
  J.Control.Phase_Name(1) = "mono";
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Laue = 2;
  J.Control.Spg_Symbol(1) = "P 1 2/m 1";
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1 2/m 1", J.Control.Phase_Space_Groups(1));
  const std::array<double, 6> c = {5.0, 6.0, 10.0, 90.0, 110.0, 90.0};
  for (int k = 1; k <= 6; ++k) J.Control.Cell_Constants(1, k, 1) = c[static_cast<std::size_t>(k - 1)];
  KSX_Crystal_Metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, J.Control.Phase_Cells(1));
  J.Control.Atom_Label(1) = "Fe";
  J.Control.Atom_Typ(1) = "FE";
  J.Control.Atom_N_t(1) = 2;
  J.Control.Atom_Mult(1) = 4;
  J.Setup.Occ_Scale(1) = 1.0;
  J.Control.Atom_Params.Value(1, Slot_Occ) = 1.0;
  const std::array<double, 6> beta = {0.004, 0.003, 0.0012, 0.0, 0.0009, 0.0};
  for (int k = 0; k < 6; ++k) J.Control.Atom_Params.Value(1, Slot_Beta + k) = beta[static_cast<std::size_t>(k)];
  Write_Cif_Report(J, "mono.cif", 1, 1);
  const std::vector<std::string> lines = lines_of(read_file("mono.cif"));

  // U_cart = A (beta / 2 pi^2) A^T, A the matrix whose columns are the cell axes.
  const auto& A = J.Control.Phase_Cells(1).Cr_Orth_cel;
  const double b[3][3] = {{beta[0], beta[3], beta[4]}, {beta[3], beta[1], beta[5]}, {beta[4], beta[5], beta[2]}};
  double trace = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) trace += A[i][j] * b[j][k] * A[i][k];
  const double ueq = trace / (3.0 * 2.0 * M_PI * M_PI);
  std::string row;
  for (const std::string& l : lines)
    if (l.rfind(" Fe ", 0) == 0 && l.find("Uani") != std::string::npos) row = l;
  ASSERT_FALSE(row.empty());
  std::istringstream words(row);
  std::string label, x, y, z, u;
  words >> label >> x >> y >> z >> u;
  EXPECT_NEAR(std::stod(u), ueq, 6e-6) << row;
  // U11 = beta11 / (2 pi^2 a*^2).
  const double astar = J.Control.Phase_Cells(1).rcell_len[0];
  std::string aniso;
  for (const std::string& l : lines)
    if (l.rfind(" Fe ", 0) == 0 && l.find("Uani") == std::string::npos) aniso = l;
  std::istringstream aw(aniso);
  std::string u11;
  aw >> label >> u11;
  EXPECT_NEAR(std::stod(u11), beta[0] / (2.0 * M_PI * M_PI * astar * astar), 6e-6) << aniso;
}

// Uiso for N_t 0, Uani for 2 and 3 (with a row of the anisotropic loop), "." and no value for
// any other type; a single-crystal report leaves its refinement items to the user; a title of
// several patterns without "COMM" is kept whole.
TEST(CifReport, DisplacementTypesAndSingleCrystalItems) {
  auto& J = job::Current();
  testing::reset_model();
  J.Structure.Atom_Species.fill(0);
  Scratch_Folder dir("cif_report_types");
  J.Control.Title = "two patterns";
  J.Control.Pattern_Count = 2;
  J.Control.Cry = 1;
  J.Control.Nph = 1;
  hexagonal_phase(1, 1);
  KSX_Crystal_Metrics::set_crystal_cell({3.2, 3.2, 5.2}, {90.0, 90.0, 120.0}, J.Control.Phase_Cells(1));
  J.Control.Phase_Flags(1).Nat = 4;
  const int types[4] = {0, 3, 4, 5};
  for (int a = 1; a <= 4; ++a) {
    J.Control.Atom_Label(a) = "A" + std::to_string(a);
    J.Control.Atom_Typ(a) = "MG";
    J.Control.Atom_N_t(a) = types[a - 1];
    J.Control.Atom_Mult(a) = 2;
    J.Control.Atom_Params.Value(a, Slot_Occ) = 2.0 / 24.0;
    J.Control.Atom_Params.Value(a, Slot_Beta) = 0.01;
  }
  J.Control.Phase_Flags(1).Aniso_Indicator = 1;
  Write_Cif_Report(J, "types.cif", 1, 1);
  const std::vector<std::string> lines = lines_of(read_file("types.cif"));
  std::vector<std::string> kinds, aniso;
  bool in_aniso = false;
  for (const std::string& l : lines) {
    if (l.find("_atom_site_aniso_type_symbol") != std::string::npos) in_aniso = true;
    std::istringstream w(l);
    std::vector<std::string> words;
    for (std::string t; w >> t;) words.push_back(t);
    if (words.size() == 8 && words[0].rfind("A", 0) == 0 && words[0].size() == 2)
      (in_aniso ? aniso : kinds).push_back(words[0] + " " + words[4] + " " + words[6]);
  }
  ASSERT_EQ(kinds.size(), 4u);
  EXPECT_EQ(kinds[0], "A1 0.00760 Uiso");  // B 0.6 over 8 pi^2
  EXPECT_EQ(kinds[1].substr(kinds[1].size() - 4), "Uani");
  EXPECT_EQ(kinds[2], "A3 ? .");
  EXPECT_EQ(kinds[3], "A4 ? .");
  ASSERT_EQ(aniso.size(), 1u);
  EXPECT_EQ(aniso[0].substr(0, 3), "A2 ");
  for (const char* item : {"_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all", "_refine_ls_wR_factor_all",
                           "_refine_ls_goodness_of_fit_all", "_refine_ls_number_reflns", "_refine_ls_number_parameters",
                           "_refine_ls_number_restraints"})
    EXPECT_EQ(value_of(lines, item), "?") << item;
  const auto title = std::find(lines.begin(), lines.end(), "_publ_section_title");
  ASSERT_NE(title, lines.end());
  EXPECT_EQ(*(title + 1), "; 'two patterns'");
}

// The reflection loop of the profile file lists every reflection of the pattern's list in list
// order, the second-wavelength entries too, and leaves out those beyond the range.
TEST(ProfileCif, ReflectionLoopListsTheWholeListInRange) {
  auto& J = job::Current();
  Scratch_Folder dir("profile_cif_refl");
  testing::Small_Model m(100, 1);
  m.Add(1, 1, 0, 1, 15.0, 0.3, 80.0);
  m.Add(1, 1, 0, 1, 15.04, 0.3, 80.0, 2);
  m.Add(1, 2, 0, 0, 16.0, 0.3, 60.0);
  m.Add(1, 3, 0, 0, 25.0, 0.3, 60.0);  // beyond Thmax
  J.Control.Nex(1) = 0;
  Write_Profile_Cif(J, "data_prof.cif", 1);
  const std::vector<std::string> l = lines_of(read_file("data_prof.cif"));
  std::size_t at = 0;
  while (at < l.size() && l[at].find("_refln_d_spacing") == std::string::npos) ++at;
  std::vector<std::string> rows;
  for (++at; at < l.size() && l[at] != " "; ++at) rows.push_back(l[at].substr(0, 18));
  EXPECT_EQ(rows, (std::vector<std::string>{"   1   0   1  4  1", "   1   0   1  4  1", "   2   0   0  4  1"}));
}

// The data blocks of a profile file, by name, in file order.
std::vector<std::string> blocks_of(const std::string& file) {
  std::vector<std::string> names;
  for (const std::string& l : lines_of(read_file(file)))
    if (l.rfind("data_", 0) == 0) names.push_back(l.substr(5));
  return names;
}

// Patterns of one data file add their blocks to one profile file in pattern order, each named
// with its pattern number, also when a pattern of another file comes between them; a name that
// differs in case is another file, and an excluded pattern gets neither file. A second call for
// one name writes the file new.
TEST(ProfileCif, PatternsOfOneDataFileShareOneFile) {
  auto& J = job::Current();
  Scratch_Folder dir("profile_cif_shared");
  testing::Small_Model m(20, 1);
  const char* data[] = {"bank", "other", "bank", "Bank", "bank"};
  J.Control.Pattern_Count = 5;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  for (int p = 1; p <= 5; ++p) {
    J.Status.File_Names(p) = data[p - 1];
    J.Control.Pattern_Flag(p) = p < 5 ? 1 : 0;
    J.Control.NPTS(p) = 0;
    J.Control.Uni(p) = 0;
    J.Control.Int(p) = false;
  }
  J.Control.Rpa = -1;
  Write_Cif_Files(J);
  EXPECT_EQ(blocks_of("bank_prof.cif"), (std::vector<std::string>{"bank_1", "bank_3"}));
  EXPECT_EQ(blocks_of("other_prof.cif"), std::vector<std::string>{"other"});
  EXPECT_EQ(blocks_of("Bank_prof.cif"), std::vector<std::string>{"Bank"});
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(read_file("job_" + std::to_string(n) + ".cif").empty()) << n;
  EXPECT_FALSE(std::filesystem::exists("job_5.cif"));
  Write_Profile_Cif(J, "other_prof.cif", 2);
  Write_Profile_Cif(J, "other_prof.cif", 2);
  EXPECT_EQ(blocks_of("other_prof.cif"), std::vector<std::string>{"other"});
}

// A report or profile file that cannot be opened stops the run naming the file.
TEST(ProfileCif, UnopenableFileStopsTheRun) {
  auto& J = job::Current();
  Scratch_Folder dir("profile_cif_open");
  testing::Small_Model m(20, 1);
  testing::Captured_Console console;
  for (int which = 0; which < 2; ++which) {
    try {
      if (which == 0) Write_Profile_Cif(J, "no_such_folder/data_prof.cif", 1);
      else Write_Cif_Report(J, "no_such_folder/job.cif", 1, 1);
      ADD_FAILURE() << "the run goes on without its file";
    } catch (const Program_Stop& stop) {
      EXPECT_NE(stop.Text.find("Error opening file: no_such_folder/"), std::string::npos) << stop.Text;
    }
  }
}

}  // namespace
}  // namespace tavrel
