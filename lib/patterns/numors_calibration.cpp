// Detector calibration files of the multi-detector powder diffractometers: detector positions and
// cell efficiencies of QA7, QC5, QD2 and QK5.
#include <algorithm>

#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace {

namespace su = KSX_String_Utilities;

// Starting values of the record: dimensions, positions 0, efficiencies 1.0, cells in use or not.
void start_record(Calibration_Type& c, std::string_view instrm, int n_det, int n_cells, bool active) {
  c.instrm = std::string(instrm);
  c.n_det = n_det;
  c.n_cells = n_cells;
  c.positions.assign(n_det, 0.0);
  // Efficiencies and use flags are indexed (cell, detector) from 1, while positions is indexed
  // from 0, so detector d has its angle at positions[d - 1].
  c.effic = ksx::Array<double, 2>(n_cells, n_det);
  c.effic.fill(1.0);
  c.active = ksx::Array<std::uint8_t, 2>(n_cells, n_det);
  c.active.fill(active ? 1 : 0);
}

// On a failure after the start the lists are released, the dimensions kept.
void fail_released(Calibration_Type& c, std::string_view message, std::string_view file) {
  // Since n_det and n_cells keep their values while the lists become empty, the dimensions must
  // not be used to index the lists after such a failure.
  c.positions.clear();
  c.effic = ksx::Array<double, 2>();
  c.active = ksx::Array<std::uint8_t, 2>();
  detail::set_error(message, file);
}

// A negative efficiency takes its cell out of use; zero does not. The flag is only ever cleared
// here, so this has to run after the efficiencies and any zones have been stored.
void mark_negative(Calibration_Type& c) {
  for (int d = 1; d <= c.n_det; ++d)
    for (int i = 1; i <= c.n_cells; ++i)
      if (c.effic(i, d) < 0.0) c.active(i, d) = 0;
}

// The numbers of a line, read with GETNUM.
int numbers(std::string_view line, std::vector<double>& v, std::vector<int>& iv) {
  int n = 0;
  su::GETNUM(line, v, iv, n);
  return n;
}

// The lines of the file, each cut to width characters.
bool load_lines(std::string_view file, std::vector<std::string>& lines, std::size_t width = 512) {
  int n = 0;
  su::number_lines(file, n);
  if (n < 1) return false;
  // Cleared first, so that the test after the reading sees only an error of this reading.
  su::init_err_string();
  su::reading_lines(file, n, lines);
  if (su::String_Error) return false;
  lines.resize(n);
  for (auto& l : lines) {
    // The cut comes before the carriage return is dropped: in an overlong line the return went
    // with the cut, in the others it is still the last character.
    if (l.size() > width) l.resize(width);
    if (!l.empty() && l.back() == '\r') l.pop_back();
  }
  return true;
}

// The first line (0-based) that contains the keyword; -1 when none does.
int find_line(const std::vector<std::string>& lines, std::string_view key) {
  // The search is case-sensitive, accepts the keyword anywhere in a line and starts at the top
  // each time, so a section is found wherever it stands in the file.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// Clears the record and the error state together, so data or an error from an earlier file cannot
// be taken for the result of this one.
void reset(Calibration_Type& calib) {
  calib = Calibration_Type{};
  Reset_Instrm_Data_Error();
}

}  // namespace

void Read_Calibration_QA7(std::string_view filename, Calibration_Type& calib) {
  const std::string file = fixfmt::trimmed(filename);
  reset(calib);
  std::vector<std::string> lines;
  if (!load_lines(file, lines)) {
    detail::set_error(" Problems reading Calibration File for QA7 Instrument", file);
    return;
  }
  start_record(calib, "QA7", 25, 1, true);
  std::vector<double> v;
  std::vector<int> iv;
  // Takes the line number counted from 1 and gives an empty text past the end, so a short file
  // fails the count of 25 instead of being read out of range.
  const auto line = [&](int i) { return i <= static_cast<int>(lines.size()) ? std::string_view(lines[i - 1]) : std::string_view(); };
  if (numbers(line(3), v, iv) != 25) {
    detail::set_error(" Problems reading Positions of Detectors for QA7 Instrument", file);
    return;
  }
  std::copy(v.begin(), v.begin() + 25, calib.positions.begin());
  if (numbers(line(4), v, iv) != 25) {
    detail::set_error(" Problems reading Efficiency values for Detectors of QA7 Instrument", file);
    return;
  }
  for (int d = 1; d <= 25; ++d) calib.effic(1, d) = v[d - 1];
  mark_negative(calib);
}

// Finds three sections by keyword: angles, zones and efficiencies. Any failure in them releases
// the lists, so a caller gets no half-filled record.
void Read_Calibration_QC5(std::string_view filename, Calibration_Type& calib) {
  const std::string file = fixfmt::trimmed(filename);
  reset(calib);
  std::vector<std::string> lines;
  if (!load_lines(file, lines)) {
    detail::set_error(" Problems reading Calibration File for QC5 Instrument", file);
    return;
  }
  // All cells start out of use; the zones below switch on the ones they cover.
  start_record(calib, "QC5", 128, 128, false);
  const int nl = static_cast<int>(lines.size());
  std::vector<double> v;
  std::vector<int> iv;

  const std::string angles_error = " Problems reading Angles positions for Detectors in QC5 Instrument";
  int at = find_line(lines, "angles");
  if (at < 0) return fail_released(calib, angles_error, file);
  int stored = 0;
  // Reading stops at 128 positions: 21 lines of six and two from the next.
  for (int i = at + 1; i < nl && stored < 128; ++i) {
    const int n = numbers(lines[i], v, iv);
    if (n < 1) return fail_released(calib, angles_error, file);
    // A line holds at most six positions.
    for (int j = 0; j < std::min(n, 6) && stored < 128; ++j) calib.positions[stored++] = v[j];
  }

  at = find_line(lines, "zones");
  if (at < 0) return fail_released(calib, " Problems reading Zones values for Detectors in QC5 Instrument", file);
  // Zone line m serves the detector pair 2m - 1 and 2m, so 64 lines cover 128 detectors. Detectors
  // without a zone line stay out of use.
  for (int m = 1, i = at + 1; m <= 64 && i < nl; ++m, ++i) {
    const int n = numbers(lines[i], v, iv);
    // The count is tested first, since iv is indexed only when four numbers were read. The limits
    // keep both loops below within cells 1 to 128.
    if (n != 4 || iv[0] < 1 || iv[1] > 128 || iv[2] < 129 || iv[3] > 256)
      return fail_released(calib, " Problems reading active zones for Detectors in QC5 Instrument", file);
    for (int c = iv[0]; c <= iv[1]; ++c) calib.active(c, 2 * m - 1) = 1;
    // The even detector is numbered backwards from 256: a zone 140 to 250 becomes cells 257 - 250
    // = 7 to 257 - 140 = 117.
    for (int c = 257 - iv[3]; c <= 257 - iv[2]; ++c) calib.active(c, 2 * m) = 1;
  }

  const std::string effic_error = " Problems reading Efficiencies values for Detectors in QC5 Instrument";
  at = find_line(lines, "efficiencies");
  if (at < 0) return fail_released(calib, effic_error, file);
  std::vector<double> buffer(128, 1.0);
  int filled = 0, d = 1;
  for (int i = at + 1; i < nl && d <= 128; ++i) {
    const int n = numbers(lines[i], v, iv);
    // A detector's 128 values take 21 lines of six and a last line of two, so a line of two
    // numbers marks the end of its block.
    if (n != 2 && n != 6) return fail_released(calib, effic_error, file);
    for (int j = 0; j < n; ++j)
      if (filled < 128) buffer[filled++] = v[j];
    if (n == 2) {
      // Even detectors are stored reversed, matching their mirrored zones: cell 1 takes
      // buffer[127] and cell 128 takes buffer[0].
      for (int c = 1; c <= 128; ++c) calib.effic(c, d) = d % 2 == 1 ? buffer[c - 1] : buffer[128 - c];
      ++d;
      // Refilled with 1.0, so a block with fewer than 128 values leaves the rest neutral rather
      // than holding the previous detector's numbers.
      buffer.assign(128, 1.0);
      filled = 0;
    }
  }
  mark_negative(calib);
}

// Each angle line holds two numbers, each efficiency line three: bank, cell and value. Cells not
// listed keep 1.0, and a cell listed twice keeps the later value.
void Read_Calibration_QD2(std::string_view filename, Calibration_Type& calib) {
  const std::string file = fixfmt::trimmed(filename);
  reset(calib);
  std::vector<std::string> lines;
  if (!load_lines(file, lines)) {
    detail::set_error(" Problems reading Calibration File for QD2 Instrument", file);
    return;
  }
  start_record(calib, "QD2", 9, 64, true);
  const int nl = static_cast<int>(lines.size());
  // A data line: left-adjusted, cut to 80 characters; blank and "#" lines are passed over.
  auto data_line = [&](int i, std::string& out) {
    const std::size_t p = lines[i].find_first_not_of(' ');
    out = p == std::string::npos ? std::string() : lines[i].substr(p, 80);
    return !fixfmt::trimmed(out).empty() && out[0] != '#';
  };
  std::vector<double> v;
  std::vector<int> iv;
  std::string line;
  const std::string angles_error = " Problems reading Angles positions for Detectors in QD2 Instrument";
  int at = find_line(lines, "angles");
  if (at < 0) return fail_released(calib, angles_error, file);
  for (int i = at + 1, d = 1; i < nl && d <= 9; ++i) {
    if (!data_line(i, line)) continue;
    if (numbers(line, v, iv) != 2) return fail_released(calib, angles_error, file);
    // Positions are filled in the order of the lines; the first number of the line is not used.
    calib.positions[d++ - 1] = v[1];
  }
  const std::string effic_error = " Problems reading Efficiencies values for Detectors in QD2 Instrument";
  at = find_line(lines, "effic");
  if (at < 0) return fail_released(calib, effic_error, file);
  // This section runs to the end of the file, so any later line that is neither blank nor a "#"
  // line must also be an efficiency line.
  for (int i = at + 1; i < nl; ++i) {
    if (!data_line(i, line)) continue;
    if (numbers(line, v, iv) != 3) return fail_released(calib, effic_error, file);
    // Cells outside the nine banks of 64 are a damaged file.
    if (iv[0] < 1 || iv[0] > 9 || iv[1] < 1 || iv[1] > 64) return fail_released(calib, effic_error, file);
    calib.effic(iv[1], iv[0]) = v[2];
  }
  mark_negative(calib);
}

// Here every cell counts as a detector of its own with one cell, hence effic(1, d) for d from 1 to
// 1600.
void Read_Calibration_QK5(std::string_view filename, Calibration_Type& calib) {
  const std::string file = fixfmt::trimmed(filename);
  reset(calib);
  // The values are free format over lines of any length: no line is cut.
  std::vector<std::string> lines;
  if (!load_lines(file, lines, std::string::npos)) {
    detail::set_error(" Problems reading Calibration File for QK5 Instrument", file);
    return;
  }
  start_record(calib, "QK5", 1600, 1, true);
  // After the title line: 1600 positions, then 1600 efficiencies, in free format.
  std::vector<double> values;
  bool bad = false;
  for (std::size_t i = 1; i < lines.size() && values.size() < 3200 && !bad; ++i) {
    std::string l = lines[i];
    // Commas become blanks, so both separate numbers.
    std::replace(l.begin(), l.end(), ',', ' ');
    std::vector<double> v;
    std::vector<int> iv;
    const int n = numbers(l, v, iv);
    // An error ends the reading after this line; the number of values gathered then decides below
    // whether positions or efficiencies are reported.
    if (su::String_Error) bad = true;
    for (int j = 0; j < n && values.size() < 3200; ++j) values.push_back(v[j]);
  }
  const std::size_t got = values.size();
  // Copied before the count is tested, so a short file still leaves the positions it gave, with 0
  // for the others.
  std::copy(values.begin(), values.begin() + std::min<std::size_t>(got, 1600), calib.positions.begin());
  if (got < 1600) {
    detail::set_error(" Problem reading cell positions of QK5 detector", file);
    return;
  }
  // Value 1600 goes to detector 1 and value 3199 to detector 1600.
  for (std::size_t j = 1600; j < got; ++j) calib.effic(1, static_cast<int>(j - 1599)) = values[j];
  if (got < 3200) {
    detail::set_error(" Problem reading efficiencies of QK5 detector", file);
    return;
  }
  mark_negative(calib);
}

// Chooses the reader by name without regard to case: "qk5" selects QK5.
void Read_Calibration_File(std::string_view filename, std::string_view instrm, Calibration_Type& calib) {
  // The readers reset the record themselves; this call matters for an unknown name, which then
  // leaves an empty record and an error.
  reset(calib);
  const std::string key = fixfmt::trimmed(su::u_case(fixfmt::trimmed(instrm)));
  if (key == "QA7") return Read_Calibration_QA7(filename, calib);
  if (key == "QC5") return Read_Calibration_QC5(filename, calib);
  if (key == "QD2") return Read_Calibration_QD2(filename, calib);
  if (key == "QK5") return Read_Calibration_QK5(filename, calib);
  detail::set_error(" Problems reading Calibration File for " + fixfmt::trimmed(instrm) + " Instrument");
}

}  // namespace KSX_Instrm_Data
