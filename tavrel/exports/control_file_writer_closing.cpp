// Control-file writer: the end of each phase (propagation vectors, chiral fraction, soft
// restraints) and the end of the file (limits, search or single-crystal settings, linear
// restraints, plot ranges).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/exports/control_file_writer_detail.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/peak_widths.h"

namespace tavrel::control_writer {

namespace {

// The cell-constant limits that the run set-up converted for its own use are put back, in the
// data model, to the limits that were read (not in the editor, where no set-up runs).
void restore_cell_limits(job::Refinement_Job& J) {
  if (J.Files.Editor_Writing) return;
  Set_Cell_Limits(J);
}

int limit_lines(job::Refinement_Job& J) { return std::min<int>(J.Control.Nre, static_cast<int>(J.Arrays.ILI.size())); }

void limits(job::Refinement_Job& J, Out& out) {
  if (J.Control.Nre == 0) return;
  restore_cell_limits(J);
  const bool search = std::abs(J.Control.Cry) >= Cry_Simulated_Annealing;
  out.put(search ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                 : "! Limits for selected parameters :");
  const int nlim = limit_lines(J);
  for (int e = 1; e <= nlim; ++e) {
    const int n = J.Arrays.ILI(e);
    if (n >= 1 && J.Files.Numbering.Number(n) == 0) continue;  // a parameter written fixed
    const bool known = n >= 1 && n <= static_cast<int>(J.Arrays.VLIM1.size());
    std::array<double, 2> lim = known ? std::array<double, 2>{J.Arrays.VLIM1(n), J.Arrays.VLIM2(n)} : std::array<double, 2>{0.0, 0.0};
    // An entry that the set-up turned into radians and that the atom block did not take back to
    // degrees (outside an annealing run) is written in degrees here: in radians the next read
    // would take it for degrees.
    const double deg = e <= static_cast<int>(J.Arrays.VL_Ch.size()) && J.Arrays.VL_Ch(e) != 0 ? 57.29577951308232 : 1.0;
    lim = {lim[0] * deg, lim[1] * deg};
    double step = 0.0;
    int bound = 0;
    if (search) {
      // A step read negative becomes negative again in the data model (at least 0.001 in
      // magnitude); taken from its magnitude, so that a second writing keeps the step.
      if (J.Arrays.VX(e) > 0.01) J.Arrays.DVX(e) = -std::max(std::abs(J.Arrays.DVX(e)), 0.001);
      step = J.Arrays.DVX(e) * deg;
      bound = J.Arrays.JPOUT(e);
    }
    // The name is written whole (20 characters): the reader's name field must take that width.
    const std::string name = known ? fixfmt::trimmed(J.Arrays.NAMPAR(n)) : std::string();
    out.put(Line().i(J.Files.Numbering.Number(n), 4).f(lim[0], 12, 4).f(lim[1], 12, 4).f(step, 12, 4).i(bound, 4).x(2).a(name));
  }
}

void search_settings(job::Refinement_Job& J, Out& out) {
  if (J.Control.Cry == Cry_Global_Search) {
    out.put("! Nconfg   Nsolu  Num_Ref  Nscalef");
    out.put(Line().i(J.Control.NCyclM, 8).i(J.Control.Nsolu, 8).i(J.Control.Num_Ref, 8).i(J.Control.Nscalef, 8));
  } else if (J.Control.Cry == Cry_Simulated_Annealing) {
    // The negative Accept that was read goes back into the data model. The editor keeps its
    // model as the dialogs show it and only writes the sign back: the file keeps what was read.
    if (J.Reader.Accept_Negative && !J.Files.Editor_Writing) J.Control.Accept = -std::abs(J.Control.Accept);
    const double accept = J.Reader.Accept_Negative ? -std::abs(J.Control.Accept) : J.Control.Accept;
    Line l;
    l.f(J.Control.T_ini, 8, 3).f(J.Control.Anneal, 8, 3).f(accept, 8, 3).i(J.Control.NumTemps, 9).i(J.Control.NumThCyc, 9).i(J.Control.InitConf, 9);
    if (J.Reader.Seed_Random == 0) {
      out.put("! T_ini   Anneal  Accept NumTemps NumThCyc InitConf");
    } else {
      out.put("! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random");
      l.i(J.Reader.Seed_Random, 13);
    }
    out.put(l);
    out.put("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
    out.put(Line().i(J.Control.NCyclM, 8).i(J.Control.Nsolu, 8).i(J.Control.Num_Ref, 8).i(J.Control.Nscalef, 8).i(J.Control.NAlgor, 8));
    out.put("! ISwap     Var-Real/Imag");
    out.put(Line().i(J.Control.ISwap, 8).i(J.Control.Var_Real_Imag, 8));
    // One line of at most 12 switch coefficients, the line the reader reads.
    if (J.Control.Var_Real_Imag > 0 && J.Control.Phase_Flags(1).Isy == -2) {
      out.put("! Coefficients for Real/Imag switch");
      Line c;
      for (int k = 0; k < std::min(J.Control.Var_Real_Imag, 12); ++k) c.i(J.Reader.Real_Imag_Switch[k], 8);
      out.put(c);
    }
  } else if (J.Control.Cry == Cry_Single_Crystal) {
    out.put("! Parameters for Single X-tal calculations");
    out.put("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
    out.put(Line().f(J.Reader.SX_Lambda, 8, 4).i(J.Reader.Itypd, 8).i(J.Reader.Ipow, 8).f(J.Reader.Polarp, 10, 5).f(J.Reader.Polarm, 10, 5).i(J.Reader.UB_Mat != 0 ? 1 : 0, 5));
    if (J.Reader.UB_Mat != 0) {
      out.put("! UB_matrix");
      for (const auto& row : J.Reader.UB_Matrix) out.put(Line().f(row[0], 12, 6).f(row[1], 12, 6).f(row[2], 12, 6));
    }
  }
}

void linear_restraints(job::Refinement_Job& J, Out& out) {
  if (J.Control.NLI <= 0) return;
  out.put(Line("!  Set of ").i(J.Control.NLI, 2).a(" linear restraints:"));
  out.put("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int i = 0; i < J.Control.NLI; ++i) {
    const Linear_Constraint r =
        i < static_cast<int>(J.Reader.Linear_Constraints.size()) ? J.Reader.Linear_Constraints[i] : Linear_Constraint{};
    const int n = std::min(std::max(r.N, 0), 10);
    out.put(Line().a(r.Name, 8).i(n, 3).f(r.Value, 16, 6).f(r.Sigma, 16, 6)
                .a("          -> Current calculated value: ").f(r.Current, 16, 6));
    // Coefficient and parameter number apart (numbers above 99 would join), and never an empty
    // line, which the reader would skip.
    Line c;
    for (int k = 0; k < n; ++k) c.f(r.Coeff[k], 9, 4).x(1).i(J.Files.Numbering.Number(r.Param[k]), 5);
    if (n == 0) c.f(0.0, 9, 4).x(1).i(0, 5);
    out.put(c);
  }
}

void pattern_closing(job::Refinement_Job& J, Out& out, const Context& ctx) {
  // Each pattern gets its range line by its own Ls2 (or Rpa = 2), not all by the Ls2 of pattern
  // 1: the reader reads one for each pattern by its own Ls2, and a line more or less would make
  // it take the plot steps below for a range or a range for the steps.
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Rpa == 2 || std::abs(J.Control.Ls2(p)) == Ls2_Plot_Each_Cycle) {
      out.put(Line("!  2Th1/TOF1    2Th2/TOF2  Pattern #").i(p, 2));
      out.put(Line().f(J.Control.X_Limit_1(p), 12, 3).f(J.Control.X_Limit_2(p), 12, 3).i(J.Control.Pattern_Number, 8));
    }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Ppl(p) == 1) {
      out.put(Line("! Iscale    Idif   --> Pattern#").i(p, 3));
      out.put(Line().i(ctx.Iscale, 8).i(ctx.Idif, 8));
    }
}

}  // namespace

int written_Nre(job::Refinement_Job& J) {
  if (J.Control.Nre <= 0 || J.Files.Numbering.Dropped == 0) return J.Control.Nre;
  int n = J.Control.Nre;
  for (int e = 1; e <= limit_lines(J); ++e)
    if (J.Arrays.ILI(e) >= 1 && J.Files.Numbering.Number(J.Arrays.ILI(e)) == 0) --n;
  return n;
}

void write_phase_end(job::Refinement_Job& J, Out& out, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  if (f.Nvk != 0) {
    out.put("! Propagation vectors: ");
    for (int k = 1; k <= std::min(std::abs(written_Nvk(J, ph)), Max_Prop_Vectors); ++k) {
      Line v, c;
      for (int i = 1; i <= 3; ++i) {
        v.f(J.Control.Prop_Vectors.Value(i, k, ph), 12, 7);
        c.code(J.Files.Numbering, J.Control.Prop_Vectors.Code(i, k, ph), 12, 6);
      }
      out.put(v.x(10).a("Propagation Vector ").i(k, 2));
      out.put(c);
    }
  }
  if (J.Reader.Chiral_Flag(ph) != 0 && J.Control.Pattern_Count > 0)
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      out.put("! Chiral fraction + code");
      out.put(Line().f(J.Control.Phase_Pattern_Params.Value(ph, 39, p), 14, 5).code(J.Files.Numbering, J.Control.Phase_Pattern_Params.Code(ph, 39, p), 14, 5));
    }
  if (f.Dis != 0) {
    out.put("! Soft distance constraints:");
    for (int j = 0; j < f.Dis; ++j) {
      const Distance_Restraint r =
          j < static_cast<int>(J.Reader.Distance_Restraints(ph).size()) ? J.Reader.Distance_Restraints(ph)[j] : Distance_Restraint{};
      Line l;
      l.a(r.Label1, 4).x(1).a(r.Label2, 4).x(1).i(r.Rot, 3);
      for (double t : r.Trans) l.x(1).f(t, 10, 5);
      out.put(l.x(1).f(r.Dist, 10, 5).x(1).f(r.Sigma, 10, 5));
    }
  }
  if (f.Ang != 0) {
    out.put("! Soft angle constraints:");
    for (int j = 0; j < f.Ang; ++j) {
      const Angle_Restraint r = j < static_cast<int>(J.Reader.Angle_Restraints(ph).size()) ? J.Reader.Angle_Restraints(ph)[j] : Angle_Restraint{};
      Line l;
      l.a(r.Label1, 4).x(1).a(r.Label2, 4).x(1).a(r.Label3, 4).x(1).i(r.Rot2, 3).i(r.Rot3, 4);
      // Translations, angle and sigma wider than 3F7.4, F7.2, F5.2: a negative translation, an
      // angle of -100 or below or a sigma of 10 or more would touch the field before it and the
      // line could not be read back; a sigma below 0.005 would come back as 0 (another weight).
      for (const auto* t : {&r.Trans2, &r.Trans3}) {
        l.x(1);
        for (double x : *t) l.f(x, 8, 4);
      }
      out.put(l.f(r.Angle, 8, 2).f(r.Sigma, 9, 4));
    }
  }
  if (f.Mom != 0) {
    out.put("! Soft moment constraints:");
    for (int j = 0; j < f.Mom; ++j) {
      const Moment_Restraint r = j < static_cast<int>(J.Reader.Moment_Restraints(ph).size()) ? J.Reader.Moment_Restraints(ph)[j] : Moment_Restraint{};
      out.put(Line().a(r.Species, 2).f(r.Moment, 8, 3).f(r.Sigma, 8, 5));
    }
  }
}

void write_closing_blocks(job::Refinement_Job& J, Out& out, const Context& ctx) {
  limits(J, out);
  search_settings(J, out);
  linear_restraints(J, out);
  pattern_closing(J, out, ctx);
}

}  // namespace tavrel::control_writer
