// Connectivity of a Cartesian molecule: the linked pairs, one renumbering of the atoms when
// some atom is linked to no earlier atom, and the three reference atoms of every atom.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;

// The torsion routine gives 0 for references whose normal is shorter than this.
constexpr double Torsion_Normal_Limit = 1.0e-5;

// An atom counts as hydrogen when its species, leading blanks removed, is exactly "H".
bool is_hydrogen(const std::string& species) {
  const auto p = species.find_first_not_of(' ');
  return p != std::string::npos && species.substr(p) == "H";
}

// Link and distance tables of n atoms, (a, b) at [(a-1)*n + b-1], atoms from 1.
struct Links {
  int n = 0;
  std::vector<int> link;
  std::vector<double> dist;
  int l(int a, int b) const { return link[static_cast<std::size_t>((a - 1) * n + b - 1)]; }
  double d(int a, int b) const { return dist[static_cast<std::size_t>((a - 1) * n + b - 1)]; }
};

Links find_links(const Molecule_Type& m, int n, double dmin, double dmax) {
  Links t;
  t.n = n;
  t.link.assign(static_cast<std::size_t>(n) * n, 0);
  t.dist.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double d = KSX_Structure_Geometry::Calc_Distance_Coords(m.Atom_Coord[i - 1],
                                                                    m.Atom_Coord[j - 1]);
      if (d < dmin || d > dmax) continue;
      if (is_hydrogen(m.Atom_Species[i - 1]) && is_hydrogen(m.Atom_Species[j - 1])) continue;
      const auto ij = static_cast<std::size_t>((i - 1) * n + j - 1);
      const auto ji = static_cast<std::size_t>((j - 1) * n + i - 1);
      t.link[ij] = t.link[ji] = i;
      t.dist[ij] = t.dist[ji] = d;
    }
  return t;
}

// Every per-atom array takes, at position k, the entry of atom order[k] (0-based).
void permute_atoms(Molecule_Type& m, const std::vector<int>& order) {
  auto apply = [&](auto& v) {
    auto old = v;
    for (std::size_t k = 0; k < order.size(); ++k) v[k] = old[static_cast<std::size_t>(order[k])];
  };
  for_each_atom_array(m, apply);
}

}  // namespace

void Connectivity(Molecule_Type& Molecule, std::optional<double> Min_Distance,
                  std::optional<double> Max_Distance) {
  const double dmin = Min_Distance.value_or(0.6);
  const double dmax = Max_Distance.value_or(3.0);
  if (!is_letter(Molecule.Coordinates_Type, 'C')) {
    set_error("Error in Connectivity: the input molecule is not in Cartesian coordinates");
    return;
  }
  const int n = Molecule.N_Atoms;
  if (n < 1) return;
  if (!arrays_hold_atoms(Molecule)) {
    set_error("Error in Connectivity: N_Atoms is larger than the atom arrays");
    return;
  }

  Links t = find_links(Molecule, n, dmin, dmax);
  bool ordered = true;
  for (int i = 2; i <= n && ordered; ++i) {
    bool earlier = false;
    for (int j = 1; j < i && !earlier; ++j) earlier = t.l(i, j) > 0;
    ordered = earlier;
  }
  if (!ordered) {
    // Atom 1 first, then for every old atom number p in turn each atom linked to p that is
    // not yet placed. Atoms that no link reaches follow at the end in their old order, so that
    // every atom keeps a place (the references then fail for them).
    std::vector<int> order{1};
    std::vector<bool> placed(static_cast<std::size_t>(n) + 1, false);
    placed[1] = true;
    for (int p = 1; p <= n; ++p)
      for (int q = 1; q <= n; ++q)
        if (t.l(p, q) > 0 && !placed[q]) {
          placed[q] = true;
          order.push_back(q);
        }
    for (int q = 1; q <= n; ++q)
      if (!placed[q]) order.push_back(q);
    for (auto& k : order) --k;
    Molecule_Type work = Molecule;
    permute_atoms(work, order);
    Molecule = work;
    t = find_links(Molecule, n, dmin, dmax);
  }

  // Nearest earlier atom of i linked to atom a, the atoms ex1 and ex2 excluded; 0 for none.
  auto nearest = [&](int a, int i, int ex1, int ex2) {
    int best = 0;
    double dbest = 0.0;
    for (int m = 1; m < i; ++m) {
      if (m == ex1 || m == ex2) continue;
      const double d = t.d(a, m);
      if (d > 0.0 && (best == 0 || d < dbest)) {
        best = m;
        dbest = d;
      }
    }
    return best;
  };
  // Some cell of row a over the earlier atoms of i is positive and none of ex1, ex2.
  auto any_in_row = [&](int a, int i, int ex1, int ex2) {
    for (int m = 1; m < i; ++m) {
      const int v = t.l(a, m);
      if (v > 0 && v != ex1 && v != ex2) return true;
    }
    return false;
  };
  // Lowest earlier atom of i other than ex1 and ex2.
  auto lowest_other = [&](int i, int ex1, int ex2) {
    for (int m = 1; m < i; ++m)
      if (m != ex1 && m != ex2) return m;
    return 0;
  };

  // N3 such that N1, N2, N3 span a plane: n3 itself when it does, else the first earlier atom
  // that does in the order of the rule (linked to N2, to N1, to the atom, nearest first; then
  // the lowest). The plain rule keeps an N3 on the line N1-N2 (every hydrogen of
  // acetonitrile); the torsion about such references comes out 0 whatever the atom's place
  // (the torsion routine gives 0 when the normal of N1, N2, N3 is shorter than 1e-5), so the
  // Z-matrix would put the atom elsewhere. When every earlier atom lies on the line none
  // spans a plane: the atom is the first off that line and fixes the plane, and n3 stays.
  const auto& r = Molecule.Atom_Coord;
  auto spans = [&](int a, int b, int c) {
    return !(norm(cross(sub(r[b - 1], r[a - 1]), sub(r[c - 1], r[b - 1]))) < Torsion_Normal_Limit);
  };
  auto spanning_third = [&](int i, int n1, int n2, int n3) {
    if (n3 == 0 || spans(n1, n2, n3)) return n3;
    struct Candidate {
      int group;
      double d;
      int m;
    };
    std::vector<Candidate> cands;
    for (int m = 1; m < i; ++m) {
      if (m == n1 || m == n2) continue;
      if (t.d(n2, m) > 0.0)
        cands.push_back({0, t.d(n2, m), m});
      else if (t.d(n1, m) > 0.0)
        cands.push_back({1, t.d(n1, m), m});
      else if (t.d(i, m) > 0.0)
        cands.push_back({2, t.d(i, m), m});
      else
        cands.push_back({3, 0.0, m});
    }
    std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) {
      return a.group != b.group ? a.group < b.group : a.d < b.d;
    });
    for (const Candidate& c : cands)
      if (spans(n1, n2, c.m)) return c.m;
    return n3;
  };

  std::vector<std::array<int, 3>> refs(static_cast<std::size_t>(n), {0, 0, 0});
  for (int i = 2; i <= n; ++i) {
    const int n1 = nearest(i, i, 0, 0);
    if (n1 == 0) {
      set_error("Error in Connectivity: Some Index are zeros");
      return;
    }
    int n2 = 0, n3 = 0;
    if (i >= 3) {
      if (any_in_row(n1, i, n1, n1))
        n2 = nearest(n1, i, n1, n1);
      else if (any_in_row(i, i, n1, n1))
        n2 = nearest(i, i, n1, n1);
      if (n2 == 0) n2 = lowest_other(i, n1, n1);
    }
    if (i >= 4) {
      if (any_in_row(n2, i, n1, n2))
        n3 = nearest(n2, i, n1, n2);
      else if (any_in_row(n1, i, n1, n2))
        n3 = nearest(n1, i, n1, n2);
      else if (any_in_row(i, i, n1, n2))
        n3 = nearest(i, i, n1, n2);
      if (n3 == 0) n3 = lowest_other(i, n1, n2);
      n3 = spanning_third(i, n1, n2, n3);
    }
    refs[static_cast<std::size_t>(i - 1)] = {n1, n2, n3};
  }
  for (int i = 0; i < n; ++i) Molecule.Atom_Connectivity[static_cast<std::size_t>(i)] = refs[i];
}

}  // namespace KSX_Molecular_Crystals
