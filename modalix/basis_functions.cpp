// Basis functions of the irreps contained in GAMMA by projection operators, their listing in
// the report and the block of lines for the refinement program's control file.
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "modalix/modalix_data.h"
#include "text/fixed_format.h"

namespace Modalix {
namespace {
namespace mg = KSX_Math_General;
constexpr double two_pi = 2.0 * std::numbers::pi;

bool integral(const std::vector<double>& v) { return mg::zbelongv(v); }

// The BASR (real parts) or BASI (imaginary parts) line of atom j.
std::string basis_line(const char* key, const std::vector<std::vector<std::complex<float>>>& basis, int j,
                       bool imaginary) {
  std::string line = key;
  for (const auto& f : basis) {
    std::array<double, 3> v{};
    for (int a = 0; a < 3; ++a) v[a] = imaginary ? f[3 * j + a].imag() : f[3 * j + a].real();
    if (mg::zbelongv(v)) {
      for (double x : v) line += fixfmt::I(std::lround(x), 3);
      line += " ";
    } else {
      for (double x : v) line += fixfmt::F(x, 8, 4);
      line += " ";
    }
  }
  return fixfmt::trimmed(line);
}

std::string report_group(const std::vector<std::complex<float>>& f, int g, int h, bool imaginary) {
  std::vector<double> all;
  for (const auto& z : f) all.push_back(imaginary ? z.imag() : z.real());
  const bool ints = integral(all);
  std::string t;
  for (int j = g; j < h; ++j) {
    t += "(";
    for (int a = 0; a < 3; ++a) {
      const double x = all[3 * j + a];
      t += ints ? fixfmt::I(std::lround(x), 5) : fixfmt::F(x, 5, 2);
    }
    t += ") ";
  }
  return t;
}

using Basis_Store = std::vector<std::vector<std::complex<float>>>;

// The work of one irrep at one site: the functions accepted so far and their imaginary flags.
struct Irrep_Work {
  Modalix_Job& M;
  int s = 0, si = 0, N = 0;  // site number, its index and its number of atoms
  int nu = 0, d = 0;         // irrep index and dimension
  Basis_Store basis;
  std::vector<bool> imag_flag;
};

// Report header of the site.
void write_site_header(Modalix_Job& M, int s) {
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, std::string(80, '-'));
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  out(M, Bsr_Unit, "                    Calculation for SITE number: " + fixfmt::I(s, 2));
  out(M, Bsr_Unit, "                (Only non-null functions are written) ");
  out(M, Bsr_Unit, "");
}

// The projection of candidate (p, q, alpha) over the operators of the little group.
std::vector<std::complex<double>> project_candidate(const Irrep_Work& w, int p, int q, int alpha) {
  const Modalix_Job& M = w.M;
  const auto& lg = M.Little_Group_Irreps;
  const int nu = w.nu;
  std::vector<std::complex<double>> proj(3 * w.N, 0.0);
  for (int g = 0; g < lg.N_Ops_Gk; ++g) {
    const int at = M.Site_Representations.Perm_Atom[g][0] - 1;
    const double th = -two_pi * (M.Site_Representations.Atom_Phase[g][0] + lg.Irrep_Phase[g][nu][p][q]);
    const std::complex<double> z =
        lg.Irrep_Mod[g][nu][p][q] *
        std::complex<double>(static_cast<float>(std::cos(th)), static_cast<float>(std::sin(th)));
    for (int b = 0; b < 3; ++b) proj[3 * at + b] += z * double(M.Site_Representations.Vec_Rep[g][b][alpha]);
  }
  return proj;
}

// Whether a candidate depends linearly on the functions already accepted.
bool depends_on_basis(Irrep_Work& w, const std::vector<std::complex<float>>& cand) {
  if (w.basis.empty()) return false;
  const int N = w.N;
  const int nb = static_cast<int>(w.basis.size());
  ksx::Matrix<std::complex<double>> b(3 * N, nb);
  for (int c = 0; c < nb; ++c)
    for (int r = 0; r < 3 * N; ++r) b(r + 1, c + 1) = std::complex<double>(w.basis[c][r]);
  const std::vector<std::complex<double>> a(cand.begin(), cand.end());
  bool dependent = false;
  mg::Linear_DependentC(a, 3 * N, b, 3 * N, nb, dependent);
  if (mg::MathGen_Error) {
    console(w.M, mg::MathGen_Error_Text);
    mg::init_err_mathgen();
  }
  return dependent;
}

// The candidates in order, the null ones dropped, each independent one accepted.
void collect_basis_functions(Irrep_Work& w) {
  for (int p = 0; p < w.d; ++p)
    for (int q = 0; q < w.d; ++q)
      for (int alpha = 0; alpha < 3; ++alpha) {
        const std::vector<std::complex<double>> proj = project_candidate(w, p, q, alpha);
        double s1 = 0, s2 = 0;
        for (const auto& z : proj) s1 += std::abs(z), s2 += std::fabs(z.imag());
        if (!(s1 > 0.002 || s2 > 0.002)) continue;
        std::vector<std::complex<float>> cand(proj.begin(), proj.end());
        if (depends_on_basis(w, cand)) continue;
        w.basis.push_back(cand);
        w.imag_flag.push_back(s2 > 0.002);
      }
}

// Normalisation to small numbers; the distinct magnitudes of the components that are not
// integral become named constants.
void normalise_basis_functions(Irrep_Work& w) {
  Modalix_Job& M = w.M;
  M.Basis.Real_Constants.clear();
  for (auto& f : w.basis) {
    std::vector<double> six, all;
    for (const auto& z : f) {
      all.push_back(z.real());
      six.push_back(6.0 * z.real());
    }
    for (const auto& z : f) {
      all.push_back(z.imag());
      six.push_back(6.0 * z.imag());
    }
    double scale = 0;
    if (integral(six)) {
      double smallest = 1e30, largest = 0;
      for (double x : all) {
        const double a = std::fabs(x);
        if (a > 0.02 && a < smallest) smallest = a;
        largest = std::max(largest, a);
      }
      scale = smallest < 1e30 ? smallest : largest;
    } else {
      scale = 1;
      for (double x : all)
        if (mg::zbelongn(x)) scale = std::max(scale, std::fabs(x));
    }
    if (scale > 0 && scale != 1)
      for (auto& z : f) z /= static_cast<float>(scale);
    if (!integral(six)) {
      std::vector<double> parts;
      for (const auto& z : f) parts.push_back(z.real());
      for (const auto& z : f) parts.push_back(z.imag());
      for (double x : parts) {
        if (mg::zbelongn(x)) continue;
        const double a = std::fabs(x);
        bool known = false;
        for (double e : M.Basis.Real_Constants) known = known || std::fabs(a - e) < 0.001;
        if (!known && M.Basis.Real_Constants.size() < Constant_Names.size()) M.Basis.Real_Constants.push_back(a);
      }
    }
  }
}

// Banners of the report and of the block file, the block file's atom list (first irrep only)
// and the warnings of a count of functions other than expected.
void write_irrep_headers(Irrep_Work& w) {
  Modalix_Job& M = w.M;
  const int nu = w.nu, s = w.s, si = w.si, N = w.N;
  const int nb = static_cast<int>(w.basis.size());
  const int expected = M.Decomposition.N_Nu[nu] * w.d;
  const std::string title = " => Basis functions of Representation IRrep(" + fixfmt::I(nu + 1, 2) +
                            ") of dimension " + fixfmt::I(w.d, 2) + " contained" + fixfmt::I(M.Decomposition.N_Nu[nu], 2) +
                            " times in GAMMA";
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "   " + std::string(87, '+'));
  out(M, Bsr_Unit, title);
  out(M, Bsr_Unit, "   " + std::string(87, '+'));
  out(M, Bsr_Unit, "");
  if (nu == 0) {
    out(M, Tv_Unit, "                 X       Y       Z           for site: " + fixfmt::I(s, 2));
    for (int j = 0; j < N; ++j) {
      const auto& x = M.Sites.Site_Atom_Pos[si][j];
      out(M, Tv_Unit, " -> " + fixfmt::pad(M.Sites.Site_Atom_Label[si][j], 8) + ": " + fixfmt::F(x[0], 8, 4) +
                       fixfmt::F(x[1], 8, 4) + fixfmt::F(x[2], 8, 4) + "  : " +
                       fixfmt::pad(M.Sites.Site_Atom_Op[si][j], 60));
    }
  }
  out(M, Tv_Unit, "");
  out(M, Tv_Unit, title);
  out(M, Tv_Unit, "    Representation number    : " + fixfmt::I(nu + 1, 2) + " for Site: " + fixfmt::I(s, 2));
  out(M, Tv_Unit, "    Number of basis functions: " + fixfmt::I(nb, 2));
  if (nb > expected) {
    const std::string warn = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
    console(M, warn);
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, warn);
    out(M, Tv_Unit, warn);
  } else if (nb < expected) {
    console(M, " => Warning! less basis functions than expected ... continue ...");
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, " => Warning! less basis functions than expected ... continue ...");
    out(M, Tv_Unit, " => Warning! less basis functions than allowed! ");
  }
}

// Report listing of the basis vectors, four atoms to a group.
void write_basis_vectors(Irrep_Work& w) {
  Modalix_Job& M = w.M;
  const int si = w.si, N = w.N;
  const int nb = static_cast<int>(w.basis.size());
  for (int g = 0; g < N; g += 4) {
    const int h = std::min(N, g + 4);
    std::string symm = "              SYMM  ", atoms = "              Atoms:    ";
    for (int j = g; j < h; ++j) {
      symm += fixfmt::trimmed(M.Sites.Site_Atom_Symop[si][j]) + "   ";
      atoms += "  " + fixfmt::pad(M.Sites.Site_Atom_Label[si][j], 8) + std::string(8, ' ');
    }
    out(M, Bsr_Unit, symm);
    out(M, Bsr_Unit, atoms);
    for (int n = 0; n < nb; ++n) {
      out(M, Bsr_Unit, " BsV(" + fixfmt::I(n + 1, 2) + "," + fixfmt::I(g + 1, 2) + ":" + fixfmt::I(h, 2) +
                        "):Re " + report_group(w.basis[n], g, h, false));
      if (w.imag_flag[n]) out(M, Bsr_Unit, "               Im " + report_group(w.basis[n], g, h, true));
    }
    out(M, Bsr_Unit, " ");
  }
}

// The general expressions of the Fourier coefficients of each atom.
void write_fourier_coefficients(Irrep_Work& w) {
  Modalix_Job& M = w.M;
  const int si = w.si, N = w.N;
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be complex!)");
  out(M, Bsr_Unit, "       ");
  out(M, Bsr_Unit, "       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ");
  out(M, Bsr_Unit, "       by lattice translations are the following:");
  for (int j = 0; j < N; ++j) {
    const auto& x = M.Sites.Site_Atom_Pos[si][j];
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, "       SYMM " + fixfmt::pad(M.Sites.Site_Atom_Symop[si][j], 60) + "   Atom: " +
                      fixfmt::pad(M.Sites.Site_Atom_Label[si][j], 8) + fixfmt::F(x[0], 8, 4) + fixfmt::F(x[1], 8, 4) +
                      fixfmt::F(x[2], 8, 4));
    out(M, Bsr_Unit, Sk_Expression(M, j, w.basis));
  }
}

// The table of the real constants and the hints to simplify with them, when there are any.
void write_real_constants(Modalix_Job& M) {
  if (M.Basis.Real_Constants.empty()) return;
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "        Values of real constants r0,r1,...");
  std::string line = std::string(10, ' ');
  for (std::size_t i = 0; i < M.Basis.Real_Constants.size(); ++i) {
    line += "    " + Constant_Names[i] + " = " + fixfmt::F(M.Basis.Real_Constants[i], 10, 6);
    if ((i + 1) % 10 == 0 || i + 1 == M.Basis.Real_Constants.size()) {
      out(M, Bsr_Unit, line);
      line = std::string(10, ' ');
    }
  }
  out(M, Bsr_Unit, "");
  for (const char* t :
       {" To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ",
        " Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },",
        " being T the translation associated to a symmetry operator",
        " In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...",
        " Look for common factors and conjugation operations to further simplify the expressions "})
    out(M, Bsr_Unit, std::string("       ") + t);
}

// Block of lines for the control file.
void write_control_file_block(Irrep_Work& w) {
  Modalix_Job& M = w.M;
  const int si = w.si, N = w.N;
  const int nb = static_cast<int>(w.basis.size());
  out(M, Tv_Unit, "");
  out(M, Tv_Unit, " ----- Block-of-lines for PCR start just below this line");
  // The lattice letter of the group, not the first character of its symbol: a Hall symbol
  // begins with "-" for a centric group and a generator list leaves the symbol blank, and
  // "- -1" or " -1" is no symbol the refinement program can read.
  const std::string lattice = M.Job.Lat_Type.empty() ? std::string("P") : M.Job.Lat_Type.substr(0, 1);
  out(M, Tv_Unit, lattice + " -1                           <--Space group symbol for hkl generation");
  out(M, Tv_Unit, "! Nsym   Cen  Laue Ireps N_Bas ");
  out(M, Tv_Unit, fixfmt::I(N, 6) + fixfmt::I(1, 6) + fixfmt::I(1, 6) + fixfmt::I(-1, 6) + fixfmt::I(nb, 6));
  out(M, Tv_Unit, "! Real(0)-Imaginary(1) indicator for Ci");
  // All indicators on one line: the control-file reader takes them from a single line, so
  // with ten or more functions a second indicator line would be read as the first operator
  // line and the pasted block would not be read.
  std::string ind;
  for (int n = 0; n < nb; ++n) ind += fixfmt::I(0, 3);
  out(M, Tv_Unit, ind);
  for (int j = 0; j < N; ++j) {
    out(M, Tv_Unit, "SYMM " + fixfmt::pad(M.Sites.Site_Atom_Symop[si][j], 60));
    out(M, Tv_Unit, basis_line("BASR ", w.basis, j, false));
    out(M, Tv_Unit, basis_line("BASI ", w.basis, j, true));
  }
  out(M, Tv_Unit, " ----- End-of-block of lines for PCR ");
}
}  // namespace

void Calc_Basis_Functions(Modalix_Job& M, int s) {
  write_site_header(M, s);
  mg::set_epsg(0.002);
  for (int nu = 0; nu < M.Little_Group_Irreps.N_Irreps; ++nu) {
    if (M.Decomposition.N_Nu[nu] == 0) continue;
    mg::init_err_mathgen();
    Irrep_Work w{M, s, s - 1, M.Sites.Site_N_Atoms[s - 1], nu, M.Little_Group_Irreps.Irrep_Dim[nu], {}, {}};
    collect_basis_functions(w);
    normalise_basis_functions(w);
    write_irrep_headers(w);
    write_basis_vectors(w);
    write_fourier_coefficients(w);
    write_real_constants(M);
    write_control_file_block(w);
  }
  out(M, Bsr_Unit, std::string(80, '-'));
}

}  // namespace Modalix
