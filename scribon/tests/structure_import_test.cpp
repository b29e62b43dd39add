// Structure files imported through the Conversions menu and the template: the control file
// saved from each runs in the refinement program as a calculation whose reflections are those
// of the imported cell and group; bad files are reported and leave the data held.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;

constexpr int Template = 213;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::current_path() / ("scribon_import_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A scripted editor started without a file in folder dir; the working folder is put back after.
struct Session {
  fs::path old;
  explicit Session(const fs::path& dir, platform::Script script = {}) : old(fs::current_path()) {
    fs::current_path(dir);
    platform::use_scripted_backend(std::move(script));
    pull_kit::Reset_Kit();
    platform::Resources = platform::Resource_Set{};
    EXPECT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/scribon.res", platform::Resources))
        << platform::Resource_Error_Text;
    Start_Editor({});
  }
  ~Session() {
    tavrel::Message_Output = nullptr;
    file_units::close(tavrel::Pcr_Unit);
    fs::current_path(old);
  }
};

std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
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
  tavrel::Message_Output = [](const std::string&) {};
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
      EXPECT_EQ(Editor_State.File_Code, (dir / code).string());
      EXPECT_EQ(tavrel::Num_Patterns, 1);
      EXPECT_EQ(tavrel::Nph, 1);
      // A file of diffraction data alone has no atoms.
      EXPECT_EQ(tavrel::Phase_Flags(1).Nat >= 1, text.find("_atom_site_label") != std::string::npos);
      EXPECT_TRUE(tavrel::Single_Layout);
      EXPECT_EQ(tavrel::Job(1), 2);
      EXPECT_TRUE(menu_enabled(Cmd::Save));
      EXPECT_TRUE(Model_Changed());  // an import is new, unsaved data
      ASSERT_TRUE(Save_Control_File());
    }
    std::array<double, 6> cell{};
    const char* items[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                            "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (int k = 0; k < 6; ++k) cell[k] = cif_number(text, items[k]);
    std::string symbol = cif_item(text, "_symmetry_space_group_name_H-M");
    expect_calculation_of(dir, code, cell, symbol, 1.54056);
    tavrel::Deallocate_Global_Arrays();
  }
}
