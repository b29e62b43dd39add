// KSX_Crystallographic_Symmetry: the Hermann-Mauguin interpreter. A symbol such as "P 21/c",
// "C m c a" or "F d -3 m" is split into a grid of its symmetry directions, checked, and turned
// into the reduced set of operators of its family (without the lattice centring and, for a
// centrosymmetric symbol, without the inversion at the origin, which the caller adds).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;

// An operator while the reduced set is built: rotation and unreduced translation.
struct hm_op {
  Mat3i r{};
  Vec3 t{};
};

constexpr double half = 0.5;
constexpr double quarter = 0.25;
// The values compared with it are sums of halves, so the slack absorbs rounding and is far too
// small to confuse two of them.
constexpr double hm_tol = 0.0002;

Mat3i identity_rot() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Mat3i diagonal(int a, int b, int c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

hm_op op_of(const Mat3i& r, const Vec3& t = {0.0, 0.0, 0.0}) { return hm_op{r, t}; }

// a * b: b acts first.
hm_op product(const hm_op& a, const hm_op& b) {
  hm_op p;
  for (int i = 0; i < 3; ++i) {
    // The translation of the product is a.t + a.r * b.t. It is left unreduced, so chains of
    // products can leave [0, 1) or go negative; mod_trans brings them back once the set is stored.
    double t = a.t[i];
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a.r[i][k] * b.r[k][j];
      p.r[i][j] = s;
      t += a.r[i][j] * b.t[j];
    }
    p.t[i] = t;
  }
  return p;
}

// Multiplies by the inversion: a mirror diag(-1, 1, 1) becomes the twofold diag(1, -1, -1).
Mat3i negated(const Mat3i& r) {
  Mat3i m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
  return m;
}

bool near(double a, double b) { return std::fabs(a - b) <= hm_tol; }

// Matches capitals alone. get_so_from_hms upper-cases its symbol before filling the grid, while
// is_plane passes its character on as it stands, so "m" is no plane there.
bool is_plane_char(char c) {
  return c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'M' || c == 'N';
}
// '5' counts as an axis digit because it is a valid screw subscript, as in 65; check_symbol_hm
// refuses it at the head of a term.
bool is_axis_char(char c) { return c >= '1' && c <= '6'; }

// Reads cell G(d, p) of a call's symbol grid, 1-based as in the symbol.
struct grid_cell {
  // Held by reference, so when get_so_from_hms rewrites its grid for a one-term monoclinic symbol,
  // the existing reader sees the new cells.
  const hm_symbol_grid& grid;
  char operator()(int d, int p) const { return grid[d - 1][p - 1]; }
};

// Looks at all four places of the term, so the plane in "2/M" is found as well as a leading "M".
bool term_holds(const grid_cell& G, int d, char c) {
  for (int p = 1; p <= 4; ++p)
    if (G(d, p) == c) return true;
  return false;
}

// Digit value of a screw subscript at G(d, 2) when it is one of '1' .. max_digit, else 0.
int screw_subscript(const grid_cell& G, int d, char max_digit) {
  // Callers pass the highest subscript of their axis: '3' for fourfold, '2' for threefold, '5' for
  // sixfold. In "63/M" this gives 3; a slash, a blank or the '4' of "-4" falls outside the range
  // and gives 0, meaning no screw.
  const char c = G(d, 2);
  return (c >= '1' && c <= max_digit) ? c - '0' : 0;
}

// The ops are written into the caller's arrays; their count is the reduced set's order.
void store(const std::vector<hm_op>& ops, int& N, std::span<Mat3i> Rot, std::span<Vec3> Tr) {
  // There is no bounds check here: get_so_from_hms has already refused arrays under 24 entries,
  // and the largest family, cubic, yields 24. Entries beyond N keep the zeros written at the start
  // of the call.
  N = static_cast<int>(ops.size());
  for (std::size_t k = 0; k < ops.size(); ++k) {
    Rot[k] = ops[k].r;
    Tr[k] = ops[k].t;
  }
}

// ---- Families ----

std::vector<hm_op> monoclinic_ops(const grid_cell& G) {
  // The unique direction u is the last one whose term does not start with '1'. "P 21/c" arrives as
  // 1 21/c 1, so u = 2; the rotation is diag(-1, 1, -1), the screw adds 1/2 to y and the c glide
  // 1/2 to z, giving -x, y+1/2, -z+1/2.
  const int u = G(3, 1) != '1' ? 3 : (G(2, 1) != '1' ? 2 : 1);
  hm_op g;
  // With an axis present the twofold is stored even if a plane follows, since the inversion then
  // supplies the plane. Without an axis, the mirror normal to u is stored instead.
  if (G(u, 1) == '2') {
    g.r = diagonal(-1, -1, -1);
    g.r[u - 1][u - 1] = 1;
    if (G(u, 2) == '1') g.t[u - 1] += half;
  } else {
    g.r = identity_rot();
    g.r[u - 1][u - 1] = -1;
  }
  for (int d = 1; d <= 3; ++d) {
    for (int p = 1; p <= 4; ++p) {
      const char c = G(d, p);
      if (c == 'A') g.t[0] += half;
      if (c == 'B') g.t[1] += half;
      if (c == 'C') g.t[2] += half;
      // An n glide moves by half a cell along both axes lying in its plane, that is, every axis
      // but the term's own.
      if (c == 'N')
        for (int i = 0; i < 3; ++i)
          if (i != d - 1) g.t[i] += half;
    }
  }
  return {op_of(identity_rot()), g};
}

// Builds one operator per direction, then completes the translations so that the three close into
// a group with the identity. acentric is passed by reference because a symbol made of planes
// alone, such as "C m c a", is recognised as centrosymmetric here; get_so_from_hms needs the
// changed value afterwards.
std::vector<hm_op> orthorhombic_ops(const grid_cell& G, bool& acentric, char lattice) {
  hm_op g[3];
  bool any_two = false;
  for (int d = 1; d <= 3; ++d) {
    if (G(d, 1) == '2') {
      any_two = true;
      g[d - 1].r = diagonal(-1, -1, -1);
      g[d - 1].r[d - 1][d - 1] = 1;
    } else {
      g[d - 1].r = identity_rot();
      g[d - 1].r[d - 1][d - 1] = -1;
    }
  }
  // Three planes and no twofold imply an inversion. The mirrors are turned into the twofolds
  // related to them by it, so the stored set holds proper rotations.
  if (!any_two) {
    acentric = false;
    for (auto& x : g) x.r = negated(x.r);
  }

  // Screws and glides, term by term.
  bool any_d = false;
  for (int d = 1; d <= 3; ++d) {
    Vec3& t = g[d - 1].t;
    if (G(d, 1) == '2' && G(d, 2) == '1') t[d - 1] = half;
    for (int p = 1; p <= 4; ++p) {
      const char c = G(d, p);
      if (c == 'A') t[0] = half;
      if (c == 'B') t[1] = half;
      if (c == 'C') t[2] = half;
      if (c == 'N')
        for (int i = 0; i < 3; ++i)
          if (i != d - 1) t[i] = half;
      if (c == 'D') {
        any_d = true;
        // Without an inversion, as in "F d d 2", the d glide takes a quarter on all three axes. In
        // "F d d d" the operator is a twofold and its own axis gets none, so direction 1 has (0,
        // 1/4, 1/4).
        if (acentric) {
          t = {quarter, quarter, quarter};
        } else {
          for (int i = 0; i < 3; ++i)
            if (i != d - 1) t[i] = quarter;
        }
      }
    }
  }

  // The completion rules below work with halves, so symbols with a d glide skip them and keep the
  // quarters set above.
  if (!any_d) {
    const bool proper[3] = {G(1, 1) == '2', G(2, 1) == '2', G(3, 1) == '2'};
    const bool any_mirror = !(proper[0] && proper[1] && proper[2]);
    if (acentric && any_mirror) {
      // mm2 class: complete the translations so that the three operators close.
      const bool m_then_n = (G(1, 1) == 'M' && G(2, 1) == 'N') ||
                            (G(2, 1) == 'M' && G(3, 1) == 'N') ||
                            (G(3, 1) == 'M' && G(1, 1) == 'N');
      for (int i = 0; i < 3; ++i) {
        // The three rotations multiply to the identity, so the translations must add up to whole
        // cells on each axis. Signs don't matter, as -1/2 and 1/2 differ by one cell. A sum of 0
        // or 1 already closes.
        const double s = g[0].t[i] + g[1].t[i] + g[2].t[i];
        if (near(s, 0.0) || near(s, 1.0)) continue;
        if (m_then_n) {
          // x of g_c, y of g_a, z of g_b
          const int which = i == 0 ? 2 : (i == 1 ? 0 : 1);
          // Changes one operator only. In "P m n 21" the x sum is 1/2, from the n glide, so the
          // twofold gets x = 1/2: -x+1/2, -y, z+1/2, while the mirror stays on the origin.
          g[which].t[i] = half;
        } else {
          // The twofold is left out, which keeps its axis through the origin, and both planes take
          // the half. In "P n a 21" the x sum is 1/2 from the a glide and the y sum 1/2 from the n
          // glide; the planes become (1/2, 1/2, 1/2) and (1/2, 1/2, 0).
          const int left_out = proper[2] ? 2 : (proper[1] ? 1 : 0);
          for (int k = 0; k < 3; ++k)
            if (k != left_out) g[k].t[i] = half;
        }
      }
    } else if (acentric) {
      // 222 class: from the sum of the screw components.
      const bool screw[3] = {!near(g[0].t[0], 0.0), !near(g[1].t[1], 0.0), !near(g[2].t[2], 0.0)};
      // S counts the screws in halves. For "P 21 21 21" it is 1.5 and the axes are set apart in a
      // cycle, giving (1/2, 1/2, 0), (0, 1/2, 1/2) and (1/2, 0, 1/2). For "P 21 21 2" it is 1.0
      // and both screws become (1/2, 1/2, 0), leaving the plain twofold on the origin.
      const double S = g[0].t[0] + g[1].t[1] + g[2].t[2];
      if (near(S, 1.5)) {
        g[0].t[1] = half;
        g[1].t[2] = half;
        g[2].t[0] = half;
      } else if (near(S, 1.0)) {
        if (!screw[0]) {
          g[1].t[2] = half;
          g[2].t[1] = half;
        }
        if (!screw[1]) {
          g[2].t[0] = half;
          g[0].t[2] = half;
        }
        if (!screw[2]) {
          g[0].t[1] = half;
          g[1].t[0] = half;
        }
      } else if (near(S, 0.5)) {
        if (screw[0]) g[2].t[0] = half;
        if (screw[1]) g[0].t[1] = half;
        if (screw[2]) g[1].t[2] = half;
      }
    } else {
      // Centrosymmetric: components along the axes from the other two operators.
      auto one_to_zero = [](double& v) {
        if (near(v, 1.0)) v = 0.0;
      };
      // A glide gives just the components within its plane; the one along the axis follows from
      // the other two operators, whose product is this one. Any screw value set earlier is
      // overwritten. The three sums read no component that another of them writes, so their order
      // is free.
      g[0].t[0] = g[1].t[0] + g[2].t[0];
      one_to_zero(g[0].t[0]);
      g[1].t[1] = g[0].t[1] + g[2].t[1];
      one_to_zero(g[1].t[1]);
      g[2].t[2] = g[0].t[2] + g[1].t[2];
      one_to_zero(g[2].t[2]);

      // Origin shift onto the inversion for some centred lattices.
      const int m[3] = {term_holds(G, 1, 'M') ? 1 : 0, term_holds(G, 2, 'M') ? 1 : 0,
                        term_holds(G, 3, 'M') ? 1 : 0};
      const int k = m[0] + m[1] + m[2];
      bool shift = false;
      Vec3 s{quarter, quarter, quarter};
      // "C m c a" has one mirror and none in direction 3, so s = (1/4, 1/4, 0). Its first operator
      // goes from (1/2, 0, 0) to (1/2, 1/2, 0), which the C centring makes equal to no
      // translation.
      if (lattice == 'I') {
        shift = k == 2;
      } else if (lattice == 'A' || lattice == 'B' || lattice == 'C') {
        // Index of the axis normal to the centred face: 0 for A, 1 for B, 2 for C. The shift has
        // no component along it.
        const int axis = lattice - 'A';
        if ((k == 1 || k == 2) && m[axis] == 0) {
          shift = true;
          s[axis] = 0.0;
        }
      }
      if (shift) {
        for (auto& x : g) {
          for (int i = 0; i < 3; ++i) {
            // Moving the origin by s changes a translation to t + s - r * s; the rotation is
            // unaffected. A result of exactly 1.0 passes both range tests and is left to
            // mod_trans.
            double v = x.t[i] + s[i];
            for (int j = 0; j < 3; ++j) v -= x.r[i][j] * s[j];
            if (v > 1.0) v -= 1.0;
            if (v < 0.0) v += 1.0;
            x.t[i] = v;
          }
        }
      }
    }
  }
  return {op_of(identity_rot()), g[0], g[1], g[2]};
}

// Generates the group from the fourfold operator g and, for three-term symbols, a second generator
// h. Most of the work is choosing the x and y parts of g so that the origin agrees with the
// lattice, the n or a plane and the second term.
std::vector<hm_op> tetragonal_ops(const grid_cell& G, bool acentric, char lattice, int nterms) {
  const bool bar4 = G(1, 1) == '-';
  hm_op g;
  g.r =
      bar4 ? Mat3i{{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}} : Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  if (!bar4) {
    // The z part is the subscript over four: 41 gives 1/4, 42 gives 1/2.
    const int m = screw_subscript(G, 1, '3');
    g.t[2] = m / 4.0;

    double a = 0.0, b = 0.0;
    if (G(1, 3) == 'N') {
      a = half;
    } else if (G(1, 4) == 'N' && nterms == 3) {
      a = half;
    }
    // The steps of the rule, as a small state machine.
    int step;
    // Step 4 puts half on y and moves on; step 3 may set both parts to half; step 5 sets the
    // quarters of a centrosymmetric body-centred 41. "P 42/n" takes 4 then 3 and ends at (0, 1/2);
    // "I 41" does the same; "I 41/a" goes straight to 5 and gets (3/4, 1/4).
    if (nterms == 1 && G(1, 4) == 'N') {
      step = 4;
    } else if (G(1, 2) == '1' && lattice == 'I') {
      step = acentric ? 4 : 5;
    } else {
      step = 3;
    }
    if (step == 4) {
      b = half;
      step = (G(1, 2) == '1' && !acentric && lattice == 'I') ? 5 : 3;
    }
    if (step == 3) {
      // A 21 in the second term, as in "P 41 21 2", or the pair n, m, as in "P 42 n m", puts the
      // fourfold axis off the origin by half on both x and y, replacing what was chosen before.
      if (G(2, 2) == '1') {
        a = b = half;
      } else if (G(1, 4) != 'N' && G(2, 1) == 'N' && G(3, 1) == 'M') {
        a = b = half;
      }
    } else {
      if (nterms == 1) {
        a = 0.75;
        b = 0.25;
      } else {
        a = 0.25;
        b = 0.75;
      }
    }
    g.t[0] = a;
    g.t[1] = b;
  }

  hm_op h;
  if (!acentric) {
    h.r = diagonal(-1, 1, 1);
  } else if (G(2, 1) == '2') {
    // For a fourfold axis the diagonal twofold y, x, -z is used, not the one the second term
    // names; that one comes out of the products with g. For -4 the twofold along x is taken
    // directly.
    h.r = bar4 ? diagonal(1, -1, -1) : Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  } else {
    h.r = diagonal(-1, 1, 1);
  }
  if (!acentric) {
    const char c = G(2, 1);
    if (c == 'C') h.t = {0.0, 0.0, half};
    if (c == 'N') h.t = {half, half, half};
    if (c == 'B') h.t = {half, half, 0.0};
    // An n plane normal to the fourfold axis adds half on x to whatever the second term gave. "P
    // 4/n b m" has (1/2, 1/2, 0) from b and ends at (1, 1/2, 0), later reduced to (0, 1/2, 0).
    for (int p = 1; p <= 3; ++p)
      if (G(1, p) == '/' && G(1, p + 1) == 'N') h.t[0] += half;
  } else if (G(2, 1) == '2') {
    if (bar4) {
      if (G(2, 2) == '1') h.t = {half, half, 0.0};
      if (G(3, 1) == 'C') h.t[2] += half;
      if (G(3, 1) == 'D') h.t = {0.0, half, quarter};
    } else if (G(2, 2) != '1' && lattice == 'P') {
      // The diagonal twofold sits at a height that depends on the screw: for "P 41 2 2", -1/4 is
      // brought to 3/4, giving y, x, -z+3/4.
      const int m = screw_subscript(G, 1, '3');
      double v = -m / 4.0;
      v -= std::floor(v);
      h.t[2] = v;
    }
  } else if (is_plane_char(G(2, 1))) {
    const char c = G(2, 1);
    if (c == 'C') h.t = {0.0, 0.0, half};
    if (c == 'B') h.t = {half, half, 0.0};
    if (c == 'N') h.t = {half, half, half};
  }

  std::vector<hm_op> ops{op_of(identity_rot())};
  // Each pass multiplies the last operator by g, so the list holds g to the powers 0 to 3. With
  // three terms, h doubles these four to eight.
  for (int k = 1; k < 4; ++k) ops.push_back(product(g, ops.back()));
  if (nterms == 3)
    for (int k = 0; k < 4; ++k) ops.push_back(product(h, ops[k]));
  return ops;
}

std::vector<hm_op> trigonal_ops(const grid_cell& G, int nterms) {
  hm_op g{Mat3i{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {}};
  // 31 gives a z part of 1/3 and 32 gives 2/3. For "-3" the subscript is not read and the plain
  // threefold is stored, since get_so_from_hms marks the group as centrosymmetric.
  const int m = G(1, 1) == '3' ? screw_subscript(G, 1, '2') : 0;
  g.t[2] = m / 3.0;

  hm_op h;
  // The place of the '1' tells the two settings apart: "3 1 2" needs the twofold -y, -x, -z, "3 2
  // 1" the twofold y, x, -z. In the first the height is 2m/3 below one: 2/3 for 31, and 4/3
  // reduced to 1/3 for 32.
  const bool one_two = G(2, 1) == '1' && G(3, 1) == '2';
  if (one_two) {
    h.r = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
    double v = 2.0 * m / 3.0;
    v -= std::floor(v);
    h.t[2] = v;
  } else if (G(2, 1) == '2') {
    h.r = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  } else if (G(2, 1) == 'M' || G(2, 1) == 'C') {
    h.r = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    if (G(2, 1) == 'C') h.t[2] = half;
  } else {
    h.r = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    if (G(3, 1) == 'C') h.t[2] = half;
  }

  std::vector<hm_op> ops{op_of(identity_rot())};
  for (int k = 1; k < 3; ++k) ops.push_back(product(g, ops.back()));
  // Two terms are enough here, as "R 3 m" names its second generator without a third term.
  if (nterms >= 2)
    for (int k = 0; k < 3; ++k) ops.push_back(product(h, ops[k]));
  return ops;
}

std::vector<hm_op> hexagonal_ops(const grid_cell& G, int nterms) {
  std::vector<hm_op> ops{op_of(identity_rot())};
  double screw = 0.0;
  if (G(1, 1) == '-') {
    // -6 is built as a threefold axis with a mirror normal to it. The order of the pushes matters:
    // ops[2] must already hold the square of t when the last product reads it.
    const hm_op t{Mat3i{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {}};
    hm_op m{diagonal(1, 1, -1), {}};
    // A c glide in either later term moves this mirror to z = 1/4, as in "P -6 c 2"; otherwise the
    // set would not close.
    if (G(2, 1) == 'C' || G(3, 1) == 'C') m.t[2] = half;
    ops.push_back(t);
    ops.push_back(product(t, t));
    ops.push_back(m);
    ops.push_back(product(m, t));
    ops.push_back(product(m, ops[2]));
  } else {
    hm_op g{Mat3i{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {}};
    const int m = screw_subscript(G, 1, '5');
    screw = m / 6.0;
    g.t[2] = screw;
    for (int k = 1; k < 6; ++k) ops.push_back(product(g, ops.back()));
  }

  hm_op h;
  if (G(2, 1) == '2') {
    h.r = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    // Twice the screw step, left unreduced: 61 gives 1/3, while 65 gives 10/6, which mod_trans
    // turns into 2/3.
    h.t[2] = 2.0 * screw;
  } else {
    h.r = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    if (G(2, 1) == 'C') h.t[2] = half;
  }
  if (nterms >= 2)
    for (int k = 0; k < 6; ++k) ops.push_back(product(h, ops[k]));
  return ops;
}

std::vector<hm_op> cubic_ops(const grid_cell& G, char lattice, int nterms) {
  // The group is built in layers: identity and three twofolds along the axes (4), times the powers
  // of the body-diagonal threefold (12), times h when a third term is present (24). The tests
  // below choose the translations of the twofolds and of h.
  hm_op two[3] = {{diagonal(1, -1, -1), {}}, {diagonal(-1, 1, -1), {}}, {diagonal(-1, -1, 1), {}}};
  if (G(1, 1) == 'N') {
    two[0].t = {0.0, half, half};
    two[1].t = {half, 0.0, half};
    two[2].t = {half, half, 0.0};
  } else if (G(1, 1) == 'D') {
    two[0].t = {0.0, quarter, quarter};
    two[1].t = {quarter, 0.0, quarter};
    two[2].t = {quarter, quarter, 0.0};
  }
  // Overwrites two components of each twofold, giving (1/2, 1/2, 0), (0, 1/2, 1/2) and (1/2, 0,
  // 1/2), the same arrangement as in "P 21 21 21". Subscripts 1 and 3 of the first axis need it as
  // well; F lattices are excluded.
  if (lattice != 'F' && (G(1, 1) == 'A' || G(3, 1) == 'D' || G(1, 2) == '1' || G(1, 2) == '3')) {
    two[0].t[0] = two[0].t[1] = half;
    two[1].t[1] = two[1].t[2] = half;
    two[2].t[0] = two[2].t[2] = half;
  }
  const hm_op t{Mat3i{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, {}};
  const hm_op t2 = product(t, t);

  const bool axis4 = G(1, 1) == '4';
  const int screw = axis4 ? screw_subscript(G, 1, '3') : 0;
  hm_op h;
  h.r = G(3, 1) == '2' ? Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}
                       : Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  if (G(3, 1) == 'C') h.t[2] = half;
  // These tests run from general to special, so their order counts: "P 41 3 2" first gets (1/4,
  // 1/4, 1/4), then x becomes 3/4; "P 43 3 2" keeps x = 1/4 and gets 3/4 on y and z.
  if (G(3, 1) == 'N' || screw == 2) h.t = {half, half, half};
  if (G(3, 1) == 'D' || screw == 1 || screw == 3) h.t = {quarter, quarter, quarter};
  if (screw == 1 && lattice == 'P') h.t[0] = 0.75;
  if ((screw == 1 && lattice == 'I') || (screw == 3 && lattice == 'P')) h.t[1] = h.t[2] = 0.75;

  std::vector<hm_op> ops{op_of(identity_rot()), two[0], two[1], two[2]};
  for (int k = 0; k < 4; ++k) ops.push_back(product(t, ops[k]));
  for (int k = 0; k < 4; ++k) ops.push_back(product(t2, ops[k]));
  if (nterms >= 3)
    for (int k = 0; k < 12; ++k) ops.push_back(product(h, ops[k]));
  return ops;
}

}  // namespace

// ---- Character tests ----

bool is_axis(std::string_view ch) {
  const std::string_view c = trim_right(ch);
  return c.size() == 1 && is_axis_char(c[0]);
}

bool is_plane(std::string_view ch) {
  const std::string_view c = trim_right(ch);
  return c.size() == 1 && is_plane_char(c[0]);
}

bool is_digit(std::string_view ch) {
  // The empty test is needed because find returns 0 for an empty argument, which would count as a
  // digit. Blanks are not trimmed here, unlike in the neighbouring tests.
  return !ch.empty() && std::string_view("0123456789").find(ch) != std::string_view::npos;
}

bool is_xyz(std::string_view ch) {
  const std::string_view c = trim_right(ch);
  return c.size() == 1 && std::string_view("xXyYzZ").find(c[0]) != std::string_view::npos;
}

bool is_hexa(int n, std::span<const std::array<std::array<int, 3>, 3>> R) {
  // Operator 0 is skipped as the identity. On hexagonal axes some rotation has two non-zero
  // entries in one of its first two columns: x-y, x, z has a first column of 1, 1, 0, so the sum
  // is 2. n is clamped to the span's size.
  const int last = std::min<int>(n, static_cast<int>(R.size()));
  for (int k = 1; k < last; ++k) {
    for (int j = 0; j < 2; ++j) {
      const int s = std::abs(R[k][0][j]) + std::abs(R[k][1][j]) + std::abs(R[k][2][j]);
      if (s > 1) return true;
    }
  }
  return false;
}

// Reports through Symm_Error and Symm_Error_Text and stops at the first fault. The error state is
// cleared on entry, so a caller must read any earlier error before calling.
void check_symbol_hm(const hm_symbol_grid& G) {
  init_err_symm();
  auto fail = [](std::string text) {
    Symm_Error = true;
    Symm_Error_Text = std::move(text);
  };
  static constexpr std::string_view allowed = "123456ABCDMNP/- ";
  for (int d = 0; d < 3; ++d) {
    for (int p = 0; p < 4; ++p) {
      const char c = G[d][p];
      if (allowed.find(c) == std::string_view::npos) {
        fail(std::string(" The symbol: ") + c + " is not allowed");
        return;
      }
      if (p == 0 && c == '5') {
        fail(" The fivefold axis is not allowed");
        return;
      }
    }
  }
  for (int d = 0; d < 3; ++d) {
    for (int p = 0; p < 3; ++p) {
      const char c = G[d][p];
      if (c == ' ') continue;
      for (int q = p + 1; q < 4; ++q) {
        if (G[d][q] == c) {
          fail(std::string(" The symbol: ") + c +
               " has been repeated within the same symmetry direction");
          return;
        }
      }
      // Looks at direct neighbours: "2M" is refused, "2/M" passes because of the slash. p ends at
      // the third place, so p + 1 stays inside the row.
      if (is_axis_char(c) && is_plane_char(G[d][p + 1])) {
        fail(std::string(" A rotation axis cannot be immediately followed by a plane") + '\r' +
             " within the same symmetry direction");
        return;
      }
      if (is_plane_char(c) && is_axis_char(G[d][p + 1])) {
        fail(std::string(" A mirror plane cannot be immediately followed by a rotation axis") +
             '\r' + " within the same symmetry direction");
        return;
      }
    }
  }
  for (int d = 0; d < 3; ++d) {
    int planes = 0;
    for (int p = 0; p < 4; ++p)
      if (is_plane_char(G[d][p])) ++planes;
    if (planes > 1) {
      fail(" There is more than one plane within the same symmetry direction");
      return;
    }
  }
  for (int d = 0; d < 3; ++d) {
    int axes = 0;
    for (int p = 0; p < 4; ++p)
      if (is_axis_char(G[d][p])) ++axes;
    // A screw subscript must be smaller than the order of its axis: "21" passes, "23" is refused.
    // Digits compare correctly as characters.
    if (axes >= 2 && static_cast<unsigned char>(G[d][0]) < static_cast<unsigned char>(G[d][1])) {
      fail(std::string(" Screw axis: ") + G[d][0] + " " + G[d][1] + " not allowed");
      return;
    }
  }
}

// Failures are reported through Symm_Error, which callers must test after the call. On a failed
// return N is still 1, but the other outputs may be set in part or not at all. Both arrays need 24
// entries even for a small group.
Work_Lattice_Type get_so_from_hms(int& Crystal_System, int& Centred, int& Lattice, int& N,
                                  std::span<Mat3i> Rot, std::span<Vec3> Tr,
                                  std::string& Lattice_Symbol, std::string_view Symbol) {
  Work_Lattice_Type lattice;
  // 1. Start values.
  N = 1;
  bool acentric = true;
  Lattice = 0;
  // Clearing is limited to what the arrays hold, because it runs before their size is tested.
  const std::size_t slots = std::min<std::size_t>(24, std::min(Rot.size(), Tr.size()));
  for (std::size_t k = 0; k < slots; ++k) {
    Tr[k] = {0.0, 0.0, 0.0};
    Rot[k] = Mat3i{};
  }
  if (!Rot.empty()) Rot[0] = identity_rot();
  hm_symbol_grid hm_grid;  // the symbol's grid, this call's own
  for (auto& row : hm_grid) row.fill(' ');
  const grid_cell G{hm_grid};
  init_err_symm();
  std::string hm_work_symbol;
  {
    const std::size_t first = Symbol.find_first_not_of(' ');
    std::string_view s =
        first == std::string_view::npos ? std::string_view{} : Symbol.substr(first);
    // Characters beyond the twentieth are dropped without an error.
    if (s.size() > 20) s = s.substr(0, 20);
    hm_work_symbol = KSX_String_Utilities::u_case(trim_right(s));
  }
  // The reduced set has up to 24 operators: shorter arrays would be written past their end.
  if (Rot.size() < 24 || Tr.size() < 24) {
    Symm_Error = true;
    Symm_Error_Text = " The operator arrays given to get_so_from_hms hold fewer than 24 operators";
    return lattice;
  }

  // 2. Split the symbol into the lattice letter and the grid of its terms.
  static constexpr std::string_view letters = "PABCFIR";
  static constexpr int lattice_of_letter[7] = {1, 2, 3, 4, 7, 5, 6};
  char lattice_letter = ' ';
  // dir is -1 until the lattice letter is read, 0 after it, then the number of the current term.
  // "P21/c" splits like "P 21/c", since the letter itself does not open a term.
  int dir = -1, pos = 0;
  bool in_term = false;
  for (const char c : hm_work_symbol) {
    if (c == ' ') {
      in_term = false;
      pos = 0;
      continue;
    }
    if (dir < 0) {
      const std::size_t k = letters.find(c);
      if (k == std::string_view::npos) {
        Symm_Error = true;
        Symm_Error_Text =
            std::string(" Wrong space-group symbol: ") + std::string(trim_right(Symbol));
        return lattice;
      }
      lattice_letter = c;
      Lattice = lattice_of_letter[k];
      dir = 0;
      continue;
    }
    if (!in_term) {
      // Both counters are capped to stay inside the grid, so surplus terms or characters overwrite
      // the last row or place.
      dir = std::min(dir + 1, 3);
      in_term = true;
    }
    pos = std::min(pos + 1, 4);
    hm_grid[dir - 1][pos - 1] = c;
    if (c == '/') acentric = false;
  }
  // A blank symbol, or a lattice letter without any term, names no group: read on, the empty
  // grid would be taken for the mirror group "P m" of that lattice.
  if (dir <= 0) {
    Symm_Error = true;
    Symm_Error_Text = std::string(" Wrong space-group symbol: ") + std::string(trim_right(Symbol));
    return lattice;
  }
  const int nterms = dir;

  // 3. Crystal system from the grid.
  enum class family {
    none,
    triclinic,
    monoclinic,
    orthorhombic,
    tetragonal,
    trigonal,
    hexagonal,
    cubic
  };
  family fam = family::none;
  // Tested first because "P 41 3 2" also has a 4 in its first term and would otherwise be taken as
  // tetragonal.
  if (G(2, 1) == '3') {
    fam = family::cubic;
  } else {
    // Going place by place lets the axis win over its subscript: in "P 63" the 6 is met before the
    // 3. A barred threefold in the second term, as in "F d -3 m", is found through G(2, 2) in the
    // first pass.
    for (int p = 1; p <= 4 && fam == family::none; ++p) {
      if (G(1, p) == '3') {
        fam = family::trigonal;
      } else if (G(1, p) == '6') {
        fam = family::hexagonal;
      } else if (G(1, p) == '4') {
        fam = family::tetragonal;
      } else if (p < 4 && G(2, p + 1) == '3') {
        fam = family::cubic;
      }
    }
  }
  const std::string letter(1, lattice_letter);
  switch (fam) {
    case family::cubic:
      Crystal_System = 7;
      Lattice_Symbol = "c" + letter;
      break;
    case family::trigonal:
      Crystal_System = 5;
      Lattice_Symbol = "h" + letter;
      break;
    case family::hexagonal:
      Crystal_System = 6;
      Lattice_Symbol = "hP";
      break;
    case family::tetragonal:
      Crystal_System = 4;
      Lattice_Symbol = "t" + letter;
      break;
    default:
      if (nterms <= 1) {
        if (G(1, 1) == '1' || G(1, 1) == '-') {
          fam = family::triclinic;
          Crystal_System = 1;
          Lattice_Symbol = "a" + letter;
        } else {
          fam = family::monoclinic;
          Crystal_System = 2;
          Lattice_Symbol = "m" + letter;
          // A lone term is moved to the second direction, making b the unique axis: "P 21/c"
          // becomes 1 21/c 1. This has to happen before the grammar check and monoclinic_ops read
          // the grid.
          hm_grid[1] = hm_grid[0];
          hm_grid[0].fill(' ');
          hm_grid[0][0] = '1';
          hm_grid[2][0] = '1';
        }
      } else if (G(1, 1) == '1' || G(2, 1) == '1') {
        fam = family::monoclinic;
        Crystal_System = 2;
        Lattice_Symbol = "m" + letter;
      } else {
        fam = family::orthorhombic;
        Crystal_System = 3;
        Lattice_Symbol = "o" + letter;
      }
  }

  // 4-5. Grammar of the grid.
  init_err_symm();
  check_symbol_hm(hm_grid);
  if (Symm_Error) return lattice;

  // 6. The lattice and its centring translations.
  latsym(letter);
  lattice = work_lattice();
  if (Symm_Error) return lattice;

  // 7. The reduced set of the family.
  std::vector<hm_op> ops;
  switch (fam) {
    case family::triclinic:
      // "-1" stores just the identity; its inversion is conveyed by the cleared flag.
      if (G(1, 1) == '-') acentric = false;
      ops = {op_of(identity_rot())};
      break;
    case family::monoclinic:
      ops = monoclinic_ops(G);
      break;
    case family::orthorhombic:
      ops = orthorhombic_ops(G, acentric, lattice_letter);
      break;
    case family::tetragonal:
      ops = tetragonal_ops(G, acentric, lattice_letter, nterms);
      break;
    case family::trigonal:
      if (G(1, 1) == '-' && G(1, 2) == '3') acentric = false;
      ops = trigonal_ops(G, nterms);
      break;
    case family::hexagonal:
      ops = hexagonal_ops(G, nterms);
      break;
    case family::cubic:
      // A plane in the first term of a cubic symbol implies the inversion, as in "F d -3 m". A
      // leading 2, 4 or bar leaves the flag as the slash test set it.
      if (G(1, 1) != '2' && G(1, 1) != '4' && G(1, 1) != '-') acentric = false;
      ops = cubic_ops(G, lattice_letter, nterms);
      break;
    case family::none:
      break;
  }
  // By now acentric must be final, since the call below turns it into the code 1 or 0 that
  // accompanies the stored operators.
  store(ops, N, Rot, Tr);

  // 8. Translations into [0, 1) and the centrosymmetry code.
  mod_trans(N, acentric ? 1 : 0, Tr, &Centred);
  return lattice;
}

}  // namespace KSX_Crystallographic_Symmetry
