// The distance and angle report with standard deviations: the coordination table with
// operators and sigmas, the listing, and the restraints file and CIF block it drives.
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_report_detail.h"
#include "formats/structure_geometry_search.h"
#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Geometry {

namespace report_detail {

// "C" becomes "  C  " and "Fe1" becomes " Fe1 ". Labels of four or more characters keep their
// first five in place, and an empty label gives five blanks.
std::string short_label(const std::string& label) {
  const std::string s = fixfmt::pad(label, 5);
  const std::size_t n = fixfmt::trim_right(s).size();
  if (n == 1) return fixfmt::pad("  " + s, 5);
  if (n == 2 || n == 3) return fixfmt::pad(" " + s, 5);
  return s;
}

std::string value_sigma_text(double value, double sigma) {
  std::string t;
  KSX_String_Utilities::setnum_std(value, sigma, t, 20);
  return fixfmt::pad(t, 20);
}

}  // namespace report_detail

namespace {

using KSX_Crystallographic_Symmetry::applyso;
using KSX_Math_General::acosd_dp;
using report_detail::bond_end;
using report_detail::short_label;
using report_detail::value_sigma_text;

constexpr double kRadToDeg = 57.29577951308232;

void put(int unit, std::string_view text) { file_units::write_line(unit, text); }

// What is kept of neighbour q of the current atom for its angles.
struct neighbour_site {
  // Entry q-1 belongs to slot q of the current atom's row in the table. The table keeps atom,
  // operator and translation but not the position, which the angle step needs for the distance
  // between two neighbours.
  Vec3 x{};
  Vec3 sigma{};
  Vec3 tn{};
};

}  // namespace

// For each atom the images of all atoms under all operators are searched, and each accepted one
// goes into the table, the working list and the outputs asked for. The angles follow from pairs of
// that atom's neighbours, so its distances must be complete first. Listing, restraints file and
// CIF block are independent of each other. A restraints file that cannot be opened does not stop
// the rest and is reported at the end, while a full table row ends the report at once.
void Write_Distances_Restraints(double Dmax, double Dangl,
                                const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                                const Xtal_Atom_List_Type& Atoms,
                                std::optional<int> Unit, std::optional<int> Restraints_Unit,
                                std::optional<int> Cif_Unit,
                                const std::optional<std::string>& Restraints_File) {
  // The results stay in this shared table after the return, and another call fills it anew.
  Coord_Table_Type& Table = Coord_Table;
  const bool print = Unit && *Unit > 0;
  const int lun = print ? *Unit : 0;
  Reset_Geometry_Error();
  const int nops = std::clamp(SpG.Multiplicity, 0, static_cast<int>(SpG.Ops.size()));
  int max = 0;
  // This comes before any output is opened, so a failure here leaves no restraints file or CIF
  // block begun.
  Alloc_Coord_Table(Atoms, nops, Dmax, max);
  if (Geometry_Error) return;
  // The derivatives must describe the same Cartesian frame as Cr_Orth_cel, or the cell terms
  // of the standard deviations mix two frames.
  ksx::Array<double, 3> D;
  KSX_Crystal_Metrics::get_deriv_orth_cell(Cell, D, Cell.cart_frame);

  report_detail::restraints_file restraints;
  bool restraints_on = false;
  std::string restraints_failure;
  if (Restraints_Unit) {
    restraints_on = restraints.open(*Restraints_Unit, Restraints_File, SpG, nops);
    if (!restraints_on)
      restraints_failure = " => The restraints file cannot be opened: " + restraints.name;
  }
  report_detail::cif_geometry_block cif;
  if (Cif_Unit) cif.head(*Cif_Unit, SpG, nops);

  const bool angles = Dangl > 0.001;
  const std::string angfmt =
      angles && print ? geometry_detail::angle_block_format("a12", "3f9.5") : std::string();
  // Every operator of the list is used, centring copies included: the whole-cell translations
  // are the only ones added here.
  static constexpr Vec3 kNoCentring[1] = {{0.0, 0.0, 0.0}};
  const std::span<const Vec3> centring(kNoCentring);

  const int n = Table.Coord_N_Atoms;
  const std::string dash67 = "    " + std::string(67, '-');
  const std::string dash55 = "   " + std::string(55, '-');
  // The working lists grow with the neighbours found (at most Coord_Max): sized ahead by
  // Coord_Max, which a long limit makes huge, they could fail to allocate even where the table
  // did not.
  std::vector<Vec3> accepted;
  std::vector<neighbour_site> sites;

  for (int i = 1; i <= n; ++i) {
    const auto& ai = Atoms.Atom[i - 1];
    const Vec3 xi = ai.X;
    const Vec3 si = ai.X_Sigma;
    const std::string li = short_label(ai.Label);
    if (print) {
      put(lun, fixfmt::write("(/,/,a)", dash67));
      put(lun, fixfmt::write("(a,f8.4,a,a,3f8.4)", "    Distances less than", Dmax, "  to atom: ",
                             li, xi));
      put(lun, fixfmt::write("(a,/,/)", dash67));
      put(lun, fixfmt::write("(/,/,a,/,/)",
                             " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext"
                             "    tx   ty   tz    Sym. op."));
    }
    // The count doubles as the index of the last slot used, so it must be zero before the search
    // of this atom.
    Table.Coord_Count[i - 1] = 0;
    sites.clear();

    for (int k = 1; k <= n; ++k) {
      const auto& ak = Atoms.Atom[k - 1];
      const std::string lk = short_label(ak.Label);
      // The list is started once per atom k and handed to the search for each operator in turn. An
      // atom on a special position is sent to the same place by several operators, so images have
      // to be compared across operators and not only within one.
      accepted.assign(1, xi);
      for (int j = 1; j <= nops; ++j) {
        const Vec3 xs = applyso(SpG.Ops[j - 1], ak.X);
        const bool room = search_detail::search_images(
            xi, xs, centring, Dmax, Cell, accepted, [&](const Vec3& xp, const Vec3& tn, double) {
              double d = 0.0, sigma = 0.0;
              // The distance the search passes is ignored; it is computed again here together with
              // its deviation, so that stored value and sigma come from one calculation.
              Calc_Distance_Sigma(Cell, D, xi, xp, si, ak.X_Sigma, d, sigma);
              // Written as a negated comparison so that a NaN distance is dropped too. Values
              // under 0.001 would be the atom itself and would later be divisors in the angles.
              // Returning true skips this image and lets the search go on.
              if (!(d <= Dmax) || d < 0.001) return true;
              // Slots run from 1 to Coord_Max, so a count equal to Coord_Max means the row is
              // full. The test stands before the increment, which keeps the stored count valid on
              // failure.
              if (Table.Coord_Count[i - 1] >= Table.Coord_Max) {
                Geometry_Error = true;
                Geometry_Error_Text =
                    " => Too many distances around atom: " + std::string(fixfmt::trim_right(li));
                return false;
              }
              const int q = ++Table.Coord_Count[i - 1];
              Table.Coord_Dist(i, q) = d;
              Table.Coord_Sigma(i, q) = sigma;
              Table.Coord_Atom(i, q) = k;
              Table.Coord_Op(i, q) = j;
              for (int a = 0; a < 3; ++a) Table.Coord_Trans(a + 1, i, q) = tn[a];
              // Pushed once for each slot filled, with no exit in between; the angle loops index
              // both by q and rely on this.
              sites.push_back({xp, ak.X_Sigma, tn});
              if (print) {
                std::string ttext;
                KSX_String_Utilities::frac_trans_1dig(tn, ttext);
                put(lun, fixfmt::write("(\" \",3I4,\"  (\",a,\")-(\",a,\"):\",f9.4,\"   \",3F8.4,"
                                       "\"  \",a,\"  \",a)",
                                       i, k, j, li, lk, d, xp, ttext,
                                       fixfmt::trim_right(SpG.Op_Texts[j - 1])));
              }
              // The files get the full labels and shorten them in their own way; the centred short
              // label is for the listing.
              if (restraints_on) restraints.distance(ai.Label, ak.Label, j, tn, d, sigma);
              if (Cif_Unit) cif.bond(ai.Label, ak.Label, j, tn, d, sigma);
              return true;
            });
        if (!room) {
          // The restraints file holds what was written so far and stays open.
          if (restraints_on) restraints.keep_open();
          return;
        }
      }
    }

    if (!angles) continue;
    if (restraints_on) restraints.atom_header(ai.Label);
    if (print) {
      put(lun, fixfmt::write("(/,/,a)", dash55));
      put(lun, fixfmt::write("(a,a,3f8.4)", "   -  Angles around atom: ", li, xi));
      put(lun, fixfmt::write("(a,/)", dash55));
    }
    const int count = Table.Coord_Count[i - 1];
    // Starting q2 after q1 takes each pair once: four neighbours within Dangl give six angle sets.
    for (int q1 = 1; q1 <= count; ++q1) {
      const double b1 = Table.Coord_Dist(i, q1), s1 = Table.Coord_Sigma(i, q1);
      // Neighbours are stored in the order found, by atom and operator and not by length, so a
      // bond that is too long is skipped and does not end the loop.
      if (b1 < 0.001 || b1 > Dangl) continue;
      const bond_end e1 = {short_label(Atoms.Atom[Table.Coord_Atom(i, q1) - 1].Label),
                           Table.Coord_Op(i, q1), sites[q1 - 1].tn};
      for (int q2 = q1 + 1; q2 <= count; ++q2) {
        const double b2 = Table.Coord_Dist(i, q2), s2 = Table.Coord_Sigma(i, q2);
        if (b2 < 0.001 || b2 > Dangl) continue;
        const bond_end e2 = {short_label(Atoms.Atom[Table.Coord_Atom(i, q2) - 1].Label),
                             Table.Coord_Op(i, q2), sites[q2 - 1].tn};
        const auto& p1 = sites[q1 - 1];
        const auto& p2 = sites[q2 - 1];
        double b12 = 0.0, s12 = 0.0;
        Calc_Distance_Sigma(Cell, D, p2.x, p1.x, p2.sigma, p1.sigma, b12, s12);
        // Two neighbours at the same place form no triangle, and b12 is a divisor in the formulas
        // below.
        if (b12 < 0.0001) continue;
        // Cosine rule, with each angle opposite one side: a0 at the central atom faces b12, a2 at
        // the second neighbour faces b1, and a1 at the first faces b2. For b1 = b2 = 1 and b12 =
        // 1.4142, a0 is 90 and a2 is 45, which leaves 45 for a1.
        const double a0 = acosd_dp(0.5 * (b1 / b2 + b2 / b1 - b12 * b12 / b1 / b2));
        const double a2 = acosd_dp(0.5 * (b12 / b2 + b2 / b12 - b1 * b1 / b12 / b2));
        const double a1 = 180.0 - a0 - a2;
        // The relative deviations of the two sides meeting at the angle are added in squares with
        // a term for the opposite side, then turned from radians to degrees. With sides 1, 1,
        // 1.4142 and all deviations 0.01 the sum is 0.0004, its root 0.02, and sa0 about 1.15
        // degrees.
        const double sa0 = kRadToDeg * std::sqrt(std::pow(s1 / b1, 2) + std::pow(s2 / b2, 2) +
                                                 std::pow(b12 * s12 / (b1 * b2), 2));
        const double sa2 = kRadToDeg * std::sqrt(std::pow(s2 / b2, 2) + std::pow(s12 / b12, 2) +
                                                 std::pow(b1 * s1 / (b2 * b12), 2));
        const double sa1 = kRadToDeg * std::sqrt(std::pow(s1 / b1, 2) + std::pow(s12 / b12, 2) +
                                                 std::pow(b2 * s2 / (b1 * b12), 2));
        if (print) {
          // Atom 2 is the central atom, so d12 and d23 are the two bonds and d13 is the distance
          // between the neighbours.
          put(lun, fixfmt::write("(/,a,3a21)", "     Atm-1   Atm-2   Atm-3           ",
                                 fixfmt::pad(" d12 =" + value_sigma_text(b1, s1), 21),
                                 fixfmt::pad("  d23 =" + value_sigma_text(b2, s2), 21),
                                 fixfmt::pad("   d13 =" + value_sigma_text(b12, s12), 21)));
          // In each label triple the middle atom is the vertex, so the order of labels must change
          // together with the angle printed beside it.
          put(lun, fixfmt::write(angfmt, e1.label, li, e2.label,
                                 fixfmt::pad(value_sigma_text(a0, sa0), 12), li, e2.label,
                                 e1.label, fixfmt::pad(value_sigma_text(a2, sa2), 12), li,
                                 e1.label, e2.label, fixfmt::pad(value_sigma_text(a1, sa1), 12),
                                 e1.label, p1.x, e2.label, p2.x));
        }
        // The restraints take the angles at the two neighbours, a1 and a2, whereas the CIF row
        // takes a0 at the central atom.
        if (restraints_on) restraints.angles(ai.Label, e1, e2, a1, sa1, a2, sa2);
        if (Cif_Unit) cif.angle(ai.Label, e1, e2, a0, sa0);
      }
    }
  }

  // A failed write is only noted here, so that the CIF block is still finished before the error is
  // raised.
  if (restraints_on && !restraints.finish())
    restraints_failure = " => The restraints file could not be written: " + restraints.name;
  if (Cif_Unit) cif.finish();
  if (!restraints_failure.empty()) {
    Geometry_Error = true;
    Geometry_Error_Text = restraints_failure.substr(0, 150);
  }
}

}  // namespace KSX_Structure_Geometry
