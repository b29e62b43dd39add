// Print and graphics-file export of the plot, with the program's stamp.
#include <gtest/gtest.h>

#include "graviel2006/graphics/plot_export.h"
#include "graviel2006_test_support.h"

namespace graviel2006 {
namespace {

using testing::read_file;
using testing::Session;

TEST(PlotExport, SvgAndPostScriptFilesCarryTheStamp) {
  Session session("plot_export", platform::Script{}.dialog(122, {{1021, "1"}}, 1).file("plot.svg").file("plot.ps"));
  Export_Graphics();
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  const std::string svg = read_file("plot.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Graviel-2006 Version: 0.50"), std::string::npos);
  Export_PostScript();
  ASSERT_TRUE(pull_kit::Hardcopy_Written());
  EXPECT_EQ(read_file("plot.ps").substr(0, 4), "%!PS");
  EXPECT_TRUE(session.errors().empty());
}

TEST(PlotExport, RefusalsAndCancel) {
  Session session("plot_export_refused", platform::Script{}.dialog(122, {}, 2).cancel_file().box().box());
  Export_Graphics();  // cancelled dialog: nothing
  Export_PostScript();  // the options' selector left: no file name
  OS_Tag = "BEOS";
  Export_PostScript();
  OS_Tag = "LINU";
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Incorrect Filename", "Error detecting the Operating System"}));
}

}  // namespace
}  // namespace graviel2006
