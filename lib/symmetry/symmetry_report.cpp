// KSX_Crystallographic_Symmetry: the text report of a space group.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

// Lists are laid out in two halves of 50 characters on a line of 100; full_line also serves as the
// length passed for a symmetry symbol.
constexpr std::size_t half_line = 50;
constexpr std::size_t full_line = 100;
// Starting size of the two-column lists: 24 lines hold 48 entries, and place_entry adds lines
// beyond that.
constexpr int report_lines = 24;

// Strips blanks only, not tabs; a text of nothing but blanks gives an empty string.
std::string trim_right(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

// Places entry e (1-based) of a two-column list into its half of line (e + 1) / 2.
void place_entry(std::vector<std::string>& lines, int e, const std::string& entry) {
  // Odd entries go left and even ones right: entries 5 and 6 both give index 2, at columns 0 and
  // 50.
  const std::size_t line = static_cast<std::size_t>((e + 1) / 2 - 1);
  if (lines.size() <= line) lines.resize(line + 1, std::string(full_line, ' '));
  const std::size_t column = e % 2 == 1 ? 0 : half_line;
  // Exactly half_line characters are overwritten, so the other half keeps its place as long as the
  // padded entry is 50 long.
  lines[line].replace(column, half_line, fixfmt::pad(entry, half_line));
}

std::string fraction_text(const std::array<double, 3>& v) {
  std::string text;
  KSX_String_Utilities::frac_trans_1dig(v, text);
  return trim_right(text);
}

}  // namespace

// The header is common to both forms. The short form then lists the Num_Ops reduced operators in
// two columns and returns; the full form lists all operators up to Multiplicity, one per line with
// its symbol, and ends with the Wyckoff positions.
void write_spacegroup(const SpaceGroup_Type& SpG, int Unit, std::optional<bool> Full) {
  // Only the presence of Full counts; its value is not read.
  const bool full = Full.has_value();
  const auto line = [&](std::string_view text) { file_units::write_line(Unit, text); };
  const auto label = [&](std::string_view l, std::string_view value) {
    line(std::string(l) + std::string(value));
  };

  line("");
  line("");
  line("        Information on Space Group: ");
  line("        --------------------------- ");
  line("");
  label(" =>  Number of Space group: ", fixfmt::I(SpG.Number, 3));
  label(" => Hermann-Mauguin Symbol: ", trim_right(SpG.HM_Symbol));
  label(" =>            Hall Symbol: ", trim_right(SpG.Hall_Symbol));
  label(" =>   Table Setting Choice: ", trim_right(SpG.Info));
  label(" =>           Setting Type: ", trim_right(SpG.Setting));
  label(" =>         Crystal System: ", trim_right(SpG.Crystal_System));
  label(" =>             Laue Class: ", trim_right(SpG.Laue));
  label(" =>            Point Group: ", trim_right(SpG.Point_Group));
  label(" =>        Bravais Lattice: ", trim_right(SpG.Lattice_Letter));
  label(" =>         Lattice Symbol: ", trim_right(SpG.Lattice_Symbol));
  label(" => Reduced Number of S.O.: ", fixfmt::I(SpG.Num_Ops, 3));
  label(" =>   General multiplicity: ", fixfmt::I(SpG.Multiplicity, 3));
  label(" =>         Centrosymmetry: ", trim_right(SpG.Centre));
  label(" => Generators (exc. -1&L): ", fixfmt::I(SpG.Num_Gen, 3));
  static constexpr std::array<const char*, 3> axis_rows{" <= x <= ", " <= y <= ", " <= z <= "};
  // The label goes on the x row alone; the 28 blanks equal its length, so the three ranges line
  // up.
  for (int i = 0; i < 3; ++i) {
    line((i == 0 ? std::string(" =>        Asymmetric unit: ") : std::string(28, ' ')) +
         fixfmt::F(SpG.Asym_Unit[i][0], 6, 3) + axis_rows[i] +
         fixfmt::F(SpG.Asym_Unit[i][1], 6, 3));
  }
  if (SpG.Centred == 0) label(" =>              Centre at: ", fraction_text(SpG.Centre_Coord));

  // A Z lattice has its vectors listed in the short form too, since the letter alone does not tell
  // them.
  const bool z_lattice = trim_right(SpG.Lattice_Letter) == "Z";
  if (z_lattice || full) {
    const int nlat = std::min(SpG.Num_Lattice, static_cast<int>(SpG.Lattice_Trans.size()));
    std::vector<std::string> lines(report_lines, std::string(full_line, ' '));
    line((z_lattice ? std::string(" => Non-conventional Centring vectors:")
                    : std::string(" => Centring vectors:")) +
         fixfmt::I(nlat - 1, 3));
    // Starts at 2 because the first stored translation is the null vector, which is also why nlat
    // - 1 is printed as the count.
    for (int k = 2; k <= nlat; ++k) {
      const int e = k - 1;
      place_entry(lines, e, " => Latt(" + fixfmt::I(e, 2) + "): " +
                                fraction_text(SpG.Lattice_Trans[k - 1]));
    }
    // Three vectors (nlat 4) take two lines; two vectors also give two, the second blank.
    const int count = 1 + (nlat - 1) / 2;
    for (int l = 0; l < count; ++l) line(lines[l]);
  }

  if (!full) {
    line(" => List of S.O. without inversion and lattice centring translations");
    const int n = std::min(SpG.Num_Ops, static_cast<int>(SpG.Ops.size()));
    std::vector<std::string> lines(report_lines, std::string(full_line, ' '));
    for (int i = 1; i <= n; ++i)
      place_entry(lines, i,
                  " => SYMM(" + fixfmt::I(i, 2) + "): " + trim_right(SpG.Op_Texts[i - 1]));
    // Every entry is listed, also beyond the 48 that 24 lines hold.
    const int count = std::max(std::min(report_lines, 1 + n / 2), (n + 1) / 2);
    // With n = 4 the count is max(min(24, 3), 2) = 3, ending in a blank line; with n = 50 it is
    // 25, a line that place_entry has already added.
    for (int l = 0; l < count; ++l) line(trim_right(lines[l]));
    return;
  }

  line("");
  line(" => List of all Symmetry Operators and Symmetry Symbols");
  line("");
  const int m = std::min(SpG.Multiplicity, static_cast<int>(SpG.Ops.size()));
  for (int i = 1; i <= m; ++i) {
    std::array<std::array<int, 3>, 3> rot{};
    std::array<double, 3> tr{};
    // The matrix is parsed back from the operator text. Each call first clears the module's error
    // state, so a caller must read an earlier Symm_Error before asking for a full report.
    read_xsym(SpG.Op_Texts[i - 1], 1, rot, tr);
    std::string symbol;
    symmetry_symbol_str(rot, tr, symbol, full_line);
    const std::string head =
        " => SYMM(" + fixfmt::I(i, 3) + "): " + trim_right(SpG.Op_Texts[i - 1]);
    // The symbol starts at column 50; the 15 characters before the operator text leave 34 for it.
    line(fixfmt::write("(a,t50,a)", head, "Symbol: " + trim_right(symbol)));
  }
  if (SpG.Wyckoff.Num_Orbits != 0) write_wyckoff(SpG.Wyckoff, trim_right(SpG.HM_Symbol), Unit);
}

}  // namespace KSX_Crystallographic_Symmetry
