// Writer of the settings file graviel.set (settings_writer.h).
#include "graviel/settings/settings_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/settings/settings_suite.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Setup_Unit = 38;
// Stands in the line list where the font block is written.
const std::string Fonts_Marker = "\x01fonts";

// The sections of the file in their order. Made: written from the current settings (an earlier
// copy is dropped). Old: an older title of a made section, dropped.
enum class Kind { Made, Old };
struct Section {
  const char* key;    // upper-case text that identifies the title line
  const char* title;  // title line written
  Kind kind;
};
const Section Sections[] = {
    {"MAIN WINDOW POSITION AND SIZE", "[MAIN WINDOW POSITION AND SIZE]", Kind::Made},
    {"DIMENSIONS OF ARRAYS", "[DIMENSIONS OF ARRAYS]", Kind::Made},
    {"[OPTIONS]", "[OPTIONS]", Kind::Made},
    {"LOG FILE", "", Kind::Old},
    {"HELP FILES", "", Kind::Old},
    {"SIGMA ARRAYS", "", Kind::Old},
    {"SHIFT AND OFFSET", "[SHIFT AND OFFSET]", Kind::Made},
    {"PEAK SEARCH DETECTION THRESHOLDS", "[PEAK SEARCH DETECTION THRESHOLDS]", Kind::Made},
    {"BACKGROUND THRESHOLD", "[BACKGROUND THRESHOLD]", Kind::Made},
    {"RUN PROGRAMS", "[RUN PROGRAMS]", Kind::Made},
    {"SYSTEM APPLICATIONS", "[SYSTEM APPLICATIONS]", Kind::Made},
    {"WEB SITES", "[WEB SITES]", Kind::Made},
    {"AFTER TAVREL RUN", "[AFTER TAVREL RUN]", Kind::Made},
    {"EDIT FILES", "[EDIT FILES]", Kind::Made},
    {"PATTERNS PLOT OPTIONS", "[PATTERNS PLOT OPTIONS]", Kind::Made},
    {"PLOT OPTIONS SETTINGS", "", Kind::Old},
    {"PRF PLOT OPTIONS", "[PRF PLOT OPTIONS]", Kind::Made},
    {"PRF FILE OPTIONS", "", Kind::Old},
    {"CVX PLOT OPTIONS", "[CVX PLOT OPTIONS]", Kind::Made},
    {"CVX FILE OPTIONS", "", Kind::Old},
    {"[GRID", "[GRID]", Kind::Made},
    {"GRADUATIONS", "[GRADUATIONS]", Kind::Made},
    {"TEXT COLORS", "[TEXT COLORS]", Kind::Made},
    {"TEXT FONTS", "", Kind::Made},
    {"LEGENDS POSITIONS AND ROTATION", "[LEGENDS POSITIONS AND ROTATION]", Kind::Made},
    {"FRAME WIDTH", "[FRAME WIDTH (0.2-0.8)]", Kind::Made},
    {"FRAME FEATURES", "[FRAME FEATURES]", Kind::Made},
    {"MY WAVELENGTHS", "[MY WAVELENGTHS (A)]", Kind::Made},
    {"MY X-RAYS WAVELENGTHS", "", Kind::Old},
    {"MY RESOLUTION PARAMETERS", "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]", Kind::Made},
    {"MY IRF FILE", "[MY IRF FILE (IRESO  IRF file name)]", Kind::Made},
    {"DETERMINATION OF INTRINSIC PROFILE COMPONENTS", "[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]", Kind::Made},
    {"DATA FILES EXTENSIONS", "[DATA FILES EXTENSIONS]", Kind::Made},
    {"MY DEFAULT FORMATS", "[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]", Kind::Made},
    {"COMMAND LINE DEFAULT FORMATS", "[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]", Kind::Made},
    {"DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL", "[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]",
     Kind::Made},
    {"BACKGROUND SCREEN", "[BACKGROUND SCREEN]", Kind::Made},
    {"EXCLUDED REGION COLOR", "[EXCLUDED REGION COLOR]", Kind::Made},
};
constexpr int N_Sections = static_cast<int>(sizeof Sections / sizeof Sections[0]);

// A section of the earlier file: its title line and the lines up to the next title.
struct Old_Section {
  int id = -1;  // index into Sections, -1 for a section the program does not know
  std::vector<std::string> lines;
};

bool is_title(const std::string& line) {
  const std::string l = adjustl(line);
  return !l.empty() && l[0] == '[';
}

int section_id(const std::string& title) {
  std::string t = title;
  upper_case(t);
  for (int k = 0; k < N_Sections; ++k)
    if (t.find(Sections[k].key) != std::string::npos) return k;
  return -1;
}

std::vector<Old_Section> old_sections(const std::string& name) {
  std::vector<Old_Section> out;
  std::ifstream in(name, std::ios::binary);
  std::string line;
  while (file_units::get_line(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (is_title(line)) out.push_back({section_id(line), {}});
    if (!out.empty()) out.back().lines.push_back(line);  // the lines before the first title: the old box
  }
  return out;
}

std::string num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}
std::string num(int v) { return std::to_string(v); }

std::string colour_text(int c) {
  if (c < 0) return num(c);  // the kit's default colour
  std::string s;
  get_rgb_color(c, s);
  return s;
}

std::string yes_no(bool b) { return b ? "y" : "n"; }

// A name with a blank or a comma is quoted, as the reader ends an unquoted one there.
std::string quoted_if_split(const std::string& s) { return s.find_first_of(" ,") == std::string::npos ? s : "\"" + s + "\""; }

// The text and at least one blank, up to w characters.
std::string column(const std::string& s, std::size_t w) { return fixfmt::pad(s, std::max(w, s.size() + 1)); }

void curve_entries(std::vector<std::string>& out, const ksx::Array<Curve_Features, 1>& a, int n) {
  out.push_back("! n     color             marker    size    style    pen_width");
  for (int k = 1; k <= n && k <= a.extent(1); ++k) {
    const Curve_Features& f = a(k);
    out.push_back("  " + num(k) + "  " + colour_text(f.color) + "  " + num(f.type) + "  " + num(f.size) + "  " +
                  num(f.style) + "  " + num(f.pen_width));
  }
}

// The body of made section id (without its title).
std::vector<std::string> made_body(Graviel_Job& G, int id) {
  Resolution_File_Block& RF = G.Resolution_File;
  Resolution_Block& R = G.Resolution;
  Settings_Block& S = G.Settings;
  std::vector<std::string> o;
  const std::string key = Sections[id].key;
  if (key == "MAIN WINDOW POSITION AND SIZE") {
    o.push_back("  " + num(G.Startup.window_left) + "  " + num(G.Startup.window_top) + "  " + num(G.Startup.window_width) + "  " +
                num(G.Startup.window_height));
  } else if (key == "DIMENSIONS OF ARRAYS") {
    o.push_back("Max_Patterns = " + num(G.Graviel_Params.MaxCourbes) + "   ! maximum number of patterns");
    o.push_back("Max_Points   = " + num(G.Graviel_Params.MaxPoints) + "   ! maximum number of points per pattern");
    o.push_back("Max_Refl     = " + num(G.Graviel_Params.MaxRefl) + "   ! maximum number of reflections");
  } else if (key == "[OPTIONS]") {
    const std::pair<const char*, bool> items[] = {
        // The help key is written as the reader compares it: spelled help_files, it would not be
        // read back and the saved help choice would be lost without a word.
        {"write_log_file", G.Plot_State.log_file},         {"help_file", S.help_file},
        {"sigma_arrays", G.Data_Import.keep_sigmas},        {"skip_exit_message", G.Plot_State.skip_exit_message},
        {"pcr_history", S.pcr_history},         {"locked_cursor", S.locked_cursor},
        {"follow_quorbar_folder", G.Plot_State.follow_quorbar_folder}, {"peak_search_write_d", S.peak_search_write_d},
        {"peak_search_write_2t", S.peak_search_write_2t}};
    for (const auto& [name, on] : items) o.push_back(std::string(name) + " = " + yes_no(on));
  } else if (key == "SHIFT AND OFFSET") {
    o.push_back("shift_x = " + num(S.shift_x));
    o.push_back("shift_y = " + num(S.shift_y));
    o.push_back("offset_x = " + num(S.offset_x));
    o.push_back("offset_y = " + num(S.offset_y));
    o.push_back("prf_tics        = " + fixfmt::F(G.Plot_State.tics_shift, 12, 5) + fixfmt::F(G.Plot_State.tics_interval, 12, 5));
    o.push_back("prf_diff_shift  = " + fixfmt::F(G.Plot_State.prf_diff_shift, 12, 5));
  } else if (key == "PEAK SEARCH DETECTION THRESHOLDS") {
    o.push_back("  " + fixfmt::F(G.Calc_State.peak_critere, 6, 3) + "  " + fixfmt::F(G.Calc_State.shoulder_critere, 6, 3));
  } else if (key == "BACKGROUND THRESHOLD") {
    o.push_back("  " + fixfmt::F(G.Calc_State.background_critere, 6, 3));
  } else if (key == "RUN PROGRAMS") {
    // The standard programs in the order of their numbers, so that the numbers read back alike.
    struct Entry {
      const char* key;
      const std::string* path;
      int position;
    };
    std::vector<Entry> e = {{" Tavrel = ", &G.Links.Tavrel, G.Links.num_tavrel},    {"TV_CONSOLE = ", &G.Links.tv_console, G.Links.num_tv_console},
                            {"      Edit = ", &G.Links.my_editor, G.Links.num_edit}, {"    Dicvol = ", &G.Links.dicvol, G.Links.num_dicvol},
                            {" Nimrax = ", &G.Links.nimrax, G.Links.num_nimrax},     {"     Treor = ", &G.Links.treor, G.Links.num_treor},
                            {"     ITO = ", &G.Links.ito, G.Links.num_ito},          {"SCRIBON = ", &G.Links.scribon, G.Links.num_scribon}};
    std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    // In capitals, as the reader takes the whole line.
    auto kind = [&G](int i) { return i >= 1 && i <= G.Graviel_Params.version.extent(1) ? u_case(trim(G.Graviel_Params.version(i))) : std::string(); };
    for (const Entry& x : e) {
      std::string l = std::string(x.key) + "\"" + trim(*x.path) + "\" !";
      const std::string k = kind(x.position);
      if (!k.empty()) l += "  !  " + k;
      o.push_back(l);
    }
    for (int k = 1; k <= G.Settings_Suite.n_user_programs && k <= G.Graviel_Params.user_progr_name.extent(1); ++k) {
      const Graviel_Params_Block& P = G.Graviel_Params;
      const std::string help = trim(P.user_progr_help(k)), k_text = kind(user_program_entry(k));
      std::string l = trim(P.user_progr_name(k)) + " = \"" + trim(P.user_progr(k)) + "\" ! " + help;
      // With the kind text after a second "!", the reader marks the program as a refinement
      // build whenever its help text begins with "tavrel"; one read from a line without a kind
      // and not so marked is written again in that form, or after a save its runs would be
      // followed by the refinement program's after-run steps.
      const bool marked = l_case(help).rfind("tavrel", 0) == 0;
      if (!(k_text.empty() && marked && P.tavrel_progr(k) == 0)) l += "  !  " + k_text;
      o.push_back(l);
    }
  } else if (key == "SYSTEM APPLICATIONS") {
    const std::pair<const char*, const std::string*> apps[] = {
        {"Browser          = ", &G.Links.system_browser},    {"PostScriptViewer = ", &G.Links.system_PS_viewer},
        {"PDFreader        = ", &G.Links.system_PDF_reader}, {"BMPviewer        = ", &G.Links.system_BMP_viewer},
        {"HGLviewer        = ", &G.Links.system_HGL_viewer}, {"CIFviewer        = ", &G.Links.system_CIF_viewer}};
    for (const auto& [key_text, path] : apps) o.push_back(std::string(key_text) + trim(*path));
  } else if (key == "WEB SITES") {
    for (int k = 1; k <= G.Settings_Suite.n_web_sites && k <= G.Graviel_Params.web_site_name.extent(1); ++k) {
      std::string l = trim(G.Graviel_Params.web_site_name(k)) + " = " + trim(G.Graviel_Params.web_site_address(k));
      if (!trim(G.Graviel_Params.web_site_comment(k)).empty()) l += " ! " + trim(G.Graviel_Params.web_site_comment(k));
      o.push_back(l);
    }
  } else if (key == "AFTER TAVREL RUN") {
    // Three words; of the edit choices the one the run acts on (the editor, on the new file when
    // that is chosen, before the control-file editor).
    const char* edit = G.Links.edit_new ? "edit_new" : G.Links.edit_pcr ? "edit_pcr" : G.Links.edit_scribon ? "edit_scribon" : "no_edit_pcr";
    o.push_back(std::string(" ") + (G.Links.plot_prf ? "plot_prf" : "no_plot_prf") + " " + edit + " " + (G.Links.draw_vzm ? "draw_vzm" : "no_draw_vzm"));
  } else if (key == "EDIT FILES") {
    o.push_back("!    extension                            type");
    const Graviel_Params_Block& P = G.Graviel_Params;
    // Four entries also when fewer are in use: the reader takes the four lines after the header
    // as entries, so the next section's lines would otherwise come back as file types (a
    // type named by the style header of the pattern section).
    for (int k = 1; k <= 4 && k <= P.user_file_extension.extent(1) && k <= P.user_file_name.extent(1); ++k)
      o.push_back(trim("     " + column(trim(P.user_file_extension(k)), 35) + "! " + trim(P.user_file_name(k))));
  } else if (key == "PATTERNS PLOT OPTIONS") {
    curve_entries(o, G.Graviel_Params.set_pattern, G.Graviel_Params.set_pattern.extent(1));
  } else if (key == "PRF PLOT OPTIONS") {
    curve_entries(o, G.Graviel_Params.set_PRF_pattern, 4);
    // The four display options follow the entries, as the reader takes them back.
    o.push_back("write_PRF_filename= " + num(G.Text_Fonts.legend_PRF_filename.write ? 1 : 0));
    o.push_back("write_Y_negative_graduations= " + num(G.Plot_Driver.write_neg_grad ? 1 : 0));
    o.push_back("exclude_CELL_from_title= " + num(G.Data_Import.exclude_cell_from_title ? 1 : 0));
    o.push_back("colored_tics= " + num(G.Plot_Driver.colored_tics ? 1 : 0));
  } else if (key == "CVX PLOT OPTIONS") {
    curve_entries(o, G.Graviel_Params.set_CVX_pattern, 5);
  } else if (key == "[GRID") {
    o.push_back("  " + num(G.Plot_Driver.grille_X ? 1 : 0) + "  " + num(G.Plot_Driver.grille_Y ? 1 : 0));
  } else if (key == "GRADUATIONS") {
    o.push_back("  " + num(G.Plot_Driver.x_nb_grad) + "  " + num(G.Plot_Driver.y_nb_grad) + "  " + num(G.Plot_Driver.x_minor_intervals) + "  " +
                num(G.Plot_Driver.Y_tics_number));
  } else if (key == "TEXT COLORS") {
    const std::pair<const char*, int> c[] = {{"  main title:      ", G.Text_Fonts.legend_main.color}, {"  X legend:        ", G.Text_Fonts.legend_X.color},
                                             {"  Y legend:        ", G.Text_Fonts.legend_Y.color},    {"  X graduations:   ", G.Plot_State.grad_X.color},
                                             {"  Y graduations:   ", G.Plot_State.grad_Y.color},      {"  (hkl) indices:   ", G.Plot_State.indices_hkl.color}};
    for (const auto& [label, colour] : c) o.push_back(label + colour_text(colour));
  } else if (key == "TEXT FONTS") {
    o.push_back(Fonts_Marker);
  } else if (key == "LEGENDS POSITIONS AND ROTATION") {
    // x and y each as a blank and F6.3, the angle as a blank and F5.1.
    const std::pair<const char*, const Legend_Record*> p[] = {{"   X legend:     ", &G.Text_Fonts.legend_X},
                                                              {"   Y legend:     ", &G.Text_Fonts.legend_Y},
                                                              {" main title:     ", &G.Text_Fonts.legend_main},
                                                              {"files names:     ", &G.Text_Fonts.legend_filename}};
    for (const auto& [label, r] : p)
      o.push_back(label + (" " + fixfmt::F(r->position_X, 6, 3)) + " " + fixfmt::F(r->position_Y, 6, 3) + " " +
                  fixfmt::F(r->rotation, 5, 1));
  } else if (key == "FRAME WIDTH") {
    o.push_back("  " + fixfmt::F(G.Plot_Driver.frame_width_set, 5, 2));
  } else if (key == "FRAME FEATURES") {
    const int v[9] = {G.Plot_Driver.frame_line_thickness, G.Plot_Driver.x_tick_width,  G.Plot_Driver.y_tick_width,   G.Plot_Driver.x_minor_width, G.Plot_Driver.y_minor_width,
                      G.Plot_Driver.x_tick_length,        G.Plot_Driver.y_tick_length, G.Plot_Driver.x_minor_length, G.Plot_Driver.y_minor_length};
    std::string l;
    for (int x : v) l += "  " + fixfmt::I(x, 3);
    o.push_back(l);
  } else if (key == "MY WAVELENGTHS") {
    // A fourth value read from the line is written after the ratio, so that it reads back.
    std::string l = "  " + num(S.alpha1) + "  " + num(S.alpha2) + "  " + num(S.ratio_I);
    if (S.wavelength_4 != 0.0) l += "  " + num(S.wavelength_4);
    o.push_back(l);
  } else if (key == "MY RESOLUTION PARAMETERS") {
    o.push_back("! HG**2= U.tan**2(theta) + V.tan(theta) + W");
    o.push_back("! HL   = X.tan(theta) + Y/cos(theta) + Z");
    // Four values give IRESO -2 on reading, six IRESO 1; a resolution file read after them sets
    // IRESO itself.
    if (R.resolution_given) {
      const bool four = RF.irf_file_name.empty() ? R.IRESO == -2 : R.my_X == 0.0 && R.my_Y == 0.0;
      std::string l = "  " + num(R.my_U) + "  " + num(R.my_V) + "  " + num(R.my_W);
      l += four ? "  " + num(R.my_Z) : "  " + num(R.my_X) + "  " + num(R.my_Y) + "  " + num(R.my_Z);
      o.push_back(l);
    }
  } else if (key == "MY IRF FILE") {
    const std::string irf = quoted_if_split(trim(RF.irf_file_name));
    if (!irf.empty()) o.push_back("  " + num(R.IRESO) + "  " + irf);
  } else if (key == "DETERMINATION OF INTRINSIC PROFILE COMPONENTS") {
    o.push_back(yes_no(G.Graviel_Params.intrinsic_profile));
  } else if (key == "DATA FILES EXTENSIONS") {
    o.push_back("! format_number   extension                            type");
    const Graviel_Params_Block& P = G.Graviel_Params;
    for (int k = 1; k <= 16 && k <= P.graviel_data_file.extent(1); ++k) {
      // The description follows the "!" at once: the reader keeps the first 37 characters after it.
      const std::string filter = quoted_if_split(trim(P.graviel_data_file(k).extension));
      o.push_back(trim(fixfmt::I(k, 8) + "          " + column(filter, 37) + "!" + adjustl(P.graviel_data_file(k).type)));
    }
  } else if (key == "MY DEFAULT FORMATS") {
    o.push_back("  " + num(S.my_PAT_default_format) + "  " + num(S.my_RAW_data_default_format) + "  " + num(S.my_PROF_default_format));
  } else if (key == "COMMAND LINE DEFAULT FORMATS") {
    o.push_back("  " + num(G.Plot_State.my_cmd_line_default_format_dat) + "  " + num(G.Plot_State.my_cmd_line_default_format_uxd) + "  " +
                num(G.Plot_State.my_cmd_line_default_format_prf));
  } else if (key == "DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL") {
    const int v = G.Data_Import.plot_intensity_stl ? 2 : G.Data_Import.plot_flipping_ratio ? 3 : 1;
    o.push_back("  " + num(G.Pattern_Readers.sort_by_x ? -v : v) + "  " + num(G.Graviel_Params.mic_command_line_plot));
  } else if (key == "BACKGROUND SCREEN") {
    o.push_back("  background screen color: " + colour_text(G.Plot_State.back_screen_color));
    o.push_back("  background text color:   " + colour_text(G.Plot_State.back_text_color));
    o.push_back("  background plot color:   " + colour_text(G.Plot_State.back_plot_color));
    o.push_back("  plot frame color:        " + colour_text(G.Plot_State.frame_color));
  } else if (key == "EXCLUDED REGION COLOR") {
    o.push_back(colour_text(S.excluded_region_color));
  }
  return o;
}

std::vector<std::string> file_lines(Graviel_Job& G, const std::vector<Old_Section>& old) {
  std::vector<std::string> out = {"!**************************************************",
                                  "!*                                                *",
                                  "!*     Settings of the plotting program Graviel    *",
                                  "!*                                                *",
                                  "!**************************************************"};
  auto copy = [&](const Old_Section& s) {
    out.push_back("");
    out.insert(out.end(), s.lines.begin(), s.lines.end());
    while (!out.empty() && trim(out.back()).empty()) out.pop_back();
  };
  for (int id = 0; id < N_Sections; ++id) {
    const Section& s = Sections[id];
    if (s.kind == Kind::Made) {
      if (std::string(s.key) == "DIMENSIONS OF ARRAYS" && G.Graviel_Params.MaxCourbes <= 0) {
        for (const Old_Section& o : old)
          if (o.id == id) copy(o);
        continue;
      }
      if (std::string(s.key) != "TEXT FONTS") {
        out.push_back("");
        out.push_back(s.title);
      }
      const std::vector<std::string> body = made_body(G, id);
      out.insert(out.end(), body.begin(), body.end());
    }
  }
  for (const Old_Section& o : old)
    if (o.id < 0) copy(o);
  out.push_back("");
  return out;
}

}  // namespace

bool save_graviel_setup(Graviel_Job& G, bool report) {
  const std::string name = trim(G.Plot_State.graviel_file_setup);
  if (name.empty()) return false;
  const std::vector<Old_Section> old = platform::file_exists(name) ? old_sections(name) : std::vector<Old_Section>{};
  const std::vector<std::string> lines = file_lines(G, old);
  auto fail = [&] {
    push_kit::Message_Box(" => Error writing file: " + name + " (" + output_failure_reason(G, Setup_Unit) + ")",
                          "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
    return false;
  };
  if (open_output_unit(G, Setup_Unit, name, file_units::Mode::Replace) != file_units::IO_OK) return fail();
  for (const std::string& l : lines) {
    if (l == Fonts_Marker) {
      write_text_fonts(G, "set", Setup_Unit);
      continue;
    }
    file_units::write_line(Setup_Unit, l);
  }
  if (file_units::close(Setup_Unit) != file_units::IO_OK) return fail();
  if (report)
    G.Plot_State.info_box = push_kit::Message_Box(" Current settings saved in " + name, "Graviel message:", platform::Buttons_OK,
                                     platform::Icon_Information);
  return true;
}

}  // namespace graviel
