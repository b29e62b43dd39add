// What the map viewer's tests share: the scripted backend with the program's resources, the texts
// of its message boxes, the PbSO4 map made by the Fourier program, and the map's interpolated value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"

namespace ombrel_test {

// The scripted backend with script, the kit reset and the program's resources loaded.
inline void install_scripted(platform::Script script) {
  platform::use_scripted_backend(std::move(script));
  pull_kit::Reset_Kit();
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/ombrel.res", platform::Resources))
      << platform::Resource_Error_Text;
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> boxes() {
  std::vector<std::string> t;
  for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}

// The example PbSO4 job copied into dir and run through the Fourier program there, which writes
// pbso4.bin.
inline void run_pbso4_fourier(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  for (const char* f : {"pbso4.inp", "pbso4.fou"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier" / f, dir / f, fs::copy_options::overwrite_existing);
  platform::Process_Request run;
  run.argv = {FOURIER_EXE, "pbso4"};
  run.folder = dir.string();
  run.hidden = true;
  ASSERT_TRUE(platform::spawn_process(run).started);
}

// Periodic trilinear value of the unit-cell map at fractional (x, y, z).
inline double trilinear(ombrel::Ombrel_Job& O, double x, double y, double z) {
  const int n[3] = {O.Map.n1, O.Map.n2, O.Map.n3};
  const double t[3] = {x, y, z};
  int lo[3];
  double f[3];
  for (int a = 0; a < 3; ++a) {
    const double u = (t[a] - std::floor(t[a])) * n[a];
    lo[a] = static_cast<int>(std::floor(u + 1e-9)) % n[a];
    f[a] = std::max(0.0, u - lo[a]);
  }
  double v = 0;
  for (int s = 0; s < 8; ++s) {
    const int i = (lo[0] + (s & 1)) % n[0], j = (lo[1] + ((s >> 1) & 1)) % n[1], k = (lo[2] + ((s >> 2) & 1)) % n[2];
    v += ((s & 1) ? f[0] : 1 - f[0]) * ((s & 2) ? f[1] : 1 - f[1]) * ((s & 4) ? f[2] : 1 - f[2]) *
         O.Map.cell_at(i + 1, j + 1, k + 1);
  }
  return v;
}

}  // namespace ombrel_test
