// Distances among the atoms of one unit cell taken as its whole content (P1), the distinct
// distances by label pair and the neighbouring matrix.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_search.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Geometry {

namespace {

constexpr const char* too_many = "Too many connected atoms! in sub. P1_dist";

void put(int unit, std::string_view text) { file_units::write_line(unit, text); }

// A label as the listing and the pair keys use it: its first six characters.
std::string label6(const std::string& label) {
  // Shortening happens before pair keys are made, so two labels that agree in their first six
  // characters count as the same label in the distinct list.
  return label.substr(0, std::min<std::size_t>(label.size(), 6));
}

// Atoms whose records the cell-atoms arrays really hold.
int atoms_held(const Cell_Atoms_Type& c) {
  // Each bound below can only lower n, so a count larger than the arrays is cut down without an
  // error. The work is done in long long to let container sizes and int extents be compared in one
  // type.
  long long n = std::max(c.N_Atoms, 0);
  n = std::min<long long>(n, static_cast<long long>(c.Label.size()));
  n = std::min<long long>(n, static_cast<long long>(c.Neighbour_Count.size()));
  // Three components per atom are read and written by fixed index, so an array with fewer rows
  // counts as holding no atoms.
  if (c.X.extent(1) < 3 || c.Neighbour_Trans.extent(1) < 3) return 0;
  n = std::min<long long>(n, c.X.extent(2));
  n = std::min<long long>(n, c.Neighbour_Atom.extent(1));
  n = std::min<long long>(n, c.Neighbour_Dist.extent(1));
  n = std::min<long long>(n, c.Neighbour_Trans.extent(2));
  return static_cast<int>(n);
}

// Neighbour slots per atom that the arrays really hold.
int neighbour_capacity(const Cell_Atoms_Type& c) {
  int k = std::max(c.Max_Neighbours, 0);
  k = std::min(k, c.Neighbour_Atom.extent(2));
  k = std::min(k, c.Neighbour_Dist.extent(2));
  k = std::min(k, c.Neighbour_Trans.extent(3));
  return k;
}

void write_atom_header(int lun, double dmax, const std::string& lab, const Vec3& x) {
  const std::string dash = "    " + std::string(67, '-');
  put(lun, fixfmt::write("(/,/,a)", dash));
  put(lun, fixfmt::write("(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax,
                         "  to atom: ", fixfmt::pad(lab, 6), x));
  put(lun, fixfmt::write("(a,/,/)", dash));
  put(lun, fixfmt::write("(/,/,a,/,/)",
                         " Orig. extr.                    Distance     tx   ty   tz       x_ext"
                         "   y_ext   z_ext"));
}

// m is stored row by row: with n = 3, atom 2 against atom 3 is element (2-1)*3 + (3-1) = 5. The
// five blanks that start the heading match the three-digit row number and two blanks of each row,
// which keeps the columns aligned.
void write_matrix(int lun, int n, const std::vector<int>& m) {
  put(lun, fixfmt::write("(/,/,a)", " -------------------"));
  put(lun, " Neighbouring matrix");
  put(lun, " -------------------");
  put(lun, "");
  std::string line = "     ";
  for (int j = 1; j <= n; ++j) line += fixfmt::I(j, 3);
  put(lun, line);
  put(lun, "");
  for (int i = 1; i <= n; ++i) {
    line = fixfmt::I(i, 3) + "  ";
    for (int j = 1; j <= n; ++j)
      line += fixfmt::I(m[static_cast<std::size_t>(i - 1) * n + (j - 1)], 3);
    put(lun, line);
  }
  put(lun, "");
}

}  // namespace

// For each atom i, the images of each atom j under the centring vectors are searched out to Dmax;
// no other operator of SpG is applied. The callback given to the search does the storing: it fills
// the neighbour slots of i, counts the pair in the matrix and adds to the distinct list, which
// runs on over all atoms. Running out of room sets Geometry_Error and ends the work at once.
// Printing happens only for a positive Unit.
void P1_dist(double Dmax, const Cell_Type& Cell, const SpaceGroup_Type& SpG, Cell_Atoms_Type& Ac,
             std::optional<int> Unit) {
  Reset_Geometry_Error();
  const bool print = Unit && *Unit > 0;
  const int lun = print ? *Unit : 0;

  // Neighbour limit 3 nint(0.74048 (dmax/1.1)**3), computed wide so that it cannot overflow.
  const double q = Dmax / 1.1;
  // For Dmax = 2.2, q is 2 and 0.74048 * 8 = 5.92 rounds to 6, so maxc becomes 18 and a 19th
  // neighbour is refused.
  const double packed = std::round(0.74048 * q * q * q);
  // The clamp comes before the cast because converting an out-of-range double to int is undefined.
  // A NaN or infinite Dmax gives a limit of 0, so the first neighbour reported would already be
  // one too many.
  const int maxc =
      std::isfinite(packed)
          ? static_cast<int>(std::clamp(3.0 * packed, 0.0, static_cast<double>(INT_MAX)))
          : 0;
  const int n = atoms_held(Ac);
  const int kmax = neighbour_capacity(Ac);
  // A distinct distance and its pair key share one index, so the shorter of the two arrays sets
  // the room.
  const std::size_t distinct_room = std::min(Ac.Distinct_Dist.size(), Ac.Distinct_Pair.size());
  const int nlat = std::clamp(SpG.Num_Lattice, 0, 12);
  const std::span<const Vec3> centring(SpG.Lattice_Trans.data(), static_cast<std::size_t>(nlat));

  try {
    // Row i, column j counts the images of atom j found around atom i. Its size grows with the
    // square of n, so the allocation stays inside the try block.
    std::vector<int> matrix(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    std::vector<Vec3> accepted;
    int nd = 0;
    for (int i = 1; i <= n; ++i) {
      const Vec3 xi = {Ac.X(1, i), Ac.X(2, i), Ac.X(3, i)};
      const std::string lab_i = label6(Ac.Label[i - 1]);
      if (print) write_atom_header(lun, Dmax, lab_i, xi);
      int nc = 0;
      for (int j = 1; j <= n; ++j) {
        const Vec3 xj = {Ac.X(1, j), Ac.X(2, j), Ac.X(3, j)};
        const std::string lab_j = label6(Ac.Label[j - 1]);
        // The list is started again for each j with the central atom as its one entry, so nothing
        // gathered for one j is carried over to the next.
        accepted.assign(1, xi);
        const bool ok = search_detail::search_images(
            xi, xj, centring, Dmax, Cell, accepted, [&](const Vec3& xp, const Vec3& t, double d) {
              if (print) {
                std::string text;
                KSX_String_Utilities::frac_trans_1dig(t, text);
                put(lun,
                    fixfmt::write("(\" \",2I4,\"   (\",a,\")-(\",a,\"):\",f10.4,\"   \",a,"
                                  "\"  \",3F8.4)",
                                  i, j, fixfmt::pad(lab_i, 6), fixfmt::pad(lab_j, 6), d, text, xp));
              }
              ++nc;
              ++matrix[static_cast<std::size_t>(i - 1) * n + (j - 1)];
              // The counter is raised first and tested before anything is stored: slots run from 1
              // to kmax, and a write at kmax + 1 would fall outside the arrays.
              if (nc > maxc || nc > kmax) return false;
              Ac.Neighbour_Atom(i, nc) = j;
              Ac.Neighbour_Dist(i, nc) = d;
              for (int a = 0; a < 3; ++a) Ac.Neighbour_Trans(a + 1, i, nc) = t[a];
              // A distance is new unless an entry with a matching pair key lies within 0.001 of
              // it. The entry keeps the value first seen: after 1.5000, a distance of 1.5008 is
              // absorbed, while 1.5016 makes a new entry.
              for (int m = 0; m < nd; ++m)
                if (std::abs(d - Ac.Distinct_Dist[m]) <= 0.001 &&
                    KSX_Atoms::Match_Pair_Key(lab_i, lab_j, Ac.Distinct_Pair[m]))
                  return true;
              // The record gives the distinct lists room for every neighbour; one built with
              // less is full here.
              if (static_cast<std::size_t>(nd) >= distinct_room) return false;
              Ac.Distinct_Dist[nd] = d;
              Ac.Distinct_Pair[nd] = KSX_Atoms::Make_Pair_Key(lab_i, lab_j);
              ++nd;
              return true;
            });
        // The same message serves for a full neighbour row and for a full distinct list.
        // Neighbour_Count of this atom and N_Distinct_Dist are not updated on this path, so the
        // tables are complete only when no error is set.
        if (!ok) {
          Geometry_Error = true;
          Geometry_Error_Text = too_many;
          return;
        }
      }
      Ac.Neighbour_Count[i - 1] = nc;
    }
    // Stored once after the last atom, because nd is a running total over the whole cell and not a
    // count per atom.
    Ac.N_Distinct_Dist = nd;
    if (print) write_matrix(lun, n, matrix);
  } catch (const std::exception&) {
    Geometry_Error = true;
    Geometry_Error_Text = "Not enough memory in sub. P1_dist";
  }
}

}  // namespace KSX_Structure_Geometry
