// Sequential hkl evolution plots (sequential_hkl.h).
#include "graviel/links/sequential_hkl.h"

#include <algorithm>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/sequential_run.h"
#include "graviel/plot/plot_driver.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

using readers::fixed_real;

// The number after the first ":" of a line.
std::optional<int> after_colon(const std::string& line) {
  const auto p = line.find(':');
  if (p == std::string::npos) return std::nullopt;
  const std::vector<std::string> w = free_items(line.substr(p + 1));
  return w.empty() ? std::nullopt : read_int(w[0]);
}

// A fixed integer field (1-based column, width): a blank field or one past the end of the line
// reads as 0; a field holding no integer clears ok.
int fixed_int(const std::string& line, int column, int width, bool& ok) {
  if (column - 1 >= static_cast<int>(line.size())) return 0;
  const std::string f = trim(adjustl(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width))));
  if (f.empty()) return 0;
  const std::optional<int> v = read_int(f);
  if (!v) ok = false;
  return v.value_or(0);
}

// A propagation-vector line in the layout I3, 2X, 3F10.5; its values are not kept.
bool vector_line_reads(const std::string& line) {
  bool ok = true;
  fixed_int(line, 1, 3, ok);
  for (int column : {6, 16, 26}) fixed_real(line, column, 10, 5, ok);
  return ok;
}

// The list text of a reflection line (3I4, or 4I4 with satellites); ok cleared when the line
// does not fit that layout.
std::string hkl_text(const std::string& line, bool satellites, int& n, bool& ok) {
  const int h = fixed_int(line, 1, 4, ok), k = fixed_int(line, 5, 4, ok), l = fixed_int(line, 9, 4, ok);
  n = satellites ? fixed_int(line, 13, 4, ok) : 0;
  return "(" + fixfmt::I(h, 4) + fixfmt::I(k, 4) + fixfmt::I(l, 4) + (n != 0 ? fixfmt::I(n, 4) : "") + ")";
}

}  // namespace

void lecture_tvseq_hkl_list(Graviel_Job& G, const std::string& origin) {
  ++G.Plot_State.Npat;
  if (G.Plot_State.Npat == 1)
    start_sequential_curves(G, G.Sequential_Run.TVSEQ_hkl, G.Sequential_Hkl.TVSEQ_list.selected_hkl, G.Plot_State.file_type.TVSEQ_hkl);
  ready_sequential_sigma(G);
  bool ok = false;
  const std::vector<std::string> lines = sequential_file_lines(trim(G.Sequential_Run.TVSEQ_hkl), ok);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("Pattern#") == std::string::npos) ++i;
  if (!ok || ++i >= lines.size()) return;
  const std::vector<std::string> count = free_items(lines[i]);
  const std::optional<int> R = count.empty() ? std::nullopt : read_int(count[0]);
  if (!R) return;
  // The count is held within the reflection table's MaxRefl entries: a larger one would write
  // reflections past the end of the table (a write out of range).
  G.Sequential_Hkl.TVSEQ_list.nb_ref = std::min(*R, G.Graviel_Params.MaxRefl);
  if (++i >= lines.size()) return;
  int K = 0;
  if (lines[i].find("Number of propagation vectors:") != std::string::npos) {
    const std::optional<int> k = after_colon(lines[i]);
    if (!k) return;
    K = *k;
    for (int v = 1; v <= K; ++v)
      if (++i >= lines.size() || !vector_line_reads(lines[i])) return;
    ++i;
  }
  for (int r = 1; r <= G.Sequential_Hkl.TVSEQ_list.nb_ref; ++r, ++i) {
    if (i >= lines.size()) return;
    int n = 0;
    bool fits = true;
    const std::string text = hkl_text(lines[i], K > 0, n, fits);
    if (!fits) return;
    G.Graviel_Params.H_ref(r).hkl = text;
  }
  hkl_list_dialog_box(G, origin);
  show_sequential_curve(G, G.Menu_State.hkl_buttons, "hkl");
}

void hkl_list_dialog_box(Graviel_Job& G, const std::string& origin) {
  Dialog_In_Code d(Hkl_List_Dialog, sequential_list_title("reflexion", origin), 200);
  std::vector<std::string> items;
  for (int r = 1; r <= G.Sequential_Hkl.TVSEQ_list.nb_ref; ++r) items.push_back(G.Graviel_Params.H_ref(r).hkl);
  add_sequential_list(d, items, G.Sequential_Hkl.TVSEQ_list.selected_hkl);
  d.add(2, platform::Field_Kind::Radio, "Intensity", 110, 5, 80, 1).int_value = 1;
  d.add(3, platform::Field_Kind::Radio, "Position", 110, 17, 80, 1);
  d.add(4, platform::Field_Kind::Radio, "FWHM(\xB0)", 110, 29, 80, 1);
  d.add(5, platform::Field_Kind::Label, "X legend:", 110, 45, 40);
  d.add(6, platform::Field_Kind::Text, trim(G.Text_Fonts.legend_X.text), 110, 57, 80).height = 10;
  d.finish(95);
  G.Plot_State.click_on_ok = false;
  if (!show_sequential_list(Hkl_List_Dialog)) return;
  int choice = 0, which = 0;
  pull_kit::WDialogGetOption(item(1), choice);
  pull_kit::WDialogGetRadioButton(item(2), which);
  std::string text;
  pull_kit::WDialogGetString(item(6), text);
  pull_kit::WDialogUnload(Hkl_List_Dialog);
  // The chosen line is held within the list: the list gives back 0 when no line is chosen (an
  // empty list, or an earlier list's selection past the end of this shorter one), and line 0
  // taken as the reflection would read no reflection line and list entry 0 (a read out of
  // range); a line past the list would read the lines of the next block.
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = std::clamp(choice, 1, std::max(1, G.Sequential_Hkl.TVSEQ_list.nb_ref));
  G.Sequential_Hkl.mode = which == 2 ? "position" : which == 3 ? "fwhm" : "intensity";
  G.Plot_State.TVSEQ.mode = G.Sequential_Hkl.mode;
  G.Text_Fonts.legend_X.text = trim(text.substr(0, 256));  // the legend holds 256 characters
  G.Plot_State.click_on_ok = true;
  read_tvseq_hkl_file(G);
}

void read_tvseq_hkl_file(Graviel_Job& G) {
  bool ok = false;
  const std::vector<std::string> lines = sequential_file_lines(trim(G.Sequential_Run.TVSEQ_hkl), ok);
  const std::optional<int> N = ok ? sequential_file_count(G, lines) : std::nullopt;
  if (!N) return;
  const int c = G.Plot_State.Npat, n = std::min(*N, G.Graviel_Params.MaxPoints);
  std::size_t i = 2;
  int last_index = 0;
  for (int j = 1; j <= n; ++j) {
    while (i < lines.size() && lines[i].find("Pattern#") == std::string::npos) ++i;
    if (++i >= lines.size()) return;
    const std::vector<std::string> count = free_items(lines[i]);
    const std::optional<double> T = count.size() >= 3 && read_int(count[0]) && read_int(count[1]) ? read_real(count[2]) : std::nullopt;
    if (!T || ++i >= lines.size()) return;
    int K = 0;
    if (lines[i].find("Number of propagation vectors:") != std::string::npos) {
      const std::optional<int> k = after_colon(lines[i]);
      if (!k) return;
      K = *k;
      i += 1 + static_cast<std::size_t>(std::max(0, K));
    }
    // Every line up to the chosen one is read in the layout 4I4, I5, 2F15.3, 2F13.4: one that does
    // not fit ends the read.
    double intensity = 0.0, sigma = 0.0, position = 0.0, fwhm = 0.0;
    for (int r = 1; r <= G.Sequential_Hkl.TVSEQ_list.selected_hkl; ++r) {
      if (i >= lines.size()) return;
      const std::string& l = lines[i++];
      bool fits = true;
      for (int column : {1, 5, 9}) fixed_int(l, column, 4, fits);
      last_index = fixed_int(l, 13, 4, fits);
      fixed_int(l, 17, 5, fits);
      intensity = fixed_real(l, 22, 15, 3, fits), sigma = fixed_real(l, 37, 15, 3, fits);
      position = fixed_real(l, 52, 13, 4, fits), fwhm = fixed_real(l, 65, 13, 4, fits);
      if (!fits) return;
    }
    if (G.Sequential_Hkl.mode == "intensity") {
      G.Graviel_Params.Y(j, c) = intensity;
      G.Graviel_Params.sigY(j, c) = sigma;
    } else {
      G.Graviel_Params.Y(j, c) = G.Sequential_Hkl.mode == "position" ? position : fwhm;
      G.Graviel_Params.sigY(j, c) = 0.0;
    }
    G.Graviel_Params.X(j, c) = *T;
  }
  G.Graviel_Params.nombre_de_points(c) = n;
  const std::string text = trim(G.Graviel_Params.H_ref(std::max(1, G.Sequential_Hkl.TVSEQ_list.selected_hkl)).hkl);
  G.Graviel_Params.data_file(c).title = text;
  G.Text_Fonts.legend_main.text = G.Plot_State.Npat != 1 ? std::string()
               : last_index != 0 && text.size() > 13 ? text.substr(0, 13) + "  \\ k#" + text.substr(13)
                                                      : text;
  G.Text_Fonts.legend_Y.text = G.Sequential_Hkl.mode == "intensity" ? G.Plot_State.legend_intensity : G.Sequential_Hkl.mode == "position" ? G.Plot_State.legend_bragg_position : G.Plot_State.legend_fwhm;
  double lo = 1e30, hi = -1e30, big = 0.0;
  for (int j = 1; j <= n; ++j) lo = std::min(lo, G.Graviel_Params.X(j, c)), hi = std::max(hi, G.Graviel_Params.X(j, c)), big = std::max(big, G.Graviel_Params.sigY(j, c));
  G.Sequential_Plot.SEQ_file_order = hi - lo < 0.0001;
  if (G.Sequential_Plot.SEQ_file_order) {
    for (int j = 1; j <= n; ++j) G.Graviel_Params.X(j, c) = j;
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_file_order;
  }
  G.Plot_State.file_type.TVSEQ_hkl = true;
  finish_sequential_curve(G, c, big);
}

void plot_following_hkl(Graviel_Job& G, int step) {
  // The microstructure curves step their own reflection within their own list, which their
  // reader plots: stepped by the hkl list's selection and count, the step would go through a
  // list that is not the one shown (a job other than the one named).
  if (!G.Plot_State.file_type.TVSEQ_hkl && G.Plot_State.file_type.TVSEQ_mic) {
    if (!step_sequential_item(G.Raw_Readers.mic_reflection, step, G.Raw_Readers.n_mic_reflections)) return;
    G.Plot_State.Npat = 1;
    read_tvseq_mic_file(G);
    dessin(G);
    return;
  }
  if (!step_sequential_item(G.Sequential_Hkl.TVSEQ_list.selected_hkl, step, G.Sequential_Hkl.TVSEQ_list.nb_ref)) return;
  G.Plot_State.Npat = 1;
  read_tvseq_hkl_file(G);
  dessin(G);
}

}  // namespace graviel
