// Screenshot test of the editor on a real (virtual) display: starts it on the PbSO4 example as
// "scribon pbso4.pcr" does, saves PNG images of the main window, of the main dialog, of the
// output-option dialog, of two edit dialogs (general information; data file and peak shape of
// the pattern) and of the atoms dialog of its phase into the folder given, and checks that the
// main dialog is the main window's client area, the control file was read, its counts are in
// the status bar and its atoms are in the atoms grid.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_info.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/parameter_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace fs = std::filesystem;

namespace {

// The width and height of a PNG file (from its header); 0, 0 when it cannot be read.
std::pair<long, long> png_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {0, 0};
  auto be = [&h](int at) { return (long(h[at]) << 24) | (long(h[at + 1]) << 16) | (long(h[at + 2]) << 8) | long(h[at + 3]); };
  return {be(16), be(20)};
}

}  // namespace

int main(int argc, char** argv) {
  // The refinement job the editor's data model lives in, for the whole program.
  const auto editor_job = std::make_unique<tavrel::job::Refinement_Job>();
  const tavrel::job::Job_Scope current(*editor_job);
  auto& J = tavrel::job::Current();
  if (argc < 2) {
    std::fprintf(stderr, "usage: scribon_smoke <folder for the screenshot>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "scribon_run";
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", run / "pbso4.pcr");
  fs::current_path(run);

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("scribon.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  const auto state = std::make_unique<scribon::Scribon_State>();
  const scribon::Scribon_Scope current_state(*state);
  scribon::Start_Editor(*state, {"pbso4.pcr"});
  platform::qt_process_events();

  const std::string png = (out / "scribon_main_window.png").string();
  if (!platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const std::string dialog_png = (out / "scribon_main_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(scribon::Main_Dialog, dialog_png)) {
    std::fprintf(stderr, "could not save %s\n", dialog_png.c_str());
    return 1;
  }
  // Every face of a dialog shows whole: the fields whose texts the window cuts are printed.
  bool whole = true;
  auto cut_faces = [&whole](int dialog) {
    for (int field : platform::qt_cut_fields(dialog)) {
      std::fprintf(stderr, "dialog %d: field %d is cut\n", dialog, field);
      whole = false;
    }
  };
  cut_faces(scribon::Main_Dialog);
  // The main dialog is the main window's client area: the window's picture holds the whole
  // dialog (its size and its dark captions) with the menu, toolbar and status bar around it,
  // and no blank room is left below it.
  const auto [window_w, window_h] = png_size(png);
  const auto [dialog_w, dialog_h] = png_size(dialog_png);
  const int window_dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  const int blank = platform::qt_blank_main_view_height();
  std::printf("main window %ldx%ld, main dialog %ldx%ld, blank room %d\n", window_w, window_h, dialog_w, dialog_h, blank);
  const bool in_window = dialog_w > 0 && window_w >= dialog_w && window_h > dialog_h && blank == 0 &&
                         window_dark > platform::png_colour_count(dialog_png, platform::rgb(0, 0, 0), 60);
  if (!in_window) std::fprintf(stderr, "the main dialog is not the main window's client area\n");
  // The output-option dialog filled from the control file, as the Output button shows it.
  scribon::Load_Output_Dialog(*state);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  platform::qt_process_events();
  cut_faces(326);
  const std::string output_png = (out / "scribon_output_dialog.png").string();
  const bool output_shown = platform::qt_save_dialog_screenshot(326, output_png);
  pull_kit::WDialogUnload(326);
  if (!output_shown) {
    std::fprintf(stderr, "could not save %s\n", output_png.c_str());
    return 1;
  }
  // The edit dialogs: each is photographed when it is shown and then answered as the user would
  // (the patterns dialog opens the data-file dialog; every dialog is cancelled).
  bool shots = true;
  auto show = platform::backend().show_dialog;
  platform::backend().show_dialog = [&](platform::Dialog_Store& d, int mode) {
    if (show) show(d, mode);
    platform::qt_process_events();
    const int id = d.id;
    if (id == 103 || id == 300) {
      const std::string file = (out / (id == 103 ? "scribon_general_dialog.png" : "scribon_pattern_data_dialog.png")).string();
      if (!platform::qt_save_dialog_screenshot(id, file)) {
        std::fprintf(stderr, "could not save %s\n", file.c_str());
        shots = false;
      } else {
        std::printf("dialog %d: %s\n", id, file.c_str());
      }
    }
    if (id == 107) {
      platform::push_button_message(d, 1022);
    } else {
      platform::push_button_message(d, 2);
      if (id == 300)
        if (platform::Dialog_Store* patterns = platform::loaded_dialog(107)) platform::push_button_message(*patterns, 2);
    }
  };
  scribon::Push_Button(scribon::Btn_General);
  scribon::Push_Button(scribon::Btn_Patterns);
  platform::backend().show_dialog = show;
  platform::qt_process_events();
  // The seven buttons of the main dialog are enabled once the file is read: dark caption pixels.
  const int dark = platform::png_colour_count(dialog_png, platform::rgb(0, 0, 0), 60);
  std::printf("main dialog %s: %d dark pixels\n", dialog_png.c_str(), dark);
  std::printf("screenshot %s; status: %s | %s | %s\n", png.c_str(), state->Status_Parts[0].c_str(),
              state->Status_Parts[1].c_str(), state->Status_Parts[2].c_str());
  const bool read = state->Editor_State.File_Code == "pbso4" && J.Control.Nph >= 1 &&
                    state->Status_Parts[1] == "Profiles:  1";

  // The atoms dialog of the phase, filled as its handler fills it, shown beside the main window.
  pull_kit::WDialogLoad(174);
  pull_kit::WDialogTitle("Atoms Information: Phase    1");
  pull_kit::WDialogColour(1356, -1, 65535);
  scribon::Load_Atoms_Grids(1, 0);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  platform::qt_process_events();
  std::string first_label;
  pull_kit::WGridGetCellString(1353, 1, 1, first_label);
  const int rows = pull_kit::WInfoGrid(1353, pull_kit::Grid_Rows);
  cut_faces(174);
  const std::string atoms_png = (out / "scribon_atoms_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(174, atoms_png)) {
    std::fprintf(stderr, "could not save %s\n", atoms_png.c_str());
    return 1;
  }
  const int atom_dark = platform::png_colour_count(atoms_png, platform::rgb(0, 0, 0), 60);
  std::printf("atoms dialog %s: %d rows, first atom %s, %d dark pixels\n", atoms_png.c_str(), rows,
              first_label.c_str(), atom_dark);
  pull_kit::WDialogUnload(174);

  // The resolution-file form: its one-row grids show every column and their row.
  pull_kit::WDialogLoad(305);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  platform::qt_process_events();
  const std::string irf_png = (out / "scribon_irf_form.png").string();
  if (!platform::qt_save_dialog_screenshot(305, irf_png)) {
    std::fprintf(stderr, "could not save %s\n", irf_png.c_str());
    return 1;
  }
  std::printf("resolution-file form %s\n", irf_png.c_str());
  pull_kit::WDialogUnload(305);
  const bool atoms = rows == J.Control.Phase_Flags(1).Nat && first_label == "Pb" && atom_dark > 200;
  return read && shots && atoms && whole && in_window && dark > 200 ? 0 : 1;
}
