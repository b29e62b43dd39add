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
// naming it, and the result is false.
bool show_help(const Help_Request& r);

}  // namespace platform
