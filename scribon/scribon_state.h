// The editor's state as one object: the editor record and the blocks its dialogs keep between
// messages, one instance per run, passed to the routines that use it. Current_Scribon points at the
// instance of the run for the menu commands and main-dialog buttons the loop dispatches, which
// take it through Scribon() and pass it on; each test makes its own.
#pragma once

#include <array>
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pull_kit/pull_kit.h"
#include "scribon/code_cells.h"
#include "scribon/constraint_relations.h"
#include "scribon/editor_state.h"
#include "tavrel/job/current_scope.h"

namespace scribon {

// The shared code-cell record and the lists of refined names (code_cells.h).
struct Code_Cell_Block {
  // Update_Code_Cell works on them, and the dialogs that fill cells again use them as scratch,
  // so Cell_Code holds the last code any of them placed there.
  double Cell_Code = 0.0;
  double Cell_Value = 0.0;
  std::string Cell_Status = "fixed";
  Refined_Name_List Refined_Glb, Refined_Xl, Refined_Par, Refined_Nvk;
};

// The relations of the constraints dialog (constraint_relations.h): the lists of the kinds "gl",
// "xl", "pa", "nv" and the marks of the numbers already heading a relation (index 1..NPAR).
struct Relation_Block {
  std::array<Relation_List, 4> Relation_Lists;
  std::vector<int> Relation_Marks;
};

// What a tree of the constraints dialog shows, in the order of its nodes (node k is entry k - 1).
struct Constraint_Tree_Entry {
  int identifier = 0;
  std::string text;
};

struct Constraints_Dialog_Block {
  std::array<std::vector<Constraint_Tree_Entry>, 4> Trees;
  int NPAR = 0;
  bool Constraints_Changed = false;
};

struct Output_Dialog_Block {
  // The largest numbers of cation and anion names over the phases, as the distance grid was laid
  // out last.
  int Max_Cations = 0, Max_Anions = 0;
  // The ranges as the dialog showed them: both range grids show the same two fields, and the one
  // the user left as shown must not undo what was typed into the other. None for a pattern whose
  // range cells of the plot grid the user typed into: what they hold is stored, also where it is
  // the range they showed.
  std::vector<std::optional<std::pair<double, double>>> Shown_Ranges;
  // The last field-change message, for the "M" mode of the tabs.
  pull_kit::Win_Message Last_Change;
};

// The refinement dialog's current pattern and phase pages, the pattern pages filled and the
// weighting radio each filled page showed.
struct Refinement_Hub_Block {
  int pattern = 0, phase = 0;
  std::array<bool, 7> filled{};
  std::array<int, 7> weighting_shown{};
};

struct Restraints_Dialog_Block {
  std::vector<std::string> Combined;  // blank, then the refined names of the four kinds
};

// Whether a field read since the last clear failed (dialog_support.h).
struct Dialog_Read_Block {
  bool Read_Error = false;
};

// The control file held: whether the refinement program's arrays are allocated, whether a model
// is held, the model as last read or saved (in the writer's lines) and its working folder.
struct File_Block {
  bool Arrays_Allocated = false;
  bool Model_Loaded = false;
  std::string Baseline_Text;
  std::string Model_Folder;
};

// The resolution type the resolution-file form shows, as last set in its field.
struct Irf_Form_Block {
  int Shown_Ireso = 0;
};

struct Scribon_State {
  Editor_State_Type Editor_State;
  // The five texts of the status bar as last written.
  std::array<std::string, 5> Status_Parts;
  Code_Cell_Block Cells;
  Relation_Block Relations;
  Constraints_Dialog_Block Constraints;
  Output_Dialog_Block Output;
  Refinement_Hub_Block Hub;
  Restraints_Dialog_Block Restraints;
  Dialog_Read_Block Reads;
  File_Block Files;
  Irf_Form_Block Irf;
};

// The state of the run; null when none is.
inline Scribon_State* Current_Scribon = nullptr;

inline Scribon_State& Scribon() {
  assert(Current_Scribon != nullptr && "no editor state is current");
  return *Current_Scribon;
}

// Makes a state the current one while it lives; the state current before is current again after.
using Scribon_Scope = tavrel::job::Current_Scope<Scribon_State, &Current_Scribon>;

}  // namespace scribon
