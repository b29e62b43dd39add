// Result files: the dispatch on the result format (observed, calculated, difference and Bragg
// positions in slots 1 to 4) and the profile-file readers of the refinement program.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "graviel/links/stop_file.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/plot_state.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr double Pi = 3.14159265358979323846;

void log_warning(const std::string& text) {
  if (!log_file) return;
  write_log_file(text);
  write_log_file(" ");
}

// Makes room for n points per pattern (X and Y) and r reflections; false after the message.
bool make_room(int npts, int nrefl) {
  if (npts > MaxPoints) {
    try {
      MaxPoints = npts;
      X = ksx::Array<double, 2>(MaxPoints, MaxCourbes);
      Y = ksx::Array<double, 2>(MaxPoints, MaxCourbes);
    } catch (const std::bad_alloc&) {
      readers::box(" ! Error allocating X and Y arrays ! ", "Graviel message: ");
      log_warning(" => ! Error allocating X and Y arrays !");
      Lecture_ok = false;
      return false;
    }
  }
  if (nrefl > MaxRefl) {
    try {
      MaxRefl = nrefl;
      H_ref = ksx::Array<Reflection_Record, 1>(MaxRefl);
    } catch (const std::bad_alloc&) {
      readers::box(" ! Error allocating arrays ! ", "Graviel message: ");
      log_warning(" => ! Error allocating arrays !");
      Lecture_ok = false;
      return false;
    }
  }
  return true;
}

// A header that declares more points than the file can hold (each point takes at least
// min_bytes characters) is a truncated or broken file: reported before any room is made.
bool room_in_file(const std::string& name, long long npts, int min_bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  if (ec || npts * min_bytes <= static_cast<long long>(size)) return true;
  ier = 1;
  gestion_des_erreurs(name, at_line("The file is too short for its " + std::to_string(npts) + " points"));
  return false;
}

// End of the file inside a list of points or reflections: reported with the line.
bool ended(const std::string& name) {
  if (ier >= 0) return false;
  ier = 1;
  gestion_des_erreurs(name, at_line("Unexpected end of file"));
  return true;
}

// The abscissa of the file brought to the plotted scale with the instrument constants: the
// time-of-flight root u of u + (GLB9 / GLB8^2) u^2 = x - GLB1 (solved whenever the quadratic
// term is not zero, so that dtt2 counts), the energy less its zero, or 2theta less its shift.
double corrected_x(double x) {
  if (data_tof) {
    if (x < 0.1) return 0.0;
    const double t = x - GLB1;
    const double a = std::fabs(GLB8) > 0.0 ? GLB9 / (GLB8 * GLB8) : 0.0;
    if (std::fabs(a) < 1.0E-12) return t;
    const double disc = 1.0 + 4.0 * a * t;
    return disc < 0.0 ? t : (-1.0 + std::sqrt(disc)) / (2.0 * a);
  }
  if (data_energy) return x - GLB1;
  double shift = 0.0;
  decalage_angulaire(x, shift);
  return x - shift;
}

std::string hkl_text(int h, int k, int l) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "(%3d%3d%3d)", h, k, l);
  return buf;
}

// The title line of a profile file is kept to 256 characters: the refinement program writes the
// title, the cell and the space group on it, which together pass 128 characters.
constexpr std::size_t Title_Length = 256;

std::string cut_title(std::string line) {
  if (line.size() > Title_Length) line.resize(Title_Length);
  if (exclude_cell_from_title) {
    const std::size_t c = line.find("CELL");
    if (c != std::string::npos) line.resize(c);
  }
  return line;
}

bool excluded(double x) {
  for (int r = 1; r <= n_excluded && r <= ALOW.extent(1); ++r)
    if (x >= ALOW(r) && x <= AHIGH(r)) return true;
  return false;
}

// Keeps what a profile file gives of its x axis: the wavelength lambda1 of angle data, else the
// time-of-flight constants GLB8 and GLB9.
void keep_x_constants(double lambda1) {
  if (data_2theta) {
    for (int k = 1; k <= 4 && k <= longueur_d_onde.extent(1); ++k) longueur_d_onde(k) = lambda1;
    wavelength_known = true;
  } else {
    for (int k = 1; k <= 4 && k <= p1.extent(1); ++k) {
      p1(k) = GLB8;
      p2(k) = GLB9;
    }
    tof_constants_known = true;
  }
}

}  // namespace

// Places the difference curve below the patterns and the tick rows under it, from the
// observed and calculated points inside the X window and outside the excluded regions.
void place_difference_and_ticks() {
  const int n = nombre_de_points(1);
  double lo = 1.0E9, hi = -1.0E9;
  for (int i = 1; i <= n; ++i) {
    const double x = X(i, 1);
    if (!(x > x_plot_min && x < x_plot_max)) continue;
    if (n_excluded != 0 && excluded(x)) continue;
    for (int s = 1; s <= 2; ++s) {
      lo = std::min(lo, Y(i, s));
      hi = std::max(hi, Y(i, s));
    }
  }
  if (lo > hi) {  // nothing inside the window: the whole pattern
    for (int i = 1; i <= n; ++i)
      for (int s = 1; s <= 2; ++s) {
        lo = std::min(lo, Y(i, s));
        hi = std::max(hi, Y(i, s));
      }
  }
  const double range = hi - lo;
  difference_offset = lo - (tics_interval * n_phases + 1.0) * range * 0.2;
  for (int i = 1; i <= n; ++i) Y(i, 3) = Y(i, 1) - Y(i, 2) + difference_offset;
  // Slot 4 of a GRA file or of an XND file without reflections holds the fourth column.
  if ((xnd_loaded && xnd_reflections) || (!single_crystal_prf && !gra_loaded && !xnd_loaded)) {
    for (int j = 1; j <= nombre_de_points(4); ++j) {
      const int row = H_ref(j).i_phase;
      Y(j, 4) = row == 1 ? lo - range / tics_shift : lo - tics_interval * row * range / tics_shift;
    }
  }
}

void info_erroneous_format() {
  readers::box("! Erroneous format!", "Graviel message: " + trim(current_file_name));
  Lecture_ok = false;
}

void dir_prf_files() {
  namespace fs = std::filesystem;
  std::string bare, folder;
  get_name_directory(current_file_name, bare, folder);
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  std::vector<std::string> list;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string f = e.path().filename().string();
    if (f.size() > 4 && l_case(f.substr(f.size() - 4)) == ".prf") list.push_back(f);
  }
  std::sort(list.begin(), list.end());
  prf_file_list = list;
  n_prf_in_folder = static_cast<int>(list.size());
  if (n_prf_in_folder < 2) return;
  prf_index = 0;
  for (int k = 0; k < n_prf_in_folder; ++k)
    if (trim(list[static_cast<std::size_t>(k)]) == trim(bare)) {
      prf_index = k + 1;
      break;
    }
  prf_browse = true;
  PRF_buttons = false;
  modif_toolbar("prf");
}

void lecture_fichier_prf_3() {
  const std::string name = trim(current_file_name);
  reopen_data_unit(name);
  std::string line;
  read_line(data_unit, line, static_cast<int>(Title_Length));
  gestion_des_erreurs(name, std::string("Error reading Title"));
  if (!Lecture_ok) return;
  data_title = cut_title(line);
  read_line(data_unit, line, 512);
  gestion_des_erreurs(name, std::string("Error reading second line !"));
  if (!Lecture_ok) return;
  int nf = 0;
  nombre_de_colonnes(line, nf);
  if (!Lecture_ok) return;
  if (nf != 7 && nf != 8) {
    Lecture_ok = false;
    return;
  }
  const int nph = field_int(line, 1, 3);
  const int npts = field_int(line, 4, 7);
  const double lambda1 = field_real(line, 11, 12);
  const double lambda2 = field_real(line, 23, 12);
  GLB1 = field_real(line, 35, 12);
  GLB8 = field_real(line, 47, 12);
  GLB9 = field_real(line, 59, 12);
  if (nf == 7) {
    data_2theta = GLB8 <= 10.0;
    data_tof = !data_2theta;
    data_energy = false;
  } else {
    const int code = field_int(line, 71, 5);
    if (code >= 0 && code <= 2) {
      data_2theta = code == 0;
      data_tof = code == 1;
      data_energy = code == 2;
    }
  }
  if (nph < 1 || nph > 16 || npts < 1) {
    ier = 1;
    gestion_des_erreurs(name, std::string(nf == 7 ? "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9"
                                                  : "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code"));
    return;
  }
  n_phases = nph;
  if (!room_in_file(name, npts, 40) || !make_room(npts, 0)) return;
  keep_x_constants(lambda1);
  // Counts: NREF(1..n), NVK(1..n), Nex, in free format over as many lines as they need.
  auto read_counts = [&](int count, std::vector<double>& out) {
    out.clear();
    std::string l;
    while (static_cast<int>(out.size()) < count) {
      if (!read_line(data_unit, l, 512)) return false;
      for (const std::string& item : free_items(l)) {
        const std::optional<double> v = read_real(item);
        // Counts: finite numbers in the range of an integer, else the line does not read.
        if (!v || !std::isfinite(*v) || std::fabs(*v) > 1.0e9) return false;
        out.push_back(*v);
      }
    }
    return true;
  };
  std::vector<int> nref(17, 0), nvk(17, 0);
  const char* count_err = "Error reading num. of reflections & Propagation vectors";
  std::vector<double> v;
  if (nph <= 8) {
    if (!read_counts(2 * nph + 1, v)) {
      ier = 1;
      gestion_des_erreurs(name, std::string(count_err));
      return;
    }
    for (int k = 1; k <= nph; ++k) {
      nref[k] = static_cast<int>(v[k - 1]);
      nvk[k] = static_cast<int>(v[nph + k - 1]);
    }
    n_excluded = static_cast<int>(v[2 * nph]);
  } else {
    if (!read_counts(16, v)) {
      ier = 1;
      gestion_des_erreurs(name, std::string(count_err));
      return;
    }
    for (int k = 1; k <= 8; ++k) {
      nref[k] = static_cast<int>(v[k - 1]);
      nvk[k] = static_cast<int>(v[8 + k - 1]);
    }
    const int m = nph - 8;
    if (!read_counts(2 * m + 1, v)) {
      ier = 1;
      gestion_des_erreurs(name, std::string(count_err));
      return;
    }
    for (int k = 1; k <= m; ++k) {
      nref[8 + k] = static_cast<int>(v[k - 1]);
      nvk[8 + k] = static_cast<int>(v[m + k - 1]);
    }
    n_excluded = static_cast<int>(v[2 * m]);
  }
  int nreft = 0, nkt = 0;
  bool negative = false;
  for (int k = 1; k <= nph; ++k) {
    negative = negative || nref[k] < 0 || nvk[k] < 0;
    nreft += nref[k];
    nkt += nvk[k];
  }
  if (negative || nreft < 0 || n_excluded < 0 || n_excluded > ALOW.extent(1)) {
    ier = 1;
    gestion_des_erreurs(name, std::string(count_err));
    return;
  }
  // Slot 4 holds one point per reflection: X and Y must have room for them too.
  if (!room_in_file(name, static_cast<long long>(npts) + nreft / 2, 40)) return;
  if (!make_room(std::max(npts, nreft), nreft)) return;
  if (nkt != 0) {
    for (int p = 1; p <= nph; ++p)
      for (int k = 1; k <= nvk[p]; ++k) {
        read_line(data_unit, line, 128);
        gestion_des_erreurs(name, std::string("Error reading propagation vectors"));
        if (!Lecture_ok) return;
        if (p <= vecteur_k.extent(1) && k <= vecteur_k.extent(2))
          vecteur_k(p, k) = "[" + line.substr(0, std::min<std::size_t>(30, line.size())) + "]";
      }
  }
  for (int r = 1; r <= n_excluded; ++r) {
    read_line(data_unit, line, 512);
    std::vector<double> lim;
    if (ier > 0 || !read_numbers(line, 2, lim)) ier = 1;
    gestion_des_erreurs(name, std::string("Error reading excluded regions"));
    if (!Lecture_ok) return;
    ALOW(r) = corrected_x(lim[0]);
    AHIGH(r) = corrected_x(lim[1]);
  }
  read_line(data_unit, line, 512);
  gestion_des_erreurs(name, std::string("Error reading comment line !"));
  if (!Lecture_ok) return;
  const int len = static_cast<int>(trim(line).size());
  auto point = [&](int i, const std::string& l) {
    const double x = corrected_x(field_real(l, 1, 12));
    X(i, 1) = X(i, 2) = X(i, 3) = x;
    Y(i, 1) = field_real(l, 14, 8);
    Y(i, 2) = field_real(l, 23, 8);
  };
  std::vector<double> heights(static_cast<std::size_t>(nreft) + 1, 0.0);
  if (len == 46) {
    for (int i = 1; i <= npts; ++i) {
      read_line(data_unit, line, 512);
      if (ended(name)) return;
      point(i, line);
    }
    for (int j = 1; j <= nreft; ++j) {
      read_line(data_unit, line, 512);
      if (ended(name)) return;
      Reflection_Record& h = H_ref(j);
      X(j, 4) = corrected_x(field_real(line, 1, 12));
      heights[static_cast<std::size_t>(j)] = field_real(line, 50, 8);
      h.hkl = hkl_text(field_int(line, 60, 3), field_int(line, 63, 3), field_int(line, 66, 3));
      h.i_vk = field_int(line, 71, 3);
      h.i_wave = field_int(line, 74, 3);
      if (h.i_wave <= 1)
        h.wave = lambda1;
      else if (h.i_wave == 2)
        h.wave = lambda2;
    }
  } else if (len == 52) {
    const int both = std::min(npts, nreft);
    for (int i = 1; i <= both; ++i) {
      read_line(data_unit, line, 512);
      if (ended(name)) return;
      point(i, line);
      Reflection_Record& h = H_ref(i);
      X(i, 4) = corrected_x(field_real(line, 50, 12));
      heights[static_cast<std::size_t>(i)] = field_real(line, 63, 8);
      h.hkl = hkl_text(field_int(line, 73, 3), field_int(line, 76, 3), field_int(line, 79, 3));
      h.i_vk = field_int(line, 84, 3);
    }
    for (int i = both + 1; i <= npts; ++i) {
      read_line(data_unit, line, 512);
      if (ended(name)) return;
      point(i, line);
    }
  }
  if (len != 46 && len != 52) {
    // No layout has such column titles: the curves would hold nothing read.
    ier = 1;
    gestion_des_erreurs(name, at_line("Error reading comment line !"));
    return;
  }
  nombre_de_points(1) = nombre_de_points(2) = nombre_de_points(3) = npts;
  nombre_de_points(4) = nreft;
  // Rows from the tick heights: distinct heights, ordered from the highest (row 1).
  std::vector<double> list;
  for (int j = 1; j <= nreft; ++j) {
    const double hgt = heights[static_cast<std::size_t>(j)];
    bool known = false;
    for (double d : list)
      if (std::fabs(d - hgt) <= 1.0E-6) known = true;
    if (!known && list.size() < 16) list.push_back(hgt);
  }
  std::vector<double> ordered;
  std::vector<double> rest = list;
  for (int k = 1; k <= nph && !rest.empty(); ++k) {
    const std::size_t lim = std::min<std::size_t>(rest.size(), static_cast<std::size_t>(nph));
    std::size_t best = 0;
    for (std::size_t q = 1; q < lim; ++q)
      if (rest[q] > rest[best]) best = q;
    ordered.push_back(rest[best]);
    rest.erase(rest.begin() + static_cast<long>(best));
  }
  for (int j = 1; j <= nreft; ++j) {
    for (std::size_t k = 0; k < ordered.size(); ++k)
      if (std::fabs(ordered[k] - heights[static_cast<std::size_t>(j)]) <= 0.1)
        H_ref(j).i_phase = static_cast<int>(k) + 1;
  }
}

void lecture_fichier_prf() {
  const std::string name = trim(current_file_name);
  if (MaxCourbes < 4) {
    Lecture_ok = false;
    readers::box("!! Max_Patterns has to be greater than 4 in Graviel.set !!", "Graviel warning!");
    log_warning(" => !! Max_Patterns has to be greater than 4 in Graviel.set !!");
    return;
  }
  std::string line;
  read_line(data_unit, line, static_cast<int>(Title_Length));
  gestion_des_erreurs(name, std::string("Error reading first line !"));
  if (!Lecture_ok) return;
  line = cut_title(line);
  std::string failure;
  if (line.rfind("IGOR", 0) == 0) {
    lecture_fichier_prf2();
    if (!Lecture_ok) return;
  } else {
    data_title = line;
    read_line(data_unit, line, 512);
    gestion_des_erreurs(name, std::string("Error reading second line !"));
    if (!Lecture_ok) return;
    if (line.rfind("3111", 0) == 0) {
      lecture_fichier_prf_1();
      failure = "PRF file (IPL2 = 1)";
    } else if (line.rfind(" Sinthet/lamb", 0) == 0) {
      single_crystal_prf = true;
      lecture_fichier_prf_cristal();
      if (!dialog_ok) return;  // the plot type was not chosen: no message
      failure = "PRF file (crystal DATA)";
    } else {
      lecture_fichier_prf_3();
      failure = "PRF file (IPL2=+/- 3)";
    }
    if (!Lecture_ok) {
      readers::box("Error reading the " + name + " " + failure, "Graviel warning!");
      return;
    }
  }
  if (!keep_x_window && !fichier_tampon && nombre_de_points(1) >= 1) {
    bool reset = true;
    if (prf_browse) reset = prf_index <= n_prf_in_folder;
    if (reset) {
      x_plot_min = X(1, 1);
      x_plot_max = X(nombre_de_points(1), 1);
    }
  }
  place_difference_and_ticks();
}

void lecture_fichier_prf_1() {
  const std::string name = trim(current_file_name);
  std::string line;
  read_line(data_unit, line, 128);
  gestion_des_erreurs(name, std::string("Error reading: THMAX,THMIN,STEP,IVERS"));
  if (!Lecture_ok) return;
  x_end = field_real(line, 1, 8);
  x_start = field_real(line, 9, 8);
  x_step = field_real(line, 17, 8);
  // The integer after IVERS is the X code of the refinement program's block layout (0 2theta,
  // 1 time of flight, 2 energy): a file of another kind is not plotted as 2theta.
  const int x_code = field_int(line, 33, 8);
  read_line(data_unit, line, 128);
  gestion_des_erreurs(name, std::string("Error reading: Nphase, NPTS, Lambda1, ...."));
  if (!Lecture_ok) return;
  const int nph = field_int(line, 1, 3);
  const int npts = field_int(line, 4, 7);
  const double lambda1 = field_real(line, 11, 10);
  const double lambda2 = field_real(line, 21, 10);
  GLB1 = field_real(line, 31, 10);
  GLB8 = field_real(line, 41, 10);
  GLB9 = field_real(line, 51, 10);
  data_2theta = x_code != 1 && x_code != 2;
  data_tof = x_code == 1;
  data_energy = x_code == 2;
  if (nph < 1 || nph > 16 || npts < 1) {
    ier = 1;
    gestion_des_erreurs(name, std::string("Error reading: Nphase, NPTS, Lambda1, ...."));
    return;
  }
  n_phases = nph;
  if (!room_in_file(name, npts, 16) || !make_room(npts, 0)) return;
  keep_x_constants(lambda1);
  std::vector<int> nref(17, 0), nvk(17, 0);
  const int n8 = std::min(nph, 8);
  read_line(data_unit, line, 128);
  gestion_des_erreurs(name, std::string("Error reading reflexions and K numbers for each phase"));
  if (!Lecture_ok) return;
  for (int k = 1; k <= n8; ++k) {
    nref[k] = field_int(line, 1 + 5 * (k - 1), 5);
    nvk[k] = field_int(line, 1 + 5 * (n8 + k - 1), 5);
  }
  if (nph > 8) {
    const int m = nph - 8;
    read_line(data_unit, line, 128);
    gestion_des_erreurs(name, std::string("Error reading reflexions and K numbers for each phase"));
    if (!Lecture_ok) return;
    for (int k = 1; k <= m; ++k) {
      nref[8 + k] = field_int(line, 1 + 5 * (k - 1), 5);
      nvk[8 + k] = field_int(line, 1 + 5 * (m + k - 1), 5);
    }
  }
  int nreft = 0, nkt = 0;
  for (int k = 1; k <= nph; ++k) {
    // Negative counts do not read: the file is refused as an unreadable count line.
    if (nref[k] < 0 || nvk[k] < 0) {
      ier = 1;
      gestion_des_erreurs(name, std::string("Error reading reflexions and K numbers for each phase"));
      return;
    }
    nreft += nref[k];
    nkt += nvk[k];
  }
  if (!room_in_file(name, static_cast<long long>(npts) + nreft, 16)) return;
  if (!make_room(std::max(npts, nreft), nreft)) return;
  // Value lists over several lines: count values of width w per line.
  auto read_list = [&](int count, int per_line, int width, int gap, bool integer, const char* err,
                       std::vector<double>& out) {
    out.assign(static_cast<std::size_t>(count) + 1, 0.0);
    int i = 1;
    while (i <= count) {
      const bool got = read_line(data_unit, line, 512);
      if (err) {
        gestion_des_erreurs(name, std::string(err));
        if (!Lecture_ok) return false;
      }
      if (!got) return !ended(name);
      for (int c = 0; c < per_line && i <= count; ++c, ++i) {
        const int col = 1 + c * (width + gap);
        out[static_cast<std::size_t>(i)] = integer ? field_int(line, col, width) : field_real(line, col, width);
      }
    }
    return true;
  };
  std::vector<double> yobs, ycal, codes, pos;
  if (!read_list(npts, 8, 7, 1, false, "Error reading observed pattern: scale factor problem ?", yobs)) return;
  if (!read_list(npts, 8, 7, 1, false, "Error reading calculated pattern: scale factor problem ?", ycal)) return;
  // The codes are written in fields of 10 (12 when a code needs more room).
  {
    codes.assign(static_cast<std::size_t>(nreft) + 1, 0.0);
    int j = 1;
    while (j <= nreft) {
      read_line(data_unit, line, 512);
      if (ended(name)) return;
      const std::vector<std::string> items = free_items(line);
      for (const std::string& it : items) {
        if (j > nreft) break;
        codes[static_cast<std::size_t>(j++)] = read_int(it).value_or(0);
      }
    }
  }
  if (!read_list(nreft, 10, 8, 0, false, nullptr, pos)) return;
  read_line(data_unit, line, 128);
  gestion_des_erreurs(name, std::string("Error reading number of excluded regions"));
  if (!Lecture_ok) return;
  n_excluded = field_int(line, 1, 8);
  if (n_excluded < 0 || n_excluded > ALOW.extent(1)) {
    ier = 1;
    gestion_des_erreurs(name, std::string("Error reading number of excluded regions"));
    return;
  }
  for (int r = 1; r <= n_excluded; ++r) {
    read_line(data_unit, line, 128);
    gestion_des_erreurs(name, std::string("Error reading excluded regions"));
    if (!Lecture_ok) return;
    ALOW(r) = corrected_x(field_real(line, 1, 8));
    AHIGH(r) = corrected_x(field_real(line, 9, 8));
  }
  for (int j = 1; j <= nreft; ++j) {
    const long code = static_cast<long>(codes[static_cast<std::size_t>(j)]);
    const long a = code < 0 ? -code : code;
    const long phase = code / (1L << 27);
    Reflection_Record& h = H_ref(j);
    h.code = static_cast<int>(code);
    h.i_phase = phase >= 0 ? static_cast<int>(phase) : static_cast<int>(8 - phase);
    h.i_wave = static_cast<int>((a / (1L << 24)) % 8);
    if (h.i_wave == 1) h.wave = lambda1;
    if (h.i_wave == 2) h.wave = lambda2;
    h.hkl = hkl_text(static_cast<int>((a / 65536) % 256) - 128, static_cast<int>((a / 256) % 256) - 128,
                     static_cast<int>(a % 256) - 128);
    h.i_vk = 0;
    X(j, 4) = pos[static_cast<std::size_t>(j)];
  }
  if (nkt != 0) {
    for (int p = 1; p <= nph; ++p)
      for (int k = 1; k <= nvk[p]; ++k) {
        read_line(data_unit, line, 128);
        gestion_des_erreurs(name, std::string("Error reading propagation vectors"));
        if (!Lecture_ok) return;
        if (p <= vecteur_k.extent(1) && k <= vecteur_k.extent(2))
          vecteur_k(p, k) = "[" + line.substr(0, std::min<std::size_t>(30, line.size())) + "]";
      }
    std::vector<double> ind;
    if (!read_list(nreft, 24, 3, 0, true, "Error reading indicators of propagation vectors", ind)) return;
    for (int j = 1; j <= nreft; ++j) H_ref(j).i_vk = static_cast<int>(ind[static_cast<std::size_t>(j)]);
  }
  nombre_de_points(1) = nombre_de_points(2) = nombre_de_points(3) = npts;
  nombre_de_points(4) = nreft;
  for (int i = 1; i <= npts; ++i) {
    const double x = corrected_x(x_start + (i - 1) * x_step);
    X(i, 1) = X(i, 2) = X(i, 3) = x;
    Y(i, 1) = yobs[static_cast<std::size_t>(i)];
    Y(i, 2) = ycal[static_cast<std::size_t>(i)];
  }
}

void lecture_fichier_prf2() {
  const std::string name = trim(current_file_name);
  n_phases = 0;
  n_excluded = 0;
  nombre_de_points(4) = 0;
  int nrefl = 0;
  const std::string obs_calc = "WAVES     TwoTheta,       Iobs,   Icalc,  Diff";
  const std::string calc_only = "WAVES     TwoTheta,       Icalc";
  const std::string phase_key = "WAVES     Phase";
  const std::string excl_key = "WAVES Excrg";
  std::string line;
  auto next = [&](const std::string& what) {
    const bool got = read_line(data_unit, line, 512);
    gestion_des_erreurs(name, "Error reading \"" + what + "\" line !");
    return got && Lecture_ok;
  };
  // After a WAVES line: the BEGIN line, else the erroneous-format box and that line is a value.
  auto begin = [&](const std::string& what) {
    if (!next(what)) return false;
    if (line.rfind("BEGIN", 0) != 0) info_erroneous_format();  // that line is dropped
    return true;
  };
  auto digit_at = [&](const std::string& l, std::size_t col) {
    return col <= l.size() && l[col - 1] >= '0' && l[col - 1] <= '9' ? l[col - 1] - '0' : 0;
  };
  for (;;) {
    if (!read_line(data_unit, line, 512)) {
      gestion_des_erreurs(name, std::string("Error reading IGOR line !"));
      if (!Lecture_ok) return;
      // The end of the file without the closing "X" lines: the curves read so far stay.
      data_2theta = true;
      data_tof = data_energy = false;
      Lecture_ok = nombre_de_points(1) > 0;
      if (!Lecture_ok) info_erroneous_format();
      return;
    }
    if (line.rfind(obs_calc, 0) == 0 || line.rfind(calc_only, 0) == 0) {
      const bool both = line.rfind(obs_calc, 0) == 0;
      if (!begin(both ? obs_calc : calc_only)) return;
      int i = 0;
      for (;;) {
        if (!next(both ? "X Yobs Ycalc Ydiff" : "X Y")) {
          if (Lecture_ok) break;  // end of file inside the block
          return;
        }
        if (line.rfind("END", 0) == 0) break;
        std::vector<double> v;
        if (!read_numbers(line, both ? 3 : 2, v)) {
          ier = 1;
          gestion_des_erreurs(name, at_line(both ? "Error reading \"X Yobs Ycalc Ydiff\" line !" : "Error reading \"X Y\" line !"));
          return;
        }
        if (i >= X.extent(1)) {
          increase_maxpoints(i + 1);
          continue;
        }
        ++i;
        X(i, 1) = X(i, 2) = X(i, 3) = v[0];
        Y(i, 1) = v[1];
        Y(i, 2) = both ? v[2] : v[1];
      }
      nombre_de_points(1) = nombre_de_points(2) = nombre_de_points(3) = i;
    } else if (line.rfind(phase_key, 0) == 0) {
      const int phase = digit_at(line, 16);
      ++n_phases;
      if (!begin(phase_key)) return;
      for (;;) {
        if (!next("X_ref    Ydiff")) {
          if (Lecture_ok) break;
          return;
        }
        if (line.rfind("END", 0) == 0) break;
        std::vector<double> v;
        if (!read_numbers(line, 1, v)) {
          ier = 1;
          gestion_des_erreurs(name, at_line("Error reading \"X_ref    Ydiff\" line !"));
          return;
        }
        if (nrefl >= H_ref.extent(1) || nrefl >= X.extent(1)) continue;  // beyond the room: left out
        ++nrefl;
        X(nrefl, 4) = v[0];
        H_ref(nrefl).i_phase = phase;
        H_ref(nrefl).hkl = "(  ?  ?  ?)";
      }
      nombre_de_points(4) = nrefl;
    } else if (line.rfind(excl_key, 0) == 0) {
      const int r = digit_at(line, 12);
      if (!begin(excl_key)) return;
      std::vector<double> lo, hi;
      if (!next("ALOW Ydiff") || !read_numbers(line, 1, lo)) {
        ier = 1;
        gestion_des_erreurs(name, at_line("Error reading \"ALOW Ydiff\" line !"));
        return;
      }
      if (!next("AHIGH Ydiff") || !read_numbers(line, 1, hi)) {
        ier = 1;
        gestion_des_erreurs(name, at_line("Error reading \"AHIGH Ydiff\" line !"));
        return;
      }
      if (r >= 1 && r <= ALOW.extent(1)) {
        ++n_excluded;
        ALOW(r) = std::min(lo[0], hi[0]);
        AHIGH(r) = std::max(lo[0], hi[0]);
      }
    } else if (!line.empty() && line[0] == 'X') {
      data_2theta = true;
      data_tof = data_energy = false;
      Lecture_ok = true;
      return;
    }
  }
}

void lecture_rietveld_file() {
  const std::string name = trim(current_file_name);
  if (!reopen_data_unit(name)) {
    readers::box("! ERROR OPENING THE " + name + " FILE !", "Graviel message: ");
    Lecture_ok = false;
    return;
  }
  const Reading_Box reading;
  // The kind of the file read before does not carry over to this one.
  gra_loaded = xnd_loaded = xnd_reflections = false;
  rietveld_gra = rietveld_xnd = XND_hkl_exist = false;
  int advanced = 0;
  if (!fichier_tampon) {
    ++nb_pattern_to_plot;
    ++Npat;
    advanced = 1;
    if (nb_pattern_to_plot == 1) num_file_on_screen = 1;
    extra_slot_free = Npat + 2 != MaxCourbes;
  }
  if (Npat < 1 || Npat > MaxCourbes) {
    Npat -= advanced;
    nb_pattern_to_plot -= advanced;
    Lecture_ok = false;
    data_unit.close();
    return;
  }
  data_file(Npat).name = name;
  data_file(Npat).format = Num_file_format;
  Lecture_ok = true;
  single_crystal_prf = false;
  dialog_ok = true;
  bool reader = false;
  int after = 3;  // slots taken after the reader
  if (Num_file_format == 101) {
    if (!silent_mode() && !refinement_prf_mode) dir_prf_files();
    std::error_code time_error;
    prf_file_time = std::filesystem::last_write_time(name, time_error);
    lecture_fichier_prf();
    if (single_crystal_prf && !dialog_ok) {
      single_crystal_prf = false;
      Lecture_ok = false;
      data_unit.close();
      Npat = 0;
      nb_pattern_to_plot = 0;
      return;
    }
    if (single_crystal_prf) after = plot_intensity_stl || plot_flipping_ratio ? 2 : 0;
    prf_loaded = true;
    reader = true;
  } else if (Num_file_format == 100 || Num_file_format == 102 || Num_file_format == 103 || Num_file_format == 104 || Num_file_format == 106) {
    read_outside_result_file(Num_file_format, after);
    reader = true;
  } else if (Num_file_format == 105) {
    lecture_fichier_cif_profile_nb_pattern();
    if (Lecture_ok) lecture_fichier_cif_profile();
    cif_loaded = Lecture_ok;
    reader = true;
  } else {
    readers::box("! Profile format " + std::to_string(Num_file_format) + " is not read by this version of Graviel !",
        "Graviel message: " + name);
    Lecture_ok = false;
  }
  if (reader) {
    raw_data_loaded = false;
    result_file_loaded = true;
    data_file(Npat).format = Num_file_format;
    if (!fichier_tampon || Num_file_format != 101) {
      Npat += after;
      nb_pattern_to_plot += after;
      advanced += after;
    }
    for (int i = 1; i <= Npat && i <= sigma.extent(1); ++i) sigma(i) = 0;
  }
  data_unit.close();
  if (!Lecture_ok) {
    Npat -= advanced;
    nb_pattern_to_plot -= advanced;
    if (Npat < 0) Npat = 0;
    if (nb_pattern_to_plot < 0) nb_pattern_to_plot = 0;
    if (!cvx_loaded && !cif_loaded) prf_loaded = false;
    if (reader)
      readers::box("Problem reading the data file: erroneous format ?", "Graviel message: " + name);
    return;
  }
  std::string bare;
  get_name_directory(data_file(1).name, bare, current_folder);
  if (result_labels(Npat)) {
    // labelled by the result file's kind
  } else if (Npat == 4 || Npat == 3) {
    const char* labels[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
    for (int k = 1; k <= Npat; ++k) {
      data_file(k).title = labels[k - 1];
      data_file(k).format = Num_file_format;
      data_file(k).name = name;
    }
  } else {
    data_file(Npat).title = bare;
  }
  if (!user_legends) {
    x_label = data_tof ? legend_tof : data_energy ? legend_energy : legend_2theta;
    y_label = legend_intensity;
    if (single_crystal_prf && !data_tof && !data_energy) single_crystal_legends();
  }
  file_type.RIETVELD = true;
}

}  // namespace graviel
