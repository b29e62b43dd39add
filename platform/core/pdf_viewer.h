// The PDF viewer of the kit's help call: a program may name the viewer that opens the PDF files
// given to show_help (blank: the kit's own viewer).
#pragma once

#include <string>

namespace platform {

void set_pdf_viewer(const std::string& program);
const std::string& pdf_viewer();

}  // namespace platform
