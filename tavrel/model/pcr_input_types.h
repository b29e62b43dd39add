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

// Loads the lines of the file open on unit; false when the unit has no file.
bool Load_From_Unit(int unit);
// Reads the next physical line (CR removed, tabs kept); false at the end of the file.
bool Read_Line(std::string& line);
// Gives the last line back.
void Step_Back();
bool At_End();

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
// Reads the next data line (blank lines and lines with "!" or "#" in column 1 skipped) and
// checks it against the template; false with Pcr_Error and Pcr_Messages set otherwise.
bool Find_Fmt(std::string_view tmpl, Fields& out);
// Checks an already read line against the template (nothing is read).
bool Check_Fmt(std::string line, std::string_view tmpl, Fields& out);

// A content error: Pcr_Error = 100 and the message list replaced by these lines.
void Content_Error(const std::vector<std::string>& lines);

// A code word of the line just read, returned as it is. One too large to name a parameter
// (its number does not fit an int) is kept with its line, the first one met, for
// Check_Code_Words.
double Code_Word(double c);
// False, with a content error that names the word and its line, when such a word was read.
bool Check_Code_Words();

// Unit of the debug listing debug_PCR.lst.
inline constexpr int Debug_Unit = 78;
// Echo to the debug listing when it is on.
void Debug_Echo(std::string_view line);

// Helpers of the texts.
std::string Trim(std::string_view s);
std::string Left(std::string_view s);  // leading blanks removed
bool Starts_With(std::string_view s, std::string_view prefix);
// Reads up to n reals free-format from text; returns how many were read.
int Read_Reals(std::string_view text, int n, std::vector<double>& out);
// Reads one integer free-format; false when the text holds no integer first.
bool Read_Int(std::string_view text, int& v);
// Word k (0-based) of a line, blank-separated; empty when the line has fewer.
std::string Word(std::string_view line, int k);
// Whole-word search of a keyword in a stored VARY or FIX line.
bool Has_Keyword(std::string_view line, std::string_view word);
// The number right after the keyword "word" (as in back_10); false when none.
bool Keyword_Number(std::string_view line, std::string_view word, int& n);

}  // namespace tavrel::pcr
