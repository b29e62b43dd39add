// Temporary definition until the final statistics are built.
#include "tavrel/listing/final_statistics.h"

#include "tavrel/messages.h"

namespace tavrel {

void Write_Final_Statistics(int, int, int, Phase_Column, Phase_Column, Phase_Column, Phase_Column) {
  Write_Message_Stop("Write_Final_Statistics: not built yet", true);
}

}  // namespace tavrel
