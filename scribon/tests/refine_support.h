// Helpers of the tests of the refinement dialogs: a scripted editor session in a scratch folder,
// the refinement program's reader on a control file, and the examples.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace refine_support {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline fs::path scratch(const std::string& name) {
  const fs::path dir = fs::current_path() / ("scribon_refine_" + name);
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
};

inline std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}

// The refinement program's reader on file (in the working folder); its first message, blank
// on success.
inline std::string tavrel_read(const std::string& file) {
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

// Empty stand-ins for the data and resolution files a control file names.
inline void provide_named_files(const std::string& file) {
  const std::regex missing(R"((?:The data file: |The IRF file: )(.*) does not exist)");
  for (int k = 0; k < 60; ++k) {
    const std::string m = tavrel_read(file);
    std::smatch hit;
    if (!std::regex_search(m, hit, missing)) return;
    std::ofstream(hit[1].str()) << "";
  }
}

inline std::vector<fs::path> example_control_files() {
  std::vector<fs::path> files;
  for (const auto& d : fs::recursive_directory_iterator(KSX_EXAMPLES_DIR))
    if (d.path().extension() == ".pcr") files.push_back(d.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The example copied into a scratch folder (the working folder afterwards) and read.
inline void load_example(const fs::path& example, const fs::path& dir) {
  fs::copy(example.parent_path(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::current_path(dir);
  provide_named_files(example.filename().string());
  ASSERT_EQ(tavrel_read(example.filename().string()), "") << example;
}

}  // namespace refine_support
