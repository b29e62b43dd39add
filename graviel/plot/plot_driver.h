// Drawing of the main window: extrema of the drawn patterns, the frame with its graduations,
// the curves (the Rietveld plot: observed points, calculated curve, difference curve below and
// one row of reflection ticks per phase), and the default pointer: box zoom with the left
// button, un-zoom with a right click and the coordinate read-out in the status bar.
//
// Window fractions run from 0 at the left and top edges to 1 at the right and bottom edges;
// the main window's drawing units are fractions with y upwards (y units = 1 - fraction).
#pragma once

#include <string>

#include "platform/core/events.h"

namespace graviel {

// ---- Frame mapping (set by the redraw) ----
inline double frame_left = 0.15, frame_right = 0.85, frame_top = 0.1, frame_bottom = 0.85;
inline double frame_width = 0.7, frame_width_set = 0.7, frame_height = 0.75;
inline double first_X = 0.0, last_X = 1.0, first_y = 0.0, last_y = 1.0;
inline double coef_gr_X = 1.0, coef_gr_Y = 1.0;
inline double Critere_x = 0.0035, critere_y = 0.0075;
inline bool click_on_tic = false;
inline bool focus = false;
inline int nombre_de_regions_exclues = 0;
inline bool plot_in_excluded_regions = false;
// Graduation steps chosen by the last redraw.
inline double grad_step_X = 0.0, grad_step_Y = 0.0;

// Mouse event codes of the plot handlers.
inline constexpr int Mouse_Left_Click = 0x200;
inline constexpr int Mouse_Right_Click = 0x800;
inline constexpr int Mouse_Move = 0x1000;
inline constexpr int Mouse_Drag_End = 0x8000;

void dessin();
void calcul_extrema();
void calcul_yextrema_range();
// Back to the data extrema (un-zoom).
void init_grad();
void get_coord_pixel(const std::string& axis, double value, double& result, int length = 1);
void get_position_curseur(const std::string& axis, double fraction, double& result, int length = 1);
void affichage_coordonnees(double fx, double fy);
// The default pointer: event code, pointer (fractions) and, for a drag, its rectangle in
// fractions (left <= right, top <= bottom).
void mouse_zoom(int event, double fx, double fy, double left = 0, double top = 0, double right = 0,
                double bottom = 0);
// Turns the main window's raw mouse presses, moves and releases into clicks and drags (with a
// rubber rectangle drawn in exclusive-or mode) for the handler in force.
void main_window_mouse(const platform::Event& e);

}  // namespace graviel
