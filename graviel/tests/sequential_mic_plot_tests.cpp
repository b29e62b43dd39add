// The sequential microstructure plot chosen from the toolbar (922) and stepped reflection by
// reflection with the hkl buttons (2013, 2014), on a list file written here.
#include <cstdio>
#include <sstream>

#include "graviel/base/macros.h"
#include "graviel/import/raw_readers.h"
#include "graviel/links/links_state.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/links/sequential_run.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

double size_of(int block, int refl) { return 50.0 + 7.0 * block + refl; }

std::string mic_list(int blocks, int refls) {
  std::ostringstream o;
  o << "Sequential refinement\n  Number of data files: " << blocks << "\n";
  for (int b = 1; b <= blocks; ++b) {
    o << "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size "
         "Max-strain\n";
    for (int r = 1; r <= refls; ++r) {
      char buf[256];
      std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d\n",
                    0.1 * r, 0.1, 0.1, 0.1, 0.1, 0.002, 0.002, 0.003, 0.003, size_of(b, r), 1.0, r, 1, 0);
      o << buf;
    }
    o << "\n";
  }
  return o.str();
}

std::vector<double> curve(graviel::Graviel_Job& G) {
  std::vector<double> v;
  for (int j = 1; j <= G.Graviel_Params.nombre_de_points(1); ++j) v.push_back(G.Graviel_Params.Y(j, 1));
  return v;
}
std::vector<double> sizes(int refl, int blocks) {
  std::vector<double> v;
  for (int b = 1; b <= blocks; ++b) v.push_back(size_of(b, refl));
  return v;
}

TEST(GravielSequentialMicPlot, ChosenFromTheToolbarAndSteppedReflectionByReflection) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("micplot");
  graviel_test::write_file(dir / "run_seq.mic", mic_list(4, 3));
  platform::Script s;
  s.file((dir / "run_seq.mic").string());
  s.dialog(3409, {{101, "2"}, {102, "1"}, {106, "Temperature (K)"}}, 1);
  graviel_test::start(G, std::move(s), 6, 200);
  G.Plot_State.file_type.TVSEQ_hkl = false;
  G.Raw_Readers.mic_reflection = 0;
  rw_control(G, 922);
  ASSERT_TRUE(G.Plot_State.file_type.TVSEQ_mic);
  EXPECT_EQ(trim(G.Raw_Readers.seq_mic_file_name), (dir / "run_seq.mic").string());  // one name for the list file
  EXPECT_EQ(G.Links.fichier_reduit, "run_seq.mic");
  EXPECT_EQ(curve(G), sizes(2, 4));
  // Drawn as a sequential plot from its first picture: room on both sides of the data files.
  EXPECT_LT(G.Plot_State.zoom_Xmin, G.Graviel_Params.X(1, 1));
  EXPECT_GT(G.Plot_State.zoom_Xmax, G.Graviel_Params.X(4, 1));
  rw_control(G, 2014);
  EXPECT_EQ(G.Raw_Readers.mic_reflection, 3);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(curve(G), sizes(3, 4));
  rw_control(G, 2014);  // past the last reflection: nothing changes
  EXPECT_EQ(G.Raw_Readers.mic_reflection, 3);
  EXPECT_EQ(curve(G), sizes(3, 4));
  rw_control(G, 2013);
  rw_control(G, 2013);
  EXPECT_EQ(G.Raw_Readers.mic_reflection, 1);
  EXPECT_EQ(curve(G), sizes(1, 4));
  // The reset ends the microstructure plot, and any other sequential plot with it.
  G.Plot_State.file_type.TVSEQ_SEQ = G.Plot_State.file_type.TVSEQ_hkl = G.Plot_State.file_type.TVSEQ_dist = true;
  reinitialisation(G);
  EXPECT_FALSE(G.Plot_State.file_type.TVSEQ_mic);
  EXPECT_FALSE(G.Plot_State.file_type.TVSEQ_SEQ || G.Plot_State.file_type.TVSEQ_hkl || G.Plot_State.file_type.TVSEQ_dist);
}

// Chosen beside a shown sequential hkl curve: the microstructure curve comes after it and the hkl
// kind stays as it stands (the hkl buttons then step the hkl list first).
TEST(GravielSequentialMicPlot, ChosenBesideAnHklCurveLeavesTheHklKind) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("micbeside");
  graviel_test::write_file(dir / "run_seq.mic", mic_list(4, 3));
  platform::Script s;
  s.file((dir / "run_seq.mic").string());
  s.dialog(3409, {{101, "2"}, {102, "1"}, {106, "Temperature (K)"}}, 1);
  graviel_test::start(G, std::move(s), 6, 200);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;  // the hkl curve shown
  G.Graviel_Params.nombre_de_points(1) = 4;
  G.Plot_State.file_type.TVSEQ_hkl = true;
  rw_control(G, 922);
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_mic);
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_hkl);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), size_of(1, 2));
}

// A file without a reflection table offers an empty choice; confirming it loads nothing and
// gives the slot back, without a box.
TEST(GravielSequentialMicPlot, AFileWithoutTableOffersAnEmptyChoice) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("micbad");
  graviel_test::write_file(dir / "bad_seq.mic", "Sequential refinement\n  Number of data files: 2\n");
  platform::Script s;
  s.file((dir / "bad_seq.mic").string());
  s.dialog(3409, {}, 1);
  graviel_test::start(G, std::move(s), 6, 200);
  rw_control(G, 922);
  EXPECT_EQ(G.Raw_Readers.n_mic_reflections, 0);
  EXPECT_FALSE(G.Plot_State.file_type.TVSEQ_mic);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

}  // namespace
