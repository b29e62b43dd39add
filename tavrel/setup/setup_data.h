// Values that the run-conditions set-up derives from the control data and that the cycle, the
// listings and the final output read afterwards. Init_Setup_Data clears them at the start of
// every set-up, so nothing of an earlier job survives.
#pragma once

#include <array>
#include <string>

#include "math/ksx_array.h"
#include "tavrel/control_data/control_limits.h"

namespace tavrel {

// ---- Per pattern ----
inline ksx::Array<int, 1> Xray_Flag(NPATT);      // 1 for X-ray data (Job 0)
inline ksx::Array<int, 1> Bgr_File_Flag(NPATT);  // 1: the starting background comes from a file
inline ksx::Array<int, 1> Anom_Index(NPATT);     // column 1..5 of the anomalous table; 0 none
// Intensity-correction table of the .cor file (150 entries a pattern). For Cor = 2 and kind 2,
// Cor_Position holds the uncertainty of each coefficient.
inline constexpr int Max_Cor_Entries = 150;
inline ksx::Array<int, 1> Cor_Count(NPATT), Cor_Kind(NPATT), Cor_Mode(NPATT);
inline ksx::Array<double, 2> Cor_Position(Max_Cor_Entries, NPATT);
inline ksx::Array<double, 2> Cor_Value(Max_Cor_Entries, NPATT);
inline std::string Job_Text;  // 132 characters: the kind of data of the current pattern
// Widths handed from the phases to the pattern: Pattern_UVW(1..3, wavelength 1..2, pattern),
// Pattern_XY(1..2, pattern); the reciprocal-metric work matrix of each pattern.
inline ksx::Array<double, 3> Pattern_UVW(3, 2, NPATT);
inline ksx::Array<double, 2> Pattern_XY(2, NPATT);
inline ksx::Array<std::array<std::array<double, 3>, 3>, 1> Pattern_Metric(NPATT);

// ---- Per phase ----
inline ksx::Array<double, 1> Occ_Scale(NPHT);  // occupation ratio taken as full occupation
inline ksx::Array<double, 2> Phase_Cell_Volume(NPHT, NPATT);
inline ksx::Array<int, 1> Zero_Multiplier_Shifts(NPHT);  // shift conditions with n1=n2=n3=0
inline ksx::Array<int, 1> Refined_Atom_Params(NPHT);     // refined parameters of its atoms
inline ksx::Array<int, 1> Phase_Calc_Mode(NPHT);         // mode proposed by each phase
// Cartesian matrices of each phase's cell kept for the refinement.
inline ksx::Array<std::array<std::array<double, 3>, 3>, 1> Phase_Cr_Orth(NPHT), Phase_Orth_Cr(NPHT),
    Phase_Orth_Cr_T(NPHT);
// Propagation vectors: used (not a redundant -k) and equivalent to -k (0/1), (vector, phase).
inline ksx::Array<int, 2> Vector_Used(48, NPHT), Vector_Minus_K(48, NPHT);

// ---- Per atom (numbered through all phases) ----
inline ksx::Array<double, 1> Occ_Ratio(NATS);      // occupancy / (Mult / M), then / Occ_Scale
inline ksx::Array<double, 1> Bonding_Radius(NATS);

// Names of the calculation modes 0..18 (15 characters).
inline const std::array<std::string, 19> Calc_Mode_Names = {
    "CM_GENERAL",      "CM_NEUTRONS_N",   "CM_NEUTRONS_NM",  "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",        "CM_XRAYS_MIC",    "CM_XRAYS_RB",     "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N",   "PV_NEUTRONS_NM",  "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",        "PV_XRAYS_MIC",    "PV_XRAYS_RB",     "PV_PROFILEMATCH"};

// Numerical peak profile of Npr = 8 (<code>.shp), read once per run: Num_Prof_Points points
// (1..150) of Num_Prof_Columns columns (1..25), each column with its parameter.
inline constexpr int Max_Num_Prof_Points = 150, Max_Num_Prof_Columns = 25;
inline bool Num_Prof_Read = false;
inline int Num_Prof_Points = 0, Num_Prof_Columns = 0;
inline ksx::Array<double, 1> Num_Prof_Column_Par(Max_Num_Prof_Columns);
inline ksx::Array<double, 1> Num_Prof_X(Max_Num_Prof_Points);
inline ksx::Array<double, 2> Num_Prof_Value(Max_Num_Prof_Points, Max_Num_Prof_Columns);
inline ksx::Array<double, 2> Num_Prof_Second(Max_Num_Prof_Points, Max_Num_Prof_Columns);

// Additional background profiles Bgr_Profiles(point, profile, pattern), sized once per run by the
// largest point count and profile count of the pattern slots (empty until then).
inline ksx::Array<double, 3> Bgr_Profiles;
inline bool Bgr_Profiles_Allocated = false;
// Histogram of a Laue incident spectrum read from a file: wavelengths Hist_Lambda(k, pattern)
// (the fluxes go to BK), sized by the first file read; Hist_Count points per pattern.
inline ksx::Array<double, 2> Hist_Lambda;
inline ksx::Array<int, 1> Hist_Count(NPATT);

// Unit of the magnetic-domain file <code>_mdom.hkl, left open for the intensity calculation.
inline constexpr int Mdom_Unit = 30;

void Init_Setup_Data();

}  // namespace tavrel
