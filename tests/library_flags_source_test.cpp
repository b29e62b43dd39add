// The programs' sources: a library routine that reports failure through its module's error flag
// is followed by a test of that flag, so that a failure is said and never read as a result.
#include <gtest/gtest.h>

#include "program_test_support.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The function a line belongs to: the name before the first "(" of the nearest line above that
// opens a definition at the left margin.
std::string enclosing_function(const std::vector<std::string>& lines, std::size_t at) {
  for (std::size_t k = at + 1; k-- > 0;) {
    const std::string& l = lines[k];
    if (l.empty() || !ident_char(l[0]) || l.rfind("namespace", 0) == 0) continue;
    const std::size_t open = l.find('(');
    if (open == std::string::npos) continue;
    std::size_t e = open;
    while (e > 0 && l[e - 1] == ' ') --e;
    std::size_t b = e;
    while (b > 0 && (ident_char(l[b - 1]) || l[b - 1] == ':')) --b;
    std::string name = l.substr(b, e - b);
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
  }
  return "";
}

struct Flagged_Routine {
  std::string routine;  // the call, "routine("
  std::string flag;     // the module's error flag that the caller tests after it
  // (file, calling function): calls that cannot fail, each with a comment at the place saying why.
  std::set<std::pair<std::string, std::string>> exceptions;
};

// The folders of the programs (the library, its tests, benchmarks and fuzzers are not scanned).
bool program_source(const std::string& rel) {
  for (const char* skip : {"lib/", "tests/", "bench/", "fuzz/", "build", "examples/", "resources/", "cmake/", "."})
    if (rel.rfind(skip, 0) == 0) return false;
  if (rel.find("/tests/") != std::string::npos || rel.find("/smoke/") != std::string::npos) return false;
  const std::string ext = fs::path(rel).extension().string();
  return ext == ".cpp" || ext == ".h";
}

}  // namespace

// Every call of a listed routine outside the library is followed, within a few lines of the end
// of its statement, by a test of the routine's error flag, or it is a listed exception with a
// comment at the place. A new call that reads a failed group or cell as a result fails here.
TEST(LibraryFlags, EveryFlaggedCallTestsItsFlag) {
  const fs::path root = fs::path(KSX_EXAMPLES_DIR).parent_path();
  const std::vector<Flagged_Routine> table = {
      {"Set_SpaceGroup", "Symm_Error",
       {
           // "P 1", always known.
           {"fourier/ombrel/ombrel_exports.cpp", "Convert_Map_Ascii"},
           {"tools/varnel/calculation.cpp", "build_supercell"},
           {"vistrel/scene.cpp", "Reset_Space_Group"},
           {"vistrel/scene.cpp", "Set_Viewer_Space_Group"},
           // A symbol of the program's own list of the 230 groups.
           {"graviel/calc/hkl_generation.cpp", "hkl_generation"},
           // The default or the symbol of a group built when it was typed.
           {"graviel2006/graphics/reflection_generator.cpp", "HKLGen_Generate"},
           // Hall symbols of the library's own table.
           {"tools/selvane/selvane_engine.cpp", "Select_Space_Groups"},
           // A control file read without a word: a symbol that cannot be read leaves a group of
           // number 0, which the program's users of it take as none.
           {"graviel/import/reflection_readers.cpp", "read_pcr_file"},
           // A typed symbol described as it stands: an unknown one gives the unset group's
           // description (number 0, symbols "unknown"), which says so itself.
           {"graviel/tools/cell_tools.cpp", "get_spg_info"},
       }},
      {"set_crystal_cell", "Crys_Error",
       {
           // A fixed cube.
           {"tavrel/results/size_strain_files.cpp", "Write_Size_Strain_Bin"},
           // A conventional cell that the library built.
           {"zendrel/zendrel_proc.cpp", "SEARCH_SHORTEST_VECTORS"},
           // Cells that the reader's check accepted.
           {"scribon/structure_import.cpp", "cell_record"},
       }},
  };
  constexpr std::size_t window = 8;  // lines after the end of the call's statement
  std::set<std::pair<std::string, std::string>> listed_and_found;
  // The skipped folders are not entered: the build folder changes while other tests run, and a
  // folder removed under the walk would end it with an error.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& e = *it;
    if (it.depth() == 0 && e.is_directory() && !program_source(e.path().filename().string() + "/x.cpp")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), root).generic_string();
    if (!program_source(rel)) continue;
    const std::vector<std::string> lines = split_lines(program_tests::read_file(e.path()));
    for (const auto& r : table) {
      const std::string call = r.routine;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        std::size_t at = l.find(call);
        while (at != std::string::npos) {
          const std::size_t after = at + call.size();
          const bool is_call = (at == 0 || !ident_char(l[at - 1])) && after < l.size() &&
                               l.find_first_not_of(' ', after) != std::string::npos && l[l.find_first_not_of(' ', after)] == '(';
          const std::size_t comment = l.find("//");
          if (is_call && (comment == std::string::npos || comment > at)) break;
          at = l.find(call, at + 1);
        }
        if (at == std::string::npos) continue;
        // The end of the statement: the line of the ";" after the closing parenthesis.
        std::size_t end = i;
        int depth = 0;
        bool opened = false, done = false;
        for (std::size_t k = i; k < lines.size() && !done; ++k) {
          for (std::size_t c = (k == i ? at : 0); c < lines[k].size(); ++c) {
            const char ch = lines[k][c];
            if (ch == '(') ++depth, opened = true;
            if (ch == ')') --depth;
            if (opened && depth == 0 && ch == ';') {
              end = k;
              done = true;
              break;
            }
          }
        }
        bool tested = false;
        for (std::size_t k = i; k < lines.size() && k <= end + window; ++k)
          if (lines[k].find(r.flag) != std::string::npos) tested = true;
        if (tested) continue;
        const std::pair<std::string, std::string> where{rel, enclosing_function(lines, i)};
        if (!r.exceptions.count(where)) {
          ADD_FAILURE() << rel << ":" << i + 1 << ": " << call << " in " << where.second << " without a test of "
                        << r.flag;
          continue;
        }
        listed_and_found.insert(where);
        bool said = l.find("//") != std::string::npos;
        for (std::size_t k = i >= 3 ? i - 3 : 0; k < i; ++k)
          if (lines[k].find("//") != std::string::npos) said = true;
        EXPECT_TRUE(said) << rel << ":" << i + 1 << ": a listed " << call << " without a comment saying why it cannot fail";
      }
    }
  }
  for (const auto& r : table)
    for (const auto& x : r.exceptions)
      EXPECT_TRUE(listed_and_found.count(x)) << "listed but not found: " << x.first << ": " << x.second << " ("
                                             << r.routine << ")";
}
