// The buffer-file list shared by the plotting programs.
#include "patterns/ksx_layout_buffer_list.h"

namespace KSX_Pattern_Layouts {

// A quoted name may hold blanks and commas: "a b.dat" 5 gives a b.dat, and without a closing quote
// the rest of the line is taken. A line that starts with a comma gives an empty name, which ends
// the list in read_buffer_list.
std::string first_buffer_item(std::string_view line) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t e = line.find('"', 1);
    return std::string(line.substr(1, e == std::string_view::npos ? std::string_view::npos : e - 1));
  }
  return std::string(line.substr(0, line.find_first_of(" \t,")));
}

Buffer_List read_buffer_list(Line_Source& source, std::size_t max_names) {
  Buffer_List list;
  bool header = true;
  std::string_view raw;
  // The size test comes first, so no further line is taken from the source once max_names names
  // are held.
  while (list.names.size() < max_names && source.next(raw)) {
    const std::string_view line = left_adjusted(raw, " \t");
    if (header) {
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      if (line.substr(0, 7) == "COMMENT") {
        // Drops the keyword and the one character after it; the length test keeps substr from
        // throwing on a bare keyword.
        list.title = std::string(line.size() > 8 ? line.substr(8) : std::string_view());
        continue;
      }
      if (line.substr(0, 5) == "TITLE") {
        list.title = std::string(line.size() > 6 ? line.substr(6) : std::string_view());
        continue;
      }
      // From the first name on, a line starting with "!" or "#" is an entry like the others.
      header = false;
    }
    if (trimmed(line).empty()) break;
    std::string name = first_buffer_item(line);
    if (name.empty()) break;
    list.names.push_back(std::move(name));
    list.lines.emplace_back(line);
  }
  return list;
}

// A second character ":" is enough, so C:a.dat also counts as having its own folder.
bool names_own_folder(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && name[1] == ':';
}

std::string buffer_entry_path(std::string_view folder, std::string_view name, char separator) {
  if (names_own_folder(name) || folder.empty()) return std::string(name);
  std::string path(folder);
  if (path.back() != separator) path += separator;
  return path + std::string(name);
}

}  // namespace KSX_Pattern_Layouts
