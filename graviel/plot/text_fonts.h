// The placed texts of the plot (X and Y legends, main title, file-name list) with their
// positions, angles and fonts (the legend records), and the two settings lines that store a font and a position in
// graviel.set, GVZ and GVL files: the font block is written by write_text_fonts, one font line
// is read by read_font_params, one position line by read_legende_positions.
#pragma once

#include <string>
#include "graviel/model/text_fonts_types.h"

namespace graviel {

struct Graviel_Job;

// The kit's handle of font f (created with its angle when new); the font of a handle, the
// default description for an unknown one.
int font_handle_of(const Text_Font& f);
Text_Font text_font_of(int handle);

// Parses one font line ("label:  face  size  flags"); the font is replaced only on success.
void read_font_params(const std::string& line, Text_Font& font, int length = 256);
// Reads the next line of the text unit and takes x, y and angle after its colon; ok becomes
// false when the line cannot be read or holds fewer than three numbers there.
void read_legende_positions(int unit, double& x, double& y, double& angle, bool& ok);
// The same for a line already read: a blank value leaves x, y and angle unchanged.
void read_legende_position_line(const std::string& line, double& x, double& y, double& angle, bool& ok);
// Writes the font block into the text unit open for writing: kind "set", "gvz" or "gvl".
void write_text_fonts(Graviel_Job& G, const std::string& kind, int unit);

}  // namespace graviel
