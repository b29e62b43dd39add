// The viewer of 2-D detector numors: its state (kept from one start to the next), its window
// with the panel and the graphics pane, the instrument choice and data-directory scan, the
// detector arrays, and the reciprocal-space grid of a numor.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_instrm_data.h"

namespace graviel2006 {

struct Graviel2006_Job;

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
  int Numor_Range_First = 0, Numor_Range_Last = 0;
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

// The grid of the current numor (Viewer.Numors[Current_Numor - 1]) through the detector geometry
// and the inverse UB matrix of the current orientation; a report of six lines on out.
void Build_HKL_Grid(Graviel2006_Job& G);

// The detector size of the chosen instrument, the axes and an empty image.
void Setup_Detector_Arrays(Graviel2006_Job& G);
// Lists the instrument data directory and shows the numor range in the panel.
void Scan_Data_Directory(Graviel2006_Job& G, bool keep_range);
// One field change of the panel dialog 165 (changed field, current field).
void Panel_Field_Changed(Graviel2006_Job& G, int field, int current_field);
// Draws the part x_from..x_to, y_from..y_to of the image in the graphics pane, with its title,
// axis labels and colour key.
void Plot_Detector_Frame(Graviel2006_Job& G, double x_from, double x_to, double y_from, double y_to);
// The 20 fields of a zone record in their order (1-4 area, 5-8 units, 9-10 the integers,
// 11-14 plot area, 15-18 plot units, 19-20 Z range); an absent one is skipped.
using Plot_Zone_Inputs = std::array<std::optional<double>, 20>;
using Plot_Zone_Outputs = std::array<double*, 20>;
// Copies each requested field of zone (1..3) into its output.
void Get_Plot_Zone(const Detector_Viewer_State& s, int zone, const Plot_Zone_Outputs& out);
// Stores each given field of zone (1..3); absent fields keep their value.
void Set_Plot_Zone(Detector_Viewer_State& s, int zone, const Plot_Zone_Inputs& in);
// Is (x, y) inside the range drawn last (its limits included)?
bool In_Frame_Range(Graviel2006_Job& G, double x, double y);
// The image of the current state (a frame or the sum of all frames; in reciprocal space a
// section or projection of the grid), scaled and drawn whole.
void Plot_Frame_Contour(Graviel2006_Job& G);
void Build_Reciprocal_Image(Graviel2006_Job& G);
// The intensity scale on every cell of the image.
void Apply_Intensity_Scale(Graviel2006_Job& G);
// The omega-scan curve of the current numor (Display_Mode 1) and its drawing.
void Calc_Section_Profile(Graviel2006_Job& G);
void Plot_Scan_Profile(Graviel2006_Job& G);
// Redraws the graphics pane by Display_Mode.
void Refresh_Detector_View(Graviel2006_Job& G);
// One command of the viewer's tool bar.
void Detector2D_Toolbar(Graviel2006_Job& G, int command);
void Title_Page(Graviel2006_Job& G);
// ---- The numor list panel ----
// One push button of the panel dialog 165.
void Numor_List_Dialog(Graviel2006_Job& G, int button);
void Enable_Numor_Fields(bool on);
// Position (1-based) in Numors of the first record of numor, 0 when not loaded.
void Find_Numor_Index(Graviel2006_Job& G, int numor, int& index);
void Show_Frame_Info(Graviel2006_Job& G);
void Show_Numor_Info(Graviel2006_Job& G);
// Frame of the largest count of the current record (first one wins ties), or in reciprocal
// space the index along the viewing axis of the largest cell of the grid.
int Max_Intensity_Frame(Graviel2006_Job& G, bool reciprocal);
// The four setting angles shown for the current frame, as the panel writes them (4F12.4).
std::string Frame_Angles_Text(Graviel2006_Job& G);
// The part of the image inside Zoom_Window as a surface in the OpenGL window, turned by the
// mouse until that window is closed; returns at once (with a message) for a zone under 4 cells.
void Plot_Zone_Surface3D(Graviel2006_Job& G);
// ---- Mouse of the graphics pane ----
void Detector2D_Mouse(Graviel2006_Job& G, int type, int button, int window, double x, double y);

// The main window's command "Graviel 2D": the viewer's window and loop, until it is closed.
void Detector2D_Main(Graviel2006_Job& G);

}  // namespace graviel2006
