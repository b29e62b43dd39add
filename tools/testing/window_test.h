// A fixture of the front-ends' window tests: a scratch folder of its own (Folder_Test), the
// program's resource file loaded from the source tree, the program started on a script of the
// scripted backend, and what that backend recorded read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/dialogs.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tools/testing/folder_test.h"

namespace tool_tests {

class Window_Test : public Folder_Test {
 protected:
  Window_Test(std::string prefix, std::string resource_file)
      : Folder_Test(std::move(prefix)), resource_file_(std::move(resource_file)) {}
  void SetUp() override {
    Folder_Test::SetUp();
    platform::Resources = {};
    ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/" + resource_file_, platform::Resources))
        << platform::Resource_Error_Text;
  }
  // The scripted backend on s, ended by a close request, with the kit reset: what the program
  // run next reads as its events. processes: the processes it starts are run for real.
  static void start_script(platform::Script s, bool processes = false) {
    platform::use_scripted_backend(std::move(s.event(platform::Event{platform::Event_Close_Request, 0})));
    platform::Scripted.run_processes = processes;
    pull_kit::Reset_Kit();
  }
  // The texts of the message boxes shown, or the details of the other records of a kind.
  static std::vector<std::string> of(const std::string& kind) {
    std::vector<std::string> v;
    for (const auto& r : platform::Scripted.of(kind)) v.push_back(kind == "box" ? r.box.text : r.detail);
    return v;
  }
  static std::vector<std::string> boxes() { return of("box"); }
  static bool greyed(int item) { return platform::Resources.menus.at(30001).item(item)->greyed; }
  static std::string text(int f) {
    std::string v;
    pull_kit::WDialogGetString(f, v);
    return v;
  }
  static const platform::Field* field(int id) { return platform::find_field(*pull_kit::Current_Dialog(), id); }
  // The close request of the text editor's child window.
  static platform::Event close_child() { return platform::Event{platform::Event_Close_Request, 0, 1}; }

  // A way of closing a job form with edits not saved (exit_item 0 the close button, else the Exit
  // item) and the answer to the question asked.
  struct Unsaved_Close {
    int exit_item;
    int answer;
  };
  // Yes by the close button, No by Exit (40004), Cancel by File Exit (40011) and by the close button.
  static std::vector<Unsaved_Close> unsaved_closes() {
    return {{0, platform::Answer_Yes}, {40004, platform::Answer_No}, {40011, platform::Answer_Cancel},
            {0, platform::Answer_Cancel}};
  }
  // Field `field` of dialog `dialog` edited to text, then the close c; a Cancel goes on with Save (40008).
  static platform::Script edit_and_close(int dialog, int field, const std::string& text, const Unsaved_Close& c) {
    platform::Script s;
    s.change(dialog, field, text);
    if (c.exit_item) s.menu(c.exit_item);
    else s.event(platform::Event{platform::Event_Close_Request, 0});
    s.box(c.answer);
    if (c.answer == platform::Answer_Cancel) s.menu(40008);
    return s;
  }

 private:
  std::string resource_file_;
};

}  // namespace tool_tests
