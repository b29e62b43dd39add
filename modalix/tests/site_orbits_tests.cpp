// The operators relating the atoms of a site to its first atom, and returning vectors.
#include <gtest/gtest.h>

#include <memory>

#include "modalix/modalix_data.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {
using namespace Modalix;

// G_k = {1, 2z} of P 2 and one site with the given atoms.
void set_site(Modalix_Job& M, const std::vector<Vec3>& atoms) {
  M = Modalix_Job{};
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1 1 2", M.Job.Spg);
  M.Job.Lat_Type = "P";
  auto& lg = M.Little_Group_Irreps;
  lg.N_Ops_Gk = 2;
  lg.Rot_Gk[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  lg.Rot_Gk[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  lg.Tr_Gk[0] = lg.Tr_Gk[1] = {0, 0, 0};
  M.Gk_Operators.Op_Text_Gk[0] = "x,y,z";
  M.Gk_Operators.Op_Text_Gk[1] = "-x,-y,z";
  M.Sites.N_Sites = 1;
  M.Sites.Site_N_Atoms[0] = static_cast<int>(atoms.size());
  for (std::size_t j = 0; j < atoms.size(); ++j) {
    M.Sites.Site_Atom_Pos[0][j] = atoms[j];
    M.Sites.Site_Atom_Op[0][j] = M.Sites.Site_Atom_Symop[0][j] = "";
  }
}

TEST(SiteOrbits, MatchInTheCellAndUpToLatticeTranslations) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  set_site(M, {{0.1, 0.2, 0.3}, {0.9, 0.8, 0.3}});
  Match_Site_Atoms(M, 1);
  EXPECT_EQ(M.Sites.Site_Atom_Op[0][1], "(-x,-y,z) + ( 1  , 1  , 0  )");
  EXPECT_EQ(M.Sites.Site_Atom_Symop[0][1], "-x+1,-y+1,z");
  // An atom listed outside the cell is never matched; up to lattice translations it is.
  set_site(M, {{0.1, 0.2, 0.3}, {-0.1, -0.2, 0.3}});
  Match_Site_Atoms(M, 1);
  EXPECT_EQ(M.Sites.Site_Atom_Op[0][1], "");
  Check_Site_Sublattice(M, 1);
  EXPECT_EQ(M.Sites.Site_Atom_Symop[0][1], "-x,-y,z");
  // One operator marks one atom: three atoms under two operators end the run.
  set_site(M, {{0.1, 0.2, 0.3}, {0.9, 0.8, 0.3}, {1.1, 0.2, 0.3}});
  testing::internal::CaptureStdout();
  EXPECT_THROW(Check_Site_Sublattice(M, 1), Run_Stop);
  // The reasons go to the report, which a stopped run keeps; the console only says it failed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " => The program has finished with errors!\n");
}

TEST(SiteOrbits, ReturningVector) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  set_site(M, {{0.1, 0.2, 0.3}, {0.9, 0.8, 0.3}, {0.5, 0.5, 0.5}});
  int j = 0;
  Vec3 d{};
  Find_Returning_Vector(M, 1, {-0.5, 0.5, 1.5}, j, d);
  EXPECT_EQ(j, 3);
  EXPECT_NEAR(d[0], 1, 1e-12);
  EXPECT_NEAR(d[1], 0, 1e-12);
  EXPECT_NEAR(d[2], -1, 1e-12);
  testing::internal::CaptureStdout();
  Find_Returning_Vector(M, 1, {0.3, 0.3, 0.3}, j, d);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" => Warning! no returning vector found for atom at:"),
            std::string::npos);
}

}  // namespace
