/*
 * Checks how drawings turn into output: clipped plot primitives, SVG, HPGL and PostScript text,
 * and print jobs. Tests that open a window first install the scripted backend, which records
 * written files and print jobs in the shared Scripted object. Kit calls draw into a window, and
 * hardcopy, IGrHardCopy or Write_Hpgl_File then turn the picture into output. Many expected
 * coordinates are exact strings, so a change in scaling or number format shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "platform/core/hardcopy.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/hardcopy_files.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// HPGL commands of a file, split at their terminators (a label runs to its ETX).
std::vector<std::string> hpgl_commands(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n') continue;
    // The label test comes before the ';' test because a ';' inside a label is text:
    // "PU0,0;LBa;b\x03;SP0;" splits into PU0,0, LBa;b and SP0. The ETX itself is not kept.
    if (cur.rfind("LB", 0) == 0) {
      if (c == '\x03') {
        out.push_back(cur);
        cur.clear();
        if (k + 1 < text.size() && text[k + 1] == ';') ++k;
      } else {
        cur += c;
      }
      continue;
    }
    if (c == ';') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A window with a plot, a drawing on top and a filled map.
void picture_window() {
  pull_kit::WindowOpen("hardcopy", 400, 300);
  Plot plot;
  plot.title = "Pattern <1> & fit";
  plot.x_min = 0, plot.x_max = 10, plot.y_min = 0, plot.y_max = 5;
  Curve c;
  c.x = {0, 5, 20};  // the last point lies outside the range
  c.y = {1, 4, 4};
  c.colour = rgb(255, 0, 0);
  plot.curves.push_back(c);
  pull_kit::IPgPlot(plot);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrColour(rgb(0, 0, 255));
  pull_kit::IGrFillPattern(4);
  pull_kit::IGrRectangle(0.2, 0.2, 0.3, 0.3);
  pull_kit::IGrFillPattern(0);
  // Mode 3 draws in XOR, which the hardcopy leaves out, so it has to go back to 0 before anything
  // that belongs on paper.
  pull_kit::IGrPlotMode(3);
  pull_kit::IGrRectangle(0.1, 0.1, 0.9, 0.9);  // a rubber band: not on paper
  pull_kit::IGrPlotMode(0);
}

}  // namespace

TEST(Hardcopy, PlotPictureClipsCurvesToTheFrame) {
  Plot plot;
  plot.x_min = 0, plot.x_max = 10, plot.y_min = 0, plot.y_max = 5;
  Curve c;
  c.x = {-5, 5, 20};
  c.y = {1, 4, 4};
  // The curve enters the range at x = 0, y = 1 + 3 * 5 / 10 = 2.5, and leaves it at x = 10, y = 4.
  // The middle error bar would run from 4 - 9 = -5 to 4 + 9 = 13 and is cut to 0 and 5; the outer
  // points lie off the range and get none.
  c.error = {0.5, 9, 0.5};
  c.colour = rgb(255, 0, 0);
  plot.curves.push_back(c);
  Drawing units;
  units.set_units(0, 0, 100, 100);
  const Drawing d = plot_picture(plot, units);
  int red = 0;
  for (const Primitive& p : d.primitives) {
    if (p.colour != rgb(255, 0, 0)) continue;
    ++red;
    for (const Point& pt : p.points) {
      EXPECT_GE(pt.x, 12 - 1e-9);
      EXPECT_LE(pt.x, 96 + 1e-9);
      EXPECT_GE(pt.y, 12 - 1e-9);
      EXPECT_LE(pt.y, 90 + 1e-9);
    }
  }
  EXPECT_EQ(red, 3);  // two curve pieces and the error bar of the point inside
}

TEST(Hardcopy, SvgIsWellFormedAndHoldsThePicture) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  Scratch scratch;
  picture_window();
  pull_kit::IPgNewPlot(8, 1, 3, 2);
  pull_kit::IPgStyle(1, 4, 3, 3, rgb(0, 255, 0), 0);
  pull_kit::IPgArea(0, 0, 1, 1);
  pull_kit::IPgContourPlotF({0, 1, 2, 0, 1, 2}, 3, 2, {0.5});
  // Here 0xC5 and 0xF6 are followed by plain letters, which is not valid UTF-8, so the bytes are
  // read as Latin-1 and re-encoded: C5 becomes C3 85.
  pull_kit::IGrCharOut(0.1, 0.9, "\xc5ngstr\xf6m");  // a Latin-1 text
  // Valid UTF-8 passes unchanged, but the control character 1 is dropped, as XML 1.0 does not
  // allow it.
  pull_kit::IGrCharOut(0.1, 0.8, "2\xce\xb8\x01");
  const std::string path = scratch / "plot.svg";
  { std::ofstream(path) << "old"; }
  Hardcopy_Request r;
  r.format = Hardcopy_Format::SVG;
  r.path = path;
  r.width = 400, r.height = 200;
  ASSERT_TRUE(hardcopy(0, r));
  EXPECT_EQ(scratch.files(), 1);
  EXPECT_EQ(Scripted.of("file").back().detail, path);

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  ASSERT_TRUE(parsed) << parsed.description();
  const pugi::xml_node svg = doc.child("svg");
  ASSERT_TRUE(svg);
  EXPECT_STREQ(svg.attribute("width").value(), "400");
  EXPECT_STREQ(svg.attribute("viewBox").value(), "0 0 400 200");
  bool title = false, latin1 = false, utf8 = false, blue_square = false, green_band = false, xor_band = false;
  for (const pugi::xml_node n : svg.children()) {
    const std::string name = n.name();
    if (name == "text" && std::string(n.child_value()) == "Pattern <1> & fit") title = true;
    if (name == "text" && std::string(n.child_value()) == "\xc3\x85ngstr\xc3\xb6m") latin1 = true;
    if (name == "text" && std::string(n.child_value()) == "2\xce\xb8") utf8 = true;
    // SVG counts y downwards, so the corner 0.2, 0.2 of a 400 by 200 picture lands at 0.2 * 400 =
    // 80 and 200 - 0.2 * 200 = 160. The flag is assigned, not accumulated: the last polygon in
    // this blue decides.
    if (name == "polygon" && std::string(n.attribute("fill").value()) == "#0000ff")
      blue_square = std::string(n.attribute("points").value()) == "80.00,160.00 120.00,160.00 120.00,140.00 80.00,140.00";
    if (name == "polygon" && std::string(n.attribute("fill").value()) == "#00ff00") green_band = true;
    if (name == "polygon" && std::string(n.attribute("points").value()).rfind("40.00,180.00", 0) == 0) xor_band = true;
    if (name == "line") {
      for (const char* a : {"x1", "x2"}) {
        EXPECT_GE(n.attribute(a).as_double(), 0);
        EXPECT_LE(n.attribute(a).as_double(), 400);
      }
    }
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(latin1 && utf8);
  EXPECT_TRUE(blue_square);
  EXPECT_TRUE(green_band);
  EXPECT_FALSE(xor_band);
  r.path = scratch / "no/such/folder.svg";
  EXPECT_FALSE(hardcopy(0, r));
  EXPECT_FALSE(hardcopy(7, r));  // no such window
}

TEST(Hardcopy, HpglUsesPlotterUnitsPensAndLabels) {
  Drawing d;
  // The 2 by 1 units fill 11080 by 7600 plotter units, so the point 1, 0.5 becomes 5540,3800.
  d.set_units(0, 0, 2, 1);
  d.colour = rgb(250, 10, 10);
  d.line(0, 0, 2, 1);
  d.colour = rgb(255, 255, 255);
  d.line(0, 1, 2, 0);  // white: no pen draws it
  d.colour = rgb(0, 0, 200);
  d.filled = true;
  d.polygon({{0, 0}, {1, 0}, {1, 1}});
  d.filled = false;
  d.colour = 0;
  // ETX ends an HPGL label, so one inside the text has to be dropped or the label would stop
  // there.
  d.text(1, 0.5, "2\xce\xb8 (deg)\x03");
  Primitive dashed;
  dashed.kind = Primitive_Kind::Line;
  dashed.points = {{0, 0.5}, {1, 0.5}};
  dashed.line_style = Line_Dashed;
  // Added directly, so the dash style comes from the primitive itself. Its default colour maps to
  // the pen already in use, hence no SP before LT2.
  d.primitives.push_back(dashed);
  const std::vector<std::string> c = hpgl_commands(hpgl_text(d));
  // Pen and line style appear only when they change. The polygon is defined between PM0 and PM2
  // and then filled by FP.
  const std::vector<std::string> expected = {"IN", "DF", "SP2", "LT", "PU0,0", "PD11080,7600", "SP5", "PU0,0", "PM0",
                                             "PD5540,0,5540,7600", "PM2", "FP", "PU", "SP1", "PU5540,3800",
                                             "LB2\xce\xb8 (deg)", "LT2", "PU0,3800", "PD5540,3800", "PU", "SP0"};
  EXPECT_EQ(c, expected);
  // A turned text: its direction (run, rise) before the label, level again after it.
  Drawing turned = d;
  turned.primitives.clear();
  turned.text_angle = 90;
  turned.text(1, 0.5, "up");
  const std::vector<std::string> t = hpgl_commands(hpgl_text(turned));
  const std::vector<std::string> tail = {"PU5540,3800", "DI0.0000,1.0000", "LBup", "DI1,0"};
  ASSERT_GE(t.size(), tail.size());
  // The range covers the four commands before the last two, skipping the PU and SP0 that close the
  // output.
  EXPECT_EQ(std::vector<std::string>(t.end() - static_cast<std::ptrdiff_t>(tail.size()) - 2, t.end() - 2), tail);
  EXPECT_EQ(hpgl_pen(rgb(0, 200, 200)), 7);
  EXPECT_EQ(hpgl_pen(rgb(255, 255, 255)), 0);

  use_scripted_backend(Script{});
  Scratch scratch;
  push_kit::Open_Main_Window("graviel", 640, 480, 0);
  Windows.at(0).drawing = d;
  ASSERT_TRUE(push_kit::Write_Hpgl_File(scratch / "plot.hgl"));
  EXPECT_EQ(read_all(scratch / "plot.hgl"), hpgl_text(d));
  EXPECT_EQ(Scripted.of("file").size(), 1u);
}

TEST(Hardcopy, KitHardcopyWritesTheRedrawnWindowOrPrintsIt) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  Scratch scratch;
  picture_window();
  const std::string path = scratch / "map.svg";
  pull_kit::IGrHardCopySelect(1, 3);
  pull_kit::IGrHardCopyOptions(1, 640);
  pull_kit::IGrHardCopyOptions(2, 480);
  // A name starts the hardcopy and "S" finishes it. The file must not exist in between, because
  // the program first has to draw its picture again.
  pull_kit::IGrHardCopy(path);
  pull_kit::IGrCircle(0.5, 0.5, 0.1);  // the redraw
  EXPECT_FALSE(fs::exists(path));
  pull_kit::IGrHardCopy("S");
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.c_str()));
  EXPECT_STREQ(doc.child("svg").attribute("height").value(), "480");
  EXPECT_TRUE(doc.child("svg").child("circle"));

  // The printer: the request is recorded with the picture.
  pull_kit::IGrHardCopySelect(1, 10);
  // The printer accepts a blank name, while a file driver given the same blank writes nothing, as
  // checked below.
  pull_kit::IGrHardCopy(" ");
  pull_kit::IGrHardCopy("S");
  EXPECT_TRUE(pull_kit::Hardcopy_Written());
  ASSERT_EQ(Scripted.of("print").size(), 1u);
  EXPECT_EQ(Scripted.of("print")[0].detail.rfind("hardcopy -> printer scripted", 0), 0u);

  // A driver the kit does not have and a file driver without a name write nothing.
  for (auto [driver, name] : {std::pair{7, scratch / "map.wmf"}, std::pair{2, std::string(" ")}}) {
    pull_kit::IGrHardCopySelect(1, driver);
    pull_kit::IGrHardCopy(name);
    pull_kit::IGrHardCopy("S");
    EXPECT_FALSE(pull_kit::Hardcopy_Written()) << driver;
  }
  EXPECT_EQ(scratch.files(), 1);

  // The second kit's print job.
  EXPECT_FALSE(push_kit::End_Print());
  ASSERT_TRUE(push_kit::Start_Print("Graviel plot"));
  ASSERT_TRUE(push_kit::End_Print());
  EXPECT_EQ(Scripted.of("print").back().detail.rfind("Graviel plot -> printer scripted", 0), 0u);
}

TEST(Hardcopy, OptionsDialogAsksForTheFileOfAFileDriver) {
  // There are just two file answers, so a question from the third call, for the printer, would
  // raise Script_Error.
  use_scripted_backend(Script{}.file("/tmp/plot.svg").cancel_file());
  pull_kit::Reset_Kit();
  std::string name = "filename";
  pull_kit::IGrHardCopySelect(1, 3);
  pull_kit::WHardCopyOptions(name);
  EXPECT_EQ(name, "/tmp/plot.svg");
  pull_kit::WHardCopyOptions(name);
  EXPECT_EQ(name, " ");  // left without OK
  name = "filename.ps";
  pull_kit::IGrHardCopySelect(1, 10);
  pull_kit::WHardCopyOptions(name);  // the printer: nothing asked here
  EXPECT_EQ(name, "filename.ps");
  EXPECT_EQ(Scripted.remaining(), 0u);
  EXPECT_EQ(Scripted.of("file-dialog")[0].detail, "Hardcopy Options -> /tmp/plot.svg");
}

TEST(Hardcopy, OutputSizeFromTheKitsPageKeepsTheWindowsShapeOnPostScript) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  Scratch scratch;
  pull_kit::WindowOpen("map", 400, 100);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrRectangle(0, 0, 1, 1);

  // The size rule of a program: the largest output of the window's shape on the kit's page.
  const int wt = pull_kit::WInfoDrawable(101), ht = pull_kit::WInfoDrawable(102);
  EXPECT_GT(wt, ht);
  EXPECT_EQ(std::min(pull_kit::WInfoDrawable(91), pull_kit::WInfoDrawable(92)), ht);
  // The smaller ratio is the largest scale at which both sides still fit. With a 720 by 540 page,
  // a 400 by 100 window gives min(1.8, 5.4) = 1.8, thus 720 by 180.
  const double r = std::min(double(wt) / pull_kit::WInfoDrawable(1), double(ht) / pull_kit::WInfoDrawable(2));
  pull_kit::IGrHardCopySelect(1, 2);
  pull_kit::IGrHardCopyOptions(1, int(std::lround(400 * r)));
  pull_kit::IGrHardCopyOptions(2, int(std::lround(100 * r)));
  const std::string path = scratch / "map.ps";
  pull_kit::IGrHardCopy(path);
  pull_kit::IGrRectangle(0, 0, 1, 1);
  pull_kit::IGrHardCopy("S");
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  // A 4:1 picture in the 720 x 540 point box of an A4 landscape page: 720 x 180, centred
  std::ifstream in(path);
  const std::string ps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // centred (up to the rounding of the pixel sizes).
  EXPECT_NE(ps.find("36.000 215.9"), std::string::npos) << ps;
  // The box runs from 36 to 756 across and from 36 to 576 up, so its middle height is 306 and a
  // picture 180 high spans 216 to 396. An edge at 576 would mean the picture was stretched to fill
  // the box.
  EXPECT_NE(ps.find("756.000 396.0"), std::string::npos) << ps;
  EXPECT_EQ(ps.find(" 576.000"), std::string::npos);
}
