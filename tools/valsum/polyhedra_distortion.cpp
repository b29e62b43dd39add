// Distortion indices of the coordination polyhedra: the polyhedron of oppositely charged
// neighbours of each atom, its volume against that of a regular polyhedron of the same mean
// radius, and the eccentricity and asphericity of its vertices about their fitted centroid.
#include <array>
#include <cmath>
#include <string>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_array.h"
#include "math/ksx_math_3d.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "tools/valsum/valsum.h"

namespace valsum {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;

void put(int lun, const std::string& text) { file_units::write_line(lun, text); }

// Row-by-column product, used with Cr_Orth_cel to go from fractional to Cartesian coordinates and
// with Orth_Cr_cel to go back.
Vec3 times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// A charge of zero counts as positive, so a neutral atom is taken as opposite to anions only.
int charge_sign(double q) { return q < 0.0 ? -1 : 1; }

// Volume of the regular polyhedron of n vertices on a sphere of radius 1 (4 to 12 vertices).
double ideal_volume_factor(int n) {
  // The first entry belongs to 4 vertices, so n = 6 reads f[2] = 1.3333334, the 4/3 of a regular
  // octahedron of radius 1.
  static constexpr std::array<double, 9> f = {0.5132002, 0.8660254, 1.3333334, 1.58509, 1.81571,
                                              2.0437,    2.24,      2.40,      2.5362};
  return (n >= 4 && n <= 12) ? f[n - 4] : 0.0;
}

}  // namespace

// Coord_Table must already hold the neighbours of these atoms in the order of Ac, as its atom
// numbers index Ac.Atom directly. For each central atom the neighbours are filtered by charge and
// distance into Cartesian vertices, and the volume, centroid and indices are derived from those
// vertices alone.
void Calc_Polyhedra_Distortion(const KSX_Bond_Valence::Bvs_Atom_List_Type& Ac,
                               const KSX_Crystallographic_Symmetry::SpaceGroup_Type& SpG,
                               const KSX_Crystal_Metrics::Cell_Type& Cell, int Lun) {
  using namespace KSX_Structure_Geometry;
  const Coord_Table_Type& Table = Coord_Table;
  if (Ac.Num_Atoms <= 0) return;
  const std::string dashes = "  -----------------------------------------------";
  put(Lun, "\n" + dashes);
  put(Lun, "  ---- Distortion for Coordination Polyhedra ----");
  put(Lun, dashes);
  put(Lun, " ");
  // Tol is a percentage: 20 gives a factor of 1.2 on the sum of the radii.
  const double f = 1.0 + 0.01 * Ac.Tol;
  const int n_table = std::min(Ac.Num_Atoms, Table.Coord_N_Atoms);

  for (int i = 1; i <= n_table; ++i) {
    const int count = Table.Coord_Count[i - 1];
    // This counts the neighbours in the table, before the filters on charge and distance below, so
    // the coordination number n can come out smaller than count.
    if (count < 3) continue;
    const auto& ai = Ac.Atom[i - 1];
    const int sign_i = charge_sign(ai.Charge);
    const Vec3 centre = times(Cell.Cr_Orth_cel, ai.X);
    put(Lun, fixfmt::write("(A,5X,3F10.4,5X,3F10.4)",
                           " Central Atom (Fract. & Cartesian Coord.): " + fixfmt::trimmed(ai.Label),
                           ai.X, centre));
    put(Lun, fixfmt::write("(A,I3)", " Atoms around for which distances are calculated: ", count));
    put(Lun,
        " Label         Fract. Coord.          Symm. Operator             Traslation            "
        "         Ext. Coord.               Cartesian Coord.           Distance");
    // Room for every neighbour: a polyhedron of more than 12 vertices is described as well,
    // with its own volume as the ideal one.
    ksx::Matrix<double> vertices(3, std::max(count, 12));
    int n = 0;
    // Aux_Index[0] is a position in Radius counted from 1; a value below 1 means no radius, and 0
    // is used.
    const double radius_i = ai.Aux_Index[0] >= 1 ? Ac.Radius[ai.Aux_Index[0] - 1] : 0.0;
    for (int j = 1; j <= count; ++j) {
      const int k = Table.Coord_Atom(i, j);
      const auto& ak = Ac.Atom[k - 1];
      if (charge_sign(ak.Charge) == sign_i) continue;
      const double radius_k = ak.Aux_Index[0] >= 1 ? Ac.Radius[ak.Aux_Index[0] - 1] : 0.0;
      const double dist = Table.Coord_Dist(i, j);
      // With radii 1.0 and 1.3 and a tolerance of 20, neighbours up to 2.3 * 1.2 = 2.76 are kept.
      if (dist > (radius_i + radius_k) * f) continue;
      ++n;
      const int op = Table.Coord_Op(i, j);
      const Vec3 tr = {Table.Coord_Trans(1, i, j), Table.Coord_Trans(2, i, j),
                       Table.Coord_Trans(3, i, j)};
      // The operator and the translation both act on fractional coordinates, so the image is
      // completed here before it is turned into a Cartesian vertex.
      Vec3 bonded = KSX_Crystallographic_Symmetry::applyso(SpG.Ops[op - 1], ak.X);
      for (int c = 0; c < 3; ++c) bonded[c] += tr[c];
      const Vec3 v = times(Cell.Cr_Orth_cel, bonded);
      for (int c = 0; c < 3; ++c) vertices(c + 1, n) = v[c];
      put(Lun, fixfmt::write("(3X,A,T10,3F8.4,T38,A,T57,3F9.4,T90,3F8.4,5X,3F8.4,5X,F10.4)",
                             fixfmt::pad(ak.Label, 10), ak.X, fixfmt::trimmed(SpG.Op_Texts[op - 1]),
                             tr, bonded, v, dist));
    }
    put(Lun, fixfmt::write("(A,I3)", " Coordination number: ", n));
    // Fewer than four points enclose no volume. The vertices and the centre are both Cartesian
    // here, so the volume is in cubed length units of the cell.
    const double volume = n >= 4 ? KSX_Math_3D::polyhedron_volume(n, vertices, centre) : 0.0;
    put(Lun, fixfmt::write("(A,F8.3)", " Polyhedron volume: ", volume));

    Vec3 centroid{}, bary{};
    // The matrix has at least 12 columns and usually more than are filled, so n tells how many
    // leading columns are vertices.
    KSX_Math_3D::get_centroid_coord(n, vertices, centroid, bary);
    // On failure the message goes to the console and to the listing, but just once when Lun is the
    // console itself. The loop then moves to the next atom; the coordination number and volume of
    // this one are already written.
    if (KSX_Math_3D::Math3D_Error) {
      const std::string line =
          fixfmt::write("(T10,A)", "=>" + fixfmt::trimmed(KSX_Math_3D::Math3D_Error_Text));
      put(file_units::Stdout_Unit, line);
      if (Lun != file_units::Stdout_Unit) put(Lun, line);
      continue;
    }
    // The fractional forms are for printing; the distances below need the Cartesian ones.
    const Vec3 centroid_f = times(Cell.Orth_Cr_cel, centroid);
    const Vec3 bary_f = times(Cell.Orth_Cr_cel, bary);
    std::vector<double> d(n);
    double r = 0.0;
    for (int m = 1; m <= n; ++m) {
      const Vec3 vm = {vertices(1, m), vertices(2, m), vertices(3, m)};
      d[m - 1] = Calc_Distance_Coords(centroid, vm);
      r += d[m - 1];
    }
    r /= n;
    double s = 0.0;
    for (double dm : d) s += (dm - r) * (dm - r);
    // Sample standard deviation of the centroid-vertex distances: 2.0, 2.0 and 2.3 have the mean
    // 2.1 and give sqrt(0.06 / 2) = 0.173.
    s = std::sqrt(s / (n - 1));
    const double e = Calc_Distance_Coords(centroid, centre);
    // Six vertices at a mean distance of 2 give 1.3333334 * 8 = 10.667; an actual volume of 10 is
    // then a discrepancy of 6.25 %. Outside 4 to 12 vertices the actual volume stands in, which
    // makes the discrepancy 0.
    const double vi = (n >= 4 && n <= 12) ? ideal_volume_factor(n) * r * r * r : volume;
    // Three vertices span no volume: the discrepancy is then shown as 0.
    const double discrepancy = vi != 0.0 ? 100.0 * (vi - volume) / vi : 0.0;
    std::string text;
    KSX_String_Utilities::setnum_std(r, s, text, 40);

    put(Lun, fixfmt::write("(A,3F10.4)", " Centroid   coordinates: ", centroid_f));
    put(Lun, fixfmt::write("(A,3F10.4)", " Baricenter coordinates: ", bary_f));
    put(Lun, " Average distance from Centroid: " + fixfmt::trimmed(text));
    // The indices are relative to the mean radius r. With e / r = 0.05 the volume eccentricity is
    // 1 - 0.95^3 = 0.143; with s / r = 0.02 the volume asphericity is 0.06 and the sphericity
    // 0.94, which turns negative once s / r exceeds 1/3. The program tests look up several labels
    // by their exact text before the colon, spaces included.
    const std::pair<const char*, double> rows[] = {
        {" Distance of the central atom to Centroid: ", e},
        {" Linear eccentricity: ", e / r},
        {" Linear  asphericity: ", s / r},
        {" Linear   sphericity: ", 1.0 - s / r},
        {" Volume of  coordination Polyhedron: ", volume},
        {" Volume of the idealized Polyhedron: ", vi},
        {" Volume   discrepancy factor (v%)  : ", discrepancy},
        {" Volume eccentricity: ", 1.0 - std::pow(1.0 - e / r, 3)},
        {" Volume  asphericity: ", 3.0 * s / r},
        {" Volume   sphericity: ", 1.0 - 3.0 * s / r},
    };
    for (const auto& [label, value] : rows) put(Lun, fixfmt::write("(A,F10.3)", label, value));
    put(Lun, " ");
  }
}

}  // namespace valsum
