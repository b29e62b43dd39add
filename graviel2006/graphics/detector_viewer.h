// The viewer of 2-D detector numors: its state (kept from one start to the next), its window
// with the panel and the graphics pane, the instrument choice and data-directory scan, the
// detector arrays, and the reciprocal-space grid of a numor.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_instrm_data.h"
#include "graviel2006/model/detector_viewer_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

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
