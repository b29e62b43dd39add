// Shared pieces of the fuzz targets: the input bytes as text lines, and a clean error state
// before each run so that one input's failure does not steer the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_input.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/ksx_string_utilities.h"
#include "text/text_lines.h"

namespace ksx_fuzz {

// Inputs longer than this are ignored: the readers' cost grows with the file, not their faults.
inline constexpr std::size_t Max_Input = 4096;

// The bytes as a text file is read into lines (file_units::get_line).
inline std::vector<std::string> to_lines(const std::uint8_t* data, std::size_t size) {
  std::istringstream in{std::string(data, data + size)};
  std::vector<std::string> lines;
  for (std::string line; file_units::get_line(in, line);) lines.push_back(line);
  return lines;
}

inline void reset_errors() {
  KSX_Structure_Input::Init_Err_Input();
  KSX_Atoms::Atoms_Error = false;
  KSX_Atoms::Atoms_Error_Text.clear();
  KSX_Crystal_Metrics::Crys_Error = false;
  KSX_Crystal_Metrics::Crys_Error_Text.clear();
  KSX_Crystallographic_Symmetry::Symm_Error = false;
  KSX_Crystallographic_Symmetry::Symm_Error_Text.clear();
  KSX_String_Utilities::String_Error = false;
  KSX_String_Utilities::String_Error_Text.clear();
}

}  // namespace ksx_fuzz
