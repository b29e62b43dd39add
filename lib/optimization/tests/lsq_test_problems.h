// Classic unconstrained test problems of nonlinear least squares (Moré, Garbow and Hillstrom,
// ACM TOMS 7, 1981): residuals, analytic Jacobians, standard starting points and the published
// minima (sum of squares and, where the paper gives it, the minimiser).
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "math/ksx_array.h"

namespace lsq_problems {

using Vec = std::vector<double>;

// Supplies a table of small least-squares problems, each pairing start values and reference
// results with two callables that evaluate the residuals and their Jacobian at any x. Data flows
// one way: the caller passes x, and the callables write into storage that it owns. The two
// callables of an entry share no state, so formulas and data tables that occur in both must be
// changed together. Residual i sits in f[i - 1] but in row i of J, and J holds the derivatives of
// the residuals themselves, signs included.
struct Problem {
  std::string name;
  // m counts residuals and n parameters; x0 has n entries, and so has xmin when it is given.
  int m, n;
  Vec x0;
  // The plain sum of squares, without a factor 1/2. Several entries have zero here, so a relative
  // error cannot be formed for them.
  double fmin;   // published sum of squares at the minimum found from x0
  Vec xmin;      // published minimiser (empty when the paper gives none)
  // Elements are assigned by index and f is never resized, so it must hold m elements before the
  // call.
  std::function<void(const Vec& x, Vec& f)> residuals;
  std::function<void(const Vec& x, ksx::Matrix<double>& J)> jacobian;  // J(i, j), 1-based
};

// Builds a fresh vector on each call. The lambdas capture nothing, so a copied Problem stays
// usable after the vector is gone.
inline std::vector<Problem> problems() {
  std::vector<Problem> p;
  p.push_back({"Rosenbrock", 2, 2, {-1.2, 1.0}, 0.0, {1.0, 1.0},
               [](const Vec& x, Vec& f) {
                 f[0] = 10 * (x[1] - x[0] * x[0]);
                 f[1] = 1 - x[0];
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 J(1, 1) = -20 * x[0], J(1, 2) = 10, J(2, 1) = -1, J(2, 2) = 0;
               }});
  // From the standard start the method ends in the local minimum of the paper.
  p.push_back({"Freudenstein-Roth", 2, 2, {0.5, -2.0}, 48.9842536792, {11.4128, -0.896805},
               [](const Vec& x, Vec& f) {
                 // Both residuals vanish at (5, 4), so a solver that lands there has a lower sum
                 // than fmin without being wrong.
                 f[0] = -13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1];
                 f[1] = -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1];
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 // Derivative of the nested form above once expanded: 5 x1^2 - x1^3 - 2 x1.
                 J(1, 1) = 1, J(1, 2) = 10 * x[1] - 3 * x[1] * x[1] - 2;
                 J(2, 1) = 1, J(2, 2) = 3 * x[1] * x[1] + 2 * x[1] - 14;
               }});
  p.push_back({"Beale", 3, 2, {1.0, 1.0}, 0.0, {3.0, 0.5},
               [](const Vec& x, Vec& f) {
                 const double y[] = {1.5, 2.25, 2.625};
                 for (int i = 1; i <= 3; ++i) f[i - 1] = y[i - 1] - x[0] * (1 - std::pow(x[1], i));
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 for (int i = 1; i <= 3; ++i) {
                   // With x[1] = 1, as at the start, this column is zero in every row, so the
                   // first Jacobian is rank deficient and an undamped normal matrix would be
                   // singular.
                   J(i, 1) = -(1 - std::pow(x[1], i));
                   J(i, 2) = x[0] * i * std::pow(x[1], i - 1);
                 }
               }});
  p.push_back({"Jennrich-Sampson", 10, 2, {0.3, 0.4}, 124.362182355, {0.2578, 0.2578},
               [](const Vec& x, Vec& f) {
                 for (int i = 1; i <= 10; ++i)
                   f[i - 1] = 2 + 2 * i - (std::exp(i * x[0]) + std::exp(i * x[1]));
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 for (int i = 1; i <= 10; ++i) {
                   // The two columns are equal whenever x[0] equals x[1], which holds at the
                   // listed minimiser, so the Jacobian loses rank there.
                   J(i, 1) = -i * std::exp(i * x[0]);
                   J(i, 2) = -i * std::exp(i * x[1]);
                 }
               }});
  p.push_back({"Helical valley", 3, 3, {-1.0, 0.0, 0.0}, 0.0, {1.0, 0.0, 0.0},
               [](const Vec& x, Vec& f) {
                 double th = std::atan(x[1] / x[0]) / (2 * M_PI);
                 // atan covers only half a turn; the added 0.5 moves points with negative x[0] to
                 // the other half. The start (-1, 0, 0) gives th = 0.5 and f[0] = -50.
                 if (x[0] < 0) th += 0.5;
                 f[0] = 10 * (x[2] - 10 * th);
                 f[1] = 10 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1);
                 f[2] = x[2];
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 const double r2 = x[0] * x[0] + x[1] * x[1], r = std::sqrt(r2);
                 // The half-turn offset is constant and drops out of the derivatives. Dividing by
                 // r2 requires that x[0] and x[1] are not both zero.
                 J(1, 1) = 100 * x[1] / (2 * M_PI * r2), J(1, 2) = -100 * x[0] / (2 * M_PI * r2);
                 J(1, 3) = 10;
                 J(2, 1) = 10 * x[0] / r, J(2, 2) = 10 * x[1] / r, J(2, 3) = 0;
                 J(3, 1) = 0, J(3, 2) = 0, J(3, 3) = 1;
               }});
  p.push_back({"Bard", 15, 3, {1.0, 1.0, 1.0}, 8.21487730e-3, {},
               [](const Vec& x, Vec& f) {
                 const double y[] = {0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39,
                                     0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39};
                 for (int i = 1; i <= 15; ++i) {
                   // w rises to 8 at i = 8 and falls again: i = 3 gives u, v, w = 3, 13, 3 and i =
                   // 12 gives 12, 4, 4.
                   const double u = i, v = 16 - i, w = std::min(u, v);
                   f[i - 1] = y[i - 1] - (x[0] + u / (v * x[1] + w * x[2]));
                 }
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 for (int i = 1; i <= 15; ++i) {
                   const double u = i, v = 16 - i, w = std::min(u, v), d = v * x[1] + w * x[2];
                   J(i, 1) = -1, J(i, 2) = u * v / (d * d), J(i, 3) = u * w / (d * d);
                 }
               }});
  p.push_back({"Gaussian", 15, 3, {0.4, 1.0, 0.0}, 1.12793276e-8, {},
               [](const Vec& x, Vec& f) {
                 const double y[] = {0.0009, 0.0044, 0.0175, 0.0540, 0.1295, 0.2420, 0.3521, 0.3989,
                                     0.3521, 0.2420, 0.1295, 0.0540, 0.0175, 0.0044, 0.0009};
                 for (int i = 1; i <= 15; ++i) {
                   // The literal 8.0 keeps the division in floating point: i = 1 gives 3.5, where
                   // integers would give 3. t runs down to -3.5 at i = 15.
                   const double t = (8.0 - i) / 2, d = t - x[2];
                   f[i - 1] = x[0] * std::exp(-x[1] * d * d / 2) - y[i - 1];
                 }
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 for (int i = 1; i <= 15; ++i) {
                   const double t = (8.0 - i) / 2, d = t - x[2], e = std::exp(-x[1] * d * d / 2);
                   J(i, 1) = e, J(i, 2) = -x[0] * e * d * d / 2, J(i, 3) = x[0] * e * x[1] * d;
                 }
               }});
  p.push_back({"Box 3-D", 10, 3, {0.0, 10.0, 20.0}, 0.0, {1.0, 10.0, 1.0},
               [](const Vec& x, Vec& f) {
                 for (int i = 1; i <= 10; ++i) {
                   const double t = 0.1 * i;
                   // The residuals also vanish at (10, 1, -1) and wherever x[0] equals x[1] with
                   // x[2] = 0, so a zero sum does not imply xmin.
                   f[i - 1] = std::exp(-t * x[0]) - std::exp(-t * x[1]) -
                              x[2] * (std::exp(-t) - std::exp(-10 * t));
                 }
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 for (int i = 1; i <= 10; ++i) {
                   const double t = 0.1 * i;
                   J(i, 1) = -t * std::exp(-t * x[0]), J(i, 2) = t * std::exp(-t * x[1]);
                   J(i, 3) = -(std::exp(-t) - std::exp(-10 * t));
                 }
               }});
  p.push_back({"Powell singular", 4, 4, {3.0, -1.0, 0.0, 1.0}, 0.0, {0.0, 0.0, 0.0, 0.0},
               [](const Vec& x, Vec& f) {
                 f[0] = x[0] + 10 * x[1];
                 f[1] = std::sqrt(5.0) * (x[2] - x[3]);
                 f[2] = (x[1] - 2 * x[2]) * (x[1] - 2 * x[2]);
                 f[3] = std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 // Only 8 of the 16 entries are assigned below; without the fill the others would
                 // keep what the caller's matrix held.
                 J.fill(0.0);
                 J(1, 1) = 1, J(1, 2) = 10;
                 J(2, 3) = std::sqrt(5.0), J(2, 4) = -std::sqrt(5.0);
                 // Rows 3 and 4 go to zero at the solution, leaving rank 2 there.
                 J(3, 2) = 2 * (x[1] - 2 * x[2]), J(3, 3) = -4 * (x[1] - 2 * x[2]);
                 // The comma operator orders the two assignments, so J(4, 4) reads the value just
                 // written to J(4, 1).
                 J(4, 1) = 2 * std::sqrt(10.0) * (x[0] - x[3]), J(4, 4) = -J(4, 1);
               }});
  p.push_back({"Linear full rank", 10, 5, {1.0, 1.0, 1.0, 1.0, 1.0}, 5.0, {-1.0, -1.0, -1.0, -1.0, -1.0},
               [](const Vec& x, Vec& f) {
                 double s = 0;
                 for (double v : x) s += v;
                 // At xmin s is -5, so the first five residuals are -1 and the rest 0, which gives
                 // fmin = 5.
                 for (int i = 0; i < 10; ++i) f[i] = (i < 5 ? x[i] : 0.0) - 2.0 * s / 10 - 1;
               },
               [](const Vec&, ksx::Matrix<double>& J) {
                 // The residuals are linear, so the matrix is the same for any x; -0.2 is the -2.0
                 // / 10 factor of the sum.
                 for (int i = 1; i <= 10; ++i)
                   for (int j = 1; j <= 5; ++j) J(i, j) = (i == j ? 1.0 : 0.0) - 0.2;
               }});
  p.push_back({"Kowalik-Osborne", 11, 4, {0.25, 0.39, 0.415, 0.39}, 3.07505604e-4, {},
               [](const Vec& x, Vec& f) {
                 const double y[] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627,
                                     0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
                 const double u[] = {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};
                 for (int i = 0; i < 11; ++i)
                   f[i] = y[i] - x[0] * (u[i] * u[i] + u[i] * x[1]) / (u[i] * u[i] + u[i] * x[2] + x[3]);
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 // Must stay identical to the u table in the residuals, or the derivatives belong
                 // to another model.
                 const double u[] = {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};
                 for (int i = 0; i < 11; ++i) {
                   const double num = u[i] * u[i] + u[i] * x[1], den = u[i] * u[i] + u[i] * x[2] + x[3];
                   // Row i + 1 because this loop counts from 0 while J counts from 1.
                   J(i + 1, 1) = -num / den, J(i + 1, 2) = -x[0] * u[i] / den;
                   J(i + 1, 3) = x[0] * num * u[i] / (den * den), J(i + 1, 4) = x[0] * num / (den * den);
                 }
               }});
  p.push_back({"Brown-Dennis", 20, 4, {25.0, 5.0, -5.0, -1.0}, 85822.2016263563, {},
               [](const Vec& x, Vec& f) {
                 for (int i = 1; i <= 20; ++i) {
                   const double t = i / 5.0;
                   const double a = x[0] + t * x[1] - std::exp(t), b = x[2] + x[3] * std::sin(t) - std::cos(t);
                   // Each residual is itself a sum of two squares, so the objective is of fourth
                   // degree in a and b.
                   f[i - 1] = a * a + b * b;
                 }
               },
               [](const Vec& x, ksx::Matrix<double>& J) {
                 for (int i = 1; i <= 20; ++i) {
                   const double t = i / 5.0;
                   const double a = x[0] + t * x[1] - std::exp(t), b = x[2] + x[3] * std::sin(t) - std::cos(t);
                   // Chain rule on a * a + b * b: x[0] and x[1] act through a only, x[2] and x[3]
                   // through b only.
                   J(i, 1) = 2 * a, J(i, 2) = 2 * a * t, J(i, 3) = 2 * b, J(i, 4) = 2 * b * std::sin(t);
                 }
               }});
  return p;
}

}  // namespace lsq_problems
