// The error states of the mathematics modules: which routines keep an earlier state, and that a
// routine that clears it on entry reports no error after a success.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <complex>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"

namespace {

namespace mg = KSX_Math_General;
namespace m3 = KSX_Math_3D;
using Mat = ksx::Matrix<double>;

Mat identity(int n) {
  Mat a(n, n);
  for (int i = 1; i <= n; ++i) a(i, i) = 1.0;
  return a;
}

using Named_Calls = std::vector<std::pair<std::string, std::function<void()>>>;

// Each call, made with the error state clear and then set, leaves it as it was.
void expect_state_kept(const Named_Calls& calls) {
  for (const auto& [name, call] : calls) {
    for (bool earlier : {false, true}) {
      mg::MathGen_Error = earlier;
      mg::MathGen_Error_Text = earlier ? " an earlier failure" : "";
      call();
      EXPECT_EQ(mg::MathGen_Error, earlier) << name;
      EXPECT_EQ(mg::MathGen_Error_Text, earlier ? " an earlier failure" : "") << name;
    }
  }
}

// The scalar helpers, searches, splines and exchanges keep an earlier error state, whether their
// arguments fit or not; only an integer overflow of factorial, pgcd and ppcm sets it.
TEST(MathGenErrorState, HelpersLeaveTheErrorStateAlone) {
  const std::vector<double> x{1, 2, 3, 4}, y{1, 4, 9, 16}, two{1, 2};
  const std::vector<int> i2{1, 2}, i3{1, 2, 3};
  const Named_Calls calls = {
      {"factorial", [] { mg::factorial(5); }},
      {"pgcd", [] { mg::pgcd(12, 18); }},
      {"ppcm", [] { mg::ppcm(4, 6); }},
      {"equal_vector_i", [&] { mg::equal_vector_i(i2, i2, 3); mg::equal_vector_i(i2, i2, 2); }},
      {"co_linear_r", [&] { mg::co_linear_r(two, two, 3); mg::co_linear_r(two, two, 2); }},
      {"euclidean_norm", [&] { mg::euclidean_norm(5, x); mg::euclidean_norm(4, x); }},
      {"equal_matrix_r",
       [] {
         mg::equal_matrix_r(identity(2), identity(2), 3);
         mg::equal_matrix_r(identity(2), identity(2), 2);
       }},
      {"locate_r", [&] { mg::locate_r(x, 5, 2.5); mg::locate_r(x, 4, 2.5); }},
      {"swap_iv",
       [&] {
         std::vector<int> a = i2, b = i3, c = i2;
         mg::swap_iv(a, b);
         mg::swap_iv(a, c);
       }},
      {"spline",
       [&] {
         std::vector<double> y2;
         mg::spline(x, y, 5, 0.0, 0.0, y2);
         mg::spline(x, y, 4, 0.0, 0.0, y2);
         double v = 0;
         mg::splint(x, y, y2, 4, 2.5, v);
       }},
  };
  expect_state_kept(calls);
  mg::init_err_mathgen();
  mg::factorial(13);
  EXPECT_TRUE(mg::MathGen_Error);
  mg::init_err_mathgen();
}

// The LU, determinant, inversion and sorting routines and the Householder reduction and sort
// steps keep an earlier error state, whether their arguments fit or not.
TEST(MathGenErrorState, LinearAlgebraStepsLeaveTheErrorStateAlone) {
  const Named_Calls calls = {
      {"lu_decomp",
       [] {
         for (Mat a : {identity(3), Mat(3, 2), Mat(2, 2)}) {
           double d = 0;
           bool singular = false;
           std::vector<int> indx;
           mg::lu_decomp(a, d, singular, indx);
           std::vector<double> b{1, 2, 3};
           mg::lu_backsub(a, indx, b);
         }
       }},
      {"determinants",
       [] {
         double d = 0;
         mg::determinant_r(identity(2), 2, d);
         mg::determinant_r(identity(2), 3, d);
         mg::determinant_c(ksx::Matrix<std::complex<double>>(2, 2), 3, d);
       }},
      {"invert_matrix",
       [] {
         Mat b;
         bool singular = false;
         mg::invert_matrix(identity(2), b, singular);
         mg::invert_matrix(Mat(2, 2), b, singular);
         mg::invert_matrix(Mat(3, 2), b, singular);
       }},
      {"matinv",
       [] {
         Mat a = identity(2);
         mg::matinv(a, 2);
         mg::matinv(a, 3);
       }},
      {"in_sort",
       [] {
         std::vector<int> q;
         mg::in_sort({3, 1}, 2, {1, 2}, q);
         mg::in_sort({3, 1}, 2, {1, 3}, q);
       }},
      {"tred",
       [] {
         Mat a = identity(2);
         std::vector<double> d(2), e(2);
         mg::tred1(a, 2, d, e);
         mg::tred2(a, 2, d, e);
         mg::tred2(a, 3, d, e);
       }},
      {"eigsrt",
       [] {
         std::vector<double> d{1, 2};
         Mat v = identity(2);
         mg::eigsrt(d, v, 2, 1);
         mg::eigsrt(d, v, 3, 0);
       }},
  };
  expect_state_kept(calls);
  mg::init_err_mathgen();
}

TEST(Math3DErrorState, ARegularInverseAfterASingularOneReportsNoError) {
  std::array<std::array<double, 3>, 3> b{};
  int ierr = 0;
  m3::init_err_math3d();
  m3::matrix_inverse({{{1, 2, 3}, {2, 4, 6}, {0, 1, 4}}}, b, ierr);
  ASSERT_TRUE(m3::Math3D_Error);
  m3::matrix_inverse({{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}}, b, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(m3::Math3D_Error);
  EXPECT_EQ(m3::Math3D_Error_Text, "");
  EXPECT_EQ(b[1][1], 0.25);
}

}  // namespace
