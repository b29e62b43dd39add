// A whole job whose standard deviations of the profile parameters must reach the summary: the
// PbSO4 X-ray example refined with the TCH pseudo-Voigt (code 7) and S_L = D_L under one code.
// Its Gaussian width goes negative at high angles, where the kernel fixes HG to 1e-10; U, V, W
// must keep a finite derivative row, be refined and print a non-zero deviation.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tavrel/main_program.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::Captured_Console;
using testing::lines_of;
using testing::read_file;
using testing::Scratch_Folder;
using testing::write_file;

// The example's control file turned into a TCH job of four cycles: eta fixed (it has no effect
// in code 7), S_L and D_L refined as parameter 47, the texture moved to 48 and the sample
// displacement to 29.
std::string tch_control_file(const fs::path& example) {
  std::string text = read_file(example);
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"   0   5   1  20   0", "   0   7   1  20   0"},
      {"   50    !Number of refined parameters", "   48    !Number of refined parameters"},
      {" 30  0.10  1.00", "  4  0.10  1.00"},
      {"  0.00000  491.00  0.00000", "  0.00000  291.00  0.00000"},
      {"1213.04   0   5   0", "1213.04   0   7   0"},
      {"    11.00000    291.00", "    11.00000      0.00"},
      {"!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "   501.00     0.00   471.00   481.00     0.00     0.00",
       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.02000\n"
       "   481.00     0.00     0.00     0.00     0.00     0.00   471.00   471.00"}};
  for (const auto& [from, to] : edits)
    if (!testing::replace_first(text, from, to)) return {};
  return text;
}

// The (value, sigma) pair of a summary line that ends in two F10.5 fields.
std::pair<double, double> last_pair(const std::string& line) {
  double v = 0.0, s = 0.0;
  if (line.size() >= 20) {
    std::sscanf(line.substr(line.size() - 20, 10).c_str(), "%lf", &v);
    std::sscanf(line.substr(line.size() - 10).c_str(), "%lf", &s);
  }
  return {v, s};
}

TEST(ProfileSigmaJob, TchWidthsClampedAtHighAngleStillPrintTheirDeviations) {
  const fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path pcr = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr";
  if (!fs::exists(data) || !fs::exists(pcr)) GTEST_SKIP() << "PBSO4.XRA or the example control file is absent";
  const std::string text = tch_control_file(pcr);
  ASSERT_FALSE(text.empty()) << "the example control file no longer has the lines this job edits";
  Scratch_Folder dir("profile_sigma_job");
  write_file("pbso4.pcr", text);
  fs::copy_file(data, "PBSO4.XRA");
  Captured_Console console;
  std::string messages;
  const int status = Main_Console({"pbso4", "PBSO4.XRA"});
  for (const std::string& l : console.lines) messages += l + "\n";
  ASSERT_EQ(status, 0) << messages;
  // The job reaches the clamped Gaussian width that froze U, V, W.
  EXPECT_NE(read_file("pbso4.out").find(" => Square of FWHM(G) < 0 at 2theta: "), std::string::npos);

  const std::vector<std::string> sum = lines_of(read_file("pbso4.sum"));
  std::size_t block = 0;
  for (std::size_t i = 0; i < sum.size(); ++i)
    if (sum[i].find(" ==> PROFILE PARAMETERS FOR PATTERN#") == 0) block = i;
  ASSERT_GT(block, 0u) << "no profile block in the summary";
  // Each refined profile parameter: the label of its first line and its line offset from there.
  const std::vector<std::tuple<std::string, int, std::string>> refined = {
      {" => Halfwidth parameters :", 0, "U"},
      {" => Halfwidth parameters :", 1, "V"},
      {" => Halfwidth parameters :", 2, "W"},
      {" => X and y parameters   :", 0, "X"},
      {" => Preferred orientation:", 0, "Pref1"},
      {" => Add. shape parameters:", 1, "S_L"},
      {" => Add. shape parameters:", 2, "D_L"}};
  for (const auto& [label, offset, name] : refined) {
    std::size_t at = 0;
    for (std::size_t i = block; i < sum.size() && at == 0; ++i)
      if (sum[i].rfind(label, 0) == 0) at = i;
    ASSERT_GT(at, 0u) << label;
    ASSERT_LT(at + static_cast<std::size_t>(offset), sum.size());
    const std::string& line = sum[at + static_cast<std::size_t>(offset)];
    EXPECT_GT(last_pair(line).second, 0.0) << name << ": " << line;
  }
  // S_L and D_L share one parameter: equal values and deviations.
  std::size_t shape = 0;
  for (std::size_t i = block; i < sum.size() && shape == 0; ++i)
    if (sum[i].rfind(" => Add. shape parameters:", 0) == 0) shape = i;
  ASSERT_LT(shape + 2, sum.size());
  EXPECT_EQ(sum[shape + 1], sum[shape + 2]);
}

}  // namespace
}  // namespace tavrel
