// drevin: search of the propagation vector k that indexes the satellite peaks of a powder
// pattern. The keyword file gives the cell, the centring, the observed satellite positions and
// the search settings; special k-vectors and a grid of k are scored by an R-factor on d*.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace drevin {

enum class Output_Mode_Type { LONG, SHORT, NO };

// The observed satellites: position (2theta in degrees or TOF in microseconds), d* = 1/d and
// the half-width of the window of d* within which a calculated satellite matches.
struct Satellite_Observation {
  std::vector<double> Position;
  std::vector<double> Dstar;
  std::vector<double> Error;
};

struct Drevin_Input_Type {
  std::string Title = " ";
  int Lattice_Code = 1;  // 1 P, 2 R (hexagonal axes), 3 F, 4 I, 5 C, 6 A, 7 B
  double Tol = 0.3;      // degrees 2theta or microseconds
  double Lambda = 1.0;
  double Dtt1 = 0.0;
  bool Cw_Mode = true;
  bool Tof_Mode = false;
  int Harmonic = 0;
  int Nsol = 10;
  std::array<double, 6> Cell{};
  std::array<double, 6> K_Range{0.0, 1.0, 0.0, 1.0, 0.0, 1.0};
  std::array<int, 3> K_Div{200, 200, 200};
  Output_Mode_Type Output_Mode = Output_Mode_Type::SHORT;
  bool K_Commensurate = false;
  int List_Type = 1;  // 1 2THETA_LIST, 2 D*_LIST, 3 Q_LIST, 4 D_LIST, 5 TOF_LIST
  int N = 0;          // number of observations
  Satellite_Observation Obs;
  double Rexp = 0.0;
  double R_Limit = 0.0;  // acceptance limit, 2 Rexp
};

// Unit of the report file (.kup).
inline constexpr int Report_Unit = 2;

// Reads the keyword file Name into D (a fresh record) and writes the input echo on the report
// unit. Returns the error flag: true when the input cannot be used (the cause is on the console).
bool Read_Drevin_Input(Drevin_Input_Type& D, const std::string& Name);

// The search on D: special vectors, then the grid; results on the console and the report unit.
void Search_K_Vectors(const Drevin_Input_Type& D);

// The program: args are the command-line arguments after the program name. Returns the exit
// status: 0 after a search, 1 when the input could not be used or the report not written.
int Main_Drevin(const std::vector<std::string>& args);

}  // namespace drevin
