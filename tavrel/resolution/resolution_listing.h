// Resolution listing: how the instrumental resolution of a pattern is modelled, written to the
// run's listing (.out) once per pattern whose Res is not 0.
#pragma once

namespace tavrel {

void Write_Resolution_Info(int pattern);

}  // namespace tavrel
