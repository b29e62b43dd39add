#include "math/ksx_array.h"

#include <gtest/gtest.h>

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

}  // namespace
