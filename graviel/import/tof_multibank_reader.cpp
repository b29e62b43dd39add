// Multi-bank time-of-flight files (format 14, pattern_readers.h): a line ignored, then one bank
// per "BANK" line, each followed by its "x y sigma" lines; y and sigma are stored times 1000, and
// with RALF on any BANK line every bank is divided by its bin width and loses its last point.
// The first line that is neither a BANK line, a comment nor three numbers (a blank line too)
// ends the reading of the whole file.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graviel/base/macros.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"

namespace graviel {

void lecture_fichier_instrm14(Graviel_Job& G) {
  const std::string name = readers::file_name(G);
  std::string line;
  readers::next_line(G, line);  // the first line is not used
  gestion_des_erreurs(G, name, at_line(G, "Error reading line 1"));
  if (!G.Plot_State.Lecture_ok) return;
  const int first = G.Plot_State.Npat;
  int b = first - 1, banks = 0, k = 0;
  bool ralf = false;
  auto close_bank = [&](int bank) {
    G.Graviel_Params.TV_format(bank) = 14;
    G.Graviel_Params.raw_sigma(bank) = 1;
    G.Graviel_Params.sigma(bank) = 1;
    G.Graviel_Params.data_file(bank).name = name;
    G.Graviel_Params.data_file(bank).format = 14;
  };
  for (;;) {
    const bool got = readers::next_line(G, line, 512);
    if (!got) {
      if (G.Plot_State.ier > 0) gestion_des_erreurs(G, name, at_line(G, line));
      break;
    }
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.compare(0, 4, "BANK") == 0) {
      if (b + 1 > G.Graviel_Params.MaxCourbes) {
        readers::fail_at(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!");
        return;
      }
      ++b;
      ++banks;
      k = 0;
      G.Graviel_Params.nombre_de_points(b) = 0;
      close_bank(b);
      char label[32];
      std::snprintf(label, sizeof label, " BANK: %d", b);
      G.Graviel_Params.data_file(b).title = label;
      if (line.find("RALF") != std::string::npos) ralf = true;
      continue;
    }
    std::vector<double> v;
    const bool point = read_numbers(line, 3, v);
    if (banks == 0) {
      // Before the first BANK line there is no slot for points: such a point is refused, and
      // the other lines there are passed over as heading lines, rather than ending a read
      // that found nothing.
      if (point) {
        readers::fail_at(G, "Error reading data: no BANK line before the data");
        return;
      }
      continue;
    }
    if (!point) break;
    // A value that is no finite number has no place on the plot: an infinite one makes the plot's
    // range infinite, and the graduation step an integer made of it (a crash).
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
      readers::fail_at(G, "Error reading data: a value is not a finite number");
      return;
    }
    if (!below_capacity(G, k)) return;
    ++k;
    G.Graviel_Params.X(k, b) = v[0];
    G.Graviel_Params.Y(k, b) = 1000.0 * v[1];
    G.Graviel_Params.sigY(k, b) = 1000.0 * v[2];
    G.Graviel_Params.nombre_de_points(b) = k;
  }
  if (banks == 0) {
    // A file without a BANK line holds no pattern: a failure, not an empty success.
    readers::fail_at(G, "Error reading data: no BANK line in the file");
    return;
  }
  close_bank(b);
  if (ralf) {
    for (int bank = first; bank <= b; ++bank) {
      const int n = G.Graviel_Params.nombre_de_points(bank);
      for (int i = 1; i < n; ++i) {
        const double dx = G.Graviel_Params.X(i + 1, bank) - G.Graviel_Params.X(i, bank);
        const double w = dx != 0.0 ? 1.0 / dx : 1.0;  // two equal abscissae: no division by zero
        G.Graviel_Params.Y(i, bank) *= w;
        G.Graviel_Params.sigY(i, bank) *= w;
      }
      if (n > 0) G.Graviel_Params.nombre_de_points(bank) = n - 1;
    }
  }
  G.Plot_State.Npat = first - 1 + banks;
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  G.Plot_State.data_tof = true;
  G.Plot_State.data_2theta = false;
  G.Plot_State.data_energy = false;
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
