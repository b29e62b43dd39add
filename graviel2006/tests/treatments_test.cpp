// Operations on the set of loaded profiles, checked against values computed here.
#include "graviel2006/dialogs/treatments.h"

#include <algorithm>
#include "graviel2006_test_support.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

// Profiles 1..n in the store: x = x0 + i, y = 10 (k + 1) + i for profile k.
void make_profiles(Graviel2006_Job& G, int n, double monitor = 500.0) {
  // Profiles are numbered from 1. Points are appended, so the slots must start empty: a second
  // call on the same job would leave 22 points against an npts of 11.
  for (int k = 1; k <= n; ++k) {
    Profile_Slot& s = Slot(G, k);
    s.pattern.npts = 11;
    // With k = 1 the y values run from 20 to 30, with k = 2 from 30 to 40, with k = 3 from 40 to
    // 50. The first y value therefore tells which profile a slot holds after a deletion.
    for (int i = 0; i <= 10; ++i) s.pattern.x.push_back(10.0 + i), s.pattern.y.push_back(10.0 * (k + 1) + i);
    // Both axes rise with i, so the first and last points are the extremes. A change to the loop
    // above has to keep these limits and npts in step.
    s.pattern.xmin = 10, s.pattern.xmax = 20, s.pattern.ymin = s.pattern.y.front(), s.pattern.ymax = s.pattern.y.back();
    s.pattern.scat_var = "2theta";
    s.pattern.monitor = monitor;
    s.display.file_name = "p" + std::to_string(k) + ".dat";
    // The blanks pad the first word to 10 characters, the part of the kind that decides whether a
    // profile counts as calculated.
    s.display.kind = "DATA      XYSIGMA";
  }
  G.Store.nperfiles = n;
  // Normalize_Profiles refuses to work while this flag is false, as the normalisation test shows
  // at its end.
  G.Store.Multi_File_Set_Loaded = true;
  G.Store.xspace = "2theta";
}

// Reads the slots in store order, so comparing the result checks which profiles remain and their
// sequence in one step.
std::vector<std::string> names(Graviel2006_Job& G) {
  std::vector<std::string> out;
  for (int i = 1; i <= G.Store.nperfiles; ++i) out.push_back(Slot(G, i).display.file_name);
  return out;
}

// All three profiles are ticked, but the second already holds the maximum number of regions. The
// single box() answers the message about that profile, and the work then goes on to the third.
TEST(ExcludedRegions, AddedToTheTickedProfilesWithTheLimitsInOrder) {
  Session session("excl_add", platform::Script{}
                                  .change(121, 1225, "25")
                                  .change(121, 1224, "10")
                                  .push(121, 1)  // refused: limits the wrong way round
                                  .change(121, 1225, "10")
                                  .change(121, 1224, "25")
                                  .change_cell(121, 1228, 3, 1, "1")
                                  .change_cell(121, 1228, 3, 2, "1")
                                  .change_cell(121, 1228, 3, 3, "1")
                                  .push(121, 1)
                                  .box());
  Graviel2006_Job& G = session.G;
  make_profiles(G, 3);
  // Only the count is raised and the limits stay unset, which is enough because the count decides
  // whether another region fits.
  Slot(G, 2).display.nexcl = Max_Excluded_Regions;
  int status = 0;
  std::string message;
  Add_Excluded_Region(G, 25, 10, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "ERROR: minimal X value >= maximal X value");
  Add_Excluded_Region(G, 0, 0, status, message);
  // A full profile does not make the whole call fail: status is 0 and the refusal shows up only
  // among the session's errors.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Profile No     2 has too many Excluded Regions"}));
  // These two had no region before, so the new one sits at index 0, with 10 as the lower and 25 as
  // the upper limit.
  for (int k : {1, 3}) {
    ASSERT_EQ(Slot(G, k).display.nexcl, 1);
    EXPECT_DOUBLE_EQ(Slot(G, k).display.excl_min[0], 10.0);
    EXPECT_DOUBLE_EQ(Slot(G, k).display.excl_max[0], 25.0);
  }
  EXPECT_EQ(Slot(G, 2).display.nexcl, Max_Excluded_Regions);
  // Zero steps left means that every scripted change, push and box answer was used up, the refused
  // push included.
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// One limit is typed and the dialog is confirmed without a tick in the grid. The call must report
// the missing selection and leave the region counts alone.
TEST(ExcludedRegions, NoTickedProfileAddsNothing) {
  Session session("excl_none", platform::Script{}.change(121, 1224, "5").push(121, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2);
  int status = 0;
  std::string message;
  // The dialog current before is current again after it.
  ASSERT_TRUE(pull_kit::WDialogLoad(119));
  Add_Excluded_Region(G, 0, 0, status, message);
  EXPECT_EQ(message, "ERROR: No profile selected to add excluded region");
  EXPECT_EQ(Slot(G, 1).display.nexcl + Slot(G, 2).display.nexcl, 0);
  ASSERT_NE(pull_kit::Current_Dialog(), nullptr);
  EXPECT_EQ(pull_kit::Current_Dialog()->id, 119);
  // The test loaded this dialog itself, so it also has to unload it; Add_Excluded_Region only
  // makes it current again.
  pull_kit::WDialogUnload(119);
}

// Node 3 is the second region of profile 1, since the profile's own node comes first. The question
// then names it as No 2, which ties the tree position to the region number.
TEST(ExcludedRegions, DeletingTheSecondOfThreeKeepsTheOthersInOrder) {
  // Tree nodes in order: profile 1 (node 1), its regions (2, 3, 4), profile 2 (5), ...
  Session session("excl_admin", platform::Script{}.pick_node(110, 1319, 3).push(110, 1322).box().push(110, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2);
  // A reference into the store, so the checks after the call see the changed record and not an
  // earlier copy.
  Profile_Display_Record& r = Slot(G, 1).display;
  r.nexcl = 3;
  r.excl_min = {1, 2, 3};
  r.excl_max = {1.5, 2.5, 3.5};
  Admin_Excluded_Regions(G);
  ASSERT_EQ(r.nexcl, 2);
  EXPECT_DOUBLE_EQ(r.excl_min[0], 1.0);
  // The third region moves down to index 1 with both its limits. Moving only one of the arrays
  // would pair 3.0 with 2.5.
  EXPECT_DOUBLE_EQ(r.excl_min[1], 3.0);
  EXPECT_DOUBLE_EQ(r.excl_max[1], 3.5);
  const auto boxes = platform::Scripted.of("box");
  // One box in all: the deletion asks once, and closing the dialog afterwards asks nothing more.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Do you want to delete the excluded region\rNo   2 of profile: p1.dat ?");
}

// Answering No returns to the dialog with the ticks kept, so the second push asks again without
// new cell changes. Only the Yes deletes.
TEST(ProfileSet, DeletingTheSecondAndFourthOfFiveKeepsTheOrder) {
  Session session("delete", platform::Script{}
                                .change_cell(138, 1220, 2, 2, "1")
                                .change_cell(138, 1220, 2, 4, "1")
                                .push(138, 1)
                                .box(platform::Answer_No)  // the dialog stays with its ticks
                                .push(138, 1)
                                .box(platform::Answer_Yes));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 5);
  Delete_Profiles(G);
  EXPECT_EQ(names(G), (std::vector<std::string>{"p1.dat", "p3.dat", "p5.dat"}));
  // Slot 2 now holds the former profile 3, whose first y value is 10 * (3 + 1) = 40. The points
  // have moved along with the file name.
  EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.y[0], 40.0);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text,
            "The following profiles will be delete:\r\rp2.dat\rp4.dat\r\rAre you sure?");
}

// No cell is ticked by hand here: the push of 1409 selects all three profiles before the dialog is
// confirmed. An emptied store must also put Plot_Mode back to "none".
TEST(ProfileSet, DeletingEveryProfileEmptiesTheWindow) {
  Session session("delete_all", platform::Script{}.push(138, 1409).push(138, 1).box());
  Graviel2006_Job& G = session.G;
  make_profiles(G, 3);
  Delete_Profiles(G);
  EXPECT_EQ(G.Store.nperfiles, 0);
  EXPECT_EQ(G.Store.Plot_Mode, "none");
}

// Each push of 1320 sorts while the dialog stays open, so the second sort starts from the result
// of the first and the custom keys belong to the rows as they then stand.
TEST(ProfileSet, SortingByTemperatureAndByACustomKeyIsStable) {
  Session session("sort", platform::Script{}
                              .push(142, 1320)
                              .change(142, 1023, "1")
                              .change_cell(142, 1290, 4, 1, "3")
                              .change_cell(142, 1290, 4, 2, "1")
                              .change_cell(142, 1290, 4, 3, "2")
                              .push(142, 1320)
                              .push(142, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 3);
  // The two equal temperatures test stability. If p3 came before p1 after the first sort, the keys
  // 3, 1, 2 would end in p3, p1, p2 instead.
  Slot(G, 1).pattern.t_sample = 300, Slot(G, 2).pattern.t_sample = 10, Slot(G, 3).pattern.t_sample = 300;
  Sort_Profiles(G);
  // Temperature: p2 (10), then the two of 300 in their order: p1, p3. The custom key 3, 1, 2 on
  // that order then gives p1, p3, p2.
  EXPECT_EQ(names(G), (std::vector<std::string>{"p1.dat", "p3.dat", "p2.dat"}));
}

// A calculated profile (kind "PRF" in its first 10 characters, trailing blanks off) is never
// ticked, also not by "Select all"; a kind with a leading blank is another kind and is moved.
TEST(ProfileSet, OffsetMovesPointsLimitsAndRegions) {
  const struct {
    const char* kind;
    std::vector<int> ticks;
    // Expected x of point 3 in profile 2: 10 + 3 = 13 if the profile is left alone, 15 if the
    // offset of 2 reaches it.
    double x3;
  } cases[] = {{"PRF", {1, 0}, 13.0}, {" PRF", {1, 1}, 15.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each case needs its own session, because a run uses up the script and changes the profiles.
    Session session("offset", platform::Script{}
                                  .change(105, 1343, "0")
                                  .change(105, 1341, "2")
                                  .change(105, 1342, "-5")
                                  .push(105, 1332)
                                  .push(105, 1));
    Graviel2006_Job& G = session.G;
    make_profiles(G, 2);
    Slot(G, 2).display.kind = c.kind;
    Slot(G, 1).display.nexcl = 1;
    Slot(G, 1).display.excl_min[0] = 10, Slot(G, 1).display.excl_max[0] = 20;
    // Goes in as true and must come back false, since the script sets 1343 to "0". The flag and
    // the ticks carry the dialog's final state back to the caller.
    bool manual = true;
    std::vector<int> ticks;
    // Starts at a failure value, so a status of 0 can only have been written by the call.
    int status = -1;
    std::string message;
    Offset_Align_Profiles(G, manual, ticks, status, message);
    EXPECT_EQ(status, 0) << message;
    EXPECT_FALSE(manual);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.x[3], 15.0);
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[3], 20.0 + 3 - 5);
    // Excluded regions follow the x offset of 2 together with the points, so 10 to 20 becomes 12
    // to 22 and still covers the same data.
    EXPECT_DOUBLE_EQ(Slot(G, 1).display.excl_min[0], 12.0);
    EXPECT_DOUBLE_EQ(Slot(G, 1).display.excl_max[0], 22.0);
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.xmax, 22.0);
    EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.x[3], c.x3);
  }
}

// Only a change of the manual box puts the offset fields' states again: the focus moving into
// and out of the box leaves the typed fields alone.
TEST(ProfileSet, OffsetFieldsFollowTheManualBoxOnlyWhenItChanges) {
  Session session("offset_focus", platform::Script{}
                                      .change(105, 1343, "0")
                                      .change(105, 1341, "2")
                                      .change(105, 1342, "-5")
                                      .focus(105, 1342, 1343)
                                      .focus(105, 1343, 1341)
                                      .push(105, 1332)
                                      .push(105, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 1);
  bool manual = true;
  std::vector<int> ticks;
  int status = -1;
  std::string message;
  Offset_Align_Profiles(G, manual, ticks, status, message);
  EXPECT_EQ(status, 0) << message;
  EXPECT_FALSE(manual);
  std::vector<std::string> after_typing;
  bool typed = false;
  // Walks the log of field records in order and collects those for the two offset fields that come
  // after the typed "-5".
  for (const auto& r : platform::Scripted.of("field")) {
    // This test stands before the line that sets the flag, so the record of the typing itself is
    // not collected. Comparing rfind at position 0 with 0 is a prefix test.
    if (typed && (r.detail.rfind("105/1341", 0) == 0 || r.detail.rfind("105/1342", 0) == 0)) after_typing.push_back(r.detail);
    if (r.detail.rfind("105/1342=", 0) == 0 && r.detail.find("-5") != std::string::npos) typed = true;
  }
  // Without this check the next one would also pass if the "-5" had never been logged.
  EXPECT_TRUE(typed);
  // The streamed front() is evaluated only when the expectation fails, that is when the vector has
  // an element.
  EXPECT_TRUE(after_typing.empty()) << after_typing.front();
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(ProfileSet, ScalingKeepsTheReferenceAndMovesThePresentValueToTheNew) {
  for (bool x_axis : {true, false}) {
    SCOPED_TRACE(x_axis ? "X" : "Y");
    // The three value fields have consecutive numbers from first on: the reference that stays
    // (10), the present value (20) and the new value (30).
    const int id = x_axis ? 154 : 152, check = x_axis ? 1417 : 1411, first = x_axis ? 1418 : 1413;
    Session session("scale", platform::Script{}
                                 .change(id, check, "0")
                                 .change(id, first, "10")
                                 .change(id, first + 1, "20")
                                 .change(id, first + 2, "30")
                                 .change_cell(id, x_axis ? 1416 : 1412, 3, 1, "1")
                                 .push(id, 1));
    Graviel2006_Job& G = session.G;
    make_profiles(G, 1);
    bool manual = true;
    std::vector<int> ticks;
    int status = -1;
    std::string message;
    if (x_axis) Scale_X_Profiles(G, manual, ticks, status, message);
    else Scale_Y_Profiles(G, manual, ticks, status, message);
    ASSERT_EQ(status, 0) << message;
    // v -> 10 + (v - 10) (30 - 10) / (20 - 10): 10 stays, 20 goes to 30, 40 to 70.
    const std::vector<double>& v = x_axis ? Slot(G, 1).pattern.x : Slot(G, 1).pattern.y;
    const std::vector<double> before = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Y of profile 1 starts at 20, not 10. At i = 5 the x value 15 becomes 20, and the y value
      // 25 becomes 40.
      const double b = x_axis ? before[i] : 20.0 + static_cast<double>(i);
      EXPECT_DOUBLE_EQ(v[i], 10.0 + (b - 10.0) * 2.0);
    }
  }
}

TEST(ProfileSet, ShiftStacksTheProfilesAndANewStepReplacesTheOld) {
  Session session("shift", platform::Script{}
                               .dialog(143, {{1334, "0"}, {1335, "100"}}, 1)
                               .dialog(143, {{1334, "0"}, {1335, "100"}}, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 3);
  int status = -1;
  std::string message;
  Shift_Profiles(G, status, message);
  // The second run replaces the first shift: profile 3 ends 2 * 100 above its own data, not 400.
  // Profile 1 is the base and does not move.
  Shift_Profiles(G, status, message);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[0], 20.0);
  EXPECT_DOUBLE_EQ(Slot(G, 3).pattern.y[0], 40.0 + 200.0);
  EXPECT_DOUBLE_EQ(Slot(G, 3).pattern.ymax, 50.0 + 200.0);

  // The script holds only two dialogs and both are used, so this third call has to be refused
  // without needing dialog input.
  G.Store.ProfilePRFloaded = true;
  Shift_Profiles(G, status, message);
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
}

TEST(ProfileSet, NormalisationToAMonitorScalesByItsRatio) {
  Session session("normalize", platform::Script{}.dialog(146, {{1346, "1000"}}, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2, 500.0);
  Slot(G, 2).pattern.monitor = 250.0;
  int status = -1;
  std::string message;
  Normalize_Profiles(G, status, message);
  ASSERT_EQ(status, 0) << message;
  // The factor is the wanted monitor over the profile's own: 1000 / 500 = 2 for the first and 1000
  // / 250 = 4 for the second.
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[4], 2.0 * 24.0);
  EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.y[4], 4.0 * 34.0);
  EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.ymax, 4.0 * 40.0);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.monitor, 500.0);  // kept: a second run scales again

  // One profile with an unusable monitor blocks the whole run, although profile 1 still has its
  // 500.
  Slot(G, 2).pattern.monitor = 0.5;
  Normalize_Profiles(G, status, message);
  EXPECT_EQ(message, "Normalization impossible: some profile has no valid monitor");
  // The monitor of 0.5 is still in place, so the changed message shows that the state of the set
  // is checked before the monitors.
  G.Store.Multi_File_Set_Loaded = false;
  Normalize_Profiles(G, status, message);
  EXPECT_EQ(message, "Normalization impossible: non-uniform profiles");
}

// Names and titles lose their trailing blanks only: a leading blank stays in the region tree,
// the grids of the delete, sort and selection dialogs and the delete question.
TEST(ProfileSet, NamesAndTitlesKeepTheirLeadingBlanks) {
  // The steps follow the order of the calls below: sorting, adding a region, then deleting. The No
  // and the push of 2 leave the delete dialog with both profiles kept.
  Session session("lead_blanks", platform::Script{}
                                     .push(142, 1)
                                     .push(121, 2)
                                     .change_cell(138, 1220, 2, 1, "1")
                                     .push(138, 1)
                                     .box(platform::Answer_No)
                                     .push(138, 2));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2);
  Slot(G, 1).display.file_name = "  lead.dat  ";
  Slot(G, 1).pattern.title = " Silicon  ";
  // Fill_Excluded_Region_Tree is called directly here, so its dialog has to be loaded and made
  // current first.
  ASSERT_TRUE(pull_kit::WDialogLoad(110));
  pull_kit::WDialogSelect(110);
  Fill_Excluded_Region_Tree(G);
  const platform::Field* tree = pull_kit::Current_Dialog()->field(1319);
  ASSERT_NE(tree, nullptr);
  ASSERT_FALSE(tree->parts.nodes.empty());
  EXPECT_EQ(tree->parts.nodes[0].label, "  lead.dat");
  pull_kit::WDialogUnload(110);
  Sort_Profiles(G);
  int status = 0;
  std::string message;
  Add_Excluded_Region(G, 0, 0, status, message);
  Delete_Profiles(G);
  std::vector<std::string> cells;
  for (const auto& r : platform::Scripted.of("cell")) cells.push_back(r.detail);
  // A record reads dialog/grid(column,row)=value. The title stands in column 2 of the sort grid
  // but in column 5 of the delete grid.
  for (const char* cell : {"142/1290(1,1)=  lead.dat", "142/1290(2,1)= Silicon", "121/1228(1,1)=  lead.dat",
                           "138/1220(1,1)=  lead.dat", "138/1220(5,1)= Silicon"})
    EXPECT_NE(std::find(cells.begin(), cells.end(), cell), cells.end()) << cell;
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text,
            "The following profiles will be delete:\r\r  lead.dat\r\rAre you sure?");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing
