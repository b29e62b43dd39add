// Every result of a run is checked against the files the run reads before it is written: a
// result linked onto an input, or named like one, is refused by name, the run ends with the
// failure status and the input stays as it was. One case per result of the jobs whose inputs
// are named in their control files (the Laue intensity list and spectrum), whose results are
// named without the run's code or by the library (the restraints file, the bond-valence
// summary), share a name with an input (the background file) or are kept by a series (its
// copies, beside the data files of its later jobs).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program_test_support.h"

namespace program_tests {
namespace {

// The Laue example: its list is named in the control file.
void laue_job(const fs::path& dir) {
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_laue";
  for (const char* f : {"pbso4laue.pcr", "pbso4_laue.int"}) fs::copy_file(example / f, dir / f);
}

// The Laue example with its list under the name of a result of the job.
void laue_job_with_list_named(const fs::path& dir, const std::string& name) {
  laue_job(dir);
  fs::rename(dir / "pbso4_laue.int", dir / name);
  write_text(dir / "pbso4laue.pcr", replace_start(read_file(dir / "pbso4laue.pcr"), "     pbso4_laue.int", "     " + name));
}

// The Laue example with its incident spectrum read from spectrum.dat (Inc_Spect = 2) in place
// of the refined Chebyshev spectrum.
void laue_job_with_spectrum(const fs::path& dir) {
  laue_job(dir);
  std::string pcr;
  const std::vector<std::string> lines = lines_of(read_file(dir / "pbso4laue.pcr"));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i > 0 && lines[i - 1].rfind("! Laue_Sets", 0) == 0) l.replace(10, 10, "         2");
    if (l.rfind("VARY flux", 0) == 0) continue;
    if (l.rfind("! Chebychev", 0) == 0) {
      while (i + 1 < lines.size() && lines[i + 1].rfind("!NCY", 0) != 0) ++i;
      l = "W_HISTOGRAM spectrum.dat";
    }
    pcr += l + "\n";
  }
  write_text(dir / "pbso4laue.pcr", pcr);
  std::string spectrum;
  for (int k = 0; k <= 24; ++k) spectrum += std::to_string(0.8 + 0.1 * k) + "  1.0\n";
  write_text(dir / "spectrum.dat", spectrum);
}

// The neutron example with the distance report and its restraints file (Jdi = 3) for its phase,
// Pcr as given; with bond-valence sums and their summary file when bvs.
void restraints_job(const fs::path& dir, int pcr_update, bool bvs = false) {
  ASSERT_TRUE(prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN"));
  std::string pcr = read_file(dir / "pbso4n.pcr");
  pcr = replace_start(pcr, " 30  0.10", " 3  0.10");
  pcr = replace_start(pcr, "   0   0   1   0   0   0   0   0   0   1  12   0",
                      "   0   0   1   0   " + std::to_string(pcr_update) + "   0   0   0   0   1  12   0");
  const std::string bond_valence = bvs ? "   3.2000   2.6000    BVS\n"
                                         "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
                                         "   2   1   20.00\n"
                                         "PB+2 S+6\n"
                                         "O-2"
                                       : "   3.2000   2.6000    NON";
  pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0",
                      "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   1\n"
                      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                      "   0   3   0   0   0   0 1.0000  0.0000  0.0000  0.0000    1      0      0      0\n"
                      "! Max_dst(dist) (angles)  Bond-Valence Calc.\n" +
                          bond_valence);
  // The bond-valence species of the atoms (the last column): Pb+2, S+6, then O-2.
  if (bvs)
    for (const auto& [atom, species] : {std::pair{"Pb     PB ", '1'}, {"S      S  ", '2'}, {"O1     O  ", '3'}, {"O2     O  ", '3'},
                                        {"O3     O  ", '3'}}) {
      const std::size_t at = pcr.find(atom);
      ASSERT_NE(at, std::string::npos) << atom;
      pcr[pcr.find('\n', at) - 1] = species;
    }
  write_text(dir / "pbso4n.pcr", pcr);
}

// The X-ray example with its background file written (Ppl = 2); when read_background, the
// background fixed at its points is read from the user's own pbso4.bac instead (Nba = 1).
void background_job(const fs::path& dir, bool read_background) {
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  if (!read_background) {
    write_text(dir / "pbso4.pcr", replace_start(read_file(dir / "pbso4.pcr"), "   0   0   1   0   0   0   0   0   0   1  12",
                                                "   0   2   1   0   0   0   0   0   0   1  12"));
    return;
  }
  // No background points; the four scale values of the file background after the zero line.
  std::string pcr;
  const std::vector<std::string> lines = lines_of(read_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_fixed_background.pcr"));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i > 0 && lines[i - 1].rfind("!Job Npr", 0) == 0) l.replace(12, 4, "   1");
    if (l.rfind("!2Theta/TOF/E(Kev)", 0) == 0) {
      while (i + 1 < lines.size() && lines[i + 1].rfind("!", 0) != 0) ++i;
      continue;
    }
    pcr += l + "\n";
    if (l.rfind("!  Zero    Code", 0) == 0 && i + 1 < lines.size())
      pcr += lines[++i] + "\n!\n    1.0000    0.0000    0.0000    0.0000\n      0.00      0.00      0.00      0.00\n";
  }
  write_text(dir / "pbso4.pcr", pcr);
  std::string bac = "my own background of PBSO4.XRA\n";
  for (int k = 1; k <= 6001; ++k) bac += k % 10 == 0 || k == 6001 ? "   100.0\n" : "   100.0";
  write_text(dir / "pbso4.bac", bac);
}

// A series of the X-ray example over two numbered data files, yy1.XRA and yy2.XRA, whose
// profile files it keeps under the data files' names.
void series_job(const fs::path& dir) {
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  fs::rename(dir / "pbso4.pcr", dir / "abc.pcr");
  for (const char* f : {"yy1.XRA", "yy2.XRA"}) fs::copy_file(dir / "PBSO4.XRA", dir / f);
}

struct Result_Link {
  const char* name;
  std::function<void(const fs::path&)> job;
  std::vector<std::string> args;
  const char* link;    // a symbolic link of this name onto target, made after the job (or none)
  const char* target;  // the input that stays as it was
  std::string said;    // the refusal, as printed
};

TEST(ResultLinks, EveryResultLinkedOntoAnInputIsRefusedAndTheInputKept) {
  const std::string list = " (the same file as the input pbso4_laue.int)";
  const std::vector<Result_Link> cases = {
      // The Laue list, read after the listing and the summary are opened.
      {"laue listing", laue_job, {"pbso4laue"}, "pbso4laue.out", "pbso4_laue.int",
       " => The file cannot be opened (the same file as the output pbso4laue.out)"},
      {"laue summary", laue_job, {"pbso4laue"}, "pbso4laue.sum", "pbso4_laue.int",
       " => The file cannot be opened (the same file as the output pbso4laue.sum)"},
      {"laue profile file", laue_job, {"pbso4laue"}, "pbso4laue.prf", "pbso4_laue.int",
       " => Error opening file: pbso4laue.prf Unit:17\n    (the same file as the input pbso4_laue.int)"},
      {"laue viewer file", laue_job, {"pbso4laue"}, "pbso4laue1.vzm", "pbso4_laue.int",
       " => Error opening file: pbso4laue1.vzm" + list},
      {"laue bad reflections", laue_job, {"pbso4laue"}, "pbso4laue_bad_refl.hkl", "pbso4_laue.int",
       " => Error opening file: pbso4laue_bad_refl.hkl" + list},
      {"laue correction file", laue_job, {"pbso4laue"}, "correction_file.inf", "pbso4_laue.int",
       " => Error opening file: correction_file.inf" + list},
      {"laue wavelength histogram", laue_job, {"pbso4laue"}, "exp_wavelength_histogram.dat", "pbso4_laue.int",
       " => Error opening file: exp_wavelength_histogram.dat" + list},
      {"laue list named as the correction file", [](const fs::path& d) { laue_job_with_list_named(d, "correction_file.inf"); },
       {"pbso4laue"}, nullptr, "correction_file.inf",
       " => Error opening file: correction_file.inf (the same file as the input correction_file.inf)"},
      {"laue spectrum", laue_job_with_spectrum, {"pbso4laue"}, "pbso4laue.out", "spectrum.dat",
       " => The histogram file of the incident spectrum cannot be opened: spectrum.dat (the same file as the output pbso4laue.out)"},
      // The restraints file of the distance report, named without the run's code.
      {"restraints onto the control file", [](const fs::path& d) { restraints_job(d, 0); }, {"pbso4n", "PBSO4.CWN"},
       "KSX_Restraints_1.tpcr", "pbso4n.pcr",
       " => Error opening file: KSX_Restraints_1.tpcr (the same file as the input pbso4n.pcr)"},
      {"restraints onto the data with the control file updated", [](const fs::path& d) { restraints_job(d, 1); },
       {"pbso4n", "PBSO4.CWN"}, "KSX_Restraints_1.tpcr", "PBSO4.CWN",
       " => Error opening file: KSX_Restraints_1.tpcr (the same file as the input PBSO4.CWN)"},
      {"bond-valence summary onto the control file", [](const fs::path& d) { restraints_job(d, 0, true); },
       {"pbso4n", "PBSO4.CWN"}, "pbso4n_1_sum.bvs", "pbso4n.pcr",
       " => Error opening file: pbso4n_1_sum.bvs (the same file as the input pbso4n.pcr)"},
      {"distance report onto the data", [](const fs::path& d) { restraints_job(d, 0); }, {"pbso4n", "PBSO4.CWN"},
       "pbso4n_1.dis", "PBSO4.CWN", " => Error opening the file: pbso4n_1.dis (the same file as the input PBSO4.CWN)"},
      // A copy that a series keeps, onto the data of a later job of the series.
      {"series copy onto a later data file", series_job, {"seq", "abc", "yy.XRA", "1", "2", "ynnnnn"}, "yy1.prf",
       "yy2.XRA", " => Error copying file: abc.prf to yy1.prf (the same file as the input yy2.XRA)"},
      // The background file: the user's own that the job reads, and a link onto the data.
      {"background file read by the job", [](const fs::path& d) { background_job(d, true); }, {"pbso4", "PBSO4.XRA"}, nullptr,
       "pbso4.bac", " => Error opening a BAC-file: pbso4.bac\n    (the same file as the input pbso4.bac)"},
      {"background file onto the data", [](const fs::path& d) { background_job(d, false); }, {"pbso4", "PBSO4.XRA"}, "pbso4.bac",
       "PBSO4.XRA", " => Error opening a BAC-file: pbso4.bac\n    (the same file as the input PBSO4.XRA)"},
  };
  for (const Result_Link& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("result_link");
    c.job(dir);
    if (c.link) fs::create_symlink(c.target, dir / c.link);
    const std::string kept = read_file(dir / c.target);
    const Run_Result run = run_program(dir, c.args);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(read_file(dir / c.target), kept);
    if (c.link) {
      EXPECT_TRUE(fs::is_symlink(dir / c.link));
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    fs::remove_all(dir);
  }
}

// The control file updated by a job whose restraints file links onto it is the job's control
// file, not the restraints.
TEST(ResultLinks, RestraintsLinkedOntoTheUpdatedControlFileLeaveItAControlFile) {
  const fs::path dir = scratch("result_link_restraints_update");
  restraints_job(dir, 1);
  fs::create_symlink("pbso4n.pcr", dir / "KSX_Restraints_1.tpcr");
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(" => Error opening file: KSX_Restraints_1.tpcr (the same file as the input pbso4n.pcr)"),
            std::string::npos)
      << run.output;
  const std::string pcr = read_file(dir / "pbso4n.pcr");
  EXPECT_EQ(pcr.find(" FILE with lines for soft distance"), std::string::npos);
  EXPECT_NE(pcr.find("!Jvi Jdi Hel Sol Mom Ter"), std::string::npos);
  fs::remove_all(dir);
}

// A restraints file that cannot be put in place (a folder has its name) is a result not written:
// the run says so and ends with the failure status.
TEST(ResultLinks, RestraintsFileNotWrittenEndsTheRunWithTheFailureStatus) {
  const fs::path dir = scratch("result_link_restraints_blocked");
  restraints_job(dir, 0);
  fs::create_directory(dir / "KSX_Restraints_1.tpcr");
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("The restraints file could not be written: KSX_Restraints_1.tpcr"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_directory(dir / "KSX_Restraints_1.tpcr"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace program_tests
