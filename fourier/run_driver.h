// The steps of a run of the Fourier program, in the order the driver calls them, and its
// banner and closing lines. Every step clears Fourier_Run.Err at its start and sets it to -1 on
// failure; the driver stops calling steps at the first failure.
#pragma once

#include <string>
#include <vector>

#include "text/file_units.h"

namespace fourier {

// The program: returns the exit status (0 when every step succeeded, 1 otherwise).
int Main_Fourier(const std::vector<std::string>& args);

void Init_Fourier_Defaults();
void Get_Fourier_Command_Line(const std::vector<std::string>& args);
void Write_Fourier_Banner(int unit = file_units::Stdout_Unit);
void Write_Fourier_Closing(int unit = file_units::Stdout_Unit);
void Free_Fourier_Arrays();
void Close_Fourier_Files();
int Positive_Modulo(int a, int b);

// Input file (opening the input and the listing; reading the commands).
void Open_Fourier_Input();
void Read_Fourier_Input();
// Checks of the required commands, the atom file and the reflection file, ranges and grid.
void Read_Fourier_Atoms_Reflections();
void Set_Synthesis_Coefficients();
// The density: synthesis by the 3-D FFT, or a maximum-entropy density read from its file.
void Calc_Density_FFT();
void Load_MEM_Density();
void Write_Synthesis_Summary(int unit = file_units::Stdout_Unit);
// Peak search and the peaks file; the peak table.
void Write_Map_Peaks();
void Write_Peaks_Table(int unit = file_units::Stdout_Unit);
// The listing and the binary map file.
void Write_Fourier_Listing(int unit = file_units::Stdout_Unit);
void Write_Map_Binary();

// Up to 15 numbers of a text: reals into v, integers into iv; returns how many were read.
int Read_Numbers(const std::string& text, std::vector<double>& v, std::vector<int>& iv);
// Appends an active atom (label, chemical symbol from it, fractional coordinates x[0..2]) to the
// run's atoms; when the table is full, writes full_message on the console and listing and
// returns false.
bool Add_Atom(const std::string& label, const std::vector<double>& x, const std::string& full_message);

// An error of a step: the message in the listing (on the console while no listing is open).
void Step_Error(const std::string& message);
// The same with a line of its own after the message that says where the bad input stands.
void Step_Error(const std::string& message, const std::string& where);
// An error of a step said on the console (the opening of the peaks and binary map files).
void Step_Console_Error(const std::string& message);
// The same for an output file that could not be opened on unit, with the reason (a file read in
// this run that it would replace, or the system's) on a line of its own after the message.
void Step_Open_Error(const std::string& message, int unit);
// Makes every TAB of a line read from the run's text files a blank, as the number and word
// readers take blanks only.
void Blank_Tabs(std::string& line);
// Refuses a run whose result would replace one of the files it reads: each file the run writes
// is compared, as a file (device and inode), with the input file and the reflection, atom and
// maximum-entropy files named; an output that is one of them is an error naming the command
// (or argument) that gave it.
void Check_Output_Files();

}  // namespace fourier
