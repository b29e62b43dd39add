// Main program of the console refinement program: the command line, the banner, the job loop
// and the sequential mode. Main_Console returns the exit status (0 after the normal " END ",
// non-zero after a failure); it is the one place that catches Program_Stop.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavrel {

// args: the command-line arguments without the program name.
int Main_Console(const std::vector<std::string>& args);

// Joins the arguments as the command line (an argument with a blank is quoted). The line is not
// cut at 256 characters: a cut would name another file, which the job would then read and
// rewrite (its control file is updated in place).
std::string Join_Command_Line(const std::vector<std::string>& args);
// Splits text into words at blanks; a word that begins with a double quote extends to the next
// double quote, without the quotes. rest receives what follows the first max_words words
// (leading blanks removed); end, the position just after the last word taken.
std::vector<std::string> Split_Words(const std::string& text, std::size_t max_words, std::string* rest = nullptr,
                                     std::size_t* end = nullptr);
// A file word without its extension: cut at its last dot (the data file's name; the code of the
// run only loses a control file's extension); ext receives the whole extension with its dot, or blank. Only a dot of the file's
// own name counts: a dot of a folder ("../abc", "run.2/abc") is no extension, and cutting there
// would leave a name of another place ("." for "../abc").
std::string Strip_Extension(const std::string& word, std::string* ext = nullptr);

// Sequential mode: line is the text after "cyc " or "seq " (blank: ask the questions).
// Returns the exit status of the series: a failure when the data files have no usable
// numbering or a job of the series ended abnormally. A job that stops the program stops the
// series too (Program_Stop passes through, after its file and reason are on the screen).
int Run_Sequential(const std::string& line);
// The data files of a series: the files stem + number + ext of the numbers from first to last
// (any width of the number) in the folder of stem, which the series' log may not replace.
std::vector<std::string> Series_Data_Files(const std::string& stem, const std::string& ext, int first, int last);
// The result files of one job of a series that the answers ask to keep, each (the run's name,
// the name it is kept under): the .prf, and per phase of the job the .hkl, the microstructure
// files (.mic, strain, size) and the distance report.
std::vector<std::pair<std::string, std::string>> Series_Kept_Files(int phases, const std::string& code, const std::string& name,
                                                                   bool prf, bool hkl, bool mic, bool dis);
// "(a,iD)" with D the digit count of n for 1 <= n <= 99 999 999, else 9.
std::string Get_Int_Format(int n, int* digits = nullptr);

}  // namespace tavrel
