// Least-squares refinement (also pure simulation, Cry 4): status 0 on success, non-zero when
// the refinement failed (the final output is then skipped).
#pragma once

namespace tavrel {

void Refine_LSQ(int& status, int num_refined);

}  // namespace tavrel
