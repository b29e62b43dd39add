// The PbSO4 control files of this folder and of the examples read, written back by the
// control-file writer, and the written file read again: both reads give the same model.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrel/exports/control_file_writer.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/tests/control_reading.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace {

using namespace tavrel;

class FixtureRoundTrip : public ::testing::TestWithParam<const char*> {
 protected:
  tavrel::testing::Scratch_Folder dir{std::string("reader_round_trip_") + GetParam()};
  std::vector<std::string> messages;

  void SetUp() override {
    auto& J = job::Current();
    tavrel::testing::start_control_reading(messages);
    // The data file given on the command line (the single-pattern layout names none).
    J.Status.File_Names(1) = "PBSO4";
    J.Status.Data_Ext(1) = ".XRA";
  }
  void TearDown() override { tavrel::testing::end_control_reading(); }
  void read(const std::string& file) { tavrel::testing::read_control(file); }
};

TEST_P(FixtureRoundTrip, WrittenFileReadsBackToTheSameModel) {
  const std::string param = GetParam();
  // "example/file" names a control file of the examples, a bare name one of this folder.
  const std::filesystem::path source = param.find('/') != std::string::npos
                                           ? std::filesystem::path(KSX_EXAMPLES_DIR) / param
                                           : std::filesystem::path(KSX_TEST_DATA) / param;
  tavrel::testing::write_file("job.pcr", tavrel::testing::read_file(source));
  tavrel::testing::write_file("PBSO4.XRA", "");
  tavrel::testing::write_file("PBSO4.CWN", "");  // the data file the neutron file names
  read("job.pcr");
  if (HasFatalFailure()) return;
  const tavrel::testing::Model_Snapshot first = tavrel::testing::take_snapshot();

  std::string text;
  for (const std::string& l : Control_File_Lines(job::Current(), 0, 0)) text += l + "\n";
  tavrel::testing::write_file("written.pcr", text);
  Deallocate_Global_Arrays(job::Current());
  read("written.pcr");
  if (HasFatalFailure()) return;
  EXPECT_EQ(tavrel::testing::compare_snapshots(first, tavrel::testing::take_snapshot(), 1e-4),
            std::vector<std::string>{})
      << text;
}

// The test's name: the file name without its folder and extension.
std::string case_name(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(PbSO4, FixtureRoundTrip,
                         ::testing::Values("pbso4_xray.pcr", "pbso4_neutron.pcr"), case_name);
INSTANTIATE_TEST_SUITE_P(Examples, FixtureRoundTrip,
                         ::testing::Values("pbso4_xray/pbso4.pcr", "pbso4_neutron/pbso4n.pcr",
                                           "pbso4_simulation/pbso4sim.pcr",
                                           "pbso4_simulation/pbso4fit.pcr"),
                         case_name);

}  // namespace

namespace {

// A magnetic phase keeps its moment restraints through a write and a read: their count is the
// third value of the phase line and the restraint lines follow the atoms.
class MagneticRoundTrip : public ::testing::Test {
 protected:
  tavrel::testing::Scratch_Folder dir{"reader_round_trip_moments"};
  std::vector<std::string> messages;
  void SetUp() override { tavrel::testing::start_control_reading(messages); }
  void TearDown() override { tavrel::testing::end_control_reading(); }
};

TEST_F(MagneticRoundTrip, MomentRestraintsReadBack) {
  auto& J = job::Current();
  using namespace tavrel;
  tavrel::testing::write_file(
      "job.pcr", tavrel::testing::read_file(std::filesystem::path(KSX_EXAMPLES_DIR) / "mno_magnetic/mnosim.pcr"));
  tavrel::testing::read_control("job.pcr");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(std::abs(J.Control.Phase_Flags(2).Jbt), 1);
  J.Control.Phase_Flags(2).Mom = 2;
  J.Reader.Moment_Restraints(2) = {{"MN", 4.5, 0.01}, {"MN", 4.25, 0.125}};
  J.Reader.Restraints_Present = true;

  std::string text;
  for (const std::string& l : Control_File_Lines(J, 0, 0)) text += l + "\n";
  tavrel::testing::write_file("written.pcr", text);
  Deallocate_Global_Arrays(J);
  tavrel::testing::read_control("written.pcr");
  ASSERT_FALSE(HasFatalFailure()) << text;
  EXPECT_EQ(J.Control.Phase_Flags(2).Mom, 2) << text;
  EXPECT_EQ(J.Control.Phase_Flags(2).Ang, 0);
  ASSERT_EQ(J.Reader.Moment_Restraints(2).size(), 2u) << text;
  const std::vector<std::array<double, 2>> want{{4.5, 0.01}, {4.25, 0.125}};
  for (std::size_t j = 0; j < 2; ++j) {
    EXPECT_EQ(fixfmt::trimmed(J.Reader.Moment_Restraints(2)[j].Species), "MN");
    EXPECT_NEAR(J.Reader.Moment_Restraints(2)[j].Moment, want[j][0], 1e-6);
    EXPECT_NEAR(J.Reader.Moment_Restraints(2)[j].Sigma, want[j][1], 1e-6);
  }
}

}  // namespace
