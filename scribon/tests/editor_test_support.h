// Helpers of the editor's whole-program tests: scratch folders, files, a scripted editor session,
// the boxes it showed, the examples, and the refinement program's reader on a saved file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/own_state.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace editor_test_support {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes text to p, making its folder first.
inline void write_file(const fs::path& p, const std::string& text) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  scratch_folders::write_whole(p, text);
}

// A fresh empty folder under the working folder, named for the test and the process, removed at
// the end of the test that made it.
inline fs::path scratch(const std::string& name) {
  return scratch_folders::make(fs::current_path() / (name + "_" + std::to_string(::getpid())));
}

// A scripted editor with a state of its own in folder dir (the working folder while it lasts);
// run starts the programs it asks for instead of recording them.
struct Session {
  Own_State own;
  fs::path old;
  explicit Session(const fs::path& dir, platform::Script script = {}, bool run = false) : old(fs::current_path()) {
    fs::current_path(dir);
    platform::use_scripted_backend(std::move(script));
    platform::Scripted.run_processes = run;
    pull_kit::Reset_Kit();
    platform::Resources = platform::Resource_Set{};
    EXPECT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/scribon.res", platform::Resources))
        << platform::Resource_Error_Text;
  }
  ~Session() {
    tavrel::job::Current().Status.Message_Output = nullptr;
    tavrel::job::Current().Status.Stop_Message_Output = nullptr;
    file_units::close(tavrel::Pcr_Unit);
    fs::current_path(old);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  static std::vector<platform::Record> boxes() { return platform::Scripted.of("box"); }
};

// Shows see each change of a field from its making until end() (or its end), and passes the
// change on to the hook it found.
class Field_Watch {
 public:
  using See = std::function<void(const platform::Dialog_Store&, const platform::Field&)>;
  explicit Field_Watch(const See& see) : previous_(platform::backend().field_changed) {
    platform::backend().field_changed = [see, previous = previous_](const platform::Dialog_Store& d, const platform::Field& f) {
      see(d, f);
      if (previous) previous(d, f);
    };
  }
  ~Field_Watch() { end(); }
  Field_Watch(const Field_Watch&) = delete;
  Field_Watch& operator=(const Field_Watch&) = delete;
  void end() {
    if (!ended_) platform::backend().field_changed = previous_;
    ended_ = true;
  }

 private:
  See previous_;
  bool ended_ = false;
};

// The same with the editor started without a file.
struct Empty_Editor : Session {
  explicit Empty_Editor(const fs::path& dir, platform::Script script = {}) : Session(dir, std::move(script)) {
    scribon::Start_Editor(scribon::Scribon(), {});
  }
};

// The texts of the boxes the editor showed.
inline std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}

// The refinement program's reader on file (in the working folder), as the refinement program
// reads it; the failure's first message, blank on success.
inline std::string tavrel_read(const std::string& file) {
  auto& J = tavrel::job::Current();
  J.Status.File_Names.fill("");
  J.Status.Data_Ext.fill("");
  J.Status.File_Names(0) = fs::path(file).stem().string();
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  if (file_units::open(tavrel::Pcr_Unit, file, file_units::Mode::Read) != file_units::IO_OK) return "cannot open";
  tavrel::Read_Control_File(J);
  file_units::close(tavrel::Pcr_Unit);
  if (J.Status.Run_Error) return J.Status.Run_Error_Text;
  return J.Reader.Pcr_Error == 0 ? std::string() : J.Reader.Pcr_Messages.empty() ? "?" : J.Reader.Pcr_Messages[0];
}

// The same on dir/file; the working folder and the message output are put back afterwards.
inline std::string tavrel_read(const fs::path& dir, const std::string& file) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const std::string result = tavrel_read(file);
  tavrel::job::Current().Status.Message_Output = nullptr;
  fs::current_path(old);
  return result;
}

// Creates empty stand-ins for the data and resolution files a control file names, until the
// refinement program's reader finds every file it checks.
inline void provide_named_files(const std::string& file) {
  const std::regex missing(R"((?:The data file: |The IRF file: )(.*) does not exist)");
  for (int k = 0; k < 60; ++k) {
    const std::string m = tavrel_read(file);
    std::smatch hit;
    if (!std::regex_search(m, hit, missing)) return;
    write_file(hit[1].str(), "");
  }
}

// The control files of the examples, sorted.
// The examples whose files hold lines that only the refinement program reads (the flux and Laue
// file lines of a Laue pattern): the editor refuses them.
inline const std::vector<std::string>& examples_the_editor_refuses() {
  static const std::vector<std::string> names{"pbso4laue.pcr"};
  return names;
}

// The examples' control files that the editor opens.
inline std::vector<fs::path> example_control_files() {
  std::vector<fs::path> files;
  const auto& refused = examples_the_editor_refuses();
  for (const auto& d : fs::recursive_directory_iterator(KSX_EXAMPLES_DIR))
    if (d.path().extension() == ".pcr" &&
        std::find(refused.begin(), refused.end(), d.path().filename().string()) == refused.end())
      files.push_back(d.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The model as a run sees it: codes given as bare multipliers numbered.
inline tavrel::testing::Model_Snapshot numbered_snapshot() {
  tavrel::Decode_Codes(tavrel::job::Current());
  tavrel::Encode_Codes(tavrel::job::Current());
  return tavrel::testing::take_snapshot();
}

// What differs between a file's model and the model of the file the editor saved from it: the
// editor numbers the codes automatically (Aut on) in every file that it reads, so that switch
// is left out of the comparison.
inline std::vector<std::string> saved_model_differences(const tavrel::testing::Model_Snapshot& original,
                                                        const tavrel::testing::Model_Snapshot& saved, double tolerance) {
  std::vector<std::string> d = tavrel::testing::compare_snapshots(original, saved, tolerance);
  std::erase_if(d, [](const std::string& l) { return l.rfind("Aut: ", 0) == 0; });
  return d;
}

// The text of a file of the examples ("folder/file").
inline std::string example(const std::string& path) { return read_file(fs::path(KSX_EXAMPLES_DIR) / path); }

// The folder of an example copied into a fresh scratch folder.
inline fs::path example_folder(const std::string& name, const std::string& folder) {
  const fs::path dir = scratch(name);
  fs::remove_all(dir);
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / folder, dir, fs::copy_options::recursive);
  return dir;
}

// The PbSO4 X-ray control file of the examples copied into dir under name.
inline void copy_example(const fs::path& dir, const std::string& name = "pbso4.pcr") {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / name,
                fs::copy_options::overwrite_existing);
}

// The example's folder copied into dir (the working folder afterwards) and the example read.
inline void load_example(const fs::path& example, const fs::path& dir) {
  fs::copy(example.parent_path(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::current_path(dir);
  provide_named_files(example.filename().string());
  ASSERT_EQ(tavrel_read(example.filename().string()), "") << example;
}

// Numbers typed into integer fields while it lasts. The kit sends no message for the typing
// itself, only the focus move as the focus leaves the field: each value is set in its dialog's
// store as the first move out of its field comes, before the program sees the move.
struct Typed_Numbers {
  struct Typed {
    int dialog, field, value;
  };
  std::vector<Typed> pending;
  platform::Backend before;
  explicit Typed_Numbers(std::vector<Typed> typed) : pending(std::move(typed)), before(platform::backend()) {
    platform::Backend b = before;
    b.wait_event = [this, wait = before.wait_event]() {
      platform::Event e = wait();
      if (e.type != platform::Event_Field_Changed || e.value == e.value2) return e;
      for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->dialog != e.dialog || it->field != e.value) continue;
        if (platform::Dialog_Store* d = platform::loaded_dialog(e.dialog))
          if (platform::Field* f = d->field(e.value)) f->int_value = it->value;
        pending.erase(it);
        break;
      }
      return e;
    };
    platform::set_backend(std::move(b));
  }
  ~Typed_Numbers() { platform::set_backend(before); }
  Typed_Numbers(const Typed_Numbers&) = delete;
  Typed_Numbers& operator=(const Typed_Numbers&) = delete;
};

// Runs run; seen is called with each push-button event before the program takes it.
inline void at_each_push(const std::function<void(const platform::Event&)>& seen, const std::function<void()>& run) {
  const platform::Backend before = platform::backend();
  platform::Backend b = before;
  b.wait_event = [wait = before.wait_event, &seen]() {
    platform::Event e = wait();
    if (e.type == platform::Event_Push_Button) seen(e);
    return e;
  };
  platform::set_backend(std::move(b));
  run();
  platform::set_backend(before);
}

// Dialog id as it was shown while run ran (its fields as the user saw them).
inline platform::Dialog_Store shown_dialog(int id, const std::function<void()>& run) {
  platform::Backend& b = platform::backend();
  const auto keep = b.show_dialog;
  platform::Dialog_Store shown;
  b.show_dialog = [&shown, &keep, id](platform::Dialog_Store& d, int mode) {
    if (d.id == id) shown = d;
    if (keep) keep(d, mode);
  };
  run();
  b.show_dialog = keep;
  return shown;
}

}  // namespace editor_test_support
