// The maximum length of a text field ("length N" in the resources): what the program puts
// into the field and what the user types are cut to N characters.
#pragma once

#include <string>

#include "platform/core/resources.h"

namespace platform {

// The first max_chars characters of text (UTF-8: a character is not split); all of it when
// max_chars is 0 or less.
std::string cut_to_length(const std::string& text, int max_chars);

// text as text field f holds it: cut to the field's maximum length (other kinds keep it whole).
std::string field_text(const Field& f, const std::string& text);

}  // namespace platform
