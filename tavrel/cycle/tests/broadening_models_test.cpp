// Tests of the anisotropic strain, size and shift models of a reflection: values against hand
// computation, derivatives against central differences, equal terms for equivalent reflections,
// and the cycle of a pattern with the models selected.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/broadening.h"
#include "tavrel/reflections/microstructure.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"

using namespace tavrel;

namespace {

// Factor of the strain term for abscissa code 0, the code phase_model sets. Expected values are
// written without it and multiplied by it only when compared.
constexpr double kW2theta = 0.00018203743;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Edges first, then the angles in degrees. The cells below are filled by position, so the member
// order must stay as it is.
struct Cell {
  double a, b, c, al, be, ga;
};
// Small whole-number edges let 1/d^2 be written by hand: 1/25 for (1,0,0) of kCubic, 4/(3*9) +
// 1/25 for (1,0,1) of kHex.
const Cell kCubic{5, 5, 5, 90, 90, 90}, kTetra{4, 4, 6, 90, 90, 90},
    kHex{3, 3, 5, 90, 90, 120}, kMono{5, 6, 7, 90, 100, 90}, kTric{5, 6, 7, 80, 100, 110};

// Goes through the library's own cell set-up, so the tests hand the models the same kind of
// reciprocal metric tensor that set_crystal_cell puts into the job in phase_model.
Metric3 gstar_of(const Cell& c) {
  KSX_Crystal_Metrics::Cell_Type t;
  KSX_Crystal_Metrics::set_crystal_cell({c.a, c.b, c.c}, {c.al, c.be, c.ga}, t);
  return t.GR;
}

// 1/d^2 as the double sum over the reciprocal metric; an off-diagonal element enters twice, once
// from each side of the diagonal. For (1,1,2) of kTetra: 1/16 + 1/16 + 4/36 = 0.2361.
double q_of(const Metric3& g, double h, double k, double l) {
  const double v[3] = {h, k, l};
  double q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += g[i][j] * v[i] * v[j];
  return q;
}

// Phase 1 in a 2theta pattern 1 with the given cell and model switches; all parameters 0.
void phase_model(const Cell& c, int str, int model, int laue = 0) {
  // The job is global and outlives a test, so switches, parameters, axes and conditions left by an
  // earlier case are cleared here. Call this before writing parameters, axes or conditions: it
  // would wipe them.
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  J.Control.Uni(1) = 0;
  J.Control.Lambda1(1) = 1.5;
  J.Control.Lambda2(1) = 1.6;
  J.Control.Phase_Pattern_Params.Value.fill(0.0);
  J.Control.Pattern_Params.Value.fill(0.0);
  // A fresh flags object also drops switches that are not arguments here, such as a Size_Model set
  // by an earlier case.
  J.Control.Phase_Flags(1) = Phase_Flags_Type{};
  J.Control.Phase_Flags(1).Str = str;
  J.Control.Phase_Flags(1).Strain_Model = model;
  J.Control.Phase_Flags(1).Laue = laue;
  J.Control.ModS(1) = 0;
  // The cell is stored twice, as six constants of the pattern and as the phase's set-up cell. Both
  // must describe the same cell, or a result would depend on which one a model reads.
  const double cc[6] = {c.a, c.b, c.c, c.al, c.be, c.ga};
  for (int i = 1; i <= 6; ++i) J.Control.Cell_Constants(1, i, 1) = cc[i - 1];
  KSX_Crystal_Metrics::set_crystal_cell({c.a, c.b, c.c}, {c.al, c.be, c.ga}, J.Control.Phase_Cells(1));
  J.Reader.Strain_Axis.fill(0.0);
  J.Reader.Size_Axis.fill(0.0);
  J.Reader.Shift_Axis.fill(0.0);
  J.Reader.Size_Conditions.fill(0);
  J.Reader.Shift_Conditions.fill(0);
  J.Reader.N_Plain_Size_Cond(1) = 0;
}

// Returns a reference into the live job, not a copy: a write through it is seen by the next model
// call, which is what check_derivs relies on for its steps.
double& P(int slot) { return job::Current().Control.Phase_Pattern_Params.Value(1, slot, 1); }
// Rows 1 to 3 hold the axis and row 4 its squared length in the reciprocal metric, 1/36 for
// (0,0,1) of kTetra. The cell passed must be the one given to phase_model, or row 4 does not fit
// the metric used for the reflection.
void set_axis(ksx::Array<double, 2>& axis, const Cell& c, double a1, double a2, double a3) {
  axis(1, 1) = a1;
  axis(2, 1) = a2;
  axis(3, 1) = a3;
  axis(4, 1) = q_of(gstar_of(c), a1, a2, a3);
}

double strain(const Cell& c, double h, double k, double l, std::array<double, 15>* d = nullptr) {
  std::array<double, 15> dd{};
  // Starts at -1 so that a call that leaves the value unset fails a comparison with 0 instead of
  // passing by luck.
  double v = -1;
  const Metric3 g = gstar_of(c);
  STRAIN(job::Current(), 1, 1, h, k, l, 1, v, q_of(g, h, k, l), g, dd);
  if (d) *d = dd;
  return v;
}
// Same scheme as strain(), with nine derivatives, one for each slot from Slot_LorSiz on. The
// result still holds the size factor, which the Size tests write as w.
double size(const Cell& c, double h, double k, double l, std::array<double, 9>* d = nullptr) {
  std::array<double, 9> dd{};
  double v = -1;
  const Metric3 g = gstar_of(c);
  Calc_Aniso_Size(job::Current(), 1, 1, 1, h, k, l, 1, v, q_of(g, h, k, l), g, dd);
  if (d) *d = dd;
  return v;
}
// The expected shifts are built from this same constant through f_of, so its size is free. With
// 0.5, the factor for (1,1,0) of kCubic is 0.02 * 0.5 / 0.08 = 0.125.
constexpr double kTanTheta = 0.5;
double shift(const Cell& c, double h, double k, double l, std::array<double, 21>* d = nullptr) {
  std::array<double, 21> dd{};
  double v = -1;
  const Metric3 g = gstar_of(c);
  // The caller's tan(theta); its value does not matter to the models.
  Calc_Aniso_Shift(job::Current(), 1, 1, 1, h, k, l, 1, kTanTheta, v, q_of(g, h, k, l), g, dd);
  if (d) *d = dd;
  return v;
}

// ---- Strain ----

struct Strain_Case {
  std::string name;
  Cell cell;
  // Handed unchanged to phase_model. The three are independent, so a case can also combine a model
  // index with a Laue class that does not fit it.
  int str, model, laue;
  std::vector<double> pars;  // strain slots 1, 2, ...
  std::array<double, 3> hkl;
  double expected;           // in units of the 2theta factor w
};

TEST(Strain, ModelsAgainstHandValues) {
  // The quartic cases divide a fourth-degree form by Q^2. For m3m at (1,1,0) the form is 2 * 0.7 +
  // 1 * 0.4 = 1.8 and Q^2 = 0.0064, giving 281.25.
  const double Qc100 = 1.0 / 25, Qc110 = 2.0 / 25;
  const double Qt = 2.0 / 16 + 4.0 / 36;  // (1,1,2) tetragonal
  const double Qh = 4.0 / 27 + 1.0 / 25;  // (1,0,1) hexagonal
  // The sum is 0.5625, the weight of the third coefficient in the m3m harmonics case at (0,0,1).
  // That case then expects (0.5 + 0.2 + 0.05625 + 0.3)^2 = 1.05625^2.
  const double K61z = 21.65625 + 8.4375 - 29.53125;
  // The harmonics cases expect a squared sum without any Q, since they depend on the direction of
  // the reflection and not on its length. Cases expecting 0 stand for combinations that must give
  // no broadening.
  const std::vector<Strain_Case> cases = {
      {"model 0", kCubic, 0, 0, 0, {1, 2, 3}, {1, 2, 3}, 0.0},
      {"model 2 h00", kCubic, 0, 2, 0, {0.3}, {1, 0, 0}, std::pow(0.3 * 2.0 / (25 * Qc100), 2)},
      // t1 = |h + k| / (cos(gamma/2) a) = 4/3, Q = 4/9: S1^2 t1^4 / (16 Q^2) = S1^2.
      {"model 4 hex 110", kHex, 0, 4, 0, {0.2, 0.7}, {1, 1, 0}, 0.04},
      {"model 8 hex", kHex, 0, 8, 12, {0.2, 0.3, 0.5}, {1, 0, 1},
       (0.04 * 1 + 2 * 0.2 * 0.3 * 0.5 + 0.09) / (Qh * Qh)},
      {"m3m 100", kCubic, 1, 14, 14, {0.7, 0.4}, {1, 0, 0}, 0.7 / (Qc100 * Qc100)},
      {"m3m 110", kCubic, 1, 14, 14, {0.7, 0.4}, {1, 1, 0}, (2 * 0.7 + 0.4) / (Qc110 * Qc110)},
      {"4/m 112", kTetra, 1, 4, 4, {1, 2, 3, 4}, {1, 1, 2}, (2 + 2 * 16 + 3 + 4 * 8) / (Qt * Qt)},
      {"4/mmm 112", kTetra, 1, 5, 5, {1, 2, 3, 4}, {1, 1, 2}, (2 + 2 * 16 + 3 + 4 * 8) / (Qt * Qt)},
      {"6/mmm 101", kHex, 1, 12, 12, {1, 2, 3}, {1, 0, 1}, (1 + 2 + 3) / (Qh * Qh)},
      {"mmm 123", kTetra, 1, 3, 3, {1, 0, 0, 0, 0, 2}, {1, 2, 3},
       (1 + 2 * 36) / std::pow(q_of(gstar_of(kTetra), 1, 2, 3), 2)},
      {"harmonics m3m 001", kCubic, 4, 14, 14, {0.5, 0.2, 0.1, 0.3}, {0, 0, 1},
       std::pow(0.5 + 0.2 + 0.1 * K61z + 0.3, 2)},
      {"harmonics -1 001", kCubic, 4, 1, 1, {0.5, 0.2}, {0, 0, 2}, std::pow(0.5 + 0.2, 2)},
      {"harmonics Laue 0", kCubic, 4, 0, 0, {0.5, 0.2}, {0, 0, 2}, 0.0},
      {"Laue index out of range", kCubic, 1, 15, 14, {0.5, 0.2}, {0, 0, 2}, 0.0},
  };
  for (const auto& c : cases) {
    phase_model(c.cell, c.str, c.model, c.laue);
    // Slots beyond the listed parameters keep the 0 from phase_model, so a short list is enough.
    for (std::size_t m = 0; m < c.pars.size(); ++m) P(Slot_Str1 + static_cast<int>(m)) = c.pars[m];
    std::array<double, 15> d{};
    // The tolerance is relative for expected values above 1 and absolute below, so a case
    // expecting 0 still has a usable margin.
    EXPECT_NEAR(strain(c.cell, c.hkl[0], c.hkl[1], c.hkl[2], &d), kW2theta * c.expected,
                1e-9 * kW2theta * std::max(1.0, std::abs(c.expected)))
        << c.name;
    // Where no model applies, the derivatives must be exactly 0, not merely small: a leftover
    // would feed a parameter that has no effect.
    if (c.expected == 0.0) {
      for (double v : d) EXPECT_EQ(v, 0.0) << c.name;
    }
  }
}

TEST(Strain, UnitFactorOfEachAbscissa) {
  auto& J = job::Current();
  phase_model(kCubic, 1, 14, 14);
  P(Slot_Str1) = 1.0;
  // Dividing by the factor of abscissa 0 leaves the bare quotient 1 / (1/25)^2 = 625, which the
  // other abscissa codes then scale in their own way.
  const double base = strain(kCubic, 1, 0, 0) / kW2theta;
  J.Control.Uni(1) = 1;
  J.Reader.Dtt1_Total(1) = 5000.0;
  // Code 1 takes the square of Dtt1_Total: 5000^2 * 2.5e-9 = 0.0625, hence 39.0625 from a base of
  // 625.
  EXPECT_NEAR(strain(kCubic, 1, 0, 0), base * 5000.0 * 5000.0 * 2.5e-9, 1e-12 * base);
  J.Control.Uni(1) = 2;
  // Code 2 reads its constant from the pattern parameters instead, and the expected factor is
  // 30e-8, without a square.
  J.Control.Pattern_Params.Value(2, 1) = 30.0;
  EXPECT_NEAR(strain(kCubic, 1, 0, 0), base * 30.0e-8, 1e-12 * base);
  J.Control.Uni(1) = 10;
  // An abscissa code without a factor of its own must give exactly 0, not the factor of the code
  // used before it.
  EXPECT_EQ(strain(kCubic, 1, 0, 0), 0.0);
}

TEST(Strain, CellFluctuationModel) {
  // Quartic form with Laue index 0: monoclinic sensitivities, uncorrelated.
  phase_model(kMono, 1, 0, 2);
  // Spreads of a, b, c and beta in that order. The slots after these four stay 0, which is what
  // makes the contributions uncorrelated.
  const double s[4] = {0.01, 0.02, 0.03, 0.5};
  for (int i = 0; i < 4; ++i) P(Slot_Str1 + i) = s[i];
  const double h = 1, k = 2, l = 3;
  const double q = q_of(gstar_of(kMono), h, k, l);
  // Sensitivities of 1/d^2 by central differences of the cell constants.
  auto qcell = [&](int i, double d) {
    // Moves one of the six cell constants and rebuilds the whole metric, so the sensitivity
    // includes the coupling of the axes through beta.
    double cc[6] = {kMono.a, kMono.b, kMono.c, kMono.al, kMono.be, kMono.ga};
    cc[i] += d;
    return q_of(gstar_of({cc[0], cc[1], cc[2], cc[3], cc[4], cc[5]}), h, k, l);
  };
  // Position of each spread among the six constants: alpha and gamma are fixed by the monoclinic
  // cell, so the fourth spread belongs to index 4, beta, and its sensitivity is per degree.
  const int idx[4] = {0, 1, 2, 4};
  double var = 0;
  for (int i = 0; i < 4; ++i) {
    // Uncorrelated spreads add as squares, s^2 (dQ/dp)^2. The divisor 2e-5 is the full distance
    // between the two evaluations.
    const double g = (qcell(idx[i], 1e-5) - qcell(idx[i], -1e-5)) / 2e-5;
    var += s[i] * s[i] * g * g;
  }
  // The tolerance is looser than in the hexagonal case below because the expected value itself
  // comes from numerical differences.
  EXPECT_NEAR(strain(kMono, h, k, l), kW2theta * var / (q * q), 1e-6 * kW2theta * var / (q * q));
  // Hexagonal with a correlation angle of 30 degrees (rho = 1/2).
  phase_model(kHex, 7, 0, 12);
  P(Slot_Str1) = 0.01;
  P(Slot_Str1 + 1) = 0.02;
  P(Slot_Str1 + 2) = 30.0;
  const double qh = q_of(gstar_of(kHex), 1, 1, 2);
  // Derivatives of Q = 4(h^2 + hk + k^2)/(3a^2) + l^2/c^2 with respect to a and c. For (1,1,2) the
  // bracket is 3 and l^2 is 4, so they are -0.2963 and -0.064.
  const double ga = -8.0 * 3 / (3 * 27.0), gc = -2.0 * 4 / 125.0;
  // Two squared terms plus the cross term 2 rho s_a s_c ga gc with rho = 0.5: 8.78e-6 + 1.64e-6 +
  // 3.79e-6 = 1.421e-5. Without the correlation the last part would be missing.
  const double vh = 1e-4 * ga * ga + 4e-4 * gc * gc + 2 * 0.5 * 0.01 * 0.02 * ga * gc;
  EXPECT_NEAR(strain(kHex, 1, 1, 2), kW2theta * vh / (qh * qh), 1e-9 * kW2theta * vh / (qh * qh));
}

// Central differences of a model's term over each of its parameter slots.
template <class Fn>
void check_derivs(const std::string& name, int first_slot, int n, Fn eval) {
  // The callable returns the value at index 0 and the derivatives after it, hence the + 1 in the
  // comparison below. The analytic set is taken once, before any parameter moves.
  const auto analytic = eval();
  for (int m = 0; m < n; ++m) {
    double& p = P(first_slot + m);
    // The step has a floor of 1e-4 and grows with larger parameters: 0.05 gets 1e-4 and 40.05
    // about 4e-3.
    const double step = 1e-4 * std::max(1.0, std::abs(p));
    p += step;
    const double up = eval()[0];
    p -= 2 * step;
    const double down = eval()[0];
    // Puts the parameter back, so the next slot is stepped from the same point at which the
    // analytic derivatives were taken.
    p += step;
    const double numeric = (up - down) / (2 * step);
    // The absolute part lets slots that a model does not use pass, where both derivatives are 0
    // and a purely relative margin would vanish.
    EXPECT_NEAR(analytic[static_cast<std::size_t>(m) + 1], numeric,
                1e-6 * std::abs(numeric) + 1e-12)
        << name << " slot " << m + 1;
  }
}

struct Deriv_Model {
  std::string name;
  Cell cell;
  // n is the number of leading slots to fill and check; the remaining slots stay 0.
  int str, model, laue, n;
};

TEST(Strain, DerivativesAgainstCentralDifferences) {
  const std::vector<Deriv_Model> models = {
      {"model 1", kTetra, 0, 1, 0, 1},   {"model 3", kHex, 0, 3, 0, 1},
      {"model 4", kMono, 0, 4, 0, 2},    {"model 5", kMono, 0, 5, 0, 3},
      {"model 6", kMono, 0, 6, 0, 3},    {"model 7", kMono, 0, 7, 0, 1},
      {"model 8", kHex, 0, 8, 0, 3},     {"model 9", kMono, 0, 9, 0, 4},
      {"model 10", kMono, 0, 10, 0, 6},  {"model 11", kMono, 0, 11, 0, 8},
      {"quartic -1", kTric, 1, 1, 1, 15}, {"quartic 2/m", kMono, 1, 2, 2, 9},
      {"quartic -3m R", kHex, 1, 7, 7, 4}, {"harmonics -1", kTric, 4, 1, 1, 6},
      {"harmonics 2/m", kMono, 4, 2, 2, 9}, {"harmonics 6/m", kHex, 4, 11, 11, 6},
      {"harmonics m3", kCubic, 4, 13, 13, 5}, {"cell fluctuation mono", kMono, 3, 0, 2, 10},
      {"cell fluctuation hex", kHex, 1, 0, 9, 3},
  };
  for (const auto& md : models) {
    phase_model(md.cell, md.str, md.model, md.laue);
    // Set for each model, whether or not it reads an axis: phase_model has just zeroed it, and an
    // axis of length 0 has no direction.
    set_axis(job::Current().Reader.Strain_Axis, md.cell, 1, 1, 2);
    // Gives each checked slot its own nonzero value, so a mix-up of two slots shows. From the
    // fifth slot on, 10 m is added: the fifth is 0.05 + 40 = 40.05, the sixth 50.06.
    for (int m = 0; m < md.n; ++m) P(Slot_Str1 + m) = 0.01 * (m + 1) + (m >= 4 ? 10.0 * m : 0.0);
    check_derivs(md.name, Slot_Str1, md.n, [&] {
      std::array<double, 15> d{};
      const double v = strain(md.cell, 1, 2, 3, &d);
      std::vector<double> r{v};
      r.insert(r.end(), d.begin(), d.end());
      return r;
    });
  }
}

// Generators of each Laue class acting on (h, k, l) (row i is the image of index i): the
// hexagonal threefold takes (h, k) to (k, -h-k), the sixfold to (h+k, -h).
using Op = std::array<std::array<int, 3>, 3>;
// Generators are enough, since a form unchanged by each of them is unchanged by their products.
// Class 4 needs no inversion in its list, for example: the fourfold applied twice and then m_z
// gives it.
std::vector<Op> laue_generators(int laue) {
  const Op inv{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, m_z{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
      two_b{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, two_c{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
      m_x{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, four{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      swap{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}, mswap{{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      three{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, six{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      cyc{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  switch (laue) {
    case 1: return {inv};
    case 2: return {inv, two_b};
    case -2: return {inv, two_c};
    case 3: return {m_x, two_b, m_z};
    case 4: return {four, m_z};
    case 5: return {four, m_z, swap};
    case 6: case 8: return {three, inv};
    case 7: case 9: return {three, inv, mswap};
    case 10: return {three, inv, swap};
    case 11: return {six, m_z};
    case 12: return {six, m_z, swap};
    case 13: return {cyc, m_x};
    case 14: return {cyc, m_x, swap};
    // An unlisted class returns no operators, and a loop over them then checks nothing; a class
    // added to a test must be added here as well.
    default: return {};
  }
}

// Multiplies the indices as a row vector from the left, so the sum runs down a column of r. The
// threefold takes (1,3,2) to (3,-4,2) and the sixfold takes it to (4,-1,2); both keep h^2 + hk +
// k^2 = 13.
std::array<double, 3> apply(const Op& r, double h, double k, double l) {
  const double v[3] = {h, k, l};
  std::array<double, 3> o{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) o[static_cast<std::size_t>(j)] += v[i] * r[i][j];
  return o;
}

// The metric must have the symmetry of the class, or equivalent reflections would differ in Q
// already. The thresholds are tested from the highest down, so their order matters; class -2 has
// its oblique angle at gamma and class 2 at beta.
Cell cell_of_laue(int laue) {
  if (laue >= 13) return kCubic;
  if (laue >= 6) return kHex;
  if (laue >= 4) return kTetra;
  if (laue == 3) return {5, 6, 7, 90, 90, 90};
  if (laue == -2) return {5, 6, 7, 90, 90, 100};
  if (laue == 2) return kMono;
  return kTric;
}

TEST(Strain, QuarticFormEqualForEquivalentReflections) {
  for (int laue : {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
    const Cell c = cell_of_laue(laue);
    phase_model(c, 1, laue, laue);
    // Unequal values in the 15 slots keep an error in one term from being cancelled by another
    // with the same coefficient.
    for (int m = 0; m < 15; ++m) P(Slot_Str1 + m) = 0.1 + 0.07 * m;
    // Three different nonzero indices make a swap, cycle or sign change produce a different
    // triplet, so the comparisons below are not trivial.
    const double ref = strain(c, 1, 3, 2);
    for (const Op& r : laue_generators(laue)) {
      const auto e = apply(r, 1, 3, 2);
      EXPECT_NEAR(strain(c, e[0], e[1], e[2]), ref, 1e-9 * std::abs(ref)) << "Laue " << laue;
    }
  }
  // Harmonics of 4/m: (x, y) turned by 90 degrees about z; and of m3m.
  for (int laue : {4, 14}) {
    const Cell c = cell_of_laue(laue);
    phase_model(c, 4, laue, laue);
    for (int m = 0; m < 8; ++m) P(Slot_Str1 + m) = 0.1 + 0.07 * m;
    const double ref = strain(c, 1, 3, 2);
    for (const Op& r : laue_generators(laue)) {
      const auto e = apply(r, 1, 3, 2);
      EXPECT_NEAR(strain(c, e[0], e[1], e[2]), ref, 1e-9 * std::abs(ref)) << "harmonics " << laue;
    }
  }
}

TEST(Strain, TooManyReflectionsStops) {
  phase_model(kCubic, 1, 14, 14);
  std::array<double, 15> d{};
  double v = 0;
  const Metric3 g = gstar_of(kCubic);
  // Calls STRAIN directly because strain() fixes the reflection number at 1. One past the run's
  // limit must stop the program with an exception; 0.04 is 1/d^2 of (1,0,0).
  EXPECT_THROW(STRAIN(job::Current(), 1, job::Current().Run_Dimensions.MaxREFLX + 1, 1, 0, 0, 1, v, 0.04, g, d), Program_Stop);
}

// ---- Shift ----

TEST(Shift, ModelsAgainstHandValues) {
  auto& J = job::Current();
  phase_model(kCubic, 0, 0);
  const Metric3 g = gstar_of(kCubic);
  std::array<double, 21> d{};
  // No model: all zero.
  EXPECT_EQ(shift(kCubic, 1, 1, 0, &d), 0.0);
  for (double v : d) EXPECT_EQ(v, 0.0);
  auto f_of = [&](double h, double k, double l) {
    return 0.02 * kTanTheta / q_of(g, h, k, l);
  };
  // Slot j holds 0.1 j, so the digits in an expected sum name the slots used: 0.7 is slot 7. The
  // values stay in place while ModS changes, until the next phase_model.
  for (int j = 1; j <= 21; ++j) P(Slot_ShiftModel + j - 1) = 0.1 * j;
  // m3 on (1,1,0).
  J.Control.ModS(1) = 113;
  double f = f_of(1, 1, 0);
  // With f = 0.125 the sum 0.2 + 1.4 + 0.8 = 2.4 gives a shift of 0.3.
  EXPECT_NEAR(shift(kCubic, 1, 1, 0, &d), f * (2 * 0.1 + 2 * 0.7 + 0.8), 1e-12);
  for (int j = 0; j < 21; ++j)
    EXPECT_NEAR(d[j], j == 0 ? 2 * f : j == 6 ? 2 * f : j == 7 ? f : 0.0, 1e-14) << j;
  // 4/m on (0,0,2).
  J.Control.ModS(1) = 104;
  f = f_of(0, 0, 2);
  // The second-degree term brings l^2 = 4 and the fourth-degree term l^4 = 16: 0.8 + 12.8 = 13.6,
  // times f = 0.0625, is 0.85.
  EXPECT_NEAR(shift(kCubic, 0, 0, 2, &d), f * (4 * 0.2 + 16 * 0.8), 1e-12);
  EXPECT_NEAR(d[1], 4 * f, 1e-14);
  EXPECT_NEAR(d[7], 16 * f, 1e-14);
  for (int j = 2; j < 6; ++j) EXPECT_EQ(d[j], 0.0);
  // 2/m b unique on (1,0,1): D2_200, D2_002, D2_101, D4_400, D4_004, D4_202, D4_301, D4_103.
  J.Control.ModS(1) = 102;
  f = f_of(1, 0, 1);
  shift(kCubic, 1, 0, 1, &d);
  for (int j = 1; j <= 21; ++j) {
    // With h = l = 1 and k = 0 a monomial is either 1 or 0, so the derivative of a slot is f or
    // nothing, and the pattern shows which slot belongs to which monomial.
    const bool on = j == 1 || j == 3 || j == 4 || j == 7 || j == 9 || j == 11 || j == 14 || j == 15;
    EXPECT_NEAR(d[j - 1], on ? f : 0.0, 1e-14) << j;
  }
  // Axial models along c* of a tetragonal cell.
  phase_model(kTetra, 0, 0);
  set_axis(J.Reader.Shift_Axis, kTetra, 0, 0, 1);
  P(Slot_Shift1) = 0.3;
  J.Control.ModS(1) = 1;
  // Along the axis the shift is the full coefficient and across it 0; ModS -1 below exchanges the
  // two.
  EXPECT_NEAR(shift(kTetra, 0, 0, 2), 0.3, 1e-12);
  EXPECT_NEAR(shift(kTetra, 1, 1, 0), 0.0, 1e-12);
  J.Control.ModS(1) = -1;
  // The margin is wider for this zero: rounding of order 1e-16 under a square root becomes about
  // 1e-8.
  EXPECT_NEAR(shift(kTetra, 0, 0, 2), 0.0, 1e-6);
  EXPECT_NEAR(shift(kTetra, 1, 1, 0), 0.3, 1e-12);
  // Per-reflection coefficient: tan(theta) from lambda whatever the abscissa.
  J.Control.ModS(1) = 2;
  J.Arrays.FHASEN = ksx::Array<double, 2>(2, 1);
  J.Arrays.FHASEN(1, 1) = 0.5;
  J.Control.Uni(1) = 1;
  {
    const Metric3 gt = gstar_of(kTetra);
    // Here Q = 0.125 and s2 = sin^2(theta) = 0.125 * 1.5^2 / 4 = 0.0703, so tan(theta) is about
    // 0.275.
    const double q = q_of(gt, 1, 1, 0), s2 = q * 1.5 * 1.5 / 4;
    double v = 0;
    // The 9.9 passed as tan(theta) is deliberately wrong: the result must follow the wavelength
    // and ignore it. shift() cannot be used, as it passes kTanTheta.
    Calc_Aniso_Shift(J, 1, 1, 1, 1, 1, 0, 1, 9.9, v, q, gt, d);
    EXPECT_NEAR(v, 0.3 * 0.5 * std::sqrt(s2 / (1 - s2)), 1e-12);
    EXPECT_NEAR(d[0], 0.5 * std::sqrt(s2 / (1 - s2)), 1e-12);
    // Beyond sin(theta) = 1 the tangent is still sqrt|s2 / (1 - s2)|.
    const double qf = 8.0 / (1.5 * 1.5), sf = qf * 1.5 * 1.5 / 4;
    Calc_Aniso_Shift(J, 1, 1, 1, 1, 1, 0, 1, 9.9, v, qf, gt, d);
    EXPECT_NEAR(v, 0.3 * 0.5 * std::sqrt(std::abs(sf / (1 - sf))), 1e-12);
  }
  // Returns the array to its empty state, since phase_model does not reset it and later tests
  // share the job.
  J.Arrays.FHASEN = ksx::Array<double, 2>();
}

TEST(Shift, ConditionsAndUnitFactors) {
  auto& J = job::Current();
  phase_model(kCubic, 0, 0);
  const Metric3 g = gstar_of(kCubic);
  J.Control.ModS(1) = -3;
  // 1: h + k = 2n + 1; 2: h = 2n; 3: l = 2n.
  const int cond[3][5] = {{1, 1, 0, 2, 1}, {1, 0, 0, 2, 0}, {0, 0, 1, 2, 0}};
  // The table is written one condition per row, while the job's array takes the item first and the
  // condition second.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 5; ++i) J.Reader.Shift_Conditions(i, j, 1) = cond[j - 1][i - 1];
  // The coefficients 1, 2 and 3 make the result name the condition that was applied.
  for (int j = 1; j <= 3; ++j) P(Slot_ShiftModel + j - 1) = j;
  std::array<double, 21> d{};
  // Time of flight: f = -0.01 dtt1 d^3.
  J.Control.Uni(1) = 1;
  J.Reader.Dtt1_Total(1) = 5000;
  auto tof = [&](double h, double k, double l) {
    const double q = q_of(g, h, k, l);
    double v = 0;
    Calc_Aniso_Shift(J, 1, 1, 1, h, k, l, 1, 1 / std::sqrt(q), v, q, g, d);
    // Dividing by the time-of-flight factor leaves the coefficient of the matching condition, or 0
    // when there is none.
    return v / (-0.01 * 5000 * std::pow(q, -1.5));
  };
  EXPECT_NEAR(tof(1, 0, 0), 1.0, 1e-12);
  // For (1,0,0) d is 5, so d^3 = 125 and the derivative is -6250.
  EXPECT_NEAR(d[0], -0.01 * 5000 * 125, 1e-9);
  EXPECT_NEAR(tof(2, 0, 0), 2.0, 1e-12);  // goes on to condition 2
  EXPECT_EQ(tof(0, 0, 1), 0.0);           // N = 0 with n4 /= n5 ends the search
  // Energy: f = 0.005 Dtt1 d with g = 1/d.
  J.Control.Uni(1) = 2;
  J.Control.Pattern_Params.Value(2, 1) = 30;
  const double q = q_of(g, 1, 0, 0);
  double v = 0;
  Calc_Aniso_Shift(J, 1, 1, 1, 1, 0, 0, 1, std::sqrt(q), v, q, g, d);
  // With d = 5 the factor is 0.005 * 30 * 5 = 0.75, times the coefficient 1 of the first
  // condition.
  EXPECT_NEAR(v, 0.005 * 30 / std::sqrt(q) * 1.0, 1e-12);
}

TEST(Shift, DerivativesAndEquivalentReflections) {
  for (int mods : {101, 102, -102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114}) {
    // ModS is the Laue class plus 100, with -102 for the class -2 set apart because subtracting
    // 100 would not give it.
    const int laue = mods == -102 ? -2 : mods - 100;
    const Cell c = cell_of_laue(laue);
    phase_model(c, 0, 0);
    job::Current().Control.ModS(1) = mods;
    for (int j = 0; j < 21; ++j) P(Slot_ShiftModel + j) = 0.1 + 0.05 * j;
    // Steps the full 21 slots even where a class uses fewer, so the unused ones are shown to have
    // no effect.
    check_derivs("ModS " + std::to_string(mods), Slot_ShiftModel, 21, [&] {
      std::array<double, 21> d{};
      const double v = shift(c, 1, 2, 3, &d);
      std::vector<double> r{v};
      r.insert(r.end(), d.begin(), d.end());
      return r;
    });
    const double ref = shift(c, 1, 3, 2);
    for (const Op& r : laue_generators(laue)) {
      const auto e = apply(r, 1, 3, 2);
      EXPECT_NEAR(shift(c, e[0], e[1], e[2]), ref, 1e-9 * std::abs(ref)) << "ModS " << mods;
    }
  }
}

// ---- Size ----

TEST(Size, ModelsAgainstHandValues) {
  auto& J = job::Current();
  // The 1.5 is the Lambda1 that phase_model sets; the width factor is proportional to it.
  const double w = 0.036475625 * 1.5;
  phase_model(kTetra, 0, 0);
  std::array<double, 9> d{};
  EXPECT_EQ(size(kTetra, 1, 2, 3, &d), 0.0);
  for (double v : d) EXPECT_EQ(v, 0.0);
  for (int j = 0; j < 9; ++j) P(Slot_LorSiz + j) = 0.1 * (j + 1);
  // Quadratic form with Str 2 whatever the size model holds.
  J.Control.Phase_Flags(1).Str = 2;
  J.Control.Phase_Flags(1).Size_Model = 5;
  // Only h^2 contributes at (1,0,0): 0.1 / (1/16) = 1.6, times w. The Size_Model of 5 is there to
  // show that Str 2 takes precedence.
  EXPECT_NEAR(size(kTetra, 1, 0, 0), w * 0.1 / (1.0 / 16), 1e-12);
  J.Control.Phase_Flags(1).Str = 0;
  J.Control.Phase_Flags(1).Size_Model = 2;
  EXPECT_NEAR(size(kTetra, 0, 0, 2), w * 0.1, 1e-12);
  EXPECT_EQ(size(kTetra, 1, 0, 2), 0.0);
  set_axis(J.Reader.Size_Axis, kTetra, 0, 0, 1);
  J.Control.Phase_Flags(1).Size_Model = 1;
  EXPECT_NEAR(size(kTetra, 0, 0, 3), w * 0.1, 1e-12);
  EXPECT_NEAR(size(kTetra, 1, 2, 0), 0.0, 1e-12);
  J.Control.Phase_Flags(1).Size_Model = -1;
  EXPECT_NEAR(size(kTetra, 0, 0, 3), 0.0, 1e-6);
  EXPECT_NEAR(size(kTetra, 1, 2, 0), w * 0.1, 1e-12);
  // Cubic harmonics along (1, 0, 0): K41 = 1.
  phase_model(kCubic, 0, 0);
  J.Control.Phase_Flags(1).Size_Model = 17;
  P(Slot_LorSiz + 1) = 0.4;
  size(kCubic, 1, 0, 0, &d);
  EXPECT_NEAR(d[1], w, 1e-12);
  // Time of flight: w = (2/pi) 1e-3 dtt1.
  J.Control.Phase_Flags(1).Size_Model = 99;
  P(Slot_LorSiz) = 0.2;
  J.Control.Uni(1) = 1;
  J.Reader.Dtt1_Total(1) = 5000;
  // Only the first slot counts here, although the second still holds 0.4 from the harmonics check:
  // 0.2 * (2/pi) * 5 = 0.6366.
  EXPECT_NEAR(size(kCubic, 1, 0, 0), 0.2 * 2 / 3.14159265358979 * 1e-3 * 5000, 1e-7);
}

TEST(Size, ReflectionClassConditions) {
  auto& J = job::Current();
  const double w = 0.036475625 * 1.5;
  phase_model(kCubic, 0, 0);
  J.Control.Phase_Flags(1).Size_Model = -3;
  // 1: reflections h00 (k = l = 0 by the triplet is not expressible: use l = 0 and k multiple of
  // 5) with h = 2n + 1; 2: 0k0-free with l = 2n; 3: any, h + k + l = 3n.
  const int cond[3][8] = {
      {0, -5, 0, 1, 0, 0, 2, 1}, {0, 0, 0, 0, 0, 1, 2, 0}, {0, 0, 0, 1, 1, 1, 3, 0}};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 8; ++i) J.Reader.Size_Conditions(i, j, 1) = cond[j - 1][i - 1];
  for (int j = 1; j <= 3; ++j) P(Slot_LorSiz + j - 1) = j;
  std::array<double, 9> d{};
  EXPECT_NEAR(size(kCubic, 1, 0, 0, &d), w * 1, 1e-12);
  EXPECT_NEAR(d[0], w, 1e-12);
  EXPECT_NEAR(size(kCubic, 2, 0, 2), w * 2, 1e-12);  // h even: condition 2 on l = 2
  EXPECT_NEAR(size(kCubic, 1, 1, 1, &d), w * 3, 1e-12);  // k = 1 fails the triplet of 1
  EXPECT_NEAR(d[2], w, 1e-12);
  // Q is 0 for this triplet, so a division by it would give NaN or infinity and fail the
  // comparison with 0.
  EXPECT_EQ(size(kCubic, 0, 0, 0), 0.0);
  // Fails the three conditions in turn: h is even, l is odd, and h + k + l = 4 is no multiple of
  // 3. Without a match there is no size broadening.
  EXPECT_EQ(size(kCubic, 2, 1, 1), 0.0);
}

TEST(Size, DerivativesAgainstCentralDifferences) {
  auto& J = job::Current();
  for (int model : {1, -1, 15, 16, 17, 18, 19, 20, 21, 22, 30}) {
    // These three models are checked on a hexagonal cell, the others on a monoclinic one whose
    // oblique angle brings in the off-diagonal metric terms.
    const Cell c = model == 16 || model == 19 || model == 20 ? kHex : kMono;
    phase_model(c, 0, 0);
    J.Control.Phase_Flags(1).Size_Model = model;
    set_axis(J.Reader.Size_Axis, c, 1, 0, 1);
    for (int j = 0; j < 9; ++j) P(Slot_LorSiz + j) = 0.1 + 0.05 * j;
    check_derivs("size model " + std::to_string(model), Slot_LorSiz, 9, [&] {
      std::array<double, 9> d{};
      const double v = size(c, 1, 2, 3, &d);
      std::vector<double> r{v};
      r.insert(r.end(), d.begin(), d.end());
      return r;
    });
  }
}

// ---- The cycle of a pattern with the models selected ----

// A cubic phase (a = 5) with two reflections on a 2theta pattern, profile code 7.
void cycle_model(int str, int model) {
  auto& J = job::Current();
  cycle_testing::Pattern_Model m;
  m.points = 801;
  m.code = 7;
  cycle_testing::one_pattern_model(m);
  // The end of the range must agree with the 801 points: 15 + 0.02 * 800 = 31 degrees. The
  // overrides follow one_pattern_model so that it cannot replace them.
  J.Control.Thmax(1) = 15.0 + 0.02 * 800;
  J.Control.Lambda1(1) = 1.54;
  J.Control.Ymax(1) = 1.0e9;
  J.Control.Phase_Flags(1).Str = str;
  J.Control.Phase_Flags(1).Strain_Model = model;
  J.Control.Phase_Flags(1).Laue = 14;
  auto& V = J.Control.Phase_Pattern_Params.Value;
  // The cell parameters hold reciprocal metric elements, 1/a^2 = 1/25, while Cell_Constants holds
  // lengths and angles. These and the set-up cell must be changed together.
  for (int s = 0; s < 3; ++s) V(1, Slot_Cell + s, 1) = 1.0 / 25.0;
  for (int i = 1; i <= 3; ++i) J.Control.Cell_Constants(1, i, 1) = 5.0;
  for (int i = 4; i <= 6; ++i) J.Control.Cell_Constants(1, i, 1) = 90.0;
  KSX_Crystal_Metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, J.Control.Phase_Cells(1));
  V(1, Slot_U, 1) = 0.02;
  V(1, Slot_W, 1) = 0.01;
  V(1, Slot_PX, 1) = 0.01;
  V(1, Slot_PY, 1) = 0.02;
  V(1, Slot_LorStr, 1) = 0.3;
  V(1, Slot_Str1, 1) = 0.05;
  V(1, Slot_Str1 + 1, 1) = 0.03;
  const int hkl[2][3] = {{1, 0, 0}, {1, 1, 0}};
  for (int k = 1; k <= 2; ++k) {
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2], 1, 1);
    J.Arrays.FF(k, 1) = 1000.0;
    J.Arrays.REFS(k, 3, 1) = 1.0;
  }
  // Must equal the number of reflections filled in above.
  J.Control.Phase_Refl_Count(1, 1) = 2;
}

TEST(Cycle, StrainSizeAndShiftModelsInThePass) {
  auto& J = job::Current();
  struct Case {
    std::string name;
    // slot is the one refined parameter of the case and step the half-width of its central
    // difference.
    int str, model, size_model, mods, slot;
    double step;
  };
  const std::vector<Case> cases = {
      {"quartic m3m S_400", 1, 14, 0, 0, Slot_Str1, 1e-4},
      {"quartic m3m S_220", 1, 14, 0, 0, Slot_Str1 + 1, 1e-4},
      {"harmonics m3m", 4, 14, 0, 0, Slot_Str1 + 1, 1e-5},
      {"strain model 2", 0, 2, 0, 0, Slot_Str1, 1e-5},
      {"size quadratic", 2, 0, 0, 0, Slot_LorSiz, 1e-4},
      {"shift m3m", 0, 0, 0, 114, Slot_ShiftModel, 1e-3},
  };
  for (const auto& c : cases) {
    cycle_model(c.str, c.model);
    J.Control.Phase_Flags(1).Size_Model = c.size_model;
    J.Control.ModS(1) = c.mods;
    J.Control.Phase_Flags(1).Sol = c.mods != 0 ? 1 : 0;  // the shift lines of the phase are read
    // Nonzero starting values keep the size and shift models active, so that setting the parameter
    // to 0 at the end has something to remove.
    J.Control.Phase_Pattern_Params.Value(1, Slot_LorSiz, 1) = 0.02;
    J.Control.Phase_Pattern_Params.Value(1, Slot_ShiftModel, 1) = 0.5;
    J.Control.Phase_Pattern_Params.Value(1, Slot_ShiftModel + 6, 1) = 0.2;
    J.Control.Nref_Par = 1;
    J.Arrays.NAMPAR(1) = c.name;
    cycle_testing::mark_refined(cycle_testing::Block::Phase, c.slot, 1);
    double& p = J.Control.Phase_Pattern_Params.Value(1, c.slot, 1);
    // Points on the flanks of the two reflections, which lie near 17.72 and 25.16 degrees for a =
    // 5 and wavelength 1.54; there the profile responds to width and position alike.
    for (double x : {17.6, 17.8, 25.2, 25.4}) {
      // Rounding instead of truncating guards against a quotient just below a whole number: 17.6
      // gives 130 steps, hence point 131.
      const int i = static_cast<int>(std::lround((x - 15.0) / 0.02)) + 1;
      cycle_testing::calc_point(i);
      // Copied before the next calc_point, which works out the derivatives again for a shifted
      // parameter.
      const double analytic = J.Arrays.DERIV(1);
      p += c.step;
      const double up = cycle_testing::calc_point(i);
      p -= 2 * c.step;
      const double down = cycle_testing::calc_point(i);
      p += c.step;
      const double numeric = (up - down) / (2 * c.step);
      EXPECT_NEAR(analytic, numeric, 2e-4 * std::abs(numeric) + 1e-3) << c.name << " at " << x;
    }
    // The model changes the width (or position) of the reflection.
    const double d0 = J.Arrays.REFS(2, 1, 1), pos0 = J.Arrays.REFS(2, 2, 1);
    p = 0.0;
    cycle_testing::calc_point(1);
    // Either quantity may change: strain and size models act on the width, the shift model on the
    // position.
    EXPECT_TRUE(J.Arrays.REFS(2, 1, 1) != d0 || J.Arrays.REFS(2, 2, 1) != pos0) << c.name;
  }
}

}  // namespace
