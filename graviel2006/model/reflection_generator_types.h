// The data of graphics/reflection_generator: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace graviel2006 {

struct GenReflType {
  double x = 0;       // position in the plot's scattering variable
  double y = 0;       // intensity of profile 1 at that position
  std::string label;  // " h k l"
};

// Cell, space group and list of the generated reflections.
struct Reflection_Generator_Block {
  int NGenRefl = 0;
  std::vector<GenReflType> GenRefl;
  std::array<double, 6> GenCell{5, 5, 5, 90, 90, 90};
  std::array<double, 6> GenCellBase{5, 5, 5, 90, 90, 90};
  std::array<double, 6> GenCellDivisor{200, 200, 200, 200, 200, 200};
  std::string GenSpaceGroup = "P b m n";
  std::string GenCrystalSystem;
  std::string GenMessage;
  bool HKLGenShown = false;
};

}  // namespace graviel2006
