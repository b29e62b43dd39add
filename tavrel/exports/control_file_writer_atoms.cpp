// Control-file writer: the atoms of a phase in the layout of its structure type, and the
// multiple-cell transformation that closes the atom block.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer_detail.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/setup/setup_stages.h"

namespace tavrel::control_writer {

namespace {

double P(job::Refinement_Job& J, int a, int k) { return J.Control.Atom_Params.Value(a, k); }
double C(job::Refinement_Job& J, int a, int k) { return J.Control.Atom_Params.Code(a, k); }

// Slot k of atom a as the file gives it: the layer coordinate that the set-up turned into a
// fraction goes back to angstroms; every other value is written as held. Written by the layout
// alone (a factor for some layouts, none for others), a coordinate of the nuclear-and-magnetic
// layout would stay a fraction and one of the compact magnetic layout or of a rigid-body atom
// would be multiplied by the cell length: the next run would read a wrong position.
double layered(job::Refinement_Job& J, const Context& ctx, int ph, int a, int k) {
  if (k != setup::Layer_Coordinate_Slot(J, ph, a)) return P(J, a, k);
  return P(J, a, k) * ctx.layer[static_cast<std::size_t>((k > 3 ? k - 11 : k) - 1)];
}

// Slots first..last of an atom: values (Fw.d) with a tail text, then codes (Fwc.2).
void slot_pair(job::Refinement_Job& J, Out& out, int a, int first, int last, int lead, int w, int d, std::string_view tail,
               int wc) {
  Line v, c;
  v.x(lead);
  c.x(lead);
  for (int k = first; k <= last; ++k) {
    v.f(P(J, a, k), w, d);
    c.code(J.Files.Numbering, C(J, a, k), wc, 2);
  }
  out.put(v.a(tail));
  out.put(c);
}

void betas(job::Refinement_Job& J, Out& out, int a, std::string_view tail) {
  Line v, c;
  v.x(4);
  c.x(4);
  for (int k = 13; k <= 18; ++k) {
    v.f(P(J, a, k), k == 18 ? 10 : 9, 5);
    c.code(J.Files.Numbering, C(J, a, k), k == 18 ? 10 : 9, 2);
  }
  out.put(v.a(tail));
  out.put(c);
}

// The next shape record: kind, term count and matrix, then the index terms (twelve triples or
// eleven pairs a line).
void shape_record(job::Refinement_Job& J, Out& out, Context& ctx) {
  ++ctx.shape_records;
  const Shape_Record r = ctx.shape_records <= Max_Frame_Records ? J.Control.Shape_Records(ctx.shape_records) : Shape_Record{};
  Line head;
  head.a(r.Kind).i(r.Terms, 3);
  for (double m : r.Matrix) head.f(m, 8, 4);
  out.put(head);
  const std::string kind = trim(r.Kind);
  const int n = std::min(std::max(r.Terms, 0), 12);
  const int per_line = kind == "ylmp" ? 12 : 11;
  if (kind != "ylmp" && kind != "klj") return;
  Line l;
  for (int k = 0; k < n; ++k) {
    if (kind == "ylmp")
      l.x(1).i(r.Index[k][0], 3).i(r.Index[k][1], 3).i(r.Index[k][2], 3);
    else
      l.x(2).i(r.Index[k][0], 3).i(r.Index[k][1], 3);
    if ((k + 1) % per_line == 0 && k + 1 < n) {
      out.put(l);
      l = Line();
    }
  }
  out.put(l);
}

void ordinary_atoms(job::Refinement_Job& J, Out& out, Context& ctx, int ph, int first, int nat) {
  out.put(std::string("!Atom   Typ       X        Y        Z     Biso") + "       Occ     In Fin N_t Spc /Codes");
  if (J.Control.Phase_Flags(ph).Aniso_Indicator != 0)
    out.put(std::string("!    beta11   beta22   beta33   beta12") + "   beta13   beta23  /Codes");
  for (int a = first; a < first + nat; ++a) {
    Line l;
    l.a(J.Control.Atom_Label(a), 6).x(1).a(J.Control.Atom_Typ(a), 4).x(2);
    for (int k = 1; k <= 3; ++k) l.f(layered(J, ctx, ph, a, k), 9, 5);
    l.f(P(J, a, 4), 9, 5).f(P(J, a, 5), 10, 5).i(J.Control.Atom_In(a), 4).i(J.Control.Atom_Fin(a), 4).i(J.Control.Atom_N_t(a), 4)
        .i(J.Control.Atom_Spc(a), 5).x(2).a(trim(J.Control.Atom_Text(a)));
    out.put(trim(l.str()));
    Line c;
    c.x(13);
    for (int k = 1; k <= 4; ++k) c.code(J.Files.Numbering, C(J, a, k), 9, 2);
    out.put(c.code(J.Files.Numbering, C(J, a, 5), 10, 2));
    // The reader takes betas for N_t = 2 and form factors for |N_t| = 4 or 5, betas after them
    // only for N_t = 5: the signed value decides here too.
    const int nt = J.Control.Atom_N_t(a);
    if (nt == 2) {
      betas(J, out, a, "");
    } else if (std::abs(nt) == 4 || std::abs(nt) == 5) {
      out.put("! Form-factor refinable parameters");
      slot_pair(J, out, a, 19, 25, 0, 10, 4, "", 10);
      slot_pair(J, out, a, 26, 32, 0, 10, 4, "", 10);
      if (trim(J.Control.Atom_Typ(a)) == "SASH") shape_record(J, out, ctx);
      if (nt == 5) betas(J, out, a, " <- Betas 11,22,33,12,13,21");
    }
  }
}

struct Form_Factor_Group {
  const char* comment;  // written before the values, when not empty
  int first, count;
  const char* tail;     // after the values
};
struct Multipole_Type {
  const char* typ;
  std::vector<Form_Factor_Group> groups;
  const char* exponents_comment;
  int exponents;
};

const std::vector<Multipole_Type>& multipole_types() {
  static const std::vector<Multipole_Type> t = {
      {"MULT",
       {{"!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ", 19, 7, " <-Multipole"},
        {"!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ", 26, 7, ""},
        {"!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ", 33, 7, ""},
        {"!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ", 40, 7, ""},
        // The last group names four values but writes seven (P47 to P53): the reader reads five lines of
        // seven, and a shorter line would read P51 to P53 back as zeros.
        {"!   A(42+)    A(43+)    A(44+)    Zed(4)", 47, 7, ""}},
       "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", 6},
      {"DIPO",
       {{"!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff", 19, 7, " <- p-orbital"},
        {"", 26, 7, ""}},
       "! Exponent(n) & Radial Model :", 2},
      {"QUAD",
       {{"!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)", 19, 7, " <- d-orbital"},
        {"! Phi(21-)    A(20+)  Phi(20+)      Zeff", 26, 4, ""}},
       "! Exponent(n) & Radial Model :", 2},
      {"HXAP",
       {{"!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)", 19, 7, " <- f-orbital"},
        {"! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)", 26, 7, ""},
        {"!     Zeff", 33, 1, ""}},
       "! Exponent(n) & Radial Model :", 2},
      {"DISP",
       {{"!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ", 19, 7, " <- sp-hybrid orbital"},
        {"! Phi(00+)   Zeff(p)   Zeff(s)", 26, 3, ""}},
       "! Exponents(np, ns) & Radial Model :", 3},
  };
  return t;
}

void multipole_lines(job::Refinement_Job& J, Out& out, Context& ctx, int a, const Multipole_Type& m) {
  for (const Form_Factor_Group& g : m.groups) {
    if (*g.comment != '\0') out.put(g.comment);
    slot_pair(J, out, a, g.first, g.first + g.count - 1, 0, 10, 5, g.tail, 10);
  }
  ++ctx.multipole_records;
  const Multipole_Frame_Line r =
      ctx.multipole_records <= Max_Frame_Records ? J.Control.Multipole_Frame_Lines(ctx.multipole_records) : Multipole_Frame_Line{};
  out.put(m.exponents_comment);
  Line e;
  for (int k = 0; k < m.exponents; ++k) e.i(r.Exponents[k], 3);
  out.put(e);
  if (r.By_Atoms) {
    out.put("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    out.put(trim(r.Line));
  } else {
    out.put("! Angle and axis of rotation matrix to local orthogonal frame");
    out.put(Line().f(r.Angle, 8, 4).x(2).f(r.Axis[0], 8, 4).f(r.Axis[1], 8, 4).f(r.Axis[2], 8, 4));
  }
}

void extended_magnetic_atoms(job::Refinement_Job& J, Out& out, Context& ctx, int ph, int first, int nat) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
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
    l.a(J.Control.Atom_Label(a), 6).x(1).a(J.Control.Atom_Typ(a), 4).x(3).i(J.Control.Atom_Imag(a), 4).x(1).i(J.Control.Atom_Ikv(a), 2).x(1);
    for (int k = 1; k <= 5; ++k) l.f(layered(J, ctx, ph, a, k), 10, 5);
    l.i(J.Control.Atom_N_t(a), 5).i(J.Control.Atom_Spc(a), 5).x(2).a(trim(J.Control.Atom_Text(a)));
    out.put(trim(l.str()));
    Line c;
    c.x(22);
    for (int k = 1; k <= 5; ++k) c.code(J.Files.Numbering, C(J, a, k), 10, 2);
    out.put(c);
    const int nt = J.Control.Atom_N_t(a);
    if (nt == 1 || nt == 3) slot_pair(J, out, a, 6, 12, 2, 10, 5, " <-MagPar", 10);
    if (nt == 2 || nt == 3) slot_pair(J, out, a, 13, 18, 2, 10, 5, " <-Betas", 10);
    // Form factors for the values the reader takes them for (4, 5 and -5).
    if (nt == 4 || nt == 5 || nt == -5) {
      const std::string typ = trim(J.Control.Atom_Typ(a));
      const Multipole_Type* m = nullptr;
      for (const Multipole_Type& t : multipole_types())
        if (typ == t.typ) m = &t;
      if (m != nullptr) {
        multipole_lines(J, out, ctx, a, *m);
      } else {
        slot_pair(J, out, a, 19, 25, 0, 10, 5, " <-FormFactor", 10);
        slot_pair(J, out, a, 26, 32, 0, 10, 5, "", 10);
      }
      if (typ == "SASH") shape_record(J, out, ctx);
      if (nt == 5) {
        out.put("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
        slot_pair(J, out, a, 13, 18, 0, 10, 5, " <-Betas", 10);
      }
    }
  }
}

void multi_k_magnetic_atoms(job::Refinement_Job& J, Out& out, int ph, int first, int nat) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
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
    l.a(J.Control.Atom_Label(a), 6).x(1).a(J.Control.Atom_Typ(a), 4).x(3).i(J.Control.Atom_Imag(a), 4).x(1).i(J.Control.Atom_Ikv(a), 2).x(1);
    for (int k = 1; k <= 5; ++k) l.f(P(J, a, k), 10, 5);
    const int nki = std::min(std::max(J.Control.Atom_Nki(a), 0), Max_Further_K);
    l.i(J.Control.Atom_N_t(a), 5).i(nki, 5).x(2).a(trim(J.Control.Atom_Text(a)));
    out.put(trim(l.str()));
    Line codes;
    codes.x(22);
    for (int k = 1; k <= 5; ++k) codes.code(J.Files.Numbering, C(J, a, k), 10, 2);
    out.put(codes);
    // The reader's lines by N_t: none for 0, betas for 2, form factors for 4, form factors and
    // betas for 5, moments for every other value.
    const int nt = J.Control.Atom_N_t(a);
    if (nt == 2) {
      slot_pair(J, out, a, 13, 18, 0, 10, 5, " <-Betas", 10);
    } else if (nt == 4 || nt == 5) {
      slot_pair(J, out, a, 19, 25, 0, 10, 5, " <-FormFactor", 10);
      slot_pair(J, out, a, 26, 32, 0, 10, 5, "", 10);
      if (nt == 5) slot_pair(J, out, a, 13, 18, 0, 10, 5, " <-Betas", 10);
    } else if (nt != 0) {
      slot_pair(J, out, a, 6, 12, 0, 10, 5, " <-MagPar", 10);
    }
    for (int j = 1; j <= nki; ++j) {
      const int s0 = 19 + 7 * (j - 1);
      Line v, c;
      for (int k = s0; k < s0 + 7; ++k) {
        v.f(P(J, a, k), 10, 5);
        c.code(J.Files.Numbering, C(J, a, k), 10, 2);
      }
      out.put(v.i(J.Control.Atom_Dep(j, a), 5).i(J.Control.Atom_Dvek(j, a), 5).a(" <-DepPar"));
      out.put(c);
    }
  }
}

void compact_magnetic_atoms(job::Refinement_Job& J, Out& out, const Context& ctx, int ph, int first, int nat) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const std::string lead = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (f.Jbt == Jbt_Magnetic && f.Isy == -2) {
    out.put(lead + "   Biso    Occ      C1      C2      C3");
    out.put("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (f.Jbt == Jbt_Magnetic) {
    out.put(lead + "   Biso    Occ      Rx      Ry      Rz");
    out.put(std::string("!     Ix     Iy     Iz    beta11  beta22  ") + "beta33    MagPh");
  } else if (f.Jbt == -Jbt_Magnetic && f.Hel == 2) {
    out.put(lead + "   Biso    Occ      Mr       Mi     Chi");
    out.put("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else if (f.Jbt == -Jbt_Magnetic) {
    out.put(lead + "   Biso    Occ      Rm      Rphi  Rtheta");
    out.put("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else {
    out.put(lead + "   Biso    Occ      Mom     Phic   Phase");
    out.put("!   Phi & Theta  of Cone-axis + unused params");
  }
  for (int a = first; a < first + nat; ++a) {
    Line l;
    l.a(J.Control.Atom_Label(a), 6).x(1).a(J.Control.Atom_Typ(a), 4).i(J.Control.Atom_Imag(a), 3).x(1).i(J.Control.Atom_Ikv(a), 2).x(1);
    for (int k = 1; k <= 3; ++k) l.f(layered(J, ctx, ph, a, k), 8, 5);
    l.f(P(J, a, 4), 8, 5).f(P(J, a, 5), 9, 5);
    for (int k = 6; k <= 8; ++k) l.f(P(J, a, k), 8, 3);
    out.put(trim(l.x(2).a(trim(J.Control.Atom_Text(a))).str()));
    Line c;
    c.x(18);
    for (int k = 1; k <= 4; ++k) c.code(J.Files.Numbering, C(J, a, k), 8, 2);
    c.code(J.Files.Numbering, C(J, a, 5), 9, 2);
    for (int k = 6; k <= 8; ++k) c.code(J.Files.Numbering, C(J, a, k), 8, 2);
    out.put(c);
    // Slots 13 to 15 (betas or coefficients) are written F9.5: F8.3 would round betas of order
    // 1e-3 to one digit or to zero on re-reading; their codes take the same width (F9.2) to keep
    // the code line in step with the value line.
    Line v, d;
    v.x(2);
    d.x(2);
    for (int k : {9, 10, 11}) {
      v.f(P(J, a, k), 8, 3);
      d.code(J.Files.Numbering, C(J, a, k), 8, 2);
    }
    for (int k : {13, 14, 15}) {
      v.f(P(J, a, k), 9, 5);
      d.code(J.Files.Numbering, C(J, a, k), 9, 2);
    }
    out.put(v.f(P(J, a, 12), 9, 5));
    out.put(d.code(J.Files.Numbering, C(J, a, 12), 9, 2));
  }
}

// Degrees back from the radians of the set-up, in the data model: the angles of a DEG >= 1 atom
// (P7, P8, P15 of the first atom of a body; P10, P11 by KIND) and, in an annealing run, the
// limit entries of the angle parameters. The atom's radians mark is cleared and each limit entry
// is converted once, so that a second writing (the file is built twice) keeps degrees.
void angles_to_degrees(job::Refinement_Job& J, int a, bool first, int kind) {
  constexpr double To_Deg = 57.29577951308232;
  if (J.Control.Atom_Angles_In_Radians(a) != 0) {
    std::vector<int> slots;
    if (first) slots = {7, 8, 15};
    if (kind == 0 || kind == 3) slots.insert(slots.end(), {10, 11});
    else if (kind == 2) slots.push_back(10);
    for (int k : slots) J.Control.Atom_Params.Value(a, k) *= To_Deg;
    J.Control.Atom_Angles_In_Radians(a) = 0;
  }
  if (J.Control.Nre < 1 || J.Control.Cry != Cry_Simulated_Annealing) return;
  const int nre = std::min<int>(J.Control.Nre, static_cast<int>(std::min({J.Arrays.ILI.size(), J.Arrays.DVX.size(), J.Arrays.VL_Ch.size()})));
  for (int e = 1; e <= nre; ++e) {
    const int n = J.Arrays.ILI(e);
    if (J.Arrays.VL_Ch(e) == 0 || n < 1 || n > static_cast<int>(J.Arrays.NAMPAR.size())) continue;
    const std::string name = J.Arrays.NAMPAR(n);
    if (name.substr(0, 5) != "PhiIn" && (name.size() < 5 || name.substr(1, 4) != "hRGB")) continue;
    J.Arrays.VL_Ch(e) = 0;
    for (auto* t : {&J.Arrays.VLIM1, &J.Arrays.VLIM2, &J.Arrays.VALX, &J.Arrays.SVALX})
      if (n < static_cast<int>(t->size())) (*t)(n) *= To_Deg;
    J.Arrays.DVX(e) *= To_Deg;
  }
}

// Rigid bodies and molecules: the first atom of a body (label number 1) with the centre,
// orientation, DEG and KIND; an atom whose label has no digit with its coordinates and P9 to P14;
// the other atoms with their connectivity and internal coordinates.
void rigid_body_atoms(job::Refinement_Job& J, Out& out, const Context& ctx, int ph, int first, int nat) {
  out.put("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool zmatrix = false;
  for (int a = first; a < first + nat; ++a) zmatrix = zmatrix || std::lround(P(J, a, 6)) == 4;
  out.put(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                  : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int a = first; a < first + nat; ++a) {
    const std::string& label = J.Control.Atom_Label(a);
    const bool head = Label_Number_Is_One(label);
    const bool plain = Has_No_Digit(label);
    const int deg = J.Control.Atom_Orient_Code(a), kind = J.Control.Atom_Coord_Type(a);
    const bool degrees = deg >= 1;
    if (degrees) angles_to_degrees(J, a, head, kind);
    // Internal coordinates: angles with three decimals, lengths with five.
    auto internal = [&](Line& l) {
      const bool a10 = degrees && (kind == 0 || kind == 2 || kind == 3);
      const bool a11 = degrees && (kind == 0 || kind == 3);
      l.f(P(J, a, 9), 9, 5).f(P(J, a, 10), 9, a10 ? 3 : 5).f(P(J, a, 11), 9, a11 ? 3 : 5);
    };
    auto codes = [&](int lead, int from, int to) {
      Line c;
      c.x(lead);
      for (int k = from; k <= to; ++k) c.code(J.Files.Numbering, C(J, a, k), 9, 2);
      out.put(c);
    };
    Line l;
    l.a(label, 6).x(1).a(J.Control.Atom_Typ(a), 4).x(2);
    if (head) {
      for (int k = 1; k <= 6; ++k) l.f(P(J, a, k), 9, 5);
      l.f(P(J, a, 7), 9, degrees ? 3 : 5).f(P(J, a, 8), 9, degrees ? 3 : 5);
    } else if (plain) {
      for (int k = 1; k <= 3; ++k) l.f(layered(J, ctx, ph, a, k), 9, 5);
      l.f(P(J, a, 4), 9, 5).f(P(J, a, 5), 9, 5).x(20).a(" 0 0 0 ");
    } else {
      for (int k = 1; k <= 5; ++k) l.f(P(J, a, k), 9, 5);
      l.x(8);
      for (int k = 6; k <= 8; ++k) l.i(std::lround(P(J, a, k)), 4);
      l.x(7);
    }
    out.put(trim(l.i(J.Control.Atom_Spc(a), 3).x(2).a(trim(J.Control.Atom_Text(a))).str()));
    codes(13, 1, head ? 8 : 5);
    Line v;
    v.x(4);
    if (head) {
      internal(v);
      v.f(layered(J, ctx, ph, a, 12), 9, 5).f(layered(J, ctx, ph, a, 13), 9, 5).f(layered(J, ctx, ph, a, 14), 9, 5)
          .f(P(J, a, 15), 9, degrees ? 3 : 5).f(P(J, a, 16), 9, degrees ? 3 : 5).i(deg, 6).i(kind, 6);
      out.put(v);
      codes(4, 9, 15);
    } else if (plain) {
      for (int k = 9; k <= 14; ++k) v.f(P(J, a, k), 9, 5);
      out.put(v);
      codes(4, 9, 14);
    } else {
      internal(v);
      out.put(v);
      codes(4, 9, 11);
    }
  }
}

// The A_MODES line: the per-mode flags in the shortest form that reads back to them. All 1,
// all 0 and all -1 have their short forms; any other list of flags from -2 to 2 (at most 100)
// is written flag by flag, which the reader keeps as read because its first value lies in
// -2..2. Longer lists or other values take the forms of the marks.
std::string a_modes_line(const std::vector<int>& flags) {
  const int n = static_cast<int>(flags.size());
  auto all = [&](int v) { return std::all_of(flags.begin(), flags.end(), [v](int f) { return f == v; }); };
  Line l("A_MODES ");
  l.i(n, 4).x(4);
  if (n == 0) return l.str();
  if (all(1)) return l.i(n, 5).str();
  if (all(0)) return l.i(-n, 5).str();
  if (all(-1) && n != 3) return l.i(-3, 2).str();  // for three, -3 would read as -n
  const bool small = std::all_of(flags.begin(), flags.end(), [](int f) { return std::abs(f) <= 2; });
  if (n <= 100 && small) {
    for (int v : flags) l.i(v, 3);
    return l.str();
  }
  // Marks: every flag -1 except those listed (j for 1, -j for 0).
  std::vector<int> marks;
  for (int j = 1; j <= n; ++j)
    if (flags[static_cast<std::size_t>(j - 1)] == 1) marks.push_back(j);
    else if (flags[static_cast<std::size_t>(j - 1)] == 0) marks.push_back(-j);
  if (marks.size() < 3 || static_cast<int>(marks.size()) == n || marks.size() > 99) return l.i(-3, 2).str();
  l.i(static_cast<int>(marks.size()), 5);
  for (int m : marks) l.i(m, 5);
  return l.str();
}

void symmetry_modes(job::Refinement_Job& J, Out& out, int ph) {
  const Phase_Model_Data_Type& m = J.Control.Phase_Model_Data(ph);
  out.put("! Polarisation Vectors of Symmetry Modes for each atom ");
  out.put(Line("V_MODES ").i(static_cast<int>(m.Pol_Vectors.size()), 4));
  out.put("! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  for (const auto& v : m.Pol_Vectors)
    out.put(Line().i(v.Nm, 4).x(2).a(v.Atm).x(2).a(v.Irrep).x(2).f(v.V[0], 10, 6).f(v.V[1], 10, 6)
                .f(v.V[2], 10, 6).f(v.Coeff, 12, 6));
  out.put("! Amplitudes of Symmetry Modes  ");
  out.put(a_modes_line(m.Amp_Flags));
  if (J.Control.Phase_Flags(ph).Max_Amp_Given) out.put(Line("Max_Amplitude ").f(J.Control.Max_Amplitude(ph), 9, 4));
  for (int j = 1; j <= static_cast<int>(m.Amp_Flags.size()) && 97 + j <= MPAR; ++j)
    out.put(Line(fixfmt::pad("      " + fixfmt::pad(J.Control.Further_Param_Name(97 + j, ph), 14), 20))
                .f(J.Control.Phase_Pattern_Params.Value(ph, 97 + j, 1), 14, 6)
                .code(J.Files.Numbering, J.Control.Phase_Pattern_Params.Code(ph, 97 + j, 1), 14, 6));
}

void cell_transformation(job::Refinement_Job& J, Out& out, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  if (std::abs(f.Jdi) != 2) return;
  out.put("! Multiple Cell Transformation (origin in old cell)");
  out.put(f.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                     : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  for (int r = 0; r < 3; ++r)
    out.put(Line().f(J.Reader.Cell_Transform(ph, r + 1, 1), 6, 1).f(J.Reader.Cell_Transform(ph, r + 1, 2), 6, 1)
                .f(J.Reader.Cell_Transform(ph, r + 1, 3), 6, 1).f(J.Reader.Cell_Origin(ph, r + 1), 9, 4));
}

}  // namespace

void write_atoms(job::Refinement_Job& J, Out& out, Context& ctx, int ph, int first_atom) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int jbt = std::abs(f.Jbt);
  const int nat = std::max(f.Nat, 0);
  // The reader has no atom block for intensities read from a file, nor for profile matching
  // without atoms; every other phase has one (possibly without atom lines) that ends with the
  // cell transformation.
  if (jbt == Jbt_Matching_Variable_Scale || (jbt == Jbt_Matching_Fixed_Scale && nat == 0)) return;
  if (nat >= 1) {
    if (jbt == Jbt_Rigid_Body) {
      rigid_body_atoms(J, out, ctx, ph, first_atom, nat);
    } else if (jbt == Jbt_Crystal_Structure || jbt == Jbt_Matching_Fixed_Scale || jbt == Jbt_Symmetry_Modes) {
      ordinary_atoms(J, out, ctx, ph, first_atom, nat);
    }
    else if (jbt == Jbt_Crystal_Magnetic)
      extended_magnetic_atoms(J, out, ctx, ph, first_atom, nat);
    else if (jbt == Jbt_Modulated)
      multi_k_magnetic_atoms(J, out, ph, first_atom, nat);
    else
      compact_magnetic_atoms(J, out, ctx, ph, first_atom, nat);
  }
  // The reader takes the mode block after the atoms of every mode phase, with or without atoms.
  if (jbt == Jbt_Symmetry_Modes) symmetry_modes(J, out, ph);
  cell_transformation(J, out, ph);
}

}  // namespace tavrel::control_writer
