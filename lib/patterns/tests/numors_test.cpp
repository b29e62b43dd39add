// Numor records, blocks, the readers by instrument, the data tree and the conversion to patterns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "numor_layouts.h"
#include "pattern_test_support.h"
#include "patterns/ksx_instrm_data.h"

namespace fs = std::filesystem;
using namespace KSX_Instrm_Data;
using namespace numor_layouts;

namespace {

std::string numor_file(const std::string& name, const std::vector<std::string>& lines) {
  const fs::path p = pattern_tests::scratch() / "numors" / name;
  write_lines(p, lines);
  return p.string();
}

// ---- Records ----

TEST(NumorRecords, InitialiserAllocatesOnlyWithFramesAndPositiveSizes) {
  Powder_Numor_Type n;
  Init_Powder_Numor(n, 2, 64, std::nullopt);
  EXPECT_EQ(n.n_angles, 2);
  EXPECT_EQ(n.n_pixels, 64);
  EXPECT_TRUE(n.counts.empty());
  EXPECT_TRUE(n.frame_values.empty());
  n.title = "old";
  Init_Powder_Numor(n, 0, 1600, 3);
  EXPECT_TRUE(n.title.empty());
  EXPECT_TRUE(n.frame_values.empty());
  EXPECT_EQ(n.counts.extent(1), 1600);
  EXPECT_EQ(n.counts.extent(2), 3);

  std::vector<SXTAL_Numor_Type> list;
  Alloc_SXTAL_Numors(5, 64, 2, 9, list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[4].counts.extent(1), 64);
  EXPECT_EQ(list[4].frame_values.extent(1), 2);
  EXPECT_EQ(list[4].frame_values.extent(2), 9);
  Alloc_SXTAL_Numors(0, std::nullopt, std::nullopt, std::nullopt, list);
  EXPECT_TRUE(list.empty());
}

// ---- Blocks ----

TEST(NumorBlocks, CountsAndTableOfAFile) {
  const auto lines = join({r_block(1), a_block("x"), a_block("y"), s_block(), f_block({1}), f_block({2}),
                           f_block({3}), f_block({4}), f_block({5}), f_block({6}), int_block('J', {1, 2})});
  Count_Numor_Blocks(lines, static_cast<int>(lines.size()));
  EXPECT_EQ(Block_Counts, (std::array<int, 7>{1, 2, 1, 6, 0, 1, 0}));
  Locate_Numor_Blocks(lines, static_cast<int>(lines.size()));
  EXPECT_EQ(Block_Lines.extent(2), 6);
  // Two F blocks in a row: the first ends before the second marker; the J block ends the file.
  EXPECT_EQ(Block_Lines(4, 1, 2) + 1, Block_Lines(4, 2, 1));
  EXPECT_EQ(Block_Lines(6, 1, 2), static_cast<int>(lines.size()));
  // A marker followed by other characters is still a marker.
  std::vector<std::string> l2 = {"RRRRRRRRRRabc"};
  Count_Numor_Blocks(l2, 1);
  EXPECT_EQ(Block_Counts[0], 1);
}

TEST(NumorBlocks, ValuesOfFIAndJBlocks) {
  auto lines = f_block(ramp(12)).lines;
  Read_F_Block(lines, 1, static_cast<int>(lines.size()));
  ASSERT_EQ(N_Block_Reals, 12);
  EXPECT_DOUBLE_EQ(Block_Reals[10], 11.0);
  EXPECT_DOUBLE_EQ(Block_Reals[11], 12.0);
  // Only two of the three data lines: the last line's two values land at 6 and 7.
  lines.pop_back();
  lines.back() = fixfmt::E(6, 16, 8) + fixfmt::E(7, 16, 8) + fixfmt::E(8, 16, 8);
  Read_F_Block(lines, 1, static_cast<int>(lines.size()));
  EXPECT_DOUBLE_EQ(Block_Reals[5], 6.0);
  EXPECT_DOUBLE_EQ(Block_Reals[6], 7.0);
  EXPECT_DOUBLE_EQ(Block_Reals[7], 0.0);

  auto j = int_block('J', {1, 2, 3, 4, 5, 6, 7, 8, 9}).lines;
  Read_J_Block(j, 1, static_cast<int>(j.size()));
  ASSERT_EQ(N_Block_Ints, 9);
  EXPECT_EQ(Block_Ints[8], 9);
  auto i0 = int_block('I', {}).lines;
  Read_I_Block(i0, 1, 2);
  EXPECT_EQ(N_Block_Ints, 0);
  EXPECT_TRUE(Block_Ints.empty());
  // A real that is not finite is refused with its line.
  auto nan_block = f_block(ramp(12)).lines;
  nan_block[3] = fixfmt::E(6, 16, 8) + std::string(13, ' ') + "NaN";
  Reset_Instrm_Data_Error();
  Read_F_Block(nan_block, 1, static_cast<int>(nan_block.size()));
  EXPECT_TRUE(Instrm_Data_Error);
  EXPECT_EQ(Instrm_Data_Error_Text, " A value of the block at line 4 is not a finite number");
  EXPECT_EQ(N_Block_Reals, 0);
  // The wrong kind of block.
  Reset_Instrm_Data_Error();
  Read_F_Block(j, 1, static_cast<int>(j.size()));
  EXPECT_TRUE(Instrm_Data_Error);
  EXPECT_EQ(Instrm_Data_Error_Text, " A bad Block Type has been found");
  // A count larger than the block's lines can hold is refused, not allocated.
  std::vector<std::string> huge = {marker('I'), count_line({99999999, 0}), "       1"};
  Read_I_Block(huge, 1, 3);
  EXPECT_TRUE(Instrm_Data_Error);
  EXPECT_EQ(N_Block_Ints, 0);
  // So is a count of text lines beyond the lines of the file: it gets as many as the file has.
  Reset_Instrm_Data_Error();
  std::vector<std::string> texts = {marker('I'), count_line({1, 99999999}), "note", "       1"};
  Read_I_Block(texts, 1, 4);
  EXPECT_EQ(N_Block_Text, 4);
  EXPECT_EQ(Block_Text.size(), 4u);
  EXPECT_EQ(Block_Text[0], "note");
}

TEST(NumorBlocks, TextsOfAAndRBlocks) {
  auto a = a_block(std::string(80, 'x') + std::string(80, 'y')).lines;
  int n = 0;
  std::string text;
  Read_A_Block(a, 1, static_cast<int>(a.size()), n, text, 1024);
  EXPECT_EQ(n, 160);
  EXPECT_EQ(text, std::string(80, 'x') + "\n" + std::string(80, 'y') + "\n");
  // Three announced text lines, two present.
  std::vector<std::string> r = {marker('R'), count_line({7, 3, 0}), "one", "two"};
  int numor = 0, extra = 0;
  Read_R_Block(r, 1, 4, numor, extra);
  EXPECT_EQ(Instrm_Data_Error_Text, "  Impossible to read a line for this block!");
  EXPECT_EQ(N_Block_Text, 3);
  // Three blank text lines, the two of the block copied into them.
  EXPECT_EQ(Block_Text, (std::vector<std::string>{"one", "two", ""}));
  EXPECT_EQ(numor, 0);
  // The outs of an R or S block are set from its count line only: a block that fails keeps
  // what they held.
  numor = 11;
  extra = 12;
  Read_R_Block(r, 2, 4, numor, extra);
  EXPECT_EQ(Instrm_Data_Error_Text, " A bad Block Type has been found");
  EXPECT_EQ(numor, 11);
  EXPECT_EQ(extra, 12);
  int s1 = 1, s2 = 2, s3 = 3, s4 = 4, s6 = 6;
  Read_S_Block(r, 1, 4, s1, s2, s3, s4, s6);
  EXPECT_EQ(Instrm_Data_Error_Text, " A bad Block Type has been found");
  EXPECT_EQ(s6, 6);
  // A count below 1 is kept as the block's count, with no values.
  std::vector<std::string> neg = {marker('I'), count_line({-3, 0})};
  Read_I_Block(neg, 1, 2);
  EXPECT_EQ(N_Block_Ints, -3);
  EXPECT_TRUE(Block_Ints.empty());
  Reset_Instrm_Data_Error();
}

// The block state is the module's: counting and locating a second file replace the first
// file's table, and each block reader replaces only what its kind fills (the text lines, and the
// reals of an F block or the integers of an I or J block), so the values of the last F block stay
// while a J block is read after it.
TEST(NumorBlocks, ModuleStateHoldsTheLastFileAndBlocks) {
  const auto one = join({r_block(1), f_block(ramp(12)), int_block('J', {1, 2, 3})});
  const auto two = join({r_block(2), a_block("x"), f_block({5}), f_block({6})});
  Count_Numor_Blocks(one, static_cast<int>(one.size()));
  Locate_Numor_Blocks(one, static_cast<int>(one.size()));
  Read_F_Block(one, Block_Lines(4, 1, 1), Block_Lines(4, 1, 2));
  Read_J_Block(one, Block_Lines(6, 1, 1), Block_Lines(6, 1, 2));
  EXPECT_EQ(N_Block_Reals, 12);
  EXPECT_DOUBLE_EQ(Block_Reals[11], 12.0);
  EXPECT_EQ(N_Block_Ints, 3);
  EXPECT_EQ(Block_Ints, (std::vector<int>{1, 2, 3}));

  Count_Numor_Blocks(two, static_cast<int>(two.size()));
  Locate_Numor_Blocks(two, static_cast<int>(two.size()));
  EXPECT_EQ(Block_Counts, (std::array<int, 7>{1, 1, 0, 2, 0, 0, 0}));
  EXPECT_EQ(Block_Lines.extent(2), 2);
  EXPECT_EQ(Block_Lines(6, 1, 1), 0);
  Read_F_Block(two, Block_Lines(4, 2, 1), Block_Lines(4, 2, 2));
  EXPECT_EQ(N_Block_Reals, 1);
  EXPECT_EQ(Block_Reals, (std::vector<double>{6.0}));
  // The integers of the first file's J block are left as they were.
  EXPECT_EQ(Block_Ints, (std::vector<int>{1, 2, 3}));
  // A file without a marker line leaves no table.
  const std::vector<std::string> none = {"plain"};
  Count_Numor_Blocks(none, 1);
  Locate_Numor_Blocks(none, 1);
  EXPECT_TRUE(Block_Lines.empty());
}

// ---- Readers by instrument ----

std::vector<std::string> qa7_numor(int n_frames, int n_values) {
  std::vector<int> i1(31, 0);
  i1[3] = 1;          // principal angle
  i1[4] = 2;          // angles per step
  i1[6] = n_frames;   // steps
  i1[23] = 25;        // detectors
  std::vector<double> f1(50, 0.0);
  f1[17] = 1.911;
  for (int c = 0; c < 5; ++c) f1[45 + c] = 100 + c;
  std::vector<int> i2;
  for (int j = 0; j < n_frames; ++j) {
    i2.insert(i2.end(), {5000, 60000, 12500, 0});
    for (int k = 1; k <= 25; ++k) i2.push_back(100 * j + k);
  }
  i2.resize(n_values);
  return join({r_block(4711), a_block(header_text("qa7", "exp", "date")), a_block("A QA7 run"), s_block(),
               f_block(f1), int_block('I', i1), int_block('I', i2)});
}

std::vector<std::string> qd2_numor(int bad_bank = 0, const std::string& title = "Title : water   Subtitle x") {
  std::vector<double> f1(39, 0.0);
  f1[0] = 1000.0;
  f1[1] = 60.0;
  f1[4] = 0.5;
  std::vector<Block> b = {r_block(321), a_block(header_text("qd2x", "liq", "d")),
                          a_block(title), f_block(f1), f_block({300, 301, 302})};
  for (int d = 1; d <= 9; ++d) {
    std::vector<int> c(d == bad_bank ? 60 : 64);
    for (std::size_t p = 0; p < c.size(); ++p) c[p] = d * 100 + static_cast<int>(p);
    b.push_back(int_block('I', c));
  }
  return join(b);
}

TEST(PowderNumors, QK5FullAndHeaderOnly) {
  const std::string f = numor_file("qk5_full", qk5_numor(123456));
  Powder_Numor_Type n;
  Read_Powder_Numor(f, " qk5", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.numor, 123456);
  EXPECT_EQ(n.instrm, "QK5");
  EXPECT_EQ(n.header, "exp01        19-Dec-26 10:00");
  EXPECT_EQ(n.title, " Powder run 12");
  EXPECT_DOUBLE_EQ(n.wave, 2.52);
  EXPECT_DOUBLE_EQ(n.monitor, 125000.0);
  EXPECT_DOUBLE_EQ(n.time, 300.0);
  EXPECT_DOUBLE_EQ(n.conditions[2], 12.0);
  EXPECT_DOUBLE_EQ(n.scans[0], 5.0);
  ASSERT_EQ(n.counts.extent(1), 1600);
  EXPECT_DOUBLE_EQ(n.counts(1600, 1), 1609.0);

  Read_Powder_Numor(f, "QK5", n, true);
  EXPECT_EQ(n.numor, 123456);
  EXPECT_TRUE(n.counts.empty());
  // The option was for that call only: the module's request is off again.
  EXPECT_FALSE(Header_Only);
  Read_Powder_Numor(f, "QK5", n);
  EXPECT_EQ(n.counts.extent(1), 1600);
  // A request set by the caller holds for the readers and a dispatch without info.
  Header_Only = true;
  Read_Powder_Numor(f, "QK5", n);
  EXPECT_TRUE(n.counts.empty());
  Read_Powder_Numor(f, "QK5", n, false);
  EXPECT_TRUE(n.counts.empty());
  EXPECT_TRUE(Header_Only);
  Header_Only = false;
}

TEST(PowderNumors, EachReaderRecordKeepsItsOwnContext) {
  // A QK5 numor whose last F block holds a NaN: the block reader meets it, the J block read after
  // it clears the error, and the damaged value is what the read ends in.
  auto lines = qk5_numor(7);
  std::size_t j_marker = 0;
  while (lines[j_marker].rfind("JJJJJJJJJJ", 0) != 0) ++j_marker;
  lines[j_marker - 1] = fixfmt::E(0.0, 16, 8) + std::string(13, ' ') + "NaN";
  const std::string damaged = numor_file("qk5_damaged", lines);
  const std::string damage = " A value of the block at line " + std::to_string(j_marker) + " is not a finite number";
  const std::string good = numor_file("qk5_good", qk5_numor(8));

  Numor_Reader_Type first;
  Header_Only = true;
  Powder_Numor_Type a;
  Read_Numor_QK5(damaged, a, first);
  Header_Only = false;
  // Without the counts the read ends at the damaged block, whose error names the file.
  EXPECT_EQ(Instrm_Data_Error_Text, damage);
  EXPECT_EQ(Instrm_Data_Error_File, damaged);
  EXPECT_EQ(first.current_file, damaged);
  EXPECT_EQ(first.damaged_value_text, damage);
  EXPECT_TRUE(a.counts.empty());

  Numor_Reader_Type second;
  Powder_Numor_Type b;
  Read_Numor_QK5(good, b, second);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(second.current_file, good);
  EXPECT_TRUE(second.damaged_value_text.empty());
  EXPECT_EQ(b.counts.extent(1), 1600);
  EXPECT_EQ(first.current_file, damaged);
  EXPECT_EQ(first.damaged_value_text, damage);

  // The dispatcher reports the damaged value of its call, with the file, and not in the next call.
  Read_Powder_Numor(damaged, "QK5", a);
  EXPECT_TRUE(Instrm_Data_Error);
  EXPECT_EQ(Instrm_Data_Error_Text, damage);
  EXPECT_EQ(Instrm_Data_Error_File, damaged);
  Read_Powder_Numor(good, "QK5", b);
  EXPECT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
}

TEST(PowderNumors, QA7QB3AndQD2) {
  Powder_Numor_Type n;
  Read_Powder_Numor(numor_file("qa7", qa7_numor(10, 290)), "QA7", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.n_pixels, 25);
  EXPECT_EQ(n.n_frames, 10);
  EXPECT_DOUBLE_EQ(n.frame_values(1, 3), 60.0);
  EXPECT_DOUBLE_EQ(n.frame_values(2, 3), 5000.0);
  EXPECT_DOUBLE_EQ(n.frame_values(3, 3), 12.5);
  EXPECT_DOUBLE_EQ(n.frame_values(4, 3), 12.5);  // the scan angle where the merging takes it
  EXPECT_DOUBLE_EQ(n.counts(25, 10), 925.0);
  EXPECT_DOUBLE_EQ(n.time, 600.0);
  EXPECT_DOUBLE_EQ(n.monitor, 5000.0);
  EXPECT_DOUBLE_EQ(n.conditions[4], 104.0);
  Read_Powder_Numor(numor_file("qa7h", qa7_numor(10, 290)), "QA7", n, true);
  EXPECT_TRUE(n.counts.empty());
  EXPECT_EQ(n.n_frames, 10);
  for (int values : {289, 291}) {
    Read_Powder_Numor(numor_file("qa7bad", qa7_numor(10, values)), "QA7", n);
    EXPECT_EQ(Instrm_Data_Error_Text, "Counts problems in Numor format for QA7 Instrument") << values;
  }

  for (int numor : {102576, 102577}) {
    Read_Powder_Numor(numor_file("qb3", qb3_numor(numor)), "QB3", n);
    ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
    EXPECT_DOUBLE_EQ(n.scans[1], numor == 102577 ? 0.1 : 0.2);
  }
  EXPECT_EQ(n.n_pixels, 400);
  EXPECT_DOUBLE_EQ(n.monitor, 90000.0);
  EXPECT_DOUBLE_EQ(n.time, 45.0);
  EXPECT_DOUBLE_EQ(n.scans[0], 10.5);
  EXPECT_DOUBLE_EQ(n.counts(400, 1), 400.0);
  EXPECT_EQ(n.aux_ints[0], 3);

  Read_Powder_Numor(numor_file("qd2", qd2_numor()), "QD2", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.instrm, "QD2X");
  EXPECT_EQ(n.title, " water");  // the blank after the colon is kept
  EXPECT_DOUBLE_EQ(n.conditions[0], 302.0);
  EXPECT_DOUBLE_EQ(n.counts(64, 9), 963.0);
  EXPECT_EQ(n.scan_type, "2Theta");
  // A second text block without characters sets neither the title nor the scan type.
  Read_Powder_Numor(numor_file("qd2notitle", qd2_numor(0, "")), "QD2", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.title, "");
  EXPECT_EQ(n.scan_type, "");
  Read_Powder_Numor(numor_file("qd2bad", qd2_numor(5)), "QD2", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "Problem reading Counts for Detector 5 for QD2 Instrument");
  EXPECT_DOUBLE_EQ(n.counts(1, 4), 400.0);
  EXPECT_DOUBLE_EQ(n.counts(1, 5), 0.0);
}

// Every powder reader names its instrument when the file cannot be read, and when the file's
// blocks are not its format's; a good read after a failed one clears the error.
TEST(PowderNumors, EachReaderNamesItsInstrumentWhenTheFileIsNotItsOwn) {
  Powder_Numor_Type n;
  const std::string missing = (pattern_tests::scratch() / "numors" / "888888").string();
  const std::string qk5 = numor_file("qk5_for_others", qk5_numor(5));
  struct Case {
    const char* instrument;
    const char* noun;        // as each reader writes it
    const char* wrong_file;  // the error for a QK5 numor, where the reader checks blocks
  };
  for (const Case& c : {Case{"QK5", "numor", nullptr}, Case{"QD2", "Numor", "This numor does not correspond with QD2 Format"},
                        Case{"QA7", "Numor", "This numor does not correspond with QA7 Format"},
                        Case{"QB3", "Numor", "This numor does not correspond with QB3 Format"},
                        Case{"QC5", "Numor", "This numor does not correspond to QC5 Format"}}) {
    SCOPED_TRACE(c.instrument);
    Read_Powder_Numor(missing, c.instrument, n);
    EXPECT_TRUE(Instrm_Data_Error);
    EXPECT_EQ(Instrm_Data_Error_Text, std::string(" Problems trying to read the ") + c.noun + " for " + c.instrument +
                                          " Instrument in file " + missing);
    if (c.wrong_file == nullptr) continue;
    Read_Powder_Numor(qk5, c.instrument, n);
    EXPECT_TRUE(Instrm_Data_Error);
    EXPECT_EQ(Instrm_Data_Error_Text, c.wrong_file);
    EXPECT_NE(Instrm_Data_Error_Message().find(qk5), std::string::npos);
  }
  Read_Powder_Numor(qk5, "QK5", n);
  EXPECT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
}

TEST(PowderNumors, MissingCorruptCompressedAndUnknown) {
  Powder_Numor_Type n;
  const std::string missing = (pattern_tests::scratch() / "numors" / "999999").string();
  Read_Powder_Numor(missing, "QK5", n);
  EXPECT_TRUE(Instrm_Data_Error);
  EXPECT_EQ(Instrm_Data_Error_Text, " Problems trying to read the numor for QK5 Instrument in file " + missing);

  // A QK5 file without its S block.
  auto lines = qk5_numor(5);
  lines.erase(lines.begin() + 10, lines.begin() + 12);
  const std::string corrupt = numor_file("corrupt", lines);
  Read_Powder_Numor(corrupt, "QK5", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "This numor does not correspond with QK5 Format");
  EXPECT_NE(Instrm_Data_Error_Message().find(corrupt), std::string::npos);
  EXPECT_EQ(n.numor, 0);

  Read_Powder_Numor("/some/dir/123456.Z", "QK5", n);
  EXPECT_EQ(Instrm_Data_Error_Text,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  // A ".Z" of a folder refuses a single-crystal numor only; the powder reader looks at the name.
  Read_Powder_Numor("/some/run.Zd/123456", " qk5", n);
  EXPECT_EQ(Instrm_Data_Error_Text, " Problems trying to read the numor for QK5 Instrument in file /some/run.Zd/123456");
  SXTAL_Numor_Type sx;
  Read_SXTAL_Numor("/some/run.Zd/123456", "QE8", sx);
  EXPECT_EQ(Instrm_Data_Error_Text,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  Read_Powder_Numor(corrupt, "QX1", n);
  EXPECT_EQ(Instrm_Data_Error_Text, " Not Implemented for the Powder Instrument name: QX1");
  Read_Powder_Numor("", "QK5", n);
  EXPECT_FALSE(Instrm_Data_Error);
}

// ---- Data tree ----

struct Env_Guard {
  explicit Env_Guard(std::vector<std::pair<std::string, std::string>> vars) {
    for (auto& [k, v] : vars) {
      const char* old = std::getenv(k.c_str());
      saved.emplace_back(k, old ? std::optional<std::string>(old) : std::nullopt);
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
  }
  ~Env_Guard() {
    for (auto& [k, v] : saved) {
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
    Reset_Data_Directories();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Before the environment or the program sets them, the root and the scratch directory hold the
// institute's start value, and an instrument folder asked for then is sought under it.
TEST(DataTree, StartValuesOfTheDirectories) {
  Reset_Data_Directories();
  const std::string start = "c:\\diffraction_Windows\\ostreldata\\";
  EXPECT_EQ(Data_Dir, start);
  EXPECT_EQ(Temp_Dir, start);
  EXPECT_FALSE(Data_Dir_Exists);
  EXPECT_FALSE(Temp_Dir_Exists);
  EXPECT_TRUE(Instrm_Dir.empty());
  EXPECT_TRUE(Uncompress_Command.empty());
  Set_Instrm_Directory(std::nullopt, "QJ9");
  EXPECT_TRUE(Instrm_Data_Error);
  const std::string sep(1, fs::path::preferred_separator);
  EXPECT_EQ(Instrm_Data_Error_Text, "The INSTRM directory: '" + start + "data" + sep + "QJ9" + sep + "' doesn't exist");
  EXPECT_TRUE(Instrm_Dir.empty());
  Reset_Instrm_Data_Error();
}

TEST(DataTree, DirectoriesFromTheEnvironment) {
  const fs::path root = pattern_tests::scratch() / "tree env";
  fs::create_directories(root);
  {
    Env_Guard env({{"OSTRELDATA", root.string()}, {"TEMP", ""}, {"TMP", ""}, {"USERPROFILE", root.string() + "/"}});
    Init_Data_Directories();
    EXPECT_EQ(Data_Dir, root.string() + "/");
    EXPECT_TRUE(Data_Dir_Exists);
    EXPECT_EQ(Temp_Dir, root.string() + "/");
  }
  {
    Env_Guard env({{"OSTRELDATA", ""}, {"TEMP", ""}, {"TMP", ""}, {"USERPROFILE", ""}});
    Init_Data_Directories();
    EXPECT_EQ(Data_Dir, std::string(Ostrel_Data_Share) + "/");
    EXPECT_TRUE(Temp_Dir.empty());
    EXPECT_FALSE(Temp_Dir_Exists);
    std::string path;
    Locate_Numor_File(1, "QK5", path);
    EXPECT_TRUE(path.empty());
  }
  Set_Instrm_Directory();
  EXPECT_EQ(Instrm_Data_Error_Text, "A working directory or an instrument name must be at least provided.");
  Set_Instrm_Directory(std::string_view(""));
  EXPECT_EQ(Instrm_Data_Error_Text, "Provided working directory string is empty");
  EXPECT_TRUE(Instrm_Dir.empty());
  Set_Data_Directory(root.string());
  fs::create_directories(root / "082" / "QJ9");
  Set_Instrm_Directory(std::nullopt, "QJ9", 2008, 2);
  EXPECT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  EXPECT_EQ(Instrm_Dir, root.string() + "/082/QJ9/");
  Set_Data_Directory((root / "nothing").string());
  EXPECT_EQ(Instrm_Data_Error_Text, "The Ostrel directory: '" + (root / "nothing").string() + "/' doesn't exist");
  Reset_Data_Directories();
}

TEST(DataTree, LocatesPlainAndCompressedNumors) {
  // The tree and the scratch folder have blanks and a shell character in their names: the
  // archiver is started with an argument vector, never through a shell.
  const fs::path root = pattern_tests::scratch() / "data tree;x";
  const fs::path temp = pattern_tests::scratch() / "scratch $dir";
  fs::create_directories(temp);
  write_lines(root / "data" / "qa7" / "123456", {"plain"});
  write_lines(root / "137" / "qk5" / "qk5_1" / "012345.Z", {"packed"});
  Env_Guard env({{"OSTRELDATA", root.string()}, {"TEMP", temp.string()}});
  Init_Data_Directories();

  std::string path, source;
  Locate_Numor_File(123456, "QA7", path, std::nullopt, std::nullopt, &source);
  EXPECT_EQ(path, (root / "data" / "qa7" / "123456").string());

  // cat stands in for the archiver: it writes the file to its standard output.
  Set_Uncompress_Command("cat");
  Locate_Numor_File(12345, "qk5", path, 2013, 7, &source);
  EXPECT_EQ(path, temp.string() + "/012345");
  EXPECT_EQ(source, (root / "137" / "qk5" / "qk5_1" / "012345.Z").string());
  EXPECT_EQ(pattern_tests::read_file(path), "packed\n");

  // The walk back through the cycles finds it too.
  fs::remove(path);
  Locate_Numor_File(12345, "QK5", path, std::nullopt, std::nullopt, &source);
  EXPECT_EQ(pattern_tests::read_file(path), "packed\n");

  Locate_Numor_File(54321, "QK5", path, std::nullopt, std::nullopt, &source);
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(source.empty());
}

// ---- Numors to patterns ----

TEST(NumorsToPattern, QK5NumorsEndToEnd) {
  std::vector<Powder_Numor_Type> list(3);
  Read_Powder_Numor(numor_file("sum1", qk5_numor(1001)), "QK5", list[0]);
  Read_Powder_Numor(numor_file("sum2", qk5_numor(1002)), "QK5", list[1]);
  Read_Powder_Numor(numor_file("sum3", qk5_numor(1003)), "QK5", list[2]);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();

  Diffraction_Pattern p;
  Add_Powder_Numors(list, 1, {true}, p);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  ASSERT_EQ(p.npts, 1600);
  EXPECT_DOUBLE_EQ(p.x[0], 5.0);
  EXPECT_NEAR(p.xmax, 164.9, 1e-9);
  EXPECT_DOUBLE_EQ(p.y[0], 10.0);
  EXPECT_DOUBLE_EQ(p.sigma[1599], 1609.0);
  EXPECT_EQ(p.source_label, "QK5");
  EXPECT_EQ(p.title, " Powder run 12, Instr: QK5, Header:exp01        19-Dec-26 10:00  Numors added from    1001 to    1001");

  // The first and the last active numor, the middle one skipped; normalised to twice the monitor.
  Add_Powder_Numors(list, 3, {true, false, true}, p, 250000.0);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  EXPECT_DOUBLE_EQ(p.y[0], 20.0);  // two numors of 10 counts, monitor 250000 of 250000
  EXPECT_DOUBLE_EQ(p.count_time, 600.0);
  EXPECT_NE(p.title.find("from    1001 to    1003"), std::string::npos);

  Calibration_Type cal;
  cal.effic = ksx::Array<double, 2>(1, 1600);
  cal.effic.fill(2.0);
  Add_Powder_Numors(list, 2, {true, true}, p, std::nullopt, std::nullopt, &cal);
  EXPECT_DOUBLE_EQ(p.y[0], 10.0);  // the plain sum halved

  list[1].wave = 2.7;
  Add_Powder_Numors(list, 2, {true, true}, p);
  EXPECT_EQ(Instrm_Data_Error_Text,
            "Impossible to add the numors selected. Not all Numors have the same Wavelength!");
  EXPECT_EQ(p.npts, 0);

  list[0].instrm = "  QK5";
  Add_Powder_Numors(list, 1, {true}, p);
  EXPECT_FALSE(Instrm_Data_Error);
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.title, "  Numors added from    1001 to    1001");
  Add_Powder_Numors(list, 1, {false}, p);
  EXPECT_EQ(Instrm_Data_Error_Text, " Number of active Numors in the List was zero!");
}

TEST(NumorsToPattern, MergedDetectorsOfQA7AndQD2) {
  Powder_Numor_Type qa7;
  Init_Powder_Numor(qa7, 4, 3, 201);
  qa7.instrm = "QA7";
  for (int j = 1; j <= 201; ++j) {
    qa7.frame_values(2, j) = 1000.0;
    qa7.frame_values(4, j) = 10.0 + 0.05 * (j - 1);
    for (int m = 1; m <= 3; ++m) qa7.counts(m, j) = 100.0 * m;
  }
  Diffraction_Pattern p;
  Add_Powder_Numors({qa7}, 1, {true}, p);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  ASSERT_EQ(p.npts, 441);
  EXPECT_NEAR(p.xmin, -2.0, 1e-9);
  EXPECT_NEAR(p.x[440], 20.0, 1e-9);
  EXPECT_NEAR(p.y[0], 300.0, 1e-9);     // detector 3 alone at -2 degrees
  EXPECT_NEAR(p.y[440], 100.0, 1e-9);   // detector 1 alone at 20 degrees
  EXPECT_EQ(p.n_contrib[240], 2);       // 10 degrees: detectors 1 and 2
  EXPECT_NEAR(p.y[240], 150.0, 1e-9);

  Powder_Numor_Type qd2;
  Init_Powder_Numor(qd2, 12, 64, 9);
  qd2.instrm = "QD2";
  qd2.monitor = 500.0;
  qd2.counts.fill(10.0);
  Add_Powder_Numors({qd2}, 1, {true}, p, 1000.0);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  ASSERT_EQ(p.npts, 1024);
  EXPECT_NEAR(p.y[0], 20.0, 1e-9);
  EXPECT_EQ(p.n_contrib[64], 0);  // 8 degrees, between banks 1 and 2
  EXPECT_DOUBLE_EQ(p.sigma[64], 1.0);
  Add_Powder_Numors({qd2}, 1, {true}, p, 1000.0, 3);
  EXPECT_EQ(p.n_contrib[0], 0);
  EXPECT_EQ(p.n_contrib[240], 1);  // 30 degrees: bank 3
}

}  // namespace
