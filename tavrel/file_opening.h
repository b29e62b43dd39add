// The routines and types of file_opening_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/file_opening_types.h"
#include "tavrel/job/refinement_job.h"

#include <string_view>

namespace tavrel {

// Writes text (lines separated by '\n') to the listing, the summary or the .rpa file, when that
// unit is open.
void Out_Line(std::string_view text);
void Sum_Line(std::string_view text);
void Rpa_Line(std::string_view text);

}  // namespace tavrel
