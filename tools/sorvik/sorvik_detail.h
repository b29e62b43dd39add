// Helpers shared by the files of the data-reduction program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/sorvik/sorvik.h"

namespace sorvik::detail {

// The free-format numbers at the start of text (separated by blanks or commas), at most want of
// them: stops at the first word that is no finite number. Returns how many were read.
int free_numbers(std::string_view text, int want, std::vector<double>& v);

// A line on a file unit of the run.
void put(int unit, const std::string& line);

// Stops the run after the lines given have been written on the screen.
[[noreturn]] void stop(const Run_Data& run, const std::vector<std::string>& lines);

// Opens the input file name on unit for reading, or stops: " => File: <name> not found!" when
// nothing of that name is there, " => Error opening file: <name> (<reason>)" when it is no file
// that can be read (a folder, a FIFO, a symbolic-link loop).
void open_input(const Run_Data& run, int unit, const std::string& name);

// Nearest integers, halves away from zero.
std::array<int, 3> nint3(const Vec3& h);
Vec3 mat_vec(const Mat3& m, const Vec3& v);
std::string upper(std::string s);
std::string left_adjust(std::string_view s);

}  // namespace sorvik::detail
