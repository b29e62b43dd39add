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

// NPAR: the number of refined parameters of the run that the parameter arrays hold.
int Listing_NPAR();

// Resets the state for a call: flags for parameters 1..npar, no clamp.
void Reset_Listing_Call(Listing_Call& call, int npar);

// ---- Multipliers ----
// The multiplier held in a code array entry of parameter n. While the codes are decoded the
// entry is the multiplier itself; an encoded code word sign(m) (10 n + |m|) is read as well.
double Code_Multiplier(double code, int n);
// Multiplies the multiplier held in code by f, in the form the entry has.
void Scale_Multiplier(double& code, int n, double f);

// ---- Shift rule ----
// Applies the cycle's shift of parameter n (multiplier m, relaxation factor r) to value: shift
// and sigma receive the shift computed and the standard deviation; both 0 when n = 0 or n is
// above NPAR (not refined). The value goes through the limits when the control file has a
// limits block. Does not make the record (Record_Shift does).
void Shift_Value(double& value, int n, double m, double r, double& shift, double& sigma,
                 Listing_Call& call);
// The record of parameter n: the first occurrence with m > 0 in the call stores value, sigma,
// shift in VALX, SVALX, DVX. True when this occurrence made it.
bool Record_Shift(double value, int n, double m, double shift, double sigma, Listing_Call& call);
// Shift_Value then Record_Shift.
void Shift_And_Record(double& value, int n, double m, double r, double& shift, double& sigma,
                      Listing_Call& call);

// The limits step of one occurrence: value (in/out), the computed shift, the multiplier of this
// occurrence, parameter n; a clamp is added to clamped. The first occurrence of a limited
// parameter in the call makes the limit test and keeps the parameter's own applied shift in
// SHF(n) (applied change / multiplier); later occurrences move by SHF(n) x their multiplier, so
// parameters tied by multipliers stay tied after a clamp. A zero shift moves nothing.
void Apply_Shift_Box(double& value, double shift, double mult, int n, std::vector<int>& clamped);

// ---- Blocks of one phase and of one pattern ----
// Background coefficients of a powder pattern; shift and sigma are the work arrays of the
// pattern's global parameters (index 1..300).
void List_Background_Params(int pattern, bool listed, bool final, std::vector<double>& shift,
                            std::vector<double>& sigma);

// ---- Output ----
// Writes text (lines separated by '\n') to the listing, the summary or the .rpa file, when that
// unit is open.
void Out_Line(std::string_view text);
void Sum_Line(std::string_view text);
void Rpa_Line(std::string_view text);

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
