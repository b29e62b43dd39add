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
#include "tavrel/reader/control_file_reader.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double deg_to_rad = 0.017453292;

// Cosines of the cell angles of the phase being decoded (kept between calls).
double cos_alpha = 0.0, cos_beta = 0.0, cos_gamma = 0.0;

double multiplier_of(double w, int n) {
  return (std::fabs(w) - 10.0 * n) * (w < 0.0 ? -1.0 : 1.0);
}

}  // namespace

void code_places::report_bad_code(double w) {
  Pcr_Error = 100;
  Pcr_Messages = {fixfmt::pad("                        Error in a code: " + fixfmt::F(w, 12, 2), 132),
                  fixfmt::pad("    The maximum number of parameters is: " +
                                  fixfmt::I(Run_Dimensions.MaxPARAM, 4),
                              132)};
}

namespace {

// Decodes one value; false (and the error reported) for a number above MaxPARAM.
template <class Num>
bool decode_value(double value, double& code, Num& num, int& highest) {
  const double w = code;
  const int n = Code_Number(w);
  if (n > Run_Dimensions.MaxPARAM) {
    code_places::report_bad_code(w);
    return false;
  }
  const double m = multiplier_of(w, n);
  num = n;
  code = m;
  if (n > highest) highest = n;
  if (n >= VALX.lbound(1) && n <= VALX.ubound(1) && std::fabs(VALX(n)) <= 1e-6 && m > 0.0)
    VALX(n) = value;
  return true;
}

void phase_cosines(int q) {
  // The cell constants: once the cell is set up, slots 9-11 hold metric coefficients.
  cos_alpha = std::cos(Cell_Constants(q, 4, 1) * deg_to_rad);
  cos_beta = std::cos(Cell_Constants(q, 5, 1) * deg_to_rad);
  cos_gamma = std::cos(Cell_Constants(q, 6, 1) * deg_to_rad);
}

// The imaginary part of the moment kept perpendicular to the real part.
void tie_imaginary_moment(int q, int a) {
  auto& v = Atom_Params.Value;
  const int jbt = Phase_Flags(q).Jbt;
  if (jbt == 1 && Atom_Params.Num(a, 8) != 0) {
    const double rx = v(a, 6), ry = v(a, 7), rz = v(a, 8), ix = v(a, 9), iy = v(a, 10);
    const double den = rx * cos_beta + ry * cos_alpha + rz;
    if (den != 0.0)
      v(a, 11) = -(rx * ix + ry * iy + cos_gamma * (rx * iy + ry * ix) +
                   rz * (ix * cos_beta + iy * cos_alpha)) /
                 den;
    Atom_Params.Code(a, 11) = 0.0;
    Atom_Params.Num(a, 11) = 0;
  } else if (jbt == -1 && Atom_Params.Num(a, 7) != 0) {
    const double rphi = v(a, 7), rtheta = v(a, 8), itheta = v(a, 11);
    if (std::fabs(rtheta - itheta) > 90.0) {
      v(a, 10) = rphi;
      v(a, 11) = rtheta + 90.0;
    } else {
      const double sr = std::sin(rtheta * deg_to_rad), si = std::sin(itheta * deg_to_rad);
      if (sr != 0.0 && si != 0.0) {  // a moment along the axis leaves the angle as it is
        double c = -(std::cos(rtheta * deg_to_rad) / sr) * (std::cos(itheta * deg_to_rad) / si);
        c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
        v(a, 10) = rphi + std::acos(c) / deg_to_rad;
      }
    }
    Atom_Params.Code(a, 10) = 0.0;
    Atom_Params.Num(a, 10) = 0;
  }
}

// Atoms before+1..before+count of phase q; false when a bad code stopped it.
bool decode_atoms(int q, int count, int before, int& highest, bool clear) {
  const int jbt = Phase_Flags(q).Jbt;
  if (Phase_Flags(q).Hel == 1) phase_cosines(q);
  int level = 0;
  for (int a = before + 1; a <= before + count && a <= NATS; ++a) {
    const int nt = Atom_N_t(a);
    if (nt == 2 || nt == 3) level = std::max(level, 1);
    if (nt == 4 || nt == 5) level = std::max(level, 3);
    for (int k = 1; k <= NAT_P; ++k) {
      if (clear) Atom_Params.Code(a, k) = 0.0;
      if (!decode_value(Atom_Params.Value(a, k), Atom_Params.Code(a, k), Atom_Params.Num(a, k),
                        highest)) {
        Atom_Detail_Level(q) = level;
        return false;
      }
      if (std::fabs(Atom_Params.Value(a, k)) >= 1e-9 && k >= 9 && k <= 11)
        level = std::max(level, 2);
    }
    if (Phase_Flags(q).Hel == 1) tie_imaginary_moment(q, a);
  }
  if (std::abs(jbt) == 4) level = 1;
  Atom_Detail_Level(q) = level;
  return true;
}

bool decode_vectors(int q, int& highest, bool clear) {
  auto& V = Prop_Vectors;
  for (int v = 1; v <= code_places::vector_count(q); ++v)
    for (int c = 1; c <= 3; ++c) {
      if (clear) V.Code(c, v, q) = 0.0;
      if (!decode_value(V.Value(c, v, q), V.Code(c, v, q), V.Num(c, v, q), highest)) return false;
    }
  return true;
}

// The last population of a set is always fixed; without chirality the second values too.
bool decode_domains(int q, int& highest) {
  Magnetic_Domain_Set* s = code_places::domain_set(q);
  if (s == nullptr) return true;
  const int n = code_places::domain_count(*s);
  if (n < 1) return true;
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
      if (!decode_value(s->Population(k, d), s->Code(k, d), s->Num(k, d), highest)) return false;
  return true;
}

bool decode_pattern_blocks(int& highest) {
  for (int p = 1; p <= Num_Patterns; ++p) {
    const bool clear = Pattern_Flag(p) == 0;
    auto& P = Phase_Pattern_Params;
    for (int q = 1; q <= Nph; ++q)
      for (int k = 1; k <= MPAR; ++k) {
        if (clear) P.Code(q, k, p) = 0.0;
        if (!decode_value(P.Value(q, k, p), P.Code(q, k, p), P.Num(q, k, p), highest))
          return false;
      }
    for (int k = 1; k <= NGL; ++k) {
      if (clear) Pattern_Params.Code(k, p) = 0.0;
      if (!decode_value(Pattern_Params.Value(k, p), Pattern_Params.Code(k, p),
                        Pattern_Params.Num(k, p), highest))
        return false;
    }
  }
  return true;
}

void mark_inactive_phases() {
  for (int q = 1; q <= Nph; ++q) {
    bool active = false;
    for (int p = 1; p <= Num_Patterns; ++p)
      if (Contributes(q, p) + Pattern_Flag(p) == 2) active = true;
    Phase_Inactive(q) = active ? 0 : 1;
  }
}

// Steps over the phases and the patterns; false when a bad code outside the atoms stopped it.
bool decode_all(int& highest) {
  int before = 0;
  for (int q = 1; q <= Nph; ++q) {
    const bool inactive = Phase_Inactive(q) != 0;
    if (!code_places::atoms_undecoded(q))
      decode_atoms(q, Phase_Flags(q).Nat, before, highest, inactive);
    before += Phase_Flags(q).Nat;
    if (!decode_vectors(q, highest, inactive)) return false;
    if (!decode_domains(q, highest)) return false;
  }
  return decode_pattern_blocks(highest);
}

// After decoding: a value of the phases and patterns in use marked for refinement without a
// number.
bool marked_without_number() {
  auto marked = [](double m, int n) { return n == 0 && std::fabs(m) > 0.001; };
  int atoms = 0;
  for (int q = 1; q <= Nph; ++q) {
    atoms += std::max(Phase_Flags(q).Nat, 0);
    for (int v = 1; v <= std::min(Phase_Flags(q).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c)
        if (marked(Prop_Vectors.Code(c, v, q), Prop_Vectors.Num(c, v, q))) return true;
  }
  for (int a = 1; a <= std::min(atoms, NATS); ++a)
    for (int s = 1; s <= NAT_P; ++s)
      if (marked(Atom_Params.Code(a, s), Atom_Params.Num(a, s))) return true;
  for (int k = 1; k <= Num_Patterns; ++k) {
    for (int s = 1; s <= NGL; ++s)
      if (marked(Pattern_Params.Code(s, k), Pattern_Params.Num(s, k))) return true;
    for (int q = 1; q <= Nph; ++q)
      for (int s = 1; s <= MPAR; ++s)
        if (marked(Phase_Pattern_Params.Code(q, s, k), Phase_Pattern_Params.Num(q, s, k))) return true;
  }
  return false;
}

}  // namespace

void Decode_Codes() {
  const bool keep_off = !Aut && Refined_Count == 0;
  int flags = 0;
  for (int p = 1; p <= Num_Patterns; ++p) flags += Pattern_Flag(p);
  if (flags < Num_Patterns) Aut = true;
  mark_inactive_phases();
  int highest = 0;
  const bool complete = decode_all(highest);
  Codes_Decoded = true;
  if (!complete || Pcr_Error != 0) return;
  if (Aut || (Editor_Numbering && marked_without_number())) {
    Renumber_Codes(highest);
    if (Pcr_Error != 0) return;
  }
  Highest_Code_Number = highest;
  if (keep_off) {
    Refined_Count = 0;
    Aut = false;
  }
}

void Decode_Codes_Only(int& highest) {
  highest = 0;
  mark_inactive_phases();
  decode_all(highest);
}

void Decode_Phase_Atom_Codes(int phase, int count, int before, int& highest, bool clear) {
  if (code_places::atoms_undecoded(phase)) return;
  decode_atoms(phase, count, before, highest, clear);
}

void Get_Max_Code_Number(int& highest) {
  highest = 0;
  code_places::for_each_place(
      [&](double, double code, auto&) {
        const int n = Code_Number(code);
        if (n > highest) highest = n;
      },
      true);
}

int Code_Number(double w) {
  const double n = std::fabs(w) / 10.0;
  return n < static_cast<double>(INT_MAX) ? static_cast<int>(n) : INT_MAX;
}

double Code_Word_Of(int n, double m) {
  const double w = static_cast<double>(10 * n) + std::fabs(m);
  return m < 0.0 ? -w : w;
}

}  // namespace tavrel
