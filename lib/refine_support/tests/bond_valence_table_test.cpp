// Bond-valence parameter table and the species tables built from it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "refine_support/ksx_bond_valence.h"

namespace {

using namespace KSX_Bond_Valence;

// Builds a species list from (symbol, charge) pairs. Set_Bvs_Species has to come last, because it
// works from the symbols and charges filled in just before. The tests put the cation first, so
// with Fe and O species 1 is FE+3 and species 2 is O-2, and Table_d0(1, 2) is the cation-anion
// pair.
Bvs_Atom_List_Type config(const std::vector<std::tuple<std::string, double>>& atoms) {
  Bvs_Atom_List_Type A;
  Alloc_Bvs_Atom_List(static_cast<int>(atoms.size()), A);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    A.Atom[i].Label = std::get<0>(atoms[i]) + "1";
    A.Atom[i].Chem_Symbol = std::get<0>(atoms[i]);
    A.Atom[i].Charge = std::get<1>(atoms[i]);
    A.Atom[i].Occ = 1.0;
  }
  Set_Bvs_Species(A);
  return A;
}

// Linear search giving the 0-based column of an anion in the d0, B0 and ref arrays of a row, or -1
// when the symbol is not in the table. Callers use the result directly as an index, so the name
// passed must be spelled as in Bvs_Anion_Table, with upper-case symbol and charge.
int anion_column(const std::string& an) {
  for (std::size_t k = 0; k < Bvs_Anion_Table.size(); ++k)
    if (Bvs_Anion_Table[k].Symb == an) return static_cast<int>(k);
  return -1;
}

TEST(BondValenceTable, RowsGivenByTheDesign) {
  struct Entry {
    int row;
    std::string cation, anion;
    double d0, b0;
    int ref;
  };
  // Row numbers here count from 1, while the table is indexed from 0, so FE+3 in row 72 is t[71].
  const std::vector<Entry> entries = {
      {1, "AC+3", "O-2", 2.24, 0.37, 2},    {1, "AC+3", "F-1", 2.13, 0.37, 2},
      {1, "AC+3", "CL-1", 2.63, 0.37, 2},   {1, "AC+3", "BR-1", 2.75, 0.40, 16},
      {72, "FE+3", "O-2", 1.759, 0.37, 1},  {72, "FE+3", "F-1", 1.679, 0.37, 1},
      {72, "FE+3", "CL-1", 2.09, 0.37, 2},  {72, "FE+3", "S-2", 2.149, 0.37, 1},
      {72, "FE+3", "N-3", 1.815, 0.37, 10}, {84, "H+1", "O-2", 0.569, 0.94, 5},
      {199, "SI+4", "O-2", 1.624, 0.37, 2}, {199, "SI+4", "F-1", 1.58, 0.37, 2},
      {199, "SI+4", "CL-1", 2.03, 0.37, 2}, {199, "SI+4", "BR-1", 2.20, 0.37, 2},
      {199, "SI+4", "I-1", 2.41, 0.37, 2},  {199, "SI+4", "S-2", 2.126, 0.37, 1},
      {199, "SI+4", "SE-2", 2.26, 0.37, 2}, {199, "SI+4", "TE-2", 2.49, 0.37, 2},
      {199, "SI+4", "N-3", 1.724, 0.37, 1}, {199, "SI+4", "P-3", 2.23, 0.37, 2},
      {199, "SI+4", "AS-3", 2.31, 0.37, 2}, {199, "SI+4", "H-1", 1.47, 0.37, 2},
      {228, "U+6", "O-2", 2.051, 0.519, 18}, {228, "U+6", "F-1", 1.98, 0.40, 16},
      {228, "U+6", "CL-1", 2.42, 0.40, 16}, {228, "U+6", "N-3", 1.93, 0.35, 5},
      {247, "ZR+4", "O-2", 1.928, 0.37, 1}, {247, "ZR+4", "F-1", 1.846, 0.37, 1},
      {247, "ZR+4", "CL-1", 2.33, 0.37, 2}, {247, "ZR+4", "BR-1", 2.48, 0.37, 2},
      {247, "ZR+4", "I-1", 2.69, 0.37, 2},  {247, "ZR+4", "S-2", 2.41, 0.37, 2},
      {247, "ZR+4", "SE-2", 2.53, 0.37, 2}, {247, "ZR+4", "TE-2", 2.67, 0.37, 2},
      {247, "ZR+4", "N-3", 2.11, 0.37, 2},  {247, "ZR+4", "P-3", 2.52, 0.37, 2},
      {247, "ZR+4", "AS-3", 2.57, 0.37, 2}, {247, "ZR+4", "H-1", 1.79, 0.37, 2},
  };
  Bvs_Param_Table_Init();
  ASSERT_TRUE(Bvs_Param_Table.has_value());
  const auto& t = *Bvs_Param_Table;
  ASSERT_EQ(t.size(), 247u);
  // Counts the entries listed above for each row, for example 4 for AC+3 and 5 for FE+3. The loop
  // further down then requires exactly that many filled columns, so an extra parameter in one of
  // these rows fails as well as a wrong one.
  std::map<int, int> given_per_row;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.cation + " " + e.anion);
    const auto& r = t[e.row - 1];
    // An assertion that stops the test, since the values of a shifted row would have nothing to do
    // with the expected ones.
    ASSERT_EQ(r.cation, e.cation);
    const int c = anion_column(e.anion);
    EXPECT_DOUBLE_EQ(r.d0[c], e.d0);
    EXPECT_DOUBLE_EQ(r.B0[c], e.b0);
    EXPECT_EQ(r.ref[c], e.ref);
    ++given_per_row[e.row];
  }
  // Those rows carry no other parameters; empty entries are d0 0, B0 0.37, ref 0.
  for (const auto& [row, n] : given_per_row) {
    int with = 0;
    for (int c = 0; c < 14; ++c) {
      // A nonzero reference number is what marks a column as filled. B0 cannot serve for this,
      // because empty columns hold 0.37 too.
      if (t[row - 1].ref[c] != 0) ++with;
      else {
        EXPECT_EQ(t[row - 1].d0[c], 0.0);
        EXPECT_EQ(t[row - 1].B0[c], 0.37);
      }
    }
    EXPECT_EQ(with, n) << "row " << row;
  }
  // The same cation label stands in two rows, 38 and 43, so a label alone does not identify a row.
  EXPECT_EQ(t[37].cation, "CF+3");
  EXPECT_EQ(t[42].cation, "CF+3");
  // Row 43 holds the one line the source keeps there; F-1 and B0 0.40 have the counts given.
  for (int c = 0; c < 14; ++c) {
    EXPECT_EQ(t[42].d0[c], c == anion_column("CL-1") ? 2.45 : 0.0) << c;
    EXPECT_EQ(t[42].ref[c], c == anion_column("CL-1") ? 2 : 0) << c;
    EXPECT_EQ(t[42].B0[c], 0.37) << c;
  }
  // Totals over the whole table, which catch a lost or misplaced entry in the rows that are not
  // listed one by one above.
  int with_f = 0, with_040 = 0;
  for (const auto& r : t)
    for (int c = 0; c < 14; ++c) {
      if (r.ref[c] != 0 && c == anion_column("F-1")) ++with_f;
      if (r.ref[c] != 0 && r.B0[c] == 0.40) ++with_040;
    }
  EXPECT_EQ(with_f, 168);
  EXPECT_EQ(with_040, 56);
  EXPECT_EQ(Bvs_References[0], "Unknown");
  EXPECT_NE(Bvs_References[1].find("(empirical)"), std::string_view::npos);
  EXPECT_NE(Bvs_References[2].find("(extrapolated)"), std::string_view::npos);
  EXPECT_TRUE(Bvs_References[3].ends_with("(includes second neighbours)"));
  for (auto ref : Bvs_References) EXPECT_LE(ref.size(), 80u);
  // The table is global state shared by the tests, so each test that builds it releases it again.
  Free_Bvs_Param_Table();
  EXPECT_FALSE(Bvs_Param_Table.has_value());
}

// The rows are constant data: they stay in place with the same values through every build and
// release, and the species tables of two configurations do not depend on the order in which
// they are set, nor on a table left built by an earlier error return.
TEST(BondValenceTable, SameRowsThroughTheLifeCycleAndInAnyOrder) {
  // Indexing yields a reference, and a reference type is itself never const, so the reference is
  // removed before the constness of the row is tested.
  static_assert(std::is_const_v<std::remove_reference_t<decltype((*Bvs_Param_Table)[0])>>);
  Free_Bvs_Param_Table();
  Free_Bvs_Param_Table();  // absent: nothing happens
  EXPECT_FALSE(Bvs_Param_Table.has_value());
  Bvs_Param_Table_Init();
  ASSERT_TRUE(Bvs_Param_Table.has_value());
  // The pointer and the reference below are kept across a release and a rebuild. They stay usable
  // only because the rows live in constant storage that the optional does not own; a table that
  // copied its rows would break the comparison with storage.
  const Bvs_Par_Type* storage = Bvs_Param_Table->data();
  const Bvs_Par_Type& zr = (*Bvs_Param_Table)[246];
  // Two builds followed by one release leave the table absent, so builds are not counted and
  // callers need not pair them.
  Bvs_Param_Table_Init();
  Free_Bvs_Param_Table();
  EXPECT_FALSE(Bvs_Param_Table.has_value());
  Bvs_Param_Table_Init();
  EXPECT_EQ(Bvs_Param_Table->data(), storage);
  EXPECT_EQ(zr.cation, "ZR+4");
  EXPECT_DOUBLE_EQ(zr.d0[anion_column("O-2")], 1.928);
  Free_Bvs_Param_Table();

  // Runs one complete configuration and returns d0 of its cation-oxygen pair. The reset comes
  // first because an error left by an earlier call would otherwise still be set and fail the check
  // here.
  const auto d0 = [](const char* cation, double valence) {
    Reset_Bvs_Error();
    auto A = config({{cation, valence}, {"O", -2.0}});
    Set_Bvs_Table(A);
    EXPECT_FALSE(Bvs_Error) << Bvs_Error_Text;
    return Table_d0(1, 2);
  };
  // AG+4 is not a cation of the internal list, so this call takes the error return.
  const auto fails = [] {
    auto A = config({{"Ag", 4.0}, {"O", -2.0}});
    Set_Bvs_Table(A);
    EXPECT_TRUE(Bvs_Error);
  };
  // The order is Fe, Zr, failure, Zr, Fe, so each cation is computed once before and once after
  // the failure, with a different configuration preceding it each time. The two results of a
  // cation must be identical, not merely close.
  const double fe_first = d0("Fe", 3.0);
  const double zr_second = d0("Zr", 4.0);
  fails();  // leaves the internal table built
  const double zr_first = d0("Zr", 4.0);
  const double fe_second = d0("Fe", 3.0);
  EXPECT_DOUBLE_EQ(fe_first, 1.759);
  EXPECT_DOUBLE_EQ(zr_first, 1.928);
  EXPECT_EQ(fe_first, fe_second);
  EXPECT_EQ(zr_first, zr_second);
  // The successful calls after the failure also released the table which that failure had left
  // built.
  EXPECT_FALSE(Bvs_Param_Table.has_value());
  Reset_Bvs_Error();
}

TEST(BondValenceTable, FeOPairFromTheInternalTable) {
  Reset_Bvs_Error();
  auto A = config({{"Fe", 3.0}, {"O", -2.0}});
  Set_Bvs_Table(A);
  ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
  // Both index orders are read on purpose: the species tables are symmetric, and a pair must be
  // stored under (1, 2) and (2, 1) alike.
  EXPECT_DOUBLE_EQ(Table_d0(1, 2), 1.759);
  EXPECT_DOUBLE_EQ(Table_d0(2, 1), 1.759);
  EXPECT_DOUBLE_EQ(Table_b(1, 2), 0.37);
  EXPECT_EQ(Table_ref(2, 1), 1);
  // Pairs of a species with itself are not cation-anion pairs and keep the defaults, d0 0 and B0
  // 0.37.
  EXPECT_EQ(Table_d0(1, 1), 0.0);
  EXPECT_EQ(Table_b(2, 2), 0.37);
  EXPECT_FALSE(Bvs_Param_Table.has_value());  // released after use
}

// Without an anion there is no pair to look up. That is not an error; the 2 by 2 tables are still
// set and hold the defaults everywhere.
TEST(BondValenceTable, OnlyCationsGiveEmptyTables) {
  Reset_Bvs_Error();
  auto A = config({{"Fe", 3.0}, {"Li", 1.0}});
  Set_Bvs_Table(A);
  EXPECT_FALSE(Bvs_Error);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(Table_d0(i, j), 0.0);
      EXPECT_EQ(Table_b(i, j), 0.37);
      EXPECT_EQ(Table_ref(i, j), 0);
    }
}

TEST(BondValenceTable, Errors) {
  struct Case {
    std::vector<std::tuple<std::string, double>> atoms;
    std::vector<std::string> lines;  // empty: no parameter lines
    std::string message;
  };
  // Parameter lines can supply a cation the internal list lacks, but not an anion: SB-3 is refused
  // even when a line gives its values. The numbers must be finite and read to the end of the word,
  // so nan, inf, +-2.0 and 0.37x are all rejected. A B0 of -0.0 compares equal to zero and gets
  // the zero message, which quotes the line as it was given.
  const std::vector<Case> cases = {
      {{{"Ag", 4.0}, {"O", -2.0}}, {}, " Cation not found on the internal list: AG+4"},
      {{{"Fe", 3.0}, {"Sb", -3.0}}, {}, " Anion not found on the internal list: SB-3"},
      {{{"Fe", 3.0}, {"Sb", -3.0}}, {"FE+3 SB-3 2.0"}, " Anion not found on the internal list: SB-3"},
      {{{"Ag", 4.0}, {"O", -2.0}, {"F", -1.0}}, {"F-1 O-2 1.5 0.37"},
       "A given cation is not found in the atom list"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 2.0"}, "Cation-Anion d0 and B0 parameters must be provided"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 S-2 2.0"},
       "The given Cation or Anion cannot be found in the atom list"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 O-2 two"}, "Cation-Anion d0 and B0 parameters must be provided"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 O-2 nan 0.37"}, "Cation-Anion d0 and B0 parameters must be provided"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 O-2 -inf"}, "Cation-Anion d0 and B0 parameters must be provided"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 O-2 2.0 inf"}, "Cation-Anion d0 and B0 parameters must be provided"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 O-2 +-2.0 0.37"}, "Cation-Anion d0 and B0 parameters must be provided"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 O-2 2.0 0.37x"}, "Cation-Anion d0 and B0 parameters must be provided"},
      {{{"Ag", 4.0}, {"O", -2.0}}, {"AG+4 O-2 2.0 0"},
       " The B0 parameter of a cation-anion pair must not be zero: AG+4 O-2 2.0 0"},
      // The first line that does not read is the one named, after blank and good ones.
      {{{"Ag", 4.0}, {"O", -2.0}}, {"", "AG+4 O-2 2.0 0.4", "AG+4 O-2 2.0 -0.0", "AG+4 O-2"},
       " The B0 parameter of a cation-anion pair must not be zero: AG+4 O-2 2.0 -0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Reset_Bvs_Error();
    auto A = config(c.atoms);
    // An empty list of lines selects the overload that takes its values from the internal table
    // alone.
    if (c.lines.empty())
      Set_Bvs_Table(A);
    else
      Set_Bvs_Table(A, static_cast<int>(c.lines.size()), c.lines);
    EXPECT_TRUE(Bvs_Error);
    // The whole text is compared, including the leading blank that some messages carry and others
    // do not.
    EXPECT_EQ(Bvs_Error_Text, c.message);
  }
  // Over a table that is set, a pair line stops at the first line that does not read.
  auto B = config({{"Fe", 3.0}, {"O", -2.0}});
  Set_Bvs_Table(B);
  // Lines are applied one at a time and nothing is rolled back: the first sets d0 to 1.7, the
  // second has no number and raises the error, and 1.7 remains.
  Set_Bvs_Pair_Params(B, 2, {"FE+3 O-2 1.7", "FE+3 O-2"});
  EXPECT_EQ(Bvs_Error_Text, "Cation-Anion d0 and B0 parameters must be provided");
  EXPECT_DOUBLE_EQ(Table_d0(1, 2), 1.7);
  Reset_Bvs_Error();
  // When the same pair is given twice the later line wins, so d0 ends at 1.8.
  Set_Bvs_Pair_Params(B, 2, {"FE+3 O-2 1.7", "FE+3 O-2 1.8"});
  EXPECT_FALSE(Bvs_Error);
  EXPECT_DOUBLE_EQ(Table_d0(1, 2), 1.8);
  Reset_Bvs_Error();
  // A list that was never allocated or given species has a species count of zero, which is an
  // error, unlike a list with only cations.
  Bvs_Atom_List_Type empty;
  Set_Bvs_Table(empty);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, " The number of different species was zero on Table_d0");
  Reset_Bvs_Error();
  // The failing cases above may leave the internal table built, so it is released here for the
  // tests that follow.
  Free_Bvs_Param_Table();
}

TEST(BondValenceTable, ParameterLinesSetPairsInEitherOrder) {
  Reset_Bvs_Error();
  auto A = config({{"Ag", 4.0}, {"O", -2.0}});
  // The blank line is skipped, letter case and repeated blanks do not matter, and words after the
  // fourth are ignored.
  const std::vector<std::string> lines = {"", "Ag+4  o-2  2.0  0.40  ignored"};
  Set_Bvs_Table(A, 2, lines);
  ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
  EXPECT_DOUBLE_EQ(Table_d0(1, 2), 2.0);
  EXPECT_DOUBLE_EQ(Table_b(2, 1), 0.40);
  // Reference 0 shows that the values came from a line and not from the internal table.
  EXPECT_EQ(Table_ref(1, 2), 0);

  auto B = config({{"Fe", 3.0}, {"O", -2.0}});
  Set_Bvs_Table(B);
  // The anion is named first here, yet both halves of the symmetric tables are set. The pair had
  // reference 1 from the internal table, which the line replaces with 0.
  Set_Bvs_Pair_Params(B, 1, {"O-2 FE+3 1.70 0.36"});
  EXPECT_DOUBLE_EQ(Table_d0(1, 2), 1.70);
  EXPECT_DOUBLE_EQ(Table_d0(2, 1), 1.70);
  EXPECT_DOUBLE_EQ(Table_b(1, 2), 0.36);
  EXPECT_EQ(Table_ref(1, 2), 0);
  // A negative B0 is taken as given; only a zero B0 is refused.
  Set_Bvs_Pair_Params(B, 1, {"FE+3 O-2 1.70 -0.37"});
  EXPECT_FALSE(Bvs_Error) << Bvs_Error_Text;
  EXPECT_DOUBLE_EQ(Table_b(2, 1), -0.37);
  // Puts B0 back to 0.36, a value that is neither the default 0.37 nor the negative one just
  // tried, so the next check can tell a kept B0 from a reset one.
  Set_Bvs_Pair_Params(B, 1, {"O-2 FE+3 1.70 0.36"});
  // Three words: d0 only, the pair keeps its B0.
  Set_Bvs_Pair_Params(B, 1, {"FE+3 O-2 1.75"});
  EXPECT_DOUBLE_EQ(Table_d0(1, 2), 1.75);
  EXPECT_DOUBLE_EQ(Table_b(1, 2), 0.36);
  // Two cations are accepted as a pair; N beyond the lines given reads only those.
  auto C = config({{"Fe", 3.0}, {"Li", 1.0}, {"O", -2.0}});
  Set_Bvs_Table(C);
  Set_Bvs_Pair_Params(C, 5, {"FE+3 LI+1 2.5 0.4"});
  EXPECT_FALSE(Bvs_Error);
  EXPECT_DOUBLE_EQ(Table_d0(1, 2), 2.5);
}

TEST(BondValenceTable, PairLinesBeforeAnyTableAreAnErrorNotACrash) {
  Reset_Bvs_Error();
  // The species tables are globals that earlier tests in the same process may have filled.
  // Emptying them recreates the state before the first Set_Bvs_Table, where a pair line has
  // nowhere to store its values.
  Table_d0 = {};
  Table_b = {};
  Table_ref = {};
  auto A = config({{"Fe", 3.0}, {"O", -2.0}});
  Set_Bvs_Pair_Params(A, 1, {"FE+3 O-2 1.70 0.37"});
  EXPECT_TRUE(Bvs_Error);
  Reset_Bvs_Error();
}

// Every entry of the internal table is a row of the source table with the same values.
TEST(BondValenceTable, EntriesAreRowsOfTheSourceTable) {
  const std::filesystem::path src = std::filesystem::path(KSX_SHARED_DATA) / "bond_valence" / "bvparm2020.cif";
  // The source table is shared data that need not be installed, so its absence skips the test
  // instead of failing it.
  if (!std::filesystem::exists(src)) GTEST_SKIP() << "shared data not present: " << src;
  std::ifstream in(src);
  std::string line;
  bool loop = false;
  // A multimap, because the source can list one ion pair several times with different parameters,
  // and the internal table holds just one set for each pair.
  std::multimap<std::string, std::pair<double, double>> rows;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so a file with carriage returns would keep one at the
    // end of each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Data rows are taken only after this column heading; everything before it is passed over.
    if (line.find("_valence_param_details") != std::string::npos) {
      loop = true;
      continue;
    }
    if (!loop || line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string e1, e2;
    int v1 = 0, v2 = 0;
    double r0 = 0, b = 0;
    // Lines that do not start with symbol, charge, symbol, charge and two numbers are no data rows
    // and are passed over.
    if (!(is >> e1 >> v1 >> e2 >> v2 >> r0 >> b)) continue;
    std::string key;
    for (char ch : e1) key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Builds the spelling used by the internal table: Fe 3 O -2 becomes "FE+3 O-2". Only the plus
    // sign has to be added, as to_string writes the minus itself.
    key += (v1 > 0 ? "+" : "") + std::to_string(v1) + " ";
    for (char ch : e2) key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    key += std::to_string(v2);
    rows.emplace(key, std::make_pair(r0, b));
  }
  // Without this check a change of the file layout would show up as a mismatch of every entry
  // instead of as a failed read.
  ASSERT_FALSE(rows.empty());
  Bvs_Param_Table_Init();
  int checked = 0;
  for (const auto& r : *Bvs_Param_Table)
    for (int c = 0; c < 14; ++c) {
      if (r.ref[c] == 0) continue;
      const std::string key = r.cation + " " + std::string(Bvs_Anion_Table[c].Symb);
      bool found = false;
      // Any one of the source rows for the pair may match, but d0 and B0 must agree within the
      // same row.
      for (auto [it, end] = rows.equal_range(key); it != end; ++it)
        found = found || (std::fabs(it->second.first - r.d0[c]) < 1e-9 &&
                          std::fabs(it->second.second - r.B0[c]) < 1e-9);
      EXPECT_TRUE(found) << key;
      ++checked;
    }
  // A lower bound on the work done, so that the test cannot pass by finding almost no filled
  // entries.
  EXPECT_GT(checked, 1200);
  Free_Bvs_Param_Table();
}

// The routines only set the error state: an error stays through later calls that succeed,
// until Reset_Bvs_Error clears it.
TEST(BondValenceErrorState, AnErrorStaysUntilItIsReset) {
  // Each routine is paired with a call that must fail and one that must succeed, so one loop can
  // check the same rule for all of them.
  struct Call {
    std::string name;
    std::function<void()> fail, succeed;
  };
  const std::vector<std::string> good_pair = {"AG+4 O-2 2.0 0.40"}, bad_pair = {"AG+4 2.0"};
  const std::vector<Call> calls = {
      {"Set_Bvs_Species",
       [] {
         // config has already set the species without error; the failure comes from the second
         // call, made after the charge is zeroed.
         auto A = config({{"Fe", 3.0}, {"O", -2.0}});
         A.Atom[0].Charge = 0.0;
         Set_Bvs_Species(A);
       },
       [] { config({{"Fe", 3.0}, {"O", -2.0}}); }},
      {"Set_Bvs_Table",
       [] {
         auto A = config({{"Ag", 4.0}, {"O", -2.0}});
         Set_Bvs_Table(A);
       },
       [] {
         auto A = config({{"Fe", 3.0}, {"O", -2.0}});
         Set_Bvs_Table(A);
       }},
      {"Set_Bvs_Pair_Params",
       [&] {
         auto A = config({{"Ag", 4.0}, {"O", -2.0}});
         Set_Bvs_Pair_Params(A, 1, bad_pair);
       },
       [&] {
         auto A = config({{"Ag", 4.0}, {"O", -2.0}});
         // The pair routine needs species tables that are already set, hence the table call first.
         Set_Bvs_Table(A, 1, good_pair);
         Set_Bvs_Pair_Params(A, 1, good_pair);
       }},
  };
  for (const Call& c : calls) {
    Reset_Bvs_Error();
    c.fail();
    EXPECT_TRUE(Bvs_Error) << c.name << " did not fail";
    // The text is copied because the global may change; after the successful call it must still be
    // the message of the failure.
    const std::string text = Bvs_Error_Text;
    c.succeed();
    EXPECT_TRUE(Bvs_Error) << c.name;
    EXPECT_EQ(Bvs_Error_Text, text) << c.name;
    Reset_Bvs_Error();
    // The second run after a reset proves that the call really succeeds by itself, so the error
    // seen before it was the old one.
    c.succeed();
    EXPECT_FALSE(Bvs_Error) << c.name << ": " << Bvs_Error_Text;
  }
  Reset_Bvs_Error();
  Free_Bvs_Param_Table();
}

}  // namespace
