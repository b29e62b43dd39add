// The 53 dynamic arrays of the refinement data model, sized per job from the run dimensions
// (dimensions.h) and the job's number of patterns (Pattern_Count, control_data.h).
//
// Lifecycle per job (driven by the control-file reader): the arrays held go, Read_Dimension_File
// reads the dimensions, and the job's arrays block is built from them (job::Run_Arrays's
// constructor); the block's arrays go with it. Allocate_SimAnneal_Profile reshapes Y for the
// simulated annealing. Nothing keeps a shape from one job to the next: Allocate_Global_Arrays
// releases the job's arrays and allocates them all afresh (zero-filled, WGHT at its starting
// value) with the present dimensions. An array that is not allocated is empty (size 0); use
// Global_Array_Allocated(name) to tell "not allocated" from "allocated with no element" (for
// instance the parameter arrays when MaxPARAM is 0).
//
// Shapes, all bounds from 1 unless shown (M = MaxPARAM, O = MaxOVERL, R = MaxREFLX,
// P = MaxPOINT, N = Pattern_Count):
//   parameters  NAMPAR ILI NUMPAR JPOUT IANA SHF VLIM1 VLIM2 VL_Ch DERIV VX DVX (M),
//               VALX SVALX (0:M), RJAC (M, M)
//   overlap     TANN TANN2 HSS (O), DERSTO (O, M); SOLUC (M, 10)
//   reflections SPEC_REF IREFS extraSXinfo MLT ICOD IHKL FF FHASEN HALFL HALFG GAM GGI CCI
//               ALFI BETI SL_I DL_I ASFA BSFA FOBS SIGM CORR (R, N), WGHT (N),
//               Code_ph (R, 50), REFS (R, 6, N), Mhv (3, R)
//   points      TXV Y YC BK KR IWW (P, N), VAR (P, max(N, 2))
// Arrays are allocated in this order (WGHT between extraSXinfo and MLT) and zero-filled; WGHT
// starts as (false, 0.2, 0, 0, 0, 0, 1/3).
//
// Allocated_Memory counts each allocated array as elements x element size, with reals (held in
// double) at 8 bytes, complex at 16, integers at 4 (KR, the packed reflection range of a point,
// at 8), NAMPAR texts at 20 characters, Code_ph at 1 and the records at the size of their fields (extraSXinfo 15 reals, WGHT a logical and 6
// reals).
//
// A failed allocation (no memory, or Memory_Limit exceeded) calls Allocation_Error: it writes
// " => Error allocating <name>", "    Already allocated memory: <I10> bytes" and
// "    Deallocation of memory and stop proceeds", releases every array and stops the program.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>

#include "math/ksx_array.h"

namespace tavrel {

struct Extra_SX_Info {  // additional single-crystal data of a reflection
  std::array<double, 15> Words{};
};
}  // namespace tavrel

// Fifteen reals, all 0 in a new record: arrays of them take zeroed storage as arrays of reals do.
template <>
struct ksx::Zero_Bits<tavrel::Extra_SX_Info> : std::true_type {};

namespace tavrel {

struct Wght_Record {  // per-pattern weighting record of the control file
  bool Refine = false;  // the record's keyword is "refine"
  std::array<double, 6> Coeff{0.2, 0.0, 0.0, 0.0, 0.0, 1.0 / 3.0};
};

// Number of dynamic arrays.
inline constexpr int Num_Global_Arrays = 53;

}  // namespace tavrel
