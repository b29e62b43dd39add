// The atoms of one unit cell: allocation, filling from an atom list by symmetry, and the copies
// between the record and an atom list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "formats/ksx_atoms.h"
#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Atoms {

namespace {

using Vec3 = std::array<double, 3>;

std::string rtrim(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

int count_of(const Xtal_Atom_List_Type& list) {
  return static_cast<int>(std::min(static_cast<std::size_t>(std::max(list.N_Atoms, 0)), list.Atom.size()));
}

// Obtains an array the record does not hold yet; one that cannot be obtained stays empty.
template <class Make>
void obtain(bool held, Make make) {
  if (held) return;
  try {
    make();
  } catch (const std::exception&) {
  }
}

// Number of atoms the per-atom arrays of the record have room for.
int atom_capacity(const Cell_Atoms_Type& c) {
  std::size_t n = c.Label.size();
  n = std::min<std::size_t>(n, static_cast<std::size_t>(c.X.extent(1) >= 3 ? c.X.extent(2) : 0));
  n = std::min(n, c.Charge.size());
  n = std::min(n, c.Moment.size());
  n = std::min<std::size_t>(n, static_cast<std::size_t>(c.Aux_Var.extent(1) >= 10 ? c.Aux_Var.extent(2) : 0));
  return static_cast<int>(n);
}

// label_k within the 10 characters of a label; numbers of more than two digits show as "**".
std::string numbered_label(std::string_view label, int k) {
  std::string s = rtrim(label) + "_" + (k > 99 ? std::string("**") : std::to_string(k));
  if (s.size() > 10) s.resize(10);
  return rtrim(s);
}

}  // namespace

void Allocate_Cell_Atoms(int n, int mult, double dmax, Cell_Atoms_Type& Cell_Atoms) {
  Cell_Atoms_Type& c = Cell_Atoms;
  const long long nl = std::clamp(static_cast<long long>(n) * static_cast<long long>(mult), 0LL,
                                  static_cast<long long>(INT_MAX));
  const int N = static_cast<int>(nl);
  const double k0 = std::round(0.74048 * std::pow(dmax / 1.1, 3));  // halves away from zero
  const int K0 = std::isfinite(k0) ? static_cast<int>(std::clamp(k0, 0.0, static_cast<double>(INT_MAX))) : 0;
  const int K = std::max(K0, N);
  const auto NK = static_cast<std::size_t>(N) * static_cast<std::size_t>(K);

  obtain(!c.Label.empty(), [&] { c.Label.assign(static_cast<std::size_t>(N), std::string{}); });
  obtain(!c.X.empty(), [&] { c.X = ksx::Matrix<double>(3, N); });
  obtain(!c.Charge.empty(), [&] { c.Charge.assign(static_cast<std::size_t>(N), 0.0); });
  obtain(!c.Moment.empty(), [&] { c.Moment.assign(static_cast<std::size_t>(N), 0.0); });
  obtain(!c.Aux_Var.empty(), [&] { c.Aux_Var = ksx::Matrix<double>(10, N); });
  obtain(!c.Neighbour_Count.empty(), [&] { c.Neighbour_Count.assign(static_cast<std::size_t>(N), 0); });
  obtain(!c.Neighbour_Atom.empty(), [&] { c.Neighbour_Atom = ksx::Matrix<int>(N, K); });
  obtain(!c.Neighbour_Dist.empty(), [&] { c.Neighbour_Dist = ksx::Matrix<double>(N, K); });
  obtain(!c.Neighbour_Trans.empty(), [&] { c.Neighbour_Trans = ksx::Array<double, 3>(3, N, K); });
  obtain(!c.Distinct_Dist.empty(), [&] { c.Distinct_Dist.assign(NK, 0.0); });
  obtain(!c.Distinct_Pair.empty(), [&] { c.Distinct_Pair.assign(NK, std::string{}); });

  std::fill(c.Label.begin(), c.Label.end(), std::string{});
  c.X.fill(0.0);
  std::fill(c.Charge.begin(), c.Charge.end(), 0.0);
  std::fill(c.Moment.begin(), c.Moment.end(), 0.0);
  c.Aux_Var.fill(0.0);
  std::fill(c.Neighbour_Count.begin(), c.Neighbour_Count.end(), 0);
  c.Neighbour_Atom.fill(0);
  c.Neighbour_Dist.fill(0.0);
  c.Neighbour_Trans.fill(0.0);
  std::fill(c.Distinct_Dist.begin(), c.Distinct_Dist.end(), 0.0);
  std::fill(c.Distinct_Pair.begin(), c.Distinct_Pair.end(), std::string{});

  // Arrays kept from an earlier, smaller allocation bound what the record can hold: a count
  // beyond them would have the copy and distance routines index past their end.
  c.N_Atoms = std::min(N, atom_capacity(c));
  c.Max_Neighbours = c.Neighbour_Atom.extent(2);
}

void Free_Cell_Atoms(Cell_Atoms_Type& Cell_Atoms) {
  // The counts stay as they are; only the arrays go.
  Cell_Atoms_Type empty;
  empty.N_Atoms = Cell_Atoms.N_Atoms;
  empty.N_Distinct_Dist = Cell_Atoms.N_Distinct_Dist;
  Cell_Atoms = std::move(empty);
}

void Set_Cell_Atoms(int Lun, bool Write, bool Conventional, const SpaceGroup_Type& SpG,
                    Xtal_Atom_List_Type& Atoms, Cell_Atoms_Type& Cell_Atoms) {
  using KSX_Crystallographic_Symmetry::applyso;
  using KSX_Crystallographic_Symmetry::lattice_trans;
  using KSX_Math_General::modulo_lat;
  Cell_Atoms_Type& c = Cell_Atoms;

  // The primitive cell takes the inverted copies of a centric group too, wherever its centre:
  // the group record keeps them after the reduced operators also when the centre lies off the
  // origin, and counting them only at the origin would lose half the atoms of such a cell.
  const int m = Conventional ? std::clamp(SpG.Multiplicity, 0, static_cast<int>(SpG.Ops.size()))
                             : KSX_Crystallographic_Symmetry::num_primitive_ops(SpG);
  const std::string lattice = Conventional ? std::string("P") : SpG.Lattice_Letter;
  const int capacity = atom_capacity(c);

  if (Write) {
    file_units::write_line(Lun, "");
    if (Conventional) {
      file_units::write_line(Lun, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
      file_units::write_line(Lun, "     =============================================== ");
    } else {
      file_units::write_line(Lun, "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
      file_units::write_line(Lun, "     =========================================== ");
    }
    file_units::write_line(Lun, "");
  }

  // Stores position r (1-based) when the record has room for it, and lists it; positions
  // beyond a record sized too small are listed but not stored, so that no array is written
  // past its end, and the count says how many the record holds.
  int r = 0;
  const auto store = [&](const Xtal_Atom_Type& a, const std::string& label, const Vec3& x) {
    ++r;
    if (r <= capacity) {
      c.Label[r - 1] = label;
      for (int k = 0; k < 3; ++k) c.X(k + 1, r) = x[k];
      c.Charge[r - 1] = a.Charge;
      c.Moment[r - 1] = a.Moment;
    }
    if (Write)
      file_units::write_line(Lun, fixfmt::write("(a,a,a,3f10.5,2(a,f6.3))", "       ", fixfmt::pad(label, 5),
                                                "  ", x, "   M = ", a.Moment, " Q = ", a.Charge));
  };

  const int n = count_of(Atoms);
  std::vector<Vec3> images;
  for (int i = 0; i < n; ++i) {
    Xtal_Atom_Type& a = Atoms.Atom[i];
    const Vec3 x = a.X;
    if (Write) {
      file_units::write_line(Lun, "");
      file_units::write_line(Lun, " => Equivalent positions of atom: " + fixfmt::pad(a.Label, 5));
    }
    store(a, numbered_label(a.Label, 1), x);
    images.assign(1, x);
    for (int j = 2; j <= m; ++j) {
      const Vec3 y = modulo_lat(applyso(SpG.Ops[j - 1], x));
      const bool known = std::any_of(images.begin(), images.end(), [&](const Vec3& p) {
        return lattice_trans(Vec3{p[0] - y[0], p[1] - y[1], p[2] - y[2]}, lattice,
                             KSX_Crystallographic_Symmetry::lattice_translations(SpG));
      });
      if (known) continue;
      images.push_back(y);
      store(a, numbered_label(a.Label, static_cast<int>(images.size())), y);
    }
    a.Mult = static_cast<int>(images.size());
  }
  if (Write) {
    file_units::write_line(Lun, "");
    file_units::write_line(Lun, "");
  }
  c.N_Atoms = std::min(r, capacity);
}

void Cell_Atoms_To_Atom_List(const Cell_Atoms_Type& Cell_Atoms, Xtal_Atom_List_Type& Atoms) {
  const Cell_Atoms_Type& c = Cell_Atoms;
  Atoms.N_Atoms = c.N_Atoms;
  if (c.N_Atoms <= 0) return;
  // Only the atoms the record's arrays really hold are read, and the list is enlarged to take
  // them: a count larger than either array would otherwise read or write past its end.
  const int n = std::min(c.N_Atoms, atom_capacity(c));
  Atoms.N_Atoms = n;
  try {
    if (Atoms.Atom.size() < static_cast<std::size_t>(n)) Atoms.Atom.resize(static_cast<std::size_t>(n));
  } catch (const std::exception&) {
    Atoms.Atom = std::vector<Xtal_Atom_Type>{};
    Atoms.N_Atoms = 0;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    Xtal_Atom_Type& a = Atoms.Atom[i - 1];
    a.Label = c.Label[i - 1];
    a.Chem_Symbol = rtrim(std::string_view(a.Label).substr(0, std::min<std::size_t>(a.Label.size(), 2)));
    for (int k = 0; k < 3; ++k) a.X[k] = c.X(k + 1, i);
    a.Mult = 1;
    a.Occ = 1.0;
    a.Biso = 0.0;
    a.Z = 0;
    a.Charge = c.Charge[i - 1];
    a.Moment = c.Moment[i - 1];
    for (int k = 0; k < 10; ++k) a.Aux_Var[k] = c.Aux_Var(k + 1, i);
  }
}

void Atom_List_To_Cell_Atoms(const Xtal_Atom_List_Type& Atoms, Cell_Atoms_Type& Cell_Atoms) {
  Cell_Atoms_Type& c = Cell_Atoms;
  c.N_Atoms = Atoms.N_Atoms;
  if (Atoms.N_Atoms <= 0) return;
  // Clamped to the atoms the list holds and the record has room for, so neither is indexed past
  // its end; the count then says how many were really copied.
  const int n = std::min(count_of(Atoms), atom_capacity(c));
  c.N_Atoms = n;
  for (int i = 1; i <= n; ++i) {
    const Xtal_Atom_Type& a = Atoms.Atom[i - 1];
    c.Label[i - 1] = a.Label;
    for (int k = 0; k < 3; ++k) c.X(k + 1, i) = a.X[k];
    for (int k = 0; k < 10; ++k) c.Aux_Var(k + 1, i) = a.Aux_Var[k];
  }
}

}  // namespace KSX_Atoms
