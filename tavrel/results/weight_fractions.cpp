#include "tavrel/reader/reader_data.h"
#include "tavrel/results/weight_fractions.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/exports/final_output_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

bool magnetic(job::Refinement_Job& J, int k) {
  const int j = std::abs(J.Control.Phase_Flags(k).Jbt);
  return j == Jbt_Magnetic || j == Jbt_Magnetic_User_Model;
}

}  // namespace

void Calc_Weight_Fractions(job::Refinement_Job& J, int u) {
  ksx::Array<double, 1> w(NPHT), r(NPHT);
  for (int k = 1; k <= J.Control.Nph; ++k) {
    if (J.Control.Phase_Skip(k) || magnetic(J, k)) continue;
    if (J.Reader.Brind(k, u) < 1.0e-4) J.Reader.Brind(k, u) = 1.0;
    const int j = std::abs(J.Control.Phase_Flags(k).Jbt);
    const bool nuclear = J.Control.Phase_Flags(k).Jbt == Jbt_Crystal_Structure || j == Jbt_Matching_Variable_Scale ||
                         j == Jbt_Rigid_Body || j == Jbt_Symmetry_Modes || j == Jbt_Crystal_Magnetic;
    const double S = J.Control.Phase_Pattern_Params.Value(k, Slot_Scale, u);
    const double V = J.Control.Phase_Volume_Stats(k, 1, u);
    // A zero scale factor or volume gives no weight, and is kept out of r_k: its 0/0 or x/0
    // would make Q, and with it every phase's deviation, a NaN (division by zero).
    if (J.Control.Contrib(k, u) == 1 && nuclear && S != 0.0 && V != 0.0) {
      w(k) = S * V * J.Control.ATZ(k) / J.Reader.Brind(k, u);
      r(k) = J.Control.Phase_Volume_Stats(k, 3, u) / (S * S) + J.Control.Phase_Volume_Stats(k, 2, u) / (V * V);
    }
  }
  double T = 0.0, Q = 0.0;
  for (int k = 1; k <= J.Control.Nph; ++k) T += w(k), Q += w(k) * w(k) * r(k);
  if (T < 1.0e-11) T = 1.0;
  // The variance of f_k = w_k / T includes the covariance of w_k with T: without it a single
  // phase, 100 % by definition, would be given a spread (a wrong standard deviation).
  for (int k = 1; k <= J.Control.Nph; ++k) {
    J.Results.Weight_Fraction(k) = 100.0 * w(k) / T;
    J.Results.Weight_Fraction_Sd(k) = J.Results.Weight_Fraction(k) * std::sqrt(std::fabs(r(k) + Q / (T * T) - 2.0 * w(k) * r(k) / T));
  }
}

void Write_Bragg_Block(job::Refinement_Job& J, int u) {
  const std::string dashes = "     -----------------------------------------------------";
  for (int unit : {Unit::Listing, Unit::Summary}) {
    Put_Lines(unit, "\n" + dashes);
    Put_Lines(unit, fixfmt::write("(a,i3)", "     BRAGG R-Factors and weight fractions for Pattern #", u));
    Put_Lines(unit, dashes);
  }
  for (int k = 1; k <= J.Control.Nph; ++k) {
    if (std::abs(J.Control.Irf(k, u)) == 4) continue;
    const std::string name = fixfmt::trimmed(J.Control.Phase_Name(k));
    std::string text;
    if (magnetic(J, k)) {
      text = fixfmt::write("(/,' => Phase:',i3,5x,a,/,' => Magnetic R-factor: ',g10.3)", k, name, J.Results.R_Bragg(k, u));
    } else {
      text = fixfmt::write(
          "(/,' => Phase:',i3,5x,a,/,' => Bragg R-factor: ',g10.3,'   Vol:',f9.3,'(',f6.3,')  Fract(%): ',f7.2,'(',"
          "f5.2,')',/,' => Rf-factor=',g10.3,'         ATZ:',f16.3,'   Brindley: ',f7.4)",
          // |variance|: a negative variance left by a singular matrix would print a NaN.
          k, name, J.Results.R_Bragg(k, u), J.Control.Phase_Volume_Stats(k, 1, u), std::sqrt(std::fabs(J.Control.Phase_Volume_Stats(k, 2, u))),
          J.Results.Weight_Fraction(k), J.Results.Weight_Fraction_Sd(k), J.Results.R_F(k, u), J.Control.ATZ(k), J.Reader.Brind(k, u));
    }
    Put_Lines(Unit::Listing, text);
    Put_Lines(Unit::Summary, text);
    if (J.Control.Rpa > 0)  // one digit: phases 10 to 16 show an asterisk there
      Put_Lines(Unit::Rpa, fixfmt::write("('BRAG',i1,2f9.3,4f12.3)", k,
                                         J.Results.R_Bragg(k, u), J.Results.R_F(k, u), J.Control.Phase_Volume_Stats(k, 1, u), J.Results.Weight_Fraction(k), J.Control.ATZ(k),
                                         J.Reader.Brind(k, u)));
  }
}

}  // namespace tavrel
