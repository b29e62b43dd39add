// The plot file (.gvz): a keyword text file that holds what redraws a plot: the data files
// with their format numbers (re-read on loading), the patterns drawn and their curve
// features, the selected pattern, the X space, the Y scale, the zoom window, the legends with
// their texts, colours, positions and fonts, the graduations, the frame and the screen colours.
//
// Layout, one item a line (a line beginning with "#" that is none of the position, graduation,
// frame or font lines below is a comment):
//   # GVZ plot file created by Graviel
//   PATTERNS n                          the patterns the plot holds
//   FILE format name                    a data file, read with its format number, in order
//   PATTERN k shown color type size style pen_width     (shown: Y or N)
//   PRF_PATTERN k color type size style pen_width       the features of a profile plot
//   SELECTED k / X_SPACE n / Y_SCALE LINEAR|LOG|SQRT|Y_Q2
//   ZOOM Y|N xmin xmax ymin ymax
//   LEGEND kind write color text        (kind: MAIN, X, Y, FILENAME)
//   #      X LEGEND POSITION AND ROTATION:      x y angle   (and Y, MAIN, FILENAME)
//   AUTO_GRADUATIONS Y|N Y|N            automatic graduations on X and Y
//   # X AND Y GRADUATIONS:  four integers   # FRAME FEATURES:  width and nine integers
//   # TEXT FONTS: and its font lines        COLORS screen text plot frame excluded
//   DATA: X Y TEXT n                    a pattern of n points with one text each, given by the n
//   x y text                            lines that follow, in the X space of the file; it comes
//                                       after the patterns of the files
//   END
// A PRF template (.TPL, headed "# PRF template file created by Graviel") holds the PRF_PATTERN
// features, the position, graduation, frame and font lines and the colours: no data file.
#pragma once

#include <string>
#include "graviel/model/plot_files_types.h"

namespace graviel {

struct Graviel_Job;

// The plot file of the word "last": last.gvz in the program's folder (graviel_path_name).
std::string last_gvz_path(Graviel_Job& G);
// Writes the plot file: "save" asks for the name, "PRF_template" asks for the name of a template, "last" writes last.gvz in the program's
// folder without asking (nothing when the program has no folder, as for graviel.dir). The file replaces an earlier
// one only once it is complete; a write error is reported and the earlier file stays.
void save_as_gvz(Graviel_Job& G, const std::string& kind);
// Writes the plot file to path without asking; false (and a message) when it cannot be written.
bool write_gvz_file(Graviel_Job& G, const std::string& path);
// Reads the plot file current_file_name ("GVZ") and applies it, or ("TPL") applies the template's
// features to the plot shown: the file is checked whole
// first, so that a damaged one changes nothing (Lecture_ok false, gvz_error_line set); then its
// data files are re-read and its features applied.
void lecture_fichier_gvz(Graviel_Job& G, const std::string& kind);
// Checks the plot file name whole without applying it: false (gvz_error_line and
// gvz_error_text set) when it is damaged.
bool gvz_file_valid(Graviel_Job& G, const std::string& name);

}  // namespace graviel

namespace graviel {

// Asks for a name and writes the plot-state file of the plot shown.
void save_as_gvl(Graviel_Job& G);
// Writes the plot-state file to path without asking; false (and a message) when it cannot be.
bool write_gvl_file(Graviel_Job& G, const std::string& path);
// Reads the plot-state file current_file_name into the file list (data_file, nb_pattern_to_plot),
// the kind (file_type.RIETVELD, file_type.MIC), the totals, gvl_legende and the style; a damaged
// file sets Lecture_ok false and message_line to its offending line, and changes nothing.
void lecture_fichier_gvl(Graviel_Job& G);
// Command 111: a plot-state file chosen by the user, its files read again and its state applied.
void open_gvl_file(Graviel_Job& G);

}  // namespace graviel
