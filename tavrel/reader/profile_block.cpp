// Profile and cell block of a phase: per contributing pattern the scale and shape line, the
// widths, the cell, preferred orientation and asymmetry, second-wavelength widths, additional
// shape terms, peak shifts, size and strain lines, further parameters and the cell set-up;
// after the last pattern the propagation vectors and the chirality lines.
#include <cmath>

#include "refine_support/ksx_propagation_vectors.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/phase_cell.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/job/refinement_job.h"
#include "text/fixed_format.h"

namespace tavrel {

using pcr::Fields;

namespace {

// The block being read: phase P in pattern N, and its values and codes by slot.
struct Block {
  job::Refinement_Job& J;
  int P = 1, N = 1;
  mutable int Cell_Line = 0;  // the line of the cell constants, named when the cell is refused
  // Both accessors return references into the phase-pattern table, so an assignment through a
  // const Block& changes the stored parameter at once.
  double& val(int slot) const { return J.Control.Phase_Pattern_Params.Value(P, slot, N); }
  double& code(int slot) const { return J.Control.Phase_Pattern_Params.Code(P, slot, N); }
};

// Values of the listed slots from one line, their codes from the next line.
bool read_pair(job::Refinement_Job& J, const Block& b, const std::vector<int>& slots, std::size_t fields = 0) {
  // fields may exceed the number of slots: both lines then carry that many reals and the surplus
  // is read and dropped, as for slots 60 to 63, which come from lines of six.
  if (fields == 0) fields = slots.size();
  const std::string t(fields, 'f');
  Fields f;
  if (!pcr::Find_Fmt(J, t, f)) return false;
  for (std::size_t k = 0; k < slots.size(); ++k) b.val(slots[k]) = f.f(static_cast<int>(k));
  if (!pcr::Find_Fmt(J, t, f)) return false;
  for (std::size_t k = 0; k < slots.size(); ++k) b.code(slots[k]) = pcr::Code_Word(J, f.f(static_cast<int>(k)));
  return true;
}

std::vector<int> run(int first, int n) {
  std::vector<int> s;
  for (int k = 0; k < n; ++k) s.push_back(first + k);
  return s;
}

bool read_run(job::Refinement_Job& J, const Block& b, int first, int n) { return read_pair(J, b, run(first, n)); }

// An axis takes a single line without codes. Only components 1 to 3 are filled here; cell_setup
// computes component 4 once the metric is known.
bool read_axis(job::Refinement_Job& J, const Block& b, ksx::Array<double, 2>& axis) {
  Fields f;
  if (!pcr::Find_Fmt(J, "fff", f)) return false;
  for (int c = 1; c <= 3; ++c) axis(c, b.P) = f.f(c - 1);
  return true;
}

// Laue-class strain pairs: field counts per line, from slot 18.
std::vector<int> strain_pairs(int e, int s) {
  // Each count is one pair of lines, and read_size_strain lays the groups end to end. With e = 1
  // and s = 4 the groups 5, 5 fill slots 18 to 27; another s adds a third group in 28 to 32.
  const bool harm = s == 4;
  switch (e) {
    case 1: return harm ? std::vector<int>{5, 5} : std::vector<int>{5, 5, 5};
    case 2: case -2: return {5, 4};
    case 3: return {6};
    case 4: case 5: case 6: case 7: return harm ? std::vector<int>{4, 4} : std::vector<int>{4};
    case 8: case 9: case 10: case 11: case 12:
      return harm ? std::vector<int>{4, 4} : std::vector<int>{3};
    case 13: case 14: return {5};
    default: return {};
  }
}

// The size model, the strain model and Str decide which optional lines are present, and the steps
// follow the file order. The head reader of the same pattern sets the two models, so it must have
// run before; the integrated head sets both to 0.
bool read_size_strain(job::Refinement_Job& J, const Block& b) {
  const int Z = J.Control.Phase_Flags(b.P).Size_Model;
  const int E = J.Reader.IstrainModel(b.P);
  const int S = J.Control.Phase_Flags(b.P).Str;
  Fields f;
  // A.
  if (S <= 1 || S == 4) {
    if (std::abs(Z) == 1) {
      if (!read_axis(J, b, J.Reader.Size_Axis)) return false;
    } else if (Z >= -9 && Z <= -2) {
      J.Reader.N_Plain_Size_Cond(b.P) = 0;
      // Z = -3 reads three condition lines and fills slots 51 to 53. Value and code share the line
      // with the eight integers, so no code line follows.
      for (int i = 1; i <= -Z; ++i) {
        if (!pcr::Find_Fmt(J, "iiiiiiiiff", f)) return false;
        for (int c = 1; c <= 8; ++c) J.Reader.Size_Conditions(c, i, b.P) = f.i(c - 1);
        b.val(50 + i) = f.f(8);
        b.code(50 + i) = pcr::Code_Word(J, f.f(9));
        if (f.i(3) == 0 && f.i(4) == 0 && f.i(5) == 0) ++J.Reader.N_Plain_Size_Cond(b.P);
      }
    } else if (std::abs(Z) >= 15 && Z != 30) {
      // Size model 30 is kept out of this branch because step B reads slots 51 to 56 for it;
      // otherwise its lines would be consumed twice. Models 15, 16 and 21, of either sign, have a
      // further pair of lines for slots 57 to 59.
      if (!read_run(J, b, 51, 6)) return false;
      const int az = std::abs(Z);
      if (az == 15 || az == 16 || az == 21)
        if (!read_run(J, b, 57, 3)) return false;
    }
    if (S == 0) {
      if (E == 7) {
        if (!read_axis(J, b, J.Reader.Strain_Axis)) return false;
      } else if (E > 8) {
        if (!read_run(J, b, 21, 5)) return false;
      }
    }
  }
  // B.
  if (S == 2 || Z == 30)
    if (!read_run(J, b, 51, 6)) return false;
  // C.
  if (std::abs(S) == 1 || S == 4) {
    if (E == 0) {
      if (!read_run(J, b, 21, 6) || !read_run(J, b, 27, 6)) return false;
    } else {
      if (S == -1)
        if (!read_run(J, b, 51, 6)) return false;
      // slot moves on by the size of the group just read: strain model 2 has groups of 5 and 4,
      // which go to slots 18 to 22 and 23 to 26.
      int slot = 18;
      for (int n : strain_pairs(E, S)) {
        if (!read_run(J, b, slot, n)) return false;
        slot += n;
      }
    }
  } else if (S == 3) {
    if (!read_run(J, b, 51, 6) || !read_run(J, b, 21, 6) || !read_run(J, b, 27, 6)) return false;
  }
  // D.
  if (E != 0 && J.Control.Phase_Npr(b.P, b.N) >= Npr_TCH_PV) {
    if (!pcr::Find_Fmt(J, "ff", f)) return false;
    b.val(33) = f.f(0);
    b.code(33) = pcr::Code_Word(J, f.f(1));
  }
  return true;
}

bool read_shift_lines(job::Refinement_Job& J, const Block& b) {
  Fields f;
  if (!pcr::Find_Fmt(J, "fffi", f)) return false;
  for (int k = 0; k < 3; ++k) b.val(38 + k) = f.f(k);
  J.Control.ModS(b.P) = f.i(3);
  if (!pcr::Find_Fmt(J, "fff", f)) return false;
  for (int k = 0; k < 3; ++k) b.code(38 + k) = pcr::Code_Word(J, f.f(k));
  const int m = J.Control.ModS(b.P);
  struct Rows {
    int quad;
    std::vector<int> quart;
  };
  auto laue_rows = [](int mods) -> Rows {
    switch (mods) {
      case 101: return {6, {5, 5, 5}};
      case 102: case -102: return {4, {5, 4}};
      case 103: return {3, {6}};
      case 104: case 105: case 106: case 107: return {2, {4}};
      case 108: case 109: case 110: case 111: case 112: return {2, {3}};
      case 113: case 114: return {1, {2}};
      default: return {0, {}};
    }
  };
  if (std::abs(m) == 1) return read_axis(J, b, J.Reader.Shift_Axis);
  // -102 has to be caught here; further down it would satisfy m < -10 and be refused as too many
  // conditions. The range test admits just the values that laue_rows lists, so its empty default
  // is not reached.
  if (m == -102 || (m >= 101 && m <= 114)) {
    const Rows r = laue_rows(m);
    if (!read_run(J, b, 64, r.quad)) return false;
    // The second set starts at slot 70 however few slots the first one used: ModS 102 fills 64 to
    // 67, then 70 to 74 and 75 to 78.
    int slot = 70;
    for (int n : r.quart) {
      if (!read_run(J, b, slot, n)) return false;
      slot += n;
    }
    return true;
  }
  if (m >= -10 && m <= -2) {
    for (int i = 1; i <= -m; ++i) {
      if (!pcr::Find_Fmt(J, "iiiiiff", f)) return false;
      for (int c = 1; c <= 5; ++c) J.Reader.Shift_Conditions(c, i, b.P) = f.i(c - 1);
      b.val(63 + i) = f.f(5);
      b.code(63 + i) = pcr::Code_Word(J, f.f(6));
    }
    return true;
  }
  if (m < -10) {
    pcr::Content_Error(J, {" Too many shift conditions! "});
    return false;
  }
  return true;
}

// Quadratic form in h, k, l with the coefficients in slots 6 to 11. It is meaningful only after
// cell_setup has put metric coefficients there in place of the edges and angles. The mixed terms
// carry no factor 2: 1 1 0 gives val(6) + val(7) + val(11).
double q_of(const Block& b, const double* hkl) {
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  return b.val(6) * h * h + b.val(7) * k * k + b.val(8) * l * l + b.val(9) * k * l + b.val(10) * h * l +
         b.val(11) * h * k;
}

// Slots 6 to 11 change meaning here: on entry they hold edges and angles, on success the
// coefficients from Metric_Coeffs. The cell itself stays available in Cell_Constants and
// Direct_Cell. A refused cell returns before the slots are overwritten.
bool cell_setup(job::Refinement_Job& J, const Block& b) {
  for (int c = 1; c <= 6; ++c) J.Control.Cell_Work(c) = b.val(5 + c);
  const auto& w = J.Control.Cell_Work;
  const auto impossible = [&] {
    pcr::Content_Error(J, {" Impossible cell of phase " + fixfmt::I(b.P, 2) + " for pattern " + fixfmt::I(b.N, 2) +
                        ": the angles" + fixfmt::F(w(4), 9, 3) + fixfmt::F(w(5), 9, 3) + fixfmt::F(w(6), 9, 3) +
                        " give a cell of no volume"});
    // The reader has moved past the cell line by now, so the error is pointed back to the line
    // that read_cell_lines noted.
    J.Reader.Input.Error_Line = b.Cell_Line;
    return false;
  };
  if (!Set_Phase_Cell(J, b.P, b.N)) {
    // With edges that can be those of a cell, what the set-up refused are the angles (flat
    // ones such as 120 120 120, or ones that close no cell): said as such.
    bool edges = true;
    for (int c = 1; c <= 3; ++c) edges = edges && w(c) > 0.0 && std::isfinite(w(c));
    if (edges) return impossible();
    pcr::Content_Error(J, {" The cell of phase " + fixfmt::I(b.P, 2) + " for pattern " +
                        fixfmt::I(b.N, 2) + " cannot be set up (singular metric)"});
    return false;
  }
  for (int c = 1; c <= 6; ++c) J.Reader.Direct_Cell(b.P, c, b.N) = J.Control.Cell_Work(c);
  b.val(6) = J.Control.Metric_Coeffs[0][0];
  b.val(7) = J.Control.Metric_Coeffs[1][1];
  b.val(8) = J.Control.Metric_Coeffs[2][2];
  b.val(9) = J.Control.Metric_Coeffs[1][2];
  b.val(10) = J.Control.Metric_Coeffs[0][2];
  b.val(11) = J.Control.Metric_Coeffs[0][1];
  // Component 4 holds the quadratic form of the axis. These three arrays have no pattern index, so
  // with several contributing patterns the value from the last one read stands.
  for (auto* axis : {&J.Reader.Strain_Axis, &J.Reader.Size_Axis, &J.Reader.Shift_Axis}) {
    const double hkl[3] = {(*axis)(1, b.P), (*axis)(2, b.P), (*axis)(3, b.P)};
    (*axis)(4, b.P) = q_of(b, hkl);
  }
  const int na = (J.Control.Nor(b.N) == 2 || J.Control.Nor(b.N) == 3) ? std::max(1, J.Reader.Naxes(b.P, b.N)) : 1;
  for (int m = 1; m <= na; ++m) {
    const double hkl[3] = {J.Reader.Pref_Axis(b.P, b.N, m, 1), J.Reader.Pref_Axis(b.P, b.N, m, 2), J.Reader.Pref_Axis(b.P, b.N, m, 3)};
    J.Reader.Pref_Axis(b.P, b.N, m, 4) = q_of(b, hkl);
  }
  return true;
}

// The cell line (with Cell_Info) and its codes.
bool read_cell_lines(job::Refinement_Job& J, const Block& b) {
  const int p = b.P, n = b.N;
  Fields f;
  if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
  b.Cell_Line = J.Reader.Input.Next;
  for (int k = 0; k < 6; ++k) {
    b.val(6 + k) = f.f(k);
    J.Control.Cell_Constants(p, k + 1, n) = f.f(k);
  }
  const std::size_t hash = f.Line.find('#');
  if (hash != std::string::npos && n == 1) J.Reader.Cell_Info(p) = f.Line.substr(hash, 80);
  // The cell of the reflection file may replace the one just read, so this comes before the range
  // check, which then covers whichever cell goes on to cell_setup.
  if (std::abs(J.Control.Phase_Flags(p).Jbt) == Jbt_Matching_Variable_Scale) Apply_Hkl_File_Cell(J, p, n);
  // Missing fields read as 0: a cell without edges or angles cannot be set up.
  if (b.val(6) <= 0.0 || b.val(7) <= 0.0 || b.val(8) <= 0.0 || b.val(9) <= 0.0 || b.val(10) <= 0.0 ||
      b.val(11) <= 0.0 || b.val(9) >= 180.0 || b.val(10) >= 180.0 || b.val(11) >= 180.0) {
    pcr::Content_Error(J, {" Wrong cell parameters of phase " + fixfmt::I(b.P, 2) + " for pattern " +
                        fixfmt::I(b.N, 2) + ": edges must be positive, angles between 0 and 180"});
    return false;
  }
  if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
  for (int k = 0; k < 6; ++k) b.code(6 + k) = pcr::Code_Word(J, f.f(k));
  return true;
}

}  // namespace

// Leaves the cell as it is unless the header has CELL: followed by six readable numbers that
// differ enough. The comparison uses slots 6 to 11, so it must run while they still hold edges and
// angles, that is before cell_setup.
void Apply_Hkl_File_Cell(job::Refinement_Job& J, int p, int n) {
  const std::string name = pcr::Trim(J.Control.Hkl_File(p, n));
  if (name.empty()) return;
  const std::string line = Hkl_File_Header(J, name, "cell parameters");
  const std::size_t at = line.find("CELL:");
  if (at == std::string::npos) return;
  std::vector<double> cell;
  if (pcr::Read_Reals(std::string_view(line).substr(at + 5), 6, cell) != 6) return;
  double diff = 0.0;
  for (int k = 0; k < 6; ++k) diff += std::abs(cell[k] - J.Control.Phase_Pattern_Params.Value(p, 6 + k, n));
  // diff adds the absolute differences of edges and angles alike: three edges off by 0.5 give 1.5
  // and the cell stays, while one angle off by 5 is enough to replace it. The negated test also
  // returns when the sum is not a number.
  if (!(diff > 4.0)) return;
  for (int k = 0; k < 6; ++k) {
    J.Control.Phase_Pattern_Params.Value(p, 6 + k, n) = cell[k];
    J.Control.Cell_Constants(p, k + 1, n) = cell[k];
  }
}

namespace {

// Rows 1 to 7 of the powder form.
bool read_powder_head(job::Refinement_Job& J, const Block& b) {
  const int p = b.P, n = b.N;
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  const int npr = J.Control.Phase_Npr(p, n);
  Fields f;
  // Row 1.
  if (!pcr::Find_Fmt(J, "ffffffi", f)) return false;
  b.val(1) = f.f(0);
  b.val(17) = f.f(1);
  b.val(2) = f.f(2);
  b.val(18) = f.f(3);
  b.val(19) = f.f(4);
  b.val(20) = f.f(5);
  J.Reader.IstrainModel(p) = f.i(6);
  ph.Strain_Model = f.i(6);
  if (npr < Npr_Tripled_PV || npr == Npr_TCH_PV) b.val(17) = 0.0;
  else if (npr == Npr_Pseudo_Voigt) b.val(17) = std::max(b.val(17), 1.0e-5);
  if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
  const int c1[6] = {1, 17, 2, 18, 19, 20};
  for (int k = 0; k < 6; ++k) b.code(c1[k]) = pcr::Code_Word(J, f.f(k));
  if (npr < Npr_Tripled_PV)
    for (int s : {17, 18, 19, 20}) b.code(s) = 0.0;
  // Row 3.
  if (std::abs(ph.Jbt) == Jbt_Matching_Fixed_Scale && J.Control.Uni(n) == 1) b.val(17) = b.code(17) = 0.0;
  // Row 4.
  if (!pcr::Find_Fmt(J, "fffffffi", f)) return false;
  // Slot 51 is also the first slot of the size lines, so read_size_strain replaces the value read
  // here when the size model or Str calls for those lines.
  const int w[7] = {3, 4, 5, 15, 16, 34, 51};
  double sum = 0.0;
  for (int k = 0; k < 7; ++k) {
    b.val(w[k]) = f.f(k);
    sum += std::abs(f.f(k));
  }
  ph.Size_Model = f.i(7);
  // Absolute values are summed so that terms of opposite sign cannot cancel. Seven zeros stop the
  // reading only when Res is 0, because a resolution file can supply the widths instead.
  if (sum < 1.0e-6 && J.Control.Res(n) == 0) {
    pcr::Content_Error(J, {" Zero half-width parameters for phase" + fixfmt::I(p, 2) +
                            " and NO resolution-file provided! ",
                        " Please provide a resolution file (Res/=0) or give appropriate values "
                        "for U,V,W,X,Y .."});
    return false;
  }
  if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
  for (int k = 0; k < 7; ++k) b.code(w[k]) = pcr::Code_Word(J, f.f(k));
  // Row 5.
  if (npr == Npr_Split_PV || J.Control.Uni(n) == 1)
    if (!read_run(J, b, 46, 5)) return false;
  // Row 6.
  if (!read_cell_lines(J, b)) return false;
  // Row 7.
  if (npr == Npr_TCH_PV) {
    // This profile has two more fields, slots 41 and 42. With Uni = 1 the lines are still read, to
    // keep the reader in step with the file, and then all but slots 12 and 13 are zeroed.
    if (!read_pair(J, b, {12, 13, 14, 35, 36, 37, 41, 42})) return false;
    if (J.Control.Uni(n) == 1)
      for (int s : {14, 35, 36, 37, 41, 42}) b.val(s) = b.code(s) = 0.0;
  } else {
    if (!read_pair(J, b, {12, 13, 14, 35, 36, 37})) return false;
  }
  if (J.Control.Uni(n) == 1 && npr == Npr_TOF_Exp_PV_Thermal)
    if (!read_pair(J, b, {60, 61, 62, 63}, 6)) return false;
  if (J.Control.Ph_Shift(p, n) != 0)
    if (!read_run(J, b, 95, 3)) return false;
  if (J.Control.Nor(n) == 1) {
    if (b.val(12) < 1.0e-5) b.val(12) = 1.0;
  } else if (J.Control.Nor(n) == 2 || J.Control.Nor(n) == 3) {
    if (!pcr::Find_Fmt(J, "ii", f)) return false;
    J.Reader.Naxes(p, n) = f.i(0);
    J.Reader.N_Int_steps(p, n) = f.i(1);
    if (J.Reader.N_Int_steps(p, n) == 0 && J.Control.Nor(n) == 3) J.Reader.N_Int_steps(p, n) = 20;
    // A negative count is refused too: the code cleared after the last axis would be that of
    // another parameter (slot 84 + 2 naxes below the fractions), which would silently no longer
    // be refined, or one before the first slot.
    if (J.Reader.Naxes(p, n) > 5 || J.Reader.Naxes(p, n) < 0) {
      J.Reader.Pcr_Error = -2;
      J.Reader.Pcr_Messages = {"  Maximum 5 preferred orientation directions"};
      return false;
    }
    // Axis m owns slots 83 + 2m and 84 + 2m: axis 1 has 85 and 86, axis 5 has 93 and 94. A sixth
    // axis would run into 95 to 97, which the Ph_Shift lines fill.
    for (int m = 1; m <= J.Reader.Naxes(p, n); ++m) {
      if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
      for (int c = 1; c <= 3; ++c) J.Reader.Pref_Axis(p, n, m, c) = f.f(c - 1);
      b.val(83 + 2 * m) = f.f(3);
      b.code(83 + 2 * m) = pcr::Code_Word(J, f.f(4));
      b.val(84 + 2 * m) = f.f(5);
      b.code(84 + 2 * m) = pcr::Code_Word(J, f.f(6));
      if (b.val(83 + 2 * m) < 1.0e-5) b.val(83 + 2 * m) = 1.0;
    }
    // The fraction of the last axis is kept out of the refinement whatever code the file gave:
    // with two axes the code of slot 88 is cleared.
    if (J.Reader.Naxes(p, n) >= 1) b.code(84 + 2 * J.Reader.Naxes(p, n)) = 0.0;
  }
  return true;
}

// Rows 1 to 7 of the integrated form: scale factors or domain fractions, extinction, cell
// (not refined) and the x-Lambda/2 line.
bool read_integrated_head(job::Refinement_Job& J, const Block& b) {
  const int p = b.P, n = b.N;
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  const int npr = J.Control.Phase_Npr(p, n);
  const bool irf4 = std::abs(J.Control.Irf(p, n)) == 4;
  Fields f;
  J.Reader.IstrainModel(p) = 0;
  ph.Strain_Model = 0;
  const std::vector<int> first{1, 2, 3, 4, 5, 12};
  if (ph.N_Domains == 0) {
    // Only a phase without domains has the number of scale factors at the end of this line; with
    // domains the stored count is left alone and nsf below is 0.
    if (!pcr::Find_Fmt(J, "ffffffi", f)) return false;
    J.Control.Num_ScaleFact(p, n) = f.i(6);
  } else {
    if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
  }
  for (int k = 0; k < 6; ++k) b.val(first[static_cast<std::size_t>(k)]) = f.f(k);
  if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
  for (int k = 0; k < 6; ++k) b.code(first[static_cast<std::size_t>(k)]) = pcr::Code_Word(J, f.f(k));
  const int nsf = ph.N_Domains == 0 ? J.Control.Num_ScaleFact(p, n) : 0;
  const int dom = ph.N_Domains;
  // The first line holds six numbers and a further pair of lines six more. Fourteen scale factors
  // need two extra pairs, for slots 20 to 25 and 26 to 31. More than six domains bring extra lines
  // only when |Irf| is 4.
  if (nsf > 6 || (dom > 6 && irf4)) {
    if (!read_run(J, b, 20, 6)) return false;
    if (nsf > 12 || dom > 12) {
      if (!read_run(J, b, 26, 6)) return false;
      if (nsf > 18 || dom > 18)
        if (!read_pair(J, b, {32, 33, 34, 36, 37, 38})) return false;
    }
  }
  if (std::abs(ph.Jbt) == Jbt_Matching_Fixed_Scale && J.Control.Uni(n) == 1) b.val(17) = b.code(17) = 0.0;
  ph.Size_Model = 0;
  if (!pcr::Find_Fmt(J, "fffffffi", f)) return false;
  for (int k = 0; k < 7; ++k) b.val(13 + k) = f.f(k);
  ph.Ext_Model = f.i(7);
  if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
  for (int k = 0; k < 7; ++k) b.code(13 + k) = pcr::Code_Word(J, f.f(k));
  if (std::abs(b.code(13)) > 0.001 && ph.Ext_Model == 0) ph.Ext_Model = 1;
  if (!irf4 && (npr == Npr_Split_PV || J.Control.Uni(n) == 1))
    if (!read_run(J, b, 46, 5)) return false;
  if (!read_cell_lines(J, b)) return false;
  for (int k = 6; k <= 11; ++k) b.code(k) = 0.0;
  return read_run(J, b, 35, 5);
}

// The order of the rows is that of the file, and later steps lean on earlier ones. The head sets
// the size and strain models that steer row 11. cell_setup comes after the shift and size lines
// because it needs their axes, and because it overwrites the cell in slots 6 to 11. Special
// reflections come last, behind the slots of the further parameters.
bool read_pattern(job::Refinement_Job& J, int p, int n) {
  const Block b{J, p, n};
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  const int npr = J.Control.Phase_Npr(p, n);
  Fields f;
  if (std::abs(J.Control.Irf(p, n)) == 4 || J.Control.Cry == Cry_Single_Crystal) {
    if (!read_integrated_head(J, b)) return false;
  } else if (!read_powder_head(J, b)) {
    return false;
  }
  // Row 8.
  if (J.Control.Lambda2_UVW(n) != 0)
    if (!read_run(J, b, 43, 3)) return false;
  // Row 9.
  if (npr_has_shape_line(npr)) {
    if (!pcr::Find_Fmt(J, "ffff", f)) return false;
    b.val(41) = f.f(0);
    b.code(41) = pcr::Code_Word(J, f.f(1));
    b.val(42) = f.f(2);
    b.code(42) = pcr::Code_Word(J, f.f(3));
  }
  // Row 10.
  if (ph.Sol == 1)
    if (!read_shift_lines(J, b)) return false;
  // Row 11.
  if (!read_size_strain(J, b)) return false;
  // Row 12.
  if (ph.Furth != 0 && std::abs(ph.Jbt) == Jbt_Rigid_Body) {
    // Further parameters start at slot 98, so 97 + Furth must not pass MPAR, or the loop would
    // write beyond the slots of the phase.
    if (ph.Furth < 0 || ph.Furth > MPAR - 97) {
      pcr::Content_Error(J, {" Too many further parameters (Furth) in phase " + fixfmt::I(p, 2)});
      return false;
    }
    for (int i = 1; i <= ph.Furth; ++i) {
      if (!pcr::Find_Fmt(J, "9ff", f)) return false;
      J.Control.Further_Param_Name(97 + i, p) = fixfmt::pad(f.t(0), 14);
      b.val(97 + i) = f.f(1);
      b.code(97 + i) = pcr::Code_Word(J, f.f(2));
    }
    // Read_Special_Reflections counts its slots from here: Furth = 4 uses 98 to 101, and special
    // reflections begin no earlier than 102.
    J.Control.Last_Further_Slot(p) = 97 + ph.Furth;
  }
  // Row 13.
  if (!cell_setup(J, b)) return false;
  // Row 14.
  Read_Special_Reflections(J, p, n);
  if (J.Reader.Pcr_Error != 0) return false;
  return true;
}

bool read_propagation_vectors(job::Refinement_Job& J, int p) {
  const Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  if (ph.Nvk == 0) return true;
  Fields f;
  for (int k = 1; k <= ph.Nvk; ++k) {
    if (!pcr::Find_Fmt(J, "fff", f)) return false;
    for (int c = 1; c <= 3; ++c) J.Control.Prop_Vectors.Value(c, k, p) = f.f(c - 1);
    if (!pcr::Find_Fmt(J, "fff", f)) return false;
    for (int c = 1; c <= 3; ++c) J.Control.Prop_Vectors.Code(c, k, p) = pcr::Code_Word(J, f.f(c - 1));
  }
  if (std::abs(ph.Jbt) != Jbt_Magnetic) return true;
  J.Reader.Chiral_Flag(p) = 0;
  std::string lattice = J.Control.Phase_Space_Groups(p).Lattice_Letter;
  if (lattice.empty() || lattice == "?") lattice = J.Control.Spg_Symbol(p).substr(0, 1);
  for (int k = 1; k <= ph.Nvk; ++k) {
    const std::array<double, 3> kv = {J.Control.Prop_Vectors.Value(1, k, p),
                                      J.Control.Prop_Vectors.Value(2, k, p),
                                      J.Control.Prop_Vectors.Value(3, k, p)};
    if (!KSX_Propagation_Vectors::Test_K_Minus_K(kv, lattice)) {
      J.Reader.Chiral_Flag(p) = 1;
      break;
    }
  }
  if (J.Reader.Chiral_Flag(p)) {
    // Chirality lines are optional, so one line is read ahead. If it does not contain "Chiral" in
    // its first 512 characters, Step_Back returns it for the next reader and the flag is cleared;
    // without the step back that line would be lost. At the end of the input there is nothing to
    // return.
    std::string line;
    if (!pcr::Read_Line(J, line)) {
      J.Reader.Chiral_Flag(p) = 0;
    } else if (line.substr(0, 512).find("Chiral") != std::string::npos) {
      // One line is expected for each pattern, including those to which the phase does not
      // contribute. Slot 39 is also filled by read_shift_lines, and the value given here replaces
      // that one.
      for (int n = 1; n <= J.Control.Pattern_Count; ++n) {
        if (!pcr::Find_Fmt(J, "ff", f)) return false;
        J.Control.Phase_Pattern_Params.Value(p, 39, n) = f.f(0);
        J.Control.Phase_Pattern_Params.Code(p, 39, n) = pcr::Code_Word(J, f.f(1));
      }
    } else {
      J.Reader.Chiral_Flag(p) = 0;
      pcr::Step_Back(J);
    }
  }
  for (int n = 1; n <= J.Control.Pattern_Count; ++n)
    if (J.Control.Irf(p, n) == 0) J.Control.Irf(p, n) = -1;
  return true;
}

}  // namespace

void Read_Special_Reflections(job::Refinement_Job& J, int p, int n) {
  const int count = J.Control.Nsp_Ref(p, n);
  if (count <= 0) return;
  int d = 0;
  // d counts the special reflections of the earlier phases in this pattern, and their room is left
  // free in this phase too. With Last_Further_Slot 97, d = 2 and count = 3, the first reflection
  // gets slots 104 to 106 and the last ends at 112, which is the number checked against MPAR.
  // Negative counts add nothing.
  for (int q = 1; q < p; ++q) d += std::max(J.Control.Nsp_Ref(q, n), 0);
  if (J.Control.Last_Further_Slot(p) + 3 * (d + count) > MPAR) {
    pcr::Content_Error(J, {" Too many special reflections in phase " + fixfmt::I(p, 2) +
                        ": their parameters exceed the phase's slots"});
    return;
  }
  auto& hkl = J.Reflections.Special_Hkl(p, n);
  hkl.assign(static_cast<std::size_t>(std::max(80, count)), std::array<int, 4>{});
  Fields f;
  for (int i = 1; i <= count; ++i) {
    if (!pcr::Find_Fmt(J, "iiiiffffff", f)) return;
    hkl[static_cast<std::size_t>(i - 1)] = {f.i(0), f.i(1), f.i(2), f.i(3)};
    const int s = J.Control.Last_Further_Slot(p) + 3 * (d + i);
    for (int k = 0; k < 3; ++k) {
      J.Control.Phase_Pattern_Params.Value(p, s - 2 + k, n) = f.f(4 + 2 * k);
      J.Control.Phase_Pattern_Params.Code(p, s - 2 + k, n) = pcr::Code_Word(J, f.f(5 + 2 * k));
    }
  }
  hkl.resize(static_cast<std::size_t>(count));
}

// A pattern to which the phase does not contribute has no lines in the block and is skipped
// without reading. A failure in one pattern ends the block, so the propagation vectors are not
// looked for at a wrong place in the file.
void Read_Pcr_Profile(job::Refinement_Job& J, int p) {
  for (int n = 1; n <= J.Control.Pattern_Count; ++n) {
    if (J.Control.Contrib(p, n) == 0) continue;
    if (!read_pattern(J, p, n)) return;
  }
  read_propagation_vectors(J, p);
}

}  // namespace tavrel
