// Retrieval of raw data files (numors) of the institute's diffractometers: the numors of a
// command are fetched from a data directory (compressed copies unpacked with the outside
// archiver); powder numors are grouped, added with the instrument's corrections and monitor
// normalisation and written as one pattern file per group, single-crystal numors mapped into
// reciprocal space; with -inf only their headers are listed.
//
// Screen lines go to the state's Screen_Unit and the final keypress is read from its
// Keyboard_Unit (the console by default), so that a whole run can be driven from a test.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "text/run_files.h"

namespace harvel {

inline constexpr int Instructions_Unit = 51, Buf_Unit = 52;

// The most numors one command selects (numor files are named by six digits).
inline constexpr int Max_Numors = 1000000;

struct Harvel_Options {
  // Reset for every command.
  std::string instrument;
  bool single_crystal = false;
  int n_blocks = 0;
  std::array<std::array<int, 2>, 5> blocks{};
  int step = 1;
  bool skip = false;
  int skip_value = 0;
  std::string data_dir;
  std::string code;
  std::string calibration;
  int format = 1;
  bool format_given = false;
  double monitor = -1.0;
  int detector = 0;
  bool label = false;
  bool add = false;
  double dT = 0.0;
  bool info = false;
  int year = 0, cycle = 0;
  bool year_cycle = false;
  bool verbose = false;
  std::string ub_file;  // the UB-matrix file this command read with -mat
  // Kept from the previous command.
  int add_block = 0;
  double percentage = 100.0;
  std::array<std::array<double, 3>, 3> ub{};
  double wavelength = 0.0;
  bool ub_read = false, wave_read = false;
  int n_excluded = 0;
  bool excluded = false;
};

// The program's data for its whole run: made by Main_Harvel and passed to the routines.
struct Harvel_State {
  Harvel_Options Options;
  // The files the current command reads (its instructions file, the -cal and -mat files and the
  // numors read so far) and those it writes. No file the command writes may be another of them.
  file_units::Run_Files Command_Files;
  std::string Instructions_File;  // the -fil file of the run, blank without one
  std::string Buf_Name;           // the file list open on Buf_Unit, if any
  // The archiver run on compressed numors, as an argument vector (the numor path is appended).
  std::vector<std::string> Archiver_Command = {"7z", "e", "-y"};
  // The console: screen lines go to Screen_Unit, the answers and the final keypress come from
  // Keyboard_Unit (a test puts files of its own in their places).
  int Screen_Unit = 6;
  int Keyboard_Unit = 5;
};

// True, with the error on the screen, when the output file path is one of the files the command
// reads or another it writes (the same file, also through a link or another name): the output
// is then not to be written. Else path is recorded as an output of the command.
bool Output_Is_An_Input(Harvel_State& H, const std::string& path);

// Reads one command into H.Options; 0 when valid, 1 when refused (the message is on the screen).
int Read_Harvel_Options(Harvel_State& H, const std::string& command);
// The usage text on the screen unit of H.
void Write_Harvel_Usage(const Harvel_State& H);
// The whole run on H (its archiver as set), or on a state of its own: args are the words after
// the program name. Returns the exit status: 0, or 1 when a command was refused or a file could
// not be read or written.
int Main_Harvel(Harvel_State& H, const std::vector<std::string>& args);
int Main_Harvel(const std::vector<std::string>& args);

}  // namespace harvel
