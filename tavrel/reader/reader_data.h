// The routines and types of reader_data_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/reader_data_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Reads the .spr file of pattern n (Spr_File_Names(n)); Pcr_Error 100 when it cannot be opened.
void Read_Spr_File(job::Refinement_Job& J, int n);
// Phase commands: one stored line of the COMMANDS block, and the FILE_HKL lines of a phase.
void Interpret_Phase_Command(job::Refinement_Job& J, int phase, const std::string& line);
void Apply_Hkl_File_Commands(job::Refinement_Job& J, int phase);
// The reflection file of a phase whose intensities it gives (|Jbt| = 3): its second line, cut to
// 512 characters (empty when the file has fewer lines). A file that cannot be opened stops the
// program with " => Error opening the file <name> when checking <checking>".
std::string Hkl_File_Header(job::Refinement_Job& J, const std::string& name, const std::string& checking);
// The space-group symbol of the phase's reflection files ("SPGR: <symbol>;" on their second
// line) replaces symbol when it names another group.
void Apply_Hkl_File_Space_Group(job::Refinement_Job& J, int phase, std::string& symbol);
// The cell of the reflection file of the phase for the pattern ("CELL:" and six numbers on its
// second line) replaces the cell of the control file when they differ by more than 4 in all.
void Apply_Hkl_File_Cell(job::Refinement_Job& J, int phase, int pattern);
// Special reflections of a phase in a pattern (Nsp_Ref lines).
void Read_Special_Reflections(job::Refinement_Job& J, int phase, int pattern);
// Set block of an integrated-intensity pattern (Uni = 10).
void Read_Pcr_File_Names(job::Refinement_Job& J, int pattern);

// Back to the start state of a read.
void Reset_Reader_Data(job::Refinement_Job& J);

}  // namespace tavrel
