// Text files, free units, file-name parts and keyword readers of KSX_String_Utilities.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace su = KSX_String_Utilities;
namespace fs = std::filesystem;

namespace {

// A scratch folder removed at the end of the test.
class StringFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    su::init_err_string();
    dir_ = fs::temp_directory_path() /
           ("ksx_string_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    file_units::close_all();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string write_file(const std::string& name, const std::string& content) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  fs::path dir_;
};

const std::string ten_lines =
    "line 1\nline 2\n  line 3  \nline 4\n\nline 6\n  END of data\nline 8\nline 9\nline 10\n";

}  // namespace

TEST_F(StringFiles, NumberLines) {
  const std::string path = write_file("ten.dat", ten_lines);
  int n = -1;
  su::number_lines(path, n);
  EXPECT_EQ(n, 10);
  su::number_lines(path, n, "end");
  EXPECT_EQ(n, 6);
  su::number_lines(path, n, "END of data  ");
  EXPECT_EQ(n, 6);
  su::number_lines(path, n, "");  // a blank start text matches the first line
  EXPECT_EQ(n, 0);
  su::number_lines(path, n, "nothing");
  EXPECT_EQ(n, 10);
  // The last line may lack its line end; CR LF ends count once.
  su::number_lines(write_file("crlf.dat", "a\r\nb\r\nc"), n);
  EXPECT_EQ(n, 3);
  su::number_lines(write_file("empty.dat", ""), n);
  EXPECT_EQ(n, 0);

  su::init_err_string();
  su::number_lines((dir_ / "missing.dat").string(), n);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(su::String_Error);
}

TEST_F(StringFiles, ReadingLines) {
  const std::string path = write_file("ten.dat", ten_lines);
  std::vector<std::string> lines;
  su::reading_lines(path, 10, lines);
  EXPECT_FALSE(su::String_Error);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "line 1");
  EXPECT_EQ(lines[2], "  line 3");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[9], "line 10");

  // Past the end of the file the lines are blank; a larger caller array keeps its size.
  std::vector<std::string> more(14, "old");
  su::reading_lines(path, 12, more);
  EXPECT_FALSE(su::String_Error);
  ASSERT_EQ(more.size(), 14u);
  EXPECT_EQ(more[9], "line 10");
  EXPECT_EQ(more[10], "");
  EXPECT_EQ(more[11], "");
  EXPECT_EQ(more[12], "old");

  std::vector<std::string> none;
  su::reading_lines((dir_ / "missing.dat").string(), 3, none);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Not exist the file");

  // The line counter does not reset the error state; the line reader resets it on entry.
  int n = 0;
  su::number_lines(path, n);
  EXPECT_EQ(n, 10);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Not exist the file");
  su::reading_lines(path, 10, lines);
  EXPECT_EQ(lines[9], "line 10");
  EXPECT_FALSE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "");
}

TEST_F(StringFiles, FileHeldOpenIsRewoundAndKept) {
  const std::string path = write_file("ten.dat", ten_lines);
  int unit = 0;
  su::get_logunit(unit);
  ASSERT_GT(unit, 0);
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read), file_units::IO_OK);
  std::string line;
  file_units::read_line(unit, line);
  file_units::read_line(unit, line);

  int n = 0;
  su::number_lines(path, n);
  EXPECT_EQ(n, 10);
  EXPECT_TRUE(file_units::is_connected(unit));
  std::vector<std::string> lines;
  su::reading_lines(path, 2, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"line 1", "line 2"}));
  EXPECT_TRUE(file_units::is_connected(unit));
  // Left at the start of the file.
  ASSERT_EQ(file_units::read_line(unit, line), file_units::IO_OK);
  EXPECT_EQ(line, "line 1");
  // A file opened here is closed again: the same unit is free.
  const std::string other = write_file("other.dat", "x\n");
  int before = 0, after = 0;
  su::get_logunit(before);
  su::reading_lines(other, 1, lines);
  su::get_logunit(after);
  EXPECT_EQ(before, after);
}

// The whole file in one pass gives the lines, and the error state, that counting the lines and
// then reading them gives: a missing file, an empty one, a last line without its end, CR LF and
// lone CR ends, blank and blank-padded lines, a byte-order mark, a folder.
TEST_F(StringFiles, AllLinesInOnePassAsCountedAndRead) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file; "/": a folder
  };
  const Case cases[] = {
      {"missing", nullptr},       {"empty", ""},
      {"one_no_end", "abc"},      {"lf", "a \n\n  b  \nc\n"},
      {"crlf", "a\r\nb \r\n\r\n"}, {"cr", "a\rb\r"},
      {"last_no_end", "x\ny"},    {"blank_only", "\n"},
      {"bom", "\xEF\xBB\xBF" "data_x\n_cell 1\n"}, {"folder", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = (dir_ / c.name).string();
    if (c.content != nullptr && std::string(c.content) == "/")
      fs::create_directories(path);
    else if (c.content != nullptr)
      path = write_file(c.name, c.content);
    for (const bool error_before : {false, true}) {
      const auto set_state = [error_before] {
        su::init_err_string();
        if (error_before) su::String_Error = true, su::String_Error_Text = "earlier";
      };
      set_state();
      int n = 0;
      su::number_lines(path, n);
      std::vector<std::string> counted;
      if (n > 0) su::reading_lines(path, n, counted);
      const bool error = su::String_Error;
      const std::string text = su::String_Error_Text;

      set_state();
      std::vector<std::string> once{"old"};
      su::reading_all_lines(path, once);
      EXPECT_EQ(once, counted);
      EXPECT_EQ(su::String_Error, error);
      EXPECT_EQ(su::String_Error_Text, text);
    }
  }
  su::init_err_string();
  // A file the caller holds open is rewound and stays open.
  const std::string held = write_file("held.dat", ten_lines);
  int unit = 0;
  su::get_logunit(unit);
  ASSERT_EQ(file_units::open(unit, held, file_units::Mode::Read), file_units::IO_OK);
  std::string line;
  file_units::read_line(unit, line);
  std::vector<std::string> lines;
  su::reading_all_lines(held, lines);
  EXPECT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.back(), "line 10");
  ASSERT_EQ(file_units::read_line(unit, line), file_units::IO_OK);
  EXPECT_EQ(line, "line 1");
}

// An existing name that cannot be opened (a device): no lines and the error.
TEST(StringFileOpening, AllLinesOfFileThatCannotBeOpened) {
  if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  su::init_err_string();
  std::vector<std::string> lines{"old"};
  su::reading_all_lines("/dev/null", lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Cannot open the file");
  su::init_err_string();
}

TEST_F(StringFiles, LogunitLowestFree) {
  const std::string path = write_file("u.dat", "x\n");
  for (int u = 1; u <= 10; ++u) {
    if (!file_units::is_connected(u)) {
      ASSERT_EQ(file_units::open(u, path, file_units::Mode::Read), file_units::IO_OK);
    }
  }
  ASSERT_FALSE(file_units::is_connected(11));
  int unit = 0;
  su::get_logunit(unit);
  EXPECT_EQ(unit, 11);
}

TEST_F(StringFiles, NoFreeUnit) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur < 600) GTEST_SKIP() << "too few files";
  const std::string held = write_file("held.dat", "a\nb\n");
  const std::string path = write_file("u.dat", "x\n");
  ASSERT_EQ(file_units::open(1, held, file_units::Mode::Read), file_units::IO_OK);
  for (int u = 2; u <= 499; ++u) {
    if (!file_units::is_connected(u)) {
      ASSERT_EQ(file_units::open(u, path, file_units::Mode::Read), file_units::IO_OK);
    }
  }
  int unit = 0;
  su::get_logunit(unit);
  EXPECT_EQ(unit, -1);

  const std::string other = write_file("other.dat", "1\n2\n3\n");
  std::vector<std::string> lines;
  su::reading_lines(other, 3, lines);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "No free file unit to open the file");
  su::init_err_string();
  int n = -1;
  su::number_lines(other, n);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(su::String_Error);

  // A file the caller holds open needs no new unit.
  su::init_err_string();
  su::reading_lines(held, 2, lines);
  EXPECT_FALSE(su::String_Error);
  EXPECT_EQ(lines[1], "b");
}

// A name that exists but cannot be opened for reading (a device) is an error, not an empty file.
TEST(StringFileOpening, ExistingFileThatCannotBeOpened) {
  if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  std::vector<std::string> lines{"old"};
  su::reading_lines("/dev/null", 1, lines);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Cannot open the file");
  su::init_err_string();
}

TEST(StringFileNames, Parts) {
  std::string s;
  su::get_extension("run.dat", s);
  EXPECT_EQ(s, ".dat");
  su::get_extension("run.dat", s, false);
  EXPECT_EQ(s, "dat");
  s = "old";
  su::get_extension("run", s);
  EXPECT_EQ(s, "");
  su::get_extension("a.b.c", s);
  EXPECT_EQ(s, ".c");

  su::get_dirname("C:\\data\\run.dat", s);
  EXPECT_EQ(s, "C:\\data");
  su::get_dirname("/home/run.dat", s);  // only the backslash counts
  EXPECT_EQ(s, "/home/run.dat");

  su::get_basename("C:\\data\\run.dat", "\\", s);
  EXPECT_EQ(s, "run.dat");
  su::get_basename("/home/x/run.dat  ", "/ ", s);
  EXPECT_EQ(s, "run.dat");
  su::get_basename("run.dat", "/", s);
  EXPECT_EQ(s, "run.dat");
  su::get_basename("dir/", "/", s);
  EXPECT_EQ(s, "");
}

namespace {

const std::vector<std::string> image = {
    "! cell 9 9 9",
    "   CELL 5.1 5.2 5.3 90 90 120",
    "Title  My Sample",
    "# spgr P 21/c",
    "myspgr P 1",
    "atom Fe1 0.1 0.2 0.3",
    "a 5.43(2) 5.43(2) 5.43(2)",
    "b",
    "bad 5.1 x",
    "",
    "label",
    "CELL 1 1 1",
};

}  // namespace

TEST(StringKeywords, ReadKeyValue) {
  std::vector<double> v;
  std::vector<int> iv;
  int n = -1;
  int first = 1;
  su::read_key_value(image, first, 100, "cell", v, iv, n);
  EXPECT_FALSE(su::String_Error);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(v, (std::vector<double>{5.1, 5.2, 5.3, 90, 90, 120}));
  EXPECT_EQ(iv, (std::vector<int>{5, 5, 5, 90, 90, 120}));

  // The search starts at the first line given; the last line is cut to the array.
  first = 3;
  su::read_key_value(image, first, 1000, "CELL", v, iv, n);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(n, 3);

  // Not found within the range: counts 0, first line unchanged.
  first = 3;
  su::read_key_value(image, first, 11, "cell", v, iv, n);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v[0], 0.0);

  // Numbers that fail to read: what was read stays, the first line does not move.
  first = 1;
  su::read_key_value(image, first, 100, "bad", v, iv, n);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "The variable cannot be computed as a number in GETNUM ");
  EXPECT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(v[0], 5.1);
  EXPECT_EQ(first, 1);

  // A first line below 1 starts at line 1.
  first = -5;
  su::read_key_value(image, first, 100, "cell", v, iv, n);
  EXPECT_EQ(first, 2);
}

TEST(StringKeywords, ReadKeyStr) {
  std::string t = "old";
  int first = 1;
  su::read_key_str(image, first, 100, "title", t);
  EXPECT_EQ(t, "My Sample");
  EXPECT_EQ(first, 3);

  // Found inside another word; the comment character hides '#' lines.
  first = 1;
  su::read_key_str(image, first, 100, "spgr", t, '#');
  EXPECT_EQ(t, "P 1");
  EXPECT_EQ(first, 5);
  first = 1;
  su::read_key_str(image, first, 100, "spgr", t);
  EXPECT_EQ(t, "P 21/c");
  EXPECT_EQ(first, 4);

  // Nothing after the keyword, and a keyword not present.
  first = 1;
  su::read_key_str(image, first, 100, "label", t);
  EXPECT_EQ(t, "");
  EXPECT_EQ(first, 11);
  first = 1;
  t = "old";
  su::read_key_str(image, first, 100, "missing", t);
  EXPECT_EQ(t, "");
  EXPECT_EQ(first, 1);

  // A keyword with trailing blanks needs them in the line ("b" alone is on line 8, "atom Fe1"
  // holds "b" only inside words); a line ends in blanks as a padded field does.
  first = 1;
  su::read_key_str(image, first, 100, "  B ", t);
  EXPECT_EQ(first, 8);
  EXPECT_EQ(t, "");
}

TEST(StringKeywords, ReadKeyStrval) {
  std::string t;
  std::vector<double> v(5, 9.0);
  std::vector<int> iv(5, 9);
  int n = -1;
  int first = 1;
  su::read_key_strval(image, first, 100, "atom", t, v, iv, n);
  EXPECT_EQ(t, "Fe1");
  EXPECT_EQ(first, 6);
  ASSERT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(v[0], 0.1);
  EXPECT_DOUBLE_EQ(v[1], 0.2);
  EXPECT_DOUBLE_EQ(v[2], 0.3);
  EXPECT_EQ(v[3], 0.0);

  first = 1;
  su::read_key_strval(image, first, 100, "title", t, v, iv, n);
  EXPECT_EQ(t, "My");
  EXPECT_EQ(n, 0);  // "Sample" is no number
  EXPECT_EQ(v[0], 0.0);

  first = 1;
  su::read_key_strval(image, first, 100, "atom", t);
  EXPECT_EQ(t, "Fe1 0.1 0.2 0.3");
  EXPECT_EQ(first, 6);
}

TEST(StringKeywords, ReadKeyValuestd) {
  std::vector<double> v, s;
  int n = 0;
  int first = 1;
  // "a" is first found inside "Sample" on line 3, where nothing follows the word holding it.
  su::read_key_valuestd(image, first, 100, "a", v, s, n);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Blank line");
  EXPECT_EQ(first, 1);

  first = 7;
  su::read_key_valuestd(image, first, 100, "a", v, s, n);
  EXPECT_FALSE(su::String_Error);
  EXPECT_EQ(first, 7);
  ASSERT_EQ(n, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(v[i], 5.43);
    EXPECT_DOUBLE_EQ(s[i], 0.02);
  }

  first = 8;
  su::read_key_valuestd(image, first, 100, "b", v, s, n);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Blank line");
  EXPECT_EQ(first, 8);
  EXPECT_EQ(n, 0);
}
