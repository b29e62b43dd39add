// Conversions between scattering variables against the Bragg and time-of-flight formulas, and
// the shifts, offsets and Rietveld-plot layout of the drawn curves.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "graviel/calc/conversions.h"
#include "graviel/testing/all_units.h"
#include "graviel/tests/calc_fixture.h"

namespace {

using namespace graviel;
using calc_test::Store;

constexpr double pi = 3.14159265358979323846;
double bragg_d(double lambda, double two_theta) {
  return lambda / (2.0 * std::sin(two_theta / 2.0 * pi / 180.0));
}

using GravielConversions = Store;

TEST_F(GravielConversions, TwoThetaToQAndDAndBack) {
  load(1, {0.0, 0.05, 30.0, 90.0, 150.0}, {1, 2, 3, 4, 5});
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  G.Plot_State.zoom_Xmin = 0.0;
  G.Plot_State.zoom_Xmax = 150.0;
  passage_2theta_q(G);
  EXPECT_EQ(G.Calc_State.wl, 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 0.0);  // a 2theta of 0 gives Q = 0
  for (int i = 2; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), 2 * pi / bragg_d(1.5406, std::vector<double>{0, 0.05, 30, 90, 150}[i - 1]), 1e-9);
  EXPECT_NEAR(G.Graviel_Params.X(4, 1), 5.7677, 1e-4);
  EXPECT_EQ(G.Plot_State.Xmaxi, G.Plot_State.zoom_Xmax);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, G.Graviel_Params.X(5, 1), 1e-12);
  passage_q_2theta(G);
  EXPECT_NEAR(G.Graviel_Params.X(4, 1), 90.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.X(3, 1), 30.0, 1e-9);
  EXPECT_EQ(G.Graviel_Params.Y(4, 1), 4.0);  // intensities never change

  passage_2theta_d(G);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 99.0);  // 2theta at 0 and 0.05 deg: no d
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 99.0);
  EXPECT_NEAR(G.Graviel_Params.X(4, 1), 1.0894, 1e-4);
  EXPECT_NEAR(G.Graviel_Params.X(3, 1), bragg_d(1.5406, 30.0), 1e-12);
  passage_d_2theta(G);
  EXPECT_NEAR(G.Graviel_Params.X(4, 1), 90.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.X(5, 1), 150.0, 1e-9);
}

TEST_F(GravielConversions, QBeyondTheSphereGives180) {
  load(1, {10.0}, {1});
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  passage_q_2theta(G);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 180.0);
  double t = 0;
  bragg_get_2theta(-1.0, t);
  EXPECT_EQ(t, 180.0);
  bragg_get_2theta(0.5, t);
  EXPECT_NEAR(t, 60.0, 1e-12);
}

TEST_F(GravielConversions, ExcludedRegionsAndWindowFollowTheMap) {
  load(1, {20.0, 25.0, 30.0}, {1, 1, 1});
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 20.0;
  G.Graviel_Params.AHIGH(1) = 30.0;
  G.Plot_State.zoom_Xmin = 0.05;  // raised to 0.1 deg before the conversion
  G.Plot_State.zoom_Xmax = 30.0;
  passage_2theta_d(G);
  EXPECT_NEAR(G.Graviel_Params.ALOW(1), 2.9762, 1e-4);
  EXPECT_NEAR(G.Graviel_Params.AHIGH(1), 4.4360, 1e-4);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, bragg_d(1.5406, 30.0), 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, bragg_d(1.5406, 0.1), 1e-9);
  EXPECT_EQ(G.Plot_State.Xmini, G.Plot_State.zoom_Xmin);
  EXPECT_EQ(G.Plot_State.Xmaxi, G.Plot_State.zoom_Xmax);
}

TEST_F(GravielConversions, WindowOfQTo2ThetaUsesTheSmallestWavelength) {
  load(1, {2.0}, {1});
  load(2, {2.0}, {1});
  load(3, {2.0}, {1});
  G.Graviel_Params.longueur_d_onde(1) = 1.54;
  G.Graviel_Params.longueur_d_onde(2) = 0.7;
  G.Graviel_Params.longueur_d_onde(3) = 1.54;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 1.0;
  G.Graviel_Params.AHIGH(1) = 2.0;
  G.Plot_State.zoom_Xmin = 1.0;
  G.Plot_State.zoom_Xmax = 2.0;
  passage_q_2theta(G);
  auto tt = [](double lambda, double q) { return 2 * std::asin(lambda * q / (4 * pi)) * 180 / pi; };
  EXPECT_NEAR(G.Graviel_Params.X(1, 2), tt(0.7, 2.0), 1e-9);
  EXPECT_NEAR(G.Graviel_Params.ALOW(1), tt(1.54, 1.0), 1e-9);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, tt(0.7, 1.0), 1e-9);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, tt(0.7, 2.0), 1e-9);
}

TEST_F(GravielConversions, MissingWavelengthIsAskedAndARefusalConvertsNothing) {
  load(1, {30.0}, {1});
  load(2, {40.0}, {1});
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  int asked = 0;
  G.Calc_State.calc_services.select_longueurdonde = [&](int p) {
    ++asked;
    EXPECT_EQ(p, 2);
    G.Calc_State.wl = 0;  // cancelled
  };
  passage_2theta_q(G);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 30.0);  // every pattern passes the gate before any is converted
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 40.0);
  G.Calc_State.calc_services.select_longueurdonde = [&](int p) { G.Graviel_Params.longueur_d_onde(p) = 0.7093, G.Calc_State.wl = 1; };
  passage_2theta_q(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 2), 4 * pi * std::sin(20.0 * pi / 180) / 0.7093, 1e-9);
}

TEST_F(GravielConversions, ReciprocalSpacesAndFactors) {
  load(1, {0.5, 1.0, 2.0}, {1, 2, 3});
  load(2, {4.0}, {1});
  G.Graviel_Params.trace_pattern(2) = 0;  // not drawn: left as it is
  G.Plot_State.zoom_Xmin = 0.5;
  G.Plot_State.zoom_Xmax = 2.0;
  passage_d_q_q_d(G);  // d to Q
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 2 * pi / 0.5, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, 2 * pi / 2.0, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, 2 * pi / 0.5, 1e-12);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 4.0);
  passage_q_stl(G);
  EXPECT_NEAR(G.Graviel_Params.X(2, 1), 1.0 / (2 * 1.0), 1e-12);  // sin(theta)/lambda = 1/(2d)
  passage_stl_d_d_stl(G);  // to d
  EXPECT_NEAR(G.Graviel_Params.X(3, 1), 2.0, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, 0.5, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, 2.0, 1e-12);
  passage_stl_d_d_stl(G);
  passage_stl_q(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 2 * pi / 0.5, 1e-12);
  load(3, {0.0}, {0});
  passage_d_q_q_d(G);
  EXPECT_EQ(G.Graviel_Params.X(1, 3), 99.0);
  multiplication_x(G, 2.0);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 1.0, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, 1.0, 1e-12);  // the d window 0.5..2 doubled
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, 4.0, 1e-12);
}

TEST_F(GravielConversions, TimeOfFlightStopsAtTheFirstRefusal) {
  load(1, {5000.0, 10000.0}, {1, 1});
  load(2, {6000.0}, {1});
  G.Graviel_Params.p1(1) = 5000.0;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 5000.0;
  G.Graviel_Params.AHIGH(1) = 6000.0;
  G.Plot_State.zoom_Xmin = 5000.0;
  G.Plot_State.zoom_Xmax = 10000.0;
  G.Calc_State.calc_services.coefficient_passage = [this](int) { G.Calc_State.coef_p1 = 0; };
  passage_tof_d(G);
  EXPECT_NEAR(G.Graviel_Params.X(2, 1), 2.0, 1e-12);  // pattern 1 in d
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 6000.0);        // pattern 2 still in time of flight
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 5000.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, 10000.0);
  G.Calc_State.calc_services.coefficient_passage = [this](int p) { G.Graviel_Params.p1(p) = 3000.0, G.Calc_State.coef_p1 = 1; };
  passage_tof_d(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 2), 2.0, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.ALOW(1), 1.0, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, 2.0, 1e-12);
  passage_d_tof(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 2), 6000.0, 1e-9);
}

// Towards d the points and regions are multiplied by 1/k, the window limits divided by k; the
// two differ in the last bit for k = 3000.
TEST_F(GravielConversions, TimeOfFlightWindowIsDividedByTheCoefficient) {
  load(1, {10000.0}, {1});
  G.Graviel_Params.p1(1) = 3000.0;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 5000.0;
  G.Graviel_Params.AHIGH(1) = 10000.0;
  G.Plot_State.zoom_Xmin = 5000.0;
  G.Plot_State.zoom_Xmax = 10000.0;
  passage_tof_d(G);
  const double inv = 1.0 / 3000.0;
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 10000.0 * inv);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 10000.0 * inv);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 5000.0 / 3000.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, 10000.0 / 3000.0);
  EXPECT_EQ(G.Plot_State.Xmaxi, 10000.0 / 3000.0);
}

TEST_F(GravielConversions, EnergyAsksOnceAndUsesEachCoefficient) {
  load(1, {20.0, 40.0}, {1, 1});
  G.Plot_State.zoom_Xmin = 20.0;
  G.Plot_State.zoom_Xmax = 40.0;
  int asked = 0;
  G.Calc_State.calc_services.coefficient_passage = [&](int p) { ++asked, G.Graviel_Params.p1(p) = 60.0, G.Calc_State.coef_p1 = 1; };
  passage_energy_d_d_energy(G);  // E = p1/d
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(G.Data_Import.GLB8, 60.0);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 3.0, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, 1.5, 1e-12);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, 3.0, 1e-12);
  passage_energy_d_d_energy(G);
  passage_energy_q(G);
  EXPECT_EQ(asked, 1);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 2 * pi / 3.0, 1e-12);  // Q = 2 pi E / p1 = 2 pi / d
  passage_q_energy(G);
  EXPECT_NEAR(G.Graviel_Params.X(2, 1), 40.0, 1e-9);
}

// Where a coefficient or a value of zero would divide, the values stay finite: a region bound of
// 0 goes to 99, a pattern or pattern 1 without a coefficient keeps its values, a calibration
// without slope gives d = 0.
TEST_F(GravielConversions, NoDivisionByZero) {
  load(1, {1.0, 2.0}, {1, 1});
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 0.0;
  G.Graviel_Params.AHIGH(1) = 1.0;
  passage_d_q_q_d(G);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 99.0);
  EXPECT_NEAR(G.Graviel_Params.ALOW(1), 2 * pi, 1e-12);
  // Only a bound or limit of exactly zero is held: one of a size below eps is divided, and a
  // window limit of eps itself is not raised to 0.
  G.Graviel_Params.ALOW(1) = 5.0e-7;
  G.Graviel_Params.AHIGH(1) = 1.0;
  G.Plot_State.zoom_Xmin = 1.0e-6;
  G.Plot_State.zoom_Xmax = 1.0;
  passage_d_q_q_d(G);
  EXPECT_NEAR(G.Graviel_Params.AHIGH(1), 2 * pi / 5.0e-7, 1e-3);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, 2 * pi / 1.0e-6, 1e-3);
  G.Graviel_Params.p1(1) = 60.0;
  G.Calc_State.coef_p1 = 1;
  G.Graviel_Params.ALOW(1) = 1.0;
  G.Graviel_Params.AHIGH(1) = 2.0e-7;  // a region whose bounds reverse in order
  passage_energy_d_d_energy(G);
  EXPECT_NEAR(G.Graviel_Params.AHIGH(1), 60.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.ALOW(1), 60.0 / 2.0e-7, 1e-3);
  G.Graviel_Params.ALOW(1) = 0.0;
  G.Graviel_Params.AHIGH(1) = 1.0;

  // Time of flight: pattern 1 not drawn and without coefficient, pattern 2 with its own.
  G.Plot_State.Npat = 0;
  load(1, {5000.0}, {1});
  load(2, {10000.0}, {1});
  G.Graviel_Params.trace_pattern(1) = 0;
  G.Graviel_Params.p1(1) = 0.0;
  G.Graviel_Params.p1(2) = 5000.0;
  G.Graviel_Params.ALOW(1) = 5000.0;
  G.Graviel_Params.AHIGH(1) = 6000.0;
  passage_tof_d(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 2), 2.0, 1e-12);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 5000.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 6000.0);

  // Time of flight: pattern 1 has its coefficient, pattern 2 is asked and the question leaves it
  // without one while the flag stays set; pattern 2 keeps its values and nothing else moves.
  G.Plot_State.Npat = 0;
  load(1, {5000.0}, {1});
  load(2, {10000.0}, {1});
  G.Graviel_Params.p1(1) = 5000.0;
  G.Graviel_Params.p1(2) = 0.0;
  G.Calc_State.coef_p1 = 1;
  G.Calc_State.calc_services.coefficient_passage = [](int) {};
  passage_tof_d(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 1.0, 1e-12);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 10000.0);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 5000.0);
  G.Calc_State.calc_services.coefficient_passage = nullptr;

  // Energy: the first drawn pattern has its coefficient, the second none.
  G.Plot_State.Npat = 0;
  load(1, {20.0}, {1});
  load(2, {30.0}, {1});
  G.Graviel_Params.p1(1) = 60.0;
  G.Graviel_Params.p1(2) = 0.0;
  G.Calc_State.coef_p1 = 1;
  passage_energy_q(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 2 * pi * 20.0 / 60.0, 1e-12);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 30.0);

  // 2theta to Q with no pattern drawn and pattern 1 without a wavelength: the regions and the
  // window keep their values.
  G.Plot_State.Npat = 0;
  load(1, {20.0}, {1});
  G.Graviel_Params.trace_pattern(1) = 0;
  G.Graviel_Params.longueur_d_onde(1) = 0.0;
  G.Graviel_Params.ALOW(1) = 20.0;
  G.Graviel_Params.AHIGH(1) = 30.0;
  G.Plot_State.zoom_Xmin = 10.0;
  G.Plot_State.zoom_Xmax = 40.0;
  passage_2theta_q(G);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 20.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 30.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 10.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, 40.0);

  G.Data_Import.GLB1 = 0, G.Data_Import.GLB8 = 0, G.Data_Import.GLB9 = 1;
  double u = 1, d = 1;
  calcul_tof(G, 5000, u, d);
  EXPECT_EQ(d, 0.0);
}

TEST_F(GravielConversions, ZeroShiftAndCalibratedTimeOfFlight) {
  G.Data_Import.GLB1 = 0.01;
  G.Data_Import.GLB8 = 0.02;
  G.Data_Import.GLB9 = -0.03;
  double s = 0;
  decalage_angulaire(G, 60.0, s);
  EXPECT_NEAR(s, 0.01 + 0.02 * std::cos(30 * pi / 180) - 0.03 * std::sin(60 * pi / 180), 1e-12);
  // Calibrations with a quadratic term that counts (|dtt2/dtt1^2| above 1.0E-4): the d returned
  // gives back the time of flight.
  struct Case {
    double z1, z2, z3, tof;
  } cases[] = {{0, 100, 5, 20000}, {10, 50, -0.5, 1000}, {-5, 40, 1, 9000}};
  for (const auto& c : cases) {
    G.Data_Import.GLB1 = c.z1, G.Data_Import.GLB8 = c.z2, G.Data_Import.GLB9 = c.z3;
    double u = 0, d = 0;
    calcul_tof(G, c.tof, u, d);
    EXPECT_NEAR(c.z1 + c.z2 * d + c.z3 * d * d, c.tof, 1e-6) << c.z3;
    EXPECT_NEAR(u, c.z2 * d, 1e-9);
    EXPECT_GT(d, 0.0);
  }
  G.Data_Import.GLB1 = 0, G.Data_Import.GLB8 = 5000, G.Data_Import.GLB9 = 0;
  double u = 1, d = 1;
  calcul_tof(G, 7500, u, d);
  EXPECT_NEAR(d, 1.5, 1e-12);
  // A practically linear calibration ignores its small quadratic term.
  G.Data_Import.GLB1 = 10, G.Data_Import.GLB9 = 0.1;
  calcul_tof(G, 7510, u, d);
  EXPECT_NEAR(u, 7500, 1e-9);
  EXPECT_NEAR(d, 1.5, 1e-12);
  calcul_tof(G, 0.05, u, d);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(u, 0.0);
  // No real root (tof below the calibration's turning point): d = 0, not a NaN.
  G.Data_Import.GLB1 = 0, G.Data_Import.GLB8 = 100, G.Data_Import.GLB9 = -2;
  calcul_tof(G, 5000, u, d);
  EXPECT_EQ(d, 0.0);
  // A small slope is a slope: d is u over it.
  G.Data_Import.GLB1 = 0, G.Data_Import.GLB8 = 1.0E-13, G.Data_Import.GLB9 = 0;
  calcul_tof(G, 5000, u, d);
  EXPECT_NEAR(u, 5000, 1e-9);
  EXPECT_NEAR(d, 5.0E16, 1e4);
}

using GravielShifts = Store;

TEST_F(GravielShifts, ShiftStaggersDrawnPatternsAndOffsetMovesOne) {
  for (int p = 1; p <= 3; ++p) load(p, {1, 2}, {10, 20});
  shift_calc(G, "Y", 100.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), 110.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 3), 220.0);
  G.Graviel_Params.trace_pattern(2) = 0;
  shift_calc(G, "Y ", 100.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), 110.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 3), 410.0);  // pattern 3 moves by 200 all the same
  shift_calc(G, "Z", 100.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 3), 410.0);
  offset_calc(G, "X", 0.05, 2);  // not drawn, moved anyway
  EXPECT_NEAR(G.Graviel_Params.X(1, 2), 1.05, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.X(2, 2), 2.05, 1e-12);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 1.0);
}

TEST_F(GravielShifts, RietveldLayoutBelowTheObservedRange) {
  // Observed 0..1000 inside the window; one point outside it and one excluded do not count.
  load(1, {1, 2, 3, 4, 5}, {-500, 0, 1000, 3000, 400});
  load(2, {1, 2, 3, 4, 5}, {0, 10, 900, 0, 300});
  load(3, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
  load(4, {2, 3, 4}, {0, 0, 0});
  G.Plot_State.zoom_Xmin = 1.5;
  G.Plot_State.zoom_Xmax = 10.0;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 3.9;
  G.Graviel_Params.AHIGH(1) = 4.1;
  G.Data_Import.n_phases = 2;
  G.Graviel_Params.H_ref(1).i_phase = 1;
  G.Graviel_Params.H_ref(2).i_phase = 2;
  G.Graviel_Params.H_ref(3).i_phase = 3;
  position_y3y4(G);
  EXPECT_NEAR(G.Calc_State.decalage_difference, -275.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 3), 1000 - 900 - 275.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 3), -500 - 0 - 275.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 4), -50.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(2, 4), -100.0, 1e-9);
  G.Plot_State.tics_interval = 2.0;
  position_y3y4(G);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 4), -50.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(2, 4), -200.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 4), -300.0, 1e-9);
  G.Plot_State.tics_interval = 1.0;
  // An integrated-intensity file keeps its tick heights.
  G.Data_Import.single_crystal_prf = true;
  G.Graviel_Params.Y(1, 4) = 7.0;
  position_y3y4(G);
  EXPECT_EQ(G.Graviel_Params.Y(1, 4), 7.0);
  G.Data_Import.single_crystal_prf = false;
  G.Data_Import.n_phases = 0;
}

// The layout's guards: an XND file without reflections keeps its fourth column in slot 4, ticks
// past the reflection records are left as they are, and a window holding no observed point lays
// the plot out from the whole pattern rather than from the start values of the search.
TEST_F(GravielShifts, RietveldLayoutGuards) {
  load(1, {1, 2, 3}, {0, 1000, 500});
  load(2, {1, 2, 3}, {0, 900, 500});
  load(3, {1, 2, 3}, {0, 0, 0});
  load(4, {1, 2, 3}, {11, 22, 33});
  G.Plot_State.zoom_Xmin = 0.0;
  G.Plot_State.zoom_Xmax = 10.0;
  G.Data_Import.n_phases = 1;
  G.Graviel_Params.H_ref(1).i_phase = G.Graviel_Params.H_ref(2).i_phase = G.Graviel_Params.H_ref(3).i_phase = 1;
  G.Calc_State.rietveld_xnd = true;
  G.Calc_State.XND_hkl_exist = false;
  position_y3y4(G);
  EXPECT_EQ(G.Graviel_Params.Y(1, 4), 11.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 4), 33.0);
  G.Calc_State.XND_hkl_exist = true;
  position_y3y4(G);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 4), -50.0, 1e-9);
  G.Calc_State.rietveld_xnd = G.Calc_State.XND_hkl_exist = false;

  // More tick points than reflection records: the ticks beyond the last record keep their Y.
  const int last = G.Graviel_Params.H_ref.extent(1);
  std::vector<double> xs(static_cast<std::size_t>(last) + 2), ys(xs.size(), 7.0);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = 1.0 + 0.001 * static_cast<double>(i);
  for (int k = 1; k <= last; ++k) G.Graviel_Params.H_ref(k).i_phase = 1;
  load(4, xs, ys);
  position_y3y4(G);
  EXPECT_NEAR(G.Graviel_Params.Y(last, 4), -50.0, 1e-9);
  EXPECT_EQ(G.Graviel_Params.Y(last + 1, 4), 7.0);
  EXPECT_EQ(G.Graviel_Params.Y(last + 2, 4), 7.0);

  // No observed point inside the window.
  G.Plot_State.zoom_Xmin = 20.0;
  G.Plot_State.zoom_Xmax = 30.0;
  position_y3y4(G);
  EXPECT_NEAR(G.Calc_State.decalage_difference, 0.0 - 0.2 * 1.1875 * 1000.0, 1e-9);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 4), -50.0, 1e-9);
  G.Data_Import.n_phases = 0;
}

}  // namespace
