/*
 * Puts messages before the user through pull_kit and ends the program on a fault.
 */
#include "graviel2006/startup/boxes.h"
#include "graviel2006/text_helpers.h"

#include <iostream>

#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {

void Show_Error_Box(const std::string& message) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, trim_right(message), "Error Message");
}

void Show_Info_Box(const std::string& message) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, message, "Information Message");
}

bool Ask_Yes_No(const std::string& message, const std::string& title, int icon) {
  pull_kit::WMessageBox(platform::Buttons_Yes_No, icon, 2, message, title);
  // The answer is fetched by a separate call, so no other box may come between the two; only
  // button 1 counts as Yes.
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
}

void Fault(const std::string& message) {
  // The text goes to standard error first, before the box is put up.
  std::cerr << message << '\n';
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, message, "Error Message");
  platform::stop_program(1);
}

}  // namespace graviel2006
