// Observed pattern reader: reads the observed powder pattern of one pattern of the run from its
// data file into the point arrays (TXV, Y, VAR, IWW; global_arrays.h) and the pattern's
// NPTS, Thmin, Step, Thmax, Constant_Step, Variance_Ratio, Numor, Tsample and Ymax
// (control_data.h). The layout is chosen by the pattern's Ins (and for Ins 13 by the extension
// of the data file):
//   0 free format (header Thmin Step Thmax, or a BANK line, then the counts)
//   10 free-format x, y, sigma lines with an optional XYDATA heading
//   12 GSAS powder data, one bank per pattern (gsas_reader.h)
//   9 UXD (uxd_reader.h), 13 PANalytical JCP, UDF, CSV or XRDML by the extension
//   (panalytical_readers.h)
//   1 and 3 counter-weighted two-axis data, 2 the 400-channel detector, 4 and -4 synchrotron
//   data, 5 and 7 counts with monitors or standard deviations, 6 multidetector counts, 8 count
//   and sigma blocks, 11 and -11 variable counting time, 14 and -14 multi-bank time of flight
// Every failure stops the run (Program_Stop) with its message; the lines before it name the
// data file and its line. Nothing of a partly read pattern is used afterwards.
//
// Consecutive patterns that name the same data file (name and extension) read it from one open
// file: the next pattern starts at the line after the previous pattern's data.
#pragma once

#include <optional>
#include <string>

#include "patterns/ksx_pattern_layouts.h"

namespace tavrel {

// Reads the observed data of pattern p (1..Num_Patterns).
void Read_Pattern_Data(int p);

// The format steps, each run by Read_Pattern_Data on the open data file after its entry set-up
// and followed by its common end.
void Read_Free_Format_Pattern(int p);  // Ins 0
void Read_XY_Sigma_Data(int p);        // Ins 10
void Read_QA7_Data(int p);             // Ins 1
void Read_400_Channel_Data(int p);     // Ins 2
void Read_QB3_Data(int p);             // Ins 3
void Read_Synchrotron_Sigma_Data(int p);  // Ins 4
void Read_Synchrotron_Scans(int p);    // Ins -4
void Read_K53_Data(int p);             // Ins 5
void Read_Multidetector_Data(int p);   // Ins 6
void Read_Triplet_Data(int p);         // Ins 7
void Read_Count_Sigma_Blocks(int p);   // Ins 8
void Read_Variable_Time_Data(int p);   // Ins 11 and -11
void Read_TOF_Multibank_Data(int p);   // Ins 14 and -14

// Writes the "DATT " line of pattern p to the .rpa file (when Rpa > 0).
void Write_DATT_Line(int p);

}  // namespace tavrel
