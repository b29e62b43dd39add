// Cell, view box, space group, atoms with their equivalent positions, and the bond rules with
// the bonds they find.
#include <algorithm>
#include <cmath>

#include "math/ksx_math_general.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"

namespace vistrel {

namespace Sym = KSX_Crystallographic_Symmetry;

namespace {

// Cuts a name to its field width and then drops trailing blanks. Stored names and search keys both
// pass through here, so a label longer than 10 characters is still found by its full text, and
// "Fe1   " matches "Fe1".
std::string field(const std::string& s, std::size_t width) {
  std::string t = s.substr(0, width);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace

// ---- Cell, box and group ----

void Set_Box_Limits(Vistrel_State& S, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
  // The limits are kept as lower and upper pairs per axis, so axis n has its bounds at 2n and
  // 2n+1; Inside_Box and Box_Crossing_Points index them that way.
  S.Scene.Box = std::array<double, 6>{xmin, xmax, ymin, ymax, zmin, zmax};
  S.Scene.Box_Changed = true;
}

// The default is one cell with a margin of 0.15 on each side, so a site at 0 and its copy at 1
// both fall inside. Unlike Set_Box_Limits it leaves Box_Changed alone, as it also runs as a
// fallback inside functions that just need a box to read.
void Reset_Box_Limits(Vistrel_State& S) { S.Scene.Box = std::array<double, 6>{-0.15, 1.15, -0.15, 1.15, -0.15, 1.15}; }

// Checks lengths and angles before the cell is written, so a refused call leaves the previous cell
// and Cell_Changed as they were; a missing box is still created. The tests are written as negated
// comparisons so that a NaN is refused too.
bool Set_Cell(Vistrel_State& S, const Vec3& lengths, const Vec3& angles) {
  if (!S.Scene.Box) Reset_Box_Limits(S);
  for (int i = 0; i < 3; ++i)
    if (!(lengths[i] > 0.0) || !(angles[i] > 0.0)) return false;
  // Angles that close no cell (the root of the volume negative) change nothing either: they
  // would give a NaN volume and NaN positions for every atom.
  {
    constexpr double rad = 0.0174533;
    const double ca = std::cos(angles[0] * rad), cb = std::cos(angles[1] * rad), cg = std::cos(angles[2] * rad);
    // The expression is the squared volume of a cell with unit edges: 1 for three right angles,
    // but about -0.68 for 60, 60 and 150 degrees, which cannot meet in a corner and are refused.
    if (!(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg >= 0.0)) return false;
  }
  if (!S.Scene.Cell) S.Scene.Cell = Viewer_Cell{};
  if (!S.Scene.Axes) S.Scene.Axes = Viewer_Axes{};
  constexpr double rad = 0.0174533;
  const double ca = std::cos(angles[0] * rad), cb = std::cos(angles[1] * rad), cg = std::cos(angles[2] * rad);
  const double sg = std::sin(angles[2] * rad);
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  S.Scene.Cell->lengths = lengths;
  S.Scene.Cell->angles = angles;
  S.Scene.Cell->volume = a * b * c * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
  // The rows of M are the Cartesian cell axes: a lies along x, b in the xy plane, and c takes what
  // is left, its height being the volume over the base area. With a = b = 4 and gamma = 120
  // degrees, row 1 is about (-2, 3.464, 0). Magnetic_Moments relies on this row layout for its
  // unit axes.
  S.Scene.Cell->M[0] = {a, 0.0, 0.0};
  S.Scene.Cell->M[1] = {b * cg, b * sg, 0.0};
  S.Scene.Cell->M[2] = {c * cb, c * (ca - cb * cg) / sg, S.Scene.Cell->volume / (a * b * sg)};
  S.Scene.Cell_Changed = true;
  return true;
}

// Installs the group from generators when they are given, otherwise from the symbol. An unknown
// group gives false but still leaves a usable one, P 1, and sets Group_Changed. The atoms'
// positions are not touched here; they follow a new group through Regenerate_Positions.
bool Set_Viewer_Space_Group(Vistrel_State& S, const std::string& symbol, const std::vector<std::string>* generators,
                            std::optional<int> n) {
  if (!S.Scene.Space_Group) S.Scene.Space_Group.emplace();
  // The symmetry error state is shared, so it is cleared first; an error left by an earlier call
  // would otherwise make this group look unknown.
  Sym::init_err_symm();
  if (generators != nullptr)
    Sym::Set_SpaceGroup(symbol, *S.Scene.Space_Group, generators, n, "GEN");
  else
    Sym::Set_SpaceGroup(field(symbol, 80), *S.Scene.Space_Group);
  // The outcome has to be saved here, because the fallback below clears the error state again.
  const bool known = !Sym::Symm_Error;
  if (!known) {
    Sym::init_err_symm();
    // "P 1" is always known: this cannot fail.
    Sym::Set_SpaceGroup("P 1", *S.Scene.Space_Group);
  }
  S.Scene.Group_Changed = true;
  return known;
}

void Reset_Space_Group(Vistrel_State& S) {
  if (!S.Scene.Space_Group) S.Scene.Space_Group.emplace();
  // "P 1" is always known: this cannot fail.
  Sym::Set_SpaceGroup("P 1", *S.Scene.Space_Group);
  S.Scene.Group_Changed = true;
}

// Without a cell the coordinates come back unchanged, so they then count as Cartesian already. The
// sum runs over the rows of M, since these are the axes: in the cell with a = b = 4 and gamma =
// 120 degrees, (0.5, 0.5, 0) becomes about (1, 1.732, 0).
Vec3 Frac_To_Cart(Vistrel_State& S, const Vec3& v) {
  if (!S.Scene.Cell) return v;
  Vec3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += S.Scene.Cell->M[j][i] * v[j];
  return r;
}

std::vector<Vec3> Frac_To_Cart_Array(Vistrel_State& S, const std::vector<Vec3>& v) {
  std::vector<Vec3> out;
  out.reserve(v.size());
  for (const Vec3& p : v) out.push_back(Frac_To_Cart(S, p));
  return out;
}

Vec3 Lattice_To_Cart(Vistrel_State& S, int i, int j, int k) { return Frac_To_Cart(S, {double(i), double(j), double(k)}); }

// For each axis with a non-zero flag, p is carried along that axis to the lower and upper box
// faces, stored at 2n and 2n+1. With p = (0.5, 0.5, 0.5), flags (0, 0, 1) and the default box,
// entries 4 and 5 have z = -0.15 and 1.15. Entries of unflagged axes stay zero, so the flags are
// needed to tell them from real points.
std::array<Vec3, 6> Box_Crossing_Points(Vistrel_State& S, const Vec3& p, const Vec3& flags) {
  std::array<Vec3, 6> out{};
  Ensure_Box(S);
  for (int n = 0; n < 3; ++n) {
    if (flags[n] == 0.0) continue;
    out[2 * n] = out[2 * n + 1] = p;
    out[2 * n][n] = (*S.Scene.Box)[2 * n];
    out[2 * n + 1][n] = (*S.Scene.Box)[2 * n + 1];
  }
  return out;
}

void Ensure_Box(Vistrel_State& S) {
  if (!S.Scene.Box) Reset_Box_Limits(S);
}

// Works in the coordinates of the box, not in Cartesian ones, and the faces belong to the box. A
// lower limit above its upper one leaves no point inside.
bool Inside_Box(Vistrel_State& S, const Vec3& p) {
  if (!S.Scene.Box) Reset_Box_Limits(S);
  const auto& b = *S.Scene.Box;
  return b[0] <= p[0] && p[0] <= b[1] && b[2] <= p[1] && p[1] <= b[3] && b[4] <= p[2] && p[2] <= b[5];
}

// ---- Atoms ----

void Generate_Positions(Vistrel_State& S, Atom_Node& node, const std::string& label, const std::string& element,
                        const Vec3& xyz, double size2, double radius, const RGBA& colour,
                        const Sym::SpaceGroup_Type& group) {
  node.label = field(label, 10);
  node.element = field(element, 2);
  node.radius = radius;
  node.size2 = size2;
  node.colour = colour;
  // Must be set before Regenerate_Positions, which starts from node.xyz. Molecule coordinates are
  // not reduced, as shifting single atoms by whole units would tear the molecule apart.
  node.xyz = S.Scene.Molecule_Mode ? xyz : KSX_Math_General::modulo_lat(xyz);
  Regenerate_Positions(S, node, group);
}

// Rebuilds the position list from node.xyz alone, so it can be repeated after a change of group
// without the drawing offsets adding up. In molecule mode the atom itself is the one position and
// the group is ignored.
void Regenerate_Positions(Vistrel_State& S, Atom_Node& node, const Sym::SpaceGroup_Type& group) {
  node.positions.clear();
  if (S.Scene.Molecule_Mode) {
    node.positions.push_back(node.xyz);
    return;
  }
  // Images are generated from the reduced coordinates and compared up to lattice translations,
  // so that an atom on a special position at the origin or on a cell face keeps its true
  // multiplicity; the positions kept are then moved off the cell faces by 1e-4 for drawing.
  // Images of the position moved first would keep 1e-4 and 1 - 1e-4 apart: an atom at the origin
  // would count (and be drawn as) more sites than its Wyckoff position has, a plainly wrong
  // multiplicity.
  const Vec3 p1 = KSX_Math_General::modulo_lat(node.xyz);
  std::vector<Vec3> exact{p1};
  // The smaller of the two counts keeps the loop within the operators present. The loop starts at
  // 1 because the reduced position itself already stands for operator 0.
  const int multiplicity = std::min<int>(group.Multiplicity, static_cast<int>(group.Ops.size()));
  for (int n = 1; n < multiplicity; ++n) {
    const Vec3 q = KSX_Math_General::modulo_lat(Sym::applyso(group.Ops[n], p1));
    const bool duplicate = std::any_of(exact.begin(), exact.end(), [&](const Vec3& p) {
      double gap = 0.0;
      for (int i = 0; i < 3; ++i) {
        const double d = p[i] - q[i];
        // Taking off the nearest integer makes positions on opposite cell faces equal: 0.00005 and
        // 0.99995 differ by 0.9999 but add just 0.0001 to the gap. The limit applies to the sum
        // over the three axes.
        gap += std::abs(d - std::round(d));
      }
      return gap < 2e-4;
    });
    if (!duplicate) exact.push_back(q);
  }
  for (std::size_t k = 0; k < exact.size(); ++k) {
    Vec3 q = exact[k];
    // The atom's own position is moved just when its coordinates sum to almost nothing, that is at
    // the origin, while the images have each small coordinate raised separately.
    if (k == 0) {
      if (q[0] + q[1] + q[2] < 1e-4) q = {1e-4, 1e-4, 1e-4};
    } else {
      for (double& c : q) c = std::max(c, 1e-4);
    }
    node.positions.push_back(q);
  }
}

void Add_Atom(Vistrel_State& S, const std::string& label, const std::string& element, const Vec3& xyz, double size2,
              double radius, bool hidden, const std::optional<RGBA>& colour) {
  // Generate_Positions needs a group to work with, so an atom added before any group was chosen is
  // placed in P 1.
  if (!S.Scene.Space_Group) Reset_Space_Group(S);
  Atom_Node node;
  Generate_Positions(S, node, label, element, xyz, size2, radius, colour ? *colour : Element_Colour(element),
                     *S.Scene.Space_Group);
  // Remembers that no colour was given and the one in the node came from the element.
  node.colour_from_element = !colour;
  node.hidden = hidden;
  S.Scene.Atoms.push_back(std::move(node));
}

// n counts from 1 and a number out of range is ignored. Later atoms move down by one, so numbers
// held by a caller are stale afterwards. Bonds and polyhedra already found are not updated.
void Delete_Atom(Vistrel_State& S, int n) {
  if (n >= 1 && n <= static_cast<int>(S.Scene.Atoms.size())) S.Scene.Atoms.erase(S.Scene.Atoms.begin() + (n - 1));
}

void Free_Atoms(Vistrel_State& S) { S.Scene.Atoms.clear(); }

void Set_All_Atoms_Hidden(Vistrel_State& S, bool flag) {
  for (Atom_Node& a : S.Scene.Atoms) a.hidden = flag;
}

void Set_Hydrogen_Hidden(Vistrel_State& S, bool flag) {
  for (Atom_Node& a : S.Scene.Atoms)
    if (a.element == "H" || a.element == "D") a.hidden = flag;
}

// Returns copies in scene order, so changing them does not change the scene. Several atoms may
// share a label, and all of them are returned.
std::vector<Atom_Node> Select_Atoms_By_Label(Vistrel_State& S, const std::string& name) {
  std::vector<Atom_Node> r;
  const std::string key = field(name, 10);
  for (const Atom_Node& a : S.Scene.Atoms)
    if (a.label == key) r.push_back(a);
  return r;
}

std::vector<Atom_Node> Select_Atoms_By_Element(Vistrel_State& S, const std::string& symbol) {
  std::vector<Atom_Node> r;
  const std::string key = field(symbol, 2);
  for (const Atom_Node& a : S.Scene.Atoms)
    if (a.element == key) r.push_back(a);
  return r;
}

// Lists the copies of an atom's positions that lie in the box, in its fractional coordinates.
// Molecule mode returns the single position without testing the box.
std::vector<Vec3> Atom_Sites_In_Box(Vistrel_State& S, const Atom_Node& node) {
  if (S.Scene.Molecule_Mode) return {node.positions.at(0)};
  if (!S.Scene.Box) Reset_Box_Limits(S);
  const auto& b = *S.Scene.Box;
  std::vector<Vec3> sites;
  // trunc rounds towards zero, so the range is widened by one at both ends. The default limits
  // -0.15 and 1.15 give translations -1 to 2; without -1, a position at 0.9 would lose its copy at
  // -0.1.
  for (int t1 = static_cast<int>(std::trunc(b[0])) - 1; t1 <= static_cast<int>(std::trunc(b[1])) + 1; ++t1)
    for (int t2 = static_cast<int>(std::trunc(b[2])) - 1; t2 <= static_cast<int>(std::trunc(b[3])) + 1; ++t2)
      for (int t3 = static_cast<int>(std::trunc(b[4])) - 1; t3 <= static_cast<int>(std::trunc(b[5])) + 1; ++t3)
        for (const Vec3& p : node.positions) {
          const Vec3 q{p[0] + t1, p[1] + t2, p[2] + t3};
          if (Inside_Box(S, q)) sites.push_back(q);
        }
  return sites;
}

// ---- Bonds ----

std::vector<Bond_Group> Find_Bonds(Vistrel_State& S, const std::vector<Atom_Node>& first, const std::vector<Atom_Node>& second,
                                   double dmin, double dmax, bool by_element,
                                   const std::optional<RGBA>& rule_colour) {
  std::vector<Bond_Group> result;
  if (first.empty() || second.empty()) return result;
  // The first entries decide for the whole lists, so each list must hold atoms of one label or one
  // element, as the two select functions return them.
  const bool same_kind = by_element ? first[0].element == second[0].element : first[0].label == second[0].label;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Atom_Node& ai = first[i];
    // When both lists hold the same atoms, j stops at i so that a pair is not taken again in
    // reverse: three atoms give 6 pairs instead of 9. The pair of an atom with itself stays in,
    // for bonds between its own equivalent positions.
    const std::size_t jn = same_kind ? std::min(i + 1, second.size()) : second.size();
    for (std::size_t j = 0; j < jn; ++j) {
      const Atom_Node& aj = second[j];
      const Vec3 dx{ai.xyz[0] - aj.xyz[0], ai.xyz[1] - aj.xyz[1], ai.xyz[2] - aj.xyz[2]};
      const bool same_atom = Vec3_Norm(dx) <= 0.01;
      Bond_Group g;
      g.colour1 = rule_colour ? *rule_colour : ai.colour;
      g.colour2 = rule_colour ? *rule_colour : aj.colour;
      for (std::size_t ip = 0; ip < ai.positions.size(); ++ip) {
        const Vec3& P = ai.positions[ip];
        // The first end stays in its listed position while the second is tried in the home cell
        // and its 26 neighbours, so bonds across the cell faces are found.
        for (int t1 = -1; t1 <= 1; ++t1)
          for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3) {
              // Within one atom the positions are paired once as well. A position is still paired
              // with itself, which gives its bonds to its own copies in neighbouring cells.
              const std::size_t nq = same_atom ? std::min(ip + 1, aj.positions.size()) : aj.positions.size();
              for (std::size_t iq = 0; iq < nq; ++iq) {
                const Vec3& Q = aj.positions[iq];
                const Vec3 v{P[0] - Q[0] - t1, P[1] - Q[1] - t2, P[2] - Q[2] - t3};
                const double d = Vec3_Norm(Frac_To_Cart(S, v));
                // The distance is Cartesian but both ends are stored untransformed, with the
                // translation added to the second. The last test drops a position paired with
                // itself at zero translation, which a dmin of 0 would let through.
                if (dmin <= d && d <= dmax && d > 0.01) g.bonds.push_back({P, {Q[0] + t1, Q[1] + t2, Q[2] + t3}});
              }
            }
      }
      // A pair without bonds gets one default entry, so no group has an empty list and there is
      // one group for each pair of atoms tried.
      if (g.bonds.empty()) g.bonds.push_back({});
      result.push_back(std::move(g));
    }
  }
  return result;
}

namespace {

// Shared by label and element rules, which differ in field width and in how atoms are selected.
// The bonds are worked out now, from the atoms and cell as they stand, so these must be set up
// first.
bool add_rule(Vistrel_State& S, const std::string& n1, const std::string& n2, bool by_element, double dmin, double dmax,
              double radius, bool hidden, const std::optional<RGBA>& colour) {
  Bond_Rule r;
  const std::size_t width = by_element ? 2 : 10;
  r.name1 = field(n1, width);
  r.name2 = field(n2, width);
  r.by_element = by_element;
  r.dmin = dmin;
  r.dmax = dmax;
  r.radius = radius;
  r.hidden = hidden;
  r.colour = colour;
  const auto first = by_element ? Select_Atoms_By_Element(S, r.name1) : Select_Atoms_By_Label(S, r.name1);
  const auto second = by_element ? Select_Atoms_By_Element(S, r.name2) : Select_Atoms_By_Label(S, r.name2);
  // A rule naming no atom of the scene is not created.
  if (first.empty() || second.empty()) return false;
  r.groups = Find_Bonds(S, first, second, dmin, dmax, by_element, colour);
  S.Scene.Bond_Rules.push_back(std::move(r));
  return true;
}

}  // namespace

void Add_Bond_Rule(Vistrel_State& S, const std::string& label1, const std::string& label2, double dmin, double dmax,
                   double radius, bool hidden, const std::optional<RGBA>& colour) {
  add_rule(S, label1, label2, false, dmin, dmax, radius, hidden, colour);
}

// The names are matched against elements and cut to 2 characters. As with Add_Bond_Rule, a rule
// that finds no atoms is dropped without a report to the caller.
void Add_Conn_Rule(Vistrel_State& S, const std::string& el1, const std::string& el2, double dmin, double dmax,
                   double radius, bool hidden, const std::optional<RGBA>& colour) {
  add_rule(S, el1, el2, true, dmin, dmax, radius, hidden, colour);
}

// Existing polyhedra keep their own vertices and hulls, but building new ones needs the rules,
// since their corners are taken from the stored bonds.
void Free_Bond_Rules(Vistrel_State& S) { S.Scene.Bond_Rules.clear(); }

void Free_Polyhedra(Vistrel_State& S) { S.Scene.Polyhedron_Rules.clear(); }

void Delete_Polyhedron(Vistrel_State& S, int n) {
  if (n >= 1 && n <= static_cast<int>(S.Scene.Polyhedron_Rules.size())) S.Scene.Polyhedron_Rules.erase(S.Scene.Polyhedron_Rules.begin() + (n - 1));
}

// Replaces the whole description at once. symm and msym are parallel: Magnetic_Moments reads the
// entries of msym at the index of the operator in symm. The magnetic atoms are kept.
void Set_Magnetic_Symmetry(Vistrel_State& S, const std::string& lattice, const std::vector<Vec3>& k_vectors,
                           const std::vector<std::string>& symm,
                           const std::vector<std::vector<std::string>>& msym) {
  S.Scene.Mag_Symmetry = Magnetic_Symmetry{lattice, k_vectors, symm, msym};
}

void Free_Magnetic_Symmetry(Vistrel_State& S) { S.Scene.Mag_Symmetry.reset(); }

void Add_Magnetic_Atom(Vistrel_State& S, const Magnetic_Atom& atom) { S.Scene.Magnetic_Atoms.push_back(atom); }

void Free_Magnetic_Atoms(Vistrel_State& S) { S.Scene.Magnetic_Atoms.clear(); }

void Delete_Magnetic_Atom(Vistrel_State& S, int n) {
  if (n >= 1 && n <= static_cast<int>(S.Scene.Magnetic_Atoms.size())) S.Scene.Magnetic_Atoms.erase(S.Scene.Magnetic_Atoms.begin() + (n - 1));
}

// Collects the bonds of rules whose first name is the label, as Find_Bonds starts its bonds at
// atoms of the first name. A rule from Fe to O therefore serves polyhedra around Fe but not around
// O. Rules joining a name to itself are passed over.
std::vector<Bond_Group> Gather_Centre_Bonds(Vistrel_State& S, const std::string& label, bool& found) {
  found = false;
  std::vector<Bond_Group> groups;
  const std::string key = field(label, 10);
  for (const Bond_Rule& r : S.Scene.Bond_Rules) {
    if (r.name1 == key && r.name2 != key && S.Scene.Largest_Conn_Distance > r.dmin) {
      found = true;
      groups.insert(groups.end(), r.groups.begin(), r.groups.end());
    }
  }
  return groups;
}

bool Build_Polyhedra(Vistrel_State& S, const std::string& label, const std::optional<RGBA>& colour, bool edges,
                     const Vec3& edge_colour, double edge_width, std::vector<Polyhedron_Centre>& centres) {
  centres.clear();
  const std::vector<Atom_Node> central = Select_Atoms_By_Label(S, label);
  if (central.empty()) return false;
  bool found = false;
  std::vector<Bond_Group> groups = Gather_Centre_Bonds(S, label, found);
  for (const Atom_Node& a : central) {
    const std::vector<Bond_Group> more = Gather_Centre_Bonds(S, a.element, found);
    groups.insert(groups.end(), more.begin(), more.end());
  }
  if (groups.empty()) return false;
  bool success = false;
  for (const Atom_Node& a : central) {
    Polyhedron_Centre c;
    c.positions = a.positions;
    c.edges = edges;
    c.edge_colour = edge_colour;
    c.edge_width = edge_width;
    for (std::size_t ip = 0; ip < a.positions.size(); ++ip) {
      const Vec3& P = a.positions[ip];
      std::vector<Vec3> found_vertices;
      for (const Bond_Group& g : groups)
        for (const Bond& b : g.bonds) {
          // A bond belongs to this position when it starts there; the starts are copies of the
          // positions, so the tolerance only has to absorb rounding. The bond's other end becomes
          // a corner, up to 1000 of them.
          const Vec3 d{b.start[0] - P[0], b.start[1] - P[1], b.start[2] - P[2]};
          if (Vec3_Norm(d) <= 1e-5 && found_vertices.size() < 1000) found_vertices.push_back(b.end);
        }
      if (ip == 0) {
        c.nvert = static_cast<int>(found_vertices.size());
        c.face_colour = colour ? *colour : a.colour;
      }
      // Every position keeps the vertex count of the first one (the bonds of equivalent
      // positions are equivalent); a position with fewer vertices keeps those it has.
      if (static_cast<int>(found_vertices.size()) > c.nvert) found_vertices.resize(c.nvert);
      // The hull needs Cartesian points, while the vertices are stored as found. Fewer than four
      // points give a result with its error set, which is stored all the same, so hulls, vertices
      // and positions keep matching indices. The hull must be built before the next line moves the
      // vertices away.
      c.hulls.push_back(chull3D(S, Frac_To_Cart_Array(S, found_vertices)));
      c.vertices.push_back(std::move(found_vertices));
      success = !c.vertices.back().empty();
    }
    centres.push_back(std::move(c));
  }
  return success;
}

void Add_Polyhedron(Vistrel_State& S, const std::string& label, bool hidden, const std::optional<RGBA>& colour, bool edges,
                    const Vec3& edge_colour, double edge_width) {
  Polyhedron_Rule r;
  // The rule is filled in locally and joins the scene after a successful build, so a label without
  // atoms or suitable bonds adds nothing.
  if (!Build_Polyhedra(S, label, colour, edges, edge_colour, edge_width, r.centres)) return;
  r.label = field(label, 10);
  r.hidden = hidden;
  S.Scene.Polyhedron_Rules.push_back(std::move(r));
}

}  // namespace vistrel
