/*
 * Cuts UTF-8 text to a number of characters, for fields of kind Text only.
 */
#include "platform/core/field_length.h"

namespace platform {

std::string cut_to_length(const std::string& text, int max_chars) {
  if (max_chars <= 0) return text;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte 10xxxxxx continues the character before it.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // For "äbc" and 2, the third character starts at byte 3, so bytes 0 to 2 stay.
    if (count++ == max_chars) return text.substr(0, i);
  }
  return text;
}

std::string field_text(const Field& f, const std::string& text) {
  return f.kind == Field_Kind::Text ? cut_to_length(text, f.max_length) : text;
}

}  // namespace platform
