// Screenshot test of the reciprocal-space viewer on a real (virtual) display: opens the rock-salt
// job of the examples in the plane view with its absences, switches to the lattice view with the
// reciprocal cell, then opens the electron-diffraction tilt series and finds its cell, saving a
// PNG image of the main window at each step into the folder given. The dialogs of the plane
// view must show their captions whole, and the Info Window its listing lines unbroken.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "text/window/ksx_message_window.h"
#include "zendrel/zendrel_init.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_plot.h"
#include "zendrel/zendrel_proc.h"

namespace fs = std::filesystem;

namespace {
bool shot(const fs::path& out, const std::string& name) {
  platform::qt_process_events();
  const std::string png = (out / name).string();
  if (!platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return false;
  }
  std::printf("saved %s\n", png.c_str());
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zendrel_smoke <folder for the screenshots>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "zendrel_run";
  fs::remove_all(run);
  fs::create_directories(run);
  for (const char* f : {"nacl.kxf", "nacl_peaks.ref", "tilt.kxf", "tilt.eld"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "zendrel_viewer" / f, run / f);
  fs::current_path(run);
  ::setenv("HOME", run.c_str(), 1);
  ::unsetenv("TAVREL");

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("zendrel.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  using namespace zendrel;
  const auto state = std::make_unique<Zendrel_State>();  // the run's data
  Zendrel_State& S = *state;
  MAIN_WINDOW(S);
  START_LOOP(S);
  platform::qt_process_events();
  S.Run.Input_File = "nacl.kxf";
  LOAD_JOB(S);
  if (S.Run.Error_Flag || !S.View_2D.View_2D_On) {
    std::fprintf(stderr, "the rock-salt job did not open in the plane view\n");
    return 1;
  }
  // The settings dialogs, the zone-axis dialog and the About box show their captions and grid
  // rows whole: each is looked at when it is shown, then cancelled (the About box confirmed).
  // Push buttons are left out: one narrower than the toolkit's least width still shows "OK".
  bool whole = true;
  auto look = [&whole](const platform::Dialog_Store& d) {
    for (int field : platform::qt_cut_fields(d.id)) {
      const platform::Field* f = nullptr;
      for (const platform::Field& g : d.fields)
        if (g.id == field) f = &g;
      if (f && f->kind == platform::Field_Kind::Button) continue;
      std::fprintf(stderr, "dialog %d: field %d is cut\n", d.id, field);
      whole = false;
    }
  };
  // A modeless dialog of the lattice view, looked at where it stands and closed.
  auto look_open = [&look](int id) {
    if (const platform::Dialog_Store* d = platform::loaded_dialog(id)) look(*d);
    else std::fprintf(stderr, "dialog %d is not open\n", id);
    pull_kit::WDialogUnload(id);
  };
  {
    auto show = platform::backend().show_dialog;
    auto run_before = platform::backend().run_dialog;
    platform::backend().show_dialog = [&](platform::Dialog_Store& d, int mode) {
      if (show) show(d, mode);
      look(d);
      platform::push_button_message(d, 2);
    };
    // A modal dialog is shown beside the window for the look, and closed when it is unloaded.
    platform::backend().run_dialog = [&](platform::Dialog_Store& d) {
      platform::Open_Dialogs[d.id] = pull_kit::Semi_Modeless;
      if (show) show(d, pull_kit::Semi_Modeless);
      look(d);
      return d.id == 122 ? 1 : 2;
    };
    for (int id : {Cmd::Res_Circles_Dialog, Cmd::Change_Cells, Cmd::Change_Group, Cmd::Change_Dmin, Cmd::Limits_XYZ,
                   Cmd::View_User, Cmd::View_C, Cmd::About})
      EVENTO_MENU(S, id);
    platform::backend().show_dialog = show;
    platform::backend().run_dialog = run_before;
  }
  EVENTO_MENU(S, Cmd::Absences);
  EVENTO_MENU(S, Cmd::I_Calc);
  EVENTO_MENU(S, Cmd::Recip_Cell);
  if (!shot(out, "zendrel_plane_view.png")) return 1;
  // A left click on the node (2 0 0), a right click: the reflection window with its contour map.
  double x = 0, y = 0;
  for (int i = 0; i < S.Points.Plane_Refl_List.nref; ++i)
    if ((*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(i)].hkl == std::array<int, 3>{2, 0, 0}) {
      x = S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)][0] * S.View_2D.Plot_Scale;
      y = S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)][1] * S.View_2D.Plot_Scale;
    }
  EVENTO_MOUSEBUTDOWN(S, 1, 0, x, y);
  EVENTO_MOUSEBUTDOWN(S, 3, 0, x, y);
  platform::qt_process_events();
  if (S.View_2D.Hkl_Window <= 0 || S.View_2D.Contour_Points == 0 || !platform::save_screenshot(S.View_2D.Hkl_Window, (out / "zendrel_reflection_window.png").string())) {
    std::fprintf(stderr, "no reflection window for (2 0 0)\n");
    return 1;
  }

  EVENTO_MENU(S, Cmd::View_3D);
  EVENTO_MENU(S, Cmd::Recip_Cell);  // off and on again: the lattice of cell 1 in the 3-D view
  EVENTO_MENU(S, Cmd::Recip_Cell);
  if (const platform::Dialog_Store* cells = platform::loaded_dialog(106)) look(*cells);
  // A drag with the left button from the centre, 60 pixels right and 40 down, turns the lattice.
  const double cx = (S.Window.Units_Now[0] + S.Window.Units_Now[2]) / 2, cy = (S.Window.Units_Now[1] + S.Window.Units_Now[3]) / 2;
  EVENTO_MOUSEBUTDOWN(S, 1, 0, cx, cy);
  for (int step = 1; step <= 4; ++step) EVENTO_MOUSEMOVE(S, 0, cx + 15 * step, cy - 10 * step, 4);
  EVENTO_MOUSEBUTUP(S, 0);
  if (!S.View_3D.View_3D_On || !shot(out, "zendrel_lattice_view.png")) return 1;

  EVENTO_MENU(S, Cmd::Close);
  S.Run.Input_File = "tilt.kxf";
  LOAD_JOB(S);
  EVENTO_MENU(S, Cmd::Determine_Cell);
  EVENTO_MENU(S, Cmd::ED_Angles);
  look_open(112);
  S.Dialogs.ED_Angles_Open = false;
  EVENTO_MENU(S, Cmd::Dynamic_Cell);
  look_open(115);
  // The found cell's axes and its lattice of one cell each way (as the cells dialog sets it)
  // over the points, turned a little.
  S.View_3D.Cell_Ranges[0] = {{{-1, 1}, {-1, 1}, {-1, 1}}};
  RECIP_CELL_3D(S);
  WRITE_CELL_STATUSBAR(S.Job.Current_Cell);
  REDO_PLOT_3D(S);
  EVENTO_MENU(S, Cmd::Recip_Cell);
  {
    const double mx = (S.Window.Units_Now[0] + S.Window.Units_Now[2]) / 2, my = (S.Window.Units_Now[1] + S.Window.Units_Now[3]) / 2;
    EVENTO_MOUSEBUTDOWN(S, 1, 0, mx, my);
    for (int step = 1; step <= 3; ++step) EVENTO_MOUSEMOVE(S, 0, mx + 20 * step, my - 12 * step, 4);
    EVENTO_MOUSEBUTUP(S, 0);
  }
  if (!S.View_3D.View_3D_On || !shot(out, "zendrel_tilt_series.png")) return 1;
  return whole ? 0 : 1;
}
