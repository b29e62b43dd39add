// The Calculations menu of the main window: the selection modes of the plot (profile fit,
// peaks, background points), their edit flags and the commands that start fits and write the
// peak files.
#pragma once

namespace graviel2006 {

inline bool InsertPeak = false, DeletePeak = false;
inline bool InsertBackgroundPoint = false, DeleteBackgroundPoint = false;

// One command of the Calculations menu; false for a command that is not one of them.
bool Calculation_Command(int command);

}  // namespace graviel2006
