// The control-file reader's own data. A block of the refinement job.
#pragma once

#include "tavrel/model/control_file_reader_types.h"
#include "tavrel/model/parameter_names_types.h"
#include "tavrel/model/pcr_input_types.h"
#include "tavrel/model/reader_data_types.h"

namespace tavrel::job {

struct Reader_Data {
  // ---- tavrel/reader/control_file_reader.h ----
  // 0 success; -2 first line unreadable; 100 a content error; -1 end of file; -100 - status an
  // unreadable line; small positive codes a line that does not fit its template.
  int Pcr_Error = 0;
  std::vector<std::string> Pcr_Messages;
  // Set by the control-file editor while it reads: a file without an NPATT line never leads to a
  // question for the data file, a pattern holds at most Editor_Max_Background points, and the
  // "print_pcr" listing is closed after a failed read as well.
  bool Editor_Reading = false;

  // ---- tavrel/reader/parameter_names.h ----
  // Names of every refinable place of the control data in 30-character fields, refined or not;
  // count receives their number.
  std::vector<std::string> Name_List;

  // ---- tavrel/reader/pcr_input.h ----
  pcr::Source Input;

  // ---- tavrel/reader/reader_data.h ----
  // ---- Reader state ----
  bool Single_Layout = true;  // no NPATT line
  bool Debug_Pcr = false;     // "print_pcr" in the title: debug_PCR.lst is written
  ksx::Array<double, 2> Plot_Range = ksx::Array<double, 2>(2, NPATT);  // range lines at the end of the file
  int Plot_Pattern = 0;
  // ---- Per pattern ----
  ksx::Array<int, 1> Int_Data = ksx::Array<int, 1>(NPATT);            // integrated intensities
  ksx::Array<int, 1> Pattern_More = ksx::Array<int, 1>(NPATT);  // MORE of the zero-point line
  ksx::Array<double, 1> Bank_Angle = ksx::Array<double, 1>(NPATT);       // 2theta of a TOF/energy bank, degrees
  ksx::Array<double, 1> Dtt1_Total = ksx::Array<double, 1>(NPATT), Dtt2_Total = ksx::Array<double, 1>(NPATT), Dtt1t_Total = ksx::Array<double, 1>(NPATT),
      Dtt2t_Total = ksx::Array<double, 1>(NPATT);
  ksx::Array<double, 1> Fourier_Window = ksx::Array<double, 1>(NPATT);   // Nba = -2
  ksx::Array<int, 1> Num_Bkg_Profiles = ksx::Array<int, 1>(NPATT);    // additional background profiles
  ksx::Array<std::string, 2> Bkg_Profile_Codes = ksx::Array<std::string, 2>(10, NPATT);  // 9 characters each
  ksx::Array<double, 1> Dum_Factor = ksx::Array<double, 1>(NPATT);       // the factors Dum = 3 sets to 1
  ksx::Array<int, 1> Xray_Pattern = ksx::Array<int, 1>(NPATT);        // set later by the run conditions
  ksx::Array<std::string, 1> Spr_File_Names = ksx::Array<std::string, 1>(NPATT);
  ksx::Array<std::string, 1> Vary_Line = ksx::Array<std::string, 1>(NPATT), Fix_Line = ksx::Array<std::string, 1>(NPATT);
  ksx::Array<int, 1> Has_Vary = ksx::Array<int, 1>(NPATT), Has_Fix = ksx::Array<int, 1>(NPATT);
  ksx::On_Demand_Array<Scatt_Factor_Entry, 2> Scatt_Entries = ksx::On_Demand_Array<Scatt_Factor_Entry, 2>(Max_Scatt_Entries, NPATT);
  ksx::Array<double, 3> Scatt_Extra_Pairs = ksx::Array<double, 3>(2, Max_Scatt_Pairs, NPATT);
  ksx::Array<int, 1> Scatt_Extra_Count = ksx::Array<int, 1>(NPATT);
  // ---- Parameter limits, search parameters, linear constraints ----
  int Seed_Random = 0;
  std::array<int, 8> Seeds{};
  bool Accept_Negative = false;
  std::array<int, 12> Real_Imag_Switch{};
  double SX_Lambda = 0.0, Polarp = 0.0, Polarm = 0.0;
  int Itypd = 0, Ipow = 0, UB_Mat = 0;
  bool UB_Given = false;
  std::array<std::array<double, 3>, 3> UB_Matrix{};
  std::vector<Linear_Constraint> Linear_Constraints;
  // ---- Per phase ----
  bool Restraints_Present = false, Domain_Fractions_Present = false,
              Any_Integrated_Phase = false;
  ksx::Array<int, 1> More_Mom = ksx::Array<int, 1>(NPHT);            // Mom column of the second phase line
  ksx::Array<int, 1> Symmetry_Source = ksx::Array<int, 1>(NPHT);     // 0 HM, 1 Hall, 2 explicit operators
  ksx::Array<int, 1> Mag_Symmetry_Below = ksx::Array<int, 1>(NPHT);
  ksx::Array<std::string, 1> Bvs_Flag = ksx::Array<std::string, 1>(NPHT);    // 3 characters
  ksx::Array<int, 1> N_Cations = ksx::Array<int, 1>(NPHT), N_Anions = ksx::Array<int, 1>(NPHT);
  ksx::Array<double, 1> Bvs_Tolerance = ksx::Array<double, 1>(NPHT);
  ksx::Array<std::string, 2> Cations = ksx::Array<std::string, 2>(16, NPHT), Anions = ksx::Array<std::string, 2>(16, NPHT);
  ksx::Array<double, 1> Cen_Lat_Factor = ksx::Array<double, 1>(NPHT);
  ksx::Array<int, 1> Cen_Lat_Factor_Sq = ksx::Array<int, 1>(NPHT);
  ksx::Array<int, 1> Scatt_Counter = ksx::Array<int, 1>(NPHT);       // raised by the scattering-table set-up
  ksx::Array<int, 2> Sym_Op_Code = ksx::Array<int, 2>(Max_Phase_Ops, NPHT);
  ksx::Array<double, 3> Sym_Op_Trans = ksx::Array<double, 3>(3, Max_Phase_Ops, NPHT);
  ksx::Array<std::vector<std::string>, 1> Sym_Lines = ksx::Array<std::vector<std::string>, 1>(NPHT);  // verbatim lines (Isy < 0)
  // Per phase and pattern.
  ksx::Array<double, 2> Brind = ksx::Array<double, 2>(NPHT, NPATT);  // Brindley coefficient
  ksx::Array<double, 2> RMua = ksx::Array<double, 2>(NPHT, NPATT), RMub = ksx::Array<double, 2>(NPHT, NPATT), RMuc = ksx::Array<double, 2>(NPHT, NPATT);
  // Preferred-orientation axes: Pref_Axis(phase, pattern, axis 1..5, 1..4): h k l and Q.
  ksx::Array<double, 4> Pref_Axis = ksx::Array<double, 4>(NPHT, NPATT, 5, 4);
  ksx::Array<int, 2> Naxes = ksx::Array<int, 2>(NPHT, NPATT), N_Int_steps = ksx::Array<int, 2>(NPHT, NPATT);
  ksx::Array<double, 3> Direct_Cell = ksx::Array<double, 3>(NPHT, 6, NPATT);
  // Per phase, written by every contributing profile block.
  ksx::Array<int, 1> IstrainModel = ksx::Array<int, 1>(NPHT);  // ModS is in the control data
  ksx::Array<std::string, 1> Cell_Info = ksx::Array<std::string, 1>(NPHT);   // 80 characters
  ksx::Array<double, 2> Size_Axis = ksx::Array<double, 2>(4, NPHT), Strain_Axis = ksx::Array<double, 2>(4, NPHT), Shift_Axis = ksx::Array<double, 2>(4, NPHT);
  ksx::Array<int, 3> Size_Conditions = ksx::Array<int, 3>(8, 9, NPHT);   // h k l n1..n5 of condition i
  ksx::Array<int, 1> N_Plain_Size_Cond = ksx::Array<int, 1>(NPHT);
  ksx::Array<int, 3> Shift_Conditions = ksx::Array<int, 3>(5, 10, NPHT);  // n1..n5 of condition i
  ksx::Array<int, 1> Chiral_Flag = ksx::Array<int, 1>(NPHT);
  ksx::Array<double, 3> Cell_Transform = ksx::Array<double, 3>(NPHT, 3, 3);
  ksx::Array<double, 2> Cell_Origin = ksx::Array<double, 2>(NPHT, 3);
  ksx::Array<std::vector<Distance_Restraint>, 1> Distance_Restraints = ksx::Array<std::vector<Distance_Restraint>, 1>(NPHT);
  ksx::Array<std::vector<Angle_Restraint>, 1> Angle_Restraints = ksx::Array<std::vector<Angle_Restraint>, 1>(NPHT);
  ksx::Array<std::vector<Moment_Restraint>, 1> Moment_Restraints = ksx::Array<std::vector<Moment_Restraint>, 1>(NPHT);
  // ---- Magnetic atoms, symmetry modes, phase commands, integrated patterns, .spr points ----
  // Propagation vectors (0..48) of a phase that carry magnetic atoms (Mag) or displacement
  // components (Dep), Mag_Vector_Flag(phase, k).
  ksx::Array<int, 2> Mag_Vector_Flag = ksx::Array<int, 2>(ksx::Bounds{1, NPHT}, ksx::Bounds{0, Max_Prop_Vectors});
  ksx::Array<int, 2> Dep_Vector_Flag = ksx::Array<int, 2>(ksx::Bounds{1, NPHT}, ksx::Bounds{0, Max_Prop_Vectors});
  bool Modes_Present = false;
  ksx::Array<int, 1> N_vector_modes = ksx::Array<int, 1>(NPHT), Amp_Count = ksx::Array<int, 1>(NPHT);
  // Phase-command switches (Layer_Axis, Layer_Order and Eff_Moment are in the reflection lists).
  ksx::Array<int, 1> Mag_Merge = ksx::Array<int, 1>(NPHT), Save_Mag_Strf = ksx::Array<int, 1>(NPHT), Content_Given = ksx::Array<int, 1>(NPHT);
  int N_species = 0;
  std::array<Content_Entry, Max_Content_Species> Cell_Content{};
  // Integrated-intensity pattern: the multiphase switch of the VARY line.
  ksx::Array<int, 1> Laue_Multiphase = ksx::Array<int, 1>(NPATT);
  int N_Spr_Points = 0, Spr_Neff = 0;
  double Spr_Sum_Yobs = 0.0, Spr_Mean_Var = 0.0;
  std::vector<Spr_Point> Spr_Points;
  ksx::Array<std::vector<Operator_Basis>, 1> Basis_Functions = ksx::Array<std::vector<Operator_Basis>, 1>(NPHT);
};

}  // namespace tavrel::job
