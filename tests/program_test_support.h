// Support of the whole-program tests: running the refinement program in a scratch folder and
// reading back what it prints and writes.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_folders.h"

namespace program_tests {

namespace fs = std::filesystem;

struct Run_Result {
  int status = -1;
  std::string output;
};

// Starts the program (the refinement program unless exe names another) with an argument vector
// in folder dir, standard input from /dev/null and standard output into the file descriptor out;
// in_child runs in the child before the program starts (limits, signal dispositions).
inline pid_t start_program(const fs::path& dir, const std::vector<std::string>& args, int out,
                    const std::function<void()>& in_child = {}, const std::string& exe_path = TAVREL_EXE) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (chdir(dir.c_str()) != 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    if (in_child) in_child();
    std::vector<char*> argv;
    std::string exe = exe_path;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// A child step of run_program: standard input from the file at path (the answers to the prompts).
inline std::function<void()> input_from(const std::string& path) {
  return [path] {
    const int in = ::open(path.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(127);
  };
}

// Runs the program to its end and collects what it prints.
inline Run_Result run_program(const fs::path& dir, const std::vector<std::string>& args,
                       const std::function<void()>& in_child = {}, const std::string& exe_path = TAVREL_EXE) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t pid = start_program(dir, args, pipe_ends[1], in_child, exe_path);
  close(pipe_ends[1]);
  Run_Result r;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) r.output.append(buffer, n);
  close(pipe_ends[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

// An empty scratch folder of this test process (test runs side by side never share one), removed
// at the end of the test.
inline fs::path scratch(const std::string& name) {
  return scratch_folders::make(fs::temp_directory_path() /
                               ("tavrel_program_" + name + "_" + std::to_string(getpid())));
}

inline std::string read_file(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Copies an example's control file into dir with its data file: the shared data folder's copy
// when it is there, else the example folder's own copy. False when neither exists. The copies
// are writable (the shared folder's files may be read-only) so that tests can change them.
inline bool prepare_example(const fs::path& dir, const std::string& example, const std::string& pcr,
                     const std::string& data) {
  const fs::path shared = fs::path(KSX_SHARED_DATA) / "pbso4" / data;
  const fs::path own = fs::path(KSX_EXAMPLES_DIR) / example / data;
  const fs::path source = fs::exists(shared) ? shared : own;
  if (!fs::exists(source)) return false;
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / example / pcr, dir / pcr);
  fs::copy_file(source, dir / data);
  for (const fs::path& p : {dir / pcr, dir / data})
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  return true;
}

// The text with the start of its first line that starts with start replaced by with.
inline std::string replace_start(std::string text, const std::string& start, const std::string& with) {
  const std::size_t at = text.find("\n" + start);
  EXPECT_NE(at, std::string::npos) << start;
  return at == std::string::npos ? text : text.replace(at + 1, start.size(), with);
}

inline void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The MnO example's simulation with SAVE_MAG_STRF, written as dir/mnosim.pcr, so that its magnetic
// phase also writes its structure-factor file; false when the example lacks its title line.
inline bool write_mno_simulation_saving_structure_factors(const fs::path& dir) {
  std::string text = read_file(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic" / "mnosim.pcr");
  const std::size_t at = text.find("MnO magnetic\n");
  if (at == std::string::npos) return false;
  text.insert(at + 13, "COMMANDS\nSAVE_MAG_STRF\nEND COMMANDS\n");
  write_text(dir / "mnosim.pcr", text);
  return true;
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
inline void value_and_sigma(const std::string& value, const std::string& digits, double& v, double& s) {
  v = std::stod(value);
  const std::size_t dot = value.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(value.size() - dot - 1);
  s = std::stod(digits) * std::pow(10.0, -decimals);
}

inline Summary read_summary(const fs::path& file) {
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
inline Summary refine_to_convergence(const fs::path& dir, const std::vector<std::string>& args,
                              const std::string& summary) {
  const Run_Result run = run_program(dir, args);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Convergence reached at this CYCLE"), std::string::npos) << run.output;
  return read_summary(dir / summary);
}

// Distance in A along one axis between two fractional coordinates, modulo a lattice translation.
inline double axis_distance(double a, double b, double length) {
  double d = a - b;
  d -= std::round(d);
  return std::abs(d) * length;
}

struct Published_Atom {
  const char* name;
  double x, y, z, tolerance;  // tolerance in A along each axis
};

inline void expect_structure(const Summary& s, const std::vector<Published_Atom>& published) {
  for (const Published_Atom& p : published) {
    const auto it = s.atoms.find(p.name);
    ASSERT_NE(it, s.atoms.end()) << p.name;
    const Refined_Atom& r = it->second;
    EXPECT_LE(axis_distance(r.x, p.x, s.cell[0]), p.tolerance) << p.name << " x " << r.x;
    EXPECT_LE(axis_distance(r.y, p.y, s.cell[1]), p.tolerance) << p.name << " y " << r.y;
    EXPECT_LE(axis_distance(r.z, p.z, s.cell[2]), p.tolerance) << p.name << " z " << r.z;
  }
}
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A refined parameter of the final list: its value and standard deviation.
struct Final_Value {
  double value = 0.0, sigma = 0.0;
};

// The final list of the refined parameters of a listing, by name.
inline std::map<std::string, Final_Value> final_values(const std::string& listing) {
  std::map<std::string, Final_Value> v;
  const std::regex final_line(R"(->  Parameter number\s+(\d+) : (\S+)\s+(\S+)\s*\( \+/-\s+(\S+)\s*\))");
  for (const std::string& l : lines_of(listing)) {
    std::smatch m;
    if (std::regex_search(l, m, final_line)) v[m[2]] = {std::stod(m[3]), std::stod(m[4])};
  }
  return v;
}

// The chi2 of every cycle, in order, from the console lines " => R-Factors: ... Chi2: ...".
inline std::vector<double> cycle_chi2(const std::string& console) {
  std::vector<double> chi2;
  const std::regex r(R"(=> R-Factors:.*Chi2:\s*([0-9.E+-]+))");
  for (const std::string& l : lines_of(console)) {
    std::smatch m;
    if (std::regex_search(l, m, r)) chi2.push_back(std::stod(m[1]));
  }
  return chi2;
}

// The global chi2 of every cycle (all patterns), in order, from the console.
inline std::vector<double> global_chi2(const std::string& console) {
  std::vector<double> chi2;
  const std::regex r(R"(Global user-weigthed Chi2 \(Bragg contrib\.\):\s*([0-9.E+-]+))");
  for (const std::string& l : lines_of(console)) {
    std::smatch m;
    if (std::regex_search(l, m, r)) chi2.push_back(std::stod(m[1]));
  }
  return chi2;
}

// The counts of a .sim file (after its header line).
inline std::vector<double> sim_counts(const std::string& text) {
  std::istringstream in(text);
  std::string header;
  std::getline(in, header);
  std::vector<double> v;
  for (double c; in >> c;) v.push_back(c);
  return v;
}

#ifdef KSX_PROGRAM_TEST_DATA
// Puts the pattern drawn once from the same control file and kept with the tests
// (<sim>_counts.sim) in place of the sim.sim that the simulation just wrote in dir, which must
// hold as many counts: each simulation draws its own counting noise, and a refinement checked
// against the values that made the pattern must not depend on the draw.
inline void use_kept_draw(const fs::path& dir, const std::string& sim) {
  const fs::path kept = fs::path(KSX_PROGRAM_TEST_DATA) / (sim + "_counts.sim");
  ASSERT_EQ(sim_counts(read_file(dir / (sim + ".sim"))).size(), sim_counts(read_file(kept)).size()) << sim;
  fs::copy_file(kept, dir / (sim + ".sim"), fs::copy_options::overwrite_existing);
}

// Simulates a pattern with control file sim and refines it with fit from the simulated data
// (sim.sim, the draw kept with the tests): both runs end well, the refinement converges and
// its chi2 lies between 0.8 and 1.2. Returns the refinement's run (the simulation's when that
// fails).
inline Run_Result simulate_and_refine(const fs::path& dir, const std::string& sim, const std::string& fit) {
  const Run_Result simulated = run_program(dir, {sim});
  EXPECT_EQ(simulated.status, 0) << simulated.output;
  if (simulated.status != 0) return simulated;
  use_kept_draw(dir, sim);
  const Run_Result refined = run_program(dir, {fit, sim + ".sim"});
  EXPECT_EQ(refined.status, 0) << refined.output;
  if (refined.status != 0) return refined;
  EXPECT_NE(refined.output.find("Convergence reached at this CYCLE"), std::string::npos) << refined.output;
  const Summary s = read_summary(dir / (fit + ".sum"));
  EXPECT_GT(s.chi2, 0.8);
  EXPECT_LT(s.chi2, 1.2);
  return refined;
}
#endif

// Runs the program again with args from the control file that the first run (console
// first_console) wrote: the first run brought its chi2 down more than fivefold, and the second
// starts where the first ended.
inline void expect_refinement_continues(const fs::path& dir, const std::vector<std::string>& args,
                                        const std::string& first_console) {
  const std::vector<double> before = cycle_chi2(first_console);
  const Run_Result again = run_program(dir, args);
  ASSERT_EQ(again.status, 0) << again.output;
  const std::vector<double> after = cycle_chi2(again.output);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_GT(before.front(), 5.0 * before.back());
  EXPECT_NEAR(after.front(), before.back(), 0.01 * before.back());
}

// The line after the first line that contains key, or "" when there is none.
inline std::string line_after(const std::vector<std::string>& lines, const std::string& key, int offset = 1) {
  for (std::size_t i = 0; i + static_cast<std::size_t>(offset) < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos) return lines[i + static_cast<std::size_t>(offset)];
  return "";
}

// The numbers among the blank-separated words of a line.
inline std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') v.push_back(x);
  }
  return v;
}

// Two patterns of the same calculated values drawn with independent counting noise (each run
// seeds from the clock). Every point lies within 6.5 standard deviations of the difference (a
// false alarm about once in 10^10 points, where five deviations would fail about one run in six
// hundred of 2,800 points), and the mean squared normalised difference, 1 for noise alone, lies
// within six of its own deviations, sqrt(2/N), of 1: a systematic difference of a fraction of a
// deviation over the pattern shows there.
inline testing::AssertionResult counts_agree_within_noise(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size() || a.empty())
    return testing::AssertionFailure() << a.size() << " against " << b.size() << " counts";
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double variance = std::abs(a[i]) + std::abs(b[i]) + 1.0;
    if (std::abs(a[i] - b[i]) > 6.5 * std::sqrt(variance) + 1.0)
      return testing::AssertionFailure() << "point " << i << ": " << a[i] << " against " << b[i];
    sum += (a[i] - b[i]) * (a[i] - b[i]) / variance;
  }
  const double n = static_cast<double>(a.size()), mean = sum / n;
  if (mean > 1.0 + 6.0 * std::sqrt(2.0 / n))
    return testing::AssertionFailure() << "mean squared normalised difference " << mean << " over " << a.size() << " points";
  return testing::AssertionSuccess();
}

}  // namespace program_tests
