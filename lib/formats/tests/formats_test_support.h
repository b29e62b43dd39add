// Small builders shared by the tests of the structure-file and geometry modules: a space group
// from its symbol, a cell from its constants, an atom list from labelled positions, unique
// temporary file names and the raw lines of a file.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tests/scratch_folders.h"

namespace formats_test {

// The group of a symbol; a symbol that does not build fails the calling test.
inline KSX_Crystallographic_Symmetry::SpaceGroup_Type group(const char* symbol) {
  namespace sym = KSX_Crystallographic_Symmetry;
  sym::SpaceGroup_Type g;
  sym::init_err_symm();
  sym::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(sym::Symm_Error) << symbol << ": " << sym::Symm_Error_Text;
  return g;
}

inline KSX_Crystal_Metrics::Cell_Type cell(std::array<double, 3> len,
                                           std::array<double, 3> ang = {90, 90, 90}) {
  KSX_Crystal_Metrics::Cell_Type c;
  KSX_Crystal_Metrics::set_crystal_cell(len, ang, c);
  return c;
}

struct Site {
  const char* label;
  std::array<double, 3> x;
};

// An atom list of the given labels and fractional positions, other fields at their defaults.
inline KSX_Atoms::Xtal_Atom_List_Type atoms(std::initializer_list<Site> sites) {
  KSX_Atoms::Xtal_Atom_List_Type l;
  KSX_Atoms::Init_Atom_List(static_cast<int>(sites.size()), l);
  int i = 0;
  for (const auto& s : sites) {
    l.Atom[i].Label = s.label;
    l.Atom[i].X = s.x;
    ++i;
  }
  return l;
}

// A path in the temporary folder unique to this process (ctest runs test programs in parallel),
// removed at the end of the test.
inline std::string temp_path(const std::string& prefix, const std::string& name) {
  return scratch_folders::removed_after(std::filesystem::temp_directory_path() /
                                        (prefix + "_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// The lines of a file as they stand, trailing blanks included.
inline std::vector<std::string> raw_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace formats_test
