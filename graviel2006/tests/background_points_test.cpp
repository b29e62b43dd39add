// The background-points file: its header, its fixed columns and the refusals.
#include <gtest/gtest.h>

#include "graviel2006/io/background_points.h"
#include "graviel2006_test_support.h"

namespace graviel2006 {
namespace {

using testing::read_file;
using testing::Session;
using testing::write_file;

TEST(BackgroundPoints, WrittenUnderProfileOneAndRefusals) {
  Session session("bgr", platform::Script{}.file("points.bgr").file("points.bgr").box(platform::Answer_No).cancel_file(),
                  false);
  Profiles.assign(2, {});
  nperfiles = 2;
  Profiles[0].display = {};
  Profiles[0].display.folder = "/data/one";
  Profiles[0].display.name = "first.dat";
  Profiles[0].pattern.source_label = "XYSIGMA";
  Profiles[1].display.folder = "/data/two";
  Profiles[1].display.name = "second.dat";
  int status = 0;
  std::string message;
  Selected_Background_Points.clear();
  Write_Background_Points(status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "No background points has been selected");

  Selected_Background_Points = {{10.0, 100.0}, {20.0, 90.5}, {30.0, 1e10}};
  Write_Background_Points(status, message);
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
  Selected_Background_Points = {{1.0, 2.0}};
  Write_Background_Points(status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_NE(read_file("points.bgr").find("90.50000"), std::string::npos);
  Write_Background_Points(status, message);
  EXPECT_EQ(message, "Cancelled");
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The main window's save commands reach their writers.
TEST(BackgroundPoints, SaveCommandsOfTheMainWindow) {
  Session session("save_commands", platform::Script{}.file("menu.bgr").file("menu_pattern"));
  Selected_Background_Points = {{5.0, 6.0}};
  Ihand_WinRoot(platform::Event_Menu, Cmd::Save_Background);
  EXPECT_NE(read_file("menu.bgr").find("        5.00000        6.00000"), std::string::npos);
  Profiles.assign(1, {});
  nperfiles = 1;
  Shown_Profiles.assign(Max_Profiles, true);
  Profiles[0].pattern.x = {1.0, 2.0};
  Profiles[0].pattern.y = {3.0, 4.0};
  Profiles[0].pattern.npts = 2;
  Ihand_WinRoot(platform::Event_Menu, Cmd::Save_XYS_Pattern);
  EXPECT_NE(read_file("menu_pattern.xys").find("XYDATA"), std::string::npos);
  EXPECT_TRUE(session.errors().empty());
}

}  // namespace
}  // namespace graviel2006
