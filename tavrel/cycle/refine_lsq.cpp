// The least-squares cycle: profiles and normal equations of every pattern, chi2, solution,
// damping of oscillating shifts, listing, and the divergence, stop and convergence tests.
#include "tavrel/cycle/refine_lsq.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/normal_equations.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/cycle_listing.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reflections/agreement_factors.h"
#include "tavrel/reflections/profile_modes.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using Refl_Routine = void (*)(int, int, bool&, bool&);
using Point_Routine = int (*)(int, int, double);

bool pattern_used(int p) { return Pattern_Flag(p) != 0; }

// The routines of a pattern by its x unit and calculation mode; false when none.
bool routines(int p, Refl_Routine& refl, Point_Routine& point) {
  // The references are written only in the cases below; for another unit they keep what the caller
  // put in them, and the false result tells the caller that nothing was chosen.
  switch (Uni(p)) {
    case 0:
      // Modes 1 and 5 are tested first because they would also pass the test below 10 that
      // follows.
      if (Calc_Mode(p) == 1 || Calc_Mode(p) == 5) {
        refl = Calc_Peak_FWHM;
        point = Calc_Profile_Value;
      } else if (Calc_Mode(p) < 10) {
        refl = Calc_Refl_CW;
        point = Calc_Profile_CW;
      } else {
        refl = Calc_Phase_Contribution;
        point = Calc_Profile_Asym;
      }
      return true;
    case 1:
      refl = Calc_Refl_TOF;
      point = Calc_Profile_TOF;
      return true;
    case 2:
      refl = Calc_Refl_ED;
      point = Calc_Profile_ED;
      return true;
    default:
      return false;
  }
}

void point_loop(int p, Refl_Routine refl, Point_Routine point, bool& ng, bool& nl) {
  // MaxREFLX is the base in which KR packs the two reflection numbers of a point. With a base of
  // 1000, KR = 12005 gives first = 5 and last = 12. A value equal to the base itself (first 0,
  // last 1) marks a point to pass over: it is neither counted nor calculated.
  const int maxr = Run_Dimensions.MaxREFLX;
  // The lowest reflection not yet prepared. It only grows, so a reflection whose window covers
  // many points is calculated once in the pass, before the first point that needs it.
  int next = 1;
  for (int i = 1; i <= NPTS(p); ++i) {
    const int kr = KR(i, p);
    if (kr == maxr) continue;
    const int first = kr % maxr, last = (kr / maxr) % maxr;
    Refl_First(p) = first;
    Refl_Last(p) = last;
    ++Points_Computed(p);
    // No reflection reaches this point. The point routine is still called when the background is
    // refined; otherwise only the calculated value is cleared.
    if (first == 0 || last == 0) {
      if (Background_Refined(p)) {
        i = point(i, p, TXV(i, p));
      } else {
        YC(i, p) = 0.0;  // no Bragg part; nothing of an earlier cycle stays
      }
      continue;
    }
    ++Bragg_Points(p);
    // Starts at next, not at first, so reflections numbered between the previous last and this
    // first are prepared too. If earlier points went up to 12 and this one spans 10 to 15, only
    // 13, 14 and 15 are calculated here.
    for (int k = next; k <= last; ++k) refl(k, p, ng, nl);
    next = std::max(next, last + 1);
    // The routine returns the index of the point from which the loop goes on, so it may deal with
    // several points in one call; the loop's own increment then moves to the one after it.
    i = point(i, p, TXV(i, p));
  }
}

// chi2 of the cycle (step 9); final = 0 or 123.
double cycle_chi2(int cycle, int final, double& wres) {
  // Patterns with Int zero add their weighted residual over the degrees of freedom, and the others
  // add the value returned for each contributing phase with |Irf| = 4. Only the first kind enters
  // wres.
  double chi2 = 0.0;
  wres = 0.0;
  const int P = Nref_Par;
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (!pattern_used(p)) continue;
    const double W = Pattern_Weight(p);
    if (Int(p) == 0) {
      if (Cry != 0) continue;
      Agreement_Stats(p).All.Npts = Points_Computed(p);
      Agreement_Stats(p).Bragg.Npts = Bragg_Points(p);
      Calc_Berar_Factor(p, cycle, final);
      const double S = Agreement_Stats(p).Bragg.Residual;
      wres += W * S;
      // The parameters are shared evenly among all patterns, with integer division: 25 parameters
      // over 2 patterns take 12 from each, so 1500 Bragg points leave 1488 degrees of freedom.
      // Num_Patterns counts the unused patterns as well.
      const int dof = Bragg_Points(p) - P / std::max(1, Num_Patterns);
      if (dof > 0) chi2 += W * S / dof;  // no degrees of freedom: no chi2 term
    } else {
      for (int ph = 1; ph <= Nph; ++ph) {
        if (Contributes(ph, p) == 0) continue;
        double c = 0.0;
        if (Uni(p) == 10) {
          Calc_Rfactors_Int(p, ph, 2, cycle, c);
        } else {
          Calc_Rfactors_Flip(p, ph, 2, cycle, c);
        }
        if (std::abs(Irf(ph, p)) == 4) chi2 += W * c;
      }
    }
  }
  return chi2;
}

std::string trimmed(const std::string& s) { return std::string(fixfmt::trim_right(s)); }

}  // namespace

// Runs the profile pass of one pattern outside the cycle loop. The two routines set first stay in
// force when routines() finds none for the unit. The point counters are not reset here, so they go
// on from the values they hold.
void Calc_Pattern_CW(int pattern, bool& neg_gauss, bool& neg_lorentz) {
  Refl_Routine refl = Calc_Refl_CW;
  Point_Routine point = Calc_Profile_CW;
  routines(pattern, refl, point);
  point_loop(pattern, refl, point, neg_gauss, neg_lorentz);
}

// Each cycle clears the sums, accumulates them over the patterns, solves for the shifts in VX,
// damps them and tests for the end. abnormal_end is written only on divergence or a singular
// matrix, so the caller must set it beforehand; those two exits return without end_step.
void Refine_LSQ(int& abnormal_end) {
  const int P = Nref_Par;
  std::vector<std::string> headers;
  headers.push_back(" Control file *.pcr: " + trimmed(File_Names(0)));
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (!pattern_used(p)) continue;
    headers.push_back(" Pattern: " + fixfmt::I(p, 3) + "  " + trimmed(File_Names(p)));
    Set_Background_Flags(p);
  }
  // One element more than P because parameters are numbered from 1.
  std::vector<double> prev_shift(static_cast<std::size_t>(P) + 1, 0.0);
  // The huge start value of chi2_prev keeps the first cycle from passing as converged, or as a
  // rise of chi2, for want of an earlier value.
  double chi2_first = 1.0e38, chi2_prev = 1.0e38;
  bool neg_width = false;
  int n = 1;
  // The closing step shared by the normal exits. With |Job(1)| of 2 or more and the display option
  // on, the Y values of pattern 1 are overwritten by calculated profile plus background before the
  // last progress call.
  const auto end_step = [&]() {
    if (Num_Patterns >= 1 && std::abs(Ls2(1)) == 4 && std::abs(Job(1)) >= 2 && Cry != 4) {
      for (int i = 1; i <= NPTS(1); ++i) Y(i, 1) = YC(i, 1) + BK(i, 1);
      int one = 1;
      Show_Progress(one);
    }
    if (neg_width) {
      Write_Message(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
      Write_Message(" Check the FWHM in the list of reflections given in the OUT file ...");
      Write_Message(" Restart, eventually, with new values of half-width parameters ...");
    }
    Write_Message(" Normal end, final calculations and writing...");
  };
  if (NCY < 1) {
    end_step();
    return;
  }
  while (true) {
    Current_Cycle = n;
    Write_Message("   ");
    Write_Message_Num(" ===================>>> CYCLE:", n, 0.0, 1);
    Write_Message("   ");
    for (const auto& h : headers) Write_Message(h);
    // The vector and the matrix are sums over points, so both must start from zero in every cycle;
    // VX also still holds the shifts of the previous solution.
    for (int j = 1; j <= P; ++j) VX(j) = 0.0;
    RJAC.fill(0.0);
    if (Cry == 0) {
      for (int p = 1; p <= Num_Patterns; ++p) {
        if (!pattern_used(p) || Int(p) != 0) continue;
        // The overlaps are ordered in the first cycle in any case, and again in later ones only
        // when Ias is 1.
        if (Ias == 1 || n == 1) Order_Overlaps(p, NPTS(p));
      }
      for (int p = 1; p <= Num_Patterns; ++p) {
        if (!pattern_used(p) || Int(p) != 0) continue;
        // point_loop only increments these counters, and cycle_chi2 takes the degrees of freedom
        // from them, so they must be cleared before each pass.
        Points_Computed(p) = 0;
        Bragg_Points(p) = 0;
        if (Background_Refined(p)) Refresh_Background(p);
      }
      Write_Message(" Calculation of Yi for all points + Normal Matrix & Vector...");
      for (int p = 1; p <= Num_Patterns; ++p) {
        if (!pattern_used(p) || Int(p) != 0) continue;
        Write_Message_Num(" Calculation for pattern:", p, 0.0, 1);
        Refl_Routine refl = nullptr;
        Point_Routine point = nullptr;
        if (!routines(p, refl, point)) continue;
        bool ng = false, nl = false;
        point_loop(p, refl, point, ng, nl);
        if (ng) {
          Write_Message_Num(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0, 1);
          Write_Message(" The program continue ... but check FWHM parameters next run!");
        }
        if (nl) {
          Write_Message_Num(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0, 1);
          Write_Message(" The program continue ... but check FWHM parameters next run!");
        }
        neg_width = ng || nl;
      }
    }
    if (Integrated_Present) {
      for (int p = 1; p <= Num_Patterns; ++p) {
        if (!pattern_used(p)) continue;
        if (Cry == 4) {
          // The single-crystal data kind (flipping ratios) is not in the data model yet.
          Write_Message(" Simulation of single crystal intensities");
          Sim_SXtal_Intensities(p);
        } else {
          if (Single_Pattern_Format)
            Write_Message(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
          if (Uni(p) == 10) {
            Domains_Present ? Calc_Laue_Normal_Eqs_B(p, P) : Calc_Laue_Normal_Eqs(p, P);
          } else {
            Domains_Present ? Calc_Int_Normal_Eqs_B(p, P) : Calc_Int_Normal_Eqs(p, P);
          }
        }
      }
    }
    // Only Job(1) of -1, 0, 1 or 4 goes on to the solution; other values leave after one
    // calculation, through end_step.
    if (!(std::abs(Job(1)) <= 1 || Job(1) == 4)) break;  // calculation only
    if (P > 0) Write_Message(" Solving L.S. equations...");
    double wres = 0.0;
    const double chi2 = cycle_chi2(n, 0, wres);
    Global_Chi2 = chi2;
    Weighted_Residual_Sum = wres;
    // The first cycle sets the reference for the divergence test: with a first chi2 of 3, a later
    // cycle stops the run above 15000.
    if (n == 1) {
      chi2_first = chi2;
      if (Run_First_Chi2 < 0.0001) Run_First_Chi2 = chi2;
    } else if (chi2 > 5000.0 * chi2_first) {
      Write_Listing(" ==> Strong DIVERGENCE!!, at cycle no.:" + fixfmt::I(n, 3));
      Write_Listing("  -> Please, fix some parameters in order to determine the origin of divergence");
      Write_Listing("  -> Check wrong box constraints, 0-initial values, etc");
      Write_Listing(" => Chi2_Previous: " + fixfmt::G(chi2_first, 14, 3));
      Write_Listing(" => Chi2__Current: " + fixfmt::G(chi2, 14, 3));
      Write_Message_Num("==> Strong DIVERGENCE!!, at cycle no.:", n, 0.0, 1);
      Write_Message("==> Please, fix some parameters in order to determine the origin of divergence");
      Write_Message("==> Check wrong box constraints, 0-initial values, etc");
      Write_Message_Stop(" Unrecoverable divergence!! ", false);
      Write_Message(" WARNING: Abnormal end, final calculations and writing...");
      abnormal_end = 1;
      return;
    }
    if (Geometric_Restraints) Apply_Distance_Restraints(chi2);
    if (NLI > 0) Apply_Linear_Restraints(chi2);
    // The upper triangle is copied over the lower one, after the restraints have been applied;
    // anything held only in the lower triangle is lost here.
    for (int i = 1; i <= P; ++i)
      for (int j = i + 1; j <= P; ++j) RJAC(j, i) = RJAC(i, j);
    for (int i = 1; i <= P; ++i) {
      // Written as a negated comparison so that a NaN on the diagonal is caught as well as a zero
      // or negative value.
      if (!(RJAC(i, i) >= 1.0e-30)) {
        const std::string name = trimmed(NAMPAR(i));
        Write_Listing(" ==> Singular matrix!!, problem with parameter no.:" + fixfmt::I(i, 5) +
                      " ->" + name);
        Write_Message(" ==> Singular matrix!!, problem with " + name + " no.:" + fixfmt::I(i, 5));
        Write_Message_Stop(" Singular Matrix!! ", false);
        abnormal_end = 1;
        return;
      }
    }
    if (P > 0) {
      double cond = 0.0;
      Solve_Normal_Eqs(RJAC, VX, P, cond);
      Condition_Number = cond;
      // The scaling follows the solution, so the shifts are not affected. A chi2 below 1 leaves
      // the matrix as it is, while 2.5 multiplies it by 2.5; the convergence test below takes its
      // sigmas from this scaled diagonal.
      const double f = std::max(1.0, chi2);
      for (int i = 1; i <= P; ++i)
        for (int j = 1; j <= P; ++j) RJAC(i, j) *= f;
    }
    for (int j = 1; j <= P; ++j) {
      double& s = VX(j);
      double& pv = prev_shift[static_cast<std::size_t>(j)];
      const bool sneg = s < 0.0, pneg = pv < 0.0;
      // With a stored shift of 0.4, a new one of -0.35 has the other sign and exceeds 0.3, so it
      // is halved to -0.175 and 0.4 stays stored. A new shift of -0.2 is small enough to pass
      // whole and becomes the stored one.
      if (sneg != pneg && std::abs(s) >= 0.75 * std::abs(pv)) {
        s *= 0.5;
      } else {
        pv = s;
      }
    }
    Write_Message_Num(" Writing results for cycle", n, 0.0, 1);
    List_Atom_Shifts(n, 0);
    if (std::abs(Ls2(1)) == 4) {
      int cyc = Current_Cycle;
      Show_Progress(cyc);
      if (Ls2(1) == -4) Check_Stop_Request(cyc);
      if (cyc > NCY) NCY = cyc - 1;  // the hook asks to stop after this cycle
    }
    if (NCY < Current_Cycle) {
      Write_Message_Num(" Termination forced by user at cycle", n, 0.0, 1);
      Write_Message(" The program proceeds with final calculations");
      break;
    }
    bool converged = false;
    if (!Convergence_By_Shifts) {
      // Converged when chi2 moves by no more than 0.001 from the stored value, as from 2.3456 to
      // 2.3450.
      if (std::abs(chi2_prev - chi2) > 0.001) {
        chi2_prev = chi2;
      } else {
        converged = true;
      }
    } else {
      if (Dum == 2 && chi2_prev - chi2 <= 0.0) {
        Write_Message_Num(" STOP at cycle", n, 0.0, 1);
        Write_Message(" because of divergence");
        Write_Message_Stop(" STOP because of divergence", true);
      }
      if (Dum == 2) chi2_prev = chi2;
      int imax = 0;
      double rmax = 0.0, rsig = 0.0;
      for (int i = 1; i <= P; ++i) {
        // The shift in units of Eps sigma: a shift of 0.002 with a diagonal of 0.0001 (sigma 0.01)
        // and Eps = 0.1 gives 2, not yet converged. The floor of 1e-7 avoids a division by zero
        // when the diagonal or Eps is zero.
        const double r = VX(i) / std::max(std::sqrt(std::abs(RJAC(i, i))) * Eps, 1.0e-7);
        if (std::abs(r) > std::abs(rmax)) {
          // rmax keeps the magnitude for the comparison and rsig the sign for the message. If all
          // shifts are zero, imax stays 0 and the cycle counts as converged.
          rmax = std::abs(r);
          rsig = r;
          imax = i;
        }
      }
      if (imax > 0 && rmax > 1.0) {
        Write_Message(" Conv. not yet reached -> [Max] Shift(" + trimmed(NAMPAR(imax)) +
                      ")/(eps*Sigma)=" + fixfmt::F(rsig, 8, 2) + " abs> 1");
      } else {
        converged = true;
      }
    }
    if (converged) {
      // The shifts are cleared before the closing List_Atom_Shifts call, which therefore finds
      // zeros in VX; the code 123 marks this call and the chi2 evaluation as final.
      for (int j = 1; j <= P; ++j) VX(j) = 0.0;
      Current_Cycle = NCY;
      if (Cry == 0) {
        double wr = 0.0;
        Global_Chi2 = cycle_chi2(n, 123, wr);
        Weighted_Residual_Sum = wr;
      }
      List_Atom_Shifts(n, 123);
      break;
    }
    ++n;
    // NCY is read afresh here, so a limit changed during the cycle takes effect at once.
    if (n > NCY) break;
  }
  end_step();
}

}  // namespace tavrel
