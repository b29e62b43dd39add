#include "tavrel/program_hooks.h"

#include <iostream>

#include "tavrel/messages.h"

namespace tavrel {

void Show_Progress(int& counter) {
  if (Show_Progress_Hook) Show_Progress_Hook(counter);
}

void Check_Stop_Request(int& cycle) {
  if (Check_Stop_Request_Hook) Check_Stop_Request_Hook(cycle);
}

void Read_Console_Line(std::string& line, std::size_t max_len) {
  line.clear();
  bool got = false;
  if (Console_Input) {
    got = Console_Input(line);
  } else {
    got = static_cast<bool>(std::getline(std::cin, line));
    if (got && !line.empty() && line.back() == '\r') line.pop_back();
  }
  if (!got) line.clear();
  if (line.size() > max_len) line.resize(max_len);
}

void Write_Prompt(std::string_view text) {
  if (Console_Prompt) {
    Console_Prompt(text);
  } else {
    std::cout << text << std::flush;
  }
}

void Reset_Console_Hooks() {
  Show_Progress_Hook = nullptr;
  Check_Stop_Request_Hook = nullptr;
  Console_Input = nullptr;
  Console_Prompt = nullptr;
  Message_Output = nullptr;
  Message_Style = Message_Form::Console;
  Stop_Message_Output = nullptr;
}

}  // namespace tavrel
