// GSAS powder data reader: one bank of a GSAS standard powder data file per call, with the data
// types STD, ESD and ALT and the binnings CONST (also written CONS) and, for ALT, RALF.
// Consecutive patterns naming the same file take its banks in order.
#pragma once

#include <array>
#include <string>

namespace tavrel {

// Reads the next bank of the open data file into pattern p (called by Read_Pattern_Data for
// Ins 12). Stops the run on a file it cannot use.
void Read_GSAS_Data(int p);

}  // namespace tavrel
