/*
 * Prints the points of one pattern to the listing, as a paged table and as a character plot, and
 * writes its calculated values to a data file. The three entry points do not depend on one
 * another; they read the 1-based point arrays of J and leave them unchanged. Small helpers lay out
 * the table rows and turn values into plot columns.
 */
#include "tavrel/exports/pattern_files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

void listing(const std::string& t) { Put_Lines(Unit::Listing, t); }

std::string point_group(job::Refinement_Job& J, int i, int p) {
  const char* xf = J.Control.Uni(p) == 0 ? "(1x,f7.3,3f8.0)" : "(1x,f7.0,3f8.0)";
  return fixfmt::write(xf, J.Arrays.TXV(i, p), J.Arrays.Y(i, p), J.Arrays.YC(i, p), J.Arrays.VAR(i, p));
}

// The row of a page whose first point is b + 1: points b + k, b + 60 + k, ... for groups.
std::string table_row(job::Refinement_Job& J, int p, int b, int k, int groups) {
  // Points run down a column of 60 before the next group starts: with b = 240, k = 1 and four
  // groups the row holds points 241, 301, 361 and 421.
  std::string row;
  for (int c = 0; c < groups; ++c) row += point_group(J, b + 60 * c + k, p);
  return row;
}

// Column of a plot mark, limited to 2..120.
int plot_column(double value, int step, int offset) {
  // The limits of 1.0e15 keep the conversion to an integer defined for huge values. The step must
  // not be zero, because it divides. For example, 1234 at 50 per column with offset 2 gives 24 + 2
  // = column 26.
  const double t = std::trunc(value);
  const long long v = static_cast<long long>(std::clamp(t, -1.0e15, 1.0e15));
  return static_cast<int>(std::clamp<long long>(v / step + offset, 2, 120));
}

}  // namespace

void List_Pattern_Points(job::Refinement_Job& J, int p) {
  const int n = J.Control.NPTS(p);
  const char* text = J.Control.Uni(p) == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                     : J.Control.Uni(p) == 2 ? "Energy   YOBS    YCALC VARIANCE "
                                   : "2THETA   YOBS    YCALC VARIANCE ";
  std::string header = "1 ";
  for (int c = 0; c < 4; ++c) header += text;
  const int pages = n / 240;
  if (pages == 0) {
    listing(header);
    listing(" ");
  }
  for (int pg = 0; pg < pages; ++pg) {
    listing(header);
    for (int k = 1; k <= 60; ++k) listing(table_row(J, p, 240 * pg, k, 4));
    listing("");
  }
  const int rest = n - 240 * pages;
  if (rest <= 0) return;
  listing("");
  listing(header);
  // With 130 points left, full is 2 and r is 10, so rows 1 to 10 carry three groups and rows 11 to
  // 60 carry two. With fewer than 60 left, the rows after r are empty lines.
  const int full = rest / 60, r = rest - 60 * full;
  for (int k = 1; k <= 60; ++k) listing(table_row(J, p, 240 * pages, k, k <= r ? full + 1 : full));
}

void List_Pattern_Points_B(job::Refinement_Job& J, int p, int& sy, int& sd) {
  if (sy == 0) sy = 50;
  if (sd == 0) sd = 50;
  listing("1" + std::string(30, ' ') + Quoted_Title(J));
  listing("");
  std::vector<long long> top, bottom;
  for (int j = 1; j <= 12; ++j) {
    top.push_back(10LL * j * sy);
    bottom.push_back(10LL * (j - 6) * sd);
  }
  listing(" " + fixfmt::write("(12i10)", top));
  listing(" " + fixfmt::write("(12i10)", bottom));
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    std::string line(120, ' ');
    line[0] = line[60] = line[119] = '.';
    const int jo = plot_column(J.Arrays.Y(i, p), sy, 2);
    // Column jo lies in 2..120, so index jo - 2 exists and just the right-hand neighbour needs a
    // test. Marks set later replace earlier ones: '-' covers '+', and '*' covers both.
    line[jo - 2] = '0';
    line[jo - 1] = '+';
    if (jo <= 119) line[jo] = '0';
    line[plot_column(J.Arrays.YC(i, p), sy, 2) - 1] = '-';
    // Offset 61 puts a zero difference on the dot in the middle of the line.
    line[plot_column(J.Arrays.Y(i, p) - J.Arrays.YC(i, p), sd, 61) - 1] = '*';
    // Every tenth line, from the first point on, shows x in columns 114 to 119; marks that fall
    // there are hidden.
    if ((i - 1) % 10 == 0)
      listing(" " + line.substr(0, 113) + fixfmt::F(J.Arrays.TXV(i, p), 6, 2) + line.substr(119, 1));
    else
      listing(" " + line);
  }
}

void Write_Calc_File(job::Refinement_Job& J, int p, double y_max) {
  const std::string data = fixfmt::trimmed(J.Status.File_Names(p));
  const std::string name = data + ".calc";
  const int unit = Open_Result_File(J, name);
  if (unit < 0) {
    return;
  }
  const auto put = [unit](const std::string& t) { Put_Lines(unit, t); };
  const int n = J.Control.NPTS(p);
  const double x1 = J.Control.X_Limit_1(p), x2 = J.Control.X_Limit_2(p);
  const std::string title = Quoted_Title(J);
  // A step of zero also takes the x-y layout, since the other layout divides by the step.
  if (J.Control.Constant_Step(p) != 1 || J.Control.Step(p) == 0.0) {
    put("XYDATA");
    put("! Calculated pattern for data  file: " + data);
    put("! Calculated pattern using PCR file: " + fixfmt::trimmed(J.Status.File_Names(0)));
    put("! Step size is not constant");
    put("! TITLE: " + title);
    put(fixfmt::write("(a,f10.3)", "TEMP  ", J.Control.Tsample(p)));
    if (n >= 1) {
      const std::vector<double> x(&J.Arrays.TXV(1, p), &J.Arrays.TXV(1, p) + n);
      const int i1 = std::max(1, KSX_Math_General::locate_r(x, n, x1));
      const int i2 = std::min(n, KSX_Math_General::locate_r(x, n, x2));
      for (int i = i1; i <= i2; ++i) put(fixfmt::write("(2f14.4)", J.Arrays.TXV(i, p), J.Arrays.YC(i, p)));
    }
  } else {
    put("! Calculated Pattern for " + data);
    put("! TITLE: " + title);
    put(fixfmt::write("(3f15.6,a,f10.3)", x1, J.Control.Step(p), x2, "   TSAMP ", J.Control.Tsample(p)));
    // Only points of the pattern are written, also when the plot range reaches beyond them.
    const int j1 = std::max(1, static_cast<int>((x1 - J.Control.Thmin(p)) / J.Control.Step(p) + 1.05));
    // Of the 1.05, 1 makes the index 1-based and 0.05 absorbs rounding: from Thmin 10 with step
    // 0.02, a limit of 10.04 gives 3.05 and so point 3, even if the quotient comes out just below
    // 2.
    const int j2 = std::min(n, static_cast<int>((x2 - J.Control.Thmin(p)) / J.Control.Step(p) + 1.05));
    const char* format = y_max < 100.0     ? "(8(f7.4,1x))"
                         : y_max < 1000.0  ? "(8(f7.3,1x))"
                         : y_max < 1.0e4   ? "(8(f7.2,1x))"
                         : y_max < 1.0e5   ? "(8(f7.1,1x))"
                                           : "(8(f9.0,1x))";
    std::vector<double> values;
    for (int j = j1; j <= j2; ++j) values.push_back(J.Arrays.YC(j, p));
    if (!values.empty()) put(fixfmt::write(format, values));
  }
  Close_Result_File(J, unit);
}

}  // namespace tavrel
