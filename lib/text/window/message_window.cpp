/*
 * Shows message boxes through pull_kit and, for the kinds that take a unit, copies the message
 * there once the box call has returned. Question and stop boxes take a title instead and leave the
 * answer with the kit. The other functions share one child window through Info_Window_State:
 * appending opens it on demand, closing resets both fields, and a close request must match the
 * stored handle before anything is closed.
 */
#include "text/window/ksx_message_window.h"

#include <cmath>
#include <string_view>

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"

namespace KSX_Message_Window {
namespace {

// Editor options of the "Info Window" by style; the two differ in one bit (8).
constexpr int Editor_Flags_Style0 = 8388652;
constexpr int Editor_Flags_Style1 = 8388644;
constexpr int Editor_Font = 4;
constexpr int Editor_Option = 1;
constexpr std::size_t Title_Length = 80;

// Only blanks are dropped; a trailing tab or line end stays. A text of blanks alone becomes empty.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

void line(int unit, const std::string& text) { file_units::write_line(unit, text); }

std::string box_title(const std::optional<std::string>& title) {
  // The cut comes before the trim, so a blank left in last place by the cut goes too: 79 letters,
  // a blank and more text give a title of 79. Shorter titles pass whole, since substr limits the
  // count itself.
  return title ? trimmed(std::string_view(*title).substr(0, Title_Length)) : std::string();
}

}  // namespace

void Show_Info_Box(const std::string& message, std::optional<int> unit) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, message, "Information Message");
  if (!unit) return;
  line(*unit, "  ");
  line(*unit, " " + trimmed(message));
  line(*unit, "  ");
}

void Show_Question_Box(const std::string& message, std::optional<std::string> title) {
  pull_kit::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Question, 1, message, box_title(title));
}

void Show_Warning_Box(const std::string& message, std::optional<int> unit) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, message, "Warning Message");
  if (!unit) return;
  line(*unit, " ****");
  line(*unit, " **** WARNING: " + trimmed(message));
  line(*unit, " ****");
}

void Show_Stop_Box(const std::string& message, std::optional<std::string> title) {
  pull_kit::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Stop, 1, message, box_title(title));
}

void Show_Error_Box(const std::string& message, std::optional<int> unit, std::optional<std::string> routine,
                    std::optional<bool> stop) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, message, "Error Message");
  if (!unit) return;
  line(*unit, " ****");
  line(*unit, " **** ERROR: " + trimmed(message));
  line(*unit, " ****");
  line(*unit, "  ");
  if (routine) line(*unit, " **** Subroutine: " + trimmed(*routine));
  if (stop && *stop) {
    line(*unit, "");
    line(*unit, " **** The Program Will Stop Here.");
    // This comes last because control is not expected back; the unit must have its lines by now.
    platform::stop_program(1);
  }
}

void Append_Info_Window(const std::string& text, std::optional<int> style) {
  const int s = style.value_or(0);
  if (!Info_Window_State.Open) {
    pull_kit::Child_Window spec;
    spec.title = "Info Window";
    // Dividing by 2.0 keeps the half for lround: a height of 1023 gives 511.5 and then 512, where
    // integer division would give 511.
    spec.height = static_cast<int>(std::lround(pull_kit::WInfoScreen(2) / 2.0));
    pull_kit::WindowOpenChild(Info_Window_State.Handle, spec);
    if (s == 0 || s == 1)
      pull_kit::WEditFile("", s == 0 ? Editor_Flags_Style0 : Editor_Flags_Style1, Editor_Font, Editor_Option);
    Info_Window_State.Open = true;
  }
  pull_kit::WindowSelect(Info_Window_State.Handle);
  // Positions count from 1, so the text goes just behind what is there: an empty editor gives 1,
  // and one holding "First line" with its CR LF (12 characters) gives 13.
  const int position = pull_kit::WInfoEditor(Info_Window_State.Handle, pull_kit::Editor_Text_Length) + 1;
  pull_kit::WEditPutTextPart(trimmed(text) + "\r\n", position);
  pull_kit::WindowSelect(0);
}

void Close_Info_Window() {
  // Open decides, not the handle, so a leftover handle in a closed state never reaches the kit.
  if (Info_Window_State.Open) pull_kit::WindowCloseChild(Info_Window_State.Handle);
  Info_Window_State.Handle = -1;
  Info_Window_State.Open = false;
}

bool Close_Info_Window_On_Request(int handle) {
  if (handle <= 0 || !Info_Window_State.Open || handle != Info_Window_State.Handle) return false;
  Close_Info_Window();
  return true;
}

}  // namespace KSX_Message_Window
