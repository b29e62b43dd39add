// The block of hkl_generation and the types it is made of, without the routines
// (declared in graviel/calc/hkl_generation.h).
#pragma once

#include <array>
#include <string>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace graviel {

struct Hkl_Generation_Parameters_Type {
  std::array<double, 6> hkl_cell{};  // a, b, c (angstroms), alpha, beta, gamma (degrees)
  double hkl_wavelength = 0.0;
  double hkl_two_theta_min = 0.0, hkl_two_theta_max = 0.0;
  double hkl_stl_min = 0.0, hkl_stl_max = 0.0;
  std::string hkl_sg_symbol;  // 20
  int hkl_sg_number = 0;      // 1..230, the list entry selected
  int hkl_nref = 0;
  int hkl_window = 0;
  int hkl_initialised = 0;
  std::string hkl_file_out, hkl_file_txt;  // 256
  std::string hkl_title;                   // 32
  KSX_Crystallographic_Symmetry::SpaceGroup_Type hkl_space_group;
};

struct Hkl_Generation_Block {
  Hkl_Generation_Parameters_Type hkl_generation_parameters;
  // The names of the 230 space groups, entry n - 1 for group n: blank until
  // definition_space_groups writes them (at the tool's first use).
  std::array<std::string, 230> space_group_symbol{};
};

struct Graviel_Job;

}  // namespace graviel
