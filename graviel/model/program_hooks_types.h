// The calls a folder makes up to the program above it (the shell's reset and close check, the
// settings read again after the store is made again, the main window, the plot's redraw and file information, the fits and tools started by the mouse,
// the X-space dialog, the closing of the stop and waiting boxes), so that the folder does not include the higher one. The shell sets
// them (install_program_hooks) when the defaults are set, init_param, which every start of the
// program, of a test and of a fuzz target runs. A hook left unset does nothing: what a run
// without the program around it needs (no reset, no window, no redraw, no dialog).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Program_Hooks_Block {
  void (*reinitialisation)(Graviel_Job& G) = nullptr;     // the program's reset
  void (*shutdown_check)(Graviel_Job& G) = nullptr;       // the quit question of the main window
  // After the store is made again: the settings file read again, its curve features, then the
  // defaults of the plot state.
  void (*reread_settings)(Graviel_Job& G) = nullptr;
  int (*rw_main)(Graviel_Job& G) = nullptr;               // builds the main window when missing
  void (*dessin)(Graviel_Job& G) = nullptr;               // redraws the plot
  void (*display_file_infos)(Graviel_Job& G) = nullptr;   // the file information window
  // The mouse of the profile fits (constant wavelength, time of flight) while their mode lasts.
  void (*cwl_corvek_proc)(Graviel_Job& G, int event, double fx, double fy) = nullptr;
  void (*tof_corvek_proc)(Graviel_Job& G, int event, double fx, double fy) = nullptr;
  void (*crystallinity_rate)(Graviel_Job& G) = nullptr;   // after the background points
  void (*dialog_box_x_space)(Graviel_Job& G) = nullptr;   // asks the instrument's X variable
  void (*dialog_box_select_files)(Graviel_Job& G) = nullptr;  // the columns of a file to draw
  void (*waiting_proc)() = nullptr;                       // closes the stop and waiting boxes
};

}  // namespace graviel
