// The control data: everything a control file describes. A block of the refinement job.
#pragma once

#include "tavrel/model/control_data_types.h"

namespace tavrel {

// Run modes (Cry of the control file). The run driver chooses the calculation by |Cry|.
inline constexpr int Cry_Powder_Refinement = 0;        // least squares on powder patterns
inline constexpr int Cry_Integrated_Intensities = 1;   // set by the reader for integrated data
inline constexpr int Cry_Global_Search = 2;            // grid or Monte-Carlo search
inline constexpr int Cry_Simulated_Annealing = 3;      // simulated annealing
inline constexpr int Cry_Single_Crystal = 4;           // single-crystal calculations

// Output of the correlation matrix (Mat): with Mat /= 0 the correlations are listed.
inline constexpr int Mat_No_Output = 0;                // no matrix output
inline constexpr int Mat_Diagonal = 2;                 // the diagonal before inversion
inline constexpr int Mat_Full_Matrix = 3;              // the whole matrix and vector, and the inverse

// Output switch Ls2 of a pattern (the least-squares cycle reads only the first pattern's).
inline constexpr int Ls2_Print_Corrected_Data = 1;     // list the corrected data points
inline constexpr int Ls2_Plot_Each_Cycle = 4;          // range line in the file; progress hook each cycle
inline constexpr int Ls2_Plot_And_Stop_Request = -4;   // the same, and the stop-request poll
inline constexpr int Ls2_Structure_Files = 5;          // structure files of every phase each cycle
inline constexpr int Ls2_Annealing_Movie = 6;          // movie file of a simulated annealing

// The final flag of the agreement factors and of the cycle listing: 0 during the cycles,
// Final_Pass for the final pass after convergence.
inline constexpr int Final_Pass = 123;

}  // namespace tavrel

namespace tavrel::job {

struct Control_Data_Arrays {
  // ---- tavrel/control_data/control_data.h ----
  Param_Block_2 Atom_Params = make_param_block(NATS, NAT_P);
  Param_Block_3 Phase_Pattern_Params = make_param_block(NPHT, MPAR, NPATT);
  Param_Block_2 Pattern_Params = make_param_block(NGL, NPATT);
  // ---- Run-level fields ----
  int Nph = 1;                      // number of phases
  int Dum = 0, Ias = 0, Nre = 0;    // switches of the first control line
  int Cry = 0;                      // run mode
  bool Opt = false, Aut = false;    // not reset (read from every control file)
  int Mat = 0;                      // output of the correlation matrix
  int NLI = 0;                      // number of linear restraints
  int Rpa = 0, Sym = 0, Sho = 0;    // output switches
  int Pcr = 1;                      // write the updated control file
  int NCY = 1;                      // number of cycles
  double Eps = 0.1;                 // convergence value
  double R_at = 1.0, R_an = 1.0, R_pr = 1.0, R_gl = 1.0;  // relaxation factors
  int Pattern_Number = 1;           // "Pattern #" of the 2Th1/TOF1 line (0 read as 1)
  int Refined_Count = 0;            // "!Number of refined parameters"; 0 after reset
  int Nref_Par = 0;                 // parameters numbered by the code decoder; 0 after reset
  // Global-search counts (0 after reset) and settings (not reset).
  int NCyclM = 0;                   // also Nconfg
  int Nsolu = 0, Num_Ref = 0, Nscalef = 0;
  int ISwap = 0, Var_Real_Imag = 0;  // "! ISwap     Var-Real/Imag"
  double T_ini = 0.0, Anneal = 0.0, Accept = 0.0;    // not reset
  int NumTemps = 0, NumThCyc = 0, InitConf = 0, NAlgor = 0;  // not reset
  // ---- Read before the reset, not reset ----
  // The title line, the number of patterns of the NPATT line (the limit NPATT is the constant of
  // control_limits.h; this is the count of the job), the pattern flags of that line and the
  // pattern weights of the W_PAT line.
  std::string Title;  // the title line
  int Pattern_Count = 1;
  ksx::Array<int, 1> Pattern_Flag = [] {  // 1 = pattern refined (initially 1)
    ksx::Array<int, 1> a(NPATT);
    a.fill(1);
    return a;
  }();
  ksx::Array<double, 1> W_PAT = [] {  // weight in the global chi2 (initially 1.0)
    ksx::Array<double, 1> a(NPATT);
    a.fill(1.0);
    return a;
  }();
  // Global chi2 of the run: 1.0e8 until the control file's "Current global Chi2" comment or the
  // refinement gives one (read by the sequential mode after each job).
  double Global_Chi2 = 1.0e8;
  // ---- Per-pattern fields (index 1..NPATT) ----
  // Integers of the pattern lines; reset values in brackets.
  ksx::Array<int, 1> Job = ksx::Array<int, 1>(NPATT);       // [2] kind of job (radiation and data type)
  ksx::Array<int, 1> Npr = ksx::Array<int, 1>(NPATT);       // [7] default profile function
  ksx::Array<int, 1> Nba = ksx::Array<int, 1>(NPATT);       // [0] background; stored as |Nba|
  ksx::Array<int, 1> Nba_Sign = ksx::Array<int, 1>(NPATT);  // [1] sign of Nba in the control file (+1 or -1)
  ksx::Array<int, 1> Nex = ksx::Array<int, 1>(NPATT);       // [0] number of excluded regions
  ksx::Array<int, 1> Nsc = ksx::Array<int, 1>(NPATT);       // [0] number of scattering factors supplied
  ksx::Array<int, 1> Nor = ksx::Array<int, 1>(NPATT);       // [0] preferred-orientation model
  ksx::Array<int, 1> Iwg = ksx::Array<int, 1>(NPATT);       // [0] weighting scheme
  ksx::Array<int, 1> Ilo = ksx::Array<int, 1>(NPATT);       // [0]
  ksx::Array<int, 1> Res = ksx::Array<int, 1>(NPATT);       // [0] a resolution file is read when not 0
  ksx::Array<int, 1> Ste = ksx::Array<int, 1>(NPATT);       // [0] reduction factor of the number of points
  ksx::Array<int, 1> Uni = ksx::Array<int, 1>(NPATT);       // [0] 0 2theta, 1 TOF, 2 energy, 10 integrated
  ksx::Array<int, 1> Cor = ksx::Array<int, 1>(NPATT);       // [0] intensity corrections from a .cor file
  ksx::Array<int, 1> Anm = ksx::Array<int, 1>(NPATT);       // [0]
  ksx::Array<int, 1> Int = ksx::Array<int, 1>(NPATT);       // [0] integrated-data flag
  ksx::Array<int, 1> Ipr = ksx::Array<int, 1>(NPATT), Ppl = ksx::Array<int, 1>(NPATT), Ls1 = ksx::Array<int, 1>(NPATT), Ls2 = ksx::Array<int, 1>(NPATT), Ls3 = ksx::Array<int, 1>(NPATT),
      Hkl = ksx::Array<int, 1>(NPATT), Fou = ksx::Array<int, 1>(NPATT), Ana = ksx::Array<int, 1>(NPATT);      // [0] output switches
  ksx::Array<int, 1> Ioc = ksx::Array<int, 1>(NPATT);       // [1] output switch
  ksx::Array<int, 1> Prf = ksx::Array<int, 1>(NPATT);       // [1] output switch
  ksx::Array<int, 1> Ins = ksx::Array<int, 1>(NPATT);       // [0] data-file format code
  ksx::Array<int, 1> Iabscor = ksx::Array<int, 1>(NPATT);   // [2] absorption-correction type
  ksx::Array<int, 1> Constant_Step = ksx::Array<int, 1>(NPATT);  // [0] 1 when the points are equally spaced
  ksx::Array<int, 1> Shape_Switch = ksx::Array<int, 1>(NPATT);   // [0] switch of the additional shape params
  ksx::Array<int, 1> NPTS = ksx::Array<int, 1>(NPATT);           // [0] number of points read for the pattern
  ksx::Array<int, 1> Calc_Mode = ksx::Array<int, 1>(NPATT);      // [0] calculation mode 0..18 (run conditions)
  ksx::Array<int, 1> Displacement_Shift = ksx::Array<int, 1>(NPATT);  // [0] 1: SyCos goes with cos 2theta
  ksx::Array<int, 1> Lambda2_UVW = ksx::Array<int, 1>(NPATT);    // [0] 1: Lambda2 has its own U V W (Ratio < 0)
  ksx::Array<int, 1> Interp_Heights_Refined = ksx::Array<int, 1>(NPATT);  // [0] background heights refined
  // MORE of the zero-point line and the number of additional background profiles are
  // Pattern_More and Num_Bkg_Profiles of tavrel/reader/reader_data.h.
  // Models of the Laue line of a single-crystal pattern [0]: incident spectrum, absorption,
  // detector efficiency; and the wavelengths of the points of a histogram spectrum [0].
  ksx::Array<int, 1> Inc_Spect = ksx::Array<int, 1>(NPATT), Abs_Model = ksx::Array<int, 1>(NPATT), Det_Eff = ksx::Array<int, 1>(NPATT);
  ksx::Array<double, 2> Spectrum_Lambda = ksx::Array<double, 2>(260, NPATT);
  // Reals of the pattern lines.
  ksx::Array<double, 1> Lambda1 = ksx::Array<double, 1>(NPATT);  // [1.54056 pattern 1, 0 others]
  ksx::Array<double, 1> Lambda2 = ksx::Array<double, 1>(NPATT);  // [1.54439 pattern 1, 0 others]
  ksx::Array<double, 1> Weight1 = ksx::Array<double, 1>(NPATT);  // [1.0 pattern 1, 0 others] weight of Lambda1
  ksx::Array<double, 1> Ratio = ksx::Array<double, 1>(NPATT);    // [0.5 pattern 1, 0 others] Alpha2/Alpha1
  ksx::Array<double, 1> Bkpos = ksx::Array<double, 1>(NPATT);    // [40.0] origin of the background polynomial
  ksx::Array<double, 1> Wdt = ksx::Array<double, 1>(NPATT);      // [8.0] peak extent: 2 x half width x Wdt
  ksx::Array<double, 1> Cthm = ksx::Array<double, 1>(NPATT);     // [0.91] cosine of the monochromator angle
  ksx::Array<double, 1> muR = ksx::Array<double, 1>(NPATT);      // [0] effective absorption
  ksx::Array<double, 1> muR2 = ksx::Array<double, 1>(NPATT);     // [0] 2nd-muR
  ksx::Array<double, 1> AsyLim = ksx::Array<double, 1>(NPATT);   // [0] asymmetry applies below this angle
  ksx::Array<double, 1> Rpolarz = ksx::Array<double, 1>(NPATT);  // [0] polarisation
  ksx::Array<double, 1> Thmin = ksx::Array<double, 1>(NPATT);    // [1.0] first x
  ksx::Array<double, 1> Step = ksx::Array<double, 1>(NPATT);     // [0.02] step
  ksx::Array<double, 1> Thmax = ksx::Array<double, 1>(NPATT);    // [150.0] last x
  ksx::Array<double, 1> PSD = ksx::Array<double, 1>(NPATT);      // [0]
  ksx::Array<double, 1> Sent0 = ksx::Array<double, 1>(NPATT);    // [0] t0 of the low-angle scale correction
  ksx::Array<double, 1> X_Limit_1 = ksx::Array<double, 1>(NPATT), X_Limit_2 = ksx::Array<double, 1>(NPATT);  // [0] 2Th1/TOF1, 2Th2/TOF2
  ksx::Array<double, 1> Variance_Ratio = ksx::Array<double, 1>(NPATT);  // [1.0] mean variance / counts
  // The window of the Fourier-filtered background is Fourier_Window (tavrel/reader/reader_data.h).
  ksx::Array<double, 1> TOF_Range1 = ksx::Array<double, 1>(NPATT), TOF_Range2 = ksx::Array<double, 1>(NPATT);  // [0] TOFRG of the .irf
  // Observed-pattern values written by the pattern readers [0]: run number, sample temperature
  // and largest observed intensity (NPTS above).
  ksx::Array<int, 1> Numor = ksx::Array<int, 1>(NPATT);
  ksx::Array<double, 1> Tsample = ksx::Array<double, 1>(NPATT);
  ksx::Array<double, 1> Ymax = ksx::Array<double, 1>(NPATT);
  // Shift and zero corrections of the pattern lines (Zero_i+SHF ... wcross_i+SHF) [0].
  ksx::Array<double, 1> Zero_Shf = ksx::Array<double, 1>(NPATT), Dtt1_Shf = ksx::Array<double, 1>(NPATT), Dtt2_Shf = ksx::Array<double, 1>(NPATT),
      StE1_Shf = ksx::Array<double, 1>(NPATT), StE2_Shf = ksx::Array<double, 1>(NPATT), Zerot_Shf = ksx::Array<double, 1>(NPATT), Dtt1t_Shf = ksx::Array<double, 1>(NPATT), Dtt2t_Shf = ksx::Array<double, 1>(NPATT),
      Xcross_Shf = ksx::Array<double, 1>(NPATT), Wcross_Shf = ksx::Array<double, 1>(NPATT);
  ksx::Array<double, 1> P0 = ksx::Array<double, 1>(NPATT), Cp = ksx::Array<double, 1>(NPATT), Tau = ksx::Array<double, 1>(NPATT);  // [0] microabsorption
  ksx::Array<double, 2> LowT = ksx::Array<double, 2>(Max_Excluded, NPATT), HighT = ksx::Array<double, 2>(Max_Excluded, NPATT);
  ksx::Array<double, 2> Bkg_Pos = ksx::Array<double, 2>(Max_Background_Points, NPATT);  // 2Theta/TOF/E
  // Per-pattern file names given by the control file [blank]: the resolution file (512).
  ksx::Array<std::string, 1> Res_File_Names = ksx::Array<std::string, 1>(NPATT);
  ksx::On_Demand_Array<Resolution_Params_Type, 1> Resolution_Params = ksx::On_Demand_Array<Resolution_Params_Type, 1>(NPATT);
  // Names of the additional scattering factors, 16 of 4 characters per pattern [blank].
  ksx::Array<std::string, 2> Scatt_Factor_Names = ksx::Array<std::string, 2>(16, NPATT);
  ksx::Array<Phase_Flags_Type, 1> Phase_Flags = ksx::Array<Phase_Flags_Type, 1>(NPHT);
  ksx::Array<double, 1> ATZ = ksx::Array<double, 1>(NPHT);                 // [0]
  ksx::Array<int, 1> Fixed_Structure = ksx::Array<int, 1>(NPHT);        // [0] logical (0/1)
  ksx::Array<std::string, 1> Phase_Name = ksx::Array<std::string, 1>(NPHT);     // [blank] 164 characters
  ksx::Array<std::string, 1> Spg_Symbol = ksx::Array<std::string, 1>(NPHT);  // [blank] 20 characters
  ksx::Array<std::string, 1> Phase_Text = ksx::Array<std::string, 1>(NPHT);     // [blank] 80 characters
  ksx::Array<std::string, 1> Minus_K_Flag = ksx::Array<std::string, 1>(NPHT);   // [blank] "Y" or "N"
  ksx::Array<double, 1> Max_dst = ksx::Array<double, 1>(NPHT);             // [2.5] bond-distance limit
  ksx::Array<double, 1> Max_Angle_Dist = ksx::Array<double, 1>(NPHT);           // [0] angle limit beside it
  ksx::Array<double, 1> Max_Amplitude = ksx::Array<double, 1>(NPHT);       // [2.0] largest symmetry-mode amplitude
  ksx::Array<int, 1> Last_Further_Slot = ksx::Array<int, 1>(NPHT);      // [97] first slot of special reflections
  ksx::Array<std::string, 2> Cmd_Lines = ksx::Array<std::string, 2>(Max_Command_Lines, NPHT);  // 132 chars
  ksx::Array<int, 1> Ncmd = ksx::Array<int, 1>(NPHT);
  // FILE_HKL names per phase and pattern [blank] (512 characters).
  ksx::Array<std::string, 2> Hkl_File = ksx::Array<std::string, 2>(NPHT, NPATT);
  // Per phase and pattern: the line "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#" and the
  // contribution switch [0, except Jtyp(1, 1) = 2].
  ksx::Array<int, 2> Irf = ksx::Array<int, 2>(NPHT, NPATT);
  ksx::Array<int, 2> Phase_Npr = ksx::Array<int, 2>(NPHT, NPATT);  // Npr of that line
  ksx::Array<int, 2> Jtyp = ksx::Array<int, 2>(NPHT, NPATT);
  ksx::Array<int, 2> Nsp_Ref = ksx::Array<int, 2>(NPHT, NPATT);
  ksx::Array<int, 2> Ph_Shift = ksx::Array<int, 2>(NPHT, NPATT);
  ksx::Array<int, 2> Contrib = ksx::Array<int, 2>(NPHT, NPATT);
  // The preferred-orientation direction Pr1 Pr2 Pr3 of a phase in a pattern is axis 1 of
  // Pref_Axis (tavrel/reader/reader_data.h).
  // Number of reflections of each phase in each pattern's list [0] (reflection generation).
  ksx::Array<int, 2> Phase_Refl_Count = ksx::Array<int, 2>(NPHT, NPATT);
  ksx::Array<int, 2> Num_ScaleFact = ksx::Array<int, 2>(NPHT, NPATT);  // [0] scale factors of integrated data
  // Per phase and pattern: cell volume, its variance and the variance of the scale factor [0]
  // (cycle listing).
  ksx::Array<double, 3> Phase_Volume_Stats = ksx::Array<double, 3>(NPHT, 3, NPATT);
  // Cell constants a b c alpha beta gamma per phase and pattern [0]: Cell_Constants(ph, 1..6, pat).
  ksx::Array<double, 3> Cell_Constants = ksx::Array<double, 3>(NPHT, 6, NPATT);
  // Space group, cell and "cell set" flag of each phase (Set_Phase_Cell). Phase_Cell_Set is
  // cleared by the control-file reader at the start of each control file.
  ksx::On_Demand_Array<KSX_Crystallographic_Symmetry::SpaceGroup_Type, 1> Phase_Space_Groups =
      ksx::On_Demand_Array<KSX_Crystallographic_Symmetry::SpaceGroup_Type, 1>(NPHT);
  ksx::Array<KSX_Crystal_Metrics::Cell_Type, 1> Phase_Cells = ksx::Array<KSX_Crystal_Metrics::Cell_Type, 1>(NPHT);
  ksx::Array<int, 1> Phase_Cell_Set = ksx::Array<int, 1>(NPHT);  // logical (0/1)
  Param_Block_3 Prop_Vectors = make_param_block(3, Max_Prop_Vectors, NPHT);
  ksx::Array<Phase_Model_Data_Type, 1> Phase_Model_Data = ksx::Array<Phase_Model_Data_Type, 1>(NPHT);
  // ---- Pattern fields of the instrument lines ----
  // Set block of an integrated-intensity pattern (Uni = 10) [0, blank, empty]. The limits of
  // sin(theta)/lambda are Thmin and Thmax; the histogram wavelengths are kept in Bkg_Pos.
  ksx::Array<int, 1> Laue_Sets = ksx::Array<int, 1>(NPATT);
  ksx::Array<double, 1> Delta_SinTL = ksx::Array<double, 1>(NPATT), Lambda_min = ksx::Array<double, 1>(NPATT), Lambda_max = ksx::Array<double, 1>(NPATT),
      Lambda_norm = ksx::Array<double, 1>(NPATT);
  ksx::Array<std::vector<std::string>, 1> Intensity_File_Names = ksx::Array<std::vector<std::string>, 1>(NPATT);  // 80 characters
  ksx::Array<std::string, 1> Histogram_File_Name = ksx::Array<std::string, 1>(NPATT);                // 80 characters
  // ---- Per-atom fields beside Atom_Params (index 1..NATS) ----
  ksx::Array<std::string, 1> Atom_Label = ksx::Array<std::string, 1>(NATS);  // [blank] 6 characters
  ksx::Array<std::string, 1> Atom_Typ = ksx::Array<std::string, 1>(NATS);    // [blank] 4 characters, scattering type
  ksx::Array<std::string, 1> Atom_Text = ksx::Array<std::string, 1>(NATS);   // [blank] 80 characters after the numbers
  ksx::Array<int, 1> Atom_In = ksx::Array<int, 1>(NATS), Atom_Fin = ksx::Array<int, 1>(NATS);  // [0] In and Fin columns
  ksx::Array<int, 1> Atom_N_t = ksx::Array<int, 1>(NATS);            // [0] N_t column
  ksx::Array<int, 1> Atom_Spc = ksx::Array<int, 1>(NATS);            // [0] Spc column
  ksx::Array<int, 1> Atom_Imag = ksx::Array<int, 1>(NATS), Atom_Ikv = ksx::Array<int, 1>(NATS);  // [0]
  ksx::Array<int, 1> Atom_Mult = ksx::Array<int, 1>(NATS);           // [0] site multiplicity (set-up)
  ksx::Array<int, 1> Atom_Orient_Code = ksx::Array<int, 1>(NATS);    // [0] rigid-body atom: > 0 angles in radians
  ksx::Array<int, 1> Atom_Coord_Type = ksx::Array<int, 1>(NATS);     // [0] rigid-body internal-coordinate type
  ksx::Array<int, 1> Atom_Angles_In_Radians = ksx::Array<int, 1>(NATS);  // [0] 1: the set-up turned its DEG >= 1 angles into radians
  ksx::Array<int, 1> Atom_N_Dvec = ksx::Array<int, 1>(NATS);         // [0] number of displacement vectors
  ksx::Array<int, 1> Atom_Nki = ksx::Array<int, 1>(NATS);
  ksx::Array<int, 2> Atom_Dep = ksx::Array<int, 2>(Max_Further_K, NATS), Atom_Dvek = ksx::Array<int, 2>(Max_Further_K, NATS);
  ksx::Array<Local_Frame_Record, 1> Local_Frames = ksx::Array<Local_Frame_Record, 1>(Max_Frame_Records);
  int Local_Frame_Count = 0;
  ksx::Array<Shape_Record, 1> Shape_Records = ksx::Array<Shape_Record, 1>(Max_Frame_Records);
  int Shape_Count = 0;
  ksx::Array<Multipole_Frame_Line, 1> Multipole_Frame_Lines = ksx::Array<Multipole_Frame_Line, 1>(Max_Frame_Records);
  // ---- Work area of the cell set-up (Set_Phase_Cell) [0] ----
  // Cell_Work(1..6) = a b c alpha beta gamma. Metric_Coeffs[i][j] is the element (i+1, j+1):
  // (1,1) G*11, (1,2) 2G*12, (2,2) G*22, (1,3) 2G*13, (2,3) 2G*23, (3,3) G*33.
  ksx::Array<double, 1> Cell_Work = ksx::Array<double, 1>(6);
  std::array<std::array<double, 3>, 3> Metric_Coeffs{};
  ksx::Array<Magnetic_Domain_Set, 1> Magnetic_Domain_Sets = ksx::Array<Magnetic_Domain_Set, 1>(Max_Magnetic_Domain_Sets);
  // Peak-shift model of each phase (100 + Laue class, -102; 0 none) [0].
  ksx::Array<int, 1> ModS = ksx::Array<int, 1>(NPHT);
  // Names (14 characters) of the further parameters of a phase, Further_Param_Name(slot, phase)
  // for slots 98..Last_Further_Slot(phase) [blank].
  ksx::Array<std::string, 2> Further_Param_Name = ksx::Array<std::string, 2>(MPAR, NPHT);
  // Lower d-spacing limit of a phase's reflections in a pattern, Dlim(pattern, phase); a value
  // above 0.001 leaves out the reflections of smaller d-spacing [0].
  ksx::Array<double, 2> Dlim = ksx::Array<double, 2>(NPATT, NPHT);
  // ---- End-of-run quantities: set by the refinement, its listing and the reflection lists, read
  // by the final output ----
  // Global chi2 of the first cycle (the final one is Global_Chi2) [1.0e8].
  double Initial_Global_Chi2 = 1.0e8;
  // Per pattern: the number of points read [0]; the temperature given with the data, and the zero offset of the resolution
  // file (ZD2TOF, S2ENRG) [0].
  ksx::Array<double, 1> Pattern_Temperature = ksx::Array<double, 1>(NPATT), Zero_i = ksx::Array<double, 1>(NPATT);
  // Per phase: the phase-skip switch (0/1; left out of weight fractions, reflection listings
  // and counts) [0]. (The cell line from its "#" on is Cell_Info, the stored SYMM/MSYM lines
  // Sym_Lines, both of tavrel/reader/reader_data.h.)
  ksx::Array<int, 1> Phase_Skip = ksx::Array<int, 1>(NPHT);
  // Per phase and pattern [0]: the phase's reflections in the pattern's list; the cell volume,
  // its variance and the variance of the scale factor. (The Brindley coefficient is Brind of
  // tavrel/reader/reader_data.h, the Bragg R-factor R_Bragg of tavrel/exports/final_output_data.h.)
  ksx::Array<double, 2> Cell_Volume = ksx::Array<double, 2>(NPHT, NPATT), Cell_Volume_Var = ksx::Array<double, 2>(NPHT, NPATT),
      Scale_Var = ksx::Array<double, 2>(NPHT, NPATT);
  // ---- Fields of the run set-up's phase notes ----
  // Per phase: the magnetic symmetry is described with time-reversal operations (0/1) [0].
  ksx::Array<int, 1> Time_Reversal_Used = ksx::Array<int, 1>(NPHT);
  // Run-wide least-squares switch: cleared by the run reset, 1 once the control-file reader has
  // made the data model, 0 when a |Jbt| = 2 phase meets a profile pattern (the cycle tests it
  // after each cycle).
  int Least_Squares_On = 1;
};

}  // namespace tavrel::job
