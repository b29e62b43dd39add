// Bond-valence maps: the bond-valence sum a probe ion would have at each point of a grid over
// the unit cell, written as a text map file.

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "reflections/ksx_scattering_tables.h"
#include "refine_support/ksx_bond_valence.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Bond_Valence {
namespace {


using detail::set_error;

// Element of a species symbol: the text before its sign.
std::string species_element(const std::string& symb) {
  const std::size_t pos = symb.find_first_of("+-");
  return fixfmt::trimmed(symb.substr(0, pos));
}

// " (<reason>)", the system's reason for the last failed open or close of lun; blank without.
std::string reason_of(int lun) {
  const std::string r = lun > 0 ? file_units::failure_reason(lun) : std::string();
  return r.empty() ? std::string() : " (" + r + ")";
}

// Lowest and highest cell translation along one axis that Drmax can reach from u.
void translation_range(double u, double r, int& lo, int& hi) {
  lo = static_cast<int>(std::trunc(u - r));
  if (u - r <= 0.0) --lo;
  hi = static_cast<int>(std::trunc(u + r));
}

// A map file holds 12 characters a point: 256^3 points is 200 MB of text, more than any map
// is read for, and a map much larger would exhaust the memory before it is written. The copies
// of the atoms searched through bins are held in memory at 64 bytes each; beyond this many the
// atoms and translations are walked point by point instead.
constexpr std::size_t Max_Map_Points = std::size_t{1} << 24;
constexpr double Max_Images = 4194304.0;

std::array<double, 3> to_cartesian(const Cell_Type& Cell, const std::array<double, 3>& v) {
  const auto& m = Cell.Cr_Orth_cel;
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// One copy of a generated atom: its fractional position (the atom's plus a cell translation),
// the translation, and the position in Cartesian axes, by which it is binned.
struct Image {
  std::array<double, 3> Pos{}, Cart{};
  std::array<int, 3> T{};
  int Atom = 0;
};

// Every copy of the generated atoms that some grid point's translation ranges reach, in the
// order atom, tz, ty, tx, binned in cubes of at least Drmax on a side, so that the copies near
// a point lie in the 27 bins around it.
struct Image_Table {
  std::vector<Image> List;
  std::array<double, 3> Low{};
  std::array<int, 3> Bins{1, 1, 1};
  double Side = 1.0, Reach = 0.0;
  std::vector<int> Start, Index;  // bin b holds Index[Start[b] .. Start[b+1]-1], in list order

  // The copies within Drmax of pt (checked with room for rounding; the caller takes the exact
  // distance) whose translations lie in the point's ranges, in list order.
  void near(const std::array<double, 3>& pt, const Cell_Type& Cell, const std::array<int, 3>& lo,
            const std::array<int, 3>& hi, std::vector<int>& out) const {
    out.clear();
    if (List.empty()) return;
    const std::array<double, 3> c = to_cartesian(Cell, pt);
    std::array<int, 3> from{}, to{};
    for (int i = 0; i < 3; ++i) {
      const double b = std::floor((c[i] - Low[i]) / Side);
      const double f = std::max(b - 1.0, 0.0), t = std::min(b + 1.0, Bins[i] - 1.0);
      if (f > t) return;
      from[i] = static_cast<int>(f), to[i] = static_cast<int>(t);
    }
    const double reach2 = Reach * Reach;
    for (int bz = from[2]; bz <= to[2]; ++bz)
      for (int by = from[1]; by <= to[1]; ++by)
        for (int bx = from[0]; bx <= to[0]; ++bx) {
          const int b = (bz * Bins[1] + by) * Bins[0] + bx;
          for (int k = Start[static_cast<std::size_t>(b)]; k < Start[static_cast<std::size_t>(b) + 1]; ++k) {
            const int idx = Index[static_cast<std::size_t>(k)];
            const Image& im = List[static_cast<std::size_t>(idx)];
            bool in = true;
            for (int i = 0; i < 3; ++i) in = in && im.T[i] >= lo[i] && im.T[i] <= hi[i];
            if (!in) continue;
            const double dx = im.Cart[0] - c[0], dy = im.Cart[1] - c[1], dz = im.Cart[2] - c[2];
            if (dx * dx + dy * dy + dz * dz <= reach2) out.push_back(idx);
          }
        }
    std::sort(out.begin(), out.end());
  }
};

// The copies and their bins; false when Drmax would need more copies than the table may hold.
bool find_images(const KSX_Atoms::Xtal_Atom_List_Type& atoms, int ng, const Cell_Type& Cell, int Na,
                 int Nb, int Nc, double Drmax, Image_Table& table) {
  // The translation ranges of the first and the last grid value of an axis are the widest.
  const std::array<int, 3> n{Na, Nb, Nc};
  std::array<double, 3> lo{}, count{};
  double total = std::max(ng, 0);
  for (int i = 0; i < 3; ++i) {
    const double r = Drmax / Cell.cell_len[static_cast<std::size_t>(i)];
    const double first = 0.0 - r, last = static_cast<double>(n[i] - 1) / n[i] + r;
    lo[i] = std::trunc(first) - (first <= 0.0 ? 1.0 : 0.0);
    count[i] = std::max(std::trunc(last) - lo[i] + 1.0, 0.0);
    total *= count[i];
  }
  if (!(total <= Max_Images)) return false;
  double scale = std::fabs(Drmax);
  for (int j = 0; j < ng && total > 0; ++j) {
    const Xtal_Atom_Type& at = atoms.Atom[static_cast<std::size_t>(j)];
    for (int tz = 0; tz < static_cast<int>(count[2]); ++tz)
      for (int ty = 0; ty < static_cast<int>(count[1]); ++ty)
        for (int tx = 0; tx < static_cast<int>(count[0]); ++tx) {
          Image im;
          im.T = {static_cast<int>(lo[0]) + tx, static_cast<int>(lo[1]) + ty, static_cast<int>(lo[2]) + tz};
          im.Pos = {at.X[0] + im.T[0], at.X[1] + im.T[1], at.X[2] + im.T[2]};
          im.Cart = to_cartesian(Cell, im.Pos);
          im.Atom = j;
          for (double v : im.Cart) scale = std::max(scale, std::fabs(v));
          table.List.push_back(im);
        }
  }
  if (table.List.empty()) return true;
  // The copies are kept if a little farther than Drmax: the distance is computed exactly later.
  table.Reach = std::max(Drmax, 0.0) + 1e-9 * (1.0 + scale);
  std::array<double, 3> high{};
  table.Low = high = table.List.front().Cart;
  for (const Image& im : table.List)
    for (int i = 0; i < 3; ++i) {
      table.Low[i] = std::min(table.Low[i], im.Cart[i]);
      high[i] = std::max(high[i], im.Cart[i]);
    }
  constexpr double Max_Bins_Per_Axis = 64.0;
  double extent = 0.0;
  for (int i = 0; i < 3; ++i) extent = std::max(extent, high[i] - table.Low[i]);
  table.Side = std::max({table.Reach, extent / Max_Bins_Per_Axis, 1e-6});
  for (int i = 0; i < 3; ++i)
    table.Bins[i] = static_cast<int>(std::floor((high[i] - table.Low[i]) / table.Side)) + 1;
  const std::size_t nbins = static_cast<std::size_t>(table.Bins[0]) * table.Bins[1] * table.Bins[2];
  std::vector<int> bin_of(table.List.size());
  table.Start.assign(nbins + 1, 0);
  for (std::size_t k = 0; k < table.List.size(); ++k) {
    std::array<int, 3> b{};
    for (int i = 0; i < 3; ++i)
      b[i] = std::min(static_cast<int>(std::floor((table.List[k].Cart[i] - table.Low[i]) / table.Side)),
                      table.Bins[i] - 1);
    bin_of[k] = (b[2] * table.Bins[1] + b[1]) * table.Bins[0] + b[0];
    ++table.Start[static_cast<std::size_t>(bin_of[k]) + 1];
  }
  for (std::size_t b = 0; b < nbins; ++b) table.Start[b + 1] += table.Start[b];
  table.Index.resize(table.List.size());
  std::vector<int> fill(table.Start.begin(), table.Start.end() - 1);
  for (std::size_t k = 0; k < table.List.size(); ++k)
    table.Index[static_cast<std::size_t>(fill[static_cast<std::size_t>(bin_of[k])]++)] = static_cast<int>(k);
  return true;
}

}  // namespace

void Calc_Bvs_Map(Bvs_Atom_List_Type& A, const SpaceGroup_Type& SpG, const Cell_Type& Cell,
                  const std::string& Filecode, int Na, int Nb, int Nc, const std::string& Probe,
                  double Drmax) {
  if (A.Num_Atoms < 1 || Na < 1 || Nb < 1 || Nc < 1) return;
  if (!detail::check_atom_array(A)) return;
  const int n = A.Num_Atoms;
  if (Cell.cell_len[0] <= 0.0 || Cell.cell_len[1] <= 0.0 || Cell.cell_len[2] <= 0.0) {
    set_error(" The cell of the bond-valence map has no valid lengths");
    return;
  }
  if (!detail::check_species_tables(A)) return;

  // The probe's own sites are left out of the structure: the atoms labelled as the probe and
  // those of the probe's species. A probe written as a species ("F-1", as valsum passes it)
  // labels no atom; kept in, each of its sites would bond to the probe at distance 0 and add a
  // whole valence unit to the map at the very sites it stands on.
  const std::string p4 = fixfmt::trimmed(KSX_String_Utilities::u_case(fixfmt::pad(Probe, 4)));
  KSX_Atoms::Xtal_Atom_List_Type copy;
  KSX_Atoms::Init_Atom_List(n, copy);
  for (int i = 0; i < n; ++i) {
    copy.Atom[i] = A.Atom[i];
    const int e = copy.Atom[i].Aux_Index[0];
    const bool probe_species = e >= 1 && e <= A.N_Spec && e <= static_cast<int>(A.Species.size()) &&
                               fixfmt::trimmed(A.Species[static_cast<std::size_t>(e - 1)]) == p4;
    if (probe_species || fixfmt::trimmed(KSX_String_Utilities::u_case(copy.Atom[i].Label)) == p4)
      copy.Atom[i].Active = false;
  }
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  KSX_Atoms::Expand_Atom_List(SpG, copy, atoms, true);
  KSX_Atoms::Free_Atom_List(copy);

  // Probe species: the first species of the probe's element. The element is compared whole
  // (the text before the sign), so that a probe O1 finds "O-2" and not "CO+2": a search for the
  // element anywhere in the symbol would map an oxygen probe with cobalt's parameters.
  std::string elem;
  KSX_Scattering_Tables::Lookup_Chem_Symbol(p4, elem);
  elem = fixfmt::trimmed(KSX_String_Utilities::u_case(elem));
  int ip = 0;
  for (int j = 0; j < A.N_Spec && j < static_cast<int>(A.Species.size()); ++j)
    if (!elem.empty() && species_element(A.Species[j]) == elem) {
      ip = j + 1;
      break;
    }
  if (ip == 0 || ip > Table_d0.extent(1) || ip > Table_b.extent(1)) {
    set_error("The point atom " + fixfmt::trimmed(Probe) + " is not in the Species Table");
    return;
  }

  // The number of points is checked before it is formed: Na * Nb * Nc may not fit a size, and a
  // map larger than a map file is meant to hold (256^3 points, 200 MB of text) is refused.
  const std::size_t na = static_cast<std::size_t>(Na), nb = static_cast<std::size_t>(Nb),
                    nc = static_cast<std::size_t>(Nc);
  if (na > Max_Map_Points / nb / nc) {
    set_error(" The bond-valence map has more than 16777216 grid points");
    return;
  }
  // A distance limit that is no finite number, or that reaches more cells than an integer
  // counts, gives translation ranges that cannot be walked.
  const double reach_cells = std::fabs(Drmax) / std::min({Cell.cell_len[0], Cell.cell_len[1], Cell.cell_len[2]});
  if (!(reach_cells < 1.0e9)) {
    set_error(" The range of the bond-valence map is too large for this structure");
    return;
  }
  const int ng = std::min(atoms.N_Atoms, static_cast<int>(atoms.Atom.size()));
  Image_Table images;
  const bool binned = find_images(atoms, ng, Cell, Na, Nb, Nc, Drmax, images);
  // Map element (iz, ix, iy) at index (iy*Na + ix)*Nc + iz: the order of the file.
  std::vector<double> map;
  try {
    map.assign(na * nb * nc, 0.0);
  } catch (const std::bad_alloc&) {
    set_error(" Not enough memory for the bond-valence map");
    return;
  }

  // Each point takes the images of the bins around it that lie within Drmax and within the
  // point's own translation ranges, and sums them in the order atom, tz, ty, tx: the same terms
  // in the same order as a walk over every atom and translation, so the same sums.
  const double ra = Drmax / Cell.cell_len[0];
  const double rb = Drmax / Cell.cell_len[1];
  const double rc = Drmax / Cell.cell_len[2];
  std::vector<int> near;
  // The term of one atom at distance d from a point; false (with the error set) when the atom
  // has no species.
  const auto add = [&](const Xtal_Atom_Type& at, double d, double& sum) {
    const int e = at.Aux_Index[0];
    if (e < 1 || e > Table_d0.extent(2) || e > Table_b.extent(2)) {
      set_error("The atom is not in the Species Table");
      return false;
    }
    sum += at.Aux_Var[0] * std::exp((Table_d0(ip, e) - d) / Table_b(ip, e));
    return true;
  };
  for (int iz = 0; iz < Nc && (!binned || !images.List.empty()); ++iz) {
    const double z = static_cast<double>(iz) / Nc;
    for (int ix = 0; ix < Na; ++ix) {
      const double x = static_cast<double>(ix) / Na;
      for (int iy = 0; iy < Nb; ++iy) {
        const double y = static_cast<double>(iy) / Nb;
        const std::array<double, 3> pt{x, y, z};
        std::array<int, 3> lo{}, hi{};
        translation_range(x, ra, lo[0], hi[0]);
        translation_range(y, rb, lo[1], hi[1]);
        translation_range(z, rc, lo[2], hi[2]);
        double sum = 0.0;
        if (binned) {
          images.near(pt, Cell, lo, hi, near);
          for (const int k : near) {
            const Image& im = images.List[static_cast<std::size_t>(k)];
            const double d = KSX_Structure_Geometry::Calc_Distance_Frac(pt, im.Pos, Cell);
            if (d > Drmax) continue;
            if (!add(atoms.Atom[static_cast<std::size_t>(im.Atom)], d, sum)) return;
          }
        } else {
          for (int j = 0; j < ng; ++j) {
            const Xtal_Atom_Type& at = atoms.Atom[static_cast<std::size_t>(j)];
            for (int tz = lo[2]; tz <= hi[2]; ++tz)
              for (int ty = lo[1]; ty <= hi[1]; ++ty)
                for (int tx = lo[0]; tx <= hi[0]; ++tx) {
                  const std::array<double, 3> pos{at.X[0] + tx, at.X[1] + ty, at.X[2] + tz};
                  const double d = KSX_Structure_Geometry::Calc_Distance_Frac(pt, pos, Cell);
                  if (d <= Drmax && !add(at, d, sum)) return;
                }
          }
        }
        map[(static_cast<std::size_t>(iy) * Na + ix) * Nc + iz] = sum;
      }
    }
  }

  // The map file, replacing any earlier one.
  const std::string name = fixfmt::trimmed(Filecode) + ".map";
  int lun = -1;
  KSX_String_Utilities::get_logunit(lun);
  if (lun < 1 || file_units::open(lun, name, file_units::Mode::Replace) != 0) {
    set_error(" The map file cannot be written: " + name + reason_of(lun));
    return;
  }
  using fixfmt::F;
  using fixfmt::I;
  int st = file_units::write_line(lun, "BVS Calculations using Valsum Program");
  st |= file_units::write_line(lun, " BVS ");
  st |= file_units::write_line(lun, F(Cell.cell_len[0], 12, 4) + F(Cell.cell_len[1], 12, 4) +
                                        F(Cell.cell_len[2], 12, 4) + "   " +
                                        F(Cell.cell_ang[0], 8, 3) + F(Cell.cell_ang[1], 8, 3) +
                                        F(Cell.cell_ang[2], 8, 3));
  st |= file_units::write_line(lun, I(Na, 6) + I(Nb, 6) + I(Nc, 6) + I(0, 6) + I(Na - 1, 6) +
                                        I(0, 6) + I(Nb - 1, 6) + I(0, 6) + I(Nc - 1, 6));
  std::string line;
  for (std::size_t k = 0; k < map.size(); ++k) {
    line += fixfmt::G(map[k], 12, 5);
    if ((k + 1) % 8 == 0 || k + 1 == map.size()) {
      st |= file_units::write_line(lun, line);
      line.clear();
    }
  }
  // A failed write deletes the temporary file and leaves any earlier map in place.
  const bool ok = st == 0;
  const int cs = file_units::close(lun, ok);
  if (!ok || cs != 0) set_error(" The map file cannot be written: " + name + reason_of(lun));
}

}  // namespace KSX_Bond_Valence
