// The symmetry calculator through the scripted backend. Orbits are checked against positions
// worked out here from the group's coordinate triplets of International Tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "symcalc.h"

namespace {

namespace PK = pull_kit;
using platform::Script;

class SymcalcDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources = {};
    ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/symcalc.res", platform::Resources))
        << platform::Resource_Error_Text;
  }
  // Runs the program on the script's events, ending with a close request; the dialog stays
  // loaded for the checks.
  static void run(Script s) {
    platform::use_scripted_backend(std::move(s.event(platform::Event{platform::Event_Close_Request, 0})));
    PK::Reset_Kit();
    Symcalc::Current_Group = {};
    Symcalc::Current_Group.Number = 0;
    Symcalc::Open_Symmetry_Calculator_Window();
    for (;;) {
      int type = 0;
      PK::Win_Message m;
      PK::WMessage(type, m);
      if (!Symcalc::Handle_Event(type, m.value, m.value2)) break;
    }
    PK::WDialogSelect(102);
  }
  static std::string text(int f) {
    std::string v;
    PK::WDialogGetString(f, v);
    return v;
  }
  static int integer(int f) {
    int v = -1;
    PK::WDialogGetInteger(f, v);
    return v;
  }
  static std::vector<std::string> split(const std::string& t) {
    std::vector<std::string> v;
    size_t p = 0;
    for (size_t q; (q = t.find("\r\n", p)) != std::string::npos; p = q + 2) v.push_back(t.substr(p, q - p));
    if (p < t.size()) v.push_back(t.substr(p));
    return v;
  }
  static std::vector<std::string> boxes() {
    std::vector<std::string> v;
    for (auto& r : platform::Scripted.records)
      if (r.kind == "box") v.push_back(r.box.text);
    return v;
  }
};

// The form is the main window's client area, so the window's close request (its frame, Alt+F4)
// is the one that ends the program; no other window is opened.
TEST_F(SymcalcDialog, FormIsTheClientAreaOfTheOneWindow) {
  run(Script{});
  std::vector<std::string> shown, windows;
  for (auto& r : platform::Scripted.records) {
    if (r.kind == "dialog-show") shown.push_back(r.detail);
    if (r.kind == "window") windows.push_back(r.detail);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("102 ", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find(" main window"), std::string::npos) << shown[0];
  EXPECT_EQ(windows.size(), 1u);
}

TEST_F(SymcalcDialog, GoShowsTheGroupAndTheFullOrReducedOperatorList) {
  run(Script{}.change(102, 1008, "P 21/c").push(102, 1009).push(102, 1006));
  EXPECT_EQ(integer(1023), 14);
  EXPECT_EQ(integer(1024), 2);
  EXPECT_EQ(integer(1025), 4);
  EXPECT_EQ(text(1031), "P");
  auto sym = split(text(1036));
  ASSERT_EQ(sym.size(), 4u);
  EXPECT_EQ(sym[0].substr(0, 20), "Symm. Operator   1: ");
  EXPECT_NE(sym[0].find("Symbol: 1"), std::string::npos);
  std::string cell;
  PK::WGridGetCellString(1034, 1, 4, cell);
  EXPECT_FALSE(cell.empty());

  // Full List cleared: the grid keeps 5 rows, rows 3 to 5 blank.
  run(Script{}.change(102, 1008, "P 21/c").push(102, 1009).change(102, 1032, "0").push(102, 1006));
  EXPECT_EQ(split(text(1036)).size(), 2u);
  PK::WGridGetCellString(1034, 1, 3, cell);
  EXPECT_EQ(cell, "");
  PK::InfoError(1);
  PK::WGridGetCellString(1034, 1, 6, cell);
  EXPECT_NE(PK::InfoError(1), 0);
}

TEST_F(SymcalcDialog, GeneratorsBuildTheGroupAndBlankInputIsHandled) {
  run(Script{}.change(102, 1037, "x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2;").push(102, 1004));
  // The two screw axes make the four operators of P 21 21 21; the fields show the group as the
  // library builds it from generators (its number left at 0).
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(integer(1025), 4);
  EXPECT_EQ(integer(1024), 4);
  EXPECT_EQ(integer(1023), 0);

  run(Script{}.push(102, 1009).push(102, 1004).box().push(102, 1006));
  EXPECT_EQ(boxes(), std::vector<std::string>{"You need introduce generators separed by \";\" !"});
  EXPECT_EQ(text(1036), "");  // the empty group has no operators to list

  run(Script{}.change(102, 1008, "Q 9 9").push(102, 1009).box());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(integer(1023), 0);
}

// Generators give the group the library builds from them, shown as it stands: its operators, and
// no number of a tabulated setting.
TEST_F(SymcalcDialog, GeneratorsGiveTheLibrarysGroup) {
  const struct {
    const char* gens;
    int mult;
  } cases[] = {
      {"x+1/2,-y+1/2,-z+1/2; -x,y+1/2,-z; -x,-y,-z", 8},
      {"-x,y+1/2,-z+1/2; -x,-y,-z", 4},
      {"-x,-y,z; -y,x,z; x+1/2,y+1/2,z+1/2", 8},
      {"-x,y,-z; x+1/2,y,z+1/2", 4},
  };
  for (const auto& c : cases) {
    run(Script{}.change(102, 1037, c.gens).push(102, 1004));
    EXPECT_TRUE(boxes().empty()) << c.gens;
    EXPECT_EQ(integer(1023), 0) << c.gens;
    EXPECT_EQ(integer(1025), c.mult) << c.gens;
  }
}

TEST_F(SymcalcDialog, OrbitOfAGeneralPositionAndTheCoordinateCheck) {
  run(Script{}.change(102, 1008, "P 21/c").push(102, 1009).push(102, 1040).box()
          .change(102, 1042, "0.1, 0.2 0.3").push(102, 1040));
  EXPECT_EQ(boxes(), std::vector<std::string>{"The coordinates in (x,y,z)-field are not correct!"});
  auto lines = split(text(1036));
  ASSERT_EQ(lines.size(), 7u);
  auto red = [](double v) { return v - std::floor(v); };
  const double x = 0.1, y = 0.2, z = 0.3;
  std::vector<std::array<double, 3>> expect = {
      {x, y, z}, {red(-x), red(y + 0.5), red(-z + 0.5)}, {red(-x), red(-y), red(-z)}, {x, red(-y + 0.5), red(z + 0.5)}};
  std::vector<std::array<double, 3>> got;
  for (int i = 3; i < 7; ++i) {
    std::array<double, 3> p{};
    ASSERT_EQ(std::sscanf(lines[i].c_str() + 5, "%lf%lf%lf", &p[0], &p[1], &p[2]), 3) << lines[i];
    got.push_back(p);
  }
  for (auto& e : expect) {
    bool found = std::any_of(got.begin(), got.end(), [&](const std::array<double, 3>& g) {
      return std::abs(g[0] - e[0]) < 1e-6 && std::abs(g[1] - e[1]) < 1e-6 && std::abs(g[2] - e[2]) < 1e-6;
    });
    EXPECT_TRUE(found) << e[0] << " " << e[1] << " " << e[2];
  }
}

TEST_F(SymcalcDialog, WyckoffAndExtinctionLists) {
  run(Script{}.change(102, 1008, "P 21/c").push(102, 1009).push(102, 1002));
  auto w = split(text(1036));
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[0], "Special Wyckoff Positions for P 21/c");
  // P 21/c has the four centres of symmetry a to d, listed from d to a, multiplicity 2.
  EXPECT_EQ(w.size(), 2u + 4u);
  EXPECT_EQ(w[2].substr(0, 15), "      2       d");
  run(Script{}.change(102, 1008, "P 21/c").push(102, 1009).push(102, 1039));
  EXPECT_FALSE(text(1036).empty());
}

// Without a special Wyckoff orbit (a group without any, or one built from generators, which has
// no tabulated setting) the answer field is blanked.
TEST_F(SymcalcDialog, NoWyckoffListBlanksTheAnswer) {
  const struct {
    const char* symbol;  // given in the Space Group field, or none
    const char* gens;    // given as generators, or none
  } cases[] = {{nullptr, "x+1/2,-y+1/2,-z+1/2; -x,y+1/2,-z; -x,-y,-z"}, {"P 21 21 21", nullptr}};
  for (const auto& c : cases) {
    Script s;
    if (c.symbol) s.change(102, 1008, c.symbol).push(102, 1009);
    if (c.gens) s.change(102, 1037, c.gens).push(102, 1004);
    run(s.push(102, 1002));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(text(1036), "");
  }
}

TEST(SymcalcSymbols, SymbolOfTheElementOfAnOperatorText) {
  const struct {
    const char* op;
    const char* symbol;
  } cases[] = {{"x,y,z", "1"},
               {"-x,-y,-z", "-1 0,0,0"},
               {"x,-y,z", "m x,0,z"},
               {"-x,y+1/2,-z", "2 (0,1/2,0) 0,y,0"}};
  for (const auto& c : cases) {
    std::string sym;
    Symcalc::Get_SymSymbol_Text(c.op, sym);
    EXPECT_EQ(sym.substr(0, sym.find_last_not_of(' ') + 1), c.symbol) << c.op;
    EXPECT_LE(sym.size(), 60u);
  }
}

}  // namespace
