// Propagation-vector search: the special vectors and a 41 x 41 x 41 grid of k for 12
// satellites of an orthorhombic cell (no console progress).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/support/quiet_console.h"
#include "text/file_units.h"
#include "tools/drevin/drevin.h"

namespace {

void set_input(drevin::Drevin_Input_Type& D) {
  D.Cell = {5.8, 6.4, 7.2, 90, 90, 90};
  D.Lambda = 2.52;
  D.Tol = 0.05;
  D.K_Div = {40, 40, 40};
  D.K_Range = {0, 0.5, 0, 0.5, 0, 0.5};
  D.Output_Mode = drevin::Output_Mode_Type::NO;
  // The smallest satellites |H - k| of k = (0.2, 0, 0.1).
  const double d[] = {0.037175, 0.129669, 0.138629, 0.156621, 0.160611, 0.186145,
                      0.203047, 0.205830, 0.207362, 0.208883, 0.221233, 0.241725};
  D.N = 12;
  for (double s : d) {
    D.Obs.Dstar.push_back(s);
    D.Obs.Position.push_back(2 * std::asin(D.Lambda * s / 2) * 180 / M_PI);
    D.Obs.Error.push_back(D.Tol * 0.017453292 * std::cos(std::asin(D.Lambda * s / 2)) / D.Lambda);
  }
  D.Rexp = 0;
  for (int i = 0; i < D.N; ++i) D.Rexp += 100 * D.Obs.Error[i] / D.Obs.Dstar[i];
  D.R_Limit = 2 * D.Rexp;
}

void BM_DrevinGridSearch(benchmark::State& state) {
  const bench_support::Quiet_Console quiet;  // the search's progress lines
  drevin::Drevin_Input_Type D;
  set_input(D);
  for (auto _ : state) {
    file_units::open(drevin::Report_Unit, "/dev/null", file_units::Mode::Write);
    drevin::Search_K_Vectors(D);
    file_units::close(drevin::Report_Unit);
  }
  state.SetLabel("41^3 grid, 12 satellites");
}
BENCHMARK(BM_DrevinGridSearch)->Unit(benchmark::kMillisecond);

}  // namespace
