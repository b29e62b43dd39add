#include "tavrel/messages.h"

#include <cerrno>
#include <system_error>

#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {
bool has_mark(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}
void emit(job::Refinement_Job& J, const std::string& line) {
  if (J.Status.Message_Output) {
    J.Status.Message_Output(J, line);
  } else {
    Write_To_Message_Unit(J, line);
  }
}
}  // namespace

std::string Message_Line(job::Refinement_Job& J, std::string_view text) {
  const std::string_view body = fixfmt::trim_right(text);
  if (body.empty()) return "  ";
  if (has_mark(body)) return std::string(body);
  return (J.Status.Message_Style == Message_Form::Window ? " =>" : " => ") + std::string(body);
}

void Write_Message(job::Refinement_Job& J, std::string_view text) { emit(J, Message_Line(J, text)); }

std::string Reason_Suffix(std::string_view library_text) {
  const std::size_t b = library_text.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return ": " + fixfmt::trimmed(library_text.substr(b));
}

void Write_Message_Stop(job::Refinement_Job& J, std::string_view text, bool stop, int status) {
  if (stop) throw Program_Stop{std::string(text), status};
  if (J.Status.Stop_Message_Output) {
    J.Status.Stop_Message_Output(J, fixfmt::trimmed(text));
  } else {
    Write_Message(J, text);
  }
}

std::string Message_Num_Line(job::Refinement_Job& J, std::string_view text, int int_value, double real_value, int mode) {
  const bool window = J.Status.Message_Style == Message_Form::Window;
  const auto real = [&] { return window ? fixfmt::G(real_value, 12, 4) : fixfmt::F(real_value, 16, 4); };
  const std::string_view body = fixfmt::trim_right(text);
  std::string line = (has_mark(text) ? "   " : " =>") + std::string(body);
  switch (mode) {
    case 1:
      line += fixfmt::I(int_value, 8);
      break;
    case 2:
      line += real();
      break;
    case 3:
      line += fixfmt::I(int_value, 8) + "and " + real();
      break;
    default:
      break;
  }
  if (!window) return line;
  // The window form composes into a 132-character line buffer and writes it without trailing blanks.
  if (line.size() > 132) line.resize(132);
  return fixfmt::trimmed(line);
}

void Write_Message_Num(job::Refinement_Job& J, std::string_view text, int int_value, double real_value, int mode) {
  emit(J, Message_Num_Line(J, text, int_value, real_value, mode));
}

void Write_To_Message_Unit(job::Refinement_Job& J, const std::string& line) {
  const int unit = file_units::is_connected(J.Status.Message_Unit) ? J.Status.Message_Unit : Screen_Unit;
  const int written = file_units::write_line(unit, line);
  const int write_error = errno;
  // Each line reaches its file at once: a run ended by a signal leaves the log as far as written.
  const int flushed = file_units::flush(unit);
  const int flush_error = errno;
  if (unit == Screen_Unit || (written == file_units::IO_OK && flushed == file_units::IO_OK)) return;
  // A log that cannot be written (a full disk) is said on the screen, where the run's closing
  // line would otherwise send the user to a log without the details, and the messages that it
  // loses go to the screen. The stream stays failed after its first failure, which alone has the
  // system's reason: that is said once.
  const int error = written != file_units::IO_OK ? write_error : flush_error;
  if (error != 0)
    file_units::write_line(Screen_Unit, " => Error writing file: " + file_units::name_of(unit) + " (" +
                                            std::system_category().message(error) + ")");
  file_units::write_line(Screen_Unit, line);
  file_units::flush(Screen_Unit);
}

int Report_Program_Stop(job::Refinement_Job& J, const Program_Stop& stop) {
  if (!stop.Shown) Write_Message(J, stop.Text);
  return stop.Exit_Status;
}

}  // namespace tavrel
