// Control-file writer: the atoms of a phase in the layout of its structure type, and the
// multiple-cell transformation that closes the atom block.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer_detail.h"

namespace tavrel::control_writer {

namespace {

std::string trim(const std::string& s) { return fixfmt::trimmed(s); }
double P(int a, int k) { return Atom_Params.Value(a, k); }
double C(int a, int k) { return Atom_Params.Code(a, k); }

// Slots first..last of an atom: values (Fw.d) with a tail text, then codes (Fwc.2).
void slot_pair(Out& out, int a, int first, int last, int lead, int w, int d, std::string_view tail,
               int wc) {
  Line v, c;
  v.x(lead);
  c.x(lead);
  for (int k = first; k <= last; ++k) {
    v.f(P(a, k), w, d);
    c.f(C(a, k), wc, 2);
  }
  out.put(v.a(tail));
  out.put(c);
}

void betas(Out& out, int a, std::string_view tail) {
  Line v, c;
  v.x(4);
  c.x(4);
  for (int k = 13; k <= 18; ++k) {
    v.f(P(a, k), k == 18 ? 10 : 9, 5);
    c.f(C(a, k), k == 18 ? 10 : 9, 2);
  }
  out.put(v.a(tail));
  out.put(c);
}

void ordinary_atoms(Out& out, const Context& ctx, int ph, int first, int nat) {
  out.put(std::string("!Atom   Typ       X        Y        Z     Biso") + "       Occ     In Fin N_t Spc /Codes");
  if (Phase_Flags(ph).Aniso_Indicator != 0)
    out.put(std::string("!    beta11   beta22   beta33   beta12") + "   beta13   beta23  /Codes");
  for (int a = first; a < first + nat; ++a) {
    Line l;
    l.a(Atom_Label(a), 6).x(1).a(Atom_Typ(a), 4).x(2);
    for (int k = 1; k <= 3; ++k) l.f(P(a, k) * ctx.layer[k - 1], 9, 5);
    l.f(P(a, 4), 9, 5).f(P(a, 5), 10, 5).i(Atom_In(a), 4).i(Atom_Fin(a), 4).i(Atom_N_t(a), 4)
        .i(Atom_Spc(a), 5).x(2).a(trim(Atom_Text(a)));
    out.put(trim(l.str()));
    Line c;
    c.x(13);
    for (int k = 1; k <= 4; ++k) c.f(C(a, k), 9, 2);
    out.put(c.f(C(a, 5), 10, 2));
    // The reader takes betas for N_t = 2 and form factors for |N_t| = 4 or 5, betas after them
    // only for N_t = 5: the signed value decides here too.
    const int nt = Atom_N_t(a);
    if (nt == 2) {
      betas(out, a, "");
    } else if (std::abs(nt) == 4 || std::abs(nt) == 5) {
      out.put("! Form-factor refinable parameters");
      slot_pair(out, a, 19, 25, 0, 10, 4, "", 10);
      slot_pair(out, a, 26, 32, 0, 10, 4, "", 10);
      if (nt == 5) betas(out, a, " <- Betas 11,22,33,12,13,21");
    }
  }
}

void extended_magnetic_atoms(Out& out, int ph, int first, int nat) {
  const Phase_Flags_Type& f = Phase_Flags(ph);
  out.put(std::string("!Atom   Typ    Mag Vek      X         Y    ") +
          "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  if (f.Jbt < 0 && f.Hel == 2)
    out.put(std::string("!       Mr       Mi        Chi        Phi   ") + "   Theta   unused      MagPh  / Line below:Codes");
  else if (f.Jbt < 0)
    out.put(std::string("!       Rm      Rphi   Rtheta        Im   ") + "    Rphi     Rtheta      MagPh  / Line below:Codes");
  else if (f.Isy == -2)
    out.put(std::string("!       C1       C2        C3        C4   ") + "     C5        C6      MagPh  / Line below:Codes");
  else
    out.put(std::string("!       Rx       Ry        Rz        Ix   ") + "     Iy        Iz      MagPh  / Line below:Codes");
  out.put(std::string("!      beta11   beta22   beta33   beta12") + "   beta13   beta23  / Line below:Codes");
  for (int a = first; a < first + nat; ++a) {
    Line l;
    l.a(Atom_Label(a), 6).x(1).a(Atom_Typ(a), 4).x(3).i(Atom_Imag(a), 4).x(1).i(Atom_Ikv(a), 2).x(1);
    for (int k = 1; k <= 5; ++k) l.f(P(a, k), 10, 5);
    l.i(Atom_N_t(a), 5).i(Atom_Spc(a), 5).x(2).a(trim(Atom_Text(a)));
    out.put(trim(l.str()));
    Line c;
    c.x(22);
    for (int k = 1; k <= 5; ++k) c.f(C(a, k), 10, 2);
    out.put(c);
    const int nt = Atom_N_t(a);
    if (nt == 1 || nt == 3) slot_pair(out, a, 6, 12, 2, 10, 5, " <-MagPar", 10);
    if (nt == 2 || nt == 3) slot_pair(out, a, 13, 18, 2, 10, 5, " <-Betas", 10);
    if (nt == 4 || nt == 5 || nt == -5) {
      slot_pair(out, a, 19, 25, 0, 10, 5, " <-FormFactor", 10);
      slot_pair(out, a, 26, 32, 0, 10, 5, "", 10);
      if (nt == 5) {
        out.put("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
        slot_pair(out, a, 13, 18, 0, 10, 5, " <-Betas", 10);
      }
    }
  }
}

void multi_k_magnetic_atoms(Out& out, int ph, int first, int nat) {
  const Phase_Flags_Type& f = Phase_Flags(ph);
  out.put(std::string("!Atom   Typ    Mag Vek      X         Y    ") + "     Z       Biso      Occ    N_type" + " Nki");
  out.put("!Line below:Codes");
  if (f.Jbt < 0) {
    out.put(std::string("!       Rm      Rphi   Rtheta        Im   ") + "    Rphi     Rtheta      MagPh" + "  Dep  Dvek");
    out.put("!Line below:Codes");
  } else {
    out.put(std::string("!       Rx       Ry        Rz        Ix   ") + "     Iy        Iz      MagPh" + "  Dep  Dvek");
    out.put("!Line below:Codes ");
  }
  out.put(std::string("!      beta11   beta22   beta33   beta12") + "   beta13   beta23  /Line below:Codes");
  for (int a = first; a < first + nat; ++a) {
    Line l;
    l.a(Atom_Label(a), 6).x(1).a(Atom_Typ(a), 4).x(3).i(Atom_Imag(a), 4).x(1).i(Atom_Ikv(a), 2).x(1);
    for (int k = 1; k <= 5; ++k) l.f(P(a, k), 10, 5);
    l.i(Atom_N_t(a), 5).i(0, 5).x(2).a(trim(Atom_Text(a)));
    out.put(trim(l.str()));
    Line c;
    c.x(22);
    for (int k = 1; k <= 5; ++k) c.f(C(a, k), 10, 2);
    out.put(c);
    const int nt = Atom_N_t(a);
    if (nt == 4 || nt == 5) continue;
    if (nt != 0 && nt != 2) slot_pair(out, a, 6, 12, 0, 10, 5, " <-MagPar", 10);
    if (f.Aniso_Indicator == 1 && (nt == 2 || nt == 3)) slot_pair(out, a, 13, 18, 0, 10, 5, " <-Betas", 10);
  }
}

void compact_magnetic_atoms(Out& out, const Context& ctx, int ph, int first, int nat) {
  const Phase_Flags_Type& f = Phase_Flags(ph);
  const std::string lead = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (f.Jbt == 1 && f.Isy == -2) {
    out.put(lead + "   Biso    Occ      C1      C2      C3");
    out.put("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (f.Jbt == 1) {
    out.put(lead + "   Biso    Occ      Rx      Ry      Rz");
    out.put(std::string("!     Ix     Iy     Iz    beta11  beta22  ") + "beta33    MagPh");
  } else if (f.Jbt == -1 && f.Hel == 2) {
    out.put(lead + "   Biso    Occ      Mr       Mi     Chi");
    out.put("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else if (f.Jbt == -1) {
    out.put(lead + "   Biso    Occ      Rm      Rphi  Rtheta");
    out.put("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else {
    out.put(lead + "   Biso    Occ      Mom     Phic   Phase");
    out.put("!   Phi & Theta  of Cone-axis + unused params");
  }
  for (int a = first; a < first + nat; ++a) {
    Line l;
    l.a(Atom_Label(a), 6).x(1).a(Atom_Typ(a), 4).i(Atom_Imag(a), 3).x(1).i(Atom_Ikv(a), 2).x(1);
    for (int k = 1; k <= 3; ++k) l.f(P(a, k) * ctx.layer[k - 1], 8, 5);
    l.f(P(a, 4), 8, 5).f(P(a, 5), 9, 5);
    for (int k = 6; k <= 8; ++k) l.f(P(a, k), 8, 3);
    out.put(trim(l.x(2).a(trim(Atom_Text(a))).str()));
    Line c;
    c.x(18);
    for (int k = 1; k <= 4; ++k) c.f(C(a, k), 8, 2);
    c.f(C(a, 5), 9, 2);
    for (int k = 6; k <= 8; ++k) c.f(C(a, k), 8, 2);
    out.put(c);
    // Slots 13 to 15 (betas or coefficients) keep five decimals.
    Line v, d;
    v.x(2);
    d.x(2);
    for (int k : {9, 10, 11}) {
      v.f(P(a, k), 8, 3);
      d.f(C(a, k), 8, 2);
    }
    for (int k : {13, 14, 15}) {
      v.f(P(a, k), 9, 5);
      d.f(C(a, k), 9, 2);
    }
    out.put(v.f(P(a, 12), 9, 5));
    out.put(d.f(C(a, 12), 9, 2));
  }
}

void cell_transformation(Out& out, int ph) {
  const Phase_Flags_Type& f = Phase_Flags(ph);
  if (std::abs(f.Jdi) != 2) return;
  const Phase_Model_Data_Type& m = Phase_Model_Data(ph);
  out.put("! Multiple Cell Transformation (origin in old cell)");
  out.put(f.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                     : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  for (int r = 0; r < 3; ++r)
    out.put(Line().f(m.Cell_Transform[r][0], 6, 1).f(m.Cell_Transform[r][1], 6, 1)
                .f(m.Cell_Transform[r][2], 6, 1).f(m.Cell_Origin[r], 9, 4));
}

}  // namespace

void write_atoms(Out& out, const Context& ctx, int ph, int first_atom) {
  const Phase_Flags_Type& f = Phase_Flags(ph);
  const int jbt = std::abs(f.Jbt);
  const int nat = std::max(f.Nat, 0);
  // The reader has no atom block for intensities read from a file, nor for profile matching
  // without atoms; every other phase has one (possibly without atom lines) that ends with the
  // cell transformation.
  if (jbt == 3 || (jbt == 2 && nat == 0)) return;
  if (nat >= 1) {
    if (jbt == 4) {
      // Rigid bodies: their atom layout is not written yet.
    } else if (jbt == 0 || jbt == 2 || jbt == 6)
      ordinary_atoms(out, ctx, ph, first_atom, nat);
    else if (jbt == 10)
      extended_magnetic_atoms(out, ph, first_atom, nat);
    else if (jbt == 15)
      multi_k_magnetic_atoms(out, ph, first_atom, nat);
    else
      compact_magnetic_atoms(out, ctx, ph, first_atom, nat);
  }
  cell_transformation(out, ph);
}

}  // namespace tavrel::control_writer
