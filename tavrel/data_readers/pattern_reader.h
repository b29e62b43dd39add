// The routines and types of pattern_reader_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/pattern_reader_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Reads the observed data of pattern p (1..Pattern_Count).
void Read_Pattern_Data(job::Refinement_Job& J, int p);

// The format steps, each run by Read_Pattern_Data on the open data file after its entry set-up
// and followed by its common end.
void Read_Free_Format_Pattern(job::Refinement_Job& J, int p);  // Ins 0
void Read_XY_Sigma_Data(job::Refinement_Job& J, int p);        // Ins 10
void Read_QA7_Data(job::Refinement_Job& J, int p);             // Ins 1
void Read_400_Channel_Data(job::Refinement_Job& J, int p);     // Ins 2
void Read_QB3_Data(job::Refinement_Job& J, int p);             // Ins 3
void Read_Synchrotron_Sigma_Data(job::Refinement_Job& J, int p);  // Ins 4
void Read_Synchrotron_Scans(job::Refinement_Job& J, int p);    // Ins -4
void Read_K53_Data(job::Refinement_Job& J, int p);             // Ins 5
void Read_Multidetector_Data(job::Refinement_Job& J, int p);   // Ins 6
void Read_Triplet_Data(job::Refinement_Job& J, int p);         // Ins 7
void Read_Count_Sigma_Blocks(job::Refinement_Job& J, int p);   // Ins 8
void Read_Variable_Time_Data(job::Refinement_Job& J, int p);   // Ins 11 and -11
void Read_TOF_Multibank_Data(job::Refinement_Job& J, int p);   // Ins 14 and -14

// Writes the "DATT " line of pattern p to the .rpa file (when Rpa > 0).
void Write_DATT_Line(job::Refinement_Job& J, int p);

}  // namespace tavrel
