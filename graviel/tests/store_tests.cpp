// The pattern store and the plot defaults of the plotting program.
#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>

#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/plot_state.h"
#include "platform/scripted/scripted_backend.h"

namespace {

using namespace graviel;

struct Limits_Guard {
  ~Limits_Guard() {
    Fail_Allocation_Of.clear();
    deallocate_arrays();
    MaxCourbes = MaxPoints = MaxRefl = 0;
  }
};

TEST(GravielStore, ArraysHaveTheirExtentsAndStartAtZero) {
  Limits_Guard g;
  MaxCourbes = 15;
  MaxPoints = 50000;
  MaxRefl = 6000;
  allocate_arrays();
  allocate_tmp_arrays();
  EXPECT_EQ(X.extent(1), 50000);
  EXPECT_EQ(X.extent(2), 15);
  // Row 50000 of column 15 is the last element, and the points of a pattern are contiguous.
  EXPECT_EQ(&X(50000, 15), X.data() + X.size() - 1);
  EXPECT_EQ(&X(2, 3) - &X(1, 3), 1);
  for (double v : X) ASSERT_EQ(v, 0.0);
  for (double v : Y) ASSERT_EQ(v, 0.0);
  EXPECT_EQ(data_file.extent(1), 15);
  EXPECT_EQ(graviel_data_file.extent(1), 16);
  EXPECT_EQ(graviel_raw_data_file.extent(1), 8);
  EXPECT_EQ(prof_fit_file.extent(1), 7);
  EXPECT_EQ(MIC_file.extent(1), 4);
  EXPECT_EQ(code.extent(1), 50000);
  EXPECT_EQ(H_ref.extent(1), 6000);
  EXPECT_EQ(vecteur_k.extent(1), 16);
  EXPECT_EQ(vecteur_k.extent(2), 64);
  EXPECT_EQ(version.extent(1), 22);  // ten standard programs and twelve user programs
  EXPECT_EQ(user_progr.extent(1), 12);
  EXPECT_EQ(web_site_address.extent(1), 5);
  EXPECT_EQ(user_file_name.extent(1), 4);
  EXPECT_EQ(tmp_int.extent(1), 50000);
  EXPECT_EQ(ALOW.extent(1), 100);

  // A second creation (a reset) replaces the arrays to new limits and loses the contents.
  X(1, 1) = 5.0;
  MaxCourbes = 3;
  MaxPoints = 10;
  allocate_arrays();
  EXPECT_EQ(X.extent(1), 10);
  EXPECT_EQ(X.extent(2), 3);
  EXPECT_EQ(X(1, 1), 0.0);
  EXPECT_EQ(data_file.extent(1), 3);
  // The scratch arrays keep their size until they are created again.
  EXPECT_EQ(tmp_X.extent(1), 50000);
}

TEST(GravielStore, ZeroOrNegativeLimitsGiveEmptyArrays) {
  Limits_Guard g;
  MaxCourbes = 0;
  MaxPoints = -5;
  MaxRefl = 0;
  allocate_arrays();
  EXPECT_TRUE(X.empty());
  EXPECT_TRUE(data_file.empty());
  EXPECT_TRUE(H_ref.empty());
  EXPECT_EQ(graviel_data_file.extent(1), 16);  // fixed tables keep their size
}

TEST(GravielStore, AllocationFailureNamesTheArrayReleasesAndStops) {
  Limits_Guard g;
  MaxCourbes = 4;
  MaxPoints = 10;
  MaxRefl = 5;
  platform::use_scripted_backend(platform::Script().box(platform::Answer_Yes));
  Fail_Allocation_Of = "longueur d'onde";
  EXPECT_THROW(allocate_arrays(), Program_Stop);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Graviel message: memory allocation:");
  EXPECT_EQ(boxes[0].box.text,
            "! Problem to allocate memory for \"longueur d'onde\" array: Program will be stop!");
  EXPECT_TRUE(X.empty());  // everything created before was released
  EXPECT_TRUE(data_file.empty());
}

TEST(GravielStore, ProgramKindsGiveTheFileArgumentCounts) {
  Limits_Guard g;
  allocate_arrays();
  struct Case {
    const char* kind;
    int before;
    int after;
  };
  const Case cases[] = {
      {"Windows", 2, 2},       {"win(3)", 1, 1},   {"dos(2)", 9, 2},  {"DOS (7)", 9, 3},
      {"dos(0)", 9, 0},        {"console", 9, 0},  {"dos(x)", 9, 0},  {"dos(1)  ", 9, 1},
      {"(2", 9, 0},            {"", 9, 0},
  };
  for (const Case& c : cases) {
    version(4) = c.kind;
    nb_dos_arg(4) = c.before;
    windows_or_dos_version(4);
    EXPECT_EQ(nb_dos_arg(4), c.after) << c.kind;
  }
}

TEST(GravielDefaults, InitParamGivesTheStartState) {
  const auto job = std::make_unique<graviel::Graviel_Job>();
  graviel::Graviel_Job& G = *job;
  Limits_Guard g;
  MaxCourbes = 5;
  MaxPoints = 20;
  allocate_arrays();
  X(3, 2) = 7.0;
  nombre_de_points(2) = 3;
  trace_pattern(2) = false;
  data_file(1).name = "old.xy";
  Npat = 4;
  zoom_Xmin = 3.0;
  X_space = 3;
  scale_Y.linear = false;
  scale_Y.LOG = true;
  ::unsetenv("GRAVIEL");
  ::unsetenv("TAVREL");
  ::unsetenv("HOME");
  init_param(G);
  EXPECT_EQ(X(3, 2), 7.0);  // the points are not touched
  EXPECT_EQ(nombre_de_points(2), 0);
  EXPECT_TRUE(trace_pattern(2));
  EXPECT_EQ(TV_format(5), -99);
  EXPECT_EQ(Xmin(1), 1.0E9);
  EXPECT_EQ(Ymax(5), -1.0E9);
  EXPECT_TRUE(data_file(1).name.empty());
  EXPECT_EQ(Npat, 0);
  EXPECT_EQ(X_space, 1);
  EXPECT_TRUE(scale_Y.linear);
  EXPECT_FALSE(scale_Y.LOG);
  EXPECT_EQ(zoom_Xmin, 1.0E9);
  EXPECT_EQ(zoom_Xmax, -1.0E9);
  EXPECT_EQ(Num_file_format, 1);
  EXPECT_EQ(prf_diff_shift, 0.1875);
  EXPECT_EQ(tics_shift, 20.0);
  EXPECT_EQ(tics_interval, 1.0);
  EXPECT_EQ(file_format.gvz, -1);
  EXPECT_EQ(file_format.SEQ, -10);
  EXPECT_EQ(file_format.PROF_end, 106);
  EXPECT_EQ(MIC_format.IPC, 204);
  EXPECT_EQ(legend_2theta, "2 Theta (deg.)");
  EXPECT_EQ(legend_d, "d (\xC5)");
  EXPECT_EQ(legend_fwhm, "FWHM (\xB0)");
  EXPECT_EQ(WHP_X_legende, "d* (A-1)");
  EXPECT_EQ(unit_cell.param[3], 90.0);
  EXPECT_EQ(TVSEQ.mode, "intensity");
  EXPECT_TRUE(grad_X.write);
  EXPECT_FALSE(indices_hkl.write);
  EXPECT_EQ(Cu_anode.Ka2, 1.54439);
  EXPECT_EQ(log_file_name, "graviel.log");
  EXPECT_TRUE(graviel_path_name.empty());
}

TEST(GravielDefaults, LogFileFollowsGravielOnlyWithOneSeparator) {
  const auto job = std::make_unique<graviel::Graviel_Job>();
  graviel::Graviel_Job& G = *job;
  Limits_Guard g;
  allocate_arrays();
  const std::string sep(1, path_separator());
  ::setenv("GRAVIEL", ("/opt/graviel" + sep).c_str(), 1);
  ::setenv("TAVREL", "/opt/tavrel", 1);
  init_param(G);
  EXPECT_EQ(graviel_path_name, "/opt/graviel");
  EXPECT_EQ(log_file_name, "/opt/graviel" + sep + "graviel.log");
  EXPECT_EQ(tavrel_path_name, "/opt/tavrel");
  // TAVREL alone is the program folder too, as at start-up.
  ::unsetenv("GRAVIEL");
  init_param(G);
  EXPECT_EQ(graviel_path_name, "/opt/tavrel");
  EXPECT_TRUE(graviel_getenv);
  EXPECT_EQ(log_file_name, "/opt/tavrel" + sep + "graviel.log");
  ::unsetenv("TAVREL");
  ::unsetenv("HOME");
  init_param(G);  // no variable and no settings folder: the current folder
  EXPECT_TRUE(graviel_path_name.empty());
  EXPECT_FALSE(graviel_getenv);
  EXPECT_EQ(log_file_name, "graviel.log");
}

TEST(GravielDefaults, DefinitionCouleursRestoresTheSettingsFeatures) {
  Limits_Guard g;
  MaxCourbes = 6;
  allocate_arrays();
  for (int k = 1; k <= 6; ++k) {
    set_pattern(k).color = 100 + k;
    set_PRF_pattern(k).color = 200 + k;
    set_MIC_pattern(k).pen_width = k;
  }
  definition_couleurs();
  pattern(2).color = 1;  // a dialog changed it
  PRF_pattern(3).color = 1;
  definition_couleurs();
  EXPECT_EQ(pattern(2).color, 102);
  EXPECT_EQ(PRF_pattern(3).color, 203);
  EXPECT_EQ(PRF_pattern(5).color, 0);  // only entries 1 to 4 of the profile features are copied
  EXPECT_EQ(MIC_pattern(6).pen_width, 6);
}

}  // namespace
