// Frames of the two-dimensional detector of QC5: each frame a corrected 128 x 128 image placed on
// a common 2theta grid, the 2theta-height image written to "qc5.bin", and a central band of cells
// integrated vertically, with the curvature of the Debye-Scherrer rings, into a powder pattern.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_instrm_data.h"
#include "tools/harvel/harvel.h"

namespace harvel {

// Rows of a frame's values in the numor record (per frame: time, monitor, total counts, angles).
inline constexpr int Frame_Monitor_Row = 2, Frame_Angle_Row = 4;

// Failures set the instrument-data module's error state. A 2theta-height image that cannot be
// written (or would replace one of H's inputs) is said on the screen and clears *image_written (the pattern is still made).
void Calc_Detector_Frames(Harvel_State& H, const std::vector<KSX_Instrm_Data::Powder_Numor_Type>& numors,
                          int n, const std::vector<bool>& active, const std::array<bool, 128>& excluded,
                          KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                          std::optional<double> monitor = std::nullopt,
                          std::optional<double> percentage = std::nullopt,
                          const KSX_Instrm_Data::Calibration_Type* calibration = nullptr,
                          bool* image_written = nullptr);

// Forgets the calibration held from an earlier call (efficiencies 1, every cell active).
void Reset_Held_Calibration();

}  // namespace harvel
