// Result files: the dispatch on the result format (observed, calculated, difference and Bragg
// positions in slots 1 to 4) and the profile-file readers of the refinement program.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/import/reading_box.h"
#include "patterns/ksx_layout_prf.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

void log_warning(Graviel_Job& G, const std::string& text) {
  if (!G.Plot_State.log_file) return;
  write_log_file(G, text);
  write_log_file(G, " ");
}

// Makes room for n points per pattern (X and Y) and r reflections; false after the message.
bool make_room(Graviel_Job& G, int npts, int nrefl) {
  if (!enlarge_point_arrays(G, npts)) {
    readers::box(G, " ! Error allocating X and Y arrays ! ", "Graviel message: ");
    log_warning(G, " => ! Error allocating X and Y arrays !");
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  if (nrefl > G.Graviel_Params.MaxRefl) {
    try {
      G.Graviel_Params.MaxRefl = nrefl;
      G.Graviel_Params.H_ref = ksx::Array<Reflection_Record, 1>(G.Graviel_Params.MaxRefl);
    } catch (const std::bad_alloc&) {
      readers::box(G, " ! Error allocating arrays ! ", "Graviel message: ");
      log_warning(G, " => ! Error allocating arrays !");
      G.Plot_State.Lecture_ok = false;
      return false;
    }
  }
  return true;
}

// A header that declares more points than the file can hold (each point takes at least
// min_bytes characters) is a truncated or broken file: reported before any room is made.
bool room_in_file(Graviel_Job& G, const std::string& name, long long npts, int min_bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  if (ec || npts * min_bytes <= static_cast<long long>(size)) return true;
  G.Plot_State.ier = 1;
  gestion_des_erreurs(G, name, at_line(G, "The file is too short for its " + std::to_string(npts) + " points"));
  return false;
}

// The abscissa of the file brought to the plotted scale with the instrument constants: the
// time-of-flight root u of u + (GLB9 / GLB8^2) u^2 = x - GLB1, the energy less its zero, or
// 2theta less its shift. The root is solved whenever the quadratic term is not zero: a linear
// calibration taken for |GLB9 / GLB8^2| up to 1.0E-4 would drop Dtt2 for every real calibration
// (the term's relative size is that ratio times u), and the points and ticks would be drawn off
// the scale the file's constants define (a plainly wrong result).
double corrected_x(Graviel_Job& G, double x) {
  if (G.Plot_State.data_tof) {
    if (x < 0.1) return 0.0;
    const double t = x - G.Data_Import.GLB1;
    const double a = std::fabs(G.Data_Import.GLB8) > 0.0 ? G.Data_Import.GLB9 / (G.Data_Import.GLB8 * G.Data_Import.GLB8) : 0.0;
    if (std::fabs(a) < 1.0E-12) return t;
    const double disc = 1.0 + 4.0 * a * t;
    return disc < 0.0 ? t : (-1.0 + std::sqrt(disc)) / (2.0 * a);
  }
  if (G.Plot_State.data_energy) return x - G.Data_Import.GLB1;
  double shift = 0.0;
  decalage_angulaire(G, x, shift);
  return x - shift;
}

// The title line of a profile file is read as its first 128 characters.
constexpr std::size_t Title_Length = 128;

std::string cut_title(Graviel_Job& G, std::string line) {
  if (line.size() > Title_Length) line.resize(Title_Length);
  if (G.Data_Import.exclude_cell_from_title) {
    const std::size_t c = line.find("CELL");
    if (c != std::string::npos) line.resize(c);
  }
  return line;
}

bool excluded(Graviel_Job& G, double x) {
  for (int r = 1; r <= G.Plot_Driver.nombre_de_regions_exclues && r <= G.Graviel_Params.ALOW.extent(1); ++r)
    if (x >= G.Graviel_Params.ALOW(r) && x <= G.Graviel_Params.AHIGH(r)) return true;
  return false;
}

// Keeps what a profile file gives of its x axis: the wavelength lambda1 of angle data, else the
// time-of-flight constants GLB8 and GLB9.
void keep_x_constants(Graviel_Job& G, double lambda1) {
  if (G.Plot_State.data_2theta) {
    for (int k = 1; k <= 4 && k <= G.Graviel_Params.longueur_d_onde.extent(1); ++k) G.Graviel_Params.longueur_d_onde(k) = lambda1;
    G.Data_Import.wavelength_known = true;
  } else {
    for (int k = 1; k <= 4 && k <= G.Graviel_Params.p1.extent(1); ++k) {
      G.Graviel_Params.p1(k) = G.Data_Import.GLB8;
      G.Graviel_Params.p2(k) = G.Data_Import.GLB9;
    }
    G.Data_Import.tof_constants_known = true;
  }
}

}  // namespace

// Places the difference curve below the patterns and the tick rows under it, from the
// observed and calculated points inside the X window and outside the excluded regions.
void place_difference_and_ticks(Graviel_Job& G) {
  const int n = G.Graviel_Params.nombre_de_points(1);
  double lo = 1.0E9, hi = -1.0E9;
  for (int i = 1; i <= n; ++i) {
    const double x = G.Graviel_Params.X(i, 1);
    if (!(x > G.Data_Import.x_plot_min && x < G.Data_Import.x_plot_max)) continue;
    if (G.Plot_Driver.nombre_de_regions_exclues != 0 && excluded(G, x)) continue;
    for (int s = 1; s <= 2; ++s) {
      lo = std::min(lo, G.Graviel_Params.Y(i, s));
      hi = std::max(hi, G.Graviel_Params.Y(i, s));
    }
  }
  // Nothing inside the window (a window kept from another file): the whole pattern, since the
  // starting values of 1.0E9 and -1.0E9 would place the curve and the ticks some 1.0E9 away
  // (garbage heights).
  if (lo > hi) {
    for (int i = 1; i <= n; ++i)
      for (int s = 1; s <= 2; ++s) {
        lo = std::min(lo, G.Graviel_Params.Y(i, s));
        hi = std::max(hi, G.Graviel_Params.Y(i, s));
      }
  }
  const double range = hi - lo;
  G.Data_Import.difference_offset = lo - (G.Plot_State.tics_interval * G.Data_Import.n_phases + 1.0) * range * 0.2;
  for (int i = 1; i <= n; ++i) G.Graviel_Params.Y(i, 3) = G.Graviel_Params.Y(i, 1) - G.Graviel_Params.Y(i, 2) + G.Data_Import.difference_offset;
  // Slot 4 of a GRA file or of an XND file without reflections holds the fourth column: tick
  // heights laid over it would replace that curve's values (a plainly wrong plot).
  if ((G.Data_Import.xnd_loaded && G.Data_Import.xnd_reflections) || (!G.Data_Import.single_crystal_prf && !G.Data_Import.gra_loaded && !G.Data_Import.xnd_loaded)) {
    for (int j = 1; j <= G.Graviel_Params.nombre_de_points(4); ++j) {
      const int row = G.Graviel_Params.H_ref(j).i_phase;
      G.Graviel_Params.Y(j, 4) = row == 1 ? lo - range / G.Plot_State.tics_shift : lo - G.Plot_State.tics_interval * row * range / G.Plot_State.tics_shift;
    }
  }
}

void info_erroneous_format(Graviel_Job& G) {
  readers::box(G, "! Erroneous format!", "Graviel message: " + trim(G.Plot_State.current_file_name));
  G.Plot_State.Lecture_ok = false;
}

void dir_prf_files(Graviel_Job& G) {
  namespace fs = std::filesystem;
  std::string bare, folder;
  get_name_directory(G.Plot_State.current_file_name, bare, folder);
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  std::vector<std::string> list;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string f = e.path().filename().string();
    if (f.size() > 4 && l_case(f.substr(f.size() - 4)) == ".prf") list.push_back(f);
  }
  std::sort(list.begin(), list.end());
  G.Data_Import.prf_file_list = list;
  G.Data_Import.n_prf_in_folder = static_cast<int>(list.size());
  if (G.Data_Import.n_prf_in_folder < 2) return;
  G.Data_Import.prf_index = 0;
  for (int k = 0; k < G.Data_Import.n_prf_in_folder; ++k)
    if (trim(list[static_cast<std::size_t>(k)]) == trim(bare)) {
      G.Data_Import.prf_index = k + 1;
      break;
    }
  G.Data_Import.prf_browse = true;
  G.Plot_State.PRF_buttons = false;
  modif_toolbar(G, "prf");
}

namespace {

namespace pl = KSX_Pattern_Layouts;

// A refusal of the file at the line where the parser stopped.
void refuse(Graviel_Job& G, const std::string& name, int line, const std::string& text) {
  G.Plot_State.ier = 1;
  G.Data_Import.data_line = line;
  gestion_des_erreurs(G, name, at_line(G, text));
}

void set_x_kind(graviel::Graviel_Job& G, pl::X_Kind kind) {
  if (kind == pl::X_Kind::Other) return;  // an x code this program does not know: kept as it was
  G.Plot_State.data_2theta = kind == pl::X_Kind::Two_Theta;
  G.Plot_State.data_tof = kind == pl::X_Kind::Time_Of_Flight;
  G.Plot_State.data_energy = kind == pl::X_Kind::Energy;
}

int total_reflections(const pl::Profile_Result& r) {
  long long n = 0;
  for (int c : r.reflections_per_phase) n += c;
  return static_cast<int>(std::min<long long>(n, 2000000000LL));
}

// The file ends inside its points or reflections (or is whole).
bool ends_in_lists(const pl::Profile_Result& r) {
  const std::string& k = r.failure.key;
  return !r.failure || (r.failure.code == pl::Failure_Code::End_Of_File &&
                        (k == "points" || k == "reflections" || k == "observed" || k == "calculated" || k == "codes" ||
                         k == "positions"));
}

void keep_vectors(graviel::Graviel_Job& G, const pl::Profile_Result& r) {
  std::size_t n = 0;
  for (int p = 1; p <= r.nphases; ++p)
    for (int k = 1; k <= r.vectors_per_phase[static_cast<std::size_t>(p - 1)] && n < r.vector_lines.size(); ++k, ++n)
      if (p <= G.Graviel_Params.vecteur_k.extent(1) && k <= G.Graviel_Params.vecteur_k.extent(2))
        G.Graviel_Params.vecteur_k(p, k) = "[" + fixfmt::pad(r.vector_lines[n], 30) + "]";  // the line's first 30 columns
}

// The first npts points (all of them when npts is negative).
void keep_points(Graviel_Job& G, const pl::Profile_Result& r, bool correct, int npts = -1) {
  if (npts < 0 || npts > static_cast<int>(r.x.size())) npts = static_cast<int>(r.x.size());
  for (int i = 1; i <= npts; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    const double x = correct ? corrected_x(G, r.x[u]) : r.x[u];
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = x;
    G.Graviel_Params.Y(i, 1) = r.yobs[u];
    G.Graviel_Params.Y(i, 2) = r.ycalc[u];
  }
  G.Graviel_Params.nombre_de_points(1) = G.Graviel_Params.nombre_de_points(2) = G.Graviel_Params.nombre_de_points(3) = npts;
  G.Graviel_Params.nombre_de_points(4) = static_cast<int>(r.reflections.size());
}

// The column layouts (+3 and -3): reflections in rows from their tick heights.
void columns_into_store(Graviel_Job& G, const std::string& name, const pl::Profile_Result& r) {
  const bool seven = r.columns == 7;
  const std::string header_text = seven ? "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9"
                                        : "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code";
  const std::string count_err = "Error reading num. of reflections & Propagation vectors";
  const pl::Layout_Failure& f = r.failure;
  if (f.key == "line 2") {
    if (f.code == pl::Failure_Code::Bad_Layout) {
      G.Plot_State.Lecture_ok = false;  // neither 7 nor 8 items: the entry's message only
      return;
    }
    return refuse(G, name, f.line, header_text);
  }
  if (f.key == "npts" || f.key == "phases") return refuse(G, name, f.line, header_text);
  G.Data_Import.GLB1 = r.zero, G.Data_Import.GLB8 = r.c1, G.Data_Import.GLB9 = r.c2;
  // A seven-item header also clears the other two kinds: a kind left set by the file read before
  // (previous and next step through the files without a reset) would correct this file's
  // abscissae as that kind's (a plainly wrong result).
  set_x_kind(G, r.x_kind);
  // A file that ends inside its lists and is far too short for what its header announces is
  // refused at the header (before any room is made); other faults at their own line.
  G.Data_Import.data_line = 2;
  if (ends_in_lists(r) && !room_in_file(G, name, r.npts_declared, 40)) return;
  // The header's phases and instrument values are taken before the counts are read.
  G.Data_Import.n_phases = r.nphases;
  keep_x_constants(G, r.lambda1);
  if (f.key == "counts") return refuse(G, name, f.line, count_err);
  if (r.excluded_declared > G.Graviel_Params.ALOW.extent(1)) return refuse(G, name, 3, count_err);
  const int nreft = total_reflections(r);
  // Slot 4 holds one point per reflection: X and Y must have room for them too.
  if (ends_in_lists(r) && !room_in_file(G, name, static_cast<long long>(r.npts_declared) + nreft / 2, 40)) return;
  if (!f && !make_room(G, std::max(r.npts_declared, nreft), nreft)) return;
  if (f.key == "vectors") return refuse(G, name, f.line, "Error reading propagation vectors");
  if (f.key == "excluded") return refuse(G, name, f.line, "Error reading excluded regions");
  if (f.key == "heading") return refuse(G, name, f.line, "Error reading comment line !");
  // A point or reflection line that cannot be read, or is missing, fails the load: left as the
  // store held them, the points of the file read before would be drawn as this file's and the
  // load would end as a success.
  if (f) {
    if (f.code == pl::Failure_Code::End_Of_File) return refuse(G, name, f.line, "Unexpected end of file");
    return refuse(G, name, f.line, f.key == "points" ? "Error reading a profile point" : "Error reading a reflection");
  }
  keep_vectors(G, r);
  G.Plot_Driver.nombre_de_regions_exclues = static_cast<int>(r.excluded.size());
  for (int e = 1; e <= G.Plot_Driver.nombre_de_regions_exclues; ++e) {
    G.Graviel_Params.ALOW(e) = corrected_x(G, r.excluded[static_cast<std::size_t>(e - 1)][0]);
    G.Graviel_Params.AHIGH(e) = corrected_x(G, r.excluded[static_cast<std::size_t>(e - 1)][1]);
  }
  keep_points(G, r, true);
  const bool plus3 = r.layout == pl::Prf_Layout::Columns_Plus3;
  const int nrefl = static_cast<int>(r.reflections.size());
  for (int j = 1; j <= nrefl; ++j) {
    const pl::Prf_Reflection& g = r.reflections[static_cast<std::size_t>(j - 1)];
    Reflection_Record& h = G.Graviel_Params.H_ref(j);
    G.Graviel_Params.X(j, 4) = corrected_x(G, g.position);
    h.hkl = readers::hkl_label({g.h, g.k, g.l});
    h.i_vk = g.vk;
    if (plus3) {
      h.i_wave = g.wave;
      if (h.i_wave <= 1)
        h.wave = r.lambda1;
      else if (h.i_wave == 2)
        h.wave = r.lambda2;
    }
  }
  // Rows from the tick heights: distinct heights, the first n_phases of them ordered from the
  // highest (row 1); a height taken leaves its place in the list empty.
  std::vector<double> list;
  for (const pl::Prf_Reflection& g : r.reflections) {
    bool known = false;
    for (double d : list)
      if (std::fabs(d - g.marker) <= 1.0E-6) known = true;
    if (!known && list.size() < 16) list.push_back(g.marker);
  }
  std::vector<double> ordered;
  std::vector<bool> taken(list.size(), false);
  const std::size_t window = std::min<std::size_t>(list.size(), static_cast<std::size_t>(std::max(r.nphases, 0)));
  for (std::size_t k = 0; k < window; ++k) {
    std::size_t best = window;
    for (std::size_t q = 0; q < window; ++q)
      if (!taken[q] && (best == window || list[q] > list[best])) best = q;
    taken[best] = true;
    ordered.push_back(list[best]);
  }
  for (int j = 1; j <= nrefl; ++j)
    for (std::size_t k = 0; k < ordered.size(); ++k)
      if (std::fabs(ordered[k] - r.reflections[static_cast<std::size_t>(j - 1)].marker) <= 0.1)
        G.Graviel_Params.H_ref(j).i_phase = static_cast<int>(k) + 1;
}

// The older block layout: points on the header's step, phases from the packed codes.
void blocks_into_store(Graviel_Job& G, const std::string& name, const pl::Profile_Result& r) {
  const pl::Layout_Failure& f = r.failure;
  if (f.key == "header") return refuse(G, name, f.line, "Error reading: THMAX,THMIN,STEP,IVERS");
  G.Data_Import.x_end = r.thmax, G.Data_Import.x_start = r.thmin, G.Data_Import.x_step = r.step;
  if (f.key == "line 2" || f.key == "phases" || f.key == "npts")
    return refuse(G, name, f.line, "Error reading: Nphase, NPTS, Lambda1, ....");
  G.Data_Import.GLB1 = r.zero, G.Data_Import.GLB8 = r.c1, G.Data_Import.GLB9 = r.c2;
  // The refinement program writes the x code (1 time of flight, 2 energy) in the last field of
  // the line after "3111": taken, so that such a profile is not corrected and drawn as 2theta.
  G.Plot_State.data_2theta = r.x_kind != pl::X_Kind::Time_Of_Flight && r.x_kind != pl::X_Kind::Energy;
  G.Plot_State.data_tof = r.x_kind == pl::X_Kind::Time_Of_Flight;
  G.Plot_State.data_energy = r.x_kind == pl::X_Kind::Energy;
  G.Data_Import.data_line = 4;  // the line that announces the points
  if (ends_in_lists(r) && !room_in_file(G, name, r.npts_declared, 16)) return;
  // The header's phases and wavelength are taken before the counts are read.
  G.Data_Import.n_phases = r.nphases;
  keep_x_constants(G, r.lambda1);
  if (f.key == "counts") return refuse(G, name, f.line, "Error reading reflexions and K numbers for each phase");
  const int nreft = total_reflections(r);
  if (ends_in_lists(r) && !room_in_file(G, name, static_cast<long long>(r.npts_declared) + nreft, 16)) return;
  if (!f && !make_room(G, std::max(r.npts_declared, nreft), nreft)) return;
  if (f) {
    if (f.key == "observed") return refuse(G, name, f.line, "Error reading observed pattern: scale factor problem ?");
    if (f.key == "calculated") return refuse(G, name, f.line, "Error reading calculated pattern: scale factor problem ?");
    if (f.key == "excluded count" || f.key == "excluded")
      return refuse(G, name, f.line, f.key == "excluded" ? "Error reading excluded regions" : "Error reading number of excluded regions");
    if (f.key == "vectors") return refuse(G, name, f.line, "Error reading propagation vectors");
    if (f.key == "vector indices") return refuse(G, name, f.line, "Error reading indicators of propagation vectors");
    // A code or position line that cannot be read fails the load: left as the store held them,
    // the reflections of the file read before would be drawn as this file's, and the load would
    // end as a success.
    return refuse(G, name, f.line, f.code == pl::Failure_Code::End_Of_File ? "Unexpected end of file" : "Error reading reflection codes");
  }
  if (r.excluded_declared > G.Graviel_Params.ALOW.extent(1)) return refuse(G, name, f.line, "Error reading number of excluded regions");
  // A file that ends in its excluded regions, vectors or vector indices goes on with the values
  // it has: what it did not give stays as the store held it (a held limit is not corrected
  // again).
  if (r.ended_in != "excluded count") G.Plot_Driver.nombre_de_regions_exclues = r.excluded_declared;
  for (int e = 1; e <= static_cast<int>(r.excluded.size()); ++e) {
    G.Graviel_Params.ALOW(e) = corrected_x(G, r.excluded[static_cast<std::size_t>(e - 1)][0]);
    G.Graviel_Params.AHIGH(e) = corrected_x(G, r.excluded[static_cast<std::size_t>(e - 1)][1]);
  }
  const int nrefl = static_cast<int>(r.reflections.size());
  for (int j = 1; j <= nrefl; ++j) {
    const pl::Prf_Reflection& g = r.reflections[static_cast<std::size_t>(j - 1)];
    Reflection_Record& h = G.Graviel_Params.H_ref(j);
    h.code = g.code;
    h.i_phase = g.phase;
    h.i_wave = g.wave;
    if (h.i_wave == 1) h.wave = r.lambda1;
    if (h.i_wave == 2) h.wave = r.lambda2;
    h.hkl = readers::hkl_label({g.h, g.k, g.l});
    if (j <= r.vector_indices_read) h.i_vk = g.vk;
    G.Graviel_Params.X(j, 4) = g.position;
  }
  keep_vectors(G, r);
  keep_points(G, r, true);
}

// The text waves for IGOR: values as written, the phase of each reflection from its block. The
// refinement program writes its time-of-flight profiles as "WAVES     TOF" blocks and numbers
// phases and regions from 10 on with two digits: these are read too, so that such a file is not
// drawn from the curves of the file before it nor its tenth phase in the first row.
void igor_into_store(Graviel_Job& G, const std::string& name, const pl::Profile_Result& r) {
  G.Data_Import.n_phases = 0;
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Graviel_Params.nombre_de_points(4) = 0;
  // In the order of the file: a box for each block without its BEGIN line (the line in its place
  // is dropped), and one for each point line of a profile block beyond the store (the point is
  // skipped).
  const int capacity = std::max(G.Graviel_Params.MaxPoints, 0);
  for (const pl::Profile_Result::Igor_Block& b : r.igor_blocks) {
    if (b.missing_begin) info_erroneous_format(G);
    for (int k = capacity; k < b.points; ++k) increase_maxpoints(G, capacity);
  }
  const pl::Layout_Failure& f = r.failure;
  if (f.key == "IGOR") {
    // A text without any profile point fails the load: read on to its "X" line it would load
    // no curve and end as a success (a failure reported as success).
    info_erroneous_format(G);
    return;
  }
  if (f) return refuse(G, name, f.line, "Error reading \"" + f.key + "\" line !");
  const int npts = std::min(static_cast<int>(r.x.size()), capacity), nrefl = static_cast<int>(r.reflections.size());
  if (!make_room(G, std::max(npts, nrefl), nrefl)) return;
  G.Data_Import.n_phases = r.nphases;
  for (std::size_t e = 0; e < r.excluded.size() && static_cast<int>(e) < G.Graviel_Params.ALOW.extent(1); ++e) {
    G.Graviel_Params.ALOW(static_cast<int>(e) + 1) = r.excluded[e][0];
    G.Graviel_Params.AHIGH(static_cast<int>(e) + 1) = r.excluded[e][1];
  }
  G.Plot_Driver.nombre_de_regions_exclues = std::min(r.excluded_declared, G.Graviel_Params.ALOW.extent(1));
  keep_points(G, r, false, npts);
  for (int j = 1; j <= nrefl; ++j) {
    G.Graviel_Params.X(j, 4) = r.reflections[static_cast<std::size_t>(j - 1)].position;
    G.Graviel_Params.H_ref(j).i_phase = r.reflections[static_cast<std::size_t>(j - 1)].phase;
    G.Graviel_Params.H_ref(j).hkl = "(  ?  ?  ?)";
  }
  set_x_kind(G, r.x_kind);
  G.Plot_State.Lecture_ok = true;
}

}  // namespace

void lecture_fichier_prf(Graviel_Job& G) {
  const std::string name = trim(G.Plot_State.current_file_name);
  if (G.Graviel_Params.MaxCourbes < 4) {
    G.Plot_State.Lecture_ok = false;
    readers::box(G, "!! Max_Patterns has to be greater than 4 in Graviel.set !!", "Graviel warning!");
    log_warning(G, " => !! Max_Patterns has to be greater than 4 in Graviel.set !!");
    return;
  }
  pl::Buffer_Source source;
  std::string reason;
  if (!pl::load_file(name, source, reason)) {
    G.Plot_State.ier = 1;
    G.Data_Import.data_line = 1;
    gestion_des_erreurs(G, name, at_line(G, "Error reading first line !"));
    return;
  }
  // The reader's lines are 128 characters; the propagation vectors are kept as the texts the
  // file gives; an end of file in a tested line goes on with the values read.
  source.cut_lines(128);
  const pl::Profile_Result r = pl::read_profile_result(
      source, {.single_crystal_start = " Sinthet/lamb", .vectors_as_text = true, .end_keeps_values = true, .codes_by_fields = true,
                 .excluded_count_as_read = true});
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.ier = 0;
  std::string failure;
  if (r.layout == pl::Prf_Layout::Igor_Waves) {
    igor_into_store(G, name, r);
    if (!G.Plot_State.Lecture_ok) return;
  } else {
    G.Text_Fonts.legend_main.text = cut_title(G, r.title);
    if (r.layout == pl::Prf_Layout::Blocks) {
      blocks_into_store(G, name, r);
      failure = "PRF file (IPL2 = 1)";
    } else if (r.layout == pl::Prf_Layout::Single_Crystal) {
      G.Data_Import.single_crystal_prf = true;
      lecture_fichier_prf_cristal(G);
      if (!G.Pattern_Readers.dialog_ok) return;  // the plot type was not chosen: no message
      failure = "PRF file (crystal DATA)";
    } else {
      columns_into_store(G, name, r);
      failure = "PRF file (IPL2=+/- 3)";
    }
    if (!G.Plot_State.Lecture_ok) {
      readers::box(G, "Error reading the " + name + " " + failure, "Graviel warning!");
      return;
    }
  }
  // Without a point there is no last abscissa to take (X(0, 1) would be read out of range).
  if (!G.Data_Import.keep_x_window && !G.Plot_State.fichier_tampon && G.Graviel_Params.nombre_de_points(1) >= 1) {
    bool reset = true;
    if (G.Data_Import.refinement_prf_mode)
      reset = !(G.Data_Import.prf_index > G.Raw_Readers.n_refinement_prf && G.Plot_State.X_space == 1);
    else if (G.Data_Import.prf_browse)
      reset = G.Data_Import.prf_index <= G.Data_Import.n_prf_in_folder;
    if (reset) {
      G.Data_Import.x_plot_min = G.Graviel_Params.X(1, 1);
      G.Data_Import.x_plot_max = G.Graviel_Params.X(G.Graviel_Params.nombre_de_points(1), 1);
    }
  }
  place_difference_and_ticks(G);
}

void lecture_rietveld_file(Graviel_Job& G) {
  const std::string name = trim(G.Plot_State.current_file_name);
  if (!reopen_data_unit(G, name)) {
    readers::box(G, "! ERROR OPENING THE " + name + " FILE !", "Graviel message: ");
    G.Plot_State.Lecture_ok = false;
    return;
  }
  // A result file that fails to load leaves the reading box as it stands (only a cancelled plot
  // type of a single-crystal file removes it); a silent load shows none.
  const Reading_Box reading(G, false, !silent_mode(G));
  // The GRA and XND kinds of the file read before do not carry over to this one: left set, they
  // would keep the tick rows of a later file's reflections from being placed (a plainly wrong
  // result).
  G.Data_Import.gra_loaded = G.Data_Import.xnd_loaded = G.Data_Import.xnd_reflections = false;
  G.Calc_State.rietveld_gra = G.Calc_State.rietveld_xnd = G.Calc_State.XND_hkl_exist = false;
  int advanced = 0;
  if (!G.Plot_State.fichier_tampon) {
    ++G.Plot_State.nb_pattern_to_plot;
    ++G.Plot_State.Npat;
    advanced = 1;
    if (G.Plot_State.nb_pattern_to_plot == 1) G.Plot_State.num_file_on_screen = 1;
    G.Plot_State.sup_file = G.Plot_State.Npat + 2 != G.Graviel_Params.MaxCourbes;
  }
  // A slot outside the store (none taken, the counts fixed at 0, or past Max_Patterns): its file
  // name and format would be written out of the store's range.
  if (G.Plot_State.Npat < 1 || G.Plot_State.Npat > G.Graviel_Params.MaxCourbes) {
    G.Plot_State.Npat -= advanced;
    G.Plot_State.nb_pattern_to_plot -= advanced;
    G.Plot_State.Lecture_ok = false;
    G.Data_Import.data_unit.close();
    return;
  }
  G.Graviel_Params.data_file(G.Plot_State.Npat).name = name;
  G.Graviel_Params.data_file(G.Plot_State.Npat).format = G.Plot_State.Num_file_format;
  G.Plot_State.sup = 0;  // no derived curve follows the result curves
  // The single-crystal kind of the file read before does not carry over either: left set, this
  // file's curves would be labelled, placed and given legends as single-crystal ones (a plainly
  // wrong result).
  G.Data_Import.single_crystal_prf = false;
  G.Pattern_Readers.dialog_ok = true;
  bool reader = false;
  int after = 3;  // slots taken after the reader
  if (G.Plot_State.Num_file_format == 101) {
    if (!silent_mode(G) && !G.Data_Import.refinement_prf_mode) dir_prf_files(G);
    lecture_fichier_prf(G);
    if (G.Plot_State.Lecture_ok) {  // the time stamps of a good read only
      std::error_code time_error;
      const auto t = std::filesystem::last_write_time(name, time_error);
      if (!time_error) G.Data_Import.prf_file_time = t;
    }
    if (G.Data_Import.single_crystal_prf && !G.Pattern_Readers.dialog_ok) {
      close_reading_data_box();
      G.Data_Import.single_crystal_prf = false;
      G.Plot_State.Lecture_ok = false;
      G.Data_Import.data_unit.close();
      G.Plot_State.Npat = 0;
      // The loaded count goes with the slots: left as the slot step raised it, the redraw would
      // show the curves the store held before as loaded ones (a plainly wrong result).
      G.Plot_State.nb_pattern_to_plot = 0;
      return;
    }
    if (G.Data_Import.single_crystal_prf) after = G.Data_Import.plot_intensity_stl || G.Data_Import.plot_flipping_ratio ? 2 : 0;
    G.Data_Import.prf_loaded = true;
    reader = true;
  } else if (G.Plot_State.Num_file_format == 100 || G.Plot_State.Num_file_format == 102 || G.Plot_State.Num_file_format == 103 || G.Plot_State.Num_file_format == 104 || G.Plot_State.Num_file_format == 106) {
    read_outside_result_file(G, G.Plot_State.Num_file_format, after);
    reader = true;
  } else if (G.Plot_State.Num_file_format == 105) {
    lecture_fichier_cif_profile_nb_pattern(G);
    if (G.Plot_State.Lecture_ok) {
      lecture_fichier_cif_profile(G);
      if (G.Graviel_Params.nombre_de_points(4) == 0) after = 2;  // no reflections: three slots
      G.Data_Import.cif_loaded = true;  // also when the profile could not be read
      reader = true;
    }
  } else {
    // A format number without a reader fails the load: with the outcome of the step before it,
    // a load that read nothing would end as a success with an empty slot.
    G.Plot_State.Lecture_ok = false;
  }
  if (reader) {
    G.Data_Import.raw_data_loaded = false;
    G.Data_Import.result_file_loaded = true;
    G.Graviel_Params.data_file(G.Plot_State.Npat).format = G.Plot_State.Num_file_format;
    if (!G.Plot_State.fichier_tampon || G.Plot_State.Num_file_format != 101) {
      G.Plot_State.Npat += after;
      G.Plot_State.nb_pattern_to_plot += after;
      advanced += after;
    }
    for (int i = 1; i <= G.Plot_State.Npat && i <= G.Graviel_Params.sigma.extent(1); ++i) G.Graviel_Params.sigma(i) = 0;
  }
  G.Data_Import.data_unit.close();
  // The outside results (not the profile fit's nor the refinement program's) whose last curve
  // has a single point are refused. Told by this load's format, not by the profile kinds: those
  // stay set from earlier loads, and a one-point file would then load as a success (a failure
  // reported as success).
  if (G.Plot_State.Num_file_format != 100 && G.Plot_State.Num_file_format != 101) refuse_single_point_profile(G);
  if (!G.Plot_State.Lecture_ok) {
    G.Plot_State.Npat -= advanced;
    G.Plot_State.nb_pattern_to_plot -= advanced;
    if (G.Plot_State.Npat < 0) G.Plot_State.Npat = 0;
    if (G.Plot_State.nb_pattern_to_plot < 0) G.Plot_State.nb_pattern_to_plot = 0;
    if (!G.Data_Import.cvx_loaded && !G.Data_Import.cif_loaded) G.Data_Import.prf_loaded = false;
    readers::box(G, "Problem reading the data file: erroneous format ?", "Graviel message: " + name);
    return;
  }
  get_name_directory(G.Graviel_Params.data_file(1).name, G.Links.fichier_reduit, G.Data_Import.current_folder);
  result_labels(G, G.Plot_State.Npat);
  if (!G.Data_Import.user_legends) {
    G.Text_Fonts.legend_X.text = G.Plot_State.data_tof ? G.Plot_State.legend_tof : G.Plot_State.data_energy ? G.Plot_State.legend_energy : G.Plot_State.legend_2theta;
    G.Text_Fonts.legend_Y.text = G.Plot_State.legend_intensity;
    if (G.Data_Import.single_crystal_prf && !G.Plot_State.data_tof && !G.Plot_State.data_energy) single_crystal_legends(G);
  }
  G.Plot_State.PRF_reduit = std::filesystem::path(name).filename().string();
  G.Plot_State.file_type.RIETVELD = true;
}

}  // namespace graviel
