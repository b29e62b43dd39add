// Support of the data-reduction tests: a scratch folder, a whole run in process with its screen
// and keyboard on files, and the lines of the integrated-intensity file read back.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch_folders.h"
#include "text/file_units.h"
#include "tools/sorvik/sorvik.h"
#include "tools/testing/in_process_run.h"

namespace sorvik_tests {

namespace fs = std::filesystem;

// An empty scratch folder of the test, removed at its end.
inline fs::path scratch(const std::string& name) {
  return scratch_folders::make(fs::temp_directory_path() /
                               ("sorvik_" + std::to_string(::getpid()) + "_" + name));
}

inline void write_file(const fs::path& p, const std::string& text) { scratch_folders::write_whole(p, text); }

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Run_Result {
  int status = -1;
  std::string screen;
};

// Runs the program in dir with the words args; keyboard holds the answers, one per line.
inline Run_Result run_sorvik(const fs::path& dir, const std::vector<std::string>& args,
                             const std::string& keyboard = "\n") {
  sorvik::Run_Data run;
  const tool_tests::Screen_Run r = tool_tests::run_on_units(dir, keyboard, run.screen_unit, run.keyboard_unit,
                                                           [&] { return sorvik::Main_Sorvik(run, args); });
  return {r.status, r.screen};
}

// One reflection line of an integrated-intensity file in the standard layout.
struct Int_Line {
  int h = 0, k = 0, l = 0;
  double intensity = 0, sigma = 0, sort_key = 0;
  bool dubious = false;
};

inline std::vector<Int_Line> read_int(const fs::path& p) {
  std::vector<Int_Line> out;
  const auto lines = lines_of(read_file(p));
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string& s = lines[i];
    Int_Line r;
    r.h = std::stoi(s.substr(0, 4));
    r.k = std::stoi(s.substr(4, 4));
    r.l = std::stoi(s.substr(8, 4));
    r.intensity = std::stod(s.substr(12, 14));
    r.sigma = std::stod(s.substr(26, 14));
    r.sort_key = std::stod(s.substr(45, 8));
    r.dubious = s.find("<- Dubious reflection") != std::string::npos;
    out.push_back(r);
  }
  return out;
}

// The number after a label on the screen, or -1.
inline double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(text.substr(at + label.size(), 12));
}

}  // namespace sorvik_tests
