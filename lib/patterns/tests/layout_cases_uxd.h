// UXD files as the diffractometer software writes them: a file header (comments, the sample, the
// wavelengths), a range header closed by the data keyword, then the counts.
#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace layout_cases {

inline std::vector<Case> uxd_cases() {
  std::vector<Case> cases;
  auto counts_point = [](int i, double x, double y) { return Point{i, x, y, std::sqrt(y)}; };
  auto read_by_every_program = [](Case& c) {
    c.lib_mode = "SOCABIM";
    c.tavrel_ins = 9;
    c.graviel_format = 9;
    c.graviel2006_format = 8;  // SOCABIM
  };

  // Counts, four a line, right-aligned in blanks; the start given by _2THETA.
  {
    const std::string head =
        "; quartz.raw - converted\n"
        "_FILEVERSION=1\n"
        "_SAMPLE='quartz'\n"
        "_WL1=1.540600\n"
        "_WL2=1.544390\n"
        "_WLRATIO=0.500000\n"
        "\n"
        "; (Data for Range number 1)\n"
        "_DRIVE='COUPLED'\n"
        "_STEPTIME=1.000000\n"
        "_STEPSIZE=0.020000\n"
        "_STEPMODE='C'\n"
        "_STEPCOUNT=10\n"
        "_2THETA=10.000000\n"
        "_THETA=5.000000\n"
        "_COUNTS\n";
    const std::string rows[] = {"       125       131       118       140\n",  // line 17
                                "       152       166       149       137\n",  // line 18
                                "       129       121\n"};                      // line 19
    Case c;
    c.name = "uxd_counts";
    c.file_name = "quartz.uxd";
    c.text = head + rows[0] + rows[1] + rows[2];
    read_by_every_program(c);
    c.npts = 10;
    c.points = {counts_point(0, 10.0, 125.0), counts_point(5, 10.1, 166.0), counts_point(9, 10.18, 121.0)};
    c.wavelength1 = 1.5406;
    c.wavelength2 = 1.54439;
    c.count_time = 1.0;
    c.damaged = {
        {"count_nan", head + rows[0] + "       152       nan       149       137\n" + rows[2], 18},
        // _STEPCOUNT announces more points than the data hold: named at the last data line.
        {"short_of_stepcount", head + rows[0] + rows[1], 18},
        {"step_not_a_number", std::string(head).replace(head.find("0.020000"), 8, "abc"), 11},
    };
    cases.push_back(c);
  }

  // 2-theta and counts separated by a tab; the start given by _START, no _STEPCOUNT.
  {
    const std::string head =
        "; (Data for Range number 1)\n"
        "_WL1=1.540560\n"
        "_STEPTIME=2.000000\n"
        "_STEPSIZE=0.050000\n"
        "_START=20.000000\n"
        "_2THETACOUNTS\n";
    Case c;
    c.name = "uxd_2theta_counts_tab";
    c.file_name = "tab.uxd";
    c.text = head + "20.000\t400\n20.050\t441\n20.100\t484\n20.150\t529\n20.200\t576\n";
    read_by_every_program(c);
    c.npts = 5;
    c.points = {counts_point(0, 20.0, 400.0), counts_point(2, 20.1, 484.0), counts_point(4, 20.2, 576.0)};
    c.wavelength1 = 1.54056;
    c.count_time = 2.0;
    c.damaged = {{"count_infinite", head + "20.000\t400\n20.050\tinf\n", 8}};
    cases.push_back(c);
  }

  // Counts separated by semicolons, three a line, the last line shorter.
  {
    Case c;
    c.name = "uxd_counts_semicolons";
    c.file_name = "semi.uxd";
    c.text = "_START=5.0\n_STEPSIZE=0.5\n_STEPTIME=1.0\n_STEPCOUNT=5\n_COUNTS\n100;121;144\n169;196\n";
    read_by_every_program(c);
    c.npts = 5;
    c.points = {counts_point(0, 5.0, 100.0), counts_point(2, 6.0, 144.0), counts_point(4, 7.0, 196.0)};
    c.count_time = 1.0;
    cases.push_back(c);
  }
  return cases;
}

}  // namespace layout_cases
