/*
 * Drives the resource reader with texts held in memory and with resource files on disk, then reads
 * the outcome back. A successful parse fills a Resource_Set, whose menus, dialogs, images and tool
 * bars are looked up by number, and icons by text. A failed one returns false and leaves its
 * reason in the global Resource_Error_Text, which has to be read before the next parse. Lookups
 * with at() throw on a missing key, while item() and field() give a pointer that can be compared
 * with null, so the tests assert on the results that later lines depend on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/tests/program_resources.h"

using namespace platform;

// Goes through load_resources with a full path made from the KSX_RESOURCES_DIR macro, so the
// search for the program's folder, tested further down by bare file name, plays no part here.
TEST(Resources, TavrelwMenuAndSequentialDialog) {
  Resource_Set set;
  // An ASSERT ends the test at once. Going on after a failed load would make at(30001) throw, and
  // the parser's own message would be lost.
  ASSERT_TRUE(load_resources(std::string(KSX_RESOURCES_DIR) + "/tavrelw.res", set)) << Resource_Error_Text;
  Menu& m = set.menus.at(30001);
  // The size is asserted before items[0] and items[2] are read, because operator[] on a vector
  // does not check its index.
  ASSERT_EQ(m.items.size(), 5u);
  EXPECT_EQ(m.items[0].text, "Load");
  EXPECT_EQ(m.items[0].status, "Load PCR File");
  ASSERT_TRUE(m.items[2].popup);
  EXPECT_EQ(m.items[2].text, "Mode");
  // item() looks a command up by its number wherever it stands in the menu, below popups too, and
  // gives null for a number that no item carries, as 40002 shows at the end. The assertion guards
  // the dereference that follows.
  ASSERT_NE(m.item(40006), nullptr);
  EXPECT_TRUE(m.item(40006)->checked);
  EXPECT_FALSE(m.item(40005)->checked);
  EXPECT_EQ(m.item(40004)->status, "Quit of the Program");
  EXPECT_EQ(m.item(40002), nullptr);

  const Dialog_Store& d = set.dialogs.at(101);
  EXPECT_EQ(d.caption, "Tavrel Sequential Options");
  EXPECT_EQ(d.width, 452);
  EXPECT_EQ(d.height, 151);
  EXPECT_EQ(d.font, "MS Sans Serif");
  const Field* spin = d.field(1015);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->kind, Field_Kind::Integer);
  EXPECT_TRUE(spin->spin);
  EXPECT_EQ(spin->low, 0);
  // This is the largest value of a signed 32-bit integer, so the spinner is bounded below by 0 and
  // above only by what an int can hold.
  EXPECT_EQ(spin->high, 2147483647);
  EXPECT_EQ(d.field(1019)->text, "Do you want to save MIC/STR/SIZ files of each phase?");
  EXPECT_EQ(d.field(1019)->int_value, 0);
  EXPECT_TRUE(d.field(1)->default_button);
  EXPECT_EQ(d.field(1011)->x, 54);
  EXPECT_EQ(d.field(1011)->width, 40);
}

// One text carries one example of each attribute under test. The string 7 also shows the quoting
// rule: inside quotes a doubled quote stands for one, so "He said ""go""" is stored as He said
// "go".
TEST(Resources, FieldKindsAndAttributes) {
  Resource_Set set;
  // Adjacent literals join into one text, in which each \n ends a resource line. The second line
  // holds an unmatched quote inside a comment: comments have to be dropped before quotes are
  // paired, or the parse would fail with "unclosed quote".
  const char* text =
      "# comment\n"
      "  # a comment with an \"unclosed quote\n"
      "strings\n  7 \"He said \"\"go\"\"\"\nend\n"
      "dialog 5 \"All\"\n"
      "  real 1 \"0.25\" range -1 1 format F8.3\n"
      "  radio 2 \"A\" group 1 checked\n"
      "  option 3 items \"x\" \"y\" \"z\" disabled\n"
      "  tab 4 page 6 hidden\n"
      "  grid 8 columns 3 readonly\n"
      "end\n";
  // The text is parsed from memory. The name "t.res" is passed along for error messages and for
  // the folder of image files, and no such file has to exist.
  ASSERT_TRUE(parse_resources(text, "t.res", set)) << Resource_Error_Text;
  EXPECT_EQ(set.strings.at(7), "He said \"go\"");
  const Dialog_Store& d = set.dialogs.at(5);
  EXPECT_DOUBLE_EQ(d.field(1)->real_value, 0.25);
  EXPECT_EQ(d.field(1)->format, "F8.3");
  EXPECT_EQ(d.field(2)->group, 1);
  // The word "checked" is stored as int_value 1, the same member that holds the number of an
  // integer field.
  EXPECT_EQ(d.field(2)->int_value, 1);
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
  // without them the commas in the list would split it into further macro arguments.
  EXPECT_EQ(d.field(3)->items, (std::vector<std::string>{"x", "y", "z"}));
  // state is compared whole, so each of the words disabled, hidden and readonly has to yield
  // exactly its own value and no other mark with it.
  EXPECT_EQ(d.field(3)->state, Field_Disabled);
  EXPECT_EQ(d.field(4)->page, 6);
  EXPECT_EQ(d.field(4)->state, Field_Hidden);
  EXPECT_EQ(d.field(8)->columns, 3);
  EXPECT_EQ(d.field(8)->state, Field_Read_Only);
}

// Covers what needs nesting or context: popups inside menus, attributes that belong to one grid
// column, and string tables spread over several blocks.
TEST(Resources, PopupKeysFontsStepsLabelsAndTables) {
  Resource_Set set;
  const char* text =
      "menu 1\n"
      "  popup \"File\" id 40001 status \"File functions\" greyed\n"
      "    item 40010 \"Open\" key \"Ctrl+O\" status \"Open a file\"\n"
      "  end\n"
      "  popup \"Help\"\n  end\n"
      "end\n"
      "dialog 2 \"D\"\n"
      "  label 1 \"L\" font \"Courier New\" 10 bold colour 255 0 128\n"
      "  real 2 \"1.5\" spin step 0.5\n"
      "  button 3 bitmap 2002\n"
      "  grid 4 rows 3 labels \"a\" \"b\" columns 2 column 1 check \"C\" column 2 real \"R\" readonly\n"
      "end\n"
      "strings\n  1 \"zero\"\nend\n"
      "strings 3\n  1 \"three\"\nend\n"
      "strings 0\n  2 \"also zero\"\nend\n";
  ASSERT_TRUE(parse_resources(text, "t.res", set)) << Resource_Error_Text;
  // The popup is taken by position because item() does not find popups. The reference points into
  // set and stays valid while the menu is left unchanged.
  const Menu_Item& file = set.menus.at(1).items[0];
  EXPECT_TRUE(file.popup);
  EXPECT_EQ(file.id, 40001);
  EXPECT_EQ(file.status, "File functions");
  EXPECT_TRUE(file.greyed);
  // Item 40010 stands inside the popup "File", so this lookup succeeds only if item() descends
  // into popups.
  EXPECT_EQ(set.menus.at(1).item(40010)->key, "Ctrl+O");
  EXPECT_EQ(set.menus.at(1).item(40001), nullptr);  // a popup's number is not an item's
  // 0 means that the popup was given no number. It cannot be mistaken for a written one, since "id
  // 0" is rejected as an error.
  EXPECT_EQ(set.menus.at(1).items[1].id, 0);
  EXPECT_FALSE(set.menus.at(1).items[1].greyed);
  const Dialog_Store& d = set.dialogs.at(2);
  EXPECT_EQ(d.field(1)->font_name, "Courier New");
  EXPECT_EQ(d.field(1)->font_size, 10);
  EXPECT_TRUE(d.field(1)->font_bold);
  // Red sits in the lowest byte, green in the next and blue in the third. For 255 0 128 that gives
  // 255 + 0 + 128 * 65536 = 8388863.
  EXPECT_EQ(d.field(1)->parts.fore, 255 | (128 << 16));
  EXPECT_DOUBLE_EQ(d.field(2)->real_step, 0.5);
  // Only the number is stored. The text has no bitmaps block, so a reference to an undefined
  // bitmap does not fail the parse.
  EXPECT_EQ(d.field(3)->parts.image, 2002);
  // Two labels for three rows: the list is filled up with empty text to the row count. The
  // opposite, more labels than rows, is an error.
  EXPECT_EQ(d.field(4)->grid.row_labels, (std::vector<std::string>{"a", "b", ""}));
  // An attribute after a column belongs to that column alone. "readonly" follows column 2, so
  // column 1, at index 0, stays enabled.
  EXPECT_EQ(d.field(4)->grid.columns[0].state, Field_Enabled);
  EXPECT_EQ(d.field(4)->grid.columns[1].state, Field_Read_Only);
  // A strings block without a number and one numbered 0 both add to set.strings. Other numbers get
  // their own map in string_tables, so string 1 can be "zero" here and "three" in table 3 without
  // a clash.
  EXPECT_EQ(set.strings, (std::map<int, std::string>{{1, "zero"}, {2, "also zero"}}));
  EXPECT_EQ(set.string_tables.at(3).at(1), "three");
  EXPECT_EQ(set.string_tables.count(0), 0u);
}

// Bitmaps and icons: image files beside the resource file or standard images, used by picture
// buttons, picture fields and tool-bar buttons; steps of integer spinners and track bars.
TEST(Resources, BitmapsIconsAndSteps) {
  Resource_Set set;
  const char* text =
      "bitmaps\n"
      "  2002 \"images/play.xpm\"\n"
      "  2003 \"/abs/halt.png\"\n"
      "  10 standard open\n"
      "  11 standard 15\n"
      "end\n"
      "icons\n"
      "  1 \"tavrelw.xpm\"\n"
      "  \"Graviel_Icon\" standard find\n"
      "end\n"
      "toolbar 30101\n"
      "  button 101 \"Open\" standard 8 tip \"Open a file\"\n"
      "  button 16385 standard delete\n"
      "  button 2002 bitmap 2002\n"
      "  button 214 \"frame_increase\" bitmap \"frame_increase.bmp\"\n"
      "end\n"
      "dialog 147 \"Playing control\"\n"
      "  button 1348 \"Play\" bitmap 2002\n"
      "  picture 1287 bitmap 1287\n"
      "  integer 102 \"1\" range 1 5 spin step 2\n"
      "  trackbar 1347 range 2 40 step 3\n"
      "end\n";
  // The name given here decides where relative image names lead: its folder /progs/res is put
  // before "images/play.xpm", while the absolute /abs/halt.png is kept as written. The image files
  // need not exist for the parse to succeed.
  ASSERT_TRUE(parse_resources(text, "/progs/res/prog.res", set)) << Resource_Error_Text;
  ASSERT_EQ(set.bitmaps.size(), 4u);
  EXPECT_EQ(set.bitmaps.at(2002).file, "/progs/res/images/play.xpm");  // beside the resource file
  EXPECT_EQ(set.bitmaps.at(2003).file, "/abs/halt.png");
  EXPECT_EQ(set.bitmaps.at(10).standard, Standard_Image::Open);
  EXPECT_TRUE(set.bitmaps.at(10).file.empty());
  // A standard image may be given by name or by its position in the strip, and position 15 is
  // Print. The file name stays empty for such an entry.
  EXPECT_EQ(set.bitmaps.at(11).standard, Standard_Image::Print);
  EXPECT_EQ(set.icons.at("1").file, "/progs/res/tavrelw.xpm");
  // Icon names are stored in lower case, so a lookup in this map has to use the lower-case form. A
  // numbered icon has its number as text, as in "1".
  EXPECT_EQ(set.icons.at("graviel_icon").standard, Standard_Image::Find);  // names without regard to case

  const Toolbar& bar = set.toolbars.at(30101);
  EXPECT_EQ(bar.buttons[0].standard, Standard_Image::Open);
  EXPECT_EQ(bar.buttons[0].text, "Open");
  EXPECT_EQ(bar.buttons[1].standard, Standard_Image::Delete);
  EXPECT_EQ(bar.buttons[2].bitmap_id, 2002);
  // A button's quoted bitmap name is kept as written, without the resource file's folder, and
  // bitmap_id stays 0. An unquoted number goes to bitmap_id instead.
  EXPECT_EQ(bar.buttons[3].bitmap, "frame_increase.bmp");
  EXPECT_EQ(bar.buttons[3].bitmap_id, 0);

  const Dialog_Store& d = set.dialogs.at(147);
  EXPECT_EQ(d.field(1348)->parts.image, 2002);
  EXPECT_EQ(d.field(1287)->parts.image, 1287);
  // Integer fields and track bars keep their step in parts.small_step, whereas a real field keeps
  // its step in real_step.
  EXPECT_EQ(d.field(102)->parts.small_step, 2);
  EXPECT_EQ(d.field(102)->parts.large_step, 10);  // the kit's large step stays
  EXPECT_EQ(d.field(1347)->parts.small_step, 3);

  // The strip positions and the names name the same six images.
  const std::pair<const char*, const char*> same[] = {{"open", "8"},   {"save", "9"}, {"print", "15"},
                                                      {"preview", "10"}, {"find", "13"}, {"delete", "6"}};
  for (const auto& [name, position] : same) {
    // Two failed lookups would compare equal, so the name must first be shown to yield an image.
    ASSERT_TRUE(standard_image(name)) << name;
    EXPECT_EQ(standard_image(name), standard_image(position)) << name;
  }
  // Unlike icon names, image names have to be in lower case, and a strip position without a
  // standard image, such as 1, is refused.
  EXPECT_FALSE(standard_image("Open"));
  EXPECT_FALSE(standard_image("1"));
}

TEST(Resources, ErrorsNameFileAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"menu 1\n  item 2 \"A\"\n", "bad.res:1: block not closed by \"end\""},
      {"dialog 1 \"D\"\n  knob 3\nend\n", "bad.res:2: unknown field kind \"knob\""},
      {"dialog 1 \"D\"\n  text 3\n  check 3 \"x\"\nend\n", "bad.res:3: field 3 defined twice in dialog 1"},
      {"dialog 1 \"D\"\n  integer x1\nend\n", "bad.res:2: \"x1\" is not an integer"},
      {"dialog 1 \"D\"\n  integer +1\nend\n", "bad.res:2: \"+1\" is not an integer"},
      {"dialog 1 \"D\"\n  real 2 step +1\nend\n", "bad.res:2: \"+1\" is not a number"},
      {"dialog 1 \"D\"\n  real 2 step 1d0\nend\n", "bad.res:2: \"1d0\" is not a number"},
      {"dialog 1 \"D\n", "bad.res:1: unclosed quote"},
      {"dialog 1 \"D\"\n  real 2 range 3 1\nend\n", "bad.res:2: range 3 1 is empty"},
      {"dialog 1 \"D\"\n  integer 2 \"abc\"\nend\n", "bad.res:2: \"abc\" is not an integer"},
      {"end\n", "bad.res:1: \"end\" without a block"},
      {"menu 1\nend\nmenu 1\nend\n", "bad.res:3: menu 1 defined twice"},
      {"menu 1\n  item 2 \"A\" bold\nend\n", "bad.res:2: unexpected \"bold\" in a menu item"},
      {"menu 1\n  popup \"P\" id x\nend\nend\n", "bad.res:2: \"x\" is not an integer"},
      {"menu 1\n  popup \"P\" id 0\nend\nend\n", "bad.res:2: popup id 0 is not a command number"},
      {"menu 1\n  popup \"P\" checked\nend\nend\n", "bad.res:2: unexpected \"checked\" in a menu popup"},
      {"menu 1\n  item 2 \"A\" key\nend\n", "bad.res:2: unexpected \"key\" in a menu item"},
      {"menu 1\n  item 2 \"A\" key \"\"\nend\n", "bad.res:2: empty key of menu item 2"},
      {"dialog 1 \"D\"\n  label 2 font 8\nend\n", "bad.res:2: \"font\" needs a name and a size"},
      {"dialog 1 \"D\"\n  label 2 font \"A\" 0\nend\n", "bad.res:2: font size 0 is not a size"},
      {"dialog 1 \"D\"\n  label 2 colour 1 256 0\nend\n", "bad.res:2: colour value 256 is not in 0-255"},
      {"dialog 1 \"D\"\n  label 2 colour 1 2\nend\n", "bad.res:2: \"colour\" needs 3 numbers"},
      {"dialog 1 \"D\"\n  real 2 step -1\nend\n", "bad.res:2: step -1 is not positive"},
      {"dialog 1 \"D\"\n  check 2 step 1\nend\n", "bad.res:2: unknown attribute \"step\""},
      {"dialog 1 \"D\"\n  integer 2 step 0\nend\n", "bad.res:2: step 0 is not positive"},
      {"dialog 1 \"D\"\n  trackbar 2 step 0.5\nend\n", "bad.res:2: \"0.5\" is not an integer"},
      {"dialog 1 \"D\"\n  picture 2 bitmap 0\nend\n", "bad.res:2: bitmap 0 is not a resource number"},
      {"bitmaps\n  7\nend\n", "bad.res:2: bitmap 7 needs an image file or \"standard\""},
      {"bitmaps\n  7 \"\"\nend\n", "bad.res:2: empty file name of bitmap 7"},
      {"bitmaps\n  0 \"a.png\"\nend\n", "bad.res:2: bitmap 0 is not a resource number"},
      {"bitmaps\n  \"open\" standard 8\nend\n", "bad.res:2: \"open\" is not an integer"},
      {"bitmaps\n  7 standard 7\nend\n", "bad.res:2: unknown standard image \"7\""},
      {"bitmaps\n  7 standard\nend\n", "bad.res:2: \"standard\" needs an image name or position"},
      {"bitmaps\n  7 \"a.png\" \"b.png\"\nend\n", "bad.res:2: unexpected \"b.png\" in bitmap 7"},
      {"bitmaps\n  7 \"a.png\"\nend\nbitmaps\n  7 standard open\nend\n", "bad.res:5: bitmap 7 defined twice"},
      {"bitmaps 3\nend\n", "bad.res:1: text after \"bitmaps\""},
      {"icons\n  \"Main\" \"a.xpm\"\n  \"main\" \"b.xpm\"\nend\n", "bad.res:3: icon main defined twice"},
      {"icons\n  \"\" \"a.xpm\"\nend\n", "bad.res:2: an icon needs a number or a name"},
      {"bitmaps\n  7 \"a.png\"\n", "bad.res:1: block not closed by \"end\""},
      {"toolbar 1\n  button 2 standard \"open\"\nend\n", "bad.res:2: unknown standard image \"open\""},
      {"toolbar 1\n  button 2 bitmap -3\nend\n", "bad.res:2: bitmap -3 is not a resource number"},
      {"dialog 1 \"D\"\n  button 2 bitmap x\nend\n", "bad.res:2: \"x\" is not an integer"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 labels \"a\" \"b\"\nend\n", "bad.res:2: grid 2 has more row labels than rows"},
      {"dialog 1 \"D\"\n  option 2 items \"a\" \"b\" selected 3\nend\n", "bad.res:2: field 2 has no item 3"},
      {"dialog 1 \"D\"\n  list 2 selected 1\nend\n", "bad.res:2: field 2 has no item 1"},
      {"dialog 1 \"D\"\n  option 2 items \"a\" selected 0\nend\n", "bad.res:2: selected item 0 is not an item number"},
      {"dialog 1 \"D\"\n  text 2 selected 1\nend\n", "bad.res:2: unknown attribute \"selected\""},
      {"dialog 1 \"D\"\n  label 2 background 1 2 300\nend\n", "bad.res:2: colour value 300 is not in 0-255"},
      {"dialog 1 \"D\"\n  label 2 background 1 2\nend\n", "bad.res:2: \"background\" needs 3 numbers"},
      {"dialog 1 \"D\"\n  check 2 background 1 2 3\nend\n", "bad.res:2: unknown attribute \"background\""},
      {"dialog 1 \"D\"\n  text 2 length 0\nend\n", "bad.res:2: length 0 is not a length"},
      {"dialog 1 \"D\"\n  text 2 \"abcd\" length 3\nend\n", "bad.res:2: the text of field 2 is longer than 3 characters"},
      {"dialog 1 \"D\"\n  label 2 length 3\nend\n", "bad.res:2: unknown attribute \"length\""},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 string \"S\" range 0 1\nend\n",
       "bad.res:2: \"range\" needs a number column, grid column 1 is not one"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 check \"C\" spin\nend\n",
       "bad.res:2: \"spin\" needs a number column, grid column 1 is not one"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 integer \"X\" range 0 1.5\nend\n", "bad.res:2: \"1.5\" is not an integer"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 real \"R\" range 2 1\nend\n", "bad.res:2: range 2 1 is empty"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 real \"R\" range 2\nend\n", "bad.res:2: \"range\" needs 2 numbers"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 real \"R\" min 2 max 1\nend\n", "bad.res:2: grid column 1 has an empty range"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 real \"R\" step 0\nend\n", "bad.res:2: step 0 is not positive"},
      {"dialog 1 \"D\"\n  grid 2 rows 1 column 1 integer \"N\" step\nend\n", "bad.res:2: \"step\" needs a number"},
      {"strings -1\nend\n", "bad.res:1: string table -1 is not a table number"},
      {"strings 1 2\nend\n", "bad.res:1: text after \"strings\""},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh set. Many rows define dialog 1 or menu 1, and a shared set could
    // report "defined twice" instead of the fault under test.
    Resource_Set set;
    EXPECT_FALSE(parse_resources(c.text, "bad.res", set)) << c.text;
    EXPECT_TRUE(Resource_Error);
    EXPECT_EQ(Resource_Error_Text, c.message) << c.text;
  }
}

// A file that cannot be opened has no line to blame, so the message holds the path as given and
// the reason only.
TEST(Resources, MissingFileIsNamed) {
  Resource_Set set;
  EXPECT_FALSE(load_resources("/nonexistent/x.res", set));
  EXPECT_EQ(Resource_Error_Text, "/nonexistent/x.res: cannot be opened");
}

TEST(Resources, ProgramResourcesFoundAtStartUp) {
  // Resources is global and outlives a test. It is emptied first so that menu 30001 can only come
  // from the load below.
  Resources = Resource_Set{};
  ASSERT_TRUE(load_program_resources("tavrelw.res")) << Resource_Error_Text;
  EXPECT_EQ(Resources.menus.count(30001), 1u);
  EXPECT_FALSE(load_program_resources("no-such.res"));
  EXPECT_EQ(Resource_Error_Text, "resource file no-such.res not found (set KSX_RESOURCES to its folder)");
}

TEST(Resources, ProgramFilesUseTheNewWords) {
  using program_resources::load;
  Resource_Set scribon = load("scribon.res");
  // The menu is taken through begin() without naming its number, which is only allowed on a map
  // that is not empty.
  ASSERT_FALSE(scribon.menus.empty());
  EXPECT_EQ(scribon.menus.begin()->second.items[0].id, 40001);
  const Field* out = scribon.dialogs.at(332).field(1514);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->grid.row_labels.front(), "Reflection list is written before starting cycle");
  EXPECT_EQ(scribon.dialogs.at(318).field(1524)->grid.row_labels.back(), "Phase 16");

  Resource_Set graviel = load("graviel.res");
  EXPECT_EQ(graviel.menus.at(30001).items[0].status, "File and high-level functions");

  Resource_Set ombrel = load("ombrel.res");
  // Taken by position again, since 40011 is a popup's number and item() would return null for it.
  const Menu_Item& edit = ombrel.menus.begin()->second.items[1];
  EXPECT_EQ(edit.id, 40011);
  EXPECT_TRUE(edit.greyed);

  Resource_Set zendrel = load("zendrel.res");
  const Menu_Item* open = nullptr;
  // The test does not fix which menu holds the command: the menus are searched in turn and the
  // first hit is kept. The pointer refers into zendrel and must not outlive it.
  for (auto& [id, m] : zendrel.menus)
    if (!open) open = m.item(40007);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->key, "Ctrl+O");

  // The play panel's picture buttons and their pictures, image files beside the resource file.
  Resource_Set graviel2006 = load("graviel-2006.res");
  // Field number and picture number, listed rather than calculated: the difference is 654 for four
  // of the pairs, but 652 for 1354.
  const std::pair<int, int> play[] = {{1348, 2002}, {1349, 2003}, {1350, 2004}, {1354, 2006}, {1351, 2005}};
  for (const auto& [field, bitmap] : play) {
    EXPECT_EQ(graviel2006.dialogs.at(147).field(field)->parts.image, bitmap) << field;
    ASSERT_EQ(graviel2006.bitmaps.count(bitmap), 1u) << bitmap;
    // The stored path already includes the resource file's folder, so it can be tested as it is; a
    // picture missing from the disk fails here.
    EXPECT_TRUE(std::filesystem::is_regular_file(graviel2006.bitmaps.at(bitmap).file)) << bitmap;
  }

  // Both tool bars take six buttons' images from the standard strip.
  const std::pair<int, Standard_Image> standard[] = {{101, Standard_Image::Open},     {129, Standard_Image::Save},
                                                     {130, Standard_Image::Print},    {201, Standard_Image::Preview},
                                                     {202, Standard_Image::Find},     {16385, Standard_Image::Delete}};
  for (int bar : {30101, 30102})
    for (const auto& [command, image] : standard) EXPECT_EQ(graviel.toolbars.at(bar).button(command)->standard, image) << command;
  // Button 214 is the counterpart: None is what a button holds when no standard image was named
  // for it.
  EXPECT_EQ(graviel.toolbars.at(30101).button(214)->standard, Standard_Image::None);
  EXPECT_DOUBLE_EQ(graviel.dialogs.at(3505).field(111)->real_step, 0.5);

  EXPECT_EQ(scribon.dialogs.at(181).field(1287)->parts.image, 1287);
}
