// Temporary definition until the reflection generation is joined to this tree.
#include "tavrel/messages.h"
#include "tavrel/reflections/powder_reflections.h"

namespace tavrel {

void Gen_Powder_Reflections(int, int, int) {
  Write_Message_Stop("Gen_Powder_Reflections: not built yet", true);
}

}  // namespace tavrel
