// The viewer's command line and its main window driven through the scripted backend.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/core/toolbar.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "vistrel/view/shell.h"
#include "vistrel/state.h"
#include <memory>
#include "tests/scratch_folders.h"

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
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string dir = ::testing::TempDir();
  const std::string in = dir + "shell_in.vzm", out = dir + "shell_out.vzm";
  scratch_folders::removed_after(in);
  scratch_folders::removed_after(out);
  std::ofstream(in) << "CELL 5 5 5 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\nATOM O1 O 0.1 0.2 0.6\n";
  std::remove(out.c_str());
  platform::Script script;
  script.menu(40003).file(in).menu(40005).file(out).menu(40017).menu(40028).file(dir + "view.png").box().menu(40007);  // the scripted backend writes no image: the error is shown
  platform::use_scripted_backend(script);
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  if (S.Scene.Axes) S.Scene.Axes->hidden = false;  // the record outlives a run of the viewer
  EXPECT_EQ(vistrel::Main_Viewer(S, {}), 0);
  EXPECT_EQ(S.Shell.Current_File, out);
  std::string shown;  // the name saved to is the one the view bar shows
  pull_kit::WDialogSelect(101);
  pull_kit::WDialogGetString(1006, shown);
  EXPECT_EQ(shown, out);
  ASSERT_FALSE(platform::Scripted.of("window").empty());
  EXPECT_NE(platform::Scripted.of("window")[0].detail.find("Vistrel Ver-2.0"), std::string::npos);
  const auto frames = platform::Scripted.of("gl-frame");
  ASSERT_GE(frames.size(), 2u);
  // Each atom and its inverse image, the images at x = 0.1 and 0.9 also at 1.1 and -0.1 (inside
  // the box -0.15 .. 1.15): four spheres per atom;
  // the cell drawn once, and the three axes (shaft and head, two disks, a letter each); the
  // file has no bond rule, so no bond is drawn.
  EXPECT_NE(frames.back().detail.find("8 spheres, 6 cylinders, 6 disks, 1 lines, 3 texts"), std::string::npos)
      << frames.back().detail;
  // The listing of a scene without magnetic atoms, and the bitmap asked for at the view's size.
  EXPECT_NE(platform::Scripted.of("window").back().detail.find("Vistrel Magnetic list"), std::string::npos);
  std::ifstream listing("temp.dat");
  std::string first;
  std::getline(listing, first);
  EXPECT_EQ(first, "No moments found");
  std::remove("temp.dat");
  ASSERT_EQ(platform::Scripted.of("gl-image").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("gl-image")[0].detail, dir + "view.png 600x480");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, out));
  ASSERT_EQ(S.Scene.Atoms.size(), 2u);
  EXPECT_EQ(S.Scene.Atoms[0].label, "Fe1");
  EXPECT_EQ(S.Scene.Space_Group->Multiplicity, 2);
}

platform::Event mouse(int type, double x, double y) {
  platform::Event e{type, 1};
  e.x = x;
  e.y = y;
  return e;
}

void run(vistrel::Vistrel_State& S, platform::Script script, const std::vector<std::string>& args = {}) {
  platform::use_scripted_backend(std::move(script));
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  EXPECT_EQ(vistrel::Main_Viewer(S, args), 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// Export bitmap proposes the structure file's name with the picture's extension (a folder's
// dot kept), never the structure file itself: the name accepted gets the picture and the
// structure file stays as it was.
TEST(ViewerShell, ExportBitmapProposesThePicturesName) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string dir = ::testing::TempDir() + "vistrel_export.1/";
  scratch_folders::make(dir);
  const std::string text = "CELL 5 5 5 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\n";
  for (const auto& [file, proposed] : {std::pair<std::string, std::string>{"saved2.vzm", "saved2.bmp"},
                                       {"phase.kxf", "phase.bmp"}, {"noext", "noext.bmp"}}) {
    SCOPED_TRACE(file);
    std::ofstream(dir + file) << text;
    platform::Script script;
    script.menu(40003).file(dir + file).menu(40028).file(dir + proposed).box().menu(40007);
    platform::use_scripted_backend(script);
    std::vector<platform::File_Request> asked;
    auto inner = platform::backend().select_file;
    platform::backend().select_file = [&](const platform::File_Request& r) {
      asked.push_back(r);
      return inner(r);
    };
    pull_kit::Reset_Kit();
    pull_kit::Reset_Gl_Kit();
    platform::Resources = {};
    ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
    EXPECT_EQ(vistrel::Main_Viewer(S, {}), 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Save as Bitmap");
    EXPECT_EQ(asked[1].name, dir + proposed);
    ASSERT_EQ(platform::Scripted.of("gl-image").size(), 1u);
    EXPECT_EQ(platform::Scripted.of("gl-image")[0].detail, dir + proposed + " 600x480");
    std::ifstream in(dir + file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_EQ(S.Shell.Current_File, dir + file);
  }
}

// A picture named onto the structure file open (a link to it) is refused by name: no picture is
// written and the structure file stays as it was.
TEST(ViewerShell, ExportOntoTheOpenStructureFileIsRefused) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string dir = ::testing::TempDir() + "vistrel_export_clash.1/";
  scratch_folders::make(dir);
  const std::string text = "CELL 5 5 5 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\n";
  std::ofstream(dir + "s.vzm") << text;
  std::filesystem::create_symlink("s.vzm", dir + "pic.bmp");
  platform::Script script;
  script.menu(40003).file(dir + "s.vzm").menu(40028).file(dir + "pic.bmp").box().menu(40007);
  run(S, script);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " => Error writing file: " + dir + "pic.bmp (it is the file " + dir + "s.vzm open in the window)");
  EXPECT_TRUE(platform::Scripted.of("gl-image").empty());
  std::ifstream in(dir + "s.vzm");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  std::filesystem::remove_all(dir);
}

TEST(ViewerShell, MouseModesOfTheViewBar) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  using platform::Event_Mouse_Down, platform::Event_Mouse_Move, platform::Event_Mouse_Up;
  // Rotate: from the centre of the drawing area the view reports (600 x 400) 60 pixels to the
  // right, the trackball point goes from (0, 0, 1) to (0.2, 0, sqrt(0.96)); a turn about y by
  // 112.5 degrees per unit of their distance. The frames are drawn in a square on the area's
  // longer side, centred vertically.
  platform::Script rotate;
  rotate.event(mouse(Event_Mouse_Down, 300, 200)).event(mouse(Event_Mouse_Move, 360, 200)).event(mouse(Event_Mouse_Up, 360, 200)).menu(40007);
  run(S, rotate);
  const platform::Camera& cam = platform::Gl.camera;
  EXPECT_EQ((std::array<int, 4>{cam.vx, cam.vy, cam.vw, cam.vh}), (std::array<int, 4>{0, -100, 600, 600}));
  const double t = std::hypot(0.2, 1.0 - std::sqrt(0.96));
  const double half = t * 112.5 / 2 * M_PI / 180;
  EXPECT_NEAR(S.Shell.View[0], std::cos(half), 1e-5);
  EXPECT_NEAR(S.Shell.View[1], 0.0, 1e-12);
  EXPECT_NEAR(S.Shell.View[2], std::sin(half), 1e-5);
  EXPECT_NEAR(S.Shell.View[3], 0.0, 1e-12);
  EXPECT_EQ(S.Graphics.sphere_slices, S.Graphics.chosen_slices);  // restored at button up

  // Zoom: down grows the factor, an equal y (sideways) shrinks it; pan follows the pixels, y up.
  platform::Script zoom_pan;
  zoom_pan.change(101, 1003, "1")
      .event(mouse(Event_Mouse_Down, 100, 100)).event(mouse(Event_Mouse_Move, 100, 120)).event(mouse(Event_Mouse_Move, 130, 120))
      .event(mouse(Event_Mouse_Up, 130, 120))
      .change(101, 1004, "1")
      .event(mouse(Event_Mouse_Down, 10, 10)).event(mouse(Event_Mouse_Move, 30, 50)).event(mouse(Event_Mouse_Up, 30, 50))
      .menu(40007);
  run(S, zoom_pan);
  EXPECT_DOUBLE_EQ(S.View.Zoom_Factor, 1.05 * 0.95);
  EXPECT_EQ(S.View.Pan_X, 20);
  EXPECT_EQ(S.View.Pan_Y, -40);
  EXPECT_EQ(S.Shell.View, (vistrel::Quaternion{1, 0, 0, 0}));  // no rotation in these modes

  platform::Script recentre;
  recentre.change(101, 1004, "1").event(mouse(Event_Mouse_Down, 10, 10)).event(mouse(Event_Mouse_Move, 30, 50))
      .event(mouse(Event_Mouse_Up, 30, 50)).push(101, 1005).menu(40007);
  run(S, recentre);
  EXPECT_EQ(S.View.Pan_X, 0);
  EXPECT_EQ(S.View.Pan_Y, 0);
}

TEST(ViewerShell, TrackballPoints) {
  // Outside the area the point is clamped to the rim; inside it lies on the unit sphere.
  const std::pair<std::array<int, 2>, vistrel::Vec3> cases[] = {
      {{50, 50}, {0, 0, 1}},
      {{-5, 50}, {-1, 0, 0}},
      {{100, 120}, {std::sqrt(0.5), -std::sqrt(0.5), 0}},
      {{75, 50}, {0.5, 0, std::sqrt(0.75)}},
  };
  for (const auto& [xy, expected] : cases) {
    const vistrel::Vec3 p = vistrel::Trackball_Point(xy[0], xy[1], 100, 100);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i], 1e-12) << xy[0] << "," << xy[1];
  }
  EXPECT_EQ(vistrel::Trackball_Rotation({0, 0, 1}, {0, 0, 1}), (vistrel::Quaternion{1, 0, 0, 0}));
}

// Every message is followed by a frame, also a button going down, a move with no button held
// and a message the viewer has no action for.
TEST(ViewerShell, EveryMessageIsFollowedByAFrame) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  platform::Script s;
  s.event(mouse(platform::Event_Mouse_Move, 10, 10)).event(mouse(platform::Event_Mouse_Down, 300, 200))
      .event(mouse(platform::Event_Mouse_Up, 300, 200)).event(platform::Event{1, 0}).menu(40007);
  run(S, s);
  EXPECT_EQ(platform::Scripted.of("gl-frame").size(), 1u + 4u);  // the first frame and one per message
}

// Save as takes the chosen name as the current one even when the file cannot be written there.
TEST(ViewerShell, SaveAsKeepsTheChosenNameWhenTheWriteFails) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string bad = ::testing::TempDir() + "no_such_folder_h15/out.vzm";
  platform::Script s;
  s.menu(40005).file(bad).box().menu(40007);
  run(S, s);
  EXPECT_EQ(S.Shell.Current_File, bad);
  EXPECT_FALSE(std::filesystem::exists(bad));
}

// A file chosen with Open that cannot be read does not become the name Save writes to.
TEST(ViewerShell, AnUnreadableFileIsNotTakenAsTheCurrentName) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string missing = ::testing::TempDir() + "h15_missing.vzm";
  std::remove(missing.c_str());
  platform::Script s;
  s.menu(40003).file(missing).box().menu(40007);
  run(S, s);
  EXPECT_EQ(S.Shell.Current_File, "");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ViewerShell, EditorWindowReloadAndChildCloses) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = ::testing::TempDir() + "shell_edit.vzm";
  scratch_folders::removed_after(in);
  std::ofstream(in) << "CELL 5 5 5 90 90 90\nROTAX 30 0 0 1\nATOM Fe1 Fe 0.1 0.2 0.3\n";
  platform::Event close_child{platform::Event_Close_Request, 0, 1};
  platform::Script s;
  s.menu(40121).menu(40121)  // one editor window at a time
      .event(close_child)    // closes the editor, not the program
      .menu(40121)
      .event(mouse(platform::Event_Mouse_Down, 300, 200)).event(mouse(platform::Event_Mouse_Move, 360, 200))
      .event(mouse(platform::Event_Mouse_Up, 360, 200))
      .menu(40118)  // Reload keeps the orientation turned by the mouse
      .menu(40007);
  platform::use_scripted_backend(s);
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  vistrel::Quaternion from_file{};
  ASSERT_TRUE(vistrel::Read_Vst_File(S, in, &from_file));
  EXPECT_EQ(vistrel::Main_Viewer(S, {in}), 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  int editors = 0;
  for (const auto& r : platform::Scripted.of("window"))
    if (r.detail.find("Edition of file: " + in) != std::string::npos) ++editors;
  EXPECT_EQ(editors, 2);
  const vistrel::Quaternion turned = vistrel::Quat_Multiply(
      vistrel::Trackball_Rotation({0, 0, 1}, vistrel::Trackball_Point(360, 200, 600, 400)), from_file);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(S.Shell.View[i], turned[i], 1e-12);
  EXPECT_EQ(S.Scene.Atoms.size(), 1u);
}

// Close clears the editor's flag but leaves its window open: Edit opens another, and a close
// request from either window closes that window only, never the program.
TEST(ViewerShell, EditorWindowsOutliveClose) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = ::testing::TempDir() + "shell_close_edit.vzm";
  scratch_folders::removed_after(in);
  std::ofstream(in) << "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\n";
  platform::Script s;
  s.menu(40121).menu(40006).box(platform::Answer_No).menu(40121)
      .event(platform::Event{platform::Event_Close_Request, 0, 1})
      .event(platform::Event{platform::Event_Close_Request, 0, 2})
      .menu(40121).menu(40007);
  run(S, s, {in});  // every message of the script taken: no close request ended the program
  int editors = 0;
  for (const auto& r : platform::Scripted.of("window"))
    if (r.detail.find("Edition of file: " + in) != std::string::npos) ++editors;
  EXPECT_EQ(editors, 3);
}

TEST(ViewerShell, ContinuousReadingFollowsTheFile) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = ::testing::TempDir() + "shell_continuous.vzm";
  scratch_folders::removed_after(in);
  std::ofstream(in) << "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\nATOM O1 O 0.1 0.2 0.6\n";
  platform::Script s;
  s.change(101, 1208, "1")
      .menu(40015).change(107, 1069, "1").push(107, 1071)  // one atom deleted in the viewer
      .idle()                                              // no message: the file read again, both atoms back
      .change(101, 1208, "0")                              // reading stopped
      .change(107, 1069, "1").push(107, 1071)
      .menu(40007);
  platform::use_scripted_backend(s);
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  EXPECT_EQ(vistrel::Main_Viewer(S, {in}), 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_EQ(S.Scene.Atoms.size(), 1u);
  EXPECT_EQ(S.Scene.Atoms[0].label, "O1");  // Fe1 of the file read again, deleted once more
  std::string shown;
  pull_kit::WDialogSelect(101);
  pull_kit::WDialogGetString(1006, shown);
  EXPECT_EQ(shown, in);
  bool continuous_shown = false;
  for (const auto& r : platform::Scripted.of("field"))
    continuous_shown = continuous_shown || r.detail.find("READ CONTINUOUS") != std::string::npos;
  EXPECT_TRUE(continuous_shown);
}

}  // namespace

namespace {

// The picture of bitmap resource id: a standard image, or an XPM file that exists and is as
// wide and high as its header says (16 x 16 for the buttons).
void expect_picture(int id, int width = 16, int height = 16) {
  const auto it = platform::Resources.bitmaps.find(id);
  ASSERT_NE(it, platform::Resources.bitmaps.end()) << "bitmap " << id;
  if (it->second.standard != platform::Standard_Image::None) return;
  std::ifstream in(it->second.file);
  ASSERT_TRUE(in.good()) << it->second.file;
  std::string line;
  while (std::getline(in, line) && line.find('"') == std::string::npos) {}
  std::istringstream header(line.substr(line.find('"') + 1));
  int w = 0, h = 0;
  header >> w >> h;
  EXPECT_EQ(w, width) << it->second.file;
  EXPECT_EQ(h, height) << it->second.file;
}

}  // namespace

TEST(ViewerShell, SplashScreenAndThePicturesOfTheButtons) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  platform::use_scripted_backend(platform::Script{}.menu(40007));
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  EXPECT_EQ(vistrel::Main_Viewer(S, {}), 0);
  // The splash is shown, two seconds are waited and it is hidden, all before the view bar.
  std::vector<std::string> order;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "dialog-show" || r.kind == "dialog-close" || r.kind == "wait") order.push_back(r.kind + " " + r.detail);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
            (std::vector<std::string>{"dialog-show 119  modeless", "wait 200", "dialog-close 119", "dialog-show 101  modeless main window"}));
  // The drawing is field 1001 of the view bar.
  const auto views = platform::Scripted.of("gl-view");
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views[0].detail, "0 field 101 1001");
  // Centred for a 483 x 427 picture on the 1280 x 1024 screen, 42 pixels lower.
  const platform::Dialog_Store* splash = platform::loaded_dialog(119);
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->screen_x, (1280 - 483) / 2);
  EXPECT_EQ(splash->screen_y, (1024 - 427) / 2 + 42);
  ASSERT_EQ(splash->fields.size(), 1u);
  EXPECT_EQ(splash->fields[0].kind, platform::Field_Kind::Picture);
  expect_picture(splash->fields[0].parts.image, 320, 240);
  // The mouse modes and the re-centring button of the view bar, and every tool-bar button.
  const platform::Dialog_Store& bar = platform::Resources.dialogs.at(101);
  for (int id : {1002, 1003, 1004, 1005}) {
    const platform::Field* f = bar.field(id);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->parts.image, 0) << id;
    expect_picture(f->parts.image);
  }
  int buttons = 0;
  for (int bar_id : {30101, 30102})
    for (const platform::Toolbar_Button& b : platform::Resources.toolbars.at(bar_id).buttons) {
      if (b.separator()) continue;
      ++buttons;
      EXPECT_NE(b.bitmap_id, 0) << b.command;
      expect_picture(b.bitmap_id);
    }
  EXPECT_EQ(buttons, 6 + 15);
}

TEST(ViewerShell, DialogCommandsSetTheSpinnerStepsOfTheirRealFields) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  run(S, platform::Script{}.menu(40025).menu(40015).menu(40016).menu(40007));
  struct Case {
    int dialog, field;
    double small, large;
  };
  for (const Case& c : {Case{103, 1015, 0.1, 0.5}, Case{103, 1025, 0.1, 0.5}, Case{114, 1103, 0.1, 0.5}, Case{116, 1156, 0.1, 0.3}}) {
    const platform::Dialog_Store* d = platform::loaded_dialog(c.dialog);
    ASSERT_NE(d, nullptr);
    const platform::Field* f = d->field(c.field);
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(f->real_step, c.small) << c.field;
    EXPECT_DOUBLE_EQ(f->parts.real_large_step, c.large) << c.field;
  }
}
