// The editor driven through the scripted backend: start-up, the examples opened, saved and read
// back by the refinement program's reader, unsaved data kept, files changed on disk, failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/core/menu_state.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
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

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::current_path() / ("scribon_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A scripted editor in folder dir; the working folder is put back afterwards.
struct Session {
  fs::path old;
  explicit Session(const fs::path& dir, platform::Script script = {}) : old(fs::current_path()) {
    fs::current_path(dir);
    platform::use_scripted_backend(std::move(script));
    pull_kit::Reset_Kit();
    platform::Resources = platform::Resource_Set{};
    EXPECT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/scribon.res", platform::Resources))
        << platform::Resource_Error_Text;
  }
  ~Session() {
    tavrel::Message_Output = nullptr;
    file_units::close(tavrel::Pcr_Unit);
    fs::current_path(old);
  }
  static std::vector<platform::Record> boxes() { return platform::Scripted.of("box"); }
};

// The refinement program's reader on file (in the working folder), as the refinement program
// reads it; the failure's first message, blank on success.
std::string tavrel_read(const std::string& file) {
  tavrel::File_Names.fill("");
  tavrel::Data_Ext.fill("");
  tavrel::File_Names(0) = fs::path(file).stem().string();
  tavrel::Message_Output = [](const std::string&) {};
  if (file_units::open(tavrel::Pcr_Unit, file, file_units::Mode::Read) != file_units::IO_OK) return "cannot open";
  tavrel::Read_Control_File();
  file_units::close(tavrel::Pcr_Unit);
  if (tavrel::Run_Error) return tavrel::Run_Error_Text;
  return tavrel::Pcr_Error == 0 ? std::string() : tavrel::Pcr_Messages.empty() ? "?" : tavrel::Pcr_Messages[0];
}

// The model as a run sees it: codes given as bare multipliers numbered.
tavrel::testing::Model_Snapshot numbered_snapshot() {
  tavrel::Decode_Codes();
  tavrel::Encode_Codes();
  return tavrel::testing::take_snapshot();
}

// Creates empty stand-ins for the data and resolution files a control file names, until the
// refinement program's reader finds every file it checks.
void provide_named_files(const std::string& file) {
  const std::regex missing(R"((?:The data file: |The IRF file: )(.*) does not exist)");
  for (int k = 0; k < 60; ++k) {
    const std::string m = tavrel_read(file);
    std::smatch hit;
    if (!std::regex_search(m, hit, missing)) return;
    write_file(hit[1].str(), "");
  }
}

std::vector<fs::path> example_control_files() {
  std::vector<fs::path> files;
  for (const auto& d : fs::recursive_directory_iterator(KSX_EXAMPLES_DIR))
    if (d.path().extension() == ".pcr") files.push_back(d.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool menu_enabled(int item) {
  const platform::Menu_Item* it = platform::Resources.menus[Root_Menu].item(item);
  return it != nullptr && !it->greyed;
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
    {
      Session s(dir);
      Start_Editor({name});
      ASSERT_TRUE(Session::boxes().empty()) << Session::boxes()[0].box.text;
      EXPECT_EQ(Editor_State.File_Code, example.stem().string());
      EXPECT_FALSE(Model_Changed());
      EXPECT_TRUE(menu_enabled(Cmd::Save));
      ASSERT_TRUE(Menu_Command(Cmd::Save));
      ASSERT_TRUE(Session::boxes().empty()) << Session::boxes()[0].box.text;
      EXPECT_TRUE(Editor_State.Saved);
      saved = read_file(dir / name);
      // Saving again writes the same text.
      Menu_Command(Cmd::Save);
      EXPECT_EQ(read_file(dir / name), saved);
    }
    fs::current_path(dir);
    ASSERT_EQ(tavrel_read(name), "") << saved;
    // The writer's columns round a few hand-written values in their last place (moments 3.2385).
    EXPECT_EQ(tavrel::testing::compare_snapshots(original, numbered_snapshot(), 2e-4),
              std::vector<std::string>{});
    fs::current_path(dir.parent_path());
    tavrel::Deallocate_Global_Arrays();
  }
}
