// The .PIK/.NEW files of the profile fit (corvek.h): reader and writer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "graviel/fit/corvek.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "peak_fitting/ksx_peak_fitting.h"
#include "text/number_words.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

namespace PF = KSX_Peak_Fitting;

std::string upper(std::string s) {
  // std::toupper is undefined for negative values, which a plain char above 127 can hold, hence
  // the detour through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The numbers of a text; false when a word is not a number or fewer than want are found.
bool numbers(const std::string& text, std::size_t want, std::vector<double>& v) {
  v.clear();
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    const std::optional<double> d = number_words::whole_real(w, true);
    // Infinities and NaN are refused here, so callers can compare and cast the values without
    // testing for them. On failure v keeps the words read before the bad one.
    if (!d || !std::isfinite(*d)) return false;
    v.push_back(*d);
  }
  // Numbers beyond want are accepted and stay in v; callers index only the ones they asked for.
  return v.size() >= want;
}

// Only exact 0 and 1 pass, so 0.5 is refused rather than truncated to 0. A refused value leaves
// flag as it was.
bool flag_value(double d, int& flag) {
  if (d != 0.0 && d != 1.0) return false;
  flag = static_cast<int>(d);
  return true;
}

std::string trim(const std::string& s) {
  // The carriage return counts as blank, so a line ending in CR LF gives the same text as one
  // ending in LF.
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

// Returns an empty string on success, otherwise the message to show. A file that does not open
// leaves the fit table and header untouched; any later error leaves them reset and partly filled.
// Keywords may come in any order, except that PEAKS must follow JOB.
std::string Read_PIK_File(Graviel_Job& G, const std::string& name, Pik_Header& header) {
  std::ifstream in(name);
  if (!in) return "Error opening the profile fitting file " + name;
  PF::Reset_Peak_Fit_Table(G.Corvek.peak_fit);
  header = Pik_Header{};
  auto& s = G.Corvek.peak_fit.Fit_Settings;
  int line_no = 0;
  // Captures line_no by reference, so the message names the line reached when the fault is found,
  // including peak rows read inside the PEAKS branch.
  auto bad = [&](const std::string& what) {
    return "Error reading the profile fitting file " + name + " (line " + std::to_string(line_no) + "): " + what;
  };
  bool have_job = false, have_background = false, have_peaks = false;
  std::vector<double> v;
  for (std::string line; file_units::get_line(in, line);) {
    ++line_no;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '!') continue;
    const auto cut = t.find_first_of(" \t");
    // Without a blank, cut is npos and substr takes the whole line as the key. Keywords are
    // matched in upper case, so "job cw" reads like "JOB CW".
    const std::string key = upper(t.substr(0, cut));
    const std::string rest = cut == std::string::npos ? "" : trim(t.substr(cut));
    if (key == "TITLE") {
      header.title = rest;
    } else if (key == "DATA") {
      if (rest.empty()) return bad("no data-file name");
      header.data_file = rest;
    } else if (key == "FORMAT") {
      // Whole and within an int before it is turned into one.
      if (!numbers(rest, 1, v) || !(std::abs(v[0]) < 1e9) || v[0] != std::trunc(v[0]))
        return bad("the data format is not an integer");
      header.format = static_cast<int>(v[0]);
    } else if (key == "JOB") {
      const std::string job = upper(rest);
      if (job != "CW" && job != "TOF") return bad("JOB is neither CW nor TOF");
      header.tof = job == "TOF";
      have_job = true;
    } else if (key == "CYCLES") {
      // The range tests come before the cast to int, so the cast cannot overflow; the last
      // comparison then refuses fractions, as 2.5 differs from 2.
      if (!numbers(rest, 1, v) || v[0] < 1 || v[0] > 1000 || v[0] != static_cast<int>(v[0]))
        return bad("the number of cycles is not an integer from 1 to 1000");
      s.cycles = static_cast<int>(v[0]);
    } else if (key == "WAVE") {
      if (!numbers(rest, 4, v) || !flag_value(v[3], s.ratio_flag)) return bad("WAVE needs lambda1 lambda2 ratio flag");
      if (v[0] <= 0.0) return bad("lambda1 is not positive");
      // A second wavelength of zero or less means a single line: "1.5406 0 0 0" sets both
      // wavelengths to 1.5406.
      s.lambda1 = v[0], s.lambda2 = v[1] > 0.0 ? v[1] : v[0], s.ratio = v[2];
    } else if (key == "ASYM") {
      if (!numbers(rest, 4, v) || !flag_value(v[1], s.asymmetry_flags[0]) || !flag_value(v[3], s.asymmetry_flags[1]))
        return bad("ASYM needs S_L flag D_L flag");
      s.S_L = v[0], s.D_L = v[2];
    } else if (key == "D2TOF") {
      if (!numbers(rest, 1, v) || v[0] <= 0.0) return bad("the d to TOF coefficient is not positive");
      s.d_to_tof = v[0];
    } else if (key == "PROFILE") {
      if (!numbers(rest, 12, v)) return bad("PROFILE needs six values with their flags");
      for (int j = 0; j < 6; ++j) {
        // Values and flags alternate here: j = 2 takes its value from v[4] and its flag from v[5].
        // Peak rows instead list all values first, then all flags.
        s.profile[j] = v[2 * j];
        if (!flag_value(v[2 * j + 1], s.profile_flags[j])) return bad("a flag is neither 0 nor 1");
      }
    } else if (key == "BACKGROUND") {
      if (!numbers(rest, 6, v) || !flag_value(v[2], s.background_flags[0]) || !flag_value(v[5], s.background_flags[1]))
        return bad("BACKGROUND needs x1 y1 flag1 x2 y2 flag2");
      // Strictly greater, so the two points are a nonzero distance apart in x.
      if (!(v[3] > v[0])) return bad("the second background point is not beyond the first");
      s.background[0] = {v[0], v[1], true};
      s.background[1] = {v[3], v[4], true};
      have_background = true;
    } else if (key == "PEAKS") {
      // The job type decides how many columns a peak row has, so it must be known before the rows
      // are read.
      if (!have_job) return bad("PEAKS before JOB");
      if (!numbers(rest, 1, v) || v[0] < 1 || v[0] > PF::Max_Fit_Peaks || v[0] != static_cast<int>(v[0]))
        return bad("the number of peaks is not an integer from 1 to " + std::to_string(PF::Max_Fit_Peaks));
      const int n = static_cast<int>(v[0]);
      const std::size_t values = header.tof ? 6 : 4;
      // The peak rows are consumed here, not by the outer loop. Blank and "!" lines between them
      // are skipped but still counted in line_no.
      for (int k = 0; k < n; ++k) {
        std::string peak;
        do {
          if (!file_units::get_line(in, peak)) return bad("the file ends before peak " + std::to_string(k + 1) + " of " + std::to_string(n));
          ++line_no;
        } while (trim(peak).empty() || trim(peak)[0] == '!');
        // A CW row has 4 values and 4 flags, so 8 numbers with the flags from v[4]; a TOF row has
        // 12, with the flags from v[6].
        if (!numbers(peak, 2 * values, v)) return bad("peak " + std::to_string(k + 1) + " needs " + std::to_string(values) + " values and their flags");
        PF::Fit_Peak_Record& r = G.Corvek.peak_fit.Fit_Peak_Table[k];
        r = PF::Fit_Peak_Record{};
        r.position = v[0], r.height = v[1], r.width = v[2];
        if (header.tof) {
          r.alpha_shift = v[3], r.beta_shift = v[4], r.eta_shift = v[5];
        } else {
          r.eta_shift = v[3];
        }
        // A CW row fills only the first four flags; the last two stay 0.
        r.refine = {0, 0, 0, 0, 0, 0};
        for (std::size_t m = 0; m < values; ++m)
          if (!flag_value(v[values + m], r.refine[m])) return bad("a flag is neither 0 nor 1");
      }
      // Set only once all n rows have been read without a fault.
      s.peak_count = n;
      have_peaks = true;
    } else {
      return bad("unknown keyword " + key);
    }
  }
  line_no = 0;
  if (!have_job) return "Error reading the profile fitting file " + name + ": no JOB line";
  if (header.data_file.empty()) return "Error reading the profile fitting file " + name + ": no DATA line";
  if (!have_background) return "Error reading the profile fitting file " + name + ": no BACKGROUND line";
  if (!have_peaks) return "Error reading the profile fitting file " + name + ": no PEAKS line";
  // D2TOF and WAVE have no have_ variable: their presence is judged by the stored value, since
  // both branches refuse a coefficient or lambda1 that is not positive.
  if (header.tof && s.d_to_tof <= 0.0) return "Error reading the profile fitting file " + name + ": no D2TOF line";
  if (!header.tof && s.lambda1 <= 0.0) return "Error reading the profile fitting file " + name + ": no WAVE line";
  return "";
}

// Writes the keywords in the form Read_PIK_File takes, with JOB ahead of PEAKS as the reader
// requires.
std::string Write_PIK_File(Graviel_Job& G, const std::string& name, const Pik_Header& header) {
  using fixfmt::F;
  using fixfmt::I;
  const auto& s = G.Corvek.peak_fit.Fit_Settings;
  std::vector<std::string> l;
  l.push_back("! Profile fitting input file");
  l.push_back("TITLE " + header.title);
  l.push_back("DATA " + header.data_file);
  l.push_back("FORMAT " + std::to_string(header.format));
  l.push_back(std::string("JOB ") + (header.tof ? "TOF" : "CW"));
  l.push_back("CYCLES " + std::to_string(s.cycles));
  if (header.tof) {
    l.push_back("D2TOF " + F(s.d_to_tof, 14, 4));
  } else {
    l.push_back("WAVE " + F(s.lambda1, 10, 6) + F(s.lambda2, 10, 6) + F(s.ratio, 10, 6) + I(s.ratio_flag, 2));
    l.push_back("ASYM " + F(s.S_L, 12, 6) + I(s.asymmetry_flags[0], 2) + F(s.D_L, 12, 6) + I(s.asymmetry_flags[1], 2));
  }
  std::string p = "PROFILE";
  for (int j = 0; j < 6; ++j) p += " " + fixfmt::E(s.profile[j], 15, 7) + I(s.profile_flags[j], 2);
  l.push_back(p);
  l.push_back("BACKGROUND " + F(s.background[0].x, 14, 4) + F(s.background[0].y, 14, 4) + I(s.background_flags[0], 2) +
              F(s.background[1].x, 14, 4) + F(s.background[1].y, 14, 4) + I(s.background_flags[1], 2));
  int n = 0;
  // Counts the records in use with the same test as the row loop below. The two must agree,
  // because the reader takes exactly this many rows: 5 records with one unused give "PEAKS 4" and
  // 4 rows.
  for (int r = 0; r < s.peak_count; ++r) n += G.Corvek.peak_fit.Fit_Peak_Table[r].use > 0;
  l.push_back("PEAKS " + std::to_string(n));
  // The leading "!" makes the reader skip this heading while it looks for the first peak row.
  l.push_back(header.tof ? "!  Position      Intensity     Sig2-shift    Alpha-shift   Beta-shift    Eta-shift     Flags"
                         : "!  Position      Intensity     FWHM-shift    Eta-shift     Flags");
  for (int r = 0; r < s.peak_count; ++r) {
    const auto& k = G.Corvek.peak_fit.Fit_Peak_Table[r];
    if (k.use <= 0) continue;
    std::string line = F(k.position, 14, 6) + " " + fixfmt::E(k.height, 14, 6) + " " + fixfmt::E(k.width, 14, 6);
    // The two TOF columns go before the eta shift, which is therefore sixth in a TOF row and
    // fourth in a CW row, as the reader expects.
    if (header.tof) line += " " + fixfmt::E(k.alpha_shift, 14, 6) + " " + fixfmt::E(k.beta_shift, 14, 6);
    line += " " + fixfmt::E(k.eta_shift, 14, 6) + " ";
    for (int m = 0; m < (header.tof ? 6 : 4); ++m) line += I(k.refine[m], 2);
    l.push_back(line);
  }
  return write_fit_file(G, name, l);
}

}  // namespace graviel
