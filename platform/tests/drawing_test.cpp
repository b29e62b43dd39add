#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "platform/core/hardcopy.h"
#include "platform/core/postscript.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/scratch_folders.h"

using namespace platform;

namespace {
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(Drawing, RecordsPrimitivesWithTheCurrentAttributes) {
  Drawing d;
  d.colour = rgb(255, 0, 0);
  d.move_to(0, 0);
  d.line_to(1, 1);
  d.xor_mode = true;
  d.rectangle(0.1, 0.1, 0.5, 0.5);
  d.xor_mode = false;
  d.colour = rgb(0, 0, 255);
  d.polyline({{0, 0}, {0.5, 0.2}, {1, 0}});
  ASSERT_EQ(d.primitives.size(), 4u);
  EXPECT_EQ(d.primitives[0].colour, 255);
  EXPECT_TRUE(d.primitives[1].xor_mode);
  EXPECT_EQ(d.primitives[1].kind, Primitive_Kind::Rectangle);
  EXPECT_EQ(d.primitives[3].colour, 16711680);
  EXPECT_DOUBLE_EQ(d.primitives[3].points[0].x, 0.5);
  // A text takes the angle set before it; later texts keep it until it is set back.
  d.text_angle = 90;
  d.text(0.1, 0.5, "up");
  d.text_angle = 0;
  d.text(0.2, 0.5, "along");
  EXPECT_EQ(d.primitives[4].angle, 90);
  EXPECT_EQ(d.primitives[5].angle, 0);
  d.clear();
  ASSERT_EQ(d.primitives.size(), 1u);
  EXPECT_EQ(d.primitives[0].kind, Primitive_Kind::Clear);
}

TEST(PostScript, ScalesUnitsOntoThePageAndLeavesOutXorDrawing) {
  Drawing d;
  d.set_units(0, 0, 10, 5);
  d.line(0, 0, 10, 5);
  d.xor_mode = true;
  d.rectangle(1, 1, 2, 2);  // a rubber band on the screen only
  d.xor_mode = false;
  d.colour = rgb(0, 128, 0);
  d.text(5, 2.5, "chi2 (a) \\ b");
  Page_Box box;
  box.left = 0, box.bottom = 0, box.width = 100, box.height = 50, box.landscape = false;
  const std::string ps = postscript_text(d, box);
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);
  EXPECT_NE(ps.find("newpath 0.000 0.000 moveto 100.000 50.000 lineto stroke"), std::string::npos);
  const std::size_t clip = ps.find("closepath clip newpath\n");
  ASSERT_NE(clip, std::string::npos);
  EXPECT_EQ(ps.find("closepath", clip + 1), std::string::npos);
  EXPECT_NE(ps.find("0.000 0.502 0.000 setrgbcolor"), std::string::npos);
  EXPECT_NE(ps.find("50.000 25.000 moveto (chi2 \\(a\\) \\\\ b) show"), std::string::npos);
  EXPECT_NE(ps.find("showpage\n%%EOF"), std::string::npos);
}

TEST(PostScript, WhatIsDrawnIsClippedToThePicturesBox) {
  // A mark cut by the frame is clipped at the box on paper, as the window clips it at the pane.
  Drawing d;
  d.set_units(0, 0, 10, 5);
  d.circle(10, 5, 1);
  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    Page_Box box;
    box.left = 20, box.bottom = 30, box.width = 400, box.height = 200, box.landscape = landscape;
    const std::string ps = postscript_text(d, box);
    const std::size_t clip =
        ps.find("\nnewpath 20.000 30.000 moveto 420.000 30.000 lineto 420.000 230.000 lineto 20.000 230.000 lineto closepath clip newpath\n");
    ASSERT_NE(clip, std::string::npos);
    // Inside the saved state, after the page is turned, before the first mark.
    EXPECT_LT(ps.find("\ngsave\n"), clip);
    if (landscape) EXPECT_LT(ps.find("595 0 translate 90 rotate"), clip);
    else EXPECT_EQ(ps.find("rotate"), std::string::npos);
    EXPECT_LT(clip, ps.find(" arc "));
    EXPECT_LT(ps.find(" arc "), ps.find("grestore"));
  }
}

TEST(PostScript, TurnedTextsAreTurnedOnThePageAndInSvg) {
  Drawing d;
  d.set_units(0, 0, 10, 5);
  d.justify = 1;
  d.text_angle = 90;
  d.text(5, 2.5, "up");
  d.text_angle = 0;
  d.text(2, 1, "level");
  Page_Box box;
  box.left = 0, box.bottom = 0, box.width = 100, box.height = 50, box.landscape = false;
  const std::string ps = postscript_text(d, box);
  // Axes turned about the anchor, the text centred along its own direction there.
  EXPECT_NE(ps.find("gsave 50.000 25.000 translate 90.000 rotate 0 0 moveto (up) dup stringwidth pop 2 div neg 0 rmoveto "
                    "show grestore"),
            std::string::npos);
  EXPECT_NE(ps.find("20.000 10.000 moveto (level) dup stringwidth pop 2 div neg 0 rmoveto show\n"), std::string::npos);
  // SVG's y runs down: a counter-clockwise turn is a negative rotation about the text's own anchor.
  const std::string svg = svg_text(d, 100, 50);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" transform="rotate\(([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\)"[^>]*>up<)re")));
  EXPECT_DOUBLE_EQ(std::stod(m[3].str()), -90);
  EXPECT_EQ(m[4].str(), m[1].str());
  EXPECT_EQ(m[5].str(), m[2].str());
  EXPECT_DOUBLE_EQ(std::stod(m[1].str()), 50);
  EXPECT_DOUBLE_EQ(std::stod(m[2].str()), 25);
  EXPECT_TRUE(std::regex_search(svg, std::regex(R"re(<text x="20(\.0+)?" y="40(\.0+)?" text-anchor="middle"[^>]*>level<)re")));
}

// A text takes the font family named before it; the PostScript writer, which knows no such
// family, keeps Helvetica.
TEST(Drawing, TextsTakeTheFontFamilyByName) {
  Drawing d;
  d.font_name = "Calibri";
  d.text(0.5, 0.5, "named");
  d.line(0, 0, 1, 1);
  d.font_name.clear();
  d.text(0.5, 0.2, "plain");
  ASSERT_EQ(d.primitives.size(), 3u);
  EXPECT_EQ(d.primitives[0].font_name, "Calibri");
  EXPECT_EQ(d.primitives[1].font_name, "");
  EXPECT_EQ(d.primitives[2].font_name, "");
  Page_Box box;
  const std::string ps = postscript_text(d, box);
  EXPECT_EQ(ps.find("Calibri"), std::string::npos);
  EXPECT_NE(ps.find("/Helvetica findfont"), std::string::npos);
}

// A text's height, a fraction of the page, gives its size on the PostScript and the SVG page
// alike; a text without one takes each writer's default size.
TEST(PostScript, TextHeightIsTheSameShareOfThePageInSvg) {
  Drawing d;
  d.set_units(0, 0, 1200, 800);
  d.char_height = 0.015;
  d.text(600, 400, "stamp");
  d.char_height = 0;
  d.text(600, 200, "plain");
  Page_Box box;
  box.left = 0, box.bottom = 0, box.width = 720, box.height = 540, box.landscape = false;
  EXPECT_NE(postscript_text(d, box).find("/Helvetica findfont 8.100 scalefont setfont"), std::string::npos);
  const std::string svg = svg_text(d, 800, 600);
  EXPECT_TRUE(std::regex_search(svg, std::regex(R"re(font-size="9(\.0+)?"[^>]*>stamp<)re"))) << svg;
  EXPECT_TRUE(std::regex_search(svg, std::regex(R"re(font-size="12(\.0+)?"[^>]*>plain<)re"))) << svg;
}

TEST(PostScript, FileReplacesAnOldOneAndIsRecorded) {
  use_scripted_backend(Script{});
  const auto dir = std::filesystem::temp_directory_path() / ("ksx_ps_test" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  const std::string path = (dir / "plot.ps").string();
  { std::ofstream(path) << "old"; }
  Drawing d;
  d.circle(0.5, 0.5, 0.1);
  ASSERT_TRUE(write_postscript(d, path));
  EXPECT_NE(read_all(path).find("0 360 arc stroke"), std::string::npos);
  ASSERT_EQ(Scripted.of("file").size(), 1u);
  EXPECT_EQ(Scripted.of("file")[0].detail, path);
  // Only the file itself is left in the folder.
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(write_postscript(d, (dir / "no" / "such" / "x.ps").string()));
  std::filesystem::remove_all(dir);
}

// A text takes the bold face set before it, a line does not; the kits' point sizes give heights
// in proportion, 10 points 0.022 of the pane. The scripted backend records the bold face.
TEST(Drawing, BoldTextsAndPointSizes) {
  use_scripted_backend(Script{});
  Window w;
  w.kind = Window_Kind::Child;
  const int h = open_window(w);
  Drawing& d = window(h)->drawing;
  d.bold = true;
  d.char_height = point_size_height(50);
  d.text(0.5, 0.7, "Title,");
  d.line(0, 0, 1, 1);
  changed(h, Change::Drawing);
  EXPECT_NE(Scripted.of("draw").back().detail.find("line"), std::string::npos);
  EXPECT_EQ(Scripted.of("draw").back().detail.find(" bold"), std::string::npos);
  d.bold = false;
  d.char_height = point_size_height(16);
  d.text(0.5, 0.3, "version");
  ASSERT_EQ(d.primitives.size(), 3u);
  EXPECT_TRUE(d.primitives[0].bold);
  EXPECT_FALSE(d.primitives[1].bold);
  EXPECT_FALSE(d.primitives[2].bold);
  EXPECT_DOUBLE_EQ(d.primitives[0].char_height, 0.11);
  EXPECT_DOUBLE_EQ(point_size_height(10), 0.022);
  EXPECT_DOUBLE_EQ(d.primitives[2].char_height, 0.0352);
  d.bold = true;
  d.text(0.5, 0.5, "bold again");
  changed(h, Change::Drawing);
  EXPECT_NE(Scripted.of("draw").back().detail.find("\"bold again\" colour=0 bold"), std::string::npos)
      << Scripted.of("draw").back().detail;
}

// A text takes the italic, underline and strike-out set before it: the scripted backend records
// them, the PostScript page writes the slanted face and draws the rules after the text, the SVG
// picture gives the style and the decorations.
TEST(Drawing, ItalicUnderlinedAndStruckOutTexts) {
  use_scripted_backend(Script{});
  Window w;
  w.kind = Window_Kind::Child;
  const int h = open_window(w);
  Drawing& d = window(h)->drawing;
  d.italic = d.underline = d.strike_out = true;
  d.bold = true;
  std::string detail;
  d.text(0.5, 0.7, "all");
  changed(h, Change::Drawing);
  detail += Scripted.of("draw").back().detail + "\n";
  d.line(0, 0, 1, 1);
  d.bold = d.underline = d.strike_out = false;
  d.text(0.5, 0.3, "slanted");
  changed(h, Change::Drawing);
  detail += Scripted.of("draw").back().detail + "\n";
  d.italic = false;
  d.text(0.5, 0.1, "plain");
  ASSERT_EQ(d.primitives.size(), 4u);
  EXPECT_TRUE(d.primitives[0].italic && d.primitives[0].underline && d.primitives[0].strike_out);
  EXPECT_FALSE(d.primitives[1].italic || d.primitives[1].underline || d.primitives[1].strike_out);
  EXPECT_TRUE(d.primitives[2].italic && !d.primitives[2].underline);
  EXPECT_NE(detail.find("\"all\" colour=0 bold italic underline strikeout"), std::string::npos) << detail;
  EXPECT_NE(detail.find("\"slanted\" colour=0 italic"), std::string::npos) << detail;
  const std::string ps = postscript_text(d, Page_Box{});
  const std::size_t all = ps.find("(all)"), slanted = ps.find("(slanted)"), plain = ps.find("(plain)");
  ASSERT_NE(all, std::string::npos);
  ASSERT_NE(slanted, std::string::npos);
  ASSERT_NE(plain, std::string::npos);
  EXPECT_NE(ps.rfind("/Helvetica-BoldOblique findfont", all), std::string::npos);
  const std::string between = ps.substr(all, slanted - all);
  EXPECT_NE(between.find("-0.1 mul"), std::string::npos) << between;  // the underline
  EXPECT_NE(between.find(" 0.3 mul"), std::string::npos) << between;  // the strike-out
  EXPECT_NE(ps.substr(0, slanted).rfind("/Helvetica-Oblique findfont"), std::string::npos);
  EXPECT_EQ(ps.substr(slanted).find("ksx_rule"), std::string::npos);
  EXPECT_NE(ps.substr(slanted, plain - slanted + 20).find("/Helvetica findfont"), std::string::npos);
  const std::string hpgl = hpgl_text(d);
  EXPECT_NE(hpgl.find(";SL0.3;LBall\x03;SL0;"), std::string::npos) << hpgl;
  EXPECT_NE(hpgl.find(";LBplain\x03;\n"), std::string::npos) << hpgl;
  const std::string svg = svg_text(d);
  EXPECT_NE(svg.find("font-style=\"italic\" text-decoration=\"underline line-through\""), std::string::npos) << svg;
}

// On the PostScript page a bold text is in Helvetica-Bold (in the page's Latin-1 encoding, as the
// plain face), a plain one after it in Helvetica again; a bold text of several fonts keeps the
// bold face for its plain runs.
TEST(PostScript, BoldTextsAreInTheBoldFace) {
  Drawing d;
  d.set_units(0, 0, 10, 5);
  d.bold = true;
  d.text(5, 4, "Title");
  d.text(5, 3, "2\xCE\xB8");  // theta: a run in the symbol font
  d.bold = false;
  d.text(5, 2, "plain");
  Page_Box box;
  box.left = 0, box.bottom = 0, box.width = 100, box.height = 50, box.landscape = false;
  const std::string ps = postscript_text(d, box);
  EXPECT_NE(ps.find("/Encoding ISOLatin1Encoding def currentdict end /Helvetica-Bold exch definefont pop"), std::string::npos);
  const std::size_t bold = ps.find("/Helvetica-Bold findfont 10.000 scalefont setfont\n50.000 40.000 moveto (Title) show");
  ASSERT_NE(bold, std::string::npos) << ps;
  const std::size_t runs = ps.find("[ /Helvetica-Bold (2) /Symbol (q) ]", bold);
  ASSERT_NE(runs, std::string::npos) << ps;
  EXPECT_NE(ps.find("/Helvetica findfont 10.000 scalefont setfont\n50.000 20.000 moveto (plain) show", runs), std::string::npos) << ps;
  // The SVG writer takes the bold face too.
  const std::string svg = svg_text(d, 100, 50);
  EXPECT_NE(svg.find("font-weight=\"bold\" font-size=\"12.00\" fill=\"#000000\">Title<"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("font-weight=\"bold\" font-size=\"12.00\" fill=\"#000000\">plain<"), std::string::npos) << svg;
}
