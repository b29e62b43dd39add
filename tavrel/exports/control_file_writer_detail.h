// The routines and types of control_file_writer_detail_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/control_file_writer_detail_types.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel::control_writer {

// Nre as written: the limits lines of dropped parameters are left out.
int written_Nre(job::Refinement_Job& J);

// Signed values of the quantities kept as magnitudes.
int signed_Nba(job::Refinement_Job& J, int pat);
int written_Nvk(job::Refinement_Job& J, int ph);

// Slot runs of the parameter blocks.
std::vector<double> pp_values(job::Refinement_Job& J, int ph, int pat, std::initializer_list<int> slots);
std::vector<double> pp_codes(job::Refinement_Job& J, int ph, int pat, std::initializer_list<int> slots);
std::vector<double> pp_values(job::Refinement_Job& J, int ph, int pat, int first, int n);
std::vector<double> pp_codes(job::Refinement_Job& J, int ph, int pat, int first, int n);
// The same for the pattern parameters of a pattern.
std::vector<double> pat_values(job::Refinement_Job& J, int pat, int first, int n);
std::vector<double> pat_codes(job::Refinement_Job& J, int pat, int first, int n);

// The blocks, in file order.
void write_pattern_blocks(job::Refinement_Job& J, Out& out, const Context& ctx);  // instrument .. background
void write_phase_head(job::Refinement_Job& J, Out& out, Context& ctx, int ph);  // separator .. symmetry
void write_atoms(job::Refinement_Job& J, Out& out, Context& ctx, int ph, int first_atom);  // atoms of the phase
void write_profile_blocks(job::Refinement_Job& J, Out& out, const Context& ctx, int ph);  // per-pattern blocks
void write_phase_end(job::Refinement_Job& J, Out& out, int ph);  // k vectors, restraints
void write_closing_blocks(job::Refinement_Job& J, Out& out, const Context& ctx);  // limits .. Iscale

}  // namespace tavrel::control_writer
