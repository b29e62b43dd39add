// Variance correction of a pattern (Iwg = 3) from a table of values against a scattering
// variable.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/file_opening.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "tavrel/setup_listings/free_format.h"
#include "tavrel/setup_listings/listing_output.h"
#include "tavrel/setup_listings/setup_listings.h"
#include "text/file_units.h"
#include "text/text_lines.h"

namespace tavrel {

namespace {

using fixfmt::F;
using listings::lst;

// The first numbers of a line (its first 120 characters).
std::vector<double> numbers(const std::string& line, std::size_t wanted) {
  std::vector<double> v;
  Free_Format_Numbers(line.substr(0, 120), v);
  // Surplus numbers are dropped, but a short line gives a short list. Callers test the size to
  // detect a line without enough numbers.
  if (v.size() > wanted) v.resize(wanted);
  return v;
}

// Writes text to name through the replacing writer (a failed write keeps the older file).

void not_used(const std::string& why) {
  lst("");
  lst(why);
  lst(" => WARNING: corrected variances are not used!");
  lst("");
}

}  // namespace

// Reads nodes (variable, value) for pattern p, interpolates the squared values at each of its npts
// points and replaces the variances in VAR. All early returns come before the first change to VAR,
// so a missing, unreadable or too short file leaves the variances as they were.
void Read_Var_Correction(job::Refinement_Job& J, int p, int npts) {
  // The pattern's own .wgt file is preferred; corr_var.wgt is the fallback, tested again below.
  std::string name = fixfmt::trimmed(J.Status.File_Names(p)) + ".wgt";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) name = "corr_var.wgt";
  std::ifstream in(name);
  if (!std::filesystem::is_regular_file(name, ec) || !in) {
    lst("");
    lst(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    lst(" => WARNING: corrected variances are not used!");
    lst("");
    return;
  }
  std::string header, line;
  file_units::get_line(in, header);
  header = header.substr(0, 120);
  std::vector<double> head;
  if (file_units::get_line(in, line)) head = numbers(line, 2);
  // The size is tested first, since head[0] does not exist for an empty list. The code has to be a
  // whole number: 2.5 is refused.
  if (head.size() < 2 || std::floor(head[0]) != head[0]) {
    not_used(" => WARNING: error reading file => " + name);
    return;
  }
  const int code = static_cast<int>(head[0]);
  const double fact = head[1];
  lst("");
  lst(" => File for modifying variances => " + name);
  lst(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
  lst("    Where corr is interpolated between the SQUARES of the given values ");
  lst(" => Header: " + fixfmt::trimmed(header));
  lst("    Multiplier factor: " + F(fact, 10, 4));
  // o and t select the abscissa u computed below: o = 0, t = 0 keeps the pattern's own variable,
  // while o = 1 removes it and puts t/d in its place, with t = 1 for 1/d and 2 pi for Q.
  double o = 0.0, t = 0.0;
  switch (code) {
    case 0: lst("    Scattering variable: 2Theta "); break;
    case 1: lst("    Scattering variable: T.O.F. "); break;
    case 2: lst("    Scattering variable: s=1/d "); o = 1.0; t = 1.0; break;
    case 3: lst("    Scattering variable: Q= 2pi/d "); o = 1.0; t = 6.2831855; break;
    default: break;
  }
  // Entries until the end of the file, a line without two numbers, or a full table; the count
  // includes such a last line, which never serves as a node.
  std::vector<double> x, w;
  int n = 0;
  const int room = std::max(npts, 0);
  // The room is tested before the read. With npts of 0 or less nothing is read, and the test on
  // the number of points returns before corr is sized.
  while (n < room && file_units::get_line(in, line)) {
    ++n;
    const std::vector<double> v = numbers(line, 2);
    if (v.size() < 2) break;
    x.push_back(v[0]);
    // The square is stored, so the interpolation runs between squares: values 2 and 4 give 4 and
    // 16, hence 10 halfway and not 9.
    w.push_back(v[1] * v[1]);
  }
  in.close();
  const int nodes = std::min<int>(n - 1, static_cast<int>(x.size()));
  // At least six counted lines are needed. That leaves five nodes or more, so x[0], x[nodes - 1]
  // and the interval [k, k+1] exist.
  if (n - 1 < 5) {
    not_used(" => WARNING: too small number of points in file => " + name);
    return;
  }
  // Indexed from 1 like the points. A point that is not interpolated keeps a correction of 0.
  std::vector<double> corr(static_cast<std::size_t>(npts) + 1, 0.0);
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, p);
  if (J.Control.Uni(p) == 0 || J.Control.Uni(p) == 1) {
    int k = 0;  // node interval [k, k+1], 0-based
    for (int i = 1; i <= npts; ++i) {
      // For 2Theta, 114.59156 is twice the degrees in a radian, so the sine is that of Theta and 2
      // sin(Theta)/lambda is 1/d. With 2Theta = 60, zero 0 and lambda 1.5, u is 0.6667 for code 2
      // and 4.1888 for code 3. For T.O.F., Dtt1/xi is 1/d.
      const double xi = J.Arrays.TXV(i, p);
      double u;
      if (J.Control.Uni(p) == 0)
        u = xi * (1.0 - o) + (J.Control.Lambda1(p) != 0.0 ? t * 2.0 * std::sin((xi - zero) / 114.59156) / J.Control.Lambda1(p) : 0.0);
      else
        u = xi * (1.0 - o) + (xi != 0.0 ? t * J.Reader.Dtt1_Total(p) / xi : 0.0);
      // No extrapolation: points outside the nodes are skipped. The interval k is kept from the
      // last point and moved down or up as needed, so u may run in either direction, but the nodes
      // have to ascend.
      if (u < x[0] || u > x[static_cast<std::size_t>(nodes - 1)]) continue;
      while (k > 0 && u < x[static_cast<std::size_t>(k)]) --k;
      while (k < nodes - 2 && u > x[static_cast<std::size_t>(k + 1)]) ++k;
      const double dx = x[static_cast<std::size_t>(k + 1)] - x[static_cast<std::size_t>(k)];
      const double wk = w[static_cast<std::size_t>(k)], wk1 = w[static_cast<std::size_t>(k + 1)];
      // Nodes (20, 4) and (30, 16) give 4 + 5 * 12 / 10 = 10 at u = 25. Two nodes at the same
      // abscissa would divide by zero, so the lower one's value is taken.
      corr[static_cast<std::size_t>(i)] = dx != 0.0 ? wk + (u - x[static_cast<std::size_t>(k)]) * (wk1 - wk) / dx : wk;
    }
  }
  std::string t1, t2;
  // This table needs the variances as read, so it is built before the next loop overwrites VAR.
  for (int i = 1; i <= npts; ++i) {
    const double r = corr[static_cast<std::size_t>(i)], V = J.Arrays.VAR(i, p);
    // A factor of 0 would divide by zero: its ratio column shows 0.
    if (r > 0.0) t2 += F(V - fact * r, 20, 5) + F(J.Arrays.TXV(i, p), 20, 5) + F(fact != 0.0 ? V / (fact * r) : 0.0, 20, 5) + "\n";
  }
  for (int i = 1; i <= npts; ++i) {
    const double r = corr[static_cast<std::size_t>(i)], V = J.Arrays.VAR(i, p);
    const double nv = V / (1.0 + std::fabs(r) / 3.0e7);
    t1 += F(J.Arrays.TXV(i, p), 20, 5) + F(V, 20, 5) + F(r, 20, 5) + F(nv, 20, 5) + "\n";
    J.Arrays.VAR(i, p) = nv;
  }
  Replace_Output_File(J, "test_var2.xy", t2);
  Replace_Output_File(J, "test_var.xy", t1);
}

}  // namespace tavrel
