// KSX_Crystallographic_Symmetry: the listing of the special Wyckoff positions of a group and the
// orbit of a position given as a coordinate triplet.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

// Prints the special Wyckoff positions of a group and generates the orbit of one position.
// wyckoff_orbit applies the group's operators to a triplet and keeps an image only if its text,
// plain or shifted by a lattice translation, is not yet stored; images are thus compared as
// strings, not as numbers. write_wyckoff takes an already filled Wyckoff_Type and prints its
// positions three to a line.
constexpr std::size_t position_length = 40;

std::string trim_right(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string left_adjusted(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : trim_right(s.substr(first));
}

// Wraps t into [0,1) for t of -10 or more. The 10 is needed because trunc rounds toward zero:
// -0.25 gives 9.75 - 9 = 0.75.
double cell_fraction(double t) { return (t + 10.0) - std::trunc(t + 10.0); }

bool listed(const std::vector<std::string>& texts, int n, const std::string& text) {
  for (int k = 0; k < n; ++k)
    if (trim_right(texts[k]) == text) return true;
  return false;
}

}  // namespace

// Walks index from its end and letters the orbits backwards, so three orbits are printed as c, b,
// a. Sorted orders index by the number of positions. Without orbits nothing is written, not even
// the heading.
void write_wyckoff(const Wyckoff_Type& Wyckoff, std::string_view Symbol, int Unit, bool Sorted) {
  const int n = std::min(Wyckoff.Num_Orbits, static_cast<int>(Wyckoff.Orbits.size()));
  if (n <= 0) return;

  std::vector<int> keys(n), index(n);
  for (int j = 0; j < n; ++j) {
    keys[j] = Wyckoff.Orbits[j].Num_Positions;
    index[j] = j + 1;
  }
  if (Sorted) KSX_Math_General::sort_i(keys, n, index);

  file_units::write_line(Unit, "");
  file_units::write_line(Unit, " => Special Wyckoff Positions for " + trim_right(Symbol));
  file_units::write_line(Unit, " ");
  file_units::write_line(Unit,
                         "    Multp     Site        Representative Coordinates "
                         "(centring translations excluded)");

  static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz";
  for (int printed = 0; printed < n; ++printed) {
    const Wyckoff_Orbit_Type& orbit = Wyckoff.Orbits[index[n - 1 - printed] - 1];
    std::string mult = fixfmt::I(orbit.Multiplicity, 3);
    std::string site = fixfmt::pad(std::string(1, alphabet[n - 1 - printed]), 12);
    const int p = std::min(orbit.Num_Positions, static_cast<int>(orbit.Positions.size()));
    const auto position = [&](int k) {
      return fixfmt::pad(k < p ? std::string_view(orbit.Positions[k]) : std::string_view(),
                         position_length);
    };
    // Rounds up to whole lines: 4 positions need (4 + 2) / 3 = 2 lines, with the free places
    // blank.
    for (int l = 0; l < (p + 2) / 3; ++l) {
      file_units::write_line(Unit, fixfmt::write("(4x,a,t15,a,t30,a,t50,a,t70,a)", mult, site,
                                                 position(3 * l), position(3 * l + 1),
                                                 position(3 * l + 2)));
      mult = "   ";
      site = std::string(12, ' ');
    }
    file_units::write_line(Unit, " ");
  }
}

void wyckoff_orbit(const SpaceGroup_Type& SpG, std::string_view Pos, int& N,
                   std::vector<std::string>& Texts) {
  for (auto& t : Texts) t.clear();
  N = 0;
  if (Pos.find_first_not_of(' ') == std::string_view::npos) return;

  // A group without centring count (Num_Lattice = 0) is taken as primitive rather than divided
  // by zero, and a Texts array too small for the orbit is grown so no image is written past its end.
  const int num_lattice = std::max(SpG.Num_Lattice, 1);
  // Leaves out the centring copies, for example 96 / 4 = 24; the operators kept must come first in
  // Ops.
  const int m = std::min(SpG.Multiplicity / num_lattice, static_cast<int>(SpG.Ops.size()));
  if (static_cast<int>(Texts.size()) < std::max(m, 1))
    Texts.resize(static_cast<std::size_t>(std::max(m, 1)));

  N = 1;
  Texts[0] = left_adjusted(Pos);

  std::array<std::array<int, 3>, 3> r0{};
  std::array<double, 3> t0{};
  read_xsym(Pos, 1, r0, t0);
  Symm_Error = false;
  if (m < 2) return;

  const int nlat = std::min(SpG.Num_Lattice, static_cast<int>(SpG.Lattice_Trans.size()));
  // Starts at 2 because the first operator is taken as the identity, whose image is already
  // Texts[0].
  for (int j = 2; j <= m; ++j) {
    const SymOp_Type& op = SpG.Ops[j - 1];
    std::array<double, 3> t{};
    std::array<std::array<double, 3>, 3> r{};
    for (int i = 0; i < 3; ++i) {
      double v = op.Translation[i];
      for (int k = 0; k < 3; ++k) {
        v += op.Rotation[i][k] * t0[k];
        for (int l = 0; l < 3; ++l) r[i][l] += op.Rotation[i][k] * r0[k][l];
      }
      t[i] = cell_fraction(v);
    }
    std::string text;
    get_symsymbr(r, t, text, position_length);
    text = trim_right(text);
    if (listed(Texts, N, text)) continue;
    bool known = false;
    // An image that matches a stored one after a centring shift is the same position. The first
    // translation is skipped because the unshifted text was just compared.
    for (int k = 2; k <= nlat && !known; ++k) {
      std::array<double, 3> tk{};
      for (int i = 0; i < 3; ++i) tk[i] = cell_fraction(t[i] + SpG.Lattice_Trans[k - 1][i]);
      std::string shifted;
      get_symsymbr(r, tk, shifted, position_length);
      known = listed(Texts, N, trim_right(shifted));
    }
    if (known) continue;
    // Each operator adds at most one image, so N is below m here and the index stays within Texts.
    Texts[N] = left_adjusted(text);
    ++N;
  }
}

}  // namespace KSX_Crystallographic_Symmetry
