// The distance and angle report with standard deviations, its restraints file and its CIF
// geometry block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/ksx_structure_input.h"
#include "formats_test_support.h"
#include "geometry_reference.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace KSX_Structure_Geometry;
namespace sym = KSX_Crystallographic_Symmetry;
namespace met = KSX_Crystal_Metrics;

using formats_test::atoms;
using formats_test::group;

// A cell with a Cartesian frame and standard deviations of its constants.
Cell_Type cell(Vec3 len, Vec3 ang = {90, 90, 90}, const char* frame = nullptr,
               std::optional<Vec3> slen = std::nullopt, std::optional<Vec3> sang = std::nullopt) {
  Cell_Type c;
  std::optional<std::string> f;
  if (frame) f = frame;
  met::set_crystal_cell(len, ang, c, f, slen, sang);
  return c;
}

// The atom list with the positional standard deviations given, atom by atom.
Xtal_Atom_List_Type with_sigmas(Xtal_Atom_List_Type l, std::initializer_list<Vec3> sigmas) {
  std::size_t i = 0;
  for (const auto& s : sigmas) l.Atom.at(i++).X_Sigma = s;
  return l;
}

std::vector<std::string> read_lines(const fs::path& p) {
  return formats_test::raw_lines(p.string());
}

constexpr auto distances = geometry_reference::table_distances;

// Each neighbour rebuilt from its operator and whole-cell translation lies at its distance,
// and so does the neighbour rebuilt from its written symmetry code; its standard deviation is
// the one of Calc_Distance_Sigma.
void expect_neighbours_consistent(const Coord_Table_Type& table, const Cell_Type& c,
                                  const SpaceGroup_Type& g, const Xtal_Atom_List_Type& l,
                                  bool check_codes = true) {
  ksx::Array<double, 3> D;
  met::get_deriv_orth_cell(c, D, c.cart_frame);
  for (int i = 1; i <= table.Coord_N_Atoms; ++i)
    for (int s = 1; s <= table.Coord_Count[i - 1]; ++s) {
      const int k = table.Coord_Atom(i, s), op = table.Coord_Op(i, s);
      ASSERT_GE(op, 1);
      ASSERT_LE(op, g.Multiplicity);
      const Vec3 t = {table.Coord_Trans(1, i, s), table.Coord_Trans(2, i, s),
                      table.Coord_Trans(3, i, s)};
      for (double v : t) EXPECT_EQ(v, std::round(v)) << "whole-cell translations only";
      Vec3 p = sym::applyso(g.Ops[op - 1], l.Atom[k - 1].X);
      for (int a = 0; a < 3; ++a) p[a] += t[a];
      double d = 0, sd = 0;
      Calc_Distance_Sigma(c, D, l.Atom[i - 1].X, p, l.Atom[i - 1].X_Sigma, l.Atom[k - 1].X_Sigma,
                          d, sd);
      EXPECT_NEAR(d, table.Coord_Dist(i, s), 1e-9);
      EXPECT_NEAR(sd, table.Coord_Sigma(i, s), 1e-12);
      if (!check_codes) continue;
      std::string code;
      sym::write_symtrans_code(op, t, code);
      int n = 0;
      Vec3 tr{};
      sym::read_symtrans_code(code, n, tr);
      if (code.empty()) n = 1;
      Vec3 q = sym::applyso(g.Ops[n - 1], l.Atom[k - 1].X);
      for (int a = 0; a < 3; ++a) q[a] += tr[a];
      EXPECT_NEAR(Calc_Distance_Frac(l.Atom[i - 1].X, q, c), table.Coord_Dist(i, s), 1e-9)
          << "code " << code << " of atom " << i << " slot " << s;
    }
}

// A scratch folder per test and process, with the three units of a report.
class StructureGeometryReport : public ::testing::Test {
 protected:
  static constexpr int kList = 81, kRestr = 82, kCif = 83;
  fs::path dir;
  Coord_Table_Type& table = Coord_Table;
  void SetUp() override {
    Free_Coord_Table();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = formats_test::temp_path("ksx_geom_report", info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    Free_Coord_Table();
    file_units::close(kList);
    file_units::close(kRestr);
    file_units::close(kCif);
    fs::remove_all(dir);
  }
  fs::path path(const std::string& name) const { return dir / name; }

  // Runs the report with a listing, a restraints file (restr.tpcr) and a CIF block, each when
  // asked for, and returns the lines written.
  struct Output {
    std::vector<std::string> listing, restraints, cif;
  };
  Output run(double dmax, double dangl, const Cell_Type& c, const SpaceGroup_Type& g,
             const Xtal_Atom_List_Type& l, bool with_list, bool with_restr, bool with_cif) {
    std::optional<int> lu, ru, cu;
    if (with_list) {
      EXPECT_EQ(file_units::open(kList, path("list.txt").string(), file_units::Mode::Write), 0);
      lu = kList;
    }
    if (with_cif) {
      EXPECT_EQ(file_units::open(kCif, path("dis.cif").string(), file_units::Mode::Write), 0);
      cu = kCif;
    }
    if (with_restr) ru = kRestr;
    Write_Distances_Restraints(dmax, dangl, c, g, l, lu, ru, cu,
                               with_restr ? std::optional<std::string>(path("restr.tpcr").string())
                                          : std::nullopt);
    file_units::close(kList);
    file_units::close(kCif);
    Output o;
    if (with_list) o.listing = read_lines(path("list.txt"));
    if (with_restr) o.restraints = read_lines(path("restr.tpcr"));
    if (with_cif) o.cif = read_lines(path("dis.cif"));
    return o;
  }
};

std::string fixfmt_trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// Lines of text that begin with a given head.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines,
                                        const std::string& head) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

// The rows of the CIF loop whose first item is given, split into blank-separated tokens; the
// number of items of the loop in items.
std::vector<std::vector<std::string>> cif_loop(const std::vector<std::string>& lines,
                                               const std::string& first_item, int& items) {
  std::vector<std::vector<std::string>> rows;
  items = 0;
  std::size_t n = 0;
  while (n < lines.size() && lines[n] != "   " + first_item) ++n;
  for (; n < lines.size() && lines[n].rfind("   _", 0) == 0; ++n) ++items;
  for (; n < lines.size() && !lines[n].empty() && lines[n] != "loop_"; ++n) {
    std::istringstream in(lines[n]);
    std::vector<std::string> row;
    for (std::string w; in >> w;) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

// Where a symmetry code as written puts an atom: "O_3.455", "O_3" or "O" (restraints file) or
// the label and "3_455" (CIF); a code with a digit that did not fit fails the calling test.
Vec3 coded_position(const SpaceGroup_Type& g, const Xtal_Atom_List_Type& l,
                    const std::string& label, const std::string& code) {
  int op = 1;
  Vec3 t{};
  if (!code.empty()) {
    const std::size_t u = code.find('_');
    op = std::stoi(code.substr(0, u));
    const std::size_t p = code.find_first_of("._", u == std::string::npos ? 0 : u);
    if (p != std::string::npos && code.size() >= p + 4)
      for (int a = 0; a < 3; ++a) {
        EXPECT_NE(code[p + 1 + a], '*') << code;
        t[a] = code[p + 1 + a] - '0' - 5;
      }
  }
  for (const auto& at : l.Atom)
    if (at.Label.substr(0, 4) == label.substr(0, 4)) {
      Vec3 x = sym::applyso(g.Ops.at(op - 1), at.X);
      for (int a = 0; a < 3; ++a) x[a] += t[a];
      return x;
    }
  ADD_FAILURE() << "no atom " << label;
  return {};
}

Vec3 restraint_position(const SpaceGroup_Type& g, const Xtal_Atom_List_Type& l,
                        const std::string& token) {
  const std::size_t u = token.find('_');
  if (u == std::string::npos) return coded_position(g, l, token, "");
  return coded_position(g, l, token.substr(0, u), token.substr(u + 1));
}

// Angle at vertex v between the positions p and q, in degrees.
double angle_at(const Cell_Type& c, const Vec3& v, const Vec3& p, const Vec3& q) {
  const double a = Calc_Distance_Frac(v, p, c), b = Calc_Distance_Frac(v, q, c),
               d = Calc_Distance_Frac(p, q, c);
  return std::acos(std::clamp((a * a + b * b - d * d) / (2 * a * b), -1.0, 1.0)) * 180 / M_PI;
}

// A printed number (optionally with its deviation in parentheses) and half a unit of its last
// decimal.
void expect_printed(double value, const std::string& text, const std::string& what) {
  const std::size_t dot = text.find('.'), par = text.find('(');
  const std::size_t end = par == std::string::npos ? text.size() : par;
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(end - dot - 1);
  EXPECT_NEAR(value, std::stod(text), 0.5 * std::pow(10.0, -decimals) + 1e-9) << what;
}

// Every symmetry code of the restraints file and of the CIF block, applied to its atom, gives
// the distance or angle printed beside it.
void expect_written_codes_hold(const std::vector<std::string>& restraints,
                               const std::vector<std::string>& cif, const Cell_Type& c,
                               const SpaceGroup_Type& g, const Xtal_Atom_List_Type& l) {
  int checked = 0;
  for (const auto& line : restraints) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    if (w.size() == 5 && w[0] == "DFIX") {
      const Vec3 xi = restraint_position(g, l, w[3]), xk = restraint_position(g, l, w[4]);
      expect_printed(Calc_Distance_Frac(xi, xk, c), w[1], line);
      ++checked;
    } else if (w.size() == 6 && w[0] == "AFIX") {
      const Vec3 xi = restraint_position(g, l, w[3]), xm = restraint_position(g, l, w[4]),
                 xl = restraint_position(g, l, w[5]);
      expect_printed(angle_at(c, xm, xi, xl), w[1], line);
      ++checked;
    }
  }
  int items = 0;
  for (const auto& r : cif_loop(cif, "_geom_bond_atom_site_label_1", items)) {
    ASSERT_EQ(r.size(), 5u);
    const Vec3 xi = coded_position(g, l, r[0], ""), xk = coded_position(g, l, r[1], r[3]);
    expect_printed(Calc_Distance_Frac(xi, xk, c), r[2], r[0] + " " + r[1] + " " + r[3]);
    ++checked;
  }
  for (const auto& r : cif_loop(cif, "_geom_angle_atom_site_label_1", items)) {
    ASSERT_EQ(r.size(), 7u);
    const Vec3 x1 = coded_position(g, l, r[0], r[4]), xi = coded_position(g, l, r[1], ""),
               x3 = coded_position(g, l, r[2], r[5]);
    expect_printed(angle_at(c, xi, x1, x3), r[3], r[0] + " " + r[1] + " " + r[2]);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(StructureGeometryReport, TriangleListingRestraintsAndCifBlock) {
  const Cell_Type c = cell({5, 6, 7});
  const SpaceGroup_Type g = group("P -1");
  const Vec3 s = {0.001, 0.001, 0.001};
  const auto l = with_sigmas(
      atoms({{"O1", {0.1, 0.2, 0.3}}, {"O2", {0.3, 0.2, 0.3}}, {"O3", {0.1, 0.4, 0.3}}}),
      {s, s, s});
  const auto o = run(1.3, 1.3, c, g, l, true, true, true);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  // sigma(O1-O2) = 5 * sqrt(2) * 0.001 from the two positions along a.
  EXPECT_NEAR(table.Coord_Sigma(1, 1), 5 * std::sqrt(2.0) * 0.001, 1e-12);
  expect_neighbours_consistent(table, c, g, l);

  const std::vector<std::string> block = {
      "    1   2   1  ( O1  )-( O2  ):   1.0000     0.3000  0.2000  0.3000  ( 0  , 0  , 0  )  "
      "x,y,z",
      "    1   3   1  ( O1  )-( O3  ):   1.2000     0.1000  0.4000  0.3000  ( 0  , 0  , 0  )  "
      "x,y,z",
      "",
      "",
      "   -------------------------------------------------------",
      "   -  Angles around atom:  O1    0.1000  0.2000  0.3000",
      "   -------------------------------------------------------",
      "",
      "",
      "     Atm-1   Atm-2   Atm-3            d12 = 1.000(7)        d23 = 1.200(8)        d13 = "
      "1.562(8)    ",
      "    ( O2  )-( O1  )-( O3  ): 90.0(8)    ",
      "    ( O1  )-( O3  )-( O2  ): 39.8(5)    ",
      "    ( O1  )-( O2  )-( O3  ): 50.2(6)    ",
      "         ( O2  ) :  0.30000  0.20000  0.30000  ( O3  ) :  0.10000  0.40000  0.30000",
  };
  ASSERT_GE(o.listing.size(), 16 + block.size());
  EXPECT_EQ(o.listing[3], "    Distances less than  1.3000  to atom:  O1    0.1000  0.2000  0.3000");
  for (std::size_t n = 0; n < block.size(); ++n)
    EXPECT_EQ(o.listing[12 + n], block[n]) << "listing line " << 13 + n;

  const std::vector<std::string> restraints = {
      " FILE with lines for soft distance and angle constraints (restraints).",
      " It is intended to help editing PCR files with restraints by pasting, ",
      " after correcting the values as wished, to the appropriate lines.  ",
      " Lines with repeated identical distances have been excluded because symmetry ",
      " already force a hard constraint.",
      " Accidental coincidences have also been excluded, check that in list of distances! ",
      "",
      " Warning! ",
      " Symmetry constrained angles have not been eliminated,",
      " this has to be performed by hand!",
      "",
      "=> Help for possible angle restraints around atom O1        ",
      "O1    O2   O3    1   1   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000  50.19   0.62",
      "O1    O3   O2    1   1   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000  39.81   0.54",
      "=> Help for possible angle restraints around atom O2        ",
      "=> Help for possible angle restraints around atom O3        ",
      "",
      "=> Total number of independent distances:     2",
      "   List of possible restraints: ",
      "",
      " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA",
      "  " + pad("O1    O2      1   0.00000   0.00000   0.00000      1.0000 0.0071", 132),
      "  " + pad("O1    O3      1   0.00000   0.00000   0.00000      1.2000 0.0085", 132),
      "",
      "   ========================================= ",
      "   List of possible restraints in KXF format ",
      "   ========================================= ",
      "",
      "",
      "=> Total number of independent distance restraints:     2",
      pad("DFIX   1.00000  0.00707  O1  O2", 132),
      pad("DFIX   1.20000  0.00849  O1  O3", 132),
      "",
      "=> Total number of possible angle restraints:     2",
      pad("AFIX    50.194    0.623  O1  O2  O3", 132),
      pad("AFIX    39.806    0.544  O1  O3  O2", 132),
  };
  EXPECT_EQ(o.restraints, restraints);

  const std::vector<std::string> cif = {
      " ",
      "#=============================================================================#",
      "#                      UNIT CELL INFORMATION                                  #",
      "#=============================================================================#",
      "_symmetry_cell_setting                Triclinic   ",
      "_symmetry_space_group_name_H-M       'P -1                '",
      "_symmetry_space_group_name_Hall      '-P 1            '",
      " ",
      "loop_",
      "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'",
      "'x,y,z'",
      "'-x,-y,-z'",
      " ",
      "#=============================================================================#",
      "#                       MOLECULAR GEOMETRY                                    #",
      "#=============================================================================#",
      "loop_",
      "   _geom_bond_atom_site_label_1",
      "   _geom_bond_atom_site_label_2",
      "   _geom_bond_distance",
      "   _geom_bond_site_symmetry_2",
      "   _geom_bond_publ_flag",
      "O1    O2    1.000(7)      1_555 ?",
      "O1    O3    1.200(8)      1_555 ?",
      "O2    O1    1.000(7)      1_555 ?",
      "O3    O1    1.200(8)      1_555 ?",
      "",
      "loop_",
      "   _geom_angle_atom_site_label_1",
      "   _geom_angle_atom_site_label_2",
      "   _geom_angle_atom_site_label_3",
      "   _geom_angle",
      "   _geom_angle_site_symmetry_1",
      "   _geom_angle_site_symmetry_3",
      "   _geom_angle_publ_flag",
      // The angles at O2 and O3 (below 45 degrees) are not listed.
      " O2   O1   O3   90.0(8)        1_555    1_555 ?",
  };
  EXPECT_EQ(o.cif, cif);
}

TEST_F(StructureGeometryReport, RockSaltByHand) {
  const double a = 5.64;
  const Cell_Type c = cell({a, a, a}, {90, 90, 90}, "A", Vec3{0.001, 0.001, 0.001}, Vec3{});
  const SpaceGroup_Type g = group("F m -3 m");
  const auto l = atoms({{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}});
  const auto o = run(3.0, 3.0, c, g, l, false, true, true);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  for (int i = 1; i <= 2; ++i) {
    const auto d = distances(table, i);
    ASSERT_EQ(d.size(), 6u) << "atom " << i;
    for (double v : d) EXPECT_NEAR(v, a / 2, 1e-9);
    // Only the cell contributes: sigma(d) = sigma(a) / 2.
    for (int s = 1; s <= 6; ++s) EXPECT_NEAR(table.Coord_Sigma(i, s), 0.0005, 1e-12);
  }
  expect_neighbours_consistent(table, c, g, l);
  expect_written_codes_hold(o.restraints, o.cif, c, g, l);
  // Every Na-Cl bond, seen from either atom, prints the same labels, distance and deviation:
  // one restraint. The angles: 90 degrees (45 at the neighbours) and 180 (0 at them); the
  // first pair of the file is kept whole, then one line per text up to the first underscore.
  EXPECT_EQ(lines_starting(o.restraints, "=> Total number of independent distances:").at(0),
            "=> Total number of independent distances:     1");
  const auto dfix = lines_starting(o.restraints, "DFIX ");
  ASSERT_EQ(dfix.size(), 1u);
  EXPECT_EQ(dfix[0].substr(0, 34), "DFIX   2.82000  0.00050  Na  Cl_49");
  const auto afix = lines_starting(o.restraints, "AFIX ");
  ASSERT_EQ(afix.size(), 5u);
  EXPECT_EQ(afix[0].substr(0, 34), afix[1].substr(0, 34));
  EXPECT_EQ(afix[0].substr(0, 32), "AFIX     0.000    0.015  Na  Cl_");
  EXPECT_EQ(afix[2].substr(0, 32), "AFIX    45.000    0.014  Na  Cl_");
  EXPECT_EQ(afix[3].substr(0, 32), "AFIX     0.000    0.015  Cl  Na_");
  EXPECT_EQ(afix[4].substr(0, 32), "AFIX    45.000    0.014  Cl  Na_");
  // 15 pairs around each atom, each giving two angle restraint lines.
  EXPECT_EQ(lines_starting(o.restraints, "Na    ").size(), 30u);
  EXPECT_EQ(lines_starting(o.restraints, "Cl    ").size(), 30u);

  int items = 0;
  const auto bonds = cif_loop(o.cif, "_geom_bond_atom_site_label_1", items);
  EXPECT_EQ(items, 5);
  ASSERT_EQ(bonds.size(), 12u);
  for (const auto& r : bonds) {
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[2], "2.8200(5)");
  }
  const auto angles = cif_loop(o.cif, "_geom_angle_atom_site_label_1", items);
  EXPECT_EQ(items, 7);
  // All 15 angles at each atom exceed 45 degrees: 12 of 90 and 3 of 180.
  ASSERT_EQ(angles.size(), 30u);
  int right = 0;
  for (const auto& r : angles) {
    ASSERT_EQ(r.size(), 7u);
    right += r[3].rfind("90.0", 0) == 0;
  }
  EXPECT_EQ(right, 24);
}

TEST_F(StructureGeometryReport, RutileFromSharedCif) {
  const fs::path file = fs::path(KSX_SHARED_DATA) / "cif" / "TiO2_rutile.cif";
  if (!fs::exists(file)) GTEST_SKIP() << "shared data not found: " << file;
  KSX_Structure_Input::File_Lines_Type f;
  KSX_Structure_Input::Read_File_Lines(file.string(), f);
  Cell_Type c;
  SpaceGroup_Type g;
  Xtal_Atom_List_Type l;
  KSX_Structure_Input::Init_Err_Input();
  KSX_Structure_Input::Read_Cif_Structure(f.Line, f.N_Lines, c, g, l);
  ASSERT_FALSE(KSX_Structure_Input::Input_Error) << KSX_Structure_Input::Input_Error_Text;
  ASSERT_EQ(l.N_Atoms, 2);
  const auto o = run(2.2, 2.2, c, g, l, false, false, true);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  const double a = 4.593, cc = 2.959, x = 0.3051;
  const double apical = x * a * std::sqrt(2.0);
  const double equatorial = std::sqrt(2 * std::pow((0.5 - x) * a, 2) + std::pow(cc / 2, 2));
  const auto d = distances(table, 1);
  ASSERT_EQ(d.size(), 6u);
  for (int s = 0; s < 4; ++s) EXPECT_NEAR(d[s], equatorial, 1e-6);
  for (int s = 4; s < 6; ++s) EXPECT_NEAR(d[s], apical, 1e-6);
  ASSERT_EQ(distances(table, 2).size(), 3u);
  expect_neighbours_consistent(table, c, g, l);

  // The head reads back through the CIF item readers and rebuilds the same group.
  int first = 1;
  std::string hm, hall;
  KSX_Structure_Input::Get_Cif_HM(o.cif, first, static_cast<int>(o.cif.size()), hm);
  EXPECT_EQ(hm, "P 42/m n m");
  first = 1;
  int nsym = 0;
  std::vector<std::string> ops(192);
  KSX_Structure_Input::Get_Cif_Symm(o.cif, first, static_cast<int>(o.cif.size()), nsym, ops);
  EXPECT_EQ(nsym, g.Multiplicity);
  EXPECT_EQ(ops[0], "x,y,z");
  int items = 0;
  const auto bonds = cif_loop(o.cif, "_geom_bond_atom_site_label_1", items);
  ASSERT_EQ(bonds.size(), 9u);  // 6 around Ti, 3 around O
  for (const auto& r : bonds) EXPECT_EQ(static_cast<int>(r.size()), items);
  const auto angles = cif_loop(o.cif, "_geom_angle_atom_site_label_1", items);
  // Ti: 15 pairs, all above 45 degrees; O: 3 pairs of Ti-O-Ti (about 99 and 130 degrees).
  ASSERT_EQ(angles.size(), 18u);
  for (const auto& r : angles) EXPECT_EQ(static_cast<int>(r.size()), items);
}

TEST_F(StructureGeometryReport, SigmasOfAnObliqueCellInEitherFrame) {
  // The same monoclinic structure with its Cartesian frame along a or along c: the distances
  // and their standard deviations do not depend on the frame, and agree with a numerical
  // propagation of the cell and position uncertainties.
  const Vec3 len = {5, 6, 7}, ang = {90, 100, 90};
  const Vec3 slen = {0.001, 0.002, 0.003}, sang = {0, 0.05, 0};
  const Vec3 s1 = {0.0002, 0.0003, 0.0001}, s2 = {0.0004, 0.0001, 0.0002};
  const SpaceGroup_Type g = group("P 1 21/c 1");
  const auto l = with_sigmas(atoms({{"Fe", {0.1, 0.2, 0.3}}, {"O", {0.35, 0.15, 0.45}}}), {s1, s2});
  const Cell_Type ca = cell(len, ang, "A", slen, sang);
  const Cell_Type cc = cell(len, ang, nullptr, slen, sang);
  run(4.0, 0.0, ca, g, l, false, false, false);
  ASSERT_FALSE(Geometry_Error);
  expect_neighbours_consistent(table, ca, g, l);
  std::vector<double> da, sa;
  for (int s = 1; s <= table.Coord_Count[0]; ++s) {
    da.push_back(table.Coord_Dist(1, s));
    sa.push_back(table.Coord_Sigma(1, s));
  }
  ASSERT_GE(da.size(), 2u);
  run(4.0, 0.0, cc, g, l, false, false, false);
  expect_neighbours_consistent(table, cc, g, l);
  ASSERT_EQ(table.Coord_Count[0], static_cast<int>(da.size()));
  for (int s = 1; s <= table.Coord_Count[0]; ++s) {
    EXPECT_NEAR(table.Coord_Dist(1, s), da[s - 1], 1e-9);
    EXPECT_NEAR(table.Coord_Sigma(1, s), sa[s - 1], 1e-9) << "slot " << s;
  }
  // Numerical propagation for the first neighbour.
  const int k = table.Coord_Atom(1, 1), op = table.Coord_Op(1, 1);
  const Vec3 t = {table.Coord_Trans(1, 1, 1), table.Coord_Trans(2, 1, 1),
                  table.Coord_Trans(3, 1, 1)};
  const auto dist = [&](Vec3 p_len, Vec3 p_ang, Vec3 x0, Vec3 xk) {
    const Cell_Type c = cell(p_len, p_ang);
    Vec3 p = sym::applyso(g.Ops[op - 1], xk);
    for (int a = 0; a < 3; ++a) p[a] += t[a];
    return Calc_Distance_Frac(x0, p, c);
  };
  const Vec3 x0 = l.Atom[0].X, xk = l.Atom[k - 1].X;
  const double h = 1e-6;
  double var = 0;
  for (int a = 0; a < 3; ++a) {
    Vec3 lp = len, ap = ang, x0p = x0;
    lp[a] += h;
    var += std::pow((dist(lp, ang, x0, xk) - dist(len, ang, x0, xk)) / h * slen[a], 2);
    ap[a] += h;
    var += std::pow((dist(len, ap, x0, xk) - dist(len, ang, x0, xk)) / h * sang[a], 2);
    x0p[a] += h;
    // The report puts the neighbour's sigmas on its image unturned: both atoms' sigmas go
    // with the same derivative along the bond.
    const double dd = (dist(len, ang, x0p, xk) - dist(len, ang, x0, xk)) / h;
    var += dd * dd * (s1[a] * s1[a] + l.Atom[k - 1].X_Sigma[a] * l.Atom[k - 1].X_Sigma[a]);
  }
  EXPECT_NEAR(table.Coord_Sigma(1, 1), std::sqrt(var), 1e-6);
}

TEST_F(StructureGeometryReport, ContactsOutsideTheCellAndAcrossItsEdges) {
  const double a = 4.594, cc = 2.959, x = 0.3048;
  const Cell_Type c = cell({a, a, cc});
  const SpaceGroup_Type g = group("P 42/m n m");
  run(3.0, 3.0, c, g, atoms({{"Ti", {0, 0, 0}}, {"O", {x, x, 0}}}), false, false, false);
  const auto ref_ti = distances(table, 1), ref_o = distances(table, 2);
  ASSERT_FALSE(ref_ti.empty());
  const auto shifted = atoms({{"Ti", {2, -1, 3}}, {"O", {x - 2, x + 1, -1}}});
  const auto written = run(3.0, 3.0, c, g, shifted, false, true, true);
  ASSERT_FALSE(Geometry_Error);
  expect_written_codes_hold(written.restraints, written.cif, c, g, shifted);
  geometry_reference::expect_distances_of_two(table, ref_ti, ref_o);
  expect_neighbours_consistent(table, c, g, shifted);

  // -x+y,-x,z takes (0.95, 0.02) two cells away along a from the atom, while the limit is far
  // below one cell edge.
  const Cell_Type h = cell({10, 10, 5}, {90, 90, 120});
  const SpaceGroup_Type p3 = group("P 3");
  const auto l3 = atoms({{"A", {0.95, 0.02, 0.0}}});
  run(1.5, 0.0, h, p3, l3, false, false, false);
  const auto d = distances(table, 1);
  ASSERT_EQ(d.size(), 2u);
  const double expect = 10 * std::sqrt(0.12 * 0.12 + 0.03 * 0.03 - 0.12 * 0.03);
  EXPECT_NEAR(d[0], expect, 1e-9);
  EXPECT_NEAR(d[1], expect, 1e-9);
  expect_neighbours_consistent(table, h, p3, l3);

  // Across the edge of a triclinic cell, with the translation in the symmetry codes.
  const Cell_Type t = cell({10, 10, 10});
  const auto le = atoms({{"A", {0.999, 0.5, 0.5}}, {"B", {0.001, 0.5, 0.5}}});
  const auto o = run(1.0, 0.0, t, group("P 1"), le, false, true, true);
  ASSERT_EQ(table.Coord_Count[0], 1);
  EXPECT_NEAR(table.Coord_Dist(1, 1), 0.02, 1e-9);
  expect_neighbours_consistent(table, t, group("P 1"), le);
  const auto dfix = lines_starting(o.restraints, "DFIX ");
  ASSERT_EQ(dfix.size(), 1u);
  EXPECT_EQ(fixfmt_trim(dfix[0]), "DFIX   0.02000  0.00000  A  B_1.655");
  EXPECT_EQ(lines_starting(o.cif, "A     B").at(0), "A     B     0.02000       1_655 ?");
}

TEST_F(StructureGeometryReport, TooManyNeighboursLeaveTheRestraintsFileOpen) {
  // dmax 0.75 gives the capacity int((0.75/0.4)^3) = 6: reached exactly it succeeds.
  const Cell_Type c = cell({0.7, 0.7, 0.74});
  const SpaceGroup_Type g = group("P 1");
  auto o = run(0.75, 0.75, c, g, atoms({{"Atom_long", {0, 0, 0}}}), false, true, true);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  EXPECT_EQ(table.Coord_Count[0], 6);
  ASSERT_FALSE(o.restraints.empty());
  const auto before = o.restraints;

  // One neighbour more: the error, the table as far as it got, the restraints file with its
  // head and without its lists, still open on its unit, no temporary file left; the CIF block
  // has its head only.
  o = run(0.75, 0.75, c, g, atoms({{"Atom_long", {0, 0, 0}}, {"B", {0.5, 0.5, 0.5}}}), true,
          true, true);
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, " => Too many distances around atom: Atom_");
  EXPECT_EQ(table.Coord_Count[0], 6);
  EXPECT_EQ(table.Coord_Count[1], 0);
  ASSERT_FALSE(o.restraints.empty());
  EXPECT_EQ(o.restraints.front(), before.front());
  EXPECT_LT(o.restraints.size(), before.size());
  for (const auto& line : o.restraints) EXPECT_EQ(line.find("=> Total number"), std::string::npos);
  EXPECT_TRUE(file_units::is_connected(kRestr));
  file_units::close(kRestr);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dis.cif", "list.txt", "restr.tpcr"}));
  ASSERT_FALSE(o.cif.empty());
  EXPECT_EQ(o.cif.back(), "#=============================================================================#");
  EXPECT_EQ(o.cif.size(), 15u);

  // The short label of a one-letter atom keeps its leading blanks in the message.
  run(0.75, 0.0, c, g, atoms({{"O", {0, 0, 0}}, {"B", {0.5, 0.5, 0.5}}}), false, false, false);
  EXPECT_EQ(Geometry_Error_Text, " => Too many distances around atom:   O");
}

TEST_F(StructureGeometryReport, RestraintsFileNames) {
  const Cell_Type c = cell({5, 6, 7});
  const SpaceGroup_Type g = group("P 1");
  const auto l = atoms({{"O1", {0.1, 0.2, 0.3}}, {"O2", {0.3, 0.2, 0.3}}});
  // The refinement program's name for phase 3.
  const std::string phase3 = path("KSX_Restraints_3.tpcr").string();
  Write_Distances_Restraints(1.3, 0.0, c, g, l, std::nullopt, kRestr, std::nullopt, phase3);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  EXPECT_FALSE(file_units::is_connected(kRestr));
  auto lines = read_lines(phase3);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "=> Total number of possible angle restraints:     0");

  // Without a name: KSX_Restraints.tpcr in the current folder.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  Write_Distances_Restraints(1.3, 0.0, c, g, l, std::nullopt, kRestr);
  fs::current_path(here);
  EXPECT_FALSE(Geometry_Error) << Geometry_Error_Text;
  EXPECT_EQ(read_lines(path("KSX_Restraints.tpcr")), lines);

  // A file that cannot be created is reported; the table is filled all the same.
  const std::string nowhere = path("no_such_folder/KSX_Restraints_1.tpcr").string();
  Write_Distances_Restraints(1.3, 0.0, c, g, l, std::nullopt, kRestr, std::nullopt, nowhere);
  EXPECT_TRUE(Geometry_Error);
  // The error text holds 150 characters (a long temporary folder cuts the name).
  EXPECT_EQ(Geometry_Error_Text, (" => The restraints file cannot be opened: " + nowhere).substr(0, 150));
  EXPECT_EQ(table.Coord_Count[0], 1);
  EXPECT_FALSE(file_units::is_connected(kRestr));
}

TEST_F(StructureGeometryReport, LongLimitWithoutAtomsAllocatesNothingHuge) {
  // A long limit gives a huge neighbour capacity; with no atoms nothing is found, and the
  // report must neither throw nor fail for want of memory sized by that capacity.
  Xtal_Atom_List_Type none;
  const std::string name = path("empty.tpcr").string();
  EXPECT_NO_THROW(Write_Distances_Restraints(1.0e4, 0.0, cell({5, 6, 7}), group("P 1"), none,
                                             std::nullopt, kRestr, std::nullopt, name));
  EXPECT_FALSE(Geometry_Error) << Geometry_Error_Text;
  const auto lines = read_lines(name);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "=> Total number of possible angle restraints:     0");
}

TEST_F(StructureGeometryReport, AnglesOffAndNeighboursOnOneSite) {
  const Cell_Type c = cell({10, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  // B and C share a site: A sees both, but they form no angle.
  const auto l = atoms({{"A", {0.5, 0.5, 0.5}}, {"B", {0.6, 0.5, 0.5}}, {"C", {0.6, 0.5, 0.5}}});
  auto o = run(1.5, 1.5, c, g, l, true, true, true);
  ASSERT_FALSE(Geometry_Error);
  EXPECT_EQ(table.Coord_Count[0], 2);
  EXPECT_EQ(lines_starting(o.listing, "     Atm-1").size(), 0u);
  EXPECT_EQ(lines_starting(o.listing, "   -  Angles around atom:").size(), 3u);
  EXPECT_EQ(lines_starting(o.restraints, "=> Help for possible angle").size(), 3u);
  EXPECT_EQ(lines_starting(o.cif, "   _geom_angle").size(), 0u);

  // dangl 0: no angle step at all.
  o = run(1.5, 0.0, c, g, l, true, true, true);
  EXPECT_EQ(lines_starting(o.listing, "   -  Angles around atom:").size(), 0u);
  EXPECT_EQ(lines_starting(o.restraints, "=> Help for possible angle").size(), 0u);
  EXPECT_EQ(o.restraints.back(), "=> Total number of possible angle restraints:     0");
  // Without a listing unit, or with unit 0, nothing is listed; the table is filled.
  Write_Distances_Restraints(1.5, 1.5, c, g, l, 0);
  EXPECT_EQ(table.Coord_Count[0], 2);
}

TEST_F(StructureGeometryReport, RepeatedDistanceRestraints) {
  const Cell_Type c = cell({10, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  // Mn12a-O1 and Mn12b-O1 print the same 4-character labels and distance: one restraint;
  // Mn12b-O1 at 1.2 differs in distance and is kept.
  const auto l = atoms({{"Mn12a", {0.2, 0.2, 0.2}},
                        {"O1", {0.3, 0.2, 0.2}},
                        {"Mn12b", {0.7, 0.7, 0.7}},
                        {"O1", {0.8, 0.7, 0.7}},
                        {"O1", {0.7, 0.82, 0.7}}});
  const auto o = run(1.3, 0.0, c, g, l, false, true, false);
  ASSERT_FALSE(Geometry_Error);
  const auto dfix = lines_starting(o.restraints, "DFIX ");
  ASSERT_EQ(dfix.size(), 2u);
  EXPECT_EQ(fixfmt_trim(dfix[0]), "DFIX   1.00000  0.00000  Mn12a  O1");
  EXPECT_EQ(fixfmt_trim(dfix[1]), "DFIX   1.20000  0.00000  Mn12b  O1");
  EXPECT_EQ(lines_starting(o.restraints, "  Mn12  O1 ").size(), 2u);
}

TEST_F(StructureGeometryReport, CifCodesAndLabelsOutsideTheirFields) {
  const Cell_Type c = cell({10, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  // B sits five cells away along -a: its image near the first atom needs a translation of +5,
  // which a one-digit code cannot show, while -5 still fits. Labels are cut to four characters.
  const auto l = atoms({{"Oxygen1", {0.5, 0.5, 0.5}}, {"B", {-4.45, 0.5, 0.5}}});
  auto o = run(0.6, 0.0, c, g, l, false, false, true);
  ASSERT_FALSE(Geometry_Error);
  ASSERT_EQ(table.Coord_Count[0], 1);
  EXPECT_EQ(table.Coord_Trans(1, 1, 1), 5.0);
  EXPECT_EQ(lines_starting(o.cif, "Oxyg  B").at(0), "Oxyg  B     0.50000       1_*55 ?");
  EXPECT_EQ(lines_starting(o.cif, "B     Oxyg").at(0), "B     Oxyg  0.50000       1_055 ?");

  // A value whose deviation text is longer than its 12 columns is written whole, not cut
  // inside its parentheses.
  const Vec3 tiny = {1e-6, 0, 0};
  o = run(1.1, 0.0, c, g,
          with_sigmas(atoms({{"A", {0.5, 0.5, 0.5}}, {"B", {0.6, 0.5, 0.5}}}), {tiny, tiny}),
          false, false, true);
  EXPECT_EQ(lines_starting(o.cif, "A     B").at(0), "A     B     1.000000(14)   1_555 ?");

  // No neighbours at all: the head and no geometry loop.
  o = run(0.3, 0.3, c, g, l, false, false, true);
  EXPECT_EQ(o.cif.size(), 15u);
  EXPECT_EQ(lines_starting(o.cif, "loop_").size(), 1u);
}

TEST_F(StructureGeometryReport, ShortLabelsInAngleLines) {
  // A one-letter label: "O   " as the central atom, "  O " (its short label) as a neighbour.
  const Cell_Type c = cell({10, 10, 10});
  const auto l = atoms({{"O", {0.5, 0.5, 0.5}}, {"Fe1", {0.6, 0.5, 0.5}}, {"Fe2", {0.5, 0.6, 0.5}}});
  const auto o = run(1.5, 1.5, c, group("P 1"), l, false, true, true);
  ASSERT_FALSE(Geometry_Error);
  const std::string zeros = "   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000";
  EXPECT_EQ(lines_starting(o.restraints, "O    ").at(0),
            "O     Fe1  Fe2   1   1" + zeros + "  45.00   0.00");
  EXPECT_EQ(lines_starting(o.restraints, "Fe1  ").at(0).substr(0, 14), "Fe1    O   Fe2");
  EXPECT_EQ(fixfmt_trim(lines_starting(o.restraints, "AFIX ").at(0)),
            "AFIX    45.000    0.000  O  Fe1  Fe2");
  EXPECT_EQ(lines_starting(o.cif, " Fe1").at(0),
            " Fe1   O   Fe2  90.00000       1_555    1_555 ?");
}
}  // namespace
