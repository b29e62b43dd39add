// The program run as users run it, on the shipped example: its console, its report and its
// block file, whose lines the refinement program's control-file reader reads back.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {
namespace fs = std::filesystem;

struct Program_Run {
  int status = -1;
  std::string output;
};

// Runs the built program in dir with standard input from the file stdin_file (/dev/null when
// none is given).
Program_Run run_modalix(const fs::path& dir, const std::vector<std::string>& args,
                        const fs::path& stdin_file = "/dev/null") {
  const fs::path log = dir / "console.log";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = ::open(stdin_file.c_str(), O_RDONLY);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0 || in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    std::vector<std::string> copy = args;
    std::string exe = MODALIX_EXE;
    std::vector<char*> argv{exe.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  Program_Run r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream f(log);
  std::stringstream s;
  s << f.rdbuf();
  r.output = s.str();
  return r;
}

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(ModalixProgram, ExampleBlockIsReadByTheControlFileReader) {
  auto& J = tavrel::job::Current();
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_example"));
  fs::copy_file(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m.smb", dir / "mnp21m.smb");
  const auto r = run_modalix(dir, {"mnp21m"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" => Normal End ... Results in file: mnp21m.bsr"), std::string::npos) << r.output;
  const auto bsr = lines_of(dir / "mnp21m.bsr");
  bool decomposition = false;
  for (const auto& l : bsr) decomposition = decomposition || l == " -> GAMMA(Magnetic):   6 Irep_k( 1)";
  EXPECT_TRUE(decomposition);

  // The block: from the line after the space-group line to the end line, as pasted into the
  // magnetic phase of a control file (operators given, basis functions: Isy = -2).
  const auto tv = lines_of(dir / "mnp21m.tv");
  std::vector<std::string> block;
  std::vector<std::vector<double>> basr;
  bool in_block = false;
  for (const auto& l : tv) {
    if (l.find("<--Space group symbol for hkl generation") != std::string::npos) {
      // The lattice letter, not the first character of the Hall symbol "-P 2yb".
      ASSERT_EQ(l.rfind("P -1 ", 0), 0u) << l;
      in_block = true;
      continue;
    }
    if (l.rfind(" ----- End-of-block", 0) == 0) break;
    if (!in_block) continue;
    block.push_back(l);
    if (l.rfind("BASR", 0) == 0) {
      std::istringstream v(l.substr(4));
      basr.emplace_back();
      for (double x; v >> x;) basr.back().push_back(x);
    }
  }
  ASSERT_EQ(basr.size(), 4u);
  ASSERT_EQ(basr[0].size(), 3u * 12u);
  {
    std::ofstream f(dir / "block.pcr");
    for (const auto& l : block) f << l << "\n";
  }
  using namespace tavrel;
  J.Reader.Pcr_Error = 0;
  J.Reader.Pcr_Messages.clear();
  J.Control.Phase_Flags(1) = Phase_Flags_Type{};
  J.Control.Phase_Flags(1).Isy = -2;
  J.Control.Phase_Flags(1).Jbt = 1;
  J.Reader.Basis_Functions(1).clear();
  J.Reader.Sym_Lines(1).clear();
  ASSERT_EQ(file_units::open(Pcr_Unit, (dir / "block.pcr").string(), file_units::Mode::Read), file_units::IO_OK);
  ASSERT_TRUE(pcr::Load_From_Unit(J, Pcr_Unit));
  Read_Pcr_Basis_Functions(J, 1, "P -1");
  file_units::close(Pcr_Unit);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << testing::PrintToString(J.Reader.Pcr_Messages);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 4);
  EXPECT_EQ(J.Control.Phase_Flags(1).N_Bas, 12);
  ASSERT_EQ(J.Reader.Basis_Functions(1).size(), 4u);
  for (std::size_t j = 0; j < 4; ++j) {
    ASSERT_EQ(J.Reader.Basis_Functions(1)[j].Real.size(), 1u);
    const auto& vectors = J.Reader.Basis_Functions(1)[j].Real[0];
    ASSERT_EQ(vectors.size(), 12u);
    for (std::size_t b = 0; b < 12; ++b)
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(vectors[b][a], basr[j][3 * b + a], 1e-4) << j << " " << b;
  }
}

// Without an argument (or with a blank one) the code is read from standard input; a .kxf file
// of that code is read before a .smb one.
TEST(ModalixProgram, CodeFromStandardInputPrefersKxf) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_stdin"));
  const fs::path ex = fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix";
  fs::copy_file(ex / "mnp21m_auto.smb", dir / "abc.kxf");
  fs::copy_file(ex / "mnp21m.smb", dir / "abc.smb");
  std::ofstream(dir / "answers.txt") << "abc\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{" "}}) {
    const auto r = run_modalix(dir, args, dir / "answers.txt");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" => Code of the Input file (XX for XX.opr or XX.smb): "), std::string::npos);
    bool computed = false;
    for (const auto& l : lines_of(dir / "abc.bsr"))
      computed = computed || l == " => The representations of Gk will be calculated ";
    EXPECT_TRUE(computed) << "abc.kxf holds the job without LITTLE_GROUP";
  }
}

// The code is the file's own name up to its first dot: a dot of a folder leaves the files of the
// job "run" one folder up alone and the results go beside the input.
TEST(ModalixProgram, DottedFolderIsNoPartOfTheCode) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_dotted"));
  fs::create_directories(dir / "run.1");
  fs::copy_file(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m_auto.smb", dir / "run.1" / "mn.smb");
  std::ofstream(dir / "run.bsr") << "other job\n";
  std::ofstream(dir / "run.tv") << "other job\n";
  const auto r = run_modalix(dir, {"run.1/mn.smb"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(lines_of(dir / "run.bsr"), std::vector<std::string>{"other job"});
  EXPECT_EQ(lines_of(dir / "run.tv"), std::vector<std::string>{"other job"});
  EXPECT_TRUE(fs::exists(dir / "run.1" / "mn.bsr"));
  EXPECT_TRUE(fs::exists(dir / "run.1" / "mn.tv"));
  fs::remove_all(dir);
}

// The same job with the irreps left to the program: the same decomposition.
TEST(ModalixProgram, ExampleWithComputedIrreps) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_auto"));
  fs::copy_file(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m_auto.smb", dir / "mnp21m_auto.smb");
  const auto r = run_modalix(dir, {"mnp21m_auto.smb"});
  ASSERT_EQ(r.status, 0) << r.output;
  bool decomposition = false, one_irrep = false;
  for (const auto& l : lines_of(dir / "mnp21m_auto.bsr")) {
    decomposition = decomposition || l == " -> GAMMA(Magnetic):   6 Irep_k( 1)";
    one_irrep = one_irrep || l == " => Dimensions:  2";
  }
  EXPECT_TRUE(decomposition);
  EXPECT_TRUE(one_irrep);
  int blocks = 0;
  for (const auto& l : lines_of(dir / "mnp21m_auto.tv")) blocks += l.rfind(" ----- End-of-block", 0) == 0;
  EXPECT_EQ(blocks, 1);
}

// A run that stops ends with status 1 and without the end message. A stop before the report is
// created (an input that cannot be opened) leaves the files of an earlier run as they were; a
// stop after it keeps the new report, which says why the run stopped.
TEST(ModalixProgram, StopsEndWithStatusOne) {
  struct Bad {
    const char* name;
    const char* input;  // "<dir>": job.smb is a directory
    std::string console;
    std::string report;  // blank: the earlier report stays
  };
  const std::vector<Bad> table = {
      {"directory", "<dir>", "  IER: ", ""},
      {"no_kvec", "TITLE t\nSPGR  P 21/m\n", " => Calculation of IRreps omitted ... no KVEC keyword given! ",
       " => Calculation of IRreps omitted ... no KVEC keyword given! "},
      {"non_numeric", "TITLE t\nSPGR  P 21/m\nKVEC 0 a 0  Z\n", "job.smb, line 3: KVEC needs three numbers",
       " => Symbol of the space group: P 21/m"},
      {"block_cut", "TITLE t\nSPGR  -P 2yb\nLITTLE_GROUP 2 1 1\nOp       x,y,z\n",
       "job.smb, line 4: LITTLE_GROUP block ends", " => Symbol of the space group: -P 2yb"},
  };
  for (const auto& b : table) {
    const fs::path dir =
        scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_bad_" + b.name));
    std::ofstream(dir / "job.bsr") << "earlier report\n";
    std::ofstream(dir / "job.tv") << "earlier block\n";
    if (std::string(b.input) == "<dir>")
      fs::create_directories(dir / "job.smb");
    else
      std::ofstream(dir / "job.smb") << b.input;
    const auto r = run_modalix(dir, {"job"});
    EXPECT_EQ(r.status, 1) << b.name << "\n" << r.output;
    EXPECT_NE(r.output.find(b.console), std::string::npos) << b.name << "\n" << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << b.name;
    const auto bsr = lines_of(dir / "job.bsr");
    if (b.report.empty()) {
      EXPECT_EQ(bsr, std::vector<std::string>{"earlier report"}) << b.name;
      EXPECT_EQ(lines_of(dir / "job.tv"), std::vector<std::string>{"earlier block"}) << b.name;
    } else {
      EXPECT_NE(std::find(bsr.begin(), bsr.end(), b.report), bsr.end()) << b.name;
      EXPECT_EQ(lines_of(dir / "job.tv").at(1), "   Output of Modalix for Tavrel") << b.name;
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << b.name << " left " << e.path();
  }
}

// More sites than the tables hold: the lines beyond them are counted, the report says so and
// the run ends normally without basis functions.
TEST(ModalixProgram, TooManySitesGoOn) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_many"));
  std::string input = "TITLE t\nSPGR  P 21/m\nKVEC 0 0.5 0  Z\n";
  for (int i = 0; i < 252; ++i) input += "ATOM Mn Mn 0.1 0.2 0.3\n";
  std::ofstream(dir / "job.smb") << input;
  const auto r = run_modalix(dir, {"job"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" => Calculation of basis functions omitted ... too many atoms given! "), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(" => Normal End ... Results in file: job.bsr"), std::string::npos);
  const auto bsr = lines_of(dir / "job.bsr");
  for (const char* l : {" => No. of sites:  252", " => Too many sites! Diminish the input number of atoms!",
                        " => The number of sites is limited to: 250"})
    EXPECT_NE(std::find(bsr.begin(), bsr.end(), l), bsr.end()) << l;
  fs::remove_all(dir);
}

// A report or block file that cannot be written (a folder stands in its place) is an error
// naming it with the system's reason; the run does not end normally, and the other file of an
// earlier run stays as it was.
TEST(ModalixProgram, ResultThatCannotBeWrittenIsAnError) {
  for (const auto& [folder, other] : {std::pair{"job.tv", "job.bsr"}, std::pair{"job.bsr", "job.tv"}}) {
    const fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_unwritable");
    fs::remove_all(dir);
    fs::create_directories(dir / folder);
    std::ofstream(dir / other) << "earlier result\n";
    fs::copy_file(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m.smb", dir / "job.smb");
    const auto r = run_modalix(dir, {"job"});
    EXPECT_EQ(r.status, 1) << folder;
    EXPECT_NE(r.output.find(" => Error writing file: " + std::string(folder) + " (Is a directory)"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(" => File not written: " + std::string(other) + ", because " + folder + " could not be written"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(dir / folder));
    EXPECT_EQ(lines_of(dir / other), std::vector<std::string>{"earlier result"}) << folder;
    fs::remove_all(dir);
  }
}

// An SPGR symbol that the table of standard groups does not hold is read as a Hall symbol: a
// full Hermann-Mauguin symbol is none, and the run stops at KVEC.
TEST(ModalixProgram, SymbolOutsideTheStandardTableIsAHallSymbol) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_full_hm"));
  std::ofstream(dir / "job.smb") << "TITLE t\nSPGR  P 1 21/c 1\nKVEC 0 0.5 0  Z\nBASIR AXIAL\nATOM Mn Mn 0.1 0.2 0.3\n";
  const auto r = run_modalix(dir, {"job"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(" => Generators of the Space group: P 1 21/c 1 not determined!"), std::string::npos)
      << r.output;
  fs::remove_all(dir);
}

// An output that is the same file as the input (the input named as the report, the block file a
// link to the input, the report a hard link of it), or the same file as the other output, is
// refused before anything is written.
TEST(ModalixProgram, OutputThatIsTheInputIsRefused) {
  const std::string input = lines_of(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m.smb").front();
  struct Case {
    const char* name;
    const char* argument;
    const char* message;
  };
  const Case table[] = {
      {"named", "job.bsr", " => Error: the output file job.bsr is the input file job.bsr: nothing written"},
      {"symlink", "job", " => Error: the output file job.tv is the input file job.smb: nothing written"},
      {"hard_link", "job", " => Error: the output file job.bsr is the input file job.smb: nothing written"},
      {"outputs", "job", " => Error: the output files job.bsr and job.tv are one file: nothing written"},
  };
  for (const auto& c : table) {
    const fs::path dir =
        scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_same_" + c.name));
    const fs::path in = dir / (std::string(c.name) == "named" ? "job.bsr" : "job.smb");
    fs::copy_file(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m.smb", in);
    if (std::string(c.name) == "symlink") fs::create_symlink("job.smb", dir / "job.tv");
    if (std::string(c.name) == "hard_link") fs::create_hard_link(in, dir / "job.bsr");
    if (std::string(c.name) == "outputs") {
      std::ofstream(dir / "job.bsr") << "earlier report\n";
      fs::create_hard_link(dir / "job.bsr", dir / "job.tv");
    }
    const auto r = run_modalix(dir, {c.argument});
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << "\n" << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << c.name;
    EXPECT_EQ(lines_of(in).front(), input) << c.name;
    if (std::string(c.name) == "outputs") {
      EXPECT_EQ(lines_of(dir / "job.bsr"), std::vector<std::string>{"earlier report"});
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << c.name << " left " << e.path();
    fs::remove_all(dir);
  }
}

// A block file whose writes fail (a full device) is named with the system's reason; the report,
// discarded with it, says why, and the earlier report stays.
TEST(ModalixProgram, FailedWriteNamesItsReason) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_full"));
  fs::copy_file(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m.smb", dir / "job.smb");
  std::ofstream(dir / "job.bsr") << "earlier report\n";
  fs::create_symlink("/dev/full", dir / "job.tv");
  const auto r = run_modalix(dir, {"job"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(" => Error writing file: job.tv (No space left on device)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" => File not written: job.bsr, because job.tv could not be written"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("()"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << r.output;
  EXPECT_EQ(lines_of(dir / "job.bsr"), std::vector<std::string>{"earlier report"});
  fs::remove_all(dir);
}

// A TAB before or after a keyword separates it from the rest of the line as a blank does: KVEC,
// BASIR AXIAL and ATOM written so give the axial job of the example's site; a line whose first
// word is no keyword is passed over without a word.
TEST(ModalixProgram, TabAroundAKeywordIsASeparatorAndUnknownLinesAreSilent) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_tabs"));
  std::ofstream(dir / "job.smb") << "TITLE t\nSPGR  P 21/m\nKVEC\t0 0.5 0  Z\nBASIR\tAXIAL\nBASIS POLAR\n"
                                    "ATON Mn Mn 0.2 0.2 0.2\n \tATOM\tMn Mn 0.1 0.2 0.3\n";
  const auto r = run_modalix(dir, {"job"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("BASIS"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("ATON"), std::string::npos) << r.output;
  const auto bsr = lines_of(dir / "job.bsr");
  // Lines of the report that start so (the atoms list pads its operator field).
  for (const std::string start : {" => Propagation vector:   0.0000  0.5000  0.0000", " => Calculation for axial vectors",
                                  " => No. of sites:    1", " -> Mn_1    :   0.1000  0.2000  0.3000  : (x,y,z)"})
    EXPECT_NE(std::find_if(bsr.begin(), bsr.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }),
              bsr.end())
        << start;
  EXPECT_EQ(std::find(bsr.begin(), bsr.end(), " => Warning no BASIR keyword given ... default calculation for polar vectors"),
            bsr.end());
  fs::remove_all(dir);
}

// The example's given little group changed so that it is no group, or one of its matrices is not
// unitary: the run stops at the line that shows it, naming the file and the line, with status 1
// and no end message. The decomposition would count the operators or the characters wrong.
TEST(ModalixProgram, GivenLittleGroupThatIsNoGroupOrNotUnitaryIsRefused) {
  const auto example = lines_of(fs::path(MODALIX_EXAMPLES) / "mn_p21m_modalix" / "mnp21m.smb");
  ASSERT_EQ(example.at(9), "Op       -x,y+1/2,-z");
  ASSERT_EQ(example.at(13), "Mod      0 1 1 0");
  struct Case {
    const char* name;
    int line;  // 1-based line of the example replaced
    const char* with;
    const char* message;
  };
  const Case table[] = {
      {"repeated", 10, "Op       x,y+1,z", "job.smb, line 10: operator 2 of LITTLE_GROUP repeats operator 1"},
      {"not_closed", 10, "Op       -x,y,-z",
       "job.smb, line 13: the operators of LITTLE_GROUP do not form a group: the product of operators 2 and 3 is none "
       "of them"},
      {"not_unitary", 14, "Mod      0 1 1 0.5", "job.smb, line 14: the matrix of irrep 1 for operator 3 is not unitary"},
      {"not_unitary_scaled", 11, "Mod      1 0 0 1.01",
       "job.smb, line 11: the matrix of irrep 1 for operator 2 is not unitary"},
  };
  for (const auto& c : table) {
    const fs::path dir =
        scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_lg_" + c.name));
    std::ofstream in(dir / "job.smb");
    for (std::size_t i = 0; i < example.size(); ++i) in << (static_cast<int>(i) + 1 == c.line ? c.with : example[i]) << "\n";
    in.close();
    const auto r = run_modalix(dir, {"job"});
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string(" => Error in the input file: ") + c.message), std::string::npos)
        << c.name << "\n" << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << c.name;
    fs::remove_all(dir);
  }
}

// A number written with a decimal comma in a free-format line is refused at its line, naming the
// file: read as two numbers it would shift the fields ("KVEC 0,5 0 0" giving k = (0, 5, 0)).
// Commas between numbers are separators as ever.
TEST(ModalixProgram, DecimalCommaIsRefusedAtItsLine) {
  const std::string head = "TITLE t\nSPGR  P 21/m\n";
  struct Case {
    const char* name;
    std::string input;
    const char* message;  // empty: the run ends normally
  };
  const std::vector<Case> table = {
      {"kvec", head + "KVEC 0,5 0 0  Z\nATOM Mn Mn 0.1 0.2 0.3\n", "job.smb, line 3: a number is written with a decimal comma"},
      {"kvec_negative", head + "KVEC 0 -0,5 0  Z\nATOM Mn Mn 0.1 0.2 0.3\n",
       "job.smb, line 3: a number is written with a decimal comma"},
      {"subl_position", head + "KVEC 0 0.5 0  Z\nSUBL Mn 2\nAt   0.1 0.2 0.3\nAt   0,9 0.7 0.7\n",
       "job.smb, line 6: a number is written with a decimal comma"},
      {"lg_head", "TITLE t\nSPGR -P 2yb\nLITTLE_GROUP 1 1 1,0\nOp       x,y,z\nMod      1\nKVEC 0 0.5 0  Z\n",
       "job.smb, line 3: a number is written with a decimal comma"},
      {"lg_matrix", "TITLE t\nSPGR -P 2yb\nLITTLE_GROUP 1 1 1\nOp       x,y,z\nMod      1,0\nKVEC 0 0.5 0  Z\n",
       "job.smb, line 5: a number is written with a decimal comma"},
      {"comma_separated", head + "KVEC 0,0.5,0  Z\nATOM Mn Mn 0.1 0.2 0.3\n", ""},
  };
  for (const auto& c : table) {
    const fs::path dir =
        scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_comma_" + c.name));
    std::ofstream(dir / "job.smb") << c.input;
    const auto r = run_modalix(dir, {"job"});
    if (std::string(c.message).empty()) {
      EXPECT_EQ(r.status, 0) << c.name << "\n" << r.output;
      const auto bsr = lines_of(dir / "job.bsr");
      EXPECT_NE(std::find(bsr.begin(), bsr.end(), " => Propagation vector:   0.0000  0.5000  0.0000"), bsr.end()) << c.name;
    } else {
      EXPECT_EQ(r.status, 1) << c.name << "\n" << r.output;
      EXPECT_NE(r.output.find(std::string(" => Error in the input file: ") + c.message), std::string::npos)
          << c.name << "\n" << r.output;
      EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << c.name;
    }
    fs::remove_all(dir);
  }
}

// The irrep of the example in a basis turned by 30 degrees (entries 0.5 and 0.866) gives the
// same decomposition.
TEST(ModalixProgram, IrrepInAnotherBasisIsAccepted) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_turned"));
  std::ofstream(dir / "job.smb") << "TITLE t\nSPGR -P 2yb\nLITTLE_GROUP 4 1 -2\n"
                                    "Op       x,y,z\nMod      1 0 0 1\nPhase    0 0 0 0\n"
                                    "Op       -x,y+1/2,-z\nMod      0.5 0.8660 0.8660 0.5\nPhase    0.25 0.25 0.25 0.75\n"
                                    "Op       -x,-y,-z\nMod      0.8660 0.5 0.5 0.8660\nPhase    0.5 0 0 0\n"
                                    "Op       x,-y+1/2,z\nMod      0 1 1 0\nPhase    0 0.25 0.75 0\n"
                                    "KVEC    0.0000  0.5000  0.0000  Z\nBASIR AXIAL\nATOM Mn Mn 0.1 0.2 0.3\n";
  const auto r = run_modalix(dir, {"job"});
  ASSERT_EQ(r.status, 0) << r.output;
  bool decomposition = false;
  for (const auto& l : lines_of(dir / "job.bsr")) decomposition = decomposition || l == " -> GAMMA(Magnetic):   6 Irep_k( 1)";
  EXPECT_TRUE(decomposition);
  fs::remove_all(dir);
}

// Fe on the general position of I a -3 d at k = (1/2 1/2 1/2): the dependence test of every
// candidate basis function decomposes matrices whose singular values are all equal; each irrep
// gets all the functions that its dimension times its multiplicity give.
// Thirds typed to four decimals (0.3333, 0.6667) give the same basis functions as thirds typed
// to ten: the returning vectors are the lattice translations, not the typing error, so no copy
// of a basis function counts as a new one.
TEST(ModalixProgram, ThirdsTypedToFourDecimalsGiveTheSameBasisFunctions) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_thirds"));
  struct Job {
    const char* group;
    const char* k;
  };
  for (const Job& j : {Job{"P 6/m m m", "0.3333333333 0.3333333333 0"}, Job{"P 63/m m c", "0.3333333333 0.3333333333 0.5"},
                       Job{"P -3 m 1", "0.3333333333 0.3333333333 0"}, Job{"P 63/m m c", "0 0 0"}}) {
    SCOPED_TRACE(std::string(j.group) + " k " + j.k);
    std::vector<std::vector<std::string>> blocks;
    for (const char* xy : {"0.3333 0.6667", "0.333333 0.666667", "0.3333333333 0.6666666667"}) {
      std::ofstream(dir / "job.smb") << "TITLE Mn on 2c\nSPGR " << j.group << "\nKVEC " << j.k
                                     << "\nBASIR AXIAL\nATOM Mn Mn " << xy << " 0.25\n";
      const auto r = run_modalix(dir, {"job"});
      ASSERT_EQ(r.status, 0) << r.output;
      EXPECT_EQ(r.output.find("basis functions than"), std::string::npos) << xy << "\n" << r.output;
      EXPECT_EQ(r.output.find("no returning vector"), std::string::npos) << xy;
      blocks.push_back(lines_of(dir / "job.tv"));
      ASSERT_FALSE(blocks.back().empty());
    }
    EXPECT_EQ(blocks[0], blocks[2]);
    EXPECT_EQ(blocks[1], blocks[2]);
  }
  fs::remove_all(dir);
}

TEST(ModalixProgram, CubicJobLosesNoBasisFunction) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_program_fe"));
  std::ofstream(dir / "job.smb") << "TITLE Fe in I a -3 d\nSPGR I a -3 d\nKVEC 0.5 0.5 0.5 L\nBASIR AXIAL\n"
                                    "ATOM Fe Fe 0.1 0.2 0.3\n";
  const auto r = run_modalix(dir, {"job"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("convergence not reached"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("less basis functions"), std::string::npos) << r.output;
  // Banner " ... of dimension  4 contained12 times in GAMMA", then "    Number of basis functions: 48".
  int blocks = 0, expected = -1;
  for (const auto& l : lines_of(dir / "job.tv")) {
    const auto d = l.find(" of dimension ");
    if (d != std::string::npos && l.find(" contained") != std::string::npos) {
      const int dim = std::stoi(l.substr(d + 14, 2));
      const int times = std::stoi(l.substr(l.find(" contained") + 10, 2));
      expected = dim * times;
    }
    const std::string count = "    Number of basis functions: ";
    if (l.rfind(count, 0) == 0) {
      EXPECT_EQ(std::stoi(l.substr(count.size())), expected) << l;
      ++blocks;
    }
  }
  EXPECT_EQ(blocks, 6);
  fs::remove_all(dir);
}

}  // namespace
