// CIF read as CIF: the same structure written in the layouts CIF allows reads the same; faults of
// form and missing cell or symmetry items are errors naming the item and line; a group given
// only by its operators gets its tabulated number and symbol.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats_test_support.h"
#include "text/file_units.h"

namespace si = KSX_Structure_Input;
namespace fs = std::filesystem;

namespace {

// Bundles what one read fills in. All three parts start from their defaults, so after a failed
// read a test can tell which parts the reader reached: a default cell and a Multiplicity of 0 mean
// that nothing was built there.
struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

// The reader never clears the error state: its caller does.
Structure read_cif(const std::vector<std::string>& lines) {
  Structure s;
  // Needed before the call: an error standing from an earlier read would make the reader stop
  // after the cell items, and the test would then see that old error instead of its own.
  si::Init_Err_Input();
  si::Read_Cif_Structure(lines, static_cast<int>(lines.size()), s.cell, s.spg, s.atoms);
  return s;
}

// Strontium titanate, P m -3 m, a = 3.9053(2): three atoms, the Sr label holding a blank.
const std::vector<std::string> Plain = {
    "data_srtio3",
    "_cell_length_a 3.9053(2)",
    "_cell_length_b 3.9053(2)",
    "_cell_length_c 3.9053(2)",
    "_cell_angle_alpha 90",
    "_cell_angle_beta 90",
    "_cell_angle_gamma 90",
    "_symmetry_space_group_name_H-M 'P m -3 m'",
    "loop_",
    "_atom_site_label",
    "_atom_site_type_symbol",
    "_atom_site_fract_x",
    "_atom_site_fract_y",
    "_atom_site_fract_z",
    "_atom_site_U_iso_or_equiv",
    "'Sr 1' Sr2+ 0 0 0 0.0050(2)",
    "Ti1 Ti4+ 0.5 0.5 0.5 0.0040(2)",
    "O1 O2- 0.5 0.5 0 0.0080(3)",
};

// One spelling of the SrTiO3 structure; the name is shown by SCOPED_TRACE when a check on that
// spelling fails.
struct Layout {
  const char* name;
  std::vector<std::string> lines;
};

// Each entry must carry the same values as Plain, since one set of expected numbers serves them
// all. Add new layouts at the end: the item reader test takes the comments and text fields layout
// by its index, 2. Plain has to stay defined above, because this table copies it during static
// initialisation.
const std::vector<Layout> Layouts = {
    {"plain", Plain},
    {"values on the lines after their names",
     {"data_srtio3", "_cell_length_a", "3.9053(2)", "_cell_length_b", "   3.9053(2)",
      "_cell_length_c", "3.9053(2)", "_cell_angle_alpha", "90", "_cell_angle_beta", "90",
      "_cell_angle_gamma", "90", "_symmetry_space_group_name_H-M", "'P m -3 m'", "loop_",
      "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
      "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "'Sr 1'", "Sr2+", "0", "0", "0",
      "0.0050(2)", "Ti1 Ti4+ 0.5 0.5 0.5 0.0040(2) O1 O2- 0.5 0.5 0 0.0080(3)"}},
    {"comments and text fields holding data names",
     {"# _cell_length_a 1.0000 _symmetry_space_group_name_H-M 'P 1'",
      "data_srtio3",
      "_publ_section_title",
      ";",
      "_cell_length_a 2.0",
      "loop_",
      "_atom_site_fract_x",
      "data_other",
      ";",
      "_chemical_name_common '_cell_length_b 7 # not a comment'",
      "_cell_length_a 3.9053(2) # _cell_length_a 1.0",
      "_cell_length_b 3.9053(2)",
      "# _cell_length_c 5.0",
      "_cell_length_c 3.9053(2)",
      "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90",
      "_symmetry_space_group_name_H-M",
      ";P m -3 m",
      ";",
      "loop_",
      "_atom_site_label",
      "_atom_site_type_symbol",
      "# _atom_site_occupancy",
      "_atom_site_fract_x",
      "_atom_site_fract_y",
      "_atom_site_fract_z",
      "_atom_site_U_iso_or_equiv",
      "'Sr 1' Sr2+ 0 0 0 0.0050(2)",
      "# Ti1 Ti4+ 0.25 0.25 0.25 0.01",
      "Ti1 Ti4+ 0.5 0.5 0.5 0.0040(2)",
      "O1 O2- 0.5 0.5 0 0.0080(3)"}},
    {"double quotes, tabs and a quote inside a quoted label",
     {"data_srtio3", "_cell_length_a\t3.9053(2)", "_cell_length_b 3.9053(2)",
      "_cell_length_c 3.9053(2)", "_cell_angle_alpha 90", "_cell_angle_beta 90",
      "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M \"P m -3 m\"", "loop_",
      "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
      "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "\"Sr 1\"\tSr2+\t0 0 0 0.0050(2)",
      "'Ti1' Ti4+ 0.5 0.5 0.5 0.0040(2)", "O1 'O2-' 0.5 0.5 0 0.0080(3)"}},
    {"loop rows split across lines, with blank lines and comments",
     {"data_srtio3", "_cell_length_a 3.9053(2)", "_cell_length_b 3.9053(2)",
      "_cell_length_c 3.9053(2)", "_cell_angle_alpha 90", "_cell_angle_beta 90",
      "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M 'P m -3 m'", "loop_",
      "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
      "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "'Sr 1' Sr2+", "", "0 0 0",
      "# the rest of the Sr row", "0.0050(2) Ti1", "Ti4+ 0.5 0.5 0.5 0.0040(2) O1", "O2- 0.5",
      "0.5 0 0.0080(3)"}},
};

TEST(StructureInputCifSyntax, EveryLayoutReadsTheSameStructure) {
  for (const auto& layout : Layouts) {
    SCOPED_TRACE(layout.name);
    const Structure s = read_cif(layout.lines);
    // ASSERT rather than EXPECT, as the checks below would only repeat the failure of a read that
    // did not finish. It leaves the whole test, so later layouts are not tried.
    ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(s.cell.cell_len[k], 3.9053);
      // The digit in brackets counts in units of the last decimal: 3.9053(2) gives a deviation of
      // 2 x 0.0001 = 0.0002. A tolerance is used because that scaling need not give the nearest
      // double to 0.0002.
      EXPECT_NEAR(s.cell.cell_len_std[k], 0.0002, 1e-12);
      EXPECT_DOUBLE_EQ(s.cell.cell_ang[k], 90.0);
    }
    EXPECT_EQ(s.spg.Number, 221);
    // Guards the loop below, which indexes atoms 0 to 2.
    ASSERT_EQ(s.atoms.N_Atoms, 3);
    const std::vector<std::string> labels = {"Sr 1", "Ti1", "O1"};
    const std::vector<std::string> species = {"Sr2+", "Ti4+", "O2-"};
    const std::vector<std::array<double, 3>> x = {{0, 0, 0}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0}};
    const std::vector<double> u = {0.0050, 0.0040, 0.0080};
    // Sr at the corner and Ti at the body centre map onto themselves under every operator of P m
    // -3 m. O at 1/2,1/2,0 has the further images 1/2,0,1/2 and 0,1/2,1/2, hence 3.
    const std::vector<int> mult = {1, 1, 3};
    for (int i = 0; i < 3; ++i) {
      const auto& a = s.atoms.Atom[i];
      EXPECT_EQ(a.Label, labels[i]);
      EXPECT_EQ(a.Species, species[i]);
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(a.X[k], x[i][k]) << a.Label;
      // B = 8 pi^2 U with 8 pi^2 = 78.95683, so the Sr value 0.0050 becomes about 0.3948.
      EXPECT_NEAR(a.Biso, u[i] * 78.95683, 1e-12) << a.Label;
      EXPECT_EQ(a.Mult, mult[i]) << a.Label;
    }
  }
}

// The item readers take an item only where its name opens a line: a name in a comment, inside a
// text field or after another item on its line is passed over; a number item keeps the one
// number that reads before a word that is none.
TEST(StructureInputCifSyntax, ItemReadersTakeAnItemWhereItsNameOpensALine) {
  // The layout with decoy names in comments, in a quoted string and in a text field; its place in
  // the table matters here.
  const std::vector<std::string> lines = Layouts[2].lines;
  const int n = static_cast<int>(lines.size());
  std::array<double, 6> c{};
  // Line positions count from 1, and start is passed by reference: a reader may move it to the
  // item it found. It is therefore set back to 1 before each call, or the next item could lie
  // before the start of the search.
  int start = 1;
  si::Get_Cif_Cell(lines, start, n, c);
  // Alpha, beta and gamma share one line here. Alpha opens it and keeps its 90, the number before
  // the next name; beta and gamma are passed over and come out as 90 because that is the value an
  // absent angle gets.
  EXPECT_EQ(c, (std::array<double, 6>{3.9053, 3.9053, 3.9053, 90, 90, 90}));
  std::string hm, name, title;
  start = 1;
  si::Get_Cif_HM(lines, start, n, hm);
  EXPECT_EQ(hm, "P m -3 m");  // the first line of the text field after the item
  start = 1;
  si::Get_Cif_Chem_Name(lines, start, n, name);
  // Quotes protect the content: neither the data name nor the # inside them is taken as syntax.
  EXPECT_EQ(name, "_cell_length_b 7 # not a comment");
  start = 1;
  si::Get_Cif_Title(lines, start, n, title);
  // The first line inside the text field is the title, even though it looks like a cell item.
  EXPECT_EQ(title, "_cell_length_a 2.0");
  int n_atoms = 0;
  si::Xtal_Atom_List_Type atoms;
  start = 1;
  si::Init_Err_Input();  // the atom-loop reader leaves the state as it finds it
  si::Get_Cif_Atoms(lines, start, n, n_atoms, atoms);
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  // The Ti1 row that is commented out is not counted; counting it would give 4.
  EXPECT_EQ(n_atoms, 3);
}

TEST(StructureInputCifSyntax, MissingItemsAndFaultsOfFormAreErrors) {
  auto with = [](std::size_t at, const std::string& line) {
    auto l = Plain;
    l[at] = line;
    return l;
  };
  // Copies Plain with one line taken out, which moves the later lines up by one.
  auto without = [](std::size_t at) {
    auto l = Plain;
    l.erase(l.begin() + static_cast<long>(at));
    return l;
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string error;
  };
  std::vector<std::string> unclosed = Plain;
  unclosed.insert(unclosed.begin() + 1, {"_publ_section_title", ";", "never closed"});
  std::vector<std::string> short_row = Plain;
  short_row.back() = "O1 O2- 0.5 0.5 0";
  // Texts are compared whole, including leading and trailing blanks. Absent items carry no line
  // number, while an item that is present with a bad value does. In the last case the word after
  // _cell_angle_beta is the next data name, so beta has no value.
  const std::vector<Case> cases = {
      {"no b", without(2), " => No _cell_length_b in this CIF block"},
      {"gamma only in a comment", with(6, "# _cell_angle_gamma 90"),
       " => No _cell_angle_gamma in this CIF block"},
      {"unknown a", with(1, "_cell_length_a ?"), " => _cell_length_a is not a number (line 2)"},
      {"a that is no number", with(1, "_cell_length_a 'large'"),
       " => _cell_length_a is not a number (line 2)"},
      {"no symbol and no operators", without(7),
       " => No Space Group/No Symmetry information in this file "},
      {"symbol unknown", with(7, "_symmetry_space_group_name_H-M ?"),
       " => No Space Group/No Symmetry information in this file "},
      {"unclosed text field", unclosed, " => CIF syntax error: text field not closed (line 3)"},
      {"quote not closed", with(7, "_symmetry_space_group_name_H-M 'P m -3 m"),
       " => CIF syntax error: quoted string not closed on its line (line 8)"},
      {"last row short", short_row,
       " => CIF syntax error: loop_ whose values do not fill its last row (line 9)"},
      {"name without value", with(5, "_cell_angle_beta"),
       " => CIF syntax error: data name without value (line 6)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    si::Input_Error = false;
    const Structure s = read_cif(c.lines);
    EXPECT_TRUE(si::Input_Error);
    EXPECT_EQ(si::Input_Error_Text, c.error);
    // A failed read leaves no error behind for the next read that succeeds.
    read_cif(Plain);
    EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  }
  // A phase beyond the blocks of the file.
  Structure s;
  si::Init_Err_Input();
  // The last argument picks the phase, counted from 1. Plain holds one data block, so 2 lies
  // beyond it.
  si::Read_Cif_Structure(Plain, static_cast<int>(Plain.size()), s.cell, s.spg, s.atoms,
                         std::nullopt, 2);
  EXPECT_EQ(si::Input_Error_Text, " Error reading atoms");  // the last line alone
}

// An error that stands when the reader is called is left as it is: the reader stops after the
// cell items, as after a failure of its own, and builds neither cell nor group.
TEST(StructureInputCifSyntax, AnEarlierErrorStands) {
  Structure s;
  // Set by hand and without Init_Err_Input, since clearing the state first would remove just the
  // condition under test.
  si::Input_Error = true;
  si::Input_Error_Text = "earlier";
  si::Read_Cif_Structure(Plain, static_cast<int>(Plain.size()), s.cell, s.spg, s.atoms);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, "earlier");
  // Compared with a freshly made cell, not with a number: the length 3.9053 in the lines must not
  // have reached the output.
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], si::Cell_Type{}.cell_len[0]);
  EXPECT_EQ(s.spg.Multiplicity, 0);
  EXPECT_EQ(s.atoms.N_Atoms, 0);
  // The error state belongs to the namespace and outlives this test, so the planted error is
  // cleared for whatever runs next.
  si::Init_Err_Input();
}

TEST(StructureInputCifSyntax, ErrorsThroughTheDispatcherAreTheReaders) {
  const std::string path = formats_test::temp_path("ksx_cif_syntax", "no_b.cif");
  {
    // The inner block ends the stream's life, which flushes and closes the file before the reader
    // opens it.
    std::ofstream out(path);
    for (std::size_t i = 0; i < Plain.size(); ++i)
      if (i != 2) out << Plain[i] << '\n';
  }
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
  si::Read_Xtal_Structure_File(path, cell, spg, atoms, std::string("CIF"));
  // Removed before the checks, so a failing check does not leave the file behind.
  fs::remove(path);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, " => No _cell_length_b in this CIF block");  // nothing added
}

// A row longer than the lines other formats are cut to keeps its last values.
TEST(StructureInputCifSyntax, LongLinesAreReadWhole) {
  const std::string path = formats_test::temp_path("ksx_cif_syntax", "long.cif");
  {
    std::ofstream out(path);
    // Writes indices 0 to 14, up to the last column name of the atom loop. Adding 3 to i instead
    // of subtracting from size() keeps the unsigned comparison from wrapping.
    for (std::size_t i = 0; i + 3 < Plain.size(); ++i) out << Plain[i] << '\n';
    // Puts all three atom rows on one line, with 150 blanks after the first, so that the Ti1 and
    // O1 values stand well beyond column 150.
    out << Plain[15] << std::string(150, ' ') << Plain[16] << ' ' << Plain[17] << '\n';
  }
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
  si::Read_Xtal_Structure_File(path, cell, spg, atoms, std::string("CIF"));
  fs::remove(path);
  // No Init_Err_Input is called here. When the tests run in one process, the test above leaves its
  // error set, so this check also relies on Read_Xtal_Structure_File clearing the state.
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(atoms.N_Atoms, 3);
  // The y of O1 is near the end of the long line; a cut line would have lost it.
  EXPECT_DOUBLE_EQ(atoms.Atom[2].X[1], 0.5);
}

}  // namespace

namespace {

// Chalcopyrite-like I -4 2 d (No. 122) as a database writes it: its symbol with a setting mark
// and the full operator loop.
std::vector<std::string> i42d(const std::string& symbol_line) {
  std::vector<std::string> l = {"data_icsd", "_cell_length_a 5.289", "_cell_length_b 5.289",
                                "_cell_length_c 10.423", "_cell_angle_alpha 90",
                                "_cell_angle_beta 90", "_cell_angle_gamma 90"};
  // An empty argument leaves the symbol out, so the group can come from the operators alone.
  if (!symbol_line.empty()) l.push_back(symbol_line);
  l.insert(l.end(), {"loop_", "_symmetry_equiv_pos_site_id", "_symmetry_equiv_pos_as_xyz"});
  // The first eight operators describe the group without its centring; the last eight are the same
  // ones shifted by 1/2,1/2,1/2. For example -x+1/2,y,-z+3/4 becomes -x,y+1/2,-z+1/4 after whole
  // cells are dropped.
  const std::vector<std::string> ops = {
      "x,y,z",           "-x,-y,z",           "y,-x,-z",           "-y,x,-z",
      "-x+1/2,y,-z+3/4", "x+1/2,-y,-z+3/4",   "-y+1/2,-x,z+3/4",   "y+1/2,x,z+3/4",
      "x+1/2,y+1/2,z+1/2", "-x+1/2,-y+1/2,z+1/2", "y+1/2,-x+1/2,-z+1/2", "-y+1/2,x+1/2,-z+1/2",
      "-x,y+1/2,-z+1/4", "x,-y+1/2,-z+1/4",   "-y,-x+1/2,z+1/4",   "y,x+1/2,z+1/4"};
  // Rows are numbered from 1 and the operators quoted, as in 1 'x,y,z', to fill the two columns
  // named above.
  for (std::size_t i = 0; i < ops.size(); ++i)
    l.push_back(std::to_string(i + 1) + " '" + ops[i] + "'");
  l.insert(l.end(), {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                     "_atom_site_fract_z", "Cu1 0 0 0", "Fe1 0 0 0.5", "S1 0.25 0.25 0.125"});
  return l;
}

}  // namespace

TEST(StructureInputCifSyntax, GroupOfTheOperatorsOnlyGetsItsTabulatedSetting) {
  const std::string kxf = formats_test::temp_path("ksx_cif_syntax", "i42d.kxf");
  // The three cases are no symbol, the right symbol with a setting mark, and a symbol that lacks
  // the bar of -4. All must end at No. 122, which the last one can reach only through its
  // operators.
  for (const std::string& symbol :
       {std::string(), std::string("_symmetry_space_group_name_H-M 'I -4 2 d S'"),
        std::string("_symmetry_space_group_name_H-M 'I 4 2 d Q'")}) {
    SCOPED_TRACE(symbol);
    const Structure s = read_cif(i42d(symbol));
    ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
    EXPECT_EQ(s.spg.Number, 122);
    EXPECT_EQ(s.spg.Multiplicity, 16);
    ASSERT_EQ(s.atoms.N_Atoms, 3);
    // Cu at the origin is kept by 4 of the 16 operators, giving 16 / 4 = 4. S at 1/4,1/4,1/8 is
    // kept by x,y,z and x,-y+1/2,-z+1/4, giving 16 / 2 = 8.
    EXPECT_EQ(s.atoms.Atom[0].Mult, 4);
    EXPECT_EQ(s.atoms.Atom[2].Mult, 8);
    // The KXF file keeps the symmetry: its space-group line builds the same group.
    ASSERT_EQ(file_units::open(61, kxf, file_units::Mode::Replace), file_units::IO_OK);
    si::Write_KXF(61, s.cell, s.spg, s.atoms);
    // Closed before it is read back, so that everything written has reached the file.
    ASSERT_EQ(file_units::close(61), file_units::IO_OK);
    Structure back;
    si::File_Lines_Type fl;
    si::Init_Err_Input();
    si::Read_File_Lines(kxf, fl);
    si::Read_KXF_Structure(fl.Line, fl.N_Lines, back.cell, back.spg, back.atoms);
    EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
    EXPECT_EQ(back.spg.Number, 122);
    EXPECT_EQ(back.spg.Multiplicity, 16);
    bool spgr = false;
    // rfind with position 0 tests for a prefix. The line must carry the tabulated symbol, without
    // the mark S, even when the input gave no symbol or another one.
    for (const auto& l : fl.Line) spgr = spgr || l.rfind("Spgr  I -4 2 d", 0) == 0;
    EXPECT_TRUE(spgr);
  }
  // Removed after the loop because all three passes write to the same path, each replacing the
  // content of the one before.
  fs::remove(kxf);
}
