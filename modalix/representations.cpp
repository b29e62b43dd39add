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
#include "text/ksx_string_utilities.h"
#include <vector>

namespace Modalix {
namespace {
namespace sym = KSX_Crystallographic_Symmetry;
constexpr double two_pi = 2.0 * std::numbers::pi;

// Builds the sum of the non-zero multiplicities, numbering irreps from 1. Each term begins with "
// +", so the plus of the first one lands at index 1 and is blanked at the end: {1, 0, 2} gives 1
// Irep_k( 1) + 2 Irep_k( 3). When all multiplicities are zero no term is added, and
// Decompose_Representations tests for that case with empty().
std::string decomposition_text(Modalix_Job& M, const std::array<int, Max_Irreps>& n) {
  std::string t = " ";
  for (int v = 0; v < M.Little_Group_Irreps.N_Irreps; ++v)
    if (n[v] != 0) t = fixfmt::trimmed(t) + " +" + fixfmt::I(n[v], 2) + " Irep_k(" + fixfmt::I(v + 1, 2) + ")";
  if (t.size() > 1) t[1] = ' ';
  return fixfmt::trimmed(t);
}

// Turns an averaged character sum into a count. The two checks warn on the console and change
// nothing: the real part is rounded to the nearest integer whatever its distance from it, and the
// imaginary part is dropped, so 1.4 warns and goes on as 1.
int rounded_multiplicity(Modalix_Job& M, std::complex<double> m, const char* what) {
  if (!KSX_Math_General::zbelongn(static_cast<float>(m.real())))
    console(M, std::string(" => Warning! Non-integer ") + what + " ->" + fixfmt::F(m.real(), 8, 5));
  if (std::fabs(m.imag()) > 0.0002)
    console(M, std::string(" => Warning! Imaginary ") + what + " ->" + fixfmt::F(m.imag(), 8, 5));
  return static_cast<int>(std::lround(m.real()));
}

// The returning vector R = x_i - y, which lattice_trans accepted, as the lattice translation
// it stands for: the centring vector it matched plus whole cell edges. R itself keeps the
// rounding of the typed coordinates (1/3 and 2/3 typed 0.3333 and 0.6667 give (1, 1.0001, 0)),
// and that error, carried into the phases k.R, makes copies of one basis function pass the
// dependence test as new ones: ordinary input ended in "more basis functions than allowed".
// The test that decides whether R returns is kept as it is; only the value stored is exact.
Vec3 exact_returning_vector(const Modalix_Job& M, const Vec3& R) {
  // The first centring vector c that leaves integers within the tolerance of zbelongv wins. For c
  // = (1/2, 1/2, 0) and R = (0.5001, -0.5, 0) the difference (0.0001, -1, 0) rounds to (0, -1, 0),
  // and adding c back gives (0.5, -0.5, 0).
  for (const auto& c : sym::lattice_translations(M.Job.Spg)) {
    const Vec3 d = {R[0] - c[0], R[1] - c[1], R[2] - c[2]};
    if (!KSX_Math_General::zbelongv(d)) continue;
    return {std::round(d[0]) + c[0], std::round(d[1]) + c[1], std::round(d[2]) + c[2]};
  }
  // Reached when no centring vector leaves integers; R then goes back unchanged, typing error
  // included.
  return R;
}

// The characters are filled at the end of Write_Irreps_Symbolic, so that must have run first.
// Their index order is [irrep][operator], the reverse of Irrep_Mod and Irrep_Phase.
std::complex<double> chi(Modalix_Job& M, int v, int g) {
  return {M.Little_Group_Irreps.Char_Re[v][g], M.Little_Group_Irreps.Char_Im[v][g]};
}

}  // namespace

namespace {

// Must stay in the order of Frac_Values, because the exponent search in Write_Irreps_Symbolic
// takes the value from one table and the text from the other with the same index.
constexpr std::array<const char*, 11> Frac_Texts = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                    "5/6", "1/8", "3/8", "5/8", "7/8"};
// One letter for each entry of Frac_Texts, by position: p is 1/2, q is 1/3, and so on to z for
// 7/8. A fraction added there needs a letter here.
constexpr std::string_view Trans_Letters = "pqrstuvwxyz";
// Names for the phase constants of the symbolic table. The letter i is not among them, because "
// i" and "-i" are the symbols for the phases 0.25 and 0.75.
constexpr std::string_view Const_Letters = "abcdefghkmnopqrstuvw";

std::string no_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

std::string left(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

// Text of one element of the numeric listing.
std::string cell_text(double re, double im) {
  namespace mg = KSX_Math_General;
  std::string t;
  // The suffix _neg stands for negligible, not negative: im_neg means the element counts as real,
  // re_neg that its real part counts as zero.
  const bool re_int = mg::zbelongn(re), im_neg = mg::negligibler(im), re_neg = mg::negligibler(re);
  const long nre = std::lround(re), nim = std::lround(im);
  if (im_neg) {
    t = re_int ? "    " + fixfmt::I(nre, 4) : fixfmt::F(re, 8, 4);
  } else if (re_int) {
    t = re_neg ? std::string() : left(fixfmt::I(nre, 4) + (im > 0 ? "+" : ""));
    if (im > 0) t += nim == 1 ? " i" : fixfmt::I(nim, 4) + "i";
    else t += nim == -1 ? "-i" : fixfmt::I(nim, 4) + "i";
  } else {
    // A negative imaginary part brings its own minus sign, so a plus is needed just for a positive
    // one. For 0.5 and -0.866 the pieces join, once blanks are removed, to 0.5000-0.8660i.
    t = left(fixfmt::F(re, 8, 4) + (im > 0 ? "+" : " ")) + fixfmt::F(im, 8, 4) + "i";
  }
  t = no_blanks(t);
  // Blanks were removed above, so a text that does not start with a minus gets one blank back as
  // its sign column; this keeps digits aligned under entries such as -1. The last case covers a
  // tiny negative real part that is not shown.
  if ((re >= 0 && (im_neg || im > 0)) || (re > 0 && im < 0) || (re < 0 && re_neg && im >= 0)) t = " " + t;
  return t;
}

// Symmetry-element text of a rotation (its entry and label, "2 ( 0, 0, z) ->  h4"), looked up in
// the rotations of P m -3 m and then of P 6/m m m; blank, with the symmetry module's error state
// set, when it is in neither.
std::string op_element_text(const Mat3i& r) {
  int s = 0;
  sym::searchop(r, 1, 36, s);
  std::string text;
  if (s != 0) {
    // The element texts read the module's hexagonal-axes flag: set it for the table the
    // operator was found in, and restore it.
    const bool kept = sym::Work_Hexagonal;
    // Entries from 25 up belong to the hexagonal table, those below to the cubic one. The index
    // can carry a sign, hence the absolute value.
    sym::Work_Hexagonal = std::abs(s) >= 25;
    sym::get_symkov(r, text);
    sym::Work_Hexagonal = kept;
  }
  return text;
}

}  // namespace

// Seitz symbol {element|translation letters} of an operator, with its international symbol.
std::string Build_Seitz_Symbol(const std::string& op_text, const std::string& element_text, std::string& intl) {
  sym::symmetry_symbol_xyz(op_text, intl, 40);
  // Clears the module's error state, so that a failed symbol lookup here is not taken for an error
  // of a later call.
  sym::init_err_symm();
  intl = left(intl);
  const std::string rot = !intl.empty() && intl[0] == '-' ? intl.substr(0, 3) : " " + intl.substr(0, 2);
  std::array<std::string, 3> f{" 0", " 0", " 0"};
  const auto c1 = op_text.find(','), c2 = op_text.rfind(',');
  // Both commas must exist and differ; otherwise the text is not a triplet and the three
  // translations stay 0.
  if (c1 != std::string::npos && c2 != c1) {
    const std::array<std::string, 3> parts{op_text.substr(0, c1), op_text.substr(c1 + 1, c2 - c1 - 1),
                                           op_text.substr(c2 + 1)};
    for (int i = 0; i < 3; ++i) {
      const auto sl = parts[i].find('/');
      if (sl == std::string::npos || sl < 2 || sl + 1 >= parts[i].size()) continue;
      // Takes the sign and the fraction as four characters around the slash: in "z+1/2" the slash
      // is at 3, so q is "+1/2" and the component becomes " p". A minus sign is kept in front of
      // the letter, a plus becomes a blank. A part without a listed fraction keeps " 0".
      const std::string q = parts[i].substr(sl - 2, 4);
      for (std::size_t m = 0; m < Frac_Texts.size(); ++m)
        if (q.substr(1) == Frac_Texts[m]) {
          f[i] = std::string(1, q[0] == '+' ? ' ' : q[0]) + Trans_Letters[m];
          break;
        }
    }
  }
  std::string seitz = no_blanks("{" + rot + "|" + f[0] + f[1] + f[2] + "}");
  const auto b = seitz.find('|');
  // Compacts the element text into the rotation part: "2 ( 0, 0, z) ->  h4" loses the arrow and
  // label, the opening bracket becomes an underscore, the closing one and both commas become
  // blanks, and removing blanks leaves 2_00z. With the operator -x,-y,z+1/2 the result is
  // {2_00z|00p}.
  std::string e = element_text.substr(0, element_text.find("->"));
  e = left(e);
  if (const auto o = e.find('('); o != std::string::npos) {
    e[o] = '_';
    if (const auto c = e.find(')'); c != std::string::npos) e[c] = ' ';
    for (int k = 0; k < 2; ++k)
      if (const auto c = e.find(','); c != std::string::npos) e[c] = ' ';
  }
  e = no_blanks(e);
  // The cut at 15 characters can drop the closing brace of a long symbol; the table header cuts
  // again to its 14-character columns.
  seitz = ("{" + e + seitz.substr(b)).substr(0, 15);
  return seitz;
}

// Besides writing the listing and the table, this changes the job: translations are brought into
// the cell, irrep phases are corrected to match, and operator texts, determinants and characters
// are stored. Calc_Site_Representations and Decompose_Representations read all of these, so it
// must run before them; in a fresh job Det_Gk is zero, which would null the vector representation
// of axial vectors.
void Write_Irreps_Symbolic(Modalix_Job& M) {
  namespace mg = KSX_Math_General;
  auto& lg = M.Little_Group_Irreps;
  const int n_ops = lg.N_Ops_Gk;
  std::vector<std::string> seitz(n_ops), intl(n_ops);
  // consts and symbols run in parallel: entry l pairs a phase, as a fraction of 2 pi, with its
  // two-character symbol, a sign or blank followed by a letter.
  std::vector<double> consts;
  std::vector<std::string> symbols;
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " " + std::string(58, '-') + " ");
  out(M, Bsr_Unit, " => Number of elements of G_k: " + fixfmt::I(n_ops, 3));
  out(M, Bsr_Unit, " => Number of irreducible representations of G_k: " + fixfmt::I(lg.N_Irreps, 3));
  std::string dims = " => Dimensions: ";
  for (int j = 0; j < lg.N_Irreps; ++j) dims += fixfmt::I(lg.Irrep_Dim[j], 2);
  out(M, Bsr_Unit, dims);
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => Symmetry elements of G_k and irreps:");
  out(M, Bsr_Unit, "    Symmetry elements reduced to the standard form (positive translations < 1) ");
  out(M, Bsr_Unit, "    The matrices of IRreps have been multiplied by the appropriate phase factor");
  out(M, Bsr_Unit, "");
  for (int n = 0; n < n_ops; ++n) {
    Vec3 L{};
    // A reference, so the reduction below replaces the stored translation that
    // Calc_Site_Representations later applies to the atoms.
    auto& t = lg.Tr_Gk[n];
    for (int i = 0; i < 3; ++i) {
      L[i] = -std::floor(t[i]);
      t[i] += L[i];
      // A tiny negative translation such as -1e-17 has floor -1, and adding 1 rounds to exactly
      // 1.0. This step brings it to 0 and takes the shift back out of L, so that t stays below 1
      // and the phase matches it.
      if (t[i] >= 1) t[i] -= 1, L[i] -= 1;
    }
    // Moving the operator by the lattice vector L multiplies its matrices by exp(2 pi i k.L). With
    // k = (0, 0, 1/2) and a z translation of -0.25, L is (0, 0, 1), the translation becomes 0.75
    // and the phase 0.5.
    lg.Phase_Kt[n] = M.Job.Kvec[0] * L[0] + M.Job.Kvec[1] * L[1] + M.Job.Kvec[2] * L[2] + 0.0;  // no -0
    sym::get_symsymbi(lg.Rot_Gk[n], t, M.Gk_Operators.Op_Text_Gk[n], 30);
    std::string element;
    element = op_element_text(lg.Rot_Gk[n]);
    // A rotation found in neither table leaves the element text blank and the error state set;
    // clearing it lets the listing go on.
    sym::init_err_symm();
    seitz[n] = Build_Seitz_Symbol(fixfmt::trimmed(M.Gk_Operators.Op_Text_Gk[n]), element, intl[n]);
    out(M, Bsr_Unit, " -> " + fixfmt::pad(lg.Op_Label_Gk[n], 10) + ":  " + fixfmt::pad(M.Gk_Operators.Op_Text_Gk[n], 25) + ": " +
                      fixfmt::pad(element, 30) + "  Int. symbol: " + fixfmt::trimmed(intl[n]));
    out(M, Bsr_Unit, "    Phase factor for correcting input data:" + fixfmt::F(lg.Phase_Kt[n], 8, 4));
    for (int j = 0; j < lg.N_Irreps; ++j) {
      out(M, Bsr_Unit, "    Matrix of IRrep(" + fixfmt::I(j + 1, 2) + "):");
      const int d = lg.Irrep_Dim[j];
      for (int r = 0; r < d; ++r) {
        std::string row(20, ' ');
        for (int c = 0; c < d; ++c) {
          double& p = lg.Irrep_Phase[n][j][r][c];
          // p refers to the stored phase, so the correction lasts for the table, the characters
          // and later steps. The floor reduces the sum to the range 0 to 1, the added 10
          // cancelling out: 0.75 with a correction of 0.5 gives 11.25 - 11 = 0.25.
          p = p + (lg.Phase_Kt[n] + 10) - std::floor(p + lg.Phase_Kt[n] + 10);
          const double amp = lg.Irrep_Mod[n][j][r][c];
          const double re = amp * std::cos(two_pi * p), im = amp * std::sin(two_pi * p);
          // Elements that are real within 0.001 are printed as numbers in the table and need no
          // symbol. The table below must use the same threshold and matching tolerance, or
          // elements would lack a symbol.
          if (std::fabs(im) > 0.001) {
            bool known = false;
            for (double q : consts) known = known || std::fabs(q - p) <= 0.001;
            if (!known && consts.size() < 50) {
              // The letter follows the position in consts, so entries that end up as i or as a
              // negated symbol use up a letter too: the phases 0.25, 0.2, 0.7, 0.1 in that order
              // become i, b, -b, d.
              const std::size_t letter = consts.size();
              std::string s = " " + std::string(1, Const_Letters[letter % Const_Letters.size()]);
              if (std::fabs(p - 0.25) < 0.001) s = " i";
              if (std::fabs(p - 0.75) < 0.001) s = "-i";
              for (std::size_t l = 0; l < consts.size(); ++l)
                if (std::fabs(std::fabs(consts[l] - p) - 0.5) <= 0.001) {
                  s = (symbols[l][0] == '-' ? " " : "-") + symbols[l].substr(1);
                  break;
                }
              consts.push_back(p);
              symbols.push_back(s);
            }
          }
          row += " " + fixfmt::trimmed(cell_text(re, im)) + " ";
        }
        out(M, Bsr_Unit, row);
      }
    }
  }
  // Symbolic table.
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "    " + std::string(77, '='));
  out(M, Bsr_Unit, "    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  out(M, Bsr_Unit, "    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  out(M, Bsr_Unit, "    " + std::string(77, '='));
  out(M, Bsr_Unit, "   ");
  out(M, Bsr_Unit, "   In this section the translations associated to Seitz symbols are simplified as");
  std::string ft(6, ' '), fl(6, ' ');
  for (std::size_t m = 0; m < Frac_Texts.size(); ++m) {
    ft += fixfmt::A(Frac_Texts[m], 3) + "  ";
    fl += fixfmt::A(std::string(1, Trans_Letters[m]), 3) + "  ";
  }
  out(M, Bsr_Unit, ft);
  out(M, Bsr_Unit, fl);
  out(M, Bsr_Unit, "   ");
  out(M, Bsr_Unit, "    The rotational part of Seitz symbols contains information about the orientation as ");
  out(M, Bsr_Unit, "   defined in Kovalev. The international symbols may be truncated (for format reasons) in");
  out(M, Bsr_Unit, "   the table below. The complete international symbols can be found in the previous list.");
  std::string dash;
  // One 14-character stretch per operator plus one for the row headings; the three header lines
  // below use the same column width.
  for (int n = 0; n <= n_ops; ++n) dash += "--------------";
  out(M, Bsr_Unit, dash);
  out(M, Bsr_Unit, "  Ireps               Symmetry operators ->");
  std::string l1 = "    v     ", l2 = "    v     ", l3 = "    v     ";
  for (int n = 0; n < n_ops; ++n) {
    l1 += fixfmt::pad(intl[n], 14).substr(0, 14);
    l2 += fixfmt::pad(seitz[n], 14).substr(0, 14);
    l3 += "   Symm(" + fixfmt::I(n + 1, 2) + ")   ";
  }
  out(M, Bsr_Unit, l1);
  out(M, Bsr_Unit, l2);
  out(M, Bsr_Unit, l3);
  out(M, Bsr_Unit, dash);
  for (int j = 0; j < lg.N_Irreps; ++j) {
    const int d = lg.Irrep_Dim[j];
    // Splits an operator's column of 14 among the d elements of a row: d = 2 gives m = 5 and w =
    // 6, so 2 * 6 plus the two closing blanks is 14, and d = 3 gives 3 * 4 + 2 = 14. N is the
    // width of an integer or symbol inside its field. The dimension must be at least 1, since it
    // divides.
    const int m = 11 / d, w = m + 1, N = m / 2 + 1;
    std::vector<std::string> rows(d);
    for (int r = 0; r < d; ++r) {
      std::string line;
      for (int n = 0; n < n_ops; ++n) {
        for (int c = 0; c < d; ++c) {
          const double p = lg.Irrep_Phase[n][j][r][c], amp = lg.Irrep_Mod[n][j][r][c];
          const double re = amp * std::cos(two_pi * p), im = amp * std::sin(two_pi * p);
          std::string field;
          if (std::fabs(im) <= 0.001) {
            field = mg::zbelongn(re) ? fixfmt::I(std::lround(re), N) : fixfmt::F(re, 6, 3);
          } else {
            // Stays a question mark when the phase is not in consts, which happens for new phases
            // met after 50 are stored.
            std::string sy = "?";
            for (std::size_t l = 0; l < consts.size(); ++l)
              if (std::fabs(consts[l] - p) <= 0.001) {
                sy = symbols[l];
                break;
              }
            // The modulus is written before the symbol, as in 0.5:a, unless it is an integer.
            field = mg::zbelongn(amp) ? fixfmt::A(sy, N) : fixfmt::F(amp, 4, 1) + ":" + sy;
          }
          line += fixfmt::pad(field, static_cast<std::size_t>(w));
        }
        line += "  ";
      }
      rows[r] = fixfmt::trimmed(line);
    }
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, " IRrep(" + fixfmt::I(j + 1, 2) + "):" + rows[0]);
    for (int r = 1; r < d; ++r) out(M, Bsr_Unit, std::string(11, ' ') + rows[r]);
  }
  // Constants.
  out(M, Bsr_Unit, " ");
  out(M, Bsr_Unit, " ");
  out(M, Bsr_Unit, " " + std::string(62, '-'));
  out(M, Bsr_Unit, " List of constants and phase factors defined in the above table");
  out(M, Bsr_Unit, " " + std::string(62, '-'));
  out(M, Bsr_Unit, " ");
  out(M, Bsr_Unit, " The propagation vector is k=(" + fixfmt::F(M.Job.Kvec[0], 8, 5) + "," + fixfmt::F(M.Job.Kvec[1], 8, 5) + "," +
                    fixfmt::F(M.Job.Kvec[2], 8, 5) + ")");
  for (std::size_t l = 0; l < consts.size(); ++l) {
    const double p = consts[l];
    // Gives the text of x as a simple fraction, or an empty one when the conversion answers with
    // asterisks; the searches below take empty as no match and go on.
    auto fraction = [](double x) {
      std::string t;
      KSX_String_Utilities::get_fraction_2dig(x, t);
      t = fixfmt::trimmed(t);
      return t.find("***") != std::string::npos ? std::string() : t;
    };
    std::string e = fraction(p);
    const char* k_names[3] = {"kx", "ky", "kz"};
    // When the phase is no plain fraction, tries it as a multiple of one k component, and after
    // that as such a multiple plus a listed fraction. For kx = 0.2137, a phase of 0.4274 is 2 kx,
    // and 0.7137 is kx + 1/2. Components up to 0.001 in size are skipped, which also avoids
    // dividing by zero. The first match wins.
    for (int i = 0; i < 3 && e.empty(); ++i)
      if (std::fabs(M.Job.Kvec[i]) > 0.001) {
        const std::string f = fraction(p / M.Job.Kvec[i]);
        if (!f.empty()) e = f + "." + k_names[i];
      }
    for (int i = 0; i < 3 && e.empty(); ++i)
      for (std::size_t m = 0; m < Frac_Values.size() && e.empty() && std::fabs(M.Job.Kvec[i]) > 0.001; ++m) {
        const std::string f = fraction((p - Frac_Values[m]) / M.Job.Kvec[i]);
        if (!f.empty()) e = f + "." + k_names[i] + "+" + Frac_Texts[m];
      }
    if (!e.empty() && e[0] == '+') e = left(e.substr(1));
    out(M, Bsr_Unit, "  Phase factor: " + symbols[l] + " = exp{2.pi.i." + fixfmt::F(p, 8, 5) + "} = (" +
                      fixfmt::F(std::cos(two_pi * p), 8, 5) + "," + fixfmt::F(std::sin(two_pi * p), 8, 5) +
                      (e.empty() ? std::string(")  ") : ")     Exponent(fraction 2pi) = " + e));
  }
  // Determinants and characters from the corrected matrices.
  for (int n = 0; n < n_ops; ++n) {
    M.Gk_Operators.Det_Gk[n] = KSX_Math_3D::determ_a_i(lg.Rot_Gk[n]);
    for (int j = 0; j < lg.N_Irreps; ++j) {
      // The character is the trace of the matrix. It is taken after the phase correction, so that
      // it belongs to the same reduced translation as the permutation phases of the sites.
      double cr = 0, ci = 0;
      for (int r = 0; r < lg.Irrep_Dim[j]; ++r) {
        cr += lg.Irrep_Mod[n][j][r][r] * std::cos(two_pi * lg.Irrep_Phase[n][j][r][r]);
        ci += lg.Irrep_Mod[n][j][r][r] * std::sin(two_pi * lg.Irrep_Phase[n][j][r][r]);
      }
      lg.Char_Re[j][n] = cr;
      lg.Char_Im[j][n] = ci;
    }
  }
}

// Applies each operator to each atom of site s (1-based) and looks for the atom reached up to a
// lattice translation. The results go into one block that the next site overwrites, so a site must
// be decomposed before the following one is calculated.
void Calc_Site_Representations(Modalix_Job& M, int s) {
  const int si = s - 1;
  const int n = M.Sites.Site_N_Atoms[si];
  const auto& lg = M.Little_Group_Irreps;
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "     CALCULATIONS FOR SITE :" + fixfmt::I(s, 2));
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, std::string(80, '='));
  out(M, Bsr_Unit, "       Sym.Op.     Atoms Numbers, phases and returning Vectors");
  out(M, Bsr_Unit, "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
  out(M, Bsr_Unit, std::string(80, '='));
  for (int g = 0; g < lg.N_Ops_Gk; ++g) {
    std::string element;
    element = op_element_text(lg.Rot_Gk[g]);
    sym::init_err_symm();
    // Axial vectors take the extra factor det: under inversion the matrix -1 times det -1 is the
    // identity, with character 3, whereas polar vectors give -3.
    const int d = M.Job.Vector_Type == 0 ? M.Gk_Operators.Det_Gk[g] : 1;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) M.Site_Representations.Vec_Rep[g][a][b] = d * lg.Rot_Gk[g][a][b];
    M.Site_Representations.Chi_V[g] = M.Site_Representations.Vec_Rep[g][0][0] + M.Site_Representations.Vec_Rep[g][1][1] + M.Site_Representations.Vec_Rep[g][2][2];
    M.Site_Representations.Chi_P_Re[g] = M.Site_Representations.Chi_P_Im[g] = 0;
    std::string mat;
    sym::decodmatmag(M.Site_Representations.Vec_Rep[g], mat);
    sym::init_err_symm();
    std::array<std::string, Max_Site_Atoms> sign{};
    for (int j = 0; j < n; ++j) {
      const auto& x = M.Sites.Site_Atom_Pos[si][j];
      Vec3 y{};
      for (int a = 0; a < 3; ++a)
        y[a] = lg.Rot_Gk[g][a][0] * x[0] + lg.Rot_Gk[g][a][1] * x[1] + lg.Rot_Gk[g][a][2] * x[2] + lg.Tr_Gk[g][a];
      int found = -1;
      Vec3 R{};
      for (int i = 0; i < n && found < 0; ++i) {
        const auto& xi = M.Sites.Site_Atom_Pos[si][i];
        // R points from the transformed position to the candidate atom; this direction fixes the
        // sign of k.R in the phases below.
        R = {xi[0] - y[0], xi[1] - y[1], xi[2] - y[2]};
        if (sym::lattice_trans(R, M.Job.Lat_Type, sym::lattice_translations(M.Job.Spg))) found = i;
      }
      if (found >= 0) {
        R = exact_returning_vector(M, R);
      } else {
        const std::string w = " => Warning! no returning vector found for atom at: " + fixfmt::F(y[0], 8, 4) +
                               fixfmt::F(y[1], 8, 4) + fixfmt::F(y[2], 8, 4);
        console(M, w);
        out(M, Bsr_Unit, w);
        out(M, Bsr_Unit, " subsequent calculations are wrong!!!");
        out(M, Bsr_Unit, " => Check the list of atoms in your input file!");
        // After a failed search R still holds the difference to the last atom, so the index is set
        // to that same atom. It keeps the stored atom number within the list while the run
        // continues past the warning.
        found = n - 1;
      }
      M.Site_Representations.Perm_Atom[g][j] = found + 1;
      M.Site_Representations.Ret_Vec[g][j] = R;
      const double kr = M.Job.Kvec[0] * R[0] + M.Job.Kvec[1] * R[1] + M.Job.Kvec[2] * R[2];
      M.Site_Representations.Atom_Phase[g][j] = kr;
      if (!M.Job.K_Equiv_Minus_K) {
        // An atom moved onto another one lies off the diagonal of the permutation matrix and adds
        // nothing to the trace. One that returns to itself adds exp(-2 pi i k.R): k.R = 0.25
        // contributes -i.
        if (found == j) {
          M.Site_Representations.Chi_P_Re[g] += static_cast<float>(std::cos(-two_pi * kr));
          M.Site_Representations.Chi_P_Im[g] += static_cast<float>(std::sin(-two_pi * kr));
        }
      } else {
        // With k equivalent to -k the factor is real, +1 or -1, so rounding the cosine is enough:
        // k.R = 0.5 gives -1. The imaginary character keeps the zero set above.
        const long e = std::lround(std::cos(two_pi * kr));
        // sign is fresh for each operator, so that e = 0 shows a blank rather than the sign of
        // the same atom under the previous operator, which would be a wrong sign.
        sign[j] = e > 0 ? "+" : e < 0 ? "-" : sign[j];
        if (found == j) M.Site_Representations.Chi_P_Re[g] += static_cast<double>(e);
      }
    }
    // Operator block: atoms in groups of four.
    out(M, Bsr_Unit, " " + fixfmt::pad(lg.Op_Label_Gk[g], 10) + ": " + fixfmt::pad(M.Gk_Operators.Op_Text_Gk[g], 30) + " : " +
                      fixfmt::pad(element, 30));
    for (int first = 0; first < n; first += 4) {
      const int last = std::min(n, first + 4);
      std::string atoms = first == 0 ? "       Atoms:" : std::string(11, ' ');
      std::string phase = M.Job.K_Equiv_Minus_K ? "       Phase:          " : "       Phase:";
      std::string vec = "      Vector:";
      for (int j = first; j < last; ++j) {
        // The widths keep continuation lines aligned: the heading of 13 characters plus 11, or the
        // 11 blanks plus 13, both end the first number at column 24. Further atoms take 16
        // characters each, as do their phases and vectors.
        atoms += fixfmt::I(M.Site_Representations.Perm_Atom[g][j], j == first ? (first == 0 ? 11 : 13) : 16);
        if (M.Job.K_Equiv_Minus_K)
          phase += (j == first ? "" : std::string(15, ' ')) + fixfmt::pad(sign[j], 1);
        else
          phase += fixfmt::F(M.Site_Representations.Atom_Phase[g][j], 13, 4) + "   ";
        vec += "    " + fixfmt::F(M.Site_Representations.Ret_Vec[g][j][0], 4, 1) + fixfmt::F(M.Site_Representations.Ret_Vec[g][j][1], 4, 1) +
               fixfmt::F(M.Site_Representations.Ret_Vec[g][j][2], 4, 1);
      }
      out(M, Bsr_Unit, atoms);
      out(M, Bsr_Unit, phase);
      out(M, Bsr_Unit, vec);
    }
    out(M, Bsr_Unit, "      Vector Representation: " + mat);
    if (M.Job.K_Equiv_Minus_K)
      out(M, Bsr_Unit, "      Ch(V): " + fixfmt::F(M.Site_Representations.Chi_V[g], 4, 1) + "  Chr(P): " + fixfmt::F(M.Site_Representations.Chi_P_Re[g], 4, 1) +
                        "  Chr(T): " + fixfmt::F(M.Site_Representations.Chi_V[g] * M.Site_Representations.Chi_P_Re[g], 4, 1));
    else
      out(M, Bsr_Unit, "      Ch(V): " + fixfmt::F(M.Site_Representations.Chi_V[g], 6, 3) + " Chr(P): " + fixfmt::F(M.Site_Representations.Chi_P_Re[g], 6, 3) +
                        " Chi(P): " + fixfmt::F(M.Site_Representations.Chi_P_Im[g], 6, 3) + " Chr(T): " +
                        fixfmt::F(M.Site_Representations.Chi_V[g] * M.Site_Representations.Chi_P_Re[g], 6, 3) + " Chi(T): " +
                        fixfmt::F(M.Site_Representations.Chi_V[g] * M.Site_Representations.Chi_P_Im[g], 6, 3));
    out(M, Bsr_Unit, std::string(80, '-'));
  }
}

// Finds how often each irrep occurs by averaging, over G_k, the site's character times the
// conjugate irrep character. For G_k of identity and inversion, k = 0 and one atom on the centre,
// polar vectors have characters 3 and -3: the odd irrep gets (3 + 3) / 2 = 3, the even one 0. G_k
// must hold at least one operator, as its order divides the sums.
void Decompose_Representations(Modalix_Job& M) {
  const auto& lg = M.Little_Group_Irreps;
  const int n = lg.N_Ops_Gk;
  for (int v = 0; v < lg.N_Irreps; ++v) {
    std::complex<double> N = 0, NP = 0;
    for (int g = 0; g < n; ++g) {
      const std::complex<double> cp(M.Site_Representations.Chi_P_Re[g], M.Site_Representations.Chi_P_Im[g]);
      N += M.Site_Representations.Chi_V[g] * cp * std::conj(chi(M, v, g));
      // The same sum without the vector character counts the irreps in the permutation of the
      // atoms alone, which the exchange multiplets below start from.
      NP += cp * std::conj(chi(M, v, g));
    }
    M.Decomposition.N_Nu[v] = rounded_multiplicity(M, N / double(n), "N_nu!");
    M.Decomposition.N_Nu_Perm[v] = rounded_multiplicity(M, NP / double(n), "N_nu(Perm)!");
  }
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => Decomposition of the Magnetic/Mechanic representation:");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " -> Characters of GAMMA and IRreps:");
  out(M, Bsr_Unit, "");
  std::string heads;
  for (int g = 0; g < n; ++g) heads += "    G(" + fixfmt::I(g + 1, 2) + ")";
  out(M, Bsr_Unit, "  GAMMA   " + heads);
  std::string line(10, ' ');
  for (int g = 0; g < n; ++g)
    line += " " + fixfmt::F(M.Site_Representations.Chi_V[g] * M.Site_Representations.Chi_P_Re[g], 4, 1) + fixfmt::F(M.Site_Representations.Chi_V[g] * M.Site_Representations.Chi_P_Im[g], 4, 1);
  out(M, Bsr_Unit, line);
  for (int v = 0; v < lg.N_Irreps; ++v) {
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, "Irep_k(" + fixfmt::I(v + 1, 2) + ")" + heads);
    line = std::string(10, ' ');
    for (int g = 0; g < n; ++g) line += " " + fixfmt::F(lg.Char_Re[v][g], 4, 1) + fixfmt::F(lg.Char_Im[v][g], 4, 1);
    out(M, Bsr_Unit, line);
  }
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, (M.Job.Vector_Type == 0 ? " -> GAMMA(Magnetic):" : " -> GAMMA(Mechanic):") + decomposition_text(M, M.Decomposition.N_Nu));
  out(M, Bsr_Unit, "  ");
  out(M, Bsr_Unit, std::string(80, '-'));
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " => Decomposition of the Permutational Representation:");
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, " -> GAMMA(Permutation):" + decomposition_text(M, M.Decomposition.N_Nu_Perm));
  if (M.Job.Vector_Type == 0) {
    out(M, Bsr_Unit, "");
    out(M, Bsr_Unit, " => Exchange multiplets: ");
    bool any = false;
    for (int mu = 0; mu < lg.N_Irreps; ++mu) {
      // Just irreps present in the permutation representation lead to a multiplet.
      if (M.Decomposition.N_Nu_Perm[mu] == 0) continue;
      std::array<int, Max_Irreps> exch{};
      for (int v = 0; v < lg.N_Irreps; ++v) {
        std::complex<double> sum = 0;
        // Decomposes the product of irrep mu with the axial-vector representation. Chi_V holds
        // axial characters here because this branch runs for Vector_Type 0; for identity and
        // inversion they are 3 and 3, so an even mu gives the even irrep (3 + 3) / 2 = 3 times.
        for (int g = 0; g < n; ++g) sum += M.Site_Representations.Chi_V[g] * chi(M, mu, g) * std::conj(chi(M, v, g));
        exch[v] = rounded_multiplicity(M, sum / double(n), "N_nu! (In exchange Multiplets)");
      }
      const std::string t = decomposition_text(M, exch);
      if (t.empty()) continue;
      any = true;
      out(M, Bsr_Unit, "");
      out(M, Bsr_Unit, "    Representation Irep_k(" + fixfmt::I(mu + 1, 2) + ") x Axial:" + t);
    }
    if (!any) out(M, Bsr_Unit, "    No mixing of representations allowed for isotropic exchange   ");
  }
  out(M, Bsr_Unit, "  ");
  out(M, Bsr_Unit, std::string(80, '-'));
}

}  // namespace Modalix
