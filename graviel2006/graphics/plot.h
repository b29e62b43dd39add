// Plot assembly of the main window: limits from the loaded profiles, the picture of each plot
// mode drawn off-screen and copied to the window, the empty-window picture.
#pragma once

#include <string>
#include <vector>
#include "graviel2006/model/plot_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// A new off-screen picture in bitmap (the one there destroyed) of the drawable size of window
// (fallback_w by fallback_h when it has none), made the drawing target in page units, 1200 by 800.
void New_Off_Screen_Picture(int window, int& bitmap, int fallback_w, int fallback_h);

void Plot_ReMake(Graviel2006_Job& G);
// Plot_ReMake for a command that stays usable in the contour and 3-D plots, where the remake
// would stop the program (every loaded profile and its unsaved treatments lost): there it starts
// from the empty state and rebuilds the 2-D plot of the profiles.
void Plot_ReMake_From_Any_Mode(Graviel2006_Job& G);
void Calc_Global_XRange(Graviel2006_Job& G);
void Calc_Global_YRange(Graviel2006_Job& G);
void Plot_Redraw(Graviel2006_Job& G);
// The picture of a profile fit (profile 1 drawn with its calculated profile, difference and
// marks); the window shows it, and draw_shown_plot draws it again, until another picture is drawn.
void draw_fit_picture(Graviel2006_Job& G, const Fit_View& view);
// What the window shows: the fit shown, with the selection marks drawn over it as on a repaint,
// or else the current plot of Plot_Redraw.
void draw_shown_plot(Graviel2006_Job& G);
void Plot_Repaint(Graviel2006_Job& G);
void Plot_Empty(Graviel2006_Job& G);
// A text item of the preferences: its colour, font choice (1..4), style choice (1..9) and size
// (character width size/1000, height twice that).
// The character width and height of a text-size preference n (thousandths of the page).
double Milli_To_Real(const int& n);
double Milli_To_Real2(const int& n);
void text_setting(int colour, int font, int style, int size);
// Palette entry 0 given a colour (0xBBGGRR): the background of a page, filled by a clear and
// under opaque texts.
void Palette_Background(int colour);
// The scale-X ('X') or scale-Y text setting for the numbers of that scale of a map plot.
void Scale_Text_Setting(Graviel2006_Job& G, char axis);
// The custom fill of a map (contour type 5): its granularity clamped to 3..50 and its number of
// levels to 4..20, rounded down to a multiple of 4, both stored back; the number of levels.
int Custom_Fill_Levels(Graviel2006_Job& G);
// The key of the n levels of a custom fill ("1 Min", 2 .. n - 1, "n Max") in the box x0..x1 by
// y0..y1 of the page, in the scale-Y setting at 0.8 of its size.
void Custom_Fill_Key(Graviel2006_Job& G, int n, double x0, double y0, double x1, double y1);
// The axis labels of the 2-D plots (page units 0..1200 by 0..800, plot area 180..1020 by
// 120..680) in their text settings, each at its position code of the preferences (1: none): the
// x label under the plot area, left, centred or right; the y label in the left margin.
void X_Axis_Label(Graviel2006_Job& G, const std::string& text);
void Y_Axis_Label(Graviel2006_Job& G, const std::string& text);
void Set_MultiFile_Titles(Graviel2006_Job& G);
// The two-dimensional plot of profiles 1..n in the window xmin..xmax, ymin..ymax.
void Plot_Graph2D(Graviel2006_Job& G, int n, double xmin, double xmax, double ymin, double ymax);

// Fills the grid from the profiles (all on the same abscissae); 0 when done, else -1 with the
// reason in message.
int Prepare_Graph2DContour(Graviel2006_Job& G, double xmin, double xmax, int first, int last, std::string& message);
// The contour map of the prepared grid; records xmin, xmax as the drawn window and first, last
// as the profile numbers drawn.
void Plot_Graph2DContour(Graviel2006_Job& G, int count, double xmin, double xmax, int first, int last);
// Profiles 1..count as 3-D curves over the scattering range xmin..xmax and the intensity range
// ymin..ymax, seen at the rotation and elevation given (degrees).
void Plot_Graph3D(Graviel2006_Job& G, int count, double xmin, double xmax, double ymin, double ymax, double rotation,
                  double elevation);
// The angles of the 3-D view in status-bar fields 3 and 4, each written F8.2 and trimmed.
void Show_View_Angles(Graviel2006_Job& G);
// One step of a drag in a 3-D view, whatever the distance moved: the rotation one degree up when
// the pointer went right, else down; the elevation likewise by up; within -180..180 and 0..45.
void Turn_3D_View(Graviel2006_Job& G, bool right, bool up);
// The surface of the prepared contour grid at the rotation and elevation given (degrees).
void Plot_Graph3DSurf(Graviel2006_Job& G, double rotation, double elevation);
// The azimuth the surface hands to the kit for a view rotation (degrees).
double Surface_Azimuth(double rotation);
// The line type and width of a style row's line style (0..4) and pitch (1..5) for what is drawn
// next; Plain_Line puts back a solid line one pixel wide.
void Profile_Line_Style(int style, int pitch);
void Plain_Line();

}  // namespace graviel2006
