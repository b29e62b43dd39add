// Reflection-condition report and reflection-list report.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "reflections_test_support.h"

namespace {

namespace RU = KSX_Reflections_Utilities;
using refl_test::group;

// Row numbers reported in the lines of a condition report.
std::vector<int> rows_of(const std::vector<std::string>& lines, int from, int to) {
  std::vector<int> rows;
  for (const auto& l : lines)
    if (l.rfind("     #", 0) == 0) {
      // The prefix takes six characters, so the row number stands in the two after it: "     # 4:"
      // gives " 4", and stoi skips the leading blank.
      const int r = std::stoi(l.substr(6, 2));
      if (r >= from && r <= to) rows.push_back(r);
    }
  return rows;
}

// The search writes into an array the caller has sized and returns its line count in n. The array
// is therefore given 100 entries first and cut to n afterwards, so that size() of the result is
// the length of the report.
std::vector<std::string> report(const char* g) {
  std::vector<std::string> lines(100);
  int n = 0;
  RU::search_extinctions_file(group(g), n, lines);
  lines.resize(n);
  return lines;
}

// The condition routines neither clear nor set the error state, before the set-up too; only
// the search entry points mark the conditions as set up.
TEST(ReflConditions, ErrorStateIsNotTouched) {
  // The ready flag belongs to the module and outlives the test, so its value is kept here and put
  // back at the end.
  const bool was = RU::Refl_Cond_Ready;
  RU::Refl_Cond_Ready = false;
  RU::Refl_Error = true;
  RU::Refl_Error_Text = " earlier failure";
  RU::init_ref_cond();
  EXPECT_FALSE(RU::Refl_Cond_Ready);
  const auto lines = refl_test::capture([](int u) { RU::integral_conditions(group("I 2 2 2"), u); });
  // A section opens with an empty line, a heading, a rule and another empty line, so its first
  // condition stands at index 4.
  ASSERT_EQ(lines.size(), 5u);
  // Only the first 46 characters are compared, the length of the text itself, because a line
  // written to a unit is padded with blanks.
  EXPECT_EQ(lines[4].substr(0, 46), "     # 4: (h k l)  h+k+l=2n : body centred (I)");
  EXPECT_FALSE(RU::Refl_Cond_Ready);
  refl_test::capture([](int u) {
    RU::glide_planes_conditions(group("P 1"), u);
    RU::screw_axis_conditions(group("P 1"), u);
    RU::search_extinctions_iunit(group("P 1"), u);
  });
  EXPECT_TRUE(RU::Refl_Cond_Ready);
  std::vector<std::string> room(100);
  int n = 0;
  RU::search_extinctions_file(group("P 61"), n, room);
  // The three sections have four opening lines each. "P 61" has no integral and no zonal
  // condition, which costs one line each, and seven serial ones: 12 + 1 + 1 + 7 = 21.
  EXPECT_EQ(n, 21);
  EXPECT_TRUE(RU::Refl_Error);
  EXPECT_EQ(RU::Refl_Error_Text, " earlier failure");
  RU::init_err_refl();
  RU::Refl_Cond_Ready = was;
}

// init_ref_cond fills the 58 texts (their FNV-1a hash, each text with its terminating zero);
// the report reads them from the table, and a search entry point fills it only the first time.
TEST(ReflConditions, TextsAreFilledBySetUpAndReadFromTheTable) {
  const bool was = RU::Refl_Cond_Ready;
  // Emptying the table first makes sure that the hash below can come only from texts written by
  // init_ref_cond, not from an earlier test.
  RU::Refl_Cond_Text.fill("");
  RU::init_ref_cond();
  std::uint64_t h = 1469598103934665603ULL;
  for (std::string_view s : RU::Refl_Cond_Text) {
    // The cast keeps a character above 127 from being sign-extended into the upper bits of h. The
    // product wraps modulo 2^64, which is well defined for an unsigned type.
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    // The exclusive-or with zero changes nothing, but the extra multiplication marks the end of a
    // text: "ab", "c" and "a", "bc" would otherwise hash alike.
    h = (h ^ 0u) * 1099511628211ULL;
  }
  EXPECT_EQ(h, 2881988761900103965ULL);
  EXPECT_EQ(RU::Refl_Cond_Text[3], "(h k l)  h+k+l=2n : body centred (I)");

  // Row 4 of the report is element 3 of the table. With the ready flag true the altered text must
  // appear in the report; with the flag false the entry point fills the table again and the
  // alteration is lost.
  RU::Refl_Cond_Text[3] = "changed";
  RU::Refl_Cond_Ready = true;
  EXPECT_EQ(report("I 2 2 2")[4], "     # 4: changed");
  RU::Refl_Cond_Ready = false;
  EXPECT_EQ(report("I 2 2 2")[4], "     # 4: (h k l)  h+k+l=2n : body centred (I)");
  EXPECT_TRUE(RU::Refl_Cond_Ready);
  RU::Refl_Cond_Ready = was;
}

// A condition routine called before any set-up still names the condition that holds (the
// table's empty row would give a line without its text).
TEST(ReflConditions, ConditionBeforeSetUpIsNamed) {
  RU::Refl_Cond_Text.fill("");
  const auto lines = refl_test::capture([](int u) { RU::integral_conditions(group("I 2 2 2"), u); });
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "     # 4: (h k l)  h+k+l=2n : body centred (I)" + std::string(44, ' '));
  // The name in the line above was supplied without filling the table, which is still empty here.
  EXPECT_EQ(RU::Refl_Cond_Text[3], "");
  // The table has to be refilled by hand: if the ready flag is already true, later searches would
  // take the emptied texts as they are.
  RU::init_ref_cond();
}

TEST(ReflConditions, TriclinicHasNoConditions) {
  const auto l = report("P 1");
  // Three sections of five lines each: four opening lines and one message, so the messages stand
  // at indices 4, 9 and 14.
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "  >>> Integral reflections conditions for centred lattices:");
  EXPECT_EQ(l[2], " " + std::string(58, '-'));
  EXPECT_EQ(l[3], "");
  EXPECT_EQ(l[4], "      =====>>> no general reflection condition");
  EXPECT_EQ(l[7], " " + std::string(51, '-'));
  EXPECT_EQ(l[9], "      =====>>> no zonal reflection condition");
  EXPECT_EQ(l[14], "      =====>>> no serial reflection condition");
  EXPECT_TRUE(RU::Refl_Cond_Ready);
}

TEST(ReflConditions, KnownGroups) {
  struct cond_case {
    const char* g;
    std::vector<int> rows;
  } cases[] = {
      {"P 1 21/c 1", {12, 44, 48}},
      {"I 2 2 2", {4, 9, 13, 17, 25, 26, 27, 40, 44, 48}},
      {"P 63/m m c", {22, 23, 24, 25, 52}},
      {"P 61", {52, 53, 54, 55, 56, 57, 58}},
      {"P 31", {53, 54}},
  };
  // The row lists are compared whole and in order, so an additional row fails as surely as a lost
  // one.
  for (const auto& c : cases) EXPECT_EQ(rows_of(report(c.g), 1, 58), c.rows) << c.g;
  const auto l = report("I 2 2 2");
  EXPECT_EQ(l[4], "     # 4: (h k l)  h+k+l=2n : body centred (I)");
  // The unit entry point writes the same lines, with their trailing blanks.
  const auto u = refl_test::capture([](int unit) { RU::search_extinctions_iunit(group("I 2 2 2"), unit); });
  ASSERT_EQ(u.size(), l.size());
  EXPECT_EQ(u[4].size(), 90u);
  for (std::size_t i = 0; i < l.size(); ++i) EXPECT_EQ(u[i].substr(0, l[i].size()), l[i]);
}

TEST(ReflConditions, LinesArrayTooSmallOrCut) {
  // The "x" entries make untouched elements visible.
  std::vector<std::string> lines(10, "x");
  int n = 0;
  RU::init_err_refl();
  RU::search_extinctions_file(group("P 1"), n, lines);
  // The report needs 15 lines. With ten entries the count stops at the size of the array, the
  // array is not enlarged, and the error flag tells the caller that lines are lacking.
  EXPECT_EQ(n, 10);
  EXPECT_EQ(lines.size(), 10u);
  EXPECT_TRUE(RU::Refl_Error);
  RU::init_err_refl();
  lines.assign(80, "x");
  // The last argument limits the length of a line: ten characters of row number and ten of text
  // remain. Elements behind the report are blanked, so the final "x" is gone.
  RU::search_extinctions_file(group("I 2 2 2"), n, lines, 20);
  EXPECT_EQ(lines[4], "     # 4: (h k l)  h");
  EXPECT_EQ(lines[79], "");
}

TEST(ReflReport, EmptyListAndTitles) {
  RU::Refl_List_Type list;
  const auto l = refl_test::capture([&](int u) { RU::write_reflist_info(list, u); });
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[0], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  EXPECT_EQ(l[1], "    " + std::string(49, '='));
  EXPECT_EQ(l[3], "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  EXPECT_EQ(l[5], " ");
  EXPECT_EQ(l[7], " => Number of Reflections:      0");
  // With no record to take limits from, the fields show asterisks, the same mark that a number too
  // wide for its field gets.
  EXPECT_EQ(l[8], " => H_max: ****    K_max: ****    L_max: ****");
  // Passing a mode moves the title from index 0 to index 2. The case of the word does not matter.
  for (const char* m : {"nuclear", "NUCLEAR"}) {
    const auto t = refl_test::capture([&](int u) { RU::write_reflist_info(list, u, std::string_view(m)); });
    EXPECT_EQ(t[0], "");
    EXPECT_EQ(t[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)") << m;
  }
  // Only the full word selects the neutron title; shortened or different words fall back to the
  // X-ray title without an error.
  for (const char* m : {"Neutron", "Nuc", "ELE", "NU"}) {
    const auto t = refl_test::capture([&](int u) { RU::write_reflist_info(list, u, std::string_view(m)); });
    EXPECT_EQ(t[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)") << m;
  }
}

TEST(ReflReport, RecordLinesLimitsAndCountBeyondRecords) {
  RU::Refl_List_Type list;
  RU::init_reflist(list, 3);
  auto& r = *list.refl;
  r[0].hkl = {1, -2, 3};
  r[0].mult = 4;
  r[0].stl = 0.5;
  r[0].fobs = 10.25;
  r[0].fcalc = 10.0;
  r[0].sfobs = 0.5;
  r[1].hkl = {10000, 0, -5};
  r[1].fobs = 1000000.0;
  r[2].hkl = {-7, 9, 0};
  // Two of the three records are listed, giving 11 + 2 lines. The limits still take in the third
  // one, which supplies K_max 9 and H_min -7.
  list.nref = 2;
  const auto l = refl_test::capture([&](int u) { RU::write_reflist_info(list, u); });
  ASSERT_EQ(l.size(), 13u);
  // The last column is |Fobs| - |Fc|, here 10.25 - 10.00.
  EXPECT_EQ(l[5], "   1  -2   3    4     0.50000    10.25000     0.50000    10.00000     0.25000");
  // Three indices of width 4, a multiplicity of width 5 and five reals of width 12 add up to 77.
  EXPECT_EQ(l[5].size(), 77u);
  EXPECT_EQ(l[6].substr(0, 4), "****");
  // Fobs starts at 17 + 12 = 29. The value 1000000.00000 needs 13 characters and overflows its 12.
  EXPECT_EQ(l[6].substr(29, 12), "************");
  EXPECT_EQ(l[10], " => H_max: ****    K_max:    9    L_max:    3");
  EXPECT_EQ(l[11], " => H_min:   -7    K_min:   -2    L_min:   -5");
  RU::init_err_refl();
  // A count larger than the number of records is refused before anything is written, so the output
  // has no partial list.
  list.nref = 4;
  const auto e = refl_test::capture([&](int u) { RU::write_reflist_info(list, u); });
  EXPECT_TRUE(e.empty());
  EXPECT_TRUE(RU::Refl_Error);
  RU::init_err_refl();
}

}  // namespace
