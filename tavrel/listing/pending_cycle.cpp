// The Fourier filter of the background, until it is built: it stops the run.
#include "tavrel/listing/fourier_filter.h"
#include "tavrel/messages.h"

namespace tavrel {

void Fourier_Filter(std::vector<double>&, int, double, int, int) {
  Write_Message_Stop("Fourier_Filter: not built yet", true);
}

}  // namespace tavrel
