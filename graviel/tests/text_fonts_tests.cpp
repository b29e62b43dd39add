// The font block and the position lines of the settings, GVZ and GVL files, written and read back.
#include "graviel/plot/reflection_lists.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "text/file_units.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

constexpr int Unit = 81;

std::vector<std::string> written(graviel::Graviel_Job& G, const fs::path& p, const std::string& kind) {
  EXPECT_EQ(file_units::open(Unit, p.string(), file_units::Mode::Replace), file_units::IO_OK);
  write_text_fonts(G, kind, Unit);
  EXPECT_EQ(file_units::close(Unit), file_units::IO_OK);
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(GravielTextFonts, TheFontBlockReadsBackLineByLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("fonts");
  G.Text_Fonts.legend_main.font = {"Times New Roman", 14, false, false, false, true};
  G.Text_Fonts.legend_X.font = {"Arial", 12, true, false, false, true};
  G.Text_Fonts.legend_Y.font = {"A face longer than twenty characters", 9, false, true, true, false};
  G.Plot_State.indices_hkl.font = {"Courier", 8, false, false, false, false};
  G.Text_Fonts.legend_X.text = "2 Theta";
  G.Plot_State.indices_hkl.write = G.Reflection_Lists.write_position = false;
  for (const std::string kind : {"set", "gvl", "gvz"}) {
    const std::vector<std::string> l = written(G, dir / ("fonts." + kind), kind);
    const std::size_t first = kind == "set" ? 2 : 1;
    ASSERT_EQ(l.size(), first + (kind == "gvz" ? 7u : 8u)) << kind;
    Text_Font f;
    read_font_params(l[first], f);
    EXPECT_EQ(f, G.Text_Fonts.legend_main.font) << kind;
    read_font_params(l[first + 1], f);
    if (kind == "gvz")
      EXPECT_EQ(f.face, "Symbol");  // the standard 2theta legend, recognised by its prefix
    else
      EXPECT_EQ(f, G.Text_Fonts.legend_X.font) << kind;
    read_font_params(l[first + 2], f);
    EXPECT_EQ(f.face, "A face longer than t");
    EXPECT_TRUE(f.underline && f.strikeout && !f.italic && !f.bold);
  }
  EXPECT_EQ(written(G, dir / "a.set", "set")[1],
            "[TEXT FONTS]    Typeface               point     italic  underline  strikeout       bold");
  G.Plot_State.indices_hkl.write = true;
  EXPECT_EQ(written(G, dir / "b.gvz", "gvz").size(), 9u);  // the (hkl) line with the labels on
  G.Plot_State.indices_hkl.write = false;
}

TEST(GravielTextFonts, BadFontLinesLeaveTheFont) {
  const Text_Font before{"Courier", 8, false, false, false, false};
  Text_Font f = before;
  read_font_params(" X legend     :  ", f);
  EXPECT_EQ(f, before);
  read_font_params(" X legend     :  Arial                     xx          T          F          F          T", f);
  EXPECT_EQ(f, before);
  read_font_params(" X legend     :  Arial                     12          t          F          F          T", f);
  EXPECT_EQ(f, (Text_Font{"Arial", 12, false, false, false, true}));  // a lower-case t is false
  // The line is read blank-padded: a line that ends early reads its missing flags as false and
  // a blank size as 0.
  // The label, the face in 20 columns, 5 blanks, the size field and the flags after 10 blanks each.
  const auto line = [](const std::string& size, const std::string& flags) {
    std::string l = " X legend     :  Times" + std::string(15, ' ') + std::string(5, ' ') + size;
    for (char c : flags) l += std::string(10, ' ') + c;
    return l;
  };
  const struct {
    std::string line;
    Text_Font font;
  } padded[] = {
      {line(" 10", "TTT"), {"Times", 10, true, true, true, false}},
      {line(" 10", "TTT") + "    ", {"Times", 10, true, true, true, false}},
      {line(" 10", ""), {"Times", 10, false, false, false, false}},
      {line("   ", "TFFT"), {"Times", 0, true, false, false, true}},
      {" X legend     :  Times", {"Times", 0, false, false, false, false}},
  };
  for (const auto& c : padded) {
    f = before;
    read_font_params(c.line, f);
    EXPECT_EQ(f, c.font) << c.line;
  }
  // A blank face field is read: a font of the platform's default face.
  read_font_params(" X legend     :                            11          F          T          F          F", f);
  EXPECT_EQ(f, (Text_Font{"", 11, false, true, false, false}));
  // A line without a colon is read from its third column on; a blank one leaves the font.
  f = before;
  read_font_params("  Arial                     12          T          F          F          T", f);
  EXPECT_EQ(f, (Text_Font{"Arial", 12, true, false, false, true}));
  f = before;
  read_font_params("     ", f);
  EXPECT_EQ(f, before);
}

TEST(GravielTextFonts, PositionLines) {
  const fs::path dir = graviel_test::scratch("positions");
  graviel_test::write_file(dir / "p.set", "   X legend:      0.600  0.920   0.0\n main title:     -1.0,0.05,0\n"
                                          "files names:     0.7 0.25\n   Y legend:     \n");
  ASSERT_EQ(file_units::open(Unit, (dir / "p.set").string(), file_units::Mode::Read), file_units::IO_OK);
  double x = 0, y = 0, a = 0;
  bool ok = true;
  read_legende_positions(Unit, x, y, a, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(x, 0.6);
  EXPECT_EQ(y, 0.92);
  read_legende_positions(Unit, x, y, a, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(x, -1.0);
  EXPECT_EQ(y, 0.05);
  read_legende_positions(Unit, x, y, a, ok);
  EXPECT_FALSE(ok);  // two numbers only
  ok = true;
  read_legende_positions(Unit, x, y, a, ok);
  EXPECT_TRUE(ok);  // nothing after the colon: unchanged
  EXPECT_EQ(x, -1.0);
  read_legende_positions(Unit, x, y, a, ok);
  EXPECT_FALSE(ok);  // the end of the file
  file_units::close(Unit);
}

}  // namespace
