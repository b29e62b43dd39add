// The launcher through the scripted backend: settings file, command line and selection,
// program starts (their argument vectors), the dimension file as the refinement program reads
// it, and the event loop's ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/pdf_viewer.h"
#include "platform/core/resources.h"
#include "platform/core/toolbar.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tavrel/dimensions.h"
#include "tavrel/messages.h"
#include "tools/quorbar/quorbar.h"

namespace fs = std::filesystem;
using namespace quorbar;
using Argv = std::vector<std::string>;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Makes bin the only folder of PATH, holding executable stand-ins of the named programs.
void programs_on_path(const fs::path& bin, const std::vector<std::string>& names) {
  fs::remove_all(bin);
  fs::create_directories(bin);
  for (const std::string& n : names) {
    write_file(bin / n, "#!/bin/sh\n");
    fs::permissions(bin / n, fs::perms::owner_all);
  }
  setenv("PATH", bin.c_str(), 1);
}

// A scratch folder as current folder and HOME, no TAVREL, the scripted backend with script,
// the resources loaded and the settings read.
// PATH holds an xterm only.
struct Session {
  fs::path old, dir;
  std::string old_path;
  Quorbar_State S;  // the launcher's data for the test
  explicit Session(const std::string& name, platform::Script script = {}) : old(fs::current_path()) {
    dir = fs::current_path() / ("quorbar_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    if (const char* p = std::getenv("PATH")) old_path = p;
    programs_on_path(dir / "bin", {"xterm"});
    unsetenv("TAVREL");
    platform::use_scripted_backend(std::move(script));
    pull_kit::Reset_Kit();
    platform::set_pdf_viewer("");
    platform::Resources = {};
    EXPECT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/quorbar.res",
                                         platform::Resources))
        << platform::Resource_Error_Text;
    Read_Quorbar_Settings(S);
  }
  ~Session() {
    setenv("PATH", old_path.c_str(), 1);
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path settings() const { return dir / ".tvs" / "quorbar.set"; }
};

std::vector<Argv> processes() {
  std::vector<Argv> out;
  for (const auto& r : platform::Scripted.of("process")) out.push_back(r.argv);
  return out;
}
std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}
bool greyed(int id) {
  platform::Menu_Item* item = platform::Resources.menus[Main_Menu].item(id);
  return item && item->greyed;
}

}  // namespace

TEST(QuorbarSettings, WrittenFileReadsBackWithTheFolderOfTheMoment) {
  platform::Script saved;
  saved.box();
  Session s("roundtrip", saved);
  Quorbar_Settings& q = s.S.settings;
  q.editor = "/usr/bin/my editor";
  q.refinement = "tavrel";
  q.pdf_viewer = "evince";
  q.behaviour = "onTop";
  q.prefix = "konsole -e";
  q.tool_count = 2;
  q.tools[0] = {"First", "/bin/one"};
  q.tools[1] = {"Second tool", "/bin/two"};
  q.last_directory = "/nowhere/";
  ASSERT_TRUE(Write_Quorbar_Settings(s.S, ""));
  const std::string text = read_file(s.settings());
  EXPECT_NE(text.find("! External Programs\n  Tools Defined = /bin/one Text= First\n"), std::string::npos);
  EXPECT_EQ(text.substr(0, 62), "! External ASCII Editor for the Toolbar\n  Editor = /usr/bin/my");
  EXPECT_NE(text.find("  LastDirectory = " + s.dir.string() + "\n \n"), std::string::npos);
  EXPECT_TRUE(box_texts().empty());

  Quorbar_Settings before = q;
  s.S = Quorbar_State{};
  Read_Quorbar_Settings(s.S);
  const Quorbar_Settings& r = s.S.settings;
  EXPECT_EQ(r.editor, before.editor);
  EXPECT_EQ(r.refinement, "tavrel");
  EXPECT_EQ(r.plotting, "graviel");
  EXPECT_EQ(r.browser, "firefox");
  EXPECT_EQ(r.pdf_viewer, "evince");
  EXPECT_EQ(platform::pdf_viewer(), "evince");  // passed on to the kit
  EXPECT_EQ(r.behaviour, "onTop");
  EXPECT_EQ(r.prefix, "konsole -e");
  ASSERT_EQ(r.tool_count, 2);
  EXPECT_EQ(r.tools[1].label, "Second tool");
  EXPECT_EQ(r.tools[1].path, "/bin/two");
  EXPECT_EQ(r.last_directory, s.dir.string() + "/");

  Write_Quorbar_Settings(s.S, "dialog_box");
  EXPECT_EQ(box_texts(), std::vector<std::string>{" Preferences have been saved in " +
                                                  s.settings().string() + " setting file"});
}

TEST(QuorbarSettings, KeyLinesAndToolLines) {
  Session s("keys");
  fs::create_directories(s.dir / ".tvs");
  write_file(s.settings(),
             "! comment\n"
             "  Editor = \n"
             "  Browser = \n"
             "  Prefix = \n"
             "PDFViewerX = okular\n"
             "  psviewer = gv\n"
             "  Tavrel\n"
             "  Tools Defined = /opt/bin/tool.exe Text= My tool\n"
             "  Tools Defined = /opt/a-rather-long-tool-path/run\n"
             "  Tools without equals\n"
             "  Tools = c\n  Tools = d\n  Tools = e\n");
  Read_Quorbar_Settings(s.S);
  const Quorbar_Settings& q = s.S.settings;
  EXPECT_EQ(q.editor, "");
  EXPECT_EQ(q.browser, "firefox");
  EXPECT_EQ(q.prefix, "xterm -e");
  EXPECT_EQ(q.pdf_viewer, "okular");
  EXPECT_EQ(q.ps_viewer, "");
  EXPECT_EQ(q.refinement, "Tavrel");  // no "=": the whole line is the value
  ASSERT_EQ(q.tool_count, 4);
  EXPECT_EQ(q.tools[0].path, "/opt/bin/tool.exe");
  EXPECT_EQ(q.tools[0].label, "My tool");
  EXPECT_EQ(q.tools[1].path, "/opt/a-rather-long-tool-path/run");
  EXPECT_EQ(q.tools[1].label, "/opt/a-rather-long-t");
  EXPECT_EQ(q.tools[3].path, "d");
}

TEST(QuorbarSettings, DefaultsNameTheSuitesOwnProgramsAndAFifoDoesNotBlock) {
  Session s("defaults");
  EXPECT_EQ(s.S.settings.refinement, "tavrelw");
  EXPECT_EQ(s.S.settings.browser, "firefox");
  EXPECT_EQ(s.S.settings.prefix, "xterm -e");
  // A settings file of an earlier launcher names a refinement build the suite does not have.
  fs::create_directories(s.dir / ".tvs");
  write_file(s.settings(), "  Tavrel = wtavrel\n  Editor = ed\n");
  Read_Quorbar_Settings(s.S);
  EXPECT_EQ(s.S.settings.refinement, "tavrelw");
  EXPECT_EQ(s.S.settings.editor, "ed");
  // A FIFO in place of the settings or dimension file is not opened (it would wait for a writer).
  fs::remove(s.settings());
  ASSERT_EQ(::mkfifo(s.settings().c_str(), 0600), 0);
  Read_Quorbar_Settings(s.S);
  EXPECT_EQ(s.S.settings.editor, "");
  ASSERT_EQ(::mkfifo((s.dir / "tavrel.dim").c_str(), 0600), 0);
  std::vector<std::string> lines;
  Dimension_Values v;
  Read_Dimension_Lines((s.dir / "tavrel.dim").string(), lines, v);
  EXPECT_EQ(v.max_point, 50000);
  ASSERT_EQ(::mkfifo((s.dir / "abc.pcr").c_str(), 0600), 0);
  EXPECT_TRUE(Control_File_Needs_Data((s.dir / "abc.pcr").string()));
}

TEST(QuorbarSettings, DialogClosesUpToolRowsAndKeepsBrowsedValuesOnCancel) {
  platform::Script script;
  script.change(Settings_Dialog, 1005, "/bin/one")
      .change(Settings_Dialog, 1019, "One")
      .change(Settings_Dialog, 1023, "label only")
      .change(Settings_Dialog, 1024, "/bin/three")
      .change(Settings_Dialog, 1027, "Three")
      .change(Settings_Dialog, 1032, "1")
      .push(Settings_Dialog, 1);
  Session s("dialog", script);
  Edit_Quorbar_Settings(s.S);
  const Quorbar_Settings& q = s.S.settings;
  ASSERT_EQ(q.tool_count, 2);
  EXPECT_EQ(q.tools[1].path, "/bin/three");
  EXPECT_EQ(q.tools[1].label, "Three");
  EXPECT_EQ(q.behaviour, "onTop");
  EXPECT_FALSE(greyed(40112));
  EXPECT_TRUE(greyed(40114));
  EXPECT_EQ(platform::Resources.menus[Main_Menu].item(40112)->text, "Three");

  platform::Script again;
  again.push(Settings_Dialog, 1038).file("/opt/suite/tavrel").push(Settings_Dialog, 1036).file("/bin/four")
      .push(Settings_Dialog, 2);
  platform::use_scripted_backend(again);
  Edit_Quorbar_Settings(s.S);
  EXPECT_EQ(s.S.settings.refinement, "tavrel");
  EXPECT_EQ(s.S.settings.tools[2].path, "/bin/four");  // stored at once, kept on Cancel
  EXPECT_EQ(s.S.settings.tool_count, 2);
}

TEST(QuorbarScript, OkStartsThePrefixAndTheFieldsWordsAndThePrefixAloneForABlankField) {
  const struct {
    const char* field;
    Argv expected;
  } cases[] = {{"/bin/myscript a b", {"xterm", "-e", "/bin/myscript", "a", "b"}}, {"", {"xterm", "-e"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    platform::Script script;
    script.change(Script_Dialog, 1046, c.field).push(Script_Dialog, 1);
    Session s("script", script);
    s.S.settings.prefix = "xterm -e";
    Run_Script_Dialog(s.S);
    EXPECT_EQ(processes(), std::vector<Argv>{c.expected});
  }
}

TEST(QuorbarWindow, EightStatusPartsAndOnTopByTheBehaviourSetting) {
  const struct {
    const char* behaviour;
    bool on_top;
  } cases[] = {{"Expose", false}, {"onTop", true}, {"onTop   ", true}, {"ontop", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behaviour);
    Session s("window");
    s.S.settings.behaviour = c.behaviour;
    s.S.code = "abc";
    s.S.type = "pcr";
    Open_Quorbar_Window(s.S);
    const platform::Window* w = platform::window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->on_top, c.on_top);
    EXPECT_EQ(platform::Scripted.of("on-top").size(), c.on_top ? 1u : 0u);
    ASSERT_EQ(w->status_parts.size(), 8u);
    const int widths[] = {1200, 4350, 650, 1400, 410, 560, 425, -1};
    const char* labels[] = {"Working Directory:", nullptr, "Code File:", "abc", "Type:", "pcr", "Date:", nullptr};
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(w->status_parts[i].width, widths[i]) << i;
      EXPECT_EQ(w->status_parts[i].style, static_cast<int>(i % 2)) << i;
      if (labels[i]) { EXPECT_EQ(w->status_parts[i].text, labels[i]) << i; }
    }
    const std::string date = w->status_parts[7].text;
    ASSERT_EQ(date.size(), 10u);
    EXPECT_TRUE(date[2] == '/' && date[5] == '/') << date;
    // A later selection rewrites only its parts.
    s.S.working_folder = std::string(80, 'f') + "/";
    Show_Status(s.S);
    EXPECT_EQ(w->status_parts[1].text, Folder_Status_Text(s.S.working_folder));
    EXPECT_EQ(w->status_parts[0].text, "Working Directory:");
  }
}

// The status prompt of a menu entry, popups included; nullptr when no entry has the id.
const std::string* menu_prompt(const std::vector<platform::Menu_Item>& items, int id) {
  for (const platform::Menu_Item& m : items) {
    if (m.id == id) return &m.status;
    if (const std::string* p = menu_prompt(m.items, id)) return p;
  }
  return nullptr;
}

// Every entry of the menu that has a prompt for the status bar, the popups among them.
TEST(QuorbarWindow, MenuPromptsOfTheStatusBar) {
  Session s("prompts");
  const std::pair<int, const char*> prompts[] = {
      {40001, "File"}, {40103, "Run Scribon"}, {40104, "Run Tavrel"}, {40004, "Help"},
      {40009, "Quit from Tavrel Program"}, {40108, "Run Graviel Program"},
      {40013, "Connect to the Web Page of Tavrel Suite"}, {40014, "About"},
      {40107, "Run Vistrel Program"}, {40110, "Run Modalix"}, {40101, "Run Valsum"},
      {40105, "Run Ombrel"}, {40003, "Run Editor Program"}, {40010, "Settings of Toolbar Program"},
      {40006, "Run Sorvik"}, {40007, "Run Selvane"}, {40008, "Run Dicvol"}, {40109, "Run TREOR-90"},
      {40012, "User's Guides"}, {40016, "Last news from Tavrel Suite"},
      {40043, "Select Working Directory"}, {40113, "Run Pellix"}};
  for (const auto& [id, prompt] : prompts) {
    const std::string* p = menu_prompt(platform::Resources.menus[Main_Menu].items, id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(*p, prompt) << id;
  }
}

// The bar keeps all four tool buttons; those of undefined tools do nothing.
TEST(QuorbarWindow, ToolButtonsOfUndefinedToolsAreDisabled) {
  const int ids[4] = {40117, 40112, 40114, 40115};
  for (int count : {0, 2, 4}) {
    SCOPED_TRACE(count);
    Session s("tools");
    s.S.settings.tool_count = count;
    for (int i = 0; i < count; ++i) s.S.settings.tools[i] = {"T" + std::to_string(i), "/bin/t"};
    Open_Quorbar_Window(s.S);
    Update_Tool_Menu(s.S);
    platform::Toolbar& bar = platform::Window_Toolbars.at(0).begin()->second;
    for (int i = 0; i < 4; ++i) {
      const platform::Toolbar_Button* b = bar.button(ids[i]);
      ASSERT_NE(b, nullptr);
      EXPECT_FALSE(b->hidden) << ids[i];
      EXPECT_EQ(platform::toolbar_can_send(0, ids[i]), i < count) << ids[i];
    }
    EXPECT_TRUE(platform::toolbar_can_send(0, 40011));
    EXPECT_TRUE(platform::toolbar_can_send(0, 40013));
  }
}

TEST(QuorbarSelection, CommandLineSelectorAndStatusText) {
  Session s("selection");
  fs::create_directories(s.dir / "data");
  Get_Quorbar_Arguments(s.S, {(s.dir / "data" / "abc.old.pcr").string(), "ignored"});
  EXPECT_EQ(s.S.working_folder, (s.dir / "data").string() + "/");
  EXPECT_EQ(fs::current_path(), s.dir / "data");
  EXPECT_EQ(s.S.code, "abc");
  EXPECT_EQ(s.S.type, "old");

  Get_Quorbar_Arguments(s.S, {"xyz.pcr"});
  EXPECT_EQ(s.S.working_folder, (s.dir / "data").string() + "/");
  EXPECT_EQ(s.S.type, "pcr");

  Get_Quorbar_Arguments(s.S, {"a", "b", "c"});
  EXPECT_EQ(s.S.selected_file, "");

  platform::Script script;
  script.file((s.dir / "abc.pcr").string()).cancel_file().file("nofolder.pcr");
  platform::use_scripted_backend(script);
  Open_Quorbar_Window(s.S);
  Select_File_Of_Type(s.S, "Input Control File|*.pcr|");
  EXPECT_EQ(s.S.code, "abc");
  EXPECT_EQ(s.S.type, "PCR");
  EXPECT_EQ(fs::current_path(), s.dir);
  Select_Suite_File(s.S);
  Select_File_Of_Type(s.S, "Input Control File|*.pcr|");
  EXPECT_EQ(s.S.selected_file, "abc.pcr");

  const std::string eighty(80, 'f');
  EXPECT_EQ(Folder_Status_Text(eighty), "fffff..." + std::string(67, 'f'));
  EXPECT_EQ(Folder_Status_Text(std::string(75, 'g')), std::string(75, 'g'));
}

TEST(QuorbarSelection, FileTypeMenuFollowsTheFolder) {
  Session s("types");
  Update_File_Type_Menu();
  EXPECT_TRUE(greyed(40018));
  EXPECT_FALSE(greyed(40059));
  write_file(s.dir / "abc.pcr", "x\n");
  write_file(s.dir / "abc.red", "x\n");
  s.S.code = "abc";
  Quorbar_Dispatch(s.S, 40103);  // no refresh
  EXPECT_TRUE(greyed(40018));
  Quorbar_Dispatch(s.S, 40006);  // refresh
  EXPECT_FALSE(greyed(40018));
  EXPECT_FALSE(greyed(40037));
  EXPECT_TRUE(greyed(40029));
}

TEST(QuorbarPrograms, ArgumentVectorsOfTheProgramCommands) {
  Session s("programs");
  s.S.settings.prefix = "xterm -e";
  write_file(s.dir / "abc_1.prf", "x\n");
  write_file(s.dir / "abc.xy", "x\n");
  write_file(s.dir / "abc.sat", "x\n");
  write_file(s.dir / "abc1.vzm", "x\n");
  s.S.code = "abc";
  struct Case { int id; Argv argv; };
  const Case cases[] = {
      {40111, {"graviel-2006", "abc_1.prf"}},
      {40118, {"xterm", "-e", "drevin", "abc.sat"}},
      {40006, {"gsorvik"}},
      {40007, {"selvane"}},
      {40107, {"vistrel", "abc1.vzm"}},
      {40102, {"xterm", "-e", "dicvol06"}},
      {40113, {"pellix"}},
  };
  for (const Case& c : cases) {
    platform::use_scripted_backend({});
    Quorbar_Dispatch(s.S, c.id);
    EXPECT_EQ(processes(), std::vector<Argv>{c.argv}) << c.id;
  }
  // The classic plotting program is started on Windows only; elsewhere a box says so. Without
  // the profile file the newer one takes the xy file.
  fs::remove(s.dir / "abc_1.prf");
  platform::Script one_box;
  one_box.box();
  platform::use_scripted_backend(one_box);
  Quorbar_Dispatch(s.S, 40108);
  EXPECT_TRUE(processes().empty());
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Sorry, this version of Graviel is not running under Linux/MacOS!"});
  platform::use_scripted_backend({});
  Quorbar_Dispatch(s.S, 40111);
  EXPECT_EQ(processes(), (std::vector<Argv>{{"graviel-2006", "abc.xy"}}));

  // No code: no argument; menu-only and popup identifiers do nothing.
  s.S.code.clear();
  platform::use_scripted_backend(one_box);
  Quorbar_Dispatch(s.S, 40118);
  Quorbar_Dispatch(s.S, 40008);
  Quorbar_Dispatch(s.S, 40044);
  Quorbar_Dispatch(s.S, 40119);  // newer editor build not installed
  Quorbar_Dispatch(s.S, 40112);  // undefined tool
  EXPECT_EQ(processes(), (std::vector<Argv>{{"xterm", "-e", "drevin"}}));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Sorry, this version of Scribon is not implemented yet!"});

  // A program given with quotes and blanks stays one word; never a shell.
  EXPECT_EQ(Suite_Command(s.S, "\"/opt/my suite/tavrel\"", "abc abc lprompt", true),
            (Argv{"xterm", "-e", "/opt/my suite/tavrel", "abc", "abc", "lprompt"}));
  EXPECT_EQ(Suite_Command(s.S, "/opt/my suite/wtavrel", "", false), Argv{"/opt/my suite/wtavrel"});
  EXPECT_TRUE(Suite_Command(s.S, "  ", "abc", true).empty());
}

// Console programs start behind the prefix as it is written, installed or not; the toolbar does
// not check the start.
TEST(QuorbarPrograms, ConsoleProgramsStartBehindThePrefixAsWritten) {
  Session s("terminal");
  write_file(s.dir / "abc.sat", "x\n");
  s.S.code = "abc";
  EXPECT_EQ(s.S.settings.prefix, "xterm -e");
  const struct {
    std::string prefix;
    Argv argv;
  } cases[] = {
      {"xterm -e", {"xterm", "-e", "drevin", "abc.sat"}},
      {"myterm -run", {"myterm", "-run", "drevin", "abc.sat"}},
      {"", {"drevin", "abc.sat"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    platform::use_scripted_backend({});
    s.S.settings.prefix = c.prefix;
    Quorbar_Dispatch(s.S, 40118);
    EXPECT_EQ(processes(), std::vector<Argv>{c.argv});
    EXPECT_TRUE(box_texts().empty());
  }
  // Programs that need no terminal start without one.
  programs_on_path(s.dir / "bin", {});
  platform::use_scripted_backend({});
  Quorbar_Dispatch(s.S, 40006);
  EXPECT_EQ(processes(), (std::vector<Argv>{{"gsorvik"}}));
}

TEST(QuorbarPrograms, RefinementProgramAndItsDataFile) {
  Session s("refine");
  s.S.settings.prefix = "xterm -e";
  s.S.code = "abc";
  struct Case { std::string program; std::string pcr; bool data; Argv argv; bool asks; };
  const Case cases[] = {
      {"tavrel", "COMM x\n", true, {"xterm", "-e", "tavrel", "abc", "abc", "lprompt"}, false},
      {"Wtavrel-2", "COMM x\n", true, {"Wtavrel-2", "abc"}, false},
      {"tavrel", "COMM\n! Files => DAT-file: x\n!Nph NPATT\n", false,
       {"xterm", "-e", "tavrel", "abc", "abc", "lprompt"}, false},
      {"wtavrel", "COMM\n!Job Npr\n  -3  5\n", false, {"wtavrel", "abc"}, false},
      {"wtavrel", "COMM\n!Job Npr\n   1  5\n", false, {"wtavrel", "abc", "abc.xy"}, true},
      {"tavrel", "COMM\n!Job Npr\n  x\n", false, {"xterm", "-e", "tavrel", "abc", "abc.xy", "lprompt"}, true},
      // Only the first character tells the build: "tavrelw" gets the console form.
      {"tavrelw", "COMM x\n", true, {"xterm", "-e", "tavrelw", "abc", "abc", "lprompt"}, false},
      {"W", "COMM x\n", true, {"W", "abc"}, false},
      // With its folder in front only the first character tells the build.
      {"/opt/suite/tavrelw", "COMM x\n", true,
       {"xterm", "-e", "/opt/suite/tavrelw", "abc", "abc", "lprompt"}, false},
  };
  for (const Case& c : cases) {
    write_file(s.dir / "abc.pcr", c.pcr);
    if (c.data) write_file(s.dir / "abc.dat", "x\n");
    else fs::remove(s.dir / "abc.dat");
    s.S.settings.refinement = c.program;
    platform::Script script;
    if (c.asks) script.file((s.dir / "abc.xy").string());
    platform::use_scripted_backend(script);
    Quorbar_Dispatch(s.S, 40104);
    EXPECT_EQ(processes(), std::vector<Argv>{c.argv}) << c.program << " " << c.pcr;
    EXPECT_EQ(platform::Scripted.of("file-dialog").size(), c.asks ? 1u : 0u);
  }
  // Cancelled data file: nothing starts; no control file: no argument and no prefix.
  s.S.settings.refinement = "tavrel";
  write_file(s.dir / "abc.pcr", "COMM\n!Job Npr\n   1  5\n");
  fs::remove(s.dir / "abc.dat");
  platform::Script cancel;
  cancel.cancel_file();
  platform::use_scripted_backend(cancel);
  Quorbar_Dispatch(s.S, 40104);
  EXPECT_TRUE(processes().empty());
  fs::remove(s.dir / "abc.pcr");
  platform::use_scripted_backend({});
  Quorbar_Dispatch(s.S, 40104);
  EXPECT_EQ(processes(), std::vector<Argv>{{"tavrel"}});

  // Names with blanks stay one argument each, for both builds and the chosen data file.
  s.S.code = "my job";
  write_file(s.dir / "my job.pcr", "COMM\n!Job Npr\n   1  5\n");
  for (const std::string program : {"tavrel", "wtavrel"}) {
    s.S.settings.refinement = program;
    platform::Script script;
    script.file((s.dir / "my data.xy").string());
    platform::use_scripted_backend(script);
    Quorbar_Dispatch(s.S, 40104);
    const Argv want = program == "tavrel" ? Argv{"xterm", "-e", "tavrel", "my job", "my data.xy", "lprompt"}
                                          : Argv{"wtavrel", "my job", "my data.xy"};
    EXPECT_EQ(processes(), std::vector<Argv>{want});
  }
  write_file(s.dir / "my job.dat", "x\n");
  s.S.settings.refinement = "tavrel";
  platform::use_scripted_backend({});
  Quorbar_Dispatch(s.S, 40104);
  EXPECT_EQ(processes(), (std::vector<Argv>{{"xterm", "-e", "tavrel", "my job", "my job", "lprompt"}}));
  platform::use_scripted_backend({});
  Quorbar_Dispatch(s.S, 40103);
  EXPECT_EQ(processes(), (std::vector<Argv>{{"scribon", "my job.pcr"}}));
}

TEST(QuorbarPrograms, EditorWindowOpensOnceAndManualsHaveTheirFolders) {
  Session s("editor");
  write_file(s.dir / "abc.pcr", "COMM\n");
  s.S.selected_file = "abc.pcr";
  s.S.settings.editor.clear();
  Quorbar_Dispatch(s.S, 40003);
  Quorbar_Dispatch(s.S, 40003);
  EXPECT_EQ(platform::Scripted.of("window").size(), 1u);
  ASSERT_NE(s.S.editor_window, -1);
  // The window opened again takes the next handle: a handle is never given twice.
  platform::Scripted.script.event(platform::Event{platform::Event_Close_Request, 0, s.S.editor_window})
      .menu(40003).event(platform::Event{platform::Event_Close_Request, 0, s.S.editor_window + 1})
      .menu(40009);
  Quorbar_Event_Loop(s.S);  // closed, opened again, closed, then Exit without a box
  EXPECT_EQ(s.S.editor_window, -1);
  EXPECT_EQ(platform::Scripted.of("window").size(), 2u);
  EXPECT_TRUE(box_texts().empty());

  s.S.settings.editor = "\"/opt/ed\"";
  platform::use_scripted_backend({});
  Quorbar_Dispatch(s.S, 40003);
  EXPECT_EQ(processes(), (std::vector<Argv>{{"/opt/ed", "abc.pcr"}}));

  s.S.suite_dir = "/suite/";
  s.S.help_dir = "/suite/Html/";
  s.S.docs_dir = "/suite/Docs/";
  EXPECT_EQ(Manual_Of(s.S, 40074).path, "/suite/Html/modalix.html");
  EXPECT_EQ(Manual_Of(s.S, 40098).path, "/suite/Docs/Tavrel_Manual.pdf");
  EXPECT_TRUE(Manual_Of(s.S, 40094).editor);
  EXPECT_EQ(Manual_Of(s.S, 40094).path, "/suite/Docs/Kelvor.inf");
  EXPECT_EQ(Manual_Of(s.S, 40050).path, "/suite/scribon_htman/index.htm");
}

TEST(QuorbarLoop, ClosingAsksAndNoKeepsTheToolbar) {
  platform::Script script;
  script.event(platform::Event{platform::Event_Close_Request, 0, 0}).box(platform::Answer_No)
      .event(platform::Event{platform::Event_Close_Request, 0, 0}).box(platform::Answer_Yes);
  Session s("loop", script);
  ASSERT_EQ(Main_Quorbar({}), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Do you really want to quit the Tavrel Suite toolbar ?",
                                                   "Do you really want to quit the Tavrel Suite toolbar ?"}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_TRUE(fs::exists(s.settings()));  // written at the normal end
  EXPECT_EQ(platform::window(0), nullptr);  // and the window closed
}

TEST(QuorbarDimensions, TemplateValuesAsTheRefinementProgramReadsThem) {
  auto& J = tavrel::job::Current();
  platform::Script script;
  script.dialog(Dimension_Dialog, {{1048, "70000"}, {1049, "1234567"}, {1052, "0.8"}}, 1);
  Session s("dim", script);
  s.S.dim_path = "tavrel.dim";
  Write_Tavrel_Dim(s.S);
  const std::string text = read_file(s.dir / "tavrel.dim");
  EXPECT_EQ(text,
            "MaxPOINT  =  70000    ! Maximum number of data points per pattern\n"
            "MaxREFLX  =1234567    ! Maximum number of reflections\n"
            "MaxPARAM  =    300    ! Maximum number of free parameters\n"
            "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
            "shorten   =  0.800    ! Control the size of the window corresponding to the wtavrel program\n");
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  tavrel::Read_Dimension_File(tavrel::job::Current());
  J.Status.Message_Output = nullptr;
  EXPECT_EQ(J.Run_Dimensions.MaxPOINT, 70000);
  EXPECT_EQ(J.Run_Dimensions.MaxREFLX, 1234567);
  EXPECT_EQ(J.Run_Dimensions.MaxPARAM, 300);
  EXPECT_EQ(J.Run_Dimensions.MaxOVERL, 2000);

  // Read back: the dialog shows what was written; Cancel leaves the file as it was.
  platform::Script cancel;
  cancel.dialog(Dimension_Dialog, {{1048, "5"}}, 2);
  platform::use_scripted_backend(cancel);
  Write_Tavrel_Dim(s.S);
  EXPECT_EQ(read_file(s.dir / "tavrel.dim"), text);
  std::vector<std::string> lines;
  Dimension_Values v;
  Read_Dimension_Lines("tavrel.dim", lines, v);
  EXPECT_EQ(v.max_point, 70000);
  EXPECT_DOUBLE_EQ(v.shorten, 0.8);
}

// A fraction that is no number is refused saying why and the dialog comes back; Cancel then
// leaves the file as it was, and a number typed at the second showing is written.
TEST(QuorbarDimensions, AFractionThatIsNoNumberIsRefusedSayingWhy) {
  for (const bool mended : {false, true}) {
    SCOPED_TRACE(mended);
    platform::Script script;
    script.dialog(Dimension_Dialog, {{1052, "abc"}}, 1).box();
    script.dialog(Dimension_Dialog, {{1052, " 0.9 "}}, mended ? 1 : 2);
    Session s(mended ? "dim_mended" : "dim_refused", script);
    s.S.dim_path = "tavrel.dim";
    Write_Tavrel_Dim(s.S);
    EXPECT_EQ(box_texts(), std::vector<std::string>{
                               "Fractional size of the windows reserved for wtavrel: \"abc\" is not a number"});
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    std::vector<std::string> lines;
    Dimension_Values v;
    Read_Dimension_Lines("tavrel.dim", lines, v);
    EXPECT_EQ(fs::exists(s.dir / "tavrel.dim"), mended);
    if (mended) {
      EXPECT_DOUBLE_EQ(v.shorten, 0.9);
    }
  }
}

TEST(QuorbarDimensions, OwnLinesKeepTheirTextAndOddLinesTheirValues) {
  Session s("dimlines");
  write_file(s.dir / "tavrel.dim",
             "MaxPOINT=   100 pts  ! points\n"
             "MaxREFLX = bad ! reflections\n"
             "MaxPARAM = 7 no comment\n"
             "MaxOVERL=9!\n");
  std::vector<std::string> lines;
  Dimension_Values v;
  Read_Dimension_Lines("tavrel.dim", lines, v);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(v.max_point, 100);  // a free-format read takes the first item
  EXPECT_EQ(v.max_reflx, 20000);
  EXPECT_EQ(v.max_param, 300);
  EXPECT_DOUBLE_EQ(v.shorten, 0.7);
  v.max_point = 12345678;  // wider than its field: the line stays
  v.max_reflx = 42;
  v.max_param = 8;
  v.max_overl = 3;
  EXPECT_EQ(Dimension_Text(lines, v),
            (std::vector<std::string>{"MaxPOINT=   100 pts  ! points", "MaxREFLX =  42 ! reflections",
                                      "MaxPARAM = 7 no comment", "MaxOVERL=9!"}));
}

TEST(QuorbarFailures, MissingProgramAndUnwritableSettingsAreNotFatal) {
  platform::Script script;
  script.box();
  Session s("failures", script);
  // A program that is not there starts nothing, without a word.
  platform::Scripted.run_processes = true;
  s.S.settings.refinement = "wquorbar-no-such-program";
  Quorbar_Dispatch(s.S, 40104);
  platform::Scripted.run_processes = false;
  EXPECT_TRUE(box_texts().empty());

  // HOME is a file: the settings folder cannot be made; the run goes on.
  write_file(s.dir / "home-file", "x\n");
  setenv("HOME", (s.dir / "home-file").c_str(), 1);
  EXPECT_FALSE(Write_Quorbar_Settings(s.S, ""));
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find(" => Error writing file: "), std::string::npos);

  // A dimension file that cannot be replaced (here a folder of that name): nothing is written,
  // what stood there stays, and no box is shown.
  fs::create_directories(s.dir / "tavrel.dim");
  write_file(s.dir / "tavrel.dim" / "inside", "kept\n");
  s.S.dim_path = (s.dir / "tavrel.dim").string();
  platform::Script dim;
  dim.dialog(Dimension_Dialog, {}, 1);
  platform::use_scripted_backend(dim);
  Write_Tavrel_Dim(s.S);
  EXPECT_EQ(read_file(s.dir / "tavrel.dim" / "inside"), "kept\n");
  EXPECT_TRUE(box_texts().empty());
}
