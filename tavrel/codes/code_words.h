// The routines and types of code_words_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/code_words_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The multiplier held in a code array entry of parameter n. While the codes are decoded the
// entry is the multiplier itself; an encoded code word sign(m) (10 n + |m|) is read as well.
double Code_Multiplier(double code, int n);

}  // namespace tavrel

namespace tavrel {

// Decodes all five blocks, sets the start values VALX of the refined parameters and, under
// automatic numbering (Aut, forced on when a pattern is excluded), numbers the marked values.
void Decode_Codes(job::Refinement_Job& J);
// Decodes the phase-and-pattern, pattern, atom, vector and domain blocks with the same rules,
// without numbering and without touching Codes_Decoded, Highest_Code_Number, Refined_Count or
// Aut; highest is the highest number met.
void Decode_Codes_Only(job::Refinement_Job& J, int& highest);
// Decodes the atoms before+1..before+count of a phase (clear: set each code to 0 first);
// highest is raised to every number met. Phases with |Jbt| 2 or 3 are left untouched.
void Decode_Phase_Atom_Codes(job::Refinement_Job& J, int phase, int count, int before, int& highest, bool clear);
// Highest int(|w| / 10) over the encoded code words of the phases and patterns in use.
void Get_Max_Code_Number(job::Refinement_Job& J, int& highest);

// Numbers the values marked for refinement without a number, reuses the numbers no value
// carries and closes the gaps, so that the refined parameters are 1..Refined_Count. highest is
// the highest number present. When the numbering would pass MaxPARAM nothing is changed and the
// bad-code error is reported instead.
void Renumber_Codes(job::Refinement_Job& J, int highest);

// Rebuilds every code word from its number and multiplier (a value without a number keeps its
// mark only under automatic numbering); clears Codes_Decoded.
void Encode_Codes(job::Refinement_Job& J);
// Sets Fixed_Structure of the phases none of whose structural parameters is refined (needs the
// decoded numbers).
void Mark_Fixed_Structures(job::Refinement_Job& J);

// Code word of number n and multiplier m: sign(m) (10 n + |m|).
double Code_Word_Of(int n, double m);

// Parameter number int(|w| / 10) of code word w; INT_MAX when the number does not fit an int
// (|w| of about 2.1e10 or more, or not a number), which is above any MaxPARAM.
int Code_Number(double w);

}  // namespace tavrel
