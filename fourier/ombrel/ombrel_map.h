// The map model of the windowed Fourier program: the density of the unit cell as read, and the
// density on the plot limits that every drawing routine uses.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace ombrel {

struct Ombrel_Job;

struct Fourier_Map {
  std::string map_version;
  std::array<double, 6> cell{};  // a, b, c, alpha, beta, gamma
  KSX_Crystal_Metrics::Cell_Type cell_record;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group_record;
  KSX_Atoms::Xtal_Atom_List_Type atom_list;
  double rho_min = 0, rho_max = 0, rho_mean = 0, rho_sigma = 0;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
  double dx = 0, dy = 0, dz = 0;
  int n1 = 0, n2 = 0, n3 = 0;                 // grid of cell_map
  std::vector<double> cell_map;               // n1 x n2 x n3, first index fastest
  int l1 = 0, l2 = 0, l3 = 0;                 // extents of limits_map: n + 1 each
  std::vector<double> limits_map;             // l1 x l2 x l3, first index fastest
  std::array<bool, 3> oblique{};              // oblique sections along directions 1, 2, 3

  double& cell_at(int i, int j, int k) {  // 1-based
    return cell_map[static_cast<std::size_t>((i - 1) + n1 * ((j - 1) + n2 * (k - 1)))];
  }
  double limits_at(int i, int j, int k) const {  // 1-based
    return limits_map[static_cast<std::size_t>((i - 1) + l1 * ((j - 1) + l2 * (k - 1)))];
  }
};


// The most points a map grid may hold, and whether a grid of n1 x n2 x n3 points (each extent
// above 0) stays within it; tested without forming a product that could overflow.
inline constexpr long long Max_Map_Points = 1LL << 28;
inline bool Grid_Size_Allowed(long long n1, long long n2, long long n3) {
  return n1 > 0 && n2 > 0 && n3 > 0 && n1 <= Max_Map_Points && n2 <= Max_Map_Points / n1 &&
         n3 <= Max_Map_Points / (n1 * n2);
}

// Sizes cell_map and limits_map for the grid n1, n2, n3, keeping storage of the same extents.
void Allocate_Map_Arrays(Ombrel_Job& O, int n1, int n2, int n3);
// Builds limits_map, rho_min, rho_max and the oblique flags from cell_map, the limits and steps.
void Resample_Map_To_Limits(Ombrel_Job& O);

// The binary map file fourier writes: the complete read by the shell's file_kind (running
// fourier first for an input file) and its steps on the open reading channel. Failures show
// their message and set the shell's error_flag.
inline constexpr int Map_Unit = 25;
void Read_Map_Binary(Ombrel_Job& O);
void Read_Map_Binary_Header(Ombrel_Job& O);
void Read_Map_Binary_Density(Ombrel_Job& O);
void Read_Map_Binary_Peaks(Ombrel_Job& O);
// The header, the density (on arrays sized for the header's grid) and the peaks of the open
// file, stopping at the first failure.
void Read_Map_Binary_Contents(Ombrel_Job& O);

}  // namespace ombrel
