// Operators of G_k in standard form with their characters, the representations of one site
// (permutation of its atoms, returning vectors, vector representation) and their decomposition
// into the irreps of G_k by the character formula.
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "modalix/modalix_data.h"
#include "text/fixed_format.h"

namespace Modalix {
namespace {
namespace sym = KSX_Crystallographic_Symmetry;
constexpr double two_pi = 2.0 * std::numbers::pi;

std::string decomposition_text(const std::array<int, Max_Irreps>& n) {
  std::string t = " ";
  for (int v = 0; v < Little_Group_Irreps.N_Irreps; ++v)
    if (n[v] != 0) t = fixfmt::trimmed(t) + " +" + fixfmt::I(n[v], 2) + " Irep_k(" + fixfmt::I(v + 1, 2) + ")";
  if (t.size() > 1) t[1] = ' ';
  return fixfmt::trimmed(t);
}

int rounded_multiplicity(std::complex<double> m, const char* what) {
  if (!KSX_Math_General::zbelongn(static_cast<float>(m.real())))
    console(std::string(" => Warning! Non-integer ") + what + " ->" + fixfmt::F(m.real(), 8, 5));
  if (std::fabs(m.imag()) > 0.0002)
    console(std::string(" => Warning! Imaginary ") + what + " ->" + fixfmt::F(m.imag(), 8, 5));
  return static_cast<int>(std::lround(m.real()));
}

std::complex<double> chi(int v, int g) {
  return {Little_Group_Irreps.Char_Re[v][g], Little_Group_Irreps.Char_Im[v][g]};
}
}  // namespace

void Write_Irreps_Symbolic() {
  auto& lg = Little_Group_Irreps;
  out(Bsr_Unit, "");
  out(Bsr_Unit, " => Operators of Gk in standard form and matrices of the irreps:");
  for (int n = 0; n < lg.N_Ops_Gk; ++n) {
    Vec3 L{};
    auto& t = lg.Tr_Gk[n];
    for (int i = 0; i < 3; ++i) {
      L[i] = -std::floor(t[i]);
      t[i] += L[i];
      if (t[i] >= 1) t[i] -= 1, L[i] -= 1;
    }
    lg.Phase_Kt[n] = Kvec[0] * L[0] + Kvec[1] * L[1] + Kvec[2] * L[2];
    sym::get_symsymbi(lg.Rot_Gk[n], t, Op_Text_Gk[n], 30);
    Det_Gk[n] = KSX_Math_3D::determ_a_i(lg.Rot_Gk[n]);
    out(Bsr_Unit, "");
    out(Bsr_Unit, " " + fixfmt::pad(lg.Op_Label_Gk[n], 10) + ": " + fixfmt::pad(Op_Text_Gk[n], 30) +
                      "  Phase factor k.L: " + fixfmt::F(lg.Phase_Kt[n], 8, 4));
    for (int j = 0; j < lg.N_Irreps; ++j) {
      const int d = lg.Irrep_Dim[j];
      std::complex<double> trace = 0;
      for (int r = 0; r < d; ++r) {
        std::string row = "     Irrep(" + fixfmt::I(j + 1, 2) + ") row " + fixfmt::I(r + 1, 1) + ":";
        for (int c = 0; c < d; ++c) {
          double& p = lg.Irrep_Phase[n][j][r][c];
          p = p + (lg.Phase_Kt[n] + 10) - std::floor(p + lg.Phase_Kt[n] + 10);
          const std::complex<double> e = std::polar(lg.Irrep_Mod[n][j][r][c], two_pi * p);
          if (r == c) trace += e;
          row += " (" + fixfmt::F(e.real(), 7, 4) + "," + fixfmt::F(e.imag(), 7, 4) + ")";
        }
        out(Bsr_Unit, row);
      }
      lg.Char_Re[j][n] = trace.real();
      lg.Char_Im[j][n] = trace.imag();
    }
  }
}

void Calc_Site_Representations(int s) {
  const int si = s - 1;
  const int n = Site_N_Atoms[si];
  const auto& lg = Little_Group_Irreps;
  out(Bsr_Unit, "");
  out(Bsr_Unit, "");
  out(Bsr_Unit, "     CALCULATIONS FOR SITE :" + fixfmt::I(s, 2));
  out(Bsr_Unit, "");
  out(Bsr_Unit, std::string(80, '='));
  out(Bsr_Unit, "       Sym.Op.     Atoms Numbers, phases and returning Vectors");
  out(Bsr_Unit, "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
  out(Bsr_Unit, std::string(80, '='));
  for (int g = 0; g < lg.N_Ops_Gk; ++g) {
    std::string element;
    sym::get_symkov(lg.Rot_Gk[g], element);
    sym::init_err_symm();
    const int d = Vector_Type == 0 ? Det_Gk[g] : 1;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) Vec_Rep[g][a][b] = d * lg.Rot_Gk[g][a][b];
    Chi_V[g] = Vec_Rep[g][0][0] + Vec_Rep[g][1][1] + Vec_Rep[g][2][2];
    Chi_P_Re[g] = Chi_P_Im[g] = 0;
    std::string mat;
    sym::decodmatmag(Vec_Rep[g], mat);
    sym::init_err_symm();
    std::array<std::string, Max_Site_Atoms> sign{};
    for (int j = 0; j < n; ++j) {
      const auto& x = Site_Atom_Pos[si][j];
      Vec3 y{};
      for (int a = 0; a < 3; ++a)
        y[a] = lg.Rot_Gk[g][a][0] * x[0] + lg.Rot_Gk[g][a][1] * x[1] + lg.Rot_Gk[g][a][2] * x[2] + lg.Tr_Gk[g][a];
      int found = -1;
      Vec3 R{};
      for (int i = 0; i < n && found < 0; ++i) {
        const auto& xi = Site_Atom_Pos[si][i];
        R = {xi[0] - y[0], xi[1] - y[1], xi[2] - y[2]};
        if (sym::lattice_trans(R, Lat_Type)) found = i;
      }
      if (found < 0) {
        const std::string w = " => Warning! no returning vector found for atom at: " + fixfmt::F(y[0], 8, 4) +
                               fixfmt::F(y[1], 8, 4) + fixfmt::F(y[2], 8, 4);
        console(w);
        out(Bsr_Unit, w);
        out(Bsr_Unit, " subsequent calculations are wrong!!!");
        out(Bsr_Unit, " => Check the list of atoms in your input file!");
        found = n - 1;
      }
      Perm_Atom[g][j] = found + 1;
      Ret_Vec[g][j] = R;
      const double kr = Kvec[0] * R[0] + Kvec[1] * R[1] + Kvec[2] * R[2];
      Atom_Phase[g][j] = kr;
      if (!K_Equiv_Minus_K) {
        if (found == j) {
          Chi_P_Re[g] += static_cast<float>(std::cos(-two_pi * kr));
          Chi_P_Im[g] += static_cast<float>(std::sin(-two_pi * kr));
        }
      } else {
        const long e = std::lround(std::cos(two_pi * kr));
        sign[j] = e > 0 ? "+" : e < 0 ? "-" : sign[j];
        if (found == j) Chi_P_Re[g] += static_cast<double>(e);
      }
    }
    // Operator block: atoms in groups of four.
    out(Bsr_Unit, " " + fixfmt::pad(lg.Op_Label_Gk[g], 10) + ": " + fixfmt::pad(Op_Text_Gk[g], 30) + " : " +
                      fixfmt::pad(element, 30));
    for (int first = 0; first < n; first += 4) {
      const int last = std::min(n, first + 4);
      std::string atoms = first == 0 ? "       Atoms:" : std::string(11, ' ');
      std::string phase = K_Equiv_Minus_K ? "       Phase:          " : "       Phase:";
      std::string vec = "      Vector:";
      for (int j = first; j < last; ++j) {
        atoms += fixfmt::I(Perm_Atom[g][j], j == first ? (first == 0 ? 11 : 13) : 16);
        if (K_Equiv_Minus_K)
          phase += (j == first ? "" : std::string(15, ' ')) + fixfmt::pad(sign[j], 1);
        else
          phase += fixfmt::F(Atom_Phase[g][j], 13, 4) + "   ";
        vec += "    " + fixfmt::F(Ret_Vec[g][j][0], 4, 1) + fixfmt::F(Ret_Vec[g][j][1], 4, 1) +
               fixfmt::F(Ret_Vec[g][j][2], 4, 1);
      }
      out(Bsr_Unit, atoms);
      out(Bsr_Unit, phase);
      out(Bsr_Unit, vec);
    }
    out(Bsr_Unit, "      Vector Representation: " + mat);
    if (K_Equiv_Minus_K)
      out(Bsr_Unit, "      Ch(V): " + fixfmt::F(Chi_V[g], 4, 1) + "  Chr(P): " + fixfmt::F(Chi_P_Re[g], 4, 1) +
                        "  Chr(T): " + fixfmt::F(Chi_V[g] * Chi_P_Re[g], 4, 1));
    else
      out(Bsr_Unit, "      Ch(V): " + fixfmt::F(Chi_V[g], 6, 3) + " Chr(P): " + fixfmt::F(Chi_P_Re[g], 6, 3) +
                        " Chi(P): " + fixfmt::F(Chi_P_Im[g], 6, 3) + " Chr(T): " +
                        fixfmt::F(Chi_V[g] * Chi_P_Re[g], 6, 3) + " Chi(T): " +
                        fixfmt::F(Chi_V[g] * Chi_P_Im[g], 6, 3));
    out(Bsr_Unit, std::string(80, '-'));
  }
}

void Decompose_Representations() {
  const auto& lg = Little_Group_Irreps;
  const int n = lg.N_Ops_Gk;
  for (int v = 0; v < lg.N_Irreps; ++v) {
    std::complex<double> N = 0, NP = 0;
    for (int g = 0; g < n; ++g) {
      const std::complex<double> cp(Chi_P_Re[g], Chi_P_Im[g]);
      N += Chi_V[g] * cp * std::conj(chi(v, g));
      NP += cp * std::conj(chi(v, g));
    }
    N_Nu[v] = rounded_multiplicity(N / double(n), "N_nu!");
    N_Nu_Perm[v] = rounded_multiplicity(NP / double(n), "N_nu(Perm)!");
  }
  out(Bsr_Unit, "");
  out(Bsr_Unit, " => Decomposition of the Magnetic/Mechanic representation:");
  out(Bsr_Unit, "");
  out(Bsr_Unit, " -> Characters of GAMMA and IRreps:");
  out(Bsr_Unit, "");
  std::string heads;
  for (int g = 0; g < n; ++g) heads += "    G(" + fixfmt::I(g + 1, 2) + ")";
  out(Bsr_Unit, "  GAMMA   " + heads);
  std::string line(10, ' ');
  for (int g = 0; g < n; ++g)
    line += " " + fixfmt::F(Chi_V[g] * Chi_P_Re[g], 4, 1) + fixfmt::F(Chi_V[g] * Chi_P_Im[g], 4, 1);
  out(Bsr_Unit, line);
  for (int v = 0; v < lg.N_Irreps; ++v) {
    out(Bsr_Unit, "");
    out(Bsr_Unit, "Irep_k(" + fixfmt::I(v + 1, 2) + ")" + heads);
    line = std::string(10, ' ');
    for (int g = 0; g < n; ++g) line += " " + fixfmt::F(lg.Char_Re[v][g], 4, 1) + fixfmt::F(lg.Char_Im[v][g], 4, 1);
    out(Bsr_Unit, line);
  }
  out(Bsr_Unit, "");
  out(Bsr_Unit, (Vector_Type == 0 ? " -> GAMMA(Magnetic):" : " -> GAMMA(Mechanic):") + decomposition_text(N_Nu));
  out(Bsr_Unit, "  ");
  out(Bsr_Unit, std::string(80, '-'));
  out(Bsr_Unit, "");
  out(Bsr_Unit, " => Decomposition of the Permutational Representation:");
  out(Bsr_Unit, "");
  out(Bsr_Unit, " -> GAMMA(Permutation):" + decomposition_text(N_Nu_Perm));
  if (Vector_Type == 0) {
    out(Bsr_Unit, "");
    out(Bsr_Unit, " => Exchange multiplets: ");
    bool any = false;
    for (int mu = 0; mu < lg.N_Irreps; ++mu) {
      if (N_Nu_Perm[mu] == 0) continue;
      std::array<int, Max_Irreps> exch{};
      for (int v = 0; v < lg.N_Irreps; ++v) {
        std::complex<double> M = 0;
        for (int g = 0; g < n; ++g) M += Chi_V[g] * chi(mu, g) * std::conj(chi(v, g));
        exch[v] = rounded_multiplicity(M / double(n), "N_nu! (In exchange Multiplets)");
      }
      const std::string t = decomposition_text(exch);
      if (t.empty()) continue;
      any = true;
      out(Bsr_Unit, "");
      out(Bsr_Unit, "    Representation Irep_k(" + fixfmt::I(mu + 1, 2) + ") x Axial:" + t);
    }
    if (!any) out(Bsr_Unit, "    No mixing of representations allowed for isotropic exchange   ");
  }
  out(Bsr_Unit, "  ");
  out(Bsr_Unit, std::string(80, '-'));
}

}  // namespace Modalix
