#include "tavrel/program_hooks.h"

#include <iostream>

#include "tavrel/messages.h"

namespace tavrel {

void Show_Progress(int& counter) {
  auto& J = job::Job();
  if (J.Status.Show_Progress_Hook) J.Status.Show_Progress_Hook(counter);
}

void Check_Stop_Request(int& cycle) {
  auto& J = job::Job();
  if (J.Status.Check_Stop_Request_Hook) J.Status.Check_Stop_Request_Hook(cycle);
}

void Read_Console_Line(std::string& line, std::size_t max_len) {
  auto& J = job::Job();
  line.clear();
  bool got = false;
  if (J.Status.Console_Input) {
    got = J.Status.Console_Input(line);
  } else {
    got = static_cast<bool>(std::getline(std::cin, line));
    if (got && !line.empty() && line.back() == '\r') line.pop_back();
  }
  if (!got) line.clear();
  if (line.size() > max_len) line.resize(max_len);
}

void Write_Prompt(std::string_view text) {
  auto& J = job::Job();
  if (J.Status.Console_Prompt) {
    J.Status.Console_Prompt(text);
  } else {
    std::cout << text << std::flush;
  }
}

void Reset_Console_Hooks() {
  auto& J = job::Job();
  J.Status.Show_Progress_Hook = nullptr;
  J.Status.Check_Stop_Request_Hook = nullptr;
  J.Status.Console_Input = nullptr;
  J.Status.Console_Prompt = nullptr;
  J.Status.Message_Output = nullptr;
  J.Status.Message_Style = Message_Form::Console;
  J.Status.Stop_Message_Output = nullptr;
}

}  // namespace tavrel
