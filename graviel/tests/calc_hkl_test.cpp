// The space-group list and the hkl list tool: the reflections written against an enumeration of
// the cubic lattice and the Bragg law done here, the cell constraints and the range rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include <unistd.h>

#include "graviel/calc/hkl_generation.h"
#include "graviel/calc/space_group_list.h"
#include "graviel/tests/calc_fixture.h"
#include "tests/scratch_folders.h"
#include "text/fixed_format.h"
#include "platform/scripted/scripted_backend.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;
using calc_test::Store;
namespace CS = KSX_Crystallographic_Symmetry;

TEST(GravielSpaceGroups, EveryEntryIsADistinctGroupOfItsNumber) {
  auto job = std::make_unique<Graviel_Job>();
  const auto& space_group_symbol = job->Hkl_Generation.space_group_symbol;
  EXPECT_EQ(space_group_symbol[0], "");  // blank until the table is written
  definition_space_groups(*job);
  definition_space_groups(*job);  // written again: the same names
  EXPECT_EQ(space_group_symbol[13], "P 21/C");
  EXPECT_EQ(space_group_symbol[229], "I A 3 D");
  std::set<std::string> seen;
  for (int n = 1; n <= 230; ++n) {
    const std::string& s = space_group_symbol[static_cast<std::size_t>(n - 1)];
    EXPECT_TRUE(seen.insert(s).second) << s;
    EXPECT_LE(s.size(), 10u) << s;
    CS::SpaceGroup_Type g;
    CS::Set_SpaceGroup(s, g);
    EXPECT_FALSE(CS::Symm_Error) << s << ": " << CS::Symm_Error_Text;
    EXPECT_EQ(g.Number, n) << s;
  }
}

struct GravielHkl : Store {
  std::filesystem::path dir, previous;
  std::vector<std::pair<std::string, std::string>> shown;
  int shown_selection = 0;
  std::vector<std::string> typed;
  bool press_ok = true;
  int selection = 1;
  void SetUp() override {
    Store::SetUp();
    previous = std::filesystem::current_path();
    dir = scratch_folders::make(std::filesystem::temp_directory_path() /
                                ("graviel_calc_hkl_" + std::to_string(::getpid())));
    std::filesystem::current_path(dir);
    G.Hkl_Generation.hkl_generation_parameters = Hkl_Generation_Parameters_Type();
    G.Calc_State.calc_services.fields_and_list_dialog = [this](const std::string& title,
                                                  const std::vector<std::pair<std::string, std::string>>& f,
                                                  const std::vector<std::string>& list, int sel) {
      EXPECT_EQ(title, "Enter HKL generation parameters:");
      EXPECT_EQ(list.size(), 230u);
      shown = f;
      shown_selection = sel;
      Calc_Services::Fields_And_List a;
      a.ok = press_ok;
      a.fields = typed.empty() ? std::vector<std::string>() : typed;
      if (typed.empty())
        for (const auto& x : f) a.fields.push_back(x.second);
      a.selection = selection;
      return a;
    };
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    Store::TearDown();
  }
  static std::vector<std::string> lines_of(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

TEST_F(GravielHkl, FirstRunShowsTheDefaultsAndCubicListMatchesTheLattice) {
  platform::use_scripted_backend(platform::Script().box());
  typed.clear();
  press_ok = false;  // look at the first dialog only
  hkl_generation(G);
  ASSERT_EQ(shown.size(), 10u);
  // The cell and the wavelength are shown in their fixed fields, right-justified in ten columns.
  EXPECT_EQ(shown[1].second, "  10.00000");
  EXPECT_EQ(shown[4].second, "    90.000");
  EXPECT_EQ(shown[7].second, "   1.54060");
  EXPECT_EQ(shown[8].second, "0");
  EXPECT_EQ(shown[9].second, "180");
  EXPECT_EQ(shown_selection, 1);
  EXPECT_FALSE(std::filesystem::exists("gen_hkl.out"));

  // P m -3 m, a = 4 typed with b and c other values: the cubic constraint makes them a.
  press_ok = true;
  typed = {"cubic test", "4", "5", "6", "90", "91", "90", "1.5406", "0", "90"};
  selection = 221;
  hkl_generation(G);
  const auto out = lines_of("gen_hkl.out");
  const auto txt = lines_of("gen_hkl_out.txt");
  ASSERT_GE(out.size(), 15u);
  EXPECT_EQ(out[8], " Cell parameters:    4.00000   4.00000   4.00000");
  EXPECT_EQ(out[9], " Cell angles:       90.00000  90.00000  90.00000");
  EXPECT_EQ(txt[8], "!Cell parameters:    4.00000   4.00000   4.00000");
  EXPECT_EQ(out[0], " HKL list generation:");
  EXPECT_EQ(txt[0], "!HKL list generation:");
  // The unique reflections h >= k >= l >= 0 of the cubic lattice up to 2theta = 90 degrees, with
  // the number of their distinct sign and order variants as multiplicity.
  struct R {
    double tt;
    int h, k, l, mult;
  };
  std::vector<R> want;
  const double lambda = 1.5406, a = 4.0;
  for (int h = 0; h <= 5; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        if (h + k + l == 0) continue;
        const double s = std::sqrt(h * h + k * k + l * l) / (2 * a);
        if (s > std::sin(45.0 * M_PI / 180) / lambda) continue;
        std::set<std::tuple<int, int, int>> variants;
        std::array<int, 3> v{h, k, l};
        std::sort(v.begin(), v.end());
        do
          for (int sx : {-1, 1})
            for (int sy : {-1, 1})
              for (int sz : {-1, 1}) variants.insert({sx * v[0], sy * v[1], sz * v[2]});
        while (std::next_permutation(v.begin(), v.end()));
        want.push_back({2 * std::asin(lambda * s) * 180 / M_PI, h, k, l, static_cast<int>(variants.size())});
      }
  std::sort(want.begin(), want.end(), [](const R& x, const R& y) { return x.tt < y.tt; });
  EXPECT_EQ(out[11], " > Number of reflexions: " + fixfmt::I(static_cast<int>(want.size()), 6));
  ASSERT_EQ(out.size(), 15 + want.size());
  ASSERT_EQ(txt.size(), 15 + want.size());
  for (std::size_t n = 0; n < want.size(); ++n) {
    std::istringstream is(out[15 + n]);
    int num, h, k, l, mult;
    double stl, d, tt;
    is >> num >> h >> k >> l >> mult >> stl >> d >> tt;
    EXPECT_EQ(num, static_cast<int>(n) + 1);
    std::array<int, 3> got{std::abs(h), std::abs(k), std::abs(l)};
    std::sort(got.rbegin(), got.rend());
    EXPECT_EQ(got, (std::array<int, 3>{want[n].h, want[n].k, want[n].l})) << n;
    EXPECT_EQ(mult, want[n].mult) << n;
    EXPECT_NEAR(tt, want[n].tt, 0.0006) << n;
    EXPECT_NEAR(d, a / std::sqrt(h * h + k * k + l * l), 6e-6);
    EXPECT_NEAR(std::stod(txt[15 + n].substr(0, 7)), want[n].tt, 0.0006);
  }
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "hkl list stored in the " + (dir / "gen_hkl.out").string() + " and " +
                                   (dir / "gen_hkl_out.txt").string() + " file");
  EXPECT_EQ(G.Plot_State.unit_cell.param[0], 4.0);  // the typed cell becomes the current cell
}

TEST_F(GravielHkl, CellConstraintsAndRangeRules) {
  struct Case {
    int group;
    std::vector<std::string> typed;
    std::string cell_line, angle_line;
    double tt_min, tt_max;
  } cases[] = {
      {194, {"", "3", "4", "5", "90", "90", "90", "1.5406", "10", "50"},
       " Cell parameters:    3.00000   3.00000   5.00000", " Cell angles:       90.00000  90.00000 120.00000", 10, 50},
      {14, {"", "3", "4", "5", "80", "100", "70", "1.5406", "-5", "-1"},
       " Cell parameters:    3.00000   4.00000   5.00000", " Cell angles:       90.00000 100.00000  90.00000", 0, 180},
      {62, {"", "3", "4", "5", "80", "100", "70", "1.5406", "60", "20"},
       " Cell parameters:    3.00000   4.00000   5.00000", " Cell angles:       90.00000  90.00000  90.00000", 0, 180}};
  for (const auto& c : cases) {
    platform::use_scripted_backend(platform::Script().box());
    typed = c.typed;
    selection = c.group;
    hkl_generation(G);
    const auto out = lines_of("gen_hkl.out");
    ASSERT_GE(out.size(), 15u);
    EXPECT_EQ(out[8], c.cell_line) << c.group;
    EXPECT_EQ(out[9], c.angle_line) << c.group;
    EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_two_theta_min, c.tt_min);
    EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_two_theta_max, c.tt_max);
    EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_sg_number, c.group);
  }
  // A range holding no reflection: both headers with a count of 0.
  platform::use_scripted_backend(platform::Script().box());
  typed = {"", "3", "3", "3", "90", "90", "90", "1.5406", "1", "2"};
  selection = 221;
  hkl_generation(G);
  auto out = lines_of("gen_hkl.out");
  EXPECT_EQ(out.size(), 15u);
  EXPECT_EQ(out[11], " > Number of reflexions:      0");
  // A negative or an empty cell constant, or a negative wavelength: nothing written, no message.
  // A negative value is read into the record before it stops the command (the next dialog then
  // shows the default of a length); an empty field stops before any value is read.
  std::filesystem::remove("gen_hkl.out");
  auto& h = G.Hkl_Generation.hkl_generation_parameters;
  struct Refusal {
    std::vector<std::string> typed;
    double a_after, wavelength_after;
  } refusals[] = {{{"", "-3", "3", "3", "90", "90", "90", "1.5406", "1", "2"}, -3.0, 1.5406},
                  {{"", "", "3", "3", "90", "90", "90", "1.5406", "1", "2"}, 3.0, 1.5406},
                  {{"", "4", "4", "4", "90", "90", "90", "-1", "1", "2"}, 4.0, -1.0}};
  for (const auto& r : refusals) {
    h.hkl_cell[0] = 3.0, h.hkl_wavelength = 1.5406;
    platform::use_scripted_backend(platform::Script());
    typed = r.typed;
    hkl_generation(G);
    EXPECT_FALSE(std::filesystem::exists("gen_hkl.out"));
    EXPECT_TRUE(platform::Scripted.of("box").empty());
    EXPECT_EQ(h.hkl_cell[0], r.a_after) << r.typed[1];
    EXPECT_EQ(h.hkl_wavelength, r.wavelength_after) << r.typed[7];
  }
  // Angles that close no cell: no list of garbage reflections is written, the message says why.
  platform::use_scripted_backend(platform::Script().box());
  typed = {"", "3", "3", "3", "60", "60", "150", "1.5406", "1", "90"};
  selection = 1;
  hkl_generation(G);
  EXPECT_FALSE(std::filesystem::exists("gen_hkl.out"));
  EXPECT_EQ(platform::Scripted.of("box").size(), 1u);
  // A file that cannot be written: the message says so instead of naming both files as stored.
  std::filesystem::remove("gen_hkl_out.txt");
  std::filesystem::create_directory("gen_hkl_out.txt");
  platform::use_scripted_backend(platform::Script().box());
  typed = {"", "3", "3", "3", "90", "90", "90", "1.5406", "1", "90"};
  selection = 221;
  hkl_generation(G);
  const auto failed = platform::Scripted.of("box");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].box.text.rfind(" => Error writing file: ", 0), 0u) << failed[0].box.text;
  EXPECT_TRUE(std::filesystem::is_directory("gen_hkl_out.txt"));
  std::filesystem::remove("gen_hkl_out.txt");
  double tt = 0;
  calcul_2theta(0.7, 1.5406, tt);
  EXPECT_EQ(tt, 180.0);
}

// Each number is read in free format: the first item of its field counts, what follows it does
// not stop the command.
TEST_F(GravielHkl, NumberFieldsAreReadForTheirFirstItem) {
  platform::use_scripted_backend(platform::Script().box());
  typed = {"two items", "4 5", "4", "4", "90, 91", "90", "90", "1.5406 Cu", "0 x", "90 100"};
  selection = 221;
  hkl_generation(G);
  const auto out = lines_of("gen_hkl.out");
  ASSERT_GE(out.size(), 15u);
  EXPECT_EQ(out[4], " Wavelength:     1.54060");
  EXPECT_EQ(out[5], " 2theta_min:     0.00000");
  EXPECT_EQ(out[6], " 2theta_max:    90.00000");
  EXPECT_EQ(out[8], " Cell parameters:    4.00000   4.00000   4.00000");
  EXPECT_EQ(out[9], " Cell angles:       90.00000  90.00000  90.00000");
}

// A current folder longer than 256 characters: both files are written in it under their own
// names, and the message names them whole.
TEST_F(GravielHkl, FilesOfALongFolderKeepTheirNames) {
  const std::filesystem::path deep = dir / std::string(120, 'a') / std::string(120, 'b') / std::string(40, 'c');
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  ASSERT_GT(deep.string().size(), 256u);
  platform::use_scripted_backend(platform::Script().box());
  typed = {"", "4", "4", "4", "90", "90", "90", "1.5406", "0", "60"};
  selection = 221;
  hkl_generation(G);
  EXPECT_TRUE(std::filesystem::exists(deep / "gen_hkl.out"));
  EXPECT_TRUE(std::filesystem::exists(deep / "gen_hkl_out.txt"));
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "hkl list stored in the " + (deep / "gen_hkl.out").string() + " and " +
                                   (deep / "gen_hkl_out.txt").string() + " file");
  std::filesystem::current_path(dir);
}

TEST_F(GravielHkl, RangeFieldsShowTheShellsNumberEdit) {
  // The 2theta fields are written as the shell writes a dialog value: trailing zeros dropped, a
  // value whole to its eight decimals as an integer.
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"12.5", "12.5"}, {"90.0000000001", "90"}};
  for (const auto& c : cases) {
    platform::use_scripted_backend(platform::Script().box());
    press_ok = true;
    typed = {"", "4", "4", "4", "90", "90", "90", "1.5406", "0", c.typed};
    selection = 221;
    hkl_generation(G);
    typed.clear();
    press_ok = false;
    hkl_generation(G);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[9].second, c.shown) << c.typed;
  }
}

}  // namespace
