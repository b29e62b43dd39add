// The state of the refinement codes. A block of the refinement job.
#pragma once

#include "tavrel/model/code_words_types.h"
#include "tavrel/model/symmetry_constraints_types.h"

namespace tavrel::job {

struct Code_Data {
  // ---- tavrel/codes/code_words.h ----
  // True while the code arrays hold multipliers (set by Decode_Codes, also when it meets a bad
  // code; cleared by Encode_Codes).
  bool Codes_Decoded = false;
  // Set by the control-file editor: a value its dialogs marked for refinement without a number
  // (code +-1) is numbered by Decode_Codes also without automatic numbering, so that saving keeps it
  // refined. Nothing is renumbered while no value carries such a mark.
  bool Editor_Numbering = false;
  // Highest parameter number met by the last Decode_Codes that ended without error (before the
  // automatic numbering); the automatic constraints raise it as they hand out numbers.
  int Highest_Code_Number = 0;
  // Per phase: contributes to no refined pattern (set by Decode_Codes) (0/1).
  ksx::Array<int, 1> Phase_Inactive = ksx::Array<int, 1>(NPHT);
  // Per phase, 0..3: what its atoms carry (1 atom types 2-3 or a rigid-body phase, 2 non-zero
  // values in slots 9-11, 3 atom types 4-5); chooses the additional atom lines of the writer.
  ksx::Array<int, 1> Atom_Detail_Level = ksx::Array<int, 1>(NPHT);

  // ---- tavrel/reader/symmetry_constraints.h ----
  // Set by the control-file editor: the betas are constrained by Set_Beta_Codes instead of
  // get_atombet_ctr, and FIX_ and SAME lines are not applied (the codes are saved as read).
  bool Editor_Beta_Codes = false;
};

}  // namespace tavrel::job
