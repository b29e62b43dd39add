// Case conversion, blanks, words and separators of KSX_String_Utilities.
#include <gtest/gtest.h>

#include "text/ksx_string_utilities.h"

namespace su = KSX_String_Utilities;

TEST(StringWords, CaseMapsOnlyAsciiLetters) {
  const std::string mixed = "aBz-\xC3\xA9\t{`@[}Zq 1";
  EXPECT_EQ(su::u_case(mixed), "ABZ-\xC3\xA9\t{`@[}ZQ 1");
  EXPECT_EQ(su::l_case(mixed), "abz-\xC3\xA9\t{`@[}zq 1");
  std::string s = mixed;
  su::ucase(s);
  EXPECT_EQ(s, su::u_case(mixed));
  su::lcase(s);
  EXPECT_EQ(s, su::l_case(mixed));
}

TEST(StringWords, PackAndStrip) {
  EXPECT_EQ(su::pack_string("  a b\tc  d  "), "ab\tcd");
  EXPECT_EQ(su::pack_string("    "), "");
  EXPECT_EQ(su::strip_string("file.dat.bak", ".bak"), "file.dat");
  EXPECT_EQ(su::strip_string("a.b.c", "."), "a.b");
  EXPECT_EQ(su::strip_string("abc", "x"), "abc");
  EXPECT_EQ(su::strip_string("abc   ", "x  "), "abc");
  // Trailing blanks of the substring do not take part in the search.
  EXPECT_EQ(su::strip_string("run.out  ", ".out   "), "run");
}

TEST(StringWords, EqualSetsText) {
  using V = std::vector<std::string>;
  EXPECT_TRUE(su::equal_sets_text(V{"A", "B"}, 2, V{"B", "A"}, 2));
  EXPECT_TRUE(su::equal_sets_text(V{"A", "A"}, 2, V{"A", "B"}, 2));  // repetition not compared
  EXPECT_FALSE(su::equal_sets_text(V{"A", "B"}, 2, V{"A", "C"}, 2));
  EXPECT_FALSE(su::equal_sets_text(V{"A"}, 1, V{"A", "B"}, 2));
  EXPECT_TRUE(su::equal_sets_text(V{}, 0, V{}, 0));
  EXPECT_FALSE(su::equal_sets_text(V{"a"}, 1, V{"A"}, 1));  // case-sensitive
  EXPECT_TRUE(su::equal_sets_text(V{"x  "}, 1, V{"x"}, 1));  // trailing blanks insignificant
  // Only the counted texts take part.
  EXPECT_TRUE(su::equal_sets_text(V{"A", "Z"}, 1, V{"A", "Y"}, 1));
  // Counts larger than the lists are refused rather than read past their end.
  EXPECT_FALSE(su::equal_sets_text(V{"A"}, 2, V{"A"}, 2));
}

TEST(StringWords, CutstTakesFirstWord) {
  std::string line = "   alpha  beta ";
  int rest_len = -1, word_len = -1;
  std::string word = "old";
  su::cutst(line, &rest_len, &word, &word_len);
  EXPECT_EQ(word, "alpha");
  EXPECT_EQ(word_len, 5);
  EXPECT_EQ(line, "beta");
  EXPECT_EQ(rest_len, 4);

  su::cutst(line, &rest_len, &word, &word_len);
  EXPECT_EQ(word, "beta");
  EXPECT_EQ(line, "");
  EXPECT_EQ(rest_len, 0);

  // A blank line: everything empty, the outputs reset.
  su::cutst(line, &rest_len, &word, &word_len);
  EXPECT_EQ(word, "");
  EXPECT_EQ(word_len, 0);
  EXPECT_EQ(rest_len, 0);

  line = "x";
  su::cutst(line, nullptr, &word);
  EXPECT_EQ(word, "x");
  EXPECT_EQ(line, "");

  // Only blanks separate words; a tab is part of the word.
  line = "a\tb,c d";
  su::cutst(line, nullptr, &word);
  EXPECT_EQ(word, "a\tb,c");
  EXPECT_EQ(line, "d");

  // Without optional outputs only the line changes.
  line = "  one two  three";
  su::cutst(line);
  EXPECT_EQ(line, "two  three");
}

TEST(StringWords, GetwordSplitsAndQuotes) {
  std::vector<std::string> words(10);
  int n = -1;
  su::getword("abc \"two words\" d", words, n);
  EXPECT_FALSE(su::String_Error);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(words[0], "abc");
  EXPECT_EQ(words[1], "two words");
  EXPECT_EQ(words[2], "d");

  // Blanks at the end of a quoted word are dropped, the scan continues after the quote.
  su::getword("  \"a b  \"c  ", words, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(words[0], "a b");
  EXPECT_EQ(words[1], "c");

  // An empty quoted word ends the scan.
  su::getword("a \"  \" b", words, n);
  EXPECT_FALSE(su::String_Error);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(words[0], "a");

  su::getword("    ", words, n);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(su::String_Error);
}

TEST(StringWords, GetwordErrors) {
  std::vector<std::string> words(10);
  int n = 0;
  su::getword("x \"open", words, n);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Non balanced quotes!");
  ASSERT_EQ(n, 1);
  EXPECT_EQ(words[0], "x");

  // The error state is reset by the next call.
  su::getword("fine", words, n);
  EXPECT_FALSE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "");

  // More words than the caller's array holds: the first ones are kept, nothing is written past.
  std::vector<std::string> two(2);
  su::getword("a b c", two, n);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, "Dimension of DIRE exceeded");
  EXPECT_EQ(n, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], "a");
  EXPECT_EQ(two[1], "b");
}

TEST(StringWords, SeparatorPositionsOutsideQuotes) {
  std::vector<int> pos;
  int n = -1;
  su::get_separator_pos("a,\"b,c\",d", ',', pos, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pos, (std::vector<int>{2, 8}));

  su::get_separator_pos("a;b;;c", ';', pos, n);
  EXPECT_EQ(pos, (std::vector<int>{2, 4, 5}));

  // An unclosed quote runs to the end.
  su::get_separator_pos("a,\"b,c", ',', pos, n);
  EXPECT_EQ(pos, (std::vector<int>{2}));

  // Blank separators are only counted within the trimmed length.
  su::get_separator_pos("a b   ", ' ', pos, n);
  EXPECT_EQ(pos, (std::vector<int>{2}));

  su::get_separator_pos("     ", ',', pos, n);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(pos.empty());
}
