// The multi-counter raw scan parser: one pattern per counter on the shifted angles, records run
// over several lines, the first incomplete record ending the scan, damaged headers refused.
#include <gtest/gtest.h>

#include "patterns/ksx_layout_multicounter.h"
#include "prf_cases.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

pl::Multicounter_Scan parse(const std::string& text) {
  pl::Buffer_Source s(text, "scan.7w4");
  return pl::read_multicounter_scan(s);
}

TEST(LayoutMulticounter, EveryCaseReadsToTheCountsWritten) {
  for (const prf_cases::Counter_Case& c : prf_cases::counter_cases()) {
    SCOPED_TRACE(c.name);
    const pl::Multicounter_Scan s = parse(c.text);
    ASSERT_TRUE(s.ok()) << s.failure.key;
    ASSERT_EQ(s.counter_count, c.counters);
    ASSERT_EQ(s.counters.size(), static_cast<std::size_t>(c.counters));
    EXPECT_EQ(s.angles.size(), static_cast<std::size_t>(c.npts));
    for (const pl::Layout_Result& r : s.counters) {
      EXPECT_EQ(r.points(), static_cast<std::size_t>(c.npts));
      ASSERT_TRUE(r.wavelength1.has_value());
      EXPECT_DOUBLE_EQ(*r.wavelength1, c.wavelength);
    }
    for (const auto& p : c.points) {
      const pl::Layout_Result& r = s.counters[static_cast<std::size_t>(p.counter - 1)];
      EXPECT_NEAR(r.x[static_cast<std::size_t>(p.index)], p.x, 1e-9) << p.counter;
      EXPECT_DOUBLE_EQ(r.y[static_cast<std::size_t>(p.index)], p.y) << p.counter;
    }
  }
}

TEST(LayoutMulticounter, EfficienciesTemperatureAndTheEndOfTheRecords) {
  const auto cases = prf_cases::counter_cases();
  const pl::Multicounter_Scan twenty = parse(cases[0].text);
  EXPECT_TRUE(twenty.efficiencies.empty()) << "a line 4 without 50 numbers gives none";
  EXPECT_DOUBLE_EQ(*twenty.counters[0].t_sample, 298.0);  // the last complete record's
  EXPECT_GT(twenty.stop_line, 12);                          // the record cut short
  const pl::Multicounter_Scan fifty = parse(cases[1].text);
  ASSERT_EQ(fifty.efficiencies.size(), 50u);
  EXPECT_DOUBLE_EQ(fifty.efficiencies[49], 1.05);
  EXPECT_EQ(fifty.stop_line, 0);
  // A record with an item that is no number ends the scan there.
  std::string text = prf_cases::detail::counter_scan(20, 3, false, nullptr);
  text = prf_cases::detail::with_line(text, 15, "  10.100     101     abc");
  const pl::Multicounter_Scan cut = parse(text);
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut.angles.size(), 1u);
  EXPECT_EQ(cut.stop_line, 15);
}

TEST(LayoutMulticounter, DamagedHeadersStopAtTheirLine) {
  for (const prf_cases::Counter_Case& c : prf_cases::counter_cases())
    for (const prf_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(d.name);
      const pl::Multicounter_Scan s = parse(d.text);
      EXPECT_FALSE(s.ok());
      EXPECT_EQ(s.failure.line, d.line);
    }
  EXPECT_EQ(parse("").failure.line, 1);
}

}  // namespace
