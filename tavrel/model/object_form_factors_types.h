// Form factors of shaped objects: the set-up of each object (the cycle it was listed in and the
// rotation matrices of its last angles) and the cycle the heading was written in, kept in the
// refinement job.
#pragma once

#include <array>
#include <vector>

namespace tavrel {

namespace object_form_factors {

constexpr int Max_Objects = 100;

struct Object_Setup {
  int cycle = -1;
  std::array<double, 3> angles{};
  std::array<std::array<std::array<double, 3>, 3>, 4> M{};  // M and its derivatives by Th, Phi, Chi
};

}  // namespace object_form_factors

struct Object_Form_Factors_Cache {
  std::vector<object_form_factors::Object_Setup> setups =
      std::vector<object_form_factors::Object_Setup>(object_form_factors::Max_Objects + 1);  // by object
};

}  // namespace tavrel
