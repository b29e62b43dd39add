// The 9W6 single-crystal scan layout: the census of the scans, the header values, the records of
// each kind as written, and the line and kind of each fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns/ksx_layout_sc_scans.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

// A scan as the diffractometer writes it: FILE line, six header lines, the hkl line, the records.
std::string scan(const std::string& count, const std::string& kind_line, const std::string& hkl_line,
                 const std::vector<std::string>& records) {
  std::string s = "FILE d9w6_0123.dat 28-Dec-26 05:59\n"
                  " scan of reflection\n " +
                  count + " points   step 0.02\n monitor counting\n" + kind_line +
                  "\n temperature 10.0 K\n omega  chi  phi\n" + hkl_line + "\n";
  for (const std::string& r : records) s += r + "\n";
  return s;
}

TEST(ScScanLayout, ScansOfEachKindAsWritten) {
  // A Q scan with fields with and without decimal points, then an omega scan the file cuts short.
  const std::string text =
      "9W6 run 2026/12\n" +
      scan("3", " scan type : 0", " 12.00 34.50 -6.25 90.00  1.000  0.000 -2.000",
           {"  1000 -0.250 -2000   120  10000", "  1.000    0.0 -2.000   250  20000", "  1.000  0.250 -2.000    90   9999"}) +
      "end of scan\n" +
      scan("4", " scan type :2 omega", "1 2 3 4 0 2 0", {"1 1234 0 0 57", "2 1244 0 0 64"});
  pl::Buffer_Source source(text, "scans.dat");
  pl::Sc_Scan_Census census;
  pl::Layout_Failure f;
  ASSERT_TRUE(pl::count_sc_scans(source, census, f));
  EXPECT_EQ(census.scans, 2);
  EXPECT_EQ(census.largest, 4);

  source.rewind();
  std::vector<pl::Sc_Scan> scans;
  ASSERT_TRUE(pl::read_sc_scans(source, scans, f)) << f.line << " " << f.key;
  ASSERT_EQ(scans.size(), 2u);
  const pl::Sc_Scan& q = scans[0];
  EXPECT_EQ(q.title, "FILE d9w6_0123.dat 28-Dec-26 05:59");
  EXPECT_EQ(q.title_line, 2);
  EXPECT_EQ(q.count, 3);
  EXPECT_EQ(q.kind, 0);
  EXPECT_EQ(q.hkl, (std::array<double, 3>{1.0, 0.0, -2.0}));
  ASSERT_EQ(q.records.size(), 3u);
  EXPECT_EQ(q.records[0].v, (std::array<double, 5>{1.0, -0.25, -2.0, 120, 10000}));  // 3 implied decimals
  EXPECT_EQ(q.records[1].v, (std::array<double, 5>{1.0, 0.0, -2.0, 250, 20000}));
  EXPECT_EQ(q.records[2].line, 12);
  EXPECT_DOUBLE_EQ(q.records[2].v[4], 9999);

  const pl::Sc_Scan& w = scans[1];
  EXPECT_EQ(w.title_line, 14);
  EXPECT_EQ(w.kind, 2);
  EXPECT_EQ(w.count, 4);
  EXPECT_EQ(w.hkl, (std::array<double, 3>{0, 2, 0}));
  ASSERT_EQ(w.records.size(), 2u);  // the end of the file ends the scan
  EXPECT_EQ(w.records[1].v, (std::array<double, 5>{2, 1244, 0, 0, 64}));
  EXPECT_EQ(w.records[1].line, 23);
}

TEST(ScScanLayout, KindDefaultsAndTheRecordLength) {
  // No integer after the colon reads as kind 0; a FILE line is kept up to its 132nd character,
  // and a record whose count lies beyond it has only four readings.
  const std::string long_title = "FILE " + std::string(140, 'a');
  std::string text = scan("1", " kind: step", "0 0 0 0 1 1 1", {"  1.000  1.000  1.100    10    100"});
  text.replace(0, text.find('\n'), long_title);
  text += scan("1", " scan type : 1", "0 0 0 0 2 0 0", {"1000 0 0 0" + std::string(130, ' ') + "25"});
  pl::Buffer_Source source(text, "s.001");
  std::vector<pl::Sc_Scan> scans;
  pl::Layout_Failure f;
  EXPECT_FALSE(pl::read_sc_scans(source, scans, f));
  ASSERT_EQ(scans.size(), 2u);
  EXPECT_EQ(scans[0].kind, 0);
  EXPECT_EQ(scans[0].title, long_title.substr(0, 132));
  EXPECT_EQ(scans[1].kind, 1);
  EXPECT_TRUE(scans[1].records.empty());  // the scan with its fault is kept, without the record
  EXPECT_EQ(f.code, pl::Failure_Code::Bad_Value);
  EXPECT_EQ(f.line, 18);
  EXPECT_EQ(f.key, "record");
}

TEST(ScScanLayout, FaultsNameTheirLine) {
  const std::string hkl = "0 0 0 0 1 1 1", kind1 = " scan type : 1";
  struct Row {
    std::string text;
    pl::Failure_Code code;
    int line;
    const char* key;
    std::size_t scans_kept;
  };
  const Row rows[] = {
      {"FILE\n 1\n 3 points\n", pl::Failure_Code::End_Of_File, 4, "header", 0},
      {scan("x", kind1, hkl, {}), pl::Failure_Code::Bad_Value, 3, "N", 0},
      {scan("-2", kind1, hkl, {}), pl::Failure_Code::Bad_Value, 3, "N", 0},
      {scan("1", " scan type 1", hkl, {"1 2 3 4 5"}), pl::Failure_Code::Missing_Key, 5, ":", 0},
      {scan("1", " scan type : 3", hkl, {"1 2 3 4 5"}), pl::Failure_Code::Unknown_Type, 5, "3", 0},
      {scan("1", " scan type : -1", hkl, {"1 2 3 4 5"}), pl::Failure_Code::Unknown_Type, 5, "-1", 0},
      {scan("1", kind1, "0 0 0 0 1 1", {"1 2 3 4 5"}), pl::Failure_Code::Bad_Value, 8, "hkl", 0},
      {scan("1", kind1, "0 0 0 0 1 nan 1", {"1 2 3 4 5"}), pl::Failure_Code::Not_Finite, 8, "hkl", 0},
      {scan("2", kind1, hkl, {"1 2 3 4 5", "1 2 x 4 5"}), pl::Failure_Code::Bad_Value, 10, "record", 1},
      {scan("1", kind1, hkl, {"1 2 3 4 inf"}), pl::Failure_Code::Not_Finite, 9, "record", 1},
      {scan("1", " scan type : 0", hkl, {"  1.000  1.000  1.100   ten    100"}), pl::Failure_Code::Bad_Value, 9,
       "record", 1},
      {scan("1", " scan type : 0", hkl, {"  1.000  1.000  1.100    10    NaN"}), pl::Failure_Code::Not_Finite, 9,
       "record", 1},
      {scan("1", kind1, hkl, {"1 2 3 4 5"}) + scan("1", kind1, hkl, {"1 2 3 4 x"}), pl::Failure_Code::Bad_Value, 18,
       "record", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pl::Buffer_Source source(r.text, "bad.dat");
    std::vector<pl::Sc_Scan> scans;
    pl::Layout_Failure f;
    EXPECT_FALSE(pl::read_sc_scans(source, scans, f));
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(f.line, r.line);
    EXPECT_EQ(f.key, r.key);
    EXPECT_EQ(scans.size(), r.scans_kept);
  }
}

TEST(ScScanLayout, CensusFaults) {
  struct Row {
    const char* text;
    pl::Failure_Code code;
    int line;
  };
  const Row rows[] = {
      {"head\nFILE a\n 1\n", pl::Failure_Code::End_Of_File, 4},
      {"FILE a\n 1\n points\n", pl::Failure_Code::Bad_Value, 3},
      {"FILE a\n 1\n 2.5 points\n", pl::Failure_Code::Bad_Value, 3},
      {"FILE a\n 1\n 1\nFILE b\n 1\n -1\n", pl::Failure_Code::Bad_Value, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pl::Buffer_Source source(r.text, "bad.dat");
    pl::Sc_Scan_Census census;
    pl::Layout_Failure f;
    EXPECT_FALSE(pl::count_sc_scans(source, census, f));
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(f.line, r.line);
    EXPECT_EQ(f.key, "N");
  }
  // Lines outside scans, "file" in another case among them, are no scans.
  pl::Buffer_Source none("file list\n FILE indented\n", "none.dat");
  pl::Sc_Scan_Census census;
  pl::Layout_Failure f;
  ASSERT_TRUE(pl::count_sc_scans(none, census, f));
  EXPECT_EQ(census.scans, 0);
}

}  // namespace
