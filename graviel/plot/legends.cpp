// The legends and the file-name list of the plot (legends.h).
#include "graviel/plot/legends.h"

#include <algorithm>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/text_fonts.h"
#include "platform/core/backend.h"
#include "platform/core/drawing.h"

namespace graviel {

void use_font(platform::Drawing& d, const Text_Font& f, int colour) {
  d.char_height = platform::point_size_height(f.size);
  d.font_name = f.face;
  d.italic = f.italic;
  d.underline = f.underline;
  d.strike_out = f.strikeout;
  d.bold = f.bold;
  d.colour = colour;
}

namespace {

// Drawing units (y up) of a place given from the top of the window.
double up(double y_from_top) { return 1.0 - y_from_top; }

void use_font(platform::Drawing& d, const Text_Font& f, double angle, int colour) {
  use_font(d, f, colour);
  d.text_angle = angle;
  d.justify = 0;
}

// The symbol font's Greek letters at the Latin places q, l, m.
std::string greek(const std::string& latin) {
  std::string out;
  for (char c : latin) {
    if (c == 'q') out += "\xCE\xB8";       // theta
    else if (c == 'l') out += "\xCE\xBB";  // lambda
    else if (c == 'm') out += "\xC2\xB5";  // mu
    else out += cp1252_to_utf8(std::string(1, c));
  }
  return out;
}

// The text counts as the standard legend when its trimmed length matches the legend's start.
bool is_standard(const std::string& text, const std::string& standard) {
  const std::string t = trim(text);
  return standard.compare(0, t.size(), t) == 0 && t.size() <= standard.size();
}

// The X legend as its pieces: (text, Greek) in order.
std::vector<std::pair<std::string, bool>> x_legend_pieces(const std::string& text) {
  if (is_standard(text, "2 Theta (deg.)")) return {{"2q (\xB0)", true}};
  if (is_standard(text, "t.o.f. (microsec.)")) return {{"t.o.f. (", false}, {"m ", true}, {"sec.)", false}};
  if (is_standard(text, "sinTheta / lambda (\xC5-1)"))
    return {{"sin", false}, {"q ", true}, {"/", false}, {"l", true}, {" (\xC5-1)", false}};
  return {{trim(text), false}};
}

// The profile features serve pattern p of a profile file: the first four curves, the first three
// of an XND file without reflections; for a GRA file (104) the first four for the name's colour,
// the first three for the sample (gra_limit).
bool profile_features(Graviel_Job& G, int p, int gra_limit) {
  const auto& t = G.Plot_State.prof_fit_type;
  return (p <= 4 && (t.Tavrel || t.JANA2000_2006 || t.Rietan2000 || t.CIF || (t.XND && G.Calc_State.XND_hkl_exist))) ||
         (p <= gra_limit && t.Vavude) || (p <= 3 && t.XND && !G.Calc_State.XND_hkl_exist);
}

bool rietveld_shown(graviel::Graviel_Job& G) { return G.Plot_State.file_type.RIETVELD; }

// A multi-bank data file is shown: the switch of its format (14), the one read bank by bank.
bool multi_bank_data(graviel::Graviel_Job& G) { return G.Plot_State.file_type.INSTRM14; }

}  // namespace

bool cvx_shown(Graviel_Job& G) { return G.Plot_State.file_type.CVX || G.Plot_State.file_type.Corvek; }

void display_legendes(Graviel_Job& G, platform::Drawing& d) {
  if (!trim(G.Text_Fonts.legend_X.text).empty()) {
    use_font(d, G.Text_Fonts.legend_X.font, G.Text_Fonts.legend_X.rotation, G.Text_Fonts.legend_X.color);
    // The pieces follow one another: drawn as one text, the Greek ones turned into Greek letters
    // unless the legend has a font of its own.
    std::string s;
    for (const auto& [piece, is_greek] : x_legend_pieces(G.Text_Fonts.legend_X.text))
      s += is_greek && !G.Legends.modif_font ? greek(piece) : cp1252_to_utf8(piece);
    d.text(G.Text_Fonts.legend_X.position_X, up(G.Text_Fonts.legend_X.position_Y), s);
  }
  if (!trim(G.Text_Fonts.legend_Y.text).empty()) {
    use_font(d, G.Text_Fonts.legend_Y.font, G.Text_Fonts.legend_Y.rotation, G.Text_Fonts.legend_Y.color);
    d.text(G.Text_Fonts.legend_Y.position_X, up(G.Text_Fonts.legend_Y.position_Y), cp1252_to_utf8(trim(G.Text_Fonts.legend_Y.text)));
  }
  if (!trim(G.Text_Fonts.legend_main.text).empty()) {
    use_font(d, G.Text_Fonts.legend_main.font, G.Text_Fonts.legend_main.rotation, G.Text_Fonts.legend_main.color);
    if (G.Text_Fonts.legend_main.position_X < 0.0) {
      d.justify = 1;  // centred in the window
      d.text(0.5, up(G.Text_Fonts.legend_main.position_Y), cp1252_to_utf8(trim(G.Text_Fonts.legend_main.text)));
    } else {
      d.text(G.Text_Fonts.legend_main.position_X, up(G.Text_Fonts.legend_main.position_Y), cp1252_to_utf8(trim(G.Text_Fonts.legend_main.text)));
    }
  }
  d.justify = 0;
  d.text_angle = 0;
}

void display_file_name(Graviel_Job& G, platform::Drawing& d) {
  const Legend_Record& lab = G.Text_Fonts.legend_filename;
  if (rietveld_shown(G) || cvx_shown(G) || multi_bank_data(G)) {
    use_font(d, lab.font, lab.rotation, rietveld_shown(G) ? G.Text_Fonts.legend_main.color : 0);
    d.text(lab.position_X - 0.025, up(lab.position_Y - 0.035), cp1252_to_utf8(trim(G.Plot_State.PRF_reduit) + ":"));
  }
  int k = -1;
  // The drawing order of the redraw: first_file to last_file by step_file.
  const int last = G.Plot_Driver.last_file, step = G.Plot_Driver.step_file;
  for (int p = G.Plot_Driver.first_file; step != 0 && (step > 0 ? p <= last : p >= last); p += step) {
    if (p < 1 || p > G.Graviel_Params.trace_pattern.extent(1) || !G.Graviel_Params.trace_pattern(p)) continue;
    ++k;
    const double x = lab.position_X, y = lab.position_Y + 0.035 * k;
    // The pattern's file name as its data-file record holds it.
    const std::string name = p <= G.Graviel_Params.data_file.extent(1) ? trim(G.Graviel_Params.data_file(p).name) : "";
    if (name == "_") continue;  // an empty row: the next name still moves down
    // The colour of the name.
    const Curve_Features* colour_from = nullptr;
    if (rietveld_shown(G) && profile_features(G, p, 4)) colour_from = &G.Graviel_Params.PRF_pattern(p);
    else if (p <= 5 && cvx_shown(G)) colour_from = &G.Graviel_Params.CVX_pattern(p);
    else if (G.Plot_State.file_type.MIC) colour_from = &G.Graviel_Params.MIC_pattern(p);
    else if (G.Plot_State.sup != 0 || G.Appearance_Dialogs.modif_pattern_color) colour_from = &G.Graviel_Params.pattern(p);
    else colour_from = &G.Graviel_Params.set_pattern(p);
    use_font(d, lab.font, lab.rotation, colour_from->color);
    d.text(x, up(y), cp1252_to_utf8(name));
    // The sample: the marker 0.04 left of the name and 0.015 lower, with a short line for the
    // line styles 1 to 3.
    Curve_Features r;
    if (p <= 5 && cvx_shown(G)) {
      r = G.Graviel_Params.CVX_pattern(p);
    } else if (rietveld_shown(G) && profile_features(G, p, 3)) {
      r = G.Graviel_Params.PRF_pattern(p);
    } else if (G.Plot_State.file_type.MIC) {
      r = G.Graviel_Params.MIC_pattern(p);
    } else {
      const Curve_Features& cur = G.Graviel_Params.pattern(p);
      const Curve_Features& set = G.Graviel_Params.set_pattern(p);
      const bool marker = G.Plot_State.sup != 0 || G.Appearance_Dialogs.modif_pattern_marker;
      r.type = marker ? cur.type : set.type;
      r.size = marker ? cur.size : set.size;
      r.style = marker ? cur.style : set.style;
      r.color = G.Plot_State.sup != 0 || G.Appearance_Dialogs.modif_pattern_color ? cur.color : set.color;
      r.pen_width = G.Appearance_Dialogs.modif_pattern_pen_width ? cur.pen_width : set.pen_width;
    }
    const double sx = x - 0.04, sy = up(y + 0.015);  // y runs down from the top
    d.colour = r.color < 0 ? 0 : r.color;
    d.line_width = std::max(1, r.pen_width);
    d.line_style = 0;
    d.move_to(sx, sy);
    trace_symbole(d, r.type, r.size, r.color);
    if (r.style >= 1 && r.style <= 3) {
      d.line_style = r.style == 1 ? 0 : r.style == 2 ? 1 : 2;
      d.line(sx - 0.015, sy, sx + 0.015, sy);
      d.line_style = 0;
    }
    d.line_width = 1;
  }
  d.text_angle = 0;
}

}  // namespace graviel
