// The text of the Fourier-coefficient expressions: letters, constants, factoring and the phase
// form of conjugate real and imaginary parts.
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <memory>

#include "math/ksx_math_general.h"
#include "modalix/modalix_data.h"

namespace {
using cf = std::complex<float>;

// A constant moves outside the bracket when the non-zero components share it in each term; a 0
// does not prevent this. With r0 and r1 mixed, each component keeps its own.
TEST(FourierExpressions, JoinFactorsACommonConstantOnly) {
  EXPECT_EQ(Modalix::Join_Component_Expressions("r0.u-r0.v", "0", "r0.w"), "r0.(u-v,0,w)");
  EXPECT_EQ(Modalix::Join_Component_Expressions("r0.u", "r1.v", "0"), "(r0.u,r1.v,0)");
  EXPECT_EQ(Modalix::Join_Component_Expressions("u", "-v", "2w"), "(u,-v,2w)");
}

TEST(FourierExpressions, SkLines) {
  // This tolerance is global to the math module, so the last line of the test must put the default
  // back for tests that run later.
  KSX_Math_General::set_epsg(0.002);
  auto job = std::make_unique<Modalix::Modalix_Job>();
  Modalix::Modalix_Job& M = *job;
  // The index gives the name: 0.8660254 is printed as r0 and 0.5 as r1.
  M.Basis.Real_Constants = {0.8660254, 0.5};
  struct Row {
    std::vector<std::vector<cf>> basis;  // functions at one atom
    std::string expected;
  };
  // Letters follow the order of the functions, so the fourth one gets p even though it is
  // imaginary. In the phase rows 0.8660254 + 0.5i has modulus 1 and angle 30 degrees, and 30/360 =
  // 0.0833333; the conjugate only turns the sign.
  const std::vector<Row> table = {
      {{{0, 0, -1}}, "       Sk(1): (0,0,-u)"},
      {{{0, 0, 0}}, "       Sk(1):"},
      {{{1, 0, 0}, {0, 1, 0}}, "       Sk(1): (u,v,0)"},
      {{{cf(0, 1), 0, 0}}, "       Sk(1): i.(u,0,0)"},
      {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {cf(0, 1), 0, 0}}, "       Sk(1): (-u,v,2w)+i.(p,0,0)"},
      {{{cf(0.8660254f, 0.5f), 0, 0}, {0, cf(0.8660254f, 0.5f), 0}},
       "       Sk(1): (r0+i.r1).(u,v,0) = (u,v,0) . exp{ 2.pi.i. 0.0833333}"},
      {{{cf(0.8660254f, -0.5f), 0, 0}, {0, cf(0.8660254f, -0.5f), 0}},
       "       Sk(1): (r0-i.r1).(u,v,0) = (u,v,0) . exp{-2.pi.i. 0.0833333}"},
  };
  for (const auto& r : table) EXPECT_EQ(Modalix::Sk_Expression(M, 0, r.basis), r.expected);
  KSX_Math_General::set_epsg_default();
}

}  // namespace
