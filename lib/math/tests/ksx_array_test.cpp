#include "math/ksx_array.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <string>
#include <type_traits>
#include <utility>

namespace {

TEST(KsxArray, KeepsLowerBoundsAndStoresByColumns) {
  ksx::Array<double, 2> a(ksx::Bounds{0, 2}, ksx::Bounds{1, 3});
  EXPECT_EQ(a.lbound(1), 0);
  EXPECT_EQ(a.ubound(1), 2);
  EXPECT_EQ(a.extent(2), 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 0; i <= 2; ++i) a(i, j) = 10 * i + j;
  // The first index runs fastest in memory.
  EXPECT_EQ(a.data()[0], a(0, 1));
  EXPECT_EQ(a.data()[1], a(1, 1));
  EXPECT_EQ(a.data()[3], a(0, 2));
  EXPECT_EQ(a(2, 3), 23);
}

TEST(KsxArray, DefaultsToBoundsFromOne) {
  ksx::Matrix<int> m(2, 4);
  EXPECT_EQ(m.lbound(1), 1);
  EXPECT_EQ(m.ubound(2), 4);
  EXPECT_EQ(m.size(), 8u);
  m(2, 4) = 7;
  EXPECT_EQ(m.data()[7], 7);
  ksx::Array<double, 1> empty(0);
  EXPECT_TRUE(empty.empty());
}

// New arrays and arrays set to zero read 0 everywhere, small and large alike (a large array of
// numbers takes its storage zeroed instead of writing it); copies and moves keep what was written.
TEST(KsxArray, NewAndZeroedArraysReadZero) {
  auto all_zero = [](const auto& a) {
    for (const auto& v : a)
      if (v != std::remove_cvref_t<decltype(v)>{}) return false;
    return true;
  };
  for (const int n : {3, 20000, 300000}) {  // up to 2 x 2.4 MB of reals
    SCOPED_TRACE(n);
    ksx::Array<double, 2> a(n, 2);
    ksx::Array<std::complex<double>, 1> c(n);
    ksx::Array<int, 1> k(ksx::Bounds{0, n});
    ksx::Array<std::string, 1> s(n);
    EXPECT_TRUE(all_zero(a) && all_zero(c) && all_zero(k) && all_zero(s));
    a(1, 1) = -1.0;
    a(n, 2) = 5.0;
    c(n) = {1.0, 2.0};
    k(0) = 7;
    s(n) = "O1";
    const ksx::Array<double, 2> copy = a;
    a.set_zero();
    c.set_zero();
    k.set_zero();
    s.set_zero();
    EXPECT_TRUE(all_zero(a) && all_zero(c) && all_zero(k) && all_zero(s));
    EXPECT_EQ(a.extent(1), n);
    EXPECT_EQ(k.lbound(1), 0);
    EXPECT_EQ(copy(n, 2), 5.0);
    EXPECT_EQ(copy(1, 1), -1.0);
    ksx::Array<double, 2> moved = copy;
    const ksx::Array<double, 2> taken = std::move(moved);
    EXPECT_EQ(taken, copy);
    a(n, 1) = 3.0;  // storage taken afresh is written as before
    a.fill(2.0);
    EXPECT_EQ(a(1, 1), 2.0);
    EXPECT_EQ(a(n, 2), 2.0);
  }
}

// A record of the kind the on-demand array holds: large, with texts.
struct Record {
  std::string Name;
  double Value = 0.0;
  std::array<double, 64> Table{};
};

TEST(KsxOnDemandArray, MakesElementsWhenWrittenAndKeepsThemInPlace) {
  ksx::On_Demand_Array<Record, 2> a(4, 3);
  EXPECT_EQ(a.size(), 12u);
  EXPECT_EQ(a.extent(1), 4);
  EXPECT_EQ(a.ubound(2), 3);
  const auto& unwritten = std::as_const(a)(4, 3);
  EXPECT_TRUE(unwritten.Name.empty());
  EXPECT_EQ(unwritten.Value, 0.0);
  Record& first = a(1, 1);
  first.Name = "Pb";
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) a(i, j).Value = i + 10 * j;
  EXPECT_EQ(&first, &a(1, 1));  // making the others moved no element
  EXPECT_EQ(first.Name, "Pb");
  EXPECT_EQ(std::as_const(a)(3, 2).Value, 23.0);
  a.set_zero();
  EXPECT_TRUE(std::as_const(a)(1, 1).Name.empty());
  EXPECT_EQ(std::as_const(a)(3, 2).Value, 0.0);
}

TEST(KsxOnDemandArray, CopiesAreDeepAndElementCopiesFollowTheSource) {
  ksx::On_Demand_Array<Record, 1> a(3);
  a(1).Name = "O1";
  a(2).Value = 2.0;
  ksx::On_Demand_Array<Record, 1> b = a;
  b(1).Name = "O2";
  EXPECT_EQ(a(1).Name, "O1");
  EXPECT_EQ(b(2).Value, 2.0);
  EXPECT_EQ(b.extent(1), 3);
  // Offsets 0..2 are the indices 1..3: a written element over a written and an unwritten one,
  // then an unwritten one over a written one.
  b.copy_element(0, 1);
  b.copy_element(0, 2);
  EXPECT_EQ(b(2).Name, "O2");
  EXPECT_EQ(b(2).Value, 0.0);
  EXPECT_EQ(b(3).Name, "O2");
  ksx::On_Demand_Array<Record, 1> c(3);
  c.copy_element(0, 1);
  a = c;
  EXPECT_TRUE(std::as_const(a)(1).Name.empty());
  EXPECT_EQ(std::as_const(a)(2).Value, 0.0);
  const ksx::On_Demand_Array<Record, 1> moved = std::move(b);
  EXPECT_EQ(moved(3).Name, "O2");
}

}  // namespace
