// The resource files of the structure viewer, the windowed Fourier program and the small
// windowed tools load, and carry the commands, tips and dialogs their programs rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/tests/program_resources.h"

using namespace platform;

namespace {

// Adds the extension, so the tests below name only the program.
Resource_Set load(const std::string& program) { return program_resources::load(program + ".res"); }

// A number with its expected text. The same pair serves menu items, strings and dialog captions,
// and the helper that receives it decides which kind of number it is. The pointers refer to string
// literals, which live as long as the program.
struct Item_Case {
  int id;
  const char* text;
};

// Checks the listed items only, in no particular order, so a menu may hold more than the cases
// name. The ASSERT macros return from this helper and not from the calling test, which goes on
// with its next check; they also require the helper to return void.
void expect_items(Resource_Set& set, int menu, const std::vector<Item_Case>& cases) {
  ASSERT_TRUE(set.menus.count(menu)) << "menu " << menu;
  for (const Item_Case& c : cases) {
    // item() searches below popups as well, so a case needs no hint about the submenu its command
    // stands in.
    const Menu_Item* item = set.menus.at(menu).item(c.id);
    ASSERT_NE(item, nullptr) << "item " << c.id;
    // Texts are compared letter by letter, including the & of entries such as "E&xit". A wrong
    // text is reported and the loop continues, whereas a missing item ends it, as there is nothing
    // to dereference.
    EXPECT_EQ(item->text, c.text) << "item " << c.id;
  }
}

// Looks in set.strings, the table without a number. Strings of a numbered table are kept in
// string_tables and would be reported as missing here.
void expect_strings(const Resource_Set& set, const std::vector<Item_Case>& cases) {
  for (const Item_Case& c : cases) {
    ASSERT_TRUE(set.strings.count(c.id)) << "string " << c.id;
    EXPECT_EQ(set.strings.at(c.id), c.text) << "string " << c.id;
  }
}

// Turns a tool bar into a plain list of command numbers in bar order, with 0 for each separator.
// Comparing whole lists then catches a button that was added, dropped or moved, and a separator
// that shifted.
std::vector<int> button_ids(const Toolbar& t) {
  std::vector<int> ids;
  for (const auto& b : t.buttons) ids.push_back(b.command);
  return ids;
}

using program_resources::check_fields;

// Here the number in a case is a dialog's. Its presence is asserted first, so that a missing
// dialog is named in the report instead of making at() throw.
void expect_captions(const Resource_Set& set, const std::vector<Item_Case>& cases) {
  for (const Item_Case& c : cases) {
    ASSERT_TRUE(set.dialogs.count(c.id)) << "dialog " << c.id;
    EXPECT_EQ(set.dialogs.at(c.id).caption, c.text) << "dialog " << c.id;
  }
}

}  // namespace

TEST(ResourcesViewersTools, Vistrel) {
  Resource_Set set = load("vistrel");
  // Menu numbers, tool-bar numbers and command numbers are separate keys: 30001 picks the menu,
  // and the 400xx numbers are the commands inside it.
  expect_items(set, 30001,
               {{40002, "&New"}, {40003, "&Open"}, {40005, "S&ave as"}, {40007, "E&xit"},
                {40009, "&About"}, {40012, "Lattice and K vectors"}, {40015, "Atoms"},
                {40017, "List magnetic moments"}, {40019, "Magnetic Operators"},
                {40024, "Manual"}, {40025, "Box limits"}, {40028, "Export bitmap"},
                {40029, "Graphics"}});
  EXPECT_TRUE(set.menus.at(30001).item(40018)->greyed);
  EXPECT_EQ(button_ids(set.toolbars.at(30102)),
            (std::vector<int>{40115, 40117, 40118, 40119, 40120, 40121}));
  // Twenty entries: 15 buttons in six groups, parted by five separators.
  EXPECT_EQ(button_ids(set.toolbars.at(30101)),
            (std::vector<int>{40108, 0, 40103, 40104, 40102, 40101, 0, 40107, 40105, 0, 40106,
                              40110, 40116, 40111, 0, 40109, 40112, 0, 40114, 40113}));
  expect_strings(set, {{40101, "Change cell color"}, {40111, "Hide H atoms"},
                       {40120, "Save as ..."}, {40121, "Edit *.vzm file"}});
  // The two bars above carry exactly the 21 commands from 40101 to 40121, 15 on one and 6 on the
  // other. A new button outside this range would need the loop extended to have its string
  // checked.
  for (int id = 40101; id <= 40121; ++id) EXPECT_TRUE(set.strings.count(id)) << id;

  expect_captions(set, {{102, "Symmetry..."}, {103, "Box limits..."}, {105, "Cell parameters..."},
                        {106, "Axes..."}, {107, "Atoms..."}, {110, "Magnetic phase..."},
                        {111, "Magnetic symmetry operators ..."}, {112, "Bonds..."},
                        {117, "Graphics..."}, {118, "Lamp..."}, {120, "Magnetic moment..."},
                        {108, "About..."}});
  // Each row holds a dialog number, a field number, the field's kind and its text, with nullptr
  // where no text is stated. Field numbers are looked up inside their dialog, so the dialog number
  // has to come with them.
  check_fields(set, {{101, 1002, Field_Kind::Radio, nullptr},
                      {101, 1208, Field_Kind::Check, nullptr},
                      {102, 1008, Field_Kind::Text, "P 1"},
                      {102, 1012, Field_Kind::Grid, nullptr},
                      {102, 1060, Field_Kind::Label, "Herman-Mauguin Symbol :"},
                      {103, 1025, Field_Kind::Real, nullptr},
                      {107, 1069, Field_Kind::List, nullptr},
                      {109, 1085, Field_Kind::Integer, nullptr},
                      {110, 1110, Field_Kind::Option, nullptr},
                      {114, 1105, Field_Kind::Trackbar, nullptr},
                      {115, 1148, Field_Kind::Label, "----"},
                      {116, 1154, Field_Kind::Check, "Show bond"},
                      {117, 1175, Field_Kind::Trackbar, nullptr}});
  const Dialog_Store& box = set.dialogs.at(103);
  EXPECT_DOUBLE_EQ(box.field(1017)->real_value, 1.0);
  // The range includes negative numbers. The starting value 1.0 lies inside it.
  EXPECT_EQ(box.field(1017)->low, -50);
  EXPECT_EQ(box.field(1017)->high, 50);
  // A field with pages lists the numbers of the dialogs it shows. The order is compared too, so
  // 109, 113, 114 would fail.
  EXPECT_EQ(set.dialogs.at(107).field(1072)->parts.pages, (std::vector<int>{109, 114, 113}));
  EXPECT_EQ(set.dialogs.at(110).field(1110)->items,
            (std::vector<std::string>{"P", "A", "B", "C", "I", "R", "F"}));
  EXPECT_EQ(set.dialogs.at(117).field(1171)->high, 60);
}

// Each entry field of the input dialog's pages and of the plot window's dialogs has its label on
// its row, to its left, clear of it.
TEST(ResourcesViewersTools, OmbrelInputPagesLabelTheirFields) {
  const Resource_Set set = load("ombrel");
  // Each row gives a dialog, the number of an entry field and the text of its label. The label is
  // named by its text and not by a number, so rewording one in the resource file means changing
  // the row here. One text contains the sign º, which matches only if this source and the resource
  // file use the same encoding.
  program_resources::check_labels(set, {
      {116, 1147, "Title:"},          {102, 1028, "Codefile:"},
      {102, 1078, "Work Directory:"}, {102, 1049, "Output file:"},
      {103, 1008, "a:"},              {103, 1013, "gamma:"},
      {106, 1014, "F000:"},           {106, 1015, "Scale:"},
      {106, 1027, "Nz:"},             {118, 1006, "Atoms file:"},
      {118, 1268, "Number of Atoms:"}, {115, 1050, "Reflection file:"},
      {115, 1140, "SFo"},             {115, 1150, "Sigma:"},
      {109, 1030, "Numer of peaks to found:"}, {109, 1123, "Peaks File:"},
      {105, 1119, "d min (A) :"},     {105, 1126, "d max (A) :"},
      // the plot window's limits, plane, layers and iso-surface dialogs
      {110, 1071, "x minimum:"},      {110, 1076, "z maximum:"},
      {101, 1095, "Point 1:"},        {101, 1097, "Point 3:"},
      {101, 1059, "Visualization radius:"}, {108, 1115, "From:"},
      {108, 1173, "To:"},             {120, 1256, "Sigma Level:"},
      {121, 1261, "x/a:"},            {121, 1263, "z/c:"},
      {121, 1260, "Range (A):"},      {114, 1088, "Nº Levels:"},
      {114, 1089, "Minimum:"},        {114, 1183, "Increment:"},
      {117, 1246, "Level:"},          {117, 1245, "Width:"}});
}

// Checks the main window first, with its menu, bar and input dialog, and then the dialogs of the
// plot window. They come from the same set, since one resource file serves both.
TEST(ResourcesViewersTools, Ombrel) {
  Resource_Set set = load("ombrel");
  expect_items(set, 30001,
               {{40025, "&New"}, {40028, "Print &File"}, {40010, "&Title"},
                {40019, "&List Informations"}, {40020, "Scan &Peaks"}, {40005, "Fourier Program"},
                {40008, "Output Fourier"}, {40022, "&Plot"}, {40016, "&About..."},
                {40024, "&Quit"}});
  // A reference, so the whole menu is not copied for the lookups below.
  Menu& m = set.menus.at(30001);
  // These four commands start out greyed in the resource file itself. 40028 is checked for the
  // opposite state, which shows that the mark is set item by item.
  for (int id : {40005, 40008, 40022, 40027}) EXPECT_TRUE(m.item(id)->greyed) << id;
  EXPECT_FALSE(m.item(40028)->greyed);
  EXPECT_EQ(button_ids(set.toolbars.at(30101)),
            (std::vector<int>{40025, 40026, 40027, 0, 40005, 40008, 0, 40022, 0, 40029, 0, 40024}));
  expect_strings(set, {{40025, "Interactive Input Data"}, {40024, "Exit of the Graphic Part"},
                       {40006, "Defining Perspective of Graphics"}, {40076, "Isosurface"},
                       {40041, "Create a Windows Metafile of the actual vision"}});
  expect_captions(set, {{116, "Input Data"}, {102, "Data Files"}, {103, "Cell Parameters"},
                        {104, "Space Group"}, {106, "Fourier Calculations"}, {118, "Atoms List"},
                        {115, "Reflections"}, {109, "Search Peaks"}, {105, "Output Information"}});
  // The eight pages are the dialogs whose captions were checked just above, after the enclosing
  // dialog 116, and they stand in the same order.
  EXPECT_EQ(set.dialogs.at(116).field(1002)->parts.pages,
            (std::vector<int>{102, 103, 104, 106, 118, 115, 109, 105}));
  check_fields(set, {{116, 1147, Field_Kind::Text, nullptr},
                      {102, 1082, Field_Kind::Button, "Change..."},
                      {102, 1063, Field_Kind::Check, "Binary file"},
                      {104, 1022, Field_Kind::Radio, "Hermann-Mauguin Symbol:"},
                      {104, 1017, Field_Kind::List, nullptr},
                      {118, 1007, Field_Kind::Grid, nullptr},
                      {115, 1140, Field_Kind::Integer, nullptr},
                      {109, 1123, Field_Kind::Text, nullptr},
                      {105, 1118, Field_Kind::Check, "Geometric Calculations"}});
  EXPECT_EQ(set.dialogs.at(103).field(1008)->high, 200);
  EXPECT_EQ(set.dialogs.at(103).field(1013)->format, "(F8.3)");
  // The vector counts from 0, so at(5) is the sixth entry. The word "selected" in a resource file
  // counts from 1 and would call the same entry 6.
  EXPECT_EQ(set.dialogs.at(106).field(1016)->items.at(5), "A,B User defined");
  EXPECT_EQ(set.dialogs.at(118).field(1268)->high, 800);
  EXPECT_EQ(set.dialogs.at(115).field(1131)->int_value, 7);
  // Plot window dialogs.
  expect_captions(set, {{120, "IsoSurface Level"}, {121, "IsoSurface Limits"},
                        {113, "Ombrel Program"}});
  EXPECT_EQ(set.dialogs.at(107).field(1113)->text, "Fourier Program is running...");
  // Dialogs opened from the plot window. Three of the rows are radio buttons whose texts tell
  // apart choices within a dialog, so they are compared word for word.
  check_fields(set, {{110, 1076, Field_Kind::Real, nullptr},
                      {101, 1097, Field_Kind::Text, nullptr},
                      {108, 1100, Field_Kind::Radio, "Sum Negative"},
                      {114, 1180, Field_Kind::Radio, "Sigma Values"},
                      {114, 1244, Field_Kind::Button, "Style"},
                      {112, 1242, Field_Kind::Radio, "Use Set User"},
                      {112, 1241, Field_Kind::Picture, nullptr},
                      {117, 1250, Field_Kind::Radio, "Dot/Dash"},
                      {117, 1254, Field_Kind::Button, "Finish"}});
  EXPECT_DOUBLE_EQ(set.dialogs.at(101).field(1059)->real_value, 5.0);
  // high is optional. EXPECT_DOUBLE_EQ takes plain numbers, so the bound is unpacked with value(),
  // which throws if the file gives none. The tolerant comparison suits 1.999, which has no exact
  // binary form.
  EXPECT_DOUBLE_EQ(set.dialogs.at(108).field(1173)->high.value(), 1.999);
  EXPECT_DOUBLE_EQ(set.dialogs.at(121).field(1260)->real_value, 3.0);
  EXPECT_EQ(set.dialogs.at(114).field(1088)->high, 20);
  EXPECT_EQ(set.dialogs.at(117).field(1245)->high, 5);
  // This fixes the number of rows as well as the labels: a fourth row without a label would add an
  // empty text to the list, and the comparison would fail.
  EXPECT_EQ(set.dialogs.at(118).field(1007)->grid.row_labels,
            (std::vector<std::string>{"Atom 1", "Atom 2", "Atom 3"}));
  const Field& running = *set.dialogs.at(107).field(1113);
  EXPECT_EQ(running.font_size, 18);
  // Red occupies the lowest byte of a colour, so full red without green or blue is just 255.
  EXPECT_EQ(running.parts.fore, 255);  // red
}

// Compares the direct entries of four popups in order. expect_items cannot show this, because it
// finds a command wherever it stands and takes no notice of separators.
TEST(ResourcesViewersTools, OmbrelMenuLayout) {
  Resource_Set set = load("ombrel");
  Menu& m = set.menus.at(30001);
  // Popups with their own numbers, and the separators of each popup (0 marks one).
  const std::vector<std::pair<int, std::vector<int>>> popups = {
      {40001, {40025, 40026, 0, 40027, 0, 40028, 0, 40007}},
      {40011, {40010, 40017, 0, 40013, 40014, 0, 40009, 40019, 0, 40015, 40012, 0, 40020}},
      {40021, {40005, 0, 40008}},
      {40023, {40029, 40016}},
  };
  for (const auto& [id, items] : popups) {
    const Menu_Item* p = nullptr;
    // Only the top level is searched, by hand, since item() returns no popups. The popup flag is
    // tested along with the number so that an ordinary item with that number is not taken for one.
    for (const Menu_Item& i : m.items)
      if (i.popup && i.id == id) p = &i;
    // p stays null when no popup has the number. Leaving the test here avoids reading p->items
    // through it.
    ASSERT_NE(p, nullptr) << id;
    std::vector<int> got;
    // Collects one level only: an entry that is itself a popup adds its own number, not its
    // contents. For 40021 the result is 40005, 0, 40008.
    for (const Menu_Item& i : p->items) got.push_back(i.id);
    EXPECT_EQ(got, items) << id;
  }
}

TEST(ResourcesViewersTools, OmbrelPlotToolbars) {
  Resource_Set set = load("ombrel");
  // Fourteen buttons and four separators for bar 30102. The list below has ten buttons and one
  // separator for bar 30103.
  const std::vector<int> files{40040, 40041, 40042, 40043, 0, 40002, 40003, 0, 40004, 40034, 40006,
                               40035, 40036, 40037, 0, 40044, 0, 40033};
  const std::vector<int> kinds{40072, 40074, 40075, 40076, 0, 40030, 40032, 40038, 40047, 40048, 40049};
  EXPECT_EQ(button_ids(set.toolbars.at(30102)), files);
  EXPECT_EQ(button_ids(set.toolbars.at(30103)), kinds);
  // Every button shows a short word, so that both bars fit the window, and takes its tip (the
  // command's help text) from the string table.
  for (int bar : {30102, 30103})
    for (const Toolbar_Button& b : set.toolbars.at(bar).buttons) {
      // A separator has no command to look a string up by and no word to show, so it has to be
      // skipped before the checks.
      if (b.separator()) continue;
      ASSERT_TRUE(set.strings.count(b.command)) << b.command;
      EXPECT_FALSE(b.text.empty()) << b.command;
      // size() counts bytes, so a letter outside ASCII would use up more than one of the eight in
      // UTF-8.
      EXPECT_LE(b.text.size(), 8u) << b.command;
      EXPECT_TRUE(b.tip.empty()) << b.command;
      // Comparing two truth values checks both directions at once: 40006 has to be greyed, and a
      // button with another number must not be.
      EXPECT_EQ(b.greyed, b.command == 40006) << b.command;
    }
  expect_strings(set, {{40033, "Exit on Graphics part"}, {40072, "Contour 2D"}, {40049, "On/OFF Legends"},
                       {40043, "Create an ASCII File of the actual vision"}});
}

// This program's bar is long, so the test fixes its length and its two ends instead of the whole
// list. Buttons in between can change places without failing it.
TEST(ResourcesViewersTools, Quorbar) {
  Resource_Set set = load("quorbar");
  expect_items(set, 30001,
               {{40043, "Select Working Directory..."}, {40009, "&Exit"},
                {40029, "ATM (Atom List Files)"}, {40059, "XY, XYS (XY-files, Instr=10)"},
                {40036, "BVS ( Bond Valence Information Files)"}, {40008, "Dicvol"},
                {40118, "Drevin"}, {40117, "---- Not Defined ----"}, {40010, "Settings"},
                {40071, "TV Dimensions"}, {40070, "Run a Script"}, {40098, "Tavrel"},
                {40050, "Scribon Manual (HTML)"}, {40013, "Check for Updates"}, {40014, "About"}});
  EXPECT_EQ(set.menus.at(30001).item(40104)->status, "Run Tavrel");
  const std::vector<int> bar = button_ids(set.toolbars.at(30101));
  EXPECT_EQ(bar.size(), 30u);  // 24 buttons, 6 separators
  EXPECT_EQ(bar.front(), 40005);
  EXPECT_EQ(bar.back(), 40013);
  // The two blanks in "Run  Graviel" are part of the stored text. The comparison is exact, so
  // tidying the spacing in the resource file means changing it here too.
  expect_strings(set, {{40005, "Search Input Files"}, {40108, "Run  Graviel"},
                       {40113, "Run Crystallographic Calculator"}});
  expect_captions(set, {{101, "Setting the dimensions of Tavrel Arrays"}, {102, "About"},
                        {103, "Running a Script File or a Program"},
                        {108, "Settings for Tavrel Suite Toolbar"}});
  // Field 1052 shows a number but is a text field, so its content is compared as the characters
  // "0.7" and not as a value.
  check_fields(set, {{101, 1051, Field_Kind::Integer, nullptr},
                      {101, 1052, Field_Kind::Text, "0.7"},
                      {103, 1047, Field_Kind::Button, "Browse"},
                      {108, 1032, Field_Kind::Check, "Toolbar always on TOP"},
                      {108, 1033, Field_Kind::Button, "Save settings"},
                      {108, 1037, Field_Kind::Button, nullptr},
                      {108, 1031, Field_Kind::Text, nullptr},
                      {108, 1045, Field_Kind::Text, nullptr}});
  EXPECT_EQ(set.dialogs.at(101).field(1048)->int_value, 50000);
}

// Four programs in turn, each with its own set. Command and dialog numbers repeat between them,
// 40002 for instance being "New" in one menu and "Run" in another, so a number means something
// only together with its set.
TEST(ResourcesViewersTools, FrontEnds) {
  Resource_Set varnel = load("varnel");
  expect_items(varnel, 30001,
               {{40004, "New"}, {40014, "Template"}, {40006, "Save as ..."},
                {40009, "Pattern Calculation"}, {40013, "View Results"}, {40011, "Manual"}});
  // Status texts on the menu items, tips in the strings.
  EXPECT_EQ(varnel.menus.at(30001).item(40008)->status, "Exit");
  EXPECT_EQ(varnel.menus.at(30001).item(40002)->status, "Open File");
  // The string for a command is stored apart from its menu status and may differ from it: 40008
  // has "Exit of the program" here and "Exit" there. Filling one from the other would break this.
  EXPECT_EQ(varnel.strings.at(40008), "Exit of the program");
  EXPECT_EQ(varnel.strings.at(40002), "Open file");
  EXPECT_EQ(button_ids(varnel.toolbars.at(30101)),
            (std::vector<int>{40004, 40002, 40005, 40003, 40007, 0, 40009, 0, 40011, 0, 40008}));
  for (int id : {40005, 40003, 40006, 40007, 40009})
    EXPECT_TRUE(varnel.menus.at(30001).item(id)->greyed) << id;
  EXPECT_FALSE(varnel.menus.at(30001).item(40004)->greyed);
  const Dialog_Store& form = varnel.dialogs.at(102);
  EXPECT_EQ(form.width, 702);
  EXPECT_EQ(form.height, 267);
  check_fields(varnel, {{102, 1015, Field_Kind::Radio, "Neutrons"},
                         {102, 1037, Field_Kind::Check, "Activate Nimrax calculations"},
                         {102, 1044, Field_Kind::Button, "Browse..."},
                         {102, 1032, Field_Kind::Label, "Number of Atoms:"},
                         {102, 1046, Field_Kind::Check, "Save a list of Reflections generated"}});
  // The count is checked separately from the heading. at(5) is the sixth column, and at() throws
  // if the grid has fewer, where operator[] would read past the end.
  EXPECT_EQ(form.field(1034)->grid.columns.size(), 7u);
  EXPECT_EQ(form.field(1034)->grid.columns.at(5).label, "Biso");
  EXPECT_EQ(form.field(1033)->high, 100);
  // Every field must end inside the form: with a width of 702, one that starts at 600 may be at
  // most 102 wide. Touching the edge is allowed. Making the form smaller therefore means moving
  // its fields as well.
  for (const Field& f : form.fields) {
    EXPECT_LE(f.x + f.width, form.width) << f.id;
    EXPECT_LE(f.y + f.height, form.height) << f.id;
  }

  Resource_Set sorvik = load("gsorvik");
  expect_items(sorvik, 30001,
               {{40002, "New"}, {40008, "Run"}, {40012, "Output File *.out"},
                {40014, "Rejected reflections *.rej"}, {40011, "About ..."}});
  EXPECT_EQ(button_ids(sorvik.toolbars.at(30101)),
            (std::vector<int>{40002, 40003, 40005, 40006, 0, 40008, 40009, 0, 40007}));
  expect_strings(sorvik, {{40009, "View the final Output Information"}});
  // These commands start greyed, as several do in the program before. The state comes from the
  // file and is checked before any program code has run.
  for (int id : {40005, 40006, 40008}) EXPECT_TRUE(sorvik.menus.at(30001).item(id)->greyed) << id;
  expect_captions(sorvik, {{104, "About..."}});
  check_fields(sorvik, {{102, 1024, Field_Kind::Check,
                          "Create Output File for Powder Pattern Simulation in Tavrel"},
                         {102, 1012, Field_Kind::Button, "Browse..."},
                         {102, 1018, Field_Kind::Label, "Transf. Matrix:"},
                         {102, 1025, Field_Kind::Check, "Twin"},
                         {102, 1038, Field_Kind::Grid, nullptr},
                         {102, 1043, Field_Kind::Text, nullptr},
                         {104, 1001, Field_Kind::Label, "GUI Sorvik Program"}});
  const Dialog_Store& red = sorvik.dialogs.at(102);
  EXPECT_EQ(red.width, 581);  // wide enough for the whole cell text in field 1006
  EXPECT_EQ(red.field(1014)->items.size(), 9u);
  // The last of the nine entries just counted, at index 8. Checking the count and the last text
  // together shows entries inserted or lost in front of it.
  EXPECT_EQ(red.field(1014)->items.at(8), "Flipping Ratios - QR8");
  EXPECT_EQ(red.field(1017)->int_value, 1);
  EXPECT_EQ(red.field(1037)->high, 24);
  // The grid starts disabled while the "Twin" box, field 1025, can be used from the start.
  EXPECT_EQ(red.field(1038)->state, Field_Disabled);
  EXPECT_EQ(red.field(1025)->state, Field_Enabled);

  Resource_Set valsum = load("gvalsum");
  expect_items(valsum, 30001,
               {{40006, "Open..."}, {40013, "Import CIF"}, {40010, "TPCR Files"},
                {40014, "Summary File"}, {40002, "Run"}, {40004, "Exit"}});
  EXPECT_EQ(valsum.menus.at(30001).item(40011)->status, "Exit of the  program");
  expect_strings(valsum, {{40012, "View results of Valsum calculations"},
                          {40102, "Edit current input file"}});

  Resource_Set modalix = load("gmodalix");
  expect_items(modalix, 30001, {{40007, "BSR Files"}, {40010, "TV Files"}, {40003, "Help"}});
  // The results button, on the tool bar only, has the menu's help text for the status bar.
  for (Resource_Set* r : {&valsum, &modalix})
    EXPECT_EQ(r->toolbars.at(30101).button(40012)->status, "View Calculations");
  EXPECT_EQ(button_ids(modalix.toolbars.at(30101)),
            (std::vector<int>{40005, 40006, 40008, 40009, 0, 40002, 40012, 0, 40003, 40102, 0,
                              40004}));
  const Dialog_Store& bvs = valsum.dialogs.at(101);
  EXPECT_EQ(bvs.width, 405);
  check_fields(valsum, {{101, 1023, Field_Kind::Button, "Browse..."},
                         {101, 1018, Field_Kind::Group, nullptr},
                         {101, 1008, Field_Kind::Label, "Cell parameters: (Sigmas are optional)"},
                         {101, 1011, Field_Kind::Check, "Restraints output"},
                         {101, 1028, Field_Kind::Check, "Bond Valence Map"}});
  EXPECT_TRUE(bvs.field(1023)->default_button);
  // The upper bounds come from the resource file. Comparing them here keeps a change to the
  // allowed input from passing unnoticed.
  EXPECT_EQ(bvs.field(1020)->high, 450000);
  EXPECT_EQ(bvs.field(1025)->high, 1024);
  // The heading itself contains quotation marks. They are escaped with a backslash in this source,
  // but a resource file writes each of them doubled inside its quoted text.
  EXPECT_EQ(bvs.field(1015)->grid.columns.at(0).label,
            "Write \"Cation, Anion, d0, B0\" as: FE+3 O-2 1.760 0.37");
  EXPECT_EQ(bvs.field(1013)->cells.size(), 10000u);

  expect_strings(modalix, {{40002, "Run Modalix program"}});
  const Dialog_Store& smb = modalix.dialogs.at(101);
  EXPECT_EQ(smb.width, 382);
  EXPECT_EQ(smb.height, 299);
  // Polar and axial vector are separate radio fields in one dialog, so each has its own number and
  // its own row. The semicolon in the first label is quoted as part of its text.
  check_fields(modalix,
                {{101, 1005, Field_Kind::Label,
                  "SpaceGroup (HM/Hall symbols) or generators separated by \";\""},
                 {101, 1007, Field_Kind::Grid, nullptr},
                 {101, 1015, Field_Kind::Radio, "Polar Vector"},
                 {101, 1016, Field_Kind::Radio, "Axial Vector"},
                 {101, 1025, Field_Kind::Check, "Explicit Sublattices"}});
  EXPECT_EQ(smb.field(1020)->high, 10);
  // Index 3 is the fourth column. The grid is disabled at the start, yet its columns are read and
  // stored in full.
  EXPECT_EQ(smb.field(1013)->grid.columns.at(3).label, "z/a");
  EXPECT_EQ(smb.field(1013)->state, Field_Disabled);
}

// These two programs have no menu: an empty menus map is the expected result of a good load, and
// dialog 102 is what the tests examine instead.
TEST(ResourcesViewersTools, DialogPrograms) {
  Resource_Set selvane = load("selvane");
  EXPECT_TRUE(selvane.menus.empty());
  const Dialog_Store& s = selvane.dialogs.at(102);
  EXPECT_EQ(s.caption, "Selvane Program");
  EXPECT_EQ(s.width, 512);
  EXPECT_EQ(s.height, 230);
  check_fields(selvane, {{102, 1016, Field_Kind::Label, "CodeFile:"},
                          {102, 1006, Field_Kind::Check, "Check centred lattices"},
                          {102, 1003, Field_Kind::Button, "Browse..."},
                          {102, 1027, Field_Kind::Real, nullptr},
                          {102, 1028, Field_Kind::Button, "Run"},
                          {102, 1029, Field_Kind::Button, "Exit"}});
  EXPECT_EQ(s.field(1005)->items.size(), 7u);
  // Index 3 is the fourth choice of the list, which counts from 0 here.
  EXPECT_EQ(s.field(1024)->items.at(3), "Integrated Intensities (Powder data)");
  // A real field can have spin buttons just as an integer field can; the mark is the same member
  // for both kinds.
  EXPECT_TRUE(s.field(1027)->spin);

  Resource_Set symcalc = load("symcalc");
  EXPECT_TRUE(symcalc.menus.empty());
  EXPECT_EQ(symcalc.dialogs.at(102).caption, "Symmetry Calculator");
  // Field 1042 holds its hint as ordinary starting text, so the hint is compared like the content
  // of a text field.
  check_fields(symcalc, {{102, 1009, Field_Kind::Button, "Go!"},
                          {102, 1004, Field_Kind::Button, "SG from Generators"},
                          {102, 1021, Field_Kind::Label, "Reduced # of S.O.:"},
                          {102, 1032, Field_Kind::Check, "Full List"},
                          {102, 1034, Field_Kind::Grid, nullptr},
                          {102, 1039, Field_Kind::Button, "Systematic Extinctions"},
                          {102, 1042, Field_Kind::Text, "Enter coordinate in this field"},
                          {102, 1036, Field_Kind::Text, nullptr}});
  EXPECT_TRUE(symcalc.dialogs.at(102).field(1009)->default_button);
  EXPECT_TRUE(symcalc.dialogs.at(102).field(1036)->multi_line);  // the answers have several lines
  // The upper bound is read from the file as for the other programs. It is compared directly,
  // which would also fail if the field had no bound at all.
  EXPECT_EQ(symcalc.dialogs.at(102).field(1025)->high, 200);
}
