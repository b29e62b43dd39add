// Walks over the places of the control data that carry a code word, shared by the decoding,
// the numbering and the encoding of the code words.
#pragma once

#include "tavrel/control_data/control_data.h"

namespace tavrel::code_places {

// Stores the bad-code error (Pcr_Error 100 and its two message lines) for code word w.
void report_bad_code(job::Refinement_Job& J, double w);

// Global index of the atom before the first atom of a phase.
inline int atoms_before(job::Refinement_Job& J, int phase) {
  int n = 0;
  for (int q = 1; q < phase; ++q) n += J.Control.Phase_Flags(q).Nat;
  return n;
}

// The magnetic-domain set of a phase, or nullptr when it has none.
inline Magnetic_Domain_Set* domain_set(job::Refinement_Job& J, int phase) {
  const int k = J.Control.Phase_Flags(phase).MagDom_Set;
  if (k < 1 || k > Max_Magnetic_Domain_Sets) return nullptr;
  return &J.Control.Magnetic_Domain_Sets(k);
}

inline int domain_count(const Magnetic_Domain_Set& s) {
  return s.Count < Max_Magnetic_Domains ? s.Count : Max_Magnetic_Domains;
}

inline int vector_count(job::Refinement_Job& J, int phase) {
  const int n = J.Control.Phase_Flags(phase).Nvk;
  return n < Max_Prop_Vectors ? n : Max_Prop_Vectors;
}

// Atoms whose codes the decoding leaves encoded (phases of stored intensities).
inline bool atoms_undecoded(job::Refinement_Job& J, int phase) {
  const int j = J.Control.Phase_Flags(phase).Jbt;
  return j == Jbt_Matching_Fixed_Scale || j == Jbt_Matching_Variable_Scale || j == -Jbt_Matching_Fixed_Scale || j == -Jbt_Matching_Variable_Scale;
}

// Calls f(value, code, number) for every place, in the scan order of the numbering: the pattern
// parameters pattern by pattern, then phase by phase its phase-and-pattern parameters pattern by
// pattern, its propagation vectors, its domain populations and its atoms. number is int& except
// for the domain populations (double&). Atoms of phases whose atom codes are never decoded are
// visited only when with_undecoded_atoms is set.
template <class F>
void for_each_place(job::Refinement_Job& J, F&& f, bool with_undecoded_atoms) {
  const int npat = J.Control.Pattern_Count;
  for (int p = 1; p <= npat; ++p)
    for (int k = 1; k <= NGL; ++k)
      f(J.Control.Pattern_Params.Value(k, p), J.Control.Pattern_Params.Code(k, p), J.Control.Pattern_Params.Num(k, p));
  int before = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) {
    auto& P = J.Control.Phase_Pattern_Params;
    for (int p = 1; p <= npat; ++p)
      for (int k = 1; k <= MPAR; ++k) f(P.Value(q, k, p), P.Code(q, k, p), P.Num(q, k, p));
    auto& V = J.Control.Prop_Vectors;
    for (int v = 1; v <= vector_count(J, q); ++v)
      for (int c = 1; c <= 3; ++c) f(V.Value(c, v, q), V.Code(c, v, q), V.Num(c, v, q));
    if (Magnetic_Domain_Set* s = domain_set(J, q))
      for (int d = 1; d <= domain_count(*s); ++d)
        for (int k = 1; k <= 2; ++k) f(s->Population(k, d), s->Code(k, d), s->Num(k, d));
    const int nat = J.Control.Phase_Flags(q).Nat;
    if (with_undecoded_atoms || !atoms_undecoded(J, q))
      for (int a = before + 1; a <= before + nat && a <= NATS; ++a)
        for (int k = 1; k <= NAT_P; ++k)
          f(J.Control.Atom_Params.Value(a, k), J.Control.Atom_Params.Code(a, k), J.Control.Atom_Params.Num(a, k));
    before += nat;
  }
}

}  // namespace tavrel::code_places
