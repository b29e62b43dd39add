// File names: where a file's own name starts in a path and where its extension begins.
//
// A path's folders may hold dots ("run.2/job", "C:\data.v1\pbso4"): the extension is looked for
// in the file's own name only, the part after the last '/' or '\'.
#pragma once

#include <cstddef>
#include <string_view>

namespace file_names {

// Position of the first character of the file's own name (0 when path has no folder part).
inline std::size_t name_start(std::string_view path) {
  const std::size_t sep = path.find_last_of("/\\");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

// Position in path of the first '.' of the file's own name; npos when the name has none.
inline std::size_t first_dot(std::string_view path) {
  return path.find('.', name_start(path));
}

// Position in path of the last '.' of the file's own name; npos when the name has none.
inline std::size_t last_dot(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos || dot < name_start(path) ? std::string_view::npos : dot;
}

// True when the file's own name holds a '.'.
inline bool has_dot(std::string_view path) { return first_dot(path) != std::string_view::npos; }

}  // namespace file_names
