// Pattern files written in each reader's layout from a list of points, for the tests and the
// benchmarks: a constant-step grid, counts y and their standard deviations e.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "text/fixed_format.h"

namespace pattern_layouts {

// Common input of every writer below. Whoever fills it must give e the same length as y: n() looks
// at y alone, and the writers that print deviations index e up to that count.
struct Source {
  std::string title = "Test pattern";
  double xmin = 10.0;
  double step = 0.05;
  std::vector<double> y;
  std::vector<double> e;
  int n() const { return static_cast<int>(y.size()); }
  // Each x is computed from its index, not summed step by step, so rounding errors do not build up
  // along the grid.
  double x(int i) const { return xmin + i * step; }
  // With 45 points from 10.0 by 0.05 this is 10.0 + 44 * 0.05 = 12.2. With no points it falls one
  // step below xmin.
  double xmax() const { return x(n() - 1); }
};

// Standard deviations of counts, to one decimal (every layout below keeps them exactly).
inline std::vector<double> deviations(const std::vector<double>& y) {
  std::vector<double> e;
  // The floor of 1.0 gives a zero count a deviation of 1.0 instead of 0. A count of 120 has the
  // root 10.954, stored as 11.0.
  for (double v : y) e.push_back(std::round(std::sqrt(std::max(v, 1.0)) * 10.0) / 10.0);
  return e;
}

// A peak on a sloping background, in whole counts.
inline Source peak_source(int n = 45, double xmin = 10.0, double step = 0.05) {
  // xmin and step must be set before the loop, because s.x() uses them.
  Source s;
  s.xmin = xmin;
  s.step = step;
  for (int i = 0; i < n; ++i) {
    // The centre comes from the parameter n, since s.n() is still growing here. For 45 points it
    // is index 22, where the count is 120 + 11 + 900 = 1031.
    const double x = s.x(i), c = s.x(n / 2);
    s.y.push_back(std::round(120.0 + 0.5 * i + 900.0 * std::exp(-0.5 * std::pow((x - c) / (3 * step), 2))));
  }
  s.e = deviations(s.y);
  return s;
}

// Values through one edit descriptor, per_line to a line.
template <class F>
std::string lines_of(int n, int per_line, F field) {
  // field gets the zero-based index and returns the finished text of one value. A short last line
  // still ends in a newline, so a following block starts on its own line: 45 values at 10 per line
  // give five lines, the last with 5. With n = 0 the result is empty.
  std::string out, line;
  for (int i = 0; i < n; ++i) {
    line += field(i);
    if ((i + 1) % per_line == 0 || i + 1 == n) {
      out += line + "\n";
      line.clear();
    }
  }
  return out;
}

// Start, step and end in three ten-column fields, shared by several layouts. Four decimals are
// kept, so a finer step would be rounded.
inline std::string grid(const Source& s) {
  return fixfmt::F(s.xmin, 10, 4) + fixfmt::F(s.step, 10, 4) + fixfmt::F(s.xmax(), 10, 4);
}

inline std::string free_format(const Source& s) {
  return "! written by the test\n" + s.title + "\n" + grid(s) + "\n" +
         lines_of(s.n(), 10, [&](int i) { return fixfmt::F(s.y[i], 9, 0) + " "; });
}

// Start and step are multiplied by 100: 10.0 and 0.05 become 1000.000 and 5.0000. The header also
// gives the number of data lines, rounded up, (45 + 9) / 10 = 5, so it must change together with
// the ten per line below.
inline std::string gsas_std(const Source& s) {
  return s.title + "\n" + "BANK 1 " + std::to_string(s.n()) + " " + std::to_string((s.n() + 9) / 10) + " CONST " +
         fixfmt::F(s.xmin * 100, 10, 3) + fixfmt::F(s.step * 100, 10, 4) + " 0 0 STD\n" +
         lines_of(s.n(), 10, [&](int i) { return fixfmt::I(1, 2) + fixfmt::F(s.y[i], 6, 0); });
}

// Counts and deviations alternate, so 2 * n values are written, five pairs to a line. Even k takes
// y[k / 2] and odd k takes e[k / 2]: k = 7 is the deviation of point 3.
inline std::string gsas_esd(const Source& s) {
  return s.title + "\n" + "BANK 1 " + std::to_string(s.n()) + " " + std::to_string((s.n() + 4) / 5) + " CONST " +
         fixfmt::F(s.xmin * 100, 10, 3) + fixfmt::F(s.step * 100, 10, 4) + " 0 0 ESD\n" +
         lines_of(2 * s.n(), 10, [&](int k) { return fixfmt::F(k % 2 ? s.e[k / 2] : s.y[k / 2], 8, k % 2 ? 2 : 0); });
}

// Constant wavelength: coefficients in centidegrees, x written as centidegrees times 32.
inline std::string gsas_alt_const(const Source& s) {
  return s.title + "\n" + "BANK 1 " + std::to_string(s.n()) + " " + std::to_string((s.n() + 3) / 4) + " CONST " +
         fixfmt::F(s.xmin * 100, 10, 3) + fixfmt::F(s.step * 100, 10, 4) + " 0 0 ALT\n" +
         lines_of(s.n(), 4, [&](int i) {
           // 3200 is 100 * 32, so 10.05 is written as 32160. With no decimals kept, only steps
           // that are multiples of 1/3200 come through exactly; 0.05 is 160 units and 0.025 is 80.
           return fixfmt::F(s.x(i) * 3200, 8, 0) + fixfmt::F(s.y[i], 7, 1) + fixfmt::F(s.e[i], 5, 1);
         });
}

// Time-of-flight banks 1..nbanks on the same grid; bank wanted holds the counts, the others
// multiples of them.
inline std::string gsas_tof(const Source& s, int nbanks, int wanted) {
  std::string out = s.title + "\n";
  for (int b = 1; b <= nbanks; ++b) {
    // Unlike the constant-wavelength writers, start and step go out unscaled.
    out += "BANK " + std::to_string(b) + " " + std::to_string(s.n()) + " " + std::to_string((s.n() + 9) / 10) +
           " CONST " + fixfmt::F(s.xmin, 10, 3) + fixfmt::F(s.step, 10, 4) + " 0 0 STD\n";
    // Other banks are multiplied by b + 1, which is never 1. With three banks and bank 2 wanted
    // the factors are 2, 1 and 4, so reading the wrong bank shows up in the counts although the
    // grids agree.
    out += lines_of(s.n(), 10, [&](int i) { return fixfmt::F(s.y[i] * (b == wanted ? 1 : b + 1), 8, 1); });
  }
  return out;
}

// 10 * (lines - 1) points: the line before the end marker is not a point; a dummy line is added.
inline std::string qa7(const Source& s) {
  // Only full lines of ten are written: 45 points give 4 lines, and the last 5 points are dropped.
  // The test expects the same 10 * (n / 10).
  const int full = s.n() / 10;
  std::string out = s.title + "\n" + std::string(16, ' ') + fixfmt::F(s.step, 8, 3) + "\n" + fixfmt::F(s.xmin, 8, 3) +
                    "\n" + fixfmt::F(1000.0, 8, 0) + fixfmt::F(1000.0, 8, 0) + "\n";
  out += lines_of(10 * full, 10, [&](int i) { return fixfmt::I(1, 2) + fixfmt::F(s.y[i], 6, 0); });
  // This dummy line takes the place just before the end marker; without it the last ten real
  // points would stand there and be lost.
  out += lines_of(10, 10, [&](int) { return fixfmt::I(1, 2) + fixfmt::F(1.0, 6, 0); });
  out += fixfmt::I(0, 2) + fixfmt::F(-1000.0, 6, 0) + "\n";
  return out;
}

// No title and no point count are written; the grid line comes first.
inline std::string old_qa7(const Source& s) {
  return grid(s) + "\n" + lines_of(s.n(), 10, [&](int i) { return fixfmt::I(1, 2) + fixfmt::F(s.y[i], 6, 0); });
}

// The header line depends on its columns: the blanks put the start in columns 24 to 31 and the
// step in 77 to 85. The count has four columns, so at most 9999 points fit.
inline std::string qb3(const Source& s) {
  return "QB3 numor header\n" + s.title + "\npart two\n" + fixfmt::F(12345.0, 13, 0) + std::string(10, ' ') +
         fixfmt::F(s.xmin, 8, 3) + std::string(45, ' ') + fixfmt::F(s.step, 9, 3) + fixfmt::F(290.0, 9, 3) +
         fixfmt::F(0.0, 9, 3) + fixfmt::F(295.0, 9, 3) + "\n" + fixfmt::I(s.n(), 4) + "\n" +
         lines_of(s.n(), 10, [&](int i) { return fixfmt::I(1, 2) + fixfmt::F(s.y[i], 8, 0); }) + "END\n";
}

inline std::string nls(const Source& s) {
  std::string out = "! " + s.title + "\n! comment\n" + grid(s) + "\n";
  // Each block is a line of up to ten counts followed by a line with the deviations of the same
  // points. The last block may be short: 45 points end with a pair of lines of five.
  for (int first = 0; first < s.n(); first += 10) {
    const int end = std::min(first + 10, s.n());
    for (int i = first; i < end; ++i) out += fixfmt::F(s.y[i], 8, 0);
    out += "\n";
    for (int i = first; i < end; ++i) out += fixfmt::F(s.e[i], 8, 1);
    out += "\n";
  }
  return out;
}

// All counts come first, then all deviations, each block starting on a new line. 45 points take
// seven lines per block.
inline std::string k53(const Source& s) {
  return s.title + "\nline two\nline three\n! comment\n" + std::to_string(s.n()) + " 295.0 290.0 1 1000 1000\n" +
         grid(s) + "\n" + lines_of(s.n(), 7, [&](int i) { return fixfmt::F(s.y[i], 9, 0) + " "; }) +
         lines_of(s.n(), 7, [&](int i) { return fixfmt::F(s.e[i], 9, 1) + " "; });
}

// Nothing separates the values except their eight-column width, so larger numbers would need a
// wider field.
inline std::string hrpt(const Source& s) {
  return s.title + "\nsecond line\n" + grid(s) + "\n" + lines_of(s.n(), 10, [&](int i) { return fixfmt::F(s.y[i], 8, 0); }) +
         lines_of(s.n(), 10, [&](int i) { return fixfmt::F(s.e[i], 8, 1); });
}

// Each count is preceded by a constant 2.0 in its own six columns. The test still expects the
// count itself back, unscaled, and the variance equal to it.
inline std::string timevar(const Source& s) {
  return s.title + "\nl2\nl3\nl4\n" + grid(s) + "\n" +
         lines_of(s.n(), 5, [&](int i) { return fixfmt::F(2.0, 6, 1) + fixfmt::F(s.y[i], 10, 0); });
}

// Values are trimmed so that they follow the equals sign directly, without the padding of the
// fixed-width field.
inline std::string socabim(const Source& s) {
  return "_FILEVERSION=1\n_2THETA=" + fixfmt::trimmed(fixfmt::F(s.xmin, 12, 4)) +
         "\n_STEPSIZE=" + fixfmt::trimmed(fixfmt::F(s.step, 12, 4)) + "\n_STEPTIME=1.0\n_STEPCOUNT=" +
         std::to_string(s.n()) + "\n_WL1=1.5406\n_WL2=1.5444\n_WLRATIO=0.5\n\n_COUNTS\n" +
         lines_of(s.n(), 8, [&](int i) { return fixfmt::F(s.y[i], 9, 0) + " "; });
}

// Counts per line with a 2-theta column, separated by tabs.
inline std::string socabim_2theta_tabs(const Source& s) {
  return "_2THETA=" + fixfmt::trimmed(fixfmt::F(s.xmin, 12, 4)) + "\n_STEPSIZE=" +
         fixfmt::trimmed(fixfmt::F(s.step, 12, 4)) + "\n_STEPCOUNT=" + std::to_string(s.n()) + "\n_2THETACOUNTS\n" +
         lines_of(s.n(), 1, [&](int i) { return fixfmt::trimmed(fixfmt::F(s.x(i), 12, 4)) + "\t" + fixfmt::trimmed(fixfmt::F(s.y[i], 12, 0)); });
}

inline std::string xysigma(const Source& s) {
  return "XYDATA\nTITLE " + s.title + "\nCOND: xrays\nFILE: test\nTEMP  295.0\nINTER 1.0 1.0 2 0.0\n! x y sigma\n" +
         lines_of(s.n(), 1, [&](int i) {
           // Same columns as in xysigma_plain, so the two layouts differ only in the lines above
           // the data. The test expects a constant step from this one and not from the plain one.
           return fixfmt::F(s.x(i), 12, 4) + fixfmt::F(s.y[i], 12, 1) + fixfmt::F(s.e[i], 10, 2);
         });
}

inline std::string xysigma_plain(const Source& s) {
  return s.title + "\n# two-theta counts sigma\n" + lines_of(s.n(), 1, [&](int i) {
           return fixfmt::F(s.x(i), 12, 4) + fixfmt::F(s.y[i], 12, 1) + fixfmt::F(s.e[i], 10, 2);
         });
}

inline std::string csv(const Source& s) {
  return "[Measurement conditions]\nTitle 1," + s.title + "\nK-Alpha1 wavelength,1.5406\nK-Alpha2 wavelength,1.5444\n" +
         "Ratio K-Alpha2/K-Alpha1,0.5\nData angle range," + fixfmt::trimmed(fixfmt::F(s.xmin, 12, 4)) + "," +
         fixfmt::trimmed(fixfmt::F(s.xmax(), 12, 4)) + "\nScan step size," + fixfmt::trimmed(fixfmt::F(s.step, 12, 4)) +
         "\nNo. of points," + std::to_string(s.n()) + "\n[Scan points]\nAngle,Intensity\n" +
         lines_of(s.n(), 1, [&](int i) {
           return fixfmt::trimmed(fixfmt::F(s.x(i), 12, 4)) + "," + fixfmt::trimmed(fixfmt::F(s.y[i], 12, 1));
         });
}

inline std::string jcp(const Source& s) {
  std::string out = s.title + "\n##$WAVELENGTH ALPHA1= 1.5406\n##$WAVELENGTH ALPHA2= 1.5444\n" +
                    std::string("##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5\n## FIRSTX= ") + fixfmt::F(s.xmin, 10, 4) +
                    "\n## LASTX= " + fixfmt::F(s.xmax(), 10, 4) + "\n## DELTAX= " + fixfmt::F(s.step, 10, 4) +
                    "\n## NPOINTS= " + std::to_string(s.n()) + "\n## XYDATA= X++<Y..Y>\n";
  // Only the first x of each line is written; the other four points follow from the step in the
  // header. With a step of 0.05 the lines start at 10.000, 10.250 and so on, nine lines for 45
  // points.
  for (int first = 0; first < s.n(); first += 5) {
    out += fixfmt::F(s.x(first), 9, 3) + " ";
    for (int i = first; i < std::min(first + 5, s.n()); ++i) out += fixfmt::F(s.y[i], 11, 3);
    out += "\n";
  }
  return out + "## END=\n";
}

inline std::string udf(const Source& s) {
  return s.title + "\n" + fixfmt::pad("LabdaAlpha1,", 22) + "1.5406,/\n" + fixfmt::pad("LabdaAlpha2,", 22) +
         "1.5444,/\nRatioAlpha21,0.5,/\nDataAngleRange," + fixfmt::trimmed(fixfmt::F(s.xmin, 12, 4)) + "," +
         fixfmt::trimmed(fixfmt::F(s.xmax(), 12, 4)) + ",/\nScanStepSize," + fixfmt::trimmed(fixfmt::F(s.step, 12, 4)) +
         ",/\nRawScan\n" + lines_of(s.n(), 8, [&](int i) {
           // A comma separates values within a line, but none follows the last value of a line or
           // of the scan.
           return fixfmt::F(s.y[i], 8, 0) + ((i + 1) % 8 == 0 || i + 1 == s.n() ? "" : ",");
         });
}

// Only the two end positions are written, with neither step nor count, so the spacing rests on the
// number of intensities: (12.2 - 10.0) / 44 = 0.05.
inline std::string xrdml(const Source& s) {
  std::string counts;
  // The blank goes before every count but the first, so the element's text has no blank at either
  // end.
  for (int i = 0; i < s.n(); ++i) counts += (i ? " " : "") + fixfmt::trimmed(fixfmt::F(s.y[i], 12, 0));
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements>\n <xrdMeasurement>\n"
         "  <usedWavelength intended=\"K-Alpha 1\">\n"
         "   <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
         "   <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
         "   <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n"
         "   <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
         "  </usedWavelength>\n  <scan>\n   <dataPoints>\n"
         "    <positions axis=\"2Theta\" unit=\"deg\">\n"
         "     <startPosition>" + fixfmt::trimmed(fixfmt::F(s.xmin, 12, 4)) + "</startPosition>\n"
         "     <endPosition>" + fixfmt::trimmed(fixfmt::F(s.xmax(), 12, 4)) + "</endPosition>\n"
         "    </positions>\n"
         "    <intensities unit=\"counts\">" + counts + "</intensities>\n"
         "   </dataPoints>\n  </scan>\n </xrdMeasurement>\n</xrdMeasurements>\n";
}

}  // namespace pattern_layouts
