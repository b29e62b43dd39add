// The least-squares cycle.
//
// BM_PbSO4_Xray_Cycle: one whole cycle of the PbSO4 X-ray example (examples/pbso4_xray: 6,001
// points, Cu Ka1/Ka2, 50 refined parameters, 769 reflections of both wavelengths, pseudo-Voigt
// with the asymmetry of low angles), timed at the converged model after the example's own
// refinement: reflections and structure factors, the profile of every point with the normal
// equations, their solution, the shifts, the phase agreement factors and the cycle's listing.
// BM_PbSO4_Xray_Cycle_Optimised: the same cycle in the optimised X-ray mode (CM_XRAYS).
// BM_PbSO4_Xray_Reflections and BM_PbSO4_Xray_Reflections_Optimised: the reflection step of that
// cycle alone, by the general routine and by the optimised mode's own.
// BM_PbSO4_Neutron_Cycle and BM_PbSO4_Neutron_Cycle_Optimised: the cycle of the PbSO4 neutron
// example (examples/pbso4_neutron: 2,919 points, 48 refined parameters, 212 reflections, TCH
// pseudo-Voigt, its S_L = D_L = 0 so without axial divergence) in the full and in the
// pseudo-Voigt mode (CM_PSEUDO_VOIGT).
//
// The others time the profile pass of a cycle on a pattern made up for the purpose (the model of
// the cycle's tests: one phase, reflections of set intensities spread evenly over 10 to 130
// degrees, equal steps) followed by the solution of the normal equations: every point's
// profile, its derivatives and its normal-matrix terms (in one profile pass, as the cycle
// takes them), then Solve_Normal_Eqs. Swept: the
// points (2k, 6k, 10k, 70k at 400 reflections), the reflections (100 to 20k at 10k points; the
// widths shrink with the spacing so that about the same number of reflections reaches each
// point) and the refined parameters (10, 45, 100, 500): the first 45 reach every reflection, as
// structure parameters do, each further one a band of reflections, as the parameters of a
// second phase or of background heights do. Pseudo-Voigt (code 5) and TCH pseudo-Voigt with
// axial divergence (code 7). ns_per_point_reflection is the time per point and reflection that
// reaches it. BM_Cycle_Broad: 10k points and 1,500 reflections about 2 degrees wide, so that
// the windows in reach at a point hold more values than code 7 keeps (Axial_Points_Bound) and
// most are taken without keeping them. BM_Cycle_No_Axial: the 6001 and 70000 points of
// BM_Cycle_Points without axial divergence (S_L = D_L = 0), codes 5 and 7.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "job_cycle_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/normal_equations.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/reflections/reflection_codes.h"
#include "bench/support/made_up_cycle.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/setup/run_conditions.h"
#include "tavrel/structure_factors/nuclear_kernel.h"

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

// ---- The real job ----

// One cycle of an example (code.pcr with its data file name.ext) in calculation mode calc_mode
// (0: the full mode; 5: the optimised X-ray mode; 10: the pseudo-Voigt mode).
void example_cycle(benchmark::State& state, const char* example_name, const char* code,
                   const char* name, const char* ext, int calc_mode) {
  auto& J = tavrel::job::Current();
  const std::string file = std::string(name) + ext;
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / example_name;
  const fs::path shared = fs::path(KSX_SHARED_DATA) / "pbso4" / file;
  const fs::path data = fs::exists(shared) ? shared : example / file;
  if (!fs::exists(data)) {
    state.SkipWithError((file + " is neither in the shared data folder nor in the example").c_str());
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("tavrel_bench_cycle_" + std::string(code) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(example / (std::string(code) + ".pcr"), dir / (std::string(code) + ".pcr"));
  fs::copy_file(data, dir / file);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  J.Status.File_Names.fill(std::string());
  J.Status.Data_Ext.fill(std::string());
  J.Status.File_Names(0) = code;
  J.Status.File_Names(1) = name;
  J.Status.Data_Ext(1) = ext;
  try {
    bench_support::set_up_job();
    J.Control.Calc_Mode(1) = calc_mode;
    bench_support::time_cycles(state);
    bench_support::report_cycle_size(state);
  } catch (const Program_Stop& s) {
    state.SkipWithError(s.Text.c_str());
  }
  Discard_Run_Files(job::Current());
  fs::current_path(old);
  fs::remove_all(dir);
}

void BM_PbSO4_Xray_Cycle(benchmark::State& s) { example_cycle(s, "pbso4_xray", "pbso4", "PBSO4", ".XRA", 0); }
void BM_PbSO4_Xray_Cycle_Optimised(benchmark::State& s) {
  example_cycle(s, "pbso4_xray", "pbso4", "PBSO4", ".XRA", 5);
}
void BM_PbSO4_Neutron_Cycle(benchmark::State& s) {
  example_cycle(s, "pbso4_neutron", "pbso4n", "PBSO4", ".CWN", 0);
}
void BM_PbSO4_Neutron_Cycle_Optimised(benchmark::State& s) {
  example_cycle(s, "pbso4_neutron", "pbso4n", "PBSO4", ".CWN", 10);
}
// The reflection step of the X-ray cycle alone (all 769 reflections: position, widths,
// structure factor, corrections and inner derivatives), by the general routine and by the
// optimised mode's own, at the converged model.
void reflection_step(benchmark::State& state, bool optimised) {
  auto& J = tavrel::job::Current();
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray";
  const fs::path shared = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path data = fs::exists(shared) ? shared : example / "PBSO4.XRA";
  const fs::path dir = fs::temp_directory_path() / ("tavrel_bench_reflection_step_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(example / "pbso4.pcr", dir / "pbso4.pcr");
  fs::copy_file(data, dir / "PBSO4.XRA");
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  J.Status.File_Names.fill(std::string());
  J.Status.Data_Ext.fill(std::string());
  J.Status.File_Names(0) = "pbso4";
  J.Status.File_Names(1) = "PBSO4";
  J.Status.Data_Ext(1) = ".XRA";
  try {
    bench_support::set_up_job();
    J.Control.Calc_Mode(1) = optimised ? 5 : 0;
    J.Control.Nref_Par = J.Control.Refined_Count;
    int status = 0;
    Refine_LSQ(J, status);
    const int nref = J.Control.Phase_Refl_Count(1, 1);
    for (auto _ : state) {
      const SF_Nuclear_Pass sf_pass(J);
      bool ng = false, nl = false;
      for (int k = 1; k <= nref; ++k) {
        if (optimised) {
          Calc_Peak_FWHM(J, k, 1, ng, nl);
        } else {
          Calc_Refl_CW(J, k, 1, ng, nl);
        }
      }
      benchmark::DoNotOptimize(J.Arrays.FF(nref, 1));
    }
    state.counters["reflections"] = nref;
  } catch (const Program_Stop& s) {
    state.SkipWithError(s.Text.c_str());
  }
  Discard_Run_Files(job::Current());
  fs::current_path(old);
  fs::remove_all(dir);
}
void BM_PbSO4_Xray_Reflections(benchmark::State& s) { reflection_step(s, false); }
void BM_PbSO4_Xray_Reflections_Optimised(benchmark::State& s) { reflection_step(s, true); }

BENCHMARK(BM_PbSO4_Xray_Cycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbSO4_Xray_Cycle_Optimised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbSO4_Neutron_Cycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbSO4_Neutron_Cycle_Optimised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbSO4_Xray_Reflections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PbSO4_Xray_Reflections_Optimised)->Unit(benchmark::kMicrosecond);

// ---- Made-up patterns ----

constexpr int Dense_Params = 45;

// A pattern of `points` points from 10 to 130 degrees with `reflections` reflections and
// `params` refined parameters (see the head of the file), profile code `code`; Gaussian widths
// of about `broad` degrees where it is given.
void made_up_pattern(int points, int reflections, int params, int code, double broad = 0.0) {
  auto& J = tavrel::job::Current();
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  cycle_testing::Made_Up_Cycle c;
  c.points = points;
  c.reflections = reflections;
  c.params = params;
  c.code = code;
  c.variance = 100.0;
  if (broad > 0.0) c.overlaps = 2024;
  // Widths follow the spacing: about 400 reflections over the range give HG 0.1-0.2 degrees.
  const double width = broad > 0.0 ? broad / 0.2 : std::min(1.0, 400.0 / reflections);
  c.place = [reflections, width](int k) {
    const double pos = 11.0 + 118.0 * (k - 1) / reflections + 0.01 * std::sin(k) * width;
    return std::pair{pos, width * std::sqrt(0.01 + 0.02 * std::pow(std::tan(pos * M_PI / 360.0), 2))};
  };
  c.refined = [&J, points, params] {
    for (int i = 1; i <= points; ++i) J.Arrays.BK(i, 1) = 50.0;
    J.Control.Nref_Par = params;
    // The profile parameters of the class table and the zero; the rest are structure-like.
    const int slots[] = {Slot_Scale, Slot_U, Slot_V, Slot_W, 6, 7, 8, Slot_PX, Slot_PY, Slot_Shape1};
    int j = 1;
    for (int s : slots)
      if (j < params) J.Control.Phase_Pattern_Params.Num(1, s, 1) = j++;
    J.Control.Pattern_Params.Num(Slot_Zero, 1) = j;
  };
  cycle_testing::made_up_cycle(c);
}

// The overlap slot of reflection k as the reflection step of the cycle leaves it: tangents and
// the inner derivatives of the parameters that reach the reflection.
void store_reflection(int k, int reflections, int params) {
  auto& J = tavrel::job::Current();
  const int dense = std::min(params, Dense_Params);
  const int banded = params - dense;
  const double pos = J.Arrays.REFS(k, 2, 1);
  const int s = Ring_Slot(job::Current(), k);
  J.Arrays.TANN(s) = std::tan(pos * M_PI / 360.0);
  J.Arrays.TANN2(s) = std::tan(pos * M_PI / 180.0);
  for (int p = 1; p <= params; ++p) J.Arrays.DERSTO(s, p) = p <= dense ? 0.1 * p : 0.0;
  if (banded > 0) {
    // Four parameters of the band that holds this reflection.
    const int first = dense + 1 + std::clamp((k - 1) * banded / reflections - 2, 0, std::max(0, banded - 4));
    for (int p = first; p < first + 4 && p <= params; ++p) J.Arrays.DERSTO(s, p) = 0.05;
  }
  Store_Ring_Row(J, s);
}

// One profile pass over every point, then the solution of the normal equations.
void profile_pass_and_solution(benchmark::State& state, int points, int reflections, int params,
                               int code, double broad = 0.0, bool no_axial = false) {
  auto& J = tavrel::job::Current();
  try {
    made_up_pattern(points, reflections, params, code, broad);
    if (no_axial) J.Control.Phase_Pattern_Params.Value(1, Slot_Shp1, 1) = J.Control.Phase_Pattern_Params.Value(1, Slot_Shp2, 1) = 0.0;
  } catch (const Program_Stop& s) {
    state.SkipWithError(s.Text.c_str());
    return;
  }
  const int maxr = J.Run_Dimensions.MaxREFLX;
  ksx::Array<double, 2> A(params, params);
  ksx::Array<double, 1> b(params);
  double overlaps = 0.0;
  for (int i = 1; i <= points; ++i) {
    const long long kr = J.Arrays.KR(i, 1);
    if (kr % maxr != 0) overlaps += kr / maxr % maxr - kr % maxr + 1;
  }
  double& zero = J.Control.Pattern_Params.Value(Slot_Zero, 1);
  const double zero0 = zero;
  // Counted through the process, so that the first pass of a repetition or of another
  // benchmark does not find the zero of the pass before it either.
  static unsigned long passes = 0;
  for (auto _ : state) {
    // A shift of the zero, of the other sign at the next pass.
    zero = zero0 + (++passes % 2 != 0 ? 1e-5 : -1e-5);
    J.Arrays.RJAC.fill(0.0);
    J.Arrays.VX.fill(0.0);
    int next = 1;
    {
      const Profile_Pass pass(J);  // the normal equations are complete when it closes
      for (int i = 1; i <= points; ++i) {
        const long long kr = J.Arrays.KR(i, 1);
        const int first = kr % maxr, last = kr / maxr % maxr;
        if (first == 0) continue;
        for (; next <= last; ++next) store_reflection(next, reflections, params);
        J.Cycle.Refl_First(1) = first;
        J.Cycle.Refl_Last(1) = last;
        Calc_Profile_CW(J, i, 1, J.Arrays.TXV(i, 1));
      }
    }
    // The solver works on the full symmetric matrix; a diagonal load keeps the made-up
    // system regular.
    for (int c = 1; c <= params; ++c) {
      b(c) = J.Arrays.VX(c);
      for (int r = 1; r <= c; ++r) A(r, c) = A(c, r) = J.Arrays.RJAC(r, c);
      A(c, c) += 1.0 + A(c, c);
    }
    double cond = 0.0;
    Solve_Normal_Eqs(J, A, b, params, cond);
    benchmark::DoNotOptimize(b(1));
  }
  state.counters["reflections_per_point"] = overlaps / points;
  state.counters["ns_per_point_reflection"] = benchmark::Counter(
      1e-9 * overlaps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Cycle_Points(benchmark::State& s) {
  profile_pass_and_solution(s, static_cast<int>(s.range(0)), 400, 45, static_cast<int>(s.range(1)));
}
void BM_Cycle_Reflections(benchmark::State& s) {
  profile_pass_and_solution(s, 10000, static_cast<int>(s.range(0)), 45, static_cast<int>(s.range(1)));
}
void BM_Cycle_Parameters(benchmark::State& s) {
  profile_pass_and_solution(s, 6001, 400, static_cast<int>(s.range(0)), static_cast<int>(s.range(1)));
}

// The pattern of BM_Cycle_Points at 6001 and 70000 points without axial divergence (S_L = D_L =
// 0), where code 7 gives the TCH pseudo-Voigt without its quadrature.
void BM_Cycle_No_Axial(benchmark::State& s) {
  profile_pass_and_solution(s, static_cast<int>(s.range(0)), 400, 45, static_cast<int>(s.range(1)), 0.0, true);
}

void BM_Cycle_Broad(benchmark::State& s) {
  profile_pass_and_solution(s, 10000, 1500, 45, static_cast<int>(s.range(0)), 2.0);
}

BENCHMARK(BM_Cycle_Points)
    ->ArgsProduct({{2000, 6001, 10000, 70000}, {5, 7}})
    ->ArgNames({"points", "code"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_Reflections)
    ->ArgsProduct({{100, 1000, 5000, 20000}, {5, 7}})
    ->ArgNames({"reflections", "code"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_Parameters)
    ->ArgsProduct({{10, 45, 100, 500}, {5, 7}})
    ->ArgNames({"parameters", "code"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_No_Axial)
    ->ArgsProduct({{6001, 70000}, {5, 7}})
    ->ArgNames({"points", "code"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_Broad)->ArgName("code")->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
