// Structure files imported through the Conversions menu and the template: the control file
// saved from each runs in the refinement program as a calculation whose reflections are those
// of the imported cell and group; bad files are reported and leave the data held.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/core/menu_state.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/editor_test_support.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;

constexpr int Template = 213;

using editor_test_support::box_texts;
using editor_test_support::read_file;
using editor_test_support::write_file;

// A scratch folder of this file's tests.
fs::path scratch(const std::string& name) { return editor_test_support::scratch("scribon_import_" + name); }

// A scripted editor started without a file in folder dir; the working folder is put back after.
using Session = editor_test_support::Empty_Editor;


std::string su_upper(const std::string& s) {
  std::string u = fixfmt::trimmed(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool menu_enabled(int item) {
  const platform::Menu_Item* it = platform::Resources.menus[Root_Menu].item(item);
  return it != nullptr && !it->greyed;
}

// The reflections a calculation lists in its output file: (h, k, l), multiplicity, 2theta.
struct Listed_Reflection {
  std::array<int, 3> hkl{};
  int mult = 0;
  double two_theta = 0.0;
};

std::vector<Listed_Reflection> listed_reflections(const fs::path& out) {
  std::vector<Listed_Reflection> list;
  std::istringstream in(read_file(out));
  std::string line;
  bool in_list = false;
  // "   No.  Code     H   K   L  Mult     Hw         2theta ..." then one line per reflection, the
  // heading repeated on every page, up to the R-factors of the pattern.
  while (std::getline(in, line)) {
    if (line.find("2theta") != std::string::npos && line.find(" H   K   L") != std::string::npos) {
      in_list = true;
      continue;
    }
    if (!in_list) continue;
    if (line.find("BRAGG R-Factors") != std::string::npos) break;
    std::istringstream w(line);
    int no = 0, code = 0;
    Listed_Reflection r;
    double hw = 0.0;
    if (w >> no >> code >> r.hkl[0] >> r.hkl[1] >> r.hkl[2] >> r.mult >> hw >> r.two_theta) list.push_back(r);
  }
  return list;
}

using Hkl = std::array<int, 3>;

// The representative of the class of hkl under the rotations (and Friedel's law).
Hkl class_of(const Hkl& h, const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g, int* size = nullptr) {
  std::set<Hkl> images;
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& R = g.Ops[static_cast<std::size_t>(k)].Rotation;
    Hkl m{};
    for (int j = 0; j < 3; ++j) m[j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
    images.insert(m);
    images.insert({-m[0], -m[1], -m[2]});
  }
  if (size) *size = static_cast<int>(images.size());
  return *images.rbegin();
}

// A reflection that an operator with a translation extinguishes: h R = h and h.t not integral.
bool extinct(const Hkl& h, const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g) {
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& op = g.Ops[static_cast<std::size_t>(k)];
    bool fixed = true;
    for (int j = 0; j < 3 && fixed; ++j)
      fixed = h[0] * op.Rotation[0][j] + h[1] * op.Rotation[1][j] + h[2] * op.Rotation[2][j] == h[j];
    if (!fixed) continue;
    const double ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
    if (std::fabs(ht - std::round(ht)) > 1e-4) return true;
  }
  return false;
}

// 1/d^2 of hkl from the cell by the inverse of the direct metric tensor.
double inv_d2(const Hkl& h, const std::array<double, 6>& c) {
  const double pi = std::acos(-1.0);
  const double ca = std::cos(c[3] * pi / 180), cb = std::cos(c[4] * pi / 180), cg = std::cos(c[5] * pi / 180);
  const double G[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                          {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                          {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
  const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) - G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                     G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[i][j] = (G[i1][j1] * G[i2][j2] - G[i1][j2] * G[i2][j1]) / det;
    }
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[i] * inv[i][j] * h[j];
  return s;
}

// Runs the refinement program on code in dir and checks that the calculated pattern is written
// and that the reflections listed are exactly the classes of reflections that the cell and the
// group (given by its symbol) allow between 5 and 145 degrees, at their 2theta for lambda.
void expect_calculation_of(const fs::path& dir, const std::string& code, const std::array<double, 6>& cell,
                           const std::string& symbol, double lambda) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const int status = tavrel::Main_Console({code});
  fs::current_path(old);
  ASSERT_EQ(status, 0);
  tavrel::job::Current().Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  const std::string prf = read_file(dir / (code + ".prf"));
  EXPECT_GT(std::count(prf.begin(), prf.end(), '\n'), 7000) << code << ".prf";
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, g);
  ASSERT_FALSE(KSX_Crystallographic_Symmetry::Symm_Error) << symbol;
  const double pi = std::acos(-1.0);
  auto two_theta = [&](const Hkl& h) {
    const double s = lambda * std::sqrt(inv_d2(h, cell)) / 2.0;
    return s >= 1.0 ? 180.0 : 360.0 / pi * std::asin(s);
  };
  std::set<Hkl> expected;
  const int hmax = static_cast<int>(2.0 * std::max({cell[0], cell[1], cell[2]}) / lambda) + 2;
  for (int h = -hmax; h <= hmax; ++h)
    for (int k = -hmax; k <= hmax; ++k)
      for (int l = -hmax; l <= hmax; ++l) {
        const Hkl x{h, k, l};
        if (x == Hkl{0, 0, 0}) continue;
        const double t = two_theta(x);
        if (t < 5.0 || t > 145.0 || extinct(x, g)) continue;
        expected.insert(class_of(x, g));
      }
  std::set<Hkl> listed;
  for (const Listed_Reflection& r : listed_reflections(dir / (code + ".out"))) {
    const double t = two_theta(r.hkl);
    EXPECT_NEAR(r.two_theta, t, 0.002) << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2];
    if (t < 5.0 || t > 145.0) continue;
    int size = 0;
    listed.insert(class_of(r.hkl, g, &size));
    EXPECT_EQ(r.mult, size) << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2];
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(listed, expected) << code << " " << symbol;
}

// The text of a CIF item (quotes removed).
std::string cif_item(const std::string& text, const std::string& item) {
  const std::regex re(item + R"(\s+['"]?([^'"\r\n]+?)['"]?\s*\r?\n)");
  std::smatch m;
  return std::regex_search(text, m, re) ? m[1].str() : std::string();
}

double cif_number(const std::string& text, const std::string& item) {
  const std::string v = cif_item(text, item);
  return v.empty() ? 0.0 : std::stod(v.substr(0, v.find('(')));
}

}  // namespace

// Every CIF of the shared data: CIF -> PCR, OK in the template, saved; the refinement program
// calculates the pattern of the imported cell and group.
TEST(StructureImport, EachSharedCifRunsAsACalculation) {
  auto& J = tavrel::job::Current();
  const fs::path folder = KSX_SHARED_DATA_DIR "/cif";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no shared CIF folder " << folder;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".cif") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& cif : files) {
    SCOPED_TRACE(cif.filename().string());
    const fs::path dir = scratch("cif");
    fs::copy_file(cif, dir / cif.filename());
    const std::string text = read_file(cif);
    const std::string code = cif.stem().string();
    {
      Session s(dir, platform::Script{}.file((dir / cif.filename()).string()).push(Template, 1));
      Menu_Command(Cmd::Cif_Pcr);
      ASSERT_EQ(box_texts(), std::vector<std::string>{});
      EXPECT_EQ(Scribon().Editor_State.File_Code, (dir / code).string());
      EXPECT_EQ(J.Control.Pattern_Count, 1);
      EXPECT_EQ(J.Control.Nph, 1);
      // A file of diffraction data alone has no atoms.
      EXPECT_EQ(J.Control.Phase_Flags(1).Nat >= 1, text.find("_atom_site_label") != std::string::npos);
      EXPECT_TRUE(J.Reader.Single_Layout);
      EXPECT_EQ(J.Control.Job(1), 2);
      EXPECT_TRUE(menu_enabled(Cmd::Save));
      EXPECT_TRUE(Model_Changed(Scribon()));  // an import is new, unsaved data
      ASSERT_TRUE(Save_Control_File(Scribon()));
      EXPECT_FALSE(Model_Changed(Scribon()));
      // The saved file opens again to the data held.
      const auto held = tavrel::testing::take_snapshot();
      Open_Control_File(Scribon());
      ASSERT_EQ(box_texts(), std::vector<std::string>{});
      EXPECT_EQ(tavrel::testing::compare_snapshots(held, tavrel::testing::take_snapshot(), 1e-9),
                std::vector<std::string>{});
    }
    std::array<double, 6> cell{};
    const char* items[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                            "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (int k = 0; k < 6; ++k) cell[k] = cif_number(text, items[k]);
    std::string symbol = cif_item(text, "_symmetry_space_group_name_H-M");
    expect_calculation_of(dir, code, cell, symbol, 1.54056);
    tavrel::Deallocate_Global_Arrays(J);
  }
}

namespace {

const char* const Shelx_File =
    "TITL Small test structure\n"
    "CELL 0.71073 5.0 6.0 7.0 90 90 90\n"
    "ZERR 2 0.001 0.001 0.001 0 0 0\n"
    "LATT 1\n"
    "SYMM -X,-Y,Z\n"
    "SYMM -X,Y,-Z\n"
    "SFAC C H O\n"
    "UNIT 4 4 4\n"
    "FVAR 1.0 0.5\n"
    "H0 2 0.1 0.1 0.1 11.0 -1.2\n"
    "C1 1 0.1 0.2 0.3 11.0 0.02 0.03 =\n"
    "  0.04 0.001 0.002 0.003\n"
    "H1 2 0.15 0.25 0.35 21.0 -1.5\n"
    "O1 3 0.0 0.0 0.5 10.5 0.025\n"
    "HKLF 4\n"
    "END\n";

}  // namespace

// A SHELX file: title, cell and wavelength of the CELL card, the group of LATT and SYMM, atoms
// with free variables, anisotropic and riding displacements; a .res beside an .ins gives the
// .ins. The saved file runs as a calculation at the wavelength of the file.
TEST(StructureImport, ShelxFileRunsAsACalculation) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("shelx");
  write_file(dir / "small.ins", Shelx_File);
  write_file(dir / "small.res", std::string(Shelx_File).replace(5, 5, "Refined"));
  {
    Session s(dir, platform::Script{}.file((dir / "small.res").string()).push(Template, 1));
    Menu_Command(Cmd::Ins_Pcr);
    ASSERT_EQ(box_texts(), std::vector<std::string>{});
    EXPECT_EQ(J.Control.Title, "COMM Small test structure");
    EXPECT_EQ(J.Control.Phase_Name(1), "Small test structure");
    EXPECT_EQ(su_upper(J.Control.Spg_Symbol(1)), "P M M M");
    EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 0.71073);
    EXPECT_DOUBLE_EQ(J.Control.Lambda2(1), 0.71073);
    EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 1.0);
    EXPECT_DOUBLE_EQ(J.Control.Weight1(1), 1.0);
    ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 4);
    const double pi2 = std::acos(-1.0) * std::acos(-1.0);
    // H0 rides on no earlier atom: its negative U gives Biso 1.
    EXPECT_EQ(J.Control.Atom_Label(1), "H0");
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, tavrel::Slot_Biso), 1.0);
    // C1 anisotropic: beta_ij = 2 pi^2 U_ij a*_i a*_j (orthogonal cell), Biso = 8 pi^2 Ueq, as
    // the control file's columns hold them (five decimals).
    EXPECT_EQ(J.Control.Atom_N_t(2), 2);
    const double a[3] = {5.0, 6.0, 7.0};
    const double u[6] = {0.02, 0.03, 0.04, 0.003, 0.002, 0.001};
    const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(J.Control.Atom_Params.Value(2, tavrel::Slot_Beta + k), 2 * pi2 * u[k] / (a[ij[k][0]] * a[ij[k][1]]), 6e-6) << k;
    const double ueq = (0.02 + 0.03 + 0.04) / 3;
    EXPECT_NEAR(J.Control.Atom_Params.Value(2, tavrel::Slot_Biso), 8 * pi2 * ueq, 6e-6);
    // H1 rides on C1 (1.5 Ueq) with the occupancy of free variable 2.
    EXPECT_NEAR(J.Control.Atom_Params.Value(3, tavrel::Slot_Biso), 8 * pi2 * 1.5 * ueq, 6e-6);
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(3, tavrel::Slot_Occ), 0.5);
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(4, tavrel::Slot_Occ), 0.5);
    EXPECT_EQ(J.Control.Atom_Typ(4), "O");
    ASSERT_TRUE(Save_Control_File(Scribon()));
  }
  expect_calculation_of(dir, "small", {5, 6, 7, 90, 90, 90}, "P m m m", 0.71073);
  tavrel::Deallocate_Global_Arrays(J);
}

// Biso is 8 pi^2 times U: for U 1 the five decimals of the control file hold 78.95684 (a factor
// of 78.956825 would give 78.95683 or less).
TEST(StructureImport, ShelxBisoIsEightPiSquaredTimesU) {
  const fs::path dir = scratch("eight_pi2");
  Session s(dir);
  write_file(dir / "u1.ins", "TITL t\nCELL 1.5 5 6 7 90 90 90\nSFAC C\nUNIT 1\nC1 1 0.1 0.2 0.3 11.0 1.0\nEND\n");
  Scribon().Editor_State.File_Code = "u1";
  Import_Shelx_File(Scribon());
  ASSERT_EQ(box_texts(), std::vector<std::string>{});
  ASSERT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Nat, 1);
  EXPECT_NEAR(tavrel::job::Current().Control.Atom_Params.Value(1, tavrel::Slot_Biso), 78.95684, 2e-6);
}

// The lattice types of LATT: the inversion for a positive number, the centring translations by
// its absolute value, and no LATT card as LATT 1.
TEST(StructureImport, ShelxLatticeTypesGiveTheirGroups) {
  const fs::path dir = scratch("latt");
  struct Case {
    const char* latt;
    const char* cell;
    const char* symm;
    const char* group;
  };
  const char* ortho = "SYMM -X,-Y,Z\nSYMM -X,Y,-Z\n";
  const char* hexa = "SYMM -Y,X-Y,Z\nSYMM -X+Y,-X,Z\n";
  const Case cases[] = {{"", "5 6 7 90 90 90", ortho, "P m m m"},          {"LATT -1\n", "5 6 7 90 90 90", ortho, "P 2 2 2"},
                        {"LATT 2\n", "5 6 7 90 90 90", ortho, "I m m m"},   {"LATT -4\n", "5 6 7 90 90 90", ortho, "F 2 2 2"},
                        {"LATT 4\n", "5 6 7 90 90 90", ortho, "F m m m"},   {"LATT 5\n", "5 6 7 90 90 90", ortho, "A m m m"},
                        {"LATT -7\n", "5 6 7 90 90 90", ortho, "C 2 2 2"},  {"LATT 3\n", "5 5 7 90 90 120", hexa, "R -3"},
                        {"LATT -3\n", "5 5 7 90 90 120", hexa, "R 3"}};
  platform::Script script;
  for (std::size_t k = 1; k < std::size(cases); ++k) script.box(platform::Answer_No);  // the earlier import dropped
  Session s(dir, script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latt);
    write_file(dir / "latt.ins", std::string("TITL t\nCELL 1.5 ") + c.cell + "\n" + c.latt + c.symm +
                                     "SFAC C\nUNIT 1\nC1 1 0.1 0.2 0.3 11.0 0.02\nEND\n");
    Scribon().Editor_State.File_Code = "latt";
    Import_Shelx_File(Scribon());
    EXPECT_EQ(su_upper(tavrel::job::Current().Control.Spg_Symbol(1)), su_upper(c.group));
  }
  // Each import after the first asks before the one before, not saved, is dropped.
  EXPECT_EQ(box_texts().size(), std::size(cases) - 1);
}

// The free keyword file through the template's Ascii button: the title, cell, group as written
// and atoms of three to five numbers; the phase name stays blank. It runs as a calculation.
TEST(StructureImport, KeywordFileThroughTheTemplate) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("ascii");
  write_file(dir / "spinel.txt",
             "! a spinel\n"
             "title Spinel test\n"
             "cell 8.08 8.08 8.08 90 90 90\n"
             "spgr F d -3 m\n"
             "atom Mg1 Mg 0.125 0.125 0.125 0.5\n"
             "atom Al1 Al 0.5 0.5 0.5 0.4 0.5 7 8\n"
             "atom O1 O 0.263 0.263 0.263\n"
             "atom Xx1 X 0.1 0.2\n"
             "atom Oxygen2 O 0.3 0.3 0.3\n");
  {
    Session s(dir, platform::Script{}.push(Template, 1456).file((dir / "spinel.txt").string()).push(Template, 1));
    Menu_Command(Cmd::Simple_Calc);
    ASSERT_EQ(box_texts(), std::vector<std::string>{});
    EXPECT_EQ(Scribon().Editor_State.File_Code, (dir / "spinel").string());
    EXPECT_EQ(J.Control.Title, "COMM Spinel test");
    EXPECT_EQ(fixfmt::trimmed(J.Control.Phase_Name(1)), "");
    EXPECT_EQ(J.Control.Spg_Symbol(1), "F d -3 m");
    ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 4);
    struct Atom {
      const char* label;
      const char* typ;
      double x, biso, occ;
    };
    const Atom atoms[] = {{"Mg1", "Mg", 0.125, 0.5, 1.0}, {"Al1", "Al", 0.5, 0.4, 0.5},
                          {"O1", "O", 0.263, 1.0, 1.0},   {"Oxygen", "O", 0.3, 1.0, 1.0}};
    for (int i = 1; i <= 4; ++i) {
      const Atom& a = atoms[i - 1];
      EXPECT_EQ(J.Control.Atom_Label(i), a.label);
      EXPECT_EQ(su_upper(J.Control.Atom_Typ(i)), su_upper(a.typ));
      EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(i, tavrel::Slot_X), a.x);
      EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(i, tavrel::Slot_Biso), a.biso);
      EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(i, tavrel::Slot_Occ), a.occ);
    }
    EXPECT_EQ(J.Control.Job(1), 2);
    EXPECT_TRUE(Scribon().Editor_State.New_File);
    ASSERT_TRUE(Save_Control_File(Scribon()));
  }
  expect_calculation_of(dir, "spinel", {8.08, 8.08, 8.08, 90, 90, 90}, "F d -3 m", 1.54056);
  tavrel::Deallocate_Global_Arrays(J);
}

// A CIF item by item: an ion's type without its charge, the occupancy of a special position,
// an anisotropic atom (Biso 0, betas from U) and no title.
TEST(StructureImport, CifAtomsTakeTheControlFileConventions) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("cif_atoms");
  write_file(dir / "t.cif",
             "data_t\n"
             "_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 5.0\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "_symmetry_space_group_name_H-M 'P 4/m m m'\n"
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
             "O1 O2- 0.0 0.5 0.3 1.0 0.01\n"
             "Fe1 Fe3+ 0.1 0.2 0.3 1.0 0.02\n"
             "Longlabel9 Ba 0 0 0 1.0 0.01\n"
             "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
             "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
             "Fe1 0.02 0.02 0.03 0 0 0\n");
  Session s(dir, platform::Script{}.file((dir / "t.cif").string()).push(Template, 2));
  Menu_Command(Cmd::Cif_Pcr);
  ASSERT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(fixfmt::trimmed(J.Control.Title), "COMM");
  EXPECT_EQ(fixfmt::trimmed(J.Control.Phase_Name(1)), "");
  ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 3);
  EXPECT_EQ(su_upper(J.Control.Atom_Typ(1)), "O");
  EXPECT_EQ(su_upper(J.Control.Atom_Typ(2)), "FE");
  // O1 on 4i (multiplicity 4 of 16): 1 x 4 / 16.
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, tavrel::Slot_Occ), 0.25);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, tavrel::Slot_Biso), 8 * std::acos(-1.0) * std::acos(-1.0) * 0.01, 6e-6);
  EXPECT_EQ(J.Control.Atom_N_t(2), 2);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, tavrel::Slot_Biso), 0.0);
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, tavrel::Slot_Beta + 2), 2 * std::acos(-1.0) * std::acos(-1.0) * 0.03 / 25, 6e-6);
  EXPECT_EQ(su_upper(J.Control.Atom_Label(3)), "LONGLA");
  // The values pass through the control file's columns (betas with five decimals).
  // Cancel in the template keeps the import.
  EXPECT_EQ(Scribon().Editor_State.File_Code, (dir / "t").string());
}

// Imports the CIF text as t.cif in a scratch folder of that name (Cancel in the template), checks
// that no box was shown and runs the checks on the imported data; the folder is removed after.
void import_cif(const std::string& name, const std::string& cif, const std::function<void()>& check) {
  const fs::path dir = scratch(name);
  write_file(dir / "t.cif", cif);
  {
    Session s(dir, platform::Script{}.file((dir / "t.cif").string()).push(Template, 2));
    Menu_Command(Cmd::Cif_Pcr);
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    if (box_texts().empty()) check();
  }
  fs::remove_all(dir);
}

// A CIF line longer than 132 characters is read whole: the values past column 132 belong to
// its atom, and the next atom keeps its own.
TEST(StructureImport, CifLinesAreReadWhole) {
  import_cif("cif_long_line",
             "data_t\n"
             "_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 5.0\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "_symmetry_space_group_name_H-M 'P 4/m m m'\n"
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
             "O1 O 0.0 0.5 0.3" + std::string(130, ' ') + "0.02\n"
             "Ba1 Ba 0 0 0 0.01\n",
             [] {
               auto& J = tavrel::job::Current();
               ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 2);
               const double eight_pi2 = 8 * std::acos(-1.0) * std::acos(-1.0);
               EXPECT_NEAR(J.Control.Atom_Params.Value(1, tavrel::Slot_Biso), eight_pi2 * 0.02, 6e-6);
               EXPECT_EQ(su_upper(J.Control.Atom_Label(2)), "BA1");
               EXPECT_NEAR(J.Control.Atom_Params.Value(2, tavrel::Slot_Biso), eight_pi2 * 0.01, 6e-6);
             });
}

// The title is taken as the file gives it, leading blanks included: "COMM " and the title.
TEST(StructureImport, CifTitleKeepsItsLeadingBlanks) {
  import_cif("cif_title",
             "data_t\n_publ_section_title '  Lead sulphate'\n"
             "_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 5.0\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "_symmetry_space_group_name_H-M 'P 4/m m m'\n"
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "O1 0.0 0.5 0.3\n",
             [] {
               auto& J = tavrel::job::Current();
               EXPECT_EQ(fixfmt::trimmed(J.Control.Title), "COMM   Lead sulphate");
               EXPECT_EQ(fixfmt::trimmed(J.Control.Phase_Name(1)), "  Lead sulphate");
             });
}

// Operator texts are taken whole, also past 40 characters: cut, the last one would lose its z
// and build another group.
TEST(StructureImport, CifOperatorsAreTakenWhole) {
  import_cif("cif_long_operator",
             "data_t\n"
             "_cell_length_a 4.0\n_cell_length_b 4.5\n_cell_length_c 5.0\n"
             "_cell_angle_alpha 80\n_cell_angle_beta 85\n_cell_angle_gamma 95\n"
             "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x          ,          -y          ,          -z'\n"
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "O1 0.1 0.2 0.3\n",
             [] { EXPECT_EQ(su_upper(tavrel::job::Current().Control.Spg_Symbol(1)), "P -1"); });
}

// A group named only by its Hall symbol is built as that Hall symbol: "P 2" is P 1 1 2 (the
// two-fold along c), not the Hermann-Mauguin P 2 (P 1 2 1); "-P 2ac 2n" is P n m a.
TEST(StructureImport, CifHallSymbolIsReadAsHall) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"P 2", "P 1 1 2"}, {"-P 2ac 2n", "P N M A"}};
  for (const auto& [hall, hm] : cases)
    import_cif("cif_hall",
               "data_t\n"
               "_cell_length_a 4.0\n_cell_length_b 4.5\n_cell_length_c 5.0\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
               "_symmetry_space_group_name_Hall '" + hall + "'\n"
               "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
               "O1 0.1 0.2 0.3\n",
               [&] { EXPECT_EQ(su_upper(tavrel::job::Current().Control.Spg_Symbol(1)), hm) << hall; });
}

// A tetragonal CIF of one atom.
const std::string One_Atom_Cif =
    "data_t\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 5.0\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'P 4/m m m'\n"
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "O1 0.0 0.5 0.3\n";

// A CIF imported after a job whose pattern had the background-profile and microabsorption
// blocks (MORE 3) starts from the defaults: the new control file reads back.
TEST(StructureImport, ImportAfterAnotherJobTakesNoSwitchOfThatJob) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("cif_after_job");
  write_file(dir / "t.cif", One_Atom_Cif);
  Session s(dir, platform::Script{}.file((dir / "t.cif").string()).push(Template, 2));
  J.Reader.Pattern_More(1) = 3;  // left by the job held before
  Menu_Command(Cmd::Cif_Pcr);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 1);
}

// An import starts from the defaults: the data file of pattern 1 is blank, also after a control
// file whose data file had an extension, and the reader's global Chi2 (1.0e8) is written, also
// in a fresh editor.
TEST(StructureImport, ImportedDataFileIsBlankAndTheReadersChi2IsWritten) {
  const fs::path dir = scratch("cif_defaults");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  write_file(dir / "t.cif", One_Atom_Cif);
  std::string fresh;
  for (const bool after_open : {false, true}) {
    SCOPED_TRACE(after_open ? "after a control file" : "fresh editor");
    Session s(dir, platform::Script{}.file((dir / "t.cif").string()).push(Template, 2));
    if (after_open) {
      Scribon().Editor_State.File_Code = "pbso4";
      Open_Control_File(Scribon());
    }
    Menu_Command(Cmd::Cif_Pcr);
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    ASSERT_TRUE(Save_Control_File(Scribon()));
    const std::string text = read_file(dir / "t.pcr");
    EXPECT_NE(text.find("\n! Current global Chi2 (Bragg contrib.) =     0.1000E+09\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n! Files => DAT-file: ,  PCR-file: "), std::string::npos) << text;
    // Nothing of the control file held before is taken over.
    if (after_open) {
      EXPECT_EQ(text, fresh);
    }
    fresh = text;
    fs::remove(dir / "t.pcr");
  }
}

// An import itself enables the file-dependent menu items only: the main-dialog buttons wait
// for the command that follows it.
TEST(StructureImport, AnImportEnablesTheFileMenuOnly) {
  const fs::path dir = scratch("cif_menu_only");
  write_file(dir / "t.cif", One_Atom_Cif);
  {
    Session s(dir);
    Scribon().Editor_State.File_Code = (dir / "t").string();
    Import_Cif_File(Scribon());
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    EXPECT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Nat, 1);
    EXPECT_TRUE(menu_enabled(Cmd::Save));
    EXPECT_TRUE(menu_enabled(Cmd::Tavrel));
    pull_kit::WDialogSelect(Main_Dialog);
    for (int button : {Btn_General, Btn_Patterns, Btn_Phases, Btn_Refinement, Btn_Constraints, Btn_Restraints, Btn_Output})
      EXPECT_EQ(pull_kit::WInfoField(button, pull_kit::Field_State), 0) << button;
  }
  fs::remove_all(dir);
}

// A file that cannot be imported is reported with its name (and the line where one is at
// fault) and leaves the data held, their code and the working folder as they were.
TEST(StructureImport, BadFilesLeaveTheDataHeld) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("bad");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  fs::create_directories(dir / "in");
  struct Case {
    int command;
    const char* file;     // chosen in the selector
    const char* content;  // nullptr: no file
    const char* message;  // first line of the box
    int line;             // line named, 0 none
  };
  const Case cases[] = {
      {Cmd::Simple_Calc, "one.txt", "title T\ncell 8.08\nspgr P 1\n", "Cannot read Cell parameters!", 2},
      {Cmd::Simple_Calc, "angles.txt", "title T\ncell 5 5 5 90 200 90\nspgr P 1\n", "Cannot read Cell parameters!", 2},
      {Cmd::Simple_Calc, "group.txt", "cell 5 5 5 90 90 90\nspgr Q 7 z\natom A A 0 0 0\n",
       "Cannot set up the space group \"Q 7 z\"", 2},
      {Cmd::Cif_Pcr, "group.cif", "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
       "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'X 9 9'\n",
       "Cannot set up the space group \"X 9 9\"", 8},
      // A group named only under tags the CIF reader does not read: no symmetry read is no P 1.
      {Cmd::Cif_Pcr, "newtags.cif", "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
       "_cell_angle_beta 90\n_cell_angle_gamma 90\n_space_group_name_H-M_alt 'P 21/c'\nloop_\n"
       "_space_group_symop_operation_xyz\nx,y,z\n-x,y+1/2,-z+1/2\n-x,-y,-z\nx,-y+1/2,z+1/2\n",
       "Cannot set up the space group", 10},
      {Cmd::Cif_Pcr, "nocell.cif", "data_x\n_symmetry_space_group_name_H-M 'P 1'\n", "Cannot read Cell parameters!", 0},
      // Cell items named in a comment and a text field are no cell items.
      {Cmd::Cif_Pcr, "comment.cif",
       "data_x\n# _cell_length_b 5 _cell_length_c 5 _cell_angle_alpha 90\n_publ_section_title\n;\n"
       "_cell_angle_beta 90 _cell_angle_gamma 90\n;\n_cell_length_a 5\n_symmetry_space_group_name_H-M 'P 1'\n",
       "Cannot read Cell parameters!", 7},
      {Cmd::Ins_Pcr, "nocell.ins", "TITL x\nLATT 1\nSFAC C\nC1 1 0 0 0 11 0.02\nEND\n", "Cannot read Cell parameters!", 0},
      {Cmd::Cif_Pcr, "empty.cif", "", "No lines could be read", 0},
      {Cmd::Ins_Pcr, "sfac.ins", "TITL x\nCELL 1.5 5 5 5 90 90 90\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nQ1 4 0.5 0.5 0.5 11 0.02\nEND\n",
       "Atom 2 Q1 has no scattering type", 6},
      {Cmd::Ins_Pcr, "absent.res", nullptr, "The required input file wasn't found", 0},
  };
  // The template's own selector comes after the menu's (none for the Templates menu).
  platform::Script ordered;
  for (const Case& c : cases) {
    if (c.command == Cmd::Simple_Calc) ordered.push(Template, 1456).file((dir / "in" / c.file).string()).box().push(Template, 2);
    else ordered.file((dir / "in" / c.file).string()).box().push(Template, 2);
  }
  Session s(dir, ordered);
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  J.Control.Title = "Edited, not saved";
  const auto before = tavrel::testing::take_snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir / "in" / c.file;
    if (c.content) write_file(file, c.content);
    const std::size_t shown = box_texts().size();
    Menu_Command(c.command);
    ASSERT_EQ(box_texts().size(), shown + 1);
    const std::string text = box_texts().back();
    EXPECT_EQ(text.substr(0, text.find('\r')), c.message);
    const std::string named = " => File: " + file.string() + (c.line ? ", line " + std::to_string(c.line) : "");
    EXPECT_NE(text.find(named), std::string::npos) << text;
    // A SHELX or CIF file that does not exist blanks the code; other failures keep it.
    EXPECT_EQ(Scribon().Editor_State.File_Code, c.content ? "pbso4" : "");
    Scribon().Editor_State.File_Code = "pbso4";
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_EQ(J.Control.Title, "Edited, not saved");
    EXPECT_EQ(tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-9),
              std::vector<std::string>{});
  }
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The SHELX selector imports the .ins or .res file of the chosen name's stem, never another file
// chosen under its own name: with neither there, the file is reported missing.
TEST(StructureImport, ShelxSelectorReadsOnlyTheInsOrResFileOfTheStem) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("stem");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  fs::create_directories(dir / "in");
  const fs::path chosen = dir / "in" / "other.txt";
  write_file(chosen, "TITL x\nCELL 1.5 5 5 5 90 90 90\nLATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n");
  Session s(dir, platform::Script{}.file(chosen.string()).box().push(Template, 2));
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  J.Control.Title = "Edited, not saved";
  const auto before = tavrel::testing::take_snapshot();
  Menu_Command(Cmd::Ins_Pcr);
  const auto texts = box_texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, texts[0].find('\r')), "The required input file wasn't found");
  EXPECT_NE(texts[0].find(" => File: " + chosen.string()), std::string::npos) << texts[0];
  EXPECT_EQ(Scribon().Editor_State.File_Code, "");
  EXPECT_EQ(J.Control.Title, "Edited, not saved");
  EXPECT_EQ(tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-9),
            std::vector<std::string>{});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A structure that passes the checks but whose control file cannot be read back (an atom label
// that reads as a comment) puts the data held back.
TEST(StructureImport, AStructureThatCannotBeReadBackLeavesTheDataHeld) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("read_back");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr");
  fs::create_directories(dir / "in");
  write_file(dir / "in" / "comment.txt", "title T\ncell 5 5 5 90 90 90\nspgr P 1\natom !x O 0 0 0\natom O2 O 0.5 0.5 0.5\n");
  Session s(dir, platform::Script{}
                     .push(Template, 1456).file((dir / "in" / "comment.txt").string())
                     .box(platform::Answer_No).box()  // the data held not saved, then the failure
                     .push(Template, 2));
  Scribon().Editor_State.File_Code = "pbso4";
  Open_Control_File(Scribon());
  J.Control.Title = "Edited, not saved";
  const auto before = tavrel::testing::take_snapshot();
  Menu_Command(Cmd::Simple_Calc);
  const auto texts = box_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[1].find("the data held are kept"), std::string::npos) << texts[1];
  EXPECT_EQ(Scribon().Editor_State.File_Code, "pbso4");
  EXPECT_EQ(fs::current_path(), dir);
  EXPECT_EQ(J.Control.Title, "Edited, not saved");
  EXPECT_EQ(tavrel::testing::compare_snapshots(before, tavrel::testing::take_snapshot(), 1e-9),
            std::vector<std::string>{});
}
