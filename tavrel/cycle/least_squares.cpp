// Placeholder until the least-squares cycle is built: reports and stops.
#include "tavrel/cycle/least_squares.h"

#include "tavrel/messages.h"

namespace tavrel {

void Refine_LSQ(int& status, int /*num_refined*/) {
  status = 1;
  Write_Message_Stop(" => The least-squares cycle is not built yet", true);
}

}  // namespace tavrel
