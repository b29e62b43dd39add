#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "formats/ksx_atoms.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/results/size_strain_files.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;

// A surface that differs between a direction and its mirror image through the xy plane, but
// not between a direction and its opposite (as every broadening surface): 0.9 for 0 <= phi <
// 180 and 0.3 beyond, for the upper hemisphere that the table holds. A point below the plane
// takes the value of its opposite direction, so the map is centrosymmetric; the mirror image
// would give (0.5, 0.1, -0.5) the value 0.9 instead of that of (-0.5, -0.1, 0.5), 0.3.
TEST(SizeStrainMap, PointsBelowThePlaneTakeTheOppositeDirection) {
  Scratch_Folder dir("size_strain_map");
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", job::Current().Control.Phase_Space_Groups(1));
  ksx::Array<double, 2> table(ksx::Bounds{0, 90}, ksx::Bounds{0, 360});
  for (int t = 0; t <= 90; ++t)
    for (int p = 0; p <= 360; ++p) table(t, p) = p < 180 ? 0.9 : 0.3;
  Write_Size_Strain_Bin(job::Current(), table, "strain", "map", 1);

  // The header read back by the library's readers.
  const int unit = 61;
  ASSERT_EQ(file_units::open(unit, "map.bin", file_units::Mode::Read, file_units::Access::Stream), 0);
  std::string head(85, ' ');
  ASSERT_EQ(file_units::read_bytes(unit, head.data(), head.size()), 0);
  EXPECT_EQ(head, " Micro-Strain Diagram" + std::string(59, ' ') + "04.06");
  KSX_Crystal_Metrics::Cell_Type cell;
  bool ok = false;
  KSX_Crystal_Metrics::read_bin_crystal_cell(cell, unit, ok);
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(cell.cell_len[0], 5.0);
  EXPECT_DOUBLE_EQ(cell.cell_ang[2], 90.0);
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
  KSX_Crystallographic_Symmetry::read_bin_spacegroup(group, unit, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(group.Number, 62);
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  KSX_Atoms::Load_Bin_Atom_List(atoms, unit, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(atoms.N_Atoms, 1);
  EXPECT_EQ(atoms.Atom[0].Label, "Fedum");
  file_units::close(unit);

  const std::string bin = testing::read_file("map.bin");
  const std::size_t map_at = bin.size() - 61u * 61u * 61u * 4u;
  auto value = [&](int ix, int iy, int iz) {
    float v;
    std::memcpy(&v, bin.data() + map_at + 4u * static_cast<std::size_t>((ix * 61 + iy) * 61 + iz), 4);
    return v;
  };
  // (0.5, 0.1, -0.5) and its opposite: both outside the 0.3 surface.
  EXPECT_EQ(value(45, 33, 15), 0.0f);
  EXPECT_EQ(value(15, 27, 45), 0.0f);
  EXPECT_EQ(value(45, 27, 15), 5.0f);  // (0.5, -0.1, -0.5): opposite of phi = 11, 0.9
  int checked = 0;
  for (int ix = 0; ix < 61; ++ix)
    for (int iy = 0; iy < 61; ++iy)
      for (int iz = 0; iz < 61; ++iz) {
        const double x = -1 + ix / 30.0, y = -1 + iy / 30.0, z = -1 + iz / 30.0;
        const double r = std::sqrt(x * x + y * y + z * z);
        if (std::abs(r - 0.9) < 1e-6 || std::abs(r - 0.3) < 1e-6) continue;  // on a surface: rounding decides
        // Not near the phi = 0 / 180 edges of the surface, nor in the plane itself, where the
        // table's own values for phi and phi + 180 differ.
        if (std::abs(y) < 0.1 || std::abs(x) + std::abs(y) < 0.1 || iz == 30) continue;
        EXPECT_EQ(value(ix, iy, iz), value(60 - ix, 60 - iy, 60 - iz)) << ix << " " << iy << " " << iz;
        ++checked;
      }
  EXPECT_GT(checked, 150000);
}

}  // namespace
}  // namespace tavrel
