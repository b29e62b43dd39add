// The block of plot_files and the types it is made of, without the routines
// (declared in graviel/plotfiles/plot_files.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Plot_Files_Block {
  bool fichier_gvz = false, fichier_gvz_comm = false;  // a plot file is being / was loaded
  // The pattern of the last plot file that carries one text per point (its "DATA: X Y TEXT" block;
  // the texts are in the reflection records): set with fichier_gvz_comm, 0 when none.
  int special_pat = 0;
  int gvz_error_line = 0;       // line of the last plot file that could not be read (0: none)
  std::string gvz_error_text;   // what was wrong on it
  std::string last_gvz_written;  // the plot file written last (blank: none)
  // The plot-state file (.gvl): a list of the data files with their format numbers and the kind
  // of plot, the total shifts and offsets, the main legend, the screen colours, the graduation,
  // frame, legend-position and font lines. Layout, one item a line:
  //   [GVL plot state file created by Graviel]
  //   [Kind]: PATTERNS|RIETVELD|MIC
  //   [Files]: n        then n lines "format name"
  //   [Shifts and offsets]: total_shift_x total_shift_y total_offset_x total_offset_y
  //   [Legend]: text    [Colors]: screen text plot frame
  //   [X and Y graduations]: (4I3)   [Frame features]: (F5.2, 9(2X, I3))
  //   "   X legend:     ", "   Y legend:     ", " main title:     ", "files names:     " x y angle
  //   [TEXT FONTS]: and its font lines      [End]
  bool fichier_gvl = false;   // a plot-state file is being loaded
  std::string message_line;  // the line of the last plot-state file that could not be read
};

}  // namespace graviel
