// Small text services of the plotting program (macros.h).
#include "graviel/base/macros.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "text/text_lines.h"

namespace graviel {

std::string adjustl(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string trim(const std::string& s) {
  std::size_t i = s.find_last_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(0, i + 1);
}

std::vector<std::string> free_items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    if (i >= n) break;
    if (text[i] == ',') {  // an empty item between two commas
      ++i;
      continue;
    }
    std::string item;
    if (text[i] == '"' || text[i] == '\'') {
      const char q = text[i++];
      while (i < n && text[i] != q) item += text[i++];
      if (i < n) ++i;
    } else {
      while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != ',' && text[i] != '\r')
        item += text[i++];
    }
    items.push_back(item);
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    if (i < n && text[i] == ',') ++i;
  }
  return items;
}

namespace {
// An item without the blanks before it: a right-justified field reads as its number.
std::string_view after_blanks(std::string_view item) {
  const std::size_t b = item.find_first_not_of(" \t\n\v\f\r");
  return b == std::string_view::npos ? std::string_view() : item.substr(b);
}
}  // namespace

// The run time reads NaN and Infinity texts as numbers too; a value beyond the range of its type
// is refused.
std::optional<double> read_real(const std::string& item) {
  return number_words::whole_real(after_blanks(item), true);
}

std::optional<int> read_int(const std::string& item) { return number_words::whole_int(after_blanks(item)); }

bool read_values(const std::string& text, const std::string& kinds, std::vector<double>& out) {
  out.clear();
  const std::vector<std::string> items = free_items(text);
  if (items.size() < kinds.size()) return false;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::optional<double> v;
    if (kinds[k] == 'i') {
      if (const std::optional<int> i = read_int(items[k])) v = *i;
    } else {
      v = read_real(items[k]);
    }
    if (!v) return false;
    out.push_back(*v);
  }
  return true;
}

bool read_numbers(const std::string& text, int n, std::vector<double>& out) {
  return read_values(text, std::string(static_cast<std::size_t>(std::max(n, 0)), 'r'), out);
}

double field_real(const std::string& line, int column, int width) {
  if (column - 1 >= static_cast<int>(line.size())) return 0.0;
  std::string f = trim(adjustl(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width))));
  for (char& c : f)
    if (c == '\t') c = ' ';
  f = trim(adjustl(f));
  if (f.empty()) return 0.0;
  return read_real(f).value_or(0.0);
}

int field_int(const std::string& line, int column, int width) {
  if (column - 1 >= static_cast<int>(line.size())) return 0;
  std::string f = trim(adjustl(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width))));
  if (f.empty()) return 0;
  return read_int(f).value_or(0);
}

std::string cp1252_to_utf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void nombre_de_colonnes(Graviel_Job& G, const std::string& line, int& ncol) {
  ncol = 1;
  const std::string copy = trim(adjustl(line));
  if (copy.empty()) {
    G.Plot_State.Lecture_ok = false;
    return;
  }
  std::size_t start = 0;
  const std::size_t q = copy.rfind('"');
  if (q != std::string::npos) start = q + 1;
  for (std::size_t p = start; p < copy.size(); ++p)
    if (p > 0 && copy[p] != ' ' && copy[p - 1] == ' ') ++ncol;
  if (G.Plot_State.file_type.UXD || G.Plot_State.PAN_file.XRDML) {
    G.Plot_State.Lecture_ok = true;
    return;
  }
  std::string t = line;
  replace_car(t, ",", "_");
  replace_car(t, "'", " ");
  std::vector<std::string> items;
  {  // blank-separated items, a quoted text being one item
    std::size_t i = 0;
    while (i < t.size()) {
      while (i < t.size() && t[i] == ' ') ++i;
      if (i >= t.size()) break;
      std::string item;
      if (t[i] == '"') {
        ++i;
        while (i < t.size() && t[i] != '"') item += t[i++];
        if (i < t.size()) ++i;
      } else {
        while (i < t.size() && t[i] != ' ') item += t[i++];
      }
      items.push_back(item);
    }
  }
  for (int k = 1; k <= ncol && k <= static_cast<int>(items.size()); ++k) {
    if (items[static_cast<std::size_t>(k - 1)] == "-NaN") {
      char num[16];
      std::snprintf(num, sizeof num, "%2d", k);
      G.Plot_State.info_box = push_kit::Message_Box(std::string(" ==> Error reading: string ") + num + " is -NaN !!",
                                       "Graviel WARNING:", platform::Buttons_OK, platform::Icon_Exclamation);
      G.Plot_State.Lecture_ok = false;
      return;
    }
  }
  G.Plot_State.Lecture_ok = true;
}

void remove_character_left(char ch, std::string& s) {
  while (!s.empty() && s[0] == ch) s = adjustl(s.substr(1));
}

bool get_texte(std::istream& in, std::string& line) {
  do {
    if (!file_units::get_line(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = adjustl(line);
  } while (!line.empty() && line[0] == '!');
  return true;
}

void chaine_caractere(double x, std::string& s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", x);
  s = trim(adjustl(buf));
}

void determ_format(double x, int& ndec, int maxdec) {
  const double a = std::fabs(x);
  const double f = a - std::trunc(a);
  const double m = std::round(f * std::pow(10.0, maxdec));
  if (m == 0.0) {
    ndec = 0;
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*.0f", maxdec, m);
  std::string t = buf;
  if (static_cast<int>(t.size()) > maxdec) {  // does not fit: no trailing zero counted
    ndec = maxdec;
    return;
  }
  int zeros = 0;
  for (int i = static_cast<int>(t.size()) - 1; i >= 0 && t[static_cast<std::size_t>(i)] == '0'; --i) ++zeros;
  ndec = maxdec - zeros;
}

// The width is the whole written value's: capped at 16 places, a value longer than that would get
// a format too narrow for it and be shown as asterisks, no value at all, where the format is to
// show it exactly.
void format_ecriture(double x, int ndec, std::string& fmt) {
  char buf[64];
  if (ndec <= 0) {
    // The truncation is an integer: -0.5 and -0.0 give 0, never -0.
    std::snprintf(buf, sizeof buf, "%.0f", std::trunc(x) + 0.0);
    const int w = static_cast<int>(std::string(buf).size());
    fmt = "(I" + std::to_string(w) + ")";
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", ndec, x);
    const int w = static_cast<int>(std::string(buf).size());
    fmt = "(F" + std::to_string(w) + "." + std::to_string(ndec) + ")";
  }
}

std::string formatted_value(double x, int ndec) {
  std::string fmt;
  format_ecriture(x, ndec, fmt);
  const bool whole = fmt.size() > 1 && fmt[1] == 'I';
  const double v = whole ? std::trunc(x) + 0.0 : x;  // an integer: no -0
  const int p = whole ? 0 : ndec;
  const int n = std::snprintf(nullptr, 0, "%.*f", p, v);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, "%.*f", p, v);
  return s;
}

void transf_variable_text_formate(double x, std::string& s) {
  int ndec = 0;
  determ_format(x, ndec, 8);
  s = formatted_value(x, ndec);
}

namespace {
void repair(double& lo, double& hi, double dmin, double dmax) {
  if ((lo < dmin && hi < dmin) || (lo > dmax && hi > dmax)) {
    lo = dmin;
    hi = dmax;
  }
  if (std::fabs(hi - lo) < 1.0E-4) {
    if (lo > -1.0E-4 && lo < 1.0E-4 && hi > -1.0E-4 && hi < 1.0E-4) {
      lo -= 1.0;
      hi += 1.0;
    } else {
      double a = lo * 0.95, b = hi * 1.05;
      // Negative ends close together would give an inverted window (-10 becoming -9.5 .. -10.5),
      // whose negative graduation step has no logarithm, an integer made of NaN (undefined
      // behaviour): such a window is widened by 5 % of each end's size instead.
      if (a >= b) {
        a = lo - 0.05 * std::fabs(lo);
        b = hi + 0.05 * std::fabs(hi);
      }
      lo = a;
      hi = b;
    }
  }
}
}  // namespace

void test_min_max(Graviel_Job& G, double& xmin, double& xmax, double& ymin, double& ymax) {
  repair(xmin, xmax, G.Plot_State.Xmini, G.Plot_State.Xmaxi);
  repair(ymin, ymax, G.Plot_State.Ymini, G.Plot_State.Ymaxi);
}

// "/" separates folders here as a backslash does: split at backslashes only, a path of this
// system would have no folder, and the results named after it would go to the working folder,
// over another job's.
void get_name_directory(const std::string& path, std::string& name, std::string& folder) {
  const std::size_t i = path.find_last_of("\\/");
  const std::string t = trim(path);
  if (i == std::string::npos || i >= t.size()) {
    folder.clear();
    name = t;
    return;
  }
  folder = t.substr(0, i + 1);
  name = t.substr(i + 1);
}

void recherche(std::istream& in, std::string& keyword, int& found, std::string& line) {
  lower_case(keyword);
  const std::string key = trim(keyword);
  found = 0;
  std::string l;
  while (file_units::get_line(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    l = adjustl(l);
    lower_case(l);
    if (l.find(key) != std::string::npos) {
      line = l;
      found = (!l.empty() && (l[0] == '!' || l[0] == '#')) ? 0 : 1;
      return;
    }
  }
  line.clear();
}

// A current pattern outside the store (none on screen yet) or a point count beyond it scans no
// further than the store: the abscissae read would lie past its arrays.
void determine_indice(Graviel_Job& G, double x, int& i) {
  const int p = G.Plot_State.num_file_on_screen;
  if (p < 1 || p > G.Graviel_Params.nombre_de_points.extent(1)) return;
  for (int k = 1; k <= G.Graviel_Params.nombre_de_points(p) && k <= G.Graviel_Params.X.extent(1); ++k)
    if (G.Graviel_Params.X(k, p) > x) {
      i = k;
      return;
    }
}

void lower_case(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}
void upper_case(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
std::string l_case(const std::string& s) {
  std::string t = trim(s);
  lower_case(t);
  return t;
}
std::string u_case(const std::string& s) {
  std::string t = trim(s);
  upper_case(t);
  return t;
}

void without_car(std::string& s, char ch) {
  std::string t;
  for (char c : s)
    if (c != ch) t += c;
  s = t;
}

std::string remove_car(const std::string& s, const std::string& t) {
  std::string copy = s;
  const std::string pat = t.empty() ? std::string(" ") : t;
  const std::size_t n = trim(t).empty() ? 1 : trim(t).size();
  std::size_t i;
  while ((i = copy.find(pat)) != std::string::npos && i < trim(copy).size()) copy.erase(i, n);
  return copy;
}

void replace_car(std::string& s, const std::string& old_text, const std::string& new_text) {
  if (old_text.empty()) return;
  if (new_text.find(old_text) != std::string::npos) return;  // outside the contract
  // A blank old text replaces its own length: its trimmed length, 0, would leave it in place to
  // be found again, an endless loop.
  const std::size_t n = trim(old_text).empty() ? old_text.size() : trim(old_text).size();
  std::size_t i;
  while ((i = s.find(old_text)) != std::string::npos && i < trim(s).size())
    s = s.substr(0, i) + new_text + s.substr(i + n);
}

long long hundredths_of_day() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 + ms / 10;
}

// A busy wait on the clock of the day: it ends once more than the given time has passed, or when
// the clock has gone back (past midnight).
void wait(double seconds) {
  const long long start = hundredths_of_day();
  for (;;) {
    const long long elapsed = hundredths_of_day() - start;
    if (elapsed < 0 || 0.01 * static_cast<double>(elapsed) > seconds) return;
  }
}

// Any dot of the whole name counts, one in a folder name too. The name is not cut to 256
// characters after the extension is added: cut, it would lose part of the extension and the
// caller would write or read another file.
void test_extension(std::string& name, const std::string& ext) {
  if (name.find('.') == std::string::npos) name = trim(name) + trim(ext);
}

void test_alpha_character(const std::string& s, int& flag) {
  flag = !s.empty() && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')) ? 1 : 0;
}

void decode_rgb_color(const std::string& s, int& colour, int& ok) {
  ok = 0;
  // Positions from 1, 0 where the character is missing: without "(" the first component is the
  // text from the first character, and a missing "," or ")" leaves a component empty.
  auto at = [](std::size_t p) { return p == std::string::npos ? std::size_t{0} : p + 1; };
  const std::size_t open = at(s.find('(')), c1 = at(s.find(',')), c2 = at(s.rfind(',')), close = at(s.find(')'));
  // The text between positions a and b, read as a free-format integer (its first item).
  auto component = [&](std::size_t a, std::size_t b) -> std::optional<int> {
    const std::vector<std::string> items = b > a + 1 ? free_items(s.substr(a, b - a - 1)) : std::vector<std::string>();
    return items.empty() ? std::nullopt : read_int(items.front());
  };
  const std::optional<int> r = component(open, c1);
  if (!r) return;
  const std::optional<int> g = component(c1, c2);
  if (!g) return;
  const std::optional<int> b = component(c2, close);
  if (!b) return;
  // Components too large for the packed value are not read: their sum would overflow an
  // integer (undefined behaviour), a colour of no component written.
  const long long packed = static_cast<long long>(*r) + 256LL * *g + 65536LL * *b;
  if (packed < std::numeric_limits<int>::min() || packed > std::numeric_limits<int>::max()) return;
  colour = static_cast<int>(packed);
  ok = 1;
}

void get_rgb_color(int colour, std::string& s) {
  const int b = colour / 65536;
  const int g = (colour - 65536 * b) / 256;
  const int r = colour - 65536 * b - 256 * g;
  s = "RGB(" + fixfmt::I(r, 3) + "," + fixfmt::I(g, 3) + "," + fixfmt::I(b, 3) + ")";
}

void verif_logical_item(int flag, char& ch) { ch = flag != 0 ? 'T' : 'F'; }

void gestion_des_erreurs(Graviel_Job& G, const std::string& file, const std::optional<std::string>& message) {
  if (G.Plot_State.ier <= 0) {
    G.Plot_State.Lecture_ok = true;
    return;
  }
  G.Plot_State.Lecture_ok = false;
  if (!message) {
    G.Plot_State.info_box = push_kit::Message_Box("! Problem !", "Graviel message:" + trim(file), platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    if (G.Plot_State.log_file) {
      write_log_file(G, " => ! Problem !");
      write_log_file(G, "");
    }
  } else {
    G.Plot_State.info_box = push_kit::Message_Box(trim(*message), "Graviel message: ERROR in file " + trim(file),
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    if (G.Plot_State.log_file) {
      write_log_file(G, " => ERROR in file " + trim(file) + " : " + trim(*message));
      write_log_file(G, "");
    }
  }
}

void get_value_esd(std::string& s, double& value, double& esd) {
  s = adjustl(s);
  const std::size_t i = s.find('(');
  if (i == std::string::npos) {
    const std::vector<std::string> items = free_items(s);
    value = items.empty() ? 0.0 : read_real(items[0]).value_or(0.0);
    esd = 0.0;
    return;
  }
  const std::string vt = trim(s.substr(0, i));
  const std::size_t close = s.find(')', i);
  // The deviation text goes without its trailing blanks: with them, "1.234(5 )" would read its
  // first item "5" before the exponent that follows the blank, a deviation of 5 for 0.005.
  const std::string dt = trim(s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
  // Both texts are read in free format: their first items.
  auto first_real = [](const std::string& t) {
    const std::vector<std::string> items = free_items(t);
    return items.empty() ? 0.0 : read_real(items[0]).value_or(0.0);
  };
  value = first_real(vt);
  const std::size_t dot = vt.find('.');
  const int d = dot == std::string::npos ? 0 : static_cast<int>(vt.size() - dot - 1);
  // The decimal count goes in with all its digits: in one digit, ten decimals or more would give
  // an exponent that does not read, and no deviation at all for the value.
  esd = dt.empty() ? 0.0 : first_real(dt + "E-" + std::to_string(d));
}

}  // namespace graviel
