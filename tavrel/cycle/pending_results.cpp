// Temporary definition until the profile module's background service is built.
#include "tavrel/cycle/background.h"

#include "tavrel/messages.h"

namespace tavrel {

double Get_Background(int, int) {
  Write_Message_Stop("Get_Background: not built yet", true);
  return 0.0;
}

}  // namespace tavrel
