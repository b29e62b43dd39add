// The editor driven through the scripted backend: start-up, the examples opened, saved and read
// back by the refinement program's reader, unsaved data kept, files changed on disk, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/core/menu_state.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;
using namespace editor_test_support;


bool menu_enabled(int item) {
  const platform::Menu_Item* it = platform::Resources.menus[Root_Menu].item(item);
  return it != nullptr && !it->greyed;
}

// The model as the editor holds it, with what the run's reader leaves out: the data file of the
// header comment, the plot ranges and whether a global Chi2 is given.
struct Editor_Model {
  tavrel::testing::Model_Snapshot snapshot;
  std::vector<std::string> extras;
};

Editor_Model editor_model() {
  auto& J = tavrel::job::Current();
  Editor_Model m{numbered_snapshot(), {}};
  m.extras.push_back("data " + J.Status.File_Names(1) + J.Status.Data_Ext(1));
  m.extras.push_back("chi2 " + std::to_string(J.Control.Global_Chi2));
  // The plot range of a pattern goes into the file only where it is read (Rpa = 2 or |Ls2| = 4).
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Rpa == 2 || std::abs(J.Control.Ls2(p)) == 4)
      m.extras.push_back("range " + std::to_string(J.Control.X_Limit_1(p)) + " " + std::to_string(J.Control.X_Limit_2(p)));
  return m;
}

}  // namespace

// Every example: opened from the command line, saved, and the saved file read by the refinement
// program's reader gives the model that it reads from the original.
TEST(EditorFiles, EveryExampleOpensAndSavesToTheSameModel) {
  const auto files = example_control_files();
  ASSERT_GT(files.size(), 20u);
  for (const fs::path& example : files) {
    SCOPED_TRACE(example.string());
    const fs::path dir = scratch("example");
    fs::copy(example.parent_path(), dir, fs::copy_options::recursive);
    const std::string name = example.filename().string();
    fs::current_path(dir);
    provide_named_files(name);
    ASSERT_EQ(tavrel_read(name), "");
    const tavrel::testing::Model_Snapshot original = numbered_snapshot();
    fs::current_path(dir.parent_path());
    std::string saved;
    Editor_Model opened;
    {
      Session s(dir);
      Start_Editor(Scribon(), {name});
      ASSERT_TRUE(Session::boxes().empty()) << Session::boxes()[0].box.text;
      opened = editor_model();
      EXPECT_EQ(Scribon().Editor_State.File_Code, example.stem().string());
      EXPECT_FALSE(Model_Changed(Scribon()));
      EXPECT_TRUE(menu_enabled(Cmd::Save));
      ASSERT_TRUE(Menu_Command(Cmd::Save));
      ASSERT_TRUE(Session::boxes().empty()) << Session::boxes()[0].box.text;
      EXPECT_TRUE(Scribon().Editor_State.Saved);
      saved = read_file(dir / name);
      // Saving again writes the same text.
      Menu_Command(Cmd::Save);
      EXPECT_EQ(read_file(dir / name), saved);
    }
    fs::current_path(dir);
    ASSERT_EQ(tavrel_read(name), "") << saved;
    // The writer's columns round a few hand-written values in their last place (moments 3.2385).
    EXPECT_TRUE(tavrel::job::Current().Control.Aut);
    EXPECT_EQ(saved_model_differences(original, numbered_snapshot(), 2e-4),
              std::vector<std::string>{});
    fs::current_path(dir.parent_path());
    {
      // The editor reads from the saved file what it read from the original (the switches the
      // run sets for itself, such as Ls2, are not taken over).
      Session s(dir);
      Start_Editor(Scribon(), {name});
      ASSERT_TRUE(Session::boxes().empty()) << Session::boxes()[0].box.text;
      const Editor_Model again = editor_model();
      EXPECT_EQ(tavrel::testing::compare_snapshots(opened.snapshot, again.snapshot, 2e-4), std::vector<std::string>{})
          << saved;
      EXPECT_EQ(opened.extras, again.extras);
    }
    // The reader gives a file without a Chi2 comment the chi-square 1.0e8, which a save writes.
    EXPECT_NE(saved.find("Current global Chi2"), std::string::npos) << saved;
    tavrel::Deallocate_Global_Arrays(tavrel::job::Current());
  }
}

TEST(EditorStart, WindowMenusAndStatusWithoutAFile) {
  const fs::path dir = scratch("start");
  Session s(dir, platform::Script{}.menu(Cmd::Exit));
  tavrel::job::Current().Control.Pattern_Count = 1;  // as a fresh process has it, whatever job an earlier test read
  Start_Editor(Scribon(), {});
  EXPECT_EQ(Scribon().Status_Parts[0], " ");
  EXPECT_EQ(Scribon().Status_Parts[1], "Profiles:  1");
  // The window's status bar holds the five texts in five parts of their own (not one message,
  // which the menus' hints would wipe).
  const std::vector<platform::Status_Part>& parts = platform::Windows.at(0).status_parts;
  ASSERT_EQ(parts.size(), 5u);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    EXPECT_EQ(parts[k].width, k == 0 ? 6400 : 900) << k;
    EXPECT_EQ(parts[k].text, Scribon().Status_Parts[k]) << k;
  }
  EXPECT_FALSE(platform::Scripted.of("toolbar").empty());
  // The root window at 15,15 of the kit's size, and the main dialog its client area: shown once,
  // in the window, not as a window of its own.
  const platform::Window& root = platform::Windows.at(0);
  EXPECT_EQ(root.kind, platform::Window_Kind::Main);
  EXPECT_EQ(root.title, "Editor of PCR Files");
  EXPECT_EQ(root.menu, Root_Menu);
  EXPECT_EQ(std::pair(root.x, root.y), std::pair(15, 15));
  EXPECT_EQ(std::pair(root.width, root.height), std::pair(0, 0));
  std::vector<std::string> shown;
  for (const auto& r : platform::Scripted.of("dialog-show"))
    if (std::atoi(r.detail.c_str()) == Main_Dialog) shown.push_back(r.detail);
  EXPECT_EQ(shown, std::vector<std::string>{"181 Editor of PCR Files modeless main window"});
  ASSERT_NE(platform::loaded_dialog(Main_Dialog), nullptr);
  EXPECT_TRUE(platform::loaded_dialog(Main_Dialog)->main_bar);
  EXPECT_EQ(platform::loaded_dialog(Main_Dialog)->screen_x, -1);
  for (int item : {Cmd::Close, Cmd::Save, Cmd::Save_As, Cmd::Reload, Cmd::Print, Cmd::Editor_Popup,
                   Cmd::View_Pcr, Cmd::View_Out, Cmd::Tavrel, Cmd::User_Defined})
    EXPECT_FALSE(menu_enabled(item)) << item;
  EXPECT_TRUE(menu_enabled(Cmd::Open));
  // Exit without a model asks nothing.
  EXPECT_EQ(Run_Editor_Loop(Scribon()), 0);
  EXPECT_TRUE(Session::boxes().empty());
}

// The main dialog keeps its size, 519 x 208 units, and its fields their places on every screen,
// a narrow one too: the texts beside the buttons keep their width and their two lines.
TEST(EditorStart, MainDialogKeepsItsSizeOnEveryScreen) {
  const fs::path dir = scratch("screen");
  for (const int screen_width : {1600, 1024, 640, 320}) {
    Session s(dir);
    platform::Scripted.screen = {screen_width, screen_width * 3 / 4};
    Start_Editor(Scribon(), {});
    const platform::Dialog_Store* d = platform::loaded_dialog(Main_Dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::pair(d->width, d->height), std::pair(519, 208)) << screen_width;
    const platform::Field* group = d->field(1015);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text, "Information");
    EXPECT_EQ(std::pair(group->x, group->width), std::pair(208, 305)) << screen_width;
    for (const platform::Field& f : d->fields) {
      if (f.kind == platform::Field_Kind::Button) {
        EXPECT_EQ(std::pair(f.x, f.width), std::pair(216, 64)) << f.id;
      }
      if (f.kind == platform::Field_Kind::Label) {
        EXPECT_EQ(std::tuple(f.x, f.width, f.height), std::tuple(286, 221, 20)) << f.id << " " << screen_width;
      }
    }
  }
  fs::remove_all(dir);
}

TEST(EditorStart, CommandLineCodeAndMissingFile) {
  const fs::path dir = scratch("code");
  Session s(dir, platform::Script{}.box());
  const std::pair<std::string, std::string> cases[] = {
      {"/work/run/abc.def.pcr", "abc"}, {"abc", "abc"}, {"x.pcr", "x"}, {"run.1/test", "test"},
      // A path longer than 250 characters still gives the file named at its end.
      {"/" + std::string(260, 'd') + "/abc.pcr", "abc"}};
  for (const auto& [arg, code] : cases) {
    Get_Command_Line_Code(Scribon(), {arg});
    EXPECT_EQ(Scribon().Editor_State.File_Code, code) << arg;
  }
  Start_Editor(Scribon(), {"absent.pcr"});
  EXPECT_EQ(box_texts(), std::vector<std::string>{"The required input file wasn't found"});
  EXPECT_EQ(Scribon().Editor_State.File_Code, "");
  EXPECT_FALSE(menu_enabled(Cmd::Save));
}

TEST(EditorStart, OpenedFileEnablesTheCommandsAndShowsItsCounts) {
  const fs::path dir = scratch("opened");
  copy_example(dir);
  Session s(dir);
  Start_Editor(Scribon(), {"pbso4"});
  EXPECT_EQ(Scribon().Status_Parts[0], "pbso4");
  EXPECT_EQ(Scribon().Status_Parts[1], "Profiles:  1");
  EXPECT_EQ(Scribon().Status_Parts[2], "Phases:  1");
  for (int item : {Cmd::Close, Cmd::Save, Cmd::Save_As, Cmd::Reload, Cmd::View_Pcr})
    EXPECT_TRUE(menu_enabled(item)) << item;
  // The Editor menu offers the files of the code that exist.
  EXPECT_FALSE(menu_enabled(Cmd::View_Out));
}

namespace {

const std::string Unsaved_Question = "The control data of pbso4.pcr were changed.\r\nSave them before they are lost?";

// A command that drops the data held: the script steps that reach its question and those that
// follow the answer, how it is run, and whether it went on (with the edits dropped).
struct Dropping_Command {
  const char* name;
  std::function<void(platform::Script&, const fs::path& dir)> before;
  std::function<void(platform::Script&, const fs::path& dir, int answer)> after;
  std::function<void()> run;
  std::function<bool(const fs::path& dir)> went_on;
};

constexpr int Template = 213, Template_Ok = 1, Template_Cancel = 2, Template_Ascii = 1456;

// A scratch folder with pbso4.pcr, a second control file other.pcr and the structure files
// of the imports, all of the stem "small".
fs::path unsaved_folder(const std::string& name) {
  const fs::path dir = scratch(name);
  copy_example(dir);
  copy_example(dir, "other.pcr");
  write_file(dir / "small.ins", "TITL Small\nCELL 0.71073 5 6 7 90 90 90\nLATT 1\nSFAC C\nUNIT 1\nC1 1 0.1 0.2 0.3 11 0.02\nEND\n");
  write_file(dir / "small.cif",
             "data_t\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 5.0\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "_symmetry_space_group_name_H-M 'P 4/m m m'\n"
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nO1 0.0 0.5 0.3\n");
  write_file(dir / "small.txt", "title T\ncell 5 5 5 90 90 90\nspgr P 1\natom O1 O 0 0 0\n");
  return dir;
}

const std::vector<Dropping_Command>& dropping_commands() {
  const auto loop = [] { EXPECT_EQ(Run_Editor_Loop(Scribon()), 0); };
  // An exit goes on by ending the loop; after Cancel the loop goes on to a second exit, whose
  // question is answered No.
  const auto exit_after = [](platform::Script& s, const fs::path&, int answer) {
    if (answer == platform::Answer_Cancel) s.menu(Cmd::Exit).box(platform::Answer_No);
  };
  const auto exited = [](const fs::path&) { return box_texts().size() <= 1; };
  const auto imported = [](const fs::path& dir) { return Scribon().Editor_State.File_Code == (dir / "small").string(); };
  // A menu import: its selector, the question, then the template (Cancel keeps the import).
  const auto menu_import = [](const char* file) {
    return [file](platform::Script& s, const fs::path& dir) { s.file((dir / file).string()); };
  };
  const auto template_closed = [](platform::Script& s, const fs::path&, int) { s.push(Template, Template_Cancel); };
  static const std::vector<Dropping_Command> commands{
      {"File > Exit", [](platform::Script& s, const fs::path&) { s.menu(Cmd::Exit); }, exit_after, loop, exited},
      {"Exit of the menu bar", [](platform::Script& s, const fs::path&) { s.menu(Cmd::Exit_Bar); }, exit_after, loop, exited},
      {"close button", [](platform::Script& s, const fs::path&) { s.event(platform::Event{platform::Event_Close_Request, 0}); },
       exit_after, loop, exited},
      {"Open", [](platform::Script&, const fs::path&) {},
       [](platform::Script& s, const fs::path& dir, int answer) {
         if (answer != platform::Answer_Cancel) s.file((dir / "other.pcr").string());
       },
       [] { Menu_Command(Cmd::Open); },
       [](const fs::path& dir) { return Scribon().Editor_State.File_Code == (dir / "other").string(); }},
      {"New", [](platform::Script&, const fs::path&) {}, [](platform::Script&, const fs::path&, int) {},
       [] { Menu_Command(Cmd::New); },
       [](const fs::path&) { return Scribon().Editor_State.File_Code.empty() && tavrel::job::Current().Control.Nph == 0; }},
      {"Reload", [](platform::Script&, const fs::path&) {}, [](platform::Script&, const fs::path&, int) {},
       [] { Menu_Command(Cmd::Reload); },
       [](const fs::path&) { return !Model_Changed(Scribon()); }},
      {"CIF -> PCR", menu_import("small.cif"), template_closed, [] { Menu_Command(Cmd::Cif_Pcr); }, imported},
      {"INS -> PCR", menu_import("small.ins"), template_closed, [] { Menu_Command(Cmd::Ins_Pcr); }, imported},
      {"the template's Ascii import",
       [](platform::Script& s, const fs::path& dir) { s.push(Template, Template_Ascii).file((dir / "small.txt").string()); },
       template_closed, [] { Menu_Command(Cmd::Simple_Calc); }, imported},
      // OK without an import: a new data set of one pattern and one phase, under no code.
      {"the template's new data set", [](platform::Script& s, const fs::path&) { s.push(Template, Template_Ok); },
       [](platform::Script& s, const fs::path&, int answer) {
         if (answer == platform::Answer_Cancel) s.push(Template, Template_Cancel);  // the dialog stayed open
       },
       [] { Menu_Command(Cmd::Simple_Calc); },
       [](const fs::path&) { return Scribon().Editor_State.File_Code.empty() && tavrel::job::Current().Control.Nph == 1; }},
  };
  return commands;
}

}  // namespace

// Edits not saved are asked about before a command drops them (each Exit, the close button,
// Open, New, Reload and every import): Yes saves them to the file and goes on, No goes on
// without saving, Cancel keeps the edits and the file as they were. Without edits nothing is
// asked and the command goes on.
TEST(EditorUnsaved, EveryCommandThatDropsTheEditsAsksFirst) {
  struct Answer {
    const char* name;
    bool edited;
    int answer;  // not edited: no question expected
  };
  const Answer answers[] = {{"not edited", false, -1},
                            {"Yes", true, platform::Answer_Yes},
                            {"No", true, platform::Answer_No},
                            {"Cancel", true, platform::Answer_Cancel}};
  for (const Dropping_Command& c : dropping_commands())
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(c.name) + ", " + a.name);
      const fs::path dir = unsaved_folder("unsaved");
      const std::string original = read_file(dir / "pbso4.pcr");
      {
        platform::Script script;
        c.before(script, dir);
        if (a.edited) script.box(a.answer);
        c.after(script, dir, a.answer);
        Session s(dir, script);
        Start_Editor(Scribon(), {"pbso4"});
        if (a.edited) tavrel::job::Current().Control.Title = "Edited title";
        c.run();
        EXPECT_EQ(platform::Scripted.remaining(), 0u);
        const auto boxes = Session::boxes();
        if (!a.edited) {
          EXPECT_EQ(box_texts(), std::vector<std::string>{});
        } else {
          ASSERT_FALSE(boxes.empty());
          EXPECT_EQ(boxes[0].box.text, Unsaved_Question);
          EXPECT_EQ(boxes[0].box.buttons, platform::Buttons_Yes_No_Cancel);
          EXPECT_EQ(boxes[0].box.title, "Unsaved Changes");
        }
        if (a.answer == platform::Answer_Cancel) {
          EXPECT_FALSE(c.went_on(dir));
          EXPECT_EQ(tavrel::job::Current().Control.Title, "Edited title");
          EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
          EXPECT_TRUE(Model_Changed(Scribon()));
        } else {
          EXPECT_TRUE(c.went_on(dir));
        }
      }
      const std::string text = read_file(dir / "pbso4.pcr");
      if (a.answer == platform::Answer_Yes) EXPECT_EQ(text.substr(0, text.find('\n')), "Edited title");
      else EXPECT_EQ(text, original);
      fs::remove_all(dir);
    }
}

// Yes whose save does not happen drops nothing: a new control file whose name selector is
// cancelled, and a file that cannot be written (the failure shown), keep the edits held and
// the command does not go on.
TEST(EditorUnsaved, ASaveThatDoesNotHappenDropsNothing) {
  for (const bool new_file : {true, false}) {
    for (const Dropping_Command& c : dropping_commands()) {
      // Reload with no code reads nothing and drops nothing.
      if (new_file && std::string(c.name) == "Reload") continue;
      SCOPED_TRACE(std::string(c.name) + (new_file ? ", a new file, the selector cancelled" : ", the write failing"));
      const fs::path dir = unsaved_folder("unsaved_kept");
      const std::string original = read_file(dir / "pbso4.pcr");
      std::string code;
      {
        platform::Script script;
        c.before(script, dir);
        script.box(platform::Answer_Yes);
        if (new_file) script.cancel_file();
        else script.box();  // the failure
        c.after(script, dir, platform::Answer_Cancel);
        Session s(dir, script);
        Start_Editor(Scribon(), {"pbso4"});
        if (new_file) New_Control_File(Scribon());
        else Scribon().Editor_State.File_Code = (dir / "no_such_folder" / "pbso4").string();
        code = Scribon().Editor_State.File_Code;
        tavrel::job::Current().Control.Title = "Edited title";
        c.run();
        EXPECT_EQ(platform::Scripted.remaining(), 0u);
        const auto texts = box_texts();
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0], new_file ? "The control data of the new control file were changed.\r\nSave them before they are lost?"
                                     : "The control data of " + code + ".pcr were changed.\r\nSave them before they are lost?");
        if (!new_file) {
          ASSERT_GE(texts.size(), 2u);
          EXPECT_NE(texts[1].find("Error writing file"), std::string::npos) << texts[1];
        }
        EXPECT_EQ(tavrel::job::Current().Control.Title, "Edited title");
        EXPECT_EQ(Scribon().Editor_State.File_Code, code);
        EXPECT_TRUE(Model_Changed(Scribon()));
      }
      EXPECT_EQ(read_file(dir / "pbso4.pcr"), original);
      fs::remove_all(dir);
    }
  }
}

// Close saves first unless Save saved since the file was read: an unchanged file is rewritten
// once, after Save nothing is written again, Save As does not count as a save, and a new data
// set whose name selector is cancelled is closed unsaved. Each case puts a stand-in text on
// disk before closing, to see whether Close wrote the file.
TEST(EditorFiles, CloseSavesUnlessSavedSinceReading) {
  struct Case {
    const char* what;
    std::function<void()> before;
    bool rewritten;
  };
  const Case cases[] = {
      {"opened, unchanged", [] {}, true},
      {"saved", [] { ASSERT_TRUE(Save_Control_File(Scribon())); }, false},
      {"saved as, the selector cancelled", [] { Save_Control_File_As(Scribon()); }, true},
      {"saved, then reloaded", [] { ASSERT_TRUE(Save_Control_File(Scribon())); Reload_Control_File(Scribon()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("close");
    copy_example(dir);
    {
      Session s(dir, platform::Script{}.cancel_file());
      Start_Editor(Scribon(), {"pbso4"});
      c.before();
      write_file(dir / "pbso4.pcr", "stand-in\n");
      Close_Control_File(Scribon());
      EXPECT_EQ(box_texts(), std::vector<std::string>{});
      EXPECT_EQ(Scribon().Editor_State.File_Code, "");
      EXPECT_EQ(Scribon().Status_Parts[0], " ");
      EXPECT_EQ(Scribon().Status_Parts[1], "Profiles:  0");
      EXPECT_EQ(Scribon().Status_Parts[2], "Phases:  0");
      EXPECT_FALSE(menu_enabled(Cmd::Save));
    }
    const std::string text = read_file(dir / "pbso4.pcr");
    EXPECT_EQ(text != "stand-in\n", c.rewritten) << text;
    if (c.rewritten) {
      EXPECT_EQ(text.substr(0, text.find('\n')), "PbSO4 X-ray round robin, Cu Ka1/Ka2, Bragg-Brentano");
    }
    fs::remove_all(dir);
  }
  {
    SCOPED_TRACE("new, the name selector cancelled");
    const fs::path dir = scratch("close_new");
    {
      Session s(dir, platform::Script{}.cancel_file());
      Start_Editor(Scribon(), {});
      New_Control_File(Scribon());
      Close_Control_File(Scribon());
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      EXPECT_FALSE(menu_enabled(Cmd::Save));
    }
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
  }
}

// A save on Close that cannot be written is shown, and the file stays open with its data:
// closing anyway would drop them.
TEST(EditorFiles, CloseKeepsTheDataWhenTheSaveFails) {
  const fs::path dir = scratch("close_fails");
  copy_example(dir);
  {
    Session s(dir, platform::Script{}.box());
    Start_Editor(Scribon(), {"pbso4"});
    const std::string code = (dir / "no_such_folder" / "pbso4").string();
    Scribon().Editor_State.File_Code = code;
    Close_Control_File(Scribon());
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("Error writing file"), std::string::npos) << box_texts()[0];
    EXPECT_EQ(Scribon().Editor_State.File_Code, code);
    EXPECT_EQ(tavrel::job::Current().Control.Pattern_Count, 1);
    EXPECT_EQ(tavrel::job::Current().Control.Nph, 1);
    EXPECT_TRUE(menu_enabled(Cmd::Save));
  }
  fs::remove_all(dir);
}

// A new control file: Save asks for a name and writes an empty control file titled "COMM".
TEST(EditorFiles, NewThenSaveAsksForTheName) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("new");
  Session s(dir, platform::Script{}.file((dir / "fresh.pcr").string()));
  Start_Editor(Scribon(), {});
  // Nothing held before reaches the new data: not the phase line's third value, nor the
  // settings of the global search, nor the rotation of a multipolar atom's frame (which a
  // multipolar atom added later would write), all of which the refinement program's reset
  // leaves alone.
  J.Control.Phase_Flags(1).Ang = 2;
  J.Control.T_ini = 5.0;
  J.Control.NumTemps = 3;
  J.Control.NAlgor = 1;
  J.Control.Multipole_Frame_Lines(1).Angle = 30.0;
  J.Control.Multipole_Frame_Lines(1).Axis = {1.0, 0.0, 0.0};
  New_Control_File(Scribon());
  EXPECT_EQ(J.Control.Phase_Flags(1).Ang, 0);
  EXPECT_EQ(J.Control.T_ini, 0.0);
  EXPECT_EQ(J.Control.NumTemps, 0);
  EXPECT_EQ(J.Control.NAlgor, 0);
  EXPECT_EQ(J.Control.Multipole_Frame_Lines(1).Angle, 0.0);
  EXPECT_EQ(J.Control.Multipole_Frame_Lines(1).Axis, tavrel::Multipole_Frame_Line{}.Axis);
  EXPECT_TRUE(Scribon().Editor_State.New_File);
  EXPECT_EQ(Scribon().Status_Parts[1], "Profiles:  0");
  EXPECT_EQ(Scribon().Status_Parts[2], "Phases:  0");
  EXPECT_TRUE(menu_enabled(Cmd::Save));
  ASSERT_TRUE(Save_Control_File(Scribon()));
  EXPECT_EQ(Scribon().Editor_State.File_Code, (dir / "fresh").string());
  const std::string text = read_file(dir / "fresh.pcr");
  EXPECT_EQ(text.substr(0, 4), "COMM");
}

// The Open, CIF and Ascii selectors start in the folder last chosen.
TEST(EditorFiles, SelectorsStartInTheFolderLastChosen) {
  const fs::path dir = scratch("start");
  copy_example(dir);
  fs::create_directories(dir / "other");
  struct Case {
    const char* name;
    void (*select)(Scribon_State&);
    const char* tail;  // what follows the folder in the selector's initial name
  };
  const Case cases[] = {{"open", Select_And_Open, "/*.pcr"},
                        {"cif", Select_Cif_File, "/*.cif"},
                        {"ascii", Select_Ascii_File, "/*.*"}};
  // With none chosen yet, the name is the separator and the pattern alone.
  for (const Case& c : cases)
    for (const bool chosen_before : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (chosen_before ? " a folder chosen before" : " no folder chosen yet"));
      Session s(dir, platform::Script{}.cancel_file());
      Start_Editor(Scribon(), {"pbso4"});
      Scribon().Editor_State.LastDirectory = chosen_before ? (dir / "other").string() : "";
      std::string start;
      platform::Backend b = platform::backend();
      auto select = b.select_file;
      b.select_file = [select, &start](const platform::File_Request& r) {
        start = r.name;
        return select(r);
      };
      platform::set_backend(std::move(b));
      c.select(Scribon());
      EXPECT_EQ(start, (chosen_before ? (dir / "other").string() : std::string()) + c.tail);
      EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
    }
}

// A chosen control file that does not exist: the box, the code blanked, the data held kept, and
// the chosen folder is the working folder.
TEST(EditorFiles, AMissingFileChosenToOpenBlanksTheCode) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("open_missing");
  copy_example(dir);
  fs::create_directories(dir / "other");
  Session s(dir, platform::Script{}.file((dir / "other" / "absent.pcr").string()).box());
  Start_Editor(Scribon(), {"pbso4"});
  const std::string title = J.Control.Title;
  Select_And_Open(Scribon());
  EXPECT_EQ(box_texts(), std::vector<std::string>{"The required input file wasn't found"});
  EXPECT_EQ(Scribon().Editor_State.File_Code, "");
  EXPECT_EQ(Scribon().Editor_State.LastDirectory, (dir / "other").string());
  EXPECT_EQ(J.Control.Title, title);
  EXPECT_EQ(fs::current_path(), dir / "other");
}

// Save As cancelled writes the control data under the current code again; it keeps Saved.
TEST(EditorFiles, SaveAsCancelledRewritesTheCurrentFile) {
  const fs::path dir = scratch("saveas");
  copy_example(dir);
  Session s(dir, platform::Script{}.cancel_file().file((dir / "copy.pcr").string()));
  Start_Editor(Scribon(), {"pbso4"});
  tavrel::job::Current().Control.Title = "Edited";
  Save_Control_File_As(Scribon());
  EXPECT_EQ(read_file(dir / "pbso4.pcr").substr(0, 6), "Edited");
  EXPECT_FALSE(Scribon().Editor_State.Saved);
  EXPECT_FALSE(Model_Changed(Scribon()));
  Save_Control_File_As(Scribon());
  EXPECT_EQ(Scribon().Editor_State.File_Code, (dir / "copy").string());
  EXPECT_EQ(Scribon().Editor_State.LastDirectory, dir.string());
  // The same data, the header naming the code they are now held under.
  std::string expected = read_file(dir / "pbso4.pcr");
  const auto at = expected.find("PCR-file: pbso4\n");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, 15, "PCR-file: " + (dir / "copy").string());
  EXPECT_EQ(read_file(dir / "copy.pcr"), expected);
}

// A name chosen without extension in a folder with a dot in its name is the code as chosen: cut
// at the folder's dot it would be v1 beside that folder, another job's file that Open would read
// and Save write over.
TEST(EditorFiles, AChosenNameIsCutOnlyAtItsOwnDot) {
  const fs::path dir = scratch("dotted_folder");
  const fs::path folder = dir / "v1.2";
  fs::create_directories(folder);
  copy_example(folder);
  write_file(dir / "v1.pcr", "another job\n");
  struct Case {
    const char* name;
    void (*command)(Scribon_State&);
    const char* chosen;
    bool held;  // started on the file of the folder
  };
  const Case cases[] = {{"open", Select_And_Open, "pbso4", false},
                        {"save a new file", [](Scribon_State& E) { New_Control_File(E); Save_Control_File(E); }, "new", false},
                        {"save as", Save_Control_File_As, "new", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path chosen = folder / c.chosen;
    fs::remove(folder / "new.pcr");
    Session s(folder, platform::Script{}.file(chosen.string()).box());  // a box answered, should one show
    Start_Editor(Scribon(), c.held ? std::vector<std::string>{"pbso4"} : std::vector<std::string>{});
    c.command(Scribon());
    EXPECT_EQ(Scribon().Editor_State.File_Code, chosen.string());
    EXPECT_TRUE(box_texts().empty());
    EXPECT_TRUE(fs::exists(chosen.string() + ".pcr"));
    EXPECT_EQ(read_file(dir / "v1.pcr"), "another job\n");
  }
  fs::remove_all(dir);
}

// A file that fails to read leaves the model, code and folder as they were and shows the
// reader's message naming the line.
TEST(EditorFiles, AFileThatFailsToReadLeavesTheCurrentModel) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("failed");
  copy_example(dir);
  fs::create_directories(dir / "elsewhere");
  std::string bad = read_file(dir / "pbso4.pcr");
  const auto at = bad.find("   0   5   1  20");
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, 16, "   0   x   1  20");
  write_file(dir / "elsewhere" / "broken.pcr", bad);
  // The changes are not saved (No), then the chosen file fails: the edited model stays.
  Session s(dir, platform::Script{}
                     .box(platform::Answer_No)
                     .file((dir / "elsewhere" / "broken.pcr").string())
                     .box()
                     .box(platform::Answer_No)  // reload: the changes are not saved
                     .box());
  Start_Editor(Scribon(), {"pbso4"});
  J.Control.Title = "Edited but kept";
  const auto before = tavrel::testing::take_snapshot();
  Select_And_Open(Scribon());
  const auto texts = box_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[1].find("Please check your input file at line:"), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find("broken.pcr"), std::string::npos) << texts[1];
  EXPECT_EQ(tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-6),
            std::vector<std::string>{});
  EXPECT_EQ(J.Control.Title, "Edited but kept");
  EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
  EXPECT_EQ(fs::current_path(), dir);
  EXPECT_EQ(Scribon().Status_Parts[0], "pbso4");
  // The same for a reload of the file broken on disk, which keeps the stamp of the file.
  const auto stamp = Scribon().Editor_State.Pcr_Stamp;
  fs::copy_file(dir / "elsewhere" / "broken.pcr", dir / "pbso4.pcr", fs::copy_options::overwrite_existing);
  Reload_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 4u);
  EXPECT_NE(box_texts()[3].find("pbso4.pcr"), std::string::npos) << box_texts()[3];
  EXPECT_EQ(Scribon().Editor_State.Pcr_Stamp, stamp);
  EXPECT_EQ(tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-6),
            std::vector<std::string>{});
  EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
}

// A file that fails to read, chosen while data without a file (New) or saved under another name
// (Save As) are held, gives those data back under their own code: not under the code of the
// file read before them, over which Close or a run would then save them.
TEST(EditorFiles, AFailedOpenGivesTheHeldDataBackUnderTheirOwnCode) {
  const fs::path dir = scratch("failed_code");
  copy_example(dir);
  std::string bad = read_file(dir / "pbso4.pcr");
  const auto at = bad.find("   0   5   1  20");
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, 16, "   0   x   1  20");
  write_file(dir / "broken.pcr", bad);
  const std::string original = read_file(dir / "pbso4.pcr");
  Session s(dir, platform::Script{}
                     .file((dir / "broken.pcr").string())
                     .box()
                     .cancel_file()  // Close: the name of the new data is not given
                     .file((dir / "other.pcr").string())
                     .file((dir / "broken.pcr").string())
                     .box());
  Start_Editor(Scribon(), {"pbso4"});
  New_Control_File(Scribon());
  Select_And_Open(Scribon());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(Scribon().Editor_State.File_Code, "");
  Close_Control_File(Scribon());
  EXPECT_EQ(read_file(dir / "pbso4.pcr"), original);
  // Opened again and saved as other.pcr: a failed open keeps the data under other.
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  Save_Control_File_As(Scribon());
  ASSERT_EQ(Scribon().Editor_State.File_Code, (dir / "other").string());
  Select_And_Open(Scribon());
  ASSERT_EQ(box_texts().size(), 2u);
  EXPECT_EQ(Scribon().Editor_State.File_Code, (dir / "other").string());
}

// Another program rewrites the control file: the question comes once per change; an older
// copy raises none; the same second with another size does.
TEST(EditorFiles, AFileChangedOnDiskIsOfferedForReload) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("external");
  copy_example(dir);
  const fs::path pcr = dir / "pbso4.pcr";
  const auto t0 = fs::last_write_time(pcr);
  Session s(dir, platform::Script{}.box(platform::Answer_No).box(platform::Answer_Yes));
  Start_Editor(Scribon(), {"pbso4"});
  const std::string question = "The PCR File was modified by external program\r\nRe-load PCR File?";
  EXPECT_EQ(question.size(), 64u);
  External_Change_Check(Scribon());
  EXPECT_TRUE(Session::boxes().empty());
  // Rewritten later by another program: offered once; declined, not offered again.
  std::string text = read_file(pcr);
  const std::string retitled = "Rewritten" + text.substr(text.find('\n'));
  write_file(pcr, retitled);
  fs::last_write_time(pcr, t0 + std::chrono::seconds(10));
  External_Change_Check(Scribon());
  External_Change_Check(Scribon());
  ASSERT_EQ(box_texts(), std::vector<std::string>{question});
  EXPECT_NE(J.Control.Title.substr(0, 9), "Rewritten");
  // An older copy raises no question.
  fs::last_write_time(pcr, t0 - std::chrono::seconds(100));
  External_Change_Check(Scribon());
  EXPECT_EQ(box_texts().size(), 1u);
  // The same second with another size: offered; Yes reads the file.
  fs::last_write_time(pcr, t0 + std::chrono::seconds(10));
  Scribon().Editor_State.Pcr_Stamp = File_Stamp(pcr.string());
  write_file(pcr, retitled + "!\n");
  fs::last_write_time(pcr, t0 + std::chrono::seconds(10));
  External_Change_Check(Scribon());
  EXPECT_EQ(box_texts().size(), 2u);
  EXPECT_EQ(J.Control.Title.substr(0, 9), "Rewritten");
  External_Change_Check(Scribon());
  EXPECT_EQ(box_texts().size(), 2u);
}

// The unsaved data shown in the built-in viewer: the viewer closes on a close request and no
// Unsaved.pcr stays behind.
TEST(EditorFiles, ViewingTheUnsavedDataLeavesNoFile) {
  const fs::path dir = scratch("view");
  copy_example(dir);
  Session s(dir, platform::Script{}.event(platform::Event{platform::Event_Close_Request, 0, 1}));  // the viewer's
  Start_Editor(Scribon(), {"pbso4"});
  tavrel::job::Current().Control.Title = "Shown, not saved";
  View_Unsaved_Control_File(Scribon());
  EXPECT_FALSE(fs::exists(dir / "Unsaved.pcr"));
  EXPECT_TRUE(Model_Changed(Scribon()));
  bool shown = false;
  for (const auto& [h, w] : platform::Windows)
    if (w.title == "External Scribon Text Editor") shown = true;
  EXPECT_FALSE(shown);  // closed again
}

// While the built-in viewer shows a file, every message is discarded until a close request
// closes the viewer; the main loop then goes on.
TEST(EditorFiles, TheViewerDiscardsMessagesUntilAClose) {
  const fs::path dir = scratch("view_other");
  copy_example(dir);
  Session s(dir, platform::Script{}
                     .menu(Cmd::View_Pcr)
                     .menu(Cmd::Save)
                     .event(platform::Event{platform::Event_Close_Request, 0, 1})
                     .menu(Cmd::Exit)
                     .box(platform::Answer_No));  // not saved at the exit either
  Start_Editor(Scribon(), {"pbso4"});
  const std::string before = read_file(dir / "pbso4.pcr");
  tavrel::job::Current().Control.Title = "Not saved while viewing";
  Run_Editor_Loop(Scribon());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(read_file(dir / "pbso4.pcr"), before);
  for (const auto& [h, w] : platform::Windows) EXPECT_NE(w.title, "External Scribon Text Editor");
}

namespace {

// pbso4.pcr with its pattern line's Nba (20) replaced.
void write_pbso4_with_nba(const fs::path& file, const std::string& nba) {
  std::string text = read_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr");
  const auto at = text.find("   0   5   1  20");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 16, "   0   5   1" + nba);
  write_file(file, text);
}

}  // namespace

// The editor holds at most 200 background points a pattern; a negative count keeps its sign
// through a save.
TEST(EditorReading, BackgroundPointLimitAndSign) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("background");
  write_pbso4_with_nba(dir / "many.pcr", " 201");
  write_pbso4_with_nba(dir / "negative.pcr", " -20");
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"many"});
  const auto texts = box_texts();
  ASSERT_EQ(texts.size(), 1u);
  // The reader's lines, each without its trailing blanks, joined by carriage returns; the last
  // names the file and the line.
  EXPECT_EQ(texts[0].substr(0, texts[0].find('\r')), "         Number of backg. points/pattern: 201");
  EXPECT_NE(texts[0].find("\r Maximum Number of backg. points/pattern: 200\r Too many background points\r"),
            std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("many.pcr"), std::string::npos) << texts[0];
  Scribon().Editor_State.File_Code = "negative";
  Open_Control_File(Scribon());
  EXPECT_EQ(box_texts().size(), 1u);
  // In memory Nba carries its sign, through a save and a reload.
  EXPECT_EQ(J.Control.Nba(1), -20);
  EXPECT_EQ(J.Control.Nba_Sign(1), -1);
  ASSERT_TRUE(Save_Control_File(Scribon()));
  EXPECT_EQ(J.Control.Nba(1), -20);
  EXPECT_EQ(J.Control.Nba_Sign(1), -1);
  Reload_Control_File(Scribon());
  EXPECT_EQ(J.Control.Nba(1), -20);
  ASSERT_TRUE(Save_Control_File(Scribon()));
  EXPECT_EQ(J.Control.Nba(1), -20);
  // The refinement program reads the saved file with the same sign.
  ASSERT_EQ(tavrel_read("negative.pcr"), "");
  EXPECT_EQ(J.Control.Nba(1), 20);
  EXPECT_EQ(J.Control.Nba_Sign(1), -1);
}

// A classical file without a Chi2 comment, with Ls2 0 and a plot-range line: the chi-square is
// the reader's 1.0e8, the data file is not taken from the header comment, the range line is
// not read (as the refinement program does not read it) and the plotted pattern gets Ls2 4.
TEST(EditorReading, HeaderCommentsRangeLineAndLs2AsTheReaderLeavesThem) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("header_comments");
  copy_example(dir);
  std::string text = read_file(dir / "pbso4.pcr");
  const auto at = text.find("! Files => DAT-file:");
  ASSERT_NE(at, std::string::npos);
  write_file(dir / "chi2.pcr", text.substr(0, at) + "! Current global Chi2 (Bragg contrib.) =      12.5\n" + text.substr(at));
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  const double run_x1 = J.Control.X_Limit_1(1), run_x2 = J.Control.X_Limit_2(1);
  Session s(dir);
  Start_Editor(Scribon(), {"pbso4"});
  ASSERT_TRUE(box_texts().empty());
  EXPECT_EQ(J.Control.Global_Chi2, 1.0e8);
  EXPECT_EQ(J.Status.File_Names(1).find_first_not_of(' '), std::string::npos) << J.Status.File_Names(1);
  EXPECT_EQ(J.Control.Ls2(1), 4);
  EXPECT_EQ(J.Control.X_Limit_1(1), run_x1);
  EXPECT_EQ(J.Control.X_Limit_2(1), run_x2);
  EXPECT_NE(J.Control.X_Limit_2(1), 160.0);
  Scribon().Editor_State.File_Code = "chi2";
  Open_Control_File(Scribon());
  ASSERT_TRUE(box_texts().empty());
  EXPECT_EQ(J.Control.Global_Chi2, 12.5);
}

// The editor reads no data: a data file that exists but cannot be read as one is accepted; a
// missing one is refused with the reader's message.
TEST(EditorReading, TheDataFileNeedOnlyExist) {
  const fs::path dir = scratch("data_exists");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks", dir, fs::copy_options::recursive);
  fs::remove(dir / "pbso4_banks.dat");
  fs::create_directory(dir / "pbso4_banks.dat");
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"twobanks"});
  EXPECT_TRUE(box_texts().empty()) << box_texts()[0];
  EXPECT_EQ(tavrel::job::Current().Control.Pattern_Count, 2);
  fs::remove(dir / "pbso4_banks.dat");
  Open_Control_File(Scribon());
  const auto texts = box_texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, texts[0].find('\r')), " The data file: pbso4_banks.dat does not exist! -> Pattern#  1");
}

// A phase that includes the vectors -k (negative Nvk; here the magnetic phase 2) keeps its count
// through open and repeated saves.
TEST(EditorReading, MinusKVectorsKeepTheirCountThroughASave) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("minus_k");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic", dir, fs::copy_options::recursive);
  std::string text = read_file(dir / "mnofit.pcr");
  const std::string line = "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.00   1   7   0";
  const auto at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, line.size(), "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.00  -1   7   0");
  write_file(dir / "mnofit.pcr", text);
  fs::current_path(dir);
  provide_named_files("mnofit.pcr");
  ASSERT_EQ(tavrel_read("mnofit.pcr"), "");
  const int nvk = J.Control.Phase_Flags(2).Nvk;
  EXPECT_EQ(nvk, 2);
  fs::current_path(dir.parent_path());
  Session s(dir);
  Start_Editor(Scribon(), {"mnofit"});
  ASSERT_TRUE(Session::boxes().empty()) << Session::boxes()[0].box.text;
  EXPECT_EQ(J.Control.Phase_Flags(2).Nvk, nvk);
  ASSERT_TRUE(Save_Control_File(Scribon()));
  EXPECT_EQ(J.Control.Phase_Flags(2).Nvk, nvk);
  ASSERT_TRUE(Save_Control_File(Scribon()));
  ASSERT_EQ(tavrel_read("mnofit.pcr"), "");
  EXPECT_EQ(J.Control.Phase_Flags(2).Nvk, nvk);
}

// The Editor menu offers the files of the code that exist; an expose refreshes the status bar.
TEST(EditorStart, ViewMenuFollowsTheFilesOfTheCode) {
  const fs::path dir = scratch("view_menu");
  copy_example(dir);
  write_file(dir / "pbso4.out", "listing\n");
  write_file(dir / "pbso4_1.hkl", "reflections\n");
  write_file(dir / "other.sum", "summary\n");
  Session s(dir, platform::Script{}
                     .event(platform::Event{platform::Event_Expose, 0})
                     .menu(Cmd::Exit));
  Start_Editor(Scribon(), {"pbso4"});
  EXPECT_TRUE(menu_enabled(Cmd::View_Pcr));
  EXPECT_TRUE(menu_enabled(Cmd::View_Out));
  EXPECT_TRUE(menu_enabled(Cmd::View_Hkl));
  EXPECT_FALSE(menu_enabled(Cmd::View_Sum));
  EXPECT_FALSE(menu_enabled(Cmd::View_Dat));
  Scribon().Status_Parts = {};
  EXPECT_EQ(Run_Editor_Loop(Scribon()), 0);
  EXPECT_EQ(Scribon().Status_Parts[0], "pbso4");
  EXPECT_EQ(Scribon().Status_Parts[4].size(), 8u);
}

// A fatal check inside the reader (a resolution file's lookup table cut short) is shown as a
// read failure; the editor goes on with the model it held.
TEST(EditorReading, AFatalCheckOfANamedFileIsShownAndTheModelKept) {
  const fs::path dir = scratch("fatal");
  copy_example(dir);
  std::string text = read_file(fs::path(KSX_EXAMPLES_DIR) / "mno_tof" / "mnotoffit.pcr");
  const std::string flags = "  -1   9   2   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0\n";
  const auto at = text.find(flags);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, flags.size(), "  -1   9   2   0   0   0   0   0   0   0   0   5   0   0   0   1   0   0   0\nres.irf\n");
  write_file(dir / "tof.pcr", text);
  write_file(dir / "res.irf", "t\nLIST_SIG_GAM_ALF_BET_SHIFT 3\n0.5 1 2 3 4 5\n");
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"pbso4"});
  const auto before = tavrel::testing::take_snapshot();
  Scribon().Editor_State.File_Code = "tof";
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find("LOOKUP table"), std::string::npos) << box_texts()[0];
  EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
  EXPECT_EQ(tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-6),
            std::vector<std::string>{});
}

// A file that fails to read, opened or reloaded, leaves the model held as it was, in memory:
// nothing is written into the model's folder and nothing there is removed, not even an empty
// folder under a name a scratch copy of the model would take.
TEST(EditorReading, AFailedReadKeepsTheModelAndTouchesNoFileOfItsFolder) {
  const auto listing = [](const fs::path& d) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string garbage = "COMM broken\nnot a control line at all\n";
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"open", [&] {
         Scribon().Editor_State.File_Code = "broken";
         Open_Control_File(Scribon());
       }},
      {"reload", [&] {
         write_file("pbso4.pcr", garbage);
         Reload_Control_File(Scribon());
       }},
  };
  for (const auto& [name, fail] : cases) {
    SCOPED_TRACE(name);
    const fs::path dir = scratch("kept_" + name);
    const struct Removed {
      fs::path d;
      ~Removed() { fs::remove_all(d); }
    } removed{dir};
    copy_example(dir);
    write_file(dir / "broken.pcr", garbage);
    for (const char* n : {".scribon_kept.pcr", "pbso4.pcr.tmp0"}) fs::create_directory(dir / n);
    const auto files = listing(dir);
    Session s(dir, platform::Script{}.box());
    Start_Editor(Scribon(), {"pbso4"});
    const auto before = tavrel::testing::take_snapshot();
    const std::string baseline = Scribon().Files.Baseline_Text;
    fail();
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
    EXPECT_TRUE(Scribon().Files.Model_Loaded);
    EXPECT_EQ(Scribon().Files.Baseline_Text, baseline);
    EXPECT_EQ(tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-6),
              std::vector<std::string>{});
    EXPECT_EQ(listing(dir), files);
    for (const char* n : {".scribon_kept.pcr", "pbso4.pcr.tmp0"}) EXPECT_TRUE(fs::is_directory(dir / n)) << n;
  }
}

// With no model held, a file that fails to read keeps its code and its stamp, taken before the
// reading: rewritten later by another program, it is offered for reading again.
TEST(EditorFiles, AFailedOpenWithoutAModelKeepsTheStampOfTheFile) {
  const fs::path dir = scratch("failed_stamp");
  const struct Removed {
    fs::path d;
    ~Removed() { fs::remove_all(d); }
  } removed{dir};
  write_file(dir / "broken.pcr", "COMM broken\nnot a control line at all\n");
  Session s(dir, platform::Script{}.box().box(platform::Answer_No));
  Start_Editor(Scribon(), {});
  Scribon().Editor_State.File_Code = "broken";
  Open_Control_File(Scribon());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(Scribon().Editor_State.File_Code, "broken");
  EXPECT_EQ(Scribon().Editor_State.Pcr_Stamp, File_Stamp((dir / "broken.pcr").string()));
  const auto t0 = fs::last_write_time(dir / "broken.pcr");
  write_file(dir / "broken.pcr", "COMM broken again\nnot a control line at all\n");
  fs::last_write_time(dir / "broken.pcr", t0 + std::chrono::seconds(10));
  External_Change_Check(Scribon());
  ASSERT_EQ(box_texts().size(), 2u);
  EXPECT_EQ(box_texts()[1], "The PCR File was modified by external program\r\nRe-load PCR File?");
}

// Print sends the chosen file to the printer as plain text; a file that cannot be read is named
// in an error box.
TEST(EditorFiles, PrintSendsTheChosenFileAsText) {
  const fs::path dir = scratch("print");
  copy_example(dir);
  const std::string pcr = (dir / "pbso4.pcr").string();
  const std::string missing = (dir / "gone.out").string();
  Session s(dir, platform::Script{}.file(pcr).file(missing).box());
  Start_Editor(Scribon(), {"pbso4"});
  Print_File();
  const auto prints = platform::Scripted.of("print");
  ASSERT_EQ(prints.size(), 1u);
  std::ifstream in(pcr);
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(prints[0].detail, pcr + " -> printer scripted (" + std::to_string(lines) + " text lines)");
  // A file that cannot be printed is passed over without a box.
  const size_t boxes = platform::Scripted.of("box").size();
  Print_File();
  EXPECT_EQ(platform::Scripted.of("print").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("box").size(), boxes);
}

// New makes the arrays when none are made yet, also after a first file that failed before the
// reader made them; a second New makes them no more (what they hold stays).
TEST(EditorFiles, NewMakesTheArraysOnceWhenNoneAreMade) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("arrays");
  write_file(dir / "short.pcr", "COMM only a title\n");
  tavrel::Deallocate_Global_Arrays(J);
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {"short"});
  ASSERT_EQ(box_texts().size(), 1u);
  ASSERT_FALSE(tavrel::Global_Array_Allocated(J, "WGHT"));
  New_Control_File(Scribon());
  ASSERT_TRUE(tavrel::Global_Array_Allocated(J, "WGHT"));
  // The weighting records, which the defaults leave alone, show that they are not made again.
  J.Arrays.WGHT(1).Coeff[0] = 7.0;
  New_Control_File(Scribon());
  EXPECT_EQ(J.Arrays.WGHT(1).Coeff[0], 7.0);
}

// Save As renews the stamp from the file under the new code even when it could not be written:
// a file that appears there later is then no change of the file read.
TEST(EditorFiles, SaveAsRenewsTheStampAlsoWhenTheWriteFails) {
  const fs::path dir = scratch("saveas_fails");
  copy_example(dir);
  {
    const std::string chosen = (dir / "no_such_folder" / "copy.pcr").string();
    Session s(dir, platform::Script{}.file(chosen).box());
    Start_Editor(Scribon(), {"pbso4"});
    ASSERT_GE(Scribon().Editor_State.Pcr_Stamp[0], 1);
    Save_Control_File_As(Scribon());
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("Error writing file"), std::string::npos) << box_texts()[0];
    EXPECT_EQ(Scribon().Editor_State.File_Code, (dir / "no_such_folder" / "copy").string());
    EXPECT_EQ(Scribon().Editor_State.Pcr_Stamp[0], -1);
  }
  fs::remove_all(dir);
}
