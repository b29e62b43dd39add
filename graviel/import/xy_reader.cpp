// Free-format column files (formats 1 and 16): Y only, X Y, X Y sigma, the three
// columns of a DIFFAX .spc file (format 16: X and the third column), or X with several Y columns,
// one pattern per column; the titled, GENERAL, IGOR and .chi layouts are recognised by their
// first lines or the extension.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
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
#include "text/fixed_format.h"

namespace graviel {
namespace {

namespace pl = KSX_Pattern_Layouts;

constexpr double X_Tolerance = 1.0E-6;
constexpr std::size_t Title_Length = 256;  // the pattern title's field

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

// The rows of the data file from the line read last (line) on, by the shared column parser; the
// lines keep the file's numbers.
pl::Column_Result read_rows(Graviel_Job& G, const std::string& line, const pl::Column_Options& options) {
  const int at = G.Data_Import.data_line;
  const pl::Buffer_Source rest = readers::rest_of_data_unit(G);
  pl::Buffer_Source in(line + "\n" + rest.text(), rest.file(), at - 1);
  in.cut_lines(512);  // the reader's line buffer
  return pl::read_columns(in, options);
}

void skip_lines(Graviel_Job& G, int n) {
  std::string l;
  for (int k = 0; k < n; ++k) read_line(G, G.Data_Import.data_unit, l, 512);
}

// The time-of-flight check on the first X x1 of the last slot filled: false, with the box, when
// the data would mix time of flight and constant wavelength.
bool tof_accepts(Graviel_Job& G, const std::string& name, int slot, double x1) {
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
  if (!fail) return true;
  G.Plot_State.info_box = push_kit::Message_Box("! Constant wavelength data cannot be mixed with time of flight data !",
                                   "Graviel message: " + trim(name), platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => ! Problem: constant wavelength data cannot be mixed with time of flight data !");
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
  return false;
}

void tof_check(Graviel_Job& G, const std::string& name) {
  const int slot = G.Plot_State.Npat;
  if (G.Graviel_Params.nombre_de_points(slot) < 1) return;
  tof_accepts(G, name, slot, G.Graviel_Params.X(1, slot));
}

// The file being read and the reader's current line, handed from step to step.
struct Xy_File {
  std::string name, ext;
  int slot = 0;
  std::string line;
  int ncol = 1;
};

// Line 2 is the title, lines 3 to 6 are read and ignored, then "!" comment lines; the data
// follow them and are read as any other column file. False when a line could not be read.
bool skip_xydata_header(Graviel_Job& G, Xy_File& F) {
  const std::string& name = F.name;
  std::string& line = F.line;
  bool got = read_line(G, G.Data_Import.data_unit, line, 512);
  gestion_des_erreurs(G, name, std::string("Error reading \"XYDATA\" line"));
  if (!G.Plot_State.Lecture_ok) return false;
  if (got) G.Text_Fonts.legend_main.text = line.substr(0, Title_Length);
  int header = 2;
  for (int k = 3; k <= 6 && got; ++k) {
    got = read_line(G, G.Data_Import.data_unit, line, 512);
    gestion_des_erreurs(G, name, std::string("Error reading comment line"));
    if (!G.Plot_State.Lecture_ok) return false;
    if (got) header = k;
  }
  while (got) {
    got = read_line(G, G.Data_Import.data_unit, line, 512);
    gestion_des_erreurs(G, name, std::string("Error reading comment line"));
    if (!G.Plot_State.Lecture_ok) return false;
    if (!got || line.empty() || line[0] != '!') break;
    ++header;
  }
  reopen(G, name);
  skip_lines(G, header);
  return true;
}

// IGOR text: two more heading lines, then pairs up to the END line.
void read_igor_pairs(Graviel_Job& G, const Xy_File& F) {
  skip_lines(G, 2);
  pl::Buffer_Source in = readers::rest_of_data_unit(G);
  in.cut_lines(512);  // the reader's line buffer
  const pl::Column_Result r = pl::read_columns(in, {.columns = 2, .blank = pl::Blank_Line::Fault, .end_word = "END"});
  // Up to MaxPoints points; any further line before the END line fails the load, also one that
  // repeats the last X or does not read.
  const std::vector<std::size_t> kept = kept_rows(first_column(r));
  const long long store = G.Graviel_Params.MaxPoints;
  long long wanted = static_cast<long long>(kept.size());
  if (store >= 1 && wanted >= store && (kept[static_cast<std::size_t>(store - 1)] + 1 < r.rows() || r.failure)) wanted = store + 1;
  if (!room_for_points(G, wanted)) return;
  int n = 0;
  for (std::size_t k : kept) {
    ++n;
    G.Graviel_Params.X(n, F.slot) = r.at(k, 0);
    G.Graviel_Params.Y(n, F.slot) = r.at(k, 1);
    set_sigma(G, n, readers::counts_sigma(r.at(k, 1)));
  }
  if (r.failure) {
    readers::fail_at(G, r.failure.line, "Error reading X and Y data");
    return;
  }
  G.Graviel_Params.nombre_de_points(F.slot) = n;
}

// A title line followed by a line of dashes, or else comment lines before the data. False when
// a line could not be read.
bool skip_title_or_comments(Graviel_Job& G, Xy_File& F) {
  const bool got2 = read_line(G, G.Data_Import.data_unit, F.line, 512);
  gestion_des_erreurs(G, F.name, std::string("Error reading line 1"));
  if (!G.Plot_State.Lecture_ok) return false;
  if (!(got2 && F.line.rfind("----------", 0) == 0)) {
    reopen(G, F.name);
    lecture_lignes_commentaires(G, G.Data_Import.data_unit, F.name);
    if (!G.Plot_State.Lecture_ok) return false;
  }
  return true;
}

// The first data line and its number of fields. False when there is none or it is unreadable.
bool first_data_line(Graviel_Job& G, Xy_File& F) {
  if (!next_line(G, F.line) || curve_end(F.line)) {
    // Nothing after the header: reported as an empty file.
    G.Plot_State.info_box = push_kit::Message_Box(F.name + " file contains no data !!", "Graviel message:",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  F.ncol = 1;
  nombre_de_colonnes(G, F.line, F.ncol);
  return G.Plot_State.Lecture_ok;
}

// A .chi file: two more heading lines, the point count on the next, then that many pairs.
void read_chi_file(Graviel_Job& G, const Xy_File& F) {
  skip_lines(G, 2);
  pl::Buffer_Source in = readers::rest_of_data_unit(G);
  in.cut_lines(512);  // the reader's line buffer
  // The count is the first item of its line, read as an integer; a count below 1 reads no pairs.
  int n = 0;
  pl::Layout_Failure f;
  if (!pl::read_count_line(in, n, f, true)) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, F.name, std::string(" ! Error reading the number of points (line 4) !"));
    return;
  }
  if (!room_for_points(G, n)) return;
  // Each pair is read in free format from the next line: a blank line is passed over, a Y on the
  // line after its X completes the pair, and the items after the pair are passed over.
  std::string_view line;
  for (int i = 1; i <= n; ++i) {
    double v[2] = {};
    int got = 0;
    while (got < 2) {
      // A file that ends before its count of pairs is refused too: the pairs it does not hold
      // would keep what the store held before, loaded as points of this file.
      if (!in.next(line)) {
        readers::fail_at(G, in.line_number() + 1, "Error reading X and Y data");
        return;
      }
      for (const std::string& item : free_items(std::string(line))) {
        if (got == 2) break;
        // A value that is no finite number is taken as no number (an infinite X or Y would make
        // the plot's range infinite).
        const std::optional<double> r = read_real(item);
        if (!r || !std::isfinite(*r)) {
          readers::fail_at(G, in.line_number(), "Error reading X and Y data");
          return;
        }
        v[got++] = *r;
      }
    }
    if (i > 1 && std::fabs(v[0] - G.Graviel_Params.X(i - 1, F.slot)) < X_Tolerance) {
      G.Plot_State.info_box = push_kit::Message_Box("!! Continuous points have same X = " + fixfmt::F(v[0], 12, 5) + " values !!",
                                       "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
      G.Plot_State.Lecture_ok = false;
      return;
    }
    G.Graviel_Params.X(i, F.slot) = v[0];
    G.Graviel_Params.Y(i, F.slot) = v[1];
    set_sigma(G, i, readers::counts_sigma(v[1]));
  }
  G.Graviel_Params.nombre_de_points(F.slot) = n;
}

// Y only, X the point number; blank lines passed over.
void read_y_column(Graviel_Job& G, const Xy_File& F) {
  const int first_row = G.Data_Import.data_line;
  int n = 0;
  const pl::Column_Result r = read_rows(G, F.line, {.columns = 1, .blank = pl::Blank_Line::Skipped});
  if (!below_capacity(G, static_cast<long long>(r.rows()))) return;
  for (std::size_t k = 0; k < r.rows(); ++k) {
    ++n;
    G.Graviel_Params.X(n, F.slot) = n;
    G.Graviel_Params.Y(n, F.slot) = r.at(k, 0);
    set_sigma(G, n, readers::counts_sigma(r.at(k, 0)));
  }
  if (r.failure) {
    readers::fail_at(G, r.failure.line, r.failure.line == first_row ? "Error reading X and Y data" : "Error reading Y data");
    return;
  }
  G.Graviel_Params.nombre_de_points(F.slot) = n;
  tof_check(G, F.name);
}

// Two columns x y; three: x, y and sigma (format 1) or the x, -, y of a DIFFAX .spc file
// (format 16). The data end at the first blank line or at the end line of a resolution curve.
void read_xy_columns(Graviel_Job& G, const Xy_File& F) {
  const bool diffax = G.Plot_State.Num_file_format == G.Plot_State.file_format.DIFFAX;
  const int first_row = G.Data_Import.data_line;
  const int ncol = F.ncol;
  int n = 0;
  const bool with_sigma = ncol == 3 && !diffax;
  const std::size_t yc = ncol == 2 || with_sigma ? 1 : 2;
  const pl::Column_Result r = read_rows(G, F.line, {.columns = static_cast<std::size_t>(ncol), .end_at_curve_problem = true});
  if (!below_capacity(G, static_cast<long long>(kept_rows(first_column(r)).size()))) return;
  for (std::size_t k = 0; k < r.rows(); ++k) {
    if (n > 0 && std::fabs(r.at(k, 0) - G.Graviel_Params.X(n, F.slot)) < X_Tolerance) continue;
    ++n;
    G.Graviel_Params.X(n, F.slot) = r.at(k, 0);
    G.Graviel_Params.Y(n, F.slot) = r.at(k, yc);
    const double s = with_sigma ? r.at(k, 2) : readers::counts_sigma(G.Graviel_Params.Y(n, F.slot));
    set_sigma(G, n, s <= Sigma_Floor ? 1.0 : s);
  }
  if (r.failure) {
    const char* err = ncol == 2 ? "Error reading X and Y data" : "Error reading X, Y and sigmas data";
    readers::fail_at(G, r.failure.line, diffax && ncol == 3 && r.failure.line == first_row ? "Error reading .spc DIFFAX data" : err);
    return;
  }
  G.Graviel_Params.nombre_de_points(F.slot) = n;
  if (ncol == 2 || with_sigma) G.Graviel_Params.TV_format(F.slot) = 10;
  if (with_sigma && G.Graviel_Params.raw_sigma.extent(1) >= F.slot) G.Graviel_Params.raw_sigma(F.slot) = 1;
  tof_check(G, F.name);
}

// Several Y columns: one pattern per column, from slot 1 on; the data end at a blank line. The
// slots are written only once the whole file has been read and its first X has passed the
// time-of-flight check, so that a refused file leaves the patterns already loaded as they were
// (written first, a bad row or constant-wavelength columns after time-of-flight patterns would
// destroy loaded work).
void read_several_y_columns(Graviel_Job& G, const Xy_File& F) {
  G.Data_Import.multi_column = true;
  const int ncol = F.ncol;
  int n = 0;
  const int m = ncol > G.Graviel_Params.MaxCourbes ? G.Graviel_Params.MaxCourbes : ncol - 1;
  const pl::Column_Result r = read_rows(G, F.line, {.columns = static_cast<std::size_t>(m) + 1});
  const std::vector<std::size_t> kept = kept_rows(first_column(r));
  if (!below_capacity(G, static_cast<long long>(kept.size()))) return;
  if (r.failure) {
    readers::fail_at(G, r.failure.line, "Error reading X and Y data");
    return;
  }
  // The check is made on the X that the last slot filled would take first: X of column 1.
  if (!kept.empty() && !tof_accepts(G, F.name, m, r.at(kept.front(), 0))) return;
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
    G.Graviel_Params.data_file(k).name = F.name;
  }
  G.Plot_State.Npat = m;
  G.Plot_State.nb_pattern_to_plot = m;
}

}  // namespace

void lecture_fichier_format1(Graviel_Job& G) {
  Xy_File F;
  F.name = trim(G.Plot_State.current_file_name);
  F.ext = extension_of(F.name);
  F.slot = G.Plot_State.Npat;

  // Layout from the first lines.
  if (!reopen(G, F.name)) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, F.name, std::string("Error reading line 1"));
    return;
  }
  read_line(G, G.Data_Import.data_unit, F.line, 512);
  gestion_des_erreurs(G, F.name, std::string("Error reading line 1"));
  if (!G.Plot_State.Lecture_ok) return;
  const std::string first = F.line;
  if (first.rfind("XYDATA", 0) == 0) {
    if (!skip_xydata_header(G, F)) return;
  } else if (first.rfind("GENERAL", 0) == 0 && F.ext.rfind(".int", 0) == 0) {
    skip_lines(G, 1);  // line 1 was read already: line 2 passed over, the data from line 3
  } else if (first.rfind("IGOR", 0) == 0 && F.ext.rfind(".int", 0) == 0) {
    read_igor_pairs(G, F);
    return;
  } else if (!skip_title_or_comments(G, F)) {
    return;
  }

  if (!first_data_line(G, F)) return;
  if (F.ext.rfind(".chi", 0) == 0)
    read_chi_file(G, F);
  else if (F.ncol == 1)
    read_y_column(G, F);
  else if (F.ncol <= 3)
    read_xy_columns(G, F);
  else
    read_several_y_columns(G, F);
}

}  // namespace graviel
