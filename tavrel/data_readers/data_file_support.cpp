#include "tavrel/data_readers/data_file_support.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel::data_file {

namespace {
std::optional<std::string> pending;
}  // namespace

void reset_input() { pending.reset(); }

bool next_line(std::string& line) {
  if (pending) {
    line = std::move(*pending);
    pending.reset();
    KSX_String_Utilities::inc_linenum(1);
    return true;
  }
  const int status = file_units::read_line(Unit::Data, line);
  if (status == file_units::IO_EOF) return false;
  KSX_String_Utilities::inc_linenum(1);
  if (status != file_units::IO_OK) stop("the line cannot be read");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void push_back(const std::string& line) {
  pending = line;
  KSX_String_Utilities::inc_linenum(-1);
}

int line_number() { return KSX_String_Utilities::FindFMT_Line_Number; }

std::string file_name() { return file_units::name_of(Unit::Data); }

void listing(std::string_view text) { file_units::write_line(Unit::Listing, fixfmt::trim_right(text)); }

void stop(std::string_view what, std::string_view message) {
  Write_Message(" => Data file " + file_name() + ", line " + std::to_string(line_number()) + ": " +
                std::string(what));
  Write_Message_Stop(message, true);
  throw Program_Stop{std::string(message)};  // not reached: the stop above throws
}

void read_values(int n, std::vector<double>& values, std::string_view what) {
  values.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  int k = 0;
  std::string line;
  while (k < n) {
    if (!next_line(line)) stop(std::string(what) + ": end of file after " + std::to_string(k) + " of " +
                               std::to_string(n) + " values");
    for (std::string_view item : free_format_items(line)) {
      if (k == n) break;
      if (!parse_free_real(item, values[static_cast<std::size_t>(k)]))
        stop(std::string(what) + ": \"" + std::string(item) + "\" is not a number");
      ++k;
    }
  }
}

void check_point_limit(long long count) {
  const int max_point = Run_Dimensions.MaxPOINT;
  if (count <= max_point) return;
  const long long shown = std::min<long long>(count, INT_MAX);
  listing(" => Program can handle" + fixfmt::I(max_point, 5) + " points, ");
  listing(std::string(22, ' ') + fixfmt::I(shown, 5) + " points were input");
  Write_Message(fixfmt::pad(" => Program can handle" + fixfmt::I(max_point, 5) + " points, " +
                                fixfmt::I(shown, 5) + " points were input",
                            80));
  stop("more points than the run can hold", " Too many points ");
}

}  // namespace tavrel::data_file
