// Parameter limits and names, the closing checks of the set-up and the calculation modes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/integrated_kernels.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/parameter_names.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/setup_listings/setup_listings.h"
#include "text/fixed_format.h"

namespace tavrel::setup {

using fixfmt::F;
using fixfmt::I;

// Lists the limits, step and boundary code of each limited parameter, then the settings of a
// global search or of simulated annealing. It is more than a listing: Convert_Cell_Limits is
// called on the way, so the cell limits can differ afterwards from those printed first.
void Write_Parameter_Limits(job::Refinement_Job& J) {
  if (J.Control.Nre != 0) {
    out("");
    out(" => The following parameter limits have been read:");
    out("");
    // The stated count is held to the size of ILI, so a larger Nre reads nothing past the list,
    // and an empty list gives no lines under the heading.
    const int n = std::min(J.Control.Nre, J.Arrays.ILI.size() > 0 ? static_cast<int>(J.Arrays.ILI.size()) : 0);
    for (int i = 1; i <= n; ++i) {
      const int k = J.Arrays.ILI(i);
      // A parameter number outside the limit tables still gets its line, with 0.0 for both limits,
      // instead of indexing the tables out of range.
      const bool ok = k >= 1 && k <= static_cast<int>(J.Arrays.VLIM1.size());
      out("  -> Parameter no.: " + I(k, 4) + " Limits: " + F(ok ? J.Arrays.VLIM1(k) : 0.0, 10, 4) +
          F(ok ? J.Arrays.VLIM2(k) : 0.0, 10, 4) + " Step for SA & BoundaryCond: " + F(J.Arrays.DVX(i), 10, 4) +
          I(J.Arrays.JPOUT(i), 5));
    }
    // The conversion has to follow the listing above, or the lines headed as limits read would
    // already show converted values.
    bool converted = false;
    Convert_Cell_Limits(J, converted);
    if (converted)
      for (int p = 1; p <= J.Control.Pattern_Count; ++p)
        for (int ph = 1; ph <= J.Control.Nph; ++ph)
          for (int i = 1; i <= n; ++i)
            for (int s = 6; s <= 11; ++s) {
              // Slots 6 to 11 of a phase and pattern hold the six cell parameters. The line is
              // written for each slot that carries the number, so number 7 shared by slots 6 and 7
              // of one phase is printed twice.
              const int k = J.Arrays.ILI(i);
              if (k < 1 || k > static_cast<int>(J.Arrays.VLIM1.size()) || k != J.Control.Phase_Pattern_Params.Num(ph, s, p)) continue;
              out("  -> Modified internal limit for cell parameter no.: " + I(k, 4) + " Limits: " +
                  F(J.Arrays.VLIM1(k), 12, 5) + F(J.Arrays.VLIM2(k), 12, 5));
            }
  }
  // Only the global search and simulated annealing have settings to print here; with another value
  // of Cry the function ends after the limits.
  if (J.Control.Cry == Cry_Global_Search) {
    out("");
    out("  => A number of " + I(J.Control.NCyclM, 7) + " random configurations will be tested on " +
        I(J.Control.Num_Ref, 4) + " observations");
    out("     The best " + I(J.Control.Nsolu, 3) + " solutions will be printed");
    if (J.Control.Nscalef != 0) out("     The scale factor will be calculated automatically");
  } else if (J.Control.Cry == Cry_Simulated_Annealing) {
    out("");
    out("  => SIMULATED ANNELING PARAMETERS    ");
    out("");
    out("  => The Initial temperature for SA is    :" + F(J.Control.T_ini, 8, 3));
    out("  => The annealing parameter        is    :" + F(J.Control.Anneal, 8, 3));
    out("  => The minimun accepted conf.(%)  is    :" + F(J.Control.Accept, 8, 3));
    out("  => The maximum number of temperatures is:" + I(J.Control.NumTemps, 8));
    out(J.Control.InitConf == 0 ? "  => The initial configuration is selected at random"
                      : "  => The initial configuration is read from PCR file");
    out("  => A number of " + I(J.Control.NCyclM, 7) + " cycles/temperature will be performed on " +
        I(J.Control.Num_Ref, 4) + " observations");
    out("  => A number of " + I(J.Control.NumThCyc, 7) +
        " thermalization cycles will be performed before taking averages");
    out("     The best " + I(J.Control.Nsolu, 3) + " solutions will be printed");
    if (J.Control.ISwap != 0) out("  => Swaping of coordinates are allowed in this SAn run");
    if (J.Control.Var_Real_Imag != 0) {
      std::string line = " => Coefficients allowed to switch Real/Imaginary:";
      // At most 12 entries are printed, however large Var_Real_Imag is, and they are taken from
      // the front of the list.
      for (int k = 0; k < std::min(J.Control.Var_Real_Imag, 12); ++k)
        line += I(J.Reader.Real_Imag_Switch[static_cast<std::size_t>(k)], 8);
      out(line);
    }
    out(J.Control.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                     : "     The scale factor is fixed (or in the parameter set)");
    out(J.Control.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                    : "     The steps in parameter space are fixed by user");
  }
}

// Has Build_Param_Names fill the names, copies the present cell constants into VALX and then lists
// number, name and value. The copy must come before the final loop, which prints VALX. Nothing is
// written when no parameter is refined.
void Write_Parameter_Names(job::Refinement_Job& J) {
  const int n = std::min(J.Control.Refined_Count, static_cast<int>(J.Arrays.NAMPAR.size()));
  if (n <= 0) return;
  Build_Param_Names(J, n);
  // Outside the powder modes the phase suffix is dropped: the name is cut at its last "_ph1" and
  // its first eight characters are set flush right. For "Scale_ph1" the head is "Scale", five
  // characters long, so three blanks go in front before the final trim.
  if (std::abs(J.Control.Cry) > Cry_Powder_Refinement)
    for (int i = 1; i <= n; ++i) {
      std::string& name = J.Arrays.NAMPAR(i);
      const std::size_t at = name.rfind("_ph1");
      if (at == std::string::npos) continue;
      std::string head = fixfmt::pad(name.substr(0, at), 20);
      const std::string eight = fixfmt::trimmed(head.substr(0, 8));
      name = fixfmt::trimmed(std::string(8 - eight.size(), ' ') + eight + head.substr(8));
    }
  out("");
  out("     " + std::string(62, '-'));
  out("      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
  out("     " + std::string(62, '-'));
  out("");
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    for (int ph = 1; ph <= J.Control.Nph; ++ph) {
      const int laue = KSX_Crystallographic_Symmetry::get_laue_num(J.Control.Phase_Space_Groups(ph).Laue);
      // For Laue numbers 8 to 12 only slots 6 and 8 are copied below; a number found only on one
      // of the other four slots keeps the value VALX already had.
      const bool hexagonal = laue >= 8 && laue <= 12;
      for (int s = 6; s <= 11; ++s) {
        if (hexagonal && s != 6 && s != 8) continue;
        // Slot s belongs to cell constant s - 5, so slot 6 reads constant 1 and slot 11 constant
        // 6. The range test leaves out number 0, an unrefined slot, and numbers beyond the listed
        // names.
        const int k = J.Control.Phase_Pattern_Params.Num(ph, s, p);
        if (k >= 1 && k <= n) J.Arrays.VALX(k) = J.Control.Cell_Constants(ph, s - 5, p);
      }
    }
  for (int i = 1; i <= n; ++i)
    out("      ->  Parameter number " + I(i, 4) + "   -> Symbolic Name: " + fixfmt::A(fixfmt::trimmed(J.Arrays.NAMPAR(i)), 20) +
        fixfmt::G(J.Arrays.VALX(i), 18, 8));
}

// Marks each parameter number that some value carries and reports those left unmarked. In found, 0
// means not seen, 1 seen on a pattern, phase, vector or domain value, and 2 seen first on an atom.
// Refined_Atom_Params is rebuilt on the same pass, so the order of the loops matters.
void Check_Normal_Matrix(job::Refinement_Job& J) {
  // Every number up to the highest one in use must be carried by some value: numbers beyond
  // the stated count would otherwise fall outside the normal matrix unchecked.
  int highest = 0;
  code_places::for_each_place(J,
      [&](double, double, auto& num) {
        // The places do not all hold their numbers in the same type, so the comparison is made in
        // double. The ceiling of 1.0e9 keeps the cast to int within range.
        const double n = num;
        if (n >= 1.0 && n <= 1.0e9 && static_cast<int>(n) > highest) highest = static_cast<int>(n);
      },
      false);
  // Taking the larger of the two covers both kinds of mismatch: with a count of 10 and a highest
  // number of 12, the numbers 1 to 12 are all checked.
  const int top = std::max(J.Control.Refined_Count, highest);
  if (top <= 0) return;
  std::vector<int> found(static_cast<std::size_t>(top) + 1, 0);
  // The counters are only incremented below, so without this reset a second call would add to the
  // first.
  for (int ph = 1; ph <= J.Control.Nph; ++ph) J.Setup.Refined_Atom_Params(ph) = 0;
  // The pattern and phase-and-pattern slots first: an atom counts only for numbers found
  // nowhere before.
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    for (int k = 1; k <= NGL; ++k) {
      const int n = J.Control.Pattern_Params.Num(k, p);
      if (n >= 1 && n <= top) found[static_cast<std::size_t>(n)] = 1;
    }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    for (int ph = 1; ph <= J.Control.Nph; ++ph)
      for (int k = 1; k <= MPAR; ++k) {
        const int n = J.Control.Phase_Pattern_Params.Num(ph, k, p);
        if (n >= 1 && n <= top) found[static_cast<std::size_t>(n)] = 1;
      }
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    // Atoms of all phases lie one after the other in a single table; this is the offset of the
    // phase's first atom, and NATS ends the loop at the table's limit.
    const int before = code_places::atoms_before(J, ph);
    for (int a = before + 1; a <= before + J.Control.Phase_Flags(ph).Nat && a <= NATS; ++a)
      for (int k = 1; k <= NAT_P; ++k) {
        const int n = J.Control.Atom_Params.Num(a, k);
        // A number counts once, for the first phase whose atom carries it. If atoms of phases 1
        // and 2 share number 5, only the counter of phase 1 goes up.
        if (n < 1 || n > top || found[static_cast<std::size_t>(n)] != 0) continue;
        found[static_cast<std::size_t>(n)] = 2;
        ++J.Setup.Refined_Atom_Params(ph);
      }
  }
  // Vectors and domains come after the atoms, so a number shared by an atom and a propagation
  // vector is still counted for the atom.
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    auto& V = J.Control.Prop_Vectors;
    for (int v = 1; v <= code_places::vector_count(J, ph); ++v)
      for (int c = 1; c <= 3; ++c) {
        const int n = V.Num(c, v, ph);
        if (n >= 1 && n <= top && found[static_cast<std::size_t>(n)] == 0) found[static_cast<std::size_t>(n)] = 1;
      }
    if (Magnetic_Domain_Set* s = code_places::domain_set(J, ph))
      for (int d = 1; d <= code_places::domain_count(*s); ++d)
        for (int k = 1; k <= 2; ++k) {
          // The domain number is a double and is compared with every candidate instead of being
          // cast, so a fractional value marks nothing.
          const double n = s->Num(k, d);
          for (int t = 1; t <= top; ++t)
            if (n == t && found[static_cast<std::size_t>(t)] == 0) found[static_cast<std::size_t>(t)] = 1;
        }
  }
  // Every missing number is reported before the stop, so one run shows them all. With 1, 2 and 4
  // in use and a count of 4, number 3 is the hole.
  bool holes = false;
  for (int n = 1; n <= top; ++n) {
    if (found[static_cast<std::size_t>(n)] != 0) continue;
    holes = true;
    Write_Message_Num(J, " => Hole in the matrix!, missing element:", n, 0.0, 1);
    out(" => Hole in the matrix!, element " + I(n, 3) + "in the Normal matrix is missing");
  }
  if (holes) Write_Message_Stop(J, " Hole(s) in the Normal Matrix ", true);
  // This catches numbering without gaps that runs past the stated count, such as 1 to 5 in use
  // with a count of 3.
  if (highest > J.Control.Refined_Count) {
    Write_Message(J, " => The refined parameters are numbered up to " + std::to_string(highest) +
                  ", more than the number given: " + std::to_string(J.Control.Refined_Count));
    Write_Message_Stop(J, " Hole(s) in the Normal Matrix ", true);
  }
}

// Checks the terms of each linear restraint and reports the first bad one with its place in the
// control file; the return after it means at most one report per call.
void Check_Linear_Restraints(job::Refinement_Job& J) {
  // Number 0 is a term without a parameter (the control-file writer gives it to a parameter it
  // dropped); any other number must be one of the refined parameters, or the restraint would
  // silently read the value of a parameter that does not exist as 0.
  const int n = std::min<int>(J.Control.NLI, static_cast<int>(J.Reader.Linear_Constraints.size()));
  for (int i = 1; i <= n; ++i) {
    const Linear_Constraint& c = J.Reader.Linear_Constraints[static_cast<std::size_t>(i - 1)];
    // The stated number of terms is held between 0 and the size of Param, so a wrong N cannot lead
    // outside the array.
    for (int t = 0; t < std::clamp(c.N, 0, static_cast<int>(c.Param.size())); ++t) {
      const int k = c.Param[static_cast<std::size_t>(t)];
      if (k >= 0 && k <= J.Control.Refined_Count) continue;
      pcr::Content_Error(J, {" Linear restraint " + I(i, 3) + " (" + fixfmt::trimmed(c.Name) + ") names parameter " +
                                 std::to_string(k) + ": the run refines " + std::to_string(J.Control.Refined_Count) +
                                 " parameters",
                             pcr::Line_Location(J, c.Line)});
      return;
    }
  }
}

// Gives points with practically no variance an intensity of 1.0 and a variance of 1.0e6, so that a
// weight of 1/variance would be 1.0e-6 instead of a division by nearly zero. Running it twice
// changes nothing more, since the new variance passes the test.
void Fix_Zero_Variance_Points(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    // A calculated pattern beside refined ones (the closing checks run for such a job) has no
    // observed points to neutralise.
    if (!profile_pattern(J, p) || calculated_pattern(J, p)) continue;
    for (int i = 1; i <= J.Control.NPTS(p); ++i) {
      // The test is written as "large enough, go on", so negative variances and values that are
      // not a number are replaced too.
      if (J.Arrays.VAR(i, p) > 1.0e-6) continue;
      out(" => Zero counts at step no." + I(i, 7) + " at 2theta/TOF/E(KeV): " + F(J.Arrays.TXV(i, p), 14, 4) +
          "  Intensity fixed to 1.0 and variance to 1E6");
      J.Arrays.Y(i, p) = 1.0;
      J.Arrays.VAR(i, p) = 1.0e6;
    }
  }
}

// Requires points, reflections and integrated observations of each pattern together to stay below
// MaxPOINT. With MaxPOINT 10000, 3000 reflections and 1000 observations, 5999 points pass and 6000
// stop the run. It also changes Irf for some phases.
void Check_Capacities(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    long long reflections = 0, observations = 0;
    for (int ph = 1; ph <= J.Control.Nph; ++ph) {
      reflections += J.Control.Phase_Refl_Count(ph, p);
      observations += J.Reflections.Int_Stats(ph, p).NREF_INT;
      // Phases of this Jbt, with either sign, are forced to Irf 2 in each pattern; this happens
      // inside the capacity loop but does not depend on its result.
      if (std::abs(J.Control.Phase_Flags(ph).Jbt) == Jbt_Matching_Fixed_Scale && J.Control.Irf(ph, p) != 2) J.Control.Irf(ph, p) = 2;
    }
    if (static_cast<long long>(J.Run_Dimensions.MaxPOINT) - reflections - observations <= J.Control.NPTS(p))
      Write_Message_Stop(J, " Too many reflections or too many points! ", true);
  }
}

// Brings the starting scale factors, or the magnetic moments, of integrated-intensity phases (Irf
// 4) nearer to the data, using the ratios from Sim_Flipping_Ratios. It acts only on a job with a
// single pattern.
void Prescale_Integrated_Phases(job::Refinement_Job& J) {
  if (J.Control.Cry == Cry_Single_Crystal || J.Control.Pattern_Count != 1 || J.Control.Uni(1) == 10) return;
  bool flag = false;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (J.Control.Irf(ph, 1) == 4) flag = true;
    // One phase with domains leaves the whole job unscaled, including the other phases with Irf 4.
    if (J.Control.Phase_Flags(ph).MagDom_Set != 0 || J.Control.Phase_Flags(ph).N_Domains != 0) return;
  }
  if (!flag) return;
  std::vector<double> ratio;
  Sim_Flipping_Ratios(J, 1, ratio);
  int offset = 0;
  // The atom offset advances in the loop header so that each continue below still moves it, and
  // before ++ph so that it adds the atoms of the phase just finished. With 5 atoms in phase 1,
  // phase 2 starts at atom 6.
  for (int ph = 1; ph <= J.Control.Nph; offset += J.Control.Phase_Flags(ph).Nat, ++ph) {
    const double r = static_cast<std::size_t>(ph) < ratio.size() ? ratio[static_cast<std::size_t>(ph)] : 0.0;
    // Only a ratio more than 50 % away from one is applied: 1.4 is left alone, 1.6 and 0.4 are
    // used. The negated comparison also skips a ratio that is not a number.
    if (J.Control.Irf(ph, 1) != 4 || !(100.0 * std::abs(r - 1.0) > 50.0)) continue;
    const int jbt = J.Control.Phase_Flags(ph).Jbt;
    if (J.Control.Phase_Pattern_Params.Num(ph, 1, 1) != 0 || J.Control.Refined_Count == 0) {
      // A phase of this kind whose scale is refined is left as it is: neither its scale nor its
      // moments are touched.
      if (std::abs(jbt) == Jbt_Magnetic) continue;
      for (int cod = 1; cod <= 24; ++cod) {
        const int slot = Scale_Slot(cod);
        if (J.Control.Phase_Pattern_Params.Num(ph, slot, 1) != 0) J.Control.Phase_Pattern_Params.Value(ph, slot, 1) *= r;
      }
    } else if (std::abs(jbt) == Jbt_Magnetic || std::abs(jbt) == Jbt_Crystal_Magnetic) {
      // A negative ratio has no square root: the moments would become not a number.
      if (r < 0.0) continue;
      // Magnetic intensity goes with the square of the moment, so the moments take the square root
      // of the ratio: a ratio of 4 doubles them.
      const double f = std::sqrt(r);
      for (int a = offset + 1; a <= offset + J.Control.Phase_Flags(ph).Nat; ++a) {
        if (J.Control.Atom_N_t(a) != 1 && J.Control.Atom_N_t(a) != 3) continue;
        for (int slot = Slot_Moment; slot <= Slot_Moment + 5; ++slot) {
          // With a negative Jbt only the first and fourth of the six moment slots are scaled; the
          // other four keep their values.
          if (jbt < 0 && slot != Slot_Moment && slot != Slot_Moment + 3) continue;
          if (J.Control.Atom_Params.Num(a, slot) != 0) J.Control.Atom_Params.Value(a, slot) *= f;
        }
      }
    }
  }
}

void Set_Calculation_Modes(job::Refinement_Job& J) { Select_Calculation_Modes(J, true); }

}  // namespace tavrel::setup
