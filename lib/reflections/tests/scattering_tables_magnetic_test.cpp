// Tests of the magnetic form-factor tables: life cycle, keys and row coupling, the rows given in
// full, the consumers' look-up rule and self-consistency checks of the coefficients.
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
using Table = ksx::Const_Table<st::Magnetic_FF_Type>;

// Builds the four tables before each test that uses it and releases them afterwards, so such a
// test does not depend on what another left behind. The life-cycle test is a plain TEST because it
// has to start from absent tables.
class MagneticTables : public ::testing::Test {
 protected:
  void SetUp() override { st::Init_Magnetic_Form_Table(); }
  void TearDown() override { st::Free_Magnetic_Form_Table(); }
};

// Takes the 1-based row number used throughout these tests, so row 26 is index 25. A search result
// of 0 means no row and must be ruled out before calling this.
const st::Magnetic_FF_Type& row(const Table& table, int n) {
  return table->at(static_cast<std::size_t>(n - 1));
}

// <j0>(x) and <jl>(x) = x * (...), x = (sin(theta)/lambda)^2.
double bracket(const st::Magnetic_FF_Type& r, double x) {
  // Even places 0, 2 and 4 hold amplitudes, odd places 1, 3 and 5 the exponents paired with them,
  // and place 6 a constant. At x = 0 the exponentials are 1, so the result is the plain sum of the
  // amplitudes and the constant, which the checks at zero rely on.
  const auto& c = r.coefficients;
  return c[0] * std::exp(-c[1] * x) + c[2] * std::exp(-c[3] * x) + c[4] * std::exp(-c[5] * x) +
         c[6];
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// What the consumer takes for one magnetic atom: the rows of the four tables (0 when none).
struct hit {
  // Rows are counted from 1, which leaves 0 free to mean that no row is taken from that table.
  int j0 = 0, j2 = 0, j4 = 0, j6 = 0;
};

// First row of Magnetic_j0 whose key equals key (exact; trailing blanks insignificant).
int find_j0(std::string key) {
  while (!key.empty() && key.back() == ' ') key.pop_back();
  // The scan returns the first match, which matters for keys that occur twice: JCE2 is in rows 98
  // and 99 and gives 98. Blanks are trimmed from the key only, and case is significant.
  for (int n = 1; n <= static_cast<int>(st::Magnetic_j0->size()); ++n)
    if (row(st::Magnetic_j0, n).symbol == key) return n;
  return 0;
}

// The consumers' rule: an explicit code gives <j0> alone; otherwise "MPOL" builds the key from
// the atom's label and takes the coupled rows too.
std::optional<hit> look_up(const std::string& code, const std::string& label) {
  hit h;
  // The code is tried as a key before "MPOL" is considered. A match returns at once with j2, j4
  // and j6 still 0, even for a row that has coupled partners.
  if ((h.j0 = find_j0(code)) != 0) return h;
  if (code != "MPOL") return std::nullopt;
  // Takes up to three characters of the label: "Fe3_a" gives "MFe3". A shorter or empty label is
  // no problem, as substr(0, 3) returns what there is.
  std::string key = "M" + label.substr(0, 3);
  // A digit in second place means a one-letter element, so only two characters count: "V3x" gives
  // "MV3 " instead of "MV3x". find_j0 trims the blank again.
  if (label.size() > 1 && label[1] >= '0' && label[1] <= '9') key = "M" + label.substr(0, 2) + " ";
  // The stored keys are in capitals, so a label may be in either case. An explicit code does not
  // pass through here and must match exactly.
  key = KSX_String_Utilities::u_case(key);
  if ((h.j0 = find_j0(key)) == 0) return std::nullopt;
  // Rows 1 to 95 describe the same ion in the <j0>, <j2> and <j4> tables, so one number serves for
  // all three. Later rows have no such match: MMN5 is row 117 of <j0>, while MN5 is row 96 of the
  // other two.
  if (h.j0 <= 95) h.j2 = h.j4 = h.j0;
  // The <j6> table starts with the ion of row 58: CE2 goes from 58 to 1 and AM7 from 95 to 38.
  // Rows below 58 have no <j6> entry and keep 0.
  if (h.j0 >= 58 && h.j0 <= 95) h.j6 = h.j0 - 57;
  return h;
}

TEST(MagneticTablesLifeCycle, BuildRebuildAndRelease) {
  st::Free_Magnetic_Form_Table();  // never built: nothing to do
  // The tables are joined with "or", so a single one still present makes this fail.
  EXPECT_FALSE(st::Magnetic_j0 || st::Magnetic_j2 || st::Magnetic_j4 || st::Magnetic_j6);

  st::Init_Magnetic_Form_Table();
  ASSERT_TRUE(st::Magnetic_j0 && st::Magnetic_j2 && st::Magnetic_j4 && st::Magnetic_j6);
  EXPECT_EQ(st::Magnetic_j0->size(), 117u);
  EXPECT_EQ(st::Magnetic_j2->size(), 96u);
  EXPECT_EQ(st::Magnetic_j4->size(), 96u);
  EXPECT_EQ(st::Magnetic_j6->size(), 38u);
  // Addresses are kept to show later that a rebuild does not move the rows; they are only
  // compared, not read through.
  const void* storage[4] = {st::Magnetic_j0->data(), st::Magnetic_j2->data(),
                            st::Magnetic_j4->data(), st::Magnetic_j6->data()};
  // This reference is read again after a release and a rebuild, which is valid only because the
  // rows stay in place. Index 25 is row 26.
  const st::Magnetic_FF_Type& fe3 = (*st::Magnetic_j0)[25];

  // The rows are constant: a second build, or a release and a build, keeps them in place with
  // the same values.
  static_assert(std::is_const_v<std::remove_reference_t<decltype((*st::Magnetic_j4)[0])>>);
  // Two builds followed by one release leave the tables absent, so builds are not counted.
  st::Init_Magnetic_Form_Table();
  st::Free_Magnetic_Form_Table();
  EXPECT_FALSE(st::Magnetic_j0 || st::Magnetic_j2 || st::Magnetic_j4 || st::Magnetic_j6);
  st::Init_Magnetic_Form_Table();
  EXPECT_EQ(st::Magnetic_j0->data(), storage[0]);
  EXPECT_EQ(st::Magnetic_j2->data(), storage[1]);
  EXPECT_EQ(st::Magnetic_j4->data(), storage[2]);
  EXPECT_EQ(st::Magnetic_j6->data(), storage[3]);
  EXPECT_EQ(fe3.symbol, "MFE3");
  EXPECT_DOUBLE_EQ(fe3.coefficients[0], 0.3972);

  // A table released on its own is built again by the next call.
  st::Magnetic_j2.reset();
  st::Init_Magnetic_Form_Table();
  ASSERT_TRUE(st::Magnetic_j2.has_value());
  EXPECT_EQ(st::Magnetic_j2->size(), 96u);
  // Rebuilding the missing <j2> table must leave the tables that were still present where they
  // are.
  EXPECT_EQ(st::Magnetic_j0->data(), storage[0]);

  st::Free_Magnetic_Form_Table();
  EXPECT_FALSE(st::Magnetic_j0 || st::Magnetic_j2 || st::Magnetic_j4 || st::Magnetic_j6);
  st::Free_Magnetic_Form_Table();
  EXPECT_FALSE(st::Magnetic_j0 || st::Magnetic_j2 || st::Magnetic_j4 || st::Magnetic_j6);
}

TEST_F(MagneticTables, KeysInTableOrderAndRowCoupling) {
  // Keys in row order, which the numeric coupling between the tables depends on. JCE2 and JHO2 are
  // each listed twice on purpose, so uniqueness is not required here.
  const std::vector<std::string> j0 = words(
      "MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 MMN1 "
      "MMN2 MMN3 MMN4 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 MNI3 MNI4 "
      "MCU0 MCU1 MCU2 MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 "
      "MPD0 MPD1 MCE2 MND2 MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 "
      "MER3 MTM2 MTM3 MYB2 MYB3 MU3 MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 "
      "MAM4 MAM5 MAM6 MAM7 MPR3 MO1 JCE2 JCE2 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 "
      "JHO3 JER2 JER3 JTM2 JTM3 JYB3 JO1 MMN5");
  const std::vector<std::string> j6 = words(
      "CE2 ND2 ND3 SM2 SM3 EU2 EU3 GD2 GD3 TB2 TB3 DY2 DY3 HO2 HO3 ER2 ER3 TM2 TM3 YB2 YB3 U3 U4 "
      "U5 NP3 NP4 NP5 NP6 PU3 PU4 PU5 PU6 AM2 AM3 AM4 AM5 AM6 AM7");
  // Fatal checks, because the loops below index these lists up to 117 and 38 without testing the
  // bounds.
  ASSERT_EQ(j0.size(), 117u);
  ASSERT_EQ(j6.size(), 38u);
  for (int n = 1; n <= 117; ++n) EXPECT_EQ(row(st::Magnetic_j0, n).symbol, j0[n - 1]) << n;
  // The <j2> and <j4> tables store the ion without the leading letter: row 26 is "MFE3" in <j0>
  // and "FE3" here.
  for (int n = 1; n <= 95; ++n) {
    EXPECT_EQ(row(st::Magnetic_j2, n).symbol, j0[n - 1].substr(1)) << n;
    EXPECT_EQ(row(st::Magnetic_j4, n).symbol, j0[n - 1].substr(1)) << n;
  }
  // Row 96 breaks the pattern: <j0> has MPR3 there, while these tables have MN5. This is why
  // look_up stops its coupling at row 95.
  EXPECT_EQ(row(st::Magnetic_j2, 96).symbol, "MN5");
  EXPECT_EQ(row(st::Magnetic_j4, 96).symbol, "MN5");
  for (int m = 1; m <= 38; ++m) {
    EXPECT_EQ(row(st::Magnetic_j6, m).symbol, j6[m - 1]) << m;
    // The same shift of 57 that look_up uses, written for a 0-based list: m = 1 reads j0[57],
    // which is row 58, MCE2.
    EXPECT_EQ(row(st::Magnetic_j6, m).symbol, j0[m + 56].substr(1)) << m;
  }
}

TEST_F(MagneticTables, GivenRows) {
  // One row with its expected values. The seven numbers follow the order that bracket() reads:
  // three pairs of amplitude and exponent, then the constant.
  struct given {
    int table;  // l of <jl>
    int n;
    const char* symbol;
    double c[7];
  };
  // Some rows hold equal numbers: NI3 and NI4 in <j2>, the two JHO2 rows, and MO1 and JO1. They
  // are separate rows, and a change to one does not carry over to the other.
  const given rows[] = {
      {0, 1, "MSC0", {0.2512, 90.0296, 0.329, 39.4021, 0.4235, 14.3222, -0.0043}},
      {0, 15, "MCR2", {1.2024, -0.0055, 0.4158, 20.5475, 0.6032, 6.956, -1.2218}},
      {0, 20, "MMN2", {0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219}},
      {0, 21, "MMN3", {0.4198, 14.2829, 0.6054, 5.4689, 0.9241, -0.0088, -0.9498}},
      {0, 26, "MFE3", {0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044}},
      {0, 58, "MCE2", {0.2953, 17.6846, 0.2923, 6.7329, 0.4313, 5.3827, -0.0194}},
      {0, 79, "MU3", {0.5058, 23.2882, 1.3464, 7.0028, -0.8724, 4.8683, 0.0192}},
      {0, 96, "MPR3", {0.0504, 24.9989, 0.2572, 12.0377, 0.7142, 5.0039, -0.0219}},
      {0, 97, "MO1", {0.115285, 85.1973, 0.556229, 25.2522, 0.332476, 6.36207, -0.00460676}},
      {0, 98, "JCE2", {0.031972, 8.926222, 0.265792, 7.67851, 0.682151, 2.329783, 0.020578}},
      {0, 99, "JCE2", {0.051183, 6.115375, 0.277738, 7.952485, 0.654079, 2.287, 0.016355}},
      {0, 100, "JPR3", {0.023288, 0.582954, 0.349391, 5.601756, 0.615363, 1.932779, 0.011454}},
      {0, 101, "JND2", {0.089354, 2.282004, 0.206157, 1.708607, 0.669916, 2.297662, 0.04839}},
      {0, 102, "JND3", {0.073287, 4.412361, 0.371485, 4.019648, 0.539459, 1.557985, 0.017335}},
      {0, 103, "JGD3", {0.060537, 10.775218, 0.271475, 13.097898, 0.665241, 3.162837, 0.001566}},
      {0, 104, "JTB2", {0.049801, 18.734161, 0.277437, 10.084129, 0.661194, 2.745624, 0.010774}},
      {0, 105, "JTB3", {0.049792, 15.112189, 0.270644, 9.158312, 0.679388, 2.88026, -0.000131}},
      {0, 106, "JDY2", {0.175586, 5.938148, 0.228867, 11.464046, 0.583298, 2.167554, 0.011186}},
      {0, 107, "JDY3", {0.146536, 12.639305, 0.375822, 5.511785, 0.515731, 2.090789, 0.093576}},
      {0, 108, "JHO2", {0.023234, 0.70324, 0.270745, 9.993475, 0.677581, 2.521403, 0.027101}},
      {0, 109, "JHO2", {0.023234, 0.70324, 0.270745, 9.993475, 0.677581, 2.521403, 0.027101}},
      {0, 110, "JHO3", {0.043204, 0.910121, 0.279392, 8.683387, 0.668537, 2.417518, 0.008207}},
      {0, 111, "JER2", {0.037734, 6.081446, 0.256447, 9.598846, 0.679204, 2.139296, 0.025543}},
      {0, 112, "JER3", {0.038871, 5.311772, 0.259781, 8.173226, 0.678414, 2.082836, 0.022169}},
      {0, 113, "JTM2", {0.03767, 4.455198, 0.254184, 9.151058, 0.677308, 2.021746, 0.029718}},
      {0, 114, "JTM3", {0.028279, 2.291633, 0.265583, 7.7767, 0.67572, 2.018924, 0.029883}},
      {0, 115, "JYB3", {0.09238, 2.046342, 0.258408, 7.471918, 0.609716, 1.913869, 0.038824}},
      {0, 116, "JO1", {0.115285, 85.1973, 0.556229, 25.2522, 0.332476, 6.36207, -0.00460676}},
      {0, 117, "MMN5", {0.7405, 5.07409, 0.29237, 11.66547, -1.78834, 0.00593, 1.75568}},
      {2, 1, "SC0", {10.8172, 54.327, 4.7353, 14.847, 0.6071, 4.218, 0.0011}},
      {2, 25, "FE2", {1.649, 16.559, 1.9064, 6.133, 0.5206, 2.137, 0.0035}},
      {2, 36, "NI3", {1.1612, 7.7, 1.0027, 3.263, 0.2719, 1.378, 0.0025}},
      {2, 37, "NI4", {1.1612, 7.7, 1.0027, 3.263, 0.2719, 1.378, 0.0025}},
      {2, 96, "MN5", {-0.11904, 6.59893, -0.23941, 10.73086, 0.35048, 1.49116, 0.00776}},
      {4, 1, "SC0", {1.342, 10.2, 0.3837, 3.079, 0.0468, 0.118, -0.0328}},
      {4, 25, "FE2", {-0.5401, 17.227, 0.2865, 3.742, 0.2658, 1.424, 0.0076}},
      {4, 96, "MN5", {0.19236, 0.32487, 1.67062, 6.65663, -1.82036, 6.19424, -0.04334}},
      {6, 1, "CE2", {-0.1212, 7.994, -0.0639, 4.024, 0.1519, 1.096, 0.0078}},
      {6, 19, "TM3", {-0.0727, 4.073, 0.0243, 0.689, 3.9459, 0.002, -3.9076}},
  };
  for (const given& g : rows) {
    // Any value other than 0, 2 or 4 selects <j6>, so a mistyped table number in the list would be
    // compared with that table.
    const Table& t = g.table == 0   ? st::Magnetic_j0
                     : g.table == 2 ? st::Magnetic_j2
                     : g.table == 4 ? st::Magnetic_j4
                                    : st::Magnetic_j6;
    SCOPED_TRACE(testing::Message() << "<j" << g.table << "> row " << g.n);
    const st::Magnetic_FF_Type& r = row(t, g.n);
    EXPECT_EQ(r.symbol, g.symbol);
    for (std::size_t k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(r.coefficients[k], g.c[k]) << k;
  }
}

TEST_F(MagneticTables, LookUpByCodeAndByLabel) {
  // "Pr3" and "Mn5" land on rows 96 and 117, beyond the coupled range, and yield <j0> alone. "Ce2"
  // and "Am7" are the two ends of the range that also has <j6>.
  const struct {
    const char* code;
    const char* label;
    int j0, j2, j4, j6;
  } cases[] = {
      {"MPOL", "Fe3_a", 26, 26, 26, 0},   {"MPOL", "fe3", 26, 26, 26, 0},
      {"MPOL", "V3", 11, 11, 11, 0},      {"MPOL", "V3x", 11, 11, 11, 0},
      {"MPOL", "Ce2", 58, 58, 58, 1},     {"MPOL", "Am7", 95, 95, 95, 38},
      {"MPOL", "Pr3", 96, 0, 0, 0},       {"MPOL", "Mn5", 117, 0, 0, 0},
      {"MPOL", "O1_ox", 97, 0, 0, 0},     {"MFE3", "anything", 26, 0, 0, 0},
      {"JDY3", "Dy3", 107, 0, 0, 0},      {"JCE2", "Ce", 98, 0, 0, 0},
      {"JHO2", "Ho", 108, 0, 0, 0},       {"MV3 ", "V", 11, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.label);
    const std::optional<hit> h = look_up(c.code, c.label);
    // Fatal, because the lines below dereference the optional, which is not allowed when it is
    // empty.
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->j0, c.j0);
    EXPECT_EQ(h->j2, c.j2);
    EXPECT_EQ(h->j4, c.j4);
    EXPECT_EQ(h->j6, c.j6);
  }
  // Not found: an unknown code, a key in the wrong case, a built key of no ion.
  EXPECT_FALSE(look_up("MXX9", "Fe3").has_value());
  EXPECT_FALSE(look_up("mfe3", "Fe3").has_value());
  EXPECT_FALSE(look_up("MPOL", "Xy7").has_value());
  // Covers the trimming of the trailing blank and the choice of the first of two equal keys in one
  // call.
  EXPECT_EQ(find_j0("JCE2 "), 98);
}

TEST_F(MagneticTables, Evaluation) {
  const st::Magnetic_FF_Type& sc0 = row(st::Magnetic_j0, 1);
  // The sum 0.2512 + 0.329 + 0.4235 - 0.0043 is 0.9994, not exactly 1, which is why the checks
  // against 1 need a wider tolerance than this one.
  EXPECT_NEAR(bracket(sc0, 0.0), 0.9994, 1e-12);
  // MCR2 has a negative first exponent: its first term grows with x.
  const st::Magnetic_FF_Type& cr2 = row(st::Magnetic_j0, 15);
  const double x = 0.25;
  // The formula negates the stored exponent, so -0.0055 becomes a growth of exp(0.001375) at x =
  // 0.25, and the term rises from 1.2024 to about 1.2041.
  EXPECT_NEAR(cr2.coefficients[0] * std::exp(-cr2.coefficients[1] * x),
              1.2024 * std::exp(0.0055 * x), 1e-12);
  EXPECT_GT(cr2.coefficients[0] * std::exp(-cr2.coefficients[1] * x), cr2.coefficients[0]);
  // Fe3+ <j0> falls from 1 towards 0 over the usual range of sin(theta)/lambda.
  const st::Magnetic_FF_Type& fe3 = row(st::Magnetic_j0, 26);
  double previous = bracket(fe3, 0.0);
  EXPECT_NEAR(previous, 1.0, 0.003);
  // The step 0.05 is not exact in binary, so whether the last pass is near 0.95 or 1.0 depends on
  // rounding. The bound after the loop is meant for either.
  for (double s = 0.05; s <= 1.0; s += 0.05) {
    // bracket() takes the square of s, not s itself.
    const double value = bracket(fe3, s * s);
    EXPECT_LT(value, previous) << s;
    previous = value;
  }
  EXPECT_LT(previous, 0.1);
}

// Checks that catch transcription faults across all rows: <j0> of the published fits (rows 1
// to 96) is 1 at s = 0; <j6>, which vanishes as s^6, has a bracket near 0 at s = 0; only the
// three exponents known to be negative are negative.
TEST_F(MagneticTables, CoefficientsAreSelfConsistent) {
  // The bound does not hold for all later rows: the amplitudes and constant of JDY3, row 107, add
  // up to about 1.132.
  for (int n = 1; n <= 96; ++n) {
    const st::Magnetic_FF_Type& r = row(st::Magnetic_j0, n);
    EXPECT_NEAR(bracket(r, 0.0), 1.0, 0.003) << r.symbol << " row " << n;
  }
  for (int m = 1; m <= 38; ++m) {
    const st::Magnetic_FF_Type& r = row(st::Magnetic_j6, m);
    // The terms nearly cancel. For TM3 the sum is -0.0727 + 0.0243 + 3.9459 - 3.9076 = -0.0101, so
    // a lost sign on a large term would go far beyond 0.08.
    EXPECT_NEAR(bracket(r, 0.0), 0.0, 0.08) << r.symbol << " row " << m;
  }
  // The count complements the test by name inside the loop: the name check finds a minus sign that
  // should not be there, the count finds one that has been lost.
  int negative = 0;
  for (const Table* t : {&st::Magnetic_j0, &st::Magnetic_j2, &st::Magnetic_j4, &st::Magnetic_j6})
    for (const st::Magnetic_FF_Type& r : **t)
      for (std::size_t k = 1; k < 7; k += 2)
        if (r.coefficients[k] < 0.0) {
          ++negative;
          // The symbols include the leading M, so they match only <j0> rows; a negative exponent
          // in the MN2 row of <j2> would still be reported.
          const bool known = (r.symbol == "MCR2" && k == 1) ||
                             ((r.symbol == "MMN2" || r.symbol == "MMN3") && k == 5);
          EXPECT_TRUE(known) << r.symbol << " exponent " << k;
        }
  EXPECT_EQ(negative, 3);
  // The <j4> rows whose sign of A was restored.
  for (const char* ion : {"CO2", "RU1", "NP3", "NP6", "AM3"}) {
    // The row is found through the <j0> key and then used for <j4>, which relies on the shared
    // numbering of rows 1 to 95. CO2, for example, is row 30 in both.
    const int n = find_j0(std::string("M") + ion);
    // Must be fatal, since a result of 0 would make row() ask for an index below the first.
    ASSERT_GT(n, 0) << ion;
    EXPECT_LT(row(st::Magnetic_j4, n).coefficients[0], 0.0) << ion;
  }
}

}  // namespace
