// The placed texts and their font and position lines (text_fonts.h).
#include "graviel/plot/text_fonts.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/reflection_lists.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/core/selectors.h"

namespace graviel {
namespace {

// read_font_params takes a capital T as true and anything else as false, so these letters must
// stay in step with its test.
std::string flag(bool b) { return b ? "T" : "F"; }

// The widths must match the columns read_font_params cuts. Each label ends in a colon and two
// blanks, so the face starts three columns after the colon. It is cut or padded to 20, and the
// flags follow in the order italic, underline, strikeout, bold.
std::string font_line(const std::string& label, const std::string& face, const Text_Font& f) {
  return label + fixfmt::pad(face.substr(0, std::min<std::size_t>(20, face.size())), 20) + fixfmt::X(5) +
         fixfmt::I(f.size, 3) + fixfmt::X(10) + flag(f.italic) + fixfmt::X(10) + flag(f.underline) +
         fixfmt::X(10) + flag(f.strikeout) + fixfmt::X(10) + flag(f.bold);
}

// The X legend counts as the 2theta legend when its text is a prefix of that legend.
bool standard_two_theta(const std::string& text) {
  // The comparison is case-sensitive: "2 Theta" passes, a longer text fails, and an empty text
  // passes as a prefix of length zero.
  const std::string t = trim(text);
  const std::string standard = "2 Theta (deg.)";
  return t.size() <= standard.size() && standard.compare(0, t.size(), t) == 0;
}

}  // namespace

void read_font_params(const std::string& raw, Text_Font& font, int length) {
  std::string line = raw.substr(0, static_cast<std::size_t>(std::max(0, length)));
  // On an all-blank line the search returns npos, and npos + 1 wraps to 0, so the whole line is
  // erased.
  line.erase(line.find_last_not_of(' ') + 1);
  // The colon's column (1-based), 0 in a line without one: the fields then start at column 3.
  const std::size_t found = line.find(':');
  const std::size_t i = found == std::string::npos ? 0 : found + 1;
  const std::string rest = line.substr(i);
  if (trim(rest).empty()) return;
  // From column i+3 to the last non-blank one: face (20), 5 skipped, size (3), then four times 10
  // skipped and a flag. The record is read blank-padded, so a line that ends early reads its
  // missing flags as false and a blank size as 0.
  const std::size_t start = i + 2;
  // Worked example: in " main title   :  " the colon is at index 14, so i is 15, start 17 and full
  // 89. The size is then at 42 to 44 and the flags at 55, 66, 77 and 88, the last index of the
  // padded line.
  const std::size_t full = start + 28 + 4 * 11;
  // The padding must come before the fixed-column cuts: substr throws when its start lies beyond
  // the end of the line.
  if (line.size() < full) line.resize(full, ' ');
  const std::string face = trim(line.substr(start, 20));  // a blank face: the platform's default face
  long long size = 0;
  if (!fixfmt::read_integer_field(line.substr(start + 25, 3), size)) return;
  bool flags[4] = {false, false, false, false};
  for (int k = 0; k < 4; ++k) {
    const std::size_t c = start + 28 + 11 * static_cast<std::size_t>(k) + 10;
    flags[k] = line[c] == 'T';
  }
  // The whole description is replaced at once, after every field has been read. The angle has no
  // column in the font line, so the earlier one is not kept.
  font = Text_Font{face, static_cast<int>(size), flags[0], flags[1], flags[2], flags[3]};
}

void read_legende_positions(int unit, double& x, double& y, double& angle, bool& ok) {
  std::string line;
  if (file_units::read_line(unit, line) != file_units::IO_OK) {
    ok = false;
    return;
  }
  read_legende_position_line(line, x, y, angle, ok);
}

// ok is only ever lowered here, never raised, so the caller must set it to true beforehand. Text
// beyond column 132 is ignored, and a line without a colon is read from its first column.
void read_legende_position_line(const std::string& raw, double& x, double& y, double& angle, bool& ok) {
  const std::string line = raw.substr(0, std::min<std::size_t>(132, raw.size()));
  const std::size_t colon = line.find(':');
  const std::string rest = colon == std::string::npos ? line : line.substr(colon + 1);
  if (trim(rest).empty()) return;
  std::string items = rest;
  // Commas count as blanks, so "0.5,0.9,0" gives three items.
  std::replace(items.begin(), items.end(), ',', ' ');
  std::istringstream in(items);
  std::vector<double> v;
  for (std::string w; in >> w && v.size() < 3;) {
    const std::optional<double> r = read_real(w);
    if (!r) break;
    v.push_back(*r);
  }
  // An unreadable word ends the list: "0.1 0.9 abc" yields two numbers and fails. The outputs are
  // assigned only after this test, so they never receive a partial triple.
  if (v.size() < 3) {
    ok = false;
    return;
  }
  x = v[0];
  y = v[1];
  angle = v[2];
}

int font_handle_of(const Text_Font& f) {
  platform::Font_Choice c;
  c.family = f.face;
  c.size = f.size;
  c.bold = f.bold;
  c.italic = f.italic;
  c.underline = f.underline;
  c.strike_out = f.strikeout;
  c.rotation = f.angle;
  return platform::font_handle(c);
}

// Mirrors font_handle_of member by member; a member added to one must be added to the other, or it
// is lost on the way through a handle.
Text_Font text_font_of(int handle) {
  Text_Font f;
  if (const platform::Font_Choice* c = platform::font_of(handle)) {
    f.face = c->family;
    f.size = c->size;
    f.bold = c->bold;
    f.italic = c->italic;
    f.underline = c->underline;
    f.strikeout = c->strike_out;
    f.angle = c->rotation;
  }
  return f;
}

void write_text_fonts(Graviel_Job& G, const std::string& kind, int unit) {
  // Only the first three characters choose the layout, and any kind other than "set" or "gvz" gets
  // the last heading.
  const std::string k = kind.substr(0, std::min<std::size_t>(3, kind.size()));
  const bool gvz = k == "gvz";
  const std::string columns = "Typeface               point     italic  underline  strikeout       bold";
  if (k == "set") {
    file_units::write_line(unit, "");
    file_units::write_line(unit, "[TEXT FONTS]    " + columns);
  } else if (gvz) {
    file_units::write_line(unit, "# TEXT FONTS:     " + columns);
  } else {
    file_units::write_line(unit, "[TEXT FONTS]:    " + columns);
  }
  struct Row {
    const char* label;
    const char* gvz_label;
    // A reference, not a copy: the loop below recognises the X legend and (hkl) rows by the
    // address of their font.
    const Text_Font& font;
  };
  const Row rows[] = {{" main title   :  ", "#    MAIN TITLE:  ", G.Text_Fonts.legend_main.font},
                      {" X legend     :  ", "#      X LEGEND:  ", G.Text_Fonts.legend_X.font},
                      {" Y legend     :  ", "#      Y LEGEND:  ", G.Text_Fonts.legend_Y.font},
                      {" X graduations:  ", "# X GRADUATIONS:  ", G.Plot_State.grad_X.font},
                      {" Y graduations:  ", "# Y GRADUATIONS:  ", G.Plot_State.grad_Y.font},
                      {" file name    :  ", "#     FILE NAME:  ", G.Text_Fonts.legend_filename.font},
                      {" (hkl) indices:  ", "# (hkl) INDICES:  ", G.Plot_State.indices_hkl.font},
                      {" dialog boxes :  ", "#  DIALOG BOXES:  ", G.Text_Fonts.dialog_box_font}};
  for (const Row& r : rows) {
    std::string face = r.font.face;
    if (gvz) {
      // Only the written face changes; the font stored in the job keeps its own.
      if (&r.font == &G.Text_Fonts.legend_X.font && standard_two_theta(G.Text_Fonts.legend_X.text)) face = "Symbol";
      // A gvz block therefore has seven or eight font lines, while the other kinds have eight.
      if (&r.font == &G.Plot_State.indices_hkl.font && !(G.Plot_State.indices_hkl.write || G.Reflection_Lists.write_position)) continue;
    }
    file_units::write_line(unit, font_line(gvz ? r.gvz_label : r.label, face, r.font));
  }
}

}  // namespace graviel
