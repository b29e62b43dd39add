// The settings writer: saves the current settings into graviel_file_setup (the "Save settings"
// command and the end of the applications dialog).
#pragma once

namespace graviel {

struct Graviel_Job;

// Writes graviel.set through a temporary file renamed into place: a box of asterisks, then every
// section the settings reader reads, made from the current settings. A section of the earlier
// file that the program does not read back (user file types, file extensions and the like, or
// one it does not know) is copied as it stood. Returns false after reporting a write error (the
// earlier file stays); confirms with a message when report is true.
bool save_graviel_setup(Graviel_Job& G, bool report = true);

}  // namespace graviel
