// The stages of the run-conditions set-up, in the order Set_Run_Conditions calls them, and the
// small output helpers they share. Each stage reads and writes the control data and the global
// arrays; the tests drive them one by one.
#pragma once

#include <string>
#include <string_view>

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

// ---- Phase stages ----
void Write_Phase_Conditions(int ph);     // stages 22.1 to 22.3
void Write_Atom_Table(int ph);           // stage 22.4
void Write_Chemical_Content(int ph);     // stage 22.4, chemical content, ATZ and density
void Write_Phase_Profile(int ph);        // stage 22.5: profile block and cell constraints
void Write_Propagation_Vectors(int ph);  // stage 22.6
void Prepare_Phase_Reflections(int ph);  // stage 22.7
void Write_Reflection_List(int p, int ph, int first, int last);  // reflection table

// ---- Closing stages ----
void Write_Parameter_Limits();           // stage 25: limits and search settings
void Write_Parameter_Names();            // stage 25: names and initial values
void Check_Normal_Matrix();              // stage 28: holes
void Fix_Zero_Variance_Points();         // stage 28: zero-variance points
void Check_Capacities();                 // stage 29
void Set_Calculation_Modes();            // stage 31

// Whether the set-up changed a refinement code (it then closes the numbering again).
inline bool Codes_Changed = false;

}  // namespace tavrel::setup
