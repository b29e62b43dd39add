// Print and graphics-file export of the plot, with the program's stamp.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>

#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/graphics/model3d.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/plot_export.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006_test_support.h"
#include "graviel2006/job/graviel2006_job.h"
#include "graviel2006/main_window/main_window.h"
#include "platform/pull_kit/pull_kit_gl.h"

namespace graviel2006 {
namespace {

using testing::make_grid;
using testing::read_file;
using testing::Session;

TEST(PlotExport, SvgAndPostScriptFilesCarryTheStamp) {
  Session session("plot_export", platform::Script{}.dialog(122, {{1021, "1"}}, 1).file("plot.svg").file("plot.ps"));
  Graviel2006_Job& G = session.G;
  Export_Graphics(G);
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  const std::string svg = read_file("plot.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Graviel-2006 Version: 0.50"), std::string::npos);
  Export_PostScript(G);
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  EXPECT_EQ(read_file("plot.ps").substr(0, 4), "%!PS");
  EXPECT_TRUE(session.errors().empty());
}

TEST(PlotExport, RefusalsAndCancel) {
  Session session("plot_export_refused", platform::Script{}.dialog(122, {}, 2).cancel_file().box().box());
  Graviel2006_Job& G = session.G;
  Export_Graphics(G);  // cancelled dialog: nothing
  Export_PostScript(G);  // the options' selector left: no file name
  G.Config.OpSysCode = "BEOS";
  Export_PostScript(G);
  G.Config.OpSysCode = "LINU";
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Incorrect Filename", "Error detecting the Operating System"}));
}

// A loaded data file named as the printout or the graphics file is refused and stays as it was,
// also when its name begins with a blank and is chosen so, relative to the working folder.
TEST(PlotExport, ALoadedDataFileIsNeverWrittenOver) {
  const struct {
    const char* file;
    bool relative;
  } cases[] = {{"a.xys", false}, {" a.xys", true}};
  for (const auto& c : cases) {
    Session session("plot_export_input");
    Graviel2006_Job& G = session.G;
    const std::string data = "Title\n10.0 100 10\n10.1 120 11\n10.2 90 9\n";
    const std::string path = (session.dir / c.file).string();
    const std::string chosen = c.relative ? c.file : path;
    testing::write_file(path, data);
    Open_Data_Files(G, path);
    ASSERT_EQ(G.Store.nperfiles, 1);
    platform::Scripted.script.dialog(122, {{1021, "1"}}, 1).file(chosen + "  ").box().file(chosen + "  ").box();
    Export_Graphics(G);
    Export_PostScript(G);
    EXPECT_EQ(read_file(path), data);
    if (c.relative) {
      EXPECT_FALSE(std::filesystem::exists(session.dir / "a.xys"));
    }
    const auto errors = session.errors();
    ASSERT_EQ(errors.size(), 2u) << "\"" << c.file << "\"";
    for (const std::string& e : errors) EXPECT_NE(e.find("=> Error writing file: " + chosen + " ("), std::string::npos) << e;
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

// The name chosen in the options loses its trailing blanks only: a leading blank is part of the
// file's name, for the graphics file and the printout alike, and a file not written is named so.
TEST(PlotExport, AChosenNameKeepsItsLeadingBlanks) {
  Session session("plot_export_leading", platform::Script{}
                                             .dialog(122, {{1021, "1"}}, 1)
                                             .file(" plot.svg  ")
                                             .file(" print.ps  ")
                                             .file(" missing/print.ps")
                                             .box());
  Graviel2006_Job& G = session.G;
  Export_Graphics(G);
  Export_PostScript(G);
  EXPECT_NE(read_file(" plot.svg").find("<svg"), std::string::npos);
  EXPECT_EQ(read_file(" print.ps").substr(0, 4), "%!PS");
  EXPECT_FALSE(std::filesystem::exists("plot.svg"));
  EXPECT_FALSE(std::filesystem::exists("print.ps"));
  EXPECT_TRUE(session.errors().empty());
  Export_PostScript(G);
  const auto errors = session.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(" => Error writing file:  missing/print.ps", 0), 0u) << errors[0];
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The bitmap choice writes the plot's own drawing, stamped, at the size of the drawing area
// (the scripted backend records the image and renders none, so the export also reports that
// the file was not written); no picture of the window with its bars is taken.
TEST(PlotExport, BitmapIsThePlotAreaAloneAndAFileNotWrittenIsReported) {
  Session session("plot_export_png", platform::Script{}.dialog(122, {{1022, "1"}}, 1).file("plot.png").box());
  Graviel2006_Job& G = session.G;
  platform::Scripted.gl_size = {640, 420};
  Export_Graphics(G);
  EXPECT_TRUE(platform::Scripted.of("screenshot").empty());
  const auto images = platform::Scripted.of("image");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].detail.substr(0, images[0].detail.find(" (")),
            "plot.png 640x420");
  EXPECT_EQ(session.errors(), (std::vector<std::string>{" => Error writing file: plot.png"}));
}

// The window's picture in a few of its features, to compare before and after an export.
std::string window_picture() {
  std::string out;
  for (const platform::Primitive& p : platform::Windows.at(0).drawing.primitives) {
    out += std::to_string(static_cast<int>(p.kind)) + " " + p.text + " " + std::to_string(p.radius) + " " +
           std::to_string(p.char_height) + " " + std::to_string(p.points.size());
    for (const platform::Point& q : p.points) out += " " + std::to_string(q.x) + "," + std::to_string(q.y);
    out += "\n";
  }
  return out;
}

// The export draws into its file: the window shows its plot as before, without the stamp, and a
// name typed without extension is the file's name as it stands.
TEST(PlotExport, TheWindowKeepsItsPlotAndTheNameIsTakenAsTyped) {
  Session session("plot_export_window", platform::Script{}.dialog(122, {{1021, "1"}}, 1).file("plot").file("print"));
  Graviel2006_Job& G = session.G;
  Plot_Redraw(G);
  const std::string before = window_picture();
  ASSERT_FALSE(before.empty());
  Export_Graphics(G);
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  EXPECT_NE(read_file("plot").find("Graviel-2006 Version: 0.50"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("plot.svg"));
  EXPECT_EQ(window_picture(), before);
  Export_PostScript(G);
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  EXPECT_EQ(read_file("print").substr(0, 4), "%!PS");
  EXPECT_FALSE(std::filesystem::exists("print.ps"));
  EXPECT_EQ(window_picture(), before);
  EXPECT_TRUE(session.errors().empty());
}

// A name from the options dialog longer than 250 characters is kept whole: cut, it would name
// another file, which the export would write over without asking.
TEST(PlotExport, ALongExportNameIsKeptWhole) {
  const std::string folder = std::string(100, 'd') + "/" + std::string(100, 'e');
  const std::string other = folder + "/" + std::string(48, 'a');
  const std::string chosen = other + "xyz";
  Session session("plot_export_long", platform::Script{}.dialog(122, {{1021, "1"}}, 1).file(chosen).file(chosen + "ps"));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  testing::write_file(other, "kept\n");
  Plot_Redraw(G);
  Export_Graphics(G);
  EXPECT_TRUE(std::filesystem::exists(chosen));
  Export_PostScript(G);
  ASSERT_TRUE(std::filesystem::exists(chosen + "ps"));
  EXPECT_EQ(read_file(chosen + "ps").substr(0, 4), "%!PS");
  EXPECT_EQ(read_file(other), "kept\n");
  EXPECT_TRUE(session.errors().empty());
}

// The stamp's texts lose their trailing blanks only.
TEST(PlotExport, TheStampKeepsLeadingBlanks) {
  Session session("plot_export_blanks", platform::Script{}.dialog(122, {{1021, "1"}}, 1).file("stamp.svg"));
  Graviel2006_Job& G = session.G;
  G.Config.ProgramTitle = " Graviel-2006 ";
  Export_Graphics(G);
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  EXPECT_NE(read_file("stamp.svg").find("> Graviel-2006 Version: 0.50<"), std::string::npos);
  EXPECT_TRUE(session.errors().empty());
}

// The program's texts on the main window's title, the generic mode's banner and the viewer's
// title page lose their trailing blanks only.
TEST(ProgramTexts, TheTitleAndVersionKeepTheirLeadingBlanks) {
  Session session("program_texts_lead");
  Graviel2006_Job& G = session.G;
  G.Config.ProgramTitle = " Graviel-2006  ";
  G.Config.ProgramVersion = " Version: 0.50 ";
  G.Config.ProgramDate = " June 2013 ";
  Open_Main_Window(G);
  const auto windows = platform::Scripted.of("window");
  ASSERT_FALSE(windows.empty());
  const std::string& opened = windows.back().detail;
  EXPECT_EQ(opened.substr(opened.find(' ') + 1), " Graviel-2006  Version: 0.50-2012");

  auto texts = [](const std::vector<platform::Primitive>& primitives) {
    std::vector<std::string> out;
    for (const platform::Primitive& p : primitives)
      if (p.kind == platform::Primitive_Kind::Text) out.push_back(p.text);
    return out;
  };
  const std::vector<std::string> detector_page = {" Graviel-2006", "2D/3D Image Visualisation of 2D-detectors",
                                                  " Version: 0.50   June 2013"};
  G.Detector.Viewer = Detector_Viewer_State{};
  pull_kit::WindowOpenChild(G.Detector.Viewer.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  Title_Page(G);
  EXPECT_EQ(texts(platform::window(G.Detector.Viewer.Win2D_Handle)->drawing.primitives), detector_page);
  int generic = 0;
  pull_kit::WindowOpenChild(generic, pull_kit::Child_Window{"Generic", -1, -1, 800, 600});
  Draw_Generic_Banner(G);
  EXPECT_EQ(texts(platform::window(generic)->drawing.primitives),
            (std::vector<std::string>{" Graviel-2006", "Generic Graphics Mode", " Version: 0.50   June 2013"}));
}

// The number after name=" in an element.
double attribute(const std::string& element, const std::string& name) {
  const std::size_t at = element.find(" " + name + "=\"");
  return at == std::string::npos ? -1 : std::stod(element.substr(at + name.size() + 3));
}

// The stamp of every export, the plot's and the 3-D model's, read back from the file: blue,
// right-aligned on 99 % of the page's width at 2 % of its height (the end of the text at the
// anchor, so that no length of title or font can carry it past the edge), 0.015 of the page high.
struct Stamp_Case {
  const char* name;
  bool model;  // the 3-D model window's command, else the main window's
  bool svg;    // the graphics file as SVG, else the print as PostScript
};

void PrintTo(const Stamp_Case& c, std::ostream* os) { *os << c.name; }

class HardcopyStamp : public ::testing::TestWithParam<Stamp_Case> {};

TEST_P(HardcopyStamp, RightAlignedAtTheLowerRightCornerInBlue) {
  const Stamp_Case c = GetParam();
  const std::string file = c.svg ? "stamp.svg" : "stamp.ps";
  platform::Script script;
  if (c.svg) script.dialog(122, {{1021, "1"}}, 1);
  script.file(file);
  Session session(std::string("stamp_") + c.name, script);
  Graviel2006_Job& G = session.G;
  const std::string path = (session.dir / file).string();
  if (c.model) {
    pull_kit::Reset_Gl_Kit();
    make_grid(G, 12, 4);
    G.Model3D_View.Model3D = Model3D_State{};
    Model3D_Open(G);
    Model3D_Event(G, platform::Event_Menu, c.svg ? 40032 : 40039, G.Model3D_View.Model3D.Model3D_Handle, 0, 0);
    pull_kit::WglSelect(pull_kit::Gl_Release);
    pull_kit::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
  } else if (c.svg) {
    Export_Graphics(G);
  } else {
    Export_PostScript(G);
  }
  EXPECT_TRUE(session.errors().empty());
  const std::string text = read_file(path);
  const std::string stamp = "Graviel-2006 Version: 0.50";
  if (c.svg) {
    const std::size_t end = text.find(">" + stamp + "</text>");
    ASSERT_NE(end, std::string::npos) << text.substr(0, 300);
    const std::string element = text.substr(text.rfind("<text", end), end - text.rfind("<text", end));
    const std::string header = text.substr(text.find("<svg"), text.find('>', text.find("<svg")) - text.find("<svg"));
    const double width = attribute(header, "width"), height = attribute(header, "height");
    EXPECT_NEAR(attribute(element, "x"), 0.99 * width, 0.01) << element;
    EXPECT_NEAR(attribute(element, "y"), height - 0.02 * height, 0.01) << element;
    EXPECT_NE(element.find("text-anchor=\"end\""), std::string::npos) << element;
    EXPECT_NE(element.find("fill=\"#0000ff\""), std::string::npos) << element;
    EXPECT_NE(element.find("font-family=\"Courier, Courier New, monospace\""), std::string::npos) << element;  // font 101
  } else {
    // The page's box: 720 x 540 points from (36, 36).
    const std::size_t at = text.find("(" + stamp + ")");
    ASSERT_NE(at, std::string::npos);
    const std::size_t line = text.rfind('\n', at) + 1;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + line, "%lf %lf moveto", &x, &y), 2) << text.substr(line, 80);
    EXPECT_NEAR(x, 36 + 0.99 * 720, 0.001);
    EXPECT_NEAR(y, 36 + 0.02 * 540, 0.001);
    EXPECT_EQ(text.substr(at + stamp.size() + 2, 34), " dup stringwidth pop neg 0 rmoveto");
    const std::string before = text.substr(0, line);
    EXPECT_TRUE(before.ends_with("0.000 0.000 1.000 setrgbcolor\n1.000 setlinewidth\n/Courier findfont 8.100 scalefont setfont\n"))
        << before.substr(before.size() - 120);
  }
}

// The stamp takes font 101 in the text style left in force by what was drawn before it.
TEST(PlotExport, TheStampKeepsTheTextStyleInForce) {
  Session session("stamp_style", platform::Script{});
  Graviel2006_Job& G = session.G;
  const std::string path = (session.dir / "stamp_style.svg").string();
  for (const int style : {0, 1}) {
    pull_kit::IGrHardCopySelect(1, 3);
    pull_kit::IGrHardCopy(path);
    pull_kit::WGrTextFont(102, style);
    Draw_Hardcopy_Title(G);
    pull_kit::IGrHardCopy("S");
    ASSERT_TRUE(pull_kit::Hardcopy_Written());
    const std::string text = read_file(path);
    // The window's picture keeps what was drawn before: the stamp just drawn is the last one.
    const std::size_t end = text.rfind(">Graviel-2006 Version: 0.50</text>");
    ASSERT_NE(end, std::string::npos);
    const std::string element = text.substr(text.rfind("<text", end), end - text.rfind("<text", end));
    EXPECT_EQ(element.find("font-weight=\"bold\"") != std::string::npos, style == 1) << element;
  }
  EXPECT_TRUE(session.errors().empty());
}

// The metafile choice of the format dialog can be taken on Windows only; there the print goes
// to the printer and asks for no file name.
TEST(PlotExport, TheMetafileChoiceAndThePrinterAreWindowsOnes) {
  {
    Session session("plot_export_linux_metafile", platform::Script{}.dialog(122, {{1285, "1"}}, 1).file("plot.wmf"));
    EXPECT_THROW(Export_Graphics(session.G), platform::Script_Error);
    EXPECT_FALSE(std::filesystem::exists("plot.wmf"));
  }
  Session session("plot_export_windows", platform::Script{}.dialog(122, {{1285, "1"}}, 1).file("plot.wmf"));
  Graviel2006_Job& G = session.G;
  G.Config.OpSysCode = "WIND";
  Export_Graphics(G);
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  EXPECT_TRUE(std::filesystem::exists("plot.wmf"));
  Export_PostScript(G);
  EXPECT_EQ(platform::Scripted.of("file-dialog").size(), 1u);
  ASSERT_EQ(platform::Scripted.of("print").size(), 1u);
  EXPECT_TRUE(session.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Exports, HardcopyStamp,
                         ::testing::Values(Stamp_Case{"plot_svg", false, true}, Stamp_Case{"plot_ps", false, false},
                                           Stamp_Case{"model_svg", true, true}, Stamp_Case{"model_ps", true, false}),
                         [](const ::testing::TestParamInfo<Stamp_Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace graviel2006
