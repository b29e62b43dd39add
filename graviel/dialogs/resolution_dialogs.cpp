// Dialogs of the instrumental resolution (resolution_dialogs.h).
#include "graviel/dialogs/resolution_dialogs.h"

#include <cmath>
#include <optional>
#include <string>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "platform/core/dialogs.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {

// Code 2: its caption says U=0.016, which is the value applied.
const Diffractometer_Preset Diffractometer_Table[8] = {
    {"  conventionnal diffractometer (U=0.008; V=-0.008; W=0.009)", 0.008, -0.008, 0.009},
    {"  INEL CPS120 (U=0.016; V=-0.01; W=0.008)", 0.016, -0.01, 0.008},
    {"  synchrotron radiation (U=0.0; V=0.0; W=0.002)", 0.0, 0.0, 0.002},
    {"  K57 (Pendrix) l=2.343A (U=0.113; V=-0.208; W=0.223)", 0.113, -0.208, 0.223},
    {"  K53 (Pendrix) l=2.42A  (U=0.81 ; V=-0.28 ; W=0.08)", 0.81, -0.28, 0.08},
    {"  7W4 (Pendrix) l=1.225A (U=0.306; V=-0.468; W=0.236)", 0.306, -0.468, 0.236},
    {"  QC5 (Ostrel) l=1.59A  (U=0.086; V=-0.229; W=0.254)", 0.086, -0.229, 0.254},
    {"  other diffractometer (enter your own U,V,W values)", 0.0, 0.0, 0.0},
};

namespace {

using platform::Field_Kind;
constexpr int OK = 1;

int exit_button() { return pull_kit::WInfoDialog(pull_kit::Exit_Button); }

std::string text_of(int n) { return trim(adjustl(get_text(n))); }
void put_text(int n, const std::string& t) { pull_kit::WDialogPutString(item(n), t); }

// The text of a number as the fields start with it (16 characters at most).
std::string start_text(double v) {
  std::string s = number_text(v);
  if (s.size() > 16) s.resize(16);
  return s;
}

// An edit field of the resolution dialogs: 40 wide, holding a text of 16 characters (typing
// stops there), starting with the number's text.
void edit(Dialog_In_Code& d, int n, double v, int x, int y) {
  d.add(n, Field_Kind::Text, start_text(v), x, y, 40).max_length = 16;
}

// A heading of the dialogs, in the program's bold font.
void heading(Graviel_Job& G, Dialog_In_Code& d, int n, const std::string& text, int x, int y, int width) {
  set_field_font(d.add(n, Field_Kind::Label, text, x, y, width), G.Text_Fonts.bold_font);
}

// Loads and selects the dialog built by build() when it is not loaded yet; true when it is.
template <class Build>
bool first_use(int id, Build build) {
  if (!platform::loaded_dialog(id)) {
    build();
    if (!pull_kit::WDialogLoad(id)) return false;
  }
  pull_kit::WDialogSelect(id);
  return true;
}

void show() { pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal); }

// Empty parameter fields become "0.0"; when the first four then all read exactly "0.0" (a
// leading blank makes another text), the W field (third) becomes "0.05".
void default_parameters(const int* fields, int count) {
  for (int k = 0; k < count; ++k)
    if (text_of(fields[k]).empty()) put_text(fields[k], "0.0");
  bool zero = true;
  for (int k = 0; k < 4; ++k) zero = zero && fixfmt::trimmed(get_text(fields[k])) == "0.0";
  if (zero) put_text(fields[2], "0.05");
}

// The 2theta fields: empty ones get their defaults; then read and corrected (false at a field
// that is not a number, the limits keeping what they had before it).
void default_range(int min_field, int max_field) {
  if (text_of(min_field).empty()) put_text(min_field, "0.0");
  if (text_of(max_field).empty()) put_text(max_field, "179.");
}
// The reads take NaN and Infinity too. Infinite limits are brought into 0 to 179 by the
// corrections; a NaN limit passes every correction and would be made the integer first or last
// degree of the table (undefined behaviour), so it ends the dialog as a field that does not read.
bool read_range(int min_field, int max_field, double& tth_min, double& tth_max) {
  const std::optional<double> lo = first_real(get_text(min_field));
  if (!lo || std::isnan(*lo)) return false;
  tth_min = *lo;
  const std::optional<double> hi = first_real(get_text(max_field));
  if (!hi || std::isnan(*hi)) return false;
  tth_max = *hi;
  if (tth_min < -179.0) tth_min = 0.0;
  if (tth_max > 179.0) tth_max = 179.0;
  if (tth_min > tth_max || tth_max - tth_min < 1.0) tth_min = 0.0, tth_max = 179.0;
  return true;
}

void range_items(Dialog_In_Code& d, int n, int y, double tth_min, double tth_max) {
  d.add(n, Field_Kind::Label, "2theta_min (deg.):", 10, y, 60);
  edit(d, n + 1, tth_min, 75, y);
  d.add(n + 2, Field_Kind::Label, "2theta_max (deg.):", 10, y + 12, 60);
  edit(d, n + 3, tth_max, 75, y + 12);
}

void log_line(Graviel_Job& G, const std::string& line) {
  if (G.Plot_State.log_file) write_log_file(G, std::string(fixfmt::trim_right(line)));
}

// The rows U, V, W and Z (items 3 to 10: a label and its edit field each) holding values.
void uvwz_rows(Dialog_In_Code& d, const double values[4]) {
  const char* labels[] = {"U:", "V:", "W:", "Z:"};
  for (int k = 0; k < 4; ++k) {
    d.add(3 + 2 * k, Field_Kind::Label, labels[k], 10, 34 + 12 * k, 12);
    edit(d, 4 + 2 * k, values[k], 25, 34 + 12 * k);
  }
}

constexpr int UVWZ_Fields[] = {4, 6, 8, 10};

// Reads U, V, W and Z from their fields into fit parameters 4 to 7 and my_U..my_Z; at the first
// field that does not read, ier = 1 and false.
bool read_uvwz(Graviel_Job& G) {
  Resolution_Block& R = G.Resolution;
  for (int k = 0; k < 4; ++k) {
    const std::optional<double> v = first_real(get_text(UVWZ_Fields[k]));
    G.Plot_State.ier = v ? 0 : 1;
    if (!v) return false;
    fit_parameter(G, 4 + k) = *v;
  }
  R.my_U = fit_parameter(G, 4), R.my_V = fit_parameter(G, 5), R.my_W = fit_parameter(G, 6), R.my_Z = fit_parameter(G, 7);
  return true;
}

}  // namespace

void dialog_box_u_v_w(Graviel_Job& G) {
  Resolution_Block& R = G.Resolution;
  const bool loaded = first_use(UVW_Dialog, [&] {
    Dialog_In_Code d(UVW_Dialog, "Instrumental resolutions:", 200);
    heading(G, d, 1, "Enter U,V,W,Z instrumental parameters:", 5, 5, 200);
    d.add(2, Field_Kind::Label, "(Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W  + Z/cos(q))", 5, 17,
          200);
    const double values[] = {R.my_U, R.my_V, R.my_W, R.my_Z};
    uvwz_rows(d, values);
    d.finish_at(82, 50, 125);
  });
  G.Plot_State.click_on_ok = false;
  if (!loaded) return;
  show();
  const int button = exit_button();
  default_parameters(UVWZ_Fields, 4);
  if (button != OK) return;
  if (!read_uvwz(G)) return;
  G.Plot_State.click_on_ok = true;
}

void dialog_box_diffractometer(Graviel_Job& G) {
  const bool loaded = first_use(Diffractometer_Dialog, [&] {
    Dialog_In_Code d(Diffractometer_Dialog, std::string(6, ' ') + "Select your diffractometer:" + std::string(6, ' '),
                     250);
    platform::Field& g = d.add(1, Field_Kind::Group, "X-Rays powder diffractometer:", 5, 5, 240);
    set_field_font(g, G.Text_Fonts.bold_font);
    g.height = 40;
    for (int k = 0; k < 3; ++k)
      d.add(2 + k, Field_Kind::Radio, Diffractometer_Table[k].caption, 10, 16 + 12 * k, 220, 1).int_value = k == 0;
    d.add(5, Field_Kind::Label, "", 5, 54, 220);
    heading(G, d, 6, "Neutron powder diffractometer:", 5, 66, 220);
    for (int k = 0; k < 4; ++k)
      d.add(7 + k, Field_Kind::Radio, Diffractometer_Table[3 + k].caption, 10, 78 + 12 * k, 220, 1);
    d.add(11, Field_Kind::Label, "", 5, 126, 220);
    d.add(12, Field_Kind::Radio, Diffractometer_Table[7].caption, 10, 138, 220, 1);
    d.add(13, Field_Kind::Label, "", 5, 150, 220);
    d.finish(164);
  });
  if (!loaded) return;
  show();
  const int button = exit_button();
  const int q = G.Plot_State.num_file_on_screen;
  // A pattern number outside the per-pattern array has no element: writing it would reach past
  // the array.
  const bool slot = q >= 1 && q <= G.Graviel_Params.my_diffracto.extent(1);
  if (slot) G.Graviel_Params.my_diffracto(q) = 0;
  if (button != OK) return;
  int code = 0;
  pull_kit::WDialogGetRadioButton(item(2), code);
  if (code >= 1 && code <= 7) {
    const Diffractometer_Preset& row = Diffractometer_Table[code - 1];
    fit_parameter(G, 4) = row.U, fit_parameter(G, 5) = row.V, fit_parameter(G, 6) = row.W;
  } else if (code == 8) {
    dialog_box_u_v_w(G);
    code = G.Plot_State.click_on_ok ? 8 : 0;
    pull_kit::WDialogSelect(Diffractometer_Dialog);
  } else {
    code = 0;
  }
  if (slot) G.Graviel_Params.my_diffracto(q) = code;
  if (code == 0) return;
  log_line(G, " => diffractometer: " + std::string(Diffractometer_Table[code - 1].caption));
  log_line(G, "    => instrumental resolution parameters: ");
  log_line(G, "                 U:" + fixfmt::F(fit_parameter(G, 4), 10, 5));
  log_line(G, "                 V:" + fixfmt::F(fit_parameter(G, 5), 10, 5));
  log_line(G, "                 W:" + fixfmt::F(fit_parameter(G, 6), 10, 5));
}

void dialog_box_caglioti_params(Graviel_Job& G, double& tth_min, double& tth_max) {
  Resolution_Block& R = G.Resolution;
  const bool loaded = first_use(Caglioti_Dialog, [&] {
    bool from_fit = true;
    for (int j = 4; j <= 7; ++j) from_fit = from_fit && fit_parameter_code(G, j) != 0;
    const double values[] = {from_fit ? fit_parameter(G, 4) : R.my_U, from_fit ? fit_parameter(G, 5) : R.my_V,
                             from_fit ? fit_parameter(G, 6) : R.my_W, from_fit ? fit_parameter(G, 7) : R.my_Z};
    Dialog_In_Code d(Caglioti_Dialog, "Instrumental resolutions:", 250);
    heading(G, d, 1, "Enter U,V,W,Z  instrumental parameters:", 5, 5, 250);
    d.add(2, Field_Kind::Label, "[Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W +Z/cos(q)]", 5, 17,
          250);
    uvwz_rows(d, values);
    range_items(d, 11, 94, tth_min, tth_max);
    d.finish_at(130, 75, 150);
  });
  G.Plot_State.click_on_ok = false;
  if (!loaded) return;
  show();
  const int button = exit_button();
  default_parameters(UVWZ_Fields, 4);
  default_range(12, 14);
  if (button != OK) return;
  if (!read_uvwz(G)) return;
  if (!read_range(12, 14, tth_min, tth_max)) return;
  G.Plot_State.click_on_ok = true;
}

void dialog_box_irf_hg_hl(Graviel_Job& G, double& tth_min, double& tth_max, int mode) {
  Resolution_Block& R = G.Resolution;
  const bool loaded = first_use(IRF_HG_HL_Dialog, [&] {
    const bool m1 = mode != -1;
    Dialog_In_Code d(IRF_HG_HL_Dialog, "Instrumental resolution:", 250);
    heading(G, d, 1, "Enter IRF parameters:", 5, 5, 250);
    d.add(2, Field_Kind::Label,
          m1 ? "  HG**2 = U.tan**2(theta) + V.tan(theta) + W" : "  FWHM** = U.tan**2(theta) + V.tan(theta) + W", 5,
          20, 250);
    d.add(3, Field_Kind::Label,
          m1 ? "  HL    = X.tan(theta) + Y/cos(theta) + Z" : "  ETA    = Eta0 + X.2theta + Y.2theta**", 5, 32, 250);
    const char* labels1[] = {"U:", "V:", "W:", "X:", "Y:", "Z:"};
    const char* labels2[] = {"U:", "V:", "W:", "Eta0:", "X:", "Y:"};
    const double values[] = {R.my_U, R.my_V, R.my_W, R.my_X, R.my_Y, R.my_Z};
    for (int k = 0; k < 6; ++k) {
      const int x = 10 + 70 * (k % 3), y = k < 3 ? 58 : 70;
      d.add(4 + 2 * k, Field_Kind::Label, m1 ? labels1[k] : labels2[k], x, y, 15);
      edit(d, 5 + 2 * k, values[k], x + 15, y);
    }
    range_items(d, 16, 94, tth_min, tth_max);
    d.finish_at(130, 75, 150);
  });
  G.Plot_State.click_on_ok = false;
  if (!loaded) return;
  show();
  const int button = exit_button();
  const int fields[] = {5, 7, 9, 11, 13, 15};
  default_parameters(fields, 6);
  default_range(17, 19);
  if (button != OK) return;
  double* targets[] = {&R.my_U, &R.my_V, &R.my_W, &R.my_X, &R.my_Y, &R.my_Z};
  for (int k = 0; k < 6; ++k) {
    const std::optional<double> v = first_real(get_text(fields[k]));
    G.Plot_State.ier = v ? 0 : 1;
    if (!v) return;
    *targets[k] = *v;
  }
  if (!read_range(17, 19, tth_min, tth_max)) return;
  G.Plot_State.click_on_ok = true;
}

void dialog_box_irf_ireso_4(Graviel_Job& G, double& tth_min, double& tth_max) {
  const bool loaded = first_use(IRF_Range_Dialog, [&] {
    Dialog_In_Code d(IRF_Range_Dialog, "Instrumental resolution:", 250);
    heading(G, d, 1, "Enter 2theta limits for IRF calculation:", 5, 5, 250);
    range_items(d, 2, 58, tth_min, tth_max);
    d.finish_at(94, 75, 150);
  });
  G.Plot_State.click_on_ok = false;
  if (!loaded) return;
  show();
  const int button = exit_button();
  default_range(3, 5);
  if (button != OK) return;
  if (!read_range(3, 5, tth_min, tth_max)) return;
  G.Plot_State.click_on_ok = true;
}

void select_ireso_value(Graviel_Job& G) {
  Resolution_Block& R = G.Resolution;
  static const int values[] = {-1, 1, 2, 3, 4, 5, 8};
  static const char* const labels[] = {"IRESO = -1", "IRESO =  1", "IRESO =  2", "IRESO =  3", "IRESO =  4",
                                 "IRESO =  5 (TOF data)", "IRESO =  8 (idem IRESO=4 with S_L, D_L)"};
  Dialog_In_Code d(IRESO_Dialog, "Select IRESO value:", 200);
  const int preselected = G.Plot_State.data_tof ? 6 : 5;
  for (int k = 0; k < 7; ++k)
    d.add(1 + k, Field_Kind::Radio, labels[k], 10, 5 + 12 * k, 180, 1).int_value = k + 1 == preselected;
  d.finish(95);
  G.Plot_State.click_on_ok = false;
  R.IRESO = 0;
  if (!pull_kit::WDialogLoad(IRESO_Dialog)) return;
  pull_kit::WDialogSelect(IRESO_Dialog);
  show();
  int choice = 0;
  const bool ok = exit_button() == OK;
  if (ok) pull_kit::WDialogGetRadioButton(item(1), choice);
  pull_kit::WDialogUnload(IRESO_Dialog);
  if (!ok || choice < 1 || choice > 7) return;
  R.IRESO = values[choice - 1];
  G.Plot_State.data_tof = R.IRESO == 5;
  G.Plot_State.data_2theta = !G.Plot_State.data_tof;
  G.Plot_State.click_on_ok = true;
}

void reset_resolution_dialogs() {
  for (int id : {Diffractometer_Dialog, UVW_Dialog, Caglioti_Dialog, IRF_HG_HL_Dialog, IRF_Range_Dialog})
    platform::unload_dialog(id);
}

}  // namespace graviel
