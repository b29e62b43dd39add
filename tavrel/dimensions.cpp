#include "tavrel/dimensions.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace tavrel {

namespace {

namespace fs = std::filesystem;

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The value of one line: the text between the first "=" and the first "!" as an integer.
bool line_value(const std::string& raw, int& value) {
  const std::string line = raw.substr(0, 80);
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  const auto bang = line.find('!', eq + 1);
  if (bang == std::string::npos) return false;
  std::string text = line.substr(eq + 1, bang - eq - 1);
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const auto last = text.find_last_not_of(" \t");
  text = text.substr(first, last - first + 1);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  int v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  // A zero or negative limit would leave the arrays empty: treated as unreadable.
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

}  // namespace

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
    Write_Message(J, "=>       WARNING: error opening file tavrel.dim (" + file_units::failure_reason(Dimension_Unit) + ")");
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
}

int Point_Count_Width(std::initializer_list<long long> numbers) {
  int width = 5;
  for (long long v : numbers) width = std::max(width, 1 + static_cast<int>(std::to_string(v).size()));
  return width;
}

}  // namespace tavrel
