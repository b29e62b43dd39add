/*
 * Picks the system tag at compile time; unmatched platforms get "LIN".
 */
#include "tavrel/run_state.h"

namespace tavrel {

std::string Host_OS_Tag() {
#if defined(_WIN32)
  return "WIN";
#elif defined(__APPLE__)
  return "MAC";
#elif defined(__sun)
  return "SOL";
#else
  return "LIN";
#endif
}

}  // namespace tavrel
