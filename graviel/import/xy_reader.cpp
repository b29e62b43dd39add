// Free-format column files (formats 1 and 16): Y only, X Y, X Y sigma (read by the shared x, y,
// sigma parser, as are files with the XYDATA heading or with text before the numbers), the three
// columns of a DIFFAX .spc file (format 16: X and the third column), or X with several Y columns,
// one pattern per column; the titled, GENERAL, IGOR and .chi layouts are recognised by their
// first lines or the extension.
#include <cmath>
#include <cstdio>

#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "patterns/ksx_layout_free.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"

namespace graviel {
namespace {

constexpr double X_Tolerance = 1.0E-6;
constexpr double Sigma_Floor = 1.0E-5;

void set_sigma(int i, double s) {
  if (sigY.extent(1) >= i && sigY.extent(2) >= 1) sigY(i, 1) = s;
}

std::string extension_of(const std::string& name) {
  const std::size_t dot = file_names::last_dot(name);
  if (dot == std::string::npos) return std::string();
  return l_case(name.substr(dot));
}

// Reads the next line, replacing tabs by blanks; false at the end of the file.
bool next_line(std::string& line) {
  const bool got = read_line(data_unit, line, 512);
  for (char& c : line)
    if (c == '\t') c = ' ';
  return got;
}

bool reopen(const std::string& name) { return reopen_data_unit(name); }

// The last line of a resolution curve that stopped at a negative squared width: "2theta problem".
bool curve_end(const std::string& line) {
  const std::vector<std::string> w = free_items(line);
  return w.size() == 2 && w[1] == "problem" && read_real(w[0]).has_value();
}

void skip_lines(int n) {
  std::string l;
  for (int k = 0; k < n; ++k) read_line(data_unit, l, 512);
}

// The time-of-flight check on the first X of the last slot filled.
void tof_check(const std::string& name) {
  const int slot = Npat;
  if (nombre_de_points(slot) < 1) return;
  const double x1 = X(1, slot);
  bool fail = false;
  if (x1 > 180.0) {
    if (multi_column || slot == 1 || data_tof) {
      data_tof = true;
      data_2theta = false;
      data_energy = false;
    } else {
      fail = true;
    }
  } else if (data_tof) {
    fail = true;
  }
  if (!fail) return;
  info_box = push_kit::Message_Box("! Constant wavelength data cannot be mixed with time of flight data !",
                                   "Graviel message: " + trim(name), platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (log_file) {
    write_log_file(" => ! Problem: constant wavelength data cannot be mixed with time of flight data !");
    write_log_file(" ");
  }
  Lecture_ok = false;
}

// An x, y, sigma file (with or without its XYDATA heading) read by the shared parser from its
// first line: the INTER factors applied, blank and comment lines passed over, a repeated x
// dropped, sigma not above 1.0E-5 taken as 1.
void read_xy_sigma_file(const std::string& name, int slot, int maxp) {
  namespace pl = KSX_Pattern_Layouts;
  if (!reopen(name)) {
    ier = 1;
    gestion_des_erreurs(name, std::string("Error reading line 1"));
    return;
  }
  pl::Buffer_Source in = readers::rest_of_data_unit();
  const pl::XY_Sigma_Result r = pl::read_xy_sigma(in, {.sigma_optional = true});
  const pl::Layout_Failure& f = r.data.failure;
  if (f.code == pl::Failure_Code::Too_Few_Points || f.code == pl::Failure_Code::End_Of_File) {
    readers::fail_at(f.line, "Error reading X, Y and sigmas data: the file holds no data point");
    return;
  }
  if (f) {
    readers::fail_at(f.line, f.key == "INTER" || f.key == "TEMP" ? "Error reading the \"" + f.key + "\" line"
                                                                : std::string("Error reading X, Y and sigmas data"));
    return;
  }
  if (r.heading && r.data.header.size() > 1) data_title = r.data.header[1];
  const pl::Layout_Result& d = r.data;
  // A file without any sigma (lines of two numbers) takes the counting sigma.
  bool any_sigma = false;
  for (double e : d.esd) any_sigma = any_sigma || e != 0.0;
  int n = 0;
  for (std::size_t k = 0; k < d.points(); ++k) {
    if (n > 0 && std::fabs(d.x[k] - X(n, slot)) < X_Tolerance) continue;
    if (n >= maxp) {
      increase_maxpoints(maxp + 1);
      return;
    }
    ++n;
    X(n, slot) = d.x[k];
    Y(n, slot) = d.y[k];
    set_sigma(n, !any_sigma ? readers::counts_sigma(d.y[k]) : d.esd[k] <= Sigma_Floor ? 1.0 : d.esd[k]);
  }
  nombre_de_points(slot) = n;
  TV_format(slot) = 10;
  if (any_sigma && raw_sigma.extent(1) >= slot) raw_sigma(slot) = 1;
  tof_check(name);
}

}  // namespace

void lecture_fichier_format1() {
  const std::string name = trim(current_file_name);
  const std::string ext = extension_of(name);
  const int slot = Npat;
  const int maxp = MaxPoints;
  std::string line;

  // Layout from the first lines.
  if (!reopen(name)) {
    ier = 1;
    gestion_des_erreurs(name, std::string("Error reading line 1"));
    return;
  }
  read_line(data_unit, line, 512);
  gestion_des_erreurs(name, std::string("Error reading line 1"));
  if (!Lecture_ok) return;
  const std::string first = line;
  const bool igor = first.rfind("IGOR", 0) == 0 && ext.rfind(".int", 0) == 0;
  if (first.rfind("XYDATA", 0) == 0) {
    read_xy_sigma_file(name, slot, maxp);
    return;
  } else if (first.rfind("GENERAL", 0) == 0 && ext.rfind(".int", 0) == 0) {
    // data from line 2 on (line 1 read already)
    skip_lines(1);
  } else if (igor) {
    skip_lines(2);
    int n = 0;
    double xprev = 0.0;
    while (read_line(data_unit, line, 512)) {
      if (line.rfind("END", 0) == 0) break;
      std::vector<double> v;
      for (char& c : line)
        if (c == '\t') c = ' ';
      if (!read_numbers(line, 2, v)) {
        ier = 1;
        gestion_des_erreurs(name, std::string(""));
        return;
      }
      if (n > 0 && std::fabs(v[0] - xprev) < X_Tolerance) continue;
      if (n >= maxp) {
        increase_maxpoints(maxp + 1);
        return;
      }
      ++n;
      X(n, slot) = v[0];
      Y(n, slot) = v[1];
      set_sigma(n, readers::counts_sigma(v[1]));
      xprev = v[0];
    }
    nombre_de_points(slot) = n;
    return;
  } else {
    const bool got2 = read_line(data_unit, line, 512);
    gestion_des_erreurs(name, std::string("Error reading line 1"));
    if (!Lecture_ok) return;
    if (!(got2 && line.rfind("----------", 0) == 0)) {
      reopen(name);
      lecture_lignes_commentaires(data_unit, name);
      if (!Lecture_ok) return;
    }
  }

  // First data line.
  if (!next_line(line) || curve_end(line)) {
    // Nothing after the header: reported as an empty file.
    info_box = push_kit::Message_Box(name + " file contains no data !!", "Graviel message:",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    Lecture_ok = false;
    return;
  }
  // Text lines before the first line of numbers: the header of an x, y [sigma] file.
  if (ext.rfind(".chi", 0) != 0 && !KSX_Pattern_Layouts::starts_with_reals(line, 1)) {
    read_xy_sigma_file(name, slot, maxp);
    return;
  }
  int ncol = 1;
  nombre_de_colonnes(line, ncol);
  if (!Lecture_ok) return;

  if (ext.rfind(".chi", 0) == 0) {
    skip_lines(2);
    if (!next_line(line)) return;
    const std::optional<int> count = read_int(trim(adjustl(line)));
    if (!count || *count < 0) {
      ier = 1;
      gestion_des_erreurs(name, std::string(" ! Error reading the number of points (line 4) !"));
      return;
    }
    const int n = *count;
    if (n > maxp) {
      nombre_de_points(slot) = maxp;
      increase_maxpoints(maxp);
      return;
    }
    for (int i = 1; i <= n; ++i) {
      std::vector<double> v;
      if (!next_line(line) || !read_numbers(line, 2, v)) {
        ier = 1;
        gestion_des_erreurs(name, at_line("Error reading X and Y data"));
        return;
      }
      if (i > 1 && std::fabs(v[0] - X(i - 1, slot)) < X_Tolerance) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%12.5f", v[0]);
        info_box = push_kit::Message_Box(std::string("!! Continuous points have same X = ") + buf + " values !!",
                                         "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
        Lecture_ok = false;
        return;
      }
      X(i, slot) = v[0];
      Y(i, slot) = v[1];
      set_sigma(i, readers::counts_sigma(v[1]));
    }
    nombre_de_points(slot) = n;
    return;
  }

  const bool diffax = Num_file_format == file_format.DIFFAX;
  if (ncol == 3 && !diffax) {
    read_xy_sigma_file(name, slot, maxp);
    return;
  }
  int n = 0;
  auto too_many = [&]() {
    increase_maxpoints(maxp + 1);
    return;
  };

  if (ncol == 1) {
    std::vector<double> v;
    if (!read_numbers(line, 1, v)) {
      ier = 1;
      gestion_des_erreurs(name, at_line("Error reading X and Y data"));
      return;
    }
    do {
      if (trim(line).empty()) continue;
      if (n > 0 && !read_numbers(line, 1, v)) {
        ier = 1;
        gestion_des_erreurs(name, at_line("Error reading Y data"));
        return;
      }
      if (n >= maxp) return too_many();
      ++n;
      X(n, slot) = n;
      Y(n, slot) = v[0];
      set_sigma(n, readers::counts_sigma(v[0]));
    } while (next_line(line));
    nombre_de_points(slot) = n;
    tof_check(name);
    return;
  }

  if (ncol <= 3) {  // x y, or DIFFAX (x, y, sigma files are read above)
    const int need = ncol;
    const char* err = ncol == 2 ? "Error reading X and Y data" : "Error reading X, Y and sigmas data";
    bool first_line = true;
    do {
      if (trim(line).empty() || curve_end(line)) break;  // the data end at the first blank line
      std::vector<double> v;
      if (!read_numbers(line, need, v)) {
        ier = 1;
        gestion_des_erreurs(name, at_line(diffax && first_line && ncol == 3 ? "Error reading .spc DIFFAX data" : err));
        return;
      }
      first_line = false;
      if (n > 0 && std::fabs(v[0] - X(n, slot)) < X_Tolerance) continue;
      if (n >= maxp) return too_many();
      ++n;
      X(n, slot) = v[0];
      // Two columns x y, or the three of a DIFFAX .spc file (x, then its third column).
      Y(n, slot) = v[ncol == 2 ? 1 : 2];
      set_sigma(n, readers::counts_sigma(Y(n, slot)));
    } while (next_line(line));
    nombre_de_points(slot) = n;
    if (ncol == 2) TV_format(slot) = 10;
    tof_check(name);
    return;
  }

  // Several Y columns: one pattern per column, from slot 1 on.
  multi_column = true;
  const int m = ncol > MaxCourbes ? MaxCourbes : ncol - 1;
  do {
    if (trim(line).empty()) break;
    std::vector<double> v;
    if (!read_numbers(line, m + 1, v)) {
      ier = 1;
      gestion_des_erreurs(name, at_line("Error reading X and Y data"));
      return;
    }
    if (n > 0 && std::fabs(v[0] - X(n, 1)) < X_Tolerance) continue;
    if (n >= maxp) return too_many();
    ++n;
    X(n, 1) = v[0];
    for (int k = 1; k <= m; ++k) Y(n, k) = v[static_cast<std::size_t>(k)];
    set_sigma(n, readers::counts_sigma(v[1]));
  } while (next_line(line));
  for (int k = 1; k <= m; ++k) {
    nombre_de_points(k) = n;
    if (k > 1)
      for (int i = 1; i <= n; ++i) X(i, k) = X(i, 1);
    data_file(k).format = Num_file_format;
    data_file(k).name = name;
  }
  Npat = m;
  nb_pattern_to_plot = m;
  tof_check(name);
}

}  // namespace graviel
