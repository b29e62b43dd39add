// Smoke test of the Qt backend on a real display: opens a main window with the refinement
// program's menu, a text pane and a plot pane, and the message module's "Info Window", saves
// screenshots of both as PNG files into the folder given, and checks that the curves show and
// that the Info Window breaks no line.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "text/window/ksx_message_window.h"

using namespace platform;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ksx_window_smoke <folder for the screenshots>\n");
    return 2;
  }
  const std::string folder = argv[1];
  use_qt_backend(argc, argv);
  if (!load_program_resources("tavrelw.res")) {
    std::fprintf(stderr, "%s\n", Resource_Error_Text.c_str());
    return 1;
  }
  pull_kit::WindowOpen("Tavrel Program", 900, 700, 30001);
  int text_pane = 0, plot_pane = 0;
  pull_kit::WindowSplit(text_pane, plot_pane);
  pull_kit::WindowSelect(text_pane);
  pull_kit::WEditFile("", 8388644, 4);
  pull_kit::WEditPutTextPart(" => Smoke test of the windowing layer\r\n", 1);

  Plot plot;
  plot.title = "Cycle: 3  Chi2: 1.234";
  plot.x_min = 10, plot.x_max = 60, plot.y_min = -300, plot.y_max = 1200;
  Curve obs{"Yobs", {}, {}, {}, rgb(255, 0, 0), Curve_Style::Points, 2};
  Curve calc{"Ycal", {}, {}, {}, rgb(0, 0, 0), Curve_Style::Line, 1};
  Curve diff{"Yobs-Ycal", {}, {}, {}, rgb(0, 0, 255), Curve_Style::Line, 2};
  for (int i = 0; i <= 500; ++i) {
    const double x = 10 + i * 0.1;
    double y = 100;
    for (double p : {20.8, 27.3, 29.6, 43.1, 52.0}) y += 900 * std::exp(-(x - p) * (x - p) / 0.05);
    obs.x.push_back(x), obs.y.push_back(y * 1.02);
    calc.x.push_back(x), calc.y.push_back(y);
    diff.x.push_back(x), diff.y.push_back(-150 + y * 0.02);
  }
  Curve marks{"Bragg", {20.8, 27.3, 29.6, 43.1, 52.0}, {-60, -60, -60, -60, -60}, {}, rgb(0, 128, 0),
              Curve_Style::Markers, 3};
  plot.curves = {obs, calc, diff, marks};
  pull_kit::WindowSelect(plot_pane);
  pull_kit::IPgPlot(plot);
  pull_kit::WindowSelect(0);
  KSX_Message_Window::Append_Info_Window("Info Window of the smoke test");
  // A listing line far wider than the window: it scrolls sideways, unbroken.
  std::string row = "   h   k   l";
  for (int column = 1; row.size() < 400; ++column) row += "      F" + std::to_string(column);
  KSX_Message_Window::Append_Info_Window(row);

  const std::string main_png = folder + "/smoke_main_window.png";
  const std::string info_png = folder + "/smoke_info_window.png";
  if (!save_screenshot(0, main_png) || !save_screenshot(KSX_Message_Window::Info_Window_State.Handle, info_png)) {
    std::fprintf(stderr, "could not save the screenshots into %s\n", folder.c_str());
    return 1;
  }
  // A child window with the line types and widths, texts aligned on a guide line and a status
  // bar of three parts.
  int styles = 0;
  pull_kit::WindowOpenChild(styles, pull_kit::Child_Window{"Line types and aligned texts", -1, -1, 500, 320});
  pull_kit::IGrUnits(0, 0, 100, 100);
  pull_kit::IGrColour(rgb(0, 0, 0));
  pull_kit::IGrMoveTo(50, 0);
  pull_kit::IGrLineTo(50, 100);
  const char* justify[] = {"L", "C", "R"};
  for (int j = 0; j < 3; ++j) {
    pull_kit::IGrCharJustify(justify[j]);
    pull_kit::IGrCharOut(50, 90 - 10 * j, std::string("Aligned ") + justify[j]);
  }
  pull_kit::IGrCharJustify("L");
  for (int type = 1; type <= 4; ++type) {
    pull_kit::IGrColour(rgb(0, 0, 255));
    pull_kit::IGrLineType(type);
    pull_kit::IGrLineWidth(type);
    pull_kit::IGrMoveTo(5, 50 - 10 * type);
    pull_kit::IGrLineTo(95, 50 - 10 * type);
  }
  pull_kit::IGrLineType(0);
  pull_kit::IGrLineWidth(1);
  pull_kit::WindowStatusBarParts(3, {4500, 3000, -1}, {0, 1, 0});
  pull_kit::WindowOutStatusBar(1, "Part 1:");
  pull_kit::WindowOutStatusBar(2, "sunken value");
  pull_kit::WindowOutStatusBar(3, "the rest");
  const std::string styles_png = folder + "/smoke_drawing_styles.png";
  if (!save_screenshot(styles, styles_png)) {
    std::fprintf(stderr, "could not save %s\n", styles_png.c_str());
    return 1;
  }
  const int red = png_colour_count(main_png, rgb(255, 0, 0));
  const int blue = png_colour_count(main_png, rgb(0, 0, 255));
  std::printf("screenshots: %s %s; red pixels %d, blue pixels %d\n", main_png.c_str(), info_png.c_str(), red, blue);
  const int wrapped = qt_wrapped_text_lines(KSX_Message_Window::Info_Window_State.Handle);
  if (wrapped != 0) std::fprintf(stderr, "the Info Window breaks %d lines\n", wrapped);
  return red > 50 && blue > 50 && wrapped == 0 ? 0 : 1;
}
