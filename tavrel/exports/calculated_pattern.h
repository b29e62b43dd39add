// Calculated-pattern file (.prf) of a pattern: observed, calculated, difference and background
// profiles with the positions, indices and phases of the reflections. The caller has added the
// background into YC, opened the file on unit 17 and closes it afterwards.
#pragma once

#include <string>
#include <vector>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Tab-separated layouts (Prf 3: reflections after the points; Prf -3: reflection r on the line
// of point r). Does nothing for other Prf values; turns Prf -3 into 3 when the pattern has more
// reflections than points.
void Write_Prf_File(job::Refinement_Job& J, int p, int nrefl, int nvk_total, double bg_min, double y_max);
// Block layout of Prf 1.
void Write_Prf_File_B(job::Refinement_Job& J, int p, int nvk_total, int nrefl, double zero, double y_max);

// What the block layout holds besides the pattern's own header values: the title line, the zero
// of the second line, the three values after the wavelengths, the two profile blocks with their
// format, the number of reflections and whether the propagation vectors follow.
struct Prf_Block_Content {
  std::string Title;
  double Zero = 0.0;
  std::vector<double> Zero_Terms;
  std::vector<double> Observed, Calculated;
  std::string Value_Format;
  int Nrefl = 0;
  bool Vectors = false;
};
// The block layout on the .prf unit.
void Write_Prf_Blocks(job::Refinement_Job& J, int p, const Prf_Block_Content& content);

// Shared with the plot-file writers: whether x lies in one of the pattern's excluded regions
// (bounds included).
bool In_Excluded_Region(job::Refinement_Job& J, int p, double x);

}  // namespace tavrel
