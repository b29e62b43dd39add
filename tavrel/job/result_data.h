// The results of the run kept for the final output. A block of the refinement job.
#pragma once

#include "tavrel/model/final_output_data_types.h"
#include "tavrel/model/microstructure_report_types.h"
#include "tavrel/model/pattern_reflection_files_types.h"
#include "tavrel/model/tof_resolution_file_types.h"

namespace tavrel::job {

struct Result_Data {
  // ---- tavrel/exports/final_output_data.h ----
  // Result tables (phase, pattern), cleared at the start of Write_Final_Results: Bragg R-factor
  // and R-factor on |F| in per cent, sum((Iobs - Icalc)/sigma)^2 and sum Iobs of each phase.
  ksx::Array<double, 2> R_Bragg = ksx::Array<double, 2>(NPHT, NPATT), Chi2_Intens = ksx::Array<double, 2>(NPHT, NPATT), Sum_Iobs = ksx::Array<double, 2>(NPHT, NPATT),
      R_F = ksx::Array<double, 2>(NPHT, NPATT);
  // Final agreement of the integrated data of each phase (set by the final pass of the
  // agreement routines, read by the structure report).
  ksx::Array<Integrated_Agreement, 2> Int_Agreement = ksx::Array<Integrated_Agreement, 2>(NPHT, NPATT);
  // Weight fraction (per cent) and its standard deviation per phase, for the last pattern done.
  ksx::Array<double, 1> Weight_Fraction = ksx::Array<double, 1>(NPHT), Weight_Fraction_Sd = ksx::Array<double, 1>(NPHT);
  // Largest observed value of each pattern, taken before a simulation replaces Y.
  ksx::Array<double, 1> Observed_Max = ksx::Array<double, 1>(NPATT);
  // Where the final output takes the background of a point from: Get_Background unless set
  // (the tests set it to the stored background).
  std::function<double(int i, int p)> Background_Override;

  // ---- tavrel/results/microstructure_report.h ----
  Micro_Sums Micro_Report_Sums;

  // ---- tavrel/results/pattern_reflection_files.h ----
  // The Hkl = 4 section of the phase being written (0: none): its lines wait for the phase's
  // end, so that the format line that heads them has fields wide enough for every value.
  std::vector<Hkl4_Row> hkl4_rows;
  int hkl4_phase = 0;

  // ---- tavrel/results/tof_resolution_file.h ----
  Tof_Resolution_File_State Tof_Resolution_File;
};

}  // namespace tavrel::job
