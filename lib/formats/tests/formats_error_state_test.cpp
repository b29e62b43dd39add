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

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "formats/ksx_structure_input.h"
#include "formats/tests/formats_test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/tests/error_state_checks.h"

namespace {

namespace si = KSX_Structure_Input;
namespace geo = KSX_Structure_Geometry;
namespace at = KSX_Atoms;
namespace fs = std::filesystem;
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
  const std::vector<std::string> shx = {"TITL t", "CELL 0.71073 5.1 6.2 7.3 90 101.5 90",
                                        "ZERR 4 0.001 0.002 0.003 0 0.01 0", "LATT -1",
                                        "SFAC C", "UNIT 4", "C1 1 0.1 0.2 0.3 11.0 0.05", "END"};
  const std::string present = formats_test::temp_path("errstate", "lines.txt");
  {
    std::ofstream out(present);
    out << "one\ntwo\n";
  }
  const std::string missing = formats_test::temp_path("errstate", "missing.txt");
  const std::string unwritable = (fs::path(missing) / "no_folder" / "file.ins").string();
  const std::string written = formats_test::temp_path("errstate", "file.ins");
  Structure s;
  const auto cell = formats_test::cell({5, 5, 5});
  const auto group = formats_test::group("P 1");
  const std::vector<Call> calls = {
      {"Read_KXF_Structure",
       [&] { si::Read_KXF_Structure(kxf, 3, s.cell, s.spg, s.atoms, std::nullopt, 25); },
       [&] { si::Read_KXF_Structure(kxf, 3, s.cell, s.spg, s.atoms); }},
      {"Read_Shx_Structure", [&] { si::Read_Shx_Structure(shx, 1, s.cell, s.spg, s.atoms); },
       [&] { si::Read_Shx_Structure(shx, static_cast<int>(shx.size()), s.cell, s.spg, s.atoms); }},
      {"Read_File_Lines",
       [&] {
         si::File_Lines_Type lines;
         si::Read_File_Lines(missing, lines);
       },
       [&] {
         si::File_Lines_Type lines;
         si::Read_File_Lines(present, lines);
       }},
      {"Write_Shx_Ins",
       [&] { si::Write_Shx_Ins(unwritable, 5, "t", 0.71073, 1, cell, group, {}); },
       [&] { si::Write_Shx_Ins(written, 5, "t", 0.71073, 1, cell, group, {}); }},
  };
  si::Init_Err_Input();
  expect_each_call_clears(calls, si::Input_Error, si::Input_Error_Text);
  si::Init_Err_Input();
  fs::remove(present);
  fs::remove(written);
}

TEST(AtomsErrorState, ASuccessAfterAFailureReportsNoError) {
  const int unit = 71;
  const std::string whole = formats_test::temp_path("errstate", "atoms.bin");
  const std::string cut = formats_test::temp_path("errstate", "atoms_cut.bin");
  const auto list = formats_test::atoms({{"A1", {0, 0, 0}}, {"A2", {0.5, 0.5, 0.5}}});
  ASSERT_EQ(file_units::open(unit, whole, file_units::Mode::Write, file_units::Access::Stream),
            file_units::IO_OK);
  at::Save_Bin_Atom_List(list, unit);
  file_units::close(unit);
  fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
  fs::resize_file(cut, fs::file_size(whole) - 10);  // the second record is cut short
  const auto load = [&](const std::string& path) {
    at::Xtal_Atom_List_Type read;
    bool ok = false;
    ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read, file_units::Access::Stream),
              file_units::IO_OK);
    at::Load_Bin_Atom_List(read, unit, ok);
    file_units::close(unit);
  };
  const std::vector<Call> calls = {
      {"Load_Bin_Atom_List", [&] { load(cut); }, [&] { load(whole); }},
  };
  at::init_err_atoms();
  expect_each_call_clears(calls, at::Atoms_Error, at::Atoms_Error_Text);
  at::init_err_atoms();
  fs::remove(whole);
  fs::remove(cut);
}

TEST(StructureGeometryErrorState, ASuccessAfterAFailureReportsNoError) {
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
  geo::Reset_Geometry_Error();
  expect_each_call_clears(calls, geo::Geometry_Error, geo::Geometry_Error_Text);
  geo::Reset_Geometry_Error();
}

}  // namespace
