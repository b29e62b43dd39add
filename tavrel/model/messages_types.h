// Message service of the refinement program and its run-wide error state.
//
// Every line the program shows goes through Write_Message, Write_Message_Stop or
// Write_Message_Num: a blank text gives a line of two blanks, a text whose first or second
// character is "=" is written as it stands (without trailing blanks), any other text gets the
// lead " => ". Lines go to Message_Output, which by default writes to Message_Unit (6 the
// screen, 34 the log file); the windowed build and the tests replace it. The windowed build also
// selects the window form of the lines (Message_Style) and shows the text of a stop message
// that does not stop in a box (Stop_Message_Output).
//
// Stops: a stop never ends the process from inside the modules. Write_Message_Stop with the
// stop requested throws Program_Stop, carrying the message and the exit status; only a main
// program catches it, writes the message (Report_Program_Stop, unless already Shown) and returns the status (0 for
// the normal end " END ", non-zero for a failure). Tests run whole jobs in process and catch it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavrel {

// Where messages go: 6 standard output, 34 the log file opened by the main program or the
// sequential mode (file_units unit 34).
inline constexpr int Screen_Unit = 6;
inline constexpr int Log_Unit = 34;

// Exit statuses of a stop.
inline constexpr int Exit_Normal = 0;
inline constexpr int Exit_Failure = 1;

// The one exception of a stop. Text is the message as given to Write_Message_Stop.
struct Program_Stop {
  std::string Text;
  int Exit_Status = Exit_Failure;
  // Set when the stopping routine wrote the text itself: the main writes nothing more.
  bool Shown = false;
};

// Form of the composed lines. Console: the lead " => " and Write_Message_Num reals in F16.4.
// Window: the lead " =>" (no blank after the arrow), Write_Message_Num reals in G12.4, its line
// without trailing blanks and cut to 132 characters.
enum class Message_Form { Console, Window };

}  // namespace tavrel
