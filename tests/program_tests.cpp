#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Run_Result {
  int status = -1;
  std::string output;
};

// Runs the program with an argument vector in folder dir, standard input from /dev/null.
Run_Result run_program(const fs::path& dir, const std::vector<std::string>& args) {
  const fs::path out = dir / "stdout.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE* in = freopen("/dev/null", "r", stdin);
    FILE* o = freopen(out.c_str(), "w", stdout);
    if (!in || !o) _exit(127);
    std::vector<char*> argv;
    std::string exe = TAVREL_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Run_Result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  std::ifstream f(out);
  r.output.assign(std::istreambuf_iterator<char>(f), {});
  return r;
}

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tavrel_program_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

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

std::string read_file(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Copies an example's control file into dir with its data file: the shared data folder's copy
// when it is there, else the example folder's own copy. False when neither exists.
bool prepare_example(const fs::path& dir, const std::string& example, const std::string& pcr,
                     const std::string& data) {
  const fs::path shared = fs::path(KSX_SHARED_DATA) / "pbso4" / data;
  const fs::path own = fs::path(KSX_EXAMPLES_DIR) / example / data;
  const fs::path source = fs::exists(shared) ? shared : own;
  if (!fs::exists(source)) return false;
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / example / pcr, dir / pcr);
  fs::copy_file(source, dir / data);
  return true;
}

// The text with the start of its first line that starts with start replaced by with.
std::string replace_start(std::string text, const std::string& start, const std::string& with) {
  const std::size_t at = text.find("\n" + start);
  EXPECT_NE(at, std::string::npos) << start;
  return at == std::string::npos ? text : text.replace(at + 1, start.size(), with);
}

void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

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
      {"negative number of atoms",
       [&](const fs::path& dir) {
         write_text(dir / "pbso4.pcr", replace_start(read_file(dir / "pbso4.pcr"), phase, "  -5" + phase.substr(4)));
       },
       "PBSO4.XRA", {" Number of atoms (Nat) of phase   1:    -5 (it must be 0 or more)"}},
      {"data path is a directory", [](const fs::path& dir) { fs::create_directory(dir / "data.dat"); }, "data.dat",
       {" ==> Data file data.dat is a directory, not a file of data"}},
      {"data path is a FIFO", [](const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "data.dat").c_str(), 0600), 0); }, "data.dat",
       {" ==> Data file data.dat is a FIFO, not a file of data"}},
      {"data path is /dev/null", [](const fs::path&) {}, "/dev/null", {" ==> Data file /dev/null is a device, not a file of data"}},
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
       "PBSO4.XRA", {" => Program can handle 70000 points,  80000 points were input"}},
      {"format 5 on a GSAS file", ins(5), "PBSO4.XRA",
       {" => Pattern 1: 167 points from 154.0000 to 21900.0000 were read from the data file PBSO4.XRA with the format Ins =   5",
        " NO REFLECTIONS FOUND"}},
      {"format 11 on a GSAS file", ins(11), "PBSO4.XRA", {" => Pattern 1: 1 point from 154.0000 to 154.0000 was read"}},
      {"format 13 on a GSAS file", ins(13), "PBSO4.XRA", {" => Pattern 1: 0 points were read from the data file PBSO4.XRA"}},
      {"format 14 on a GSAS file", ins(14), "PBSO4.XRA", {" => Pattern 1: 601 points from 179.0000 to 368.0000"}},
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

// A data file that cannot be read is named with the reason (the superuser reads every file).
TEST(TavrelProgram, UnreadableDataFileIsNamedWithTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser can read a file without read permission";
  const fs::path dir = scratch("unreadable");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  fs::permissions(dir / "PBSO4.XRA", fs::perms::none);
  const Run_Result r = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find(" ==> Data file PBSO4.XRA cannot be read: Permission denied"), std::string::npos) << r.output;
  fs::permissions(dir / "PBSO4.XRA", fs::perms::owner_all);
  fs::remove_all(dir);
}

// Coordinates and Biso of an atom with their standard deviations (0 for a fixed value).
struct Refined_Atom {
  double x = 0.0, y = 0.0, z = 0.0, b = 0.0;
  double sx = 0.0, sy = 0.0, sz = 0.0, sb = 0.0;
};

// Results read back from the summary file: the cell lengths, Rwp and chi2 of all points (not
// corrected for the background), the scale and the coordinates of each atom, with their
// standard deviations.
struct Summary {
  std::array<double, 3> cell{}, cell_sigma{};
  double rwp = -1.0, chi2 = -1.0, scale = 0.0, scale_sigma = 0.0;
  std::map<std::string, Refined_Atom> atoms;
};

// A value written with its standard deviation in units of its last digit, "0.18787(   5)".
void value_and_sigma(const std::string& value, const std::string& digits, double& v, double& s) {
  v = std::stod(value);
  const std::size_t dot = value.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(value.size() - dot - 1);
  s = std::stod(digits) * std::pow(10.0, -decimals);
}

Summary read_summary(const fs::path& file) {
  Summary s;
  std::istringstream in(read_file(file));
  std::string line;
  const std::string field = R"(\s+(-?\d+\.\d+)\(\s*(\d+)\))";
  const std::regex atom_line("^ (\\S+)" + field + field + field + field);
  const std::regex rwp_line(R"(Rwp:\s*([0-9.E+-]+).*Chi2:\s*([0-9.E+-]+))");
  const std::regex scale_line(R"(overall scale factor :\s*([0-9.E+-]+)\s+([0-9.E+-]+))");
  bool in_atoms = false;
  while (std::getline(in, line)) {
    std::smatch m;
    if (line.find("==> ATOM PARAMETERS:") != std::string::npos) in_atoms = true;
    if (line.find("==> PROFILE PARAMETERS") != std::string::npos) in_atoms = false;
    if (in_atoms && std::regex_search(line, m, atom_line)) {
      Refined_Atom& a = s.atoms[m[1]];
      value_and_sigma(m[2], m[3], a.x, a.sx);
      value_and_sigma(m[4], m[5], a.y, a.sy);
      value_and_sigma(m[6], m[7], a.z, a.sz);
      value_and_sigma(m[8], m[9], a.b, a.sb);
    }
    if (line.find("=> Cell parameters") != std::string::npos)
      for (int k = 0; k < 3; ++k) {
        std::getline(in, line);
        std::istringstream values(line);
        values >> s.cell[k] >> s.cell_sigma[k];
      }
    if (std::regex_search(line, m, scale_line) && s.scale == 0.0) {
      s.scale = std::stod(m[1]);
      s.scale_sigma = std::stod(m[2]);
    }
    if (s.rwp < 0.0 && std::regex_search(line, m, rwp_line)) {
      s.rwp = std::stod(m[1]);
      s.chi2 = std::stod(m[2]);
    }
  }
  return s;
}

// Runs the program in dir with args, expects a normal end after convergence, and reads the
// summary file back.
Summary refine_to_convergence(const fs::path& dir, const std::vector<std::string>& args,
                              const std::string& summary) {
  const Run_Result run = run_program(dir, args);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Convergence reached at this CYCLE"), std::string::npos) << run.output;
  return read_summary(dir / summary);
}

// Distance in A along one axis between two fractional coordinates, modulo a lattice translation.
double axis_distance(double a, double b, double length) {
  double d = a - b;
  d -= std::round(d);
  return std::abs(d) * length;
}

struct Published_Atom {
  const char* name;
  double x, y, z, tolerance;  // tolerance in A along each axis
};

void expect_structure(const Summary& s, const std::vector<Published_Atom>& published) {
  for (const Published_Atom& p : published) {
    const auto it = s.atoms.find(p.name);
    ASSERT_NE(it, s.atoms.end()) << p.name;
    const Refined_Atom& r = it->second;
    EXPECT_LE(axis_distance(r.x, p.x, s.cell[0]), p.tolerance) << p.name << " x " << r.x;
    EXPECT_LE(axis_distance(r.y, p.y, s.cell[1]), p.tolerance) << p.name << " y " << r.y;
    EXPECT_LE(axis_distance(r.z, p.z, s.cell[2]), p.tolerance) << p.name << " z " << r.z;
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
  ASSERT_EQ(run_program(dir, {"pbso4sim"}).status, 0);
  EXPECT_EQ(read_file(dir / "pbso4sim.sim"), first) << "the counting noise is not reproducible";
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

}  // namespace
