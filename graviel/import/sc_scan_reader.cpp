// Scan files of the 9W6 single-crystal diffractometer and the stepping through their scans
// (raw_readers.h).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"

namespace graviel {
namespace {

constexpr int Max_Q_Points = 500;

void log2(const std::string& t) {
  if (log_file) {
    write_log_file(t);
    write_log_file("");
  }
}

void erroneous() {
  readers::box(at_line("=> Erroneous format !"), "Graviel message: 9W6 data " + readers::file_name());
  log2(" => Erroneous format !");
  Lecture_ok = false;
}

void problem() {
  readers::box(at_line("! Problem !"), "Graviel message: " + readers::file_name());
  log2(" => ! Problem !");
  Lecture_ok = false;
}

// A fixed field of F7.3 kind: a value without a decimal point has three implied decimals.
std::optional<double> implied3(const std::string& line, int column, int width) {
  const std::string f = column - 1 < static_cast<int>(line.size())
                            ? trim(adjustl(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width))))
                            : std::string();
  if (f.empty()) return 0.0;
  const std::optional<double> v = read_real(f);
  if (!v) return v;
  return f.find('.') == std::string::npos && f.find('e') == std::string::npos && f.find('E') == std::string::npos
             ? *v / 1000.0
             : *v;
}

std::optional<double> plain(const std::string& line, int column, int width) {
  const std::string f = column - 1 < static_cast<int>(line.size())
                            ? trim(adjustl(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width))))
                            : std::string();
  if (f.empty()) return 0.0;
  return read_real(f);
}

// The header of a scan after its FILE line: N, the kind and the reference hkl.
bool scan_header(int& n, int& kind, double ref[3]) {
  std::string l;
  std::vector<std::string> lines;
  for (int k = 1; k <= 7; ++k) {
    if (!read_line(data_unit, l, 132)) {
      erroneous();
      return false;
    }
    lines.push_back(l);
  }
  const std::vector<std::string> items = free_items(lines[1]);
  const std::optional<int> count = items.empty() ? std::nullopt : read_int(items[0]);
  if (!count || *count < 0) {
    erroneous();
    return false;
  }
  n = *count;
  const std::size_t colon = lines[3].find(':');
  if (colon == std::string::npos) {
    erroneous();
    return false;
  }
  const std::vector<std::string> k_items = free_items(lines[3].substr(colon + 1));
  const std::optional<int> k_value = k_items.empty() ? std::nullopt : read_int(k_items[0]);
  kind = k_value ? *k_value : 0;
  std::vector<double> v;
  if (!read_numbers(lines[6], 7, v)) {
    problem();
    return false;
  }
  for (int j = 0; j < 3; ++j) ref[j] = v[static_cast<std::size_t>(4 + j)];
  return true;
}

}  // namespace

void read_9w6_scan(int kind, int n, double hkl[3], const double hkl_ref[3], double delta[3]) {
  const int p = Npat;
  std::string line;
  if (kind == 0) {
    if (n > Max_Q_Points) {
      readers::box("! More than 500 points in a Q scan !", "Graviel message: " + readers::file_name());
      Lecture_ok = false;
      return;
    }
    std::vector<double> monitor;
    int axis = 4;
    double sum = 0.0;
    int i = 0;
    while (i < n && read_line(data_unit, line, 132)) {
      const auto h = implied3(line, 1, 7), k = implied3(line, 8, 7), l = implied3(line, 15, 7);
      const auto count = plain(line, 22, 6), mon = plain(line, 28, 7);
      if (!h || !k || !l || !count || !mon) return problem();
      if (*mon < 0.01) {
        readers::box(at_line("! Problem with monitor value !"), "Graviel message:" + readers::file_name());
        log2(" => ! Problem with monitor value!");
        Lecture_ok = false;
        return;
      }
      hkl[0] = *h;
      hkl[1] = *k;
      hkl[2] = *l;
      if (i == 0) {
        for (int j = 0; j < 3; ++j) delta[j] = std::fabs(hkl_ref[j] - hkl[j]);
        axis = delta[0] > 0.01 ? 1 : delta[1] > 0.01 ? 2 : delta[2] > 0.01 ? 3 : 4;
        if (axis == 4) {
          readers::box(at_line("! Problem with Q scan"), "Graviel message: " + readers::file_name());
          log2(" => ! Problem !");
          Lecture_ok = false;
          return;
        }
      }
      ++i;
      X(i, p) = hkl[axis - 1];
      Y(i, p) = *count;
      sigY(i, p) = readers::counts_sigma(*count);
      monitor.push_back(*mon);
      sum += *mon;
    }
    nombre_de_points(p) = i;  // the end of the file may end the scan early
    if (sum > 0.0 && i > 0) {
      const double mean = sum / i;
      for (int j = 1; j <= i; ++j) {
        const double f = mean / monitor[static_cast<std::size_t>(j - 1)];
        Y(j, p) *= f;
        sigY(j, p) *= f;
      }
    }
    x_label = axis == 1 ? " Qh (r.l.u.)" : axis == 2 ? " Qk (r.l.u.)" : " Ql (r.l.u.)";
    X_space = 7;
    data_2theta = false;
    return;
  }
  if (kind == 1 || kind == 2) {
    int i = 0;
    while (i < n && read_line(data_unit, line, 132)) {
      std::vector<double> v;
      if (!read_numbers(line, 5, v)) return problem();
      ++i;
      X(i, p) = 0.01 * (kind == 1 ? v[0] : v[1]);
      Y(i, p) = v[4];
      sigY(i, p) = readers::counts_sigma(v[4]);
    }
    nombre_de_points(p) = i;
    if (kind == 1) {
      X_space = 1;
    } else {
      x_label = " Omega (deg.)";
      X_space = 6;
      data_2theta = false;
    }
  }
}

void read_9w6() {
  const std::string name = readers::file_name();
  Lecture_ok = false;
  // First pass: the scans and their largest point count.
  int scans = 0, largest = 0;
  {
    reopen_data_unit(name);
    std::string l;
    while (read_line(data_unit, l, 132)) {
      if (l.rfind("FILE", 0) != 0) continue;
      ++scans;
      std::string skip, count;
      if (!read_line(data_unit, skip, 132) || !read_line(data_unit, count, 132)) return erroneous();
      const std::vector<std::string> items = free_items(count);
      const std::optional<int> n = items.empty() ? std::nullopt : read_int(items[0]);
      if (!n || *n < 0) return erroneous();
      largest = std::max(largest, *n);
    }
  }
  if (scans == 0) {
    readers::box("! No scan (\"FILE\" line) in the file !", "Graviel message: 9W6 data " + name);
    return;
  }
  reuse_slot = scans > 1;
  if (reuse_slot) {
    redimension_store(2 * scans, 2 * std::max(1, largest));
    extra_slot_free = true;
    std::string bare;
    get_name_directory(name, bare, current_folder);
  } else if (largest > MaxPoints) {
    increase_maxpoints(MaxPoints);
    return;
  }
  keep_sigmas = true;
  allocate_sigma_arrays(MaxCourbes);
  sigY.fill(0.0);
  sigma.fill(0);
  raw_sigma.fill(0);

  // Second pass: every scan into its slot.
  reopen_data_unit(name);
  if (reuse_slot) Npat = 0;
  std::string l;
  while (read_line(data_unit, l, 132)) {
    if (l.rfind("FILE", 0) != 0) continue;
    if (reuse_slot) ++Npat;
    const int slot = Npat;
    data_file(slot).comment = l;
    data_file(slot).name = name;
    data_file(slot).format = Num_file_format;
    int n = 0, kind = 0;
    double ref[3] = {0, 0, 0}, hkl[3] = {0, 0, 0}, delta[3] = {0, 0, 0};
    if (!scan_header(n, kind, ref)) return;
    Lecture_ok = true;
    if (kind < 0 || kind > 2) return erroneous();  // no records of another kind
    read_9w6_scan(kind, n, hkl, ref, delta);
    if (!Lecture_ok) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%4ld%4ld%4ld)", std::lround(ref[0]), std::lround(ref[1]), std::lround(ref[2]));
    data_file(slot).title = "#" + std::to_string(slot) + buf;
  }
  num_file_on_screen = reuse_slot ? 1 : Npat;
  nb_pattern_to_plot = std::max(nb_pattern_to_plot, Npat);
  y_label = legend_neutron;
  Lecture_ok = true;
  get_num_file_on_screen_features();
}

void get_num_file_on_screen_features() {
  const int a = num_file_on_screen;
  if (a < 1 || a > Npat) return;
  if (reuse_slot) {
    nb_pattern_to_plot = 1;
    pattern(a).color = 255;
    for (int k = 1; k <= trace_pattern.extent(1); ++k) trace_pattern(k) = 0;
    trace_pattern(a) = 1;
  }
  sigma(a) = 1;
  data_title = data_file(a).comment;
  const int n = nombre_de_points(a);
  if (n < 1) return;
  x_start = X(1, a);
  x_end = X(n, a);
  x_step = n > 1 ? (x_end - x_start) / (n - 1) : 0.0;
  for (int i = 1; i <= n && i <= tmp_X.extent(1); ++i) {
    tmp_X(i) = X(i, a);
    tmp_Y(i) = Y(i, a);
    tmp_sigY(i) = sigY(i, sigY.extent(2) >= a ? a : 1);
  }
  reference_npts = n;
  reference_2theta = data_2theta;
  reference_tof = data_tof;
  reference_title = data_title;
  reference_format = data_file(a).format;
  reference_name = data_file(a).name;
}

void plot_another_hkl(int step, int& at_end) {
  if (reuse_slot) {
    num_file_on_screen = std::max(1, std::min(Npat, num_file_on_screen + step));
    get_num_file_on_screen_features();
    dessin();
    return;
  }
  const std::string name = readers::file_name();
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
  Npat = 0;
  nb_pattern_to_plot = 0;
  Num_file_format = file_format.SC_9W6;
  current_file_name = next_name;
  lecture_fichier();
  if (Lecture_ok) dessin();
}

}  // namespace graviel

namespace graviel {

void select_hkl_dialog_box(int& choice) {
  constexpr int Hkl_List_Dialog = 3418;
  click_on_ok = false;
  if (!pull_kit::WDialogLoad(Hkl_List_Dialog)) return;
  pull_kit::WDialogSelect(Hkl_List_Dialog);
  std::vector<std::string> items;
  for (int k = 1; k <= Npat; ++k) items.push_back(trim(data_file(k).title));
  pull_kit::WDialogPutMenu(101, items, Npat, num_file_on_screen);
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
      click_on_ok = true;
    }
  }
  pull_kit::WDialogUnload(Hkl_List_Dialog);
}

void select_hkl_reflexion() {
  int choice = 0;
  select_hkl_dialog_box(choice);
  if (!click_on_ok) return;
  int at_end = 0;
  plot_another_hkl(choice - num_file_on_screen, at_end);
}

}  // namespace graviel
