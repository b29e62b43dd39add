// The built program on the shipped example: the reduced data set against the refinement
// program's own simulation, and the .int file read and refined by the refinement program.
#include <map>

#include "sorvik_test_support.h"
#include "tools/testing/tool_run.h"

namespace {

using namespace sorvik_tests;

// Runs exe with args in dir, standard input from the text, and returns status and output.
Run_Result run_exe(const fs::path& dir, const std::string& exe, const std::vector<std::string>& args,
                   const std::string& input = "\n") {
  const tool_tests::Run_Result r = tool_tests::run_tool(exe, dir, args, input);
  return {r.status, r.output};
}

// A job of three reflections in dir: control file j.red, results jj.out, jj.int and jj.rej.
void write_small_job(const fs::path& dir) {
  write_file(dir / "r.col",
             "     1   1   0   0    100.00     10.00   10.00    0.00    0.00    0.00\n"
             "     2   0   1   0    100.00     10.00   12.00    0.00    0.00    0.00\n"
             "     3   0   0   1    100.00     10.00   14.00    0.00    0.00    0.00\n");
  write_file(dir / "j.red", "TITLE job\nINPFIL r.col\nOUTFIL jj\nHKL_T 4\nSPGR P -1\n");
}

TEST(SorvikProgram, ExampleReducesToTheSimulatedReflectionsThatTheRefinementReads) {
  const fs::path dir = scratch("example");
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR);
  for (const auto& e : fs::directory_iterator(ex / "sorvik_pbso4_reduction")) fs::copy_file(e.path(), dir / e.path().filename());
  for (const char* f : {"pbso4sx.pcr", "pbso4sxfit.pcr"}) fs::copy_file(ex / "pbso4_single_crystal" / f, dir / f);

  const Run_Result red = run_exe(dir, SORVIK_EXE, {"pbso4"});
  ASSERT_EQ(red.status, 0) << red.screen;
  EXPECT_NE(red.screen.find(" => Program finished O.K.!, look in output files!"), std::string::npos);
  EXPECT_EQ(value_after(red.screen, " => Number of rejected (absences) reflections: "), 3);
  EXPECT_EQ(lines_of(read_file(dir / "pbso4red.rej")).size(), 3u);
  // The equivalents scatter by +-4 per cent around their value: R-internal is 4 per cent.
  EXPECT_NEAR(value_after(red.screen, " => R-internal for equivalent reflections (%): "), 4.0, 0.01);

  // The refinement program's simulation gives the values the measured equivalents scatter around.
  ASSERT_EQ(run_exe(dir, TAVREL_EXE, {"pbso4sx"}).status, 0);
  std::map<std::array<int, 3>, double> simulated;
  const auto sim = lines_of(read_file(dir / "pbso4sx.int"));
  for (std::size_t i = 5; i < sim.size(); ++i)
    simulated[{std::stoi(sim[i].substr(0, 4)), std::stoi(sim[i].substr(4, 4)), std::stoi(sim[i].substr(8, 4))}] =
        std::stod(sim[i].substr(12, 13));
  const auto reduced = read_int(dir / "pbso4red.int");
  ASSERT_EQ(reduced.size(), simulated.size());
  for (const Int_Line& r : reduced) {
    const std::array<int, 3> h{r.h, r.k, r.l};
    ASSERT_TRUE(simulated.count(h)) << r.h << " " << r.k << " " << r.l << ": not in the asymmetric unit";
    EXPECT_NEAR(r.intensity, simulated.at(h), 1e-4);
  }

  // The refinement program reads the reduced file to the same reflections and refines from it.
  const Run_Result fit = run_exe(dir, TAVREL_EXE, {"pbso4sxfit", "pbso4red"});
  ASSERT_EQ(fit.status, 0) << fit.screen;
  EXPECT_NE(fit.screen.find("Convergence reached at this CYCLE"), std::string::npos) << fit.screen;
  EXPECT_NE(read_file(dir / "pbso4sxfit.out").find("Total Number of reflections:        755"), std::string::npos);
}

TEST(SorvikProgram, MissingControlFileStopsBeforeAnyOutput) {
  const fs::path dir = scratch("missing");
  const Run_Result r = run_exe(dir, SORVIK_EXE, {"nothing"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.screen.find(" => File: nothing.red not found!"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "nothing.out"));
}


TEST(SorvikProgram, EveryFinishedRunEndsWithTheKeypressPrompt) {
  // A job named by its code and answers from a pipe alike: the prompt, then the key is read.
  const fs::path dir = scratch("no_pause");
  write_small_job(dir);
  for (const bool job : {true, false}) {
    SCOPED_TRACE(job ? "job given by its code" : "answers from a pipe");
    const Run_Result r = job ? run_exe(dir, SORVIK_EXE, {"j"}) : run_exe(dir, SORVIK_EXE, {}, "r.col\nqq\nn\nn\n4\nP -1\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find(" => Program finished O.K.!, look in output files!"), std::string::npos);
    EXPECT_NE(r.screen.find("           Reject  file: " + std::string(job ? "jj" : "qq") + ".rej\n   => Press <cr> to finish ....\n"),
              std::string::npos) << r.screen;
  }
}

// The space group typed at its question is read into 20 characters before its leading blanks
// are removed: what stands beyond column 20 is not part of the symbol.
TEST(SorvikProgram, TypedSpaceGroupIsCutToTwentyCharactersFirst) {
  const fs::path dir = scratch("typed_group");
  write_small_job(dir);
  const Run_Result r = run_exe(dir, SORVIK_EXE, {}, "r.col\nqq\nn\nn\n4\n" + std::string(18, ' ') + "P -1\ny\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string listing = read_file(dir / "qq.out");
  EXPECT_NE(listing.find(" => Input Space Group Symbol: P\n"), std::string::npos) << listing;
  fs::remove_all(dir);
}

// A result that cannot be put in place (a folder of its name) fails the run before any result
// is: the files of the earlier run, each of the three, stay as they were.
TEST(SorvikProgram, AResultThatCannotBePutInPlaceKeepsEveryEarlierResult) {
  const fs::path dir = scratch("blocked");
  write_small_job(dir);
  for (const char* blocked : {"jj.out", "jj.int", "jj.rej"}) {
    SCOPED_TRACE(blocked);
    for (const char* ext : {".out", ".int", ".rej"}) write_file(dir / ("jj" + std::string(ext)), "earlier\n");
    fs::remove(dir / blocked);
    fs::create_directory(dir / blocked);
    const Run_Result r = run_exe(dir, SORVIK_EXE, {"j"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(" => Error writing file: " + std::string(blocked) + " (Is a directory)"), std::string::npos)
        << r.screen;
    EXPECT_EQ(r.screen.find("Program finished O.K."), std::string::npos);
    for (const char* ext : {".out", ".int", ".rej"}) {
      const fs::path f = dir / ("jj" + std::string(ext));
      if (f.filename() != blocked) {
        EXPECT_EQ(read_file(f), "earlier\n") << f;
      }
    }
    EXPECT_TRUE(fs::is_directory(dir / blocked));
    fs::remove(dir / blocked);
  }
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
