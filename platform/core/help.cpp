/*
 * Opens a help file by handing a PDF to the external program set through set_pdf_viewer, when one
 * is set, and anything else, topic included, to the backend's help viewer.
 */
#include "platform/core/help.h"
#include "platform/core/pdf_viewer.h"

#include <filesystem>

#include "platform/core/backend.h"
#include "platform/core/environment.h"

namespace platform {

namespace {

std::string& viewer() {
  static std::string v;
  return v;
}

bool is_pdf(const std::string& file) {
  if (file.size() < 4) return false;
  std::string e = file.substr(file.size() - 4);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e == ".pdf";
}

}  // namespace

void set_pdf_viewer(const std::string& program) { viewer() = program; }
const std::string& pdf_viewer() { return viewer(); }

bool show_help(const Help_Request& r) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing; a directory
  // counts as not found too.
  if (r.file.empty() || !std::filesystem::is_regular_file(r.file, ec)) {
    Box_Request box;
    box.icon = Icon_Exclamation;
    box.title = "Help";
    box.text = "The help file " + (r.file.empty() ? std::string("(no name)") : r.file) + " was not found.";
    if (backend().message_box) backend().message_box(box);
    return false;
  }
  if (is_pdf(r.file) && !viewer().empty()) {
    Process_Request p;
    p.argv = {viewer(), r.file};
    // Without waiting, the result tells only whether the viewer started.
    p.wait = false;
    return run_process(p).started;
  }
  if (backend().show_help) backend().show_help(r);
  return true;
}

}  // namespace platform
