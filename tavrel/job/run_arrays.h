// The dynamic arrays sized from the run dimensions, and the memory they take. A block of the refinement job.
#pragma once

#include <cstdint>
#include <vector>

#include "tavrel/model/dimensions_types.h"
#include "tavrel/model/global_arrays_types.h"

namespace tavrel::job {

struct Refinement_Job;

struct Run_Arrays {
  // No array allocated.
  Run_Arrays() = default;
  // Every array allocated, in the order of the allocation table (tavrel/global_arrays.cpp),
  // with the shapes that the dimensions and the number of patterns give; memory_limit becomes
  // Memory_Limit. An allocation that fails reports and stops (Allocation_Error on the job J); what
  // was allocated before it is released with the block. The arrays go with the block.
  Run_Arrays(Refinement_Job& J, const Run_Dimensions_Type& dims, int num_patterns, std::int64_t memory_limit = 0);

  // ---- tavrel/global_arrays.h ----
  // ---- Parameter block (Param_Arrays) ----
  ksx::Array<std::string, 1> NAMPAR;  // names of the refined parameters (20 characters)
  ksx::Array<int, 1> ILI, NUMPAR, JPOUT, IANA;
  ksx::Array<double, 1> SHF, VLIM1, VLIM2;
  ksx::Array<int, 1> VL_Ch;
  ksx::Array<double, 1> DERIV, VX, DVX;
  ksx::Array<double, 1> VALX, SVALX;  // 0:MaxPARAM
  ksx::Array<double, 2> RJAC;         // normal matrix
  // ---- Overlap block (Overlap_Arrays) and solutions ----
  ksx::Array<double, 1> TANN, TANN2, HSS;
  ksx::Array<double, 2> DERSTO;
  ksx::Array<double, 2> SOLUC;
  // ---- Reflection block (Refl_Arrays) ----
  ksx::Array<int, 2> SPEC_REF, IREFS;
  ksx::Array<Extra_SX_Info, 2> extraSXinfo;
  ksx::Array<Wght_Record, 1> WGHT;
  ksx::Array<int, 2> MLT, ICOD, IHKL;
  ksx::Array<char, 2> Code_ph;
  ksx::Array<double, 2> FF, FHASEN, HALFL, HALFG, GAM, GGI, CCI, ALFI, BETI, SL_I, DL_I,
      ASFA, BSFA, FOBS, SIGM, CORR;
  ksx::Array<double, 3> REFS;
  ksx::Array<std::complex<double>, 2> Mhv;
  // ---- Point block (Point_Arrays) ----
  ksx::Array<double, 2> TXV, Y, VAR, YC, BK;
  ksx::Array<long long, 2> KR;  // first + MaxREFLX * last, in 64 bits for patterns of many reflections
  ksx::Array<int, 2> IWW;
  // Bytes of the arrays allocated now.
  std::int64_t Allocated_Memory = 0;
  // Ceiling of Allocated_Memory in bytes (0 = none): an array that would pass it fails as an
  // allocation without memory does.
  std::int64_t Memory_Limit = 0;
  // Per array of the allocation table (tavrel/global_arrays.cpp): whether the job holds it, and
  // the bytes it takes.
  struct Held_Array {
    bool allocated = false;
    std::int64_t bytes = 0;
  };
  std::vector<Held_Array> Held_Arrays;
};

}  // namespace tavrel::job
