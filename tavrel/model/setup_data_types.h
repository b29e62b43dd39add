// Values that the run-conditions set-up derives from the control data and that the cycle, the
// listings and the final output read afterwards. Init_Setup_Data clears them at the start of
// every set-up, so nothing of an earlier job survives.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// Intensity-correction table of the .cor file (150 entries a pattern). For Cor = 2 and kind 2,
// Cor_Position holds the uncertainty of each coefficient.
inline constexpr int Max_Cor_Entries = 150;

// Names of the calculation modes 0..18 (15 characters).
inline const std::array<std::string, 19> Calc_Mode_Names = {
    "CM_GENERAL",      "CM_NEUTRONS_N",   "CM_NEUTRONS_NM",  "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",        "CM_XRAYS_MIC",    "CM_XRAYS_RB",     "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N",   "PV_NEUTRONS_NM",  "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",        "PV_XRAYS_MIC",    "PV_XRAYS_RB",     "PV_PROFILEMATCH"};

// Numerical peak profile of Npr = 8 (<code>.shp), read once per run: Num_Prof_Points points
// (1..150) of Num_Prof_Columns columns (1..25), each column with its parameter.
inline constexpr int Max_Num_Prof_Points = 150, Max_Num_Prof_Columns = 25;

// Unit of the magnetic-domain file <code>_mdom.hkl, left open for the intensity calculation.
inline constexpr int Mdom_Unit = 30;
// The line that states the kind of data of a pattern is a field of 132 characters, written whole.
inline constexpr std::size_t Job_Text_Length = 132;

}  // namespace tavrel
