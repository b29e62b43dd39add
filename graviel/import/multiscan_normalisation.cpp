// Constant-time normalisation of multiscan data (raw_readers.h).
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/base/text_windows.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Norm_Unit = 76;  // unit of the merged file
constexpr double Same_X = 1.0E-6;

std::string data_line3(double x, double y, double s) {
  return " " + fixfmt::F(x, 15, 5) + " " + fixfmt::F(y, 15, 5) + " " + fixfmt::F(s, 15, 5);
}

}  // namespace

void constant_time_normalization(Graviel_Job& G, const std::string& origin) {
  const bool from_cmd = !trim(origin).empty() && origin.substr(0, 3) == "CMD";
  const int fmt = G.Plot_State.Num_file_format;
  if (fmt != G.Plot_State.file_format.UXD_multi && fmt != G.Plot_State.file_format.XRDML_multi) {
    readers::box(G, "This routine is adapted for multiscans data files !", "Graviel message: constant time normalization");
    return;
  }
  const int n = G.Plot_State.Npat;
  long long total = 0;
  double seconds = 0.0;
  for (int p = 1; p <= n; ++p) {
    total += G.Graviel_Params.nombre_de_points(p);
    seconds += G.Graviel_Params.Moniteur(p) * G.Graviel_Params.nombre_de_points(p);
  }
  if (total > G.Graviel_Params.MaxPoints) {
    increase_maxpoints(G, static_cast<int>(total));
    return;
  }
  const int N = static_cast<int>(total);
  const double T = N > 0 ? seconds / N : 0.0;

  // The output file, beside the data file rather than in the program's current folder: the
  // program does not move to the folder of the file it loads, so data files of one name in two
  // folders would each write the current folder's file, over the other's merged pattern.
  std::string bare, folder;
  get_name_directory(trim(G.Plot_State.current_file_name), bare, folder);
  const std::size_t dot = bare.rfind('.');
  const std::string stem = dot == std::string::npos ? std::string() : bare.substr(0, dot);
  const std::string out_name = stem + "_INSTRM10.dat";
  const std::string out_path = folder + out_name;
  // A file that cannot be opened or closed is said with the system's reason and ends the
  // command: going on would report it created and read back a file not written (or an older one).
  if (open_output_unit(G, Norm_Unit, out_path, file_units::Mode::Replace) != file_units::IO_OK) {
    readers::box(G, " => Error writing file: " + out_path + " (" + output_failure_reason(G, Norm_Unit) + ")", "Graviel message:");
    return;
  }

  if (G.Raw_Readers.normalisation_window != 0 && platform::Windows.count(G.Raw_Readers.normalisation_window))
    platform::close_window(G.Raw_Readers.normalisation_window);
  std::string report;
  auto both = [&](const std::string& file_text, const std::string* window_text) {
    file_units::write_line(Norm_Unit, file_text);
    if (window_text) report += *window_text + "\n";
  };
  auto file_only = [&](const std::string& t) { both(t, nullptr); };
  const bool uxd = fmt == G.Plot_State.file_format.UXD_multi;
  file_only("! file created from: " + stem + (uxd ? ".uxd" : ".xrdml"));
  file_only("! ");
  file_only("! DATE:              " + trim(G.Raw_Readers.work_text));
  file_only("! SAMPLE:            " + trim(G.Text_Fonts.legend_main.text));
  file_only("! DIFFRACTOMETER:    ");
  file_only("! WAVE (A):          " + fixfmt::F(G.Graviel_Params.longueur_d_onde(1), 10, 5));
  const std::string blank = " ";
  both("! ", &blank);
  const std::string head_window =
      "   Scan number       2Theta_min       2Theta_max             Step        time(sec)     npts      total_time (min)";
  both("!   Scan number       2Theta_min       2Theta_max             Step        time(sec)    npts      total_time (min)",
       &head_window);
  report += " \n";
  for (int p = 1; p <= n; ++p) {
    std::string row = fixfmt::I(p, 3) + std::string(5, ' ');
    for (double v : {G.Graviel_Params.Xmin(p), G.Graviel_Params.Xmax(p), G.Graviel_Params.step_size(p), G.Graviel_Params.Moniteur(p)}) row += "  " + fixfmt::F(v, 15, 5);
    row += fixfmt::I(G.Graviel_Params.nombre_de_points(p), 8) + std::string(10, ' ') +
           fixfmt::F(G.Graviel_Params.Moniteur(p) * G.Graviel_Params.nombre_de_points(p) * 0.016666668, 8, 0);
    const std::string w = "      #" + row;
    both("!     #" + row, &w);
  }
  both("!", &blank);
  const std::string l1 = fixfmt::F(T, 15, 5) + " sec.", l2 = fixfmt::I(N, 8), l3 = fixfmt::F(seconds * 2.7777778E-4, 8, 1);
  const std::string w1 = "  data are normalised to a constant acquisition time: " + l1,
                    w2 = "  total number of points     : " + l2, w3 = "  total counting time (hours): " + l3;
  both("! data are normalised to a constant acquisition time: " + l1, &w1);
  both("! total number of points     : " + l2, &w2);
  both("! total counting time (hours): " + l3, &w3);
  file_only("!");
  file_only("!" + std::string(120, '-'));

  // The points, each brought to the common counting time. The sigmas are kept here, not in the
  // store's first sigma column: from a command file the scans stay loaded, and the fits and
  // exports that follow would use the merged, normalised sigmas in place of the scans' own.
  std::vector<double> x, y, s;
  x.reserve(static_cast<std::size_t>(N));
  for (int p = 1; p <= n; ++p)
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) {
      x.push_back(G.Graviel_Params.X(i, p));
      y.push_back(T * G.Graviel_Params.Y(i, p) / G.Graviel_Params.Moniteur(p));
      s.push_back(T * std::sqrt(std::fabs(G.Graviel_Params.Y(i, p))) / G.Graviel_Params.Moniteur(p));
    }
  if (n < 2) {
    for (std::size_t k = 0; k < x.size(); ++k) file_units::write_line(Norm_Unit, data_line3(x[k], y[k], s[k]));
  } else {
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    for (std::size_t k = 0; k < order.size();) {
      std::size_t end = k + 1;
      while (end < order.size() && std::fabs(x[order[end]] - x[order[end - 1]]) < Same_X) ++end;
      if (end - k == 1) {
        file_units::write_line(Norm_Unit, data_line3(x[order[k]], y[order[k]], s[order[k]]));
      } else {
        double sy = 0.0, ss = 0.0;
        for (std::size_t j = k; j < end; ++j) {
          sy += y[order[j]];
          ss += s[order[j]];
        }
        const double m = static_cast<double>(end - k);
        file_units::write_line(Norm_Unit, data_line3(x[order[end - 2]], sy / m, ss / m));
      }
      k = end;
    }
  }
  if (file_units::close(Norm_Unit) != file_units::IO_OK) {
    readers::box(G, " => Error writing file: " + out_path + " (" + output_failure_reason(G, Norm_Unit) + ")", "Graviel message:");
    return;
  }
  G.Raw_Readers.normalisation_window =
      text_window(uxd ? " Constant time normalization of UXD data:  " : " Constant time normalization of XRDML data:  ",
                  report, Screen_Place{0.2, 0.05, 0.6, 0.35}, true);
  if (from_cmd) return;

  readers::box(G, trim(" >> The " + out_name + " file has been created. "), "Graviel message:");
  G.Text_Fonts.legend_filename.write = true;
  G.Plot_State.Num_file_format = G.Plot_State.file_format.XY;
  G.Plot_State.Npat = 0;
  G.Plot_State.nb_pattern_to_plot = 0;
  // The merged file is read back by its whole name, not cut to 256 characters: cut, a name in a
  // long folder would be another file ("ms_INSTRM10.d"), loaded and shown as the merged pattern.
  G.Plot_State.current_file_name = out_path;
  lecture_fichier(G);
  if (G.Plot_State.Lecture_ok) {
    modification_menus(G);
    call_dessin(G);
  }
}

}  // namespace graviel
