// The resolution menu's commands (resolution_commands.h).
#include "graviel/dialogs/resolution_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/dialogs/resolution_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace fx = fixfmt;

constexpr int HG_Unit = 82, HL_Unit = 83, Hpv_Unit = 84, Caglioti_Unit = 85;

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
}

// A width file written through a temporary file, renamed into place when all went well.
struct Curve_File {
  int unit;
  std::string name;
  bool ok = true;
  Curve_File(graviel::Graviel_Job& G, int u, std::string n) : unit(u), name(std::move(n)) {
    if (open_output_unit(G, unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
      message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, unit) + ")");
      ok = false;
    }
  }
  void line(const std::string& text) {
    if (ok && file_units::write_line(unit, text) != file_units::IO_OK) ok = false;
  }
  bool close(graviel::Graviel_Job& G) {
    if (!file_units::is_connected(unit)) return false;
    const bool written = ok;
    if (file_units::close(unit, written) != file_units::IO_OK || !written) {
      message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, unit) + ")");
      return false;
    }
    return true;
  }
};

std::string value_line(int two_theta, double width) {
  return " " + fx::F(two_theta, 6, 2) + " " + fx::F(width, 8, 4);
}
std::string problem_line(int two_theta) { return " " + fx::F(two_theta, 6, 2) + " problem"; }
std::string range_line(double tmin, double tmax) {
  return "! " + fx::F(tmin, 6, 1) + fx::F(1.0, 6, 1) + fx::F(tmax, 6, 1);
}

// Loads a written curve file as a new pattern (the plain X Y format).
bool load_curve(Graviel_Job& G, const std::string& name) {
  G.Plot_State.Num_file_format = 1;
  G.Plot_State.current_file_name = name;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

bool preset_diffractometer(graviel::Graviel_Job& G) { return G.Graviel_Params.my_diffracto.extent(1) >= 1 && G.Graviel_Params.my_diffracto(1) != 0; }

}  // namespace

void fwhm_calculation(Graviel_Job& G) {
  Resolution_Block& R = G.Resolution;
  if (!preset_diffractometer(G)) {
    R.fwhm_tth_min = 10.0;
    R.fwhm_tth_max = 150.0;
    dialog_box_caglioti_params(G, R.fwhm_tth_min, R.fwhm_tth_max);
  }
  // With a preset diffractometer the flag is the one the last dialog left.
  if (!G.Plot_State.click_on_ok) return;
  Curve_File out(G, Caglioti_Unit, "caglioti.xy");
  if (!out.ok) return;
  out.line("! Instrumental resolution fonction: U = " + fx::F(R.my_U, 7, 4) + " V = " + fx::F(R.my_V, 7, 4) +
           " W = " + fx::F(R.my_W, 7, 4) + " Z = " + fx::F(R.my_Z, 7, 4));
  out.line("! Modified Caglioti formula: (FWHM)2 = U*TAN2(theta) + V.TAN(theta) + W +Z/cos(theta)");
  out.line(range_line(R.fwhm_tth_min, R.fwhm_tth_max));
  const int first = static_cast<int>(R.fwhm_tth_min), last = static_cast<int>(R.fwhm_tth_max);
  for (int tt = first; tt <= last; ++tt) {
    const double fwhm = caglioti_formula(G, tt);
    if (fwhm < 0.0) {
      out.line(problem_line(tt));
      break;
    }
    out.line(value_line(tt, fwhm));
  }
  // Closed (put in place) before it is told stored: a file that failed at its close would be
  // announced as stored and a curve that is not there loaded (a failure reported as success).
  if (!out.close(G)) return;
  message(G, "Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file");
  G.Resolution.caglioti_IRF = true;
  if (!load_curve(G, "caglioti.xy")) return;
  dessin(G);
  modification_menus(G);
}

void irf_calculation(Graviel_Job& G) {
  if (G.Resolution.IRESO != 1 && G.Resolution.IRESO != -1 && G.Resolution.IRESO != 4 && G.Resolution.IRESO != 8) return;
  const bool table = G.Resolution.IRESO == 4 || G.Resolution.IRESO == 8;
  if (!preset_diffractometer(G)) {
    G.Resolution.irf_tth_min = 10.0;
    G.Resolution.irf_tth_max = 150.0;
    if (table)
      dialog_box_irf_ireso_4(G, G.Resolution.irf_tth_min, G.Resolution.irf_tth_max);
    else
      dialog_box_irf_hg_hl(G, G.Resolution.irf_tth_min, G.Resolution.irf_tth_max, G.Resolution.IRESO);
  }
  if (!G.Plot_State.click_on_ok) return;
  Curve_File hg_file(G, HG_Unit, "IRF_HG.xy"), hl_file(G, HL_Unit, "IRF_HL.xy"), h_file(G, Hpv_Unit, "IRF_Hpv.xy");
  if (!hg_file.ok || !hl_file.ok || !h_file.ok) {
    for (Curve_File* f : {&hg_file, &hl_file, &h_file})
      if (file_units::is_connected(f->unit)) file_units::close(f->unit, false);
    return;
  }
  const std::string hyphens = "!  " + std::string(65, '-');
  const std::string heading = "!  Instrumental resolution fonction:";
  const bool m1 = G.Resolution.IRESO == 1;
  hg_file.line("!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
  hl_file.line("!  LORENTZIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
  h_file.line("!  VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
  for (Curve_File* f : {&hg_file, &hl_file, &h_file}) {
    f->line(hyphens);
    f->line(heading);
  }
  if (!table) {
    const std::string g = m1 ? "HG**2 = U.tan**2(theta) + V.tan(theta) + W"
                             : "FWHM**2 = U.tan**2(theta) + V.tan(theta) + W";
    const std::string l = m1 ? "HL    = X.tan(theta) + Y/cos(theta) + Z"
                             : "ETA     = Eta_0 + X.2theta  + Y.2theta**2";
    hg_file.line("!   " + g);
    hg_file.line("!   (" + l + ")");
    hg_file.line("!      U = " + fx::F(G.Resolution.my_U, 7, 4) + ";  V = " + fx::F(G.Resolution.my_V, 7, 4) + ";  W = " + fx::F(G.Resolution.my_W, 7, 4));
    hl_file.line("!   (" + g + ")");
    hl_file.line("!   " + l);
    h_file.line("!   " + g);
    h_file.line("!   " + l);
    h_file.line("!   T.C.H.: H = f(HG; HL)");
  }
  hl_file.line("!      X = " + fx::F(G.Resolution.my_X, 7, 4) + ";  Y = " + fx::F(G.Resolution.my_Y, 7, 4) + ";  Z = " + fx::F(G.Resolution.my_Z, 7, 4));
  for (Curve_File* f : {&hg_file, &hl_file, &h_file}) f->line(range_line(G.Resolution.irf_tth_min, G.Resolution.irf_tth_max));

  const int first = static_cast<int>(G.Resolution.irf_tth_min), last = static_cast<int>(G.Resolution.irf_tth_max);
  const int n = std::min(G.Resolution.npts_IRF, static_cast<int>(G.Graviel_Params.X_IRESO_4.extent(1)));
  for (int tt = first; tt <= last; ++tt) {
    double hg = 0.0, hl = 0.0;
    if (table) {
      // A table without points gives no spline (it would read outside the arrays): widths 0.
      if (n > 0) {
        interpolation_cubic_spline(&G.Graviel_Params.X_IRESO_4(1), &G.Graviel_Params.HG_IRESO_4(1), n, tt, hg);
        interpolation_cubic_spline(&G.Graviel_Params.X_IRESO_4(1), &G.Graviel_Params.HL_IRESO_4(1), n, tt, hl);
      }
    } else {
      if (G.Resolution.IRESO == -1) G.Resolution.pv_cells.eta = G.Resolution.my_X + G.Resolution.my_Y * tt + G.Resolution.my_Z * static_cast<double>(tt * tt);
      calcul_hg_hl(G, tt, hg, hl);
      if (hg < 0.0) {
        hg_file.line(problem_line(tt));
        break;
      }
    }
    hg_file.line(value_line(tt, hg));
    hl_file.line(value_line(tt, hl));
    h_file.line(value_line(tt, tch_width(hg, hl)));
  }
  // The files are closed (renamed into place) before their creation is told: all three, even
  // when one fails. Told first, a file that then failed to close would be announced as created
  // (a failure reported as success).
  const bool hg_written = hg_file.close(G);
  const bool hl_written = hl_file.close(G);
  const bool h_written = h_file.close(G);
  const bool written = hg_written && hl_written && h_written;
  if (!written) return;
  message(G, "\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files have been created");
  G.Resolution.NPROF7_IRF = true;
  G.Resolution.IRF_known = true;
  bool loaded = false;
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"}) loaded = load_curve(G, name);
  if (!loaded) return;
  dessin(G);
  modification_menus(G);
}

void select_irf_file(Graviel_Job& G, const std::string& tag) {
  Resolution_File_Block& RF = G.Resolution_File;
  Resolution_Block& R = G.Resolution;
  // The time-of-flight fit asks for its resolution file of kind 5 without the kind dialog.
  const bool tof_fit = trim(tag) == "fit" && G.Plot_State.data_tof;
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog(
      tof_fit ? "Select an IRF file (IRESO=5):" : "Select an IRF file:", "IRF files|*.IRF", trim(RF.irf_file_name));
  if (!chosen || trim(*chosen).empty()) return;
  // The name chosen is kept whole, not cut to 256 characters: cut, a long name would have the
  // reader open another file than the one chosen, or none, and its parameters taken for this one's.
  RF.irf_file_name = *chosen;
  if (tof_fit) {
    R.IRESO = 5;
  } else {
    select_ireso_value(G);
    if (!G.Plot_State.click_on_ok) return;
  }
  read_irf_file(G, "yes");
  if (!RF.irf_ok) return;
  if ((R.IRESO == 1 || R.IRESO == -1 || R.IRESO == 4 || R.IRESO == 8) && trim(tag) == "calc") irf_calculation(G);
}

}  // namespace graviel
