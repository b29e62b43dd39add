/*
 * Turns the refinement commands of a phase and its space-group symmetry into the codes of its
 * cell, propagation-vector and atom parameters. Set_Symmetry_Constraints first finds the highest
 * parameter number in use, then goes through the phases in order: -k vectors, DLIM entries,
 * command state, cell, atoms. New numbers come from the shared counter
 * J.Codes.Highest_Code_Number, so the order of the steps decides which parameter gets which
 * number. Atoms must be handled in sequence, because one that shares a site copies the finished
 * codes of an earlier one.
 */
#include "tavrel/reader/symmetry_constraints.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/codes/atom_constraints.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/reader/phase_commands.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/control_data/phase_cell.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::I;

// The next parameter number with multiplier 1.
double next_numbered(job::Refinement_Job& J) { return 10.0 * ++J.Codes.Highest_Code_Number + 1.0; }

bool in_list(const std::vector<std::string>& list, const std::string& word) {
  const std::string w = fixfmt::trimmed(word);
  for (const std::string& l : list)
    if (fixfmt::trimmed(l) == w) return true;
  return false;
}

std::string first4(const std::string& s) { return fixfmt::trimmed(s.substr(0, 4)); }

// The -k vectors: vector Nvk + i refines with the numbers of vector i and opposite multipliers.
void append_minus_k(job::Refinement_Job& J, int p) {
  auto& V = J.Control.Prop_Vectors;
  const int nvk = J.Control.Phase_Flags(p).Nvk;
  for (int i = 1; i <= nvk && i <= Max_Prop_Vectors; ++i) {
    if (J.Control.Aut)
      for (int c = 1; c <= 3; ++c) {
        double& w = V.Code(c, i, p);
        // A nonzero code without a number is a request to refine: its size stays as the multiplier
        // and its sign is kept. With 12 as the highest number so far, -0.5 becomes -130.5.
        if (Code_Number(w) == 0 && std::fabs(w) > 0.0001)
          w = (w < 0.0 ? -1.0 : 1.0) * (std::fabs(w) + 10.0 * ++J.Codes.Highest_Code_Number);
      }
    if (nvk + i > Max_Prop_Vectors) continue;  // no room left in the table
    for (int c = 1; c <= 3; ++c) {
      V.Value(c, nvk + i, p) = -V.Value(c, i, p);
      V.Code(c, nvk + i, p) = -V.Code(c, i, p);
    }
  }
  // From here on Nvk counts both halves. It doubles on each run, so this step must run once per
  // reading of the phase.
  J.Control.Phase_Flags(p).Nvk = std::min(2 * nvk, Max_Prop_Vectors);
}

void constrain_cell(job::Refinement_Job& J, int p, const Phase_Command_State& st) {
  for (int n = 1; n <= J.Control.Pattern_Count; ++n) {
    auto code = [&](int k) -> double& { return J.Control.Phase_Pattern_Params.Code(p, Slot_Cell + k - 1, n); };
    // VARY marks only codes that are still zero, and FIX comes after it, so a phase with both ends
    // up with a fixed cell.
    for (int k = 1; k <= 6; ++k) {
      if (st.vary_cell && std::fabs(code(k)) < 0.001) code(k) = 1.0;
      if (st.fix_cell) code(k) = 0.0;
    }
    // A mark of at least 0.01 without a number is replaced by a new number with multiplier 1. Only
    // coefficient 1, and 4 for Laue 6 and 7, is numbered here, before Set_Phase_Cell runs for the
    // pattern.
    auto number_if_marked = [&](int k) {
      if (Code_Number(code(k)) == 0 && std::fabs(code(k)) >= 0.01) code(k) = next_numbered(J);
    };
    number_if_marked(1);
    const int laue = J.Control.Phase_Flags(p).Laue;
    if (laue == 6 || laue == 7) number_if_marked(4);
    Set_Phase_Cell(J, p, n);
  }
}

// The atom's betas (slots 13-18) as an array and back.
std::array<double, 6> six(const ksx::Array<double, 2>& a, int atom) {
  std::array<double, 6> v{};
  for (int k = 0; k < 6; ++k) v[k] = a(atom, Slot_Beta + k);
  return v;
}
void put_six(ksx::Array<double, 2>& a, int atom, const std::array<double, 6>& v) {
  for (int k = 0; k < 6; ++k) a(atom, Slot_Beta + k) = v[k];
}

bool anisotropic(job::Refinement_Job& J, int atom) { return J.Control.Atom_N_t(atom) == 2 || J.Control.Atom_N_t(atom) == 5; }

// Marks the displacement parameters of an atom for refinement under new numbers.
void vary_displacement(job::Refinement_Job& J, int a) {
  // Codes that are already set are left alone, so a number given in the control file survives
  // VARY.
  auto& C = J.Control.Atom_Params.Code;
  if (anisotropic(J, a)) {
    for (int k = Slot_Beta; k < Slot_Beta + 6; ++k)
      if (std::fabs(C(a, k)) < 0.001) C(a, k) = next_numbered(J);
  } else if (std::fabs(C(a, Slot_Biso)) < 0.001) {
    C(a, Slot_Biso) = next_numbered(J);
  }
}

// An earlier atom of the phase on the same site with the same atom type; 0 when none.
int shared_site(job::Refinement_Job& J, int first, int a) {
  const std::array<double, 3> x{J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2),
                                J.Control.Atom_Params.Value(a, 3)};
  // Searches backwards and stops at the first atom of the phase, so the nearest earlier match is
  // returned. The comparison uses the tolerance that Set_Symmetry_Constraints has set.
  for (int b = a - 1; b >= first; --b) {
    const std::array<double, 3> y{J.Control.Atom_Params.Value(b, 1), J.Control.Atom_Params.Value(b, 2),
                                  J.Control.Atom_Params.Value(b, 3)};
    if (KSX_Math_General::equal_vector_r(x, y, 3) && J.Control.Atom_N_t(b) == J.Control.Atom_N_t(a)) return b;
  }
  return 0;
}

void constrain_atom(job::Refinement_Job& J, int p, int first, int a, const Phase_Command_State& st,
                    std::optional<int> debug_unit) {
  auto& V = J.Control.Atom_Params.Value;
  auto& C = J.Control.Atom_Params.Code;
  const std::string& label = J.Control.Atom_Label(a);
  // A type of -2 or -5 still carries an isotropic value. It is converted before any command is
  // applied because anisotropic() recognises only 2 and 5; the change of sign also keeps it from
  // being converted again.
  if (J.Control.Atom_N_t(a) == -2 || J.Control.Atom_N_t(a) == -5) {
    J.Control.Atom_N_t(a) = -J.Control.Atom_N_t(a);
    std::array<double, 6> betas{}, codes{};
    Convert_Biso_To_Betas(J, p, V(a, Slot_Biso), C(a, Slot_Biso), betas, codes);
    put_six(V, a, betas);
    put_six(C, a, codes);
    V(a, Slot_Biso) = 0.0;
    C(a, Slot_Biso) = 0.0;
  }
  if (st.vary_b) vary_displacement(J, a);
  if (in_list(st.vary_b_labels, label)) vary_displacement(J, a);
  // An atom on a shared site takes position and codes from the earlier one and leaves here, so the
  // commands further down do not act on it separately. This keeps the two atoms together in the
  // refinement.
  if (const int b = shared_site(J, first, a); b != 0) {
    for (int k = 1; k <= 3; ++k) {
      V(a, k) = V(b, k);
      C(a, k) = C(b, k);
    }
    if (J.Control.Atom_N_t(b) != 0) {
      for (int k = Slot_Beta; k < Slot_Beta + 6; ++k) C(a, k) = C(b, k);
    } else {
      C(a, Slot_Biso) = C(b, Slot_Biso);
    }
    return;
  }
  const std::array<double, 3> x{V(a, 1), V(a, 2), V(a, 3)};
  Site_Stabilizer site;
  KSX_Crystallographic_Symmetry::get_stabilizer(x, J.Control.Phase_Space_Groups(p), site.order,
                                                site.operators, site.translations);
  auto mark = [&](int k, double mult) {
    if (std::fabs(C(a, k)) < 0.001) C(a, k) = mult;
  };
  if (in_list(st.vary_xyz_labels, label))
    for (int k = 1; k <= 3; ++k) mark(k, 1.0);
  if (in_list(st.vary_x_labels, label)) mark(1, 1.0);
  if (in_list(st.vary_y_labels, label)) mark(2, 1.0);
  if (in_list(st.vary_z_labels, label)) mark(3, 1.0);
  // Runs after the label lists and mark() skips codes already set, so a listed atom keeps
  // multiplier 1.0 and the others take mult_xyz.
  if (st.vary_xyz)
    for (int k = 1; k <= 3; ++k) mark(k, st.mult_xyz);
  if (in_list(st.fix_species, first4(J.Control.Atom_Typ(a))))
    for (int k = 1; k <= NAT_P; ++k) C(a, k) = 0.0;
  // The words come in pairs, and a last word without a partner is ignored. A value of -0.45 sets
  // the isotropic parameter to 0.45; a value that is not negative leaves it unchanged. Number 7
  // gives code 71, shared by the atoms of that type. This follows the species FIX_ and can
  // therefore free the parameter again, while the FIX commands below still override it.
  for (std::size_t q = 0; 2 * q + 1 < st.same_words.size(); ++q) {
    if (first4(st.same_words[2 * q]) != first4(J.Control.Atom_Typ(a))) continue;
    const std::optional<double> v = number_words::whole_real(st.same_words[2 * q + 1]);
    if (v && *v < 0.0) V(a, Slot_Biso) = std::fabs(*v);
    if (q < st.same_numbers.size()) C(a, Slot_Biso) = 10.0 * st.same_numbers[q] + 1.0;
    break;
  }
  if (in_list(st.fix_xyz_labels, label))
    for (int k = 1; k <= 3; ++k) C(a, k) = 0.0;
  if (in_list(st.fix_x_labels, label)) C(a, 1) = 0.0;
  if (in_list(st.fix_y_labels, label)) C(a, 2) = 0.0;
  if (in_list(st.fix_z_labels, label)) C(a, 3) = 0.0;
  if (in_list(st.fix_b_labels, label)) {
    if (anisotropic(J, a)) {
      for (int k = Slot_Beta; k < Slot_Beta + 6; ++k) C(a, k) = 0.0;
    } else {
      C(a, Slot_Biso) = 0.0;
    }
  }
  if (st.fix_xyz)
    for (int k = 1; k <= 3; ++k) C(a, k) = 0.0;
  if (st.fix_b) {
    C(a, Slot_Biso) = 0.0;
    if (anisotropic(J, a))
      for (int k = Slot_Beta; k < Slot_Beta + 6; ++k) C(a, k) = 0.0;
  }
  // Symmetry is applied last, to the codes that the commands have left. Doing it earlier would let
  // a later FIX or VARY break the relations between coordinates.
  std::array<double, 3> xyz_codes{C(a, 1), C(a, 2), C(a, 3)};
  Get_atompos_ctr(x, J.Control.Phase_Space_Groups(p), J.Codes.Highest_Code_Number, xyz_codes, &site, debug_unit);
  for (int k = 1; k <= 3; ++k) C(a, k) = xyz_codes[k - 1];
  if (anisotropic(J, a)) {
    std::array<double, 6> betas = six(V, a), codes = six(C, a);
    if (J.Codes.Editor_Beta_Codes)
      Set_Beta_Codes(x, betas, J.Control.Phase_Space_Groups(p), J.Codes.Highest_Code_Number, codes, &site, debug_unit);
    else
      get_atombet_ctr(x, betas, J.Control.Phase_Space_Groups(p), J.Codes.Highest_Code_Number, codes, &site,
                      debug_unit);
    put_six(V, a, betas);
    put_six(C, a, codes);
  }
}

// The diagnostic listing on a free unit, written through a temporary file that replaces the
// old listing only when the constraints end normally.
struct Debug_Listing {
  std::optional<int> unit;
  bool done = false;
  // Without debug, or when the file cannot be opened, unit stays empty and put() does nothing, so
  // callers need not test first.
  explicit Debug_Listing(job::Refinement_Job& J, bool debug) {
    if (!debug) return;
    int u = 40;
    while (file_units::is_connected(u)) ++u;
    if (Open_Result_Unit(J, u, J.Status.File_Names(0) + "_debug.inf", file_units::Mode::Replace)) unit = u;
  }
  ~Debug_Listing() {
    if (unit) file_units::close(*unit, done);
  }
  explicit operator bool() const { return unit.has_value(); }
  void put(const std::string& text) const {
    if (unit) file_units::write_text(*unit, text);
  }
};

}  // namespace

void Set_Symmetry_Constraints(job::Refinement_Job& J, bool debug) {
  // Must come before any new number is given out, or new parameters could take numbers already
  // used in the control file.
  Get_Max_Code_Number(J, J.Codes.Highest_Code_Number);
  // Positions compare within 0.001; the default tolerance comes back also after a stop.
  KSX_Math_General::set_epsg(0.001);
  struct Tolerance_Back {
    ~Tolerance_Back() { KSX_Math_General::set_epsg_default(); }
  } tolerance_back;
  Debug_Listing dbg(J, debug);
  const std::string dashes = "    " + std::string(65, '-');
  dbg.put(dashes + "\n    Debug symmetry constraints on PCR-file: " +
          fixfmt::trimmed(J.Status.File_Names(0)) + ".pcr\n" + dashes + "\n");
  int before = 0;
  for (int p = 1; p <= J.Control.Nph; ++p) {
    // Atoms of the phases lie one after another: with 4 atoms in phase 1, phase 2 starts at 5.
    // before is raised ahead of the continue statements so that skipped phases still count.
    const int first = before + 1;
    before += J.Control.Phase_Flags(p).Nat;
    if (fixfmt::trimmed(J.Control.Minus_K_Flag(p)) == "Y") append_minus_k(J, p);
    if (dbg) {
      const auto& sg = J.Control.Phase_Space_Groups(p);
      dbg.put("\n\n    Space Group        of phase: " + I(p, 4) + "    " +
              fixfmt::pad(J.Control.Spg_Symbol(p), 20) + "\n    Space Group number of phase: " +
              I(p, 4) + " -> " + I(sg.Number, 3) +
              "\n    Hall Symbol of Space Group : " + fixfmt::pad(sg.Hall_Symbol, 16) +
              "\n    Maximum_Lcode before CELL_const: " + I(J.Codes.Highest_Code_Number, 4) + "\n");
    }
    Read_Phase_Name_Dlim(J, p);
    // Without automatic codes, or in simulated annealing, the -k vectors and DLIM entries above
    // are still handled; only the constraints are left out.
    if (!J.Control.Aut || J.Control.Cry == Cry_Simulated_Annealing) continue;
    Phase_Command_State st;
    Build_Phase_Command_State(J, p, st);
    if (st.vary_xyz) dbg.put("    Multiplier for xyz: " + F(st.mult_xyz, 8, 4) + "\n");
    if (st.vary_b) dbg.put("    Multiplier for   b: " + F(st.mult_b, 8, 4) + "\n");
    constrain_cell(J, p, st);
    dbg.put("    Maximum_Lcode  after CELL_const: " + I(J.Codes.Highest_Code_Number, 4) + "\n");
    const int jbt = J.Control.Phase_Flags(p).Jbt;
    if (jbt != Jbt_Crystal_Structure && std::abs(jbt) != Jbt_Symmetry_Modes && std::abs(jbt) != Jbt_Crystal_Magnetic) continue;
    KSX_Crystallographic_Symmetry::latsym(J.Control.Phase_Space_Groups(p).Lattice_Letter);
    for (int a = first; a <= before && a <= NATS; ++a) constrain_atom(J, p, first, a, st, dbg.unit);
    dbg.put("    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr: " +
            I(J.Codes.Highest_Code_Number, 4) + "\n");
  }
  dbg.done = true;
}

}  // namespace tavrel
