// Multi-bank time-of-flight files (format 14, pattern_readers.h), read by the shared parser:
// every bank becomes a pattern of its own, x as written, y and sigma times the file's fac_y
// (1000 when it gives none), with RALF binning divided by the bin width.
#include <cstdio>

#include "graviel/base/macros.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "patterns/ksx_layout_gsas.h"
#include "text/file_names.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
using readers::rest_of_data_unit;

}  // namespace

void lecture_fichier_instrm14(Graviel_Job& G) {
  namespace pl = KSX_Pattern_Layouts;
  const std::string name = file_name(G);
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  pl::Buffer_Source source = rest_of_data_unit(G);
  const int before = source.line_number();
  pl::Tof_Multibank_Heading heading;
  if (!pl::read_tof_multibank_heading(source, heading)) {
    const pl::Layout_Failure& f = heading.failure;
    if (f.code == pl::Failure_Code::Bad_Value) {
      fail_at(G, f.line, "Error reading data: " + f.detail);
      return;
    }
    // Points in a file without BANK line: named at the first of them.
    for (std::size_t k = 0; k < heading.comments.size(); ++k)
      if (pl::starts_with_reals(heading.comments[k], 3)) {
        fail_at(G, before + 2 + static_cast<int>(k), "Error reading data: no BANK line before the data");
        return;
      }
    fail_at(G, f.line, "Error reading data: no BANK line in the file");
    return;
  }
  G.Plot_State.Lecture_ok = true;
  const double factor = heading.fac_y.value_or(1000.0);
  int b = G.Plot_State.Npat - 1, banks = 0;
  auto close_bank = [&](int bank) {
    G.Graviel_Params.TV_format(bank) = 14;
    G.Graviel_Params.raw_sigma(bank) = 1;
    G.Graviel_Params.sigma(bank) = 1;
    G.Graviel_Params.data_file(bank).name = name;
    G.Graviel_Params.data_file(bank).format = 14;
  };
  std::string next = heading.first_bank_line;
  while (!next.empty()) {
    if (b + 1 > G.Graviel_Params.MaxCourbes) {
      fail_at(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!");
      return;
    }
    if (banks > 0) close_bank(b);
    ++b;
    ++banks;
    G.Graviel_Params.nombre_de_points(b) = 0;
    close_bank(b);
    char label[32];
    std::snprintf(label, sizeof label, " BANK: %d", banks);
    G.Graviel_Params.data_file(b).title = label;
    pl::Layout_Result bank;
    if (!pl::read_tof_multibank_bank(source, bank, next)) {
      fail_at(G, bank.failure.line, "Error reading data");
      return;
    }
    std::string_view bank_line;
    if (!next.empty()) source.next(bank_line);  // the BANK line of the next bank
    const int n = static_cast<int>(bank.points());
    if (!room_for_points(G, n)) return;
    for (int k = 1; k <= n; ++k) {
      const auto j = static_cast<std::size_t>(k - 1);
      G.Graviel_Params.X(k, b) = bank.x[j];
      G.Graviel_Params.Y(k, b) = factor * bank.y[j];
      G.Graviel_Params.sigY(k, b) = factor * bank.esd[j];
    }
    G.Graviel_Params.nombre_de_points(b) = n;
  }
  close_bank(b);
  if (heading.ralf) {
    for (int bank = G.Plot_State.Npat; bank <= b; ++bank) {
      const int n = G.Graviel_Params.nombre_de_points(bank);
      for (int i = 1; i < n; ++i) {
        const double dx = G.Graviel_Params.X(i + 1, bank) - G.Graviel_Params.X(i, bank);
        const double w = dx != 0.0 ? 1.0 / dx : 1.0;
        G.Graviel_Params.Y(i, bank) *= w;
        G.Graviel_Params.sigY(i, bank) *= w;
      }
      if (n > 0) G.Graviel_Params.nombre_de_points(bank) = n - 1;
    }
  }
  G.Plot_State.Npat = G.Plot_State.Npat - 1 + banks;
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  G.Plot_State.data_tof = true;
  G.Plot_State.data_2theta = false;
  G.Plot_State.data_energy = false;
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
