// The text guides of the Help menu opened in the editor from the suite's documentation folder,
// a missing guide reported, and the environment-variables box.
#include <fstream>
#include <sstream>

#include "graviel/links/links_state.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/startup.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

struct Help_Commands : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  fs::path dir;
  void begin(platform::Script script) {
    graviel_test::start(G, std::move(script));
    dir = graviel_test::scratch("help_commands");
    fs::create_directories(dir / "docs");
    ::setenv("TAVREL", dir.c_str(), 1);
    read_tavrel_environment(G);
    G.Plot_State.graviel_path_name = dir.string();  // start-up's GRAVIEL folder when only TAVREL is set
    G.Links.my_editor = "myedit";
  }
  void TearDown() override {
    ::unsetenv("TAVREL");
    ::unsetenv("GRAVIEL");
    read_tavrel_environment(G);
    G.Links.my_editor = "notepad";
  }
};

TEST_F(Help_Commands, GuidesOpenInTheEditorFromTheDocsFolder) {
  begin(platform::Script());
  const std::pair<int, const char*> guides[] = {{1101, "graviel.ins"}, {1103, "tavrel.ins"}, {1108, "wdicvol04.ins"},
                                                {1109, "treor.ins"},   {1110, "ito.ins"},    {1111, "Nimrax.inf"},
                                                {1113, "Modalix.inf"}, {1115, "Sorvik.inf"}, {1117, "graviel.new"},
                                                {1119, "tavrelc.inf"}};
  for (const auto& [id, name] : guides) {
    graviel_test::write_file(dir / "docs" / name, "guide\n");
    const std::size_t before = platform::Scripted.of("process").size();
    ASSERT_TRUE(rw_control(G, id)) << id;
    const std::vector<platform::Record> runs = platform::Scripted.of("process");
    ASSERT_EQ(runs.size(), before + 1) << id;
    EXPECT_EQ(runs.back().argv, (std::vector<std::string>{"myedit", (dir / "docs" / name).string()})) << id;
  }
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

// The refinement program's guide comes from TAVREL's folder, the others from GRAVIEL's.
TEST_F(Help_Commands, GuidesComeFromTheFolderOfTheirProgram) {
  begin(platform::Script());
  fs::create_directories(dir / "gv" / "docs");
  G.Plot_State.graviel_path_name = (dir / "gv").string();
  graviel_test::write_file(dir / "gv" / "docs" / "graviel.ins", "guide\n");
  graviel_test::write_file(dir / "docs" / "tavrel.ins", "guide\n");
  for (const auto& [id, path] : {std::pair<int, fs::path>{1101, dir / "gv" / "docs" / "graviel.ins"},
                                 std::pair<int, fs::path>{1103, dir / "docs" / "tavrel.ins"}}) {
    ASSERT_TRUE(rw_control(G, id)) << id;
    const std::vector<platform::Record> runs = platform::Scripted.of("process");
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().argv, (std::vector<std::string>{"myedit", path.string()})) << id;
  }
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

// A folder whose name holds a blank: the editor is given the guide's whole path as one argument.
TEST_F(Help_Commands, APathWithABlankReachesTheEditorWhole) {
  begin(platform::Script());
  fs::create_directories(dir / "my docs" / "docs");
  G.Plot_State.graviel_path_name = (dir / "my docs").string();
  graviel_test::write_file(dir / "my docs" / "docs" / "graviel.ins", "guide\n");
  ASSERT_TRUE(rw_control(G, 1101));
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().argv, (std::vector<std::string>{"myedit", (dir / "my docs" / "docs" / "graviel.ins").string()}));
}

// An editor of another kind than a windowed one is recorded in the batch file and started
// with the guide alone: no file arguments are asked for it.
TEST_F(Help_Commands, AConsoleEditorGoesThroughTheBatchFileWithoutArguments) {
  begin(platform::Script());
  graviel_test::write_file(dir / "docs" / "graviel.ins", "guide\n");
  const fs::path guide = dir / "docs" / "graviel.ins";
  G.Plot_State.graviel_getenv = true;  // the batch file goes to GRAVIEL's folder
  const int e = G.Links.num_edit;
  const std::string kind = G.Graviel_Params.version(e);
  const int args = G.Graviel_Params.nb_dos_arg(e);
  G.Graviel_Params.version(e) = "DOS version (1)";
  G.Graviel_Params.nb_dos_arg(e) = 1;
  ASSERT_TRUE(rw_control(G, 1101));
  G.Graviel_Params.version(e) = kind;
  G.Graviel_Params.nb_dos_arg(e) = args;
  G.Plot_State.graviel_getenv = false;
  EXPECT_TRUE(platform::Scripted.of("file-dialog").empty());
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs.back().argv, (std::vector<std::string>{"myedit", guide.string()}));
  std::ifstream batch(dir / "gvl_temp.bat");
  std::string line, last;
  while (std::getline(batch, line)) last = line;
  EXPECT_EQ(last, "\"myedit\" \"" + guide.string() + "\"");
  batch.close();
  fs::remove(dir / "gvl_temp.bat");
}

TEST_F(Help_Commands, MissingGuideIsReportedAndNothingStarts) {
  begin(platform::Script().box());
  rw_control(G, 1109);
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{(dir / "docs" / "treor.ins").string() + " does not exist"}));
}

// The box shows each variable without one final separator, or "not defined"; a defined one is
// the program's folder from then on, one not defined leaves its folder blank and its flag cleared.
TEST_F(Help_Commands, EnvironmentVariablesShowTheirValuesOrNotDefined) {
  const struct {
    const char* graviel;  // nullptr: not defined
    bool tavrel;          // TAVREL names the test's folder
    const char* text;     // the box's text, "@" standing for the test's folder
  } cases[] = {{"/opt/graviel/", false, "\n GRAVIEL:   /opt/graviel\n TAVREL:  not defined"},
               {nullptr, true, "\n GRAVIEL:  not defined\n TAVREL:   @"},
               {"/opt/gv", true, "\n GRAVIEL:   /opt/gv\n TAVREL:   @"}};
  platform::Script script;
  for ([[maybe_unused]] const auto& c : cases) script.box();
  begin(std::move(script));
  for (const auto& c : cases) {
    if (c.graviel) ::setenv("GRAVIEL", c.graviel, 1);
    else ::unsetenv("GRAVIEL");
    if (c.tavrel) ::setenv("TAVREL", (dir.string() + "/").c_str(), 1);
    else ::unsetenv("TAVREL");
    G.Plot_State.graviel_path_name = "/before";
    ASSERT_TRUE(rw_control(G, 1123));
    std::string text = c.text;
    if (const std::size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir.string());
    const std::vector<platform::Record> boxes = platform::Scripted.of("box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().box.title, "Graviel message: Environment variables:");
    EXPECT_EQ(boxes.back().box.text, text);
    EXPECT_EQ(G.Plot_State.tavrel_getenv, c.tavrel);
    EXPECT_EQ(G.Plot_State.tavrel_path_name, c.tavrel ? dir.string() : std::string());
    EXPECT_EQ(G.Plot_State.graviel_getenv, c.graviel != nullptr);
    EXPECT_EQ(G.Plot_State.graviel_path_name, c.graviel ? drop_final_separator(c.graviel) : std::string()) << text;
  }
  EXPECT_EQ(platform::Scripted.of("box").size(), std::size(cases));
}

// The About box: name and release date after 30 blanks, the authors and two institutes with
// their addresses indented by 10, the contact lines by 5, blocks apart by an empty line.
TEST_F(Help_Commands, AboutBoxLayout) {
  begin(platform::Script().box());
  rw_control(G, 1138);
  const std::vector<platform::Record> boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "About Graviel:");
  std::vector<std::string> lines;
  std::istringstream in(boxes[0].box.text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0].find_first_not_of(' '), 30u);
  EXPECT_NE(lines[0].find("release of"), std::string::npos);
  for (std::size_t k : {1u, 3u, 7u, 11u}) EXPECT_EQ(lines[k], "") << k;
  for (std::size_t k : {2u, 4u, 5u, 6u, 8u, 9u, 10u}) EXPECT_EQ(lines[k].find_first_not_of(' '), 10u) << k;
  for (std::size_t k : {12u, 13u}) EXPECT_EQ(lines[k].find_first_not_of(' '), 5u) << k;
  EXPECT_NE(lines[12].find('@'), std::string::npos);
}

}  // namespace
