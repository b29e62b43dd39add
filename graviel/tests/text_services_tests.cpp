// Text and format services of the plotting program.
#include <optional>
#include <sstream>
#include <utility>

#include "graviel/base/macros.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

TEST(GravielText, ColumnCountsAndNaNItems) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  struct Case {
    const char* line;
    int ncol;
    bool ok;
  };
  const Case cases[] = {
      {"1.0 2.0 3.0", 3, true},       {"1.0,2.0,3.0", 1, true},  {"\"a title\" 1.0 2.0", 3, true},
      {"   ", 1, false},              {"1.0 NaN", 2, true},      {"1.0 -nan", 2, true},
      {"  12.5   7   ", 2, true},
  };
  for (const Case& c : cases) {
    int n = 0;
    nombre_de_colonnes(G, c.line, n);
    EXPECT_EQ(n, c.ncol) << c.line;
    EXPECT_EQ(G.Plot_State.Lecture_ok, c.ok) << c.line;
  }
  EXPECT_TRUE(graviel_test::box_texts().empty());
  int n = 0;
  nombre_de_colonnes(G, "1.0 -NaN 3.0", n);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0], " ==> Error reading: string  2 is -NaN !!");
  // While a UXD file is read the item passes silently.
  G.Plot_State.file_type.UXD = true;
  nombre_de_colonnes(G, "1.0 -NaN 3.0", n);
  EXPECT_TRUE(G.Plot_State.Lecture_ok);
  G.Plot_State.file_type.UXD = false;
}

TEST(GravielText, FreeFormatItemsReadAsNumbersOnlyWhole) {
  const struct {
    const char* item;
    std::optional<int> i;
    std::optional<double> r;
  } cases[] = {{"12", 12, 12.0},
               {" 14", 14, 14.0},  // a right-justified field
               {"1.5D2", std::nullopt, 150.0},
               {"12x", std::nullopt, std::nullopt},
               {"+-1", std::nullopt, std::nullopt},
               {"4294967297", std::nullopt, 4294967297.0},  // too big for an int: not wrapped to 1
               {"1e400", std::nullopt, std::nullopt},
               {"", std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(read_int(c.item), c.i) << '"' << c.item << '"';
    EXPECT_EQ(read_real(c.item), c.r) << '"' << c.item << '"';
  }
}

TEST(GravielText, TightestFormatsOfValues) {
  struct Case {
    double x;
    int ndec;
    const char* text;
  };
  // Reals are held in working precision, so 3.7 is written as 3.7.
  const Case cases[] = {{2.5, 1, "2.5"}, {3.0, 0, "3"}, {0.125, 3, "0.125"}, {3.7, 1, "3.7"},
                        {-12.25, 2, "-12.25"}, {0.999999999, 8, "1.00000000"}};
  for (const Case& c : cases) {
    int ndec = -1;
    determ_format(c.x, ndec);
    EXPECT_EQ(ndec, c.ndec) << c.x;
    std::string s;
    transf_variable_text_formate(c.x, s);
    EXPECT_EQ(s, c.text) << c.x;
  }
  std::string fmt;
  format_ecriture(12.5, 1, fmt);
  EXPECT_EQ(fmt, "(F4.1)");
  format_ecriture(1234.0, 0, fmt);
  EXPECT_EQ(fmt, "(I4)");
  // The truncation toward zero is an integer: a negative fraction, or a negative zero, is 0.
  format_ecriture(-0.5, 0, fmt);
  EXPECT_EQ(fmt, "(I1)");
  std::string zero;
  transf_variable_text_formate(-0.0, zero);
  EXPECT_EQ(zero, "0");
  EXPECT_EQ(formatted_value(-0.7, 0), "0");
  // A value longer than 16 places gets the width it needs (in 16 it would be asterisks).
  format_ecriture(-12345678901234567.0, 0, fmt);
  EXPECT_EQ(fmt, "(I18)");
  format_ecriture(123456789.25, 8, fmt);
  EXPECT_EQ(fmt, "(F18.8)");
  // The graduation labels and the dialog fields: no decimals truncates, and a long value is
  // written in full.
  EXPECT_EQ(formatted_value(-3.7, 0), "-3");
  EXPECT_EQ(formatted_value(12.5, 2), "12.50");
  const std::string big = formatted_value(1.0e40, 2);
  EXPECT_EQ(big.size(), 44u);
  EXPECT_EQ(big.substr(0, 5), "10000");
  EXPECT_EQ(big.substr(41), ".00");
}

TEST(GravielText, RangeRepair) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  G.Plot_State.Xmini = 0.0;
  G.Plot_State.Xmaxi = 100.0;
  G.Plot_State.Ymini = 0.0;
  G.Plot_State.Ymaxi = 50.0;
  double x0 = 0, x1 = 0, y0 = 10, y1 = 10;
  test_min_max(G, x0, x1, y0, y1);
  EXPECT_EQ(x0, -1.0);
  EXPECT_EQ(x1, 1.0);
  EXPECT_DOUBLE_EQ(y0, 9.5);
  EXPECT_DOUBLE_EQ(y1, 10.5);
  double a = 200, b = 300, c = 60, d = 70;  // both ends above the data
  test_min_max(G, a, b, c, d);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 100.0);
  EXPECT_EQ(c, 0.0);
  EXPECT_EQ(d, 50.0);
  // A one-value range of negative data is widened, not inverted: the window holds the value.
  G.Plot_State.Ymini = -20.0;
  G.Plot_State.Ymaxi = 0.0;
  double p = 50, q = 50, n0 = -10, n1 = -10;
  test_min_max(G, p, q, n0, n1);
  EXPECT_DOUBLE_EQ(p, 47.5);
  EXPECT_DOUBLE_EQ(q, 52.5);
  EXPECT_DOUBLE_EQ(n0, -10.5);
  EXPECT_DOUBLE_EQ(n1, -9.5);
  // Negative ends whose products leave the window the right way round take the products.
  double r0 = 50, r1 = 50, u0 = -1.2E-4, u1 = -3.0E-5;
  test_min_max(G, r0, r1, u0, u1);
  EXPECT_DOUBLE_EQ(u0, -1.2E-4 * 0.95);
  EXPECT_DOUBLE_EQ(u1, -3.0E-5 * 1.05);
}

TEST(GravielText, FirstPointAboveAValue) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 10, 10);
  G.Plot_State.Npat = G.Plot_State.num_file_on_screen = 2;
  G.Graviel_Params.nombre_de_points(2) = 4;
  for (int k = 1; k <= 4; ++k) G.Graviel_Params.X(k, 2) = 10.0 * k;
  struct Case {
    double x;
    int from, want;
  };
  // Strictly greater: 20 gives point 3; beyond the last X the index is left as it was.
  for (const Case c : {Case{5.0, 0, 1}, Case{20.0, 0, 3}, Case{25.0, 7, 3}, Case{40.0, 7, 7}}) {
    int i = c.from;
    determine_indice(G, c.x, i);
    EXPECT_EQ(i, c.want) << c.x;
  }
  // No pattern on screen, or a count past the store: nothing is read beyond the arrays.
  G.Plot_State.num_file_on_screen = 0;
  int i = 9;
  determine_indice(G, 5.0, i);
  EXPECT_EQ(i, 9);
  G.Plot_State.num_file_on_screen = 2;
  G.Graviel_Params.nombre_de_points(2) = 1000;
  i = 9;
  determine_indice(G, 45.0, i);
  EXPECT_EQ(i, 9);
}

TEST(GravielText, WaitLastsUntilMoreThanTheTimeHasPassed) {
  // The clock is read in hundredths: a wait of no time lasts until it has moved on, and one of
  // 0.03 s until four hundredths have passed. A clock gone back (midnight) ends the wait too.
  for (const auto& [seconds, ticks] : {std::pair{0.0, 1LL}, std::pair{0.03, 4LL}}) {
    const long long before = hundredths_of_day();
    wait(seconds);
    const long long after = hundredths_of_day();
    EXPECT_TRUE(after - before >= ticks || after < before) << seconds << ": " << after - before;
  }
}

TEST(GravielText, ValuesWithDeviationColoursAndNames) {
  struct Esd {
    const char* text;
    double value, esd;
  };
  for (const Esd& c : {Esd{"0.12345(67)", 0.12345, 0.00067}, Esd{"1.234(5)", 1.234, 0.005},
                       Esd{"12(3)", 12.0, 3.0}, Esd{"5.0", 5.0, 0.0}, Esd{"  2.50()", 2.5, 0.0},
                       // the value text is read in free format: its first item
                       Esd{"12 34(5)", 12.0, 5.0},
                       // a blank before ")" does not part the deviation from its exponent
                       Esd{"1.234(5 )", 1.234, 0.005},
                       // ten decimals: the deviation's exponent has two digits
                       Esd{"1.0123456789(5)", 1.0123456789, 5e-10}}) {
    std::string s = c.text;
    double v = 0, e = -1;
    get_value_esd(s, v, e);
    EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    EXPECT_NEAR(e, c.esd, 1e-12) << c.text;
  }
  std::string t;
  get_rgb_color(255, t);
  EXPECT_EQ(t, "RGB(255,  0,  0)");
  get_rgb_color(166 + 256 * 202 + 65536 * 240, t);
  EXPECT_EQ(t, "RGB(166,202,240)");
  get_rgb_color(-100000, t);  // components that do not fit three places are asterisks
  EXPECT_EQ(t, "RGB(***,***, -1)");
  int colour = 7, ok = 0;
  decode_rgb_color("RGB(0,128,255)", colour, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(colour, 16744448);
  // Each component is read in free format (its first item), the first one from the first
  // character when there is no "(".
  for (const char* good : {"12,34,56)", "RGB(12 99,34,56)", "x(12,34 5,56)"}) {
    colour = 7;
    decode_rgb_color(good, colour, ok);
    EXPECT_EQ(ok, 1) << good;
    EXPECT_EQ(colour, 12 + 256 * 34 + 65536 * 56) << good;
  }
  // Components are packed as read, also outside 0-255; only a packed value beyond the integer
  // range is refused.
  for (const auto& [text, packed] : {std::pair<const char*, int>{"RGB(256,0,0)", 256}, {"RGB(0,-1,0)", -256},
                                     {"RGB(0,0,32767)", 65536 * 32767}}) {
    colour = 7;
    decode_rgb_color(text, colour, ok);
    EXPECT_EQ(ok, 1) << text;
    EXPECT_EQ(colour, packed) << text;
  }
  for (const char* bad : {"RGB(0,x,255)", "RGB(0,0,333333333)", "RGB(0,0,32768)", "RGB(1,2,3",
                          "RGB(1,2)", "RGB(,2,3)"}) {
    colour = 7;
    decode_rgb_color(bad, colour, ok);
    EXPECT_EQ(ok, 0) << bad;
    EXPECT_EQ(colour, 7) << bad;
  }

  std::string name = "C:\\data\\run1";
  test_extension(name, ".prn");
  EXPECT_EQ(name, "C:\\data\\run1.prn");
  name = "run1.dat";
  test_extension(name, ".prn");
  EXPECT_EQ(name, "run1.dat");
  name = std::string(254, 'a');  // the added extension is kept whole past 256 characters
  test_extension(name, ".prn");
  EXPECT_EQ(name, std::string(254, 'a') + ".prn");
  name = "C:\\data.v1\\run1";  // a dot in a folder name counts
  test_extension(name, ".prn");
  EXPECT_EQ(name, "C:\\data.v1\\run1");
  std::string bare, folder;
  get_name_directory("C:\\data\\run1.dat", bare, folder);
  EXPECT_EQ(bare, "run1.dat");
  EXPECT_EQ(folder, "C:\\data\\");
  get_name_directory("/home/run/a.xy", bare, folder);  // this system's separator splits too
  EXPECT_EQ(bare, "a.xy");
  EXPECT_EQ(folder, "/home/run/");
  std::string r = "a\tb\tc";
  replace_car(r, "\t", " ");
  EXPECT_EQ(r, "a b c");
  replace_car(r, " ", "_");  // a blank is replaced once, and the replacing ends
  EXPECT_EQ(r, "a_b_c");
  r = "   ";  // nothing within the trimmed length of a blank text: nothing replaced
  replace_car(r, " ", "_");
  EXPECT_EQ(r, "   ");
  EXPECT_EQ(remove_car("a-b-c", "-"), "abc");
}

TEST(GravielText, KeywordSearchStopsAtTheFirstLineHoldingIt) {
  struct Case {
    const char* text;
    int found;
  };
  for (const Case& c : {Case{"title\n   SCALE = 2\nscale = 3\n", 1}, Case{"title\n! scale = 1\nscale = 3\n", 0},
                        Case{"nothing here\n", 0}}) {
    std::istringstream in(c.text);
    std::string key = "Scale", line;
    int found = -1;
    recherche(in, key, found, line);
    EXPECT_EQ(found, c.found) << c.text;
    EXPECT_EQ(key, "scale");
  }
}

TEST(GravielText, ReadErrorsAreReportedWithTheFileName) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box());
  G.Plot_State.ier = -1;
  gestion_des_erreurs(G, "a.dat", std::string("Error reading X and Y data"));
  EXPECT_TRUE(G.Plot_State.Lecture_ok);  // the end of a file is no error
  G.Plot_State.ier = 5;
  gestion_des_erreurs(G, "a.dat", std::string("Error reading X and Y data"));
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  G.Plot_State.ier = 5;
  gestion_des_erreurs(G, "b.dat");
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.title, "Graviel message: ERROR in file a.dat");
  EXPECT_EQ(boxes[0].box.text, "Error reading X and Y data");
  EXPECT_EQ(boxes[1].box.title, "Graviel message:b.dat");
  EXPECT_EQ(boxes[1].box.text, "! Problem !");
}

}  // namespace
