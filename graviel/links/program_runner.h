// Starting outside programs. A command line is split into words by the program itself (double
// quotes group a word and are dropped) and started through the windowing layer's process
// runner with that argument vector, in the working folder; no shell ever sees it. A program
// that cannot be started is reported "Unable to spawn process: " with the command line; one
// that is not there is named on a second line with where its path is set.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

// The program to start for a bare name: the suite's program of that name beside the running
// one, else the name itself, which the process runner looks up on PATH. Paths stay as given.
std::string suite_program(const std::string& name);
// The words of a command line: blank-separated, a double-quoted stretch is part of one word.
std::vector<std::string> split_command_line(const std::string& line);
// Starts the command line in data_directory (waiting for its end when wait); false when it
// could not be started (after the message). A blank line starts nothing and returns false.
bool start_command_line(Graviel_Job& G, const std::string& line, bool wait);
// Starts the argument vector as it stands (a file name is one argument whatever it holds), in
// data_directory; a failure is reported as for a command line.
bool start_arguments(Graviel_Job& G, const std::vector<std::string>& argv, bool wait);
// The same, a failure reported with the command line shown.
bool start_arguments(Graviel_Job& G, const std::vector<std::string>& argv, bool wait, const std::string& shown);
// Starts the argument vector in the folder given (blank: the program's own), without waiting.
bool start_arguments_in(Graviel_Job& G, const std::vector<std::string>& argv, const std::string& folder);

// The batch file of a console program: gvl_temp.bat in the program's folder when GRAVIEL is
// known (its lines change to data_directory first), else in the current folder. Its path is
// given back in batch. The file records the command; the command itself is started by
// start_console_line, never through a command interpreter.
void execute_dos_progr(Graviel_Job& G, const std::string& line, std::string& batch);
// Writes text as the whole batch file gvl_temp.bat (where execute_dos_progr puts it); its path in
// batch. A file that cannot be written is reported.
void write_batch_file(Graviel_Job& G, const std::string& text, std::string& batch);
// Asks the nb_dos_arg(number) file arguments of a console program and appends their bare
// names, each between double quotes, to line (two blanks before the first, one before each
// further one); sets click_on_ok.
void get_dos_arguments(Graviel_Job& G, int number, std::string& line, std::array<std::string, 3>& args);
// A console program's start: the batch file is written, then the line is started in
// data_directory.
bool start_console_line(Graviel_Job& G, const std::string& line, bool wait);
// The text s trimmed, in double quotes: one word of a command line.
std::string quoted_word(const std::string& s);
// The kind letter of program number: the first letter of its kind text ("W", "D"), a blank for
// a blank text or a number outside the table.
char kind_letter(Graviel_Job& G, int number);
// Starts line by the kind of program number (W or any other letter directly, D after its file
// arguments and through the batch file) without waiting.
void start_by_kind(Graviel_Job& G, int number, std::string line);

// The shared starters: the editor on a file, and program number with an optional input file.
void edition_fichier(Graviel_Job& G, const std::string& file);
void execute(Graviel_Job& G, int number, const std::string& program, const std::string& file = "");

}  // namespace graviel
