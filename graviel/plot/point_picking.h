// Point picking with the mouse: background points, selected points and integration limits. While
// create_Background, select_points or integration is set the main plot's clicks go to the
// handler of that mode instead of the zoom pointer: each left click inside the frame (edges
// included) takes one point, a right click ends the mode; a move shows the read-out only.
//
// Background and selected points become a pattern of their own (appended at the first click) and
// are listed in a text window; at the end of the mode they are handed to background_X /
// background_Y or select_point_X / select_point_Y. Each pair of integration limits, held in the
// derived pattern Npat+1, starts one integration.
#pragma once

#include "graviel/model/appearance_dialogs_types.h"
#include "graviel/model/point_picking_types.h"
#include "math/ksx_array.h"

namespace graviel {

// The title of the background window while it holds the points clicked by the user (the
// automatic search's list has another).
inline constexpr const char* Clicked_Background_Title = "Selected background points";

struct Graviel_Job;

void mouse_background(Graviel_Job& G, int event, double fx, double fy);
void selected_points_proc(Graviel_Job& G, int event, double fx, double fy);
void integration_proc(Graviel_Job& G, int event, double fx, double fy);

// The handler of the main plot in force: the picking mode's, else the zoom pointer.
void plot_mouse_handler(Graviel_Job& G, int event, double fx, double fy, double left, double top, double right, double bottom);

}  // namespace graviel
