// The stages of the run-conditions set-up, in the order Set_Run_Conditions calls them, and the
// small output helpers they share. Each stage reads and writes the control data and the global
// arrays of the refinement job (tavrel/job/refinement_job.h); the tests drive them one by one.
#pragma once

#include <string>
#include <string_view>

#include "tavrel/job/refinement_job.h"

namespace tavrel::setup {

// ---- Output ----
void out(std::string_view line);   // listing .out (unit 7)
void sum(std::string_view line);   // summary .sum (unit 8)
void both(std::string_view line);  // .out, then .sum
// The title as the set-up writes it: from its fifth character when it begins with "COMM".
std::string title_text(job::Refinement_Job& J);
// A pattern whose points are calculated from the limits (|Job| 2 or 3, or Job -4).
bool calculated_pattern(job::Refinement_Job& J, int p);
// A pattern with a profile (its integrated-data flag is not set).
bool profile_pattern(job::Refinement_Job& J, int p);

// ---- Pattern stages ----
void Write_Data_File_Lines(job::Refinement_Job& J);            // stage 3
void Write_Pattern_Conditions(job::Refinement_Job& J, int p);    // stage 5 for one pattern (with the .cor file)
void Read_Correction_File(job::Refinement_Job& J, int p);        // stage 5.2
void Write_Output_Options(job::Refinement_Job& J);             // stage 11
void Write_Cycle_Settings(job::Refinement_Job& J);             // stage 12
void Write_Background_And_Regions(job::Refinement_Job& J, int p);  // stage 14 for one profile pattern
void Write_Scattering_Factors(job::Refinement_Job& J, int p);    // stage 15 for one pattern
void Write_Pattern_Block(job::Refinement_Job& J, int p);         // stage 18 for one pattern
void Read_Observed_Pattern(job::Refinement_Job& J, int p);       // stage 18.3, reading branch
void Check_Fourier_Grid(job::Refinement_Job& J, int p);          // stage 18.4, Fourier-filtered background
void Prepare_Background(job::Refinement_Job& J, int p);          // stage 20 for one profile pattern
void Set_Anomalous_Index(job::Refinement_Job& J);              // stage 21

// ---- Texts chosen by value, numerical profile, search counts ----
void Write_Job_Kind(job::Refinement_Job& J, int p);              // stage 5.4, neutron and electron patterns
void Write_Calculation_Texts(job::Refinement_Job& J, int p);     // stage 5.5: calculation, geometry, abscissa, Job check
void Write_Orientation_Model(job::Refinement_Job& J, int p);
void Write_Background_Kind(job::Refinement_Job& J, int p);
void Write_Profile_Description(job::Refinement_Job& J, int p);
// The axial-divergence profile's quadrature tables, set up when not yet ready (once per run).
void asymmetry_tables();
void Write_Low_Angle_Notes(job::Refinement_Job& J);            // stage 13
void Write_Plot_Option(job::Refinement_Job& J, int p);
bool Write_Data_Format(job::Refinement_Job& J, int p);           // false when Ins names none of the listed formats
void Write_Pattern_Options(job::Refinement_Job& J, int p);       // corrected data, plot per cycle, analysis
void Write_Instrument_Lines(job::Refinement_Job& J, int p);      // constant-wavelength instrument lines
void Read_Numerical_Profile(job::Refinement_Job& J, int p);      // stage 5.1, once per run
void Write_Search_Count(job::Refinement_Job& J);               // stages 6 and 8
void Write_Sym_Title(job::Refinement_Job& J);                  // stage 10
void Write_Rpa_Summary(job::Refinement_Job& J);                // stage 10, the .rpa block
void Write_Global_Restraints(job::Refinement_Job& J);          // stage 7

// ---- Pattern coefficients, background files, integrated data ----
void Write_Pattern_Coefficients(job::Refinement_Job& J, int p);  // stage 18.2 beside the polynomial background
void Read_Background_File(job::Refinement_Job& J, int p);        // stage 20, <code>.bac
void Read_Additional_Backgrounds(job::Refinement_Job& J, int p); // stage 19
void Write_Integrated_Pattern(job::Refinement_Job& J, int p);    // stage 18.1 for Uni = 10

// ---- Phase stages ----
void Write_Phase_Conditions(job::Refinement_Job& J, int ph);     // stages 22.1 to 22.3
void Write_Atom_Table(job::Refinement_Job& J, int ph);           // stage 22.4
void Write_Chemical_Content(job::Refinement_Job& J, int ph);     // stage 22.4, chemical content, ATZ and density
void Convert_Layer_Coordinates(job::Refinement_Job& J, int ph);  // stage 22.4: layer-axis angstroms to cell fractions
// The parameter slot of atom a that a layered phase holds in angstroms along its layer axis
// (0 none): the one the set-up divides by the cell length and the control-file writer
// multiplies back.
int Layer_Coordinate_Slot(job::Refinement_Job& J, int ph, int a);
void Write_Phase_Profile(job::Refinement_Job& J, int ph);        // stage 22.5: profile block and cell constraints
void Write_Propagation_Vectors(job::Refinement_Job& J, int ph);  // stage 22.6
void Prepare_Phase_Reflections(job::Refinement_Job& J, int ph);  // stage 22.7
void Write_Reflection_List(job::Refinement_Job& J, int p, int ph, int first, int last);  // reflection table
void Write_Phase_Files_Note(job::Refinement_Job& J, int ph);     // stage 22.1
void Write_Phase_Notes(job::Refinement_Job& J, int ph, int p);   // stage 22.2: observations, models, layers
void Write_Magnetic_Domains(job::Refinement_Job& J, int ph, int p);  // stage 22.2: domains and the _mdom.hkl file
void Write_Matching_Notes(job::Refinement_Job& J, int ph, int p);    // stage 22.2: profile matching, Jbt/Irf check
void Write_Data_Kind(job::Refinement_Job& J, int ph, int p);     // stage 22.2 data kind and magnetic-domain file
void Write_Soft_Constraints(job::Refinement_Job& J, int ph);     // stage 22.6
std::string Constraint_Operator_Text(int itnum);  // rotation part named by an operator number
void Write_Symmetry_Modes(job::Refinement_Job& J, int ph);       // stage 22.4, |Jbt| = 6
void Write_Atom_Extra_Lines(job::Refinement_Job& J, int a);      // betas, form factors and harmonics of one atom
void Write_Size_Strain_Conditions(job::Refinement_Job& J, int ph, int p);  // stage 22.5
void Write_Tof_Profile(job::Refinement_Job& J, int ph, int p);   // stage 22.5, time of flight
void Write_Shape_Conditions(job::Refinement_Job& J, int ph, int p);        // stage 22.5, every powder pattern
void Write_Integrated_Phase(job::Refinement_Job& J, int ph, int p);        // stage 22.5, integrated data
void Write_Multiple_Cell(job::Refinement_Job& J, int ph);        // after the atom table, |Jdi| = 2
void Write_Magnetic_Table(job::Refinement_Job& J, int ph);       // Jbt = +-1, |Jbt| = 5
void Write_Nuclear_Magnetic_Table(job::Refinement_Job& J, int ph);  // |Jbt| = 10, 15
void Write_Rigid_Body_Table(job::Refinement_Job& J, int ph);     // |Jbt| = 4
void Write_Sym_Phase_Block(job::Refinement_Job& J, int ph);      // .sym phase block
void Write_Sym_Site_Block(job::Refinement_Job& J, int a, int ph);  // .sym site block of one atom

// ---- Closing stages ----
void Write_Parameter_Limits(job::Refinement_Job& J);           // stage 25: limits and search settings
void Write_Parameter_Names(job::Refinement_Job& J);            // stage 25: names and initial values
void Check_Normal_Matrix(job::Refinement_Job& J);              // stage 28: holes
// A linear restraint whose term names a parameter the run does not refine is a content error
// of the control file (Pcr_Error 100) naming the restraint and its line.
void Check_Linear_Restraints(job::Refinement_Job& J);
void Fix_Zero_Variance_Points(job::Refinement_Job& J);         // stage 28: zero-variance points
void Check_Capacities(job::Refinement_Job& J);                 // stage 29
// Rescales the phases of a single integrated pattern by observed over calculated sums.
void Prescale_Integrated_Phases(job::Refinement_Job& J);
void Set_Calculation_Modes(job::Refinement_Job& J);            // stage 31

}  // namespace tavrel::setup
