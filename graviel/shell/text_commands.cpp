// The Text menu, the start screen and the quit housekeeping (text_commands.h).
#include "graviel/shell/text_commands.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/frame_dialogs.h"
#include "graviel/dialogs/legend_dialogs.h"
#include "graviel/dialogs/reflexion_text_dialogs.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/shell/command_file.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Dir_Unit = 35;

void log_line(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) write_log_file(G, t);
}

// element: a legend record or a graduation switch.
template <typename Element>
void colour_command(Graviel_Job& G, Element& element, const char* title, const char* log_text, const char* short_text) {
  const int c = push_kit::choose_color(title, element.color);
  if (c < 0) {
    log_line(G, short_text);  // a cancel is logged too
    return;
  }
  element.color = c;
  dessin(G);
  log_line(G, std::string(log_text) + std::to_string(c));
}

// The chosen font is kept as its description; a rotated text keeps its own angle.
// own_font, when given, is set with the font, before the redraw.
template <typename Element>
void font_command(Graviel_Job& G, Element& element, bool rotated, const char* title, const char* log_text, bool* own_font = nullptr) {
  const std::optional<double> rotation = rotated ? std::optional<double>(element.rotation) : std::nullopt;
  const int f = push_kit::choose_font(0, rotation, title);
  if (f == 0) return;  // cancelled: nothing changes, nothing is logged
  element.font = text_font_of(f);
  element.font.angle = rotated ? element.rotation : 0.0;
  if (own_font) *own_font = true;
  if (log_text) log_line(G, std::string(log_text) + std::to_string(f));
  dessin(G);
}

// The reflection texts: positions (and d spacings in 2theta space with a wavelength) of found or
// listed peaks, per phase on a profile plot.
void reflexion_text_command(Graviel_Job& G) {
  if (G.Plot_State.file_type.CVX || G.Plot_State.peak_search || G.Menu_State.reflexion_file) {
    // The first drawn pattern is kept for the reflection lists; with none drawn the one kept
    // before stays.
    int& first = G.Reflection_Lists.first_file_on_screen;
    for (int p = 1; p <= G.Plot_State.Npat && p <= G.Graviel_Params.trace_pattern.extent(1); ++p)
      if (G.Graviel_Params.trace_pattern(p)) {
        first = p;
        break;
      }
    const int q = G.Plot_State.nb_pattern_to_plot == 1 ? G.Plot_State.num_file_on_screen : first;
    const double lambda = q >= 1 && q <= G.Graviel_Params.longueur_d_onde.extent(1) ? G.Graviel_Params.longueur_d_onde(q) : 0.0;
    if (lambda > G.Plot_State.eps && G.Plot_State.X_space == 1) {
      reflexion_text_dialog_box_2t_d(G);
    } else {
      reflexion_text_dialog_box1(G);
    }
  } else if (G.Plot_State.file_type.RIETVELD) {
    reflexion_text_dialog_box3(G, 4 * G.Data_Import.n_phases + 3);
  } else if (G.Plot_State.file_type.MIC) {
    // A microstructure file is one phase; with its (hkl) indices it gets the per-phase dialog.
    G.Data_Import.n_phases = 1;
    // 7 items, not 3 x 1 + 3: the heading, the one phase's label and three boxes, OK and Cancel
    // are 7, and built into 6 the last would be written past them. Here the dialog takes its
    // phase rows from (items - 3) / 4, so 6 would leave the phase without its row and OK would
    // clear its labels with nothing to tick.
    if (G.Raw_Readers.hkl_columns) reflexion_text_dialog_box3(G, 7);
    else reflexion_text_dialog_box1(G);
    G.Data_Import.n_phases = 0;
  }
}

}  // namespace

void introduction_proc(Graviel_Job& G) {
  platform::Window* w = platform::window(0);
  if (!w) return;
  platform::Drawing& d = w->drawing;
  d.colour = G.Plot_State.back_text_color < 0 ? 0 : G.Plot_State.back_text_color;
  struct Line {
    const char* text;
    int points;  // the font's size
    bool bold;
  };
  const Line lines[] = {
      {"Graviel,", 50, true}, {"a graphic tool for powder diffraction", 20, true}, {"[Version: Sept. 2013] ", 16, false}};
  const double y[] = {0.7, 0.5, 0.3};  // from the bottom: 0.3, 0.5 and 0.7 from the top
  // What is drawn later keeps the pane's own font.
  const std::string font = d.font_name;
  const bool bold = d.bold;
  const int justify = d.justify;
  const double height = d.char_height;
  d.font_name = "Calibri";
  d.justify = 1;  // centred across the window
  for (int k = 0; k < 3; ++k) {
    d.char_height = platform::point_size_height(lines[k].points);
    d.bold = lines[k].bold;
    d.text(0.5, y[k], lines[k].text);
  }
  d.font_name = font;
  d.bold = bold;
  d.justify = justify;
  d.char_height = height;
  platform::changed(0, platform::Change::Drawing);
}

bool write_graviel_dir(Graviel_Job& G, bool bare_name) {
  if (trim(G.Plot_State.data_directory).empty() || trim(G.Plot_State.graviel_path_name).empty()) return true;
  // The path is kept whole, not cut at 256 characters: cut, it would name another file of the
  // program's folder, or another folder, and the write would replace that file.
  G.Plot_State.graviel_dir = trim(G.Plot_State.graviel_path_name) + path_separator() + "graviel.dir";
  if (open_output_unit(G, Dir_Unit, G.Plot_State.graviel_dir, file_units::Mode::Replace) != file_units::IO_OK) return true;
  std::string folder = trim(G.Plot_State.data_directory);
  if (!trim(G.Plot_State.scroll_name.selected).empty()) {
    std::string file = trim(G.Plot_State.scroll_name.selected);
    if (bare_name) get_name_directory(trim(G.Plot_State.scroll_name.selected), file, folder);
    file_units::write_line(Dir_Unit, trim(folder));
    file_units::write_line(Dir_Unit, trim(file));
    file_units::write_line(Dir_Unit, fixfmt::I(G.Plot_State.Num_file_format, 4));
  } else {
    file_units::write_line(Dir_Unit, folder);
  }
  return file_units::close(Dir_Unit) == file_units::IO_OK;
}

void quit_housekeeping(Graviel_Job& G) {
  if (!write_graviel_dir(G, true))
    G.Plot_State.info_box = push_kit::Message_Box(" Graviel.dir can not be updated: please check the file properties !!",
                                     "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
  // The scratch reflection files of the current folder go (removed directly, without a shell).
  std::error_code ec;
  for (const char* f : {"bragg.hkl", "info.hkl"}) std::filesystem::remove(f, ec);
  if (G.Plot_State.log_file) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    auto two = [](int v) { return fixfmt::I(v, 2, 2); };
    write_log_file(G, "> Quit Graviel");
    write_log_file(G, " Date: " + two(t.tm_mday) + "/" + two(t.tm_mon + 1) + "/" + fixfmt::I(t.tm_year + 1900, 4) +
                   "    " + " Time: " + two(t.tm_hour) + ":" + two(t.tm_min) + ":" + two(t.tm_sec));
    write_log_file(G, " ");
  }
}

const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& text_cases() {
  static const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>> cases = {
      {803,
       [](Graviel_Job& G) {
         G.Text_Fonts.legend_filename.write = !G.Text_Fonts.legend_filename.write;
         log_line(G, G.Text_Fonts.legend_filename.write ? "> Write files names on screen" : "> Don't write files names on screen");
         update_menu_item(803, G.Text_Fonts.legend_filename.write ? Item_Checked : 0);
         G.Text_Fonts.legend_PRF_filename.write = G.Text_Fonts.legend_filename.write;
         dessin(G);
       }},
      {801, [](Graviel_Job& G) { reflexion_text_command(G); }},
      {804,
       [](Graviel_Job& G) {
         log_line(G, " Enter X, Y, main legends");
         dialog_box_legende(G);
         if (G.Legend_Dialogs.change_legende) dessin(G);
       }},
      {805,
       [](Graviel_Job& G) {
         dialog_box_write_grad(G);
         log_line(G, "> Write or not graduations: ");
         log_line(G, G.Plot_State.grad_X.write ? " . on X axis: Y" : " . on X axis: N");
         log_line(G, G.Plot_State.grad_Y.write ? " . on Y axis: Y" : " . on Y axis: N");
       }},
      {820,
       [](Graviel_Job& G) {
         log_line(G, " > Change X_axis, Y_axis, main legend positions and rotation");
         select_legends_positions(G);
         if (G.Plot_State.click_on_ok) dessin(G);
       }},
      {806,
       [](Graviel_Job& G) {
         G.Plot_Driver.write_neg_grad = !G.Plot_Driver.write_neg_grad;
         log_line(G, G.Plot_Driver.write_neg_grad ? "> Write Y negative graduations" : "> Don't write Y negative graduations");
         dessin(G);
       }},
      {807,
       [](Graviel_Job& G) {
         colour_command(G, G.Text_Fonts.legend_main, "Select color for main legend text:", " > Select main legend color:",
                        "> Select main legend color: ");
       }},
      {808,
       [](Graviel_Job& G) {
         colour_command(G, G.Text_Fonts.legend_X,
                        "Select color for X legend text:", " > Select X legend color:", "> Select X legend color: ");
       }},
      {809,
       [](Graviel_Job& G) {
         colour_command(G, G.Text_Fonts.legend_Y,
                        "Select color for Y legend text:", " > Select Y legend color:", "> Select Y legend color: ");
       }},
      {810,
       [](Graviel_Job& G) {
         colour_command(G, G.Plot_State.grad_X, "Select color for X graduations text:", " > Select X graduations color:",
                        "> Select X graduations color");
       }},
      {811,
       [](Graviel_Job& G) {
         colour_command(G, G.Plot_State.grad_Y, "Select color forY graduations text:", " > Select Y graduations color:",
                        "> Select Y graduations color: ");
       }},
      {812,
       [](Graviel_Job& G) {
         colour_command(G, G.Plot_State.indices_hkl, "Select color for (hkl) indices:", " > Select (hkl) indices color:",
                        "> Select (hkl) indices color: ");
       }},
      {813, [](Graviel_Job& G) { font_command(G, G.Text_Fonts.legend_main, true, "Select a font for the title: ", " > Select main legend font:"); }},
      {814,
       [](Graviel_Job& G) {
         // From then on the X legend's Greek letters are drawn in the font chosen.
         font_command(G, G.Text_Fonts.legend_X, true, "Select a font for X legend text: ", nullptr, &G.Legends.modif_font);
       }},
      {815, [](Graviel_Job& G) { font_command(G, G.Text_Fonts.legend_Y, true, "Select a font for the Y legende text: ", nullptr); }},
      {816, [](Graviel_Job& G) { font_command(G, G.Plot_State.grad_X, false, "Select a font for X graduations: ", " > Select X graduations font:"); }},
      {817, [](Graviel_Job& G) { font_command(G, G.Plot_State.grad_Y, false, "Select a font for Y gradutions: ", " > Select Y graduations font:"); }},
      {818,
       [](Graviel_Job& G) { font_command(G, G.Text_Fonts.legend_filename, false, "Select a font for file names: ", " > Select file name font:"); }},
      {819,
       [](Graviel_Job& G) { font_command(G, G.Plot_State.indices_hkl, true, "Select a font for (hkl) indices: ", " > Select (hkl) indices font:"); }},
      {1124,
       [](Graviel_Job& G) {
         G.Text_Commands.help_files = !G.Text_Commands.help_files;
         log_line(G, G.Text_Commands.help_files ? "> Display Help Files in windows" : "> Don't display Help Files in windows");
         update_menu_item(1124, G.Text_Commands.help_files ? Item_Checked : 0);
       }},
  };
  return cases;
}

}  // namespace graviel
