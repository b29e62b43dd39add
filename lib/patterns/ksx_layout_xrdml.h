// The parser of PANalytical XRDML exports: an XML document whose scans each give their 2Theta
// positions (start and end positions, or listed point by point) and their counts, in an
// "intensities" element (1.x schemas) or a "counts" element (later schemas). Element names are
// compared without their namespace prefix. Counts of the later schemas are multiplied by the
// scan's beam-attenuation factors where it gives them; 1.x intensities include the attenuation
// already and are taken as they stand. The K-Alpha wavelengths and the common counting time are
// optional.
#pragma once

#include <cstddef>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// One 2Theta scan. result.y holds the intensities (counts times the attenuation factors),
// result.x every point's angle, result.count_time the common counting time.
struct Xrdml_Scan {
  Layout_Result result;
  std::vector<double> attenuation;  // the factor of each point; empty when the scan gives none

  // The count of point i as counted, before the attenuation factor: what its sigma derives from.
  double counted(std::size_t i) const { return attenuation.empty() ? result.y[i] : result.y[i] / attenuation[i]; }
  // The factor of point i (1 when the scan gives none).
  double factor(std::size_t i) const { return attenuation.empty() ? 1.0 : attenuation[i]; }
};

// The first 2Theta scan of the document, which is the rest of source (read to its end). On a
// fault, result.failure names it and the line.
Xrdml_Scan read_xrdml(Line_Source& source);

// Every 2Theta scan of the document in order. The scans before a faulty one are kept, and the
// faulty one ends the list with its failure; a document without any 2Theta scan gives one
// failed scan.
std::vector<Xrdml_Scan> read_xrdml_scans(Line_Source& source);

}  // namespace KSX_Pattern_Layouts
