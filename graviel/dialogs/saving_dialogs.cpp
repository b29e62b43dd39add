// Options of the data writers (saving_dialogs.h).
#include "graviel/dialogs/saving_dialogs.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

using platform::Field_Kind;

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
}

int pattern_count(graviel::Graviel_Job& G) { return std::min({G.Plot_State.Npat + G.Plot_State.sup, static_cast<int>(G.Graviel_Params.trace_pattern.extent(1)), G.Graviel_Params.data_file.extent(1)}); }

bool show(int id) {
  if (!pull_kit::WDialogLoad(id)) return false;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
}

bool run_columns(Graviel_Job& G, Column_Dialog& c, std::vector<std::vector<int>*> out) {
  G.Plot_State.click_on_ok = false;
  const int n = pattern_count(G);
  const int nb_item = (c.boxes + 1) * n + 3;
  // The count left by the other column dialog can equal this one's for another number of
  // patterns (3 x 2 + 3 = 2 x 3 + 3): the list kept for that number would then be read for boxes
  // it does not hold (a read out of range), so it is built again for the patterns of now.
  const bool other_count = c.built && c.ticks.front().size() != static_cast<std::size_t>(n);
  if (!c.built || nb_item != G.Saving_Dialogs.nb_item_multi || other_count) {
    try {
      if (G.Graviel_Params.Fail_Allocation_Of == "dialog_item") throw std::bad_alloc();
      c.ticks.assign(static_cast<std::size_t>(c.boxes), std::vector<int>(static_cast<std::size_t>(n)));
    } catch (const std::bad_alloc&) {
      c.ticks.clear();
      c.built = false;
      message(G, " >> Allocation problem: dialog_item !");
      return false;
    }
    for (auto& b : c.ticks)
      for (int k = 1; k <= n; ++k) b[static_cast<std::size_t>(k - 1)] = G.Graviel_Params.trace_pattern(k) != 0;
    c.built = true;
    G.Saving_Dialogs.nb_item_multi = nb_item;
  }
  const int columns = std::max(1, (n + 19) / 20);
  const int per_item = c.boxes + 1;
  Dialog_In_Code d(c.id, c.boxes == 2 ? "Select X and Y columns to save:" : "Select Y columns to save:",
                   100 * columns + 100);
  // A column is 100 units wide and holds each pattern's label and its boxes.
  d.add(1, Field_Kind::Label, c.boxes == 2 ? "X    Y" : "Y", 70, 5, 30);
  // The ticks are kept with the list, but its labels name the patterns loaded now: a kept label
  // would name a file no longer loaded, and the box ticked under that name would write the
  // columns of another pattern without a word.
  for (int k = 1; k <= n; ++k) {
    const int x = 5 + 100 * ((k - 1) / 20), y = 17 + 10 * ((k - 1) % 20);
    d.add(per_item * (k - 1) + 2, Field_Kind::Label, fixfmt::I(k, 3) + "- " + trim(G.Graviel_Params.data_file(k).title), x, y, 60);
    for (int b = 0; b < c.boxes; ++b)
      d.add(per_item * (k - 1) + 3 + b, Field_Kind::Check, "", x + 65 + 15 * b, y, 10).int_value =
          c.ticks[static_cast<std::size_t>(b)][static_cast<std::size_t>(k - 1)];
  }
  d.finish(17 + 10 * std::min(std::max(n, 1), 20) + 10);
  const bool ok = show(c.id);
  if (ok)
    for (int k = 1; k <= n; ++k)
      for (int b = 0; b < c.boxes; ++b)
        c.ticks[static_cast<std::size_t>(b)][static_cast<std::size_t>(k - 1)] = get_on(per_item * (k - 1) + 3 + b);
  pull_kit::WDialogUnload(c.id);
  if (!ok) return false;
  G.Plot_State.click_on_ok = true;
  int ticked = 0;
  for (int b = 0; b < c.boxes; ++b) {
    *out[static_cast<std::size_t>(b)] = c.ticks[static_cast<std::size_t>(b)];
    for (int t : c.ticks[static_cast<std::size_t>(b)]) ticked += t;
  }
  if (ticked == 0) {
    message(G, "! No selected column !");
    G.Plot_State.click_on_ok = false;
  }
  return G.Plot_State.click_on_ok;
}

// The fields read in order as free-format reals; false at the first that does not read. The
// reads take NaN too, which passes every range check: saved from such a limit, the XY file would
// hold none of the points and the INSTRM_0 file a grid that is not a number, both written as
// done, so a NaN ends the dialog like a field that does not read.
bool read_fields(std::initializer_list<std::pair<int, double*>> fields) {
  for (const auto& [n, target] : fields) {
    std::string t = get_text(n);
    if (trim(t).empty()) t = "0.0";
    const std::optional<double> v = first_real(t);
    if (!v || std::isnan(*v)) return false;
    *target = *v;
  }
  return true;
}

}  // namespace

void save_colonnes_dialog_box(Graviel_Job& G, std::vector<int>& x_column_flags, std::vector<int>& y_column_flags) {
  run_columns(G, G.Saving_Dialogs.columns, {&x_column_flags, &y_column_flags});
}

void save_colonnes_yy_dialog_box(Graviel_Job& G, std::vector<int>& y_column_flags) {
  run_columns(G, G.Saving_Dialogs.columns_yy, {&y_column_flags});
}

void dialog_box_2theta_limits(Graviel_Job& G, int& layout_flag) {
  G.Plot_State.click_on_ok = false;
  const int points = G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.nombre_de_points.extent(1)
                         ? G.Graviel_Params.nombre_de_points(G.Plot_State.num_file_on_screen)
                         : 0;
  G.Saving_Dialogs.Theta_ini = G.Plot_State.Xmini;
  G.Saving_Dialogs.Theta_fin = G.Plot_State.Xmaxi;
  // One point gives no step (the division by points - 1 would be by zero).
  G.Saving_Dialogs.Theta_step = points > 1 ? (G.Plot_State.Xmaxi - G.Plot_State.Xmini) / (points - 1) : 0.0;
  auto f = [](double v) { return fixfmt::F(v, 12, 6); };
  Dialog_In_Code d(Limits_Instrm0_Dialog, "Create INSTRM_0 file:", 220);
  d.add(1, Field_Kind::Label, "2theta_min (" + f(G.Plot_State.Xmini) + " deg.) : ", 5, 5, 130);
  d.add(2, Field_Kind::Text, f(G.Saving_Dialogs.Theta_ini), 140, 5, 70).max_length = 16;
  d.add(3, Field_Kind::Label, "2theta_max (" + f(G.Plot_State.Xmaxi) + " deg.) : ", 5, 19, 130);
  d.add(4, Field_Kind::Text, f(G.Saving_Dialogs.Theta_fin), 140, 19, 70).max_length = 16;
  d.add(5, Field_Kind::Label, "Step in 2theta (" + f(G.Saving_Dialogs.Theta_step) + " deg.):", 5, 33, 130);
  d.add(6, Field_Kind::Text, f(G.Saving_Dialogs.Theta_step), 140, 33, 70).max_length = 16;
  d.add(7, Field_Kind::Radio, "Tavrel/Graviel format", 5, 49, 100, 1).int_value = 1;
  d.add(8, Field_Kind::Radio, "Checkcell format", 110, 49, 100, 1);
  d.finish(67);
  const bool ok = show(Limits_Instrm0_Dialog);
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Limits_Instrm0_Dialog); }
  } unload;
  if (!ok) return;
  if (!read_fields({{2, &G.Saving_Dialogs.Theta_ini}, {4, &G.Saving_Dialogs.Theta_fin}, {6, &G.Saving_Dialogs.Theta_step}})) return;
  layout_flag = get_on(7);
  std::string refused;
  if (G.Saving_Dialogs.Theta_ini > G.Saving_Dialogs.Theta_fin) {
    refused = "!! 2theta_min > 2theta_max !!";
  } else if (G.Saving_Dialogs.Theta_ini < G.Plot_State.Xmini - G.Saving_Dialogs.Theta_step) {
    refused = " !! 2theta_min < " + f(G.Plot_State.Xmini) + " !!";
  } else if (G.Saving_Dialogs.Theta_ini > G.Plot_State.Xmaxi) {
    refused = " !! 2theta_min > " + f(G.Plot_State.Xmaxi) + " !!";
  } else if (G.Saving_Dialogs.Theta_fin > G.Plot_State.Xmaxi + G.Saving_Dialogs.Theta_step) {
    refused = " !! 2theta_max > " + f(G.Plot_State.Xmaxi) + " !!";
  }
  if (!refused.empty()) return message(G, refused);
  G.Plot_State.click_on_ok = true;
}

void dialog_box_2theta_limits_xy(Graviel_Job& G, int& header_flag) {
  G.Plot_State.click_on_ok = false;
  if (G.Saving_Dialogs.Theta_ini < 1.0E-6 && G.Saving_Dialogs.Theta_fin < 1.0E-6) {
    G.Saving_Dialogs.Theta_ini = G.Plot_State.Xmini;
    G.Saving_Dialogs.Theta_fin = G.Plot_State.Xmaxi;
  }
  auto f = [](double v) { return fixfmt::F(v, 10, 4); };
  const bool two_theta = trim(G.Text_Fonts.legend_X.text) == trim(G.Plot_State.legend_2theta);
  const std::string low = two_theta ? "2Theta_min (" + f(G.Plot_State.Xmini) + " deg.) : " : "X_min (" + f(G.Plot_State.Xmini) + ") : ";
  const std::string high = two_theta ? "2Theta_max (" + f(G.Plot_State.Xmaxi) + " deg.) : " : "X_max (" + f(G.Plot_State.Xmaxi) + ") : ";
  Dialog_In_Code d(Limits_XY_Dialog, "Save data as XY file in a selected X range:", 220);
  d.add(1, Field_Kind::Label, low, 5, 5, 130);
  d.add(2, Field_Kind::Text, f(G.Saving_Dialogs.Theta_ini), 140, 5, 70);
  d.add(3, Field_Kind::Label, high, 5, 19, 130);
  d.add(4, Field_Kind::Text, f(G.Saving_Dialogs.Theta_fin), 140, 19, 70);
  d.add(5, Field_Kind::Check, "Write header", 5, 35, 100).int_value = 1;
  d.finish(53);
  const bool ok = show(Limits_XY_Dialog);
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Limits_XY_Dialog); }
  } unload;
  if (!ok) return;
  if (!read_fields({{2, &G.Saving_Dialogs.Theta_ini}, {4, &G.Saving_Dialogs.Theta_fin}})) return;
  header_flag = get_on(5);
  std::string refused;
  if (G.Saving_Dialogs.Theta_ini > G.Saving_Dialogs.Theta_fin) {
    refused = "!! 2theta_min > 2theta_max !!";
  } else if (G.Saving_Dialogs.Theta_ini < G.Plot_State.Xmini) {
    refused = " !! 2theta_min < " + f(G.Plot_State.Xmini) + " !!";
  } else if (G.Saving_Dialogs.Theta_ini > G.Plot_State.Xmaxi) {
    refused = " !! 2theta_min > " + f(G.Plot_State.Xmaxi) + " !!";
  }
  if (!refused.empty()) return message(G, refused);
  G.Plot_State.click_on_ok = true;
}

}  // namespace graviel
