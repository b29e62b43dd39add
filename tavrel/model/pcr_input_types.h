// The lines of the control file as the readers consume them: every physical line read counts
// (comments too), so the line number of a message is the true line of the file, and a line can
// be given back to be read again by the next reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel::pcr {

struct Source {
  std::string File;                 // name of the control file, for the messages
  std::vector<std::string> Lines;   // the whole file
  int Next = 0;                     // lines consumed so far (the line counter)
  int Error_Line = 0;               // the line a message names when not the last one read
  // The first code word read whose parameter number does not fit an int, and its line.
  double Huge_Code = 0.0;
  int Huge_Code_Line = 0;
};

// Values of one template line.
struct Fields {
  std::vector<int> I;
  std::vector<double> F;
  std::vector<std::string> T;
  std::string Line;  // the line as read
  // Values by field position (0-based) of the template.
  std::vector<double> Num;  // every numeric field (integers too), in order
  std::vector<std::string> Words;
  int i(int k) const { return static_cast<int>(Num[k]); }
  double f(int k) const { return Num[k]; }
  const std::string& t(int k) const { return Words[k]; }
};

// Unit of the debug listing debug_PCR.lst.
inline constexpr int Debug_Unit = 78;

}  // namespace tavrel::pcr
