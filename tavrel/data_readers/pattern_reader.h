// Observed pattern reader: reads the observed powder pattern of one pattern of the run from its
// data file into the point arrays (TXV, Y, VAR) and the pattern's NPTS, Thmin, Step, Thmax and
// Constant_Step; every failure stops the run with its message.
#pragma once

namespace tavrel {

// Reads the observed data of pattern p (1..Num_Patterns).
void Read_Pattern_Data(int p);

}  // namespace tavrel
