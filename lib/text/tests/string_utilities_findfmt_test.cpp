// Tests of the free-format field reader FindFMT and of NumCol_from_NumFmt.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace su = KSX_String_Utilities;
namespace fs = std::filesystem;

namespace {

class FindFMTTest : public ::testing::Test {
 protected:
  void SetUp() override {
    su::String_Error = false;
    su::String_Error_Text.clear();
    su::init_findfmt();
    su::FindFMT_Error_Number = 0;
    dir_ = fs::temp_directory_path() / ("ksx_findfmt_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    file_units::close(in_unit);
    file_units::close(echo_unit);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Writes the lines to a file in the scratch folder and opens it for reading on in_unit.
  void open_fixture(const std::string& text) {
    const fs::path path = dir_ / "data.txt";
    std::ofstream(path) << text;
    ASSERT_EQ(file_units::open(in_unit, path.string(), file_units::Mode::Read), 0);
  }

  // FindFMT on a line given by the caller (unit 0).
  std::string run(std::string line, const std::string& fields) {
    std::string fmt;
    su::FindFMT(0, line, fields, fmt);
    return fmt;
  }

  std::vector<std::string> messages() const {
    return {su::FindFMT_Messages.txt.begin(),
            su::FindFMT_Messages.txt.begin() + su::FindFMT_Messages.nlines};
  }

  static constexpr int in_unit = 71;
  static constexpr int echo_unit = 72;
  fs::path dir_;
};

struct FormatCase {
  std::string line;
  std::string fields;
  std::string format;
};

TEST_F(FindFMTTest, BuildsTheReadFormatOfTheLine) {
  const FormatCase cases[] = {
      {"  12  3.5 abc", "IFA", "(i4,f5.0,tr1,a3)"},
      {"12-34", "II", "(i2,i3)"},            // the minus starts the second field
      {"1.0 -", "FF", "(f3.0,f2.0)"},        // a sign at the end makes a field without digits
      {"1.5E-3", "F", "(f6.0)"},             // a sign after an exponent letter continues
      {"-2.5d+02 7", "fi", "(f8.0,i2)"},     // lower-case descriptor, D exponent
      {"12E3", "I", "(i4)"},                 // exponent letters pass the integer scan
      {"5", "IIF", "(i1,i1,f1.0)"},          // the line is used up after the first field
      {"5", "I3", "(i1,tr1,a3)"},            // a used-up character field keeps its width
      {"7 abcdef", "I2", "(i1,tr1,a2)"},     // at most 2 characters
      {"  abc", "3", "(tr2,a3)"},
      {"x 12345678901234 1", "AEI", "(a1,tr1,a14,i2)"},
      {"1 2 3 4", "II", "(i1,i2)"},          // fields beyond the descriptor are ignored
      {"", "9F", "(a9,f1.0)"},               // blank line: a character field comes first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " / " + c.fields);
    EXPECT_EQ(run(c.line, c.fields), c.format);
    EXPECT_EQ(su::FindFMT_Error_Number, 0);
  }
}

TEST_F(FindFMTTest, FormatsReadTheFieldsBack) {
  std::string line = "  12  3.5 abc";
  std::string fmt;
  su::FindFMT(0, line, "IFA", fmt);
  int i = 0;
  double x = 0;
  std::string s;
  ASSERT_EQ(fixfmt::read(line, fmt, i, x, s), 0);
  EXPECT_EQ(i, 12);
  EXPECT_DOUBLE_EQ(x, 3.5);
  EXPECT_EQ(s, "abc");

  line = "12-34 -1.5E-3 word";
  su::FindFMT(0, line, "IIF9", fmt);
  int j = 0;
  ASSERT_EQ(su::FindFMT_Error_Number, 0);
  ASSERT_EQ(fixfmt::read(line, fmt, i, j, x, s), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(j, -34);
  EXPECT_DOUBLE_EQ(x, -1.5e-3);
  EXPECT_EQ(s, "word");

  // Missing trailing fields read as zero and blank.
  line = "7";
  su::FindFMT(0, line, "IF5", fmt);
  x = 9;
  s = "old";
  ASSERT_EQ(fixfmt::read(line, fmt, i, x, s), 0);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(s.find_first_not_of(' '), std::string::npos);
}

TEST_F(FindFMTTest, TabsSeparateFields) {
  // A tab that leads a field becomes a blank in the caller's line.
  std::string line = "1\t2.5\tab";
  std::string fmt;
  su::FindFMT(0, line, "IF2", fmt);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);
  EXPECT_EQ(fmt, "(i1,f4.0,tr1,a2)");
  EXPECT_EQ(line, "1 2.5\tab");

  // Blanks and a tab mixed between two numbers: the tab counts as a leading blank, so the
  // second number is read and not a field of blanks.
  line = "1.0 \t2.0";
  su::FindFMT(0, line, "FF", fmt);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);
  double a = 0, b = 0;
  ASSERT_EQ(fixfmt::read(line, fmt, a, b), 0);
  EXPECT_DOUBLE_EQ(a, 1.0);
  EXPECT_DOUBLE_EQ(b, 2.0);

  // A tab in column 1 is not changed: the field has no characters.
  line = "\t5";
  su::FindFMT(0, line, "I", fmt);
  EXPECT_EQ(su::FindFMT_Error_Number, 8);
  EXPECT_EQ(line, "\t5");
}

struct ErrorCase {
  std::string line;
  std::string fields;
  int error;
  std::string caret;  // message line 3
};

TEST_F(FindFMTTest, ScanErrorsMarkTheColumn) {
  const ErrorCase cases[] = {
      {"1.5", "I", 3, " --^"},        // caret under the point
      {"1.5.2", "F", 4, " ----^"},
      {"1EE2", "F", 4, " ---^"},
      {"--5", "F", 4, " --^"},
      {"- 5", "F", 12, " --^"},
      {"-\t5", "F", 12, " --^"},
      {"E5", "F", 11, "   ^----"},
      {"E5", "I", 5, "   ^----"},
      {"1a", "I", 7, " --^"},
      {"abc12", "3I", 10, " ----^"},  // a number glued to a character field
      {"abc12", "33", 10, " ----^"},
      {"12", "IX", 6, " --^"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " / " + c.fields);
    su::init_findfmt(4);
    run(c.line, c.fields);
    EXPECT_EQ(su::FindFMT_Error_Number, c.error);
    const std::string text = " " + su::FindFMT_Error_Texts(c.error);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              text, " '" + c.line + "'", c.caret,
                              " => Please check your input file at line:      5 !"}));
  }
}

TEST_F(FindFMTTest, DescriptorAndFormatErrors) {
  run("1 2", "");
  EXPECT_EQ(su::FindFMT_Error_Number, 1);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            " FindFMT: empty format descriptor (0 field) !", " '1 2'",
                            " => Please check your input file at line:      1 !"}));

  // "(i2,i3)" needs 7 characters.
  std::string line = "12 34";
  std::string fmt;
  su::FindFMT(0, line, "II", fmt, std::nullopt, 7);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);
  EXPECT_EQ(fmt, "(i2,i3)");
  su::FindFMT(0, line, "II", fmt, std::nullopt, 6);
  EXPECT_EQ(su::FindFMT_Error_Number, 9);
  EXPECT_EQ(su::FindFMT_Messages.txt[0], " FindFMT: format string length exceeded !");
  EXPECT_LE(fmt.size(), 6u);

  // A numeric field on a blank line: error 8 without messages.
  su::init_findfmt();
  run("", "F");
  EXPECT_EQ(su::FindFMT_Error_Number, 8);
  EXPECT_EQ(su::FindFMT_Messages.nlines, 0);
}

TEST_F(FindFMTTest, LongLinesAreShownWithoutQuotes) {
  const std::string line = std::string(150, '1') + ".5";
  run(line, "I");
  ASSERT_EQ(su::FindFMT_Error_Number, 3);
  ASSERT_EQ(su::FindFMT_Messages.nlines, 4);
  EXPECT_EQ(su::FindFMT_Messages.txt[1], " " + line.substr(0, 131));
  // The caret for column 151 would fall beyond the message line, which is cut at 132.
  EXPECT_EQ(su::FindFMT_Messages.txt[2], " " + std::string(131, '-'));

  run(std::string(129, '7') + "x", "I");  // 130 characters, error in the last one
  EXPECT_EQ(su::FindFMT_Messages.txt[2], " " + std::string(129, '-') + "^");
}

TEST_F(FindFMTTest, ReadsDataLinesFromAUnit) {
  open_fixture("! header\n\n# comment\n  1  2.5\n   \n1.5\n");
  const fs::path echo_path = dir_ / "echo.txt";
  ASSERT_EQ(file_units::open(echo_unit, echo_path.string(), file_units::Mode::Write), 0);

  std::string line, fmt;
  su::FindFMT(in_unit, line, "IF", fmt, echo_unit);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);
  EXPECT_EQ(su::FindFMT_Line_Number, 4);
  EXPECT_EQ(line, "  1  2.5");
  EXPECT_EQ(fmt, "(i3,f5.0)");

  su::FindFMT(in_unit, line, "IF", fmt, echo_unit);
  EXPECT_EQ(su::FindFMT_Error_Number, 3);
  EXPECT_EQ(su::FindFMT_Messages.txt[3], " => Please check your input file at line:      6 !");

  su::FindFMT(in_unit, line, "IF", fmt);
  EXPECT_EQ(su::FindFMT_Error_Number, -1);
  // The end-of-file note follows the messages the list already holds.
  ASSERT_EQ(su::FindFMT_Messages.nlines, 5);
  EXPECT_EQ(su::FindFMT_Messages.txt[4], " => Non FATAL End of file !,  logical unit:   71");

  file_units::close(echo_unit);
  std::ifstream echo(echo_path);
  std::stringstream all;
  all << echo.rdbuf();
  EXPECT_EQ(all.str(), "! header\n\n# comment\n  1  2.5\n\n1.5\n");
}

TEST_F(FindFMTTest, LineCounterAndMessageList) {
  open_fixture("");
  su::init_findfmt(10);
  su::inc_linenum(2);
  std::string line, fmt;
  // Repeated end-of-file notes keep the list at 5 lines.
  for (int k = 0; k < 7; ++k) su::FindFMT(in_unit, line, "I", fmt);
  EXPECT_EQ(su::FindFMT_Error_Number, -1);
  EXPECT_EQ(su::FindFMT_Line_Number, 19);
  EXPECT_EQ(su::FindFMT_Messages.nlines, 5);
  for (const auto& m : su::FindFMT_Messages.txt) {
    EXPECT_EQ(m, " => Non FATAL End of file !,  logical unit:   71");
  }
  su::init_findfmt();
  EXPECT_EQ(su::FindFMT_Line_Number, 0);
  EXPECT_EQ(su::FindFMT_Messages.nlines, 0);
  EXPECT_EQ(su::FindFMT_Messages.txt[4], "");
}

TEST_F(FindFMTTest, TheLineCounterAndOutcomeAreShared) {
  // The counter, the outcome and the messages are the module's: a line checked apart after a
  // file's line moves the same counter and replaces the outcome; init_findfmt restarts both.
  open_fixture("# header\n1.5\n2\n");
  su::init_findfmt();
  std::string line, fmt;
  su::FindFMT(in_unit, line, "I", fmt);
  ASSERT_EQ(su::FindFMT_Error_Number, 3);
  ASSERT_EQ(su::FindFMT_Line_Number, 2);
  ASSERT_EQ(messages().size(), 4u);

  std::string text = "7 8", other_fmt;
  su::FindFMT(0, text, "IF", other_fmt);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);
  EXPECT_EQ(su::FindFMT_Line_Number, 3);
  EXPECT_EQ(messages().size(), 4u);  // a success leaves the list alone
  su::FindFMT(in_unit, line, "I", fmt);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);
  EXPECT_EQ(su::FindFMT_Line_Number, 4);
  EXPECT_EQ(line, "2");
}

TEST_F(FindFMTTest, ReadFailureReportsTheStatus) {
  std::string line = "old", fmt;
  su::FindFMT(70, line, "I", fmt);  // no file on unit 70
  EXPECT_EQ(su::FindFMT_Error_Number, -100 - file_units::IO_Not_Connected);
  ASSERT_EQ(su::FindFMT_Messages.nlines, 3);
  EXPECT_EQ(su::FindFMT_Messages.txt[0],
            " FindFMT: reading the data line, read error nber:   1");
}

TEST_F(FindFMTTest, ErrorTextsForOtherNumbers) {
  su::FindFMT_Error_Number = 0;
  su::findfmt_err("abc", 2);
  EXPECT_EQ(su::FindFMT_Messages.nlines, 0);
  su::FindFMT_Error_Number = 17;
  su::findfmt_err("", 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{" FMT decode error number:17", " ' '"}));
  su::FindFMT_Error_Number = 4;
  su::findfmt_err("ab", 1);
  EXPECT_EQ(su::FindFMT_Messages.txt[2], "   ^----");
}

TEST_F(FindFMTTest, BuildfmtItems) {
  std::string fmt = "(";
  int pos = 1;
  su::buildfmt(-1, 1234, pos, fmt);  // widths of 1000 columns and more keep all digits
  su::buildfmt(-2, 12, pos, fmt);
  su::buildfmt(62, 0, pos, fmt);
  su::buildfmt(53, 123, pos, fmt);
  EXPECT_EQ(fmt, "(i1234,f12.0,a14,tr123,a5,");
  EXPECT_EQ(pos, 26);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);
}

TEST_F(FindFMTTest, ScanStepsAsProcedures) {
  int code = 0, pos = 0;
  su::sgetftmfield(code, "iZ", pos, 2);
  EXPECT_EQ(code, -1);
  su::sgetftmfield(code, "iZ", pos, 2);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(su::FindFMT_Error_Number, 6);
  su::FindFMT_Error_Number = 0;
  su::sgetftmfield(code, "iZ", pos, 2);  // past the end
  EXPECT_EQ(code, 0);
  EXPECT_EQ(su::FindFMT_Error_Number, 0);

  std::string line = "12 ab";
  int col = 2, skip = 0, width = 0;
  code = 57;
  su::treatmcharfield(code, line, 5, col, skip);
  EXPECT_EQ(code, 50);
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(col, 5);
  col = 0;
  su::treatnumerfield(-1, line, 5, col, width);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(col, 2);
}

TEST(NumColFromNumFmt, CountsColumns) {
  const std::pair<std::string, int> cases[] = {
      {"(3F10.4,2X,I5)", 37}, {" ( f8.3 , i4 ) ", 12}, {"(E12.4)", 12},
      {"(2X,G10.3,Fx)", 12},  // an item whose numbers cannot be read counts 0
  };
  for (const auto& [text, columns] : cases) {
    su::String_Error = false;
    int n = -1;
    su::NumCol_from_NumFmt(text, n);
    EXPECT_EQ(n, columns) << text;
    EXPECT_FALSE(su::String_Error) << text;
  }
}

TEST(NumColFromNumFmt, IllegalFormats) {
  // The last one would overflow the column count.
  for (const std::string text : {"(A10)", "()", "", "(F5,A3)", "(Fx)",
                                 "(9999F99999,9999F99999,9999F99999)"}) {
    su::String_Error = false;
    int n = -1;
    su::NumCol_from_NumFmt(text, n);
    EXPECT_EQ(n, 0) << text;
    EXPECT_TRUE(su::String_Error) << text;
    EXPECT_EQ(su::String_Error_Text,
              "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
  }
}

}  // namespace
