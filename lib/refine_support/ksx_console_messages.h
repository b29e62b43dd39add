// KSX_Console_Messages: the console form of the library's message module, carried by the
// console programs. It writes plain lines on standard output or on a unit the caller gives
// and, for a fatal error, waits for the user and ends the program.
#pragma once

#include <optional>
#include <string>

namespace KSX_Console_Messages {

// One line on the unit (default the console): " => " followed by text as it stands, trailing
// blanks included.
void Console_Info_Message(const std::string& text, std::optional<int> unit = std::nullopt);

// " => Error in Subroutine: " + routine (when given) and " => Message Error: " + mess on the
// unit (default the console), both without trailing blanks. When fatal is given and true:
// " => Fatal error: the program stops here." on the unit, then on the console an empty line
// and " => Press <enter> to finish ", one line read from the console, and the end of the
// program with exit status 1 (open files closed and kept).
void Console_Error_Message(const std::string& mess, std::optional<int> unit = std::nullopt,
                           std::optional<std::string> routine = std::nullopt,
                           std::optional<bool> fatal = std::nullopt);

// One line on the console: two blanks for a blank text; the text without trailing blanks when
// its first or second character is "="; otherwise " =>" directly followed by it.
void Console_Scroll_Text(const std::string& text);

// A line with one blank, then the prompt (when given) without a line end; then waits for one
// line from the console.
void Console_Wait_Message(std::optional<std::string> prompt = std::nullopt);

// One line on the console: the text without trailing blanks.
void Console_Print_Text(const std::string& text);

}  // namespace KSX_Console_Messages
