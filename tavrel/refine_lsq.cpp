// The least-squares cycle: profiles and normal equations of every pattern, chi2, solution,
// damping of oscillating shifts, listing, and the divergence, stop and convergence tests.
#include "tavrel/refine_lsq.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/normal_equations.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/cycle_listing.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/results/structure_files.h"
#include "tavrel/run_state.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/cycle/integrated_kernels.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using Refl_Routine = void (*)(job::Refinement_Job&, int, int, bool&, bool&);
using Point_Routine = int (*)(job::Refinement_Job&, int, int, double);

bool pattern_used(const job::Refinement_Job& J, int p) { return J.Control.Pattern_Flag(p) != 0; }

// Whether a cell of a phase in pattern p is refined: its reflections then move from cycle to
// cycle, and the points each one reaches are found again. Kept from the first cycle, the windows
// would cut the peaks that moved out of them (the refined PbSO4 X-ray example ends at Rwp 7.86
// instead of 7.75, its cell 4e-5 A off): a plainly wrong result.
bool cell_refined(job::Refinement_Job& J, int p) {
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (J.Control.Contrib(ph, p) == 0) continue;
    for (int slot = 6; slot <= 11; ++slot)
      if (J.Control.Phase_Pattern_Params.Num(ph, slot, p) > 0) return true;
  }
  return false;
}

// The routines of a pattern by its x unit and calculation mode; false when none.
bool routines(job::Refinement_Job& J, int p, Refl_Routine& refl, Point_Routine& point) {
  switch (J.Control.Uni(p)) {
    case 0:
      if (J.Control.Calc_Mode(p) == 1 || J.Control.Calc_Mode(p) == 5) {
        refl = Calc_Peak_FWHM;
        point = Calc_Profile_Value;
      } else if (J.Control.Calc_Mode(p) < 10) {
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

void point_loop(job::Refinement_Job& J, int p, Refl_Routine refl, Point_Routine point, bool& ng, bool& nl) {
  const int maxr = J.Run_Dimensions.MaxREFLX;
  int next = 1;
  const SF_Nuclear_Pass sf_pass(J);  // the atoms stay as they are during the pass
  Clear_Moments_Ready(J);          // moments prepared afresh from the current parameters
  const bool bkg_refined = J.Cycle.Background_Refined(p) != 0 || Profile_Coefs_Refined(J, p);
  Invalidate_Param_Classes(J);
  const Profile_Pass pass(J);
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    const long long kr = J.Arrays.KR(i, p);
    if (kr == maxr) continue;
    // One division: the quotient of a packed pair is below MaxREFLX, its own remainder.
    const long long q = kr / maxr;
    const int first = static_cast<int>(kr - q * maxr);
    const int last = static_cast<int>(q >= 0 && q < maxr ? q : q % maxr);
    J.Cycle.Refl_First(p) = first;
    J.Cycle.Refl_Last(p) = last;
    ++J.Cycle.Points_Computed(p);
    if (first == 0 || last == 0) {
      if (bkg_refined) {
        i = point(J, i, p, J.Arrays.TXV(i, p));
      } else {
        // No Bragg part: a YC left from an earlier cycle (the point lost its reflections
        // when they were ordered again) would enter chi2 and the weights as a profile that is
        // not there (a plainly wrong result).
        J.Arrays.YC(i, p) = 0.0;
      }
      continue;
    }
    ++J.Cycle.Bragg_Points(p);
    for (int k = next; k <= last; ++k) refl(J, k, p, ng, nl);
    next = std::max(next, last + 1);
    i = point(J, i, p, J.Arrays.TXV(i, p));
  }
}

// chi2 of the cycle (step 9); final = 0 or Final_Pass.
double cycle_chi2(job::Refinement_Job& J, int cycle, int final, double& wres) {
  double chi2 = 0.0;
  wres = 0.0;
  const int P = J.Control.Nref_Par;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!pattern_used(J, p)) continue;
    const double W = J.Control.W_PAT(p);
    // With Cry other than 0 (a negative Cry too) only the per-phase terms of integrated data
    // count: the patterns marked as integrated data and, in the single-pattern layout, any pattern.
    if (J.Control.Cry != Cry_Powder_Refinement && J.Control.Int(p) == 0 && J.Reader.Int_Data(p) == 0 && J.Control.Uni(p) != 10 &&
        !J.Cycle.Single_Pattern_Format)
      continue;
    if (J.Control.Int(p) == 0 && J.Control.Cry == Cry_Powder_Refinement) {
      J.Reflections.Agreement_Stats(p).All.Npts = J.Cycle.Points_Computed(p);
      J.Reflections.Agreement_Stats(p).Bragg.Npts = J.Cycle.Bragg_Points(p);
      Calc_Berar_Factor(J, p, cycle, final);
      const double S = J.Reflections.Agreement_Stats(p).Bragg.Residual;
      wres += W * S;
      const int dof = J.Cycle.Bragg_Points(p) - P / std::max(1, J.Control.Pattern_Count);
      // No degrees of freedom: no chi2 term (a zero or negative divisor would make chi2
      // infinite or negative, and with it the weights of the restraints).
      if (dof > 0) chi2 += W * S / dof;
    } else {
      for (int ph = 1; ph <= J.Control.Nph; ++ph) {
        if (J.Control.Contrib(ph, p) == 0) continue;
        double c = 0.0;
        if (J.Control.Uni(p) == 10) {
          Calc_Rfactors_Int(J, p, ph, 2, cycle, c);
        } else {
          Calc_Rfactors_Flip(J, p, ph, 2, cycle, c);
        }
        if (std::abs(J.Control.Irf(ph, p)) == 4) chi2 += W * c;
      }
    }
  }
  return chi2;
}

std::string trimmed(const std::string& s) { return std::string(fixfmt::trim_right(s)); }

// The normal matrix and vector, one row per refined parameter: the row in G10.3, then VX in
// G14.3.
void list_matrix(job::Refinement_Job& J, const std::string& head, int P) {
  Write_Listing("");
  Write_Listing(head);
  Write_Listing("");
  for (int i = 1; i <= P; ++i) {
    std::string line;
    for (int j = 1; j <= P; ++j) line += fixfmt::G(J.Arrays.RJAC(i, j), 10, 3);
    line += fixfmt::G(J.Arrays.VX(i), 14, 3);
    Write_Listing(line);
  }
}

// The diagonal of the normal matrix, eight items per line.
void list_diagonal(const job::Refinement_Job& J, int n, int P) {
  Write_Listing("");
  Write_Listing(" => Diagonal of LSQ matrix before inversion at cycle:" + fixfmt::I(n, 5));
  Write_Listing("");
  std::string line;
  for (int i = 1; i <= P; ++i) {
    line += fixfmt::I(i, 3) + ":" + fixfmt::G(J.Arrays.RJAC(i, i), 9, 2);
    if (i % 8 == 0 || i == P) {
      Write_Listing(line);
      line.clear();
    }
  }
}

// Structure file of every phase for the 3-D viewer (".vzm") on unit 130 + n, magnetic phases
// joining the file of an earlier phase named "magph" with their number. A file that cannot be
// opened ends the run, the files opened before it left as they were: gone on, the run would end
// as a success without the file the viewer follows (a failure reported as success).
void write_structure_files(job::Refinement_Job& J) {
  constexpr int first_unit = 130;
  std::vector<int> opened;
  int offset = 0;
  const std::string code = trimmed(J.Status.File_Names(0));
  for (int p = 1; p <= J.Control.Nph; ++p) {
    const int jbt = std::abs(J.Control.Phase_Flags(p).Jbt);
    int mode = jbt == Jbt_Crystal_Magnetic ? -10 : 0;
    int unit = first_unit + p;
    bool own = true;
    if (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model) {
      const std::string key = "magph" + (p < 10 ? std::to_string(p) + " " : std::to_string(p));
      mode = -1;
      for (int q = 1; q < p; ++q) {
        if ((J.Control.Phase_Name(q) + " ").find(key) != std::string::npos &&
            std::find(opened.begin(), opened.end(), first_unit + q) != opened.end()) {
          unit = first_unit + q;
          mode = q;
          own = false;
          break;
        }
      }
    }
    if (own) {
      const std::string name = code + std::to_string(p) + ".vzm";
      if (Open_Output_Unit(J, unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
        const std::string message = " => Error opening file: " + name + Open_Failure_Text(J, unit);
        for (int u : opened) file_units::close(u, false);
        Write_Message_Stop(J, message, true);
      }
      opened.push_back(unit);
    }
    Write_Phase_Vst(J, p, offset, unit, mode);
    offset += J.Control.Phase_Flags(p).Nat;
  }
  for (int u : opened) Close_Result_File(J, u);
}

}  // namespace

void Calc_Pattern_CW(job::Refinement_Job& J, int pattern, bool& neg_gauss, bool& neg_lorentz) {
  Refl_Routine refl = Calc_Refl_CW;
  Point_Routine point = Calc_Profile_CW;
  routines(J, pattern, refl, point);
  point_loop(J, pattern, refl, point, neg_gauss, neg_lorentz);
}

namespace {

// The work of one run of the cycles that its steps share: the number of refined parameters, the
// cycle number, the header lines of a cycle, each parameter's previous shift for the damping,
// the chi2 of the first and of the previous cycle, and whether a negative width was met.
struct Cycle_Work {
  int P = 0;
  int n = 1;
  std::vector<std::string> headers;
  std::vector<double> prev_shift;
  double chi2_first = 1.0e38, chi2_prev = 1.0e38;
  bool neg_width = false;
};

// Integrated data and twin domains of the job, from the phases' lines.
void note_integrated_data_and_domains(job::Refinement_Job& J) {
  J.Cycle.Integrated_Present = false;
  J.Cycle.Domains_Present = false;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (J.Control.Phase_Flags(ph).N_Domains != 0) J.Cycle.Domains_Present = true;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (J.Control.Contrib(ph, p) != 0 && (std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal)) J.Cycle.Integrated_Present = true;
  }
}

// Step 1: the header lines of a cycle, and the background flags of every pattern used.
std::vector<std::string> cycle_headers(job::Refinement_Job& J) {
  std::vector<std::string> headers;
  headers.push_back(" Control file *.pcr: " + trimmed(J.Status.File_Names(0)));
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!pattern_used(J, p)) continue;
    headers.push_back(" Pattern: " + fixfmt::I(p, 3) + "  " + trimmed(J.Status.File_Names(p)));
    Set_Background_Flags(J, p);
    Keep_Fixed_Background(J, p);
  }
  return headers;
}

// Step 20: the calculated pattern for the progress display, the width warnings, the end line.
void end_step(job::Refinement_Job& J, const Cycle_Work& W) {
  if (J.Control.Pattern_Count >= 1 && std::abs(J.Control.Ls2(1)) == Ls2_Plot_Each_Cycle && std::abs(J.Control.Job(1)) >= 2 && J.Control.Cry != Cry_Single_Crystal) {
    for (int i = 1; i <= J.Control.NPTS(1); ++i) J.Arrays.Y(i, 1) = J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
    int one = 1;
    Show_Progress(J, one);
  }
  if (W.neg_width) {
    Write_Message(J, " Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    Write_Message(J, " Check the FWHM in the list of reflections given in the OUT file ...");
    Write_Message(J, " Restart, eventually, with new values of half-width parameters ...");
  }
  Write_Message(J, " Normal end, final calculations and writing...");
}

// Steps 4 and 5: the cycle's number and heading; VX and the normal matrix cleared.
void start_cycle(job::Refinement_Job& J, const Cycle_Work& W) {
  J.Cycle.Cycle_Number = W.n;
  Clear_Mode_Positions(J);  // the amplitudes moved: symmetry-mode positions are rebuilt
  Write_Message(J, "   ");
  Write_Message_Num(J, " ===================>>> CYCLE:", W.n, 0.0, 1);
  Write_Message(J, "   ");
  for (const auto& h : W.headers) Write_Message(J, h);
  for (int j = 1; j <= W.P; ++j) J.Arrays.VX(j) = 0.0;
  // Only the leading block of the normal matrix (the refined parameters) is summed, solved
  // and read.
  const int q = static_cast<int>(std::min<long long>(
      std::max(W.P, J.Control.Refined_Count), std::min(J.Arrays.RJAC.extent(1), J.Arrays.RJAC.extent(2))));
  for (int j = 1; j <= q; ++j) std::fill_n(&J.Arrays.RJAC(1, j), q, 0.0);
}

// Step 6: the profiles and normal equations of the powder patterns.
void powder_profile_part(job::Refinement_Job& J, Cycle_Work& W) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!pattern_used(J, p) || J.Control.Int(p) != 0) continue;
    if (J.Control.Ias == 1 || W.n == 1 || cell_refined(J, p)) Order_Overlaps(J, p, J.Control.NPTS(p));
  }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!pattern_used(J, p) || J.Control.Int(p) != 0) continue;
    J.Cycle.Points_Computed(p) = 0;
    J.Cycle.Bragg_Points(p) = 0;
    if (J.Cycle.Background_Refined(p) || Profile_Coefs_Refined(J, p)) Refresh_Background(J, p);
  }
  Write_Message(J, " Calculation of Yi for all points + Normal Matrix & Vector...");
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!pattern_used(J, p) || J.Control.Int(p) != 0) continue;
    Write_Message_Num(J, " Calculation for pattern:", p, 0.0, 1);
    Refl_Routine refl = nullptr;
    Point_Routine point = nullptr;
    if (!routines(J, p, refl, point)) continue;
    bool ng = false, nl = false;
    point_loop(J, p, refl, point, ng, nl);
    if (ng) {
      Write_Message_Num(J, " W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0, 1);
      Write_Message(J, " The program continue ... but check FWHM parameters next run!");
    }
    if (nl) {
      Write_Message_Num(J, " W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0, 1);
      Write_Message(J, " The program continue ... but check FWHM parameters next run!");
    }
    W.neg_width = ng || nl;
  }
}

// Step 7: the integrated data of every pattern used, simulated or in the normal equations.
void integrated_part(job::Refinement_Job& J, int P) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!pattern_used(J, p)) continue;
    if (J.Control.Cry == Cry_Single_Crystal) {
      if (J.Reflections.Int_Stats(1, p).Itypdata == 2) {
        Write_Message(J, " Simulation of flipping ratios");
        Sim_Flipping_Ratios(J, p);
      } else {
        Write_Message(J, " Simulation of single crystal intensities");
        Sim_SXtal_Intensities(J, p);
      }
    } else {
      if (J.Cycle.Single_Pattern_Format)
        Write_Message(J, " Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
      if (J.Control.Uni(p) == 10) {
        J.Cycle.Domains_Present ? Calc_Laue_Normal_Eqs_B(J, p, P) : Calc_Laue_Normal_Eqs(J, p, P);
      } else {
        J.Cycle.Domains_Present ? Calc_Int_Normal_Eqs_B(J, p, P) : Calc_Int_Normal_Eqs(J, p, P);
      }
    }
  }
}

// Step 10: the chi2 of the first cycle kept; true when a later one diverged strongly (the run
// then ends abnormally).
bool strong_divergence(job::Refinement_Job& J, Cycle_Work& W, double chi2, int& abnormal_end) {
  if (W.n == 1) {
    W.chi2_first = chi2;
    if (J.Cycle.Run_First_Chi2 < 0.0001) J.Cycle.Run_First_Chi2 = chi2;
    return false;
  }
  if (!(chi2 > 5000.0 * W.chi2_first)) return false;
  Write_Listing(" ==> Strong DIVERGENCE!!, at cycle no.:" + fixfmt::I(W.n, 3));
  Write_Listing("  -> Please, fix some parameters in order to determine the origin of divergence");
  Write_Listing("  -> Check wrong box constraints, 0-initial values, etc");
  Write_Listing(" => Chi2_Previous: " + fixfmt::G(W.chi2_first, 14, 3));
  Write_Listing(" => Chi2__Current: " + fixfmt::G(chi2, 14, 3));
  Write_Message_Num(J, "==> Strong DIVERGENCE!!, at cycle no.:", W.n, 0.0, 1);
  Write_Message(J, "==> Please, fix some parameters in order to determine the origin of divergence");
  Write_Message(J, "==> Check wrong box constraints, 0-initial values, etc");
  Write_Message_Stop(J, " Unrecoverable divergence!! ", false);
  Write_Message(J, " WARNING: Abnormal end, final calculations and writing...");
  abnormal_end = 1;
  return true;
}

// Step 11: the restraints and the listings of the matrix, in their order.
void restraints_and_matrix_listings(job::Refinement_Job& J, const Cycle_Work& W, double chi2) {
  // The reader marks the phases with restraints; the run conditions do not derive the flag.
  if (Geometric_Restraints || J.Reader.Restraints_Present) Apply_Distance_Restraints(J, chi2);
  if (J.Control.Mat == Mat_Full_Matrix) {
    const std::string h = " => LSQ matrix and vector before applying restraints and inversion at cycle:" +
                          fixfmt::I(W.n, 5);
    Write_Message(J, h);
    list_matrix(J, h, W.P);
  }
  if (J.Control.NLI > 0) Apply_Linear_Restraints(J, chi2);
  if (J.Control.Mat == Mat_Diagonal) list_diagonal(J, W.n, W.P);
  if (J.Control.Mat == Mat_Full_Matrix)
    list_matrix(J, " => LSQ matrix and vector before inversion at cycle:" + fixfmt::I(W.n, 5), W.P);
}

// Steps 12 and 13: the lower triangle completed; false, with the run ended abnormally, at the
// first diagonal element below 1e-30.
bool complete_and_check_matrix(job::Refinement_Job& J, int P, int& abnormal_end) {
  for (int i = 1; i <= P; ++i)
    for (int j = i + 1; j <= P; ++j) J.Arrays.RJAC(j, i) = J.Arrays.RJAC(i, j);
  for (int i = 1; i <= P; ++i) {
    if (!(J.Arrays.RJAC(i, i) >= 1.0e-30)) {
      const std::string name = trimmed(J.Arrays.NAMPAR(i));
      Write_Listing(" ==> Singular matrix!!, problem with parameter no.:" + fixfmt::I(i, 5) +
                    " ->" + name);
      Write_Message(J, " ==> Singular matrix!!, problem with " + name + " no.:" + fixfmt::I(i, 5));
      Write_Message_Stop(J, " Singular Matrix!! ", false);
      abnormal_end = 1;
      return false;
    }
  }
  return true;
}

// Step 14: the shifts and the variance-covariance matrix.
void solve_cycle(job::Refinement_Job& J, int P, double chi2) {
  if (P <= 0) return;
  double cond = 0.0;
  int singular = 0;
  Solve_Normal_Eqs(J, J.Arrays.RJAC, J.Arrays.VX, P, cond, singular);
  if (singular != 0) {
    // A singular pivot stops the program: no shift of this cycle is applied.
    Write_Message_Stop(J, " Singular Matrix!! ", true);
  }
  J.Cycle.Condition_Number = cond;
  const double f = std::max(1.0, chi2);
  for (int i = 1; i <= P; ++i)
    for (int j = 1; j <= P; ++j) J.Arrays.RJAC(i, j) *= f;
}

// Step 15: a shift that reverses most of the one before is halved.
void damp_oscillations(job::Refinement_Job& J, Cycle_Work& W) {
  for (int j = 1; j <= W.P; ++j) {
    double& s = J.Arrays.VX(j);
    double& pv = W.prev_shift[static_cast<std::size_t>(j)];
    const bool sneg = s < 0.0, pneg = pv < 0.0;
    // Only a shift that reverses an earlier one is an oscillation: with a previous shift of 0
    // counted as positive, a first negative shift would be halved and the previous shift kept
    // at 0, so that every later negative shift of that parameter is halved too. The run then
    // ends its cycles short of the minimum or diverges (a plainly wrong result).
    if (pv != 0.0 && sneg != pneg && std::abs(s) >= 0.75 * std::abs(pv)) {
      s *= 0.5;
    } else {
      pv = s;
    }
  }
}

// Step 17: the structure files and the progress hooks by the first pattern's Ls2.
void hooks_and_structure_files(job::Refinement_Job& J) {
  if (J.Control.Ls2(1) == Ls2_Structure_Files) write_structure_files(J);
  if (std::abs(J.Control.Ls2(1)) == Ls2_Plot_Each_Cycle) {
    int cyc = J.Cycle.Cycle_Number;
    Show_Progress(J, cyc);
    if (J.Control.Ls2(1) == Ls2_Plot_And_Stop_Request) Check_Stop_Request(J, cyc);
    if (cyc > J.Control.NCY) J.Control.NCY = J.Cycle.Cycle_Number - 1;  // the hook asked to stop after this cycle
  }
}

// Step 18: true when a stop request lowered NCY below the current cycle.
bool stop_requested(job::Refinement_Job& J, const Cycle_Work& W) {
  if (J.Control.NCY >= J.Cycle.Cycle_Number) return false;
  Write_Message_Num(J, " Termination forced by user at cycle", W.n, 0.0, 1);
  Write_Message(J, " The program proceeds with final calculations");
  return true;
}

// Step 19: convergence on chi2 or on the largest shift over its standard deviation.
bool convergence_reached(job::Refinement_Job& J, Cycle_Work& W, double chi2) {
  if (!J.Cycle.Convergence_By_Shifts) {
    if (std::abs(W.chi2_prev - chi2) > 0.001) {
      W.chi2_prev = chi2;
      return false;
    }
    return true;
  }
  if (J.Control.Dum == 2 && W.chi2_prev - chi2 <= 0.0) {
    Write_Message_Num(J, " STOP at cycle", W.n, 0.0, 1);
    Write_Message(J, " because of divergence");
    Write_Message_Stop(J, " STOP because of divergence", true);
  }
  if (J.Control.Dum == 2) W.chi2_prev = chi2;
  int imax = 0;
  double rmax = 0.0, rsig = 0.0;
  for (int i = 1; i <= W.P; ++i) {
    const double r = J.Arrays.VX(i) / std::max(std::sqrt(std::abs(J.Arrays.RJAC(i, i))) * J.Control.Eps, 1.0e-7);
    if (std::abs(r) > std::abs(rmax)) {
      rmax = std::abs(r);
      rsig = r;
      imax = i;
    }
  }
  if (imax > 0 && rmax > 1.0) {
    Write_Message(J, " Conv. not yet reached -> [Max] Shift(" + trimmed(J.Arrays.NAMPAR(imax)) +
                  ")/(eps*Sigma)=" + fixfmt::F(rsig, 8, 2) + " abs> 1");
    return false;
  }
  return true;
}

// The pass after convergence: no shifts, chi2 again, the final listing.
void final_pass(job::Refinement_Job& J, const Cycle_Work& W) {
  // The final pass counts as the last cycle (the rigid-body listing marks it by NCY).
  for (int j = 1; j <= W.P; ++j) J.Arrays.VX(j) = 0.0;
  J.Cycle.Cycle_Number = J.Control.NCY;
  if (J.Control.Cry == Cry_Powder_Refinement) {
    double wr = 0.0;
    J.Control.Global_Chi2 = cycle_chi2(J, W.n, Final_Pass, wr);
    J.Cycle.Weighted_Residual_Sum = wr;
  }
  List_Atom_Shifts(J, W.n, Final_Pass);
}

}  // namespace

void Refine_LSQ(job::Refinement_Job& J, int& abnormal_end) {
  Cycle_Work W;
  W.P = J.Control.Nref_Par;
  J.Cycle.Run_First_Chi2 = 0.0;  // a job run again in the same process starts from the same state
  Forget_Held_LP(J);      // the intensity factors of the lists are those of the present cell
  // A phase in profile matching at fixed scale (the set-up turned the least-squares switch
  // off) makes the refinement converge on chi2 instead of the shifts.
  J.Cycle.Convergence_By_Shifts = J.Control.Least_Squares_On != 0;
  note_integrated_data_and_domains(J);
  W.headers = cycle_headers(J);
  W.prev_shift.assign(static_cast<std::size_t>(W.P) + 1, 0.0);
  if (J.Control.NCY < 1) {
    end_step(J, W);
    return;
  }
  while (true) {
    start_cycle(J, W);
    if (J.Control.Cry == Cry_Powder_Refinement) powder_profile_part(J, W);
    if (J.Cycle.Integrated_Present) integrated_part(J, W.P);
    if (!(std::abs(J.Control.Job(1)) <= 1 || J.Control.Job(1) == 4)) break;  // calculation only
    if (W.P > 0) Write_Message(J, " Solving L.S. equations...");
    double wres = 0.0;
    const double chi2 = cycle_chi2(J, W.n, 0, wres);
    J.Control.Global_Chi2 = chi2;
    J.Cycle.Weighted_Residual_Sum = wres;
    if (strong_divergence(J, W, chi2, abnormal_end)) return;
    restraints_and_matrix_listings(J, W, chi2);
    if (!complete_and_check_matrix(J, W.P, abnormal_end)) return;
    solve_cycle(J, W.P, chi2);
    damp_oscillations(J, W);
    Write_Message_Num(J, " Writing results for cycle", W.n, 0.0, 1);
    List_Atom_Shifts(J, W.n, 0);
    hooks_and_structure_files(J);
    if (stop_requested(J, W)) break;
    if (convergence_reached(J, W, chi2)) {
      final_pass(J, W);
      break;
    }
    ++W.n;
    if (W.n > J.Control.NCY) break;
  }
  end_step(J, W);
}

}  // namespace tavrel
