// The block of pattern_arithmetic and the types it is made of, without the routines
// (declared in graviel/calc/pattern_arithmetic.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Pattern_Arithmetic_Block {
  // Remembered between calls: the reference patterns of the sum and the average, the two
  // patterns of the difference.
  int sum_reference = 0, average_reference = 0, difference_a = 0, difference_b = 0;
};

}  // namespace graviel
