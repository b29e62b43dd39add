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

// The cost of a run grows with what it is asked to list and map and with the number of atoms
// in a cubic angstrom, not with its faults: inputs that ask for a map of more than 16^3 points
// or a range above 4 A (a MAP line that the program does not read asks for 32^3 points), a
// distance or angle limit above 4 A, or a cell edge below 3 A are left out; a crash does not
// need a larger job to show.
bool job_too_large(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) {
    const std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos) continue;
    line.erase(0, p);
    std::string key = line.substr(0, 4);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<double> v = values_of(line);
    auto above = [&](std::size_t k, double limit) { return k < v.size() && !(std::abs(v[k]) <= limit); };
    if (key.rfind("MAP", 0) == 0) {
      if (v.size() < 5 || !(std::abs(v[0] * v[1] * v[2]) <= 4096) || above(4, 4.0)) return true;
    } else if (key == "DMAX") {
      if (above(0, 4.0) || above(1, 4.0)) return true;
    } else if (key == "CELL") {
      for (std::size_t k = 0; k < 3 && k < v.size(); ++k)
        if (!(std::abs(v[k]) >= 3.0)) return true;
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
