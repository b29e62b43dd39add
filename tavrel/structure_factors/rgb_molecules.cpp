// Molecules of rigid-body phases: the molecule record, its conversions (Z-matrix, Cartesian,
// fractional), the connectivity, the report, and the placement of the molecule atoms of a phase
// from their Z-matrix parameters with the Jacobians of their positions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_3d.h"
#include "molecules/ksx_molecular_crystals.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/model/cycle_state_types.h"
#include "tavrel/structure_factors/rigid_bodies.h"

namespace tavrel {

namespace {

// Turns the Z-matrix description of a molecule into atom positions and back, and derives how
// refined values move the atoms. Calc_Molecule_Atoms drives this for a phase: it fills a record
// from the atom parameter slots, runs Zmatrix_to_Cartesian and then Cartesian_to_Fractional,
// writes the positions back and refills the phase's Jacobian cache, which Molecule_Jacobians
// returns. Both conversions overwrite Coor and set Coor_Type without testing it first, so their
// order is the caller's duty. Angles are degrees in the record and radians in the slots.
// Connectivity and Cartesian_to_Zmatrix go the opposite way and report errors through J.Structure.
constexpr double Deg = 57.29577951308232;

RB_Vec3 sub(const RB_Vec3& a, const RB_Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
RB_Vec3 cross(const RB_Vec3& a, const RB_Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const RB_Vec3& a, const RB_Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const RB_Vec3& a) { return std::sqrt(dot(a, a)); }
// A vector of length 0 comes back as the zero vector, so the division cannot produce NaN
// components.
RB_Vec3 unit(const RB_Vec3& a) {
  const double n = norm(a);
  return n > 0.0 ? RB_Vec3{a[0] / n, a[1] / n, a[2] / n} : RB_Vec3{0.0, 0.0, 0.0};
}
// Rounding can push the cosine of two parallel vectors slightly past 1, where acos gives NaN,
// hence the clamp. Both vectors need a length above 0, because the product of the lengths is the
// divisor.
double angle_deg(const RB_Vec3& a, const RB_Vec3& b) {
  const double q = dot(a, b) / (norm(a) * norm(b));
  return std::acos(std::clamp(q, -1.0, 1.0)) * Deg;
}

std::vector<std::vector<Molecule_Jacobian_Entry>>& jacobians(job::Refinement_Job& J) { return J.Caches.RGB_Molecules.jacobians; }

// Fractional positions of the n atoms of a molecule from the given slot values (index
// [atom - first atom][slot]).
std::vector<RB_Vec3> place(job::Refinement_Job& J, int phase, int n, const std::vector<std::array<double, 17>>& v) {
  RGB_Molecule_Type w;
  Init_RGB_Molecule(w, n);
  // The slots of the first atom carry the values of the whole molecule: 12 to 14 the centre, 7, 8
  // and 15 the orientation. Slot numbers start at 1, which is why 17 values are kept and index 0
  // stays unused.
  const auto& f = v[0];
  w.Xcentre = {f[12], f[13], f[14]};
  // This product must stay the same as the one for R.Euler in Calc_Molecule_Atoms, or the
  // derivatives would belong to another orientation than the positions.
  w.Euler = RB_Mul(RB_Mul(RB_Rz(f[8]), RB_Ry(f[7])), RB_Rz(f[15]));
  for (int i = 0; i < n; ++i) {
    const auto& a = v[static_cast<std::size_t>(i)];
    w.Coor[static_cast<std::size_t>(i)] = {a[9], a[10] * Deg, a[11] * Deg};
    w.Conn[static_cast<std::size_t>(i)] = {static_cast<int>(std::lround(a[6])), static_cast<int>(std::lround(a[7])),
                                           static_cast<int>(std::lround(a[8]))};
  }
  // Slots 7 and 8 of the first atom hold orientation angles, not atom numbers, so the references
  // just rounded from them are discarded.
  w.Conn[0] = {0, 0, 0};
  Zmatrix_to_Cartesian(w);
  Cartesian_to_Fractional(w, J.Control.Phase_Cells(phase));
  return w.Coor;
}

}  // namespace

// Returns the cache itself, not a copy: the next Calc_Molecule_Atoms for the phase clears and
// refills what the caller sees. A phase outside 0 to NPHT is moved to the nearer end of that
// range.
const std::vector<Molecule_Jacobian_Entry>& Molecule_Jacobians(job::Refinement_Job& J, int phase) {
  return jacobians(J)[static_cast<std::size_t>(std::clamp(phase, 0, NPHT))];
}

void Init_RGB_Molecule(RGB_Molecule_Type& m, int n) {
  m = RGB_Molecule_Type{};
  Alloc_Molecule_Atoms(m, n);
}

// Empties the arrays and sizes them for n atoms with blank labels and zero values. For n of 0 or
// less the arrays stay empty and Allocated is false, while Natoms keeps its former value; the
// readers here therefore take the smaller of Natoms and the size of Coor.
void Alloc_Molecule_Atoms(RGB_Molecule_Type& m, int n) {
  m.AtLabel.clear();
  m.AtSpecies.clear();
  m.Coor.clear();
  m.Biso.clear();
  m.Occ.clear();
  m.Conn.clear();
  m.Allocated = false;
  if (n <= 0) return;
  const std::size_t k = static_cast<std::size_t>(n);
  m.Natoms = n;
  m.AtLabel.assign(k, "");
  m.AtSpecies.assign(k, "");
  m.Coor.assign(k, {});
  m.Biso.assign(k, 0.0);
  m.Occ.assign(k, 0.0);
  m.Conn.assign(k, {});
  m.Allocated = true;
}

// Converts atom by atom in ascending order within one array, so a reference gives a Cartesian
// position when it names an earlier atom. References count from 1 and 0 means none. Without atoms
// the record is left as it is, Coor_Type included.
void Zmatrix_to_Cartesian(RGB_Molecule_Type& m) {
  namespace MC = KSX_Molecular_Crystals;
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.Coor.size()));
  if (n < 1) return;
  RGB_Molecule_Type w = m;
  auto& c = w.Coor;
  auto& ref = w.Conn;
  // The first three atoms lack a full set of three references and fix the molecular frame; the
  // general loop therefore starts at index 3.
  MC::place_first_zmatrix_atoms(c, ref, n);
  for (int i = 3; i < n; ++i) {
    const auto& r = ref[static_cast<std::size_t>(i)];
    // A reference below 1 or beyond the atoms names no position: reading it would run outside
    // the arrays, so the atom is left as a missing reference leaves it.
    if (r[0] < 1 || r[1] < 1 || r[2] < 1 || r[0] > n || r[1] > n || r[2] > n) continue;
    // Copied by value because the distance, angle and torsion read here are replaced by the
    // Cartesian position in the same element.
    const RB_Vec3 z = c[static_cast<std::size_t>(i)];
    const RB_Vec3 &p1 = c[static_cast<std::size_t>(r[0] - 1)], &p2 = c[static_cast<std::size_t>(r[1] - 1)],
                  &p3 = c[static_cast<std::size_t>(r[2] - 1)];
    if (!MC::zmatrix_references_on_line(p1, p2, p3)) {
      MC::Get_Position_From_Zmatrix(z, c[static_cast<std::size_t>(i)], p1, p2, p3);
      continue;
    }
    // References on one line: unit vectors of length 0 would give NaN coordinates. Unlike the
    // library, which refuses them once the plane is fixed, nothing is tested or reported here:
    // the atom takes its distance and bond angle on a plane through the line, and references
    // on one place leave it on N1.
    if (!MC::place_on_reference_line(z, c[static_cast<std::size_t>(i)], p1, p2)) c[static_cast<std::size_t>(i)] = p1;
  }
  w.Coor_Type = "C";
  m = w;
}

// Applies x = Xcentre + Orth_Cr_cel * (Euler * r) to each atom, so the origin of the molecular
// frame lands on Xcentre. With the centre at 0.5 0.5 0.5, a unit Euler matrix and a cubic cell of
// 10, an atom at (1, 0, 0) goes to 0.6 0.5 0.5. A second call would take fractional values for
// Cartesian ones and move the atoms again.
void Cartesian_to_Fractional(RGB_Molecule_Type& m, const KSX_Crystal_Metrics::Cell_Type& cell) {
  RGB_Molecule_Type w = m;
  for (auto& r : w.Coor) {
    const RB_Vec3 e = RB_Apply(w.Euler, r);
    const RB_Vec3 f = RB_Apply(cell.Orth_Cr_cel, e);
    for (int k = 0; k < 3; ++k) r[k] = w.Xcentre[k] + f[k];
  }
  w.Coor_Type = "F";
  m = w;
}

void List_Molecule(const RGB_Molecule_Type& m, std::optional<int> unit) {
  using fixfmt::F;
  using fixfmt::I;
  // Each line as it is made, the trailing blanks of its texts included.
  auto put = [&](const std::string& l) {
    if (unit)
      file_units::write_line(*unit, l);
    else
      std::cout << l << "\n";
  };
  const std::string name = fixfmt::trimmed(m.Name);
  // The first letter of Coor_Type, in either case, selects the description, the column heads and
  // whether a centre is listed. An empty type becomes a blank and is reported as unknown.
  const char t = m.Coor_Type.empty() ? ' ' : m.Coor_Type[0];
  const char T = (t >= 'a' && t <= 'z') ? static_cast<char>(t - 32) : t;
  put("");
  put("");
  put(" =>  MOLECULE of name :  " + name);
  const std::string kind = T == 'C' ? "CARTESIAN COORDINATES" : T == 'F' ? "FRACTIONAL COORDINATES"
                           : T == 'S' ? "SPHERICAL COORDINATES" : T == 'Z' ? "Z-MATRIX" : "UNKNOWN ";
  put("            Type of Molecular description: " + kind);
  put("                          Number of atoms: " + I(m.Natoms, 3));
  put("         Fractional coordinates of centre: " + F(m.Xcentre[0], 11, 5) + F(m.Xcentre[1], 11, 5) +
      F(m.Xcentre[2], 11, 5));
  std::string o = "   Orientation POLAR angles (PHI,THE,CHI): ";
  // Orient is held in degrees and printed in both units: 90 appears again as 1.57080 in the
  // bracket.
  for (double v : m.Orient) o += F(v, 11, 5);
  o += " (radians:";
  for (double v : m.Orient) o += F(v * 0.017453292519943295, 9, 5);
  put(o + ")");
  // Each tensor has its own place in the text: T first, L second, S third. Padding to 3 characters
  // makes the three index reads valid for shorter texts, and "ISO" matches none of them.
  const std::string th = fixfmt::pad(m.Therm_Type, 3);
  if (th[0] == 'T') {
    std::string l = "       T-tensor (T11,T22,T33,T12,T13,T23): ";
    for (double v : m.T_Tensor) l += F(v, 11, 5);
    put(l);
  }
  if (th[1] == 'L') {
    std::string l = "       L-tensor (L11,L22,L33,L12,L13,L23): ";
    for (double v : m.L_Tensor) l += F(v, 11, 5);
    put(l);
  }
  if (th[2] == 'S') {
    const char* heads[3] = {"       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
                            "                            (S31,S32,S33): "};
    for (int r = 0; r < 3; ++r) {
      std::string l = heads[r];
      for (double v : m.S_Tensor[static_cast<std::size_t>(r)]) l += F(v, 11, 5);
      put(l);
    }
  }
  const std::string col(28, ' ');
  const std::string header =
      T == 'C'   ? "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "
      : T == 'F' ? "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "
      : T == 'S' ? "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "
      : T == 'Z' ? "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "
                 : "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  put(col + header);
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.Coor.size()));
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    std::string l = col + fixfmt::pad(m.AtLabel[k], 6) + "  " + fixfmt::pad(m.AtSpecies[k], 4);
    for (double v : m.Coor[k]) l += F(v, 12, 5);
    for (int c : m.Conn[k]) l += I(c, 4);
    put(l + F(m.Biso[k], 12, 5) + F(m.Occ[k], 12, 5));
  }
  if (T == 'C' || T == 'F') {
    RB_Vec3 g{};
    for (int i = 0; i < n; ++i)
      if (fixfmt::trimmed(m.AtSpecies[static_cast<std::size_t>(i)]) != "ZE")
        for (int c = 0; c < 3; ++c) g[c] += m.Coor[static_cast<std::size_t>(i)][c];
    // A molecule without atoms has the centre 0: the sum over N = 0 would be the NaN of 0/0.
    for (double& v : g) v /= std::max(n, 1);
    put("");
    put("");
    put("  => Geometrical centre of molecule ( " + name + " ):" + F(g[0], 10, 5) + F(g[1], 10, 5) + F(g[2], 10, 5));
  }
  put("");
  put("  => Euler Matrix of molecule ( " + name + " ):");
  for (const auto& row : m.Euler) put(col + F(row[0], 10, 5) + F(row[1], 10, 5) + F(row[2], 10, 5));
}

// Chooses for each atom up to three earlier atoms as distance, angle and torsion references and
// replaces m.Conn with them. Coor must be Cartesian, since distances are taken straight from it.
// Searching below k keeps each reference on an atom that a later Z-matrix conversion has already
// placed.
void Connectivity(job::Refinement_Job& J, RGB_Molecule_Type& m, std::optional<double> d_min, std::optional<double> d_max) {
  const double lo = d_min.value_or(0.6), hi = d_max.value_or(3.0);
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.Coor.size()));
  // Symmetric table of bond distances in which 0 means not bonded. Distances from lo to hi count
  // as bonds, both limits included, except between two atoms whose labels are both just H.
  std::vector<std::vector<double>> D(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  auto is_h = [](const std::string& l) {
    const std::size_t s = l.find_first_not_of(' ');
    return s != std::string::npos && fixfmt::trimmed(l.substr(s)) == "H";
  };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const double d = norm(sub(m.Coor[static_cast<std::size_t>(i)], m.Coor[static_cast<std::size_t>(j)]));
      if (d >= lo && d <= hi && !(is_h(m.AtLabel[static_cast<std::size_t>(i)]) && is_h(m.AtLabel[static_cast<std::size_t>(j)])))
        D[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = D[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = d;
    }
  auto bonded = [&](int a, int b) { return D[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)] > 0.0; };
  std::vector<std::array<int, 3>> ref(static_cast<std::size_t>(n), {0, 0, 0});
  for (int k = 2; k <= n; ++k) {
    int n1 = 0;
    double best = 0.0;
    // Takes the nearest bonded earlier atom; at equal distances the lower number stays, because
    // the test is strict.
    for (int j = 1; j < k; ++j)
      if (bonded(k, j) && (n1 == 0 || D[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)] < best)) {
        n1 = j;
        best = D[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
      }
    // An atom without a bond to an earlier one is tied to atom 1, so that it still gets a
    // position.
    if (n1 == 0) n1 = 1;
    int n2 = 0, n3 = 0;
    auto first_of = [&](auto pred) {
      for (int j = 1; j < k; ++j)
        if (pred(j)) return j;
      return 0;
    };
    if (k >= 3) {
      // The second reference is sought first among the neighbours of n1 below it, then among the
      // atom's own neighbours, then among all earlier atoms. A chain 1-2-3-4 with steps of 1.5 and
      // d_max 2.0 gives atom 4 the references 3, 2, 1. Under the default limit of 3.0 a 1-3
      // distance of 2.5 counts as a bond too, and the result becomes 3, 1, 2.
      n2 = first_of([&](int j) { return j < n1 && bonded(n1, j); });
      if (n2 == 0) n2 = first_of([&](int j) { return j != n1 && bonded(k, j); });
      if (n2 == 0) n2 = first_of([&](int j) { return j != n1; });
    }
    if (k >= 4) {
      auto other = [&](int j) { return j != n1 && j != n2; };
      // The third reference must differ from the other two, as a torsion angle needs three
      // distinct atoms; the order of preference is neighbours of n2, of n1, of the atom itself,
      // then any earlier atom.
      n3 = first_of([&](int j) { return other(j) && j < n2 && bonded(n2, j); });
      if (n3 == 0) n3 = first_of([&](int j) { return other(j) && j < n1 && bonded(n1, j); });
      if (n3 == 0) n3 = first_of([&](int j) { return other(j) && bonded(k, j); });
      if (n3 == 0) n3 = first_of([&](int j) { return other(j); });
    }
    ref[static_cast<std::size_t>(k - 1)] = {n1, n2, n3};
  }
  m.Conn = ref;
  for (int k = 2; k <= n; ++k) {
    const auto& r = ref[static_cast<std::size_t>(k - 1)];
    const bool bad = r[0] == 0 || (k >= 3 && r[1] == 0) || (k >= 4 && r[2] == 0);
    if (bad) {
      J.Structure.Err_RGB_Molec = true;
      J.Structure.Err_RGB_Molec_Mess = "Error in Connectivity: Some Index are zeros";
    }
  }
}

// Rewrites Cartesian coordinates as distances, angles and torsions and moves the removed position
// and orientation into Xcentre and Euler, so that the atoms keep their places in the cell.
// Coordinates are exchanged at the very end: after an error they are still the Cartesian ones,
// though Conn may already be new.
void Cartesian_to_Zmatrix(job::Refinement_Job& J, RGB_Molecule_Type& m, const KSX_Crystal_Metrics::Cell_Type& cell,
                          std::optional<double> d_min, std::optional<double> d_max) {
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.Coor.size()));
  if (!m.Conn_Known) {
    Connectivity(J, m, d_min, d_max);
    // Connectivity sets this flag but does not clear it, so a flag left from earlier work also
    // ends the conversion here.
    if (J.Structure.Err_RGB_Molec) {
      J.Structure.Err_RGB_Molec_Mess = "Error in Cartesian_to_Zmatrix: the connectivity is wrong";
      return;
    }
  }
  m.Conn_Known = true;
  // Three atoms are needed to define the plane of the frame; smaller molecules keep their
  // Cartesian coordinates and their Coor_Type.
  if (n < 3) return;
  // Results go to the copy while r keeps reading the untouched Cartesian positions, which later
  // atoms need as references.
  RGB_Molecule_Type w = m;
  const auto& r = m.Coor;
  w.Coor[0] = {0.0, 0.0, 0.0};
  w.Conn[0] = {0, 0, 0};
  w.Coor[1] = {norm(sub(r[1], r[0])), 0.0, 0.0};
  w.Conn[1] = {1, 0, 0};
  // The third atom may hang on atom 1 or atom 2; the remaining one of the pair then closes the
  // bond angle.
  if (m.Conn[2][0] == 1) {
    w.Conn[2] = {1, 2, 0};
    w.Coor[2] = {norm(sub(r[2], r[0])), angle_deg(sub(r[2], r[0]), sub(r[1], r[0])), 0.0};
  } else {
    w.Conn[2] = {2, 1, 0};
    w.Coor[2] = {norm(sub(r[2], r[1])), angle_deg(sub(r[2], r[1]), sub(r[0], r[1])), 0.0};
  }
  // Frame of the Z-matrix: e1 runs from atom 1 to atom 2, e3 is normal to the plane of the first
  // three atoms, and e2 completes a right-handed set.
  const RB_Vec3 e1 = unit(sub(r[1], r[0]));
  const RB_Vec3 e3 = unit(cross(e1, sub(r[2], r[0])));
  const RB_Vec3 e2 = cross(e3, e1);
  const RB_Mat3 M = {{{e1[0], e2[0], e3[0]}, {e1[1], e2[1], e3[1]}, {e1[2], e2[2], e3[2]}}};
  // M has the frame axes as columns and takes Z-matrix axes to the old Cartesian ones. Multiplying
  // it from the right makes the new coordinates pass through M first and then through the old
  // orientation.
  w.Euler = RB_Mul(m.Euler, M);
  double ph = 0.0, th = 0.0, ch = 0.0;
  KSX_Structure_Geometry::Get_PhiTheChi(w.Euler, ph, th, ch, std::string("D"));
  w.Orient = {ph, th, ch};
  // The first atom becomes the new origin, so the centre moves by its old offset. That offset is
  // expressed in the old axes and needs m.Euler, not the new w.Euler.
  const RB_Vec3 shift = RB_Apply(cell.Orth_Cr_cel, RB_Apply(m.Euler, r[0]));
  for (int k = 0; k < 3; ++k) w.Xcentre[k] = m.Xcentre[k] + shift[k];
  for (int i = 3; i < n; ++i) {
    const auto& c = m.Conn[static_cast<std::size_t>(i)];
    if (c[0] < 1 || c[1] < 1 || c[2] < 1 || c[0] > n || c[1] > n || c[2] > n) {
      J.Structure.Err_RGB_Molec = true;
      J.Structure.Err_RGB_Molec_Mess = "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                           fixfmt::pad(m.AtLabel[static_cast<std::size_t>(i)], 6);
      return;
    }
    const RB_Vec3 &x = r[static_cast<std::size_t>(i)], &p1 = r[static_cast<std::size_t>(c[0] - 1)],
                  &p2 = r[static_cast<std::size_t>(c[1] - 1)], &p3 = r[static_cast<std::size_t>(c[2] - 1)];
    double t = KSX_Structure_Geometry::Calc_Torsion_Angle(x, p1, p2, p3);
    // -180 and 180 are the same torsion; values within 0.001 of -180 are written as 180 so that
    // rounding does not flip the sign of a flat arrangement.
    if (std::abs(t + 180.0) <= 0.001) t = 180.0;
    w.Coor[static_cast<std::size_t>(i)] = {norm(sub(x, p1)), angle_deg(sub(x, p1), sub(p2, p1)), t};
    w.Conn[static_cast<std::size_t>(i)] = c;
  }
  w.Coor_Type = "Z";
  m = w;
}

// Molecules are numbered through all phases, so the count of the earlier phases gives the first
// number. The group set-up must have run before, as it supplies these counts, the first atoms and
// the atom numbers.
void Calc_Molecule_Atoms(job::Refinement_Job& J, int p) {
  int m0 = 0;
  for (int q = 1; q < p; ++q) m0 += J.Structure.Phase_Molecule_Count(q);
  auto& jac = jacobians(J)[static_cast<std::size_t>(std::clamp(p, 0, NPHT))];
  // Cleared once per phase, before the loop, because the entries of all its molecules are
  // collected in the same list.
  jac.clear();
  for (int m = m0 + 1; m <= m0 + J.Structure.Phase_Molecule_Count(p) && m <= Max_RB_Molecules; ++m) {
    const int f = J.Structure.Molecule_First_Atom(m), n = J.Structure.Molecule_Atom_Count(m);
    if (f < 1 || n < 1 || f + n - 1 > NATS) continue;
    RGB_Molecule_Type& R = J.Structure.RGB_Molecules[static_cast<std::size_t>(m - 1)];
    if (!R.Allocated || R.Natoms != n) Alloc_Molecule_Atoms(R, n);
    std::string prefix;
    int number = 0;
    if (Split_Atom_Label(J.Control.Atom_Label(f), prefix, number)) {
      J.Structure.Atom_Label_Prefix(f) = prefix;
      J.Structure.Atom_Group_Seq(f) = number;
    }
    auto V = [&](int a, int s) { return J.Control.Atom_Params.Value(a, s); };
    R.Name = "RGB_" + fixfmt::pad(J.Structure.Atom_Label_Prefix(f), 2);
    R.Coor_Type = "Z";
    R.Therm_Type = "ISO";
    R.Conn_Known = true;
    R.Xcentre = {V(f, 12), V(f, 13), V(f, 14)};
    R.Orient = {V(f, 8) * Deg, V(f, 7) * Deg, V(f, 15) * Deg};
    R.Euler = RB_Mul(RB_Mul(RB_Rz(V(f, 8)), RB_Ry(V(f, 7))), RB_Rz(V(f, 15)));
    R.In_Phase = true;
    std::vector<std::array<double, 17>> slots(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int a = f + i;
      const std::size_t k = static_cast<std::size_t>(i);
      R.AtLabel[k] = J.Control.Atom_Label(a);
      R.AtSpecies[k] = J.Control.Atom_Typ(a);
      R.Coor[k] = {V(a, 9), V(a, 10) * Deg, V(a, 11) * Deg};
      R.Biso[k] = V(a, 4);
      R.Occ[k] = V(a, 5);
      R.Conn[k] = {static_cast<int>(std::lround(V(a, 6))), static_cast<int>(std::lround(V(a, 7))),
                   static_cast<int>(std::lround(V(a, 8)))};
      for (int s = 1; s <= 16; ++s) slots[k][static_cast<std::size_t>(s)] = V(a, s);
    }
    R.Conn[0] = {0, 0, 0};
    // The stored record R keeps its Z-matrix form; W is carried through the conversions, and the
    // listing shows it in each of the three descriptions.
    RGB_Molecule_Type W = R;
    if (J.Structure.Molecule_Listing_On) List_Molecule(W, Listing_Unit);
    Zmatrix_to_Cartesian(W);
    if (J.Structure.Molecule_Listing_On) List_Molecule(W, Listing_Unit);
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // The Cartesian vector is turned into the crystal's axes, while the spherical values below
      // describe the atom in the unrotated molecular frame. Both must be taken before the
      // fractional conversion overwrites W.Coor.
      J.Structure.Atom_Local_Cart(f + i) = RB_Apply(W.Euler, W.Coor[k]);
      double r = 0.0, t = 0.0, ph = 0.0;
      KSX_Math_3D::get_spheric_coord_dp(W.Coor[k], r, t, ph);
      J.Structure.Atom_Local_Sph(f + i) = {r, t, ph};
    }
    Cartesian_to_Fractional(W, J.Control.Phase_Cells(p));
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) J.Control.Atom_Params.Value(f + i, 1 + c) = W.Coor[static_cast<std::size_t>(i)][c];
    if (J.Structure.Molecule_Listing_On) List_Molecule(W, Listing_Unit);

    // Jacobians of the positions for the refined values that place the atoms: the orientation
    // of the molecule and the distance, bond and torsion angles of each atom (the centre moves
    // every atom by itself and is handled with the group origins).
    constexpr double h = 1.0e-6;
    std::vector<std::pair<int, int>> params;
    // A nonzero Num selects a value for differentiation. The three orientation angles sit with the
    // first atom, the internal coordinates with the atoms after it.
    for (int s : {7, 8, 15})
      if (J.Control.Atom_Params.Num(f, s) != 0) params.emplace_back(f, s);
    for (int i = 1; i < n; ++i)
      for (int s : {9, 10, 11})
        if (J.Control.Atom_Params.Num(f + i, s) != 0) params.emplace_back(f + i, s);
    for (const auto& [a, s] : params) {
      // Central difference with the whole molecule placed twice, so atoms that hang on the changed
      // one through their references are followed too. A distance of 1.5 is tried at 1.500001 and
      // 1.499999 and the shift divided by 0.000002.
      auto up = slots, down = slots;
      up[static_cast<std::size_t>(a - f)][static_cast<std::size_t>(s)] += h;
      down[static_cast<std::size_t>(a - f)][static_cast<std::size_t>(s)] -= h;
      const auto xu = place(J, p, n, up), xd = place(J, p, n, down);
      for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const RB_Vec3 d = {(xu[k][0] - xd[k][0]) / (2 * h), (xu[k][1] - xd[k][1]) / (2 * h),
                           (xu[k][2] - xd[k][2]) / (2 * h)};
        // An entry holds the atom and slot of the value, the atom that moves and its fractional
        // derivative, per radian for angles. Atoms that do not move are left out, which keeps the
        // list short.
        if (d[0] != 0.0 || d[1] != 0.0 || d[2] != 0.0) jac.push_back({a, s, f + i, d});
      }
    }
  }
}

}  // namespace tavrel
