// The input file written and read by the representation-analysis front-end, and a real modalix
// run on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gmodalix/gmodalix.h"
#include "tools/testing/folder_test.h"

namespace fs = std::filesystem;
using gmodalix::Gmodalix_Job;

namespace {

using tool_tests::read_file;

class GmodalixJob : public tool_tests::Folder_Test {
 protected:
  GmodalixJob() : Folder_Test("gmodalix_") {}
  Gmodalix_Job read_text(const std::string& text, std::string* msg = nullptr) {
    std::ofstream(dir_ / "in.smb") << text;
    Gmodalix_Job job;
    job.file_path = "in";
    const std::string m = gmodalix::Read_Modalix_Smb(job);
    if (msg) *msg = m;
    return job;
  }
};

TEST_F(GmodalixJob, ReadsKeywordsAndSkipsBadAtomLines) {
  const Gmodalix_Job job = read_text(
      "  title Test job\n"
      "GEN x,y,z; -x,y+1/2,-z\n"
      "KVEC 0.0 0.5 0.0 Z\n"
      "BASIR AXIAL CEL\n"
      "ATOM Fe Fe 0.1 0.2 0.3\n"
      "ATOM Co Co 0.1 0.2 0.3 0.4\n"  // four numbers: skipped
      "ATOM Ni Ni 0.5 0.5\n");        // two numbers: skipped
  EXPECT_EQ(job.title, "Test job");
  EXPECT_EQ(job.space_group, "x,y,z; -x,y+1/2,-z");
  EXPECT_EQ(job.kvec, (std::array<double, 3>{0.0, 0.5, 0.0}));
  EXPECT_EQ(job.zone_label, "Z");
  EXPECT_EQ(job.polar, 0);
  EXPECT_EQ(job.in_unit_cell, 1);
  EXPECT_EQ(job.sublattices, 0);
  ASSERT_EQ(job.atom_count, 1);
  EXPECT_EQ(job.atoms[0].label, "Fe");
  EXPECT_DOUBLE_EQ(job.atoms[0].z, 0.3);
}

// A KVEC line without a blank in its rest takes that rest as the zone label, and no vector.
TEST_F(GmodalixJob, KVecLineOfOneWordIsTheZoneLabel) {
  const Gmodalix_Job job = read_text("KVEC 0.0 0.5 0.0 Z\nKVEC XY\n");
  EXPECT_EQ(job.zone_label, "XY");
  EXPECT_EQ(job.kvec, (std::array<double, 3>{0.0, 0.5, 0.0}));
}

TEST_F(GmodalixJob, SublatticeBlockNamesItsAtoms) {
  const Gmodalix_Job job = read_text(
      "SPGR P 1\nSUBL Mn 3\nAt   0.1 0.2 0.3\nAt   0.4 0.5 0.6\nAt   0.7 0.8 0.9\nSUBL O 0\n");
  EXPECT_EQ(job.sublattices, 1);
  ASSERT_EQ(job.atom_count, 3);
  EXPECT_EQ(job.atoms[0].label, "Mn_1");
  EXPECT_EQ(job.atoms[2].label, "Mn_3");
  EXPECT_DOUBLE_EQ(job.atoms[1].y, 0.5);
  EXPECT_EQ(job.polar, 1);  // no BASI line: the values held stay
}

TEST_F(GmodalixJob, WrittenFileReadsBackToTheSameJob) {
  Gmodalix_Job job;
  job.code = "out";
  job.title = "Round trip";
  job.space_group = "P 21/m";
  job.kvec = {0.5, 0.0, 0.25};
  job.zone_label = "B";
  job.polar = 0;
  job.sublattices = 1;
  job.atom_count = 3;
  job.atoms[0] = {"Mn_1", 0.1, 0.2, 0.3};
  job.atoms[1] = {"Mn_2", 0.4, 0.5, 0.6};
  job.atoms[2] = {"O_1", 0.7, 0.8, 0.9};
  ASSERT_EQ(gmodalix::Write_Modalix_Smb(job), "");
  const std::string text = read_file(dir_ / "out.smb");
  EXPECT_NE(text.find("SPGR  P 21/m\n"), std::string::npos);
  EXPECT_NE(text.find("KVEC   0.5000  0.0000  0.2500 B \n"), std::string::npos);
  EXPECT_NE(text.find("BASIR AXIAL\n"), std::string::npos);
  EXPECT_NE(text.find("SUBL Mn       2\nAt     0.10000  0.20000  0.30000\n"), std::string::npos);
  EXPECT_NE(text.find("SUBL O        1\n"), std::string::npos);

  Gmodalix_Job back;
  back.file_path = "out";
  ASSERT_EQ(gmodalix::Read_Modalix_Smb(back), "");
  EXPECT_EQ(back.title, job.title);
  EXPECT_EQ(back.space_group, job.space_group);
  EXPECT_EQ(back.kvec, job.kvec);
  EXPECT_EQ(back.zone_label, job.zone_label);
  EXPECT_EQ(back.polar, 0);
  EXPECT_EQ(back.in_unit_cell, 0);
  ASSERT_EQ(back.atom_count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.atoms[i].label, job.atoms[i].label);
    EXPECT_DOUBLE_EQ(back.atoms[i].x, job.atoms[i].x);
  }

  job.sublattices = 0;
  job.space_group = "x,y,z;-x,-y,-z";
  const std::string plain = gmodalix::Modalix_Smb_Text(job);
  EXPECT_NE(plain.find("GEN  x,y,z;-x,-y,-z\n"), std::string::npos);
  EXPECT_NE(plain.find("ATOM Mn_1 Mn_1  0.10000  0.20000  0.30000\n"), std::string::npos);
}

// Both examples written back without edits are the user's files; an edited atom rewrites only
// the atom line, and the little-group block, the comments and the long title stay. The title
// read is what the first 80 characters of its line hold.
TEST_F(GmodalixJob, WrittenBackFileKeepsEveryLineThatWasNotEdited) {
  for (const char* name : {"mnp21m", "mnp21m_auto"}) {
    SCOPED_TRACE(name);
    const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mn_p21m_modalix" / (std::string(name) + ".smb");
    const std::string original = read_file(example);
    fs::copy_file(example, dir_ / "in.smb", fs::copy_options::overwrite_existing);
    Gmodalix_Job job;
    job.file_path = "in";
    ASSERT_EQ(gmodalix::Read_Modalix_Smb(job), "");
    ASSERT_GT(original.find('\n'), 80u);
    EXPECT_EQ("TITLE " + job.title, original.substr(0, 80));
    job.code = "out";
    ASSERT_EQ(gmodalix::Write_Modalix_Smb(job), "");
    EXPECT_EQ(read_file(dir_ / "out.smb"), original);

    job.atoms[0].x = 0.15;
    ASSERT_EQ(gmodalix::Write_Modalix_Smb(job), "");
    std::string expected = original;
    const auto atom = expected.find("ATOM Mn Mn 0.10000  0.20000  0.30000\n");
    ASSERT_NE(atom, std::string::npos);
    expected.replace(atom, 37, "ATOM Mn   Mn    0.15000  0.20000  0.30000\n");
    EXPECT_EQ(read_file(dir_ / "out.smb"), expected);
  }
}

// Lines that end in a lone CR (old Mac files) are lines too, and go back with their own ends.
TEST_F(GmodalixJob, LoneCrLinesAreReadAsLinesAndWrittenBackAsTheyWere) {
  const std::string file = "TITLE Test job\rGEN x,y,z; -x,y+1/2,-z\r! comment\r\nATOM Fe Fe 0.1 0.2 0.3\r";
  Gmodalix_Job job = read_text(file);
  EXPECT_EQ(job.title, "Test job");
  EXPECT_EQ(job.space_group, "x,y,z; -x,y+1/2,-z");
  ASSERT_EQ(job.atom_count, 1);
  EXPECT_DOUBLE_EQ(job.atoms[0].z, 0.3);
  EXPECT_EQ(gmodalix::Modalix_Smb_Text(job), file);
}

// Switching to sublattices replaces the ATOM lines by the block with its position lines; an edit
// of the block replaces the block and its position lines together.
TEST_F(GmodalixJob, SublatticeBlockIsRewrittenWithItsPositionLines) {
  std::ofstream(dir_ / "s.smb") << ("TITLE s\n! kept\nSPGR P 1\nSUBL Mn 2\nAt 0.1 0.2 0.3\nAt 0.4 0.5 0.6\nVERBOSE\n");
  Gmodalix_Job job;
  job.file_path = "s";
  ASSERT_EQ(gmodalix::Read_Modalix_Smb(job), "");
  ASSERT_EQ(job.atom_count, 2);
  job.code = "s";
  job.atoms[1].z = 0.7;
  ASSERT_EQ(gmodalix::Write_Modalix_Smb(job), "");
  EXPECT_EQ(read_file(dir_ / "s.smb"),
            "TITLE s\n! kept\nSPGR P 1\nSUBL Mn       2\nAt     0.10000  0.20000  0.30000\n"
            "At     0.40000  0.50000  0.70000\nVERBOSE\n");
}

TEST_F(GmodalixJob, MissingFileIsReported) {
  Gmodalix_Job job;
  job.file_path = "none";
  EXPECT_EQ(gmodalix::Read_Modalix_Smb(job), "File not exists");
}

// The front-end's file is the one modalix reads: the example saved again runs to its report.
TEST_F(GmodalixJob, ModalixRunsOnTheSavedFile) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mn_p21m_modalix" / "mnp21m_auto.smb", dir_ / "auto.smb");
  Gmodalix_Job job;
  job.file_path = "auto";
  ASSERT_EQ(gmodalix::Read_Modalix_Smb(job), "");
  ASSERT_EQ(job.atom_count, 1);
  job.code = "saved";
  ASSERT_EQ(gmodalix::Write_Modalix_Smb(job), "");
  EXPECT_EQ(gmodalix::Run_Modalix(job, MODALIX_EXE), "");
  const std::string bsr = read_file(dir_ / "saved.bsr");
  ASSERT_FALSE(bsr.empty());
  EXPECT_TRUE(fs::exists(dir_ / "saved.tv"));
  EXPECT_NE(gmodalix::Run_Modalix(job, "/nonexistent/modalix"), "");
}

}  // namespace
