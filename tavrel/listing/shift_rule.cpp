// The shift rule of the cycle listing, the limits step and the out-of-limits report.
#include <algorithm>
#include <cmath>
#include <string>

#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/listing_blocks.h"
#include "text/file_units.h"

namespace tavrel {

int Listing_NPAR(job::Refinement_Job& J) { return std::min(J.Control.Nref_Par, static_cast<int>(J.Arrays.VX.size())); }

namespace {
// Parameter numbers that the run's arrays hold (1 .. MaxPARAM). A number above it would read
// outside VX and RJAC, so such a value is left as not refined.
int array_params(job::Refinement_Job& J) { return static_cast<int>(J.Arrays.VX.size()); }
}  // namespace

void Reset_Listing_Call(Listing_Call& call, int npar) {
  call.Recorded.assign(static_cast<std::size_t>(std::max(npar, 0)) + 1, 0);
  call.Clamped.clear();
  call.Vectors_Shifted.assign(NPHT + 1, 0);
  call.Method_Labels = ksx::Array<std::string, 1>(NPATT);
  call.Method_Labels.fill("L.S.");
}

void Scale_Multiplier(double& code, int n, double f) {
  if (n > 0 && std::abs(code) >= 10.0 * n) {
    const double m = Code_Multiplier(code, n) * f;
    code = std::copysign(10.0 * n + std::abs(m), m);
  } else {
    code *= f;
  }
}

void Apply_Shift_Box(job::Refinement_Job& J, double& value, double shift, double mult, int n, std::vector<int>& clamped) {
  if (J.Arrays.NUMPAR(n) == 0) {
    value += shift;
    return;
  }
  if (J.Arrays.IANA(n) == 1) {
    value += J.Arrays.SHF(n) * mult;
    return;
  }
  J.Arrays.IANA(n) = 1;
  const double x = value + shift;
  double applied = shift;
  if (J.Arrays.VLIM1(n) > x) {
    applied = J.Arrays.VLIM1(n) - value;
    value = J.Arrays.VLIM1(n);
    clamped.push_back(-n);
  } else if (x > J.Arrays.VLIM2(n)) {
    applied = J.Arrays.VLIM2(n) - value;
    value = J.Arrays.VLIM2(n);
    clamped.push_back(n);
  } else {
    value = x;
  }
  // The parameter's own shift: kept as applied, a later occurrence of multiplier m2 would move
  // by m1 m2 times the shift instead of m2 times it, breaking the constraint whenever m1 is not 1.
  // A value of multiplier 0 tells nothing of the parameter's own shift: later values keep theirs.
  J.Arrays.SHF(n) = mult != 0.0 ? applied / mult : 0.0;
}

void Shift_Value(job::Refinement_Job& J, double& value, int n, double m, double r, double& shift, double& sigma,
                 Listing_Call& call) {
  shift = 0.0;
  sigma = 0.0;
  if (n <= 0 || n > array_params(J)) return;
  const double d = J.Arrays.RJAC(n, n);
  sigma = std::abs(m * std::sqrt(std::abs(d)));
  shift = r * m * J.Arrays.VX(n);
  // A number above NPAR is shifted without the limits test.
  if (J.Control.Nre > 0 && n <= Listing_NPAR(J))
    Apply_Shift_Box(J, value, shift, m, n, call.Clamped);
  else
    value += shift;
}

bool Record_Shift(job::Refinement_Job& J, double value, int n, double m, double shift, double sigma, Listing_Call& call) {
  if (n <= 0 || n > array_params(J) || m <= 0.0) return false;
  if (static_cast<std::size_t>(n) >= call.Recorded.size()) call.Recorded.resize(static_cast<std::size_t>(n) + 1, 0);
  if (call.Recorded[static_cast<std::size_t>(n)]) return false;
  J.Arrays.VALX(n) = value;
  J.Arrays.SVALX(n) = sigma;
  J.Arrays.DVX(n) = shift;
  call.Recorded[static_cast<std::size_t>(n)] = 1;
  return true;
}

void Shift_And_Record(job::Refinement_Job& J, double& value, int n, double m, double r, double& shift, double& sigma,
                      Listing_Call& call) {
  Shift_Value(J, value, n, m, r, shift, sigma, call);
  Record_Shift(J, value, n, m, shift, sigma, call);
}

void List_Out_Of_Limits(job::Refinement_Job& J, bool final, const std::vector<int>& clamped) {
  const std::string head = "\n => WARNING!! the following parameters have gone out of limits!\n";
  Out_Line(head);
  if (final) Sum_Line(head);
  for (const int e : clamped) {
    const int p = std::abs(e);
    const double lim = e > 0 ? J.Arrays.VLIM2(p) : J.Arrays.VLIM1(p);
    const std::string line = "  -> Parameter no.: " + fixfmt::I(p, 3) +
                             " Fixed to: " + fixfmt::F(lim, 10, 4);
    if (final) Sum_Line(line);
    Out_Line(line);
  }
  Out_Line(" ");
  if (final) Sum_Line(" ");
}

}  // namespace tavrel
