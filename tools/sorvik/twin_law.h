// Twin laws of a data-reduction run: the twin items of the control file, the direct and inverse
// matrices that map the input indices onto those of each domain, the listing of the law, the
// contributing domains of one observation, and the scattering vector of a normal-beam
// diffractometer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace sorvik {

inline constexpr int Max_Domains = 24;

struct Twin_Law {
  std::string name;
  int type = 0;
  int n_domains = 0;
  bool read_ok = false;
  bool ub_given = false, trf_given = false, spg_given = false;
  std::string domain_spg;
  std::array<std::array<double, 3>, 3> ub{}, trf{}, ub_inverse{};
  std::array<std::array<double, 3>, Max_Domains> axis{};
  std::array<double, Max_Domains> angle{};
  std::array<std::array<std::array<double, 3>, 3>, Max_Domains> rot{}, direct{}, inverse{};
  double wavelength = 0.0;
  double delta = 0.5;
  std::string error;  // set when reading stopped on an error (also written to the screen)
  std::size_t error_line = 0;               // 1-based position in the lines of that error
};

// Reads the twin items from the lines (the control file after its TWIN line, from position
// next); next is left after TWIN_end or at the end. Sets tw.read_ok. Errors go to screen_unit.
void Read_Twin_Law_Items(const std::vector<std::string>& lines, std::size_t& next, Twin_Law& tw, int screen_unit);
// Lists the law into the listing unit and computes the final matrices (nothing unless read_ok);
// errors go to screen_unit.
void Calc_Twin_Domains(Twin_Law& tw, int listing_unit,
                       const KSX_Crystal_Metrics::Cell_Type* cell, int screen_unit);
// Domain indices and flags (1 contributes, 0 not, -1 absent in the domains' group) of one
// observation; angles are 2theta, omega, chi, phi in degrees. Errors go to screen_unit.
void Calc_Domain_Indices(const Twin_Law& tw, const std::array<double, 3>& h,
                         std::array<std::array<double, 3>, Max_Domains>& domain_hkl,
                         std::array<int, Max_Domains>& domain_flag,
                         const std::array<double, 4>* angles,
                         const KSX_Crystallographic_Symmetry::SpaceGroup_Type* spg, int screen_unit);
// Scattering vector (1/Angstrom) at the normal-beam angles gamma, omega, nu (degrees).
std::array<double, 3> Calc_Z1_Normal_Beam(double wavelength, double gamma, double omega, double nu);

}  // namespace sorvik
