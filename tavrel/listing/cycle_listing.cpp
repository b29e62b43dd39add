// The cycle listing driver: applies the shifts of a cycle block by block and writes the cycle's
// part of the listing, the summary, the .rpa file and the screen.
#include "tavrel/reader/reader_data.h"
#include "tavrel/listing/cycle_listing.h"

#include <cmath>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/phase_rfactors.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/messages.h"
#include "tavrel/cycle/agreement_factors.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// The sign of Jbt plays no part. The mixed types, crystal with magnetic and modulated, count as
// magnetic only when MagMat is not zero.
bool magnetic_phase(const job::Refinement_Job& J, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int j = std::abs(f.Jbt);
  return j == Jbt_Magnetic || j == Jbt_Magnetic_User_Model || ((j == Jbt_Crystal_Magnetic || j == Jbt_Modulated) && f.MagMat != 0);
}

bool pattern_active(const job::Refinement_Job& J, int p) { return J.Control.Pattern_Flag(p) != 0; }

}  // namespace

// The block routines run on every cycle, even one that prints nothing, because they also apply the
// shifts; call tells them what to write.
void List_Atom_Shifts(job::Refinement_Job& J, int cycle, int final_code) {
  Listing_Call& call = J.Listing.Current_Listing;
  const int npar = Listing_NPAR(J);
  // The reset comes first, as the flags and labels set below would otherwise be lost.
  Reset_Listing_Call(call, npar);
  call.Final = cycle == J.Control.NCY || final_code == Final_Pass;
  // With Sho other than 0 the cycles stay silent until the final one.
  call.Listed = call.Final || J.Control.Sho == 0;
  if (J.Control.Nre > 0)
    for (int n = 1; n <= npar; ++n) J.Arrays.IANA(n) = 0;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (pattern_active(J, p) && J.Control.Iwg(p) == 1) call.Method_Labels(p) = "M.L.";

  if (call.Listed) Out_Line(" " + std::string(120, '+') + "\n\n => CYCLE No.: " + fixfmt::I(cycle, 4));
  if (final_code == Final_Pass) {
    Write_Message(J, "  ");
    Write_Message_Num(J, " Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0, 1);
    Out_Line(" =>  Convergence reached at this CYCLE !!!!\n =>  Parameter shifts set to zero");
  }
  if (call.Final)
    Sum_Line("\n ==> RESULTS OF REFINEMENT:\n\n => No. of fitted parameters: " + fixfmt::I(npar, 4) +
             "\n");
  if (J.Control.Cry == Cry_Powder_Refinement)
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (pattern_active(J, p) && J.Control.Int(p) == 0) Finish_Agreement_Factors(J, p);

  const int lf = call.Listed ? 1 : 0, sf = call.Final ? 1 : 0;
  // Stays 0 when every phase is excluded; the test of the stored type below relies on that to
  // avoid reading phase 0.
  int last_phase = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (J.Control.Phase_Flags(ph).Excluded != 0) continue;
    last_phase = ph;
    List_Atom_Positions(J, ph, call);
    List_Atom_Further_Blocks(J, ph, call);
    List_Phase_Restraints(J, ph, call.Listed, call.Final);
    if (magnetic_phase(J, ph)) List_Moment_Shifts(J, ph, call);
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (pattern_active(J, p) && J.Control.Contrib(ph, p) != 0) List_Phase_Shifts(J, p, ph, lf, sf, call);
  }
  // A pattern with Uni 10 has its globals listed even when its Int is not 0.
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (pattern_active(J, p) && (J.Control.Int(p) == 0 || J.Control.Uni(p) == 10)) List_Pattern_Globals(J, p, cycle, call);
  if (J.Control.NLI > 0) List_Linear_Restraints(J, call.Listed, call.Final);

  const std::string chi = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  if (call.Listed) {
    // Comes after all the blocks, since they receive call and its Clamped list has to be complete
    // here.
    if (J.Control.Nre > 0 && !call.Clamped.empty()) List_Out_Of_Limits(J, call.Final, call.Clamped);
    Out_Line("\n" + chi + fixfmt::G(J.Control.Global_Chi2, 10, 3));
  }
  if (call.Final) Sum_Line("\n" + chi + fixfmt::G(J.Control.Global_Chi2, 10, 3));
  Write_Message_Num(J, chi, 0, J.Control.Global_Chi2, 2);

  // The type of the last phase that is not excluded decides for the whole job.
  const bool stored = last_phase > 0 && (std::abs(J.Control.Phase_Flags(last_phase).Jbt) == Jbt_Matching_Fixed_Scale ||
                                         std::abs(J.Control.Phase_Flags(last_phase).Jbt) == Jbt_Matching_Variable_Scale);
  // The phase R-factors are left out only when Opt is set and that last phase is a matching one;
  // otherwise they are computed even if nothing is listed.
  if (!(J.Control.Opt && stored)) Calc_Phase_Rfactors(J, lf, cycle);
  // Only a background of type 2 with a negative sign is filtered. With 3000 points and a window of
  // 12.6 the size passed is 4 * (3000 + 13) = 12052.
  if (J.Control.Cry == Cry_Powder_Refinement)
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (pattern_active(J, p) && J.Control.Int(p) == 0 && J.Control.Nba(p) == 2 && J.Control.Nba_Sign(p) < 0)
        Filter_Background(J, p, 4 * (J.Control.NPTS(p) + static_cast<int>(std::lround(J.Reader.Fourier_Window(p)))));
}

}  // namespace tavrel
