// The blocks of the cycle listing: the shift rule that moves every refined value, the state one
// call of List_Atom_Shifts shares among its blocks, the per-phase and per-pattern blocks, and the
// output helpers for the listing (unit 7), the summary (unit 8) and the refined-parameter file
// (unit 2).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"

namespace tavrel {

// State of one call of List_Atom_Shifts, shared by its blocks.
struct Listing_Call {
  bool Listed = false;  // write the listing blocks
  bool Final = false;   // write the summary blocks and the .rpa records
  // Record flags, one per parameter number 1..NPAR (index 0 unused): the first occurrence with a
  // positive multiplier makes the record VALX, SVALX, DVX.
  std::vector<char> Recorded;
  // Parameters clamped to a limit in this call: -n lower limit, +n upper limit. Kept apart from
  // JPOUT, which holds the boundary codes of the limits lines.
  std::vector<int> Clamped;
  // Phases whose propagation vectors have been shifted in this call (index phase).
  std::vector<char> Vectors_Shifted;
  // Method label of each pattern ("L.S." or "M.L."), handed to the agreement-factor writer.
  ksx::Array<std::string, 1> Method_Labels;
};

// Per-call tables of the phase block (slot 1..800), read by the listing of that phase.
struct Phase_Call_Tables {
  std::vector<double> Shift, Sigma;      // per slot
  std::vector<double> Before;            // per slot: the value before this cycle's shift
  std::vector<char> Recorded_Here;       // per slot: its occurrence made the record (VALX)
  std::array<double, 6> Cell{}, Cell_Sigma{}, Cell_Change{};
  std::vector<std::array<double, 3>> Vector_Shift, Vector_Sigma;  // per propagation vector
  // Domain fractions 1..N_Domains of an integrated-intensity phase with their deviations
  // (index 0 unused; empty for a phase without domains).
  std::vector<double> Domain_Fraction, Domain_Sigma;
};

}  // namespace tavrel
