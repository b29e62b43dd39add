// Generator rows of the 230 standard space groups and their lookup by number or symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "symmetry/ksx_symmetry_tables.h"

namespace {

using namespace KSX_Symmetry_Tables;

// Builds the rows on first use and returns a copy of row n as a string of its own. n counts from 1
// and is not checked.
std::string row(int n) {
  if (!IT_Generators_Set) set_it_gen();
  return std::string(IT_Generators[n - 1]);
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  // A text of blanks alone becomes empty here; past this point a last non-blank character surely
  // exists.
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The generators of a row (from column 13), split at ";" with the blanks around them removed.
std::vector<std::string> generators(int n) {
  std::vector<std::string> out;
  // Skips the ten symbol columns, the colon and the blank after it. Rows without the "; "
  // separator need the trim as little as others: blanks are simply optional.
  std::stringstream ss(row(n).substr(12));
  std::string item;
  while (std::getline(ss, item, ';')) out.push_back(trim(item));
  return out;
}

// Groups of a point-group type given as "a-b" ranges and single numbers, e.g. "111-114,121,122".
std::vector<int> group_list(const std::string& spec) {
  // Both ends of a range are included, in the order written: "111-114,121,122" gives 111, 112,
  // 113, 114, 121, 122.
  std::vector<int> out;
  std::stringstream ss(spec);
  std::string part;
  while (std::getline(ss, part, ',')) {
    const auto dash = part.find('-');
    // Without a dash the length is npos, so substr takes the whole part, and the end of the range
    // then equals its start.
    const int a = std::stoi(part.substr(0, dash));
    const int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
    for (int g = a; g <= b; ++g) out.push_back(g);
  }
  return out;
}

// One expected generator pattern shared by several groups. In a centrosymmetric type the inversion
// must stand last, because the test tells such types by their last entry.
struct PointGroupType {
  const char* groups;
  const char* rotations;  // rotation parts of the generators after the centring translations
  int order;              // order of the point group
};

// One point group can need several rows when its groups place the axes differently: 149 uses
// -y,-x,-z where 150 uses y,x,-z, both of order 6.
const PointGroupType point_group_types[] = {
    {"1", "x,y,z", 1},
    {"2", "-x,-y,-z", 2},
    {"3-5", "-x,y,-z", 2},
    {"6-9", "x,-y,z", 2},
    {"10-15", "-x,y,-z; -x,-y,-z", 4},
    {"16-24", "-x,-y,z; -x,y,-z", 4},
    {"25-46", "-x,-y,z; x,-y,z", 4},
    {"47-74", "-x,-y,z; -x,y,-z; -x,-y,-z", 8},
    {"75-80", "-x,-y,z; -y,x,z", 4},
    {"81,82", "-x,-y,z; y,-x,-z", 4},
    {"83-88", "-x,-y,z; -y,x,z; -x,-y,-z", 8},
    {"89-98", "-x,-y,z; -y,x,z; -x,y,-z", 8},
    {"99-110", "-x,-y,z; -y,x,z; x,-y,z", 8},
    {"111-114,121,122", "-x,-y,z; y,-x,-z; -x,y,-z", 8},
    {"115-120", "-x,-y,z; y,-x,-z; x,-y,z", 8},
    {"123-142", "-x,-y,z; -y,x,z; -x,y,-z; -x,-y,-z", 16},
    {"143-146", "-y,x-y,z", 3},
    {"147,148", "-y,x-y,z; -x,-y,-z", 6},
    {"149,151,153", "-y,x-y,z; -y,-x,-z", 6},
    {"150,152,154,155", "-y,x-y,z; y,x,-z", 6},
    {"156,158,160,161", "-y,x-y,z; -y,-x,z", 6},
    {"157,159", "-y,x-y,z; y,x,z", 6},
    {"162,163", "-y,x-y,z; -y,-x,-z; -x,-y,-z", 12},
    {"164-167", "-y,x-y,z; y,x,-z; -x,-y,-z", 12},
    {"168-173", "-y,x-y,z; -x,-y,z", 6},
    {"174", "-y,x-y,z; x,y,-z", 6},
    {"175,176", "-y,x-y,z; -x,-y,z; -x,-y,-z", 12},
    {"177-182", "-y,x-y,z; -x,-y,z; y,x,-z", 12},
    {"183-186", "-y,x-y,z; -x,-y,z; -y,-x,z", 12},
    {"187,188", "-y,x-y,z; x,y,-z; -y,-x,z", 12},
    {"189,190", "-y,x-y,z; x,y,-z; y,x,-z", 12},
    {"191-194", "-y,x-y,z; -x,-y,z; y,x,-z; -x,-y,-z", 24},
    {"195-199", "-x,-y,z; -x,y,-z; z,x,y", 12},
    {"200-206", "-x,-y,z; -x,y,-z; z,x,y; -x,-y,-z", 24},
    {"207-214", "-x,-y,z; -x,y,-z; z,x,y; y,x,-z", 24},
    {"215-220", "-x,-y,z; -x,y,-z; z,x,y; y,x,z", 24},
    {"221-230", "-x,-y,z; -x,y,-z; z,x,y; y,x,-z; -x,-y,-z", 48},
};

// Centring generators of the lattice letter at the start of the symbol.
std::vector<std::string> centrings(char letter) {
  // Only generators are listed, not every centring vector. For F the third follows from the two
  // given: (1/2,1/2,0) + (1/2,0,1/2) = (1,1/2,1/2), which is (0,1/2,1/2) modulo 1. For R, doubling
  // the one vector gives the other.
  switch (letter) {
    case 'P': return {};
    case 'C': return {"x+1/2,y+1/2,z"};
    case 'A': return {"x,y+1/2,z+1/2"};
    case 'I': return {"x+1/2,y+1/2,z+1/2"};
    case 'F': return {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
    case 'R': return {"x+1/3,y+2/3,z+2/3"};
  }
  // Records a failure without stopping the test, so an empty list still has to be returned.
  ADD_FAILURE() << "lattice letter " << letter;
  return {};
}

// An operation with integer rotation and its translation in twelfths, reduced modulo 1.
struct Op {
  std::array<std::array<int, 3>, 3> r{};
  // Kept in 0 to 11, so that operations differing by whole cells compare equal. Quarters, thirds
  // and halves are the whole numbers 3, 4 and 6.
  std::array<int, 3> t{};
  // std::set needs this order and treats two operations as the same when neither is less, which
  // agrees with operator== since both use r and t.
  bool operator<(const Op& o) const { return std::tie(r, t) < std::tie(o.r, o.t); }
  bool operator==(const Op& o) const { return r == o.r && t == o.t; }
};

// Expects a text in the form the row test checks, and does no checking itself. "-x,y+1/2,-z+1/2"
// gives the diagonal (-1,1,-1) and t = (0,6,6).
Op parse_op(const std::string& text) {
  Op op;
  std::stringstream ss(text);
  std::string comp;
  for (int i = 0; i < 3; ++i) {
    std::getline(ss, comp, ',');
    std::size_t k = 0;
    while (k < comp.size()) {
      int sign = 1;
      if (comp[k] == '+' || comp[k] == '-') sign = comp[k++] == '-' ? -1 : 1;
      if (comp[k] >= 'x' && comp[k] <= 'z') {
        op.r[i][comp[k++] - 'x'] = sign;
      } else {
        // Numerator and denominator are single digits with a slash between them, so a fraction
        // always takes three characters.
        const int p = comp[k] - '0';
        const int q = comp[k + 2] - '0';
        k += 3;
        // The remainder of a negative number is negative in C++, so 12 is added and the remainder
        // taken again: -1/4 becomes -3 and then 9.
        op.t[i] = ((sign * p * 12 / q) % 12 + 12) % 12;
      }
    }
  }
  return op;
}

// The rotation is the product of both rotations and the translation is a.t + a.r * b.t. The 21
// operation -x,y+1/2,-z+1/2 applied twice gives t = (0, 6+6, 6-6), which is (0,0,0) modulo 12.
Op product(const Op& a, const Op& b) {  // a after b
  Op c;
  for (int i = 0; i < 3; ++i) {
    int t = a.t[i];
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) c.r[i][j] += a.r[i][k] * b.r[k][j];
      t += a.r[i][j] * b.t[j];
    }
    c.t[i] = ((t % 12) + 12) % 12;
  }
  return c;
}

// The operations generated by the row's generators, modulo integer lattice translations.
std::set<Op> generated_group(int n) {
  // Grows the group in rounds from the identity: each operation found in the last round is
  // multiplied by every generator, and only new results go into the next round. Inverses need no
  // step of their own, since in a finite group they are powers.
  std::vector<Op> gens;
  for (const auto& g : generators(n)) gens.push_back(parse_op(g));
  Op identity;
  for (int i = 0; i < 3; ++i) identity.r[i][i] = 1;
  std::set<Op> group{identity};
  std::vector<Op> frontier{identity};
  // The largest expected group has 48 * 4 = 192 operations. The limit ends the search for
  // generators that do not close; it is tested once per round, so the returned set may be larger,
  // and the size check then fails.
  while (!frontier.empty() && group.size() <= 192) {
    std::vector<Op> next;
    for (const Op& a : frontier)
      for (const Op& g : gens) {
        const Op p = product(g, a);
        // insert reports whether the operation was new; without this test the frontier would never
        // become empty.
        if (group.insert(p).second) next.push_back(p);
      }
    frontier = std::move(next);
  }
  return group;
}

TEST(SymmetryTablesGenerators, RowsAreWellFormed) {
  // Translations are written with a plus sign and one of five fractions, and x-y is the only
  // component with two letters. parse_op depends on this form.
  const std::regex triplet(
      "(x|y|z|-x|-y|-z|x-y)(\\+(1/4|1/3|1/2|2/3|3/4))?,"
      "(x|y|z|-x|-y|-z|x-y)(\\+(1/4|1/3|1/2|2/3|3/4))?,"
      "(x|y|z|-x|-y|-z|x-y)(\\+(1/4|1/3|1/2|2/3|3/4))?");
  std::set<std::string> symbols;
  std::size_t longest = 0;
  int longest_row = 0;
  int ten_column_symbols = 0;
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    const std::string& r = row(n);
    // Stops the test for a short row before the columns up to index 12 are read.
    ASSERT_GE(r.size(), 13u);
    ASSERT_LE(r.size(), 120u);
    EXPECT_NE(r.back(), ' ');
    EXPECT_EQ(r[10], ':');
    EXPECT_EQ(r[11], ' ');
    EXPECT_NE(r[12], ' ');
    const std::string symbol = trim(r.substr(0, 10));
    EXPECT_EQ(r.substr(0, symbol.size()), symbol) << "symbol left-justified";
    // A symbol used twice would make a lookup by symbol ambiguous.
    EXPECT_TRUE(symbols.insert(symbol).second) << "symbol unique";
    EXPECT_NE(std::string("PACIFR").find(symbol[0]), std::string::npos);
    // A symbol such as "P 21 21 21" fills all ten columns and leaves no blank before the colon.
    if (r[9] != ' ') ++ten_column_symbols;
    // The strict comparison keeps the first row when several share the greatest length.
    if (r.size() > longest) longest = r.size(), longest_row = n;

    // Separators "; " everywhere except after the second generator of rows 227 and 228.
    const std::string gens = r.substr(12);
    std::size_t pos = 0;
    int count = 0;
    while ((pos = gens.find(';', pos)) != std::string::npos) {
      ++count;
      // count is the number of the current semicolon, so the second one follows the second
      // generator.
      const bool tight = (n == 227 || n == 228) && count >= 2;
      EXPECT_EQ(gens[pos + 1] == ' ', !tight) << "separator " << count;
      ++pos;
    }
    const auto list = generators(n);
    EXPECT_GE(list.size(), 1u);
    EXPECT_LE(list.size(), 7u);
    // Seven is reached only with the two F centrings plus the five generators of a centrosymmetric
    // cubic group.
    EXPECT_EQ(list.size() == 7u, n >= 225 && n <= 228);
    for (const auto& g : list) {
      EXPECT_TRUE(std::regex_match(g, triplet)) << g;
      EXPECT_LE(g.size(), 19u) << g;
      EXPECT_EQ(g == "x,y,z", n == 1) << "identity only in row 1";
    }
  }
  EXPECT_EQ(longest, 114u);
  EXPECT_EQ(longest_row, 227);
  EXPECT_EQ(ten_column_symbols, 14);
}

TEST(SymmetryTablesGenerators, RotationPartsAndOrdersFollowThePointGroup) {
  int covered = 0;
  int centrosymmetric = 0;
  for (const auto& type : point_group_types) {
    std::vector<std::string> rotations;
    {
      std::stringstream ss(type.rotations);
      std::string item;
      while (std::getline(ss, item, ';')) rotations.push_back(trim(item));
    }
    const bool centric = rotations.back() == "-x,-y,-z";
    for (const int n : group_list(type.groups)) {
      SCOPED_TRACE(n);
      ++covered;
      const auto list = generators(n);
      const auto lattice = centrings(row(n)[0]);
      // Must hold before the loops below index list by the lengths of the other two vectors.
      ASSERT_EQ(list.size(), lattice.size() + rotations.size());
      for (std::size_t k = 0; k < lattice.size(); ++k) EXPECT_EQ(list[k], lattice[k]);
      for (std::size_t k = 0; k < rotations.size(); ++k) {
        Op rot = parse_op(list[lattice.size() + k]);
        // Dropping the translation lets screw axes and glide planes compare with the plain point
        // operation: -x,y+1/2,-z+1/2 is matched as -x,y,-z.
        rot.t = {0, 0, 0};
        EXPECT_TRUE(rot == parse_op(rotations[k])) << list[lattice.size() + k];
      }
      // The inversion without translation closes every centrosymmetric row and no other.
      const bool has_inversion = std::find(list.begin(), list.end(), "-x,-y,-z") != list.end();
      EXPECT_EQ(has_inversion, centric);
      if (centric) {
        EXPECT_EQ(list.back(), "-x,-y,-z");
        ++centrosymmetric;
      }
      const int lattice_points = row(n)[0] == 'P' ? 1 : row(n)[0] == 'R' ? 3
                                 : row(n)[0] == 'F' ? 4 : 2;
      // Translations are reduced modulo 1, so each lattice point contributes one copy of the point
      // group: group 15 has 4 * 2 = 8 operations.
      EXPECT_EQ(generated_group(n).size(), static_cast<std::size_t>(type.order * lattice_points));
    }
  }
  // Counts the group numbers taken from the type table, so an omitted range there is noticed
  // rather than silently skipped.
  EXPECT_EQ(covered, 230);
  EXPECT_EQ(centrosymmetric, 92);
}

TEST(SymmetryTablesGenerators, RowsGivenInFull) {
  // Whole rows compared exactly, including the padding of the symbol and the separators without
  // blanks in rows 227 and 228.
  const std::pair<int, const char*> rows[] = {
      {1, "P 1       : x,y,z"},
      {2, "P -1      : -x,-y,-z"},
      {14, "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z"},
      {19, "P 21 21 21: -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2"},
      {20, "C 2 2 21  : x+1/2,y+1/2,z; -x,-y,z+1/2; -x,y,-z+1/2"},
      {21, "C 2 2 2   : x+1/2,y+1/2,z; -x,-y,z; -x,y,-z"},
      {39, "A b m 2   : x,y+1/2,z+1/2; -x,-y,z; x,-y+1/2,z"},
      {64, "C m c a   : x+1/2,y+1/2,z; -x,-y+1/2,z+1/2; -x,y+1/2,-z+1/2; -x,-y,-z"},
      {70, "F d d d   : x+1/2,y+1/2,z; x+1/2,y,z+1/2; -x+3/4,-y+3/4,z; -x+3/4,y,-z+3/4; "
           "-x,-y,-z"},
      {88, "I 41/a    : x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -y+3/4,x+1/4,z+1/4; -x,-y,-z"},
      {146, "R 3       : x+1/3,y+2/3,z+2/3; -y,x-y,z"},
      {167, "R -3 c    : x+1/3,y+2/3,z+2/3; -y,x-y,z; y,x,-z+1/2; -x,-y,-z"},
      {194, "P 63/m m c: -y,x-y,z; -x,-y,z+1/2; y,x,-z; -x,-y,-z"},
      {227, "F d -3 m  : x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;"
            "z,x,y;y+3/4,x+1/4,-z+1/2;-x,-y,-z"},
      {228, "F d -3 c  : x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+1/4,-y+3/4,z+1/2;-x+3/4,y+1/2,-z+1/4;"
            "z,x,y;y+3/4,x+1/4,-z;-x,-y,-z"},
      {230, "I a -3 d  : x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; z,x,y; "
            "y+3/4,x+1/4,-z+1/4; -x,-y,-z"},
  };
  for (const auto& [n, text] : rows) EXPECT_EQ(row(n), text) << n;

  // Symbols that differ from the most common spelling of their group.
  EXPECT_EQ(trim(row(41).substr(0, 10)), "A b a 2");
  EXPECT_EQ(trim(row(67).substr(0, 10)), "C m m a");
  EXPECT_EQ(trim(row(68).substr(0, 10)), "C c c a");
  EXPECT_EQ(trim(row(5).substr(0, 10)), "C 2");
  EXPECT_EQ(trim(row(63).substr(0, 10)), "C m c m");
  EXPECT_EQ(trim(row(166).substr(0, 10)), "R -3 m");
}

TEST(SymmetryTablesGenerators, GroupOrdersOfTheExamples) {
  EXPECT_EQ(generated_group(1).size(), 1u);
  EXPECT_EQ(generated_group(14).size(), 4u);
  EXPECT_EQ(generated_group(15).size(), 8u);
  EXPECT_EQ(generated_group(22).size(), 16u);
  EXPECT_EQ(generated_group(225).size(), 192u);
  EXPECT_EQ(generated_group(230).size(), 96u);
}

// The rows are constant data: a second build keeps them in place with the same texts.
TEST(SymmetryTablesGenerators, SecondBuildKeepsTheSameRows) {
  static_assert(std::is_const_v<std::remove_reference_t<decltype(IT_Generators[0])>>);
  set_it_gen();
  // A view rather than a copy: it keeps the address from before the second build, and its text is
  // read again afterwards.
  const std::string_view p21c = IT_Generators[13];
  set_it_gen();
  EXPECT_TRUE(IT_Generators_Set);
  EXPECT_EQ(IT_Generators[13].data(), p21c.data());
  EXPECT_EQ(p21c, "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z");
}

struct LookupCase {
  const char* spg;
  const char* expected;  // nullptr: genstr left as it was
  bool error;
};

TEST(SymmetryTablesGetGenerators, NumbersAndSymbols) {
  const char* p21c = " -x,y+1/2,-z+1/2; -x,-y,-z";
  // The cases show the lookup rules. A leading number wins and may be followed by a blank, comma
  // or slash, but not by a point or letter. Symbols ignore case and trailing blanks, yet need
  // their inner blanks and no leading one. A number outside 1 to 230 sets the error and still
  // delivers the text of row 1, while an unknown symbol leaves genstr alone.
  const LookupCase cases[] = {
      {"14", p21c, false},
      {"  14", p21c, false},
      {"+14", p21c, false},
      {"P 21/c", p21c, false},
      {"p 21/c", p21c, false},
      {"P 21/C", p21c, false},
      {"P 21/c    ", p21c, false},
      {"14 P 21/c", p21c, false},
      {"14,2", p21c, false},
      {"14/", p21c, false},
      {"C 2 2 2", " x+1/2,y+1/2,z; -x,-y,z; -x,y,-z", false},
      {"P 2 2 2", " -x,-y,z; -x,y,-z", false},
      {"c 2 2 21", " x+1/2,y+1/2,z; -x,-y,z+1/2; -x,y,-z+1/2", false},
      {"1", " x,y,z", false},
      {"230", " x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; z,x,y; "
              "y+3/4,x+1/4,-z+1/4; -x,-y,-z", false},
      {"0", " x,y,z", true},
      {"231", " x,y,z", true},
      {"-5", " x,y,z", true},
      {"", nullptr, true},
      {"          ", nullptr, true},
      {"P21/c", nullptr, true},
      {" P 21/c", nullptr, true},
      {"P 21/n", nullptr, true},
      {"P b n m", nullptr, true},
      {"R 3:R", nullptr, true},
      {"14.", nullptr, true},
      {"1e1", nullptr, true},
      {"+-14", nullptr, true},
      {"99999999999", nullptr, true},
      {",14", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("spg='") + c.spg + "'");
    // A marker value, to tell an output left alone from one that was emptied.
    std::string genstr = "untouched";
    // A successful call does not clear the message, so text from an earlier failing case would
    // otherwise make the comparison below fail.
    Spg_Tables_Error_Text.clear();
    get_generators(c.spg, genstr);
    EXPECT_EQ(Spg_Tables_Error, c.error);
    EXPECT_EQ(genstr, c.expected ? c.expected : "untouched");
    EXPECT_EQ(Spg_Tables_Error_Text,
              c.error ? " Error in the symbol or number of the space group" : "");
  }
}

TEST(SymmetryTablesGetGenerators, CutToTheCallersField) {
  // Starts at the blank after the colon, one column earlier than generators() does, because
  // get_generators returns that blank too.
  const std::string whole = row(227).substr(11);
  ASSERT_EQ(whole.size(), 103u);  // columns 12 to 114
  std::string genstr;
  get_generators("227", genstr, 120);
  EXPECT_EQ(genstr, whole);
  get_generators("227", genstr, 50);
  EXPECT_EQ(genstr, whole.substr(0, 50));
  get_generators("P 21/c", genstr, 5);
  EXPECT_EQ(genstr, " -x,y");
  // Trailing blanks are not kept, so a field holding just that blank comes back empty.
  get_generators("14", genstr, 1);  // the blank after the colon alone
  EXPECT_EQ(genstr, "");
  // The row 1 text delivered for a number out of range is cut to the field as well: " x,y,z"
  // becomes " x,".
  get_generators("999", genstr, 3);
  EXPECT_EQ(genstr, " x,");
  EXPECT_TRUE(Spg_Tables_Error);
}

TEST(SymmetryTablesGetGenerators, SuccessClearsTheFlagAndKeepsTheMessage) {
  std::string genstr;
  get_generators("P 21/n", genstr);
  ASSERT_TRUE(Spg_Tables_Error);
  get_generators("P 21/c", genstr);
  EXPECT_FALSE(Spg_Tables_Error);
  // The old message survives a success, so callers have to test the flag and not the text.
  EXPECT_EQ(Spg_Tables_Error_Text, " Error in the symbol or number of the space group");
  EXPECT_EQ(genstr, " -x,y+1/2,-z+1/2; -x,-y,-z");
}

TEST(SymmetryTablesGetGenerators, EveryRowIsFoundByItsNumberAndItsSymbol) {
  for (int n = 1; n <= 230; ++n) {
    // The symbol without its padding is what a user would type; finding the same row as by number
    // shows that no other row matches it first.
    const std::string symbol = trim(row(n).substr(0, 10));
    std::string by_number, by_symbol;
    get_generators(std::to_string(n), by_number);
    EXPECT_FALSE(Spg_Tables_Error);
    get_generators(symbol, by_symbol);
    EXPECT_FALSE(Spg_Tables_Error) << symbol;
    EXPECT_EQ(by_number, row(n).substr(11)) << n;
    EXPECT_EQ(by_symbol, by_number) << symbol;
  }
}

TEST(SymmetryTablesRelease, ReleasingAnAbsentTableDoesNothing) {
  // Leaves the table absent whatever ran before, so the second call is certain to meet an empty
  // optional.
  remove_spgr_info();
  EXPECT_FALSE(Spgr_Info.has_value());
  remove_spgr_info();
  EXPECT_FALSE(Spgr_Info.has_value());
  remove_wyckoff_info();
  remove_wyckoff_info();
  EXPECT_FALSE(Wyckoff_Info.has_value());
}

TEST(SymmetryTablesRelease, ATableReleasedIsBuiltAnew) {
  set_wyckoff_info();
  ASSERT_TRUE(Wyckoff_Info.has_value());
  // Copied into a string of its own, because the record it comes from goes away with the release
  // below.
  const std::string first_symbol = Wyckoff_Info->front().HM_Symbol;
  remove_wyckoff_info();
  EXPECT_FALSE(Wyckoff_Info.has_value());
  set_wyckoff_info();
  ASSERT_TRUE(Wyckoff_Info.has_value());
  EXPECT_EQ(Wyckoff_Info->size(), 273u);
  EXPECT_EQ(Wyckoff_Info->front().HM_Symbol, first_symbol);
}

}  // namespace
