// The background-points file: its header, its fixed columns and the refusals.
#include <memory>
#include <gtest/gtest.h>

#include "graviel2006/io/background_points.h"
#include "graviel2006_test_support.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

using testing::read_file;
using testing::Session;
using testing::write_file;

TEST(BackgroundPoints, WrittenUnderProfileOneAndRefusals) {
  Session session("bgr", platform::Script{}.file("points.bgr").file("points.bgr").box(platform::Answer_No).cancel_file(),
                  false);
  Graviel2006_Job& G = session.G;
  G.Store.Profiles.assign(2, {});
  G.Store.nperfiles = 2;
  G.Store.Profiles[0].display = {};
  G.Store.Profiles[0].display.directory = "/data/one";
  G.Store.Profiles[0].display.file_name = "first.dat";
  G.Store.Profiles[0].pattern.source_label = "XYSIGMA";
  G.Store.Profiles[1].display.directory = "/data/two";
  G.Store.Profiles[1].display.file_name = "second.dat";
  int status = 0;
  std::string message;
  G.Background.BackgroundPoints.clear();
  Write_Background_Points(G, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "No background points has been selected");

  G.Background.BackgroundPoints = {{10.0, 100.0}, {20.0, 90.5}, {30.0, 1e10}};
  Write_Background_Points(G, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(message, "points.bgr");
  EXPECT_EQ(read_file("points.bgr"),
            "! Data file : /data/one/first.dat\n"
            "! Format    : XYSIGMA\n"
            "! Position      Background_value\n"
            "       10.00000      100.00000\n"
            "       20.00000       90.50000\n"
            "       30.00000***************\n");

  // No to the overwrite question: the file stays as it was; a cancelled selector writes nothing.
  G.Background.BackgroundPoints = {{1.0, 2.0}};
  Write_Background_Points(G, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_NE(read_file("points.bgr").find("90.50000"), std::string::npos);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Over Write this file?");
  EXPECT_EQ(boxes[0].box.icon, platform::Icon_Stop);
  EXPECT_EQ(boxes[0].box.default_button, platform::Answer_No);
  Write_Background_Points(G, status, message);
  EXPECT_EQ(message, "Cancelled");
  // The selector itself asks no replace question: only the writer's own box asks.
  const auto choosers = platform::Scripted.of("file-dialog");
  ASSERT_EQ(choosers.size(), 3u);
  for (const auto& c : choosers) EXPECT_EQ(c.detail.find("Save Background Points Data File (no replace question) -> "), 0u) << c.detail;
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The name of a data file open in the window is refused (it would be overwritten): the box
// names it, the file keeps its data and the caller hears "Cancelled".
TEST(BackgroundPoints, TheFileOfAnOpenProfileIsNotOverwritten) {
  Session session("bgr_input", platform::Script{}.file("open.dat").box(), false);
  Graviel2006_Job& G = session.G;
  write_file("open.dat", "1 2\n3 4\n");
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.Profiles[0].display.file_name = "open.dat";
  G.Background.BackgroundPoints = {{1.0, 2.0}};
  int status = 0;
  std::string message;
  Write_Background_Points(G, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(read_file("open.dat"), "1 2\n3 4\n");
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].box.text.find("Error writing file: open.dat"), std::string::npos) << boxes[0].box.text;
}

// The header's texts lose their trailing blanks only: the format text of a free-format profile
// keeps its leading blanks.
TEST(BackgroundPoints, HeaderKeepsLeadingBlanksOfTheFormatText) {
  Session session("bgr_format", platform::Script{}.file("format.bgr"), false);
  Graviel2006_Job& G = session.G;
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.Profiles[0].display.directory = "/data/one";
  G.Store.Profiles[0].display.file_name = "first.dat";
  G.Store.Profiles[0].pattern.source_label = "  0  - Free format  ";
  G.Background.BackgroundPoints = {{1.0, 2.0}};
  int status = 0;
  std::string message;
  Write_Background_Points(G, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(read_file("format.bgr"),
            "! Data file : /data/one/first.dat\n"
            "! Format    :   0  - Free format\n"
            "! Position      Background_value\n"
            "        1.00000        2.00000\n");
}

// A blank name from the selector is no cancel: the writer goes on and cannot open it. An empty
// store still gives the header its separator between the blank folder and name of slot 1.
TEST(BackgroundPoints, ABlankChosenNameIsNotWrittenAndAnEmptyStoreKeepsTheSeparator) {
  Session session("bgr_blank", platform::Script{}.file("").file("empty.bgr"), false);
  Graviel2006_Job& G = session.G;
  G.Store.Profiles.clear();
  G.Store.nperfiles = 0;
  G.Background.BackgroundPoints = {{1.0, 2.0}};
  int status = 0;
  std::string message;
  Write_Background_Points(G, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Unable to write background points data file!");
  Write_Background_Points(G, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(read_file("empty.bgr"),
            "! Data file : /\n"
            "! Format    : \n"
            "! Position      Background_value\n"
            "        1.00000        2.00000\n");
}

// The main window's save commands reach their writers.
TEST(BackgroundPoints, SaveCommandsOfTheMainWindow) {
  Session session("save_commands", platform::Script{}.file("menu.bgr").file("menu_pattern"));
  Graviel2006_Job& G = session.G;
  G.Background.BackgroundPoints = {{5.0, 6.0}};
  Ihand_WinRoot(G, platform::Event_Menu, Cmd::Save_Background);
  EXPECT_NE(read_file("menu.bgr").find("        5.00000        6.00000"), std::string::npos);
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.ProfileShown.assign(MaxProfiles, true);
  G.Store.Profiles[0].pattern.x = {1.0, 2.0};
  G.Store.Profiles[0].pattern.y = {3.0, 4.0};
  G.Store.Profiles[0].pattern.npts = 2;
  Ihand_WinRoot(G, platform::Event_Menu, Cmd::Save_XYS_Pattern);
  EXPECT_NE(read_file("menu_pattern.xys").find("XYDATA"), std::string::npos);
  EXPECT_TRUE(session.errors().empty());
}

}  // namespace
}  // namespace graviel2006
