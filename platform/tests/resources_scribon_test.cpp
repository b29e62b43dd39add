/*
 * Checks the menu, tool bars, dialogs, tab pages and grids loaded from scribon.res against
 * expected values. The tests share one read-only Resource_Set from scribon(), loaded on first use,
 * so none can disturb another and their order does not matter. Menu commands are found through
 * find_item, while popups are reached by position because find_item does not return them. Tables
 * of rows go to check_dialogs, check_grids and check_labels of program_resources; ranges, page
 * lists and states are read directly. The last two tests work across whole pages, measuring how
 * fields fit their tab and pairing entry fields with labels.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/resources.h"
#include "platform/tests/program_resources.h"

using namespace platform;

namespace {

// The static set is built on the first call and lives until the program ends, so the references
// and pointers that tests take into it stay valid.
const Resource_Set& scribon() {
  static const Resource_Set set = program_resources::load("scribon.res");
  return set;
}

// Searches depth first in menu order and returns a pointer to the first plain item with the id, or
// null. A popup's own number is not matched, only its contents are: a search for 40042, the popup
// at the end of the Tools menu, steps into it without returning it. The pointer refers into the
// given vector, which must outlive it.
const Menu_Item* find_item(const std::vector<Menu_Item>& items, int id) {
  for (const Menu_Item& m : items) {
    if (!m.popup && m.id == id) return &m;
    // A popup without the item yields null, and the loop then goes on to the next sibling instead
    // of giving up.
    if (m.popup)
      if (const Menu_Item* in = find_item(m.items, id)) return in;
  }
  return nullptr;
}

}  // namespace

TEST(ResourcesScribon, RootMenuCommandsTextsAndHints) {
  const Menu& menu = scribon().menus.at(30001);
  // Text alone does not tell items apart: 40012 and 40005 are both "E&xit", one inside a popup and
  // the other on the bar itself, so rows are keyed by id.
  const struct {
    int id;
    const char* text;
    const char* hint;
  } cases[] = {
      {40006, "&New", "New File"},
      {40007, "&Open ...", "Open File"},
      {40041, "&Close", "Close file"},
      {40009, "Save &As...", "Save File as..."},
      {40012, "E&xit", "Exit"},
      {40023, "Input Control File (.PCR)", "PCR File"},
      {40037, "Unsaved Input File", "Edit Temporal PCR"},
      {40034, "Distances/Angles/BVS File (.DIS)", "DIS File"},
      {40038, "Pellix", "Crystallographic Calculator"},
      {40013, "Tavrel", "Tavrel Program"},
      {40043, "Empty", ""},
      {40015, "CIF -> PCR", "Cif to Pcr"},
      {40017, "INS -> PCR", "Shelx to Pcr"},
      {40018, "Simple Calculations ...", "Template for Simple Calculations"},
      {40045, "Instrumental Resolution File", "Template for IRF Files"},
      {40020, "Manual", "Manual"},
      {40021, "About...", "About"},
      {40005, "E&xit", "Exit"},
  };
  for (const auto& c : cases) {
    const Menu_Item* m = find_item(menu.items, c.id);
    ASSERT_NE(m, nullptr) << c.id;
    EXPECT_EQ(m->text, c.text) << c.id;
    EXPECT_EQ(m->status, c.hint) << c.id;
  }
  // Menu bar order: six popups, then Exit as an item of the bar itself.
  ASSERT_EQ(menu.items.size(), 7u);
  // Each popup carries its hint too, shown while it is highlighted.
  const struct {
    const char* text;
    int id;
    const char* hint;
  } popups[] = {{"&File", 40001, "File"},
                {"&Editor", 40002, "Edit or View Files"},
                {"T&ools", 40003, "Tools"},
                {"Conversions", 40014, "Conversions"},
                {"&Templates", 40016, "Simple Calculations Template"},
                {"&Help", 40004, "Help"}};
  // Row i of the table must describe position i of the bar, so a popup that moves in the menu has
  // to move in the table as well.
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(menu.items[i].popup);
    EXPECT_EQ(menu.items[i].text, popups[i].text);
    EXPECT_EQ(menu.items[i].id, popups[i].id);
    EXPECT_EQ(menu.items[i].status, popups[i].hint) << popups[i].text;
  }
  // Position 2 is the Tools popup; back() takes its last entry, itself a popup nested one level
  // down.
  const Menu_Item& user = menu.items[2].items.back();
  EXPECT_TRUE(user.popup);
  EXPECT_EQ(user.id, 40042);
  EXPECT_EQ(user.status, "External Programs");
  EXPECT_EQ(menu.items[1].items.size(), 17u);  // the view items of the Editor popup
  EXPECT_EQ(menu.items[6].id, 40005);
  EXPECT_EQ(find_item(menu.items, 40102), nullptr);  // tool bar only
}

TEST(ResourcesScribon, ToolbarOrderAndTips) {
  const Resource_Set& set = scribon();
  const Toolbar& bar = set.toolbars.at(30102);
  EXPECT_EQ(bar.button_width, 24);
  // Gathering the commands first lets one comparison cover order, separators and length together.
  // The 22 entries include five zeros, which split 17 commands into groups of 5, 3, 5, 2, 1 and 1.
  std::vector<int> order;
  for (const Toolbar_Button& b : bar.buttons) order.push_back(b.command);
  EXPECT_EQ(order, (std::vector<int>{40006, 40036, 40007, 40008, 40009, 0, 40023, 40025, 40022, 0, 40013,
                                     40039, 40040, 40102, 40038, 0, 40015, 40017, 0, 40020, 0, 40005}));
  EXPECT_EQ(set.toolbars.at(30101).button_width, 16);
  const struct {
    int id;
    const char* tip;
  } tips[] = {{40005, "Exit of the Scribon program"}, {40009, "Save Data as..."},
              {40039, "Run Modalix profram"},         {40102, "Ombrel Program"},
              {40036, "Reload Data"}};
  // Tips come from the string table under the command's number and may differ from the menu hint
  // of the same id: 40009 has "Save Data as..." here and "Save File as..." in the menu.
  for (const auto& t : tips) EXPECT_EQ(set.strings.at(t.id), t.tip) << t.id;
}

TEST(ResourcesScribon, DialogsTitlesAndFields) {
  const Resource_Set& set = scribon();
  // The text of a grid is not checked.
  program_resources::check_dialogs(set, {
      {181, "Editor of PCR Files", 1287, Field_Kind::Picture, ""},
      {181, "Editor of PCR Files", 1015, Field_Kind::Group, "Information"},
      {181, "Editor of PCR Files", 1006, Field_Kind::Button, "Box/Restraints"},
      {181, "Editor of PCR Files", 1457, Field_Kind::Button, "Constraints"},
      {102, "About...", 1351, Field_Kind::Text, ""},
      {213, "Simple Calculation Template", 1384, Field_Kind::Radio, "T.O.F."},
      {213, "Simple Calculation Template", 1456, Field_Kind::Button, "Ascii"},
      {252, "Cell Parameters/ SpaceGroup", 1375, Field_Kind::Check, "Magnetic Phase"},
      {259, "Atoms Information", 1395, Field_Kind::Grid, nullptr},
      {305, "Visualize | Create | Modify Instrumental Resolution File", 1486, Field_Kind::Button, "Exit"},
      {310, "X-Ray / Neutron (CW)", 1496, Field_Kind::Check, "GEOM"},
      {309, "T.O.F.", 1475, Field_Kind::Check, "TWOTH"},
      {308, "Gaussian - Lorentzian Table", 1489, Field_Kind::Grid, nullptr},
      {326, "Output Information", 1299, Field_Kind::Check,
       "Classical Output Format for a Single Pattern in PCR File"},
      {108, "General Output Information", 1032, Field_Kind::Option, ""},
      {157, "Reflections File (HKL)", 1519, Field_Kind::Grid, nullptr},
      {318, "Geometric Calculations (DIS)", 1524, Field_Kind::Grid, nullptr},
  });
  const Dialog_Store& main = set.dialogs.at(181);
  EXPECT_EQ(main.width, 519);  // the descriptions beside the buttons on two lines each
  EXPECT_EQ(main.height, 208);
  EXPECT_TRUE(main.field(1002)->default_button);
}

TEST(ResourcesScribon, TabsRangesAndGrids) {
  const Resource_Set& set = scribon();
  // The page list holds dialog numbers in tab order, and vector equality checks both the numbers
  // and their order. Tabs can nest: 327 is a page of tab 1550 and has a tab of its own, 1552.
  EXPECT_EQ(set.dialogs.at(213).field(1388)->parts.pages, (std::vector<int>{252, 259}));
  EXPECT_EQ(set.dialogs.at(305).field(1131)->parts.pages, (std::vector<int>{310, 309, 308}));
  EXPECT_EQ(set.dialogs.at(326).field(1550)->parts.pages, (std::vector<int>{108, 327, 328}));
  EXPECT_EQ(set.dialogs.at(327).field(1552)->parts.pages,
            (std::vector<int>{156, 288, 157, 141, 155, 315, 352}));
  EXPECT_EQ(set.dialogs.at(328).field(1553)->parts.pages, (std::vector<int>{350, 250, 318, 317}));

  const Field* ireso = set.dialogs.at(305).field(1488);
  EXPECT_EQ(*ireso->low, -1);
  EXPECT_EQ(*ireso->high, 6);
  EXPECT_EQ(*set.dialogs.at(252).field(1390)->high, 300);
  // The atoms' species cells take 0 to 20, a displacement wave's "Dep" and "Dvek" 0 to 100.
  const Grid_Column& species = set.dialogs.at(174).field(1353)->grid.templates.at(13);
  EXPECT_EQ(species.label, "Species");
  EXPECT_EQ(species.low, 0);
  EXPECT_EQ(species.high, 20);
  EXPECT_TRUE(species.spin);
  // Positions count from 0 here, while the check_grids rows count columns from 1: position 15 is
  // "Dvek", listed as column 16 of grid 1368 in EditorDialogs.
  for (int c : {14, 15}) {
    const Grid_Column& wave = set.dialogs.at(189).field(1368)->grid.templates.at(static_cast<std::size_t>(c));
    EXPECT_EQ(wave.low, 0) << wave.label;
    EXPECT_EQ(wave.high, 100) << wave.label;
  }
  EXPECT_EQ(set.dialogs.at(252).field(1390)->state, Field_Disabled);
  EXPECT_EQ(set.dialogs.at(213).field(1370)->state, Field_Disabled);
  EXPECT_EQ(set.dialogs.at(213).field(1377)->int_value, 1);
  EXPECT_EQ(set.dialogs.at(326).field(1016)->items,
            (std::vector<std::string>{"Overwrite PCR File", "Create CODFIL.NEW"}));
  EXPECT_EQ(set.dialogs.at(310).field(1470)->items.size(), 13u);
  EXPECT_EQ(set.dialogs.at(310).field(1499)->items[5], "Transmission fixed Geometry");

  program_resources::check_grids(set, {
      {252, 1372, 1, 6, 6, "gamma"},   {259, 1374, 100, 7, 7, "Occ"},
      {310, 1485, 2, 6, 1, "U_ins"},   {309, 1462, 1, 4, 4, "Width"},
      {308, 1489, 30, 8, 3, "HG(2Th)"}, {332, 1514, 6, 7, 7, "7"},
      {350, 1523, 2, 16, 16, "16"},    {317, 1522, 3, 16, 16, "16"},
      {315, 1525, 7, 3, 2, "TH_min"},  {318, 1524, 16, 9, 7, "(%) Tolerance"},
  });
}

TEST(ResourcesScribon, EditorDialogs) {
  const Resource_Set& set = scribon();
  program_resources::check_dialogs(set, {
      {104, "Refinement Information", 1059, Field_Kind::Check,
       "Bragg R-Factor excluding  reflections limiting excluded regions"},
      {124, "Pattern 1", 1126, Field_Kind::Button, "Micro-Absorption"},
      {322, "Phase 8", 1196, Field_Kind::Radio, "7"},
      {103, "General Information", 1040, Field_Kind::Button, "S.A. Options"},
      {146, "Simulated Annealing Options", 1009, Field_Kind::Label,
       "Percentage of accepted configurations for convergence:"},
      {107, "Patterns Information", 1035, Field_Kind::Label, "Pattern: 0/0"},
      {304, "Data File / Format", 1170, Field_Kind::Radio, "X'Celerator (PANalytical)"},
      {121, "", 1299, Field_Kind::Radio, "As above, but TOF versus d-Spacing (R. Vessen)"},
      {118, "Background Information", 1171, Field_Kind::Radio, " 6-Coefficients polynomial function"},
      {101, "Phases Information", 1283, Field_Kind::Button, "Contribution to Patterns"},
      {222, "Pattern 7", 1300, Field_Kind::Check, "Current Phase contributes to the pattern"},
      {148, "Symmetry Information", 1246, Field_Kind::Button, "Symm.Op. Automatic"},
      {174, "Atoms Information: ", 1510, Field_Kind::Button, "Refine B_aniso"},
      {115, "Atoms Information (Symmetry Modes): ", 1060, Field_Kind::Button, "Refine Mode Amplitudes"},
      {132, "Microabsorption (X-Rays)", 1344, Field_Kind::Check, "Active Microabsorption option"},
      {170, "Propagation vectors", 1348, Field_Kind::Check, "-k is added to the list"},
      {129, "Constraints Definitions", 1449, Field_Kind::Button, "New Constraint Relation"},
      {279, "Global Parameters", 1446, Field_Kind::Tree, ""},
      {246, "Parameters Information", 1010, Field_Kind::Label, "Factor:"},
      {139, "Restraints Information", 1508, Field_Kind::Tab, ""},
      {198, "Anisotropic Microestructure Information", 1208, Field_Kind::Tab, ""},
      {287, "Preferred Orientation", 1511, Field_Kind::Integer, "0"},
  });
  // Page order matters and is not numeric: 263 comes before 262 in the second list. Page 124,
  // titled "Pattern 1" above, is the first of seven, and 322, titled "Phase 8", is the last of
  // eight.
  EXPECT_EQ(set.dialogs.at(104).field(1051)->parts.pages, (std::vector<int>{124, 125, 151, 272, 273, 274, 275}));
  EXPECT_EQ(set.dialogs.at(104).field(1093)->parts.pages,
            (std::vector<int>{263, 262, 264, 290, 298, 306, 314, 322}));
  EXPECT_EQ(set.dialogs.at(129).field(1443)->parts.pages, (std::vector<int>{279, 285, 284, 281}));
  EXPECT_EQ(set.dialogs.at(139).field(1508)->parts.pages, (std::vector<int>{294, 296, 297, 311, 312}));
  EXPECT_EQ(set.dialogs.at(101).field(1270)->items.size(), 14u);
  EXPECT_EQ(*set.dialogs.at(127).field(1200)->low, 2);
  EXPECT_EQ(*set.dialogs.at(127).field(1200)->high, 1000);
  EXPECT_EQ(*set.dialogs.at(118).field(1112)->high, 100000);
  EXPECT_EQ(set.dialogs.at(103).field(1040)->state, Field_Disabled);

  program_resources::check_grids(set, {
      {174, 1353, 500, 14, 13, "Therm. Fact."}, {174, 1354, 500, 28, 27, "F14"},
      {174, 1355, 60, 19, 19, "#12"},          {189, 1368, 500, 16, 16, "Dvek"},
      {167, 1407, 500, 14, 11, "Phi"},          {122, 1193, 60, 12, 3, "Df\""},
      {296, 1427, 0, 24, 24, "Variable 10"},    {311, 1319, 0, 11, 6, "Rotarion Part #3"},
      {128, 1042, 1, 12, 11, "a_5"},            {287, 1069, 5, 7, 6, "Fraction"},
  });
  // The rotation columns of the restraint grids offer the 39 operators with their two headings.
  const Field* distances = set.dialogs.at(297).field(1320);
  const std::vector<std::string>& rotations = distances->grid.columns.at(2).items;
  ASSERT_EQ(rotations.size(), 39u);
  // The headings are ordinary entries of the list and take up positions 1 and 26. Between them lie
  // 24 entries (2 to 25) and after the second one 12 (27 to 38), so a position in the list counts
  // the headings too.
  EXPECT_EQ(rotations[1], "Non-Hexagonal Frames");
  EXPECT_EQ(rotations[26], "Hexagonal Frames");
  EXPECT_EQ(rotations[38], "( x   , x-y,-z)");
}

// The fields of every tab page end inside the tab below its bar of page titles, so that the
// window shows them whole (the refinement dialog's pattern and phase pages among them).
TEST(ResourcesScribon, TabPagesFitTheirTab) {
  constexpr int Tab_Bar = 16;  // dialog units the page titles take at the top of a tab
  const Resource_Set& set = scribon();
  // Goes over the whole set rather than a list of numbers, so a tab added to the resource file is
  // covered without touching the test.
  for (const auto& [id, d] : set.dialogs)
    for (const Field& tab : d.fields) {
      if (tab.kind != Field_Kind::Tab) continue;
      for (int page : tab.parts.pages) {
        auto it = set.dialogs.find(page);
        // A page number with no dialog in the set is passed over, since there are no fields to
        // measure.
        if (it == set.dialogs.end()) continue;
        for (const Field& f : it->second.fields) {
          // A nested tab is not measured against the outer one; its own pages are checked when the
          // outer loop reaches the dialog that holds it. Fields of zero or negative width have no
          // extent to compare.
          if (f.kind == Field_Kind::Tab || f.width <= 0) continue;
          // Field positions are taken from the page's own corner, so the tab's x and y play no
          // part. Only the height loses the title bar: in a tab 200 units high and 150 wide, a
          // field may end at 184 down and 150 across, both limits included.
          EXPECT_LE(f.y + f.height, tab.height - Tab_Bar) << "dialog " << id << " page " << page << " field " << f.id;
          EXPECT_LE(f.x + f.width, tab.width) << "dialog " << id << " page " << page << " field " << f.id;
        }
      }
    }
}

// The entry fields of the phases dialog and of the pattern contribution pages are labelled with
// the values they edit; the check box of the special controls carries its own.
TEST(ResourcesScribon, PhasePagesLabelTheirFields) {
  const Resource_Set& set = scribon();
  // Starts with three labels of the phases dialog and is extended below by six for each of seven
  // pages, giving 45 cases.
  std::vector<program_resources::Label_Case> cases = {
      {101, 1239, "Name:"}, {101, 1270, "Jbt:"}, {101, 1268, "ATZ:"}};
  // Pages 216 to 222 use the same field numbers, so one list of six serves them. Only its first
  // entry names std::pair; that fixes the element type for the braced entries after it.
  for (int page = 216; page <= 222; ++page)
    for (const auto& [field, label] : {std::pair{1307, "Npr:"}, {1308, "Irf:"}, {1309, "Brind.:"},
                                       {1313, "Rmua:"}, {1314, "Rmub:"}, {1315, "Rmuc:"}})
      cases.push_back({page, field, label});
  program_resources::check_labels(set, cases);
  for (int page = 216; page <= 222; ++page)
    EXPECT_EQ(set.dialogs.at(page).field(1568)->text, "More") << page;
}
