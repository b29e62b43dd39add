/*
 * Routes progress reports, stop requests and console traffic through the hooks held in the job's
 * Status, so a host can replace the terminal. Console reading and prompting fall back to std::cin
 * and std::cout without a hook.
 */
#include "tavrel/program_hooks.h"

#include <iostream>

#include "tavrel/messages.h"

namespace tavrel {

void Show_Progress(job::Refinement_Job& J, int& counter) {
  if (J.Status.Show_Progress_Hook) J.Status.Show_Progress_Hook(J, counter);
}

void Check_Stop_Request(job::Refinement_Job& J, int& cycle) {
  if (J.Status.Check_Stop_Request_Hook) J.Status.Check_Stop_Request_Hook(J, cycle);
}

// A failed read gives an empty line, whatever the hook left in it. The carriage return is removed
// only from std::cin lines, while the length cut applies to both sources.
void Read_Console_Line(job::Refinement_Job& J, std::string& line, std::size_t max_len) {
  line.clear();
  bool got = false;
  if (J.Status.Console_Input) {
    got = J.Status.Console_Input(J, line);
  } else {
    got = static_cast<bool>(std::getline(std::cin, line));
    if (got && !line.empty() && line.back() == '\r') line.pop_back();
  }
  if (!got) line.clear();
  if (line.size() > max_len) line.resize(max_len);
}

void Write_Prompt(job::Refinement_Job& J, std::string_view text) {
  if (J.Status.Console_Prompt) {
    J.Status.Console_Prompt(J, text);
  } else {
    std::cout << text << std::flush;
  }
}

void Reset_Console_Hooks(job::Refinement_Job& J) {
  J.Status.Show_Progress_Hook = nullptr;
  J.Status.Check_Stop_Request_Hook = nullptr;
  J.Status.Console_Input = nullptr;
  J.Status.Console_Prompt = nullptr;
  J.Status.Message_Output = nullptr;
  J.Status.Message_Style = Message_Form::Console;
  J.Status.Stop_Message_Output = nullptr;
}

}  // namespace tavrel
