// Drawing of the main window: extrema of the drawn patterns, the frame with its graduations,
// the curves (the Rietveld plot: observed points, calculated curve, difference curve below and
// one row of reflection ticks per phase), and the default pointer: box zoom with the left
// button, un-zoom with a right click and the coordinate read-out in the status bar.
//
// Window fractions run from 0 at the left and top edges to 1 at the right and bottom edges;
// the main window's drawing units are fractions with y upwards (y units = 1 - fraction).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "graviel/model/plot_driver_types.h"
#include "graviel/model/plot_series_state_types.h"
#include "platform/core/drawing.h"
#include "platform/core/events.h"

namespace graviel {

struct Graviel_Job;

// Sets up a pseudo-3D stack: "-" for negative offsets (hidden parts masked), else positive.
void plot_3d_options(Graviel_Job& G, const std::string& sign);
// result = 1 when X(i,p) lies in an excluded region, 0 otherwise (untouched without regions).
void test_zone_exclue(Graviel_Job& G, int i, int p, int& result);

// The program's rule for round graduation steps over (xmin, xmax): step, number of intervals,
// first and last graduation.
void graduations_automatiques(Graviel_Job& G, double xmin, double xmax, double& step, int& n, double& first, double& last);
// The same step with the first graduation given (in); n and last from it.
void new_graduations_automatiques(Graviel_Job& G, double xmin, double xmax, double& step, int& n, const double& first, double& last);
// The axis mappings of the plot window (graduations, first and last values, scale factors).
void new_graduations(Graviel_Job& G);

void dessin(Graviel_Job& G);
// The main window redefined with a background brush made from back_screen_color (its paint
// procedure stays the start screen's) and updated.
void redefine_main_window(Graviel_Job& G);
// The whole picture (frame background, patterns, frame, lines, legends, names, texts) into a
// drawing, with the plot window and axis mapping of the last redraw.
void plot_patterns(Graviel_Job& G, platform::Drawing& d);
// The whole picture drawn again into the main window in the frame and plot window of the last
// redraw (no extrema), patterns 1..Npat+sup in forward order: how the integration limits and
// the peak edits show the points they take.
void plot_patterns_in_main_window(Graviel_Job& G);
// The patterns alone drawn again over the picture in the main window, patterns 1..Npat+sup in
// forward order, without clearing it: after a click on the ticks only the ticks and the selected
// reflections, after a picked background point or point only the list pattern.
void trace_patterns_in_main_window(Graviel_Job& G);
// The same in the drawing order of the redraw (1..Npat+sup forward, or backward): later
// patterns lie on top as in the picture.
void trace_patterns_in_drawing_order(Graviel_Job& G);
// One marker of type 1..8 and the given size (half size 0.002 size) at the drawing's current
// point, in drawing units (y upwards).
void trace_symbole(platform::Drawing& d, int type, double size, int colour);
void calcul_extrema(Graviel_Job& G);
void calcul_yextrema_range(Graviel_Job& G);
// Back to the data extrema (un-zoom).
void init_grad(Graviel_Job& G);
void get_coord_pixel(Graviel_Job& G, const std::string& axis, double value, double& result, int length = 1);
void get_position_curseur(Graviel_Job& G, const std::string& axis, double fraction, double& result, int length = 1);
void affichage_coordonnees(Graviel_Job& G, double fx, double fy);
// Frame-edge cursor feedback (fx, fy in window fractions): the west-east resize cursor within
// Critere_x of the left or right edge, else the north-south one within critere_y of the top or
// bottom edge, else the arrow again when a resize cursor was shown (modif_curseur).
void modif_curseur_type(Graviel_Job& G, double fx, double fy);
// The default pointer: event code, pointer (fractions) and, for a drag, its rectangle in
// fractions (left <= right, top <= bottom).
void mouse_zoom(Graviel_Job& G, int event, double fx, double fy, double left = 0, double top = 0, double right = 0,
                double bottom = 0);
// Turns the main window's raw mouse presses, moves and releases into clicks and drags (with a
// rubber rectangle drawn in exclusive-or mode) for the handler in force.
void main_window_mouse(Graviel_Job& G, const platform::Event& e);

}  // namespace graviel
