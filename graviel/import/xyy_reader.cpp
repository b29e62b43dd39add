// Multicolumn .XYY files (raw_readers.h): the whole table is read and checked first, so that a
// bad file leaves the patterns loaded before as they were; the store is then re-dimensioned and
// filled.
#include <vector>

#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Xyy_Patterns = 1000, Xyy_Points = 1000;
constexpr int Error_Bars_Item = 213;

std::vector<std::string> split_tabs(const std::string& line, int fields) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (int k = 0; k < fields; ++k) {
    if (from > line.size()) {
      out.emplace_back();
      continue;
    }
    const std::size_t tab = k + 1 < fields ? line.find('\t', from) : std::string::npos;
    out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    from = tab == std::string::npos ? line.size() + 1 : tab + 1;
  }
  return out;
}

// A field as 16 characters, left-adjusted.
std::string field16(const std::string& f) { return trim(adjustl(f.substr(0, 16))); }

struct Column_Pattern {
  std::string label;
  bool has_sigma = false;
  std::vector<double> x, y, s;
};

void refuse(const std::string& name, const std::string& text) {
  info_box = push_kit::Message_Box(text, "Graviel message: " + name, platform::Buttons_OK, platform::Icon_Exclamation);
  Lecture_ok = false;
}

}  // namespace

void get_tab_nb(const std::string& line, int& count, int length) {
  count = 0;
  const std::size_t n = std::min(line.size(), static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < n; ++i) count += line[i] == '\t';
}

void lecture_fichier_xyy() {
  const std::string name = trim(adjustl(current_file_name));
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    refuse(name, " ERROR OPENING THE " + name + " FILE !");
    return;
  }
  int line_no = 0;
  std::string line;
  auto next = [&]() {
    ++line_no;
    return read_line(in, line, 256);
  };
  auto at = [&](const std::string& t) { return t + " (line " + std::to_string(line_no) + ")"; };
  // The title line; "!" lines without a TAB before it are comments.
  for (;;) {
    if (!next()) {
      refuse(name, at("! No column titles in the .XYY file !"));
      return;
    }
    line = adjustl(line);
    if (!line.empty() && line[0] == '!' && line.find('\t') == std::string::npos) continue;
    break;
  }
  if (!line.empty() && line[0] == '!') line.erase(0, 1);
  int tabs = 0;
  get_tab_nb(line, tabs);
  const int columns = tabs + 1;
  std::vector<std::string> titles;
  std::vector<bool> sigma_column;
  for (const std::string& t : split_tabs(line, columns)) {
    titles.push_back(field16(t));
    sigma_column.push_back(l_case(titles.back().substr(0, 4)) == "sig(");
  }
  bool any_sigma = false;
  for (bool b : sigma_column) any_sigma = any_sigma || b;

  // The data lines: one pattern per run of lines whose first intensity stands in one column.
  std::vector<Column_Pattern> patterns;
  int previous = 0;
  while (next()) {
    if (trim(line).empty()) continue;
    const std::vector<std::string> f = split_tabs(line, columns);
    int col = 0;
    for (int c = 2; c <= columns && !col; ++c)
      if (!field16(f[static_cast<std::size_t>(c - 1)]).empty()) col = c;
    if (!col) {
      refuse(name, at("! Data line without intensity in the .XYY file !"));
      return;
    }
    const std::optional<double> x = read_real(field16(f[0]));
    const std::optional<double> y = read_real(field16(f[static_cast<std::size_t>(col - 1)]));
    if (!x || !y) {
      refuse(name, at("! Value that is not a number in the .XYY file !"));
      return;
    }
    if (col != previous) {
      if (static_cast<int>(patterns.size()) >= Xyy_Patterns) {
        refuse(name, at("! More than 1000 patterns in the .XYY file !"));
        return;
      }
      previous = col;
      patterns.push_back({titles[static_cast<std::size_t>(col - 1)], false, {}, {}, {}});
    }
    Column_Pattern& p = patterns.back();
    if (static_cast<int>(p.x.size()) >= Xyy_Points) {
      refuse(name, at("! More than 1000 points in a pattern of the .XYY file !"));
      return;
    }
    p.x.push_back(*x);
    p.y.push_back(*y);
    double s = 0.0;
    if (col < columns && sigma_column[static_cast<std::size_t>(col)]) {
      const std::string t = field16(f[static_cast<std::size_t>(col)]);
      const std::optional<double> v = t.empty() ? std::optional<double>(0.0) : read_real(t);
      if (!v) {
        refuse(name, at("! Value that is not a number in the .XYY file !"));
        return;
      }
      s = *v;
      p.has_sigma = true;
    }
    p.s.push_back(s);
  }
  if (in.bad()) {
    refuse(name, at("! Error reading the .XYY file !"));
    return;
  }
  if (patterns.empty()) {
    refuse(name, name + " file contains no data !!");
    return;
  }

  // The store, 1000 patterns of 1000 points, with the settings read again.
  if (any_sigma) error_bars = true;
  const int format = Num_file_format;
  const bool bars = error_bars;
  deallocate_arrays();
  MaxCourbes = Xyy_Patterns;
  MaxPoints = Xyy_Points;
  allocate_arrays();
  allocate_tmp_arrays();
  read_graviel_set(false);
  definition_couleurs();
  init_param();
  current_file_name = name;
  Num_file_format = format;
  error_bars = bars;
  if (error_bars && !silent_mode()) push_kit::Check_Menu_Item(Error_Bars_Item, true);
  keep_sigmas = true;
  allocate_sigma_arrays(MaxCourbes);
  sigma.fill(0);
  raw_sigma.fill(0);
  sigY.fill(0.0);

  const int n = static_cast<int>(patterns.size());
  for (int k = 1; k <= n; ++k) {
    const Column_Pattern& p = patterns[static_cast<std::size_t>(k - 1)];
    const int np = static_cast<int>(p.x.size());
    nombre_de_points(k) = np;
    for (int i = 1; i <= np; ++i) {
      X(i, k) = p.x[static_cast<std::size_t>(i - 1)];
      Y(i, k) = p.y[static_cast<std::size_t>(i - 1)];
      if (p.has_sigma) sigY(i, k) = p.s[static_cast<std::size_t>(i - 1)];
    }
    if (p.has_sigma) sigma(k) = 1;
    data_file(k).format = format;
    data_file(k).name = name;
    data_file(k).title = p.label;
  }
  Npat = nb_pattern_to_plot = n;
  num_file_on_screen = 1;
  file_type.XYY = true;
  x_label = titles[0];
  user_legends = true;
  Lecture_ok = true;
}

}  // namespace graviel
