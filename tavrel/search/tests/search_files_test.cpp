// The structure file of a symmetry-mode phase written during the annealing (positions moved by
// the modes, colours and display requests of the atom comments), and the parameter utilities
// (locating, marking and setting parameters by number).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/tests/pbso4_phase.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/search/global_search.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

using namespace tavrel;

namespace {

void pbso4_model() {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  Init_Run_Globals(J);
  J.Run_Dimensions = Run_Dimensions_Type{400, 100, 40, 100};
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Control.Nph = 1;
  cycle_testing::pbso4_phase();
  const double c[6] = {8.478, 5.398, 6.958, 90, 90, 90};
  for (int k = 1; k <= 6; ++k) J.Control.Cell_Constants(1, k, 1) = c[k - 1];
}

std::vector<std::string> lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(ModeStructureFile, PlacesAtomsByTheirModesAndKeepsTheirDisplayRequests) {
  auto& J = job::Current();
  pbso4_model();
  J.Control.Phase_Flags(1).Jbt = 6;
  auto& model = J.Control.Phase_Model_Data(1);
  model.Pol_Vectors.clear();
  // Two modes move Pb; O3 has none.
  model.Pol_Vectors.push_back({1, "Pb", "GM1+", 0.5, {0.1, 0.0, -0.2}});
  model.Pol_Vectors.push_back({2, "Pb", "GM2+", 1.0, {0.0, 0.0, 0.05}});
  J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.2;  // amplitude of mode 1
  J.Control.Phase_Pattern_Params.Value(1, 99, 1) = -0.4;
  J.Control.Atom_Text(1) = "# COLOR DARKGREEN";
  J.Control.Atom_Text(2) = "# COLOR RED";
  J.Control.Atom_Text(3) = "#COLOR RED ball";
  J.Control.Atom_Text(4) = "BOND O2 S 1.4 1.6 # COLOR RED";  // a request before the "#": no comment
  J.Control.Atom_Text(5) = "# BOND O3 Pb 2.0 3.0 POLY Pb";
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tavrel_mode_structure_" + std::to_string(::getpid()) + ".vzm");
  scratch_folders::removed_after(file);
  ASSERT_EQ(file_units::open(30, file.string(), file_units::Mode::Replace), file_units::IO_OK);
  Write_SA_Mode_Structure(J, 1);
  file_units::close(30);
  const auto l = lines(file);
  std::filesystem::remove(file);
  ASSERT_EQ(l.size(), 4u + 5u + 3u);
  EXPECT_EQ(l[0], "!Title: Current Structure output by Simulated Annealing");
  EXPECT_EQ(l[1], "SPACEG P n m a" + std::string(66, ' '));  // an 80-character record
  EXPECT_EQ(l[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // Pb: x + 0.5 0.1 0.2, z - 0.5 0.2 0.2 + 0.05 (-0.4); coordinates from columns 17, 29, 41.
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(l[4].c_str() + 16, "%lf %lf %lf", &x, &y, &z), 3) << l[4];
  EXPECT_NEAR(x, 0.1879 + 0.01, 1e-5);
  EXPECT_NEAR(y, 0.25, 1e-5);
  EXPECT_NEAR(z, 0.1673 - 0.02 - 0.02, 1e-5);
  EXPECT_EQ(l[4].substr(0, 16), "Atom Pb     PB  ");
  // DARKGREEN is found before GREEN; RED at the end of the comment is a whole name, RED
  // followed by another word is not.
  EXPECT_NE(l[4].find(" COLOR  0.00 0.39 0.00 1.00"), std::string::npos) << l[4];
  EXPECT_NE(l[5].find(" COLOR  1.00 0.00 0.00 1.00"), std::string::npos) << l[5];
  EXPECT_NE(l[6].find("  COLOR RED ball"), std::string::npos) << l[6];
  // The bond and polyhedron requests leave the atom line and follow the atoms.
  EXPECT_EQ(l[7].find("COLOR"), std::string::npos) << l[7];
  EXPECT_EQ(l[7].substr(l[7].size() - 2), "  ") << l[7];
  EXPECT_EQ(l[8].find("BOND"), std::string::npos) << l[8];
  EXPECT_EQ(l[9], "BOND O2 S 1.4 1.6 # COLOR RED");
  EXPECT_EQ(l[10], "BOND O3 Pb 2.0 3.0 POLY Pb");
  EXPECT_EQ(l[11], "POLY Pb");
}

// A solution file writes the moment-restraint count third on the phase line, the More line's own
// Mom, and the atom labels at their six characters.
TEST(SolutionFile, PhaseLineCarriesMomAndAtomsTheirWholeLabels) {
  auto& J = job::Current();
  pbso4_model();
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Ang = 2, f.Mom = 0, f.More = 1;
  J.Reader.More_Mom(1) = 3;
  J.Control.Atom_Label(1) = "Pb1abc";
  J.Control.Nsolu = 1;
  J.Search.Solution_Filled[1] = true;
  const std::filesystem::path stem = std::filesystem::temp_directory_path() / ("tavrel_solution_" + std::to_string(::getpid()));
  const std::filesystem::path file = stem.string() + "1.so";
  scratch_folders::removed_after(file);
  J.Status.File_Names(0) = stem.string();
  Write_Config_Pcr(J, 1);
  const auto l = lines(file);
  std::filesystem::remove(file);
  auto after = [&](const std::string& head) {
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
      if (l[i].rfind(head, 0) == 0) return l[i + 1];
    return std::string("<missing>");
  };
  EXPECT_EQ(after("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt").substr(8, 4), "   0");
  EXPECT_EQ(after("!Jvi Jdi Hel Sol Mom Ter  Brind").substr(16, 4), "   3");
  bool label = false;
  for (const std::string& s : l) label = label || s.rfind("Pb1abc PB", 0) == 0;
  EXPECT_TRUE(label);
  J.Search.Solution_Filled[1] = false;
  J.Control.Nsolu = 0;
}

TEST(SearchParameters, LocateMarkAndSetByNumber) {
  auto& J = job::Current();
  pbso4_model();
  for (int i = 1; i <= 3; ++i) J.Arrays.ILI(i) = i, J.Arrays.NUMPAR(i) = 1;
  // 1 on x of Pb (1) and of S (-1); 2 only on the scale slot; 3 nowhere.
  J.Control.Atom_Params.Num(1, 1) = 1, J.Control.Atom_Params.Code(1, 1) = 1.0;
  J.Control.Atom_Params.Num(2, 1) = 1, J.Control.Atom_Params.Code(2, 1) = -1.0;
  J.Control.Phase_Pattern_Params.Num(1, 1, 1) = 2, J.Control.Phase_Pattern_Params.Code(1, 1, 1) = 1.0;
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 3.0;
  std::vector<int> counts, atoms, slots, domains;
  Locate_Search_Params(J, 1, 1, 5, 0, 3, counts, atoms, slots, domains);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(atoms[1], 65 * 1 + 1);
  EXPECT_EQ(atoms[4], 65 * 2 + 1);  // the further place after the three first ones
  EXPECT_EQ(counts[2], -1);
  EXPECT_EQ(slots[2], 1);
  EXPECT_EQ(counts[3], 0);
  Mark_Phase_Params(J, 1, 1, 0, 5);
  EXPECT_EQ(J.Arrays.IANA(1), 1);
  EXPECT_EQ(J.Arrays.IANA(2), 1);
  EXPECT_EQ(J.Arrays.IANA(3), 0);
  EXPECT_NEAR(J.Arrays.DVX(1), 0.1879, 1e-12);
  EXPECT_EQ(J.Arrays.DVX(2), 3.0);
  const double x_s = J.Control.Atom_Params.Value(2, 1);
  Set_Search_Param(J, 1, 1, 0, 5, 1, 0.2);
  EXPECT_EQ(J.Control.Atom_Params.Value(1, 1), 0.2);
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, 1), x_s - (0.2 - 0.1879), 1e-12);
  EXPECT_NEAR(J.Arrays.DERIV(1), 0.1879, 1e-12);
  // A number acting nowhere changes nothing but the marks.
  Set_Search_Param(J, 1, 1, 0, 5, 3, 9.0);
  EXPECT_EQ(J.Arrays.IANA(1), 0);
  EXPECT_EQ(J.Control.Atom_Params.Value(1, 1), 0.2);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 1, 1), 3.0);
}

}  // namespace
