// Listings and small computations of the run set-up that stand on their own: the variance
// correction of a pattern, the code words of a phase in a pattern, the texts of the size,
// strain and shift models, the local frame of multipolar atoms, the conversion of cell limits,
// the calculation modes, the normalisation by an incident spectrum and two commentary blocks.
// Everything is written to the listing .out (unit 7).
#pragma once

#include <array>
#include <string>

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

// Iwg = 3: damps the variances of pattern p by the table of <data>.wgt (or corr_var.wgt) and
// writes test_var.xy and test_var2.xy. A missing or unusable table leaves the variances as read.
void Read_Var_Correction(job::Refinement_Job& J, int p, int npts);

// Code words of the non-atomic parameters of phase ph in pattern p (clamps the symmetry-mode
// amplitudes of a limited |Jbt| = 6 phase).
void Write_Profile_Codewords(job::Refinement_Job& J, int ph, int p);

// Explanatory texts of the size, strain and shift models by model number.
void Write_Size_Model(int model);
void Write_Strain_Model(int model);
void Write_Shift_Model(int model);

// Local frame of a multipolar atom from the line "Ia Ip Atom1 Atom2 Atom3 Atom4" (labels of the
// atoms of phase ph, whose first atom is number first_minus_one + 1): column k of the matrix is
// the unit vector of local axis k; the unit matrix and a warning when the line cannot be used.
using Matrix3 = std::array<std::array<double, 3>, 3>;
void Calc_Local_Frame(job::Refinement_Job& J, int first_minus_one, int ph, const std::string& line, int length,
                      Matrix3& rotation);
// p along p, r along p x q, q = r x p (unit vectors); flag 1 when p or p x q vanishes.
using Vector3 = std::array<double, 3>;
void Orthonormal_Frame(Vector3& p, Vector3& q, Vector3& r, int& flag);

// Turns limits of direct-cell parameters into limits of the refined metric coefficients and
// keeps the direct-cell limits of every phase (Phase_Model_Data.Saved_Cell_Limits).
void Convert_Cell_Limits(job::Refinement_Job& J, bool& converted);

// Calculation modes of the patterns (Calc_Mode) with their listing: a pattern gets the simple
// modes when all the phases that take part in it propose them.
void Select_Calculation_Modes(job::Refinement_Job& J);
// The same choice, with every_phase_slot as the closing stage of the set-up makes it: a pattern
// gets the simple modes only when all 16 phase slots hold them.
void Select_Calculation_Modes(job::Refinement_Job& J, bool every_phase_slot);
// Divides the counts of pattern p by its fitted incident spectrum (Cor_Mode 1: power series,
// 2: Maxwellian with exponential terms; coefficients Cor_Value, deviations Cor_Position).
void Normalize_By_Spectrum(job::Refinement_Job& J, int p);

// The rigid-body banner; with credit (as the phase notes of the set-up write it) the line of its
// authors after the title.
void Write_Rigid_Body_Banner(int ph, bool credit = false);
void Write_Conical_Comments(int ph);

}  // namespace tavrel
