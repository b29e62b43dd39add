// File units of the Fourier program's files.
#pragma once

namespace fourier {

inline constexpr int Input_Unit = 10;
inline constexpr int Listing_Unit = 11;
inline constexpr int Hkl_Unit = 12;
inline constexpr int Atom_Unit = 13;
inline constexpr int Peaks_Unit = 14;
inline constexpr int Bin_Unit = 15;
inline constexpr int Mem_Unit = 16;

}  // namespace fourier
