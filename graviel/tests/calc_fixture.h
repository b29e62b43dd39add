// A small pattern store for the tests of the calculations: arrays to chosen limits, the plot
// state at its start values, and helpers that load a pattern.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graviel/calc/calc_state.h"
#include "graviel_fixture.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/shell/plot_defaults.h"

namespace calc_test {

struct Store : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  void SetUp() override {
    G.Graviel_Params.MaxCourbes = 8;
    G.Graviel_Params.MaxPoints = 5000;
    G.Graviel_Params.MaxRefl = 50;
    graviel::allocate_arrays(G);
    graviel::allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
    graviel::init_param(G);
    G.Calc_State.calc_services = {};
    G.Calc_State.wl = G.Calc_State.coef_p1 = 0;
    G.Plot_Driver.nombre_de_regions_exclues = 0;
    G.Data_Import.GLB1 = G.Data_Import.GLB8 = G.Data_Import.GLB9 = 0.0;
    G.Plot_State.sup = 0;
    G.Plot_State.sup_file = 1;
    G.Calc_State.sup_comment.clear();
    G.Calc_State.BG_num = 0;
    G.Calc_State.peaks_search_on = G.Plot_State.background_search = false;
    G.Calc_State.auto_background_search = false;
    G.Plot_State.peak_search_jobtyp = 1;
    G.Calc_State.peak_critere = 0.02;
    G.Calc_State.shoulder_critere = 2.0;
    G.Calc_State.background_critere = 0.05;
    G.Plot_State.log_file = false;
    // No result file read: the kind flags and tick-row placement of a profile file start unset.
    G.Data_Import.single_crystal_prf = G.Calc_State.rietveld_gra = G.Calc_State.rietveld_xnd = G.Calc_State.XND_hkl_exist = false;
    G.Plot_State.prf_diff_shift = 0.1875;
    G.Plot_State.tics_shift = 20.0;
    G.Plot_State.tics_interval = 1.0;
  }
  void TearDown() override {
    G.Calc_State.calc_services = {};
    graviel::deallocate_arrays(G);
    G.Graviel_Params.MaxCourbes = G.Graviel_Params.MaxPoints = G.Graviel_Params.MaxRefl = 0;
  }
  // Pattern p gets the points (xs, ys), drawn; Npat grows to p.
  void load(int p, const std::vector<double>& xs, const std::vector<double>& ys,
                   const std::string& name = "") {
    G.Graviel_Params.nombre_de_points(p) = static_cast<int>(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
      G.Graviel_Params.X(static_cast<int>(i) + 1, p) = xs[i];
      G.Graviel_Params.Y(static_cast<int>(i) + 1, p) = ys[i];
    }
    G.Graviel_Params.trace_pattern(p) = 1;
    G.Graviel_Params.data_file(p).name = name;
    // The label a loader gives a single file: its name without folder.
    const auto folder_end = name.find_last_of("/\\");
    G.Graviel_Params.data_file(p).title = folder_end == std::string::npos ? name : name.substr(folder_end + 1);
    if (G.Plot_State.Npat < p) G.Plot_State.Npat = p;
    G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  }
  // Pattern p sampled from f on n points from x0 by dx.
  void sample(int p, int n, double x0, double dx, const std::function<double(double)>& f,
                     const std::string& name = "") {
    std::vector<double> xs, ys;
    for (int i = 0; i < n; ++i) {
      xs.push_back(x0 + i * dx);
      ys.push_back(f(xs.back()));
    }
    load(p, xs, ys, name);
  }
  std::vector<double> column_x(int p) {
    std::vector<double> v;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) v.push_back(G.Graviel_Params.X(i, p));
    return v;
  }
  std::vector<double> column_y(int p) {
    std::vector<double> v;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) v.push_back(G.Graviel_Params.Y(i, p));
    return v;
  }
};

}  // namespace calc_test
