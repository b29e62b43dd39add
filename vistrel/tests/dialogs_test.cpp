// The viewer's dialogs driven through the scripted backend: fields typed in, the scene edited as
// they say, and the file saved afterwards read back to the edited scene.
#include <cmath>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "platform/core/gl_scene.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "text/fixed_format.h"
#include "vistrel/view/shell.h"
#include "vistrel/state.h"
#include <memory>
#include "tests/scratch_folders.h"

namespace {

using vistrel::Vec3;

// Rock salt, a = 4.2 A: Na on 4a, Cl on 4b of F m -3 m.
const char* const Rock_Salt = "CELL 4.2 4.2 4.2 90 90 90\nSPACEG F m -3 m\nATOM Na1 Na 0 0 0\nATOM Cl1 Cl 0.5 0.5 0.5\n";

// The orbits written out by hand: the face centrings of the origin, of (1/2, 1/2, 1/2), and the
// eight corners of the cube (1/4 or 3/4 on each axis) for 8c.
const std::vector<Vec3> Na_Sites{{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
const std::vector<Vec3> Cl_Sites{{0.5, 0.5, 0.5}, {0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}};
std::vector<Vec3> k_sites() {
  std::vector<Vec3> s;
  for (double x : {0.25, 0.75})
    for (double y : {0.25, 0.75})
      for (double z : {0.25, 0.75}) s.push_back({x, y, z});
  return s;
}

// Bonds between two orbits in a cubic cell a: every pair of sites whose distance over the
// translations -1..1 lies in [dmin, dmax].
int bonds_by_brute_force(const std::vector<Vec3>& first, const std::vector<Vec3>& second, double a, double dmin,
                         double dmax) {
  int n = 0;
  for (const Vec3& p : first)
    for (const Vec3& q : second)
      for (int t1 = -1; t1 <= 1; ++t1)
        for (int t2 = -1; t2 <= 1; ++t2)
          for (int t3 = -1; t3 <= 1; ++t3) {
            const double d = a * std::hypot(p[0] - q[0] - t1, p[1] - q[1] - t2, p[2] - q[2] - t3);
            if (dmin <= d && d <= dmax) ++n;
          }
  return n;
}

// Sites of an orbit over the lattice translations inside the box (cubic, fractional).
int sites_in_box(const std::vector<Vec3>& orbit, const std::array<double, 6>& b) {
  int n = 0;
  for (const Vec3& p : orbit)
    for (int t1 = -3; t1 <= 3; ++t1)
      for (int t2 = -3; t2 <= 3; ++t2)
        for (int t3 = -3; t3 <= 3; ++t3) {
          const Vec3 q{std::max(p[0], 1e-4) + t1, std::max(p[1], 1e-4) + t2, std::max(p[2], 1e-4) + t3};
          if (b[0] <= q[0] && q[0] <= b[1] && b[2] <= q[1] && q[1] <= b[3] && b[4] <= q[2] && q[2] <= b[5]) ++n;
        }
  return n;
}

int bonds_of(const vistrel::Bond_Rule& r) {
  int n = 0;
  for (const auto& g : r.groups)
    for (const auto& b : g.bonds)
      if (!(b.start == Vec3{} && b.end == Vec3{})) ++n;
  return n;
}

// The count of one kind of shape ("spheres", "cylinders", ...) in the last frame drawn.
int shapes_of_last_frame(const std::string& kind) {
  const auto frames = platform::Scripted.of("gl-frame");
  if (frames.empty()) return -1;
  std::smatch m;
  const std::string d = frames.back().detail;
  if (!std::regex_search(d, m, std::regex("(\\d+) " + kind))) return 0;
  return std::stoi(m[1]);
}
int spheres_of_last_frame() { return shapes_of_last_frame("spheres"); }

std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  scratch_folders::removed_after(path);
  std::ofstream(path) << text;
  return path;
}

void run_viewer(vistrel::Vistrel_State& S, platform::Script script, const std::string& file) {
  platform::use_scripted_backend(std::move(script));
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  S.Graphics = {};
  EXPECT_EQ(vistrel::Main_Viewer(S, {file}), 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

int integer_field(int dialog, int field) {
  int v = 0;
  pull_kit::WDialogSelect(dialog);
  pull_kit::WDialogGetInteger(field, v);
  return v;
}

TEST(ViewerDialogs, AtomsAndBondsEditedAndSavedReadBack) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_nacl.vzm", Rock_Salt);
  const std::string out = ::testing::TempDir() + "dialog_nacl_out.vzm";
  scratch_folders::removed_after(out);
  std::remove(out.c_str());
  platform::Script s;
  s.menu(40015)
      // Cl1 (the last atom, selected): radius, then a colour of its own from the track bars.
      .change(114, 1103, "1.7")
      .change(114, 1108, "1")
      .change(114, 1124, "20")
      .change(114, 1125, "40")
      .change(114, 1126, "60")
      .change(114, 1105, "80")
      // A new atom K1 on 8c.
      .change(107, 1069, "3")
      .change(109, 1080, "K1")
      .change(109, 1081, "K")
      .change(109, 1082, "0.25")
      .change(109, 1083, "0.25")
      .change(109, 1084, "0.25")
      .push(107, 1070)
      // A CONN rule Na-Cl from 2 to 3 A and a BOND rule K1-Cl1 from 1.5 to 2 A.
      .menu(40016)
      .change(112, 1139, "1")
      .change(115, 1168, "Na")
      .change(115, 1169, "Cl")
      .change(115, 1149, "2.0")
      .change(115, 1150, "3.0")
      .push(112, 1142)
      .change(112, 1139, "2")
      .change(115, 1145, "1")
      .change(115, 1168, "K1")
      .change(115, 1169, "Cl1")
      .change(115, 1149, "1.5")
      .change(115, 1150, "2.0")
      .change(116, 1156, "0.5")
      .push(112, 1142)
      // Insert with an existing rule selected changes nothing.
      .change(112, 1139, "1")
      .change(115, 1150, "9.0")
      .push(112, 1142)
      .menu(40005)
      .file(out)
      .menu(40007);
  run_viewer(S, s, in);
  ASSERT_EQ(S.Scene.Atoms.size(), 3u);
  const auto& cl = S.Scene.Atoms[1];
  EXPECT_DOUBLE_EQ(cl.radius, 1.7);
  EXPECT_FALSE(cl.colour_from_element);
  const vistrel::RGBA colour{0.2, 0.4, 0.6, 0.8};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(cl.colour[i], colour[i], 1e-12);
  EXPECT_EQ(S.Scene.Atoms[2].positions.size(), 8u);
  EXPECT_EQ(integer_field(109, 1085), 8);  // the new atom selected, its multiplicity shown
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 2u);
  const int na_cl = bonds_by_brute_force(Na_Sites, Cl_Sites, 4.2, 2.0, 3.0);
  const int k_cl = bonds_by_brute_force(k_sites(), Cl_Sites, 4.2, 1.5, 2.0);
  EXPECT_EQ(na_cl, 24);
  EXPECT_EQ(k_cl, 32);
  EXPECT_EQ(bonds_of(S.Scene.Bond_Rules[0]), na_cl);
  EXPECT_EQ(bonds_of(S.Scene.Bond_Rules[1]), k_cl);
  EXPECT_DOUBLE_EQ(S.Scene.Bond_Rules[0].dmax, 3.0);

  // The saved file reads back to the edited scene.
  ASSERT_TRUE(vistrel::Read_Vst_File(S, out));
  ASSERT_EQ(S.Scene.Atoms.size(), 3u);
  EXPECT_EQ(S.Scene.Atoms[2].label, "K1");
  EXPECT_EQ(S.Scene.Atoms[2].positions.size(), 8u);
  EXPECT_NEAR(S.Scene.Atoms[1].radius, 1.7, 1e-3);
  EXPECT_FALSE(S.Scene.Atoms[1].colour_from_element);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(S.Scene.Atoms[1].colour[i], colour[i], 1e-3);
  EXPECT_TRUE(S.Scene.Atoms[0].colour_from_element);
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 2u);
  EXPECT_TRUE(S.Scene.Bond_Rules[0].by_element);
  EXPECT_FALSE(S.Scene.Bond_Rules[1].by_element);
  EXPECT_NEAR(S.Scene.Bond_Rules[1].radius, 0.5, 1e-3);
  EXPECT_EQ(bonds_of(S.Scene.Bond_Rules[0]), na_cl);
  EXPECT_EQ(bonds_of(S.Scene.Bond_Rules[1]), k_cl);
}

// Insert adds an atom only with "-New atom-" chosen: with nothing chosen in the list (a scene
// without atoms selects nothing) it changes nothing.
TEST(ViewerDialogs, InsertAddsAnAtomOnlyWithTheNewAtomEntryChosen) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_empty.vzm", "CELL 5 5 5 90 90 90\n");
  platform::Script s;
  s.menu(40015)
      .change(109, 1080, "O1").change(109, 1081, "O").change(109, 1082, "0.1").push(107, 1070)
      .change(107, 1069, "1")
      .change(109, 1080, "O2").change(109, 1081, "O").change(109, 1082, "0.2").push(107, 1070)
      .menu(40007);
  run_viewer(S, s, in);
  ASSERT_EQ(S.Scene.Atoms.size(), 1u);
  EXPECT_EQ(S.Scene.Atoms[0].label, "O2");
}

TEST(ViewerDialogs, BoxLimitsCellAndHiddenAtomsInTheFrame) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_box.vzm", Rock_Salt);
  const std::string out = ::testing::TempDir() + "dialog_box_out.vzm";
  scratch_folders::removed_after(out);
  std::remove(out.c_str());
  platform::Script s;
  // OK takes the box and the cell and leaves their dialogs open; a cell refused changes nothing.
  s.menu(40025).change(103, 1017, "2.15").push(103, 1).menu(40015).change(107, 1069, "1").change(114, 1101, "0")
      .menu(40021).change(105, 1035, "-90").push(105, 1).box()  // refused, and why: the cell stays
      .change(105, 1035, "90").change(105, 1031, "0").push(105, 1).box()
      .change(105, 1031, "4.2").change(105, 1035, "60").change(105, 1037, "60").change(105, 1039, "170").push(105, 1).box()
      .change(105, 1037, "90").change(105, 1039, "90")
      .change(105, 1035, "90").change(105, 1029, "5.0").change(105, 1031, "5.0").change(105, 1033, "5.0").push(105, 1)
      .menu(40005).file(out).menu(40007);
  run_viewer(S, s, in);
  std::vector<std::string> boxes;
  for (const auto& r : platform::Scripted.records) {
    EXPECT_FALSE(r.kind == "dialog-close" && (r.detail == "103" || r.detail == "105")) << r.detail;
    if (r.kind != "box") continue;
    boxes.push_back(r.box.text);
    EXPECT_EQ(r.box.title, "Error Message");  // the error box of every failure the viewer says
  }
  // Each refusal names its field and the value typed.
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "The cell parameter \u03b1 must be greater than 0 (it is -90.0000): the cell is kept",
                       "The cell parameter b must be greater than 0 (it is 0.0000): the cell is kept",
                       "The cell angles 60.0000, 60.0000, 170.0000 close no cell: the cell is kept"}));
  const std::array<double, 6> box{-0.15, 2.15, -0.15, 1.15, -0.15, 1.15};
  ASSERT_TRUE(S.Scene.Box.has_value());
  EXPECT_EQ(*S.Scene.Box, box);
  // Na1 hidden: only the Cl sites of the doubled box are drawn. The points (i, j, k) / 2 of the
  // box, i = 0..4, j, k = 0..2: 23 with i + j + k even (Na), 22 with it odd (Cl).
  EXPECT_EQ(sites_in_box(Na_Sites, box), 23);
  EXPECT_EQ(sites_in_box(Cl_Sites, box), 22);
  EXPECT_EQ(spheres_of_last_frame(), sites_in_box(Cl_Sites, box));
  // The fields not typed in show the default box the read left.
  double xmin = 0, zmax = 0;
  pull_kit::WDialogSelect(103);
  pull_kit::WDialogGetReal(1015, xmin);
  pull_kit::WDialogGetReal(1025, zmax);
  EXPECT_DOUBLE_EQ(xmin, -0.15);
  EXPECT_DOUBLE_EQ(zmax, 1.15);
  ASSERT_TRUE(S.Scene.Cell.has_value());
  EXPECT_EQ(S.Scene.Cell->lengths, (Vec3{5.0, 5.0, 5.0}));
  EXPECT_EQ(S.Scene.Cell->angles, (Vec3{90.0, 90.0, 90.0}));
  ASSERT_TRUE(vistrel::Read_Vst_File(S, out));
  EXPECT_TRUE(S.Scene.Atoms[0].hidden);
  EXPECT_FALSE(S.Scene.Atoms[1].hidden);
  EXPECT_NEAR(S.Scene.Cell->lengths[0], 5.0, 1e-4);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR((*S.Scene.Box)[i], box[i], 1e-3);
}

std::string string_field(int dialog, int field) {
  std::string v;
  pull_kit::WDialogSelect(dialog);
  pull_kit::WDialogGetString(field, v);
  return v;
}

TEST(ViewerDialogs, SymmetryDialogSetsTheGroupAndTheAtomsFollow) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  struct Case {
    const char* symbol;
    bool generators;        // the generators radio button chosen: the symbol applies all the same
    const char* shown;      // field 1008 afterwards
    int multiplicity, positions;  // of the group, and of the atom at (0.1, 0.15, 0.32)
    const char* box;        // the error box shown, or none
  };
  const Case cases[] = {
      {"P 21/c", false, "P 21/c", 4, 4, nullptr},
      {"P 21/c", true, "P 21/c", 4, 4, nullptr},
      // Refused by the library: P 1, and the user is told.
      {"X 9 9", false, "P 1", 1, 1, "Unknown space group symbol: X 9 9 (P 1 is used)"},
      {"  ", false, "F m -3 m", 192, 192, nullptr},  // blank: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const std::string in = write_file("dialog_sym.vzm", "CELL 5 6 7 90 100 90\nSPACEG F m -3 m\nATOM C1 C 0.1 0.15 0.32\n");
    platform::Script s;
    s.menu(40013);
    s.change(102, 1008, c.symbol);
    if (c.generators) s.change(102, 1010, "1");
    s.push(102, 1);
    if (c.box) s.box();
    s.menu(40007);
    run_viewer(S, s, in);
    std::vector<std::string> boxes;
    for (const auto& r : platform::Scripted.records)
      if (r.kind == "box") boxes.push_back(r.box.text);
    EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    ASSERT_TRUE(S.Scene.Space_Group.has_value());
    EXPECT_EQ(S.Scene.Space_Group->Multiplicity, c.multiplicity);
    ASSERT_EQ(S.Scene.Atoms.size(), 1u);
    EXPECT_EQ(S.Scene.Atoms[0].positions.size(), std::size_t(c.positions));
    // The symbol field is set again from the group, except after a blank (left as typed).
    if (!fixfmt::trimmed(c.symbol).empty()) { EXPECT_EQ(fixfmt::trimmed(string_field(102, 1008)), c.shown); }
    EXPECT_EQ(fixfmt::trimmed(string_field(102, 1061)), c.shown);
    EXPECT_EQ(integer_field(109, 1085), c.positions);
    pull_kit::WDialogSelect(102);
    EXPECT_EQ(pull_kit::WInfoGrid(1012, 1), c.multiplicity);  // one operator a row
  }
}

TEST(ViewerDialogs, GraphicsLampMomentAndKVectors) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_k.vzm", Rock_Salt);
  platform::Script s;
  s.menu(40029).change(117, 1171, "40").change(117, 1171, "3").change(117, 1175, "20").change(117, 1182, "50")
      .menu(40026).change(118, 1190, "7.5").change(118, 1196, "30")
      .menu(40014).change(120, 1202, "40").change(120, 1207, "2").change(120, 1203, "6")
      .menu(40012)
      .change(110, 1117, "0.5").push(110, 1120)             // added: (0.5, 0, 0)
      .change(110, 1113, "2").change(110, 1119, "0.25").push(110, 1120)  // "-New k vector-": added
      .change(110, 1113, "1").change(110, 1118, "0.5").push(110, 1120)   // the first replaced
      .change(110, 1113, "2").push(110, 1112)               // the second removed
      .menu(40007);
  run_viewer(S, s, in);
  EXPECT_EQ(S.Graphics.sphere_slices, 40);  // 3 is below the least quality and ignored
  EXPECT_EQ(S.Graphics.shininess, 20);
  EXPECT_DOUBLE_EQ(S.Graphics.specular[1], 0.5);
  EXPECT_DOUBLE_EQ(S.Graphics.light_position[1], 7.5);
  EXPECT_DOUBLE_EQ(S.Graphics.light_diffuse[0], 0.3);
  EXPECT_DOUBLE_EQ(S.Graphics.shaft_length, 0.6);
  EXPECT_DOUBLE_EQ(S.Graphics.shaft_radius, 0.07);  // 2 is below the limit
  EXPECT_DOUBLE_EQ(S.Graphics.head_radius, 0.27);   // 0.06 would be narrower than... kept
  ASSERT_TRUE(S.Scene.Mag_Symmetry.has_value());
  ASSERT_EQ(S.Scene.Mag_Symmetry->k_vectors.size(), 1u);
  EXPECT_EQ(S.Scene.Mag_Symmetry->k_vectors[0], (Vec3{0.5, 0.5, 0.0}));
  // The shared sphere list was compiled again at the chosen resolution.
  int slices = 0;
  for (const auto& [id, list] : platform::Gl.lists)
    for (const platform::Gl_Op& op : list.ops)
      if (op.kind == platform::Gl_Op_Kind::Sphere) slices = op.slices;
  EXPECT_EQ(slices, 40);
}

TEST(ViewerDialogs, DeletesColourResetsAndDisplayCommands) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_delete.vzm", std::string(Rock_Salt) + "CONN Na Cl 2.0 3.0\nCONN Cl Cl 2.9 3.0\n");
  platform::Script s;
  s.menu(40015)
      .change(114, 1108, "1").change(114, 1124, "0")  // Cl1 takes a colour of its own
      .change(114, 1107, "1")                          // and the table's colour again
      .change(107, 1069, "1").push(107, 1071)          // Na1 deleted
      .menu(40016).change(112, 1139, "1").push(112, 1140)  // the Na-Cl rule deleted
      .menu(40109)                                     // bonds hidden
      .menu(40101).colour(0x0000ff)                    // cell colour red
      .menu(40108).colour(0x00ff00)                    // background green
      .menu(40009).dialog(108, {}, 1);                 // About, modal
  run_viewer(S, s.menu(40007), in);
  ASSERT_EQ(S.Scene.Atoms.size(), 1u);
  EXPECT_EQ(S.Scene.Atoms[0].label, "Cl1");
  EXPECT_TRUE(S.Scene.Atoms[0].colour_from_element);
  EXPECT_EQ(S.Scene.Atoms[0].colour, vistrel::Element_Colour("Cl"));
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 1u);
  EXPECT_EQ(S.Scene.Bond_Rules[0].name1, "Cl");
  EXPECT_TRUE(S.Scene.Bond_Rules[0].hidden);
  EXPECT_EQ(S.Scene.Cell->colour, (vistrel::RGBA{255 / 256.0, 0, 0, 1}));
  EXPECT_EQ(S.Scene.Background, (vistrel::RGBA{0, 255 / 256.0, 0, 1}));
  // The atom list shows the one atom left, then the entry for a new one.
  std::string text;
  int choice = 0;
  pull_kit::WDialogSelect(107);
  pull_kit::WDialogGetMenu(1069, choice, text);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(text, "Cl Cl1       ");

  // Close answered No frees the scene but keeps the name: Save writes the emptied scene there.
  platform::Script close;
  close.menu(40006).box(platform::Answer_No).menu(40004).menu(40007);
  run_viewer(S, close, in);
  ASSERT_TRUE(vistrel::Read_Vst_File(S, in));
  EXPECT_TRUE(S.Scene.Atoms.empty());
  EXPECT_TRUE(S.Scene.Bond_Rules.empty());
  ASSERT_TRUE(S.Scene.Cell.has_value());
  EXPECT_NEAR(S.Scene.Cell->lengths[0], 4.2, 1e-4);
}

// Close frees the atoms, bonds and magnetic atoms only: the polyhedra, the magnetic symmetry and
// the cell stay, and the dialogs show what the last read left until the next read.
TEST(ViewerDialogs, CloseKeepsPolyhedraAndMagneticSymmetry) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_close.vzm",
                                    "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.5 0.5 0.5\n"
                                    "ATOM O1 O 0.75 0.5 0.5\nATOM O2 O 0.5 0.75 0.5\nATOM O3 O 0.5 0.5 0.75\n"
                                    "ATOM O4 O 0.4 0.4 0.4\nCONN C O 1.0 1.6\nPOLY C1 EDGE\n"
                                    "{\nLATTICE P\nK 0 0 0.25\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                    "MATOM M1 Fe 0.5 0.5 0.5\nSKP 1 1 2 0 0 0 0 0 0\n}\n");
  run_viewer(S, platform::Script{}.menu(40006).box(platform::Answer_No).menu(40007), in);
  EXPECT_TRUE(S.Scene.Atoms.empty());
  EXPECT_TRUE(S.Scene.Bond_Rules.empty());
  EXPECT_TRUE(S.Scene.Magnetic_Atoms.empty());
  EXPECT_EQ(S.Scene.Polyhedron_Rules.size(), 1u);
  ASSERT_TRUE(S.Scene.Mag_Symmetry.has_value());
  EXPECT_EQ(S.Scene.Mag_Symmetry->k_vectors, (std::vector<Vec3>{{0, 0, 0.25}}));
  ASSERT_TRUE(S.Scene.Cell.has_value());
  EXPECT_EQ(S.Shell.Current_File, in);
  std::string text;
  int choice = 0;
  pull_kit::WDialogSelect(107);
  pull_kit::WDialogGetMenu(1069, choice, text);
  EXPECT_EQ(text, "O O4         ") << "the atom list is the read's";
}

// The bonds dialog has Insert and Delete only: Insert with a rule selected changes nothing, and
// "User defined" on the Display tab leaves the colour bars as they were.
TEST(ViewerDialogs, BondRulesChangeOnlyByDeleteAndInsert) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_apply.vzm", std::string(Rock_Salt) + "CONN Na Cl 0.0 1.0\nCONN Cl Cl 3.0 4.5\n");
  platform::Script s;
  s.menu(40016)
      .change(112, 1139, "1")
      .change(115, 1150, "3.0")
      .change(116, 1158, "1")
      .push(112, 1142)
      .menu(40007);
  run_viewer(S, s, in);
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 2u);
  EXPECT_DOUBLE_EQ(S.Scene.Bond_Rules[0].dmax, 1.0);
  pull_kit::WDialogSelect(112);
  EXPECT_EQ(pull_kit::WInfoField(1170, 1), -1) << "no Apply button";
  pull_kit::WDialogSelect(116);
  EXPECT_EQ(pull_kit::WInfoField(1163, 1), 0) << "the colour bars stay disabled";
}

// The text fields show the scene's texts without the blanks of their fixed lengths: an oxygen
// atom, a CONN rule of one-letter symbols, the new-rule defaults and the group's symbols.
TEST(ViewerDialogs, TextFieldsHoldNoPaddingBlanks) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_padding.vzm",
                                    "CELL 4 4 4 90 90 90\nSPACEG P m -3 m\nATOM O1 O 0 0 0\nATOM Na1 Na 0.5 0.5 0.5\n"
                                    "CONN O Na 1.0 2.5\n");
  platform::Script s;
  s.menu(40015).change(107, 1069, "1").menu(40016).change(112, 1139, "1").menu(40007);
  run_viewer(S, s, in);
  auto text = [](int dialog, int field) {
    std::string t;
    pull_kit::WDialogSelect(dialog);
    pull_kit::WDialogGetString(field, t);
    return t;
  };
  EXPECT_EQ(text(109, 1080), "O1");
  EXPECT_EQ(text(109, 1081), "O");
  EXPECT_EQ(text(115, 1168), "O");
  EXPECT_EQ(text(115, 1169), "Na");
  for (int f : {1008, 1061, 1057, 1059}) {
    const std::string t = text(102, f);
    EXPECT_FALSE(t.empty()) << f;
    EXPECT_NE(t.back(), ' ') << f << ": \"" << t << "\"";
  }
  // "-New bond-" offers its default names without blanks.
  platform::Script fresh;
  fresh.menu(40016).change(112, 1139, "2").menu(40007);
  run_viewer(S, fresh, in);
  EXPECT_EQ(text(115, 1168), "???");
}

TEST(ViewerDialogs, ColourBarsOnlyAfterUserDefined) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_bars.vzm", Rock_Salt);
  // With "From table" the bars are disabled: the script cannot move them.
  platform::Script blocked;
  blocked.menu(40015).change(114, 1124, "50");
  platform::use_scripted_backend(blocked);
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  EXPECT_THROW(vistrel::Main_Viewer(S, {in}), platform::Script_Error);
  // "User defined" enables them and leaves the atom's colour alone until one moves.
  platform::Script chosen;
  chosen.menu(40015).change(114, 1108, "1").menu(40007);
  run_viewer(S, chosen, in);
  EXPECT_TRUE(S.Scene.Atoms[1].colour_from_element);
  EXPECT_EQ(S.Scene.Atoms[1].colour, vistrel::Element_Colour("Cl"));
  pull_kit::WDialogSelect(114);
  EXPECT_EQ(pull_kit::WInfoField(1124, 1), 1) << "the bar is enabled";
}

TEST(ViewerDialogs, MomentsHiddenAndShownFromTheDisplayBar) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_moments.vzm",
                                    "CELL 5 5 5 90 90 90\nSPACEG P 1\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                    "MATOM M1 Fe 0.5 0.5 0.5\nSKP 1 1 2 0 0 0 0 0 0\n}\n");
  // The three axes draw two cylinders each; the moment's arrow two more (shaft and head).
  run_viewer(S, platform::Script{}.menu(40114).menu(40007), in);
  EXPECT_EQ(shapes_of_last_frame("cylinders"), 6);
  run_viewer(S, platform::Script{}.menu(40114).menu(40113).menu(40007), in);
  EXPECT_EQ(shapes_of_last_frame("cylinders"), 8);
}

// The typed fields of a new bond (or atom) are what Insert takes, also when the focus leaves the
// list for the button: the "-New ...-" entry chosen again and the button clicked.
TEST(ViewerDialogs, InsertTakesTheTypedFieldsOfANewEntry) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string in = write_file("dialog_new_bond.vzm",
                                    "CELL 5 5 5 90 90 90\nSPACEG P 1\nATOM Pb1 Pb 0 0 0\nATOM O1 O 0.5 0 0\n"
                                    "CONN Pb Pb 9.0 9.5\n");
  for (int button : {1142}) {
    SCOPED_TRACE(button);
    platform::Script s;
    s.menu(40016)
        .change(112, 1139, "2")  // "-New bond-"
        .change(115, 1168, "Pb")
        .change(115, 1169, "O")
        .change(115, 1150, "2.8")
        .focus(112, 1139, button)
        .push(112, button)
        .menu(40007);
    run_viewer(S, s, in);
    ASSERT_EQ(S.Scene.Bond_Rules.size(), 2u);
    const vistrel::Bond_Rule& r = S.Scene.Bond_Rules[1];
    EXPECT_EQ(fixfmt::trimmed(r.name1), "Pb");
    EXPECT_EQ(fixfmt::trimmed(r.name2), "O");
    EXPECT_DOUBLE_EQ(r.dmin, 0.0);
    EXPECT_DOUBLE_EQ(r.dmax, 2.8);
    EXPECT_TRUE(r.by_element);
    EXPECT_EQ(bonds_of(r), 2);  // O1 at 2.5 A from Pb1 and from its copy at x = 1
  }
  platform::Script atom;
  atom.menu(40015)
      .change(107, 1069, "3")  // "-New atom-"
      .change(109, 1080, "O2")
      .change(109, 1081, "O")
      .change(109, 1083, "0.5")
      .focus(107, 1069, 1070)
      .push(107, 1070)
      .menu(40007);
  run_viewer(S, atom, in);
  ASSERT_EQ(S.Scene.Atoms.size(), 3u);
  EXPECT_EQ(fixfmt::trimmed(S.Scene.Atoms[2].label), "O2");
  EXPECT_DOUBLE_EQ(S.Scene.Atoms[2].xyz[1], 0.5);
}

}  // namespace

// Every track bar of the viewer's dialogs has a label on its row, left of it, that tells what it
// sets (the graphics dialog's specular colour bars among them), and the graphic quality bar
// says which end is "Min." and which "Max.".
TEST(ViewerDialogs, EveryTrackBarIsLabelled) {
  platform::Resource_Set res;
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", res));
  auto text_of = [](const platform::Dialog_Store& d, int id) {
    const platform::Field* f = d.field(id);
    return f ? f->text : std::string("(none)");
  };
  int bars = 0;
  for (const auto& [id, d] : res.dialogs)
    for (const platform::Field& bar : d.fields) {
      if (bar.kind != platform::Field_Kind::Trackbar) continue;
      ++bars;
      bool labelled = false;
      for (const platform::Field& l : d.fields)
        if (l.kind == platform::Field_Kind::Label && !l.text.empty() && l.x + l.width <= bar.x && l.y < bar.y + bar.height &&
            bar.y < l.y + l.height)
          labelled = true;
      EXPECT_TRUE(labelled) << "dialog " << id << " track bar " << bar.id;
    }
  EXPECT_GT(bars, 10);
  const platform::Dialog_Store& graphics = res.dialogs.at(117);
  for (const auto& [id, text] : {std::pair<int, std::string>{1172, "Min."}, {1173, "Max."}, {1176, "Red"}, {1177, "Green"}, {1178, "Blue"}})
    EXPECT_EQ(text_of(graphics, id), text) << id;
}

// The defaults of the dialogs as they are loaded: the view bar's file name field in navy bold
// Arial 8, the groups of the axes dialog, and the labels of the colour bars of the atom and bond
// Display tabs disabled together with their bars until "User defined" is chosen.
TEST(ViewerDialogs, LoadedDefaultsOfTheViewBarAndDialogs) {
  platform::Resource_Set res;
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", res));
  const platform::Field* name = res.dialogs.at(101).field(1006);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->kind, platform::Field_Kind::Text);
  EXPECT_EQ(name->font_name, "Arial");
  EXPECT_EQ(name->font_size, 8);
  EXPECT_TRUE(name->font_bold);
  EXPECT_EQ(name->parts.fore, 128 << 16) << "navy";
  EXPECT_EQ(name->max_length, 512);
  std::vector<std::string> groups;
  for (const platform::Field& f : res.dialogs.at(106).fields)
    if (f.kind == platform::Field_Kind::Group) groups.push_back(f.text);
  EXPECT_EQ(groups, (std::vector<std::string>{"Position", "Color"}));
  for (const auto& [dialog, ids] : {std::pair<int, std::vector<int>>{114, {1121, 1122, 1123, 1104, 1124, 1125, 1126, 1105}},
                                    {116, {1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166}}})
    for (int id : ids) {
      const platform::Field* f = res.dialogs.at(dialog).field(id);
      ASSERT_NE(f, nullptr) << dialog << " " << id;
      EXPECT_EQ(f->state, platform::Field_Disabled) << dialog << " " << id;
    }
}
