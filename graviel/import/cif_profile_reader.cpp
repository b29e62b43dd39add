// Powder profiles of CIF files (raw_readers.h). Items are recognised by name, as the first token
// of a line or the start of a loop header line; quoted texts, text fields and save frames are
// not interpreted. The file is taken whole into memory so that the loops can be found by stepping
// back to their "loop_" line; the data unit is left after the last line read.
#include <cmath>
#include <cstdio>
#include <vector>

#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr double Store_Eps = 1.0E-6;

struct Cif_Text {
  std::vector<std::string> lines;
  std::size_t next = 0;  // index of the next line to read
  bool get(std::string& l) {
    if (next >= lines.size()) return false;
    l = lines[next++];
    return true;
  }
  int line_no() const { return static_cast<int>(next); }  // number of the line read last
};

Cif_Text whole_file() {
  Cif_Text t;
  std::ifstream in(trim(current_file_name), std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 256) l.resize(256);
    for (char& c : l)
      if (c == '\t') c = ' ';
    t.lines.push_back(l);
  }
  return t;
}

// Leaves the data unit after line n of the file.
void position_unit(int n) {
  reopen_data_unit(trim(current_file_name));
  std::string l;
  for (int k = 0; k < n; ++k) read_line(data_unit, l, 256);
}

void error_at(int line_no, const std::string& message) {
  ier = 1;
  gestion_des_erreurs(trim(current_file_name), message + " (line " + std::to_string(line_no) + ")");
}

std::string first_token(const std::string& l) {
  const std::size_t e = l.find(' ');
  return e == std::string::npos ? l : l.substr(0, e);
}

bool begins(const std::string& l, const char* name, std::size_t n) {
  return l.size() >= n && l.compare(0, n, name, n) == 0;
}

// The value of a CIF number: the part before "(" when it carries its uncertainty.
std::optional<double> cif_number(std::string t) {
  const std::size_t p = t.find('(');
  if (p != std::string::npos && t.find(')', p) != std::string::npos) t.resize(p);
  return read_real(trim(t));
}

// Steps back to the "loop_" line before the current one and leaves the text on the line after it.
bool back_to_loop(Cif_Text& t) {
  std::size_t k = t.next;
  while (k > 0) {
    --k;
    if (adjustl(t.lines[k]).rfind("loop_", 0) == 0) {
      t.next = k + 1;
      return true;
    }
  }
  return false;
}

// Fields of a loop row (blank-separated, at most 9 texts of 16 characters).
std::vector<std::string> row_fields(const std::string& l, int columns) {
  std::vector<std::string> f;
  std::size_t i = 0;
  while (static_cast<int>(f.size()) < columns) {
    while (i < l.size() && l[i] == ' ') ++i;
    if (i >= l.size()) break;
    std::size_t e = l.find(' ', i);
    if (e == std::string::npos) e = l.size();
    f.push_back(l.substr(i, std::min<std::size_t>(e - i, 16)));
    i = e;
  }
  return f;
}

// A row that is not data: another item, a new loop or data block.
bool ends_loop(const std::string& l) {
  return !l.empty() && (l[0] == '_' || l.rfind("loop_", 0) == 0 || l.rfind("data_", 0) == 0);
}

std::string hkl_label(const std::string& h, const std::string& k, const std::string& l, bool& ok) {
  char buf[64];
  if (h.find('.') != std::string::npos) {
    const auto a = read_real(h), b = read_real(k), c = read_real(l);
    ok = a && b && c;
    if (!ok) return {};
    std::snprintf(buf, sizeof buf, "(%7.2f%7.2f%7.2f", *a, *b, *c);
  } else {
    const auto a = read_int(h), b = read_int(k), c = read_int(l);
    ok = a && b && c;
    if (!ok) return {};
    std::snprintf(buf, sizeof buf, "(%4d%4d%4d)", *a, *b, *c);
  }
  return buf;
}

}  // namespace

void lecture_fichier_cif_profile_nb_pattern() {
  reopen_data_unit(trim(current_file_name));
  cif_pattern_index = 0;
  n_refinement_prf = 0;
  Cif_Text t = whole_file();
  std::string l;
  bool found = false;
  while (t.get(l)) {
    l = adjustl(l);
    const std::size_t p = l.find("_pd_block_diffractogram_id");
    if (p != std::string::npos && (p + 26 >= l.size() || l[p + 26] == ' ')) {
      found = true;
      break;
    }
  }
  if (found)
    while (t.get(l) && !trim(l).empty()) ++n_refinement_prf;
  if (n_refinement_prf > 1) {
    refinement_prf_mode = true;
    prf_index = 1;
    position_unit(t.line_no());
  } else {
    position_unit(0);
  }
  Lecture_ok = true;
}

void lecture_fichier_cif_profile() {
  Cif_Text t = whole_file();
  t.next = static_cast<std::size_t>(std::max(0, data_line));
  if (t.next > t.lines.size()) t.next = t.lines.size();
  int c_x = 0, c_d = 0, c_obs = 0, c_calc = 0;
  int r_h = 0, r_k = 0, r_l = 0, r_d = 0, r_phase = 0, r_f2m = 0, r_f2c = 0, r_phc = 0;
  bool block_id = false;
  int npts = 0;
  Lecture_ok = true;
  std::string l;
  auto value_of = [&](const std::string& line, const std::string& token, const std::string& message,
                      std::string& v) {
    v = trim(adjustl(line.substr(token.size())));
    if (!v.empty()) return true;
    if (!t.get(v)) {
      error_at(t.line_no(), message);
      return false;
    }
    v = trim(adjustl(v));
    return true;
  };
  bool done = false;
  while (!done && t.get(l)) {
    l = adjustl(l);
    if (trim(l).empty()) continue;
    const std::string token = first_token(l);
    if (token == "_pd_block_id") {
      std::string v;
      if (!value_of(l, token, "Error reading CIF file: _pd_block_id", v)) return;
      data_title = v;
      block_id = true;
    } else if (token == "_diffrn_radiation_wavelength") {
      std::string v;
      if (!value_of(l, token, "Error reading CIF file: _diffrn_radiation_walength", v)) return;
      const std::vector<std::string> items = free_items(v);
      const std::optional<double> w = items.empty() ? std::nullopt : cif_number(items[0]);
      if (!w) {
        error_at(t.line_no(), "Error reading CIF file: _diffrn_radiation_walength");
        return;
      }
      for (int k = 1; k <= 4 && k <= longueur_d_onde.extent(1); ++k) longueur_d_onde(k) = *w;
      wavelength_known = true;
    } else if (token == "_pd_proc_2theta_corrected") {
      data_2theta = true;
      data_tof = data_energy = false;
      x_label = legend_2theta;
      X_space = 1;
    } else if (token == "_pd_meas_time_of_flight" || token == "_pd_proc_d_spacing") {
      data_tof = true;
      data_2theta = data_energy = false;
      x_label = legend_tof;
      X_space = 1;
    } else if (token == "_pd_calc_intensity_total") {
      if (refinement_prf_mode) ++cif_pattern_index;
      if (!back_to_loop(t)) {
        error_at(t.line_no(), "Error reading CIF file");
        return;
      }
      c_x = c_d = c_obs = c_calc = 0;
      int col = 0;
      while (t.get(l)) {
        l = adjustl(l);
        if (l.rfind("_pd_", 0) != 0) {
          --t.next;
          break;
        }
        ++col;
        if (begins(l, "_pd_proc_2theta_corrected", 25) || begins(l, "_pd_meas_time_of_flight", 23)) c_x = col;
        else if (begins(l, "_pd_proc_d_spacing", 18)) c_d = col;
        else if (begins(l, "_pd_calc_intensity_total", 24)) c_calc = col;
        else if (begins(l, "_pd_proc_intensity_total", 24) || begins(l, "_pd_meas_intensity_total", 24)) c_obs = col;
      }
      const char* msg = "Error reading X, Yobs and Ycalc data in CIF file";
      if (!c_x || !c_obs || !c_calc) {
        error_at(t.line_no(), msg);
        return;
      }
      npts = 0;
      while (t.get(l)) {
        l = adjustl(l);
        if (l.rfind("_pd_proc_number_of_points", 0) == 0 || l.rfind("_pd_meas_number_of_points", 0) == 0) break;
        if (trim(l).empty()) {
          if (npts > 0) break;
          continue;
        }
        if (ends_loop(l)) {
          --t.next;
          break;
        }
        const std::vector<std::string> f = row_fields(l, col);
        bool dot = false;
        for (const std::string& s : f) dot = dot || s == ".";
        if (dot) continue;
        auto field = [&](int c) { return c >= 1 && c <= static_cast<int>(f.size()) ? cif_number(f[static_cast<std::size_t>(c - 1)]) : std::nullopt; };
        const auto x = field(c_x), yo = field(c_obs), yc = field(c_calc);
        const auto d = c_d ? field(c_d) : std::optional<double>(0.0);
        if (!x || !yo || !yc || !d) {
          error_at(t.line_no(), msg);
          return;
        }
        if (npts >= MaxPoints) {
          increase_maxpoints(MaxPoints);
          return;
        }
        ++npts;
        X(npts, 1) = X(npts, 2) = X(npts, 3) = *x;
        if (c_d) tmp_X(npts) = *d;
        Y(npts, 1) = *yo;
        Y(npts, 2) = *yc;
      }
      for (int k = 1; k <= 3; ++k) nombre_de_points(k) = npts;
      nombre_de_points(4) = 0;
    } else if (token == "_refln_d_spacing") {
      if (!back_to_loop(t)) {
        error_at(t.line_no(), "Error reading CIF file");
        return;
      }
      int col = 0;
      while (t.get(l)) {
        l = adjustl(l);
        if (l.empty() || l[0] != '_') {
          --t.next;
          break;
        }
        ++col;
        if (begins(l, "_refln_index_h", 14)) r_h = col;
        else if (begins(l, "_refln_index_k", 14)) r_k = col;
        else if (begins(l, "_refln_index_l", 14)) r_l = col;
        else if (begins(l, "_refln_d_spacing", 16)) r_d = col;
        else if (begins(l, "_pd_refln_phase_id", 18)) r_phase = col;
        else if (begins(l, "_refln_F_squared_meas", 21)) r_f2m = col;
        else if (begins(l, "_refln_F_squared_calc", 21)) r_f2c = col;
        else if (begins(l, "_refln_phase_calc", 17)) r_phc = col;
      }
      const char* msg = "Error reading reflections in CIF file";
      if (!r_h || !r_k || !r_l || !r_d) {
        error_at(t.line_no(), msg);
        return;
      }
      int nref = 0, rows = 0;
      while (t.get(l)) {
        l = adjustl(l);
        if (trim(l).empty() || l.rfind("_reflns_number_total", 0) == 0) break;
        if (ends_loop(l)) {
          --t.next;
          break;
        }
        const std::vector<std::string> f = row_fields(l, col);
        auto text = [&](int c) { return c >= 1 && c <= static_cast<int>(f.size()) ? f[static_cast<std::size_t>(c - 1)] : std::string(); };
        auto number = [&](int c, double dflt) { return c ? cif_number(text(c)) : std::optional<double>(dflt); };
        bool ok = false;
        const std::string label = hkl_label(text(r_h), text(r_k), text(r_l), ok);
        const auto d = number(r_d, 0.0), f2m = number(r_f2m, 0.0), f2c = number(r_f2c, 0.0), phc = number(r_phc, 0.0);
        const auto phase = r_phase ? read_int(text(r_phase)) : std::optional<int>(1);
        if (!ok || !d || !f2m || !f2c || !phc || !phase) {
          error_at(t.line_no(), msg);
          return;
        }
        if (nref >= MaxRefl || nref >= MaxPoints) {
          increase_maxpoints(nref);
          return;
        }
        Reflection_Record& h = H_ref(++nref);
        h.hkl = label;
        h.i_phase = *phase;
        h.F2_obs = *f2m;
        h.F2_calc = *f2c;
        h.F_phase = *phc;
        h.k_components = {0.0, 0.0, 0.0};  // the reflection loop has no propagation-vector columns
        rows = std::max(rows, *phase);
        if (data_2theta) {
          if (!wavelength_known) {
            readers::box("Wavelength is missing in the CIF file.", "Graviel message: CIF file:");
            Lecture_ok = false;
            return;
          }
          double tt = 0.0;  // a reflection at d = 0 is put at 0, outside any pattern
          if (std::fabs(*d) > Store_Eps) bragg_get_2theta(longueur_d_onde(1) / (2.0 * *d), tt);
          X(nref, 4) = tt;
        } else if (data_tof) {
          X(nref, 4) = *d;
        }
      }
      nombre_de_points(4) = nref;
      n_phases = NPHASE = rows;
      if (data_tof) {
        reference_npts = nref;
        nombre_de_points(4) = 0;
      }
      done = true;
    }
  }
  position_unit(t.line_no());
  if (!block_id) {
    readers::box("'_pd_block_id' not detected: No profile data included in the CIF file !!", "Graviel message: CIF file");
    Lecture_ok = false;
    return;
  }
  if (nombre_de_points(1) < 1 || npts < 1) {
    error_at(t.line_no(), "Error reading X, Yobs and Ycalc data in CIF file");
    return;
  }
  x_plot_min = X(1, 1);
  x_plot_max = X(nombre_de_points(1), 1);
  position_y3y4();
  data_line = static_cast<int>(t.next);  // the next profile is read from here
}

void passage_tof_d_cif() {
  const int n = nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    tmp_Y(i) = X(i, 1);
    X(i, 1) = X(i, 2) = X(i, 3) = tmp_X(i);
    tmp_X(i) = tmp_Y(i);
  }
  nombre_de_points(4) = reference_npts;
  nb_pattern_to_plot = Npat = 4;
  data_file(4).title = "Bragg_position";
}

void passage_d_tof_cif() {
  const int n = nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    tmp_Y(i) = X(i, 1);
    X(i, 1) = X(i, 2) = X(i, 3) = tmp_X(i);
    tmp_X(i) = tmp_Y(i);
  }
  nombre_de_points(4) = 0;
  nb_pattern_to_plot = Npat = 3;
}

}  // namespace graviel
