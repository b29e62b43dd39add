#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/exports/plot_files.h"
#include "tavrel/file_opening.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;

// Reflections of phases 1, 2, 3 and 9 (a negative code with phase field -1).
struct Tick_Model : Small_Model {
  Tick_Model() : Small_Model(100, 9) {
    Add(1, 1, 0, 1, 15.0, 0.3, 80.0);
    Add(2, 0, 2, 0, 16.0, 0.3, 60.0);
    Add(3, 2, 1, -1, 17.0, 0.3, 60.0);
    Add(9, 1, 1, 1, 18.0, 0.3, 60.0);
    Set_Profiles(1.0);
    Add_Background_To_YC();
  }
};

std::vector<std::string> lines(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(testing::read_file(file));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The tick heights of the three layouts for y_max = 1000: one sixteenth lower per phase,
// truncated (second layout from the truncated step, third from the product); 10 - phase field
// in the first. Phase 9 comes from a negative code.
TEST(PlotFiles, TickHeightsOfTheThreeLayouts) {
  Scratch_Folder dir("plot_ticks");
  Tick_Model m;
  Write_Plot_File_2(job::Current(), 1, 4, 20.0, 1000.0);
  std::vector<int> heights;
  for (const std::string& l : lines("job.pl2")) heights.push_back(std::stoi(l.substr(14, 8)));
  EXPECT_EQ(heights, (std::vector<int>{0, -62, -124, -496}));
  EXPECT_EQ(lines("job.pl2")[2].substr(22), " (  2  1 -1)   0");

  Write_Plot_File_3(job::Current(), 1, 4, 20.0, 1000.0);
  heights.clear();
  for (const std::string& l : lines("job.pl2")) heights.push_back(std::stoi(l.substr(14, 8)));
  EXPECT_EQ(heights, (std::vector<int>{0, -62, -125, -500}));

  Write_Plot_File_1(job::Current(), 1, 4, 20.0, 1000.0);
  std::vector<double> ticks;
  for (const std::string& l : lines("job.pl2")) {
    std::istringstream in(l);
    double pos, tick, size;
    in >> pos >> tick >> size;
    ticks.push_back(tick);
    EXPECT_EQ(size, 0.8);
  }
  EXPECT_EQ(ticks, (std::vector<double>{9, 8, 7, 11}));
}

// The first layout writes nothing for a pattern whose largest value does not exceed its
// smallest background; in a run of several patterns the names carry the pattern number.
TEST(PlotFiles, EmptyPatternWritesNoFileAndPatternsAreNamed) {
  auto& J = job::Current();
  Scratch_Folder dir("plot_names");
  Tick_Model m;
  Write_Plot_File_1(J, 1, 4, 50.0, 50.0);
  EXPECT_FALSE(std::filesystem::exists("job.pl1"));
  EXPECT_FALSE(std::filesystem::exists("job.pl2"));
  J.Files.Pattern_Suffix_On = true;
  Write_Plot_File_2(J, 1, 4, 20.0, 1000.0);
  J.Files.Pattern_Suffix_On = false;
  EXPECT_TRUE(std::filesystem::exists("job_1.pl1"));
  EXPECT_TRUE(std::filesystem::exists("job_1.pl2"));
  // Second layout: x, Yobs, Ycalc, difference less y_max/4, background less bg_min/4.
  const std::vector<std::string> pl1 = lines("job_1.pl1");
  ASSERT_EQ(pl1.size(), 100u);
  std::istringstream first(pl1[0]);
  double x, yo, yc, d, b;
  first >> x >> yo >> yc >> d >> b;
  EXPECT_EQ(x, 10.0);
  EXPECT_EQ(yo, std::trunc(J.Arrays.Y(1, 1)));
  EXPECT_EQ(d, std::trunc(J.Arrays.Y(1, 1) - J.Arrays.YC(1, 1)) - 250);
  EXPECT_EQ(b, std::trunc(J.Arrays.BK(1, 1)) - 5);
}

// The line of a file that starts with key ("" when there is none).
std::string line_starting(const std::string& file, const std::string& key) {
  for (const std::string& l : lines(file))
    if (l.rfind(key, 0) == 0) return l;
  return "";
}

// Grace: decimals and tick spacings follow the maximum and the lowest shifted difference; a
// multi-pattern run numbers the file; a COMM title is quoted from its fifth character.
TEST(GraceFile, DecimalsSpacingsNamesAndTitle) {
  auto& J = job::Current();
  struct Case {
    double i_max, lowest_diff;  // lowest_diff: the shifted difference wanted at point 1
    int uni;
    const char* row;            // the first data row of S0 (x and the observed value)
    const char* y_major;
    const char* x_major;
  };
  const Case cases[] = {
      {999.9, -300.0, 0, "    10.00000", "@    yaxis  tick major     200", "@    xaxis  tick major      10"},
      {1000.0, -300.0, 0, "    10.00000", "@    yaxis  tick major    1000", "@    xaxis  tick major      10"},
      {500.0, -300.0, 0, "    10.00000", "@    yaxis  tick major     100", "@    xaxis  tick major      10"},
      {5000.0, -16000.0, 0, "    10.00000", "@    yaxis  tick major    4000", "@    xaxis  tick major      10"},
      {5000.0, -16000.0, 1, "    1000.000", "@    yaxis  tick major    4000", "@    xaxis  tick major    4000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i_max);
    Scratch_Folder dir("grace_cases");
    Tick_Model m;
    J.Control.Uni(1) = c.uni;
    if (c.uni == 1)
      for (int i = 1; i <= 100; ++i) J.Arrays.TXV(i, 1) = 1000.0 + (i - 1) * 19000.0 / 99.0;
    J.Arrays.Y(1, 1) = J.Arrays.YC(1, 1) + c.lowest_diff + 0.25 * c.i_max;
    Write_Grace_File(J, 1, 4, c.i_max, 100);
    const std::string s0 = lines("job.agr").at(0);
    EXPECT_EQ(s0, "# Grace project file");
    EXPECT_EQ(line_starting("job.agr", "@    yaxis  tick major "), c.y_major);
    EXPECT_EQ(line_starting("job.agr", "@    xaxis  tick major "), c.x_major);
    const std::vector<std::string> l = lines("job.agr");
    std::size_t at = 0;
    while (at < l.size() && l[at] != "@target G0.S0") ++at;
    ASSERT_LT(at + 2, l.size());
    EXPECT_EQ(l[at + 2].substr(0, 12), c.row);
    // Intensity decimals: 4 below 1000, 3 from 1000.
    const std::size_t dot = l[at + 2].find('.', 12);
    EXPECT_EQ(l[at + 2].size() - dot - 1, c.i_max < 1000.0 ? 4u : 3u);
  }
  Scratch_Folder dir("grace_names");
  Tick_Model m;
  J.Control.Title = "COMM PbSO4 at 300 K";
  J.Files.Pattern_Suffix_On = true;
  Write_Grace_File(J, 1, 4, 1000.0, 100);
  Write_Grace_File(J, 12, 0, 1000.0, 0);
  J.Files.Pattern_Suffix_On = false;
  EXPECT_EQ(line_starting("job_1.agr", "@    title \""), "@    title \"  PbSO4 at 300 K \" ");
  EXPECT_TRUE(std::filesystem::exists("job_12.agr"));
  // Ticks: phase 1 on the zero line, phase 3 two steps of trunc(1000/16) = 62 lower.
  const std::vector<std::string> l = lines("job_1.agr");
  EXPECT_EQ(l[l.size() - 4], "    15.00000         0");
  EXPECT_EQ(l[l.size() - 2], "    17.00000      -124");
}

// IGOR: the offsets that stack the difference and tick rows below the pattern, and the
// simulation variants.
TEST(IgorFile, OffsetsAndSimulationVariants) {
  auto& J = job::Current();
  Scratch_Folder dir("igor_cases");
  Tick_Model m;
  J.Control.Nph = 2;
  // I_top = 3000, D_top = 150: h = 100, e = 25.
  for (int i = 1; i <= 100; ++i) J.Arrays.YC(i, 1) = 100.0, J.Arrays.Y(i, 1) = 100.0;
  J.Arrays.YC(50, 1) = 3000.0;
  J.Arrays.Y(60, 1) = 250.0;
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 5.0;
  J.Control.HighT(1, 1) = 12.0;
  auto write = [&] {
    file_units::open(Unit::Prf, "job.prf", file_units::Mode::Write);
    Write_Igor_File(J, 1, 4, 2, 100);
    file_units::close(Unit::Prf);
  };
  write();
  EXPECT_EQ(line_starting("job.prf", "X Modify offset(Diff)"), "X Modify offset(Diff)={0,   -400}");
  EXPECT_EQ(line_starting("job.prf", "X Modify offset(tik2)"), "X Modify offset(tik2)={0,  -125}");
  std::vector<std::string> l = lines("job.prf");
  std::size_t at = 0;
  while (at < l.size() && l[at] != "WAVES Excrg1, excl1") ++at;
  ASSERT_LT(at + 3, l.size());
  EXPECT_EQ(l[at + 2], "       10.00       -225");  // clipped to Thmin
  EXPECT_EQ(l[at + 3], "       12.00       -225");
  EXPECT_EQ(line_starting("job.prf", "WAVES     Phase2"), "WAVES     Phase2, tik2");
  EXPECT_NE(line_starting("job.prf", "X TextBox").find("\\rPhase 1\\rPhase 2\\rChi2 = "), std::string::npos);

  struct Case {
    int job, dum;
    const char* waves;
    const char* display;
    const char* box;
  };
  for (const Case& c : {Case{2, 0, "WAVES     TwoTheta,       Icalc", "X Display Icalc vs TwoTheta",
                             "X TextBox /F=2/S=3/A=RT \"File:job   \\rPattern calculation: \\Z09 "},
                        Case{-2, 1, "WAVES     TOF,       Icalc", "X Display Icalc vs TOF",
                             "X TextBox /F=2/S=3/A=RT \"File:job\\rPattern calculation: \\Z09 "}}) {
    SCOPED_TRACE(c.job);
    J.Control.Job(1) = c.job;
    J.Control.Dum = c.dum;
    write();
    EXPECT_EQ(line_starting("job.prf", "WAVES     T"), c.waves);
    EXPECT_EQ(line_starting("job.prf", "X Display"), c.display);
    const std::string box = line_starting("job.prf", "X TextBox");
    EXPECT_EQ(box.rfind(c.box, 0), 0u) << box;
    EXPECT_EQ(box.find("Chi2"), std::string::npos);
    EXPECT_EQ(box.find("Randomized with Poisson noise") != std::string::npos, c.dum != 0);
    EXPECT_EQ(line_starting("job.prf", "X SetAxis"), "");
    EXPECT_EQ(line_starting("job.prf", "X Label bottom"),
              c.job < 0 ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"");
  }
  J.Control.Dum = 0;
  J.Control.Job(1) = 0;
}

// An energy pattern's Bragg ticks in the Grace file stand where its peaks are computed: the
// pattern zero is added to the stored position and the Dtt2/d^2 term (without the zero the
// tick of every reflection would stand that shift away from its peak).
TEST(GraceFile, EnergyTicksCarryTheZeroShift) {
  auto& J = job::Current();
  Scratch_Folder dir("grace_energy");
  Tick_Model m;
  J.Control.Uni(1) = 2;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.05;
  J.Control.Pattern_Params.Value(3, 1) = 0.02;
  J.Arrays.REFS(1, 4, 1) = 2.0;
  Write_Grace_File(J, 1, 1, 1000.0, 100);
  const std::vector<std::string> l = lines("job.agr");
  EXPECT_EQ(l.back(), "    15.05500         0");
  J.Control.Uni(1) = 0;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.0;
  J.Control.Pattern_Params.Value(3, 1) = 0.0;
}

// The non-resonant profile of the anomalous files takes each reflection's shape as the
// calculated pattern does: the right mixing value of a split peak from EtaRght0 and X-Rght, and
// for the axial-divergence profile the phase's S_L and D_L and the asymmetry factor. A pattern
// compared with itself then has a calculated difference of 0 at every point.
TEST(AnomalousFiles, NonResonantProfileTakesTheShapesOfTheCalculatedPattern) {
  auto& J = job::Current();
  for (const int code : {11, 7}) {
    SCOPED_TRACE("profile code " + std::to_string(code));
    Scratch_Folder dir("anomalous_shapes");
    Small_Model m(200, 1);
    m.Add(1, 1, 0, 1, 15.0, 0.3, 80.0);
    m.Add(1, 2, 1, 0, 18.0, 0.35, 60.0);
    J.Control.Phase_Npr(1, 1) = code;
    J.Control.AsyLim(1) = 40.0;
    auto& V = J.Control.Phase_Pattern_Params.Value;
    V(1, Slot_Shape1, 1) = 0.4, V(1, Slot_PX, 1) = 0.0;
    V(1, Slot_EtaRght0, 1) = 0.8, V(1, Slot_XRght, 1) = 0.001;
    // S_L and D_L of the axial-divergence profile (the extra widths of the split peak, 0 here).
    V(1, Slot_Shp1, 1) = code == 7 ? 0.03 : 0.0, V(1, Slot_Shp2, 1) = code == 7 ? 0.02 : 0.0;
    V(1, Slot_Asy1, 1) = code == 7 ? 0.1 : 0.0;
    for (int r = 1; r <= 2; ++r) {
      J.Arrays.HALFL(r, 1) = code == 11 ? 0.5 : 0.08;
      J.Arrays.HALFG(r, 1) = 0.25;
      J.Arrays.GAM(r, 1) = 0.4;
    }
    Profile_Context_Type& c = J.Cycle.Profile_Context;
    for (int i = 1; i <= m.Points; ++i) {
      const double x = J.Arrays.TXV(i, 1);
      double net = 0.0;
      for (int r = 1; r <= 2; ++r) {
        const double t = J.Arrays.REFS(r, 2, 1), H = J.Arrays.REFS(r, 1, 1), delta = x - t;
        const double Hs = code == 11 && delta > 0.0 ? J.Arrays.HALFL(r, 1) : H;
        if (delta * delta / (Hs * Hs) > 64.0) continue;
        c.Cur_Phase = 1, c.Delta = delta, c.Fwhm = H, c.Fwhm_Right = J.Arrays.HALFL(r, 1);
        c.Asym_On = code == 7, c.Asym_SL = 0.03, c.Asym_DL = 0.02, c.Two_Theta = x, c.Two_Theta_Peak = t;
        J.Cycle.Peak_Eta(1, 1) = 0.4;
        J.Cycle.Peak_Eta_Right(1, 1) = 0.8 + 0.001 * t;
        double A = 1.0;
        if (code == 7) {
          double fa = 0.0, fb = 0.0;
          Calc_Asym_Terms(delta / H, fa, fb);
          A = 1.0 - 0.1 * fa / std::tan(t / 2.0 / 57.29578);
        }
        net += J.Arrays.FF(r, 1) * Calc_Profile_Function(J, 1, code, delta * delta / (Hs * Hs), t) * A;
      }
      J.Arrays.YC(i, 1) = net;
      J.Arrays.Y(i, 1) = J.Arrays.BK(i, 1) + net;
    }
    Write_Anomalous_Files(J, 1, 1, m.Points);
    // The two lists of the block, the observed differences, then the calculated ones (the
    // reflection positions follow).
    std::vector<double> values;
    for (const std::string& l : lines("job_11.prf")) {
      std::istringstream in(l);
      std::vector<std::string> tokens;
      for (std::string t; in >> t;) tokens.push_back(t);
      const bool list_row = !tokens.empty() && tokens.size() <= 8 && std::all_of(tokens.begin(), tokens.end(), [](const std::string& t) {
        return t.size() > 4 && t[t.size() - 4] == '.';
      });
      if (list_row)
        for (const std::string& t : tokens) values.push_back(std::stod(t));
    }
    ASSERT_GE(values.size(), 2u * static_cast<std::size_t>(m.Points));
    for (int i = m.Points; i < 2 * m.Points; ++i) EXPECT_NEAR(values[static_cast<std::size_t>(i)], 0.0, 2e-3) << "point " << i - m.Points + 1;
  }
  J.Control.AsyLim(1) = 0.0;
}

// The first plot layout blanks the excluded regions in what it plots only: the point found
// below a region's low limit lies outside the region, and the run's own observed and
// calculated values, which later files write, keep their values.
TEST(PlotFiles, FirstLayoutLeavesTheRunArraysUnchanged) {
  auto& J = job::Current();
  Scratch_Folder dir("plot_blank");
  Tick_Model m;
  J.Control.Constant_Step(1) = 0;
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 12.05;
  J.Control.HighT(1, 1) = 13.0;
  const double y21 = J.Arrays.Y(21, 1), yc21 = J.Arrays.YC(21, 1), y25 = J.Arrays.Y(25, 1);
  ASSERT_NE(y21, 0.0);
  Write_Plot_File_1(J, 1, 4, 20.0, 1000.0);
  EXPECT_EQ(J.Arrays.Y(21, 1), y21);
  EXPECT_EQ(J.Arrays.YC(21, 1), yc21);
  EXPECT_EQ(J.Arrays.Y(25, 1), y25);
  // The plotted point 21 (x = 12.0, the point the region's search finds) is blanked.
  bool found = false;
  for (const std::string& line : lines("job.pl1")) {
    std::istringstream in(line);
    double x, yo, yc;
    in >> x >> yo >> yc;
    if (x != 12.0) continue;
    found = true;
    EXPECT_EQ(yo, 0.0);
    EXPECT_EQ(yc, 0.0);
  }
  EXPECT_TRUE(found);
  J.Control.Nex(1) = 0;
  J.Control.Constant_Step(1) = 1;
}

// Time-of-flight ticks of the plot files take the time-of-flight terms (Dtt2 d^2 and the
// zeros), not the 2-theta displacement terms, which would read Dtt2 as a sine coefficient.
TEST(PlotFiles, TimeOfFlightTicksTakeTheirOwnTerms) {
  auto& J = job::Current();
  Scratch_Folder dir("plot_tof");
  Tick_Model m;
  J.Control.Uni(1) = 1;
  J.Control.Pattern_Params.Value(3, 1) = 0.5;
  J.Arrays.REFS(1, 4, 1) = 2.0;
  Write_Plot_File_2(J, 1, 1, 20.0, 1000.0);
  EXPECT_EQ(lines("job.pl2").at(0).substr(0, 14), "       17.0000");
  J.Control.Uni(1) = 0;
  J.Control.Pattern_Params.Value(3, 1) = 0.0;
}

// The plot files are in place, whole, when their writer returns: the folder holds the two
// files and no temporary, and neither stays connected.
TEST(PlotFiles, FilesAreInPlaceWhenTheWriterReturns) {
  Scratch_Folder dir("plot_in_place");
  Tick_Model m;
  Write_Plot_File_3(job::Current(), 1, 4, 20.0, 1000.0);
  EXPECT_LT(file_units::unit_of("job.pl1"), 0);
  EXPECT_LT(file_units::unit_of("job.pl2"), 0);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"job.pl1", "job.pl2"}));
  EXPECT_EQ(lines("job.pl1").size(), 100u);
  EXPECT_EQ(lines("job.pl2").size(), 4u);
}

}  // namespace
}  // namespace tavrel
