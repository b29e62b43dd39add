// Dialogs choosing what is drawn among the loaded patterns: the patterns themselves (after a
// multicolumn file is read, and from the Select-files command), the sections of ten patterns,
// the ten counters of the section shown, and the extension of the files gathered into a buffer
// file.
#pragma once

#include <array>
#include <string>

namespace graviel {

struct Graviel_Job;

// A list of check boxes built at the first call and keeping the states of the last OK.
struct Kept_Boxes {
  bool built = false;
  std::array<bool, 10> on{};
};

struct Selection_Dialogs_Block {
  int num_section_to_plot = 0;  // the section drawn when only one is
  Kept_Boxes sections_kept;     // the sections dialog
  Kept_Boxes detectors_kept;    // the detectors dialog, with the pattern before its first counter
  int first_pattern = 0;
};

inline constexpr int Select_Files_Dialog = 3741, New_Select_Files_Dialog = 3742, Select_Sections_Dialog = 3743,
                     Select_Detectors_Dialog = 3744, Extension_Dialog = 3745;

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
