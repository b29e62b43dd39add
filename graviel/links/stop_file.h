// The plotting program's side of the refinement status and stop-request file tavrel.tmp: the
// status reader and the stop request. The place and the reading of the line are shared with
// the windowed refinement program (tavrel/window/stop_request_file.h).
#pragma once

#include <string>

#include "graviel/import/reading_box.h"

namespace graviel {

struct Graviel_Job;

// The file's path: in the folder named by TAVREL (read afresh), else in the current folder.
std::string tavrel_tmp_path();
// 0 running (no file, or "WAITING COMMAND"), 1 "NORMAL END OF TAVREL", -1 any other line.
void lecture_tavrel_tmp(int& status);
// Replaces the file with the line "TAVREL STOP REQUIRED" and closes the stop box, its parent
// window (with the stop question or reading-data box in it) and the waiting box;
// returns false (the button action).
bool stop_refinement();
// Replaces the file with the line "WAITING COMMAND" (before the stop is offered).
void write_waiting_command();

// The boxes that offer the stop of a running refinement or wait for its end (modeless dialogs
// of their own; none of the program's commands opens them). The stop box and the stop question
// lie in the parent window of the reading-data box (reading_box.h), the waiting box in one of
// its own.
inline constexpr int wait_box = 3649;
inline constexpr int Stop_Button = 103;      // "Stop Tavrel refinement" of the stop box
inline constexpr int Continue_Button = 103;  // "Press button to continue" of the waiting box
// Writes "WAITING COMMAND", then shows (in place of an earlier one) the box with the one button
// "Stop Tavrel refinement", whose press asks the stop (stop_refinement). Returns at once.
void stop_dialog_box();
// Writes "WAITING COMMAND" and asks "Stop Tavrel refinement ?": YES asks the stop; the box
// stays until the status file no longer says the refinement runs, or until NO or its closing.
void stop_refinement_dialog_box();
// Shows the box "Press button to continue" and waits until the status file no longer says the
// refinement runs, or until its button is pressed or it is closed; then closes every stop box.
void waiting_box();
// Closes the stop box, the stop question and the waiting box where they are open.
void waiting_proc();
// The program's handler of the buttons of its boxes left open (the stop box's button).
void stop_box_button(int dialog, int button);
// Milliseconds between two readings of the status file while a box waits, and the timer that
// wakes the wait (a number with the bit the dispatcher passes over).
inline constexpr int status_poll_milliseconds = 250;
inline constexpr int Status_Poll_Timer = 16384 + 8191;

}  // namespace graviel
