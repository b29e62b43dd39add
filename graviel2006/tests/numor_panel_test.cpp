// The numor list panel of the detector viewer on a data directory of QE8 numors written in the
// instruments' block layout: reading a range with a gap, stepping through numors and frames,
// the projection and the UB matrix typed in.
#include <algorithm>
#include <memory>
#include <filesystem>

#include "formats/ksx_diffractometer_geometry.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006_test_support.h"
#include "patterns/tests/numor_layouts.h"
#include "graviel2006/job/graviel2006_job.h"
#include "platform/core/resources.h"
#include "text/environment_variables.h"

namespace graviel2006::testing {
namespace {

using namespace numor_layouts;

// A QE8 numor of three frames of four cells: counts 10 f + p (largest in the last frame), and in
// numor 1002 the largest count in frame 2.
std::vector<std::string> qe8_numor(int numor) {
  std::vector<int> i1(31, 0);
  i1[1] = 2, i1[4] = 2, i1[6] = 3, i1[23] = 4;
  std::vector<double> f1(50, 0.0);
  for (int i = 0; i < 50; ++i) f1[i] = i + 1;
  std::vector<Block> blocks = {r_block(numor), a_block(header_text("QE8", "exp", "date")),
                               a_block(fixfmt::pad("Numor " + std::to_string(numor), 72) + fixfmt::pad("omega", 8)),
                               int_block('I', i1), f_block(f1)};
  for (int k = 1; k <= 3; ++k) {
    std::vector<int> c;
    for (int p = 1; p <= 4; ++p) c.push_back(numor == 1002 && k == 2 ? 900 + p : k * 10 + p);
    blocks.push_back(f_block({1000.0 * k, 500, 40, 10000.0 * k, 20000}));
    blocks.push_back(int_block('I', c));
  }
  return join(blocks);
}

int field_state(int field) {
  pull_kit::WDialogSelect(165);
  return pull_kit::WInfoField(field, 1);
}

// The panel of a viewer whose QE8 data directory holds the numors given, with the range
// 1001..1005 typed in (no field-change message: the directory is not scanned again).
void panel_on_numors(Session& session, const std::vector<int>& numors) {
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  KSX_Instrm_Data::Reset_Data_Directories();
  KSX_Instrm_Data::Set_Data_Directory("");  // a blank root: the session's current directory
  const auto data = session.dir / "data" / "QE8";
  std::filesystem::create_directories(data);
  for (int n : numors) write_lines(data / std::to_string(n), qe8_numor(n));
  pull_kit::WindowOpenChild(G.Detector.Viewer.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  pull_kit::WDialogLoad(165);
  pull_kit::WDialogPutOption(1577, 3);  // QE8
  Panel_Field_Changed(G, 1577, 1577);
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogPutInteger(1582, 1001);
  pull_kit::WDialogPutInteger(1583, 1005);
}

TEST(NumorPanel, ReadingARangeWithAGapAndSteppingThroughIt) {
  Session session("numor_panel", platform::Script{}.change(181, 1655, "0.2 0 0\n0 0.25 0\n0 0 0.3").push(181, 1));
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001, 1002, 1004});
  const std::size_t cursors_before = platform::Scripted.of("cursor").size();
  Numor_List_Dialog(G, 1584);
  ASSERT_TRUE(G.Detector.Viewer.Numors_Read);
  // The busy cursor while the numors are read, the normal one after.
  const auto cursors = platform::Scripted.of("cursor");
  ASSERT_EQ(cursors.size(), cursors_before + 2);
  EXPECT_EQ(cursors[cursors_before].detail, "1");
  EXPECT_EQ(cursors[cursors_before + 1].detail, "0");
  // "Reading Numors..." shown beside the panel, its bar at each record read (3 of the range of
  // 5), then unloaded.
  std::vector<std::string> bar;
  bool shown = false;
  for (const auto& r : platform::Scripted.records) {
    shown = shown || (r.kind == "dialog-show" && r.detail == "166 Reading Numors... modeless");
    if (r.kind == "field" && r.detail.rfind("166/1595=", 0) == 0) bar.push_back(r.detail.substr(9));
  }
  EXPECT_TRUE(shown);
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(std::vector<std::string>(bar.end() - 3, bar.end()), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_FALSE(platform::Loaded_Dialogs.count(166));
  EXPECT_FALSE(platform::Scripted.of("dialog-close").empty());
  EXPECT_TRUE(G.Detector.Viewer.Numor_List_Valid);
  EXPECT_EQ(G.Detector.Viewer.N_Numors, 3);
  EXPECT_EQ(G.Detector.Viewer.Numor_Shown, 1001);
  EXPECT_EQ(G.Detector.Viewer.Current_Frame, 3);  // the frame of the largest count
  EXPECT_EQ(field_state(2017), platform::Field_Disabled);
  EXPECT_EQ(field_state(2019), platform::Field_Enabled);
  Numor_List_Dialog(G, 2019);
  EXPECT_EQ(G.Detector.Viewer.Numor_Shown, 1002);
  EXPECT_EQ(G.Detector.Viewer.Current_Frame, 2);
  EXPECT_EQ(field_state(2017), platform::Field_Enabled);
  Numor_List_Dialog(G, 2019);  // 1003 is not loaded: on to 1004
  EXPECT_EQ(G.Detector.Viewer.Numor_Shown, 1004);
  EXPECT_EQ(G.Detector.Viewer.Current_Numor, 3);
  Numor_List_Dialog(G, 2023);
  EXPECT_EQ(G.Detector.Viewer.Numor_Shown, 1001);
  // Frames: first, next, last, and the buttons at the ends.
  Numor_List_Dialog(G, 2022);
  EXPECT_EQ(G.Detector.Viewer.Current_Frame, 1);
  EXPECT_EQ(field_state(2016), platform::Field_Disabled);
  Numor_List_Dialog(G, 2018);
  EXPECT_EQ(G.Detector.Viewer.Current_Frame, 2);
  Numor_List_Dialog(G, 2020);
  EXPECT_EQ(G.Detector.Viewer.Current_Frame, 3);
  EXPECT_EQ(field_state(2018), platform::Field_Disabled);
  // The frame image: counts of frame 3, columns fastest.
  EXPECT_DOUBLE_EQ(G.Detector.Viewer.Detector_Image[1], 32.0);
  // Projection on: one frame, the sum of all three; off: frame 1 of 3 again.
  Numor_List_Dialog(G, 1653);
  EXPECT_TRUE(G.Detector.Viewer.Projection_All);
  EXPECT_DOUBLE_EQ(G.Detector.Viewer.Detector_Image[0], 11.0 + 21.0 + 31.0);
  Numor_List_Dialog(G, 1653);
  EXPECT_EQ(G.Detector.Viewer.Current_Frame, 1);
  EXPECT_EQ(G.Detector.Viewer.N_Frames, 3);
  // The UB matrix typed in.
  Numor_List_Dialog(G, 1654);
  EXPECT_TRUE(G.Detector.Viewer.UB_Given);
  EXPECT_DOUBLE_EQ(G.Detector.Viewer.UB_Viewer[1][1], 0.25);
  EXPECT_DOUBLE_EQ(G.Detector.Viewer.UB_Viewer[2][2], 0.3);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(NumorPanel, ASecondReadingAnEmptyRangeASingleFrameAndACancelledFolderChoice) {
  Session session("numor_panel_again", platform::Script{}.cancel_file());
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001, 1002});
  Detector_Viewer_State& s = G.Detector.Viewer;
  Numor_List_Dialog(G, 1584);
  ASSERT_EQ(s.N_Numors, 2);
  // Read again without a new scan, from the omega scan in the logarithmic scale: the same two
  // numors, drawn as the tool bar's marks say (contour plot, linear scale).
  s.Display_Mode = 1, s.Intensity_Scale = 1;
  Numor_List_Dialog(G, 1584);
  EXPECT_EQ(s.N_Numors, 2);
  EXPECT_TRUE(s.Numor_List_Valid);
  EXPECT_EQ(s.Display_Mode, 0);
  EXPECT_EQ(s.Intensity_Scale, 0);
  // A numor of a single frame: at frame 1, "next" and "last" stay enabled; "first" and
  // "previous" are disabled.
  s.N_Frames = 1, s.Current_Frame = 1;
  Show_Frame_Info(G);
  EXPECT_EQ(field_state(2018), platform::Field_Enabled);
  EXPECT_EQ(field_state(2020), platform::Field_Enabled);
  EXPECT_EQ(field_state(2016), platform::Field_Disabled);
  // A numor of no frames: its frame field takes the range 1..0 of its frame count, and "next"
  // and "last" keep frame 1.
  s.Numors[0].n_frames = 0;
  int index = 0;
  Find_Numor_Index(G, s.Numors[0].numor, index);
  ASSERT_EQ(index, 1);
  EXPECT_EQ(s.N_Frames, 0);
  pull_kit::WDialogSelect(165);
  ASSERT_NE(pull_kit::Current_Dialog()->field(1586), nullptr);
  EXPECT_EQ(pull_kit::Current_Dialog()->field(1586)->low, 1.0);
  EXPECT_EQ(pull_kit::Current_Dialog()->field(1586)->high, 0.0);
  for (int button : {2018, 2020}) {
    Numor_List_Dialog(G, button);
    EXPECT_EQ(s.Current_Frame, 1) << button;
  }
  // A range without any numor file is not marked as read.
  pull_kit::WDialogPutInteger(1582, 2001);
  pull_kit::WDialogPutInteger(1583, 2003);
  Numor_List_Dialog(G, 1584);
  EXPECT_FALSE(s.Numor_List_Valid);
  EXPECT_EQ(s.N_Numors, 0);
  // The folder selector cancelled: the folder of field 1579 is taken and listed again, which
  // puts its first numor into the range.
  Numor_List_Dialog(G, 1578);
  int first = 0;
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogGetInteger(1582, first);
  EXPECT_EQ(first, 1001);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(NumorPanel, MouseReadOutAndZoomOfTheImage) {
  Session session("numor_mouse");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  pull_kit::WindowStatusBarParts(4, {4500, 2500, 1500, -1});  // the viewer's bar
  v.NPix_X = 20, v.NPix_Y = 10;
  Setup_Detector_Arrays(G);
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 20; ++i) v.Detector_Image[(i - 1) + 20 * (j - 1)] = 100 * j + i;
  Plot_Detector_Frame(G, 1, 20, 1, 10);
  // The image area runs from 180 to 1020 across (x 1..20) and 120 to 680 up (y 1..10).
  auto gx = [](double x) { return 180 + (x - 1) / 19.0 * 840; };
  auto gy = [](double y) { return 120 + (y - 1) / 9.0 * 560; };
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(10.6), gy(3.4));
  std::string status;
  for (const auto& part : platform::window(v.Win2D_Handle)->status_parts) status += part.text + "|";
  EXPECT_NE(status.find(" Int=     311.00|"), std::string::npos) << status;  // cell (11, 3), in a part of its own
  // An intensity wider than its ten characters shows the asterisks of the fixed column.
  v.Detector_Image[10 + 20 * 2] = 123456789.0;
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(10.6), gy(3.4));
  EXPECT_EQ(platform::window(v.Win2D_Handle)->status_parts[1].text, " Int= **********");
  // Out of the image every part is blanked: the blank text passed trimmed, an empty text.
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(25), gy(3.4));
  for (const auto& part : platform::window(v.Win2D_Handle)->status_parts) EXPECT_EQ(part.text, "");
  // A drag from (5, 2) to (12, 8) zooms there; a click does not move it.
  Detector2D_Mouse(G, platform::Event_Mouse_Down, 1, v.Win2D_Handle, gx(5), gy(2));
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(12), gy(8));
  Detector2D_Mouse(G, platform::Event_Mouse_Up, 1, v.Win2D_Handle, gx(12), gy(8));
  EXPECT_NEAR(v.Zoom_Window[0], 5, 1e-9);
  EXPECT_NEAR(v.Zoom_Window[1], 12, 1e-9);
  EXPECT_NEAR(v.Zoom_Window[2], 2, 1e-9);
  EXPECT_NEAR(v.Zoom_Window[3], 8, 1e-9);
  EXPECT_NEAR(v.Image_Range_Shown[1], 12, 1e-9);
  // The right button shows the whole image again.
  Detector2D_Mouse(G, platform::Event_Mouse_Down, 3, v.Win2D_Handle, gx(6), gy(6));
  EXPECT_EQ(v.Image_Range_Shown, (std::array<double, 4>{1, 20, 1, 10}));
  // The selection ends where the button is released, also away from the last move.
  Detector2D_Mouse(G, platform::Event_Mouse_Down, 1, v.Win2D_Handle, gx(6), gy(3));
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(9), gy(5));
  Detector2D_Mouse(G, platform::Event_Mouse_Up, 1, v.Win2D_Handle, gx(10), gy(7));
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(v.Image_Range_Shown[k], (std::array<double, 4>{6, 10, 3, 7})[k], 1e-9) << k;
}

TEST(NumorPanel, TitlePageLinesAreCentredOnTheMiddleOfThePane) {
  Session session("numor_title");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  pull_kit::WindowOpenChild(G.Detector.Viewer.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  Title_Page(G);
  std::vector<const platform::Primitive*> lines;
  for (const platform::Primitive& p : platform::window(G.Detector.Viewer.Win2D_Handle)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) lines.push_back(&p);
  ASSERT_EQ(lines.size(), 3u);
  for (const platform::Primitive* p : lines) {
    EXPECT_EQ(p->justify, 1) << p->text;
    EXPECT_DOUBLE_EQ(p->points.at(0).x, lines[0]->points.at(0).x) << p->text;  // one anchor, whatever the length
  }
  EXPECT_EQ(lines[1]->text, "2D/3D Image Visualisation of 2D-detectors");
}

// The panel on two numors read, then on a range that holds none: the list is empty and no
// record is current.
void read_then_find_none(Session& session) {
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001, 1002});
  Numor_List_Dialog(G, 1584);
  ASSERT_EQ(G.Detector.Viewer.N_Numors, 2);
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogPutInteger(1582, 2001);
  pull_kit::WDialogPutInteger(1583, 2003);
  Numor_List_Dialog(G, 1584);
  ASSERT_EQ(G.Detector.Viewer.N_Numors, 0);
}

// A later reading that finds no numor leaves the numor and frame buttons enabled with the list
// empty: stepping shows no record (there is none to read), and the numors and the frame of
// maximum intensity give frame 1.
TEST(NumorPanel, SteppingWithoutACurrentRecordShowsNoRecord) {
  Session session("numor_panel_no_record_steps");
  Graviel2006_Job& G = session.G;
  ASSERT_NO_FATAL_FAILURE(read_then_find_none(session));
  Detector_Viewer_State& s = G.Detector.Viewer;
  for (int button : {2019, 2021, 2024, 2018, 2020}) ASSERT_EQ(field_state(button), platform::Field_Enabled) << button;
  for (int button : {2019, 2021, 2024, 2018, 2020}) {
    Numor_List_Dialog(G, button);
    EXPECT_EQ(s.Current_Numor, 0) << button;
    if (button == 2019 || button == 2021 || button == 2024) { EXPECT_EQ(s.Current_Frame, 1) << button; }
  }
  EXPECT_EQ(Frame_Angles_Text(G), "");
}

// A later reading that finds no numor leaves the projection and matrix buttons enabled without a
// current record: the projection turned off shows one frame, the matrix dialog opens empty.
TEST(NumorPanel, ProjectionAndMatrixWithoutACurrentRecord) {
  Session session("numor_panel_no_record", platform::Script{}.push(181, 2));
  Graviel2006_Job& G = session.G;
  ASSERT_NO_FATAL_FAILURE(read_then_find_none(session));
  Detector_Viewer_State& s = G.Detector.Viewer;
  ASSERT_EQ(field_state(1653), platform::Field_Enabled);
  s.Projection_All = true;
  Numor_List_Dialog(G, 1653);
  EXPECT_FALSE(s.Projection_All);
  EXPECT_EQ(s.N_Frames, 1);
  EXPECT_EQ(s.Current_Frame, 1);
  s.UB_Given = false;
  Numor_List_Dialog(G, 1654);
  std::string shown = "unset";
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && r.detail.rfind("181/1655=", 0) == 0) shown = r.detail.substr(9);
  EXPECT_EQ(shown, "unset");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// Stepping forward goes on past eleven missing numors to the next loaded one.
TEST(NumorPanel, SteppingForwardPassesAnyNumberOfMissingNumors) {
  Session session("numor_panel_forward");
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001, 1014});
  pull_kit::WDialogPutInteger(1583, 1014);
  Numor_List_Dialog(G, 1584);
  ASSERT_EQ(G.Detector.Viewer.N_Numors, 2);
  Numor_List_Dialog(G, 2019);
  EXPECT_EQ(G.Detector.Viewer.Numor_Shown, 1014);
  EXPECT_EQ(G.Detector.Viewer.Current_Numor, 2);
  EXPECT_TRUE(session.errors().empty());
}

// On Windows the matrix lines are shown and read with carriage return and line feed.
TEST(NumorPanel, TheMatrixLinesEndInCarriageReturnAndLineFeedOnWindows) {
  Session session("numor_panel_ub_wind", platform::Script{}.change(181, 1655, "1 0 0\r\n0 2 0\r\n0 0 3").push(181, 1));
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  Numor_List_Dialog(G, 1584);
  ASSERT_TRUE(G.Detector.Viewer.Numors_Read);
  G.Config.OpSysCode = "WIND";
  G.Detector.Viewer.UB_Viewer = {};
  Numor_List_Dialog(G, 1654);
  std::string shown;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && r.detail.rfind("181/1655=", 0) == 0 && shown.empty()) shown = r.detail.substr(9);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\r'), 2);
  EXPECT_TRUE(G.Detector.Viewer.UB_Given);
  EXPECT_EQ(G.Detector.Viewer.UB_Viewer, (std::array<std::array<double, 3>, 3>{{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}));
}

// The scan type is compared as blank-padded text: trailing blanks do not count, a leading blank
// does (the angles stay the record's, the reflection is shown as hkl), and it is shown as read.
TEST(NumorPanel, TheScanTypeIsComparedAsBlankPaddedText) {
  Session session("numor_panel_scan_type");
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  Numor_List_Dialog(G, 1584);
  ASSERT_TRUE(G.Detector.Viewer.Numors_Read);
  auto& n = G.Detector.Viewer.Numors[0];
  for (int f = 1; f <= n.frame_values.extent(2); ++f)
    for (int v = 4; v <= std::min(7, n.frame_values.extent(1)); ++v) n.frame_values(v, f) = 10.0 * v + 0.5;
  n.angles = {1.0, 2.0, 3.0, 4.0, 0.0};
  const struct {
    const char* scan;
    const char* shown;
    const char* angles;
    const char* reflection_start;
  } cases[] = {
      {"omega  ", "omega", "      4.0000     40.5000      2.0000      1.0000", " ===> hkl: ("},
      {" omega", " omega", "      4.0000      3.0000      2.0000      1.0000", " ===> hkl: ("},
      {"phi ", "phi", "      4.0000      3.0000      2.0000     40.5000", " ===> hkl: ("},
      // The fixture's frames hold five values: values 6 and 7 are not there and show 0.
      {"q-scan ", "q-scan", "     40.5000     50.5000      0.0000      0.0000", " => Q-scan: ("},
      {" q-scan", " q-scan", "      4.0000      3.0000      2.0000      1.0000", " ===> hkl: ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan);
    n.scan_type = c.scan;
    Show_Numor_Info(G);
    std::string angles, scan, reflection;
    pull_kit::WDialogSelect(165);
    pull_kit::WDialogGetString(1589, angles);
    pull_kit::WDialogGetString(1590, scan);
    pull_kit::WDialogGetString(1641, reflection);
    EXPECT_EQ(angles, c.angles);
    EXPECT_EQ(scan, c.shown);
    EXPECT_EQ(reflection.rfind(c.reflection_start, 0), 0u) << reflection;
  }
}

// The instrument file is read by the whole name chosen, and field 1657 shows it; a file the
// library cannot read gives its message in an error box, clears the library's error and leaves
// the field as it was.
TEST(NumorPanel, TheInstrumentFileIsReadByItsWholeName) {
  Session session("numor_panel_instrument");
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {});
  namespace fs = std::filesystem;
  fs::path base = session.dir;
  while (base.string().size() < 400) base /= std::string(100, 'd');
  fs::create_directories(base);
  // The name's first 512 characters name another file.
  const std::string cut = (base / std::string(511 - base.string().size(), 'i')).string();
  const std::string whole = cut + "_whole.geo";
  ASSERT_EQ(cut.size(), 512u);
  write_file(cut, "name D-Cut\n");
  write_file(whole, "name D-Whole\n");
  const std::string bad = (session.dir / "bad.geo").string();
  write_file(bad, "ANG_LIMITS\n x 1 2 3\n");
  platform::Scripted.script.file(whole).file(bad).box();
  Numor_List_Dialog(G, 1658);
  EXPECT_EQ(KSX_Instrm_Data::Current_Instrm.name, "D-Whole");
  std::string shown;
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogGetString(1657, shown);
  EXPECT_EQ(shown, whole);
  Numor_List_Dialog(G, 1658);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Error in file: " + bad + ", Number of angular motors missing!"}));
  EXPECT_FALSE(KSX_Instrm_Data::Instrm_Data_Error);
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogGetString(1657, shown);
  EXPECT_EQ(shown, whole);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The UB-matrix dialog is loaded into the viewer window, which owns it.
TEST(NumorPanel, TheMatrixDialogIsOwnedByTheViewerWindow) {
  Session session("numor_panel_ub_owner", platform::Script{}.push(181, 2));
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  Numor_List_Dialog(G, 1584);
  ASSERT_TRUE(G.Detector.Viewer.Numors_Read);
  const std::size_t from = platform::Scripted.records.size();
  Numor_List_Dialog(G, 1654);
  std::vector<std::string> shows;
  for (std::size_t k = from; k < platform::Scripted.records.size(); ++k)
    if (platform::Scripted.records[k].kind == "dialog-show") shows.push_back(platform::Scripted.records[k].detail);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_NE(shows[0].find(" owner " + std::to_string(G.Detector.Viewer.Win2D_Handle)), std::string::npos) << shows[0];
  EXPECT_NE(G.Detector.Viewer.Win2D_Handle, 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A matrix row holding a NaN or an infinity is not taken: rows 1 and 2 are read, the third
// counts as unreadable and the matrix stays ungiven.
TEST(NumorPanel, AMatrixRowOfNoNumberIsUnreadable) {
  for (const std::string third : {"nan 0 0", "0 inf 0"}) {
    Session session("numor_panel_ub_nan", platform::Script{}.change(181, 1655, "1 0 0\n0 2 0\n" + third).push(181, 1).box());
    Graviel2006_Job& G = session.G;
    panel_on_numors(session, {1001});
    Numor_List_Dialog(G, 1584);
    ASSERT_TRUE(G.Detector.Viewer.Numors_Read);
    G.Detector.Viewer.UB_Viewer = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    const std::size_t from = platform::Scripted.records.size();
    Numor_List_Dialog(G, 1654);
    EXPECT_FALSE(G.Detector.Viewer.UB_Given) << third;
    EXPECT_EQ(G.Detector.Viewer.UB_Viewer, (std::array<std::array<double, 3>, 3>{{{1, 0, 0}, {0, 2, 0}, {7, 7, 7}}})) << third;
    std::vector<std::string> boxes;
    for (std::size_t k = from; k < platform::Scripted.records.size(); ++k)
      if (platform::Scripted.records[k].kind == "box") boxes.push_back(platform::Scripted.records[k].detail);
    ASSERT_EQ(boxes.size(), 1u) << third;
    EXPECT_NE(boxes[0].find(" Error reading the UB-Matrix"), std::string::npos) << boxes[0];
  }
}

// Its matrix text is an edit field of several lines, one line per row.
TEST(NumorPanel, TheMatrixTextIsAFieldOfSeveralLines) {
  Session session("numor_panel_ub_lines");
  const platform::Field* f = platform::Resources.dialogs.at(181).field(1655);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->multi_line);
}


// A numor searched in the instrument-data tree makes its folder the data folder, listed with the
// numor as the range.
TEST(NumorPanel, ASearchedNumorsFolderBecomesTheDataFolder) {
  const auto root = std::filesystem::temp_directory_path() / ("graviel2006_numor_tree_" + std::to_string(::getpid()));
  const auto folder = root / "data" / "qe8" / "qe8_0";
  std::filesystem::create_directories(folder);
  write_lines(folder / "001001", qe8_numor(1001));
  const std::string saved_data = environment_variables::value("OSTRELDATA"), saved_temp = environment_variables::value("TEMP");
  ::setenv("OSTRELDATA", root.string().c_str(), 1);
  ::setenv("TEMP", root.string().c_str(), 1);
  {
    Session session("numor_panel_search");
    Graviel2006_Job& G = session.G;
    panel_on_numors(session, {1002});
    pull_kit::WDialogSelect(165);
    pull_kit::WDialogPutInteger(1620, 1001);
    pull_kit::WDialogPutOption(1626, 1);
    pull_kit::WDialogPutOption(1627, 8);
    Numor_List_Dialog(G, 1628);
    std::string shown;
    int first = 0, last = 0;
    pull_kit::WDialogSelect(165);
    pull_kit::WDialogGetString(1579, shown);
    pull_kit::WDialogGetInteger(1582, first);
    pull_kit::WDialogGetInteger(1583, last);
    EXPECT_EQ(shown, folder.string() + "/");
    EXPECT_EQ(first, 1001);
    EXPECT_EQ(last, 1001);
    EXPECT_TRUE(session.errors().empty());
  }
  if (saved_data.empty()) ::unsetenv("OSTRELDATA");
  else ::setenv("OSTRELDATA", saved_data.c_str(), 1);
  if (saved_temp.empty()) ::unsetenv("TEMP");
  else ::setenv("TEMP", saved_temp.c_str(), 1);
  KSX_Instrm_Data::Reset_Data_Directories();
  std::filesystem::remove_all(root);
}

// A data folder chosen with the selector is shown in field 1579 as chosen, and listed.
TEST(NumorPanel, TheDataFolderChosenIsShownAsChosen) {
  const auto folder = std::filesystem::temp_directory_path() / ("graviel2006_numor_folder_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  write_lines(folder / "1001", qe8_numor(1001));
  {
    Session session("numor_panel_folder", platform::Script{}.file(folder.string()));
    Graviel2006_Job& G = session.G;
    panel_on_numors(session, {1002});
    Numor_List_Dialog(G, 1578);
    std::string shown;
    int first = 0;
    pull_kit::WDialogSelect(165);
    pull_kit::WDialogGetString(1579, shown);
    pull_kit::WDialogGetInteger(1582, first);
    EXPECT_EQ(shown, folder.string());
    EXPECT_EQ(first, 1001);
  }
  std::filesystem::remove_all(folder);
}

// The chosen folder loses its trailing blanks only: a folder whose name begins with a blank is
// shown and read as named.
TEST(NumorPanel, AChosenFolderKeepsItsLeadingBlank) {
  Session session("numor_panel_blank_folder", platform::Script{}.file(" lead  "));
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1002});
  std::filesystem::create_directories(session.dir / " lead");
  write_lines(session.dir / " lead" / "1003", qe8_numor(1003));
  Numor_List_Dialog(G, 1578);
  std::string shown;
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogGetString(1579, shown);
  EXPECT_EQ(shown, " lead");
  EXPECT_EQ(KSX_Instrm_Data::Instrm_Dir, " lead/");
  // The numor files are read from the data folder as named, joined to their names.
  G.Detector.Viewer.Dir_Numors = {1003};
  G.Detector.Viewer.Dir_Files = {"1003"};
  pull_kit::WDialogPutInteger(1582, 1003);
  pull_kit::WDialogPutInteger(1583, 1003);
  Numor_List_Dialog(G, 1584);
  ASSERT_EQ(G.Detector.Viewer.Numors.size(), 1u);
  EXPECT_EQ(G.Detector.Viewer.Numors[0].numor, 1003);
}

// A numor file is numbered and read by its whole name: a name of 61 characters (leading zeros),
// cut to 60, would be numor 100 and read as the file of that name. A name ending in a blank is
// no numor: the reader would open the name less the blank, here numor 1001 a second time.
TEST(NumorPanel, NumorFilesAreReadAndNumberedByTheirWholeNames) {
  Session session("numor_panel_whole_names", platform::Script{});
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  const auto data = session.dir / "data" / "QE8";
  write_lines(data / (std::string(57, '0') + "1002"), qe8_numor(1002));
  write_lines(data / (std::string(57, '0') + "100"), qe8_numor(100));
  write_lines(data / "1001 ", qe8_numor(1003));
  Scan_Data_Directory(G, true);
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogPutInteger(1582, 100);
  pull_kit::WDialogPutInteger(1583, 1005);
  Numor_List_Dialog(G, 1584);
  std::vector<int> read;
  for (const auto& n : G.Detector.Viewer.Numors) read.push_back(n.numor);
  EXPECT_EQ(read, (std::vector<int>{100, 1002, 1001}));  // in the order of the names
  EXPECT_TRUE(G.Detector.Viewer.Numor_List_Valid);
}

// Releasing the rubber band gives back the normal plotting mode and the solid line, also where
// nothing is drawn afterwards.
TEST(NumorPanel, TheRubberBandsReleaseRestoresTheNormalModeAndLineStyle) {
  Session session("numor_rubber_style");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  Detector_Viewer_State& v = G.Detector.Viewer;
  pull_kit::WindowOpenChild(v.Win2D_Handle, pull_kit::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  v.NPix_X = 20, v.NPix_Y = 10;
  Setup_Detector_Arrays(G);
  Plot_Detector_Frame(G, 1, 20, 1, 10);
  auto gx = [](double x) { return 180 + (x - 1) / 19.0 * 840; };
  auto gy = [](double y) { return 120 + (y - 1) / 9.0 * 560; };
  pull_kit::IGrSelect(pull_kit::Target_Window, v.Win2D_Handle);
  pull_kit::IGrLineType(3);
  const int dashed = platform::window(v.Win2D_Handle)->drawing.line_style;
  ASSERT_NE(dashed, 0);
  Detector2D_Mouse(G, platform::Event_Mouse_Down, 1, v.Win2D_Handle, gx(5), gy(2));
  Detector2D_Mouse(G, platform::Event_Mouse_Move, 0, v.Win2D_Handle, gx(12), gy(8));
  // Released outside the image: nothing is drawn after the band is erased.
  Detector2D_Mouse(G, platform::Event_Mouse_Up, 1, v.Win2D_Handle, gx(25), gy(8));
  EXPECT_FALSE(platform::window(v.Win2D_Handle)->drawing.xor_mode);
  EXPECT_EQ(platform::window(v.Win2D_Handle)->drawing.line_style, 0);
}

// "Accept View" takes the axis of the radio button chosen, also after another axis was viewed,
// with as many frames as the grid has points along it.
TEST(NumorPanel, AcceptViewStepsThroughTheSectionsOfTheAxisChosen) {
  Session session("numor_panel_view");
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  Numor_List_Dialog(G, 1584);
  ASSERT_TRUE(G.Detector.Viewer.Numors_Read);
  G.Detector.Viewer.N_Div = {10, 20, 30};
  for (const auto& [radio, frames] : std::vector<std::pair<int, int>>{{1651, 30}, {1650, 20}, {1649, 10}}) {
    pull_kit::WDialogSelect(165);
    pull_kit::WDialogPutRadioButton(radio);
    G.Detector.Viewer.Current_Frame = 5;
    Numor_List_Dialog(G, 1652);
    EXPECT_EQ(G.Detector.Viewer.N_Frames, frames) << radio;
    EXPECT_EQ(G.Detector.Viewer.Current_Frame, 1);
  }
}

// In reciprocal space "^" takes the section of the grid's maximum along the viewing axis; with
// no grid built there is no maximum and it takes section 1, never the frame of the counts.
TEST(NumorPanel, MaximumSectionInReciprocalSpaceComesFromTheGrid) {
  Session session("numor_panel_max_section");
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  Numor_List_Dialog(G, 1584);
  Detector_Viewer_State& v = G.Detector.Viewer;
  ASSERT_EQ(v.Current_Frame, 3);  // the frame of the largest count
  v.Recip_Space = true, v.View_K = true, v.View_L = false;
  v.N_Div = {0, 0, 0};
  v.HKL_Volume.clear();
  Numor_List_Dialog(G, 2024);
  EXPECT_EQ(v.Current_Frame, 1);
  v.N_Div = {2, 2, 3};
  v.HKL_Volume.assign(12, 1.0);
  v.HKL_Volume[(1 - 1) + 2 * ((2 - 1) + 2 * (2 - 1))] = 9.0;  // h 1, k 2, l 2
  v.HKL_Volume[(1 - 1) + 2 * ((1 - 1) + 2 * (3 - 1))] = 9.0;  // h 1, k 1, l 3: an equal value later
  Numor_List_Dialog(G, 2024);
  EXPECT_EQ(v.Current_Frame, 2);  // the K index of the first maximum
}

// The angles (4F12.4) and the matrix rows (3F10.6) keep their field widths: a value too wide
// for its field is shown as asterisks.
TEST(NumorPanel, AnglesAndMatrixElementsTooWideForTheirFieldsAreAsterisks) {
  Session session("numor_panel_widths", platform::Script{}.push(181, 2));
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  Numor_List_Dialog(G, 1584);
  ASSERT_TRUE(G.Detector.Viewer.Numors_Read);
  auto& n = G.Detector.Viewer.Numors[0];
  n.scan_type = "omega";
  for (int f = 1; f <= n.frame_values.extent(2); ++f) n.frame_values(4, f) = 12.5;
  n.angles = {1.0, 2.0, 3.0, 123456789.0, 0.0};
  Show_Numor_Info(G);
  std::string angles;
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogGetString(1589, angles);
  EXPECT_EQ(angles, std::string(12, '*') + "     12.5000      2.0000      1.0000");
  G.Detector.Viewer.UB_Given = true;
  G.Detector.Viewer.UB_Viewer = {{{1234.5, 0, 0}, {0, -0.5, 0}, {0, 0, -12.25}}};
  Numor_List_Dialog(G, 1654);
  std::string shown;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && r.detail.rfind("181/1655=", 0) == 0 && shown.empty()) shown = r.detail.substr(9);
  EXPECT_EQ(shown, std::string(10, '*') + "  0.000000  0.000000\n  0.000000 -0.500000  0.000000\n  0.000000  0.000000-12.250000");
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// The kinds of the records since index from, cursor shapes and boxes only.
std::vector<std::string> cursors_and_boxes(std::size_t from) {
  std::vector<std::string> seen;
  for (std::size_t k = from; k < platform::Scripted.records.size(); ++k) {
    const platform::Record& r = platform::Scripted.records[k];
    if (r.kind == "cursor") seen.push_back("cursor " + r.detail);
    if (r.kind == "box") seen.push_back("box");
  }
  return seen;
}

// The busy cursor comes at the start of a reading and stays over its refusals and its read
// error; the normal one comes back when the reading ends.
TEST(NumorPanel, TheBusyCursorSpansTheReadingItsRefusalsAndItsReadError) {
  Session session("numor_panel_cursor", platform::Script{}.box().box());
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001, 1002});
  const std::vector<std::string> expected{"cursor 1", "box", "cursor 0"};
  pull_kit::WDialogPutInteger(1583, 1000);  // an empty range
  std::size_t from = platform::Scripted.records.size();
  Numor_List_Dialog(G, 1584);
  EXPECT_EQ(cursors_and_boxes(from), expected);
  write_lines(session.dir / "data" / "QE8" / "1002", {"not a numor"});
  pull_kit::WDialogSelect(165);
  pull_kit::WDialogPutInteger(1583, 1005);
  from = platform::Scripted.records.size();
  Numor_List_Dialog(G, 1584);
  EXPECT_FALSE(G.Detector.Viewer.Numor_List_Valid);
  EXPECT_EQ(cursors_and_boxes(from), expected);
  // The numor the reader failed on is no record of the list: only 1001 was read.
  EXPECT_EQ(G.Detector.Viewer.N_Numors, 1);
  int index = -1;
  Find_Numor_Index(G, 1002, index);
  EXPECT_EQ(index, 0);
}

// The bar of "Reading Numors..." counts each numor as it is read, the one the reader fails on
// included: it shows that count while the reader's message is up.
TEST(NumorPanel, TheBarCountsTheNumorTheReaderFailsOn) {
  Session session("numor_panel_bar_error", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001, 1002, 1003});
  write_lines(session.dir / "data" / "QE8" / "1002", {"not a numor"});
  const std::size_t from = platform::Scripted.records.size();
  Numor_List_Dialog(G, 1584);
  std::vector<std::string> seen;
  for (std::size_t k = from; k < platform::Scripted.records.size(); ++k) {
    const platform::Record& r = platform::Scripted.records[k];
    if (r.kind == "field" && r.detail.rfind("166/1595=", 0) == 0) seen.push_back(r.detail.substr(9));
    if (r.kind == "box") seen.push_back("box");
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(seen.end() - 3, seen.end()), (std::vector<std::string>{"1", "2", "box"}));
  EXPECT_EQ(G.Detector.Viewer.N_Numors, 1);
}

// The detector geometry of the numor shown follows the instrument name compared as blank-padded
// text: trailing blanks do not count, a leading blank makes another name (the default geometry).
TEST(NumorPanel, DetectorGeometryByTheInstrumentNameAsBlankPaddedText) {
  Session session("numor_panel_geometry", platform::Script{});
  Graviel2006_Job& G = session.G;
  panel_on_numors(session, {1001});
  Numor_List_Dialog(G, 1584);
  ASSERT_EQ(G.Detector.Viewer.Current_Numor, 1);
  const auto saved = KSX_Diffractometer_Geometry::Diff_Detector;
  struct Case {
    const char* name;
    float distance, width, height;
    int across, down, type;
  };
  const Case cases[] = {{"QE8", 488.0f, 2.0f, 2.0f, 32, 32, 2},     {"qf4", 488.0f, 2.0f, 2.0f, 32, 32, 2},
                        {"QE8new", 488.0f, 1.0f, 1.0f, 128, 128, 2}, {"QE8NEW  ", 488.0f, 1.0f, 1.0f, 128, 128, 2},
                        {"qj9", 760.0f, 2.5f, 1.56f, 640, 256, 3},   {"QJ9 ", 760.0f, 2.5f, 1.56f, 640, 256, 3},
                        {" QJ9", 488.0f, 2.0f, 2.0f, 32, 32, 2},     {"Qj9", 488.0f, 2.0f, 2.0f, 32, 32, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G.Detector.Viewer.Instrm_Name2D = c.name;
    G.Detector.Viewer.Detector_Known = true, G.Detector.Viewer.Load_Instrm_Settings = false;
    KSX_Diffractometer_Geometry::Diff_Detector = {};
    Show_Numor_Info(G);
    const auto& d = KSX_Diffractometer_Geometry::Diff_Detector;
    EXPECT_FLOAT_EQ(d.Distance, c.distance);
    EXPECT_FLOAT_EQ(d.Pixel_Width, c.width);
    EXPECT_FLOAT_EQ(d.Pixel_Height, c.height);
    EXPECT_EQ(d.N_Horizontal, c.across);
    EXPECT_EQ(d.N_Vertical, c.down);
    EXPECT_EQ(d.Detector_Type, c.type);
  }
  KSX_Diffractometer_Geometry::Diff_Detector = saved;
}


TEST(NumorPanel, PreferencesOpenOnTheContourPageAndLeaveThePlotModeThere) {
  Session session("numor_panel_preferences");
  Graviel2006_Job& G = session.G;
  G.Detector.Viewer = Detector_Viewer_State{};
  pull_kit::WDialogLoad(165);
  G.Store.Plot_Mode = "single";
  std::string seen;
  G.Hooks.Preferences_Dialog = [&seen](Graviel2006_Job& J) { seen = J.Store.Plot_Mode; };
  Numor_List_Dialog(G, 1597);
  EXPECT_EQ(seen, "graph_2dcontour");
  EXPECT_EQ(G.Store.Plot_Mode, "graph_2dcontour");
}
}  // namespace
}  // namespace graviel2006::testing
