// A whole job with an anisotropic atom: the PbSO4 neutron refinement with Pb refined with
// anisotropic displacement parameters runs to its end and lists the ellipsoid of Pb.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>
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

TEST(AnisotropicJob, PbSO4NeutronWithAnisotropicLeadRunsToTheEndAndListsItsEllipsoid) {
  fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.CWN";
  if (!fs::exists(data)) data = fs::path(KSX_EXAMPLES_DIR) / "pbso4_neutron" / "PBSO4.CWN";
  if (!fs::exists(data)) GTEST_SKIP() << "PBSO4.CWN is neither in the shared data nor in the examples";
  Scratch_Folder dir("anisotropic_job");
  fs::copy_file(data, dir.path() / "PBSO4.CWN");
  fs::copy_file(fs::path(KSX_TEST_DATA) / "pbso4a.pcr", dir.path() / "pbso4a.pcr");
  Captured_Console console;
  const int status = Main_Console({"pbso4a", "PBSO4.CWN"});
  std::string messages;
  for (const std::string& l : console.lines) messages += l + "\n";
  ASSERT_EQ(status, 0) << messages;
  EXPECT_NE(messages.find("Convergence reached at this CYCLE"), std::string::npos) << messages;

  // The ellipsoid block of Pb follows its beta lines in the final listing: positive definite,
  // Bequiv near the isotropic B of the neutron fit, b a principal axis (Pb on the mirror) with
  // the eigenvalue beta22 b^2 / (2 pi^2).
  const std::vector<std::string> out = lines_of(read_file("pbso4a.out"));
  const std::string header = "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)";
  std::size_t head = 0;
  for (std::size_t i = 4; i < out.size(); ++i)
    if (out[i] == header && out[i - 3].rfind(" Pb ", 0) == 0) head = i;
  ASSERT_GT(head, 0u) << "no ellipsoid block of Pb in pbso4a.out";
  ASSERT_LT(head + 12, out.size());
  const double beta22 = std::stod(out[head - 3].substr(38, 10));
  EXPECT_EQ(out[head + 4], "");
  EXPECT_EQ(out[head + 5].substr(0, 47), "    Isotropic temperature factor Uequiv(A**2): ");
  EXPECT_EQ(out[head + 6].substr(0, 47), "    Isotropic temperature factor Bequiv(A**2): ");
  const double bequiv = std::stod(out[head + 6].substr(47));
  EXPECT_GT(bequiv, 0.5);
  EXPECT_LT(bequiv, 3.0);
  EXPECT_EQ(out[head + 8], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");

  double b = 0.0;
  const std::vector<std::string> sum = lines_of(read_file("pbso4a.sum"));
  for (std::size_t i = 0; i + 2 < sum.size(); ++i)
    if (sum[i] == " => Cell parameters      :") b = std::stod(sum[i + 2].substr(27, 10));
  ASSERT_GT(b, 5.0);
  int along_b = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string& l = out[head + 9 + k];
    const std::string angle_b = l.substr(41, 10);
    if (angle_b != "     0.000" && angle_b != "   180.000") continue;
    ++along_b;
    const double lambda = std::stod(out[head + 1 + k].substr(5, 10));
    EXPECT_NEAR(lambda, beta22 * b * b / (2.0 * std::numbers::pi * std::numbers::pi), 2.0e-5) << l;
  }
  EXPECT_EQ(along_b, 1) << out[head + 9] << "\n" << out[head + 10] << "\n" << out[head + 11];
  EXPECT_TRUE(fs::exists("pbso4a.sum"));
}

}  // namespace
}  // namespace tavrel
