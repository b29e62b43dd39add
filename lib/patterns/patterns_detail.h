// Shared pieces of the pattern readers and writers: line input from an open unit with one line
// of step-back and a line count (for error locations), free-format and fixed-column values spread
// over lines, error setting, and small numeric helpers.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_diffraction_patterns.h"
#include "text/fixed_format.h"

namespace KSX_Diffraction_Patterns::detail {

// Sets the module error with text (cut to 150 characters) and the place where it arose.
void set_error(std::string_view text, std::string_view file = {}, int line = 0);

// Opens name for writing on a free unit, replacing the file through a temporary one; -1 with the
// error set (the name and the system's reason) when it cannot be opened.
int open_replace(const std::string& name);
// Closes a unit of open_replace, moving the new file into place; a failed write or move sets the
// error with the name and the system's reason, and the earlier file stays.
void close_replace(int unit, const std::string& name);

// The text cut to n characters (a fixed-length field keeps no more).
inline std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }
// The text without leading blanks.
std::string left_adjust(std::string_view s);
inline std::string trim(std::string_view s) { return fixfmt::trimmed(s); }

// Nearest integer, halves away from zero, held within the int range (a NaN gives 0).
int nint(double v);
// Integer part (toward zero), held within the int range (a NaN gives 0).
int int_part(double v);

class Line_Input;

// Free-format items: one number written as a classic list-directed read takes it. A value that is
// not finite is refused at the current line of the input (see refuse_non_finite).
bool parse_real(const Line_Input& in, std::string_view token, double& v);
bool parse_int(std::string_view token, int& v);
// The items of a line, separated by blanks, tabs or commas.
std::vector<std::string> free_items(std::string_view line);
// Reads the first n reals of the line last read from the input; false when there are fewer or one
// is not a number. A line of numbers one of which is not finite is refused; a line of other text
// is no error.
bool read_reals(const Line_Input& in, std::string_view line, std::span<double> values);

// Lines of an open unit, each cut to width characters, with a step back over the last line read.
class Line_Input {
 public:
  Line_Input(int unit, std::size_t width);
  // The next line; false at the end of the file or on a read error.
  bool next(std::string& line);
  // The last line read is read again by the next call of next().
  void back();
  // Back to the start of the file.
  void rewind();
  int line_number() const { return line_no_; }
  const std::string& file() const { return file_; }
  std::size_t width() const { return width_; }
  void set_width(std::size_t w) { width_ = w; }
  // Sets the module error with text at the current line.
  void fail(std::string_view text) const { set_error(text, file_, line_no_); }
  Line_Input(const Line_Input&) = delete;
  Line_Input& operator=(const Line_Input&) = delete;

 private:
  int unit_;
  std::size_t width_;
  std::string file_;
  int line_no_ = 0;
  std::string last_;
  bool have_last_ = false;
  bool pushed_ = false;
};

// A value of a data file that is not finite (an infinity or NaN, written so or beyond the range)
// fails the read that meets it: the error " A value is not a finite number: <item>" (without the
// item for a fixed-column field) is set at
// once, at the current line of the input (or the file and line given), and no later error of the
// same read replaces it, so that a reader that goes on past the value still ends in this error.
// parse_real, read_reals, read_free, read_fixed and read_data refuse such values themselves.
void refuse_non_finite(std::string_view item, const Line_Input& in);
void refuse_non_finite(std::string_view item, std::string_view file, int line);
// False, with the refusal made, when an item of the line last read from the input is a value that
// is not finite.
bool finite_items(const Line_Input& in, std::string_view line);

// fixfmt::read_values and fixfmt::read for a line last read from the input: a real field that is
// not finite is refused and gives fixfmt::Read_Not_Finite.
int read_data_values(const Line_Input& in, std::string_view text, std::string_view format,
                     std::span<const fixfmt::Target> targets);
template <class... T>
int read_data(const Line_Input& in, std::string_view text, std::string_view format, T&... targets) {
  std::vector<fixfmt::Target> list;
  (fixfmt::detail::add_target(list, targets), ...);
  return read_data_values(in, text, format, list);
}

enum class Read_Status { OK, End, Bad };

// Allocates the pattern for its npts; a failure is placed at the current line of the input.
bool allocate_at(Diffraction_Pattern& p, const Line_Input& in);

// A free-format read of values.size() reals over as many lines as needed; the rest of the last
// line is passed over. Values not reached keep what they held.
Read_Status read_free(Line_Input& in, std::span<double> values);

// A fixed-column read of values over lines: line_format takes one line of at most per_line
// values; the next line continues with the same layout. got: values read before a failure.
// A line that does not fit the layout is given back to the input (it is the next line read).
Read_Status read_fixed(Line_Input& in, std::string_view line_format, int per_line,
                       std::span<const fixfmt::Target> values, int* got = nullptr);

// ymin and ymax over y[0..npts-1]; without a point the largest real and the most negative one.
void set_y_extremes(Diffraction_Pattern& p);
// x[i] = xmin + i*step for i in 0..n-1.
void fill_grid(Diffraction_Pattern& p, int n);

// Opens an existing file for reading on a free unit; false, with the error set, when it is missing
// (" The file <name> doesn't exist") or cannot be opened (open_message followed by the name).
bool open_existing(const std::string& name, int& unit, const std::string& open_message);

// Closes a unit opened for reading. The end-of-file state of a unit that was read to its end is
// cleared first: file_units::close would report it as a failed write.
int close_read(int unit);

// Splits a file name at its last "\" into name and directory (".\" when there is none).
void split_file_name(std::string_view filename, std::string& name, std::string& path);

}  // namespace KSX_Diffraction_Patterns::detail
