// Powder profiles of CIF files (raw_readers.h): the adapter of graviel over the shared CIF profile
// parser. The file is taken whole into memory; the parser's values go into the store with this
// program's messages and boxes, and the data unit is left after the last line read.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/ksx_cif_profile.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

constexpr double Store_Eps = 1.0E-6;

// The lines of the file, cut to the line buffer, tabs as blanks.
std::vector<std::string> whole_file(graviel::Graviel_Job& G) {
  std::vector<std::string> lines;
  std::ifstream in(trim(G.Plot_State.current_file_name), std::ios::binary);
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 256) l.resize(256);
    for (char& c : l)
      if (c == '\t') c = ' ';
    lines.push_back(l);
  }
  return lines;
}

// Leaves the data unit after line n of the file.
void position_unit(Graviel_Job& G, int n) {
  reopen_data_unit(G, trim(G.Plot_State.current_file_name));
  std::string l;
  for (int k = 0; k < n; ++k) read_line(G, G.Data_Import.data_unit, l, 256);
}

void error_at(Graviel_Job& G, int line_no, const std::string& message) {
  G.Plot_State.ier = 1;
  gestion_des_erreurs(G, trim(G.Plot_State.current_file_name), message + "\n(line " + std::to_string(line_no) + ")");
}

namespace cp = KSX_Cif_Profile;

// The label of a reflection: integer indices in 4 columns each between parentheses, or real ones
// in 7 columns with 2 decimals after an opening parenthesis.
std::string hkl_label(const cp::Cif_Reflection& r) {
  if (r.real_indices) return "(" + fixfmt::F(r.h, 7, 2) + fixfmt::F(r.k, 7, 2) + fixfmt::F(r.l, 7, 2);
  return "(" + fixfmt::I(static_cast<long long>(r.h), 4) + fixfmt::I(static_cast<long long>(r.k), 4) +
         fixfmt::I(static_cast<long long>(r.l), 4) + ")";
}

// The kind of abscissa the file names.
void set_abscissa(Graviel_Job& G, KSX_Pattern_Layouts::X_Kind kind) {
  if (kind == KSX_Pattern_Layouts::X_Kind::Two_Theta) {
    G.Plot_State.data_2theta = true;
    G.Plot_State.data_tof = G.Plot_State.data_energy = false;
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_2theta;
  } else {
    G.Plot_State.data_tof = true;
    G.Plot_State.data_2theta = G.Plot_State.data_energy = false;
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_tof;
  }
  G.Plot_State.X_space = 1;
}

const char* message_of(cp::Cif_Part part) {
  switch (part) {
    case cp::Cif_Part::Block_Id: return "Error reading CIF file: _pd_block_id";
    case cp::Cif_Part::Wavelength: return "Error reading CIF file: _diffrn_radiation_walength";
    case cp::Cif_Part::Profile: return "Error reading X, Yobs and Ycalc data in CIF file";
    case cp::Cif_Part::Reflections: return "Error reading reflections in CIF file";
    default: return "Error reading CIF file";
  }
}

// Only a 2theta or time-of-flight profile is shown: the first profile loop whose abscissa is
// d-spacing or energy alone ends the read there, as a profile loop without its abscissa column
// (the read has what stood before the loop; a loop with a short row keeps that fault).
void refuse_unshown_abscissa(cp::Cif_Profile_Read& r) {
  const auto unshown = std::find_if(r.profiles.begin(), r.profiles.end(), [](const cp::Cif_Profile_Loop& p) {
    return p.points.x_kind == KSX_Pattern_Layouts::X_Kind::Other ||
           p.points.x_kind == KSX_Pattern_Layouts::X_Kind::Energy;
  });
  if (unshown == r.profiles.end()) return;
  // A short row is the one fault of a profile loop found before its columns (and ends the read).
  const bool short_row = unshown + 1 == r.profiles.end() && r.failed == cp::Cif_Part::Profile &&
                         r.failure.code == KSX_Pattern_Layouts::Failure_Code::Bad_Layout;
  r.profiles.erase(unshown + 1, r.profiles.end());
  cp::Cif_Profile_Loop& p = r.profiles.back();
  p.points.x_kind = KSX_Pattern_Layouts::X_Kind::Time_Of_Flight;
  if (short_row) return;
  p.points = KSX_Pattern_Layouts::Layout_Result{};
  p.points.x_kind = KSX_Pattern_Layouts::X_Kind::Time_Of_Flight;
  p.calc.clear();
  p.d.clear();
  p.lines.clear();
  r.title = p.title_before;
  r.wavelength = p.wavelength_before;
  r.x_kind = p.x_kind_before;
  r.reflection_loop = false;
  r.reflections.clear();
  r.last_line = p.line;
  r.failed = cp::Cif_Part::Profile;
  r.failure = KSX_Pattern_Layouts::Layout_Failure{};
  KSX_Pattern_Layouts::fail(r.failure, KSX_Pattern_Layouts::Failure_Code::Missing_Key, p.line,
                            "_pd_proc_2theta_corrected");
}

}  // namespace

void lecture_fichier_cif_profile_nb_pattern(Graviel_Job& G) {
  reopen_data_unit(G, trim(G.Plot_State.current_file_name));
  G.Raw_Readers.cif_pattern_index = 0;
  G.Raw_Readers.n_refinement_prf = 0;
  // The list of diffractograms by its lines: the first line (left-adjusted) that holds the name
  // followed by a blank (the blanks of the line's end included), then one diffractogram a line
  // up to a blank line or the end of the file.
  const std::vector<std::string> lines = whole_file(G);
  const std::string name = "_pd_block_diffractogram_id";
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string l = trim(adjustl(lines[i]));
    bool found = false;
    for (std::size_t at = l.find(name); at != std::string::npos && !found; at = l.find(name, at + 1))
      found = at + name.size() == l.size() || l[at + name.size()] == ' ';
    if (found) break;
  }
  int stopped = static_cast<int>(lines.size());  // lines read when the count stops
  for (++i; i < lines.size(); ++i) {
    if (trim(lines[i]).empty()) {
      stopped = static_cast<int>(i) + 1;
      break;
    }
    ++G.Raw_Readers.n_refinement_prf;
  }
  if (G.Raw_Readers.n_refinement_prf > 1) {
    G.Data_Import.refinement_prf_mode = true;
    G.Data_Import.prf_index = 1;
    position_unit(G, stopped);
  } else {
    position_unit(G, 0);
  }
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_cif_profile(Graviel_Job& G) {
  const std::vector<std::string> lines = whole_file(G);
  const int from = std::clamp(G.Data_Import.data_line, 0, static_cast<int>(lines.size()));  // lines already read
  cp::Cif_Profile_Read r;
  cp::read_cif_profile(lines, from + 1, r);
  refuse_unshown_abscissa(r);
  G.Plot_State.Lecture_ok = true;
  if (r.title) G.Text_Fonts.legend_main.text = *r.title;
  if (r.wavelength) {
    for (int j = 1; j <= 4 && j <= G.Graviel_Params.longueur_d_onde.extent(1); ++j) G.Graviel_Params.longueur_d_onde(j) = *r.wavelength;
    G.Data_Import.wavelength_known = true;
  }
  if (r.x_kind) set_abscissa(G, *r.x_kind);
  if (G.Data_Import.refinement_prf_mode) G.Raw_Readers.cif_pattern_index += static_cast<int>(r.profiles.size());
  for (const cp::Cif_Profile_Loop& p : r.profiles)
    if (!below_capacity(G, static_cast<long long>(p.points.points()))) return;
  if (!r.ok() && r.failed != cp::Cif_Part::Reflections) {
    error_at(G, r.failure.line, message_of(r.failed));
    return;
  }
  // The last profile loop read gives the pattern.
  const int npts = r.profiles.empty() ? 0 : static_cast<int>(r.profiles.back().points.points());
  if (!r.profiles.empty()) {
    const cp::Cif_Profile_Loop& p = r.profiles.back();
    for (int i = 1; i <= npts; ++i) {
      const std::size_t s = static_cast<std::size_t>(i - 1);
      G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = p.points.x[s];
      if (p.has_d) G.Graviel_Params.tmp_X(i) = p.d[s];
      G.Graviel_Params.Y(i, 1) = p.points.y[s];
      G.Graviel_Params.Y(i, 2) = p.calc[s];
    }
    for (int j = 1; j <= 3; ++j) G.Graviel_Params.nombre_de_points(j) = npts;
    G.Graviel_Params.nombre_de_points(4) = 0;
  }
  if (r.reflection_loop) {
    int nref = 0, n_rows = 0;
    for (const cp::Cif_Reflection& f : r.reflections) {
      // More reflections than the store holds are reported: stored on, they would be written
      // past the reflection records and slot 4 (a crash).
      if (nref >= G.Graviel_Params.MaxRefl || nref >= G.Graviel_Params.MaxPoints) {
        increase_maxpoints(G, nref);
        return;
      }
      Reflection_Record& h = G.Graviel_Params.H_ref(++nref);
      h.hkl = hkl_label(f);
      h.i_phase = f.phase;
      h.F2_obs = f.f2_meas;
      h.F2_calc = f.f2_calc;
      h.F_phase = f.phase_calc;
      // The reflection loop has no propagation-vector columns: the components an earlier file
      // left in the record would be listed with this reflection (a plainly wrong result).
      h.k_components = {0.0, 0.0, 0.0};
      n_rows = std::max(n_rows, f.phase);
      if (G.Plot_State.data_2theta) {
        if (!G.Data_Import.wavelength_known) {
          readers::box(G, "Wavelength is missing in the CIF file.", "Graviel message: CIF file:");
          G.Plot_State.Lecture_ok = false;
          return;
        }
        double tt = 0.0;  // a reflection at d = 0 is put at 0, outside any pattern
        if (std::fabs(f.d) > Store_Eps) bragg_get_2theta(G.Graviel_Params.longueur_d_onde(1) / (2.0 * f.d), tt);
        G.Graviel_Params.X(nref, 4) = tt;
      } else if (G.Plot_State.data_tof) {
        G.Graviel_Params.X(nref, 4) = f.d;
      }
    }
    if (!r.ok()) {
      error_at(G, r.failure.line, message_of(r.failed));
      return;
    }
    G.Graviel_Params.nombre_de_points(4) = nref;
    G.Data_Import.n_phases = n_rows;
    if (G.Plot_State.data_tof) {
      G.Data_Import.reference_npts = nref;
      G.Graviel_Params.nombre_de_points(4) = 0;
    }
  }
  const int last = r.last_line;
  position_unit(G, last);
  if (!r.title) {
    readers::box(G, "'_pd_block_id' not detected: No profile data included in the CIF file !!", "Graviel message: CIF file");
    G.Plot_State.Lecture_ok = false;
    // The plot limits and the difference curve are still placed; without a point of this file
    // there is no last x (X(0, 1) lies before the store, a read out of range).
    if (npts >= 1) {
      G.Data_Import.x_plot_min = G.Graviel_Params.X(1, 1);
      G.Data_Import.x_plot_max = G.Graviel_Params.X(npts, 1);
      position_y3y4(G);
    }
    return;
  }
  // A file without any profile point fails the load: read to its end it would end as a success
  // with no curve of its own, over what the store held (a failure reported as success).
  if (G.Graviel_Params.nombre_de_points(1) < 1 || npts < 1) {
    error_at(G, last, "Error reading X, Yobs and Ycalc data in CIF file");
    return;
  }
  G.Data_Import.x_plot_min = G.Graviel_Params.X(1, 1);
  G.Data_Import.x_plot_max = G.Graviel_Params.X(G.Graviel_Params.nombre_de_points(1), 1);
  position_y3y4(G);
  G.Data_Import.data_line = last;  // the next profile is read from here
  G.Raw_Readers.cif_next_line = last;
}

void passage_tof_d_cif(Graviel_Job& G) {
  const int n = G.Graviel_Params.nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.tmp_Y(i) = G.Graviel_Params.X(i, 1);
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = G.Graviel_Params.tmp_X(i);
    G.Graviel_Params.tmp_X(i) = G.Graviel_Params.tmp_Y(i);
  }
  G.Graviel_Params.nombre_de_points(4) = G.Data_Import.reference_npts;
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat = 4;
  G.Graviel_Params.data_file(4).title = "Bragg_position";
}

void passage_d_tof_cif(Graviel_Job& G) {
  const int n = G.Graviel_Params.nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.tmp_Y(i) = G.Graviel_Params.X(i, 1);
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = G.Graviel_Params.tmp_X(i);
    G.Graviel_Params.tmp_X(i) = G.Graviel_Params.tmp_Y(i);
  }
  G.Graviel_Params.nombre_de_points(4) = 0;
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat = 3;
}

}  // namespace graviel
