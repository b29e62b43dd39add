// The block of option_dialogs and the types it is made of, without the routines
// (declared in graviel/shell/option_dialogs.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Option_Dialogs_Block {
  int my_PAT_default_format = 1;
  int my_PROF_default_format = 101;
};

}  // namespace graviel
