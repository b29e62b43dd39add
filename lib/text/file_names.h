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

// True when the file's own name ends in the extension ext (".red"), letters compared without
// case, and has more than the extension: a name given with its extension names that file.
inline bool has_extension(std::string_view path, std::string_view ext) {
  if (path.size() - name_start(path) <= ext.size()) return false;
  const std::string_view tail = path.substr(path.size() - ext.size());
  for (std::size_t k = 0; k < ext.size(); ++k) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(tail[k]) != lower(ext[k])) return false;
  }
  return true;
}

}  // namespace file_names
