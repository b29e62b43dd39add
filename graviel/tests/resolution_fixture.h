// Set-up of the resolution tests: the program started in a scratch folder (the curve files are
// written in the working folder), the resolution state and dialogs at their start, and readers
// of the curve files written.
#pragma once

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/dialogs/resolution_dialogs.h"
#include "graviel_fixture.h"

namespace resolution_test {

namespace fs = std::filesystem;

struct Resolution_Test : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  fs::path here = fs::current_path();
  fs::path dir;
  void begin(platform::Script s, const std::string& name, int points = 400) {
    dir = graviel_test::scratch(name);
    fs::current_path(dir);
    graviel_test::start(G, std::move(s), 8, points, 10);
    using namespace graviel;
    reset_resolution_dialogs();
    G.Resolution.IRESO = 0;
    G.Resolution.my_U = G.Resolution.my_V = G.Resolution.my_W = G.Resolution.my_X = G.Resolution.my_Y = G.Resolution.my_Z = 0.0;
    G.Calc_State.fit_start = Fit_Start_Values{};
    G.Resolution.npts_IRF = 0;
    G.Resolution.caglioti_IRF = G.Resolution.NPROF7_IRF = G.Resolution.IRF_known = false;
    G.Resolution.fwhm_tth_min = G.Resolution.fwhm_tth_max = G.Resolution.irf_tth_min = G.Resolution.irf_tth_max = 0.0;
    G.Resolution_File.irf_values = Irf_Values{};
    G.Resolution_File.irf_file_name.clear();
    G.Plot_State.data_tof = false;
    G.Plot_State.data_2theta = true;
    G.Plot_State.num_file_on_screen = 1;
  }
  void TearDown() override { fs::current_path(here); }
};

// A value line of a curve file: 2theta and width, or problem for a "problem" line.
struct Curve_Line {
  double two_theta = 0.0, width = 0.0;
  bool problem = false;
};

struct Curve_File {
  std::vector<std::string> header;  // the "!" lines
  std::vector<Curve_Line> lines;
};

inline Curve_File read_curve(const fs::path& p) {
  Curve_File f;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l[0] == '!') {
      f.header.push_back(l);
      continue;
    }
    std::istringstream s(l);
    Curve_Line c;
    std::string w;
    s >> c.two_theta >> w;
    if (w == "problem")
      c.problem = true;
    else
      c.width = std::stod(w);
    f.lines.push_back(c);
  }
  return f;
}

inline double theta_rad(double two_theta) { return two_theta / 2.0 * M_PI / 180.0; }

// The total width of a Voigt profile of Gaussian and Lorentzian widths hg and hl, typed in from
// the published five-term approximation.
inline double tch(double hg, double hl) {
  const double terms[6] = {1.0, 2.69269, 2.42843, 4.47163, 0.07842, 1.0};
  double s = 0.0;
  for (int k = 0; k <= 5; ++k) s += terms[k] * std::pow(hg, 5 - k) * std::pow(hl, k);
  return std::pow(s, 0.2);
}

}  // namespace resolution_test
