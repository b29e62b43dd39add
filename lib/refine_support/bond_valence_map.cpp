// Bond-valence maps: the bond-valence sum a probe ion would have at each point of a grid over
// the unit cell, written as a text map file.

#include <algorithm>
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

// Lowest and highest cell translation along one axis that Drmax can reach from u.
void translation_range(double u, double r, int& lo, int& hi) {
  lo = static_cast<int>(std::trunc(u - r));
  if (u - r <= 0.0) --lo;
  hi = static_cast<int>(std::trunc(u + r));
}

}  // namespace

void Calc_Bvs_Map(Bvs_Atom_List_Type& A, const SpaceGroup_Type& SpG, const Cell_Type& Cell,
                  const std::string& Filecode, int Na, int Nb, int Nc, const std::string& Probe,
                  double Drmax) {
  Reset_Bvs_Error();
  if (A.Num_Atoms < 1 || Na < 1 || Nb < 1 || Nc < 1) return;
  if (!detail::check_atom_array(A)) return;
  const int n = A.Num_Atoms;
  if (Cell.cell_len[0] <= 0.0 || Cell.cell_len[1] <= 0.0 || Cell.cell_len[2] <= 0.0) {
    set_error(" The cell of the bond-valence map has no valid lengths");
    return;
  }
  if (!detail::check_species_tables(A)) return;

  // The probe's own sites are left out of the structure.
  const std::string p4 = fixfmt::trimmed(KSX_String_Utilities::u_case(fixfmt::pad(Probe, 4)));
  KSX_Atoms::Xtal_Atom_List_Type copy;
  KSX_Atoms::Init_Atom_List(n, copy);
  for (int i = 0; i < n; ++i) {
    copy.Atom[i] = A.Atom[i];
    if (fixfmt::trimmed(KSX_String_Utilities::u_case(copy.Atom[i].Label)) == p4) copy.Atom[i].Active = false;
  }
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  KSX_Atoms::Expand_Atom_List(SpG, copy, atoms, true);
  KSX_Atoms::Free_Atom_List(copy);

  // Probe species: the first species of the probe's element. The element is compared whole
  // (the text before the sign), so that a probe O1 finds "O-2" and not "CO+2".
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

  // Map element (iz, ix, iy) at index (iy*Na + ix)*Nc + iz: the order of the file.
  std::vector<double> map;
  // The number of points is checked before it is formed: Na * Nb * Nc may not fit a size.
  const std::size_t na = static_cast<std::size_t>(Na), nb = static_cast<std::size_t>(Nb),
                    nc = static_cast<std::size_t>(Nc);
  if (na > map.max_size() / nb / nc) {
    set_error(" Not enough memory for the bond-valence map");
    return;
  }
  try {
    map.assign(na * nb * nc, 0.0);
  } catch (const std::bad_alloc&) {
    set_error(" Not enough memory for the bond-valence map");
    return;
  } catch (const std::length_error&) {
    set_error(" Not enough memory for the bond-valence map");
    return;
  }

  const int ng = std::min(atoms.N_Atoms, static_cast<int>(atoms.Atom.size()));
  const double ra = Drmax / Cell.cell_len[0];
  const double rb = Drmax / Cell.cell_len[1];
  const double rc = Drmax / Cell.cell_len[2];
  for (int iz = 0; iz < Nc; ++iz) {
    const double z = static_cast<double>(iz) / Nc;
    for (int ix = 0; ix < Na; ++ix) {
      const double x = static_cast<double>(ix) / Na;
      for (int iy = 0; iy < Nb; ++iy) {
        const double y = static_cast<double>(iy) / Nb;
        const std::array<double, 3> pt{x, y, z};
        int xlo, xhi, ylo, yhi, zlo, zhi;
        translation_range(x, ra, xlo, xhi);
        translation_range(y, rb, ylo, yhi);
        translation_range(z, rc, zlo, zhi);
        double sum = 0.0;
        for (int j = 0; j < ng; ++j) {
          const Xtal_Atom_Type& at = atoms.Atom[j];
          for (int tz = zlo; tz <= zhi; ++tz)
            for (int ty = ylo; ty <= yhi; ++ty)
              for (int tx = xlo; tx <= xhi; ++tx) {
                const std::array<double, 3> pos{at.X[0] + tx, at.X[1] + ty, at.X[2] + tz};
                const double d = KSX_Structure_Geometry::Calc_Distance_Frac(pt, pos, Cell);
                if (d > Drmax) continue;
                const int e = at.Aux_Index[0];
                if (e < 1 || e > Table_d0.extent(2) || e > Table_b.extent(2)) {
                  set_error("The atom is not in the Species Table");
                  return;
                }
                sum += at.Aux_Var[0] * std::exp((Table_d0(ip, e) - d) / Table_b(ip, e));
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
    set_error(" The map file cannot be written: " + name);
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
  if (!ok || cs != 0) set_error(" The map file cannot be written: " + name);
}

}  // namespace KSX_Bond_Valence
