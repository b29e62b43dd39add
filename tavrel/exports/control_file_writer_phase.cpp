// Control-file writer: the head of a phase block (title, commands, flag lines, bond-valence
// request, space group, symmetry operators) and its atoms.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/exports/control_file_writer_detail.h"

namespace tavrel::control_writer {

namespace {


// Matrix of the rotation table by its signed number, one line with its phase.
void matrix_line(Out& out, int code, double phase) {
  Line l;
  const int k = std::abs(code);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int e = (k >= 1 && k <= 36) ? KSX_Crystallographic_Symmetry::Rotation_Tables[k - 1][r][c] : 0;
      l.i(code < 0 ? -e : e, 4);
    }
  out.put(l.f(phase, 12, 6));
}

// Operator j of the phase as the reader kept it: signed rotation number and translation.
KSX_Crystallographic_Symmetry::SymOp_Type stored_operator(job::Refinement_Job& J, int ph, int j) {
  KSX_Crystallographic_Symmetry::SymOp_Type op{};
  const int code = J.Reader.Sym_Op_Code(j, ph), k = std::abs(code);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int e = (k >= 1 && k <= 36) ? KSX_Crystallographic_Symmetry::Rotation_Tables[k - 1][r][c] : 0;
      op.Rotation[r][c] = code < 0 ? -e : e;
    }
    op.Translation[r] = J.Reader.Sym_Op_Trans(r + 1, j, ph);
  }
  return op;
}

// Whether a stored symmetry line is an operator line (not a matrix, basis or comment line).
bool operator_line(const std::string& line) {
  std::string s = line;
  s.erase(0, s.find_first_not_of(' '));
  if (s.empty() || s[0] == '!' || s[0] == '#') return false;
  const std::string key = upper(s.substr(0, 4));
  return key != "MSYM" && key != "DSYM" && key != "BASR" && key != "BASI";
}

void symmetry_lines(job::Refinement_Job& J, Out& out, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const Phase_Model_Data_Type& m = J.Control.Phase_Model_Data(ph);
  const int jbt = std::abs(f.Jbt);
  if (f.Isy != 0) {
    // With stored lines the count written is the number of operator lines that follow, not the
    // reduced Nsym the reader kept: with that count the reader would take the surplus operator
    // lines for atoms.
    int nsym = f.Nsym;
    if (f.Isy < 0) {
      nsym = 0;
      for (const std::string& l : J.Reader.Sym_Lines(ph)) nsym += operator_line(l) ? 1 : 0;
    }
    if (jbt == Jbt_Modulated) {
      out.put("!Nsym Cen Laue DepMat MagMat");
      out.put(Line().i(nsym, 4).i(f.Cen, 4).i(f.Laue, 4).i(f.DepMat, 4).i(f.MagMat, 4));
    } else if (f.Isy == -2) {
      out.put("! Nsym   Cen  Laue Ireps N_Bas");
      out.put(Line().i(nsym, 6).i(f.Cen, 6).i(f.Laue, 6).i(f.MagMat, 6).i(f.N_Bas, 6));
      out.put("! Real(0)-Imaginary(1) indicator for Ci");
      Line l;
      for (int k = 0; k < std::min(std::max(f.N_Bas, 0), 12); ++k) l.i(f.Basis_Imag[k], 3);
      // The reader reads this line in any case and skips a blank one: an empty line would make it
      // take the next line for the indicators.
      if (f.N_Bas <= 0) l.i(0, 3);
      out.put(l);
    } else {
      out.put("!Nsym Cen Laue MagMat");
      out.put(Line().i(nsym, 4).i(f.Cen, 4).i(f.Laue, 4).i(f.MagMat, 4));
    }
    if (f.Isy < 0) {
      out.put("!");
      for (const std::string& l : J.Reader.Sym_Lines(ph)) out.put(trim(l));
      out.put("!");
    } else if (f.Nsym != 0) {
      out.put(std::string("!S11 S12 S13     T1        S21 S22 S23     T2") + "    S31 S32 S33       T3");
      if (f.MagMat != 0) out.put("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
      if (f.DepMat != 0) out.put("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
      // The operators in the order read (their matrices belong to that order); the phase's
      // space group when no list is kept.
      const auto& spg = J.Control.Phase_Space_Groups(ph);
      const bool own = J.Reader.Sym_Op_Code(1, ph) != 0;
      const int held = own ? Max_Phase_Ops : static_cast<int>(spg.Ops.size());
      const int n = std::min({f.Nsym, Max_Phase_Ops, held});
      for (int j = 0; j < n; ++j) {
        const KSX_Crystallographic_Symmetry::SymOp_Type op = own ? stored_operator(J, ph, j + 1) : spg.Ops[j];
        Line l;
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) l.i(op.Rotation[r][c], 4);
          l.f(op.Translation[r], 12, 6);
        }
        out.put(l);
        if (jbt == Jbt_Modulated)
          for (int k = 0; k < std::min(f.DepMat, 8); ++k) matrix_line(out, m.Dep_Rot[j][k], m.Dep_Phase[j][k]);
        if (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model || jbt == Jbt_Crystal_Magnetic || jbt == Jbt_Modulated)
          for (int k = 0; k < std::min(f.MagMat, 8); ++k) matrix_line(out, m.MagMat_Code[j][k], m.MagMat_Phase[j][k]);
      }
    }
  } else if (J.Reader.Mag_Symmetry_Below(ph) == 1 && (jbt == Jbt_Crystal_Magnetic || jbt == Jbt_Modulated)) {
    out.put("! Time Reversal Operations on Crystal Space Group");
    const int n = std::min(f.Nsym + (f.Cen != 1 ? 1 : 0), 49);
    Line l;
    for (int k = 0; k < n; ++k) {
      l.i(f.Time_Reversal[k], 3);
      if ((k + 1) % 25 == 0 && k + 1 < n) {
        out.put(l);
        l = Line();
      }
    }
    out.put(l);
  }
}

void space_group_line(job::Refinement_Job& J, Out& out, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const std::string sym = trim(J.Control.Spg_Symbol(ph));
  // The reader takes the first 20 columns as the symbol (with the word HALL) and looks for the
  // magnetic marker after them.
  const std::string head = J.Reader.Symmetry_Source(ph) == 1 ? "HALL " + sym : sym;
  if (J.Reader.Mag_Symmetry_Below(ph) != 0)
    out.put(fixfmt::pad(head, 20) + " Magnetic symmetry below");
  else if (J.Reader.Symmetry_Source(ph) == 1)
    out.put(head);
  else if (magnetic_kind(f.Jbt))
    out.put(fixfmt::pad(sym, 20) + "     <--Space group symbol for hkl generation");
  else
    out.put(fixfmt::pad(sym, 20) + "     <--Space group symbol");
}

void bond_valence(job::Refinement_Job& J, Out& out, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  // Written only when More is not 0, as the reader reads them: with More = 0 the reader would take
  // these lines for the lines that follow and misread the rest of the phase.
  if (f.More == 0 || (f.Jdi != 3 && f.Jdi != 4)) return;
  out.put("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  out.put(Line().f(J.Control.Max_dst(ph), 12, 4).f(J.Control.Max_Angle_Dist(ph), 12, 4).x(8).a(J.Reader.Bvs_Flag(ph), 3));
  if (upper(trim(J.Reader.Bvs_Flag(ph))) != "BVS") return;
  out.put("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
  out.put(Line().i(J.Reader.N_Cations(ph), 8).x(4).i(J.Reader.N_Anions(ph), 8).x(4).x(8).f(J.Reader.Bvs_Tolerance(ph), 8, 2));
  Line c, a;
  for (int k = 0; k < std::min(J.Reader.N_Cations(ph), 16); ++k) c.a(J.Reader.Cations(k + 1, ph), 4).x(1);
  for (int k = 0; k < std::min(J.Reader.N_Anions(ph), 16); ++k) a.a(J.Reader.Anions(k + 1, ph), 4).x(1);
  // A list of no species gets no line: it would be blank, which the reader skips, and the line
  // after it would then be read for the names.
  if (J.Reader.N_Cations(ph) > 0) out.put(c);
  if (J.Reader.N_Anions(ph) > 0) out.put(a);
  out.put("!");
}

}  // namespace

void write_phase_head(job::Refinement_Job& J, Out& out, Context& ctx, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const std::string sep = "!" + std::string(79, '-');
  out.put(sep);
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Pattern_Flag(p) != 0 && J.Control.Contrib(ph, p) != 0)
      // The phase's Bragg R as the run last stored it (the final tables are not filled yet).
      out.put(Line("!  Data for PHASE number: ").i(ph, 3).a("  ==> Current R_Bragg for Pattern#").i(p, 3)
                  .a(": ").f(J.Cycle.Phase_Bragg_R(ph, p), 8, 2));
  out.put(sep);
  ctx.layer = {1.0, 1.0, 1.0};
  if (J.Reflections.Layer_Axis(ph) >= 1 && J.Reflections.Layer_Axis(ph) <= 3)
    ctx.layer[J.Reflections.Layer_Axis(ph) - 1] = J.Control.Phase_Cells(ph).cell_len[J.Reflections.Layer_Axis(ph) - 1];
  out.put(trim(J.Control.Phase_Name(ph)));
  out.put("!");
  if (J.Control.Ncmd(ph) > 0) {
    out.put("COMMANDS");
    const int set = f.MagDom_Set;
    Magnetic_Domain_Set* dom =
        (set >= 1 && set <= Max_Magnetic_Domain_Sets) ? &J.Control.Magnetic_Domain_Sets(set) : nullptr;
    // The last domain's population is always written as fixed: its code becomes 0 in the model.
    if (dom != nullptr && dom->Count >= 1 && dom->Count <= Max_Magnetic_Domains)
      dom->Code(dom->Chiral ? 2 : 1, dom->Count) = 0.0;
    int next = 0;
    for (int k = 1; k <= std::min(J.Control.Ncmd(ph), Max_Command_Lines); ++k) {
      std::string line = trim(J.Control.Cmd_Lines(k, ph));
      const std::size_t colon = line.find(':');
      // A MAGDOM line gets the current population and code of its domain after the colon, in the
      // stored line itself.
      if (dom != nullptr && colon != std::string::npos && line.find("MAGDOM") != std::string::npos &&
          next < std::min(dom->Count, Max_Magnetic_Domains)) {
        const std::array<double, 2> pop{dom->Population(1, next + 1), dom->Population(2, next + 1)};
        const std::array<double, 2> code{dom->Code(1, next + 1), dom->Code(2, next + 1)};
        Line l(line.substr(0, colon + 1));
        if (dom->Chiral)
          l.f(pop[0], 10, 5).f(pop[1], 10, 5).code(J.Files.Numbering, code[0], 8, 2).code(J.Files.Numbering, code[1], 8, 2);
        else
          l.f(pop[0], 10, 5).code(J.Files.Numbering, code[0], 8, 2);
        line = trim(l.x(4).a(dom->Twin ? "TWIN" : "").str());
        J.Control.Cmd_Lines(k, ph) = line;
        ++next;
      }
      out.put(line);
    }
    out.put("END COMMANDS");
  }
  const int nvk = written_Nvk(J, ph);
  const bool mag = magnetic_kind(f.Jbt);
  // The third value of the phase line: the moment restraints of a magnetic phase (the reader
  // keeps them in Mom), the angle restraints of any other.
  const int third = mag ? f.Mom : f.Ang;
  if (ctx.classic) {
    out.put(std::string(mag ? "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt" : "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt") +
            " Irf Isy Str Furth       ATZ    Nvk Npr More");
    // Pr1 to Pr3 as F7.3, not F4.1: a negative component (or one of 10 or more) would touch the
    // field before it and the line could not be read back, and one decimal would change a
    // direction such as 0.25.
    Line l;
    l.i(f.Nat, 4).i(f.Dis, 4).i(third, 4);
    for (int k = 1; k <= 3; ++k) l.f(J.Reader.Pref_Axis(ph, 1, 1, k), 7, 3);
    l.i(f.Jbt, 4).i(J.Control.Irf(ph, 1), 4).i(f.Isy, 4).i(f.Str, 4).i(f.Furth, 4).f(J.Control.ATZ(ph), 15, 3).i(nvk, 4)
        .i(J.Control.Phase_Npr(ph, 1), 4).i(f.More, 4);
    out.put(l);
    out.put("!");
    if (f.More != 0) {
      out.put(std::string("!Jvi Jdi Hel Sol Mom Ter  Brind") +
              "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
      Line m;
      for (int v : {f.Jvi, f.Jdi, f.Hel, f.Sol, J.Reader.More_Mom(ph), f.Ter}) m.i(v, 4);
      m.f(J.Reader.Brind(ph, 1), 8, 4).f(J.Reader.RMua(ph, 1), 8, 4).f(J.Reader.RMub(ph, 1), 8, 4).f(J.Reader.RMuc(ph, 1), 8, 4);
      m.i(J.Control.Jtyp(ph, 1), 5).i(J.Control.Nsp_Ref(ph, 1), 7).i(J.Control.Ph_Shift(ph, 1), 7).i(f.N_Domains, 7);
      out.put(m);
      out.put("!");
    }
  } else {
    out.put(mag ? "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More"
                : "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
    Line l;
    for (int v : {f.Nat, f.Dis, third, f.Jbt, f.Isy, f.Str, f.Furth}) l.i(v, 4);
    out.put(l.f(J.Control.ATZ(ph), 16, 4).i(nvk, 4).i(f.More, 4));
    if (f.More != 0) {
      out.put("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
      Line m;
      for (int v : {f.Jvi, f.Jdi, f.Hel, f.Sol, J.Reader.More_Mom(ph), f.Ter}) m.i(v, 4);
      out.put(m.i(f.N_Domains, 7));
    }
    out.put(Line("!Contributions (0/1) of this phase to the").i(J.Control.Pattern_Count, 3).a(" patterns"));
    Line c;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) c.i(J.Control.Contrib(ph, p) != 0 ? 1 : 0, 2);
    out.put(c);
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      if (J.Control.Contrib(ph, p) == 0) continue;
      if (std::abs(f.Jbt) == Jbt_Matching_Fixed_Scale) J.Control.Irf(ph, p) = 2;
      const int irf = J.Control.Irf(ph, p);
      out.put(Line("!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#").i(p, 3));
      out.put(Line().i(irf, 4).i(J.Control.Phase_Npr(ph, p), 4).i(J.Control.Jtyp(ph, p), 5).i(J.Control.Nsp_Ref(ph, p), 7).i(J.Control.Ph_Shift(ph, p), 7));
      out.put(Line("! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#").i(p, 3));
      Line r;
      for (int k = 1; k <= 3; ++k) r.f(J.Reader.Pref_Axis(ph, p, 1, k), 7, 3);
      for (double v : {J.Reader.Brind(ph, p), J.Reader.RMua(ph, p), J.Reader.RMub(ph, p), J.Reader.RMuc(ph, p)}) r.f(v, 7, 3);
      out.put(r);
    }
    out.put("!");
  }
  bond_valence(J, out, ph);
  space_group_line(J, out, ph);
  symmetry_lines(J, out, ph);
}

}  // namespace tavrel::control_writer
