// Monte-Carlo search of a starting configuration (Cry 2): Nconfg random configurations of the
// parameters of the limit lines, each judged by RF2 on a window of Num_Ref reflections; the
// Nsolu best are kept, the best one is put into the data model and judged on all reflections
// of the phase. Cry -2 draws nothing and only judges the configuration of the control file.
#include <algorithm>
#include <cmath>
#include <string>

#include "refine_support/ksx_random_deviates.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_clock.h"
#include "tavrel/search/global_search.h"
#include "tavrel/search/search_places.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double Sentinel = 9.9999e24;

void to_units(const std::string& text) {
  file_units::write_line(Unit::Listing, text);
  file_units::write_line(Unit::Summary, text);
}

// RF2 of the current configuration over the reflections L down to F; g the scale factor used.
double evaluate(job::Refinement_Job& J, int p, int ph, int offset, int L, int F, const std::array<double, 6>& cell, double S, double& g) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  double T = 0.0;
  // Each reflection takes its own scale slot, chosen by ICOD. The factor g found below multiplies
  // on top of these scales and leaves their ratios as they are.
  auto a_d = [&](int r) { return J.Control.Phase_Pattern_Params.Value(ph, Scale_Slot(std::abs(J.Arrays.ICOD(r, p))), p); };
  // Magnetic intensities go into the last MaxREFLX rows of the BK column. Testing the lowest
  // reflection F covers the higher ones too: with MaxPOINT = 1000 and MaxREFLX = 1200, F = 150
  // would give row -50, so nothing is stored, while F = 201 gives row 1.
  const bool store_mag = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + F >= 1;
  Clear_Moments_Ready(J);
  for (int r = L; r >= F; --r) {
    if (J.Arrays.ICOD(r, p) == 0) continue;
    int fph = 0, w = 0;
    std::array<int, 3> hi{};
    Unpack_Reflection(J.Arrays.IREFS(r, p), fph, w, hi[0], hi[1], hi[2]);
    // hi keeps the integer indices, which the user-model routine also needs; H becomes the
    // satellite position when v names a propagation vector. (1, 0, 2) with k = (0, 0, 0.5) gives H
    // = (1, 0, 2.5).
    std::array<double, 3> H = {double(hi[0]), double(hi[1]), double(hi[2])};
    const int v = J.Arrays.IHKL(r, p);
    if (v > 0 && v <= Max_Prop_Vectors)
      for (int c = 0; c < 3; ++c) H[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, v, ph);
    // A quarter of 1/d^2, that is (sin theta / lambda)^2. The cross terms kl, hl and hk are added
    // once each, so slots 9 to 11 must already contain the factor 2 of the metric.
    const double s2 = 0.25 * (cell[0] * H[0] * H[0] + cell[1] * H[1] * H[1] + cell[2] * H[2] * H[2] +
                              cell[3] * H[1] * H[2] + cell[4] * H[0] * H[2] + cell[5] * H[0] * H[1]);
    auto magnetic = [&]() {
      double M = 0.0;
      if (f.Hel == 2) {
        Calc_SF_Magnetic_Complex(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, M);
      } else if (f.Isy == -2) {
        Calc_SF_Magnetic_Basis(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, M);
      } else if (J.Reader.Chiral_Flag(ph) == 0) {
        Calc_SF_Magnetic(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, M);
      } else {
        double Mp = 0.0, Mm = 0.0;
        Calc_SF_Magnetic(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, Mp);
        Calc_SF_Magnetic(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, Mm, true);
        // Slot 39 is the fraction of the second chirality. With chi = 0.25, Mp = 80 and Mm = 40, M
        // is 60 + 10 = 70.
        const double chi = J.Control.Phase_Pattern_Params.Value(ph, 39, p);
        M = (1.0 - chi) * Mp + chi * Mm;
      }
      return M;
    };
    double I = 0.0;
    switch (f.Jbt) {
      case Jbt_Crystal_Structure: Calc_SF_Nuclear(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, I); break;
      case Jbt_Rigid_Body: Calc_SF_Rigid(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, I); break;
      case Jbt_Magnetic_User_Model:
      case -Jbt_Magnetic_User_Model:
        Calc_SF_Magnetic_J5(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, hi, H, s2, I);
        if (store_mag) J.Arrays.BK(J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + r, p) = I;
        break;
      case Jbt_Magnetic:
      case -Jbt_Magnetic:
        I = magnetic();
        if (store_mag) J.Arrays.BK(J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + r, p) = I;
        break;
      case Jbt_Crystal_Magnetic:
      case -Jbt_Crystal_Magnetic:
        if (v == 0) {
          Calc_SF_Nuclear(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, I);
          // Without propagation vectors the magnetic part falls on the nuclear reflections: FF
          // gets the sum, while BK keeps the magnetic part alone. A reflection with v other than 0
          // takes the magnetic branch below and has no nuclear term.
          if (f.MagMat >= 1 && f.Isy != 0 && f.Nvk == 0) {
            double M0 = 0.0;
            if (f.Isy == -2) Calc_SF_Magnetic_Basis(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, M0);
            else Calc_SF_Magnetic(J, p, r, ph, f.Nsym, f.Nat, offset, f.Cen, H, s2, M0);
            if (store_mag) J.Arrays.BK(J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + r, p) = M0;
            I += M0;
          }
        } else {
          I = magnetic();
          if (store_mag) J.Arrays.BK(J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + r, p) = I;
        }
        break;
      default: I = 0.0;
    }
    // FF and CORR stay in J.Arrays for the second loop, which needs the total T first and
    // therefore cannot be merged with this one.
    J.Arrays.FF(r, p) = I;
    const double lam = J.Control.Jtyp(ph, p) == -1 ? J.Arrays.REFS(r, 5, p) : J.Reflections.Int_Stats(ph, p).Lambda;
    Calc_Extinction(J, p, r, ph, H, s2, lam);
    T += a_d(r) * J.Arrays.FF(r, p) * J.Arrays.CORR(r, p);
  }
  // Scales the calculated sum to the observed one: S = 1200 and T = 400 give g = 3. With Nscalef =
  // 0 or an empty sum, g stays 1.
  g = J.Control.Nscalef != 0 && T != 0.0 ? S / T : 1.0;
  double P = 0.0, R = 0.0;
  for (int r = L; r >= F; --r) {
    if (J.Arrays.ICOD(r, p) == 0) continue;
    P += g * a_d(r) * J.Arrays.CORR(r, p) * J.Arrays.FF(r, p);
    // Calculated intensities pile up in P until a reflection passes the sigma test, which then
    // answers for the whole group. For calculated values 10, 20 and 30 with only the last one
    // passing at FOBS = 55, R grows by |55 - 60| = 5. Whatever remains in P after the last passing
    // reflection is dropped.
    if (J.Arrays.FOBS(r, p) >= J.Reader.RMub(ph, p) * J.Arrays.SIGM(r, p)) {
      R += std::abs(J.Arrays.FOBS(r, p) - P);
      P = 0.0;
    }
  }
  return S != 0.0 ? 100.0 * R / S : 0.0;
}

}  // namespace

// For each phase with |Irf| = 4, random configurations are judged on the window F to L, the best
// ones are stored and solution 1 is applied. evaluate then runs once more from the phase's first
// reflection, so FF, CORR and g end up belonging to the final configuration. The seeds are set
// once, before the phase loop.
void Run_Grid_Search(job::Refinement_Job& J, int pattern) {
  const int p = pattern;
  Reset_Search_State(J);
  Put_Random_Seed(std::vector<int>(J.Reader.Seeds.begin(), J.Reader.Seeds.end()));
  const int nsolu = std::min(J.Control.Nsolu, NSOL);
  std::string title;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    title = J.Control.Cry == Cry_Global_Search ? " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"
                     : " **** GRID SEARCH FOR STARTING CONFIGURATION ****";
    int first = 0, L = 0;
    Integrated_Range(J, p, ph, first, L);
    const int nref = L - first + 1;
    if (J.Control.Num_Ref == 0 || J.Control.Num_Ref > nref) J.Control.Num_Ref = nref;
    // The window is the end of the phase's list: with first = 1, L = 200 and Num_Ref = 50, F is
    // 151.
    const int F = std::max(first, L - J.Control.Num_Ref + 1);
    if (std::abs(J.Control.Irf(ph, p)) != 4) continue;
    const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
    const int offset = Search_Atom_Offset(J, ph), nat = f.Nat;
    std::array<double, 6> cell{};
    for (int c = 0; c < 6; ++c) cell[static_cast<std::size_t>(c)] = J.Control.Phase_Pattern_Params.Value(ph, 6 + c, p);
    double Sw = 0.0;
    for (int r = F; r <= L; ++r)
      if (J.Arrays.FOBS(r, p) >= J.Reader.RMub(ph, p) * J.Arrays.SIGM(r, p) && J.Arrays.FOBS(r, p) > 0.0) Sw += J.Arrays.FOBS(r, p);
    // Marks the places as empty: a cost above a real RF2 lets the first configurations fill them
    // one after the other.
    for (int j = 1; j <= nsolu; ++j) J.Search.Solution_Cost[static_cast<std::size_t>(j)] = Sentinel;
    double g = 1.0;
    bool stored = false;
    if (J.Control.Cry == Cry_Global_Search && J.Control.NCyclM >= 1) {
      J.Cycle.Cycle_Number = 1;
      int improvements = 0;
      for (int q = 1; q <= J.Control.NCyclM; ++q) {
        Draw_Random_Configuration(J, p, ph, offset, nat);
        const double rf2 = evaluate(J, p, ph, offset, L, F, cell, Sw, g);
        if (J.Control.NCyclM < 2) {
          Write_Message(J, "");
          Write_Message(J, fixfmt::write("(A,F8.3)", " => RF2-Factor for the best solution (all reflections): ", rf2));
          Write_Message(J, "");
        } else if (nsolu > 0) {
          // Looks for the first place with a higher cost, which keeps the store in ascending
          // order. With costs 12, 15 and 20, an RF2 of 14 takes place 2. An equal cost does not
          // displace the earlier solution, and j = 0 means the configuration is not kept.
          int j = 0;
          for (int s = 1; s <= nsolu; ++s)
            if (J.Search.Solution_Cost[static_cast<std::size_t>(s)] > rf2) {
              j = s;
              break;
            }
          if (j > 0) {
            if (improvements % 4 == 0) {
              Write_Message(J, "");
              Write_Message(J, title);
              Write_Message(J, "");
            }
            ++improvements;
            Write_Message(J, "");
            Write_Message(J, fixfmt::write("(A,I2,A,F8.3)", " => RF2-Factor for the best", j, "th solution: ", rf2));
            Store_Solution(J, p, j, q, ph, offset, nat, rf2, 1);
            stored = true;
          }
        }
        // Not advanced after the last configuration, because the final pass advances it itself: it
        // equals q in the loop and NCyclM + 1 in that pass.
        if (q < J.Control.NCyclM) ++J.Cycle.Cycle_Number;
      }
    } else {
      J.Cycle.Cycle_Number = 0;
    }
    // Final pass. Only a configuration met by the search is applied: without one (Cry -2,
    // fewer than two configurations, no kept solution) the control file's stays.
    if (stored) Apply_Solution(J, p, ph, offset, nat);
    const int Fall = first;
    const double Sall = J.Reflections.Int_Stats(ph, p).SumF2;
    write_best_configurations_heading(J, "     => BEST STARTING CONFIGURATIONS FOR PHASE:", ph);
    for (int j = 1; j <= nsolu; ++j) {
      const std::string sol = fixfmt::write("(A,I2,A,F8.3,A)", " Sol#:", j, " RF2=", J.Search.Solution_Cost[static_cast<std::size_t>(j)], " :: ");
      Write_Message(J, "");
      Write_Message(J, sol);
      to_units("");
      to_units(sol);
      // Eight parameters to a block, numbers above values in columns of nine characters. With Nre
      // = 10, the blocks hold positions 1 to 8 and 9 to 10. SOLUC is indexed by the parameter
      // number from ILI, not by the position i.
      for (int i0 = 1; i0 <= J.Control.Nre; i0 += 8) {
        std::string nums = "  ", vals = "  ";
        for (int i = i0; i <= std::min(J.Control.Nre, i0 + 7); ++i) {
          nums += fixfmt::I(J.Arrays.ILI(i), 9);
          vals += fixfmt::F(J.Arrays.SOLUC(J.Arrays.ILI(i), j), 9, 4);
        }
        Write_Message(J, nums);
        to_units(nums);
        Write_Message(J, vals);
        to_units(vals);
      }
    }
    ++J.Cycle.Cycle_Number;
    const double rf2 = evaluate(J, p, ph, offset, L, Fall, cell, Sall, g);
    Write_Message(J, "");
    Write_Message(J, fixfmt::write("(A,F8.3)", " => RF2-Factor for the best solution (all reflections): ", rf2));
    Write_Message(J, "");
    // evaluate applies g without storing it, so the fitted scale reaches the model here. A scale
    // of 0.5 with g = 1.2 becomes 0.6; the common factor keeps the ratios between the slots.
    if (J.Control.Nscalef != 0)
      for (int s : {1, 2, 3, 4, 5, 12}) J.Control.Phase_Pattern_Params.Value(ph, s, p) *= g;
  }
  // The solution files of the kept solutions.
  Write_Config_Pcr(J, p);
}

}  // namespace tavrel
