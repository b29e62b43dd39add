// Profile files of Jana in its 2000 and 2006 layouts (pattern_readers.h): the reflections of
// all phases and the observed and calculated profile, with the excluded regions taken from the
// points flagged as not used.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
using readers::fixed_real;
using readers::next_line;

const std::string First_Line = "Error reading first line of Jana PRF file !";

// The layout of the file, found from its header or by probing the reflection lines.
struct Jana_Layout {
  bool v2006 = false, two_components = false, three_value_groups = true;
  int n_indices = 3;
};

bool jana_line(std::string& line, const std::string& message) {
  if (next_line(line, 128)) return true;
  fail_at(ier > 0 ? message : message + ": the file ends here");
  return false;
}

// Position of the data unit, to read a line again.
struct Mark {
  std::streampos pos;
  int line;
};
Mark mark() { return Mark{data_unit.tellg(), data_line}; }
void back_to(const Mark& m) {
  data_unit.clear();
  data_unit.seekg(m.pos);
  data_line = m.line;
}

bool header_group(Jana_Layout& layout) {
  std::string line;
  if (!jana_line(line, First_Line)) return false;
  if (adjustl(line).rfind("Block", 0) == 0) {
    if (!jana_line(line, First_Line)) return false;
    info_box = push_kit::Message_Box(" ! Only the first data block of the Jana PRF file will be displayed  !",
                                     "Graviel message: " + file_name(), platform::Buttons_OK,
                                     platform::Icon_Information);
  }
  const std::vector<std::string> items = free_items(line);
  if (items.size() < 2 || items.size() > 19) {
    fail_at(First_Line);
    return false;
  }
  std::vector<int> f;
  for (const std::string& it : items) {
    const std::optional<int> v = read_int(it);
    if (!v) {
      fail_at(First_Line);  // a header of integers only
      return false;
    }
    f.push_back(*v);
  }
  if (f[0] == 2) layout.v2006 = true;
  if (f[1] == 1) layout.two_components = true;
  X_space = 1;
  if (!layout.v2006) return true;
  if (f.size() >= 3) {
    switch (f[2]) {
      case 0: data_2theta = true, data_tof = false, data_energy = false; break;
      case 1: data_2theta = false, data_tof = true, data_energy = false; break;
      case 2: data_2theta = false, data_tof = true, data_energy = false, X_space = 3; break;
      case 3: data_2theta = false, data_tof = false, data_energy = true; break;
      default: break;
    }
  }
  const int phases = f.size() >= 4 ? f[3] : 0;
  if (phases <= 0) {
    fail_at(First_Line);
    return false;
  }
  if (phases > 15) {
    fail_at("Max. number of phases > 15 !");
    return false;
  }
  n_phases = phases;
  int n = 0;
  for (int k = 0; k < phases; ++k) {
    const std::size_t at = 4 + static_cast<std::size_t>(k);
    const int m = at < f.size() ? f[at] : 0;
    if (m <= 0) {
      fail_at(First_Line);
      return false;
    }
    n = std::max(n, m);
  }
  layout.n_indices = n;
  layout.three_value_groups = true;
  return true;
}

// The number of indices and the groups of two-component lines, from the first two reflection
// lines; the file is left where it was.
bool probe(Jana_Layout& layout) {
  const Mark start = mark();
  std::string line;
  if (!jana_line(line, "Error reading Jana PRF file !")) return false;
  const std::size_t dot = line.find('.');
  const int p = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
  if (p < 17 || (p - 17) % 4 != 0) {
    fail_at(First_Line);
    return false;
  }
  const int n = 3 + (p - 17) / 4;
  if (n > 6) {
    fail_at("Dimension limited to 6 !");
    return false;
  }
  if (!jana_line(line, "Error reading Jana PRF file !")) return false;
  const int fields = static_cast<int>(free_items(line).size());
  if (fields == n + 6 || fields == n + 10) {
    layout.three_value_groups = true;
  } else if (fields == n + 5 || fields == n + 8) {
    layout.three_value_groups = false;
  } else {
    fail_at("Unknown Jana PRF file format !");
    return false;
  }
  layout.n_indices = n;
  back_to(start);
  return true;
}

}  // namespace

void lecture_fichier_jana2000_2006_prf() {
  if (MaxCourbes < 4) {
    fail_at("!! Max_Patterns has to be greater than 4 in Graviel.set !!");
    return;
  }
  for (int i = 1; i <= code.extent(1); ++i) code(i) = 1;
  data_2theta = true;
  data_tof = false;
  data_energy = false;
  Jana_Layout layout;
  if (!header_group(layout) || !header_group(layout)) return;
  if (!layout.v2006 && !probe(layout)) return;
  const int n = layout.n_indices;

  // Reflections.
  std::string line;
  int j = 0, max_phase = 0;
  const std::string bad_line = "Error reading \"number of reflection\" line !";
  for (;;) {
    if (!jana_line(line, bad_line)) return;
    if (line.compare(0, 4, " 999") == 0) break;
    bool ok = true;
    std::vector<int> hkl(static_cast<std::size_t>(n));
    // An index or phase field that is not an integer-sized number makes the line unreadable.
    auto integer_field = [&](int at) {
      const double v = fixed_real(line, at, 4, 0, ok);
      if (std::isfinite(v) && std::fabs(v) < 1.0e9) return static_cast<int>(v);
      ok = false;
      return 0;
    };
    for (int k = 0; k < n; ++k) hkl[static_cast<std::size_t>(k)] = integer_field(1 + 4 * k);
    int col = 1 + 4 * n + 5;
    const int phase = integer_field(col);
    col += 4;
    double pos[2] = {0.0, 0.0};
    const int groups = layout.two_components ? 2 : 1;
    for (int g = 0; g < groups; ++g) {
      const double a = fixed_real(line, col, 10, 0, ok);
      const double b = fixed_real(line, col + 10, 10, 0, ok);
      pos[g] = a - b;
      if (layout.two_components) col += layout.three_value_groups ? 30 + 15 : 20 + 15;
    }
    if (!ok) {
      fail_at("Error reading h, k, l indices!");
      return;
    }
    if (j + groups > MaxRefl || j + groups > MaxPoints) {
      fail_at("Error reading h, k, l indices!: more reflections than Max_Refl");
      return;
    }
    std::string label = "(";
    for (int v : hkl) {
      char b[16];
      std::snprintf(b, sizeof b, "%3d", v);
      label += b;
    }
    label += ")";
    for (int g = 0; g < groups; ++g) {
      ++j;
      X(j, 4) = pos[g];
      H_ref(j).i_phase = phase;
      H_ref(j).i_wave = g + 1;
      H_ref(j).hkl = label;
    }
    max_phase = std::max(max_phase, phase);
  }
  nombre_de_points(4) = j;
  n_phases = max_phase;

  // Profile.
  const std::string bad_profile = "Error reading \"Excluded region\" line !";
  const Mark start = mark();
  if (!jana_line(line, bad_profile)) return;
  const bool flags = free_items(line).size() == 6;
  back_to(start);
  n_excluded = 0;
  int i = 0, used = 0;
  for (;;) {
    if (!jana_line(line, bad_profile)) return;
    if (adjustl(line).rfind("999.", 0) == 0) break;
    std::vector<double> v;
    if (!read_numbers(line, flags ? 6 : 5, v)) {
      fail_at("Error reading \"X Yobs Ycalc\" line !");
      return;
    }
    if (i >= MaxPoints) {
      increase_maxpoints(i + 1);
      return;
    }
    ++i;
    X(i, 1) = X(i, 2) = X(i, 3) = v[4];
    Y(i, 1) = v[1];
    Y(i, 2) = v[2];
    sigY(i, 1) = v[3];
    // The flag is 0 or 1; anything that is not a number of that size counts as 0.
    if (flags) code(i) = std::isfinite(v[5]) && std::fabs(v[5]) < 1.0e9 ? static_cast<int>(v[5]) : 0;
    if (!flags && v[3] < 1.0E-6) code(i) = 0;
    if (code(i) == 1) ++used;
    if (code(i) == 0 && (i == 1 || code(i - 1) != 0)) {
      if (n_excluded >= ALOW.extent(1)) {
        fail_at("Error reading \"X Yobs Ycalc\" line !: more excluded regions than the store holds");
        return;
      }
      ++n_excluded;
      ALOW(n_excluded) = X(i, 1);
    } else if (code(i) != 0 && i > 1 && code(i - 1) == 0) {
      AHIGH(n_excluded) = X(i - 1, 1);
    }
  }
  nombre_de_points(1) = nombre_de_points(2) = nombre_de_points(3) = i;
  if (i >= 1 && code(i) == 0) AHIGH(n_excluded) = X(i, 1);
  if (used == 0) {
    n_excluded = 0;
    for (int r = 1; r <= ALOW.extent(1); ++r) ALOW(r) = AHIGH(r) = 0.0;
  }
  if (i >= 1) {
    x_plot_min = X(1, 1);
    x_plot_max = X(i, 1);
  }
  place_difference_and_ticks();
  Lecture_ok = true;
}

}  // namespace graviel
