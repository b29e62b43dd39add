// Helpers of the reflection tests: groups, cells and captured unit output.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace refl_test {

namespace RU = KSX_Reflections_Utilities;

// The symmetry error state is cleared first so that an earlier failure is not blamed on this
// symbol. The check is not fatal: after a bad symbol the caller still receives g and goes on.
inline RU::SpaceGroup_Type group(const std::string& symbol) {
  RU::SpaceGroup_Type g;
  KSX_Crystallographic_Symmetry::init_err_symm();
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(KSX_Crystallographic_Symmetry::Symm_Error)
      << symbol << ": " << KSX_Crystallographic_Symmetry::Symm_Error_Text;
  return g;
}

inline RU::Cell_Type cell(std::array<double, 3> len, std::array<double, 3> ang = {90, 90, 90}) {
  RU::Cell_Type c;
  KSX_Crystal_Metrics::set_crystal_cell(len, ang, c);
  return c;
}

// Runs write(unit) on a fresh file unit and returns the lines written.
template <class F>
std::vector<std::string> capture(F write) {
  static int serial = 0;
  const auto path = std::filesystem::path(testing::TempDir()) /
                    ("refl_capture_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".txt");
  scratch_folders::removed_after(path);
  // The unit number is fixed, so a write function must not call capture again while its own unit
  // is open.
  const int unit = 77;
  EXPECT_EQ(file_units::open(unit, path.string(), file_units::Mode::Write), file_units::IO_OK);
  write(unit);
  // The unit is closed before the file is read, as output still held in a buffer would be absent
  // from the lines.
  file_units::close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(path);
  return lines;
}

}  // namespace refl_test
