// Every tabulated setting, built by its Hermann-Mauguin symbol, by its Hall symbol and (for the
// 230 standard groups) by its number, must give the same record in every field as the reference
// construction whose fingerprints are kept in tests/data/space_group_fingerprints.txt.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "group_fingerprint.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "math/ksx_math_general.h"
#include "text/ksx_string_utilities.h"

namespace sym = KSX_Crystallographic_Symmetry;
namespace tables = KSX_Symmetry_Tables;

namespace {

std::string hex(std::uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

// Key ("12", "n7") -> the fingerprints on its line.
std::map<std::string, std::string> read_reference() {
  std::ifstream in(KSX_TEST_DATA "/space_group_fingerprints.txt");
  std::map<std::string, std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    lines[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return lines;
}

TEST(SpaceGroupFingerprints, EverySettingBuildsTheReferenceRecord) {
  const auto reference = read_reference();
  ASSERT_EQ(reference.size(), 612u + 230u) << "reference fingerprints missing or incomplete";
  tables::set_spgr_info();
  const auto rows = *tables::Spgr_Info;
  ASSERT_EQ(rows.size(), 612u);
  sym::SpaceGroup_Type g;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    sym::Set_SpaceGroup(rows[i].hm_symbol, g);
    const std::string hm = hex(group_fingerprint::of(g));
    sym::Set_SpaceGroup(rows[i].hall_symbol, g, nullptr, std::nullopt, "HAL");
    const std::string hall = hex(group_fingerprint::of(g));
    EXPECT_EQ(hm + " " + hall, reference.at(std::to_string(i + 1)))
        << "row " << i + 1 << " " << rows[i].hm_symbol << " / " << rows[i].hall_symbol;
  }
  for (int n = 1; n <= 230; ++n) {
    sym::Set_SpaceGroup(std::to_string(n), g);
    EXPECT_EQ(hex(group_fingerprint::of(g)), reference.at("n" + std::to_string(n)))
        << "number " << n;
  }
}

// A fresh record and a record left by another group give the same result.
TEST(SpaceGroupFingerprints, RecordLeftByAnotherGroupDoesNotMatter) {
  sym::SpaceGroup_Type used;
  sym::Set_SpaceGroup("F m -3 m", used);
  sym::Set_SpaceGroup("P 21/c", used);
  sym::SpaceGroup_Type fresh;
  sym::Set_SpaceGroup("P 21/c", fresh);
  EXPECT_EQ(group_fingerprint::of(used), group_fingerprint::of(fresh));
}

// Released tables are built again by the next construction.
TEST(SpaceGroupFingerprints, ReleasedTablesAreBuiltAgain) {
  sym::SpaceGroup_Type before;
  sym::Set_SpaceGroup("F d -3 m", before);
  tables::remove_spgr_info();
  tables::remove_wyckoff_info();
  sym::SpaceGroup_Type after;
  sym::Set_SpaceGroup("F d -3 m", after);
  ASSERT_TRUE(tables::Spgr_Info.has_value());
  ASSERT_TRUE(tables::Wyckoff_Info.has_value());
  EXPECT_EQ(group_fingerprint::of(after), group_fingerprint::of(before));
}

// Operator texts follow the tolerance of the fraction writer as it stands at each call.
TEST(SpaceGroupFingerprints, OperatorTextsFollowTheFractionTolerance) {
  const std::array<std::array<int, 3>, 3> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const std::array<double, 3> t{0.3334, 0.0, 0.0};
  auto texts = [&] {
    std::string integer_text, real_text, fraction;
    sym::get_symsymbi(identity, t, integer_text, 40);
    sym::get_symsymbr({{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}, t, real_text, 40);
    KSX_String_Utilities::get_fraction_2dig(t[0], fraction);
    return std::array<std::string, 3>{integer_text, real_text, fraction};
  };
  const auto strict = texts();
  KSX_Math_General::set_epsg(1.0e-3);
  const auto loose = texts();
  KSX_Math_General::set_epsg_default();
  const auto again = texts();
  EXPECT_EQ(loose[2], "+1/3");
  EXPECT_EQ(loose[0], "x+1/3,y,z");
  EXPECT_EQ(loose[1], "x+1/3,y,z");
  EXPECT_NE(strict[2], "+1/3");
  EXPECT_EQ(strict[0], "x" + strict[2] + ",y,z");
  EXPECT_EQ(again, strict);
}

}  // namespace
