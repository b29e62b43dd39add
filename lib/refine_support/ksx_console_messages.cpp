#include "refine_support/ksx_console_messages.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "text/file_units.h"

namespace KSX_Console_Messages {
namespace {

// The answer read from the console; it is not used afterwards.
char answer = ' ';

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void read_answer() {
  file_units::flush(file_units::Stdout_Unit);
  std::string line;
  answer = file_units::read_line(file_units::Stdin_Unit, line) == file_units::IO_OK && !line.empty()
               ? line[0]
               : ' ';
}

}  // namespace

void Console_Info_Message(const std::string& text, std::optional<int> unit) {
  file_units::write_line(unit.value_or(file_units::Stdout_Unit), " => " + text);
}

void Console_Error_Message(const std::string& mess, std::optional<int> unit,
                           std::optional<std::string> routine, std::optional<bool> fatal) {
  const int lun = unit.value_or(file_units::Stdout_Unit);
  if (routine)
    file_units::write_line(lun, " => Error in Subroutine: " + std::string(trimmed(*routine)));
  file_units::write_line(lun, " => Message Error: " + std::string(trimmed(mess)));
  if (!fatal || !*fatal) return;
  file_units::write_line(lun, " => Fatal error: the program stops here.");
  file_units::write_line(file_units::Stdout_Unit, "");
  file_units::write_line(file_units::Stdout_Unit, " => Press <enter> to finish ");
  read_answer();
  // The end of the run: open files are closed and kept. The exit status is 1, not the success
  // of an ordinary end, which would report the fatal error as a success to a calling script.
  file_units::close_all();
  file_units::flush(file_units::Stdout_Unit);
  std::exit(1);
}

void Console_Scroll_Text(const std::string& text) {
  const std::string_view l = trimmed(text);
  std::string line;
  if (l.empty())
    line = "  ";
  else if (text[0] == '=' || (text.size() > 1 && text[1] == '='))
    line = l;
  else
    line = " =>" + std::string(l);
  file_units::write_line(file_units::Stdout_Unit, line);
}

void Console_Wait_Message(std::optional<std::string> prompt) {
  file_units::write_line(file_units::Stdout_Unit, " ");
  if (prompt) file_units::write_text(file_units::Stdout_Unit, *prompt);
  read_answer();
}

void Console_Print_Text(const std::string& text) {
  file_units::write_line(file_units::Stdout_Unit, trimmed(text));
}

}  // namespace KSX_Console_Messages
