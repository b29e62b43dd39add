// Files and listing blocks that close a run: the sequential summary <code>.seq (one block per
// run of a sequence) and the table of array dimensions at the end of the listing.
#pragma once

namespace tavrel {

// Appends the run's block to <code>.seq: a new file when Rpa = -3 (Rpa then becomes -2, so
// that the following runs of the sequence append), else appended to the existing file.
void Write_Sequential_Summary();

// The dynamic and fixed array limits of the run, to the listing unit.
void Write_Dimensions_Report(int unit);

}  // namespace tavrel
