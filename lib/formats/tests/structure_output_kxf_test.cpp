// KXF writer: exact lines and columns, and files that the KXF structure reader reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats_test_support.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace si = KSX_Structure_Input;
namespace cm = KSX_Crystal_Metrics;
namespace sy = KSX_Crystallographic_Symmetry;
namespace fs = std::filesystem;

namespace {

constexpr int Test_Unit = 47;

std::string temp_path(const std::string& name) {
  return formats_test::temp_path("ksx_kxf_writer", name);
}

using formats_test::raw_lines;

// Runs write on a unit opened for replacement and returns the lines of the file.
template <class F>
std::vector<std::string> written(const std::string& name, F write) {
  const std::string path = temp_path(name);
  EXPECT_EQ(file_units::open(Test_Unit, path, file_units::Mode::Replace), file_units::IO_OK);
  write(Test_Unit);
  EXPECT_EQ(file_units::close(Test_Unit), file_units::IO_OK);
  auto lines = raw_lines(path);
  fs::remove(path);
  return lines;
}

// Writes the structure and reads the file back with the library's file and KXF readers.
struct Read_Back {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
  std::vector<std::string> lines;
};
Read_Back write_and_read(const std::string& name, const si::Cell_Type& cell,
                         const si::SpaceGroup_Type& spg, const si::Xtal_Atom_List_Type& atoms,
                         std::optional<std::string> title = std::nullopt) {
  Read_Back r;
  r.lines = written(name, [&](int lun) { si::Write_KXF(lun, cell, spg, atoms, title); });
  const std::string path = temp_path(name);
  {
    std::ofstream out(path);
    for (const auto& l : r.lines) out << l << '\n';
  }
  si::File_Lines_Type fl;
  si::Read_File_Lines(path, fl);
  fs::remove(path);
  si::Read_KXF_Structure(fl.Line, fl.N_Lines, r.cell, r.spg, r.atoms);
  return r;
}

// A cell whose constants carry standard deviations.
si::Cell_Type make_cell(std::array<double, 3> len, std::array<double, 3> ang,
                        std::array<double, 3> slen = {}, std::array<double, 3> sang = {}) {
  si::Cell_Type c = formats_test::cell(len, ang);
  c.cell_len_std = slen;
  c.cell_ang_std = sang;
  return c;
}

si::Xtal_Atom_Type atom(const std::string& label, const std::string& symbol,
                        std::array<double, 3> x) {
  si::Xtal_Atom_Type a;
  KSX_Atoms::Init_Atom_Record(a);
  a.Label = label;
  a.Chem_Symbol = symbol;
  a.X = x;
  a.Occ = 1.0;
  return a;
}

si::Xtal_Atom_List_Type list_of(std::vector<si::Xtal_Atom_Type> atoms) {
  si::Xtal_Atom_List_Type l;
  l.N_Atoms = static_cast<int>(atoms.size());
  l.Atom = std::move(atoms);
  return l;
}

// The numbers of an anisotropic line after its keyword.
std::vector<double> numbers_after_keyword(const std::string& line) {
  std::string rest = line;
  KSX_String_Utilities::cutst(rest);
  std::vector<double> v, s;
  int n = 0;
  KSX_String_Utilities::getnum_std(rest, v, s, n);
  v.resize(static_cast<std::size_t>(n));
  return v;
}

}  // namespace

TEST(StructureOutputKxf, EmptyListGivesCellGroupAndNoAtoms) {
  const auto cell = make_cell({5.4307, 5.4307, 5.4307}, {90, 90, 90});
  const auto spg = formats_test::group("F d -3 m");
  const auto lines = written("empty.kxf", [&](int lun) {
    si::Write_KXF(lun, cell, spg, si::Xtal_Atom_List_Type{});
  });
  const std::string len = " 5.43070    ", ang = " 90.00000   ";
  const std::vector<std::string> expected = {
      "!  Automatically generated KXF file (Write_KXF)", "!  ",
      "Cell " + len + len + len + ang + ang + ang, "Spgr  F d -3 m            ",
      "!  No atoms ..."};
  EXPECT_EQ(lines, expected);
}

TEST(StructureOutputKxf, AtomLineColumns) {
  auto fe = atom("Fe1", "Fe", {0.5, 0.5, 0.5});
  fe.Biso = 0.25;
  fe.Moment = 4.5;
  fe.Charge = -2.0;
  const auto lines = written("columns.kxf", [&](int lun) {
    si::Write_KXF_Atoms(list_of({fe}), lun);
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "!      Atom    Type         x/a           y/b           z/c           Biso          "
            "Occ          Spin    Charge    Info");
  const std::string& l = lines[1];
  ASSERT_EQ(l.size(), 155u);
  EXPECT_EQ(l.substr(0, 7), "Atom   ");
  EXPECT_EQ(l.substr(7, 10), "Fe1       ");
  EXPECT_EQ(l.substr(17, 7), "Fe     ");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(l.substr(24 + 14 * k, 14), " 0.50000      ") << k;
  EXPECT_EQ(l.substr(66, 14), " 0.25000      ");
  EXPECT_EQ(l.substr(80, 14), " 1.00000      ");
  EXPECT_EQ(l.substr(94, 8), "    4.50");
  EXPECT_EQ(l.substr(102, 8), "   -2.00");
  EXPECT_EQ(l.substr(110, 45), "   # " + fixfmt::pad("None", 40));
}

// The file written reads back to the same structure, also where the fixed field widths alone
// would cut a value(sd) text, run a 14-character text into a negative number, or run a
// 10-character label into the chemical symbol.
TEST(StructureOutputKxf, RoundTripThroughTheReader) {
  const auto cell = make_cell({10.123456, 10.123456, 7.5}, {90, 90, 120},
                              {0.000012, 0.000012, 0.0003}, {0, 0, 0.01});
  const auto spg = formats_test::group("P 63/m m c");
  ASSERT_FALSE(sy::Symm_Error);

  auto fe = atom("Fe1", "Fe", {0.1234567, -0.25, 0.75});
  fe.Species = "Fe3+";
  fe.X_Sigma = {0.0000012, 0.0003, 0.0};
  fe.Biso = 0.512;
  fe.Biso_Sigma = 0.013;
  fe.Occ = 0.5;
  fe.Occ_Sigma = 0.01;
  fe.Moment = 4.5;
  fe.Charge = 3.0;
  fe.Info = "high spin";
  auto o = atom("O1", "O", {0.33333, 0.66667, 0.0625});
  o.Species = "O2-";
  o.Thermal_Type = "aniso";
  o.U_Kind = "u_ij";
  o.U = {0.0123, 0.0123, 0.0210, 0.0062, 0.0, 0.0};
  o.U_Sigma = {0.0004, 0.0004, 0.0007, 0.0002, 0.0, 0.0};
  auto si1 = atom("ABCDEFGHIJ", "Si", {0.1, 0.2, 0.3});
  const auto atoms = list_of({fe, o, si1});

  const auto r = write_and_read("roundtrip.kxf", cell, spg, atoms, std::string("Hexagonal test   "));
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0], "TITLE Hexagonal test");
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  const auto& c = r.cell;
  const auto& g = r.spg;
  const auto& back = r.atoms;

  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(c.cell_len[k], cell.cell_len[k], 1e-9);
    EXPECT_NEAR(c.cell_len_std[k], cell.cell_len_std[k], 1e-12);
    EXPECT_NEAR(c.cell_ang[k], cell.cell_ang[k], 1e-9);
    EXPECT_NEAR(c.cell_ang_std[k], cell.cell_ang_std[k], 1e-12);
  }
  EXPECT_EQ(g.Hall_Symbol, spg.Hall_Symbol);
  EXPECT_EQ(g.Multiplicity, spg.Multiplicity);

  ASSERT_EQ(back.N_Atoms, 3);
  const auto& f = back.Atom[0];
  EXPECT_EQ(f.Label, "Fe1");
  // The type column holds the chemical symbol; the charge comes back from its own column.
  EXPECT_EQ(f.Species, "Fe");
  EXPECT_EQ(f.Chem_Symbol, "Fe");
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(f.X[k], fe.X[k], 1e-12) << k;
    EXPECT_NEAR(f.X_Sigma[k], fe.X_Sigma[k], 1e-12) << k;
  }
  EXPECT_NEAR(f.Biso, 0.512, 1e-12);
  EXPECT_NEAR(f.Biso_Sigma, 0.013, 1e-12);
  EXPECT_NEAR(f.Occ, 0.5, 1e-12);
  EXPECT_NEAR(f.Occ_Sigma, 0.01, 1e-12);
  EXPECT_NEAR(f.Moment, 4.5, 1e-12);
  EXPECT_NEAR(f.Charge, 3.0, 1e-12);
  // The reader keeps the blank that follows the "#".
  EXPECT_EQ(f.Info, " high spin");

  const auto& ob = back.Atom[1];
  EXPECT_EQ(ob.Label, "O1");
  EXPECT_EQ(ob.Species, "O");
  EXPECT_EQ(ob.Thermal_Type, "aniso");
  EXPECT_EQ(ob.U_Kind, "beta");  // the reader keeps betas
  const auto betas = cm::convert_u_betas(o.U, c);
  const auto beta_sigmas = cm::convert_u_betas(o.U_Sigma, c);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(ob.U[k], betas[k], 1e-12) << k;
    EXPECT_NEAR(ob.U_Sigma[k], beta_sigmas[k], 1e-12) << k;
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(ob.X[k], o.X[k], 1e-12);

  // The reader keeps five characters of a label; symbol and numbers come back whole.
  const auto& sb = back.Atom[2];
  EXPECT_EQ(sb.Label, "ABCDE");
  EXPECT_EQ(sb.Chem_Symbol, "Si");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sb.X[k], si1.X[k], 1e-12);
  EXPECT_NEAR(sb.Occ, 1.0, 1e-12);
}

// A structure read from a U_IJ line is written back with a Beta line and the U values in the
// comment line that follows.
TEST(StructureOutputKxf, AtomReadFromUijLineComesBackAsBeta) {
  const std::vector<std::string> input = {
      "CELL 5.0 6.0 7.0 90 100 90", "SPGR P 21/c",
      "ATOM O1 O 0.1 0.2 0.3 0.5 1.0", "U_IJ 0.01 0.02 0.03 0.001 0.002 0.003"};
  si::Cell_Type c;
  si::SpaceGroup_Type g;
  si::Xtal_Atom_List_Type atoms;
  si::Read_KXF_Structure(input, 4, c, g, atoms);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  const auto lines = written("uij.kxf", [&](int lun) { si::Write_KXF(lun, c, g, atoms); });
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6].substr(0, 7), "Beta   ");
  EXPECT_EQ(lines[6].size(), 7u + 6 * 14);  // six fields of 14 from column 8
  ASSERT_EQ(lines[7].substr(0, 7), "!U_ij  ");
  const auto u = numbers_after_keyword(lines[7]);
  const std::vector<double> original = {0.01, 0.02, 0.03, 0.001, 0.002, 0.003};
  ASSERT_EQ(u.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(u[k], original[k], 1e-5) << k;
}

// Anisotropic lines by U_Kind, with and without a cell for the comment line.
TEST(StructureOutputKxf, AnisotropicLinesByKind) {
  const auto cell = make_cell({5, 6, 7}, {90, 95, 90});
  auto a = atom("C1", "C", {0.1, 0.2, 0.3});
  a.Thermal_Type = "aniso";
  a.U = {0.0123, 0.0234, 0.0345, 0.0012, -0.0023, 0.0034};
  a.U_Sigma = {0.0002, 0.0003, 0.0004, 0.0001, 0.0001, 0.0001};

  struct Case {
    const char* kind;
    const si::Cell_Type* cell;
    std::vector<std::string> heads;  // first characters of the lines after the atom line
  };
  const std::vector<Case> cases = {
      {"u_ij", &cell, {"U_ij  ", "!Beta  "}}, {"u_ij", nullptr, {"U_ij  "}},
      {"beta", &cell, {"Beta   ", "!U_ij  "}}, {"beta", nullptr, {"Beta   "}},
      {"b_ij", &cell, {}},                    {"none", &cell, {}}};
  for (const auto& cs : cases) {
    a.U_Kind = cs.kind;
    const auto lines = written("aniso.kxf", [&](int lun) {
      si::Write_KXF_Atoms(list_of({a}), lun, cs.cell);
    });
    ASSERT_EQ(lines.size(), 2 + cs.heads.size()) << cs.kind;
    for (std::size_t k = 0; k < cs.heads.size(); ++k)
      EXPECT_EQ(lines[2 + k].substr(0, cs.heads[k].size()), cs.heads[k]) << cs.kind;
    if (cs.heads.empty()) continue;
    // The first line holds the values as stored, "-0.0023(1)" included.
    const auto stored = numbers_after_keyword(lines[2]);
    ASSERT_EQ(stored.size(), 6u) << cs.kind;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(stored[k], a.U[k], 1e-12) << cs.kind;
    if (cs.heads.size() < 2) continue;
    // The comment line converts values and standard deviations alike; each value is then
    // written to the last digit its standard deviation needs.
    const bool to_beta = std::string(cs.kind) == "u_ij";
    const auto conv = to_beta ? cm::convert_u_betas(a.U, cell) : cm::convert_betas_u(a.U, cell);
    const auto sig = to_beta ? cm::convert_u_betas(a.U_Sigma, cell)
                             : cm::convert_betas_u(a.U_Sigma, cell);
    const auto other = numbers_after_keyword(lines[3]);
    ASSERT_EQ(other.size(), 6u) << cs.kind;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(other[k], conv[k], sig[k]) << cs.kind << k;
  }
}

// A title holding a word that the cell or space-group lookup finds goes after those lines.
TEST(StructureOutputKxf, TitleWithLookupKeywordFollowsTheSpaceGroup) {
  const auto cell = make_cell({4.9, 4.9, 5.4}, {90, 90, 120});
  const auto spg = formats_test::group("P 32 2 1");
  const auto atoms = list_of({atom("Si1", "Si", {0.47, 0.0, 0.3333})});
  const auto lines = written("title.kxf", [&](int lun) {
    si::Write_KXF(lun, cell, spg, atoms, std::string("Supercell of quartz  "));
  });
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "!  Automatically generated KXF file (Write_KXF)");
  EXPECT_EQ(lines[2].substr(0, 5), "Cell ");
  EXPECT_EQ(lines[4], "TITLE Supercell of quartz");
  si::Cell_Type c;
  si::SpaceGroup_Type g;
  si::Xtal_Atom_List_Type back;
  si::Read_KXF_Structure(lines, static_cast<int>(lines.size()), c, g, back);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_NEAR(c.cell_len[2], 5.4, 1e-12);
  EXPECT_EQ(back.N_Atoms, 1);
}

TEST(StructureOutputKxf, AtomsGoToStandardOutputWithoutUnit) {
  testing::internal::CaptureStdout();
  si::Write_KXF_Atoms(si::Xtal_Atom_List_Type{});
  std::cout.flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "!  No atoms ...\n");
}

// A group built from operators in no tabulated setting (P 2 with its origin at 1/4, 0, 0) has no
// number: the space-group line holds a symbol the reader builds the same operators from.
TEST(StructureOutputKxf, GroupWithoutNumberKeepsItsOperators) {
  std::vector<std::string> gens = {"-x+1/2,y,-z"};
  sy::SpaceGroup_Type spg;
  sy::init_err_symm();
  sy::Set_SpaceGroup("", spg, &gens, 1, "GEN");
  ASSERT_FALSE(sy::Symm_Error) << sy::Symm_Error_Text;
  ASSERT_EQ(spg.Number, 0);
  const auto cell = formats_test::cell({5, 6, 7}, {90, 100, 90});
  const Read_Back r =
      write_and_read("shifted.kxf", cell, spg, list_of({atom("C1", "C", {0.1, 0.2, 0.3})}));
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(r.spg.Multiplicity, 2) << r.lines[3];
  sy::SymOp_Type op;
  sy::read_xsym("-x+1/2,y,-z", 1, op.Rotation, op.Translation);
  EXPECT_TRUE(sy::equiv_symop(r.spg.Ops[0], op, "P") || sy::equiv_symop(r.spg.Ops[1], op, "P"))
      << r.lines[3];
}
