// Screenshot test of the plotting program on a real (virtual) display: refines the PbSO4 X-ray
// and neutron examples and the MnO time-of-flight example with the refinement program, shows each
// profile file as the Rietveld
// plot (whole range, then a box zoom), saves PNG screenshots into the folder given and checks
// that the observed points, the difference curve and the reflection ticks show by their colours.
// Exit status 77 (skipped) when an example's data file is not available.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/text_windows.h"
#include "graviel/calc/resolution.h"
#include "graviel/dialogs/resolution_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/shell/command_line.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/startup.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/gl_view.h"
#include "platform/core/resources.h"
#include "platform/core/text_marks.h"
#include "platform/qt/qt_backend.h"

namespace fs = std::filesystem;

namespace {

bool refine(const fs::path& run, const std::string& example, const std::string& code, const std::string& data) {
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / example;
  if (!fs::exists(src / data)) return false;
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy_file(src / (code + ".pcr"), run / (code + ".pcr"));
  fs::copy_file(src / data, run / data);
  platform::Process_Request r;
  r.argv = {TAVREL_EXE, code, data};
  r.folder = run.string();
  r.output_file = (run / "run.log").string();
  platform::spawn_process(r);
  return fs::exists(run / (code + ".prf"));
}

// The two jobs of the time-of-flight example: the simulation, then the refinement of it.
bool refine_tof(const fs::path& run) {
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / "mno_tof";
  if (!fs::exists(src / "mnotoffit.pcr")) return false;
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy_file(src / "mnotofsim.pcr", run / "mnotofsim.pcr");
  fs::copy_file(src / "mnotoffit.pcr", run / "mnotoffit.pcr");
  for (const std::vector<std::string>& argv : {std::vector<std::string>{TAVREL_EXE, "mnotofsim"},
                                               std::vector<std::string>{TAVREL_EXE, "mnotoffit", "mnotofsim.sim"}}) {
    platform::Process_Request r;
    r.argv = argv;
    r.folder = run.string();
    r.output_file = (run / "run.log").string();
    platform::spawn_process(r);
  }
  return fs::exists(run / "mnotoffit.prf");
}

// Shows the profile file and saves the whole range and a zoom on its strongest region.
bool shoot(graviel::Graviel_Job& G, const fs::path& prf, const fs::path& out, const std::string& name) {
  using namespace graviel;
  reinitialisation(G);
  G.Plot_State.current_file_name = prf.string();
  int error = 0;
  lecture_fichier_cmd(G, 101, error);
  if (!G.Plot_State.Lecture_ok) {
    std::fprintf(stderr, "%s: the profile file was not read\n", prf.c_str());
    return false;
  }
  dessin(G);
  modification_menus(G);
  platform::qt_process_events();
  bool ok = true;
  const auto check = [&](const std::string& png) {
    if (!platform::save_screenshot(0, png)) {
      std::fprintf(stderr, "could not save %s\n", png.c_str());
      return false;
    }
    const int red = platform::png_colour_count(png, platform::rgb(255, 0, 0));
    const int blue = platform::png_colour_count(png, platform::rgb(0, 0, 255));
    const int green = platform::png_colour_count(png, platform::rgb(0, 128, 0), 30);
    std::printf("screenshot %s: red %d, blue %d, green %d pixels\n", png.c_str(), red, blue, green);
    return red > 50 && blue > 50 && green > 20;
  };
  ok = check((out / (name + "_rietveld.png")).string()) && ok;
  // A box over the first sixth of the pattern, from just above the ticks to the top.
  const double f0 = G.Plot_Driver.frame_left + 0.05 * (G.Plot_Driver.frame_right - G.Plot_Driver.frame_left);
  const double f1 = G.Plot_Driver.frame_left + 0.22 * (G.Plot_Driver.frame_right - G.Plot_Driver.frame_left);
  mouse_zoom(G, Mouse_Drag_End, 0, 0, f0, G.Plot_Driver.frame_top, f1, G.Plot_Driver.frame_bottom);
  platform::qt_process_events();
  ok = check((out / (name + "_rietveld_zoom.png")).string()) && ok;
  // A click on the first reflection tick of the zoom names it and highlights it.
  for (int k = 1; k <= G.Graviel_Params.nombre_de_points(4); ++k) {
    if (G.Graviel_Params.X(k, 4) < G.Plot_Driver.first_X || G.Graviel_Params.X(k, 4) > G.Plot_Driver.last_X) continue;
    double fx = 0, fy = 0;
    get_coord_pixel(G, "X", G.Graviel_Params.X(k, 4), fx);
    get_coord_pixel(G, "Y", G.Graviel_Params.Y(k, 4), fy);
    G.Plot_State.sup_file = 1;
    // The click opens the pop-up list of what it names: pictured, then closed.
    platform::qt_close_next_popup((out / (name + "_reflection_popup.png")).string());
    mouse_zoom(G, Mouse_Left_Click, fx, fy);
    platform::qt_process_events();
    std::printf("%s: %d reflection(s) under the click\n", name.c_str(), G.Identification.popup_item_count);
    ok = G.Identification.popup_item_count >= 1 && check((out / (name + "_reflection_click.png")).string()) && ok;
    break;
  }
  init_grad(G);
  // The same plot in d spacing through the X-space command, when every drawn curve has its
  // wavelength (a missing one would be asked in a dialog).
  bool known = G.Plot_State.data_2theta;
  for (int p = 1; p <= G.Plot_State.Npat; ++p) known = known && (!G.Graviel_Params.trace_pattern(p) || G.Graviel_Params.longueur_d_onde(p) > 0.1);
  if (known) {
    rw_control(G, 504);
    platform::qt_process_events();
    ok = G.Plot_State.X_space == 3 && check((out / (name + "_rietveld_d.png")).string()) && ok;
    rw_control(G, 502);
  }
  return ok;
}

// The resolution curves of command 624 (Gaussian, Lorentzian and total widths over 10 to 150
// degrees) from parameters typed into its dialog; the run's notices are answered with OK.
bool shoot_resolution(graviel::Graviel_Job& G, const fs::path& out) {
  using namespace graviel;
  reinitialisation(G);
  platform::Backend& b = platform::backend();
  const auto box = b.message_box;
  const auto dialog = b.run_dialog;
  b.message_box = [](const platform::Box_Request&) { return platform::Answer_Yes; };
  b.run_dialog = [dialog](platform::Dialog_Store& d) {
    if (d.id != IRF_HG_HL_Dialog) return dialog(d);
    const std::pair<int, const char*> typed[] = {{105, "0.004"}, {107, "-0.002"}, {109, "0.003"}, {111, "0.01"},
                                                 {113, "0.02"},  {115, "0.005"},  {117, "10"},    {119, "150"}};
    for (const auto& [id, text] : typed)
      if (platform::Field* f = d.field(id)) f->text = text;
    return 1;
  };
  rw_control(G, 624);
  b.message_box = box;
  b.run_dialog = dialog;
  platform::qt_process_events();
  const std::string png = (out / "graviel_resolution_curves.png").string();
  if (G.Plot_State.Npat != 3 || !platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "the resolution curves were not drawn (%d curves)\n", G.Plot_State.Npat);
    return false;
  }
  const int blue = platform::png_colour_count(png, platform::rgb(0, 0, 255));
  const int red = platform::png_colour_count(png, platform::rgb(255, 0, 0));
  const int green = platform::png_colour_count(png, platform::rgb(0, 128, 0), 30);
  std::printf("screenshot %s: blue %d, red %d, green %d pixels\n", png.c_str(), blue, red, green);
  return blue > 50 && red > 50 && green > 50;
}

// The first n counts of the PbSO4 X-ray data (after its two header lines).
std::vector<double> pbso4_counts(std::size_t n) {
  std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA");
  std::string l;
  std::getline(in, l);
  std::getline(in, l);
  std::vector<double> c;
  for (double v; c.size() < n && in >> v;) c.push_back(v);
  return c;
}

// Segments of the PbSO4 X-ray counts as XY files: n points of 0.05 degrees from start.
fs::path write_segment(const fs::path& dir, const std::string& name, int skip, int n, double scale) {
  const std::vector<double> c = pbso4_counts(static_cast<std::size_t>(skip + n));
  const fs::path f = dir / name;
  std::ofstream out(f);
  for (int i = skip; i < static_cast<int>(c.size()); ++i) out << 10.0 + 0.05 * i << " " << scale * c[static_cast<std::size_t>(i)] << "\n";
  return f;
}

int pen_pixels(const std::string& png, int colour) {
  return platform::png_colour_count(png, platform::rgb(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255), 30);
}

// Error bars of counting statistics on a short segment, then a pseudo-3D stack of five
// segments with the negative offsets (hidden parts masked).
bool shoot_series(graviel::Graviel_Job& G, const fs::path& out) {
  using namespace graviel;
  reinitialisation(G);
  G.Plot_State.current_file_name = write_segment(out, "segment.xy", 340, 40, 1.0).string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  if (!G.Plot_State.Lecture_ok) return false;
  G.Graviel_Params.sigma(1) = 1;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(1); ++i) G.Graviel_Params.sigY(i, 1) = 4.0 * std::sqrt(std::max(1.0, G.Graviel_Params.Y(i, 1)));
  G.Graviel_Params.pattern(1).type = 4;
  G.Graviel_Params.pattern(1).size = 2.0;
  rw_control(G, 213);  // error bars on
  platform::qt_process_events();
  const std::string bars = (out / "graviel_error_bars.png").string();
  bool ok = platform::save_screenshot(0, bars);
  const int bar_pixels = ok ? pen_pixels(bars, G.Graviel_Params.pattern(1).color < 0 ? 0 : G.Graviel_Params.pattern(1).color) : 0;
  std::printf("screenshot %s: %d pixels of the pattern's pen\n", bars.c_str(), bar_pixels);
  ok = ok && bar_pixels > 200;
  rw_control(G, 213);

  // Two segments with error bars under a main title, the turned Y legend and the file-name list
  // with each pattern's sample.
  reinitialisation(G);
  for (int k = 1; k <= 2; ++k) {
    G.Plot_State.Npat = k - 1;
    G.Plot_State.current_file_name = write_segment(out, "scan" + std::to_string(k) + ".xy", 330, 60, 0.6 + 0.4 * k).string();
    G.Plot_State.Num_file_format = 1;
    lecture_fichier(G);
    if (!G.Plot_State.Lecture_ok) return false;
    G.Graviel_Params.sigma(k) = 1;
  }
  // The sigmas of counting statistics, in the pattern's own column where the store keeps one per
  // pattern (else the one column holds the first pattern's).
  for (int k = 1; k <= std::min(2, G.Graviel_Params.sigY.extent(2)); ++k)
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(k) && i <= G.Graviel_Params.sigY.extent(1); ++i)
      G.Graviel_Params.sigY(i, k) = 3.0 * std::sqrt(std::max(1.0, G.Graviel_Params.Y(i, k)));
  G.Text_Fonts.legend_main.text = "PbSO4, two scans with counting errors";
  G.Text_Fonts.legend_Y.text = "Counts";
  G.Text_Fonts.legend_filename.write = true;
  rw_control(G, 213);
  platform::qt_process_events();
  const std::string legends = (out / "graviel_legends_error_bars.png").string();
  const bool shot = platform::save_screenshot(0, legends);
  const int second = shot ? pen_pixels(legends, G.Graviel_Params.pattern(2).color < 0 ? 0 : G.Graviel_Params.pattern(2).color) : 0;
  std::printf("screenshot %s: %d pixels of the second pattern's pen\n", legends.c_str(), second);
  ok = ok && shot && second > 200;
  rw_control(G, 213);

  reinitialisation(G);
  for (int k = 1; k <= 5; ++k) {
    G.Plot_State.Npat = k - 1;
    G.Plot_State.current_file_name = write_segment(out, "stack" + std::to_string(k) + ".xy", 100 + 40 * k, 500, 1.0 + 0.1 * k).string();
    G.Plot_State.Num_file_format = 1;
    lecture_fichier(G);
    if (!G.Plot_State.Lecture_ok) return false;
  }
  dessin(G);
  rw_control(G, 207);
  platform::qt_process_events();
  const std::string stack = (out / "graviel_pseudo3d.png").string();
  const bool saved = platform::save_screenshot(0, stack);
  const int red = saved ? platform::png_colour_count(stack, platform::rgb(255, 0, 0), 30) : 0;
  std::printf("screenshot %s: red %d pixels, hidden parts %s\n", stack.c_str(), red, G.Plot_State.hidden_part ? "drawn" : "masked");
  return ok && saved && red > 500 && !G.Plot_State.hidden_part;
}

// The profile fit of command 614 on the 124 and 314 reflections of the PbSO4 X-ray counts, from
// a .PIK file chosen through the file dialog: the CVX result with its observed points, fitted
// curve, difference and the fitted positions.
bool shoot_fit(graviel::Graviel_Job& G, const fs::path& out) {
  using namespace graviel;
  reinitialisation(G);
  {
    // The counts of 64 to 66 degrees at the file's own step of 0.025 degrees.
    const std::vector<double> c = pbso4_counts(2241);
    std::ofstream xy(out / "fit_segment.xy");
    for (std::size_t i = 2160; i < c.size(); ++i) xy << 10.0 + 0.025 * static_cast<double>(i) << " " << c[i] << "\n";
  }
  {
    std::ofstream pik(out / "pbso4_fit.pik");
    pik << "TITLE PbSO4 124 and 314\nDATA fit_segment.xy\nFORMAT 1\nJOB CW\nCYCLES 60\n"
           "WAVE 1.54056 1.54433 0.5 0\nASYM 0 0 0 0\nPROFILE 0 0 0 0 0.01 0 0 0 0.5 0 0 0\n"
           "BACKGROUND 64.35 110 1 65.58 110 1\nPEAKS 2\n64.68 150 0 0 1 1 1 1\n65.30 100 0 0 1 1 1 1\n";
  }
  platform::Backend& b = platform::backend();
  const auto select = b.select_file;
  const auto box = b.message_box;
  const std::string chosen = (out / "pbso4_fit.pik").string();
  b.select_file = [chosen](const platform::File_Request&) { return std::optional<std::string>(chosen); };
  b.message_box = [](const platform::Box_Request&) { return platform::Answer_No; };
  rw_control(G, 614);
  b.select_file = select;
  b.message_box = box;
  platform::qt_process_events();
  const std::string png = (out / "graviel_profile_fit.png").string();
  if (G.Plot_State.Npat != 5 || !platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "the profile fit was not shown (%d patterns)\n", G.Plot_State.Npat);
    return false;
  }
  const int red = platform::png_colour_count(png, platform::rgb(255, 0, 0), 30);
  const int blue = platform::png_colour_count(png, platform::rgb(0, 0, 255), 30);
  std::printf("screenshot %s: red %d, blue %d pixels; fitted %d peaks\n", png.c_str(), red, blue, G.Graviel_Params.nombre_de_points(5));
  return G.Graviel_Params.nombre_de_points(5) == 2 && red + blue > 200;
}

}  // namespace

// The PbSO4 X-ray plot in d space kept in a plot file, exported as a bitmap and as PostScript,
// then shown again from the plot file after a reset.
bool shoot_plot_file(graviel::Graviel_Job& G, const fs::path& prf, const fs::path& out) {
  using namespace graviel;
  reinitialisation(G);
  G.Plot_State.current_file_name = prf.string();
  int error = 0;
  lecture_fichier_cmd(G, 101, error);
  if (!G.Plot_State.Lecture_ok) return false;
  dessin(G);
  rw_control(G, 504);
  platform::qt_process_events();
  const fs::path gvz = out / "graviel_pbso4.gvz", bmp = out / "graviel_pbso4_export.bmp";
  bool ok = write_gvz_file(G, gvz.string());
  create_bmp_file(G, bmp.string());
  G.Plot_State.data_directory = out.string() + "/";
  create_postscript_file(G, "CMD");
  std::ifstream b(bmp, std::ios::binary), ps(out / "graviel_eps.EPS", std::ios::binary);
  const std::string bits((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
  std::string head;
  std::getline(ps, head);
  // The bitmap is the plot area as on the screen: its size, and no menu grey in its top row.
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 2; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bits[at + static_cast<std::size_t>(k)]);
    return v;
  };
  const bool is_bmp = bits.size() > 54 && bits.compare(0, 2, "BM") == 0;
  const std::uint32_t width = is_bmp ? u32(18) : 0, height = is_bmp ? u32(22) : 0, row = (3 * width + 3) & ~3u;
  const auto [vw, vh] = platform::gl_view_size(0);
  int grey = 0;
  if (is_bmp && bits.size() >= 54 + std::size_t(row) * height && height > 0)
    for (std::uint32_t x = 0; x < width; ++x) grey += u32(54 + std::size_t(row) * (height - 1) + 3 * x) == 0xEFEFEF;
  const bool plot_only = is_bmp && int(width) == vw && int(height) == vh && grey == 0;
  const bool exported = plot_only && head.rfind("%!PS-Adobe", 0) == 0;
  std::printf("exports %s (%ux%u, plot area %dx%d, %d grey pixels on top), %s: %s\n", bmp.c_str(), width, height, vw,
              vh, grey, (out / "graviel_eps.EPS").c_str(), exported ? "written" : "missing");
  reinitialisation(G);
  G.Plot_State.current_file_name = gvz.string();
  lecture_fichier_gvz(G, "GVZ");
  dessin(G);
  platform::qt_process_events();
  const std::string png = (out / "graviel_gvz_reloaded.png").string();
  ok = ok && G.Plot_State.Lecture_ok && G.Plot_State.X_space == 3 && platform::save_screenshot(0, png);
  const int red = ok ? platform::png_colour_count(png, platform::rgb(255, 0, 0)) : 0;
  std::printf("screenshot %s: red %d pixels, X space %d\n", png.c_str(), red, G.Plot_State.X_space);
  rw_control(G, 502);
  return ok && exported && red > 50;
}

// The settings viewer (command 1122) with a line marked in it, shown as the selection; the text
// windows' handler then copies the mark to the clipboard and clears it.
bool shoot_marked_settings(graviel::Graviel_Job& G, const fs::path& out) {
  using namespace graviel;
  const fs::path set = out / "graviel_settings_view.set";
  {
    std::ofstream f(set);
    f << "[DIMENSIONS OF ARRAYS]\nMax_Patterns =     12 ! max. number of patterns\n"
         "Max_Points   =  20000 ! max. number of data points\n";
  }
  const std::string keep = G.Plot_State.graviel_file_setup;
  G.Plot_State.graviel_file_setup = set.string();
  rw_control(G, 1122);
  G.Plot_State.graviel_file_setup = keep;
  const int h = G.Help_Texts.graviel_set_window;
  const platform::Window* w = platform::window(h);
  if (!w) return false;
  const std::string marked = "Max_Patterns =     12";
  const std::size_t at = w->text.find(marked);
  platform::set_text_mark(h, at, at + marked.size());
  platform::qt_process_events();
  const std::string png = (out / "graviel_settings_marked.png").string();
  const bool shot = platform::save_screenshot(h, png);
  platform::Event e;
  e.type = platform::Event_Text_Marked;
  e.window = h;
  drag_proc(e);
  const bool copied = platform::clipboard_text() == marked && !platform::window(h)->mark;
  std::printf("screenshot %s: %s; clipboard \"%s\"\n", png.c_str(), shot ? "saved" : "missing",
              platform::clipboard_text().c_str());
  platform::close_window(h);
  return shot && copied;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: graviel_smoke <folder for the screenshots>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path xray = out / "graviel_xray", neutron = out / "graviel_neutron", tof = out / "graviel_tof";
  if (!refine(xray, "pbso4_xray", "pbso4", "PBSO4.XRA") || !refine(neutron, "pbso4_neutron", "pbso4n", "PBSO4.CWN") ||
      !refine_tof(tof)) {
    std::printf("graviel_smoke: an example or its refinement is not available; skipped\n");
    return 77;
  }
  setenv("GRAVIEL", xray.c_str(), 1);
  setenv("HOME", xray.c_str(), 1);
  fs::current_path(xray);

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("graviel.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  using namespace graviel;
  // The run's job (on the heap), the current one of the windowing callbacks.
  const auto job = std::make_unique<Graviel_Job>();
  Graviel_Job& G = *job;
  Current_Graviel = &G;
  start_up(G);
  G.Plot_State.run_Graviel_by_command_line = true;  // the window without its loop
  rw_main(G);
  // The start screen: the introduction on the settings' background colour.
  platform::qt_process_events();
  const std::string start_png = (out / "graviel_start.png").string();
  bool ok = platform::save_screenshot(0, start_png);
  const int background = ok ? platform::png_colour_count(start_png, G.Plot_State.back_screen_color) : 0;
  std::printf("screenshot %s: background %d pixels\n", start_png.c_str(), background);
  if (background == 0) {
    std::fprintf(stderr, "the start screen does not show the background colour\n");
    ok = false;
  }
  ok = shoot(G, xray / "pbso4.prf", out, "graviel_pbso4_xray") && ok;
  ok = shoot(G, neutron / "pbso4n.prf", out, "graviel_pbso4_neutron") && ok;
  ok = shoot(G, tof / "mnotoffit.prf", out, "graviel_mno_tof") && ok;
  ok = shoot_resolution(G, out) && ok;
  ok = shoot_series(G, out) && ok;
  ok = shoot_fit(G, out) && ok;
  ok = shoot_plot_file(G, xray / "pbso4.prf", out) && ok;
  ok = shoot_marked_settings(G, out) && ok;
  return ok ? 0 : 1;
}
