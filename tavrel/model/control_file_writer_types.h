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
}  // namespace tavrel
