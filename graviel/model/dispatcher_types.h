// The block of dispatcher and the types it is made of, without the routines
// (declared in graviel/shell/dispatcher.h).
#pragma once

#include <optional>
#include <string>

namespace graviel {

struct Graviel_Job;

struct Dispatcher_Block {
  int last_command = 0;
  std::string texte;  // scratch text of the cases
};

}  // namespace graviel
