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
std::string title_text();
// A pattern whose points are calculated from the limits (|Job| 2 or 3, or Job -4).
bool calculated_pattern(int p);
// A pattern with a profile (its integrated-data flag is not set).
bool profile_pattern(int p);

// ---- Pattern stages ----
void Write_Data_File_Lines();            // stage 3
void Write_Pattern_Conditions(int p);    // stage 5 for one pattern (with the .cor file)
void Read_Correction_File(int p);        // stage 5.2
void Write_Output_Options();             // stage 11
void Write_Cycle_Settings();             // stage 12
void Write_Background_And_Regions(int p);  // stage 14 for one profile pattern
void Write_Scattering_Factors(int p);    // stage 15 for one pattern
void Write_Pattern_Block(int p);         // stage 18 for one pattern
void Read_Observed_Pattern(int p);       // stage 18.3, reading branch
void Check_Fourier_Grid(int p);          // stage 18.4, Fourier-filtered background
void Prepare_Background(int p);          // stage 20 for one profile pattern
void Set_Anomalous_Index();              // stage 21

// ---- Texts chosen by value, numerical profile, search counts ----
void Write_Job_Kind(int p);              // stage 5.4, neutron and electron patterns
void Write_Calculation_Texts(int p);     // stage 5.5: calculation, geometry, abscissa, Job check
void Write_Orientation_Model(int p);
void Write_Background_Kind(int p);
void Write_Profile_Description(int p);
void Write_Low_Angle_Notes();            // stage 13
void Write_Plot_Option(int p);
bool Write_Data_Format(int p);           // false when Ins names none of the listed formats
void Write_Pattern_Options(int p);       // corrected data, plot per cycle, analysis
void Write_Instrument_Lines(int p);      // constant-wavelength instrument lines
void Read_Numerical_Profile(int p);      // stage 5.1, once per run
void Write_Search_Count();               // stages 6 and 8
void Write_Sym_Title();                  // stage 10
void Write_Rpa_Summary();                // stage 10, the .rpa block
void Write_Global_Restraints();          // stage 7

// ---- Pattern coefficients, background files, integrated data ----
void Write_Pattern_Coefficients(int p);  // stage 18.2 beside the polynomial background
void Read_Background_File(int p);        // stage 20, <code>.bac
void Read_Additional_Backgrounds(int p); // stage 19
void Write_Integrated_Pattern(int p);    // stage 18.1 for Uni = 10

// ---- Phase stages ----
void Write_Phase_Conditions(int ph);     // stages 22.1 to 22.3
void Write_Atom_Table(int ph);           // stage 22.4
void Write_Chemical_Content(int ph);     // stage 22.4, chemical content, ATZ and density
void Convert_Layer_Coordinates(int ph);  // stage 22.4: layer-axis angstroms to cell fractions
// The parameter slot of atom a that a layered phase holds in angstroms along its layer axis
// (0 none): the one the set-up divides by the cell length and the control-file writer
// multiplies back.
int Layer_Coordinate_Slot(int ph, int a);
void Write_Phase_Profile(int ph);        // stage 22.5: profile block and cell constraints
void Write_Propagation_Vectors(int ph);  // stage 22.6
void Prepare_Phase_Reflections(int ph);  // stage 22.7
void Write_Reflection_List(int p, int ph, int first, int last);  // reflection table
void Write_Phase_Files_Note(int ph);     // stage 22.1
void Write_Phase_Notes(int ph, int p);   // stage 22.2: observations, models, layers
void Write_Magnetic_Domains(int ph, int p);  // stage 22.2: domains and the _mdom.hkl file
void Write_Matching_Notes(int ph, int p);    // stage 22.2: profile matching, Jbt/Irf check
void Write_Data_Kind(int ph, int p);     // stage 22.2 data kind and magnetic-domain file
void Write_Soft_Constraints(int ph);     // stage 22.6
std::string Constraint_Operator_Text(int itnum);  // rotation part named by an operator number
void Write_Symmetry_Modes(int ph);       // stage 22.4, |Jbt| = 6
void Write_Atom_Extra_Lines(int a);      // betas, form factors and harmonics of one atom
void Write_Size_Strain_Conditions(int ph, int p);  // stage 22.5
void Write_Tof_Profile(int ph, int p);   // stage 22.5, time of flight
void Write_Shape_Conditions(int ph, int p);        // stage 22.5, every powder pattern
void Write_Integrated_Phase(int ph, int p);        // stage 22.5, integrated data
void Write_Multiple_Cell(int ph);        // after the atom table, |Jdi| = 2
void Write_Magnetic_Table(int ph);       // Jbt = +-1, |Jbt| = 5
void Write_Nuclear_Magnetic_Table(int ph);  // |Jbt| = 10, 15
void Write_Rigid_Body_Table(int ph);     // |Jbt| = 4
void Write_Sym_Phase_Block(int ph);      // .sym phase block
void Write_Sym_Site_Block(int a, int ph);  // .sym site block of one atom

// ---- Closing stages ----
void Write_Parameter_Limits();           // stage 25: limits and search settings
void Write_Parameter_Names();            // stage 25: names and initial values
void Check_Normal_Matrix();              // stage 28: holes
void Fix_Zero_Variance_Points();         // stage 28: zero-variance points
void Check_Capacities();                 // stage 29
// Rescales the phases of a single integrated pattern by observed over calculated sums.
void Prescale_Integrated_Phases();
void Set_Calculation_Modes();            // stage 31

}  // namespace tavrel::setup
