// Shared pieces of the fuzz targets of the console tools: a scratch folder to run in, the
// console silenced and its input empty, and the input bytes written as the tool's input file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace ksx_fuzz_tools {

inline constexpr std::size_t Max_Input = 4096;

inline void enter_scratch(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The tools talk on the console: their output is dropped and the final key press is an end
  // of file.
  const int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, 0);
    dup2(null_fd, 1);
  }
}

inline void write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace ksx_fuzz_tools
