// Restraint blocks of the cycle listing: the distance and angle restraints of a phase with the
// phase's sums, and the general linear restraints of the run with their equations and sums.
#include <algorithm>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/cycle/restraints.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/listing/restraint_sums.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::G;
using fixfmt::I;

// q / d, or 0 when d is 0 (a sum or weight that the cycle left at zero).
double ratio(double q, double d) { return d != 0.0 ? q / d : 0.0; }

std::string label4(const std::string& l) { return fixfmt::pad(l, 4); }

// Writes the lines to the listing when listed and to the summary when final.
struct Both {
  bool listed, final;
  void operator()(const std::string& text) const {
    if (listed) Out_Line(text);
    if (final) Sum_Line(text);
  }
};

// The calculated and diff/sigma columns of a restraint row; a restraint the cycle could not
// apply (an unknown atom or operator, a zero sigma) has no calculated value, and the row says
// why instead: its columns would be a value never computed and a division by zero (garbage).
std::string calc_columns(const std::string& not_applied, const std::string& columns) {
  return not_applied.empty() ? columns : "  not applied: " + not_applied;
}

// The value of parameter n before this cycle's shift; 0 for a number outside the parameters.
double value_before_shift(job::Refinement_Job& J, int n) {
  if (n < 1 || n > Listing_NPAR(J)) return 0.0;
  return J.Arrays.VALX(n) - J.Arrays.DVX(n);
}

}  // namespace

std::string Restraint_Sums_Lines(job::Refinement_Job& J, const Sums_Texts& t, const Restraint_Stats& st, int count_width) {
  const double chi2 = J.Control.Global_Chi2, s2 = J.Cycle.Weighted_Residual_Sum;
  const double sm = static_cast<double>(st.N) * chi2 * st.V;
  return "\n" + std::string(t.Heading) + "\n" + t.Mean + I(st.N, count_width) + " =" + G(st.V, 12, 3) + "    " +
         " SM/S2 =" + F(ratio(sm, s2), 12, 5) + "\n" + t.Sm + G(sm, 12, 3) + "\n" + t.S2 + G(s2, 12, 3) +
         "\n" + t.Rms + I(st.N, count_width) + "}=" + F(st.Rms, 10, 4);
}

void List_Phase_Restraints(job::Refinement_Job& J, int ph, bool listed, bool final) {
  const Both write{listed, final};
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  if (fl.Dis != 0) {
    const auto& rs = J.Reader.Distance_Restraints(ph);
    std::string l = "\n => Distance  restraints:      Dobs     Dcalc  diff/sigma\n";
    const int n = std::min(fl.Dis, static_cast<int>(rs.size()));
    for (int i = 0; i < n; ++i) {
      const Distance_Restraint& r = rs[static_cast<std::size_t>(i)];
      l += "\n    (" + label4(r.Label1) + " - " + label4(r.Label2) + "):       " + F(r.Dist, 10, 5) +
           calc_columns(Restraint_Not_Applied(r), F(r.Calc, 10, 5) + F(ratio(r.Dist - r.Calc, r.Sigma), 12, 5));
    }
    write(l);
    write(Restraint_Sums_Lines(J, {" => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/",
                      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2} =",
                      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"},
                               J.Cycle.Restraint_Sums(Restraint_Distance, ph), 3));
  }
  if (fl.Ang != 0) {
    const auto& rs = J.Reader.Angle_Restraints(ph);
    std::string l = "\n => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    \n";
    const int n = std::min(fl.Ang, static_cast<int>(rs.size()));
    for (int i = 0; i < n; ++i) {
      const Angle_Restraint& r = rs[static_cast<std::size_t>(i)];
      l += "\n    (" + label4(r.Label1) + " - " + label4(r.Label2) + " - " + label4(r.Label3) + "):" +
           F(r.Angle, 10, 2) +
           calc_columns(Restraint_Not_Applied(r), F(r.Calc, 10, 2) + F(ratio(r.Angle - r.Calc, r.Sigma), 12, 5));
    }
    write(l);
    write(Restraint_Sums_Lines(J, {" => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/",
                      "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2}     =",
                      "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"},
                               J.Cycle.Restraint_Sums(Restraint_Angle, ph), 3));
  }
}

void List_Linear_Restraints(job::Refinement_Job& J, bool listed, bool final) {
  const int nlr = std::min(J.Control.NLI, static_cast<int>(J.Reader.Linear_Constraints.size()));
  if (nlr <= 0) return;
  if (listed) {
    Out_Line("\n\n ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm\n");
    for (int i = 1; i <= nlr; ++i) {
      const Linear_Constraint& c = J.Reader.Linear_Constraints[static_cast<std::size_t>(i - 1)];
      Out_Line("    Indentifier: " + fixfmt::pad(c.Name, 8) + "      " + F(c.Value, 10, 5) + F(c.Current, 10, 5) +
               F(ratio(c.Value - c.Current, c.Sigma), 12, 5));
      // The equation: each term as coefficient*value before the shift, joined by "+", the last
      // "+" replaced by the calculated and the expected value.
      std::string eq = "    - Equation#" + I(i, 2) + " -> ";
      const int terms = std::clamp(c.N, 0, static_cast<int>(c.Coeff.size()));
      for (int j = 0; j < terms; ++j)
        eq += F(c.Coeff[static_cast<std::size_t>(j)], 10, 5) + "*" +
              F(value_before_shift(J, c.Param[static_cast<std::size_t>(j)]), 10, 5) + "+";
      if (terms > 0) eq.pop_back();
      eq += " = " + F(c.Current, 10, 5) + "        Obs:" + F(c.Value, 10, 5);
      Out_Line(fixfmt::trim_right(eq));
    }
  }
  const double chi2 = J.Control.Global_Chi2, s2 = J.Cycle.Weighted_Residual_Sum, lr = J.Cycle.Linear_Restraint_Sum;
  const std::string l = "\n => Sum Restraints(linear):\n         Sum{W(Vobs-Vcal)**2}/" + I(nlr, 3) + " =" +
                        G(ratio(lr, nlr * chi2), 12, 3) + "    " + " LR/S2 =" + F(ratio(lr, s2), 12, 5) +
                        "\n    LR= Chi2*Sum{W(Vobs-Vcal)**2} =" + G(lr, 12, 3) +
                        "\n    S2=      Sum{w(yobs-ycal)**2} =" + G(s2, 12, 3);
  if (listed) Out_Line(l);
  if (final) Sum_Line(l);
}

}  // namespace tavrel
