#include "tavrel/dimensions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/file_units.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

namespace fs = std::filesystem;

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The value of one line: the text between the first "=" and the first "!" read as an integer
// in free format (its first item, up to a blank, comma or slash; what follows is not read).
bool line_value(const std::string& raw, int& value) {
  const std::string line = raw.substr(0, 80);
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  const auto bang = line.find('!');
  if (bang == std::string::npos || bang <= eq) return false;
  std::string text = line.substr(eq + 1, bang - eq - 1);
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const auto end = text.find_first_of(" \t,/", first);
  text = text.substr(first, end == std::string::npos ? std::string::npos : end - first);
  const std::optional<int> read = number_words::whole_int(text);
  if (!read) return false;
  const int v = *read;
  // A zero or negative limit is treated as unreadable: it leaves arrays empty that the run
  // indexes all the same (the overlap slots are counted modulo MaxOVERL), which would crash it.
  if (v <= 0) return false;
  value = v;
  return true;
}

struct Limit_Text {
  const char* warning;
  const char* standard;
};

const Limit_Text limit_texts[4] = {
    {"=>       WARNING: error reading MaxPOINT in file tavrel.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {"=>       WARNING: error reading MaxREFLX  in file tavrel.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {"=>       WARNING: error reading MaxPARAM  in file tavrel.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {"=>       WARNING: error reading MaxOVERL  in file tavrel.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
};

// Each limit is an index of 32-bit arithmetic, and the program adds indices to it (MaxPARAM + 1
// is an index of VALX, MaxPOINT + reflection counts of the integrated data): at most half the
// 32-bit range leaves room for those sums.
constexpr long long Largest_Limit = INT_MAX / 2;

}  // namespace

std::string Dimension_Limits_Error(const Run_Dimensions_Type& d, int num_patterns) {
  const struct {
    const char* name;
    int value;
  } limits[4] = {{"MaxPOINT", d.MaxPOINT}, {"MaxREFLX", d.MaxREFLX}, {"MaxPARAM", d.MaxPARAM}, {"MaxOVERL", d.MaxOVERL}};
  for (const auto& l : limits)
    if (l.value > Largest_Limit)
      return l.name + (" = " + std::to_string(l.value)) + " is above " + std::to_string(Largest_Limit) +
             ", the largest the 32-bit indices of the arrays allow";
  // The bytes of the arrays as global_arrays_types.h counts them; the large products first.
  const long double M = std::max(d.MaxPARAM, 0), O = std::max(d.MaxOVERL, 0), R = std::max(d.MaxREFLX, 0),
                    P = std::max(d.MaxPOINT, 0), N = std::max(num_patterns, 1);
  const struct {
    const char* product;
    long double bytes;
  } parts[] = {
      {"MaxPARAM x MaxPARAM", 8 * M * M},
      {"MaxOVERL x MaxPARAM", 8 * O * M},
      {"MaxPOINT x patterns", 44 * P * N + 8 * P * std::max(N, 2.0L)},
      {"MaxREFLX x patterns", 316 * R * N + 98 * R + 52 * N},
      {"MaxPARAM and MaxOVERL", 184 * M + 16 + 24 * O},
  };
  long double total = 0;
  for (const auto& part : parts) total += part.bytes;
  constexpr long double most = static_cast<long double>(std::numeric_limits<std::ptrdiff_t>::max());
  if (total > most) {
    const auto* largest = std::max_element(std::begin(parts), std::end(parts), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
    return std::string("the arrays need more bytes than a process can address (") + largest->product + " alone " +
           KSX_String_Utilities::pack_string(fixfmt::ES(static_cast<double>(largest->bytes), 12, 4, 2)) + " bytes)";
  }
  return {};
}

std::string Find_Dimension_File(job::Refinement_Job& J) {
  if (file_exists(Dimension_File_Name)) return Dimension_File_Name;
  const char* env = std::getenv("TAVREL");
  std::string dir = env ? std::string(env).substr(0, 256) : std::string();
  while (!dir.empty() && dir.back() == ' ') dir.pop_back();
  if (dir.empty()) return {};
  const std::string sep = J.Status.OS_Tag == "WIN" ? "\\" : (J.Status.OS_Tag == "LIN" || J.Status.OS_Tag == "SOL" || J.Status.OS_Tag == "MAC") ? "/" : "";
  if (!sep.empty() && dir.back() != sep[0]) dir += sep;
  const std::string path = dir + Dimension_File_Name;
  return file_exists(path) ? path : std::string();
}

void Read_Dimension_File(job::Refinement_Job& J) {
  J.Run_Dimensions = Standard_Dimensions;
  const std::string path = Find_Dimension_File(J);
  if (path.empty()) return;
  file_units::close(Dimension_Unit);
  if (file_units::open(Dimension_Unit, path, file_units::Mode::Read) != file_units::IO_OK) {
    Write_Message(J, "=>       WARNING: error opening file tavrel.dim");
    Write_Message(J, "                  Standard dimensions are adopted");
    return;
  }
  int* limits[4] = {&J.Run_Dimensions.MaxPOINT, &J.Run_Dimensions.MaxREFLX,
                    &J.Run_Dimensions.MaxPARAM, &J.Run_Dimensions.MaxOVERL};
  for (int k = 0; k < 4; ++k) {
    std::string line;
    int v = 0;
    if (file_units::read_line(Dimension_Unit, line) == file_units::IO_OK && line_value(line, v)) {
      *limits[k] = v;
    } else {
      Write_Message(J, limit_texts[k].warning);
      Write_Message(J, limit_texts[k].standard);
    }
  }
  file_units::close(Dimension_Unit);
  const std::string error = Dimension_Limits_Error(J.Run_Dimensions, J.Control.Pattern_Count);
  if (!error.empty()) {
    Write_Message(J, " => Error in the dimension file " + path + ": " + error);
    Write_Message_Stop(J, " => Dimensions of tavrel.dim too large for the arrays: lower them", true);
  }
}

}  // namespace tavrel
