// The control file read and written by the data-reduction front-end, checked with sorvik's own
// reader and a real sorvik run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gsorvik/gsorvik.h"
#include "tools/testing/folder_test.h"
#include "tools/sorvik/sorvik.h"

namespace fs = std::filesystem;
using gsorvik::Sorvik_Input;

namespace {

using tool_tests::read_file;

class GsorvikControl : public tool_tests::Folder_Test {
 protected:
  GsorvikControl() : Folder_Test("gsorvik_") {}
  Sorvik_Input read_text(const std::string& text, std::string* msg = nullptr, const std::string& code = "") {
    std::ofstream("in.red") << text;
    Sorvik_Input in;
    in.file_name = "in.red";
    in.code = code;
    const std::string m = gsorvik::Read_Sorvik_Red(in);
    if (msg) *msg = m;
    return in;
  }
};

// The texts read are cut to their fields: the title to 80 characters, the diffractometer to 20.
TEST_F(GsorvikControl, TextsAreCutToTheirFields) {
  std::string msg;
  const Sorvik_Input in = read_text("TITLE   " + std::string(79, 'a') + "bc\nTWIN\nTWIN_mac " + std::string(19, 'd') +
                                        "ef ! the instrument\nTWIN_end\n",
                                    &msg);
  EXPECT_EQ(msg, "");
  EXPECT_EQ(in.title, std::string(79, 'a') + "b");
  EXPECT_EQ(in.diffractometer, std::string(19, 'd') + "e");
}

// Left-adjusting removes blanks only: a line that begins with a tab holds no keyword.
TEST_F(GsorvikControl, ALineBeginningWithATabIsNotRead) {
  std::string msg;
  const Sorvik_Input in = read_text("TITLE x\n\tCELL 5 5 5 90 90 90\n  WAVE 0.8\n", &msg);
  EXPECT_EQ(msg, "");
  EXPECT_FALSE(in.cell_given);
  EXPECT_TRUE(in.wave_given);
}

TEST_F(GsorvikControl, ReadsAnyOrderAndCaseWithTwinComments) {
  std::string msg;
  const Sorvik_Input in = read_text(
      "! comment\n"
      "hkl_t 2\n"
      "outfil other\n"
      "spgr P n m a\n"
      "Title    Lower case title\n"
      "inpfil data.hkl\n"
      "cell 8.48 5.398 6.958 90 90 90\n"
      "wave 0.8\n"
      "nfrdl\n"
      "kvec 0 0.5 0\n"
      "domain\n"
      "warn 0.3\n"
      "TWIN\n"
      "TWIN_nam two domains\n"
      "TWIN_typ 1\n"
      "TWIN_mat 1 0 0 0 1 0 0 0 1 ! identity\n"
      "TWIN_mat -1 0 0 0 -1 0 0 0 1\n"
      "TWIN_spg P m m m ! the domains' group\n"
      "TWIN_end\n",
      &msg);
  EXPECT_EQ(msg, "");
  EXPECT_EQ(in.title, "Lower case title");
  EXPECT_EQ(in.reflection_file, "data.hkl");
  EXPECT_EQ(in.output_code, "other");
  EXPECT_EQ(in.space_group, "P n m a");
  EXPECT_EQ(in.format_code, 2);
  EXPECT_TRUE(in.cell_given);
  EXPECT_FLOAT_EQ(in.cell[1], 5.398f);
  EXPECT_FLOAT_EQ(in.wavelength, 0.8f);
  EXPECT_FALSE(in.friedel);
  EXPECT_TRUE(in.kvec_given);
  EXPECT_TRUE(in.domain_average);
  EXPECT_FLOAT_EQ(in.warn, 0.3f);
  EXPECT_TRUE(in.twin);
  EXPECT_EQ(in.twin_name, "two domains");
  EXPECT_EQ(in.twin_type, 1);
  EXPECT_EQ(in.n_domains, 2);
  EXPECT_FLOAT_EQ(in.domains[1][0], -1.0f);
  EXPECT_EQ(in.domain_group, "P m m m");
}

TEST_F(GsorvikControl, ReadErrorsAreReported) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"TITLE t\nKVEC 0 x 0\n", "Error reading the propagation vector!"},
      {"TITLE t\nTWIN\nTWIN_typ 4\nTWIN_end\n", "Illegal TWIN_typ: It should be 1,2 or 3!"},
      {"TITLE t\nTWIN\nTWIN_mat 1 0 0\nTWIN_end\n", "Error reading the TWIN law file, item: TWIN_mat"},
  };
  for (const auto& c : cases) {
    std::string msg;
    const Sorvik_Input in = read_text(c.text, &msg);
    EXPECT_EQ(msg, c.message) << c.text;
    EXPECT_FALSE(in.twin) << c.text;
  }
  Sorvik_Input in;
  in.file_name = "none.red";
  EXPECT_EQ(gsorvik::Read_Sorvik_Red(in), "Cannot Found the Input Sorvik File!");
}

// What the front-end writes is what sorvik's reader takes, twin items included; OUTFIL follows a
// new code and the WARN line it does not hold is kept.
TEST_F(GsorvikControl, WrittenFileIsReadBySorvik) {
  Sorvik_Input in = read_text(
      "TITLE PbSO4\nINPFIL m.hkl\nOUTFIL old\nHKL_T 1\nSPGR P n m a\n"
      "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.8\nSCALE 2.5\nEPSIL 0.02\nKVEC 0 0.5 0\nDOMAIN\n"
      "WARN 0.4\nTWIN\nTWIN_nam tw\nTWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
      "TWIN_mat 0 1 0 1 0 0 0 0 -1\nTWIN_mac D19\nTWIN_end\n");
  in.code = "newcode";
  in.file_name = "out.red";
  ASSERT_EQ(gsorvik::Write_Sorvik_Red(in), "");
  const std::string text = read_file(dir_ / "out.red");
  EXPECT_NE(text.find("\nWARN 0.4\n"), std::string::npos);
  EXPECT_NE(text.find("OUTFIL newcode\n"), std::string::npos);

  sorvik::Run_Data run;
  sorvik::Read_Reduction_Control("out.red", run);
  EXPECT_NE(run.opt.title.find("PbSO4"), std::string::npos);  // sorvik keeps the whole title line
  EXPECT_EQ(run.opt.input_file, "m.hkl");
  EXPECT_EQ(run.opt.output_code, "newcode");
  EXPECT_EQ(run.opt.spgr_symbol, "P n m a");
  EXPECT_TRUE(run.opt.cell_given);
  EXPECT_NEAR(run.opt.wavelength, 0.8, 1e-6);
  EXPECT_NEAR(run.opt.scale, 2.5, 1e-6);
  EXPECT_NEAR(run.opt.eps, 0.02, 1e-6);
  EXPECT_TRUE(run.opt.kvec_given);
  EXPECT_NEAR(run.opt.kvec[1], 0.5, 1e-6);
  EXPECT_TRUE(run.opt.domain_average);
  EXPECT_EQ(run.opt.hkl_type, 1);
  EXPECT_TRUE(run.opt.twin);
  EXPECT_TRUE(run.twin.read_ok) << run.twin.error;
  EXPECT_EQ(run.twin.type, 2);
  EXPECT_EQ(run.twin.n_domains, 2);

  // Read back by the front-end to the same record.
  Sorvik_Input back;
  back.file_name = "out.red";
  ASSERT_EQ(gsorvik::Read_Sorvik_Red(back), "");
  EXPECT_EQ(back.output_code, "newcode");
  EXPECT_EQ(back.diffractometer, "D19");
  EXPECT_EQ(back.domains[1], in.domains[1]);
  EXPECT_FLOAT_EQ(back.scale, 2.5f);
}

// A hand-written file keeps its comments, the lines the front-end does not know (WARN, a
// TWIN_rot domain, a comment in the twin block) and its own spelling when saved; an edited item
// is rewritten in its place and an item the file did not have is added at the end.
// Lines that end in a lone CR (old Mac files) are lines too, and go back with their own ends.
TEST_F(GsorvikControl, LoneCrLinesAreReadAsLinesAndWrittenBackAsTheyWere) {
  const std::string file =
      "title   PbSO4\r"
      "outfil pbso4red\r"
      "spgr  P n m a\r"
      "! comment\r\n"
      "wave 0.8\r";
  Sorvik_Input in = read_text(file, nullptr, "pbso4");
  EXPECT_EQ(in.title, "PbSO4");
  EXPECT_EQ(in.output_code, "pbso4red");
  EXPECT_EQ(in.space_group, "P n m a");
  EXPECT_EQ(gsorvik::Sorvik_Red_Text(in), file);
  in.space_group = "P 21 21 21";
  std::string edited = file;
  edited.replace(edited.find("spgr  P n m a\r"), 14, "SPGR P 21 21 21\n");
  EXPECT_EQ(gsorvik::Sorvik_Red_Text(in), edited);
}

TEST_F(GsorvikControl, SavedFileKeepsEveryLineThatWasNotEdited) {
  const std::string file =
      "title   PbSO4 crystal 2\r\n"
      "inpfil m.hkl\r\n"
      "outfil pbso4red\r\n"
      "! PbSO4, second crystal\r\n"
      "hkl_t 1\r\n"
      "spgr  P n m a\r\n"
      "cell 8.48 5.398 6.958 90 90 90\r\n"
      "wave 0.8\r\n"
      "warn 0.3\r\n"
      "FUTURE option the front-end does not know\r\n"
      "TWIN\r\n"
      "TWIN_nam two domains\r\n"
      "! the second domain is given by its axis and angle\r\n"
      "TWIN_typ 1\r\n"
      "TWIN_mat 1 0 0 0 1 0 0 0 1\r\n"
      "TWIN_rot 0 0 1 180\r\n"
      "TWIN_end\r\n"
      "! end\r\n";
  // Read as the window reads it: the code is the file's name, pbso4.red.
  Sorvik_Input in = read_text(file, nullptr, "pbso4");
  EXPECT_EQ(gsorvik::Sorvik_Red_Text(in), file);

  // One edit: only its line changes, in its place.
  in.space_group = "P 21 21 21";
  std::string edited = file;
  edited.replace(edited.find("spgr  P n m a\r"), 14, "SPGR P 21 21 21");
  EXPECT_EQ(gsorvik::Sorvik_Red_Text(in), edited);

  // A new item goes at the end; an edited twin block is written anew with the lines it does not
  // hold kept inside it, so sorvik still reads two domains.
  in.scale_given = true;
  in.scale = 2;
  in.twin_name = "renamed";
  in.file_name = "out.red";
  ASSERT_EQ(gsorvik::Write_Sorvik_Red(in), "");
  const std::string text = read_file(dir_ / "out.red");
  EXPECT_EQ(text.substr(0, text.find("TWIN \n")), edited.substr(0, edited.find("TWIN\r\n"))) << text;
  EXPECT_NE(text.find("TWIN_nam renamed\n"), std::string::npos) << text;
  EXPECT_LT(text.find("TWIN_rot 0 0 1 180"), text.find("TWIN_end"));
  EXPECT_NE(text.find("TWIN_end \n! end\r\nSCALE        2.000\n"), std::string::npos) << text;
  sorvik::Run_Data run;
  sorvik::Read_Reduction_Control("out.red", run);
  EXPECT_EQ(run.opt.output_code, "pbso4red");
  EXPECT_NEAR(run.opt.warn, 0.3, 1e-6);
  EXPECT_NEAR(run.opt.scale, 2.0, 1e-6);
  EXPECT_EQ(run.opt.spgr_symbol, "P 21 21 21");
  EXPECT_TRUE(run.twin.read_ok) << run.twin.error;
  EXPECT_EQ(run.twin.n_domains, 2);
  EXPECT_EQ(in.output_code, "pbso4red");

  // Saved again without edits, the file written is kept as it is.
  ASSERT_EQ(gsorvik::Write_Sorvik_Red(in), "");
  EXPECT_EQ(read_file(dir_ / "out.red"), text);
}

// The example saved again by the front-end runs through sorvik to its integrated-intensity file.
TEST_F(GsorvikControl, SorvikRunsOnTheSavedExample) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction";
  fs::copy_file(ex / "pbso4_measured.hkl", dir_ / "pbso4_measured.hkl");
  Sorvik_Input in;
  in.file_name = (ex / "pbso4.red").string();
  ASSERT_EQ(gsorvik::Read_Sorvik_Red(in), "");
  in.code = "saved";
  in.file_name = "saved.red";
  ASSERT_EQ(gsorvik::Write_Sorvik_Red(in), "");
  EXPECT_EQ(gsorvik::Run_Sorvik(in, SORVIK_EXE), "");
  EXPECT_FALSE(read_file(dir_ / "saved.int").empty());
  EXPECT_NE(gsorvik::Run_Sorvik(in, "/nonexistent/sorvik"), "");
}

}  // namespace
