// drevin: the search finds the propagation vector of satellites calculated here from a known
// k; the keyword reader, the file names and bad input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "text/file_units.h"
#include "tools/drevin/drevin.h"
#include "tools/testing/tool_run.h"

namespace {

using namespace tool_tests;
using Vec3 = std::array<double, 3>;

struct Cell {
  double a, b, c, alpha, beta, gamma;
};

// Reciprocal basis from the direct basis vectors, by cross products.
std::array<Vec3, 3> reciprocal(const Cell& c) {
  const double r = M_PI / 180.0;
  const Vec3 A = {c.a, 0, 0};
  const Vec3 B = {c.b * std::cos(c.gamma * r), c.b * std::sin(c.gamma * r), 0};
  const double cx = c.c * std::cos(c.beta * r);
  const double cy = c.c * (std::cos(c.alpha * r) - std::cos(c.beta * r) * std::cos(c.gamma * r)) /
                    std::sin(c.gamma * r);
  const Vec3 C = {cx, cy, std::sqrt(c.c * c.c - cx * cx - cy * cy)};
  auto cross = [](const Vec3& u, const Vec3& v) {
    return Vec3{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  };
  const Vec3 bc = cross(B, C), ca = cross(C, A), ab = cross(A, B);
  const double V = A[0] * bc[0] + A[1] * bc[1] + A[2] * bc[2];
  std::array<Vec3, 3> out;
  for (int i = 0; i < 3; ++i) out[0][i] = bc[i] / V, out[1][i] = ca[i] / V, out[2][i] = ab[i] / V;
  return out;
}

// The n smallest distinct d* of the satellites H - m k (m = 1, and m = 2 when asked) of the
// parents that the centring allows.
std::vector<double> satellite_dstars(const Cell& cell, const Vec3& k, int n, bool f_centred,
                                     bool second_harmonic = false) {
  const auto rs = reciprocal(cell);
  std::set<long long> seen;
  std::vector<double> out;
  for (int h = -6; h <= 6; ++h)
    for (int kk = -6; kk <= 6; ++kk)
      for (int l = -6; l <= 6; ++l) {
        if (f_centred && ((h + kk) % 2 != 0 || (kk + l) % 2 != 0)) continue;
        for (int m = 1; m <= (second_harmonic ? 2 : 1); ++m) {
          Vec3 q{};
          const double x[] = {h - m * k[0], kk - m * k[1], l - m * k[2]};
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) q[j] += x[i] * rs[i][j];
          const double d = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
          if (d < 1e-6) continue;
          if (seen.insert(std::llround(d * 1e5)).second) out.push_back(d);
        }
      }
  std::sort(out.begin(), out.end());
  out.resize(n);
  return out;
}

std::string two_theta_list(const std::vector<double>& dstar, double lambda) {
  std::ostringstream s;
  s.precision(7);
  s << "! peak_position  peak_intensity  peak_background\n2THETA_LIST " << dstar.size() << "\n";
  for (double d : dstar) s << 2 * std::asin(lambda * d / 2) * 180 / M_PI << " 100. 10.\n";
  return s.str();
}

// Entry 1 of the list of best solutions in the report, and its R.
bool best_solution(const std::string& report, Vec3& k, double& R) {
  const std::string head = "       Kx          Ky          Kz         R-factor \n";
  const auto p = report.find(head);
  if (p == std::string::npos) return false;
  std::istringstream in(report.substr(p + head.size()));
  return static_cast<bool>(in >> k[0] >> k[1] >> k[2] >> R);
}

// Entry 1 of the list of best solutions is want, with an R close to 0.
void expect_best(const std::string& report, const Vec3& want) {
  Vec3 k{};
  double R = 0;
  ASSERT_TRUE(best_solution(report, k, R)) << report;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(k[i], want[i], 1e-6);
  EXPECT_LT(R, 0.01);
}

struct Known_K {
  const char* name;
  Cell cell;
  const char* spgr;
  Vec3 k;
  const char* settings;
};

TEST(DrevinSearch, BestCandidateIsTheVectorOfTheSatellites) {
  const Known_K cases[] = {
      {"commensurate", {5.0, 6.0, 7.0, 90, 90, 90}, "P m m m", {0.5, 0, 0}, "K_COMMENSURATE\n"},
      {"incommensurate monoclinic", {5.2, 6.1, 7.3, 90, 104.5, 90}, "P 1 2/m 1", {0.2, 0, 0.35},
       "K_RANGE 0 0.5 0 0.5 0 0.5\nK_DIV 20 20 20\n"},
      {"incommensurate F cell", {8.4, 9.1, 10.3, 90, 90, 90}, "F m m m", {0.1, 0.2, 0.0},
       "K_RANGE 0 0.5 0 0.5 0 0\nK_DIV 10 10 1\n"},
  };
  for (const Known_K& c : cases) {
    SCOPED_TRACE(c.name);
    const bool f = std::string(c.spgr)[0] == 'F';
    const auto ds = satellite_dstars(c.cell, c.k, 12, f);
    std::ostringstream in;
    in << "TITLE " << c.name << "\nSPGR " << c.spgr << "\nCELL " << c.cell.a << " " << c.cell.b
       << " " << c.cell.c << " " << c.cell.alpha << " " << c.cell.beta << " " << c.cell.gamma
       << "\nCWTOL 1.5406 0.02\nNSOL 5\n"
       << c.settings << two_theta_list(ds, 1.5406);
    const fs::path dir = scratch("known");
    write_file(dir / "job.sat", in.str());
    const Run_Result r = run_tool(DREVIN_EXE, dir, {"job.sat"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string report = read_file(dir / "job.kup");
    Vec3 k{};
    double R = 0;
    ASSERT_TRUE(best_solution(report, k, R)) << report;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(k[i], c.k[i], 1e-6);
    EXPECT_LT(R, 0.01);
    EXPECT_NE(report.find("                  Total CPU-Time "), std::string::npos);
    // The indexing of the best solution: calculated 2theta equal to the observed ones.
    const auto sat = report.find("2Th(obs-cal) \n");
    ASSERT_NE(sat, std::string::npos);
    std::istringstream rows(report.substr(sat));
    std::string line;
    std::getline(rows, line);
    std::getline(rows, line);
    for (std::size_t i = 0; i < ds.size(); ++i) {
      ASSERT_TRUE(std::getline(rows, line));
      std::istringstream row(line);
      int h, kk, l, n;
      double dcal, dobs, tcal, tobs, diff;
      ASSERT_TRUE(row >> h >> kk >> l >> n >> dcal >> dobs >> tcal >> tobs >> diff) << line;
      EXPECT_EQ(n, 1);
      EXPECT_NEAR(dcal, ds[i], 1.5e-4);
      // The listed parent reflection minus k is the satellite.
      const auto rs = reciprocal(c.cell);
      const double x[] = {h - c.k[0], kk - c.k[1], l - c.k[2]};
      Vec3 q{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) q[b] += x[a] * rs[a][b];
      EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), dcal, 1.5e-4) << line;
      EXPECT_NEAR(diff, 0.0, 0.02);
    }
    if (std::string(c.settings).find("K_COMMENSURATE") != std::string::npos) {
      EXPECT_NE(report.find(" => Special k-vector solutions found! "), std::string::npos);
      EXPECT_EQ(report.find("Total number of points in the grid"), std::string::npos);
      EXPECT_EQ(report.find(" => Propagation vector to be searched between:"), std::string::npos);
      EXPECT_NE(report.find(" => A probable solution is the special kvector ks =(  0.5000  0.0000  0.0000)"),
                std::string::npos);
    }
  }
}

TEST(DrevinSearch, SecondHarmonicAndTimeOfFlight) {
  const Cell cell{4.1, 4.1, 9.7, 90, 90, 90};
  const Vec3 k{0.0, 0.0, 0.15};
  // Satellites of k and of 2k, given as d-spacings in time-of-flight mode.
  const auto ds = satellite_dstars(cell, k, 14, false, true);
  std::ostringstream in;
  in << "title harmonic\nspgr p4/mmm\ncell 4.1 4.1 9.7 90 90 90\ntoftol 6000 2\nharmonic 2\n"
     << "no-output\nk_range 0 0 0 0 0 0.5\nk_div 1 1 100\nd_list " << ds.size() << "\n";
  in.precision(8);
  for (double d : ds) in << 1.0 / d << "\n";
  const fs::path dir = scratch("harmonic");
  write_file(dir / "h.sat", in.str());
  const Run_Result r = run_tool(DREVIN_EXE, dir, {"h.sat"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string report = read_file(dir / "h.kup");
  Vec3 best{};
  double R = 0;
  ASSERT_TRUE(best_solution(report, best, R)) << report;
  EXPECT_NEAR(best[2], 0.15, 1e-6);
  EXPECT_NE(report.find(" => TOF tolerance (micro-seconds):      2.0000"), std::string::npos);
  EXPECT_NE(report.find("TOF(obs-cal) "), std::string::npos);
  EXPECT_NE(report.find("     and its harmonic of order  2, kn = (  0.0000  0.0000  0.3000) "),
            std::string::npos);
  // Some observation is indexed by a satellite of order 2.
  EXPECT_NE(report.find("   2    "), std::string::npos);
}

TEST(DrevinSearch, CommensurateOnlyWithoutASpecialSolution) {
  const Cell cell{5.0, 6.0, 7.0, 90, 90, 90};
  const auto ds = satellite_dstars(cell, {0.21, 0, 0}, 8, false);
  const fs::path dir = scratch("nosolution");
  write_file(dir / "n.sat", "CELL 5 6 7 90 90 90\nCWTOL 1.5406 0.01\nK_COMMENSURATE\n" +
                                two_theta_list(ds, 1.5406));
  const Run_Result r = run_tool(DREVIN_EXE, dir, {"n"}, "");
  // Without a dot the argument is a code: n.kxf is read, so it is not found.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(" => Warning! ... File not found! \n => Some error has been found \n"), std::string::npos)
      << r.output;
  EXPECT_EQ(read_file(dir / "n.kup"), "");
  fs::rename(dir / "n.sat", dir / "n.kxf");
  const Run_Result again = run_tool(DREVIN_EXE, dir, {"n"});
  ASSERT_EQ(again.status, 0);
  const std::string report = read_file(dir / "n.kup");
  EXPECT_NE(report.find(" => No solutions found! for commensurate special k-vectors\n"
                        "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!\n"),
            std::string::npos);
  EXPECT_EQ(report.find("List of the best"), std::string::npos);
  EXPECT_NE(report.find("CPU-seconds:"), std::string::npos);
}

// What read_input read last.
drevin::Drevin_Input_Type Input_Read;

// Reads a keyword file in process into Input_Read, the report going to a scratch file.
bool read_input(const std::string& text) {
  const fs::path dir = scratch("reader");
  write_file(dir / "in.sat", text);
  Input_Read = {};
  file_units::open(drevin::Report_Unit, (dir / "out.kup").string(), file_units::Mode::Write);
  const bool error = drevin::Read_Drevin_Input(Input_Read, (dir / "in.sat").string());
  file_units::close(drevin::Report_Unit);
  return error;
}

TEST(DrevinInput, KeywordsAndListConversions) {
  const auto& D = Input_Read;
  // Lower case, a single wavelength, a list in decreasing 2theta.
  ASSERT_FALSE(read_input("cell 5 5 5 90 90 90\nspgr Fm-3m\ncwtol 1.5406\nnsol many\n"
                          "2theta_list 3\n30.0\n20.0\n10.0\n"));
  EXPECT_EQ(D.Lattice_Code, 3);
  EXPECT_DOUBLE_EQ(D.Lambda, 1.5406);
  EXPECT_DOUBLE_EQ(D.Tol, 0.3);
  EXPECT_EQ(D.Nsol, 10);
  ASSERT_EQ(D.N, 3);
  for (int i = 0; i < 3; ++i) {
    const double tt = 10.0 * (i + 1);
    EXPECT_DOUBLE_EQ(D.Obs.Position[i], tt);
    EXPECT_NEAR(D.Obs.Dstar[i], 2 * std::sin(tt * M_PI / 360) / 1.5406, 1e-7);
    // The window is the change of d* for 0.3 degrees of 2theta.
    const double up = 2 * std::sin((tt + 0.3) * M_PI / 360) / 1.5406;
    EXPECT_NEAR(D.Obs.Error[i], up - D.Obs.Dstar[i], 2e-6);
  }
  double rexp = 0;
  for (int i = 0; i < 3; ++i) rexp += 100 * D.Obs.Error[i] / D.Obs.Dstar[i];
  EXPECT_NEAR(D.Rexp, rexp, 1e-9);

  // d-spacings in increasing d end in increasing d*; TOFTOL with dtt1 alone has t = 20.
  ASSERT_FALSE(read_input("SPGR  r-3c\nCELL 5 5 13 90 90 120\nTOFTOL 6000\nD_LIST 2\n1.0\n2.0\n"));
  EXPECT_EQ(D.Lattice_Code, 2);
  EXPECT_DOUBLE_EQ(D.Tol, 20.0);
  EXPECT_TRUE(D.Tof_Mode);
  EXPECT_DOUBLE_EQ(D.Obs.Dstar[0], 0.5);
  EXPECT_DOUBLE_EQ(D.Obs.Position[1], 6000.0);
  EXPECT_NEAR(D.Obs.Error[1], 20.0 / 6000.0, 1e-12);

  // A d* list before CWTOL is converted with the initial wavelength.
  ASSERT_FALSE(read_input("CELL 5 5 5 90 90 90\nD*_LIST 1\n0.5\nCWTOL 2.0 0.1\n"));
  EXPECT_EQ(D.Lattice_Code, 1);
  EXPECT_NEAR(D.Obs.Position[0], 2 * std::asin(0.25) * 180 / M_PI, 1e-5);
  EXPECT_DOUBLE_EQ(D.Lambda, 2.0);
}

// Input that cannot be used: the cause on the console, " => Some error has been found ", status
// 1, and nothing written into the report (an earlier one stays as it was, a new one is empty).
TEST(DrevinProgram, BadInputIsReportedAndNothingIsWritten) {
  struct Case {
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {"", " => The file bad.sat contains nothing\n"},
      {"CELL 5 5 x5 90 90 90\n", " => Error reading the cell parameters\n"},
      // Six numbers that give no cell: the search would run on them and find nothing.
      {"CELL 5 5 5 120 120 120\n2THETA_LIST 2\n10.0\n20.0\n",
       " => Error reading the cell parameters\n => File bad.sat, line 1: the cell is refused (Bad cell parameters)\n"},
      {"TITLE t\nCELL 0 5 5 90 90 90\n2THETA_LIST 2\n10.0\n20.0\n",
       " => Error reading the cell parameters\n => File bad.sat, line 2: the cell is refused (a cell length is not positive)\n"},
      {"CELL 5 -5 5 90 90 90\n2THETA_LIST 2\n10.0\n20.0\n",
       " => Error reading the cell parameters\n => File bad.sat, line 1: the cell is refused (a cell length is not positive)\n"},
      {"CELL 5 5 5 0 90 90\n2THETA_LIST 2\n10.0\n20.0\n",
       " => Error reading the cell parameters\n => File bad.sat, line 1: the cell is refused (a cell angle is not between 0 and 180 degrees)\n"},
      {"CELL 5 5 5 90 90 270\n2THETA_LIST 2\n10.0\n20.0\n",
       " => Error reading the cell parameters\n => File bad.sat, line 1: the cell is refused (a cell angle is not between 0 and 180 degrees)\n"},
      {"CELL 1e308 5 5 90 90 90\n2THETA_LIST 2\n10.0\n20.0\n",
       " => Error reading the cell parameters\n => File bad.sat, line 1: the cell is refused (Bad cell parameters)\n"},
      {"CELL 5 5 5 90 90 90\nK_RANGE 0 0.5 0 0.5a 0 1\n", " => Error reading the k-vectors range values\n"},
      {"CELL 5 5 5 90 90 90\nK_DIV 10 10\n", " => Error reading number of divisions of k-vector ranges\n"},
      {"CELL 5 5 5 90 90 90\nHARMONIC two\n", " => Error reading the HARMONIC value\n"},
      {"CELL 5 5 5 90 90 90\nNSOL 6001\n", " => The number of solutions NSOL must be from 1 to 6000\n"},
      {"CELL 5 5 5 90 90 90\n2THETA_LIST n\n", " => Error reading the number of observation in 2THETA_LIST\n"},
      {"CELL 5 5 5 90 90 90\n2THETA_LIST 0\n", " => The number of observations in 2THETA_LIST must be from 1 to 80\n"},
      {"CELL 5 5 5 90 90 90\n2THETA_LIST 3\n10.0\n20.0\n", " => The list 2THETA_LIST ends before its 3 observations\n"},
      // The next N lines are the values: a comment among them is no value.
      {"CELL 5 5 5 90 90 90\n2THETA_LIST 2\n! 2theta\n10.0\n20.0\n", " => Error reading the observed position of 2THETA_LIST\n"},
      {"CELL 5 5 5 90 90 90\nCWTOL lambda\n", " => Error reading the wavelength of CWTOL\n"},
      // A tolerance whose expected R-factor is no finite number.
      {"CELL 5 5 5 90 90 90\nCWTOL 2.52 1e308\n2THETA_LIST 2\n10.0\n20.0\n",
       " => The tolerance is too large: the expected R-factor is no finite number\n"},
      {"CELL 5 5 5 90 90 90\nTOFTOL 1e-10 1e306\nTOF_LIST 2\n0.001\n0.002\n",
       " => The tolerance is too large: the expected R-factor is no finite number\n"},
      {"2THETA_LIST 2\n10.0\n20.0\n", " => No unit cell parameters have been provided!\n"},
      {"CELL 5 5 5 90 90 90\n", " => No list of satellite peak positions has been provided!\n"},
      // No d* that the R-factors can divide by.
      {"CELL 5 5 5 90 90 90\nTOF_LIST 2\n5000\n6000\n",
       " => The observed positions of TOF_LIST give no d* that a search can use (TOFTOL must come before the list)\n"},
      {"CELL 5 5 5 90 90 90\nCWTOL 1.54 0.05\nD_LIST 2\n0.5\n2.0\n",
       " => The observed positions of D_LIST give no d* that a search can use\n"},
      // A decimal comma would read one number as two: the cell, wavelength, range or position
      // would be another than the one written.
      {"CELL 5,43 6 7 90 90 90\n2THETA_LIST 2\n10.0\n20.0\n", " => File bad.sat, line 1: a number is written with a decimal comma (the decimal sign is \".\")\n"},
      {"CELL 5 5 5 90 90 90\nCWTOL 1,5406 0.05\n2THETA_LIST 2\n10.0\n20.0\n", " => File bad.sat, line 2: a number is written with a decimal comma (the decimal sign is \".\")\n"},
      {"CELL 5 5 5 90 90 90\nTOFTOL 5000 -0,5\nTOF_LIST 2\n5000\n6000\n", " => File bad.sat, line 2: a number is written with a decimal comma (the decimal sign is \".\")\n"},
      {"CELL 5 5 5 90 90 90\nK_RANGE 0 0,5 0 0.5 0 1\n2THETA_LIST 2\n10.0\n20.0\n", " => File bad.sat, line 2: a number is written with a decimal comma (the decimal sign is \".\")\n"},
      {"CELL 5 5 5 90 90 90\n2THETA_LIST 2\n10.0\n20,5\n", " => File bad.sat, line 4: a number is written with a decimal comma (the decimal sign is \".\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const fs::path dir = scratch("bad");
    write_file(dir / "bad.sat", c.content);
    write_file(dir / "bad.kup", "earlier report\n");
    const Run_Result r = run_tool(DREVIN_EXE, dir, {"bad.sat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message + " => Some error has been found \n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" => File:"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir / "bad.kup"), "earlier report\n");
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove(dir / "bad.kup");
    EXPECT_EQ(run_tool(DREVIN_EXE, dir, {"bad.sat"}).status, 1);
    ASSERT_TRUE(fs::exists(dir / "bad.kup"));
    EXPECT_EQ(read_file(dir / "bad.kup"), "");
    fs::remove_all(dir);
  }
}

TEST(DrevinProgram, AnyFiniteToleranceIsSearchedWith) {
  // A negative window matches nothing: the search of the special vectors runs and finds no
  // solution. A 2theta window of 180 degrees or more is searched with as given.
  const struct {
    const char* tol;
    const char* list;
    const char* report;
  } cases[] = {
      {"CWTOL 2.52 -0.1", "2THETA_LIST 2\n10.0\n20.0\n", " => No solutions found! for commensurate special k-vectors"},
      {"TOFTOL 5000 -1", "TOF_LIST 2\n5000\n6000\n", " => No solutions found! for commensurate special k-vectors"},
      {"CWTOL 1.54 200", "2THETA_LIST 2\n10.0\n20.0\n", "     Solution:        1   k =("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tol);
    const fs::path dir = scratch("tolerance");
    write_file(dir / "t.sat", std::string("CELL 5 5 5 90 90 90\nK_COMMENSURATE\n") + c.tol + "\n" + c.list);
    const Run_Result r = run_tool(DREVIN_EXE, dir, {"t.sat"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(read_file(dir / "t.kup").find(c.report), std::string::npos) << read_file(dir / "t.kup");
    fs::remove_all(dir);
  }
}

TEST(DrevinProgram, FileNamesFromTheArgumentOrThePrompts) {
  const std::string input = "CELL 5 6 7 90 90 90\nK_COMMENSURATE\nCWTOL 1.5406 0.05\n" +
                            two_theta_list(satellite_dstars({5, 6, 7, 90, 90, 90}, {0.5, 0, 0}, 6, false), 1.5406);
  const fs::path dir = scratch("names");
  fs::create_directories(dir / "run.1");
  write_file(dir / "run.1" / "ni2.sat", input);
  // The code is the file's own name up to its first dot: a dot of a folder leaves the report of
  // the job "run" one folder up alone.
  write_file(dir / "run.kup", "other job\n");
  EXPECT_EQ(run_tool(DREVIN_EXE, dir, {"run.1/ni2.sat"}).status, 0);
  EXPECT_TRUE(fs::exists(dir / "run.1" / "ni2.kup"));
  EXPECT_EQ(read_file(dir / "run.kup"), "other job\n");
  write_file(dir / "drevin.kxf", input);
  const Run_Result r = run_tool(DREVIN_EXE, dir, {}, "\n\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find(" => Name of the  input file: "), std::string::npos);
  EXPECT_NE(r.output.find(" => Name of the output file: "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "drevin.kup"));
  // Every run ends waiting for the key.
  EXPECT_NE(r.output.find("\n => Press <enter> to finish \n"), std::string::npos) << r.output;
  EXPECT_NE(run_tool(DREVIN_EXE, dir, {"drevin.kxf"}).output.find(" => Press <enter> to finish "), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(DrevinProgram, ShippedExampleFindsItsVector) {
  const fs::path dir = scratch("example");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "drevin_satellites", dir, fs::copy_options::recursive);
  const Run_Result r = run_tool(DREVIN_EXE, dir, {"satellites.sat"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string report = read_file(dir / "satellites.kup");
  EXPECT_EQ(report.find(" => Special k-vector solutions found! "), std::string::npos);
  expect_best(report, {0.21, 0, 0});
}

}  // namespace

namespace {

TEST(DrevinSearch, EqualRFactorsAmongSpecialVectors) {
  // On a cubic cell (1/2,0,0), (0,1/2,0) and (0,0,1/2) index the satellites equally well: the
  // first stays entry 1 of the list, the last is the probable special solution.
  const Cell cell{5.0, 5.0, 5.0, 90, 90, 90};
  const fs::path dir = scratch("ties");
  write_file(dir / "t.sat", "CELL 5 5 5 90 90 90\nCWTOL 1.5406 0.02\nK_COMMENSURATE\nNSOL 4\n" +
                                two_theta_list(satellite_dstars(cell, {0.5, 0, 0}, 8, false), 1.5406));
  ASSERT_EQ(run_tool(DREVIN_EXE, dir, {"t.sat"}).status, 0);
  const std::string report = read_file(dir / "t.kup");
  const std::string head = "       Kx          Ky          Kz         R-factor \n";
  const auto p = report.find(head);
  ASSERT_NE(p, std::string::npos);
  std::istringstream in(report.substr(p + head.size()));
  std::vector<Vec3> ks;
  for (int i = 0; i < 3; ++i) {
    Vec3 k{};
    double R = 0;
    ASSERT_TRUE(in >> k[0] >> k[1] >> k[2] >> R);
    ks.push_back(k);
  }
  EXPECT_EQ(ks[0], (Vec3{0.5, 0, 0}));
  EXPECT_EQ(ks[1], (Vec3{0, 0.5, 0}));
  EXPECT_EQ(ks[2], (Vec3{0, 0, 0.5}));
  EXPECT_NE(report.find(" => A probable solution is the special kvector ks =(  0.0000  0.0000  0.5000)"),
            std::string::npos);
}

// NSOL 0 lists no solution; the satellites of the best one are listed all the same.
TEST(DrevinSearch, NoSolutionListedForNsolZero) {
  const Cell cell{5.0, 5.0, 5.0, 90, 90, 90};
  const fs::path dir = scratch("nsol0");
  write_file(dir / "t.sat", "CELL 5 5 5 90 90 90\nCWTOL 1.5406 0.02\nK_COMMENSURATE\nNSOL 0\n" +
                                two_theta_list(satellite_dstars(cell, {0.5, 0, 0}, 8, false), 1.5406));
  const Run_Result r = run_tool(DREVIN_EXE, dir, {"t.sat"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string report = read_file(dir / "t.kup");
  const std::string head = "       Kx          Ky          Kz         R-factor \n";
  const auto p = report.find(head);
  ASSERT_NE(p, std::string::npos);
  EXPECT_EQ(report.compare(p + head.size(), 1, "\n"), 0) << report.substr(p);
  EXPECT_NE(report.find(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:"), std::string::npos);
  fs::remove_all(dir);
}

// A special vector met again on the grid is listed again: the list holds every accepted vector.
TEST(DrevinSearch, ASpecialVectorMetAgainOnTheGridIsListedAgain) {
  const Cell cell{5.2, 6.1, 7.3, 90, 104.5, 90};
  const fs::path dir = scratch("twice");
  write_file(dir / "t.sat", "CELL 5.2 6.1 7.3 90 104.5 90\nCWTOL 1.5406 0.02\nNSOL 5\nK_RANGE 0 0.5 0 0 0 0.5\n"
                            "K_DIV 10 1 10\n" +
                                two_theta_list(satellite_dstars(cell, {0.5, 0, 0.5}, 10, false), 1.5406));
  ASSERT_EQ(run_tool(DREVIN_EXE, dir, {"t.sat"}).status, 0);
  const std::string report = read_file(dir / "t.kup");
  const std::string head = "       Kx          Ky          Kz         R-factor \n";
  const auto p = report.find(head);
  ASSERT_NE(p, std::string::npos);
  std::istringstream in(report.substr(p + head.size()));
  int listed = 0;
  for (std::string line; std::getline(in, line) && !line.empty();) {
    std::istringstream row(line);
    Vec3 k{};
    double R = 0;
    ASSERT_TRUE(row >> k[0] >> k[1] >> k[2] >> R) << line;
    if (std::fabs(k[0] - 0.5) < 1e-6 && std::fabs(k[1]) < 1e-6 && std::fabs(k[2] - 0.5) < 1e-6) ++listed;
  }
  EXPECT_EQ(listed, 2) << report.substr(p);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Further text after the numbers a keyword takes is not read; an unknown SPGR letter keeps the
// lattice; K_RANGE and K_DIV take any numbers; lines that are no keyword are passed over silently.
TEST(DrevinInput, FurtherTextIsIgnoredAndUnknownLinesAreSilent) {
  const auto& D = Input_Read;
  ASSERT_FALSE(read_input("TITLE run 2 of 3\nSPGR I 1 2/m 1\nSPGR Z\nCELL\t5.8\t6.4 7.2\t90 90 90 1 2 ! from the cif\n"
                          "\tCWTOL\t2.52\t0.05 7\nNSOL\t7 8\nK_RANGE 0.5 0 0 0.5 0 0.25 box\nK_DIV\t5 5\t5 5\n"
                          "CWTOLL 1 1\n2THETA_LIST\t2 2\n\t10.0\t100.0\t10.0\n20.0\n"));
  EXPECT_EQ(D.Lattice_Code, 4);
  EXPECT_EQ(D.Title, "RUN 2 OF 3");
  EXPECT_EQ(D.Cell, (std::array<double, 6>{5.8, 6.4, 7.2, 90, 90, 90}));
  EXPECT_DOUBLE_EQ(D.Lambda, 2.52);
  EXPECT_DOUBLE_EQ(D.Tol, 0.05);
  EXPECT_EQ(D.Nsol, 7);
  EXPECT_EQ(D.K_Range, (std::array<double, 6>{0.5, 0, 0, 0.5, 0, 0.25}));
  EXPECT_EQ(D.K_Div, (std::array<int, 3>{5, 5, 5}));
  ASSERT_EQ(D.N, 2);
  EXPECT_DOUBLE_EQ(D.Obs.Position[0], 10.0);
}

// An inverted range searches its minimum only; a range of one value with no division too.
TEST(DrevinSearch, InvertedRangeGivesTheMinimum) {
  const Cell cell{5.0, 6.0, 7.0, 90, 90, 90};
  const fs::path dir = scratch("inverted");
  write_file(dir / "t.sat", "CELL 5 6 7 90 90 90\nCWTOL 1.5406 0.02\nK_RANGE 0.5 0 0 0.5 0.3 0.3\nK_DIV 10 5 0\n" +
                                two_theta_list(satellite_dstars(cell, {0.5, 0.3, 0.3}, 8, false), 1.5406));
  const Run_Result r = run_tool(DREVIN_EXE, dir, {"t.sat"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string report = read_file(dir / "t.kup");
  EXPECT_NE(report.find(" =>  Total number of points in the grid :           6\n"), std::string::npos) << report;
  expect_best(report, {0.5, 0.3, 0.3});
  fs::remove_all(dir);
}

TEST(DrevinProgram, ReportThatIsTheInputFileIsRefused) {
  const std::string input = "CELL 5 6 7 90 90 90\nK_COMMENSURATE\nCWTOL 1.5406 0.05\n" +
                            two_theta_list(satellite_dstars({5, 6, 7, 90, 90, 90}, {0.5, 0, 0}, 6, false), 1.5406);
  const fs::path dir = scratch("same");
  // The same name at both prompts.
  write_file(dir / "job.sat", input);
  Run_Result r = run_tool(DREVIN_EXE, dir, {}, "job.sat\njob.sat\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(" => The output file job.sat is the input file job.sat: nothing is written"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(read_file(dir / "job.sat"), input);
  // The report's name is a link to the input, or another name of it.
  fs::create_symlink("job.sat", dir / "job.kup");
  r = run_tool(DREVIN_EXE, dir, {"job.sat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(" => The output file job.kup is the input file job.sat"), std::string::npos) << r.output;
  fs::remove(dir / "job.kup");
  fs::create_hard_link(dir / "job.sat", dir / "job.kup");
  EXPECT_EQ(run_tool(DREVIN_EXE, dir, {"job.sat"}).status, 1);
  EXPECT_EQ(read_file(dir / "job.sat"), input);
  EXPECT_TRUE(temporaries(dir).empty());
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A keyword file that is no regular file is refused with its reason, without being opened: a
// FIFO would wait for a writer for ever.
TEST(DrevinProgram, AnInputThatIsNoRegularFileIsRefused) {
  struct Case {
    const char* what;
    const char* reason;
  };
  const Case cases[] = {{"fifo", "not a regular file"}, {"folder", "Is a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("fifo");
    if (std::string(c.what) == "fifo")
      ASSERT_EQ(mkfifo((dir / "x.sat").c_str(), 0600), 0);
    else
      fs::create_directories(dir / "x.sat");
    const Run_Result r = run_tool(DREVIN_EXE, dir, {"x.sat"});
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(" => Warning! ... File not found! \n => File x.sat: " + std::string(c.reason) +
                            "\n => Some error has been found \n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(read_file(dir / "x.kup"), "");
    fs::remove_all(dir);
  }
}

}  // namespace
