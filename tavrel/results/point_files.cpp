#include "tavrel/results/point_files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refine_support/ksx_random_deviates.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

void stop_on_open_error(job::Refinement_Job& J) {
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
}

// x-shifted header and values in one of the two layouts of the background and difference files.
void write_xy_kind(job::Refinement_Job& J, int p, int unit, const std::string& equal_lead, const std::string& other_lead,
                   const std::string& name, double (*value)(job::Refinement_Job&, int, int)) {
  const double x0 = J.Control.Pattern_Params.Value(Slot_Zero, p) + J.Control.Zero_i(p);
  if (J.Control.Constant_Step(p) == 1) {
    Put_Lines(unit, fixfmt::write("(3f16.6,a,a)", J.Control.Thmin(p) - x0, J.Control.Step(p), J.Control.Thmax(p) - x0, equal_lead,
                                  fixfmt::pad(name, 512)));
    std::vector<long long> v;
    for (int k = 1; k <= J.Control.NPTS(p); ++k) v.push_back(std::llround(value(J, k, p)));
    Put_Lines(unit, fixfmt::write("(10i8)", v));
  } else {
    Put_Lines(unit, fixfmt::write("(a,a)", other_lead, fixfmt::pad(name, 512)));
    for (int k = 1; k <= J.Control.NPTS(p); ++k) Put_Lines(unit, fixfmt::write("(2f14.4)", J.Arrays.TXV(k, p) - x0, value(J, k, p)));
  }
}

double background_value(job::Refinement_Job& J, int k, int p) { return Point_Background(J, k, p); }
double difference_value(job::Refinement_Job& J, int k, int p) { return J.Arrays.Y(k, p) - Point_Background(J, k, p) - J.Arrays.YC(k, p); }

// A Poisson deviate of mean mu; no counts for a mean that is not positive or not finite, and a
// normal approximation in floating point where the integer deviate could overflow.
double counting_noise(double mu) {
  if (!(mu > 0.0) || !std::isfinite(mu)) return 0.0;
  if (mu > 1.0e9) return std::round(std::max(0.0, mu + std::sqrt(mu) * KSX_Random_Deviates::Normal_Deviate()));
  return KSX_Random_Deviates::Poisson_Deviate(mu);
}

}  // namespace

void Write_Point_File(job::Refinement_Job& J, int p) {
  if (J.Control.Ppl(p) < 2 || J.Control.Ppl(p) > 4) return;
  Open_Run_File(J, -12, p, 1);
  stop_on_open_error(J);
  const int unit = Unit::Background;
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  if (J.Control.Ppl(p) == 2) {
    write_xy_kind(J, p, unit, "  Background of: ", "!  Background of: ", J.Status.File_Names(p), background_value);
  } else if (J.Control.Ppl(p) == 3) {
    write_xy_kind(J, p, unit, "  Difference of: ", "!  Difference pattern for : ", code, difference_value);
  } else {
    const double x0 = J.Control.Pattern_Params.Value(Slot_Zero, p) + J.Control.Zero_i(p);
    Put_Lines(unit, "XYDATA");
    Put_Lines(unit, "Zero-corrected difference pattern + background of:" + fixfmt::pad(code, 512));
    Put_Lines(unit, fixfmt::write("(a,f14.6)", "INTER   1.0  1.0  0", J.Control.Step(p)));
    Put_Lines(unit, fixfmt::write("(a,f12.4)", "TEMP  ", J.Control.Tsample(p)));
    Put_Lines(unit, "2Theta/TOF/E(KeV)     Intensity         Sigma");
    Put_Lines(unit, std::string(45, '-'));
    for (int k = 1; k <= J.Control.NPTS(p); ++k)
      // sqrt(|VAR|): a negative variance would write a NaN.
      Put_Lines(unit, fixfmt::write("(f17.4,2f14.2)", J.Arrays.TXV(k, p) - x0, J.Arrays.Y(k, p) - J.Arrays.YC(k, p), std::sqrt(std::fabs(J.Arrays.VAR(k, p)))));
  }
  Close_Result_File(J, unit);
}

void Write_Sim_File(job::Refinement_Job& J, int u) {
  Open_Run_File(J, 14, u, 1);
  stop_on_open_error(J);
  Put_Random_Seed(std::vector<int>(J.Reader.Seeds.begin(), J.Reader.Seeds.end()));
  for (int k = 1; k <= J.Control.NPTS(u); ++k) J.Arrays.Y(k, u) = counting_noise(J.Arrays.Y(k, u));
  const std::string title = Quoted_Title(J);
  if (J.Control.Constant_Step(u) != 1) {
    // Points of unequal steps cannot be given by a range: a range header would put the counts at
    // other abscissae than the pattern's (a wrong pattern), so x and counts go on each line.
    Put_Lines(Unit::Sim, "!  Simulated pattern of: " + title);
    for (int k = 1; k <= J.Control.NPTS(u); ++k)
      Put_Lines(Unit::Sim, fixfmt::write("(f14.4,i10)", J.Arrays.TXV(k, u), std::llround(J.Arrays.Y(k, u))));
  } else {
    Put_Lines(Unit::Sim, fixfmt::write("(3f16.6,2x,a)", J.Control.Thmin(u), J.Control.Step(u), J.Control.Thmax(u), title));
    std::vector<long long> v;
    for (int k = 1; k <= J.Control.NPTS(u); ++k) v.push_back(std::llround(J.Arrays.Y(k, u)));
    Put_Lines(Unit::Sim, fixfmt::write("(8i10)", v));
  }
  Close_Result_File(J, Unit::Sim);
}

void Apply_Point_Factors(job::Refinement_Job& J, int u) {
  const std::string name = fixfmt::trimmed(J.Status.File_Names(u)) + ".dat";
  const int unit = Unit::Data;
  if (file_units::is_connected(unit)) file_units::close(unit, true);
  if (Open_Input_Unit(J, unit, name) != file_units::IO_OK) {
    Write_Message_Stop(J, " => Error opening the file of per-point factors: " + name + Input_Failure_Text(J, name), true);
    return;
  }
  std::string line;
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) ok = file_units::read_line(unit, line) == file_units::IO_OK;
  // The range may spread over lines (list-directed reading).
  std::vector<double> range;
  while (ok && range.size() < 3 && file_units::read_line(unit, line) == file_units::IO_OK) {
    for (const std::string& w : fixfmt::free_words(line)) {
      if (range.size() == 3) break;
      const std::optional<double> v = number_words::whole_real(w);
      if (!v || !std::isfinite(*v)) {
        ok = false;
        break;
      }
      range.push_back(*v);
    }
  }
  int n = 0;
  if (ok && range.size() == 3 && range[1] != 0.0 && std::isfinite((range[2] - range[0]) / range[1])) {
    const double count = (range[2] - range[0]) / range[1] + 1.5;
    // No more pairs than the pattern has points: the arrays end there (a write out of range).
    n = count < 1.0 ? 0 : static_cast<int>(std::min<double>(count, J.Control.NPTS(u)));
  }
  int read = 0;
  while (read < n && file_units::read_line(unit, line) == file_units::IO_OK) {
    std::vector<double> v(10, 0.0);
    if (fixfmt::read(line, "(5(f6.0,f10.0))", v) != fixfmt::Read_OK) break;
    for (int j = 0; j < 5 && read < n; ++j, ++read) {
      J.Arrays.VAR(read + 1, u) = v[2 * j];
      J.Arrays.Y(read + 1, u) = v[2 * j + 1];
    }
  }
  file_units::close(unit, true);
  if (read < 1) return;
  double m = 0.0;
  for (int k = 1; k <= read; ++k) m += J.Arrays.VAR(k, u);
  m /= read;
  if (m == 0.0) return;  // factors of mean 0 would divide by zero: the pattern is left as it is
  for (int k = 1; k <= read; ++k) J.Arrays.YC(k, u) = J.Arrays.YC(k, u) * J.Arrays.VAR(k, u) / m;
}

}  // namespace tavrel
