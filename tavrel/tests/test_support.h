// Helpers of the frame tests: a scratch folder to run in, and captured messages.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tests/scratch_folders.h"

namespace tavrel::testing {

// Makes a fresh folder in the test process's own folder, changes into it for the test's life, and comes back afterwards.
class Scratch_Folder {
 public:
  explicit Scratch_Folder(const std::string& name)
      : old_(std::filesystem::current_path()),
        dir_(std::filesystem::current_path() / ("tavrel_test_" + name)) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~Scratch_Folder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

// Puts the test's job in the state a run starts from: the run reset of the control data and the
// control-file reader's own data (the rest of a fresh job already holds its start values).
// Fixtures that set up a model by hand, without the run set-up, call it first.
// (tavrel/testing/model_reset.cpp, linked into every test program of the refinement program)
void Reset_Model_State();

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  scratch_folders::write_whole(p, text);
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the first occurrence of from in text by to; false (text unchanged) when from is absent.
inline bool replace_first(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// Captures message lines, and answers console questions from a list, while it lives.
class Captured_Console {
 public:
  explicit Captured_Console(std::vector<std::string> answers = {}) : answers_(std::move(answers)) {
    auto& J = job::Current();
    J.Status.Message_Output = [this](job::Refinement_Job&, const std::string& line) { lines.push_back(line); };
    J.Status.Console_Prompt = [this](job::Refinement_Job&, std::string_view text) { prompts.emplace_back(text); };
    J.Status.Console_Input = [this](job::Refinement_Job&, std::string& line) {
      if (next_ >= answers_.size()) return false;
      line = answers_[next_++];
      return true;
    };
  }
  ~Captured_Console() { Reset_Console_Hooks(job::Current()); }
  std::vector<std::string> lines;
  std::vector<std::string> prompts;

  bool has_line(const std::string& text) const {
    for (const auto& l : lines)
      if (l == text) return true;
    return false;
  }

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
};

}  // namespace tavrel::testing
