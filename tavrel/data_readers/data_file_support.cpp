/*
 * Reads numbers out of the open data file line by line and ends the run with a located message
 * when they cannot be used. Lines come from one source kept in J.Files.input, made on first use,
 * so that next_line, push_back, line_number and the layout parsers given source() share one
 * reading position. The free-format and fixed-column readers sit on top of next_line, and their
 * errors pass through stop, which takes the line number from that same source. Opening or closing
 * a file therefore calls for reset_input before the next read.
 */
#include "tavrel/data_readers/data_file_support.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <span>

#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel::data_file {

namespace {
// Columns of one group of a fixed-column format such as "i2,f6.0" or "f7.2,1x,f8.1".
std::size_t group_width(std::string_view group) {
  // Adds up repeat count times field width, and the columns skipped by x items. "i2,f6.0" gives 2
  // + 6 = 8 and "f7.2,1x,f8.1" gives 7 + 1 + 8 = 16.
  std::size_t width = 0;
  for (std::string_view item : free_format_items(group)) {
    std::size_t k = 0, n = 0;
    while (k < item.size() && item[k] >= '0' && item[k] <= '9') n = 10 * n + static_cast<std::size_t>(item[k++] - '0');
    if (k < item.size() && (item[k] == 'x' || item[k] == 'X')) {
      width += n;
      continue;
    }
    std::size_t w = 0;
    // The first step passes over the format letter. The digits end at the decimal point, so f6.0
    // counts 6 columns and its decimals add none.
    for (++k; k < item.size() && item[k] >= '0' && item[k] <= '9'; ++k) w = 10 * w + static_cast<std::size_t>(item[k] - '0');
    width += (n ? n : 1) * w;
  }
  return width;
}

[[noreturn]] void not_finite(job::Refinement_Job& J, std::string_view item, std::string_view what) {
  stop(J, (what.empty() ? std::string() : std::string(what) + ": ") + "\"" + std::string(item) +
       "\" is not a finite number");
}

// A fixed-column read of the data file's line; a bad field or a value that is not finite stops.
void read_fixed_fields(job::Refinement_Job& J, std::string_view line, std::string_view format, std::span<const fixfmt::Target> targets,
                       std::string_view what) {
  const int status = fixfmt::read_finite_values(line, format, targets);
  if (status == fixfmt::Read_Not_Finite) stop(J, std::string(what) + ": a value is not a finite number (an infinity or NaN)");
  if (status != fixfmt::Read_OK) stop(J, std::string(what) + ": a field cannot be read as a number");
}

}  // namespace

// Text that is no number returns false and leaves the decision to the caller; only an infinity or
// NaN ends the run here.
bool real(job::Refinement_Job& J, std::string_view item, double& value) {
  if (parse_free_real(item, value)) return true;
  if (fixfmt::is_non_finite_real(item)) not_finite(J, item, {});
  return false;
}

bool first_real(job::Refinement_Job& J, std::string_view text, double& value) {
  const auto items = free_format_items(text, 1);
  // Parsing into a local keeps the caller's value unchanged when the result is false.
  double v = 0.0;
  if (items.empty() || !real(J, items[0], v)) return false;
  value = v;
  return true;
}

bool reals(job::Refinement_Job& J, std::string_view text, std::vector<double>& values) {
  // A line that is no line of numbers (a title, say) is no error here, even where one of its
  // words reads as an infinity; a line of numbers with one that is not finite is.
  const auto items = free_format_items(text, static_cast<int>(values.size()));
  const std::string_view* bad = nullptr;
  for (const std::string_view& item : items) {
    if (fixfmt::is_non_finite_real(item)) {
      if (!bad) bad = &item;
    } else if (double v = 0.0; !parse_free_real(item, v)) {
      return read_free_reals(text, values);
    }
  }
  // Stops only when the line has an item for each value wanted. With three values wanted, "1 inf
  // 3" stops, while "1 inf" is left to read_free_reals, and "1 inf title" has already gone there
  // from the loop.
  if (bad && items.size() == values.size()) not_finite(J, *bad, {});
  return read_free_reals(text, values);
}

// Dropping the source also drops its line count, so line_number gives 0 until a new source is
// made.
void reset_input(job::Refinement_Job& J) { J.Files.input.reset(); }

KSX_Pattern_Layouts::Line_Source& source(job::Refinement_Job& J) {
  // The check compares names only, so a file opened again under the same name keeps the old source
  // and position unless reset_input was called.
  std::optional<KSX_Pattern_Layouts::Line_Source>& input = J.Files.input;
  // A source made for an earlier file of the unit (opened again without a reset) is made anew.
  if (input && input->file() != file_name()) input.reset();
  // The failure callback takes no arguments and outlives this call inside the source, so it asks
  // for the current job instead of capturing J.
  if (!input)
    input.emplace(KSX_Pattern_Layouts::Line_Source::Counted_Unit{
        Unit::Data, [] { stop(job::Current(), "the line cannot be read"); }});
  return *input;
}

bool next_line(job::Refinement_Job& J, std::string& line) {
  std::optional<KSX_Pattern_Layouts::Line_Source>& input = J.Files.input;
  if (!input) source(J);
  std::string_view l;
  if (!input->next(l)) return false;
  // The caller gets its own copy of the text; at the end of the file its string is left as it was.
  line.assign(l);
  return true;
}

void push_back(job::Refinement_Job& J) {
  std::optional<KSX_Pattern_Layouts::Line_Source>& input = J.Files.input;
  if (input) input->back();
}

int line_number(job::Refinement_Job& J) {
  const auto& input = J.Files.input;
  return input ? input->line_number() : 0;
}

std::string file_name() { return file_units::name_of(Unit::Data); }

void listing(std::string_view text) { file_units::write_line(Unit::Listing, fixfmt::trim_right(text)); }

void stop(job::Refinement_Job& J, std::string_view what, std::string_view message) { stop_at(J, line_number(J), what, message); }

void stop_at(job::Refinement_Job& J, int line, std::string_view what, std::string_view message) {
  Write_Message(J, " => Data file " + file_name() + ", line " + std::to_string(line) + ": " + std::string(what));
  Write_Message_Stop(J, message, true);
  // The throw also keeps the noreturn promise of the declaration, on which callers rely by having
  // no return after a stop.
  throw Program_Stop{std::string(message)};  // not reached: the stop above throws
}

void stop_in_file(job::Refinement_Job& J, std::string_view what, std::string_view message) {
  Write_Message(J, " => Data file " + file_name() + ": " + std::string(what));
  Write_Message_Stop(J, message, true);
  throw Program_Stop{std::string(message)};  // not reached: the stop above throws
}

void profile_line_error(job::Refinement_Job& J, const std::string& line, std::string_view what) {
  Write_Message(J, " Error reading a profile DATA file:");
  Write_Message(J, " '" + fixfmt::trimmed(line) + "'");
  Write_Message(J, " => Please check your input file at line: " + fixfmt::I(line_number(J), 6) + " !");
  stop(J, what, " Program interrupted");
}

void summary(std::string_view text) {
  if (file_units::is_connected(Unit::Summary)) file_units::write_line(Unit::Summary, fixfmt::trim_right(text));
}

void read_values(job::Refinement_Job& J, int n, std::vector<double>& values, std::string_view what) {
  // A negative n counts as zero: the vector is emptied and no line is read.
  values.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  int k = 0;
  std::string line;
  while (k < n) {
    if (!next_line(J, line)) stop(J, std::string(what) + ": end of file after " + std::to_string(k) + " of " +
                               std::to_string(n) + " values");
    for (std::string_view item : free_format_items(line)) {
      // Leaves before the surplus items are examined, so text after the last value cannot cause a
      // stop. For n = 5 and three numbers a line, the second line gives two values and its third
      // item is ignored.
      if (k == n) break;
      if (fixfmt::is_non_finite_real(item)) not_finite(J, item, what);
      if (!parse_free_real(item, values[static_cast<std::size_t>(k)]))
        stop(J, std::string(what) + ": \"" + std::string(item) + "\" is not a number");
      ++k;
    }
  }
}

std::string need_line(job::Refinement_Job& J, std::string_view what) {
  std::string line;
  if (!next_line(J, line)) stop(J, std::string(what) + ": the file ends here");
  return line;
}

void read_fixed_line(job::Refinement_Job& J, std::string_view format, const std::vector<fixfmt::Target>& targets, std::string_view what) {
  // The string returned by need_line lives until the whole call ends, so the view passed on stays
  // valid during the read.
  read_fixed_fields(J, need_line(J, what), format, targets, what);
}

void read_fixed_records(job::Refinement_Job& J, int count, int per_line, std::string_view group_format,
                        const std::function<void(int, std::vector<fixfmt::Target>&)>& targets,
                        std::string_view what) {
  // With 10 groups of "i2,f6.0" a line this builds "(10(i2,f6.0))".
  const std::string format = "(" + std::to_string(per_line) + "(" + std::string(group_format) + "))";
  const std::size_t width = group_width(group_format);
  std::string line;
  std::vector<fixfmt::Target> list;
  for (int done = 0; done < count;) {
    if (!next_line(J, line))
      stop(J, std::string(what) + ": the file ends after " + std::to_string(done) + " of " + std::to_string(count) +
           " points");
    const int m = std::min(per_line, count - done);
    // A line that ends before the columns of a point it must hold is cut short.
    const std::size_t used = fixfmt::trim_right(line).size();
    // Columns beyond a short line read as blank, so a missing point would otherwise go unnoticed.
    // For 23 points, 10 a line and 8 columns each, the last line holds m = 3 and must reach past
    // column 16, where point 23 begins.
    if (used <= width * static_cast<std::size_t>(m - 1))
      stop(J, std::string(what) + ": the line ends before point " + std::to_string(done + m) + " of " +
           std::to_string(count));
    // The list is rebuilt for each line, because the targets belong to particular points and the
    // last line may hold fewer.
    list.clear();
    for (int k = 0; k < m; ++k) targets(done + k + 1, list);
    read_fixed_fields(J, line, format, list, what);
    done += m;
  }
}

long long points_on_step(double first, double step, double last, double add) {
  const double n = (last - first) / step + add;
  // The negated test also catches NaN. Both bounds fit in a long long, whereas converting a double
  // outside its range is undefined. From 10 to 12 in steps of 0.5 with add = 1.5, n is 5.5 and the
  // result 5.
  if (!(n > -1e18)) return static_cast<long long>(-1e18);
  if (n >= 1e18) return static_cast<long long>(1e18);
  return static_cast<long long>(n);  // truncation toward zero
}

void check_step(job::Refinement_Job& J, double step, std::string_view what) {
  // Written as a negation so that a NaN step stops too.
  if (!(step > 0.0)) stop(J, std::string(what) + ": the step is zero or negative");
}

void check_point_limit(job::Refinement_Job& J, long long count) {
  const int max_point = J.Run_Dimensions.MaxPOINT;
  if (count <= max_point) return;
  // The count can be as large as 1e18, so it is cut to the int range for the messages; the test
  // above used the full value.
  const long long shown = std::min<long long>(count, INT_MAX);
  listing(" => Program can handle" + fixfmt::I(max_point, 5) + " points, ");
  listing(std::string(22, ' ') + fixfmt::I(shown, 5) + " points were input");
  Write_Message(J, fixfmt::pad(" => Program can handle" + fixfmt::I(max_point, 5) + " points, " +
                                fixfmt::I(shown, 5) + " points were input",
                            80));
  stop(J, "more points than the run can hold", " Too many points ");
}

void check_point_values(job::Refinement_Job& J, int line, int point, double y, double var) {
  // Not a plain "<=" test: a NaN passes none.
  if (std::abs(y) <= Largest_Point_Value && std::abs(var) <= Largest_Point_Value * Largest_Point_Value) return;
  // An intensity within its limit means the variance failed. The message speaks of the standard
  // deviation, its square root: a deviation of 1e151 gives a variance of 1e302, above the limit of
  // 1e300.
  stop_at(J, line, "point " + std::to_string(point) + ": " +
                       (std::abs(y) <= Largest_Point_Value ? "its standard deviation" : "its intensity") +
                       " is beyond 1e150, too large for the sums of the refinement");
}

}  // namespace tavrel::data_file
