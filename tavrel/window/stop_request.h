// Stop-request poll of the windowed build: after each least-squares cycle (when Ls2 of pattern
// 1 is -4) the first line of "tavrel.tmp" is read. "TAVREL STOP REQUIRED" shows the box
// "TAVREL INTERRUPTED" and the run goes on when it is closed; "TAVREL FINISH REQUIRED" makes
// the current cycle the last. The file is only read, never changed.
#pragma once

#include <string>
#include "tavrel/program_hooks.h"

namespace tavrel::window {

// "tavrel.tmp" in the folder named by TAVREL, or in the working folder when TAVREL is blank.
std::string Stop_Request_Path();

// The poll; cycle becomes NCY + 1 on a finish request.
void Check_Stop_Request(job::Refinement_Job& J, int& cycle);

}  // namespace tavrel::window
