/*
 * Loads the resource files graviel-2006.res and zendrel.res and compares their menus, tool bars,
 * strings and dialogs with tables of expected values. Each test loads its file into a Resource_Set
 * of its own, so the tests do not depend on one another or on their order. Entries are looked up
 * by their numbers, and the tables pick out a sample of them rather than the whole file. Texts are
 * compared letter for letter, so a wording changed in a resource file must be changed here as
 * well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/tests/program_resources.h"

using namespace platform;

namespace {

// One expected command: the menu that holds it, its number and its full text, with the "&" before
// the shortcut letter, as in "E&xit".
struct Menu_Case {
  int menu;
  int id;
  const char* text;
};

using program_resources::check_dialogs;
using program_resources::load;

// Looks each command up by number with Menu::item, which also reaches commands inside popups. A
// failed ASSERT leaves only this function: the rest of the table is skipped, but the calling test
// goes on.
void check_menus(Resource_Set& set, const std::vector<Menu_Case>& cases) {
  for (const Menu_Case& c : cases) {
    ASSERT_TRUE(set.menus.count(c.menu)) << "menu " << c.menu;
    const Menu_Item* m = set.menus.at(c.menu).item(c.id);
    ASSERT_NE(m, nullptr) << "command " << c.id;
    EXPECT_EQ(m->text, c.text) << "command " << c.id;
  }
}

// Reduces a tool bar to its command numbers in order, separators included, so that a whole bar can
// be compared as one vector.
std::vector<int> commands(const Toolbar& t) {
  std::vector<int> ids;
  for (const Toolbar_Button& b : t.buttons) ids.push_back(b.command);
  return ids;
}

}  // namespace

// Some tool bars are compared entry by entry, others only by their length, their ends or a part
// they share with another bar.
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
  // The greyed state is the one the resource file gives, since no program runs here to change it.
  EXPECT_TRUE(set.menus.at(30001).item(40140)->greyed);
  EXPECT_EQ(set.menus.at(30004).item(40195)->status, "Save plot as postscript format");

  // Tool bars: order of the commands, 0 for a separator.
  EXPECT_EQ(commands(set.toolbars.at(30104)),
            (std::vector<int>{40133, 40106, 40109, 40116, 0, 40118, 40119, 0, 40136, 40137, 0, 40113, 40105, 0, 40021}));
  const std::vector<int> main = commands(set.toolbars.at(30101));
  // The 29 entries include the separators. The length is checked first because front and back need
  // a bar that is not empty.
  ASSERT_EQ(main.size(), 29u);
  EXPECT_EQ(main.front(), 40014);
  EXPECT_EQ(main.back(), 40005);
  const std::vector<int> single = commands(set.toolbars.at(30102));
  // Only the first thirteen entries are listed here; the end of this bar is compared with the main
  // bar below.
  EXPECT_EQ(std::vector<int>(single.begin(), single.begin() + 13),
            (std::vector<int>{40014, 40044, 0, 40122, 0, 40095, 40099, 0, 40096, 40097, 0, 40138, 40139}));
  // The two bars share their tail: going back 29 entries and forward 5 leaves the last 24 of this
  // bar, which must equal the main bar from its sixth entry on. A button added to that part of one
  // bar must be added to the other too.
  EXPECT_EQ(std::vector<int>(single.end() - main.size() + 5, single.end()), std::vector<int>(main.begin() + 5, main.end()));
  EXPECT_EQ(commands(set.toolbars.at(30108)), (std::vector<int>{40200, 40203, 40198, 0, 40201, 0, 40205}));
  EXPECT_EQ(set.toolbars.at(30107).buttons.size(), 12u);
  EXPECT_EQ(set.strings.at(40161), "Run Tavrel sequential refinement");
  // The two blanks belong to the string; the comparison does not fold them into one.
  EXPECT_EQ(set.strings.at(40142), "Run  Modalix");
  EXPECT_EQ(set.strings.at(40185), "Logarithimic intensity scale");
}

// A field's number is unique only within its dialog, so each row gives both. For example, 1023 is
// "Custom field" in dialog 142 but "doublets: (Co-Ka)" in dialog 148, and 1221 is a progress bar
// in both 147 and 120.
TEST(ResourcesGraviel2006, Dialogs) {
  Resource_Set set = load("graviel-2006.res");
  check_dialogs(set, {
      {104, "Format of the data file", 1014, Field_Kind::Radio, "ISIS (Inst. 14)"},
      {122, "Select Graphic Format File", 1285, Field_Kind::Radio, "Windows Metafile (XMF, EMF)"},
      {121, "Add exclude region", 1228, Field_Kind::Grid, nullptr},
      {110, "Admin. Excluded Regions", 1319, Field_Kind::Tree, nullptr},
      {151, "Sequential mode of Tavrel:", 1405, Field_Kind::Check, "Save MIC/SIZ/STR files"},
      {138, "Delete profiles", 1220, Field_Kind::Grid, nullptr},
      {142, "Sorting profiles", 1023, Field_Kind::Radio, "Custom field"},
      {105, "Offset/Align profiles", 1343, Field_Kind::Check, "Align manually from graphic"},
      {154, "Scaling X profiles", 1417, Field_Kind::Check, "Scaling X manually from graphic"},
      {152, "Scaling Y profiles", 1413, Field_Kind::Real, "0.0"},
      {143, "Shift profiles", 1337, Field_Kind::Real, nullptr},
      {146, "Normalize Profiles (Same Monitor)", 1346, Field_Kind::Real, nullptr},
      {119, "GRAPH SHOW", 1044, Field_Kind::Check, "Reflexions"},
      {147, "Playing control", 1347, Field_Kind::Trackbar, nullptr},
      {147, "Playing control", 1221, Field_Kind::Progress, nullptr},
      {170, "Starting parameters for CWL data profile fitting procedure", 1625, Field_Kind::Grid, nullptr},
      {178, "Starting parameters for TOF data profile fitting procedure", 1631, Field_Kind::Real, nullptr},
      {148, "Peaks detection condition", 1023, Field_Kind::Radio, "doublets: (Co-Ka)"},
      {149, "Background detect condition", 1359, Field_Kind::Integer, nullptr},
      {140, "Smoothing / filtering", 1647, Field_Kind::Check, "Efficiency file: Raw/Smoothed"},
      {141, "Summation/Average of profiles", 1331, Field_Kind::Grid, nullptr},
      {139, "Difference of profiles", 1227, Field_Kind::Option, nullptr},
      {159, "Multiply Y / Shift X", 1534, Field_Kind::Button, "Save Shifts/Mult"},
      {124, "Set lambda to...", 1314, Field_Kind::Real, nullptr},
      {134, "Set dtt1/dtt2 to...", 1317, Field_Kind::Real, nullptr},
      {129, "Convert Xspace", 1328, Field_Kind::Button, "Set all"},
      {135, "Convert Xspace from TOF", 1318, Field_Kind::Grid, nullptr},
      {130, "Graviel 3D Light Control", 1257, Field_Kind::Button, "Close Light Control"},
      {123, "Graviel 3D Obs. Control", 1262, Field_Kind::Trackbar, nullptr},
      {131, "Scaling model 3D", 1310, Field_Kind::Real, nullptr},
      {132, "Info model", 1313, Field_Kind::Integer, nullptr},
      {103, "About...", 1288, Field_Kind::Picture, nullptr},
      {115, "Preferences", 1075, Field_Kind::Tab, nullptr},
      {118, "Environment", 1236, Field_Kind::Check, "Use internal text editor"},
      {116, "Profiles Data", 1186, Field_Kind::Check, "Match"},
      {117, "Profile PRF", 1395, Field_Kind::Check, "Ignore exclude region at sides"},
      {125, "Graph 2D contour", 1506, Field_Kind::Button, "Palette A"},
      {180, "Ostrel Instrument", 1644, Field_Kind::Option, nullptr},
      {182, "Ostrel 2-axes Diffractometer and Numors", 1684, Field_Kind::Radio,
       "Adds Numors with temperatures within a range of +/- dT"},
      {164, "Input parameters for DREVIN", 1574, Field_Kind::Check, "Search only special k-vectors"},
      {150, "Input parameters for DICVOL", 1381, Field_Kind::Check, "Zero shift refinement"},
      {157, "HKL Gen", 1435, Field_Kind::Real, nullptr},
      {156, "HKL Gen", 1438, Field_Kind::Button, "Stop HKL Gen"},
      {158, "Raw Data (Efficiency Correction)", 1, Field_Kind::Button, "OK"},
      {128, "Graviel ClipBoard", 1266, Field_Kind::Button, "Clear"},
      {120, "Analizing directory for PRF files", 1221, Field_Kind::Progress, nullptr},
      {165, "", 1654, Field_Kind::Button, "Read UB-matrix"},
      {166, "Reading Numors...", 1595, Field_Kind::Progress, nullptr},
      {181, "Reading UB-Matrix", 1655, Field_Kind::Text, nullptr},
      {167, "Input parameters for ITO", 1602, Field_Kind::Real, "0.0"},
      {168, "Input paramaters for TREOR", 1605, Field_Kind::Radio, "2Theta angle (º)"},
      {175, "Generic Graphics Plots", 1634, Field_Kind::Grid, nullptr},
  });
  // The preferences tab shows its eight pages in order.
  const Field& tab = *set.dialogs.at(115).field(1075);
  // The pages are numbers of dialogs in the same set; 118, 116, 117 and 125 also stand in the
  // table above. The vector holds the order of the tabs, which is not the order of the numbers.
  EXPECT_EQ(tab.parts.pages, (std::vector<int>{118, 111, 112, 114, 116, 117, 113, 125}));
  const Field& grid = *set.dialogs.at(170).field(1615);
  // This is the count kept in the field itself, not the length of the list in grid.columns.
  EXPECT_EQ(grid.columns, 12);
  // The bounds are compared exactly, so the loader must turn "0.2" into the same double as the
  // compiler does.
  EXPECT_EQ(set.dialogs.at(131).field(1308)->low, 0.2);
  EXPECT_EQ(set.dialogs.at(131).field(1308)->high, 5.0);
  EXPECT_EQ(set.dialogs.at(147).field(1347)->low, 2);
  EXPECT_EQ(set.dialogs.at(147).field(1347)->high, 40);
  EXPECT_EQ(set.dialogs.at(140).field(1282)->high, 250);
  EXPECT_EQ(set.dialogs.at(116).field(1108)->items,
            (std::vector<std::string>{"-None-", "Solid", "Dotted", "Dashed", "DotDash"}));
  EXPECT_EQ(set.dialogs.at(182).field(1670)->text, "harvel.inp");
  // Columns count from 0 here, so this is the third column; the fourth, checked further down, can
  // be edited.
  EXPECT_EQ(set.dialogs.at(142).field(1290)->grid.columns.at(2).state, Field_Read_Only);
  // The wavelength grid: only Lambda 1 is typed into.
  const auto& lambdas = set.dialogs.at(129).field(1305)->grid.columns;
  EXPECT_EQ(lambdas.at(0).state, Field_Read_Only);
  EXPECT_EQ(lambdas.at(1).state, Field_Enabled);
  EXPECT_EQ(lambdas.at(2).state, Field_Read_Only);
  EXPECT_EQ(set.dialogs.at(142).field(1290)->grid.columns.at(3).state, Field_Enabled);
  const Field& cycle = *set.dialogs.at(165).field(1627);
  // The list has eight entries, and the last, "---", is not a number, so code that turns the
  // chosen text into an integer must treat it apart.
  EXPECT_EQ(cycle.items, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "---"}));
  // These two fields start out disabled by the resource file.
  for (int id : {1657, 1658}) EXPECT_EQ(set.dialogs.at(165).field(id)->state, Field_Disabled) << id;
  // The bound is the largest 32-bit signed integer, so these fields set no tighter limit than the
  // type does.
  for (int id : {1580, 1581, 1583, 1620}) EXPECT_EQ(set.dialogs.at(165).field(id)->high, 2147483647) << id;
}

// The program stores the place of the chosen entry (from 1), so every list must hold the
// preference texts in their own order.
TEST(ResourcesGraviel2006, PreferenceLists) {
  Resource_Set set = load("graviel-2006.res");
  using Texts = std::vector<std::string>;
  const Texts fonts{"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
  // The place in the list is the stored value: 6 means "B+I" here. One more text at the front
  // would make a stored 6 mean "Opaque", so a new entry can only go at the end without changing
  // stored preferences.
  const Texts styles{"Normal", "Bold", "Italic", "Underline", "Opaque", "B+I", "B+I+U", "I+U", "B+U"};
  const Texts positions{"-none-", "Left", "Centre", "Right"};
  // Dialog 117 offers all eight markers, while the fields of dialog 116 take only the first six,
  // up to "custom4".
  const Texts markers{"-none-", "circle", "custom1", "custom2", "custom3", "custom4", "custom5", "custom6"};
  const Texts pitches{"1", "2", "3", "4", "5"};
  // One expected list and the fields of one dialog that must all offer it.
  struct List_Case {
    int dialog;
    std::vector<int> fields;
    Texts items;
  };
  // Lists that look alike can differ in their places. "Solid" is the second entry of field 1108,
  // after "-None-", but the third of field 1189, where "------" comes first, and the first of
  // field 1243. A place taken from one list can't be used in another without shifting it.
  const std::vector<List_Case> cases = {
      {111, {1079, 1086, 1092, 1303, 1294, 1104}, fonts},
      {111, {1081, 1087, 1093, 1295, 1099, 1105}, styles},
      {111, {1080, 1085}, positions},
      {111, {1091}, {" -none-", "Top/Vert", "Top/Rot-", "Top/Rot+", "Cent/Vert", "Cent/Rot-", "Cent/Rot+",
                     "Bott/Vert", "Bott/Rot-", "Bott/Rot+"}},
      {111, {1302}, {"No leyend", "In left", "In right", "Out right"}},
      {114, {1222}, {"Graduated contouring, smooth shading", "Uniform colour", "Graduated colour", "Variable"}},
      {125, {1281}, {"Line base - fine", "Line base - gross", "Fill base - granulated", "Fill base - smooth",
                     "Fill custom - granulated"}},
      {125, {1442}, {"4", "8", "12", "16", "20"}},
      {116, {1108, 1205, 1206, 1122, 1207, 1208, 1135, 1144, 1153, 1162, 1171, 1180},
       {"-None-", "Solid", "Dotted", "Dashed", "DotDash"}},
      {116, {1109, 1209, 1210, 1123, 1211, 1212, 1136, 1145, 1154, 1163, 1172, 1181}, pitches},
      {116, {1213, 1214, 1215, 1216, 1217, 1131, 1218, 1148, 1157, 1166, 1175, 1184},
       Texts(markers.begin(), markers.begin() + 6)},
      {116, {1189}, {"------", "-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"}},
      {116, {1190}, {"---", "1", "2", "3", "4", "5"}},
      {116, {1193}, {"--------", "-none-", "circle", "custom1", "custom2", "custom3", "custom4", "custom5", "custom6"}},
      {117, {1243, 1249}, {"Solid", "Dotted", "Dashed", "DotDash"}},
      {117, {1242, 1248, 1253}, pitches},
      {117, {1244, 1247}, markers},
  };
  for (const List_Case& c : cases)
    for (int id : c.fields) {
      const Field* f = set.dialogs.at(c.dialog).field(id);
      // The check comes before the pointer is used. It stands in the test itself, so a missing
      // field ends the whole test, not just this round of the loop.
      ASSERT_NE(f, nullptr) << "dialog " << c.dialog << " field " << id;
      EXPECT_EQ(f->kind, Field_Kind::Option) << "dialog " << c.dialog << " field " << id;
      // Whole vectors are compared, so the number of entries, their order and their blanks all
      // matter, such as the leading blank in the " -none-" of field 1091.
      EXPECT_EQ(f->items, c.items) << "dialog " << c.dialog << " field " << id;
    }
  // The number formats of the scales are shown but never offered for change.
  for (int id : {1098, 1103}) EXPECT_EQ(set.dialogs.at(111).field(id)->state, Field_Disabled) << id;

  // Size spins and their ranges; the "Same color" controls of the "All" line are colour buttons.
  struct Range_Case {
    // A field with spin arrows and the lowest and highest value it accepts.
    int dialog, field;
    double low, high;
  };
  for (const Range_Case& c : std::vector<Range_Case>{{111, 1088, 10, 60}, {111, 1296, 1, 40}, {111, 1298, 1, 40},
                                                      {111, 1297, 1, 30}, {111, 1100, 1, 30}, {111, 1304, 1, 30},
                                                      {116, 1185, 1, 30}, {117, 1245, 1, 30}, {125, 1484, 3, 50}}) {
    const Field& f = *set.dialogs.at(c.dialog).field(c.field);
    // The range alone is not enough: a field with the right bounds but without spin arrows fails
    // here.
    EXPECT_TRUE(f.spin) << c.field;
    EXPECT_EQ(f.low, c.low) << c.field;
    EXPECT_EQ(f.high, c.high) << c.field;
  }
  // The first two rows have the same text, so only their numbers tell the buttons apart.
  check_dialogs(set, {
      {116, "Profiles Data", 1188, Field_Kind::Button, "Same color"},
      {116, "Profiles Data", 1192, Field_Kind::Button, "Same color"},
      {111, "Graphic 2D", 1059, Field_Kind::Button, nullptr},
      {111, "Graphic 2D", 1292, Field_Kind::Picture, nullptr},
      {111, "Graphic 2D", 1283, Field_Kind::Text, nullptr},
      {117, "Profile PRF", 1397, Field_Kind::Check, "Hide negative values"},
      {118, "Environment", 1576, Field_Kind::Text, nullptr},
      {118, "Environment", 1646, Field_Kind::Button, "Select..."},
      {125, "Graph 2D contour", 1483, Field_Kind::Button, "C"},
      {125, "Graph 2D contour", 1463, Field_Kind::Picture, nullptr},
  });
}

TEST(ResourcesGraviel2006, QuickViewToolbar) {
  Resource_Set set = load("graviel-2006.res");
  const Toolbar& t = set.toolbars.at(30105);
  // The zeros are separators, so the five commands stand in four groups.
  EXPECT_EQ(commands(t), (std::vector<int>{40127, 0, 40103, 40131, 0, 40126, 0, 40114}));
  EXPECT_EQ(t.button_width, 16);
  EXPECT_EQ(t.button_height, 16);
  // What a button must show: its tip, empty where it has none, and whether it starts greyed.
  struct Tip_Case {
    int command;
    const char* tip;
    bool greyed;
  };
  for (const Tip_Case& c : std::vector<Tip_Case>{{40127, "", false},
                                                 {40103, "", true},
                                                 {40131, "", true},
                                                 {40126, "Set PRF file to Main Window", true},
                                                 {40114, "Close QuickView PRF window", false}}) {
    const Toolbar_Button* b = nullptr;
    // The search is by command number, since the separators shift the places in the bar. None of
    // the cases asks for 0, the number the separators carry.
    for (const Toolbar_Button& x : t.buttons)
      if (x.command == c.command) b = &x;
    ASSERT_NE(b, nullptr) << c.command;
    EXPECT_EQ(b->tip, c.tip) << c.command;
    EXPECT_EQ(b->greyed, c.greyed) << c.command;
    // Each of these buttons needs a text of its own, also the three that have no tip.
    EXPECT_FALSE(b->text.empty()) << c.command;
    // No tip from the string table either.
    if (!*c.tip) {
      // Strings are keyed by the same numbers as commands, so an entry here could serve as a tip
      // for a button that should have none.
      EXPECT_EQ(set.strings.count(c.command), 0u) << c.command;
    }
  }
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
  // The size is asserted before the items are reached with [], which does not check its range.
  ASSERT_EQ(m.items.size(), 5u);
  // The items vector holds the top level alone, and index 2 is the third popup.
  EXPECT_EQ(m.items[2].text, "Settings");
  // item() finds this command by its number although it is not on the top level; the five numbers
  // there are listed below.
  EXPECT_EQ(m.item(40113)->status, "Exit of the Zendrel Program");
  EXPECT_EQ(m.item(40008)->status, "Export current plot to PostScript File");
  EXPECT_EQ(m.item(40006)->key, "F1");
  // The shortcut is kept apart from the text: the table above expects command 40007 to read just
  // "Open".
  EXPECT_EQ(m.item(40007)->key, "Ctrl+O");
  // A command without a shortcut has an empty key text.
  EXPECT_TRUE(m.item(40005)->key.empty());
  // The popups' own numbers, top level and nested.
  std::vector<int> tops;
  for (const Menu_Item& i : m.items) tops.push_back(i.id);
  // The numbers follow the order on the menu bar and need not rise: 40026 stands before 40004.
  EXPECT_EQ(tops, (std::vector<int>{40001, 40002, 40003, 40026, 40004}));
  // The seventh entry of the first popup is a popup itself, with a number of its own by which it
  // can be addressed.
  EXPECT_EQ(m.items[0].items.at(6).id, 40011);
  EXPECT_TRUE(m.items[0].items.at(6).popup);
  EXPECT_EQ(m.items[1].items.at(0).id, 40015);
  EXPECT_EQ(m.items[1].items.at(2).id, 40016);

  EXPECT_EQ(commands(set.toolbars.at(30101)),
            (std::vector<int>{40007, 40010, 0, 40115, 0, 40107, 0, 40117, 40112, 0, 40108, 0, 40113}));
  EXPECT_EQ(commands(set.toolbars.at(30103)), (std::vector<int>{40105, 40109, 0, 40118, 40116, 0, 40120, 40122, 0, 40119}));
  // The last entry of this bar must be a real button, not a separator, since its tip is checked.
  EXPECT_EQ(set.toolbars.at(30102).buttons.back().tip, "Plot reciprocal cell");
  EXPECT_EQ(set.toolbars.at(30102).button_width, 24);
  EXPECT_EQ(set.strings.at(40106), "Show the Systematic abscenses");

  // The long text of field 1044 is one string without line breaks and must match as a whole.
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
      {122, "About...", 1181, Field_Kind::Text, nullptr},
      {122, "About...", 1178, Field_Kind::Picture, nullptr},
  });
  EXPECT_EQ(set.dialogs.at(122).field(1178)->parts.image, 2001);
  // The picture field only names its bitmap by number. The bitmap must be in the same set, or the
  // field would refer to nothing.
  EXPECT_TRUE(set.bitmaps.count(2001));
  // The cells' ranges: a pair of rows per cell, each pair beside its cell's label.
  EXPECT_EQ(set.dialogs.at(106).field(1046)->grid.row_labels,
            (std::vector<std::string>{"Min", "Max", "Min", "Max", "Min", "Max"}));
  EXPECT_EQ(set.dialogs.at(106).field(1042)->text, "Cell-3 (range)");
  // The dynamic cell's fields keep the edges and angles within what a cell can be.
  for (int id : {1051, 1052}) EXPECT_EQ(set.dialogs.at(115).field(id)->low, 0.5) << id;
  // The third edge may go much lower than the other two, but it still stays above zero.
  EXPECT_EQ(set.dialogs.at(115).field(1053)->low, 0.00001);
  for (int id : {1051, 1052, 1053}) EXPECT_EQ(set.dialogs.at(115).field(id)->high, 1000.0) << id;
  for (int id : {1054, 1055, 1056}) {
    // The bounds keep each angle clear of 0 and 180 degrees, where two edges would fall on one
    // line and the cell would have no volume.
    EXPECT_EQ(set.dialogs.at(115).field(id)->low, 1.0) << id;
    EXPECT_EQ(set.dialogs.at(115).field(id)->high, 179.0) << id;
  }
  const Field& planes = *set.dialogs.at(112).field(1043);
  EXPECT_EQ(planes.columns, 6);
  const Field& spin = *set.dialogs.at(112).field(1049);
  EXPECT_TRUE(spin.spin);
  // The spinner starts from 1, as the row labels of the planes grid do.
  EXPECT_EQ(spin.low, 1);
  // There are forty rows. Only the count and the two end labels are checked, not those between.
  EXPECT_EQ(planes.grid.row_labels.size(), 40u);
  EXPECT_EQ(planes.grid.row_labels.front(), "1");
  EXPECT_EQ(planes.grid.row_labels.back(), "40");
  EXPECT_EQ(set.dialogs.at(116).field(1063)->grid.row_labels, (std::vector<std::string>{"X", "Y", "Z"}));
  const Field& bar = *set.dialogs.at(115).field(1057);
  // The bar reaches equally far to both sides, so 0 is its middle.
  EXPECT_EQ(bar.low, -50);
  EXPECT_EQ(bar.high, 50);
}
