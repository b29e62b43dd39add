// Tests of the anomalous-dispersion table: its life cycle, its keys and given rows, the anode
// table, and the column and look-up rules by which its users read it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "text/ksx_string_utilities.h"

namespace {

namespace st = KSX_Scattering_Tables;

class AnomalousTable : public ::testing::Test {
 protected:
  void SetUp() override { st::Init_Anomalous_Table(); }
  void TearDown() override { st::Free_Anomalous_Table(); }
};

// Record i (1-based) of the built table.
const st::Anomalous_Disp_Type& record(int i) {
  return st::Anomalous_Table->at(static_cast<std::size_t>(i - 1));
}

// The column rule of the table's users: nearest K-alpha1 line of anodes 1 to 5, the lower
// column on a tie, nothing at 1000 Angstrom or more from all of them.
std::optional<int> column_of(double lambda) {
  double best = 1000.0;
  std::optional<int> column;
  for (int k = 1; k <= 5; ++k) {
    const double d = std::fabs(lambda - st::Xray_Wavelengths[static_cast<std::size_t>(k - 1)].kalpha1);
    if (d < best) {
      best = d;
      column = k;
    }
  }
  return column;
}

// The look-up rule: the chemical symbol (2 characters) lower-cased, first equal key.
std::optional<int> record_of(const std::string& chemical_symbol) {
  std::string key = KSX_String_Utilities::l_case(chemical_symbol.substr(0, 2));
  while (!key.empty() && key.back() == ' ') key.pop_back();
  for (int i = 1; i <= 98; ++i)
    if (record(i).symbol == key) return i;
  return std::nullopt;
}

TEST(AnomalousTableLifeCycle, BuildRebuildAndRelease) {
  st::Free_Anomalous_Table();  // absent: nothing to do
  st::Free_Anomalous_Table();
  EXPECT_FALSE(st::Anomalous_Table.has_value());

  st::Init_Anomalous_Table();
  ASSERT_TRUE(st::Anomalous_Table.has_value());
  ASSERT_EQ(st::Anomalous_Table->size(), 98u);
  const st::Anomalous_Disp_Type* storage = st::Anomalous_Table->data();

  // The records are constant: a second build, or a release and a build, keeps them in place
  // with the same values.
  static_assert(std::is_const_v<std::remove_reference_t<decltype((*st::Anomalous_Table)[0])>>);
  const st::Anomalous_Disp_Type& iron = (*st::Anomalous_Table)[25];
  st::Init_Anomalous_Table();
  st::Free_Anomalous_Table();
  EXPECT_FALSE(st::Anomalous_Table.has_value());
  st::Init_Anomalous_Table();
  ASSERT_TRUE(st::Anomalous_Table.has_value());
  ASSERT_EQ(st::Anomalous_Table->size(), 98u);
  EXPECT_EQ(st::Anomalous_Table->data(), storage);
  EXPECT_EQ(iron.symbol, "fe");
  EXPECT_DOUBLE_EQ(iron.f_prime[2], -1.179);
  EXPECT_DOUBLE_EQ((*st::Anomalous_Table)[97].f_double_prime[4], 0.0);

  st::Free_Anomalous_Table();
  EXPECT_FALSE(st::Anomalous_Table.has_value());
  st::Free_Anomalous_Table();
  EXPECT_FALSE(st::Anomalous_Table.has_value());
}

TEST(AnomalousTableAnodes, SevenAnodesWithTheirLines) {
  struct anode {
    const char* symbol;
    double ka1, ka2;
  };
  const anode expected[7] = {{"CR", 2.28988, 2.29428}, {"FE", 1.93631, 1.94043},
                             {"CU", 1.54059, 1.54431}, {"MO", 0.70932, 0.71360},
                             {"AG", 0.55942, 0.56380}, {"CO", 1.78919, 1.79321},
                             {"NI", 1.65805, 1.66199}};
  for (std::size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(expected[k].symbol);
    EXPECT_EQ(st::Xray_Wavelengths[k].anode, expected[k].symbol);
    EXPECT_DOUBLE_EQ(st::Xray_Wavelengths[k].kalpha1, expected[k].ka1);
    EXPECT_DOUBLE_EQ(st::Xray_Wavelengths[k].kalpha2, expected[k].ka2);
  }
}

TEST_F(AnomalousTable, KeysInTableOrder) {
  const std::string keys =
      "h he li be b c n o f ne na mg al si p s cl ar k ca "
      "sc ti v cr mn fe co ni cu zn ga ge as se br kr rb sr y zr "
      "nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce pr nd "
      "pm sm eu gd tb dy ho er tm yb lu hf ta w re os ir pt au hg "
      "tl pb bi po at rn fr ra ac th pa u np pu am cm bk ze";
  std::istringstream in(keys);
  std::string key;
  int i = 0;
  while (in >> key) {
    ++i;
    ASSERT_LE(i, 98);
    EXPECT_EQ(record(i).symbol, key) << "record " << i;
  }
  EXPECT_EQ(i, 98);
}

TEST_F(AnomalousTable, GivenRows) {
  struct given {
    int index;
    const char* symbol;
    double fp[5], fpp[5];
  };
  const given rows[] = {
      {1, "h", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {2, "he", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {6, "c", {0.035, 0.026, 0.017, 0.002, 0.000}, {0.021, 0.015, 0.009, 0.002, 0.001}},
      {8, "o", {0.090, 0.069, 0.047, 0.008, 0.003}, {0.073, 0.052, 0.032, 0.006, 0.004}},
      {26, "fe", {-1.339, -2.095, -1.179, 0.301, 0.244}, {0.764, 0.566, 3.204, 0.845, 0.545}},
      {29, "cu", {-0.795, -1.129, -2.019, 0.263, 0.265}, {1.196, 0.888, 0.589, 1.266, 0.826}},
      {42, "mo", {-0.063, -0.012, -0.191, -1.825, -1.416}, {5.353, 4.043, 2.735, 0.688, 3.103}},
      {92, "u", {-10.930, -7.126, -5.359, -10.673, -6.735},
       {23.121, 18.879, 13.409, 9.654, 10.637}},
      {97, "bk", {-14.827, -10.539, -6.498, -7.990, -7.485},
       {26.801, 21.942, 16.317, 4.908, 7.931}},
      {98, "ze", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const given& g : rows) {
    SCOPED_TRACE(g.symbol);
    const st::Anomalous_Disp_Type& r = record(g.index);
    EXPECT_EQ(r.symbol, g.symbol);
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_DOUBLE_EQ(r.f_prime[k], g.fp[k]) << "column " << k + 1;
      EXPECT_DOUBLE_EQ(r.f_double_prime[k], g.fpp[k]) << "column " << k + 1;
    }
  }
}

// Transcription checks over all records: f'' is an absorption and never negative; |f'| stays
// below Z/4 even beside an absorption edge, and every value is a whole number of thousandths,
// as tabulated.
TEST_F(AnomalousTable, AllRecordsArePlausible) {
  for (int z = 1; z <= 98; ++z) {
    const st::Anomalous_Disp_Type& r = record(z);
    SCOPED_TRACE(r.symbol);
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_GE(r.f_double_prime[k], 0.0);
      EXPECT_LT(std::fabs(r.f_prime[k]), z <= 97 ? 0.25 * z : 1e-12);
      EXPECT_NEAR(r.f_prime[k] * 1000.0, std::round(r.f_prime[k] * 1000.0), 1e-6);
      EXPECT_NEAR(r.f_double_prime[k] * 1000.0, std::round(r.f_double_prime[k] * 1000.0), 1e-6);
    }
  }
}

TEST_F(AnomalousTable, ColumnOfAWavelength) {
  const struct {
    double lambda;
    int column;
  } cases[] = {
      {2.28988, 1}, {1.93631, 2}, {1.54059, 3}, {0.70932, 4}, {0.55942, 5},
      {1.5406, 3},  {1.5, 3},     {2.0, 2},     {0.71073, 4}, {1.79, 2},
      {0.3, 5},     {500.0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(column_of(c.lambda), c.column) << c.lambda;
  }
  EXPECT_EQ(column_of(1002.3), std::nullopt);
}

TEST_F(AnomalousTable, CorrectionsOfAnAtom) {
  const struct {
    const char* chemical_symbol;
    double lambda;
    double fp, fpp;
  } cases[] = {
      {"Fe", 1.5406, -1.179, 3.204},  {"Fe", 0.71073, 0.301, 0.845}, {"FE", 1.5406, -1.179, 3.204},
      {"fe", 2.0, -2.095, 0.566},     {"O", 1.5406, 0.047, 0.032},   {"H", 1.5406, 0.0, 0.0},
      {"H ", 0.3, 0.0, 0.0},          {"Ze", 2.29, 0.0, 0.0},        {"U", 0.71073, -10.673, 9.654},
      {"D", 1.5406, 0.0, 0.0},        {"Cf", 1.5406, 0.0, 0.0},      {"Xx", 1.5406, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chemical_symbol);
    double fp = 0.0, fpp = 0.0;  // left as they are when the symbol has no record
    const std::optional<int> column = column_of(c.lambda);
    const std::optional<int> index = record_of(c.chemical_symbol);
    ASSERT_TRUE(column.has_value());
    if (index) {
      fp = record(*index).f_prime[static_cast<std::size_t>(*column - 1)];
      fpp = record(*index).f_double_prime[static_cast<std::size_t>(*column - 1)];
    }
    EXPECT_DOUBLE_EQ(fp, c.fp);
    EXPECT_DOUBLE_EQ(fpp, c.fpp);
  }
  EXPECT_EQ(record_of("FE"), 26);
  EXPECT_EQ(record_of("O"), 8);
  EXPECT_EQ(record_of("D"), std::nullopt);
  EXPECT_EQ(record_of("Cf"), std::nullopt);
}

}  // namespace
