// Smoothing of profiles (five-point Savitzky-Golay filter, Fourier low-pass filter) and the
// arithmetic over profiles (sum, average, difference, per-profile shifts and multipliers, the
// efficiency correction and its file).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/model/program_state_types.h"
#include "graviel2006/model/smoothing_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The menu commands, each with its dialog.
void Smooth_Profiles_SG(Graviel2006_Job& G);
void Smooth_Fourier(Graviel2006_Job& G);
void Sum_Average_Profiles(Graviel2006_Job& G, int mode, bool& error, std::string& message);
void Difference_Profiles(Graviel2006_Job& G, bool& error, std::string& message);
void Multiply_Shift_Profiles(Graviel2006_Job& G, bool& error, std::string& message);
void Read_Efficiency_File(Graviel2006_Job& G, bool& error, std::string& message);

// The filters on y(1..n): one Savitzky-Golay pass, and the Fourier filter with a window of p points.
void Savitzky_Golay_Array(std::vector<double>& y, int n);
void Fourier_Smooth_Array(std::vector<double>& y, int n, double p);
// Packed real transform of n values (a power of two), dir +1 forward, -1 inverse (unnormalised:
// n/2 times the data), and the complex transform of nn values stored as 2 nn reals.
void FFT_Real(std::vector<double>& data, int n, int dir);
void FFT_Complex(std::vector<double>& data, int nn, int dir);

// The main window's smoothing and arithmetic commands; false for any other command.
bool Run_Smoothing_Command(Graviel2006_Job& G, int command);

}  // namespace graviel2006
