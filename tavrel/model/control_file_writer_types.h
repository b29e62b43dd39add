// Writer of the updated control file: the refined state of the run written back in the layout
// the control-file reader reads, so that the next run starts from the refined values.
//
// The file is the control file itself when Pcr = 1, else <code>.new. It is written through a
// temporary file renamed into place, so a failed write leaves the previous file as it was; a
// failure (open, write or rename) sets Run_Error with a message naming the file, and the
// message is also written through Write_Message.
//
// Values the reader keeps as a magnitude and a sign flag (Nba, Ratio, muR under Iabscor 4,
// Accept, the steps of limit lines, Nvk) are written with their sign; the data model keeps the
// magnitudes, so the writer can run again with the same result. The only changes it makes to
// the data model: the code words are re-encoded when they are decoded, and, under the Aut check
// of a profile-matching phase without intensities, the number of refined parameters becomes 0.
#pragma once

#include <string>
#include <vector>

namespace tavrel {

// Writes the updated control file; Iscale and Idif go to the lines of the patterns with Ppl = 1.
void Write_Control_File(int& Iscale, int& Idif);

// The lines Write_Control_File writes (same data-model effects), without opening any file.
// A place whose multiplier has become too small for its code field (halved at a limit again
// and again) is written fixed, never as a code that reads back with a zero multiplier; a
// parameter left without places is dropped and the later numbers move down (count, limits and
// linear restraints follow).
std::vector<std::string> Control_File_Lines(int Iscale, int Idif);

// After Control_File_Lines: one warning per parameter that has a place written fixed, on the
// console and in the listing (Write_Control_File does this).
void Report_Fixed_Multipliers();

}  // namespace tavrel
