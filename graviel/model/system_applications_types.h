// The block of system_applications and the types it is made of, without the routines
// (declared in graviel/links/system_applications.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct System_Applications_Block {
  bool browsed = false;  // a file was chosen through one of the "Browse" buttons
};

inline constexpr int Applications_Dialog = 3481;

}  // namespace graviel
