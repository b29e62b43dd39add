/*
 * Helpers for result output that choose the background or cell value for a pattern, unpack
 * reflection codes and prepare the title and text lines.
 */
#include "tavrel/results/final_output_data.h"

#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

double Point_Background(int i, int p) {
  auto& J = job::Job();
  return J.Results.Background_Override ? J.Results.Background_Override(i, p) : Get_Background(i, p);
}

double Phase_Cell_Value(int k, int j, int p) {
  auto& J = job::Job();
  // A nonzero first constant selects the pattern's own set for every j; otherwise the phase's cell
  // serves, with j = 4 reading cell_ang[0].
  if (J.Control.Cell_Constants(k, 1, p) != 0.0) return J.Control.Cell_Constants(k, j, p);
  const auto& c = J.Control.Phase_Cells(k);
  return j <= 3 ? c.cell_len[j - 1] : c.cell_ang[j - 4];
}

Refl_Code_Fields Decode_Refl_Code(int code) {
  Refl_Code_Fields f;
  const int q = code / (1 << 27);
  // Division truncates toward zero; a quotient of -1 gives phase 9.
  f.Phase = q >= 0 ? q : 8 - q;
  // Widened first because the lowest int has no positive counterpart in int.
  const long long m = std::llabs(static_cast<long long>(code));
  f.Type = static_cast<int>((m / (1 << 24)) % 8);
  // Indices are bytes offset by 128: a stored 131 means 3.
  f.H = static_cast<int>((m / 65536) % 256) - 128;
  f.K = static_cast<int>((m / 256) % 256) - 128;
  f.L = static_cast<int>(m % 256) - 128;
  return f;
}

std::string Quoted_Title() {
  const std::string t = fixfmt::pad(job::Job().Control.Title, 150);
  if (t.compare(0, 4, "COMM") == 0) return fixfmt::trimmed(t.substr(4));
  return fixfmt::trimmed(t);
}

void Put_Lines(int unit, const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    file_units::write_line(unit, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Text ending in a newline therefore writes a final empty line.
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

}  // namespace tavrel
