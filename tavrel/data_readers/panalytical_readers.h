// Readers of the PANalytical pattern files, chosen by the data file's extension for Ins 13:
// JCP (JCAMP-type "##" header and an X++(Y..Y) block), UDF (comma-closed key lines and a block
// of counts), CSV (key,value header closed by "[Scan points]", then x,y lines) and XRDML (XML:
// the first 2Theta scan, in the 1.x and 2.x schemas).
#pragma once

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

// Each reads the open data file from its start into pattern p; a file it cannot use stops the
// run with a message naming the file.
void Read_JCP_Data(job::Refinement_Job& J, int p);
void Read_UDF_Data(job::Refinement_Job& J, int p);
void Read_CSV_Data(job::Refinement_Job& J, int p);
void Read_XRDML_Data(job::Refinement_Job& J, int p);

}  // namespace tavrel
