// The status and stop-request file "tavrel.tmp", shared by the windowed refinement program
// (which polls it) and the plotting program (which writes the stop request and reads the
// status): one place rule and one reading of its line for both.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "text/text_lines.h"

namespace tavrel_tmp {

// "tavrel.tmp" in folder (the value of TAVREL), or in the current folder when folder is blank.
inline std::string path_in(const std::string& folder, char separator) {
  std::string f = folder;
  while (!f.empty() && f.back() == ' ') f.pop_back();
  if (f.find_first_not_of(' ') == std::string::npos) return "tavrel.tmp";
  if (f.back() == separator) f.pop_back();
  return f + separator + "tavrel.tmp";
}

// The first line of the file (at most 256 characters, a carriage return dropped), left-adjusted
// and without trailing blanks; nullopt when there is no file or it holds no line.
inline std::optional<std::string> read_line(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path);
  std::string line;
  if (!in || !file_units::get_line(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 256) line.resize(256);
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  line.erase(0, first);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace tavrel_tmp
