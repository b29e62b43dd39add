// The text report of a space group, the listing of its special Wyckoff positions and the orbit
// of a position text.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"
#include "tests/scratch_folders.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;

// lines_of opens and closes this unit, and the writers called inside it must be given the same
// number.
constexpr int unit = 73;

SpaceGroup_Type built(const std::string& symbol) {
  SpaceGroup_Type g;
  Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(Symm_Error) << symbol << ": " << Symm_Error_Text;
  return g;
}

// Runs write on a file unit and returns the lines written.
template <class F>
std::vector<std::string> lines_of(F write) {
  // The process number keeps test programs that run at the same time from sharing a file. Within
  // one process every call uses the same path, so the lines of one call have to be read before the
  // next begins, as is done here.
  const std::string path =
      (std::filesystem::path(testing::TempDir()) / ("symmetry_report_" + std::to_string(::getpid()) + ".txt")).string();
  scratch_folders::removed_after(path);
  EXPECT_EQ(file_units::open(unit, path, file_units::Mode::Write), 0);
  // The callable writes while the unit is open. The unit is closed before the file is read, so
  // that the last lines are not missed.
  write();
  file_units::close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(SymmetryReport, ShortFormLineByLine) {
  const SpaceGroup_Type g = built("P 21/c");
  const auto lines = lines_of([&] { write_spacegroup(g, unit); });
  // The counts fit together: 2 reduced operators, doubled by the centre at the origin, with one
  // lattice point, give the general multiplicity 4. Operators stand two to a line in columns of 50
  // characters, which is why the first entry, 19 characters long, is followed by 31 blanks.
  const std::vector<std::string> expected{
      "",
      "",
      "        Information on Space Group: ",
      "        --------------------------- ",
      "",
      " =>  Number of Space group:  14",
      " => Hermann-Mauguin Symbol: P 21/c",
      " =>            Hall Symbol: -P 2ybc",
      " =>   Table Setting Choice: b1",
      " =>           Setting Type: IT (Generated from Hermann-Mauguin symbol)",
      " =>         Crystal System: Monoclinic",
      " =>             Laue Class: 2/m",
      " =>            Point Group: 2/m",
      " =>        Bravais Lattice: P",
      " =>         Lattice Symbol: mP",
      " => Reduced Number of S.O.:   2",
      " =>   General multiplicity:   4",
      " =>         Centrosymmetry: Centric (-1 at origin)",
      " => Generators (exc. -1&L):   1",
      " =>        Asymmetric unit:  0.000 <= x <=  1.000",
      "                             0.000 <= y <=  0.250",
      "                             0.000 <= z <=  1.000",
      " => List of S.O. without inversion and lattice centring translations",
      " => SYMM( 1): x,y,z" + std::string(31, ' ') + " => SYMM( 2): -x,y+1/2,-z+1/2",
      "",
  };
  EXPECT_EQ(lines, expected);
}

TEST(SymmetryReport, ShortListLayout) {
  // Three reduced operators: one full line and one with entry 3 alone.
  const auto three = lines_of([&] { write_spacegroup(built("P 3"), unit); });
  ASSERT_GE(three.size(), 2u);
  // The third entry has no partner and is written without padding, so the line ends with the
  // operator text.
  EXPECT_EQ(three[three.size() - 1], " => SYMM( 3): -x+y,-x,z");
  EXPECT_EQ(three[three.size() - 3],
            " => List of S.O. without inversion and lattice centring translations");
  // Four: two full lines and one empty line.
  const auto four = lines_of([&] { write_spacegroup(built("P 4"), unit); });
  EXPECT_EQ(four.back(), "");
  EXPECT_EQ(four[four.size() - 2].substr(0, 14), " => SYMM( 3): ");
  // The second entry of a line starts at column 50, whatever the length of the first operator.
  EXPECT_EQ(four[four.size() - 2].substr(50, 14), " => SYMM( 4): ");
}

TEST(SymmetryReport, CentringVectorsAndCentre) {
  // Full form of a primitive group: the count 0 and one blank line of 100 characters.
  const auto p = lines_of([&] { write_spacegroup(built("P 1"), unit, true); });
  auto at = std::find(p.begin(), p.end(), " => Centring vectors:  0");
  ASSERT_NE(at, p.end());
  EXPECT_EQ(*(at + 1), std::string(100, ' '));

  // Only the full form (or a Z lattice) lists them; the full form is chosen by the presence
  // of the argument, whatever its value.
  const SpaceGroup_Type f = built("F m m m");
  const auto fs = lines_of([&] { write_spacegroup(f, unit); });
  EXPECT_EQ(std::find(fs.begin(), fs.end(), " => Centring vectors:  3"), fs.end());
  const auto ff = lines_of([&] { write_spacegroup(f, unit, false); });
  at = std::find(ff.begin(), ff.end(), " => Centring vectors:  3");
  ASSERT_NE(at, ff.end());
  std::array<std::string, 3> entry;
  // Index 0 of Lattice_Trans is the zero translation, so the loop starts at 1 and entry shifts
  // down by one. An entry takes 14 characters for its label and 16 for the vector, 30 in all.
  for (int e = 1; e <= 3; ++e) {
    std::string v;
    KSX_String_Utilities::frac_trans_1dig(f.Lattice_Trans[e], v);
    entry[e - 1] = " => Latt( " + std::to_string(e) + "): " + v;
    EXPECT_EQ(entry[e - 1].size(), 30u);
  }
  EXPECT_EQ(*(at + 1), entry[0] + std::string(20, ' ') + entry[1] + std::string(20, ' '));
  // Each line is filled to 100 characters: 30 + 20 for each of two entries, or 30 + 70 when the
  // last one stands alone.
  EXPECT_EQ(*(at + 2), entry[2] + std::string(70, ' '));
  EXPECT_NE(std::find(entry.begin(), entry.end(), " => Latt( 1): ( 1/2, 1/2, 0  )"), entry.end());

  // A non-conventional lattice shows its vectors in the short form too.
  SpaceGroup_Type z = built("P 1");
  z.Lattice_Letter = "Z";
  z.Num_Lattice = 2;
  z.Lattice_Trans[1] = {1.0 / 3.0, 1.0 / 3.0, 0};
  const auto zl = lines_of([&] { write_spacegroup(z, unit); });
  at = std::find(zl.begin(), zl.end(), " => Non-conventional Centring vectors:  1");
  ASSERT_NE(at, zl.end());
  EXPECT_EQ(*(at + 1), " => Latt( 1): ( 1/3, 1/3, 0  )" + std::string(70, ' '));

  // The centre away from the origin.
  SpaceGroup_Type n = built("P -1");
  // The value 0 stands for a centre that is not at the origin, and Centre_Coord is printed in that
  // case. P 21/c below has its centre at the origin and must show no such line.
  n.Centred = 0;
  n.Centre_Coord = {0.25, 0.25, 0};
  const auto nl = lines_of([&] { write_spacegroup(n, unit); });
  EXPECT_NE(std::find(nl.begin(), nl.end(), " =>              Centre at: ( 1/4, 1/4, 0  )"),
            nl.end());
  const auto pl = lines_of([&] { write_spacegroup(built("P 21/c"), unit); });
  for (const auto& l : pl) EXPECT_EQ(l.find("Centre at"), std::string::npos);
}

TEST(SymmetryReport, FullFormWithSymbolsAndWyckoffPositions) {
  const SpaceGroup_Type g = built("P 2/m");
  const auto lines = lines_of([&] { write_spacegroup(g, unit, true); });
  auto at = std::find(lines.begin(), lines.end(),
                      " => List of all Symmetry Operators and Symmetry Symbols");
  ASSERT_NE(at, lines.end());
  // The full list includes the operators made by the centre, so P 2/m shows four. The first of
  // them is two lines below the heading.
  EXPECT_EQ(*(at + 2), " => SYMM(  1): x,y,z                             Symbol: 1");
  EXPECT_EQ(*(at + 3), " => SYMM(  2): -x,y,-z                           Symbol: 2 0,y,0");
  EXPECT_EQ(*(at + 4), " => SYMM(  3): -x,-y,-z                          Symbol: -1 0,0,0");
  EXPECT_EQ(*(at + 5), " => SYMM(  4): x,-y,z                            Symbol: m x,0,z");
  EXPECT_EQ(*(at + 7), " => Special Wyckoff Positions for P 2/m");
  // The group without special positions ends with its last operator line.
  const auto p1 = lines_of([&] { write_spacegroup(built("P 1"), unit, true); });
  // No heading is printed for an empty set of special positions, so nothing follows the operator
  // list.
  EXPECT_EQ(p1.back(), " => SYMM(  1): x,y,z                             Symbol: 1");
}

// The orbits have 1, 4 and 2 positions, so neither the stored order nor its reverse is already
// sorted by size. This lets the listing tests tell the two orders apart.
Wyckoff_Type three_orbits() {
  Wyckoff_Type w;
  w.Num_Orbits = 3;
  const std::vector<std::vector<std::string>> pos{
      {"0,0,0"}, {"x,0,0", "-x,0,0", "0,x,0", "0,-x,0"}, {"1/2,1/2,z", "1/2,1/2,-z"}};
  for (int k = 0; k < 3; ++k) {
    w.Orbits[k].Num_Positions = static_cast<int>(pos[k].size());
    w.Orbits[k].Multiplicity = w.Orbits[k].Num_Positions;
    for (std::size_t p = 0; p < pos[k].size(); ++p) w.Orbits[k].Positions[p] = pos[k][p];
  }
  return w;
}

TEST(SymmetryWyckoffListing, Layout) {
  // The text must not be longer than n: the sizes are unsigned, and a negative difference would
  // wrap to a huge count.
  const auto pad = [](std::string s, std::size_t n) { return s.append(n - s.size(), ' '); };
  // The trailing blanks of the symbol must not appear in the heading. Orbits are written from last
  // to first, so the one stored first comes at the bottom with letter a.
  const auto lines = lines_of([&] { write_wyckoff(three_orbits(), "P 4  ", unit); });
  const std::vector<std::string> expected{
      "",
      " => Special Wyckoff Positions for P 4",
      " ",
      "    Multp     Site        Representative Coordinates (centring translations excluded)",
      pad("      2       c             ", 29) + pad("1/2,1/2,z", 20) + pad("1/2,1/2,-z", 20) +
          std::string(40, ' '),
      " ",
      pad("      4       b             ", 29) + pad("x,0,0", 20) + pad("-x,0,0", 20) +
          pad("0,x,0", 40),
      std::string(29, ' ') + pad("0,-x,0", 80),
      " ",
      pad("      1       a             ", 29) + std::string(80, ' ').replace(0, 5, "0,0,0"),
      " ",
  };
  EXPECT_EQ(lines, expected);
  for (std::size_t k = 4; k < lines.size(); ++k) {
    if (lines[k] != " ") {
      // A row has 29 characters for multiplicity and letter and 80 for positions. Three positions
      // of 20 characters fit on a line, the last 20 stay blank, and a fourth position goes to a
      // line of its own under the same columns.
      EXPECT_EQ(lines[k].size(), 109u);
    }
  }

  // Sorted: the orbits with most positions first.
  const auto sorted = lines_of([&] { write_wyckoff(three_orbits(), "P 4", unit, true); });
  EXPECT_EQ(sorted[4].substr(0, 34), "      4       c              x,0,0");
  EXPECT_EQ(sorted[7].substr(0, 38), "      2       b              1/2,1/2,z");
  EXPECT_EQ(sorted[9].substr(0, 34), "      1       a              0,0,0");

  Wyckoff_Type none;
  // A record without orbits writes nothing at all, not even the heading.
  EXPECT_TRUE(lines_of([&] { write_wyckoff(none, "P 1", unit); }).empty());
}

TEST(SymmetryWyckoffOrbit, PositionsOfAnOrbit) {
  std::vector<std::string> texts;
  int n = -1;
  // The leading blanks are dropped, and the first text returned is the position itself. The group
  // has 16 operators, but texts that repeat are listed once, which leaves four.
  wyckoff_orbit(built("P 4/m m m"), "  x,0,0", n, texts);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(texts[0], "x,0,0");
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.begin() + 4),
            (std::vector<std::string>{"0,x,0", "-x,0,0", "0,-x,0"}));

  // Centring translates are not listed: (0,0,0) of I 4/m m m is one position.
  wyckoff_orbit(built("I 4/m m m"), "0,0,0", n, texts);
  EXPECT_EQ(n, 1);
  wyckoff_orbit(built("I 4/m m m"), "0,1/2,0", n, texts);
  // The images are (0, 1/2, 0) and (1/2, 0, 0). Body centring relates neither to the other, since
  // it would also move z by 1/2.
  EXPECT_EQ(n, 2);

  wyckoff_orbit(built("P 1"), "x,y,z", n, texts);
  EXPECT_EQ(n, 1);
  wyckoff_orbit(built("P 4/m m m"), "   ", n, texts);
  EXPECT_EQ(n, 0);
  // The vector was filled by the calls before, so a blank position has to clear the old texts as
  // well as set the count to 0.
  for (const auto& t : texts) EXPECT_EQ(t, "");
  // A default record (no lattice yet) gives the position alone.
  wyckoff_orbit(SpaceGroup_Type{}, "x,y,z", n, texts);
  EXPECT_EQ(n, 1);
  // The position text is not an operator: the error state is left clear.
  wyckoff_orbit(built("P 4/m m m"), "x,x,0", n, texts);
  // As an operator, x,x,0 has determinant zero and would be refused by the usual check, so it has
  // to be read without it. Its four positions are the sign combinations of x and x in the plane.
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(n, 4);
}

}  // namespace
