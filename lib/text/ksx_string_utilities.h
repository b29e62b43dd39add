// KSX_String_Utilities: text utilities of the library (case, blanks, words, numbers with
// standard deviations, keyword readers, text files and file names, the free-format field reader,
// fractions and operator texts).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"

namespace KSX_String_Utilities {

// Module error state: set by a routine that fails, tested by the caller after the call.
inline bool String_Error = false;
inline std::string String_Error_Text;

// ---- Case, words and numbers ----
// Texts hold the content of a classic blank-padded field: trailing blanks carry no meaning.
// A blank is the space character only; case conversion maps only A-Z and a-z.

// Clears the module error state.
void init_err_string();

// Copies with a-z raised to A-Z (u_case) or A-Z lowered to a-z (l_case); ucase/lcase in place.
std::string u_case(std::string_view text);
std::string l_case(std::string_view text);
void ucase(std::string& text);
void lcase(std::string& text);

// All non-blank characters of text, in order.
std::string pack_string(std::string_view text);

// text without trailing blanks; when the trimmed substring occurs in it, only the part before its
// last occurrence ("file.dat.bak" with ".bak" gives "file.dat").
std::string strip_string(std::string_view text, std::string_view substring);

// True when n1 == n2 and each of the first n1 texts of text1 equals (trailing blanks aside,
// case-sensitive) at least one of the first n2 texts of text2; true for two empty lists.
// Counts beyond the size of their list give false.
bool equal_sets_text(const std::vector<std::string>& text1, int n1,
                     const std::vector<std::string>& text2, int n2);

// Removes the first blank-separated word from line. On return line holds the rest, left-adjusted
// and without trailing blanks; rest_len (when given) its length, word and word_len (when given)
// the word removed and its length. A blank line gives an empty word and length 0.
void cutst(std::string& line, int* rest_len = nullptr, std::string* word = nullptr,
           int* word_len = nullptr);

// Splits line into words (blank-separated; a double-quoted part is one word without its quotes,
// trailing blanks inside the quotes dropped). words.size() is the capacity: the words go into
// words[0..count-1]. Resets the error state; errors: "Non balanced quotes!" (an unclosed quote)
// and "Dimension of DIRE exceeded" (more words than words.size(); count then equals the size and
// the first words are stored).
void getword(std::string_view line, std::vector<std::string>& words, int& count);

// 1-based positions of the separator in line that lie outside double-quoted parts, and their
// count; positions is resized to count.
void get_separator_pos(std::string_view line, char separator, std::vector<int>& positions,
                       int& count);

// Reads all blank-separated numbers of line: values[i] the real, integers[i] the integer part of
// number i+1, count their number. Both vectors keep at least their size on entry, are zeroed and
// grow to hold count entries. Resets the error state; errors: "The variable cannot be computed as
// a number in GETNUM " and "Limits of digit variable exceeded in GETNUM" (numbers read before
// the failing word stay in place). Integer parts beyond the int range are clamped to it.
void GETNUM(std::string_view line, std::vector<double>& values, std::vector<int>& integers,
            int& count);

// Reads the numbers of line, each optionally followed by a standard deviation in parentheses
// ("1.234(5)" gives 1.234 and 0.005); deviations are 0 where none is written. Vectors as in
// GETNUM. Resets the error state; errors: "Blank line", "Wrong format using Standard values",
// "Bad format".
void getnum_std(std::string_view line, std::vector<double>& values,
                std::vector<double>& deviations, int& count);

// Writes value with its standard deviation ("12.346(2)", a blank in front unless negative) into
// text, a field of text_len characters; the result is cut to that length.
void setnum_std(double value, double deviation, std::string& text, int text_len);
// ---- end Case, words and numbers ----

// ---- Keyword readers, text files and file names ----
// A file image is a vector of lines: line number i (1-based) is lines[i-1].

// The lowest file unit from 1 to 499 that no file is connected to; -1 when all are in use.
void get_logunit(int& lun);

// Number of lines of the file; with a start text, the number of lines before the first line
// whose left-adjusted start equals it (letters compared in upper case). A missing file gives 0
// and no error. A file the caller holds open is rewound and stays open.
void number_lines(std::string_view filename, int& n,
                  std::optional<std::string_view> start_text = std::nullopt);

// Reads the first n lines of the file into lines[0..n-1] (the vector grows to n when smaller);
// lines past the end of the file are blank. Resets the error state; errors: "Not exist the file",
// "Cannot open the file", "No free file unit to open the file".
void reading_lines(std::string_view filename, int n, std::vector<std::string>& lines);

// Every line of the file in one pass: what number_lines counts and reading_lines then reads,
// with the error state as those two calls leave it (a missing file gives no lines and no error,
// one that cannot be opened no lines and the error; a file of lines resets the error state).
void reading_all_lines(std::string_view filename, std::vector<std::string>& lines);

// The part of filename after the position where the last occurrence of the trimmed separator
// begins; the whole name when it does not occur.
void get_basename(std::string_view filename, std::string_view separator, std::string& basename);
// The part of filename before its last backslash; the whole name when there is none.
void get_dirname(std::string_view filename, std::string& directory);
// The part of filename after its last '.', with the dot in front when with_dot; blank when the
// name has no dot.
void get_extension(std::string_view filename, std::string& extension, bool with_dot = true);

// Keyword readers: search lines first_line..last_line (last_line cut to the size of lines) for
// the first line that contains the lowered keyword, skipping blank lines and lines that begin
// with '!' or with the comment character; return what follows the word holding the keyword.
// first_line becomes the line found (see each reader); a keyword not found leaves it unchanged
// and the results empty.
void read_key_str(const std::vector<std::string>& lines, int& first_line, int last_line,
                  std::string_view keyword, std::string& text, char comment = ' ');
// Without the arrays as read_key_str; with them, text is the first word after the keyword and
// the numbers after that word are read with GETNUM.
void read_key_strval(const std::vector<std::string>& lines, int& first_line, int last_line,
                     std::string_view keyword, std::string& text, char comment = ' ');
void read_key_strval(const std::vector<std::string>& lines, int& first_line, int last_line,
                     std::string_view keyword, std::string& text, std::vector<double>& values,
                     std::vector<int>& integers, int& count, char comment = ' ');
// The numbers after the keyword, read with GETNUM; first_line moves only when they read cleanly.
void read_key_value(const std::vector<std::string>& lines, int& first_line, int last_line,
                    std::string_view keyword, std::vector<double>& values,
                    std::vector<int>& integers, int& count, char comment = ' ');
// The numbers after the keyword with their standard deviations (getnum_std); first_line moves
// only when no error occurred.
void read_key_valuestd(const std::vector<std::string>& lines, int& first_line, int last_line,
                       std::string_view keyword, std::vector<double>& values,
                       std::vector<double>& deviations, int& count, char comment = ' ');
// ---- end Keyword readers, text files and file names ----

// ---- Free-format field reader ----

// Message list of FindFMT: a line count and 5 lines of at most 132 characters (trimmed).
struct Err_Text_Type {
  int nlines = 0;
  std::array<std::string, 5> txt;
};

// Module state of the free-format reads, one instance in the program: the number of the
// input-file line last read, the outcome of the last FindFMT call (0 success, -1 end of file,
// -100 - s a read failure with status s, 1 to 12 a scan error, see FindFMT_Error_Texts) and the
// messages of the calls since init_findfmt.
inline int FindFMT_Line_Number = 0;
inline int FindFMT_Error_Number = 0;
inline Err_Text_Type FindFMT_Messages;

// Texts of the FindFMT outcomes, indexed by error number from -2 to 12 (48-character fields).
inline const ksx::Array<std::string, 1> FindFMT_Error_Texts = [] {
  ksx::Array<std::string, 1> t(ksx::Bounds{-2, 12});
  t(-2) = "FindFMT: reading the data line, read error nber:";
  t(-1) = "FindFMT: End of file !";
  t(0) = "FindFMT: no error";
  t(1) = "FindFMT: empty format descriptor (0 field) !";
  t(2) = "FindFMT: data string, read error !";
  t(3) = "FindFMT: integer field found real !";
  t(4) = "FindFMT: begged dot, sign or 'e' character !";
  t(5) = "FindFMT: invalid character in an integer field !";
  t(6) = "FindFMT: invalid field in format descriptor !";
  t(7) = "FindFMT: invalid character in a numeric field !";
  t(8) = "FindFMT: 0 character in current field !";
  t(9) = "FindFMT: format string length exceeded !";
  t(10) = "FindFMT: separator missing !";
  t(11) = "FindFMT: incomplete E or D format !";
  t(12) = "FindFMT: incomplete number !";
  return t;
}();

// Reads the next data line from unit Lun (Lun < 1: uses aLine as passed), checks its fields
// against the descriptor FMTfields (one character per field: I integer, F real, 1-9 and A-E
// character fields of at most 1-9 and 10-14 characters) and builds in FMTstring the read format
// of those fields, e.g. "(i4,f5.0,tr1,a3)". Blank lines and lines beginning with '!' or '#' are
// skipped and counted. format_length is the length of the caller's format text (132 in the
// suite's readers). The result is in FindFMT_Error_Number and, on errors,
// FindFMT_Messages. With idebug >= 1 every line read is echoed on that unit.
void FindFMT(int Lun, std::string& aLine,
             std::string_view FMTfields, std::string& FMTstring,
             std::optional<int> idebug = std::nullopt, std::size_t format_length = 132);

// Starts the line counter at nline (0 when absent) and empties the message list.
void init_findfmt(std::optional<int> nline = std::nullopt);

// Adds n to the line counter, for lines a reader consumes itself.
void inc_linenum(int n);

// Writes the message list for the current FindFMT_Error_Number: the error text, the line and a
// caret under column ic.
void findfmt_err(std::string_view aLine, int ic);

// Appends the item of field code iFld (-1 integer, -2 real, 48 + width character) with count
// nCar (width, or columns skipped before a character field) to FMTstring after position iPos,
// advancing iPos; error 9 when the item does not fit in format_length characters.
void buildfmt(int iFld, int nCar, int& iPos,
              std::string& FMTstring, std::size_t format_length = 132);

// The three scan steps of FindFMT; their errors go to FindFMT_Error_Number.
// Positions are 1-based; L_Line is the length of the line.
// sgetftmfield: advances nField and decodes descriptor character nField into iFld (0 past the
// end; 0 and error 6 for an invalid character).
void sgetftmfield(int& iFld, std::string_view FMTfields,
                  int& nField, int nFields);
// treatmcharfield: scans the character field after column nC_L; iFld receives 48 + the number
// of characters taken, nC_X the columns skipped before the field.
void treatmcharfield(int& iFld, std::string_view aLine,
                     int L_Line, int& nC_L, int& nC_X);
// treatnumerfield: scans the numeric field after column nC_L (a leading tab may become a
// blank in aLine); nC_F receives its width.
void treatnumerfield(int iFld, std::string& aLine, int L_Line,
                     int& nC_L, int& nC_F);

// Total number of columns described by a numeric read format such as "(3F10.4,2X,I5)".
void NumCol_from_NumFmt(std::string_view Str, int& n_col);

// ---- end Free-format field reader ----

// ---- Fractions and operator texts ----

// Fraction field of v with one-digit numerators and denominators (4 characters): "+1/2",
// "-1/4", "+1", " 0"; "**/*" when v is neither an integer nor such a fraction.
void get_fraction_1dig(double v, std::string& fraction);
// Fraction field of v with numerators 1-24 and denominators 2-24 (6 characters): "+1/12",
// "-12"; "***/**" when v is neither an integer nor such a fraction.
void get_fraction_2dig(double v, std::string& fraction);

// "(f1,f2,f3)" with three 4-character one-digit fields, plus signs blanked: "( 1/2, 0  ,-1/4)".
void frac_trans_1dig(const std::array<double, 3>& t, std::string& Thx);
// "(f1,f2,f3)" with two-digit fields, plus signs and blanks dropped: "(1/2,0,-1/4)".
void frac_trans_2dig(const std::array<double, 3>& t, std::string& Thx);

// Value of a coefficient text: "" and "+" give 1, "-" gives -1, "1/2" 0.5, "-0.5" -0.5.
// An unreadable text gives 0 and sets the module error. The three symbol readers set the error
// state but never clear it, neither on entry nor on success.
double read_fract(std::string_view str);

// Coefficients of the three symbols of code (e.g. "abc") in one component such as "2a-b".
void get_num_string(std::string_view str, std::array<double, 3>& v, std::string_view code);

// Matrix of a symbol such as "a-b,a+b,c": row k holds the coefficients of component k.
void get_mat_from_symb(std::string_view symb, std::array<std::array<double, 3>, 3>& mat,
                       std::string_view code);

// ---- end Fractions and operator texts ----

}  // namespace KSX_String_Utilities
