// The block of edit_files and the types it is made of, without the routines
// (declared in graviel/links/edit_files.h).
#pragma once

#include <array>
#include <string>

#include "graviel/model/graviel_params_types.h"

namespace graviel {

struct Graviel_Job;

struct Edit_Files_Block {
  // The file chosen last for each user file type (1-4), where its chooser opens next.
  std::array<std::string, N_User_Files + 1> last;
};

}  // namespace graviel
