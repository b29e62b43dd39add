// The refinement dialogs of the editor: the refinement-information hub with the parameter
// dialogs it opens (background, further and shift parameters, propagation vectors), the
// constraints dialog with its relations, and the restraints dialog. Each edits the control data
// in place and returns when it is closed.
#pragma once

#include <string>

namespace scribon {

struct Scribon_State;

// Dialog 104 and its pattern and phase pages.
void Edit_Refinement_Info(Scribon_State& S);
void Fill_Pattern_Page(Scribon_State& S, int pattern);
void Fill_Phase_Page(int phase);
void Open_Background_Dialog(Scribon_State& S, int pattern);

// Background of a pattern: points (127) and coefficients (128).
void Edit_Background_Points(Scribon_State& S, int pattern);
void Edit_Background_Coefficients(Scribon_State& S, int pattern);
// Further (rigid-body) parameters of a phase in a pattern (172).
void Edit_Further_Parameters(Scribon_State& S, int phase, int pattern);
// Shift parameters of a phase in a pattern (199 with pages 130, 207, 261).
void Edit_Shift_Parameters(Scribon_State& S, int phase, int pattern);
void Set_Laue_Shift_Columns(int mods);
// Propagation vectors of a phase (170).
void Edit_Propagation_Vectors(Scribon_State& S, int phase);

// Constraints (129, picker 246) and restraints (139).
void Edit_Constraints(Scribon_State& S);
void Edit_Restraints(Scribon_State& S);

// The background model as the dialogs see it: the signed Nba of the control file.
int Signed_Nba(int pattern);
void Set_Signed_Nba(int pattern, int nba);

}  // namespace scribon
