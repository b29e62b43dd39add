// Structure-file dispatcher on small files of every format, and the phase listing of CIF and
// control files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats_test_support.h"

namespace si = KSX_Structure_Input;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// A scratch folder of this test process.
class DispatchFiles : public ::testing::Test {
 protected:
  // The folder takes its name from the running test, so tests do not meet each other's files.
  // Creating the subfolder run.cif creates dir_ as its parent too; its dotted name serves the
  // extension checks on a path whose last part has no dot.
  void SetUp() override {
    dir_ = formats_test::temp_path("ksx_dispatch",
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "run.cif");
  }
  void TearDown() override {
    // With an error_code given, remove_all reports a failure there instead of throwing out of the
    // tear-down, and the code is ignored.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Returns the full path for handing to the readers. The stream is closed by its destructor on
  // return, so the text is on disk before a reader opens it. An empty list of lines gives an empty
  // file, and a folder inside the name has to exist already.
  std::string write(const std::string& name, const Lines& lines) const {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path);
    for (const auto& l : lines) out << l << '\n';
    return path;
  }
  fs::path dir_;
};

// The three outputs of one read. A fresh object for each read keeps values of an earlier file from
// passing for results of the present one.
struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

const Lines Kxf_File = {"TITLE small KXF structure", "CELL 4.5 4.5 4.5 90 90 90", "SPGR P m -3 m",
                        "ATOM Cs1 Cs 0 0 0 0.5 1.0", "ATOM Cl1 Cl 0.5 0.5 0.5 0.6 1.0"};

const Lines Shx_File = {"TITL small SHELX structure", "CELL 0.71073 5.0 6.0 7.0 90 90 90",
                        "ZERR 4 0.001 0.001 0.001 0 0 0", "LATT 1", "SFAC C O", "UNIT 4 4",
                        "FVAR 1.0", "C1 1 0.1 0.2 0.3 11.0 0.02", "O1 2 0.3 0.2 0.1 11.0 0.03",
                        "HKLF 4", "END"};

// A control file whose phase k has cell edge a = 4 + k and k atoms.
Lines pcr_file(int nph) {
  // The third number of the third line announces the phase count. Tests overwrite l[2] to make
  // that count disagree with the blocks that follow.
  Lines l = {"COMM control file", "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste",
             "   0   5   " + std::to_string(nph) + "   0   0   0   0   0   0   0   0   0   0"};
  for (int k = 1; k <= nph; ++k) {
    // Eight lines of fixed layout, of which the fourth is the phase name. With two lines for each
    // atom and two for the cell, block k has 8 + 2k + 2 lines, and the expected line numbers of
    // the phase listing rest on this.
    const Lines block = {
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   " + std::to_string(k),
        "!-------------------------------------------------------------------------------",
        "Phase_" + std::to_string(k) + " test",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
        "   " + std::to_string(k) + "   0   0 0.0 0.0 1.0   0   0   0   0   0        0.000   0   5   0",
        "P m -3 m                 <--Space group symbol",
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
    };
    l.insert(l.end(), block.begin(), block.end());
    for (int a = 1; a <= k; ++a) {
      l.push_back("A" + std::to_string(a) + "     CS      0.00000  0.00000  0.00000  0.50000  1.00000   0   0   0    0");
      l.push_back("                  0.00     0.00     0.00     0.00     0.00");
    }
    l.push_back("!     a          b         c        alpha      beta       gamma      #Cell Info");
    // The edge follows the phase number, so phase 3 has a = 7 and a test can tell from the cell
    // alone which block was read.
    l.push_back("   " + std::to_string(4 + k) + ".000000   " + std::to_string(4 + k) + ".0   " +
                std::to_string(4 + k) + ".0  90.000000  90.000000  90.000000");
  }
  return l;
}

// Without a phase the reader's own default applies. The list comes before the job here but after
// it in the dispatcher's call; the two pointer types differ, so a swap does not compile. Errors
// are left in the shared si::Input_Error state for the caller to check.
Structure read_file(const std::string& name, std::optional<std::string> mode,
                    std::optional<int> phase = std::nullopt, si::File_Lines_Type* list = nullptr,
                    si::Job_Description_Type* job = nullptr) {
  Structure s;
  si::Read_Xtal_Structure_File(name, s.cell, s.spg, s.atoms, mode, phase, job, list);
  return s;
}

// Takes the text of the latest call without its trailing blanks. Leading blanks stay, which is why
// some expected messages begin with one.
std::string error_text() {
  std::string t = si::Input_Error_Text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

bool shared_data_present() { return fs::exists(std::string(KSX_SHARED_DATA) + "/cif/NaCl.cif"); }

// The starting values are ones the locating routines should not leave behind, so an untouched
// field shows up in a check. Names count from 0 and the matrix from 1: phase k has names[k - 1],
// its first line in lines(1, k) and its last in lines(2, k).
struct Listing {
  int n = -1;
  std::vector<std::string> names = std::vector<std::string>(5, "old");
  ksx::Matrix<int> lines = ksx::Matrix<int>(2, 5);
};

// Gives names and columns the same room, to test what happens when a file has more or fewer phases
// than that. The -1 marks columns that were not written.
Listing locate(const std::string& name, int room = 5) {
  Listing l;
  l.names.assign(static_cast<std::size_t>(room), "old");
  l.lines = ksx::Matrix<int>(2, room);
  l.lines.fill(-1);
  si::Locate_Phases_In_File(name, l.n, l.names, l.lines);
  return l;
}

}  // namespace

// Each file has its own cell edges, so the values read show which reader ran. The keys are given
// in both cases because the case of the letters must not matter.
TEST_F(DispatchFiles, EachModeReachesItsReader) {
  const std::string kxf = write("small.kxf", Kxf_File);
  const std::string shx = write("small.ins", Shx_File);
  const std::string pcr = write("small.pcr", pcr_file(1));

  Structure s = read_file(kxf, "KXF");
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 4.5);
  EXPECT_EQ(s.spg.Number, 221);
  EXPECT_EQ(s.atoms.N_Atoms, 2);

  s = read_file(shx, "shx");
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[2], 7.0);
  EXPECT_EQ(s.atoms.N_Atoms, 2);
  EXPECT_EQ(s.atoms.Atom[1].Label, "O1");

  s = read_file(pcr, "PCR");
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 5.0);
  EXPECT_EQ(s.spg.Number, 221);
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  EXPECT_EQ(s.atoms.Atom[0].Label, "A1");

  // The frame code reaches the reader's cell only when it is given.
  EXPECT_EQ(s.cell.cart_frame, "C");
  // Called directly because read_file has no argument for the frame code. The same s is used
  // again, so the "A" has to replace the "C" of the read before.
  si::Read_Xtal_Structure_File(pcr, s.cell, s.spg, s.atoms, std::string("pcr"), std::nullopt,
                               nullptr, nullptr, std::string("A"));
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_EQ(s.cell.cart_frame, "A");

  // Any other key, a blank one and none at all select the KXF reader.
  for (const std::optional<std::string>& mode :
       {std::optional<std::string>("xyz"), std::optional<std::string>(""),
        std::optional<std::string>("   "), std::optional<std::string>("ci"),
        std::optional<std::string>()}) {
    // The key "ci" belongs to this group because a shortened key does not count as CIF, while the
    // longer "cifx" does in the next test.
    SCOPED_TRACE(mode.value_or("(absent)"));
    s = read_file(kxf, mode);
    EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
    EXPECT_EQ(s.atoms.N_Atoms, 2);
  }
  // The control file read as KXF gives no structure: it was the KXF reader that ran.
  s = read_file(pcr, "pc");
  EXPECT_EQ(s.atoms.N_Atoms, 0);
}

TEST_F(DispatchFiles, CifModeOnARealFile) {
  // The real file lies outside the test's own folder, so a machine without it skips the test
  // rather than failing it.
  if (!shared_data_present()) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
  const std::string nacl = std::string(KSX_SHARED_DATA) + "/cif/NaCl.cif";
  for (const char* mode : {"cif", "CIF", "Cif", "cifx"}) {
    SCOPED_TRACE(mode);
    si::File_Lines_Type list;
    // The blanks after the name must be cut off by the dispatcher, or the file would not be found.
    const Structure s = read_file(nacl + "   ", std::string(mode), std::nullopt, &list);
    ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
    EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 5.6393);
    EXPECT_EQ(s.spg.Number, 225);
    EXPECT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_GT(list.N_Lines, 50);
    EXPECT_EQ(static_cast<int>(list.Line.size()), list.N_Lines);
    // Index 12 is the 13th line: the lines ahead of the data block are returned as well, not just
    // those the reader uses.
    EXPECT_EQ(list.Line[12], "data_4300180");
  }
}

TEST_F(DispatchFiles, CifPhaseIsPassedOn) {
  const Lines block_a = {"data_A", "_cell_length_a 4.0", "_cell_length_b 4.0", "_cell_length_c 4.0",
                         "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                         "_symmetry_space_group_name_H-M 'P m -3 m'", "loop_", "_atom_site_label",
                         "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                         "_atom_site_fract_z", "Cs1 Cs 0 0 0"};
  Lines file = block_a;
  Lines block_b = block_a;
  // The second block differs from the first in its name and in a, so a is what tells the two
  // apart: 5.0 for phase 2, and 4.0 when no phase is given, which means the first block.
  block_b[0] = "data_B";
  block_b[1] = "_cell_length_a 5.0";
  file.insert(file.end(), block_b.begin(), block_b.end());
  const std::string cif = write("two.cif", file);
  Structure s = read_file(cif, "CIF", 2);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 5.0);
  s = read_file(cif, "CIF");
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 4.0);
}

TEST_F(DispatchFiles, LinesAndJobReturnedToTheCaller) {
  const std::string long_line(200, 'x');
  // The third line has 2 + 200 = 202 characters, longer than a record holds. There is no space
  // group line, and the structure returned is not looked at: this test is about the lines and the
  // job.
  const std::string kxf = write("long.kxf", {Kxf_File[0], Kxf_File[1], "! " + long_line});
  si::File_Lines_Type list;
  si::Job_Description_Type job;
  job.Title = "stale";
  read_file(kxf, "KXF", std::nullopt, &list, &job);
  ASSERT_EQ(list.N_Lines, 3);
  ASSERT_EQ(list.Line.size(), 3u);
  EXPECT_EQ(list.Line[1], "CELL 4.5 4.5 4.5 90 90 90");
  EXPECT_EQ(list.Line[2], "! " + long_line.substr(0, 130));  // 132 characters reach the record
  EXPECT_NE(job.Title, "stale");

  // A second call replaces the lines.
  read_file(write("short.kxf", {Kxf_File[1]}), "KXF", std::nullopt, &list);
  // One line, not four: the list is filled anew and not added to.
  ASSERT_EQ(list.N_Lines, 1);
  EXPECT_EQ(list.Line.size(), 1u);
}

TEST_F(DispatchFiles, MissingOrEmptyFileContainsNothing) {
  si::File_Lines_Type list;
  // Fills the list first, so that finding it empty later proves that it was cleared.
  read_file(write("some.kxf", Kxf_File), "KXF", std::nullopt, &list);
  ASSERT_EQ(list.N_Lines, 5);

  // An absent file and an empty one must end alike, with the same message and the same cleared
  // results.
  for (const std::string& name : {(dir_ / "absent.kxf").string(), write("empty.cif", {})}) {
    SCOPED_TRACE(name);
    Structure s;
    // Stale values in atoms, cell and job show which of them the dispatcher clears when there is
    // nothing to read: atoms and job are emptied, the cell keeps its 1, 2, 3.
    s.atoms.N_Atoms = 3;
    s.atoms.Atom.resize(3);
    s.cell.cell_len = {1.0, 2.0, 3.0};
    si::Job_Description_Type job;
    job.Num_Phases = 4;
    si::Read_Xtal_Structure_File(name + "  ", s.cell, s.spg, s.atoms, std::string("CIF"),
                                 std::nullopt, &job, &list);
    EXPECT_TRUE(si::Input_Error);
    // The name was passed with two blanks at its end, but the message has it without them.
    EXPECT_EQ(error_text(), "The file " + name + " contains nothing");
    EXPECT_EQ(list.N_Lines, 0);
    EXPECT_TRUE(list.Line.empty());
    EXPECT_EQ(s.atoms.N_Atoms, 0);
    EXPECT_TRUE(s.atoms.Atom.empty());
    EXPECT_EQ(job.Num_Phases, 0);
    EXPECT_DOUBLE_EQ(s.cell.cell_len[1], 2.0);  // the cell is never reset by the dispatcher
  }
}

TEST_F(DispatchFiles, ReaderErrorsStand) {
  // The file has a line, so it gets past the check for empty files and the control file reader
  // itself fails. Its message must reach the caller unchanged.
  const Structure s = read_file(write("broken.pcr", {"COMM nothing here"}), "pcr");
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(error_text(), " No Phase information was found in this PCR file. Please, check it!");
  EXPECT_EQ(s.atoms.N_Atoms, 0);
}

TEST_F(DispatchFiles, MultiPhaseControlFile) {
  const std::string pcr = write("three.pcr", pcr_file(3));
  Structure s = read_file(pcr, "pcr", 3);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 7.0);
  EXPECT_EQ(s.atoms.N_Atoms, 3);
  // A phase beyond those of the file reads its last line alone: nothing, and no error.
  s = read_file(pcr, "pcr", 4);
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_EQ(s.atoms.N_Atoms, 0);

  // Room for five phases with three in the file, so that the unused places can be checked too.
  const Listing l = locate(pcr);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(l.n, 3);
  // Phase k starts on its name line: 3 header lines, then blocks of 10 + 2k lines.
  const int starts[3] = {7, 19, 33};
  // 3 + 12 + 14 + 16 = 45 lines for three phases.
  const int total = static_cast<int>(pcr_file(3).size());
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(l.names[k - 1], "Phase_" + std::to_string(k) + " test");
    EXPECT_EQ(l.lines(1, k), starts[k - 1]);
    EXPECT_EQ(l.lines(2, k), k < 3 ? starts[k] - 1 : total);
  }
  EXPECT_EQ(l.names[3], "");
  EXPECT_EQ(l.lines(1, 4), 1);  // columns beyond the phases span the whole file
  EXPECT_EQ(l.lines(2, 4), total);

  // Arrays too small for the file: the room is filled and the error says so.
  const Listing small = locate(pcr, 2);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_NE(si::Input_Error_Text.find("more phases than the 2"), std::string::npos);
  // The count is that of the file, not of the places filled, so a caller can see from it how much
  // room is needed.
  EXPECT_EQ(small.n, 3);
  EXPECT_EQ(small.names[1], "Phase_2 test");
  EXPECT_EQ(small.lines(2, 2), starts[2] - 1);

  // Fewer names than columns: the columns beyond the names still span the whole file.
  Listing wide;
  // The shorter of the two arrays sets the room: with one name, just phase 1 is listed, though the
  // matrix has three columns.
  wide.names.assign(1, "old");
  wide.lines = ksx::Matrix<int>(2, 3);
  si::Locate_Pcr_Phases(pcr, wide.n, wide.names, wide.lines);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(wide.lines(1, 1), starts[0]);
  EXPECT_EQ(wide.lines(2, 1), starts[1] - 1);
  for (int k = 2; k <= 3; ++k) {
    EXPECT_EQ(wide.lines(1, k), 1);
    EXPECT_EQ(wide.lines(2, k), total);
  }

  // Announced phases that are not all there.
  Lines short_file = pcr_file(2);
  // Announces three phases while the blocks of two follow.
  short_file[2] = "   0   5   3   0   0   0   0";
  const Listing failed = locate(write("short.pcr", short_file));
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(error_text(), " Locating Phases failed in this PCR. Please, check it!");
  // The announced count is returned even though locating failed. The phases found before that keep
  // their names, and the missing one is left blank.
  EXPECT_EQ(failed.n, 3);
  EXPECT_EQ(failed.names[1], "Phase_2 test");
  EXPECT_EQ(failed.names[2], "");

  // A negative count cannot be reached by the phases found: locating fails, not the count.
  short_file[2] = "   0   5  -2   0   0   0   0";
  const Listing negative = locate(write("negative.pcr", short_file));
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(error_text(), " Locating Phases failed in this PCR. Please, check it!");
  EXPECT_EQ(negative.n, -2);
}

TEST_F(DispatchFiles, DataBlocksOfACif) {
  const Lines file = {
      "# a comment", "data_global", "_journal_name_full 'x'",
      "#data_commented", "data_A", "_cell_length_a 4.0", "_note 'see data_B'",
      "   data_B  ", "_cell_length_a 5.0", "_cell_length_b 5.0"};
  // With two extensions in the name the last one decides: read as a control file, these lines
  // would give no data blocks.
  const Listing l = locate(write("blocks.pcr.cif", file));
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(l.n, 2);
  EXPECT_EQ(l.names[0], "A");
  EXPECT_EQ(l.names[1], "B");
  EXPECT_EQ(l.lines(1, 1), 5);
  EXPECT_EQ(l.lines(2, 1), 7);
  EXPECT_EQ(l.lines(1, 2), 8);
  EXPECT_EQ(l.lines(2, 2), 10);
  EXPECT_EQ(l.names[2], "");
  // Unused columns are 0 for a CIF, where those of a control file span the whole file.
  EXPECT_EQ(l.lines(1, 3), 0);

  const Listing one = locate(write("blocks.CIF", file), 1);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(one.n, 1);
  EXPECT_EQ(one.names[0], "A");
  EXPECT_EQ(one.lines(2, 1), 7);
}

TEST_F(DispatchFiles, LocatingRefusesWhatItCannotList) {
  struct Case {
    std::string name;
    std::string message;
  };
  const std::string absent = (dir_ / "absent.cif").string();
  // The second name has a dot in its folder alone, which is no extension. A KXF file is refused
  // too: it can be read as a structure but not listed here. An absent file and an empty one share
  // one message.
  const std::vector<Case> cases = {
      {write("noextension", {"data_A"}), "No extension was found in the name of the file!"},
      {write("run.cif/noextension", {"data_A"}), "No extension was found in the name of the file!"},
      {write("one.c", {"data_A"}), "Extension for this file not valid!"},
      {write("small.kxf", Kxf_File), "Extension for this file not valid!"},
      {absent, "No lines were readen for " + absent + " !!"},
      {write("empty.pcr", {}), "No lines were readen for " + (dir_ / "empty.pcr").string() + " !!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Listing l = locate(c.name);
    EXPECT_TRUE(si::Input_Error);
    EXPECT_EQ(error_text(), c.message);
    // A refusal still sets the outputs: the count goes from -1 to 0 and the name from "old" to
    // blank.
    EXPECT_EQ(l.n, 0);
    EXPECT_EQ(l.names[0], "");
  }
}
