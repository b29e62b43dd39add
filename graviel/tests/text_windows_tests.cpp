// Marked text of the text windows copied to the clipboard, the settings viewer, the powder-CIF
// propagation-vector columns and the plot file's points with one text each, identified under
// the pointer; driven by the message loop, the dispatcher and the scripted backend.
#include <cmath>
#include <sstream>

#include "graviel/base/macros.h"
#include "graviel/import/raw_readers.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/reflection_lists.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/shell/command_file.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"
#include "platform/core/text_marks.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;
using graviel_test::lines_of;

// Runs the program's message loop on what the script holds (ended by a close request).
void run_loop(graviel::Graviel_Job& G) {
  push_kit::Set_Dispatcher([&G](int id) { rw_control(G, id); });
  push_kit::Run_Message_Loop();
}

TEST(GravielTextWindows, MarkedTextGoesToTheClipboard) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("dragproc");
  graviel_test::write_file(dir / "notes.txt", "first line\nsecond line\n");
  const std::string name = (dir / "notes.txt").string();
  graviel_test::start(G, platform::Script()
                          .menu(115)
                          .file(name)
                          .mark_text(name, "second")
                          .mark_text("Log file:", "> Open a file to view:")
                          .event(platform::Event{platform::Event_Close_Request}));
  G.Plot_State.log_file = true;
  run_loop(G);
  // Each mark was copied, then cleared.
  const auto copied = platform::Scripted.of("clipboard");
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0].detail, "second");
  EXPECT_EQ(copied[1].detail, "> Open a file to view:");
  EXPECT_EQ(platform::clipboard_text(), "> Open a file to view:");
  for (const auto& [h, w] : platform::Windows) EXPECT_FALSE(w.mark) << w.title;
}

TEST(GravielTextWindows, SettingsViewerShowsTheFileOrTheLimits) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("graviel_set");
  graviel_test::start(G, platform::Script().box(), 6, 200, 100);
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  G.Data_Import.keep_sigmas = true;  // as "sigma_arrays = y" sets it
  // Missing: a message, then the limits drawn in black line after line.
  rw_control(G, 1122);
  EXPECT_EQ(graviel_test::box_texts(),
            std::vector<std::string>{
                "Graviel setting file (graviel.set) does not exist. Default parameters values will be used"});
  const platform::Window* w = platform::window(G.Help_Texts.graviel_set_window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Graviel settings:");
  std::vector<std::string> drawn;
  double last_y = 2.0;
  for (const platform::Primitive& p : w->drawing.primitives) {
    if (p.kind != platform::Primitive_Kind::Text) continue;
    EXPECT_EQ(p.colour, 0);
    EXPECT_LT(p.points[0].y, last_y);  // one below the other
    last_y = p.points[0].y;
    EXPECT_EQ(p.text.size(), 80u);
    drawn.push_back(trim(p.text));
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"!", "! dimensions of arrays",
                                             " Max_Patterns =      6! max. number of patterns",
                                             " Max_Points   =    200! max. number of data points",
                                             " Max_Refl     =    100! max. number of Bragg reflexions",
                                             "! Sigma arrays: Y", "!"}));
  // Present: the file itself, in a window of its own in place of the first.
  graviel_test::write_file(dir / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 12\n");
  rw_control(G, 1122);
  int viewers = 0;
  for (const auto& [h, win] : platform::Windows)
    viewers += win.title == "Graviel settings:" || win.title.rfind("Graviel.set: ", 0) == 0;
  EXPECT_EQ(viewers, 1);
  w = platform::window(G.Help_Texts.graviel_set_window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Graviel.set: " + G.Plot_State.graviel_file_setup);
  EXPECT_EQ(lines_of(G.Help_Texts.graviel_set_window), (std::vector<std::string>{"[DIMENSIONS OF ARRAYS]", "Max_Patterns = 12"}));
  EXPECT_EQ(graviel_test::box_texts().size(), 1u);
}

// ---- Powder CIF: the propagation-vector columns ----

using graviel_test::load_cif;

TEST(GravielTextWindows, PowderCifListsCarryThePropagationVectorColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().popup(0), 6, 400, 100);
  G.Data_Import.refinement_prf_mode = false;
  G.Data_Import.wavelength_known = false;
  const fs::path dir = graviel_test::scratch("cif_k");
  std::ostringstream o;
  o << "data_k\n_pd_block_id\n  k|test\n_diffrn_radiation_wavelength 1.5406\n\nloop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
    << "_pd_calc_intensity_total\n";
  for (int i = 0; i < 120; ++i) o << 20.0 + 0.5 * i << " " << 100 + i << " " << 99 + i << "\n";
  o << "\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_calc\n"
    << "_refln_phase_calc\n_refln_d_spacing\n1 0 1 100.5 99.0 0.0 2.0\n-2 1 0 50.0 51.0 180.0 1.5\n\n";
  graviel_test::write_file(dir / "p.cif", o.str());
  // Components left from an earlier reading do not survive a new one.
  G.Graviel_Params.H_ref(1).k_components = {9.0, 9.0, 9.0};
  G.Plot_State.file_type.RIETVELD = true;
  ASSERT_TRUE(load_cif(G, dir / "p.cif"));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).k_components, (std::array<double, 3>{0.0, 0.0, 0.0}));
  G.Graviel_Params.H_ref(2).k_components = {0.5, 0.0, -0.25};
  dessin(G);  // the X window: both reflections inside it
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  liste_hkl(G);
  fs::current_path(here);
  std::ifstream in(dir / "bragg.hkl");
  std::vector<std::string> L;
  for (std::string l; std::getline(in, l);) L.push_back(l);
  ASSERT_EQ(L.size(), 2u);
  char want[200];
  std::snprintf(want, sizeof want, " %6d %12.4f   %-24s %2d    %32s%10.5f%10.5f%10.5f", 2, G.Graviel_Params.X(2, 4), "(  -2   1   0)", 1,
                "", 0.5, 0.0, -0.25);
  EXPECT_EQ(L[1], want);
  EXPECT_EQ(L[0].substr(L[0].size() - 30), "   0.00000   0.00000   0.00000");

  // A click on the second tick: the reflection window's line ends with the same columns, under
  // the header of a powder CIF with its reflections.
  G.Plot_State.sup_file = 1;
  G.Identification.hkl_info_window = 0;
  dessin(G);
  const double fx = G.Plot_Driver.frame_left + (G.Graviel_Params.X(2, 4) - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X;
  const double fy = G.Plot_Driver.frame_bottom - (G.Graviel_Params.Y(2, 4) - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y;
  graviel_test::button(G, 1, fx, fy);
  const std::vector<std::string> shown = lines_of(G.Identification.hkl_info_window);
  ASSERT_EQ(shown.size(), 1u);
  std::snprintf(want, sizeof want, " %6d %12.4f   %s %2d    %32s%10.5f%10.5f%10.5f", 2, G.Graviel_Params.X(2, 4), "(  -2   1   0)", 1, "",
                0.5, 0.0, -0.25);
  EXPECT_EQ(shown[0], want);
  EXPECT_EQ(platform::window(G.Identification.hkl_info_window)->title,
            " number  Bragg position     (h k l)       phase     F2_obs     F2_calc     F_phase");
}

// ---- Plot files: a pattern with one text per point ----

std::string labelled_plot(const std::string& data_block) {
  return "# GVZ plot file created by Graviel\nPATTERNS 1\n" + data_block +
         "PATTERN 1 Y 255 2 1.0 0 1\nX_SPACE 1\nEND\n";
}

TEST(GravielTextWindows, PlotFilePointsWithTextsAreNamedUnderThePointer) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("gvz_text");
  graviel_test::write_file(dir / "l.gvz", labelled_plot("DATA: X Y TEXT 3\n10.0 100 first peak\n20.0 400 second "
                                                         "one\n30.0 250 third\n"));
  graviel_test::start(G, platform::Script().popup(0).popup(0).popup(0).popup(0).popup(0), 6, 200, 100);
  G.Plot_State.Npat = G.Plot_State.sup = 0;
  G.Plot_State.current_file_name = (dir / "l.gvz").string();
  lecture_fichier_gvz(G, "GVZ");
  ASSERT_TRUE(G.Plot_State.Lecture_ok) << G.Plot_Files.gvz_error_text;
  ASSERT_TRUE(G.Plot_Files.fichier_gvz_comm);
  ASSERT_EQ(G.Plot_Files.special_pat, 1);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 20.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 400.0);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "second one");
  EXPECT_EQ(G.Graviel_Params.pattern(1).color, 255);

  // A click on the second point: its line in the reflection window (under the plot file's
  // header) and in the pop-up list, and the derived pattern holding it in blue (its source is red)
  // with the source's marker, when no single-crystal plot type is chosen (the settings' line of
  // that choice held items it does not use, at the first start).
  G.Data_Import.plot_f2calc_f2obs = G.Data_Import.plot_intensity_stl = G.Data_Import.plot_flipping_ratio = false;
  G.Plot_State.sup_file = 1;
  G.Graviel_Params.longueur_d_onde(1) = 1.54056;
  G.Graviel_Params.longueur_d_onde(2) = 0.7;  // what the slot held before
  G.Identification.hkl_info_window = 0;
  G.Identification.plot_popup_menu.clear();
  dessin(G);
  const double fx = G.Plot_Driver.frame_left + (20.0 - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X;
  const double fy = G.Plot_Driver.frame_bottom - (400.0 - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y;
  graviel_test::button(G, 1, fx, fy);
  EXPECT_EQ(lines_of(G.Identification.hkl_info_window), (std::vector<std::string>{"      2      20.0000   second one"}));
  EXPECT_EQ(platform::window(G.Identification.hkl_info_window)->title, " number    Bragg_position   comment");
  EXPECT_EQ(G.Identification.popup_item_count, 1);
  EXPECT_EQ(G.Identification.plot_popup_menu.at(0), "      2      20.0000   second one");
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 20.0);
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 0xFF0000);
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, "selected_point ");
  EXPECT_EQ(G.Graviel_Params.longueur_d_onde(2), 1.54056);  // converted with X space as its source
  EXPECT_EQ(platform::Scripted.of("popup-menu").size(), 1u);

  // With a plot type chosen, as the settings always choose one, the point is red, marker 5, no
  // line, whatever its source; also when no single-crystal file is shown.
  for (bool* chosen : {&G.Data_Import.plot_f2calc_f2obs, &G.Data_Import.plot_intensity_stl, &G.Data_Import.plot_flipping_ratio}) {
    G.Data_Import.plot_f2calc_f2obs = G.Data_Import.plot_intensity_stl = G.Data_Import.plot_flipping_ratio = false;
    *chosen = true;
    G.Graviel_Params.pattern(2) = Curve_Features{};
    graviel_test::button(G, 1, fx, fy);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 1);
    EXPECT_EQ(G.Graviel_Params.pattern(2).color, 0xFF);
    EXPECT_EQ(G.Graviel_Params.pattern(2).type, 5);
    EXPECT_EQ(G.Graviel_Params.pattern(2).style, 0);
  }

  // The labelled pattern named past the patterns shown (here the derived pattern, whose point
  // stands under the pointer): nothing is named with the texts of another pattern's points.
  G.Plot_Files.special_pat = 2;
  const std::size_t listed = lines_of(G.Identification.hkl_info_window).size();
  G.Identification.popup_item_count = -1;
  graviel_test::button(G, 1, fx, fy);
  EXPECT_EQ(lines_of(G.Identification.hkl_info_window).size(), listed);
  EXPECT_EQ(G.Identification.popup_item_count, -1);
  G.Plot_Files.special_pat = 1;

  // Written back, the plot file holds the points and their texts, and reads back to them.
  G.Plot_State.sup = 0;
  ASSERT_TRUE(write_gvz_file(G, (dir / "again.gvz").string()));
  graviel_test::start(G, platform::Script(), 6, 200, 100);
  G.Plot_State.Npat = G.Plot_State.sup = 0;
  G.Plot_Files.fichier_gvz_comm = false;
  G.Plot_State.current_file_name = (dir / "again.gvz").string();
  lecture_fichier_gvz(G, "GVZ");
  ASSERT_TRUE(G.Plot_State.Lecture_ok) << G.Plot_Files.gvz_error_text;
  EXPECT_EQ(G.Plot_Files.special_pat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "first peak");
  EXPECT_EQ(G.Graviel_Params.H_ref(3).hkl, "third");
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 250.0);

  // With the (hkl) labels on, each point is labelled with its text, at its own height.
  dessin(G);
  G.Plot_State.indices_hkl.write = true;
  G.Reflection_Lists.write_position = false;
  G.Graviel_Params.write_indices_reflexion(1) = 1;
  platform::Drawing d;
  display_reflexion_text(G, d);
  std::vector<std::string> labels;
  for (const platform::Primitive& p : d.primitives)
    if (p.kind == platform::Primitive_Kind::Text) {
      labels.push_back(p.text);
      if (p.text == "second one") {
        EXPECT_NEAR(p.points[0].y, 1.0 - (G.Plot_Driver.frame_bottom - (400.0 - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y - 0.025), 1e-9);
      }
    }
  EXPECT_EQ(labels, (std::vector<std::string>{"first peak", "second one", "third"}));
  G.Plot_State.indices_hkl.write = false;

  // A data file read into the pattern's place takes its texts away.
  graviel_test::write_file(dir / "d.xy", "10 1\n20 2\n30 3\n");
  G.Plot_State.fichier_tampon = true;
  G.Plot_State.current_file_name = (dir / "d.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  G.Plot_State.fichier_tampon = false;
  EXPECT_FALSE(G.Plot_Files.fichier_gvz_comm);
  EXPECT_EQ(G.Plot_Files.special_pat, 0);
}

TEST(GravielTextWindows, DamagedTextBlocksNameTheLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("gvz_text_bad");
  struct Case {
    std::string block;
    int line;
    std::string what;
  } cases[] = {
      {"", 6, "the file ends before the 3 points of DATA: X Y TEXT"},  // the block ends the file
      {"DATA: X Y TEXT 2\n1 2 a\nx 3 b\n", 5, "bad X \"x\""},
      {"DATA: X Y TEXT 2\n1 2 a\n7\n", 5, "a labelled point needs X and Y"},
      {"DATA: X Y TEXT 0\n", 3, "bad point count \"0\""},
      {"DATA: X Y TEXT 201\n", 3, "bad point count \"201\""},  // more than Max_Points
      {"DATA: X Y 2\n", 3, "DATA: must be followed by X Y TEXT"},
  };
  for (const Case& c : cases) {
    graviel_test::write_file(dir / "b.gvz", c.block.empty() ? "# GVZ plot file created by Graviel\nPATTERNS 1\n"
                                                              "DATA: X Y TEXT 3\n1 2 a\n2 3 b\n"
                                                            : labelled_plot(c.block));
    graviel_test::start(G, platform::Script(), 6, 200, 300);
    EXPECT_FALSE(gvz_file_valid(G, (dir / "b.gvz").string())) << c.block;
    EXPECT_EQ(G.Plot_Files.gvz_error_line, c.line) << c.block;
    EXPECT_EQ(G.Plot_Files.gvz_error_text, c.what) << c.block;
  }
}

}  // namespace
