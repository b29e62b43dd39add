// Shared pieces of the retrieval program's tests: scratch folders, whole runs on the program's
// screen and keyboard units, and numor files written in the layouts the library's readers read.
#pragma once

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harvel.h"
#include "numor_layouts.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "tests/scratch_folders.h"
#include "text/file_units.h"
#include "tools/testing/in_process_run.h"
#include "tools/testing/tool_run.h"

namespace harvel_tests {

namespace fs = std::filesystem;

// An empty scratch folder of the test, removed at its end.
inline fs::path scratch(const std::string& name) {
  return scratch_folders::make(fs::temp_directory_path() / ("harvel_" + std::to_string(::getpid()) + "_" + name));
}

// A folder as a command's value, between double quotes: the command splits at every hyphen
// outside quotes, and the test folder's path may hold one.
inline std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Run_Result {
  int status = -1;
  std::string screen;
};

// Runs the program in dir on the words of the command line (on state when given); keyboard holds
// the console answers (the last one the final <enter>).
inline Run_Result run_harvel(const fs::path& dir, const std::vector<std::string>& args,
                             const std::string& keyboard = "\n", harvel::Harvel_State* state = nullptr) {
  harvel::Harvel_State own;
  harvel::Harvel_State& H = state ? *state : own;
  const tool_tests::Screen_Run r =
      tool_tests::run_on_units(dir, keyboard, H.Screen_Unit, H.Keyboard_Unit, [&] { return harvel::Main_Harvel(H, args); });
  return {r.status, r.screen};
}

// Runs the built program as its own process in dir on args, its standard input a pipe that this
// side keeps open until the program ends (as a script that feeds it would). With
// address_space_mb the program gets no more memory than that.
inline tool_tests::Run_Result run_exe(const fs::path& dir, const std::vector<std::string>& args,
                                      long address_space_mb = 0) {
  // One line of input answers the closing keypress prompt.
  return tool_tests::run_tool(HARVEL_EXE, dir, args, "\n", {.address_space_mb = address_space_mb});
}

inline std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

inline std::string numor_name(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%06d", n);
  return name;
}

inline KSX_Diffraction_Patterns::Diffraction_Pattern read_xys(const fs::path& p) {
  KSX_Diffraction_Patterns::Diffraction_Pattern pat;
  EXPECT_EQ(file_units::open(70, p.string(), file_units::Mode::Read), 0) << p;
  KSX_Diffraction_Patterns::Read_Pattern_XYSigma(70, pat);
  file_units::close(70);
  return pat;
}

// A single-crystal numor with an area detector: the header values the readers take, and frames
// of an omega scan (omega in degrees, the counts of each frame pixel by pixel).
struct Sxtal_Numor {
  std::string instrument = "QE8";
  int numor = 1;
  std::string header_exp = "exp1", header_date = "20-Dec-26 01:00";
  std::string title = "A crystal";
  std::string scan = "omega";
  int detector_kind = 2;  // 2: area detector
  std::array<double, 3> hmin{}, hmax{};
  std::array<double, 5> angles{};  // phi, chi, omega, gamma, psi
  std::array<std::array<double, 3>, 3> ub{};
  double wave = 1.0;
  std::array<double, 3> temperatures{};  // set point, regulation, sample
  int n_pixels = 4;
  int announced_frames = -1;  // the frame count of the header; -1: the frames written
  std::vector<double> omegas;
  std::vector<std::vector<int>> counts;  // counts[frame][pixel]
};

// The numor's lines; QJ9 files carry an S block before each frame.
inline std::vector<std::string> sxtal_lines(const Sxtal_Numor& s) {
  using namespace numor_layouts;
  const int frames = static_cast<int>(s.omegas.size());
  std::vector<int> i1(31, 0);
  i1[1] = s.detector_kind;
  i1[4] = 2;  // angles per frame
  i1[6] = s.announced_frames >= 0 ? s.announced_frames : frames;
  i1[23] = s.n_pixels;
  std::vector<double> f1(50, 0.0);
  for (int i = 0; i < 3; ++i) f1[i] = s.hmin[i], f1[21 + i] = s.hmax[i];
  for (int i = 0; i < 5; ++i) f1[3 + i] = s.angles[i];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) f1[8 + 3 * r + c] = s.ub[r][c];
  f1[17] = s.wave;
  for (int i = 0; i < 3; ++i) f1[45 + i] = s.temperatures[i];
  std::vector<std::string> lines =
      join({r_block(s.numor), a_block(header_text(s.instrument, s.header_exp, s.header_date)),
            a_block(fixfmt::pad(s.title, 72) + fixfmt::pad(s.scan, 8)), int_block('I', i1), f_block(f1)});
  for (int k = 0; k < frames; ++k) {
    if (s.instrument == "QJ9") {
      lines.push_back(marker('S'));
      lines.push_back(count_line({k + 1, 0, 0, 0, 0, 0}));
    }
    // Time in ms, monitor, total counts, then the angles in thousandths of a degree.
    const auto f = join({f_block({1000.0, 5000.0, 0.0, std::round(s.omegas[k] * 1000.0), 0.0}),
                         int_block('I', s.counts[k])});
    lines.insert(lines.end(), f.begin(), f.end());
  }
  return lines;
}

inline void write_sxtal(const fs::path& dir, const Sxtal_Numor& s) {
  numor_layouts::write_lines(dir / numor_name(s.numor), sxtal_lines(s));
}

}  // namespace harvel_tests
