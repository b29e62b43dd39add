// Control-file reader: turns the control file open on unit 1 into the control data model.
// It never stops the program: failures leave Pcr_Error non-zero with the lines of
// Pcr_Messages (132 characters each), the last of them naming the control file and the line;
// the resolution-file reader reports through Run_Error. The run driver tests both and stops.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

inline constexpr int Editor_Max_Background = 200;
// Unit of the control file (opened by the run driver).
inline constexpr int Pcr_Unit = 1;

// Block readers, in the order of the file.
void Read_Pcr_Blocks();
void Read_Pattern_Vary_Fix(int pattern);
void Read_Pcr_Phase(int phase, int& nat);
void Read_Pcr_Basis_Functions(int phase, const std::string& spg_symbol);
void Read_Pcr_Atoms(int phase, int nat);
void Read_Pcr_Profile(int phase);
void Read_Pcr_Restraints(int phase);

// Atom-label tests.
bool Has_No_Digit(const std::string& text);
bool Label_Number_Is_One(const std::string& label);

}  // namespace tavrel
