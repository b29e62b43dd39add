// Result files that outside refinement programs write for plotting: the observed and calculated
// profile, and where the file has them the reflections, their phases and the excluded regions.
//
// Rietan plot file (.pat): an Igor text file of blocks. A header line ("WAVES/O twoth, yobs, ycal,
// delta, bg", "WAVES/O xphase_N", "WAVES/B/O h_N", "WAVES Excrg N", "WAVES/O xrefl, yrefl",
// "WAVES/O xppp") is followed by "BEGIN", the block's lines and "END". The profile lines hold
// 2theta, yobs, ycalc, the difference and the background; a line of NaN only is a gap and is
// passed over. A line starting "X" (an Igor command) or "END" ends the data; "IGOR" is passed over.
//
// Vavude plot file (.gra): groups of four numbers (x, yobs, ycalc, the fourth column) in free
// format, running over lines as they come.
//
// XND profile file (.PLG): one point a line (x, yobs, ycalc and, without a reflection file, the
// fourth column); a comment ("#") on the first line, or right after a comment that started the
// point list again, is the title; any other comment starts the point list again. Its reflection file (.hkl): two header lines, then one reflection a line in
// fixed columns (phase from 0 in column 7, h k l in I3 from column 9, the wavelength number in
// column 20, the position in F8 from column 22).
//
// Jana profile file (.prf) of the 2000 and 2006 layouts: two header lines of integers (an optional
// "Block" line before each), the reflections up to a line starting " 999", then the profile lines
// (flag-less: 0 yobs ycalc sigma x; or with a sixth item, the point's use flag) up to "999.".
#pragma once

#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// A reflection of a result file: its indices, its phase and wavelength numbers as written (0 where
// the layout has none), its position and the line that holds it.
struct Result_Reflection {
  std::vector<int> indices;
  int phase = 0;
  int wave = 0;
  double position = 0.0;
  int line = 0;
};

// A range of x left out of the fit: low <= high where the file gives its two ends (Rietan); the x
// of the first and the last point of a run of left-out points (Jana).
struct Excluded_Region {
  double low = 0.0, high = 0.0;
  int slot = 0;         // the region's number as written (Rietan); 0 where the file numbers none
  int line = 0;         // the line where the region starts
  std::size_t first_point = 0;  // Jana: the index of its first point
};

struct Outside_Result {
  std::vector<double> x, yobs, ycalc;
  std::vector<double> fourth;    // the fourth column (Vavude; XND read without reflections)
  std::vector<double> esd;       // Jana: the standard deviations as written
  std::vector<int> codes;        // Jana: 1 point used, 0 left out (other values as written)
  std::vector<int> point_lines;  // the line where each point ends
  std::vector<std::vector<int>> earlier_profiles;  // Rietan: the point lines of profile blocks a later one replaced
  std::vector<Result_Reflection> reflections;  // positions (Rietan: of the xphase blocks)
  std::vector<Result_Reflection> labels;       // Rietan: the indices of the h blocks, in file order
  std::vector<Excluded_Region> excluded;
  std::vector<int> missing_begin;  // Rietan: header lines not followed by "BEGIN" (the read goes on)
  int phase_blocks = 0;            // Rietan: the xphase blocks met
  std::string title;               // XND: the last comment that gave the title
  bool has_title = false;          // XND: a comment gave the title (it may be blank)

  // Jana header.
  bool v2006 = false, two_components = false;
  int block_lines = 0;   // "Block" lines before the header lines (only the first block is read)
  // In file order, the "Block" lines met (block) and the lines whose fields were counted (their
  // text as read): the header lines, the second probed reflection line, the first profile line.
  struct Noted_Line {
    bool block = false;
    std::string text;
  };
  std::vector<Noted_Line> noted;
  int x_code = -1;       // 2006: the kind of x of the last header giving one (0 2theta, 1 and 2 TOF, 3 energy)
  bool x_in_d = false;   // 2006: the last header's kind is 2 (TOF shown in d)
  int n_indices = 3;

  // On a fault: the line, and as key the part of the file being read (see each parser).
  Layout_Failure failure;
  bool ok() const { return !failure; }
};

// Keys: "profile header" (the line after the profile header), "line" (a line of a block, an
// unknown block: Bad_Layout), "X, Y, background", "X_ref", "phase digit", "h k l", "region digit",
// "ALOW", "AHIGH", "no profile" (Missing_Key: the file holds no profile block).
bool read_rietan_plot(Line_Source& source, Outside_Result& result);

// Four values a point, read in free format from a new line (a point may run over several lines;
// what a line holds after a point's fourth value is passed over); the end of the file ends the
// points, and a point it cuts off is not one. Key "X Yobs Ycalc" (a bad item).
bool read_vavude_plot(Line_Source& source, Outside_Result& result);

// with_fourth: the points have a fourth column (no reflection file). Key "X Yobs Ycalc".
bool read_xnd_profile(Line_Source& source, bool with_fourth, Outside_Result& result);
// Keys: "header", "phase", "h k l", "wave", "position".
bool read_xnd_reflections(Line_Source& source, Outside_Result& result);

// Keys: "first line" (a header line), "phases" (more than 15 phases), "probe" (the file ends among
// the first reflection lines of a 2000 layout), "dimension" (more than 6 indices), "layout" (the
// reflection lines fit no known layout), "reflection" (End_Of_File before " 999"), "h k l" (a
// reflection line that does not read), "profile" (End_Of_File before "999."), "X Yobs Ycalc".
bool read_jana_profile(Line_Source& source, Outside_Result& result);

}  // namespace KSX_Pattern_Layouts
