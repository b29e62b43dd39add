// Reports of numors written to a file unit (standard output when none is given), and the walk
// through the reactor cycle codes of the data tree.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Instrm_Data {

namespace {

// One leading blank and 75 dashes give a rule 76 characters wide.
const std::string Dashes = " " + std::string(75, '-');

void put(int unit, std::string_view line) { file_units::write_line(unit, line); }

}  // namespace

// Without lun the report goes to standard output. This short form reads the header fields, scans
// and conditions but neither counts nor frame_values, so it also works for a record whose arrays
// were never allocated.
void Write_Powder_Numor_Info(const Powder_Numor_Type& num, std::optional<int> lun) {
  const int u = lun.value_or(file_units::Stdout_Unit);
  using fixfmt::F;
  using fixfmt::trimmed;
  put(u, Dashes);
  put(u, " ---  Header Information about the NUMOR: " + fixfmt::I(num.numor, 6) + " of instrument " + trimmed(num.instrm));
  put(u, Dashes);
  put(u, " ");
  put(u, "         HEADER: " + trimmed(num.header));
  put(u, "          TITLE: " + trimmed(num.title));
  put(u, "      INTRUMENT: " + trimmed(num.instrm));
  put(u, "      SCAN_TYPE: " + trimmed(num.scan_type));
  put(u, "     SCAN_START: " + F(num.scans[0], 14, 3));
  put(u, "     SCAN_STEP : " + F(num.scans[1], 14, 3));
  put(u, "      MONITOR: " + F(num.monitor, 14, 3));
  put(u, "    TIME(seg): " + F(num.time, 14, 3));
  put(u, "    Temp-SETPNT: " + F(num.conditions[0], 14, 3) + " Kelvin");
  put(u, "    Temp-REGUL.: " + F(num.conditions[1], 14, 3) + " Kelvin");
  put(u, "    Temp-SAMPLE: " + F(num.conditions[2], 14, 3) + " Kelvin");
  // Index 3 of conditions, which conditions_block prints as the voltmeter, is passed over here;
  // the field is at index 4.
  put(u, " Magnetic Field: " + F(num.conditions[4], 14, 3));
  put(u, " ");
}

namespace {

// Blocks shared by the numor reports.
template <class Num>
void head_block(int u, const Num& num) {
  put(u, Dashes);
  put(u, " ---  Information about the NUMOR: " + fixfmt::I(num.numor, 6) + " of instrument " + fixfmt::trimmed(num.instrm));
  put(u, Dashes);
  put(u, " ");
}

// The flag chooses the layout: true strips the texts, false pads them to widths of 32, 32, 12 and
// 8. Inside this function the flag hides the function of the same name, so the calls have to keep
// their fixfmt:: prefix.
template <class Num>
void texts_block(int u, const Num& num, bool trimmed) {
  auto t = [&](const std::string& s, std::size_t w) { return trimmed ? fixfmt::trimmed(s) : fixfmt::pad(s, w); };
  put(u, "         HEADER: " + t(num.header, 32));
  put(u, "          TITLE: " + t(num.title, 32));
  put(u, "      INTRUMENT: " + t(num.instrm, 12));
  put(u, "      SCAN_TYPE: " + t(num.scan_type, 8));
}

// The labels follow the index order of num.angles, so both must change together. The unit is
// appended straight after the number: a caller that wants a gap passes it with a leading blank,
// and the powder report passes an empty string.
template <class Num>
void angles_block(int u, const Num& num, const std::string& unit) {
  static const char* const labels[] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ", "    ANGLE_GAMMA: ",
                                       "      ANGLE_PSI: "};
  for (int i = 0; i < 5; ++i) put(u, labels[i] + fixfmt::F(num.angles[i], 14, 3) + unit);
}

// scans holds start, step and width in this order; Numor_To_Pattern computes its angles from the
// first two.
template <class Num>
void scan_block(int u, const Num& num, const std::string& unit) {
  static const char* const labels[] = {"     SCAN_START: ", "     SCAN_STEP : ", "     SCAN_WIDTH: "};
  for (int i = 0; i < 3; ++i) put(u, labels[i] + fixfmt::F(num.scans[i], 14, 3) + unit);
}

template <class Num>
void conditions_block(int u, const Num& num) {
  using fixfmt::F;
  put(u, "    Temp-SETPNT: " + F(num.conditions[0], 14, 3) + " Kelvin");
  put(u, "    Temp-REGUL.: " + F(num.conditions[1], 14, 3) + " Kelvin");
  put(u, "    Temp-SAMPLE: " + F(num.conditions[2], 14, 3) + " Kelvin");
  put(u, "      VOLTMETER: " + F(num.conditions[3], 14, 3));
  put(u, " Magnetic Field: " + F(num.conditions[4], 14, 3));
}

// Each printed line is one row of ub: two blanks, then three numbers of 12 columns with 7
// decimals.
void ub_block(int u, const SXTAL_Numor_Type& num) {
  put(u, " ");
  put(u, "       ORIENTATION MATRIX  UB");
  put(u, " --------------------------------------");
  put(u, " ");
  for (int i = 0; i < 3; ++i)
    put(u, "  " + fixfmt::F(num.ub[i][0], 12, 7) + fixfmt::F(num.ub[i][1], 12, 7) + fixfmt::F(num.ub[i][2], 12, 7));
}

// This has to be the last shared block of a report, because its closing line is a heading and the
// callers write their values directly below it. The sizes printed are the record's own fields,
// which can exceed what its arrays hold; the callers limit their loops by both.
template <class Num>
void frames_block(int u, const Num& num) {
  using fixfmt::I;
  put(u, " ");
  put(u, "  Calc. angl. type: " + I(num.angle_calc_type, 6));
  put(u, "  Principal  angle: " + I(num.principal_angle, 6));
  put(u, "  Number of frames: " + I(num.n_frames, 6));
  put(u, "  Number of angles: " + I(num.n_angles, 6));
  put(u, "  Number of pixels: " + I(num.n_pixels, 6));
  put(u, " ");
  put(u, "  Profile with all counts in detector: ");
}

std::string three(const std::array<double, 3>& v) {
  return fixfmt::F(v[0], 8, 3) + fixfmt::F(v[1], 8, 3) + fixfmt::F(v[2], 8, 3);
}

// Unit of the single-crystal scan: reciprocal lattice units for a phi scan, else the angle unit.
std::string sxtal_scan_unit(const SXTAL_Numor_Type& num) {
  // The match is exact and in lower case, so any other spelling of the scan type gets the angle
  // unit. That unit comes from the global Current_Instrm and not from the numor, so the report
  // shows the unit of whichever instrument is current when it is written.
  return fixfmt::trimmed(num.scan_type) == "phi" ? std::string(" r.l.u.")
                                                : " " + fixfmt::pad(Current_Instrm.angl_units, 4);
}

}  // namespace

void Write_Numor_Info_File(const Numor_Info_Type& info, std::optional<int> lun) {
  const int u = lun.value_or(file_units::Stdout_Unit);
  using fixfmt::trimmed;
  put(u, "#### Numor Information ####");
  put(u, "Numor: " + fixfmt::I(info.numor, 6, 6));
  put(u, fixfmt::pad("Instrument: " + trimmed(info.instrm), 49) + "Date: " + trimmed(info.date));
  put(u, "Experimental Name: " + trimmed(info.exp_name));
  put(u, " ");
  put(u, "#---- Sample Information ----#");
  // The smaller of n and the number of values ends the loop, so a count that is too large does not
  // run past the values. An entry with a blank name is still written here, unlike in the sections
  // below.
  for (int i = 0; i < info.sample_info.n && i < static_cast<int>(info.sample_info.values.size()); ++i)
    put(u, trimmed(info.sample_info.names[i]) + ": " + trimmed(info.sample_info.values[i]));
  put(u, " ");
  // Entries with a blank name are skipped, while the heading and the closing blank line are
  // written even when the section is empty. The argument d is the number of significant digits, 8
  // for QK5 and 4 for QB3.
  auto reals = [&](const char* heading, const Numor_Info_Section<double>& s, int d) {
    put(u, heading);
    for (int i = 0; i < s.n && i < static_cast<int>(s.values.size()); ++i)
      if (!trimmed(s.names[i]).empty()) put(u, trimmed(s.names[i]) + ": " + fixfmt::G(s.values[i], 15, d));
    put(u, " ");
  };
  // The name is cut to four characters but not converted to upper case, so "qk5" matches neither
  // branch. An instrument that matches none gets a report that ends after the sample information.
  const std::string key = trimmed(info.instrm.substr(0, std::min<std::size_t>(4, info.instrm.size())));
  if (key == "QK5") {
    reals("#---- Diffractometer Optics and Reactor Parameters ----#", info.optics_params, 8);
    reals("#---- Monochromator Motor Parameters ----#", info.mono_motors, 8);
    reals("#---- Diffractometer Motor Parameters ----#", info.diff_motors, 8);
    reals("#---- Detector and DAS Parameters ----#", info.detector_params, 8);
    reals("#---- Data Acquisition Parameters ----#", info.acq_params, 8);
    reals("#---- Sample Status ----#", info.sample_status, 8);
    put(u, "#---- Counts Information ----#");
    // Just the number of counts is reported here, not their values. With no names in the section
    // the line starts with a bare colon.
    const std::string name = info.counts_info.names.empty() ? std::string() : trimmed(info.counts_info.names[0]);
    put(u, name + ": " + fixfmt::I(info.counts_info.n, 8));
    put(u, " ");
  } else if (key == "QB3") {
    put(u, "#---- Data Acquisition Flags ----#");
    for (int i = 0; i < info.acq_flags.n && i < static_cast<int>(info.acq_flags.values.size()); ++i)
      if (!trimmed(info.acq_flags.names[i]).empty())
        put(u, trimmed(info.acq_flags.names[i]) + ": " + fixfmt::I(info.acq_flags.values[i], 6));
    put(u, " ");
    reals("#---- Data Acquisition Parameters ----#", info.acq_params, 4);
    put(u, "#---- Counts Information ----#");
    const auto& c = info.counts_info;
    // The three entries are written only as far as the section holds them.
    for (int i = 0; i < 3 && i < static_cast<int>(c.names.size()) && i < static_cast<int>(c.values.size()); ++i) {
      const double v = c.values[i];
      // The first entry is written unchanged, the second divided by 60000 and the third multiplied
      // by 0.001: stored values 500, 120000 and 2500 are shown as 500, 2 and 2.5.
      put(u, trimmed(c.names[i]) + ": " + fixfmt::G(i == 1 ? v / 60000.0 : i == 2 ? v * 0.001 : v, 15, 4));
    }
    put(u, " ");
  }
}

void Write_Powder_Numor_Frames_Info(const Powder_Numor_Type& num, std::optional<int> lun) {
  const int u = lun.value_or(file_units::Stdout_Unit);
  head_block(u, num);
  texts_block(u, num, false);
  angles_block(u, num, "");
  scan_block(u, num, "");
  put(u, "      MONITOR: " + fixfmt::F(num.monitor, 14, 3));
  put(u, "    TIME(min): " + fixfmt::F(num.time, 14, 3));
  conditions_block(u, num);
  frames_block(u, num);
  // Only what the counts hold is written.
  const int frames = std::min(num.n_frames, num.counts.extent(2));
  const int pixels = std::min(num.n_pixels, num.counts.extent(1));
  for (int j = 1; j <= frames; ++j) {
    std::string line;
    for (int p = 1; p <= pixels; ++p) {
      // Counts are held as doubles and may be fractional after a calibrated sum, hence the
      // rounding to the nearest integer.
      line += fixfmt::I(std::lround(num.counts(p, j)), 8);
      // A line is written after ten values or at the last pixel, so 25 pixels give lines of 10, 10
      // and 5 values and the next frame starts on a new line. The comma keeps both the output and
      // the clearing under the condition.
      if (p % 10 == 0 || p == pixels) put(u, line), line.clear();
    }
  }
}

void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& num, std::optional<int> lun) {
  const int u = lun.value_or(file_units::Stdout_Unit);
  head_block(u, num);
  texts_block(u, num, true);
  put(u, "      HKL(Min.): " + three(num.hmin));
  put(u, "      HKL(Max.): " + three(num.hmax));
  scan_block(u, num, sxtal_scan_unit(num));
  conditions_block(u, num);
  ub_block(u, num);
  put(u, " ");
}

void Write_SXTAL_Numor_Frames_Info(const SXTAL_Numor_Type& num, std::optional<int> lun) {
  const int u = lun.value_or(file_units::Stdout_Unit);
  head_block(u, num);
  texts_block(u, num, false);
  put(u, "  COUPLING_FACT: " + fixfmt::F(num.cpl_fact, 8, 3));
  put(u, "      HKL(Min.): " + three(num.hmin));
  put(u, "      HKL(Max.): " + three(num.hmax));
  put(u, "      DELTA-hkl: " + three(num.dh));
  angles_block(u, num, " " + fixfmt::pad(Current_Instrm.angl_units, 4));
  scan_block(u, num, sxtal_scan_unit(num));
  put(u, "         PRESET: " + fixfmt::F(num.preset, 14, 3));
  conditions_block(u, num);
  ub_block(u, num);
  frames_block(u, num);
  // A frame needs five rows of values; a record without them is not read beyond its arrays.
  const int frames = std::min(num.n_frames, num.frame_values.extent(2));
  // The row test does not depend on j: either every frame gets its line or none does.
  for (int j = 1; j <= frames && num.frame_values.extent(1) >= 5; ++j) {
    float sum = 0.0f;
    // A frame beyond the columns of counts still gets its line, with a sum of 0.
    if (j <= num.counts.extent(2))
      for (int p = 1; p <= num.counts.extent(1); ++p) sum += static_cast<float>(num.counts(p, j));
    const auto& fv = num.frame_values;
    // Row 3 is taken out of sequence: it follows rows 1, 2, 4 and 5 as a rounded integer, next to
    // the summed counts.
    put(u, fixfmt::F(fv(1, j), 12, 2) + fixfmt::F(fv(2, j), 12, 2) + fixfmt::F(fv(4, j), 12, 2) +
               fixfmt::F(fv(5, j), 12, 2) + fixfmt::I(std::lround(fv(3, j)), 8) + fixfmt::I(std::lround(sum), 8));
  }
}

namespace {

// Where the walk over the cycle folders stands: two-digit year and cycle (1-7) of that year.
int cycle_yy = 0;
// Both variables keep their values between calls and are shared by all callers, so two walks at
// the same time would move one common position.
int cycle_k = 0;

}  // namespace

// The argument has three states: true starts again at cycle 7 of the current year, absent steps
// back one cycle, and false returns the present code without moving. A walk therefore begins with
// a call with true and goes on with calls without argument.
std::string Get_Cycle_Code(std::optional<bool> restart) {
  if (restart && *restart) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // The year is taken in UTC, and tm_year counts from 1900: 124 stands for 2024 and gives 24.
    gmtime_r(&now, &tm);
    cycle_yy = (tm.tm_year + 1900) % 100;
    cycle_k = 7;
  } else if (!restart) {
    // Cycles run backwards from 7 to 1 and then into the year before: 241 is followed by 237, and
    // 001 by 997, since year 0 wraps to 99.
    if (cycle_k == 1) {
      cycle_k = 7;
      cycle_yy = cycle_yy == 0 ? 99 : cycle_yy - 1;
    } else {
      --cycle_k;
    }
  }
  // The empty string tells the caller that the walk is over. Year 72 is the stop, so 731 is the
  // last code handed out before it.
  if (cycle_yy == 72) return {};
  // Year 24 and cycle 7 give "0024" and "7"; the last three characters, "247", are the code. The
  // zero padding keeps two year digits for years such as 5, which gives "057".
  const std::string t = fixfmt::I(cycle_yy, 4, 4) + fixfmt::I(cycle_k, 1, 1);
  return t.substr(t.size() - 3);
}

}  // namespace KSX_Instrm_Data
