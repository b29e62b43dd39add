// Shared steps of the pattern formats: line input from the open data file (with one line of
// push-back and the line count of the free-format field reader), the listing, the error stops
// naming the file and its line, free-format values spread over lines and the point limit.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"
#include "text/fixed_format.h"

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel::data_file {

inline constexpr const char* Intensity_Error = " Error on Intensity file, check your instr parameter! ";

// Forgets any pushed-back line (a file was opened or closed).
void reset_input(job::Refinement_Job& J);
// Next line of the data file (without its line end) and counts it; false at the end of the file.
// A read failure stops as a bad intensity file.
bool next_line(job::Refinement_Job& J, std::string& line);
// Gives the line read last back: the next call of next_line returns it again.
void push_back(job::Refinement_Job& J);
// Number of the line read last.
int line_number(job::Refinement_Job& J);
// The data file's name, as opened.
std::string file_name();

// The open data file as a source of lines for the shared layout parsers: they read on from where
// the data file stands, and the lines they read and give back are those of next_line and
// push_back (the same source), so that the next pattern or bank of a kept-open file starts where
// they stopped.
KSX_Pattern_Layouts::Line_Source& source(job::Refinement_Job& J);

// A line of the run's listing (.out).
void listing(std::string_view text);

// Writes " => Data file <name>, line <n>: <what>" and stops with message.
[[noreturn]] void stop(job::Refinement_Job& J, std::string_view what, std::string_view message = Intensity_Error);

// The same for a given line (a reader that holds the whole file, such as the XML one).
[[noreturn]] void stop_at(job::Refinement_Job& J, int line, std::string_view what, std::string_view message = Intensity_Error);

// Writes " => Data file <name>: <what>" and stops with message (for faults not tied to a line).
[[noreturn]] void stop_in_file(job::Refinement_Job& J, std::string_view what, std::string_view message = Intensity_Error);

// A line of the data file that does not hold the numbers its layout needs: " Error reading a
// profile DATA file:", the line and its number, then the stop " Program interrupted".
[[noreturn]] void profile_line_error(job::Refinement_Job& J, const std::string& line, std::string_view what);

// A line of the run's summary (.sum), when it is open.
void summary(std::string_view text);

// Free-format numbers of the data file, read as parse_free_real, first_free_real and
// read_free_reals read them (false for text that is no number), except that a value that is not
// finite (an infinity or NaN, by name or beyond the range) stops with the file, the line and the
// item. Every reader of the data takes its numbers through these or the reads below.
bool real(job::Refinement_Job& J, std::string_view item, double& value);
bool first_real(job::Refinement_Job& J, std::string_view text, double& value);
bool reals(job::Refinement_Job& J, std::string_view text, std::vector<double>& values);

// Reads n free-format reals from the following lines into values[0..n-1] (the rest of the last
// line is passed over). End of file or an item that is not a finite number stops with what.
void read_values(job::Refinement_Job& J, int n, std::vector<double>& values, std::string_view what);

// The next line, which the layout needs: the end of the file stops with what.
std::string need_line(job::Refinement_Job& J, std::string_view what);

// Reads one line through a fixed-column format (e.g. "(16x,f8.3)"); the end of the file or a
// field that cannot be read or holds a value that is not finite stops with what. Fields beyond
// the end of a short line read as blank.
void read_fixed_line(job::Refinement_Job& J, std::string_view format, const std::vector<fixfmt::Target>& targets, std::string_view what);

// Reads count groups of a fixed-column layout, per_line groups a line (group_format the fields of
// one group, e.g. "i2,f6.0"); targets(i, list) adds the fields of group i (1-based). The file
// must hold all of them: its end or a field that cannot be read or is not finite stops with what.
void read_fixed_records(job::Refinement_Job& J, int count, int per_line, std::string_view group_format,
                        const std::function<void(int, std::vector<fixfmt::Target>&)>& targets,
                        std::string_view what);

// Number of points of a constant step from first to last x: the integer part of
// (last - first) / step + add, where add rounds to the nearest point (clamped far beyond any
// point limit).
long long points_on_step(double first, double step, double last, double add);

// A step of zero or below, or one that is not a number, stops with what.
void check_step(job::Refinement_Job& J, double step, std::string_view what);

// The point limit: a count above MaxPOINT writes both counts and stops with " Too many points ".
void check_point_limit(job::Refinement_Job& J, long long count);

// The largest intensity or standard deviation of a point that the refinement can use: the
// least-squares cycle and the R-factors sum squares of intensities, residuals and deviations
// over the pattern, which stay finite in double precision (squares up to 1e300, with room for
// the sum of a pattern) below it. A point beyond it would give infinite or NaN figures and a run
// that still ends as if it had succeeded, so it is refused.
inline constexpr double Largest_Point_Value = 1.0e150;

// Point number point of the pattern (at line of the data file) with intensity y and variance
// var as the refinement takes them: a value beyond Largest_Point_Value (the variance beyond its
// square) stops, naming the line.
void check_point_values(job::Refinement_Job& J, int line, int point, double y, double var);

}  // namespace tavrel::data_file
