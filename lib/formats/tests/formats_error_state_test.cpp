// The error states of the structure-input, atom and geometry modules describe the last call: a
// routine that succeeds after a failed call reports no error.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/ksx_structure_input.h"
#include "formats/tests/formats_test_support.h"
#include "text/fixed_format.h"
#include "text/tests/error_state_checks.h"

namespace {

namespace si = KSX_Structure_Input;
namespace geo = KSX_Structure_Geometry;
using Mat3 = std::array<std::array<double, 3>, 3>;

using error_state_test::Call;
using error_state_test::expect_each_call_clears;

struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

TEST(StructureInputErrorState, ASuccessAfterAFailureReportsNoError) {
  const std::vector<std::string> kxf = {"CELL 4 4 4 90 90 90", "SPGR P 1", "ATOM A2 C 0.1 0.2 0.3"};
  Structure s;
  // The SHELX reader is not among them: it leaves the state to its caller (its own test).
  const std::vector<Call> calls = {
      {"Read_KXF_Structure",
       [&] { si::Read_KXF_Structure(kxf, 3, s.cell, s.spg, s.atoms, std::nullopt, 25); },
       [&] { si::Read_KXF_Structure(kxf, 3, s.cell, s.spg, s.atoms); }},
  };
  si::Init_Err_Input();
  expect_each_call_clears(calls, si::Input_Error, si::Input_Error_Text);
  si::Init_Err_Input();
}

// The angle routines set the geometry error state but never clear it: a success after a
// failure leaves the failure's message for the caller, who clears it.
TEST(StructureGeometryErrorState, ASuccessLeavesAnEarlierFailure) {
  const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3 skewed{{{1, 0.5, 0}, {0, 1, 0}, {0, 0, 1}}};
  double a = 0, b = 0, c = 0;
  const std::vector<Call> calls = {
      {"Get_PhiTheChi", [&] { geo::Get_PhiTheChi(skewed, a, b, c, std::string("D")); },
       [&] { geo::Get_PhiTheChi(identity, a, b, c, std::string("D")); }},
      {"Get_OmegaChiPhi", [&] { geo::Get_OmegaChiPhi(skewed, a, b, c, "D"); },
       [&] { geo::Get_OmegaChiPhi(identity, a, b, c, "D"); }},
      {"Get_Molecule_Frame_Angles",
       [&] { geo::Get_Molecule_Frame_Angles({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, identity, a, b, c); },
       [&] { geo::Get_Molecule_Frame_Angles({0, 0, 1}, {1, 0, 0}, {0, 0, 0}, identity, a, b, c); }},
  };
  for (const Call& call : calls) {
    geo::Reset_Geometry_Error();
    call.fail();
    ASSERT_TRUE(geo::Geometry_Error) << call.name << " did not fail";
    const std::string message = geo::Geometry_Error_Text;
    call.succeed();
    EXPECT_TRUE(geo::Geometry_Error) << call.name;
    EXPECT_EQ(geo::Geometry_Error_Text, message) << call.name;
  }
  geo::Reset_Geometry_Error();
}

}  // namespace
