// Chemical-element table: contents, special records, lookups by symbol and label, life cycle.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "reflections/ksx_scattering_tables.h"

namespace {

using namespace KSX_Scattering_Tables;

// Takes the 1-based place in the table, so record(26) reads index 25, iron. It builds the table
// when absent, which lets a test run after one that released it. The index is not checked here;
// callers must stay within 1 to 108.
const Chem_Element_Type& record(int i) {
  if (!Chem_Table) Init_Chem_Table();
  return (*Chem_Table)[i - 1];
}

// Expected symbols in table order. The list is split at blanks, so the blank that ends a literal
// matters: without it "SE" and "BR" would join into one word and shift what follows. Up to place
// 105 the place is also the atomic number; BS, ZE and D follow at 106 to 108.
const char* const kSymbols =
    "H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE "
    "BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB "
    "DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM "
    "BK CF ES FM MD NO LR KU HA BS ZE D";

TEST(ChemTable, HoldsTheRecordsInTableOrder) {
  // Releasing first makes the build below start from an absent table, whatever ran earlier in the
  // same process.
  Free_Chem_Table();
  Init_Chem_Table();
  ASSERT_TRUE(Chem_Table.has_value());
  // This must be fatal, because the loop below indexes up to record 108 without a check of its
  // own.
  ASSERT_EQ(Chem_Table->size(), 108u);

  std::istringstream in(kSymbols);
  std::string sym;
  std::set<std::string> seen;
  for (int i = 1; i <= 108; ++i) {
    // Stops the test if the list runs out, so that a stale word is not compared with the remaining
    // records.
    ASSERT_TRUE(in >> sym);
    const Chem_Element_Type& e = record(i);
    EXPECT_EQ(e.symbol, sym) << i;
    // insert() reports false in second for a symbol already in the set, so a duplicate fails here.
    // Symbols are the search key of the lookups and must be distinct.
    EXPECT_TRUE(seen.insert(e.symbol).second) << e.symbol;
    // Records 106 to 108 are variants that reuse the atomic numbers 5, 1 and 1, so place and
    // atomic number agree only up to 105.
    if (i <= 105) {
      EXPECT_EQ(e.atomic_number, i) << sym;
    }
    // The longest names, Praseodymium and Protactinium, have exactly 12 letters.
    EXPECT_LE(e.name.size(), 12u) << sym;
    // The letter rule ends at 103: records 104 and 105 have empty names, and "Boron-11" and
    // "Zero-scatter" contain characters the rule would reject.
    if (i <= 103) {
      // Capital initial, the rest small letters.
      ASSERT_FALSE(e.name.empty()) << sym;
      EXPECT_TRUE(e.name[0] >= 'A' && e.name[0] <= 'Z') << e.name;
      for (std::size_t k = 1; k < e.name.size(); ++k)
        EXPECT_TRUE(e.name[k] >= 'a' && e.name[k] <= 'z') << e.name;
    }
  }
  EXPECT_EQ(record(13).name, "Aluminum");
  EXPECT_EQ(record(55).name, "Cesium");
  EXPECT_EQ(record(16).name, "Sulfur");
  EXPECT_EQ(record(59).name, "Praseodymium");
  EXPECT_EQ(record(91).name, "Protactinium");
  EXPECT_EQ(record(104).name, "");
  EXPECT_EQ(record(105).name, "");
  EXPECT_EQ(record(106).name, "Boron-11");
  EXPECT_EQ(record(107).name, "Zero-scatter");
  EXPECT_EQ(record(108).name, "Deuterium");
}

// Expected content of one record, with index as a 1-based place. The rows are filled by position,
// so the order of the members must match the initialisers. states[j] and radii[j] belong together:
// for oxygen, state -2 has radius 1.4 and state 6 has 0.09.
struct TellingRow {
  int index;
  const char* symbol;
  const char* name;
  int z;
  double weight, covalent, second, volume;
  std::array<int, 5> states;
  std::array<double, 5> radii;
  double fermi, incoherent, absorption;
};

TEST(ChemTable, TellingRowsHoldEveryField) {
  // KU has an oxidation state but no radius, and HA has neither, so these rows also cover places
  // left at zero.
  const TellingRow rows[] = {
      {1, "H", "Hydrogen", 1, 1.00797, 0.32, 1.33, 14.1, {-1, 1, 0, 0, 0}, {2.08, 0, 0, 0, 0},
       -0.3739, 80.26, 0.3326},
      {8, "O", "Oxygen", 8, 15.9994, 0.73, 1.5, 14.0, {-2, 6, 0, 0, 0}, {1.4, 0.09, 0, 0, 0},
       0.5803, 0, 0.00019},
      {26, "FE", "Iron", 26, 55.847, 1.17, 2.44, 7.1, {2, 3, 0, 0, 0}, {0.76, 0.64, 0, 0, 0},
       0.945, 0.4, 2.56},
      {104, "KU", "", 104, 261, 0, 0, 0, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
      {105, "HA", "", 105, 262, 0, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
  };
  for (const TellingRow& t : rows) {
    const Chem_Element_Type& e = record(t.index);
    // Adds the symbol to the failure messages below, most of which would not otherwise show the
    // row they came from.
    SCOPED_TRACE(t.symbol);
    EXPECT_EQ(e.symbol, t.symbol);
    EXPECT_EQ(e.name, t.name);
    EXPECT_EQ(e.atomic_number, t.z);
    EXPECT_DOUBLE_EQ(e.atomic_weight, t.weight);
    EXPECT_DOUBLE_EQ(e.covalent_radius, t.covalent);
    EXPECT_DOUBLE_EQ(e.second_radius, t.second);
    EXPECT_DOUBLE_EQ(e.atomic_volume, t.volume);
    EXPECT_EQ(e.oxidation_states, t.states);
    // Radii are compared one by one to allow for rounding in the last places and to print the
    // failing place. The integer states above can be compared as a whole array.
    for (int j = 0; j < 5; ++j) EXPECT_DOUBLE_EQ(e.ionic_radii[j], t.radii[j]) << j;
    EXPECT_DOUBLE_EQ(e.fermi_length, t.fermi);
    EXPECT_DOUBLE_EQ(e.incoherent_cross_section, t.incoherent);
    EXPECT_DOUBLE_EQ(e.absorption_cross_section, t.absorption);
  }
}

TEST(ChemTable, SpecialRecords) {
  const Chem_Element_Type& b = record(5);
  const Chem_Element_Type& bs = record(106);
  EXPECT_EQ(bs.atomic_number, 5);
  // The scattering length is the number that sets BS apart from B, whose value is 0.53; the fields
  // compared below must equal those of boron.
  EXPECT_DOUBLE_EQ(bs.fermi_length, 0.665);
  EXPECT_DOUBLE_EQ(bs.atomic_weight, b.atomic_weight);
  EXPECT_DOUBLE_EQ(bs.covalent_radius, b.covalent_radius);
  EXPECT_DOUBLE_EQ(bs.second_radius, b.second_radius);
  EXPECT_DOUBLE_EQ(bs.atomic_volume, b.atomic_volume);
  EXPECT_EQ(bs.oxidation_states, b.oxidation_states);
  EXPECT_EQ(bs.ionic_radii, b.ionic_radii);
  EXPECT_DOUBLE_EQ(bs.incoherent_cross_section, b.incoherent_cross_section);
  EXPECT_DOUBLE_EQ(bs.absorption_cross_section, b.absorption_cross_section);

  // ZE has the atomic number of hydrogen but the radii and volume of boron. The literals are
  // checked against both ze and b, so 0.82 cannot be confused with hydrogen's 0.32.
  const Chem_Element_Type& ze = record(107);
  EXPECT_EQ(ze.atomic_number, 1);
  EXPECT_EQ(ze.atomic_weight, 0.0);
  EXPECT_EQ(ze.oxidation_states, (std::array<int, 5>{}));
  EXPECT_EQ(ze.fermi_length, 0.0);
  EXPECT_EQ(ze.incoherent_cross_section, 0.0);
  EXPECT_EQ(ze.absorption_cross_section, 0.0);
  EXPECT_DOUBLE_EQ(ze.covalent_radius, 0.82);
  EXPECT_DOUBLE_EQ(ze.second_radius, 1.93);
  EXPECT_DOUBLE_EQ(ze.atomic_volume, 4.6);
  EXPECT_DOUBLE_EQ(b.covalent_radius, 0.82);
  EXPECT_DOUBLE_EQ(b.second_radius, 1.93);
  EXPECT_DOUBLE_EQ(b.atomic_volume, 4.6);

  const Chem_Element_Type& h = record(1);
  const Chem_Element_Type& d = record(108);
  EXPECT_EQ(d.atomic_number, 1);
  // Hydrogen has -0.3739 here, so a D record copied from H without its own scattering length would
  // fail even on the sign.
  EXPECT_DOUBLE_EQ(d.fermi_length, 0.6671);
  EXPECT_DOUBLE_EQ(d.covalent_radius, h.covalent_radius);
  EXPECT_DOUBLE_EQ(d.second_radius, h.second_radius);
  EXPECT_DOUBLE_EQ(d.atomic_volume, h.atomic_volume);
  EXPECT_EQ(d.oxidation_states, h.oxidation_states);
  EXPECT_EQ(d.ionic_radii, h.ionic_radii);
}

// Values the table does not know are 0; the last records hold only symbol, name, Z and weight.
TEST(ChemTable, UnknownValuesAreZero) {
  // These places are atomic numbers too. The list has gaps: 88 and 90 to 96 are left out and
  // nothing is claimed about them here.
  for (int i : {84, 85, 86, 87, 89, 97, 98, 99, 100, 101, 102, 103, 104, 105}) {
    const Chem_Element_Type& e = record(i);
    EXPECT_EQ(e.fermi_length, 0.0) << e.symbol;
    EXPECT_EQ(e.incoherent_cross_section, 0.0) << e.symbol;
    EXPECT_EQ(e.absorption_cross_section, 0.0) << e.symbol;
  }
  // A zero radius in an existing record differs from a symbol that is not found:
  // Lookup_Covalent_Radius gives 0.0 for "RN" but 1.4 for "Xx".
  for (int i : {70, 85, 86}) EXPECT_EQ(record(i).covalent_radius, 0.0) << record(i).symbol;
  for (int i = 99; i <= 105; ++i) {
    const Chem_Element_Type& e = record(i);
    EXPECT_GT(e.atomic_weight, 250.0) << e.symbol;
    EXPECT_EQ(e.covalent_radius, 0.0) << e.symbol;
    EXPECT_EQ(e.second_radius, 0.0) << e.symbol;
    EXPECT_EQ(e.atomic_volume, 0.0) << e.symbol;
    // Record 104 is the exception in this range: it holds state 4 in its first place, while its
    // radii are still all zero.
    EXPECT_EQ(e.oxidation_states, (std::array<int, 5>{i == 104 ? 4 : 0, 0, 0, 0, 0})) << e.symbol;
    EXPECT_EQ(e.ionic_radii, (std::array<double, 5>{})) << e.symbol;
  }
}

// Transcription checks over all elements: weights grow with Z except at the known inversions,
// a place without an oxidation state holds no radius, and the states are distinct.
TEST(ChemTable, RecordsAreConsistent) {
  // Collects the pairs where the weight drops and compares the whole list afterwards, so a missing
  // inversion fails as well as an unexpected one.
  std::vector<std::pair<int, int>> decreases;
  // Starts at 2 because each step looks back one record, and ends at 105 because the later records
  // are not in order of atomic number.
  for (int z = 2; z <= 105; ++z) {
    if (record(z).atomic_weight < record(z - 1).atomic_weight) decreases.emplace_back(z - 1, z);
    // A coarse bound that catches a slipped digit or decimal point. For iron it is 51.74 to 68.9
    // around 55.847. Hydrogen, with a ratio near 1, would fail the lower bound and is outside the
    // loop.
    EXPECT_GE(record(z).atomic_weight, 1.99 * z) << z;
    EXPECT_LE(record(z).atomic_weight, 2.65 * z) << z;
  }
  const std::vector<std::pair<int, int>> known = {{18, 19}, {27, 28}, {52, 53},
                                                  {90, 91}, {92, 93}, {94, 95}};
  EXPECT_EQ(decreases, known);

  for (int i = 1; i <= 108; ++i) {
    const Chem_Element_Type& e = record(i);
    std::set<int> states;
    for (int j = 0; j < 5; ++j) {
      // State 0 marks an empty place. The reverse is not required: a real state may have radius 0,
      // as state 4 of KU does.
      if (e.oxidation_states[j] == 0) {
        EXPECT_EQ(e.ionic_radii[j], 0.0) << e.symbol << " place " << j + 1;
      } else {
        // A repeated state would give a lookup by state two candidate radii.
        EXPECT_TRUE(states.insert(e.oxidation_states[j]).second) << e.symbol;
      }
      EXPECT_GE(e.ionic_radii[j], 0.0) << e.symbol;
      EXPECT_LT(e.ionic_radii[j], 2.5) << e.symbol;
    }
    EXPECT_GE(e.covalent_radius, 0.0) << e.symbol;
    EXPECT_LT(e.covalent_radius, 3.0) << e.symbol;
    // Zero means unknown, so the order of the two radii is tested only where both are present.
    if (e.covalent_radius > 0.0 && e.second_radius > 0.0) {
      EXPECT_GT(e.second_radius, e.covalent_radius) << e.symbol;
    }
    EXPECT_GE(e.incoherent_cross_section, 0.0) << e.symbol;
    EXPECT_GE(e.absorption_cross_section, 0.0) << e.symbol;
  }
}

// The cases fix two matching rules. Weight and volume compare the second character as it stands
// apart from case, so "O1" finds nothing. The other four treat a digit, sign or point there as a
// blank, so "O1" finds oxygen. Characters after the second are ignored, as in "FE+3", and a
// leading blank is not skipped.
TEST(ChemLookup, ByElementSymbol) {
  enum Kind { Weight, Volume, Covalent, Fermi, Incoherent, Absorption };
  struct Case {
    Kind kind;
    std::string symbol;
    double expected;
  };
  const Case cases[] = {
      {Weight, "fe", 55.847},     {Weight, "Fe", 55.847},       {Weight, "FE", 55.847},
      {Weight, "FE+3", 55.847},   {Weight, "O1", 0.0},          {Weight, "O ", 15.9994},
      {Weight, "O", 15.9994},     {Weight, "Xx", 0.0},          {Volume, "Fe", 7.1},
      {Volume, "o-", 0.0},        {Volume, "h ", 14.1},         {Covalent, "O1", 0.73},
      {Covalent, "o-", 0.73},     {Covalent, "O ", 0.73},       {Covalent, "Xx", 1.4},
      {Covalent, " O", 1.4},      {Covalent, "", 1.4},          {Covalent, "RN", 0.0},
      {Covalent, "Fe2+", 1.17},   {Fermi, "D ", 0.6671},        {Fermi, "H ", -0.3739},
      {Fermi, "BS", 0.665},       {Fermi, "ZE", 0.0},           {Fermi, "B ", 0.53},
      {Fermi, "b3", 0.53},        {Fermi, "Qq", 0.0},           {Incoherent, "H1", 80.26},
      {Incoherent, "Xx", 0.0},    {Absorption, "fe", 2.56},     {Absorption, "o.", 0.00019},
      {Absorption, "Xx", 0.0},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a lookup that leaves its output untouched is caught even where the
    // expected answer is 0.0.
    double v = -99.0;
    switch (c.kind) {
      case Weight: Lookup_Chem_Weight(c.symbol, v); break;
      case Volume: Lookup_Chem_Volume(c.symbol, v); break;
      case Covalent: Lookup_Covalent_Radius(c.symbol, v); break;
      case Fermi: Lookup_Fermi_Length(c.symbol, v); break;
      case Incoherent: Lookup_Incoherent_Cross_Section(c.symbol, v); break;
      case Absorption: Lookup_Absorption_Cross_Section(c.symbol, v); break;
    }
    EXPECT_DOUBLE_EQ(v, c.expected) << "kind " << c.kind << " symbol '" << c.symbol << "'";
  }
}

TEST(ChemLookup, IonicRadius) {
  struct Case {
    std::string symbol;
    int state;
    double expected;
  };
  // FE holds states 2 and 3, so 4 gives 0. State 0 also gives 0, the value stored in the empty
  // places. KU has state 4 but no radius, which yields the same answer as an unknown symbol.
  const Case cases[] = {
      {"O ", -2, 1.4}, {"O2", 6, 0.09}, {"FE", 3, 0.64}, {"fe", 2, 0.76}, {"FE", 4, 0.0},
      {"FE", 0, 0.0},  {"Xx", 2, 0.0},  {"KU", 4, 0.0},  {"h-", -1, 2.08},
  };
  for (const Case& c : cases) {
    double r = -99.0;
    Lookup_Ionic_Radius(c.symbol, c.state, r);
    EXPECT_DOUBLE_EQ(r, c.expected) << c.symbol << " " << c.state;
  }
}

TEST(ChemLookup, LookupsBuildAnAbsentTable) {
  Free_Chem_Table();
  double w = 0.0;
  Lookup_Chem_Weight("FE", w);
  EXPECT_TRUE(Chem_Table.has_value());
  EXPECT_DOUBLE_EQ(w, 55.847);

  // Released again so that the ionic lookup has to build the table itself and does not profit from
  // the weight lookup.
  Free_Chem_Table();
  EXPECT_FALSE(Chem_Table.has_value());
  double r = 0.0;
  Lookup_Ionic_Radius("O ", -2, r);
  EXPECT_TRUE(Chem_Table.has_value());
  EXPECT_DOUBLE_EQ(r, 1.4);
}

TEST(ChemLookup, SymbolFromLabel) {
  // No record has this atomic number, so finding it afterwards shows that a failed search did not
  // write to z.
  constexpr int kUnchanged = -7;
  struct Case {
    std::string label;
    std::string symbol;
    int z;
  };
  // Leading blanks are dropped, and the symbol becomes a capital and a small letter, ending at a
  // digit, sign or point in second place. An apostrophe is kept, so "H'" matches no record. The
  // number returned is the atomic number, not the place: "Bs" gives 5, not 106.
  const Case cases[] = {
      {"Fe3+", "Fe", 26}, {"  fe1", "Fe", 26}, {"O2-", "O", 8},         {"CA1", "Ca", 20},
      {"H'", "H'", kUnchanged}, {"1H", "1h", kUnchanged}, {"", "", kUnchanged},
      {"   ", "", kUnchanged},  {"D1", "D", 1},           {"Bs", "Bs", 5},
      {"C", "C", 6},      {"cl.5", "Cl", 17},  {"N-", "N", 7},          {"Xx12", "Xx", kUnchanged},
  };
  for (const Case& c : cases) {
    std::string symbol = "??";
    int z = kUnchanged;
    Lookup_Chem_Symbol(c.label, symbol, &z);
    EXPECT_EQ(symbol, c.symbol) << "label '" << c.label << "'";
    EXPECT_EQ(z, c.z) << "label '" << c.label << "'";
  }
}

TEST(ChemLookup, SymbolWithoutAtomicNumberLeavesTheTableAlone) {
  Free_Chem_Table();
  std::string symbol;
  // Without a pointer for the atomic number the symbol comes from the label alone, so no table is
  // needed and none is built.
  Lookup_Chem_Symbol("Fe3+", symbol);
  EXPECT_EQ(symbol, "Fe");
  EXPECT_FALSE(Chem_Table.has_value());

  int z = 0;
  Lookup_Chem_Symbol("Fe3+", symbol, &z);
  EXPECT_TRUE(Chem_Table.has_value());
  EXPECT_EQ(z, 26);
}

// The symbol is cut to the caller's field before the table is searched.
TEST(ChemLookup, SymbolCutToItsField) {
  std::string symbol;
  int z = 0;
  // With a field of one character "Fe" becomes "F", and the search then finds fluorine, 9, instead
  // of iron, 26.
  Lookup_Chem_Symbol("Fe3+", symbol, &z, 1);
  EXPECT_EQ(symbol, "F");
  EXPECT_EQ(z, 9);
  Lookup_Chem_Symbol("Fe3+", symbol, nullptr, 0);
  EXPECT_EQ(symbol, "");
}

// The records are constant data: no caller can change what another reads, and they stay in
// place with the same values through every build and release.
TEST(ChemTable, LifeCycle) {
  // The reference has to be removed first, since is_const_v is false for a reference even when it
  // refers to a const type.
  static_assert(std::is_const_v<std::remove_reference_t<decltype((*Chem_Table)[0])>>);
  Free_Chem_Table();
  Free_Chem_Table();  // absent: nothing happens
  EXPECT_FALSE(Chem_Table.has_value());

  Init_Chem_Table();
  const Chem_Element_Type* storage = Chem_Table->data();
  // Held across the release and the rebuild below. Reading it at the end is valid only because the
  // records themselves outlive the table handle.
  const Chem_Element_Type& iron = (*Chem_Table)[25];
  Init_Chem_Table();
  EXPECT_TRUE(Chem_Table.has_value());
  Free_Chem_Table();
  EXPECT_FALSE(Chem_Table.has_value());
  Init_Chem_Table();
  EXPECT_EQ(Chem_Table->data(), storage);
  ASSERT_EQ(Chem_Table->size(), 108u);
  EXPECT_EQ(iron.symbol, "FE");
  EXPECT_DOUBLE_EQ(iron.atomic_weight, 55.847);

  Free_Chem_Table();
  double w = 0.0;
  Lookup_Chem_Weight("H ", w);
  EXPECT_DOUBLE_EQ(w, 1.00797);
}

// A lookup gives the same entry whether the table was built, released or built again before
// it, and two lookups give the same results in either order.
TEST(ChemLookup, SameEntryThroughTheLifeCycleAndInAnyOrder) {
  const auto weight = [](const char* symbol) {
    double w = -1.0;
    Lookup_Chem_Weight(symbol, w);
    return w;
  };
  const auto fermi = [](const char* symbol) {
    double b = -1.0;
    Lookup_Fermi_Length(symbol, b);
    return b;
  };
  // With release true the table is dropped before each pair of lookups, so the weight lookup does
  // the build in one order and the Fermi lookup in the other. With false the table stays built
  // throughout.
  for (const bool release : {false, true}) {
    Init_Chem_Table();
    if (release) Free_Chem_Table();
    const double fe_first = weight("FE");
    const double o_second = fermi("O");
    if (release) Free_Chem_Table();
    const double o_first = fermi("O");
    const double fe_second = weight("FE");
    EXPECT_DOUBLE_EQ(fe_first, 55.847) << release;
    EXPECT_DOUBLE_EQ(o_first, 0.5803) << release;
    // Exact equality is right here, as both values are read from the same stored entry; the checks
    // against literals above allow for rounding.
    EXPECT_EQ(fe_first, fe_second) << release;
    EXPECT_EQ(o_first, o_second) << release;
  }
}

}  // namespace
