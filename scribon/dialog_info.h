// The editor's dialogs of the job, its patterns and its phases: general information and the
// simulated-annealing options; the patterns with their data file, geometry, scattering sets,
// background type and excluded regions; the phases with their contributions to the patterns
// and their symmetry. Each runs its dialog to OK or Cancel and edits the control data in place.
#pragma once

namespace scribon {

// General information (title, kind of run, optimisation) and the annealing options.
void Edit_General_Info();
void Edit_SA_Options();

// Patterns: the set of patterns and the dialogs of pattern i.
void Edit_Patterns_Info();
void Edit_Pattern_Data(int& i);
void Edit_Pattern_Geometry(int& i);
void Edit_Scattering_Sets(int& i);
void Edit_Background_Type(int& i);
void Edit_Excluded_Regions(int& i);

// Phases: the set of phases, the contributions of phase p to the patterns and its symmetry
// (jbt: the kind of calculation the phases dialog shows, not yet stored).
void Edit_Phases_Info();
void Edit_Pattern_Contribution(int& p);
void Load_Contribution_Tab(int& p, int& k);
void Store_Contribution_Tab(int& p, int& k);
void Edit_Phase_Symmetry(int& p, int& jbt);

}  // namespace scribon
