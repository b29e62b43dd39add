#include "tavrel/window/window_messages.h"

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "tavrel/file_opening.h"
#include "tavrel/program_hooks.h"
#include "tavrel/window/window_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel::window {

void Append_Output_Line(const std::string& text) {
  const int pane = Window_State().Text_Pane;
  pull_kit::WindowSelect(pane);
  const int length = pull_kit::WInfoEditor(pane, pull_kit::Editor_Text_Length);
  pull_kit::WEditPutTextPart(fixfmt::trimmed(text) + "\r\n", length + 1);
}

void Install_Window_Messages(job::Refinement_Job& J) {
  J.Status.Message_Style = Message_Form::Window;
  // A stop message that does not stop shows its box and the run goes on.
  J.Status.Stop_Message_Output = [](job::Refinement_Job&, const std::string& text) { Stop_Warning_Box(text); };
  // A line for a unit that is not open reaches the pane, never the program's standard output.
  J.Status.Message_Output = [](job::Refinement_Job& run_job, const std::string& line) {
    if (run_job.Status.Message_Unit == Screen_Unit || !file_units::is_connected(run_job.Status.Message_Unit)) {
      Append_Output_Line(line);
    } else {
      Write_To_Message_Unit(run_job, line);
    }
  };
  // A question's prompt is shown as a line; its answer is blank.
  J.Status.Console_Prompt = [](job::Refinement_Job& run_job, std::string_view text) {
    if (run_job.Status.Message_Unit == Screen_Unit) Append_Output_Line(std::string(text));
  };
  J.Status.Console_Input = [](job::Refinement_Job&, std::string& line) {
    Set_Blank_Char(line);
    return true;
  };
}

void Error_Message_Box(const std::string& text, std::optional<std::string> title) {
  std::string t = title ? fixfmt::trimmed(*title) : std::string("Error Message");
  if (t.size() > 80) t.resize(80);
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, fixfmt::trimmed(text), t);
}

void Stop_Warning_Box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, fixfmt::trimmed(text), "Stop/Warning Box");
}

void Window_Run_Stop(job::Refinement_Job& J, const Program_Stop& stop) {
  Stop_Warning_Box(stop.Text);
  // The run's files are dropped, as at the console's stop on an error, so that no temporary
  // or half-written result replaces the older file of its name; the program then ends.
  Discard_Run_Files(J);
  platform::stop_program(stop.Exit_Status);
}

void Set_Blank_Char(std::string& answer) { answer.clear(); }

}  // namespace tavrel::window
