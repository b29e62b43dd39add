// The format choosers of the plotting program: the pattern formats (dialog 3520) and the
// result-file formats (dialog 3522).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// Lets the user pick a pattern format 1 to 16: Num_file_format (0 when cancelled) and the
// file-type filter of that format ("description|patterns").
void dialog_box_format(Graviel_Job& G, std::string& file_filter);
// Lets the user pick a result format 100 to 106: Num_file_format, the prof_fit_type member,
// click_on_ok, and the file-type filter.
void select_rietveld_format(Graviel_Job& G, std::string& file_filter);

}  // namespace graviel
