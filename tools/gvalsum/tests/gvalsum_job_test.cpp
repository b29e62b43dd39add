// The job file read and written by the bond-valence front-end, and a real valsum run on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/ksx_structure_input.h"
#include "tools/gvalsum/gvalsum.h"
#include "tools/testing/folder_test.h"

namespace fs = std::filesystem;
using gvalsum::Gvalsum_Job;

namespace {

using tool_tests::read_file;

// Runs each test in a fresh folder made current (the job file lives in the current folder).
class GvalsumJob : public tool_tests::Folder_Test {
 protected:
  GvalsumJob() : Folder_Test("gvalsum_") {}
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  Gvalsum_Job read(const std::string& code, std::string* msg = nullptr) {
    Gvalsum_Job job;
    gvalsum::Set_Names_From_File(job, code + ".kxf");
    const std::string m = gvalsum::Read_Valsum_Kxf(job);
    if (msg) *msg = m;
    return job;
  }
};

const char* kStructure =
    "CELL 5.4625 5.4625 5.4625 90 90 90\n"
    "SPGR F m -3 m\n"
    "ATOM  Ca1   Ca2+    0.00   0.00   0.00   0.50  0.0208333\n"
    "ATOM  F1    F1-     0.25   0.25   0.25   0.70  0.0416667\n";

TEST_F(GvalsumJob, ReadsKeywordsFromTheUpperCaseKeyLine) {
  write("j.kxf", std::string("Title Fluorite test\n") + kStructure +
                     "bvparm ca+2 f-1 1.842 0.37\n"
                     " DISTANCE\n"   // not in column 1: not recognised
                     "TOLERANCE 5\n" // no blank after TOL: not recognised
                     "TOL 15\n"
                     "DMAX 2.5\n"    // one number: both fall back
                     "MAP\n"
                     "RESTRAINTS\n");
  std::string msg;
  const Gvalsum_Job job = read("j", &msg);
  EXPECT_EQ(msg, "");
  EXPECT_EQ(job.title, "Fluorite test");
  EXPECT_EQ(job.space_group, "F m -3 m");
  EXPECT_EQ(job.cell, "5.4625 5.4625 5.4625 90 90 90");
  ASSERT_EQ(job.atom_count, 2);
  EXPECT_EQ(job.atom_strings[0], "Ca1   Ca2+    0.00   0.00   0.00   0.50  0.0208333");
  ASSERT_EQ(job.parameter_count, 1);
  EXPECT_EQ(job.parameters_given, 1);
  EXPECT_EQ(job.parameter_strings[0], "CA+2 F-1 1.842 0.37");  // upper case from the key line
  EXPECT_EQ(job.distances, 0);
  EXPECT_EQ(job.restraints, 1);
  EXPECT_EQ(job.tolerance_text, "  15.000");
  EXPECT_EQ(job.dmax_text, " 3.200 0.000");
  EXPECT_EQ(job.map, 1);
  EXPECT_EQ(job.map_text, "");
}

TEST_F(GvalsumJob, WrittenBackFileKeepsEveryLineThatWasNotEdited) {
  const std::string original = std::string("Title Fluorite\n! cell first\n") + kStructure +
                               "DISTANCES\nVDIST\nMAP 16 16 16 F-1 3.0\nDMAX 3.0 2.8\nTOL 12\n";
  write("j.kxf", original);
  Gvalsum_Job job = read("j");
  job.code = "k";
  ASSERT_EQ(gvalsum::Write_Valsum_Kxf(job), "");
  EXPECT_EQ(read_file(dir_ / "k.kxf"), original);

  // Edits rewrite their own lines in place; an instruction switched off goes, a new one is added.
  job.title = "Fluorite edited";
  job.atom_strings[1] = "F1 F1- 0.25 0.25 0.25 0.80 0.0416667";
  job.distances = 0;
  job.restraints = 1;
  job.tolerance_text = "   15.00";
  ASSERT_EQ(gvalsum::Write_Valsum_Kxf(job), "");
  const std::string text = read_file(dir_ / "k.kxf");
  EXPECT_EQ(text.substr(0, text.find("Atom")),
            "Title Fluorite edited\n! cell first\nCELL 5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\n");
  EXPECT_NE(text.find("Atom Ca1   Ca2+    0.00   0.00   0.00   0.50  0.0208333\n"
                      "Atom F1 F1- 0.25 0.25 0.25 0.80 0.0416667\nVDIST\nMAP 16 16 16 F-1 3.0\nDMAX 3.0 2.8\nTOL     15.00"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("DISTANCES"), std::string::npos);
  EXPECT_NE(text.find("\nRESTRAINTS \n"), std::string::npos);

  const Gvalsum_Job back = read("k");
  EXPECT_EQ(back.title, "Fluorite edited");
  EXPECT_EQ(back.atom_strings, job.atom_strings);
  EXPECT_EQ(back.distances, 0);
  EXPECT_EQ(back.restraints, 1);
  EXPECT_EQ(back.map_text, "16 16 16 F-1 3.0");
  EXPECT_EQ(back.dmax_text, " 3.000 2.800");
  EXPECT_EQ(back.tolerance_text, "  15.000");

  // The structure part is read by the library's own reader to the same structure.
  KSX_Structure_Input::Cell_Type cell;
  KSX_Structure_Input::SpaceGroup_Type spg;
  KSX_Structure_Input::Xtal_Atom_List_Type atoms;
  KSX_Structure_Input::Init_Err_Input();
  KSX_Structure_Input::Read_Xtal_Structure_File("k.kxf", cell, spg, atoms, std::string("KXF"));
  EXPECT_FALSE(KSX_Structure_Input::Input_Error) << KSX_Structure_Input::Input_Error_Text;
  EXPECT_EQ(atoms.N_Atoms, 2);
}

// A keyword not in column 1 is not an item: the indented title is neither read nor replaced when
// the title is edited.
TEST_F(GvalsumJob, IndentedKeywordIsNoItem) {
  write("j.kxf", "Title Fluorite\n  Title indented\n" + std::string(kStructure));
  Gvalsum_Job job = read("j");
  EXPECT_EQ(job.title, "Fluorite");
  job.title = "Edited";
  EXPECT_EQ(gvalsum::Valsum_Kxf_Text(job), "Title Edited\n  Title indented\n" + std::string(kStructure));
}

// Lines that end in a lone CR (old Mac files) are lines too, and go back with their own ends.
TEST_F(GvalsumJob, LoneCrLinesAreReadAsLinesAndWrittenBackAsTheyWere) {
  std::string structure = kStructure;
  for (char& c : structure)
    if (c == '\n') c = '\r';
  const std::string file = "Title Fluorite\r! cell first\r\n" + structure + "TOL 12\r";
  write("j.kxf", file);
  Gvalsum_Job job = read("j");
  EXPECT_EQ(job.title, "Fluorite");
  EXPECT_EQ(job.space_group, "F m -3 m");
  EXPECT_EQ(job.atom_count, 2);
  EXPECT_EQ(job.tolerance_text, "  12.000");
  EXPECT_EQ(gvalsum::Valsum_Kxf_Text(job), file);
}

// A byte-order mark at the start is no part of the first line: that line is the title item, and
// an edited title takes its place.
TEST_F(GvalsumJob, FirstLineAfterAByteOrderMarkIsEditedInPlace) {
  write("j.kxf", "\xEF\xBB\xBF" "Title Fluorite\r\n" + std::string(kStructure));
  Gvalsum_Job job = read("j");
  EXPECT_EQ(job.title, "Fluorite");
  job.title = "Edited";
  EXPECT_EQ(gvalsum::Valsum_Kxf_Text(job), "Title Edited\n" + std::string(kStructure));
}

TEST_F(GvalsumJob, NewJobIsWrittenInTheFrontEndsLayout) {
  Gvalsum_Job job;
  job.code = "n";
  job.title = "New";
  job.cell = "5 5 5 90 90 90";
  job.space_group = "P m -3 m";
  job.atom_count = 1;
  job.atom_strings = {"Ca1 Ca2+ 0 0 0 0.5 1"};
  ASSERT_EQ(gvalsum::Write_Valsum_Kxf(job), "");
  const std::string text = read_file(dir_ / "n.kxf");
  EXPECT_EQ(text.substr(0, text.find("!  Atom")),
            "Title New\n!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma\nCell  5 5 5 90 90 90\n"
            "!     Space Group\nSpgr  P m -3 m\n");
  const auto tol = text.find("TOL     20.00");
  ASSERT_NE(tol, std::string::npos);
  EXPECT_EQ(text.find('\n', tol) - tol, 135u);
}

TEST_F(GvalsumJob, NoAtomsWritesNoAtomLines) {
  Gvalsum_Job job;
  job.code = "e";
  ASSERT_EQ(gvalsum::Write_Valsum_Kxf(job), "");
  const std::string text = read_file(dir_ / "e.kxf");
  EXPECT_EQ(text.find("Atom"), std::string::npos);
  EXPECT_NE(text.find("!   Valsum instructions \n"), std::string::npos);
}

TEST_F(GvalsumJob, MissingFileAndNoAtomsAreReported) {
  std::string msg;
  read("none", &msg);
  EXPECT_EQ(msg, "Operation Cancelled: File does not exist");
  write("z.kxf", "Title empty\nCELL 5 5 5 90 90 90\nSPGR P 1\n");
  const Gvalsum_Job job = read("z", &msg);
  EXPECT_NE(msg, "");
  EXPECT_EQ(job.atom_count, 0);
}

TEST_F(GvalsumJob, NamesFollowTheChosenFile) {
  Gvalsum_Job job;
  gvalsum::Set_Names_From_File(job, "/data/run.1/fluorite.kxf");
  EXPECT_EQ(job.file_path, "/data/run.1/fluorite");
  EXPECT_EQ(job.code, "fluorite");
  // The command line takes the text before the first "." of the file's own name, never a "."
  // of a folder; without one the argument is ignored.
  gvalsum::Get_Gvalsum_Argument(job, "/data/runs/fluorite.old.kxf");
  EXPECT_EQ(job.file_path, "/data/runs/fluorite");
  EXPECT_EQ(job.code, "fluorite");
  gvalsum::Get_Gvalsum_Argument(job, "/data/run.1/fluorite.kxf");
  EXPECT_EQ(job.file_path, "/data/run.1/fluorite");
  EXPECT_EQ(job.code, "fluorite");
  gvalsum::Get_Gvalsum_Argument(job, "/data/run.1/fluorite");
  EXPECT_EQ(job.file_path, "");
  EXPECT_EQ(job.code, "");
  gvalsum::Get_Gvalsum_Argument(job, "fluorite");
  EXPECT_EQ(job.file_path, "");
  EXPECT_EQ(job.code, "");
}

// The front-end's job file is the one valsum reads: a saved job runs to the right sums.
TEST_F(GvalsumJob, ValsumRunsOnTheSavedJob) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "fluorite.kxf");
  Gvalsum_Job job = read("fluorite");
  ASSERT_EQ(job.atom_count, 2);
  job.code = "saved";
  job.map = 0;
  ASSERT_EQ(gvalsum::Write_Valsum_Kxf(job), "");
  EXPECT_EQ(gvalsum::Run_Valsum(job, VALSUM_EXE), "");
  const std::string bvs = read_file(dir_ / "saved.bvs");
  ASSERT_FALSE(bvs.empty());
  EXPECT_NE(bvs.find("1.94"), std::string::npos);
  EXPECT_NE(bvs.find("2.365"), std::string::npos);  // the Ca-F distance of the listing
  EXPECT_NE(gvalsum::Run_Valsum(job, "/nonexistent/valsum"), "");
}

}  // namespace

namespace {

TEST_F(GvalsumJob, ImportedCifBecomesAJobFile) {
  write("x.cif",
        "data_x\n"
        "_cell_length_a 5.4625\n_cell_length_b 5.4625\n_cell_length_c 5.4625\n"
        "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
        "_symmetry_space_group_name_H-M 'F m -3 m'\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
        "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
        "Ca1 Ca2+ 0 0 0 0.006\nF1 F1- 0.25 0.25 0.25 0.009\n");
  Gvalsum_Job job;
  ASSERT_EQ(gvalsum::Import_CIF_To_Kxf(job, "x.cif"), "");
  EXPECT_EQ(job.code, "x_kxf");
  EXPECT_EQ(job.file_path, "x_kxf");
  const std::string text = read_file(dir_ / "x_kxf.kxf");
  EXPECT_EQ(text.rfind("Title   KXF-file imported from CIF-file:x.cif\n", 0), 0u);
  EXPECT_NE(text.find("\nDISTANCE\nDMAX   3.200  0.000\n"), std::string::npos);

  Gvalsum_Job back;
  back.file_path = job.file_path;
  back.code = job.code;
  ASSERT_EQ(gvalsum::Read_Valsum_Kxf(back), "");
  EXPECT_EQ(back.atom_count, 2);
  EXPECT_EQ(back.distances, 1);
  EXPECT_EQ(back.dmax_text, " 3.200 0.000");

  Gvalsum_Job bad;
  EXPECT_NE(gvalsum::Import_CIF_To_Kxf(bad, "missing.cif"), "");
  EXPECT_EQ(bad.code, "missing");  // stays as derived
}

// The structure imported never replaces the CIF file it comes from (the job file a link onto it).
TEST_F(GvalsumJob, AnImportOntoItsCifFileIsRefused) {
  write("y.cif", "data_y\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
                 "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
                 "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nO1 0 0 0\n");
  const std::string before = read_file(dir_ / "y.cif");
  std::filesystem::create_symlink("y.cif", dir_ / "y_kxf.kxf");
  Gvalsum_Job job;
  EXPECT_EQ(gvalsum::Import_CIF_To_Kxf(job, "y.cif"), " => Error writing file: y_kxf.kxf (it is the file y.cif read in this run)");
  EXPECT_EQ(read_file(dir_ / "y.cif"), before);
}

}  // namespace
