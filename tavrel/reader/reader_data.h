// The program-wide names of the fields declared with reader_data_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reader/reader_data_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Single_Layout = ::tavrel::job::Default_Job.Reader.Single_Layout;
inline auto& Debug_Pcr = ::tavrel::job::Default_Job.Reader.Debug_Pcr;
inline auto& Plot_Range = ::tavrel::job::Default_Job.Reader.Plot_Range;
inline auto& Plot_Pattern = ::tavrel::job::Default_Job.Reader.Plot_Pattern;
inline auto& Int_Data = ::tavrel::job::Default_Job.Reader.Int_Data;
inline auto& Pattern_More = ::tavrel::job::Default_Job.Reader.Pattern_More;
inline auto& Bank_Angle = ::tavrel::job::Default_Job.Reader.Bank_Angle;
inline auto& Dtt1_Total = ::tavrel::job::Default_Job.Reader.Dtt1_Total;
inline auto& Dtt2_Total = ::tavrel::job::Default_Job.Reader.Dtt2_Total;
inline auto& Dtt1t_Total = ::tavrel::job::Default_Job.Reader.Dtt1t_Total;
inline auto& Dtt2t_Total = ::tavrel::job::Default_Job.Reader.Dtt2t_Total;
inline auto& Fourier_Window = ::tavrel::job::Default_Job.Reader.Fourier_Window;
inline auto& Num_Bkg_Profiles = ::tavrel::job::Default_Job.Reader.Num_Bkg_Profiles;
inline auto& Bkg_Profile_Codes = ::tavrel::job::Default_Job.Reader.Bkg_Profile_Codes;
inline auto& Dum_Factor = ::tavrel::job::Default_Job.Reader.Dum_Factor;
inline auto& Xray_Pattern = ::tavrel::job::Default_Job.Reader.Xray_Pattern;
inline auto& Spr_File_Names = ::tavrel::job::Default_Job.Reader.Spr_File_Names;
inline auto& Vary_Line = ::tavrel::job::Default_Job.Reader.Vary_Line;
inline auto& Fix_Line = ::tavrel::job::Default_Job.Reader.Fix_Line;
inline auto& Has_Vary = ::tavrel::job::Default_Job.Reader.Has_Vary;
inline auto& Has_Fix = ::tavrel::job::Default_Job.Reader.Has_Fix;
inline auto& Scatt_Entries = ::tavrel::job::Default_Job.Reader.Scatt_Entries;
inline auto& Scatt_Extra_Pairs = ::tavrel::job::Default_Job.Reader.Scatt_Extra_Pairs;
inline auto& Scatt_Extra_Count = ::tavrel::job::Default_Job.Reader.Scatt_Extra_Count;
inline auto& Seed_Random = ::tavrel::job::Default_Job.Reader.Seed_Random;
inline auto& Seeds = ::tavrel::job::Default_Job.Reader.Seeds;
inline auto& Accept_Negative = ::tavrel::job::Default_Job.Reader.Accept_Negative;
inline auto& Real_Imag_Switch = ::tavrel::job::Default_Job.Reader.Real_Imag_Switch;
inline auto& SX_Lambda = ::tavrel::job::Default_Job.Reader.SX_Lambda;
inline auto& Polarp = ::tavrel::job::Default_Job.Reader.Polarp;
inline auto& Polarm = ::tavrel::job::Default_Job.Reader.Polarm;
inline auto& Itypd = ::tavrel::job::Default_Job.Reader.Itypd;
inline auto& Ipow = ::tavrel::job::Default_Job.Reader.Ipow;
inline auto& UB_Mat = ::tavrel::job::Default_Job.Reader.UB_Mat;
inline auto& UB_Given = ::tavrel::job::Default_Job.Reader.UB_Given;
inline auto& UB_Matrix = ::tavrel::job::Default_Job.Reader.UB_Matrix;
inline auto& Linear_Constraints = ::tavrel::job::Default_Job.Reader.Linear_Constraints;
inline auto& Restraints_Present = ::tavrel::job::Default_Job.Reader.Restraints_Present;
inline auto& Domain_Fractions_Present = ::tavrel::job::Default_Job.Reader.Domain_Fractions_Present;
inline auto& Any_Integrated_Phase = ::tavrel::job::Default_Job.Reader.Any_Integrated_Phase;
inline auto& More_Mom = ::tavrel::job::Default_Job.Reader.More_Mom;
inline auto& Symmetry_Source = ::tavrel::job::Default_Job.Reader.Symmetry_Source;
inline auto& Mag_Symmetry_Below = ::tavrel::job::Default_Job.Reader.Mag_Symmetry_Below;
inline auto& Bvs_Flag = ::tavrel::job::Default_Job.Reader.Bvs_Flag;
inline auto& N_Cations = ::tavrel::job::Default_Job.Reader.N_Cations;
inline auto& N_Anions = ::tavrel::job::Default_Job.Reader.N_Anions;
inline auto& Bvs_Tolerance = ::tavrel::job::Default_Job.Reader.Bvs_Tolerance;
inline auto& Cations = ::tavrel::job::Default_Job.Reader.Cations;
inline auto& Anions = ::tavrel::job::Default_Job.Reader.Anions;
inline auto& Cen_Lat_Factor = ::tavrel::job::Default_Job.Reader.Cen_Lat_Factor;
inline auto& Cen_Lat_Factor_Sq = ::tavrel::job::Default_Job.Reader.Cen_Lat_Factor_Sq;
inline auto& Scatt_Counter = ::tavrel::job::Default_Job.Reader.Scatt_Counter;
inline auto& Sym_Op_Code = ::tavrel::job::Default_Job.Reader.Sym_Op_Code;
inline auto& Sym_Op_Trans = ::tavrel::job::Default_Job.Reader.Sym_Op_Trans;
inline auto& Sym_Lines = ::tavrel::job::Default_Job.Reader.Sym_Lines;
inline auto& Brind = ::tavrel::job::Default_Job.Reader.Brind;
inline auto& RMua = ::tavrel::job::Default_Job.Reader.RMua;
inline auto& RMub = ::tavrel::job::Default_Job.Reader.RMub;
inline auto& RMuc = ::tavrel::job::Default_Job.Reader.RMuc;
inline auto& Pref_Axis = ::tavrel::job::Default_Job.Reader.Pref_Axis;
inline auto& Naxes = ::tavrel::job::Default_Job.Reader.Naxes;
inline auto& N_Int_Steps = ::tavrel::job::Default_Job.Reader.N_Int_Steps;
inline auto& Direct_Cell = ::tavrel::job::Default_Job.Reader.Direct_Cell;
inline auto& IstrainModel = ::tavrel::job::Default_Job.Reader.IstrainModel;
inline auto& Cell_Info = ::tavrel::job::Default_Job.Reader.Cell_Info;
inline auto& Size_Axis = ::tavrel::job::Default_Job.Reader.Size_Axis;
inline auto& Strain_Axis = ::tavrel::job::Default_Job.Reader.Strain_Axis;
inline auto& Shift_Axis = ::tavrel::job::Default_Job.Reader.Shift_Axis;
inline auto& Size_Conditions = ::tavrel::job::Default_Job.Reader.Size_Conditions;
inline auto& N_Plain_Size_Cond = ::tavrel::job::Default_Job.Reader.N_Plain_Size_Cond;
inline auto& Shift_Conditions = ::tavrel::job::Default_Job.Reader.Shift_Conditions;
inline auto& Chiral_Flag = ::tavrel::job::Default_Job.Reader.Chiral_Flag;
inline auto& Cell_Transform = ::tavrel::job::Default_Job.Reader.Cell_Transform;
inline auto& Cell_Origin = ::tavrel::job::Default_Job.Reader.Cell_Origin;
inline auto& Distance_Restraints = ::tavrel::job::Default_Job.Reader.Distance_Restraints;
inline auto& Angle_Restraints = ::tavrel::job::Default_Job.Reader.Angle_Restraints;
inline auto& Moment_Restraints = ::tavrel::job::Default_Job.Reader.Moment_Restraints;
inline auto& Mag_Vector_Flag = ::tavrel::job::Default_Job.Reader.Mag_Vector_Flag;
inline auto& Dep_Vector_Flag = ::tavrel::job::Default_Job.Reader.Dep_Vector_Flag;
inline auto& Modes_Present = ::tavrel::job::Default_Job.Reader.Modes_Present;
inline auto& N_vector_modes = ::tavrel::job::Default_Job.Reader.N_vector_modes;
inline auto& Amp_Count = ::tavrel::job::Default_Job.Reader.Amp_Count;
inline auto& Mag_Merge = ::tavrel::job::Default_Job.Reader.Mag_Merge;
inline auto& Save_Mag_Strf = ::tavrel::job::Default_Job.Reader.Save_Mag_Strf;
inline auto& Content_Given = ::tavrel::job::Default_Job.Reader.Content_Given;
inline auto& N_species = ::tavrel::job::Default_Job.Reader.N_species;
inline auto& Cell_Content = ::tavrel::job::Default_Job.Reader.Cell_Content;
inline auto& Laue_Multiphase = ::tavrel::job::Default_Job.Reader.Laue_Multiphase;
inline auto& N_Spr_Points = ::tavrel::job::Default_Job.Reader.N_Spr_Points;
inline auto& Spr_Neff = ::tavrel::job::Default_Job.Reader.Spr_Neff;
inline auto& Spr_Sum_Yobs = ::tavrel::job::Default_Job.Reader.Spr_Sum_Yobs;
inline auto& Spr_Mean_Var = ::tavrel::job::Default_Job.Reader.Spr_Mean_Var;
inline auto& Spr_Points = ::tavrel::job::Default_Job.Reader.Spr_Points;
inline auto& Basis_Functions = ::tavrel::job::Default_Job.Reader.Basis_Functions;

inline ksx::Array<int, 1>& Ratio_Sign = Lambda2_UVW;  // Ratio written negative
inline ksx::Array<int, 1>& Refine_Background = Interp_Heights_Refined;  // some background-point code is free
}  // namespace tavrel
