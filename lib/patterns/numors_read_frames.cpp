// Readers of the numors that store one F block and one I block per frame: the powder
// diffractometer QC5 and the single-crystal diffractometers QE8, QF4 and QH1, with the
// single-crystal dispatcher.
#include <algorithm>

#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace {

using detail::int_value;
using detail::read_a;
using detail::read_f;
using detail::read_i;
using detail::read_r;
using detail::real_value;

// Title (columns 1-32) and scan type (columns 73-80) of the second text block.
void title_and_scan(std::string_view text, std::string& title, std::string& scan_type) {
  title = fixfmt::trimmed(detail::columns(text, 1, 32));
  scan_type = fixfmt::trimmed(detail::columns(text, 73, 80));
}

// in_the carries its own trailing blank: "the " with k = 12 ends the message in "in the Frame:
// 12", and an empty text gives "in Frame: 12".
std::string frame_error(int k, std::string_view in_the) {
  return "Problem reading Time, Monitor, Counts, Angles parameters in " + std::string(in_the) + "Frame: " +
         detail::frame_text(k);
}

// Column k of frame_values from the values of a frame F block: time, monitor, total counts and
// the angles; the time and the angles are in thousandths. Values beyond the column are not kept.
template <class Num>
void frame_column(Num& num, int k, int n) {
  const int rows = num.frame_values.extent(1);
  for (int r = 1; r <= std::min(n, rows); ++r) {
    const double v = real_value(r);
    // Rows 2 and 3, monitor and total counts, are kept as stored; a time of 12500 becomes 12.5 and
    // an angle of 30250 becomes 30.25.
    num.frame_values(r, k) = (r == 2 || r == 3) ? v : v * 0.001;
  }
}

// The frame arrays of the header's sizes; a file short of frames reads its frames until the first
// one missing. Every value takes a character of the file after F(1): a header announcing more
// values for one frame than those characters, or for all frames more than they and the library's
// limit, is damaged and refused before allocating, since allocating for it could exhaust the
// memory (a crash).
template <class Num>
bool allocate_frames(Num& num, const std::vector<std::string>& lines) {
  // Everything is computed in 64 bits, so neither n_angles + 3 nor the products below can overflow
  // for extreme header values. Negative sizes count as 0.
  const long long pixels = std::max(num.n_pixels, 0), frames = std::max(num.n_frames, 0);
  const long long rows = std::max(num.n_angles + 3LL, 0LL);
  const long long room = detail::image_chars(lines, detail::block_last(detail::F_Kind, 1));
  // For all frames together the larger bound applies, since a file short of frames is still to be
  // read: 1024 pixels in 100 frames are 102400 values, accepted even if only some of the frames
  // are present. A single frame has to fit in room.
  const long long limit = std::max(detail::Max_Numor_Values, room);
  if (frames > 0 && (pixels > room || rows > room)) return false;
  if (pixels * frames > limit || rows * frames > limit) return false;
  num.counts = ksx::Array<double, 2>(pixels, frames);
  num.frame_values = ksx::Array<double, 2>(rows, frames);
  return true;
}

template <class Num>
void take_counts(Num& num, int k) {
  // Pixels count from 1 and Block_Ints from 0. The callers have compared N_Block_Ints with
  // n_pixels before, which keeps the index inside the block.
  for (int p = 1; p <= num.n_pixels; ++p) num.counts(p, k) = Block_Ints[p - 1];
}

// The I(1) values of a frame numor's header.
template <class Num>
void header_ints(Num& num) {
  // int_value gives 0 beyond the end of the block, so a header of 20 integers yields n_pixels = 0
  // rather than an error.
  num.principal_angle = int_value(4);
  num.n_angles = int_value(5);
  num.n_frames = int_value(7);
  num.angle_calc_type = int_value(9);
  num.n_pixels = int_value(24);
  for (int e = 0; e < 7; ++e) num.aux_ints[e] = int_value(25 + e);
}

}  // namespace

namespace detail {

// Header of a single-crystal numor from R(1), A(1), A(2), I(1) and F(1). The point-detector test
// and the blank-scan rule are the callers' (name non-blank asks for them). False when a test failed.
bool sxtal_header(const std::vector<std::string>& lines,
                  SXTAL_Numor_Type& num, std::string_view point_test,
                  bool blank_scan_rule) {
  read_r(lines, num.numor);
  std::string text;
  if (read_a(lines, 1, text, 80) > 0) set_instrument_header(text, num.instrm, num.header);
  if (read_a(lines, 2, text, 80) > 0) {
    title_and_scan(text, num.title, num.scan_type);
    // A blank scan type counts as a q-scan when the caller asks for the rule.
    if (blank_scan_rule && num.scan_type.empty()) num.scan_type = "q-scan";
  }
  read_i(lines, 1);
  if (N_Block_Ints > 0) {
    // Tested before header_ints, so a refused numor does not change the sizes and angle count in
    // num. An empty point_test switches the test off.
    if (!point_test.empty() && int_value(2) != 2) {
      set_block_error("This numor was made using Point detector in the " + std::string(point_test) + " Instrument");
      return false;
    }
    header_ints(num);
  }
  read_f(lines, 1);
  if (N_Block_Reals > 0) {
    for (int i = 0; i < 3; ++i) num.hmin[i] = real_value(1 + i);
    for (int i = 0; i < 5; ++i) num.angles[i] = real_value(4 + i);
    // The matrix is stored row by row in values 9 to 17: r = 1, c = 0 is value 12. The wavelength
    // follows at 18.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) num.ub[r][c] = real_value(9 + 3 * r + c);
    num.wave = real_value(18);
    for (int i = 0; i < 3; ++i) num.hmax[i] = real_value(22 + i);
    for (int i = 0; i < 3; ++i) num.dh[i] = real_value(25 + i);
    num.aux_real = real_value(30);
    for (int i = 0; i < 3; ++i) num.scans[i] = real_value(36 + i);
    num.preset = real_value(39);
    num.cpl_fact = real_value(43);
    for (int i = 0; i < 5; ++i) num.conditions[i] = real_value(46 + i);
  }
  return true;
}

}  // namespace detail

void Read_Numor_QC5(std::string_view filename, Powder_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QC5(filename, num, reader);
}

void Read_Numor_QC5(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader) {
  // The arrays are emptied first so that a failed reading does not leave the frames of an earlier
  // numor behind.
  num.frame_values = ksx::Array<double, 2>();
  num.counts = ksx::Array<double, 2>();
  std::vector<std::string> lines;
  // Set before the first block is read and kept to the end of the routine; the destructor puts the
  // former reader back on every return.
  detail::Block_Reader_Scope scope(reader);
  if (!detail::open_numor(filename, reader, lines,
                          " Problems trying to read the Numor for QC5 Instrument in file "))
    return;
  std::string text;
  read_a(lines, 1, text, 80);
  // The name is sought anywhere in the first four characters and without regard to case. Nothing
  // of the header is stored in num before this test is passed.
  if (KSX_String_Utilities::u_case(detail::columns(text, 1, 4)).find("QC5") == std::string::npos) {
    detail::set_error(reader, "This numor does not correspond to QC5 Format");
    return;
  }
  read_r(lines, num.numor);
  if (read_a(lines, 1, text, 80) > 0) detail::set_instrument_header(text, num.instrm, num.header);
  if (read_a(lines, 2, text, 80) > 0) title_and_scan(text, num.title, num.scan_type);
  read_i(lines, 1);
  if (N_Block_Ints > 0) header_ints(num);
  read_f(lines, 1);
  if (N_Block_Reals > 0) {
    num.wave = real_value(18);
    for (int i = 0; i < 3; ++i) num.scans[i] = real_value(36 + i);
    for (int i = 0; i < 5; ++i) num.conditions[i] = real_value(46 + i);
  }
  // The header must have been read by now, as it supplies the numbers of pixels, angles and
  // frames.
  if (!allocate_frames(num, lines)) {
    detail::set_error(reader, "Problem reading Counts in Frame: " + detail::frame_text(1));
    return;
  }
  num.time = 0.0;
  num.monitor = 0.0;
  // A numor without frames is not an error; leaving here also avoids the division by zero at the
  // end.
  if (num.n_frames < 1) return;
  for (int k = 1; k <= num.n_frames; ++k) {
    // F(1) and I(1) are the header, so frame k is in blocks k + 1.
    read_f(lines, k + 1);
    if (N_Block_Reals < 1 || N_Block_Reals != num.n_angles + 3) {
      detail::set_error(reader, frame_error(k, "") + " Numor:" + detail::numor_text(num.numor));
      return;
    }
    frame_column(num, k, N_Block_Reals);
    num.time += num.frame_values(1, k);
    num.monitor += num.frame_values(2, k);
    // With Header_Only the first frame's values are kept but no counts are read, and time and
    // monitor are those of frame 1.
    if (Header_Only) return;
    read_i(lines, k + 1);
    if (N_Block_Ints != num.n_pixels) {
      detail::set_error(reader, "Problem reading Counts in Frame: " + detail::frame_text(k));
      return;
    }
    take_counts(num, k);
  }
  // The time stays the sum over the frames, while the monitor becomes the mean per frame.
  num.monitor /= num.n_frames;
}

namespace {

// Strict wants exactly n_angles + 3 values in each frame's F block. Lenient refuses 1 to 3 values
// only: with none the column is not filled but the counts are still read, and 6 or more mark the
// numor as a q-scan.
enum class Check { Lenient, Strict };

void read_sxtal(std::string_view filename, SXTAL_Numor_Type& num, Numor_Reader_Type& reader, std::string_view name,
                bool point_test, Check check) {
  num.frame_list.clear();
  num.frame_values = ksx::Array<double, 2>();
  num.counts = ksx::Array<double, 2>();
  std::vector<std::string> lines;
  detail::Block_Reader_Scope scope(reader);
  if (!detail::open_numor(filename, reader, lines,
                          " Problems trying to read the Numor for " + std::string(name) + " Instrument in file "))
    return;
  std::string text;
  read_a(lines, 1, text, 80);
  if (detail::columns(text, 1, 4).find(name) == std::string::npos) {
    detail::set_error(reader, "This numor does not correspond with " + std::string(name) + " Format");
    return;
  }
  // The header routine has set the error itself when it returns false.
  if (!detail::sxtal_header(lines, num, point_test ? name : std::string_view(), true)) return;
  // Leaving before the allocation makes a header-only call cheap; the arrays stay empty.
  if (Header_Only) return;
  if (!allocate_frames(num, lines)) {
    detail::set_error(reader, "Problem reading Counts in the Frame: " + detail::frame_text(1));
    return;
  }
  if (num.n_frames < 1) return;
  bool q_scan = false;
  for (int k = 1; k <= num.n_frames; ++k) {
    read_f(lines, k + 1);
    const int n = N_Block_Reals;
    const bool bad = check == Check::Strict ? (n < 1 || n != num.n_angles + 3) : (n >= 1 && n <= 3);
    if (bad) {
      detail::set_error(reader, frame_error(k, "the ") + ", Numor:" + detail::numor_text(num.numor));
      return;
    }
    if (n >= 4 || check == Check::Strict) frame_column(num, k, n);
    if (n >= 6 && check == Check::Lenient) q_scan = true;
    read_i(lines, k + 1);
    if (N_Block_Ints != num.n_pixels) {
      detail::set_error(reader, "Problem reading Counts in the Frame: " + detail::frame_text(k));
      return;
    }
    take_counts(num, k);
  }
  // Replaces the scan type of the header, and only once all frames have been read without error.
  if (q_scan) num.scan_type = "q-scan";
}

}  // namespace

void Read_Numor_QE8(std::string_view filename, SXTAL_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QE8(filename, num, reader);
}

void Read_Numor_QE8(std::string_view filename, SXTAL_Numor_Type& num, Numor_Reader_Type& reader) {
  // No detector test is asked for here, unlike for QF4 and QH1.
  read_sxtal(filename, num, reader, "QE8", false, Check::Lenient);
}

void Read_Numor_QF4(std::string_view filename, SXTAL_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QF4(filename, num, reader);
}

void Read_Numor_QF4(std::string_view filename, SXTAL_Numor_Type& num, Numor_Reader_Type& reader) {
  read_sxtal(filename, num, reader, "QF4", true, Check::Lenient);
}

void Read_Numor_QH1(std::string_view filename, SXTAL_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QH1(filename, num, reader);
}

void Read_Numor_QH1(std::string_view filename, SXTAL_Numor_Type& num, Numor_Reader_Type& reader) {
  read_sxtal(filename, num, reader, "QH1", true, Check::Strict);
}

void Read_SXTAL_Numor(std::string_view filevar, std::string_view instrm, SXTAL_Numor_Type& num,
                      std::optional<bool> info, const std::vector<int>* frames) {
  Reset_Instrm_Data_Error();
  // A blank file or instrument name returns with the error cleared and num untouched.
  if (fixfmt::trimmed(filevar).empty() || fixfmt::trimmed(instrm).empty()) return;
  const std::string key = detail::instrument_key(instrm);
  const std::string path = fixfmt::trimmed(filevar);
  if (path.find(".Z") != std::string::npos) {
    detail::set_error(" Numor file is compressed. Please uncompress the numor before to use this routine", path);
    return;
  }
  // Header_Only is shared by the module's readers, so it must be reset below; a return added
  // between the two places would leave it on for later calls.
  if (info.value_or(false)) Header_Only = true;
  Numor_Reader_Type reader;
  if (key == "QE8") {
    Read_Numor_QE8(path, num, reader);
  } else if (key == "QF4") {
    Read_Numor_QF4(path, num, reader);
  } else if (key == "QH1") {
    Read_Numor_QH1(path, num, reader);
  } else if (key == "QJ9") {
    Read_Numor_QJ9(path, num, frames, reader);
  } else {
    detail::set_error(" Not Implemented for the SXTAL Instrument name: " + fixfmt::trimmed(instrm));
  }
  if (info.value_or(false)) Header_Only = false;
  // A damaged value is reported only if there is no other error, so that it does not replace a
  // more specific message.
  if (!Instrm_Data_Error && !reader.damaged_value_text.empty()) detail::set_error(reader.damaged_value_text, path);
}

}  // namespace KSX_Instrm_Data
