// The transform along one axis, done by the library's engine (which keeps the same conventions:
// unnormalised, exp(Sign 2 pi i jk/n)).
#include "fourier/ksx_fft.h"
#include "math/ksx_math_fft.h"

namespace KSX_FFT {

void Transform_Axis(Complex* Values, const std::vector<int>& Shape, int Axis, int Sign, double Scale) {
  KSX_Math_FFT::Transform_Axis(Values, Shape, Axis, Sign, Scale);
}

}  // namespace KSX_FFT
