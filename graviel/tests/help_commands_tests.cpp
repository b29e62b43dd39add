// The text guides of the Help menu opened in the editor from the suite's documentation folder,
// a missing guide reported, and the environment-variables box.
#include "graviel/links/links_state.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/graviel_job.h"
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

TEST_F(Help_Commands, MissingGuideIsReportedAndNothingStarts) {
  begin(platform::Script().box());
  rw_control(G, 1109);
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{(dir / "docs" / "treor.ins").string() + " doesn't exist !"}));
}

TEST_F(Help_Commands, EnvironmentVariablesShowTheirValuesOrNotDefined) {
  begin(platform::Script().box());
  ::unsetenv("GRAVIEL");
  rw_control(G, 1123);
  const std::vector<platform::Record> boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Graviel");
  EXPECT_EQ(boxes[0].box.text, "TAVREL  = " + dir.string() + "\nGRAVIEL = not defined");
}

}  // namespace
