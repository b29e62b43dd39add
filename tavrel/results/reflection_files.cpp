/*
 * Keeps one text file of a phase's reflections on the shared unit Hkl_Phase. Opening writes the
 * header, each reflection then adds one line, and closing ends the file, so the calls must come in
 * that order, one phase at a time. A separate query works out the file's name and whether the job
 * reads it, without opening anything.
 */
#include "tavrel/results/reflection_files.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// The sign of Nvk does not matter here: -2 gives 2 vectors. The cap keeps the index into
// Prop_Vectors within its range.
int vector_count(job::Refinement_Job& J, int S) { return std::min(std::abs(J.Control.Phase_Flags(S).Nvk), Max_Prop_Vectors); }

}  // namespace

void Open_Phase_Reflection_File(job::Refinement_Job& J, int u, int S) {
  // Cleared first so that the test after the opening sees a failure of this file only, not one
  // left by an earlier step.
  J.Status.Run_Error = false;
  Open_Run_File(J, 10, u, S);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  std::vector<double> cell;
  for (int j = 1; j <= 6; ++j) cell.push_back(Phase_Cell_Value(J, S, j, u));
  const int unit = Unit::Hkl_Phase;
  Put_Lines(unit, fixfmt::write("(2(a,i3),1x,a20,a,f9.6,a,6f10.4)", " Pattern#", u, " Phase No: ", S,
                                fixfmt::pad(J.Control.Phase_Name(S), 20), " Lambda: ", J.Control.Lambda1(u), " CELL: ", cell));
  // The count is taken before the analysis, which skips peaks beyond Thmax or in excluded regions,
  // hence the warning in the text.
  Put_Lines(unit, fixfmt::write("(2i8,f8.2,3a)", J.Control.Phase_Refl_Count(S, u), J.Control.Numor(u), J.Control.Tsample(u), "  SPGr: ",
                                fixfmt::trimmed(J.Control.Spg_Symbol(S)),
                                "  <-- The number of effective reflections may be lower"));
  const int nvk = vector_count(J, S);
  // The header ends here for a phase without vectors. The reflection lines use the same count, so
  // they carry the vector number just when the header lists vectors.
  if (nvk == 0) return;
  Put_Lines(unit, fixfmt::write("(a,i3)", " Number of propagation vectors:", nvk));
  for (int j = 1; j <= nvk; ++j)
    Put_Lines(unit, fixfmt::write("(i3,2x,3f10.5)", j, J.Control.Prop_Vectors.Value(1, j, S),
                                  J.Control.Prop_Vectors.Value(2, j, S), J.Control.Prop_Vectors.Value(3, j, S)));
}

std::string Phase_Reflection_File_Input(job::Refinement_Job& J, int u, int S) {
  const std::string name = (J.Files.Hkl_Generic_Input ? std::string("hkl_out") : fixfmt::trimmed(J.Status.File_Names(0))) +
                           std::to_string(S) + Pattern_Suffix(J, u) + ".hkl";
  // The name counts as a rewritable input when option 0 reports a clash for it and option 10
  // reports none.
  const bool input = !Output_Clash_Text(J, name, 0).empty() && Output_Clash_Text(J, name, 10).empty();
  return input ? name : std::string();
}

void Write_Phase_Reflection_Line(job::Refinement_Job& J, int u, int S, int r, double value, double sigma) {
  const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(r, u));
  // The floors keep both numbers above zero at the three decimals written: 0.0004 goes out as
  // 0.001, not 0.000.
  const double v = std::max(value, 0.001), s = std::max(sigma, 0.002);
  const double P = J.Arrays.REFS(r, 2, u), H = J.Arrays.REFS(r, 1, u);
  Put_Lines(Unit::Hkl_Phase,
            vector_count(J, S) != 0
                ? fixfmt::write("(4i4,i5,2f15.3,2(1x,f12.4))", c.H, c.K, c.L, J.Arrays.IHKL(r, u), J.Arrays.MLT(r, u), v, s, P, H)
                : fixfmt::write("(3i4,i5,2f15.3,2(1x,f12.4))", c.H, c.K, c.L, J.Arrays.MLT(r, u), v, s, P, H));
}

void Close_Phase_Reflection_File(job::Refinement_Job& J) {
  // Does nothing when the unit is not connected, so a phase that opened no file needs no test by
  // the caller.
  if (file_units::is_connected(Unit::Hkl_Phase)) Close_Result_File(J, Unit::Hkl_Phase);
}

}  // namespace tavrel
