// Temporary definition until the resolution listing is joined to this tree.
#include "tavrel/messages.h"
#include "tavrel/resolution/resolution_listing.h"

namespace tavrel {

void Write_Resolution_Info(int) { Write_Message_Stop("Write_Resolution_Info: not built yet", true); }

}  // namespace tavrel
