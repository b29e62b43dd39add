// Powder profiles of CIF files (raw_readers.h). The file is taken whole into memory and read as
// CIF tokens (comments, quoted strings, text fields, values on the lines after their names, loop
// rows over several lines); the data unit is left after the last line read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "formats/cif_tokenizer.h"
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

namespace cd = KSX_Structure_Input::cif_detail;

// The value of a CIF number: the part before "(" when it carries its uncertainty.
std::optional<double> cif_number(std::string t) {
  const std::size_t p = t.find('(');
  if (p != std::string::npos && t.find(')', p) != std::string::npos) t.resize(p);
  return read_real(trim(t));
}

// A loop of the token list: names [first_tag, first_value), values [first_value, end).
struct Loop {
  std::size_t first_tag = 0, first_value = 0, end = 0;
  std::size_t n_tags() const { return first_value - first_tag; }
  // 1-based column of a name (case-blind), 0 when absent.
  int column(const std::vector<cd::Cif_Token>& k, std::string_view name) const {
    for (std::size_t i = first_tag; i < first_value; ++i)
      if (cd::equal_nocase(k[i].text, name)) return static_cast<int>(i - first_tag) + 1;
    return 0;
  }
};

Loop loop_at(const std::vector<cd::Cif_Token>& k, std::size_t i) {
  Loop l;
  l.first_tag = i + 1;
  std::size_t j = l.first_tag;
  while (j < k.size() && k[j].kind == cd::Cif_Kind::Tag) ++j;
  l.first_value = j;
  while (j < k.size() && k[j].kind == cd::Cif_Kind::Value) ++j;
  l.end = j;
  return l;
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
  const Cif_Text t = whole_file();
  cd::Cif_Tokens tok;
  cd::tokenize(t.lines, 1, static_cast<int>(t.lines.size()), tok);
  const auto& k = tok.tokens;
  // The list of diffractograms: a loop column, or the item's value and the values after it.
  int last = 0;
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (k[i].kind == cd::Cif_Kind::Loop) {
      const Loop l = loop_at(k, i);
      const int c = l.column(k, "_pd_block_diffractogram_id");
      if (c == 0) continue;
      const std::size_t n = l.n_tags();
      for (std::size_t r = 0; r < (l.end - l.first_value) / n; ++r) {
        ++n_refinement_prf;
        last = k[l.first_value + r * n + static_cast<std::size_t>(c - 1)].line;
      }
      break;
    }
    if (k[i].kind == cd::Cif_Kind::Tag && cd::equal_nocase(k[i].text, "_pd_block_diffractogram_id")) {
      for (std::size_t v = i + 1; v < k.size() && k[v].kind == cd::Cif_Kind::Value; ++v) {
        ++n_refinement_prf;
        last = k[v].line;
      }
      break;
    }
  }
  if (n_refinement_prf > 1) {
    refinement_prf_mode = true;
    prf_index = 1;
    position_unit(last);
  } else {
    position_unit(0);
  }
  Lecture_ok = true;
}

void lecture_fichier_cif_profile() {
  const Cif_Text t = whole_file();
  const int n_lines = static_cast<int>(t.lines.size());
  const int from = std::clamp(data_line, 0, n_lines);  // lines already read
  cd::Cif_Tokens tok;
  cd::tokenize(t.lines, from + 1, n_lines, tok);
  const auto& k = tok.tokens;
  bool block_id = false;
  int npts = 0;
  int last = from;  // the line read last
  Lecture_ok = true;
  auto text_of = [&](std::size_t i) { return std::string(k[i].text); };
  auto is_value = [&](std::size_t i) { return i < k.size() && k[i].kind == cd::Cif_Kind::Value; };
  // The kind of abscissa that a name announces.
  auto abscissa = [&](std::string_view name) {
    if (cd::equal_nocase(name, "_pd_proc_2theta_corrected")) {
      data_2theta = true;
      data_tof = data_energy = false;
      x_label = legend_2theta;
      X_space = 1;
    } else if (cd::equal_nocase(name, "_pd_meas_time_of_flight") || cd::equal_nocase(name, "_pd_proc_d_spacing")) {
      data_tof = true;
      data_2theta = data_energy = false;
      x_label = legend_tof;
      X_space = 1;
    }
  };
  bool done = false;
  std::size_t i = 0;
  while (!done && i < k.size()) {
    if (k[i].kind == cd::Cif_Kind::Tag) {
      const std::string_view name = k[i].text;
      const bool has_value = is_value(i + 1);
      last = k[has_value ? i + 1 : i].line;
      if (cd::equal_nocase(name, "_pd_block_id")) {
        if (!has_value) {
          error_at(last, "Error reading CIF file: _pd_block_id");
          return;
        }
        data_title = trim(text_of(i + 1));
        block_id = true;
      } else if (cd::equal_nocase(name, "_diffrn_radiation_wavelength")) {
        const std::optional<double> w = has_value && !cd::is_null(k[i + 1]) ? cif_number(text_of(i + 1)) : std::nullopt;
        if (!w) {
          error_at(last, "Error reading CIF file: _diffrn_radiation_walength");
          return;
        }
        for (int j = 1; j <= 4 && j <= longueur_d_onde.extent(1); ++j) longueur_d_onde(j) = *w;
        wavelength_known = true;
      } else if (cd::equal_nocase(name, "_pd_calc_intensity_total") || cd::equal_nocase(name, "_refln_d_spacing")) {
        error_at(last, "Error reading CIF file");  // a column name outside its loop
        return;
      } else {
        abscissa(name);
      }
      i += has_value ? 2 : 1;
      continue;
    }
    if (k[i].kind != cd::Cif_Kind::Loop) {
      ++i;
      continue;
    }
    const Loop l = loop_at(k, i);
    const std::size_t n = l.n_tags();
    last = k[l.end > l.first_tag ? l.end - 1 : i].line;
    i = l.end;
    if (n == 0) continue;
    for (std::size_t j = l.first_tag; j < l.first_value; ++j) abscissa(k[j].text);
    const std::size_t rows = (l.end - l.first_value) / n;
    const bool short_row = (l.end - l.first_value) % n != 0;
    auto field = [&](std::size_t r, int c) { return l.first_value + r * n + static_cast<std::size_t>(c - 1); };
    if (l.column(k, "_pd_calc_intensity_total") != 0) {
      if (refinement_prf_mode) ++cif_pattern_index;
      int c_x = l.column(k, "_pd_proc_2theta_corrected");
      if (c_x == 0) c_x = l.column(k, "_pd_meas_time_of_flight");
      const int c_d = l.column(k, "_pd_proc_d_spacing");
      const int c_calc = l.column(k, "_pd_calc_intensity_total");
      int c_obs = l.column(k, "_pd_proc_intensity_total");
      if (c_obs == 0) c_obs = l.column(k, "_pd_meas_intensity_total");
      const char* msg = "Error reading X, Yobs and Ycalc data in CIF file";
      if (!c_x || !c_obs || !c_calc || short_row) {
        error_at(short_row ? last : k[l.first_tag].line, msg);
        return;
      }
      npts = 0;
      for (std::size_t r = 0; r < rows; ++r) {
        bool dot = false;  // a row with an inapplicable value is not a point
        for (std::size_t c = 0; c < n; ++c) dot = dot || (!k[field(r, 1) + c].quoted && k[field(r, 1) + c].text == ".");
        if (dot) continue;
        const auto x = cif_number(text_of(field(r, c_x))), yo = cif_number(text_of(field(r, c_obs))),
                   yc = cif_number(text_of(field(r, c_calc)));
        const auto d = c_d ? cif_number(text_of(field(r, c_d))) : std::optional<double>(0.0);
        if (!x || !yo || !yc || !d) {
          error_at(k[field(r, 1)].line, msg);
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
      for (int j = 1; j <= 3; ++j) nombre_de_points(j) = npts;
      nombre_de_points(4) = 0;
    } else if (l.column(k, "_refln_d_spacing") != 0) {
      const int r_h = l.column(k, "_refln_index_h"), r_k = l.column(k, "_refln_index_k"),
                r_l = l.column(k, "_refln_index_l"), r_d = l.column(k, "_refln_d_spacing"),
                r_phase = l.column(k, "_pd_refln_phase_id"), r_f2m = l.column(k, "_refln_F_squared_meas"),
                r_f2c = l.column(k, "_refln_F_squared_calc"), r_phc = l.column(k, "_refln_phase_calc");
      const char* msg = "Error reading reflections in CIF file";
      if (!r_h || !r_k || !r_l || !r_d || short_row) {
        error_at(short_row ? last : k[l.first_tag].line, msg);
        return;
      }
      int nref = 0, n_rows = 0;
      for (std::size_t r = 0; r < rows; ++r) {
        auto text = [&](int c) { return text_of(field(r, c)); };
        auto number = [&](int c, double dflt) { return c ? cif_number(text(c)) : std::optional<double>(dflt); };
        bool ok = false;
        const std::string label = hkl_label(text(r_h), text(r_k), text(r_l), ok);
        const auto d = number(r_d, 0.0), f2m = number(r_f2m, 0.0), f2c = number(r_f2c, 0.0), phc = number(r_phc, 0.0);
        const auto phase = r_phase ? read_int(text(r_phase)) : std::optional<int>(1);
        if (!ok || !d || !f2m || !f2c || !phc || !phase) {
          error_at(k[field(r, 1)].line, msg);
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
        n_rows = std::max(n_rows, *phase);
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
      n_phases = NPHASE = n_rows;
      if (data_tof) {
        reference_npts = nref;
        nombre_de_points(4) = 0;
      }
      done = true;
    }
  }
  if (!done) last = n_lines;
  position_unit(last);
  if (!block_id) {
    readers::box("'_pd_block_id' not detected: No profile data included in the CIF file !!", "Graviel message: CIF file");
    Lecture_ok = false;
    return;
  }
  if (nombre_de_points(1) < 1 || npts < 1) {
    error_at(last, "Error reading X, Yobs and Ycalc data in CIF file");
    return;
  }
  x_plot_min = X(1, 1);
  x_plot_max = X(nombre_de_points(1), 1);
  position_y3y4();
  data_line = last;  // the next profile is read from here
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
