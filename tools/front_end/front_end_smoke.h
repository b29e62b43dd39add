// The front-ends' screenshot programs: on a real (virtual) display, the program's resources are
// loaded, show() puts up the window with a job in it, and dialog `dialog` is saved as the PNG
// `png` in the folder given as the first argument, the whole main window beside it as
// <program>_main_window.png. The program succeeds when the picture holds more than 100 dark
// pixels (text and frames were drawn), no caption of the dialog is cut, no field of it runs past
// the window's right edge, no grid of it shows part of a row at its foot, and the main window
// shows no blank view under its form.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/drawing.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"

namespace front_end {

inline int save_dialog_screenshot(int argc, char** argv, const std::string& program, int dialog,
                                  const std::string& png_name, const std::function<void()>& show) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s_smoke <folder for the screenshots>\n", program.c_str());
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources(program + ".res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  show();
  // Half a second for the window to settle: the window system places it and its bars.
  pull_kit::IOsWait(50);
  const std::string png = (out / png_name).string();
  if (!platform::qt_save_dialog_screenshot(dialog, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const int dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  std::printf("dialog %d %s: %d dark pixels\n", dialog, png.c_str(), dark);
  // Every caption and every grid row shows whole, and every field within the window's width:
  // the fields whose faces the window cuts are printed.
  bool whole = true;
  for (int field : platform::qt_cut_fields(dialog, platform::Cut_Rows | platform::Cut_Window)) {
    std::fprintf(stderr, "dialog %d: field %d is cut\n", dialog, field);
    whole = false;
  }
  // The form is all the window shows: no empty pane lies under it.
  const std::string window_png = (out / (program + "_main_window.png")).string();
  if (!platform::save_screenshot(0, window_png)) {
    std::fprintf(stderr, "could not save %s\n", window_png.c_str());
    return 1;
  }
  const int blank = platform::qt_blank_main_view_height();
  if (blank > 0) std::fprintf(stderr, "the main window shows a blank view %d pixels high under its form\n", blank);
  return dark > 100 && whole && blank == 0 ? 0 : 1;
}

}  // namespace front_end
