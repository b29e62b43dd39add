// The buffer file of the working folder, read back by the buffer reader, and the terminal window
// started with an argument vector.
#include "graviel/import/data_import.h"
#include "graviel/links/dialog_builder.h"
#include "graviel/links/links_state.h"
#include "graviel/links/tools_commands.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/graviel_job.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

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

TEST_F(Buffer_And_Terminal, BufferListsTheFilesOfTheExtensionAndReadsBack) {
  begin(platform::Script().dialog(Buffer_Extension_Dialog, {{item(2), ".DAT"}}, 1).box(platform::Answer_Yes));
  for (const char* n : {"b.dat", "A.DAT", "c.xy", "a1.dat"}) graviel_test::write_file(dir / n, "1 2\n");
  fs::create_directories(dir / "sub.dat");  // a folder is no file to list
  rw_control(G, 1001);
  const fs::path buf = dir / "buffer_DAT.buf";
  ASSERT_TRUE(fs::exists(buf));
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Edit buffer file ?"}));
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"myedit", buf.string()}));
  G.Plot_State.current_file_name = buf.string();
  lecture_fichier_tampon(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.nb_pattern_to_plot, 3);
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, (dir / "A.DAT").string());
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, (dir / "a1.dat").string());
  EXPECT_EQ(G.Graviel_Params.data_file(3).name, (dir / "b.dat").string());
}

TEST_F(Buffer_And_Terminal, NoFileOfTheExtensionWritesNothing) {
  begin(platform::Script().dialog(Buffer_Extension_Dialog, {{item(2), "pcr"}}, 1).box());
  graviel_test::write_file(dir / "x.dat", "1 2\n");
  EXPECT_EQ(create_buffer_file(G), "");
  EXPECT_FALSE(fs::exists(dir / "buffer_pcr.buf"));
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{" No *.pcr file in " + dir.string() + "/"}));
}

TEST_F(Buffer_And_Terminal, TerminalStartsWithAnArgumentVector) {
  begin(platform::Script());
  rw_control(G, 901);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"x-terminal-emulator"}));
}

// The file manager opens the working folder; the calculator is the first one on the search path,
// and none there is a message (nothing started).
TEST_F(Buffer_And_Terminal, FileManagerAndCalculatorStartWithArgumentVectors) {
  begin(platform::Script().box());
  G.Plot_State.data_directory = dir.string();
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
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"xdg-open", dir.string()}));
  EXPECT_EQ(runs[1].argv, (std::vector<std::string>{"galculator"}));
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{"No calculator program found (gnome-calculator, kcalc, galculator, mate-calc, xcalc)"}));
}

}  // namespace
