// Symmetry ties of anisotropic displacement coefficients under an operator, alone and over the
// stabiliser of special positions.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
using Codes = std::array<int, 6>;
using Multip = std::array<double, 6>;
using Beta = std::array<double, 6>;  // b11, b22, b33, b12, b13, b23

void relations(const std::string& op, Codes& c, Multip& m) {
  sym_b_relations_st(op, c, m);
  EXPECT_FALSE(Symm_Error) << op << ": " << Symm_Error_Text;
}

TEST(SymmetryAdpRelations, SingleOperators) {
  struct Case {
    const char* op;
    Codes codes;
    Multip multip;
  };
  const std::vector<Case> cases{
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 1, 0}},
      {"z,x,y", {1, 1, 2, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      {"-y,x,z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 0, 1, 1}},
      // Hexagonal axes: the row of b12 overrides its earlier tie to b11.
      {"-y,x-y,z", {1, 1, 3, 2, 5, 5}, {1, 1, 1, 0.5, 1, 0.5}},
  };
  for (const Case& c : cases) {
    Codes codes{};
    Multip multip{};
    relations(c.op, codes, multip);
    EXPECT_EQ(codes, c.codes) << c.op;
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(multip[i], c.multip[i]) << c.op << " " << i;
  }
  // The record form gives the same.
  SymOp_Type op;
  read_xsym("-y,x,z", 1, op.Rotation, op.Translation);
  Codes codes{};
  Multip multip{};
  sym_b_relations_op(op, codes, multip);
  EXPECT_EQ(codes, (Codes{1, 1, 3, 4, 5, 5}));
}

TEST(SymmetryAdpRelations, UnreadableTextFixesEverything) {
  Codes codes{};
  Multip multip{};
  sym_b_relations_st("", codes, multip);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(codes, (Codes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(multip, (Multip{0, 0, 0, 0, 0, 0}));
}

// Whether beta satisfies every tie b_i = m_i b_code(i) of one operator.
bool satisfies(const Beta& beta, const Codes& codes, const Multip& multip) {
  for (int i = 0; i < 6; ++i)
    if (std::abs(beta[i] - multip[i] * beta[codes[i] - 1]) > 1e-12) return false;
  return true;
}

// Over the stabiliser of a special position, the ties of its operators hold for a tensor of
// the site symmetry and fail for one that breaks it.
TEST(SymmetryAdpRelations, SpecialPositions) {
  struct Case {
    const char* group;
    std::array<double, 3> x;
    Beta invariant;
    Beta broken;
  };
  const std::vector<Case> cases{
      // 4mm on (0,0,z): b11 = b22, no cross terms.
      {"P 4 m m", {0, 0, 0.3}, {0.01, 0.01, 0.02, 0, 0, 0}, {0.01, 0.01, 0.02, 0.001, 0, 0}},
      // 3 on (x,x,x): equal diagonal and equal cross terms.
      {"P 2 1 3", {0.2, 0.2, 0.2}, {0.01, 0.01, 0.01, 0.002, 0.002, 0.002},
       {0.01, 0.01, 0.01, 0.002, 0.001, 0.002}},
      // 3 on (0,0,z) on hexagonal axes: b12 = b11 / 2.
      {"P 3", {0, 0, 0.1}, {0.02, 0.02, 0.03, 0.01, 0, 0}, {0.02, 0.02, 0.03, 0.02, 0, 0}},
      // 2/m on (0,0,0) of C 2/m: b12 = b23 = 0.
      {"C 2/m", {0, 0, 0}, {0.01, 0.02, 0.03, 0, 0.004, 0}, {0.01, 0.02, 0.03, 0.001, 0.004, 0}},
  };
  for (const Case& c : cases) {
    SpaceGroup_Type g;
    Set_SpaceGroup(c.group, g);
    ASSERT_FALSE(Symm_Error) << c.group;
    int order = 0;
    std::vector<int> ptr;
    std::vector<std::array<double, 3>> atr;
    get_stabilizer(c.x, g, order, ptr, atr);
    ASSERT_GT(order, 1) << c.group;
    bool broken_fails = false;
    for (int k = 0; k < order; ++k) {
      Codes codes{};
      Multip multip{};
      relations(g.Op_Texts[ptr[k] - 1], codes, multip);
      EXPECT_TRUE(satisfies(c.invariant, codes, multip))
          << c.group << " " << g.Op_Texts[ptr[k] - 1];
      if (!satisfies(c.broken, codes, multip)) broken_fails = true;
    }
    EXPECT_TRUE(broken_fails) << c.group;
  }
}

}  // namespace
