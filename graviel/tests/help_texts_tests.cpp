// Help texts of the docs folder: a section of the help text, a missing document, the folders.
#include <cstdlib>
#include <sstream>

#include "graviel/plot/help_texts.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

using graviel_test::lines_of;

const char* const Help =
    "Graviel help\n"
    "4.1 Automatic peak search   \n"
    "   thresholds and passes\n"
    "4.2 Next\n"
    "4.4 Select background\n"
    "the data files format: read me\n"
    "1.2  open\n";

TEST(GravielHelp, SectionsOfTheHelpText) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  const fs::path dir = graviel_test::scratch("help");
  fs::create_directories(dir / "docs");
  graviel_test::write_file(dir / "docs" / "graviel.ins", Help);
  G.Plot_State.graviel_path_name = dir.string();
  G.Help_Texts.Graviel_ins_window = 0;
  graviel_ins_text(G, "4.1 Automatic peak search", "4.4 Select background", 25, 22);
  EXPECT_EQ(lines_of(G.Help_Texts.Graviel_ins_window),
            (std::vector<std::string>{"4.1 Automatic peak search", "   thresholds and passes", "4.2 Next"}));
  EXPECT_EQ(platform::window(G.Help_Texts.Graviel_ins_window)->title, "Graviel.ins: " + (dir / "docs" / "graviel.ins").string());
  // An end key on the line after the start line: the start line alone.
  graviel_ins_text(G, "the data files format:", "1.2  open", 22, 10);
  EXPECT_EQ(lines_of(G.Help_Texts.Graviel_ins_window), (std::vector<std::string>{"the data files format: read me"}));
  // A missing start key: the last line read.
  graviel_ins_text(G, "9.9 Nothing", "1.2  open", 11, 10);
  EXPECT_EQ(lines_of(G.Help_Texts.Graviel_ins_window), (std::vector<std::string>{"1.2  open"}));
  // A missing news file is reported; the help text itself stays silent.
  graviel_news(G);
  EXPECT_EQ(graviel_test::box_texts().back(), (dir / "docs" / "graviel.new").string() + " does not exist ");

  // Without the GRAVIEL folder the section comes from the current folder, the documents not at all.
  G.Plot_State.graviel_path_name.clear();
  const fs::path here = fs::current_path();
  fs::current_path(dir / "docs");
  graviel_ins_text(G, "4.2 Next", "4.4", 8, 3);
  fs::current_path(here);
  EXPECT_EQ(lines_of(G.Help_Texts.Graviel_ins_window), (std::vector<std::string>{"4.2 Next"}));
  const int before = G.Help_Texts.Graviel_ins_window;
  graviel_ins(G);
  EXPECT_EQ(G.Help_Texts.Graviel_ins_window, before);
  EXPECT_EQ(graviel_test::box_texts().size(), 1u);
}

// The scroll records of the scripted backend: "window line column".
std::vector<std::string> scrolls() {
  std::vector<std::string> v;
  for (const platform::Record& r : platform::Scripted.of("scroll")) v.push_back(r.detail);
  return v;
}

// The flash records of the scripted backend: the windows flashed.
std::vector<std::string> flashes() {
  std::vector<std::string> v;
  for (const platform::Record& r : platform::Scripted.of("flash")) v.push_back(r.detail);
  return v;
}

// A section starts at its first line; the guides of the refinement and indexing programs at
// their own lines; the cell-search guide and a missing guide are not scrolled. The section and
// the four guides flash their window once it is shown (after the scroll); the whole help text
// and a missing guide do not.
TEST(GravielHelp, ViewersScrollToTheirFirstLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  const fs::path dir = graviel_test::scratch("help_scroll");
  fs::create_directories(dir / "docs");
  graviel_test::write_file(dir / "docs" / "graviel.ins", Help);
  for (const char* name : {"tavrel.ins", "wdicvol04.ins", "treor.ins", "nimrax.ins"})
    graviel_test::write_file(dir / "docs" / name, "guide\n");
  G.Plot_State.graviel_path_name = dir.string();
  const char* old = std::getenv("TAVREL");
  const std::string saved = old ? old : "";
  setenv("TAVREL", dir.string().c_str(), 1);
  struct Case {
    void (*show)(Graviel_Job&);
    int* window;
    std::string line;  // empty: not scrolled
  };
  const Case cases[] = {
      {[](Graviel_Job& J) { graviel_ins_text(J, "4.1 Automatic peak search", "4.4 Select background", 25, 22); },
       &G.Help_Texts.Graviel_ins_window, "1"},
      {tavrel_ins_affichage, &G.Help_Texts.tavrel_ins_window, "492"},
      {windic_ins_affichage, &G.Help_Texts.windic_ins_window, "67"},
      {treor_ins_affichage, &G.Help_Texts.treor_ins_window, "300"},
      {nimrax_ins_affichage, &G.Help_Texts.nimrax_ins_window, ""},
  };
  for (const Case& c : cases) {
    const std::size_t before = scrolls().size(), flashed = flashes().size();
    c.show(G);
    ASSERT_NE(*c.window, 0) << c.line;
    ASSERT_EQ(flashes().size(), flashed + 1) << c.line;
    EXPECT_EQ(flashes().back(), std::to_string(*c.window));
    EXPECT_EQ(platform::Scripted.records.back().kind, "flash") << c.line;
    const std::vector<std::string> now = scrolls();
    if (c.line.empty()) {
      EXPECT_EQ(now.size(), before);
    } else {
      ASSERT_EQ(now.size(), before + 1) << c.line;
      EXPECT_EQ(now.back(), std::to_string(*c.window) + " " + c.line + " 1");
    }
  }
  // A guide that is missing opens no window and scrolls none.
  fs::remove(dir / "docs" / "treor.ins");
  const std::size_t before = scrolls().size(), flashed = flashes().size();
  treor_ins_affichage(G);
  EXPECT_EQ(G.Help_Texts.treor_ins_window, 0);
  EXPECT_EQ(scrolls().size(), before);
  graviel_ins(G);
  EXPECT_NE(G.Help_Texts.Graviel_ins_window, 0);
  EXPECT_EQ(flashes().size(), flashed);
  if (old) setenv("TAVREL", saved.c_str(), 1);
  else unsetenv("TAVREL");
  fs::remove_all(dir);
}

}  // namespace
