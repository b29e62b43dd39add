// Bond-valence cost functions for structure searches: the global instability index of a
// configuration without any output, with a repulsion or Coulomb term for like-charged
// neighbours.

#include <algorithm>
#include <cmath>

#include "formats/ksx_structure_geometry.h"
#include "refine_support/ksx_bond_valence.h"

namespace KSX_Bond_Valence {
namespace {

// x**18 by repeated squaring.
double pow18(double x) {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double x8 = x4 * x4;
  return x2 * x8 * x8;
}

enum class Like_Term { Repulsion, Coulomb };

// One pass over the coordination table. Sa and Sc are the sums of |dev| and dev**2 weighted
// by multiplicity and occupancy; like collects the like-charge term. False when the table does
// not hold the atoms of the configuration.
bool cost_pass(Bvs_Atom_List_Type& A, const Coord_Table_Type& Table, Like_Term kind, double& Sa,
               double& Sc, double& like) {
  Sa = 0.0;
  Sc = 0.0;
  like = 0.0;
  // Atom records, coordination table and species tables shorter than the configuration (or
  // tables not set for it) would be read out of range: the pass reports it instead.
  if (!detail::check_atom_array(A)) return false;
  const int n = std::max(A.Num_Atoms, 0);
  if (!detail::check_coordination_table(Table, n)) return false;
  if (n > 0 && !detail::check_species_tables(A)) return false;
  const auto valid = [&](int e) {
    return detail::species_in_tables(e) && e <= static_cast<int>(A.Radius.size());
  };
  double t = A.Tol / 100.0;
  if (t <= 0.001) t = 0.2;
  const int slots = Table.Coord_Atom.extent(2);

  for (int i = 1; i <= n; ++i) {
    Xtal_Atom_Type& ai = A.Atom[i - 1];
    const int ei = ai.Aux_Index[0];
    const double qi = ai.Charge;
    const int sgn_i = qi < 0.0 ? -1 : 1;
    double neff = 0.0;
    double bvs = 0.0;
    if (valid(ei) && i <= Table.Coord_Atom.extent(1)) {
      const int count = std::min(Table.Coord_Count[i - 1], slots);
      for (int s = 1; s <= count; ++s) {
        const int k = Table.Coord_Atom(i, s);
        if (k < 1 || k > n) continue;
        const Xtal_Atom_Type& ak = A.Atom[k - 1];
        const int ek = ak.Aux_Index[0];
        if (!valid(ek)) continue;
        const double d = Table.Coord_Dist(i, s);
        const double rsum = A.Radius[ei - 1] + A.Radius[ek - 1];
        if ((ak.Charge < 0.0 ? -1 : 1) == sgn_i) {
          if (kind == Like_Term::Repulsion)
            like += pow18(0.8 * rsum / d);
          else
            like += qi * ak.Charge / d + pow18(rsum / d);
        } else if (d <= rsum * (1.0 + t)) {
          const double ok = ak.Aux_Var[0];
          neff += ok;
          bvs += ok * std::exp((Table_d0(ei, ek) - d) / Table_b(ei, ek));
        }
      }
    }
    ai.Aux_Var[2] = neff;
    const double dev = bvs - std::fabs(qi);
    const double w = ai.Mult * ai.Aux_Var[0];
    Sa += std::fabs(dev) * w;
    Sc += dev * dev * w;
  }
  return true;
}

}  // namespace

void Cost_BVS(Bvs_Atom_List_Type& A, double& Cost, double* Rep,
              std::optional<int> Cform) {
  double Sa = 0.0, Sc = 0.0, like = 0.0;
  Cost = 0.0;
  if (Rep) *Rep = 0.0;
  if (!cost_pass(A, KSX_Structure_Geometry::Coord_Table, Like_Term::Repulsion, Sa, Sc, like)) return;
  if (Rep) *Rep = like;
  // An empty cell gives no index (0) instead of a division by zero.
  const double u = A.N_Atoms_UCell;
  if (u == 0.0) return;
  // The root is of the magnitude: a negative cell count or occupancy would make it NaN.
  Cost = Cform ? 100.0 * std::sqrt(std::fabs(Sc / u)) : 100.0 * Sa / u;
}

void Cost_BVS_Coulomb(Bvs_Atom_List_Type& A, double& Cost,
                      double& Energy) {
  double Sa = 0.0, Sc = 0.0, like = 0.0;
  Cost = 0.0;
  Energy = 0.0;
  if (!cost_pass(A, KSX_Structure_Geometry::Coord_Table, Like_Term::Coulomb, Sa, Sc, like)) return;
  Energy = like;
  // An empty cell gives no index (0) instead of a division by zero.
  const double u = A.N_Atoms_UCell;
  if (u == 0.0) return;
  Cost = 100.0 * Sa / u;
}

}  // namespace KSX_Bond_Valence
