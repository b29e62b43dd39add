// Numerical routines shared by the curve treatments of the plotting program: cubic splines
// through tabulated points (second derivatives, the value at one abscissa, the first derivative
// at every point), a fixed-weight smoothing filter applied a chosen number of times, and an
// exchange sort that carries companion arrays along.
//
// A curve is x(1..n), y(1..n) with x increasing, passed as pointers to the first element
// (a column of the pattern arrays is contiguous). The splines need n >= 2 and the smoothing
// n >= 6; callers guarantee it. No state survives a call.
#pragma once

#include <string>

namespace graviel {

// Second derivatives y2(1..n) of the cubic spline through (x, y) whose end slopes are those of
// the first and the last chord.
void derivee_seconde(const double* x, const double* y, int n, double* y2);
// Spline value at xv, the interval found by bisection (the end interval extrapolates); yv is left
// unchanged when the two bracketing knots are closer than 1.0E-6.
void splint(const double* x, const double* y, int n, const double* y2, double xv, double& yv);
// derivee_seconde then splint at one abscissa.
void interpolation_cubic_spline(const double* x, const double* y, int n, double xv, double& yv);
// First derivative at every point: centred difference of the spline over the local step.
void derivee_premiere(const double* x, const double* y, int n, double* dy, const double* y2);
// Smooths y(1..n) npass times with the binomial weights 1 5 10 . 10 5 1 around each point (the
// point itself leaves out), each end formula divided by the weights it uses.
void smoothing_proc(double* y, int n, int npass);
// Exchange sort on x increasing, carrying y and, where given, labels, a and b along.
void classement_par_ordre_croissant(double* x, double* y, int n, std::string* labels = nullptr,
                                    double* a = nullptr, double* b = nullptr);

}  // namespace graviel
