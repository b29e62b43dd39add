// The viewer's program-wide state: one instance for the whole run, read and written directly.
// Only the blocks used by the computations built so far are held here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"

namespace zendrel {

// One electron-diffraction plane.
struct ED_Plane_Type {
  double u1_modulus = 0.0;  // 1/Angstrom
  double u2_modulus = 0.0;  // 1/Angstrom
  double angle = 0.0;       // between u1 and u2, degrees
  double ref_angle = 0.0;   // degrees
  std::array<int, 3> hkl_u1{};
  std::array<int, 3> hkl_u2{};
  char centring = 'P';
  bool use = true;
  int node_u1 = 0;  // 1-based row of the node u1 in the point list, 0 when not set
  int node_u2 = 0;  // the same for u2
};

inline constexpr int Max_ED_Planes = 40;

// Run and resolution.
inline double Dmin = 1.0;
inline bool ED_Mode = false;

// Electron-diffraction planes.
inline std::array<ED_Plane_Type, Max_ED_Planes> ED_Planes{};
inline int Num_ED_Planes = 0;
inline std::array<std::array<int, 3>, Max_ED_Planes> ED_Plane_Uvw{};
inline std::array<std::string, Max_ED_Planes> ED_Plane_Labels{};
// Settings of the plane file, kept for the whole run.
inline double Camera_Constant = 1.0;
inline double Recip_Length_Tol = 0.002;
inline double Angular_Tol = 0.5;
inline int Max_Unindexed = 0;

// Box of the 3-D points: [axis x, y, z][0 minimum, 1 maximum] (1/Angstrom).
inline std::array<std::array<double, 2>, 3> Xyz_Limits{};

// Cells: cell 1 is Current_Cell, cells 2 and 3 the Extra_Cells; Num_Cells of them in use.
inline KSX_Crystal_Metrics::Cell_Type Current_Cell;
inline std::array<KSX_Crystal_Metrics::Cell_Type, 2> Extra_Cells{};
inline int Num_Cells = 0;

// Cell axes of the lattice view: [cell][point][component], point 0 the origin, points 1-3 the
// Cartesian a*, b*, c*.
using Cell_Axes_Type = std::array<std::array<std::array<double, 3>, 4>, 3>;
inline Cell_Axes_Type Cell_Axes{};
inline Cell_Axes_Type Cell_Axes_View{};
inline std::array<std::array<double, 3>, 3> Cell1_Cart_Inverse{};

// Size unit of the plane view's symbols.
inline double Symbol_Size = 0.0;

// The point list: per point x, y, z (1/Angstrom), intensity, d-spacing (Angstrom).
inline int Reflec_Capacity = 0;
inline int Num_Reflec = 0;
inline std::vector<std::array<double, 5>> Reflec_Cart;
inline std::vector<std::array<int, 3>> Reflec_Hkl;
inline std::vector<bool> Reflec_Inside;

}  // namespace zendrel
