// The input files of the outside indexing programs written from the current point list: the
// steps the editors share (title, file name, comment lines, point lines, report, edit and run)
// and the DICVOL06 editor.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

// The values of the DICVOL06 dialog, kept from use to use.
struct Dicvol_Values {
  int N = 0, ITYPE = 0, JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;
  double AMAX = 25.0, BMAX = 25.0, CMAX = 25.0, VOLMIN = 0.0, VOLMAX = 2500.0, BEMIN = 90.0, BEMAX = 125.0;
  double WAVE = 1.540598, POIMOL = 0.0, DENS = 0.0, DELDEN = 0.0, EPS = 0.0, FOM = 10.0;
  int N_IMP = 0, ZERO_search = 0, ZERO_refinement = 0, DV06_option = 0;
};

struct Index_Inputs_Block {
  // The switches that choose the point list written (the points picked with the mouse are
  // select_point_X / select_point_Y of the point picking).
  bool auto_peak_search = false;                       // the automatic peaks are shown
  int peak_search_jobtyp = 1;  // 1 single peaks, 2 Cu, 3 Mo, 4 Co, 5 Fe doublets
  // The TREOR choice and the zero shifts of the ITO and McMaille inputs, kept from use to use.
  int treor_choice = 0;
  double ito_zero = 0.0, mcmaille_zero = 0.0;
  std::optional<Dicvol_Values> dicvol;  // set at the first DICVOL06 dialog
  double no_wave = 0.0;  // the wavelength the dialogs show and set when no pattern is on screen
};

inline constexpr int Dicvol_Dialog = 3473;
inline constexpr int Treor_Dialog = 3474;
inline constexpr int Ito_Dialog = 3475;
inline constexpr int Mcmaille_Dialog = 3476;

// "Save points for DICVOL06" (command 410): the dialog, the .dic file, the edit and run offers.
void dialog_box_dicvol06(Graviel_Job& G);
// The command with its refusal when no point is selected and no peak found.
void save_points_for_dicvol(Graviel_Job& G);

// "Save points for TREOR" (411), "Save points for ITO" (412), "Save points for McMaille" (413).
void dialog_box_treor(Graviel_Job& G);
void dialog_box_ito(Graviel_Job& G);
void dialog_box_mcmaille(Graviel_Job& G);
// The commands with their refusals (no point list, too few points, not in 2theta).
void save_points_for_treor(Graviel_Job& G);
void save_points_for_ito(Graviel_Job& G);
void save_points_for_mcmaille(Graviel_Job& G);

// ---- Shared steps ----
// The input file's name: the current pattern's bare file name cut before its first ".",
// followed by ext, in the working folder.
std::string index_input_path(Graviel_Job& G, const std::string& ext);
// The comment lines of the data file, its format and (by peak_search_jobtyp) the wavelengths.
std::string index_comment_lines(Graviel_Job& G, double wave);
// ISUP (0, 1 or 2) and the point lines, k(2X,F12.5) each.
int index_point_code(Graviel_Job& G);
std::string index_point_lines(Graviel_Job& G);
// Writes text to path, reports "<name> file has been created", closes the editor's help window
// (when one is given and still open), then offers to edit the file and to run the program
// number / path on it.
bool write_index_input(Graviel_Job& G, const std::string& path, const std::string& text, const std::string& program_name,
                       int number, const std::string& program, int* help_window = nullptr);

}  // namespace graviel
