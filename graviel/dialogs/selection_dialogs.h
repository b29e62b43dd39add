// Dialogs choosing what is drawn among the loaded patterns: the patterns themselves (after a
// multicolumn file is read, and from the Select-files command), the sections of ten patterns,
// the ten counters of the section shown, and the extension of the files gathered into a buffer
// file.
#pragma once

#include <array>
#include <string>
#include "graviel/model/selection_dialogs_types.h"

namespace graviel {

struct Graviel_Job;

// The patterns 1 to Npat + sup, a check box each in columns of 20: trace_pattern,
// nb_pattern_to_plot, num_file_on_screen and select_files. The first shows the caption beside an
// empty box; the second in the box and, when one pattern is left, puts its title in the main
// legend.
void dialog_box_select_files(Graviel_Job& G);
void new_dialog_box_select_files(Graviel_Job& G);
// The seven sections of ten patterns (built once): trace_section, trace_pattern,
// nb_section_to_plot, num_section_to_plot and the main legend.
void dialog_box_select_sections(Graviel_Job& G);
// The ten counters of section num_section_to_plot (built once): trace_pattern, nb_pattern_to_plot.
void dialog_box_select_detecteurs(Graviel_Job& G);
// The extension of the files of a buffer file, as "*.ext"; Lecture_ok false when cancelled or
// unreadable (extension unchanged).
void get_extension_box(Graviel_Job& G, std::string& extension);

}  // namespace graviel
