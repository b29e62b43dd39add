/*
 * Turns a pattern's background control values into the two flags kept in the cycle state.
 */
#include "tavrel/cycle/cycle_state.h"

#include "tavrel/control_data/control_data.h"
#include "text/file_units.h"

namespace tavrel {

void Set_Background_Flags(job::Refinement_Job& J, int p) {
  const int nba = J.Control.Nba(p);
  const bool neg = J.Control.Nba_Sign(p) < 0;
  J.Cycle.Background_Refined(p) = nba == 0 || (neg && (nba == 1 || nba == 3 || nba == 4 || nba == 5)) ||
                          J.Control.Interp_Heights_Refined(p) != 0;
  // Nba 1 with a negative sign sets the refined flag instead, so this one stays false.
  J.Cycle.Background_From_File(p) = nba == 1 && !neg;
}

}  // namespace tavrel
