/*
 * Supplies values and text for result output, reading them from the job or from the arguments.
 * Background and cell lookups prefer an override and fall back to the general source. Nothing is
 * kept between calls.
 */
#include "tavrel/exports/final_output_data.h"

#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

double phase_value(job::Refinement_Job& J, int S, int slot, int u) { return J.Control.Phase_Pattern_Params.Value(S, slot, u); }

}  // namespace

double Point_Background(job::Refinement_Job& J, int i, int p) {
  return J.Results.Background_Override ? J.Results.Background_Override(i, p) : Get_Background(J, i, p);
}

double Phase_Cell_Value(job::Refinement_Job& J, int k, int j, int p) {
  // A nonzero constant 1 decides for all six, so lengths and angles come from the same source.
  if (J.Control.Cell_Constants(k, 1, p) != 0.0) return J.Control.Cell_Constants(k, j, p);
  const auto& c = J.Control.Phase_Cells(k);
  return j <= 3 ? c.cell_len[j - 1] : c.cell_ang[j - 4];
}

Refl_Code_Fields Decode_Refl_Code(int code) {
  Refl_Code_Fields f;
  // Codes at or below -(1 << 27) give phases from 9 up: q = -1 becomes 9.
  const int q = code / (1 << 27);
  f.Phase = q >= 0 ? q : 8 - q;
  // Widened first, since the lowest int has no positive counterpart.
  const long long m = std::llabs(static_cast<long long>(code));
  f.Type = static_cast<int>((m / (1 << 24)) % 8);
  // Indices carry an offset of 128: a stored 130 reads as 2.
  f.H = static_cast<int>((m / 65536) % 256) - 128;
  f.K = static_cast<int>((m / 256) % 256) - 128;
  f.L = static_cast<int>(m % 256) - 128;
  return f;
}

std::string Quoted_Title(job::Refinement_Job& J) {
  const std::string t = fixfmt::pad(J.Control.Title, 150);
  if (t.compare(0, 4, "COMM") == 0) return fixfmt::trimmed(t.substr(4));
  return fixfmt::trimmed(t);
}

void Put_Lines(int unit, const std::string& text) {
  std::size_t start = 0;
  // Empty text still writes one empty line, as does a trailing line end.
  for (;;) {
    const std::size_t end = text.find('\n', start);
    file_units::write_line(unit, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

double Reflection_Shape_Value(job::Refinement_Job& J, int S, int u, int code, int r, double P) {
  const double e0 = phase_value(J, S, Slot_Shape1, u), e1 = phase_value(J, S, Slot_PX, u);
  switch (code) {
    case 5:
    case 11:
    case 12:
      return e0 + e1 * P;
    case 6:
      // With 1, 0.5 and 0.01 at P = 100: 1 + 0.5 + 0.01 = 1.51.
      return P != 0.0 ? e0 + 100.0 * e1 / P + 1.0e4 * phase_value(J, S, Slot_PY, u) / (P * P) : e0;
    case 7:
    case 9:
    case 10:
      return J.Arrays.GAM(r, u);
    default:
      return e0;
  }
}

}  // namespace tavrel
