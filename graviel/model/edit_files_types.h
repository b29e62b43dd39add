// The block of edit_files and the types it is made of, without the routines
// (declared in graviel/links/edit_files.h).
#pragma once

#include <string>

#include "graviel/model/graviel_params_types.h"

namespace graviel {

struct Graviel_Job;

struct Edit_Files_Block {
  // The file chosen last in the user-file chooser, whichever type it was chosen for: the
  // chooser opens on it next.
  std::string last;
};

}  // namespace graviel
