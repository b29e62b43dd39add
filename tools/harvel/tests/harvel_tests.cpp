// The retrieval program: its options, and whole runs on numors written here in the QK5 layout,
// added with monitor normalisation and read back with the library's pattern reader.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "harvel_test_support.h"

namespace {

using namespace harvel_tests;

// Numors first..last of QK5 in dir (count i of every numor is 10 + i, monitor 125000).
void write_numors(const fs::path& dir, int first, int last) {
  for (int n = first; n <= last; ++n) numor_layouts::write_lines(dir / numor_name(n), numor_layouts::qk5_numor(n));
}

TEST(HarvelOptions, CommandsAcceptedAndRefused) {
  harvel::Harvel_State state;
  const fs::path dir = scratch("options");
  fs::create_directories(dir / "my-data");
  fs::create_directories(dir / "my");  // so that the part before the hyphen is a directory
  fs::current_path(dir);                // the hyphen cases: relative, the test path may hold one
  struct Case {
    std::string command;
    int status;
    std::string message;
  };
  const std::string d = " -dir " + quoted(dir);
  const std::vector<Case> cases = {
      {"-INS QK5 -NUM 5 -DIR " + quoted(dir), 0, ""},
      {"-insx QK5 -num 5" + d, 1, " Command line: -insx QK5"},
      {"-ins QK5 -num 5 -dir my-data", 1, " Command line: -data"},
      {"-ins QK5 -num 5 -dir \"my-data\"", 0, ""},
      {"-ins QK5 -num 1 2 3 4 5" + d, 1, "The number of blocks for Numors are wrong!"},
      {"-ins QK5 -num 0 10" + d, 1, "Numors numbers are not valid!"},
      {"-ins QK5 -num 1 10 0" + d, 1, "Numors numbers are not valid!"},
      {"-ins QK5 -num 5 -add X 3" + d, 1, "The correct format for 'add' is: -add T dT  or -add N n"},
      {"-ins QK5 -num 5", 1, "Directory Data for Numors for Windows System have to be written!"},
      {"-num 5" + d, 1, "Instrument name was not provided!"},
      {"-ins QK5" + d, 1, "No numors were written!"},
      {"-ins QK5 -num 5 -fmt 1 2" + d, 1, "Code not valid for Output Format!"},
      {"-ins QK5 -num 5 -lab x" + d, 1, "At the moment the only option is -label T"},
      {"-ins QK5 -num 5 -dex 3" + d, 1, ""},
      {"ins QK5", 1, "Not valid arguments on the command line"},
      {"-ins QK5 -num 5 -det 1000 -per 150" + d, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    file_units::open(61, (dir / "s.txt").string(), file_units::Mode::Write);
    state.Screen_Unit = 61;
    const int st = harvel::Read_Harvel_Options(state, c.command);
    file_units::close(61);
    state.Screen_Unit = 6;
    EXPECT_EQ(st, c.status);
    if (!c.message.empty()) {
      EXPECT_NE(read_file(dir / "s.txt").find(c.message), std::string::npos) << read_file(dir / "s.txt");
    }
  }
  // The UB matrix is read from three records of one row each, then the wavelength.
  for (const auto& [text, ub_read, wave_read] : std::vector<std::tuple<std::string, bool, bool>>{
           {"1 0 0 9\n0 2 0\n0 0 3\n1.5\n", true, true},
           {"1 0 0\n0 2 0\n0 0 3\n", true, false},
           {"1 0 0 0 2 0 0 0 3\n1.5\n", false, false}}) {
    SCOPED_TRACE(text);
    std::ofstream(dir / "ub.raf") << text;
    harvel::Harvel_State fresh;
    ASSERT_EQ(harvel::Read_Harvel_Options(fresh, "-ins QJ9 -num 5 -mat ub.raf" + d), 0);
    EXPECT_EQ(fresh.Options.ub_read, ub_read);
    EXPECT_EQ(fresh.Options.wave_read, wave_read);
    if (ub_read) {
      EXPECT_DOUBLE_EQ(fresh.Options.ub[1][1], 2.0);
    }
  }
  // Blocks, step and skip value; kept values across commands.
  ASSERT_EQ(harvel::Read_Harvel_Options(state, "-ins qk5 -num 100 200 -5 -add N 0" + d), 0);
  EXPECT_EQ(state.Options.blocks[0], (std::array<int, 2>{100, 200}));
  EXPECT_TRUE(state.Options.skip);
  EXPECT_EQ(state.Options.skip_value, 5);
  EXPECT_EQ(state.Options.add_block, 1);
  EXPECT_EQ(state.Options.code, "qk5");
  ASSERT_EQ(harvel::Read_Harvel_Options(state, "-ins QK5 -num 200 100 2 -add T 0" + d), 0);
  EXPECT_EQ(state.Options.blocks[0], (std::array<int, 2>{100, 200}));
  EXPECT_EQ(state.Options.step, 2);
  EXPECT_DOUBLE_EQ(state.Options.dT, 0.01);
  EXPECT_EQ(state.Options.add_block, 1);  // kept from the command before
  ASSERT_EQ(harvel::Read_Harvel_Options(state, "-ins QK5 -num 1 2 7 9 20 30" + d), 0);
  EXPECT_EQ(state.Options.n_blocks, 3);
}

TEST(HarvelRun, BlocksOfNumorsAddedWithMonitorNormalisation) {
  const fs::path dir = scratch("blocks");
  fs::create_directories(dir / "data");
  write_numors(dir / "data", 1001, 1007);
  const Run_Result r = run_harvel(dir, split("-ins QK5 -num 1001 1007 -dir " + quoted(dir / "data") +
                                             " -add N 3 -nor 250000 -cod run"));
  // Seven numors in blocks of three: two files; the incomplete block is not written.
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(fs::exists(dir / "run_0001.xys"));
  EXPECT_TRUE(fs::exists(dir / "run_0002.xys"));
  EXPECT_FALSE(fs::exists(dir / "run_0003.xys"));
  for (const char* f : {"run_0001.xys", "run_0002.xys"}) {
    const auto p = read_xys(dir / f);
    ASSERT_EQ(p.npts, 1600) << f;
    // Three numors of 10 + i counts at monitor 125000 each, normalised to 250000.
    for (int i : {0, 799, 1599}) {
      EXPECT_NEAR(p.y[i], 3 * (10.0 + i) * 250000.0 / 375000.0, 1e-3) << i;
      EXPECT_NEAR(p.sigma[i], 3 * (10.0 + i) * std::pow(250000.0 / 375000.0, 2), 1e-3) << i;
    }
    EXPECT_NEAR(p.x[0], 5.0, 1e-9);
  }
  EXPECT_NE(read_file(dir / "run_0002.xys").find("Numors added from    1004 to    1006"), std::string::npos);
  EXPECT_NE(r.screen.find(" => Press <enter> to finish "), std::string::npos);
}

TEST(HarvelRun, OneFilePerNumorInTheCountsLayoutsAndAFileList) {
  const fs::path dir = scratch("single");
  fs::create_directories(dir / "data");
  write_numors(dir / "data", 2001, 2006);
  const Run_Result r = run_harvel(dir, split("-ins QK5 -num 2001 2006 -fmt 0 -dir " + quoted(dir / "data")));
  ASSERT_EQ(r.status, 0) << r.screen;
  // Six files: their names in the file list, named after the instrument as typed.
  const std::string buf = read_file(dir / "QK5.buf");
  EXPECT_EQ(buf, "QK5_002001.dat\nQK5_002002.dat\nQK5_002003.dat\nQK5_002004.dat\nQK5_002005.dat\nQK5_002006.dat\n");
  const std::string dat = read_file(dir / "QK5_002003.dat");
  // Header line, then the counts ten per line as integers.
  std::istringstream in(dat.substr(dat.find('\n') + 1));
  long first = 0, second = 0;
  in >> first >> second;
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 11);
}

TEST(HarvelRun, CompressedNumorsGoThroughTheArchiver) {
  const fs::path dir = scratch("compressed");
  fs::create_directories(dir / "data");
  write_numors(dir / "data", 3001, 3001);
  fs::rename(dir / "data" / "003001", dir / "data" / "003001.Z");
  const auto cmd = split("-ins QK5 -num 3001 -dir " + quoted(dir / "data"));
  harvel::Harvel_State state;
  state.Archiver_Command = {"no-such-archiver-on-this-machine", "e", "-y"};
  Run_Result r = run_harvel(dir, cmd, "\n", &state);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.screen.find("The archiver \"no-such-archiver-on-this-machine\" could not be started"), std::string::npos) << r.screen;
  EXPECT_FALSE(fs::exists(dir / "QK5_003001.xys"));
  // A stand-in archiver that unpacks by copying the named file into the current folder.
  const fs::path fake = dir / "fake7z";
  std::ofstream(fake) << "#!/bin/sh\ncp \"$3\" \"$(basename \"$3\" .Z)\"\n";
  fs::permissions(fake, fs::perms::owner_all);
  state.Archiver_Command = {fake.string(), "e", "-y"};
  r = run_harvel(dir, cmd, "\n", &state);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(read_xys(dir / "QK5_003001.xys").npts, 1600);
  EXPECT_FALSE(fs::exists(dir / "003001"));  // the unpacked copy is removed
}

TEST(HarvelRun, InstructionsFileMissingNumorsAndUsage) {
  const fs::path dir = scratch("instructions");
  fs::create_directories(dir / "data");
  write_numors(dir / "data", 4001, 4002);
  const std::string d = " -dir " + quoted(dir / "data");
  std::ofstream(dir / "jobs.txt") << "-ins QK5 -num 4001 -cod a" << d << "\n-ins QK5 -num 4002 -cod b" << d
                                  << "\n\n-ins QK5 -num 4002 -cod c" << d << "\n";
  Run_Result r = run_harvel(dir, {"-fil", "jobs.txt"});
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(fs::exists(dir / "a_004001.xys"));
  EXPECT_TRUE(fs::exists(dir / "b_004002.xys"));
  EXPECT_FALSE(fs::exists(dir / "c_004002.xys"));  // after the blank line
  EXPECT_NE(r.screen.find(" => Number of processed lines:  3"), std::string::npos) << r.screen;

  r = run_harvel(dir, split("-ins QK5 -num 4001 4003" + d + " > log.txt"));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.screen.find("The Numor " + (dir / "data").string() + "/004003 doesn't exist"), std::string::npos) << r.screen;
  EXPECT_TRUE(fs::exists(dir / "QK5_004001.xys"));

  r = run_harvel(dir, {});
  EXPECT_NE(r.screen.find("  HARVEL PROGRAM"), std::string::npos);
  r = run_harvel(dir, split("-ins QK5 -num 4001 -dir /no/such/dir"));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.screen.find("  The Directory /no/such/dir/  doesn't exist!"), std::string::npos);
  EXPECT_NE(r.screen.find(" => The input cmdline was: -ins QK5 -num 4001 -dir /no/such/dir"), std::string::npos);
}

// An instructions file whose lines end in lone carriage returns (old Mac files), or one that
// starts with a byte-order mark, runs each of its commands.
TEST(HarvelRun, InstructionsWithLoneCarriageReturnsOrAByteOrderMark) {
  const fs::path dir = scratch("instructions_cr");
  fs::create_directories(dir / "data");
  write_numors(dir / "data", 4001, 4002);
  const std::string d = " -dir " + quoted(dir / "data");
  for (const char* head : {"", "\xEF\xBB\xBF"}) {
    for (const char* end : {"\r", "\r\n"}) {
      SCOPED_TRACE(testing::PrintToString(std::string(head) + end));
      for (const char* f : {"a_004001.xys", "b_004002.xys"}) fs::remove(dir / f);
      std::ofstream(dir / "mac.txt", std::ios::binary) << head << "-ins QK5 -num 4001 -cod a" << d << end
                                                       << "-ins QK5 -num 4002 -cod b" << d << end;
      const Run_Result r = run_harvel(dir, {"-fil", "mac.txt"});
      ASSERT_EQ(r.status, 0) << r.screen;
      EXPECT_TRUE(fs::exists(dir / "a_004001.xys"));
      EXPECT_TRUE(fs::exists(dir / "b_004002.xys"));
      EXPECT_NE(r.screen.find(" => Number of processed lines:  2"), std::string::npos) << r.screen;
    }
  }
}

}  // namespace

namespace {

TEST(HarvelExample, InstructionsOfTheShippedExample) {
  const fs::path dir = scratch("example");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "harvel_qk5_numors", dir, fs::copy_options::recursive);
  const Run_Result r = run_harvel(dir, {"-fil", "instructions.txt"});
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto p = read_xys(dir / "qk5sum_0001.xys");
  ASSERT_EQ(p.npts, 1600);
  EXPECT_NEAR(p.y[100], 3 * 110.0 * 100000.0 / 375000.0, 1e-3);
  EXPECT_NEAR(p.x[100], 15.0, 1e-6);
  for (const char* f : {"qk5_001001.dat", "qk5_001002.dat", "qk5_001003.dat"}) {
    const std::string t = read_file(dir / f);
    EXPECT_NE(t.find(", Wavelength (angstroms):    2.52000"), std::string::npos) << f << "\n" << t.substr(0, 300);
  }
}

// After a good run of the example, a pattern that cannot be put in place (a folder of its name)
// fails its command with every file of the earlier run as it was, those before the failure and
// after it alike, and the run ends with status 1.
TEST(HarvelExample, BlockedPatternKeepsEveryEarlierFileOfItsCommand) {
  const fs::path dir = scratch("example_blocked");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "harvel_qk5_numors", dir, fs::copy_options::recursive);
  ASSERT_EQ(run_harvel(dir, {"-fil", "instructions.txt"}).status, 0);
  std::map<std::string, std::string> earlier;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && (e.path().extension() == ".dat" || e.path().extension() == ".xys"))
      earlier[e.path().filename().string()] = read_file(e.path());
  ASSERT_TRUE(earlier.count("qk5_001001.dat") && earlier.count("qk5_001003.dat"));
  fs::remove(dir / "qk5_001002.dat");
  fs::create_directory(dir / "qk5_001002.dat");
  const Run_Result r = run_harvel(dir, {"-fil", "instructions.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find("qk5_001002.dat (" + std::string(std::strerror(EISDIR)) + ")"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(" => No result of this command is kept"), std::string::npos) << r.screen;
  for (const auto& [name, text] : earlier)
    if (name != "qk5_001002.dat") {
      EXPECT_EQ(read_file(dir / name), text) << name;
    }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace numor_layouts;

// A QK5 numor at the set-point and sample temperatures given (count i is 10 + i).
void write_qk5_at(const fs::path& dir, int numor, double t_set, double t_sample) {
  std::vector<double> f1(10, 0.0);
  f1[3] = 2.52;
  std::vector<double> f5(60, 0.0);
  f5[50] = 125000.0;
  f5[51] = 300.0;
  std::vector<int> counts(1600);
  for (int i = 0; i < 1600; ++i) counts[i] = 10 + i;
  char name[16];
  std::snprintf(name, sizeof name, "%06d", numor);
  write_lines(dir / name,
              join({r_block(numor), a_block(header_text("QK5", "exp01", "19-Dec-26 10:00")),
                    a_block("Title : Powder run 12\tLocal contact: X"), s_block(), f_block(f1), f_block({1.0}),
                    f_block({2.0}), f_block({3.0}), f_block(f5), f_block({0.0, t_set, t_set, t_sample, 5.0}),
                    int_block('J', counts)}));
}

TEST(HarvelRun, TemperatureWindowsLabelsAndTheInfoFile) {
  const fs::path dir = scratch("temperatures");
  fs::create_directories(dir / "data");
  write_qk5_at(dir / "data", 5001, 10.2, 10.0);
  write_qk5_at(dir / "data", 5002, 10.4, 10.5);
  write_qk5_at(dir / "data", 5003, 12.6, 12.2);
  const std::string d = " -dir " + quoted(dir / "data");
  Run_Result r = run_harvel(dir, split("-ins QK5 -num 5001 5003 -add T 1.0 -cod t" + d));
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NEAR(read_xys(dir / "t_0001.xys").y[0], 20.0, 1e-9);  // 10.0 and 10.5 added
  EXPECT_NEAR(read_xys(dir / "t_0002.xys").y[0], 10.0, 1e-9);  // 12.2 alone
  EXPECT_FALSE(fs::exists(dir / "t_0003.xys"));
  // Named by the rounded set-point temperature.
  r = run_harvel(dir, split("-ins QK5 -num 5001 5003 -lab T -cod l" + d));
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(fs::exists(dir / "l_0010.xys"));
  EXPECT_TRUE(fs::exists(dir / "l_0013.xys"));
  // A numor exactly dT from a window centre belongs to no window: the list is shown, nothing written.
  write_qk5_at(dir / "data", 5004, 11.0, 11.0);
  r = run_harvel(dir, split("-ins QK5 -num 5001 5004 -add T 1.0 -cod u" + d));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.screen.find("Some Numors weren't selected to be added in a particular range"), std::string::npos);
  EXPECT_NE(r.screen.find("Numor: 005004  Interval:     0"), std::string::npos) << r.screen;
  EXPECT_FALSE(fs::exists(dir / "u_0001.xys"));
  // Headers only: the info file lists the numors and no pattern is written.
  r = run_harvel(dir, split("-ins QK5 -num 5001 5003 -inf -cod i" + d));
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string inf = read_file(dir / "info_data_QK5.inf");
  EXPECT_EQ(inf.substr(0, inf.find('\n')), "  INFORMATION ABOUT NUMORS 005001 TO 005003 FROM QK5");
  EXPECT_NE(inf.find("    5003  "), std::string::npos);
  EXPECT_NE(inf.find("  300.00    125000.0   12.60   12.60   12.20     2.52000"), std::string::npos) << inf;
  EXPECT_FALSE(fs::exists(dir / "i_005001.xys"));
}

}  // namespace

namespace {

using namespace numor_layouts;

TEST(HarvelRun, QB3NumorsAddedAndATruncatedOneSkipped) {
  const fs::path dir = scratch("qb3");
  fs::create_directories(dir / "data");
  for (int n : {102576, 102578, 102580}) write_lines(dir / "data" / numor_name(n), qb3_numor(n));
  const auto args = split("-ins QB3 -num 102576 102580 2 -add -nor 45000 -fmt 2 -cod b -dir " + quoted(dir / "data"));
  const Run_Result r = run_harvel(dir, args);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string dat = read_file(dir / "b_0001.dat");
  ASSERT_FALSE(dat.empty()) << r.screen;
  std::istringstream in(dat);
  std::string title, kind, head;
  std::getline(in, title);
  std::getline(in, kind);
  std::getline(in, head);
  EXPECT_NE(title.find("Numors added from  102576 to  102580"), std::string::npos) << title;
  EXPECT_NE(kind.find("Wavelength (angstroms):    1.59400"), std::string::npos) << kind;
  int npts = 0;
  double ts, tset, nmon, mon, x0, step, x1;
  int var = 0;
  in >> npts >> ts >> tset >> var >> nmon >> mon >> x0 >> step >> x1;
  EXPECT_EQ(npts, 400);
  EXPECT_DOUBLE_EQ(nmon, 45000.0);
  EXPECT_DOUBLE_EQ(mon, 270000.0);
  EXPECT_NEAR(x0, 10.5, 1e-5);
  // Counts 3k at a summed monitor of 270000, normalised to 45000: k / 2.
  for (int k = 1; k <= 400; ++k) {
    double y = 0;
    in >> y;
    ASSERT_NEAR(y, k / 2.0, 0.005) << k;
  }
  // A damaged or missing numor of the sum: reported by name and skipped, the others are added
  // and the run fails.
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    auto cut = qb3_numor(102578);
    cut.resize(cut.size() - 20);
    if (missing)
      fs::remove(dir / "data" / "102578");
    else
      write_lines(dir / "data" / "102578", cut);
    const Run_Result bad = run_harvel(dir, args);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.screen.find("102578"), std::string::npos) << bad.screen;
    EXPECT_NE(read_file(dir / "b_0001.dat"), dat);
    EXPECT_TRUE(fs::exists(dir / "b_0001.dat"));
  }
}

}  // namespace

namespace {

using namespace numor_layouts;

// A QD2 numor: nine detector banks of 64 cells.
std::vector<std::string> qd2_numor(int numor, const std::string& name = "QD2") {
  std::vector<double> f1(39, 0.0);
  f1[0] = 1000.0;
  f1[1] = 60.0;
  f1[4] = 0.5;
  std::vector<Block> b = {r_block(numor), a_block(header_text(name, "liq", "d")),
                          a_block("Title : water   Subtitle x"), f_block(f1), f_block({300, 301, 302})};
  for (int d = 1; d <= 9; ++d) {
    std::vector<int> c(64);
    for (std::size_t p = 0; p < c.size(); ++p) c[p] = d * 100 + static_cast<int>(p);
    b.push_back(int_block('I', c));
  }
  return join(b);
}

TEST(HarvelRun, OneDetectorOfQD2) {
  const fs::path dir = scratch("multi");
  fs::create_directories(dir / "data");
  write_lines(dir / "data" / "000321", qd2_numor(321));
  write_lines(dir / "data" / "000322", qd2_numor(322, "QD2X"));
  const std::string d = " -dir " + quoted(dir / "data");
  // QD2 with detector 5: the name carries the detector and only its bank is added.
  const Run_Result r = run_harvel(dir, split("-ins QD2 -num 321 -det 5 -cod q" + d));
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto qd2 = read_xys(dir / "q_000321_Det_005.xys");
  ASSERT_GT(qd2.npts, 0);
  double top = 0;
  for (int i = 0; i < qd2.npts; ++i) top = std::max(top, qd2.y[i]);
  EXPECT_LE(top, 563.0 + 1e-6);  // bank 5 holds 500 .. 563
  EXPECT_GE(top, 500.0);
  // A numor whose header names another instrument adds to nothing: reported, no empty file.
  const Run_Result other = run_harvel(dir, split("-ins QD2 -num 322 -cod q" + d));
  EXPECT_NE(other.status, 0);
  EXPECT_NE(other.screen.find(" The numors added from 000322 gave no points (instrument of the numor: QD2X)"),
            std::string::npos)
      << other.screen;
  EXPECT_FALSE(fs::exists(dir / "q_000322.xys"));
}

}  // namespace

namespace {

using namespace numor_layouts;

// Numors 1001 to 1003 of QK5 in the folder data, made anew.
void good_qk5_numors(const fs::path& data) {
  fs::remove_all(data);
  fs::create_directories(data);
  for (int n = 1001; n <= 1003; ++n) write_lines(data / numor_name(n), qk5_numor(n));
}

// Numor n of QK5 in data with the text what replaced by by in the first line that holds it.
void edited_qk5_numor(const fs::path& data, int n, const std::string& what, const std::string& by) {
  auto lines = qk5_numor(n);
  for (auto& l : lines)
    if (const auto p = l.find(what); p != std::string::npos) {
      l.replace(p, what.size(), by);
      break;
    }
  write_lines(data / numor_name(n), lines);
}

// A QC5 numor of two frames, every pixel counting 5 at the frame monitor 5000.
Sxtal_Numor qc5_numor(int numor) {
  Sxtal_Numor qc5;
  qc5.instrument = "QC5";
  qc5.numor = numor;
  qc5.n_pixels = 16384;
  qc5.omegas = {60.0, 60.5};
  qc5.counts.assign(2, std::vector<int>(16384, 5));
  return qc5;
}

// Bad input of every kind: the message names the numor file (and its line) or the option and the
// run fails with status 1. A refused command leaves the sum of an earlier good run as it was; a
// numor that cannot be read is skipped and the others are added.
TEST(HarvelRun, BadInputIsRefusedByNameAndKeepsTheEarlierFiles) {
  const fs::path dir = scratch("bad_input");
  const fs::path data = dir / "data";
  const std::string d = " -dir " + quoted(data);
  auto good_numors = [&] { good_qk5_numors(data); };
  good_numors();
  const std::string sum = "-ins QK5 -num 1001 1003 -add -cod run" + d;
  ASSERT_EQ(run_harvel(dir, split(sum)).status, 0);
  const std::string earlier = read_file(dir / "run_0001.xys");
  ASSERT_FALSE(earlier.empty());
  std::ofstream(dir / "empty.txt").close();
  fs::create_directories(dir / "folder.txt");
  // Numor 1002 rewritten: text replaced in its first line holding what, or the lines cut.
  auto edit = [&](const std::string& what, const std::string& by) { edited_qk5_numor(data, 1002, what, by); };
  struct Case {
    std::string name, command, message;
    std::function<void()> damage;
    bool numor_skipped = false;
  };
  const std::vector<Case> cases = {
      {"a count that is no number", sum, "is not a number (file " + (data / "001002").string(),
       [&] { edit("        12        13", "        12       1x0"); }, true},
      {"a monitor that is not finite", sum, "is not a finite number (file " + (data / "001002").string(),
       [&] { edit("  0.12500000E+06", "           1e400"); }, true},
      {"a missing numor", sum, "The Numor " + (data / "001002").string() + " doesn't exist",
       [&] { fs::remove(data / "001002"); }, true},
      {"an empty numor", sum, "001002", [&] { std::ofstream(data / "001002").close(); }, true},
      {"a truncated numor", sum, "001002",
       [&] {
         auto lines = qk5_numor(1002);
         lines.resize(lines.size() / 2);
         write_lines(data / "001002", lines);
       }, true},
      {"a numor that is a directory", sum, "001002",
       [&] {
         fs::remove(data / "001002");
         fs::create_directories(data / "001002");
       }, true},
      {"a range too large to hold", "-ins QK5 -num 1 2000000000 -add -cod run" + d,
       "-num: the numors from 1 to 2000000000 are more than 1000000, the most one command reads", [] {}},
      {"a numor beyond the integer range", "-ins QK5 -num 1001 99999999999 -add -cod run" + d,
       "-num: the numors from 1001 to 2147483647 are more than 1000000", [] {}},
      {"an unknown format code", sum + " -fmt 7", "Code not valid for Output Format!", [] {}},
      {"a monitor value that is not finite", sum + " -nor 1e400", "-nor: the monitor value 1e400 is larger than", [] {}},
      {"a monitor value too large to record", sum + " -nor 1e308",
       "-nor: the monitor value 1e308 is larger than 999999999.99, the largest monitor the pattern files record", [] {}},
      {"a temperature window that is not finite", "-ins QK5 -num 1001 1003 -add T nan -cod run" + d, "-add T", [] {}},
      {"a missing instructions file", "-fil nofile.txt",
       " File with instructions to run the program not found!\n", [] {}},
      {"an empty instructions file", "-fil empty.txt", " Problems reading the instructions to run the program!\n", [] {}},
      {"an instructions file that is a directory", "-fil folder.txt",
       " Problems when try to open the file with instructions to run the program!\n", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    good_numors();
    std::ofstream(dir / "run_0001.xys", std::ios::binary) << earlier;
    c.damage();
    const Run_Result r = run_harvel(dir, split(c.command));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
    if (c.numor_skipped) {
      EXPECT_NE(read_file(dir / "run_0001.xys"), earlier) << "numors 1001 and 1003 were not added";
    } else {
      EXPECT_TRUE(read_file(dir / "run_0001.xys") == earlier) << "run_0001.xys was replaced";
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
  // A refused command of an instructions file is shown after the usage text.
  std::ofstream(dir / "commands.txt") << sum << "\n" << sum << " -fmt 7\n";
  const Run_Result r = run_harvel(dir, split("-fil commands.txt"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => The input cmdline was: " + sum + " -fmt 7\n"), std::string::npos) << r.screen;
}

// A numor whose header announces far more frames or counts than the file holds is refused by its
// reader before anything is allocated for them: the program runs in a small address space and
// names the numor. (The address sanitizer reserves far more for itself: no limit there.)
#if defined(__SANITIZE_ADDRESS__)
constexpr long Memory_Mb = 0;
#else
constexpr long Memory_Mb = 64;
#endif

TEST(HarvelRun, DamagedHeadersRefusedBeforeTheirFramesAreAllocated) {
  const fs::path dir = scratch("damaged_headers");
  const fs::path data = dir / "data";
  auto frames_numor = [](const std::string& ins, int pixels, int announced_frames) {
    Sxtal_Numor s;
    s.instrument = ins;
    s.numor = 301;
    s.n_pixels = pixels;  // the frames hold 4 counts each
    s.announced_frames = announced_frames;
    s.omegas = {10.0, 10.1};
    s.counts = {{7, 7, 7, 7}, {7, 7, 7, 7}};
    return sxtal_lines(s);
  };
  // QA7: I(1) announces the detectors and steps, I(2) holds them; QB3 (two F blocks): I(1) the cells.
  auto powder_numor = [](const std::string& ins, int pixels, int frames) {
    std::vector<int> i1(31, 0);
    i1[4] = 2;
    i1[6] = frames;
    i1[23] = pixels;
    std::vector<Block> b = {r_block(301), a_block(header_text(ins, "exp", "date")), a_block("run"), s_block(),
                            f_block(std::vector<double>(50, 1.0))};
    if (ins == "QB3") b.push_back(f_block({1000.0, 5000.0, 0.0, 10000.0, 0.0, 0.0}));
    b.push_back(int_block('I', i1));
    b.push_back(int_block('I', std::vector<int>(12, 7)));
    return join(b);
  };
  const std::string file = (data / "000301").string();
  const std::string damaged = " The numor " + file + " announces more frames or counts than the file holds";
  struct Case {
    std::string name, ins;
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"QJ9 counts", "QJ9", frames_numor("QJ9", 163840, -1), damaged},
      {"QJ9 frames", "QJ9", frames_numor("QJ9", 4, 99999999), damaged},
      {"QE8 counts", "QE8", frames_numor("QE8", 8000000, -1), "Problem reading Counts in the Frame: 1 (file " + file + ")"},
      {"QC5 counts", "QC5", frames_numor("QC5", 8000000, -1), "Problem reading Counts in Frame: 1 (file " + file + ")"},
      {"QA7 counts", "QA7", powder_numor("QA7", 8000000, 2),
       "Counts problems in Numor format for QA7 Instrument (file " + file + ")"},
      {"QB3 counts", "QB3", powder_numor("QB3", 16000000, 1), "Problem reading Counts in in Numor:000301 (file " + file + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_lines(data / "000301", c.lines);
    const tool_tests::Run_Result r = run_exe(dir, split("-ins " + c.ins + " -num 301 -dir " + quoted(data)), Memory_Mb);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace numor_layouts;

// A result that cannot be written is an error naming the file and the system's reason, the run
// fails and nothing is left half-written, whatever the layout.
TEST(HarvelRun, AResultThatCannotBeWrittenIsAnErrorWithTheReason) {
  const fs::path dir = scratch("unwritable");
  const fs::path data = dir / "data";
  for (int n = 1001; n <= 1002; ++n) write_lines(data / numor_name(n), qk5_numor(n));
  const std::string sum = "-ins QK5 -num 1001 1002 -add -dir " + quoted(data);
  fs::create_directories(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string name, options, message;
    bool needs_permissions = false;
  };
  const std::vector<Case> cases = {
      {"a folder in place of the XYSIGMA file", " -cod dir -fmt 1", "the file: dir_0001.xys"},
      {"a folder in place of the integer counts", " -cod dir -fmt 0", "the file: dir_0001.dat"},
      {"a folder in place of the counts", " -cod dir -fmt 2", "the file: dir_0001.dat"},
      {"a missing folder", " -cod none/run", " Error opening the file: none/run_0001.xys for writing!\n (" + std::string(std::strerror(ENOENT)) + ")"},
      {"a read-only folder", " -cod ro/run", " Error opening the file: ro/run_0001.xys for writing!\n (" + std::string(std::strerror(EACCES)) + ")", true},
  };
  fs::create_directories(dir / "dir_0001.xys");
  fs::create_directories(dir / "dir_0001.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The superuser writes into a read-only folder.
    if (c.needs_permissions && ::geteuid() == 0) continue;
    const Run_Result r = run_harvel(dir, split(sum + c.options));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
    if (c.options.find("-cod dir") != std::string::npos) {
      EXPECT_NE(r.screen.find("(" + std::string(std::strerror(EISDIR)) + ")"), std::string::npos) << r.screen;
    }
    EXPECT_TRUE(fs::is_directory(dir / "dir_0001.xys"));
    EXPECT_TRUE(fs::is_directory(dir / "dir_0001.dat"));
    for (const fs::path& d : {dir, dir / "ro"})
      for (const auto& e : fs::directory_iterator(d))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  // QC5: the 2theta-height image of the frames is a result of its own.
  write_sxtal(data, qc5_numor(2001));
  fs::create_directories(dir / "qc5.bin");
  const Run_Result r = run_harvel(dir, split("-ins QC5 -num 2001 -cod q -dir " + quoted(data)));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find("file: qc5.bin (" + std::string(std::strerror(EISDIR)) + ")"), std::string::npos) << r.screen;
  EXPECT_FALSE(fs::exists(dir / "q_002001.xys")) << r.screen;  // the failed command keeps none
  fs::permissions(dir / "ro", fs::perms::owner_all);
  fs::remove_all(dir);
}

// The usage text and a run alike end with the closing keypress prompt, answered by one line.
TEST(HarvelProgram, EveryWayOutEndsWithThePrompt) {
  const fs::path dir = scratch("no_pause");
  write_lines(dir / "data" / numor_name(1001), qk5_numor(1001));
  for (const std::string& command : {std::string(), "-ins QK5 -num 1001 -dir " + quoted(dir / "data")}) {
    SCOPED_TRACE(command);
    const tool_tests::Run_Result r = run_exe(dir, split(command));
    EXPECT_FALSE(r.hung) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\n => Press <enter> to finish "), std::string::npos) << r.output;
  }
  EXPECT_TRUE(fs::exists(dir / "QK5_001001.xys"));
  fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace numor_layouts;

// A numor whose monitor is not positive (of the numor, or of a frame of QC5) or that holds a
// negative count is refused by number and file and the run fails: the sum holds the others (none
// left: the earlier sum stays); without -add the other numors are still written.
TEST(HarvelRun, NumorsThatCannotBeNormalisedAreRefused) {
  const fs::path dir = scratch("monitors");
  const fs::path data = dir / "data";
  const std::string d = " -dir " + quoted(data);
  auto good_numors = [&] { good_qk5_numors(data); };
  auto edit = [&](int n, const std::string& what, const std::string& by) { edited_qk5_numor(data, n, what, by); };
  good_numors();
  const std::string sum = "-ins QK5 -num 1001 1003 -add -nor 250000 -cod run" + d;
  ASSERT_EQ(run_harvel(dir, split(sum)).status, 0);
  const std::string earlier = read_file(dir / "run_0001.xys");
  const std::string numor = " The numor 001002 (file " + (data / "001002").string() + ")";
  struct Case {
    std::string name, message;
    std::function<void()> damage;
  };
  const std::vector<Case> cases = {
      {"a monitor of 0", numor + " has the monitor 0, which is not positive; the numor is not added",
       [&] { edit(1002, "  0.12500000E+06", "  0.00000000E+00"); }},
      {"a negative monitor", numor + " has the monitor -125000, which is not positive",
       [&] { edit(1002, "  0.12500000E+06", " -0.12500000E+06"); }},
      {"every monitor 0", " The numor 001001 (file " + (data / "001001").string() + ") has the monitor 0",
       [&] {
         for (int n = 1001; n <= 1003; ++n) edit(n, "  0.12500000E+06", "  0.00000000E+00");
       }},
      {"a negative count", numor + " holds the negative count -13 (cell 4, frame 1); the numor is not added",
       [&] { edit(1002, "        12        13", "        12       -13"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    good_numors();
    std::ofstream(dir / "run_0001.xys", std::ios::binary) << earlier;
    c.damage();
    const Run_Result r = run_harvel(dir, split(sum));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
    if (c.name == std::string("every monitor 0")) {
      EXPECT_EQ(read_file(dir / "run_0001.xys"), earlier);
    } else {
      EXPECT_NE(read_file(dir / "run_0001.xys").find("Numors added from    1001 to    1003"), std::string::npos);
    }
  }
  // One file per numor: the refused one alone is missing.
  edit(1002, "  0.12500000E+06", "  0.00000000E+00");
  Run_Result r = run_harvel(dir, split("-ins QK5 -num 1001 1003 -nor 250000 -cod one" + d));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(numor + " has the monitor 0"), std::string::npos) << r.screen;
  EXPECT_TRUE(fs::exists(dir / "one_001001.xys"));
  EXPECT_FALSE(fs::exists(dir / "one_001002.xys"));
  EXPECT_TRUE(fs::exists(dir / "one_001003.xys"));
  // QC5 normalises each frame by its own monitor.
  auto lines = sxtal_lines(qc5_numor(2001));
  int frames_seen = 0;
  for (auto& l : lines)
    if (const auto p = l.find("  0.50000000E+04"); p != std::string::npos && ++frames_seen == 2)
      l.replace(p, 16, "  0.00000000E+00");
  write_lines(data / "002001", lines);
  r = run_harvel(dir, split("-ins QC5 -num 2001 -cod q" + d));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" The numor 002001 (file " + (data / "002001").string() +
                          ") has the monitor 0 in frame 2, which is not positive"),
            std::string::npos)
      << r.screen;
  EXPECT_FALSE(fs::exists(dir / "q_002001.xys"));
  EXPECT_FALSE(fs::exists(dir / "qc5.bin"));
}

// No file the run writes may be one of the files it reads, whatever name or link leads to it:
// the run fails naming both, and the input keeps its content.
TEST(HarvelRun, AnOutputThatIsAnInputIsRefused) {
  const fs::path dir = scratch("same_file");
  const fs::path data = dir / "data";
  for (int n = 1001; n <= 1006; ++n) write_lines(data / numor_name(n), qk5_numor(n));
  const std::string d = " -dir " + quoted(data);
  const std::string numor_text = read_file(data / "001002");
  struct Case {
    std::string name;
    std::string instructions;  // the instructions file run (blank: the command line)
    std::string command, output, input;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      {"the instructions file", "run_0001.xys", "-ins QK5 -num 1001 1002 -add -cod run" + d, "run_0001.xys", "run_0001.xys",
       [] {}},
      {"a link to a numor", "", "-ins QK5 -num 1001 1002 -add -cod lnk" + d, "lnk_0001.xys", (data / "001002").string(),
       [&] { fs::create_symlink(data / "001002", dir / "lnk_0001.xys"); }},
      {"a hard link to a numor", "", "-ins QK5 -num 1002 -cod hard" + d, "hard_001002.xys", (data / "001002").string(),
       [&] { fs::create_hard_link(data / "001002", dir / "hard_001002.xys"); }},
      {"the calibration file", "", "-ins QK5 -num 1001 1002 -add -cod cal -cal cal_0001.xys" + d, "cal_0001.xys",
       "cal_0001.xys", [&] { std::ofstream(dir / "cal_0001.xys") << "calibration\n"; }},
      {"the file list", "jobs.buf", "-ins QK5 -num 1001 1006 -cod jobs" + d, "jobs.buf", "jobs.buf", [] {}},
      {"the info file", "info_data_QK5.inf", "-ins QK5 -num 1001 1002 -inf" + d, "info_data_QK5.inf",
       "info_data_QK5.inf", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path() != data) fs::remove_all(e.path());
    c.prepare();
    if (!c.instructions.empty()) std::ofstream(dir / c.instructions) << c.command << "\n";
    const std::string before = read_file(dir / c.input);
    const Run_Result r =
        run_harvel(dir, c.instructions.empty() ? split(c.command) : std::vector<std::string>{"-fil", c.instructions});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(" The file " + c.output + " to be written is the same file as the input " + c.input +
                            ": it is not written"),
              std::string::npos)
        << r.screen;
    EXPECT_EQ(read_file(dir / c.input), before);
    EXPECT_EQ(read_file(data / "001002"), numor_text);
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
  // A pattern that is the file list of the same command (a hard link of an earlier list, which
  // the command replaces).
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path() != data) fs::remove_all(e.path());
  std::ofstream(dir / "jobs.buf") << "earlier list\n";
  fs::create_hard_link(dir / "jobs.buf", dir / "jobs_001003.xys");
  const Run_Result r = run_harvel(dir, split("-ins QK5 -num 1001 1006 -cod jobs" + d));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" The file jobs_001003.xys to be written is the same file as the output jobs.buf of this command: "
                          "it is not written"),
            std::string::npos)
      << r.screen;
  // The other groups are written and listed; the refused pattern keeps what it held.
  EXPECT_EQ(read_file(dir / "jobs_001003.xys"), "earlier list\n");
  EXPECT_EQ(read_file(dir / "jobs.buf").find("jobs_001003.xys"), std::string::npos);
  fs::remove_all(dir);
}

// A TAB is no blank: an instructions line of TABs is not empty and is refused as a command.
// Values beyond those an option takes are passed over as GETNUM reads; an option the program
// does not know refuses the line.
TEST(HarvelRun, InstructionsWithTabsAndExtraValues) {
  const fs::path dir = scratch("tabs");
  const fs::path data = dir / "data";
  write_lines(data / numor_name(1001), qk5_numor(1001));
  const std::string d = " -dir " + quoted(data);
  std::ofstream(dir / "tabs.txt") << "-ins\tQK5 -num 1001 -cod a" << d << "\n";
  Run_Result r = run_harvel(dir, {"-fil", "tabs.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" Command line: -ins\tQK5"), std::string::npos) << r.screen;
  EXPECT_FALSE(fs::exists(dir / "a_001001.xys"));
  struct Case {
    std::string options;
    bool accepted;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"-ins QK5 QB3", true, ""},
      {"-ins QK5 -add N 3 x", true, ""},
      {"-ins QK5 -dex 1 2 x", true, ""},
      {"-ins QK5 -ver 1", true, ""},
      {"-ins QK5 -lab True", true, ""},
      {"-ins QK5 -add T 1,5", false, "The correct format for 'add' is: -add T dT"},
      {"-ins QK5 -add T 1.0 2", false, "The correct format for 'add' is: -add T dT"},
      {"-ins QK5 -add T1.0", false, "The correct format for 'add' is: -add T dT"},
      {"-ins QK5 -yc 2024 3 5", false, ""},
      {"-ins QK5 -nor 2,5", false, "A value for Monitor normalization shoulb be given!"},
      {"-ins QK5 -nro 250000", false, " Command line: -nro 250000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::ofstream(dir / "jobs.txt") << c.options << " -num 1001 -cod c" << d << "\n";
    r = run_harvel(dir, {"-fil", "jobs.txt"});
    EXPECT_EQ(r.status, c.accepted ? 0 : 1) << r.screen;
    EXPECT_EQ(r.screen.find(" => The input cmdline was: ") != std::string::npos, !c.accepted) << r.screen;
    EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
  }
  fs::remove_all(dir);
}

}  // namespace
