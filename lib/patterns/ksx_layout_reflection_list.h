// The reflection list and the values of a refinement control file that the hkl tools start from.
//
// Reflection list (.txt): after the comment lines, one reflection a line: its position (the first
// number of the line, up to the first blank or tab) and a free text after it (the Miller indices,
// for example); blank lines are passed over. Lines are read as 132 characters.
//
// Control-file values: the comment markers that the refinement program writes into its control
// file: the cell line follows the cell heading, the wavelength line follows "! lambda1", and the
// space-group symbol stands before "<--Space group symbol". Each value is looked for from the top
// of the file, at the first line holding its marker (the wavelength marker in any case of
// letters: the writer puts "! Lambda1"); lines are read as 256 characters. The cell and the
// wavelength are read in free format from the line after their marker on, running over further
// lines until the six values (or the one) are read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

struct Reflection_List {
  std::vector<double> position;
  std::vector<std::string> text;  // left-adjusted, without trailing blanks; empty when the line has none
  std::vector<int> line;          // the line of the file of each reflection
};

// Failure: Bad_Value "position" at the line whose first field is no finite number.
bool read_reflection_list(Line_Source& source, Reflection_List& list, Layout_Failure& failure);

inline constexpr std::string_view Control_Cell_Marker = "!     a          b         c        alpha      beta       gamma";
inline constexpr std::string_view Control_Wave_Marker = "! lambda1";
inline constexpr std::string_view Control_Group_Marker = "<--Space group symbol";

struct Control_File_Values {
  std::optional<std::array<double, 6>> cell;  // a, b, c, alpha, beta, gamma
  std::optional<double> wavelength;
  std::optional<std::string> space_group;  // left-adjusted, cut to 20 characters, trimmed
  int space_group_line = 0;                // the line of the file that holds it (0: none)
  // Value lines after a marker that do not read (Bad_Value, key "cell" or "wavelength", at the line
  // of the item that is not a number; End_Of_File when the file ends before the values are read);
  // the value is then absent.
  std::vector<Layout_Failure> faults;
};

// Each value from its first marker (the source is rewound before each search).
Control_File_Values read_control_file_values(Buffer_Source& source);

}  // namespace KSX_Pattern_Layouts
