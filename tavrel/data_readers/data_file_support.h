// Shared steps of the pattern formats: line input from the open data file (with one line of
// push-back and the line count of the free-format field reader), the listing, the error stops
// naming the file and its line, free-format values spread over lines and the point limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel::data_file {

inline constexpr const char* Intensity_Error = " Error on Intensity file, check your instr parameter! ";

// Forgets any pushed-back line (a file was opened or closed).
void reset_input();
// Next line of the data file (without its line end) and counts it; false at the end of the file.
// A read failure stops as a bad intensity file.
bool next_line(std::string& line);
// Gives the line back: the next call of next_line returns it again.
void push_back(const std::string& line);
// Number of the line read last.
int line_number();
// The data file's name, as opened.
std::string file_name();

// A line of the run's listing (.out).
void listing(std::string_view text);

// Writes " => Data file <name>, line <n>: <what>" and stops with message.
[[noreturn]] void stop(std::string_view what, std::string_view message = Intensity_Error);

// Reads n free-format reals from the following lines into values[0..n-1] (the rest of the last
// line is passed over). End of file or an item that is not a number stops with what.
void read_values(int n, std::vector<double>& values, std::string_view what);

// The point limit: a count above MaxPOINT writes both counts and stops with " Too many points ".
void check_point_limit(long long count);

}  // namespace tavrel::data_file
