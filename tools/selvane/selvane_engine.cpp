#include "selvane_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/number_words.h"
#include "text/text_lines.h"

namespace Selvane {
namespace {

namespace CS = KSX_Crystallographic_Symmetry;
namespace RU = KSX_Reflections_Utilities;
namespace ST = KSX_Symmetry_Tables;

// The unit of the report.
constexpr int Report_Unit = 21;

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}
std::string rtrim(const std::string& s) {
  auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}
std::string col(const std::string& s, size_t from, size_t to) {  // 1-based, inclusive
  if (s.size() < from) return "";
  return s.substr(from - 1, std::min(to, s.size()) - from + 1);
}
std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
std::string ifmt(int w, int v) {
  char b[32];
  std::snprintf(b, sizeof b, "%*d", w, v);
  return b;
}
void error_box(const Selvane_Messages& M, const std::string& m) {
  if (M.error_box) M.error_box(m);
}
void stop_box(const Selvane_Messages& M, const std::string& m) {
  if (M.stop_box) M.stop_box(m);
}
// A fixed text goes to the information window as it stands; a line built from values is
// trimmed of its trailing blanks first.
void info(const Selvane_Messages& M, const std::string& m, int style = -1) {
  if (M.info_line) M.info_line(m, style);
}
void info_value(const Selvane_Messages& M, const std::string& m) { info(M, rtrim(m)); }
// Free-format words of a line (blanks or commas separate them).
std::vector<std::string> words(const std::string& line) {
  std::string s = line;
  std::replace(s.begin(), s.end(), ',', ' ');
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}
bool to_real(const std::string& t, double& v) {
  const std::optional<double> x = number_words::whole_real(t);
  if (x) v = *x;
  return x.has_value();
}
bool to_int(const std::string& t, int& v) {
  const std::optional<int> x = number_words::whole_int(t);
  if (x) v = *x;
  return x.has_value();
}
// A fixed-width real field; a field without "." has d implied decimals. Blank reads as 0.
bool field_real(const std::string& f, int d, double& v) {
  std::string t = trim(f);
  if (t.empty()) {
    v = 0.0;
    return true;
  }
  if (!to_real(t, v)) return false;
  if (t.find_first_of(".eEdD") == std::string::npos) v /= std::pow(10.0, d);
  return true;
}
bool field_int(const std::string& f, int& v) {
  std::string t = trim(f);
  if (t.empty()) {
    v = 0;
    return true;
  }
  return to_int(t, v);
}
// Reads a record of n free-format values, continuing onto further lines as needed.
bool free_record(std::istream& in, size_t n, std::vector<std::string>& out) {
  out.clear();
  std::string line;
  while (out.size() < n) {
    if (!file_units::get_line(in, line)) return false;
    for (auto& w : words(line)) out.push_back(w);
  }
  return true;
}
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
char first_nonblank(const std::string& s) {
  auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? ' ' : s[p];
}

void keep(Reflection_List& L, std::array<int, 3> h, double I, double s, double tt = 0,
          double fw = 0) {
  L.hkl.push_back(h);
  L.intensity.push_back(I);
  L.sigma.push_back(s);
  L.two_theta.push_back(tt);
  L.fwhm.push_back(fw);
  L.good.push_back(0);
  L.count++;
  L.max_intensity = std::max(L.max_intensity, I);
}

}  // namespace

void Read_Selvane_Kxf(Selvane_State& St) {
  auto& S = St.Settings;
  std::ifstream in(S.argument);
  if (!std::filesystem::exists(S.argument) || !in) {
    error_box(St.Messages, "Error opening the file: " + trim(S.argument));
    S.error = 1;
    return;
  }
  std::string line;
  auto real_after = [&](double& v) {
    auto w = words(col(line, 5, 132));
    double x;
    if (!w.empty() && to_real(w[0], x)) v = x;
  };
  while (file_units::get_line(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, 132);
    std::string key = upper(col(line, 1, 4));
    if (key == "TITL") S.title = trim(col(line, 6, 132)).substr(0, 80);
    else if (key == "FILE") S.reflection_file = trim(col(line, 6, 132));
    else if (key == "SYST") S.crystal_system = first_nonblank(col(line, 5, 132));
    else if (key == "CENT") S.centred_answer = first_nonblank(col(line, 5, 132));
    else if (key == "THRE") real_after(S.threshold);
    else if (key == "NSIG") real_after(S.n_sigma);
    else if (key == "HKL_") {
      auto w = words(col(line, 6, 132));
      int f;
      if (!w.empty() && to_int(w[0], f)) S.format = f;
    } else if (key == "LAMB" || key == "WAVE") real_after(S.wavelength);
    else if (key == "CELL") {
      auto w = words(col(line, 5, 132));
      for (size_t i = 0; i < 6 && i < w.size(); ++i) to_real(w[i], S.cell[i]);
    } else if (key == "POWD") S.powder = true;
    else if (key == "ANGM") real_after(S.max_angle);
    else if (key == "DFWH") real_after(S.dfwhm);
  }
  if (S.crystal_system == ' ') {
    stop_box(St.Messages, "Crystallographic system was undefined!");
    S.error = 1;
    return;
  }
  S.crystal_system = static_cast<char>(std::toupper(static_cast<unsigned char>(S.crystal_system)));
  if (std::string("MOTRHC").find(S.crystal_system) == std::string::npos) {
    stop_box(St.Messages, std::string("Illegal crystal system: ") + S.crystal_system);
    S.error = 1;
    return;
  }
  char c = S.centred_answer == ' ' ? 'Y'
                                   : static_cast<char>(std::toupper(
                                         static_cast<unsigned char>(S.centred_answer)));
  if (c == 'N') S.test_centred = false;
  if (c != 'Y' && c != 'N') c = 'Y';
  S.centred_answer = c;
  auto p = S.reflection_file.find_last_of(S.separator);
  if (p != std::string::npos) S.reflection_file = S.reflection_file.substr(p + 1);
}

void Read_CIF_Item_Value(std::istream& in, const std::string& item, std::string& value, bool& found) {
  value.clear();
  found = false;
  in.clear();
  in.seekg(0);
  // The first line that begins with the item name (left-adjusted) gives the text behind the name;
  // the stream is left at the line after it.
  for (std::string line; file_units::get_line(in, line);) {
    line = trim(line.substr(0, 256));
    if (line.rfind(item, 0) != 0) continue;
    value = rtrim(trim(line.substr(item.size()).substr(0, 64)));
    if (value.empty() || value[0] == '?') {
      value.clear();
      return;
    }
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
      value = value.substr(1, value.size() - 2);
    found = true;
    return;
  }
}

void Read_CIF_Header_Items(std::istream& in, const std::string& mode, std::string& value) {
  const std::string m = lower(mode);
  value.clear();
  bool found = false;
  if (m == "symmetry") {
    Read_CIF_Item_Value(in, "_symmetry_cell_setting", value, found);
  } else if (m == "wave") {
    Read_CIF_Item_Value(in, "_diffrn_radiation_wavelength", value, found);
    if (found) return;
    // A loop of the wavelength and its identifier: the value is the first word of its first row.
    std::string line;
    if (!file_units::get_line(in, line)) return;
    line = lower(trim(line.substr(0, 64)));
    if (line.compare(0, 31, "_diffrn_radiation_wavelength_id") != 0) return;
    if (!file_units::get_line(in, line)) return;
    const auto w = words(line);
    if (!w.empty()) value = w[0].substr(0, 64);
  }
}

void Read_CIF_Reflection_Items(std::istream& in, bool& cosines) {
  in.clear();
  in.seekg(0);
  cosines = false;
  std::string line;
  bool found = false;
  while (file_units::get_line(in, line))
    if (line.rfind("_refln_F_squared_sigma", 0) == 0) {
      found = true;
      break;
    }
  if (!found) return;  // every line consumed: empty list
  std::streampos pos = in.tellg();
  while (file_units::get_line(in, line)) {
    if (line.empty() || line[0] != '_') {
      in.clear();
      in.seekg(pos);
      return;
    }
    std::string t = rtrim(line);
    if (t == "_refln_nonius_diffracted_cos_cstar" || t == "_nonius_refln_diffracted_cos_cstar")
      cosines = true;
    pos = in.tellg();
  }
}

bool Read_Reflections(Selvane_State& St, const std::string& filename, Reflection_List& L) {
  const auto& S = St.Settings;
  L = Reflection_List{};
  std::ifstream in(filename);
  int n = 0;
  for (std::string l; file_units::get_line(in, l);) ++n;
  L.capacity = std::max(n + 1, 100);
  in.clear();
  in.seekg(0);
  std::string line;
  if (S.powder) {
    file_units::get_line(in, line);  // title
    int N = 0;
    std::vector<std::string> w;
    if (!file_units::get_line(in, line) || (w = words(line)).empty() || !to_int(w[0], N)) {
      error_box(St.Messages, "Error reading the number of reflections in file " + trim(filename));
      return false;
    }
    if (N < 5) {
      error_box(St.Messages, "The number of reflections read " + ifmt(2, N) + " is too low!");
      return false;
    }
    for (int i = 0; i < N; ++i) {
      std::vector<std::string> r;
      if (!free_record(in, 8, r)) break;
      std::array<int, 4> h{};
      std::array<double, 4> v{};
      bool ok = true;
      for (int j = 0; j < 4; ++j) ok = ok && to_int(r[j], h[j]);
      for (int j = 0; j < 4; ++j) ok = ok && to_real(r[4 + j], v[j]);
      if (!ok) break;
      L.max_intensity = std::max(L.max_intensity, v[0]);
      if (v[2] > S.max_angle + S.dfwhm * v[3]) break;
      keep(L, {h[0], h[1], h[2]}, v[0], v[1], v[2], v[3]);
    }
    return true;
  }
  if (S.format == 1) {
    std::vector<std::string> r;
    while (free_record(in, 5, r)) {
      std::array<int, 3> h{};
      double I, s;
      if (!to_int(r[0], h[0]) || !to_int(r[1], h[1]) || !to_int(r[2], h[2]) ||
          !to_real(r[3], I) || !to_real(r[4], s))
        break;
      keep(L, h, I, s);
    }
  } else if (S.format == 2) {
    bool cosines = false;
    Read_CIF_Reflection_Items(in, cosines);
    int d = cosines ? 5 : 2;
    while (file_units::get_line(in, line)) {
      std::array<int, 3> h{};
      double I, s;
      if (!field_int(col(line, 1, 4), h[0]) || !field_int(col(line, 5, 9), h[1]) ||
          !field_int(col(line, 10, 14), h[2]) || !field_real(col(line, 15, 23), d, I) ||
          !field_real(col(line, 24, 32), d, s))
        break;
      if (cosines && !file_units::get_line(in, line)) break;
      if (h == std::array<int, 3>{0, 0, 0}) break;
      keep(L, h, I, s);
    }
  } else {
    while (file_units::get_line(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::array<int, 3> h{};
      double I, s;
      if (!field_int(col(line, 1, 4), h[0]) || !field_int(col(line, 5, 8), h[1]) ||
          !field_int(col(line, 9, 12), h[2]) || !field_real(col(line, 13, 20), 2, I) ||
          !field_real(col(line, 21, 28), 2, s))
        break;
      keep(L, h, I, s);
    }
  }
  return true;
}

namespace {

using Setting_Table = std::vector<ST::Spgr_Setting_Type>;
// Builds the group of a Hall symbol of the settings table.
using Group_Builder = std::function<CS::SpaceGroup_Type(const std::string&)>;

// The report of a run: written line by line, each line flushed, until a write fails.
struct Selection_Report {
  std::string name;
  bool written = true;
};

void put(Selection_Report& R, const std::string& l) {
  if (R.written && (file_units::write_line(Report_Unit, l) != file_units::IO_OK ||
                    file_units::flush(Report_Unit) != file_units::IO_OK))
    R.written = false;
}

void report_error(const Selvane_State& St, const Selection_Report& R, const std::string& reason) {
  error_box(St.Messages, " => Error writing file: " + R.name + " (" + (reason.empty() ? "cannot write" : reason) + ")");
}

// Closes the report (kept, or removed when keep is false and the run created it); false, with
// the error box, when a line or the close failed.
bool close_report(const Selvane_State& St, const Selection_Report& R, bool keep = true) {
  const int rc = file_units::close(Report_Unit, keep);
  if (!R.written || rc != file_units::IO_OK) {
    report_error(St, R, file_units::failure_reason(Report_Unit));
    return false;
  }
  return true;
}

// The crystal system's name (12 characters) and its range of rows in the settings table.
struct System_Range {
  std::string name;
  int first = 0, last = -1;
};

System_Range crystal_system_range(char crystal_system) {
  struct Range { char letter; const char* name; int first, last; };
  static const Range ranges[] = {{'M', "Monoclinic", 15, 162},  {'O', "Orthorhombic", 163, 409},
                                 {'T', "Tetragonal", 410, 494}, {'R', "Trigonal", 495, 526},
                                 {'H', "Hexagonal", 527, 553},  {'C', "Cubic", 554, 612}};
  System_Range sr;
  for (auto& r : ranges)
    if (r.letter == crystal_system) sr.name = r.name, sr.first = r.first, sr.last = r.last;
  sr.name.resize(12, ' ');
  return sr;
}

// The report header and the conditions of the run, in the report and the information window.
void write_header_and_conditions(Selvane_State& St, Selection_Report& R, const std::string& file,
                                 const std::string& sys_name) {
  const auto& S = St.Settings;
  const std::string dash = "   " + std::string(71, '-') + " ";
  auto pad75 = [](std::string s) { s.resize(75, ' '); return s; };
  std::vector<std::string> head = {
      pad75(dash),
      pad75("     PROGRAM SELVANE: attempt to select the possible space groups from"),
      pad75("                          an experimental Powder Diffraction Pattern"),
      pad75("                          or a single crystal list of structure factors"),
      pad75(dash),
      pad75("                     Version 0.01 of the Kestrix library"),
      pad75(dash)};
  std::vector<std::string> cond = {
      "   Conditions: ",
      "                Input hkl-file      : " + trim(file),
      "                Crystal System      : " + sys_name,
      std::string("                Check centred cells?: ") + S.centred_answer};
  if (S.powder) {
    cond.push_back("                Maximum angle       : " + fmt("%8.4f", S.max_angle));
    cond.push_back("                Number of FWHMs     : " + fmt("%8.4f", S.dfwhm));
  }
  cond.push_back("                Threshold in %      : " + fmt("%8.2f", S.threshold));
  cond.push_back("    ");
  cond.push_back(" => Title of the hkl file: " + trim(S.title));
  for (auto& l : head) put(R, l);
  put(R, "    ");
  for (auto& l : cond) put(R, l);
  put(R, "");
  info(St.Messages, "    ", 1);
  for (auto& l : head) info(St.Messages, l);
  info(St.Messages, "    ");
  for (size_t i = 0; i < cond.size(); ++i) {
    if (i == 0 || cond[i] == "    ") info(St.Messages, cond[i]);
    else info_value(St.Messages, cond[i]);
  }
  info(St.Messages, "    ");
}

// Good flags and the list of read reflections; returns the number of good reflections.
int list_read_reflections(const Selvane_Settings_Type& S, Reflection_List& L, Selection_Report& R) {
  put(R, " => List of read reflections:");
  put(R, "");
  int ngood = 0;
  auto hkl_txt = [&](int i) {
    return "    " + ifmt(4, L.hkl[i][0]) + ifmt(4, L.hkl[i][1]) + ifmt(4, L.hkl[i][2]);
  };
  if (S.powder) {
    put(R, "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
    // The first reflection, the lowest in angle, is taken as resolved; the others must stand
    // clear of both neighbours, and the last, with one neighbour, is never good.
    if (L.count > 0) {
      L.good[0] = 1;
      ngood = 1;
    }
    for (int i = 1; i < L.count - 1; ++i) {
      double d = S.dfwhm * (L.fwhm[i - 1] + L.fwhm[i] + L.fwhm[i + 1]) / 3.0;
      if (L.two_theta[i] - d > L.two_theta[i - 1] && L.two_theta[i + 1] - d > L.two_theta[i]) {
        L.good[i] = 1;
        ++ngood;
      }
    }
    for (int i = 0; i < L.count - 1 || (i == 0 && L.count == 1); ++i)
      put(R, hkl_txt(i) + fmt("%12.4f", L.intensity[i]) + fmt("%12.4f", L.sigma[i]) +
                 fmt("%12.4f", L.two_theta[i]) + fmt("%12.4f", L.fwhm[i]) +
                 ifmt(4, L.good[i]));
  } else {
    put(R, "       h   k   l   Intensity       Sigma    Goodness(1: good) ");
    // Every reflection is judged by the same test, the first of the file too: kept good after
    // failing it, an unobserved first reflection would reject every group that forbids it, so
    // that the groups proposed would depend on the order of the file's lines (a plainly wrong
    // result).
    for (int i = 0; i < L.count; ++i) {
      if (S.n_sigma * L.sigma[i] < L.intensity[i]) {
        L.good[i] = 1;
        ++ngood;
      }
      put(R, hkl_txt(i) + fmt("%12.4f", L.intensity[i]) + fmt("%12.4f", L.sigma[i]) +
                 ifmt(4, L.good[i]));
    }
  }
  return ngood;
}

// The reason the good reflections are too few for a selection; blank when they are enough.
std::string too_few_good_reason(const Selvane_Settings_Type& S, const Reflection_List& L, int ngood) {
  std::string why;
  if (!S.powder && (L.count == 0 || ngood < 5)) why = "Humm..., re-measure your crystal! ";
  if (S.powder && (L.count < 3 || ngood < 5))
    why = "... diminish de value of DFW, now DFW= " + fmt("%8.4f", S.dfwhm);
  return why;
}

struct Accepted { int entry, absences, positions = 0; };

// The groups of the range whose absences no observed reflection contradicts, each number once.
std::vector<Accepted> accept_groups(const Selvane_Settings_Type& S, const Reflection_List& L,
                                    const System_Range& range, double cut, const Setting_Table& table,
                                    const Group_Builder& group_of) {
  std::vector<Accepted> acc;
  for (int k = range.first; k <= range.last; ++k) {
    const auto& row = table[k - 1];
    if (std::any_of(acc.begin(), acc.end(),
                    [&](const Accepted& a) { return table[a.entry - 1].spg_number == row.spg_number; }))
      continue;
    if (row.hm_symbol.empty() || (row.hm_symbol[0] != 'P' && !S.test_centred)) continue;
    const CS::SpaceGroup_Type g = group_of(row.hall_symbol);
    int count = 0;
    bool rejected = false;
    for (int i = 0; i < L.count && !rejected; ++i) {
      if (S.powder && !L.good[i]) continue;
      if (!RU::hkl_absenti(L.hkl[i], g)) continue;
      if (S.powder) {
        if (L.intensity[i] < cut) ++count;
        else if (L.intensity[i] > cut) rejected = true;
      } else {
        if (L.good[i] == 1) {
          if (L.intensity[i] < cut) ++count;
        } else {
          ++count;
        }
        if (L.intensity[i] > cut && L.good[i] == 1) rejected = true;
      }
    }
    if (!rejected && acc.size() < 1000) acc.push_back({k, count});
  }
  return acc;
}

// The summary of the test, in the report and the information window.
void write_summary(Selvane_State& St, Selection_Report& R, int ngood, double max_intensity, double cut,
                   int tested, int accepted) {
  std::vector<std::string> summ1 = {
      " => Number of good reflections  : " + ifmt(5, ngood),
      "    Maximum intensity           : " + fmt("%12.4f", max_intensity),
      "    Minimum (for observed)      : " + fmt("%12.4f", cut),
      "    Number of Space Group tested: " + ifmt(3, tested)};
  std::string summ5 = " => LIST OF POSSIBLE SPACE GROUPS, a total of " + ifmt(3, accepted) +
                      " groups are possible";
  put(R, "");
  for (auto& l : summ1) put(R, l);
  put(R, "");
  put(R, summ5);
  info(St.Messages, "   ");
  for (auto& l : summ1) info_value(St.Messages, l);
  info(St.Messages, "   ");
  info_value(St.Messages, summ5);
}

// Single-crystal ranking: the most absences first. Returns 0-based indices into acc.
std::vector<int> rank_by_absences(const std::vector<Accepted>& acc) {
  const int n = static_cast<int>(acc.size());
  std::vector<int> order, indx;
  std::vector<int> v;
  for (auto& a : acc) v.push_back(a.absences);
  if (n > 0) KSX_Math_General::sort_i(v, n, indx);
  for (int i = n - 1; i >= 0; --i) order.push_back(indx[i] - 1);
  return order;
}

// Powder ranking: the fewest distinct positions of reflections up to the largest angle first,
// with their merits. Fills order (0-based indices into acc) and merit.
void rank_by_positions(const Selvane_Settings_Type& S, const RU::Cell_Type& cell, std::vector<Accepted>& acc,
                       const Setting_Table& table, const Group_Builder& group_of, std::vector<int>& order,
                       std::vector<double>& merit) {
  const int n = static_cast<int>(acc.size());
  double smax = std::sin(S.max_angle / 2.0 * M_PI / 180.0) / S.wavelength;
  int most = 0;
  for (auto& a : acc) {
    const CS::SpaceGroup_Type g = group_of(table[a.entry - 1].hall_symbol);
    int room = RU::get_maxnumref(smax + 0.1, cell.cell_volume, std::nullopt, g.Multiplicity);
    std::vector<RU::Refl_Short_Type> r(std::max(room, 1));
    int cnt = 0;
    RU::hkl_uni_reflect(cell, g, true, 0.01, smax, "s", cnt, r);
    int pos = 1;
    for (int i = 1; i < cnt; ++i)
      if (std::abs(r[i].stl - r[i - 1].stl) >= 1.0e-4) ++pos;
    a.positions = pos;
    most = std::max(most, pos);
  }
  std::vector<int> v, indx;
  for (auto& a : acc) v.push_back(a.positions);
  KSX_Math_General::sort_i(v, n, indx);
  for (int i = 0; i < n; ++i) {
    order.push_back(indx[i] - 1);
    merit[indx[i] - 1] = static_cast<double>(most) / acc[indx[i] - 1].positions;
  }
}

// The table of the possible groups in ranked order, in the report and the information window;
// the groups are kept in St.Last_Listed.
void write_group_table(Selvane_State& St, Selection_Report& R, const std::vector<Accepted>& acc,
                       const std::vector<int>& order, const std::vector<double>& merit,
                       const Setting_Table& table) {
  const auto& S = St.Settings;
  const std::string dash69 = "     " + std::string(69, '-');
  std::vector<std::string> table_lines = {
      dash69, dash69, dash69,
      S.powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "
               : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences",
      dash69};
  for (int j : order) {
    const auto& row = table[acc[j].entry - 1];
    std::string hm = row.hm_symbol;
    for (size_t c = 1; c < hm.size(); ++c)
      hm[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(hm[c])));
    hm.resize(12, ' ');
    std::string hall = row.hall_symbol.substr(0, 15);
    hall.resize(15, ' ');
    std::string l = ifmt(10, row.spg_number) + std::string(19, ' ') + hm + std::string(10, ' ') +
                    hall + (S.powder ? fmt("%8.2f", merit[j]) : ifmt(8, acc[j].absences));
    table_lines.push_back(l);
    St.Last_Listed.push_back({row.spg_number, trim(hm), trim(hall), acc[j].absences, merit[j]});
  }
  for (size_t i = 0; i < table_lines.size(); ++i) {
    put(R, table_lines[i]);
    if (i < 5) info(St.Messages, table_lines[i]);
    else info_value(St.Messages, table_lines[i]);
  }
}

}  // namespace

Run_Outcome Select_Space_Groups(Selvane_State& St) {
  auto& S = St.Settings;
  St.Last_Listed.clear();
  std::string file = S.reflection_file;
  if (!S.cif && !file_names::has_dot(file)) file += ".hkl";
  if (!std::filesystem::exists(file)) {
    error_box(St.Messages, "Sorry, not found the reflection file " + trim(file));
    return Run_Outcome::Missing_File;
  }
  // The powder ranking needs sin(theta)/lambda: a run without a wavelength is refused.
  if (S.powder && !(S.wavelength > 0.0)) {
    error_box(St.Messages, "A powder run needs a positive wavelength (Lambda)!");
    return Run_Outcome::No_Wavelength;
  }
  // The report is opened once the reflections are read and written line by line as the run
  // goes, so that a stopped run leaves it as far as written.
  Selection_Report R{trim(S.code) + ".spg"};
  // The report never replaces the reflection file it comes from (a link onto it).
  file_units::Run_Files files;
  file_units::note_input(files, trim(file));
  Reflection_List L;
  const bool read = Read_Reflections(St, file, L);
  if (file_units::open_output(files, Report_Unit, R.name, file_units::Mode::Write) != file_units::IO_OK) {
    report_error(St, R, file_units::output_failure_reason(files, Report_Unit));
    return read ? Run_Outcome::Write_Error : Run_Outcome::Bad_Count;
  }
  if (!read) {
    close_report(St, R);  // the report exists but is empty
    return Run_Outcome::Bad_Count;
  }
  const System_Range range = crystal_system_range(S.crystal_system);
  write_header_and_conditions(St, R, file, range.name);
  const int ngood = list_read_reflections(S, L, R);
  const std::string why = too_few_good_reason(S, L, ngood);
  if (!why.empty()) {
    close_report(St, R);
    stop_box(St.Messages, "Too few GOOD reflections! \r\n" + rtrim(why));
    return Run_Outcome::Too_Few_Reflections;
  }
  const double cut = S.threshold * 0.01 * L.max_intensity;

  const Group_Builder group_of = [](const std::string& hall) {
    CS::SpaceGroup_Type g;
    CS::init_err_symm();
    // A Hall symbol of the library's own table: it cannot fail.
    CS::Set_SpaceGroup(hall, g, nullptr, std::nullopt, "HAL");
    return g;
  };
  ST::set_spgr_info();
  const Setting_Table& table = *ST::Spgr_Info;
  std::vector<Accepted> acc = accept_groups(S, L, range, cut, table, group_of);
  write_summary(St, R, ngood, L.max_intensity, cut, range.last - range.first + 1,
                static_cast<int>(acc.size()));

  // Ranking.
  std::vector<int> order;  // 0-based indices into acc, in listed order
  std::vector<double> merit(acc.size(), 0.0);
  if (!S.powder) {
    order = rank_by_absences(acc);
  } else if (!acc.empty()) {
    // The ranking counts the positions of the cell: without a CELL that closes a cell it would
    // size its lists by a zero volume and rank on garbage, so the run is refused and the report
    // it began is removed.
    RU::Cell_Type cell;
    KSX_Crystal_Metrics::set_crystal_cell({S.cell[0], S.cell[1], S.cell[2]}, {S.cell[3], S.cell[4], S.cell[5]}, cell);
    if (KSX_Crystal_Metrics::Crys_Error || !(cell.cell_volume > 0.0)) {
      file_units::close(Report_Unit, false);
      error_box(St.Messages, "A powder run needs the cell parameters (CELL) of a cell!");
      return Run_Outcome::Bad_Cell;
    }
    rank_by_positions(S, cell, acc, table, group_of, order, merit);
  }
  write_group_table(St, R, acc, order, merit, table);
  return close_report(St, R) ? Run_Outcome::Done : Run_Outcome::Write_Error;
}

}  // namespace Selvane
