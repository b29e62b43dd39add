// The microstructure files: one point per reflection of a Williamson-Hall plot (d*, beta*) or of
// an average size-strain plot, and the sequential microstructure file of a sequential refinement.
//
// WHP / ASS (written by the plotting program): after the comment lines, two or five free-format
// numbers a line (x, y and optionally h, k, l); blank lines and comments ("!", "#", "REM") are
// passed over.
//
// TVMIC (the refinement program's .mic file): fixed columns, s = 1/d in columns 1-10, beta* in
// 71-80, h, k, l in 111-116, 117-122, 123-128; a line whose s is below Mic_Store_Eps (a blank line
// reads as 0) ends the data.
//
// IPC (the profile fit): 19 free-format numbers a line (d* the second, beta* the fifteenth), or 22
// with h, k, l last (the first line decides); a blank line, a shorter line or d* below
// Mic_Store_Eps ends the data.
//
// Sequential .mic: line 2 holds "Number of data files:" and the count N; then N blocks, each a
// heading line (Seq_Mic_Heading) followed by one line per reflection (h, k, l in the columns of
// the TVMIC layout, the apparent size and the maximum strain as its words 10 and 11); a blank line
// ends a block.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// The smallest d* (or s) of a point: below it a line ends the data.
inline constexpr double Mic_Store_Eps = 1.0E-6;

struct Mic_Point {
  double x = 0.0, y = 0.0;  // as written: d* (or s) and beta* for TVMIC and IPC, the plot's x and y for WHP/ASS
  int h = 0, k = 0, l = 0;  // with hkl only
};

struct Mic_List {
  std::vector<Mic_Point> points;
  bool hkl = false;  // the file gives h, k, l
};

// Lines are read as 132 characters. Failure keys: "columns" (Bad_Layout at the first line: it has
// neither 2 nor 5 items), "values" (Bad_Value: a line with too few numbers or an item that is no
// finite number).
bool read_whp_ass(Line_Source& source, Mic_List& list, Layout_Failure& failure);
// The same from the next line on, with the number of columns (2 or 5) counted by the caller from
// the first data line, which is read again as data; any other count fails there (Bad_Layout
// "columns" at the next line).
bool read_whp_ass_points(Line_Source& source, std::size_t cols, Mic_List& list, Layout_Failure& failure);
// Lines are read as 256 characters, every field of the layout. Failure key: the field that holds
// no number, or s or beta holding an infinity or NaN ("s", "HGo", ..., "beta", ..., "h", "k", "l",
// ..., "Beta_TCH").
bool read_tvmic(Line_Source& source, Mic_List& list, Layout_Failure& failure);
// Lines are read as 256 characters. Failure key "values": one of the first 19 (22) items is no
// number, or d*, Beta* or h, k, l an infinity or NaN.
bool read_ipc(Line_Source& source, Mic_List& list, Layout_Failure& failure);

// ---- Sequential microstructure file.

// The heading line of each block (compared with the line left-adjusted, over its own length).
inline constexpr std::string_view Seq_Mic_Heading =
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain";

// The reflections of the first block: h, k, l of each line after the first heading line up to a
// blank line or the end (an index that does not read is 0). Failure: Missing_Key "heading" when
// the file has no heading line.
bool read_seq_mic_reflections(Line_Source& source, std::vector<std::array<int, 3>>& hkl, Layout_Failure& failure);

enum class Mic_Quantity { Size, Max_Strain };  // word 10 or word 11 of a reflection line

// The quantity of reflection (1-based) of the reflections lines of each block, one value per
// block: values.size() is the N of line 2 (0 when it announces none). Failure keys: "Number of
// data files:" (line 2 missing, without the key or without a count of 0 or more after its colon),
// "reflection" (Bad_Value, line 0: reflection is not one of the reflections),
// "heading" (End_Of_File before a block's heading), "reflection" (End_Of_File inside a block),
// "word" (Bad_Value: the line of the reflection has too few words or its word is no finite number).
bool read_seq_mic_values(Line_Source& source, int reflections, int reflection, Mic_Quantity quantity,
                         std::vector<double>& values, Layout_Failure& failure);

}  // namespace KSX_Pattern_Layouts
