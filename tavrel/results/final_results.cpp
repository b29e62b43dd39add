// Placeholder until the final output is built: reports and stops.
#include "tavrel/results/final_results.h"

#include "tavrel/messages.h"

namespace tavrel {

void Write_Final_Results(int /*max_phases*/) {
  Write_Message_Stop(" => The final output is not built yet", true);
}

}  // namespace tavrel
