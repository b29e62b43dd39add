// General expressions of the Fourier coefficients Sk(j) as texts: letters for the coefficients
// of the basis functions, named real constants for non-integral components, common constants
// factored out and conjugate real and imaginary parts joined into a phase factor.
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "modalix/modalix_data.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace Modalix {
namespace {
namespace mg = KSX_Math_General;

// A component text holds at most 40 characters; whatever a further term adds beyond that is
// dropped without a message.
std::string cut40(std::string s) {
  if (s.size() > 40) s.resize(40);
  return s;
}

// Callers first overwrite unwanted characters with blanks, which keeps the positions already found
// valid, and close the gaps here in one go.
std::string no_blanks(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

// Appends the terms of one basis function (letter L, values v) to the three components.
void append_terms(Modalix_Job& M, std::array<std::string, 3>& comp, const std::array<double, 3>& v, char L, int& h) {
  auto add = [&](int k, const std::string& t) {
    comp[k] = cut40(fixfmt::trimmed(comp[k]) + t);
    // h sums text lengths, but finish and pass only ask whether it is zero, that is, whether any
    // term was written.
    h += static_cast<int>(fixfmt::trimmed(comp[k]).size());
  };
  if (mg::zbelongv(v)) {
    for (int k = 0; k < 3; ++k) {
      const long m = std::lround(v[k]);
      if (m == 0) continue;
      std::string t = m < 0 ? "-" : "+";
      // A factor of 1 is left out: -1 gives "-" and the letter, -2 gives "-2" and the letter.
      if (std::labs(m) != 1) t += fixfmt::I(std::labs(m), 1);
      add(k, t + L);
    }
    return;
  }
  for (int k = 0; k < 3; ++k) {
    // Components up to 0.001 in size count as zero and write no term.
    if (std::fabs(v[k]) <= 0.001) continue;
    std::string t = v[k] < 0 ? "-" : "+";
    if (mg::zbelongn(v[k])) {
      const long m = std::labs(std::lround(v[k]));
      if (m != 1) t += fixfmt::I(m, 1);
    } else {
      // Absolute values are compared, since the sign is already in t. The first constant within
      // 0.001 wins, and the "." after its name is the mark by which Join_Component_Expressions and
      // simplify find names later.
      for (std::size_t i = 0; i < M.Basis.Real_Constants.size(); ++i)
        if (std::fabs(std::fabs(v[k]) - M.Basis.Real_Constants[i]) < 0.001) {
          t += Constant_Names[i] + ".";
          break;
        }
    }
    add(k, t + L);
  }
}

void finish(std::array<std::string, 3>& comp, int h) {
  for (auto& c : comp) {
    if (!c.empty() && c[0] == '+') c[0] = ' ';
    // With h at 0 the components stay empty, as pass then returns a blank text instead of
    // "(0,0,0)".
    if (h >= 1 && fixfmt::trimmed(c).empty()) c = "0";
  }
}

// One pass (real or imaginary parts) over the functions at atom j; returns the joined text or
// blank when no term was written.
std::string pass(Modalix_Job& M, int j, const std::vector<std::vector<std::complex<float>>>& basis, bool imaginary) {
  std::array<std::string, 3> comp{};
  int h = 0;
  // Functions beyond the last coefficient letter are left out of the expression.
  for (std::size_t n = 0; n < basis.size() && n < Coef_Letters.size(); ++n) {
    std::array<double, 3> v{};
    for (int a = 0; a < 3; ++a) {
      // Each function is a flat list with three components per atom, so atom j (from 0) starts at
      // 3 * j.
      const auto z = basis[n][3 * j + a];
      v[a] = imaginary ? z.imag() : z.real();
    }
    append_terms(M, comp, v, Coef_Letters[n], h);
  }
  finish(comp, h);
  if (h == 0) return {};
  return fixfmt::trimmed(Join_Component_Expressions(comp[0], comp[1], comp[2]));
}

double constant_value(Modalix_Job& M, const std::string& name) {
  for (std::size_t i = 0; i < M.Basis.Real_Constants.size(); ++i)
    if (Constant_Names[i] == name) return M.Basis.Real_Constants[i];
  return 0.0;
}

// Sk(j):F1.(A)+iF2.(B) with B = A or B = -A becomes (F1+i.F2).(A) or (F1-i.F2).(A); then the
// blank after the colon, the "." after the "i", and the phase form of a complex constant.
std::string simplify(Modalix_Job& M, std::string L) {
  const std::size_t i1 = L.find('.'), i2 = L.rfind('.'), ii = L.find('i');
  const std::size_t n = L.size();
  // Two separate dots are needed, with the "i" behind the first. A text with only an imaginary
  // part has its "i" before the first dot and is not joined.
  if (i1 != std::string::npos && i2 != i1 && ii != std::string::npos && ii >= i1 + 4 && n >= i2 + 3) {
    const std::string A = L.substr(i1 + 2, ii - 2 - (i1 + 2));
    const std::string B = L.substr(i2 + 2, n - 1 - (i2 + 2));
    std::string Bn;
    {
      // The negated components of B.
      bool start = true;
      for (char c : B) {
        if (start) {
          if (c != '-') Bn += (c == '0' ? "0" : std::string("-") + c);
        } else {
          Bn += c;
        }
        start = c == ',';
      }
    }
    const bool same = A == B, opposite = !same && A == Bn;
    if (same || opposite) {
      std::string t = L;
      for (std::size_t q = i1 + 1; q <= ii - 2; ++q) t[q] = ' ';
      // The last ")" of B is kept on purpose: it closes the "(" inserted after the colon, so
      // Sk(1):F1.(u,0,0)+iF2.(u,0,0) becomes Sk(1): (F1+i.F2).(u,0,0).
      for (std::size_t q = i2 + 1; q <= n - 2; ++q) t[q] = ' ';
      t[i1] = ' ';
      t[i2] = ' ';
      if (opposite) t[ii - 1] = '-';
      t = no_blanks(t);
      if (const auto c = t.find(':'); c != std::string::npos) t.insert(c + 1, " (");
      if (const auto c = t.find('i'); c != std::string::npos) t.insert(c + 1, ".");
      L = t + ".(" + A + ")";
    }
  }
  if (const auto c = L.find(':'); c != std::string::npos && c + 1 < L.size() && L[c + 1] != ' ') L.insert(c + 1, " ");
  if (const auto c = L.find('i'); c != std::string::npos && (c + 1 >= L.size() || L[c + 1] != '.')) L.insert(c + 1, ".");
  // Only the joined form contains ").(". The fixed offsets back from it rely on names of exactly
  // two characters: F1 at t - 7, the sign at t - 5, "i." at t - 4 and F2 at t - 2.
  if (const auto t = L.find(").("); t != std::string::npos && t >= 7) {
    const std::string F2 = L.substr(t - 2, 2), F1 = L.substr(t - 7, 2);
    const std::string E = L.substr(t + 2, 40);
    const double x = constant_value(M, F1);
    double y = constant_value(M, F2);
    if (L[t - 5] == '-') y = -y;
    // The angle is turned into a fraction of a full turn, from -0.5 to 0.5: equal positive
    // constants give 0.125, and a minus sign before the "i" gives -0.125.
    const double phi = std::atan2(y, x) * 0.15915494;
    L += " = " + E + (phi >= 0 ? " . exp{ 2.pi.i." : " . exp{-2.pi.i.") + fixfmt::F(std::fabs(phi), 10, 7) + "}";
  }
  return L;
}

}  // namespace

// Takes a constant out of the brackets only if every term of every component other than "0"
// carries it; otherwise the plain "(x,y,z)" is returned. The candidate is the two-character name
// before the first dot.
std::string Join_Component_Expressions(const std::string& X, const std::string& Y, const std::string& Z) {
  std::array<std::string, 3> c{fixfmt::trimmed(X), fixfmt::trimmed(Y), fixfmt::trimmed(Z)};
  std::string T = "(" + c[0] + "," + c[1] + "," + c[2] + ")";
  const auto dot = T.find('.');
  if (dot == std::string::npos || dot < 2) return T;
  const std::string F = T.substr(dot - 2, 2);
  for (const auto& K : c) {
    std::vector<std::size_t> s;
    for (std::size_t q = 0; q < K.size(); ++q)
      if (K[q] == '+' || K[q] == '-') s.push_back(q);
    if (s.empty()) {
      if (K.find(F) == std::string::npos && K != "0") return T;
      continue;
    }
    std::vector<std::size_t> b;
    if (s[0] > 0) b.push_back(0);
    b.insert(b.end(), s.begin(), s.end());
    // Signs bound the terms, and each piece tested runs up to and including the next bound:
    // F1.u-F1.v has bounds 0, 4 and 8 and pieces "F1.u-" and "-F1.v".
    b.push_back(K.size() - 1);
    for (std::size_t q = 0; q + 1 < b.size(); ++q)
      if (K.substr(b[q], b[q + 1] - b[q] + 1).find(F) == std::string::npos) return T;
  }
  for (auto& K : c) {
    for (std::size_t p = K.find(F); p != std::string::npos; p = K.find(F, p + 1)) {
      // The name goes together with its dot, so F1.u-F1.v shrinks to u-v.
      K[p] = K[p + 1] = ' ';
      if (p + 2 < K.size()) K[p + 2] = ' ';
    }
    K = no_blanks(K);
  }
  return F + ".(" + c[0] + "," + c[1] + "," + c[2] + ")";
}

std::string Sk_Expression(Modalix_Job& M, int j, const std::vector<std::vector<std::complex<float>>>& basis) {
  const std::string head = "       Sk(" + fixfmt::I(j + 1, 2) + "): ";
  const std::string re = pass(M, j, basis, false);
  std::string sk = re.empty() ? head : head + re;
  const std::string im_j = pass(M, j, basis, true);
  std::string im;
  // The head alone is shorter than 16 characters, so the "+" is written only after a real part.
  if (!im_j.empty()) im = (fixfmt::trimmed(sk).size() >= 16 ? "  + i  " : "    i  ") + im_j;
  // simplify counts characters from the dots and the "i", so the blanks must be gone before it is
  // called.
  const std::string L = no_blanks(sk) + no_blanks(im);
  return "       " + fixfmt::trimmed(simplify(M, L));
}

}  // namespace Modalix
