// The parameter dialogs the refinement-information dialog opens: the atoms of a phase in the
// layout of its structure type (with rigid blocks and symmetry modes), and the per-pattern and
// per-phase-in-pattern dialogs (microstructure, integrated-intensity scale, profile, instrumental
// and microabsorption parameters). Each runs its dialog to OK or Cancel, stores into the control
// data on OK, and returns with the refinement-information dialog selected again.
#pragma once

#include <array>

namespace scribon {

struct Scribon_State;

inline constexpr int Refinement_Dialog = 104;

// Atoms of a phase: chooses the dialog by |Jbt| of the phase; other structure types open nothing.
void Open_Atoms_Dialog(Scribon_State& S, int phase);
void Edit_Atoms_Nuclear(Scribon_State& S, int phase);            // |Jbt| 0 and 2
void Edit_Atoms_Magnetic(Scribon_State& S, int phase);           // |Jbt| 1
void Edit_Atoms_Rigid(Scribon_State& S, int phase);              // |Jbt| 4
void Edit_Atoms_Cone(Scribon_State& S, int phase);               // |Jbt| 5
void Edit_Atoms_Modes(Scribon_State& S, int phase);              // |Jbt| 6
void Edit_Atoms_Nuclear_Magnetic(Scribon_State& S, int phase);   // |Jbt| 10
void Edit_Atoms_Modulated(Scribon_State& S, int phase);          // |Jbt| 15
// Fills the loaded nuclear atoms dialog; the numbers of anisotropic rows, form-factor rows and
// special form-factor atoms.
std::array<int, 3> Load_Atoms_Grids(int phase, int first);
// Fills the loaded symmetry-mode atoms dialog; the numbers of anisotropic and form-factor rows.
std::array<int, 2> Load_Modes_Grids(int phase, int first);

// Phase in a pattern.
void Edit_Microstructure(Scribon_State& S, int phase, int pattern);
void Fill_Strain_Tab(int phase, int pattern);
void Fill_Size_Tab(int phase, int pattern);
void Set_Strain_Laue_Layout(int strain_model);
void Set_Size_Harmonics_Layout(int size_model);
void Edit_Intensity_Parameters(Scribon_State& S, int phase, int pattern);
void Edit_Profile_Parameters(Scribon_State& S, int phase, int pattern);

// Pattern.
void Edit_Instrumental_Parameters(Scribon_State& S, int pattern);
void Edit_Microabsorption(Scribon_State& S, int pattern);

}  // namespace scribon
