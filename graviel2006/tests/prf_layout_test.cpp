// The profile result files and multi-counter scans both plotting programs must read alike, read
// here through this program's readers: the points, reflections and axis of each layout, and damaged files refused.
#include <memory>
#include <cmath>

#include "graviel2006/io/prf_file.h"
#include "graviel2006/io/raw_scan.h"
#include "graviel2006_test_support.h"
#include "patterns/tests/prf_cases.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

// This program reads every profile that is not time of flight, an energy-dispersive one too, as a
// 2theta profile.
std::string axis_of(prf_cases::Axis a) { return a == prf_cases::Axis::Time_Of_Flight ? "TOF" : "2theta"; }

// One session and one case.prf serve the whole table. Each case overwrites the file and reads it
// into a fresh pattern and record, so no value of an earlier case can satisfy a later check.
TEST(PrfLayouts, EveryLayoutGivesTheCaseResult) {
  Session session("prf_layouts_table", {}, false);
  Graviel2006_Job& G = session.G;
  for (const prf_cases::Case& c : prf_cases::all()) {
    SCOPED_TRACE(c.name);
    write_file(session.dir / "case.prf", c.text);
    Diffraction_Pattern p;
    Profile_Display_Record r;
    // Starts as true so that a reader which never sets the flag fails the check below; the
    // damaged-file tests start from false for the same reason.
    bool error = true;
    std::string message;
    Read_PRF_File(G, (session.dir / "case.prf").string(), p, r, error, message);
    // A file for IGOR is refused by this program.
    if (c.name == "IGOR waves") {
      EXPECT_TRUE(error);
      EXPECT_EQ(message, "ERROR: file type IGOR");
      continue;
    }
    // An ASSERT leaves the whole test, so the cases after a failing one are not run. Going on
    // would be unsound: the loops below index the arrays on the strength of this read and its
    // point count.
    ASSERT_FALSE(error) << message;
    ASSERT_EQ(p.npts, c.npts);
    EXPECT_EQ(r.nrefl, c.nrefl);
    EXPECT_EQ(r.nphases, c.nphases);
    // The single crystal case is the exception to axis_of: its scat_var must be "mono", whatever
    // axis the case names.
    const bool crystal = c.name == "single crystal";
    EXPECT_EQ(p.scat_var, crystal ? "mono" : axis_of(c.axis));
    // A wavelength of 0 in the case means there is none to compare.
    if (c.lambda1 != 0.0) {
      EXPECT_DOUBLE_EQ(p.wavelength1, c.lambda1);
    }
    for (const auto& q : c.points) {
      const auto i = static_cast<std::size_t>(q.index);
      EXPECT_NEAR(p.x[i], q.x, 1e-6) << q.index;
      EXPECT_NEAR(p.y[i], q.yobs, 1e-6) << q.index;
      EXPECT_NEAR(p.ycalc[i], q.ycalc, 1e-6) << q.index;
    }
    for (const auto& f : c.reflections) {
      const auto j = static_cast<std::size_t>(f.index);
      // at() throws on a reflection index past the end, which fails the test instead of reading
      // stray memory.
      EXPECT_NEAR(r.refl_pos.at(j), f.position, 1e-6) << f.index;
      // Phase 0 in the table leaves the phase unchecked, as an empty hkl does the label.
      if (f.phase != 0) {
        EXPECT_EQ(r.refl_phase.at(j), f.phase) << f.index;
      }
      if (!f.hkl.empty()) {
        // Skips the label's first character and compares the next 11, positions 1 to 11, so blanks
        // within f.hkl count.
        EXPECT_EQ(r.refl_label.at(j).substr(1, 11), f.hkl) << f.index;
      }
    }
  }
}

TEST(PrfLayouts, DamagedFilesAreRefused) {
  Session session("prf_layouts_damaged", {}, false);
  Graviel2006_Job& G = session.G;
  for (const prf_cases::Case& c : prf_cases::all())
    for (const prf_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(c.name + ": " + d.name);
      write_file(session.dir / "broken.prf", d.text);
      Diffraction_Pattern p;
      Profile_Display_Record r;
      bool error = false;
      std::string message;
      Read_PRF_File(G, (session.dir / "broken.prf").string(), p, r, error, message);
      EXPECT_TRUE(error);
      EXPECT_FALSE(message.empty());
    }
}

TEST(PrfLayouts, MultiCounterScansGiveTheCaseResult) {
  Session session("counter_layouts_table", {}, false);
  Graviel2006_Job& G = session.G;
  G.Store.Raw_Efficiency_Flag = false;  // the counts as written
  for (const prf_cases::Counter_Case& c : prf_cases::counter_cases()) {
    SCOPED_TRACE(c.name);
    write_file(session.dir / "case.7w4", c.text);
    // The reader must replace 50 with the number of counters it finds, which is compared below.
    int detectors = 50, profiles = 0;
    bool error = true;
    std::string message;
    Read_Raw_Multidetector(G, (session.dir / "case.7w4").string(), detectors, profiles, error, message);
    ASSERT_FALSE(error) << message;
    ASSERT_EQ(detectors, c.counters);
    ASSERT_EQ(profiles, c.counters);
    // Slots count from 1, one per counter, while q.index goes unshifted into the zero-based
    // arrays.
    for (int j = 1; j <= c.counters; ++j) {
      ASSERT_EQ(Slot(G, j).pattern.npts, c.npts) << j;
      EXPECT_DOUBLE_EQ(Slot(G, j).pattern.wavelength1, c.wavelength);
    }
    for (const auto& q : c.points) {
      const Diffraction_Pattern& p = Slot(G, q.counter).pattern;
      EXPECT_NEAR(p.x[static_cast<std::size_t>(q.index)], q.x, 1e-9) << q.counter;
      EXPECT_DOUBLE_EQ(p.y[static_cast<std::size_t>(q.index)], q.y) << q.counter;
    }
    for (const prf_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(d.name);
      write_file(session.dir / "broken.7w4", d.text);
      int n = 50, count = 0;
      bool failed = false;
      std::string text;
      Read_Raw_Multidetector(G, (session.dir / "broken.7w4").string(), n, count, failed, text);
      EXPECT_TRUE(failed);
      EXPECT_EQ(count, 0);
      EXPECT_NE(text.find("line #" + std::to_string(d.line)), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace graviel2006::testing
