// Cases of the free text layouts: the free format (a Thmin Step Thmax or BANK line and counts)
// and the x, y, sigma layout with and without its XYDATA heading.
#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace layout_cases {

inline std::vector<Case> free_cases() {
  std::vector<Case> cases;

  // A free-format file as a diffractometer's export writes it: a comment, a title, the range
  // with the sample temperature, then ten counts a line.
  const std::string free_head = "! Exported by the diffractometer\nPbSO4 room temperature\n  10.00  0.05  10.55  TSAMP 295.0\n";
  const std::string free_counts = "  100  121  144  169  196  225  256  289  324  361\n  400  441\n";
  {
    Case c;
    c.name = "free_format_range_line";
    c.file_name = "pbso4.dat";
    c.text = free_head + free_counts;
    c.lib_mode = "DEFAULT";
    c.tavrel_ins = 0;
    c.graviel_format = 2;
    c.graviel2006_format = 1;
    c.npts = 12;
    c.points = {{0, 10.00, 100.0, 10.0}, {5, 10.25, 225.0, 15.0}, {11, 10.55, 441.0, 21.0}};
    c.damaged = {
        {"step_zero", "PbSO4\n  10.00  0.00  10.55\n" + free_counts, 2},
        {"counts_short", free_head + "  100  121  144  169  196  225  256  289  324  361\n", 4},
        {"count_not_a_number", free_head + "  100  121  144  169  196  2x5  256  289  324  361\n  400  441\n", 4},
        {"eight_text_lines", "a\nb\nc\nd\ne\nf\ng\nh\n  10.00  0.05  10.55\n" + free_counts, 8},
    };
    cases.push_back(c);
  }
  {
    // Three points: a short scan is still a pattern.
    Case c;
    c.name = "free_format_three_points";
    c.file_name = "short.dat";
    c.text = "Short scan\n 20.0 0.5 21.0\n 16 25 36\n";
    // The library's reader, and graviel-2006 that reads through it, refuse a grid of fewer than
    // 11 points.
    c.lib_mode = "";
    c.tavrel_ins = 0;
    c.graviel_format = 2;
    c.npts = 3;
    c.points = {{0, 20.0, 16.0, 4.0}, {1, 20.5, 25.0, 5.0}, {2, 21.0, 36.0, 6.0}};
    cases.push_back(c);
  }

  // An x, y, sigma file with its heading, as the suite's own writer makes it.
  const std::string heading =
      "XYDATA\nTITLE Y2O3 synchrotron\nCOND: xrays\nFILE: y2o3.xys\nTEMP   295.000     0.000\n"
      "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn\n"
      "! Scatt. Var., Profile Intensity, Standard Deviation\n";
  const std::string points =
      "      20.00000     400.00000      20.00000\n      20.01000     484.00000      22.00000\n\n"
      "! a comment between points\n      20.02000     576.00000      24.00000\n      20.03000     625.00000      25.00000\n";
  {
    Case c;
    c.name = "xysigma_heading";
    c.file_name = "y2o3.dat";
    c.text = heading + points;
    c.lib_mode = "XYSIGMA";
    c.tavrel_ins = 10;
    c.graviel_format = 1;
    c.graviel2006_format = 9;
    c.npts = 4;
    c.points = {{0, 20.0, 400.0, 20.0}, {2, 20.02, 576.0, 24.0}, {3, 20.03, 625.0, 25.0}};
    c.damaged = {
        {"text_among_points", heading + "      20.00000     400.00000      20.00000\n  end of scan\n", 9},
        {"not_finite", heading + "      20.00000     400.00000      20.00000\n      20.01000           nan      22.00000\n", 9},
        {"bad_inter", "XYDATA\nTITLE t\nCOND: xrays\nFILE: f\nTEMP 295.0\nINTER one 1.0 0 0.0\n20.0 400.0 20.0\n", 6},
    };
    cases.push_back(c);
  }
  {
    // The INTER factors scale every x, y and sigma.
    Case c;
    c.name = "xysigma_inter_factors";
    c.file_name = "scaled.xys";
    c.text =
        "XYDATA\nTITLE scaled\nCOND: neutrons\nFILE: scaled.xys\nTEMP 10.0\nINTER 2.0 10.0 0 0.0\n"
        "  10.0  40.0  2.0\n  10.5  48.4  2.2\n  11.0  57.6  2.4\n";
    c.lib_mode = "XYSIGMA";
    c.tavrel_ins = 10;
    c.graviel_format = 1;
    c.graviel2006_format = 9;
    c.npts = 3;
    c.points = {{0, 20.0, 400.0, 20.0}, {1, 21.0, 484.0, 22.0}, {2, 22.0, 576.0, 24.0}};
    cases.push_back(c);
  }
  {
    // Mode 2 without a step, as the suite's XYSIGMA writer marks a pattern on a constant step:
    // the points are taken as they are.
    Case c;
    c.name = "xysigma_constant_step_without_step";
    c.file_name = "written.xys";
    c.text =
        "XYDATA\nTITLE Written back\nCOND: xrays_cw-2theta-  0  - Free format\nFILE: written.xys\n"
        "TEMP    295.000     0.000\nINTER   1.0000  1.0000  2 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn\n"
        "! MONITOR & N POINTS         0.00       4\n! Scatt. Var., Profile Intensity, Standard Deviation \n"
        "!         2theta        Y          Sigma \n"
        "      30.00000     100.00000      10.00000\n      30.05000     144.00000      12.00000\n"
        "      30.10000     196.00000      14.00000\n      30.15000     256.00000      16.00000\n";
    c.lib_mode = "XYSIGMA";
    c.tavrel_ins = 10;
    c.graviel_format = 1;
    c.graviel2006_format = 9;
    c.npts = 4;
    c.points = {{0, 30.0, 100.0, 10.0}, {2, 30.10, 196.0, 14.0}, {3, 30.15, 256.0, 16.0}};
    cases.push_back(c);
  }
  {
    // Without the heading: two text lines, then the points from the first line of numbers.
    Case c;
    c.name = "xysigma_plain";
    c.file_name = "plain.dat";
    c.text =
        "Corundum standard\n# 2theta  counts  sigma\n"
        "  25.00  100.0  10.0\n  25.02  121.0  11.0\n  25.04  144.0  12.0\n  25.06  169.0  13.0\n"
        "  25.08  196.0  14.0\n  25.10  225.0  15.0\n  25.12  256.0  16.0\n  25.14  289.0  17.0\n";
    c.lib_mode = "XYSIGMA";
    c.tavrel_ins = 10;
    c.graviel_format = Not_Read;  // graviel's free format takes the title line for data and refuses it
    c.graviel2006_format = 9;
    c.npts = 8;
    c.points = {{0, 25.00, 100.0, 10.0}, {4, 25.08, 196.0, 14.0}, {7, 25.14, 289.0, 17.0}};
    c.damaged = {{"no_points", "Corundum standard\n# 2theta  counts  sigma\n", 2}};
    cases.push_back(c);
  }
  return cases;
}

}  // namespace layout_cases
