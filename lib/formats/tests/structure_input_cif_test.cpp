// CIF item readers and the CIF structure reader, on small fixtures and on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"

namespace si = KSX_Structure_Input;

namespace {

// Holds the results of one read. The parts start at their defaults, which lets the error tests
// below tell what was read before a failure from what was not touched.
struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

// Clears the error state and reads one phase into a new Structure. With no phase given, the first
// data block that counts as a phase is read. The state is left as the reader set it, so a test
// must check Input_Error before its next call.
Structure read_cif(const std::vector<std::string>& lines, std::optional<int> phase = std::nullopt) {
  Structure s;
  si::Init_Err_Input();
  si::Read_Cif_Structure(lines, static_cast<int>(lines.size()), s.cell, s.spg, s.atoms,
                         std::nullopt, phase);
  return s;
}

// Returns the first atom whose label matches exactly, case included, or nullptr if there is none.
// The pointer goes into s.atoms and is good only until s is assigned again or destroyed, so tests
// that reuse s must look their atoms up anew.
const si::Xtal_Atom_Type* find_atom(const Structure& s, const std::string& label) {
  // Goes by N_Atoms, the count the reader reports, and not by the size of the Atom container.
  for (int i = 0; i < s.atoms.N_Atoms; ++i)
    if (s.atoms.Atom[i].Label == label) return &s.atoms.Atom[i];
  return nullptr;
}

}  // namespace

// Reads a file below the KSX_SHARED_DATA folder, a path set when the tests are built. An error in
// reading is not passed on, and read_cif clears the state again, so a caller notices a file that
// did not read only by its lines.
std::vector<std::string> shared_lines(const std::string& relative) {
  si::File_Lines_Type fl;
  si::Init_Err_Input();
  si::Read_File_Lines(std::string(KSX_SHARED_DATA) + "/" + relative, fl);
  return fl.Line;
}

// Tells whether the data folder is there; the tests on real files skip themselves when it is not.
bool shared_data_present() { return std::filesystem::exists(std::string(KSX_SHARED_DATA) + "/cif"); }

// Lines without those that contain any of the texts.
std::vector<std::string> without(std::vector<std::string> lines, const std::vector<std::string>& texts) {
  // The vector came in by value, so the caller's lines stay as they were. Texts match anywhere in
  // a line: _name_H-M also drops a line with a longer name that contains it. The whole line goes,
  // with a value standing on it, but a value on the following line would remain.
  std::erase_if(lines, [&](const std::string& l) {
    return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return l.find(t) != std::string::npos; });
  });
  return lines;
}

// Expected values for one file. Only a and c are kept of the cell, and one atom stands for the
// whole list, with its multiplicity as a check on the group that was built.
struct Real_Case {
  const char* file;
  double a, c;
  int number;
  int n_atoms;
  const char* label;  // one atom checked against the file
  double x, y, z;
  int mult;
};

TEST(StructureInputCifReal, EveryFileOfTheDataFolder) {
  if (!shared_data_present()) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
  // The number after the cell is the space-group number and the last one the multiplicity of the
  // atom's site. Settings matter to the latter: Si_setting2 has its atom at 1/8,1/8,1/8, which is
  // 8-fold in F d -3 m with origin choice 2.
  const std::vector<Real_Case> cases = {
      {"cif/Ag_silver.cif", 4.0862, 4.0862, 225, 1, "Ag", 0, 0, 0, 4},
      {"cif/BaTiO3.cif", 3.9905, 4.0412, 99, 4, "O2", 0, 0.5, 0.533, 2},
      {"cif/C_graphite_hex.cif", 2.456, 6.696, 186, 2, "C2", 0.33333, 0.66667, 0, 2},
      {"cif/CaF2_fluorite.cif", 5.4625, 5.4625, 225, 2, "F1", 0.25, 0.25, 0.25, 8},
      {"cif/CaTiO3.cif", 5.380, 7.639, 62, 4, "O2", 0.2897, 0.2888, 0.0373, 8},
      {"cif/CdSe_cadmoselite.cif", 4.30, 7.02, 186, 2, "Se", 0.33333, 0.66667, 0.385, 2},
      {"cif/CeO2.cif", 5.4110, 5.4110, 225, 2, "O", 0.25, 0.25, 0.25, 8},
      {"cif/NaCl.cif", 5.6393, 5.6393, 225, 2, "CL2", 0, 0.5, 0, 4},
      {"cif/Ni.cif", 3.52387, 3.52387, 225, 1, "Ni", 0, 0, 0, 4},
      {"cif/PbS_galena.cif", 5.93, 5.93, 225, 2, "S", 0.5, 0.5, 0.5, 4},
      {"cif/PbTe.cif", 6.454, 6.454, 225, 2, "Te", 0.5, 0.5, 0.5, 4},
      {"cif/Si_setting2.cif", 5.42712, 5.42712, 227, 1, "Si", 0.125, 0.125, 0.125, 8},
      {"cif/SrTiO3_tausonite.cif", 3.90528, 3.90528, 221, 3, "O", 0.5, 0, 0, 3},
      {"cif/TiO2_rutile.cif", 4.593, 2.959, 136, 2, "O", 0.3051, 0.3051, 0, 4},
      {"cif/ZnS_sphalerite.cif", 5.4093, 5.4093, 216, 2, "S", 0.25, 0.25, 0.25, 4},
      {"cif/ZnS_wurtzite.cif", 3.811, 6.234, 186, 2, "S", 0.33333, 0.66667, 0.385, 2},
      {"cif/Zn_zinc.cif", 2.6648, 4.9467, 194, 1, "Zn", 0.33333, 0.66667, 0.25, 2},
      {"cif/caffeine.cif", 14.9372, 6.898, 161, 24, "N3", 0.11676, 0.04116, 0.08226, 18},
      {"cif/lidocainementhol.cif", 8.4016, 22.13, 19, 70, "C1", 0.1012, -0.07692, 0.38847, 4},
      {"cif/paracetamol_monomethanolate.cif", 4.5039, 17.048, 14, 23, "C1", 0.5762, 0.6687, 0.15652, 4},
      {"pbso4/PbSO4-Wyckoff.cif", 8.48, 6.958, 62, 5, "S", 0.063, 0.25, 0.686, 4},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.file);
    const auto lines = shared_lines(t.file);
    // Catches a file that did not read, which would otherwise turn up below as a puzzling CIF
    // error.
    ASSERT_FALSE(lines.empty());
    const Structure s = read_cif(lines);
    EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
    EXPECT_NEAR(s.cell.cell_len[0], t.a, 1e-9);
    EXPECT_NEAR(s.cell.cell_len[2], t.c, 1e-9);
    EXPECT_EQ(s.spg.Number, t.number);
    ASSERT_EQ(s.atoms.N_Atoms, t.n_atoms);
    const auto* a = find_atom(s, t.label);
    // The pointer is followed in the next lines, so a label that is not found has to end the test
    // here.
    ASSERT_NE(a, nullptr) << t.label;
    EXPECT_NEAR(a->X[0], t.x, 1e-9);
    EXPECT_NEAR(a->X[1], t.y, 1e-9);
    EXPECT_NEAR(a->X[2], t.z, 1e-9);
    EXPECT_EQ(a->Mult, t.mult);
    // Full sites: occupancy Mult / general multiplicity.
    EXPECT_NEAR(a->Occ, static_cast<double>(t.mult) / s.spg.Multiplicity, 1e-9);
  }
  // A file of structure factors only: no atoms, reported.
  read_cif(shared_lines("cif/paracetamol_monomethanolate_data_single_crystal.cif"));
  EXPECT_EQ(si::Input_Error_Text, " Error reading atoms");
}

// Symbols without an origin suffix whose files list the operators of origin choice 1 (atoms on
// 8a at 0,0,0 in F d 3 m; Ti on 4a and O on 8e in I 41/a m d).
TEST(StructureInputCifReal, OriginChoiceOfTheListedOperators) {
  if (!shared_data_present()) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
  Structure s = read_cif(shared_lines("cif/Si.cif"));
  EXPECT_EQ(s.spg.Number, 227);
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  // The value depends on the origin: 0,0,0 is an 8-fold site with origin choice 1 but a 16-fold
  // one with choice 2. Taking the symbol's other setting would give 16 although the group number
  // stayed 227.
  EXPECT_EQ(s.atoms.Atom[0].Mult, 8);
  s = read_cif(shared_lines("cif/TiO2_anatase.cif"));
  EXPECT_EQ(s.spg.Number, 141);
  ASSERT_EQ(s.atoms.N_Atoms, 2);
  // As with silicon, Ti at 0,0,0 tells the origins apart: it is 4-fold with origin choice 1 and
  // 8-fold with choice 2.
  EXPECT_EQ(s.atoms.Atom[0].Mult, 4);
  EXPECT_EQ(s.atoms.Atom[1].Mult, 8);
}

TEST(StructureInputCifReal, DetailsCheckedAgainstTheFiles) {
  if (!shared_data_present()) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
  // CaTiO3: the anisotropic loop stands before the atom-site loop; U columns in another order.
  Structure s = read_cif(shared_lines("cif/CaTiO3.cif"));
  const auto* o2 = find_atom(s, "O2");
  ASSERT_NE(o2, nullptr);
  // The species keeps the charge from the file, while Chem_Symbol below is the bare element.
  EXPECT_EQ(o2->Species, "O2-");
  EXPECT_EQ(o2->Chem_Symbol, "O");
  EXPECT_EQ(o2->Thermal_Type, "aniso");
  EXPECT_EQ(o2->U_Kind, "beta");
  // The expected values go through the same conversion that a caller would use, with the cell that
  // was read, since betas depend on the reciprocal cell lengths. A reader that took the columns by
  // position and not by name would put the terms in the wrong places.
  const auto beta = KSX_Crystal_Metrics::convert_u_betas({0.0065, 0.0060, 0.0095, 0.0020, -0.0008, -0.0010}, s.cell);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(o2->U[k], beta[k], 1e-12) << k;
  // An uncertainty of 1 in the third decimal of a = 5.380 gives 0.001.
  EXPECT_NEAR(s.cell.cell_len_std[0], 0.001, 1e-12);
  // Rutile: U_iso becomes B.
  s = read_cif(shared_lines("cif/TiO2_rutile.cif"));
  EXPECT_EQ(s.spg.HM_Symbol, "P 42/m n m");
  // Looked up again because s has been assigned since o2 was found; pointers into the previous
  // structure no longer hold.
  const auto* ti = find_atom(s, "Ti");
  ASSERT_NE(ti, nullptr);
  EXPECT_NEAR(ti->Biso, ti->Ueq * 78.95683, 1e-12);
  // Without this the check above would also pass if both values were left at 0.
  EXPECT_GT(ti->Biso, 0.0);
  // NaCl: double-quoted symbol, a = 5.6393(7).
  s = read_cif(shared_lines("cif/NaCl.cif"));
  EXPECT_NEAR(s.cell.cell_len_std[0], 0.0007, 1e-12);
  EXPECT_EQ(s.atoms.Atom[0].Label, "NA1");
}

TEST(StructureInputCifReal, SymmetryFromOperatorLoopsOnly) {
  if (!shared_data_present()) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
  // These numbers are multiplicities, not space-group numbers: NaCl has 48 rotations times 4
  // lattice points = 192, and caffeine has 6 times 3 = 18.
  const std::vector<std::pair<std::string, int>> cases = {
      {"cif/NaCl.cif", 192},              // unquoted, several operators on a line
      {"cif/TiO2_rutile.cif", 16},        // quoted
      {"cif/caffeine.cif", 18}};
  for (const auto& [file, number] : cases) {
    SCOPED_TRACE(file);
    // Dropping the Hermann-Mauguin and Hall lines leaves the operator loop as the one source of
    // the symmetry.
    const Structure s = read_cif(without(shared_lines(file), {"_name_H-M", "_name_Hall"}));
    EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
    EXPECT_EQ(s.spg.Multiplicity, number);
    EXPECT_GT(s.atoms.N_Atoms, 0);
  }
  // Operators listed only under the later item name are not read: without its symbol the file
  // gives no symmetry.
  read_cif(without(shared_lines("pbso4/PbSO4-Wyckoff.cif"), {"_name_H-M", "_name_Hall"}));
  // The text must match to its trailing blank.
  EXPECT_EQ(si::Input_Error_Text, " => No Space Group/No Symmetry information in this file ");
}

TEST(StructureInputCifFixtures, SymbolItemsUnquotedSymbolsAndBColumns) {
  // A template with @SYMMETRY marking where each case puts its symmetry lines. Its atoms cover a
  // site on a mirror plane with a charge in the symbol, an unknown occupancy, and a half-filled
  // general position that also has an anisotropic row. Temperature factors are given as B, not U.
  const std::vector<std::string> base = {
      "data_test",
      "_cell_length_a 5.0(1)", "_cell_length_b 6.0", "_cell_length_c 7.0",
      "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
      "@SYMMETRY",
      "loop_",
      "_atom_site_label", "_atom_site_type_symbol",
      "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
      "_atom_site_occupancy", "_atom_site_B_iso_or_equiv",
      "Pb1 Pb2+ 0.1882 0.25 0.167 1.0 1.5(1)",
      "S1 S 0.063 0.25 0.686 ? 0.8",
      "O1 O 0.1 0.2 0.3 0.5 1.0",
      "loop_",
      "_atom_site_aniso_label", "_atom_site_aniso_B_11", "_atom_site_aniso_B_22",
      "_atom_site_aniso_B_33", "_atom_site_aniso_B_12", "_atom_site_aniso_B_13",
      "_atom_site_aniso_B_23",
      "O1 1.0 2.0 3.0 0 0 0"};
  // All five spellings must lead to a group of 8 operators. The last one has a symbol that names
  // no group and lists just four operators; the reader has to multiply them out, as the inversion
  // combined with the two screw axes gives the other four.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"H-M quoted", {"_symmetry_space_group_name_H-M 'P n m a'"}},
      {"H-M unquoted", {"_symmetry_space_group_name_H-M P n m a"}},
      {"Hall", {"_symmetry_space_group_name_Hall '-P 2ac 2n'"}},
      {"H-M on the next line", {"_symmetry_space_group_name_H-M", "'P n m a'"}},
      {"unknown H-M, operators", {"_symmetry_space_group_name_H-M 'Q 9'", "loop_",
                                   "_symmetry_equiv_pos_as_xyz", "x,y,z", "-x,-y,-z",
                                   "1/2+x,1/2-y,1/2-z", "-x,1/2+y,-z"}},
  };
  for (const auto& [name, symmetry] : cases) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines;
    for (const auto& l : base) {
      // Swaps the marker for the lines of the case, which may be one or several.
      if (l == "@SYMMETRY") lines.insert(lines.end(), symmetry.begin(), symmetry.end());
      else lines.push_back(l);
    }
    const Structure s = read_cif(lines);
    EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
    EXPECT_EQ(s.spg.Multiplicity, 8);
    ASSERT_EQ(s.atoms.N_Atoms, 3);
    const auto& pb = s.atoms.Atom[0];
    EXPECT_EQ(pb.Species, "Pb2+");
    EXPECT_EQ(pb.Chem_Symbol, "Pb");
    // A B column is taken as it stands. Only U values are multiplied by 8 pi^2, so 1.5(1) stays
    // 1.5 with a deviation of 0.1.
    EXPECT_NEAR(pb.Biso, 1.5, 1e-12);
    EXPECT_NEAR(pb.Biso_Sigma, 0.1, 1e-12);
    // y = 1/4 lies on the mirror plane of P n m a, which halves the 8 general positions.
    EXPECT_EQ(pb.Mult, 4);
    EXPECT_NEAR(pb.Occ, 0.5, 1e-12);       // special position: 1 x 4 / 8
    EXPECT_NEAR(s.atoms.Atom[1].Occ, 0.5, 1e-12);  // "?" counts as a full site
    const auto& o = s.atoms.Atom[2];
    EXPECT_EQ(o.Mult, 8);
    EXPECT_NEAR(o.Occ, 0.5, 1e-12);        // general position: 0.5 x 8 / 8
    // The O1 row gives an isotropic B of 1.0 as well; the row in the anisotropic loop decides the
    // type.
    EXPECT_EQ(o.Thermal_Type, "aniso");
    EXPECT_EQ(o.U_Kind, "beta");
    // The source columns are B, hence the B conversion here; the one for U would give values
    // larger by 8 pi^2.
    const auto beta = KSX_Crystal_Metrics::convert_b_betas({1, 2, 3, 0, 0, 0}, s.cell);
    EXPECT_NEAR(o.U[0], beta[0], 1e-12);
    EXPECT_NEAR(o.U[2], beta[2], 1e-12);
    EXPECT_NEAR(s.cell.cell_len_std[0], 0.1, 1e-12);
  }
  // The symbol and operator items are read under the names the item readers read: a block that
  // gives its symmetry only under the later names gives none.
  for (const std::vector<std::string>& symmetry :
       {std::vector<std::string>{"_space_group_name_H-M_alt 'P n m a'"},
        std::vector<std::string>{"_space_group_name_Hall '-P 2ac 2n'"},
        std::vector<std::string>{"loop_", "_space_group_symop_operation_xyz", "x,y,z", "-x,-y,-z",
                                 "1/2+x,1/2-y,1/2-z", "-x,1/2+y,-z"}}) {
    SCOPED_TRACE(symmetry[0]);
    std::vector<std::string> lines;
    for (const auto& l : base) {
      if (l == "@SYMMETRY") lines.insert(lines.end(), symmetry.begin(), symmetry.end());
      else lines.push_back(l);
    }
    const Structure s = read_cif(lines);
    EXPECT_EQ(si::Input_Error_Text, " => No Space Group/No Symmetry information in this file ");
    // The failure concerns the symmetry alone; atoms read before it stay in the result.
    EXPECT_EQ(s.atoms.N_Atoms, 3);
  }
}

TEST(StructureInputCifFixtures, BlocksRowsAndErrors) {
  // Has no data_ line of its own, so it can be read alone or be placed in a larger file. C1011 and
  // C1012 agree in their first four characters, and the last loop has a value line shaped like an
  // anisotropic row for Fe2; both tempt a reader into giving an atom the wrong row.
  const std::vector<std::string> block = {
      "_cell_length_a 4.0", "_cell_length_b 4.1", "_cell_length_c 4.2", "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90", 
      "_symmetry_space_group_name_H-M 'P 1'", "loop_", "_atom_site_label",
      "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
      "Fe2 0.1", "0.2 0.3 0.01",  // a row over two lines
      "# a comment between rows", "C1011 0 0 0 0.02", "C1012 0.5 0.5 0.5 0.02",
      "loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
      "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
      "_atom_site_aniso_U_23", "C1012 0.01 0.01 0.01 0 0 0", "loop_", "_other_item",
      "Fe2 0.5 0.5 0.5 0 0 0"};
  // The leading data_global block holds a cell length of 9.0 that must not show up in any result:
  // this block is not counted as a phase.
  std::vector<std::string> lines = {"data_global", "_cell_length_a 9.0", "data_one"};
  lines.insert(lines.end(), block.begin(), block.end());
  lines.push_back("data_two");
  lines.insert(lines.end(), block.begin(), block.end());
  // The size less the block's length is the index of the first line of the second copy, its cell
  // length a. Changing that to 4.5 makes the two phases distinguishable.
  lines[lines.size() - block.size()] = "_cell_length_a 4.5";

  Structure s = read_cif(lines);
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  // 9.0 here would mean that data_global had been read, 4.5 that the second phase had been.
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 4.0);
  EXPECT_DOUBLE_EQ(s.cell.cell_len[1], 4.1);
  ASSERT_EQ(s.atoms.N_Atoms, 3);
  EXPECT_EQ(s.atoms.Atom[0].Label, "Fe2");
  EXPECT_EQ(s.atoms.Atom[0].Chem_Symbol, "Fe");
  // This value stands on the second line of the Fe2 row, so it shows that values are counted
  // across line ends.
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].X[2], 0.3);
  EXPECT_EQ(s.atoms.Atom[0].Thermal_Type, "isotr");  // rows of the loop after are not read
  EXPECT_EQ(s.atoms.Atom[1].Thermal_Type, "isotr");
  EXPECT_EQ(s.atoms.Atom[2].Thermal_Type, "aniso");  // C1012's row, not C1011's
  s = read_cif(lines, 2);
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 4.5);
  EXPECT_EQ(s.atoms.N_Atoms, 3);
  read_cif(lines, 0);
  // Phases count from 1, so 0 is refused. The count of 2 in the message leaves data_global out.
  EXPECT_EQ(si::Input_Error_Text, " => Phase 0 not found: the file holds 2 data blocks");
  // A phase beyond the blocks reads the last line alone: the cell of its items (none here, so
  // the defaults) and no atom loop.
  for (int phase : {3, 99}) {
    s = read_cif(lines, phase);
    EXPECT_TRUE(si::Input_Error);
    EXPECT_EQ(si::Input_Error_Text, " Error reading atoms");
    EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 1.0);
    EXPECT_DOUBLE_EQ(s.cell.cell_ang[2], 90.0);
    EXPECT_EQ(s.atoms.N_Atoms, 0);
  }
  // Makes the last line a cell item. The 7.5 expected below shows that this line really is read,
  // where the defaults above could also have come from reading nothing.
  lines.push_back("_cell_length_a 7.5");
  s = read_cif(lines, 3);
  EXPECT_EQ(si::Input_Error_Text, " Error reading atoms");
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 7.5);
  lines.pop_back();

  // No data_ line at all: one block from line 1.
  s = read_cif(block);
  EXPECT_EQ(s.atoms.N_Atoms, 3);

  std::vector<std::string> many;
  // Makes 21 empty blocks, which is more than the reader accepts; it says so even though no phase
  // was asked for.
  for (int i = 0; i < 21; ++i) many.push_back("data_" + std::to_string(i));
  read_cif(many);
  EXPECT_EQ(si::Input_Error_Text, " => Too many phases in this file ");

  auto no_y = block;
  // Renaming keeps five columns, so the rows still fill the loop and the form is right. What fails
  // is the search for y, which gives the atom error and not a syntax error.
  std::replace(no_y.begin(), no_y.end(), std::string("_atom_site_fract_y"),
               std::string("_atom_site_other_y"));
  read_cif(no_y);
  EXPECT_EQ(si::Input_Error_Text, " Error reading atoms");
  // Without the column name the rows no longer fill the loop.
  read_cif(without(block, {"_fract_y"}));
  EXPECT_EQ(si::Input_Error_Text,
            " => CIF syntax error: loop_ whose values do not fill its last row (line 8)");

  s = read_cif(without(block, {"_H-M"}));
  EXPECT_EQ(si::Input_Error_Text, " => No Space Group/No Symmetry information in this file ");
  EXPECT_EQ(s.atoms.N_Atoms, 3);  // what was read is kept
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 4.0);

  auto bad = block;
  // Index 6 is the symbol line of block. The symbol names no group, and no operators are listed to
  // fall back on.
  bad[6] = "_symmetry_space_group_name_H-M 'Q 9'";
  read_cif(bad);
  EXPECT_TRUE(si::Input_Error);
  // Only the beginning of the text is compared, as the message may go on after the symbol.
  EXPECT_EQ(si::Input_Error_Text.rfind(" => Space group not built from Q 9", 0), 0u) << si::Input_Error_Text;

  // Empty input and truncated lines never read past the lines held.
  read_cif({});
  // With no lines at all the cell is still looked for first, and a is the first item to be absent.
  EXPECT_EQ(si::Input_Error_Text, " => No _cell_length_a in this CIF block");
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
  si::Init_Err_Input();
  // The count passed is 1000 while block holds 30 lines; the reader must go by the smaller of the
  // two.
  si::Read_Cif_Structure(block, 1000, cell, spg, atoms);
  EXPECT_EQ(atoms.N_Atoms, 3);
}

TEST(StructureInputCifFixtures, AnisotropicRowsFindTheirAtoms) {
  // One line of the anisotropic loop. Only U11 varies between rows, as it is enough to tell which
  // row an atom received.
  struct Row {
    const char* label;
    double u11;
  };
  // A set of atoms, the anisotropic rows that follow them, and the U11 each atom should end up
  // with. The list u11 runs parallel to atoms, not to rows.
  struct Case {
    const char* name;
    std::vector<const char*> atoms;
    std::vector<Row> rows;
    std::vector<double> u11;  // per atom, 0 where it stays isotropic
  };
  // A row goes to the atom with the same whole label, and failing that to the first atom that
  // agrees in the first four characters. In the fifth case C1013 and C101 find their own atoms,
  // and C1019, which has none, goes to C1012. Shorter labels need a full match: the row C10 does
  // not reach C101. A row that suits no atom is dropped without an error.
  const std::vector<Case> cases = {
      {"labels sharing four characters", {"Fe10", "Fe105", "Fe1"},
       {{"Fe105", 0.05}, {"Fe10", 0.01}}, {0.01, 0.05, 0}},
      {"only the longer label has a row", {"C10", "C101"}, {{"C101", 0.03}}, {0, 0.03}},
      {"labels are compared with their case", {"c10", "C101"}, {{"C10", 0.02}, {"c101", 0.04}}, {0, 0}},
      {"rows with four-character labels", {"C101A", "N201B", "O1"},
       {{"N201", 0.06}, {"C101", 0.07}, {"O1", 0.08}}, {0.07, 0.06, 0.08}},
      {"a whole label wins over four characters", {"C1012", "C101", "C1013"},
       {{"C1013", 0.09}, {"C101", 0.02}, {"C1019", 0.03}}, {0.03, 0.02, 0.09}},
      {"no atom of the label", {"O1", "O2"}, {{"N1", 0.05}}, {0, 0}},
      {"two atoms of one label: the first takes the row", {"O1", "o1", "O1"}, {{"O1", 0.05}},
       {0.05, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"loop_", "_atom_site_label", "_atom_site_fract_x",
                                      "_atom_site_fract_y", "_atom_site_fract_z"};
    for (const char* a : c.atoms) lines.push_back(std::string(a) + " 0.1 0.2 0.3");
    for (const char* h : {"loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11",
                          "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
                          "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"})
      lines.push_back(h);
    // U22 and U33 are fixed and the other terms 0; to_string writes 0.05 as 0.050000.
    for (const auto& r : c.rows)
      lines.push_back(std::string(r.label) + " " + std::to_string(r.u11) + " 0.02 0.03 0 0 0");
    // Get_Cif_Atoms does not clear the state, so an old error would fail the check after the call.
    si::Init_Err_Input();
    int start = 1;
    int n = 0;
    si::Xtal_Atom_List_Type atoms;
    si::Get_Cif_Atoms(lines, start, static_cast<int>(lines.size()), n, atoms);
    ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
    ASSERT_EQ(n, static_cast<int>(c.atoms.size()));
    for (int i = 0; i < n; ++i) {
      const auto& a = atoms.Atom[i];
      SCOPED_TRACE(a.Label);
      // An expected U11 of 0 stands for an atom without a row, which has to stay isotropic.
      EXPECT_EQ(a.Thermal_Type, c.u11[i] > 0 ? "aniso" : "isotr");
      // The atom reader gets no cell, so it stores U as the file gives it. The change to betas
      // seen in the structure tests needs the cell and takes place in Read_Cif_Structure.
      EXPECT_NEAR(a.U[0], c.u11[i], 1e-12);
    }
  }
}

// The atom-loop reader never clears the input error state: an error the caller left set stands
// while the loops are read; its own failure replaces it.
TEST(StructureInputCifAtoms, ErrorLeftByTheCallerStands) {
  const std::vector<std::string> lines = {"loop_", "_atom_site_label", "_atom_site_fract_x",
                                          "_atom_site_fract_y", "_atom_site_fract_z",
                                          "O1 0.1 0.2 0.3", "_cell_length_a 5"};
  // Planted by hand, to tell an error that is kept from one that is cleared or overwritten.
  si::Input_Error = true;
  si::Input_Error_Text = " => an earlier failure";
  int start = 1, n = 0;
  si::Xtal_Atom_List_Type atoms;
  si::Get_Cif_Atoms(lines, start, static_cast<int>(lines.size()), n, atoms);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, " => an earlier failure");
  // The loop is read in full although an error stands. Read_Cif_Structure differs here: it stops
  // after the cell items in that situation.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(start, 7);  // the line after the loop

  start = 1;
  // These lines hold no atom loop, so the reader fails on its own account and its text takes the
  // place of the planted one.
  si::Get_Cif_Atoms({"_cell_length_a 5"}, start, 1, n, atoms);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, " Error reading atoms");
  // The state is shared with the tests that follow, so the error is cleared before leaving.
  si::Init_Err_Input();
}

TEST(StructureInputCifItems, CellAndNumbers) {
  // The items stand out of their usual order, and _cell_length_b has two numbers on its line,
  // which makes it unreadable as a single value.
  const std::vector<std::string> lines = {
      "_cell_angle_gamma 120", "_cell_length_a 5.4309(2)", "_cell_length_b 3.0 4.0",
      "_diffrn_radiation_wavelength 1.5406", "_cell_formula_units_Z 4"};
  std::array<double, 6> c{}, s{};
  int start = 1;
  // The last argument is a pointer to the deviations; other calls leave it out.
  si::Get_Cif_Cell(lines, start, 5, c, &s);
  // b with its two numbers and the absent c both come out as 1.0, and the absent angles as 90. The
  // array started at zeros, so the reader itself filled in these defaults.
  EXPECT_EQ(c, (std::array<double, 6>{5.4309, 1.0, 1.0, 90.0, 90.0, 120.0}));
  EXPECT_NEAR(s[0], 0.0002, 1e-12);
  // Not every cell item was found, and start then stays where it was.
  EXPECT_EQ(start, 1);
  double w = 0;
  int z = -1;
  start = 1;
  si::Get_Cif_Wave(lines, start, 5, w);
  EXPECT_DOUBLE_EQ(w, 1.5406);
  start = 1;
  si::Get_Cif_Z(lines, start, 5, z);
  EXPECT_EQ(z, 4);
  start = 1;
  si::Get_Cif_Wave(lines, start, 3, w);
  EXPECT_DOUBLE_EQ(w, 0.71073);
  start = 1;
  si::Get_Cif_Z(lines, start, 3, z);
  // z held 4 from the earlier call; an absent item sets it to 0.
  EXPECT_EQ(z, 0);
}

TEST(StructureInputCifItems, Symbols) {
  // Pairs of the text after the item name and the symbol expected. A trailing R or Z1 turns into a
  // :R or :1 suffix, an H stays and an S is dropped. The unknown marks ? and . give an empty
  // symbol. A lone # gives an empty one too, whereas nothing at all after the name lets the value
  // come from the next line, P 1.
  const std::vector<std::pair<std::string, std::string>> hm = {
      {"'P 21/c'", "P 21/c"}, {"'R -3 R'", "R -3 :R"}, {"'R -3 H'", "R -3 H"},
      {"'F d -3 m S'", "F d -3 m"}, {"'P n n n Z1'", "P n n n :1"}, {"'R -3 :R'", "R -3 :R"},
      {"?", ""}, {"#", ""}, {"P21/c", "P21/c"}, {"P 21/c # monoclinic", "P 21/c"}, {".", ""},
      {"'P 1' # comment", "P 1"}, {"", "P 1"}};
  for (const auto& [value, expected] : hm) {
    // The third line is there to be picked up by mistake; just the case with an empty value should
    // take it.
    const std::vector<std::string> lines = {"data_x", "_symmetry_space_group_name_H-M " + value, "'P 1'"};
    // A value that no case expects, so a reader that leaves its output untouched is caught.
    std::string symbol = "junk";
    int start = 1;
    si::Get_Cif_HM(lines, start, 3, symbol);
    EXPECT_EQ(symbol, expected) << value;
  }
  // An absent item does not take the value of the line after the start line.
  const std::vector<std::string> absent = {"data_x", "_chemical_name 'P 1'", "_x"};
  std::string symbol = "junk";
  int start = 1;
  si::Get_Cif_HM(absent, start, 3, symbol);
  EXPECT_EQ(symbol, "");
  EXPECT_EQ(start, 1);
  si::Get_Cif_Hall(absent, start, 3, symbol);
  EXPECT_EQ(symbol, "");
  // Only the classic item names are read; an unquoted Hall symbol is the value.
  for (const auto& [line, expected] : std::vector<std::pair<std::string, std::string>>{
           {"_symmetry_space_group_name_Hall '-P 2ybc'", "-P 2ybc"},
           {"_symmetry_space_group_name_Hall -P_2ybc", "-P_2ybc"},
           {"_space_group_name_Hall '-P 2ybc'", ""}}) {
    const std::vector<std::string> hall = {line};
    start = 1;
    si::Get_Cif_Hall(hall, start, 1, symbol);
    EXPECT_EQ(symbol, expected) << line;
  }
}

TEST(StructureInputCifItems, OperatorsFormulaTitleAndName) {
  const std::vector<std::string> lines = {
      "loop_", "_symmetry_equiv_pos_as_xyz", "'x, y, z'", "# comment", "'-x, -y, z'", "x,y,-z",
      "", "_chemical_formula_sum 'Fe2 Si O4 Cl'", "_publ_section_title", ";",
      "A title line", ";", "_chemical_name_common 'salt'"};
  // The size of this vector is the room the reader has; it does not enlarge it.
  std::vector<std::string> ops(192);
  int n = 0, start = 1;
  si::Get_Cif_Symm(lines, start, 13, n, ops);
  ASSERT_EQ(n, 3);  // the unquoted row is read as well
  EXPECT_EQ(ops[0], "x, y, z");
  EXPECT_EQ(ops[1], "-x, -y, z");
  EXPECT_EQ(ops[2], "x,y,-z");
  EXPECT_EQ(start, 8);  // the line after the blank line
  std::vector<std::string> room(1);
  start = 1;
  si::Get_Cif_Symm(lines, start, 13, n, room);
  // Three operators are listed but there is room for one: the reader stops there without writing
  // past the end, and n counts what was stored.
  EXPECT_EQ(n, 1);

  std::vector<std::string> el(15);
  std::vector<double> cnt(15);
  start = 1;
  si::Get_Cif_Formula(lines, start, 13, n, el, &cnt);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(el[0], "Fe");
  EXPECT_DOUBLE_EQ(cnt[0], 2.0);
  EXPECT_EQ(el[1], "Si");
  // Si has no number behind it, which counts as 1.
  EXPECT_DOUBLE_EQ(cnt[1], 1.0);
  EXPECT_EQ(el[2], "O");
  EXPECT_DOUBLE_EQ(cnt[2], 4.0);
  EXPECT_EQ(el[3], "Cl");
  // A formula written without blanks is not split into its elements; it yields none, as an unknown
  // one does. n comes in as 4 from the call above, so the 0 has to be written by the reader.
  for (const std::string v : {"Fe2SiO4", "?"}) {
    const std::vector<std::string> f = {"_chemical_formula_sum " + v};
    start = 1;
    si::Get_Cif_Formula(f, start, 1, n, el, &cnt);
    EXPECT_EQ(n, 0) << v;
  }
  // One word is accepted when it is a single element, and its two letters are read as selenium,
  // not as S followed by something else.
  const std::vector<std::string> se = {"_chemical_formula_sum 'Se'"};
  start = 1;
  si::Get_Cif_Formula(se, start, 1, n, el, &cnt);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(el[0], "Se");

  std::string title, name;
  start = 1;
  si::Get_Cif_Title(lines, start, 13, title);
  EXPECT_EQ(title, "A title line");
  // The text may begin on the semicolon line itself; a lone ? there means unknown and gives an
  // empty title.
  const std::vector<std::string> no_title = {"_publ_section_title", "; ?"};
  start = 1;
  si::Get_Cif_Title(no_title, start, 2, title);
  EXPECT_EQ(title, "");
  // Without the item no line becomes the title.
  const std::vector<std::string> untitled = {"data_t", "_cell_length_a 4.0", "_cell_length_b 4.0"};
  start = 1;
  si::Get_Cif_Title(untitled, start, 3, title);
  EXPECT_EQ(title, "");
  std::vector<std::string> none(15);
  start = 1;
  // A quoted formula without its item name in front is no formula item.
  si::Get_Cif_Formula({"data_t", "'Fe2 O3'"}, start, 2, n, none, &cnt);
  EXPECT_EQ(n, 0);
  start = 1;
  si::Get_Cif_Chem_Name(lines, start, 13, name);
  EXPECT_EQ(name, "salt");
}

// An item is a data name that opens a line: the same name in a comment or inside a text field,
// or after another word of the line, is no item.
TEST(StructureInputCifItems, ItemsOnlyWhereTheirNameOpensALine) {
  // Decoys stand before or beside the real items: a in a comment, b inside a text field, c after
  // another name. Two further names merely begin like known ones, and must not be taken for them.
  const std::vector<std::string> lines = {
      "data_x",
      "# cell of the old setting: _cell_length_a 1.0000",
      "_publ_section_comment",
      ";",
      "_cell_length_b 2.0 was the value of the first report",
      ";",
      "_cell_note _cell_length_c 3.0",
      "  _cell_length_a 5.4309(2)",
      "_cell_length_b 6.0",
      "_cell_length_c\t7.0",
      "_diffrn_radiation_wavelength_note 2.2",
      "_cell_length_gamma_x 100"};
  const int n = static_cast<int>(lines.size());
  std::array<double, 6> c{}, s{};
  int start = 1;
  si::Get_Cif_Cell(lines, start, n, c, &s);
  // Leading blanks and a tab before the value are accepted; 1.0, 2.0 or 3.0 in the lengths would
  // mean that a decoy was read.
  EXPECT_EQ(c, (std::array<double, 6>{5.4309, 6.0, 7.0, 90.0, 90.0, 90.0}));
  EXPECT_NEAR(s[0], 0.0002, 1e-12);
  EXPECT_EQ(start, 1);  // gamma absent: the start line stays
  double w = 0.0;
  start = 1;
  si::Get_Cif_Wave(lines, start, n, w);
  // The longer name ending in _note does not count as the wavelength item, so the default comes
  // back.
  EXPECT_DOUBLE_EQ(w, 0.71073);
  // A symbol named in a comment before the item.
  const std::vector<std::string> hm = {"# _symmetry_space_group_name_H-M 'P 1'",
                                       "_symmetry_space_group_name_H-M 'P 21/c'"};
  std::string symbol;
  start = 1;
  si::Get_Cif_HM(hm, start, 2, symbol);
  EXPECT_EQ(symbol, "P 21/c");
  EXPECT_EQ(start, 2);
}

// Unquoted operator rows are operators, in loops of one or several columns; lines of other items
// after the loop and an absent item give none.
TEST(StructureInputCifItems, UnquotedOperatorRows) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> ops;
  };
  // The operator column is found from the loop's header, not from its position, so an id before or
  // after it is left out. Blanks after the commas do not break an operator: x, y+1/2, -z is one,
  // while +x,+y,+z -x,-y,+z are two. The loop ends at the next data name or loop_, and a comment
  // behind an operator is cut off.
  const std::vector<Case> cases = {
      {"one column",
       {"loop_", "_symmetry_equiv_pos_as_xyz", "x,y,z", "-x,-y,-z  # inversion", "x, y+1/2, -z",
        "_cell_length_a 5.0", "_symmetry_space_group_name_H-M 'P 1'"},
       {"x,y,z", "-x,-y,-z", "x, y+1/2, -z"}},
      {"two columns",
       {"loop_", "_symmetry_equiv_pos_site_id", "_symmetry_equiv_pos_as_xyz", "1 x,y,z",
        "2 '-x, -y, -z'", "3 -x,y+1/2,-z+1/2", "loop_", "_atom_site_label", "O1"},
       {"x,y,z", "-x, -y, -z", "-x,y+1/2,-z+1/2"}},
      {"operator column first",
       {"loop_", "_symmetry_equiv_pos_as_xyz", "_symmetry_equiv_pos_site_id", "x,y,z 1",
        "-x,-y,-z 2"},
       {"x,y,z", "-x,-y,-z"}},
      {"several on a line", {"loop_", "_symmetry_equiv_pos_as_xyz", "+x,+y,+z -x,-y,+z",
        "+x,-y,-z", "x, y, -z"}, {"+x,+y,+z", "-x,-y,+z", "+x,-y,-z", "x, y, -z"}},
      {"single item", {"_symmetry_equiv_pos_as_xyz x,y,z", "_cell_length_a 5.0"}, {"x,y,z"}},
      {"absent", {"data_x", "_chemical_name_common 'salt'", "x,y,z"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ops(192);
    // Starts at -1, so that the case with no operators proves that the reader writes the 0.
    int n = -1, start = 1;
    si::Get_Cif_Symm(c.lines, start, static_cast<int>(c.lines.size()), n, ops);
    ASSERT_EQ(n, static_cast<int>(c.ops.size())) << c.what;
    for (std::size_t k = 0; k < c.ops.size(); ++k) EXPECT_EQ(ops[k], c.ops[k]) << c.what;
  }
}

TEST(StructureInputCifFixtures, SymbolCheckedAgainstTheListedOperators) {
  // One symbol beside one operator list. A number of -1 means that the space-group number is not
  // checked for that case.
  struct Case {
    const char* name;
    std::string symbol;
    std::vector<std::string> ops;
    int number;
    int multiplicity;
  };
  // P 1 has a single operator, so a list with the inversion contradicts it, and the multiplicity
  // of 2 shows that the list was followed. x+y,y,z is a shear that no number of repeats brings
  // back to x,y,z; it gives no finite group, and the symbol is kept.
  const std::vector<Case> cases = {
      {"list agrees: the symbol's group", "P -1", {"x,y,z", "-x,-y,-z"}, 2, 2},
      {"list disagrees: built from the list", "P 1", {"x,y,z", "-x,-y,-z"}, -1, 2},
      {"list builds no group: the symbol's", "P 1", {"x,y,z", "x+y,y,z"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {
        "data_t", "_cell_length_a 4.0", "_cell_length_b 4.1", "_cell_length_c 4.2", "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90", 
        "_symmetry_space_group_name_H-M '" + c.symbol + "'",
        "loop_", "_symmetry_equiv_pos_as_xyz"};
    for (const auto& op : c.ops) lines.push_back("'" + op + "'");
    for (const char* l : {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                          "_atom_site_fract_z", "C1 0.1 0.2 0.3"})
      lines.push_back(l);
    const Structure s = read_cif(lines);
    EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
    if (c.number >= 0) {
      EXPECT_EQ(s.spg.Number, c.number);
    }
    EXPECT_EQ(s.spg.Multiplicity, c.multiplicity);
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    // The atom stands at 0.1,0.2,0.3, on no symmetry element, so its multiplicity equals that of
    // the group.
    EXPECT_EQ(s.atoms.Atom[0].Mult, c.multiplicity);
  }
}

// An operator with no finite order ("7x") in the list: the group it would generate has rotations
// that grow without bound; the reader stops generating instead of overflowing their entries.
TEST(StructureInputCifFixtures, OperatorOfInfiniteOrderInTheList) {
  // Repeating 7x multiplies the entry by 7 each time, 7, 49, 343 and so on, so the products never
  // close. No symbol is given, which leaves the reader nothing to fall back on.
  const std::vector<std::string> lines = {
      "data_bad", "_cell_length_a 5.1", "_cell_length_b 6.2", "_cell_length_c 7.3",
      "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
      "loop_", "_symmetry_equiv_pos_as_xyz", "'x, y, z'", "'7x, y+1/2, -z+1/2'",
      "'-x, -y, -z'", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
      "_atom_site_fract_z", "O1 0.1 0.2 0.3"};
  const Structure s = read_cif(lines);
  EXPECT_EQ(s.atoms.N_Atoms, 1);  // the atoms read are kept whatever the group gives
  // The cell items were also read before the group failed, and are kept like the atoms.
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 5.1);
  EXPECT_TRUE(si::Input_Error);
  // Only the start of the message is fixed here; the text after it is left open.
  EXPECT_EQ(si::Input_Error_Text.rfind(" => Space group not built from operators", 0), 0u)
      << si::Input_Error_Text;
}

// A coordinate beyond the range of reals ("1e999") does not read, like "." or "?": the atom
// stands at 0 there, and its multiplicity comes from a finite position.
TEST(StructureInputCifFixtures, CoordinateBeyondTheRangeOfReals) {
  // 1e999 is far above the largest double, near 1.8e308. One of the two values has a deviation in
  // brackets, so both forms of a number are covered.
  const std::vector<std::string> lines = {
      "data_inf", "_cell_length_a 5", "_cell_length_b 4.1", "_cell_length_c 4.2", "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M 'P -1'", "loop_",
      "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
      "O1 1e999 0.5 0.5", "O2 0.1 -1e999(3) 0.3"};
  const Structure s = read_cif(lines);
  // Such a coordinate is no error: the read goes on and gives a full structure.
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(s.atoms.N_Atoms, 2);
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].X[0], 0.0);
  EXPECT_EQ(s.atoms.Atom[0].Mult, 1);  // 0, 1/2, 1/2 is a centre of symmetry
  EXPECT_DOUBLE_EQ(s.atoms.Atom[1].X[1], 0.0);
  // The (3) goes with its value; no deviation is kept for a number that did not read.
  EXPECT_DOUBLE_EQ(s.atoms.Atom[1].X_Sigma[1], 0.0);
  // O2 ends at 0.1,0,0.3. The inversion sends it to -0.1,0,-0.3, which differs by more than whole
  // cells, so both positions count.
  EXPECT_EQ(s.atoms.Atom[1].Mult, 2);
}

