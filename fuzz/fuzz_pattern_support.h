// Shared pieces of the pattern-reader fuzz targets: the input written to a scratch file with a
// chosen extension, and the checks that a pattern read without error is consistent.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "patterns/ksx_diffraction_patterns.h"

namespace ksx_fuzz_patterns {

// Inputs longer than this are ignored: the readers' cost grows with the file, not their faults.
inline constexpr std::size_t Max_Input = 4096;

inline std::string scratch_name(const std::string& target, const std::string& ext) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/ksx_fuzz_" + target + "_" + std::to_string(getpid()) + ext;
}

inline void write_scratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// A pattern read without an error holds its points within its arrays.
inline void check(const KSX_Diffraction_Patterns::Diffraction_Pattern& p) {
  if (KSX_Diffraction_Patterns::Pattern_Error) return;
  if (p.npts < 0 || p.npts > KSX_Diffraction_Patterns::Max_Pattern_Points) std::abort();
  const auto n = static_cast<std::size_t>(p.npts);
  if (n > 0 && (p.x.size() < n || p.y.size() < n || p.sigma.size() < n)) std::abort();
}

}  // namespace ksx_fuzz_patterns
