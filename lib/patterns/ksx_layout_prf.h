// The profile result files (.prf) written by the refinement program, in all their layouts: the
// text waves for IGOR, the older block layout ("3111" on line 2), the column layouts +3 and -3
// (told apart by the length of their column heading) and the single-crystal list
// (" Sinthet/lamb" on line 2). One parser reads them all and returns the values as written; the
// plotting programs apply their own corrections of the abscissa, their phase rows and limits.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

enum class Prf_Layout { Unknown, Igor_Waves, Blocks, Columns_Plus3, Columns_Minus3, Single_Crystal };

// One reflection as the file gives it. Fields a layout does not write stay 0.
struct Prf_Reflection {
  double position = 0.0;  // as written (no instrument correction)
  double marker = 0.0;    // tick height (column layouts, IGOR)
  int code = 0;           // packed reflection code (block layout)
  int h = 0, k = 0, l = 0;
  int vk = 0;             // propagation-vector index
  int wave = 0;           // the satellite / wavelength field after vk (+3 layout)
  int phase = 0;          // phase of its block (IGOR); 0 where the layout has no phase field
  std::string text;       // the rest of the line after h, k, l (single crystal)
};

struct Profile_Result {
  Prf_Layout layout = Prf_Layout::Unknown;
  std::string title;  // line 1 as read (empty for IGOR files)

  int nphases = 0;
  int npts_declared = 0;
  double lambda1 = 0.0, lambda2 = 0.0;
  double zero = 0.0, c1 = 0.0, c2 = 0.0;  // zero and the two shift terms (TOF: dtt1, dtt2)
  X_Kind x_kind = X_Kind::Two_Theta;
  bool x_code_given = false;  // the header carried the x code (0 2theta, 1 TOF, 2 energy)
  int columns = 0;            // items on line 2 of the column layouts (7 or 8)
  double thmin = 0.0, thmax = 0.0, step = 0.0;  // block layout

  // The points as written: x, observed, calculated and background (column layouts); sigma and
  // difference/sigma per reflection line in the single-crystal list.
  std::vector<double> x, yobs, ycalc, background, sigma;
  bool observed = true;  // false for an IGOR file of a calculation only (yobs = ycalc)

  std::vector<int> reflections_per_phase, vectors_per_phase;
  std::vector<std::array<double, 3>> vectors;  // propagation vectors, phase by phase
  std::vector<std::string> vector_lines;       // their lines as written
  std::vector<Prf_Reflection> reflections;
  std::vector<std::array<double, 2>> excluded;  // low, high as written
  int excluded_declared = 0;

  int missing_begin_line = 0;  // IGOR: first WAVES block whose "BEGIN" line is missing (0: none)
  bool igor_closed = false;    // IGOR: the command lines were reached
  // IGOR: the WAVES blocks in the order of the file: whether the BEGIN line is missing, and the
  // point lines of a profile block (0 for the other blocks).
  struct Igor_Block {
    bool missing_begin = false;
    int points = 0;
  };
  std::vector<Igor_Block> igor_blocks;

  // With end_keeps_values: the list the file ended in ("excluded count", "excluded", "vectors",
  // "vector indices"; empty when whole) and the line that was awaited.
  std::string ended_in;
  int ended_at = 0;
  // Block layout: the reflections, from the first, whose vector index is known (all of them
  // when the file has no vectors).
  int vector_indices_read = 0;

  Layout_Failure failure;
  bool ok() const { return !failure; }
};

// What a reader asks beyond the plain layouts.
struct Prf_Options {
  // Line 2 that begins with this text is the single-crystal list.
  std::string_view single_crystal_start = " Sin";
  // The propagation-vector lines are texts (vector_lines): any line is taken; vectors holds the
  // three numbers of a line that has them, zeros for one that has not. Without it a vector line
  // must hold three numbers in fields of 10.
  bool vectors_as_text = false;
  // An end of file in a line the reader tests is no failure: the reading goes on with the values
  // it has. A missing line 1 or 2 reads as blank; the block layout keeps its points and
  // reflections when the file ends in the lists after them (ended_in, excluded and vector_lines
  // hold what was read). An end before the points or reflections are whole still fails: they
  // would be counted though the file does not hold them.
  bool end_keeps_values = false;
  // The block layout's reflection codes strictly by their fields of 10, eight a line (a line
  // read as blank-separated items otherwise, the fields of 10 only where codes run together).
  bool codes_by_fields = false;
  // The excluded-region count as written, also below 0 (no region is then read); without it a
  // negative count is a fault of its line.
  bool excluded_count_as_read = false;
};

// Reads a profile result file from its first line. Failure keys: "title", "line 2", "header"
// (the line after "3111"), "counts", "vectors", "excluded count", "excluded", "heading",
// "points", "reflections", "observed", "calculated", "codes", "positions", "vector indices",
// "reflection" (single crystal) and for IGOR files the names of its lines (the WAVES line whose
// "BEGIN" line the file ends before, "X Y",
// "X Yobs Ycalc Ydiff", "X_ref    Ydiff", "ALOW Ydiff", "AHIGH Ydiff", "IGOR").
Profile_Result read_profile_result(Line_Source& source);
// The same, the single-crystal list told by a line 2 that begins with single_crystal_start (the
// first reader: " Sin").
Profile_Result read_profile_result(Line_Source& source, std::string_view single_crystal_start);
Profile_Result read_profile_result(Line_Source& source, const Prf_Options& options);
// A block of count values, per_line to a line, each a fixed field of width columns every stride
// columns (reals with decimals implied decimals, integers within the int range); a block of no
// values still takes its line.
enum class Block_Read { Whole, Ended, Bad_Field };
Block_Read read_fixed_block(Line_Source& in, long long count, int per_line, std::size_t width, int decimals,
                            std::size_t stride, std::vector<int>& out);
Block_Read read_fixed_block(Line_Source& in, long long count, int per_line, std::size_t width, int decimals,
                            std::size_t stride, std::vector<double>& out);
// One point line of the column layouts +3 and -3 (x, observed, calculated, difference and
// background in their fixed columns), appended to r; false when a field does not read.
bool column_point(std::string_view line, Profile_Result& r);

}  // namespace KSX_Pattern_Layouts
