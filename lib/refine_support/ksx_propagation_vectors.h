// Little group of a propagation vector: equivalence of k vectors, the little group G_k, the
// star of k with the coset decomposition of the group, and a text report of all of it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"

namespace KSX_Propagation_Vectors {

// The space group (a full copy, whose operator numbers the fields below refer to) followed by
// the little group of k. Operator numbers are 1-based: operator g is SpG.Ops[g-1].
struct Little_Group_K {
  KSX_Crystallographic_Symmetry::SpaceGroup_Type SpG{};
  int Num_Gk_Ops = 0;
  bool K_Equiv_Minus_K = false;
  // Op_List[p-1] = design position p: 1 .. Num_Gk_Ops the operators of G_k; 192, 191, ...
  // downwards the coset representatives of star members 1, 2, ...
  std::array<int, 192> Op_List{};
  // Coset_Ops[r-1][i-1] = row r of column i (star member i).
  std::array<std::array<int, 48>, 48> Coset_Ops{};
  int Num_Star = 0;
  // Star_K[i-1] = star member i.
  std::array<std::array<double, 3>, 48> Star_K{};
};

// k1 - k2 is a vector of the reciprocal lattice of the centred lattice named by the first
// character of Lattice.
bool K_Vectors_Equivalent(const std::array<double, 3>& k1, const std::array<double, 3>& k2,
                          std::string_view Lattice);
// k and -k are equivalent (2k belongs to the reciprocal lattice).
bool Test_K_Minus_K(const std::array<double, 3>& k, std::string_view Lattice);
// Builds the little group, the star and the coset decomposition of k in Group into Gk.
void Build_Little_Group_K(const std::array<double, 3>& k,
                          const KSX_Crystallographic_Symmetry::SpaceGroup_Type& Group,
                          Little_Group_K& Gk);
// v is k R for an operator of G_k (or, with With_Minus true, -k R when -k is equivalent to k
// and the group is not centrosymmetric at the origin). Direct comparison, no lattice vector.
bool K_Is_In_Star(const std::array<double, 3>& k, const std::array<double, 3>& v,
                  const Little_Group_K& Gk, std::optional<bool> With_Minus = std::nullopt);
// Writes the report of the little group to Unit.
void Write_Group_K(const Little_Group_K& Gk, int Unit = file_units::Stdout_Unit);

}  // namespace KSX_Propagation_Vectors
