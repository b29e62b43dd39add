// The control-file editor.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "scribon/editor.h"
#include "tavrel/job/refinement_job.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  // The refinement job the editor's data model lives in, for the whole program.
  const auto editor_job = std::make_unique<tavrel::job::Refinement_Job>();
  const tavrel::job::Job_Scope current(*editor_job);
  file_units::remove_temporaries_on_signals();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("scribon.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  return scribon::Editor_Main(std::vector<std::string>(argv + 1, argv + argc));
}
