// Bond-length distributions: the distances of the coordination table for every ordered pair
// of chemical elements, grouped into distinct values with the number of bonds of each.
#include <cmath>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "tools/valsum/valsum.h"

namespace valsum {

namespace {

constexpr int Max_Species = 20;
constexpr int Max_Distances = 8000;

void put(int lun, const std::string& text) { file_units::write_line(lun, text); }

}  // namespace

// Coord_Table has to be filled for this same atom list beforehand, since its atom numbers index
// the species found here. A first pass over the table notes which species pairs occur; a second
// gathers, sorts and groups the distances of those pairs. The order of a pair matters, as bonds
// are counted from the first atom: in fluorite with one Ca and one F listed, CA - F has 8 bonds
// and F - CA has 4.
void Calc_Bond_Distributions(const KSX_Atoms::Xtal_Atom_List_Type& Atoms, double Dmax, int Lun) {
  using namespace KSX_Structure_Geometry;
  const Coord_Table_Type& Table = Coord_Table;
  if (Atoms.N_Atoms <= 0) return;
  const std::string dashes = "  ---------------------------------------------";
  put(Lun, "\n" + dashes);
  put(Lun, fixfmt::write("(A,F6.3,A)", "  {--- BONDS DISTRIBUTIONS (UP TO ", Dmax, " ) ---}"));
  put(Lun, dashes);

  // Species numbers of a local copy; the caller's list stays as it is.
  std::vector<std::string> symbols;
  std::vector<int> species(Atoms.N_Atoms);
  for (int i = 0; i < Atoms.N_Atoms; ++i) {
    // Upper case and trimming make "Ca" and "CA" one species, and the listing shows the symbol in
    // this form.
    const std::string s = fixfmt::trimmed(KSX_String_Utilities::u_case(Atoms.Atom[i].Chem_Symbol));
    // Species are numbered from 1 in order of first appearance, which leaves 0 free to mean not
    // found.
    int found = 0;
    for (std::size_t k = 0; k < symbols.size(); ++k)
      if (symbols[k] == s) found = static_cast<int>(k) + 1;
    if (found == 0) {
      // Tested only for a new symbol, so 20 species pass and the 21st ends the listing after its
      // heading.
      if (static_cast<int>(symbols.size()) == Max_Species) {
        put(Lun, "\nOverflow the number of different species the program can use");
        return;
      }
      symbols.push_back(s);
      found = static_cast<int>(symbols.size());
    }
    species[i] = found;
  }
  const int ns = static_cast<int>(symbols.size());
  const int n_table = std::min(Atoms.N_Atoms, Table.Coord_N_Atoms);
  std::vector<int> pair_counts(ns * ns, 0);
  for (int i = 1; i <= n_table; ++i)
    for (int j = 1; j <= Table.Coord_Count[i - 1]; ++j) {
      const int a = species[i - 1], b = species[Table.Coord_Atom(i, j) - 1];
      // The matrix is flat, one row per first species: with ns = 2 the pair (2,1) is at index 2.
      // Counts go in for both orders, so a bond between equal species adds 2 to one element; that
      // is harmless because they are only compared with zero.
      ++pair_counts[(a - 1) * ns + (b - 1)];
      ++pair_counts[(b - 1) * ns + (a - 1)];
    }

  for (int a = 1; a <= ns; ++a)
    for (int b = 1; b <= ns; ++b) {
      if (pair_counts[(a - 1) * ns + (b - 1)] == 0) continue;
      std::vector<double> dist;
      for (int i = 1; i <= n_table; ++i) {
        if (species[i - 1] != a) continue;
        for (int j = 1; j <= Table.Coord_Count[i - 1]; ++j) {
          if (species[Table.Coord_Atom(i, j) - 1] != b) continue;
          // Checked before the push, so 8000 distances fit and one more ends the whole listing;
          // pairs already written stay in it.
          if (static_cast<int>(dist.size()) == Max_Distances) {
            put(Lun, fixfmt::write("(A,I6,/)",
                                   "Overflow the number of distances the program can handle: ",
                                   Max_Distances));
            return;
          }
          dist.push_back(Table.Coord_Dist(i, j));
        }
      }
      const int n = static_cast<int>(dist.size());
      std::vector<int> index;
      // The distances stay in place and index receives their ascending order as numbers from 1,
      // hence the - 1 wherever it is used below.
      KSX_Math_General::sort_r(dist, n, index);
      put(Lun, fixfmt::write("(/,A,I4)",
                             " Bond type: " + fixfmt::pad(symbols[a - 1], 2) + " - " +
                                 fixfmt::pad(symbols[b - 1], 2) + "      Num: ",
                             n));
      put(Lun, "  Num. Bonds         Distance");
      // A group takes every distance within 0.001 of its first (smallest) one.
      int k = 0;
      while (k < n) {
        const double d0 = dist[index[k] - 1];
        int in_group = 0;
        while (k < n && std::fabs(dist[index[k] - 1] - d0) <= 0.001) ++in_group, ++k;
        // The distance shown is the smallest of the group, not a mean. Sorted values 2.3650,
        // 2.3655 and 2.3662 give 2 bonds at 2.3650 and 1 at 2.3662: the last is 0.0012 from the
        // first, though only 0.0007 from its neighbour.
        put(Lun, fixfmt::write("(3X,I3,12X,F12.4)", in_group, d0));
      }
    }
}

}  // namespace valsum
