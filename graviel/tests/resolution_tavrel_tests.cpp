// The plotting program's reading of a resolution file against the refinement program's own
// reader: the same file, written here in each layout, gives both programs the same values.
#include <gtest/gtest.h>

#include "resolution_fixture.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/messages.h"
#include "tavrel/resolution/resolution_file_state.h"

namespace {

using namespace graviel;

// Each test calls begin first, which sets dir and clears the plotting program's resolution state,
// then read_both, then compares G with the returned parameters. Values are compared exactly,
// without a tolerance, because both readers are given the same text.
struct Resolution_Against_Tavrel : resolution_test::Resolution_Test {
  // Reads path with both programs: the plotting program with IRESO ireso, the refinement program
  // with Res res and Uni uni (1 time of flight).
  const tavrel::Resolution_Params_Type& read_both(const std::string& text, int ireso, int res, int uni) {
    auto& J = tavrel::job::Current();
    // Needs dir from begin; with an empty dir the path would be relative to whatever folder is
    // current.
    const std::string path = (dir / "both.irf").string();
    graviel_test::write_file(path, text);
    G.Resolution_File.irf_file_name = path;
    G.Resolution.IRESO = ireso;
    // The two axis flags are kept opposite: uni 1 gives time of flight, any other value 2theta.
    G.Plot_State.data_tof = uni == 1;
    G.Plot_State.data_2theta = uni != 1;
    read_irf_file(G, "no");
    // An EXPECT, since the fatal ASSERT macros need a function returning void; after a failed read
    // the caller's comparisons still run.
    EXPECT_TRUE(G.Resolution_File.irf_ok);
    // Comes before the assignments below, so that they have the last word on what the reader
    // finds.
    tavrel::Init_Run_Globals(J);
    J.Control.Pattern_Count = 1;
    J.Files.Irf_Kept_Open = false;
    // Cleared before each read, so the check after it reports on this file and not on an earlier
    // one.
    J.Status.Run_Error = false;
    J.Control.Res_File_Names(1) = path;
    J.Control.Res(1) = res;
    J.Control.Uni(1) = uni;
    tavrel::Read_Resolution_File(J, 1);
    EXPECT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
    // A reference into the current job, not a copy: compare it before calling read_both again.
    return J.Control.Resolution_Params(1);
  }
};

TEST_F(Resolution_Against_Tavrel, ConstantWavelengthKeywordsAndParameters) {
  auto& J = tavrel::job::Current();
  begin(platform::Script{}, "tv_cw");
  const auto& r = read_both(
      "Diffractometer\n! comment\n  JOBT XRAY\nWAVE 1.5406 1.5444 0.5\nASYM 0.02 0.03\n"
      "0.004 -0.002 0.003 0.01 0.002 0.001\n",
      1, 1, 0);
  EXPECT_EQ(G.Resolution.my_U, r.U_inst[0]);
  EXPECT_EQ(G.Resolution.my_V, r.V_inst[0]);
  EXPECT_EQ(G.Resolution.my_W, r.W_inst[0]);
  EXPECT_EQ(G.Resolution.my_X, r.X_inst[0]);
  EXPECT_EQ(G.Resolution.my_Y, r.Y_inst[0]);
  EXPECT_EQ(G.Resolution.my_Z, r.Z_inst[0]);
  // The wavelengths and their ratio are kept outside the resolution parameters, so they are taken
  // from J.Control and not from r.
  EXPECT_EQ(G.Settings.alpha1, J.Control.Lambda1(1));
  EXPECT_EQ(G.Settings.alpha2, J.Control.Lambda2(1));
  EXPECT_EQ(G.Settings.ratio_I, J.Control.Ratio(1));
  EXPECT_EQ(G.Resolution_File.irf_values.S_L, r.Table_SL[0]);
  EXPECT_EQ(G.Resolution_File.irf_values.D_L, r.Table_DL[0]);
}

TEST_F(Resolution_Against_Tavrel, Tables) {
  for (int res : {4, 8}) {
    // Starting again sets npts_IRF back to 0, so the 3 points found in the second round come from
    // its own file.
    begin(platform::Script{}, "tv_table");
    // Layout 8 has five columns, so its first row reads 10.0 0.11 0.21 0.01 0.02; layout 4 stops
    // after 0.21.
    const std::string five = res == 8 ? " 0.01 0.02" : "";
    const auto& r = read_both("Table\n! points\n3\n10.0 0.11 0.21" + five + "\n45.5 0.12 0.22" + five +
                                  "\n90.0 0.13 0.23" + five + "\n",
                              res, res, 0);
    // Fatal, so that the loop does not compare rows when the count is wrong.
    ASSERT_EQ(G.Resolution.npts_IRF, 3) << res;
    for (int i = 1; i <= 3; ++i) {
      // The plotting arrays count from 1 and the tables from 0: i = 1 pairs with entry 0, the row
      // at 10.0.
      EXPECT_EQ(G.Graviel_Params.X_IRESO_4(i), r.Table_X[static_cast<std::size_t>(i - 1)]) << res;
      EXPECT_EQ(G.Graviel_Params.HG_IRESO_4(i), r.Table_HG[static_cast<std::size_t>(i - 1)]) << res;
      EXPECT_EQ(G.Graviel_Params.HL_IRESO_4(i), r.Table_HL[static_cast<std::size_t>(i - 1)]) << res;
    }
  }
}

TEST_F(Resolution_Against_Tavrel, TimeOfFlightKeywords) {
  begin(platform::Script{}, "tv_tof");
  const auto& r = read_both(
      "TOF bank\n! calibration\nD2TOF 7476.91 -1.5\nTWOTH 145.0\nSIGMA 20.0 10.0 1.0\nGAMMA 0.0 3.0 0.1\n"
      "ALFBE 0.1 0.02 0.3 0.04\nALFBT 1.0 2.0 3.0 4.0\nEND\n",
      5, 5, 1);
  EXPECT_EQ(G.Resolution_File.irf_values.Dtt1, r.Dtt1_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Sig2, r.Sig2_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Sig1, r.Sig1_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Sig0, r.Sig0_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Gamma1, r.Gamma1_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Gamma0, r.Gamma0_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Alpha0, r.Alpha0_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Beta0, r.Beta0_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Alpha1, r.Alpha1_i);
  EXPECT_EQ(G.Resolution_File.irf_values.Beta1, r.Beta1_i);
  EXPECT_EQ(G.Resolution_File.irf_values.ALFBT[3], r.Beta1t_i);
}

}  // namespace
