// GSAS raw powder data banks: STD counts with counter numbers, ESD pairs, ALT triplets on
// constant wavelength (coefficients and x in centidegrees), and the two real PbSO4 files when the
// shared data are present.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace layout_cases {

inline std::vector<Case> gsas_cases() {
  std::vector<Case> cases;
  auto gsas = [&cases](std::string name, std::string text, int npts, std::vector<Point> points,
                       std::vector<Damaged> damaged) {
    Case c;
    c.name = std::move(name);
    c.file_name = c.name + ".gsa";
    c.text = std::move(text);
    c.lib_mode = "GSAS";
    c.tavrel_ins = 12;
    c.graviel_format = 11;
    c.graviel2006_format = 10;  // GSAS
    c.npts = npts;
    c.points = std::move(points);
    c.damaged = std::move(damaged);
    cases.push_back(std::move(c));
  };
  const std::string std_bank =
      "PbSO4 test scan, constant wavelength\r\n"
      "BANK 1 12 2 CONST 1000 5 0 0 STD\r\n"
      " 1   220 1   214 4   400 1   224 1   198 1   229 1   224 1   216 1   202 1   229\r\n"
      " 1   202 2   218\r\n";
  gsas("gsas_std_counters", std_bank, 12,
       {{0, 10.0, 220, std::sqrt(220.0)}, {2, 10.1, 400, 10.0}, {11, 10.55, 218, std::sqrt(109.0)}},
       {{"gsas_std_short_bank", std_bank.substr(0, std_bank.rfind(" 1   202")), 3},
        {"gsas_std_unknown_type",
         "t\nBANK 1 2 1 CONST 1000 5 0 0 STX\n 1   220 1   214\n", 2}});
  gsas("gsas_esd", "ESD bank\nBANK 1 3 1 CONST 2000 2.5 0 0 ESD\n   100.0    10.0    81.0     9.0    64.0     8.5\n", 3,
       {{0, 20.0, 100, 10}, {1, 20.025, 81, 9}, {2, 20.05, 64, 8.5}},
       {{"gsas_esd_bad_value", "ESD bank\nBANK 1 3 1 CONST 2000 2.5 0 0 ESD\n   100.0    10.0    8x.0     9.0    64.0     8.5\n", 3}});
  // ALT on constant wavelength: x is written as centidegrees times 32, F7.4 / F5.4 fields.
  gsas("gsas_alt_cw", "ALT bank\nBANK 1 3 1 CONST 1000 5 0 0 ALT\n   32000 100.00 5.00   32160 121.00 6.00   32320 144.00 7.00\n",
       3, {{0, 10.0, 100, 5}, {1, 10.05, 121, 6}, {2, 10.1, 144, 7}}, {});

  // The real files, read as they are, where the test binary knows the shared data folder.
#ifdef KSX_SHARED_DATA
  const std::string shared = KSX_SHARED_DATA;
  struct Real {
    const char* file;
    int npts;
    std::vector<Point> points;
  };
  const std::vector<Real> real = {
      {"PBSO4.XRA", 6001, {{0, 10.0, 179, std::sqrt(179.0)}, {3000, 85.0, 197, std::sqrt(197.0)}, {6000, 160.0, 368, std::sqrt(368.0)}}},
      // Point 1459 was counted on ten counters.
      {"PBSO4.CWN", 2919, {{0, 10.0, 220, std::sqrt(220.0)}, {1459, 82.95, 673, std::sqrt(67.3)}, {2918, 155.9, 450, std::sqrt(450.0)}}},
  };
  for (const auto& r : real) {
    const std::string path = shared + "/pbso4/" + r.file;
    if (!std::filesystem::exists(path)) continue;  // shared data absent: the case is left out
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    gsas(std::string("real_") + r.file, text.str(), r.npts, r.points, {});
    cases.back().file_name = r.file;
  }
#endif
  return cases;
}

}  // namespace layout_cases
