// The writers of the File menu and of the point and peak commands: the current pattern as an
// XY file in a chosen range or as a free-format INSTRM_0 file, a calculated pattern, the
// background and selected points (offered before they are lost), the peaks of the automatic
// search, and the picture of the plot as PostScript, HPGL or a bitmap. Each file goes through a
// temporary file renamed into place; a write error is reported (" => Error writing file: NAME
// (reason)") and the earlier file stays.
#pragma once

#include <optional>
#include <string>
#include "graviel/model/data_writers_types.h"

namespace graviel {

struct Graviel_Job;

// The name the user gives in the save chooser of the data folder (with ending added when it has
// no extension); nothing on Cancel or a blank name.
std::optional<std::string> ask_name(Graviel_Job& G, const std::string& title, const std::string& filter, const std::string& ending);
// The current pattern between the limits asked (header or not) as X, Y columns: mode blank asks
// the range and the name; "CMD" writes beside the data file without asking (command_file.h).
void save_as_xy_interactive(Graviel_Job& G);
// The current pattern on an even 2theta grid (start step end line, then the intensities): the
// range, step and layout asked, except in mode "CMD", which writes NAME_INSTRM0.dat beside the
// data file over the whole range of the pattern. False when nothing was written.
bool save_as_instrm_0_file(Graviel_Job& G, const std::string& mode);
// The X and Y columns ticked in the column dialog as a multicolumn .XYN file (fields of 16
// characters; a pattern with fewer points leaves its fields blank).
void save_as_multi_file(Graviel_Job& G);
// The patterns ticked in the column dialog as an XYY file: the column titles, then each pattern's
// points with X in the first column and Y (and its sigma) in the pattern's own column.
void save_as_xyy_file(Graviel_Job& G);
// Pattern p (the calculated curve after the loaded patterns) as X, Y columns, headed by its
// comment, to a file the user chooses.
void save_as_sup_file(Graviel_Job& G, int p);
// When there are background (selected) points, asks whether to save them and to which file.
void save_background_points(Graviel_Job& G);
void save_selected_points(Graviel_Job& G);
// The peaks of the automatic search: position, intensity, background (.PRN form: position and
// intensity only).
void save_peak_search_results(Graviel_Job& G);
// The picture of the main window. A blank name asks for it; "CMD" writes the command mode's
// default name (graviel_eps.EPS, graviel_bmp.BMP) in the working folder.
void create_postscript_file(Graviel_Job& G, const std::string& name);
void create_hpgl_file(Graviel_Job& G);
void create_bmp_file(Graviel_Job& G, const std::string& name);

// The file the command-mode writers use for the current pattern: its data file's name without
// the extension, followed by ending.
std::string command_output_name(Graviel_Job& G, const std::string& ending);

}  // namespace graviel
