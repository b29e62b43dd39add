// Colour and font selectors: the request a program makes and the user's choice. A cancelled
// selector gives no choice (nullopt), which the fronts keep apart from every colour and font.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Colour_Request {
  int initial = 0;  // red in the lowest byte
  std::string title;
};

struct Font_Choice {
  std::string family = "Sans Serif";
  int size = 10;  // points
  bool bold = false;
  bool italic = false;
  double rotation = 0;  // degrees, counter-clockwise; kept with the font for drawing
  bool underline = false, strike_out = false;
  bool operator==(const Font_Choice&) const = default;
};

struct Font_Request {
  Font_Choice initial;
  std::string title;
  int window = 0;
};

std::optional<int> select_colour(const Colour_Request& r);
std::optional<Font_Choice> select_font(const Font_Request& r);

// Fonts chosen during the run, by handle (from 1; 0 is no font).
inline std::vector<Font_Choice> Chosen_Fonts;

// The colour the selector returned last, where a selector opened without a starting colour
// begins: grey before the first choice.
inline constexpr int First_Selector_Colour = 128 | (128 << 8) | (128 << 16);
inline int Last_Selected_Colour = First_Selector_Colour;
int font_handle(const Font_Choice& f);  // the handle of f, added when new
const Font_Choice* font_of(int handle);

}  // namespace platform
