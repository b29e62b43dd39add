// Starting the refinement program: its argument vector (never a shell), the control files that
// need no data file, a real run whose .prf is read back, and the sequential series.
#include <memory>
#include <cmath>
#include <sstream>

#include "graviel2006/dialogs/refinement.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006_test_support.h"
#include "platform/core/events.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// The file selectors note the name each offers and answer from the list, front first; an empty
// list cancels.
void answer_selectors(std::vector<std::string>& offered, std::vector<std::optional<std::string>>& answers) {
  platform::backend().select_file = [&offered, &answers](const platform::File_Request& r) -> std::optional<std::string> {
    offered.push_back(r.name);
    if (answers.empty()) return std::nullopt;
    const auto answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
}

TEST(RefinementLaunch, ArgumentVectorOfEachBuild) {
  Session session("argv", {}, false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  G.Config.SuiteDir = "/opt/suite";
  G.Config.ConsolePrefix = "xterm -e";
  const struct {
    const char* program;
    const char* code;
    const char* data;
    Argv argv;
  } cases[] = {
      // Windowed builds (a leading lower-case "w" or the windowed build's name): the names only,
      // the program by its name as the system finds it.
      {"tavrelw", "pbso4", "pbso4", {"tavrelw", "pbso4", "pbso4"}},
      {"wtavrel.exe", "job", "", {"wtavrel.exe", "job"}},
      // A name with blanks stays one word: no quoting, no shell.
      {"tavrelw", "my job", "my data.dat", {"tavrelw", "my job", "my data.dat"}},
      // Console builds: the console's program first, "lprompt" last; an upper-case W is a console build.
      {"tavrelc", "job", "run.dat", {"xterm", "-e", "tavrelc", "job", "run.dat", "lprompt"}},
      {"Wtavrel", "job; rm -rf x", "", {"xterm", "-e", "Wtavrel", "job; rm -rf x", "lprompt"}},
      // A name set with a leading blank begins with neither "w" nor "tavrelw": a console build,
      // the program word without the blank.
      {" wtavrel", "job", "", {"xterm", "-e", "wtavrel", "job", "lprompt"}},
      {" tavrelw ", "job", "run.dat", {"xterm", "-e", "tavrelw", "job", "run.dat", "lprompt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    G.Config.SuiteExeName = c.program;
    EXPECT_EQ(Refinement_Command(G, c.code, c.data), c.argv);
  }
  // A command longer than 256 characters keeps its whole code and data word and its "lprompt".
  const std::string code(200, 'c'), data(120, 'd');
  G.Config.SuiteExeName = "tavrelc";
  EXPECT_EQ(Refinement_Command(G, code, data), (Argv{"xterm", "-e", "tavrelc", code, data, "lprompt"}));
  EXPECT_EQ(Sequential_Command(G, "cyc " + code + " " + std::string(40, 'd')).size(), 4u);
  EXPECT_EQ(Sequential_Command(G, "cyc " + code + " " + std::string(40, 'd'))[3], std::string(40, 'd'));
}

TEST(RefinementLaunch, ControlFilesThatNeedNoDataFile) {
  Session session("nodata", {}, false);
  const struct {
    const char* text;
    bool no_data;
  } cases[] = {
      {"COMM x\n! a\nNPATT 2 1 1\n", true},
      {"COMM x\n!Job Npr Nph\n   2   5   1\n", true},
      {"COMM x\n!Job Npr Nph\n  -3   5   1\n", true},
      {"COMM x\n!Job Npr Nph\n   0   5   1\n", false},
      {"COMM x\n!Job Npr Nph\n   1   5   1\n", false},
      {"1\n2\n3\n4\nNPATT 2\n", false},  // only the first four lines are searched for NPATT
      {"COMM x\n!Job\nno number\n", false},
      {"1\n2\n3\n4\n5\n!Job Npr\n   2   5\n", true},              // a "!Job" on the sixth line: its value on the seventh
      {"1\n2\n3\n4\n5\n6\n!Job Npr\n   2   5\n", false},          // the seventh line is not examined
      {"!Job Npr\n   0   5\n!Job Npr\n   3   5\n", true},          // the search goes on past a Job that needs data
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(session.dir / "job.pcr", c.text);
    EXPECT_EQ(Control_File_Needs_No_Data((session.dir / "job.pcr").string()), c.no_data);
  }
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t t = line.find('\t', start);
    out.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
    if (t == std::string::npos) return out;
    start = t + 1;
  }
}

// The PbSO4 example refined by the real program (its console build under the windowed build's
// name, so that it is started without a console); the .prf it leaves is shown as the profile.
TEST(RefinementLaunch, RealRunIsWaitedForAndItsPrfReadBack) {
  Session session("real_run");
  Graviel2006_Job& G = session.G;
  fs::create_directories(session.dir / "suite");
  fs::create_symlink(TAVREL_PROGRAM, session.dir / "suite" / "tavrelw");
  std::string pcr = read_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr");
  // The calculated pattern in the tab layout: Prf = 3 (tenth number of the flags line).
  const std::string flags = "   0   0   1   0   0   0   0   0   0   1  12";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   0   0   0   0   0   3  12");
  write_file(session.dir / "pbso4.pcr", pcr);
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA", session.dir / "PBSO4.XRA");
  G.Config.SuiteDir = (session.dir / "suite").string();
  G.Config.SuiteExeName = "tavrelw";
  platform::Scripted.run_processes = true;
  platform::Scripted.script.file((session.dir / "pbso4.pcr").string()).file((session.dir / "PBSO4.XRA").string());
  fs::current_path(fs::temp_directory_path());
  // The single run starts the program by its name: the suite's folder on the search path.
  const std::string old_path = platform::environment_variable("PATH");
  setenv("PATH", ((session.dir / "suite").string() + ":" + old_path).c_str(), 1);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40135));
  setenv("PATH", old_path.c_str(), 1);
  platform::Scripted.run_processes = false;
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (Argv{"tavrelw", "pbso4", "PBSO4.XRA"}));
  EXPECT_EQ(fs::current_path(), session.dir);  // the run's folder is the control file's
  EXPECT_EQ(G.Config.CurrentPcrFile, "pbso4.pcr");
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_TRUE(G.Store.ProfilePRFloaded);
  EXPECT_EQ(G.Store.ProfilePRFactive, 1);
  EXPECT_EQ(G.Store.Plot_Mode, "single");

  // The file parsed here on its own: header numbers, then tab-separated columns.
  std::ifstream in(session.dir / "pbso4.prf");
  std::string title, header, line;
  std::getline(in, title);
  std::getline(in, header);
  std::istringstream h(header);
  int nph = 0, npts = 0, flag = 0;
  double l1, l2, zero, c1, c2;
  h >> nph >> npts >> l1 >> l2 >> zero >> c1 >> c2 >> flag;
  int nrefl = 0, nex = 0, nvk = 0;
  std::getline(in, line);
  std::istringstream counts(line);
  counts >> nrefl >> nvk >> nex;
  for (int i = 0; i < nex; ++i) std::getline(in, line);
  std::getline(in, line);  // headings
  const Profile_Slot& slot = Slot(G, 1);
  ASSERT_EQ(slot.pattern.npts, npts);
  ASSERT_EQ(slot.display.nrefl, nrefl);
  auto shift = [&](double t) { return zero + c1 * std::cos(t * M_PI / 360.0) + c2 * std::sin(t * M_PI / 360.0); };
  for (int i = 0; i < npts; ++i) {
    std::getline(in, line);
    if (i % 500) continue;
    const auto f = split_tabs(line);
    ASSERT_GE(f.size(), 5u) << line;
    const double t = std::stod(f[0]);
    EXPECT_NEAR(slot.pattern.x[static_cast<std::size_t>(i)], t - shift(t), 1e-6) << i;
    EXPECT_DOUBLE_EQ(slot.pattern.y[static_cast<std::size_t>(i)], std::stod(f[1])) << i;
    EXPECT_DOUBLE_EQ(slot.pattern.ycalc[static_cast<std::size_t>(i)], std::stod(f[2])) << i;
  }
  for (int r = 0; r < nrefl; ++r) {
    std::getline(in, line);
    if (r % 50) continue;
    const auto f = split_tabs(line);
    const double t = std::stod(f[0]);
    EXPECT_NEAR(slot.display.refl_pos[static_cast<std::size_t>(r)], t - shift(t), 1e-6) << r;
    EXPECT_EQ(slot.display.refl_label[static_cast<std::size_t>(r)].substr(0, 12), " " + f[6]) << r;
  }
}

std::vector<double> numbers(std::istream& in, std::size_t count) {
  std::vector<double> out;
  std::string line;
  while (out.size() < count && std::getline(in, line)) {
    std::istringstream words(line);
    for (double v; words >> v;) out.push_back(v);
  }
  return out;
}

// The example's own setting writes the older block layout; read back against a parse of the
// blocks done here.
TEST(RefinementLaunch, OlderLayoutOfTheRealProgramReadsBack) {
  Session session("older_layout", {}, false);
  Graviel2006_Job& G = session.G;
  const platform::Process_Result run = graviel2006::testing::refine_pbso4_example(session.dir);
  ASSERT_TRUE(run.started) << run.error;
  Diffraction_Pattern p;
  Profile_Display_Record r;
  bool error = true;
  std::string message;
  Read_PRF_File(G, (session.dir / "pbso4.prf").string(), p, r, error, message);
  ASSERT_FALSE(error) << message;

  std::ifstream in(session.dir / "pbso4.prf");
  std::string line;
  std::getline(in, line), std::getline(in, line);
  std::getline(in, line);
  std::istringstream range(line);
  double thmax, thmin, step;
  range >> thmax >> thmin >> step;
  std::getline(in, line);
  std::istringstream head(line);
  int nph = 0, npts = 0;
  double l1, l2, zero, c1, c2;
  head >> nph >> npts >> l1 >> l2 >> zero >> c1 >> c2;
  std::getline(in, line);
  const int nrefl = std::stoi(line.substr(0, 5));
  const std::vector<double> yobs = numbers(in, static_cast<std::size_t>(npts));
  const std::vector<double> ycalc = numbers(in, static_cast<std::size_t>(npts));
  const std::vector<double> codes = numbers(in, static_cast<std::size_t>(nrefl));
  const std::vector<double> pos = numbers(in, static_cast<std::size_t>(nrefl));
  ASSERT_EQ(p.npts, npts);
  ASSERT_EQ(r.nrefl, nrefl);
  EXPECT_EQ(p.scat_var, "2theta");
  auto shift = [&](double t) { return zero + c1 * std::cos(t * M_PI / 360.0) + c2 * std::sin(t * M_PI / 360.0); };
  for (int i = 0; i < npts; i += 700) {
    const auto u = static_cast<std::size_t>(i);
    const double t = thmin + i * step;
    EXPECT_NEAR(p.x[u], t - shift(t), 1e-6);
    EXPECT_DOUBLE_EQ(p.y[u], yobs[u]);
    EXPECT_DOUBLE_EQ(p.ycalc[u], ycalc[u]);
  }
  for (int j = 0; j < nrefl; j += 40) {
    const auto u = static_cast<std::size_t>(j);
    const long long c = static_cast<long long>(codes[u]);
    EXPECT_DOUBLE_EQ(r.refl_pos[u], pos[u]);
    EXPECT_EQ(r.refl_phase[u], 1);
    const int h = static_cast<int>((c / 65536) % 256 - 128), k = static_cast<int>((c / 256) % 256 - 128),
              l = static_cast<int>(c % 256 - 128);
    char label[32];
    std::snprintf(label, sizeof label, " (%3d%3d%3d) ph: 1", h, k, l);
    EXPECT_EQ(r.refl_label[u], label);
  }
}

TEST(RefinementLaunch, MissingPrfAfterTheRunLeavesTheStoreEmpty) {
  Session session("missing_prf");
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "job.new", "COMM no data\nNPATT 1\n");
  platform::Scripted.script.file((session.dir / "job.new").string()).box().box();
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40135));
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"PRF File not found", "Error loading PRF file ..."}));
  EXPECT_EQ(G.Store.nperfiles, 0);
  EXPECT_TRUE(fs::exists(session.dir / "job.pcr"));  // the .new file copied to .pcr
  EXPECT_TRUE(fs::exists(session.dir / "job.new"));
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv.size(), 2u);  // NPATT: no data word
  EXPECT_EQ(runs[0].argv[1], "job");
}

TEST(RefinementLaunch, CancelledSelectorRunsNothing) {
  Session session("cancel_run", platform::Script{}.cancel_file().box());
  Graviel2006_Job& G = session.G;
  // The choice of the profiles shown stays as the user left it: the run installs the menus of
  // the empty window and does not close the profiles' settings.
  G.Store.ProfileShown[0] = false;
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40135));
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Error loading PRF file ..."}));
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  EXPECT_EQ(G.Store.nperfiles, 0);
  EXPECT_FALSE(G.Store.ProfileShown[0]);
}

// The names offered and chosen keep their leading blanks: " job.pcr" and "job.pcr" are two files.
TEST(RefinementLaunch, OfferedAndChosenNamesKeepTheirLeadingBlanks) {
  Session session("leading_blanks", platform::Script{}.box(), false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  std::vector<std::string> offered;
  std::vector<std::optional<std::string>> answers;
  answer_selectors(offered, answers);
  // The offered names: the control file trimmed of its trailing blanks, the data file as stored.
  write_file(session.dir / "job.pcr", "x\n");
  G.Config.CurrentPcrFile = " job.pcr  ";
  G.Config.Last_Data_File = " run.dat";
  answers = {(session.dir / "job.pcr").string()};
  int status = 0;
  Run_Refinement(G, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(offered, (std::vector<std::string>{" job.pcr", " run.dat"}));

  // A stored control file longer than 256 characters is offered as its first 256, less the
  // blanks that end them: the selector shows the name it offers, and one ending in blanks is
  // another file.
  offered.clear();
  answers.clear();
  G.Config.CurrentPcrFile = std::string(250, 'a') + "      " + std::string(60, 'z') + ".pcr";
  Run_Refinement(G, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(offered, (std::vector<std::string>{std::string(250, 'a')}));

  // A chosen " job.pcr" beside its " job.dat": that data file, without a second selector.
  write_file(session.dir / " job.pcr", "x\n");
  write_file(session.dir / " job.dat", "x\n");
  offered.clear();
  answers = {std::string(" job.pcr")};
  Run_Refinement(G, status);
  EXPECT_EQ(status, -1);  // no .prf: "PRF File not found"
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(G.Config.Last_Data_File, " job.dat");
  EXPECT_EQ(G.Config.CurrentPcrFile, " job.pcr");
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (Argv{"tavrelw", " job", " job"}));
}

// The data file kept for the next run is its first 512 characters; the run itself takes the
// name chosen whole.
TEST(RefinementLaunch, TheLastDataFileKeepsItsFirst512Characters) {
  Session session("last_data_long", platform::Script{}.box(), false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  std::vector<std::string> offered;
  std::vector<std::optional<std::string>> answers;
  answer_selectors(offered, answers);
  write_file(session.dir / "job.pcr", "COMM x\n");
  const std::string data =
      (session.dir / std::string(200, 'd') / std::string(200, 'e') / (std::string(200, 'f') + ".dat")).string();
  answers = {(session.dir / "job.pcr").string(), data};
  int status = 0;
  Run_Refinement(G, status);
  EXPECT_EQ(status, -1);  // no .prf: "PRF File not found"
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (Argv{"tavrelw", "job", std::string(200, 'f') + ".dat"}));
  offered.clear();
  answers = {(session.dir / "job.pcr").string()};
  Run_Refinement(G, status);
  EXPECT_EQ(status, -1);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1], data.substr(0, 512));
}

// A control file whose path is longer than 256 characters is the one read and run: cut there,
// its name would be another file (its NPATT unread, a data file asked for, another code run).
TEST(RefinementLaunch, AChosenPathLongerThanItsFieldIsReadWhole) {
  Session session("long_path", {}, false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  const fs::path deep = session.dir / std::string(120, 'a') / std::string(120, 'b');
  fs::create_directories(deep);
  write_file(deep / "job.pcr", "COMM long\nNPATT 1\n");
  ASSERT_GT((deep / "job.pcr").string().size(), 256u);
  platform::Scripted.script.file((deep / "job.pcr").string()).box();
  int status = 0;
  Run_Refinement(G, status);
  EXPECT_EQ(status, -1);  // no .prf: "PRF File not found"
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"PRF File not found"}));
  EXPECT_EQ(G.Config.CurrentPcrFile, "job.pcr");
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (Argv{"tavrelw", "job"}));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), deep));
}

TEST(RefinementLaunch, SequentialSeriesFromTheDialogAnswers) {
  Session session("sequential", platform::Script{}
                                    .change(151, 1326, "job")
                                    .change(151, 1407, "run.dat")
                                    .change(151, 1401, "1")
                                    .change(151, 1402, "20")
                                    .change(151, 1403, "1")
                                    .push(151, 1));
  Graviel2006_Job& G = session.G;
  G.Config.SuiteDir = "/opt/suite";
  std::string answer, message;
  int status = -1;
  Sequential_Refinement_Setup(G, answer, status, message);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(message, "");
  EXPECT_EQ(answer, "cyc job run.dat      1     20 Y N N N");
  EXPECT_EQ(Sequential_Command(G, answer),
            (Argv{"/opt/suite/tavrelw", "cyc", "job", "run.dat", "1", "20", "Y", "N", "N", "N"}));

  // The series runs the refinement program the preferences name, as the single run does.
  G.Config.SuiteExeName = "tavrelc";
  EXPECT_EQ(Sequential_Command(G, answer)[0], "/opt/suite/tavrelc");
  // A name set with a leading blank is still the program in the suite folder, not the folder.
  G.Config.SuiteExeName = " tavrelc";
  EXPECT_EQ(Sequential_Command(G, answer)[0], "/opt/suite/tavrelc");
  G.Config.SuiteExeName = "tavrelw";

  // No suite folder (start-up has said so): the blank folder, the separator and the name.
  G.Config.SuiteDir.clear();
  EXPECT_EQ(Sequential_Command(G, answer)[0], "/tavrelw");

  // The codes go into the line as typed: a leading blank stays, trailing blanks go with the
  // trimming of the line before the next word.
  platform::Scripted.script.change(151, 1326, " job  ").change(151, 1407, "  run.dat ").push(151, 1);
  Sequential_Refinement_Setup(G, answer, status, message);
  EXPECT_EQ(answer, "cyc  job   run.dat      1      2 N N N N");

  // Two long codes fill more than 250 characters: the line keeps its last words.
  const std::string long_code = "/" + std::string(150, 'j') + "/job";
  platform::Scripted.script.change(151, 1326, long_code).change(151, 1407, long_code + ".dat").push(151, 1);
  Sequential_Refinement_Setup(G, answer, status, message);
  EXPECT_EQ(answer, "cyc " + long_code + " " + long_code + ".dat      1      2 N N N N");

  platform::Scripted.script.push(151, 2);
  Sequential_Refinement_Setup(G, answer, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");

  // The code of a control file chosen in a folder with a dot: only the file's own extension goes.
  const auto dotted = session.dir / "run.2";
  std::filesystem::create_directories(dotted);
  for (const char* chosen : {"job.pcr", "job"}) {
    SCOPED_TRACE(chosen);
    write_file(dotted / chosen, "x\n");
    platform::Scripted.script.push(151, 1400).file((dotted / chosen).string()).change(151, 1407, "run.dat").push(151, 1);
    Sequential_Refinement_Setup(G, answer, status, message);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer.substr(0, answer.find(" run.dat")), "cyc " + (dotted / "job").string());
  }
}

}  // namespace
}  // namespace graviel2006::testing
