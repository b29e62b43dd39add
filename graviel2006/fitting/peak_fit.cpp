// The peak-fit runs of graviel-2006 on the library core, their output files and the resolution-file reader.
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <new>
#include <sstream>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/selection/point_lists.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "math/ksx_math_general.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"
#include "text/number_words.h"
#include "text/ksx_string_utilities.h"

namespace graviel2006 {

namespace LSQ = KSX_Optimization_LSQ;
using fixfmt::F;
using fixfmt::I;

namespace {

std::string left_adjusted(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

// The numbers of a text as the library's GETNUM reads them: reals and their integer parts, up to
// the first word that is not a number.
int getnum_count(const std::string& text, std::vector<double>& values, std::vector<int>& integers) {
  int count = 0;
  KSX_String_Utilities::GETNUM(text, values, integers, count);
  return count;
}

// A free-format read of count reals from text (words between blanks, commas and TABs): false
// when the text holds fewer words or one of the first count is no real.
bool read_free_reals(const std::string& text, std::size_t count, double* out) {
  const auto words = fixfmt::free_words(text);
  if (words.size() < count) return false;
  for (std::size_t k = 0; k < count; ++k)
    if (!fixfmt::parse_free_real(words[k], out[k])) return false;
  return true;
}

// A keyword's values read free-format: its presence flag is set when they were read, and a line
// that cannot be read leaves the flag as it was.
void read_into(bool& flag, const std::string& text, std::size_t count, double* out) {
  if (read_free_reals(text, count, out)) flag = true;
}

// The first word of a free-format read into a text of 4 characters.
std::string free_word4(const std::string& text) {
  const auto words = fixfmt::free_words(text);
  return words.empty() ? std::string() : words[0].substr(0, 4);
}

int free_unit() {
  for (int u = 10; u < 500; ++u)
    if (!file_units::is_connected(u)) return u;
  return -1;
}


}  // namespace

std::string Fit_Base_Name(const std::string& name) {
  const std::string t = fixfmt::trimmed(name);
  const auto dot = t.rfind('.');
  if (dot != std::string::npos && dot >= 1) return t.substr(0, dot);
  return t;
}

double Brent_Root(const std::function<double(double)>& func, double x1, double x2,
                  double tolerance, bool& bracketed) {
  return KSX_Math_General::brent_root(func, x1, x2, tolerance, bracketed, 3e-8, true);
}

double TCH_Eta_Residual(double q, double eta_target) { return eta_target - KSX_Math_General::tch_eta(q); }

double TCH_FWHM_Residual(double hg, double h, double hl) { return h - KSX_Math_General::tch_fwhm(hg, hl); }

namespace {

void w(int u, const std::string& s) { file_units::write_line(u, s); }

// Profile 1 after a fit: marked as holding calculated data, its fitted positions as the marks of
// one phase, drawn over the fitted range.
void show_fit(Graviel2006_Job& G, const KSX_Diffraction_Patterns::Diffraction_Pattern& pattern, const std::vector<double>& wy,
              const std::vector<double>& wc, const std::vector<double>& positions, double x1, double x2) {
  if (G.Store.Profiles.empty() || &pattern != &G.Store.Profiles[0].pattern) return;
  double ymin = wy[0], ymax = wy[0];
  for (std::size_t j = 0; j < wy.size(); ++j) {
    ymin = std::min({ymin, wy[j], wc[j]});
    ymax = std::max({ymax, wy[j], wc[j]});
  }
  const double d = ymax - ymin, e = 0.14 * d;
  G.Store.ProfilePRFactive = 1;
  G.Store.PRF_Curve_Switches = {true, true, true};
  G.View.Limits.diff_baseline = ymin - e;
  G.View.Limits.prf_band = e;
  G.View.Limits.phase_count = 1;
  G.View.Limits.tick_top[0] = e - e / 28.0 * 10.0;
  G.View.Limits.tick_bottom[0] = e - e / 28.0 * 17.0;
  auto& r = G.Store.Profiles[0].display;
  const int npk = static_cast<int>(positions.size());
  r.nphases = 1;
  r.nrefl = npk;
  r.refl_phase.assign(npk, 1);
  r.refl_pos = positions;
  r.refl_code.assign(npk, 0);
  r.refl_kvec.assign(npk, 0);
  r.refl_label.assign(npk, std::string());
  draw_fit_picture(G, Fit_View{x1, x2, ymin - 0.3 * d, ymax + 0.05 * d});
  // Marked as a loaded calculated pattern for that drawing only: the mark is cleared again.
  G.Store.ProfilePRFloaded = false;
}

// The question after a fit that did not converge: the hook, else the question box (question
// symbol, Yes and No, no title, Yes the default); every answer but No goes on.
bool ask_continue(Graviel2006_Job& G) {
  if (G.Fitting.Ask_Continue_Fit) return G.Fitting.Ask_Continue_Fit();
  pull_kit::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Question, 1,
                        "Convergence not reached!. Do you want continue?", "");
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) != 2;
}

bool report_close(int u, const std::string& path) {
  if (file_units::close(u) == file_units::IO_OK) return true;
  Show_Error_Box(" => Error writing file: " + path + " (" + file_units::failure_reason(u) + ")");
  return false;
}

// The points of pattern inside the fit range (FitRangeLow.x .. FitRangeHigh.x); false with
// status 1 and the message shown when their arrays cannot be allocated or none lies inside it.
bool fit_points(Graviel2006_Job& G, const KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                KSX_Peak_Fitting::Fit_Work& work, double& x1, double& x2, int& status,
                const char* allocation_message) {
  x1 = FitRangeLow(G.Fitting.Peak_Fit).x, x2 = FitRangeHigh(G.Fitting.Peak_Fit).x;
  try {
    work = KSX_Peak_Fitting::Work_Points(pattern.x, pattern.y, pattern.sigma, pattern.npts, x1, x2);
  } catch (const std::bad_alloc&) {
    Show_Error_Box(allocation_message);
    status = 1;
    return false;
  }
  if (work.size() > 0) return true;
  Show_Error_Box("No point of the pattern lies inside the fitted range!");
  status = 1;
  return false;
}

// The listing out_path replaced on a free unit; -1 with status 1 and the reason shown when it
// cannot be opened.
int open_listing(const std::string& out_path, int& status) {
  const int lun = free_unit();
  if (lun < 0 || file_units::open(lun, out_path, file_units::Mode::Replace) != file_units::IO_OK) {
    Show_Error_Box(" => Error writing file: " + out_path + " (" + file_units::failure_reason(lun) + ")");
    status = 1;
    return -1;
  }
  return lun;
}

// The listing file of a fit of base.
std::string listing_path(const std::string& base) { return base + "_pf.out"; }

// The listing base_pf.out replaced and begun by write_listing with the starting values; -1, with
// status 1 and the reason shown, when it cannot be opened: then nothing is fitted (the fit's
// report would go nowhere while the run seemed done, a failure reported as success).
int begin_listing(Graviel2006_Job& G, const std::string& base, const std::string& title, int npk,
                  void (*write_listing)(const Peak_Fit_Type&, int, const std::string&, const std::string&, int),
                  int& status) {
  const std::string out_path = listing_path(base);
  if (Export_Refused(G, out_path)) {
    status = 1;
    return -1;
  }
  const int lun = open_listing(out_path, status);
  if (lun < 0) return -1;
  write_listing(G.Fitting.Peak_Fit, lun, cut(title, 180),
                "              (peak fitting of graviel-2006)", npk);
  return lun;
}

// The points of the range into work, the cycles of run_cycles listed on lun and the listing
// closed (status 1 when that fails); false, with status 1 and the message shown, when the
// points cannot be taken: the listing keeps the starting values and nothing is fitted.
bool run_listed_cycles(Graviel2006_Job& G, const std::string& base, int lun,
                       const KSX_Diffraction_Patterns::Diffraction_Pattern& pattern, KSX_Peak_Fitting::Fit_Work& work,
                       double& x1, double& x2,
                       void (*run_cycles)(Peak_Fit_Type&, KSX_Peak_Fitting::Fit_Work&, int, const std::function<bool()>&),
                       int& status, const char* allocation_message) {
  const std::string out_path = listing_path(base);
  if (!fit_points(G, pattern, work, x1, x2, status, allocation_message)) {
    report_close(lun, out_path);
    return false;
  }
  run_cycles(G.Fitting.Peak_Fit, work, lun, [&G] { return ask_continue(G); });
  if (!report_close(lun, out_path)) status = 1;
  return true;
}

// After the cycles: the fitted curve inside the range, the observed intensities elsewhere, and
// the fit shown with the peak positions of the parameter vector (npk of them, the first at
// index first, one every stride).
void show_fitted_curve(Graviel2006_Job& G, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                       const KSX_Peak_Fitting::Fit_Work& work, int npk, int first, int stride, double x1, double x2) {
  const int n = work.size();
  // The calculated array is made as the library's allocator makes it, with both its flags: a
  // profile read without one (a data file) then holds the fitted curve as its calculated profile.
  if (static_cast<int>(pattern.ycalc.size()) < pattern.npts) pattern.ycalc.resize(pattern.npts);
  pattern.ycalc_present = pattern.ycalc_allocated = true;
  int m = 0;
  for (int j = 0; j < pattern.npts; ++j)
    pattern.ycalc[j] = (pattern.x[j] > x1 && pattern.x[j] < x2 && m < n) ? work.yc[m++] : pattern.y[j];
  std::vector<double> positions;
  for (int k = 0; k < npk; ++k) positions.push_back(G.Fitting.Peak_Fit.Fit_State.pv[first + stride * k]);
  show_fit(G, pattern, work.y, work.yc, positions, x1, x2);
}

}  // namespace

void Fit_CW_Run(Graviel2006_Job& G, const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                int& status) {
  using namespace cw_diffraction_pv;
  const int npk = KSX_Peak_Fitting::Used_Peak_Count(G.Fitting.Peak_Fit);
  Prepare_CW_Run(G.Fitting.Peak_Fit);
  const std::string base = Fit_Base_Name(name);
  // The resolution table: appended to, or created with its heading, before the listing.
  const std::string irf_path = base + "_pf.IRF";
  int irf = -1;
  if (G.Fitting.CW_Output_Options.irf) {
    const bool exists = std::filesystem::exists(irf_path);
    irf = Export_Refused(G, irf_path) ? -2 : free_unit();
    if (irf == -2) {
      status = 1;
    } else if (irf < 0 || file_units::open(irf, irf_path, file_units::Mode::Append) != file_units::IO_OK) {
      // A table that cannot be opened is said: its rows would be lost without a word (a failure
      // reported as success). The fit itself still runs.
      Show_Error_Box(" => Error writing file: " + irf_path + " (" + file_units::failure_reason(irf) + ")");
      status = 1;
      irf = -1;
    } else if (!exists) {
      w(irf, "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
      w(irf, fixfmt::X(5) + I(npk, 3) + "    <<<< Include number of points in the following list");
    }
  }
  const auto close_irf = [&] {
    if (irf >= 0 && !report_close(irf, irf_path)) status = 1;
  };
  const int lun = begin_listing(G, base, pattern.title, npk, Write_CW_Listing, status);
  if (lun < 0) {
    close_irf();
    return;
  }
  double x1 = 0.0, x2 = 0.0;
  KSX_Peak_Fitting::Fit_Work work;
  // No point inside the range: nothing is fitted (the plot ranges of an empty fit would be read
  // from empty arrays, a read out of range).
  if (!run_listed_cycles(G, base, lun, pattern, work, x1, x2, Run_CW_Cycles, status,
                         "Error allocating Space for Fitting Procedure!")) {
    close_irf();
    return;
  }
  if (irf >= 0) {
    const double S_L = G.Fitting.Peak_Fit.Fit_State.pv[1], D_L = G.Fitting.Peak_Fit.Fit_State.pv[2];
    for (int k = 0; k < npk; ++k) {
      double fwhm = 0.0, eta = 0.0;
      Peak_Shape(G.Fitting.Peak_Fit, k, fwhm, eta);
      const double pos = G.Fitting.Peak_Fit.Fit_State.pv[11 + 4 * k];
      if (fwhm < 1e-6 || eta > 1.0 || eta < 1e-6) {
        w(irf, " " + F(pos, 12, 6) + " " + "    ******" + "    ******" + F(S_L, 12, 6) + F(D_L, 12, 6));
        continue;
      }
      bool br = false;
      const double h = fwhm;
      const double q = Brent_Root([&](double t) { return TCH_Eta_Residual(t, eta); }, 0.0, 1.0, 1e-6, br);
      const double hl = q * h;
      const double hg = Brent_Root([&](double t) { return TCH_FWHM_Residual(t, h, hl); }, 0.0, h, 1e-6, br);
      w(irf, " " + F(pos, 12, 6) + " " + F(hg, 12, 6) + F(hl, 12, 6) + F(S_L, 12, 6) + F(D_L, 12, 6));
    }
    close_irf();
  }

  show_fitted_curve(G, pattern, work, npk, 11, 4, x1, x2);
  // Write back: the refined values become the next starting values.
  Store_CW_Results(G.Fitting.Peak_Fit);
}

void Fit_TOF_Run(Graviel2006_Job& G, const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                 int& status) {
  using namespace tof_diffraction;
  // Without a d-to-TOF coefficient every d is infinite and every variance infinite or NaN: the
  // fit would give garbage values (a plainly wrong result), so it is refused.
  if (G.Fitting.Peak_Fit.Fit_Settings.d_to_tof == 0.0) {
    Show_Error_Box("The d to TOF coefficient is 0: type it or load an IRF file!");
    status = 1;
    return;
  }
  const int npk = KSX_Peak_Fitting::Used_Peak_Count(G.Fitting.Peak_Fit);
  Prepare_TOF_Run(G.Fitting.Peak_Fit);
  const std::string base = Fit_Base_Name(name);
  const int lun = begin_listing(G, base, pattern.title, npk, Write_TOF_Listing, status);
  if (lun < 0) return;
  double x1 = 0.0, x2 = 0.0;
  KSX_Peak_Fitting::Fit_Work work;
  // No point inside the range: nothing is fitted (as in the constant-wavelength fit).
  if (!run_listed_cycles(G, base, lun, pattern, work, x1, x2, Run_TOF_Cycles, status,
                         "Error allocating Space for TOF Fitting Procedure!"))
    return;
  show_fitted_curve(G, pattern, work, npk, 8, 6, x1, x2);
  Store_TOF_Results(G.Fitting.Peak_Fit);
}

void Load_IRF_File(Graviel2006_Job& G, const std::string& name, int& error) {
  G.Fitting.IRF_Data = IRF_Data_Type{};
  const std::string path = fixfmt::trimmed(name) + ".irf";
  const int u = free_unit();
  if (u < 0 || file_units::open(u, path, file_units::Mode::Read) != file_units::IO_OK) {
    Show_Error_Box("Error when openning the IRF File: " + path);
    error = 1;
    return;
  }
  std::string line;
  if (file_units::read_line(u, line) != file_units::IO_OK) {
    file_units::close(u);
    Show_Error_Box("Error reading IRF File: " + path);
    error = 1;
    return;
  }
  auto& d = G.Fitting.IRF_Data;
  d.title = left_adjusted(cut(line, 150));
  if (const auto at = d.title.find("ireso"); at != std::string::npos) {
    std::string rest = left_adjusted(d.title.substr(at));
    const auto sp = rest.find(' ');
    rest = sp == std::string::npos ? std::string() : rest.substr(sp);
    std::vector<double> nums;
    std::vector<int> ints;
    if (getnum_count(rest, nums, ints) == 1) d.ireso = ints[0];
  }
  while (file_units::read_line(u, line) == file_units::IO_OK) {
    line = left_adjusted(cut(line, 150));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    std::string key = line.substr(0, 5);
    if (const auto b = key.find(' '); b != std::string::npos) key = key.substr(0, b);
    key = upper(key);
    const std::size_t col = key.size() == 3 ? 3 : key.size() == 4 ? 4 : 5;
    const std::string vals = line.size() > col ? line.substr(col) : std::string();
    double t[4];
    if (key == "JOBT") {
      const std::string word = upper(free_word4(vals));
      const char* jobs[6] = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
      for (int j = 0; j < 6; ++j)
        if (word == jobs[j]) d.job_type = j + 1, d.jobt = true;
    } else if (key == "PROF") {
      // An integer, then three reals.
      const auto words = fixfmt::free_words(vals);
      long long code = 0;
      if (words.size() >= 4 && words[0].find_first_not_of("+-0123456789") == std::string::npos &&
          fixfmt::read_integer_field(words[0], code) && fixfmt::parse_free_real(words[1], t[0]) &&
          fixfmt::parse_free_real(words[2], t[1]) && fixfmt::parse_free_real(words[3], t[2])) {
        d.profile_code = static_cast<int>(code);
        std::copy_n(t, 3, d.profile_shapes.begin());
        d.prof = true;
      }
    } else if (key == "THRG") {
      read_into(d.thrg, vals, 3, d.range.data());
    } else if (key == "WAVE") {
      read_into(d.wave, vals, 3, d.wave_values.data());
    } else if (key == "GEOM") {
      const std::string word = upper(free_word4(vals));
      if (!word.empty()) {
        d.geom = true;
        // The geometry value is read by this line's own word, not by a code an earlier line set.
        int code = 0;
        if (word == "BRAG") code = 1;
        else if (word == "DEBY") code = 2;
        else if (word == "SYNC") code = 3;
        else if (word.rfind("PSD", 0) == 0) code = 4;
        else if (word == "TRMB") code = 5;
        else if (word == "TRMF") code = 6;
        if (code != 0) d.geometry_code = code;
        const std::size_t vcol = code == 4 ? 9 : 10;
        if ((code == 3 || code == 4 || code == 5) && line.size() > vcol)
          read_free_reals(line.substr(vcol), 1, &d.geometry_value);
      }
    } else if (key == "CTHM") {
      read_into(d.cthm, vals, 1, &d.cthm_value);
    } else if (key == "RKK") {
      read_into(d.rkk, vals, 1, &d.rkk_value);
    } else if (key == "ASYM") {
      read_into(d.asym, vals, 2, d.asym_values.data());
    } else if (key == "D2TOF") {
      read_into(d.d2tof, vals, d.ireso == 6 ? 2 : 1, d.d2tof_values.data());
    } else if (key == "TWOTH") {
      read_into(d.twoth, vals, 1, &d.twoth_value);
    } else if (key == "TOFRG") {
      read_into(d.tofrg, vals, 3, d.range.data());
    } else if (key == "D2TOT") {
      read_into(d.d2tot, vals, 4, d.d2tot_values.data());
    } else if (key == "SIGMA") {
      read_into(d.sigma, vals, 3, d.sigma_values.data());
    } else if (key == "GAMMA") {
      read_into(d.gamma, vals, 3, d.gamma_values.data());
    } else if (key == "ALFBE") {
      read_into(d.alfbe, vals, 4, d.alfbe_values.data());
    } else if (key == "ALFBT") {
      read_into(d.alfbt, vals, 4, d.alfbt_values.data());
    } else {
      std::vector<double> v(10, 0.0);
      std::vector<int> vi(10, 0);
      const int n = std::min(getnum_count(line, v, vi), 10);
      if (n == 1) {
        d.npoints = vi[0];
      } else if (n == 3 && d.nrows < 60) {
        std::copy_n(v.begin(), 3, d.points[d.nrows++].begin());
      } else if (n == 6) {
        if (d.ninstr < 2) std::copy_n(v.begin(), 6, d.instr[d.ninstr].begin());
        ++d.ninstr;
        d.instrumental = true;
      }
    }
  }
  file_units::close(u);
  error = 0;
}

}  // namespace graviel2006
