// State of the control-file reader and the fields of the control data that only the reader's
// blocks set and the later stages read (pattern, phase, atom and restraint extras). Everything
// here is reset by Reset_Reader_Data at the start of each control file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_data_types.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// Additional scattering factors: 16 entries per pattern.
inline constexpr int Max_Scatt_Entries = 16;
inline constexpr int Max_Scatt_Pairs = 59;
struct Scatt_Factor_Entry {
  std::string Name;  // 4 characters
  double A = 0.0, B = 0.0;
  int Kind = 0;
  int Count = 0;
  std::array<double, 60> X{}, F{};
  // Pairs (x, f) given before the coefficients of an entry of a positive Nsc (the pattern's
  // Scatt_Extra_Pairs hold those of the last entry read).
  std::vector<std::array<double, 2>> Pairs;
};

inline constexpr int Max_Linear_Constraints = 30;
struct Linear_Constraint {
  std::string Name;  // 8 characters
  int N = 0;
  double Value = 0.0, Sigma = 0.0;
  std::array<double, 10> Coeff{};
  std::array<int, 10> Param{};
  double Current = 0.0;  // value of the last cycle (refinement), written back beside it
  int Line = 0;          // control-file line of its coefficients and parameter numbers
};

// Operators of a phase: the signed rotation-table code and the translation (48 per phase).
inline constexpr int Max_Phase_Ops = 48;

// ---- Restraints of a phase (at most 500 of each kind) ----
inline constexpr int NCONST = 500;
struct Distance_Restraint {
  std::string Label1, Label2;  // 4 characters
  int Rot = 0;
  std::array<double, 3> Trans{};
  double Dist = 0.0, Sigma = 0.0;
  int Atom1 = 0, Atom2 = 0;
  double Calc = 0.0;  // distance computed in the last cycle (restraint routine)
};
struct Angle_Restraint {
  std::string Label1, Label2, Label3;
  int Rot2 = 0, Rot3 = 0;
  std::array<double, 3> Trans2{}, Trans3{};
  double Angle = 0.0, Sigma = 0.0;
  int Atom1 = 0, Atom2 = 0, Atom3 = 0;
  double Calc = 0.0;  // angle computed in the last cycle (restraint routine)
};
struct Moment_Restraint {
  std::string Species;  // 2 characters
  double Moment = 0.0, Sigma = 0.0;
};

// Cell content of the run (CONTENT): symbol (2 characters), count and element number.
inline constexpr int Max_Content_Species = 16;
struct Content_Entry {
  std::string Symbol;
  int Count = 0, Z = 0;
};
// Points of a profile-points file (.spr).
struct Spr_Point {
  double Yobs = 0.0, Ycal = 0.0, Backg = 0.0, Var = 0.0, X = 0.0;
  int N_Contrib = 0, Last_From_End = 0, First_From_End = 0;
  std::vector<double> Contrib;
};
// Basis functions of a magnetic phase in basis mode (Isy = -2): per stored operator, per
// representation 1..|Ireps|, the N_Bas real (BASR) and imaginary (BASI) 3-vectors.
struct Operator_Basis {
  std::vector<std::vector<std::array<double, 3>>> Real, Imag;
};

}  // namespace tavrel
