// The boxes of graviel-2006: error, information, a Yes/No question, and the stop on a fault.
#pragma once

#include <string>

#include "platform/core/backend.h"

namespace graviel2006 {

// Boxes of the program: error, information and a Yes/No question (No preselected); the
// question returns true for Yes; it shows the question symbol unless another icon is given
// (the overwrite questions show the stop symbol).
void Show_Error_Box(const std::string& message);
void Show_Info_Box(const std::string& message);
bool Ask_Yes_No(const std::string& message, const std::string& title, int icon = platform::Icon_Question);
// Stops the program after an internal inconsistency.
[[noreturn]] void Fault(const std::string& message);

}  // namespace graviel2006
