// The cell volume and the control file's space-group description.
#include <algorithm>
#include <array>
#include <cmath>

#include "graviel/calc/hkl_generation.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel/tools/cell_tools.h"
#include "graviel_fixture.h"
#include "graviel/base/macros.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

constexpr int Dialog = 3107;

std::vector<std::pair<int, std::string>> cell(const std::vector<std::string>& v) {
  std::vector<std::pair<int, std::string>> set;
  for (std::size_t k = 0; k < v.size(); ++k) set.push_back({102 + 2 * static_cast<int>(k), v[k]});
  return set;
}

// The volume from the metric tensor's determinant, written here.
double volume(double a, double b, double c, double al, double be, double ga) {
  const double r = M_PI / 180.0, ca = std::cos(al * r), cb = std::cos(be * r), cg = std::cos(ga * r);
  const double g[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  return std::sqrt(det);
}

TEST(GravielCellTools, VolumesOfTypedCells) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    std::vector<std::string> cell;
    std::string volume;  // the F15.3 figure of the message, empty when refused silently
  };
  const std::vector<Case> cases{
      {{"10", "10", "10", "90", "90", "90"}, "1000.000"},
      {{"10 20", "10", "10", "90", "90", "90"}, "1000.000"},  // a free-format read takes the first item
      {{"4", "4", "6", "90", "90", "120"}, "83.138"},
      {{"5.1", "6.2", "7.3", "81", "95.5", "103"}, ""},  // checked against the metric tensor below
      {{"10", "10", "10", "0", "90", "90"}, "-"},         // an angle of 0 is refused
      {{"10", "", "10", "90", "90", "90"}, "-"},          // a blank length too
  };
  for (const Case& c : cases) {
    const bool shown = c.volume != "-";
    platform::Script s;
    s.dialog(Dialog, cell(c.cell), 1);
    if (shown) s.box();
    graviel_test::start(G, std::move(s));
    rw_control(G, 1007);
    const std::vector<std::string> boxes = graviel_test::box_texts();
    ASSERT_EQ(boxes.size(), shown ? 1u : 0u) << c.cell[0];
    if (!shown) continue;
    EXPECT_NE(boxes[0].find("--------- Unit cell volume calculation ---------------"), std::string::npos);
    const std::string figure = c.volume.empty() ? fixfmt::trimmed(adjustl(fixfmt::F(volume(5.1, 6.2, 7.3, 81, 95.5, 103), 15, 3)))
                                                : c.volume;
    EXPECT_NE(boxes[0].find(">>>> VOLUME (A3) = " + std::string(15 - figure.size(), ' ') + figure), std::string::npos)
        << boxes[0];
    EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_cell[2], std::stod(c.cell[2]));
  }
}

TEST(GravielCellTools, AValueTooSmallIsReadAndStopsTheReading) {
  // The fields are read into the cell one after the other; the value below 1.0e-6 is read too,
  // the fields after it are not, and the hkl tools' cell is left.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(Dialog, cell({"10", "11", "12", "0", "95", "96"}), 1));
  G.Plot_State.unit_cell.param = {4.0, 4.0, 6.0, 90.0, 90.0, 120.0};
  G.Hkl_Generation.hkl_generation_parameters.hkl_cell = G.Plot_State.unit_cell.param;
  rw_control(G, 1007);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  const std::array<double, 6> want{10.0, 11.0, 12.0, 0.0, 90.0, 120.0};
  EXPECT_EQ(G.Plot_State.unit_cell.param, want);
  EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_cell[0], 4.0);
}

TEST(GravielCellTools, TheCellDialogShowsTheCellInItsFixedFields) {
  // Lengths as F10.5 and angles as F10.3, right-aligned with their leading blanks.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(Dialog, {}, 2));
  G.Plot_State.unit_cell.param = {4.5, 4.5, 11.25, 90.0, 90.0, 120.0};
  rw_control(G, 1007);
  std::vector<std::string> puts;
  for (const platform::Record& r : platform::Scripted.of("field"))
    if (r.detail.rfind(std::to_string(Dialog) + "/", 0) == 0) puts.push_back(r.detail);
  const std::string d = std::to_string(Dialog) + "/";
  for (const std::string& want : {d + "102=   4.50000", d + "106=  11.25000", d + "112=   120.000"})
    EXPECT_NE(std::find(puts.begin(), puts.end(), want), puts.end()) << want << " in " << ::testing::PrintToString(puts);
}

TEST(GravielCellTools, TheSymbolDialogKeepsLeadingBlanks) {
  // The entry comes back trimmed of its trailing blanks only, in a 20-character text.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(3106, {{102, "  P 21/c   "}}, 1).dialog(3106, {{102, "x"}}, 2));
  std::string symbol;
  ASSERT_TRUE(select_sg(symbol));
  EXPECT_EQ(symbol, "  P 21/c");
  EXPECT_FALSE(select_sg(symbol));  // cancelled
}

TEST(GravielCellTools, TheControlFilesSpaceGroupGoesToSgOut) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("sg_info");
  fs::current_path(dir);
  G.Cell_Tools.pcr_space_group = {};
  rw_control(G, 1004);  // no group read: nothing
  EXPECT_FALSE(fs::exists(dir / "sg.out"));
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", G.Cell_Tools.pcr_space_group);
  rw_control(G, 1004);
  fs::current_path(here);
  std::ifstream in(dir / "sg.out");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("Number of Space group:  14"), std::string::npos) << all.substr(0, 400);
  EXPECT_NE(all.find("-P 2ybc"), std::string::npos);
  // The reflection conditions follow the group: the glide plane and the screw axis of P 21/c.
  EXPECT_NE(all.find("(010) glide plane with c/2 translation"), std::string::npos);
  EXPECT_NE(all.find("screw axis // [010] with  b/2 translation (21)"), std::string::npos);
  EXPECT_EQ(platform::window(G.Cell_Tools.sg_pcr_window)->title, "PCR space group infos:");
  G.Cell_Tools.pcr_space_group = {};
}

// The group that the control-file reader took from the control file is the one described, also
// after the hkl generation has set its own record to another group.
TEST(GravielCellTools, TheGroupReadFromTheControlFileIsDescribed) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("sg_read_pcr");
  graviel_test::write_file(dir / "m.pcr", "P 21/c                   <--Space group symbol\n");
  read_pcr_file(G, (dir / "m.pcr").string(), "SPACE_GROUP");
  EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_sg_number, 14);
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("F m -3 m", G.Hkl_Generation.hkl_generation_parameters.hkl_space_group);
  fs::current_path(dir);
  rw_control(G, 1004);
  fs::current_path(here);
  ASSERT_TRUE(fs::exists(dir / "sg.out"));
  std::ifstream in(dir / "sg.out");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("Number of Space group:  14"), std::string::npos) << all.substr(0, 400);
  ASSERT_NE(platform::window(G.Cell_Tools.sg_pcr_window), nullptr);
  EXPECT_EQ(platform::window(G.Cell_Tools.sg_pcr_window)->title, "PCR space group infos:");
  G.Cell_Tools.pcr_space_group = {};
}

// An sg.out that cannot be written is said, and no window shows it as the group's description.
TEST(GravielCellTools, AnUnwritableSgOutIsSaidAndNotShown) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("sg_unwritable");
  fs::current_path(dir);
  fs::create_directory(dir / "sg.out");
  G.Cell_Tools.sg_pcr_window = 0;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", G.Cell_Tools.pcr_space_group);
  rw_control(G, 1004);
  fs::current_path(here);
  G.Cell_Tools.pcr_space_group = {};
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text.rfind(" => Error writing file: sg.out (", 0), 0u) << boxes[0].box.text;
  EXPECT_EQ(G.Cell_Tools.sg_pcr_window, 0);
  EXPECT_TRUE(fs::is_directory(dir / "sg.out"));
  fs::remove(dir / "sg.out");
}

// The control file's description window is its own: the interactive tool neither replaces it
// with a typed group's description nor closes it at its empty line.
TEST(GravielCellTools, TheControlFilesDescriptionOutlivesTheInteractiveTool) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("sg_two_windows");
  fs::current_path(dir);
  G.Cell_Tools.sg_info_window = G.Cell_Tools.sg_pcr_window = G.Cell_Tools.sg_prompt_window = 0;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", G.Cell_Tools.pcr_space_group);
  rw_control(G, 1004);
  const int pcr = G.Cell_Tools.sg_pcr_window;
  ASSERT_NE(platform::window(pcr), nullptr);
  platform::Scripted.typed_lines = {"225", ""};
  ASSERT_TRUE(rw_control(G, 1005));
  fs::current_path(here);
  G.Cell_Tools.pcr_space_group = {};
  ASSERT_NE(platform::window(pcr), nullptr);
  EXPECT_EQ(platform::window(pcr)->title, "PCR space group infos:");
  EXPECT_NE(platform::window(pcr)->text.find("Number of Space group:  14"), std::string::npos);
  EXPECT_EQ(G.Cell_Tools.sg_info_window, 0);
}

// The interactive tool (1005): "P 21/c", then "225", then an empty line typed into its window
// show two descriptions in turn, close both windows and leave no sg.out behind; a read that gets
// no line ends the tool with the windows kept, and a closed prompt window ends it too.
TEST(GravielCellTools, TypedSymbolsAreDescribedOneAfterTheOther) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  platform::Scripted.typed_lines = {"P 21/c", "225", ""};
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("sg_typed");
  fs::current_path(dir);
  G.Cell_Tools.sg_info_window = G.Cell_Tools.sg_prompt_window = 0;
  // The texts of the description windows as they open.
  std::vector<std::string> shown;
  const auto opened = platform::backend().window_opened;
  platform::backend().window_opened = [&](const platform::Window& w) {
    if (opened) opened(w);
    if (w.title == "Space group infos (sg.out):" && !w.text.empty()) shown.push_back(w.text);
  };
  ASSERT_TRUE(rw_control(G, 1005));
  EXPECT_FALSE(fs::exists(dir / "sg.out"));
  EXPECT_EQ(G.Cell_Tools.sg_prompt_window, 0);
  EXPECT_EQ(G.Cell_Tools.sg_info_window, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Number of Space group:  14"), std::string::npos);
  EXPECT_NE(shown[1].find("Number of Space group: 225"), std::string::npos) << shown[1].substr(0, 300);
  EXPECT_TRUE(platform::Scripted.of("dialog").empty());

  // No line after one description: the tool ends, the windows stay, sg.out is removed.
  platform::Scripted.typed_lines = {"P m m m"};
  ASSERT_TRUE(rw_control(G, 1005));
  EXPECT_FALSE(fs::exists(dir / "sg.out"));
  ASSERT_NE(platform::window(G.Cell_Tools.sg_info_window), nullptr);
  EXPECT_NE(platform::window(G.Cell_Tools.sg_info_window)->text.find("P m m m"), std::string::npos);
  const std::vector<std::string> prompt = graviel_test::lines_of(G.Cell_Tools.sg_prompt_window);
  ASSERT_EQ(prompt.size(), 9u);
  EXPECT_EQ(prompt[1], "            Space group program");
  EXPECT_EQ(prompt[5], "   > Please enter space group (H-M, Hall, number): [exit=CR]");
  EXPECT_EQ(prompt[6], "P m m m");  // the typed line, kept where it was typed
  EXPECT_EQ(prompt[8], "   > Please enter space group (H-M, Hall, number): [exit=CR]");

  // The prompt window closed instead of a line: the loop ends, the description window stays and
  // the closed window is forgotten.
  platform::Scripted.typed_lines = {"225", std::nullopt};
  ASSERT_TRUE(rw_control(G, 1005));
  platform::backend().window_opened = opened;
  fs::current_path(here);
  EXPECT_FALSE(fs::exists(dir / "sg.out"));
  EXPECT_EQ(G.Cell_Tools.sg_prompt_window, 0);
  ASSERT_NE(platform::window(G.Cell_Tools.sg_info_window), nullptr);
  EXPECT_EQ(shown.size(), 4u);
}

// A symbol the library does not understand is not reported: the description of the unset group
// (number 0, symbols "unknown") is shown as for any symbol, and the tool asks for the next one.
TEST(GravielCellTools, AnUnknownSymbolShowsTheUnsetGroup) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  platform::Scripted.typed_lines = {"Q 9 9"};
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("sg_unknown");
  fs::current_path(dir);
  G.Cell_Tools.sg_info_window = G.Cell_Tools.sg_prompt_window = 0;
  ASSERT_TRUE(rw_control(G, 1005));
  fs::current_path(here);
  ASSERT_NE(platform::window(G.Cell_Tools.sg_info_window), nullptr);
  const std::string& shown = platform::window(G.Cell_Tools.sg_info_window)->text;
  EXPECT_NE(shown.find(" =>  Number of Space group:   0"), std::string::npos) << shown.substr(0, 300);
  EXPECT_NE(shown.find(" => Hermann-Mauguin Symbol: unknown"), std::string::npos);
  const std::vector<std::string> prompt = graviel_test::lines_of(G.Cell_Tools.sg_prompt_window);
  ASSERT_EQ(prompt.size(), 9u);
  EXPECT_EQ(prompt[6], "Q 9 9");
  EXPECT_EQ(prompt[8], "   > Please enter space group (H-M, Hall, number): [exit=CR]");
  EXPECT_TRUE(platform::Scripted.of("dialog").empty());
}

}  // namespace
