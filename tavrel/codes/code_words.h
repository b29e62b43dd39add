// Refinement code words of the control data: encoding before the control file is written.
#pragma once

namespace tavrel {

// Set at the end of Decode_Codes, cleared at the end of Encode_Codes: whether every refinable
// place holds a parameter number beside its code word.
inline bool Codes_Decoded = false;

// Rebuilds every code word of the control data from its parameter number and multiplier;
// clears Codes_Decoded.
void Encode_Codes();

}  // namespace tavrel
