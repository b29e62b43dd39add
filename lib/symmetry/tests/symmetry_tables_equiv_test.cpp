// Table of setting equivalences: contents, consistency of the transformations, life cycle.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <type_traits>

#include "symmetry/ksx_symmetry_tables.h"

namespace {

using namespace KSX_Symmetry_Tables;

// Builds the table on every call, so a test can ask for a record without preparing anything. Group
// numbers start at 1 and the index at 0; n is not checked and must lie in 1 to 230.
const Setting_Equiv_Type& record(int n) {
  set_system_equiv();
  return (*System_Equiv)[n - 1];
}

// A transformation text x' = R x + t with t in 24ths; ok is false for a malformed text.
struct Transform {
  // Row i holds the factors of x, y and z in component i; a letter missing from the text keeps its
  // factor 0.
  std::array<std::array<int, 3>, 3> r{};
  // Not reduced modulo 1. Eighths and thirds are whole numbers in 24ths, so -15/8 is stored
  // exactly as -45.
  std::array<int, 3> t24{};
  bool ok = true;
};

// Splits at the commas, checks each component against the pattern, then walks through its terms.
// "-z+1/4,x,-y+1/4" gives the rows (0,0,-1), (1,0,0), (0,-1,0) and t24 = (6,0,6).
Transform parse_transform(const std::string& padded) {
  Transform m;
  std::string text = padded;
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);  // sign position
  // At least one letter term must come first and at most one fraction last. The loop below relies
  // on this order when it reads characters without testing for the end.
  static const std::regex component(
      "([+-]?[1-9]?[xyz])([+-][1-9]?[xyz])*([+-][0-9]+/[0-9]+)?");
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // The last component runs to the end of the text, so a surplus comma stays inside it and fails
    // the pattern.
    const std::size_t end = i < 2 ? text.find(',', start) : text.size();
    if (end == std::string::npos) return m.ok = false, m;
    const std::string comp = text.substr(start, end - start);
    start = end + 1;
    if (!std::regex_match(comp, component)) return m.ok = false, m;
    std::size_t k = 0;
    while (k < comp.size()) {
      int sign = 1;
      if (comp[k] == '+' || comp[k] == '-') sign = comp[k++] == '-' ? -1 : 1;
      int factor = 1;
      // A number may be the factor of a letter or the numerator of a fraction. Which one is known
      // only after it has been read, by looking for a slash behind it.
      if (comp[k] >= '0' && comp[k] <= '9') {
        std::size_t used = 0;
        factor = std::stoi(comp.substr(k), &used);
        k += used;
        if (k < comp.size() && comp[k] == '/') {  // fraction p/q
          std::size_t q_used = 0;
          const int q = std::stoi(comp.substr(k + 1), &q_used);
          k += 1 + q_used;
          // Refuses a fraction that is not a whole number of 24ths: for 1/5, 24 % 5 is 4.
          if ((24 * factor) % q != 0) return m.ok = false, m;
          m.t24[i] = sign * 24 * factor / q;
          continue;
        }
      }
      m.r[i][comp[k++] - 'x'] = sign * factor;
    }
  }
  return m;
}

// Expands along the first row in integers, so results can be compared exactly. For " z,-x+y,-x-y"
// only the last term counts: 1 * ((-1)(-1) - (1)(-1)) = 2, the lattice points of a C cell.
int det(const std::array<std::array<int, 3>, 3>& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Lattice letter of group n and its centring translations in halves / thirds (in 6ths).
char lattice_letter(int n) {
  // The rows must be built before they are read, and a test may run alone or first.
  if (!IT_Generators_Set) set_it_gen();
  return IT_Generators[n - 1][0];
}

// Sixths keep halves (3) and thirds (2 and 4) whole. All non-zero centring vectors of the cell are
// listed, and P gets an empty list, so loops over it do nothing.
std::vector<std::array<int, 3>> centrings_6ths(char letter) {
  switch (letter) {
    case 'A': return {{0, 3, 3}};
    case 'C': return {{3, 3, 0}};
    case 'I': return {{3, 3, 3}};
    case 'F': return {{0, 3, 3}, {3, 0, 3}, {3, 3, 0}};
    case 'R': return {{4, 2, 2}, {2, 4, 4}};
  }
  return {};
}

TEST(SymmetryTablesEquiv, RecordsGivenInTheTable) {
  set_system_equiv();
  ASSERT_TRUE(System_Equiv.has_value());
  ASSERT_EQ(System_Equiv->size(), 230u);

  struct Expected {
    int n;
    const char *sch, *ml, *ko, *bc, *za;
  };
  // Compared character for character, so the blank in the sign position of the ko, bc and za texts
  // is part of the expected value.
  const Expected rows[] = {
      {1, "C1_1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {5, "C3_2", "z,x,y", "-z,x,-y", " z,-x+y,-x-y", "-x,z,y"},
      {14, "C5_2h", "z,x,y", "-z+1/4,x,-y+1/4", " z-1/4,-x,-y+1/4", "-x,z,y"},
      {43, "C19_2v", "x,y,z", " x-1/8,y-1/8,z", " x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4", " x,y,z"},
      {48, "D2_2h", "x-1/4,y-1/4,z-1/4", " x-1/4,y-1/4,z-1/4", "-y+1/4,x-1/4,z-1/4",
       " x-1/4,y-1/4,z-1/4"},
      {70, "D24_2h", "x-7/8,y-7/8,z-7/8", " x-7/8,y-7/8,z-7/8",
       " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8", " x-7/8,y-7/8,z-7/8"},
      {88, "C6_4h", "x,y-3/4,z-7/8", " x,y-3/4,z-7/8", " y+z-13/8,x+z-7/8,x+y-3/4",
       " x,y-3/4,z-7/8"},
      {142, "D20_4h", "x,y-1/4,z-7/8", " x,y-1/4,z-9/8", " y+z,x+z-1/2,x+y+1/2", " x,y,z"},
      {148, "C2_3i", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},
      {195, "T1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {214, "O8", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},
      {228, "O8_h", "x,y,z", " x+3/8,y+3/8,z+3/8", "-x+y+z+3/8,x-y+z+3/8,x+y-z+3/8",
       " x+3/8,y+3/8,z+3/8"},
      {230, "O10_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},
  };
  for (const auto& e : rows) {
    SCOPED_TRACE(e.n);
    const auto& r = record(e.n);
    EXPECT_EQ(r.sch_symbol, e.sch);
    EXPECT_EQ(r.ml_text, e.ml);
    EXPECT_EQ(r.ko_text, e.ko);
    EXPECT_EQ(r.bc_text, e.bc);
    EXPECT_EQ(r.za_text, e.za);
  }
  // Whole fields in use.
  EXPECT_EQ(record(70).bc_text.size(), 32u);
  EXPECT_EQ(record(86).ml_text, "x-3/4,y-3/4,z-3/4");
}

TEST(SymmetryTablesEquiv, IdentityGroupsHaveXyzEverywhere) {
  const int identity_groups[] = {1,   2,   75,  76,  77,  78,  81,  83,  89,  93,  99,  100,
                                 101, 103, 104, 105, 106, 111, 112, 113, 114, 115, 116, 117,
                                 118, 123, 131, 143, 144, 145, 147, 149, 150, 156, 157, 158,
                                 159, 162, 164, 168, 169, 170, 171, 172, 173, 174, 175, 177,
                                 183, 184, 185, 186, 187, 189, 191, 194, 195, 198, 200, 205,
                                 207, 208, 212, 213, 215, 218, 221, 223};
  // Together with the final count of 68 this also catches a number listed twice, which the set
  // would silently merge.
  ASSERT_EQ(std::size(identity_groups), 68u);
  const std::set<int> listed(std::begin(identity_groups), std::end(identity_groups));
  int all_xyz = 0;
  for (int n = 1; n <= 230; ++n) {
    const auto& r = record(n);
    const bool xyz = r.ml_text == "x,y,z" && r.ko_text == " x,y,z" && r.bc_text == " x,y,z" &&
                     r.za_text == " x,y,z";
    EXPECT_EQ(xyz, listed.count(n) == 1) << n;
    all_xyz += xyz;
  }
  EXPECT_EQ(all_xyz, 68);
}

TEST(SymmetryTablesEquiv, TextsAreWellFormedAndConsistent) {
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    const auto& r = record(n);
    const std::array<const std::string*, 4> texts{&r.ml_text, &r.ko_text, &r.bc_text, &r.za_text};
    // Largest lengths in the order of texts. The same order holds for dets: 0 is ml, 1 ko, 2 bc
    // and 3 za.
    const std::array<std::size_t, 4> widths{17, 18, 32, 18};
    std::array<int, 4> dets{};
    for (int f = 0; f < 4; ++f) {
      const std::string& t = *texts[f];
      EXPECT_LE(t.size(), widths[f]);
      ASSERT_FALSE(t.empty());
      EXPECT_NE(t.back(), ' ');
      // Sign position: none in ml_text; in the others a blank unless the text starts with "-".
      if (f == 0)
        EXPECT_NE(t[0], ' ') << t;
      else
        EXPECT_TRUE((t[0] == ' ' && t[1] != '-' && t[1] != ' ') || t[0] == '-') << t;
      const Transform m = parse_transform(t);
      ASSERT_TRUE(m.ok) << t;
      dets[f] = det(m.r);
    }
    const char letter = lattice_letter(n);
    const int lattice_points = letter == 'P' ? 1 : letter == 'R' ? 3 : letter == 'F' ? 4 : 2;
    // "BC" describes a primitive cell: determinant = lattice points, centrings go integral.
    EXPECT_EQ(dets[2], lattice_points) << r.bc_text;
    const Transform bc = parse_transform(r.bc_text);
    for (const auto& c : centrings_6ths(letter)) {
      // v is in sixths, so a multiple of 6 is a whole lattice step. In group 5 the vector (3,3,0)
      // goes through " z,-x+y,-x-y" to (0,0,-6), that is (0,0,-1).
      for (int i = 0; i < 3; ++i) {
        const int v = bc.r[i][0] * c[0] + bc.r[i][1] * c[1] + bc.r[i][2] * c[2];
        EXPECT_EQ(v % 6, 0) << r.bc_text;
      }
    }
    const bool rhombohedral = letter == 'R';
    EXPECT_EQ(dets[0], 1);
    // For R groups the za text triples the determinant: " y,-x+y,3z" gives 3 * (0*1 - 1*(-1)) = 3.
    EXPECT_EQ(dets[3], rhombohedral ? 3 : 1);
    // The ko texts of these five groups have determinant -1: they keep the cell volume but reverse
    // the handedness of the axes.
    const bool mirrored_ko = n == 26 || n == 30 || n == 62 || n == 63 || n == 64;
    EXPECT_EQ(dets[1], rhombohedral ? 3 : mirrored_ko ? -1 : 1);
    EXPECT_EQ(r.ml_text == "z,x,y", n >= 3 && n <= 15);
  }
}

TEST(SymmetryTablesEquiv, SchoenfliesKeysNumberTheGroupsOfEachPointGroup) {
  // Symbols are letter, superscript, "_" and subscript; the groups of one point group are
  // consecutive and numbered 1, 2, ... in their order.
  const std::regex key("([CDSTO])([0-9]{1,2})(_([0-9]?[a-z]{0,2}|[0-9]))?");
  std::map<std::string, int> last;
  std::string previous_pg;
  std::set<std::string> seen_pg;
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    const std::string& s = record(n).sch_symbol;
    EXPECT_LE(s.size(), 6u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(s, m, key)) << s;
    const std::string pg = m[1].str() + m[3].str();
    const int sup = std::stoi(m[2].str());
    if (pg != previous_pg) {
      // Insertion fails when a point group comes back after another one has begun, which shows
      // that its groups are not consecutive.
      EXPECT_TRUE(seen_pg.insert(pg).second) << "point group " << pg << " split";
      EXPECT_EQ(sup, 1) << s;
    } else {
      EXPECT_EQ(sup, last[pg] + 1) << s;
    }
    EXPECT_EQ(m[3].matched, pg != "T" && pg != "O") << s;
    last[pg] = sup;
    previous_pg = pg;
  }
  EXPECT_EQ(seen_pg.size(), 32u);
  EXPECT_EQ(last["T"], 5);
  EXPECT_EQ(last["O"], 8);
  // Since numbering starts at 1 without gaps, the last superscript is also the number of groups in
  // the point group.
  EXPECT_EQ(last["D_2h"], 28);
  EXPECT_EQ(record(2).sch_symbol, "C1_i");
  EXPECT_EQ(record(9).sch_symbol, "C4_s");
  EXPECT_EQ(record(82).sch_symbol, "S2_4");
  EXPECT_EQ(record(206).sch_symbol, "T7_h");
}

// The records are constant data: they stay in place with the same values through every build
// and release.
TEST(SymmetryTablesEquiv, BuildRebuildAndRelease) {
  static_assert(std::is_const_v<std::remove_reference_t<decltype((*System_Equiv)[0])>>);
  // Another test may have built the table already, so it is released first to start from a known
  // state.
  remove_system_equiv();
  EXPECT_FALSE(System_Equiv.has_value());
  remove_system_equiv();  // releasing an absent table does nothing
  EXPECT_FALSE(System_Equiv.has_value());

  set_system_equiv();
  ASSERT_TRUE(System_Equiv.has_value());
  // A copy of the values, because the table itself is released below; storage keeps only the
  // address for comparison.
  const std::vector<Setting_Equiv_Type> first = *System_Equiv;
  const Setting_Equiv_Type* storage = System_Equiv->data();

  set_system_equiv();  // same storage, same records
  EXPECT_EQ(System_Equiv->data(), storage);
  ASSERT_EQ(System_Equiv->size(), 230u);
  EXPECT_EQ((*System_Equiv)[4].bc_text, " z,-x+y,-x-y");

  remove_system_equiv();
  EXPECT_FALSE(System_Equiv.has_value());
  set_system_equiv();
  ASSERT_TRUE(System_Equiv.has_value());
  // The address is the same even though the optional was emptied in between, so a pointer to a
  // record stays good across release and rebuild.
  EXPECT_EQ(System_Equiv->data(), storage);
  ASSERT_EQ(System_Equiv->size(), 230u);
  for (int n = 1; n <= 230; ++n) {
    const auto& a = (*System_Equiv)[n - 1];
    const auto& b = first[n - 1];
    EXPECT_TRUE(a.sch_symbol == b.sch_symbol && a.ml_text == b.ml_text &&
                a.ko_text == b.ko_text && a.bc_text == b.bc_text && a.za_text == b.za_text)
        << n;
  }
}

}  // namespace
