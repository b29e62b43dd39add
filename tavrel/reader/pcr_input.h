// The routines and types of pcr_input_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/pcr_input_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel::pcr {

// Loads the lines of the file open on unit; false when the unit has no file.
bool Load_From_Unit(job::Refinement_Job& J, int unit);
// Reads the next physical line (CR removed, tabs kept); false at the end of the file.
bool Read_Line(job::Refinement_Job& J, std::string& line);
// Gives the last line back.
void Step_Back(job::Refinement_Job& J);
bool At_End(job::Refinement_Job& J);

// Reads the next data line (blank lines and lines with "!" or "#" in column 1 skipped) and
// checks it against the template; false with Pcr_Error and Pcr_Messages set otherwise.
bool Find_Fmt(job::Refinement_Job& J, std::string_view tmpl, Fields& out);
// Checks an already read line against the template (nothing is read).
bool Check_Fmt(job::Refinement_Job& J, std::string line, std::string_view tmpl, Fields& out);

// A content error: Pcr_Error = 100 and the message list replaced by these lines.
void Content_Error(job::Refinement_Job& J, const std::vector<std::string>& lines);
// Whether the file name of a name line holds a NUL byte; the content error is then set.
bool Nul_In_File_Name(job::Refinement_Job& J, const std::string& name);
// " => Control file: <file>  line: <line>", the place a content error found after the reading
// names.
std::string Line_Location(job::Refinement_Job& J, int line);

// A code word of the line just read, returned as it is. One too large to name a parameter
// (its number does not fit an int) is kept with its line, the first one met, for
// Check_Code_Words.
double Code_Word(job::Refinement_Job& J, double c);
// False, with a content error that names the word and its line, when such a word was read.
bool Check_Code_Words(job::Refinement_Job& J);

// Echo to the debug listing when it is on.
void Debug_Echo(job::Refinement_Job& J, std::string_view line);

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
