// The routines and types of control_file_reader_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/control_file_reader_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Reads the control file into the job. The console program calls it without the switch; 1
// makes Ls2 of pattern 1 equal to 4 when no pattern has it.
void Read_Control_File(job::Refinement_Job& J, std::optional<int> reader_switch = std::nullopt);

// Block readers, in the order of the file.
void Read_Pcr_Blocks(job::Refinement_Job& J);
void Read_Pattern_Vary_Fix(job::Refinement_Job& J, int pattern);
void Read_Pcr_Phase(job::Refinement_Job& J, int phase, int& nat);
void Read_Pcr_Basis_Functions(job::Refinement_Job& J, int phase, const std::string& spg_symbol);
void Read_Pcr_Atoms(job::Refinement_Job& J, int phase, int nat);
void Read_Pcr_Profile(job::Refinement_Job& J, int phase);
void Read_Pcr_Restraints(job::Refinement_Job& J, int phase);

// Atom-label tests.
bool Has_No_Digit(const std::string& text);
bool Label_Number_Is_One(const std::string& label);

}  // namespace tavrel
