// The scans of a multiscan UXD file saved one file each.
#pragma once

namespace graviel {

struct Graviel_Job;

// Writes every loaded scan of a multiscan UXD file (format 56) as X, Y columns headed by a
// comment line, to NAME_scan_K.xy beside the data file (K from 1 in the order of the slots), each
// through a temporary file renamed into place. Reports the files written, that no multiscan file
// is loaded, or the first write error (" => Error writing file: NAME (reason)"; the earlier file
// stays and no further scan is written). Returns the number of files written.
int save_as_single_scans(Graviel_Job& G);

}  // namespace graviel
