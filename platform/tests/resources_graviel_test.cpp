/*
 * Loads graviel.res and holds the resulting Resource_Set against expected values: the menu, two
 * tool bars, their bitmap files, the program icon and the dialogs. Each test calls load_graviel
 * for a set of its own, so the tests share no loaded set and can run in any order. Menus, bars and
 * dialogs are fetched by number with at(), which throws on a missing number and so fails that
 * test. Rows of dialog expectations go through program_resources::check_dialogs, and properties
 * such as ranges and presets are then read directly from the fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/tests/program_resources.h"

using namespace platform;

namespace {

// The set is returned by value, so a test must keep it in a local variable for as long as it uses
// references or pointers into it, such as the Menu& or Field* taken below.
Resource_Set load_graviel() { return program_resources::load("graviel.res"); }

}  // namespace

TEST(GravielResources, MenuCommandsTextsAndStates) {
  Resource_Set set = load_graviel();
  Menu& m = set.menus.at(30001);
  // A fatal check, because indexes up to 10 are read next and a shorter bar would be read past its
  // end.
  ASSERT_EQ(m.items.size(), 11u);
  EXPECT_EQ(m.items[0].text, "&File");
  EXPECT_EQ(m.items[5].text, "&Calculations");
  EXPECT_EQ(m.items[10].text, "&Help");
  EXPECT_EQ(m.items[0].items.size(), 25u);
  EXPECT_EQ(m.items[5].items.size(), 29u);
  EXPECT_EQ(m.items[8].items.size(), 22u);

  const struct {
    int id;
    const char* text;
    bool greyed;
  } items[] = {
      {101, "&Open pattern file", false},     {108, "Open &IPC file", false},
      {113, "&Select files", true},           {134, "export as BMP file", true},
      {16385, "E&xit", false},                {211, "&Reverse order", true},
      {212, "&Frame width", false},           {305, "I.Q2 scale", true},
      {315, "&Frame color", false},           {414, "Save points for &Nimrax", true},
      {501, "&Enter wavelength (Å)", true},  {607, "&Fourier Filtering", true},
      {624, "&I.R.F. (U,V,W,X,Y,Z) [IRESO=+1]", false},
      {627, "&Polymer crystallinity rate", false},
      {709, "&Open PRF template file", true}, {819, "(hkl) indices font", true},
      {910, "", false},                       {916, "WTREOR90.ini file", false},
      {917, "Run &Tavrel", false},            {928, "Run &GValsum", false},
      {941, "", false},
      {949, "Run the Windows calculator", false},
      {1008, "Molecular &weight calculation", false},
      {1102, "&Graviel user's guide (PDF format)", false},
      {1124, "Help Files (ON/OFF)", false},   {1137, "", false},
      {1138, "&About", false},
  };
  for (const auto& c : items) {
    const Menu_Item* it = m.item(c.id);
    // Rows with an empty text, such as 910, still need the item to exist: the lookup must give a
    // pointer before the text is compared.
    ASSERT_NE(it, nullptr) << c.id;
    EXPECT_EQ(it->text, c.text) << c.id;
    EXPECT_EQ(it->greyed, c.greyed) << c.id;
  }
  // item() has to give null for these numbers. 214 is among them although button 7 of the powder
  // bar has command 214, so a command may be in the bar without a menu entry.
  for (int absent : {104, 118, 124, 131, 206, 214, 215, 409, 918, 922, 1130, 2001})
    EXPECT_EQ(m.item(absent), nullptr) << absent;
  EXPECT_EQ(m.item(510)->status, "Display Average Size Strain plot [(beta*/d*)2 = f(beta*/d*2)]");
  EXPECT_EQ(m.item(16385)->status, "Exit the Graviel program");
  EXPECT_EQ(set.strings.at(943), "Define system appplications (editor, PDF reader, PostScript viewer ...)");
}

TEST(GravielResources, PowderAndSingleCrystalToolbars) {
  Resource_Set set = load_graviel();
  const Toolbar& powder = set.toolbars.at(30101);
  ASSERT_EQ(powder.buttons.size(), 55u);
  int separators = 0, hidden = 0;
  for (const Toolbar_Button& b : powder.buttons) {
    // Each comparison adds 0 or 1. Command 0 marks a separator, so 9 of the 55 entries are gaps
    // and 46 carry a command.
    separators += b.command == 0;
    hidden += b.hidden;
  }
  EXPECT_EQ(separators, 9);
  EXPECT_EQ(hidden, 19);
  EXPECT_EQ(powder.buttons[0].command, 101);
  // Positions count separators and hidden buttons too, so an entry inserted early in the bar
  // shifts the later expectations.
  EXPECT_EQ(powder.buttons[7].command, 214);
  EXPECT_EQ(powder.buttons[7].bitmap, "bitmaps/frame_increase.bmp");
  EXPECT_EQ(powder.buttons[28].command, 917);
  EXPECT_EQ(powder.buttons[38].tip,
            "Plot microstructural parameters from sequential refinements (Tavrel results)");
  EXPECT_TRUE(powder.buttons[45].hidden);
  EXPECT_EQ(powder.buttons[54].command, 16385);

  const Toolbar& single = set.toolbars.at(30102);
  ASSERT_EQ(single.buttons.size(), 19u);
  for (const Toolbar_Button& b : single.buttons) EXPECT_FALSE(b.hidden) << b.command;
  EXPECT_EQ(single.buttons[10].command, 612);
  EXPECT_EQ(single.buttons[12].command, 2013);
  EXPECT_EQ(single.buttons[18].command, 16385);
}

// Every tool-bar button without a standard image shows one of the program's bitmaps: a small
// palette image of 16 x 16 pixels found among the resources, one per name (40 in the powder bar,
// which the single-crystal bar shares).
TEST(GravielResources, ToolbarButtonsHaveTheirBitmaps) {
  Resource_Set set = load_graviel();
  // One set spans both bars and keeps a name once however many buttons use it, so the final 40
  // counts distinct bitmaps.
  std::set<std::string> names;
  for (int id : {30101, 30102})
    for (const Toolbar_Button& b : set.toolbars.at(id).buttons) {
      if (b.separator() || b.standard != Standard_Image::None) continue;
      ASSERT_FALSE(b.bitmap.empty()) << b.command;
      names.insert(b.bitmap);
      const std::string path = find_resource_file(b.bitmap);
      ASSERT_FALSE(path.empty()) << b.bitmap;
      std::ifstream in(path, std::ios::binary);
      // Thirty bytes reach just past the last value needed, the two-byte one at offsets 28 and 29.
      std::vector<unsigned char> h(30);
      // read() fails when fewer than 30 bytes are present, so a shorter file stops the test here
      // instead of being judged on the zeros in h.
      ASSERT_TRUE(in.read(reinterpret_cast<char*>(h.data()), 30)) << path;
      // Reads a little-endian number from the header, starting at its highest byte. Bytes 16, 0,
      // 0, 0 at offset 18 leave v at 0 for three rounds, and the last round gives 0 * 256 + 16 =
      // 16.
      auto le = [&](int at, int bytes) {
        int v = 0;
        for (int k = bytes - 1; k >= 0; --k) v = v * 256 + h[static_cast<std::size_t>(at + k)];
        return v;
      };
      EXPECT_EQ(h[0], 'B') << path;
      EXPECT_EQ(h[1], 'M') << path;
      EXPECT_EQ(le(18, 4), 16) << path;  // width
      EXPECT_EQ(le(22, 4), 16) << path;  // height
      EXPECT_LE(le(28, 2), 8) << path;   // bits per pixel: a palette image
    }
  EXPECT_EQ(names.size(), 40u);
}

TEST(GravielResources, TheProgramIcon) {
  Resource_Set set = load_graviel();
  ASSERT_EQ(set.icons.count("graviel_icon"), 1u);
  // The file name is used as it stands, without find_resource_file, so it must already be a path
  // that resolves from the test's working directory.
  EXPECT_TRUE(std::filesystem::exists(set.icons.at("graviel_icon").file)) << set.icons.at("graviel_icon").file;
}

TEST(GravielResources, DialogTitlesAndFields) {
  Resource_Set set = load_graviel();
  // One dialog may fill several rows: 3501 is listed twice to cover a radio button and a label.
  const std::vector<program_resources::Dialog_Case> cases = {
      {3501, "      Select your diffractometer:      ", 112, Field_Kind::Radio,
       "other diffractometer (enter your own U,V,W values)"},
      {3501, "      Select your diffractometer:      ", 106, Field_Kind::Label, "Neutron powder diffractometer:"},
      {3502, "Instrumental resolutions:", 110, Field_Kind::Text, ""},
      {3504, "Same style for all curves", 107, Field_Kind::Radio, "Filled area"},
      {3505, "Same marker for all curves", 109, Field_Kind::Radio, "Vertical bar"},
      {3506, "For all curves:", 101, Field_Kind::Label, "Select pen width: "},
      {3508, "Instrumental resolutions:", 113, Field_Kind::Label, "2theta_max (deg.):"},
      {3509, "Instrumental resolution:", 103, Field_Kind::Label, "  HL    = X.tan(theta) + Y/cos(theta) + Z"},
      {3510, "Instrumental resolution:", 101, Field_Kind::Label, "Enter 2theta limits for IRF calculation:"},
      {3520, "      Format of the data file      ", 118, Field_Kind::Radio, "16. DIFFAX (.spc)"},
      {3521, "      Format of the raw data file      ", 108, Field_Kind::Radio, "56. UXD multiscans (Socabim)"},
      {3522, "      Format of Rietveld data file      ", 103, Field_Kind::Radio, "100: Graviel/Corvek CVX file"},
      {3524, ".UXD data:", 102, Field_Kind::Radio, "Counts per second"},
      {3530, "- Select sections to plot - ", 107, Field_Kind::Check, "section  7"},
      {3540, "Enter 2theta zero shift values:", 105, Field_Kind::Label, "Sin(Theta) dependent shift (z3):"},
      {3553, "X space transformation", 112, Field_Kind::Radio, "s=1/d (Å-1)"},
      {3571, "Select frame features:", 125, Field_Kind::Label, "Minor Y tics length:"},
      {3571, "Select frame features:", 131, Field_Kind::Check, "Draw right Y line"},
      {3575, "Enter tics and diff. position criteria:", 101, Field_Kind::Label, "Tics shift (for phase #1):"},
      {3581, "Enter positions and rotation values:", 116, Field_Kind::Label, "Files names:"},
      {3600, "Create INSTRM_0 file:", 108, Field_Kind::Radio, "Checkcell format"},
      {3620, "", 114, Field_Kind::Check, "Display Bragg peaks positions"},
      {3400, "Sequential mode of Tavrel: ", 118, Field_Kind::Check, "Create script for sequential mode"},
      {3401, "Define system applications:", 121, Field_Kind::Button, "Browse"},
      {3410, "Input parameters for DICVOL", 146, Field_Kind::Label, "Max. number of impurity lines (eg 3 or -3):"},
      {3411, "Input parameters for TREOR", 120, Field_Kind::Label, "MERIT:"},
      {3414, "Input parameters for Nimrax", 119, Field_Kind::Radio, "1: incommensurate"},
      {3416, "Input parameters for Nimrax", 122, Field_Kind::Check, "ICOND"},
      {3105, "Select IRESO value:", 107, Field_Kind::Radio, "IRESO =  8 (idem IRESO=4 with S_L, D_L)"},
      {3108, "Enter HKL generation parameters:", 122, Field_Kind::Option, ""},
  };
  program_resources::check_dialogs(set, cases);
  // The same rows drive this loop, so each dialog listed above must have a field 1 and that field
  // must be the default button; a dialog with two rows is simply tested twice.
  for (const auto& c : cases) EXPECT_TRUE(set.dialogs.at(c.dialog).field(1)->default_button) << c.dialog;
  const Field* size = set.dialogs.at(3505).field(111);
  EXPECT_EQ(size->kind, Field_Kind::Real);
  EXPECT_TRUE(size->spin);
  // The limit is an optional value, and comparing it with 5.0 fails when no limit is set, without
  // dereferencing an empty one.
  EXPECT_EQ(size->high, 5.0);
  EXPECT_EQ(set.dialogs.at(3506).field(102)->int_value, 1);
  EXPECT_EQ(set.dialogs.at(3506).field(102)->low, 1.0);
  // Preset choices: the default formats, the 2theta X space and the checked DICVOL box.
  EXPECT_EQ(set.dialogs.at(3521).field(108)->int_value, 1);
  EXPECT_EQ(set.dialogs.at(3522).field(104)->int_value, 1);
  EXPECT_EQ(set.dialogs.at(3410).field(149)->int_value, 1);
  EXPECT_EQ(set.dialogs.at(3410).field(148)->int_value, 0);
  EXPECT_EQ(set.dialogs.at(3610).field(6)->text, "YES");
  EXPECT_EQ(set.dialogs.at(3610).field(7)->text, "NO");
}
