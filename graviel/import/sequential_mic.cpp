// Size or strain of one reflection over the data files of a sequential refinement (raw_readers.h).
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/plot_state.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Mic_List_Dialog = 3409;
const std::string Heading =
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain";

bool is_heading(const std::string& l) { return adjustl(l).compare(0, 111, Heading) == 0; }

void give_back() {
  if (Npat > 0) --Npat;
  if (nb_pattern_to_plot > Npat) nb_pattern_to_plot = Npat;
}

}  // namespace

void lecture_seq_mic(const std::string& phase_text) {
  ++Npat;
  if (Npat == 1) {
    const std::string legend = x_label, folder = current_folder;
    redimension_store(1000, 1000);
    x_label = legend;
    current_folder = folder;
  }
  current_file_name = seq_mic_file_name;
  if (!keep_sigmas) {
    keep_sigmas = true;
    allocate_sigma_arrays(MaxCourbes);
    sigma.fill(0);
    raw_sigma.fill(0);
  }
  std::ifstream in(trim(seq_mic_file_name), std::ios::binary);
  n_mic_reflections = 0;
  std::string l;
  bool found = false;
  while (!found && read_line(in, l, 256)) found = is_heading(l);
  while (found && read_line(in, l, 256) && !trim(l).empty()) {
    if (n_mic_reflections >= H_ref.extent(1)) break;  // the list is cut at the store's reflections
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%4d%4d%4d)", field_int(l, 111, 6), field_int(l, 117, 6), field_int(l, 123, 6));
    H_ref(++n_mic_reflections).hkl = buf;
  }
  if (!found || n_mic_reflections == 0) {
    info_box = push_kit::Message_Box("! No reflection table in the file !", "Graviel message: " + trim(seq_mic_file_name),
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    give_back();
    Lecture_ok = false;
    return;
  }
  mic_hkl_list_dialog_box(phase_text);
  if (!click_on_ok || !Lecture_ok) {
    give_back();
    Lecture_ok = false;
    return;
  }
  dessin();
  modification_menus();
  if (!hkl_buttons) modif_toolbar("hkl");
}

void mic_hkl_list_dialog_box(const std::string& phase_text) {
  click_on_ok = false;
  if (!pull_kit::WDialogLoad(Mic_List_Dialog)) return;
  pull_kit::WDialogSelect(Mic_List_Dialog);
  std::vector<std::string> items;
  for (int k = 1; k <= n_mic_reflections; ++k) items.push_back(trim(H_ref(k).hkl));
  pull_kit::WDialogPutMenu(101, items, n_mic_reflections, mic_reflection == 0 ? 1 : mic_reflection);
  const bool no_phase = phase_text.empty() || phase_text[0] == '?';
  pull_kit::WDialogPutString(107, no_phase ? std::string("Select reflexion to plot:")
                                           : "Select reflexion to plot for phase #" + phase_text.substr(1, 1) + ": ");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) {
    int choice = 0, quantity = 0;
    std::string text;
    pull_kit::WDialogGetMenu(101, choice, text);
    pull_kit::WDialogGetRadioButton(102, quantity);
    pull_kit::WDialogGetString(106, text);
    if (choice >= 1) {
      mic_reflection = choice;
      mic_quantity = quantity == 2 ? "Max_strain" : "Size";
      x_label = trim(text);
      click_on_ok = true;
    }
  }
  pull_kit::WDialogUnload(Mic_List_Dialog);
  if (click_on_ok) read_tvseq_mic_file();
}

void read_tvseq_mic_file() {
  const int p = Npat, k = mic_reflection;
  Lecture_ok = false;
  std::ifstream in(trim(seq_mic_file_name), std::ios::binary);
  std::string l1, l2;
  if (!in || !read_line(in, l1, 256) || !read_line(in, l2, 256)) return;
  const std::size_t key = l2.find("Number of data files:");
  if (key == std::string::npos) return;
  const std::vector<std::string> items = free_items(l2.substr(l2.find(':') + 1));
  const std::optional<int> n = items.empty() ? std::nullopt : read_int(items[0]);
  if (!n) return;
  if (*n == 0) {
    info_box = push_kit::Message_Box("Number of data files = 0 !", "Graviel", platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    return;
  }
  if (*n > MaxPoints || p < 1 || p > MaxCourbes || k < 1 || k > n_mic_reflections) return;
  const std::size_t word = mic_quantity == "Max_strain" ? 10 : 9;
  std::string l;
  for (int j = 1; j <= *n; ++j) {
    bool found = false;
    while (!found && read_line(in, l, 256)) found = is_heading(l);
    if (!found) return;
    std::optional<double> value;
    for (int r = 1; r <= n_mic_reflections; ++r) {
      if (!read_line(in, l, 256)) return;
      if (r != k) continue;
      std::vector<std::string> w;
      {
        std::istringstream split(l);
        for (std::string t; split >> t;) w.push_back(t);
      }
      if (w.size() <= word) return;
      value = read_real(w[word]);
    }
    if (!value) return;
    X(j, p) = j;
    Y(j, p) = *value;
  }
  nombre_de_points(p) = *n;
  data_file(p).title = trim(H_ref(k).hkl);
  data_title = p == 1 ? data_file(p).title : std::string();
  y_label = mic_quantity == "Max_strain" ? legend_strain : legend_size;
  bool same = true;
  for (int j = 2; j <= *n; ++j) same = same && std::fabs(X(j, p) - X(1, p)) < 1.0E-4;
  if (same) x_label = legend_file_order;
  num_file_on_screen = nb_pattern_to_plot = Npat;
  sigma(p) = 0;
  X_space = 0;
  Lecture_ok = true;
}

}  // namespace graviel
