// Moments of the magnetic atoms at the sites of the view box.
#include <cmath>

#include "vistrel/scene.h"

namespace vistrel {

std::vector<Moment_Site> Magnetic_Moments(const Magnetic_Atom& atom) {
  std::vector<Moment_Site> out;
  if (!Mag_Symmetry) return out;
  // Centring translations of the lattice symbol, from the library's group of that lattice.
  std::vector<Vec3> centring{{0, 0, 0}};
  if (!Mag_Symmetry->lattice.empty() && Mag_Symmetry->lattice != "P") {
    KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
    KSX_Crystallographic_Symmetry::init_err_symm();
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(Mag_Symmetry->lattice + " 1", g);
    if (!KSX_Crystallographic_Symmetry::Symm_Error)
      for (int k = 1; k < g.Num_Lattice; ++k) centring.push_back(g.Lattice_Trans[k]);
  }
  // Unit vectors of the axes (Cartesian).
  std::array<Vec3, 3> unit{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  if (Cell)
    for (int i = 0; i < 3; ++i) unit[i] = Vec3_Normalize(Cell->M[i]);
  if (!Box) Reset_Box_Limits();
  const auto& b = *Box;
  for (const Vec3& c : centring) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = atom.xyz[i] + c[i] - std::floor(atom.xyz[i] + c[i]);
    for (int t1 = static_cast<int>(std::trunc(b[0])) - 1; t1 <= static_cast<int>(std::trunc(b[1])) + 1; ++t1)
      for (int t2 = static_cast<int>(std::trunc(b[2])) - 1; t2 <= static_cast<int>(std::trunc(b[3])) + 1; ++t2)
        for (int t3 = static_cast<int>(std::trunc(b[4])) - 1; t3 <= static_cast<int>(std::trunc(b[5])) + 1; ++t3) {
          const Vec3 site{r[0] + t1, r[1] + t2, r[2] + t3};
          if (!Inside_Box(site)) continue;
          Vec3 along{};
          for (const Skp_Record& s : atom.skp) {
            if (s.ik < 1 || s.ik > static_cast<int>(Mag_Symmetry->k_vectors.size())) continue;
            const Vec3& k = Mag_Symmetry->k_vectors[s.ik - 1];
            const double theta = 2.0 * M_PI * (Vec3_Dot(k, site) + s.phase);
            for (int i = 0; i < 3; ++i) along[i] += s.parts[0][i] * std::cos(theta) + s.parts[1][i] * std::sin(theta);
          }
          Moment_Site m;
          m.site = site;
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m.moment[j] += atom.scale * along[i] * unit[i][j];
          m.colour = atom.skp.empty() ? RGBA{0.5, 0.5, 0.5, 1} : atom.skp[0].colour;
          out.push_back(m);
        }
  }
  return out;
}

}  // namespace vistrel
