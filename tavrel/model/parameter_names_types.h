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

// Writes NAMPAR(1..N), each number named after the first place that carries it (atoms phase by
// phase with their vectors and domain populations, then pattern by pattern the phase and the
// pattern parameters). The numbers are the decoded ones while Codes_Decoded is true, else
// int(|code| / 10). Numbers outside 1..N are skipped.
void Build_Param_Names(int N);

// atom numbered over all phases, slot 1..64, phase of the atom.
void Build_Atom_Param_Names(int atom, int slot, int phase, std::string& name, int length = 20);
// component 1 x, 2 y, 3 z.
void Build_PVK_Param_Names(int phase, int vector, int component, std::string& name,
                           int length = 20);
// kind 1 population, 2 chirality population.
void Build_MagDom_Param_Names(int phase, int kind, int domain, std::string& name,
                              int length = 20);
// slot 1..800 of phase in pattern.
void Build_Global_Param_Names(int phase, int slot, int pattern, std::string& name,
                              int length = 20);
// slot 1..300 of pattern.
void Build_Pattern_Param_Names(int slot, int pattern, std::string& name, int length = 20);

// The place a parameter name denotes: Kind 1 a global parameter of a pattern, 2 an atom
// parameter, 3 a parameter of a phase in a pattern, 4 a propagation-vector component (0 not
// decoded); Slot within the block (the component for kind 4); the atom numbered over all
// phases; the vector; the phase and the pattern. Unused fields are 0.
struct Decoded_Name {
  int Kind = 0, Slot = 0, Atom_Number = 0, Vector = 0, Phase = 0, Pattern = 0;
};
// Returns 0 when the name was decoded, 1 when it was not recognised (every field 0), 2 when a
// number in it cannot be read (the fields read so far kept). A name the builders above give
// decodes to the place that gave it; other names are decoded by their words.
int Decode_Param_Name(std::string_view name, Decoded_Name& decoded);

void Build_Param_Name_List(int& count);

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
// An integer read from text[from, to); false when none.
bool Param_Number_In(std::string_view text, std::size_t from, std::size_t to, int& v);
// True when a builder's complete name is the upper-cased name up.
bool Same_Param_Name(const std::string& built, const std::string& up);
// The number over all phases of the first atom of phase.
int First_Atom_Of_Phase(int phase);

}  // namespace tavrel
