// The plot extrema and graduations dialog (zoom_dialog.h).
#include "graviel/plot/zoom_dialog.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "text/fixed_format.h"
#include "platform/core/dialogs.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// Field ids of row r (1..12): its label, its text field and (rows 1..10) its Auto box.
int label_of(int r) { return r <= 10 ? 99 + 3 * r : 132 + 2 * (r - 11); }
// Row 1 has label 102, text 103 and box 104; row 11 has label 132 and text 133.
int text_of(int r) { return label_of(r) + 1; }
// Valid for rows 1 to 10 only: for row 11 it would give 134, which is the label of row 12.
int box_of(int r) { return label_of(r) + 2; }

std::string formatted(double v) {
  std::string s;
  transf_variable_text_formate(v, s);
  return trim(adjustl(s));
}

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
}

bool box(int r) {
  int v = 0;
  pull_kit::WDialogGetCheckBox(box_of(r), v);
  return v != 0;
}

std::string field(int r) {
  std::string s;
  pull_kit::WDialogGetString(text_of(r), s);
  return s;
}

// A field read free-format: its first item.
std::optional<double> real_of(graviel::Graviel_Job& G, int r) {
  // ier mirrors the outcome, 0 for a number and 1 for none, and each later read overwrites it.
  const std::optional<double> v = first_real(field(r));
  G.Plot_State.ier = v ? 0 : 1;
  return v;
}

std::optional<int> int_of(graviel::Graviel_Job& G, int r) {
  const std::optional<int> v = first_int(field(r));
  G.Plot_State.ier = v ? 0 : 1;
  return v;
}

// The members are references into the job's plot state, so read_axis stores its results directly,
// even through a const Axis. What was stored before a rejected field stays stored.
struct Axis {
  char name;
  int first_row;  // the Xmin or Ymin row
  // zmin and zmax are the window to draw, umin and umax the one to return to. They start equal,
  // but a typed graduation outside the limits widens only the first pair.
  double &zmin, &zmax, &umin, &umax;
  bool &auto_min, &auto_max;
  int& nb_grad;
  bool &grad_auto, &auto_first, &auto_last;
  double &first, &last;
  // With 0.01 and a window from 0 to 100, graduations at 10 and 10.5 differ by 0.005 of the window
  // and count as identical.
  double identical;  // graduations closer than this fraction of the window are the same
};

// Rows first_row .. first_row + 4 of one axis; false when the dialog ends there.
bool read_axis(graviel::Graviel_Job& G, const Axis& a, const std::string& initial_min, const std::string& initial_max) {
  const std::string n(1, a.name);
  const int r = a.first_row;
  // The Auto box is only recorded here; the limit's text is still read and must hold a number even
  // when the box is ticked.
  a.auto_min = box(r);
  // A blank field is refilled with the text the dialog opened with, and real_of then reads it back
  // from the dialog, so clearing a limit restores it instead of raising an error.
  if (trim(field(r)).empty()) pull_kit::WDialogPutString(text_of(r), initial_min);
  std::optional<double> v = real_of(G, r);
  if (!v) return message(G, " ! Erroneous value for " + n + "min !"), false;
  a.zmin = a.umin = *v;
  a.auto_max = box(r + 1);
  if (trim(field(r + 1)).empty()) pull_kit::WDialogPutString(text_of(r + 1), initial_max);
  v = real_of(G, r + 1);
  if (!v) return message(G, " ! Erroneous value for " + n + "max !"), false;
  a.zmax = a.umax = *v;
  if (box(r + 2)) {
    a.nb_grad = 0;
  } else {
    const std::optional<int> k = int_of(G, r + 2);
    if (!k)
      return message(G, a.name == 'X' ? " ! Erroneous value for the number of X intervals"
                                   : " ! Erroneous value for the number of Y intervals !"),
             false;
    a.nb_grad = *k;
  }
  // A count of 0 means automatic, so typing 0 has the same effect as ticking the box, unless a
  // graduation is typed below.
  a.grad_auto = a.nb_grad == 0;
  a.auto_first = box(r + 3);
  if (a.auto_first) {
    a.first = 0.0;
  } else {
    v = real_of(G, r + 3);
    if (!v) return message(G, " ! Erroneous value for the first " + n + " graduation !"), false;
    a.first = *v;
    // With a minimum of 10 and a first graduation of 5, zmin drops to 5 while umin stays 10.
    if (a.first < a.zmin) a.zmin = a.first;
  }
  a.auto_last = box(r + 4);
  if (a.auto_last) {
    a.last = 0.0;
  } else {
    v = real_of(G, r + 4);
    if (!v) return message(G, " ! Erroneous value for the last " + n + " graduation !"), false;
    a.last = *v;
    if (a.last > a.zmax) a.zmax = a.last;
  }
  if (!a.auto_first && !a.auto_last) {
    if (a.last < a.first) return message(G, " ! Warning: last " + n + " graduation < first " + n + " graduation !"), false;
    // Measured against the window after any widening above, so this test must follow both
    // graduation reads.
    if (std::fabs((a.last - a.first) / (a.zmax - a.zmin)) < a.identical)
      return message(G, a.name == 'X' ? " ! Warning: First and last X graduations are identical !"
                                   : " ! First and last Y graduations are identical !"),
             false;
  }
  // One typed graduation is enough to require a definite number of intervals. The count is read
  // again from its text field, whether or not its Auto box is ticked.
  if (!a.auto_first || !a.auto_last) {
    const std::optional<int> k = int_of(G, r + 2);
    if (!k) {
      // The X count read again after both graduations were typed ends the dialog silently.
      if (a.name == 'X' && !a.auto_first && !a.auto_last) return false;
      return message(G, a.name == 'X' ? " ! Erroneous value for the number of X intervals !"
                                   : (!a.auto_first && !a.auto_last ? " ! Erroneous value for the number of Y intervals !"
                                                                    : " ! Erroneous value for the number of Y intervals")),
             false;
    }
    // With Auto ticked, "0" in the count field and a typed first graduation, nb_grad goes from 0
    // to 5 and grad_auto from true to false.
    a.nb_grad = *k == 0 ? 5 : *k;
    a.grad_auto = false;
  }
  return true;
}

// Never reports an error: "2.7" gives 2, while "0.5", "-3" and unreadable text all give 1, so the
// result is at least 1.
int minor_of(int r) {
  const std::optional<double> v = first_real(field(r));
  // A value beyond the integer range counts as unreadable: its integer part has no int, and the
  // conversion would be undefined.
  const bool fits = v && std::isfinite(*v) && std::abs(*v) < 2147483648.0;
  const int k = fits ? static_cast<int>(std::trunc(*v)) : 1;
  return k < 1 ? 1 : k;
}

}  // namespace

void new_dialog_box_zoom(Graviel_Job& G) {
  // When the dialog cannot be loaded, nothing has been changed yet and there is nothing to unload.
  if (!pull_kit::WDialogLoad(Zoom_Dialog)) return;
  pull_kit::WDialogSelect(Zoom_Dialog);
  if (platform::Dialog_Store* d = platform::loaded_dialog(Zoom_Dialog)) set_dialog_font(*d, G.Text_Fonts.dialog_box_font);
  // The labels show the extrema Xmini to Ymaxi, while the text fields beside them hold the window
  // limits.
  auto limit_label = [](const char* what, double v) {
    return std::string(what) + " (" + formatted(v).substr(0, 26) + ") : ";
  };
  // The fields start from the window to return to.
  const std::string initial[4] = {formatted(G.Plot_State.user_zoom_xmin), formatted(G.Plot_State.user_zoom_xmax),
                                  formatted(G.Plot_State.user_zoom_ymin), formatted(G.Plot_State.user_zoom_ymax)};
  pull_kit::WDialogPutString(label_of(1), limit_label("Xmin", G.Plot_State.Xmini));
  pull_kit::WDialogPutString(label_of(2), limit_label("Xmax", G.Plot_State.Xmaxi));
  pull_kit::WDialogPutString(label_of(6), limit_label("Ymin", G.Plot_State.Ymini));
  pull_kit::WDialogPutString(label_of(7), limit_label("Ymax", G.Plot_State.Ymaxi));
  // The order is that of the row numbers: 1 to 5 for X, 6 to 10 for Y, 11 and 12 for the minor
  // intervals. The Auto boxes below follow it for rows 1 to 10.
  const std::string texts[12] = {initial[0], initial[1], std::to_string(G.Plot_Driver.x_nb_grad), formatted(G.Plot_Driver.first_grad_X),
                                 formatted(G.Plot_Driver.last_grad_X), initial[2], initial[3], std::to_string(G.Plot_Driver.y_nb_grad),
                                 formatted(G.Plot_Driver.first_grad_Y), formatted(G.Plot_Driver.last_grad_Y), std::to_string(G.Plot_Driver.x_minor_intervals),
                                 std::to_string(G.Plot_Driver.Y_tics_number)};
  for (int r = 1; r <= 12; ++r) pull_kit::WDialogPutString(text_of(r), texts[r - 1]);
  const bool boxes[10] = {G.Plot_State.auto_Xmin, G.Plot_State.auto_Xmax, G.Plot_State.grad_auto_X, G.Plot_State.auto_first_grad_X, G.Plot_State.auto_last_grad_X,
                          G.Plot_State.auto_Ymin, G.Plot_State.auto_Ymax, G.Plot_State.grad_auto_Y, G.Plot_State.auto_first_grad_Y, G.Plot_State.auto_last_grad_Y};
  for (int r = 1; r <= 10; ++r) pull_kit::WDialogPutCheckBox(box_of(r), boxes[r - 1] ? 1 : 0);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  // Cleared before the button is examined, so zoom stays false after a cancel or a rejected field,
  // and the plot is not redrawn from here.
  G.Plot_State.zoom = false;
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  // Every exit after a successful load must pass through this, or the dialog stays loaded.
  auto done = [] { pull_kit::WDialogUnload(Zoom_Dialog); };
  if (!ok) return done();
  // Initialised by position: two references of the same type swapped here would still compile and
  // store values in the wrong place. Rows 1 to 5 belong to X, and Y below starts at row 6.
  const Axis x{'X', 1, G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax, G.Plot_State.user_zoom_xmin, G.Plot_State.user_zoom_xmax, G.Plot_State.auto_Xmin, G.Plot_State.auto_Xmax, G.Plot_Driver.x_nb_grad,
               G.Plot_State.grad_auto_X, G.Plot_State.auto_first_grad_X, G.Plot_State.auto_last_grad_X, G.Plot_Driver.first_grad_X, G.Plot_Driver.last_grad_X, 0.01};
  if (!read_axis(G, x, initial[0], initial[1])) return done();
  const Axis y{'Y', 6, G.Plot_State.zoom_Ymin, G.Plot_State.zoom_Ymax, G.Plot_State.user_zoom_ymin, G.Plot_State.user_zoom_ymax, G.Plot_State.auto_Ymin, G.Plot_State.auto_Ymax, G.Plot_Driver.y_nb_grad,
               G.Plot_State.grad_auto_Y, G.Plot_State.auto_first_grad_Y, G.Plot_State.auto_last_grad_Y, G.Plot_Driver.first_grad_Y, G.Plot_Driver.last_grad_Y, 1.0e-4};
  // X is already stored when Y is read, so a rejected Y field leaves the new X values in place.
  if (!read_axis(G, y, initial[2], initial[3])) return done();
  G.Plot_Driver.x_minor_intervals = minor_of(11);
  G.Plot_Driver.Y_tics_number = minor_of(12);
  // The dialog can go only now, because read_axis and minor_of take their values from its fields.
  done();
  if (G.Plot_State.log_file) {
    const std::string pad(10, ' ');
    // Logs the window to draw, including any widening by typed graduations, not the limits as
    // typed.
    write_log_file(G, pad + "X:" + fixfmt::F(G.Plot_State.zoom_Xmin, 10, 4) + fixfmt::F(G.Plot_State.zoom_Xmax, 10, 4));
    write_log_file(G, pad + "Y:" + fixfmt::F(G.Plot_State.zoom_Ymin, 10, 4) + fixfmt::F(G.Plot_State.zoom_Ymax, 10, 4));
    write_log_file(G, pad + ". Number of X major intervals:" + fixfmt::I(G.Plot_Driver.x_nb_grad, 4));
    write_log_file(G, pad + ". Number of Y major intervals:" + fixfmt::I(G.Plot_Driver.y_nb_grad, 4));
    write_log_file(G, pad + ". Number of X minor intervals:" + fixfmt::I(G.Plot_Driver.x_minor_intervals, 4));
    write_log_file(G, pad + ". Number of Y minor intervals:" + fixfmt::I(G.Plot_Driver.Y_tics_number, 4));
  }
  // Set only after both axes were accepted, and before the redraw.
  G.Plot_State.zoom = true;
  dessin(G);
}

}  // namespace graviel
