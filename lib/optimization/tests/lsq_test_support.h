// Helpers of the least-squares tests: a listing unit on a scratch file and synthetic data.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "optimization/ksx_optimization_lsq.h"
#include "text/file_units.h"

namespace lsq_support {

// A text file opened on a unit for one listing; lines() closes it and returns its lines.
class Listing {
 public:
  // The path depends on the name alone, so two listings alive together need different names as
  // well as different units.
  explicit Listing(const std::string& name, int unit = 41)
      : unit_(unit), path_(std::filesystem::temp_directory_path() / ("ksx_lsq_" + name + ".lst")) {
    file_units::close(unit_);
    file_units::open(unit_, path_.string(), file_units::Mode::Write);
  }
  ~Listing() {
    // Runs even after lines() has closed the unit, so file_units::close has to accept a unit that
    // is already closed.
    file_units::close(unit_);
    std::filesystem::remove(path_);
  }
  int unit() const { return unit_; }
  std::vector<std::string> lines() {
    // Closing first gets buffered output into the file before it is read back; nothing more can be
    // written to this listing afterwards.
    file_units::close(unit_);
    std::vector<std::string> out;
    std::ifstream in(path_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

 private:
  int unit_;
  std::filesystem::path path_;
};

// Matches whole lines exactly, so leading and trailing blanks count.
inline bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

inline int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // Searching backwards from position 0 can match only at the start of the line; an empty prefix
  // counts every line.
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

// Reproducible noise in [-1, 1].
inline double noise(int i) {
  const double v = std::sin(12.9898 * i + 78.233) * 43758.5453;
  // The fractional part lies in [0, 1): v = -3.25 has floor -4, fraction 0.75 and gives 0.5.
  return 2.0 * (v - std::floor(v)) - 1.0;
}

// The length of values sets np; codes and names must be at least as long.
inline KSX_Optimization_LSQ::Lsq_State state(const std::vector<double>& values,
                                             const std::vector<int>& codes,
                                             const std::vector<std::string>& names) {
  KSX_Optimization_LSQ::Lsq_State s;
  s.np = static_cast<int>(values.size());
  for (int i = 0; i < s.np; ++i) {
    s.pv[i] = values[i];
    s.code[i] = codes[i];
    s.nampar[i] = names[i];
  }
  return s;
}

// Inverse of a small symmetric positive matrix by Gauss-Jordan (reference for deviations).
inline std::vector<std::vector<double>> inverse(std::vector<std::vector<double>> a) {
  const int n = static_cast<int>(a.size());
  std::vector<std::vector<double>> b(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) b[i][i] = 1;
  for (int c = 0; c < n; ++c) {
    int p = c;
    // The largest remaining entry of the column becomes the pivot, which limits rounding error.
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    std::swap(b[c], b[p]);
    // Copied because the loop overwrites a[c][c] with 1 at k = c.
    const double d = a[c][c];
    for (int k = 0; k < n; ++k) a[c][k] /= d, b[c][k] /= d;
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      // Saved likewise, since a[r][c] turns to 0 partway through the row.
      const double f = a[r][c];
      for (int k = 0; k < n; ++k) a[r][k] -= f * a[c][k], b[r][k] -= f * b[c][k];
    }
  }
  return b;
}

}  // namespace lsq_support
