// The buffer-file list: its header lines, names as first items (quoted ones whole), the blank
// line that ends it, the limit of names, and where each listed name is found.
#include <gtest/gtest.h>

#include "patterns/ksx_layout_buffer_list.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

TEST(BufferList, HeaderNamesAndTheEndOfTheList) {
  // An absent title differs from an empty one: a bare TITLE line must give "", a list without such
  // a line no value at all.
  struct Row {
    const char* text;
    std::vector<std::string> names;
    std::optional<std::string> title;
  };
  // The rows pin down that a later COMMENT replaces TITLE, that a blank or comma ends an unquoted
  // name, that c.xys after the blank line is dropped, and that "!" counts as a name once the first
  // name has ended the header.
  const Row rows[] = {
      {"! a set\n# another comment\nTITLE First title\n  COMMENT Heating run\na.xys\r\nb.xys\n", {"a.xys", "b.xys"},
       "Heating run"},
      {"a.xys 300K, first\nsub/b.dat,2\n\"my file.dat\" 20K\n\nc.xys\n", {"a.xys", "sub/b.dat", "my file.dat"}, {}},
      {"/data/run 1.dat\n\tc:\\data\\d.dat\n! not a comment after the header\n",
       {"/data/run", "c:\\data\\d.dat", "!"}, {}},
      {"TITLE\n", {}, ""},
      {"", {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pl::Buffer_Source source(r.text, "set.buf");
    const pl::Buffer_List list = pl::read_buffer_list(source);
    EXPECT_EQ(list.names, r.names);
    EXPECT_EQ(list.title, r.title);
  }
  // With a limit of 2 the third name is left out.
  pl::Buffer_Source source("a\nb\nc\n", "set.buf");
  EXPECT_EQ(pl::read_buffer_list(source, 2).names, (std::vector<std::string>{"a", "b"}));
}

// Relative names are joined to the folder with a single slash; absolute names, drive letters
// included, stay unchanged.
TEST(BufferList, ListedNamesAreFoundInTheFolderOfTheBufferFile) {
  EXPECT_EQ(pl::buffer_entry_path("/runs", "a.xys"), "/runs/a.xys");
  EXPECT_EQ(pl::buffer_entry_path("/runs/", "sub/a.xys"), "/runs/sub/a.xys");
  EXPECT_EQ(pl::buffer_entry_path("/runs", "/data/a.xys"), "/data/a.xys");
  EXPECT_EQ(pl::buffer_entry_path("/runs", "c:\\data\\a.xys"), "c:\\data\\a.xys");
  EXPECT_EQ(pl::buffer_entry_path("", "a.xys"), "a.xys");
  EXPECT_FALSE(pl::names_own_folder("sub/a.xys"));
}

}  // namespace
