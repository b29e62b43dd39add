// Job description of a KXF file: title, patterns with their ranges in every scattering
// variable, phase names and command lines.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "formats/ksx_structure_input.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;

constexpr double pi = 3.141592653589793;
constexpr double deg2rad = 0.017453292519943295;
// Counted from the first non-blank character and including the keyword, so the text after it has
// less room.
constexpr std::size_t Job_Line_Length = 120;

std::string left_adjusted(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

std::string trimmed(const std::string& s) {
  const auto p = s.find_last_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(0, p + 1);
}

// Characters from (1-based) position `from` to the end of a line already cut to 120.
std::string tail_from(const std::string& s, std::size_t from) {
  // A line shorter than the position gives an empty text: "TITLE" alone has 5 characters and
  // position 7 is asked for.
  return s.size() >= from ? trimmed(s.substr(from - 1)) : std::string();
}

bool starts_with(const std::string& s, std::string_view key) { return s.rfind(key, 0) == 0; }

// Blank-separated words of a text.
std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    const std::size_t j = s.find(' ', i);
    const std::size_t e = j == std::string::npos ? s.size() : j;
    w.push_back(s.substr(i, e - i));
    // e is the blank after the word or the end of the text, so the next round skips the gap and
    // runs of blanks give no empty words.
    i = e;
  }
  return w;
}

// Free-format integer of a text; nullopt when the first word is no integer.
std::optional<int> read_int(const std::string& s) {
  const auto w = words_of(s);
  if (w.empty()) return std::nullopt;
  return number_words::whole_int(w[0]);
}

// d-spacing of a time of flight t through TOF = Dtt1 d + Dtt2 d^2 (Dtt1 > 0).
double d_from_tof(double t, double dtt1, double dtt2) {
  // Without a quadratic term the relation is linear; this also keeps a tiny dtt2 out of the
  // divisor in the last line.
  if (std::abs(dtt2) < 1.0e-12) return t / dtt1;
  // With a negative dtt2 the curve has a maximum, and a time beyond it has no real root; the 0
  // keeps the square root defined.
  const double disc = std::max(0.0, dtt1 * dtt1 + 4.0 * dtt2 * t);
  const double den = dtt1 + std::sqrt(disc);
  // The root of the quadratic that tends to t/Dtt1 when Dtt2 goes to 0.
  if (std::abs(den) > 1.0e-30) return 2.0 * t / den;
  return (-dtt1 - std::sqrt(disc)) / (2.0 * dtt2);
}

// Q is 4 pi times sin(theta)/lambda, so 0.5 becomes about 6.28.
void scaled(const Range_Pair& stl, Range_Pair& q) {
  q.Low = 4.0 * pi * stl.Low;
  q.High = 4.0 * pi * stl.High;
}

}  // namespace

// Works in two passes: the first notes the line numbers of each keyword, the second sizes the
// arrays from those counts and fills them.
void Read_KXF_Job(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                  Job_Description_Type& Job) {
  Job = Job_Description_Type{};
  su::init_findfmt(N_Ini);
  // Stays when there is no TITLE line and then also names the phase if no PHASE_ line exists.
  Job.Title = " General Job: Kestrix";
  Job.Num_Patterns = 1;

  std::vector<int> phase_lines, cmd_lines, patt_lines;
  const int last = std::min<int>(N_End, static_cast<int>(Lines.size()));
  for (int i = std::max(1, N_Ini); i <= last; ++i) {
    // Upper-casing makes the keywords match in any case. The title is taken from this copy and is
    // upper-cased too; phase names and command lines are read again later as written.
    std::string line = su::u_case(left_adjusted(Lines[i - 1]));
    if (line.size() > Job_Line_Length) line.resize(Job_Line_Length);
    if (starts_with(line, "TITLE")) {
      Job.Title = tail_from(line, 7);
    } else if (starts_with(line, "NPATT")) {
      Job.Num_Patterns = read_int(tail_from(line, 7)).value_or(1);
    } else if (starts_with(line, "PHASE_")) {
      phase_lines.push_back(i);
    } else if (starts_with(line, "CMDL")) {
      cmd_lines.push_back(i);
    } else if (starts_with(line, "PATT_")) {
      patt_lines.push_back(i);
    }
  }

  // The PATT_ lines found decide the number. The minimum of 1 gives the default pattern and the
  // default phase name an entry 0 to go to.
  Job.Num_Patterns = std::max<int>(1, static_cast<int>(patt_lines.size()));
  Job.Num_Phases = std::max<int>(1, static_cast<int>(phase_lines.size()));
  Job.Num_Cmd = static_cast<int>(cmd_lines.size());

  // All pattern arrays share one length and start blank or 0, so index k is valid in each of them
  // even if a branch below does not fill it.
  const auto np = static_cast<std::size_t>(Job.Num_Patterns);
  Job.Pat_Type.assign(np, std::string());
  Job.Range_Stl.assign(np, Range_Pair{});
  Job.Range_Q.assign(np, Range_Pair{});
  Job.Range_d.assign(np, Range_Pair{});
  Job.Range_2theta.assign(np, Range_Pair{});
  Job.Range_Energy.assign(np, Range_Pair{});
  Job.Range_TOF.assign(np, Range_Pair{});
  Job.Lambda.assign(np, Range_Pair{});
  Job.Ratio.assign(np, 0.0);
  Job.Dtt1.assign(np, 0.0);
  Job.Dtt2.assign(np, 0.0);
  Job.Phase_Name.assign(static_cast<std::size_t>(Job.Num_Phases), std::string());
  if (Job.Num_Cmd > 0) Job.Cmd_Line.assign(static_cast<std::size_t>(Job.Num_Cmd), std::string());

  // Text of a job line from its 8th character, in the case as written or upper-cased.
  auto job_text = [&](int i, bool upper) {
    std::string line = left_adjusted(Lines[i - 1]);
    if (upper) line = su::u_case(line);
    if (line.size() > Job_Line_Length) line.resize(Job_Line_Length);
    return tail_from(line, 8);
  };

  // Without a PATT_ line the job is a 0 to 120 degree scan at 1.5405: sin(60)/1.5405 is about
  // 0.562, the smallest d about 0.889, and the largest infinite because the range starts at angle
  // 0.
  if (patt_lines.empty()) {
    Job.Pat_Type[0] = "XRAY_2THE";
    Job.Lambda[0] = {1.5405, 1.5405};
    Job.Ratio[0] = 0.0;
    Job.Range_2theta[0] = {0.0, 120.0};
    Job.Range_Stl[0] = {0.0, std::sin(60.0 * deg2rad) / 1.5405};
    scaled(Job.Range_Stl[0], Job.Range_Q[0]);
    Job.Range_d[0] = {0.5 / Job.Range_Stl[0].High, std::numeric_limits<double>::infinity()};
  }
  for (std::size_t k = 0; k < patt_lines.size(); ++k) {
    std::string text = job_text(patt_lines[k], true);
    std::string fmt;
    std::string probe = text;
    su::FindFMT(0, probe, "9fffff", fmt);
    // The return also skips the phase names and command lines at the end, which keep their size
    // but stay blank.
    if (su::FindFMT_Error_Number != 0) return;  // this and the later entries stay blank or 0

    const auto w = words_of(text);
    // Missing or unreadable numbers become 0, which the branches below mostly take as "not given"
    // and replace with defaults.
    std::array<double, 5> p{};
    for (std::size_t n = 0; n < 5 && n + 1 < w.size(); ++n)
      p[n] = number_words::whole_real(w[n + 1], true).value_or(0.0);
    // Cut to nine characters, so "XRAY_2THETA" is taken as "XRAY_2THE".
    Job.Pat_Type[k] = w.empty() ? std::string() : w[0].substr(0, 9);
    const std::string kind = Job.Pat_Type[k];

    // The numbers are lambda1, lambda2, ratio, lowest and highest angle. A type matching none of
    // the three branches keeps its name, with ranges left at 0.
    if (kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA") {
      const double lambda1 = p[0] <= 1.0e-6 ? 1.5405 : p[0];
      double lambda2 = lambda1, ratio = 0.0;
      // The ratio counts only with a second wavelength; otherwise it stays 0 and both wavelengths
      // are equal.
      if (p[1] > 1.0e-6) {
        lambda2 = p[1];
        ratio = p[2];
      }
      const double tmin = p[3];
      // An upper limit not above the lower one is replaced: "10 0" gives 10 to 120.
      const double tmax = p[3] >= p[4] ? 120.0 : p[4];
      Job.Lambda[k] = {lambda1, lambda2};
      Job.Ratio[k] = ratio;
      Job.Range_2theta[k] = {tmin, tmax};
      const double smin = std::sin(0.5 * tmin * deg2rad) / lambda1;
      const double smax = std::sin(0.5 * tmax * deg2rad) / lambda2;
      Job.Range_Stl[k] = {smin, smax};
      scaled(Job.Range_Stl[k], Job.Range_Q[k]);
      // d is 0.5 over sin(theta)/lambda, so the limits swap. A tmin of 0 makes smin 0 and the
      // upper d infinite.
      Job.Range_d[k] = {0.5 / smax, 0.5 / smin};
    } else if (kind == "NEUT_TOF") {
      // The default also keeps Dtt1 positive, as d_from_tof requires.
      const double dtt1 = p[0] <= 1.0e-6 ? 1000.0 : p[0];
      Job.Dtt1[k] = dtt1;
      Job.Dtt2[k] = p[1];
      const double tmin = p[2];
      // Without a usable upper limit the range runs to twice the start: "5000 0" ends at 10000.
      const double tmax = p[2] >= p[3] ? 2.0 * std::abs(p[2]) : p[3];
      Job.Range_TOF[k] = {tmin, tmax};
      const double dmin = d_from_tof(tmin, dtt1, p[1]);
      const double dmax = d_from_tof(tmax, dtt1, p[1]);
      Job.Range_d[k] = {dmin, dmax};
      // Limits swap again: Dtt1 1000, Dtt2 0 and times 2000 to 20000 give d 2 to 20 and 0.025 to
      // 0.25 here.
      Job.Range_Stl[k] = {0.5 / dmax, 0.5 / dmin};
      scaled(Job.Range_Stl[k], Job.Range_Q[k]);
    } else if (kind == "XRAY_ENER") {
      const double c = p[0] <= 1.0e-6 ? 12.4 : p[0];
      // For this type Dtt1 holds the constant c that turns energy into d, not a time-of-flight
      // coefficient.
      Job.Dtt1[k] = c;
      Job.Dtt2[k] = 0.0;
      Job.Range_Energy[k] = {p[2], p[3]};
      // Range_Energy keeps the numbers as read, while d and the other ranges use these
      // substitutes, which avoid dividing by 0. With c 12.4 and energies 0.01 to 2, d runs from
      // 6.2 to 1240.
      const double emin = p[2] <= 1.0e-5 ? 0.01 : p[2];
      const double emax = p[3] <= 1.0e-5 ? 2.0 : p[3];
      Job.Range_d[k] = {c / emax, c / emin};
      Job.Range_Stl[k] = {0.5 * emin / c, 0.5 * emax / c};
      scaled(Job.Range_Stl[k], Job.Range_Q[k]);
    }
  }

  if (phase_lines.empty()) {
    Job.Phase_Name[0] = Job.Title;
  } else {
    for (std::size_t k = 0; k < phase_lines.size(); ++k) Job.Phase_Name[k] = job_text(phase_lines[k], false);
  }
  for (std::size_t k = 0; k < cmd_lines.size(); ++k) Job.Cmd_Line[k] = job_text(cmd_lines[k], false);
}

}  // namespace KSX_Structure_Input
