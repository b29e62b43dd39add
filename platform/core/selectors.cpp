/*
 * Passes colour and font requests to the backend, where a missing hook counts as a cancelled
 * selector, and numbers chosen fonts by their place in a shared list.
 */
#include "platform/core/selectors.h"

#include "platform/core/backend.h"

namespace platform {

std::optional<int> select_colour(const Colour_Request& r) {
  std::optional<int> chosen = backend().select_colour ? backend().select_colour(r) : std::nullopt;
  if (chosen) Last_Selected_Colour = *chosen;
  return chosen;
}

std::optional<Font_Choice> select_font(const Font_Request& r) {
  return backend().select_font ? backend().select_font(r) : std::nullopt;
}

int font_handle(const Font_Choice& f) {
  for (std::size_t i = 0; i < Chosen_Fonts.size(); ++i)
    if (Chosen_Fonts[i] == f) return static_cast<int>(i) + 1;
  // Appending may move the list's storage, so a pointer from font_of holds only until a new font
  // is added.
  Chosen_Fonts.push_back(f);
  return static_cast<int>(Chosen_Fonts.size());
}

const Font_Choice* font_of(int handle) {
  if (handle < 1 || handle > static_cast<int>(Chosen_Fonts.size())) return nullptr;
  return &Chosen_Fonts[handle - 1];
}

}  // namespace platform
