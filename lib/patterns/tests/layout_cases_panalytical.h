// The PANalytical text exports (UDF, CSV with and without a header, JCP), as the instrument
// software writes them. Every program reads them by the file's extension.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace layout_cases {

// Builds four exports of the same twelve-point scan as text in memory: two UDF variants, a CSV and
// a JCP. Each case starts in pan, which fills in what they share, then gets its check points and
// wavelengths. Three of them also carry damaged variants, each with a name, a text and the line
// where the fault is expected. Where a variant uses a shared header string, that line number
// counts the header's lines, so adding or removing one shifts it.
inline std::vector<Case> panalytical_cases() {
  // Twelve counts from 10.01 degrees by 0.02.
  const double counts[12] = {120, 122, 130, 125, 128, 140, 160, 210, 380, 655, 420, 190};
  auto pan = [](std::string name, std::string file, std::string text) {
    Case c;
    c.name = std::move(name);
    c.file_name = std::move(file);
    c.text = std::move(text);
    c.lib_mode = "PANALYTICAL";
    c.tavrel_ins = 13;
    c.graviel_format = 13;
    c.graviel2006_format = 12;  // PANALYTICAL
    // Must match the size of counts; the loops below that write the CSV and JCP points run to the
    // same number.
    c.npts = 12;
    return c;
  };
  // Three of the twelve points are checked: the first, the highest count and the last. The angle
  // is 10.01 + 0.02 * index, so index 9 gives 10.19, and sigma is the square root of the count.
  auto points = [&counts] {
    return std::vector<Point>{{0, 10.01, counts[0], std::sqrt(counts[0])},
                              {9, 10.19, counts[9], std::sqrt(counts[9])},
                              {11, 10.23, counts[11], std::sqrt(counts[11])}};
  };
  std::vector<Case> all;

  // UDF: key lines "Key,value,/" with the value where the writer put it (here right after the
  // comma), the counts eight a line, comma-separated and closed by "/".
  const std::string udf_head =
      "SampleIdent,Quartz standard,/\n"      // 1
      "Title1,SRM 1878a,/\n"                 // 2
      "Title2,,/\n"                          // 3
      "DiffrType,X'Pert MPD,/\n"             // 4
      "Anode,Cu,/\n"                         // 5
      "LabdaAlpha1, 1.54060,/\n"             // 6
      "LabdaAlpha2, 1.54443,/\n"             // 7
      "RatioAlpha21, 0.50000,/\n"            // 8
      "DivergenceSlit,Automatic,/\n"         // 9
      "DataAngleRange,  10.0100,  10.2300,/\n"  // 10
      "ScanStepSize,    0.020,/\n"           // 11
      "ScanType,CONTINUOUS,/\n"              // 12
      "ScanStepTime,    1.00,/\n"            // 13
      "RawScan\n";                           // 14
  {
    Case c = pan("udf", "quartz.udf",
                 udf_head +
                     "     120,     122,     130,     125,     128,     140,     160,     210\n"
                     "     380,     655,     420,     190,/\n");
    c.points = points();
    c.wavelength1 = 1.54060;
    c.wavelength2 = 1.54443;
    c.lib_wavelengths_unseen = true;  // the library reads them from column 23
    c.damaged = {
        {"udf_short", udf_head +
                          "     120,     122,     130,     125,     128,     140,     160,     210\n"
                          "     380,     655,/\n",
         16},
        {"udf_bad_count", udf_head +
                              "     120,     122,     130,     125,     128,     140,     160,     210\n"
                              "     380,     6x5,     420,     190,/\n",
         16},
        {"udf_no_step",
         "SampleIdent,Quartz,/\nDataAngleRange,  10.0100,  10.2300,/\nRawScan\n     120,     122,/\n", 3},
    };
    all.push_back(std::move(c));
  }
  {
    // Older writers pad the key to 22 columns.
    Case c = pan("udf_padded", "padded.udf",
                 "SampleIdent,Quartz,/\n"
                 "LabdaAlpha1,          1.54060,/\n"
                 "LabdaAlpha2,          1.54443,/\n"
                 "RatioAlpha21,0.50000,/\n"
                 "DataAngleRange,10.0100,10.2300,/\n"
                 "ScanStepSize,0.020,/\n"
                 "RawScan\n"
                 "     120,     122,     130,     125,     128,     140,     160,     210,\n"
                 "     380,     655,     420,     190,/\n");
    // Key and comma take 12 characters and the blanks 10, so here the wavelengths start at column
    // 23 and lib_wavelengths_unseen is not set. In the case above the whole wavelength line is 22
    // characters long.
    c.points = points();
    c.wavelength1 = 1.54060;
    c.wavelength2 = 1.54443;
    all.push_back(std::move(c));
  }

  // CSV with its header.
  const std::string csv_head =
      "[Measurement conditions]\n"                      // 1
      "File name,C:\\XRD\\quartz.xrdml\n"                // 2
      "Sample identification,Quartz standard\n"        // 3
      "Title 1,Quartz standard\n"                       // 4
      "Title 2,\n"                                      // 5
      "Anode material,Cu\n"                             // 6
      "K-Alpha1 wavelength,1.54060\n"                   // 7
      "K-Alpha2 wavelength,1.54443\n"                   // 8
      "Ratio K-Alpha2/K-Alpha1,0.50000\n"               // 9
      "Data angle range,10.0100,10.2300\n"              // 10
      "Scan step size,0.0200\n"                         // 11
      "No. of points,12\n"                              // 12
      "[Scan points]\n"                                 // 13
      "Angle,Intensity\n";                              // 14
  std::string csv_points;
  for (int i = 0; i < 12; ++i) {
    char buf[48];
    // Printing four decimals rounds away binary error in the sum, so the searches below for
    // "10.0900" and "10.2300" find their text.
    std::snprintf(buf, sizeof buf, "%.4f,%.2f\n", 10.01 + 0.02 * i, counts[i]);
    csv_points += buf;
  }
  {
    Case c = pan("csv", "quartz.csv", csv_head + csv_points);
    c.points = points();
    c.wavelength1 = 1.54060;
    c.wavelength2 = 1.54443;
    std::string bad = csv_points;
    bad.replace(bad.find("10.0900"), 7, "10.09x0");
    c.damaged = {
        {"csv_bad_point", csv_head + bad, 19},
        {"csv_short", csv_head + csv_points.substr(0, csv_points.rfind("10.2300")), 25},
    };
    // Every program refuses a line within the declared count that is no point, and a file that
    // ends short of the count, at that line.
    all.push_back(std::move(c));
  }

  // JCP: the "##" header and lines of one x and five counts.
  std::string jcp_data;
  // Each pass writes one line, starting with the angle of its first count: 10.010, 10.110 and
  // 10.210 for i = 0, 5 and 10. The bound j < 12 leaves the last line with two counts.
  for (int i = 0; i < 12; i += 5) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%9.3f ", 10.01 + 0.02 * i);
    jcp_data += buf;
    for (int j = i; j < i + 5 && j < 12; ++j) {
      std::snprintf(buf, sizeof buf, "%11.3f", counts[j]);
      jcp_data += buf;
    }
    jcp_data += "\n";
  }
  const std::string jcp_head =
      "## TITLE=Quartz standard\n"                       // 1
      "## JCAMP-DX=4.24\n"                               // 2
      "## DATA TYPE=X-RAY DIFFRACTION\n"                 // 3
      "##$WAVELENGTH ALPHA1=1.54060\n"                   // 4
      "##$WAVELENGTH ALPHA2=1.54443\n"                   // 5
      "##$INTENSITY RATIO ALPHA2/ALPHA1=0.50000\n"       // 6
      "## XUNITS=2THETA\n"                               // 7
      "## FIRSTX=10.010\n"                               // 8
      "## LASTX= 10.230\n"                               // 9
      "## DELTAX=0.020\n"                                // 10
      "## NPOINTS=12\n"                                  // 11
      "## XYDATA= X++<Y..Y>\n";                          // 12
  {
    Case c = pan("jcp", "quartz.jcp", jcp_head + jcp_data + "## END=\n");
    c.points = points();
    c.wavelength1 = 1.54060;
    c.wavelength2 = 1.54443;
    std::string bad = jcp_data;
    bad.replace(bad.find("655.000"), 7, "655.0O0");
    c.damaged = {
        {"jcp_bad_count", jcp_head + bad + "## END=\n", 14},
        {"jcp_cut", jcp_head + jcp_data.substr(0, jcp_data.rfind("   10.210")), 14},
    };
    all.push_back(std::move(c));
  }
  return all;
}

}  // namespace layout_cases
