// The data the run set-up derives from the control data. A block of the refinement job.
#pragma once

#include "tavrel/model/setup_data_types.h"

namespace tavrel::job {

struct Setup_Data {
  // ---- tavrel/setup/setup_data.h ----
  // ---- Per pattern ----
  ksx::Array<int, 1> Xray_Flag = ksx::Array<int, 1>(NPATT);      // 1 for X-ray data (Job 0)
  ksx::Array<int, 1> Bgr_File_Flag = ksx::Array<int, 1>(NPATT);  // 1: the starting background comes from a file
  ksx::Array<int, 1> Anom_Index = ksx::Array<int, 1>(NPATT);     // column 1..5 of the anomalous table; 0 none
  ksx::Array<int, 1> Cor_Count = ksx::Array<int, 1>(NPATT), Cor_Kind = ksx::Array<int, 1>(NPATT), Cor_Mode = ksx::Array<int, 1>(NPATT);
  ksx::Array<double, 2> Cor_Position = ksx::Array<double, 2>(Max_Cor_Entries, NPATT);
  ksx::Array<double, 2> Cor_Value = ksx::Array<double, 2>(Max_Cor_Entries, NPATT);
  std::string Job_Text;  // 132 characters: the kind of data of the current pattern
  // Widths handed from the phases to the pattern: Pattern_UVW(1..3, wavelength 1..2, pattern),
  // Pattern_XY(1..2, pattern); the reciprocal-metric work matrix of each pattern.
  ksx::Array<double, 3> Pattern_UVW = ksx::Array<double, 3>(3, 2, NPATT);
  ksx::Array<double, 2> Pattern_XY = ksx::Array<double, 2>(2, NPATT);
  ksx::Array<std::array<std::array<double, 3>, 3>, 1> Pattern_Metric = ksx::Array<std::array<std::array<double, 3>, 3>, 1>(NPATT);
  // ---- Per phase ----
  ksx::Array<double, 1> Occ_Scale = ksx::Array<double, 1>(NPHT);  // occupation ratio taken as full occupation
  ksx::Array<double, 2> Phase_Cell_Volume = ksx::Array<double, 2>(NPHT, NPATT);
  ksx::Array<int, 1> Zero_Multiplier_Shifts = ksx::Array<int, 1>(NPHT);  // shift conditions with n1=n2=n3=0
  ksx::Array<int, 1> Refined_Atom_Params = ksx::Array<int, 1>(NPHT);     // refined parameters of its atoms
  ksx::Array<int, 1> Phase_Calc_Mode = ksx::Array<int, 1>(NPHT);         // mode proposed by each phase
  // Cartesian matrices of each phase's cell kept for the refinement.
  ksx::Array<std::array<std::array<double, 3>, 3>, 1> Phase_Cr_Orth = ksx::Array<std::array<std::array<double, 3>, 3>, 1>(NPHT), Phase_Orth_Cr = ksx::Array<std::array<std::array<double, 3>, 3>, 1>(NPHT),
      Phase_Orth_Cr_T = ksx::Array<std::array<std::array<double, 3>, 3>, 1>(NPHT);
  // Propagation vectors: used (not a redundant -k) and equivalent to -k (0/1), (vector, phase).
  ksx::Array<int, 2> Vector_Used = ksx::Array<int, 2>(48, NPHT), KmK_Flag = ksx::Array<int, 2>(48, NPHT);
  // ---- Per atom (numbered through all phases) ----
  ksx::Array<double, 1> Occ_Ratio = ksx::Array<double, 1>(NATS);      // occupancy / (Mult / M), then / Occ_Scale
  ksx::Array<double, 1> Bonding_Radius = ksx::Array<double, 1>(NATS);
  bool Num_Prof_Read = false;
  int Num_Prof_Points = 0, Num_Prof_Columns = 0;
  ksx::Array<double, 1> Num_Prof_Column_Par = ksx::Array<double, 1>(Max_Num_Prof_Columns);
  ksx::Array<double, 1> Num_Prof_X = ksx::Array<double, 1>(Max_Num_Prof_Points);
  ksx::Array<double, 2> Num_Prof_Value = ksx::Array<double, 2>(Max_Num_Prof_Points, Max_Num_Prof_Columns);
  ksx::Array<double, 2> Num_Prof_Second = ksx::Array<double, 2>(Max_Num_Prof_Points, Max_Num_Prof_Columns);
  // Additional background profiles Bgr_Profiles(point, profile, pattern), sized once per run by the
  // largest point count and profile count of the pattern slots (empty until then).
  ksx::Array<double, 3> Bgr_Profiles;
  bool Bgr_Profiles_Allocated = false;
  // Histogram of a Laue incident spectrum read from a file: wavelengths Hist_Lambda(k, pattern)
  // (the fluxes go to BK), sized by the first file read; Hist_Count points per pattern.
  ksx::Array<double, 2> Hist_Lambda;
  ksx::Array<int, 1> Hist_Count = ksx::Array<int, 1>(NPATT);
};

}  // namespace tavrel::job
