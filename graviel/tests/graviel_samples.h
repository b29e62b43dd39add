// Sample inputs and start-ups shared by several of the plotting program's test files: a peak on a
// flat background, a powder CIF of three diffractograms, the scans of a multiscan UXD file, and
// the program started for command files or for multiscan data, a powder CIF loaded as a profile.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "graviel/import/raw_readers.h"
#include "graviel/shell/calc_commands.h"
#include "graviel_fixture.h"

namespace graviel_test {

// The powder CIF at p read as a Rietveld profile (format 105); whether it loaded.
inline bool load_cif(graviel::Graviel_Job& G, const std::filesystem::path& p) {
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = 105;
  G.Plot_State.prof_fit_type = graviel::Prof_Fit_Switches{};
  G.Plot_State.prof_fit_type.CIF = true;
  graviel::lecture_rietveld_file(G);
  return G.Plot_State.Lecture_ok;
}

// A profile file of the refinement program with the given title: 2 phases, five points from 20
// degrees and three reflections at 21, 22.5 and 23 with the given tick heights and indices.
inline std::string small_prf(const std::string& title, const std::array<int, 3>& height = {0, 0, 0},
                             const std::array<std::array<int, 3>, 3>& hkl = {{{1, 0, 0}, {1, 1, 0}, {1, 2, 0}}}) {
  char buf[256];
  std::string t = title + "\n";
  std::snprintf(buf, sizeof buf, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 2, 5, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  t += buf;
  t += "     2     1     0     0     0\n";
  t += " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  const double ys[5][2] = {{10, 12}, {50, 45}, {200, 190}, {40, 44}, {12, 11}};
  for (int i = 0; i < 5; ++i) {
    std::snprintf(buf, sizeof buf, "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f\n", 20.0 + i, ys[i][0], ys[i][1], ys[i][0] - ys[i][1], 5.0);
    t += buf;
  }
  const double pos[3] = {21.0, 22.5, 23.0};
  for (int j = 0; j < 3; ++j) {
    std::snprintf(buf, sizeof buf, "%12.4f\t%8s\t%8s\t%8s\t%8s\t%8d\t(%3d%3d%3d)\t%3d%3d\n", pos[j], "", "", "", "", height[j], hkl[j][0],
                  hkl[j][1], hkl[j][2], 0, 1);
    t += buf;
  }
  return t;
}

// A Gaussian peak of height 50 at 30 on a background of 100.
inline double peak(double x) { return 100.0 + 50.0 * std::exp(-(x - 30.0) * (x - 30.0)); }

// A powder CIF of several diffractograms; profile k has observed counts 100 k + i and two
// reflections, the last profile one only when asked.
inline std::string cif_profiles(int profiles, bool last_has_one_reflection = false) {
  std::ostringstream o;
  o << "data_global\n_pd_block_diffractogram_id\n";
  for (int k = 1; k <= profiles; ++k) o << " " << static_cast<char>('a' + k - 1) << "\n";
  o << "\n";
  for (int k = 1; k <= profiles; ++k) {
    o << "data_" << k << "\n_pd_block_id profile" << k << "\n_diffrn_radiation_wavelength 1.5406\nloop_\n"
      << "_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n_pd_calc_intensity_total\n";
    for (int i = 0; i < 5; ++i) o << 10 + i << " " << 100 * k + i << " " << 100 * k << "\n";
    o << "\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_d_spacing\n1 0 " << k << " 2.0\n";
    if (k < profiles || !last_has_one_reflection) o << "0 1 " << k << " 1.5\n";
    o << "\n";
  }
  return o.str();
}
inline std::string three_profile_cif() { return cif_profiles(3); }

// One scan of a multiscan UXD file: steps of 0.5 from start, time seconds a step.
inline std::string uxd_scan(double start, double time, const std::vector<double>& counts) {
  std::ostringstream o;
  o << "; scan\n_START=" << start << "\n_STEPSIZE=0.5\n_STEPTIME=" << time << "\n_COUNTS\n";
  for (double c : counts) o << c << "\n";
  return o.str();
}

// The program started with boxes message boxes answered, counts per second asked and not shown.
inline void start_for_multiscans(graviel::Graviel_Job& G, int boxes) {
  platform::Script script;
  for (int i = 0; i < boxes; ++i) script.box();
  start(G, std::move(script));
  G.Raw_Readers.cps_asked = true;
  G.Raw_Readers.cps_display = false;
}

// The program started for command files: the calculation services, an empty store of 2theta
// data and no current file.
inline void start_for_commands(graviel::Graviel_Job& G, platform::Script s) {
  using namespace graviel;
  start(G, std::move(s), 6, 400);
  install_calc_services(G);
  G.Plot_State.X_space = 1;
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = G.Plot_State.data_energy = false;
  G.Plot_State.Npat = G.Plot_State.sup = 0;
  G.Plot_State.current_file_name.clear();
}

}  // namespace graviel_test
