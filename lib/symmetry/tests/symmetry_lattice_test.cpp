// Lattice symbols, lattice types of centring sets, completion of centring vectors and the test
// for a new operator.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
using Vec3 = std::array<double, 3>;

constexpr double third = 1.0 / 3.0;

void expect_vec(const Vec3& v, const Vec3& expected) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], expected[i], 1e-6) << "component " << i;
}

TEST(SymmetryLatsym, ConventionalLetters) {
  struct Case {
    std::string symbol;
    std::string letter;
    int index;
    std::vector<Vec3> translations;
  };
  const std::vector<Case> cases = {
      {"-P 2ac 2n", "P", 1, {}},
      {"  -  b", "B", 3, {{0.5, 0, 0.5}}},
      {"A", "A", 2, {{0, 0.5, 0.5}}},
      {"c 2/c", "C", 4, {{0.5, 0.5, 0}}},
      {"I", "I", 5, {{0.5, 0.5, 0.5}}},
      {"r", "R", 6, {{2 * third, third, third}, {third, 2 * third, 2 * third}}},
      {"F m -3 m", "F", 7, {{0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    latsym(c.symbol);
    EXPECT_FALSE(Symm_Error);
    EXPECT_EQ(Work_Lattice_Letter, c.letter);
    EXPECT_EQ(Work_Lattice_Index, c.index);
    ASSERT_EQ(Work_Num_Lattice, static_cast<int>(c.translations.size()) + 1);
    expect_vec(Work_Lattice_Trans[0], {0, 0, 0});
    for (std::size_t k = 0; k < c.translations.size(); ++k) {
      expect_vec(Work_Lattice_Trans[k + 1], c.translations[k]);
    }
  }
}

// The working lattice is the module's: a call sets only the columns it uses, the others keep
// what an earlier call put there.
TEST(SymmetryLatsym, ZLatticesAndTheColumnsKept) {
  std::vector<Vec3> many(15);
  for (int k = 0; k < 15; ++k) many[k] = {(k + 1) / 100.0, 0, 0};
  latsym("Z", 15, many);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(Work_Lattice_Letter, "Z");
  EXPECT_EQ(Work_Lattice_Index, 8);
  EXPECT_EQ(Work_Num_Lattice, 12);  // the first eleven vectors
  expect_vec(Work_Lattice_Trans[0], {0, 0, 0});
  expect_vec(Work_Lattice_Trans[11], {0.11, 0, 0});

  latsym("F");
  EXPECT_EQ(Work_Num_Lattice, 4);
  expect_vec(Work_Lattice_Trans[3], {0, 0.5, 0.5});
  for (int k = 4; k < 12; ++k) expect_vec(Work_Lattice_Trans[k], {k / 100.0, 0, 0});
  // The copy holds the same state.
  const Work_Lattice_Type copy = work_lattice();
  EXPECT_EQ(copy.Work_Lattice_Letter, "F");
  EXPECT_EQ(copy.Work_Lattice_Index, 7);
  EXPECT_EQ(copy.Work_Lattice_Trans, Work_Lattice_Trans);

  latsym("Z", 0, std::vector<Vec3>{});
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(Work_Lattice_Index, 8);
  EXPECT_EQ(Work_Num_Lattice, 1);
  expect_vec(Work_Lattice_Trans[1], {0.5, 0.5, 0});  // left from F

  // A count beyond the vectors passed takes only those passed.
  latsym("z", 5, std::vector<Vec3>{{0.5, 0.5, 0.5}});
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(Work_Lattice_Letter, "Z");
  EXPECT_EQ(Work_Num_Lattice, 2);
}

// Errors: the null translation alone and the letter as found; the index stays that of the
// call before, and the next good call clears the error.
TEST(SymmetryLatsym, ErrorsKeepTheIndex) {
  struct Bad {
    std::string symbol;
    std::string message;
    std::string letter;
  };
  const std::vector<Bad> bad = {
      {"Q", "Wrong Lattice Symbol Q", "Q"},
      {"z", "Unconventional Lattice Symbol Z needs centring vectors", "z"},
      {"Z 2 3", "Unconventional Lattice Symbol Z needs centring vectors", "Z"},
      {" - ", "Wrong Lattice Symbol ", ""},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.symbol);
    latsym("I");
    latsym(c.symbol);
    EXPECT_TRUE(Symm_Error);
    EXPECT_EQ(Symm_Error_Text, c.message);
    EXPECT_EQ(Work_Lattice_Letter, c.letter);
    EXPECT_EQ(Work_Lattice_Index, 5);
    EXPECT_EQ(Work_Num_Lattice, 1);
    expect_vec(Work_Lattice_Trans[0], {0, 0, 0});
    expect_vec(Work_Lattice_Trans[1], {0.5, 0.5, 0.5});  // not cleared
  }
  // Z with the count alone is an error too.
  latsym("Z", 1, std::nullopt);
  EXPECT_TRUE(Symm_Error);
  latsym("p");
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, "");
  EXPECT_EQ(Work_Lattice_Letter, "P");
  EXPECT_EQ(Work_Lattice_Index, 1);
}

// A Z lattice is tested against the translations handed in, whichever lattice was decoded
// last; none handed in: against those of the working lattice (here C's).
TEST(SymmetryLatticeTrans, ZUsesTheTranslationsGiven) {
  latsym("Z", 1, std::vector<Vec3>{{0, 0, 0.5}});
  const Work_Lattice_Type z = work_lattice();
  latsym("C");
  EXPECT_TRUE(lattice_trans({0, 0, 0.5}, "Z", lattice_translations(z)));
  EXPECT_TRUE(lattice_trans({1, 2, -0.5}, "Z", lattice_translations(z)));
  EXPECT_FALSE(lattice_trans({0.5, 0.5, 0}, "Z", lattice_translations(z)));
  EXPECT_FALSE(lattice_trans({0, 0, 0.5}, "Z"));
  EXPECT_TRUE(lattice_trans({0.5, 0.5, 0}, "Z"));
  EXPECT_TRUE(lattice_trans({0, 1, 0}, "Z"));
  latsym("Z", 1, std::vector<Vec3>{{0, 0, 0.5}});
  EXPECT_TRUE(lattice_trans({0, 0, 0.5}, "Z"));
  EXPECT_TRUE(lattice_trans({0.5, 0.5, 0}, "C", lattice_translations(z)));
}

TEST(SymmetryLatticeType, OfCentringSets) {
  struct Case {
    std::vector<Vec3> vectors;
    std::string letter;
  };
  const std::vector<Case> cases = {
      {{}, "P"},
      {{{0, 0.5, 0.5}}, "A"},
      {{{0.5, 0, 0.5}}, "B"},
      {{{0.5, 0.5, 0}}, "C"},
      {{{0.5, 0.5, 0.5}}, "I"},
      {{{0, 0.5, 0.5}, {0.5, 0, 0.5}}, "F"},
      {{{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}, "F"},
      {{{2 * third, third, third}, {third, 2 * third, 2 * third}}, "R"},
      {{{third, 2 * third, 2 * third}}, "R"},
      {{{0.5, 0.5, 0}, {0.5, 0.5, 0}}, "C"},
      {{{0.25, 0.25, 0}}, "Z"},
      // Vectors are classified as written, not reduced into the cell.
      {{{0.5, -0.5, 0}}, "Z"},
      {{{1.5, 0.5, 0}}, "Z"},
      {{{third, third, 2 * third}}, "Z"},
      {{{1, 0, 0}}, "Z"},
      // Four vectors are Z without a look at them, repeated ones too.
      {{{0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0.5, 0.5, 0}}, "Z"},
      // Centrings that together generate a larger lattice than any conventional one.
      {{{0.5, 0.5, 0}, {2 * third, third, third}}, "Z"},
      {{{0, 0.5, 0.5}, {0.5, 0.5, 0.5}}, "Z"},
      {{{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0.5}}, "Z"},
  };
  for (const auto& c : cases) {
    std::string letter = "?";
    get_lattice_type(static_cast<int>(c.vectors.size()), c.vectors, letter);
    EXPECT_EQ(letter, c.letter) << "case with " << c.vectors.size() << " vectors, first "
                                << (c.vectors.empty() ? 0.0 : c.vectors[0][0]);
  }
}

// Completes the first n of vectors in an array of 11 columns and returns the list.
std::vector<Vec3> completed(std::vector<Vec3> vectors, int& n) {
  std::array<Vec3, 11> latc{};
  for (auto& v : latc) v = {0.9, 0.9, 0.9};  // leftovers play no part
  for (std::size_t k = 0; k < vectors.size(); ++k) latc[k] = vectors[k];
  n = static_cast<int>(vectors.size());
  get_centring_vectors(n, latc);
  return {latc.begin(), latc.begin() + std::max(n, 0)};
}

// Whether every centring vector of the list is found in expected, modulo whole translations.
void expect_same_set(const std::vector<Vec3>& got, const std::vector<Vec3>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (const Vec3& e : expected) {
    bool found = false;
    for (const Vec3& g : got) {
      Vec3 d{g[0] - e[0], g[1] - e[1], g[2] - e[2]};
      bool whole = true;
      for (double c : d) whole = whole && std::abs(c - std::round(c)) < 1e-6;
      found = found || whole;
    }
    EXPECT_TRUE(found) << e[0] << " " << e[1] << " " << e[2];
  }
}

TEST(SymmetryCentringVectors, CompletionOfOneTwoOrThreeVectors) {
  int n = 0;
  auto v = completed({{third, 2 * third, 2 * third}}, n);
  ASSERT_EQ(n, 2);
  expect_vec(v[1], {2 * third, third, third});

  v = completed({{0.5, 0.5, 0}}, n);
  EXPECT_EQ(n, 1);

  v = completed({{0.25, 0.25, 0.25}}, n);
  ASSERT_EQ(n, 3);
  expect_vec(v[1], {0.5, 0.5, 0.5});
  expect_vec(v[2], {0.75, 0.75, 0.75});

  v = completed({{0.5, 0.5, 0}, {0, 0.5, 0.5}}, n);
  ASSERT_EQ(n, 3);
  expect_vec(v[2], {0.5, 0, 0.5});

  // Every multiple up to the order of the vector, not only those up to its largest
  // denominator: (1/2, 1/3, 0) has order 6, and (2/3, 2/3, 0) order 3.
  v = completed({{0.5, third, 0}}, n);
  expect_same_set(v, {{0.5, third, 0}, {0, 2 * third, 0}, {0.5, 0, 0}, {0, third, 0},
                      {0.5, 2 * third, 0}});
  v = completed({{2 * third, 2 * third, 0}}, n);
  expect_same_set(v, {{2 * third, 2 * third, 0}, {third, third, 0}});
  v = completed({{0.75, 0.25, 0}}, n);
  expect_same_set(v, {{0.75, 0.25, 0}, {0.5, 0.5, 0}, {0.25, 0.75, 0}});

  // A repeat of a vector given in another representative is not added.
  v = completed({{0.5, -0.5, 0}, {0, 0.5, 0.5}}, n);
  expect_same_set(v, {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}});
}

TEST(SymmetryCentringVectors, MoreThanThreeVectorsAreCombinedToo) {
  int n = 0;
  // Four half translations generate the seven non-null points of the halved cell.
  auto v = completed({{0.5, 0, 0}, {0, 0.5, 0}, {0.5, 0.5, 0}, {0, 0, 0.5}}, n);
  expect_same_set(v, {{0.5, 0, 0}, {0, 0.5, 0}, {0.5, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5},
                      {0, 0.5, 0.5}, {0.5, 0.5, 0.5}});
  // The list never grows beyond its capacity.
  std::array<Vec3, 3> small{{{0.25, 0, 0}, {0, 0.25, 0}}};
  n = 2;
  get_centring_vectors(n, small);
  EXPECT_EQ(n, 3);
  // Nothing to complete.
  std::array<Vec3, 4> none{};
  n = 0;
  get_centring_vectors(n, none);
  EXPECT_EQ(n, 0);
}

TEST(SymmetryNewOperator, TranslationsAreNotReduced) {
  std::vector<SymOp_Type> list(2);
  list[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  list[0].Translation = {1, 0, 0};
  list[1].Rotation = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  list[1].Translation = {0, 0, 0.5};
  SymOp_Type identity;
  identity.Rotation = list[0].Rotation;
  EXPECT_TRUE(is_new_op(identity, 2, list));
  EXPECT_TRUE(is_new_op(identity, 0, list));
  SymOp_Type screw = list[1];
  screw.Translation[2] = 0.5001;
  EXPECT_FALSE(is_new_op(screw, 2, list));
  EXPECT_TRUE(is_new_op(screw, 1, list));
  EXPECT_TRUE(is_new_op(screw, 5, std::vector<SymOp_Type>{}));  // a count beyond the list
}

}  // namespace
