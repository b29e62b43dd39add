/*
 * Produces the magnetic output of one phase from the reflection arrays and atom parameters held in
 * the job. Write_Mstf first has write_mstf_file list the vectors of every reflection of the phase,
 * when asked, and then builds the merged list: it filters by phase and F2, sorts within runs of
 * equal position, merges equal neighbours into Entry records, forms RF2 from them and prints them.
 * Both lists use vector_count and real_indices to turn integer indices and a propagation vector
 * into real indices. Write_Moment_Fourier stands apart: it reads atom parameters and writes only
 * to the listing.
 */
#include "tavrel/results/magnetic_files.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

using cd = std::complex<double>;
constexpr double Deg = 0.017453292519943295;

// Nvk can be negative, so its magnitude counts; the cap keeps the loops over vectors within
// Max_Prop_Vectors.
int vector_count(job::Refinement_Job& J, int ph) { return std::min(std::abs(J.Control.Phase_Flags(ph).Nvk), Max_Prop_Vectors); }

// Adds the propagation vector numbered by IHKL(i, p) to the integer indices: (1, 0, 0) with the
// vector (0.5, 0, 0) gives (1.5, 0, 0). A number of 0 or beyond Max_Prop_Vectors leaves the
// integers as they are, and IHKL is not read at all for a phase without vectors.
std::array<double, 3> real_indices(job::Refinement_Job& J, int ph, int i, int p, const Refl_Code_Fields& c) {
  std::array<double, 3> h = {double(c.H), double(c.K), double(c.L)};
  const int nu = vector_count(J, ph) > 0 ? J.Arrays.IHKL(i, p) : 0;
  if (nu >= 1 && nu <= Max_Prop_Vectors)
    for (int k = 0; k < 3; ++k) h[static_cast<std::size_t>(k)] += J.Control.Prop_Vectors.Value(k + 1, nu, ph);
  return h;
}

// Works with pattern index 1 throughout, which is why Write_Mstf calls it only for p == 1; n must
// be the reflection count of that pattern.
void write_mstf_file(job::Refinement_Job& J, int n, int ph) {
  const std::string name =
      KSX_String_Utilities::pack_string(fixfmt::trimmed(J.Status.File_Names(0)) + "_ph" + fixfmt::I(ph, 2) + ".mstf");
  // A unit number that stays negative counts as a failure and is tested before the open, so no
  // file is opened on it.
  int Mstf_Unit = 0;
  KSX_String_Utilities::get_logunit(Mstf_Unit);
  if (Mstf_Unit < 0 || Open_Output_Unit(J, Mstf_Unit, name, file_units::Mode::Replace) != file_units::IO_OK)
    Write_Message_Stop(J, " => Error opening the file: " + name + Open_Failure_Text(J, Mstf_Unit), true);
  const auto put = [&](const std::string& t) { file_units::write_line(Mstf_Unit, t); };
  put("   Magnetic structure factor and Magnetic Interaction vector from Tavrel  ");
  put("   They are calculated per a volume corresponding to the conventional crystallographic cell");
  put("");
  put("                                                  Real-Magnetic Structure Factor      Imag-Magnetic Structure Factor       Real-Magnetic Interaction Vector    "
      "Imag-Magnetic Interaction Vector");
  put("   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx         MIy         MIz           MpRx        MpRy        MpRz        MpIx        MpIy"
      "        MpIz        d-spacing");
  const auto& cell = J.Control.Phase_Cells(ph);
  for (int i = 1; i <= n; ++i) {
    const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(i, 1));
    if (c.Phase != ph) continue;
    const int nu = vector_count(J, ph) > 0 ? J.Arrays.IHKL(i, 1) : 0;
    const std::array<double, 3> h = real_indices(J, ph, i, 1, c);
    const double d = J.Arrays.REFS(i, 4, 1);
    // e is the index vector scaled by d, which makes it a unit vector along the scattering vector,
    // and q is e multiplied by GR. The interaction vector is M less its part along that direction.
    // For a cubic cell of edge 4 and (1, 0, 0), d = 4 gives e = (4, 0, 0) and, with 1/16 on the
    // diagonal of GR, q = (0.25, 0, 0). M = (2, 3, 0) then has sigma = 2 and leaves Mp = (0, 3,
    // 0).
    std::array<double, 3> e{}, q{};
    for (int k = 0; k < 3; ++k) e[static_cast<std::size_t>(k)] = d * h[static_cast<std::size_t>(k)];
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) q[static_cast<std::size_t>(k)] += cell.GR[k][j] * e[static_cast<std::size_t>(j)];
    std::array<cd, 3> M{}, Mp{};
    cd sigma = 0.0;
    for (int k = 0; k < 3; ++k) {
      // An unallocated Mhv is read as zero vectors, so the reflections are still listed.
      M[static_cast<std::size_t>(k)] = J.Arrays.Mhv.size() > 0 ? J.Arrays.Mhv(k + 1, i) : cd(0.0, 0.0);
      sigma += e[static_cast<std::size_t>(k)] * M[static_cast<std::size_t>(k)] / cell.cell_len[static_cast<std::size_t>(k)];
    }
    for (int k = 0; k < 3; ++k) {
      const double L = cell.cell_len[static_cast<std::size_t>(k)];
      // The components of M are lengths along the cell edges: dividing by L makes them fractions
      // of an edge, as q is, and the last factor turns the result back.
      Mp[static_cast<std::size_t>(k)] = (M[static_cast<std::size_t>(k)] / L - q[static_cast<std::size_t>(k)] * sigma) * L;
    }
    std::vector<double> re, im, pre, pim;
    for (int k = 0; k < 3; ++k) {
      re.push_back(M[static_cast<std::size_t>(k)].real());
      im.push_back(M[static_cast<std::size_t>(k)].imag());
      pre.push_back(Mp[static_cast<std::size_t>(k)].real());
      pim.push_back(Mp[static_cast<std::size_t>(k)].imag());
    }
    put(fixfmt::write("(4I4,2X,3F9.4,6F12.5,2X,6F12.5,2X,F12.5)", c.H, c.K, c.L, nu,
                      std::vector<double>(h.begin(), h.end()), re, im, pre, pim, d));
  }
  Close_Result_File(J, Mstf_Unit);
}

// A line of the magnetic reflection list: the coinciding reflections merged into it with their
// summed multiplicity, their summed F2 (for RF2) and the multiplicity-weighted sums of F2 that
// give the F2 of one reflection of the line.
struct Entry {
  int refl = 0, mult = 0;
  // fcalc and fobs enter RF2, while mfcalc and mfobs serve the printed F2 columns; mixing them up
  // would weight RF2 by multiplicity.
  double pos = 0.0, fcalc = 0.0, fobs = 0.0, mfcalc = 0.0, mfobs = 0.0;
  bool excluded = false;
};

}  // namespace

void Write_Mstf(job::Refinement_Job& J, int p, int n, int ph) {
  if (J.Reader.Save_Mag_Strf(ph) != 0 && p == 1) write_mstf_file(J, n, ph);

  // Cleared first so that the test below sees only the outcome of this open; a flag left set
  // earlier would stop the run here.
  J.Status.Run_Error = false;
  Open_Run_File(J, 10, p, ph);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  const int unit = Unit::Hkl_Phase;
  Put_Lines(unit, fixfmt::write("(A,I3,1X,A30)", "! Phase No: ", ph, fixfmt::pad(J.Control.Phase_Name(ph).substr(0, std::min<std::size_t>(30, J.Control.Phase_Name(ph).size())), 30)));
  // The kept reflections, in runs of equal position each ordered by decreasing F2.
  std::vector<int> kept;
  // Reflections with F2 below 0.001 are dropped, which also keeps the sum F1 + F2 in the merging
  // test above zero.
  for (int i = 1; i <= n; ++i)
    if (Decode_Refl_Code(J.Arrays.IREFS(i, p)).Phase == ph && J.Arrays.FF(i, p) >= 0.001) kept.push_back(i);
  // A run is measured from its first member, not from neighbour to neighbour: positions 10.0000,
  // 10.0008 and 10.0016 give a run of two and a new run starting at the third. Only following
  // entries are compared, so the list must come ordered by position.
  for (std::size_t a = 0; a < kept.size();) {
    std::size_t b = a + 1;
    while (b < kept.size() && std::abs(J.Arrays.REFS(kept[b], 2, p) - J.Arrays.REFS(kept[a], 2, p)) <= 0.001) ++b;
    // Puts equal intensities next to each other, which the merging needs because it compares a
    // reflection only with the one after it. Equal F2 keep their list order.
    std::stable_sort(kept.begin() + static_cast<long>(a), kept.begin() + static_cast<long>(b),
                     [&](int x, int y) { return J.Arrays.FF(x, p) > J.Arrays.FF(y, p); });
    a = b;
  }
  // Merging of coinciding reflections of equal intensity.
  std::vector<Entry> entries;
  Entry cur;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const int i = kept[k];
    const double obs = J.Arrays.BSFA.size() > 0 ? J.Arrays.BSFA(i, p) : 0.0;
    cur.fcalc += J.Arrays.FF(i, p);
    cur.fobs += obs;
    cur.mult += J.Arrays.MLT(i, p);
    cur.mfcalc += J.Arrays.MLT(i, p) * J.Arrays.FF(i, p);
    cur.mfobs += J.Arrays.MLT(i, p) * obs;
    // Stays true for the last kept reflection, so that the sums gathered in cur are always stored.
    bool closes = true;
    if (k + 1 < kept.size()) {
      const int j = kept[k + 1];
      const double F1 = J.Arrays.FF(i, p), F2 = J.Arrays.FF(j, p);
      // Merging goes on while the next position is less than 0.001 higher and the F2 differ by
      // less than 0.1 % of their mean: 100 and 100.04 (0.04 %) merge, 100 and 100.2 (0.2 %) do
      // not. The position difference is signed because the sort by F2 may put the higher position
      // first.
      closes = !(J.Arrays.REFS(j, 2, p) - J.Arrays.REFS(i, 2, p) < 0.001 && std::abs(F1 - F2) * 200.0 / (F1 + F2) < 0.1);
    }
    if (!closes) continue;
    // The last merged reflection stands for the whole line: its indices, position and d are the
    // ones used.
    cur.refl = i;
    cur.pos = J.Arrays.REFS(i, 2, p);
    // The zero shift is added before the comparison with the limits and excluded regions.
    // Positions exactly on a bound count as excluded.
    const double x = cur.pos + J.Control.Pattern_Params.Value(Slot_Zero, p);
    cur.excluded = x >= J.Control.Thmax(p) || x <= J.Control.Thmin(p);
    for (int r = 1; r <= J.Control.Nex(p) && r <= Max_Excluded; ++r)
      if (x >= J.Control.LowT(r, p) && x <= J.Control.HighT(r, p)) cur.excluded = true;
    entries.push_back(cur);
    cur = Entry{};
  }
  // The difference is taken per entry, after merging, because coinciding reflections cannot be
  // told apart. Observed 12 and 8 against calculated 10 and 10 contribute 0 when merged, but would
  // contribute 4 one by one.
  double num = 0.0, den = 0.0;
  for (const Entry& e : entries)
    if (!e.excluded) {
      num += std::abs(e.fcalc - e.fobs);
      den += e.fobs;
    }
  // Keeps the ratio defined when no entry contributes, as for an empty list, which then prints RF2
  // = 0.
  if (den < 1e-20) den = 1.0;
  Put_Lines(unit, fixfmt::write("(2I8,F8.2,A,F6.2)", static_cast<int>(entries.size()), J.Control.Numor(p), J.Control.Tsample(p),
                                " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", 100.0 * num / den));
  const int nvk = vector_count(J, ph);
  if (nvk > 0) {
    Put_Lines(unit, fixfmt::write("(A,I3)", " Number of propagation vectors:", nvk));
    Put_Lines(unit, "          Kx        Ky        Kz ");
    for (int j = 1; j <= nvk; ++j)
      Put_Lines(unit, fixfmt::write("(I3,2X,3F10.5)", j, J.Control.Prop_Vectors.Value(1, j, ph), J.Control.Prop_Vectors.Value(2, j, ph),
                                    J.Control.Prop_Vectors.Value(3, j, ph)));
    Put_Lines(unit, "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
  } else {
    Put_Lines(unit, "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
  }
  for (const Entry& e : entries) {
    const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(e.refl, p));
    // The F2 of one reflection, so that Mult*F2 sums over the file to that of the reflections:
    // the sums of the merged F2 beside a multiplicity that already counts them would give an
    // entry of n reflections n times their intensity (a plainly wrong result).
    const double fobs = e.mult != 0 ? e.mfobs / e.mult : e.fobs, fcalc = e.mult != 0 ? e.mfcalc / e.mult : e.fcalc;
    const std::string remark = e.excluded ? "Excluded from RF2" : std::string(17, ' ');
    const double d = J.Arrays.REFS(e.refl, 4, 1);
    if (nvk > 0) {
      const std::array<double, 3> h = real_indices(J, ph, e.refl, p, c);
      Put_Lines(unit, fixfmt::write("(4I4,I5,2F14.3,2X,3F8.4,F12.5,3X,A)", c.H, c.K, c.L, J.Arrays.IHKL(e.refl, p), e.mult,
                                    fobs, fcalc, std::vector<double>(h.begin(), h.end()), d, remark));
    } else {
      Put_Lines(unit, fixfmt::write("(3I4,I5,2F14.3,F12.5,3X,A)", c.H, c.K, c.L, e.mult, fobs, fcalc, d, remark));
    }
  }
  Close_Result_File(J, unit);
}

// A is the number of atoms before those of this phase: with A = 5 and Nat = 3, atoms 6 to 8 are
// listed. Slots 6 to 8 hold the real part, 9 to 11 the imaginary part and 12 the phase.
void Write_Moment_Fourier(job::Refinement_Job& J, int p, int ph, int A) {
  (void)p;
  Put_Lines(Unit::Listing, "");
  Put_Lines(Unit::Listing, " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  Put_Lines(Unit::Listing, "");
  Put_Lines(Unit::Listing, "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  Put_Lines(Unit::Listing, "");
  const auto& cell = J.Control.Phase_Cells(ph);
  for (int j = A + 1; j <= A + J.Control.Phase_Flags(ph).Nat; ++j) {
    // Reads three consecutive slots as modulus, azimuth and polar angle in degrees, forms the
    // Cartesian vector u and transforms it to cell components. A modulus of 2 with azimuth 0 and
    // polar angle 90 gives u = (2, 0, 0).
    const auto part = [&](int first) {
      const double m = J.Control.Atom_Params.Value(j, first), phi = J.Control.Atom_Params.Value(j, first + 1) * Deg,
                   th = J.Control.Atom_Params.Value(j, first + 2) * Deg;
      const std::array<double, 3> u = {m * std::sin(th) * std::cos(phi), m * std::sin(th) * std::sin(phi), m * std::cos(th)};
      std::vector<double> r(3, 0.0);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
          r[static_cast<std::size_t>(i)] += cell.Orth_Cr_cel[i][k] * cell.cell_len[static_cast<std::size_t>(k)] * u[static_cast<std::size_t>(k)];
      return r;
    };
    Put_Lines(Unit::Listing, fixfmt::write("(T6,A,7F10.4)", fixfmt::pad(J.Control.Atom_Label(j), 6), part(6), part(9),
                                           J.Control.Atom_Params.Value(j, 12)));
  }
}

}  // namespace tavrel
