// X-ray form-factor table: contents, the lookup rule its users apply, form factors, life cycle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "text/ksx_string_utilities.h"

namespace {

using namespace KSX_Scattering_Tables;

const char* const kKeys[] = {
    "h", "h-1", "he", "li", "li+1", "be", "be+2", "b", "c", "cv", "n", "o", "o-1", "f", "f-1",
    "ne", "na", "na+1", "mg", "mg+2", "al", "al+3", "si", "siv", "si+4", "p", "s", "cl", "cl-1",
    "ar", "k", "k+1", "ca", "ca+2", "sc", "sc+3", "ti", "ti+2", "ti+3", "ti+4", "v", "v+2", "v+3",
    "v+5", "cr", "cr+2", "cr+3", "mn", "mn+2", "mn+3", "mn+4", "fe", "fe+2", "fe+3", "co", "co+2",
    "co+3", "ni", "ni+2", "ni+3", "cu", "cu+1", "cu+2", "zn", "zn+2", "ga", "ga+3", "ge", "ge+4",
    "as", "se", "br", "br-1", "kr", "rb", "rb+1", "sr", "sr+2", "y", "y+3", "zr", "zr+4", "nb",
    "nb+3", "nb+5", "mo", "mo+3", "mo+5", "mo+6", "tc", "ru", "ru+3", "ru+4", "rh", "rh+3",
    "rh+4", "pd", "pd+2", "pd+4", "ag", "ag+1", "ag+2", "cd", "cd+2", "in", "in+3", "sn", "sn+2",
    "sn+4", "sb", "sb+3", "sb+5", "te", "i", "i-1", "xe", "cs", "cs+1", "ba", "ba+2", "la",
    "la+3", "ce", "ce+3", "ce+4", "pr", "pr+3", "pr+4", "nd", "nd+3", "pm", "pm+3", "sm", "sm+3",
    "eu", "eu+2", "eu+3", "gd", "gd+3", "tb", "tb+3", "dy", "dy+3", "ho", "ho+3", "er", "er+3",
    "tm", "tm+3", "yb", "yb+2", "yb+3", "lu", "lu+3", "hf", "hf+4", "ta", "ta+5", "w", "w+6",
    "re", "os", "os+4", "ir", "ir+3", "ir+4", "pt", "pt+2", "pt+4", "au", "au+1", "au+3", "hg",
    "hg+1", "hg+2", "tl", "tl+1", "tl+3", "pb", "pb+2", "pb+4", "bi", "bi+3", "bi+5", "po", "at",
    "rn", "fr", "ra", "ra+2", "ac", "ac+3", "th", "th+4", "pa", "u", "u+3", "u+4", "u+6", "np",
    "np+3", "np+4", "np+6", "pu", "pu+3", "pu+4", "pu+6", "am", "cm", "bk", "cf", "o-2", "ze",
    "d",
};

// Takes the table's 1-based index, so 1 to 214 are valid and nothing checks the range. It builds
// the table when none is allocated, which lets each test run alone or after another test has freed
// it.
const Xray_FF_Type& record(int i) {
  if (!Xray_Form_Table) Init_Xray_Form_Table();
  return (*Xray_Form_Table)[i - 1];
}

// The users' lookup: the symbol as 4 characters, lower-cased, compared with every key in table
// order; the index of the first equal record, 0 when none.
int find_species(const std::string& symbol) {
  // Cutting to four characters and padding with blanks makes "fe" and "fe  " the same key. The cut
  // also means that characters after the fourth are ignored. An empty symbol becomes four blanks,
  // equals no key and gives 0.
  std::string key = symbol.substr(0, 4);
  key.resize(4, ' ');
  key = KSX_String_Utilities::l_case(key);
  for (int i = 1; i <= 214; ++i) {
    // The key is copied because the record is constant and its species is stored without padding.
    std::string stored = record(i).species;
    stored.resize(4, ' ');
    if (stored == key) return i;
  }
  return 0;
}

// Sum of four Gaussians and a constant, c + sum of a exp(-b s^2), with s = sin(theta)/lambda. At s
// = 0 the exponentials are 1, so f0 is just c plus the four a: for "o-2" 1.594 + 4.758 + 3.637 =
// 9.989.
double f0(const Xray_FF_Type& r, double s) {
  double f = r.c;
  for (int k = 0; k < 4; ++k) f += r.a[k] * std::exp(-r.b[k] * s * s);
  return f;
}

// Charge of a key: the signed digit after the sign, 0 for atoms and valence-state rows.
int charge_of(const std::string& key) {
  // One digit is read, and it must follow the sign: "fe+3" gives 3, "cl-1" gives -1.
  const std::size_t p = key.find_first_of("+-");
  if (p == std::string::npos) return 0;
  const int q = key[p + 1] - '0';
  return key[p] == '+' ? q : -q;
}

TEST(XrayFormTable, HoldsTheKeysInTableOrder) {
  // Freeing first makes the next call build the table afresh, whatever an earlier test left
  // allocated.
  Free_Xray_Form_Table();
  Init_Xray_Form_Table();
  ASSERT_TRUE(Xray_Form_Table.has_value());
  // The size checks are fatal because the loop indexes both the table and kKeys up to 214.
  ASSERT_EQ(Xray_Form_Table->size(), 214u);
  ASSERT_EQ(std::size(kKeys), 214u);
  std::set<std::string> seen;
  for (int i = 1; i <= 214; ++i) {
    const std::string& key = record(i).species;
    EXPECT_EQ(key, kKeys[i - 1]) << i;
    // insert reports false for a repeated key. The lookup stops at the first equal record, so a
    // duplicate would make the later row unreachable.
    EXPECT_TRUE(seen.insert(key).second) << key;
    // The lookup compares four characters, so a longer key would be cut and could be taken for
    // another.
    EXPECT_LE(key.size(), 4u);
    // Only the searched symbol is lower-cased in the lookup. A stored key with a capital would
    // never match.
    EXPECT_EQ(KSX_String_Utilities::l_case(key), key);
  }
}

// One expected record; index counts from 1, as in record().
struct TellingRow {
  int index;
  const char* species;
  int z;
  std::array<double, 4> a, b;
  double c;
};

TEST(XrayFormTable, TellingRowsHoldEveryField) {
  const TellingRow rows[] = {
      {1, "h", 1, {0.493002, 0.322912, 0.140191, 0.04081}, {10.5109, 26.1257, 3.14236, 57.7997},
       0.003038},
      {7, "be+2", 4, {6.2603, 0.8849, 0.7993, 0.1647}, {0.0027, 0.8313, 2.2758, 5.1146}, -6.1092},
      {13, "o-1", 8, {4.1916, 1.63969, 1.52673, -20.307}, {12.8573, 4.17236, 47.0179, -0.01404},
       21.9412},
      {52, "fe", 26, {11.7695, 7.3573, 3.5222, 2.3045}, {4.7611, 0.3072, 15.3535, 76.8805}, 1.0369},
      {54, "fe+3", 26, {11.1764, 7.3863, 3.3948, 0.0724}, {4.6147, 0.3005, 11.6729, 38.5566},
       0.9707},
      {89, "mo+6", 42, {17.8871, 11.175, 6.57891, 0}, {1.03649, 8.48061, 0.058881, 0}, 0.344941},
      {211, "cf", 98, {36.9185, 25.1995, 18.3317, 4.24391}, {0.437533, 3.00775, 12.4044, 83.7881},
       13.2674},
      {212, "o-2", 8, {4.758, 3.637, 0, 0}, {7.831, 30.05, 0, 0}, 1.594},
      {213, "ze", 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {214, "d", 1, {0.493002, 0.322912, 0.140191, 0.04081}, {10.5109, 26.1257, 3.14236, 57.7997},
       0.003038},
  };
  // The rows cover both ends of the table, a negative c, a negative a and b, and zero terms. In
  // "be+2" the negative constant balances the Gaussians: 8.1092 - 6.1092 = 2, the electrons of Be
  // with charge +2.
  for (const TellingRow& t : rows) {
    const Xray_FF_Type& r = record(t.index);
    SCOPED_TRACE(t.species);
    EXPECT_EQ(r.species, t.species);
    EXPECT_EQ(r.atomic_number, t.z);
    for (int k = 0; k < 4; ++k) {
      EXPECT_DOUBLE_EQ(r.a[k], t.a[k]) << "a" << k + 1;
      EXPECT_DOUBLE_EQ(r.b[k], t.b[k]) << "b" << k + 1;
    }
    EXPECT_DOUBLE_EQ(r.c, t.c);
  }
}

// At s = 0 every species but "ze" scatters its number of electrons, Z minus the charge; the
// element of every key is the element of its atomic number in the chemical-element table.
TEST(XrayFormTable, RowsAreConsistent) {
  Init_Chem_Table();
  for (int i = 1; i <= 214; ++i) {
    const Xray_FF_Type& r = record(i);
    SCOPED_TRACE(r.species);
    // For "fe+3" this is 26 - 3 = 23, for "o-1" 8 + 1 = 9. "ze" needs its own case because its
    // atomic number is 1 while all its coefficients are zero.
    const double electrons = r.species == "ze" ? 0.0 : r.atomic_number - charge_of(r.species);
    EXPECT_NEAR(f0(r, 0.0), electrons, 0.06);
    // "ze" and "d" carry atomic number 1 but are not spelled "h", so the symbol comparison below
    // does not apply to them.
    if (i > 212) continue;
    // For a key without a sign the search gives npos, and substr then takes the whole key.
    std::string element = r.species.substr(0, r.species.find_first_of("+-"));
    // The final "v" of these two keys is not part of the element symbol: "siv" becomes "si". The
    // key "v" itself is left alone.
    if (r.species == "cv" || r.species == "siv") element.pop_back();
    ASSERT_GE(r.atomic_number, 1);
    ASSERT_LE(r.atomic_number, 98);
    EXPECT_EQ(KSX_String_Utilities::u_case(element), (*Chem_Table)[r.atomic_number - 1].symbol);
  }
  Free_Chem_Table();
}

TEST(XrayFormTable, NegativeAndThreeTermRows) {
  std::vector<std::string> negative, three_terms;
  for (int i = 1; i <= 214; ++i) {
    const Xray_FF_Type& r = record(i);
    bool neg = false;
    // Only a and b count here. A negative constant alone does not, which is why "be+2" is absent
    // from the expected list.
    for (int k = 0; k < 4; ++k) neg = neg || r.a[k] < 0 || r.b[k] < 0;
    if (neg) negative.push_back(r.species);
    // The limit of 211 keeps out "o-2" and "ze", whose fourth terms are zero too.
    if (i <= 211 && r.a[3] == 0 && r.b[3] == 0) three_terms.push_back(r.species);
  }
  // The names are gathered in table order, so a moved row fails as well as a changed sign.
  EXPECT_EQ(negative, (std::vector<std::string>{"o-1", "k+1", "ca+2", "sc+3", "ti+3", "ti+4",
                                                "v+5", "sr+2", "y+3", "zr+4", "rh+3", "rh+4",
                                                "pd+4", "sn+4"}));
  EXPECT_EQ(three_terms,
            (std::vector<std::string>{"mo+6", "pd+2", "ag+2", "cd+2", "in+3", "sb+5"}));
}

TEST(XrayFormTable, LookupBySpeciesSymbol) {
  struct Case {
    std::string symbol;
    int index;
  };
  // Index 0 means not found. "fe3+" has the digit before the sign, "fe+" is padded to a key that
  // no row has, and the leading blank of " fe" is kept. "Cf" must reach row 211 and not stop at
  // "c".
  const Case cases[] = {
      {"FE+3", 54}, {"Fe", 52}, {"fe", 52}, {"fe  ", 52}, {"Fe+2", 53}, {"H", 1},
      {"O-2", 212}, {"ZE", 213}, {"D", 214}, {"CV", 10}, {"Cf", 211},
      {"fe3+", 0},  {"fe+", 0}, {"f", 14},  {" fe", 0}, {"Xx", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(find_species(c.symbol), c.index) << c.symbol;
}

TEST(XrayFormTable, FormFactors) {
  const Xray_FF_Type& ze = record(find_species("ze"));
  const Xray_FF_Type& h = record(find_species("h"));
  const Xray_FF_Type& d = record(find_species("d"));
  for (double s : {0.0, 0.1, 0.5, 1.0, 2.0}) {
    // Exact equality holds: every term of "ze" is zero, and "d" has the coefficients of "h", so
    // the same arithmetic runs on the same numbers.
    EXPECT_EQ(f0(ze, s), 0.0) << s;
    EXPECT_EQ(f0(d, s), f0(h, s)) << s;
  }
  EXPECT_NEAR(f0(record(find_species("o-2")), 0.0), 9.989, 1e-9);

  // The negative width of "o-1" is used as stored: the magnitude of its fourth term grows.
  const Xray_FF_Type& o1 = record(find_species("o-1"));
  double previous = 0.0;
  // With b = -0.01404 the exponent is positive: the magnitude is 20.307 at s = 0 and about 6
  // percent larger at s = 2, where the factor is exp(0.05616).
  for (double s : {0.0, 0.5, 1.0, 2.0}) {
    const double term = std::abs(o1.a[3] * std::exp(-o1.b[3] * s * s));
    EXPECT_GT(term, previous) << s;
    previous = term;
  }
  // Form factors fall off with s for an ordinary atom.
  const Xray_FF_Type& fe = record(find_species("fe"));
  EXPECT_GT(f0(fe, 0.0), f0(fe, 0.3));
  EXPECT_GT(f0(fe, 0.3), f0(fe, 1.0));
}

TEST(XrayFormTable, LifeCycle) {
  Free_Xray_Form_Table();
  Free_Xray_Form_Table();  // not allocated: nothing happens
  EXPECT_FALSE(Xray_Form_Table.has_value());

  // The records are constant: a second build, or a release and a build, keeps them in place
  // with the same values.
  static_assert(std::is_const_v<std::remove_reference_t<decltype((*Xray_Form_Table)[0])>>);
  Init_Xray_Form_Table();
  // A copy of the values, so that they can still be compared after the table has been released.
  const std::vector<Xray_FF_Type> first = *Xray_Form_Table;
  // This pointer is only compared, never read through. Equal addresses show that a build reuses
  // the same storage.
  const Xray_FF_Type* storage = Xray_Form_Table->data();
  Init_Xray_Form_Table();
  EXPECT_EQ(Xray_Form_Table->data(), storage);

  Free_Xray_Form_Table();
  EXPECT_FALSE(Xray_Form_Table.has_value());
  Init_Xray_Form_Table();
  ASSERT_EQ(Xray_Form_Table->size(), 214u);
  EXPECT_EQ(Xray_Form_Table->data(), storage);
  for (int i = 0; i < 214; ++i) {
    const Xray_FF_Type& r = (*Xray_Form_Table)[i];
    EXPECT_EQ(r.species, first[i].species);
    EXPECT_EQ(r.atomic_number, first[i].atomic_number);
    EXPECT_EQ(r.a, first[i].a);
    EXPECT_EQ(r.b, first[i].b);
    EXPECT_EQ(r.c, first[i].c);
  }
}

}  // namespace
