// Option dialogs of the plot (plot_dialogs.h).
#include "graviel/dialogs/plot_dialogs.h"

#include <cmath>
#include <new>
#include <utility>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/calc/conversions.h"
#include "graviel/dialogs/code_dialog.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

constexpr double Tiny = 1.0e-6;

}  // namespace

// A log line: 18 blanks, the text and each value in ten characters with four decimals.
void log_values(Graviel_Job& G, const std::string& text, double a, const double* b) {
  if (!G.Plot_State.log_file) return;
  std::string line = std::string(18, ' ') + text + fixfmt::F(a, 10, 4);
  if (b) line += fixfmt::F(*b, 10, 4);
  write_log_file(G, trim(line));
}

namespace {

// A row of a label in the program's bold font and a 16-character edit field holding value; the
// field's number.
int bold_row(Graviel_Job& G, Code_Dialog& d, const std::string& caption, double value) {
  const int field = value_row(d, caption, value);
  d.use_field_font(field - 1, G.Text_Fonts.bold_font);
  return field;
}

}  // namespace

// A 16-character field read into target; false, with target left, when it does not read or
// reads as NaN or Infinity.
bool read_finite(Code_Dialog& d, int field, double& target) {
  double v = 0.0;
  if (!d.read(field, v, 16) || !std::isfinite(v)) return false;
  target = v;
  return true;
}

void dialog_box_focus(Graviel_Job& G) {
  Code_Dialog d(Focus_Dialog, "Select X plot extrema:");
  d.label(trim("Xmin (" + number_text(G.Plot_State.Xmini) + ") : "));
  const int lo = d.edit(number_text(G.Plot_State.zoom_Xmin));
  d.label(trim("Xmax (" + number_text(G.Plot_State.Xmaxi) + ") : "));
  const int hi = d.edit(number_text(G.Plot_State.zoom_Xmax));
  d.ok_cancel();
  const bool ok = d.show() == Dialog_OK;
  // The two fields hold 16 characters: a field is empty, and is read, by what they hold.
  d.fill_empty("0.0", 16);
  G.Plot_Driver.focus = ok;
  if (!ok) return;
  // The reads take NaN and Infinity too: such a limit would make the graduation step of every
  // later redraw not a number, made an integer (undefined behaviour), so it ends the routine as a
  // field that does not read, before it is stored.
  if (!read_finite(d, lo, G.Plot_State.zoom_Xmin) || !read_finite(d, hi, G.Plot_State.zoom_Xmax)) return;
  // Limits typed in reverse order are taken in order: a reversed window draws no curve, and its
  // automatic X graduations take the logarithm of a negative step (a step that is not a number,
  // made an integer).
  if (G.Plot_State.zoom_Xmin > G.Plot_State.zoom_Xmax) std::swap(G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax);
  test_min_max(G, G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax, G.Plot_State.zoom_Ymin, G.Plot_State.zoom_Ymax);
  if (G.Plot_State.prof_fit_type.Tavrel) position_y3y4(G);
  calcul_yextrema_range(G);
  log_values(G, "X:", G.Plot_State.zoom_Xmin, &G.Plot_State.zoom_Xmax);
  dessin(G);
}

void dialog_box_shifts(Graviel_Job& G) {
  Settings_Block& S = G.Settings;
  Code_Dialog d(Shift_Dialog, "Enter X and Y shift values:");
  const int fx = bold_row(G, d, "X shift:", S.shift_x);
  const int fy = bold_row(G, d, "Y shift:", S.shift_y);
  d.ok_cancel();
  if (d.show() != Dialog_OK) {
    G.Plot_Series.shift_X_input = G.Plot_Series.shift_Y_input = false;
    return;
  }
  d.fill_empty("0.0", 16);
  // Each field holds 16 characters: a field is empty, and is read, by what they hold. The reads
  // take NaN and Infinity too: such a shift would make the patterns' values and the running
  // total not numbers or infinite (garbage drawn as the user's data), so it ends the routine as a
  // field that does not read, before it is stored.
  if (!read_finite(d, fx, S.shift_x) || !read_finite(d, fy, S.shift_y)) return;
  G.Plot_Series.total_shift_x += S.shift_x;
  G.Plot_Series.total_shift_y += S.shift_y;
  if (std::abs(S.shift_x) > Tiny) {
    shift_calc(G, "X", S.shift_x);
    G.Plot_Series.shift_X_input = true;
  }
  if (std::abs(S.shift_y) > Tiny) {
    shift_calc(G, "Y", S.shift_y);
    G.Plot_Series.shift_Y_input = true;
  }
  log_values(G, "X:", S.shift_x);
  log_values(G, "Y:", S.shift_y);
  dessin(G);
}

void dialog_box_offsets(Graviel_Job& G, int n) {
  Settings_Block& S = G.Settings;
  std::string title = "Same offset values for all curves:";
  if (!G.Calc_Dialogs.same_for_all) {
    const std::string name = n >= 1 && n <= G.Graviel_Params.data_file.extent(1) ? trim(G.Graviel_Params.data_file(n).title) : std::string();
    title = fixfmt::I(n, 3) + "- " + name;
  }
  Code_Dialog d(Offset_Dialog, title);
  const int fx = bold_row(G, d, "X offset: ", S.offset_x);
  const int fy = bold_row(G, d, "Y offset: ", S.offset_y);
  d.ok_cancel();
  G.Plot_State.click_on_ok = false;
  if (d.show() != Dialog_OK) return;
  d.fill_empty("0.0", 16);
  // Each field holds 16 characters: a field is empty, and is read, by what they hold. An offset
  // typed as NaN or Infinity ends the routine before it is stored, as a shift does.
  if (!read_finite(d, fx, S.offset_x) || !read_finite(d, fy, S.offset_y)) return;
  G.Plot_Series.total_offset_x += S.offset_x;
  G.Plot_Series.total_offset_y += S.offset_y;
  const char* axes[2] = {"X", "Y"};
  const double values[2] = {S.offset_x, S.offset_y};
  for (int a = 0; a < 2; ++a) {
    if (std::abs(values[a]) <= Tiny) continue;
    if (G.Calc_Dialogs.same_for_all) {
      for (int i = 1; i <= G.Plot_State.Npat + G.Plot_State.sup && i <= G.Graviel_Params.trace_pattern.extent(1); ++i)
        if (G.Graviel_Params.trace_pattern(i)) offset_calc(G, axes[a], values[a], i);
    } else {
      offset_calc(G, axes[a], values[a], n);
    }
  }
  if (!G.Calc_Dialogs.same_for_all && G.Plot_State.log_file) write_log_file(G, "     . " + trim(title));
  log_values(G, "X:", S.offset_x);
  log_values(G, "Y:", S.offset_y);
  G.Plot_State.click_on_ok = true;
}

void dialog_box_excluded_regions(Graviel_Job& G) {
  // The items are kept between calls while the number of regions stays the same, so the texts
  // last typed are shown again.
  std::optional<Code_Dialog>& kept = G.Plot_Dialogs.kept;
  int& kept_items = G.Plot_Dialogs.kept_items;
  std::vector<int>& low_fields = G.Plot_Dialogs.low_fields;
  std::vector<int>& high_fields = G.Plot_Dialogs.high_fields;
  const int regions = std::max(0, std::min(G.Plot_Driver.nombre_de_regions_exclues, G.Graviel_Params.ALOW.extent(1)));
  const int nb_item = 3 * regions + 4;
  if (!kept || kept_items != nb_item) {
    // Items that cannot be allocated: the box, and nothing changes.
    try {
      if (G.Graviel_Params.Fail_Allocation_Of == "dialog_item") throw std::bad_alloc();
      kept.emplace(Excluded_Regions_Dialog, "Enter excluded regions limits:");
    } catch (const std::bad_alloc&) {
      kept.reset();
      dialog_item_allocation_box(G);
      return;
    }
    // The column heads on the first row, then one row per region (its number and its two
    // limits side by side) 11 units below the previous one; OK and Cancel 20 units below the last.
    constexpr int Top = 10, Row = 11, Number_X = 10, Low_X = 60, High_X = 140, Column = 70;
    for (const auto& [head, x] : {std::pair{"Lower limit", Low_X}, std::pair{"Upper limit", High_X}}) {
      const int label = kept->label(head, true);
      kept->use_field_font(label, G.Text_Fonts.bold_font);
      kept->place(label, x, Top, Column);
    }
    low_fields.clear();
    high_fields.clear();
    for (int k = 1; k <= regions; ++k) {
      const int y = Top + Row * k;
      kept->place(kept->label(number_text(k)), Number_X, y, Low_X - Number_X - 5);
      low_fields.push_back(kept->edit(number_text(G.Graviel_Params.ALOW(k))));
      kept->place(low_fields.back(), Low_X, y, Column);
      high_fields.push_back(kept->edit(number_text(G.Graviel_Params.AHIGH(k))));
      kept->place(high_fields.back(), High_X, y, Column);
    }
    kept->ok_cancel();
    kept_items = nb_item;
  }
  G.Plot_State.click_on_ok = false;
  if (kept->show() != Dialog_OK) return;
  G.Plot_State.click_on_ok = true;
  kept->fill_empty("0.0", 16);
  // Every limit is read first; a field that does not read ends the routine before any region
  // is made empty. Each field holds 16 characters: a field is empty, and is read, by what they hold.
  for (int k = 1; k <= regions; ++k) {
    if (!kept->read(low_fields[static_cast<std::size_t>(k - 1)], G.Graviel_Params.ALOW(k), 16)) return;
    if (!kept->read(high_fields[static_cast<std::size_t>(k - 1)], G.Graviel_Params.AHIGH(k), 16)) return;
  }
  for (int k = 1; k <= regions; ++k)
    if (G.Graviel_Params.ALOW(k) > G.Graviel_Params.AHIGH(k)) G.Graviel_Params.AHIGH(k) = G.Graviel_Params.ALOW(k);
  G.Plot_Driver.plot_in_excluded_regions = true;
}

void select_xy_line_value(Graviel_Job& G, const std::string& axis) {
  const bool horizontal = axis == "Y";
  const double low = horizontal ? G.Plot_Driver.first_y : G.Plot_Driver.first_X, high = horizontal ? G.Plot_Driver.last_y : G.Plot_Driver.last_X;
  double& value = horizontal ? G.Plot_Series.Y_line_value : G.Plot_Series.X_line_value;
  bool& draw = horizontal ? G.Plot_Series.draw_horiz_line : G.Plot_Series.draw_vert_line;
  const std::string which = horizontal ? "horizontal" : "vertical";
  Code_Dialog d(Line_Value_Dialog, "Draw " + which + " line:");
  const int label = d.label("Enter " + axis + " value (" + number_text(low) + " - " + number_text(high) + ") : ", true);
  d.use_field_font(label, G.Text_Fonts.bold_font);
  const int f = d.edit(number_text(value));
  const int c = d.check("Draw " + which + " line ", draw);
  d.ok_cancel();
  if (d.show() != Dialog_OK) return;
  d.fill_empty("0.0", 16);
  // The field holds 16 characters: it is empty, and is read, by what they hold.
  if (!d.read(f, value, 16)) return;
  if (value >= low && value <= high) {
    draw = d.checked(c);
    G.Plot_State.click_on_ok = true;
  }
}

}  // namespace graviel
