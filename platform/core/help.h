// Help pages: a program opens a page of its help files (an HTML page, optionally at a topic
// anchor) in the kit's help viewer.
#pragma once

#include <string>

namespace platform {

struct Help_Request {
  std::string file;
  std::string topic;  // an anchor of the page; blank for its top
};

// Shows the page. A file that does not exist is not shown: the user gets a message box
// naming it, and the result is false. A PDF file goes to the PDF viewer when one is set.
bool show_help(const Help_Request& r);

// The program that opens PDF files of show_help (blank: the kit's own viewer).
void set_pdf_viewer(const std::string& program);
const std::string& pdf_viewer();

}  // namespace platform
