// Sequential distance plots (sequential_distances.h).
#include "graviel/links/sequential_distances.h"

#include <algorithm>

#include "graviel/import/data_import.h"
#include "graviel/links/dialog_builder.h"
#include "graviel/links/links_state.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/sequential_run.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

std::string cols(const std::string& line, int first, int last) {  // columns first..last from 1
  if (static_cast<int>(line.size()) < first) return std::string();
  return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool distance_line(const std::string& raw) {
  return raw.size() >= 30 && raw[15] == '(' && raw[29] == ')';
}

int translation(const std::string& raw, int first) {
  const std::vector<std::string> w = free_items(cols(raw, first, first + 1));
  return w.empty() ? 0 : read_int(w[0]).value_or(0);
}

std::string list_text(const std::string& raw) {
  std::string a = adjustl(cols(raw, 17, 21)).substr(0, 4), b = adjustl(cols(raw, 25, 29)).substr(0, 4);
  std::string t = trim("(" + a + " - " + b) + "_";
  for (int c : {48, 53, 58}) {
    const int v = translation(raw, c) + 5;
    t += v >= 0 && v <= 9 ? static_cast<char>('0' + v) : '*';
  }
  return t + ")";
}

}  // namespace

void lecture_seq_dist(Graviel_Job& G, const std::string& origin) {
  ++G.Plot_State.Npat;
  if (G.Plot_State.Npat == 1) {
    const std::string keep_list = G.Sequential_Run.TVSEQ_dist, keep_dir = G.Plot_State.data_directory, keep_x = G.Sequential_Run.legend_X_text;
    const File_Names keep_files = G.Links.file_name;
    const int keep_sel = G.Sequential_Distances.SEQ_dis_list.selected_dist;
    reset_for_sequential_curves(G);
    G.Sequential_Run.TVSEQ_dist = G.Plot_State.current_file_name = keep_list;
    G.Plot_State.data_directory = keep_dir;
    G.Sequential_Run.legend_X_text = keep_x;
    G.Links.file_name = keep_files;
    G.Sequential_Distances.SEQ_dis_list.selected_dist = keep_sel;
    G.Sequential_Distances.TVSEQ_dist_shown = true;
    G.Plot_State.Npat = 1;
  }
  if (G.Graviel_Params.sigY.extent(1) < G.Graviel_Params.MaxPoints || G.Graviel_Params.sigY.extent(2) < G.Graviel_Params.MaxCourbes) allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
  G.Sequential_Distances.SEQ_dis_list.nb_dist = 0;
  bool ok = false;
  const std::vector<std::string> lines = sequential_file_lines(trim(G.Sequential_Run.TVSEQ_dist), ok);
  if (!ok) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, G.Sequential_Run.TVSEQ_dist);
    --G.Plot_State.Npat;
    return;
  }
  int banners = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string l = adjustl(lines[i]);
    if (l.find("PROGRAM VALSUM") != std::string::npos && ++banners == 2) break;
    if (!starts(l, "Distances less than")) continue;
    ++i;  // the column header
    for (++i; i < lines.size(); ++i) {
      const std::string a = adjustl(lines[i]);
      if (starts(a, "----------") || starts(a, "#")) break;
      if (lines[i].find('(') != std::string::npos && G.Sequential_Distances.SEQ_dis_list.nb_dist < 1000)
        G.Sequential_Distances.SEQ_dis_list.dist[G.Sequential_Distances.SEQ_dis_list.nb_dist++] = list_text(lines[i]);
    }
  }
  seq_dist_list_dialog_box(G, origin);
  if (G.Plot_State.click_on_ok) {
    dessin(G);
    modification_menus(G);
    if (!G.Menu_State.dist_buttons) modif_toolbar(G, "dist");
  } else {
    --G.Plot_State.Npat;
  }
}

void seq_dist_list_dialog_box(Graviel_Job& G, const std::string& origin) {
  const std::string title = origin.empty() || origin[0] == '?'
                                ? std::string("Select calculated distance to plot:")
                                : trim("Select calculated distance to plot for phase #" + origin.substr(1, 1) + ": ");
  Dialog_In_Code d(Distance_List_Dialog, title, 200);
  platform::Field& list = d.add(1, platform::Field_Kind::List, "", 5, 5, 100);
  list.height = 80;
  list.font_name = "Courier New";
  list.font_size = 10;
  for (int i = 0; i < G.Sequential_Distances.SEQ_dis_list.nb_dist; ++i) list.items.push_back(G.Sequential_Distances.SEQ_dis_list.dist[i]);
  list.int_value = G.Sequential_Distances.SEQ_dis_list.selected_dist == 0 ? 1 : G.Sequential_Distances.SEQ_dis_list.selected_dist;
  d.add(2, platform::Field_Kind::Label, "X legend:", 110, 5, 40);
  d.add(3, platform::Field_Kind::Text, trim(G.Sequential_Run.legend_X_text), 110, 17, 80);
  d.finish(95);
  G.Plot_State.click_on_ok = false;
  if (!pull_kit::WDialogLoad(Distance_List_Dialog)) return;
  pull_kit::WDialogSelect(Distance_List_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) {
    pull_kit::WDialogUnload(Distance_List_Dialog);
    return;
  }
  int choice = 0;
  pull_kit::WDialogGetOption(item(1), choice);
  std::string text;
  pull_kit::WDialogGetString(item(3), text);
  pull_kit::WDialogUnload(Distance_List_Dialog);
  G.Sequential_Distances.SEQ_dis_list.selected_dist = std::clamp(choice, 1, std::max(1, G.Sequential_Distances.SEQ_dis_list.nb_dist));
  G.Sequential_Run.legend_X_text = trim(text);
  G.Plot_State.click_on_ok = true;
  read_seq_dis_file(G);
}

void read_seq_dis_file(Graviel_Job& G) {
  bool ok = false;
  const std::vector<std::string> lines = sequential_file_lines(trim(G.Sequential_Run.TVSEQ_dist), ok);
  if (!ok || lines.size() < 2 || lines[1].find("Number of data files:") == std::string::npos) return;
  const std::vector<std::string> w = free_items(lines[1].substr(lines[1].find(':') + 1));
  const int N = w.empty() ? 0 : read_int(w[0]).value_or(0);
  if (N == 0) {
    G.Plot_State.info_box = push_kit::Message_Box("Number of data files = 0 !", "Graviel", platform::Buttons_OK,
                                     platform::Icon_Information);
    return;
  }
  const int c = G.Plot_State.Npat;
  const int n = std::min(N, G.Graviel_Params.MaxPoints);
  std::size_t i = 2;
  bool banner = false;
  for (int j = 1; j <= n; ++j) {
    while (i < lines.size()) {
      const std::string l = adjustl(lines[i++]);
      if (l.empty()) continue;
      if (l.find("PROGRAM VALSUM") != std::string::npos) {
        if (banner) break;
        banner = true;
        continue;
      }
      if (!starts(l, "Distances less than")) continue;
      if (i++ >= lines.size()) break;
      int m = 0;
      for (; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        if (starts(adjustl(raw), "==========")) break;
        if (!distance_line(raw) || ++m != G.Sequential_Distances.SEQ_dis_list.selected_dist) continue;
        std::string v = cols(raw, 32, 46);
        const std::vector<std::string> items = free_items(v);
        std::string first = items.empty() ? std::string() : items[0];
        double value = 0.0, esd = 0.0;
        get_value_esd(first, value, esd);
        G.Graviel_Params.Y(j, c) = value;
        G.Graviel_Params.sigY(j, c) = esd;
      }
    }
    G.Graviel_Params.X(j, c) = j;
  }
  G.Graviel_Params.nombre_de_points(c) = n;
  const std::string text = trim(G.Sequential_Distances.SEQ_dis_list.dist[std::max(0, G.Sequential_Distances.SEQ_dis_list.selected_dist - 1)]);
  G.Graviel_Params.data_file(c).title = text;
  G.Text_Fonts.legend_main.text = G.Plot_State.Npat == 1 ? "dist_" + text : std::string();
  G.Text_Fonts.legend_Y.text = G.Plot_State.legend_distance;
  G.Sequential_Plot.SEQ_file_order = n == 1;
  G.Text_Fonts.legend_X.text = G.Sequential_Plot.SEQ_file_order ? G.Plot_State.legend_file_order : G.Sequential_Run.legend_X_text;
  double big = 0.0;
  for (int j = 1; j <= n; ++j) big = std::max(big, G.Graviel_Params.sigY(j, c));
  G.Graviel_Params.sigma(c) = big >= 0.0001;
  G.View_Commands.trace_sigma = big >= 0.0001;
  G.Sequential_Distances.TVSEQ_dist_shown = true;
  G.Plot_State.X_space = 0;
  G.Plot_State.num_file_on_screen = G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  G.Graviel_Params.trace_pattern(c) = 1;
  G.Plot_State.Lecture_ok = true;
}

void plot_next_dist(Graviel_Job& G, int step) {
  G.Sequential_Distances.SEQ_dis_list.selected_dist += step;
  if (G.Sequential_Distances.SEQ_dis_list.selected_dist <= 0) {
    G.Sequential_Distances.SEQ_dis_list.selected_dist = 1;
    return;
  }
  if (G.Sequential_Distances.SEQ_dis_list.selected_dist > G.Sequential_Distances.SEQ_dis_list.nb_dist) {
    G.Sequential_Distances.SEQ_dis_list.selected_dist = G.Sequential_Distances.SEQ_dis_list.nb_dist;
    return;
  }
  G.Plot_State.Npat = 1;
  read_seq_dis_file(G);
  dessin(G);
}

}  // namespace graviel
