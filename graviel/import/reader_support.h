// Services shared by the pattern readers of pattern_readers.h: messages naming the file and the
// line, fixed-column fields, a free-format number stream over the data unit and the usual
// sigma of counts.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_pattern_layouts.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"

namespace graviel::readers {

inline double counts_sigma(double y) {
  const double s = std::sqrt(std::fabs(y));
  return s <= 1.0E-5 ? 1.0 : s;
}

inline std::string file_name(Graviel_Job& G) { return trim(G.Plot_State.current_file_name); }

// A reader's message and why it was given, the reason on a line of its own (the message itself
// is kept whole).
inline std::string with_reason(const std::string& message, const std::string& reason) {
  return message + "\n(" + reason + ")";
}

// A read error of the line read last: the error box naming the file and the line (the title
// names the file, the line "(line N)" follows the message), so that a bad file is found at its fault.
inline void fail_at(Graviel_Job& G, const std::string& message) {
  G.Plot_State.ier = 1;
  gestion_des_erreurs(G, file_name(G), at_line(G, message));
}

// A read error found by a shared layout parser at a line of the file: the same box as fail_at.
inline void fail_at(Graviel_Job& G, int line, const std::string& message) {
  G.Data_Import.data_line = line;
  fail_at(G, message);
}

// The rest of the data file, from the line after the one read last, as a source for the shared
// layout parsers; its lines are counted on from data_line, so that their numbers are the file's.
inline KSX_Pattern_Layouts::Buffer_Source rest_of_data_unit(Graviel_Job& G) {
  std::string text((std::istreambuf_iterator<char>(G.Data_Import.data_unit)), std::istreambuf_iterator<char>());
  return KSX_Pattern_Layouts::Buffer_Source(std::move(text), file_name(G), G.Data_Import.data_line);
}

// A file holds more scans than the store has patterns: the warning box, its log lines, and no
// open request after it. The XRDML reader's text has no blank before "in".
inline void max_patterns_warning(Graviel_Job& G, const char* tail = " in Graviel.set !!") {
  // The number in three columns (asterisks when it does not fit).
  const std::string text = "!! Max_Patterns = " + fixfmt::I(G.Graviel_Params.MaxCourbes, 3) + tail;
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel warning:", platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => WARNING: " + text);
    write_log_file(G, " ");
  }
  G.Raw_Readers.open_request = false;
}

// A message box with the exclamation icon.
inline void box(Graviel_Job& G, const std::string& text, const std::string& title) {
  G.Plot_State.info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_Exclamation);
}


// The result of a good header read (clears a failure left by an earlier step).
inline void header_ok(Graviel_Job& G) {
  G.Plot_State.ier = 0;
  gestion_des_erreurs(G, file_name(G), std::string());
}

// A message box titled "Graviel message: " and the file name, with its log line and a blank one.
inline void report(Graviel_Job& G, const std::string& text, const std::string& log_text, bool with_blank = true) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: " + file_name(G), platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (G.Plot_State.log_file && !log_text.empty()) {
    write_log_file(G, log_text);
    write_log_file(G, " ");
  }
  (void)with_blank;
  G.Plot_State.Lecture_ok = false;
}

// The file is not in the format chosen: the box naming the file and the line, and its log lines.
inline void erroneous_format(Graviel_Job& G) { report(G, at_line(G, "! Erroneous format !"), " => ! Erroneous format !"); }

inline bool next_line(Graviel_Job& G, std::string& line, std::size_t max_length = 512) {
  return read_line(G, G.Data_Import.data_unit, line, max_length);
}

// The text of a fixed field (1-based column, width), tabs read as blanks and blanks removed at
// both ends; blank for a field past the end of the line.
inline std::string fixed_field(const std::string& line, int column, int width) {
  if (column - 1 >= static_cast<int>(line.size())) return std::string();
  std::string f = line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width));
  for (char& c : f)
    if (c == '\t') c = ' ';
  return trim(adjustl(f));
}

// A fixed field (1-based column, width, implied decimals): a blank field or one past the end of
// the line reads as 0; a field holding no number clears ok.
inline double fixed_real(const std::string& line, int column, int width, int decimals, bool& ok) {
  const std::string f = fixed_field(line, column, width);
  if (f.empty()) return 0.0;
  const std::optional<double> v = read_real(f);
  if (!v || !std::isfinite(*v)) {
    ok = false;
    return 0.0;
  }
  if (decimals > 0 && f.find_first_of(".eEdD") == std::string::npos) return *v / std::pow(10.0, decimals);
  return *v;
}

// An integer field (1-based column, width): blank, or past the end of the line, reads as 0; a
// field holding anything but an integer clears ok.
inline int fixed_int(const std::string& line, int column, int width, bool& ok) {
  const std::string f = fixed_field(line, column, width);
  if (f.empty()) return 0;
  int v = 0;
  const char* first = f.data() + (f[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, f.data() + f.size(), v);
  if (ec != std::errc() || end != f.data() + f.size()) ok = false;
  return v;
}

// Lines of fixed groups of fields: n groups, per_line a line, each group of the given widths and
// implied decimals, into the columns of out.
inline bool fixed_groups(Graviel_Job& G, int n, int per_line, const std::vector<int>& widths, const std::vector<int>& decimals,
                  std::vector<std::vector<double>>& out) {
  const std::size_t m = widths.size();
  int group_width = 0;
  for (int w : widths) group_width += w;
  out.assign(m, std::vector<double>(static_cast<std::size_t>(n), 0.0));
  std::string line;
  for (int i = 0; i < n; i += per_line) {
    if (!next_line(G, line)) {
      fail_at(G, "Error reading data: the file ends before point " + std::to_string(i + 1) + " of " + std::to_string(n));
      return false;
    }
    bool ok = true;
    for (int k = 0; k < per_line && i + k < n; ++k) {
      int col = 1 + k * group_width;
      for (std::size_t f = 0; f < m; ++f) {
        out[f][static_cast<std::size_t>(i + k)] = fixed_real(line, col, widths[f], decimals[f], ok);
        col += widths[f];
      }
    }
    if (!ok) {
      fail_at(G, "Error reading data");
      return false;
    }
  }
  return true;
}

// Numbers read in free format from the data unit, running over the lines as needed.
class Free_Numbers {
 public:
  // The next number; false at the end of the file (end_of_file) or at an item that is not a
  // number (bad).
  bool next(Graviel_Job& G, double& v) {
    while (pos_ >= items_.size()) {
      std::string line;
      if (!next_line(G, line)) {
        end_of_file = true;
        --G.Data_Import.data_line;  // a message names the file's last line, not one past it
        return false;
      }
      items_ = free_items(line);
      pos_ = 0;
    }
    const std::optional<double> r = read_real(items_[pos_++]);
    // A value that is no finite number is taken as no number: an infinite one would make the
    // plot's range infinite, and its graduation step an integer made of it (a crash).
    if (!r || !std::isfinite(*r)) {
      bad = true;
      return false;
    }
    v = *r;
    return true;
  }
  // Reads n numbers; on failure reports the message (with the file name and line).
  bool read(Graviel_Job& G, int n, std::vector<double>& out, const std::string& message) {
    out.assign(static_cast<std::size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
      if (!next(G, out[static_cast<std::size_t>(k)])) {
        fail_at(G, end_of_file ? with_reason(message, "the file ends before value " + std::to_string(k + 1) + " of " +
                                                          std::to_string(n))
                            : message);
        return false;
      }
    }
    return true;
  }
  // Items of the current line not read yet.
  std::vector<std::string> rest() const {
    return std::vector<std::string>(items_.begin() + static_cast<std::ptrdiff_t>(std::min(pos_, items_.size())),
                                    items_.end());
  }
  void drop_line() { pos_ = items_.size(); }
  bool end_of_file = false, bad = false;

 private:
  std::vector<std::string> items_;
  std::size_t pos_ = 0;
};

// Miller indices as a reflection's label: "(" and each index in three columns, then ")".
inline std::string hkl_label(const std::vector<int>& indices) {
  std::string s = "(";
  for (int v : indices) s += fixfmt::I(v, 3);  // asterisks when an index does not fit
  return s + ")";
}

// The point count of a start, step and end line: trunc((end - start) / step + 1.5); -1 when the
// step is zero or the count does not fit an integer.
inline long points_of_range(double start, double step, double end) {
  if (step == 0.0) return -1;
  const double n = (end - start) / step + 1.5;
  if (!std::isfinite(n) || n > 2.0E9 || n < -2.0E9) return -1;
  return static_cast<long>(n);
}

}  // namespace graviel::readers
