// Help texts of the docs folder: a section of the help text, a missing document, the folders.
#include <sstream>

#include "graviel/plot/help_texts.h"
#include "graviel/shell/graviel_job.h"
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

}  // namespace
