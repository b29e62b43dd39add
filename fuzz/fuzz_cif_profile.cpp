// Fuzz target of the CIF powder-profile parser: the input is a CIF file, read from its first line
// and from its middle. A fault must name a line inside the file; every point and reflection kept
// must be finite, with a line inside the part read, and the columns of a profile must agree.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/ksx_cif_profile.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace cp = KSX_Cif_Profile;
  if (size > ksx_fuzz::Max_Input) return 0;
  const std::vector<std::string> lines = ksx_fuzz::to_lines(data, size);
  const int n = static_cast<int>(lines.size());
  const cp::Cif_Diffractogram_List list = cp::read_diffractogram_list(lines);
  if (list.count < 0 || list.last_line < 0 || list.last_line > n || (list.count == 0) != (list.last_line == 0))
    std::abort();
  auto check = [&](int first) {
    cp::Cif_Profile_Read r;
    const bool ok = cp::read_cif_profile(lines, first, r);
    if (ok != r.ok() || ok == bool(r.failure)) std::abort();
    if (!ok && (r.failure.line < first || r.failure.line > n)) std::abort();
    if (r.last_line < first - 1 || r.last_line > n) std::abort();
    if (r.wavelength && !std::isfinite(*r.wavelength)) std::abort();
    if (!r.reflections.empty() && !r.reflection_loop) std::abort();
    for (const cp::Cif_Profile_Loop& p : r.profiles) {
      const std::size_t m = p.points.x.size();
      if (p.points.y.size() != m || p.calc.size() != m || p.lines.size() != m || p.d.size() != (p.has_d ? m : 0))
        std::abort();
      for (std::size_t i = 0; i < m; ++i)
        if (!std::isfinite(p.points.x[i]) || !std::isfinite(p.points.y[i]) || !std::isfinite(p.calc[i]) ||
            (p.has_d && !std::isfinite(p.d[i])) || p.lines[i] < first || p.lines[i] > n)
          std::abort();
    }
    for (const cp::Cif_Reflection& h : r.reflections)
      if (!std::isfinite(h.h + h.k + h.l + h.d + h.f2_meas + h.f2_calc + h.phase_calc) || h.line < first ||
          h.line > n)
        std::abort();
  };
  for (const int first : {1, n / 2 + 1, list.last_line + 1}) check(first);
  return 0;
}
