// Observed pattern reader: reads the observed powder pattern of one pattern of the run from its
// data file into the point arrays (TXV, Y, VAR, IWW; global_arrays.h) and the pattern's
// NPTS, Thmin, Step, Thmax, Constant_Step, Variance_Ratio, Numor, Tsample and Ymax
// (control_data.h). The layout is chosen by the pattern's Ins (and for Ins 13 by the extension
// of the data file):
//   0 free format (header Thmin Step Thmax, or a BANK line, then the counts)
//   10 free-format x, y, sigma lines with an optional XYDATA heading
//   12 GSAS powder data, one bank per pattern (gsas_reader.h)
//   9, 13 hand-over to the UXD and PANalytical readers
//   1 to 8, 11, 14 and their accepted negative forms: other instrument formats
// Every failure stops the run (Program_Stop) with its message; the lines before it name the
// data file and its line. Nothing of a partly read pattern is used afterwards.
//
// Consecutive patterns that name the same data file (name and extension) read it from one open
// file: the next pattern starts at the line after the previous pattern's data.
#pragma once

#include <string>

namespace tavrel {

// Reader state between calls: 0 no data file open; -1 the data file of the previous pattern
// stays open for the next pattern, positioned after its data.
inline int Data_File_Open = 0;
// Bank or set number of the current data, written in the DATT line of the .rpa file.
inline int Bank_Number = 0;

// Reads the observed data of pattern p (1..Num_Patterns).
void Read_Pattern_Data(int p);

// The format steps, each run by Read_Pattern_Data on the open data file after its entry set-up
// and followed by its common end.
void Read_Free_Format_Pattern(int p);  // Ins 0
void Read_XY_Sigma_Data(int p);        // Ins 10

// Writes the "DATT " line of pattern p to the .rpa file (when Rpa > 0).
void Write_DATT_Line(int p);

}  // namespace tavrel
