// Curve appearance dialogs (appearance_dialogs.h).
#include "graviel/dialogs/appearance_dialogs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "platform/core/dialogs.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

using platform::Field_Kind;

const char* const Style_Names[6] = {"Non-continuous line", "Continuous line", "Dashed line",
                                    "Dotted line",         "Histogram",       "Filled area"};
const char* const Marker_Names[8] = {"Plus sign", "Cross",         "Star",         "Circle",
                                     "Filled Circle", "Square", "Filled square", "Vertical bar"};

int last_pattern(graviel::Graviel_Job& G) { return std::min(G.Plot_State.Npat + G.Plot_State.sup, static_cast<int>(G.Graviel_Params.trace_pattern.extent(1))); }

bool shown(graviel::Graviel_Job& G, int i) { return i >= 1 && i <= last_pattern(G) && G.Graviel_Params.trace_pattern(i) != 0; }

// A pattern number the curve records hold: the record of another number would be read past
// the arrays.
bool in_arrays(graviel::Graviel_Job& G, int i) { return i >= 1 && i <= G.Graviel_Params.pattern.extent(1); }

template <typename F>
void for_shown(graviel::Graviel_Job& G, F apply) {
  for (int i = 1; i <= last_pattern(G); ++i)
    if (shown(G, i)) apply(drawing_record(G, i));
}

// Shows the dialog registered as id and returns whether it closed with OK (left loaded).
bool show(int id) {
  if (!pull_kit::WDialogLoad(id)) return false;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
}

// The 0-based button of the group that is checked, none when the group opened with none
// checked and none was clicked.
std::optional<int> checked_radio(int first, int count) {
  for (int k = 0; k < count; ++k)
    if (get_on(first + k)) return k;
  return std::nullopt;
}

// The number in edit item n; an empty field reads as 0 when blank_is_zero (the all-patterns
// mode), else it does not read.
std::optional<double> field_number(int n, bool blank_is_zero) {
  std::string t = get_text(n);
  if (blank_is_zero && trim(t).empty()) t = "0";
  return first_real(t);
}
// The integer in edit item n (a free-format integer read: "3.0" does not read); an empty field
// as in field_number.
std::optional<int> field_integer(int n, bool blank_is_zero) {
  std::string t = get_text(n);
  if (blank_is_zero && trim(t).empty()) t = "0";
  return first_int(t);
}

// The name of code in a table of count names. A code that no entry stands for (a plot file's
// style 9) has no name: read as it stands it would read past the table, and a nearest entry
// would log another style than the pattern's.
std::string name_of(const char* const* names, int count, int code) { return code >= 0 && code < count ? names[code] : ""; }

// One log line per pattern 1 to Npat + sup with what its drawing record holds now.
void log_records(Graviel_Job& G, bool modified, const std::function<std::string(const Curve_Features&)>& value) {
  if (!modified || !G.Plot_State.log_file) return;
  for (int i = 1; i <= last_pattern(G); ++i) write_log_file(G, "     " + pattern_title(G, i) + ": " + value(drawing_record(G, i)));
}

}  // namespace

Curve_Features& drawing_record(Graviel_Job& G, int i) {
  if (i <= 4 && G.Plot_State.prof_fit_type.Tavrel && i <= G.Graviel_Params.PRF_pattern.extent(1)) return G.Graviel_Params.PRF_pattern(i);
  if (i <= 5 && G.Plot_State.file_type.CVX && i <= G.Graviel_Params.CVX_pattern.extent(1)) return G.Graviel_Params.CVX_pattern(i);
  if (G.Plot_State.file_type.MIC && i <= G.Graviel_Params.MIC_pattern.extent(1)) return G.Graviel_Params.MIC_pattern(i);
  return G.Graviel_Params.pattern(i);
}

std::string pattern_title(Graviel_Job& G, int i) {
  const std::string title = i >= 1 && i <= G.Graviel_Params.data_file.extent(1) ? trim(G.Graviel_Params.data_file(i).title) : std::string();
  return fixfmt::I(i, 3) + "- " + title;
}

void change_pattern_color(Graviel_Job& G) {
  G.Appearance_Dialogs.modif_pattern_color = false;
  if (G.Calc_Dialogs.same_for_all) {
    // No starting colour: the chooser opens at the colour it returned last.
    const int c = push_kit::choose_color("Select color for all curves");
    if (c < 0) return;
    G.Appearance_Dialogs.selected_color = c;
    G.Appearance_Dialogs.modif_pattern_color = true;
    for_shown(G, [&](Curve_Features& f) { f.color = c; });
    G.Plot_Series.common_color = c;
    return;
  }
  for (int i = 1; i <= last_pattern(G); ++i) {
    if (!shown(G, i)) continue;
    const int c = push_kit::choose_color(pattern_title(G, i));
    if (c < 0) continue;
    G.Appearance_Dialogs.selected_color = c;
    G.Appearance_Dialogs.modif_pattern_color = true;
    // The colour of a profile plot's curves goes to the profile records whatever program wrote it.
    Curve_Features* target = &G.Graviel_Params.pattern(i);
    if (G.Plot_State.file_type.RIETVELD) {
      if (i <= 4 && !G.Plot_State.file_type.CVX && i <= G.Graviel_Params.PRF_pattern.extent(1)) target = &G.Graviel_Params.PRF_pattern(i);
      else if (i <= 5 && G.Plot_State.file_type.CVX && i <= G.Graviel_Params.CVX_pattern.extent(1)) target = &G.Graviel_Params.CVX_pattern(i);
    } else if (G.Plot_State.file_type.MIC && i <= G.Graviel_Params.MIC_pattern.extent(1)) {
      target = &G.Graviel_Params.MIC_pattern(i);
    }
    target->color = c;
  }
}

void dialog_box_select_style(Graviel_Job& G, int i) {
  if (!in_arrays(G, i)) return;
  Dialog_In_Code d(Style_Dialog, G.Calc_Dialogs.same_for_all ? "Same style for all curves" : pattern_title(G, i), 120);
  set_field_font(d.add(1, Field_Kind::Group, "Select pattern style:", 5, 5, 90), G.Text_Fonts.bold_font);
  const int current = G.Graviel_Params.pattern(i).style;  // always the pattern's own style
  for (int k = 0; k < 6; ++k)
    d.add(2 + k, Field_Kind::Radio, Style_Names[k], 10, 21 + 11 * k, 90, 1).int_value = k == current;
  d.finish_at(98, 10, 60);
  if (G.Calc_Dialogs.same_for_all) G.Appearance_Dialogs.modif_pattern_style = false;
  const bool ok = show(Style_Dialog);
  const int code = checked_radio(2, 6).value_or(0);  // none checked: the first button's code
  pull_kit::WDialogUnload(Style_Dialog);
  if (ok) {
    G.Appearance_Dialogs.modif_pattern_style = true;
    if (G.Calc_Dialogs.same_for_all) {
      for_shown(G, [&](Curve_Features& f) { f.style = code; });
    } else {
      drawing_record(G, i).style = code;
    }
  }
  log_records(G, G.Appearance_Dialogs.modif_pattern_style, [](const Curve_Features& f) { return name_of(Style_Names, 6, f.style); });
}

void dialog_box_select_marker(Graviel_Job& G, int i) {
  if (!in_arrays(G, i)) return;
  const Curve_Features& now = drawing_record(G, i);
  Dialog_In_Code d(Marker_Dialog, G.Calc_Dialogs.same_for_all ? "Same marker for all curves" : pattern_title(G, i), 110);
  set_field_font(d.add(1, Field_Kind::Group, "Select type of marker:", 5, 5, 80), G.Text_Fonts.bold_font);
  for (int k = 0; k < 8; ++k)
    d.add(2 + k, Field_Kind::Radio, Marker_Names[k], 10, 21 + 11 * k, 80, 1).int_value = now.type == k + 1;
  set_field_font(d.add(10, Field_Kind::Label, "Select size of marker:", 10, 120, 100), G.Text_Fonts.bold_font);
  platform::Field& size = d.add(11, Field_Kind::Text, number_text(now.size), 10, 131, 25);
  size.spin = true, size.low = 0.0, size.high = 5.0, size.real_step = 0.5;
  d.finish_at(153, 10, 60);
  const bool ok = show(Marker_Dialog);
  // A type that no button names (0 from a plot or settings file: the curve is drawn without
  // markers) opens with no button checked. While none is clicked OK keeps each record's type:
  // storing the first button's type would give the curve markers the user never chose, and the
  // next save of the plot would write them over the file's value.
  const std::optional<int> picked = checked_radio(2, 8);
  const std::optional<double> typed = field_number(11, G.Calc_Dialogs.same_for_all);
  pull_kit::WDialogUnload(Marker_Dialog);
  // Pattern by pattern the command clears the switch once, so that a Cancel on a later pattern
  // keeps the changes made on the earlier ones.
  if (G.Calc_Dialogs.same_for_all) G.Appearance_Dialogs.modif_pattern_marker = false;
  if (ok) {
    G.Appearance_Dialogs.modif_pattern_marker = true;
    if (!G.Calc_Dialogs.same_for_all && picked) drawing_record(G, i).type = *picked + 1;  // stays written when the size does not read
    // The read takes NaN and Infinity too: such a size would be written into the plot file the
    // user saves, whose reader refuses it, so the saved plot could not be opened again; it ends
    // the call as a size that does not read.
    if (!typed || !std::isfinite(*typed)) return;  // a size that does not read ends the call
    if (G.Calc_Dialogs.same_for_all)
      for_shown(G, [&](Curve_Features& f) {
        if (picked) f.type = *picked + 1;
        f.size = *typed;
      });
    else
      drawing_record(G, i).size = *typed;
  }
  log_records(G, G.Appearance_Dialogs.modif_pattern_marker, [](const Curve_Features& f) {
    return name_of(Marker_Names, 8, f.type - 1) + fixfmt::F(f.size, 6, 2);
  });
}

void dialog_box_select_pen_width(Graviel_Job& G, int i) {
  if (!in_arrays(G, i)) return;
  Dialog_In_Code d(Pen_Width_Dialog, G.Calc_Dialogs.same_for_all ? "For all curves:" : pattern_title(G, i), 100);
  set_field_font(d.add(1, Field_Kind::Label, "Select pen width: ", 5, 10, 100), G.Text_Fonts.bold_font);
  platform::Field& w = d.add(2, Field_Kind::Text, "1", 30, 21, 25);  // always starts at 1
  w.spin = true, w.low = 1, w.high = 5;
  d.finish_at(43, 5, 55);
  if (G.Calc_Dialogs.same_for_all) G.Appearance_Dialogs.modif_pattern_pen_width = false;
  const bool ok = show(Pen_Width_Dialog);
  const std::optional<int> width = field_integer(2, G.Calc_Dialogs.same_for_all);
  pull_kit::WDialogUnload(Pen_Width_Dialog);
  if (ok) {
    G.Appearance_Dialogs.modif_pattern_pen_width = true;
    if (!width) return;  // a width that does not read ends the call
    if (G.Calc_Dialogs.same_for_all) {
      for_shown(G, [&](Curve_Features& f) { f.pen_width = *width; });  // an emptied field gives 0, as read
      G.Plot_State.common_pen_width = *width;
    } else {
      drawing_record(G, i).pen_width = *width;
    }
  }
  log_records(G, G.Appearance_Dialogs.modif_pattern_pen_width, [](const Curve_Features& f) { return fixfmt::I(f.pen_width, 3); });
}

void dialog_box_3dlines_step(Graviel_Job& G) {
  bool& built = G.Appearance_Dialogs.built;
  int& maximum = G.Appearance_Dialogs.maximum;
  const int n = G.Plot_State.Npat >= 1 && G.Plot_State.Npat <= G.Graviel_Params.nombre_de_points.extent(1) ? G.Graviel_Params.nombre_de_points(G.Plot_State.Npat) : 0;
  const std::string title = "Enter the step to plot 3D lines (1-" + fixfmt::I(n - 1, 6) + "):";
  // The item is built at the first use only and the dialog stays loaded: later calls show the
  // text the field was left with (a cancelled entry too) and the spinner keeps its first maximum.
  if (!built || !platform::loaded_dialog(Lines_3D_Dialog)) {
    if (G.Plot_Series.lines3D_step == 0) G.Plot_Series.lines3D_step = 1;
    maximum = n - 1;
    built = true;
    platform::unload_dialog(Lines_3D_Dialog);
    Dialog_In_Code d(Lines_3D_Dialog, title, 150);
    platform::Field& f = d.add(1, Field_Kind::Text, std::to_string(G.Plot_Series.lines3D_step), 50, 5, 40);
    f.spin = true, f.low = 0, f.high = maximum;
    d.finish(25);
    if (!pull_kit::WDialogLoad(Lines_3D_Dialog)) return;
  }
  pull_kit::WDialogSelect(Lines_3D_Dialog);
  pull_kit::WDialogTitle(title);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  if (trim(get_text(1)).empty()) pull_kit::WDialogPutString(item(1), "0");  // kept for the next call
  const std::optional<int> typed = field_integer(1, true);
  G.Plot_State.click_on_ok = false;
  if (!ok) return;
  G.Plot_State.click_on_ok = true;
  if (!typed) return;
  G.Plot_Series.lines3D_step = *typed;  // a negative step is kept, the lines off
  G.Plot_Series.lines_3d = G.Plot_Series.lines3D_step > 0;
  if (G.Plot_Series.lines3D_step > n - 1) G.Plot_Series.lines3D_step = n - 1;
}

}  // namespace graviel
