// The placed texts of the plot (X and Y legends, main title, file-name list) with their
// positions, angles and fonts, and the two settings lines that store a font and a position in
// graviel.set, GVZ and GVL files: the font block is written by write_text_fonts, one font line
// is read by read_font_params, one position line by read_legende_positions.
#pragma once

#include <string>

namespace graviel {

struct Text_Font {
  std::string face = "Arial";
  int size = 10;  // points
  bool italic = false, underline = false, strikeout = false, bold = false;
  bool operator==(const Text_Font&) const = default;
};

// A placed text: position in window fractions (y from the top), angle in degrees.
struct Legend_Text {
  double x = 0.0, y = 0.0, angle = 0.0;
  std::string text;
  int colour = 0;
  Text_Font font;
  bool shown = false;
};

inline Legend_Text X_legend{0.6, 0.92, 0.0}, Y_legend{0.05, 0.5, 90.0}, main_title{-1.0, 0.05, 0.0},
    file_name_label{0.7, 0.25, 0.0};
inline Text_Font x_graduation_font, y_graduation_font, hkl_font, dialog_box_font;

// Parses one font line ("label:  face  size  flags"); the font is replaced only on success.
void read_font_params(const std::string& line, Text_Font& font, int length = 256);
// Reads the next line of the text unit and takes x, y and angle after its colon; ok becomes
// false when the line cannot be read or holds fewer than three numbers there.
void read_legende_positions(int unit, double& x, double& y, double& angle, bool& ok);
// Writes the font block into the text unit open for writing: kind "set", "gvz" or "gvl".
void write_text_fonts(const std::string& kind, int unit);

}  // namespace graviel
