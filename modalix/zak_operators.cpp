// Operator-list, phase and text utilities of the little-group code.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "modalix/zak_irreps.h"
#include "text/fixed_format.h"

namespace Modalix {

// Builds and combines 4x4 integer operators, whose upper 3x3 block is the rotation and whose last
// column is a translation in 24ths, and measures phases in 24ths of a turn. Generate_Group_Closure
// puts the identity in slot 1 and calls Extend_Group_List for each generator, which multiplies
// with Mult_Operators and finds a repeat with Equal_Matrix_Block. Products keep their translations
// unreduced until Copy_Operators_Mod24 folds them. The text functions report positions counted
// from 1 or join two printed terms.
Op24 Identity_Op24() {
  Op24 a{};
  for (int i = 0; i < 4; ++i) a[i][i] = 1;
  return a;
}

Op_List New_Op_List() { return Op_List(Op_List_Size, Op24{}); }

// The product A*B applies B first. It is summed in a local, so C may be the same list as A or B
// and ic may equal ia or ib.
void Mult_Operators(const Op_List& A, int ia, const Op_List& B, int ib, Op_List& C, int ic) {
  Op24 c{};
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      for (int z = 0; z < 4; ++z) c[x][y] += A[ia][x][z] * B[ib][z][y];
  C[ic] = c;
}

// With n = 3 the translations are ignored and two operators with the same rotation count as equal;
// n = 4 compares them too.
bool Equal_Matrix_Block(int n, const Op_List& A, int ia, const Op_List& B, int ib) {
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (A[ia][x][y] != B[ib][x][y]) return false;
  return true;
}

void Complex_To_Modulus_Phase(std::complex<double> z, double& mod, double& phase) {
  mod = std::abs(z);
  if (mod == 0) {
    phase = 0;
    return;
  }
  // Rounding can push the ratio just past 1, where acos would give NaN.
  const double c = std::clamp(z.real() / mod, -1.0, 1.0);
  // acos gives 0 to 12 here, the upper half turn; the sine test below picks the lower half. For z
  // = -i, a is 6, the sine gives +1 against -1, and the phase becomes 18.
  const double a = std::fmod(std::acos(c) / (std::numbers::pi / 12) + 24, 24.0);
  // The sign of the angle from the imaginary part, with a tolerance relative to the modulus: a
  // fixed tolerance of 0.1 would store a value of modulus below 0.05 as its conjugate (-0.01i
  // as +0.01i), a wrong matrix element.
  phase = std::fabs(mod * std::sin(a * std::numbers::pi / 12) - z.imag()) > 0.1 * mod ? 24 - a : a;
  if (phase >= 24) phase -= 24;
}

// Appends the powers of one generator, each times the m - 1 operators already in slots 1 to m - 1.
// At the top of each round i equals q and slot q holds the newest power. When its rotation is
// already listed, q stays on that slot, so the next generator overwrites the duplicate. A
// generator that is already in the group therefore adds nothing.
void Extend_Group_List(const Op_List& A, int ia, Op_List& G, int& q, int m) {
  const Op24 g = A[ia];
  G[q] = g;
  int i = q;
  Op_List gl{g};
  for (;;) {
    for (int l = 1; l < i; ++l)
      if (Equal_Matrix_Block(3, G, i, G, l)) return;
    if (i + m - 1 >= static_cast<int>(G.size())) return;  // more than a group of 48 holds
    // Slot i already holds the power times the identity, so the products start at j = 2 and fill
    // slots i + 1 to i + m - 2.
    for (int j = 2; j <= m - 1; ++j) Mult_Operators(G, i, G, j, G, i + j - 1);
    q = i + m - 1;
    Mult_Operators(gl, 0, G, i, G, q);
    i = q;
  }
}

void Find_Char_Positions(std::string_view text, char ch, int& count, std::vector<int>& pos) {
  std::fill(pos.begin(), pos.end(), 0);
  count = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == ch) {
      // Matches beyond the size of pos are counted but not stored, so count can exceed pos.size().
      if (static_cast<std::size_t>(count) < pos.size()) pos[count] = static_cast<int>(i + 1);
      ++count;
    }
}

// The translation difference times k, folded into 0 to below 24: a difference of -6 along an axis
// with k = 0.5 gives -3, then 21.
double Get_Phase_24(const Vec3& k, const Op_List& A, int i, const Op_List& B, int j) {
  double x = 0;
  for (int m = 0; m < 3; ++m) x += static_cast<double>(A[i][m][3] - B[j][m][3]) * k[m];
  double r = std::fmod(x, 24.0);
  if (r < 0) r += 24;
  // A sum that rounding leaves just under a full turn is the same phase as 0.
  if (24 - r < 1e-4) r = 0;
  return r;
}

// ---- Text operations ----

namespace {
std::string no_blanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}
}  // namespace

// Joins a real and an imaginary term that share one bracket: "1.(a,b)" and "+i1.(a,b)" become "
// (1+i.1).(a,b)". If the second bracket is "-a,-b", the result is " (1-i.1).(a,b)". Terms that do
// not fit this pattern come back simply concatenated.
std::string Merge_Coefficient_Terms(const std::string& t1, const std::string& t2) {
  std::string out = fixfmt::trimmed(t1) + fixfmt::trimmed(t2);
  const auto f1 = out.find('.'), f2 = out.rfind('.'), fi = out.find('i');
  if (f1 == std::string::npos || f1 == f2 || fi == std::string::npos) return out;
  // From here positions count from 1, as sub and blank expect.
  const int i1 = static_cast<int>(f1) + 1, i2 = static_cast<int>(f2) + 1, ii = static_cast<int>(fi) + 1;
  const int L = static_cast<int>(fixfmt::trimmed(out).size());
  auto sub = [&](int a, int b) { return a <= b ? out.substr(a - 1, b - a + 1) : std::string(); };
  // The offsets skip the dot and opening bracket in front, and the closing bracket and sign before
  // the i.
  const std::string A = sub(i1 + 2, ii - 3), B = sub(i2 + 2, L - 1);
  // B with its sign changed: at the first character and after the first and the last comma.
  std::string nb = B;
  std::vector<std::size_t> at;
  if (!nb.empty()) at.push_back(0);
  if (const auto c = nb.find(','); c != std::string::npos) at.push_back(c + 1);
  if (const auto c = nb.rfind(','); c != std::string::npos && (at.empty() || c + 1 != at.back())) at.push_back(c + 1);
  std::sort(at.begin(), at.end());
  // Working from the back keeps the earlier positions valid while a minus is inserted. A component
  // starting with 0 gets no sign.
  for (auto it = at.rbegin(); it != at.rend(); ++it) {
    if (*it >= nb.size()) continue;
    if (nb[*it] == '-') nb[*it] = ' ';
    else if (nb[*it] != '0') nb.insert(*it, "-");
  }
  nb = no_blanks(nb);
  // Blank-padded compares: trailing blanks do not count, blanks inside do.
  const bool same = fixfmt::trimmed(A) == fixfmt::trimmed(B), opposite = fixfmt::trimmed(A) == nb;
  if (!same && !opposite) return out;
  auto blank = [&](int a, int b) {
    for (int x = a; x <= b; ++x)
      if (x >= 1 && x <= static_cast<int>(out.size())) out[x - 1] = ' ';
  };
  blank(i1 + 1, ii - 2);
  // The last closing bracket survives and later closes the joined coefficient.
  blank(i2 + 1, L - 1);
  blank(i1, i1);
  blank(i2, i2);
  if (opposite && !same && ii >= 2) out[ii - 2] = '-';
  out = no_blanks(out);
  if (const auto c = out.find(':'); c != std::string::npos) out.insert(c + 1, " (");
  else out.insert(0, " (");
  if (const auto c = out.find('i'); c != std::string::npos) out.insert(c + 1, ".");
  out += ".(" + fixfmt::trimmed(A) + ")";
  return out;
}

// Matches may overlap: "aa" in "aaa" is found at 1 and 2. A null pos asks for the count alone.
void Find_Word_Positions(std::string_view text, std::string_view word, int& count, std::vector<int>* pos) {
  if (pos) std::fill(pos->begin(), pos->end(), 0);
  count = 0;
  const std::string t = fixfmt::trimmed(text), w = fixfmt::trimmed(word);
  if (w.size() > t.size()) return;
  for (std::size_t i = 0; i + w.size() <= t.size(); ++i)
    if (t.compare(i, w.size(), w) == 0) {
      if (pos && static_cast<std::size_t>(count) < pos->size()) (*pos)[count] = static_cast<int>(i + 1);
      ++count;
    }
}

void Find_Sign_Positions(std::string_view text, int& count, std::vector<int>& pos) {
  std::fill(pos.begin(), pos.end(), 0);
  count = 0;
  const std::string t = fixfmt::trimmed(text);
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '+' || t[i] == '-') {
      if (static_cast<std::size_t>(count) < pos.size()) pos[count] = static_cast<int>(i + 1);
      ++count;
    }
}

// Needs at least n generators, ordered so that powers of each new one times the earlier operators
// give the whole group. A fourfold rotation fills slots 2 to 4, its fourth power repeats the
// identity at slot 5, and the order is 4.
void Generate_Group_Closure(std::vector<int>& start, int n, int& order, Op_List& W, const std::vector<Op24>& gens) {
  W[1] = Identity_Op24();
  start.assign(std::max(n, 0) + 1, 0);
  Op_List g(gens.begin(), gens.end());
  int q = 2;
  for (int i = 1; i <= n; ++i) {
    start[i] = q;
    // start[i] is passed by value as the fixed size of the earlier list, while q moves on.
    Extend_Group_List(g, i - 1, W, q, start[i]);
  }
  order = q - 1;
}

void Copy_Operators_Mod24(const Op_List& A, Op_List& B, int n) {
  for (int i = 1; i <= n; ++i) {
    B[i] = A[i];
    // The added 24 makes the remainder non-negative for translations from -24 up: -6 becomes 18
    // and 30 becomes 6.
    for (int a = 0; a < 3; ++a) B[i][a][3] = (A[i][a][3] + 24) % 24;
  }
}

void Invert_Operator(const Op_List& A, int ia, Op_List& B, int ib) {
  const auto& R = A[ia];
  std::array<std::array<int, 3>, 3> K{};  // cofactors
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices give each cofactor its sign without a separate factor of -1.
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      K[i][j] = R[i1][j1] * R[i2][j2] - R[i1][j2] * R[i2][j1];
    }
  const int det = R[0][0] * K[0][0] + R[0][1] * K[0][1] + R[0][2] * K[0][2];
  Op24 b{};
  // A singular rotation has no inverse: b stays zero rather than dividing by zero, an integer
  // division that would end the program.
  if (det != 0)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) b[j][i] = K[i][j] / det;
  for (int i = 0; i < 3; ++i) {
    int t = 0;
    // The inverse translation is minus the inverse rotation times the old translation, and it is
    // not reduced modulo 24.
    for (int j = 0; j < 3; ++j) t -= b[i][j] * R[j][3];
    b[i][3] = t;
  }
  b[3][3] = 1;
  B[ib] = b;
}

}  // namespace Modalix
