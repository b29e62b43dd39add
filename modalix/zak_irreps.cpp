// The space group and its coset representatives, the chain of G_k, and Zak's procedure of
// extending and inducing irreps along that chain; the driver fills M.Little_Group_Irreps.
#include "modalix/zak_irreps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/fixed_format.h"

namespace Modalix {
namespace {
namespace sym = KSX_Crystallographic_Symmetry;
using cplx = std::complex<double>;
constexpr double unit_24 = std::numbers::pi / 12;  // radians per 1/24 turn

cplx polar24(double mod, double phase) { return std::polar(mod, unit_24 * phase); }
// Components below 1e-6 become exact zeros, because the row reduction skips a row by testing its
// factor for equality with zero and would otherwise keep eliminating with rounding noise.
cplx flush(cplx z) {
  return {std::fabs(z.real()) < 1e-6 ? 0.0 : z.real(), std::fabs(z.imag()) < 1e-6 ? 0.0 : z.imag()};
}
int nint(double x) { return static_cast<int>(std::lround(x)); }

// Op24 keeps translations as integer 24ths of a cell edge, so the fourth column is divided by 24
// before the symbol is built: 12 becomes 0.5.
std::string op_text(const Op24& a, std::size_t width = 40) {
  Mat3i r{};
  Vec3 t{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][j];
    t[i] = a[i][3] / 24.0;
  }
  std::string s;
  sym::get_symsymbi(r, t, s, width);
  return s;
}
Mat3i rot_of(const Op24& a) {
  Mat3i r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][j];
  return r;
}
}  // namespace

// The phase arrays take their sizes from the modulus arrays. Members are initialised in the order
// of their declaration, so Mod has to stay declared before Phase, and Char_Mod before Char_Phase.
Zak_Workspace::Zak_Workspace()
    : Mod(2 * 49 * (Irreps + 1) * 49, 0.0), Phase(Mod.size(), 0.0),
      Char_Mod(2 * 49 * (Irreps + 1), 0.0), Char_Phase(Char_Mod.size(), 0.0) {}

// ---- Space-group generators ----

void Get_Generators_From_Hall(Modalix_Job& M, int unit, const std::string& text, int& number, int& n_gen, std::vector<Op24>& gens,
                              int& err, bool text_is_gen, const std::string* it_symbol) {
  err = 0;
  sym::init_err_symm();
  if (text_is_gen) {
    const std::string t = fixfmt::trimmed(text);
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // The piece is stored before the test for the last semicolon, so the text after the final
    // separator is kept too; a text with no semicolon yields one piece. Each piece is cut to 30
    // characters before it is trimmed.
    for (;;) {
      const auto p = t.find(';', from);
      std::string piece = text.substr(from, p == std::string::npos ? std::string::npos : p - from);
      pieces.push_back(fixfmt::trimmed(piece.substr(0, 30)));
      if (p == std::string::npos) break;
      from = p + 1;
    }
    sym::Set_SpaceGroup(text, M.Job.Spg, &pieces, static_cast<int>(pieces.size()), "GEN");
  } else if (it_symbol) {
    sym::Set_SpaceGroup(*it_symbol, M.Job.Spg, nullptr, std::nullopt, "ITC");
  } else {
    sym::Set_SpaceGroup(text, M.Job.Spg, nullptr, std::nullopt, "HAL");
  }
  // The generators are not determined when the set-up failed.
  if (sym::Symm_Error || M.Job.Spg.Num_Ops < 1) err = 1;
  sym::write_spacegroup(M.Job.Spg, Bsr_Unit, true);
  number = M.Job.Spg.Number;
  // Ops[0] is skipped by the loop below, so at most Num_Ops - 1 generators can be read. The inner
  // max keeps the upper bound at 0 when the set-up failed with no operators, since std::clamp
  // needs a lower bound that does not exceed the upper one.
  const int ng = std::clamp(M.Job.Spg.Num_Gen, 0, std::max(M.Job.Spg.Num_Ops - 1, 0));
  gens.clear();
  for (int i = 1; i <= ng; ++i) {
    Op24 a{};
    const auto& op = M.Job.Spg.Ops[i];
    for (int x = 0; x < 3; ++x) {
      for (int y = 0; y < 3; ++y) a[x][y] = op.Rotation[x][y];
      a[x][3] = nint(24 * op.Translation[x]);
    }
    a[3][3] = 1;
    gens.push_back(a);
  }
  // The inversion is not among the first ng generators and is appended here. With Centred 2 it
  // sits at the origin and has no translation; with Centred 0 its translation comes from the
  // operator at index Num_Ops, e.g. 1/4 is stored as 6. n_gen is then ng + 1.
  if (M.Job.Spg.Centred == 2 || M.Job.Spg.Centred == 0) {
    Op24 a{};
    for (int x = 0; x < 3; ++x) a[x][x] = -1;
    a[3][3] = 1;
    if (M.Job.Spg.Centred == 0)
      for (int x = 0; x < 3; ++x) a[x][3] = nint(24 * M.Job.Spg.Ops[M.Job.Spg.Num_Ops].Translation[x]);
    gens.push_back(a);
  }
  n_gen = static_cast<int>(gens.size());
  out(M, unit, "");
  out(M, unit, " => Number of generators of space group: " + fixfmt::I(ng, 3));
  out(M, unit, "");
  for (int i = 1; i <= ng; ++i) out(M, unit, " GEN(" + fixfmt::I(i, 1) + "): " + fixfmt::pad(M.Job.Spg.Op_Texts[i], 40));
  if (n_gen > ng)
    out(M, unit, " GEN(" + fixfmt::I(ng + 1, 1) + "): " + fixfmt::pad(M.Job.Spg.Op_Texts[M.Job.Spg.Num_Ops], 40));
}

// ---- Coset representatives ----

void Get_Coset_Representatives(Modalix_Job& M, int unit, const std::string& text, int skip_list, std::vector<int>& block_start,
                               int& n_gen, int& n_cosets, Op_List& cosets, bool text_is_gen,
                               const std::string* it_symbol) {
  int number = 0, err = 0;
  std::vector<Op24> gens;
  Get_Generators_From_Hall(M, unit, text, number, n_gen, gens, err, text_is_gen, it_symbol);
  if (err == 1) {
    console(M, " => Generators of the Space group: " + fixfmt::trimmed(text) + " not determined!");
    console(M, " => Please provide the generators in a XX.in file");
    throw Run_Stop{1};
  }
  // The generators wait in a list of their own, so that a group of 48 overwrites none of them.
  Op_List g(gens.begin(), gens.end());
  // The list is 1-based with the identity in slot 1, and q is the next free slot.
  // Extend_Group_List moves q on for each generator, so block_start[w] is where the operators
  // added by generator w begin. If the first generator adds one operator, block 1 starts at 2 and
  // block 2 at 3.
  cosets.assign(Op_List_Size, Op24{});
  cosets[1] = Identity_Op24();
  block_start.assign(n_gen + 1, 0);
  int q = 2;
  for (int w = 1; w <= n_gen; ++w) {
    block_start[w] = q;
    Extend_Group_List(g, w - 1, cosets, q, q);
  }
  n_cosets = q - 1;
  // The outputs are complete by now; a skip_list of 1 suppresses just the printed table.
  if (skip_list == 1) return;
  out(M, unit, "");
  // The group text at its full length: 120 characters of a generator list, 20 of a symbol.
  out(M, unit, "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: " + fixfmt::pad(text, text_is_gen ? 120 : 20));
  out(M, unit, "");
  out(M, unit, "  Num          Symmetry-Element                  Eqv. Positions ");
  out(M, unit, " -------------------------------------------------------------- ");
  for (int n = 1; n <= n_cosets; ++n) {
    const std::string t = op_text(cosets[n], 30);
    // The symbol of the representative itself, so that every row describes one operator.
    std::string symbol;
    Vec3 tr{};
    for (int i = 0; i < 3; ++i) tr[i] = cosets[n][i][3] / 24.0;
    sym::symmetry_symbol_str(rot_of(cosets[n]), tr, symbol, 40);
    out(M, unit, " (" + fixfmt::I(n, 3) + ")   " + fixfmt::pad(symbol, 40) + fixfmt::trimmed(t));
  }
  out(M, unit, "");
}

// ---- Members of G_k and their chain ----

void Build_Gk_Chain(const std::string& lattice, const Vec3& k, int n_cosets, const Op_List& cosets, Gk_Chain& ch) {
  // Works in two stages: it first picks the cosets that leave k unchanged up to a reciprocal
  // lattice vector, then rebuilds them in Seitz_Gk generator by generator. Build_Irreps_Chain
  // depends on that second order, in which each prefix ending just before a new generator is a
  // subgroup.
  ch.Ops_Gk = New_Op_List();
  // The flags of a member are: 0 diagonal rotation part, 1 trace zero (three-fold axes, proper or
  // not), 2 two-fold rotation, 3 not yet reached by the chosen generators, 4 proper rotation. Flag
  // 3 is the one that changes later.
  ch.Op_Flags.assign(Op_List_Size, {false, false, false, false, false});
  ch.Ops_Gk[1] = cosets[1];
  ch.Op_Flags[1] = {true, false, false, false, true};
  ch.N = 1;
  ch.Inversion = 0;
  // The centring letter is the second character and is compared in upper case, so the caller must
  // pass the symbol that way. A shorter symbol gives a blank, and no centring condition is
  // applied.
  const char letter = lattice.size() >= 2 ? lattice[1] : ' ';
  for (int j = 2; j <= n_cosets; ++j) {
    // The row vector kR - k must be integral within 1e-4. For the inversion, k = (1/2, 0, 0) gives
    // -1 and passes, while k = (1/4, 0, 0) gives -0.5 and drops the operator.
    const auto& R = cosets[j];
    std::array<double, 3> d{};
    std::array<long, 3> n{};
    bool member = true;
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) d[a] += k[b] * R[b][a];
      d[a] -= k[a];
      n[a] = std::lround(d[a]);
      member = member && std::fabs(d[a] - n[a]) < 1e-4;
    }
    if (!member) continue;
    // In a centred conventional cell some integer triples are not reciprocal lattice vectors, so
    // the lattice's reflection condition is tested as well. For the inversion on a C lattice, k =
    // (1/2, 0, 0) gives n = (-1, 0, 0) with an odd sum, and the operator is rejected. Negative
    // remainders do no harm, as the tests compare with 0.
    bool ok = true;
    if (letter == 'A') ok = (n[1] + n[2]) % 2 == 0;
    else if (letter == 'B') ok = (n[0] + n[2]) % 2 == 0;
    else if (letter == 'C') ok = (n[0] + n[1]) % 2 == 0;
    else if (lattice == "HR") ok = (-n[0] + n[1] + n[2]) % 3 == 0;
    else if (letter == 'F') ok = (n[0] + n[1]) % 2 == 0 && (n[1] + n[2]) % 2 == 0;
    else if (letter == 'I') ok = (n[0] + n[1] + n[2]) % 2 == 0;
    if (!ok) continue;
    const int i = ++ch.N;
    ch.Ops_Gk[i] = R;
    // Trace and determinant do not depend on the choice of axes, so they identify the kind of
    // rotation in hexagonal cells as well: trace 0 is three-fold, trace -1 with determinant 1
    // two-fold, and trace -3 with determinant -1 the inversion.
    const int tr = R[0][0] + R[1][1] + R[2][2];
    const int det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                    R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                    R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
    const bool diagonal = R[0][1] == 0 && R[0][2] == 0 && R[1][0] == 0 && R[1][2] == 0 && R[2][0] == 0 && R[2][1] == 0;
    ch.Op_Flags[i] = {diagonal, tr == 0, tr == -1 && det == 1, true, det > 0};
    if (det <= 0 && tr == -3 && det == -1) ch.Inversion = i;
  }
  ch.Seitz_Gk = New_Op_List();
  ch.Seitz_Gk[1] = Identity_Op24();
  // Gen_Pos_Gk[s] is the position in Seitz_Gk of the s-th generator, which is also the first
  // element of the block it adds. Entry 0 points at the identity, so the order of the subgroup
  // before step s is Gen_Pos_Gk[s] - 1.
  ch.Gen_Pos_Gk.fill(0);
  ch.Gen_Pos_Gk[0] = 1;
  int q = 2, s = 0;
  auto of_class = [&](int i, int c) { return c == 3 || ch.Op_Flags[i][c]; };
  // Adds member i as the next generator and clears flag 3 of the members now generated. They are
  // matched by rotation alone, because a product may carry another lattice translation than the
  // listed representative.
  auto take = [&](int i) {
    const int q_old = q;
    if (s + 1 >= static_cast<int>(ch.Gen_Pos_Gk.size())) return;
    Extend_Group_List(ch.Ops_Gk, i, ch.Seitz_Gk, q, q_old);
    for (int i2 = 2; i2 <= ch.N; ++i2)
      for (int e = std::max(q_old - 1, 1); e <= q - 1; ++e)
        if (rot_of(ch.Ops_Gk[i2]) == rot_of(ch.Seitz_Gk[e])) ch.Op_Flags[i2][3] = false;
    ch.Gen_Pos_Gk[++s] = q_old;
  };
  // Proper rotations come first, by class: diagonal ones, three-folds, two-folds, then the rest.
  // This keeps the steps at index 2 or 3, as the irrep construction demands: for 432 the orders
  // run 1, 2, 4, 12, 24. Flag 3 is read afresh for each candidate, so elements already generated
  // are passed over.
  for (int c = 0; c < 4; ++c)
    for (int i = 2; i <= ch.N; ++i)
      if (of_class(i, c) && ch.Op_Flags[i][3] && ch.Op_Flags[i][4]) take(i);
  // The proper rotations form a subgroup of index 1 or 2, so one improper operator completes the
  // group. The inversion is preferred; otherwise the first unreached member in class order is
  // taken. Inversion then holds the index of that operator in Ops_Gk, which may be a mirror: in
  // mm2 the two-fold gives order 2 and a mirror brings it to 4.
  if (q - 1 != ch.N) {
    int g = ch.Inversion;
    for (int c = 0; c < 4 && g == 0; ++c)
      for (int i = 2; i <= ch.N && g == 0; ++i)
        if (of_class(i, c) && ch.Op_Flags[i][3]) g = i;
    if (g == 0) g = 2;
    if (ch.Inversion == 0) ch.Inversion = g;
    if (g <= ch.N) take(g);
  }
  ch.N_Gen_Gk = s;
  ch.Steps = s;
  // With the identity alone there is still one step, pointing at element 1, so that the listing
  // has a line to print. N_Gen_Gk stays 0 and tells Build_Irreps_Chain that there is nothing to
  // extend.
  if (s == 0) {
    ch.Gen_Pos_Gk[1] = 1;
    ch.Steps = 1;
  }
}

namespace {
void write_generator_lines(Modalix_Job& M, int unit, const Gk_Chain& ch) {
  if (ch.Steps >= 2)
    out(M, unit, " The little group can be generated from the following " + fixfmt::I(ch.N_Gen_Gk, 1) + " elements:-");
  else
    out(M, unit, " The little group can be generated from the following elements: ");
  out(M, unit, "");
  for (int s = 1; s <= ch.Steps; ++s)
    out(M, unit, "  => GENk(" + fixfmt::I(s, 1) + "): " + fixfmt::trimmed(op_text(ch.Seitz_Gk[ch.Gen_Pos_Gk[s]])));
}
}  // namespace

// ---- Intertwining matrix ----

void Row_Reduce_Complex(CMat45& A, int m, int n, int& npiv, std::array<int, 46>& Pivot_Col) {
  // Gauss-Jordan elimination on the 1-based block A[1..m][1..n]. Candidate pivots are weighted by
  // the inverse of their row's largest element, so a row with large coefficients does not win on
  // size alone. A zero row gets weight 1 to avoid a division by zero.
  std::array<double, 46> scale{};
  for (int r = 1; r <= m; ++r) {
    double big = 0;
    for (int c = 1; c <= n; ++c) big = std::max(big, std::abs(A[r][c]));
    scale[r] = big > 0 ? 1 / big : 1;
  }
  int r = 1;
  for (int j = 1; j <= n && r <= m; ++j) {
    int best = r;
    double bv = -1;
    for (int row = r; row <= m; ++row) {
      const double v = scale[row] * std::abs(A[row][j]);
      if (v > bv) bv = v, best = row;
    }
    // A column without a usable pivot belongs to a free unknown. r does not advance, so the same
    // row is tried on the next column and Pivot_Col comes out strictly increasing.
    if (bv < 1e-6) continue;
    Pivot_Col[r] = j;
    std::swap(A[r], A[best]);
    std::swap(scale[r], scale[best]);
    const cplx inv = 1.0 / A[r][j];
    for (int c = 1; c <= n; ++c) A[r][c] = flush(A[r][c] * inv);
    for (int row = r + 1; row <= m; ++row) {
      // The factor is copied before the row update, since that update overwrites A[row][j] itself.
      const cplx f = A[row][j];
      if (f == cplx{}) continue;
      for (int c = 1; c <= n; ++c) A[row][c] = flush(A[row][c] - f * A[r][c]);
    }
    ++r;
  }
  npiv = r - 1;
  // Clears the entries above each pivot, from the last pivot upwards. In the resulting form, row r
  // contains its own pivot unknown and free unknowns, and this is what lets Null_Space_Matrix read
  // a solution straight from one column.
  for (int p = npiv; p >= 2; --p) {
    const int j = Pivot_Col[p];
    for (int row = 1; row < p; ++row) {
      const cplx f = A[row][j];
      if (f == cplx{}) continue;
      for (int c = j; c <= n; ++c) A[row][c] = flush(A[row][c] - f * A[p][c]);
      A[row][j] = 0;
    }
  }
}

// Reads one solution of A v = 0 and overwrites A with it as a d x d matrix. The first free unknown
// f is set to -1 and other free ones stay 0, so row r, which says v[pivot] + A[r][f] v[f] = 0,
// gives v[pivot] = A[r][f]. It returns false when each column has a pivot, as then only the zero
// solution exists.
bool Null_Space_Matrix(CMat45& A, int n, int npiv, const std::array<int, 46>& Pivot_Col, int d) {
  std::array<bool, 10> pivot{};
  for (int r = 1; r <= npiv; ++r) pivot[Pivot_Col[r]] = true;
  int f = 0;
  for (int c = 1; c <= n && f == 0; ++c)
    if (!pivot[c]) f = c;
  if (f == 0) return false;
  std::array<cplx, 10> v{};
  v[f] = -1;
  for (int r = 1; r <= npiv; ++r) v[Pivot_Col[r]] = A[r][f];
  // The first d components are the first row of the matrix. An intertwiner of unitary irreps is
  // unitary up to a factor, so giving this row unit length normalises the whole matrix. A
  // vanishing first row leaves the scale as it is.
  double norm = 0;
  for (int l = 1; l <= d; ++l) norm += std::norm(v[l]);
  norm = std::sqrt(norm);
  if (norm < 1e-6) norm = 1;
  for (int r = 1; r <= d; ++r)
    for (int l = 1; l <= d; ++l) A[r][l] = v[(r - 1) * d + l] / norm;
  return true;
}

void Calc_Intertwining_Matrix(Zak_Workspace& w, int n_gen, int d, int i, const std::array<int, 8>& Gen_Pos_Gk,
                              const std::array<std::array<int, 25>, 4>& Conj_Index, int b,
                              std::array<std::array<double, 3>, 3>& U_Mod,
                              std::array<std::array<double, 3>, 3>& U_Phase, int& r0, int& l0, double& psi0, int p,
                              const std::array<std::array<double, 25>, 4>& Conj_Phase) {
  // Finds U with U D(g^-1 h g) = D(h) U for the generators h of the subgroup; products of
  // generators then satisfy it too. The d * d elements of U are the unknowns, numbered row by row:
  // for d = 2, U(2,1) is unknown 3.
  CMat45 A{};
  auto var = [&](int r, int l) { return (r - 1) * d + l; };
  for (int J = 1; J <= n_gen; ++J) {
    const int o = Gen_Pos_Gk[J], u = Conj_Index[2][o];
    for (int x = 1; x <= d; ++x)
      for (int y = 1; y <= d; ++y) {
        // One equation per generator and matrix element: for d = 2, generator 2 and element (1,2)
        // give equation 4 + 0 + 2 = 6.
        const int eq = (J - 1) * d * d + (x - 1) * d + y;
        for (int q = 1; q <= d; ++q) {
          const cplx conj = flush(polar24(w.mod(q, y, i, u, b), std::fmod(w.phase(q, y, i, u, b) + Conj_Phase[2][o] + 24, 24.0)));
          const cplx gen = flush(polar24(w.mod(x, q, i, o, b), w.phase(x, q, i, o, b)));
          // (U D^[2](h) - D(h) U)(x, y) = 0
          A[eq][var(x, q)] += conj;
          A[eq][var(q, y)] -= gen;
        }
      }
  }
  int npiv = 0;
  std::array<int, 46> piv{};
  std::array<std::array<cplx, 3>, 3> U{};
  if (n_gen * d * d > 45 || d > 3) {
    w.Zak_Failed = true;
    return;
  }
  if (Row_Reduce_Complex(A, n_gen * d * d, d * d, npiv, piv), Null_Space_Matrix(A, d * d, npiv, piv, d)) {
    for (int r = 0; r < d; ++r)
      for (int l = 0; l < d; ++l) U[r][l] = A[r + 1][l + 1];
  } else {
    // No intertwiner within the tolerances: the identity keeps the matrices defined and the
    // driver reports the failure.
    for (int r = 0; r < d; ++r) U[r][r] = 1;
    w.Zak_Failed = true;
  }
  // P becomes U^p. By Schur's lemma it is proportional to the matrix of g^p, so a single element
  // fixes the missing phase. r0, l0 and psi0 tell the caller which element was used and its phase.
  auto P = U;
  for (int a = 1; a < p; ++a) {
    std::array<std::array<cplx, 3>, 3> T{};
    for (int r = 0; r < d; ++r)
      for (int l = 0; l < d; ++l)
        for (int q = 0; q < d; ++q) T[r][l] += U[r][q] * P[q][l];
    P = T;
  }
  r0 = l0 = 1;
  psi0 = 0;
  bool found = false;
  for (int r = 0; r < d && !found; ++r)
    for (int l = 0; l < d && !found; ++l)
      if (std::abs(P[r][l]) != 0) {
        r0 = r + 1, l0 = l + 1;
        double m;
        Complex_To_Modulus_Phase(P[r][l], m, psi0);
        found = true;
      }
  for (int r = 0; r < d; ++r)
    for (int l = 0; l < d; ++l) Complex_To_Modulus_Phase(U[r][l], U_Mod[r][l], U_Phase[r][l]);
}

// ---- Irreps along the chain ----

void Build_Irreps_Chain(Zak_Workspace& w, const Vec3& k, const std::array<int, 8>& Gen_Pos_Gk, int n, int N, int N_Gen_Gk,
                        const Op_List& Seitz_Gk, int& order) {
  // Each step reads the irreps of the subgroup from one buffer and writes those of the larger
  // group into the other, so Buf names the result at the end. The start is the one-dimensional
  // irrep of the identity. Its dimension and character are set here, but its matrix element
  // mod(1,1,1,1,1) must have been set to 1 by the caller.
  constexpr int MaxI = Zak_Workspace::Irreps;
  w.Zak_Failed = false;
  w.Buf = 1;
  w.N_Irreps[0] = 1;
  w.dim(1, 1) = 1;
  w.char_mod(1, 1, 1) = 1;
  w.char_phase(1, 1, 1) = 0;
  order = 1;
  if (N_Gen_Gk == 0 || n < 1) return;
  std::array<std::array<int, 25>, 4> Conj_Index{};
  // The phases of the translations left over by conjugation are kept unrounded: for a k inside
  // the zone (k.t not a multiple of 1/24 turn, e.g. 0.3 x 1/4) a rounded phase makes no irrep
  // equivalent to its conjugate and every irrep is induced alone, a set too large for G_k.
  std::array<std::array<double, 25>, 4> Conj_Phase{};
  for (int s = 1; s <= n; ++s) {
    const int b = w.Buf, b2 = 3 - b;
    w.N_Irreps[b2 - 1] = 0;
    Op_List g(1, Seitz_Gk[Gen_Pos_Gk[s]]);
    // K is the order of the subgroup, M that of the group after adding g, and p the index. With
    // generator positions 2, 3, 5 and N = 12, the steps are K, M, p = 1, 2, 2, then 2, 4, 2, then
    // 4, 12, 3.
    const int K = Gen_Pos_Gk[s] - 1;
    const int M = s < n ? Gen_Pos_Gk[s + 1] - 1 : N;
    order = M;
    const int p = K > 0 ? M / K : 0;
    if (K > 24 || N > Max_Ops || (p != 2 && p != 3)) {  // not a chain of index 2 or 3
      w.Zak_Failed = true;
      return;
    }
    Op_List gi(1);
    Invert_Operator(g, 0, gi, 0);
    std::array<bool, MaxI + 1> pending{};
    for (int i = 1; i <= w.N_Irreps[b - 1]; ++i) pending[i] = true;
    // Conjugates g^-(a-1) h_j g^(a-1) and the phases of the translations left over.
    Op_List gp(1, g[0]), gip(1, gi[0]), tmp(1), wj(1);
    // For a = 2 the conjugating element is g, for a = 3 it is g^2. The product is matched to a
    // subgroup element by its rotation part, and the translation difference survives as a phase in
    // units of 1/24 turn.
    for (int a = 2; a <= p; ++a) {
      if (a == 3) {
        Mult_Operators(g, 0, g, 0, gp, 0);
        Mult_Operators(gi, 0, gi, 0, gip, 0);
      }
      for (int j = 1; j <= K; ++j) {
        Mult_Operators(gip, 0, Seitz_Gk, j, tmp, 0);
        Mult_Operators(tmp, 0, gp, 0, wj, 0);
        for (int u = 1; u <= K; ++u)
          if (Equal_Matrix_Block(3, wj, 0, Seitz_Gk, u)) Conj_Index[a][j] = u;
        Conj_Phase[a][j] = Get_Phase_24(k, wj, 0, Seitz_Gk, Conj_Index[a][j]);
      }
    }
    // g^p = {E | tau} h0
    Op_List g2(1), gpow(1);
    Mult_Operators(g, 0, g, 0, g2, 0);
    if (p == 3) Mult_Operators(g, 0, g2, 0, gpow, 0);
    else gpow = g2;
    int h0 = 1;
    for (int u = 1; u <= K; ++u)
      if (Equal_Matrix_Block(3, gpow, 0, Seitz_Gk, u)) h0 = u;
    // For a two-fold screw axis along c, g^2 is the translation c: h0 is the identity and x0 the
    // phase of k.c, a quarter turn (6 units) in size for k = (0, 0, 1/4).
    const double x0 = Get_Phase_24(k, gpow, 0, Seitz_Gk, h0);

    for (int i = 1; i <= w.N_Irreps[b - 1]; ++i) {
      if (!pending[i]) continue;
      const int d = w.dim(i, b);
      std::array<int, 4> orbit{};
      // Looks for the irrep equivalent to the conjugate of i by comparing characters. Starting at
      // i is enough, because the orbits of earlier irreps are already complete and marked as not
      // pending.
      for (int a = 2; a <= p; ++a)
        for (int i2 = i; i2 <= w.N_Irreps[b - 1]; ++i2) {
          if (w.dim(i2, b) != d) continue;
          std::vector<int> tests;
          // A one-dimensional character is multiplicative and so fixed by its values on the
          // generators; in higher dimensions the whole subgroup has to be compared.
          if (d == 1)
            for (int t = 0; t < s; ++t) tests.push_back(Gen_Pos_Gk[t]);
          else
            for (int t = 1; t <= K; ++t) tests.push_back(t);
          bool agree = true;
          for (int j : tests) {
            const int u = Conj_Index[a][j];
            const double mu = w.char_mod(i, u, b);
            // The phase is folded into one turn, and a value just below 24, such as 23.99999,
            // counts as 0. Phases are compared only where the modulus is not negligible, since a
            // zero character has no meaningful phase.
            const double phi = std::fmod(Conj_Phase[a][j] + 24 + w.char_phase(i, u, b), 24.0);
            const double mu2 = w.char_mod(i2, j, b), phi2 = w.char_phase(i2, j, b);
            const double phi1 = 24 - phi < 1e-4 ? 0 : phi;
            if (std::fabs(mu - mu2) >= 1e-4 || (std::fabs(mu) >= 1e-4 && std::fabs(phi1 - phi2) >= 1e-4)) {
              agree = false;
              break;
            }
          }
          if (agree) {
            pending[i2] = false;
            orbit[a] = i2;
          }
        }
      // With p equal to 2 or 3, both prime, an irrep is either equivalent to all its conjugates or
      // to none of them, so the conjugate by g alone decides between extension and induction.
      if (orbit[2] == i) {
        // Extension: D'(h) = D(h), D'(g) = exp(2 pi i theta / 24) U, p times.
        std::array<std::array<double, 3>, 3> Um{}, Up{};
        int r0 = 1, l0 = 1;
        double psi0 = 0;
        if (d == 1) {
          Um[0][0] = 1;
        } else if (d <= 3) {
          Calc_Intertwining_Matrix(w, s - 1, d, i, Gen_Pos_Gk, Conj_Index, b, Um, Up, r0, l0, psi0, p, Conj_Phase);
        } else {
          w.Zak_Failed = true;  // beyond the procedure's limits
          return;
        }
        for (int m = 1; m <= p; ++m) {
          if (w.N_Irreps[b2 - 1] >= MaxI) {
            w.Zak_Failed = true;
            return;
          }
          const int n2 = ++w.N_Irreps[b2 - 1];
          w.dim(n2, b2) = d;
          // D'(g)^p must equal the matrix of g^p, that is exp(i x0) D(h0). Comparing phases at
          // element (r0, l0) gives p * theta up to whole turns, and m runs through the p distinct
          // solutions. For the identity irrep with p = 2 and x0 = 0, theta is 0 and 12, so D'(g)
          // is +1 and -1; with p = 3 it is 0, 8 and 16.
          const double theta = (w.phase(r0, l0, i, h0, b) + 24.0 * (m - 1) - psi0 + x0) / p;
          for (int j = 1; j <= K; ++j) {
            w.char_mod(n2, j, b2) = w.char_mod(i, j, b);
            w.char_phase(n2, j, b2) = w.char_phase(i, j, b);
            for (int r = 1; r <= d; ++r)
              for (int c = 1; c <= d; ++c) {
                w.mod(r, c, n2, j, b2) = w.mod(r, c, i, j, b);
                w.phase(r, c, n2, j, b2) = w.phase(r, c, i, j, b);
              }
            // Element a K + j stands for g^a h_j, so its matrix is D'(g) times that of element (a
            // - 1) K + j. a must therefore ascend, starting from the subgroup block just copied.
            // With K = 2, element 3 comes from element 1.
            for (int a = 1; a <= p - 1; ++a) {
              const int e = a * K + j, e1 = (a - 1) * K + j;
              cplx chi = 0;
              std::array<std::array<cplx, 3>, 3> T{};
              for (int r = 1; r <= d; ++r)
                for (int l = 1; l <= d; ++l) {
                  for (int q = 1; q <= d; ++q)
                    T[r - 1][l - 1] += polar24(Um[r - 1][q - 1], Up[r - 1][q - 1] + theta) *
                                       polar24(w.mod(q, l, n2, e1, b2), w.phase(q, l, n2, e1, b2));
                }
              for (int r = 1; r <= d; ++r)
                for (int l = 1; l <= d; ++l)
                  Complex_To_Modulus_Phase(T[r - 1][l - 1], w.mod(r, l, n2, e, b2), w.phase(r, l, n2, e, b2));
              for (int r = 0; r < d; ++r) chi += T[r][r];
              Complex_To_Modulus_Phase(chi, w.char_mod(n2, e, b2), w.char_phase(n2, e, b2));
            }
          }
        }
      } else {
        // Induction of the orbit of irrep i: dimension p d.
        if (d > 3 || p * d > Max_Dim || w.N_Irreps[b2 - 1] >= MaxI) {
          w.Zak_Failed = true;
          return;
        }
        std::array<std::array<cplx, 3>, 3> Gp{};
        for (int r = 1; r <= d; ++r)
          for (int l = 1; l <= d; ++l) Gp[r - 1][l - 1] = polar24(w.mod(r, l, i, h0, b), w.phase(r, l, i, h0, b) + x0);
        const int n2 = ++w.N_Irreps[b2 - 1];
        const int D = p * d;
        w.dim(n2, b2) = D;
        for (int j = 1; j <= K; ++j) {
          // Slot 1 stands for conjugation by the identity, so the loop over v treats the irrep and
          // its conjugates alike.
          Conj_Index[1][j] = j;
          Conj_Phase[1][j] = 0;
          // The block must be cleared first: the loop below writes the diagonal blocks alone, and
          // this buffer still holds matrices from an earlier step.
          for (int r = 1; r <= D; ++r)
            for (int c = 1; c <= D; ++c) w.mod(r, c, n2, j, b2) = 0, w.phase(r, c, n2, j, b2) = 0;
          cplx chi = 0;
          for (int v = 1; v <= p; ++v) {
            const int u = Conj_Index[v][j];
            for (int r = 1; r <= d; ++r)
              for (int c = 1; c <= d; ++c) {
                // Conjugate v fills the v-th diagonal block: with d = 2 and v = 2, the element
                // (1,1) goes to (3,3).
                const int R = (v - 1) * d + r, C = (v - 1) * d + c;
                w.mod(R, C, n2, j, b2) = w.mod(r, c, i, u, b);
                w.phase(R, C, n2, j, b2) = std::fmod(w.phase(r, c, i, u, b) + Conj_Phase[v][j] + 24, 24.0);
                if (r == c) chi += polar24(w.mod(R, C, n2, j, b2), w.phase(R, C, n2, j, b2));
              }
          }
          Complex_To_Modulus_Phase(chi, w.char_mod(n2, j, b2), w.char_phase(n2, j, b2));
          // Multiplying by D'(g) shifts the block rows down by one, and the last block row returns
          // to the top multiplied by Gp, the matrix of g^p. For p = 2 and d = 1 this gives D'(g) =
          // [[0, Gp], [1, 0]].
          for (int a = 1; a <= p - 1; ++a) {
            const int e = a * K + j, e1 = (a - 1) * K + j;
            // Outside the subgroup the matrices have no diagonal blocks, so the trace is exactly
            // zero.
            w.char_mod(n2, e, b2) = 0;
            w.char_phase(n2, e, b2) = 0;
            for (int f = 1; f <= p - 1; ++f)
              for (int r = 1; r <= d; ++r)
                for (int c = 1; c <= D; ++c) {
                  w.mod(f * d + r, c, n2, e, b2) = w.mod((f - 1) * d + r, c, n2, e1, b2);
                  w.phase(f * d + r, c, n2, e, b2) = w.phase((f - 1) * d + r, c, n2, e1, b2);
                }
            for (int r = 1; r <= d; ++r)
              for (int c = 1; c <= D; ++c) {
                cplx z = 0;
                for (int q = 1; q <= d; ++q)
                  z += Gp[r - 1][q - 1] *
                       polar24(w.mod((p - 1) * d + q, c, n2, e1, b2), w.phase((p - 1) * d + q, c, n2, e1, b2));
                Complex_To_Modulus_Phase(z, w.mod(r, c, n2, e, b2), w.phase(r, c, n2, e, b2));
              }
          }
        }
      }
    }
    w.Buf = b2;
  }
}

// ---- Driver ----

void Calc_Little_Group_Irreps(Modalix_Job& M, int unit, const Vec3& k, int skip_cosets, const std::string& label,
                              const std::string& group_text, int listing_mode, bool text_is_gen,
                              const std::string* it_symbol) {
  Zak_Workspace workspace;
  // Completes the starting irrep: Build_Irreps_Chain copies matrix elements from here, and with a
  // zero the matrices of later steps would vanish too.
  workspace.mod(1, 1, 1, 1, 1) = 1;
  const std::string lab = label.substr(0, std::min<std::size_t>(2, label.size()));
  // Free-format lines carry one leading blank before their text.
  auto free = [&](const std::string& t) { out(M, unit, " " + t); };
  free(" ");
  out(M, unit, "  ");
  std::vector<int> block_start;
  int n_gen = 0, n_cosets = 0;
  Op_List cosets;
  Get_Coset_Representatives(M, unit, group_text, skip_cosets, block_start, n_gen, n_cosets, cosets, text_is_gen,
                            it_symbol);
  std::string lattice = fixfmt::pad(M.Job.Spg.Lattice_Symbol, 2).substr(0, 2);
  free(" ");
  out(M, unit, " => The lattice symbol is " + lattice);
  // The symbol is printed as stored and converted afterwards, because Build_Gk_Chain tests
  // upper-case centring letters.
  for (auto& ch : lattice) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  free(" ");
  free(" ");
  free(" The conventional k-vector is");
  out(M, unit, "   " + fixfmt::F(k[0], 9, 5) + "   " + fixfmt::F(k[1], 9, 5) + "   " + fixfmt::F(k[2], 9, 5));
  free(" ");
  out(M, unit, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + lab);
  out(M, unit, "");
  Gk_Chain ch;
  Build_Gk_Chain(lattice, k, n_cosets, cosets, ch);
  write_generator_lines(M, unit, ch);
  int order = 0;
  Build_Irreps_Chain(workspace, k, ch.Gen_Pos_Gk, ch.Steps, ch.N, ch.N_Gen_Gk, ch.Seitz_Gk, order);
  const int b = workspace.Buf;
  // The irreps of G_k exhaust its order (sum of squared dimensions) unless the procedure failed.
  // A failed or incomplete result stops the run: returning quietly would leave no irreps (or a
  // partial set) that the sites would be analysed with, and the run would end normally.
  int sum = 0;
  // For 3m at k = 0 the three-fold gives three one-dimensional irreps. The mirror extends the
  // first into two and joins the other two into one of dimension 2, so the sum is 1 + 1 + 4 = 6,
  // the group order.
  for (int j = 1; j <= workspace.N_Irreps[b - 1]; ++j) sum += workspace.dim(j, b) * workspace.dim(j, b);
  if (workspace.Zak_Failed || order == 0 || order != ch.N || sum != order) {
    const std::string msg = " => Error: the irreps of the little group could not be built (order" +
                            fixfmt::I(ch.N, 3) + ", sum of squared dimensions" + fixfmt::I(sum, 3) + ")";
    out(M, unit, msg);
    console(M, msg);
    throw Run_Stop{1};
  }
  out(M, unit, "");
  out(M, unit, " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + lab);
  out(M, unit, "");
  for (int n = 1; n <= order; ++n)
    out(M, unit, "  Operator of Gk Number(" + fixfmt::I(n, 2) + "): " + fixfmt::trimmed(op_text(ch.Seitz_Gk[n])));
  const int n_irreps = workspace.N_Irreps[b - 1];
  if (listing_mode == 1) {
    out(M, unit, "");
    out(M, unit, " REPRESENTATIONS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + lab);
    out(M, unit, "");
    if (n_irreps != 0) {
      out(M, unit, " There are " + fixfmt::I(n_irreps, 2) + " little-group representations for this k-vector.");
      out(M, unit, "");
      std::string dims = " The dimensions are, respectively: ";
      for (int j = 1; j <= n_irreps; ++j) dims += fixfmt::I(workspace.dim(j, b), 2);
      out(M, unit, dims);
      out(M, unit, " The representative matrices are given in pairs  Ir=(M, PH): ");
      out(M, unit, " Where M has as components the modul of the components of Ir  ");
      out(M, unit, " PH has as components the phase (in fraction of 2PI) of the components of Ir  ");
      out(M, unit, "");
    }
  }
  auto& lg = M.Little_Group_Irreps;
  lg.N_Irreps = n_irreps;
  lg.N_Ops_Gk = order;
  for (int j = 1; j <= n_irreps; ++j) lg.Irrep_Dim[j - 1] = workspace.dim(j, b);
  const std::string dash = "  " + std::string(82, '-');
  for (int n = 1; n <= order; ++n) {
    const int s = n - 1;
    // Element 1 is the identity without translation, so this is the phase of k.t for the whole
    // translation of operator n, converted from 24ths to fractions of a turn. The target arrays
    // are 0-based, unlike the workspace.
    lg.Phase_Kt[s] = Get_Phase_24(k, ch.Seitz_Gk, n, ch.Seitz_Gk, 1) / 24;
    lg.Rot_Gk[s] = rot_of(ch.Seitz_Gk[n]);
    for (int i = 0; i < 3; ++i) lg.Tr_Gk[s][i] = ch.Seitz_Gk[n][i][3] / 24.0;
    lg.Op_Label_Gk[s] = "SYMM_K(" + fixfmt::I(n, 2) + ")";
    const std::string text = fixfmt::trimmed(op_text(ch.Seitz_Gk[n]));
    if (listing_mode == 1) {
      out(M, unit, "");
      out(M, unit, dash);
      out(M, unit, "  REPRESENTATIVE MATRICES OF OPERATOR of Gk NUMBER(" + fixfmt::I(n, 2) + "): " + text);
      out(M, unit, dash);
      out(M, unit, "");
    }
    for (int j = 1; j <= n_irreps; ++j) {
      // Char_Re and Char_Im receive modulus and phase, not real and imaginary parts: a character
      // of -1 is stored as 1 and 0.5.
      lg.Char_Re[j - 1][s] = workspace.char_mod(j, n, b);
      lg.Char_Im[j - 1][s] = workspace.char_phase(j, n, b) / 24;
      // The full Max_Dim square is copied whatever the dimension, so readers must use Irrep_Dim to
      // tell which leading rows and columns belong to the irrep.
      for (int r = 1; r <= Max_Dim; ++r)
        for (int c = 1; c <= Max_Dim; ++c) {
          lg.Irrep_Mod[s][j - 1][r - 1][c - 1] = workspace.mod(r, c, j, n, b);
          lg.Irrep_Phase[s][j - 1][r - 1][c - 1] = workspace.phase(r, c, j, n, b) / 24;
        }
      if (listing_mode != 1) continue;
      out(M, unit, "");
      out(M, unit, "  IRREP Number(" + fixfmt::I(j, 2) + ") for operator(" + fixfmt::I(n, 2) + "): " + text);
      const int d = workspace.dim(j, b);
      if (d == 1) {
        out(M, unit, std::string(21, ' ') + fixfmt::F(workspace.mod(1, 1, j, n, b), 8, 4) +
                      fixfmt::F(workspace.phase(1, 1, j, n, b) / 24, 8, 4));
      } else if (d <= 6) {
        // Each line runs over r at fixed l, so it shows column l of the stored matrix, moduli
        // first and then phases in turns.
        for (int l = 1; l <= d; ++l) {
          std::string line = "    ";
          for (int r = 1; r <= d; ++r) line += fixfmt::F(workspace.mod(r, l, j, n, b), 10, 6);
          line += "    ";
          for (int r = 1; r <= d; ++r) line += fixfmt::F(workspace.phase(r, l, j, n, b) / 24, 10, 6);
          out(M, unit, line);
        }
      }
    }
  }
}

// ---- The generators alone ----

void Write_Little_Group_Generators(Modalix_Job& M, int unit, const std::string& lattice, const std::string& label, const Vec3& k,
                                   int n_ops, const Op_List& cosets, std::array<int, 8>& Gen_Pos_Gk, int& steps,
                                   int& n_ops_gk, int& N_Gen_Gk, int& inversion, Op_List& Seitz_Gk,
                                   std::vector<double>& gen_phases) {
  out(M, unit, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " +
                label.substr(0, std::min<std::size_t>(2, label.size())));
  out(M, unit, "");
  Gk_Chain ch;
  // The lattice symbol is passed on unchanged, so it must already be in upper case here.
  Build_Gk_Chain(lattice, k, n_ops, cosets, ch);
  Gen_Pos_Gk = ch.Gen_Pos_Gk;
  steps = ch.Steps;
  n_ops_gk = ch.N;
  N_Gen_Gk = ch.N_Gen_Gk;
  inversion = ch.Inversion;
  Seitz_Gk = ch.Seitz_Gk;
  // One phase per chain step, 0-based and left in 24ths of a turn, unlike Phase_Kt in the driver.
  // For a group of the identity alone there is one entry, belonging to element 1.
  gen_phases.assign(steps, 0.0);
  for (int i = 1; i <= steps; ++i) gen_phases[i - 1] = Get_Phase_24(k, Seitz_Gk, Gen_Pos_Gk[i], Seitz_Gk, 1);
  write_generator_lines(M, unit, ch);
}

}  // namespace Modalix
