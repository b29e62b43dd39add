// Whole-program test support of the console tools run inside the test process: the program's
// keyboard read from a file of answers and its screen written to a file, both on units of their
// own for the run.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text/file_units.h"

namespace tool_tests {

struct Screen_Run {
  int status = -1;
  std::string screen;
};

// Runs main() in dir with keyboard_unit reading the answers of keyboard (one per line) from
// unit 60 and screen_unit writing to unit 61 (screen.txt); both are set back to 5 and 6 after.
template <class Main>
Screen_Run run_on_units(const std::filesystem::path& dir, const std::string& keyboard, int& screen_unit,
                        int& keyboard_unit, Main main) {
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::ofstream("keyboard.txt") << keyboard;
  file_units::open(60, "keyboard.txt", file_units::Mode::Read);
  file_units::open(61, "screen.txt", file_units::Mode::Write);
  screen_unit = 61;
  keyboard_unit = 60;
  Screen_Run r;
  r.status = main();
  file_units::close(60);
  file_units::close(61);
  screen_unit = 6;
  keyboard_unit = 5;
  std::ifstream in("screen.txt");
  std::stringstream s;
  s << in.rdbuf();
  r.screen = s.str();
  std::filesystem::current_path(old);
  return r;
}

}  // namespace tool_tests
