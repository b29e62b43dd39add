// Seams where the windowed build differs from the console program, set at start-up.
//
// - Show_Progress(counter): called by the least-squares cycle after each cycle (with the cycle
//   number), by the simulated annealing (its step counter) and by the agreement factors of
//   integrated data. The console program does nothing; the windowed build draws its live plot.
// - Check_Stop_Request(cycle): called by the least-squares cycle between cycles when stop
//   requests are enabled; it may raise cycle above the run's maximum number of cycles, which
//   ends the refinement with "Termination forced by user". The console program leaves it.
// - Console_Input: reads one line from the keyboard into line; false at the end of the input
//   (then line is empty). The default reads standard input; tests feed answers through it.
// - Console_Prompt: writes a prompt without ending the line (default: standard output).
// The message output seam is Message_Output in messages.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavrel {
}  // namespace tavrel
