// The settings file graviel.set, its second half: the colours, positions and fonts of the texts
// of the plot, the outside-program table, the user programs, the system viewer applications, the
// web links and the actions after a refinement run; then the small file graviel.dir (last
// working folder, last data file and its format).
#pragma once

#include <array>
#include <istream>
#include <string>

namespace graviel {

// A font as the drawing creates it.
struct Font_Description {
  std::string face;
  int size = 0;
  bool italic = false, underline = false, strike_out = false, bold = false;
  double angle = 0.0;
};

// A text of the plot: relative place (0 to 1; a negative position_X of the main title centres
// it), angle in degrees, text, colour, font and whether it is written.
struct Legend_Record {
  double position_X = 0.0, position_Y = 0.0, rotation = 0.0;
  std::string text;
  int color = 0;
  Font_Description font;
  bool write = false;
};

// ---- Texts of the plot (the file-name legend, legend_filename, is in the plot state) ----
inline Legend_Record legend_X, legend_Y, legend_main, legend_PRF_filename;
inline int x_grad_color = 0, y_grad_color = 0, hkl_color = 0;
inline double hkl_angle = 90.0;
inline Font_Description x_grad_font, y_grad_font, hkl_font, symbol_font, dialog_font, dialog_bold_font;

// ---- Standard outside programs, in the order in which missing ones are appended ----
enum Standard_Program_Id {
  Prog_Tavrel, Prog_Tv_Console, Prog_Editor, Prog_Dicvol, Prog_Nimrax, Prog_Treor, Prog_Ito,
  Prog_Scribon, Prog_Gvalsum, Prog_Ombrel, N_Standard_Programs
};
struct Standard_Program {
  std::string path;  // lower case
  int position = 0;  // index into version and nb_dos_arg
};
inline std::array<Standard_Program, N_Standard_Programs> standard_programs;
inline int n_user_programs = 0;

// ---- System viewer applications (stored in upper case) ----
inline std::string browser_path, postscript_viewer_path, pdf_reader_path, bmp_viewer_path,
    hgl_viewer_path, cif_viewer_path;
inline int n_web_sites = 0;

// ---- After a refinement run ----
inline int after_run_plot_prf = 1, after_run_edit_pcr = 0, after_run_edit_new = 0,
           after_run_edit_scribon = 0, after_run_draw_vzm = 0;

// ---- Last files ----
inline std::string last_pattern_file, last_raw_file, last_profile_file, last_gvz_file;
inline int data_format = 1;

// Reads the sections above from graviel_file_setup when file_found (otherwise only the
// defaults), then graviel.dir in the GRAVIEL folder.
void read_graviel_set_suite(bool& file_found);

// Reads the next line of in and takes a colour from the text after its ":" (an integer or
// "RGB(r,g,b)"). ok false when the line does not read or the value does not decode; a blank
// value changes nothing.
void read_color(std::istream& in, int& colour, bool& ok);

}  // namespace graviel
