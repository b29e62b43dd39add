// The result-file dispatch: the kinds of result a failed load leaves set.
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;

// The result file p of format loaded as from a command line, the store's kinds as they stand;
// whether it loaded.
bool load_silently(graviel::Graviel_Job& G, const std::filesystem::path& p, int format) {
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = format;
  G.Plot_State.run_Graviel_by_command_line = true;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  return G.Plot_State.Lecture_ok;
}

// A powder CIF whose diffractograms were counted but whose profile cannot be read still counts
// as a loaded CIF: the profile kind kept from an earlier load is not cleared by the failure.
TEST(GravielResultDispatch, FailedCifProfileLeavesTheCifKindSet) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 10; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 400, 100);
  G.Data_Import.refinement_prf_mode = false;
  const auto dir = graviel_test::scratch("result_dispatch_cif");
  graviel_test::write_file(dir / "short.cif", "_pd_block_id x\nloop_\n_pd_proc_d_spacing\n_pd_proc_intensity_total\n"
                                              "_pd_calc_intensity_total\n2.0 1 1\n3.0 1\n");
  G.Data_Import.prf_loaded = true;  // as an earlier profile file left it
  G.Data_Import.cif_loaded = false;
  EXPECT_FALSE(graviel_test::load_cif(G, dir / "short.cif"));
  EXPECT_TRUE(G.Data_Import.cif_loaded);
  EXPECT_TRUE(G.Data_Import.prf_loaded);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  const auto boxes = graviel_test::box_texts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Problem reading the data file: erroneous format ?");
}

// A result file loaded makes the bare name of its first slot's file the current file name.
TEST(GravielResultDispatch, TheFirstSlotsFileBecomesTheCurrentFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 4; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 600, 20);
  const auto dir = graviel_test::scratch("result_dispatch_current");
  graviel_test::write_file(dir / "two.PLG", "# s\n20.0 10 9 1\n20.1 11 10 1\n");
  G.Links.fichier_reduit = "chosen before.dat";
  ASSERT_TRUE(load_silently(G, dir / "two.PLG", 106));
  EXPECT_EQ(G.Links.fichier_reduit, "two.PLG");
  graviel_test::fs::remove_all(dir);
}

// A result file of another program whose last curve has one point is refused also when a
// profile kind is left set by an earlier load.
TEST(GravielResultDispatch, SinglePointRefusedWhateverKindsAnEarlierLoadLeft) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 4; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 600, 20);
  const auto dir = graviel_test::scratch("result_dispatch_npts");
  graviel_test::write_file(dir / "one.PLG", "# s\n20.0 10 9 1\n");
  for (const bool prf : {false, true}) {
    SCOPED_TRACE(prf);
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    G.Data_Import.prf_loaded = G.Data_Import.fit_profile_loaded = prf;  // as earlier loads left them
    EXPECT_FALSE(load_silently(G, dir / "one.PLG", 106));
    EXPECT_EQ(G.Plot_State.Npat, 0);
    const auto boxes = graviel_test::box_texts();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2], "! Erroneous format: NPTS = 1 ! ");
  }
}

// A reader that fails gets its own box, then the count test of the last slot (here a one-point
// curve the store held before) and the dispatch's box.
TEST(GravielResultDispatch, FailedReadIsCountTestedToo) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(1).box(1).box(1), 6, 50, 20);
  const auto dir = graviel_test::scratch("result_dispatch_failed");
  graviel_test::write_file(dir / "n.PLG", "# s\n20.0 10 9 1\n20.1 nan 9 1\n");
  for (int p = 1; p <= 4; ++p) G.Graviel_Params.nombre_de_points(p) = 1;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  G.Data_Import.prf_loaded = G.Data_Import.fit_profile_loaded = false;
  EXPECT_FALSE(load_silently(G, dir / "n.PLG", 106));
  const auto boxes = graviel_test::box_texts();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "! Erroneous format: NPTS = 1 ! ");
  EXPECT_EQ(boxes[2], "Problem reading the data file: erroneous format ?");
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

// A powder result loaded after a single-crystal file is labelled and given legends as powder
// data: the single-crystal kind of the file before does not carry over.
TEST(GravielResultDispatch, SingleCrystalKindOfTheFileBeforeIsNotKept) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  const auto dir = graviel_test::scratch("result_dispatch_kind");
  graviel_test::write_file(dir / "s.PLG", "# s\n20.0 10 9\n20.1 12 13\n20.2 11 11\n");
  graviel_test::write_file(dir / "s.hkl", "header 1\n");
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = true;  // as a single-crystal load left them
  G.Plot_State.X_space = 1;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  ASSERT_TRUE(load_silently(G, dir / "s.PLG", 106));
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "Yobs");
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "2 Theta (deg.)");
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "Intensity (arb. units)");
  G.Data_Import.plot_f2calc_f2obs = false;
}

// The outcome of a load is the reader's own: a good file loads after a failed load left the
// outcome false, each reader telling its success itself.
TEST(GravielResultDispatch, EachReaderTellsTheOutcomeOfAGoodLoad) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 10; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 50, 20);
  G.Data_Import.refinement_prf_mode = false;
  const auto dir = graviel_test::scratch("result_dispatch_outcome");
  graviel_test::write_file(dir / "g.gra", "10.0 100 90 7\n10.1 110 100 8\n10.2 120 110 9\n");
  graviel_test::write_file(dir / "x.PLG", "# s\n20.0 10 9 1\n20.1 11 10 1\n20.2 12 10 1\n");
  graviel_test::write_file(dir / "c.cif", graviel_test::cif_profiles(1));
  const struct {
    const char* file;
    int format;
    int slots;
  } cases[] = {{"g.gra", 104, 4}, {"x.PLG", 106, 4}, {"c.cif", 105, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    G.Plot_State.Lecture_ok = false;  // as a failed load left it
    EXPECT_TRUE(load_silently(G, dir / c.file, c.format));
    EXPECT_EQ(G.Plot_State.Npat, c.slots);
  }
  graviel_test::fs::remove_all(dir);
}

// With the counts fixed by the caller and no slot taken, or past the store, the file is not
// loaded into a slot the store does not have.
TEST(GravielResultDispatch, NoSlotOutsideTheStoreIsWritten) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  const auto dir = graviel_test::scratch("result_dispatch_slot");
  graviel_test::write_file(dir / "s.PLG", "# s\n20.0 10 9\n20.1 12 13\n20.2 11 11\n");
  for (const int npat : {0, 7}) {
    SCOPED_TRACE(npat);
    G.Plot_State.fichier_tampon = true;
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = npat;
    EXPECT_FALSE(load_silently(G, dir / "s.PLG", 106));
    EXPECT_EQ(G.Plot_State.Npat, npat);
    EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, npat);
  }
  G.Plot_State.fichier_tampon = false;
}

}  // namespace
