// Texts from the system to the screen. The system's texts are bytes: UTF-8 where they are valid
// UTF-8, otherwise Windows-1252, the code page of the resource files and of many data files (an
// angstrom or a micro sign as one byte), which Qt would otherwise show as replacement marks.
#pragma once

#include <string_view>

#include <QString>

namespace platform {

bool valid_utf8(std::string_view s);
QString qt_text(std::string_view s);

}  // namespace platform
