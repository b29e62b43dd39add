// The coordination table and the distance and angle table of an atom list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <span>
#include <string_view>

#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_search.h"
#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Geometry {

namespace {

using KSX_Crystallographic_Symmetry::applyso;
using KSX_Math_General::acosd_dp;
using search_detail::atoms_held;
using search_detail::list_inversion_operators;


// A label as the tables show it: its first five characters, blank-padded.
std::string label5(const std::string& label) { return fixfmt::pad(label, 5); }

void put(int unit, std::string_view text) { file_units::write_line(unit, text); }

}  // namespace

void Free_Coord_Table() {
  Coord_Table_Type& Table = Coord_Table;
  Table.Coord_Count = {};
  Table.Coord_Atom = {};
  Table.Coord_Op = {};
  Table.Coord_Dist = {};
  Table.Coord_Sigma = {};
  Table.Coord_Trans = {};
  Table.Coord_N_Atoms = 0;
  Table.Coord_Max = 0;
}

void Alloc_Coord_Table(const Xtal_Atom_List_Type& Atoms, int Multip,
                       double Dmax, int& Max) {
  Coord_Table_Type& Table = Coord_Table;
  Reset_Geometry_Error();
  Free_Coord_Table();
  const int n = atoms_held(Atoms);
  // Computed wide and bounded, so that a large limit cannot overflow the capacity.
  const double by_ops = static_cast<double>(Multip) * n;
  const double q = Dmax / 0.4;
  const double by_dist = std::isfinite(q) ? std::trunc(q * q * q) : 0.0;
  const double cap = std::clamp(std::max(by_ops, by_dist), 0.0, static_cast<double>(INT_MAX));
  const int m = static_cast<int>(cap);
  try {
    Table.Coord_Count.assign(static_cast<std::size_t>(n), 0);
    Table.Coord_Atom = ksx::Matrix<int>(n, m);
    Table.Coord_Op = ksx::Matrix<int>(n, m);
    Table.Coord_Dist = ksx::Matrix<double>(n, m);
    Table.Coord_Sigma = ksx::Matrix<double>(n, m);
    Table.Coord_Trans = ksx::Array<double, 3>(3, n, m);
  } catch (const std::exception&) {
    Free_Coord_Table();
    Max = 0;
    Geometry_Error = true;
    Geometry_Error_Text = " => Not enough memory for the coordination table";
    return;
  }
  Table.Coord_N_Atoms = n;
  Table.Coord_Max = m;
  Max = m;
}

void Calc_Dist_Angle_Table(double Dmax, double Dangl,
                           const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                           const Xtal_Atom_List_Type& Atoms, std::optional<int> Unit) {
  Coord_Table_Type& Table = Coord_Table;
  const bool print = Unit && *Unit > 0;
  const int lun = print ? *Unit : 0;
  Reset_Geometry_Error();
  // The images are searched over the translations that the reciprocal lengths bound: a cell of
  // no volume leaves them almost unbounded and the search would not end.
  if (!cell_checks::possible_cell(Cell.cell_len, Cell.cell_ang)) {
    Free_Coord_Table();
    Geometry_Error = true;
    Geometry_Error_Text = " => Impossible cell (edges not positive or angles of no positive volume): no distances calculated";
    return;
  }
  int max = 0;
  Alloc_Coord_Table(Atoms, SpG.Multiplicity, Dmax, max);
  if (Geometry_Error) return;

  const bool angles = Dangl > 0.001;
  const std::string angfmt =
      angles && print ? geometry_detail::angle_block_format("f8.3", "3f8.4") : std::string();

  // The reduced operators and, in a centric group, their inverted copies; the centring vectors
  // are searched apart. The group record keeps the inverted copies also when the centre lies
  // off the origin: taking them only for a centre at the origin would miss half the neighbours
  // of such a group.
  const int nops = KSX_Crystallographic_Symmetry::num_primitive_ops(SpG);
  if (print && (SpG.Centred == 0 || SpG.Centred == 2))
    list_inversion_operators(lun, SpG, SpG.Num_Ops + 1, nops);
  const int nlat = std::clamp(SpG.Num_Lattice, 0, 12);
  const std::span<const Vec3> centring(SpG.Lattice_Trans.data(), static_cast<std::size_t>(nlat));

  const int n = Table.Coord_N_Atoms;
  const std::string dash67 = "    " + std::string(67, '-');
  const std::string dash55 = "   " + std::string(55, '-');
  std::vector<Vec3> accepted;
  std::vector<Vec3> neighbours(static_cast<std::size_t>(max));

  for (int i = 1; i <= n; ++i) {
    const auto& ai = Atoms.Atom[i - 1];
    const Vec3 xi = ai.X;
    if (print) {
      put(lun, fixfmt::write("(/,/,a)", dash67));
      put(lun, fixfmt::write("(a,f8.4,a,a,3f8.4)", "    Distances less than", Dmax, "  to atom: ",
                             label5(ai.Label), xi));
      put(lun, fixfmt::write("(a,/,/)", dash67));
      put(lun, fixfmt::write("(/,/,a,/,/)",
                             " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext"
                             "    tx   ty   tz    Sym. op."));
    }
    Table.Coord_Count[i - 1] = 0;

    for (int k = 1; k <= n; ++k) {
      const auto& ak = Atoms.Atom[k - 1];
      accepted.assign(1, xi);
      for (int j = 1; j <= nops; ++j) {
        const Vec3 xs = applyso(SpG.Ops[j - 1], ak.X);
        const bool room = search_detail::search_images(
            xi, xs, centring, Dmax, Cell, accepted, [&](const Vec3& xp, const Vec3& tn, double d) {
              if (Table.Coord_Count[i - 1] >= Table.Coord_Max) {
                Geometry_Error = true;
                Geometry_Error_Text =
                    " => Too many distances around atom: " + fixfmt::trimmed(label5(ai.Label));
                return false;
              }
              const int s = ++Table.Coord_Count[i - 1];
              Table.Coord_Dist(i, s) = d;
              Table.Coord_Atom(i, s) = k;  // Coord_Op stays at the zero of the allocation
              neighbours[s - 1] = xp;
              for (int a = 0; a < 3; ++a) Table.Coord_Trans(a + 1, i, s) = tn[a];
              if (print) {
                std::string ttext;
                KSX_String_Utilities::frac_trans_1dig(tn, ttext);
                put(lun, fixfmt::write("(\" \",3I4,\"  (\",a,\")-(\",a,\"):\",f9.4,\"   \",3F8.4,"
                                       "\"  \",a,\"  \",a)",
                                       i, k, j, label5(ai.Label), label5(ak.Label), d, xp, ttext,
                                       fixfmt::trimmed(SpG.Op_Texts[j - 1])));
              }
              return true;
            });
        if (!room) return;
      }
    }

    // Angles between pairs of bonds are only listed; nothing of them is stored.
    if (angles && print) {
      put(lun, fixfmt::write("(/,/,a)", dash55));
      put(lun, fixfmt::write("(a,a,3f8.4)", "   -  Angles around atom: ", label5(ai.Label), xi));
      put(lun, fixfmt::write("(a,/)", dash55));
      const int count = Table.Coord_Count[i - 1];
      for (int s1 = 1; s1 <= count; ++s1) {
        const double r1 = Table.Coord_Dist(i, s1);
        if (r1 < 0.001 || r1 > Dangl) continue;
        for (int s2 = s1 + 1; s2 <= count; ++s2) {
          const double r2 = Table.Coord_Dist(i, s2);
          if (r2 < 0.001 || r2 > Dangl) continue;
          const Vec3& p1 = neighbours[s1 - 1];
          const Vec3& p2 = neighbours[s2 - 1];
          const double r3 =
              search_detail::cart_length(Cell.Cr_Orth_cel, {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]});
          const double a1 = acosd_dp((r1 / r2 + r2 / r1 - r3 * r3 / r1 / r2) * 0.5);
          // Two neighbours on one site (a shared site of two atoms) leave no triangle: the
          // angle at the second is taken as 0 rather than divided by a zero side.
          const double a2 =
              r3 < 0.001 ? 0.0 : acosd_dp((r3 / r2 + r2 / r3 - r1 * r1 / r3 / r2) * 0.5);
          const double a3 = 180.0 - a1 - a2;
          const std::string t0 = label5(ai.Label);
          const std::string t1 = label5(Atoms.Atom[Table.Coord_Atom(i, s1) - 1].Label);
          const std::string t2 = label5(Atoms.Atom[Table.Coord_Atom(i, s2) - 1].Label);
          put(lun, fixfmt::write("(/,3(a,f8.4))", "     Atm-1   Atm-2   Atm-3            d12 =",
                                 r1, "  d23 =", r2, "   d13 =", r3));
          put(lun, fixfmt::write(angfmt, t1, t0, t2, a1, t0, t2, t1, a2, t0, t1, t2, a3, t1, p1,
                                 t2, p2));
        }
      }
    }
  }
}

}  // namespace KSX_Structure_Geometry
