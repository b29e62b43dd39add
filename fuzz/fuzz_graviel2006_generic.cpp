// Fuzz target of the newer plotting program's generic-graphics readers: generic data files and
// sequential-refinement summaries (the first byte chooses which). A bad file must end in a
// refusal, never in a crash, and leave a store whose drawing reads inside its arrays.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/job/graviel2006_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel2006;
  if (size < 1 || size > ksx_fuzz::Max_Input) return 0;
  const bool summary = data[0] & 1;
  const std::vector<std::string> lines = ksx_fuzz::to_lines(data + 1, size - 1);
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  Reset_Generic_Store(G);
  std::string message;
  if (summary) {
    if (Read_SEQ_Lines(G, lines, message) == 0) {
      for (auto& t : G.Generic_Graphics.Generic.sel_y) t = 1;
      Fill_SEQ_Curves(G);
    }
  } else {
    Read_GDF_Lines(G, lines, message);
  }
  const auto& g = G.Generic_Graphics.Generic;
  if (g.drawable_curves() > g.cols || g.X.size() != static_cast<std::size_t>(g.rows) * g.cols) __builtin_trap();
  for (int j = 1; j <= g.drawable_curves(); ++j)
    if (g.drawable_points(j) > g.rows) __builtin_trap();
  return 0;
}
