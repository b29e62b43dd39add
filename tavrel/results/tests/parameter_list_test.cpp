/*
 * Checks what List_Correlations and List_Final_Parameters write to the listing, by counting or
 * comparing whole lines of text. Covariance_Model fills the shared job state with a small
 * covariance matrix and opens job.out, the two functions write to it, and Listing() closes and
 * reads it back. The order matters: a Scratch_Folder comes before the model so that job.out lands
 * there, and Control.Mat is set before the list calls. As the job state outlives a test, each one
 * sets the switches it depends on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/results/parameter_list.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;

// Parameters with unit variances and the given correlations (per cent) of pairs (1,k), k >= 2.
struct Covariance_Model : Small_Model {
  // Takes at most four correlations, since names has five entries and parameter 1 uses the first.
  explicit Covariance_Model(const std::vector<double>& with_first) : Small_Model(20, 1) {
    auto& J = job::Current();
    J.Control.Refined_Count = static_cast<int>(with_first.size()) + 1;
    const char* names[] = {"Zero_pat1", "Scale_ph1_pat1", "Bck_0_pat1", "U-Cagl_ph1_pat1", "X-tan_ph1_pat1"};
    for (int i = 1; i <= J.Control.Refined_Count; ++i) {
      J.Arrays.NAMPAR(i) = names[i - 1];
      J.Arrays.RJAC(i, i) = 4.0 * i * i;  // sigma 2 i
      J.Arrays.VALX(i) = 0.5 * i;
      J.Arrays.SVALX(i) = 2.0 * i;
      J.Arrays.VX(i) = 0.001 * i;
    }
    // Turns each percentage into a covariance, r * sqrt(V1 * Vk), so the diagonal must already be
    // filled. For 50.5 and k = 3 this is 0.505 * sqrt(4 * 36) = 6.06, stored on both sides of the
    // diagonal to keep the matrix symmetric.
    for (int k = 2; k <= J.Control.Refined_Count; ++k)
      J.Arrays.RJAC(1, k) = J.Arrays.RJAC(k, 1) = with_first[k - 2] / 100.0 * std::sqrt(J.Arrays.RJAC(1, 1) * J.Arrays.RJAC(k, k));
    file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
  }
  // Closes the unit before reading so that buffered lines reach the file; call it after the last
  // list call.
  std::vector<std::string> Listing() {
    file_units::close(Unit::Listing);
    return testing::lines_of(testing::read_file("job.out"));
  }
};

// Counts lines, not occurrences: a line holding the key twice adds 1.
int count_with(const std::vector<std::string>& lines, const std::string& key) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(key) != std::string::npos;
  return n;
}

TEST(ParameterList, CorrelationsAboveFiftyPerCentRoundedHalfAway) {
  Scratch_Folder dir("correlations");
  Covariance_Model m({50.4, 50.5, -80.0, 93.2});
  job::Current().Control.Mat = 1;
  List_Correlations(job::Current());
  const std::vector<std::string> l = m.Listing();
  EXPECT_EQ(count_with(l, "Inverse of the LSQ matrix"), 0);
  ASSERT_EQ(count_with(l, " => Parameters with Correlation greater that 50% ==>"), 1);
  // 50.4 rounds to 50 and is left out, 50.5 gives 51, a negative correlation is never listed.
  EXPECT_EQ(count_with(l, " -> Correlation of parameter: "), 2);
  EXPECT_EQ(count_with(l, " -> Correlation of parameter: Zero_pat1                 with: Bck_0_pat1            ->   51%"), 1);
  EXPECT_EQ(count_with(l, " -> Correlation of parameter: Zero_pat1                 with: X-tan_ph1_pat1        ->   93%"), 1);
}

// A parameter whose variance vanishes has no correlation: it is not listed, the run goes on; a
// correlation beyond every integer is listed with its field full of asterisks.
TEST(ParameterList, CorrelationOfAVanishingVarianceIsNotListed) {
  Scratch_Folder dir("correlations_zero");
  Covariance_Model m({90.0, 90.0});
  auto& J = job::Current();
  J.Control.Mat = 1;
  // The covariances set by the constructor stay. Pair (1,2) would divide by zero, while pair (1,3)
  // gives 10.8 / sqrt(4 * 1e-300), about 5.4e150, far beyond the four-character field.
  J.Arrays.RJAC(2, 2) = 0.0;
  J.Arrays.RJAC(3, 3) = 1.0e-300;
  EXPECT_EQ(Correlation_Percent(J, 1, 2), 0);
  List_Correlations(J);
  const std::vector<std::string> l = m.Listing();
  EXPECT_EQ(count_with(l, " -> Correlation of parameter: "), 1);
  EXPECT_EQ(count_with(l, "with: Bck_0_pat1            -> ****%"), 1);
}

TEST(ParameterList, InverseMatrixWithTheLastShiftsForMatThree) {
  Scratch_Folder dir("inverse_matrix");
  Covariance_Model m({10.0, 20.0});
  job::Current().Control.Mat = 3;
  List_Correlations(job::Current());
  const std::vector<std::string> l = m.Listing();
  // If the heading is missing the search stops at the end of the list, and the assertion then ends
  // the test before any index goes out of range.
  std::size_t at = 0;
  while (at < l.size() && l[at] != " ==> Inverse of the LSQ matrix and final list of shifts:") ++at;
  ASSERT_LT(at + 5, l.size());
  EXPECT_EQ(l[at + 1], "");
  EXPECT_EQ(l[at + 2], "              1          2          3");
  // Row 2: RJAC(2, 1..3) in G11.3, then the shift in G14.3.
  EXPECT_EQ(l[at + 4], "   2  0.800       16.0       0.00         0.200E-02");
  // Both correlations, 10 and 20 per cent, lie below the 50 per cent limit.
  EXPECT_EQ(count_with(l, " -> Correlation of parameter: "), 0);
}

TEST(ParameterList, FinalListOfEveryRefinedParameter) {
  auto& J = job::Current();
  Scratch_Folder dir("final_list");
  // The 60 per cent pair would be listed if Mat allowed it, so its absence below comes from Mat =
  // 0.
  Covariance_Model m({60.0, 0.0});
  J.Control.Mat = 0;
  List_Correlations(J);
  List_Final_Parameters(J);
  const std::vector<std::string> l = m.Listing();
  EXPECT_EQ(count_with(l, "Correlation"), 0);  // Mat = 0
  EXPECT_EQ(count_with(l, "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"), 1);
  EXPECT_EQ(count_with(l, "     " + std::string(65, '-')), 2);
  EXPECT_EQ(count_with(l, "      ->  Parameter number "), 3);
  // Value 0.5 * 3 and sigma 2 * 3 from the model.
  EXPECT_EQ(count_with(l, "      ->  Parameter number    3 : Bck_0_pat1               1.5000000    ( +/-     6.0000000     )"), 1);

  // One parameter: no correlation block whatever Mat; the annealing heading for Cry = 3.
  Covariance_Model one({});
  J.Control.Mat = 3;
  J.Control.Cry = 3;
  List_Correlations(J);
  List_Final_Parameters(J);
  // Put back because later tests share this job state.
  J.Control.Cry = 0;
  const std::vector<std::string> l1 = one.Listing();
  EXPECT_EQ(count_with(l1, "Correlation"), 0);
  EXPECT_EQ(count_with(l1, "Inverse"), 0);
  EXPECT_EQ(count_with(l1, " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"), 1);
  EXPECT_EQ(count_with(l1, "     " + std::string(87, '-')), 2);
  EXPECT_EQ(count_with(l1, "      ->  Parameter number    1 : Zero_pat1"), 1);
}

}  // namespace
}  // namespace tavrel
