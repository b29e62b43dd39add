// The free text layouts: the free format (a "Thmin Step Thmax" line, or a BANK line, followed by
// the counts on that constant step) and the x, y, sigma layout (XYSIGMA: an optional XYDATA
// heading with INTER and TEMP, then one point a line).
#pragma once

#include <string>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// The free format. Before the data: comment lines ("!" or "#" after the leading blanks) are
// passed over; at most seven text lines (the first is the title; Free_Options may allow more); then either the header line
// "Thmin Step Thmax [title]" (TSAMP t on it or on a text line gives the sample temperature) or a
// BANK line (bank number and point count in columns 5-41, Thmin and Step in columns 47-90). The
// header gives at least one point: the count is the integer part of (Thmax - Thmin)/Step + 1.5.
// Then npts counts in free format over as many lines as needed (the rest of the last line is
// passed over). The result has constant_step, xmin, step, xmax, x, y, title, bank, t_sample and
// the text lines in header.
// What the library's pattern reader asks beyond the plain layout; the defaults are the layout
// above.
struct Free_Options {
  // TSAMP is taken only from a text line of at least three words (not from the header line),
  // and a TSAMP without a number after it sets the temperature to 0.
  bool tsamp_on_text_lines = false;
  // The library's title rule: the title after the third number starts in the second column
  // after the end of the first place where the third word's text stands in the line, leading
  // blanks kept.
  bool library_title_rules = false;
  // A header line with a step of at most 1e-6 is refused (Bad_Step, key "Step"), and a grid of
  // fewer than 11 points, Thmin above Thmax or Step above Thmax (Too_Few_Points), BANK line too
  // (whose step is checked by that grid rule only).
  bool grid_rules = false;
  // The refinement program's reader: a comment has "!" or "#" in the first column and a BANK
  // line starts in the first column; TSAMP is taken from the "Thmin Step Thmax" line only, and
  // a TSAMP without a number after it sets the temperature to 0.
  bool first_column_header = false;
  // The lines before the counts are cut to this many characters; the counts are read whole.
  std::size_t heading_width = std::string::npos;
  // The text lines allowed before the header line.
  int max_text_lines = 7;
  // A BANK line is a header line; without it a BANK line is a text line like any other.
  bool bank_header = true;
  // Comment lines are not passed over: they are text lines like any other and count among
  // max_text_lines.
  bool comments_are_text_lines = false;
  // The header line is any three finite numbers, whatever their step and count, and the counts
  // are not read: the caller checks the range and reads them with read_free_counts.
  bool range_unchecked = false;
};

Layout_Result read_free_format(Line_Source& in);
Layout_Result read_free_format(Line_Source& in, const Free_Options& options);
// The n counts of a free-format result read with range_unchecked, in free format from the next
// line on, and their x on the grid of xmin and step; false with the failure set in r.
bool read_free_counts(Line_Source& in, std::size_t n, Layout_Result& r);

// The note of a free-format result whose header is a BANK line, and the detail of a count that is
// not finite (the key holds the item).
inline constexpr const char* Bank_Line_Note = "BANK line";
inline constexpr const char* Intensity_Not_Finite = "an intensity is not a finite number";

// What an x, y, sigma file declares besides its points.
struct XY_Sigma_Result {
  Layout_Result data;         // x and y multiplied by the INTER factors, esd (0: not given)
  bool heading = false;       // the file starts with XYDATA
  double fac_x = 1.0;         // INTER multipliers (a factor not above 0 is 1)
  double fac_y = 1.0;
  int inter_mode = 0;         // 0 points as they are, 1 resample on inter_step, 2 given on that step
  double inter_step = 0.0;
  bool inter_given = false;
  int text_lines = 0;         // lines before the first point (comment lines included)
  std::string scat_var;       // "Scattering variable:" or Legend_X
  std::string legend_y;       // Legend_Y
};

struct XY_Options {
  bool sigma_optional = false;  // a line "x y" is a point without sigma (esd 0)
  // The library's pattern reader: a line of zeros before ten points is a point; without the
  // heading the first line is only the title and INTER and TEMP are not read.
  bool zero_point_before_ten = false;
  bool plain_first_line_title = false;
  // The library's pattern reader: an INTER code other than 0, 1 and 2 resamples as 1 does.
  bool any_inter_code = false;
  // The library's pattern reader: the TEMP number is read from columns 5 to 80, and a TEMP line
  // without a number there gives both temperatures 0.
  bool temp_unread_zero = false;
  // The refinement program's reader: without the heading lines 1 to 6 are comments and the
  // points start at line 7; with it INTER and TEMP are read from lines 2 to 6 only (the INTER
  // word is the line's first item, the TEMP number stands in columns 5 to 80) and the lines
  // after them up to the first one that starts with two numbers are passed over. Among the
  // points, blank lines and lines with "!" or "#" in the first column are passed over.
  bool six_comment_lines = false;
  // A point whose |x|, y and sigma as written are all below this is dropped wherever it stands
  // (0: the rule of zeros above).
  double zero_tolerance = 0.0;
  // A sigma of zero or below is 1 when another point gives one; when none does, every esd is 0.
  bool missing_sigma_one = false;
  // Limits of a time-of-flight range on x as written, before fac_x: a limit above 1 drops the
  // points beyond it.
  double tof_min = 0.0, tof_max = 0.0;
};

// The x, y, sigma layout. With the XYDATA heading, lines 2 to 6 are the heading (INTER fac_x fac_y
// mode step, TEMP t, TITLE text, "Scattering variable:", Legend_X, Legend_Y); without it the
// header ends at the first line that starts with two numbers, and the same keywords are taken
// from the lines before it. Points: "x y [sigma]" a line, blank and comment lines passed over; a
// line of two numbers is a point only when the options allow a missing sigma; a
// point of zeros is no point, and after ten points it ends the data. The INTER factors are
// applied to x, y and sigma; resampling (mode 1) is left to the caller.
XY_Sigma_Result read_xy_sigma(Line_Source& in, const XY_Options& options = {});

}  // namespace KSX_Pattern_Layouts
