// Mode and TLS amplitudes of a phase, and its propagation vectors: listing with shifts, summary
// with deviations, and the .rpa records.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/setup/setup_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;

// Prints two optional parts of a phase's report: its amplitudes, held in the parameter slots from
// 98 on, and its propagation vectors. Neither routine shifts a parameter. Values are read from
// J.Control as they stand, while shifts and deviations come from J.Listing.Phase_Tables, so those
// tables must hold this phase's numbers before the call. Bit 0 of listing_flags opens the cycle
// listing and bit 0 of summary_flags the summary; the .rpa records go out only together with the
// summary, and only when Rpa is positive.
std::size_t su(int i) { return static_cast<std::size_t>(i); }

// An index past the end of the table reads as zero, so a short or empty table prints a zero shift
// or deviation instead of reading out of bounds.
double table_at(const std::vector<double>& v, int s) { return su(s) < v.size() ? v[su(s)] : 0.0; }

std::array<double, 3> vector_row(const std::vector<std::array<double, 3>>& v, int k) {
  return su(k) < v.size() ? v[su(k)] : std::array<double, 3>{};
}

// KmK_Flag has 48 rows per phase, so k is tested first; a vector above 48 counts as not
// equivalent.
bool minus_k_equivalent(job::Refinement_Job& J, int k, int ph) { return k <= 48 && J.Setup.KmK_Flag(k, ph) != 0; }

}  // namespace

void List_Amplitudes(job::Refinement_Job& J, int p, int ph, int listing_flags, int summary_flags) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const bool listing = (listing_flags & 1) != 0, summary = (summary_flags & 1) != 0;
  const int jbt = std::abs(fl.Jbt);
  if (jbt == Jbt_Symmetry_Modes) {
    if (listing) Out_Line("\n\n => Amplitudes of symmetry modes ==>\n        Name             Value         Shift         Sigma");
    if (summary) Sum_Line("\n => Amplitudes of symmetry modes  ==>\n          Name            Value         Sigma");
  } else if (jbt == Jbt_Rigid_Body) {
    if (listing) Out_Line("\n\n => TLS parameters ==>\n     Name            Value         Shift         Sigma");
    if (summary) Sum_Line("\n => TLS parameters  ==>\n        Name               Value         Sigma");
  }
  const Phase_Call_Tables& t = J.Listing.Phase_Tables;
  // Furth = 3 gives slots 98 to 100, Furth = 0 gives no pass, and MPAR caps the range.
  const int last = std::min(97 + fl.Furth, MPAR);
  for (int s = 98; s <= last; ++s) {
    const std::string name = fixfmt::pad(J.Control.Further_Param_Name(s, ph), 14);
    const double a = J.Control.Phase_Pattern_Params.Value(ph, s, p), sg = table_at(t.Sigma, s);
    if (listing) Out_Line("    " + name + F(a, 14, 6) + F(table_at(t.Shift, s), 14, 6) + F(sg, 14, 6));
    if (summary) {
      // The note needs two deviations to exceed the amplitude: 0.03 with deviation 0.02 gives 1.33
      // and is marked, 0.05 with 0.02 gives 0.8 and is not. The lower bound on the amplitude also
      // keeps the division away from zero.
      const double r = (std::abs(a) > 0.0001 && std::abs(a) < 0.07 && sg > 0.0001) ? 2.0 * sg / std::abs(a) : 0.0;
      const std::string note = r > 1.0 ? " => Amplitude candidate to be nullified" : "";
      Sum_Line(fixfmt::trim_right("     " + name + F(a, 14, 6) + F(sg, 14, 6) + note));
      if (J.Control.Rpa > 0) Rpa_Line(name + F(a, 14, 6) + F(sg, 14, 6));
    }
  }
  if (summary) Sum_Line("\n ");
}

void List_Propagation_Vectors(job::Refinement_Job& J, int, int ph, int listing_flags, int summary_flags) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const int nvk = std::min(std::abs(fl.Nvk), Max_Prop_Vectors);
  const bool no_note = std::abs(fl.Jbt) == Jbt_Magnetic_User_Model;
  const Phase_Call_Tables& t = J.Listing.Phase_Tables;
  auto component = [&](int c, int k) { return J.Control.Prop_Vectors.Value(c, k, ph); };
  if (listing_flags & 1) {
    bool first = true;
    for (int k = 1; k <= nvk; ++k) {
      const bool equivalent = minus_k_equivalent(J, k, ph);
      // With four vectors, 3 and 4 are left out here when flagged equivalent, while 1 and 2 stay.
      // The summary below lists all of them. The heading waits for the first vector that passes
      // this test.
      if (k > nvk / 2 && equivalent) continue;
      if (first) {
        Out_Line("\n" + std::string(35, ' ') +
                 "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
        first = false;
      }
      const std::string note = no_note ? " "
                               : equivalent ? " -> K equivalent to -K "
                                            : " -> K non-equivalent to -K (1/2 * Fourier_C)";
      const std::array<double, 3> d = vector_row(t.Vector_Shift, k), sg = vector_row(t.Vector_Sigma, k);
      std::string l = " => Propagation Vector" + fixfmt::I(k, 3) + " [K]=";
      for (int c = 1; c <= 3; ++c)
        l += F(component(c, k), 8, 4) + F(d[su(c - 1)], 8, 4) + F(sg[su(c - 1)], 8, 4) + " ";
      Out_Line(l + fixfmt::pad(note, 50));
    }
  }
  if (summary_flags & 1) {
    Sum_Line("\n => Propagation vectors [K]:\n");
    for (int k = 1; k <= nvk; ++k) {
      const std::string note = no_note ? " "
                               : minus_k_equivalent(J, k, ph) ? " K equivalent to -K "
                                                           : "K non-equivalent to -K (1/2 * Fourier_C)";
      const std::array<double, 3> sg = vector_row(t.Vector_Sigma, k);
      std::string l = fixfmt::I(k, 5), ls = std::string(5, ' ');
      std::string rv = "VECK" + fixfmt::I(k, 2), rs = "SIGM ";
      for (int c = 1; c <= 3; ++c) {
        l += F(component(c, k), 10, 5);
        ls += F(sg[su(c - 1)], 10, 5);
        rv += F(component(c, k), 10, 5);
        rs += F(sg[su(c - 1)], 10, 5);
      }
      Sum_Line(l + " ->" + fixfmt::pad(note, 50));
      Sum_Line(ls);
      if (J.Control.Rpa > 0) {
        Rpa_Line(rv);
        Rpa_Line(rs);
      }
    }
    Sum_Line(" ");
  }
}

}  // namespace tavrel
