// The instrumental resolution file as the plotting program reads it (resolution_file.h).
#include "graviel/calc/resolution_file.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "patterns/ksx_pattern_layouts.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

namespace fx = fixfmt;
constexpr int Table_Size = 100;

// The open file, line by line (256 characters, line end removed).
struct Irf_Input {
  std::ifstream in;
  bool next(std::string& line) {
    if (!file_units::get_line(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 256) line.resize(256);
    return true;
  }
};

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
}

std::string name(Graviel_Job& G) { return trim(G.Resolution_File.irf_file_name); }

// A reading failure: the message, irf_ok cleared.
void fail(Graviel_Job& G, const std::string& text) {
  message(G, text);
  G.Resolution_File.irf_ok = false;
}

bool starts(const std::string& a, const char* key) { return a.rfind(key, 0) == 0; }
bool comment(const std::string& a) { return !a.empty() && (a[0] == '!' || a[0] == '#'); }
std::string from_column(const std::string& a, std::size_t col) { return col - 1 < a.size() ? a.substr(col - 1) : ""; }

// n numbers in free format from text into out; false (out unchanged) when they do not read.
bool numbers(const std::string& text, int n, double* out) {
  std::vector<double> v;
  if (!read_numbers(text, n, v)) return false;
  for (int k = 0; k < n; ++k) out[k] = v[static_cast<std::size_t>(k)];
  return true;
}

void keep_text(Irf_Text& t, const std::string& a, std::size_t col) {
  t.text = trim(from_column(a, col));
  t.read = true;
}

// The bank shown of multi-bank data (the kind of format 14, one pattern per bank): the pattern on
// screen; 0 for other data, however many patterns are loaded.
int bank_shown(graviel::Graviel_Job& G) { return G.Plot_State.file_type.INSTRM14 ? G.Plot_State.num_file_on_screen : 0; }

// Each path returns false where the reading stops (the file closed, no window).
bool read_cw(Graviel_Job& G, Irf_Input& f) {
  Resolution_File_Block& RF = G.Resolution_File;
  Resolution_Block& R = G.Resolution;
  std::string line;
  while (f.next(line)) {
    const std::string a = adjustl(line);
    if (comment(a)) continue;
    // Keywords whose text from column 5 is kept.
    Irf_Values& r = RF.irf_values;
    const std::pair<const char*, Irf_Text*> texts[] = {{"JOBT", &r.JOBT}, {"THRG", &r.THRG}, {"CTHM", &r.CTHM},
                                                       {"GEOM", &r.GEOM}, {"PROF", &r.PROF}, {"RKK", &r.RKK}};
    bool kept = false;
    for (const auto& [key, text] : texts)
      if (!kept && starts(a, key)) {
        keep_text(*text, a, 5);
        kept = true;
      }
    if (kept) continue;
    if (starts(a, "ASYM")) {
      double v[2];
      if (numbers(from_column(a, 6), 2, v)) r.S_L = v[0], r.D_L = v[1];
      r.ASYM_read = true;
      fit_parameter(G, 2) = r.S_L;
      fit_parameter(G, 3) = r.D_L;
      continue;
    }
    if (starts(a, "WAVE")) {
      read_wave(G, from_column(a, 5));
      if (!RF.irf_ok) return false;
      continue;
    }
    // The parameter line.
    double v[6];
    if (!numbers(a, 6, v)) {
      fail(G, "Problem reading " + name(G) + " file");
      return false;
    }
    R.my_U = v[0], R.my_V = v[1], R.my_W = v[2], R.my_X = v[3], R.my_Y = v[4], R.my_Z = v[5];
    fit_parameter(G, 4) = R.my_U, fit_parameter(G, 5) = R.my_V, fit_parameter(G, 6) = R.my_W;
    // The two shift parameters of every fitted peak start again from 0.
    std::vector<double>& p = G.Calc_State.fit_start.fit_param;
    for (int k = 1; k <= G.Calc_State.npeak; ++k) {
      const std::size_t j = static_cast<std::size_t>(9 + G.Calc_State.fit_start.fit_nb_background + 4 * (k - 1));
      for (std::size_t s = j + 2; s <= j + 3; ++s)
        if (s < p.size()) p[s] = 0.0;
    }
    if (R.IRESO == -1) fit_parameter(G, 8) = R.my_X, fit_parameter(G, 9) = R.my_Y;
    R.IRF_known = true;
    return true;
  }
  return true;
}

bool read_tof(Graviel_Job& G, Irf_Input& f) {
  Resolution_File_Block& RF = G.Resolution_File;
  Irf_Values& r = RF.irf_values;
  const int bank = bank_shown(G);
  int banks = 0;
  std::string line;
  while (f.next(line)) {
    // A keyword indented by tabs is taken as one: with only the blanks before it passed over, an
    // indented SIGMA or END line would be passed over without a word, the fit then taking the
    // previous file's or another bank's values for this bank's. Tabs after the keyword stay in
    // the texts kept.
    const std::string a(KSX_Pattern_Layouts::left_adjusted(line, " \t"));
    if (a.empty() || comment(a)) continue;
    if (starts(a, "END")) {
      if (bank == 0 || banks == bank) return true;
      continue;
    }
    if (starts(a, "JOBT")) {
      keep_text(r.JOBT, a, 5);
    } else if (starts(a, "TOFRG")) {
      keep_text(r.TOFRG, a, 6);
    } else if (starts(a, "TWOTH")) {
      keep_text(r.TWOTH, a, 6);
    } else if (starts(a, "D2TOF")) {
      double v;
      if (numbers(from_column(a, 6), 1, &v)) {
        r.Dtt1 = RF.irf_tof_fit.Dtt1 = v;
        keep_text(r.D2TOF, a, 6);
      }
    } else if (starts(a, "SIGMA")) {
      double v[3];
      if (numbers(from_column(a, 6), 3, v)) r.Sig2 = v[0], r.Sig1 = v[1], r.Sig0 = v[2];
      ++banks;
      RF.irf_tof_fit.Sig2 = r.Sig2, RF.irf_tof_fit.Sig1 = r.Sig1, RF.irf_tof_fit.Sig0 = r.Sig0;
    } else if (starts(a, "GAMMA")) {
      double v[3];
      if (numbers(from_column(a, 6), 3, v))
        r.Gamma2 = v[0], r.Gamma1 = v[1], r.Gamma0 = v[2];
    } else if (starts(a, "ALFBE")) {
      double v[4];
      if (numbers(from_column(a, 6), 4, v))
        r.Alpha0 = v[0], r.Beta0 = v[1], r.Alpha1 = v[2], r.Beta1 = v[3];
    } else if (starts(a, "ALFBT")) {
      double v[4];
      if (numbers(from_column(a, 6), 4, v))
        for (int k = 0; k < 4; ++k) r.ALFBT[k] = v[k];
    }
  }
  if (bank != 0 && banks < bank) {
    message(G, "! NO IRF defined for the BANK #" + fx::I(bank, 1) + " in the " + name(G) + " IRF file !");
    RF.irf_ok = false;
    return false;
  }
  return true;
}

bool read_table(Graviel_Job& G, Irf_Input& f) {
  for (auto* a : {&G.Graviel_Params.X_IRESO_4, &G.Graviel_Params.HG_IRESO_4, &G.Graviel_Params.HL_IRESO_4})
    if (a->extent(1) < Table_Size) *a = ksx::Array<double, 1>(Table_Size);
  std::string line, a;
  do {
    if (!f.next(line)) {
      fail(G, "Problem reading " + name(G) + " file");
      return false;
    }
    a = adjustl(line);
  } while (comment(a));
  // The count in free format, after the WAVE line when there is one: blank lines before it are
  // passed over.
  std::vector<std::string> items;
  if (starts(a, "WAVE"))
    read_wave(G, from_column(a, 5));
  else
    items = free_items(a);
  while (items.empty()) {
    if (!f.next(line)) {
      fail(G, "Problem reading number of points in " + name(G) + " file");
      return false;
    }
    items = free_items(line);
  }
  const std::optional<int> count = read_int(items[0]);
  // The table holds at most 100 points; a count below 1 reads no value line.
  if (!count || *count > Table_Size) {
    fail(G, "Problem reading number of points in " + name(G) + " file");
    return false;
  }
  // The count of points stored rather than the count read: after a bad value line the elements
  // beyond it still hold another file's points, which a later curve would take as this file's
  // (a plainly wrong result).
  G.Resolution.npts_IRF = 0;
  for (int i = 1; i <= *count; ++i) {
    // 2theta, HG, HL: over as many lines as they need; the rest of the last line is passed over.
    std::vector<double> v;
    while (v.size() < 3) {
      if (!f.next(line)) {
        fail(G, "Problem reading values of HG,HL in " + name(G) + " file");
        return false;
      }
      for (const std::string& item : free_items(line)) {
        if (v.size() == 3) break;
        const std::optional<double> x = read_real(item);
        if (!x) {
          fail(G, "Problem reading values of HG,HL in " + name(G) + " file");
          return false;
        }
        v.push_back(*x);
      }
    }
    G.Graviel_Params.X_IRESO_4(i) = v[0], G.Graviel_Params.HG_IRESO_4(i) = v[1], G.Graviel_Params.HL_IRESO_4(i) = v[2];
    G.Resolution.npts_IRF = i;
  }
  return true;
}

std::string line_of(const std::string& s) { return std::string(fx::trim_right(s)); }

}  // namespace

void read_wave(Graviel_Job& G, const std::string& text) {
  Resolution_File_Block& RF = G.Resolution_File;
  Settings_Block& S = G.Settings;
  RF.irf_ok = false;
  int n = 0;
  nombre_de_colonnes(G, text, n);
  if (n < 1 || !G.Plot_State.Lecture_ok) return;
  if (n > 3) {  // four numbers or more change nothing
    RF.irf_ok = true;
    return;
  }
  double v[3];
  if (!numbers(text, n, v)) return;
  if (n == 1) {
    S.alpha1 = S.alpha2 = v[0];
    S.ratio_I = 1.0;
  } else if (n == 2) {
    S.alpha1 = v[0], S.alpha2 = v[1];
    if (std::fabs(S.alpha2 - S.alpha1) < 1.0e-6) {
      S.alpha2 = S.alpha1;
      S.ratio_I = 1.0;
    } else {
      S.ratio_I = 0.5;
    }
  } else {
    S.alpha1 = v[0], S.alpha2 = v[1], S.ratio_I = v[2];
  }
  RF.irf_values.WAVE_read = true;
  RF.irf_ok = true;
}

void read_irf_file(Graviel_Job& G, const std::string& show) {
  Resolution_File_Block& RF = G.Resolution_File;
  Resolution_Block& R = G.Resolution;
  if (show == "yes") RF.show_window = true;
  if (show == "no") RF.show_window = false;
  Irf_Values& r = RF.irf_values;
  for (Irf_Text* t : {&r.JOBT, &r.THRG, &r.CTHM, &r.RKK, &r.GEOM, &r.PROF}) t->read = false;
  r.ASYM_read = false;
  Irf_Input f;
  f.in.open(name(G), std::ios::binary);
  std::string title;
  if (!f.in) {
    message(G, "! ERROR OPENING THE " + name(G) + " FILE !");
    RF.irf_ok = false;
    return;
  }
  // An empty file has no title line: reading one past the end of the file is undefined, so the
  // file is refused as one that does not read rather than taken as a resolution file read.
  if (!f.next(title)) return fail(G, "Problem reading " + name(G) + " file");
  RF.irf_ok = true;
  bool parameters_read = false;  // the time-of-flight or constant-wavelength path ran
  bool go_on = true;             // false where a path stopped the reading
  if (R.IRESO == 4 || R.IRESO == 8) {
    go_on = read_table(G, f);
  } else if (R.IRESO != 0 && G.Plot_State.data_tof) {
    go_on = read_tof(G, f);
    parameters_read = true;
  } else if (R.IRESO != 0 && G.Plot_State.data_2theta) {
    go_on = read_cw(G, f);
    parameters_read = true;
  }
  // A table's WAVE line that does not read clears the ok flag but stops nothing.
  if (!go_on) return;
  if (parameters_read) {
    // The values read stay fixed in the fits.
    for (int j = 1; j <= 9; ++j) fit_parameter_code(G, j) = 0;
  }
  if (R.IRESO == 0) return;
  R.IRF_known = true;
  if (RF.show_window) write_irf_info(G);
}

void write_irf_info(Graviel_Job& G) {
  Resolution_File_Block& RF = G.Resolution_File;
  Resolution_Block& R = G.Resolution;
  Settings_Block& S = G.Settings;
  if (RF.IRF_IRESO_window != 0 && platform::window(RF.IRF_IRESO_window)) platform::close_window(RF.IRF_IRESO_window);
  RF.IRF_IRESO_window = 0;
  std::vector<std::string> l;
  const Irf_Values& r = RF.irf_values;
  l.push_back(" => Instrumental Resolution read from file: " + name(G));
  l.push_back("");
  if (r.WAVE_read)
    l.push_back(" WAVE " + fx::F(S.alpha1, 10, 5) + fx::F(S.alpha2, 10, 5) +
                fx::F(S.ratio_I, 10, 5));
  const std::pair<const char*, const Irf_Text*> texts1[] = {{" JOBT ", &r.JOBT}, {" THRG ", &r.THRG},
                                                            {" CTHM ", &r.CTHM}, {" RKK  ", &r.RKK},
                                                            {" GEOM ", &r.GEOM}, {" PROF ", &r.PROF}};
  for (const auto& [label, t] : texts1)
    if (t->read) l.push_back(label + t->text);
  if (r.ASYM_read) l.push_back(" ASYM   " + fx::F(r.S_L, 8, 4) + "  " + fx::F(r.D_L, 8, 4));
  const std::pair<const char*, const Irf_Text*> texts2[] = {
      {" TOFRG ", &r.TOFRG}, {" D2TOF ", &r.D2TOF}, {" TWOTH ", &r.TWOTH}};
  for (const auto& [label, t] : texts2)
    if (t->read) l.push_back(label + t->text);
  l.push_back("");
  l.push_back(" => The resolution function is IRESOL:" + fx::I(R.IRESO, 4));
  l.push_back("    Input resolution parameters:");
  if (R.IRESO == 4 || R.IRESO == 8) {
    l.push_back("");
    l.push_back("    2-Theta    Gaussian-HW   Lorentzian-HW");
    l.push_back("");
    for (int i = 1; i <= R.npts_IRF; ++i)
      l.push_back(fx::F(G.Graviel_Params.X_IRESO_4(i), 12, 4) + "  " + fx::F(G.Graviel_Params.HG_IRESO_4(i), 12, 6) + "   " +
                  fx::F(G.Graviel_Params.HL_IRESO_4(i), 12, 6));
    l.push_back("");
  } else if (G.Plot_State.data_tof && R.IRESO == 5) {
    auto row = [](std::initializer_list<double> v) {
      std::string s;
      for (double x : v) s += fx::F(x, 14, 5);
      return s;
    };
    l.push_back("");
    l.push_back("        Dtt1_i");
    l.push_back(row({r.Dtt1}));
    l.push_back("");
    l.push_back("        Sig2          Sig1          Sig0");
    l.push_back(row({r.Sig2, r.Sig1, r.Sig0}));
    l.push_back("");
    l.push_back("      Gamma2        Gamma1        Gamma0");
    l.push_back(row({r.Gamma2, r.Gamma1, r.Gamma0}));
    l.push_back("");
    l.push_back("      Alpha0         Beta0         Alpha1        Beta1");
    l.push_back(row({r.Alpha0, r.Beta0, r.Alpha1, r.Beta1}));
    l.push_back("");
  } else if (G.Plot_State.data_2theta) {
    switch (R.IRESO) {
      case -1:
        l.push_back("   H**2 = (UINS tan(q)+VINS)*tan(q)+WINS");
        l.push_back("   ETA  = XINS +YINS *q +ZINS *q*q");
        l.push_back("   (HG and HL are calculated for each reflection)");
        break;
      case 1:
        l.push_back("   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS");
        l.push_back("   HL    = XINS*tan(q)  + YINS/cos(q) + ZINS");
        break;
      case 2:
        l.push_back("   HG**2 = (UINS tan(q)+VINS)*tan(q)+WINS");
        l.push_back("   HL    = (XINS*2q+YINS)*2q+ZINS");
        break;
      case 3:
        l.push_back("   HG**2 = (UINS*2q+VINS)*2q+WINS");
        l.push_back("   HL    = (XINS*2q+YINS)*2q+ZINS");
        break;
      default:
        break;
    }
    l.push_back("");
    l.push_back("   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst");
    l.push_back("");
    std::string s;
    for (double x : {R.my_U, R.my_V, R.my_W, R.my_X, R.my_Y, R.my_Z}) s += fx::F(x, 11, 5);
    l.push_back(s);
  }
  std::string text;
  for (const std::string& s : l) text += cp1252_to_utf8(line_of(s)) + "\n";
  RF.IRF_IRESO_window = text_window(" Instrumental Resolution Function:  ", text, Screen_Place{0.2, 0.05, 0.6, 0.35});
}

}  // namespace graviel
