// Frame numors of the single-crystal diffractometer QJ9: the header is read once per file, then
// only the selected frames, from a file unit that stays connected between calls.
#include <filesystem>

#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace detail {
bool sxtal_header(const std::vector<std::string>& lines,
                  SXTAL_Numor_Type& num, std::string_view point_test,
                  bool blank_scan_rule);
}

namespace {

bool is_s_marker(std::string_view line) { return line.size() >= 10 && line.substr(0, 10) == "SSSSSSSSSS"; }

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The unit the file is connected to, or a free unit it is opened on; -1 when it cannot be opened.
int connect(const std::string& path) {
  int u = file_units::unit_of(path);
  if (u >= 0) return u;
  KSX_String_Utilities::get_logunit(u);
  if (u < 0 || file_units::open(u, path, file_units::Mode::Read) != file_units::IO_OK) return -1;
  return u;
}

// Reads n lines, each cut to 80 characters (kept when lines is given); false at the end of the file.
bool read_lines(int unit, long long n, std::vector<std::string>* lines) {
  std::string l;
  for (long long i = 0; i < n; ++i) {
    if (file_units::read_line(unit, l) != file_units::IO_OK) return false;
    if (lines) {
      if (l.size() > 80) l.resize(80);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines->push_back(l);
    }
  }
  return true;
}

// Count_Numor_Lines with its errors named for the given file (the file a reader reads).
void count_numor_lines(std::string_view filename, int& header_lines, int& frame_lines, std::string_view error_file) {
  Reset_Instrm_Data_Error();
  header_lines = 0;
  frame_lines = 1;
  const std::string path = fixfmt::trimmed(filename);
  if (!file_exists(path)) {
    detail::set_error(" The file " + path + " does not exist.", error_file);
    return;
  }
  const int u = connect(path);
  if (u < 0) {
    detail::set_error(" The file " + path + " does not exist.", error_file);
    return;
  }
  file_units::rewind(u);
  std::string line;
  bool marker = false;
  while (file_units::read_line(u, line) == file_units::IO_OK) {
    if (is_s_marker(line)) {
      marker = true;
      break;
    }
    ++header_lines;
  }
  if (header_lines == 0 || !marker) {
    // A file without an S marker line has no frame after its header.
    detail::set_error(" " + path + (header_lines == 0 ? " has no header." : " has no frame."), error_file);
    return;
  }
  while (file_units::read_line(u, line) == file_units::IO_OK) {
    if (is_s_marker(line)) break;
    ++frame_lines;
  }
  if (frame_lines == 1) {
    detail::set_error(" " + path + " has no frame.", error_file);
    return;
  }
  file_units::rewind(u);
}

}  // namespace

void Count_Numor_Lines(std::string_view filename, int& header_lines, int& frame_lines) {
  count_numor_lines(filename, header_lines, frame_lines, {});
}

void Read_Numor_QJ9(std::string_view filename, SXTAL_Numor_Type& num, const std::vector<int>* frames) {
  Numor_Reader_Type reader;
  Read_Numor_QJ9(filename, num, frames, reader);
}

void Read_Numor_QJ9(std::string_view filename, SXTAL_Numor_Type& num, const std::vector<int>* frames,
                    Numor_Reader_Type& reader) {
  Reset_Instrm_Data_Error();
  const std::string path = fixfmt::trimmed(filename);
  reader.current_file = path;
  if (!file_exists(path)) {
    detail::set_error(reader, " The file " + path + " does not exist.");
    return;
  }
  const int u = connect(path);
  if (u < 0) {
    detail::set_error(reader, " The file " + path + " does not exist.");
    return;
  }
  if (path != fixfmt::trimmed(num.filename)) {
    Init_SXTAL_Numor(num);
    num.filename = path;
    count_numor_lines(path, num.header_lines, num.frame_lines, path);
    if (Instrm_Data_Error) return;
    std::vector<std::string> lines;
    detail::Block_Reader_Scope scope(reader);
    read_lines(u, num.header_lines, &lines);
    const int n = static_cast<int>(lines.size());
    Count_Numor_Blocks(lines, n);
    Locate_Numor_Blocks(lines, n);
    std::string text;
    int nc = 0;
    Read_A_Block(lines, detail::block_first(detail::A_Kind, 1),
                 detail::block_last(detail::A_Kind, 1), nc, text, 80);
    if (detail::columns(text, 1, 4).find("QJ9") == std::string::npos) {
      detail::set_error(reader, "This numor does not match with QJ9 Format");
      return;
    }
    detail::sxtal_header(lines, num, {}, false);
  }
  if (Header_Only) return;

  // Every count and frame value takes at least one character of the file after the header, every
  // frame its frame_lines lines: a header announcing more of them than the file holds is damaged
  // (and would allocate far beyond it).
  std::error_code ec;
  const auto bytes = static_cast<long double>(std::filesystem::file_size(path, ec));
  const auto damaged = [&] {
    detail::set_error(reader, " The numor " + path + " announces more frames or counts than the file holds");
  };
  if (ec || (!frames && static_cast<long double>(std::max(num.n_frames, 0)) * std::max(num.frame_lines, 1) > bytes))
    return damaged();
  num.frame_list.clear();
  if (!frames) {
    for (int f = 1; f <= num.n_frames; ++f) num.frame_list.push_back(f);
  } else {
    for (int f : *frames)
      if (f >= 1 && f <= num.n_frames) num.frame_list.push_back(f);
    if (num.frame_list.empty()) {
      detail::set_error(reader, " Invalid frames selection.");
      return;
    }
  }
  const int m = static_cast<int>(num.frame_list.size());
  // The frames are found from the first one: the unit is set at the start of frame 1.
  auto to_frame_1 = [&] {
    file_units::rewind(u);
    read_lines(u, num.header_lines, nullptr);
  };
  to_frame_1();
  int last = 0;
  const int pixels = std::max(num.n_pixels, 0), rows = std::max(num.n_angles + 3, 0);
  if (!detail::sizes_fit(pixels, m) || !detail::sizes_fit(rows, m)) {
    detail::set_error(reader, "Problem reading Counts in the Frame: " + detail::frame_text(num.frame_list[0]));
    return;
  }
  if (static_cast<long double>(pixels) * m > bytes || static_cast<long double>(rows) * m > bytes) return damaged();
  num.counts = ksx::Array<double, 2>(pixels, m);
  num.frame_values = ksx::Array<double, 2>(rows, m);
  for (int i = 1; i <= m; ++i) {
    const int t = num.frame_list[i - 1];
    if (t > last) {
      read_lines(u, static_cast<long long>(t - last - 1) * num.frame_lines, nullptr);
    } else {
      // Back to an earlier frame: from the start of frame 1 again.
      to_frame_1();
      read_lines(u, static_cast<long long>(t - 1) * num.frame_lines, nullptr);
    }
    std::vector<std::string> lines;
    detail::Block_Reader_Scope scope(reader);
    read_lines(u, num.frame_lines, &lines);
    const int n = static_cast<int>(lines.size());
    Count_Numor_Blocks(lines, n);
    Locate_Numor_Blocks(lines, n);
    Read_F_Block(lines, detail::block_first(detail::F_Kind, 1),
                 detail::block_last(detail::F_Kind, 1));
    if (N_Block_Reals < 1 || N_Block_Reals != num.n_angles + 3) {
      detail::set_error(reader, "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
                        detail::frame_text(t) + ", Numor:" + detail::numor_text(num.numor));
      to_frame_1();
      return;
    }
    for (int r = 1; r <= rows; ++r) {
      const double v = detail::real_value(r);
      num.frame_values(r, i) = (r == 2 || r == 3) ? v : v * 0.001;
    }
    Read_I_Block(lines, detail::block_first(detail::I_Kind, 1),
                 detail::block_last(detail::I_Kind, 1));
    if (N_Block_Ints != num.n_pixels) {
      detail::set_error(reader, "Problem reading Counts in the Frame: " + detail::frame_text(t));
      to_frame_1();
      return;
    }
    for (int p = 1; p <= num.n_pixels; ++p) num.counts(p, i) = Block_Ints[p - 1];
    last = t;
  }
}

}  // namespace KSX_Instrm_Data
