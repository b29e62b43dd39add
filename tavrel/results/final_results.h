// Final-output driver: the updated control file and the result files the output flags ask for.
#pragma once

namespace tavrel {

void Write_Final_Results(int max_phases);

}  // namespace tavrel
