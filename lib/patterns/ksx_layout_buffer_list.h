// Buffer files (.buf): a list of data files, one a line, that the plotting programs load in one
// step. Optional header lines come first: comments ("!" or "#" as the first character), and
// "COMMENT" or "TITLE" lines whose text from the 9th or 7th character on is the list's title (a
// later one replaces an earlier one); lines are left-adjusted before these tests. Each further
// line names a data file by its first item, ended by a blank, a tab or a comma (a name in double
// quotes may hold them). The list ends at the end of the file or at the first blank line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

struct Buffer_List {
  std::optional<std::string> title;  // the text of the last COMMENT or TITLE line, as written
  std::vector<std::string> names;    // the data-file names, in order
  std::vector<std::string> lines;    // the whole line of each name, left-adjusted
};

// The first item of a file line: up to a blank, tab or comma, or the text between double quotes.
std::string first_buffer_item(std::string_view line);

// Reads the list; no more than max_names names are taken.
Buffer_List read_buffer_list(Line_Source& source, std::size_t max_names = std::string::npos);

// Whether a listed name gives its own folder: an absolute path (a leading "/" or "\", or a drive
// letter with its colon).
bool names_own_folder(std::string_view name);

// Where a listed name is: the name itself when it gives its own folder, else the name in the
// folder of the buffer file (folder without a final separator; separator between them).
std::string buffer_entry_path(std::string_view folder, std::string_view name, char separator = '/');

}  // namespace KSX_Pattern_Layouts
