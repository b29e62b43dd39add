// Scan files of the 9W6 single-crystal diffractometer and the stepping through their scans
// (raw_readers.h).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_sc_scans.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"
#include "text/fixed_format.h"

namespace graviel {

namespace pl = KSX_Pattern_Layouts;

namespace {

constexpr int Max_Q_Points = 500;

void log2(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) {
    write_log_file(G, t);
    write_log_file(G, "");
  }
}

void erroneous(Graviel_Job& G) {
  // The box's own title; the line and the file go below the text.
  readers::box(G, at_line(G, "=> Erroneous format !") + "\n" + readers::file_name(G), "Graviel message: 9W6 data");
  log2(G, " => Erroneous format !");
  G.Plot_State.Lecture_ok = false;
}

void problem(Graviel_Job& G) {
  readers::box(G, at_line(G, "! Problem !"), "Graviel message: " + readers::file_name(G));
  log2(G, " => ! Problem !");
  G.Plot_State.Lecture_ok = false;
}

// The box of a fault the scan parser found, at its line.
void parser_failure(Graviel_Job& G, const pl::Layout_Failure& failure) {
  G.Data_Import.data_line = failure.line;
  if (failure.key == "record") return problem(G);  // a header line (line 7's hkl too): erroneous
  erroneous(G);
}

}  // namespace

void read_9w6_scan(Graviel_Job& G, const pl::Sc_Scan& scan, double hkl[3], double delta[3]) {
  const int p = G.Plot_State.Npat;
  const int n = static_cast<int>(scan.records.size());
  if (scan.kind == 0) {
    if (scan.count > Max_Q_Points) {
      readers::box(G, "! More than 500 points in a Q scan !", "Graviel message: " + readers::file_name(G));
      G.Plot_State.Lecture_ok = false;
      return;
    }
    int axis = 4;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      const pl::Sc_Scan_Record& r = scan.records[static_cast<std::size_t>(i - 1)];
      G.Data_Import.data_line = r.line;
      const double count = r.v[3], monitor = r.v[4];
      if (monitor < 0.01) {
        readers::box(G, at_line(G, "! Problem with monitor value !"), "Graviel message:" + readers::file_name(G));
        log2(G, " => ! Problem with monitor value!");
        G.Plot_State.Lecture_ok = false;
        return;
      }
      for (int j = 0; j < 3; ++j) hkl[j] = r.v[static_cast<std::size_t>(j)];
      if (i == 1) {
        for (int j = 0; j < 3; ++j) delta[j] = std::fabs(scan.hkl[static_cast<std::size_t>(j)] - hkl[j]);
        axis = delta[0] > 0.01 ? 1 : delta[1] > 0.01 ? 2 : delta[2] > 0.01 ? 3 : 4;
        if (axis == 4) {
          readers::box(G, at_line(G, "! Problem with Q scan"), "Graviel message: " + readers::file_name(G));
          log2(G, " => ! Problem !");
          G.Plot_State.Lecture_ok = false;
          return;
        }
      }
      G.Graviel_Params.X(i, p) = hkl[axis - 1];
      G.Graviel_Params.Y(i, p) = count;
      G.Graviel_Params.sigY(i, p) = readers::counts_sigma(count);
      sum += monitor;
    }
    // The end of the file may end the scan early: the points are those read, and the mean
    // monitor is over them. Counted as N, points never read would be drawn from what the store
    // held and the mean taken over monitors never read (a plainly wrong result).
    G.Graviel_Params.nombre_de_points(p) = n;
    if (sum > 0.0 && n > 0) {
      // Counts and sigmas normalised to the mean monitor.
      const double mean = sum / n;
      for (int j = 1; j <= n; ++j) {
        const double f = mean / scan.records[static_cast<std::size_t>(j - 1)].v[4];
        G.Graviel_Params.Y(j, p) *= f;
        G.Graviel_Params.sigY(j, p) *= f;
      }
    }
    G.Text_Fonts.legend_X.text = axis == 1 ? " Qh (r.l.u.)" : axis == 2 ? " Qk (r.l.u.)" : " Ql (r.l.u.)";
    G.Plot_State.X_space = 7;
    G.Plot_State.data_2theta = false;
    return;
  }
  // Kinds 1 and 2: x is the first (kind 1) or the second (omega) angle reading, in hundredths.
  for (int i = 1; i <= n; ++i) {
    const pl::Sc_Scan_Record& r = scan.records[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.X(i, p) = 0.01 * (scan.kind == 1 ? r.v[0] : r.v[1]);
    G.Graviel_Params.Y(i, p) = r.v[4];
    G.Graviel_Params.sigY(i, p) = readers::counts_sigma(r.v[4]);
  }
  G.Graviel_Params.nombre_de_points(p) = n;  // the records read, as for a Q scan
  if (scan.kind == 1) {
    G.Plot_State.X_space = 1;
  } else {
    G.Text_Fonts.legend_X.text = " Omega (deg.)";
    G.Plot_State.X_space = 6;
    G.Plot_State.data_2theta = false;
  }
}

void read_9w6(Graviel_Job& G) {
  const std::string name = readers::file_name(G);
  G.Plot_State.Lecture_ok = false;
  pl::Buffer_Source source;
  std::string reason;
  if (!pl::load_file(name, source, reason)) {
    G.Data_Import.data_line = 1;
    return erroneous(G);
  }
  // First the scans and their largest point count, so that a bad count anywhere in the file
  // stops the load before the store changes.
  pl::Sc_Scan_Census census;
  pl::Layout_Failure failure;
  if (!pl::count_sc_scans(source, census, failure)) return parser_failure(G, failure);
  // A file without a FILE line fills no slot: ended as a success, the slot the loader took would
  // be shown with the points an earlier load left there as this file's (a failure reported as
  // success).
  if (census.scans == 0) {
    readers::box(G, "! No scan (\"FILE\" line) in the file !", "Graviel message: 9W6 data " + name);
    return;
  }
  // Then the scans themselves; a fault is told after the scans before it are in the store.
  source.rewind();
  std::vector<pl::Sc_Scan> scans;
  pl::read_sc_scans(source, scans, failure);
  const int count = std::max(census.scans, static_cast<int>(scans.size()));
  int stored = 0;
  std::size_t records = 0;  // the most records of a scan: the rows its slot takes
  for (const pl::Sc_Scan& s : scans) {
    stored = std::max(stored, std::min(s.count, static_cast<int>(s.records.size())));
    records = std::max(records, s.records.size());
  }
  G.Raw_Readers.reuse_slot = count > 1;
  if (G.Raw_Readers.reuse_slot) {
    // Room for the records the file holds: a count beyond them (a file cut short) asks for none,
    // where twice the count as written could ask for more than the memory holds (a crash).
    redimension_store(G, 2 * count, 2 * std::max(1, stored));
    G.Plot_State.sup_file = true;
    get_name_directory(name, G.Links.fichier_reduit, G.Data_Import.current_folder);
  } else if (!room_for_points(G, static_cast<long long>(records))) {
    return;
  }
  G.Data_Import.keep_sigmas = true;
  allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
  G.Graviel_Params.sigY.fill(0.0);
  G.Graviel_Params.sigma.fill(0);
  G.Graviel_Params.raw_sigma.fill(0);

  // Every scan into its slot.
  if (G.Raw_Readers.reuse_slot) G.Plot_State.Npat = 0;
  for (const pl::Sc_Scan& scan : scans) {
    if (G.Raw_Readers.reuse_slot) ++G.Plot_State.Npat;
    const int slot = G.Plot_State.Npat;
    G.Graviel_Params.data_file(slot).comment = scan.title;
    G.Graviel_Params.data_file(slot).name = name;
    G.Graviel_Params.data_file(slot).format = G.Plot_State.Num_file_format;
    double hkl[3] = {0, 0, 0}, delta[3] = {0, 0, 0};
    G.Plot_State.Lecture_ok = true;
    read_9w6_scan(G, scan, hkl, delta);
    if (!G.Plot_State.Lecture_ok) return;
    // The reference hkl to the nearest whole numbers, I4 each.
    std::string label = "#" + std::to_string(slot) + " (";
    for (const double v : scan.hkl) label += std::fabs(v) < 1.0e9 ? fixfmt::I(std::lround(v), 4) : std::string(4, '*');
    G.Graviel_Params.data_file(slot).title = label + ")";
  }
  if (failure) return parser_failure(G, failure);
  G.Plot_State.num_file_on_screen = G.Raw_Readers.reuse_slot ? 1 : G.Plot_State.Npat;
  G.Plot_State.nb_pattern_to_plot = std::max(G.Plot_State.nb_pattern_to_plot, G.Plot_State.Npat);
  G.Text_Fonts.legend_Y.text = G.Plot_State.legend_neutron;
  G.Plot_State.Lecture_ok = true;
  get_num_file_on_screen_features(G);
}

void get_num_file_on_screen_features(Graviel_Job& G) {
  const int a = G.Plot_State.num_file_on_screen;
  // Only a scan in the store is shown: once the store is emptied after a file of several scans,
  // stepping would show slot 0, outside the pattern arrays (a read out of range), or slot 1,
  // which holds no scan any longer (a plainly wrong result).
  if (a < 1 || a > G.Plot_State.Npat) return;
  if (G.Raw_Readers.reuse_slot) {
    G.Plot_State.nb_pattern_to_plot = 1;
    G.Graviel_Params.pattern(a).color = 255;
    G.Appearance_Dialogs.modif_pattern_color = true;  // the pattern colours count as the user's
    for (int k = 1; k <= G.Graviel_Params.trace_pattern.extent(1); ++k) G.Graviel_Params.trace_pattern(k) = 0;
    G.Graviel_Params.trace_pattern(a) = 1;
  }
  G.Graviel_Params.sigma(a) = 1;
  G.Text_Fonts.legend_main.text = G.Graviel_Params.data_file(a).comment;
  const int n = G.Graviel_Params.nombre_de_points(a);
  // A scan of no points has no first or last x: X(0) would be read out of the store's range.
  if (n >= 1) {
    G.Data_Import.x_start = G.Graviel_Params.X(1, a);
    G.Data_Import.x_end = G.Graviel_Params.X(n, a);
    // A scan of one point has no step (divided by n - 1 = 0 it would be no number).
    G.Data_Import.x_step = n > 1 ? (G.Data_Import.x_end - G.Data_Import.x_start) / (n - 1) : 0.0;
  }
  keep_reference_pattern(G, a);
}

void plot_another_hkl(Graviel_Job& G, int step, int& at_end) {
  if (G.Raw_Readers.reuse_slot) {
    // Held within the scans: a step that passes scan 1 by more than one would leave a pattern
    // number below 1, read out of the store's range.
    G.Plot_State.num_file_on_screen = std::max(1, std::min(G.Plot_State.Npat, G.Plot_State.num_file_on_screen + step));
    get_num_file_on_screen_features(G);
    call_dessin(G);
    return;
  }
  const std::string name = readers::file_name(G);
  const std::size_t dot = file_names::last_dot(name);
  if (dot == std::string::npos) return;
  const std::optional<int> k = read_int(name.substr(dot + 1));
  if (!k) return;
  const int next = *k + step;
  if (next < 0 || next > 999) {  // three digits only
    at_end = 1;
    return;
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", next);
  const std::string next_name = name.substr(0, dot + 1) + buf;
  std::error_code ec;
  if (!std::filesystem::exists(next_name, ec)) {
    at_end = 1;
    return;
  }
  at_end = 0;
  // The loader counts the file as one more pattern drawn: without the count taken back with
  // n_patterns, a second pattern would be drawn from a slot this file does not fill (a plainly
  // wrong result).
  G.Plot_State.Npat = 0;
  G.Plot_State.nb_pattern_to_plot = 0;
  G.Plot_State.Num_file_format = G.Plot_State.file_format.SC_9W6;
  G.Plot_State.current_file_name = next_name;
  lecture_fichier(G);
  if (!G.Plot_State.Lecture_ok) return;
  // As after the File menu's open commands.
  call_dessin(G);
  if (G.Info_Windows.file_infos_window != 0 && platform::window(G.Info_Windows.file_infos_window)) call_display_file_infos(G);
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
}

}  // namespace graviel

namespace graviel {

void select_hkl_dialog_box(Graviel_Job& G, int& choice) {
  constexpr int Hkl_Select_Dialog = 3418;
  G.Plot_State.click_on_ok = false;
  if (!pull_kit::WDialogLoad(Hkl_Select_Dialog)) return;
  pull_kit::WDialogSelect(Hkl_Select_Dialog);
  std::vector<std::string> items;
  for (int k = 1; k <= G.Plot_State.Npat; ++k) items.push_back(trim(G.Graviel_Params.data_file(k).title));
  pull_kit::WDialogPutMenu(101, items, G.Plot_State.Npat, G.Plot_State.num_file_on_screen);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) {
    int picked = 0;
    std::string text;
    pull_kit::WDialogGetMenu(101, picked, text);
    // The scan number is the first word of the entry, after its "#".
    const std::string word = free_items(text).empty() ? std::string() : free_items(text)[0];
    const std::optional<int> n = word.size() > 1 ? read_int(word.substr(1)) : std::nullopt;
    if (n) {
      choice = *n;
      G.Plot_State.click_on_ok = true;
    }
  }
  pull_kit::WDialogUnload(Hkl_Select_Dialog);
}

void select_hkl_reflexion(Graviel_Job& G) {
  int choice = 0;
  select_hkl_dialog_box(G, choice);
  if (!G.Plot_State.click_on_ok) return;
  int at_end = 0;
  plot_another_hkl(G, choice - G.Plot_State.num_file_on_screen, at_end);
}

}  // namespace graviel
