// Refinement commands of a phase (VARY, FIX, FIX_, SAME, DLIM on the phase name line and in the
// lines of its COMMANDS block) and the per-phase state that reading them builds for the
// automatic constraints.
#pragma once

#include <string>
#include <vector>

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

// Longest label list and word lists of the commands; the surplus is ignored.
inline constexpr int Max_Command_Labels = 48;
inline constexpr int Max_Fix_Species = 10;
inline constexpr int Max_Same_Words = 20;

struct Phase_Command_State {
  bool vary_xyz = false, vary_b = false, vary_cell = false;
  double mult_xyz = 0.0, mult_b = 0.0;
  bool fix_xyz = false, fix_b = false, fix_cell = false;
  // Label lists (6 characters each) of VARY and FIX: xyz_, x_, y_, z_, b_.
  std::vector<std::string> vary_xyz_labels, vary_x_labels, vary_y_labels, vary_z_labels,
      vary_b_labels;
  std::vector<std::string> fix_xyz_labels, fix_x_labels, fix_y_labels, fix_z_labels,
      fix_b_labels;
  std::vector<std::string> fix_species;  // FIX_ words, 4 characters
  std::vector<std::string> same_words;   // SAME pairs (scattering type, value), 12 characters
  std::vector<int> same_numbers;         // one parameter number per SAME pair
};

// The DLIM entries of the phase name line (stored in Dlim).
void Read_Phase_Name_Dlim(job::Refinement_Job& J, int phase);
// The state of a phase from its name line and command lines (also their DLIM entries and the
// numbers of the SAME pairs; SAME lines lose their minus signs in the stored command lines).
void Build_Phase_Command_State(job::Refinement_Job& J, int phase, Phase_Command_State& state);

}  // namespace tavrel
