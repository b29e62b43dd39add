// Multi-bank time-of-flight files (format 14, pattern_readers.h): a title, a free heading, then
// one block of time-of-flight, intensity, sigma lines per detector bank, each opened by a BANK
// line; every bank becomes a pattern of its own.
#include <cstdio>

#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "text/file_names.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
using readers::next_line;

}  // namespace

void lecture_fichier_instrm14() {
  const std::string name = file_name();
  std::string line;
  // The title line; the end of the file counts as a good read.
  if (!next_line(line, 512)) {
    if (ier > 0) {
      fail_at("Error reading line 1");
      return;
    }
    line.clear();
  }
  Lecture_ok = true;
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  int b = Npat - 1, banks = 0, k = 0;
  bool ralf = false;
  auto close_bank = [&](int bank) {
    TV_format(bank) = 14;
    raw_sigma(bank) = 1;
    sigma(bank) = 1;
    data_file(bank).name = name;
    data_file(bank).format = 14;
  };
  for (;;) {
    if (!next_line(line)) {
      if (ier > 0) {
        fail_at(line);
        return;
      }
      break;
    }
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.rfind("BANK", 0) == 0) {
      if (b + 1 > MaxCourbes) {
        fail_at("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!");
        return;
      }
      if (banks > 0) close_bank(b);
      ++b;
      ++banks;
      nombre_de_points(b) = 0;
      close_bank(b);
      char label[32];
      std::snprintf(label, sizeof label, " BANK: %d", banks);
      data_file(b).title = label;
      if (line.find("RALF") != std::string::npos) ralf = true;
      k = 0;
      continue;
    }
    std::vector<double> v;
    if (!read_numbers(line, 3, v)) break;
    if (banks == 0) {
      fail_at("Error reading data: no BANK line before the data");
      return;
    }
    if (k >= MaxPoints) {
      increase_maxpoints(MaxPoints + 1);
      return;
    }
    ++k;
    X(k, b) = v[0];
    Y(k, b) = 1000.0 * v[1];
    sigY(k, b) = 1000.0 * v[2];
    nombre_de_points(b) = k;
  }
  if (banks == 0) {
    fail_at("Error reading data: no BANK line in the file");
    return;
  }
  close_bank(b);
  if (ralf) {
    for (int bank = Npat; bank <= b; ++bank) {
      const int n = nombre_de_points(bank);
      for (int i = 1; i < n; ++i) {
        const double dx = X(i + 1, bank) - X(i, bank);
        const double w = dx != 0.0 ? 1.0 / dx : 1.0;
        Y(i, bank) *= w;
        sigY(i, bank) *= w;
      }
      if (n > 0) nombre_de_points(bank) = n - 1;
    }
  }
  Npat = Npat - 1 + banks;
  nb_pattern_to_plot = Npat;
  data_tof = true;
  data_2theta = false;
  data_energy = false;
  Lecture_ok = true;
}

}  // namespace graviel
