// A small powder model set through the data model for the final-output tests: one pattern of
// equal steps, Gaussian reflections of one or more phases, a sloping background and observed
// counts that the test chooses.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"

namespace tavrel::testing {

// The packed code of a reflection (phases 9 to 16 stored negative).
inline int Pack_Refl_Code(int phase, int type, int h, int k, int l) {
  const int low = (type << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
  return phase <= 8 ? (phase << 27) + low : -(((phase - 8) << 27) + low);
}

inline double Unit_Gaussian(double dx, double H) {
  const double c = 4.0 * std::log(2.0);
  return 2.0 * std::sqrt(std::log(2.0) / 3.14159265358979323846) / H * std::exp(-c * dx * dx / (H * H));
}

struct Small_Model {
  int Points;
  std::vector<double> Net;  // calculated net intensity per point (index 0 = point 1)

  explicit Small_Model(int points = 300, int phases = 1, int max_refl = 80) : Points(points), Net(points, 0.0) {
    auto& J = job::Current();
    J.Run_Dimensions = Run_Dimensions_Type{points, max_refl, 10, 10};
    J.Control.Pattern_Count = 1;
    J.Control.Pattern_Flag(1) = 1;
    Deallocate_Global_Arrays(J);
    Allocate_Global_Arrays(J);
    Reset_Model_State();
    J.Status.File_Names(0) = "job";
    J.Status.File_Names(1) = "data";
    J.Control.Title = "PbSO4 small model";
    J.Control.Nph = phases;
    J.Control.NPTS(1) = points;
    J.Control.Thmin(1) = 10.0;
    J.Control.Step(1) = 0.1;
    J.Control.Thmax(1) = 10.0 + 0.1 * (points - 1);
    J.Control.Constant_Step(1) = 1;
    J.Control.Job(1) = 0;
    J.Control.Npr(1) = 0;
    J.Control.Uni(1) = 0;
    J.Control.Wdt(1) = 8.0;
    J.Control.Ioc(1) = 1;
    J.Control.Prf(1) = 0;
    J.Control.Ppl(1) = 0;
    J.Control.Ana(1) = 0;
    J.Control.Pcr = 0;
    J.Control.Cry = 0;
    J.Control.Dum = 0;
    J.Control.Rpa = 0;
    J.Control.Spg_Symbol(1) = "P n m a";
    const double cell[6] = {8.48, 5.398, 6.959, 90, 90, 90};
    for (int k = 1; k <= phases; ++k) {
      J.Control.Contrib(k, 1) = 1;
      J.Control.Phase_Npr(k, 1) = 0;
      J.Control.Phase_Pattern_Params.Value(k, Slot_Scale, 1) = 1.0;
      J.Control.Phase_Name(k) = "Phase " + std::to_string(k);
      for (int j = 1; j <= 6; ++j) J.Control.Cell_Constants(k, j, 1) = cell[j - 1];
    }
    for (int i = 1; i <= points; ++i) {
      J.Arrays.TXV(i, 1) = J.Control.Thmin(1) + J.Control.Step(1) * (i - 1);
      J.Arrays.BK(i, 1) = 20.0 + 0.05 * i;
      J.Arrays.KR(i, 1) = 1 + J.Run_Dimensions.MaxREFLX * 2;
    }
    J.Results.Background_Override = [](int i, int p) { return job::Current().Arrays.BK(i, p); };
  }
  ~Small_Model() { job::Current().Results.Background_Override = nullptr; }

  int Count = 0;
  // A reflection of the phase at 2theta pos with width H and |F|^2 f2 (L = CORR = 1).
  int Add(int phase, int h, int k, int l, double pos, double H, double f2, int type = 0) {
    auto& J = job::Current();
    const int r = ++Count;
    J.Arrays.IREFS(r, 1) = Pack_Refl_Code(phase, type, h, k, l);
    J.Arrays.REFS(r, 1, 1) = H;
    J.Arrays.REFS(r, 2, 1) = pos;
    J.Arrays.REFS(r, 3, 1) = 1.0;
    J.Arrays.REFS(r, 4, 1) = 1.54056 / (2.0 * std::sin(pos / 2.0 * 3.14159265358979323846 / 180.0));
    J.Arrays.FF(r, 1) = f2;
    J.Arrays.CORR(r, 1) = 1.0;
    J.Arrays.MLT(r, 1) = 4;
    ++J.Control.Phase_Refl_Count(phase, 1);
    const double k_int = J.Control.Phase_Pattern_Params.Value(phase, Slot_Scale, 1) * f2;
    for (int i = 1; i <= Points; ++i) Net[i - 1] += k_int * Unit_Gaussian(J.Arrays.TXV(i, 1) - pos, H);
    return r;
  }
  // YC = net calculated intensity (no background), Y = background + factor x net.
  void Set_Profiles(double factor) {
    auto& J = job::Current();
    for (int i = 1; i <= Points; ++i) {
      J.Arrays.YC(i, 1) = Net[i - 1];
      J.Arrays.Y(i, 1) = J.Arrays.BK(i, 1) + factor * Net[i - 1];
      J.Arrays.VAR(i, 1) = std::max(1.0, J.Arrays.Y(i, 1));
    }
  }
  void Add_Background_To_YC() {
    auto& J = job::Current();
    for (int i = 1; i <= Points; ++i) J.Arrays.YC(i, 1) += J.Arrays.BK(i, 1);
  }
};

}  // namespace tavrel::testing
