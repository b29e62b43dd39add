// The dialogs of the calculations (calc_dialogs.h).
#include "graviel/shell/calc_dialogs.h"

#include <algorithm>
#include <cmath>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/x_space.h"
#include "text/fixed_format.h"
#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

constexpr int X_Space_Dialog = 3550;
constexpr int Wavelength_Dialog = 3551;
constexpr int Coefficient_Dialog = 3552;
constexpr int Conversion_Dialog = 3553;
constexpr int Same_For_All_Dialog = 3503;
constexpr int Fit_All_Dialog = 3610;
constexpr int Peak_Dialog = 3620;
constexpr int Background_Dialog = 3621;
constexpr int Integer_Dialog = 3622;
constexpr int OK = 1;

int exit_button() { return pull_kit::WInfoDialog(pull_kit::Exit_Button); }

std::string field_text(int field) {
  std::string s;
  pull_kit::WDialogGetString(field, s);
  return s;
}

bool blank(const std::string& s) { return trim(adjustl(s)).empty(); }

// The free-format read of one value from a field: its first item, whatever follows; false (the
// value unchanged) when there is none or it is not a number of that kind.
bool read_first_real(const std::string& text, double& v) {
  const std::optional<double> x = first_real(text);
  if (x) v = *x;
  return x.has_value();
}

bool read_first_int(const std::string& text, int& v) {
  const std::optional<int> n = first_int(text);
  if (n) v = *n;
  return n.has_value();
}

// The text of a number field of the threshold dialogs: their fields hold 16 characters, and
// what is typed beyond them is not read.
std::string sixteen(const std::string& text) { return text.substr(0, 16); }

// The fields of the loaded dialog id in the program's dialog font.
void use_dialog_font(Graviel_Job& G, int id) {
  if (platform::Dialog_Store* d = platform::loaded_dialog(id)) set_dialog_font(*d, G.Text_Fonts.dialog_box_font);
}

// "  3- title": the label of pattern n in the constant dialogs.
std::string pattern_label(graviel::Graviel_Job& G, int n) { return fixfmt::I(n, 3) + "- " + trim(G.Graviel_Params.data_file(n).title); }

// Builds dialog id from fields in the resources (replacing an earlier one) and loads it.
void build_dialog(int id, const std::string& caption, int width, int height,
                  std::vector<platform::Field> fields) {
  platform::unload_dialog(id);
  platform::Dialog_Store d;
  d.id = id;
  d.caption = caption;
  d.width = width;
  d.height = height;
  d.fields = std::move(fields);
  platform::Resources.dialogs[id] = std::move(d);
  pull_kit::WDialogLoad(id);
  pull_kit::WDialogSelect(id);
}

platform::Field make(int id, platform::Field_Kind kind, const std::string& text, int x, int y, int w,
                     int h) {
  platform::Field f;
  f.id = id;
  f.kind = kind;
  f.text = text;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  return f;
}

void add_buttons(std::vector<platform::Field>& f, int x, int y) {
  f.push_back(make(1, platform::Field_Kind::Button, "OK", x, y, 40, 14));
  f.back().default_button = true;
  f.push_back(make(2, platform::Field_Kind::Button, "Cancel", x + 50, y, 40, 14));
}

}  // namespace

void dialog_box_x_space(Graviel_Job& G) {
  int& last = G.Calc_Dialogs.x_space_last;  // the radio buttons keep the last choice
  if (!pull_kit::WDialogLoad(X_Space_Dialog)) return;
  pull_kit::WDialogSelect(X_Space_Dialog);
  pull_kit::WDialogPutRadioButton(100 + last);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = exit_button() == OK;
  int k = 0;
  pull_kit::WDialogGetRadioButton(101, k);
  pull_kit::WDialogUnload(X_Space_Dialog);
  if (k >= 1 && k <= 3) last = k;  // also a choice left by Cancel shows at the next call
  if (!ok || k < 1 || k > 3) return;
  G.Text_Fonts.legend_X.text = k == 1 ? G.Plot_State.legend_2theta : k == 2 ? G.Plot_State.legend_tof : G.Plot_State.legend_energy;
  G.Plot_State.data_2theta = k == 1;
  G.Plot_State.data_tof = k == 2;
  G.Plot_State.data_energy = k == 3;
}

void select_longueurdonde(Graviel_Job& G, int n) {
  if (!pull_kit::WDialogLoad(Wavelength_Dialog)) return;
  pull_kit::WDialogSelect(Wavelength_Dialog);
  pull_kit::WDialogTitle(n != G.Plot_State.num_file_on_screen && G.Calc_State.change_wl ? " Enter new wavelength (\xC5): "
                                                              : " Enter wavelength (\xC5): ");
  std::string label = pattern_label(G, n);
  // The short name of the refinement result file loaded.
  if (G.Plot_State.prof_fit_type.Tavrel && G.Data_Import.single_crystal_prf) label = trim(G.Plot_State.PRF_reduit);
  pull_kit::WDialogPutString(101, label);
  pull_kit::WDialogPutString(102, number_text(G.Graviel_Params.longueur_d_onde(n)));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const int button = exit_button();
  const std::string text = field_text(102);
  pull_kit::WDialogUnload(Wavelength_Dialog);
  G.Calc_State.wl = 0;
  G.Plot_State.click_on_ok = false;
  if (blank(text) || button != OK) return;
  double selected_lambda = 0.0;
  // The read takes NaN and Infinity too. NaN is not above 0.1 and is refused as written; an
  // infinite wavelength would be stored and make the user's pattern infinite or all 0 when
  // converted to d or Q (garbage drawn as their data), so it is refused as a value that does
  // not read.
  if (!read_first_real(text, selected_lambda) || !std::isfinite(selected_lambda)) return;
  if (selected_lambda > 0.1) {  // a smaller value is refused without message
    G.Graviel_Params.longueur_d_onde(n) = selected_lambda;
    G.Calc_State.wl = 1;
    G.Plot_State.click_on_ok = true;
  }
}

void coefficient_passage(Graviel_Job& G, int n) {
  if (!pull_kit::WDialogLoad(Coefficient_Dialog)) return;
  pull_kit::WDialogSelect(Coefficient_Dialog);
  if (G.Plot_State.data_tof) pull_kit::WDialogTitle("Enter p1 coefficient: t.o.f. = p1 . d(\xC5):");
  if (G.Plot_State.data_energy) pull_kit::WDialogTitle("Enter p1 coefficient: energy (KeV) = p1 / d(\xC5):");
  pull_kit::WDialogPutString(101, pattern_label(G, n));
  pull_kit::WDialogPutString(102, number_text(G.Graviel_Params.p1(n)));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const int button = exit_button();
  const std::string text = field_text(102);
  pull_kit::WDialogUnload(Coefficient_Dialog);
  G.Calc_State.coef_p1 = 0;
  if (blank(text) || button != OK) return;
  double v = 0.0;
  // The read takes NaN and Infinity too: kept in p1 such a value is taken as known by the next
  // conversion (it is not below eps) and makes every X of the user's pattern not a number or
  // infinite, drawn as their data; so it is refused as a value that does not read.
  if (!read_first_real(text, v) || !std::isfinite(v)) return;
  G.Graviel_Params.p1(n) = v;  // kept even when refused
  if (v > G.Plot_State.eps) G.Calc_State.coef_p1 = 1;
}

void change_x_space_from_x1_to_x2(Graviel_Job& G) {
  if (!pull_kit::WDialogLoad(Conversion_Dialog)) return;
  pull_kit::WDialogSelect(Conversion_Dialog);
  // The two group boxes are headed in the bold font.
  if (platform::Dialog_Store* d = platform::loaded_dialog(Conversion_Dialog))
    for (const int group : {101, 107})
      if (platform::Field* f = d->field(group)) f->font_bold = true;
  const int s = std::clamp(G.Plot_State.X_space, 1, 5);
  pull_kit::WDialogPutRadioButton(101 + s);
  pull_kit::WDialogPutRadioButton(107 + (s <= 3 ? s + 1 : 1));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int i = 0, j = 0;
  const bool ok = exit_button() == OK;
  if (ok) {
    pull_kit::WDialogGetRadioButton(102, i);
    pull_kit::WDialogGetRadioButton(108, j);
  }
  pull_kit::WDialogUnload(Conversion_Dialog);
  if (!ok || i == j) return;
  transf_x_space(G, x_space_name(i), x_space_name(j));
  // The space shown follows the values converted (a plainly wrong result otherwise: left at the
  // space before, the next X-space command would convert them again from the wrong space). The
  // redraw is still left to the next one.
  if (G.X_Space.x_space_chain_done) G.Plot_State.X_space = j;
}

void dialog_box_peak_thresholds(Graviel_Job& G) {
  // Built once: later calls open with what was typed the time before, even after Cancel.
  if (!platform::loaded_dialog(Peak_Dialog)) {
    if (G.Text_Commands.help_files) graviel_ins_text(G, "4.1 Automatic peak search", "4.4 Select background", 25, 22);
    if (!pull_kit::WDialogLoad(Peak_Dialog)) return;
    use_dialog_font(G, Peak_Dialog);
    pull_kit::WDialogSelect(Peak_Dialog);
    pull_kit::WDialogPutString(102, number_text(G.Calc_State.peak_critere));
    pull_kit::WDialogPutString(104, number_text(G.Calc_State.shoulder_critere));
    pull_kit::WDialogPutString(106, number_text(G.Calc_State.background_critere));
    pull_kit::WDialogPutRadioButton(106 + std::clamp(G.Plot_State.peak_search_jobtyp, 1, 5));
    pull_kit::WDialogPutString(113, "3");
    G.Plot_State.nb_iter = 3;
  }
  pull_kit::WDialogSelect(Peak_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const int button = exit_button();
  const std::pair<int, const char*> defaults[] = {{102, "0.02"}, {104, "2."}, {106, "0.05"}};
  for (const auto& [field, text] : defaults)
    if (blank(sixteen(field_text(field)))) pull_kit::WDialogPutString(field, text);
  G.Plot_State.click_on_ok = false;
  if (button != OK) return;
  double* targets[] = {&G.Calc_State.peak_critere, &G.Calc_State.shoulder_critere, &G.Calc_State.background_critere};
  for (int k = 0; k < 3; ++k)
    if (!read_first_real(sixteen(field_text(defaults[k].first)), *targets[k])) return;
  int kind = 1;
  pull_kit::WDialogGetRadioButton(107, kind);
  G.Plot_State.peak_search_jobtyp = std::clamp(kind, 1, 5);
  // The K-alpha2 line of the anode becomes the wavelength of the curve on screen; for copper it
  // is cleared.
  constexpr double alpha2[] = {0.0, 0.0, 0.0, 0.71354, 1.79278, 1.94002};
  const int q = G.Plot_State.num_file_on_screen;
  // No curve on screen (number 0) has no wavelength entry: writing one would go out of range.
  if (G.Plot_State.peak_search_jobtyp > 1 && q >= 1 && q <= G.Graviel_Params.longueur_d_onde.extent(1)) G.Graviel_Params.longueur_d_onde(q) = alpha2[G.Plot_State.peak_search_jobtyp];
  int iterations = 0;
  if (!read_first_int(sixteen(field_text(113)), iterations)) return;
  G.Plot_State.nb_iter = iterations < 0 || iterations > 10 ? 3 : iterations;
  int shown = 0;
  pull_kit::WDialogGetCheckBox(114, shown);
  G.Reflection_Lists.write_position = shown != 0;
  G.Plot_State.click_on_ok = true;
}

void dialog_box_background_threshold(Graviel_Job& G) {
  if (!pull_kit::WDialogLoad(Background_Dialog)) return;
  use_dialog_font(G, Background_Dialog);
  pull_kit::WDialogSelect(Background_Dialog);
  pull_kit::WDialogPutString(102, number_text(G.Calc_State.background_critere));
  pull_kit::WDialogPutString(104, "3");
  G.Plot_State.nb_iter = 3;
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const int button = exit_button();
  std::string threshold = sixteen(field_text(102));
  const std::string iterations = sixteen(field_text(104));
  pull_kit::WDialogUnload(Background_Dialog);
  if (blank(threshold)) threshold = "0.05";
  G.Plot_State.click_on_ok = false;
  if (button != OK) return;
  if (!read_first_real(threshold, G.Calc_State.background_critere)) return;
  int n = 0;
  if (!read_first_int(iterations, n)) return;
  G.Plot_State.nb_iter = n < 0 || n > 10 ? 3 : n;
  G.Plot_State.click_on_ok = true;
}

void dialog_box_enter_integer(Graviel_Job& G, int& value, const std::string& what, int max) {
  const std::string key = trim(adjustl(what));
  std::string ending;
  int width = 200, top = max;
  if (key == "iterations") {
    ending = " for smoothing procedure:", top = 100;
  } else if (key == "points in window") {
    ending = " for Fourier filtering:", top = 1000;
  } else if (key == "excluded regions") {
    ending = " (<10):", top = 10, width = 150;
  }
  if (!pull_kit::WDialogLoad(Integer_Dialog)) return;
  use_dialog_font(G, Integer_Dialog);
  pull_kit::WDialogSelect(Integer_Dialog);
  pull_kit::WDialogSize(width, 63);
  // The use is told by the word with its blanks aside; the label shows it without its trailing
  // blanks only.
  pull_kit::WDialogPutString(101, "Number of " + trim(what) + ending);
  if (platform::Dialog_Store* d = platform::loaded_dialog(Integer_Dialog))
    if (platform::Field* f = d->field(101)) set_field_font(*f, G.Text_Fonts.bold_font);  // the label in the bold font
  pull_kit::WDialogRangeInteger(102, 0, top);
  pull_kit::WDialogPutInteger(102, value);  // the current value, as it stands
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const int button = exit_button();
  int entered = value;
  pull_kit::WDialogGetInteger(102, entered);
  pull_kit::WDialogUnload(Integer_Dialog);
  G.Plot_State.click_on_ok = false;
  if (button == OK) {
    value = entered;
    G.Plot_State.click_on_ok = true;
  }
  value = std::min(value, top);  // cut to the use's maximum after OK as after Cancel
}

void dialog_box_same_for_all(Graviel_Job& G, const std::string& word) {
  G.Plot_State.click_on_ok = false;
  if (!pull_kit::WDialogLoad(Same_For_All_Dialog)) return;
  pull_kit::WDialogSelect(Same_For_All_Dialog);
  const std::string w = trim(word);
  pull_kit::WDialogTitle("Select " + w);
  // Captions of 32 characters: "same WORD for all files" and "one file, one WORD".
  pull_kit::WDialogPutString(101, ("same " + w.substr(0, std::min<std::size_t>(27, w.size())) + " for all files").substr(0, 32));
  pull_kit::WDialogPutString(102, "one file, one " + w.substr(0, std::min<std::size_t>(18, w.size())));
  pull_kit::WDialogPutRadioButton(101);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int k = 0;
  if (exit_button() == OK) {
    pull_kit::WDialogGetRadioButton(101, k);
    G.Plot_State.click_on_ok = true;
    G.Calc_Dialogs.same_for_all = k == 1;
  }
  pull_kit::WDialogUnload(Same_For_All_Dialog);
}

void fit_all_points_dialog_box(int& fit_all_flag) {
  fit_all_flag = 0;
  if (!pull_kit::WDialogLoad(Fit_All_Dialog)) return;
  pull_kit::WDialogSelect(Fit_All_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  fit_all_flag = exit_button() == 6 ? 1 : 0;  // YES
  pull_kit::WDialogUnload(Fit_All_Dialog);
}

void fit_points_dialog_box(Graviel_Job& G) {
  const int p = G.Plot_State.num_file_on_screen;
  const int n = p >= 1 && p <= G.Graviel_Params.nombre_de_points.extent(1) ? G.Graviel_Params.nombre_de_points(p) : 0;
  if (G.Graviel_Params.fit_point.extent(1) < n) G.Graviel_Params.fit_point = ksx::Array<Logical, 1>(std::max(n, G.Graviel_Params.MaxPoints));
  std::vector<platform::Field> f;
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.fit_point(i) = 1;
    const int column = (i - 1) / 20, row = (i - 1) % 20;
    const std::string hkl = i <= G.Graviel_Params.H_ref.extent(1) ? trim(G.Graviel_Params.H_ref(i).hkl) : "";
    f.push_back(make(100 + i, platform::Field_Kind::Check, fixfmt::I(i, 3) + ": " + hkl, 10 + 100 * column,
                     10 + 10 * row, 90, 10));
    f.back().int_value = 1;
  }
  const int columns = std::max(1, (n + 19) / 20);
  const int rows = std::min(n, 20);
  // OK and Cancel 15 units below the last row of boxes (10 units apart from 10 at the top).
  add_buttons(f, 10 + 100 * (columns - 1), 10 + 10 * std::max(0, rows - 1) + 15);
  build_dialog(Fit_Points_Dialog, "Select points for the linear fit", 150 * columns, 10 * rows + 50, std::move(f));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (exit_button() == OK) {
    for (int i = 1; i <= n; ++i) {
      int on = 1;
      pull_kit::WDialogGetCheckBox(100 + i, on);
      if (on == 0) G.Graviel_Params.fit_point(i) = 0;
    }
  }
  pull_kit::WDialogUnload(Fit_Points_Dialog);
}

std::optional<int> radio_dialog(const std::string& title, const std::vector<std::string>& choices) {
  std::vector<platform::Field> f;
  for (size_t k = 0; k < choices.size(); ++k) {
    f.push_back(make(101 + static_cast<int>(k), platform::Field_Kind::Radio, choices[k], 10,
                     5 + 12 * static_cast<int>(k), 200, 11));
    f.back().group = 1;
    f.back().int_value = k == 0;
  }
  const int y = 10 + 12 * static_cast<int>(choices.size());
  add_buttons(f, 20, y);
  build_dialog(Radio_Dialog, title, 220, y + 20, std::move(f));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  std::optional<int> choice;
  if (exit_button() == OK && !choices.empty()) {
    int k = 1;
    pull_kit::WDialogGetRadioButton(101, k);
    choice = k;
  }
  pull_kit::WDialogUnload(Radio_Dialog);
  return choice;
}

namespace {

// Labels and text fields in rows from the top; the y below the last row.
int add_rows(std::vector<platform::Field>& f, const std::vector<std::pair<std::string, std::string>>& fields) {
  int y = 8;
  for (size_t k = 0; k < fields.size(); ++k, y += 16) {
    f.push_back(make(101 + 2 * static_cast<int>(k), platform::Field_Kind::Label, fields[k].first, 8, y + 1, 150, 10));
    f.push_back(make(102 + 2 * static_cast<int>(k), platform::Field_Kind::Text, fields[k].second, 160, y, 100, 12));
    f.back().max_length = 256;  // a text field of 256 characters
  }
  return y;
}

std::vector<std::string> row_texts(size_t count) {
  std::vector<std::string> t;
  for (size_t k = 0; k < count; ++k) t.push_back(field_text(102 + 2 * static_cast<int>(k)));
  return t;
}

}  // namespace

std::optional<std::vector<std::string>> fields_dialog(
    const std::string& title, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<platform::Field> f;
  const int y = add_rows(f, fields);
  add_buttons(f, 60, y + 4);
  build_dialog(Fields_Dialog, title, 270, y + 24, std::move(f));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  std::optional<std::vector<std::string>> texts;
  if (exit_button() == OK) texts = row_texts(fields.size());
  pull_kit::WDialogUnload(Fields_Dialog);
  return texts;
}

namespace {

// Shows the dialog built from f (text fields 102, 104, ..., list 100) and reads it back.
Calc_Services::Fields_And_List show_fields_and_list(Graviel_Job& G, const std::string& title, int width, int height,
                                                    std::vector<platform::Field> f, std::size_t count,
                                                    int selection) {
  build_dialog(Fields_List_Dialog, title, width, height, std::move(f));
  use_dialog_font(G, Fields_List_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  Calc_Services::Fields_And_List r;
  r.ok = exit_button() == OK;
  r.fields = row_texts(count);
  int chosen = selection;
  pull_kit::WDialogGetOption(100, chosen);
  r.selection = chosen;
  pull_kit::WDialogUnload(Fields_List_Dialog);
  return r;
}

platform::Field list_field(const std::vector<std::string>& list, int selection, int x, int y, int w, int h) {
  platform::Field l = make(100, platform::Field_Kind::List, "", x, y, w, h);
  l.items = list;
  l.int_value = std::clamp(selection, list.empty() ? 0 : 1, static_cast<int>(list.size()));
  return l;
}

}  // namespace

Calc_Services::Fields_And_List hkl_generation_dialog(
    Graviel_Job& G, const std::string& title, const std::vector<std::pair<std::string, std::string>>& fields,
    const std::vector<std::string>& list, int selection) {
  // Label and field of the title, the six cell constants, the wavelength and the 2theta range,
  // at their places in dialog units (x, y, width of the label, then of the field).
  struct Place {
    int label_x, label_y, label_width, field_x, field_y, field_width;
  };
  static constexpr Place places[] = {{10, 10, 100, 35, 10, 100},  {10, 32, 100, 35, 32, 50},
                                     {10, 43, 100, 35, 43, 50},   {10, 54, 100, 35, 54, 50},
                                     {100, 32, 100, 150, 32, 50}, {100, 43, 100, 150, 43, 50},
                                     {100, 54, 100, 150, 54, 50}, {10, 76, 100, 85, 76, 50},
                                     {10, 87, 100, 85, 87, 50},   {10, 98, 100, 85, 98, 50}};
  std::vector<platform::Field> f;
  for (std::size_t k = 0; k < fields.size() && k < std::size(places); ++k) {
    const Place& at = places[k];
    const int id = 101 + 2 * static_cast<int>(k);
    f.push_back(make(id, platform::Field_Kind::Label, fields[k].first, at.label_x, at.label_y, at.label_width, 10));
    f.push_back(make(id + 1, platform::Field_Kind::Text, fields[k].second, at.field_x, at.field_y, at.field_width, 10));
  }
  f.push_back(make(99, platform::Field_Kind::Label, "Space group:", 10, 109, 100, 10));
  f.push_back(list_field(list, selection, 85, 109, 100, 100));
  f.push_back(make(1, platform::Field_Kind::Button, "OK", 66, 131, 30, 14));
  f.back().default_button = true;
  f.push_back(make(2, platform::Field_Kind::Button, "Cancel", 133, 131, 30, 14));
  return show_fields_and_list(G, title, 210, 155, std::move(f), fields.size(), selection);
}

}  // namespace graviel
