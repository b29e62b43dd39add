// Dialogs of the frame of the plot (frame_dialogs.h).
#include "graviel/dialogs/frame_dialogs.h"

#include <cstdio>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/dialogs/code_dialog.h"
#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

// Lets the user change how the plot's frame, graduations, grid and tick rows are drawn, through
// dialogs filled from the job's values and written back on OK. The dialogs with track bars run
// live, and show_bars copies a moved bar's position into the display beside it. The
// graduation-writing and orientation dialogs are kept in the job between calls and shown as a
// copy, so a cancel leaves the kept one as it was. Frame width and frame features only set
// click_on_ok, while the graduation, grid and tick dialogs redraw through dessin. Log lines pass
// through here and are dropped when the log is off.
void log_line(Graviel_Job& G, const std::string& s) {
  if (G.Plot_State.log_file) write_log_file(G, s);
}

}  // namespace

bool horiz_scroll_proc(int bar) {
  int position = 0;
  // The calls name a field but no dialog, so they act on the selected one; show_live keeps its
  // dialog selected for this.
  pull_kit::WDialogGetTrackBar(bar, position);
  char shown[8];
  // Four columns, right-aligned: position 7 is shown as three blanks and a 7. snprintf cuts
  // anything that would overrun the buffer.
  std::snprintf(shown, sizeof shown, "%4d", position);
  // The display must have been added directly after its bar, since it is found as bar + 1.
  pull_kit::WDialogPutString(bar + 1, shown);
  pull_kit::WDialogPutTrackBar(bar, position);
  return true;
}

namespace {

// Shows a dialog of bars, each followed by its value display, keeping the displays current.
int show_bars(Code_Dialog& d, const int* bars, int n) {
  // Changes of other fields, such as the check boxes, pass without effect, because the field after
  // them is not a value display. The captured references are good only while show_live runs.
  return d.show_live([&](int field) {
    for (int k = 0; k < n; ++k)
      if (field == bars[k]) horiz_scroll_proc(field);
  });
}

}  // namespace

void dialog_box_frame_width(Graviel_Job& G) {
  Code_Dialog d(Frame_Width_Dialog, "");
  d.use_font(G.Text_Fonts.dialog_box_font);
  d.use_field_font(d.label("Frame width [0.2-0.8]:", true), G.Text_Fonts.bold_font);
  // The field starts from frame_width, while the accepted entry goes to frame_width_set.
  const int f = d.real_spin(fixfmt::F(G.Plot_Driver.frame_width, 4, 2), 4, 0.2, 0.8, 0.01);
  d.ok_cancel();
  const bool ok = d.show() == Dialog_OK;
  // A field left empty becomes 0.0, which reads as a number but lies outside the range, and so
  // ends as the fallback width below.
  d.fill_empty("0.0");
  G.Plot_State.click_on_ok = false;
  if (ok) {
    double v = 0.0;
    // Text that is no number ends the action here, with click_on_ok false, the width unchanged and
    // no log line.
    if (!d.read(f, v)) return;
    // A value outside the range is replaced, not moved to the nearer limit: 0.9 gives 0.7, and so
    // does 0.1. NaN fails both comparisons and gives 0.7 too.
    G.Plot_Driver.frame_width_set = v >= 0.2 && v <= 0.8 ? v : 0.7;
    G.Plot_State.click_on_ok = true;
  }
  // Written after a cancel as well, then with the width that was already set.
  log_line(G, "     . frame width = " + fixfmt::F(G.Plot_Driver.frame_width_set, 6, 3));
}

void dialog_box_frame_features(Graviel_Job& G) {
  struct Row {
    const char* label;
    const char* log;
    int* value;
  };
  // Each row ties a label and a log text to the address of its setting, so the same table fills
  // the bars, takes their values back and writes the log. A new row needs the array sizes and the
  // loop limits of 9 changed with it.
  const Row rows[9] = {{"Frame line thickness:", "Frame line thickness   : ", &G.Plot_Driver.frame_line_thickness},
                       {"Major X tics thickness:", "Major X tics thickness : ", &G.Plot_Driver.x_tick_width},
                       {"Major Y tics thickness:", "Major Y tics thickness : ", &G.Plot_Driver.y_tick_width},
                       {"Minor X tics thickness:", "Minor X tics thickness : ", &G.Plot_Driver.x_minor_width},
                       {"Minor Y tics thickness:", "Minor Y tics thickness : ", &G.Plot_Driver.y_minor_width},
                       {"Major X tics length:", "Major X tics length    : ", &G.Plot_Driver.x_tick_length},
                       {"Major Y tics length:", "Major Y tics length    : ", &G.Plot_Driver.y_tick_length},
                       {"Minor X tics length:", "Minor X tics length    : ", &G.Plot_Driver.x_minor_length},
                       {"Minor Y tics length:", "Minor Y tics length    : ", &G.Plot_Driver.y_minor_length}};
  struct Side {
    const char* caption;
    const char* log;
    bool* flag;
  };
  const Side sides[4] = {{"Draw down X line", "Draw down  X line    : ", &G.Plot_State.X_line_down},
                         {"Draw up X line", "Draw up    X line    : ", &G.Plot_State.X_line_up},
                         {"Draw left Y line", "Draw left  Y line    : ", &G.Plot_State.Y_line_left},
                         {"Draw right Y line", "Draw right Y line    : ", &G.Plot_State.Y_line_right}};
  Code_Dialog d(Frame_Features_Dialog, "Select frame features:");
  d.use_font(G.Text_Fonts.dialog_box_font);
  int bars[9], boxes[4];
  for (int k = 0; k < 9; ++k) {
    d.label(rows[k].label);
    // Label, bar and display must be added in this order: with the label as number n, the bar is n
    // + 1 and the display n + 2, where horiz_scroll_proc writes.
    bars[k] = d.trackbar(0, 9, *rows[k].value);
    d.display(number_text(*rows[k].value));
  }
  for (int k = 0; k < 4; ++k) boxes[k] = d.check(sides[k].caption, *sides[k].flag);
  d.ok_cancel();
  // The settings are not touched while the bars move; only OK stores them.
  G.Plot_State.click_on_ok = show_bars(d, bars, 9) == Dialog_OK;
  if (G.Plot_State.click_on_ok) {
    for (int k = 0; k < 9; ++k) *rows[k].value = d.value(bars[k]);
    for (int k = 0; k < 4; ++k) *sides[k].flag = d.checked(boxes[k]);
  }
  if (!G.Plot_State.log_file) return;
  log_line(G, "> New frame features:");
  // The settings are read again through the pointers, so after a cancel the log lists the
  // unchanged values under the same heading.
  for (const Row& r : rows) log_line(G, std::string(5, ' ') + r.log + fixfmt::I(*r.value, 4));
  for (const Side& s : sides) log_line(G, std::string(5, ' ') + s.log + (*s.flag ? "yes" : "no "));
}

void dialog_box_graduations(Graviel_Job& G) {
  Code_Dialog d(Graduations_Dialog, "Select numbers of X and Y graduations:");
  d.use_font(G.Text_Fonts.dialog_box_font);
  int* fields[4] = {&G.Plot_Driver.x_nb_grad, &G.Plot_Driver.y_nb_grad, &G.Plot_Driver.x_minor_intervals, &G.Plot_Driver.Y_tics_number};
  // 0 on a major bar stands for automatic graduation, so an automatic axis starts at 0 whatever
  // count is stored for it. The order must match fields and labels, which are used with the same
  // index.
  const int start[4] = {G.Plot_State.grad_auto_X ? 0 : G.Plot_Driver.x_nb_grad, G.Plot_State.grad_auto_Y ? 0 : G.Plot_Driver.y_nb_grad, G.Plot_Driver.x_minor_intervals, G.Plot_Driver.Y_tics_number};
  const char* labels[4] = {"Number of major X intervals:", "Number of major Y intervals:",
                           "Number of minor X intervals:", "Number of minor Y intervals:"};
  int bars[4];
  for (int k = 0; k < 4; ++k) {
    d.label(labels[k]);
    bars[k] = d.trackbar(0, 10, start[k]);
    d.display(number_text(start[k]));
  }
  d.ok_cancel();
  const bool ok = show_bars(d, bars, 4) == Dialog_OK;
  if (ok) {
    for (int k = 0; k < 4; ++k) *fields[k] = d.value(bars[k]);
    // The reverse of the start values: a bar left at 0 switches the axis to automatic, any other
    // count switches it off. This is settled before the redraw.
    G.Plot_State.grad_auto_X = G.Plot_Driver.x_nb_grad == 0;
    G.Plot_State.grad_auto_Y = G.Plot_Driver.y_nb_grad == 0;
    dessin(G);
  }
  // Logged after a cancel too, and after the redraw when there was one, so the line shows the
  // counts as they stand then.
  log_line(G, "> Number of major X and Y intervals: " + fixfmt::I(G.Plot_Driver.x_nb_grad, 3) + fixfmt::I(G.Plot_Driver.y_nb_grad, 3));
  log_line(G, "> Number of minor X and Y intervals: " + fixfmt::I(G.Plot_Driver.x_minor_intervals, 3) + fixfmt::I(G.Plot_Driver.Y_tics_number, 3));
}

void dialog_box_grille(Graviel_Job& G) {
  Code_Dialog d(Grid_Dialog, "- Plot Grid -");
  d.use_font(G.Text_Fonts.dialog_box_font);
  const int x = d.check("X Grid", G.Plot_Driver.grille_X);
  const int y = d.check("Y Grid", G.Plot_Driver.grille_Y);
  d.ok_cancel();
  // Without OK neither flag changes and nothing is redrawn.
  if (d.show() != Dialog_OK) return;
  G.Plot_Driver.grille_X = d.checked(x);
  G.Plot_Driver.grille_Y = d.checked(y);
  dessin(G);
}

void dialog_box_write_grad(Graviel_Job& G) {
  // Built once: later calls show the boxes as the last OK left them.
  std::optional<Code_Dialog>& d = G.Frame_Dialogs.write_grad_dialog;
  int& x = G.Frame_Dialogs.write_grad_x;
  int& y = G.Frame_Dialogs.write_grad_y;
  // The field numbers are kept in the job with the dialog, because later calls skip this block and
  // still need them to read the boxes. Both boxes start ticked.
  if (!d) {
    d.emplace(Write_Grad_Dialog, "- Write graduations -");
    d->use_font(G.Text_Fonts.dialog_box_font);
    x = d->check("Write X graduations", true);
    y = d->check("Write Y graduations", true);
    d->ok_cancel();
  }
  // The user works on a copy, which replaces the kept dialog only after OK; ticks changed before a
  // cancel are forgotten.
  Code_Dialog shown = *d;
  if (shown.show() != Dialog_OK) return;
  *d = shown;
  G.Plot_State.grad_X.write = shown.checked(x);
  G.Plot_State.grad_Y.write = shown.checked(y);
  dessin(G);
}

void dialog_box_tics_positions(Graviel_Job& G) {
  Code_Dialog d(Tics_Positions_Dialog, "Enter tics and diff. position criteria:");
  const int a = value_row(d, "Tics shift (for phase #1):", G.Plot_State.tics_shift);
  const int b = value_row(d, "Tics interval:", G.Plot_State.tics_interval);
  const int c = value_row(d, "Prf diff. shift:", G.Plot_State.prf_diff_shift);
  d.use_font(G.Text_Fonts.dialog_box_font);
  // value_row returns the number of the edit field and adds its label just before it, hence field
  // - 1.
  for (const int field : {a, b, c}) d.use_field_font(field - 1, G.Text_Fonts.bold_font);  // each row's label
  d.ok_cancel();
  if (d.show() != Dialog_OK) return;
  // Each field holds 16 characters: a field is empty, and is read, by what they hold.
  d.fill_empty("0.0", 16);
  // The tick rows are placed at range / shift below the data: a zero shift would divide by zero
  // and put them, and the Y range of the plot with them, at an infinite depth (a garbage
  // result), so it ends the action like a field that does not read. So does a value typed as
  // NaN or Infinity, which the reads take: it puts the tick rows or the difference curve at a
  // depth that is not a number or infinite, before it is stored.
  double shift = 0.0;
  // Read into a local first, so that a refused zero never reaches tics_shift.
  if (!read_finite(d, a, shift) || shift == 0.0) return;
  G.Plot_State.tics_shift = shift;
  if (!read_finite(d, b, G.Plot_State.tics_interval) || !read_finite(d, c, G.Plot_State.prf_diff_shift)) return;
  log_values(G, "Tics shift (for phase #1):", G.Plot_State.tics_shift);
  log_values(G, "Tics interval:", G.Plot_State.tics_interval);
  log_values(G, "Diff. shift coef.:", G.Plot_State.prf_diff_shift);
  // Comes before the redraw, so that dessin works with what it sets.
  position_y3y4(G);
  dessin(G);
}

void orientation_box(Graviel_Job& G) {
  std::optional<Code_Dialog>& d = G.Frame_Dialogs.orientation_dialog;
  int& landscape = G.Frame_Dialogs.orientation_landscape;
  if (!d) {
    d.emplace(Orientation_Dialog, "      Orientation");
    d->use_font(G.Text_Fonts.dialog_box_font);
    // Only this radio's number is kept. Both radios are in group 1, so landscape being off means
    // portrait. orientation_paysage sets the marks only when the dialog is built; later showings
    // take them from the kept copy.
    landscape = d->radio("Lanscape", 1, G.Frame_Dialogs.orientation_paysage);
    d->radio("Portrait (Half)", 1, !G.Frame_Dialogs.orientation_paysage);
    // There is no Cancel button, but the dialog can still end without OK, and the orientation then
    // stays as it was.
    d->ok_cancel(false);
  }
  Code_Dialog shown = *d;
  if (shown.show() != Dialog_OK) return;
  *d = shown;
  G.Frame_Dialogs.orientation_paysage = shown.checked(landscape);
}

}  // namespace graviel
