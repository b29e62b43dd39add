// The data of graphics/detector_viewer: the job's block and the types it is made of.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_instrm_data.h"

namespace graviel2006 {

// What a kind of plot of the viewer last used: the target's area (fractions) and units, the
// presentation-graphics plot area (fractions) and data range, and the Z range drawn.
struct Plot_Zone_Record {
  std::array<double, 4> area{0, 1, 0, 1};        // X from, X to, Y from, Y to
  std::array<double, 4> units{0, 1, 0, 1};       // X low, Y low, X high, Y high
  std::array<int, 2> unused{0, 1};
  std::array<double, 4> plot_area{0, 1, 0, 1};   // X from, X to, Y from, Y to
  std::array<double, 4> plot_units{0, 1, 0, 1};  // X from, X to, Y from, Y to
  std::array<double, 2> z_range{0, 1};
};

struct Detector_Viewer_State {
  int Win2D_Handle = 0;
  std::array<int, 2> Win2D_Pane{0, 0};
  int WinSection_Handle = -1;
  int WinGL_Handle = -1;
  int Display_Mode = 0;     // 0 image, 1 omega-scan curve
  int Second_Plot = 0;      // 0 none, 1 cross section, 2 OpenGL surface
  int Intensity_Scale = 0;  // 0 linear, 1 logarithmic, 2 square root
  int Select_Line = 0;
  bool Plot_Shown = false;
  bool Recip_Space = false;
  bool View_H = false, View_K = false, View_L = true;
  bool Projection_All = false;
  bool Load_Instrm_Settings = false;
  bool Detector_Known = false;
  std::string Instrm_Name2D;
  int NPix_X = 0, NPix_Y = 0, NPix_Frame = 0;
  std::array<double, 2> X_Range{1, 1}, Y_Range{1, 1};
  std::vector<double> X_Axis, Y_Axis;
  std::vector<double> Detector_Image;  // (columns, rows), column index fastest
  std::vector<KSX_Instrm_Data::SXTAL_Numor_Type> Numors;
  bool Numors_Read = false;
  int Numor_First = 0, Numor_Last = 0, N_Numors = 0;
  int Numor_Shown = 0, Current_Numor = 0;
  int Current_Frame = 0, N_Frames = 0;
  // The reciprocal-space grid of the current numor.
  std::array<int, 3> N_Div{0, 0, 0};
  std::vector<double> H_Axis, K_Axis, L_Axis;
  std::array<double, 3> HKL_Min{}, HKL_Max{}, HKL_Step{};
  std::vector<double> HKL_Volume;  // (N1, N2, N3), H index fastest
  std::array<double, 4> Image_Range_Shown{};
  std::array<double, 4> Zoom_Window{};
  std::array<Plot_Zone_Record, 3> Plot_Zone{};  // 1 image, 2 omega scan, 3 cross section
  std::array<std::array<double, 2>, 50> Section_Points{};
  std::array<double, 50> Section_Values{};
  bool Numor_List_Valid = false;
  bool UB_Given = false;
  std::array<std::array<double, 3>, 3> UB_Viewer{};
  // The listing of the data directory: numor numbers (-1 for other names) and file names.
  std::vector<int> Dir_Numors;
  std::vector<std::string> Dir_Files;
  std::string Plot_Title;
  std::vector<double> Scan_Values;
  double& volume(int jh, int jk, int jl) {
    return HKL_Volume[static_cast<std::size_t>((jh - 1) + N_Div[0] * ((jk - 1) + N_Div[1] * (jl - 1)))];
  }
};
// The detector viewer.
struct Detector_Viewer_Block {
  Detector_Viewer_State Viewer;
  // The plot area of the last drawing in page units (at first the drawing's X0, X1, Y0, Y1), for
  // the mouse's conversion to plot units.
  std::array<double, 4> Area{180, 1020, 120, 680};
  int Image_Bitmap = 0;
  // Rubber band of the mouse: active, start and last point in page units.
  bool Rubber = false;
  double Rubber_X0 = 0, Rubber_Y0 = 0, Rubber_X1 = 0, Rubber_Y1 = 0;
};

// The 20 fields of a zone record in their order (1-4 area, 5-8 units, 9-10 the integers,
// 11-14 plot area, 15-18 plot units, 19-20 Z range); an absent one is skipped.
using Plot_Zone_Inputs = std::array<std::optional<double>, 20>;
using Plot_Zone_Outputs = std::array<double*, 20>;

}  // namespace graviel2006
