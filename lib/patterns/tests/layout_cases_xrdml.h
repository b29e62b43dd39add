// XRDML exports as the diffractometer software writes them: a 1.x document with its default
// namespace, wavelengths and common counting time; a 2.x document with prefixed elements, counts
// and beam-attenuation factors and the wavelengths in another order; a scan listed point by
// point without wavelength or counting time; and damaged variants.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "layout_cases.h"

namespace layout_cases {

namespace xrdml_text {

inline std::string v1(const std::string& counts_element) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.0\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" status=\"Completed\">\r\n"
         "\t<comment>\r\n\t\t<entry>Configuration=Reflection-Transmission Spinner Stage</entry>\r\n\t</comment>\r\n"
         "\t<sample type=\"To be analyzed\">\r\n\t\t<id>PbSO4 &amp; Si</id>\r\n\t</sample>\r\n"
         "\t<xrdMeasurement measurementType=\"Scan\" status=\"Completed\">\r\n"
         "\t\t<usedWavelength intended=\"K-Alpha 1\">\r\n"
         "\t\t\t<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\r\n"
         "\t\t\t<kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\r\n"
         "\t\t\t<kBeta unit=\"Angstrom\">1.3922500</kBeta>\r\n"
         "\t\t\t<ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\r\n"
         "\t\t</usedWavelength>\r\n"
         "\t\t<scan appendNumber=\"0\" mode=\"Continuous\" scanAxis=\"Gonio\" status=\"Completed\">\r\n"
         "\t\t\t<dataPoints>\r\n"
         "\t\t\t\t<positions axis=\"2Theta\" unit=\"deg\">\r\n"
         "\t\t\t\t\t<startPosition>10.0100</startPosition>\r\n"
         "\t\t\t\t\t<endPosition>10.0900</endPosition>\r\n"
         "\t\t\t\t</positions>\r\n"
         "\t\t\t\t<positions axis=\"Omega\" unit=\"deg\">\r\n"
         "\t\t\t\t\t<startPosition>5.0050</startPosition>\r\n"
         "\t\t\t\t\t<endPosition>5.0450</endPosition>\r\n"
         "\t\t\t\t</positions>\r\n"
         "\t\t\t\t<commonCountingTime unit=\"seconds\">10.160</commonCountingTime>\r\n" +
         counts_element +
         "\t\t\t</dataPoints>\r\n"
         "\t\t</scan>\r\n"
         "\t</xrdMeasurement>\r\n"
         "</xrdMeasurements>\r\n";
}

inline std::string v2(const std::string& counts_element) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xrd:xrdMeasurements xmlns:xrd=\"http://www.xrdml.com/XRDMeasurement/2.1\" status=\"Completed\">\n"
         "  <xrd:xrdMeasurement measurementType=\"Scan\" status=\"Completed\">\n"
         "    <xrd:usedWavelength intended=\"K-Alpha 1\">\n"
         "      <xrd:ratioKAlpha2KAlpha1>0.5000</xrd:ratioKAlpha2KAlpha1>\n"
         "      <xrd:kAlpha2 unit=\"Angstrom\">1.7928350</xrd:kAlpha2>\n"
         "      <xrd:kAlpha1 unit=\"Angstrom\">1.7889960</xrd:kAlpha1>\n"
         "    </xrd:usedWavelength>\n"
         "    <xrd:scan appendNumber=\"0\" mode=\"Pre-set time\" scanAxis=\"Gonio\" status=\"Completed\">\n"
         "      <xrd:dataPoints>\n"
         "        <xrd:positions axis=\"2Theta\" unit=\"deg\">\n"
         "          <xrd:startPosition>20.000</xrd:startPosition>\n"
         "          <xrd:endPosition>20.100</xrd:endPosition>\n"
         "        </xrd:positions>\n"
         "        <xrd:commonCountingTime unit=\"seconds\">1.00</xrd:commonCountingTime>\n"
         "        <xrd:beamAttenuationFactors>1 1 100.5 1 1</xrd:beamAttenuationFactors>\n" +
         counts_element +
         "      </xrd:dataPoints>\n"
         "    </xrd:scan>\n"
         "  </xrd:xrdMeasurement>\n"
         "</xrd:xrdMeasurements>\n";
}

inline std::string listed(const std::string& list) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/2.0\">\n"
         " <xrdMeasurement measurementType=\"Scan\">\n"
         "  <scan scanAxis=\"2Theta\">\n"
         "   <dataPoints>\n"
         "    <positions axis=\"2Theta\" unit=\"deg\">\n"
         "     <listPositions>" + list + "</listPositions>\n"
         "    </positions>\n"
         "    <counts unit=\"counts\">100 0 400\n"
         "     900</counts>\n"
         "   </dataPoints>\n"
         "  </scan>\n"
         " </xrdMeasurement>\n"
         "</xrdMeasurements>\n";
}

// Every program reads XRDML by its extension under its PANalytical entry.
inline Case read_by_every_program(const std::string& name) {
  Case c;
  c.name = name;
  c.lib_mode = "PANALYTICAL";
  c.tavrel_ins = 13;
  c.graviel_format = 13;
  c.graviel2006_format = 12;  // PANalytical
  return c;
}

}  // namespace xrdml_text

inline std::vector<Case> xrdml_cases() {
  using namespace xrdml_text;
  std::vector<Case> cases;

  // 1.x: nine intensities over two lines, step 0.01 degrees, sigma sqrt(y).
  {
    Case c = read_by_every_program("XRDML 1.x intensities");
    c.file_name = "scan_v1.xrdml";
    c.text = v1("\t\t\t\t<intensities unit=\"counts\">400 441 484 529 576\r\n 625 676 729 784</intensities>\r\n");
    c.npts = 9;
    c.points = {{0, 10.01, 400.0, 20.0}, {4, 10.05, 576.0, 24.0}, {8, 10.09, 784.0, 28.0}};
    c.wavelength1 = 1.5405980;
    c.wavelength2 = 1.5444260;
    c.count_time = 10.160;
    c.damaged = {
        {"not a number among the counts (its line)",
         v1("\t\t\t\t<intensities unit=\"counts\">400 441 484 529 576\r\n 625 6x6 729 784</intensities>\r\n"), 28},
        {"no intensities (the file's last line)", v1(""), 30},
        {"cut short inside the counts (the line where it ends)",
         [] {
           const std::string whole = v1("\t\t\t\t<intensities unit=\"counts\">400 441 484 529 576\r\n 625 676 729 784</intensities>\r\n");
           return whole.substr(0, whole.find(" 729"));
         }(),
         28},
    };
    cases.push_back(std::move(c));
  }

  // 2.x: prefixed names, counts scaled by the attenuation factors (sigma a sqrt(c)), wavelengths
  // given ratio first.
  {
    Case c = read_by_every_program("XRDML 2.x counts with attenuation");
    c.file_name = "scan_v2.xrdml";
    // The refinement program reads start and end positions and an intensities list only; the
    // library's reader (and graviel-2006 that reads through it) wants the kAlpha2 line right
    // after the kAlpha1 line and an intensities element.
    c.tavrel_ins = layout_cases::Not_Read;
    c.lib_mode = "";
    c.graviel2006_format = layout_cases::Not_Read;
    c.text = v2("        <xrd:counts unit=\"counts\">16 25 36 49 64</xrd:counts>\n");
    c.npts = 5;
    c.points = {{0, 20.0, 16.0, 4.0}, {2, 20.05, 36.0 * 100.5, 6.0 * 100.5}, {4, 20.1, 64.0, 8.0}};
    c.wavelength1 = 1.7889960;
    c.wavelength2 = 1.7928350;
    c.count_time = 1.0;
    c.damaged = {
        {"fewer attenuation factors than counts",
         v2("        <xrd:counts unit=\"counts\">16 25 36 49 64 81</xrd:counts>\n"), 16},
        {"a count that is not finite", v2("        <xrd:counts unit=\"counts\">16 25 inf 49 64</xrd:counts>\n"), 17},
    };
    cases.push_back(std::move(c));
  }

  // Listed positions, no wavelength and no counting time; a zero count.
  {
    Case c = read_by_every_program("XRDML listed positions");
    c.file_name = "scan_list.xrdml";
    // The library's reader, and graviel-2006 that reads through it, need the wavelengths.
    c.lib_mode = "";
    c.graviel2006_format = layout_cases::Not_Read;
    c.tavrel_ins = layout_cases::Not_Read;
    c.text = listed("5.00 5.02 5.05 5.09");
    c.npts = 4;
    c.points = {{0, 5.0, 100.0, 10.0}, {2, 5.05, 400.0, 20.0}, {3, 5.09, 900.0, 30.0}};
    c.damaged = {
        {"listed positions that do not ascend", listed("5.00 5.02 5.02 5.09"), 7},
        {"more listed positions than counts", listed("5.00 5.02 5.05 5.09 5.10"), 7},
    };
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace layout_cases
