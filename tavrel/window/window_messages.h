// Window forms of the message services: every message line of the shared refinement code
// reaches the text pane of the main window (or, while Message_Unit is not the screen, the file
// on that unit, the log of a sequential series); fatal stops and file errors show message
// boxes; questions the console program reads from the keyboard get a blank answer.
//
// The refinement code composes its lines itself (tavrel/messages.h), in the window form once
// Message_Style is Window; the windowed build takes each finished line through the
// Message_Output seam and the text of a stop message that does not stop through
// Stop_Message_Output.
#pragma once

#include <optional>
#include <string>

#include "tavrel/messages.h"

namespace tavrel::window {

// Appends text without trailing blanks, followed by CR LF, at the end of the text pane.
void Append_Output_Line(const std::string& text);

// Binds the message seam and the keyboard question of the refinement code to the window
// forms: window-form lines (" =>", G12.4 reals) to the text pane while Message_Unit is the
// screen or a unit that is not open, else to that unit; a stop message that does not stop to Stop_Warning_Box; a blank
// answer to every question (Set_Blank_Char).
void Install_Window_Messages(job::Refinement_Job& J);

// Modal box with one OK button and the warning icon, titled "Error Message" or the given
// title (cut to 80 characters); returns when it is closed.
void Error_Message_Box(const std::string& text, std::optional<std::string> title = std::nullopt);

// Modal box titled "Stop/Warning Box" with the stop icon and one OK button.
void Stop_Warning_Box(const std::string& text);

// The windowed form of a fatal stop: the box with the stop's text (the text goes nowhere
// else), the run's open files dropped (the older files of their names stay), then the end of
// the program with the stop's exit status.
[[noreturn]] void Window_Run_Stop(job::Refinement_Job& J, const Program_Stop& stop);

// Sets answer to blank: the window form of a keyboard question.
void Set_Blank_Char(std::string& answer);

}  // namespace tavrel::window
