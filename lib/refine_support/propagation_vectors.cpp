/*
 * Sorts the rotation operators of a space group by their effect on a propagation vector k.
 * Operators that bring k back to itself, up to an integer vector the lattice allows, form the
 * little group; the others are gathered into cosets, one for each further arm of the star of k.
 * Build_Little_Group_K fills the record that K_Is_In_Star and Write_Group_K read, so it has to run
 * before them. Operators are numbered from 1 while the arrays holding them start at 0, hence the
 * many subtractions of one.
 */
#include "refine_support/ksx_propagation_vectors.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "text/fixed_format.h"

namespace KSX_Propagation_Vectors {

namespace {

// Lattice test of an integer vector h; known is false for a letter outside the list.
bool lattice_test(const std::array<long, 3>& h, char letter, bool& known) {
  // Comparing the remainder with 0 also works for negative sums: -4 % 2 is 0 and -3 % 2 is -1, so
  // no absolute value is needed.
  known = true;
  switch (letter) {
    case 'P': case 'p': return true;
    case 'A': case 'a': return (h[1] + h[2]) % 2 == 0;
    case 'B': case 'b': return (h[0] + h[2]) % 2 == 0;
    case 'C': case 'c': return (h[0] + h[1]) % 2 == 0;
    case 'I': case 'i': return (h[0] + h[1] + h[2]) % 2 == 0;
    case 'R': case 'r': return (-h[0] + h[1] + h[2]) % 3 == 0;
    case 'F': case 'f':
      // The pairwise sums are all even only when the three indices have the same parity: (1,1,1)
      // passes, (1,1,0) fails on 1 + 0.
      return (h[0] + h[1]) % 2 == 0 && (h[0] + h[2]) % 2 == 0 && (h[1] + h[2]) % 2 == 0;
    default: known = false; return false;
  }
}

// Callers round only after zbelongv has accepted the vector, so this step just moves it to an
// integer type for the remainder tests.
std::array<long, 3> nearest(const std::array<double, 3>& d) {
  return {std::lround(d[0]), std::lround(d[1]), std::lround(d[2])};
}

// An empty lattice string becomes a blank, which lattice_test reports as an unknown letter.
char first_char(std::string_view s) { return s.empty() ? ' ' : s[0]; }

std::string rtrim(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// op counts from 1 and is not checked here, so 0, the mark of an unused slot, must be filtered out
// before the call.
std::array<double, 3> image(const std::array<double, 3>& k, const Little_Group_K& gk, int op) {
  return KSX_Reflections_Utilities::hr_r(k, gk.SpG.Ops[static_cast<std::size_t>(op - 1)].Rotation);
}

std::string vec_f84(const std::array<double, 3>& v) {
  return fixfmt::F(v[0], 8, 4) + fixfmt::F(v[1], 8, 4) + fixfmt::F(v[2], 8, 4);
}

// A number outside 1 to 192 yields an empty text, so an unused slot prints as nothing instead of
// indexing outside the table.
std::string op_text(const Little_Group_K& gk, int op) {
  if (op < 1 || op > 192) return std::string();
  return rtrim(gk.SpG.Op_Texts[static_cast<std::size_t>(op - 1)]);
}

}  // namespace

// Two vectors are equivalent when their difference is integral and passes the lattice test. For
// (0.5,0,0) and (-0.5,0,0) the difference is (1,0,0): equivalent for P, but not for I, where the
// index sum 1 is odd. An unknown letter gives false.
bool K_Vectors_Equivalent(const std::array<double, 3>& k1, const std::array<double, 3>& k2,
                          std::string_view Lattice) {
  const std::array<double, 3> d{k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]};
  if (!KSX_Math_General::zbelongv(d)) return false;
  bool known = false;
  return lattice_test(nearest(d), first_char(Lattice), known);
}

// The difference between k and -k is 2k, so this is the equivalence test applied to that pair.
bool Test_K_Minus_K(const std::array<double, 3>& k, std::string_view Lattice) {
  const std::array<double, 3> d{2.0 * k[0], 2.0 * k[1], 2.0 * k[2]};
  if (!KSX_Math_General::zbelongv(d)) return false;
  bool known = false;
  const bool r = lattice_test(nearest(d), first_char(Lattice), known);
  // Unlike K_Vectors_Equivalent, an unknown lattice letter counts as a pass here once 2k is
  // integral.
  return known ? r : true;
}

void Build_Little_Group_K(const std::array<double, 3>& k,
                          const KSX_Crystallographic_Symmetry::SpaceGroup_Type& Group,
                          Little_Group_K& Gk) {
  Gk = Little_Group_K{};
  // The group is copied before any operator is applied, because image takes the rotations from
  // this copy.
  Gk.SpG = Group;
  Gk.Num_Gk_Ops = 1;
  // Op_List holds two lists. Little-group operators grow from the front, and the representative of
  // star arm s sits at position 193 - s, counted from 1. The identity opens both, and with at most
  // 48 operators the two ends cannot meet.
  Gk.Op_List[0] = 1;
  Gk.Op_List[191] = 1;
  Gk.Num_Star = 1;
  Gk.Star_K[0] = k;
  Gk.K_Equiv_Minus_K = true;
  // Number of operators in each coset, starting at 1 for the representative in the first row. The
  // column of k itself is counted by Num_Gk_Ops instead, since operators that keep k never reach
  // the arm search.
  std::array<int, 48> count{};
  count.fill(1);

  const std::string_view lat = Group.Lattice_Letter;
  const int nr = Group.Num_Ops;
  int last = 0;
  if (Group.Centred == 1) {
    Gk.K_Equiv_Minus_K = K_Vectors_Equivalent(k, {-k[0], -k[1], -k[2]}, lat);
    last = nr;
  } else {
    // Operator nr+1 is the inversion partner of the identity; guard a group record whose
    // operator list does not hold it.
    if (nr >= 1 && nr + 1 <= 192)
      Gk.K_Equiv_Minus_K = K_Vectors_Equivalent(image(k, Gk, nr + 1), k, lat);
    last = 2 * nr;
  }
  // At most 48 operators fit the coset table.
  if (last > 48) last = 48;

  for (int g = 2; g <= last; ++g) {
    const auto kp = image(k, Gk, g);
    if (K_Vectors_Equivalent(kp, k, lat)) {
      ++Gk.Num_Gk_Ops;
      Gk.Op_List[static_cast<std::size_t>(Gk.Num_Gk_Ops - 1)] = g;
      Gk.Coset_Ops[static_cast<std::size_t>(Gk.Num_Gk_Ops - 1)][0] = g;
      continue;
    }
    bool found = false;
    for (int i = 1; i <= Gk.Num_Star; ++i) {
      if (K_Vectors_Equivalent(kp, Gk.Star_K[static_cast<std::size_t>(i - 1)], lat)) {
        auto& c = count[static_cast<std::size_t>(i - 1)];
        ++c;
        Gk.Coset_Ops[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(i - 1)] = g;
        found = true;
        break;
      }
    }
    if (!found) {
      const int s = ++Gk.Num_Star;
      Gk.Op_List[static_cast<std::size_t>(193 - s - 1)] = g;
      Gk.Coset_Ops[0][static_cast<std::size_t>(s - 1)] = g;
      Gk.Star_K[static_cast<std::size_t>(s - 1)] = kp;
    }
  }
}

bool K_Is_In_Star(const std::array<double, 3>& k, const std::array<double, 3>& v,
                  const Little_Group_K& Gk, std::optional<bool> With_Minus) {
  if (Gk.Num_Gk_Ops <= 0) return false;
  // The negated images count only on request, and only if Centred is not 2 and k was found
  // equivalent to -k.
  const bool minus = With_Minus.value_or(false) && Gk.SpG.Centred != 2 && Gk.K_Equiv_Minus_K;
  for (int i = 1; i <= Gk.Num_Gk_Ops && i <= 192; ++i) {
    const int op = Gk.Op_List[static_cast<std::size_t>(i - 1)];
    if (op < 1 || op > 192) continue;
    const auto w = image(k, Gk, op);
    if (KSX_Reflections_Utilities::hkl_equalr(v, w)) return true;
    if (minus && KSX_Reflections_Utilities::hkl_equalr(v, {-w[0], -w[1], -w[2]})) return true;
  }
  return false;
}

void Write_Group_K(const Little_Group_K& Gk, int Unit) {
  using file_units::write_line;
  const auto& k = Gk.Star_K[0];
  const std::string_view lat = Gk.SpG.Lattice_Letter;
  write_line(Unit, "");
  write_line(Unit, "      PROPAGATION VECTOR GROUP INFORMATION");
  write_line(Unit, "      ====================================");
  write_line(Unit, "");
  write_line(Unit, " => The input propagation vector is: K=(" + vec_f84(k) + " )");
  write_line(Unit, Gk.K_Equiv_Minus_K ? " => K .. IS .. equivalent to -K "
                                      : " => K .. IS NOT .. equivalent to -K ");
  write_line(Unit,
             " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  write_line(Unit,
             "    The list of equivalent k-vectors are also given on the right of operators.     ");
  write_line(Unit, " => The star of K is formed by the following " + fixfmt::I(Gk.Num_Star, 3) +
                       " vectors:");
  write_line(Unit, "");

  // The longest operator text sets the padding, so that the image vectors printed after the texts
  // line up.
  std::size_t w = 0;
  for (int j = 1; j <= Gk.SpG.Multiplicity && j <= 192; ++j) w = std::max(w, op_text(Gk, j).size());

  const std::array<double, 3> mk{-k[0], -k[1], -k[2]};
  for (int i = 1; i <= Gk.Num_Star && i <= 48; ++i) {
    const auto& si = Gk.Star_K[static_cast<std::size_t>(i - 1)];
    const std::string label = fixfmt::pad("k_" + std::to_string(i), 4);
    const std::string prefix =
        (K_Vectors_Equivalent(mk, si, lat) ? std::string("  Eqv. -K: ") : std::string(11, ' ')) +
        label + " = (";
    const int g = Gk.Op_List[static_cast<std::size_t>(193 - i - 1)];
    write_line(Unit, "");
    write_line(Unit, prefix + vec_f84(si) + " )    Op: (" + fixfmt::I(g, 3) + ") " + op_text(Gk, g));
    for (int r = 2; r <= 48; ++r) {
      const int op = Gk.Coset_Ops[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(i - 1)];
      // Operators count from 1, so a zero marks the end of the filled part of this column.
      if (op == 0) break;
      std::string t = op_text(Gk, op);
      t = fixfmt::pad(t, w);
      // The 49 blanks place this entry under the one of the representative: 11 for the -K mark, 4
      // for the label, 4 for the opening bracket, 24 for the vector and 6 up to the operator.
      write_line(Unit, std::string(49, ' ') + "Op: (" + fixfmt::I(op, 3) + ") " + t + "  -> ( " +
                           vec_f84(image(k, Gk, op)) + " )");
    }
  }
  write_line(Unit, "");
  write_line(Unit, " => G_k has the following symmetry operators: ");
  write_line(Unit, "");
  for (int i = 1; i <= Gk.Num_Gk_Ops && i <= 192; ++i) {
    const int op = Gk.Op_List[static_cast<std::size_t>(i - 1)];
    write_line(Unit, "    " + fixfmt::I(i, 3) + " SYMM(" + fixfmt::I(op, 3) + ") = " + op_text(Gk, op));
  }
  if (!Gk.K_Equiv_Minus_K && Gk.SpG.Centred == 1) {
    write_line(Unit, "");
    write_line(Unit,
               " => The original space group is non-centrosymmetric and K is not equivalent to -K");
    write_line(Unit,
               "    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    write_line(Unit,
               "    vector k=-K should be included in applications where final vector components have ");
    write_line(Unit, "    to be real values.   ");
    write_line(Unit, "");
  }
}

}  // namespace KSX_Propagation_Vectors
