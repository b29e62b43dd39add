// Result files of three outside refinement programs (pattern_readers.h): the Rietan plot file
// (.pat), the Vavude plot file (.gra) and the XND profile file (.PLG) with its reflection file
// (.hkl). Each fills slots 1 (observed), 2 (calculated), 3 (the difference, placed after the
// read) and 4 (reflection positions or, without reflections, the fourth column).
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "graviel/calc/calc_state.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
using readers::next_line;

std::string hkl_label(int h, int k, int l) {
  char b[32];
  std::snprintf(b, sizeof b, "(%3d%3d%3d)", h, k, l);
  return b;
}

bool starts(const std::string& line, const char* head) { return line.rfind(head, 0) == 0; }

// The common end of the three readers.
void finish_result_plot() {
  data_2theta = true;
  data_tof = false;
  data_energy = false;
  const int n = nombre_de_points(1);
  if (n >= 1) {
    x_plot_min = X(1, 1);
    x_plot_max = X(n, 1);
  }
  place_difference_and_ticks();
  Lecture_ok = true;
}

// A line of a Rietan block; false (with the message) at a read error or at the end of the file.
bool block_line(std::string& line, const std::string& message) {
  if (next_line(line, 128)) return true;
  fail_at(ier > 0 ? message : message + ": the file ends inside a block");
  return false;
}

// The single digit of a block header at column col; -1 when it holds none.
int header_digit(const std::string& line, int col) {
  if (static_cast<int>(line.size()) < col) return -1;
  const char c = line[static_cast<std::size_t>(col - 1)];
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The line after a block header, which must begin with "BEGIN".
bool begin_line(const std::string& message) {
  std::string line;
  if (!block_line(line, message)) return false;
  if (!starts(line, "BEGIN")) info_erroneous_format();
  Lecture_ok = true;
  return true;
}

}  // namespace

void lecture_fichier_rietan2000_pat() {
  n_phases = 0;
  nombre_de_points(4) = 0;
  n_excluded = 0;
  int n_positions = 0, n_labels = 0;
  bool profile = false;
  std::string line;
  const std::string bad_ref = "Error reading \"X_ref Ydiff\" line !";
  for (;;) {
    if (!next_line(line, 128)) {
      if (ier > 0) {
        fail_at("Error reading line !");
        return;
      }
      // A file that ends without its closing line: the blocks read are kept.
      if (!profile) {
        fail_at("Error reading line !: no \"WAVES/O twoth, yobs, ycal, delta, bg\" block in the file");
        return;
      }
      break;
    }
    if (starts(line, "WAVES/O twoth, yobs, ycal, delta, bg")) {
      if (!begin_line("Error reading \"WAVES/O twoth, yobs, ycal, delta, bg\" line !")) return;
      int n = 0;
      for (;;) {
        if (!block_line(line, "Error reading line !")) return;
        if (starts(line, "END")) break;
        if (starts(line, "NaN NaN NaN NaN NaN")) continue;
        if (n >= MaxPoints) {
          increase_maxpoints(n + 1);
          return;
        }
        std::vector<double> v;
        if (!read_numbers(line, 5, v)) {
          fail_at("Error readind X, Y, background values");
          return;
        }
        ++n;
        X(n, 1) = v[0];
        Y(n, 1) = v[1];
        Y(n, 2) = v[2];
        X(n, 2) = X(n, 3) = v[0];
      }
      nombre_de_points(1) = nombre_de_points(2) = nombre_de_points(3) = n;
      profile = true;
    } else if (starts(line, "WAVES/O xrefl, yrefl") || starts(line, "WAVES/O xppp")) {
      if (!begin_line("Error reading line !")) return;
      do {
        if (!block_line(line, bad_ref)) return;
      } while (!starts(line, "END"));
    } else if (starts(line, "WAVES/O xphase_")) {
      const int phase = header_digit(line, 16);
      if (phase < 0) {
        fail_at("Error reading line !: no phase digit in column 16");
        return;
      }
      ++n_phases;
      if (!begin_line("Error reading line !")) return;
      for (;;) {
        if (!block_line(line, bad_ref)) return;
        if (starts(line, "END")) break;
        std::vector<double> v;
        if (!read_numbers(line, 1, v)) {
          fail_at(bad_ref);
          return;
        }
        if (n_positions >= MaxPoints || n_positions >= MaxRefl) {
          increase_maxpoints(n_positions + 1);
          return;
        }
        ++n_positions;
        X(n_positions, 4) = v[0];
        H_ref(n_positions).i_phase = phase;
      }
      nombre_de_points(4) = n_positions;
    } else if (starts(line, "WAVES/B/O h_")) {
      if (!begin_line("Error reading line !")) return;
      for (;;) {
        if (!block_line(line, "Error reading \"h k l\" line !")) return;
        if (starts(line, "END")) break;
        bool ok = true;
        const int h = static_cast<int>(readers::fixed_real(line, 1, 3, 0, ok));
        const int k = static_cast<int>(readers::fixed_real(line, 4, 4, 0, ok));
        const int l = static_cast<int>(readers::fixed_real(line, 8, 4, 0, ok));
        if (!ok) {
          fail_at("Error reading \"h k l\" line !");
          return;
        }
        if (n_labels >= MaxRefl) {
          fail_at("Error reading \"h k l\" line !: more reflections than Max_Refl");
          return;
        }
        ++n_labels;
        H_ref(n_labels).hkl = hkl_label(h, k, l);
        H_ref(n_labels).h = h;
        H_ref(n_labels).k = k;
        H_ref(n_labels).l = l;
      }
    } else if (starts(line, "WAVES Excrg")) {
      const int slot = header_digit(line, 12);
      if (slot < 1 || slot > ALOW.extent(1)) {
        fail_at("Error reading line !: no region digit in column 12");
        return;
      }
      ++n_excluded;
      if (!begin_line("Error reading line !")) return;
      std::vector<double> lo, hi;
      if (!block_line(line, "Error reading \"ALOW Ydiff\" line !")) return;
      if (!read_numbers(line, 1, lo)) {
        fail_at("Error reading \"ALOW Ydiff\" line !");
        return;
      }
      if (!block_line(line, "Error reading \"AHIGH Ydiff\" line !")) return;
      if (!read_numbers(line, 1, hi)) {
        fail_at("Error reading \"AHIGH Ydiff\" line !");
        return;
      }
      ALOW(slot) = std::min(lo[0], hi[0]);
      AHIGH(slot) = std::max(lo[0], hi[0]);
      do {
        if (!block_line(line, "Error reading line !")) return;
      } while (!starts(line, "END"));
    } else if (starts(line, "IGOR")) {
      continue;
    } else if (starts(line, "X") || starts(line, "END")) {
      break;
    } else {
      fail_at("Error reading line !: not a block of a Rietan plot file");
      return;
    }
  }
  if (!profile) {
    fail_at("Error reading line !: no \"WAVES/O twoth, yobs, ycal, delta, bg\" block in the file");
    return;
  }
  finish_result_plot();
}

void lecture_fichier_vavude_gra() {
  n_phases = 1;
  const std::string name = file_name();
  reopen_data_unit(name);
  readers::Free_Numbers in;
  int n = 0;
  for (;;) {
    double v[4];
    int got = 0;
    while (got < 4 && in.next(v[got])) ++got;
    if (in.bad) {
      fail_at("Error reading \"X Yobs Ycalc ...\" line !");
      return;
    }
    if (got == 0) break;
    if (got < 4) {
      fail_at("Error reading \"X Yobs Ycalc ...\" line !: the file ends inside a point");
      return;
    }
    if (n >= MaxPoints) {
      increase_maxpoints(n + 1);
      return;
    }
    ++n;
    X(n, 1) = X(n, 2) = X(n, 3) = X(n, 4) = v[0];
    Y(n, 1) = v[1];
    Y(n, 2) = v[2];
    Y(n, 4) = v[3];
  }
  for (int k = 1; k <= 4; ++k) nombre_de_points(k) = n;
  gra_loaded = true;  // slot 4 holds the fourth column, not ticks
  finish_result_plot();
}

void read_xnd_hkl(const std::string& hkl_name) {
  data_unit.close();
  if (!reopen_data_unit(hkl_name)) {
    ier = 1;
    gestion_des_erreurs(hkl_name, std::string("Error reading header of XND hkl file !"));
    return;
  }
  const std::string header_message = "Error reading header of XND hkl file !";
  std::string line;
  for (int k = 0; k < 2; ++k) {
    if (!next_line(line, 256)) {
      ier = 1;
      gestion_des_erreurs(hkl_name, at_line(header_message));
      return;
    }
  }
  int j = 0, max_phase = 0;
  while (next_line(line, 256)) {
    if (trim(line).empty()) continue;
    auto fail = [&](const std::string& message) {
      ier = 1;
      gestion_des_erreurs(hkl_name, at_line(message));
    };
    bool ok = true;
    const int phase = static_cast<int>(readers::fixed_real(line, 7, 1, 0, ok));
    if (!ok) return fail("Error reading phase index!");
    int hkl[3];
    for (int c = 0; c < 3; ++c) {
      hkl[c] = static_cast<int>(readers::fixed_real(line, 9 + 3 * c, 3, 0, ok));
      if (!ok) return fail("Error reading h, k, l indices!");
    }
    const int wave = static_cast<int>(readers::fixed_real(line, 20, 1, 0, ok));
    if (!ok) return fail("Error reading wavelength index!");
    const double position = readers::fixed_real(line, 22, 8, 0, ok);
    if (!ok) return fail("Error reading Bragg position !");
    if (j >= MaxRefl || j >= MaxPoints) return fail("Error reading Bragg position !: more reflections than Max_Refl");
    ++j;
    Reflection_Record& r = H_ref(j);
    r.i_phase = phase + 1;
    r.i_wave = wave;
    r.h = hkl[0];
    r.k = hkl[1];
    r.l = hkl[2];
    r.hkl = hkl_label(hkl[0], hkl[1], hkl[2]);
    X(j, 4) = position;
    max_phase = std::max(max_phase, phase + 1);
  }
  if (ier > 0) {
    ier = 1;
    gestion_des_erreurs(hkl_name, at_line(header_message));
    return;
  }
  nombre_de_points(4) = j;
  // A list without reflections still draws one tick row.
  n_phases = std::max(max_phase, 1);
  data_unit.close();
  Lecture_ok = true;
}

void lecture_fichier_xnd() {
  n_phases = 1;
  xnd_reflections = false;
  const std::string name = file_name();
  std::string hkl_name;
  const std::size_t plg = u_case(name).rfind(".PLG");
  if (plg != std::string::npos) {
    hkl_name = name.substr(0, plg) + ".hkl";
    std::error_code ec;
    xnd_reflections = std::filesystem::exists(hkl_name, ec);
  }
  reopen_data_unit(name);
  std::string line;
  int count = 0;
  bool first = true;
  while (next_line(line, 256)) {
    line = adjustl(line);
    const bool at_first = first;
    first = false;
    if (trim(line).empty()) continue;
    if (line[0] == '#') {
      // The first line's comment is the title; a later one starts the point list again.
      if (at_first)
        data_title = trim(adjustl(line.substr(1)));
      else
        count = 0;
      continue;
    }
    std::vector<double> v;
    if (!read_numbers(line, xnd_reflections ? 3 : 4, v)) {
      fail_at("Error reading \"X Yobs Ycalc ...\" line !");
      return;
    }
    if (count >= MaxPoints) {
      increase_maxpoints(count + 1);
      return;
    }
    ++count;
    X(count, 1) = X(count, 2) = X(count, 3) = v[0];
    Y(count, 1) = v[1];
    Y(count, 2) = v[2];
    if (!xnd_reflections) {
      X(count, 4) = v[0];
      Y(count, 4) = v[3];
    }
  }
  if (ier > 0) {
    fail_at("Error reading \"X Yobs Ycalc ...\" line !");
    return;
  }
  data_unit.close();
  nombre_de_points(1) = nombre_de_points(2) = nombre_de_points(3) = count;
  if (!xnd_reflections) {
    nombre_de_points(4) = count;
  } else {
    read_xnd_hkl(hkl_name);
    if (!Lecture_ok) return;
  }
  xnd_loaded = true;
  // Ticks with their reflections, or the fourth column in slot 4 (then no tick rows are laid out).
  rietveld_xnd = true;
  XND_hkl_exist = xnd_reflections;
  finish_result_plot();
}

}  // namespace graviel

namespace graviel {

void read_outside_result_file(int fmt, int& after) {
  after = 3;
  switch (fmt) {
    case 100:
      lecture_fichier_cvx();
      fit_profile_loaded = cvx_loaded = true;
      after = 4;
      break;
    case 102:
      if (!silent_mode() && !refinement_prf_mode) dir_prf_files();
      lecture_fichier_jana2000_2006_prf();
      jana_loaded = true;
      break;
    case 103:
      lecture_fichier_rietan2000_pat();
      pat_loaded = true;
      break;
    case 104:
      rietveld_gra = true;
      lecture_fichier_vavude_gra();
      gra_loaded = true;
      break;
    case 106:
      lecture_fichier_xnd();
      xnd_loaded = true;
      break;
    default: return;
  }
  // A profile of a single point is no result plot.
  if (Lecture_ok && fmt != 100 && nombre_de_points(1) == 1) {
    info_box = push_kit::Message_Box("! Erroneous format: NPTS = 1 ! ", "Graviel message: " + file_name(),
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    if (log_file) {
      write_log_file(" => ! Erroneous format: NPTS = 1 !");
      write_log_file(" ");
    }
    Lecture_ok = false;
  }
}

bool result_labels(int n) {
  const std::string name = file_name();
  auto put = [&](std::initializer_list<const char*> labels) {
    int k = 0;
    for (const char* l : labels) {
      ++k;
      data_file(k).title = l;
      data_file(k).format = Num_file_format;
      data_file(k).name = name;
    }
  };
  const int fmt = Num_file_format;
  if (fmt == 101 && single_crystal_prf) {
    if (plot_intensity_stl) {
      put({"F2obs", "F2calc", "F2obs-F2calc"});
      X_space = 4;
    } else if (plot_flipping_ratio) {
      put({"R+/-_obs", "R+/-_calc", "R+/-_obs - R+/-_calc"});
      X_space = -2;
    } else {
      put({"F2calc"});
      X_space = -1;
    }
    return true;
  }
  if (fmt == 100 && n == 5) {
    put({"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points", "Bragg_position"});
    return true;
  }
  if ((fmt == 104 || (fmt == 106 && !xnd_reflections)) && n == 4) {
    put({"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points"});
    return true;
  }
  return false;
}

}  // namespace graviel
