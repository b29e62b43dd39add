// The editor's dialogs of the job, its patterns and its phases: general information and the
// simulated-annealing options; the patterns with their data file, geometry, scattering sets,
// background type and excluded regions; the phases with their contributions to the patterns
// and their symmetry. Each runs its dialog to OK or Cancel and edits the control data in place.
#pragma once

namespace scribon {

struct Scribon_State;
namespace dialog_support {
struct Clicked_Buttons;
}

// General information (title, kind of run, optimisation) and the annealing options.
void Edit_General_Info(Scribon_State& S);
void Edit_SA_Options(Scribon_State& S);

// Patterns: the set of patterns and the dialogs of pattern i.
void Edit_Patterns_Info(Scribon_State& S);
void Edit_Pattern_Data(Scribon_State& S, int& i);
void Edit_Pattern_Geometry(Scribon_State& S, int& i);
void Edit_Scattering_Sets(Scribon_State& S, int& i);
void Edit_Background_Type(Scribon_State& S, int& i);
void Edit_Excluded_Regions(Scribon_State& S, int& i);

// Phases: the set of phases, the contributions of phase p to the patterns and its symmetry
// (jbt: the kind of calculation the phases dialog shows, not yet stored).
void Edit_Phases_Info(Scribon_State& S);
void Edit_Pattern_Contribution(Scribon_State& S, int& p);
void Load_Contribution_Tab(int& p, int& k);
// clicked: the buttons and lists of the tab the user changed, so that a first button or entry
// chosen over a value they cannot show is stored.
void Store_Contribution_Tab(int& p, int& k, const dialog_support::Clicked_Buttons* clicked = nullptr);
void Edit_Phase_Symmetry(Scribon_State& S, int& p, int& jbt);

}  // namespace scribon
