// Decoding of the code words into parameter numbers and multipliers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double deg_to_rad = 0.017453292;

// Splits off the signed multiplier once the number n is known: the sign of the word belongs to the
// multiplier, so -21.50 with n = 2 gives (21.5 - 20) * -1 = -1.5.
double multiplier_of(double w, int n) {
  return (std::fabs(w) - 10.0 * n) * (w < 0.0 ? -1.0 : 1.0);
}

}  // namespace

void code_places::report_bad_code(job::Refinement_Job& J, double w) {
  J.Reader.Pcr_Error = 100;
  J.Reader.Pcr_Messages = {fixfmt::pad("                        Error in a code: " + fixfmt::F(w, 12, 2), 132),
                  fixfmt::pad("    The maximum number of parameters is: " +
                                  fixfmt::I(J.Run_Dimensions.MaxPARAM, 4),
                              132)};
}

namespace {

// Decodes one value; false (and the error reported) for a number above MaxPARAM.
template <class Num>
bool decode_value(job::Refinement_Job& J, double value, double& code, Num& num, int& highest) {
  // Works in place: the code word is replaced by its multiplier and the number goes to num, so
  // 21.00 becomes number 2 with multiplier 1.0. A second pass over the same place would read 1.0
  // as number 0 and lose the parameter, so the codes must still be encoded here.
  const double w = code;
  const int n = Code_Number(w);
  // Tested before anything is written, so a refused place keeps its code word and its old number.
  if (n > J.Run_Dimensions.MaxPARAM) {
    code_places::report_bad_code(J, w);
    return false;
  }
  const double m = multiplier_of(w, n);
  num = n;
  code = m;
  if (n > highest) highest = n;
  // Values tied under one number share one VALX entry. The first value in scan order with a
  // positive multiplier fills it, and later ones leave it alone unless the entry is still within
  // 1e-6 of zero. The bounds test also guards the index for number 0.
  if (n >= J.Arrays.VALX.lbound(1) && n <= J.Arrays.VALX.ubound(1) && std::fabs(J.Arrays.VALX(n)) <= 1e-6 && m > 0.0)
    J.Arrays.VALX(n) = value;
  return true;
}

// Cosines of the cell angles of the phase being decoded.
struct Cell_Cosines {
  double cos_alpha = 0.0, cos_beta = 0.0, cos_gamma = 0.0;
};

Cell_Cosines phase_cosines(job::Refinement_Job& J, int q) {
  // The cell constants: once the cell is set up, slots 9-11 hold metric coefficients.
  return {std::cos(J.Control.Cell_Constants(q, 4, 1) * deg_to_rad), std::cos(J.Control.Cell_Constants(q, 5, 1) * deg_to_rad),
          std::cos(J.Control.Cell_Constants(q, 6, 1) * deg_to_rad)};
}

// The imaginary part of the moment kept perpendicular to the real part.
void tie_imaginary_moment(job::Refinement_Job& J, int q, int a, const Cell_Cosines& cell) {
  const auto [cos_alpha, cos_beta, cos_gamma] = cell;
  auto& v = J.Control.Atom_Params.Value;
  const int jbt = J.Control.Phase_Flags(q).Jbt;
  // Cartesian-like components: slots 6-8 hold the real part and 9-11 the imaginary part. Setting
  // the scalar product of the two to zero and solving for slot 11 gives the quotient below, with
  // den collecting the factors of that component. With all cosines zero, real (1, 0, 2) and
  // imaginary (2, 0, z) give z = -2 / 2 = -1. This runs only when slot 8 carries a number.
  if (jbt == Jbt_Magnetic && J.Control.Atom_Params.Num(a, 8) != 0) {
    const double rx = v(a, 6), ry = v(a, 7), rz = v(a, 8), ix = v(a, 9), iy = v(a, 10);
    const double den = rx * cos_beta + ry * cos_alpha + rz;
    if (den != 0.0)
      v(a, 11) = -(rx * ix + ry * iy + cos_gamma * (rx * iy + ry * ix) +
                   rz * (ix * cos_beta + iy * cos_alpha)) /
                 den;
    // Slot 11 now follows from the other components, so it loses its number and cannot be refined
    // on its own, even when den was zero and its value stayed as it was.
    J.Control.Atom_Params.Code(a, 11) = 0.0;
    J.Control.Atom_Params.Num(a, 11) = 0;
  } else if (jbt == -Jbt_Magnetic && J.Control.Atom_Params.Num(a, 7) != 0) {
    // Spherical form, in degrees: slots 7 and 8 are the angles of the real part, 10 and 11 those
    // of the imaginary part.
    const double rphi = v(a, 7), rtheta = v(a, 8), itheta = v(a, 11);
    // Polar angles more than 90 degrees apart cannot belong to perpendicular directions whatever
    // the azimuths, so the imaginary direction is placed in the same azimuth, 90 degrees further
    // on.
    if (std::fabs(rtheta - itheta) > 90.0) {
      v(a, 10) = rphi;
      v(a, 11) = rtheta + 90.0;
    } else {
      const double sr = std::sin(rtheta * deg_to_rad), si = std::sin(itheta * deg_to_rad);
      if (sr != 0.0 && si != 0.0) {  // a moment along the axis leaves the angle as it is
        // Perpendicular directions need cos(azimuth difference) = -cot(rtheta) * cot(itheta). With
        // both angles at 60 degrees this is -1/3, an azimuth difference of about 109.5 degrees.
        double c = -(std::cos(rtheta * deg_to_rad) / sr) * (std::cos(itheta * deg_to_rad) / si);
        // Small polar angles push the product outside the range of acos: both at 30 degrees give
        // -3, which is cut to -1 and so to a difference of 180 degrees.
        c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
        v(a, 10) = rphi + std::acos(c) / deg_to_rad;
      }
    }
    J.Control.Atom_Params.Code(a, 10) = 0.0;
    J.Control.Atom_Params.Num(a, 10) = 0;
  }
}

// Atoms before+1..before+count of phase q; false when a bad code stopped it.
bool decode_atoms(job::Refinement_Job& J, int q, int count, int before, int& highest, bool clear) {
  const int jbt = J.Control.Phase_Flags(q).Jbt;
  // The cosines are needed only by tie_imaginary_moment, which runs under the same Hel test.
  const Cell_Cosines cell = J.Control.Phase_Flags(q).Hel == 1 ? phase_cosines(J, q) : Cell_Cosines{};
  int level = 0;
  // Atom indices run through all phases, so before is the number of atoms in the preceding phases;
  // NATS bounds the arrays.
  for (int a = before + 1; a <= before + count && a <= NATS; ++a) {
    const int nt = J.Control.Atom_N_t(a);
    if (nt == 2 || nt == 3) level = std::max(level, 1);
    if (nt == 4 || nt == 5) level = std::max(level, 3);
    for (int k = 1; k <= NAT_P; ++k) {
      // A zeroed code decodes to number 0 and multiplier 0, which also wipes a number left from
      // earlier.
      if (clear) J.Control.Atom_Params.Code(a, k) = 0.0;
      if (!decode_value(J, J.Control.Atom_Params.Value(a, k), J.Control.Atom_Params.Code(a, k), J.Control.Atom_Params.Num(a, k),
                        highest)) {
        // The level found so far is stored even when a bad code ends the loop.
        J.Codes.Atom_Detail_Level(q) = level;
        return false;
      }
      // A nonzero value in slots 9-11 raises the level to at least 2, but never lowers the 3 set
      // by an atom type of 4 or 5.
      if (std::fabs(J.Control.Atom_Params.Value(a, k)) >= 1e-9 && k >= 9 && k <= 11)
        level = std::max(level, 2);
    }
    // Has to follow the slot loop, because the tie tests the decoded numbers and then removes one
    // of them.
    if (J.Control.Phase_Flags(q).Hel == 1) tie_imaginary_moment(J, q, a, cell);
  }
  // Replaces whatever level the atoms gave.
  if (std::abs(jbt) == Jbt_Rigid_Body) level = 1;
  J.Codes.Atom_Detail_Level(q) = level;
  return true;
}

// Only the vectors in use, at most Max_Prop_Vectors, are decoded; clear fixes them all, as for the
// atoms.
bool decode_vectors(job::Refinement_Job& J, int q, int& highest, bool clear) {
  auto& V = J.Control.Prop_Vectors;
  for (int v = 1; v <= code_places::vector_count(J, q); ++v)
    for (int c = 1; c <= 3; ++c) {
      if (clear) V.Code(c, v, q) = 0.0;
      if (!decode_value(J, V.Value(c, v, q), V.Code(c, v, q), V.Num(c, v, q), highest)) return false;
    }
  return true;
}

// The last population of a set is always fixed; without chirality the second values too.
bool decode_domains(job::Refinement_Job& J, int q, int& highest) {
  Magnetic_Domain_Set* s = code_places::domain_set(J, q);
  if (s == nullptr) return true;
  const int n = code_places::domain_count(*s);
  if (n < 1) return true;
  // With three domains, a chiral set keeps five codes that may refine (all but the second value of
  // the last domain), and a set without chirality keeps two (the first values of domains 1 and 2).
  int kmax = 2;
  if (s->Chiral) {
    s->Code(2, n) = 0.0;
  } else {
    for (int d = 1; d <= n; ++d) s->Code(2, d) = 0.0;
    s->Code(1, n) = 0.0;
    kmax = 1;
  }
  for (int d = 1; d <= n; ++d)
    for (int k = 1; k <= kmax; ++k)
      if (!decode_value(J, s->Population(k, d), s->Code(k, d), s->Num(k, d), highest)) return false;
  return true;
}

bool decode_pattern_blocks(job::Refinement_Job& J, int& highest) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    // A pattern with flag 0 has its codes zeroed before decoding, so its parameters are fixed.
    // Numbers carried only there disappear and can leave holes in the sequence.
    const bool clear = J.Control.Pattern_Flag(p) == 0;
    auto& P = J.Control.Phase_Pattern_Params;
    for (int q = 1; q <= J.Control.Nph; ++q)
      for (int k = 1; k <= MPAR; ++k) {
        if (clear) P.Code(q, k, p) = 0.0;
        if (!decode_value(J, P.Value(q, k, p), P.Code(q, k, p), P.Num(q, k, p), highest))
          return false;
      }
    for (int k = 1; k <= NGL; ++k) {
      if (clear) J.Control.Pattern_Params.Code(k, p) = 0.0;
      if (!decode_value(J, J.Control.Pattern_Params.Value(k, p), J.Control.Pattern_Params.Code(k, p),
                        J.Control.Pattern_Params.Num(k, p), highest))
        return false;
    }
  }
  return true;
}

// A phase is active when at least one pattern has Contrib and Pattern_Flag adding up to 2.
// decode_all reads the result to clear the codes of inactive phases, so this must run first.
void mark_inactive_phases(job::Refinement_Job& J) {
  for (int q = 1; q <= J.Control.Nph; ++q) {
    bool active = false;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (J.Control.Contrib(q, p) + J.Control.Pattern_Flag(p) == 2) active = true;
    J.Codes.Phase_Inactive(q) = active ? 0 : 1;
  }
}

// Steps over the phases and the patterns; false when a bad code outside the atoms stopped it.
bool decode_all(job::Refinement_Job& J, int& highest) {
  int before = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) {
    const bool inactive = J.Codes.Phase_Inactive(q) != 0;
    // The result is not used here: a bad atom code ends only that phase's atoms and shows up in
    // Pcr_Error, which Decode_Codes tests as well as the returned flag.
    if (!code_places::atoms_undecoded(J, q))
      decode_atoms(J, q, J.Control.Phase_Flags(q).Nat, before, highest, inactive);
    // Advanced for skipped phases too, since their atoms still occupy indices.
    before += J.Control.Phase_Flags(q).Nat;
    if (!decode_vectors(J, q, highest, inactive)) return false;
    if (!decode_domains(J, q, highest)) return false;
  }
  return decode_pattern_blocks(J, highest);
}

// After decoding: a value of the phases and patterns in use marked for refinement without a
// number.
bool marked_without_number(job::Refinement_Job& J) {
  // The multiplier of an unnumbered word is the word itself, so 1.00 counts as marked and 0.0005
  // does not.
  auto marked = [](double m, int n) { return n == 0 && std::fabs(m) > 0.001; };
  int atoms = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) {
    atoms += std::max(J.Control.Phase_Flags(q).Nat, 0);
    for (int v = 1; v <= std::min(J.Control.Phase_Flags(q).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c)
        if (marked(J.Control.Prop_Vectors.Code(c, v, q), J.Control.Prop_Vectors.Num(c, v, q))) return true;
  }
  for (int a = 1; a <= std::min(atoms, NATS); ++a)
    for (int s = 1; s <= NAT_P; ++s)
      if (marked(J.Control.Atom_Params.Code(a, s), J.Control.Atom_Params.Num(a, s))) return true;
  for (int k = 1; k <= J.Control.Pattern_Count; ++k) {
    for (int s = 1; s <= NGL; ++s)
      if (marked(J.Control.Pattern_Params.Code(s, k), J.Control.Pattern_Params.Num(s, k))) return true;
    for (int q = 1; q <= J.Control.Nph; ++q)
      for (int s = 1; s <= MPAR; ++s)
        if (marked(J.Control.Phase_Pattern_Params.Code(q, s, k), J.Control.Phase_Pattern_Params.Num(q, s, k))) return true;
  }
  return false;
}

}  // namespace

void Decode_Codes(job::Refinement_Job& J) {
  // Taken before Aut can be forced on below, so that a job that came in with nothing refined and
  // numbering off leaves the same way.
  const bool keep_off = !J.Control.Aut && J.Control.Refined_Count == 0;
  int flags = 0;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) flags += J.Control.Pattern_Flag(p);
  // An excluded pattern may have taken numbers out of use, and Renumber_Codes is what closes such
  // gaps.
  if (flags < J.Control.Pattern_Count) J.Control.Aut = true;
  mark_inactive_phases(J);
  int highest = 0;
  const bool complete = decode_all(J, highest);
  J.Codes.Codes_Decoded = true;
  if (!complete || J.Reader.Pcr_Error != 0) return;
  if (J.Control.Aut || (J.Codes.Editor_Numbering && marked_without_number(J))) {
    Renumber_Codes(J, highest);
    if (J.Reader.Pcr_Error != 0) return;
  }
  // highest is passed to Renumber_Codes by value, so this is the highest number read from the code
  // words, not the count after renumbering.
  J.Codes.Highest_Code_Number = highest;
  if (keep_off) {
    J.Control.Refined_Count = 0;
    J.Control.Aut = false;
  }
}

// Still overwrites the code words with multipliers and fills near-zero VALX entries. A bad code is
// visible to the caller only through Pcr_Error.
void Decode_Codes_Only(job::Refinement_Job& J, int& highest) {
  highest = 0;
  mark_inactive_phases(J);
  decode_all(J, highest);
}

// highest is only raised, never reset, so the caller must give it a start value.
void Decode_Phase_Atom_Codes(job::Refinement_Job& J, int phase, int count, int before, int& highest, bool clear) {
  if (code_places::atoms_undecoded(J, phase)) return;
  decode_atoms(J, phase, count, before, highest, clear);
}

// Needs encoded words, since a decoded multiplier of 1.0 would count as number 0. Atoms that are
// never decoded are included because they hold code words as well.
void Get_Max_Code_Number(job::Refinement_Job& J, int& highest) {
  highest = 0;
  code_places::for_each_place(J,
      [&](double, double code, auto&) {
        const int n = Code_Number(code);
        if (n > highest) highest = n;
      },
      true);
}

int Code_Number(double w) {
  const double n = std::fabs(w) / 10.0;
  // The comparison is false for a NaN, which therefore takes the INT_MAX branch and never reaches
  // the cast; decode_value then refuses it.
  return n < static_cast<double>(INT_MAX) ? static_cast<int>(n) : INT_MAX;
}

// Inverse of the decoding while |m| stays below 10: number 2 with -0.5 gives -20.5, but number 2
// with 12.0 gives 32.0, which reads back as number 3.
double Code_Word_Of(int n, double m) {
  const double w = static_cast<double>(10 * n) + std::fabs(m);
  return m < 0.0 ? -w : w;
}

}  // namespace tavrel
