// Temporary definitions of the listing blocks of later work; each stops the run.
#include "tavrel/listing/later_blocks.h"
#include "tavrel/messages.h"

namespace tavrel {

void List_Moment_Shifts(int, Listing_Call&) {
  Write_Message_Stop("List_Moment_Shifts: not built yet", true);
}

}  // namespace tavrel
