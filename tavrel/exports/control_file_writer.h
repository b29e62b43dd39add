// Writer of the updated control file.
#pragma once

namespace tavrel {

// Writes the control file with the current parameter values: the .pcr file when Pcr is 1, the
// .new file when Pcr is 2; sy and sd are the two character-plot steps.
void Write_Control_File(int sy, int sd);

}  // namespace tavrel
