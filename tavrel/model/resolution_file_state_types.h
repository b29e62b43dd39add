// Reader state and item count of the instrumental resolution file (resolution_file.h).
//
// Instrumental resolution file (.irf) of a pattern: read into the pattern's Resolution_Params
// record (control_data.h) and into some of its control fields, in the layout chosen by Res and
// Uni:
//   Res 4: table of 2theta (or energy), HG, HL;  Res 8: the same with S_L and D_L;
//   other Res with Uni 1: time-of-flight keywords (conversion constants, sigma, gamma, alpha,
//     beta coefficients and d-spacing tables) up to END;
//   other Res: constant-wavelength and energy keywords, then the line of U V W X Y Z of the
//     first wavelength and, when the next line holds six numbers, of the second.
// The first line of the file is its title. Keywords are upper case from column 1 (after the
// line is left-adjusted); lines that begin with "!" or "#" are comments. Consecutive patterns
// that name the same file read consecutive parts of it after one title.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// Input state of the open resolution file: one line of push-back, the line count and the name.
struct Irf_Input_State {
  std::optional<std::string> pending;
  int line_count = 0;
  std::string open_name;
};

}  // namespace tavrel
