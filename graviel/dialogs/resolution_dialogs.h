// Dialogs of the instrumental resolution: the diffractometer presets and the user's U, V, W, Z
// (the profile fits ask them when a pattern has none), the parameters and 2theta range of the
// resolution curves, and the kind of resolution function of a resolution file.
//
// Each dialog is built at its first use and kept loaded: a later use shows what was left in it
// (the button checked, the texts typed, the replacements of empty fields), not the current
// values. Numbers are read back in free format in the order of the fields; the first field that
// does not read as a number ends the dialog's action without a message, the values read before
// it staying stored.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

inline constexpr int Diffractometer_Dialog = 3640;
inline constexpr int UVW_Dialog = 3641;
inline constexpr int Caglioti_Dialog = 3642;
inline constexpr int IRF_HG_HL_Dialog = 3643;
inline constexpr int IRF_Range_Dialog = 3644;
inline constexpr int IRESO_Dialog = 3645;

// The instrument table: captions (64 characters, beginning with two blanks) and U, V, W of
// codes 1-7; caption 8 is the user's own values.
struct Diffractometer_Preset {
  const char* caption;
  double U, V, W;
};
extern const Diffractometer_Preset Diffractometer_Table[8];

// The preset or the user's values for the current pattern: my_diffracto(num_file_on_screen) 1-8,
// or 0 when none was chosen; entries 4-6 (4-7 for the user's) of the profile-fit set.
void dialog_box_diffractometer(Graviel_Job& G);
// The user's U, V, W, Z: entries 4-7, my_U..my_Z and click_on_ok.
void dialog_box_u_v_w(Graviel_Job& G);

// U, V, W, Z of the modified Caglioti law and the 2theta range: entries 4-7, my_U..my_Z.
void dialog_box_caglioti_params(Graviel_Job& G, double& tth_min, double& tth_max);
// The six parameters of the resolution function in the form of mode 1 or -1 and the range.
void dialog_box_irf_hg_hl(Graviel_Job& G, double& tth_min, double& tth_max, int mode);
// The 2theta range of a tabulated resolution.
void dialog_box_irf_ireso_4(Graviel_Job& G, double& tth_min, double& tth_max);

// The kind of a resolution file: IRESO, data_tof / data_2theta and click_on_ok (Cancel: IRESO 0).
void select_ireso_value(Graviel_Job& G);

// Forgets the dialogs built (the next use builds them again): the program's start.
void reset_resolution_dialogs();

}  // namespace graviel
