// Every case of the layout table read through the plotting program's loader: the same points,
// standard deviations, wavelength and counting time as every other program, and each damaged
// variant refused by one box naming the file and its line.
#include <cmath>

#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "patterns/tests/layout_cases.h"

namespace {

using namespace graviel;
using layout_cases::Case;

struct Silent {
  graviel::Graviel_Job& G;
  explicit Silent(graviel::Graviel_Job& job) : G(job) { G.Plot_State.run_graviel_by_command_file = true; }
  ~Silent() { G.Plot_State.run_graviel_by_command_file = false; }
};

bool load(graviel::Graviel_Job& G, const std::filesystem::path& path, int format) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

// Answers for the boxes a refused file shows.
platform::Script answering() { return platform::Script().box().box().box(); }

std::string boxes() {
  std::string all;
  for (const platform::Record& r : platform::Scripted.of("box")) all += r.box.title + " | " + r.box.text + "\n";
  return all;
}

class LayoutTable : public ::testing::TestWithParam<Case> {};

// Where this program reads a layout otherwise than the other programs: the damaged variants it
// reads (its free format looks for the range line among 15 lines, its HRPT layout takes any
// count of points) and the refusals whose box names neither file nor line (the GSAS box of an
// unknown data type).
bool read_here(const std::string& damaged) { return damaged == "eight_text_lines" || damaged == "fewer_than_20_points"; }
bool box_names_no_line(const std::string& damaged) { return damaged == "gsas_std_unknown_type"; }

// This program reads the K5.3 layout by its own fixed columns (line 4 in I6,1X,2F10.3,I5,2F10.1
// with no comment line before it, the deviations in F8.2 fields ten a line): the table's K5.3
// files, written for the free-format reading, are tested in pattern_readers_tests.
bool own_k53_reading(const Case& c) { return c.graviel_format == 6; }

// This program reads an XYDATA heading its own way: lines 3 to 6 (INTER among them) are passed
// over, and the columns end at a blank line.
bool own_xydata_reading(const Case& c) { return c.text.rfind("XYDATA", 0) == 0; }

// This program takes the UXD start from "_START" only and loads a scan as written.
bool own_uxd_reading(const Case& c) {
  return c.text.find("_2THETA=") != std::string::npos || c.text.find("_2THETA ") != std::string::npos ||
         c.text.find("\n2THETA ") != std::string::npos;
}

// This program reads XRDML by its lines: intensities split over lines each end with "!", and
// prefixed names and the "counts" element are not looked for (raw_reader_tests).
bool own_xrdml_reading(const Case& c) {
  const std::string& n = c.file_name;
  return n.size() > 6 && n.substr(n.size() - 6) == ".xrdml";
}

// Format 7 data are read without a check: a cut data part loads what it holds.
bool unchecked_data(const Case& c) { return c.graviel_format == 7; }

TEST_P(LayoutTable, ReadsAsEveryProgramReads) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const Case& c = GetParam();
  if (c.graviel_format == layout_cases::Not_Read) GTEST_SKIP() << c.name << ": not a layout of this program";
  if (own_uxd_reading(c)) GTEST_SKIP() << c.name << ": its start is a _2THETA line, which this program passes over";
  if (own_xydata_reading(c)) GTEST_SKIP() << c.name << ": read by this program's own XYDATA rule (xy_reader_tests)";
  if (own_xrdml_reading(c)) GTEST_SKIP() << c.name << ": read by this program's own XRDML lines (raw_reader_tests)";
  if (own_k53_reading(c)) GTEST_SKIP() << c.name << ": read by this program's own K5.3 columns (pattern_readers_tests)";
  graviel_test::start(G, answering(), 6, std::max(200, c.npts + 10));
  Silent silent(G);
  const auto dir = graviel_test::scratch("layout_table");
  graviel_test::write_file(dir / c.file_name, c.text);
  ASSERT_TRUE(load(G, dir / c.file_name, c.graviel_format)) << boxes();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), c.npts);
  for (const auto& pt : c.points) {
    SCOPED_TRACE("point " + std::to_string(pt.index));
    const int i = pt.index + 1;
    EXPECT_NEAR(G.Graviel_Params.X(i, 1), pt.x, 1e-6 * std::max(1.0, std::fabs(pt.x)));
    EXPECT_NEAR(G.Graviel_Params.Y(i, 1), pt.y, 1e-6 * std::max(1.0, std::fabs(pt.y)));
    if (!std::isnan(pt.sigma)) {
      const double sigma = pt.sigma;
      EXPECT_NEAR(G.Graviel_Params.sigY(i, 1), sigma, 1e-6 * std::max(1.0, sigma));
    }
  }
  if (c.wavelength1 && !c.lib_wavelengths_unseen) {  // UDF wavelengths stand from column 23 on, here too
    EXPECT_NEAR(G.Graviel_Params.longueur_d_onde(1), *c.wavelength1, 1e-9);
  }
  if (c.count_time) {
    EXPECT_NEAR(G.Graviel_Params.Moniteur(1), *c.count_time, 1e-9);
  }
}

TEST_P(LayoutTable, DamagedFilesAreRefusedNamingTheFileAndLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const Case& c = GetParam();
  if (c.graviel_format == layout_cases::Not_Read) GTEST_SKIP() << c.name << ": not a layout of this program";
  if (c.damaged.empty()) GTEST_SKIP() << c.name << ": the table holds no damaged file of this layout";
  if (own_xydata_reading(c)) GTEST_SKIP() << c.name << ": read by this program's own XYDATA rule (xy_reader_tests)";
  if (unchecked_data(c)) GTEST_SKIP() << c.name << ": format 7 data are read without a check";
  if (own_xrdml_reading(c)) GTEST_SKIP() << c.name << ": read by this program's own XRDML lines (raw_reader_tests)";
  if (own_k53_reading(c)) GTEST_SKIP() << c.name << ": read by this program's own K5.3 columns (pattern_readers_tests)";
  for (const auto& d : c.damaged) {
    SCOPED_TRACE(d.name);
    if (std::string(d.name) == "short_of_stepcount") continue;  // loaded as written by this program
    graviel_test::start(G, answering(), 6, std::max(200, c.npts + 10));
    Silent silent(G);
    const auto dir = graviel_test::scratch("layout_table_damaged");
    graviel_test::write_file(dir / c.file_name, d.text);
    if (read_here(d.name)) {
      EXPECT_TRUE(load(G, dir / c.file_name, c.graviel_format)) << boxes();
      continue;
    }
    EXPECT_FALSE(load(G, dir / c.file_name, c.graviel_format));
    const std::string shown = boxes();
    if (box_names_no_line(d.name)) {
      EXPECT_NE(shown.find("Graviel message: GSAS data"), std::string::npos) << shown;
      continue;
    }
    EXPECT_NE(shown.find(c.file_name), std::string::npos) << shown;
    if (d.line > 0) {
      EXPECT_NE(shown.find("line " + std::to_string(d.line)), std::string::npos) << shown;
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string n;
  for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n + "_" + std::to_string(info.index);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LayoutTable);
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(layout_cases::all_cases()), case_name);

}  // namespace

namespace {

// The shared parsers read the rest of the data file on from the line the loader read last, with
// the file's own line numbers.
TEST(GravielLayoutSource, RestOfTheDataFileCountsOnFromTheLinesReadBefore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, answering());
  const auto dir = graviel_test::scratch("layout_source");
  graviel_test::write_file(dir / "rest.dat", "! comment\n\n10 0.1 11\n1 2 3\n");
  G.Plot_State.current_file_name = (dir / "rest.dat").string();
  ASSERT_TRUE(graviel::reopen_data_unit(G, G.Plot_State.current_file_name));
  std::string line;
  ASSERT_TRUE(graviel::read_line(G, G.Data_Import.data_unit, line));
  ASSERT_TRUE(graviel::read_line(G, G.Data_Import.data_unit, line));
  auto source = graviel::readers::rest_of_data_unit(G);
  EXPECT_EQ(source.file(), G.Plot_State.current_file_name);
  std::string_view l;
  ASSERT_TRUE(source.next(l));
  EXPECT_EQ(l, "10 0.1 11");
  EXPECT_EQ(source.line_number(), 3);
  ASSERT_TRUE(source.next(l));
  EXPECT_EQ(source.line_number(), 4);
  graviel::readers::fail_at(G, source.line_number(), "Error reading intensities");
  EXPECT_NE(boxes().find("Error reading intensities\n(line 4)"), std::string::npos) << boxes();
  G.Data_Import.data_unit.close();
}

}  // namespace

namespace {

// A buffer file names its data files: a quoted name whole, the first item of a line with more on
// it, each name put after the buffer file's folder (a name starting with a folder too).
TEST(GravielBufferList, NamesAreTheFirstItemsFoundFromTheBufferFilesFolder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, answering());
  const auto dir = graviel_test::scratch("buffer_list");
  graviel_test::write_file(dir / "set.buf",
                           "! runs\nTITLE Heating\n\"run 1.xy\" 300K\nsub/run2.xy,20K\n/data/run3.xy\n\nignored.xy\n");
  G.Plot_State.current_file_name = (dir / "set.buf").string();
  graviel::lecture_fichier_tampon(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.nb_pattern_to_plot, 3);
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, (dir / "run 1.xy").string());
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, (dir / "sub/run2.xy").string());
  EXPECT_EQ(G.Graviel_Params.data_file(3).name, (dir / "").string() + "/data/run3.xy");
  EXPECT_EQ(G.Plot_State.legend_buf_text, "Heating");
}

// The lines of a buffer file are read as 256 characters: a title takes what follows its keyword
// up to there (characters 9 on after COMMENT, 7 on after TITLE).
TEST(GravielBufferList, TitlesRunToTheEndOfTheLinesReadLength) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, answering());
  const auto dir = graviel_test::scratch("buffer_title");
  const std::string text(300, 't');
  for (const std::string& keyword : {std::string("COMMENT "), std::string("TITLE ")}) {
    graviel_test::write_file(dir / "set.buf", keyword + text + "\nrun1.xy\n");
    G.Plot_State.current_file_name = (dir / "set.buf").string();
    graviel::lecture_fichier_tampon(G);
    ASSERT_TRUE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(G.Plot_State.legend_buf_text, text.substr(0, 256 - keyword.size())) << keyword;
    EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  }
}

// A listed name put after a long folder is kept whole: cut at 256 characters it would be
// another file of that folder.
TEST(GravielBufferList, ANameInALongFolderIsKeptWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, answering());
  const auto top = graviel_test::scratch("buffer_long");
  std::string folder = (top / "").string();
  folder += std::string(251 - folder.size(), 'f');
  const std::string sep(1, path_separator());
  std::filesystem::create_directories(folder);
  const std::string whole = folder + sep + "p.xye";
  ASSERT_EQ(whole.size(), 257u);  // cut at 256 it would be p.xy, which is there too
  graviel_test::write_file(folder + sep + "p.xy", "10 1\n");
  graviel_test::write_file(whole, "10 1 1\n");
  graviel_test::write_file(folder + sep + "set.buf", "p.xye\n");
  G.Plot_State.current_file_name = folder + sep + "set.buf";
  graviel::lecture_fichier_tampon(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, whole);
}

// The buffer file is opened by its name as it stands, trailing blanks aside: a leading blank is
// part of the name, so that name is another file (here none) and the box names it so.
TEST(GravielBufferList, OpensTheNameAsItStandsLeadingBlanksKept) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, answering());
  const auto dir = graviel_test::scratch("buffer_name");
  graviel_test::write_file(dir / "set.buf", "run1.xy\n");
  const std::string path = (dir / "set.buf").string();
  const struct {
    std::string name;
    bool opens;
  } cases[] = {{path + "   ", true}, {" " + path, false}};
  for (const auto& c : cases) {
    platform::Scripted.records.clear();
    G.Plot_State.current_file_name = c.name;
    G.Plot_State.nb_pattern_to_plot = 0;
    graviel::lecture_fichier_tampon(G);
    EXPECT_EQ(G.Plot_State.Lecture_ok, c.opens) << "[" << c.name << "]";
    EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, c.opens ? 1 : 0) << "[" << c.name << "]";
    if (!c.opens) {
      EXPECT_NE(boxes().find("! ERROR OPENING THE  " + path + " FILE !"), std::string::npos) << boxes();
    }
  }
}

}  // namespace
