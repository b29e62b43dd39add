// Readers of the powder and liquids diffractometers' numors (QA7, QB3, QD2, QK5) and the powder
// dispatcher that chooses one by the instrument's name.
#include <algorithm>

#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace detail {

// Takes the numor from the first R block. The block's second value goes into a local variable and
// is dropped, since the readers here need only the number.
void read_r(const std::vector<std::string>& lines, int& numor) {
  int extra = 0;
  Read_R_Block(lines, block_first(R_Kind, 1), block_last(R_Kind, 1), numor,
               extra);
}

// A block k read into a text of len characters; the character count.
int read_a(const std::vector<std::string>& lines, int k,
           std::string& text, std::size_t len) {
  // Read_A_Block hands the character count back through n. Callers test it for being above 0
  // before they use the text.
  int n = 0;
  Read_A_Block(lines, block_first(A_Kind, k), block_last(A_Kind, k), n,
               text, len);
  return n;
}

// The values are left in the shared N_Block_Reals, Block_Reals and Block_Text, not returned.
// Callers therefore take what they need from one block before they read the next.
void read_f(const std::vector<std::string>& lines, int k) {
  Read_F_Block(lines, block_first(F_Kind, k), block_last(F_Kind, k));
}

// Works like read_f, with the result in N_Block_Ints and Block_Ints.
void read_i(const std::vector<std::string>& lines, int k) {
  Read_I_Block(lines, block_first(I_Kind, k), block_last(I_Kind, k));
}

// Gives the v-th integer of the block last read, counted from 1. A position outside Block_Ints
// gives 0, so a short block yields zeros instead of an out-of-range access.
int int_value(int v) {
  if (v < 1 || v > static_cast<int>(Block_Ints.size())) return 0;
  return Block_Ints[v - 1];
}

// instrm and header from the first text block: columns 1-4; columns 5-14, three blanks, 15-32.
void set_instrument_header(std::string_view text, std::string& instrm, std::string& header) {
  instrm = fixfmt::trimmed(detail::columns(text, 1, 4));
  // The first part is padded to 10 characters, so with the three blanks the second part starts at
  // column 14 of the header even when columns 5-14 are short.
  header = fixfmt::trimmed(fixfmt::pad(detail::columns(text, 5, 14), 10) + "   " + detail::columns(text, 15, 32));
}

std::string frame_text(int k) {
  // The number is written in a field of five, then its leading blanks are dropped, so 12 becomes
  // "12" and can stand inside a message. An all-blank field gives an empty text.
  const std::string t = fixfmt::trimmed(fixfmt::I(k, 5));
  return t.substr(t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
}

}  // namespace detail

namespace {

using detail::A_Kind;
using detail::F_Kind;
using detail::I_Kind;
using detail::J_Kind;
using detail::R_Kind;

using detail::int_value;
using detail::read_a;
using detail::read_f;
using detail::read_i;
using detail::read_r;
using detail::set_instrument_header;
using detail::sizes_fit;

// The text up to its first line feed, trailing blanks removed, cut to n characters.
std::string first_field(std::string_view text, std::size_t n) {
  // When there is no line feed, find gives npos and substr takes the whole text.
  std::string t(text.substr(0, text.find('\n')));
  t = fixfmt::trimmed(t);
  // The cut can fall just after a blank inside the text, which is why the result is trimmed a
  // second time.
  if (t.size() > n) t.resize(n);
  return fixfmt::trimmed(t);
}

// Shortens only: a text of n characters or fewer comes back unchanged and is not padded.
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// The start of a powder numor reader: the record cleared, the file's lines and blocks loaded for
// the reader (the error set to problem and the file name where it cannot be read) and, where
// patterns are given, the block counts checked against the instrument's format. False when the
// numor cannot be read.
template <typename Record>
bool start_numor(std::string_view filename, const std::string& problem, Numor_Reader_Type& reader,
                 Record& record, std::vector<std::string>& lines,
                 std::string_view instrument = {},
                 std::initializer_list<std::array<int, N_Block_Kinds>> patterns = {}) {
  // The record is cleared before the file is opened, so a failed read leaves an empty record and
  // not the values of an earlier numor.
  record = Record{};
  if (!detail::open_numor(filename, reader, lines, problem)) return false;
  // With no patterns the block counts are not checked, and the caller has to identify the
  // instrument itself, as the QD2 reader does from its first text block.
  return patterns.size() == 0 || detail::format_matches(reader, patterns, instrument);
}

constexpr char QK5_Problem[] = " Problems trying to read the numor for QK5 Instrument in file ";
// Shared by the numor reader and the info reader of QK5, so both ask for the same block counts.
constexpr std::array<int, N_Block_Kinds> QK5_Blocks = {1, 2, 1, 6, 0, 1, 0};

}  // namespace

void Read_Numor_QK5(std::string_view filename, Powder_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QK5(filename, num, reader);
}

void Read_Numor_QK5(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader) {
  std::vector<std::string> lines;
  detail::Block_Reader_Scope scope(reader);
  if (!start_numor(filename, QK5_Problem, reader, num, lines, "QK5", {QK5_Blocks})) return;
  // Must come before the fixed values below, which would otherwise be exposed to its
  // initialisation. scans[1] is fixed here, while scans[0] comes later from the sixth F block.
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.n_frames = 1;
  num.n_pixels = 1600;
  num.scans[1] = 0.1;
  read_r(lines, num.numor);

  std::string text;
  if (read_a(lines, 1, text, 1024) > 0) set_instrument_header(text, num.instrm, num.header);
  if (read_a(lines, 2, text, 1024) > 0) {
    const std::size_t i1 = text.find("Title :");
    const std::size_t i2 = text.find("Local");
    if (i1 != std::string::npos) {
      // Columns i1+7 to i2-2 (1-based): from just after the colon to before the character ahead of
      // "Local".
      const int from = static_cast<int>(i1) + 1 + 7;
      // With "Title :" at index 0 and "Local" at index 40, from is 8 and to is 39: the marker is 7
      // characters long, and "Local" itself starts at column 41. Without "Local" the end is passed
      // as -1.
      const int to = i2 == std::string::npos ? 0 - 1 : static_cast<int>(i2) + 1 - 2;
      num.title = cut(detail::columns(text, from, to), 32);
    }
    const std::size_t i3 = text.find("SAMPLE             :");
    const std::size_t i4 = text.find("Experimentalist");
    if (i3 != std::string::npos) {
      // The marker is 20 characters long including its colon, so from is the column right after
      // it.
      const int from = static_cast<int>(i3) + 1 + 20;
      const int to = i4 == std::string::npos ? -1 : static_cast<int>(i4) + 1 - 2;
      // The sample goes in front of the title found above, so this step must follow it: "NaCl" and
      // "Run 3" give "NaCl--Run 3". The 32-character limit applies to the joined text, so a long
      // sample name pushes the title out.
      num.title = cut(fixfmt::trimmed(detail::columns(text, from, to)) + "--" + fixfmt::trimmed(num.title), 32);
    }
  }
  read_f(lines, 1);
  // Each block is tested for being non-empty before its values are taken, so an empty block leaves
  // the fields as they were initialised.
  if (N_Block_Reals > 0) num.wave = detail::real_value(4);
  read_f(lines, 5);
  if (N_Block_Reals > 0) {
    num.monitor = detail::real_value(51);
    num.time = detail::real_value(52);
  }
  read_f(lines, 6);
  if (N_Block_Reals > 0) {
    num.conditions[0] = detail::real_value(2);
    num.conditions[1] = detail::real_value(3);
    num.conditions[2] = detail::real_value(4);
    num.scans[0] = detail::real_value(5);
  }
  if (!Header_Only) {
    Read_J_Block(lines, detail::block_first(J_Kind, 1), detail::block_last(J_Kind, 1));
    // Counts are stored only when the block holds exactly n_pixels values, here 1600. With another
    // number the counts array is not filled and no error is set at this point.
    if (N_Block_Ints > 0 && N_Block_Ints == num.n_pixels) {
      num.counts = ksx::Array<double, 2>(num.n_pixels, 1);
      for (int i = 1; i <= num.n_pixels; ++i) num.counts(i, 1) = Block_Ints[i - 1];
    }
  }
}

void Read_Numor_Info_QK5(std::string_view filename, Numor_Info_Type& info) {
  Numor_Reader_Type reader;
  std::vector<std::string> lines;
  detail::Block_Reader_Scope scope(reader);
  if (!start_numor(filename, QK5_Problem, reader, info, lines, "QK5", {QK5_Blocks})) return;
  read_r(lines, info.numor);
  std::string text;
  if (read_a(lines, 1, text, 1024) > 0) {
    info.instrm = fixfmt::trimmed(detail::columns(text, 1, 4));
    info.exp_name = fixfmt::trimmed(detail::columns(text, 5, 14));
    info.date = fixfmt::trimmed(detail::columns(text, 15, 32));
  }
  const int t = read_a(lines, 2, text, 1024);
  // A text of at most 80 characters is taken as a single field, which serves both as the sample
  // name and as the title. Longer texts are split at tabs in the branch below.
  if (t >= 1 && t <= 80) {
    auto& s = info.sample_info;
    s.n = 4;
    s.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    s.values.assign(4, std::string());
    s.values[0] = cut(first_field(text, 80), 80);
    info.title = s.values[0];
  } else if (t > 80) {
    auto& s = info.sample_info;
    s.n = t / 80 + t % 80;
    s.names.assign(s.n, std::string());
    s.values.assign(s.n, std::string());
    std::string rest = text;
    for (int i = 0; i < s.n; ++i) {
      const std::size_t tab = rest.find('\t');
      std::string field;
      if (tab != std::string::npos) {
        field = cut(rest.substr(0, tab), 80);
        rest.erase(0, tab + 1);
      }
      // Only the first colon separates name from value, so "Start:10:30" gives "Start" and
      // "10:30". A field without a colon is kept as a value with an empty name.
      const std::size_t colon = field.find(':');
      if (colon == std::string::npos) {
        s.values[i] = fixfmt::trimmed(field);
      } else {
        s.names[i] = fixfmt::trimmed(cut(field.substr(0, colon), 40));
        s.values[i] = fixfmt::trimmed(field.substr(colon + 1));
      }
    }
  }
  // The order matters: entry k - 1 receives F block k, so the first block fills optics_params and
  // the sixth sample_status.
  Numor_Info_Section<double>* sections[] = {&info.optics_params,   &info.mono_motors, &info.diff_motors,
                                            &info.detector_params, &info.acq_params,  &info.sample_status};
  for (int k = 1; k <= 6; ++k) {
    read_f(lines, k);
    const int n = N_Block_Reals;
    if (n < 1) continue;
    auto& s = *sections[k - 1];
    s.n = n;
    s.names.assign(n, std::string());
    // The copy is limited to the values present, then the list is filled with zeros up to n, so
    // names and values keep the same length as s.n.
    s.values.assign(Block_Reals.begin(), Block_Reals.begin() + std::min<std::size_t>(n, Block_Reals.size()));
    s.values.resize(n, 0.0);
    // Text line 1 is not used; the others hold five names of 16 characters each.
    std::size_t next = 0;
    // Names sit in columns 1-16, 17-32 and so on to 65-80. With n = 7, five come from the second
    // text line and two from the third. Names beyond n are ignored, and missing ones stay empty.
    for (std::size_t l = 1; l < Block_Text.size(); ++l)
      for (int f = 0; f < 5; ++f)
        if (next < static_cast<std::size_t>(n))
          s.names[next++] = fixfmt::trimmed(detail::columns(Block_Text[l], 16 * f + 1, 16 * f + 16));
  }
  // The counts are read here whatever Header_Only says, unlike in the numor reader.
  Read_J_Block(lines, detail::block_first(J_Kind, 1), detail::block_last(J_Kind, 1));
  if (N_Block_Ints > 0) {
    info.counts_info.n = N_Block_Ints;
    info.counts_info.names = {" N. of Counts"};
    info.counts_info.values = Block_Ints;
  }
}

void Read_Numor_QD2(std::string_view filevar, Powder_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QD2(filevar, num, reader);
}

void Read_Numor_QD2(std::string_view filevar, Powder_Numor_Type& num, Numor_Reader_Type& reader) {
  std::vector<std::string> lines;
  detail::Block_Reader_Scope scope(reader);
  if (!start_numor(filevar, " Problems trying to read the Numor for QD2 Instrument in file ", reader, num, lines))
    return;
  std::string text;
  const int n1 = read_a(lines, 1, text, 80);
  // No block pattern was given to start_numor, so this is the check that the file belongs to the
  // instrument. It runs before the arrays are sized, and upper-casing lets a lower-case name pass.
  if (KSX_String_Utilities::u_case(detail::columns(text, 1, 4)).find("QD2") == std::string::npos) {
    detail::set_error(reader, "This numor does not correspond with QD2 Format");
    return;
  }
  // The sizes are fixed here and not taken from the file: nine detectors of 64 counts, each
  // detector stored as one frame. The count check in the loop below relies on them.
  num.n_frames = 9;
  num.n_pixels = 64;
  num.counts = ksx::Array<double, 2>(64, 9);
  num.frame_values = ksx::Array<double, 2>(12, 9);
  read_r(lines, num.numor);
  if (n1 > 0) {
    set_instrument_header(text, num.instrm, num.header);
    num.instrm = KSX_String_Utilities::u_case(num.instrm);
  }
  if (read_a(lines, 2, text, 80) > 0) {
    // The search is case-sensitive, so "Title" cannot match inside "Subtitle".
    const std::size_t i1 = text.find("Title");
    const std::size_t i2 = text.find("Subtitle");
    if (i1 != std::string::npos) {
      const int from = static_cast<int>(i1) + 1 + 5;
      // The end is the column just before "Subtitle". The title proper begins after the first
      // colon in this stretch, and without a colon num.title is not set.
      const int to = i2 == std::string::npos ? -1 : static_cast<int>(i2) + 1 - 1;
      std::string t = detail::columns(text, from, to);
      const std::size_t lead = t.find_first_not_of(' ');
      t = lead == std::string::npos ? std::string() : t.substr(lead);
      const std::size_t j = t.find(':');
      if (j != std::string::npos) num.title = fixfmt::trimmed(cut(t.substr(j + 1), 32));
    }
    num.scan_type = "2Theta";
  }
  read_f(lines, 1);
  if (N_Block_Reals > 0) {
    num.monitor = detail::real_value(1);
    num.time = detail::real_value(2);
    num.wave = detail::real_value(5);
    num.scans[0] = detail::real_value(12);
    // Rows 1 and 2 hold time then monitor, the reverse of their order in the block. Only column 1
    // is filled. Rows 4 to 12 take reals 31 to 39.
    num.frame_values(1, 1) = detail::real_value(2);
    num.frame_values(2, 1) = detail::real_value(1);
    num.frame_values(3, 1) = detail::real_value(11);
    for (int r = 4; r <= 12; ++r) num.frame_values(r, 1) = detail::real_value(31 + r - 4);
  }
  read_f(lines, 2);
  if (N_Block_Reals > 0) {
    // The three values are stored in reverse: the first real goes to conditions[2] and the third
    // to conditions[0].
    num.conditions[2] = detail::real_value(1);
    num.conditions[1] = detail::real_value(2);
    num.conditions[0] = detail::real_value(3);
  }
  if (Header_Only) return;
  for (int d = 1; d <= num.n_frames; ++d) {
    read_i(lines, d);
    // Integer block d belongs to detector d. The first block of the wrong length ends the read,
    // with the counts of the earlier detectors already stored.
    if (N_Block_Ints != num.n_pixels) {
      const std::string bank = fixfmt::I(d, 3);
      detail::set_error(reader, "Problem reading Counts for Detector " + bank.substr(bank.find_first_not_of(' ')) +
                        " for QD2 Instrument");
      return;
    }
    for (int j = 1; j <= num.n_pixels; ++j) num.counts(j, d) = Block_Ints[j - 1];
  }
}

void Read_Numor_QA7(std::string_view filename, Powder_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QA7(filename, num, reader);
}

void Read_Numor_QA7(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader) {
  std::vector<std::string> lines;
  detail::Block_Reader_Scope scope(reader);
  if (!start_numor(filename, " Problems trying to read the Numor for QA7 Instrument in file ", reader, num, lines,
                   "QA7", {{1, 2, 1, 1, 2, 0, 0}}))
    return;
  read_r(lines, num.numor);
  std::string text;
  if (read_a(lines, 1, text, 80) > 0) set_instrument_header(text, num.instrm, num.header);
  // Block counts alone do not identify the instrument, since the QB3 reader accepts this same
  // pattern, so the name in the text block has to agree too.
  if (KSX_String_Utilities::u_case(num.instrm).find("QA7") == std::string::npos) {
    detail::set_error(reader, "This numor does not correspond with QA7 Format");
    return;
  }
  if (read_a(lines, 2, text, 80) > 0) num.title = first_field(text, 32);
  read_i(lines, 1);
  if (N_Block_Ints > 0) {
    num.principal_angle = int_value(4);
    num.n_angles = int_value(5);
    num.n_frames = int_value(7);
    num.n_pixels = int_value(24);
  }
  read_f(lines, 1);
  if (N_Block_Reals > 0) {
    num.scan_type = "2theta";
    num.wave = detail::real_value(18);
    for (int c = 0; c < 5; ++c) num.conditions[c] = detail::real_value(46 + c);
  }
  if (Header_Only) return;
  // Rows: time, monitor, the step's first value after them, then its angles from row 4 on, where
  // the merging of the detectors and the frame report take the scan angle. With n_angles + 2
  // rows and only the first three filled, the merged pattern would put every point at 2theta 0
  // (a plainly wrong result).
  const long long rows_wanted = std::max(num.n_angles + 3LL, 0LL);
  const long long room = detail::image_chars(lines, detail::block_last(detail::F_Kind, 1));
  // The sizes come from the file itself, so they are checked against the text it holds before any
  // memory is taken. Negative sizes count as 0.
  if (!sizes_fit(std::max(num.n_pixels, 0), std::max(num.n_frames, 0), room) ||
      !sizes_fit(rows_wanted, std::max(num.n_frames, 0), room) || rows_wanted > detail::Max_Numor_Values) {
    detail::set_error(reader, "Counts problems in Numor format for QA7 Instrument");
    return;
  }
  const int rows_fv = static_cast<int>(rows_wanted);
  num.counts = ksx::Array<double, 2>(std::max(num.n_pixels, 0), std::max(num.n_frames, 0));
  num.frame_values = ksx::Array<double, 2>(rows_fv, std::max(num.n_frames, 0));
  read_i(lines, 2);
  if (N_Block_Ints <= 0) return;
  // Each frame is a run of integers: monitor, time, the angles, then the counts. With 1 angle and
  // 64 pixels step is 67: values 1 and 2 are monitor and time, 3 is the angle and 4 to 67 are the
  // counts.
  const long long step = static_cast<long long>(num.n_pixels) + num.n_angles + 2;
  // The exact total keeps the indexing below inside the block, and requiring at least one frame
  // keeps the monitor average from dividing by zero.
  if (N_Block_Ints != step * num.n_frames || num.n_pixels < 0 || num.n_frames < 1) {
    detail::set_error(reader, "Counts problems in Numor format for QA7 Instrument");
    return;
  }
  double time_sum = 0.0, monitor_sum = 0.0;
  for (int j = 1; j <= num.n_frames; ++j) {
    const long long base = (j - 1) * step;
    auto value = [&](long long v) { return static_cast<double>(Block_Ints[base + v - 1]); };
    if (rows_fv >= 3) {
      num.frame_values(1, j) = value(2) * 0.001;
      num.frame_values(2, j) = value(1);
      num.frame_values(3, j) = value(3) * 0.001;
      // Angles are stored in thousandths, so 45000 becomes 45. For the first angle value(2 + a) is
      // value(3), so rows 3 and 4 hold the same number.
      for (int a = 1; a <= num.n_angles; ++a) num.frame_values(3 + a, j) = value(2 + a) * 0.001;
    }
    for (int k = 1; k <= num.n_pixels; ++k) num.counts(k, j) = value(step - num.n_pixels + k);
    time_sum += rows_fv >= 3 ? num.frame_values(1, j) : value(2) * 0.001;
    monitor_sum += value(1);
  }
  num.time = time_sum;
  // Time is the total over the frames, but the monitor is their mean.
  num.monitor = monitor_sum / num.n_frames;
}

void Read_Numor_QB3(std::string_view filename, Powder_Numor_Type& num) {
  Numor_Reader_Type reader;
  Read_Numor_QB3(filename, num, reader);
}

void Read_Numor_QB3(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader) {
  std::vector<std::string> lines;
  detail::Block_Reader_Scope scope(reader);
  if (!start_numor(filename, " Problems trying to read the Numor for QB3 Instrument in file ", reader, num, lines,
                   "QB3", {{1, 2, 1, 1, 2, 0, 0}, {1, 2, 1, 2, 2, 0, 0}}))
    return;
  // Two layouts are accepted, and this flag tells them apart. With one I-block layout the measured
  // values are integers; with the other, times and angles come from a second F block.
  const bool single_f = detail::blocks_match({1, 2, 1, 1, 2, 0, 0});
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.n_frames = 1;
  read_r(lines, num.numor);
  // Depends on read_r having set the numor: 102577 and later get 0.1, earlier ones 0.2.
  num.scans[1] = num.numor >= 102577 ? 0.1 : 0.2;
  std::string text;
  if (read_a(lines, 1, text, 80) > 0) set_instrument_header(text, num.instrm, num.header);
  if (read_a(lines, 2, text, 80) > 0) num.title = first_field(text, 32);
  read_i(lines, 1);
  if (N_Block_Ints > 0) {
    if (single_f) {
      num.aux_ints[0] = int_value(8);
    } else {
      num.principal_angle = int_value(4);
      num.n_angles = int_value(5);
      num.angle_calc_type = int_value(9);
      num.n_pixels = int_value(24);
      for (int e = 0; e < 7; ++e) num.aux_ints[e] = int_value(25 + e);
    }
  }
  read_f(lines, 1);
  if (N_Block_Reals > 0) {
    num.wave = detail::real_value(18);
    for (int c = 0; c < (single_f ? 3 : 5); ++c) num.conditions[c] = detail::real_value(46 + c);
    if (!single_f) num.scans[0] = detail::real_value(7);
  }
  if (single_f) {
    // Counts are emptied first, so a header-only call or an empty block returns none.
    num.counts = ksx::Array<double, 2>();
    read_i(lines, 2);
    if (N_Block_Ints <= 0) return;
    // The first three integers are monitor, time and scans[0], the last two in thousandths, and
    // the counts follow. A block of 1603 integers thus gives 1600 pixels, the first taken from
    // integer 4.
    num.n_pixels = N_Block_Ints - 3;
    num.monitor = int_value(1);
    num.time = int_value(2) * 0.001;
    num.scans[0] = int_value(3) * 0.001;
    if (Header_Only || num.n_pixels < 1) return;
    num.counts = ksx::Array<double, 2>(num.n_pixels, 1);
    for (int k = 1; k <= num.n_pixels; ++k) num.counts(k, 1) = int_value(k + 3);
    return;
  }
  const int rows_fv = std::max(num.n_angles + 4, 0);
  const long long room = detail::image_chars(lines, detail::block_last(detail::F_Kind, 1));
  if (!sizes_fit(std::max(num.n_pixels, 0), 1, room) || !sizes_fit(rows_fv, 1, room)) {
    detail::set_error(reader, "Problem reading Counts in in Numor:" + detail::numor_text(num.numor));
    return;
  }
  num.counts = ksx::Array<double, 2>(std::max(num.n_pixels, 0), 1);
  num.frame_values = ksx::Array<double, 2>(rows_fv, 1);
  num.monitor = 0.0;
  num.time = 0.0;
  read_f(lines, 2);
  if (N_Block_Reals <= 0) {
    detail::set_error(reader, "Problem reading Time, Monitor, Counts, Angles parameters in Numor:" +
                      detail::numor_text(num.numor));
    return;
  }
  // Surplus reals are ignored, and a short block leaves the later rows unfilled. Rows 2 and 3 are
  // taken as they are; the others are in thousandths, so a first value of 60000 is stored as 60.
  for (int m = 1; m <= std::min(N_Block_Reals, rows_fv); ++m) {
    const double v = detail::real_value(m);
    num.frame_values(m, 1) = (m == 2 || m == 3) ? v : v * 0.001;
  }
  if (rows_fv >= 2) {
    num.time = num.frame_values(1, 1);
    num.monitor = num.frame_values(2, 1);
  }
  if (Header_Only) return;
  read_i(lines, 2);
  // The count must equal the n_pixels announced in the first integer block, so an empty block is
  // an error too unless that number is 0.
  if (N_Block_Ints != num.n_pixels) {
    detail::set_error(reader, "Problem reading Counts in in Numor:" + detail::numor_text(num.numor));
    return;
  }
  for (int k = 1; k <= num.n_pixels; ++k) num.counts(k, 1) = int_value(k);
}

// Clears the record and the error state, splits the path, and passes the file to the reader of the
// instrument. When info is true, Header_Only is set around the call, so the readers stop before
// storing counts.
void Read_Powder_Numor(std::string_view filevar, std::string_view instrm, Powder_Numor_Type& num,
                       std::optional<bool> info) {
  num = Powder_Numor_Type{};
  Reset_Instrm_Data_Error();
  // A blank file name or instrument returns quietly, with an empty record and no error set.
  if (fixfmt::trimmed(filevar).empty() || fixfmt::trimmed(instrm).empty()) return;
  const std::string key = detail::instrument_key(instrm);
  const std::string path = fixfmt::trimmed(filevar);
  // "/" separates too: a path of this system split at "\\" only would be taken whole as the file
  // name, cut to its 80 characters, and name another file.
  const std::size_t cut_at = path.find_last_of("\\/");
  // The directory keeps its separator, so joining it to the name later restores the path:
  // "/data/012345" splits into "/data/" and "012345".
  std::string dir = cut_at == std::string::npos ? std::string() : path.substr(0, cut_at + 1);
  std::string name = cut_at == std::string::npos ? path : path.substr(cut_at + 1);
  if (dir.size() > 512) dir.resize(512);
  if (name.size() > 80) name.resize(80);
  // The text is looked for anywhere in the name, not only at its end. Directories are not tested,
  // so a folder with ".Z" in its name does not stop the read.
  if (name.find(".Z") != std::string::npos) {
    detail::set_error(" Numor file is compressed. Please uncompress the numor before to use this routine", path);
    return;
  }
  if (info.value_or(false)) Header_Only = true;
  Numor_Reader_Type reader;
  const std::string file = fixfmt::trimmed(dir) + fixfmt::trimmed(name);
  if (key == "QA7") {
    Read_Numor_QA7(file, num, reader);
  } else if (key == "QB3") {
    Read_Numor_QB3(file, num, reader);
  } else if (key == "QC5") {
    Read_Numor_QC5(file, num, reader);
  } else if (key == "QD2") {
    Read_Numor_QD2(file, num, reader);
  } else if (key == "QK5") {
    Read_Numor_QK5(file, num, reader);
  } else {
    detail::set_error(" Not Implemented for the Powder Instrument name: " + fixfmt::trimmed(instrm));
  }
  // Header_Only is shared state and must not stay set for later reads. After a call with info true
  // it is false, whatever it was before.
  if (info.value_or(false)) Header_Only = false;
  // A damaged value is reported only when the reader set no error of its own, so the more specific
  // message is kept.
  if (!Instrm_Data_Error && !reader.damaged_value_text.empty()) detail::set_error(reader.damaged_value_text, file);
}

}  // namespace KSX_Instrm_Data
