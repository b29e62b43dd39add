// The operators of G_k that relate the atoms of a site to its first atom, and the atom of a
// site that a position returns to by a lattice translation.
#include <algorithm>
#include <cmath>

#include "modalix/modalix_data.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace Modalix {
namespace {
namespace sym = KSX_Crystallographic_Symmetry;
namespace su = KSX_String_Utilities;

// Applies operator n (from 0) of G_k as y = R x + t. The result is not reduced to the cell,
// because the callers still need the whole translation between it and the listed atom.
Vec3 image(Modalix_Job& M, int n, const Vec3& x) {
  const auto& r = M.Little_Group_Irreps.Rot_Gk[n];
  const auto& t = M.Little_Group_Irreps.Tr_Gk[n];
  Vec3 y{};
  for (int i = 0; i < 3; ++i) y[i] = r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2] + t[i];
  return y;
}
// The shift is added to the operator's own translation before the text is made, so the printed
// operator takes the first atom right onto the listed one, not onto a lattice copy of it.
std::string symop_text(Modalix_Job& M, int n, const Vec3& shift) {
  Vec3 t = M.Little_Group_Irreps.Tr_Gk[n];
  for (int i = 0; i < 3; ++i) t[i] += shift[i];
  std::string s;
  sym::get_symsymbi(M.Little_Group_Irreps.Rot_Gk[n], t, s, 60);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}
std::string pos_text(const Vec3& x) { return fixfmt::F(x[0], 8, 4) + fixfmt::F(x[1], 8, 4) + fixfmt::F(x[2], 8, 4); }
}  // namespace

// Site s counts from 1. Images are reduced to [0, 1) but listed positions are compared as they
// stand, so the atoms must already lie in the cell. The search ends once each atom has an
// operator.
void Match_Site_Atoms(Modalix_Job& M, int s) {
  const int si = s - 1, na = M.Sites.Site_N_Atoms[si];
  const Vec3 x1 = M.Sites.Site_Atom_Pos[si][0];
  std::array<bool, Max_Site_Atoms> found{};
  int count = 0;
  const int nlat = std::max(M.Job.Spg.Num_Lattice, 1);
  for (int n = 0; n < M.Little_Group_Irreps.N_Ops_Gk && count < na; ++n)
    for (int z = 0; z < nlat && count < na; ++z) {
      Vec3 y = image(M, n, x1), N{};
      for (int i = 0; i < 3; ++i) {
        y[i] += M.Job.Spg.Lattice_Trans[z][i];
        // Into [0, 1) by whole cells, counted in N.
        const double f = std::floor(y[i]);
        // N takes the opposite of what leaves y: -0.3 has floor -1, so y becomes 0.7 and N becomes
        // 1.
        y[i] -= f, N[i] -= f;
        // A tiny negative such as -1e-17 rounds to exactly 1 after the step above; this brings it
        // to 0 and N back to 0.
        if (y[i] >= 1) y[i] -= 1, N[i] -= 1;
      }
      Vec3 zn{};
      for (int i = 0; i < 3; ++i) zn[i] = M.Job.Spg.Lattice_Trans[z][i] + N[i];
      std::string lt;
      su::frac_trans_1dig(zn, lt);
      for (int j = 0; j < na; ++j) {
        // The first operator to reach an atom is kept; later ones that land on it change nothing.
        if (found[j]) continue;
        const auto& xj = M.Sites.Site_Atom_Pos[si][j];
        if (std::fabs(xj[0] - y[0]) + std::fabs(xj[1] - y[1]) + std::fabs(xj[2] - y[2]) >= 0.002) continue;
        found[j] = true;
        ++count;
        M.Sites.Site_Atom_Op[si][j] = "(" + fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[n]) + ")" + " + " + fixfmt::trimmed(lt);
        M.Sites.Site_Atom_Symop[si][j] = symop_text(M, n, zn);
        break;
      }
    }
}

// Unlike Match_Site_Atoms, this accepts atoms in any cell, since the unreduced difference d is
// tested as a lattice translation. A site of no atoms returns quietly; with no operators, even the
// first atom fails.
void Check_Site_Sublattice(Modalix_Job& M, int s) {
  const int si = s - 1, na = M.Sites.Site_N_Atoms[si];
  const Vec3 x1 = M.Sites.Site_Atom_Pos[si][0];
  std::array<bool, Max_Site_Atoms> found{};
  int count = 0;
  for (int n = 0; n < M.Little_Group_Irreps.N_Ops_Gk && count < na; ++n) {
    const Vec3 y = image(M, n, x1);
    for (int j = 0; j < na; ++j) {
      if (found[j]) continue;
      const auto& xj = M.Sites.Site_Atom_Pos[si][j];
      const Vec3 d{xj[0] - y[0], xj[1] - y[1], xj[2] - y[2]};
      if (!sym::lattice_trans(d, M.Job.Lat_Type, sym::lattice_translations(M.Job.Spg))) continue;
      found[j] = true;
      ++count;
      std::string lt;
      su::frac_trans_1dig(d, lt);
      M.Sites.Site_Atom_Op[si][j] = ("(" + fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[n]) + ")" + " + " + fixfmt::trimmed(lt)).substr(0, 60);
      M.Sites.Site_Atom_Symop[si][j] = symop_text(M, n, d);
      break;
    }
  }
  if (count == na) return;
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " Fatal error: analysis for site " + fixfmt::I(s, 2));
  for (int j = 0; j < na; ++j)
    if (!found[j])
      out(M, Bsr_Unit, " => The atom at (" + pos_text(M.Sites.Site_Atom_Pos[si][j]) +
                           ") does not belong to the same sublattice as that of (" + pos_text(x1) + ")");
  console(M, " => The program has finished with errors!");
  // Thrown only after each unmatched atom has been reported, so the report shows the full list.
  throw Run_Stop{1};
}

// On success j is the atom's number from 1 and x + d is its listed position. Without a match there
// is only a warning: j and d keep the values of the last atom tried, or stay untouched for an
// empty site.
void Find_Returning_Vector(Modalix_Job& M, int s, const Vec3& x, int& j, Vec3& d) {
  const int si = s - 1;
  for (int a = 0; a < M.Sites.Site_N_Atoms[si]; ++a) {
    const auto& xa = M.Sites.Site_Atom_Pos[si][a];
    j = a + 1;
    d = {xa[0] - x[0], xa[1] - x[1], xa[2] - x[2]};
    if (sym::lattice_trans(d, M.Job.Lat_Type, sym::lattice_translations(M.Job.Spg))) return;
  }
  const std::string w = " => Warning! no returning vector found for atom at: " + pos_text(x);
  console(M, w);
  out(M, Bsr_Unit, w);
  out(M, Bsr_Unit, " subsequent calculations are wrong!!!");
  out(M, Bsr_Unit, " => Check the list of atoms in your input file!");
}

}  // namespace Modalix
