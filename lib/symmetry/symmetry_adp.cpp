// KSX_Crystallographic_Symmetry: the ties that one operator imposes on the six coefficients of
// an anisotropic displacement tensor (b11, b22, b33, b12, b13, b23).
#include <array>
#include <string_view>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

using Mat6i = std::array<std::array<int, 6>, 6>;

// A = T - I, where row i of T gives coefficient i of W b W^T in terms of the six coefficients.
Mat6i transformation_minus_identity(const std::array<std::array<int, 3>, 3>& w) {
  // Index pairs of the coefficients: b11, b22, b33, b12, b13, b23.
  static constexpr std::array<std::array<int, 2>, 6> pair{
      {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
  Mat6i a{};
  for (int r = 0; r < 6; ++r) {
    const int i = pair[r][0], k = pair[r][1];
    for (int c = 0; c < 6; ++c) {
      const int j = pair[c][0], l = pair[c][1];
      // (W b W^T)(i, k) = sum over j, l of w(i, j) w(k, l) b(j, l); an off-diagonal b(j, l)
      // appears twice, as b(j, l) and b(l, j).
      a[r][c] = j == l ? w[i][j] * w[k][j] : w[i][j] * w[k][l] + w[i][l] * w[k][j];
    }
    a[r][r] -= 1;
  }
  return a;
}

}  // namespace

void sym_b_relations_op(const SymOp_Type& Op, std::array<int, 6>& Codes,
                        std::array<double, 6>& Multip) {
  init_err_symm();
  const Mat6i a = transformation_minus_identity(Op.Rotation);
  Codes.fill(-1);
  Multip.fill(0.0);
  int settled = 0;

  // Free coefficients: a zero row (the coefficient is its own image) or a zero column.
  for (int i = 0; i < 6; ++i) {
    bool zero = true;
    for (int j = 0; j < 6; ++j) zero = zero && a[i][j] == 0;
    if (zero) {
      Codes[i] = i + 1;
      Multip[i] = 1.0;
      ++settled;
    }
  }
  for (int i = 0; i < 6; ++i) {
    bool zero = true;
    for (int j = 0; j < 6; ++j) zero = zero && a[j][i] == 0;
    if (zero && Codes[i] < 0) {
      Codes[i] = i + 1;
      Multip[i] = 1.0;
      ++settled;
    }
  }

  if (settled != 6) {
    // Coefficients fixed at zero: rows with a single non-zero entry.
    for (int i = 0; i < 6; ++i) {
      int nonzero = 0;
      for (int j = 0; j < 6; ++j) nonzero += a[i][j] != 0 ? 1 : 0;
      if (nonzero != 1) continue;
      for (int k = 0; k < 6; ++k) {
        if (a[i][k] != 0 && Codes[k] < 0) {
          Codes[k] = k + 1;
          ++settled;
          break;
        }
      }
    }
    // Pairs of coefficients tied by rows with two non-zero entries.
    if (settled != 6) {
      for (int i = 0; i < 6; ++i) {
        int cols[6];
        int nonzero = 0;
        for (int j = 0; j < 6; ++j)
          if (a[i][j] != 0) cols[nonzero++] = j;
        if (nonzero != 2) continue;
        const int k = cols[0], l = cols[1];
        if (Codes[k] >= 0) {
          Codes[l] = k + 1;
          Multip[l] = -static_cast<double>(a[i][k]) / a[i][l];
        } else if (Codes[l] >= 0) {
          Codes[k] = l + 1;
          Multip[k] = -static_cast<double>(a[i][l]) / a[i][k];
        } else {
          Codes[k] = k + 1;
          Multip[k] = 1.0;
          Codes[l] = k + 1;
          Multip[l] = -static_cast<double>(a[i][k]) / a[i][l];
        }
      }
    }
  }

  for (int i = 0; i < 6; ++i) {
    if (Codes[i] == -1) {
      Symm_Error = true;
      Symm_Error_Text = "Symmetry relations in B Factors are wrong! ";
      return;
    }
  }
}

void sym_b_relations_st(std::string_view Op_Text, std::array<int, 6>& Codes,
                        std::array<double, 6>& Multip) {
  SymOp_Type op;
  read_xsym(Op_Text, 1, op.Rotation, op.Translation);
  sym_b_relations_op(op, Codes, Multip);
}

}  // namespace KSX_Crystallographic_Symmetry
