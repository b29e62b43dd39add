// The reflection list read as positions with texts, and the cell, wavelength and space group
// taken from a control file for the hkl tools.
#include "graviel/calc/hkl_generation.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

TEST(GravielReflectionList, PositionsAndTexts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 20);
  const auto dir = graviel_test::scratch("refl");
  graviel_test::write_file(dir / "p.dat", "10.0 1\n10.5 2\n");
  for (int k = 0; k < 3; ++k) {
    G.Plot_State.current_file_name = (dir / "p.dat").string();
    G.Plot_State.Num_file_format = 1;
    lecture_fichier(G);
    ASSERT_TRUE(G.Plot_State.Lecture_ok);
  }
  graviel_test::write_file(dir / "r.txt", "! reflections\n\n28.44  (1 1 1)\n  32.9\n\n40.1     2 0 0   \n45.5\t(2 2 0)\n");
  G.Plot_State.current_file_name = (dir / "r.txt").string();
  G.Settings.peak_search_write_2t = true;
  read_reflections_file(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 3);  // the list is no pattern
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 4);  // a blank line among them is no reflection
  // The text follows the first blank (a tab is none); the position is the line's first number.
  EXPECT_EQ(G.Graviel_Params.X(4, 4), 45.5);
  EXPECT_EQ(G.Graviel_Params.H_ref(4).hkl, "2 0)");
  EXPECT_EQ(G.Graviel_Params.X(1, 4), 28.44);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(1 1 1)");
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "");
  EXPECT_EQ(G.Graviel_Params.X(3, 4), 40.1);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).hkl, "2 0 0");
  EXPECT_TRUE(G.Plot_State.indices_hkl.write);
  EXPECT_TRUE(G.Menu_State.reflexion_file);
  EXPECT_FALSE(G.Settings.peak_search_write_2t);

  // A line whose first field is no number: the file and the line named, the list not taken.
  graviel_test::start(G, platform::Script().box(1), 6, 50, 20);
  G.Menu_State.reflexion_file = false;
  graviel_test::write_file(dir / "bad.txt", "28.44 (1 1 1)\n(2 0 0) 30.1\n");
  G.Plot_State.current_file_name = (dir / "bad.txt").string();
  read_reflections_file(G);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_FALSE(G.Menu_State.reflexion_file);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0], "\n(line 2)");  // no message of its own, the line below it
}

// More reflections than the store holds: the line of the first one left out is named, and a
// bad line after it is not reached.
TEST(GravielReflectionList, LongerThanTheStore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(1).box(1), 6, 50, 20);
  G.Menu_State.reflexion_file = false;
  const auto dir = graviel_test::scratch("refl_long");
  std::string text = "! 21 reflections\n";
  for (int k = 1; k <= 21; ++k) text += std::to_string(10 + k) + ".0  (" + std::to_string(k) + " 0 0)\n";
  graviel_test::write_file(dir / "long.txt", text + "bad line\n");
  G.Plot_State.current_file_name = (dir / "long.txt").string();
  read_reflections_file(G);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_FALSE(G.Menu_State.reflexion_file);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0], "More reflections than Max_Points or Max_Refl in Graviel.set\n(line 22)");
  // A list after as many patterns as the store holds is refused: its positions would be written
  // past the pattern arrays.
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 6;
  read_reflections_file(G);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(graviel_test::box_texts().back(), "!! Max_Patterns = 6 in Graviel.set !!");
}

TEST(GravielReflectionList, ChosenInTheFileDialog) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("refl_dialog");
  graviel_test::write_file(dir / "r.txt", "28.44  (1 1 1)\n");
  graviel_test::start(G, platform::Script().cancel_file().file((dir / "r.txt").string()), 6, 50, 20);
  G.Menu_State.reflexion_file = false;
  open_reflections_file(G);  // cancelled: nothing read
  EXPECT_FALSE(G.Menu_State.reflexion_file);
  open_reflections_file(G);
  EXPECT_TRUE(G.Menu_State.reflexion_file);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  EXPECT_EQ(G.Plot_State.data_directory, dir.string() + "/");
  EXPECT_EQ(G.Links.fichier_reduit, "r.txt");  // the name chosen, without its folder
  // The list's texts are drawn and the menus follow: "&Write reflexions text" and the font of
  // the (hkl) indices are offered.
  EXPECT_TRUE(G.Menu_State.reflexion_file);
  EXPECT_TRUE(G.Plot_State.indices_hkl.write);
  const platform::Menu_Item* write = platform::Resources.menus.at(Main_Menu).item(801);
  const platform::Menu_Item* font = platform::Resources.menus.at(Main_Menu).item(819);
  ASSERT_NE(write, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(write->greyed);
  EXPECT_FALSE(font->greyed);
}

TEST(GravielReflectionList, ControlFileValues) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::string pcr = std::string(KSX_EXAMPLES_DIR) + "/pbso4_xray/pbso4.pcr";
  Hkl_Generation_Parameters_Type& hkl = G.Hkl_Generation.hkl_generation_parameters;
  hkl = Hkl_Generation_Parameters_Type{};
  hkl.hkl_wavelength = 0.7;
  read_pcr_file(G, pcr, "CELL");
  read_pcr_file(G, pcr, "WAVE");
  read_pcr_file(G, pcr, "SPACE_GROUP");
  EXPECT_EQ(hkl.hkl_cell[0], 8.48);
  EXPECT_EQ(hkl.hkl_cell[2], 6.958);
  EXPECT_EQ(hkl.hkl_cell[5], 90.0);
  EXPECT_EQ(hkl.hkl_wavelength, 1.54056);  // from the line under the writer's "! Lambda1"
  EXPECT_EQ(hkl.hkl_sg_symbol, "P n m a");
  EXPECT_EQ(hkl.hkl_sg_number, 62);

  const auto dir = graviel_test::scratch("pcr");
  graviel_test::write_file(dir / "m.pcr", "! lambda1  Lambda2    Ratio\n 1.540560 1.544390 0.5\nP 21/c     <--Space group symbol\n");
  read_pcr_file(G, (dir / "m.pcr").string(), "WAVE");
  read_pcr_file(G, (dir / "m.pcr").string(), "SPACE_GROUP");
  read_pcr_file(G, (dir / "m.pcr").string(), "CELL");  // no cell marker: the kept cell is copied again
  EXPECT_EQ(hkl.hkl_wavelength, 1.54056);
  EXPECT_EQ(hkl.hkl_sg_symbol, "P 21/c");
  EXPECT_EQ(hkl.hkl_sg_number, 14);
  EXPECT_EQ(hkl.hkl_cell[0], 8.48);

  // The values are read in free format: the cell runs over two lines, the wavelength stands
  // after a blank line.
  graviel_test::write_file(dir / "w.pcr",
                           "! lambda1  Lambda2    Ratio\n\n 1.2398 1.2398 0.0\n"
                           "!     a          b         c        alpha      beta       gamma\n"
                           "   5.1   5.2   5.3\n  91.0  92.0  93.0\n");
  read_pcr_file(G, (dir / "w.pcr").string(), "CELL");
  read_pcr_file(G, (dir / "w.pcr").string(), "WAVE");
  EXPECT_EQ(hkl.hkl_cell[0], 5.1);
  EXPECT_EQ(hkl.hkl_cell[3], 91.0);
  EXPECT_EQ(hkl.hkl_cell[5], 93.0);
  EXPECT_EQ(G.Pattern_Readers.cell_parameters[5], 93.0);
  EXPECT_EQ(hkl.hkl_wavelength, 1.2398);
  hkl.hkl_cell = G.Pattern_Readers.cell_parameters = {8.48, 5.398, 6.958, 90.0, 90.0, 90.0};
  hkl.hkl_wavelength = 1.54056;

  // The cell header is looked for as the refinement program writes it: a header in capitals is
  // not it, and the kept cell is copied.
  graviel_test::write_file(dir / "c.pcr", "!     A          B         C        ALPHA      BETA       GAMMA\n 5.0 6.0 7.0 90.0 90.0 90.0\n");
  read_pcr_file(G, (dir / "c.pcr").string(), "CELL");
  EXPECT_EQ(hkl.hkl_cell[0], 8.48);
  EXPECT_EQ(G.Pattern_Readers.cell_parameters[0], 8.48);

  // A symbol the symmetry module cannot read is taken all the same, silently, with the number the
  // module gives it.
  graviel_test::write_file(dir / "u.pcr", "! lambda1  Lambda2    Ratio\n 1.540560 1.544390 0.5\nX 9 9      <--Space group symbol\n");
  platform::use_scripted_backend(platform::Script());
  read_pcr_file(G, (dir / "u.pcr").string(), "SPACE_GROUP");
  EXPECT_TRUE(graviel_test::box_texts().empty());
  KSX_Crystallographic_Symmetry::SpaceGroup_Type unknown;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("X 9 9", unknown);
  EXPECT_TRUE(KSX_Crystallographic_Symmetry::Symm_Error);
  EXPECT_EQ(hkl.hkl_sg_symbol, "X 9 9");
  EXPECT_EQ(hkl.hkl_sg_number, unknown.Number);
  EXPECT_EQ(hkl.hkl_space_group.Number, unknown.Number);
}

}  // namespace

namespace {

// The list window shown before closes when the list is asked for again, also when the new list
// is refused.
TEST(GravielReflectionList, TheListOfBeforeClosesFirst) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(1), 6, 50, 20);
  const auto dir = graviel_test::scratch("refl_again");
  const auto here = graviel_test::fs::current_path();
  graviel_test::fs::current_path(dir);  // the list file is written in the working folder
  G.Reflection_Lists.reflexions_list_window = text_window("Reflections positions list:", "old", Screen_Place{}, false);
  G.Plot_State.prof_fit_type.JANA2000_2006 = true;
  ASSERT_TRUE(rw_control(G, 802));
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"! Option not available with Jana2000/Jana2006 data !"});
  EXPECT_EQ(G.Reflection_Lists.reflexions_list_window, 0);
  G.Plot_State.prof_fit_type.JANA2000_2006 = false;
  graviel_test::fs::current_path(here);
}

}  // namespace
