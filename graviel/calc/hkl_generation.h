// The hkl list tool: the unique reflections of a cell and space group between the sin theta /
// lambda limits of a 2theta range, sorted by sin theta / lambda and written with their
// multiplicity, d-spacing and 2theta to gen_hkl.out and gen_hkl_out.txt in the current folder.
// The parameters persist between runs.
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
};

struct Graviel_Job;

void hkl_generation(Graviel_Job& G);
void init_hkl_generation_parameters(Graviel_Job& G);
void get_hkl_generation_parameters(Graviel_Job& G, int& ok);
void verif_cell_parameters(Graviel_Job& G);
void calcul_2theta(double stl, double wavelength, double& two_theta);

}  // namespace graviel
