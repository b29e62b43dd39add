// Refinement code words: every refinable value of the control data carries a code word w beside
// it. Its parameter number is n = int(|w| / 10), its multiplier m = (|w| - 10 n) with the sign of
// w: n >= 1 refines the value as parameter n (values under one number move together, each by the
// shift times its multiplier); n = 0 with |m| > 0.001 marks it for the automatic numbering;
// |w| <= 0.001 keeps it fixed.
//
// Decoded form: the code array holds m in place of w and the parallel number array holds n.
// The five blocks are Atom_Params, Prop_Vectors, the populations of the magnetic
// domain sets (numbers held as reals), Phase_Pattern_Params and Pattern_Params. The run set-up
// decodes at its start, encodes at once and decodes again after the steps that change codes;
// the writer of the control file encodes before writing while Codes_Decoded is true.
//
// A code naming a parameter above MaxPARAM is reported through Pcr_Error = 100 and two lines of
// Pcr_Messages (the run driver prints them and stops); nothing here prints or stops.
#pragma once

#include "tavrel/model/control_limits.h"
#include "math/ksx_array.h"

namespace tavrel {
}  // namespace tavrel
