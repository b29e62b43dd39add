// The solution store of the searches and the solution files: the ranked best configurations,
// putting the best one back into the data model, random configurations, and the phase blocks
// of every kept configuration written in control-file layout (<code><k>.so).
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "refine_support/ksx_random_deviates.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "tavrel/search/global_search.h"
#include "tavrel/search/search_places.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

// Ranked configurations live in SOLUC, one column per solution and one row per parameter number,
// with a cost and a filled flag beside each column. Store_Solution inserts a column,
// Apply_Solution puts column 1 back through set_parameters, and Write_Config_Pcr loads the kept
// columns into the atoms in turn and prints the phases through the block writers, which share the
// one unit that it opens and closes. Reset_Search_State belongs before a search, since the filled
// flags decide whether a column may reach the data model. Storing and setting both clear and reuse
// IANA.
constexpr int Solution_Unit = 50;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void put(const std::string& text) { file_units::write_line(Solution_Unit, text); }

// Number 0 marks a value that no parameter refines; its code is written as 0.0 whatever multiplier
// is stored with it.
double code_of(int n, double m) { return n == 0 ? 0.0 : Code_Word_Of(n, m); }

// Values and codes of atom slots from..to.
std::vector<double> slot_values(job::Refinement_Job& J, int a, int from, int to, double factor = 1.0) {
  std::vector<double> v;
  for (int s = from; s <= to; ++s) v.push_back(J.Control.Atom_Params.Value(a, s) * factor);
  return v;
}
std::vector<double> slot_codes(job::Refinement_Job& J, int a, int from, int to) {
  std::vector<double> v;
  for (int s = from; s <= to; ++s) v.push_back(code_of(J.Control.Atom_Params.Num(a, s), J.Control.Atom_Params.Code(a, s)));
  return v;
}
double val(job::Refinement_Job& J, int a, int s) { return J.Control.Atom_Params.Value(a, s); }
double cod(job::Refinement_Job& J, int a, int s) { return code_of(J.Control.Atom_Params.Num(a, s), J.Control.Atom_Params.Code(a, s)); }

// Only 1 to 9 count as digits here, so a label such as C0 also passes as having none.
bool has_no_digit(const std::string& t) {
  for (char c : fixfmt::trimmed(t))
    if (c >= '1' && c <= '9') return false;
  return true;
}

// Reads the number from the second character, or from the third if the second is not 1 to 9, which
// allows for one- and two-letter symbols. C1 and Fe1 give 1 and pass; C12 gives 12 and fails.
bool label_number_is_one(const std::string& label) {
  const std::string t = fixfmt::trimmed(label);
  auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '1' && t[i] <= '9'; };
  std::size_t from = 0;
  if (digit(1)) from = 1;
  else if (digit(2)) from = 2;
  else return false;
  return number_words::whole_int(std::string_view(t).substr(from)) == 1;
}

// Prints the command block of a phase, or nothing when it has no commands. For a phase with a
// domain set, the MAGDOM lines are first brought up to date with the current populations.
void command_lines(job::Refinement_Job& J, int ph) {
  const int n = J.Control.Ncmd(ph);
  if (n <= 0) return;
  Magnetic_Domain_Set* dom = code_places::domain_set(J, ph);
  put("COMMANDS");
  // Domains are matched to MAGDOM lines by order alone: the first such line with a colon belongs
  // to domain 1, the next to domain 2. Reordering the lines would attach populations to the wrong
  // domains.
  int d = 0;
  for (int k = 1; k <= std::min(n, Max_Command_Lines); ++k) {
    // This is a reference on purpose to note: the updated text stays in the job data, so whatever
    // reads the command lines afterwards sees the new populations too.
    std::string& line = J.Control.Cmd_Lines(k, ph);
    if (dom) {
      const std::size_t colon = line.find(':');
      if (upper(line).find("MAGDOM") != std::string::npos && colon != std::string::npos &&
          d < code_places::domain_count(*dom)) {
        ++d;
        // Packs parameter number and multiplier into one code: number 12 with multiplier 1.0 is
        // written as 121.00.
        auto dcode = [&](int c) {
          const int num = static_cast<int>(dom->Num(c, d));
          return num == 0 ? 0.0 : 10.0 * num + dom->Code(c, d);
        };
        const std::string rec = dom->Chiral
                                    ? fixfmt::write("(2F10.5,2F8.2)", dom->Population(1, d), dom->Population(2, d),
                                                    dcode(1), dcode(2))
                                    : fixfmt::write("(F10.5,F8.2)", dom->Population(1, d), dcode(1));
        // Text after the colon is replaced, not extended. With the colon at index 20, 21
        // characters are kept and at most 111 of the record follow, which holds the line to 132.
        line = line.substr(0, colon + 1) + rec.substr(0, std::max<std::size_t>(0, 132 - colon - 1));
      }
    }
    put(fixfmt::trimmed(line));
  }
  put("END COMMANDS");
}

// Isy chooses the form of the block: zero relies on the space group symbol, a negative value
// repeats the symmetry lines kept by the reader, and a positive one spells out the operators as
// numbers.
void symmetry_block(job::Refinement_Job& J, int ph, int p) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int jbt = std::abs(f.Jbt);
  const std::string sym = fixfmt::pad(fixfmt::trimmed(J.Control.Spg_Symbol(ph)), 20);
  put(J.Reader.Mag_Symmetry_Below(ph) == 0 ? sym + "     <--Space group symbol" : sym + " Magnetic symmetry below");
  if (f.Isy == 0) {
    if (jbt == Jbt_Crystal_Magnetic && J.Reader.Mag_Symmetry_Below(ph) == 1) {
      put("! Time Reversal Operations on Crystal Space Group");
      // A centre code other than 1 adds one entry after those of the operators: Nsym = 8 with Cen
      // = 2 gives 9 integers. The cap of 49 leaves room for 48 operators and that extra entry.
      const int n = std::min(f.Nsym + (f.Cen != 1 ? 1 : 0), 49);
      std::vector<int> v(f.Time_Reversal.begin(), f.Time_Reversal.begin() + std::max(n, 0));
      if (!v.empty()) put(fixfmt::write("(24I3)", v));
    }
    return;
  }
  (void)p;
  put("!Nsym Cen Laue MagMat");
  put(fixfmt::write("(4I4)", f.Nsym, f.Cen, f.Laue, f.MagMat));
  if (f.Isy < 0) {
    for (const std::string& l : J.Reader.Sym_Lines(ph)) put(fixfmt::trimmed(l));
    put("!");
    return;
  }
  if (f.Nsym == 0) return;
  put(std::string("!S11 S12 S13     T1        S21 S22 S23     T2") + "    S31 S32 S33       T3");
  if (f.MagMat != 0) put("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  const auto& spg = J.Control.Phase_Space_Groups(ph);
  // Nsym comes from the flags and the operators from the space group, so the smaller count bounds
  // the loop and keeps the index inside Ops.
  const int n = std::min(f.Nsym, static_cast<int>(spg.Ops.size()));
  const auto& model = J.Control.Phase_Model_Data(ph);
  for (int j = 0; j < n; ++j) {
    const auto& op = spg.Ops[static_cast<std::size_t>(j)];
    std::string line;
    for (int r = 0; r < 3; ++r) line += fixfmt::write("(3I4,F12.6)", op.Rotation[static_cast<std::size_t>(r)], op.Translation[static_cast<std::size_t>(r)]);
    put(line);
    // Magnetic matrices follow directly below their own operator, and only for the magnetic phase
    // types; the limits on j and k bound the indexing of the MagMat tables.
    if ((jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model || jbt == Jbt_Crystal_Magnetic) && f.MagMat > 0 && j < 48)
      for (int k = 0; k < std::min(f.MagMat, 8); ++k) {
        const int idx = model.MagMat_Code[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
        // The size of the code picks a rotation table counted from 1 and its sign the direction:
        // -5 takes the fifth table with every element negated. A code of 0, or one beyond 36,
        // gives a zero matrix.
        const int ki = std::abs(idx);
        std::vector<int> w;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) {
            const int e = ki >= 1 && ki <= 36 ? KSX_Crystallographic_Symmetry::Rotation_Tables[static_cast<std::size_t>(ki - 1)][static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] : 0;
            w.push_back(idx < 0 ? -e : e);
          }
        put(fixfmt::write("(9I4,F12.6)", w, model.MagMat_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)]));
      }
  }
}

// The phase type selects the record layout, and each layout prints values with their codes below
// in the same slot order. The branches return early, so the last layout serves the types that none
// of the earlier tests took.
void atom_lines(job::Refinement_Job& J, int ph, int offset) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int nat = f.Nat;
  if (f.Jbt == Jbt_Crystal_Structure) {
    put(std::string("!Atom   Typ       X        Y        Z     Biso") + "      Occ     In Fin N_t  /Codes");
    if (f.Aniso_Indicator != 0)
      put(std::string("!      beta11   beta22   beta33   beta12") + "   beta13   beta23  /Codes");
    for (int a = offset + 1; a <= offset + nat; ++a) {
      put(fixfmt::write("(a,1x,a,2x,5f9.5,3i4/13x,5f9.2)", fixfmt::pad(J.Control.Atom_Label(a), 6), fixfmt::pad(J.Control.Atom_Typ(a), 4),
                        slot_values(J, a, 1, 5), J.Control.Atom_In(a), J.Control.Atom_Fin(a), J.Control.Atom_N_t(a), slot_codes(J, a, 1, 5)));
      // The sign of N_t is ignored here. A value of 2 adds slots 13 to 18; 4 adds slots 19 to 32
      // in two groups of seven; 5 writes those two groups and then slots 13 to 18 as well.
      const int nt = std::abs(J.Control.Atom_N_t(a));
      if (nt == 2) put(fixfmt::write("(4X,6F9.5,/,4X,6F9.2)", slot_values(J, a, 13, 18), slot_codes(J, a, 13, 18)));
      if (nt == 4 || nt == 5) {
        put("! Form-factor refinable parameters");
        put(fixfmt::write("(4X,7F9.5,/,4X,7F9.2)", slot_values(J, a, 19, 25), slot_codes(J, a, 19, 25)));
        put(fixfmt::write("(4X,7F9.5,/,4X,7F9.2)", slot_values(J, a, 26, 32), slot_codes(J, a, 26, 32)));
        if (nt == 5) put(fixfmt::write("(4X,6F9.5,/,4X,6F9.2)", slot_values(J, a, 13, 18), slot_codes(J, a, 13, 18)));
      }
    }
    return;
  }
  if (std::abs(f.Jbt) == Jbt_Rigid_Body) {
    put("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
    put("!        d      theta     phi       X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
    for (int a = offset + 1; a <= offset + nat; ++a) {
      const int deg = J.Control.Atom_Orient_Code(a), kind = J.Control.Atom_Coord_Type(a);
      // Angles are held in radians and printed in degrees when the orientation code is 1 or more:
      // 1.5708 becomes 90.000. Codes are never scaled, and with a factor of 1.0 the values go out
      // as stored.
      const double fct = deg >= 1 ? 57.29578 : 1.0;
      // An atom whose label number is one carries the full record of 16 slots; the other atoms of
      // the body get a shorter one.
      const bool first = label_number_is_one(J.Control.Atom_Label(a));
      const std::string lab = fixfmt::pad(J.Control.Atom_Label(a), 6), typ = fixfmt::pad(J.Control.Atom_Typ(a), 4);
      const std::string text = fixfmt::trimmed(J.Control.Atom_Text(a));
      // Slot 16 is printed as a value without a code, which is why the values run from 9 to 16 but
      // the codes stop at 15.
      if (first && deg < 1) {
        put(fixfmt::write("(a,1x,a,2x,8f9.5,i3,2x,a/11x,8f9.2/2x,8f9.5,2i6/ 2x,7f9.2)", lab, typ, slot_values(J, a, 1, 8),
                          J.Control.Atom_Spc(a), text, slot_codes(J, a, 1, 8), slot_values(J, a, 9, 16), deg, kind,
                          slot_codes(J, a, 9, 15)));
      } else if (first) {
        // Same record as above, but the angular slots 7, 8, 10, 11 and 15 are converted and
        // printed with three decimals.
        put(fixfmt::write("(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A,/,13X,8F9.2,/,4X,F9.5,2F9.3,3F9.5,2F9.3,2I6,/,4X,7F9.2)",
                          lab, typ, slot_values(J, a, 1, 6), val(J, a, 7) * fct, val(J, a, 8) * fct, J.Control.Atom_Spc(a), text,
                          slot_codes(J, a, 1, 8), val(J, a, 9), val(J, a, 10) * fct, val(J, a, 11) * fct, slot_values(J, a, 12, 14),
                          val(J, a, 15) * fct, val(J, a, 16), deg, kind, slot_codes(J, a, 9, 15)));
      } else {
        put(fixfmt::write("(A,1X,A,2X,5F9.5,20X,A,I3,2X,A)", lab, typ, slot_values(J, a, 1, 5), " 0 0 0 ", J.Control.Atom_Spc(a),
                          text));
        // This test has to come before those on deg and kind, because such labels need six values,
        // slots 9 to 14, where the cases below write three. In those cases kind tells which of
        // slots 10 and 11 are angles: both for 0 and 3, slot 10 alone for 2, neither for 1.
        if (has_no_digit(J.Control.Atom_Label(a)))
          put(fixfmt::write("(13X,5F9.2,/,4X,6F9.5,/,4X,6F9.2)", slot_codes(J, a, 1, 5), slot_values(J, a, 9, 14),
                            slot_codes(J, a, 9, 14)));
        else if (deg < 1 || kind == 1)
          put(fixfmt::write("(13X,5F9.2,/,4X,3F9.5,/,4X,3F9.2)", slot_codes(J, a, 1, 5), slot_values(J, a, 9, 11),
                            slot_codes(J, a, 9, 11)));
        else if (kind == 0 || kind == 3)
          put(fixfmt::write("(13X,5F9.2,/,4X,F9.5,2F9.3,/,4X,3F9.2)", slot_codes(J, a, 1, 5), val(J, a, 9),
                            val(J, a, 10) * fct, val(J, a, 11) * fct, slot_codes(J, a, 9, 11)));
        else if (kind == 2)
          put(fixfmt::write("(13X,5F9.2,/,4X,F9.5,F9.3,F9.5,/,4X,3F9.2)", slot_codes(J, a, 1, 5), val(J, a, 9),
                            val(J, a, 10) * fct, val(J, a, 11), slot_codes(J, a, 9, 11)));
      }
    }
    return;
  }
  if (std::abs(f.Jbt) == Jbt_Crystal_Magnetic) {
    put(std::string("!Atom   Typ    Mag Vek      X         Y    ") + "     Z       Biso      Occ    N_type");
    put("!Line below:Codes");
    if (f.Jbt < 0)
      put(std::string("!       Rm      Rphi   Rtheta        Im   ") + "    Rphi     Rtheta      MagPh");
    else
      put(std::string("!       Rx       Ry        Rz        Ix   ") + "     Iy        Iz      MagPh");
    put("!Line below:Codes or...");
    put(std::string("!    beta11   beta22   beta33   beta12") + "   beta13   beta23  /Line below:Codes");
    for (int a = offset + 1; a <= offset + nat; ++a) {
      put(fixfmt::write("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,I5)", fixfmt::pad(J.Control.Atom_Label(a), 6),
                        fixfmt::pad(J.Control.Atom_Typ(a), 4), J.Control.Atom_Imag(a), J.Control.Atom_Ikv(a), slot_values(J, a, 1, 5), J.Control.Atom_N_t(a)));
      put(fixfmt::write("(22X,5F10.2)", slot_codes(J, a, 1, 5)));
      const int nt = J.Control.Atom_N_t(a);
      // N_t works as a choice of optional records: 1 adds the magnetic slots 6 to 12, 2 the betas
      // in slots 13 to 18, and 3 adds both, magnetic ones first. Here the sign counts, so a
      // negative N_t adds nothing.
      if (nt == 1 || nt == 3) {
        put(fixfmt::write("(7F10.5,A)", slot_values(J, a, 6, 12), " <-MagPar"));
        put(fixfmt::write("(7F10.2)", slot_codes(J, a, 6, 12)));
      }
      if (nt == 2 || nt == 3) {
        put(fixfmt::write("(6F10.5,A)", slot_values(J, a, 13, 18), " <-Betas"));
        put(fixfmt::write("(6F10.2)", slot_codes(J, a, 13, 18)));
      }
    }
    return;
  }
  const std::string head = std::string("!Atom   Typ  Mag Vek    X      Y      Z    ");
  // The case Isy = -2 must be tested before the general magnetic one, which would otherwise take
  // it and print component headings over coefficients.
  if (f.Jbt == Jbt_Magnetic && f.Isy == -2) {
    put(head + "   Biso   Occ      C1      C2      C3");
    put(std::string("!       C4     C5     C6      C7      C8    ") + "  C9     MagPh");
  } else if (f.Jbt == Jbt_Magnetic) {
    put(head + "   Biso   Occ      Rx      Ry      Rz");
    put(std::string("!       Ix     Iy     Iz    beta11  beta22  ") + "beta33   MagPh");
  } else if (f.Jbt == -Jbt_Magnetic) {
    put(head + "   Biso   Occ      Rm      Rphi  Rtheta");
    put(std::string("!       Im   Iphi   Itheta  beta11  beta22  ") + "beta33   MagPh");
  } else {
    put(head + "   Biso   Occ      Mom     Phic   Phase");
    put("!     Phi & Theta  of Cone-axis + unused params");
  }
  for (int a = offset + 1; a <= offset + nat; ++a) {
    // Slot 12, the magnetic phase, is moved behind slots 13 to 15 to match the MagPh column at the
    // end of the heading. The codes are gathered in the same order so that each one stays under
    // its value.
    std::vector<double> v2 = {val(J, a, 9), val(J, a, 10), val(J, a, 11), val(J, a, 13), val(J, a, 14), val(J, a, 15), val(J, a, 12)};
    std::vector<double> c2 = {cod(J, a, 9), cod(J, a, 10), cod(J, a, 11), cod(J, a, 13), cod(J, a, 14), cod(J, a, 15), cod(J, a, 12)};
    put(fixfmt::write("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3/18x,8f8.2/2x,6f8.3,f8.5/2x,7f8.2)", fixfmt::pad(J.Control.Atom_Label(a), 6),
                      fixfmt::pad(J.Control.Atom_Typ(a), 4), J.Control.Atom_Imag(a), J.Control.Atom_Ikv(a), slot_values(J, a, 1, 8), slot_codes(J, a, 1, 8),
                      v2, c2));
  }
}

}  // namespace

// The atoms of phase ph then occupy offset + 1 to offset + Nat, the numbering that the place walks
// and the atom writers expect.
int Search_Atom_Offset(job::Refinement_Job& J, int ph) { return code_places::atoms_before(J, ph); }

// Clearing the filled flags is what keeps results of an earlier search from being applied. SOLUC
// is skipped while it has no size.
void Reset_Search_State(job::Refinement_Job& J) {
  J.Search.Solution_Cost.fill(0.0);
  J.Search.Solution_Filled.fill(false);
  if (J.Arrays.SOLUC.size() > 0) J.Arrays.SOLUC.fill(0.0);
}

// Inserts the current configuration at rank sol, which the caller has chosen; costs are not
// compared here. A rank outside 1 to NSOL stores nothing, though the IANA flags are cleared by
// then.
void Store_Solution(job::Refinement_Job& J, int pattern, int sol, int config_no, int phase, int offset, int nat, double cost, int list_flag) {
  const int nmax = J.Arrays.SOLUC.size() > 0 ? J.Arrays.SOLUC.extent(1) : 0;
  const int nsolu = std::min(J.Control.Nsolu, NSOL);
  clear_iana(J);
  if (sol < 1 || sol > NSOL) return;
  // Copying from the bottom up keeps a column from being overwritten before it has moved. With
  // nsolu = 5 and sol = 2, column 4 goes to 5, 3 to 4 and 2 to 3; the old fifth solution is lost.
  // At the last rank there is nothing to shift.
  if (sol < nsolu)
    for (int j = nsolu; j >= sol + 1; --j) {
      J.Search.Solution_Cost[static_cast<std::size_t>(j)] = J.Search.Solution_Cost[static_cast<std::size_t>(j - 1)];
      J.Search.Solution_Filled[static_cast<std::size_t>(j)] = J.Search.Solution_Filled[static_cast<std::size_t>(j - 1)];
      for (int n = 1; n <= nmax; ++n) J.Arrays.SOLUC(n, j) = J.Arrays.SOLUC(n, j - 1);
    }
  J.Search.Solution_Cost[static_cast<std::size_t>(sol)] = cost;
  J.Search.Solution_Filled[static_cast<std::size_t>(sol)] = true;
  // The value at the first place is stored, the same place that set_parameters later gives it back
  // to. Selected parameters that this phase does not carry keep what the column already held.
  for_each_place(J, pattern, phase, offset, nat, Place_All, [&](Place& pl) {
    if (!selected(J, pl.num) || J.Arrays.IANA(pl.num) != 0) return;
    J.Arrays.SOLUC(pl.num, sol) = *pl.value;
    J.Arrays.IANA(pl.num) = 1;
  });
  if (list_flag == 0) return;
  if (config_no != 1) Write_Message_Num(J, " -> Parameters of configuration no.: ", config_no, 0.0, 1);
  // ILI turns the position in the list into a parameter number, which is the row index of SOLUC.
  // Eight parameters go on each pair of lines.
  for (int i0 = 1; i0 <= J.Control.Nre; i0 += 8) {
    std::string nums, vals;
    for (int i = i0; i <= std::min(J.Control.Nre, i0 + 7); ++i) {
      nums += fixfmt::I(J.Arrays.ILI(i), 9);
      vals += fixfmt::F(J.Arrays.SOLUC(J.Arrays.ILI(i), sol), 9, 4);
    }
    Write_Message(J, nums);
    Write_Message(J, vals);
  }
}

void write_best_configurations_heading(job::Refinement_Job& J, const std::string& heading, int phase) {
  auto to_units = [](const std::string& text) {
    file_units::write_line(Unit::Listing, text);
    file_units::write_line(Unit::Summary, text);
  };
  Write_Message(J, "");
  Write_Message_Num(J, heading, phase, 0.0, 1);
  to_units("");
  to_units(fixfmt::write("(5X,A,I3)", heading, phase));
  to_units("");
  std::string refl = " -> Configuration parameters (       reflections):";
  // The opening parenthesis stands at index 29, so the count fills six of the seven blanks after
  // it and one remains before the word. Changing the text in front means changing this position.
  refl.replace(30, 6, fixfmt::I(J.Control.Num_Ref, 6));
  Write_Message(J, refl);
  to_units(refl);
  to_units("");
}

void Apply_Solution(job::Refinement_Job& J, int pattern, int phase, int offset, int nat) {
  // A store that no configuration filled holds zeros, which would replace the atoms and the
  // scale of the phase (and reach the control file written after the search).
  if (!J.Search.Solution_Filled[1]) return;
  // Restores atoms, slots and domains together. First places take the stored values; tied places
  // move by their multiplier times the shift, so they come out right only if they were in step
  // with the first place beforehand.
  set_parameters(J, pattern, phase, offset, nat, Place_All, [&J](int n) { return J.Arrays.SOLUC(n, 1); });
}

// Draws within the limits of each selected parameter carried by atoms or slots; domain populations
// are left as they are.
void Draw_Random_Configuration(job::Refinement_Job& J, int pattern, int phase, int offset, int nat) {
  set_parameters(J, pattern, phase, offset, nat, Place_Atoms | Place_Slots, [&J](int n) {
    // Runs once per parameter, at its first place, so tied places share one deviate and the scan
    // order fixes which deviate goes to which parameter. Limits 2 and 6 with u = 0.25 give 3.
    const double u = KSX_Random_Deviates::uniform_deviate();
    return J.Arrays.VLIM1(n) + u * (J.Arrays.VLIM2(n) - J.Arrays.VLIM1(n));
  });
}

void Write_Config_Pcr(job::Refinement_Job& J, int pattern) {
  // The cap of 9 keeps the solution number in the file name to a single digit.
  const int N = std::min(J.Control.Nsolu, 9);
  if (N <= 0) return;
  const int p = pattern;
  // Counting down matters: each filled solution overwrites the atoms, so the last pass leaves
  // those of solution 1, the best, in the data model.
  for (int k = N; k >= 1; --k) {
    // A solution that no configuration filled still gets its file (its cost is the search's
    // sentinel), with the atoms as they stand: its zero-filled values never reach the atoms, or
    // the control file written after the search would hold them.
    const bool filled = J.Search.Solution_Filled[static_cast<std::size_t>(k)];
    const std::string name = fixfmt::trimmed(J.Status.File_Names(0)) + std::to_string(k) + ".so";
    if (!Open_Replace_File(J, Solution_Unit, name)) {
      Write_Message_Stop(J, " => Error opening file: " + name + Failure_Reason_Text(Solution_Unit), true);
    }
    for (int ph = 1; ph <= J.Control.Nph; ++ph) {
      const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
      const int offset = Search_Atom_Offset(J, ph);
      put("!");
      // The cost belongs to the whole solution k, so the same figure stands above every phase in
      // the file.
      put(fixfmt::write("(A,I3,A,F8.2)", "!  Data for PHASE number: ", ph, "  ==> Current R_Bragg: ",
                        J.Search.Solution_Cost[static_cast<std::size_t>(k)]));
      // The change is made in the job data itself, before Irf is printed below, and it remains
      // after the files are written.
      if (std::abs(f.Jbt) == Jbt_Matching_Fixed_Scale && J.Control.Irf(ph, p) != 2) J.Control.Irf(ph, p) = 2;
      put(fixfmt::trimmed(J.Control.Phase_Name(ph)).empty() ? " " : fixfmt::trimmed(J.Control.Phase_Name(ph)));
      put("!");
      command_lines(J, ph);
      put(std::string("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt") + " Irf Isy Str Furth     ATZ   Nvk Npr More");
      // With the flag set to Y, half the stored count is written with a minus sign: Nvk = 4
      // becomes -2. Otherwise the count goes out unchanged.
      const int nvk = fixfmt::trimmed(J.Control.Minus_K_Flag(ph)) == "Y" ? -(std::abs(f.Nvk) / 2) : f.Nvk;
      put(fixfmt::write("(3I4,3F4.1,5I4,F12.2,3I4)", f.Nat, f.Dis, f.Mom, J.Reader.Pref_Axis(ph, p, 1, 1), J.Reader.Pref_Axis(ph, p, 1, 2),
                        J.Reader.Pref_Axis(ph, p, 1, 3), f.Jbt, J.Control.Irf(ph, p), f.Isy, f.Str, f.Furth, J.Control.ATZ(ph), nvk,
                        J.Control.Phase_Npr(ph, p), f.More));
      put("!");
      if (f.More != 0) {
        put(std::string("!Jvi Jdi Hel Sol Mom Ter  Brind") + "   RMua    RMub    RMuc   Jtyp");
        put(fixfmt::write("(6I4,4F8.4,I4)", f.Jvi, f.Jdi, f.Hel, f.Sol, J.Reader.More_Mom(ph), f.Ter, J.Reader.Brind(ph, p), J.Reader.RMua(ph, p),
                          J.Reader.RMub(ph, p), J.Reader.RMuc(ph, p), J.Control.Jtyp(ph, p)));
        put("!");
      }
      symmetry_block(J, ph, p);
      // The atoms of solution k; the phase-pattern and domain places keep their values.
      if (filled)
        set_parameters(J, p, ph, offset, f.Nat, Place_Atoms, [&J, k](int n) { return J.Arrays.SOLUC(n, k); }, MaxPARAM_Clear);
      atom_lines(J, ph, offset);
    }
    Close_Result_File(J, Solution_Unit);
  }
}

}  // namespace tavrel
