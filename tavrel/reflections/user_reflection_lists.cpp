// Reader of a user reflection list.
#include "tavrel/reflections/user_reflection_lists.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/listed_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/reflections/reflection_sort.h"
#include "tavrel/model/setup_data_types.h"
#include "tavrel/job/refinement_job.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double Rad = M_PI / 180.0;
// Row of Pattern_Params that ties d to x: x = dtt1 * d for time of flight, x = dtt1 / d for
// energy.
constexpr int Slot_Dtt1 = 2;

void listing(const std::string& s) { file_units::write_line(Unit::Listing, s); }

// The lines of the open reflection file, counted, with the items of a record gathered over as
// many lines as it needs.
struct Hkl_File {
  explicit Hkl_File(job::Refinement_Job& j) : J(j) {}
  job::Refinement_Job& J;
  std::string name;
  int line_no = 0;
  std::string line;

  bool next_line() {
    if (file_units::read_line(Unit::Hkl_Input, line) != file_units::IO_OK) return false;
    ++line_no;
    return true;
  }
  // Stops the run naming the file and the line where the record began.
  void bad(int at, const std::string& text) const {
    Write_Message(J, " => Reflection line: " + fixfmt::trimmed(text));
    Write_Message_Stop(J, " => Error reading the reflection file " + name + " at line " + std::to_string(at), true);
  }
  // The next record of ints integers and reals reals; false at the end of the file before it.
  bool record(int ints, int reals, std::vector<int>& iv, std::vector<double>& rv) {
    // Items are added line by line until the record is full; blank lines add none, and surplus
    // items on its last line are dropped. With ints = 4 and reals = 1, the lines "1 0 0 2" and
    // "35.5" make one record. A line one item short therefore also takes in the line after it, so
    // ints and reals must match the file.
    const std::size_t need = static_cast<std::size_t>(ints + reals);
    std::vector<std::string> items;
    int first = 0;
    std::string first_text;
    while (items.size() < need) {
      if (!next_line()) {
        if (items.empty()) return false;
        bad(first, first_text);  // the file ends inside a record
        return false;
      }
      for (std::string_view it : free_format_items(line)) items.emplace_back(it);
      if (first == 0 && !items.empty()) first = line_no, first_text = line;
    }
    iv.assign(static_cast<std::size_t>(ints), 0);
    rv.assign(static_cast<std::size_t>(reals), 0.0);
    bool ok = true;
    for (int k = 0; k < ints; ++k)
      ok = ok && parse_free_int(items[static_cast<std::size_t>(k)], iv[static_cast<std::size_t>(k)]);
    for (int k = 0; k < reals; ++k)
      ok = ok && parse_free_real(items[static_cast<std::size_t>(ints + k)], rv[static_cast<std::size_t>(k)]);
    if (!ok) bad(first, first_text);
    return ok;
  }
};

}  // namespace

void Read_Hkl_List(job::Refinement_Job& J, int pattern, int maxreflx, int phase) {
  const int p = pattern, f = phase;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(f);
  const int jbt = std::abs(pf.Jbt), irf = J.Control.Irf(f, p), uni = J.Control.Uni(p);
  const int nvk = std::min(std::abs(pf.Nvk), Max_Prop_Vectors);
  const auto& cell = J.Control.Phase_Cells(f);

  // 1. Preliminaries.
  const double ca = std::cos(cell.cell_ang[0] * Rad), cb = std::cos(cell.cell_ang[1] * Rad),
               cg = std::cos(cell.cell_ang[2] * Rad);
  // Cell volume from lengths and angles; 5, 6, 7 with right angles give 210. The max keeps a
  // negative number from getting under the root.
  const double V = cell.cell_len[0] * cell.cell_len[1] * cell.cell_len[2] *
                   std::sqrt(std::max(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg, 0.0));
  const int npts = J.Control.NPTS(p);
  // Mean spacing of the stored positions when there are at least two points, which also avoids a
  // division by zero; otherwise the Step of the control data.
  const double step = npts > 1 && J.Arrays.TXV.size() ? (J.Arrays.TXV(npts, p) - J.Arrays.TXV(1, p)) / (npts - 1) : J.Control.Step(p);
  // The phases of a pattern share one list, and this one starts after the n0 entries of the phases
  // before it, so their counts must already be set.
  int n0 = 0;
  for (int j = 1; j < f; ++j) n0 += J.Control.Phase_Refl_Count(j, p);

  // 2. Range by the x unit.
  const double l1 = J.Control.Lambda1(p), l2 = J.Control.Lambda2(p);
  const double dmin = J.Control.Dlim(p, f), dtt1 = J.Control.Pattern_Params.Value(Slot_Dtt1, p);
  double s_max = 0.0, x_min = 0.0, x_max = 0.0, rho = 0.0;
  switch (uni) {
    case 0: {
      // H is the width at Thmax from U tan^2 + V tan + W. The range grows by delta, at most 10
      // degrees, so that peaks centred just past its end still count: Thmax = 100, Wdt = 8 and H =
      // 0.25 give x_max = 102. Theta itself is held just below pi/2.
      const double th = J.Control.Thmax(p) / 2.0 * Rad, t = std::tan(th);
      const double H = std::sqrt(std::fabs((J.Setup.Pattern_UVW(1, 1, p) * t + J.Setup.Pattern_UVW(2, 1, p)) * t + J.Setup.Pattern_UVW(3, 1, p)));
      const double delta = jbt == Jbt_Matching_Fixed_Scale ? 0.0 : std::min(J.Control.Wdt(p) * H, 10.0);
      const double thl = std::min(th + delta / 2.0 * Rad, 1.5620697);
      s_max = std::sin(thl) / l1;
      if (dmin > 0.001) s_max = std::min(s_max, 0.5 / dmin);
      // At the same angle a shorter second wavelength reaches further: l1 = 1.6 and l2 = 0.8
      // double s_max.
      if (l2 > 0.0 && l2 < l1) s_max *= l1 / l2;
      x_min = J.Control.Thmin(p), x_max = 2.0 * thl / Rad;
      rho = step * V * 0.8772982 / (l1 * l1 * l1);
      break;
    }
    case 1: {
      // The smallest d of the range, lowered by a margin so that peaks just outside still count:
      // d0 = 0.55 gives 0.47, and d0 = 1.0 gives 0.85 with s_max = 0.588. The result is held at
      // 0.1 or more, and at the user's limit or more.
      const double d0 = J.Control.Thmin(p) / dtt1;
      double dl = d0 < 0.5 ? d0 - 0.05 : d0 < 0.6 ? d0 - 0.08 : d0 < 0.7 ? d0 - 0.1 : d0 - 0.15;
      dl = std::max(dl, 0.1);
      if (dmin > 0.001) dl = std::max(dl, dmin);
      s_max = 0.5 / dl;
      x_min = dl * dtt1, x_max = J.Control.Thmax(p);
      rho = step * V * 4.0 * M_PI / dtt1;
      break;
    }
    case 2:
      // Here d = dtt1 / x, so the highest energy gives the smallest d, and s = 1 / (2d).
      s_max = 0.5 * J.Control.Thmax(p) / dtt1;
      x_min = J.Control.Thmin(p), x_max = J.Control.Thmax(p);
      rho = step * V * 4.0 * M_PI / dtt1;
      break;
    case 3:
      // For this unit x is 4 pi s; for unit 4 it is 2s, that is 1/d. rho stays 0 for both.
      s_max = J.Control.Thmax(p) / (4.0 * M_PI);
      if (dmin > 0.001) s_max = std::min(s_max, 0.5 / dmin);
      x_min = J.Control.Thmin(p), x_max = J.Control.Thmax(p);
      break;
    case 4:
      s_max = 0.5 * J.Control.Thmax(p);
      if (dmin > 0.001) s_max = std::min(s_max, 0.5 / dmin);
      x_min = J.Control.Thmin(p), x_max = J.Control.Thmax(p);
      break;
    default: break;
  }

  // 3. The user's d limit.
  if (dmin > 0.001) {
    const auto F = [](double v) { return fixfmt::F(v, 14, 6); };
    listing(" => Reading of reflections limited by user to d > " + F(dmin) + " Angtroms");
    if (uni == 0) {
      // Bragg's law at the d limit: l1 = 1.5 and dmin = 1.5 give arg = 0.5 and 2theta = 60. With
      // arg above 1 no angle reaches that d, and 180 stands as the bound.
      const double arg = 0.5 * l1 / dmin;
      x_max = std::min(x_max, 2.0 * (arg > 1.0 ? 90.0 : std::asin(arg) / Rad));
      listing("                                2Theta(max) = " + F(x_max) + " degrees ");
    } else if (uni == 1) {
      x_min = std::max(x_min, dmin * dtt1);
      listing("                                T.O.F.(min) = " + F(x_min) + " micro-seconds ");
    } else if (uni == 2) {
      x_max = std::min(x_max, dtt1 / dmin);
      listing("                                Energy(max) = " + F(x_max) + " KeV ");
    }
  }

  // 4. The file, its header and propagation vectors.
  listing("");
  listing(" => Given Laue symmetry " + fixfmt::pad(J.Control.Phase_Space_Groups(f).Laue, 5) + " Indices are read from file");
  Hkl_File in{J};
  // The file is closed however the reading ends, a stop included.
  struct Close_Input {
    job::Refinement_Job& J;
    ~Close_Input() { Close_Run_File(J, Unit::Hkl_Input); }
  } close_input{J};
  const std::string given = fixfmt::trimmed(J.Control.Hkl_File(f, p));
  if (!given.empty()) {
    in.name = given;
    // The final list of the phase (option 10) may rewrite it, as the list found under the
    // code's own name.
    // The system's reason goes on a line of its own, before the message that stops the run.
    if (Open_Input_Unit(J, Unit::Hkl_Input, given, 10) != file_units::IO_OK) {
      if (const std::string why = Input_Failure_Text(J, given); !why.empty()) Write_Message(J, given + why);
      Write_Message_Stop(J, " => Error opening the file " + given, true);
    }
    listing(" => Reflections file name: " + given);
  } else {
    // Cleared first because it is tested right after the open; an error left from earlier would
    // stop the run here.
    J.Status.Run_Error = false;
    Open_Run_File(J, 6, p, f);
    if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
    in.name = file_units::name_of(Unit::Hkl_Input);
  }
  const bool magnetic_list = irf == 1 && jbt == Jbt_Magnetic;
  std::string header;
  // The first line is read past; the second is the header, or the third when the second starts
  // with '!'.
  if (in.next_line() && in.next_line()) {
    header = in.line;
    if (!header.empty() && header[0] == '!' && in.next_line()) header = in.line;
  }
  if (const std::size_t at = header.find("ATZ:"); at != std::string::npos) {
    double atz = 0.0;
    if (first_free_real(std::string_view(header).substr(at + 4), atz)) J.Control.ATZ(f) = atz;
  }
  // Columns 32 to 34 of the next line must hold the phase's own number of vectors; a missing line
  // or number stops the run as a wrong count does.
  if (nvk > 0) {
    int count = -1;
    if (!in.next_line() || !first_free_int(column_range(in.line, 32, 34), count) || count != nvk) {
      Write_Message(J, " => Header: " + header);
      Write_Message_Stop(J, " Wrong number of k-vectors!! ", true);
    }
    if (magnetic_list) in.next_line();
    // The file's vectors are only compared with those of the control data. A difference of 0.0001
    // or more warns once per vector, and the reflections below still use the supplied ones.
    for (int i = 1; i <= nvk; ++i) {
      std::vector<int> idx;
      std::vector<double> k;
      if (!in.record(1, 3, idx, k)) break;
      for (int c = 0; c < 3; ++c)
        if (std::fabs(k[static_cast<std::size_t>(c)] - J.Control.Prop_Vectors.Value(c + 1, i, f)) >= 0.0001) {
          Write_Message_Num(J, " Warning! difference between read and supplied K-vectors:", idx[0], 0.0, 1);
          break;
        }
    }
  }
  if (magnetic_list) in.next_line();

  // 5-7. The reflection lines.
  const int ints = nvk > 0 ? 5 : 4;
  const int reals = irf == 1 ? (pf.Sol == 1 ? 1 : 0) : irf == 2 ? 1 : 2;
  int n = n0;
  std::vector<int> iv;
  std::vector<double> rv;
  while (in.record(ints, reals, iv, rv)) {
    Listed_Reflection_Line line;
    line.h = iv[0], line.k = iv[1], line.l = iv[2];
    line.ivk = nvk > 0 ? iv[3] : 0;
    line.mult = iv[static_cast<std::size_t>(ints - 1)];
    if (irf == 1 && pf.Sol == 1) line.X = rv[0];
    if (irf == 2) line.Y = rv[0];
    if (irf == 3) line.A = rv[0], line.B = rv[1];
    line.H = {static_cast<double>(line.h), static_cast<double>(line.k), static_cast<double>(line.l)};
    // Real indices, hkl + k: 1 0 0 with vector (0.5, 0, 0) gives (1.5, 0, 0). Vector number 0, or
    // one beyond nvk, leaves hkl as it is.
    if (line.ivk >= 1 && line.ivk <= nvk)
      for (int c = 0; c < 3; ++c)
        line.H[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, line.ivk, f);
    // Set before the range test, so they hold the last line read even when that line is skipped.
    J.Reflections.Last_Hkl_Read = {line.h, line.k, line.l, line.ivk};
    J.Reflections.Last_Hkl_Read_Real = line.H;
    line.s = KSX_Reflections_Utilities::hs_r(line.H, cell);
    if (line.s > s_max) continue;
    // n includes the entries of the phases before this one. With maxreflx = 50 a line is still
    // taken at n = 48, and the run stops at n = 49.
    if (n > maxreflx - 2) {
      listing(" " + fixfmt::I(maxreflx, 4) + "  Too many reflections");
      Write_Message_Num(J, " Too many reflections", maxreflx, 0.0, 1);
      Write_Message_Num(J, " For pattern number: ", p, 0.0, 1);
      Write_Message_Stop(J, " Too many reflections ", true);
    }
    setup_listed_reflection(J, line, p, f, x_min, x_max, rho, n);
  }

  // 8. Count, summary and sort.
  J.Control.Phase_Refl_Count(f, p) = n - n0;
  listing("");
  listing(" => The Number of Reflections read for phase " + fixfmt::I(f, 5) + " and pattern# " + fixfmt::I(p, 3) +
          " is: " + fixfmt::I(J.Control.Phase_Refl_Count(f, p), 3));
  Close_Run_File(J, Unit::Hkl_Input);
  Sort_Reflections(J, p, maxreflx, f);
}

}  // namespace tavrel
