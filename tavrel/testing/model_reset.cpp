// The reset of the program-wide model data that the refinement program's test fixtures call
// (declared in tavrel/tests/test_support.h): besides the blocks named there, the integrated-data
// block, which the run set-up also fills.
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "tavrel/tests/test_support.h"

namespace tavrel::testing {

void Reset_Model_State() {
  auto& J = job::Job();
  Init_Run_Globals();
  // The third value of a phase line outlives the reset of a job; a fresh process has it 0.
  for (Phase_Flags_Type& f : J.Control.Phase_Flags) f.Ang = 0;
  Reset_Reader_Data();
  J.Structure.N_Species.fill(0);
  J.Structure.Species_Code.fill(std::string());
  J.Structure.Dfp.fill(0.0);
  J.Structure.Dfpp.fill(0.0);
  J.Structure.Form_Values.fill(0.0);
  J.Structure.Form_S.fill(0.0);
  J.Structure.Form_Points.fill(0);
  J.Structure.Atom_Species.fill(0);
  // The integrated-data block (statistics and kind of each phase's data, UB matrices).
  J.Reflections.Int_Stats.fill(Integrated_Stats_Type{});
  J.Reflections.Phase_UB.fill({});
  J.Reflections.Phase_UB_Flag.fill(0);
  J.Reflections.Flip_Nuclear_Flag = 0;
  J.Reflections.Extra_SX_Text.clear();
  J.Reflections.Max_Dif_Sig = 0.0;
  J.Status.Pending_Warning_Text.clear();
  J.Reflections.Pending_Warning_Flag = false;
}

}  // namespace tavrel::testing
