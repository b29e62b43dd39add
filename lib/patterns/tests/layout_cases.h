// The table of pattern files that every program of the suite must read alike: each case is a
// small file in one layout, the entry each program reads it by, and the points, wavelengths and
// counting time all of them must give. Damaged variants must be refused by every program with
// the file and the line named.
//
// Each family of layouts keeps its cases in its own header, layout_cases_<family>.h, defining
// `inline std::vector<Case> <family>_cases()`; the families present are gathered here.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace layout_cases {

// A program that does not read the layout.
inline constexpr int Not_Read = -999;

// One point to compare: its index (0-based), x, y, and the standard deviation every program must
// derive (NaN: not compared).
struct Point {
  int index = 0;
  double x = 0.0, y = 0.0;
  double sigma = std::numeric_limits<double>::quiet_NaN();
};

// A damaged file: every program refuses it, naming the file and this line (0: no line named).
struct Damaged {
  std::string name;
  std::string text;
  int line = 0;
  // The library's reader loads it as a formatted read takes it (the points not read 0).
  bool lib_loads = false;
};

struct Case {
  std::string name;       // the case, in test output
  std::string file_name;  // name of the file written for it, e.g. "scan.xrdml"
  std::string text;       // its contents

  // How each program is asked to read it.
  std::string lib_mode;               // mode of Read_Diffraction_Pattern ("" = not read)
  int tavrel_ins = Not_Read;          // Ins of the refinement program
  int tavrel_job = 0;                 // Job of that pattern (0 X-rays; 1 neutrons; -1 TOF, ...)
  int graviel_format = Not_Read;      // format number of the plotting program
  int graviel2006_format = Not_Read;  // button 1..14 of its format dialog; 0: no dialog (a ".xy" name)

  // What every program must give.
  int npts = 0;
  std::vector<Point> points;  // a few points, the first and the last among them
  std::optional<double> wavelength1, wavelength2, count_time;  // compared where the program keeps them
  // The library (and the plotting program graviel) read the wavelengths from fixed columns that
  // this file leaves blank: they keep the wavelengths they had.
  bool lib_wavelengths_unseen = false;

  std::vector<Damaged> damaged;
};

}  // namespace layout_cases

#if __has_include("layout_cases_xrdml.h")
#include "layout_cases_xrdml.h"
#endif
#if __has_include("layout_cases_panalytical.h")
#include "layout_cases_panalytical.h"
#endif
#if __has_include("layout_cases_uxd.h")
#include "layout_cases_uxd.h"
#endif
#if __has_include("layout_cases_gsas.h")
#include "layout_cases_gsas.h"
#endif
#if __has_include("layout_cases_free.h")
#include "layout_cases_free.h"
#endif
#if __has_include("layout_cases_instruments.h")
#include "layout_cases_instruments.h"
#endif

namespace layout_cases {

// Every case of the families present.
inline std::vector<Case> all_cases() {
  std::vector<Case> all;
  auto add = [&all](std::vector<Case> family) {
    for (auto& c : family) all.push_back(std::move(c));
  };
#if __has_include("layout_cases_xrdml.h")
  add(xrdml_cases());
#endif
#if __has_include("layout_cases_panalytical.h")
  add(panalytical_cases());
#endif
#if __has_include("layout_cases_uxd.h")
  add(uxd_cases());
#endif
#if __has_include("layout_cases_gsas.h")
  add(gsas_cases());
#endif
#if __has_include("layout_cases_free.h")
  add(free_cases());
#endif
#if __has_include("layout_cases_instruments.h")
  add(instruments_cases());
#endif
  (void)add;
  return all;
}

}  // namespace layout_cases
