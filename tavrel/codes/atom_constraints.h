// Site-symmetry constraints on the code words of one atom: its coordinates (Get_atompos_ctr)
// and its anisotropic displacement parameters (get_atombet_ctr), and the conversion of an
// isotropic B into the six betas of the phase's cell (Convert_Biso_To_Betas).
//
// A value that the site fixes gets code 0; values that the site ties together refine under one
// parameter number with the multiplier of the tie. Codes marked for refinement without a number
// get the next numbers first; numbers left unused by a tie are closed up by the automatic
// numbering later. Neither routine reports or stops; with a debug unit (an open text unit)
// they write their diagnostic lines to it.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The stabilizer of a position: order, operator positions (the first the identity) and the
// lattice translations that make each operator map the position onto itself.
struct Site_Stabilizer {
  int order = 0;
  std::vector<int> operators;
  std::vector<std::array<double, 3>> translations;
};

// codes: the encoded code words of x, y, z; highest: the highest parameter number handed out.
void Get_atompos_ctr(const std::array<double, 3>& position,
                     const KSX_Crystallographic_Symmetry::SpaceGroup_Type& space_group,
                     int& highest, std::array<double, 3>& codes,
                     const Site_Stabilizer* stabilizer = nullptr,
                     std::optional<int> debug_unit = std::nullopt);
// betas and codes in the order b11 b22 b33 b12 b13 b23.
void get_atombet_ctr(const std::array<double, 3>& position, std::array<double, 6>& betas,
                     const KSX_Crystallographic_Symmetry::SpaceGroup_Type& space_group,
                     int& highest, std::array<double, 6>& codes,
                     const Site_Stabilizer* stabilizer = nullptr,
                     std::optional<int> debug_unit = std::nullopt);
// The control-file editor's variant of get_atombet_ctr: the same reading of the codes, numbering
// and stabilizer, with the ties of the six betas found operator by operator
// (sym_b_relations_st) and merged; mixed terms tied with different multipliers by different
// operators, and ties to a zero multiplier, are fixed at zero. n_par is the highest parameter
// number handed out. With unit, two diagnostic lines are written there.
void Set_Beta_Codes(const std::array<double, 3>& x, std::array<double, 6>& beta,
                    const KSX_Crystallographic_Symmetry::SpaceGroup_Type& group, int& n_par,
                    std::array<double, 6>& codes, const Site_Stabilizer* stabilizer = nullptr,
                    std::optional<int> unit = std::nullopt);
// beta = (B / 4) G* of the phase's cell; b11 takes the code of B, the others 1.0.
void Convert_Biso_To_Betas(job::Refinement_Job& J, int phase, double b, double b_code, std::array<double, 6>& betas,
                           std::array<double, 6>& codes);

}  // namespace tavrel
