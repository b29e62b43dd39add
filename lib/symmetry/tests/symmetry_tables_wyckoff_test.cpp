// The Wyckoff-position table: its life cycle, its rows and counts, the rows known in full, and
// the form of every key and text that the space-group builder compares as exact strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "symmetry/ksx_symmetry_tables.h"

namespace {

using namespace KSX_Symmetry_Tables;

// Builds the table on first use, so a test can run alone or in any order. A table that already
// exists is returned as it stands, without rewriting its rows, so a test that edits the table has
// to restore it by calling set_wyckoff_info() itself. The reference refers to the vector inside
// the optional and dangles once remove_wyckoff_info() has run.
const std::vector<Wyckoff_Table_Type>& table() {
  if (!Wyckoff_Info) set_wyckoff_info();
  return *Wyckoff_Info;
}

// Row r of the table, counted from 1.
const Wyckoff_Table_Type& row(int r) { return table().at(r - 1); }

// Copies only the used places at the front of the fixed array; the count decides where the row
// ends, not the first empty text. The count must lie between 0 and the 26 places of the array,
// which CountsOfRowsAndTexts checks. A row with count 0 gives an empty vector.
std::vector<std::string> texts(const Wyckoff_Table_Type& w) {
  return {w.Orbit_Texts.begin(), w.Orbit_Texts.begin() + w.Num_Orbits};
}

// Row number of a key, 0 when no row has it.
int row_of(const std::string& key) {
  const auto& t = table();
  // Linear search by exact, case-sensitive comparison, in which the first match wins. That
  // identifies one row only because the keys are distinct, which
  // KeysAreTheSettingSymbolsInTableOrder checks.
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].HM_Symbol == key) return static_cast<int>(i) + 1;
  // Zero can mean "not found" because rows count from 1. It must not be handed to row(): there r -
  // 1 becomes a huge unsigned index and at() throws.
  return 0;
}

// Keeps empty parts, which the form checks rely on. The result starts with one empty part, so an
// empty string gives one part, not none. " P 21/C" split at blanks gives "", "P", "21/C", and its
// empty first part makes key_form reject it.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Rows 1-27 monoclinic and triclinic, 28-91 orthorhombic, 92-172 tetragonal, 173-204 trigonal,
// 205-231 hexagonal, 232-273 cubic.
struct Family {
  int first, last;
  // Sum of Num_Orbits over rows first to last, both ends included.
  int texts;
};
// The ranges join without gap or overlap from 1 to 273, and the sums add up to the total of 1783
// tested below. The orthorhombic and tetragonal rows are each cut in two, which narrows down where
// a wrong count lies.
const Family families[] = {{1, 27, 114},    {28, 58, 119},   {59, 91, 301}, {92, 130, 189},
                           {131, 172, 414}, {173, 204, 134}, {205, 231, 193}, {232, 273, 319}};

// The first call allocates the rows; every later call keeps the allocation and writes the rows
// again, so that a change made to the table in between is undone.
TEST(WyckoffTable, FirstCallBuildsTheTableLaterCallsRestoreIt) {
  // Another test in the same process may already have built the table, so it is released first;
  // otherwise the call below would not be a first call.
  remove_wyckoff_info();
  ASSERT_FALSE(Wyckoff_Info.has_value());
  set_wyckoff_info();
  ASSERT_TRUE(Wyckoff_Info.has_value());
  ASSERT_EQ(Wyckoff_Info->size(), 273u);
  ASSERT_EQ(Wyckoff_Table_Size, 273);
  // A deep copy, since the live rows are overwritten below and a reference would change along with
  // them.
  const std::vector<Wyckoff_Table_Type> first = *Wyckoff_Info;
  // The address of the first row; if it is unchanged after a later call, the vector was not
  // reallocated.
  const Wyckoff_Table_Type* storage = Wyckoff_Info->data();

  // Compares whole Orbit_Texts arrays, including the places beyond Num_Orbits, so a leftover text
  // in an unused place counts as a difference. The size is compared first because the loop indexes
  // both vectors by the same i.
  auto same = [&](const std::vector<Wyckoff_Table_Type>& t) {
    if (t.size() != first.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i].HM_Symbol != first[i].HM_Symbol || t[i].Num_Orbits != first[i].Num_Orbits ||
          t[i].Orbit_Texts != first[i].Orbit_Texts)
        return false;
    return true;
  };

  // A later call keeps the storage and restores a changed text, count and key.
  (*Wyckoff_Info)[1].Orbit_Texts[0] = "1/3,1/3,1/3";
  (*Wyckoff_Info)[1].Orbit_Texts[20] = "x,x,x";
  (*Wyckoff_Info)[1].Num_Orbits = 21;
  (*Wyckoff_Info)[272].HM_Symbol = "P 1";
  // The edits above cover different ways to go stale. Row 2, "P -1", has 8 texts, so index 0 is a
  // used place and index 20 an unused one that has to become empty again; the count 21 would make
  // that place look used. Row 273 gets the key of row 1, which would leave a duplicate.
  set_wyckoff_info();
  EXPECT_EQ(Wyckoff_Info->data(), storage);
  EXPECT_TRUE(same(*Wyckoff_Info));

  // After a release the next call builds it again.
  remove_wyckoff_info();
  EXPECT_FALSE(Wyckoff_Info.has_value());
  // Releasing a table that is already gone must leave it empty and do no harm.
  remove_wyckoff_info();
  EXPECT_FALSE(Wyckoff_Info.has_value());
  set_wyckoff_info();
  ASSERT_TRUE(Wyckoff_Info.has_value());
  // Only the contents are compared here. After a release the rows are allocated anew, so their
  // address may differ from the saved one.
  EXPECT_TRUE(same(*Wyckoff_Info));
}

TEST(WyckoffTable, CountsOfRowsAndTexts) {
  int total = 0;
  for (const auto& w : table()) {
    EXPECT_GE(w.Num_Orbits, 0) << w.HM_Symbol;
    EXPECT_LE(w.Num_Orbits, 26) << w.HM_Symbol;
    total += w.Num_Orbits;
  }
  EXPECT_EQ(total, 1783);
  // The sum per family catches what the total cannot: one text too many in one family and one too
  // few in another would cancel out in 1783.
  for (const Family& f : families) {
    int n = 0;
    for (int r = f.first; r <= f.last; ++r) n += row(r).Num_Orbits;
    EXPECT_EQ(n, f.texts) << "rows " << f.first << "-" << f.last;
  }
  // Only "P M M M" fills all 26 places.
  for (int r = 1; r <= 273; ++r) EXPECT_EQ(row(r).Num_Orbits == 26, r == 59) << r;
  EXPECT_EQ(row(59).HM_Symbol, "P M M M");

  // Groups without special positions have rows of their own, with no texts.
  const std::set<int> empty = {1, 4, 9, 13, 31, 41, 45, 93, 95, 174, 175, 206, 207};
  // Comparing two truth values tests both directions at once: a listed row must have no texts, and
  // a row that is not listed must have some.
  for (int r = 1; r <= 273; ++r) EXPECT_EQ(row(r).Num_Orbits == 0, empty.count(r) == 1) << r;
  for (const char* key : {"P 1", "P 21", "P C", "C C", "P 21 21 21", "P C A 21", "P N A 21", "P 41",
                          "P 43", "P 31", "P 32", "P 61", "P 65"}) {
    // The same 13 groups are looked up by key, which ties the row numbers above to their symbols.
    // The assertion has to come before row(r), which throws for 0.
    const int r = row_of(key);
    ASSERT_NE(r, 0) << key;
    EXPECT_EQ(row(r).Num_Orbits, 0) << key;
  }
}

// A lattice letter and parts of capitals, digits, "-" and "/", each after a single blank; ":1" or
// ":R" may follow the last part directly.
bool key_form(std::string k) {
  // k is a copy, so cutting off the suffix leaves the caller's string alone. Other suffixes stay
  // in place and fail later, because ":" is not among the allowed characters: "P N N N:2" and "R
  // 3:H" are both rejected.
  if (k.ends_with(":1") || k.ends_with(":R")) k.resize(k.size() - 2);
  const auto parts = split(k, ' ');
  // The order of the conditions matters: the first part is known to have exactly one character
  // before parts[0][0] is read. A lattice letter with nothing after it fails as well, since at
  // least two parts are needed.
  if (parts.size() < 2 || parts[0].size() != 1 || std::string("PABCFIR").find(parts[0][0]) ==
                                                       std::string::npos)
    return false;
  // An empty part means a doubled or trailing blank. Lower-case letters are not in the allowed
  // set, so "P 21/c" fails here.
  for (std::size_t i = 1; i < parts.size(); ++i)
    if (parts[i].empty() ||
        parts[i].find_first_not_of("ABCDMN0123456789-/") != std::string::npos)
      return false;
  return true;
}

TEST(WyckoffTable, KeysAreTheSettingSymbolsInTableOrder) {
  std::set<std::string> keys;
  int origin1 = 0, rhombohedral = 0, twelve = 0;
  for (int r = 1; r <= 273; ++r) {
    const std::string& k = row(r).HM_Symbol;
    // insert() reports false in second when the key is already present, so a repeated key is named
    // where it occurs the second time.
    EXPECT_TRUE(keys.insert(k).second) << "duplicate key " << k;
    EXPECT_LE(k.size(), 12u) << k;
    EXPECT_TRUE(key_form(k)) << r << " \"" << k << "\"";
    if (k.size() == 12) ++twelve;
    // The neighbour is found by row number, so inserting or moving a row breaks the pair. "P 42/N
    // B C:1" in row 157, for example, requires "P 42/N B C" in row 158. For ":R" the order is
    // reversed: the plain symbol stands in the row before.
    if (k.ends_with(":1")) {
      ++origin1;
      // Origin choice 1 stands directly before origin choice 2, which has the plain symbol.
      EXPECT_EQ(row(r + 1).HM_Symbol, k.substr(0, k.size() - 2)) << k;
    }
    if (k.ends_with(":R")) {
      ++rhombohedral;
      EXPECT_EQ(row(r - 1).HM_Symbol, k.substr(0, k.size() - 2)) << k;
    }
  }
  EXPECT_EQ(origin1, 24);
  EXPECT_EQ(rhombohedral, 7);
  EXPECT_EQ(twelve, 6);
  EXPECT_EQ(row_of("P 42/N B C:1"), 157);
  EXPECT_EQ(row_of("I 41/A C D:1"), 171);

  // Fixed points through the whole table. Uniqueness and form would still hold if two rows were
  // swapped or a block were shifted; these pairs would not.
  const std::pair<int, const char*> placed[] = {
      {1, "P 1"}, {2, "P -1"}, {5, "C 2"}, {6, "A 2"}, {7, "I 2"}, {22, "P 21/C"}, {23, "P 21/N"},
      {24, "P 21/A"}, {27, "I 2/A"}, {28, "P 2 2 2"}, {51, "A B M 2"}, {53, "A B A 2"},
      {60, "P N N N:1"}, {61, "P N N N"}, {79, "C M C A"}, {83, "C C C A:1"}, {86, "F D D D:1"},
      {91, "I M M A"}, {92, "P 4"}, {102, "P 4/N:1"}, {118, "I 41 2 2"}, {143, "P 4/M M M"},
      {172, "I 41/A C D"}, {173, "P 3"}, {176, "R 3"}, {177, "R 3:R"}, {202, "R -3 M:R"},
      {204, "R -3 C:R"}, {205, "P 6"}, {231, "P 63/M M C"}, {232, "P 2 3"}, {238, "P N -3:1"},
      {260, "P M -3 M"}, {266, "F M -3 M"}, {273, "I A -3 D"}};
  for (const auto& [r, k] : placed) EXPECT_EQ(row(r).HM_Symbol, k) << r;

  // Settings the table does not hold, and spellings that are not keys.
  for (const char* k : {"P 1 2 1", "P 1 1 2", "P 1 21/C 1", "P 21/c", "p 21/c", "P21/C", " P 21/C",
                        "P 2 1 1", "A 1", "P N", "B 21/M", "P M M B", "P B M M", "P 21 2 2",
                        "C 4 2 21", "C -4 B 2", "F -4 D 2", "F 4/M M M", "F M 3 M", "P M 3",
                        "I A 3 D", "P N N N:2", "R 3:H", "C M C E", "A E M 2"})
    EXPECT_EQ(row_of(k), 0) << k;
}

// Every key is the symbol of a setting in the settings table; the table order follows the
// space-group numbers of those settings, and every group has at least one row.
TEST(WyckoffTable, KeysNameSettingsOfTheSettingsTable) {
  set_spgr_info();
  std::set<int> groups;
  // Starts below the lowest group number. The comparison further down allows equality because
  // several settings of one group stand in consecutive rows.
  int last = 0;
  for (int r = 1; r <= 273; ++r) {
    const std::string& k = row(r).HM_Symbol;
    const auto s = std::find_if(Spgr_Info->begin(), Spgr_Info->end(),
                                [&](const Spgr_Setting_Type& t) { return t.hm_symbol == k; });
    // Must stop the test on a missing key, because s is dereferenced right after and the end
    // iterator must not be.
    ASSERT_NE(s, Spgr_Info->end()) << r << " " << k;
    EXPECT_GE(s->spg_number, last) << r << " " << k;
    last = s->spg_number;
    groups.insert(s->spg_number);
    // Origin and axis suffixes follow the setting codes of the settings table.
    if (k.ends_with(":1")) {
      // Only the first character of the code is fixed here, so further characters may follow the
      // "1"; for ":R" the whole code must be "R".
      EXPECT_TRUE(s->setting_info.starts_with("1")) << k;
    }
    if (k.ends_with(":R")) {
      EXPECT_EQ(s->setting_info, "R") << k;
    }
  }
  // 230 distinct integers with least value 1 and greatest 230 leave no gap, so these three checks
  // together prove that every group occurs. The 273 rows exceed that by 43: 24 rows with ":1", 7
  // with ":R" and 12 for further settings.
  EXPECT_EQ(groups.size(), 230u);
  EXPECT_EQ(*groups.begin(), 1);
  EXPECT_EQ(*groups.rbegin(), 230);
}

// A constant n/m in lowest terms with 0 < n/m < 1 and m one of 2, 3, 4, 6, 8.
bool proper_fraction(const std::string& s) {
  const auto slash = s.find('/');
  // Makes sure that there is text on both sides of the slash, since std::stoi throws when it finds
  // no digits.
  if (slash == std::string::npos || slash == 0 || slash + 1 == s.size()) return false;
  // A leading zero is refused in either number, which excludes "0/4" and "1/04".
  if (s.find_first_not_of("0123456789/") != std::string::npos || s[0] == '0' || s[slash + 1] == '0')
    return false;
  const int n = std::stoi(s.substr(0, slash));
  const int m = std::stoi(s.substr(slash + 1));
  // "3/8" passes; "2/4" fails because the gcd is 2, "5/4" because it is not below 1, and "1/5"
  // because 5 is not an allowed denominator.
  return n < m && std::gcd(n, m) == 1 && (m == 2 || m == 3 || m == 4 || m == 6 || m == 8);
}

// One coordinate in the writer's form: "0", a proper fraction, or one term ("x", "-y", "2x") with
// an optional "+fraction".
bool coordinate_form(const std::string& c) {
  // Constants are settled first; what remains must be a term. "-x+1/2" is read as sign, letter,
  // "+", fraction. A sign and a factor 2 exclude each other, so "-2x" fails, and so does "x-1/4",
  // because a shift has to be written as an added fraction: "x+3/4".
  if (c == "0" || proper_fraction(c)) return true;
  std::size_t i = 0;
  if (i < c.size() && (c[i] == '-' || c[i] == '2')) ++i;
  if (i >= c.size() || (c[i] != 'x' && c[i] != 'y' && c[i] != 'z')) return false;
  ++i;
  if (i == c.size()) return true;
  // For "x+" the remainder is an empty string, which proper_fraction rejects.
  return c[i] == '+' && proper_fraction(c.substr(i + 1));
}

TEST(WyckoffTable, EveryTextIsInTheWritersForm) {
  std::size_t longest = 0;
  for (int r = 1; r <= 273; ++r) {
    const Wyckoff_Table_Type& w = row(r);
    std::set<std::string> seen;
    // Runs over all 26 places and not just the used ones, so that a text left behind the count is
    // found.
    for (int k = 0; k < 26; ++k) {
      const std::string& t = w.Orbit_Texts[k];
      if (k >= w.Num_Orbits) {
        EXPECT_TRUE(t.empty()) << r << " text " << k + 1 << " \"" << t << "\"";
        continue;
      }
      EXPECT_LE(t.size(), 15u) << r << " " << t;
      longest = std::max(longest, t.size());
      const auto c = split(t, ',');
      ASSERT_EQ(c.size(), 3u) << r << " \"" << t << "\"";
      for (const auto& x : c) EXPECT_TRUE(coordinate_form(x)) << r << " \"" << t << "\"";
      // The set belongs to one row. The same text may well occur in many rows, but within a row it
      // would give two sites the same representative.
      EXPECT_TRUE(seen.insert(t).second) << r << " repeats " << t;
    }
  }
  // An exact maximum, reached for example by "x,-x+1/2,1/4" with 1 + 1 + 6 + 1 + 3 characters. It
  // fails when a longer text appears and also when the longest ones are lost.
  EXPECT_EQ(longest, 12u);
}

// What each family's texts are made of: the constants and forms allowed in each place.
TEST(WyckoffTable, TextsUseTheCoordinatesOfTheirFamily) {
  // place[i] holds the strings allowed for coordinate i, compared as written, so "x+1/4" has to be
  // listed itself even where "x" and "1/4" are. longest is the exact greatest text length in the
  // rows, not just a bound.
  struct Rule {
    int first, last;
    std::set<std::string> place[3];
    std::size_t longest;
  };
  const std::set<std::string> quarters = {"0", "1/4", "1/2", "3/4"};
  const std::set<std::string> eighths = {"0", "1/8", "1/4", "3/8", "1/2", "5/8", "3/4", "7/8"};
  // Takes the set by value and returns the enlarged copy, so the shared base sets stay as they are
  // for the other rules.
  auto with = [](std::set<std::string> s, std::initializer_list<const char*> more) {
    for (const char* m : more) s.insert(m);
    return s;
  };
  const std::set<std::string> ortho = {"0", "1/8", "1/4", "1/2", "5/8", "3/4"};
  const std::set<std::string> hexa = {"0",  "1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6",
                                      "x",  "y",   "z",   "-x",  "-y",  "2x",  "-x+1/2"};
  const Rule rules[] = {
      {1, 27, {with(quarters, {"x"}), with(quarters, {"y"}), with(quarters, {"z"})}, 11},
      {28, 91, {with(ortho, {"x"}), with(ortho, {"y"}), with(ortho, {"z"})}, 11},
      {92, 172,
       {with(eighths, {"x", "-x"}), with(eighths, {"y", "x", "-x", "x+1/4", "x+1/2", "-x+1/2"}),
        with(eighths, {"z"})},
       12},
      {173, 231, {hexa, hexa, hexa}, 12},
      {232, 273, {with(eighths, {"x"}), with(eighths, {"x", "y"}),
                  with(eighths, {"x", "y", "z", "-y", "y+1/4", "y+1/2", "-y+1/4", "-y+1/2"})}, 12},
  };
  for (const Rule& rule : rules) {
    std::size_t longest = 0;
    for (int r = rule.first; r <= rule.last; ++r)
      for (const auto& t : texts(row(r))) {
        const auto c = split(t, ',');
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(rule.place[i].count(c[i]), 1u) << r << " " << row(r).HM_Symbol << " " << t;
        longest = std::max(longest, t.size());
      }
    EXPECT_EQ(longest, rule.longest) << "rows " << rule.first << "-" << rule.last;
  }
  // Eighths occur among the orthorhombic rows only in those of "F D D D".
  std::set<int> with_eighths;
  // The orthorhombic rule allows 1/8 and 5/8 in all of its rows; this narrows them to rows 86 and
  // 87, the two origin choices of one group.
  for (int r = 28; r <= 91; ++r)
    for (const auto& t : texts(row(r)))
      if (t.find("/8") != std::string::npos) with_eighths.insert(r);
  EXPECT_EQ(with_eighths, (std::set<int>{86, 87}));
  // The one trigonal or hexagonal text with a fraction added to a parameter.
  std::vector<std::string> added;
  // The set for rows 173-231 allows "-x+1/2" in any row and any place; this pins it to a single
  // text of a single row.
  for (int r = 173; r <= 231; ++r)
    for (const auto& t : texts(row(r)))
      if (t.find('+') != std::string::npos) added.push_back(row(r).HM_Symbol + " " + t);
  EXPECT_EQ(added, std::vector<std::string>{"R -3 C:R x,-x+1/2,1/4"});
  // Cubic rows: 151 points, 148 lines, 20 planes, none empty.
  int kinds[3] = {0, 0, 0};
  // The number of distinct letters is the number of free parameters and serves as the index into
  // kinds: "0,y,-y" has one and is a line, "x,x,z" has two and is a plane. The three counts add up
  // to 319, the cubic sum in families.
  for (int r = 232; r <= 273; ++r) {
    EXPECT_GE(row(r).Num_Orbits, 1) << r;
    for (const auto& t : texts(row(r))) {
      std::set<char> letters;
      for (char ch : t)
        if (ch == 'x' || ch == 'y' || ch == 'z') letters.insert(ch);
      // Keeps the index within kinds, which has three places; a text with x, y and z would be a
      // general position.
      ASSERT_LT(letters.size(), 3u) << t;
      ++kinds[letters.size()];
    }
  }
  EXPECT_EQ(kinds[0], 151);
  EXPECT_EQ(kinds[1], 148);
  EXPECT_EQ(kinds[2], 20);
}

// Rows whose every text is known, by row number.
struct FullRow {
  // Counted from 1, as row() expects.
  int row;
  std::vector<std::string> texts;
};
// The order within a row is part of the data, since the index of a text stands for its site
// letter. Consecutive rows can describe one group with two origins: from row 102 to 103, adding
// 1/4,-1/4,0 turns 0,0,0 into 1/4,3/4,0 and 0,1/2,z into 1/4,1/4,z. The texts of one origin must
// therefore not be copied to the other.
const FullRow full_rows[] = {
    {2, {"0,0,0", "0,0,1/2", "0,1/2,0", "1/2,0,0", "1/2,1/2,0", "1/2,0,1/2", "0,1/2,1/2",
      "1/2,1/2,1/2"}},
    {14, {"0,0,0", "0,1/2,0", "0,0,1/2", "1/2,0,0", "1/2,1/2,0", "0,1/2,1/2", "1/2,0,1/2",
      "1/2,1/2,1/2", "0,y,0", "1/2,y,0", "0,y,1/2", "1/2,y,1/2", "x,0,z", "x,1/2,z"}},
    {16, {"0,0,0", "0,1/2,0", "0,0,1/2", "0,1/2,1/2", "1/4,1/4,0", "1/4,1/4,1/2", "0,y,0",
      "0,y,1/2", "x,0,z"}},
    {17, {"0,0,0", "0,1/2,0", "1/2,0,1/2", "1/2,1/2,1/2", "0,1/4,1/4", "1/2,1/4,3/4", "0,y,0",
      "1/2,y,1/2", "x,0,z"}},
    {18, {"0,0,0", "0,1/2,0", "1/2,0,0", "1/2,1/2,0", "3/4,1/4,3/4", "1/4,1/4,3/4", "0,y,0",
      "1/2,y,0", "x,0,z"}},
    {20, {"0,0,0", "0,1/2,1/2", "0,1/2,0", "0,0,1/2", "3/4,y,3/4", "3/4,y,1/4"}},
    {22, {"0,0,0", "1/2,0,0", "0,0,1/2", "1/2,0,1/2"}},
    {28, {"0,0,0", "1/2,0,0", "0,1/2,0", "0,0,1/2", "1/2,1/2,0", "1/2,0,1/2", "0,1/2,1/2",
      "1/2,1/2,1/2", "x,0,0", "x,0,1/2", "x,1/2,0", "x,1/2,1/2", "0,y,0", "0,y,1/2", "1/2,y,0",
      "1/2,y,1/2", "0,0,z", "1/2,0,z", "0,1/2,z", "1/2,1/2,z"}},
    {34, {"0,0,0", "0,0,1/2", "1/4,1/4,1/4", "1/4,1/4,3/4", "x,0,0", "0,y,0", "0,0,z", "1/4,1/4,z",
      "1/4,y,1/4", "x,1/4,1/4"}},
    {47, {"0,0,z", "0,1/2,z", "1/4,1/4,z", "x,0,z", "0,y,z"}},
    {59, {"0,0,0", "1/2,0,0", "0,0,1/2", "1/2,0,1/2", "0,1/2,0", "1/2,1/2,0", "0,1/2,1/2",
      "1/2,1/2,1/2", "x,0,0", "x,0,1/2", "x,1/2,0", "x,1/2,1/2", "0,y,0", "0,y,1/2", "1/2,y,0",
      "1/2,y,1/2", "0,0,z", "0,1/2,z", "1/2,0,z", "1/2,1/2,z", "0,y,z", "1/2,y,z", "x,0,z",
      "x,1/2,z", "x,y,0", "x,y,1/2"}},
    {83, {"0,0,0", "0,0,1/2", "1/4,0,1/4", "0,1/4,1/4", "x,0,0", "0,y,0", "0,0,z", "1/4,1/4,z"}},
    {84, {"0,1/4,1/4", "0,1/4,3/4", "1/4,3/4,0", "0,0,0", "x,1/4,1/4", "0,y,1/4", "0,1/4,z",
      "1/4,0,z"}},
    {86, {"0,0,0", "0,0,1/2", "1/8,1/8,1/8", "5/8,5/8,5/8", "x,0,0", "0,y,0", "0,0,z"}},
    {87, {"1/8,1/8,1/8", "1/8,1/8,5/8", "0,0,0", "1/2,1/2,1/2", "x,1/8,1/8", "1/8,y,1/8",
      "1/8,1/8,z"}},
    {102, {"0,0,0", "0,0,1/2", "0,1/2,z", "1/4,1/4,0", "1/4,1/4,1/2", "0,0,z"}},
    {103, {"1/4,3/4,0", "1/4,3/4,1/2", "1/4,1/4,z", "0,0,0", "0,0,1/2", "1/4,3/4,z"}},
    {104, {"0,0,0", "0,0,1/2", "1/4,1/4,1/4", "1/4,1/4,3/4", "0,1/2,z", "0,0,z"}},
    {105, {"1/4,1/4,1/4", "1/4,1/4,3/4", "0,0,0", "0,0,1/2", "3/4,1/4,z", "1/4,1/4,z"}},
    {109, {"0,0,0", "0,0,1/2", "1/2,1/2,0", "1/2,1/2,1/2", "1/2,0,0", "1/2,0,1/2", "0,0,z",
      "1/2,1/2,z", "0,1/2,z", "x,x,0", "x,x,1/2", "x,0,0", "x,1/2,1/2", "x,0,1/2", "x,1/2,0"}},
    {118, {"0,0,0", "0,0,1/2", "0,0,z", "x,x,0", "-x,x,0", "x,1/4,1/8"}},
    {119, {"0,0,z", "1/2,1/2,z", "1/2,0,z", "x,x,z", "x,0,z", "x,1/2,z"}},
    {120, {"0,0,z", "0,1/2,z", "x,x+1/2,z"}},
    {128, {"0,0,z", "1/2,0,z", "x,x+1/2,z"}},
    {143, {"0,0,0", "0,0,1/2", "1/2,1/2,0", "1/2,1/2,1/2", "0,1/2,1/2", "0,1/2,0", "0,0,z",
      "1/2,1/2,z", "0,1/2,z", "x,x,0", "x,x,1/2", "x,0,0", "x,0,1/2", "x,1/2,0", "x,1/2,1/2",
      "x,y,0", "x,y,1/2", "x,x,z", "x,0,z", "x,1/2,z"}},
    {147, {"0,0,0", "0,0,1/2", "1/2,0,0", "1/2,0,1/4", "0,0,z", "1/4,1/4,1/4", "1/2,0,z", "x,x,0",
      "x,0,0", "x,0,1/2"}},
    {148, {"1/4,1/4,1/4", "1/4,1/4,3/4", "1/4,3/4,3/4", "1/4,3/4,0", "1/4,1/4,z", "0,0,0",
      "1/4,3/4,z", "x,x,1/4", "x,1/4,1/4", "x,3/4,1/4"}},
    {170, {"0,3/4,1/8", "0,1/4,3/8", "0,0,0", "0,0,1/2", "0,1/4,z", "x,0,0", "x,x+1/4,7/8",
      "0,y,z"}},
    {176, {"0,0,z"}},
    {177, {"x,x,x"}},
    {179, {"0,0,0", "0,0,1/2", "0,0,z", "1/2,0,1/2", "1/2,0,0"}},
    {180, {"0,0,0", "1/2,1/2,1/2", "x,x,x", "1/2,0,0", "0,1/2,1/2"}},
    {197, {"0,0,0", "0,0,1/2", "1/3,2/3,0", "1/3,2/3,1/2", "0,0,z", "1/2,0,0", "1/2,0,1/2",
      "1/3,2/3,z", "x,-x,0", "x,-x,1/2", "x,0,z"}},
    {204, {"1/4,1/4,1/4", "0,0,0", "x,x,x", "1/2,0,0", "x,-x+1/2,1/4"}},
    {213, {"0,0,1/4", "0,0,0", "1/3,2/3,1/4", "2/3,1/3,1/4", "0,0,z", "1/3,2/3,z", "1/2,0,0",
      "x,y,1/4"}},
    {214, {"0,0,0", "0,0,1/2", "1/3,2/3,0", "1/3,2/3,1/2", "0,0,z", "1/2,0,0", "1/2,0,1/2",
      "1/3,2/3,z", "1/2,0,z", "x,0,0", "x,0,1/2", "x,-x,0", "x,-x,1/2"}},
    {217, {"0,0,0", "0,0,1/2", "1/2,0,0", "1/2,0,1/2", "0,0,z", "1/2,0,z", "x,0,0", "x,0,1/2",
      "x,2x,0", "x,2x,1/2"}},
    {218, {"0,0,0", "0,0,1/2", "1/2,0,0", "1/2,0,1/2", "0,0,z", "1/2,0,z", "x,0,0", "x,0,1/2",
      "x,2x,0", "x,2x,1/2"}},
    {231, {"0,0,0", "0,0,1/4", "1/3,2/3,1/4", "1/3,2/3,3/4", "0,0,z", "1/3,2/3,z", "1/2,0,0",
      "x,2x,1/4", "x,0,0", "x,y,1/4", "x,2x,z"}},
    {247, {"0,0,0", "1/4,1/4,1/4", "3/4,3/4,3/4", "0,1/2,1/2", "1/4,0,1/2", "1/4,1/2,0", "x,x,x",
      "x,0,0", "x,0,1/2", "x,1/2,0", "1/4,y,-y+1/2", "1/4,y,y+1/2"}},
    {248, {"0,0,0", "1/2,1/2,1/2", "1/4,1/4,1/4", "0,1/4,1/4", "x,0,0", "x,x,x", "0,y,y",
      "1/2,y,y", "x,1/4,1/4"}},
    {253, {"1/8,1/8,1/8", "7/8,7/8,7/8", "1/8,0,1/4", "5/8,0,1/4", "x,x,x", "x,0,1/4",
      "1/8,y,y+1/4", "1/8,y,-y+1/4"}},
    {256, {"0,0,0", "0,1/2,1/2", "x,x,x", "1/4,1/2,0", "x,0,0", "x,1/2,0", "x,x,z"}},
    {257, {"0,0,0", "0,1/2,1/2", "1/4,1/2,0", "1/4,0,1/2", "x,x,x", "x,0,0", "x,1/2,0", "x,0,1/2"}},
    {260, {"0,0,0", "1/2,1/2,1/2", "0,1/2,1/2", "1/2,0,0", "x,0,0", "x,1/2,1/2", "x,x,x", "x,1/2,0",
      "0,y,y", "1/2,y,y", "0,y,z", "1/2,y,z", "x,x,z"}},
    {262, {"1/4,1/4,1/4", "3/4,1/4,1/4", "0,0,0", "0,3/4,1/4", "x,1/4,1/4", "x,x,x", "x,3/4,1/4",
      "1/4,y,y"}},
    {265, {"1/4,1/4,1/4", "0,0,0", "1/2,1/2,1/2", "1/4,3/4,3/4", "x,x,x", "1/2,1/4,3/4",
      "x,1/4,1/4", "x,1/4,3/4", "1/2,y,-y", "1/2,y,y+1/2", "x,x,z"}},
    {267, {"1/4,1/4,1/4", "0,0,0", "1/4,0,0", "0,1/4,1/4", "x,0,0", "x,1/4,1/4", "x,x,x", "1/4,y,y",
      "0,y,z"}},
    {268, {"0,0,0", "1/2,1/2,1/2", "1/8,1/8,1/8", "5/8,5/8,5/8", "x,x,x", "x,0,0", "x,x,z",
      "1/8,y,-y+1/4"}},
    {269, {"1/8,1/8,1/8", "3/8,3/8,3/8", "0,0,0", "1/2,1/2,1/2", "x,x,x", "x,1/8,1/8", "x,x,z",
      "0,y,-y"}},
    {270, {"0,0,0", "1/8,1/8,1/8", "3/8,3/8,3/8", "1/4,0,0", "x,x,x", "x,0,0", "1/8,y,-y+1/4"}},
    {271, {"1/8,1/8,1/8", "1/4,1/4,1/4", "0,0,0", "7/8,1/8,1/8", "x,x,x", "x,1/8,1/8", "1/4,y,-y"}},
};

TEST(WyckoffTable, RowsKnownInFull) {
  for (const FullRow& f : full_rows) {
    const Wyckoff_Table_Type& w = row(f.row);
    EXPECT_EQ(w.Num_Orbits, static_cast<int>(f.texts.size())) << f.row << " " << w.HM_Symbol;
    // Compares length, order and spelling together; equivalent points written differently count as
    // different.
    EXPECT_EQ(texts(w), f.texts) << f.row << " " << w.HM_Symbol;
  }
}

TEST(WyckoffTable, PlacesOfSingleTexts) {
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. An unknown key
  // gives an empty vector, on which the at() calls below throw instead of reading past the end.
  auto texts_of = [](const char* key) {
    const int r = row_of(key);
    EXPECT_NE(r, 0) << key;
    return r ? texts(row(r)) : std::vector<std::string>{};
  };
  // Site b written on the line 0,1/2,z.
  for (const char* k : {"P 21 21 2", "P B A 2", "P N N 2", "I B A 2"})
    EXPECT_EQ(texts_of(k).at(1), "0,1/2,z") << k;
  // Letter order of the origin-choice-2 rows of groups 134 and 138.
  const auto nnm = texts_of("P 42/N N M");
  // Index 0 is site a, so 4 and 5 are e and f. In the next group, 2 and 3 are c and d, and 6 and 7
  // are g and h. In all three pairs the text with 1/2 comes before the one with 0.
  EXPECT_EQ(nnm.at(4), "0,0,1/2");
  EXPECT_EQ(nnm.at(5), "0,0,0");
  const auto ncm = texts_of("P 42/N C M");
  EXPECT_EQ(ncm.at(2), "0,0,1/2");
  EXPECT_EQ(ncm.at(3), "0,0,0");
  EXPECT_EQ(ncm.at(6), "x,-x,1/2");
  EXPECT_EQ(ncm.at(7), "x,-x,0");
  // Enantiomorphic pairs.
  EXPECT_EQ(texts_of("P 62"), texts_of("P 64"));
  EXPECT_EQ(texts_of("P 62 2 2"), texts_of("P 64 2 2"));
  const auto p6122 = texts_of("P 61 2 2"), p6522 = texts_of("P 65 2 2");
  // Both sizes have to be certain before the unchecked [1] below.
  ASSERT_EQ(p6122.size(), 2u);
  ASSERT_EQ(p6522.size(), 2u);
  EXPECT_EQ(p6122[0], p6522[0]);
  EXPECT_EQ(p6122[1], "x,2x,1/4");
  // The partner group has the opposite hand, which reverses z: 1/4 becomes -1/4, the same as 3/4
  // modulo 1.
  EXPECT_EQ(p6522[1], "x,2x,3/4");
  // Which of 0,0,1/4 and 0,0,0 is site a.
  for (const char* k : {"P 63/M", "P 6/M C C", "P 63/M C M"}) {
    // Only sites a and b are compared here. The two loops expect opposite orders, so the order
    // cannot be derived from a general rule such as "the smaller z first".
    const auto t = texts_of(k);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 2),
              (std::vector<std::string>{"0,0,1/4", "0,0,0"})) << k;
  }
  for (const char* k : {"P 63 2 2", "P -6 C 2", "P -6 2 C", "P 63/M M C"}) {
    const auto t = texts_of(k);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 2),
              (std::vector<std::string>{"0,0,0", "0,0,1/4"})) << k;
  }
  // Cubic lines of equal multiplicity in letter order.
  const auto p432 = texts_of("P 4 3 2");
  // Indices 7 to 9 are the sites h, i and j; the end iterator at 10 is exclusive.
  EXPECT_EQ(std::vector<std::string>(p432.begin() + 7, p432.begin() + 10),
            (std::vector<std::string>{"x,1/2,0", "0,y,y", "1/2,y,y"}));
  const auto fm3m = texts_of("F M -3 M");
  EXPECT_EQ(std::vector<std::string>(fm3m.begin() + 6, fm3m.begin() + 9),
            (std::vector<std::string>{"x,1/4,1/4", "0,y,y", "1/2,y,y"}));
  // F 4 3 2 has the same three lines under other letters: g = 0,y,y, i = x,1/4,1/4.
  const auto f432 = texts_of("F 4 3 2");
  EXPECT_EQ(std::vector<std::string>(f432.begin() + 6, f432.begin() + 9),
            (std::vector<std::string>{"0,y,y", "1/2,y,y", "x,1/4,1/4"}));
  // Compares the whole row, so it also proves that this group has no other special position.
  EXPECT_EQ(texts_of("P 21 3"), std::vector<std::string>{"x,x,x"});
  EXPECT_EQ(texts_of("P N -3:1").at(0), "0,0,0");
  // The same site a as in the line above, seen from the second origin: each coordinate moves by
  // 1/4.
  EXPECT_EQ(texts_of("P N -3").at(0), "1/4,1/4,1/4");
}

}  // namespace
