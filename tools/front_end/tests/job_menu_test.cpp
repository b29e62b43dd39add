#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/front_end/front_end.h"

namespace {

// The items a job menu's commands call, in their order, for a form that passes its check or
// not and a file that is written or not.
struct Calls {
  std::vector<std::string> made;
  bool form_ok = true;
  bool saved = true;

  front_end::Job_Menu menu(bool with_after_run) {
    auto note = [this](const char* what) { return [this, what] { made.emplace_back(what); }; };
    front_end::Job_Menu m{
        .new_job = note("new"),
        .open_job = note("open"),
        .read_form =
            [this] {
              made.emplace_back("read");
              return form_ok;
            },
        .save =
            [this] {
              made.emplace_back("save");
              return saved;
            },
        .save_as = note("save as"),
        .run = note("run"),
        .after_run = {},
        .view_listing = note("listing"),
        .view_other = note("other"),
        .view_job_file = note("job file"),
        .help = note("help"),
    };
    if (with_after_run) m.after_run = note("after run");
    return m;
  }
};

}  // namespace

TEST(Job_Menu, CommandsCallTheirItemsInOrder) {
  struct Case {
    int id;
    bool form_ok, saved, with_after_run;
    std::vector<std::string> made;
    bool goes_on;
  };
  using V = std::vector<std::string>;
  const std::vector<Case> cases = {
      {40005, true, true, false, V{"new"}, true},
      {40006, true, true, false, V{"open"}, true},
      {40008, true, true, false, V{"read", "save"}, true},
      {40008, false, true, false, V{"read"}, true},
      {40009, true, true, false, V{"read", "save as"}, true},
      {40009, false, true, false, V{"read"}, true},
      {40002, true, true, true, V{"read", "save", "run", "after run"}, true},
      {40002, true, true, false, V{"read", "save", "run"}, true},
      // A form that fails its check or a file not written runs nothing; the end of the command
      // comes all the same.
      {40002, false, true, true, V{"read", "after run"}, true},
      {40002, true, false, true, V{"read", "save", "after run"}, true},
      {40007, true, true, false, V{"listing"}, true},
      {40012, true, true, false, V{"listing"}, true},
      {40010, true, true, false, V{"other"}, true},
      {40102, true, true, false, V{"job file"}, true},
      {40003, true, true, false, V{"help"}, true},
      {40004, true, true, false, V{}, false},
      {40011, true, true, false, V{}, false},
      {40099, true, true, true, V{}, true},
  };
  for (const Case& c : cases) {
    Calls calls;
    calls.form_ok = c.form_ok;
    calls.saved = c.saved;
    EXPECT_EQ(front_end::job_menu_command(calls.menu(c.with_after_run), c.id), c.goes_on) << c.id;
    EXPECT_EQ(calls.made, c.made) << c.id;
  }
}
