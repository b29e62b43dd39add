// Temporary definition of the export routine that the cycle listing calls; it stops the run.
#include "tavrel/exports/displacement_eigen.h"
#include "tavrel/messages.h"

namespace tavrel {

void List_U_Eigen(int, const std::array<double, 6>&) {
  Write_Message_Stop("List_U_Eigen: not built yet", true);
}

}  // namespace tavrel
