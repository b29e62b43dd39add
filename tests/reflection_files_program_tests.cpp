// Whole-program tests of the reflection, point and listing files of the final pass: the Fourier
// file, the reflection file in its variants and the saved intensities read back against the
// listing's reflection table, the integrated-intensity variant read through the format line that
// heads it, the time-of-flight resolution table against the listed peak shapes, the sequential
// summary against the listed parameters, the point listing and character plot of the pattern,
// and the dimensions report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

std::vector<std::string> file_lines(const fs::path& p) {
  std::vector<std::string> v;
  std::istringstream in(read_file(p));
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    try {
      std::size_t used = 0;
      v.push_back(std::stod(w, &used));
      if (used != w.size()) return {};
    } catch (...) {
      return {};
    }
  }
  return v;
}

// A row of the listing's reflection table of the pseudo-Voigt phase.
struct Listed {
  int code, h, k, l, mult;
  double hw, eta, pos, icalc, iobs, sigma, f2, d, corr;
};

std::vector<Listed> listed_reflections(const fs::path& out) {
  std::vector<Listed> v;
  for (const std::string& l : file_lines(out)) {
    const std::vector<double> n = numbers(l);
    if (n.size() != 15 || l.size() < 8 || l[0] != ' ') continue;
    v.push_back({int(n[1]), int(n[2]), int(n[3]), int(n[4]), int(n[5]), n[6], n[7], n[8], n[9], n[10], n[11],
                 n[12], n[13], n[14]});
  }
  return v;
}

std::vector<Listed> code_one(const std::vector<Listed>& all) {
  std::vector<Listed> v;
  for (const Listed& r : all)
    if (r.code == 1) v.push_back(r);
  return v;
}

// The PbSO4 X-ray example in dir with the output switches Ipr ... Ana given.
void prepare_xray(const fs::path& dir, const std::vector<int>& output) {
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  std::string line;
  for (int v : output) {
    const std::string f = std::to_string(v);
    line += std::string(4 - f.size(), ' ') + f;
  }
  write_text(dir / "pbso4.pcr",
             replace_start(read_file(dir / "pbso4.pcr"),
                           "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0", line));
}

Run_Result run_xray(const fs::path& dir) {
  Run_Result r = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_EQ(r.status, 0) << r.output;
  return r;
}

//                     Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
std::vector<int> switches(int ipr, int ppl, int rpa, int hkl, int fou, int ioc = 1) {
  return {ipr, ppl, ioc, 0, 0, 0, 0, 0, 0, 1, 12, rpa, 0, hkl, fou, 0, 0};
}

TEST(ReflectionFiles, FourierIntegratedAndSavedFilesHoldTheListedReflections) {
  const fs::path dir = scratch("refl_fou_hkl4");
  prepare_xray(dir, switches(0, 0, 2, 4, 1));
  run_xray(dir);
  const std::vector<Listed> listed = code_one(listed_reflections(dir / "pbso4.out"));
  ASSERT_GT(listed.size(), 300u);

  // Fourier file (Fou = 1): h k l Fcalc phase Fobs sigma(Fobs), the moduli of the listed
  // intensities: Fobs^2/Fcalc^2 = Iobs/Icalc and Fcalc^2 = F^2 CORR times the profile's area.
  const std::vector<std::string> fou = file_lines(dir / "pbso4.fou");
  ASSERT_EQ(fou.size(), listed.size() + 1);
  EXPECT_EQ(fou[0], " Phase no.:   1 PbSO4                         ");
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::vector<double> n = numbers(fou[i + 1]);
    const Listed& r = listed[i];
    ASSERT_EQ(n.size(), 7u) << fou[i + 1];
    EXPECT_EQ(fou[i + 1].size(), 55u);
    EXPECT_EQ(int(n[0]) * 10000 + int(n[1]) * 100 + int(n[2]), r.h * 10000 + r.k * 100 + r.l);
    if (r.icalc > 200.0) {
      EXPECT_NEAR(n[5] * n[5] / (n[3] * n[3]), r.iobs / r.icalc, 2.0e-3 * r.iobs / r.icalc) << fou[i + 1];
      // The profile's area inside its range of Wdt widths: a little below 1.
      EXPECT_NEAR(n[3] * n[3] / (r.f2 * r.corr), 0.96, 0.04) << fou[i + 1];
      EXPECT_GT(n[6], 0.0) << fou[i + 1];
    }
    // Fobs^2 is proportional to Iobs, so sigma(Fobs)/Fobs = sigma(Iobs)/(2 Iobs) (a weak
    // reflection, sigma(Iobs) > 4 Iobs, would take sqrt(sigma(Fobs^2)) instead); where the
    // listing's digits allow.
    if (r.iobs >= 50.0 && r.sigma >= 0.5) {
      const double rel = r.sigma / r.iobs, ratio = n[6] / n[5];
      EXPECT_NEAR(ratio, std::min(rel / 2.0, std::sqrt(rel)), 0.005 * rel + 1.0e-4 * ratio * (1.0 / n[5] + 1.0 / n[6]))
          << fou[i + 1];
    }
    EXPECT_GE(n[6], 0.0);
    EXPECT_LE(std::abs(n[4]), 6.2832);
  }

  // Reflection file (Hkl = 4): read through the format line that heads it, the listed F^2 with
  // a positive sigma and the code 1 of every reflection.
  const std::vector<std::string> hkl = file_lines(dir / "pbso4.hkl");
  ASSERT_EQ(hkl.size(), listed.size() + 4);
  EXPECT_EQ(hkl[0].substr(0, 40), ">Phase no.:   1 PbSO4              769 r");
  EXPECT_EQ(hkl[1].substr(0, 24), "!  SPGR: P n m a;  CELL:");
  ASSERT_EQ(hkl[2], "(3i4,2f12.4,i4,3f8.4)");
  EXPECT_EQ(hkl[3], "  1.5406   0   0");
  double sum_f2 = 0.0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::string& l = hkl[i + 4];
    ASSERT_EQ(l.size(), 40u) << l;
    const Listed& r = listed[i];
    EXPECT_EQ(std::stoi(l.substr(0, 4)), r.h);
    EXPECT_EQ(std::stoi(l.substr(4, 4)), r.k);
    EXPECT_EQ(std::stoi(l.substr(8, 4)), r.l);
    EXPECT_NEAR(std::stod(l.substr(12, 12)), r.f2, 1.0e-3) << l;
    EXPECT_GT(std::stod(l.substr(24, 12)), 0.0) << l;
    EXPECT_EQ(std::stoi(l.substr(36, 4)), 1);
    sum_f2 += std::stod(l.substr(12, 12));
  }
  // The program's integrated-intensity reader takes the file as it stands: a single-crystal job
  // reads every reflection with its F^2.
  // One cycle: the job is the neutron model, the intensities are X-ray ones.
  write_text(dir / "pbso4sxfit.pcr",
             replace_start(read_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal" / "pbso4sxfit.pcr"),
                           " 15  0.10", "  1  0.10"));
  fs::copy_file(dir / "pbso4.hkl", dir / "xr.int");
  ASSERT_EQ(run_program(dir, {"pbso4sxfit", "xr"}).status, 0);
  const std::string sx = read_file(dir / "pbso4sxfit.out");
  EXPECT_NE(sx.find(" -> Format of data: (3i4,2f12.4,i4,3f8.4)"), std::string::npos);
  EXPECT_NE(sx.find(" -> Type of data:  F2 and Sig(F2) have been input"), std::string::npos);
  EXPECT_NE(sx.find(" -> Total Number of reflections:        " + std::to_string(listed.size())), std::string::npos);
  const std::size_t sums = sx.find(" SumF2: ");
  ASSERT_NE(sums, std::string::npos);
  EXPECT_NEAR(std::stod(sx.substr(sums + 8, 12)), sum_f2, 0.2);

  // Saved intensities (Rpa = 2): one block per run, appended; no profile-matching phase, so
  // each block is its header and the end line.
  run_xray(dir);
  const std::vector<std::string> sav = file_lines(dir / "pbso4.sav");
  const std::vector<std::string> block = {"PbSO4 X-ray round robin, Cu Ka1/Ka2, Bragg-Brentano",
                                          "       1       0    0.00", "-100"};
  ASSERT_EQ(sav.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(sav[i], block[i % 3]);
  fs::remove_all(dir);
}

// The numbers of a line in fixed columns of the given widths; empty when one does not read.
std::vector<double> columns(const std::string& line, const std::vector<int>& widths) {
  std::vector<double> v;
  std::size_t at = 0;
  for (int w : widths) {
    if (at + w > line.size()) return {};
    const std::vector<double> n = numbers(line.substr(at, static_cast<std::size_t>(w)));
    if (n.size() != 1) return {};
    v.push_back(n[0]);
    at += static_cast<std::size_t>(w);
  }
  return at == line.size() ? v : std::vector<double>{};
}

TEST(ReflectionFiles, EachVariantWritesItsColumnsForTheCodeOneReflections) {
  struct Case {
    int fou, hkl;
    std::vector<int> fou_widths, hkl_widths;
    int hkl_headers;  // header lines of the phase in the .hkl file (-1: no file)
  };
  const std::vector<int> f2 = {4, 4, 4, 8, 8}, f3 = {4, 4, 4, 12, 12, 12, 8}, f4 = {4, 4, 4, 12, 12, 12};
  const std::vector<int> h3 = {4, 4, 4, 8, 12, 12, 12, 16, 5};
  const Case cases[] = {
      // A refinement job: Hkl = 1 lists every reflection and ends the phase with a blank line.
      {2, 1, f2, {3, 4, 4, 4, 6, 10, 10, 10, 9, 9, 9}, 3},
      {-2, 2, f2, {4, 4, 4, 8, 10, 10, 10, 10, 10}, 3},
      {3, -2, f3, {4, 4, 4, 15, 15}, 1},
      {4, 3, f4, h3, 3},
      {6, 5, f4, {4, 4, 4, 5, 14, 14, 14, 14, 14}, 3},
      {-6, -3, f4, h3, 3},
      {5, 0, {}, {}, -1},  // the Fourier file with its phase header only, no reflection file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Fou " + std::to_string(c.fou) + " Hkl " + std::to_string(c.hkl));
    const fs::path dir = scratch("refl_variant");
    // Ioc = 2 lists the reflections of code 2 too, which Hkl = 1 writes in a refinement job.
    prepare_xray(dir, switches(0, 0, 0, c.hkl, c.fou, 2));
    run_xray(dir);
    const std::vector<Listed> all = listed_reflections(dir / "pbso4.out");
    const std::vector<Listed> listed = code_one(all);
    const std::vector<std::string> fou = file_lines(dir / "pbso4.fou");
    ASSERT_FALSE(fou.empty());
    EXPECT_EQ(fou[0].substr(0, 21), " Phase no.:   1 PbSO4");
    ASSERT_EQ(fou.size(), c.fou_widths.empty() ? 1u : listed.size() + 1);
    for (std::size_t i = 1; i < fou.size(); ++i) {
      const std::vector<double> n = columns(fou[i], c.fou_widths);
      ASSERT_EQ(n.size(), c.fou_widths.size()) << fou[i];
      EXPECT_EQ(int(n[0]), listed[i - 1].h);
      EXPECT_EQ(int(n[2]), listed[i - 1].l);
      if (c.fou == 6) {
        EXPECT_GT(n[5], 0.0) << fou[i];  // the weight of the modulus
      }
    }
    if (c.hkl_headers < 0) {
      EXPECT_FALSE(fs::exists(dir / "pbso4.hkl"));
      continue;
    }
    const std::vector<std::string> hkl = file_lines(dir / "pbso4.hkl");
    const std::vector<Listed>& rows = c.hkl == 1 ? all : listed;
    const std::size_t terminator = c.hkl == 1 ? 1 : 0;
    ASSERT_EQ(hkl.size(), rows.size() + c.hkl_headers + terminator);
    if (terminator) {
      EXPECT_EQ(hkl.back(), "        ");
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string& l = hkl[i + static_cast<std::size_t>(c.hkl_headers)];
      const std::vector<double> n = columns(l, c.hkl_widths);
      ASSERT_EQ(n.size(), c.hkl_widths.size()) << l;
      const Listed& r = rows[i];
      switch (c.hkl) {
        case 1:  // code h k l mult d 2T HW Iobs Icalc Iobs-Icalc
          EXPECT_EQ(int(n[0]), r.code);
          EXPECT_NEAR(n[5], r.d, 1.0e-6);
          EXPECT_NEAR(n[8], r.iobs, 0.051);
          EXPECT_NEAR(n[9], r.icalc, 0.051);
          break;
        case 2:  // h k l mult sin(theta)/lambda 2T fwhm F^2 sigma
          EXPECT_NEAR(n[4], 0.5 / r.d, 1.0e-5);
          EXPECT_NEAR(n[7], r.f2, 1.0e-3);
          break;
        case -2: EXPECT_NEAR(n[4], r.f2, 1.0e-4); break;
        case 3:
        case -3:  // h k l mult A B 2T Icalc code
          EXPECT_NEAR(n[4] * n[4] + n[5] * n[5], r.f2, 1.0e-3 * r.f2 + 0.01);
          EXPECT_NEAR(n[7], r.icalc, 0.051);
          break;
        case 5:  // h k l mult |F| 2T d Q F^2
          EXPECT_NEAR(n[4] * n[4], r.f2, 1.0e-3 * r.f2 + 0.01);
          EXPECT_NEAR(n[7], 2.0 * 3.14159265358979 / r.d, 1.0e-5);
          break;
        default: break;
      }
    }
  }
  fs::remove_all(scratch("refl_variant"));
}

TEST(ReflectionFiles, TimeOfFlightResolutionTableHoldsTheListedPeakShapes) {
  const fs::path dir = scratch("refl_tof_irf");
  for (const char* f : {"tofsim.pcr", "toffit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_simulation" / f, dir / f);
  ASSERT_EQ(run_program(dir, {"tofsim"}).status, 0);
  use_kept_draw(dir, "tofsim");
  // The simulation (Res = 0, Uni = 1) writes the table too; the refinement replaces it.
  EXPECT_TRUE(fs::exists(dir / "TOF_irf_file.irf"));
  ASSERT_EQ(run_program(dir, {"toffit", "tofsim.sim"}).status, 0);
  const std::vector<std::string> irf = file_lines(dir / "TOF_irf_file.irf");
  ASSERT_GT(irf.size(), 20u);
  EXPECT_EQ(irf[0], "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  EXPECT_EQ(irf[2], "! ----------------------------------------------------  Bank 1");
  EXPECT_EQ(irf[4], "NPROF   9");
  EXPECT_EQ(irf[6], "TOFRG    5000.00000       3.00000   19997.00000");
  EXPECT_EQ(irf[8].substr(20), "    7000.00000      -1.50000");
  EXPECT_EQ(irf[10], "TWOTH     145.000");
  EXPECT_EQ(irf[12].substr(0, 37), "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS");
  ASSERT_EQ(irf.back(), "END");

  // The listed reflections: d, HwG = sqrt(8 ln2 sigma^2), HwL = gamma, alpha, beta.
  std::vector<std::vector<double>> listed;
  for (const std::string& l : file_lines(dir / "toffit.out")) {
    const std::vector<double> n = numbers(l);
    if (n.size() == 17 && n[1] == 1.0) listed.push_back(n);
  }
  ASSERT_GT(listed.size(), 100u);
  double last_d = 0.0;
  std::size_t count = 0;
  for (std::size_t i = 13; i + 2 < irf.size(); ++i, ++count) {
    const std::vector<double> n = numbers(irf[i]);
    ASSERT_EQ(n.size(), 6u) << irf[i];
    EXPECT_GT(n[0] - last_d, 0.001) << irf[i];
    last_d = n[0];
    const auto it = std::find_if(listed.begin(), listed.end(), [&](const std::vector<double>& r) {
      return std::abs(r[14] - n[0]) <= 5.1e-6 && std::abs(r[15] - n[3]) <= 1.0e-5;
    });
    ASSERT_NE(it, listed.end()) << irf[i];
    const std::vector<double>& r = *it;
    EXPECT_NEAR(std::sqrt(5.545177 * n[1]), r[11], 0.0011) << irf[i];
    EXPECT_NEAR(n[2], r[12], 0.0011) << irf[i];
    EXPECT_NEAR(n[3], r[15], 2.0e-5) << irf[i];
    EXPECT_NEAR(n[4], r[16], 2.0e-5) << irf[i];
    EXPECT_EQ(n[5], 0.0);
  }
  EXPECT_EQ(irf[irf.size() - 2],
            "NPOINTS" + std::string(6 - std::to_string(count).size(), ' ') + std::to_string(count) +
                "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  // More listed reflections than a resolution table holds: every one of them is in the table,
  // the first and the last included.
  std::vector<double> distinct;
  for (const std::vector<double>& r : listed)
    if (distinct.empty() || r[14] - distinct.back() > 0.001) distinct.push_back(r[14]);
  ASSERT_GT(distinct.size(), 400u);
  EXPECT_EQ(count, distinct.size());
  EXPECT_NEAR(numbers(irf[13])[0], distinct.front(), 5.1e-6);
  EXPECT_NEAR(numbers(irf[irf.size() - 3])[0], distinct.back(), 5.1e-6);

  // Edited as its lines say, cut to the 400 points that a table holds, the table is the
  // resolution file of the next run.
  std::string table;
  for (std::size_t i = 0; i < 13; ++i) table += irf[i] + "\n";
  table = replace_start(table, "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS", "LIST_SIG_GAM_ALF_BET_SHIFT  400");
  for (std::size_t i = 13; i < 13 + 400; ++i) table += irf[i] + "\n";
  table += "END\n";
  write_text(dir / "res.irf", table);
  std::string pcr = read_file(dir / "toffit.pcr");
  pcr = replace_start(pcr, "  -1   9   1   0   0   0   0   0   0   0   0   0",
                      "  -1   9   1   0   0   0   0   0   0   0   0   5");
  pcr = replace_start(pcr, "!\n!Ipr", "res.irf\n!\n!Ipr");
  pcr = replace_start(pcr, " 30  0.10", "  1  0.10");
  write_text(dir / "withres.pcr", pcr);
  const Run_Result again = run_program(dir, {"withres", "tofsim.sim"});
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_NE(read_file(dir / "withres.out").find(" => Instrumental Resolution read from file: res.irf"), std::string::npos);
  fs::remove_all(dir);
}

TEST(ReflectionFiles, TimeOfFlightResolutionTableHasOneBankPerPattern) {
  const fs::path dir = scratch("refl_tof_banks");
  for (const char* f : {"twobanks.pcr", "pbso4_banks.dat"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks" / f, dir / f);
  ASSERT_EQ(run_program(dir, {"twobanks"}).status, 0);
  const std::vector<std::string> irf = file_lines(dir / "TOF_irf_file.irf");
  // Per bank: its header, the table lines with d increasing by more than 0.001, the count.
  std::vector<int> banks;
  std::size_t at = 2;
  while (at < irf.size()) {
    ASSERT_EQ(irf[at].substr(0, 60), "! ----------------------------------------------------  Bank");
    const int bank = std::stoi(irf[at].substr(60));
    banks.push_back(bank);
    EXPECT_EQ(irf[at + 9].substr(irf[at + 9].size() - 2), std::to_string(bank).insert(0, 2 - std::to_string(bank).size(), ' '));
    at += 11;
    int count = 0;
    double last_d = 0.0;
    for (; at < irf.size() && irf[at].rfind("NPOINTS", 0) != 0; ++at, ++count) {
      const std::vector<double> n = numbers(irf[at]);
      ASSERT_EQ(n.size(), 6u) << irf[at];
      EXPECT_GT(n[0] - last_d, 0.001);
      last_d = n[0];
    }
    ASSERT_LT(at + 1, irf.size());
    EXPECT_EQ(std::stoi(irf[at].substr(7, 6)), count);
    EXPECT_EQ(irf[at + 1], "END");
    at += 2;
  }
  EXPECT_EQ(banks, (std::vector<int>{1, 2}));
  fs::remove_all(dir);
}

// The parameter list of the listing: number, name, value, sigma.
std::vector<std::pair<double, double>> listed_parameters(const fs::path& out) {
  std::vector<std::pair<double, double>> v;
  const std::regex r(R"(->  Parameter number\s+\d+ : .{20}\s*(\S+)\s*\( \+/-\s*(\S+)\s*\))");
  for (const std::string& l : file_lines(out)) {
    std::smatch m;
    if (std::regex_search(l, m, r)) v.emplace_back(std::stod(m[1]), std::stod(m[2]));
  }
  return v;
}

TEST(ReflectionFiles, SequentialSummaryGrowsByOneBlockPerRunWithTheListedParameters) {
  const fs::path dir = scratch("refl_seq");
  prepare_xray(dir, switches(0, 0, -3, 0, 0));
  run_xray(dir);
  run_xray(dir);  // -3 again: a new file with one block
  std::vector<std::string> seq = file_lines(dir / "pbso4.seq");
  const auto blocks = [&] {
    int n = 0;
    for (const std::string& l : seq) n += l.rfind("NEW_REFINEMENT       PBSO4", 0) == 0;
    return n;
  };
  EXPECT_EQ(blocks(), 1);
  write_text(dir / "pbso4.pcr",
             replace_start(read_file(dir / "pbso4.pcr"), "   0   0   1   0   0   0   0   0   0   1  12  -3",
                           "   0   0   1   0   0   0   0   0   0   1  12  -2"));
  run_xray(dir);
  seq = file_lines(dir / "pbso4.seq");
  EXPECT_EQ(blocks(), 2);

  const std::vector<std::pair<double, double>> params = listed_parameters(dir / "pbso4.out");
  ASSERT_EQ(params.size(), 50u);
  // The last block: header, chi2, three lines for the phase, then the parameters.
  std::size_t at = 0;
  for (std::size_t i = 0; i < seq.size(); ++i)
    if (seq[i].rfind("NEW_REFINEMENT", 0) == 0) at = i;
  ASSERT_EQ(seq.size(), at + 9 + params.size());
  EXPECT_EQ(seq[at + 1], "NUMPAR    50");
  EXPECT_EQ(seq[at + 2], "N_PATT     1");
  EXPECT_EQ(seq[at + 3], "NPHASE     1");
  EXPECT_EQ(seq[at + 4].substr(0, 12), "PARVAL     0");
  EXPECT_EQ(seq[at + 5].substr(0, 13), "GLOBAL_CHI_2 ");
  EXPECT_EQ(seq[at + 6].substr(0, 26), "     1         R_Bragg(%):");
  EXPECT_NEAR(numbers(seq[at + 8].substr(26))[0], 100.0, 1.0e-5);  // the only phase
  for (std::size_t b = 0; b < params.size(); ++b) {
    const std::string& l = seq[at + 9 + b];
    ASSERT_GE(l.size(), 62u) << l;
    EXPECT_EQ(std::stoi(l.substr(0, 6)), int(b) + 1);
    const double v = std::stod(l.substr(26, 18)), s = std::stod(l.substr(44, 18));
    const auto [value, sigma] = params[b];
    if (sigma > 2.0 * std::abs(value)) {
      EXPECT_EQ(v, 0.0) << l;
      EXPECT_NEAR(s, std::abs(value), 1.0e-6 * std::abs(value) + 1.0e-12) << l;
    } else {
      EXPECT_NEAR(v, value, 1.0e-6 * std::abs(value) + 1.0e-12) << l;
      EXPECT_NEAR(s, sigma, 1.0e-6 * sigma + 1.0e-12) << l;
    }
  }
  fs::remove_all(dir);
}

TEST(ReflectionFiles, PointTableAndCharacterPlotShowEveryPointAndTheDimensionsCloseTheListing) {
  const fs::path dir = scratch("refl_points");
  // Rpa = 2 makes the reader take the plot-range line, so that the two plot steps after it are
  // the control file's last block.
  prepare_xray(dir, switches(1, 1, 2, 0, 0));
  write_text(dir / "pbso4.pcr", read_file(dir / "pbso4.pcr") + "! plot steps\n  200  50\n");
  run_xray(dir);
  const std::vector<std::string> out = file_lines(dir / "pbso4.out");
  // Table: 6001 points, 25 full pages and a last page with one point.
  std::vector<double> x, y, yc;
  std::size_t headers = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == "1 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE "
                  "2THETA   YOBS    YCALC VARIANCE ") {
      ++headers;
      std::vector<std::vector<double>> columns(4);
      for (std::size_t k = 1; k <= 60; ++k) {
        const std::string& row = out[i + k];
        for (std::size_t c = 0; c * 32 < row.size(); ++c) {
          const std::vector<double> n = numbers(row.substr(c * 32, 32));
          ASSERT_EQ(n.size(), 4u) << row;
          columns[c].insert(columns[c].end(), n.begin(), n.end());
        }
      }
      for (const auto& col : columns)
        for (std::size_t j = 0; j < col.size(); j += 4) x.push_back(col[j]), y.push_back(col[j + 1]), yc.push_back(col[j + 2]);
    }
  ASSERT_EQ(headers, 26u);
  ASSERT_EQ(x.size(), 6001u);
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], 10.0 + 0.025 * double(i), 5.0e-4) << i;

  // Plot: steps 200 and 50; "0+0" at Y/200 + 2, "-" at YC/200 + 2, "*" at (Y - YC)/50 + 61.
  std::size_t top = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].rfind("1" + std::string(30, ' ') + "PbSO4 X-ray", 0) == 0) top = i;
  ASSERT_GT(top, 0u);
  EXPECT_EQ(out[top + 2], "       2000      4000      6000      8000     10000     12000     14000     16000     18000"
                          "     20000     22000     24000");
  EXPECT_EQ(out[top + 3], "      -2500     -2000     -1500     -1000      -500         0       500      1000      1500"
                          "      2000      2500      3000");
  for (std::size_t i = 0; i < 6001; ++i) {
    const std::string& l = out[top + 4 + i];
    ASSERT_EQ(l.size(), 121u) << i;
    const auto column = [](double v, int step, int offset) {
      return std::clamp(static_cast<int>(std::trunc(v)) / step + offset, 2, 120);
    };
    const int jo = column(y[i], 200, 2), jd = column(y[i] - yc[i], 50, 61);
    if (i % 10 == 0) {
      EXPECT_NEAR(std::stod(l.substr(114, 6)), x[i], 0.006) << l;
      continue;
    }
    if (std::abs(jo - jd) > 2 && std::abs(jo - column(yc[i], 200, 2)) > 1) {
      EXPECT_EQ(l[jo], '+') << i << l;
    }
    const std::size_t star = l.find('*');
    ASSERT_NE(star, std::string::npos) << l;
    EXPECT_LE(std::abs(int(star) - jd), 1) << i << l;
  }

  // Dimensions report: the run's limits, the memory total and the fixed limits.
  std::size_t m = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].rfind("    MaxPOINT= ", 0) == 0) m = i;
  ASSERT_GT(m, 2u);
  ASSERT_LT(m + 29, out.size());
  EXPECT_EQ(out[m], "    MaxPOINT=    70000 Max.num. of points(+int. Inten.)/diffraction pattern       ");
  EXPECT_EQ(out[m + 3], "    MaxOVERL=     2024 Max.num. of overlapping reflections                       ");
  EXPECT_EQ(out[m - 2].substr(0, 55), " => Total approximate array memory (dynamic + static): ");
  EXPECT_GT(std::stoll(out[m - 2].substr(55, 9)), 19038868);
  EXPECT_EQ(out[m + 7], " => Dimensions of fixed arrays in this release of Tavrel:");
  EXPECT_EQ(out[m + 10], "    NPATT   =       50 Max.num. of powder diffraction patterns                    ");
  EXPECT_EQ(out[m + 29], "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs   ");
  fs::remove_all(dir);
}

// The calculated values (background included) of the point table of the listing, in point order.
std::vector<double> listed_calculated(const fs::path& out) {
  const std::vector<std::string> lines = file_lines(out);
  std::vector<double> yc;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("1 2THETA   YOBS", 0) != 0 && lines[i].rfind("1 T.O.F.   YOBS", 0) != 0) continue;
    std::vector<std::vector<double>> columns(4);
    for (std::size_t k = 1; k <= 60 && i + k < lines.size(); ++k)
      for (std::size_t c = 0; c * 32 < lines[i + k].size() && c < 4; ++c) {
        const std::vector<double> n = numbers(lines[i + k].substr(c * 32, 32));
        if (n.size() == 4) columns[c].push_back(n[2]);
      }
    for (const auto& col : columns) yc.insert(yc.end(), col.begin(), col.end());
  }
  return yc;
}

std::vector<double> sub_values(const fs::path& file, std::string& header) {
  const std::vector<std::string> lines = file_lines(file);
  std::vector<double> v;
  if (lines.empty()) return v;
  header = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<double> n = numbers(lines[i]);
    EXPECT_LE(n.size(), 10u) << lines[i];
    v.insert(v.end(), n.begin(), n.end());
  }
  return v;
}

TEST(ReflectionFiles, PhaseContributionIsTheCalculatedPatternLessTheBackground) {
  // A simulation (Job 2): the calculated pattern is that of the final parameters.
  fs::path dir;
  const auto run_with = [&](int ipr) {
    dir = scratch("refl_sub");
    prepare_xray(dir, switches(ipr, 0, 0, 0, 0));
    write_text(dir / "pbso4.pcr", replace_start(read_file(dir / "pbso4.pcr"), "   0   5   1  20", "   2   5   1  20"));
    run_xray(dir);
  };
  run_with(1);
  const std::vector<double> yc = listed_calculated(dir / "pbso4.out");
  ASSERT_EQ(yc.size(), 6001u);
  std::string header;
  run_with(3);
  const std::vector<double> with_background = sub_values(dir / "pbso41.sub", header);
  // A constant step: the range less the zero, the phase, then integers ten to a line.
  EXPECT_EQ(header.substr(0, 30), "   10.0000  0.025000  160.0000");
  EXPECT_EQ(header.substr(30), "   ! Phase No:   1 PbSO4                         ");
  ASSERT_EQ(with_background.size(), 6001u);
  for (std::size_t i = 0; i < yc.size(); ++i) ASSERT_NEAR(with_background[i], yc[i], 1.0) << i;
  run_with(2);
  const std::vector<double> alone = sub_values(dir / "pbso41.sub", header);
  ASSERT_EQ(alone.size(), 6001u);
  // The difference is the background: within the background points of the control file.
  for (std::size_t i = 0; i < alone.size(); ++i) {
    EXPECT_GE(alone[i], 0.0) << i;
    const double b = with_background[i] - alone[i];
    EXPECT_TRUE(b >= 71.0 && b <= 217.0) << i << " " << b;
  }
  // A time-of-flight simulation: the back-to-back exponential shapes of its reflections.
  const auto tof_with = [&](int ipr) {
    dir = scratch("refl_sub");
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_simulation" / "tofsim.pcr", dir / "tofsim.pcr");
    write_text(dir / "tofsim.pcr", replace_start(read_file(dir / "tofsim.pcr"), "   0   0   1   0   0   0   0   0   0   1",
                                                 "   " + std::to_string(ipr) + "   0   1   0   0   0   0   0   0   1"));
    ASSERT_EQ(run_program(dir, {"tofsim"}).status, 0);
  };
  tof_with(1);
  const std::vector<double> tof_yc = listed_calculated(dir / "tofsim.out");
  ASSERT_EQ(tof_yc.size(), 5000u);
  tof_with(3);
  const std::vector<double> tof_sub = sub_values(dir / "tofsim1.sub", header);
  ASSERT_EQ(tof_sub.size(), 5000u);
  for (std::size_t i = 0; i < tof_yc.size(); ++i) ASSERT_NEAR(tof_sub[i], tof_yc[i], 1.0) << i;
  fs::remove_all(dir);
}

TEST(ReflectionFiles, ProfilePointsAndSavedIntensitiesOfTheProfileMatchingPhase) {
  // The profile-matching job of the X-ray data without the second wavelength, so that every
  // reflection reaching a point is one the file lists.
  fs::path dir;
  const auto run_with = [&](int ipr) {
    dir = scratch("refl_spr");
    fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_profile.pcr", dir / "pbso4le.pcr");
    ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
    std::string pcr = replace_start(read_file(dir / "pbso4le.pcr"), "   0   0   1   3   1",
                                    (ipr < 0 ? "  " : "   ") + std::to_string(ipr) + "   0   1   3   0");
    pcr = replace_start(pcr, " 1.540560 1.544330  0.50000", " 1.540560 1.544330  0.00000");
    // With the contributions, the saved intensities of the profile-matching phase (Rpa = 2).
    if (ipr == 2) pcr = replace_start(pcr, "   2   0   1   3   0   0   0   0   0   0  12   0", "   2   0   1   3   0   0   0   0   0   0  12   2");
    write_text(dir / "pbso4le.pcr", pcr);
    const Run_Result r = run_program(dir, {"pbso4le", "PBSO4.XRA"});
    ASSERT_EQ(r.status, 0) << r.output;
  };
  run_with(2);
  std::string header;
  const std::vector<double> phase_profile = sub_values(dir / "pbso4le1.sub", header);
  ASSERT_EQ(phase_profile.size(), 6001u);
  // Saved intensities: the title, phases, number and temperature, one line per listed reflection
  // of code 1 in the plot range (all of them here), the end line.
  const std::vector<Listed> listed = code_one(listed_reflections(dir / "pbso4le.out"));
  const std::vector<std::string> sav = file_lines(dir / "pbso4le.sav");
  ASSERT_EQ(sav.size(), listed.size() + 3);
  EXPECT_EQ(sav[0], "PbSO4 X-ray round robin, profile matching with the cell of P n m a");
  EXPECT_EQ(sav[1], "       1       0    0.00");
  EXPECT_EQ(sav.back(), "-100");
  for (std::size_t r = 0; r < listed.size(); ++r) {
    const std::vector<double> n = columns(sav[r + 2], {4, 4, 4, 4, 14, 12, 12});
    ASSERT_EQ(n.size(), 7u) << sav[r + 2];
    EXPECT_EQ(int(n[0]) * 10000 + int(n[1]) * 100 + int(n[2]), listed[r].h * 10000 + listed[r].k * 100 + listed[r].l);
    EXPECT_EQ(int(n[3]), listed[r].mult);
    EXPECT_NEAR(n[4], std::max(listed[r].iobs, 0.001), 0.051) << sav[r + 2];
    EXPECT_NEAR(n[5], listed[r].pos, 5.1e-4);
    EXPECT_NEAR(n[6], listed[r].d, 1.0e-6);
  }
  run_with(-1);
  // The observed counts of the data file (two header lines, then ten counts to a line, the last
  // line filled up).
  std::vector<double> counts;
  const std::vector<std::string> data = file_lines(dir / "PBSO4.XRA");
  for (std::size_t i = 2; i < data.size(); ++i)
    for (double v : numbers(data[i])) counts.push_back(v);
  ASSERT_GE(counts.size(), 6001u);

  const std::vector<std::string> spr = file_lines(dir / "pbso4le.spr");
  ASSERT_GT(spr.size(), 4u);
  EXPECT_EQ(spr[0], "! Npoi  Neff x-unit");
  const std::vector<double> head = numbers(spr[1]);
  ASSERT_EQ(head.size(), 3u);
  const int points = int(head[0]), neff = int(head[1]);
  EXPECT_EQ(neff, 384);  // the phase's reflections
  EXPECT_EQ(head[2], 0.0);
  EXPECT_EQ(spr[2].substr(0, 37), "!    N   (i)  NRef1  NRef2   yobs(i) ");
  std::size_t at = 4;
  std::set<int> listed_points;  // each point once (in the order of the reflections)
  int coefficients = 0;
  for (int j = 1; j <= points; ++j) {
    ASSERT_LT(at, spr.size());
    const std::vector<double> n = numbers(spr[at++]);
    ASSERT_EQ(n.size(), 11u) << spr[at - 1];
    const int i = int(n[1]), r1 = int(n[2]), r2 = int(n[3]);
    EXPECT_EQ(int(n[0]), j);
    EXPECT_TRUE(listed_points.insert(i).second) << spr[at - 1];
    EXPECT_GE(r1, 1);
    EXPECT_GE(r2, r1 - 1);
    EXPECT_LE(r2, neff);
    const double y = counts[std::size_t(i - 1)], b = n[7];
    EXPECT_NEAR(n[4], std::max(y - b, 0.0), 1.5e-3) << spr[at - 1];  // the observed net
    EXPECT_NEAR(n[5], y, 1.0e-3);                                     // its variance (counts)
    EXPECT_NEAR(n[8], 10.0 + 0.025 * (i - 1), 1.0e-3);
    // The phase's profile at the point: the sum that the coefficients give.
    EXPECT_NEAR(n[6], phase_profile[std::size_t(i - 1)], 0.5 + 1.0e-6 * n[6]) << spr[at - 1];
    for (int c = 0; c < r2 - r1 + 1; c += 8, ++at) {
      ASSERT_LT(at, spr.size());
      EXPECT_EQ(spr[at].substr(0, 24), std::string(24, ' '));
      const std::size_t expected = std::size_t(std::min(8, r2 - r1 + 1 - c));
      EXPECT_EQ(numbers(spr[at]).size(), expected) << spr[at];
      coefficients += int(expected);
    }
  }
  EXPECT_EQ(at, spr.size());
  EXPECT_GT(coefficients, points);
  fs::remove_all(dir);
}

TEST(ReflectionFiles, TimeOfFlightProfilePointsOfASinglePhaseRunListTheCalculatedProfile) {
  // The time-of-flight refinement as a profile-matching job of one cycle.
  fs::path dir;
  const auto run_with = [&](int ipr) {
    dir = scratch("refl_tof_spr");
    for (const char* f : {"tofsim.pcr", "toffit.pcr"})
      fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_simulation" / f, dir / f);
    ASSERT_EQ(run_program(dir, {"tofsim"}).status, 0);
    use_kept_draw(dir, "tofsim");
    std::string pcr = read_file(dir / "toffit.pcr");
    pcr = replace_start(pcr, "   0   0   1   0   0   0   0   0   0   1   0",
                        (ipr < 0 ? "  " : "   ") + std::to_string(ipr) + "   0   1   0   0   0   0   0   0   1   0");
    pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0", "   5   0   0 0.0 0.0 1.0   2");
    // Numbered automatically: the scale and atoms of the profile-matching phase are not refined,
    // and their numbers would be holes in the normal matrix.
    pcr = replace_start(pcr, "  -1   9   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0",
                        "  -1   9   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   1");
    pcr = replace_start(pcr, " 30  0.10", "  1  0.10");
    write_text(dir / "toffit.pcr", pcr);
    ASSERT_EQ(run_program(dir, {"toffit", "tofsim.sim"}).status, 0);
  };
  run_with(1);
  const std::vector<double> yc = listed_calculated(dir / "toffit.out");
  ASSERT_EQ(yc.size(), 5000u);
  run_with(-1);
  const std::vector<std::string> spr = file_lines(dir / "toffit.spr");
  ASSERT_GT(spr.size(), 4u);
  EXPECT_EQ(spr[2].substr(spr[2].size() - 30), "   TOF        TOF1        TOF2");
  const int points = int(numbers(spr[1])[0]);
  EXPECT_EQ(int(numbers(spr[1])[2]), 1);
  std::size_t at = 4;
  for (int j = 1; j <= points; ++j) {
    ASSERT_LT(at, spr.size());
    const std::vector<double> n = numbers(spr[at++]);
    ASSERT_EQ(n.size(), 11u);
    const int i = int(n[1]), count = int(n[3]) - int(n[2]) + 1;
    // Observed net, variance, calculated profile and background: the calculated profile with
    // the background is the listed calculated count.
    EXPECT_NEAR(n[6] + n[7], yc[std::size_t(i - 1)], 0.51 + 2.0e-3) << spr[at - 1];
    for (int c = 0; c < count; c += 8, ++at) {
      ASSERT_LT(at, spr.size());
      // Twelve columns per coefficient after 24 blanks, each with four significant decimals.
      const std::string& l = spr[at];
      const std::size_t fields = std::size_t(std::min(8, count - c));
      ASSERT_EQ(l.size(), 24 + 12 * fields) << l;
      for (std::size_t f = 0; f < fields; ++f) {
        const std::string field = l.substr(24 + 12 * f, 12);
        EXPECT_NE(field.find('E'), std::string::npos) << field;
        EXPECT_GE(std::stod(field), 0.0) << field;
      }
    }
  }
  EXPECT_EQ(at, spr.size());
  fs::remove_all(dir);
}

TEST(ReflectionFiles, SequentialSeriesKeepsCalculatedPatternsAndOneSummaryBlockPerFile) {
  const fs::path dir = scratch("refl_series");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  // Pcr = 1 writes the control file of each job for the next one, Rpa = -3 a new summary.
  write_text(dir / "abc.pcr", replace_start(read_file(dir / "pbso4.pcr"), "   0   0   1   0   0   0   0   0   0   1  12   0",
                                            "   0   0   1   0   1   0   0   0   0   1  12  -3"));
  for (const char* f : {"yy1.XRA", "yy2.XRA"}) fs::copy_file(dir / "PBSO4.XRA", dir / f);
  // Answers: keep the profile files and the calculated patterns; no prompt at the end.
  const Run_Result run = run_program(dir, {"seq", "abc", "yy.XRA", "1", "2", "ynnnyn"});
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string> seq = file_lines(dir / "abc.seq");
  std::vector<std::string> starts;
  for (const std::string& l : seq)
    if (l.rfind("NEW_REFINEMENT", 0) == 0 || l.rfind("PARVAL", 0) == 0) starts.push_back(l.substr(0, 24));
  EXPECT_EQ(starts, (std::vector<std::string>{"NEW_REFINEMENT       yy1", "PARVAL     0      0.0000",
                                                "NEW_REFINEMENT       yy2", "PARVAL     1      0.0000"}));

  for (const char* name : {"yy1", "yy2"}) {
    SCOPED_TRACE(name);
    // The calculated pattern with background over the plot range (10 to 160, every point).
    const std::vector<std::string> calc = file_lines(dir / (std::string(name) + ".calc"));
    ASSERT_EQ(calc.size(), 3u + 751u);
    EXPECT_EQ(calc[0], std::string("! Calculated Pattern for ") + name);
    EXPECT_EQ(calc[1], "! TITLE: PbSO4 X-ray round robin, Cu Ka1/Ka2, Bragg-Brentano");
    EXPECT_EQ(calc[2], "      10.000000       0.025000     160.000000   TSAMP      0.000");
    std::vector<double> values;
    for (std::size_t i = 3; i < calc.size(); ++i) {
      EXPECT_EQ(calc[i].size(), i + 1 < calc.size() ? 63u : 7u) << calc[i];  // f7.1 and a blank between
      for (double v : numbers(calc[i])) values.push_back(v);
    }
    // The same values as the calculated block of the job's profile file (after its five header
    // lines and the 751 lines of observed counts).
    const std::vector<std::string> prf = file_lines(dir / (std::string(name) + ".prf"));
    ASSERT_GT(prf.size(), 5u + 751u + 751u);
    std::vector<double> calculated;
    for (std::size_t i = 5 + 751; i < 5 + 751 + 751; ++i)
      for (double v : numbers(prf[i])) calculated.push_back(v);
    ASSERT_EQ(values.size(), 6001u);
    ASSERT_EQ(calculated.size(), 6001u);
    for (std::size_t i = 0; i < values.size(); ++i) ASSERT_NEAR(values[i], calculated[i], 0.051) << i;
  }
  fs::remove_all(dir);
}

}  // namespace
