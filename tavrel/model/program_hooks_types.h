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

// The calls the calculation makes; each does nothing when its hook is empty.
void Show_Progress(int& counter);
void Check_Stop_Request(int& cycle);

// Sets line to the next keyboard line, cut to max_len characters (blank at the end of input).
void Read_Console_Line(std::string& line, std::size_t max_len = 512);
// Writes text without a line end, for a question on the screen.
void Write_Prompt(std::string_view text);

// Puts every hook of this header and Message_Output back to the console program's behaviour.
void Reset_Console_Hooks();

}  // namespace tavrel
