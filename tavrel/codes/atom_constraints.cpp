#include "tavrel/codes/atom_constraints.h"

#include <cmath>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"

namespace tavrel {

namespace {

using KSX_Crystallographic_Symmetry::SpaceGroup_Type;

int site_order(const std::array<double, 3>& position, const SpaceGroup_Type& space_group,
               const Site_Stabilizer* stabilizer) {
  if (stabilizer != nullptr) return stabilizer->order;
  Site_Stabilizer s;
  KSX_Crystallographic_Symmetry::get_stabilizer(position, space_group, s.order, s.operators,
                                                s.translations);
  return s.order;
}

// Splits code word c into number and multiplier; a code marked without a number (|m| above
// threshold) gets the next number.
void split_code(double c, double threshold, int& highest, int& n, double& m) {
  n = static_cast<int>(std::fabs(c) / 10.0);
  m = (std::fabs(c) - 10.0 * n) * (c < 0.0 ? -1.0 : 1.0);
  if (n < 1 && std::fabs(m) > threshold) n = ++highest;
}

double code_of(int n, double m) {
  const double w = 10.0 * std::abs(n) + std::fabs(m);
  return m < 0.0 ? -w : w;
}

}  // namespace

void Get_atompos_ctr(const std::array<double, 3>& position, const SpaceGroup_Type& space_group,
                     int& highest, std::array<double, 3>& codes,
                     const Site_Stabilizer* stabilizer, std::optional<int>) {
  if (site_order(position, space_group, stabilizer) >= 2)
    Write_Message_Stop("Get_atompos_ctr: not built yet", true);
  for (double& c : codes) {
    int n = 0;
    double m = 0.0;
    split_code(c, 0.001, highest, n, m);
    c = std::fabs(m) < 0.001 ? 0.0 : code_of(n, m);
  }
}

void get_atombet_ctr(const std::array<double, 3>& position, std::array<double, 6>&,
                     const SpaceGroup_Type& space_group, int& highest,
                     std::array<double, 6>& codes, const Site_Stabilizer* stabilizer,
                     std::optional<int>) {
  std::array<int, 6> n{};
  std::array<double, 6> m{};
  double sum = 0.0;
  for (int k = 0; k < 6; ++k) {
    sum += std::fabs(codes[k]);
    split_code(codes[k], 0.01, highest, n[k], m[k]);
  }
  if (sum < 0.01) return;
  if (site_order(position, space_group, stabilizer) >= 2)
    Write_Message_Stop("get_atombet_ctr: not built yet", true);
  // A site without ties: every refined beta moves with multiplier 1 under its own number.
  for (int k = 0; k < 6; ++k) codes[k] = std::fabs(m[k]) < 0.01 ? 0.0 : code_of(n[k], 1.0);
}

void Convert_Biso_To_Betas(int phase, double b, double b_code, std::array<double, 6>& betas,
                           std::array<double, 6>& codes) {
  const auto& M = Phase_Cells(phase).Orth_Cr_cel;
  static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 6; ++k) {
    const int i = pairs[k][0], j = pairs[k][1];
    double s = 0.0;
    for (int l = 0; l < 3; ++l) s += M[i][l] * M[j][l];
    betas[k] = 0.25 * b * s;
  }
  codes = {b_code, 1.0, 1.0, 1.0, 1.0, 1.0};
}

}  // namespace tavrel
