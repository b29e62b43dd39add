// Whole-program test of a phase whose atom stands for a shaped object: ellipsoids of
// revolution (one per lattice point of a 20 A cubic cell, in every orientation of the cubic
// group), X-rays at low angles.
#include <unistd.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace program_tests {
namespace {

// The first two rows (values, deviations) of the object's block of form-factor parameters in
// the summary.
std::vector<std::vector<double>> object_rows(const fs::path& sum, const std::string& label) {
  std::istringstream in(read_file(sum));
  std::vector<std::vector<double>> rows;
  bool block = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("=>Form-Factor Parameters") != std::string::npos) block = true;
    if (!block) continue;
    if (rows.empty() && line.rfind(" " + label + " ", 0) == 0) {
      rows.push_back(numbers_of(line.substr(label.size() + 1)));
    } else if (!rows.empty() && rows.size() < 2) {
      rows.push_back(numbers_of(line));
    }
  }
  return rows;
}

// The program calculates the pattern with counting noise and refines it from a perturbed
// start: the equatorial radius and the polar ratio of the ellipsoid and the scale come back to
// the values that made the pattern within three standard deviations; the listing describes the
// object in every cycle; the written control file continues the refinement.
TEST(ObjectsProgram, EllipsoidRadiusAndShapeReturnFromAPerturbedStart) {
  const fs::path dir = scratch("objects_ellipsoid");
  for (const char* f : {"ellsim.pcr", "ellfit.pcr"}) fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / f, dir / f);
  const Run_Result fit = simulate_and_refine(dir, "ellsim", "ellfit");
  ASSERT_EQ(fit.status, 0);
  const Summary s = read_summary(dir / "ellfit.sum");
  EXPECT_LE(std::abs(s.scale - 0.0014), 3.0 * s.scale_sigma) << s.scale;
  const auto rows = object_rows(dir / "ellfit.sum", "C_obj");
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_GE(rows[0].size(), 4u);
  ASSERT_GE(rows[1].size(), 4u);
  struct Refined {
    const char* name;
    int index;
    double truth, start;
  };
  for (const Refined& r : {Refined{"R1", 0, 5.0, 4.8}, Refined{"Exc.", 3, 1.3, 1.2}}) {
    const double v = rows[0][r.index], sg = rows[1][r.index];
    EXPECT_GT(sg, 0.0) << r.name;
    EXPECT_GT(std::abs(r.start - r.truth), 5.0 * sg) << r.name;
    EXPECT_LE(std::abs(v - r.truth), 3.0 * sg) << r.name << " " << v << " (" << sg << ")";
  }
  const std::string out = read_file(dir / "ellfit.out");
  EXPECT_NE(out.find("  Form factor option\n " + std::string(52, '=')), std::string::npos);
  EXPECT_NE(out.find(" ==> C_obj 0.00000 0.00000 0.00000\n       R1="), std::string::npos);

  // The control file it writes holds the refined object and continues the refinement.
  expect_refinement_continues(dir, {"ellfit", "ellsim.sim"}, fit.output);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace program_tests
