// The block of text_fonts and the types it is made of, without the routines
// (declared in graviel/plot/text_fonts.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// A font as the drawing creates it: face, point size, styles and angle (degrees). The kit's
// handle is made from it where a text is drawn (font_handle_of).
struct Text_Font {
  std::string face = "Arial";
  int size = 10;  // points
  bool italic = false, underline = false, strikeout = false, bold = false;
  double angle = 0.0;
  bool operator==(const Text_Font&) const = default;
};

// A text of the plot: relative place (0 to 1, y from the top; a negative position_X of the main
// title centres it), angle in degrees, text, colour, font and whether it is written. The legend
// drawing knows the record as legend_text (x, y, angle, text, colour, font, shown).
struct Legend_Record {
  double position_X = 0.0, position_Y = 0.0, rotation = 0.0;
  std::string text;
  int color = 0;
  Text_Font font;
  bool write = false;
};

// A legend record at (x, y) with angle a.
inline Legend_Record placed_legend(double x, double y, double a) {
  Legend_Record r;
  r.position_X = x;
  r.position_Y = y;
  r.rotation = a;
  return r;
}

// The placed texts of the plot and the fonts of the program. The legend drawing knows legend_X,
// legend_Y, legend_main and legend_filename as X_legend, Y_legend, main_title and
// file_name_label; the redraw knows the write of legend_filename as show_file_names and that of
// legend_PRF_filename (the option for profile plots) as show_file_names_prf, which the settings
// reader knows as write_PRF_filename. The data readers
// know the texts of legend_X, legend_Y and legend_main as x_label, y_label and data_title.
struct Text_Fonts_Block {
  Legend_Record legend_X = placed_legend(0.6, 0.92, 0.0), legend_Y = placed_legend(0.05, 0.5, 90.0),
                legend_main = placed_legend(-1.0, 0.05, 0.0),
                legend_filename = placed_legend(0.7, 0.25, 0.0), legend_PRF_filename;
  // The symbol font (Greek letters of the legends) and the fonts of the dialogs.
  Text_Font symbol_font, dialog_box_font, bold_font;
};

}  // namespace graviel
