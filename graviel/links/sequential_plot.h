// The summary file of a sequential refinement (.SEQ) as curves: one per refined quantity, one
// point per refined data file, against the external parameter or the data-file number; the
// selection dialog of the curves shown and the file choice of the sequential plots.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "graviel/model/sequential_plot_types.h"

namespace graviel {

struct Graviel_Job;

// Commands 919-922: kind "seq", "hkl", "dis" or "mic".
void select_tvseq_file(Graviel_Job& G, const std::string& kind);
// Reads TVSEQ_seq (sequential_run.h) into new curves after the loaded patterns.
void lecture_seq_file(Graviel_Job& G);
void skip_background_box(Graviel_Job& G);
// The store made anew for the sequential curves (1000 curves of 1000 points, the settings
// and colours read again, the parameters at their defaults).
void reset_for_sequential_curves(Graviel_Job& G);
// The lines of a sequential file (end-of-line CR dropped, cut at 256 characters); ok tells
// whether it opened.
std::vector<std::string> sequential_file_lines(const std::string& path, bool& ok);
void dialog_box_select_files_seq(Graviel_Job& G, int ncurves);

// The pieces shared by the plots of one sequential item (a distance, a reflection) at a time.
struct Dialog_In_Code;
// The first curve of such a plot: the store made anew keeping the item file, its selection, the
// folder, the X legend and the file names; the plot marked as shown, one pattern.
void start_sequential_curves(Graviel_Job& G, std::string& item_file, int& selected, bool& shown);
// The error arrays of the sequential curves: when the store does not keep one sigma column per
// pattern yet, it does from now on (sigY, sigma and raw_sigma made again, the flags cleared).
void ready_sequential_sigma(Graviel_Job& G);
// The selection dialog's title, "Select <what> to plot:" or, from a phase's command (origin
// "#n"), "Select <what> to plot for phase #n:".
std::string sequential_list_title(const std::string& what, const std::string& origin);
// The list of the items (field 1 at the dialog's left), the selected one chosen (the first when none).
void add_sequential_list(Dialog_In_Code& d, const std::vector<std::string>& items, int selected);
// Shows the built dialog id modal; false, the dialog unloaded, when it is not left with OK.
bool show_sequential_list(int id);
// After the dialog: the plot drawn with its tool-bar buttons (kind of modif_toolbar, unless
// buttons_on), or the pattern given up when the dialog was cancelled.
void show_sequential_curve(Graviel_Job& G, bool buttons_on, const std::string& kind);
// The count of "Number of data files:" on the second line; nullopt when the line is not there,
// and after a box when the count is 0.
std::optional<int> sequential_file_count(Graviel_Job& G, const std::vector<std::string>& lines);
// The curve c read: its sigmas shown when any reaches 0.0001, the plot in the item's own space.
void finish_sequential_curve(Graviel_Job& G, int c, double largest_sigma);
// Moves the selection by step within 1..count; false, the selection kept at the end it would
// pass, when it would leave that range.
bool step_sequential_item(int& selected, int step, int count);

}  // namespace graviel
