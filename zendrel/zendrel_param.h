// The viewer's state: blocks of one object, one instance per run, passed to the routines that use it.
#pragma once

#include <array>
#include <map>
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

// Cell axes of the lattice view: [cell][point][component], point 0 the origin, points 1-3 the
// Cartesian a*, b*, c*.
using Cell_Axes_Type = std::array<std::array<std::array<double, 3>, 4>, 3>;

// Detector description of the psd_data block (read, not used by any view).
struct Area_Detector_Type {
  std::string name;
  double distance = 0.0;
  double pixel_h = 0.0, pixel_v = 0.0;
  int n_h = 0, n_v = 0;
  int type = 0;
  std::array<double, 3> other{};
};

struct Circle_Type {
  int colour = 0;
  double d = -1.0;
};

// ---- Run, files and messages ----
struct Run_Block {
  std::string Suite_Dir;
  std::string OS_Tag;
  char Path_Sep = '/';
  std::string Work_Dir;
  std::string Last_Dir;
  std::string Start_Dir;
  std::string Input_File;
  std::string Export_Stem;
  std::string Hkl_File, Ref_File, Eld_File;
  bool Error_Flag = false;
  bool File_Refused = false;  // the last job file read gave no usable cell: it was not taken
  int Exit_Request = 0;
};

// ---- The job from the input file ----
struct Job_Block {
  std::string Title;
  // Cells: cell 1 is Current_Cell, cells 2 and 3 the Extra_Cells; Num_Cells of them in use.
  int Num_Cells = 0;
  KSX_Crystal_Metrics::Cell_Type Current_Cell;
  std::array<KSX_Crystal_Metrics::Cell_Type, 2> Extra_Cells{};
  KSX_Crystallographic_Symmetry::SpaceGroup_Type Space_Group;
  std::string Laue_Class;
  std::string Radiation;
  std::string Scatt_Type = "XRA";
  KSX_Atoms::Xtal_Atom_List_Type Atom_List;
  double Dmin = 1.0;
  double Dmax = 50.0;
  double Wavelength = 0.0;
  double Det_Sample_Dist = 0.0;
  int Geometry = -1;
  // Box of the 3-D points: [axis x, y, z][0 minimum, 1 maximum] (1/Angstrom).
  std::array<std::array<double, 2>, 3> Xyz_Limits{};
  bool ED_Mode = false;
  bool Angles_Mode = false;
  // Electron-diffraction planes.
  std::array<ED_Plane_Type, Max_ED_Planes> ED_Planes{};
  int Num_ED_Planes = 0;
  std::array<std::string, Max_ED_Planes> ED_Plane_Labels{};
  std::array<std::array<int, 3>, Max_ED_Planes> ED_Plane_Uvw{};
  // Settings of the plane file, kept for the whole run.
  double Camera_Constant = 1.0;
  double Recip_Length_Tol = 0.002;
  double Angular_Tol = 0.5;
  int Max_Unindexed = 0;
  Area_Detector_Type Area_Detector;
  // Reflections of the job file (stl the sin(theta)/lambda) and the measured records: REFFIL
  // records of seven words (h, k, l in words 1-3, the intensity in word 7) and ANGFIL records of
  // ten (angles in words 1-7, the reciprocal vector computed into words 8-10).
  KSX_Reflections_Utilities::Refl_List_Type Reflections;
  int Num_Reffil = 0;
  std::vector<std::array<double, 7>> Reffil_Records;
  std::vector<std::array<double, 10>> Angfil_Records;
};

// ---- Reflections and points ----
struct Points_Block {
  // The point list: per point x, y, z (1/Angstrom), intensity, d-spacing (Angstrom).
  int Reflec_Capacity = 0;
  int Num_Reflec = 0;
  std::vector<std::array<double, 5>> Reflec_Cart;
  std::vector<std::array<int, 3>> Reflec_Hkl;
  std::vector<bool> Reflec_Inside;
  // Estimated reflections last listed (stl field the d-spacing) and their Cartesian positions.
  KSX_Reflections_Utilities::Refl_List_Type Plane_Refl_List;
  std::vector<std::array<double, 3>> Plane_Refl_XY;
  // The listing of the last cell search, as written to standard output.
  std::string Cell_Search_Listing;
};

// ---- The 2-D plane view ----
struct View_2D_Block {
  bool View_2D_On = false;
  int View_Axis = 0;
  std::array<std::array<double, 3>, 2> Plane_Basis{};
  KSX_Crystal_Metrics::Zone_Basis_Type Zone_Axis;
  std::array<int, 4> Layer{};
  std::array<std::array<int, 4>, 2> Layer_Limits{};  // [0 lowest, 1 highest][axis]
  int Intensity_Kind = 0;
  bool Show_Points_3D = false;
  bool Show_Absences = false;
  bool Show_Res_Circles = false;
  bool Show_Cell = false;
  double Plot_Scale = 1.0;
  std::array<double, 2> Plot_X_Range{}, Plot_Y_Range{};
  // Size unit of the plane view's symbols.
  double Symbol_Size = 0.0;
  std::string Info_Text;
  int Colour_Grid = 255;
  int Colour_Allowed = 0xFFFFFF;
  int Colour_Absent = 255 | (255 << 16);
  int Num_Circles = 0;
  std::array<Circle_Type, 10> Circles{};
  std::array<int, 3> Picked_Hkl{};
  std::array<int, 3> Hover_Hkl{};
  int Hkl_Window = -1;
  double Hkl_View_Angle1 = 22.5, Hkl_View_Angle2 = 0.0;
  // Number of REFFIL points the reflection window selected last.
  int Contour_Points = 0;
};

// ---- The 3-D lattice view ----
struct View_3D_Block {
  bool View_3D_On = false;
  int Bitmap_3D = 0;
  std::array<bool, 4> Mouse_Mode{};  // rotation about X or Y, about Z, translation, zoom
  bool Dragging = false;
  std::array<double, 2> Press_Point{};
  std::array<int, 2> Press_Pixel{};
  double Shift_X = 0.0, Shift_Y = 0.0;
  double Zoom_3D = 1.0;
  Cell_Axes_Type Cell_Axes{};
  Cell_Axes_Type Cell_Axes_View{};
  std::array<std::array<double, 3>, 3> Cell_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<std::array<double, 3>, 3> Cell1_Cart_Inverse{};
  std::array<std::array<double, 3>, 3> View_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // [cell][axis][0 lowest, 1 highest multiple]
  std::array<std::array<std::array<int, 2>, 3>, 3> Cell_Ranges = [] {
    std::array<std::array<std::array<int, 2>, 3>, 3> r{};
    for (auto& cell : r)
      for (auto& axis : cell) axis = {-3, 3};
    return r;
  }();
  std::array<bool, 3> Cell_Shown{};
  std::array<bool, 3> Cell_Moves{true, true, true};
  std::array<std::array<int, 3>, 3> Cell_Axis_Colours{};  // [cell][axis]
  std::array<int, 20> Point_Colours{};
  std::array<double, 6> Dyn_Cell{5, 5, 5, 90, 90, 90};
  std::array<double, 6> Dyn_Base{};
  std::array<double, 6> Dyn_Divisor{100, 100, 100, 100, 100, 100};
  std::string Dyn_System;
};

// ---- Open modeless dialogs ----
struct Dialogs_Block {
  bool Cells_Dialog_Open = false;
  bool ED_Angles_Open = false;
};

// ---- The main window: menu states, editor windows and graphics units ----
struct Window_Block {
  std::map<int, bool> Checked;
  std::map<int, bool> Enabled;
  std::map<int, bool> Editor_Windows;  // child windows of the ASCII editor
  std::string Editor_File;             // the file the editor last opened
  // The graphics units last set by the viewer (left, bottom, right, top).
  std::array<double, 4> Units_Now{0, 0, 1, 1};
};

// The viewer's data of one run: a fresh instance starts a fresh program.
struct Zendrel_State {
  Run_Block Run;
  Job_Block Job;
  Points_Block Points;
  View_2D_Block View_2D;
  View_3D_Block View_3D;
  Dialogs_Block Dialogs;
  Window_Block Window;
};

// Resets the state for a new start or after Close.
void INIT_GLOBAL_PARAMETERS(Zendrel_State& S);

}  // namespace zendrel
