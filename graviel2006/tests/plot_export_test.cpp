// Print and graphics-file export of the plot, with the program's stamp.
#include <memory>
#include <gtest/gtest.h>

#include "graviel2006/graphics/plot_export.h"
#include "graviel2006_test_support.h"
#include "graviel2006/startup/graviel2006_job.h"

namespace graviel2006 {
namespace {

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
  G.Config.OS_Tag = "BEOS";
  Export_PostScript(G);
  G.Config.OS_Tag = "LINU";
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Incorrect Filename", "Error detecting the Operating System"}));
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
  bool stamped = false;
  for (const platform::Primitive& p : platform::Windows.at(0).drawing.primitives)
    stamped = stamped || (p.kind == platform::Primitive_Kind::Text && p.text == "Graviel-2006 Version: 0.50");
  EXPECT_TRUE(stamped);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"=> Error writing file: plot.png"}));
}

}  // namespace
}  // namespace graviel2006
