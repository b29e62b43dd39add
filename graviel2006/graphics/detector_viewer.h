// The viewer of 2-D detector numors: its state (kept from one start to the next), its window
// with the panel and the graphics pane, the instrument choice and data-directory scan, the
// detector arrays, and the reciprocal-space grid of a numor.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "patterns/ksx_instrm_data.h"

namespace graviel2006 {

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
  double& volume(int jh, int jk, int jl) {
    return HKL_Volume[static_cast<std::size_t>((jh - 1) + N_Div[0] * ((jk - 1) + N_Div[1] * (jl - 1)))];
  }
};
inline Detector_Viewer_State Viewer;

// The grid of the current numor (Viewer.Numors[Current_Numor - 1]) through the detector geometry
// and the inverse UB matrix of the current orientation; a report of six lines on out.
void Build_HKL_Grid();

// The detector size of the chosen instrument, the axes and an empty image.
void Setup_Detector_Arrays();
// Lists the instrument data directory and shows the numor range in the panel.
void Scan_Data_Directory(bool keep_range);
// One field change of the panel dialog 165 (changed field, current field).
void Panel_Field_Changed(int field, int current_field);
// Draws the current image (or the title page when nothing is shown) in the graphics pane.
void Plot_Detector_Frame();
// The current frame of the current numor laid into the image and drawn.
void Show_Numor_Frame();
void Title_Page();
// The main window's command "Graviel 2D": the viewer's window and loop, until it is closed.
void Detector2D_Main();

}  // namespace graviel2006
