// Readers of the generic-graphics mode: generic data files and sequential-refinement summaries.
#include <algorithm>
#include "graviel2006/text_helpers.h"
#include <cmath>
#include <fstream>

#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
#include "text/text_lines.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace su = KSX_String_Utilities;
namespace pk = pull_kit;

std::size_t u(int i) { return static_cast<std::size_t>(i); }

// The lines of a file, each cut to 132 characters.
std::vector<std::string> file_lines(const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(name, std::ios::binary);
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(cut(l, 132));
  }
  return out;
}

std::string key_text(const std::vector<std::string>& lines, int first, int last, const std::string& key) {
  std::string text;
  su::read_key_str(lines, first, last, key, text);
  return text;
}

// The numbers after the keyword, as reals and as the number reader's whole numbers, and the
// line they stand on (0 when absent).
int key_numbers(const std::vector<std::string>& lines, int first, int last, const std::string& key,
                std::vector<double>& values, std::vector<int>& ints, int& line) {
  int count = 0, at = first;
  values.clear();
  su::read_key_value(lines, at, last, key, values, ints, count);
  // The line is the one the keyword stands on; the value search leaves its first line where it
  // was when a word after the numbers is not one.
  int found = first;
  std::string rest;
  su::read_key_str(lines, found, last, key, rest);
  line = count > 0 ? found : 0;
  return count;
}

// The numbers after the keyword and the line they stand on (0 when absent).
int key_values(const std::vector<std::string>& lines, int first, int last, const std::string& key,
               std::vector<double>& values, int& line) {
  std::vector<int> ints;
  return key_numbers(lines, first, last, key, values, ints, line);
}

// The same search for a count: the whole number the number reader gives for the first value
// (its digits before the point; an exponent does not change it).
int key_count(const std::vector<std::string>& lines, int first, int last, const std::string& key, int& value,
              int& line) {
  std::vector<double> values;
  std::vector<int> ints;
  const int count = key_numbers(lines, first, last, key, values, ints, line);
  value = count > 0 && !ints.empty() ? ints[0] : 0;
  return count;
}

std::string left7(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, 7);
}

// A word as a real; a word that is not a number gives 0.
double word_value(const std::string& w) { return number_words::whole_real(w).value_or(0.0); }

// A count read as a real, truncated as an integer; -1 when it is not a finite number of integer
// size.
int count_value(double v) {
  if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483647.0) return -1;
  return static_cast<int>(v);
}

// The items of a line: the runs of characters other than the blank.
std::vector<std::string> blank_items(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string::npos; at = line.find_first_not_of(' ', at)) {
    const std::size_t end = line.find(' ', at);
    out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return out;
}

}  // namespace

int Generic_Plot_Store::drawable_curves() const { return std::clamp(std::min(curve_count, cols), 0, Max_Generic_Curves); }

int Generic_Plot_Store::drawable_points(int j) const {
  return std::clamp(point_count[u(j - 1)], 0, rows);
}

int Read_GDF_Lines(Graviel2006_Job& G, const std::vector<std::string>& lines, std::string& message) {
  auto& g = G.Generic_Graphics.Generic;
  const int n = static_cast<int>(lines.size());
  if (n < 1) return message = "No lines could be read", 1;
  g.lines = lines;
  g.title = cut(key_text(lines, 1, n, "TITLE"), 132);
  int at = 0, value = 0;
  if (key_count(lines, 1, n, "N_PLOTS", value, at) != 1) return message = "Error reading the number of Plots!", 1;
  g.curve_count = value;
  if (g.curve_count < 1) return message = "Number of plots to draw is zero!", 1;
  g.legend_x = cut(key_text(lines, 1, n, "LEGEND_X"), 132);
  g.legend_y = cut(key_text(lines, 1, n, "LEGEND_Y"), 132);
  const std::string type = trim(cut(key_text(lines, 1, n, "PLOT_TYPE"), 7));
  if (!type.empty()) g.plot_type = cut(lower(type), 5);
  // Blocks: "{/" opens the next one (a 41st is ignored), "/}" closes the one opened last.
  std::array<std::pair<int, int>, Max_Generic_Curves> table{};
  int opened = 0;
  for (int i = 1; i <= n; ++i) {
    const std::string t = left7(lines[u(i - 1)]).substr(0, 2);
    if (t == "{/") {
      if (opened < Max_Generic_Curves) table[u(opened)].first = i;
      ++opened;
    } else if (t == "/}" && opened >= 1 && opened <= Max_Generic_Curves) {
      table[u(opened - 1)].second = i;
    }
  }
  int blocks = 0;
  for (const auto& [s, e] : table) {
    if (s == 0 && e == 0) break;
    if (s < e) ++blocks;
  }
  if (blocks != g.curve_count) return message = "Plot information incompatible with the number of curves!", 1;
  int most = 0;
  for (int j = 1; j <= g.curve_count; ++j) {
    const auto [s, e] = table[u(j - 1)];
    if (key_count(lines, s, e, "N_POINTS", value, at) == 1) most = std::max(most, value);
  }
  if (most <= 0) return message = "Error reading the maximum points for curves!", 1;
  // No curve can read more points than the file has lines: the arrays hold at most that many
  // rows (arrays sized by a larger count, such as one on a marker line, would exhaust the
  // memory: crash); a curve whose count runs past the file is refused when it is read.
  const int rows = std::min(most, n);
  g.allocate(rows, g.curve_count);
  g.point_count.fill(0);
  for (int j = 1; j <= g.curve_count; ++j) {
    const auto [s, e] = table[u(j - 1)];
    g.curve_name[u(j - 1)] = cut(key_text(lines, s, e - 1, "{/"), 40);
    if (key_count(lines, s + 1, e - 1, "N_POINTS", value, at) != 1)
      return message = "Error in the number of points for this data set", 1;
    // A negative count reads no point lines.
    const int np = value;
    if (np > rows || at + np > n) return message = "Error reading data!", 1;
    g.point_count[u(j - 1)] = np;
    for (int i = 1; i <= np; ++i) {
      const std::string& line = lines[u(at + i - 1)];
      const std::size_t k = g.index(i, j);
      if (g.plot_type == "piech") {
        const std::vector<std::string> items = blank_items(line);
        const int count = static_cast<int>(items.size());
        if (count < 2) return message = "Error reading data!", 1;
        const std::optional<double> a = number_words::whole_real(items[0]), b = number_words::whole_real(items[1]);
        if (!a || !b) return message = "Error reading data!", 1;
        g.X[k] = *a, g.Y[k] = *b;
        // The store holds 40 curve names: the label of a point beyond the 40th would be written
        // past them (a write out of range), so it is not kept.
        if (i <= Max_Generic_Curves) g.curve_name[u(i - 1)] = count >= 3 ? cut(items[2], 40) : std::string();
      } else {
        std::vector<double> values(40);
        std::vector<int> ints(40);
        int count = 0;
        su::GETNUM(line, values, ints, count);
        if (count < 1) return message = "Error reading data!", 1;
        g.X[k] = values[0];
        if (count >= 2) g.Y[k] = values[1];
        if (count >= 3) g.E[k] = values[2];
      }
    }
    for (int i = s + 1; i <= e - 1; ++i) {
      const std::string w = trim(lower(left7(lines[u(i - 1)])));
      if (w == "marker") g.marker[u(j - 1)] = true;
      if (w == "scatter") g.marker[u(j - 1)] = g.scatter[u(j - 1)] = true;
      if (w == "errbar") g.errbar[u(j - 1)] = true;
      if (w == "legend") g.legend[u(j - 1)] = true;
    }
  }
  return 0;
}

void Read_GDF_File(Graviel2006_Job& G, const std::string& name, int& status) {
  std::string message;
  status = Read_GDF_Lines(G, file_lines(name), message);
  if (status != 0) Show_Error_Box(message);
}

int Read_SEQ_Lines(Graviel2006_Job& G, const std::vector<std::string>& lines, std::string& message) {
  auto& g = G.Generic_Graphics.Generic;
  const int n = static_cast<int>(lines.size());
  if (n < 1) return message = "No lines could be read", 1;
  g.lines = lines;
  g.blocks.clear();
  for (int i = 1; i <= n; ++i)
    if (lower(left7(lines[u(i - 1)])) == "new_ref") g.blocks.emplace_back(i, n);
  if (g.blocks.empty()) return message = "No Sequential Blocks was found!", 1;
  for (std::size_t b = 0; b + 1 < g.blocks.size(); ++b) g.blocks[b].second = g.blocks[b + 1].first - 1;
  const auto [s, e] = g.blocks[0];
  if (trim(g.title).empty()) g.title = cut(key_text(lines, s, e, "NEW_REFINEMENT"), 132);
  std::vector<double> v;
  int at = 0;
  if (key_values(lines, s, e, "NUMPAR", v, at) != 1) return message = "Error reading the number of Parameters!", 1;
  const int numpar = count_value(v[0]);
  if (key_values(lines, s, e, "N_PATT", v, at) != 1) return message = "Error reading the number of Patterns!", 1;
  if (key_values(lines, s, e, "NPHASE", v, at) != 1) return message = "Error reading the number of Phases!", 1;
  g.nphase = count_value(v[0]);
  // A negative parameter count would size the name list below its five fixed names (a write out
  // of range): refused as the parameter lines it stands for.
  if (numpar < 0) return message = "Error reading the Plot Parameters!", 1;
  // More parameters than the file has lines cannot all be read: the list holds the fixed names
  // until the phase lines are checked, then the parameter lines are refused (a list sized by
  // such a count would exhaust the memory: crash).
  const bool fits = numpar <= n;
  g.var_names.assign(u(fits ? numpar + 5 : 5), std::string());
  // A refusal of the phase or parameter lines leaves no name list: the names made so far would
  // stand over the choices of the file read before, and the dialog shown again would read those
  // choices past their end (a read out of range).
  const auto refused = [&](const char* text) {
    g.var_names.clear();
    message = text;
    return 1;
  };
  g.var_names[0] = "Temperature", g.var_names[1] = "Global Chi**2";
  int L = s;
  {
    int found = s;
    std::string text;
    su::read_key_str(lines, found, e, "GLOBAL_CHI_2", text);
    L = found;
  }
  // Lines are placed in 64 bits: a phase count of integer size would overflow an int.
  auto split4 = [&](long long line, std::vector<std::string>& w) {
    if (line < 1 || line > n) return false;
    // At most four words a line: a longer line counts four and passes.
    w.assign(4, std::string());
    int count = 0;
    su::getword(lines[u(line - 1)], w, count);
    return count == 4;
  };
  std::vector<std::string> w;
  for (int k = 1; k <= 3; ++k) {
    if (!split4(L + k, w)) return refused("Error reading the Phase Parameters!");
    // A word holds 50 characters; its trailing blanks go, its leading ones (in quotes) stay.
    const std::string name = trim_right(cut(w[1], 50));
    g.var_names[u(1 + k)] = name.substr(0, name.find(':'));
  }
  if (!fits) return refused("Error reading the Plot Parameters!");
  for (int k = 1; k <= numpar; ++k) {
    if (!split4(L + 3LL * g.nphase + k, w)) return refused("Error reading the Plot Parameters!");
    g.var_names[u(4 + k)] = trim_right(cut(w[1], 50));
  }
  const std::size_t nv = g.var_names.size();
  g.sel_x.assign(nv, 0), g.sel_y.assign(nv, 0), g.sel_e.assign(nv, 0), g.sel_m.assign(nv, 0), g.sel_l.assign(nv, 0);
  g.sel_x[0] = 1;
  return 0;
}

void Fill_SEQ_Curves(Graviel2006_Job& G) {
  auto& g = G.Generic_Graphics.Generic;
  const int nb = static_cast<int>(g.blocks.size());
  int ncurves = 0;
  for (int t : g.sel_y) ncurves += t ? 1 : 0;
  ncurves = std::min(ncurves, Max_Generic_Curves);
  g.curve_count = ncurves;
  for (auto& c : g.point_count) c = nb;
  g.allocate(nb, ncurves);
  // The words of variable k (1-based) in block b: its value and its deviation.
  auto value_of = [&](int k, int b, bool deviation) {
    const int s = g.blocks[u(b - 1)].first;
    const long long line = k <= 5 ? s + k + 3LL : s + 3LL * g.nphase + k;
    // A line past the file's end (a last block cut short) gives 0: it would be read past the
    // lines held (a read out of range).
    if (line < 1 || line > static_cast<long long>(g.lines.size())) return 0.0;
    std::vector<std::string> w(4);
    int count = 0;
    su::getword(g.lines[u(line - 1)], w, count);
    const int word = deviation ? 4 : (k == 2 ? 2 : 3);
    // A value is read from its whole word, not from the word's first 50 characters: a longer
    // number cut there would be read as another (1.000...0E+02 as 1), a value of the file
    // misread without a word.
    return word <= count ? word_value(w[u(word - 1)]) : 0.0;
  };
  // Without an X variable the block number is the abscissa.
  int xvar = 0;
  for (std::size_t k = 0; k < g.sel_x.size() && !xvar; ++k)
    if (g.sel_x[k]) xvar = static_cast<int>(k) + 1;
  for (int b = 1; b <= nb; ++b)
    for (int j = 1; j <= ncurves; ++j) g.X[g.index(b, j)] = xvar ? value_of(xvar, b, false) : b;
  g.legend.fill(false), g.errbar.fill(false), g.marker.fill(false);
  int j = 0;
  for (std::size_t k = 0; k < g.sel_y.size() && j < ncurves; ++k) {
    if (!g.sel_y[k]) continue;
    ++j;
    const int var = static_cast<int>(k) + 1;
    g.legend[u(j - 1)] = g.sel_l[k] != 0, g.marker[u(j - 1)] = g.sel_m[k] != 0, g.errbar[u(j - 1)] = g.sel_e[k] != 0;
    g.curve_name[u(j - 1)] = cut(g.var_names[k], 40);
    for (int b = 1; b <= nb; ++b) {
      g.Y[g.index(b, j)] = value_of(var, b, false);
      g.E[g.index(b, j)] = var >= 3 ? value_of(var, b, true) : 0.0;
    }
  }
}

namespace {

// Dialog 175 over the selection of the last read; false when cancelled.
bool seq_dialog(Graviel2006_Job& G) {
  auto& g = G.Generic_Graphics.Generic;
  const int id = 175, gx = 1633, gy = 1634;
  const int nv = static_cast<int>(g.var_names.size());
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  pk::WDialogPutString(1635, g.title);
  if (!trim(g.legend_x).empty()) pk::WDialogPutString(1636, g.legend_x);
  if (!trim(g.legend_y).empty()) pk::WDialogPutString(1637, g.legend_y);
  const int rows = std::max(nv, 4);
  pk::WGridRows(gx, rows);
  pk::WGridRows(gy, rows);
  for (int r = 1; r <= nv; ++r) {
    const std::size_t k = u(r - 1);
    pk::WGridPutCellString(gx, 2, r, g.var_names[k]);
    pk::WGridPutCellString(gy, 2, r, g.var_names[k]);
    pk::WGridPutCellCheckBox(gx, 1, r, g.sel_x[k]);
    pk::WGridPutCellCheckBox(gy, 1, r, g.sel_y[k]);
    pk::WGridPutCellCheckBox(gy, 5, r, g.sel_l[k]);
  }
  // The error-bar and marker choices are shown for a polyline only; for another plot type
  // their columns stay as loaded, and disabled.
  const bool polyline = g.plot_type == "polyl";
  if (polyline)
    for (int r = 1; r <= nv; ++r) {
      pk::WGridPutCellCheckBox(gy, 3, r, g.sel_e[u(r - 1)]);
      pk::WGridPutCellCheckBox(gy, 4, r, g.sel_m[u(r - 1)]);
    }
  pk::WGridState(gy, 3, polyline ? 1 : 0);
  pk::WGridState(gy, 4, polyline ? 1 : 0);
  pk::WDialogPutRadioButton(1638);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  auto close = [&] {
    pk::WMessageEnable(platform::Event_Field_Changed, 0);
    pk::WDialogUnload(id);
  };
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (m.dialog != id) continue;
    pk::WDialogSelect(id);
    if (type == platform::Event_Close_Request || (type == platform::Event_Push_Button && m.value == 2)) {
      close();
      return false;
    }
    if (type == platform::Event_Push_Button && m.value == 1) break;
    // A field's own change only (in a grid, one cell's): a move between cells or fields ticks
    // nothing.
    if (type != platform::Event_Field_Changed || m.value != m.value2) continue;
    if ((m.value == gx || m.value == gy) && (m.column_left != m.column_entered || m.row_left != m.row_entered)) continue;
    if (m.value == gx && m.column_left == 1 && m.row_left >= 1 && m.row_left <= nv) {
      int on = 0;
      pk::WGridGetCellCheckBox(gx, 1, m.row_left, on);
      for (int r = 1; r <= nv; ++r) {
        g.sel_x[u(r - 1)] = r == m.row_left ? on : 0;
        pk::WGridPutCellCheckBox(gx, 1, r, g.sel_x[u(r - 1)]);
      }
    } else if (m.value == gy && m.column_left == 1 && m.row_left >= 1 && m.row_left <= nv) {
      int ticked = 0;
      for (int r = 1; r <= nv; ++r) {
        pk::WGridGetCellCheckBox(gy, 1, r, g.sel_y[u(r - 1)]);
        ticked += g.sel_y[u(r - 1)] ? 1 : 0;
      }
      if (ticked > Max_Generic_Curves) {
        Show_Info_Box("Maximum number of curves attained!");
        pk::WDialogSelect(id);
        pk::WGridPutCellCheckBox(gy, 1, m.row_left, 0);
        g.sel_y[u(m.row_left - 1)] = 0;
      }
    } else if (m.value == 1638 || m.value == 1639 || m.value == 1640) {
      pk::WGridState(gy, 3, m.value == 1638 ? 1 : 0);
      pk::WGridState(gy, 4, m.value == 1638 ? 1 : 0);
    }
  }
  int which = 1;
  pk::WDialogGetRadioButton(1638, which);
  g.plot_type = which == 2 ? "histo" : which == 3 ? "polar" : "polyl";
  // The title and the legends are texts of 132 characters; the fields take longer ones.
  pk::WDialogGetString(1635, g.title);
  pk::WDialogGetString(1636, g.legend_x);
  pk::WDialogGetString(1637, g.legend_y);
  g.title = cut(g.title, 132), g.legend_x = cut(g.legend_x, 132), g.legend_y = cut(g.legend_y, 132);
  for (int r = 1; r <= nv; ++r) {
    const std::size_t k = u(r - 1);
    pk::WGridGetCellCheckBox(gx, 1, r, g.sel_x[k]);
    pk::WGridGetCellCheckBox(gy, 1, r, g.sel_y[k]);
    pk::WGridGetCellCheckBox(gy, 5, r, g.sel_l[k]);
    if (g.plot_type == "polyl") {
      pk::WGridGetCellCheckBox(gy, 3, r, g.sel_e[k]);
      pk::WGridGetCellCheckBox(gy, 4, r, g.sel_m[k]);
    }
  }
  close();
  return true;
}

}  // namespace

void Read_SEQ_File(Graviel2006_Job& G, const std::string& name, bool reread, int& status) {
  std::string message;
  status = 1;
  const std::vector<std::string> lines = file_lines(name);
  if (lines.empty()) return Show_Error_Box("No lines could be read");
  // With no names read (a first read refused, a read refused at its phase or parameter lines, or
  // the state released), the dialog alone would stand over lists never filled or of another
  // length and fill the curves from them: the file is read as at first.
  if (reread || G.Generic_Graphics.Generic.var_names.empty()) {
    if (Read_SEQ_Lines(G, lines, message) != 0) return Show_Error_Box(message);
  }
  if (!seq_dialog(G)) return;
  Fill_SEQ_Curves(G);
  status = 0;
}

}  // namespace graviel2006
