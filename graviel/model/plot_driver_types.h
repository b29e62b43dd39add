// The block of plot_driver and the types it is made of, without the routines
// (declared in graviel/plot/plot_driver.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "graviel/model/plot_series_state_types.h"
#include "platform/core/drawing.h"
#include "platform/core/events.h"

namespace graviel {

struct Graviel_Job;

// The pointer drag of the main window: the press, and the rubber rectangle drawn while the left
// button is held.
struct Drag_State {
  bool down = false;
  int button = 0;
  double x0 = 0, y0 = 0;          // press, in fractions
  bool rubber = false;            // a rectangle is drawn
  double rx = 0, ry = 0;          // its far corner
};

struct Plot_Driver_Block {
  Drag_State drag;
  // The rubber rectangle of a drag is one primitive of the window's drawing, moved with the
  // pointer and removed at the release (so that a long drag adds nothing to the picture).
  std::size_t rubber_index = 0;
  // ---- Frame mapping (set by the redraw) ----
  // The frame dialog, the toolbar and the start-up code know this record as the frame "cadre":
  // gauche, droite, haut, bas = frame_left, frame_right, frame_top, frame_bottom; largeur =
  // frame_width (the width of the current drawing); largeur_tmp = frame_width_set (the width the
  // user chose, 0.2 to 0.8); hauteur = frame_height.
  double frame_left = 0.15, frame_right = 0.85, frame_top = 0.15, frame_bottom = 0.85;
  double frame_width = 0.7, frame_width_set = 0.7, frame_height = 0.7;
  double first_X = 0.0, last_X = 1.0, first_y = 0.0, last_y = 1.0;
  double coef_gr_X = 1.0, coef_gr_Y = 1.0;
  double Critere_x = 0.0035, critere_y = 0.0075;
  bool click_on_tic = false;
  bool focus = false;
  int nombre_de_regions_exclues = 0;  // n_excluded to the profile readers
  bool plot_in_excluded_regions = false;
  // Axis graduations of the last redraw: borne_inf + j div for j = 0..nb_grad. The graduation
  // dialogs and the text commands know x_nb_grad and y_nb_grad as nb of grad_X and grad_Y.
  double borne_inf_x = 0.0, borne_sup_x = 1.0, div_x = 0.1;
  double borne_inf_y = 0.0, borne_sup_y = 1.0, div_y = 0.1;
  int x_nb_grad = 10, y_nb_grad = 10;
  double first_grad_X = 0.0, last_grad_X = 0.0, first_grad_Y = 0.0, last_grad_Y = 0.0;
  double pixel_X_text = 0.15;  // leftmost x of the Y graduation labels of the last frame
  // Frame features: widths in thousandths and lengths in 0.0025 of the window. The frame dialogs
  // know the tick sizes as the records major_X_tics, major_Y_tics (x_tick_width, y_tick_width =
  // thickness; x_tick_length, y_tick_length = length) and minor_X_tics, minor_Y_tics
  // (x_minor_width, y_minor_width = thickness; x_minor_length, y_minor_length = length), and the
  // numbers of minor intervals x_minor_intervals, Y_tics_number as X_tics_number, Y_tics_number.
  int frame_line_thickness = 3, x_tick_width = 3, y_tick_width = 3, x_tick_length = 4, y_tick_length = 4;
  int x_minor_width = 1, y_minor_width = 1, x_minor_length = 3, y_minor_length = 3;
  int x_minor_intervals = 5, Y_tics_number = 5;
  // The settings reader knows write_neg_grad as write_Y_negative_graduations.
  bool grille_X = false, grille_Y = false, write_neg_grad = true;
  bool impression = false;         // the picture is drawn for the printer
  bool colored_tics = false;       // each reflection tick in the colour of its phase

  // ---- Drawing order, pseudo-3D stacks and auxiliary lines ----
  // Pattern loops of the drawing run first_file..last_file by step_file (set by the redraw).
  int first_file = 1, last_file = 1, step_file = 1;
  // Reference ranges of the pseudo-3D offsets (negative: taken by the next redraw).
  double X_range = -1.0, Y_range = -1.0;
  int premier_point = 0, dernier_point = 0;  // first and last drawn point of the difference
  bool modif_curseur = false;  // a resize cursor is shown
};

// Mouse event codes of the plot handlers.
inline constexpr int Mouse_Left_Click = 0x200;

inline constexpr int Mouse_Right_Click = 0x800;

inline constexpr int Mouse_Move = 0x1000;

inline constexpr int Mouse_Drag_End = 0x8000;

}  // namespace graviel
