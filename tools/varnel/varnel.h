// varnel: the powder-pattern calculator. Its job, the calculation of the pattern of one phase
// and the job file, kept apart from the window so that tests drive them directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace varnel {

using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Xtal_Atom_List_Type = KSX_Atoms::Xtal_Atom_List_Type;
using Refl_List_Type = KSX_Reflections_Utilities::Refl_List_Type;
using Diffraction_Pattern = KSX_Diffraction_Patterns::Diffraction_Pattern;

// The job record, handed as one block to the pattern sum.
struct Varnel_Job {
  std::string title = "Default Powder Pattern (neutrons)";  // 140
  int radiation = 1;  // 0 X-rays, 1 neutrons
  double lambda = 1.56;
  double u = 0.02, v = -0.02, w = 0.12;  // Gaussian resolution terms, degrees^2
  double x = 0.0015;                     // Lorentzian tan(theta) term, degrees
  double ls = 4900.0;                    // crystallite size of the Lorentzian width
  double gs = 4900.0;                    // crystallite size of the Gaussian width
  double thmin = 1.0, thmax = 140.0, step = 0.05;
  double scalef = 0.0;  // set by the calculation: reciprocal volume of the cell used
  double bkg = 20.0;
  double sintlmax = 0.0;
};

// The program's data, kept for its whole life.
struct Varnel_Data {
  Varnel_Job job;
  std::string file_name;  // job file, without folder
  std::string code;       // stem of the output names
  std::string powfile;    // calculated-pattern file
  std::string work_dir;
  Cell_Type cell;
  SpaceGroup_Type spg;
  std::string spg_symbol;
  Xtal_Atom_List_Type atoms;
  bool supercell = false;
  int n1 = 1, n2 = 1, n3 = 1;
  double random_distortion = 0.0;
  bool atoms_list = false;
  bool refl_list = false;
  int state = 0;  // 0 ready, 1 an error was just reported, -1 leave the program

  // What the calculation worked on, replaced at each calculation.
  Xtal_Atom_List_Type work_atoms;
  Cell_Type super_cell;
  SpaceGroup_Type p1;
  Refl_List_Type reflections;
  Diffraction_Pattern pattern;
  std::array<double, 3> box_fractions{};

  // Where error messages go (the window shows them in its error box).
  std::function<void(const std::string&)> error_box;
};

// Sets the job's start values and recomputes the maximum sin(theta)/lambda.
void Set_Start_Values(Varnel_Job& job);
// Maximum sin(theta)/lambda from the 2theta end and the wavelength.
void Update_Max_Stl(Varnel_Job& job);

// (1-eta) Gaussian + eta Lorentzian of unit area and full width h at offset x (degrees).
double Pseudo_Voigt_Value(double x, const std::array<double, 2>& h_eta);

// Full width and mixing of the peak at theta (pseudo-Voigt approximation of the Voigt).
struct Peak_Shape {
  double fwhm = 0.0;
  double eta = 0.0;
  double half_range = 0.0;  // factor of the fwhm over which the peak is summed
};
Peak_Shape Peak_At(const Varnel_Job& job, double cos_theta, double tan_theta);
// The half-range factor for the mixing eta.
double Half_Range_Factor(double eta);

// Rebuilds the pattern and sums the peaks of the reflection list into its calculated values.
void Sum_Pattern_Profile(const Varnel_Job& job, const Refl_List_Type& reflex, Diffraction_Pattern& pat);

// Builds the work atoms (or the supercell), the reflections and structure factors, sums the
// pattern and writes the calculated-pattern file and the report. Leaves the state 0 or 1.
// The seed drives the supercell displacements (the program passes the clock).
void Calc_Powder_Pattern(Varnel_Data& d, unsigned seed);

// The calculated-pattern file named in the form: blank gives the trimmed code + "_varnel"; a
// name without ".dat" (case respected) gets ".dat" appended.
std::string Pattern_File_Name(const std::string& field, const std::string& code);

// The pattern title written in the calculated-pattern file.
std::string Pattern_Title(const Varnel_Job& job);

// The job file: reads the file named by d.file_name (state 0, 1 error, -1 no name).
void Read_Varnel_Input(Varnel_Data& d);
// Writes the job to the trimmed code + ".kxf" (to d.file_name when the code is blank and a
// name was chosen); false when nothing was written.
bool Write_Varnel_Kxf(Varnel_Data& d);
// Writes the template job to the chosen name and takes the names over from it.
bool Write_Varnel_Template(Varnel_Data& d, const std::string& chosen);

}  // namespace varnel
