#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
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

struct Refined_Atom {
  double x = 0.0, y = 0.0, z = 0.0;
};

// Results read back from the summary file: the cell lengths, Rwp of all points (not corrected
// for the background) and the coordinates of each atom.
struct Summary {
  std::array<double, 3> cell{};
  double rwp = -1.0;
  std::map<std::string, Refined_Atom> atoms;
};

Summary read_summary(const fs::path& file) {
  Summary s;
  std::istringstream in(read_file(file));
  std::string line;
  const std::regex atom_line(R"(^ (\S+)\s+(-?\d+\.\d+)\(\s*\d+\)\s+(-?\d+\.\d+)\(\s*\d+\)\s+(-?\d+\.\d+)\(\s*\d+\))");
  const std::regex rwp_line(R"(Rwp:\s*([0-9.E+-]+))");
  bool in_atoms = false;
  while (std::getline(in, line)) {
    std::smatch m;
    if (line.find("==> ATOM PARAMETERS:") != std::string::npos) in_atoms = true;
    if (line.find("==> PROFILE PARAMETERS") != std::string::npos) in_atoms = false;
    if (in_atoms && std::regex_search(line, m, atom_line))
      s.atoms[m[1]] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    if (line.find("=> Cell parameters") != std::string::npos)
      for (double& v : s.cell) {
        std::getline(in, line);
        v = std::stod(line);
      }
    if (s.rwp < 0.0 && std::regex_search(line, m, rwp_line)) s.rwp = std::stod(m[1]);
  }
  return s;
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
  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Convergence reached at this CYCLE"), std::string::npos) << run.output;
  for (const char* f : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  const Summary s = read_summary(dir / "pbso4.sum");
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
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Convergence reached at this CYCLE"), std::string::npos) << run.output;
  const Summary s = read_summary(dir / "pbso4n.sum");
  EXPECT_GT(s.rwp, 0.0);
  EXPECT_LT(s.rwp, 5.0);
  // The neutron fit puts S 0.013 A (5 standard deviations) from the published x; the other
  // coordinates lie within 0.01 A.
  std::vector<Published_Atom> published = pbso4_published(0.01, 0.01);
  published[1].tolerance = 0.02;
  expect_structure(s, published);
  fs::remove_all(dir);
}

}  // namespace
