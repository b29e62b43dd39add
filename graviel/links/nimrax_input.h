// The Nimrax input file (.sat) from the selected points: the main dialog, the commensurate and
// incommensurate propagation-vector dialogs and the file writer. The record keeps the values
// of the last use for as long as the program runs.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Nimrax_Input {
  std::string title;  // 80
  int Nobser = 0;
  double TOL = 0.0;
  int Nsol = 0, Idat = 0, Ind = 0, K_VT = 0;
  double a = 0.0, b = 0.0, c = 0.0, alpha = 0.0, beta = 0.0, gamma = 0.0, Wavelength = 0.0;
  int IAmax = 0, IBmax = 0, ICmax = 0, NTRIALS = 0, CSYSTEM = 0;
  double delta_A = 0.0, delta_B = 0.0, delta_C = 0.0, delta_ALFA = 0.0, delta_BETA = 0.0, delta_GAMMA = 0.0;
  int Lattice_Type = 0, Harmonics = 0;
  int IAXE = 0, IXY = 0, IZ0 = 0, IYZ = 0, IX0 = 0, IXZ = 0, IY0 = 0, ICOND = 0;
  double Kx_min = 0.0, Kx_max = 1.0, Ky_min = 0.0, Ky_max = 1.0, Kz_min = 0.0, Kz_max = 1.0;
  int ndiv_a = 0, ndiv_b = 0, ndiv_c = 0;
  double R_admis = 0.0;
  std::string heading;  // 80
};

struct Nimrax_Input_Block {
  Nimrax_Input nimrax_module;
};

inline constexpr int Nimrax_Dialog = 3470;
inline constexpr int Nimrax_Kvt0_Dialog = 3471;
inline constexpr int Nimrax_Kvt1_Dialog = 3472;

// "Save points for Nimrax" (command 414): the three steps, each after the one before was accepted.
void save_as_nimrax_file(Graviel_Job& G);
// The command with its refusal when no point is selected and no peak found.
void save_points_for_nimrax(Graviel_Job& G);
void dialog_box_nimrax(Graviel_Job& G);
void dialog_box_kvt_0(Graviel_Job& G);
void dialog_box_kvt_1(Graviel_Job& G);
// Asks the file name and writes the file from nimrax_module and the selected points.
void create_sat_file(Graviel_Job& G);
// 0 when text reads as a real of at least 0.0001, else 1.
void verif_edit_box(const std::string& text, int& error);
// The file's text (what create_sat_file writes).
std::string sat_file_text(Graviel_Job& G);

}  // namespace graviel
