// The viewer's program-wide state: one instance for the whole run, read and written directly.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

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

// ---- Run, files and messages ----
inline std::string Suite_Dir;
inline std::string OS_Tag;
inline char Path_Sep = '/';
inline std::string Work_Dir;
inline std::string Last_Dir;
inline std::string Start_Dir;
inline std::string Input_File;
inline std::string Export_Stem;
inline std::string Hkl_File, Ref_File, Eld_File;
inline bool Error_Flag = false;
inline int Exit_Request = 0;

// ---- The job from the input file ----
inline std::string Title;
inline KSX_Crystallographic_Symmetry::SpaceGroup_Type Space_Group;
inline std::string Laue_Class;
inline std::string Radiation;
inline std::string Scatt_Type = "XRA";
inline KSX_Atoms::Xtal_Atom_List_Type Atom_List;
inline double Dmax = 50.0;
inline double Wavelength = 0.0;
inline double Det_Sample_Dist = 0.0;
inline int Geometry = -1;
inline bool Angles_Mode = false;

// Detector description of the psd_data block (read, not used by any view).
struct Area_Detector_Type {
  std::string name;
  double distance = 0.0;
  double pixel_h = 0.0, pixel_v = 0.0;
  int n_h = 0, n_v = 0;
  int type = 0;
  std::array<double, 3> other{};
};
inline Area_Detector_Type Area_Detector;

// Reflections of the job file (stl the sin(theta)/lambda) and the measured records: REFFIL
// records of seven words (h, k, l in words 1-3, the intensity in word 7) and ANGFIL records of
// ten (angles in words 1-7, the reciprocal vector computed into words 8-10).
inline KSX_Reflections_Utilities::Refl_List_Type Reflections;
inline int Num_Reffil = 0;
inline std::vector<std::array<double, 7>> Reffil_Records;
inline std::vector<std::array<double, 10>> Angfil_Records;

// Estimated reflections last listed (stl field the d-spacing) and their Cartesian positions.
inline KSX_Reflections_Utilities::Refl_List_Type Plane_Refl_List;
inline std::vector<std::array<double, 3>> Plane_Refl_XY;

// ---- The 2-D plane view ----
inline bool View_2D_On = false;
inline int View_Axis = 0;
inline std::array<std::array<double, 3>, 2> Plane_Basis{};
inline KSX_Crystal_Metrics::Zone_Basis_Type Zone_Axis;
inline std::array<int, 4> Layer{};
inline std::array<std::array<int, 4>, 2> Layer_Limits{};  // [0 lowest, 1 highest][axis]
inline int Intensity_Kind = 0;
inline bool Show_Points_3D = false;
inline bool Show_Absences = false;
inline bool Show_Res_Circles = false;
inline bool Show_Cell = false;
inline double Plot_Scale = 1.0;
inline std::array<double, 2> Plot_X_Range{}, Plot_Y_Range{};
inline std::string Info_Text;
inline int Colour_Grid = 255;
inline int Colour_Allowed = 0xFFFFFF;
inline int Colour_Absent = 255 | (255 << 16);
struct Circle_Type {
  int colour = 0;
  double d = -1.0;
};
inline int Num_Circles = 0;
inline std::array<Circle_Type, 10> Circles{};
inline std::array<int, 3> Picked_Hkl{};
inline std::array<int, 3> Hover_Hkl{};
inline int Hkl_Window = -1;
inline double Hkl_View_Angle1 = 22.5, Hkl_View_Angle2 = 0.0;

// ---- The 3-D lattice view ----
inline bool View_3D_On = false;
inline int Bitmap_3D = 0;
inline std::array<bool, 4> Mouse_Mode{};  // rotation about X or Y, about Z, translation, zoom
inline bool Dragging = false;
inline std::array<double, 2> Press_Point{};
inline std::array<int, 2> Press_Pixel{};
inline double Shift_X = 0.0, Shift_Y = 0.0;
inline double Zoom_3D = 1.0;
inline std::array<std::array<double, 3>, 3> Cell_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline std::array<std::array<double, 3>, 3> View_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// [cell][axis][0 lowest, 1 highest multiple]
inline std::array<std::array<std::array<int, 2>, 3>, 3> Cell_Ranges = [] {
  std::array<std::array<std::array<int, 2>, 3>, 3> r{};
  for (auto& cell : r)
    for (auto& axis : cell) axis = {-3, 3};
  return r;
}();
inline std::array<bool, 3> Cell_Shown{};
inline std::array<bool, 3> Cell_Moves{true, true, true};
inline std::array<std::array<int, 3>, 3> Cell_Axis_Colours{};  // [cell][axis]
inline std::array<int, 20> Point_Colours{};
inline std::array<double, 6> Dyn_Cell{5, 5, 5, 90, 90, 90};
inline std::array<double, 6> Dyn_Base{};
inline std::array<double, 6> Dyn_Divisor{100, 100, 100, 100, 100, 100};
inline std::string Dyn_System;

// ---- Open modeless dialogs ----
inline bool Cells_Dialog_Open = false;
inline bool ED_Angles_Open = false;

// Resets the state for a new start or after Close.
void INIT_GLOBAL_PARAMETERS();

}  // namespace zendrel
