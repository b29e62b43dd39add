// Screenshot test of graviel-2006 on a real (virtual) display: writes a temperature series of 50
// patterns as XYSIGMA files, loads them as the open command does, and saves PNG images of the
// empty window, the curves, the contour map, the 3-D curves and the 3-D surface into the folder
// given. Each image must show the colours its plot draws, and the main window (at the program's
// own size) keeps its plot's height under tool bars of any number of rows.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/dialogs/peak_search.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/graphics/model3d.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/prf_file.h"
#include "text/fixed_format.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/main_window/main_window.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/qt/qt_backend.h"
#include "graviel2006/job/graviel2006_job.h"

namespace fs = std::filesystem;
using namespace graviel2006;

namespace {

// Two peaks that move apart as the temperature rises, on a flat background.
void write_series(const fs::path& dir) {
  for (int k = 1; k <= 50; ++k) {
    std::ofstream out(dir / ("t" + std::to_string(1000 + k) + ".xys"));
    out << "Series pattern " << k << "\n";
    for (int i = 0; i < 2000; ++i) {
      const double x = 10.0 + 0.04 * i;
      const double c1 = 40.0 - 0.05 * k, c2 = 50.0 + 0.08 * k;
      const double y = 100.0 + 2000.0 * std::exp(-0.5 * std::pow((x - c1) / 0.3, 2)) +
                       (500.0 + 30.0 * k) * std::exp(-0.5 * std::pow((x - c2) / 0.4, 2));
      out << x << ' ' << y << ' ' << std::sqrt(y) << '\n';
    }
  }
}

// A calculated pattern of two phases in the tab layout of the refinement program.
void write_prf(const fs::path& file) {
  std::ofstream out(file);
  const std::string tab = "\t";
  std::vector<double> x, yo, yc;
  for (int i = 0; i < 1500; ++i) {
    const double t = 10.0 + 0.05 * i;
    double c = 200.0;
    for (double p : {22.0, 31.5, 38.2, 45.0, 52.7, 61.3, 70.1, 78.4}) c += 3000.0 * std::exp(-0.5 * std::pow((t - p) / 0.12, 2));
    x.push_back(t), yc.push_back(c), yo.push_back(c + 40.0 * std::sin(7.0 * t));
  }
  out << "Two-phase test    CELL: 5.0 5.0 5.0\n";
  out << fixfmt::write("(i3,i7,5f12.5,i5)", 2, 1500, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0) << "\n";
  out << "     5     3     0     0     0\n";
  out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < 1500; ++i)
    out << fixfmt::write("(f12.4,4(a,f8.1))", x[i], tab, yo[i], tab, yc[i], tab, yo[i] - yc[i], tab, 200.0) << "\n";
  const int m = static_cast<int>(3240.0 / 16.0);
  const double pos[8] = {22.0, 31.5, 38.2, 45.0, 52.7, 61.3, 70.1, 78.4};
  for (int r = 0; r < 8; ++r) {
    const int phase = r < 5 ? 1 : 2;
    out << fixfmt::F(pos[r], 12, 4) << tab << std::string(8, ' ') << tab << std::string(8, ' ') << tab << std::string(8, ' ')
        << tab << std::string(8, ' ') << fixfmt::write("(a,i8,a,3i3,a,2i3)", tab, (1 - phase) * m, tab + "(", 1, r, 0, ")" + tab, 0, 0)
        << "\n";
  }
}

// The main window's plot keeps the height the window was given less one row of tool bars, the
// menu and the status bar (80 pixels), however many rows the screen's width makes of the bars.
bool plot_keeps_its_height(const Graviel2006_Job& G, const char* what) {
  platform::qt_process_events();
  pull_kit::IGrSelect(pull_kit::Target_Window, 0);
  const int height = pull_kit::WInfoDrawable(2);
  std::printf("%s: the plot is %d of the window's %d pixels high\n", what, height, G.Config.Window_Height);
  return height >= G.Config.Window_Height - 80;
}

bool shot(const fs::path& out, const std::string& name, int colour, int at_least, int window = 0) {
  platform::qt_process_events();
  const std::string png = (out / name).string();
  if (!platform::save_screenshot(window, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return false;
  }
  const int n = platform::png_colour_count(png, colour, 40);
  std::printf("%s: %d pixels of the plot's colour\n", png.c_str(), n);
  return n >= at_least;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: graviel2006_smoke <folder for the screenshots>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "graviel2006_run";
  fs::remove_all(run);
  fs::create_directories(run);
  write_series(run);
  fs::current_path(run);

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("graviel-2006.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  auto job = std::make_unique<graviel2006::Graviel2006_Job>();
  graviel2006::Graviel2006_Job& G = *job;
  init_configure(G);
  Set_MultiFile_Titles(G);
  Open_Main_Window(G);  // at the program's own size
  Close_All_Profiles(G);
  Set_Menus_None(G);
  Plot_Empty(G);
  bool ok = shot(out, "graviel2006_empty.png", G.Config.Empty_Background_Colour, 10000);
  for (int k = 1; k <= 50; ++k) Open_Data_Files(G, (run / ("t" + std::to_string(1000 + k) + ".xys")).string());
  std::printf("profiles loaded: %d\n", G.Store.nperfiles);
  ok = ok && G.Store.nperfiles == 50;
  Plot_ReMake(G);
  ok = shot(out, "graviel2006_curves.png", 255, 200) && ok;  // red: the first profile's colour
  ok = plot_keeps_its_height(G, "patterns") && ok;
  std::string message;
  ok = Prepare_Graph2DContour(G, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, 1, G.Store.nperfiles, message) == 0 && ok;
  Set_Menus_Graph2DContour(G);
  Plot_Graph2DContour(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, 1, G.Store.nperfiles);
  ok = shot(out, "graviel2006_contour.png", G.Preferences.DisplayPreferences.ContourMinZColour, 500) && ok;  // the lowest line
  G.Preferences.DisplayPreferences.ContourType = 5;  // filled bands at the preference's levels, with their key
  Plot_Graph2DContour(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, 1, G.Store.nperfiles);
  ok = shot(out, "graviel2006_contour_filled.png", G.Preferences.DisplayPreferences.FillColours[0], 1000) && ok;
  Set_Menus_Graph3D(G);
  G.View.Rotation3D = Graph3D_Rotation, G.View.Elevation3D = Graph3D_Elevation;  // the view the menu opens with
  Plot_Redraw(G);
  ok = shot(out, "graviel2006_3d_curves.png", 255, 100) && ok;
  Set_Menus_Graph3DSurf(G);
  G.View.Rotation3D = Graph3DSurf_Rotation, G.View.Elevation3D = Graph3D_Elevation;  // the view the menu opens with
  Plot_Redraw(G);
  ok = shot(out, "graviel2006_3d_surface.png", G.Preferences.DisplayPreferences.SurfaceMinZColour, 1000) && ok;
  // The other surface types: one colour shaded, graduated colours, eight steps, the lattice
  // alone (each frame's back wall in its lightest shading grey).
  const struct {
    int type;
    const char* name;
  } surfaces[] = {{2, "graviel2006_3d_surface_uniform.png"}, {3, "graviel2006_3d_surface_graduated.png"},
                  {4, "graviel2006_3d_surface_variable.png"}, {5, "graviel2006_3d_surface_lattice.png"}};
  for (const auto& s : surfaces) {
    G.Preferences.DisplayPreferences.SurfaceType = s.type;
    Plot_Redraw(G);
    ok = shot(out, s.name, platform::rgb(192, 192, 192), 500) && ok;
  }
  G.Preferences.DisplayPreferences.SurfaceType = 1;
  // The automatic peak search on the first pattern of the series: its peaks marked over the plot.
  Set_Menus_Single(G);
  Search_Result found;
  Auto_Peak_Detect(G, Slot(G, 1).pattern, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, " ", found);
  for (int i = 0; i < found.count; ++i) G.Indexing.PeakList.peaks.push_back({found.x[i], found.y[i], found.bkg[i]});
  std::printf("peaks found: %d\n", found.count);
  ok = found.count == 2 && ok;
  int peaks_mode = 2;
  Set_MoveMode_Menus(G, peaks_mode);
  for (int k = 2; k <= G.Store.nperfiles; ++k) G.Store.ProfileShown[static_cast<std::size_t>(k - 1)] = false;
  Calc_Global_YRange(G);
  Plot_Redraw(G);
  ok = shot(out, "graviel2006_peaks.png", 0, 50) && ok;
  G.Store.ProfileShown.assign(MaxProfiles, true);
  // The 3-D model window of the grid around the two peaks, lit, seen from its opening angles.
  ok = Prepare_Graph2DContour(G, 34.0, 58.0, 1, G.Store.nperfiles, message) == 0 && ok;
  G.Store.Plot_Mode = "graph3dsurf";
  Model3D_Open(G);
  platform::qt_process_events();
  {
    const std::string png = (out / "graviel2006_model3d.png").string();
    const bool saved = platform::save_screenshot(G.Model3D_View.Model3D.Model3D_Handle, png);
    const int n = saved ? platform::png_colour_count(png, G.Model3D_View.Model3D.Model_Colour, 60) : 0;
    std::printf("%s: %d pixels near the model's colour\n", png.c_str(), n);
    ok = saved && n >= 500 && ok;
  }
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
  pull_kit::IGrSelect(pull_kit::Target_Window, 0);
  // A calculated pattern: observed, calculated and difference curves with the ticks of two phases.
  write_prf(run / "job.prf");
  Close_All_Profiles(G);
  Set_Menus_None(G);
  Open_Prf_File(G, (run / "job.prf").string());
  Plot_ReMake(G);
  ok = G.Store.nperfiles == 1 && G.Store.ProfilePRFloaded && ok;
  ok = shot(out, "graviel2006_prf.png", G.Preferences.DisplayPreferences.ReflColour, 50) && ok;  // the reflection ticks
  ok = plot_keeps_its_height(G, "calculated pattern") && ok;
  // The generic-graphics window: two curves of a generic data file, one with error bars, and
  // their legend.
  {
    std::ofstream gdf(run / "cell.gdf");
    gdf << "TITLE Cell volume of the series\nN_PLOTS 2\nLEGEND_X Temperature (K)\nLEGEND_Y Volume (A3)\n";
    gdf << "{/ heating\nerrbar\nlegend\nN_POINTS 12\n";
    for (int i = 0; i < 12; ++i) gdf << 10 + 25 * i << ' ' << 300 + 0.02 * i * i << " 0.4\n";
    gdf << "/}\n{/ cooling\nmarker\nN_POINTS 12\n";
    for (int i = 0; i < 12; ++i) gdf << 10 + 25 * i << ' ' << 299 + 0.025 * i * i << "\n";
    gdf << "/}\n";
  }
  pull_kit::Child_Window spec;
  spec.title = "Generic Graphics on Graviel";
  spec.width = 1000, spec.height = 600;
  pull_kit::WindowOpenChild(G.Generic_Graphics.Generic_Window, spec);
  pull_kit::IGrSelect(pull_kit::Target_Window, G.Generic_Graphics.Generic_Window);
  Reset_Generic_Store(G);
  int status = 1;
  Read_GDF_File(G, (run / "cell.gdf").string(), status);
  ok = status == 0 && ok;
  G.Preferences.DisplayPreferences.ProfileStyles[1].LineStyle = 2,
      G.Preferences.DisplayPreferences.ProfileStyles[1].LinePitch = 3;  // the cooling curve dashed, three pixels wide
  Redraw_Generic_Plot(G);
  ok = shot(out, "graviel2006_generic.png", G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour, 100, G.Generic_Graphics.Generic_Window) && ok;
  // The detector viewer on a 128 x 128 frame with two spots of a synthetic numor.
  {
    Detector_Viewer_State& v = G.Detector.Viewer;
    pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
    v.Instrm_Name2D = "QE8", v.NPix_X = 128, v.NPix_Y = 128, v.Detector_Known = true;
    KSX_Instrm_Data::SXTAL_Numor_Type num;
    num.numor = 40123, num.n_frames = 3, num.n_pixels = 128 * 128, num.title = "synthetic spots";
    num.counts = ksx::Array<double, 2>(128 * 128, 3);
    for (int f = 1; f <= 3; ++f)
      for (int c = 1; c <= 128; ++c)
        for (int r = 1; r <= 128; ++r)
          num.counts(c + (r - 1) * 128, f) = 20.0 + 900.0 * std::exp(-(std::pow(c - 40.0, 2) + std::pow(r - 70.0, 2)) / 40.0) +
                                            500.0 * f * std::exp(-(std::pow(c - 90.0, 2) + std::pow(r - 30.0, 2)) / 80.0);
    v.Numors = {num};
    v.Numors_Read = true, v.N_Numors = 1, v.Current_Numor = 1, v.Current_Frame = 2, v.N_Frames = 3;
    // The numor panel in the window's left pane, beside the frame.
    pull_kit::WDialogLoad(165);
    pull_kit::WDialogShowInPane(v.Win2D_Handle);
    Plot_Frame_Contour(G);
    platform::qt_process_events();
    const std::string png = (out / "graviel2006_detector_viewer.png").string();
    const bool saved = platform::save_screenshot(v.Win2D_Handle, png);
    const int red = saved ? platform::png_colour_count(png, 255, 40) : 0;
    std::printf("%s: %d pixels of the spots' colour\n", png.c_str(), red);
    ok = saved && red >= 50 && ok;
  }
  // The fit set-up dialogs show their one-row grids whole under their headers, and the peak grids
  // their five rows as the set-up gives them at least (their resources number 30).
  for (int id : {170, 178}) {
    pull_kit::WDialogLoad(id);
    pull_kit::WGridRows(id == 170 ? 1625 : 1630, 5);
    pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
    for (int field : platform::qt_cut_fields(id, platform::Cut_Rows)) {
      const platform::Dialog_Store* d = platform::loaded_dialog(id);
      const platform::Field* f = d ? d->field(field) : nullptr;
      if (f && f->kind != platform::Field_Kind::Grid) continue;
      std::fprintf(stderr, "dialog %d: grid %d is cut\n", id, field);
      ok = false;
    }
    pull_kit::WDialogUnload(id);
  }
  return ok ? 0 : 1;
}
