// Fuzz target of the text pattern formats (instrument layouts, multi-bank time of flight, UXD,
// JCP, UDF and CSV): the first byte of the input chooses the format, the rest is the data file.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "fuzz_pattern_reading.h"

namespace {

struct Format {
  int ins;
  const char* ext;
};
// Chosen by the first byte modulo the table size; the seeds start with "a" for the first entry,
// "b" for the second, and so on.
constexpr Format formats[] = {{1, ".dat"},  {2, ".dat"},  {3, ".dat"},  {4, ".dat"},  {-4, ".dat"},
                              {5, ".dat"},  {6, ".dat"},  {7, ".dat"},  {8, ".dat"},  {11, ".dat"},
                              {14, ".dat"}, {9, ".uxd"},  {13, ".jcp"}, {13, ".udf"}, {13, ".csv"}};
constexpr std::size_t count = sizeof formats / sizeof formats[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > ksx_fuzz::Max_Input) return 0;
  const int n = static_cast<int>(count);
  const Format& f = formats[(static_cast<int>(data[0]) - 'a' + 256 * n) % n];
  ksx_fuzz::read_as_pattern_file("pattern", data + 1, size - 1, f.ins, f.ext);
  return 0;
}
