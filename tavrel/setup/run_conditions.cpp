// The frame of the run-conditions set-up: its stages in their fixed order.
#include "tavrel/reader/reader_data.h"
#include "tavrel/setup/run_conditions.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/global_arrays.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/resolution/resolution_listing.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using namespace setup;
namespace tables = KSX_Scattering_Tables;

void load_tables() {
  tables::Init_Chem_Table();
  tables::Init_Anomalous_Table();
  tables::Init_Xray_Form_Table();
  tables::Init_Magnetic_Form_Table();
}

void free_tables() {
  tables::Free_Chem_Table();
  tables::Free_Anomalous_Table();
  tables::Free_Magnetic_Form_Table();
  tables::Free_Xray_Form_Table();
}

void stop_on_open_error(job::Refinement_Job& J) {
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
}


// Only patterns whose points are calculated: the closing checks have nothing to check. The early
// return is not taken for a job that also refines measured points (electron data, or a pattern
// beside a calculated one): the checks it would skip keep a zero variance out of the weights and
// the reflections and points within the arrays.
bool only_calculated_patterns(job::Refinement_Job& J) {
  if (J.Control.Pattern_Count < 1) return false;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (!calculated_pattern(J, p)) return false;
  return true;
}

// Some pattern slot, also beyond the patterns of the job, holds Laue data.
bool any_laue_slot(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Uni.ubound(1); ++p)
    if (J.Control.Uni(p) == 10) return true;
  return false;
}

}  // namespace

void Set_Run_Conditions(job::Refinement_Job& J) {
  const int npatt = J.Control.Pattern_Count;
  Init_Setup_Data(J);

  // 1-2: tables, codes.
  load_tables();
  Decode_Codes(J);
  // The driver reports the bad code and stops: set up on, the refused numbers (above MaxPARAM)
  // would index the parameter arrays beyond their end.
  if (J.Reader.Pcr_Error != 0) return;
  Encode_Codes(J);

  // 3-5: data-file lines, title, pattern conditions.
  Write_Data_File_Lines(J);
  sum(" => Title:" + title_text(J));
  for (int p = 1; p <= npatt; ++p) Write_Pattern_Conditions(J, p);

  // 6-8: search counts and global restraints.
  if (J.Control.Cry == Cry_Global_Search) Write_Search_Count(J);
  if (J.Control.NLI > 0) Write_Global_Restraints(J);
  if (J.Control.Cry == Cry_Simulated_Annealing) Write_Search_Count(J);

  // 9-10: .sym and .rpa.
  if (J.Control.Sym > 0) {
    Open_Run_File(J, 3, 1, 1);
    stop_on_open_error(J);
  }
  if (J.Control.Rpa > 0) {
    Open_Run_File(J, 4, 1, 1);
    stop_on_open_error(J);
  }
  out("");
  out(" ==> INPUT/OUTPUT OPTIONS:");
  out("");
  Write_Sym_Title(J);
  if (J.Control.Rpa > 0) Write_Rpa_Summary(J);

  // 11-13: options, cycles.
  Write_Output_Options(J);
  Write_Cycle_Settings(J);
  Write_Low_Angle_Notes(J);

  // 14-17: backgrounds and excluded regions, scattering factors, resolution, count.
  if (J.Control.Cry == Cry_Powder_Refinement)
    for (int p = 1; p <= npatt; ++p)
      if (profile_pattern(J, p)) Write_Background_And_Regions(J, p);
  for (int p = 1; p <= npatt; ++p)
    if (J.Control.Nsc(p) != 0) Write_Scattering_Factors(J, p);
  for (int p = 1; p <= npatt; ++p)
    if (J.Control.Res(p) != 0) Write_Resolution_Info(J, p);
  out(" => Number of Least-Squares parameters varied: " + fixfmt::I(J.Control.Refined_Count, 5));

  // 18: pattern data.
  for (int p = 1; p <= npatt; ++p)
    // Integrated data of a single-crystal run have no observed profile.
    if ((profile_pattern(J, p) && J.Reader.Int_Data(p) == 0) || J.Control.Uni(p) == 10) Write_Pattern_Block(J, p);

  // 19: additional background profiles.
  for (int p = 1; p <= npatt; ++p)
    if (profile_pattern(J, p) && (J.Reader.Pattern_More(p) == 2 || J.Reader.Pattern_More(p) == 3))
      Read_Additional_Backgrounds(J, p);

  // 20-21: starting backgrounds, anomalous-dispersion index.
  for (int p = 1; p <= npatt; ++p)
    if (profile_pattern(J, p)) Prepare_Background(J, p);
  Set_Anomalous_Index(J);

  // 22: phases; the intensity files of the Laue patterns are read with each phase.
  Start_Laue_Patterns(J);
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    Write_Phase_Conditions(J, ph);
    Write_Atom_Table(J, ph);
    Write_Phase_Profile(J, ph);
    Write_Propagation_Vectors(J, ph);
    Write_Soft_Constraints(J, ph);
    Prepare_Phase_Reflections(J, ph);
  }

  // 23-24: Laue wavelengths, second decoding.
  if (any_laue_slot(J)) Assign_Laue_Lambda(J);
  Decode_Codes(J);
  if (J.Reader.Pcr_Error > 0) {
    Write_Message(J, " => W A R N I N G : error after modifying codes! ");
    return;
  }

  // 25-26: fixed structures, limits, names.
  Mark_Fixed_Structures(J);
  Write_Parameter_Limits(J);
  Write_Parameter_Names(J);
  out("  ");
  Write_Message(J, " => End of preliminary calculations !");

  // 27-31: closing checks and calculation modes.
  if (only_calculated_patterns(J)) return;
  if (std::abs(J.Control.Cry) < Cry_Global_Search && J.Control.Refined_Count > 0) Check_Normal_Matrix(J);
  // The least-squares cycle applies the linear restraints; the searches do not.
  if (std::abs(J.Control.Cry) != Cry_Global_Search && std::abs(J.Control.Cry) != Cry_Simulated_Annealing && J.Control.NLI > 0) {
    Check_Linear_Restraints(J);
    if (J.Reader.Pcr_Error > 0) return;  // the driver reports it and stops
  }
  if (J.Control.Cry == Cry_Powder_Refinement) Fix_Zero_Variance_Points(J);
  Check_Capacities(J);
  Prescale_Integrated_Phases(J);
  if (J.Control.Sym == 1) Close_Result_File(J, Unit::Sym);
  free_tables();
  Set_Calculation_Modes(J);
}

}  // namespace tavrel
