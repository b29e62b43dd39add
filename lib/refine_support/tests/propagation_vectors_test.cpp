/*
 * Builds the little group of a propagation vector k for a few space groups and checks the operator
 * counts, the star, the coset table and the written report, along with the direct comparisons of k
 * vectors. A symbol goes through group to a space group, Build_Little_Group_K fills a
 * Little_Group_K from it, and report_lines writes that through a file unit and reads it back as
 * text. The tests share no state of their own, so each builds what it needs.
 */
#include "refine_support/ksx_propagation_vectors.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {

namespace KPV = KSX_Propagation_Vectors;
namespace KCS = KSX_Crystallographic_Symmetry;
using V3 = std::array<double, 3>;

// A bad symbol is recorded as a failure but does not stop the test, which goes on with whatever g
// holds.
KCS::SpaceGroup_Type group(const char* symbol) {
  KCS::SpaceGroup_Type g;
  KCS::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(KCS::Symm_Error) << symbol << ": " << KCS::Symm_Error_Text;
  return g;
}

std::vector<std::string> report_lines(const KPV::Little_Group_K& gk) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("ksx_gk_report_" + std::to_string(::getpid()) + ".txt");
  scratch_folders::removed_after(path);
  EXPECT_EQ(file_units::open(77, path.string(), file_units::Mode::Write), 0);
  KPV::Write_Group_K(gk, 77);
  // Close before reading, or lines still in the unit's buffer could be missing from the file.
  file_units::close(77);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(path);
  return lines;
}

// Compares whole lines, so leading and trailing blanks count.
bool has_line(const std::vector<std::string>& lines, const std::string& s) {
  for (const auto& l : lines)
    if (l == s) return true;
  return false;
}

TEST(PropagationVectorsTest, KMinusKByLattice) {
  struct Case {
    V3 k;
    const char* lattice;
    bool expected;
  };
  // The result is true when 2k is a reciprocal lattice vector. For (0.5,0,0) that is (1,0,0):
  // allowed in P, but not in C, where h+k must be even. (0.5,0.5,0.5) gives (1,1,1), whose sum 3
  // is odd and fails I, while equal parities pass F. In R, -h+k+l must divide by 3, so (1,0,0)
  // fails and (0,0,3) passes. X counts like P.
  const Case cases[] = {
      {{0.5, 0, 0}, "P", true},      {{0.5, 0, 0}, "C", false},    {{0.5, 0.5, 0}, "C", true},
      {{0.5, 0.5, 0}, "c", true},    {{0.5, 0.5, 0.5}, "I", false}, {{0.5, 0.5, 0.5}, "F", true},
      {{0.5, 0, 0}, "X", true},      {{0, 0.5, 0.5}, "A", true},   {{0.5, 0, 0}, "B", false},
      {{0.5, 0, 0}, "R", false}, {{0.5, 0.5, 0}, "R", true},   {{0, 0, 1.5}, "R", true},      {{0, 0, 0}, "F", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KPV::Test_K_Minus_K(c.k, c.lattice), c.expected)
        << c.k[0] << " " << c.k[1] << " " << c.k[2] << " " << c.lattice;
  for (const char* lat : {"P", "A", "B", "C", "I", "R", "F", "X"})
    EXPECT_FALSE(KPV::Test_K_Minus_K({1.0 / 3, 1.0 / 3, 0}, lat)) << lat;
}

TEST(PropagationVectorsTest, VectorEquivalence) {
  EXPECT_TRUE(KPV::K_Vectors_Equivalent({0.3, 0, 0}, {1.3, 0, 0}, "P"));
  // The difference (1,1,0) has an even h+k and so is a C lattice vector; (1,0,0) in the next line
  // is not.
  EXPECT_TRUE(KPV::K_Vectors_Equivalent({0.3, 0, 0}, {1.3, 1, 0}, "C"));
  EXPECT_FALSE(KPV::K_Vectors_Equivalent({0.3, 0, 0}, {1.3, 0, 0}, "C"));
  EXPECT_TRUE(KPV::K_Vectors_Equivalent({0.3, 0, 0}, {1.3, 0, 0}, "p"));
  EXPECT_FALSE(KPV::K_Vectors_Equivalent({0.3, 0, 0}, {0.4, 0, 0}, "P"));
  // A letter outside the list makes nothing equivalent, not even a vector with itself.
  EXPECT_FALSE(KPV::K_Vectors_Equivalent({0.3, 0, 0}, {0.3, 0, 0}, "X"));
  EXPECT_FALSE(KPV::K_Vectors_Equivalent({0.3, 0, 0}, {0.3, 0, 0}, ""));
}

TEST(PropagationVectorsTest, ZeroAndZoneBoundaryKeepWholeGroup) {
  // The eight operators only change signs of components, and -0.5 differs from 0.5 by a lattice
  // vector, so both vectors are kept by the whole group and the star has one member.
  const auto g = group("P m m m");
  for (const V3& k : {V3{0, 0, 0}, V3{0.5, 0, 0}}) {
    KPV::Little_Group_K gk;
    KPV::Build_Little_Group_K(k, g, gk);
    EXPECT_EQ(gk.Num_Gk_Ops, 8);
    EXPECT_EQ(gk.Num_Star, 1);
    EXPECT_TRUE(gk.K_Equiv_Minus_K);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(gk.Op_List[i - 1], i);
    // Star representatives fill the list from its last entry, index 191, while the operators of
    // G_k fill it from the front.
    EXPECT_EQ(gk.Op_List[191], 1);
    EXPECT_EQ(gk.Coset_Ops[0][0], 0);
    for (int r = 2; r <= 8; ++r) EXPECT_EQ(gk.Coset_Ops[r - 1][0], r);
    const auto lines = report_lines(gk);
    EXPECT_TRUE(has_line(lines, " => The star of K is formed by the following   1 vectors:"));
    EXPECT_TRUE(has_line(lines, " => K .. IS .. equivalent to -K "));
    int members = 0;
    for (const auto& l : lines) members += l.find("k_") != std::string::npos;
    EXPECT_EQ(members, 1);
  }
}

TEST(PropagationVectorsTest, GeneralVectorInCentrosymmetricGroup) {
  const auto g = group("P 21/c");
  const V3 k{0.1, 0.2, 0.3};
  KPV::Little_Group_K gk;
  KPV::Build_Little_Group_K(k, g, gk);
  EXPECT_EQ(gk.Num_Gk_Ops, 1);
  // Num_Ops leaves out the operators made by the inversion: P 21/c has 2 here and 4 in all, and a
  // general vector has 4 distinct images.
  EXPECT_EQ(gk.Num_Star, 2 * g.Num_Ops);
  EXPECT_FALSE(gk.K_Equiv_Minus_K);
  // Representatives from position 192 downwards, each star member the image of its operator.
  for (int i = 1; i <= gk.Num_Star; ++i) {
    EXPECT_EQ(gk.Op_List[192 - i], i);
    EXPECT_EQ(gk.Coset_Ops[0][i - 1], i == 1 ? 0 : i);
  }
  EXPECT_EQ(gk.Op_List[1], 0);
  const auto lines = report_lines(gk);
  EXPECT_TRUE(has_line(lines, " => K .. IS NOT .. equivalent to -K "));
  EXPECT_TRUE(has_line(lines, " => The input propagation vector is: K=(  0.1000  0.2000  0.3000 )"));
  EXPECT_TRUE(has_line(lines, "      1 SYMM(  1) = x,y,z"));
  bool warning = false;
  for (const auto& l : lines) warning |= l.find("non-centrosymmetric") != std::string::npos;
  EXPECT_FALSE(warning);
  // Member 3 is -k in P 21/c (operator 3 the inversion): its prefix marks it.
  bool eqv = false;
  for (const auto& l : lines) eqv |= l.rfind("  Eqv. -K: k_3  = (", 0) == 0;
  EXPECT_TRUE(eqv);
}

TEST(PropagationVectorsTest, CosetsAndWarningInAcentricGroup) {
  const auto g = group("P 2 2 2");
  const V3 k{0.5, 0.2, 0};
  KPV::Little_Group_K gk;
  KPV::Build_Little_Group_K(k, g, gk);
  EXPECT_FALSE(gk.K_Equiv_Minus_K);
  // G_k: identity and the 2-fold whose rotation keeps (0.5,0.2,0) up to a lattice vector.
  EXPECT_EQ(gk.Num_Gk_Ops, 2);
  // Four operators with two in G_k leave 4 / 2 = 2 star members.
  EXPECT_EQ(gk.Num_Star, 2);
  // Column 2 holds the representative and the further operator of the second coset.
  EXPECT_NE(gk.Coset_Ops[0][1], 0);
  EXPECT_NE(gk.Coset_Ops[1][1], 0);
  EXPECT_EQ(gk.Coset_Ops[2][1], 0);
  const auto lines = report_lines(gk);
  EXPECT_TRUE(has_line(
      lines, " => The original space group is non-centrosymmetric and K is not equivalent to -K"));
  EXPECT_TRUE(has_line(lines, "    to be real values.   "));
  int rows = 0;
  for (const auto& l : lines) rows += l.rfind(std::string(49, ' ') + "Op: (", 0) == 0;
  EXPECT_EQ(rows, 2);  // the further operators of member 1 (one) and of member 2 (one)
}

TEST(PropagationVectorsTest, ConstructionStartsFromScratch) {
  const auto g1 = group("P 21/c");
  const auto g2 = group("P m m m");
  KPV::Little_Group_K alone, reused;
  KPV::Build_Little_Group_K({0.1, 0.2, 0.3}, g1, alone);
  // Fills all eight front entries first; the next build uses one, so leftovers would show when the
  // whole arrays are compared.
  KPV::Build_Little_Group_K({0, 0, 0}, g2, reused);
  KPV::Build_Little_Group_K({0.1, 0.2, 0.3}, g1, reused);
  EXPECT_EQ(alone.Num_Gk_Ops, reused.Num_Gk_Ops);
  EXPECT_EQ(alone.Num_Star, reused.Num_Star);
  EXPECT_EQ(alone.K_Equiv_Minus_K, reused.K_Equiv_Minus_K);
  EXPECT_EQ(alone.Op_List, reused.Op_List);
  EXPECT_EQ(alone.Coset_Ops, reused.Coset_Ops);
  EXPECT_EQ(alone.Star_K, reused.Star_K);
}

TEST(PropagationVectorsTest, KIsInStar) {
  const auto g = group("P 21/c");
  const V3 k{0.1, 0.2, 0.3};
  KPV::Little_Group_K gk;
  KPV::Build_Little_Group_K(k, g, gk);
  EXPECT_TRUE(KPV::K_Is_In_Star(k, k, gk));
  // Equivalent by a lattice vector, but the comparison is direct.
  EXPECT_FALSE(KPV::K_Is_In_Star(k, {1.1, 0.2, 0.3}, gk));
  // The last argument alone does not admit -k: K_Equiv_Minus_K is false for this vector, while for
  // (0.5,0,0) below it is true and the same call succeeds.
  EXPECT_FALSE(KPV::K_Is_In_Star(k, {-0.1, -0.2, -0.3}, gk, true));

  const auto p1 = group("P 1");
  KPV::Little_Group_K half;
  KPV::Build_Little_Group_K({0.5, 0, 0}, p1, half);
  EXPECT_TRUE(half.K_Equiv_Minus_K);
  EXPECT_TRUE(KPV::K_Is_In_Star({0.5, 0, 0}, {-0.5, 0, 0}, half, true));
  EXPECT_FALSE(KPV::K_Is_In_Star({0.5, 0, 0}, {-0.5, 0, 0}, half));
  EXPECT_FALSE(KPV::K_Is_In_Star({0.5, 0, 0}, {-0.5, 0, 0}, half, false));

  KPV::Little_Group_K empty;
  EXPECT_FALSE(KPV::K_Is_In_Star(k, k, empty));
}

}  // namespace
