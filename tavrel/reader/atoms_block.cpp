// Atoms block of a phase (nuclear layout and the closing cell-transformation lines), the
// atom-label tests and the restraint lists.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "math/ksx_math_3d.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/job/refinement_job.h"
#include "text/ksx_string_utilities.h"

#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

using pcr::Fields;

// Zero is not in the set, so C0 counts as having no digit just like C. rigid_atom uses the answer
// to tell an atom outside the groups from a numbered group atom.
bool Has_No_Digit(const std::string& text) {
  return fixfmt::trimmed(text).find_first_of("123456789") == std::string::npos;
}

// The number must start at the second or third character, after a symbol of one or two characters:
// C1 and Fe1 give true, C10 reads as 10 and gives false, and a first digit in fourth place is not
// looked at.
bool Label_Number_Is_One(const std::string& label) {
  const std::string t = fixfmt::trimmed(label);
  auto digit = [&](std::size_t k) {
    return k < t.size() && t[k] >= '1' && t[k] <= '9';
  };
  std::size_t from = 0;
  if (digit(1)) from = 1;
  else if (digit(2)) from = 2;
  else return false;
  int v = 0;
  if (!pcr::Read_Int(t.substr(from), v)) return false;
  return v == 1;
}

namespace {

constexpr int Max_Amplitudes = 703;

// Atoms of all phases share one numbering from 1, phase after phase. With 5 and 3 atoms in phases
// 1 and 2, phase 3 has offset 8 and its first atom is 9. The Nat of every earlier phase must
// therefore be set before this is called.
int atom_offset(job::Refinement_Job& J, int p) {
  int off = 0;
  for (int k = 1; k < p; ++k) off += J.Control.Phase_Flags(k).Nat;
  return off;
}

std::string label6(const std::string& s) { return fixfmt::pad(s, 6); }

double& V(job::Refinement_Job& J, int a, int k) { return J.Control.Atom_Params.Value(a, k); }
double& C(job::Refinement_Job& J, int a, int k) { return J.Control.Atom_Params.Code(a, k); }

// Values of the listed slots from one line and their codes from the next (templates of the
// given letters).
bool slot_lines(job::Refinement_Job& J, int a, const std::vector<int>& slots, std::string_view values,
                std::string_view codes) {
  // Field k of either line belongs to slots[k], so the list fixes the order on the line and need
  // not be ascending. If the code line fails, the values are already stored; callers give up on
  // the false result.
  Fields f;
  if (!pcr::Find_Fmt(J, values, f)) return false;
  for (std::size_t k = 0; k < slots.size(); ++k) V(J, a, slots[k]) = f.f(static_cast<int>(k));
  if (!pcr::Find_Fmt(J, codes, f)) return false;
  for (std::size_t k = 0; k < slots.size(); ++k) C(J, a, slots[k]) = pcr::Code_Word(J, f.f(static_cast<int>(k)));
  return true;
}

std::vector<int> slot_run(int first, int n) {
  std::vector<int> s;
  for (int k = 0; k < n; ++k) s.push_back(first + k);
  return s;
}

// The kept text includes the hash sign and is cut to 80 characters before trimming. A line without
// a hash leaves the atom's earlier text as it was.
void atom_text(job::Refinement_Job& J, int a, const std::string& line) {
  const std::size_t hash = line.find('#');
  if (hash != std::string::npos) J.Control.Atom_Text(a) = fixfmt::trimmed(line.substr(hash, 80));
}

// The coordinate, Biso and Occ warnings; occ_limit is -1 or 0 by layout.
void position_warnings(job::Refinement_Job& J, int a, bool test_xyz, const char* xyz_word, double occ_limit) {
  // These tests only write messages; the values stay as read and the reading goes on. test_xyz
  // lets a layout leave out the coordinate test, which most callers tie to the phase having no
  // layer axis.
  const std::string lab = label6(J.Control.Atom_Label(a));
  if (test_xyz)
    for (int s = 1; s <= 3; ++s)
      if (std::abs(V(J, a, s)) > 1.2)
        Write_Message(J, std::string(" Warning!!, Fractional ") + xyz_word + " of atom " + lab +
                      " exceeds 1.2!");
  if (V(J, a, Slot_Biso) < -1.0)
    Write_Message(J, " Warning!!, Isotropic temperature factor of atom " + lab +
                  " is strongly negative !");
  // With the limit -1 an occupation of -0.5 passes silently; with the limit 0 used by
  // combined_atom it is reported.
  if (V(J, a, Slot_Occ) < occ_limit)
    Write_Message(J, " Warning!!, Occupation factor of atom " + lab + " is negative !");
}

// Each of the slots 6 to 11 is tested by magnitude and reported separately, so one atom can give
// up to six messages.
void moment_warnings(job::Refinement_Job& J, int a) {
  for (int s = 6; s <= 11; ++s)
    if (std::abs(V(J, a, s)) > 14.0)
      Write_Message(J, " Warning!!, Some magnetic moment component of atom " + label6(J.Control.Atom_Label(a)) +
                    " exceeds 14 muB!");
}

void beta_warnings(job::Refinement_Job& J, int a) {
  for (int s = Slot_Beta; s < Slot_Beta + 6; ++s)
    if (std::abs(V(J, a, s)) > 0.5)
      Write_Message(J, " Warning!!, Some anisotropic Beta of atom " + label6(J.Control.Atom_Label(a)) +
                    " exceeds 0.5!");
}

// Beta lines with the warnings before or after the code line.
bool beta_lines(job::Refinement_Job& J, int a, std::string_view code_tmpl, bool warn_first) {
  // The code template may ask for more fields than are stored: combined_atom passes one of seven
  // letters, and still only the first six codes go into the slots. warn_first changes just the
  // place of the warnings relative to the reading of the code line, and so whether they appear
  // when that line fails.
  Fields f;
  if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
  for (int k = 0; k < 6; ++k) V(J, a, Slot_Beta + k) = f.f(k);
  if (warn_first) beta_warnings(J, a);
  if (!pcr::Find_Fmt(J, code_tmpl, f)) return false;
  for (int k = 0; k < 6; ++k) C(J, a, Slot_Beta + k) = pcr::Code_Word(J, f.f(k));
  if (!warn_first) beta_warnings(J, a);
  return true;
}

bool no_layer(job::Refinement_Job& J, int p) { return J.Reflections.Layer_Axis(p) == 0; }

// Form-factor lines of an atom: rounds of seven values and codes, the shape record of a
// "SASH" atom and the local-frame record of a multipolar atom.
bool form_factor_lines(job::Refinement_Job& J, int a, int rounds, bool shape, bool frame) {
  // Round r fills the seven slots from 19 + 7 (r - 1): round 1 takes 19 to 25, round 2 takes 26 to
  // 32, and a fifth round ends at 53.
  for (int r = 1; r <= rounds; ++r)
    if (!slot_lines(J, a, slot_run(19 + 7 * (r - 1), 7), "fffffff", "fffffff")) return false;
  const std::string typ = fixfmt::trimmed(J.Control.Atom_Typ(a));
  Fields f;
  if (shape && typ == "SASH") {
    // Tested before the counter is raised, because the new count is at once the subscript of the
    // record; records are numbered from 1.
    if (J.Control.Shape_Count >= Max_Frame_Records) {
      pcr::Content_Error(J, {" Too many SASH atoms! Maximum number: " + std::to_string(Max_Frame_Records)});
      return false;
    }
    if (!pcr::Find_Fmt(J, "4ifffffffff", f)) return false;
    Shape_Record& r = J.Control.Shape_Records(++J.Control.Shape_Count);
    // Atom_Spc now holds the number of the shape record and replaces the value taken from the atom
    // line, so it links the atom to its record. The frame records below are linked in the same
    // way.
    J.Control.Atom_Spc(a) = J.Control.Shape_Count;
    r = Shape_Record{};
    r.Kind = KSX_String_Utilities::l_case(fixfmt::trimmed(f.t(0)));
    r.Terms = f.i(1);
    double sum = 0.0;
    for (int k = 0; k < 9; ++k) {
      r.Matrix[static_cast<std::size_t>(k)] = f.f(2 + k);
      sum += std::abs(f.f(2 + k));
    }
    // A matrix left at zero becomes the unit matrix. The sum is truncated to an integer first, so
    // entries adding up to 0.9 also take this branch; only the diagonal is set, the other entries
    // stay as read.
    if (static_cast<int>(sum) == 0) r.Matrix[0] = r.Matrix[4] = r.Matrix[8] = 1.0;
    // Number of indices per term: three for ylmp, two for klj. Zero marks an unknown kind, which
    // is refused below.
    const int width = r.Kind == "ylmp" ? 3 : r.Kind == "klj" ? 2 : 0;
    if (width == 0) {
      pcr::Content_Error(J, {" Error in the type of SASH! allowed types: ylmp or klj ! "});
      return false;
    }
    // Twelve terms of three indices fill exactly the 36 fields of the next line, so this limit
    // keeps both the field number and the term subscript in range.
    if (r.Terms < 0 || r.Terms > 12) {
      pcr::Content_Error(J, {" Too many terms in the SASH record of atom " + fixfmt::trimmed(J.Control.Atom_Label(a)) +
                          ": at most 12"});
      return false;
    }
    if (!pcr::Find_Fmt(J, std::string(36, 'i'), f)) return false;
    // Indices are stored term after term. For klj the second term (t = 1) takes fields 2 and 3;
    // for ylmp it takes fields 3 to 5.
    for (int t = 0; t < r.Terms; ++t)
      for (int c = 0; c < width; ++c) r.Index[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)] = f.i(width * t + c);
  }
  if (frame && (typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP")) {
    if (J.Control.Local_Frame_Count >= Max_Frame_Records) {
      pcr::Content_Error(J, {" Too many multipolar atoms! Maximum number: " + std::to_string(Max_Frame_Records)});
      return false;
    }
    if (!pcr::Find_Fmt(J, "iiiiii", f)) return false;
    Multipole_Frame_Line& r = J.Control.Multipole_Frame_Lines(++J.Control.Local_Frame_Count);
    J.Control.Atom_Spc(a) = J.Control.Local_Frame_Count;
    r = Multipole_Frame_Line{};
    for (int k = 0; k < 6; ++k) r.Exponents[static_cast<std::size_t>(k)] = f.i(k);
    // The frame line has two forms. Four reals are tried first, an angle and an axis; if they do
    // not fit, the same line is checked again as two integers and four labels, and its text is
    // kept for later use.
    if (pcr::Find_Fmt(J, "ffff", f)) {
      r.Angle = f.f(0);
      for (int k = 0; k < 3; ++k) r.Axis[static_cast<std::size_t>(k)] = f.f(1 + k);
    } else {
      // The same line again as a frame given by atoms; the first attempt's message stays.
      const std::string line = J.Reader.Input.Lines[static_cast<std::size_t>(J.Reader.Input.Next - 1)];
      const std::vector<std::string> first_messages = J.Reader.Pcr_Messages;
      // The failed numeric attempt has raised the error number; it is cleared so that it does not
      // count against a line that is valid in the second form. If that form fails too, the
      // function ends with the error of the second check.
      J.Reader.Pcr_Error = 0;
      if (!pcr::Check_Fmt(J, line, "ii6666", f)) return false;
      J.Reader.Pcr_Messages = first_messages;
      r.By_Atoms = true;
      // The whole line with its trailing blanks removed (its leading blanks kept), cut to 80.
      const std::string t = fixfmt::trimmed(line);
      r.Line = t.substr(0, std::min<std::size_t>(80, t.size()));
    }
    // An axis of practically zero length has no direction, so z is taken.
    if (std::abs(r.Axis[0]) + std::abs(r.Axis[1]) + std::abs(r.Axis[2]) <= 1.0e-7) r.Axis = {0, 0, 1};
  }
  return true;
}

// Nuclear layout (Jbt 0, +-2, +-6).
bool nuclear_atom(job::Refinement_Job& J, int p, int a) {
  // Fields 2 to 6 of the atom line go to slots 1 to 5, and the code line that follows is in the
  // same order. Atom_N_t then decides which further lines belong to this atom; a wrong choice
  // would make the next atom start on the wrong line.
  Fields f;
  if (!pcr::Find_Fmt(J, "64fffffiiii", f)) return false;
  J.Control.Atom_Label(a) = f.t(0);
  J.Control.Atom_Typ(a) = f.t(1);
  for (int s = 0; s < 5; ++s) V(J, a, 1 + s) = f.f(2 + s);
  J.Control.Atom_In(a) = f.i(7);
  J.Control.Atom_Fin(a) = f.i(8);
  J.Control.Atom_N_t(a) = f.i(9);
  J.Control.Atom_Spc(a) = f.i(10);
  atom_text(J, a, f.Line);
  position_warnings(J, a, no_layer(J, p), "coordidate", -1.0);
  if (!pcr::Find_Fmt(J, "fffff", f)) return false;
  for (int s = 0; s < 5; ++s) C(J, a, 1 + s) = pcr::Code_Word(J, f.f(s));
  const int nt = J.Control.Atom_N_t(a);
  // Value 2 reads a beta pair, and 4 and 5 of either sign read two form-factor rounds. Only +5 has
  // a beta pair after them; -5 has none. Other values read nothing more.
  if (nt == 2) {
    if (!beta_lines(J, a, "ffffff", true)) return false;
  } else if (nt == 4 || nt == -4 || nt == 5 || nt == -5) {
    if (!form_factor_lines(J, a, 2, true, false)) return false;
    if (nt == 5 && !beta_lines(J, a, "ffffff", true)) return false;
  }
  // The codes are cleared only after all lines of the atom have been read, so the code lines must
  // still be present in the input although their contents are dropped.
  if (std::abs(J.Control.Phase_Flags(p).Jbt) == Jbt_Matching_Fixed_Scale)
    for (int s = 1; s <= NAT_P; ++s) C(J, a, s) = 0.0;
  return true;
}

// Callers test the number before using it as a subscript of the vector flags. Zero is allowed: for
// the magnetic flags it stands for entry 1, for the dependence flags it is an entry of its own.
bool vector_in_range(job::Refinement_Job& J, int v, int a) {
  if (v >= 0 && v <= Max_Prop_Vectors) return true;
  pcr::Content_Error(J, {" Propagation-vector number out of range (0 to 48) for atom " +
                      fixfmt::trimmed(J.Control.Atom_Label(a)) + ":" + fixfmt::I(v, 4)});
  return false;
}

// Magnetic layout (Jbt +-1, +-5 and the other values).
bool magnetic_atom(job::Refinement_Job& J, int p, int a) {
  // This layout has no field for the atom kind, so it is set here instead of being read.
  J.Control.Atom_N_t(a) = 1;
  Fields f;
  if (!pcr::Find_Fmt(J, "44iiffffffff", f)) return false;
  J.Control.Atom_Label(a) = f.t(0);
  J.Control.Atom_Typ(a) = f.t(1);
  J.Control.Atom_Imag(a) = f.i(2);
  J.Control.Atom_Ikv(a) = f.i(3);
  if (!vector_in_range(J, J.Control.Atom_Ikv(a), a)) return false;
  for (int s = 0; s < 8; ++s) V(J, a, 1 + s) = f.f(4 + s);
  atom_text(J, a, f.Line);
  if (!pcr::Find_Fmt(J, "ffffffff", f)) return false;
  for (int s = 0; s < 8; ++s) C(J, a, 1 + s) = pcr::Code_Word(J, f.f(s));
  // The seventh field of both lines belongs to slot 12, after 13, 14 and 15. That is why the slots
  // are listed one by one instead of coming from slot_run.
  if (!slot_lines(J, a, {9, 10, 11, 13, 14, 15, 12}, "fffffff", "fffffff")) return false;
  if (J.Control.Atom_Imag(a) != 0) J.Reader.Mag_Vector_Flag(p, J.Control.Atom_Ikv(a) == 0 ? 1 : J.Control.Atom_Ikv(a)) = 1;
  position_warnings(J, a, no_layer(J, p), "coordidate", -1.0);
  // The signed value is compared, so a phase with the negative type, or another type read by this
  // layout, gets no moment warning.
  if (J.Control.Phase_Flags(p).Jbt == Jbt_Magnetic) moment_warnings(J, a);
  beta_warnings(J, a);
  return true;
}

// Combined nuclear and magnetic layouts (|Jbt| 10 and 15).
bool combined_atom(job::Refinement_Job& J, int p, int a) {
  const int jbt = J.Control.Phase_Flags(p).Jbt;
  // True for type 10 of either sign, false for type 15. The two share the first lines of an atom
  // but differ in the meaning of the last integer, in the warnings and in the lines that follow.
  const bool j10 = std::abs(jbt) == Jbt_Crystal_Magnetic;
  Fields f;
  if (!pcr::Find_Fmt(J, "44iifffffii", f)) return false;
  J.Control.Atom_Label(a) = f.t(0);
  J.Control.Atom_Typ(a) = f.t(1);
  J.Control.Atom_Imag(a) = f.i(2);
  J.Control.Atom_Ikv(a) = f.i(3);
  if (!vector_in_range(J, J.Control.Atom_Ikv(a), a)) return false;
  for (int s = 0; s < 5; ++s) V(J, a, 1 + s) = f.f(4 + s);
  J.Control.Atom_N_t(a) = f.i(9);
  if (j10) {
    J.Control.Atom_Spc(a) = f.i(10);
  } else {
    J.Control.Atom_Nki(a) = f.i(10);
    // The count is limited before the component loop, which uses it for the subscript of Atom_Dep
    // and Atom_Dvek and for the slot numbers. A negative count passes here, is stored as zero
    // waves and runs no loop.
    if (J.Control.Atom_Nki(a) > Max_Further_K) {
      pcr::Content_Error(J, {" Too many magnetic component lines (Nki > 6) for atom " +
                          fixfmt::trimmed(J.Control.Atom_Label(a))});
      return false;
    }
    // The component lines are the atom's displacement waves: the kernel sums them and the
    // cycle listing shifts their slots, so both count the same lines.
    J.Control.Atom_N_Dvec(a) = std::max(J.Control.Atom_Nki(a), 0);
  }
  atom_text(J, a, f.Line);
  position_warnings(J, a, j10 || no_layer(J, p), j10 ? "coordinate" : "coordidate", 0.0);
  if (!pcr::Find_Fmt(J, "fffff", f)) return false;
  for (int s = 0; s < 5; ++s) C(J, a, 1 + s) = pcr::Code_Word(J, f.f(s));
  auto mark = [&] {
    if (J.Control.Atom_Imag(a) != 0) J.Reader.Mag_Vector_Flag(p, J.Control.Atom_Ikv(a) == 0 ? 1 : J.Control.Atom_Ikv(a)) = 1;
  };
  if (!j10) mark();
  // Reads slots 6 to 12, values first and then codes. Type 15 warns between the two lines, type 10
  // after both and only when its sign is positive.
  auto moments = [&]() {
    if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
    for (int k = 0; k < 7; ++k) V(J, a, 6 + k) = f.f(k);
    const bool warn = !j10 || jbt == Jbt_Crystal_Magnetic;
    if (!j10 && warn) moment_warnings(J, a);
    if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
    for (int k = 0; k < 7; ++k) C(J, a, 6 + k) = pcr::Code_Word(J, f.f(k));
    if (j10 && warn) moment_warnings(J, a);
    return true;
  };
  const char* beta_codes = j10 ? "fffffff" : "ffffff";
  const int nt = J.Control.Atom_N_t(a);
  bool ok = true;
  if (j10) {
    // For type 10, kind 3 is kinds 1 and 2 in sequence: the moment pair must come before the beta
    // pair in the input. Kind 0 reads nothing here.
    switch (nt) {
      case 1: ok = moments(); break;
      case 2: ok = beta_lines(J, a, beta_codes, false); break;
      case 3: ok = moments() && beta_lines(J, a, beta_codes, false); break;
      default: break;  // 4, 5 and -5: the form-factor lines below
    }
  } else {
    // In type 15 every kind not listed, 1 and 3 included, reads the moment pair, and kind 3 has no
    // beta pair after it, unlike in type 10.
    switch (nt) {
      case 0: break;
      case 2: ok = beta_lines(J, a, beta_codes, true); break;
      case 4: ok = form_factor_lines(J, a, 2, false, false); break;
      case 5: ok = form_factor_lines(J, a, 2, false, false) && beta_lines(J, a, beta_codes, true); break;
      default: ok = moments(); break;
    }
  }
  if (!ok) return false;
  if (j10 && (nt == 4 || nt == 5 || nt == -5)) {
    const std::string typ = fixfmt::trimmed(J.Control.Atom_Typ(a));
    // The number of rounds follows from the species code: MULT needs 35 values (slots 19 to 53),
    // HXAP 21 (19 to 39) and the others 14 (19 to 32). It has to match the lines in the input, or
    // the lines after them are misread.
    const int rounds = typ == "MULT" ? 5 : typ == "HXAP" ? 3 : 2;
    if (!form_factor_lines(J, a, rounds, true, true)) return false;
    if (nt == 5 && !beta_lines(J, a, beta_codes, true)) return false;
  }
  if (j10) mark();
  if (!j10)
    for (int j = 1; j <= J.Control.Atom_Nki(a); ++j) {
      if (!pcr::Find_Fmt(J, "fffffffii", f)) return false;
      // Component j uses the seven slots from 7 j + 12: the first takes 19 to 25, the sixth 54 to
      // 60. The codes below use the same numbers.
      for (int k = 0; k < 7; ++k) V(J, a, 7 * j + 12 + k) = f.f(k);
      J.Control.Atom_Dep(j, a) = f.i(7);
      J.Control.Atom_Dvek(j, a) = f.i(8);
      if (!vector_in_range(J, J.Control.Atom_Dvek(j, a), a)) return false;
      if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
      for (int k = 0; k < 7; ++k) C(J, a, 7 * j + 12 + k) = pcr::Code_Word(J, f.f(k));
      if (J.Control.Atom_Dep(j, a) != 0) J.Reader.Dep_Vector_Flag(p, J.Control.Atom_Dvek(j, a)) = 1;
    }
  return true;
}

constexpr double Deg_Per_Rad = 57.29577951308232;

// Internal coordinates (slots 9-11) converted from one kind to another; angles in degrees when
// deg >= 1.
void convert_internal(job::Refinement_Job& J, int a, int kind, int deg) {
  using namespace KSX_Math_3D;
  // Without a mode the conversion routines work in radians. deg is below 1 for radian input, so
  // the result is then in radians too, and rigid_atom turns it into degrees afterwards.
  const std::optional<std::string> mode =
      deg >= 1 ? std::optional<std::string>("D") : std::nullopt;
  std::array<double, 3> x{V(J, a, 9), V(J, a, 10), V(J, a, 11)}, c{};
  double u = 0, v = 0, w = 0;
  // The two digits of the negative kind name source and target: 0 spherical, 1 Cartesian, 2
  // cylindrical. So -21 goes from cylindrical to Cartesian, and -2, read as 02, from spherical to
  // cylindrical. Conversions between the two angular kinds go through Cartesian coordinates. Any
  // other kind leaves the slots untouched.
  switch (kind) {
    case -21: get_cart_from_cylin_dp(x[0], x[1], x[2], c, mode); break;
    case -20: get_cart_from_cylin_dp(x[0], x[1], x[2], c, mode); get_spheric_coord_dp(c, u, v, w, mode); c = {u, v, w}; break;
    case -12: get_cylindr_coord_dp(x, u, v, w, mode); c = {u, v, w}; break;
    case -10: get_spheric_coord_dp(x, u, v, w, mode); c = {u, v, w}; break;
    case -2: get_cart_from_spher_dp(x[0], x[1], x[2], c, mode); get_cylindr_coord_dp(c, u, v, w, mode); c = {u, v, w}; break;
    case -1: get_cart_from_spher_dp(x[0], x[1], x[2], c, mode); break;
    default: return;
  }
  for (int k = 0; k < 3; ++k) V(J, a, 9 + k) = c[static_cast<std::size_t>(k)];
}

// Rigid-body layout (|Jbt| = 4); deg and kind of the last group head of the phase.
bool rigid_atom(job::Refinement_Job& J, int p, int a, int& deg, int& kind) {
  // Three sorts of atoms are told apart by label: Fe has no number and stands alone, C1 heads a
  // group, C2 belongs to the group opened before it. The first two have the long set of lines with
  // orientation and internal coordinates, a member only its internal coordinates.
  J.Control.Atom_N_t(a) = 0;
  Fields f;
  if (!pcr::Find_Fmt(J, "64ffffffffi", f)) return false;
  const std::string first_word = pcr::Word(f.Line, 0).substr(0, 7);
  const bool plain = Has_No_Digit(first_word);
  const bool one = Label_Number_Is_One(first_word);
  if (plain) J.Control.Atom_N_t(a) = 2;
  J.Control.Atom_Label(a) = f.t(0);
  J.Control.Atom_Typ(a) = f.t(1);
  for (int s = 0; s < 8; ++s) V(J, a, 1 + s) = f.f(2 + s);
  J.Control.Atom_Spc(a) = f.i(10);
  atom_text(J, a, f.Line);
  if (plain || one) {
    if (!pcr::Find_Fmt(J, "ffffffff", f)) return false;
    for (int s = 0; s < 8; ++s) C(J, a, 1 + s) = pcr::Code_Word(J, f.f(s));
    if (!pcr::Find_Fmt(J, "ffffffffii", f)) return false;
    for (int s = 0; s < 8; ++s) V(J, a, 9 + s) = f.f(s);
    // deg and kind live in the caller across the atoms, so the values read on a head line hold for
    // the members after it. An atom without a number sets both back to 0.
    deg = plain ? 0 : f.i(8);
    kind = plain ? 0 : f.i(9);
    if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
    for (int s = 0; s < 7; ++s) C(J, a, 9 + s) = pcr::Code_Word(J, f.f(s));
  } else {
    // Eight fields are read, but only the codes of slots 1 to 5 are kept for a group member.
    if (!pcr::Find_Fmt(J, "ffffffff", f)) return false;
    for (int s = 0; s < 5; ++s) C(J, a, 1 + s) = pcr::Code_Word(J, f.f(s));
    if (!slot_lines(J, a, {9, 10, 11}, "ffffffff", "fffffff")) return false;
  }
  J.Control.Atom_Orient_Code(a) = deg;
  J.Control.Atom_Coord_Type(a) = kind;
  position_warnings(J, a, no_layer(J, p), "coordidate", -1.0);
  // The conversion has to come before the scaling to degrees: with a negative deg it expects
  // radians, and the tests below choose the slots by the kind the coordinates have after it.
  if (kind < 0) convert_internal(J, a, kind, deg);
  // A negative deg marks angles given in radians. The head atom has its orientation angles in
  // slots 7, 8 and 15. Spherical results, and kind 3, have angles in slots 10 and 11, cylindrical
  // ones only in 10, Cartesian ones none. Example: deg -1 with kind -10 converts Cartesian input
  // to spherical and then scales slots 10 and 11.
  if (deg < 0) {
    if (one)
      for (int s : {7, 8, 15}) V(J, a, s) *= Deg_Per_Rad;
    if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
      V(J, a, 10) *= Deg_Per_Rad;
      V(J, a, 11) *= Deg_Per_Rad;
    } else if (kind == -12 || kind == -2 || kind == 2) {
      V(J, a, 10) *= Deg_Per_Rad;
    }
  }
  return true;
}

// Once rigid_atom has converted the coordinates, the signs have done their work. The stored kind
// becomes the target of the conversion, for example -21 becomes 1, and the orientation code loses
// its sign, because the angles are now in degrees. Left as they were, both would describe the
// input and not the stored values.
void settle_rigid_units(job::Refinement_Job& J, int first, int n) {
  for (int a = first; a < first + n; ++a) {
    J.Control.Atom_Orient_Code(a) = std::abs(J.Control.Atom_Orient_Code(a));
    int& k = J.Control.Atom_Coord_Type(a);
    if (k == -21 || k == -1) k = 1;
    else if (k == -20 || k == -10) k = 0;
    else if (k == -12 || k == -2) k = 2;
  }
}

// Symmetry-mode block after the atoms of a |Jbt| = 6 phase.
bool symmetry_modes(job::Refinement_Job& J, int p) {
  J.Reader.Modes_Present = true;
  Phase_Model_Data_Type& m = J.Control.Phase_Model_Data(p);
  Fields f;
  // Field 0 is a leading word on the line; the count is field 1. The same holds for the amplitude
  // line further down.
  if (!pcr::Find_Fmt(J, "7i", f)) return false;
  J.Reader.N_vector_modes(p) = f.i(1);
  if (J.Reader.N_vector_modes(p) < 1) {
    pcr::Content_Error(J, {" Number of vector modes equal to ZERO ! "});
    return false;
  }
  // One line per vector: a count beyond the lines left cannot be right (and is not allocated).
  if (J.Reader.N_vector_modes(p) > static_cast<int>(J.Reader.Input.Lines.size()) - J.Reader.Input.Next) {
    pcr::Content_Error(J, {" Is the number of given polarisation vectors correct? V_MODES:" +
                        fixfmt::I(J.Reader.N_vector_modes(p), 8)});
    return false;
  }
  if (p > 1 && J.Reader.N_vector_modes(p - 1) < J.Reader.N_vector_modes(p)) {
    pcr::Content_Error(J, {" Allocation problem: The first phase must have the highest number of modes! ",
                        " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "});
    return false;
  }
  m.Pol_Vectors.assign(static_cast<std::size_t>(J.Reader.N_vector_modes(p)), {});
  for (int k = 1; k <= J.Reader.N_vector_modes(p); ++k) {
    if (!pcr::Find_Fmt(J, "i6cffff", f)) {
      J.Reader.Pcr_Messages.push_back(" Is the number of given polarisation vectors correct? Reading pol.vec. # " +
                             fixfmt::I(k, 6));
      return false;
    }
    auto& v = m.Pol_Vectors[static_cast<std::size_t>(k - 1)];
    v.Nm = f.i(0);
    v.Atm = f.t(1);
    v.Irrep = f.t(2);
    v.V = {f.f(3), f.f(4), f.f(5)};
    v.Coeff = f.f(6);
  }
  if (!pcr::Find_Fmt(J, "7" + std::string(101, 'i'), f)) return false;
  const int n = f.i(1);
  // read keeps the numbers as they stand on the line, while flags is overwritten with one state
  // per amplitude; the list form below needs the original numbers after that. At most 100 numbers
  // fit on the line.
  std::vector<int> read(830, 0), flags(830, 0);
  const int listed = n < 0 ? 0 : std::min(n, 100);
  for (int k = 0; k < listed; ++k) read[static_cast<std::size_t>(k)] = flags[static_cast<std::size_t>(k)] = f.i(2 + k);
  // No flags given is treated like a first flag of -3.
  if (std::all_of(flags.begin(), flags.end(), [](int v) { return v == 0; })) flags[0] = -3;
  const int v = flags[0];
  // An Amp_Count above the 830 flags (refused later as too many amplitudes) must not write past
  // the flag array: the flags set here and the amplitudes marked below stop at its end.
  const int held = std::clamp(n, 0, 830);
  auto set = [&](int val) {
    for (int k = 0; k < held; ++k) flags[static_cast<std::size_t>(k)] = val;
  };
  // The first number decides how the line is understood. From -2 to 2 the numbers are the flags
  // themselves and stay. Equal to n sets all to 1, equal to -n all to 0. Any other number starts
  // from -1 for all, and a positive one also counts the amplitude numbers that follow it.
  if (std::abs(v) <= 2) {
  } else if (v == n) {
    set(1);
  } else if (v == -n) {
    set(0);
  } else if (v == -3) {
    set(-1);
  } else {
    set(-1);
    if (v > 0)
      for (int k = 1; k <= v && k < 830; ++k) {
        const int w = read[static_cast<std::size_t>(k)];
        if (w != 0 && std::abs(w) <= held) flags[static_cast<std::size_t>(std::abs(w) - 1)] = w > 0 ? 1 : 0;
      }
  }
  J.Reader.Amp_Count(p) = n;
  J.Control.Phase_Flags(p).Furth = n;
  m.Amp_Flags.assign(flags.begin(), flags.begin() + held);
  std::string line;
  // The limit line is optional. If the word is present, the number after its 13 characters is
  // taken, or 2.0 when none can be read. Otherwise the line is handed back, since it already
  // belongs to the amplitudes.
  if (pcr::Read_Line(J, line)) {
    const std::string low = KSX_String_Utilities::l_case(line.substr(0, std::min<std::size_t>(80, line.size())));
    const std::size_t at = low.find("max_amplitude");
    if (at != std::string::npos) {
      std::vector<double> x;
      J.Control.Max_Amplitude(p) = pcr::Read_Reals(low.substr(at + 13), 1, x) == 1 ? x[0] : 2.0;
      J.Control.Phase_Flags(p).Max_Amp_Given = true;
      pcr::Debug_Echo(J, line);
    } else {
      J.Control.Phase_Flags(p).Max_Amp_Given = false;
      pcr::Step_Back(J);
    }
  }
  for (int k = 1; k <= n; ++k) {
    if (!pcr::Find_Fmt(J, "eff", f)) {
      J.Reader.Pcr_Messages.push_back(" Is the number of given amplitudes correct? Reading amplitude # " +
                             fixfmt::I(k, 6));
      return false;
    }
    // Tested before anything is stored, so the highest slot written is 97 + 703 = 800. Values and
    // codes go to pattern 1 only.
    if (k > Max_Amplitudes) {
      pcr::Content_Error(J, {" Too many amplitudes ! Maximum number: " + fixfmt::I(Max_Amplitudes, 6)});
      return false;
    }
    J.Control.Further_Param_Name(97 + k, p) = fixfmt::pad(f.t(0), 14);
    J.Control.Phase_Pattern_Params.Value(p, 97 + k, 1) = f.f(1);
    J.Control.Phase_Pattern_Params.Code(p, 97 + k, 1) = pcr::Code_Word(J, f.f(2));
  }
  // A negative count would put the last further slot below 97, and the special reflections'
  // slots after it onto the phase's fixed slots (read over them: a misread input).
  J.Control.Last_Further_Slot(p) = 97 + std::clamp(n, 0, Max_Amplitudes);
  return true;
}

}  // namespace

// Selects the atom layout by the size of Jbt, reads n atoms and then the closing lines of the
// phase. There is no return value: a failure ends the routine early, with the error left in the
// reader's data and the atoms read so far in place.
void Read_Pcr_Atoms(job::Refinement_Job& J, int p, int n) {
  const Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  const int jbt = std::abs(ph.Jbt);
  const int off = atom_offset(J, p);
  // Checked for the whole phase before the first atom is stored, because off + k is the subscript
  // of all atom arrays.
  if (off + n > NATS) {
    pcr::Content_Error(J, {" Too many atoms: the limit is " + std::to_string(NATS)});
    return;
  }
  if (jbt == Jbt_Modulated) J.Reader.Dep_Vector_Flag(p, 0) = 1;
  int deg = 0, kind = 0;
  for (int k = 1; k <= n; ++k) {
    const int a = off + k;
    bool ok = false;
    if (jbt == Jbt_Crystal_Structure || jbt == Jbt_Matching_Fixed_Scale || jbt == Jbt_Symmetry_Modes) ok = nuclear_atom(J, p, a);
    else if (jbt == Jbt_Rigid_Body) ok = rigid_atom(J, p, a, deg, kind);
    else if (jbt == Jbt_Crystal_Magnetic || jbt == Jbt_Modulated) ok = combined_atom(J, p, a);
    else ok = magnetic_atom(J, p, a);
    if (!ok) return;
  }
  if (jbt == Jbt_Rigid_Body) settle_rigid_units(J, off + 1, n);
  if (jbt == Jbt_Symmetry_Modes && !symmetry_modes(J, p)) return;
  // The unit matrix and a zero origin are set for every phase that gets this far, so phases
  // without transformation lines have a usable transformation. When lines are given, line i holds
  // row i of the matrix and then component i of the origin.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) J.Reader.Cell_Transform(p, i, j) = i == j ? 1.0 : 0.0;
    J.Reader.Cell_Origin(p, i) = 0.0;
  }
  Fields f;
  if (std::abs(ph.Jdi) == 2) {
    for (int i = 1; i <= 3; ++i) {
      if (!pcr::Find_Fmt(J, "ffff", f)) return;
      for (int j = 1; j <= 3; ++j) J.Reader.Cell_Transform(p, i, j) = f.f(j - 1);
      J.Reader.Cell_Origin(p, i) = f.f(3);
    }
  }
}

// Turns atom labels into atom numbers over all phases, so the atoms of the phase must have been
// read before. All three counts are checked before any list is cleared.
void Read_Pcr_Restraints(job::Refinement_Job& J, int p) {
  const Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  const int off = atom_offset(J, p);
  for (int c : {ph.Dis, ph.Ang, ph.Mom}) {
    if (c > NCONST) {
      pcr::Content_Error(J, {" Too many restraints in phase " + fixfmt::I(p, 2) + ":" +
                          fixfmt::I(c, 6) + ", the limit is " + std::to_string(NCONST)});
      return;
    }
  }
  Fields f;
  // The atoms in order: while a restraint has a label not yet resolved, each atom is compared
  // with all its labels (a label that two atoms carry ends with the later one).
  auto resolve = [&](std::initializer_list<std::pair<const std::string*, int*>> labels) {
    for (int i = 1; i <= ph.Nat; ++i) {
      // The search ends as soon as every label has an atom. With atoms A, A, B and the labels A
      // and B, A ends at the second atom; with B, A, A the search stops before the third and A
      // stays at the second. A label no atom carries leaves its number unchanged, without a
      // message here.
      bool all = true;
      for (const auto& [label, atom] : labels) all = all && *atom != 0;
      if (all) return;
      const std::string own = fixfmt::trimmed(J.Control.Atom_Label(off + i));
      for (const auto& [label, atom] : labels)
        if (own == fixfmt::trimmed(*label)) *atom = off + i;
    }
  };
  // The lists are filled by appending, so they are emptied first; otherwise a second reading of
  // the phase would double its restraints.
  J.Reader.Distance_Restraints(p).clear();
  J.Reader.Angle_Restraints(p).clear();
  J.Reader.Moment_Restraints(p).clear();
  for (int j = 1; j <= ph.Dis; ++j) {
    if (!pcr::Find_Fmt(J, "44ifffff", f)) return;
    Distance_Restraint r;
    r.Label1 = f.t(0);
    r.Label2 = f.t(1);
    r.Rot = f.i(2);
    for (int c = 0; c < 3; ++c) r.Trans[static_cast<std::size_t>(c)] = f.f(3 + c);
    r.Dist = f.f(6);
    // A zero, negative or tiny sigma is replaced by 1.0e-5, so the stored sigma is positive.
    // Angles use their own pair of numbers, 1.0e-7 and 1.0e-4.
    r.Sigma = f.f(7) < 1.0e-8 ? 1.0e-5 : f.f(7);
    if (ph.Nat >= 1) resolve({{&r.Label1, &r.Atom1}, {&r.Label2, &r.Atom2}});
    J.Reader.Distance_Restraints(p).push_back(r);
  }
  for (int j = 1; j <= ph.Ang; ++j) {
    if (!pcr::Find_Fmt(J, "444iiffffffff", f)) return;
    Angle_Restraint r;
    r.Label1 = f.t(0);
    r.Label2 = f.t(1);
    r.Label3 = f.t(2);
    r.Rot2 = f.i(3);
    r.Rot3 = f.i(4);
    for (int c = 0; c < 3; ++c) {
      r.Trans2[static_cast<std::size_t>(c)] = f.f(5 + c);
      r.Trans3[static_cast<std::size_t>(c)] = f.f(8 + c);
    }
    r.Angle = f.f(11);
    r.Sigma = f.f(12) < 1.0e-7 ? 1.0e-4 : f.f(12);
    if (ph.Nat >= 1) resolve({{&r.Label1, &r.Atom1}, {&r.Label2, &r.Atom2}, {&r.Label3, &r.Atom3}});
    J.Reader.Angle_Restraints(p).push_back(r);
  }
  for (int j = 1; j <= ph.Mom; ++j) {
    if (!pcr::Find_Fmt(J, "2ff", f)) return;
    // Moment restraints keep just the label and the two numbers; no atom number is looked up for
    // them here.
    J.Reader.Moment_Restraints(p).push_back({f.t(0), f.f(1), f.f(2)});
  }
}

}  // namespace tavrel
