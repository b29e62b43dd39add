// Symbolic names of the refinable parameters (NAMPAR): the per-cycle listing, the final table,
// the limits lines of the control file and the VARY/FIX commands name parameters by them.
//
// A name is a word, then for atoms the label, then "_ph" with the phase number; phase
// parameters end in "_ph"<p>"_pat"<n>, pattern parameters in "_pat"<n>. Each builder writes a
// field of `length` characters (NAMPAR: 20) and returns its content without trailing blanks:
// the pieces of a name are placed from the left, and when one does not fit whole it is left
// out with all that follows and the name is marked incomplete with " ..?" (as far as the field
// holds). A builder whose slot carries no named quantity gives an empty name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The place a parameter name denotes: Kind 1 a global parameter of a pattern, 2 an atom
// parameter, 3 a parameter of a phase in a pattern, 4 a propagation-vector component (0 not
// decoded); Slot within the block (the component for kind 4); the atom numbered over all
// phases; the vector; the phase and the pattern. Unused fields are 0.
struct Decoded_Name {
  int Kind = 0, Slot = 0, Atom_Number = 0, Vector = 0, Phase = 0, Pattern = 0;
};

// Pieces of name decoding that the editor's decoder shares.
struct Param_Word {
  std::string word;
  int slot;
};
// The words that begin pattern names (slots 1..13), atom names (slots 1..18) and names of
// phases in patterns, in the decoder's order.
extern const std::vector<Param_Word> Pattern_Param_Words;
extern const std::vector<Param_Word> Atom_Param_Words;
extern const std::vector<Param_Word> Phase_Param_Words;

}  // namespace tavrel
