// Fuzz target of the microstructure, sequential .mic, reflection-list and control-file parsers:
// the input is the file, read by each. A bad file must end in a failure with its line inside the
// file (or just past its end), and every value kept must be finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_microstructure.h"
#include "patterns/ksx_layout_reflection_list.h"
#include "fuzz_lines.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

void check_line(const pl::Layout_Failure& f, int lines, bool line_zero_allowed = false) {
  if (f.code == pl::Failure_Code::None) std::abort();
  if (f.line == 0 && line_zero_allowed) return;
  if (f.line < 1 || f.line > lines + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  lines += ksx_fuzz::line_ends(text);
  for (auto read : {pl::read_whp_ass, pl::read_tvmic, pl::read_ipc}) {
    pl::Buffer_Source source(text, "fuzz.mic");
    pl::Mic_List list;
    pl::Layout_Failure f;
    if (!read(source, list, f)) check_line(f, lines);
    for (const pl::Mic_Point& p : list.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
  }
  {
    pl::Buffer_Source source(text, "fuzz.mic");
    std::vector<std::array<int, 3>> hkl;
    pl::Layout_Failure f;
    if (!pl::read_seq_mic_reflections(source, hkl, f)) check_line(f, lines);
    const int n = static_cast<int>(std::min<std::size_t>(hkl.size(), 50));
    for (int k : {1, n}) {
      pl::Buffer_Source again(text, "fuzz.mic");
      std::vector<double> values;
      pl::Layout_Failure g;
      if (!pl::read_seq_mic_values(again, n, k, pl::Mic_Quantity::Size, values, g)) check_line(g, lines, true);
      for (double v : values)
        if (!std::isfinite(v)) std::abort();
    }
  }
  {
    pl::Buffer_Source source(text, "fuzz.txt");
    pl::Reflection_List list;
    pl::Layout_Failure f;
    if (!pl::read_reflection_list(source, list, f)) check_line(f, lines);
    if (list.position.size() != list.text.size()) std::abort();
  }
  {
    pl::Buffer_Source source(text, "fuzz.pcr");
    const pl::Control_File_Values v = pl::read_control_file_values(source);
    if (v.wavelength && !std::isfinite(*v.wavelength)) std::abort();
    if (v.space_group && v.space_group->size() > 20) std::abort();
    for (const pl::Layout_Failure& f : v.faults) check_line(f, lines);
  }
  return 0;
}
