// Screenshot test of the template and resolution-file dialogs on a real (virtual) display: a
// keyword file is imported, the template shows its cell and atoms, and the resolution-file
// form shows its pages; PNG images of both go into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace fs = std::filesystem;

namespace {

bool shot(int dialog, const fs::path& png, int& dark) {
  platform::qt_process_events();
  if (!platform::qt_save_dialog_screenshot(dialog, png.string())) {
    std::fprintf(stderr, "could not save %s\n", png.string().c_str());
    return false;
  }
  dark = platform::png_colour_count(png.string(), platform::rgb(0, 0, 0), 60);
  std::printf("dialog %d %s: %d dark pixels\n", dialog, png.string().c_str(), dark);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The refinement job the editor's data model lives in, for the whole program.
  const auto editor_job = std::make_unique<tavrel::job::Refinement_Job>();
  const tavrel::job::Job_Scope current(*editor_job);
  if (argc < 2) {
    std::fprintf(stderr, "usage: scribon_imports_smoke <folder for the screenshots>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "scribon_imports_run";
  fs::remove_all(run);
  fs::create_directories(run);
  fs::current_path(run);
  std::ofstream(run / "spinel.txt") << "title Spinel test\ncell 8.08 8.08 8.08 90 90 90\nspgr F d -3 m\n"
                                       "atom Mg1 Mg 0.125 0.125 0.125 0.5\natom Al1 Al 0.5 0.5 0.5 0.4\n"
                                       "atom O1 O 0.263 0.263 0.263\n";

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("scribon.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  const auto state = std::make_unique<scribon::Scribon_State>();
  const scribon::Scribon_Scope current_state(*state);
  scribon::Start_Editor(*state, {});
  scribon::Import_Ascii_File(*state, (run / "spinel.txt").string());
  if (tavrel::job::Current().Control.Phase_Flags(1).Nat != 3) {
    std::fprintf(stderr, "the keyword file was not imported\n");
    return 1;
  }
  // The template as it opens after an import, on each of its pages.
  pull_kit::WDialogLoad(213);
  scribon::Fill_Template_Pages();
  pull_kit::WDialogSelect(213);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  int cell_dark = 0, atoms_dark = 0, form_dark = 0;
  if (!shot(213, out / "scribon_template_cell.png", cell_dark)) return 1;
  pull_kit::WDialogSelect(213);
  pull_kit::WDialogSetTab(1388, 259);
  if (!shot(213, out / "scribon_template_atoms.png", atoms_dark)) return 1;
  pull_kit::WDialogUnload(213);
  // The resolution-file form on its constant-wavelength page.
  pull_kit::WDialogLoad(305);
  pull_kit::WDialogSelect(305);
  pull_kit::WDialogPutString(1463, "Spinel instrument");
  pull_kit::WDialogPutInteger(1488, 1);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  if (!shot(305, out / "scribon_irf_form.png", form_dark)) return 1;
  pull_kit::WDialogUnload(305);
  return cell_dark > 200 && atoms_dark > 200 && form_dark > 200 ? 0 : 1;
}
