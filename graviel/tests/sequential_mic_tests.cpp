// Sequential microstructure files written here: the size or strain of one reflection over the
// blocks of the file.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

const std::string Heading =
    "  !    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain";

double size_of(int block, int refl) { return 100.0 + 10.0 * block + refl; }
double strain_of(int block, int refl) { return 5.0 + block + 0.01 * refl; }

std::string seq_file(int blocks, int refls) {
  std::ostringstream o;
  o << "Sequential refinement\n  Number of data files: " << blocks << "\n";
  for (int b = 1; b <= blocks; ++b) {
    o << "! data file " << b << "\n" << Heading << "\n";
    for (int r = 1; r <= refls; ++r) {
      char buf[256];
      std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d\n",
                    0.1 * r, 0.1, 0.1, 0.1, 0.1, 0.002, 0.002, 0.003, 0.003, size_of(b, r), strain_of(b, r), r, 0, 1);
      o << buf;
    }
    o << "\n";
  }
  return o.str();
}

platform::Script choose(int refl, bool strain, const std::string& legend) {
  platform::Script s;
  s.dialog(3409, {{101, std::to_string(refl)}, {strain ? 103 : 102, "1"}, {106, legend}}, 1);
  return s;
}

TEST(GravielSequentialMic, SizeAndStrainOfOneReflection) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s = choose(3, false, "Temperature (K)");
  s.dialog(3409, {{101, "4"}, {103, "1"}, {106, "T"}}, 1);
  s.dialog(3409, {}, 2);
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("seqmic");
  graviel_test::write_file(dir / "seq.mic", seq_file(5, 12));
  G.Raw_Readers.seq_mic_file_name = (dir / "seq.mic").string();
  G.Raw_Readers.mic_reflection = 0;
  lecture_seq_mic(G, "?");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Raw_Readers.n_mic_reflections, 12);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 1000);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(G.Graviel_Params.X(j, 1), j);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(j, 1), size_of(j, 3));
  }
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "(   3   0   1)");
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, G.Plot_State.legend_size);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "Temperature (K)");
  EXPECT_EQ(G.Plot_State.current_file_name, G.Raw_Readers.seq_mic_file_name);
  // A second load from the same file lists each reflection once; strains of reflection 4. The
  // name of the file loaded stays the one the first slot set.
  G.Plot_State.current_file_name = "first.dat";
  lecture_seq_mic(G, "#2");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.current_file_name, "first.dat");
  EXPECT_EQ(G.Raw_Readers.n_mic_reflections, 12);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(5, 2), strain_of(5, 4));
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "strain (%% x10000)");
  // Cancel gives the slot back.
  lecture_seq_mic(G, "?");
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 2);
}

// Each index of a reflection's label in its four columns: one too wide shows asterisks.
TEST(GravielSequentialMic, LabelIndicesInTheirColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, choose(1, false, "T"), 6, 200);
  const auto dir = graviel_test::scratch("seqmic_labels");
  std::string text = seq_file(1, 1);
  const std::size_t at = text.find("     1     0     1\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, " 10000");
  graviel_test::write_file(dir / "seq.mic", text);
  G.Raw_Readers.seq_mic_file_name = (dir / "seq.mic").string();
  G.Raw_Readers.mic_reflection = 0;
  lecture_seq_mic(G, "?");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(****   0   1)");
}

TEST(GravielSequentialMic, OneBlockAndNoFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s = choose(1, false, "x");
  s.dialog(3409, {}, 1);
  s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("seqmic1");
  graviel_test::write_file(dir / "one.mic", seq_file(1, 2));
  G.Raw_Readers.seq_mic_file_name = (dir / "one.mic").string();
  lecture_seq_mic(G, "?");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "File order");
  // No data files: the box, and the slot given back.
  std::string none = seq_file(1, 2);
  none.replace(none.find(": 1"), 3, ": 0");
  graviel_test::write_file(dir / "none.mic", none);
  G.Raw_Readers.seq_mic_file_name = (dir / "none.mic").string();
  lecture_seq_mic(G, "?");
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(graviel_test::box_texts().back(), "Number of data files = 0 !");
  EXPECT_EQ(G.Plot_State.Npat, 1);
  // A file that cannot be read: nothing loaded, the slot given back, no box.
  const std::size_t boxes = graviel_test::box_texts().size();
  G.Raw_Readers.seq_mic_file_name = (dir / "missing.mic").string();
  lecture_seq_mic(G, "?");
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(graviel_test::box_texts().size(), boxes);
  EXPECT_EQ(G.Plot_State.Npat, 1);
}

// A tab between two values of a reflection line separates them as blanks do: the size is still
// the tenth word.
TEST(GravielSequentialMic, ATabSeparatesTheWordsOfALine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, choose(2, false, "x"), 6, 200);
  const auto dir = graviel_test::scratch("seqmic_tab");
  std::string text = seq_file(1, 2);
  const std::size_t at = text.find("    112.00");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 4, "\t\t\t\t");
  graviel_test::write_file(dir / "tab.mic", text);
  G.Raw_Readers.seq_mic_file_name = (dir / "tab.mic").string();
  G.Raw_Readers.mic_reflection = 0;
  lecture_seq_mic(G, "?");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), size_of(1, 2));
}

// A count that is no count of files, or a size that is no number: nothing is loaded, the slot is
// given back.
TEST(GravielSequentialMic, BadCountOrValueLoadsNothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s = choose(1, false, "x");
  s.dialog(3409, {{101, "2"}, {102, "1"}, {106, "x"}}, 1);
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("seqmic_bad");
  const struct {
    const char* name;
    const char* written;
    const char* damaged;
  } files[] = {{"negative.mic", ": 1", ": -1"}, {"nan.mic", "    112.00", "       nan"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::string text = seq_file(1, 2);
    text.replace(text.find(f.written), std::string(f.written).size(), f.damaged);
    graviel_test::write_file(dir / f.name, text);
    G.Raw_Readers.seq_mic_file_name = (dir / f.name).string();
    lecture_seq_mic(G, "?");
    EXPECT_FALSE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
}

// A confirmed choice whose values do not read still redraws and shows the reflection buttons;
// the previous or next reflection of a file that no longer reads gives the slot shown back.
TEST(GravielSequentialMic, FailedReadAfterTheChoice) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s = choose(2, false, "x");
  s.dialog(3409, {{101, "1"}, {102, "1"}, {106, "x"}}, 1);
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("seqmic_failed");
  std::string text = seq_file(2, 2);
  text.replace(text.find("    112.00"), 10, "       nan");
  graviel_test::write_file(dir / "bad.mic", text);
  G.Raw_Readers.seq_mic_file_name = (dir / "bad.mic").string();
  G.Menu_State.hkl_buttons = false;
  lecture_seq_mic(G, "?");
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_TRUE(G.Menu_State.hkl_buttons);
  // Reflection 1 reads; then the file goes and the next reflection is read for slot 1.
  lecture_seq_mic(G, "?");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  fs::remove(dir / "bad.mic");
  G.Raw_Readers.mic_reflection = 2;
  read_tvseq_mic_file(G);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

}  // namespace
