// The hkl list tool: the unique reflections of a cell and space group between the sin theta /
// lambda limits of a 2theta range, sorted by sin theta / lambda and written with their
// multiplicity, d-spacing and 2theta to gen_hkl.out and gen_hkl_out.txt in the current folder.
// The parameters persist between runs.
#pragma once

#include <array>
#include <string>

#include "graviel/model/hkl_generation_types.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace graviel {

struct Graviel_Job;

void hkl_generation(Graviel_Job& G);
void init_hkl_generation_parameters(Graviel_Job& G);
void get_hkl_generation_parameters(Graviel_Job& G, int& ok);
void verif_cell_parameters(Graviel_Job& G);
void calcul_2theta(double stl, double wavelength, double& two_theta);

}  // namespace graviel
