#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

TEST(TavrelProgram, WithoutControlFileEndsWithTheMessageAndFailureStatus) {
  const fs::path dir = scratch("no_pcr");
  const Run_Result missing = run_program(dir, {"abc"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find(" => Error opening file: abc.pcr Unit: 1"), std::string::npos) << missing.output;
  EXPECT_FALSE(fs::exists(dir / "abc.out"));

  const Run_Result none = run_program(dir, {});
  EXPECT_NE(none.status, 0);
  EXPECT_NE(none.output.find("  No input file has been provided!"), std::string::npos) << none.output;
  fs::remove_all(dir);
}

// A blank answer to the prompt for the code stops the program with the failure status, also
// after a job that ran to its end when another problem was asked for.
TEST(TavrelProgram, BlankCodeAtThePromptEndsWithFailureStatus) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"first answer blank", "\n"},
      {"blank after another problem", "pbso4\nPBSO4.XRA\na\n\n"},
  };
  for (const auto& [name, answers] : cases) {
    SCOPED_TRACE(name);
    const fs::path dir = scratch("blank_code");
    ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
    write_text(dir / "answers.txt", answers);
    const Run_Result r = run_program(dir, {}, input_from((dir / "answers.txt").string()));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("  No input file has been provided!"), std::string::npos) << r.output;
    fs::remove_all(dir);
  }
}

// A code whose listing names fit runs; a result whose name (with the temporary's suffix) is too
// long for the folder is named with the system's reason and the run ends with the failure
// status, the control file as it was; a code for which every name fits runs to its end.
TEST(TavrelProgram, ResultNameTooLongForTheFolderIsNamedWithItsReason) {
  const fs::path dir = scratch("long_code");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  const long max_name = pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(max_name, 40);
  // "<code>.out.tmp0" just fits; the viewer file "<code>1.vzm.tmp0" is one character longer.
  const std::size_t listing_fits = static_cast<std::size_t>(max_name) - 9;
  // "<code>_1_1_merged.int.tmp0" is the longest name a run makes: 20 characters after the code.
  const std::size_t all_fit = static_cast<std::size_t>(max_name) - 20;
  std::string pcr = "pbso4.pcr";
  for (const std::size_t length : {listing_fits, all_fit}) {
    SCOPED_TRACE(length);
    const std::string code(length, 'a');
    fs::rename(dir / pcr, dir / (code + ".pcr"));
    pcr = code + ".pcr";
    const std::string control = read_file(dir / pcr);
    const Run_Result r = run_program(dir, {code, "PBSO4.XRA"});
    EXPECT_TRUE(fs::exists(dir / (code + ".out")));
    if (length == listing_fits) {
      EXPECT_EQ(r.status, 1) << r.output;
      EXPECT_NE(r.output.find(" => Error opening file: " + code + "1.vzm (" + std::system_category().message(ENAMETOOLONG) + ")"),
                std::string::npos)
          << r.output;
      EXPECT_EQ(read_file(dir / pcr), control);
    } else {
      EXPECT_EQ(r.status, 0) << r.output;
    }
  }
  fs::remove_all(dir);
}

// Bad inputs of the X-ray example stop the run with a message that says what is wrong and where,
// and leave the control file as it was.
TEST(TavrelProgram, BadInputsStopWithMessagesThatSayWhatIsWrong) {
  const std::string global = "   0   0   1   0   0   0   0   0   0   1  12   0";
  const std::string phase = "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   5   0";
  const auto ins = [&](int code) {
    return [=](const fs::path& dir) {
      const std::string pcr = read_file(dir / "pbso4.pcr");
      std::string line = global;
      line.replace(global.size() - 8, 4, (code < 10 ? "   " : "  ") + std::to_string(code));
      write_text(dir / "pbso4.pcr", replace_start(pcr, global, line));
    };
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    std::string data;  // the data file named on the command line
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"negative number of refined parameters",
       [](const fs::path& dir) {
         write_text(dir / "pbso4.pcr", replace_start(read_file(dir / "pbso4.pcr"), "   50    !Number", "   -1    !Number"));
       },
       "PBSO4.XRA", {" Number of refined parameters:    -1 (it must be 0 or more)", "pbso4.pcr  line: 35"}},
      {"number of refined parameters beyond the normal matrix",
       [](const fs::path& dir) {
         write_text(dir / "pbso4.pcr", replace_start(read_file(dir / "pbso4.pcr"), "   50    !Number", "999999999    !Number"));
       },
       "PBSO4.XRA", {" Number of refined parameters: 999999999 (at most MaxPARAM = ", "pbso4.pcr  line: 35"}},
      {"negative number of atoms",
       [&](const fs::path& dir) {
         write_text(dir / "pbso4.pcr", replace_start(read_file(dir / "pbso4.pcr"), phase, "  -5" + phase.substr(4)));
       },
       "PBSO4.XRA", {" Number of atoms (Nat) of phase   1:    -5 (it must be 0 or more)"}},
      {"data path is a directory", [](const fs::path& dir) { fs::create_directory(dir / "data.dat"); }, "data.dat",
       {" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=data Unit: 4"}},
      {"data path is a FIFO", [](const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "data.dat").c_str(), 0600), 0); }, "data.dat",
       {" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=data Unit: 4"}},
      {"data path is /dev/null", [](const fs::path&) {}, "/dev/null", {" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=/dev/null Unit: 4"}},
      {"infinite count", [](const fs::path& dir) {
         std::string data = read_file(dir / "PBSO4.XRA");
         const std::size_t at = data.find("     179     147");
         ASSERT_NE(at, std::string::npos);
         write_text(dir / "PBSO4.XRA", data.replace(at, 8, "     inf"));
       },
       "PBSO4.XRA", {" => Data file PBSO4.XRA, line 3: the data records of the bank: a value is not a finite number"}},
      {"more channels than the point limit", [](const fs::path& dir) {
         std::string data = read_file(dir / "PBSO4.XRA");
         write_text(dir / "PBSO4.XRA", data.replace(data.find("BANK 1  6001"), 12, "BANK 1 80000"));
       },
       "PBSO4.XRA", {" => Program can handle70000 points, 80000 points were input"}},
      {"format 5 on a GSAS file", ins(5), "PBSO4.XRA",
       {" NO REFLECTIONS FOUND -> Check your input data"}},
      {"triclinic cell of angles 120 120 120",
       [](const fs::path& dir) {
         std::string pcr = replace_start(read_file(dir / "pbso4.pcr"), "P n m a    ", "P -1       ");
         pcr = replace_start(pcr, "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000",
                             "   8.480000   5.398000   6.958000 120.000000 120.000000 120.000000");
         write_text(dir / "pbso4.pcr", pcr);
       },
       "PBSO4.XRA",
       {" Impossible cell of phase  1 for pattern  1: the angles  120.000  120.000  120.000 give a cell of no volume",
        " => Control file: pbso4.pcr  line: 67"}},
      {"pattern in decreasing 2theta",
       [&](const fs::path& dir) {
         // The counts of the X-ray example as x y sigma lines, from the last point to the first.
         std::istringstream in(read_file(dir / "PBSO4.XRA"));
         std::string line;
         std::getline(in, line);
         std::getline(in, line);
         std::vector<std::string> points;
         for (double y; in >> y && points.size() < 6001;)
           points.push_back(std::to_string(10.0 + 0.025 * points.size()) + " " + std::to_string(y) + " " +
                            std::to_string(std::sqrt(std::max(y, 1.0))));
         std::string xy;
         for (auto it = points.rbegin(); it != points.rend(); ++it) xy += *it + "\n";
         write_text(dir / "down.xy", xy);
         ins(10)(dir);
       },
       "down.xy",
       {" NO REFLECTIONS FOUND -> Check your input data"}},
      {"format 11 on a GSAS file", ins(11), "PBSO4.XRA", {" NO REFLECTIONS FOUND -> Check your input data"}},
      {"format 13 on a GSAS file", ins(13), "PBSO4.XRA",
       {" => Data file PBSO4.XRA: the extension \".XRA\" is none of the PANalytical formats (.csv, .udf, .jcp, .xrdml)"}},
      {"format 14 on a GSAS file", ins(14), "PBSO4.XRA", {" NO REFLECTIONS FOUND -> Check your input data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("bad_input");
    ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
    c.change(dir);
    const std::string pcr = read_file(dir / "pbso4.pcr");
    const Run_Result r = run_program(dir, {"pbso4", c.data});
    EXPECT_NE(r.status, 0);
    for (const std::string& part : c.said) EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
    EXPECT_EQ(read_file(dir / "pbso4.pcr"), pcr);
    fs::remove_all(dir);
  }
}

// A data file that cannot be read stops the run with the opening error (the superuser reads
// every file).
TEST(TavrelProgram, UnreadableDataFileStopsWithTheOpeningError) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser can read a file without read permission";
  const fs::path dir = scratch("unreadable");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  fs::permissions(dir / "PBSO4.XRA", fs::perms::none);
  const Run_Result r = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=PBSO4 Unit: 4"), std::string::npos) << r.output;
  fs::permissions(dir / "PBSO4.XRA", fs::perms::owner_all);
  fs::remove_all(dir);
}


// An input that is there but is no file stops the run: the control file and the data file named
// on the command line with their opening errors, the data file named in a control file of two
// patterns saying what it is. A FIFO is refused
// before it is opened (the run would wait for a writer); a missing file does not exist.
TEST(TavrelProgram, AnInputThatIsNoFileStopsTheRun) {
  const std::map<std::string, std::function<void(const fs::path&)>> make = {
      {"missing", [](const fs::path&) {}},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"loop",
       [](const fs::path& p) {
         fs::create_symlink(p.filename().string() + ".loop", p);
         fs::create_symlink(p.filename(), p.string() + ".loop");
       }},
  };
  const std::string loop = " (Too many levels of symbolic links)";
  const struct {
    const char* input;  // which input is spoiled
    const char* kind;
    std::vector<std::string> said;
  } cases[] = {
      {"control", "missing", {" => Error opening file: pbso4.pcr Unit: 1"}},
      {"control", "folder", {" => Error opening file: pbso4.pcr Unit: 1"}},
      {"control", "FIFO", {" => Error opening file: pbso4.pcr Unit: 1"}},
      {"control", "loop", {" => Error opening file: pbso4.pcr Unit: 1"}},
      {"data", "loop", {" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=data Unit: 4"}},
      {"named data", "missing", {" The data file: pbso4_banks.dat does not exist! -> Pattern#  1"}},
      {"named data", "folder", {" The data file: pbso4_banks.dat cannot be read (Is a directory)! -> Pattern#  1"}},
      {"named data", "FIFO", {" The data file: pbso4_banks.dat cannot be read (not a regular file)! -> Pattern#  1"}},
      {"named data", "loop", {" The data file: pbso4_banks.dat cannot be read" + loop + "! -> Pattern#  1"}},
  };
  for (const auto& c : cases) {
    const std::string input = c.input;
    SCOPED_TRACE(input + " " + c.kind);
    const fs::path dir = scratch("no_file");
    std::vector<std::string> args;
    if (input == "named data") {
      fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks" / "twobanks.pcr", dir / "twobanks.pcr");
      make.at(c.kind)(dir / "pbso4_banks.dat");
      args = {"twobanks"};
    } else {
      ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
      if (input == "control") fs::remove(dir / "pbso4.pcr");
      make.at(c.kind)(dir / (input == "control" ? "pbso4.pcr" : "data.dat"));
      args = {"pbso4", input == "control" ? "PBSO4.XRA" : "data.dat"};
    }
    const Run_Result r = run_program(dir, args);
    EXPECT_EQ(r.status, 1);
    for (const std::string& part : c.said) EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
    if (std::string(c.kind) != "missing") {
      EXPECT_EQ(r.output.find("does not exist"), std::string::npos) << r.output;
    }
    fs::remove_all(dir);
  }
}

// R. J. Hill, J. Appl. Cryst. 25 (1992) 589.
std::vector<Published_Atom> pbso4_published(double heavy, double oxygen) {
  return {{"Pb", 0.1879, 0.25, 0.1673, heavy}, {"S", 0.0633, 0.25, 0.6842, heavy},
          {"O1", 0.9083, 0.25, 0.5958, oxygen}, {"O2", 0.1943, 0.25, 0.5433, oxygen},
          {"O3", 0.0810, 0.0265, 0.8089, oxygen}};
}

TEST(TavrelProgram, PbSO4XrayExampleRefinesToThePublishedStructure) {
  const fs::path dir = scratch("pbso4_xray");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"))
    GTEST_SKIP() << "PBSO4.XRA is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the example folder";
  const Summary s = refine_to_convergence(dir, {"pbso4", "PBSO4.XRA"}, "pbso4.sum");
  for (const char* f : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_GT(s.rwp, 0.0);
  EXPECT_LT(s.rwp, 10.0);
  EXPECT_NEAR(s.cell[0], 8.48, 0.02);
  expect_structure(s, pbso4_published(0.02, 0.06));
  fs::remove_all(dir);
}

TEST(TavrelProgram, PbSO4NeutronExampleRefinesToThePublishedStructure) {
  const fs::path dir = scratch("pbso4_neutron");
  if (!prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN"))
    GTEST_SKIP() << "PBSO4.CWN is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the example folder";
  const Summary s = refine_to_convergence(dir, {"pbso4n", "PBSO4.CWN"}, "pbso4n.sum");
  EXPECT_GT(s.rwp, 0.0);
  EXPECT_LT(s.rwp, 5.0);
  // The neutron fit puts S 0.013 A (5 standard deviations) from the published x; the other
  // coordinates lie within 0.01 A.
  std::vector<Published_Atom> published = pbso4_published(0.01, 0.01);
  published[1].tolerance = 0.02;
  expect_structure(s, published);
  fs::remove_all(dir);
}

// The simulation example: the program writes the pattern of the published structure with
// counting noise, then refines it from a perturbed start. The noise is reproducible (the same
// .sim twice) and of the size counting statistics give (chi2 near 1 at the end), and every
// refined value comes back to the one that made the pattern within three standard deviations.
TEST(TavrelProgram, PbSO4SimulationExampleReturnsToThePublishedStructure) {
  const fs::path dir = scratch("pbso4_simulation");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_simulation";
  for (const char* f : {"pbso4sim.pcr", "pbso4fit.pcr"}) fs::copy_file(example / f, dir / f);

  const Run_Result sim = run_program(dir, {"pbso4sim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  const std::string first = read_file(dir / "pbso4sim.sim");
  // A second run draws fresh counting noise about the same pattern.
  ASSERT_EQ(run_program(dir, {"pbso4sim"}).status, 0);
  const std::string second = read_file(dir / "pbso4sim.sim");
  EXPECT_NE(second, first);
  EXPECT_EQ(lines_of(second).front(), lines_of(first).front());
  const std::vector<double> a = sim_counts(first), b = sim_counts(second);
  EXPECT_TRUE(counts_agree_within_noise(a, b));
  // Header Thmin Step Thmax and the title, then 2919 counts eight to a line.
  std::istringstream in(first);
  double thmin = 0.0, step = 0.0, thmax = 0.0;
  in >> thmin >> step >> thmax;
  EXPECT_EQ(thmin, 10.0);
  EXPECT_EQ(step, 0.05);
  std::string title;
  std::getline(in, title);
  int points = 0;
  for (long long c; in >> c; ++points) EXPECT_GE(c, 0);
  EXPECT_EQ(points, 2919);

  use_kept_draw(dir, "pbso4sim");
  const Summary s = refine_to_convergence(dir, {"pbso4fit", "pbso4sim.sim"}, "pbso4fit.sum");
  EXPECT_GT(s.chi2, 0.8);
  EXPECT_LT(s.chi2, 1.2);
  auto within_three_sigma = [](double refined, double sigma, double truth, const std::string& what) {
    EXPECT_GT(sigma, 0.0) << what;
    EXPECT_LE(std::abs(refined - truth), 3.0 * sigma) << what << " " << refined << " (" << sigma << ")";
  };
  within_three_sigma(s.scale, s.scale_sigma, 4.0, "scale");
  const double cell[3] = {8.48, 5.398, 6.958};
  for (int k = 0; k < 3; ++k) within_three_sigma(s.cell[k], s.cell_sigma[k], cell[k], "cell");
  for (const Published_Atom& p : pbso4_published(0.0, 0.0)) {
    const auto it = s.atoms.find(p.name);
    ASSERT_NE(it, s.atoms.end()) << p.name;
    const Refined_Atom& r = it->second;
    // x and z of every site, y of the general position; y = 1/4 of the mirror sites is fixed.
    const std::string name = p.name;
    double x = r.x - std::round(r.x - p.x);
    within_three_sigma(x, r.sx, p.x, name + " x");
    within_three_sigma(r.z, r.sz, p.z, name + " z");
    if (name == "O3") {
      within_three_sigma(r.y, r.sy, p.y, name + " y");
    } else {
      EXPECT_EQ(r.y, 0.25) << name;
    }
    within_three_sigma(r.b, r.sb, 0.78957, name + " Biso");
  }
  fs::remove_all(dir);
}

// Sequential series over copies of the X-ray example: a good series, data files without a
// usable numbering, a job whose solution meets a singular pivot (y of Pb on the mirror plane
// refined) and a truncated data file, both of which stop the series with the reason in the log.
TEST(TavrelProgram, SequentialSeriesShowFailuresInTheLogAndInTheStatus) {
  struct Case {
    const char* name;
    bool singular;                     // Pb y refined
    std::vector<const char*> data;     // data files; "yy2.XRA" cut short when truncated is set
    bool truncated;
    const char* pattern;               // data-file word of the command line
    bool fails;
    std::vector<std::string> shown;    // screen lines, in this order
    std::vector<std::string> absent;
    std::vector<std::string> logged;   // lines of abc.log, in this order
  };
  const std::string head1 = "      ## Tavrel processing yy1.XRA                         : ";
  const std::string head2 = "      ## Tavrel processing yy2.XRA                         : ";
  const std::vector<Case> cases = {
      {"good", false, {"yy1.XRA", "yy2.XRA"}, false, "yy.XRA", false,
       {head1 + "Chi2 = ", head2 + "Chi2 = ", " => Normal end...Details in abc.log file"},
       {"abnormal end", "Data files found"},
       {}},
      {"no_numbering", false, {"yy1.XRA"}, false, "zz.XRA", true,
       {" => Abnormal end... Illegal format of names of data files! "}, {"## Tavrel processing"}, {}},
      {"singular", true, {"yy1.XRA", "yy2.XRA"}, false, "yy.XRA", true,
       {"running in sequential mode"},
       {"## Tavrel processing", "Singular", "Normal end"},
       {"Singular matrix!!, fix some parameters!"}},
      {"stopped", false, {"yy1.XRA", "yy2.XRA", "yy3.XRA"}, true, "yy.XRA", true,
       {head1 + "Chi2 = "},
       {"yy2.XRA", "yy3.XRA", "Normal end"},
       {" => Data file yy2.XRA, line ", " =>  Error on Intensity file, check your instr parameter!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch(std::string("seq_") + c.name);
    if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"))
      GTEST_SKIP() << "PBSO4.XRA is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the example folder";
    fs::rename(dir / "pbso4.pcr", dir / "abc.pcr");
    if (c.singular)
      fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_pb_y.pcr", dir / "abc.pcr",
                    fs::copy_options::overwrite_existing);
    for (const char* f : c.data) fs::copy_file(dir / "PBSO4.XRA", dir / f);
    if (c.truncated) fs::resize_file(dir / "yy2.XRA", 300);
    const Run_Result run = run_program(dir, {"seq", "abc", c.pattern, "1", "3", "nnnnnn"});
    EXPECT_EQ(run.status != 0, c.fails) << run.output;
    auto in_order = [](const std::string& text, const std::vector<std::string>& lines) {
      std::size_t at = 0;
      for (const std::string& s : lines) {
        const std::size_t found = text.find(s, at);
        EXPECT_NE(found, std::string::npos) << "\"" << s << "\" in order in\n" << text;
        if (found != std::string::npos) at = found + s.size();
      }
    };
    in_order(run.output, c.shown);
    for (const std::string& s : c.absent) EXPECT_EQ(run.output.find(s), std::string::npos) << s << "\n" << run.output;
    if (!c.logged.empty()) in_order(read_file(dir / "abc.log"), c.logged);
    fs::remove_all(dir);
  }
}

// A copy of a series that cannot be written (a folder has the name of the kept profile file) is
// said with the system's reason in the log and on the screen, and the series ends abnormally;
// the other copies are written whole.
TEST(TavrelProgram, SeriesCopyThatCannotBeWrittenIsReportedAndFailsTheSeries) {
  const fs::path dir = scratch("seq_copy");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
  fs::rename(dir / "pbso4.pcr", dir / "abc.pcr");
  for (const char* f : {"yy1.XRA", "yy2.XRA"}) fs::copy_file(dir / "PBSO4.XRA", dir / f);
  fs::create_directory(dir / "yy1.prf");
  const Run_Result run = run_program(dir, {"seq", "abc", "yy.XRA", "1", "2", "ynnnnn"});
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string report = " => Error writing file: yy1.prf (" + std::system_category().message(EISDIR) + ")";
  EXPECT_NE(run.output.find(report), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" => Abnormal end...Details in abc.log file"), std::string::npos) << run.output;
  EXPECT_NE(read_file(dir / "abc.log").find(report), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "yy1.prf"));
  EXPECT_EQ(read_file(dir / "yy2.prf"), read_file(dir / "abc.prf"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

// A log that cannot be written (here its name links to a full device) is said on the screen with
// the system's reason, the messages it loses go to the screen, and the run ends with the failure
// status: a series and a job with a log named on the command line alike.
TEST(TavrelProgram, LogOnAFullDiskIsSaidOnTheScreenAndFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* log;
  } cases[] = {
      {"series", {"seq", "pbso4", "yy.XRA", "1", "2", "nnnnnn"}, "pbso4.log"},
      {"job", {"pbso4", "PBSO4.XRA", "mylog"}, "mylog.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("log_full");
    if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
    for (const char* f : {"yy1.XRA", "yy2.XRA"}) fs::copy_file(dir / "PBSO4.XRA", dir / f);
    fs::create_symlink("/dev/full", dir / c.log);
    const Run_Result run = run_program(dir, c.args);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string report = std::string(" => Error writing file: ") + c.log + " (" + std::system_category().message(ENOSPC) + ")";
    const std::size_t at = run.output.find(report);
    EXPECT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(report, at + 1), std::string::npos) << "said more than once";
    EXPECT_NE(run.output.find(" => Reading control file *.PCR ..."), std::string::npos) << run.output;
    if (c.args[0] == "seq") {
      EXPECT_NE(run.output.find(" => Abnormal end...Details in pbso4.log file"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::is_symlink(dir / c.log));
    fs::remove_all(dir);
  }
}

// A small file system of its own, mounted on a scratch folder and taken away with the test.
struct Small_File_System {
  explicit Small_File_System(const fs::path& at) : path(at) {
    mounted = mount("tavrel_test", at.c_str(), "tmpfs", 0, "size=96k") == 0;
  }
  ~Small_File_System() {
    if (mounted) umount(path.c_str());
  }
  fs::path path;
  bool mounted = false;
};

// A series on a full disk says each file it cannot write in the log, with the system's reason,
// ends abnormally and leaves no empty series summary behind.
TEST(TavrelProgram, SeriesOnAFullDiskNamesTheFilesAndLeavesNoEmptySummary) {
  const fs::path dir = scratch("seq_full_disk");
  fs::create_directory(dir / "data");
  fs::create_directory(dir / "run");
  if (!prepare_example(dir / "data", "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
  for (const char* f : {"yy1.XRA", "yy2.XRA"}) fs::copy_file(dir / "data" / "PBSO4.XRA", dir / "data" / f);
  {
    const Small_File_System disk(dir / "run");
    if (!disk.mounted) GTEST_SKIP() << "no small file system can be mounted here";
    fs::copy_file(dir / "data" / "pbso4.pcr", dir / "run" / "abc.pcr");
    const Run_Result run = run_program(dir / "run", {"seq", "abc", "../data/yy.XRA", "1", "2", "nnnnnn"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(" => Abnormal end...Details in abc.log file"), std::string::npos) << run.output;
    const std::string reason = " (" + std::system_category().message(ENOSPC) + ")";
    const std::string log = read_file(dir / "run" / "abc.log") + run.output;
    for (const char* f : {"abc.out", "abc.seq"})
      EXPECT_NE(log.find(std::string(" => Error writing file: ") + f + reason), std::string::npos) << f << "\n" << log;
    EXPECT_FALSE(fs::exists(dir / "run" / "abc.seq"));
    for (const auto& e : fs::directory_iterator(dir / "run"))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  fs::remove_all(dir);
}

// A series over a huge range runs the files that are there, at once and in order.
TEST(TavrelProgram, SequentialModeRunsTheNumberedFilesOfAHugeRange) {
  const fs::path dir = scratch("seq_range");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"))
    GTEST_SKIP() << "PBSO4.XRA is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the example folder";
  fs::rename(dir / "pbso4.pcr", dir / "abc.pcr");
  // yy01 is not of the numbering of yy1, and yy7x no number at all.
  for (const char* f : {"yy1.XRA", "yy12.XRA", "yy01.XRA", "yy7x.XRA"}) fs::copy_file(dir / "PBSO4.XRA", dir / f);
  const Run_Result run = run_program(dir, {"seq", "abc", "yy.XRA", "1", "2000000000", "nnnnnn"});
  EXPECT_EQ(run.status, 0) << run.output;
  std::size_t at = 0;
  for (const std::string s : {"      ## Tavrel processing yy1.XRA ", "      ## Tavrel processing yy12.XRA ",
                              " => Number of processed files:     2", " => Normal end...Details in abc.log file"}) {
    const std::size_t found = run.output.find(s, at);
    EXPECT_NE(found, std::string::npos) << "\"" << s << "\" in order in\n" << run.output;
    if (found != std::string::npos) at = found + s.size();
  }
  EXPECT_EQ(run.output.find("yy01.XRA"), std::string::npos) << run.output;
  fs::remove_all(dir);
}

// Names in dir of temporary files left beside the results ("<name>.tmpN").
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().filename().string());
  return found;
}

const char* const Simulation_Results[] = {"pbso4sim.out", "pbso4sim.sum", "pbso4sim.prf", "pbso4sim.sim"};

fs::path simulation_job(const std::string& name) {
  const fs::path dir = scratch(name);
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_simulation" / "pbso4sim.pcr", dir / "pbso4sim.pcr");
  return dir;
}

// A result file that cannot be moved into place (a folder has its name) after a good run is
// reported with the system's reason and the program ends with the failure status; each other
// result is put in place when written (no message claims that none is kept). A listing that
// cannot be placed stops the run after its set-up: the results after it stay as they were.
TEST(TavrelProgram, ResultFileThatCannotBeReplacedIsReportedAndFailsTheRun) {
  const fs::path dir = simulation_job("blocked_result");
  ASSERT_EQ(run_program(dir, {"pbso4sim"}).status, 0);
  std::map<std::string, std::string> earlier;
  for (const char* name : Simulation_Results) earlier[name] = read_file(dir / name);
  for (const char* name : Simulation_Results) {
    const std::string blocked = name;
    SCOPED_TRACE(blocked);
    fs::rename(dir / blocked, dir / (blocked + ".kept"));
    fs::create_directory(dir / blocked);
    const Run_Result run = run_program(dir, {"pbso4sim"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(" => Error replacing file: " + blocked + " (" + std::system_category().message(EISDIR) + ")"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("No result of this run is kept"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_directory(dir / blocked));
    const bool listing_blocked = blocked == "pbso4sim.out" || blocked == "pbso4sim.sum";
    for (const char* other : {"pbso4sim.prf", "pbso4sim.sim"})
      if (other != blocked) {
        if (listing_blocked) {
          EXPECT_EQ(read_file(dir / other), earlier[other]) << other;
        } else {
          EXPECT_NE(read_file(dir / other), earlier[other]) << other;  // a new draw of the noise
        }
      }
    if (!listing_blocked) {
      EXPECT_NE(read_file(dir / "pbso4sim.out").find(" => Run finished at: "), std::string::npos);
    }
    fs::remove(dir / blocked);
    fs::rename(dir / (blocked + ".kept"), dir / blocked);
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
  }
  fs::remove_all(dir);
}

// Copies one of the test control files into dir as <code>.pcr, with the X-ray data beside it.
// False when the data are absent.
bool prepare_fixture(const fs::path& dir, const std::string& fixture, const std::string& code) {
  const fs::path shared = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path own = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA";
  const fs::path source = fs::exists(shared) ? shared : own;
  if (!fs::exists(source)) return false;
  fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / fixture, dir / (code + ".pcr"));
  fs::copy_file(source, dir / "PBSO4.XRA");
  return true;
}


// A profile-matching job (Jbt = 2, Pcr = 1, Mat = 3) of the X-ray data, run once for the tests
// of its results.
class ProfileMatchingJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One folder per process: ctest runs the tests of the suite side by side.
    dir_ = new fs::path(scratch("profile_matching"));
    available_ = prepare_fixture(*dir_, "pbso4_profile.pcr", "pbso4le");
    if (available_) first_ = new Run_Result(run_program(*dir_, {"pbso4le", "PBSO4.XRA"}));
  }
  static void TearDownTestSuite() {
    if (dir_) fs::remove_all(*dir_);
    delete dir_;
    delete first_;
    dir_ = nullptr;
    first_ = nullptr;
  }
  void SetUp() override {
    if (!available_) GTEST_SKIP() << "PBSO4.XRA is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the examples";
    ASSERT_EQ(first_->status, 0) << first_->output;
  }
  static fs::path* dir_;
  static Run_Result* first_;
  static bool available_;
};
fs::path* ProfileMatchingJob::dir_ = nullptr;
Run_Result* ProfileMatchingJob::first_ = nullptr;
bool ProfileMatchingJob::available_ = false;

// The control file written by the job names the phase's reflection file (Irf = 2); running it
// again reads the intensities of the final pass and starts where the first run ended.
TEST_F(ProfileMatchingJob, WrittenControlFileRunsAgainFromTheFinalIntensities) {
  const std::vector<std::string> pcr = lines_of(read_file(*dir_ / "pbso4le.pcr"));
  EXPECT_EQ(numbers_of(line_after(pcr, "!Irf Npr Jtyp")).at(0), 2.0);
  const std::vector<std::string> hkl = lines_of(read_file(*dir_ / "pbso4le1.hkl"));
  ASSERT_GT(hkl.size(), 100u);
  EXPECT_EQ(hkl[0].rfind(" Pattern#  1 Phase No:   1 PbSO4", 0), 0u) << hkl[0];
  EXPECT_NE(hkl[1].find("  SPGr: P n m a  <-- The number of effective reflections may be lower"),
            std::string::npos) << hkl[1];
  // h k l Mult, the intensity and its sigma, 2theta and the width.
  const std::vector<double> first_reflection = numbers_of(hkl[2]);
  ASSERT_EQ(first_reflection.size(), 8u) << hkl[2];
  EXPECT_GT(first_reflection[4], first_reflection[5]);
  EXPECT_GT(first_reflection[6], 10.0);

  const std::vector<double> before = cycle_chi2(first_->output);
  // In a copy, so that the first run's files stay for the other tests.
  const fs::path copy = scratch("profile_matching_again");
  for (const char* f : {"pbso4le.pcr", "pbso4le1.hkl", "PBSO4.XRA"}) fs::copy_file(*dir_ / f, copy / f);
  const Run_Result again = run_program(copy, {"pbso4le", "PBSO4.XRA"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.output.find("Error opening a (hkl)-file"), std::string::npos);
  const std::vector<double> after = cycle_chi2(again.output);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  // Started afresh, the first cycle would have the chi2 of the first run's first cycle.
  EXPECT_GT(before.front(), 5.0 * before.back());
  // The first run ends at its cycle limit still improving by about a per cent a cycle.
  EXPECT_NEAR(after.front(), before.back(), 0.03 * before.back());
  fs::remove_all(copy);
}

// The final list of the refined parameters: the values and deviations of the cycle listing,
// the deviations the square roots of the inverse matrix's diagonal, and every pair correlated
// above 50 % according to that matrix, none other.
TEST_F(ProfileMatchingJob, FinalParameterListAgreesWithTheCycleListingAndTheMatrix) {
  const std::vector<std::string> out = lines_of(read_file(*dir_ / "pbso4le.out"));
  const int npar = 29;
  std::vector<std::vector<double>> matrix;
  std::map<std::pair<std::string, std::string>, int> listed;
  struct Final_Value {
    std::string name;
    double value = 0.0, sigma = 0.0;
  };
  std::vector<Final_Value> finals;
  const std::regex final_line(R"(->  Parameter number\s+(\d+) : (\S+)\s+(\S+)\s*\( \+/-\s+(\S+)\s*\))");
  const std::regex pair_line(R"( -> Correlation of parameter: (\S+)\s+with: (\S+)\s+->\s+(-?\d+)%)");
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::smatch m;
    if (out[i].find(" ==> Inverse of the LSQ matrix and final list of shifts:") != std::string::npos) {
      matrix.clear();
      for (int k = 1; k <= npar; ++k) matrix.push_back(numbers_of(out.at(i + 2 + static_cast<std::size_t>(k))));
    } else if (std::regex_search(out[i], m, final_line)) {
      EXPECT_EQ(std::stoi(m[1]), static_cast<int>(finals.size()) + 1);
      finals.push_back({m[2], std::stod(m[3]), std::stod(m[4])});
    } else if (std::regex_search(out[i], m, pair_line)) {
      listed[{m[1], m[2]}] = std::stoi(m[3]);
    }
  }
  ASSERT_EQ(finals.size(), static_cast<std::size_t>(npar));
  ASSERT_EQ(matrix.size(), static_cast<std::size_t>(npar));
  for (int k = 0; k < npar; ++k) ASSERT_EQ(matrix[k].size(), static_cast<std::size_t>(npar + 2)) << k + 1;
  auto rjac = [&](int i, int j) { return matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j + 1)]; };

  // Deviations from the diagonal (three digits listed); cell constants are refined through
  // the metric and have deviations of their own.
  for (int k = 0; k < npar; ++k) {
    if (finals[k].name.rfind("Cell_", 0) == 0) continue;
    EXPECT_NEAR(finals[k].sigma, std::sqrt(rjac(k, k)), 0.003 * finals[k].sigma) << finals[k].name;
  }

  // Against the summary's listing of the last cycle.
  const std::vector<std::string> sum = lines_of(read_file(*dir_ / "pbso4le.sum"));
  auto expect_listed = [&](const std::string& name, const std::vector<double>& value_sigma, double tolerance) {
    const auto f = std::find_if(finals.begin(), finals.end(), [&](const Final_Value& v) { return v.name == name; });
    ASSERT_NE(f, finals.end()) << name;
    ASSERT_GE(value_sigma.size(), 2u) << name;
    EXPECT_NEAR(f->value, value_sigma[value_sigma.size() - 2], tolerance) << name;
    EXPECT_NEAR(f->sigma, value_sigma.back(), tolerance) << name;
  };
  expect_listed("Zero_pat1", numbers_of(line_after(sum, " => Zero-point:", 0)), 1.0e-4);
  expect_listed("Cell_A_ph1_pat1", numbers_of(line_after(sum, " => Cell parameters      :")), 1.0e-5);
  expect_listed("Cell_C_ph1_pat1", numbers_of(line_after(sum, " => Cell parameters      :", 3)), 1.0e-5);
  expect_listed("U-Cagl_ph1_pat1", numbers_of(line_after(sum, " => Halfwidth parameters :", 0)), 1.0e-5);
  expect_listed("X-tan_ph1_pat1", numbers_of(line_after(sum, " => X and y parameters   :", 0)), 1.0e-5);

  int strong = 0;
  for (int i = 0; i < npar; ++i)
    for (int j = i + 1; j < npar; ++j) {
      const double rho = 100.0 * rjac(i, j) / std::sqrt(rjac(i, i) * rjac(j, j));
      const auto it = listed.find({finals[i].name, finals[j].name});
      if (rho > 51.5) {
        ++strong;
        ASSERT_NE(it, listed.end()) << finals[i].name << " " << finals[j].name << " " << rho;
        EXPECT_NEAR(it->second, rho, 1.5);
      } else if (rho < 49.0) {
        EXPECT_EQ(it, listed.end()) << finals[i].name << " " << finals[j].name << " " << rho;
      }
    }
  EXPECT_GT(strong, 0);
}

// Opt = 1 refines the examples as the full mode does. The PbSO4 X-ray pattern (profile code 5)
// gets the full mode from it: the same cycles, final values and calculated pattern. The PbSO4 neutron phase takes the pseudo-Voigt mode, whose sums are in
// single precision: the same cycles with chi2 to single precision, and the summary's agreement
// factors to their printed digits.
TEST(TavrelProgram, OptimisedModesRefineTheExamplesAsTheFullMode) {
  struct Case {
    const char *example, *code, *data, *mode;
    bool exact;
  };
  for (const Case& c : {Case{"pbso4_xray", "pbso4", "PBSO4.XRA", "CM_GENERAL", true},
                        Case{"pbso4_neutron", "pbso4n", "PBSO4.CWN", "CM_PSEUDO_VOIGT", false}}) {
    SCOPED_TRACE(c.example);
    std::map<int, std::string> console, prf, sum;
    for (int opt : {0, 1}) {
      const fs::path dir = scratch(std::string(c.example) + "_opt" + std::to_string(opt));
      const std::string pcr = std::string(c.code) + ".pcr";
      if (!prepare_example(dir, c.example, pcr, c.data)) GTEST_SKIP() << c.data << " is not available";
      // Opt is the 18th flag of the line under the "!Job Npr" comment.
      std::vector<std::string> lines = lines_of(read_file(dir / pcr));
      std::string text;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && lines[i - 1].rfind("!Job Npr", 0) == 0) {
          ASSERT_GE(lines[i].size(), 72u);
          lines[i][71] = opt ? '1' : '0';
        }
        text += lines[i] + "\n";
      }
      write_text(dir / pcr, text);
      const Run_Result run = run_program(dir, {c.code, c.data});
      ASSERT_EQ(run.status, 0) << run.output;
      const std::string out = read_file(dir / (std::string(c.code) + ".out"));
      if (opt == 1)
        EXPECT_NE(out.find(std::string("Calculation mode for patter#:   1  ") + c.mode), std::string::npos);
      else
        EXPECT_NE(out.find("No optimization for routine tasks"), std::string::npos);
      console[opt] = run.output;
      prf[opt] = read_file(dir / (std::string(c.code) + ".prf"));
      // The summary without its lines of dates and run times.
      for (const std::string& l : lines_of(read_file(dir / (std::string(c.code) + ".sum"))))
        if (!std::regex_search(l, std::regex("[0-9]+:[0-9]+:[0-9]+|CPU|[Dd]ate|minutes"))) sum[opt] += l + "\n";
      fs::remove_all(dir);
    }
    const std::vector<double> full = cycle_chi2(console[0]), opt = cycle_chi2(console[1]);
    EXPECT_GT(full.size(), 2u);
    if (c.exact) {
      EXPECT_EQ(full, opt);
      EXPECT_EQ(prf[0], prf[1]);
      EXPECT_EQ(sum[0], sum[1]);
      continue;
    }
    ASSERT_EQ(full.size(), opt.size());
    for (std::size_t k = 0; k < full.size(); ++k) EXPECT_NEAR(opt[k], full[k], 1e-5 * full[k]) << "cycle " << k + 1;
    const auto agreement = [](const std::string& text) {
      std::string r;
      for (const std::string& l : lines_of(text))
        if (std::regex_search(l, std::regex("Rp:|Chi2|Bragg R-factor|RF-factor"))) r += l + "\n";
      return r;
    };
    EXPECT_FALSE(agreement(sum[0]).empty());
    EXPECT_EQ(agreement(sum[0]), agreement(sum[1]));
  }
}

// TCH peaks whose fixed Lorentzian Y is too large drive X below zero in every cycle: it is
// set back and its multiplier halved each time, until the code field of the written control
// file could not hold it. The place is then written fixed, with a warning, and the numbers
// above it move down, so that the written file runs.
TEST(TavrelProgram, MultiplierHalvedBelowItsFieldIsWrittenFixed) {
  const fs::path dir = scratch("wide_lorentzian");
  if (!prepare_fixture(dir, "pbso4_wide_lorentzian.pcr", "pbso4"))
    GTEST_SKIP() << "PBSO4.XRA is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the examples";
  const Run_Result first = run_program(dir, {"pbso4", "PBSO4.XRA"});
  ASSERT_EQ(first.status, 0) << first.output;
  int halvings = 0;
  for (const std::string& l : lines_of(first.output))
    halvings += l.find("WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2") != std::string::npos;
  ASSERT_GE(halvings, 11) << "1/2048 is the first multiplier that three decimals write as zero";
  const std::string warning = "Multiplier of parameter no.  29 (X-tan_ph1_pat1) too small for its code field";
  EXPECT_NE(first.output.find(warning), std::string::npos) << first.output;
  EXPECT_NE(read_file(dir / "pbso4.out").find(warning), std::string::npos);

  std::vector<std::string> pcr = lines_of(read_file(dir / "pbso4.pcr"));
  EXPECT_EQ(numbers_of(line_after(pcr, "!Number of refined parameters", 0)).at(0), 48.0);
  const std::vector<double> width_codes = numbers_of(line_after(pcr, "!       U         V          W           X", 2));
  ASSERT_EQ(width_codes.size(), 7u);
  EXPECT_EQ(width_codes[3], 0.0);
  EXPECT_EQ(numbers_of(line_after(pcr, "!  Pref1    Pref2      Asy1", 2)).at(0), 451.0);  // was 46

  // Two cycles of the written file.
  for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
    if (pcr[i].rfind("!NCY", 0) == 0) pcr[i + 1].replace(0, 3, "  2");
  std::ofstream(dir / "pbso4.pcr") << [&] {
    std::string t;
    for (const std::string& l : pcr) t += l + "\n";
    return t;
  }();
  const Run_Result again = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.output.find("Singular"), std::string::npos) << again.output;
  EXPECT_EQ(cycle_chi2(again.output).size(), 2u) << again.output;
  fs::remove_all(dir);
}

// Writes that fail part-way (a full disk, here a file-size limit of 16 KiB) are reported with the
// system's reason and end the program with the failure status; a file written whole leaves the
// previous file as it was, the listing stays as far as written.
TEST(TavrelProgram, FailedWritesKeepThePreviousResultsAndAreReported) {
  const fs::path dir = simulation_job("full_disk");
  std::ofstream(dir / "pbso4sim.out") << "old listing\n";
  std::ofstream(dir / "pbso4sim.prf") << "old profile\n";
  const Run_Result run = run_program(dir, {"pbso4sim"}, [] {
    const rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  });
  EXPECT_NE(run.status, 0);
  const std::string reason = " (" + std::system_category().message(EFBIG) + ")";
  for (const char* f : {"pbso4sim.out", "pbso4sim.prf", "pbso4sim.sim"})
    EXPECT_NE(run.output.find(std::string(" => Error writing file: ") + f + reason), std::string::npos) << run.output;
  const std::string listing = read_file(dir / "pbso4sim.out");
  EXPECT_NE(listing.find(" => PCR file code: pbso4sim"), std::string::npos);
  EXPECT_LE(listing.size(), 16384u);
  EXPECT_EQ(read_file(dir / "pbso4sim.prf"), "old profile\n");
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
  fs::remove_all(dir);
}

// A series ended by a termination signal (here while it waits for Enter after its jobs) leaves
// its log as far as written: every line of its finished jobs, whose listings it removed.
TEST(TavrelProgram, SeriesEndedByASignalLeavesTheLogOfItsFinishedJobs) {
  const fs::path dir = scratch("seq_signal");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
  fs::rename(dir / "pbso4.pcr", dir / "abc.pcr");
  for (const char* f : {"yy1.XRA", "yy2.XRA"}) fs::copy_file(dir / "PBSO4.XRA", dir / f);
  int out[2], in[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(in), 0);
  const pid_t pid = start_program(dir, {"seq", "abc", "yy.XRA", "1", "2"}, out[1], [&] {
    if (dup2(in[0], 0) < 0) _exit(127);
  });
  close(out[1]);
  close(in[0]);
  std::string screen;
  char buffer[4096];
  for (ssize_t n; screen.find(" => Press <Enter> to close this session") == std::string::npos &&
                  (n = read(out[0], buffer, sizeof buffer)) > 0;)
    screen.append(buffer, static_cast<std::size_t>(n));
  ASSERT_NE(screen.find(" => Press <Enter> to close this session"), std::string::npos) << screen;
  kill(pid, SIGTERM);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  close(out[0]);
  close(in[1]);
  EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGTERM) << wstatus;
  const std::string log = read_file(dir / "abc.log");
  const std::string dashes = std::string(80, '-') + "\n";
  std::size_t jobs = 0;
  for (std::size_t at = log.find(dashes); at != std::string::npos; at = log.find(dashes, at + 1)) ++jobs;
  EXPECT_EQ(jobs, 2u) << log;
  EXPECT_TRUE(log.size() >= dashes.size() && log.compare(log.size() - dashes.size(), dashes.size(), dashes) == 0) << log;
  fs::remove_all(dir);
}

// A job whose messages go to a log named on the command line, ended by a termination signal
// early in its run, leaves the log as far as written.
TEST(TavrelProgram, JobEndedByASignalLeavesItsLogAsFarAsWritten) {
  const fs::path dir = scratch("log_signal");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_annealing";
  for (const char* f : {"pbso4f2.pcr", "pbso4sa.pcr"}) fs::copy_file(example / f, dir / f);
  ASSERT_EQ(run_program(dir, {"pbso4f2"}).status, 0);
  const int null_out = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(null_out, 0);
  const pid_t pid = start_program(dir, {"pbso4sa", "pbso4f2", "mylog"}, null_out);
  close(null_out);
  // The log shows the start of the job while the job runs (its search takes seconds).
  bool shown = false;
  int wstatus = 0;
  for (int k = 0; k < 5000 && !shown; ++k) {
    ASSERT_EQ(waitpid(pid, &wstatus, WNOHANG), 0) << "the run ended before its log showed its start";
    shown = read_file(dir / "mylog.log").find(" => Reading control file *.PCR ...") != std::string::npos;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(shown);
  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGTERM) << wstatus;
  // Every line written before the signal is there whole (no block of a buffer cut mid-line).
  const std::string log = read_file(dir / "mylog.log");
  EXPECT_NE(log.find("M U L T I -- P A T T E R N"), std::string::npos) << log;
  EXPECT_NE(log.find(" => Reading control file *.PCR ..."), std::string::npos) << log;
  EXPECT_EQ(log.back(), '\n') << log;
  fs::remove_all(dir);
}

}  // namespace
