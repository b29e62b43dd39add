// Fuzz target of the bond-valence program: the input is its KXF file (structure and keyword
// lines), run as the program runs it.
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>

#include "fuzz_input.h"
#include "fuzz_tool_support.h"
#include "text/file_units.h"
#include "tools/valsum/valsum.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_valsum_input");
  return 0;
}

namespace {

// The cost of a bond-valence map grows with its grid, not with its faults: inputs whose MAP line
// asks for more than 32^3 points are left out, as a crash does not need a larger map to show.
bool map_too_large(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) {
    std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line.size() < p + 3) continue;
    std::string key = line.substr(p, 3);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key != "MAP") continue;
    std::string rest = line.substr(p + 3);
    for (char& c : rest)
      if (c == ',' || c == '\t') c = ' ';
    std::istringstream words(rest);
    double points = 1;
    for (int k = 0; k < 3; ++k) {
      double n = 0;
      if (!(words >> n)) break;
      points *= std::abs(n);
    }
    if (!(points <= 32768)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input || map_too_large(data, size)) return 0;
  ksx_fuzz_tools::write_input("job.kxf", data, size);
  ksx_fuzz::reset_errors();
  valsum::Main_Valsum({"job"});
  file_units::close_all();
  return 0;
}
