// One profile pass of the least-squares cycle: Calc_Profile_CW at each of 6,001 points of a
// constant-wavelength pattern (10 to 130 degrees in steps of 0.02) with 400 reflections and 45
// refined parameters, normal-matrix update included; pseudo-Voigt (code 5) and TCH
// pseudo-Voigt with axial divergence (code 7).
#include <benchmark/benchmark.h>

#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"

namespace {

using namespace tavrel;

constexpr int points = 6001;
constexpr int reflections = 400;
constexpr int params = 45;

void setup(int code) {
  Message_Output = [](const std::string&) {};
  Num_Patterns = 1;
  Init_Run_Globals();
  Run_Dimensions = Run_Dimensions_Type{points, reflections + 1, params, 200};
  Deallocate_Global_Arrays();
  Allocate_Global_Arrays();
  Nph = 1;
  Pattern_Flag(1) = 1;
  Pattern_Weight(1) = 1.0;
  Job(1) = 0;
  Thmin(1) = 10.0;
  Step(1) = 0.02;
  Thmax(1) = 130.0;
  Constant_Step(1) = 1;
  NPTS(1) = points;
  Wdt(1) = 8.0;
  AsyLim(1) = 60.0;
  Phase_Npr(1, 1) = code;
  Contributes(1, 1) = 1;
  Phase_Flags(1).Jbt = 3;
  Phase_Refl_Count(1, 1) = reflections;
  Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 1.0;
  Phase_Pattern_Params.Value(1, Slot_Shape1, 1) = 0.4;
  Phase_Pattern_Params.Value(1, Slot_Shp1, 1) = 0.02;
  Phase_Pattern_Params.Value(1, Slot_Shp2, 1) = 0.03;
  for (int i = 1; i <= points; ++i) {
    TXV(i, 1) = 10.0 + 0.02 * (i - 1);
    Y(i, 1) = 100.0;
    VAR(i, 1) = 100.0;
    BK(i, 1) = 50.0;
  }
  Nref_Par = params;
  // Every parameter of the class table is refined; the reflections carry inner derivatives for
  // all of them (a structure with about 35 atom parameters besides the profile ones).
  const int slots[] = {Slot_Scale, Slot_U, Slot_V, Slot_W, 6, 7, 8, Slot_PX, Slot_PY, Slot_Shape1};
  int j = 1;
  for (int s : slots) Phase_Pattern_Params.Num(1, s, 1) = j++;
  Pattern_Params.Num(Slot_Zero, 1) = j++;
  for (int k = 1; k <= reflections; ++k) {
    const double pos = 11.0 + 118.0 * (k - 1) / reflections + 0.01 * std::sin(k);
    const double t = std::tan(pos * M_PI / 360.0);
    const double hg = std::sqrt(0.01 + 0.02 * t * t);
    IREFS(k, 1) = Pack_Refl_Code(1, 0, 0, 1, 1);
    REFS(k, 1, 1) = hg;
    REFS(k, 2, 1) = pos;
    REFS(k, 3, 1) = 1.0;
    HALFG(k, 1) = hg;
    HALFL(k, 1) = 0.5 * hg;
    GAM(k, 1) = 0.4;
    FF(k, 1) = 1000.0;
    CORR(k, 1) = 1.0;
    const int s = Ring_Slot(k);
    TANN(s) = t;
    TANN2(s) = std::tan(pos * M_PI / 180.0);
    for (int p = 1; p <= params; ++p) DERSTO(s, p) = 0.1 * p;
    Store_Ring_Row(s);
  }
  Invalidate_Param_Classes();
  Order_Overlaps(1, points);
}

void profile_pass(benchmark::State& state, int code) {
  setup(code);
  const int maxr = Run_Dimensions.MaxREFLX;
  for (auto _ : state) {
    RJAC.fill(0.0);
    for (int i = 1; i <= points; ++i) {
      const int kr = KR(i, 1);
      Refl_First(1) = kr % maxr;
      Refl_Last(1) = kr / maxr % maxr;
      Calc_Profile_CW(i, 1, TXV(i, 1));
    }
    benchmark::DoNotOptimize(VX(1));
  }
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_ProfilePass_PseudoVoigt(benchmark::State& state) { profile_pass(state, 5); }
void BM_ProfilePass_TCH_Axial(benchmark::State& state) { profile_pass(state, 7); }

BENCHMARK(BM_ProfilePass_PseudoVoigt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfilePass_TCH_Axial)->Unit(benchmark::kMillisecond);

}  // namespace
