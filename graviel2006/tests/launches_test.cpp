// Programs started from the main window: their argument vectors (a file with blanks stays one
// argument, no shell), the companion files of the control file, the selectors' commands and the
// offer to run an indexing program after a peak file was written.
#include <algorithm>
#include <tuple>

#include "graviel2006/dialogs/launches.h"
#include "graviel2006_test_support.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

using Argv = std::vector<std::string>;

std::vector<Argv> processes() {
  std::vector<Argv> out;
  for (const auto& r : platform::Scripted.of("process")) out.push_back(r.argv);
  return out;
}

// The About box shows the version and the date as two 30-character fields joined, and the icon.
TEST(Launches, AboutShowsTheVersionAndTheDateInTheirFields) {
  Session session("about", platform::Script{}.dialog(103, {}, 1));
  Graviel2006_Job& G = session.G;
  ASSERT_TRUE(Launch_Command(G, 40018));
  std::string shown;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && r.detail.rfind("103/1231=", 0) == 0) shown = r.detail.substr(9);
  EXPECT_EQ(shown, "Version: 0.50                 June 2013");
  // The title as its field holds it: its leading blank kept.
  G.Config.ProgramTitle = " Graviel-2006";
  platform::Scripted.script.dialog(103, {}, 1);
  ASSERT_TRUE(Launch_Command(G, 40018));
  std::string title;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && r.detail.rfind("103/1230=", 0) == 0) title = r.detail.substr(9);
  EXPECT_EQ(title, " Graviel-2006");
  // The picture field shows the program's icon.
  bool icon = false;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && r.detail.rfind("103/1288=", 0) == 0) icon = r.detail.find(" bitmap 2001") != std::string::npos;
  EXPECT_TRUE(icon);
}

TEST(Launches, CompanionFilesAndTheSuitePrograms) {
  Session session("launch");
  Graviel2006_Job& G = session.G;
  init_configure(G);
  G.Config.SuiteDir = "/opt/suite";
  const auto folder = session.dir / "my runs";
  std::filesystem::create_directories(folder);
  write_file(folder / "job.inp", "x\n");
  G.Config.CurrentPcrFile = (folder / "job.pcr").string();
  EXPECT_EQ(Launch_Arguments(G, 40134), (Argv{"/opt/suite/ombrel", (folder / "job.inp").string()}));
  // No .kxf beside it: the program alone.
  EXPECT_EQ(Launch_Arguments(G, 40129), (Argv{"/opt/suite/gvalsum"}));
  EXPECT_EQ(Launch_Arguments(G, 40117), (Argv{"/opt/suite/scribon", (folder / "job.pcr").string()}));
  G.Config.CurrentPcrFile.clear();
  EXPECT_EQ(Launch_Arguments(G, 40117), (Argv{"/opt/suite/scribon"}));
  G.Config.CurrentPcrFile = (folder / "job").string();  // no extension: no companion
  EXPECT_EQ(Companion_File(G, ".inp"), "");
  // In a folder with a dot: the control file's own name gives the companion's.
  const auto dotted = session.dir / "run.2";
  std::filesystem::create_directories(dotted);
  write_file(session.dir / "run.inp", "x\n");  // what the folder's dot would point at
  write_file(dotted / "job.inp", "x\n");
  G.Config.CurrentPcrFile = (dotted / "job").string();
  EXPECT_EQ(Companion_File(G, ".inp"), "");
  G.Config.CurrentPcrFile = (dotted / "job.pcr").string();
  EXPECT_EQ(Companion_File(G, ".inp"), (dotted / "job.inp").string());
  // Harvel takes the console only for a name with a blank.
  G.Config.ConsolePrefix = "xterm -e";
  EXPECT_EQ(Launch_Arguments(G, 40197, "/data/a.inp"), (Argv{"/opt/suite/Harvel", "-fil", "/data/a.inp"}));
  EXPECT_EQ(Launch_Arguments(G, 40197, "/my data/a.inp"),
            (Argv{"xterm", "-e", "/opt/suite/Harvel", "-fil", "/my data/a.inp"}));
  EXPECT_EQ(Launch_Arguments(G, 40178, "/my data/x.sat"), (Argv{"xterm", "-e", "/opt/suite/drevin", "/my data/x.sat"}));
  G.Config.SuiteDir = "/opt/suite";
  EXPECT_EQ(Launch_Arguments(G, 40085)[1], "/opt/suite/docs/Tavrel_Manual.pdf");
}

TEST(Launches, ItoRunsOnItsFixedInputAndTheSelectorCanBeCancelled) {
  Session session("launch_ito", platform::Script{}.cancel_file().file("").box(platform::Answer_Yes));
  Graviel2006_Job& G = session.G;
  init_configure(G);
  G.Config.SuiteDir.clear();
  const auto chosen = write_file(session.dir / "peaks.ito", "ito input\n");
  platform::Scripted.script.steps[1].path = chosen.string();
  EXPECT_TRUE(Launch_Command(G, 40192));  // cancelled: nothing starts
  EXPECT_TRUE(processes().empty());
  EXPECT_TRUE(Launch_Command(G, 40192));
  EXPECT_EQ(processes(), (std::vector<Argv>{{"/ito15", "ito_inp.dat"}}));
  EXPECT_EQ(read_file(session.dir / "ito_inp.dat"), "ito input\n");
  // After a DICVOL file was written: the bare program name, on Yes.
  G.Config.SuiteDir = "/opt/suite";
  Offer_Indexing_Run(G, "DicvolFormat", "/w/peaks.dic");
  EXPECT_EQ(processes().back(), (Argv{"dicvol06", "/w/peaks.dic"}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The fixed input itself chosen: it already holds the input, and the program starts on it. A
// file that cannot be copied starts nothing (the program would run on the earlier input).
TEST(Launches, ItoStartsOnTheFixedInputWhenThatIsTheFileChosen) {
  Session session("launch_ito_self", platform::Script{}.file("").file("").box());
  Graviel2006_Job& G = session.G;
  init_configure(G);
  G.Config.SuiteDir.clear();
  const auto chosen = write_file(session.dir / "ito_inp.dat", "ito input\n");
  platform::Scripted.script.steps[0].path = chosen.string();
  EXPECT_TRUE(Launch_Command(G, 40192));
  EXPECT_EQ(processes(), (std::vector<Argv>{{"/ito15", "ito_inp.dat"}}));
  EXPECT_EQ(read_file(session.dir / "ito_inp.dat"), "ito input\n");
  EXPECT_TRUE(session.errors().empty());
  platform::Scripted.script.steps[1].path = (session.dir / "missing.ito").string();
  EXPECT_TRUE(Launch_Command(G, 40192));
  EXPECT_EQ(processes().size(), 1u);
  EXPECT_EQ(session.errors().size(), 1u);
  EXPECT_EQ(read_file(session.dir / "ito_inp.dat"), "ito input\n");
}

// A file handed to a program loses its trailing blanks only: a name that begins with a blank
// is handed as it is, from a selector and after a peak file was written.
TEST(Launches, AFileKeepsItsLeadingBlanks) {
  Session session("launch_leading", platform::Script{}.file(" peaks.dic  ").file(" run.inp").box(platform::Answer_Yes));
  Graviel2006_Job& G = session.G;
  init_configure(G);
  G.Config.SuiteDir = "/opt/suite";
  G.Config.ConsolePrefix = "xterm -e";
  EXPECT_TRUE(Launch_Command(G, 40188));
  EXPECT_TRUE(Launch_Command(G, 40197));
  Offer_Indexing_Run(G, "TreorFormat", " peaks.inp ");
  EXPECT_EQ(processes(), (std::vector<Argv>{{"/opt/suite/dicvol06", " peaks.dic"},
                                            {"xterm", "-e", "/opt/suite/Harvel", "-fil", " run.inp"},
                                            {"treor90", " peaks.inp"}}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  // A chosen path longer than the 250 characters of its working text is handed over whole.
  const std::string deep = "/data/" + std::string(260, 'd') + "/peaks.dic";
  platform::Scripted.script.file(deep);
  EXPECT_TRUE(Launch_Command(G, 40188));
  EXPECT_EQ(processes().back(), (Argv{"/opt/suite/dicvol06", deep}));
  platform::Scripted.script.box(platform::Answer_Yes);
  Offer_Indexing_Run(G, "DicvolFormat", deep);
  EXPECT_EQ(processes().back(), (Argv{"dicvol06", deep}));
  // The companion file of a control file whose name begins with a blank.
  write_file(session.dir / " job.inp", "x\n");
  G.Config.CurrentPcrFile = " job.pcr";
  EXPECT_EQ(Launch_Arguments(G, 40134), (Argv{"/opt/suite/ombrel", " job.inp"}));
}

// The clipboard dialog's text is an edit field of several lines: each reflection read out is a
// block of lines.
TEST(Launches, TheClipboardTextIsAFieldOfSeveralLines) {
  Session session("clipboard_field");
  const auto& fields = platform::Resources.dialogs.at(128).fields;
  const auto f = std::find_if(fields.begin(), fields.end(), [](const platform::Field& x) { return x.id == 1264; });
  ASSERT_NE(f, fields.end());
  EXPECT_TRUE(f->multi_line);
}

// The clipboard dialog is 390 x 100 with its 350 x 100 text field; the two buttons stand beside
// the field, inside the dialog.
TEST(Launches, TheClipboardDialogKeepsItsSizeWithTheButtonsBesideTheText) {
  Session session("clipboard_size");
  const platform::Dialog_Store& d = platform::Resources.dialogs.at(128);
  EXPECT_EQ(d.caption, "Graviel ClipBoard");
  EXPECT_EQ(d.width, 390);
  EXPECT_EQ(d.height, 100);
  const platform::Field* text = d.field(1264);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->width, 350);
  EXPECT_EQ(text->height, 100);
  for (const auto& [id, caption, is_default] : {std::tuple{1267, "Close", true}, std::tuple{1266, "Clear", false}}) {
    const platform::Field* b = d.field(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->text, caption);
    EXPECT_EQ(b->default_button, is_default) << id;
    EXPECT_LE(b->x + b->width, d.width) << id;
    EXPECT_LE(b->y + b->height, d.height) << id;
    EXPECT_GE(b->x, text->x + text->width) << id;
  }
}

// Clear leaves the dialog open with a single blank, twice alike; Close unloads it, and so does a
// close request, each clearing the flag.
TEST(Launches, TheClipboardClearsAndCloses) {
  Session session("clipboard_buttons");
  Graviel2006_Job& G = session.G;
  for (const int close_type : {platform::Event_Push_Button, platform::Event_Close_Request}) {
    pull_kit::WDialogLoad(128);
    pull_kit::WDialogSelect(128);
    pull_kit::WDialogPutString(1264, "h k l\n1 0 0");
    G.Mouse_Modes.ClipBoardShown = true;
    for (int i = 0; i < 2; ++i) {
      Ihand_ClipBoard(G, platform::Event_Push_Button, 1266);
      ASSERT_NE(platform::loaded_dialog(128), nullptr);
      std::string text;
      pull_kit::WDialogSelect(128);
      pull_kit::WDialogGetString(1264, text);
      EXPECT_EQ(text, " ");
      EXPECT_TRUE(G.Mouse_Modes.ClipBoardShown);
    }
    Ihand_ClipBoard(G, platform::Event_Push_Button, 1264);  // any other message: nothing
    ASSERT_NE(platform::loaded_dialog(128), nullptr);
    Ihand_ClipBoard(G, close_type, 1267);
    EXPECT_EQ(platform::loaded_dialog(128), nullptr);
    EXPECT_FALSE(G.Mouse_Modes.ClipBoardShown);
  }
}

// The internal editor shows the control file (its name loses only trailing blanks) in a child
// window that only a close request or button 2 closes.
TEST(Launches, TheInternalEditorShowsTheControlFileUntilClosed) {
  Session session("internal_editor");
  Graviel2006_Job& G = session.G;
  G.Config.UseInternalEditor = true;
  write_file(session.dir / " job.pcr", "COMM job\n");
  G.Config.CurrentPcrFile = " job.pcr  ";
  ASSERT_TRUE(Launch_Command(G, 40104));
  const int w = G.Launches.TextEditorWindow;
  ASSERT_NE(platform::window(w), nullptr);
  EXPECT_EQ(platform::window(w)->title, "Graviel text editor");
  EXPECT_EQ(platform::window(w)->text, "COMM job\n");
  Ihand_TextEditor(G, platform::Event_Push_Button, 1);
  EXPECT_NE(platform::window(w), nullptr);
  Ihand_TextEditor(G, platform::Event_Push_Button, 2);
  EXPECT_EQ(platform::window(w), nullptr);
}

// Without settings, pages and manuals open in the system's default tools.
TEST(Launches, DefaultsAreTheSystemsTools) {
  Session session("launch_desktop");
  Graviel2006_Job& G = session.G;
  init_configure(G);
  G.Config.SuiteDir = "/opt/suite";
  EXPECT_EQ(Launch_Arguments(G, 40156), (Argv{"firefox", "/opt/suite/docs/Tavrel_News.htm"}));
  EXPECT_EQ(Launch_Arguments(G, 40085), (Argv{"acroread", "/opt/suite/docs/Tavrel_Manual.pdf"}));
  EXPECT_EQ(Launch_Arguments(G, 40132), (Argv{"konqueror"}));
  // The path and the address follow the viewer and its blanks on the command line: blanks
  // around them separate and reach the viewer as no part of the name.
  G.Config.SuiteDir = " suite  ";
  EXPECT_EQ(Launch_Arguments(G, 40085), (Argv{"acroread", "suite/docs/Tavrel_Manual.pdf"}));
  G.Launches.HomePageUrl = "  http://home.example/  ";
  G.Launches.DownloadUrl = " http://get.example/";
  EXPECT_EQ(Launch_Arguments(G, 40130), (Argv{"firefox", "http://home.example/"}));
  EXPECT_EQ(Launch_Arguments(G, 40079), (Argv{"firefox", "http://get.example/"}));
}

// The home page and both download commands open the browser on the addresses set at start-up,
// each as its 100-character field holds it.
TEST(Launches, TheWebPagesAreTheAddressesAsStored) {
  Session session("launch_web");
  Graviel2006_Job& G = session.G;
  init_configure(G);
  const std::string home = "https://tavrel.example.org";
  const std::string download = home + "/sites/tavrel/php/downloads.html";
  const std::string long_home = "http://home.example/" + std::string(100, 'h');
  const std::string long_download = "http://get.example/" + std::string(100, 'd');
  struct Case {
    int command;
    std::string expected, after_cut;
  };
  for (const Case& c : {Case{40130, home, long_home.substr(0, 100)}, Case{40080, download, long_download.substr(0, 100)},
                        Case{40079, download, long_download.substr(0, 100)}}) {
    init_configure(G);
    EXPECT_EQ(Launch_Arguments(G, c.command), (Argv{"firefox", c.expected})) << c.command;
    platform::Scripted.records.clear();
    ASSERT_TRUE(Launch_Command(G, c.command));
    EXPECT_EQ(processes(), (std::vector<Argv>{{"firefox", c.expected}})) << c.command;
    G.Launches.HomePageUrl = long_home;
    G.Launches.DownloadUrl = long_download;
    EXPECT_EQ(Launch_Arguments(G, c.command), (Argv{"firefox", c.after_cut})) << c.command;
  }
}

}  // namespace
}  // namespace graviel2006::testing
