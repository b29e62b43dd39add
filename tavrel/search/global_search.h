// The routines and types of global_search_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/global_search_types.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/reflections/fast_structure_factors.h"

namespace tavrel {

// Clears the solution store and the run-wide switches of the searches (start of every job).
void Reset_Search_State(job::Refinement_Job& J);

// ---- Places and solutions ----
// Number of atoms of the phases before phase ph.
int Search_Atom_Offset(job::Refinement_Job& J, int ph);
// Inserts the current configuration of the selected parameters of the phase as solution sol,
// shifting the later ones down; list_flag != 0 lists it.
void Store_Solution(job::Refinement_Job& J, int pattern, int sol, int config_no, int phase, int offset, int nat, double cost,
                    int list_flag);
// The heading of the list of best configurations of a search for phase: the heading with the
// phase number and the number of reflections (Num_Ref) each configuration was judged on, on the
// screen and in the listing and summary files; the list of solutions follows it.
void write_best_configurations_heading(job::Refinement_Job& J, const std::string& heading, int phase);
// Gives every selected parameter of the phase the value of solution 1 (all places).
void Apply_Solution(job::Refinement_Job& J, int pattern, int phase, int offset, int nat);
// Draws every selected parameter carried by the atom and phase-pattern places uniformly in its
// limits (one number per parameter, in scan order).
void Draw_Random_Configuration(job::Refinement_Job& J, int pattern, int phase, int offset, int nat);
// Writes <code><k>.so for k = min(Nsolu, 9) down to 1: the phase blocks of every phase with the
// atoms of solution k; the data model keeps solution 1 in the atoms.
void Write_Config_Pcr(job::Refinement_Job& J, int pattern);

// ---- Annealing ----
// Cost of the current configuration of the phase over the reflections r_hi down to r_lo: an
// R-factor in percent (or a reduced chi2 when Accept was negative). mode "plot" also fills the
// plotting columns.
void Calc_SA_Cost(job::Refinement_Job& J, int pattern, int phase, int offset, int r_hi, int r_lo, double sum_obs, double& cost,
                  const char* mode = nullptr);
// Moves selected parameter i by delta in the data model (see the annealing driver).
void Apply_SA_Move(job::Refinement_Job& J, int pattern, int phase, int i, int& cursor, int cnt_i, const ksx::Array<int, 1>& atom_list,
                   const ksx::Array<int, 1>& phase_list, const ksx::Array<int, 1>& domain_list, double& delta,
                   bool& halved);
void Run_SimAnneal(job::Refinement_Job& J, int pattern, int npar);
// One frame of a magnetic phase in the movie file on unit (the operators and their texts only
// in the first frame the process writes for the phase).
void Write_SA_Magnetic_Frame(job::Refinement_Job& J, int phase, int offset, int unit);
// The current structure of a symmetry-mode phase on unit 30, opened by the caller.
void Write_SA_Mode_Structure(job::Refinement_Job& J, int phase);

// ---- Parameter utilities ----
// Every position of the orbit of each atom of the phase, (3F14.8,10X,A), the species and label
// beside them while the labels are pending (first frame of the process only).
void Write_Orbit_Positions(job::Refinement_Job& J, int phase, int offset, int unit);
// For the first nsel selected parameters: the place code of the first occurrence (atoms, then
// phase-pattern slots, then domain populations, the later kinds searched only when no earlier
// kind carries it) at index i, further ones after nsel; counts(i) the number found, negative
// for slots and domains.
void Locate_Search_Params(job::Refinement_Job& J, int pattern, int phase, int nat, int offset, int nsel, std::vector<int>& counts,
                          std::vector<int>& atom_codes, std::vector<int>& slot_codes, std::vector<int>& domain_codes);
// IANA(n) = 1 and DVX(n) = its value for every parameter n acting on the phase (first place).
void Mark_Phase_Params(job::Refinement_Job& J, int pattern, int phase, int offset, int nat);
// Gives parameter number the value wherever it acts on the phase (first and later places).
void Set_Search_Param(job::Refinement_Job& J, int pattern, int phase, int offset, int nat, int number, double value);

// ---- Monte-Carlo search ----
void Run_Grid_Search(job::Refinement_Job& J, int pattern);

}  // namespace tavrel
