// Re-encoding of the code words and the phases whose structure is fixed.
#include <cmath>

#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"

namespace tavrel {

namespace {

// Expects a multiplier in code. Encoding twice would add the number again: 1.0 under number 2
// becomes 21.0, then 41.0.
template <class Num>
void encode_value(job::Refinement_Job& J, double& code, const Num& num) {
  const int n = static_cast<int>(num);
  code = (J.Control.Aut || n != 0) ? Code_Word_Of(n, code) : 0.0;
}

}  // namespace

void Encode_Codes(job::Refinement_Job& J) {
  code_places::for_each_place(J, [&J](double, double& code, auto& num) { encode_value(J, code, num); },
                              true);
  J.Codes.Codes_Decoded = false;
}

// Only ever sets the flag to 1; a phase with a refined parameter keeps the flag it had.
void Mark_Fixed_Structures(job::Refinement_Job& J) {
  int before = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) {
    const Phase_Flags_Type& f = J.Control.Phase_Flags(q);
    bool refined = false;
    for (int a = before + 1; a <= before + f.Nat && a <= NATS; ++a)
      for (int k = 1; k <= NAT_P; ++k)
        if (J.Control.Atom_Params.Num(a, k) != 0) refined = true;
    before += f.Nat;
    // These phases also keep structural parameters in slots 98 to 97 + Furth, so Furth = 3 checks
    // 98-100, in the first pattern only.
    if ((std::abs(f.Jbt) == Jbt_Rigid_Body || std::abs(f.Jbt) == Jbt_Symmetry_Modes) && f.Furth > 0)
      for (int k = 98; k <= 97 + f.Furth && k <= MPAR; ++k)
        if (J.Control.Phase_Pattern_Params.Num(q, k, 1) != 0) refined = true;
    if (!refined) J.Control.Fixed_Structure(q) = 1;
  }
}

double Code_Multiplier(double code, int n) {
  // For n = 2, both 1.5 and 21.5 give 1.5, and -21.5 gives -1.5.
  if (n > 0 && std::abs(code) >= 10.0 * n) return code - std::copysign(10.0 * n, code);
  return code;
}

}  // namespace tavrel
