// The structure a fuzz target's KXF input gives, read as the programs read it (the library's
// structure reader), for the targets that leave out jobs that are heavy rather than faulty. The
// reader's error state is cleared after, so that the program's own read starts from none.
#pragma once

#include <optional>
#include <string>

#include "formats/ksx_structure_input.h"

namespace ksx_fuzz_tools {

struct Structure_File {
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  KSX_Structure_Input::File_Lines_Type lines;
};

inline Structure_File read_structure_file(const char* name) {
  Structure_File f;
  KSX_Structure_Input::Read_Xtal_Structure_File(name, f.cell, f.group, f.atoms, std::string("KXF"),
                                                std::nullopt, nullptr, &f.lines);
  KSX_Structure_Input::Init_Err_Input();
  return f;
}

}  // namespace ksx_fuzz_tools
