// Free-format column files (formats 1 and 16): Y only, X Y, X Y sigma (read by the shared x, y,
// sigma parser, as are files with the XYDATA heading), the three
// columns of a DIFFAX .spc file (format 16: X and the third column), or X with several Y columns,
// one pattern per column; the titled, GENERAL, IGOR and .chi layouts are recognised by their
// first lines or the extension.
#include <cmath>
#include <cstdio>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "patterns/ksx_layout_columns.h"
#include "patterns/ksx_layout_free.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"

namespace graviel {
namespace {

namespace pl = KSX_Pattern_Layouts;

constexpr double X_Tolerance = 1.0E-6;

// The X of every row, in order.
std::vector<double> first_column(const pl::Column_Result& r) {
  std::vector<double> x(r.rows());
  for (std::size_t k = 0; k < r.rows(); ++k) x[k] = r.at(k, 0);
  return x;
}

// The rows kept as points: a row whose X equals the X of the point kept before it is dropped.
std::vector<std::size_t> kept_rows(const std::vector<double>& x) {
  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < x.size(); ++k)
    if (kept.empty() || std::fabs(x[k] - x[kept.back()]) >= X_Tolerance) kept.push_back(k);
  return kept;
}
constexpr double Sigma_Floor = 1.0E-5;

void set_sigma(graviel::Graviel_Job& G, int i, double s) {
  if (G.Graviel_Params.sigY.extent(1) >= i && G.Graviel_Params.sigY.extent(2) >= 1) G.Graviel_Params.sigY(i, 1) = s;
}

std::string extension_of(const std::string& name) {
  const std::size_t dot = file_names::last_dot(name);
  if (dot == std::string::npos) return std::string();
  return l_case(name.substr(dot));
}

// Reads the next line, replacing tabs by blanks; false at the end of the file.
bool next_line(Graviel_Job& G, std::string& line) {
  const bool got = read_line(G, G.Data_Import.data_unit, line, 512);
  for (char& c : line)
    if (c == '\t') c = ' ';
  return got;
}

bool reopen(Graviel_Job& G, const std::string& name) { return reopen_data_unit(G, name); }

// The last line of a resolution curve that stopped at a negative squared width: "2theta problem".
bool curve_end(const std::string& line) {
  const std::vector<std::string> w = free_items(line);
  return w.size() == 2 && w[1] == "problem" && read_real(w[0]).has_value();
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// Where a blank line ended the data: its line, and the later lines that hold text, which are
// not read (none when only blank lines follow).
struct Data_End {
  int blank_line = 0;
  int lines_left = 0, first_left = 0;
};

// The rows of the data file from the line read last (line) on, by the shared column parser; the
// lines keep the file's numbers. end, when given, tells where a blank line ended them.
pl::Column_Result read_rows(Graviel_Job& G, const std::string& line, const pl::Column_Options& options,
                            Data_End* end = nullptr) {
  const int at = G.Data_Import.data_line;
  const pl::Buffer_Source rest = readers::rest_of_data_unit(G);
  pl::Buffer_Source in(line + "\n" + rest.text(), rest.file(), at - 1);
  pl::Column_Result r = pl::read_columns(in, options);
  if (end && !r.failure && in.line_number() > 0 && blank(in.last_line())) {
    end->blank_line = in.line_number();
    std::string_view l;
    while (in.next(l))
      if (!blank(l) && end->lines_left++ == 0) end->first_left = in.line_number();
  }
  return r;
}

// Data that a blank line ended before further lines of text: the points read and the lines left
// out are said, so that a cut file is not taken for a whole one.
void report_data_end(Graviel_Job& G, const std::string& name, int points, const Data_End& end) {
  if (end.lines_left == 0) return;
  const std::string text = std::to_string(points) + " points read from " + name + ": the data end at the blank line " +
                           std::to_string(end.blank_line) + "; " + std::to_string(end.lines_left) +
                           (end.lines_left == 1 ? " line" : " lines") + " of text after it (from line " +
                           std::to_string(end.first_left) + ") not read";
  G.Plot_State.info_box =
      push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
  if (G.Plot_State.log_file) write_log_file(G, " => " + text);
}

void skip_lines(Graviel_Job& G, int n) {
  std::string l;
  for (int k = 0; k < n; ++k) read_line(G, G.Data_Import.data_unit, l, 512);
}

// The time-of-flight check on the first X of the last slot filled.
void tof_check(Graviel_Job& G, const std::string& name) {
  const int slot = G.Plot_State.Npat;
  if (G.Graviel_Params.nombre_de_points(slot) < 1) return;
  const double x1 = G.Graviel_Params.X(1, slot);
  bool fail = false;
  if (x1 > 180.0) {
    if (G.Data_Import.multi_column || slot == 1 || G.Plot_State.data_tof) {
      G.Plot_State.data_tof = true;
      G.Plot_State.data_2theta = false;
      G.Plot_State.data_energy = false;
    } else {
      fail = true;
    }
  } else if (G.Plot_State.data_tof) {
    fail = true;
  }
  if (!fail) return;
  G.Plot_State.info_box = push_kit::Message_Box("! Constant wavelength data cannot be mixed with time of flight data !",
                                   "Graviel message: " + trim(name), platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => ! Problem: constant wavelength data cannot be mixed with time of flight data !");
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
}

// An x, y, sigma file (with or without its XYDATA heading) read by the shared parser from its
// first line: the INTER factors applied (a scaled file read without them gives wrong values),
// blank and comment lines passed over, a repeated x dropped, sigma not above 1.0E-5 taken as 1;
// a sigma column of zeros only holds no sigmas, so the counting sigmas are taken.
void read_xy_sigma_file(Graviel_Job& G, const std::string& name, int slot) {
  if (!reopen(G, name)) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, name, std::string("Error reading line 1"));
    return;
  }
  pl::Buffer_Source in = readers::rest_of_data_unit(G);
  const pl::XY_Sigma_Result r = pl::read_xy_sigma(in, {.sigma_optional = true});
  const pl::Layout_Failure& f = r.data.failure;
  if (f.code == pl::Failure_Code::Too_Few_Points || f.code == pl::Failure_Code::End_Of_File) {
    readers::fail_at(G, f.line, "Error reading X, Y and sigmas data: the file holds no data point");
    return;
  }
  if (f) {
    readers::fail_at(G, f.line, f.key == "INTER" || f.key == "TEMP" ? "Error reading the \"" + f.key + "\" line"
                                                                : std::string("Error reading X, Y and sigmas data"));
    return;
  }
  if (r.heading && r.data.header.size() > 1) G.Text_Fonts.legend_main.text = r.data.header[1];
  const pl::Layout_Result& d = r.data;
  // A file without any sigma (lines of two numbers) takes the counting sigma.
  bool any_sigma = false;
  for (double e : d.esd) any_sigma = any_sigma || e != 0.0;
  if (!below_capacity(G, static_cast<long long>(kept_rows(d.x).size()))) return;
  int n = 0;
  for (std::size_t k = 0; k < d.points(); ++k) {
    if (n > 0 && std::fabs(d.x[k] - G.Graviel_Params.X(n, slot)) < X_Tolerance) continue;
    ++n;
    G.Graviel_Params.X(n, slot) = d.x[k];
    G.Graviel_Params.Y(n, slot) = d.y[k];
    set_sigma(G, n, !any_sigma ? readers::counts_sigma(d.y[k]) : d.esd[k] <= Sigma_Floor ? 1.0 : d.esd[k]);
  }
  G.Graviel_Params.nombre_de_points(slot) = n;
  G.Graviel_Params.TV_format(slot) = 10;
  if (any_sigma && G.Graviel_Params.raw_sigma.extent(1) >= slot) G.Graviel_Params.raw_sigma(slot) = 1;
  tof_check(G, name);
}

}  // namespace

void lecture_fichier_format1(Graviel_Job& G) {
  const std::string name = trim(G.Plot_State.current_file_name);
  const std::string ext = extension_of(name);
  const int slot = G.Plot_State.Npat;
  std::string line;

  // Layout from the first lines.
  if (!reopen(G, name)) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, name, std::string("Error reading line 1"));
    return;
  }
  read_line(G, G.Data_Import.data_unit, line, 512);
  gestion_des_erreurs(G, name, std::string("Error reading line 1"));
  if (!G.Plot_State.Lecture_ok) return;
  const std::string first = line;
  const bool igor = first.rfind("IGOR", 0) == 0 && ext.rfind(".int", 0) == 0;
  if (first.rfind("XYDATA", 0) == 0) {
    // Read with its heading, not past it: line 3's INTER factors scale the x and y of the file,
    // and points read without them are plotted with wrong values.
    read_xy_sigma_file(G, name, slot);
    return;
  } else if (first.rfind("GENERAL", 0) == 0 && ext.rfind(".int", 0) == 0) {
    // data from line 2 on (line 1 read already)
    skip_lines(G, 1);
  } else if (igor) {
    // IGOR text: two more heading lines, then pairs up to the END line.
    skip_lines(G, 2);
    pl::Buffer_Source in = readers::rest_of_data_unit(G);
    const pl::Column_Result r =
        pl::read_columns(in, {.columns = 2, .blank = pl::Blank_Line::Fault, .end_word = "END"});
    // Up to MaxPoints points; a further one fails the load.
    if (!room_for_points(G, static_cast<long long>(kept_rows(first_column(r)).size()))) return;
    int n = 0;
    for (std::size_t k = 0; k < r.rows(); ++k) {
      if (n > 0 && std::fabs(r.at(k, 0) - G.Graviel_Params.X(n, slot)) < X_Tolerance) continue;
      ++n;
      G.Graviel_Params.X(n, slot) = r.at(k, 0);
      G.Graviel_Params.Y(n, slot) = r.at(k, 1);
      set_sigma(G, n, readers::counts_sigma(r.at(k, 1)));
    }
    if (r.failure) {
      G.Data_Import.data_line = r.failure.line;
      G.Plot_State.ier = 1;
      gestion_des_erreurs(G, name, std::string(""));
      return;
    }
    G.Graviel_Params.nombre_de_points(slot) = n;
    return;
  } else {
    const bool got2 = read_line(G, G.Data_Import.data_unit, line, 512);
    gestion_des_erreurs(G, name, std::string("Error reading line 1"));
    if (!G.Plot_State.Lecture_ok) return;
    if (!(got2 && line.rfind("----------", 0) == 0)) {
      reopen(G, name);
      lecture_lignes_commentaires(G, G.Data_Import.data_unit, name);
      if (!G.Plot_State.Lecture_ok) return;
    }
  }

  // First data line.
  if (!next_line(G, line) || curve_end(line)) {
    // Nothing after the header: reported as an empty file.
    G.Plot_State.info_box = push_kit::Message_Box(name + " file contains no data !!", "Graviel message:",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    G.Plot_State.Lecture_ok = false;
    return;
  }
  int ncol = 1;
  nombre_de_colonnes(G, line, ncol);
  if (!G.Plot_State.Lecture_ok) return;

  if (ext.rfind(".chi", 0) == 0) {
    // Two more heading lines, the point count on the next, then that many pairs.
    skip_lines(G, 2);
    pl::Buffer_Source in = readers::rest_of_data_unit(G);
    int n = 0;
    pl::Layout_Failure f;
    if (!pl::read_count_line(in, n, f)) {
      G.Plot_State.ier = 1;
      gestion_des_erreurs(G, name, std::string(" ! Error reading the number of points (line 4) !"));
      return;
    }
    if (!room_for_points(G, n)) return;
    const pl::Column_Result r = pl::read_columns(in, {.columns = 2, .rows = static_cast<std::size_t>(n)});
    for (std::size_t k = 0; k < r.rows(); ++k) {
      const int i = static_cast<int>(k) + 1;
      if (i > 1 && std::fabs(r.at(k, 0) - G.Graviel_Params.X(i - 1, slot)) < X_Tolerance) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%12.5f", r.at(k, 0));
        G.Plot_State.info_box = push_kit::Message_Box(std::string("!! Continuous points have same X = ") + buf + " values !!",
                                         "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
        G.Plot_State.Lecture_ok = false;
        return;
      }
      G.Graviel_Params.X(i, slot) = r.at(k, 0);
      G.Graviel_Params.Y(i, slot) = r.at(k, 1);
      set_sigma(G, i, readers::counts_sigma(r.at(k, 1)));
    }
    if (r.failure) {
      readers::fail_at(G, r.failure.line, "Error reading X and Y data");
      return;
    }
    G.Graviel_Params.nombre_de_points(slot) = n;
    return;
  }

  const bool diffax = G.Plot_State.Num_file_format == G.Plot_State.file_format.DIFFAX;
  if (ncol == 3 && !diffax) {
    read_xy_sigma_file(G, name, slot);
    return;
  }
  const int first_row = G.Data_Import.data_line;
  int n = 0;

  if (ncol == 1) {  // Y only, X the point number; blank lines passed over
    const pl::Column_Result r = read_rows(G, line, {.columns = 1, .blank = pl::Blank_Line::Skipped});
    if (!below_capacity(G, static_cast<long long>(r.rows()))) return;
    for (std::size_t k = 0; k < r.rows(); ++k) {
      ++n;
      G.Graviel_Params.X(n, slot) = n;
      G.Graviel_Params.Y(n, slot) = r.at(k, 0);
      set_sigma(G, n, readers::counts_sigma(r.at(k, 0)));
    }
    if (r.failure) {
      readers::fail_at(G, r.failure.line, r.failure.line == first_row ? "Error reading X and Y data" : "Error reading Y data");
      return;
    }
    G.Graviel_Params.nombre_de_points(slot) = n;
    tof_check(G, name);
    return;
  }

  if (ncol <= 3) {
    // Two columns x y, or the three of a DIFFAX .spc file (x, then its third column); the data end
    // at the first blank line or at the end line of a resolution curve.
    const std::size_t yc = ncol == 2 ? 1 : 2;
    Data_End end;
    const pl::Column_Result r =
        read_rows(G, line, {.columns = static_cast<std::size_t>(ncol), .end_at_curve_problem = true}, &end);
    if (!below_capacity(G, static_cast<long long>(kept_rows(first_column(r)).size()))) return;
    for (std::size_t k = 0; k < r.rows(); ++k) {
      if (n > 0 && std::fabs(r.at(k, 0) - G.Graviel_Params.X(n, slot)) < X_Tolerance) continue;
      ++n;
      G.Graviel_Params.X(n, slot) = r.at(k, 0);
      G.Graviel_Params.Y(n, slot) = r.at(k, yc);
      set_sigma(G, n, readers::counts_sigma(G.Graviel_Params.Y(n, slot)));
    }
    if (r.failure) {
      const char* err = ncol == 2 ? "Error reading X and Y data" : "Error reading X, Y and sigmas data";
      readers::fail_at(G, r.failure.line, diffax && ncol == 3 && r.failure.line == first_row
                                           ? "Error reading .spc DIFFAX data" : err);
      return;
    }
    G.Graviel_Params.nombre_de_points(slot) = n;
    if (ncol == 2) G.Graviel_Params.TV_format(slot) = 10;
    tof_check(G, name);
    if (G.Plot_State.Lecture_ok) report_data_end(G, name, n, end);
    return;
  }

  // Several Y columns: one pattern per column, from slot 1 on; the data end at a blank line. The
  // slots are written only once the whole file has been read, so that a refused file leaves the
  // patterns already loaded as they were.
  G.Data_Import.multi_column = true;
  const int m = ncol > G.Graviel_Params.MaxCourbes ? G.Graviel_Params.MaxCourbes : ncol - 1;
  Data_End end;
  const pl::Column_Result r = read_rows(G, line, {.columns = static_cast<std::size_t>(m) + 1}, &end);
  const std::vector<std::size_t> kept = kept_rows(first_column(r));
  if (!below_capacity(G, static_cast<long long>(kept.size()))) return;
  if (r.failure) {
    readers::fail_at(G, r.failure.line, "Error reading X and Y data");
    return;
  }
  for (std::size_t k : kept) {
    ++n;
    G.Graviel_Params.X(n, 1) = r.at(k, 0);
    for (int c = 1; c <= m; ++c) G.Graviel_Params.Y(n, c) = r.at(k, static_cast<std::size_t>(c));
    set_sigma(G, n, readers::counts_sigma(r.at(k, 1)));
  }
  for (int k = 1; k <= m; ++k) {
    G.Graviel_Params.nombre_de_points(k) = n;
    if (k > 1)
      for (int i = 1; i <= n; ++i) G.Graviel_Params.X(i, k) = G.Graviel_Params.X(i, 1);
    G.Graviel_Params.data_file(k).format = G.Plot_State.Num_file_format;
    G.Graviel_Params.data_file(k).name = name;
  }
  G.Plot_State.Npat = m;
  G.Plot_State.nb_pattern_to_plot = m;
  tof_check(G, name);
  if (G.Plot_State.Lecture_ok) report_data_end(G, name, n, end);
}

}  // namespace graviel
