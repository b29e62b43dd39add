// The buffer file of the working folder, read back by the buffer reader, and the terminal window
// started with an argument vector.
#include "graviel/dialogs/selection_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/base/dialog_builder.h"
#include "graviel/links/links_state.h"
#include "graviel/tools/tools_commands.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Buffer_And_Terminal : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  fs::path dir;
  void begin(platform::Script script) {
    graviel_test::start(G, std::move(script));
    dir = graviel_test::scratch("tools_commands");
    G.Plot_State.data_directory = dir.string() + "/";
    G.Links.my_editor = "myedit";
  }
  void TearDown() override {
    G.Plot_State.data_directory.clear();
    G.Links.my_editor = "notepad";
  }
};

// The names of the extension, of either case, one a line (a name holding a blank between
// double quotes, so that it reads back); the box says how many, and Yes opens the file.
TEST_F(Buffer_And_Terminal, BufferListsTheFilesOfTheExtensionAndReadsBack) {
  begin(platform::Script().dialog(Extension_Dialog, {{item(2), "xy"}}, 1).box().box(platform::Answer_Yes));
  for (const char* n : {"b.xy", "A.XY", "run 2.xy", "c.dat", "d.xyz"}) graviel_test::write_file(dir / n, "1 2\n");
  fs::create_directories(dir / "sub.xy");  // the folder's listing names its folders too
  rw_control(G, 1001);
  const fs::path buf = dir / "data_xy.buf";
  ASSERT_TRUE(fs::exists(buf));
  EXPECT_EQ(slurp(buf), "A.XY\nb.xy\n\"run 2.xy\"\nsub.xy\n");
  const std::vector<platform::Record> boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.title, "Graviel");
  EXPECT_EQ(boxes[0].box.text, " data.buf buffer file has been created (   4 with files extension = *.xy).");
  EXPECT_EQ(boxes[1].box.title, "");
  EXPECT_EQ(boxes[1].box.text, "Edit buffer file ?");
  EXPECT_EQ(boxes[1].box.buttons, platform::Buttons_Yes_No);
  EXPECT_EQ(boxes[1].box.icon, platform::Icon_Question);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"myedit", buf.string()}));
  G.Plot_State.current_file_name = buf.string();
  lecture_fichier_tampon(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.nb_pattern_to_plot, 4);
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, (dir / "A.XY").string());
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, (dir / "b.xy").string());
  EXPECT_EQ(G.Graviel_Params.data_file(3).name, (dir / "run 2.xy").string());
  EXPECT_EQ(G.Graviel_Params.data_file(4).name, (dir / "sub.xy").string());
}

// A second run replaces the list; No opens nothing. The buffer file is in the folder when it is
// listed, so a pattern that matches its name lists it, whether or not an earlier run left it.
TEST_F(Buffer_And_Terminal, BufferFileReplacedAndListedInItselfWhenItsNameMatches) {
  begin(platform::Script().dialog(Extension_Dialog, {{item(2), ".buf"}}, 1).box().box(platform::Answer_No)
            .dialog(Extension_Dialog, {{item(2), "buf"}}, 1).box().box(platform::Answer_No));
  graviel_test::write_file(dir / "first.buf", "a.xy\n");
  EXPECT_EQ(create_buffer_file(G), (dir / "data_buf.buf").string());
  EXPECT_EQ(slurp(dir / "data_buf.buf"), "data_buf.buf\nfirst.buf\n");
  fs::remove(dir / "first.buf");
  graviel_test::write_file(dir / "second.buf", "b.xy\n");
  EXPECT_EQ(create_buffer_file(G), (dir / "data_buf.buf").string());
  EXPECT_EQ(slurp(dir / "data_buf.buf"), "data_buf.buf\nsecond.buf\n");
  const std::string made = " data.buf buffer file has been created (   2 with files extension = *.buf).";
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{made, "Edit buffer file ?", made, "Edit buffer file ?"}));
  EXPECT_TRUE(platform::Scripted.of("process").empty());
}

// Cancel asks nothing more; a pattern that matches no file is said, and no buffer file is made or
// offered (one left by an earlier listing is removed).
TEST_F(Buffer_And_Terminal, CancelOrNoFileOfTheExtensionWritesNothing) {
  begin(platform::Script().dialog(Extension_Dialog, {{item(2), "dat"}}, 2).dialog(Extension_Dialog, {{item(2), "pcr"}}, 1).box());
  graviel_test::write_file(dir / "x.dat", "1 2\n");
  graviel_test::write_file(dir / "data_pcr.buf", "kept.pcr\n");
  EXPECT_EQ(create_buffer_file(G), "");
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_FALSE(fs::exists(dir / "data_dat.buf"));
  EXPECT_EQ(create_buffer_file(G), "");
  const std::vector<platform::Record> boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Graviel");
  EXPECT_EQ(boxes[0].box.text, " no data file with *.pcr extension in the current folder !");
  EXPECT_FALSE(fs::exists(dir / "data_pcr.buf"));
  EXPECT_TRUE(platform::Scripted.of("process").empty());
}

TEST_F(Buffer_And_Terminal, TerminalStartsWithAnArgumentVector) {
  begin(platform::Script());
  rw_control(G, 901);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"x-terminal-emulator"}));
}

// The file manager opens the working folder, a name with blanks as one argument; the calculator
// is the first one on the search path, and none there is a message (nothing started).
TEST_F(Buffer_And_Terminal, FileManagerAndCalculatorStartWithArgumentVectors) {
  begin(platform::Script().box());
  const fs::path folder = dir / "my data";
  fs::create_directories(folder);
  G.Plot_State.data_directory = folder.string();
  rw_control(G, 902);
  const fs::path bin = dir / "bin", other = dir / "other";
  fs::create_directories(bin);
  fs::create_directories(other);
  graviel_test::write_file(bin / "galculator", "#!/bin/sh\n");
  fs::permissions(bin / "galculator", fs::perms::owner_all);
  graviel_test::write_file(other / "xcalc", "not executable\n");
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  setenv("PATH", (other.string() + ":" + bin.string()).c_str(), 1);
  rw_control(G, 949);
  setenv("PATH", other.string().c_str(), 1);
  rw_control(G, 949);
  setenv("PATH", saved.c_str(), 1);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"xdg-open", folder.string()}));
  EXPECT_EQ(runs[1].argv, (std::vector<std::string>{"galculator"}));
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{"No calculator program found (gnome-calculator, kcalc, galculator, mate-calc, xcalc)"}));
}

}  // namespace
