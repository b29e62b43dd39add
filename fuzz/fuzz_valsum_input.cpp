// Fuzz target of the bond-valence program: the input is its KXF file (structure and keyword
// lines), run as the program runs it.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_tool_support.h"
#include "text/file_units.h"
#include "tools/valsum/valsum.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_valsum_input");
  return 0;
}

namespace {

// The values after a keyword, as the program reads them: from the first blank of the line, the
// words between blanks and commas, as numbers (0 for a word that is no number).
std::vector<double> values_of(const std::string& line) {
  std::vector<double> v;
  const std::size_t p = line.find(' ');
  if (p == std::string::npos) return v;
  std::string rest = line.substr(p);
  for (char& c : rest)
    if (c == ',' || c == '\t') c = ' ';
  std::istringstream words(rest);
  for (std::string w; words >> w;) {
    char* end = nullptr;
    const double x = std::strtod(w.c_str(), &end);
    v.push_back(end == w.c_str() ? 0.0 : x);
  }
  return v;
}

// The cost of a run grows with what it is asked to list and map, not with its faults: inputs
// whose MAP line asks for more than 16^3 points or a range above 4 A, or whose DMAX line sets a
// distance or angle limit above 4 A (hundreds of thousands of terms in a dense cell), are left
// out; a crash does not need a larger job to show.
bool job_too_large(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) {
    const std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos) continue;
    line.erase(0, p);
    std::string key = line.substr(0, 4);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<double> v = values_of(line);
    if (key.rfind("MAP", 0) == 0) {
      double points = 1;
      for (std::size_t k = 0; k < 3 && k < v.size(); ++k) points *= std::abs(v[k]);
      if (!(points <= 4096) || (v.size() > 4 && !(std::abs(v[4]) <= 4.0))) return true;
    } else if (key == "DMAX") {
      for (std::size_t k = 0; k < 2 && k < v.size(); ++k)
        if (!(std::abs(v[k]) <= 4.0)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input || job_too_large(data, size)) return 0;
  ksx_fuzz_tools::write_input("job.kxf", data, size);
  ksx_fuzz::reset_errors();
  valsum::Main_Valsum({"job"});
  file_units::close_all();
  return 0;
}
