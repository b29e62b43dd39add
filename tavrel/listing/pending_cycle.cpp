// Temporary definitions of the listing routines that the cycle calls; each stops the run.
#include "tavrel/listing/cycle_listing.h"
#include "tavrel/listing/fourier_filter.h"
#include "tavrel/messages.h"

namespace tavrel {

void List_Atom_Shifts(int, int) { Write_Message_Stop("List_Atom_Shifts: not built yet", true); }
void Fourier_Filter(std::vector<double>&, int, double, int, int) {
  Write_Message_Stop("Fourier_Filter: not built yet", true);
}

}  // namespace tavrel
