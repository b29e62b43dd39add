// File-opening service: every file of a run is opened here by an option number, which fixes
// the file's name (derived from the code File_Names(0), the data-file name of the pattern, the
// pattern suffix "_<n>" of multi-pattern runs and the phase number), its unit and its mode.
// Callers never build these names. A failure sets Run_Error and Run_Error_Text and returns.
//
// Output files that replace an older one are written to a temporary file beside it and renamed
// into place when the unit is closed normally (file_units Mode::Replace); Discard_Run_Files
// drops them after a stop on an error, so the previous files of those names stay as they were.
// A file that cannot be written or moved into place is reported when it is closed. The control
// file is opened for reading only; its update goes through option 16.
//
// Options (unit: names):
//   -12 (12) <code><sfx>.bac, then <data>.bac, written     -1 (1) <code>.new     1 (1) <code>.pcr
//   2 (7, 8) <code>.out and <code>.sum   3 (3) <code>.sym   4 (2) <code>.rpa appended
//   5 (4) the data file, extensions tried   6 (15) the reflection input   7 (9) <code><sfx>.fou
//   8 (10) <code><sfx>.hkl   9 (11) <code>.sav appended   10 (16) <code><ph><sfx>.hkl
//   11 (17) <code><sfx>.prf, or <code><sfx><|k|>.prf for k <= -2   12 (12) background input
//   13 (13) the resolution file   14 (14) <code>.sim   15 (18) <code><ph>.sch
//   16 (19) <code>.new   17 (21) <code>.ins (n = 0) or <code>.inp   18 (22) <code><ph>.atm
//   19 (23) <code><ph><sfx>.sub   20 (24) <code>.shp, then global.shp
//   21 (25) <code><sfx>.cor, then cor<sfx>.cor   22 (26) <code><ph><sfx>_cltr.int (n > 1)
//   24 (29) <code><ph><sfx>.mic   25 (31) <code>.spf   26 (32) edma.input
//   1000: switches the pattern suffix on.
#pragma once

#include <string>
#include <vector>

namespace tavrel {

// Units of the files of a run.
namespace Unit {
inline constexpr int Control = 1, Rpa = 2, Sym = 3, Data = 4, Listing = 7, Summary = 8, Fou = 9,
                     Hkl = 10, Sav = 11, Background = 12, Resolution = 13, Sim = 14,
                     Hkl_Input = 15, Hkl_Phase = 16, Prf = 17, Sch = 18, New_Pcr = 19, Ins = 21,
                     Atm = 22, Sub = 23, Shape = 24, Cor = 25, Cltr = 26, Mic = 29, Spf = 31,
                     Edma = 32, Log = 34, Dimensions = 99;
}
// A file that the job reads or writes through the service. An output that is the same file as
// an input of the job (the same device and inode) is refused, so that no result replaces the
// data it comes from; the exceptions are the files the design rewrites: the control file
// (option 16), the phase's reflection list read under the code's own name (option 10) and the
// background file (option -12).
struct Job_File {
  std::string Name;      // as opened, for the messages
  std::string Path;      // the absolute path, for the comparison
  int Rewritten_By = 0;  // the output option that may rewrite this input, 0 for none
};

// The listing (.out) unit under the name the computing routines write to.
inline constexpr int Listing_Unit = Unit::Listing;

}  // namespace tavrel
