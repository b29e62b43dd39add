// Scratch folders and files of the tests: each is removed at the end of the test that made it,
// also when one of the test's assertions failed, or at the end of the test program when it was
// made while no test ran (at start-up, in a suite's set-up, in a program without tests). Only the process that made one
// removes it, so that a child that ends through exit() (a death test) leaves its parent's in place.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace scratch_folders {

namespace fs = std::filesystem;

namespace detail {

class Registry : public ::testing::EmptyTestEventListener {
 public:
  static Registry& get() {
    static Registry* const registry = [] {
      auto* r = new Registry;
      ::testing::UnitTest::GetInstance()->listeners().Append(r);  // GoogleTest owns it
      return r;
    }();
    return *registry;
  }

  void add(const fs::path& p) {
    std::error_code ec;
    Made m{fs::absolute(p, ec), fs::current_path(ec)};
    if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
      of_test_.push_back(std::move(m));
    else
      of_program_.push_back(std::move(m));
  }

 private:
  struct Made {
    fs::path path, current;  // the scratch path and the folder that was current when it was made
  };

  void OnTestEnd(const ::testing::TestInfo&) override { remove(of_test_); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { remove_all(); }
  // A program that runs no tests through GoogleTest (a smoke run) removes its own at its exit.
  ~Registry() override { remove_all(); }
  void remove_all() {
    remove(of_test_);
    remove(of_program_);
  }

  static bool inside(const fs::path& p, const fs::path& folder) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(p, ec), b = fs::weakly_canonical(folder, ec);
    return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
  }

  // Latest first, so that a folder made inside an earlier one goes first; a test left current
  // returns to the folder that was current when it was made.
  void remove(std::vector<Made>& made) {
    if (::getpid() == owner_) {
      for (auto m = made.rbegin(); m != made.rend(); ++m) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        if (!ec && inside(here, m->path)) fs::current_path(m->current, ec);
        fs::remove_all(m->path, ec);
      }
    }
    made.clear();
  }

  const pid_t owner_ = ::getpid();
  std::vector<Made> of_test_, of_program_;
};

// The listener is in place before the tests run, never appended while GoogleTest reports an event.
inline const bool registered = (Registry::get(), true);

}  // namespace detail

// Path p, removed (with what it holds) at the end of the current test.
inline fs::path removed_after(const fs::path& p) {
  detail::Registry::get().add(p);
  return p;
}

// Folder dir, emptied and made, removed at the end of the current test.
inline fs::path make(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  return removed_after(dir);
}

// Writes a test's input file whole. A file that cannot be written whole (a full disk, a folder
// missing) fails the test with the system's reason, rather than leaving a short file that a later
// check would take for a fault of the program.
inline void write_whole(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (out) out.close();
  if (!out) ADD_FAILURE() << "cannot write the test file " << p.string() << ": " << std::strerror(errno);
}

}  // namespace scratch_folders
