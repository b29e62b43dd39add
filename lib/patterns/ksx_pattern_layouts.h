// The parsers of the pattern file layouts, shared by every program of the suite. A parser reads
// one layout from a source of lines and returns what the file holds: the points as written
// (x, y, the standard deviations or counter numbers when the file has them), the header values
// it declares (wavelengths, counting time, temperature, title) and, on a fault, the line and the
// kind of the fault. It opens no file, keeps no state between calls and applies no program's
// policy: the sigma rule, point limits, messages and dialogs belong to each program's adapter.
//
// This header holds the shared pieces: the line sources, the result and fault records, and the
// item and fixed-field scanners. Each family of layouts declares its parsers in its own header
// (ksx_layout_<family>.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KSX_Pattern_Layouts {

// ---------------------------------------------------------------------------------------------
// Line sources

// Lines of a data file read one after another, with one line of step back and a saved position
// to come back to. A line is given without its line end: LF, CR LF or a lone CR (old Mac files),
// as file_units reads lines. A UTF-8 byte-order mark at the start of the file is skipped. The
// lines come from a text in memory or from a unit opened through file_units.
class Line_Source {
 public:
  // No lines.
  Line_Source() = default;
  // The text in memory, whose first line is line lines_before + 1 of the file.
  Line_Source(std::string text, std::string file, int lines_before = 0);
  // The lines of unit from where it stands, each cut to width characters (a layout with a record
  // length). The unit is read in blocks; when the source goes, the unit is stepped back to stand
  // after the last line read, as if read line by line. Standard input is read line by line.
  explicit Line_Source(int unit, std::size_t width = std::string::npos);
  // A unit read line by line, from where it stands, by every reader of a file in turn (the
  // source keeps its line count across them). When a read of the unit fails (not at its end),
  // read_failed is called with the failed line counted; when it returns, the source ends there.
  struct Counted_Unit {
    int unit = 0;
    void (*read_failed)() = nullptr;
  };
  explicit Line_Source(const Counted_Unit& unit);

  ~Line_Source();
  Line_Source(Line_Source&& other) noexcept;
  Line_Source& operator=(Line_Source&& other) noexcept;
  Line_Source(const Line_Source&) = delete;
  Line_Source& operator=(const Line_Source&) = delete;

  // The next line; false at the end of the file. The view holds until the next call.
  bool next(std::string_view& line);
  // The last line read is read again by the next call of next() (once).
  void back();
  // The lines read from now on are cut to width characters (a reader's line buffer).
  void cut_lines(std::size_t width) { width_ = width; }
  // The number of the line read last, counted from 1 (0 before the first line).
  int line_number() const { return line_; }
  // The file's name as opened, for messages.
  const std::string& file() const { return file_; }
  // The line read last (empty before the first); it holds until the next call of next().
  std::string_view last_line() const;

  // A position to come back to: the lines read after it are kept until rewind(mark), which
  // makes the next call of next() give the line after the mark again (a reader that looks ahead).
  // One mark is held at a time; a unit stays read up to the furthest line read.
  struct Mark {
    std::size_t offset = 0;
    int line = 0;
  };
  Mark mark();
  void rewind(const Mark& mark);

  // Whether the lines are those of a text in memory; then text() is that text, rewind() goes
  // back to its first line and line_at() finds the line of a byte.
  bool in_memory() const { return unit_ < 0; }
  void rewind();
  // The whole text (a layout that is a document, such as XML, parses it at once).
  const std::string& text() const { return buffer_; }
  // The line of the file (counted as line_number() counts) that holds the byte at offset of text().
  int line_at(std::size_t offset) const;

 private:
  bool refill();
  int& count() { return line_; }
  void step_back_unit();

  int unit_ = -1;              // -1: the text in memory
  std::size_t width_ = std::string::npos;
  std::string file_;
  std::string buffer_;         // the text, or what was read from the unit and is still needed
  std::size_t base_ = 0;       // offset in the file of buffer_[0] (bytes dropped before it)
  std::size_t pos_ = 0;        // start of the next line
  std::size_t last_pos_ = 0;   // start of the line read last
  std::size_t last_len_ = 0;   // its length, without its line end
  std::size_t read_end_ = 0;   // end of the furthest line read, with its line end
  std::size_t scan_ = 0;       // offset in the file of the next line feed after the line start,
                               // or of the end of the bytes searched for one
  std::size_t keep_ = std::string::npos;  // offset in the file of the mark held, if any
  int lines_before_ = 0;
  int line_ = 0;
  void (*read_failed_)() = nullptr;
  bool at_end_ = true;         // no more bytes to read
  bool by_line_ = false;       // the unit is read line by line (it cannot step back)
  bool can_back_ = false;
  bool have_last_ = false;
};

// The names of the two kinds of source, for call sites that read better with them.
using Buffer_Source = Line_Source;
using Unit_Source = Line_Source;

// Reads the whole file at path into a source; false with the system's reason when it cannot be
// read (missing, not a regular file, a read failure).
bool load_file(const std::string& path, Line_Source& source, std::string& reason);

// ---------------------------------------------------------------------------------------------
// Results

enum class Failure_Code {
  None,
  End_Of_File,      // the file ends before the layout is complete (key: what was awaited)
  Missing_Key,      // a keyword or element the layout needs is not there (key: its name)
  Bad_Value,        // a field or item holds no number of its kind (key: the field)
  Not_Finite,       // a value is an infinity or a NaN (key: the item as written, when free-format)
  Bad_Step,         // the step is zero, negative or does not fit the range
  Count_Mismatch,   // the points read differ from the count the header announces
  Too_Few_Points,   // fewer points than the layout needs
  Unknown_Type,     // a data type or layout word the parser does not know (key: the word)
  Bad_Layout,       // the file is not in this layout at all
};

// Why a parser stopped: the kind, the line of the file (0 when not tied to a line), the keyword or
// field concerned and one neutral sentence for a program that has no text of its own for it.
struct Layout_Failure {
  Failure_Code code = Failure_Code::None;
  int line = 0;
  std::string key;
  std::string detail;
  explicit operator bool() const { return code != Failure_Code::None; }
};

enum class X_Kind { Two_Theta, Time_Of_Flight, Energy, Other };

// What one pattern of a file holds, as written. Optional header values are empty when the file
// does not give them.
struct Layout_Result {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> esd;       // standard deviations as written; empty when the file has none
  std::vector<double> counters;  // counter (detector) numbers of each point; empty when none
  std::vector<int> lines;        // the line of the file of each point; empty when the reader keeps none

  bool constant_step = false;    // x = xmin + i * step, as declared by the header
  double xmin = 0.0, step = 0.0, xmax = 0.0;
  X_Kind x_kind = X_Kind::Two_Theta;

  std::optional<double> wavelength1, wavelength2, ratio21;
  std::optional<double> count_time;  // counting time per step (or the common counting time)
  bool per_second = false;           // y is a rate (counts per second), not counts
  std::optional<double> monitor;
  std::optional<double> t_sample, t_setting;

  std::string title;
  int bank = 0;
  int numor = 0;
  std::vector<std::string> header;  // text lines before the data, as read
  std::vector<std::string> notes;   // neutral facts a program may list (e.g. "6 text lines")

  Layout_Failure failure;
  bool ok() const { return !failure; }
  std::size_t points() const { return y.size(); }
};

// The places to reserve for a count a file declares: at most Reserve_Cap, the rest made as the
// points come, so that a damaged count costs no memory before its data are there.
inline constexpr std::size_t Reserve_Cap = 1u << 16;
inline std::size_t reserve_for(long long declared) {
  return declared <= 0 ? 0 : static_cast<std::size_t>(declared) < Reserve_Cap ? static_cast<std::size_t>(declared) : Reserve_Cap;
}

// Sets the failure of result (at line) and returns false, for `return fail(...)`.

bool fail(Layout_Result& result, Failure_Code code, int line, std::string key = {}, std::string detail = {});
bool fail(Layout_Failure& failure, Failure_Code code, int line, std::string key = {}, std::string detail = {});

// ---------------------------------------------------------------------------------------------
// Scanning items and fields

enum class Scan { OK, Not_Number, Not_Finite };

// A whole item as a free-format real: an optional sign, digits with an optional decimal point (at
// least one digit), an optional exponent E, e, D or d with an optional sign and at least one digit.
// An infinity or NaN by name, or a number beyond the range, is Not_Finite; anything else that
// does not fit is Not_Number. The same rules as fixfmt::parse_free_real, without allocation.
Scan scan_real(std::string_view item, double& value);
// A whole item as an integer (optional sign, digits, within the int range).
bool scan_int(std::string_view item, int& value);

// The next item of rest (items are separated by blanks, tabs, commas and carriage returns);
// rest is left after it. False when rest holds no more items.
bool next_item(std::string_view& rest, std::string_view& item);

// The next item of rest read as a real (scan_real's rules, a plain decimal converted at once);
// rest is left after it. False when rest holds no more items; status tells how the item read.
bool next_real(std::string_view& rest, std::string_view& item, double& value, Scan& status);

// The reals of a line read in order into values until the line or values end.
struct Items_Read {
  std::size_t count = 0;        // values read
  Scan status = Scan::OK;       // of the item that stopped the read (OK when none did)
  std::string_view bad;         // that item
};
Items_Read scan_reals(std::string_view line, std::span<double> values);
// The same, where an infinity or NaN is read on (kept in values) at value k (from 0) when bit k of
// finite is clear: only the values a reader uses need be finite.
Items_Read scan_reals(std::string_view line, std::span<double> values, std::uint64_t finite);

// Whether the line holds at least n items and its first n are all reals.
bool starts_with_reals(std::string_view line, std::size_t n);

// A fixed-column real field (column counted from 1, width characters, the last decimals digits
// implied decimals when the field has no decimal point), read as a Fortran F field: blanks are
// ignored, a blank field or one past the end of the line is 0.
Scan fixed_real(std::string_view line, std::size_t column, std::size_t width, int decimals, double& value);
// A fixed-column integer field, read the same way (blank is 0).
bool fixed_int(std::string_view line, std::size_t column, std::size_t width, long long& value);

// The text without its leading blanks (the characters of blanks: " " by default, " \t" where tabs
// count as blanks too).
std::string_view left_adjusted(std::string_view s, std::string_view blanks = " ");

// The text without leading and trailing blanks and tabs.
std::string_view trimmed(std::string_view s);
// The next line of source that is not blank (blanks and tabs only), as a number read in free
// format runs past blank lines; false at the end of the file.
bool next_filled_line(Line_Source& source, std::string_view& line);
// Whether s starts with prefix, letters compared without case.
bool starts_with_nocase(std::string_view s, std::string_view prefix);

}  // namespace KSX_Pattern_Layouts
