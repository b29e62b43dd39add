// Rigid-body atom blocks in the layout of the control file, one per internal description.
#include <algorithm>
#include <string>
#include <vector>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/ruvenda/ruvenda.h"

namespace ruvenda {

namespace {

void put(const std::string& text) { file_units::write_line(Report_Unit, text); }

// kind: 0 spherical, 1 Cartesian, 3 Z-matrix.
void write_block(const Molecule_Type& m, const Molecule_Type& f, int kind) {
  using fixfmt::pad;
  using fixfmt::write;
  const bool z = kind == 3;
  const char* title = kind == 0   ? " => Spherical internal coordinates r,the,phi"
                      : kind == 1 ? " => Cartesian internal coordinates xc,yc,zc"
                                  : " => Z-matrix type: distance - bond angle - torsion angle";
  put(write("(/,a,/)", title));
  put("!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  put(z ? "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
        : "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  // A molecule left incomplete by a failed conversion is written as far as its arrays go.
  std::size_t room = std::min({m.Atom_Label.size(), m.Atom_Species.size(), m.Atom_Coord.size(),
                               m.Atom_Biso.size(), m.Atom_Occ.size(), m.Atom_Connectivity.size()});
  const int n = std::min(m.N_Atoms, static_cast<int>(room));
  if (n < 1) return;
  // Fractional coordinates come from the fractional description, which may hold fewer atoms
  // when its conversion failed: missing ones are written as 0.
  const int nf = std::min({f.N_Atoms, static_cast<int>(f.Atom_Coord.size()),
                           static_cast<int>(f.Atom_Biso.size()), static_cast<int>(f.Atom_Occ.size())});
  auto frac = [&](int i) { return i < nf ? f.Atom_Coord[i] : Vec3{}; };
  const double zero = 0.0;
  put(write("(a4,1x,a4,2x,6f9.5,2f9.3,i3,/,11x,8f9.2,/,2x,f9.5,2f9.3,3f9.5,2f9.3,2i6,/,2x,7f9.2)",
            pad(m.Atom_Label[0], 6), pad(m.Atom_Species[0], 4), frac(0),
            nf > 0 ? f.Atom_Biso[0] : zero, nf > 0 ? f.Atom_Occ[0] : zero,
            z ? 4.0 : 1.0, m.Orientation[1], m.Orientation[0], 0, std::vector<double>(8, 0.0),
            m.Atom_Coord[0], m.Centre, m.Orientation[2], 0.0, 1, kind, std::vector<double>(7, 0.0)));
  for (int i = 1; i < n; ++i) {
    if (z)
      put(write("(a4,1x,a4,2x,5f9.5,8x,3i4,7x,i3)", pad(m.Atom_Label[i], 6),
                pad(m.Atom_Species[i], 4), frac(i), m.Atom_Biso[i], m.Atom_Occ[i],
                m.Atom_Connectivity[i], 0));
    else
      put(write("(a4,1x,a4,2x,5f9.5,20x,a,i3)", pad(m.Atom_Label[i], 6), pad(m.Atom_Species[i], 4),
                frac(i), m.Atom_Biso[i], m.Atom_Occ[i], " 0 0 0 ", 0));
    put(write("(11x,5f9.2,/,2x,f9.5,2f9.3,/,2x,3f9.2)", std::vector<double>(5, 0.0),
              m.Atom_Coord[i], std::vector<double>(3, 0.0)));
  }
}

}  // namespace

void Write_Rigid_Body_Tpcr(const Ruvenda_State& R, int Failed_Conversion) {
  if (Failed_Conversion != 2) write_block(R.Mol_S, R.Mol_F, 0);
  if (Failed_Conversion != 3) write_block(R.Mol_C, R.Mol_F, 1);
  if (Failed_Conversion != 4) write_block(R.Mol_Z, R.Mol_F, 3);
}

}  // namespace ruvenda
