#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/resources.h"

using namespace platform;

namespace {

struct Menu_Case {
  int menu;
  int id;
  const char* text;
};

struct Dialog_Case {
  int dialog;
  const char* caption;
  int field;
  Field_Kind kind;
  const char* text;  // nullptr: not checked
};

Resource_Set load(const char* file) {
  Resource_Set set;
  EXPECT_TRUE(load_resources(std::string(KSX_RESOURCES_DIR) + "/" + file, set)) << Resource_Error_Text;
  return set;
}

void check_menus(Resource_Set& set, const std::vector<Menu_Case>& cases) {
  for (const Menu_Case& c : cases) {
    ASSERT_TRUE(set.menus.count(c.menu)) << "menu " << c.menu;
    const Menu_Item* m = set.menus.at(c.menu).item(c.id);
    ASSERT_NE(m, nullptr) << "command " << c.id;
    EXPECT_EQ(m->text, c.text) << "command " << c.id;
  }
}

void check_dialogs(const Resource_Set& set, const std::vector<Dialog_Case>& cases) {
  for (const Dialog_Case& c : cases) {
    ASSERT_TRUE(set.dialogs.count(c.dialog)) << "dialog " << c.dialog;
    const Dialog_Store& d = set.dialogs.at(c.dialog);
    EXPECT_EQ(d.caption, c.caption);
    const Field* f = d.field(c.field);
    ASSERT_NE(f, nullptr) << "dialog " << c.dialog << " field " << c.field;
    EXPECT_EQ(f->kind, c.kind) << "dialog " << c.dialog << " field " << c.field;
    if (c.text) EXPECT_EQ(f->text, c.text) << "dialog " << c.dialog << " field " << c.field;
  }
}

std::vector<int> commands(const Toolbar& t) {
  std::vector<int> ids;
  for (const Toolbar_Button& b : t.buttons) ids.push_back(b.command);
  return ids;
}

}  // namespace

TEST(ResourcesGraviel2006, MenusToolbarsAndStrings) {
  Resource_Set set = load("graviel-2006.res");
  check_menus(set, {
      {30001, 40014, "Open Pattern file (*.dat)"}, {30001, 40157, "Open Raw Data file"},
      {30001, 40211, "Open Ostrel Instrument + Numors"}, {30001, 40209, "XY / XYS Data File (.xys)"},
      {30001, 40038, "1. <Empty>"}, {30001, 40070, "5. <Empty>"}, {30001, 40005, "E&xit"},
      {30001, 40031, "Graph 2D Contour"}, {30001, 40111, "View target at centre"},
      {30001, 40026, "Normalize(Monitor)"}, {30001, 40162, "Multiply Y / Shift X / Normalize"},
      {30001, 40090, "Polynomial filtering"}, {30001, 40150, "Start Refinement"},
      {30001, 40180, "Satellites detection"}, {30001, 40177, "Drevin Format"},
      {30001, 40002, "Save background"}, {30001, 40088, "Change ddt1/dtt2"},
      {30001, 40033, "Preferences..."}, {30001, 40154, "HKL Gen"}, {30001, 40197, "Run Harvel"},
      {30001, 40085, "PDF file"}, {30001, 40130, "Graviel-2006/Tavrel Web Site"},
      {30002, 40051, "Wireframe / Hidden lines"}, {30002, 40074, "Anti Clockwise"},
      {30002, 40066, "About..."}, {30004, 40196, "Enhanced Windows Metafile (.emf)"},
  });
  EXPECT_TRUE(set.menus.at(30001).item(40140)->greyed);
  EXPECT_EQ(set.menus.at(30004).item(40195)->status, "Save plot as postscript format");

  // Tool bars: order of the commands, 0 for a separator.
  EXPECT_EQ(commands(set.toolbars.at(30104)),
            (std::vector<int>{40133, 40106, 40109, 40116, 0, 40118, 40119, 0, 40136, 40137, 0, 40113, 40105, 0, 40021}));
  const std::vector<int> main = commands(set.toolbars.at(30101));
  ASSERT_EQ(main.size(), 29u);
  EXPECT_EQ(main.front(), 40014);
  EXPECT_EQ(main.back(), 40005);
  const std::vector<int> single = commands(set.toolbars.at(30102));
  EXPECT_EQ(std::vector<int>(single.begin(), single.begin() + 13),
            (std::vector<int>{40014, 40044, 0, 40122, 0, 40095, 40099, 0, 40096, 40097, 0, 40138, 40139}));
  EXPECT_EQ(std::vector<int>(single.end() - main.size() + 5, single.end()), std::vector<int>(main.begin() + 5, main.end()));
  EXPECT_EQ(commands(set.toolbars.at(30108)), (std::vector<int>{40200, 40203, 40198, 0, 40201, 0, 40205}));
  EXPECT_EQ(set.toolbars.at(30107).buttons.size(), 12u);
  EXPECT_EQ(set.strings.at(40161), "Run Tavrel sequential refinement");
  EXPECT_EQ(set.strings.at(40142), "Run  Modalix");
  EXPECT_EQ(set.strings.at(40185), "Logarithimic intensity scale");
}

TEST(ResourcesZendrel, MenusToolbarsAndDialogs) {
  Resource_Set set = load("zendrel.res");
  check_menus(set, {
      {30001, 40007, "Open"}, {30001, 40115, "Edit input KXF file"}, {30001, 40009, "Enhanced Windows Metafile"},
      {30001, 40113, "Exit"}, {30001, 40114, "a*"}, {30001, 40017, "( I_Obs - I_Calc)"},
      {30001, 40012, "Resolucion circles"}, {30001, 40023, "Change ED-planes angles"},
      {30001, 40027, "Determine Unit Cell"}, {30001, 40006, "Zendrel Help"},
  });
  Menu& m = set.menus.at(30001);
  ASSERT_EQ(m.items.size(), 5u);
  EXPECT_EQ(m.items[2].text, "Settings");
  EXPECT_EQ(m.item(40113)->status, "Exit of the Zendrel Program");
  EXPECT_EQ(m.item(40008)->status, "Export current plot to PostScript File");

  EXPECT_EQ(commands(set.toolbars.at(30101)),
            (std::vector<int>{40007, 40010, 0, 40115, 0, 40107, 0, 40117, 40112, 0, 40108, 0, 40113}));
  EXPECT_EQ(commands(set.toolbars.at(30103)), (std::vector<int>{40105, 40109, 0, 40118, 40116, 0, 40120, 40122, 0, 40119}));
  EXPECT_EQ(set.toolbars.at(30102).buttons.back().tip, "Plot reciprocal cell");
  EXPECT_EQ(set.toolbars.at(30102).button_width, 24);
  EXPECT_EQ(set.strings.at(40106), "Show the Systematic abscenses");

  check_dialogs(set, {
      {103, "Resolution Circles Plot", 1005, Field_Kind::Real, nullptr},
      {103, "Resolution Circles Plot", 1009, Field_Kind::Grid, nullptr},
      {105, "Zone Axis Direction", 1034, Field_Kind::Text, nullptr},
      {106, "Reciprocal Cells Settings", 1035, Field_Kind::Grid, nullptr},
      {106, "Reciprocal Cells Settings", 1037, Field_Kind::Button, "Exit"},
      {109, "Space Group", 1039, Field_Kind::Text, nullptr},
      {110, "Resolution and Wavelength", 1065, Field_Kind::Real, nullptr},
      {111, "Unit Cell Parameters", 1044, Field_Kind::Check,
       "Use multiple unit cells for 3d representations. If not checked only the first cell parameters are read."},
      {112, "Angles between ED reciprocal planes", 1048, Field_Kind::Check, "UnCheck all except plane #"},
      {112, "Angles between ED reciprocal planes", 1066, Field_Kind::Button, "Calculate Cell"},
      {115, "Dynamic Change of Unit Cell", 1062, Field_Kind::Trackbar, nullptr},
      {115, "Dynamic Change of Unit Cell", 1513, Field_Kind::Label, "-40%"},
      {115, "Dynamic Change of Unit Cell", 2, Field_Kind::Button, "Close"},
      {116, "XYZ Limits", 1064, Field_Kind::Check, "Default Values"},
  });
  const Field& planes = *set.dialogs.at(112).field(1043);
  EXPECT_EQ(planes.columns, 6);
  const Field& spin = *set.dialogs.at(112).field(1049);
  EXPECT_TRUE(spin.spin);
  EXPECT_EQ(spin.low, 1);
  const Field& bar = *set.dialogs.at(115).field(1057);
  EXPECT_EQ(bar.low, -50);
  EXPECT_EQ(bar.high, 50);
}
