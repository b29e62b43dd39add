// The routines and types of listing_blocks_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/listing_blocks_types.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/codes/code_words.h"  // Code_Multiplier
#include "tavrel/file_opening.h"     // Out_Line, Sum_Line, Rpa_Line

namespace tavrel {

// NPAR: the number of refined parameters of the run that the parameter arrays hold.
int Listing_NPAR(job::Refinement_Job& J);

// Resets the state for a call: flags for parameters 1..npar, no clamp.
void Reset_Listing_Call(Listing_Call& call, int npar);

// ---- Multipliers ----
// Multiplies the multiplier held in code by f, in the form the entry has.
void Scale_Multiplier(double& code, int n, double f);

// ---- Shift rule ----
// Applies the cycle's shift of parameter n (multiplier m, relaxation factor r) to value: shift
// and sigma receive the shift computed and the standard deviation; both 0 when n = 0 or n is
// above NPAR (not refined). The value goes through the limits when the control file has a
// limits block. Does not make the record (Record_Shift does).
void Shift_Value(job::Refinement_Job& J, double& value, int n, double m, double r, double& shift, double& sigma,
                 Listing_Call& call);
// The record of parameter n: the first occurrence with m > 0 in the call stores value, sigma,
// shift in VALX, SVALX, DVX. True when this occurrence made it.
bool Record_Shift(job::Refinement_Job& J, double value, int n, double m, double shift, double sigma, Listing_Call& call);
// Shift_Value then Record_Shift.
void Shift_And_Record(job::Refinement_Job& J, double& value, int n, double m, double r, double& shift, double& sigma,
                      Listing_Call& call);

// The limits step of one occurrence: value (in/out), the computed shift, the multiplier of this
// occurrence, parameter n; a clamp is added to clamped. The first occurrence of a limited
// parameter in the call makes the limit test and keeps the parameter's own applied shift in
// SHF(n) (applied change / multiplier); later occurrences move by SHF(n) x their multiplier, so
// parameters tied by multipliers stay tied after a clamp. A zero shift moves nothing.
void Apply_Shift_Box(job::Refinement_Job& J, double& value, double shift, double mult, int n, std::vector<int>& clamped);

// The out-of-limits report of the clamps of the call.
void List_Out_Of_Limits(job::Refinement_Job& J, bool final, const std::vector<int>& clamped);

// ---- Blocks of one phase and of one pattern ----
// Phase heading, summary banner, .rpa phase records and the positional atom block.
void List_Atom_Positions(job::Refinement_Job& J, int phase, Listing_Call& call);
// Displacement vectors, anisotropic factors or rigid-body internal coordinates, form factors.
void List_Atom_Further_Blocks(job::Refinement_Job& J, int phase, Listing_Call& call);
// Non-atomic parameters of a phase in a pattern: update, clamps, cell, and their listing.
// listing_flags and summary_flags are tested on bit 0.
void List_Phase_Shifts(job::Refinement_Job& J, int pattern, int phase, int listing_flags,
                       int summary_flags, Listing_Call& call);
// Global parameters of a pattern, closed by its agreement factors for powder patterns.
void List_Pattern_Globals(job::Refinement_Job& J, int pattern, int cycle, Listing_Call& call);
// Background coefficients of a powder pattern; shift and sigma are the work arrays of the
// pattern's global parameters (index 1..300).
void List_Background_Params(job::Refinement_Job& J, int pattern, bool listed, bool final, std::vector<double>& shift,
                            std::vector<double>& sigma);

}  // namespace tavrel
