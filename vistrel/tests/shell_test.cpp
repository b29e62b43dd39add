// The viewer's command line and its main window driven through the scripted backend.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "vistrel/view/shell.h"

namespace {

TEST(ViewerShell, CommandLineNames) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"pbso4"}, "pbso4.vzm"},
      {{"pbso4.vzm", "ignored"}, "pbso4.vzm"},
      {{"\"my file.VZM\""}, "my file.VZM"},
      {{"\"struct\""}, "struct.vzm"},
      {{"phase.kxf"}, "phase.kxf"},
      {{"phase.KXF"}, "phase.KXF"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(vistrel::Structure_File_Name(args), expected);
}

TEST(ViewerShell, OpensSavesAndExitsFromTheMenu) {
  const std::string dir = ::testing::TempDir();
  const std::string in = dir + "shell_in.vzm", out = dir + "shell_out.vzm";
  std::ofstream(in) << "CELL 5 5 5 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\nATOM O1 O 0.1 0.2 0.6\n";
  std::remove(out.c_str());
  platform::Script script;
  script.menu(40003).file(in).menu(40005).file(out).menu(40017).menu(40028).file(dir + "view.png").box().menu(40007);  // the scripted backend writes no image: the error is shown
  platform::use_scripted_backend(script);
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  EXPECT_EQ(vistrel::Main_Viewer({}), 0);
  EXPECT_EQ(vistrel::Current_File, out);
  ASSERT_FALSE(platform::Scripted.of("window").empty());
  EXPECT_NE(platform::Scripted.of("window")[0].detail.find("Vistrel Ver-2.0"), std::string::npos);
  const auto frames = platform::Scripted.of("gl-frame");
  ASSERT_GE(frames.size(), 2u);
  // Each atom and its inverse image, the images at x = 0.1 and 0.9 also at 1.1 and -0.1 (inside
  // the box -0.15 .. 1.15): four spheres per atom; the cell drawn once.
  EXPECT_NE(frames.back().detail.find("8 spheres, 1 lines"), std::string::npos) << frames.back().detail;
  // The listing of a scene without magnetic atoms, and the bitmap asked for at the view's size.
  EXPECT_NE(platform::Scripted.of("window").back().detail.find("Magnetic structure"), std::string::npos);
  std::ifstream listing("temp.dat");
  std::string first;
  std::getline(listing, first);
  EXPECT_EQ(first, "No moments found");
  std::remove("temp.dat");
  ASSERT_EQ(platform::Scripted.of("gl-image").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("gl-image")[0].detail, dir + "view.png 900x700");
  ASSERT_TRUE(vistrel::Read_Vst_File(out));
  ASSERT_EQ(vistrel::Atoms.size(), 2u);
  EXPECT_EQ(vistrel::Atoms[0].label, "Fe1");
  EXPECT_EQ(vistrel::Space_Group->Multiplicity, 2);
}

}  // namespace
