// Moments of the magnetic atoms at the sites of the view box: the equivalent positions from the
// magnetic operators and the lattice centrings, each Fourier term turned by its magnetic
// operator and carried by the phase of the propagation vector.
#include <cmath>
#include <complex>

#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"

namespace vistrel {

namespace {

namespace Sym = KSX_Crystallographic_Symmetry;
using Complex3 = std::array<std::complex<double>, 3>;
constexpr double two_pi = 6.2831855;

// The phase (cycles) after the last comma of a magnetic operator text; 0 when unreadable.
double msym_phase(const std::string& text) {
  const std::size_t comma = text.find_last_of(',');
  if (comma == std::string::npos) return 0.0;
  return number_words::first_real(std::string_view(text).substr(comma + 1)).value_or(0.0);
}

}  // namespace

// The positions, the turned coefficients and the phases are worked out here at every draw from
// the propagation vectors held now, not once when the atom is made: with values kept from its
// creation, a vector changed in the k-vector dialog would carry the new vector from cell to cell
// (k.t) but the old one within the cell (k.s, k.delta), a picture of neither structure.
std::vector<Moment_Site> Magnetic_Moments(Vistrel_State& S, const Magnetic_Atom& atom,
                                          std::vector<std::pair<int, Vec3>>* positions) {
  std::vector<Moment_Site> out;
  if (!S.Scene.Mag_Symmetry || S.Scene.Mag_Symmetry->symm.empty()) return out;
  const Magnetic_Symmetry& ms = *S.Scene.Mag_Symmetry;
  // Centring translations of the lattice symbol (primitive without one).
  std::vector<Vec3> centring{{0, 0, 0}};
  {
    Sym::SpaceGroup_Type g;
    Sym::init_err_symm();
    Sym::Set_SpaceGroup((ms.lattice.empty() ? std::string("P") : ms.lattice) + " 1", g);
    if (!Sym::Symm_Error)
      for (int k = 1; k < g.Num_Lattice; ++k) centring.push_back(g.Lattice_Trans[k]);
    Sym::init_err_symm();
  }
  const Vec3 x0 = KSX_Math_General::modulo_lat(atom.xyz);
  const Vec3 delta{x0[0] - atom.xyz[0], x0[1] - atom.xyz[1], x0[2] - atom.xyz[2]};
  auto k_of = [&](int ik) -> Vec3 {
    return (ik >= 1 && ik <= static_cast<int>(ms.k_vectors.size())) ? ms.k_vectors[ik - 1] : Vec3{};
  };
  // Unit vectors of the axes (Cartesian).
  std::array<Vec3, 3> unit{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  if (S.Scene.Cell)
    for (int i = 0; i < 3; ++i) unit[i] = Vec3_Normalize(S.Scene.Cell->M[i]);
  if (!S.Scene.Box) Reset_Box_Limits(S);
  const auto& b = *S.Scene.Box;
  for (const Vec3& L : centring)
    for (std::size_t g = 0; g < ms.symm.size(); ++g) {
      std::array<std::array<int, 3>, 3> R{};
      Vec3 t{};
      Sym::read_xsym(ms.symm[g], 1, R, t);
      Vec3 y{}, pos{}, s{};
      for (int i = 0; i < 3; ++i) y[i] = R[i][0] * x0[0] + R[i][1] * x0[1] + R[i][2] * x0[2] + t[i];
      pos = KSX_Math_General::modulo_lat(Vec3{y[0] + L[0], y[1] + L[1], y[2] + L[2]});
      for (int i = 0; i < 3; ++i) s[i] = pos[i] - y[i];
      const int number = static_cast<int>(&L - centring.data()) * static_cast<int>(ms.symm.size()) + static_cast<int>(g) + 1;
      if (positions) positions->push_back({number, pos});
      // The transformed coefficient and the phase of every term at this position.
      std::vector<Complex3> coefficients;
      std::vector<double> phases;
      for (const Skp_Record& r : atom.skp) {
        const Vec3 k = k_of(r.ik);
        std::array<std::array<int, 3>, 3> Rm{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        double phi_m = 0.0;
        if (g < ms.msym.size() && r.is >= 1 && r.is <= static_cast<int>(ms.msym[g].size())) {
          int sign = 0;
          Sym::read_msymm(ms.msym[g][r.is - 1], Rm, sign);
          phi_m = msym_phase(ms.msym[g][r.is - 1]);
        }
        Sym::init_err_symm();
        const std::complex<double> turn = std::exp(std::complex<double>(0, -two_pi * (Vec3_Dot(k, s) + phi_m)));
        Complex3 c{};
        for (int i = 0; i < 3; ++i) {
          double re = 0, im = 0;
          for (int j = 0; j < 3; ++j) {
            re += Rm[i][j] * r.parts[0][j];
            im += Rm[i][j] * r.parts[1][j];
          }
          c[i] = std::complex<double>(re, im) * turn;
        }
        coefficients.push_back(c);
        phases.push_back(r.phase + Vec3_Dot(k, delta));
      }
      // The envelope of this position: psi_j = -2 pi j / 200 in place of -2 pi k.t.
      std::vector<Vec3> envelope;
      if (atom.envelope)
        for (int j = 0; j <= 200; ++j) {
          const double psi = -two_pi * j / 200.0;
          Vec3 along{}, v{};
          for (std::size_t r = 0; r < atom.skp.size(); ++r) {
            const double a = psi - two_pi * phases[r];
            const std::complex<double> e(std::cos(a), std::sin(a));
            for (int i = 0; i < 3; ++i) along[i] += (coefficients[r][i] * e).real();
          }
          for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c) v[c] += along[i] * unit[i][c];
          envelope.push_back(v);
        }
      for (int t1 = static_cast<int>(std::trunc(b[0])) - 1; t1 <= static_cast<int>(std::trunc(b[1])) + 1; ++t1)
        for (int t2 = static_cast<int>(std::trunc(b[2])) - 1; t2 <= static_cast<int>(std::trunc(b[3])) + 1; ++t2)
          for (int t3 = static_cast<int>(std::trunc(b[4])) - 1; t3 <= static_cast<int>(std::trunc(b[5])) + 1; ++t3) {
            const Vec3 site{pos[0] + t1, pos[1] + t2, pos[2] + t3};
            if (!Inside_Box(S, site)) continue;
            Vec3 along{};
            Moment_Site m;
            for (std::size_t r = 0; r < atom.skp.size(); ++r) {
              const Vec3 k = k_of(atom.skp[r].ik);
              const double alpha = -two_pi * (k[0] * t1 + k[1] * t2 + k[2] * t3 + phases[r]);
              const std::complex<double> e(std::cos(alpha), std::sin(alpha));
              Vec3 term{};
              for (int i = 0; i < 3; ++i) term[i] = (coefficients[r][i] * e).real();
              for (int i = 0; i < 3; ++i) along[i] += term[i];
              m.terms.push_back(term);
            }
            m.position = number;
            m.position_xyz = pos;
            m.translation = {t1, t2, t3};
            m.crystal = along;
            m.site = site;
            for (int i = 0; i < 3; ++i)
              for (int j = 0; j < 3; ++j) m.moment[j] += along[i] * unit[i][j];
            m.colour = atom.skp.empty() ? RGBA{0.5, 0.5, 0.5, 1} : atom.skp[0].colour;
            m.envelope = envelope;
            out.push_back(m);
          }
    }
  return out;
}

void List_Magnetic_Structure(Vistrel_State& S, int unit) {
  using fixfmt::F;
  using fixfmt::I;
  auto line = [unit](const std::string& s) { file_units::write_line(unit, s); };
  if (S.Scene.Magnetic_Atoms.empty()) {
    line("No moments found");
    return;
  }
  if (S.Scene.Mag_Symmetry && !S.Scene.Mag_Symmetry->lattice.empty()) line(" Magnetic lattice type : " + S.Scene.Mag_Symmetry->lattice);
  line(" ");
  if (S.Scene.Mag_Symmetry && !S.Scene.Mag_Symmetry->k_vectors.empty()) {
    line(" Magnetic k-vectors :");
    for (const Vec3& k : S.Scene.Mag_Symmetry->k_vectors) line(F(k[0], 8, 3) + F(k[1], 8, 3) + F(k[2], 8, 3));
  }
  line(" ");
  if (S.Scene.Mag_Symmetry && !S.Scene.Mag_Symmetry->symm.empty() && !S.Scene.Mag_Symmetry->msym.empty()) {
    line(" Symmetry operations :");
    for (std::size_t g = 0; g < S.Scene.Mag_Symmetry->symm.size(); ++g) {
      // The texts are written in their 80-character fields, trailing blanks and all.
      line("SYMM " + fixfmt::pad(S.Scene.Mag_Symmetry->symm[g], 80));
      for (const std::string& m : S.Scene.Mag_Symmetry->msym[g]) line(fixfmt::pad(m, 80));
    }
  }
  line(" ");
  for (const Magnetic_Atom& a : S.Scene.Magnetic_Atoms) {
    line("Atom : " + fixfmt::pad(a.label, 10) + fixfmt::pad(a.type, 2));
    line(std::string(84, '-'));
    line("        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
    // Every position's coordinates are listed, followed by its translations inside the box
    // (none for a position that no translation brings into the box).
    std::vector<std::pair<int, Vec3>> positions;
    const std::vector<Moment_Site> sites = Magnetic_Moments(S, a, &positions);
    std::size_t next = 0;
    for (const auto& [number, xyz] : positions) {
      line(F(xyz[0], 9, 3) + F(xyz[1], 9, 3) + F(xyz[2], 9, 3));
      for (; next < sites.size() && sites[next].position == number; ++next) {
        const Moment_Site& m = sites[next];
        line(std::string(30, ' ') + fixfmt::pad("(" + I(m.translation[0], 4) + "," + I(m.translation[1], 4) + "," +
                                                    I(m.translation[2], 4) + ")", 80));
        for (std::size_t r = 0; r < m.terms.size(); ++r)
          line(std::string(46, ' ') + I(a.skp[r].ik, 5) + I(a.skp[r].is, 5) + F(m.terms[r][0], 9, 3) +
               F(m.terms[r][1], 9, 3) + F(m.terms[r][2], 9, 3));
        line(std::string(56, ' ') + std::string(36, '-'));
        line(std::string(56, ' ') + F(m.crystal[0], 9, 3) + F(m.crystal[1], 9, 3) + F(m.crystal[2], 9, 3) +
             F(Vec3_Norm(m.moment), 9, 3));
      }
    }
  }
}

}  // namespace vistrel
