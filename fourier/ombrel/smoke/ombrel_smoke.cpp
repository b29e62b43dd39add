// Screenshot test of the windowed Fourier program on a real (virtual) display: starts it without
// a file, as a user does, and saves a PNG image of the main window with its menus, toolbar and
// start screen into the folder given; checks that only the commands of a fresh start are usable.
// Then runs fourier on the PbSO4 example, reads its map and saves the section through the Pb
// atoms (y = 1/4) as contour lines, filled contours and a 3-D contour surface, and the
// iso-surface of the map, turned.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_section.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ombrel_smoke <folder for the screenshot>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "ombrel_run";
  fs::remove_all(run);
  fs::create_directories(run);
  fs::current_path(run);
  // A home of its own, so that no settings or last folder of the machine's user are used.
  ::setenv("HOME", run.c_str(), 1);
  ::unsetenv("TAVREL");

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("ombrel.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  ombrel::Ombrel_Job O;
  ombrel::Start_Ombrel(O, {});
  platform::qt_process_events();
  const std::string png = (out / "ombrel_start_screen.png").string();
  if (!platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  using namespace ombrel;
  for (int id : {Cmd::Edit, Cmd::Calculations, Cmd::Plot, Cmd::Save, Cmd::Fourier_Program, Cmd::Output_Fourier})
    if (Menu_Item_Enabled(id)) {
      std::fprintf(stderr, "command %d is usable at a fresh start\n", id);
      return 1;
    }
  if (!Menu_Item_Enabled(Cmd::Open) || !Menu_Item_Enabled(Cmd::New)) {
    std::fprintf(stderr, "New or Open is not usable at a fresh start\n");
    return 1;
  }
  std::printf("saved %s\n", png.c_str());

  // The PbSO4 job: fourier found on the PATH, started by the Fourier Program steps.
  for (const char* f : {"pbso4.inp", "pbso4.fou"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier" / f, run / f, fs::copy_options::overwrite_existing);
  const std::string path = fs::path(FOURIER_EXE).parent_path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  ::setenv("PATH", path.c_str(), 1);
  O.Job.code = "pbso4.inp";
  Open_Ombrel_File(O);
  if (!O.Shell.error_flag) Read_Map_Binary(O);
  if (O.Shell.error_flag || O.Map.n2 < 4) {
    std::fprintf(stderr, "the PbSO4 map could not be made or read\n");
    return 1;
  }
  Open_Plot_Window(O);
  // Section z-x through the Pb atoms at y = 1/4.
  O.View.view_dir = 3;
  O.View.layer_y = O.Map.n2 / 4 + 1;
  O.Plot.overlay = true;
  auto shot = [&](const char* name) {
    platform::qt_process_events();
    const std::string file = (out / name).string();
    if (!platform::save_screenshot(0, file)) {
      std::fprintf(stderr, "could not save %s\n", file.c_str());
      return false;
    }
    std::printf("saved %s\n", file.c_str());
    return true;
  };
  Draw_Map_Contours(O);
  if (!shot("ombrel_pbso4_contours.png")) return 1;
  O.Plot.overlay = false;
  Set_Plot_Kind(O, 2);
  if (!shot("ombrel_pbso4_filled.png")) return 1;
  Set_Plot_Kind(O, 3);
  if (!shot("ombrel_pbso4_surface.png")) return 1;
  Show_Isosurface(O);
  if (O.Iso.Iso_Mesh.empty()) {
    std::fprintf(stderr, "the iso-surface of the PbSO4 map is empty\n");
    return 1;
  }
  // Turned a little by a drag with the left button, so its depth colours and their order show.
  Mouse_Button_Down(O, 1, 0, 0);
  Track_Map_Pointer(O, 0.4 * (O.Iso.umax - O.Iso.umin), 0);
  Track_Map_Pointer(O, 0.4 * (O.Iso.umax - O.Iso.umin), 0.3 * (O.Iso.wmax - O.Iso.wmin));
  Mouse_Button_Up(O);
  if (!shot("ombrel_pbso4_isosurface.png")) return 1;

  // A section of a hexagonal cell, drawn in its Cartesian parallelogram.
  Set_Plot_Kind(O, 1);
  O.Map = Fourier_Map{};
  KSX_Crystal_Metrics::set_crystal_cell({8, 8, 6}, {90, 90, 120}, O.Map.cell_record);
  O.Map.cell = {8, 8, 6, 90, 90, 120};
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1", O.Map.group_record);
  Allocate_Map_Arrays(O, 24, 24, 6);
  for (int k = 1; k <= 6; ++k)
    for (int j = 1; j <= 24; ++j)
      for (int i = 1; i <= 24; ++i) {
        const double x = (i - 1) / 24.0, y = (j - 1) / 24.0;
        O.Map.cell_at(i, j, k) = std::cos(2 * M_PI * x) + std::cos(2 * M_PI * y) + std::cos(2 * M_PI * (x + y));
      }
  O.Map.x_max = O.Map.y_max = O.Map.z_max = 1;
  O.Map.dx = O.Map.dy = 1.0 / 24, O.Map.dz = 1.0 / 6;
  Resample_Map_To_Limits(O);
  O.View = Map_View{};
  O.Plot.overlay = false;
  Draw_Map_Contours(O);
  if (!shot("ombrel_hexagonal_section.png")) return 1;
  return 0;
}
