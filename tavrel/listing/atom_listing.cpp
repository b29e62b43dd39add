// Atom blocks of the cycle listing: phase heading, positions, displacement vectors, anisotropic
// factors or rigid-body internal coordinates, and form-factor parameters.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/displacement_eigen.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reflections/reflection_lists.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::I;

// Applies the refinement shifts to the atom parameters of a phase and prints them in the same
// pass, so a call changes J.Control.Atom_Params even when nothing is listed. List_Atom_Positions
// handles the low slots (position, B, occupancy, orientation), and List_Atom_Further_Blocks
// chooses among the displacement, anisotropic or rigid-body, and form-factor blocks. In each of
// them the slot is shifted first and printed afterwards, so the value shown is the new one. The
// Listed switch of the call opens the cycle listing, and Final opens the summary and, where Rpa is
// positive, the .rpa records.
constexpr double Rad_Deg = 57.29577951308232;

int abs_jbt(job::Refinement_Job& J, int ph) { return std::abs(J.Control.Phase_Flags(ph).Jbt); }
bool rigid_phase(job::Refinement_Job& J, int ph) { return abs_jbt(J, ph) == Jbt_Rigid_Body; }
bool stored_intensities(job::Refinement_Job& J, int ph) {
  return abs_jbt(J, ph) == Jbt_Matching_Fixed_Scale || abs_jbt(J, ph) == Jbt_Matching_Variable_Scale;
}
// Modes 1 and 5 count as magnetic by themselves, 10 and 15 only with a nonzero MagMat. The answer
// limits the slots that List_Atom_Positions shifts and can open the anisotropic block for atoms
// with N_type 3.
bool magnetic_phase(job::Refinement_Job& J, int ph) {
  const int j = abs_jbt(J, ph);
  return j == 1 || j == 5 || ((j == 10 || j == 15) && J.Control.Phase_Flags(ph).MagMat != 0);
}
bool any_pattern_active(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Pattern_Flag(p) != 0) return true;
  return false;
}
// Atoms are numbered through all phases: after phases of 4 and 6 atoms, phase 3 has offset 10 and
// its first atom is number 11. A phase without atoms adds nothing, and the loops from o + 1 to o +
// Nat then make no pass.
int atom_offset(job::Refinement_Job& J, int ph) {
  int o = 0;
  for (int k = 1; k < ph; ++k) o += J.Control.Phase_Flags(k).Nat;
  return o;
}
std::string label6(job::Refinement_Job& J, int a) { return fixfmt::pad(J.Control.Atom_Label(a), 6); }
// Standard deviation in units of the last digit, truncated toward zero.
long long trunc_dev(double s) { return static_cast<long long>(std::trunc(s)); }

// What the atoms of a phase carry: the decoded moment kind, or, when the decoder left none, 1
// for anisotropic or rigid-body atoms and 3 for form-factor atoms.
int moment_kind(job::Refinement_Job& J, int ph) {
  if (J.Control.Phase_Flags(ph).Moment_Kind != 0) return J.Control.Phase_Flags(ph).Moment_Kind;
  int kind = rigid_phase(J, ph) ? 1 : 0;
  const int o = atom_offset(J, ph);
  for (int a = o + 1; a <= o + J.Control.Phase_Flags(ph).Nat; ++a) {
    // One atom with N_type 4 or more settles the answer at once, whereas N_type 2 only sets it to
    // 1, because a later atom may still turn it into 3. Kind 4 can come only from the decoded
    // value above.
    if (J.Control.Atom_N_t(a) >= 4) return 3;
    if (J.Control.Atom_N_t(a) == 2) kind = 1;
  }
  return kind;
}

// Axis scales of the layer axis: the cell length of that axis, 1 for the others.
std::array<double, 3> axis_scales(job::Refinement_Job& J, int ph) {
  std::array<double, 3> s{1.0, 1.0, 1.0};
  const int ax = J.Reflections.Layer_Axis(ph);
  // With layer axis 3 and a cell length of 20, the scales are 1, 1, 20, and a fractional z of 0.1
  // prints as 2.0. An axis outside 1 to 3 leaves all scales at 1. The scales are applied to
  // printed numbers, never to the stored parameter.
  if (ax >= 1 && ax <= 3) s[static_cast<std::size_t>(ax - 1)] = J.Control.Phase_Cells(ph).cell_len[static_cast<std::size_t>(ax - 1)];
  return s;
}

// The zero defaults matter: a slot that is printed without having been shifted shows a zero shift
// and a zero deviation.
struct Slot_Result {
  double shift = 0.0, sigma = 0.0;
};

// Shifts one atom slot by the rule with relaxation factor r.
Slot_Result shift_atom_slot(job::Refinement_Job& J, int a, int slot, double r, Listing_Call& call) {
  Slot_Result res;
  const int n = J.Control.Atom_Params.Num(a, slot);
  const double m = Code_Multiplier(J.Control.Atom_Params.Code(a, slot), n);
  // The stored parameter itself is handed over together with the two result fields, so callers
  // must read the parameter after this step to get the shifted value.
  Shift_And_Record(J, J.Control.Atom_Params.Value(a, slot), n, m, r, res.shift, res.sigma, call);
  return res;
}

// Caps a deviation for printing. For B and occupancy, 0.999999 times 1000 truncates to 999, which
// fits the three-digit field in parentheses, where 1000 would not.
double shown(double s) { return s >= 1.0 ? 0.999999 : s; }

// Slots 7 and 8 hold orientation angles (radians inside the run, listed in degrees) only on the
// first atom of a group or molecule given in degrees, the atoms whose angles the set-up turned
// to radians; on the further atoms of a molecule they hold reference-atom numbers.
bool orientation_in_degrees(job::Refinement_Job& J, int a) {
  return J.Control.Atom_Orient_Code(a) > 0 && Label_Number_Is_One(J.Control.Atom_Label(a));
}

std::string triple(double v, double d, double s, int w, int dd) {
  return F(v, w, dd) + F(d, w, dd) + F(s, w, dd);
}

}  // namespace

void List_Atom_Positions(job::Refinement_Job& J, int ph, Listing_Call& call) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const bool rigid = rigid_phase(J, ph), stored = stored_intensities(J, ph);
  const auto s = axis_scales(J, ph);
  if (call.Listed) {
    Out_Line(" " + std::string(87, '-') + "\n => Phase " + I(ph, 2) + " Name: " +
             fixfmt::trimmed(fixfmt::pad(J.Control.Phase_Name(ph), 70)) + "\n " + std::string(87, '-'));
    if (!stored) {
      if (rigid)
        Out_Line(" => New parameters, shifts, and standard deviations\n\n"
                 " Atom        x1     dx1     sx1       y2     dy2     sy2       "
                 "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5\n"
                 "          Thet7     dP7     sT7     Phi8     dP8     sP8");
      else
        Out_Line(" => New parameters, shifts, and standard deviations\n\n"
                 " Atom        x       dx      sx       y       dy      sy       "
                 "z       dz      sz       B       dB      sB"
                 "      occ.    docc.   socc.\n");
    }
  }
  if (call.Final) {
    Sum_Line("\n" + std::string(78, '-') + "\n => Phase No. " + I(ph, 2) + " " +
             fixfmt::pad(J.Control.Phase_Name(ph), 40) +
             fixfmt::trimmed(fixfmt::pad(J.Control.Spg_Symbol(ph), 20)) + "\n" +
             std::string(78, '-') + "\n");
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      // A pattern that is switched off, or to which the phase does not contribute, gets no
      // reflection count.
      if (J.Control.Pattern_Flag(p) == 0 || J.Control.Contrib(ph, p) == 0) continue;
      // The count is followed by "/2" when the two wavelengths of the pattern differ by more than
      // 1.0e-6, and by blanks otherwise.
      const std::string mark = std::abs(J.Control.Lambda1(p) - J.Control.Lambda2(p)) > 1.0e-6 ? "/2" : "  ";
      Sum_Line(" =>  No. of reflections for pattern#: " + I(p, 3) + ":" +
               I(J.Control.Phase_Refl_Count(ph, p), 6) + mark + "\n");
    }
    if (J.Control.Rpa > 0) {
      // Phases 10 to 16 get two digits: one column would turn their number into an asterisk.
      Rpa_Line("PHAS" + I(ph, ph >= 10 ? 2 : 1) + " " + fixfmt::trimmed(fixfmt::pad(J.Control.Phase_Name(ph), 30)));
      Rpa_Line("SPGR " + fixfmt::trimmed(fixfmt::pad(J.Control.Spg_Symbol(ph), 20)));
      Rpa_Line("NATM " + I(fl.Nat, 4));
      Rpa_Line("COND " + I(fl.Jbt, 4) + I(moment_kind(J, ph), 4) + I(fl.Str, 4) + I(fl.Furth, 4));
    }
    if (!stored) {
      if (rigid)
        Sum_Line("\n   ==> ATOM PARAMETERS (Rigid Body description) :\n\n"
                 "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult\n"
                 "            Thet7   sT7    Phi8   sP8");
      else
        Sum_Line("\n ==> ATOM PARAMETERS:\n\n"
                 "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
    }
  }
  // Slots 6 to 8 are shifted only for phases that are not magnetic, and only while some pattern is
  // active. Otherwise the work stops at the occupancy, slot 5, and the entries of r above it keep
  // their zeros.
  const int K = (!magnetic_phase(J, ph) && any_pattern_active(J)) ? 8 : 5;
  const int o = atom_offset(J, ph);
  for (int a = o + 1; a <= o + fl.Nat; ++a) {
    std::array<Slot_Result, 9> r{};
    for (int k = 1; k <= K; ++k) {
      r[static_cast<std::size_t>(k)] = shift_atom_slot(J, a, k, J.Control.R_at, call);
      // The cap comes after the shift has been applied and recorded, so it alters the printed
      // deviation only.
      r[static_cast<std::size_t>(k)].sigma = shown(r[static_cast<std::size_t>(k)].sigma);
    }
    auto v = [&](int k) { return J.Control.Atom_Params.Value(a, k); };
    auto sg = [&](int k) { return r[static_cast<std::size_t>(k)].sigma; };
    auto dl = [&](int k) { return r[static_cast<std::size_t>(k)].shift; };
    if (call.Final && !stored && J.Control.Rpa > 0) {
      // The .rpa records carry the coordinates as stored. The layer-axis scale enters only the
      // listing and the summary, so the z of a layered phase can differ between them and this
      // record.
      std::string line = "ATOM " + label6(J, a);
      for (int k = 1; k <= 5; ++k) line += F(v(k), 10, 5);
      Rpa_Line(line + I(J.Control.Atom_In(a), 3) + I(J.Control.Atom_Fin(a), 3) + I(J.Control.Atom_Spc(a), 5));
      line = "SIGM     ";
      for (int k = 1; k <= 5; ++k) line += F(sg(k), 10, 5);
      Rpa_Line(line);
    }
    if (call.Listed) {
      std::string line = " " + label6(J, a) + "  ";
      for (int k = 1; k <= 5; ++k) {
        // Only x, y and z take the axis scale, and the same factor goes to value, shift and
        // deviation so that the three stay in one unit; B and occupancy pass unchanged.
        const double f = k <= 3 ? s[static_cast<std::size_t>(k - 1)] : 1.0;
        line += triple(v(k) * f, dl(k) * f, sg(k) * f, 8, 5) + " ";
      }
      Out_Line(line);
      if (rigid && any_pattern_active(J)) {
        line = std::string(9, ' ');
        for (int k = 7; k <= 8; ++k)
          line += (orientation_in_degrees(J, a)
                       ? triple(v(k) * Rad_Deg, dl(k) * Rad_Deg, sg(k) * Rad_Deg, 8, 3)
                       : triple(v(k), dl(k), sg(k), 8, 5)) +
                  " ";
        Out_Line(line);
      }
    }
    if (call.Final && !stored) {
      std::string line = " " + label6(J, a) + " ";
      for (int k = 1; k <= 3; ++k) {
        const double f = s[static_cast<std::size_t>(k - 1)];
        // The deviation is written in units of the fifth decimal, the last one shown: x = 0.25
        // with deviation 0.001234 prints 0.25000 with 123 in parentheses. The scale f has to be in
        // both numbers, or the digits would no longer belong together.
        line += F(v(k) * f, 8, 5) + "(" + I(trunc_dev(sg(k) * 100000.0 * f), 4) + ") ";
      }
      for (int k = 4; k <= 5; ++k) line += F(v(k), 6, 3) + "(" + I(trunc_dev(sg(k) * 1000.0), 3) + ") ";
      Sum_Line(line + I(J.Control.Atom_Mult(a), 4));
      if (rigid) {
        line = std::string(8, ' ');
        // Angles in degrees show three decimals, so the deviation factor is Rad_Deg times 1000:
        // 0.001 radian appears as 57 in parentheses. Slots that hold no such angle keep five
        // decimals and the factor 100000.
        for (int k = 7; k <= 8; ++k)
          line += orientation_in_degrees(J, a)
                      ? F(v(k) * Rad_Deg, 8, 3) + "(" + I(trunc_dev(sg(k) * 57295.77951308232), 4) + ") "
                      : F(v(k), 8, 5) + "(" + I(trunc_dev(sg(k) * 100000.0), 4) + ") ";
        Sum_Line(line);
      }
    }
  }
}

namespace {

// Displacement vectors of nuclear-and-magnetic phases.
void list_displacement_vectors(job::Refinement_Job& J, int ph, Listing_Call& call) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const int o = atom_offset(J, ph);
  if (call.Listed)
    Out_Line("\n\n => Atomic Displacement parameters, shifts, and standard deviations\n\n"
             " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         "
             "DPhas  dDPhas sDPhas");
  if (call.Final)
    Sum_Line("\n ==> Atomic Displacement parameters:\n\n"
             "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas\n");
  for (int a = o + 1; a <= o + fl.Nat; ++a) {
    const int K = J.Control.Atom_N_Dvec(a);
    // An atom without displacement vectors still gets one set of lines. The test k < K below then
    // keeps its slots from being shifted, and they print with zero shift and deviation.
    for (int k = 0; k < std::max(K, 1); ++k) {
      std::array<Slot_Result, 7> r{};
      for (int c = 0; c < 7; ++c) {
        // Each vector takes seven slots from 19 on: three real components, three imaginary ones
        // and the phase. The second vector (k = 1) therefore lies in slots 26 to 32, with its
        // phase in 32.
        const int slot = 19 + 7 * k + c;
        if (k < K) r[static_cast<std::size_t>(c)] = shift_atom_slot(J, a, slot, J.Control.R_at, call);
        r[static_cast<std::size_t>(c)].sigma = shown(r[static_cast<std::size_t>(c)].sigma);
      }
      auto trip = [&](int c) {
        return triple(J.Control.Atom_Params.Value(a, 19 + 7 * k + c), r[static_cast<std::size_t>(c)].shift,
                      r[static_cast<std::size_t>(c)].sigma, 8, 5) + " ";
      };
      auto pair = [&](int c) {
        return F(J.Control.Atom_Params.Value(a, 19 + 7 * k + c), 8, 5) + "(" +
               I(trunc_dev(r[static_cast<std::size_t>(c)].sigma * 100000.0), 4) + ") ";
      };
      const std::string lead = k == 0 ? " " + label6(J, a) + "  " : std::string(9, ' ');
      if (call.Listed) {
        Out_Line(lead + trip(0) + trip(1) + trip(2));
        Out_Line((k == 0 ? std::string(7, ' ') : std::string(9, ' ')) + trip(3) + trip(4) +
                 trip(5) + trip(6) + "  <-- imaginary component+phase");
      }
      if (call.Final) {
        Sum_Line(" " + label6(J, a) + "  " + pair(0) + pair(1) + pair(2));
        Sum_Line((k == 0 ? std::string(9, ' ') : std::string(7, ' ')) + pair(3) + pair(4) +
                 pair(5) + pair(6) + " <-- imaginary components");
      }
    }
  }
}

// Anisotropic temperature factors, or internal coordinates of rigid-body atoms.
void list_anisotropic_block(job::Refinement_Job& J, int ph, Listing_Call& call, int kind, const std::array<double, 3>& s) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const int o = atom_offset(J, ph);
  const bool rigid = rigid_phase(J, ph);
  // The block runs for kinds 1 and 4, and for a magnetic phase in which at least one atom has
  // N_type 3. In other cases the return below comes before any shift, so this block leaves the
  // slots untouched.
  bool run_b = kind == 1 || kind == 4;
  if (!run_b && magnetic_phase(J, ph))
    for (int a = o + 1; a <= o + fl.Nat; ++a) run_b = run_b || J.Control.Atom_N_t(a) == 3;
  if (!run_b) return;
  if (rigid) {
    if (call.Listed)
      Out_Line("\n Atom        r9       dr9       sr9     the10      dt10      st10     phi11      dP11      sP11\n"
               "           Xo12      dX12      sX12      Yo13      dY13      sY13      Zo14      dZ14      sZ14\n"
               "          Chi15      dC15      sC15\n");
    if (call.Final)
      Sum_Line("\n =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):\n\n"
               " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15\n"
               "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15\n");
  } else {
    if (call.Listed)
      Out_Line("\n Atom         B11      DB11      SB11       B22      DB22      SB22       B33      DB33      SB33\n"
               "              B12      DB12      SB12       B13      DB13      SB13       B23      DB23      SB23");
    if (call.Final)
      Sum_Line("\n =>   Anisotropic Betas*1E04\n\n"
               " Name        B11     B22     B33     B12     B13     B23  \n"
               "            sB11    sB22    sB33    sB12    sB13    sB23  \n");
  }
  // The two ranges overlap with different meanings: in a rigid-body phase slots 13 and 14 are
  // origin coordinates and 15 is the angle Chi, while elsewhere 13 to 18 are the anisotropic
  // factors. The test on rigid must therefore select both the range and the print format.
  const int first = rigid ? 9 : 13, last = rigid ? 15 : 18;
  for (int a = o + 1; a <= o + fl.Nat; ++a) {
    std::array<double, 19> v{}, d{}, sg{};
    for (int k = first; k <= last; ++k) {
      // These slots use the relaxation factor R_an, whereas positions and displacement vectors use
      // R_at. The value is copied on the next line, after the shift, so v holds the new one.
      const Slot_Result r = shift_atom_slot(J, a, k, J.Control.R_an, call);
      v[static_cast<std::size_t>(k)] = J.Control.Atom_Params.Value(a, k);
      d[static_cast<std::size_t>(k)] = r.shift;
      sg[static_cast<std::size_t>(k)] = r.sigma;
    }
    auto tr = [&](int k, double f, int w, int dd) {
      const auto u = static_cast<std::size_t>(k);
      return triple(v[u] * f, d[u] * f, sg[u] * f, w, dd);
    };
    if (!rigid) {
      if (call.Listed) {
        Out_Line(" " + label6(J, a) + tr(13, 1, 10, 6) + tr(14, 1, 10, 6) + tr(15, 1, 10, 6));
        Out_Line(std::string(7, ' ') + tr(16, 1, 10, 6) + tr(17, 1, 10, 6) + tr(18, 1, 10, 6));
      }
      if (call.Final) {
        std::string l1 = " " + label6(J, a) + " ", l2 = std::string(8, ' ');
        std::array<double, 6> beta{};
        for (int k = 13; k <= 18; ++k) {
          // Summary values are multiplied by 10000, so a factor of 0.0123 prints as 123.0. The
          // array beta collects them in the same scaled unit, in the order 11, 22, 33, 12, 13, 23,
          // for List_U_Eigen.
          l1 += F(v[static_cast<std::size_t>(k)] * 1.0e4, 8, 1);
          l2 += F(sg[static_cast<std::size_t>(k)] * 1.0e4, 8, 1);
          beta[static_cast<std::size_t>(k - 13)] = v[static_cast<std::size_t>(k)] * 1.0e4;
        }
        Sum_Line(l1);
        Sum_Line(l2);
        List_U_Eigen(J, ph, beta);
      }
    } else if (J.Control.Atom_Orient_Code(a) > 0) {
      const int t = J.Control.Atom_Coord_Type(a);
      // The coordinate type decides which internal coordinates are angles to be turned into
      // degrees: types 0 and 3 convert slots 10 and 11, type 1 converts neither, and any other
      // type converts slot 10 only. Slot 9 is never converted.
      const double ft = t == 1 ? 1.0 : Rad_Deg;
      const double fp = (t == 0 || t == 3) ? Rad_Deg : 1.0;
      if (call.Listed) {
        Out_Line(" " + label6(J, a) + tr(9, 1, 10, 6) + tr(10, ft, 10, 3) + tr(11, fp, 10, 3));
        Out_Line(std::string(7, ' ') + tr(12, s[0], 10, 6) + tr(13, s[1], 10, 6) + tr(14, s[2], 10, 6));
        Out_Line(std::string(7, ' ') + tr(15, Rad_Deg, 10, 3));
      }
      if (call.Final) {
        auto vf = [&](double x, int dd) { return " " + F(x, 9, dd); };
        Sum_Line(" " + label6(J, a) + vf(v[9], 5) + vf(sg[9], 5) + vf(v[10] * ft, 3) +
                 vf(sg[10] * ft, 3) + vf(v[11] * fp, 3) + vf(sg[11] * fp, 3));
        Sum_Line(std::string(7, ' ') + vf(v[12] * s[0], 5) + vf(sg[12] * s[0], 5) +
                 vf(v[13] * s[1], 5) + vf(sg[13] * s[1], 5) + vf(v[14] * s[2], 5) +
                 vf(sg[14] * s[2], 5) + vf(v[15] * Rad_Deg, 3) + vf(sg[15] * Rad_Deg, 3));
      }
    } else {
      if (call.Listed) {
        std::string l = " " + label6(J, a);
        int count = 0;
        for (int k = 9; k <= 15; ++k)
          for (const double x : {v[static_cast<std::size_t>(k)], d[static_cast<std::size_t>(k)],
                                 sg[static_cast<std::size_t>(k)]}) {
            // Seven slots with three numbers each make 21 numbers, printed as lines of 9, 9 and 3.
            // Testing before the number is appended keeps the last line from being flushed early;
            // the call after the loop writes it.
            if (count > 0 && count % 9 == 0) {
              Out_Line(l);
              l = std::string(7, ' ');
            }
            l += F(x, 10, 6);
            ++count;
          }
        Out_Line(l);
      }
      if (call.Final) {
        auto vf = [&](double x) { return " " + F(x, 9, 5); };
        Sum_Line(" " + label6(J, a) + vf(v[9]) + vf(v[10]) + vf(v[11]) + vf(v[12] * s[0]) +
                 vf(v[13] * s[1]) + vf(v[14] * s[2]));
        std::string l = std::string(7, ' ') + vf(v[15]);
        for (int k = 9; k <= 15; ++k) l += vf(sg[static_cast<std::size_t>(k)]);
        Sum_Line(l);
      }
    }
  }
}

// Form-factor parameters of atoms with N_type 4 or more.
void list_form_factor_block(job::Refinement_Job& J, int ph, Listing_Call& call) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const int o = atom_offset(J, ph);
  if (call.Listed)
    Out_Line("\n =>\n\n Form-Factor Parameters and ADPs:\n\n"
             " Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..\n\n"
             " Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23\n");
  if (call.Final)
    Sum_Line("\n =>Form-Factor Parameters and ADPs:\n\n"
             "Atom        f1        f2        f3        f4        f5        f6        f7\n"
             "           sf1       sf2       sf3       sf4       sf5       sf6       sf7\n"
             "            f8        f9       f10       f11       f12       f13       f14\n"
             "           sf8       sf9      sf10      sf11      sf12      sf13      sf14\n"
             "         bet11     bet22     bet33     bet12     bet13     bet23          \n"
             "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23          ");
  for (int a = o + 1; a <= o + fl.Nat; ++a) {
    // Atoms with a lower N_type are neither shifted nor printed here, even when another atom of
    // the phase opened the block.
    if (J.Control.Atom_N_t(a) < 4) continue;
    std::array<double, 51> d{}, sg{};
    for (int k = 13; k <= 50; ++k) {
      const int n = J.Control.Atom_Params.Num(a, k);
      const double m = Code_Multiplier(J.Control.Atom_Params.Code(a, k), n);
      double& val = J.Control.Atom_Params.Value(a, k);
      // The old value is kept because Shift_Value changes the parameter in place, and a shift that
      // is refused has to be undone.
      const double before = val;
      double sh = 0.0, sig = 0.0;
      Shift_Value(J, val, n, m, J.Control.R_an, sh, sig, call);
      // A shift of more than 10 in either direction is refused: the parameter goes back to its old
      // value, and shift and deviation become zero. A shift of exactly 10 is still accepted.
      if (std::abs(sh) > 10.0) {
        val = before;
        sh = 0.0;
        sig = 0.0;
        Write_Message(J, " Warning! A form-factor parameter is undergoing a crazy variation!");
        Write_Message(J, " Program is fixing such parameter to its previous value! ");
        Out_Line("\n ----> Warning! Some form-factor parameter is undergoing a crazy variation!\n"
                 "       Program is fixing such parameter to its previous value (s.d. unreliable)");
      }
      // Recording is a separate step here, unlike in shift_atom_slot, so that a refused shift is
      // recorded as zero with the restored value. Recording before the test would keep the refused
      // numbers.
      Record_Shift(J, val, n, m, sh, sig, call);
      d[static_cast<std::size_t>(k)] = sh;
      sg[static_cast<std::size_t>(k)] = sig;
    }
    auto val = [&](int k) { return J.Control.Atom_Params.Value(a, k); };
    auto tri = [&](int k) {
      return triple(val(k), d[static_cast<std::size_t>(k)], sg[static_cast<std::size_t>(k)], 12, 6);
    };
    // Puts two slots on a line, each with value, shift and deviation, so slots 13 to 32 fill ten
    // lines. Only the first line takes first_lead, normally the atom label; the call after the
    // loop writes the line still being filled.
    auto list_pairs = [&](int from, int to, const std::string& first_lead, const std::string& lead) {
      std::string l = first_lead;
      int on_line = 0;
      for (int k = from; k <= to; ++k) {
        if (on_line == 2) {
          Out_Line(l);
          l = lead;
          on_line = 0;
        }
        l += tri(k);
        ++on_line;
      }
      Out_Line(l);
    };
    // Prints either the values or the deviations of a range, so the calls come in pairs, values
    // first. Ranges of seven slots, such as 19 to 25, match the seven columns of the heading.
    auto sum_values = [&](int from, int to, const std::string& lead, bool sigma) {
      std::string l = lead;
      for (int k = from; k <= to; ++k)
        l += " " + F(sigma ? sg[static_cast<std::size_t>(k)] : val(k), 9, 5);
      Sum_Line(l);
    };
    if (call.Listed) list_pairs(13, 32, " " + label6(J, a), std::string(7, ' '));
    if (call.Final) {
      sum_values(19, 25, " " + label6(J, a), false);
      sum_values(19, 25, std::string(7, ' '), true);
      sum_values(26, 32, std::string(7, ' '), false);
      sum_values(26, 32, std::string(7, ' '), true);
    }
    const std::string typ = fixfmt::trimmed(J.Control.Atom_Typ(a));
    bool has_moment = false;
    double M = 0.0, sM = 0.0;
    if (typ == "DIPO" || typ == "DISP" || typ == "HXAP" || typ == "QUAD") {
      has_moment = true;
      M = val(19);
      sM = sg[19];
    } else if (typ == "MULT") {
      has_moment = true;
      // For this type the moment is the sum of two parameters, and their deviations are added
      // directly: 0.03 and 0.04 give 0.07. That is the largest deviation the sum can have, reached
      // when the two are fully correlated.
      M = val(19) + val(21);
      sM = sg[19] + sg[21];
      // Slots 33 to 50 were shifted above for every atom of this block but are printed only for
      // this type. In the summary the 18 slots split into rows of 7, 7 and 4.
      if (call.Listed) list_pairs(33, 50, std::string(5, ' '), std::string(5, ' '));
      if (call.Final) {
        sum_values(33, 39, std::string(5, ' '), false);
        sum_values(33, 39, std::string(5, ' '), true);
        sum_values(40, 46, std::string(5, ' '), false);
        sum_values(40, 46, std::string(5, ' '), true);
        sum_values(47, 50, std::string(5, ' '), false);
        sum_values(47, 50, std::string(5, ' '), true);
      }
    }
    // The summary shows slots 13 to 18 only for N_type 5; for other atoms of this block they are
    // shifted without appearing there.
    if (J.Control.Atom_N_t(a) == 5) {
      if (call.Listed) list_pairs(13, 18, " " + label6(J, a), std::string(7, ' '));
      if (call.Final) {
        sum_values(13, 18, " " + label6(J, a), false);
        sum_values(13, 18, std::string(5, ' '), true);
      }
    }
    if (has_moment) {
      const std::string l = std::string(8, ' ') + "Magnetic Moment: " + F(M, 10, 4) + " (+/- " +
                            F(sM, 10, 4) + ") Bohr magnetons\n";
      if (call.Listed) Out_Line(l);
      if (call.Final) Sum_Line(l);
    }
  }
}

}  // namespace

// These blocks print no phase heading of their own, so List_Atom_Positions has to run first for
// the output to stand under the right phase. Kind 4 goes through both the anisotropic and the
// form-factor block, while kind 1 goes through the anisotropic one alone. The axis scales are
// computed once here and are used by the rigid-body lines.
void List_Atom_Further_Blocks(job::Refinement_Job& J, int ph, Listing_Call& call) {
  if (stored_intensities(J, ph)) return;
  const auto s = axis_scales(J, ph);
  // Displacement vectors need both the modulated mode and a nonzero DepMat; without either, their
  // slots are not shifted by that block.
  if (abs_jbt(J, ph) == Jbt_Modulated && J.Control.Phase_Flags(ph).DepMat != 0) list_displacement_vectors(J, ph, call);
  const int kind = moment_kind(J, ph);
  list_anisotropic_block(J, ph, call, kind, s);
  if (kind == 3 || kind == 4) list_form_factor_block(J, ph, call);
}

}  // namespace tavrel
