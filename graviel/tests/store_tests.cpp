// The pattern store and the plot defaults of the plotting program.
#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>

#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/raw_readers.h"
#include "platform/scripted/scripted_backend.h"

namespace {

using namespace graviel;

// Scope guard that puts the store back when a test body ends, also when a failed ASSERT returns
// early. It holds only a reference, so it must be declared after the job: locals are destroyed in
// reverse order, and the arrays are then released while the job still exists.
struct Limits_Guard {
  graviel::Graviel_Job& G;
  ~Limits_Guard() {
    // The forced failure is switched off together with the arrays, so a name set by a test cannot
    // stop a later creation in the same job.
    G.Graviel_Params.Fail_Allocation_Of.clear();
    deallocate_arrays(G);
    G.Graviel_Params.MaxCourbes = G.Graviel_Params.MaxPoints = G.Graviel_Params.MaxRefl = 0;
  }
};

TEST(GravielStore, ArraysHaveTheirExtentsAndStartAtZero) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Limits_Guard g{G};
  // Three different limits make each extent below tell which limit it follows: 15 for patterns,
  // 50000 for points, 6000 for reflections.
  G.Graviel_Params.MaxCourbes = 15;
  G.Graviel_Params.MaxPoints = 50000;
  G.Graviel_Params.MaxRefl = 6000;
  allocate_arrays(G);
  allocate_tmp_arrays(G);
  // Indices count from 1 and the point index varies fastest, so X(p, c) lies at offset (p - 1) +
  // (c - 1) * 50000. X(50000, 15) is thus at 49999 + 700000 = 749999, one less than the size.
  EXPECT_EQ(G.Graviel_Params.X.extent(1), 50000);
  EXPECT_EQ(G.Graviel_Params.X.extent(2), 15);
  // Row 50000 of column 15 is the last element, and the points of a pattern are contiguous.
  EXPECT_EQ(&G.Graviel_Params.X(50000, 15), G.Graviel_Params.X.data() + G.Graviel_Params.X.size() - 1);
  EXPECT_EQ(&G.Graviel_Params.X(2, 3) - &G.Graviel_Params.X(1, 3), 1);
  // ASSERT leaves the test at the first value that is not zero; EXPECT could report up to 750000
  // failures here.
  for (double v : G.Graviel_Params.X) ASSERT_EQ(v, 0.0);
  for (double v : G.Graviel_Params.Y) ASSERT_EQ(v, 0.0);
  EXPECT_EQ(G.Graviel_Params.data_file.extent(1), 15);
  // This 16 is a fixed size and not MaxCourbes + 1: the test with zero limits finds the same 16.
  EXPECT_EQ(G.Graviel_Params.graviel_data_file.extent(1), 16);
  EXPECT_EQ(G.Graviel_Params.graviel_raw_data_file.extent(1), 8);
  EXPECT_EQ(G.Graviel_Params.prof_fit_file.extent(1), 7);
  EXPECT_EQ(G.Graviel_Params.MIC_file.extent(1), 4);
  EXPECT_EQ(G.Graviel_Params.code.extent(1), 50000);
  EXPECT_EQ(G.Graviel_Params.H_ref.extent(1), 6000);
  EXPECT_EQ(G.Graviel_Params.vecteur_k.extent(1), 16);
  EXPECT_EQ(G.Graviel_Params.vecteur_k.extent(2), 64);
  EXPECT_EQ(G.Graviel_Params.version.extent(1), 32);  // twenty standard positions and twelve user programs
  EXPECT_EQ(G.Graviel_Params.user_progr.extent(1), 12);
  EXPECT_EQ(G.Graviel_Params.web_site_address.extent(1), 5);
  EXPECT_EQ(G.Graviel_Params.user_file_name.extent(1), 4);
  EXPECT_EQ(G.Graviel_Params.tmp_int.extent(1), 50000);
  EXPECT_EQ(G.Graviel_Params.ALOW.extent(1), 100);

  // A second creation (a reset) replaces the arrays to new limits and loses the contents.
  G.Graviel_Params.X(1, 1) = 5.0;
  G.Graviel_Params.MaxCourbes = 3;
  G.Graviel_Params.MaxPoints = 10;
  // No release comes first, since allocate_arrays replaces arrays that already exist. Only the
  // limits have to be set before the call.
  allocate_arrays(G);
  EXPECT_EQ(G.Graviel_Params.X.extent(1), 10);
  EXPECT_EQ(G.Graviel_Params.X.extent(2), 3);
  // Element (1, 1) exists under both sets of limits, so reading 0.0 instead of 5.0 shows new
  // storage and not a resized copy.
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 0.0);
  EXPECT_EQ(G.Graviel_Params.data_file.extent(1), 3);
  // The scratch arrays keep their size until they are created again.
  EXPECT_EQ(G.Graviel_Params.tmp_X.extent(1), 50000);
}

TEST(GravielStore, ZeroOrNegativeLimitsGiveEmptyArrays) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Limits_Guard g{G};
  G.Graviel_Params.MaxCourbes = 0;
  // A negative limit is accepted and counts as no elements. X takes its rows from this -5 and its
  // columns from the 0 above.
  G.Graviel_Params.MaxPoints = -5;
  G.Graviel_Params.MaxRefl = 0;
  allocate_arrays(G);
  EXPECT_TRUE(G.Graviel_Params.X.empty());
  EXPECT_TRUE(G.Graviel_Params.data_file.empty());
  EXPECT_TRUE(G.Graviel_Params.H_ref.empty());
  EXPECT_EQ(G.Graviel_Params.graviel_data_file.extent(1), 16);  // fixed tables keep their size
}

TEST(GravielStore, AllocationFailureNamesTheArrayReleasesAndStops) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Limits_Guard g{G};
  G.Graviel_Params.MaxCourbes = 4;
  G.Graviel_Params.MaxPoints = 10;
  G.Graviel_Params.MaxRefl = 5;
  // The answer has to be queued before the failing call, because allocate_arrays shows one message
  // box before it throws.
  platform::use_scripted_backend(platform::Script().box(platform::Answer_Yes));
  // The failure is chosen by the label that the message quotes, which need not be the name of a
  // member.
  G.Graviel_Params.Fail_Allocation_Of = "longueur d'onde";
  EXPECT_THROW(allocate_arrays(G), Program_Stop);
  const auto boxes = platform::Scripted.of("box");
  // ASSERT is needed here because the next checks index boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Graviel message: memory allocation:");
  EXPECT_EQ(boxes[0].box.text,
            "! Problem to allocate memory for \"longueur d'onde\" array: Program will be stop!");
  EXPECT_TRUE(G.Graviel_Params.X.empty());  // everything created before was released
  EXPECT_TRUE(G.Graviel_Params.data_file.empty());
}

TEST(GravielStore, ScratchArraysAreAllReleasedBeforeAnyIsCreatedAgain) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Limits_Guard g{G};
  G.Graviel_Params.MaxPoints = 10;
  allocate_tmp_arrays(G);
  // Makes sure the array was really there, so that finding it empty later can only come from a
  // release.
  ASSERT_EQ(G.Graviel_Params.tmp_int.extent(1), 10);
  // The third creation fails: the later scratch arrays of the first creation are gone already.
  platform::use_scripted_backend(platform::Script().box(platform::Answer_Yes));
  G.Graviel_Params.Fail_Allocation_Of = "tmp_X";
  EXPECT_THROW(allocate_tmp_arrays(G), Program_Stop);
  // tmp_AHIGH comes before tmp_X in the creation order, so it has been made again and survives the
  // failure; unlike allocate_arrays, this call keeps what it had already created. tempo_X and
  // tmp_int come later. Had each array been released just before its own creation, those two would
  // still have 10 elements.
  EXPECT_EQ(G.Graviel_Params.tmp_AHIGH.extent(1), 100);
  EXPECT_TRUE(G.Graviel_Params.tempo_X.empty());
  EXPECT_TRUE(G.Graviel_Params.tmp_int.empty());
  G.Graviel_Params.Fail_Allocation_Of.clear();
  // A store left half built needs no clean-up by the caller: the next call starts again from the
  // release of all scratch arrays.
  allocate_tmp_arrays(G);
  EXPECT_EQ(G.Graviel_Params.tmp_int.extent(1), 10);
}

TEST(GravielStore, ARaisedPointLimitGrowsTheScratchArraysWithThePatterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Limits_Guard g{G};
  G.Graviel_Params.MaxCourbes = 2;
  G.Graviel_Params.MaxPoints = 10;
  allocate_arrays(G);
  allocate_tmp_arrays(G);
  // The last point of the last pattern is the one most easily misplaced. With 10 rows X(10, 2) is
  // at offset 9 + 10 = 19, with 25 rows at 9 + 25 = 34, so the enlargement has to copy pattern by
  // pattern and not as one block.
  G.Graviel_Params.X(10, 2) = 4.0;
  G.Graviel_Params.tmp_X(10) = 3.0;
  // The new limit is passed in and MaxPoints is left alone beforehand: the function updates it
  // itself, and it keeps the contents, which allocate_arrays does not.
  ASSERT_TRUE(enlarge_point_arrays(G, 25));
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 25);
  EXPECT_EQ(G.Graviel_Params.X(10, 2), 4.0);
  for (const auto* a : {&G.Graviel_Params.tmp_X, &G.Graviel_Params.tempo_X, &G.Graviel_Params.tmp_Y,
                        &G.Graviel_Params.tempo_Y, &G.Graviel_Params.tmp_sigY})
    EXPECT_EQ(a->extent(1), 25);
  EXPECT_EQ(G.Graviel_Params.tmp_int.extent(1), 25);
  EXPECT_EQ(G.Graviel_Params.tmp_X(10), 3.0);
}

// A reader that makes the store again for more points makes the scratch arrays with it.
TEST(GravielStore, AStoreMadeAgainForMorePointsMakesTheScratchArraysWithIt) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 200);
  ASSERT_EQ(G.Graviel_Params.tmp_X.extent(1), 200);
  // No allocate_tmp_arrays call follows. allocate_arrays alone would leave the scratch arrays at
  // 200 points, too short for patterns of 700.
  redimension_store(G, 3, 700);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 700);
  for (const auto* a : {&G.Graviel_Params.tmp_X, &G.Graviel_Params.tempo_X, &G.Graviel_Params.tmp_Y,
                        &G.Graviel_Params.tempo_Y, &G.Graviel_Params.tmp_sigY})
    EXPECT_EQ(a->extent(1), 700);
  EXPECT_EQ(G.Graviel_Params.tmp_int.extent(1), 700);
}

TEST(GravielStore, ProgramKindsGiveTheFileArgumentCounts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Limits_Guard g{G};
  allocate_arrays(G);
  struct Case {
    const char* kind;
    int before;
    int after;
  };
  // A kind beginning with "win" in either case keeps its count, even with a number in brackets:
  // "win(3)" stays at 1. For "dos" the bracketed number is taken, with blanks allowed before and
  // after it, and 7 comes back as 3. A missing or unreadable number, or another kind, gives 0. The
  // 9 is no expected result, so a count that was not written shows up.
  const Case cases[] = {
      {"Windows", 2, 2},       {"win(3)", 1, 1},   {"dos(2)", 9, 2},  {"DOS (7)", 9, 3},
      {"dos(0)", 9, 0},        {"console", 9, 0},  {"dos(x)", 9, 0},  {"dos(1)  ", 9, 1},
      {"(2", 9, 0},            {"", 9, 0},
  };
  for (const Case& c : cases) {
    // The same entry serves every case, so both fields are set afresh; otherwise the count left by
    // the case before would be the starting value.
    G.Graviel_Params.version(4) = c.kind;
    G.Graviel_Params.nb_dos_arg(4) = c.before;
    windows_or_dos_version(G, 4);
    EXPECT_EQ(G.Graviel_Params.nb_dos_arg(4), c.after) << c.kind;
  }
}

TEST(GravielDefaults, InitParamGivesTheStartState) {
  const auto job = std::make_unique<graviel::Graviel_Job>();
  graviel::Graviel_Job& G = *job;
  Limits_Guard g{G};
  G.Graviel_Params.MaxCourbes = 5;
  G.Graviel_Params.MaxPoints = 20;
  // The arrays must exist before init_param, which writes defaults into their per-pattern entries.
  allocate_arrays(G);
  // From here on the fields get values that differ from the defaults, so the checks after
  // init_param cannot pass on values that were already right.
  G.Graviel_Params.X(3, 2) = 7.0;
  G.Graviel_Params.nombre_de_points(2) = 3;
  G.Graviel_Params.trace_pattern(2) = false;
  G.Graviel_Params.data_file(1).name = "old.xy";
  G.Plot_State.Npat = 4;
  G.Plot_State.zoom_Xmin = 3.0;
  G.Plot_State.X_space = 3;
  G.Plot_State.scale_Y.linear = false;
  G.Plot_State.scale_Y.LOG = true;
  G.Plot_State.PRF_reduit = "old.prf";  // the profile file of before: its name is not drawn again
  ::unsetenv("GRAVIEL");
  ::unsetenv("TAVREL");
  ::unsetenv("HOME");
  init_param(G);
  EXPECT_EQ(G.Graviel_Params.X(3, 2), 7.0);  // the points are not touched
  // The count of 0 is what makes pattern 2 empty, although its old points are still stored.
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 0);
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(2));
  // With MaxCourbes at 5 this is the last entry, so the defaults reach the end of the array.
  EXPECT_EQ(G.Graviel_Params.TV_format(5), -99);
  // Limits start inverted, with minima at 1.0E9 and maxima at -1.0E9. A first value such as 12.5
  // is below the one and above the other, so it can replace both without a special case.
  EXPECT_EQ(G.Graviel_Params.Xmin(1), 1.0E9);
  EXPECT_EQ(G.Graviel_Params.Ymax(5), -1.0E9);
  EXPECT_TRUE(G.Graviel_Params.data_file(1).name.empty());
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_TRUE(G.Plot_State.scale_Y.linear);
  EXPECT_FALSE(G.Plot_State.scale_Y.LOG);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 1.0E9);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, -1.0E9);
  EXPECT_EQ(G.Plot_State.Num_file_format, 1);
  EXPECT_TRUE(G.Plot_State.PRF_reduit.empty());
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.1875);
  EXPECT_EQ(G.Plot_State.tics_shift, 20.0);
  EXPECT_EQ(G.Plot_State.tics_interval, 1.0);
  EXPECT_EQ(G.Plot_State.file_format.gvz, -1);
  EXPECT_EQ(G.Plot_State.file_format.SEQ, -10);
  EXPECT_EQ(G.Plot_State.file_format.PROF_end, 106);
  EXPECT_EQ(G.Plot_State.MIC_format.IPC, 204);
  EXPECT_EQ(G.Plot_State.legend_2theta, "2 Theta (deg.)");
  // The legends are held as Latin-1: \xC5 is the single byte of the angstrom sign and \xB0 that of
  // the degree sign, where UTF-8 would take two bytes each.
  EXPECT_EQ(G.Plot_State.legend_d, "d (\xC5)");
  EXPECT_EQ(G.Plot_State.legend_fwhm, "FWHM (\xB0)");
  EXPECT_EQ(G.Plot_State.WHP_X_legende, "d* (A-1)");
  // param is indexed from 0, unlike the arrays indexed with round brackets, so this is the fourth
  // cell parameter.
  EXPECT_EQ(G.Plot_State.unit_cell.param[3], 90.0);
  EXPECT_EQ(G.Plot_State.TVSEQ.mode, "intensity");
  EXPECT_TRUE(G.Plot_State.grad_X.write);
  EXPECT_FALSE(G.Plot_State.indices_hkl.write);
  EXPECT_EQ(G.Plot_State.wave_cu_Ka.Ka2, 1.54439);
  EXPECT_EQ(G.Plot_State.log_file_name, "graviel.log");
  EXPECT_TRUE(G.Plot_State.graviel_path_name.empty());
}

TEST(GravielDefaults, LogFileFollowsGravielOnlyWithOneSeparator) {
  const auto job = std::make_unique<graviel::Graviel_Job>();
  graviel::Graviel_Job& G = *job;
  Limits_Guard g{G};
  allocate_arrays(G);
  const std::string sep(1, path_separator());
  ::setenv("GRAVIEL", ("/opt/graviel" + sep).c_str(), 1);
  ::setenv("TAVREL", "/opt/tavrel", 1);
  init_param(G);
  // The separator at the end of GRAVIEL is dropped from the stored folder and put back once when
  // the log name is joined, so the name never holds a doubled one.
  EXPECT_EQ(G.Plot_State.graviel_path_name, "/opt/graviel");
  EXPECT_EQ(G.Plot_State.log_file_name, "/opt/graviel" + sep + "graviel.log");
  EXPECT_EQ(G.Plot_State.tavrel_path_name, "/opt/tavrel");
  // TAVREL alone is no program folder here, unlike at start-up: the log is in the current folder.
  ::unsetenv("GRAVIEL");
  // The variables are read again on each call, and the folder found by the previous call must be
  // cleared when GRAVIEL is gone.
  init_param(G);
  EXPECT_TRUE(G.Plot_State.graviel_path_name.empty());
  EXPECT_FALSE(G.Plot_State.graviel_getenv);
  EXPECT_EQ(G.Plot_State.log_file_name, "graviel.log");
  ::unsetenv("TAVREL");
  ::unsetenv("HOME");
  init_param(G);  // no variable: the current folder
  EXPECT_TRUE(G.Plot_State.graviel_path_name.empty());
  EXPECT_FALSE(G.Plot_State.graviel_getenv);
  EXPECT_EQ(G.Plot_State.log_file_name, "graviel.log");
}

TEST(GravielDefaults, DefinitionCouleursRestoresTheSettingsFeatures) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Limits_Guard g{G};
  // Six patterns leave entries 5 and 6 beyond the four profile features that are copied.
  G.Graviel_Params.MaxCourbes = 6;
  allocate_arrays(G);
  for (int k = 1; k <= 6; ++k) {
    // The offsets 100 and 200 keep the two colour tables apart, so a copy from the wrong one would
    // be noticed.
    G.Graviel_Params.set_pattern(k).color = 100 + k;
    G.Graviel_Params.set_PRF_pattern(k).color = 200 + k;
    G.Graviel_Params.set_MIC_pattern(k).pen_width = k;
  }
  definition_couleurs(G);
  G.Graviel_Params.pattern(2).color = 1;  // a dialog changed it
  G.Graviel_Params.PRF_pattern(3).color = 1;
  // The second call overwrites the changed working features from the set_ tables, which the change
  // did not touch.
  definition_couleurs(G);
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 102);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(3).color, 203);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(5).color, 0);  // only entries 1 to 4 of the profile features are copied
  // The MIC features are copied beyond entry 4, unlike the profile features.
  EXPECT_EQ(G.Graviel_Params.MIC_pattern(6).pen_width, 6);
}

}  // namespace
