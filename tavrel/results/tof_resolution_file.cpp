/*
 * Writes a text table of peak-shape values against d-spacing, one section per selected pattern,
 * while the main pass runs. The calls must come in order: open, then header, reflection lines and
 * end for a pattern, and close after the last one. They share the unit, line count and last
 * written d-spacing kept in J.Results, and a negative unit turns the later calls into no-ops, so a
 * failed open needs no handling by the caller.
 */
#include "tavrel/results/tof_resolution_file.h"

#include <cmath>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr int Dtt1_Slot = 2, Dtt2_Slot = 3;

Tof_Resolution_File_State& state(job::Refinement_Job& J) { return J.Results.Tof_Resolution_File; }

bool switch_of(job::Refinement_Job& J, int u) { return J.Control.Res(u) == 0 && J.Control.Uni(u) == 1; }

void add(job::Refinement_Job& J, const std::string& line) { file_units::write_line(state(J).unit, line); }

}  // namespace

// The file is opened before the main pass and written as it goes; it replaces an earlier one
// when it is closed.
void Open_Tof_Resolution_File(job::Refinement_Job& J) {
  Tof_Resolution_File_State& f = state(J);
  f = Tof_Resolution_File_State{};
  bool wanted = false;
  for (int u = 1; u <= NPATT; ++u)
    if (switch_of(J, u)) wanted = true;
  if (!wanted) return;
  f.unit = Open_Result_File(J, "TOF_irf_file.irf");
  if (f.unit < 0) return;
  add(J, "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  add(J, "! To be used with function NPROF=9 in Tavrel (Res=5)");
}

void Tof_Resolution_Bank_Header(job::Refinement_Job& J, int u) {
  Tof_Resolution_File_State& f = state(J);
  if (f.unit < 0 || !switch_of(J, u)) return;
  add(J, fixfmt::write("(a,i2)", "! ----------------------------------------------------  Bank", u));
  add(J, "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  add(J, "NPROF   9");
  add(J, "!       Tof-min(us)       step      Tof-max(us)");
  add(J, fixfmt::write("(a,3f14.5)", "TOFRG", J.Control.Thmin(u), J.Control.Step(u), J.Control.Thmax(u)));
  add(J, "!             Zero        Dtt1              Dtt2");
  add(J, fixfmt::write("(a,3f14.5)", "ZD2TOF", J.Control.Pattern_Params.Value(Slot_Zero, u), J.Control.Pattern_Params.Value(Dtt1_Slot, u),
                    J.Control.Pattern_Params.Value(Dtt2_Slot, u)));
  add(J, "!     TOF-TWOTH of the bank");
  add(J, fixfmt::write("(a,f12.3)", "TWOTH", J.Reader.Bank_Angle(u)));
  add(J, fixfmt::write("(a,i2)",
                    "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #",
                    u));
  add(J, "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below");
  // Restarted for each bank; otherwise the next bank would lose its reflections up to the last d
  // of this one.
  f.count = 0;
  f.last_d = 0.0;
}

void Tof_Resolution_Line(job::Refinement_Job& J, int u, int S, int r, int code, double xr) {
  Tof_Resolution_File_State& f = state(J);
  if (f.unit < 0 || !switch_of(J, u)) return;
  if (code != Npr_TCH_PV && code != Npr_TOF_Exp_PV && code != Npr_TOF_Exp_PV_Thermal && code != Npr_TOF_Ikeda_Carpenter) return;
  const double d = J.Arrays.REFS(r, 4, u);
  // Reflections must arrive with rising d, and one is skipped unless it lies more than 0.001 above
  // the last written: after 1.5000, 1.5006 is dropped but 1.5012 is kept.
  if (d - f.last_d <= 0.001) return;
  // For the thermal profile the shift is what xr has beyond the linear term: with Dtt1 = 5000, d =
  // 2 and xr = 10012 it is 12.
  double shift = code == Npr_TOF_Exp_PV_Thermal ? xr - J.Control.Pattern_Params.Value(Dtt1_Slot, u) * d : 0.0;
  // The lowest bit of SPEC_REF adds a phase parameter, whose slot is the reflection's ICOD plus 2.
  if ((J.Arrays.SPEC_REF(r, u) & 1) != 0) shift += J.Control.Phase_Pattern_Params.Value(S, J.Arrays.ICOD(r, u) + 2, u);
  // The Gaussian variance and the Lorentzian width the reflection was calculated with.
  add(J, fixfmt::write("(f12.5,5f14.5)", d, J.Arrays.HALFG(r, u), J.Arrays.HALFL(r, u), J.Arrays.REFS(r, 5, u), J.Arrays.REFS(r, 6, u), shift));
  ++f.count;
  f.last_d = d;
}

void Tof_Resolution_Bank_End(job::Refinement_Job& J, int u) {
  Tof_Resolution_File_State& f = state(J);
  if (f.unit < 0 || !switch_of(J, u)) return;
  // The count is known only after the last reflection, so it is written below the table.
  add(J, fixfmt::write("(a,i6,a)", "NPOINTS", f.count,
                    "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET"));
  add(J, "END");
}

void Close_Tof_Resolution_File(job::Refinement_Job& J) {
  Tof_Resolution_File_State& f = state(J);
  if (f.unit < 0) return;
  Close_Result_File(J, f.unit);
  // Cleared after closing, which still needs the unit; a second close or a late line then does
  // nothing.
  f.unit = -1;
}

}  // namespace tavrel
