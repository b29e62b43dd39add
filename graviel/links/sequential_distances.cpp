// Sequential distance plots (sequential_distances.h).
#include "graviel/links/sequential_distances.h"

#include <algorithm>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/sequential_run.h"
#include "graviel/plot/plot_driver.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

// Plots one distance of a sequential run in two passes over the same list file. lecture_seq_dist
// collects the labels of the first report and opens the dialog, which stores the choice and calls
// read_seq_dis_file; that reads the file again and takes one value per report. The choice passes
// between them as selected_dist, a position counted from 1, not as a label. Npat names the column
// of X, Y and sigY to fill, so it must be set before the read. plot_next_dist moves the position
// and repeats the second pass without the dialog.
std::string cols(const std::string& line, int first, int last) {  // columns first..last from 1
  if (static_cast<int>(line.size()) < first) return std::string();
  return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The parentheses must stand in columns 16 and 30. The length is tested first, so that raw[29]
// exists.
bool distance_line(const std::string& raw) {
  return raw.size() >= 30 && raw[15] == '(' && raw[29] == ')';
}

// Reads a field two columns wide; a blank or unreadable one counts as 0, no translation.
int translation(const std::string& raw, int first) {
  const std::vector<std::string> w = free_items(cols(raw, first, first + 1));
  return w.empty() ? 0 : read_int(w[0]).value_or(0);
}

std::string list_text(const std::string& raw) {
  // Each label left-adjusted in its field and cut to the field's first four characters.
  const std::string a = fixfmt::pad(adjustl(cols(raw, 17, 21)), 4), b = fixfmt::pad(adjustl(cols(raw, 25, 29)), 4);
  std::string t = trim("(" + a + " - " + b) + "_";
  for (int c : {48, 53, 58}) {
    // Each translation is shown as one digit centred on 5: -1, 0 and 1 give "456". A sum outside 0
    // to 9, such as 5 + 5 = 10, becomes '*', so the code stays three characters long.
    const int v = translation(raw, c) + 5;
    t += v >= 0 && v <= 9 ? static_cast<char>('0' + v) : '*';
  }
  return t + ")";
}

}  // namespace

void lecture_seq_dist(Graviel_Job& G, const std::string& origin) {
  ++G.Plot_State.Npat;
  if (G.Plot_State.Npat == 1)
    start_sequential_curves(G, G.Sequential_Run.TVSEQ_dist, G.Sequential_Distances.SEQ_dis_list.selected_dist,
                            G.Plot_State.file_type.TVSEQ_dist);
  ready_sequential_sigma(G);
  G.Sequential_Distances.SEQ_dis_list.nb_dist = 0;
  bool ok = false;
  const std::vector<std::string> lines = sequential_file_lines(trim(G.Sequential_Run.TVSEQ_dist), ok);
  // A list file that does not open is said: read as an empty list, it would offer a dialog of
  // no distances and plot nothing after its OK without a word (a failure shown as success).
  if (!ok) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, G.Sequential_Run.TVSEQ_dist);
    // Takes back the curve counted on entry, since no column was filled for it.
    --G.Plot_State.Npat;
    return;
  }
  int banners = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string l = adjustl(lines[i]);
    // The second banner opens the next report; stopping there lists each distance of the run once
    // instead of once per report.
    if (l.find("PROGRAM VALSUM") != std::string::npos && ++banners == 2) break;
    if (!starts(l, "Distances less than")) continue;
    ++i;  // the column header
    // A block ends here at a dashed or "#" line, but the outer loop goes on, so a further block
    // before the second banner adds to the same list.
    for (++i; i < lines.size(); ++i) {
      const std::string a = adjustl(lines[i]);
      if (starts(a, "----------") || starts(a, "#")) break;
      if (lines[i].find('(') != std::string::npos && G.Sequential_Distances.SEQ_dis_list.nb_dist < 1000)
        G.Sequential_Distances.SEQ_dis_list.dist[G.Sequential_Distances.SEQ_dis_list.nb_dist++] = list_text(lines[i]);
    }
  }
  seq_dist_list_dialog_box(G, origin);
  // Also reached after a cancel, with click_on_ok false and Npat still counting the new curve.
  show_sequential_curve(G, G.Menu_State.dist_buttons, "dist");
}

void seq_dist_list_dialog_box(Graviel_Job& G, const std::string& origin) {
  Dialog_In_Code d(Distance_List_Dialog, sequential_list_title("calculated distance", origin), 200);
  const auto& list = G.Sequential_Distances.SEQ_dis_list;
  add_sequential_list(d, std::vector<std::string>(list.dist, list.dist + std::clamp(list.nb_dist, 0, 1000)), list.selected_dist);
  d.add(2, platform::Field_Kind::Label, "X legend:", 110, 5, 40);
  d.add(3, platform::Field_Kind::Text, trim(G.Text_Fonts.legend_X.text), 110, 17, 80).height = 10;
  d.finish(95);
  // Stays false when the dialog is left without acceptance; selection and legend are then
  // unchanged.
  G.Plot_State.click_on_ok = false;
  if (!show_sequential_list(Distance_List_Dialog)) return;
  int choice = 0;
  pull_kit::WDialogGetOption(item(1), choice);
  std::string text;
  pull_kit::WDialogGetString(item(3), text);
  pull_kit::WDialogUnload(Distance_List_Dialog);
  // The selection is taken as a line of this list: one kept from a longer list read before would
  // plot no value and name the curve after a distance of that other file (a wrong result), and
  // none at all would name it after the item before the first (a read out of range).
  G.Sequential_Distances.SEQ_dis_list.selected_dist = std::clamp(choice, 1, std::max(1, G.Sequential_Distances.SEQ_dis_list.nb_dist));
  G.Text_Fonts.legend_X.text = trim(text.substr(0, 256));  // the legend holds 256 characters
  G.Plot_State.click_on_ok = true;
  read_seq_dis_file(G);
}

void read_seq_dis_file(Graviel_Job& G) {
  bool ok = false;
  const std::vector<std::string> lines = sequential_file_lines(trim(G.Sequential_Run.TVSEQ_dist), ok);
  const std::optional<int> N = ok ? sequential_file_count(G, lines) : std::nullopt;
  if (!N) return;
  const int c = G.Plot_State.Npat;
  const int n = std::min(*N, G.Graviel_Params.MaxPoints);
  // The line index is shared by all points: each pass of the j loop resumes where the previous one
  // stopped.
  std::size_t i = 2;
  bool banner = false;
  for (int j = 1; j <= n; ++j) {
    while (i < lines.size()) {
      const std::string l = adjustl(lines[i++]);
      if (l.empty()) continue;
      if (l.find("PROGRAM VALSUM") != std::string::npos) {
        // The first banner only opens report 1. Each later one ends the current point and is
        // already consumed, so banner 2 closes j = 1 and j = 2 starts on the line after it.
        if (banner) break;
        banner = true;
        continue;
      }
      if (!starts(l, "Distances less than")) continue;
      if (i++ >= lines.size()) break;
      int m = 0;
      for (; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        // Dashed lines do not stop this loop, so m keeps counting across them up to the "=" line.
        if (starts(adjustl(raw), "==========")) break;
        // The order of the tests matters: m advances only on lines that fit the layout. With
        // selected_dist 3, the third such line is read.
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
  // selected_dist counts from 1 and dist from 0; the max keeps a selection of 0 on the first
  // entry.
  const std::string text = trim(G.Sequential_Distances.SEQ_dis_list.dist[std::max(0, G.Sequential_Distances.SEQ_dis_list.selected_dist - 1)]);
  G.Graviel_Params.data_file(c).title = text;
  G.Text_Fonts.legend_main.text = G.Plot_State.Npat == 1 ? "dist_" + text : std::string();
  G.Text_Fonts.legend_Y.text = G.Plot_State.legend_distance;
  G.Sequential_Plot.SEQ_file_order = n == 1;
  // With a single point, this replaces the X legend typed in the dialog.
  if (G.Sequential_Plot.SEQ_file_order) G.Text_Fonts.legend_X.text = G.Plot_State.legend_file_order;
  double big = 0.0;
  for (int j = 1; j <= n; ++j) big = std::max(big, G.Graviel_Params.sigY(j, c));
  G.Plot_State.file_type.TVSEQ_dist = true;
  finish_sequential_curve(G, c, big);
}

void plot_next_dist(Graviel_Job& G, int step) {
  if (!step_sequential_item(G.Sequential_Distances.SEQ_dis_list.selected_dist, step, G.Sequential_Distances.SEQ_dis_list.nb_dist)) return;
  // Back to one curve: the new distance overwrites column 1 and gets the "dist_" main legend.
  G.Plot_State.Npat = 1;
  read_seq_dis_file(G);
  dessin(G);
}

}  // namespace graviel
