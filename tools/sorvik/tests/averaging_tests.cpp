// Averaging of equivalents: a table of known groups, and the merged values and agreement factors
// of a larger data set against a brute-force grouping written here.
#include <cmath>
#include <algorithm>
#include <map>
#include <set>

#include "sorvik_test_support.h"

namespace {

using namespace sorvik_tests;

// The member order matters, as the tables below fill it by position: indices, intensity, sigma,
// then the angle in degrees.
struct Obs {
  int h, k, l;
  double i, s, two_theta;
};

// The expected groups are compared with the rows of the .int file by position, so a case must list
// them by increasing angle of their openers.
struct Expected_Group {
  double two_theta;  // of the opener: identifies the group in the .int file
  double mean, sigma;
  bool dubious;
};

// The text in extra is appended after the SPGR line, so each keyword in it needs its own newline.
// The count in rejected is checked twice, against the lines of the reject file and against the
// number on the screen.
struct Case {
  const char* name;
  const char* spgr;
  const char* extra;  // further keyword lines
  std::vector<Obs> obs;
  std::vector<Expected_Group> groups;  // every group of the run
  int rejected;
};

// A reflection file in the integer-index column layout (angles given, no cell needed).
std::string col_file(const std::vector<Obs>& obs) {
  std::string out;
  int numor = 1;
  for (const Obs& o : obs) {
    char buf[128];
    // The fields have fixed widths with no separators of their own, so a value too wide for its
    // field would shift all that follow. Angles, intensities and sigmas keep two decimals, which
    // is enough for the 20.01 and 20.25 used below. The reflections are numbered from 1 in the
    // order given.
    std::snprintf(buf, sizeof buf, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", numor++, o.h, o.k, o.l,
                  o.i, o.s, o.two_theta, 0.0, 0.0, 0.0);
    out += buf;
  }
  return out;
}

// Lies 60 degrees or more from the reflections it is listed with, so it forms a group of its own,
// and its row {80, 10, 1} closes the expected groups.
const Obs Filler{0, 0, 9, 10.0, 1.0, 80.0};

// No case sets WARN, so the limit is the default 0.25: 100 and 140 differ from their mean 120 by
// 20/120 = 0.17 and pass, while 100 and 200 differ from 150 by 50/150 = 0.33 and are marked.
TEST(SorvikAveraging, KnownGroups) {
  // The group sigma is the larger of the weighted spread and the mean of the members' sigmas; for
  // 100 and 140 with sigma 10 that is 20 against 10. With STATI it is sqrt(10*10 + 10*10) / 2 =
  // 7.07 instead. A sigma of 0 becomes 0.004 and so weighs 62500 against 0.01, which draws the
  // mean to almost 140; the spread is then about 0.016 and the mean sigma (10 + 0.004) / 2 = 5.002
  // wins. The 100 lies 40/140 = 0.29 off that mean, hence the mark.
  const std::vector<Case> cases = {
      {"exact duplicates", "P 1", "", {{1, 2, 3, 50, 5, 20}, {1, 2, 3, 50, 5, 20}, Filler},
       {{20, 50, 5, false}, {80, 10, 1, false}}, 0},
      {"spread within warn", "P 1", "", {{1, 2, 3, 100, 10, 20}, {1, 2, 3, 140, 10, 20}, Filler},
       {{20, 120, 20, false}, {80, 10, 1, false}}, 0},
      {"statistical sigma", "P 1", "STATI\n", {{1, 2, 3, 100, 10, 20}, {1, 2, 3, 140, 10, 20}, Filler},
       {{20, 120, std::sqrt(200.0) / 2, false}, {80, 10, 1, false}}, 0},
      {"outlier marked dubious", "P 1", "", {{1, 2, 3, 100, 10, 20}, {1, 2, 3, 200, 10, 20}, Filler},
       {{20, 150, 50, true}, {80, 10, 1, false}}, 0},
      {"weights 1/sigma^2", "P 1", "", {{1, 2, 3, 100, 10, 20}, {1, 2, 3, 200, 20, 20}, Filler},
       // mean (100/100 + 200/400) / (1/100 + 1/400) = 120; sigma_exp = sqrt(0.8*400 + 0.2*6400) = 40
       {{20, 120, 40, true}, {80, 10, 1, false}}, 0},
      {"Friedel pair, law obeyed", "P 1", "", {{1, 2, 3, 100, 10, 20}, {-1, -2, -3, 100, 10, 20}, Filler},
       {{20, 100, 10, false}, {80, 10, 1, false}}, 0},
      {"Friedel pair, anomalous", "P 1", "NFRDL\n", {{1, 2, 3, 100, 10, 20}, {-1, -2, -3, 140, 10, 20.01}, Filler},
       {{20, 100, 10, false}, {20.01, 140, 10, false}, {80, 10, 1, false}}, 0},
      {"anomalous flag in a centric group", "P -1", "NFRDL\n",
       {{1, 2, 3, 100, 10, 20}, {-1, -2, -3, 140, 10, 20.01}, Filler}, {{20, 120, 20, false}, {80, 10, 1, false}}, 0},
      {"equivalents 0.25 degrees apart", "P -1", "", {{1, 0, 0, 100, 10, 20}, {-1, 0, 0, 100, 10, 20.25}, Filler},
       {{20, 100, 10, false}, {20.25, 100, 10, false}, {80, 10, 1, false}}, 0},
      {"equivalents 0.15 degrees apart", "P -1", "", {{1, 0, 0, 100, 10, 20}, {-1, 0, 0, 140, 10, 20.15}, Filler},
       {{20, 120, 20, false}, {80, 10, 1, false}}, 0},
      // Intensities of 0 or below become 0.001, sigmas of 0 or below 0.004.
      {"a negative intensity floored", "P 1", "",
       {{1, 2, 3, -50, 10, 20}, {1, 2, 3, 150, 10, 20}, Filler}, {{20, 75.0005, 74.9995, true}, {80, 10, 1, false}}, 0},
      {"negative intensities floored alike", "P 1", "",
       {{1, 2, 3, -100, 10, 20}, {1, 2, 3, -140, 10, 20}, Filler}, {{20, 0.001, 10, false}, {80, 10, 1, false}}, 0},
      {"sigma 0 floored", "P 1", "", {{1, 2, 3, 100, 10, 20}, {1, 2, 3, 140, 0, 20}, Filler},
       {{20, 139.999993600001, 5.002, true}, {80, 10, 1, false}}, 0},
      {"negative sigma floored", "P 1", "", {{1, 2, 3, 100, 5, 20}, {1, 2, 3, 140, -1, 20}, {0, 0, 9, 10, 20, 80}},
       {{20, 139.99997440001638, 2.502, true}, {80, 10, 20, false}}, 0},
      {"absences rejected", "P 21/c", "",
       {{0, 1, 0, 100, 10, 10}, {1, 0, 2, 30, 3, 12}, {0, 3, 0, 50, 5, 14}, {0, 2, 0, 60, 6, 15}, {1, 1, 1, 10, 1, 80}},
       {{12, 30, 3, false}, {15, 60, 6, false}, {80, 10, 1, false}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("known");
    write_file(dir / "r.col", col_file(c.obs));
    // HKL_T 4 selects the column layout that col_file writes. The angles come from the file, so no
    // CELL or WAVE line is needed.
    write_file(dir / "k.red", std::string("TITLE known\nINPFIL r.col\nOUTFIL kk\nHKL_T 4\nSPGR ") + c.spgr +
                                  "\n" + c.extra);
    const Run_Result r = run_sorvik(dir, {"k"});
    ASSERT_EQ(r.status, 0) << r.screen;
    const auto got = read_int(dir / "kk.int");
    // Has to stop the test on a mismatch, because the loop below uses the row number as an index
    // into c.groups.
    ASSERT_EQ(got.size(), c.groups.size()) << read_file(dir / "kk.out");
    for (std::size_t g = 0; g < got.size(); ++g) {
      EXPECT_NEAR(got[g].sort_key, c.groups[g].two_theta, 1e-6) << g;
      // The .int file holds four decimals, so a mean such as 139.9999936 reads back as 140.0000;
      // the tolerance leaves room for that rounding.
      EXPECT_NEAR(got[g].intensity, c.groups[g].mean, 1e-4) << g;
      EXPECT_NEAR(got[g].sigma, c.groups[g].sigma, 1e-4) << g;
      EXPECT_EQ(got[g].dubious, c.groups[g].dubious) << g;
    }
    EXPECT_EQ(lines_of(read_file(dir / "kk.rej")).size(), static_cast<std::size_t>(c.rejected));
    EXPECT_EQ(value_after(r.screen, " => Number of rejected (absences) reflections: "), c.rejected);
  }
}

TEST(SorvikAveraging, AFreeListSigmaBelowTheFloorBecomesTheRootOfTheIntensity) {
  // A sigma below 0.00001 becomes sqrt|I| = 10; the scale applies to it afterwards.
  const fs::path dir = scratch("no_sigma");
  write_file(dir / "r.hkl", "1 0 0 100 0.000001\n0 1 1 50 4\n1 1 1 10 1\n");
  write_file(dir / "k.red", "TITLE t\nINPFIL r.hkl\nOUTFIL kk\nCELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\nSCALE 2\n");
  const Run_Result r = run_sorvik(dir, {"k"});
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto got = read_int(dir / "kk.int");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NEAR(got[0].intensity, 200.0, 1e-4);
  // The order of the two steps shows in the number: sqrt(100) = 10 and then times 2 gives 20,
  // whereas the root taken after scaling would be sqrt(200) = 14.14.
  EXPECT_NEAR(got[0].sigma, 20.0, 1e-4);
}

// At scale 1 the deviations sum to 5 + 5 over 95 + 105, which is 5 %. At 0.001 the intensities sum
// to 0.2, so 0.01 is divided by 1 instead and gives 1 %. For the weighted factor the numerator is
// then 0.000025, whose root is 0.005, or 0.5 %.
TEST(SorvikAveraging, AgreementFactorsOverSumsOfAtLeastOne) {
  // 95 and 105 (sigma 10) around 100: R-internal 5 %, R-weighted sqrt(50 / 20050); the group
  // sigma 10 and the filler's 1 give the average sigma 5.5, all times the scale. At scale 0.001
  // the sums of intensities fall below 1, which stands in their place: 1 % and 0.5 %. An
  // average sigma of 1000 or more does not fit its six columns.
  const struct {
    double scale, r_int, r_w;
  } cases[] = {{0.001, 1.0, 0.5}, {1.0, 5.0, 100 * std::sqrt(50.0 / 20050)}, {10.0, 5.0, 100 * std::sqrt(50.0 / 20050)},
               {1000.0, 5.0, 100 * std::sqrt(50.0 / 20050)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const fs::path dir = scratch("scale");
    write_file(dir / "r.col", col_file({{1, 2, 3, 95, 10, 20}, {1, 2, 3, 105, 10, 20}, Filler}));
    // std::to_string writes six decimals, so the smallest scale reaches the control file as
    // 0.001000 with nothing lost.
    write_file(dir / "k.red", "TITLE t\nINPFIL r.col\nOUTFIL kk\nHKL_T 4\nSPGR P 1\nSCALE " + std::to_string(c.scale) + "\n");
    const Run_Result r = run_sorvik(dir, {"k"});
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NEAR(value_after(r.screen, " => R-internal for equivalent reflections (%): "), c.r_int, 0.005);
    EXPECT_NEAR(value_after(r.screen, " => R-weighted for equivalent reflections (%): "), c.r_w, 0.005);
    if (c.scale < 1000.0) {
      EXPECT_NEAR(value_after(r.screen, " => Average sigma for equivalent reflections : "), 5.5 * c.scale, 0.005) << r.screen;
    } else {
      EXPECT_NE(r.screen.find(" => Average sigma for equivalent reflections : ******\n"), std::string::npos) << r.screen;
    }
  }
}

TEST(SorvikAveraging, RejectedAbsenceLineHoldsTheReflection) {
  const fs::path dir = scratch("reject_line");
  write_file(dir / "r.col", col_file({{0, 1, 0, 100, 10, 10}, {1, 0, 2, 30, 3, 12}, {1, 1, 1, 10, 1, 80}}));
  write_file(dir / "k.red", "TITLE t\nINPFIL r.col\nOUTFIL kk\nHKL_T 4\nSPGR P 21/c\n");
  ASSERT_EQ(run_sorvik(dir, {"k"}).status, 0);
  // Comparing the whole file also shows that no second line is written: (1 0 2) meets the glide
  // condition of an even l and (1 1 1) is under no condition, so neither is rejected.
  EXPECT_EQ(read_file(dir / "kk.rej"),
            "   0   1   0     100.000      10.000   10.00    0.00    0.00    0.00           1\n");
}

// A deterministic pseudo-random sequence in [0, 1).
struct Lcg {
  // The seed is fixed and each test makes its own generator, so a failing data set comes back
  // unchanged on the next run.
  unsigned long long x = 12345;
  double next() {
    // The product is meant to wrap: unsigned arithmetic works modulo 2^64.
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 then keeps the
    // result below 1.
    return static_cast<double>(x >> 11) / 9007199254740992.0;
  }
};

// Key of the class of h under the operators of 2/m (b unique) with Friedel's law.
std::array<int, 3> class_key(int h, int k, int l) {
  // The largest triple in lexicographic order stands for the class, so each member gives the same
  // key. For (-1 2 3) the candidates are (-1 2 3), (1 2 -3), (1 -2 -3) and (-1 -2 3), and the key
  // is (1 2 -3).
  std::array<int, 3> best{h, k, l};
  for (const std::array<int, 3>& e : std::vector<std::array<int, 3>>{{h, k, l}, {-h, k, -l}, {-h, -k, -l}, {h, -k, l}})
    if (e > best) best = e;
  return best;
}

TEST(SorvikAveraging, MergedValuesAndAgreementAgainstBruteForce) {
  // Unique reflections of a monoclinic cell, each measured 1 to 4 times at random equivalents.
  Lcg rnd;
  std::string hkl;
  struct Member {
    double i, s;
  };
  std::map<std::array<int, 3>, std::vector<Member>> truth;
  for (int n = 0; n < 150; ++n) {
    // The product lies in [0, 7) and is cut to 0 .. 6, so each index runs from -3 to 3.
    const int h = static_cast<int>(rnd.next() * 7) - 3, k = static_cast<int>(rnd.next() * 7) - 3,
              l = static_cast<int>(rnd.next() * 7) - 3;
    if (h == 0 && k == 0 && l == 0) continue;
    const auto key = class_key(h, k, l);
    // A class drawn again is skipped; otherwise copies made from two different base intensities
    // would land in one group.
    if (truth.count(key)) continue;
    const double base = 50 + 1000 * rnd.next();
    const int copies = 1 + static_cast<int>(rnd.next() * 4);
    for (int c = 0; c < copies; ++c) {
      // h and l share one sign and k has its own, so the four combinations are exactly the four
      // equivalents that class_key compares.
      const int sign_h = rnd.next() < 0.5 ? 1 : -1, sign_k = rnd.next() < 0.5 ? 1 : -1;
      // The values as the file holds them (4 decimals).
      const double i = std::round(base * (0.8 + 0.4 * rnd.next()) * 1e4) / 1e4;
      // Intensities are at least 0.8 * 50 = 40 and sigmas at least 2, far above the floors for
      // values of 0 or below, so the brute-force sums need not copy that step.
      const double s = std::round((2 + 20 * rnd.next()) * 1e4) / 1e4;
      truth[key].push_back({i, s});
      char buf[96];
      std::snprintf(buf, sizeof buf, "%d %d %d %.4f %.4f\n", sign_h * key[0], sign_k * key[1], sign_h * key[2], i, s);
      hkl += buf;
    }
  }
  for (const bool stat : {false, true}) {
    SCOPED_TRACE(stat ? "statistical sigma" : "larger of spread and mean sigma");
    const fs::path dir = scratch("brute");
    write_file(dir / "m.hkl", hkl);
    // The copies vary by up to 20 % about their base, so a WARN of 0.15 lets groups fall on both
    // sides of the limit.
    write_file(dir / "m.red", std::string("TITLE brute force\nINPFIL m.hkl\nOUTFIL mm\nSPGR P 1 2/m 1\n"
                                          "CELL 5.1 6.3 7.2 90 103.5 90\nWAVE 1.2\nWARN 0.15\n") +
                                  (stat ? "STATI\n" : ""));
    const Run_Result r = run_sorvik(dir, {"m"});
    ASSERT_EQ(r.status, 0) << r.screen;
    const auto got = read_int(dir / "mm.int");
    // P 1 2/m 1 has no systematic absences, so every class generated must come out as one row.
    ASSERT_EQ(got.size(), truth.size());
    double sum_d = 0, sum_i = 0, num_w = 0, den_w = 0, sum_sig = 0;
    for (const Int_Line& g : got) {
      // The row may carry the indices of any member of the class, so it is looked up by its key
      // and not by h, k, l as written.
      const auto key = class_key(g.h, g.k, g.l);
      ASSERT_TRUE(truth.count(key)) << g.h << " " << g.k << " " << g.l;
      const auto& m = truth.at(key);
      double sw = 0, swi = 0, s2 = 0, s1 = 0;
      for (const Member& x : m) {
        sw += 1 / (x.s * x.s);
        swi += x.i / (x.s * x.s);
        s2 += x.s * x.s;
        s1 += x.s;
      }
      const double mean = swi / sw;
      double var = 0;
      bool dubious = false;
      for (const Member& x : m) {
        // The weights are divided by their sum. A class measured once has a spread of 0, and both
        // formulas below then return its own sigma.
        var += (1 / (x.s * x.s)) / sw * (x.i - mean) * (x.i - mean);
        dubious = dubious || std::fabs(mean - x.i) / mean > 0.15;
      }
      const double sigma = stat ? std::sqrt(s2) / m.size() : std::max(std::sqrt(var), s1 / m.size());
      EXPECT_NEAR(g.intensity, mean, 6e-5);
      EXPECT_NEAR(g.sigma, sigma, 6e-5);
      EXPECT_EQ(g.dubious, dubious);
      sum_sig += sigma;
      // Must stay after the sum of sigmas: a class measured once counts in the average sigma but
      // not in the agreement factors, where its zero deviation would only enlarge the
      // denominators.
      if (m.size() < 2) continue;
      for (const Member& x : m) {
        sum_d += std::fabs(mean - x.i);
        sum_i += x.i;
        // The factor 1/sw makes the weights of each group add up to 1, so a group with small
        // sigmas does not outweigh the others in the weighted factor.
        num_w += (1 / sw) * (mean - x.i) * (mean - x.i) / (x.s * x.s);
        den_w += (1 / sw) * x.i * x.i / (x.s * x.s);
      }
    }
    EXPECT_NEAR(value_after(r.screen, " => R-internal for equivalent reflections (%): "), 100 * sum_d / sum_i, 0.005);
    EXPECT_NEAR(value_after(r.screen, " => R-weighted for equivalent reflections (%): "),
                100 * std::sqrt(num_w / den_w), 0.005);
    EXPECT_NEAR(value_after(r.screen, " => Average sigma for equivalent reflections : "), sum_sig / got.size(), 0.005);
    EXPECT_EQ(value_after(r.screen, " => Number of valid independent   reflections: "), static_cast<double>(got.size()));
  }
}

// Thousands of reflections at one angle, all in one window of the grouping: each class of m-3m
// still forms one group whose mean is the weighted mean of all its members.
TEST(SorvikAveraging, ManyReflectionsAtOneAngleGroupByClass) {
  Lcg rnd;
  std::map<std::array<int, 3>, std::vector<std::pair<double, double>>> truth;  // |h| sorted -> (I, sigma)
  std::vector<Obs> obs;
  for (int n = 0; n < 3000; ++n) {
    std::array<int, 3> h{};
    for (int& x : h) x = static_cast<int>(rnd.next() * 13) - 6;
    if (h == std::array<int, 3>{0, 0, 0}) continue;
    // In m-3m every permutation and every change of sign of the indices is an equivalent, so the
    // sorted absolute values name the class: (1 -3 2) and (-2 1 3) both give (1 2 3).
    std::array<int, 3> key{std::abs(h[0]), std::abs(h[1]), std::abs(h[2])};
    std::sort(key.begin(), key.end());
    // Rounded to two decimals because col_file writes no more; the expected means are then built
    // from the same numbers that the program reads.
    const double i = std::round((100 + 900 * rnd.next()) * 100) / 100, s = std::round((1 + 9 * rnd.next()) * 100) / 100;
    // The angle is written as 10 for all of them whatever their indices, so only the symmetry can
    // tell the classes apart.
    obs.push_back({h[0], h[1], h[2], i, s, 10.0});
    truth[key].push_back({i, s});
  }
  const fs::path dir = scratch("one_angle");
  write_file(dir / "a.col", col_file(obs));
  write_file(dir / "a.red", "TITLE one angle\nINPFIL a.col\nOUTFIL aa\nHKL_T 4\nSPGR P m -3 m\n");
  const Run_Result r = run_sorvik(dir, {"a"});
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto got = read_int(dir / "aa.int");
  ASSERT_EQ(got.size(), truth.size());
  std::set<std::array<int, 3>> seen;
  for (const Int_Line& g : got) {
    std::array<int, 3> key{std::abs(g.h), std::abs(g.k), std::abs(g.l)};
    std::sort(key.begin(), key.end());
    // Together with the equal counts above, a key never seen twice means that each class has
    // exactly one row.
    ASSERT_TRUE(seen.insert(key).second) << g.h << " " << g.k << " " << g.l << ": two groups of one class";
    double sw = 0, swi = 0;
    for (const auto& [i, s] : truth.at(key)) {
      sw += 1 / (s * s);
      swi += i / (s * s);
    }
    EXPECT_NEAR(g.intensity, swi / sw, 6e-5) << g.h << " " << g.k << " " << g.l;
  }
}

TEST(SorvikAveraging, SatellitesAndFundamentalsStaySeparate) {
  // (1,0,0) and the satellite (1,0,0) + k at the same angle: two groups, the satellite carrying
  // its integer part and arm in the .int file.
  const fs::path dir = scratch("kvec");
  // With k = (0 0 0.5) the third and fourth lines are the satellites (1 0 0) + k and (-1 0 0) - k,
  // a Friedel pair like the first two lines.
  write_file(dir / "s.hkl", "1 0 0 100 10\n-1 0 0 100 10\n1 0 0.5 40 4\n-1 0 -0.5 44 4\n0 0 3 10 1\n");
  write_file(dir / "s.red", "TITLE satellites\nINPFIL s.hkl\nOUTFIL ss\nSPGR P -1\nCELL 5 5 20 90 90 90\n"
                            "WAVE 1.0\nKVEC 0 0 0.5\n");
  const Run_Result r = run_sorvik(dir, {"s"});
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto lines = lines_of(read_file(dir / "ss.int"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], "(3i4,i5,2F14.4,i5,4f8.2)");
  // The fourth line starts with the number of propagation vectors, which take one line each, so
  // the reflections begin at index 4 + nk.
  const int nk = std::stoi(lines[3].substr(0, 6));
  ASSERT_GE(nk, 1);
  std::map<std::string, double> rows;  // "h k l arm" -> mean
  for (std::size_t i = 4 + nk; i < lines.size(); ++i) {
    const std::string& s = lines[i];
    // By the format line checked above, the indices and the arm take 3 * 4 + 5 = 17 columns and
    // the mean the next 14. Two rows with the same indices and arm would fall on one key and lower
    // the count.
    rows[s.substr(0, 17)] = std::stod(s.substr(17, 14));
  }
  ASSERT_EQ(rows.size(), 3u) << read_file(dir / "ss.int");
  EXPECT_NEAR(rows.at("   1   0   0    0"), 100.0, 1e-4);
  // Both satellites belong to one arm (k and -k are equivalent here), averaged together.
  double satellite = -1;
  for (const auto& [key, mean] : rows)
    if (key.substr(12) != "    0") satellite = mean;
  // Equal sigmas of 4 make this (2.5 + 2.75) / 0.125 = 42, the plain mean of 40 and 44; a
  // satellite left on its own would give 40 or 44.
  EXPECT_NEAR(satellite, (40.0 / 16 + 44.0 / 16) / (2.0 / 16), 1e-4);
  EXPECT_NE(read_file(dir / "ss.out").find(" => Input propagation vector:   0.0000  0.0000  0.5000"), std::string::npos);
}

}  // namespace

namespace {

using namespace sorvik_tests;

TEST(SorvikAveraging, TransformedPropagationVectorAndProgress) {
  const fs::path dir = scratch("kvec_trans");
  write_file(dir / "s.hkl", "1 0 0 100 10\n1 0 0.25 40 4\n0 0 1 10 1\n");
  // The matrix doubles l, so k goes from 0.25 to 0.5 and the satellite from (1 0 0.25) to (1 0
  // 0.5). Both must change together, or the satellite would no longer fit its vector.
  write_file(dir / "s.red", "TITLE\nINPFIL s.hkl\nOUTFIL ss\nSPGR P -1\nCELL 5 5 20 90 90 90\nWAVE 1.0\n"
                            "KVEC 0 0 0.25\nTRANSF 1 0 0 0 1 0 0 0 2\n");
  const Run_Result r = run_sorvik(dir, {"s"});
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string out = read_file(dir / "ss.out");
  const std::size_t in = out.find(" => Input propagation vector:   0.0000  0.0000  0.2500");
  const std::size_t tr = out.find(" => Transformed propagation vector:   0.0000  0.0000  0.5000");
  ASSERT_NE(in, std::string::npos) << out;
  ASSERT_NE(tr, std::string::npos) << out;
  EXPECT_LT(in, tr);
  EXPECT_NE(out.find("         (Lnew)     (   0.00   0.00   2.00 )   (Lold)"), std::string::npos);
  // The satellite (1 0 0.5) after the transformation belongs to the arm of the transformed k.
  EXPECT_NE(read_file(dir / "ss.int").find("   1   0   0    1       40.0000"), std::string::npos) << read_file(dir / "ss.int");

  // Progress every max(100, n / 60) reflections: with 6000, every 100.
  std::string many;
  // h repeats after 7 steps, k after 77 and l grows once per 77, so all 6000 triples differ. h
  // stays positive, so no two of them are a Friedel pair either.
  for (int i = 0; i < 6000; ++i) many += std::to_string(1 + i % 7) + " " + std::to_string(i / 7 % 11) + " " + std::to_string(i / 77) + " 100 10\n";
  const fs::path d2 = scratch("progress");
  write_file(d2 / "p.hkl", many);
  // The wavelength has to be this short for l up to 77: with a cell edge of 5 the largest
  // sin(theta) is about 0.1 * 78 / 10 = 0.78, while a wavelength of 1 would put it far above 1.
  write_file(d2 / "p.red", "TITLE\nINPFIL p.hkl\nOUTFIL pp\nSPGR P 1\nCELL 5 5 5 90 90 90\nWAVE 0.1\n");
  const Run_Result p = run_sorvik(d2, {"p"});
  ASSERT_EQ(p.status, 0);
  EXPECT_NE(p.screen.find("=> Reflection:       100\n"), std::string::npos);
  EXPECT_NE(p.screen.find("=> Reflection:      6000\n"), std::string::npos);
  // 6000 / 60 equals the minimum of 100, so a line at 50 would mean that the step was smaller than
  // either gives.
  EXPECT_EQ(p.screen.find("=> Reflection:        50\n"), std::string::npos);
}

}  // namespace
